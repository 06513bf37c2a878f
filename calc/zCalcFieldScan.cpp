/*
 * Walks the entries of one form and reports, one per call, those that break the length or
 * character rule their field has in the definition's keyed text block. The constructor moves to
 * the first field with a rule. FindNext then tests the entry at the current place, moves on row by
 * row, and loads the next such field once the rows run out. The place is kept in members between
 * calls, so repeated calls go through the form once, in field and row order. EntryFails holds the
 * test itself and records the reason in a zCalcFieldMatch.
 */
#include "calc/zCalcFieldScan.h"

#include <string>

#include "formlib/status.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedTextBlock.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"

namespace {

// The value type of a plain text.
constexpr std::uint8_t kTypePlainText = 7;
// Rows beyond this count of a growing table are not looked at.
constexpr std::uint16_t kGrowingTable = 65520;

// Only the 52 unaccented letters count, so any other letter must be listed in the extra characters
// to pass classes 0 and 2.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool Allowed(unsigned char c, std::uint16_t charClass, const std::string& extra) {
  const bool listed = extra.find(static_cast<char>(c)) != std::string::npos;
  switch (charClass) {
    case 0: return IsLetter(c) || c == ' ' || listed;
    case 1: return IsDigit(c) || listed;
    case 2: return IsLetter(c) || IsDigit(c) || c == ' ' || listed;
    // Class 3 accepts just the listed characters, but with an empty list it accepts everything, as
    // does a class outside 0 to 3.
    case 3: return extra.empty() || listed;
    default: return true;
  }
}

}  // namespace

// --- zCalcFieldMatch -------------------------------------------------------------------------

void zCalcFieldMatch::Reset() {
  m_first = 0;
  m_second = 0;
  m_text.Empty();
  m_hasNumbers = 0;
  m_hasText = 0;
}

void zCalcFieldMatch::SetNumbers(std::uint16_t a, std::uint16_t b) {
  m_first = a;
  m_second = b;
  m_hasNumbers = 1;
}

void zCalcFieldMatch::SetText(const zbsString& text) {
  m_text = text;
  m_hasText = 1;
}

// The outputs are written even when the result is false; after a Reset they are then 0. Either
// pointer may be null.
bool zCalcFieldMatch::GetNumbers(std::uint16_t* a, std::uint16_t* b) const {
  if (a != nullptr) *a = m_first;
  if (b != nullptr) *b = m_second;
  return m_hasNumbers != 0;
}

bool zCalcFieldMatch::GetText(zbsString* text) const {
  if (text != nullptr) *text = m_text;
  return m_hasText != 0;
}

// --- the entry test ----------------------------------------------------------------------------

int EntryFails(zbsStatus* status, const zfdValueCell& value, std::uint16_t maximum, std::uint16_t charClass,
               const zbsString& extra, zCalcFieldMatch* match) {
  // Clearing first means that at most one reason is set afterwards: the numbers for a length
  // failure, the text for a character failure.
  match->Reset();
  if (*status != 0) return 0;
  std::string text;
  if (IsTextValueType(value.GetType())) {
    zbsString formatted;
    if ((*status = value.Format(formatted, 3)) != 0) return 0;
    text = formatted.GetText() != nullptr ? formatted.GetText() : "";
  } else {
    // Other values are measured by their decimal digits: payload 1234 has length 4 and fails a
    // maximum of 3.
    text = std::to_string(value.GetPayload());
  }
  // A maximum of 0 means no limit. The numbers given are the length found and the limit, so
  // "ABC123" against 5 gives 6 and 5. The length is capped at 65535 because a plain cast would
  // turn 65537 into 1.
  if (maximum != 0 && text.size() > maximum) {
    match->SetNumbers(static_cast<std::uint16_t>(text.size() > 0xFFFF ? 0xFFFF : text.size()), maximum);
    return 1;
  }
  if (value.GetType() != kTypePlainText) return 0;
  const std::string allowed = extra.GetText() != nullptr ? extra.GetText() : "";
  std::string bad;
  for (const char c : text) {
    // Each offending character is kept once, in order of appearance: class 1 with "-" listed turns
    // "12-B3AB" into "BA".
    if (!Allowed(static_cast<unsigned char>(c), charClass, allowed) && bad.find(c) == std::string::npos) bad += c;
  }
  if (bad.empty()) return 0;
  zbsString found;
  if ((*status = found.SetText(bad.c_str())) != 0) return 0;
  match->SetText(found);
  return 1;
}

// --- zCalcFieldScan ------------------------------------------------------------------------------

zCalcFieldScan::zCalcFieldScan(zbsStatus* status, ztfForm* form, std::uint16_t mode) : m_form(form), m_mode(mode) {
  if (*status != 0) return;
  if (!NextField(status)) m_exhausted = 1;
}

// Looks for the next field after m_field that has both a rule and a field record, and copies its
// rule into members, so testing its rows needs no rule block. False means no further field or an
// error; the status tells which.
bool zCalcFieldScan::NextField(zbsStatus* status) {
  m_hasField = 0;
  zfdFormDef* definition = m_form != nullptr ? m_form->GetDefinition() : nullptr;
  if (definition == nullptr) return false;
  zfdKeyedTextBlock rules(definition);
  const zbsStatus opened = rules.Open();
  // A definition without entry rules has nothing to scan.
  if (opened == zfd::kNoBlock || opened == zfd::kNoData) return false;
  if (opened != 0) {
    *status = opened;
    return false;
  }
  if ((*status = definition->Lock()) != 0) {
    (void)rules.Close();  // the lock's status is the one reported
    return false;
  }
  const std::uint16_t count = definition->GetFieldCount();
  bool found = false;
  // The counter is wider than the field number so that it can pass a count of 65535 and end the
  // loop.
  for (std::uint32_t field = m_field + 1u; field <= count && !found; ++field) {
    zfdNestedRecordItem record;
    zbsString text;
    const zbsStatus st = rules.GetText(static_cast<std::uint16_t>(field), record, text);
    if (st == zfd::kNotFound) continue;
    if (st != 0) {
      *status = st;
      break;
    }
    const zfdFieldRecordView fieldRecord = definition->GetFieldView(static_cast<std::uint16_t>(field));
    if (!fieldRecord.IsPresent()) continue;
    std::int32_t maximum = 0;
    // A missing or negative maximum becomes 0, which EntryFails takes as no limit.
    if (!record.GetRecord().GetValue0(&maximum) || maximum < 0) maximum = 0;
    const std::int32_t charClass = record.GetRecord().GetValue4();
    m_field = static_cast<std::uint16_t>(field);
    m_key.SetBytes(fieldRecord.GetKeyBytes());
    m_maximum = static_cast<std::uint16_t>(maximum > 0xFFFF ? 0xFFFF : maximum);
    // A class out of range becomes 0xFFFF, for which Allowed accepts every character.
    m_class = static_cast<std::uint16_t>(charClass < 0 || charClass > 0xFFFF ? 0xFFFF : charClass);
    m_extra = text;
    m_hasRows = definition->GetRowLimitOfField(m_field) != 0 ? 1 : 0;
    found = true;
  }
  (void)definition->Unlock();  // a read-only lock: releasing it cannot fail in a way that matters here
  (void)rules.Close();         // likewise
  if (*status != 0 || !found) return false;
  m_hasField = 1;
  m_finished = 0;
  m_row = 0;
  // A field without rows is tested once, at row 0. One with rows starts at its first existing row;
  // if there is none it is finished at once, yet the result is still true and FindNext passes over
  // it.
  if (m_hasRows != 0 && !NextRow(status)) m_finished = 1;
  return *status == 0;
}

std::uint16_t zCalcFieldScan::RowLimit(zbsStatus* status) {
  zfdFormDef* definition = m_form->GetDefinition();
  if ((*status = definition->Lock()) != 0) return 0;
  const std::uint16_t rows = definition->GetRowLimitOfField(m_field);
  const std::uint16_t table = definition->FindTableOfField(m_field);
  (void)definition->Unlock();  // pairs the lock above
  // The value 65520 serves as a marker: only then is the form asked for its present row count. Any
  // other limit is used as it stands.
  if (rows != kGrowingTable) return rows;
  return table != 0 ? m_form->GetRowCount(status, table, 1) : 0;
}

bool zCalcFieldScan::NextRow(zbsStatus* status) {
  const std::uint16_t limit = RowLimit(status);
  if (*status != 0) return false;
  for (std::uint32_t row = m_row + 1u; row <= limit; ++row) {
    zbsStatus lookup = 0;
    // Rows without an entry are skipped, and the lookup status is dropped because a gap is no
    // error. With entries in rows 1 and 4, the step from 1 goes straight to 4.
    if (m_form->GetField(&lookup, m_field, static_cast<std::uint16_t>(row), false) != nullptr) {
      m_row = static_cast<std::uint16_t>(row);
      return true;
    }
  }
  return false;
}

// Returns 1 with the place and reason of the next failing entry, or 0 at the end or on an error,
// which the status tells apart. The name, key and row pointers may be null; match may not, since
// EntryFails writes to it.
int zCalcFieldScan::FindNext(zbsStatus* status, zbsId8* formName, zbsId8* fieldKey, std::uint16_t* row,
                             zCalcFieldMatch* match) {
  if (*status != 0 || m_form == nullptr) return 0;
  while (m_exhausted == 0) {
    if (m_finished != 0) {
      if (!NextField(status)) {
        // Set after an error too, so later calls return 0 without trying the field again.
        m_exhausted = 1;
        break;
      }
      if (m_finished != 0) continue;
    }
    // The entry at the current place.
    if ((*status = m_form->Lock()) != 0) return 0;
    zbsStatus lookup = 0;
    const ztfField* entry = m_form->GetField(&lookup, m_field, m_row, false);
    const bool calculated = entry != nullptr && (entry->GetFlags() & ztfEntryFlag::kCalculated) != 0 &&
                            (entry->GetFlags() & ztfEntryFlag::kOverride) == 0;
    int fails = 0;
    // Mode 0 leaves out calculated entries unless they are overridden; other modes test them as
    // well.
    if (entry != nullptr && !(m_mode == 0 && calculated)) {
      fails = EntryFails(status, entry->GetValue(), m_maximum, m_class, m_extra, match);
    }
    (void)m_form->Unlock();  // pairs the lock above; the entry's status is the one reported
    if (*status != 0) return 0;
    // NextRow changes m_row, so the tested row is kept for the answer. The field number and key
    // stay valid, as the next field is loaded only in a later pass or call.
    const std::uint16_t at = m_row;
    // Advance before answering, so the next call goes on after this entry.
    if (m_hasRows == 0 || !NextRow(status)) m_finished = 1;
    if (*status != 0) return 0;
    if (fails != 0) {
      if (formName != nullptr) *formName = m_form->GetNameKey();
      if (fieldKey != nullptr) *fieldKey = m_key;
      if (row != nullptr) *row = at;
      m_reported = m_field;
      return 1;
    }
  }
  return 0;
}
