/*
 * Walks the forms of a form set, or those below one parent form, that meet a set of conditions.
 * First, Last and SeekTo rebuild the list through Refresh, which gathers candidates, marks the
 * top-level ones, filters them and, if asked, sorts the matches. Next and Prev only move a
 * position over the list as last built, so one of the rebuilding calls has to come before them. A
 * position equal to the list's size means the walk has run off an end.
 */
#include "returnmodel/model/ztfFormIterator.h"

#include <algorithm>
#include <new>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// The sum of the bits KindBit hands out: 1 + 2 + 4 + 8.
constexpr std::uint16_t kAllKinds = 15;
constexpr std::uint16_t kTopKinds = 3;  // kinds 1 and 2
constexpr std::int64_t kFractionScale = 1000000000;

// An unknown kind gives 0 and so fails whenever Matches tests the kind mask.
std::uint16_t KindBit(std::uint16_t kind) {
  switch (kind) {
    case zfdFormDef::kSingle: return 1;
    case zfdFormDef::kMultiCopy: return 2;
    case zfdFormDef::kChild: return 4;
    case zfdFormDef::kSupportingDetails: return 8;
    default: return 0;
  }
}

// A decimal number text as a value with nine decimal places: an optional
// sign, at most nine integer digits with thousands commas, an optional
// fraction. Blanks and a dollar sign are passed over.
bool ParseDecimal(const char* text, std::int64_t* value) {
  if (text == nullptr) return false;
  while (*text == ' ' || *text == '$') ++text;
  bool negative = false;
  // The dollar sign is passed over only ahead of the sign: "$-5" is read, "-$5" is refused.
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  std::int64_t whole = 0;
  int digits = 0;
  for (; (*text >= '0' && *text <= '9') || *text == ','; ++text) {
    if (*text == ',') continue;
    // Nine integer digits keep the scaled result below 10^18, which fits 64 bits. Commas are not
    // counted, leading zeros are.
    if (++digits > 9) return false;
    whole = whole * 10 + (*text - '0');
  }
  std::int64_t fraction = 0;
  int places = 0;
  if (*text == '.') {
    for (++text; *text >= '0' && *text <= '9'; ++text) {
      // Decimals past the ninth are read but cut off, without rounding.
      if (places < 9) {
        fraction = fraction * 10 + (*text - '0');
        ++places;
      }
      // Decimals count as digits too, so ".5" is a number while "." alone is not.
      ++digits;
    }
  }
  while (*text == ' ') ++text;
  if (digits == 0 || *text != '\0') return false;
  // Pads the fraction to nine places: "-1,234.5" has whole 1234 and fraction 5, which becomes
  // 500000000, giving -1234500000000.
  for (; places < 9; ++places) fraction *= 10;
  *value = (whole * kFractionScale + fraction) * (negative ? -1 : 1);
  return true;
}

}  // namespace

ztfFormIterator::ztfFormIterator(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t includeDescendants,
                                 std::uint16_t mode, std::uint16_t sortField, std::uint16_t sortRow,
                                 const Conditions& conditions)
    : m_formSet(formSet), m_descendants(includeDescendants), m_mode(mode), m_sortField(sortField),
      m_sortRow(sortRow) {
  if (*status != 0) return;
  // Only the conditions are set here; no list exists until a call that refreshes.
  SetConditions(conditions);
}

ztfFormIterator::ztfFormIterator(zbsStatus* status, ztfFormBase* form, std::uint16_t includeDescendants,
                                 std::uint16_t mode, std::uint16_t sortField, std::uint16_t sortRow,
                                 const Conditions& conditions)
    : m_parent(form), m_descendants(includeDescendants), m_mode(mode), m_sortField(sortField), m_sortRow(sortRow) {
  if (*status != 0) return;
  SetConditions(conditions);
}

void ztfFormIterator::SetConditions(const Conditions& conditions) {
  if (conditions.nameKey != nullptr) {
    m_nameKey = *conditions.nameKey;
  } else {
    m_nameKey.Clear();
  }
  if (conditions.fieldKey != nullptr) {
    m_fieldKey = *conditions.fieldKey;
  } else {
    m_fieldKey.Clear();
  }
  // A zero mask asks for every kind. For a form set without descendants 15 then shrinks to 3, and
  // a mask of 12 shrinks to 0, which no form passes in Matches.
  m_kindMask = conditions.kindMask != 0 ? conditions.kindMask : kAllKinds;
  // A form set's iterator without descendants takes the top-level kinds only.
  if (m_formSet != nullptr && m_descendants == 0) m_kindMask &= kTopKinds;
  m_definitionFlags = conditions.definitionFlags;
  m_exclude = conditions.exclude;
  m_attributeMask = conditions.attributeMask;
}

// The rebuild puts the position back to 0, so a walk in progress starts over.
void ztfFormIterator::Reconfigure(const Conditions& conditions) {
  SetConditions(conditions);
  Refresh();
}

void ztfFormIterator::SetSort(std::uint16_t sortField, std::uint16_t sortRow) {
  m_sortField = sortField;
  m_sortRow = sortRow;
  Refresh();
}

void ztfFormIterator::CollectDescendants(ztfFormBase* form, std::vector<ztfFormBase*>* out) {
  const std::size_t start = out->size();
  for (std::uint16_t i = 0; i < form->GetChildCount(); ++i) out->push_back(form->GetChildAt(i));
  // The end is fixed before the recursion appends, so only this form's own children are expanded
  // here. Children A and B with A1 and B1 below them come out as A, B, A1, B1. Indexes stay valid
  // when the vector grows; iterators might not.
  const std::size_t end = out->size();
  for (std::size_t i = start; i < end; ++i) CollectDescendants((*out)[i], out);
}

std::uint16_t ztfFormIterator::GetTopLevelMark(const ztfFormBase* form) const {
  const auto found = m_marks.find(form);
  return found != m_marks.end() ? found->second : 0;
}

// Climbs from the form itself to the nearest one marked 1. Without such a mark it answers the
// form, as in a parent's walk without descendants, where Refresh sets no marks.
ztfFormBase* ztfFormIterator::TopLevelOf(ztfFormBase* form) const {
  for (ztfFormBase* f = form; f != nullptr; f = f->GetParent()) {
    if (GetTopLevelMark(f) == 1) return f;
  }
  return form;
}

bool ztfFormIterator::Matches(ztfFormBase* form) {
  // The exclude switch alone is no condition, since it only turns the definition flag tests
  // around.
  if (m_nameKey.IsBlank() && m_fieldKey.IsBlank() && m_kindMask == kAllKinds && m_definitionFlags == 0 &&
      m_attributeMask == 0) {
    return true;
  }
  // Excluding flag 4 also drops forms below a form whose definition has it.
  if (m_exclude != 0 && (m_definitionFlags & 4) != 0) {
    for (ztfFormBase* up = form->GetParent(); up != nullptr; up = up->GetParent()) {
      if (up->GetDefinition() != nullptr && up->GetDefinition()->HasFlag(4)) return false;
    }
  }
  // In these modes the tests below are put to the top-level ancestor, so forms under the same
  // ancestor get the same answer from them.
  ztfFormBase* tested = (m_mode == 1 || m_mode == 3) && m_descendants != 0 ? TopLevelOf(form) : form;
  if (!m_nameKey.IsBlank() && !(tested->GetNameKey() == m_nameKey)) return false;
  if ((KindBit(tested->GetKind()) & m_kindMask) == 0) return false;
  // All bits of the mask are required: mask 6 accepts flags 7 but not flags 4.
  if ((tested->GetFlags() & m_attributeMask) != m_attributeMask) return false;
  if (m_definitionFlags != 0) {
    const zfdFormDef* definition = tested->GetDefinition();
    const bool has = definition != nullptr && definition->HasFlag(static_cast<std::int32_t>(m_definitionFlags));
    // Passes if the flag is there when wanted, or absent when excluded. A form without a
    // definition counts as lacking it, so it passes only when excluding.
    if (has == (m_exclude != 0)) return false;
  }
  if (!m_fieldKey.IsBlank()) {
    ztfForm* concrete = ztfForm::AsForm(tested);
    // A form that cannot be locked is no match. The field is looked up and judged before the
    // unlock, and a payload of 0 counts as not set.
    if (concrete == nullptr || concrete->Lock() != 0) return false;
    zbsStatus st = 0;
    const ztfField* entry = concrete->FindField(&st, m_fieldKey, 0, false);
    const bool set = entry != nullptr && entry->GetValue().GetPayload() != 0;
    (void)concrete->Unlock();  // giving back the lock taken above cannot fail
    if (!set) return false;
  }
  return true;
}

bool ztfFormIterator::SortValue(ztfFormBase* form, std::int64_t* value) {
  ztfForm* concrete = ztfForm::AsForm(form);
  if (concrete == nullptr) return false;
  std::uint16_t field = m_sortField;
  // The default takes each form's own copy name field, so field numbers may differ between the
  // forms compared.
  if (field == kDefaultSortField) field = concrete->GetCopyNameField();
  if (field == 0) return false;
  zbsStatus st = 0;
  const ztfField* entry = concrete->GetField(&st, field, m_sortRow, false);
  if (entry == nullptr) return false;
  zbsString text;
  if (entry->GetValue().Format(text, 3) != 0) return false;
  return ParseDecimal(text.GetText(), value);
}

// In modes 1 and 2 the top-level ancestors are compared first, so descendants are ordered along
// with their ancestor; only forms sharing one are compared with each other directly.
bool ztfFormIterator::Before(ztfFormBase* a, ztfFormBase* b) {
  ztfFormBase* ra = m_mode == 1 || m_mode == 2 ? TopLevelOf(a) : a;
  ztfFormBase* rb = m_mode == 1 || m_mode == 2 ? TopLevelOf(b) : b;
  if (ra != rb) {
    if (m_sortField != 0) {
      std::int64_t va = 0;
      std::int64_t vb = 0;
      // One unreadable value answers true whichever way round the forms are given. CompareForms
      // turns that into 0, a tie.
      if (!SortValue(ra, &va) || !SortValue(rb, &vb)) return true;
      if (va != vb) return va < vb;
    }
    return ra->Compare(rb) < 0;
  }
  const std::uint16_t ma = GetTopLevelMark(a);
  const std::uint16_t mb = GetTopLevelMark(b);
  // Under the same ancestor the top-level form itself goes ahead of its descendants.
  if (ma != mb) return ma == 1;
  return a->Compare(b) < 0;
}

int ztfFormIterator::CompareForms(ztfFormBase* a, ztfFormBase* b) {
  const bool ab = Before(a, b);
  const bool ba = Before(b, a);
  if (ab && !ba) return -1;
  if (ba && !ab) return 1;
  return 0;
}

void ztfFormIterator::Refresh() {
  std::vector<ztfFormBase*> candidates;
  m_marks.clear();
  if (zbs::Try([&] {
        if (m_formSet != nullptr) {
          for (ztfFormSetMember* member : m_formSet->GetFormList()) {
            if (ztfForm* form = ztfForm::AsForm(member)) candidates.push_back(form);
          }
          for (ztfFormBase* form : candidates) {
            const std::uint16_t kind = form->GetKind();
            // Marks have to be complete before the filter loop, because Matches climbs by them.
            // Here the kind decides; below a parent form, being its direct child does.
            m_marks[form] = kind == zfdFormDef::kSingle || kind == zfdFormDef::kMultiCopy ? 1 : 0;
          }
        } else if (m_parent != nullptr) {
          if (m_descendants != 0) {
            CollectDescendants(m_parent, &candidates);
            for (ztfFormBase* form : candidates) m_marks[form] = form->GetParent() == m_parent ? 1 : 0;
          } else {
            for (std::uint16_t i = 0; i < m_parent->GetChildCount(); ++i) candidates.push_back(m_parent->GetChildAt(i));
          }
        }
        m_matches.clear();
        for (ztfFormBase* form : candidates) {
          if (Filter(form)) m_matches.push_back(form);
        }
      }) != zbs::kOk) {
    // A failure while gathering leaves an empty list, not a partial one; with no status returned,
    // callers see it as no matches.
    m_matches.clear();
  }
  // Modes 1 and 2 sort even without a sort field, to order by ancestor; otherwise the gathered
  // order stays.
  if (m_sortField != 0 || m_mode == 1 || m_mode == 2) {
    // A comparator that puts unreadable values first is no strict order;
    // insertion keeps that rule as it stands.
    for (std::size_t i = 1; i < m_matches.size(); ++i) {
      ztfFormBase* form = m_matches[i];
      std::size_t j = i;
      // Ties stop the move, so equal forms keep their order and no form passes an unreadable one:
      // 5, unreadable, 3 stays as it is. std::sort may not be given such an order.
      while (j > 0 && CompareForms(form, m_matches[j - 1]) < 0) {
        m_matches[j] = m_matches[j - 1];
        --j;
      }
      m_matches[j] = form;
    }
  }
  m_position = 0;
}

ztfFormBase* ztfFormIterator::First() {
  Refresh();
  return m_matches.empty() ? nullptr : m_matches[m_position = 0];
}

ztfFormBase* ztfFormIterator::Last() {
  Refresh();
  if (m_matches.empty()) return nullptr;
  m_position = m_matches.size() - 1;
  return m_matches[m_position];
}

ztfFormBase* ztfFormIterator::Next() {
  // Once off the end the position stays at the size, so further calls keep answering null.
  if (m_position + 1 >= m_matches.size()) {
    m_position = m_matches.size();
    return nullptr;
  }
  return m_matches[++m_position];
}

ztfFormBase* ztfFormIterator::Prev() {
  // Stepping back from the first form also parks the position at the size. From there the next
  // Prev answers the last form, just as it does after Next has run off the end.
  if (m_position == 0 || m_position > m_matches.size()) {
    m_position = m_matches.size();
    return nullptr;
  }
  return m_matches[--m_position];
}

ztfFormBase* ztfFormIterator::SeekTo(ztfFormBase* form) {
  Refresh();
  const auto found = std::find(m_matches.begin(), m_matches.end(), form);
  // A failed seek does not restore the earlier position; the refresh has already set it to 0.
  if (found == m_matches.end()) return nullptr;
  m_position = static_cast<std::size_t>(found - m_matches.begin());
  return form;
}
