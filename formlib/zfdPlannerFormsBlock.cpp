/*
 * Reads form names, three-text records and keyed entries out of library blocks. The two name
 * methods fetch one section's table and bind texts in place, while CollectEntries opens and closes
 * the block itself. What callers get is copied, either set on their own objects or placed in new
 * objects that the list takes over once they are added.
 */
#include "formlib/zfdPlannerFormsBlock.h"

#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsList.h"
#include "formlib/zfdKeyedRecordBlock.h"

zbsStatus zfdPlannerFormsBlock::GetFormNames(std::uint16_t section, zbsList& list) const {
  if (section != 0 && section != 2 && section != 3) return zbs::kBadArgument;
  zfdRecordTable table;
  zbsStatus status = GetRecordTable(section, table);
  if (status != zbs::kOk) return status;
  zfdCountedText text;
  table.StartWalk();
  while (table.Next(text)) {
    auto name = zbs::New<zbsString>(&status);
    if (status == zbs::kOk) status = text.AssignTo(*name);
    if (status == zbs::kOk) status = list.Add(name.get());
    // Names added before the failure stay in the list; the one in hand is freed by its owning
    // pointer.
    if (status != zbs::kOk) return status;
    name.release();  // the list owns it now
  }
  return zbs::kOk;
}

zbsStatus zfdPlannerFormsBlock::GetNamePair(zbsId8* first, zbsId8* second) const {
  // Both results are cleared first, so they are blank rather than stale when section 1 cannot be
  // read.
  first->Clear();
  second->Clear();
  zfdRecordTable table;
  zbsStatus status = GetRecordTable(1, table);
  if (status != zbs::kOk) return status;
  zbsString text;
  zfdCountedText item;
  table.BindRecord(0, item);
  (void)item.AssignTo(text);  // display text: on failure it stays shorter
  first->Set(text);
  table.BindRecord(1, item);
  (void)item.AssignTo(text);  // as above
  second->Set(text);
  return zbs::kOk;
}

void zfdThreeTextRecord::Clear() {
  for (auto& text : m_texts) text.Empty();
  m_word = 0;
  m_size = 5;
}

// The texts are bound to local items first and copied into the members only after the whole record
// is accepted, so a record cut short leaves the members as Clear set them. Texts of 4, 1 and 6
// bytes put the word at offset 11 and give a size of 13.
void zfdThreeTextRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  Clear();
  zfdCountedText texts[3];
  const std::uint8_t* p = address;
  for (auto& text : texts) {
    text.Bind(p, end);
    if (!text.IsBound()) {
      Accept(nullptr, nullptr, 0);
      return;
    }
    p += text.GetSize();
  }
  const std::uint32_t size = static_cast<std::uint32_t>(p - address) + 2;
  if (!Accept(address, end, size)) return;
  for (int i = 0; i < 3; ++i) (void)texts[i].AssignTo(m_texts[i]);  // display texts: on failure they stay shorter
  m_word = zfdReadWord(p);
  m_size = size;
}

zbsStatus zfdThreeTextRecord::GetTexts(zbsString& first, zbsString& second, zbsString& third,
                                       std::uint16_t* word) const {
  zbsStatus status = first.AssignCopy(m_texts[0]);
  if (status == zbs::kOk) status = second.AssignCopy(m_texts[1]);
  if (status == zbs::kOk) status = third.AssignCopy(m_texts[2]);
  // The word is handed out even when copying a text fails; a null pointer leaves it out.
  if (word) *word = m_word;
  return status;
}

zbsStatus zfdThreeTextRecord::SetTexts(const zbsString& first, const zbsString& second, const zbsString& third,
                                       std::uint16_t word) {
  zbsStatus status = m_texts[0].AssignCopy(first);
  if (status == zbs::kOk) status = m_texts[1].AssignCopy(second);
  if (status == zbs::kOk) status = m_texts[2].AssignCopy(third);
  m_word = word;
  return status;
}

// --- entries of a table block ------------------------------------------------------

namespace {
// {counted text, counted key, counted key}
class EntryRecord : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return text.GetSize() + first.GetSize() + second.GetSize(); }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override {
    text.Bind(address, end);
    if (text.IsBound()) first.Bind(address + text.GetSize(), end);
    if (first.IsBound()) second.Bind(first.GetAddress() + first.GetSize(), end);
    if (!second.IsBound()) {
      text.Unbind();
      first.Unbind();
      Accept(nullptr, nullptr, 0);
      return;
    }
    Accept(address, end, GetSize());
  }
  zfdCountedText text;
  zfdListKeyTextItem first;
  zfdListKeyTextItem second;
};
}  // namespace

// A record that cannot be bound gives kCorrupt. Entries added before an error stay in the list, so
// after a failure the caller may hold a partly filled one.
zbsStatus zfdTableBlock::CollectEntries(zbsList& list) {
  zbsStatus status = Open();
  if (status == zbs::kOk) {
    EntryRecord record;
    const std::uint16_t count = GetRecordCount();
    const bool plain = GetTable().GetKind() == zfdRecordTable::kPlain;
    StartWalk();
    for (std::uint16_t n = 0; n < count && status == zbs::kOk; ++n) {
      // A plain table is walked; an indexed one read by its index.
      if (plain ? !NextRecord(record) : (BindRecord(n, record), !record.IsBound())) {
        status = zbs::kCorrupt;
        break;
      }
      auto entry = zbs::New<zfdTableEntry>(&status);
      if (!entry) break;
      status = record.text.AssignTo(entry->m_text);
      entry->m_first = record.first.GetKey();
      entry->m_second = record.second.GetKey();
      if (status == zbs::kOk) status = list.Add(entry.get());
      if (status == zbs::kOk) entry.release();  // the list owns it now
    }
  }
  // Close runs even after a failed Open, and its own error is returned only when nothing failed
  // before it.
  const zbsStatus closed = Close();
  return status != zbs::kOk ? status : closed;
}
