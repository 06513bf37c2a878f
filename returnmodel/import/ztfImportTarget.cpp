/*
 * Turns a set of import sources into field-flag masks, interprets item codes and numbers, and
 * finds or makes the forms that imported values go to. The two walks pass forms to virtual methods
 * of the derived pass and stop at the first non-zero status. The lookups and CreateForm instead
 * work on a link context: the context judges or links a form, and the chosen form is stored back
 * in it. They share the caller's status, which must be 0 on entry, so calls can be chained and
 * tested once at the end.
 */
#include "returnmodel/import/ztfImportTarget.h"

#include <cctype>
#include <cstring>

#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace ztfImport {

// The order of the tests decides for a combined set: sources 9 (1 and 8) gives 0x200 and bit 1
// leaves no trace. A caller that needs a mask for each source must pass one bit at a time, as
// RunOnItems does.
std::uint16_t MaskForSources(std::uint8_t sources) {
  if (sources & (2 | 4)) return 0x80;
  if (sources & 8) return 0x200;
  if (sources & 1) return 0x20;
  if (sources & 16) return 0x400;
  return 0;
}

// Answers an index into kSourceBits, not the bit itself, so the next call must start at the answer
// plus 1. Sources 10 (2 and 8) gives 1, then 3, then -1.
int NextSourcePosition(std::uint8_t sources, int from) {
  for (int i = from < 0 ? 0 : from; i < 5; ++i)
    if (sources & kSourceBits[i]) return i;
  return -1;
}

std::uint16_t CategoryOfCode(char code) {
  switch (code) {
    case 'A': return 2;
    case 'C': return 1;
    case 'P': return 3;
    default: return 0;
  }
}

// A "-" counts wherever it stands in the text, not just in front: code 'R' turns "12-" into "12",
// and code '-' leaves "12-" as it is.
void AdjustSign(char signCode, std::string* text) {
  const std::size_t minus = text->find('-');
  switch (signCode) {
    case '+':
      if (minus != std::string::npos) text->erase(minus, 1);
      break;
    case '-':
      if (minus == std::string::npos) text->insert(0, 1, '-');
      break;
    case 'R':
      if (minus != std::string::npos)
        text->erase(minus, 1);
      else
        text->insert(0, 1, '-');
      break;
    default:
      break;
  }
}

ItemSplit SplitItemNumber(const std::string& itemText, std::uint32_t columns, const std::string& suffix) {
  std::uint32_t n = 0;
  // Characters other than digits are skipped. Once n reaches 100000000 further digits are dropped,
  // so n stays at or below 999999999 and cannot overflow 32 bits.
  for (char c : itemText)
    if (std::isdigit(static_cast<unsigned char>(c)) && n < 100000000u) n = n * 10 + static_cast<std::uint32_t>(c - '0');
  ItemSplit split;
  if (columns != 0 && n != 0) {
    split.position = n % columns;
    split.group = n / columns;
    // Positions run from 1 to the column count, so an exact multiple belongs to the end of the
    // group before. With 5 columns, 12 gives position 2 in group 3, while 10 gives remainder 0 and
    // quotient 2, hence position 5 in group 2.
    if (split.position == 0 && split.group != 0) {
      split.position = columns;
      --split.group;
    }
    ++split.group;
    split.target = std::to_string(split.group) + suffix;
  } else {
    split.group = n;
    split.position = 0;
    // The target keeps the item text as given, including characters the digit scan skipped.
    split.target = itemText + suffix;
  }
  return split;
}

}  // namespace ztfImport

zbsStatus DetectReturnType(ztfFormSetBase* formSet, std::string* type) {
  type->clear();
  if (formSet == nullptr) return zbs::kNullItem;
  const std::string name = formSet->GetName() != nullptr ? formSet->GetName() : "";
  // The first match ends the search, so "1120S" must stand before "1120", which is also found in
  // every name that holds "1120S".
  for (const char* pattern : {"1040", "1065", "1120S", "1120", "990"}) {
    if (name.find(pattern) != std::string::npos) {
      *type = pattern;
      break;
    }
  }
  if (*type != "990") return 0;
  auto* form = dynamic_cast<ztfForm*>(formSet->FindForm(zbsId8("FINFOWKS"), 0));
  // Without the form the answer stays "990" with status 0.
  if (form == nullptr) return 0;
  // The field lookups below run under this lock. Nothing between here and Unlock returns early, so
  // the lock is given back on each path.
  if (zbsStatus s = form->LockForm(); s != 0) return s;
  auto hasEntry = [&](const char* key) {
    const std::uint16_t field = form->FindFieldNumber(zbsId8(key), nullptr);
    return field != 0 && form->HasFieldEntry(field);
  };
  if (!hasEntry("FORM0")) {
    if (hasEntry("FORMPF"))
      *type = "990PF";
    else if (hasEntry("FORMT"))
      *type = "990T";
  }
  return form->Unlock();
}

zbsStatus ztfImportTarget::RunOnItems(std::uint8_t sources) {
  if (m_formSet == nullptr) return zbs::kNullItem;
  // Walks the forms once per source bit, with that bit's own mask instead of m_mask. Sources 6 (2
  // and 4) therefore walks them twice, both times with 0x80.
  for (int at = ztfImport::NextSourcePosition(sources, 0); at >= 0;
       at = ztfImport::NextSourcePosition(sources, at + 1)) {
    const std::uint16_t mask = ztfImport::MaskForSources(ztfImport::kSourceBits[at]);
    for (std::uint16_t i = 0; i < m_formSet->GetFormCount(); ++i) {
      auto* form = dynamic_cast<ztfFormBase*>(m_formSet->GetFormAt(i));
      if (form == nullptr) continue;
      if (zbsStatus s = ProcessFields(form, mask); s != 0) return s;
    }
  }
  return 0;
}

zbsStatus ztfImportTarget::RunOnForms() {
  if (m_formSet == nullptr) return zbs::kNullItem;
  // Going backwards, a form that OnForm removes does not shift the positions still to be visited.
  // The index runs one above the position because an unsigned counter could not end the loop by
  // going below 0.
  for (std::uint16_t i = m_formSet->GetFormCount(); i > 0; --i) {
    auto* form = dynamic_cast<ztfFormBase*>(m_formSet->GetFormAt(static_cast<std::uint16_t>(i - 1)));
    if (form == nullptr || !HoldsImportedData(form)) continue;
    if (zbsStatus s = OnForm(form); s != 0) return s;
  }
  return 0;
}

ztfFormBase* ztfImportTarget::FindFormByName(const zbsId8& formName) const {
  return m_formSet != nullptr ? dynamic_cast<ztfFormBase*>(m_formSet->FindFormByName(formName)) : nullptr;
}

zbsStatus ztfImportTarget::GetDefinitionTitle(const zbsId8& formName, zbsString& title) const {
  zfdFormDefSet* set = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
  zfdFormDef* definition = set != nullptr ? set->Find(formName) : nullptr;
  if (definition == nullptr) return zfd::kFormNotFound;
  definition->GetTitle(title);
  return 0;
}

bool ztfImportTarget::IsTopLevelForm(const zbsId8& formName) const {
  zfdFormDefSet* set = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
  zfdFormDef* definition = set != nullptr ? set->Find(formName) : nullptr;
  return definition != nullptr && definition->GetKind() == zfdFormDef::kSingle;
}

// A miss leaves the status at 0 and the context with the form it already had, so callers must go
// by the result and not by GetForm.
bool ztfImportTarget::FindFormByName(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName) {
  if (*status != 0) return false;
  ztfFormBase* form = FindFormByName(formName);
  if (form == nullptr) return false;
  context.SetForm(form);
  return true;
}

bool ztfImportTarget::ApplyToContext(zbsStatus* status, ztfImportLinkContext& context, bool second) {
  if (*status != 0 || m_formSet == nullptr) return false;
  const zbsId8& name = context.GetTargetName();
  const std::uint16_t copy = context.GetTargetCopy();
  auto* form = dynamic_cast<ztfFormBase*>(copy == ztfImportLinkContext::kAnyCopy ? m_formSet->FindFormByName(name)
                                                                                  : m_formSet->FindForm(name, copy));
  if (form == nullptr) return false;
  // Stored before Process runs, so the context can already reach the form through GetForm.
  context.SetForm(form);
  *status = context.Process(form, second);
  // True means only that the target exists. A failed write also answers true, with its status in
  // *status.
  return true;
}

bool ztfImportTarget::FindAccepted(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName,
                                   bool (ztfImportLinkContext::*accepts)(ztfFormBase*)) {
  if (*status != 0 || m_formSet == nullptr) return false;
  // By index: the count is taken again each time, so a test that makes
  // forms cannot leave the walk on a stale list.
  for (std::uint16_t i = 0; i < m_formSet->GetFormCount(); ++i) {
    ztfFormSetMember* member = m_formSet->GetFormAt(i);
    // The name is compared first, so the context's test sees only forms of the wanted name.
    if (member == nullptr || !(member->GetNameKey() == formName)) continue;
    auto* form = dynamic_cast<ztfFormBase*>(member);
    // The test is virtual, so the call through the member pointer reaches the derived context's
    // override.
    if (form == nullptr || !(context.*accepts)(form)) continue;
    context.SetForm(form);
    return true;
  }
  return false;
}

bool ztfImportTarget::FindLinkedForm(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName) {
  return FindAccepted(status, context, formName, &ztfImportLinkContext::IsLinkedToSource);
}

bool ztfImportTarget::FindMatchingForm(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName) {
  return FindAccepted(status, context, formName, &ztfImportLinkContext::MatchesSource);
}

bool ztfImportTarget::FindFormForRecord(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName) {
  return FindAccepted(status, context, formName, &ztfImportLinkContext::IsFormForRecord);
}

std::uint16_t ztfImportTarget::GetTableRows(zbsStatus* status, const zbsId8& formName, const zbsId8& fieldKey) const {
  if (*status != 0) return 0;
  zfdFormDefSet* set = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
  zfdFormDef* definition = set != nullptr ? set->Find(formName) : nullptr;
  if (definition == nullptr) {
    *status = zfd::kFormNotFound;
    return 0;
  }
  if (zbsStatus locked = definition->Lock(); locked != 0) {
    *status = locked;
    return 0;
  }
  const std::uint16_t field = definition->FindFieldIndex(fieldKey);
  const std::uint16_t rows = field != 0 ? definition->GetRowLimitOfField(field) : 0;
  // Unlocked before the field is judged, so an unknown field key does not leave the definition
  // locked. Its kFieldNotFound then takes precedence over a failed unlock.
  const zbsStatus unlocked = definition->Unlock();
  if (field == 0) {
    *status = zfd::kFieldNotFound;
    return 0;
  }
  if (unlocked != 0) *status = unlocked;
  return rows;
}

ztfForm* ztfImportTarget::CreateForm(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName,
                                     ztfImportCopyLimit limit) {
  if (*status != 0) return nullptr;
  // A null form set, or one of another class, becomes null here and ends in the same
  // kImportCopyLimit answer as a missing definition.
  auto* formSet = dynamic_cast<ztfFormSet*>(m_formSet);
  zfdFormDefSet* set = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  zfdFormDef* definition = set != nullptr ? set->Find(formName) : nullptr;
  if (definition == nullptr) {
    *status = ztf::kImportCopyLimit;
    return nullptr;
  }
  // A maximum of 0 means the definition sets no limit.
  if (limit != ztfImportCopyLimit::kNone && definition->GetMaxCopies() != 0) {
    const std::uint16_t copies = limit == ztfImportCopyLimit::kNextCopy
                                     ? formSet->GetNextCopyNumber(definition->GetNameText())
                                     : context.GetRequestedCopies();
    // The number must stay below the maximum: with a maximum of 3, 2 passes and 3 is refused.
    if (copies >= definition->GetMaxCopies()) {
      *status = ztf::kImportCopyLimit;
      return nullptr;
    }
  }
  zbsStatus made = 0;
  ztfForm* form = ztfForm::AsForm(formSet->CreateNamedForm(&made, definition->GetNameText(), 0, 1));
  // A null form always leaves a non-zero status, with kNoMemory standing in when the form set gave
  // no reason.
  if (form == nullptr) {
    *status = made != 0 ? made : zbsStatus{zbs::kNoMemory};
    return nullptr;
  }
  // A form that is not linked to its source would never be found again by
  // the import nor removed with its data: it goes.
  if (zbsStatus linked = context.LinkNewForm(form, m_mask); linked != 0) {
    form->Remove();
    *status = linked;
    return nullptr;
  }
  // Set only after linking has succeeded, so the context never points to a form that was removed
  // again.
  context.SetForm(form);
  return form;
}

zbsStatus ztfImportTarget::AddProblem(std::uint32_t item, zbsStatus status) {
  // Growing the list can throw; zbs::Try turns that into a status for the caller.
  return zbs::Try([&] { m_problems.push_back(Problem{item, status}); });
}
