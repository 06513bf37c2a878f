/*
 * Reads reference records out of library blocks and hands their keys, words and text to the caller
 * as copies. The two-field reference is parsed once by Load, which the getters call first, and is
 * then answered from members with the block closed. The other blocks look up a record on each
 * call, bind an item to its bytes and copy from it.
 */
#include "formlib/zfdFieldRefBlock.h"

#include "formlib/status.h"

zbsStatus zfdFieldRefBlock::Load() {
  if (m_loaded) return m_loadStatus;
  // Set before the attempt, so a failure is kept too and later queries return it without opening
  // the block again.
  m_loaded = true;
  zbsStatus status = Open();
  if (status == zbs::kOk && GetData() == nullptr) status = zfd::kNoData;
  if (status == zbs::kOk) {
    zfdKeyTextItem first, second;
    zfdCountedText text;
    first.Bind(GetData(), GetDataEnd());
    // Each part starts where the one before it ends and is bound only if that one was, so testing
    // the text alone covers all three.
    if (first.IsBound()) second.Bind(GetData() + first.GetSize(), GetDataEnd());
    if (second.IsBound()) text.Bind(second.GetAddress() + second.GetSize(), GetDataEnd());
    if (!text.IsBound()) {
      status = zbs::kCorrupt;
    } else {
      m_first = first.GetKey();
      m_second = second.GetKey();
      status = text.AssignTo(m_text);
    }
  }
  // Comes after the parts are copied into members, since the items read the block's bytes. A
  // closing error counts only when nothing failed earlier.
  const zbsStatus closed = Close();
  if (status == zbs::kOk) status = closed;
  m_loadStatus = status;
  return status;
}

zbsStatus zfdFieldRefBlock::GetFirstKey(zbsId8* key) {
  zbsStatus status = Load();
  if (status == zbs::kOk) *key = m_first;
  return status;
}

zbsStatus zfdFieldRefBlock::GetSecondKey(zbsId8* key) {
  zbsStatus status = Load();
  if (status == zbs::kOk) *key = m_second;
  return status;
}

zbsStatus zfdFieldRefBlock::GetText(zbsString& text) {
  zbsStatus status = Load();
  if (status == zbs::kOk) status = text.AssignCopy(m_text);
  return status;
}

void zfdKeyWordItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, 10)) {
    // An item may be bound repeatedly, so a failed bind must not leave the previous record's
    // values behind.
    m_key.Clear();
    m_word = 0;
    return;
  }
  m_key.SetBytes(address);
  m_word = zfdReadWord(address + 8);
}

int zfdKeyWordBlock::GetFirstKeyAndWord(zbsId8* key, std::uint16_t* word) const {
  zfdKeyWordItem item;
  BindElement(0, item);
  if (!item.IsBound()) return 0;
  *key = item.GetKey();
  *word = item.GetWord();
  return 1;
}

zbsStatus zfdKeyedBlock4520::FindKeys(std::uint16_t key, zbsId8* first, zbsId8* second) const {
  zfdTwoKeyRecord record;
  zbsStatus status = Find(key, record);
  // The outputs are written only on success; otherwise the caller's keys stay as they were.
  if (status == zbs::kOk) record.GetKeys(first, second);
  return status;
}

zbsStatus zfdMasterRefBlock::FindReference(std::uint16_t field, zbsId8* masterForm,
                                           std::uint16_t* masterField) const {
  zfdKeyWordItem record;
  zbsStatus status = Find(field, record);
  if (status == zbs::kOk) {
    *masterForm = record.GetKey();
    *masterField = record.GetWord();
  }
  return status;
}
