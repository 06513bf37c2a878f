// One field value as a form hands it out for the text export: the field's
// key and number, the row, the display byte, a flag word and a copy of the
// value in a cell from the cell pool.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"

class zbsStream;
class zfdValueCell;

// Flag word bits and the letters the export writes after a value.
namespace ztfValueRecordFlag {
inline constexpr std::uint16_t kWritten = 0x0001;  // clear: "~" instead of the value
}

class ztfValueRecord {
 public:
  // Empty key and text, zero words, and a pool cell (3 when none is left).
  explicit ztfValueRecord(zbsStatus* status);
  ~ztfValueRecord();
  ztfValueRecord(const ztfValueRecord&) = delete;
  ztfValueRecord& operator=(const ztfValueRecord&) = delete;

  void Set(const zbsId8& fieldKey, std::uint16_t field, const zbsString& text, std::uint16_t row,
           std::uint16_t display, std::uint16_t flags);
  void Get(zbsId8* fieldKey, std::uint16_t* field, zbsString* text, std::uint16_t* row,
           std::uint16_t* display, std::uint16_t* flags) const;
  // The record's cell becomes a copy of the other (texts into the default
  // heap).
  ZBS_NODISCARD zbsStatus CopyValue(const zfdValueCell& other);
  const zfdValueCell* GetValue() const { return m_value; }

  // The value part of an export line: the value's text (dates in kind 1) or
  // "~", then the letters of the set flag bits.
  ZBS_NODISCARD zbsStatus WriteValueText(zbsStream* stream) const;

 private:
  zbsId8 m_fieldKey;
  zbsString m_text;
  std::uint16_t m_flags = 0;
  std::uint16_t m_display = 0;
  zfdValueCell* m_value = nullptr;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
};
