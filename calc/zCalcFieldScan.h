// The keyed-text field scan: the entries of a form that break their field's
// entry rule.
//
// A form definition may give fields an entry rule in its keyed-text block
// (2180, with the texts of 2190): a maximum length (A), a character class
// (B; 3 when not given) and the extra characters allowed (the text). The
// scan walks the fields that have a rule, in field order, and the rows in
// use of table fields, tests each entry and reports those that fail; the
// match record says what was wrong (the length and the maximum, or the
// characters not allowed).
//
// Character classes: 0 letters and blank, 1 digits, 2 letters, digits and
// blank (each also allowing the extra characters), 3 only the extra
// characters (any character when there are none); any other class allows
// every character. Characters are tested only in plain texts (type 7).
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"

class zfdValueCell;
class ztfForm;

class zCalcFieldMatch {
 public:
  void Reset();
  void SetNumbers(std::uint16_t a, std::uint16_t b);
  void SetText(const zbsString& text);
  // Whether the numbers (the text) were set, with them.
  bool GetNumbers(std::uint16_t* a, std::uint16_t* b) const;
  bool GetText(zbsString* text) const;

 private:
  std::uint16_t m_first = 0;
  std::uint16_t m_second = 0;
  zbsString m_text;
  std::uint16_t m_hasNumbers = 0;
  std::uint16_t m_hasText = 0;
};

// The entry test: 1 when the value breaks the rule (the match record says
// how), 0 when it passes; a status when the value cannot be read as text.
int EntryFails(zbsStatus* status, const zfdValueCell& value, std::uint16_t maximum, std::uint16_t charClass,
               const zbsString& extra, zCalcFieldMatch* match);

class zCalcFieldScan {
 public:
  // Mode 0 skips calculated entries that are not overridden; any other mode
  // tests every entry. Positions on the first field with a rule.
  zCalcFieldScan(zbsStatus* status, ztfForm* form, std::uint16_t mode);

  // Goes on to the next failing entry: 1 with its form name, field key and
  // row (and the match record filled), 0 when the form is exhausted.
  int FindNext(zbsStatus* status, zbsId8* formName, zbsId8* fieldKey, std::uint16_t* row, zCalcFieldMatch* match);
  // The field number of the entry FindNext reported last.
  std::uint16_t GetField() const { return m_reported; }

 private:
  // The next field with a rule after the current one; false at the end.
  bool NextField(zbsStatus* status);
  // The next row in use of the current field after the current row.
  bool NextRow(zbsStatus* status);
  std::uint16_t RowLimit(zbsStatus* status);

  ztfForm* m_form;
  std::uint16_t m_hasField = 0;
  std::uint16_t m_field = 0;
  zbsId8 m_key;
  std::uint16_t m_hasRows = 0;
  std::uint16_t m_row = 0;
  std::uint16_t m_finished = 1;
  std::uint16_t m_mode;
  // The current field's rule.
  std::uint16_t m_maximum = 0;
  std::uint16_t m_class = 3;
  zbsString m_extra;
  std::uint16_t m_exhausted = 0;
  std::uint16_t m_reported = 0;
};
