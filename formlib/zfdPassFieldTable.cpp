/*
 * Answers whether a calculation pass reads a field of a given index set, by searching sorted
 * tables that stay in the caller's bytes. PassUsesFields locks the form and walks the pairs of one
 * tag; each field name is turned into an index by the form and then looked up in the set. The
 * searches decode entries through shared items, one element and one key per byte order, so an
 * item's content holds only until the next lookup that uses it, and results are copied out before
 * that.
 */
#include "formlib/zfdPassFieldTable.h"

#include "formlib/zfdFormDef.h"
#include "formlib/zfdSharedItems.h"

namespace {
int Sign(int difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }
}  // namespace

zbsId8 zfdPass::GetTag(int index) { return zbsId8(kTags[index >= 0 && index < 4 ? index : kFallback]); }

// --- items ------------------------------------------------------------------

void zfdSwappedWordItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // Bytes that are not accepted give 0, the value that the callers here take as no index.
  m_value = Accept(address, end, 2) ? zfdReadWord(address, m_bigEndian) : 0;
}

int zfdSwappedWordItem::Compare(const zbsObject* other) const {
  const auto* word = dynamic_cast<const zfdSwappedWordItem*>(other);
  if (word == nullptr) return zbsObject::Compare(other);
  // Both values are widened to int first, so even 0 less 65535 keeps its sign and the order stays
  // unsigned.
  return Sign(int{m_value} - int{word->m_value});
}

void zfdNamePairItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (Accept(address, end, 16)) {
    m_tag.SetBytes(address);
    m_field.SetBytes(address + 8);
  } else {
    // Clearing both names keeps a reused shared item from showing the pair it held before.
    m_tag.Clear();
    m_field.Clear();
  }
}

int zfdNamePairItem::Compare(const zbsObject* other) const {
  const auto* pair = dynamic_cast<const zfdNamePairItem*>(other);
  if (pair == nullptr) return zbsObject::Compare(other);
  // The field name decides only between equal tags; the binary search in FindPair relies on the
  // table being sorted in this same order.
  const int order = m_tag.Compare(pair->m_tag);
  return Sign(order != 0 ? order : m_field.Compare(pair->m_field));
}

// --- zfdFieldIndexSet ----------------------------------------------------------

std::uint16_t zfdFieldIndexSet::Next() {
  zfdSwappedWordItem& element = zfdSharedItems::WordElement(m_bigEndian);
  return m_table.Next(element) ? element.GetValue() : 0;
}

bool zfdFieldIndexSet::Find(std::uint16_t index, std::uint16_t* position) const {
  // The key is a separate item because the search rebinds the element to one entry after another
  // while the wanted value must stay put.
  zfdSwappedWordItem& key = zfdSharedItems::WordKey(m_bigEndian);
  key.SetValue(index);
  std::uint16_t found = 0;
  if (!m_table.Find(key, zfdSharedItems::WordElement(m_bigEndian), &found)) return false;
  if (position) *position = found;
  return true;
}

// --- zfdPassFieldTable ------------------------------------------------------------

bool zfdPassFieldTable::GetPair(zbsId8* tag, zbsId8* field, std::uint16_t n) const {
  zfdNamePairItem& element = zfdSharedItems::PairElement(m_bigEndian);
  m_table.BindElement(n, element);
  // The element stays unbound when n has no complete pair, and the output names are then left
  // alone.
  if (!element.IsBound()) return false;
  if (tag) *tag = element.GetTag();
  if (field) *field = element.GetField();
  return true;
}

bool zfdPassFieldTable::FindTag(const zbsId8& tag, std::uint16_t* position) const {
  zfdNamePairItem& element = zfdSharedItems::PairElement(m_bigEndian);
  const std::uint16_t count = m_table.GetCount();
  for (std::uint16_t n = 0; n < count; ++n) {
    m_table.BindElement(n, element);
    if (!element.IsBound()) return false;
    if (element.GetTag() == tag) {
      if (position) *position = n;
      return true;
    }
  }
  return false;
}

bool zfdPassFieldTable::FindPair(const zbsId8& tag, const zbsId8& field, std::uint16_t* position) const {
  zfdNamePairItem& key = zfdSharedItems::PairKey(m_bigEndian);
  key.Set(tag, field);
  std::uint16_t found = 0;
  if (!m_table.Find(key, zfdSharedItems::PairElement(m_bigEndian), &found)) return false;
  if (position) *position = found;
  return true;
}

bool zfdPassFieldTable::RunUsesFields(zfdFormDef* form, const zfdFieldIndexSet& set, std::uint16_t start) const {
  zbsId8 runTag;
  zbsId8 tag;
  zbsId8 field;
  if (!GetPair(&runTag, nullptr, start)) return false;
  // Stopping at the first other tag is enough because sorting keeps the pairs of one tag together.
  for (std::uint16_t n = start; n < m_table.GetCount(); ++n) {
    if (!GetPair(&tag, &field, n) || !(tag == runTag)) break;
    const std::uint16_t index = form->FindFieldIndex(field);
    // Index 0 means the form does not define the field; such a pair is passed over and the run
    // goes on.
    if (index != 0 && set.Find(index)) return true;
  }
  return false;
}

bool zfdPassFieldTable::PassUsesFields(zbsStatus* status, zfdFormDef* form, const zfdFieldIndexSet& set,
                                       std::uint16_t start, bool withFallback) const {
  *status = zbs::kOk;
  if (form == nullptr) {
    *status = zbs::kNullItem;
    return false;
  }
  *status = form->Lock(m_bigEndian ? 1 : 0);
  if (*status != zbs::kOk) return false;
  bool uses = false;
  // This check sits inside the lock so that both outcomes reach the one Unlock below.
  if (start >= m_table.GetCount()) {
    *status = zbs::kRange;
  } else {
    uses = RunUsesFields(form, set, start);
    std::uint16_t fallback = 0;
    // With pairs 0 and 1 tagged "__FMDP__" and 2 to 4 tagged "__STFM__", start 0 tests 0 and 1,
    // then 2 to 4 if neither hit.
    if (!uses && withFallback && FindTag(zfdPass::GetTag(zfdPass::kFallback), &fallback))
      uses = RunUsesFields(form, set, fallback);
  }
  (void)form->Unlock();  // giving back a held lock cannot fail
  return uses;
}
