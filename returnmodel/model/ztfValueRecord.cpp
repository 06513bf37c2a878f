/*
 * Holds one exported field value and writes its text form. The descriptive words and the value
 * cell are filled separately: Set stores the key, numbers, text and flags, while CopyValue fills
 * the cell, so a full record needs both calls. WriteValueText then lets the flags decide what is
 * written from the cell.
 */
#include "returnmodel/model/ztfValueRecord.h"

#include "formlib/zfdValueCell.h"
#include "foundation/zbsStream.h"

namespace {
// The letters after a value, by flag bit, in the order they are written.
struct FlagLetter {
  std::uint16_t bit;
  char letter;
};
constexpr FlagLetter kLetters[] = {{0x0002, 'c'}, {0x0004, 'C'}, {0x0008, 'o'}, {0x0010, 'i'},
                                   {0x0020, 'm'}, {0x0080, 'l'}, {0x1000, 'd'}};
}  // namespace

ztfValueRecord::ztfValueRecord(zbsStatus* status) {
  m_fieldKey.Clear();
  m_value = AllocValueCell();
  // Without a cell the record still exists with m_value null, which the other methods test for. An
  // error already in status is kept.
  if (m_value == nullptr) {
    if (*status == 0) *status = zbs::kNoMemory;
    return;
  }
  m_value->Init(zfd::kTypeNone, 0, 0);
}

ztfValueRecord::~ztfValueRecord() {
  if (m_value != nullptr) {
    // The cell gives up its contents before it goes back to the pool.
    m_value->Release();
    FreeValueCell(m_value);
  }
}

void ztfValueRecord::Set(const zbsId8& fieldKey, std::uint16_t field, const zbsString& text,
                         std::uint16_t row, std::uint16_t display, std::uint16_t flags) {
  m_fieldKey = fieldKey;
  m_field = field;
  m_text = text;
  m_row = row;
  m_display = display;
  m_flags = flags;
}

void ztfValueRecord::Get(zbsId8* fieldKey, std::uint16_t* field, zbsString* text, std::uint16_t* row,
                         std::uint16_t* display, std::uint16_t* flags) const {
  if (fieldKey != nullptr) *fieldKey = m_fieldKey;
  if (field != nullptr) *field = m_field;
  if (text != nullptr) *text = m_text;
  if (row != nullptr) *row = m_row;
  if (display != nullptr) *display = m_display;
  if (flags != nullptr) *flags = m_flags;
}

zbsStatus ztfValueRecord::CopyValue(const zfdValueCell& other) {
  if (m_value == nullptr) return zbs::kNoMemory;
  return m_value->CopyFrom(other, zfd::kDefaultHeap);
}

// Flags 0x0013 write the value followed by "ci"; 0x0012 lacks kWritten and writes "~ci". A failing
// value write returns at once, without letters.
zbsStatus ztfValueRecord::WriteValueText(zbsStream* stream) const {
  if ((m_flags & ztfValueRecordFlag::kWritten) != 0 && m_value != nullptr) {
    const zbsStatus st = m_value->WriteText(stream, m_value->GetType() == zfd::kTypeDate ? 1 : 0);
    if (st != 0) return st;
  } else {
    stream->PutText("~");
  }
  for (const FlagLetter& letter : kLetters) {
    if ((m_flags & letter.bit) != 0) stream->PutChar(static_cast<std::uint8_t>(letter.letter));
  }
  return stream->GetStatus();
}
