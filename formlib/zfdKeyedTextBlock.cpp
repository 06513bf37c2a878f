/*
 * Reads key pairs, flagged field records and sized key-text entries out of block bytes, and turns
 * table texts into keys or numbers. GetText chains two blocks: the record found for a field gives
 * a text number, which is then looked up in block 2190, opened for that one call.
 */
#include "formlib/zfdKeyedTextBlock.h"

#include <cstdlib>

#include "formlib/status.h"

zfdKeyPairBlock4180::~zfdKeyPairBlock4180() = default;

zbsStatus zfdKeyPairBlock4180::Open() {
  zbsStatus status = FetchData();
  if (status != zbs::kOk) return status;
  m_first.Bind(GetData(), GetDataEnd());
  m_second.Bind(GetData() + 8 <= GetDataEnd() ? GetData() + 8 : nullptr, GetDataEnd());
  return m_first.IsBound() && m_second.IsBound() ? zbs::kOk : zbs::kCorrupt;
}

zbsStatus zfdKeyPairBlock4180::Close() {
  m_first.Unbind();
  m_second.Unbind();
  return Release();
}

void zfdKeyPairBlock4180::GetKeys(zbsId8* first, zbsId8* second) const {
  if (first) *first = m_first.GetKey();
  if (second) *second = m_second.GetKey();
}

void zfdFiveByteItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, 5)) return;
  m_bytes[0] = address[0];
  m_bytes[1] = address[1];
  m_bytes[2] = address[2];
  // With a zero flag the last two bytes are ignored, whatever they hold.
  m_value = m_bytes[2] ? zfdReadWord(address + 3) : 0;
}

bool zfdFlaggedRecord::GetValue0(std::int32_t* a) const {
  if (!(m_flags & 1)) return false;
  *a = m_a;
  return true;
}

void zfdNestedRecordItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, 7)) return;
  // The casts keep the sign: a stored 0xFFFF in A or B becomes -1 when widened to 32 bits.
  m_record.Set(static_cast<std::int16_t>(zfdReadWord(address)), static_cast<std::int16_t>(zfdReadWord(address + 2)),
               static_cast<std::int16_t>(zfdReadWord(address + 4)), address[6]);
}

zbsStatus zfdKeyedTextBlock::GetText(std::uint16_t field, zfdNestedRecordItem& record, zbsString& text) const {
  zbsStatus status = Find(field, record);
  if (status != zbs::kOk) return status;
  const std::uint16_t t = record.GetRecord().GetTextIndex();
  if (t == 0xFFFF) {
    text.Empty();
    return zbs::kOk;
  }
  zfdTextBlock texts(m_form, 2190);
  status = texts.Open();
  if (status == zbs::kOk) status = texts.GetText(t, text);
  (void)texts.Close();  // giving back a held block cannot fail
  return status;
}

zbsStatus zfdTextBlock4210::GetTextString(std::uint16_t n, zbsId8* id) const {
  zbsString text;
  zbsStatus status = GetTableText(n, 1, text);
  id->Set(text);
  return status;
}

std::int32_t zfdTextBlock4210::GetTextNumber(zbsStatus* status, std::uint16_t n) const {
  zbsString text;
  *status = GetTableText(n, 3, text);
  // Text that does not start with a number also gives 0, so only the status tells a failed read
  // apart.
  return *status == zbs::kOk ? static_cast<std::int32_t>(std::atol(text.GetText())) : 0;
}

void zfdSizedKeyTextItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_length = 0;
  if (!Fits(address, end, 1) || !Fits(address, end, 1u + address[0])) {
    m_key.Unbind();
    m_text.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  // Key and text are bound against the entry's own end, so a bad inner length cannot reach into
  // the next entry. With L = 9, a key of 3 characters takes 4 bytes and leaves 5 for the text.
  const std::uint8_t* last = address + 1 + address[0];
  m_key.Bind(address + 1, last);
  if (m_key.IsBound()) m_text.Bind(address + 1 + m_key.GetSize(), last);
  if (!m_key.IsBound() || !m_text.IsBound()) {
    m_key.Unbind();
    m_text.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_length = address[0];
  Accept(address, end, 1u + m_length);
}
