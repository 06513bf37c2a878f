/*
 * Turns keystrokes, pastes and deletions into edit actions for numeric, character-class and masked
 * fields, and checks finished text by parsing it into a value cell. The tables choose the handler
 * and its options by type and subkind; Init stores the options, which LoadText and the edit
 * methods then use. Handlers don't change the text themselves: they fill a ztfEditAction with the
 * range to replace, the replacement, the caret and whether input was refused. An action can both
 * apply and reject, when part of the input goes in and the rest is refused. Mode, limits and
 * restrictions are read from the context on each call.
 */
#include "returnmodel/input/ztfInputHandler.h"

#include <algorithm>
#include <cstring>

#include "foundation/zbsDate.h"
#include "foundation/zbsDecimal.h"
#include "returnmodel/base/status.h"
#include "returnmodel/input/ztfFieldEditContext.h"

namespace {

// Stands in for the limit when a character-class field has none. It lies below 0xFFFF, the highest
// position an action can hold.
constexpr std::uint32_t kNoLimitLength = 65000;
constexpr std::size_t kMaxMaskLength = 39;
constexpr std::size_t kMaxNumberText = 254;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
// A placeholder takes any digit; the letters only tell the parts of a date from each other.
// Whether the digits make a real date is left to the parser in Validate.
bool IsPlaceholder(char m) { return m == '#' || m == 'D' || m == 'M' || m == 'Y'; }
bool IsDatePlaceholder(char m) { return m == 'D' || m == 'M' || m == 'Y'; }

std::string ToStd(const zbsString& s) { return std::string(s.GetText(), s.GetLength()); }

ZBS_NODISCARD zbsStatus SetString(zbsString& out, const std::string& text) {
  return out.SetText(text.c_str(), static_cast<std::uint32_t>(text.size()));
}

// Keeps a range inside a text of the given length, in order.
void ClampRange(std::uint32_t length, std::uint32_t* start, std::uint32_t* end) {
  // Actions store positions in 16 bits. The ends are put in order after clamping: start 9 and end
  // 3 in a text of length 5 become 3 and 5. The length arithmetic in the handlers relies on this.
  length = std::min<std::uint32_t>(length, 0xFFFF);
  *start = std::min(*start, length);
  *end = std::min(*end, length);
  if (*start > *end) std::swap(*start, *end);
}

// ---------------------------------------------------------------------------
// The tables.

constexpr ztfInputHandlerTable::NumericOptions kNumeric[] = {
    {10, 0, 1, 0, 0}, {12, 0, 1, 1, 0}, {12, 1, 0, 1, 0}, {12, 2, 0, 0, 0}, {11, 0, 1, 1, 2},
    {11, 1, 0, 1, 2}, {13, 0, 1, 1, 1}, {14, 0, 1, 1, 2}, {15, 0, 1, 1, 3}, {16, 0, 1, 1, 4},
    {17, 0, 1, 1, 5}, {18, 0, 1, 1, 6}, {18, 1, 1, 1, 6}, {19, 0, 1, 1, 7}, {20, 0, 1, 1, 8},
};

constexpr ztfInputHandlerTable::CharClassOptions kCharClass[] = {
    {0, 0, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 1, 0, 0}, {2, 1, 1, 0, 1, 1, 1},
    {3, 1, 1, 0, 1, 0, 0}, {4, 1, 1, 0, 1, 0, 1}, {5, 0, 1, 1, 0, 0, 0}, {6, 1, 1, 0, 0, 0, 0},
};

// Searched from the top by type and subkind, and the first match wins. The literals column must
// list each character of the mask that isn't a placeholder, since IsLiteral looks there while
// ApplyMask compares with the mask itself.
constexpr ztfInputHandlerTable::MaskRow kMasks[] = {
    {4, 0, "MM/DD/YYYY", "/", 1},      {4, 1, "MM/DD/YYYY", "/", 1},
    {4, 2, "MM/DD/YYYY", "/", 1},      {4, 3, "MM/DD/YYYY", "/", 1},
    {4, 4, "MM-DD-YYYY", "-", 1},      {4, 5, "DD.MM.YYYY", ".", 1},
    {4, 11, "DD.MM.YYYY", ".", 1},     {4, 6, "DD.MM.YYYY", ".", 1},
    {4, 7, "DD.MM.YYYY", ".", 1},      {4, 8, "MM/DD/YYYY", "/", 1},
    {4, 3, "MM/DD/YYYY", "/", 1},      {4, 10, "DD-MM-YYYY", "-", 1},
    {4, 12, "DD.MM.YYYY", ".", 1},     {4, 13, "MM/DD/YYYY", "/", 1},
    {4, 14, "MM/DD/YYYY", "/", 1},     {4, 15, "MM-DD-YYYY", "-", 1},
    {5, 0, "MM/DD", "/", 1},           {5, 1, "MM/DD", "/", 1},
    {5, 2, "MM/DD", "/", 1},           {5, 3, "DD.MM", ".", 1},
    {5, 4, "DD.MM", ".", 1},           {5, 5, "MM-DD", "-", 1},
    {5, 6, "MM-DD", "-", 1},           {6, 0, "MM/YYYY", "/", 1},
    {6, 1, "MM/YYYY", "/", 1},         {6, 2, "MM/YYYY", "/", 1},
    {6, 3, "MM/YYYY", "/", 1},         {6, 4, "MM.YYYY", ".", 1},
    {6, 5, "MM.YYYY", ".", 1},         {6, 6, "MM/YYYY", "/", 1},
    {6, 7, "MM/YYYY", "/", 1},         {6, 8, "MM/YYYY", "/", 1},
    {6, 9, "MM.YYYY", ".", 1},         {6, 10, "MM.YYYY", ".", 1},
    {6, 11, "MM-YYYY", "-", 1},        {6, 12, "MM-YYYY", "-", 1},
    {8, 0, "###-##-####", "-", 2},     {8, 1, "###/##/####", "/", 2},
    {8, 2, "#########", "", 2},        {9, 0, "##-#######", "-", 3},
    {9, 3, "##-#######", "-", 3},      {9, 1, "##/#######", "/", 3},
    {9, 2, "#########", "", 3},        {21, 1, "#####-####", "-", 0},
    {21, 4, "#########", "", 0},       {21, 2, "(###) ###-####", "()- ", 0},
    {21, 5, "(###) #######", "() ", 0}, {21, 3, "YYYY", "", 0},
};
static_assert(sizeof(kMasks) / sizeof(kMasks[0]) == 48, "48 mask rows");

// The handler by type, in the order searched.
struct HandlerRow {
  std::uint8_t type;
  std::uint8_t handler;
};
// The second column is what Setup's switch compares with the handler constants. Types with 0 have
// their rows in kMasks and types with 1 in kNumeric, so a new type needs an entry in both places.
// A type not listed here has no text input.
constexpr HandlerRow kHandlers[] = {
    {7, 2},  {4, 0},  {6, 0},  {5, 0},  {8, 0},  {9, 0},  {21, 0}, {11, 1}, {12, 1},
    {10, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1},
};
static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == 18, "18 handler rows");

}  // namespace

// The answer becomes m_freeText. A non-zero value lets Validate pass over the incomplete-text
// check, and lets a date field take its word.
int zfdAcceptsFreeText(int type, int subkind) {
  switch (type) {
    case 4:
      // Tested first because the next line refuses subkinds from 14 up: 14 gives 0, 15 gives 1.
      if (subkind == 15) return 1;
      return (subkind == 3 || subkind == 9 || subkind == 11 || subkind == 12 || subkind >= 14) ? 0 : 1;
    case 5: return (subkind == 1 || subkind == 3 || subkind == 5) ? 1 : 0;
    case 6:
      return (subkind == 2 || subkind == 5 || subkind == 7 || subkind == 10 || subkind == 11) ? 1 : 0;
    case 8: return 1;
    case 9: return subkind != 3 ? 1 : 0;
    default: return 0;
  }
}

void ztfCellDeleter::operator()(zfdValueCell* cell) const {
  if (!cell) return;
  // The cell's contents are released first, while the cell itself still exists.
  cell->Release();
  FreeValueCell(cell);
}

// ---------------------------------------------------------------------------
// ztfEditAction, ztfEntryRestriction

void ztfEditAction::SetSelection(std::uint32_t first, std::uint32_t last) {
  // Choosing a selection cancels a caret set earlier, so SetCaret has to come after SetSelection.
  caretSet = 0;
  start = static_cast<std::uint16_t>(std::min<std::uint32_t>(first, 0xFFFF));
  end = static_cast<std::uint16_t>(std::min<std::uint32_t>(last, 0xFFFF));
}

void ztfEditAction::SetCaret(std::uint32_t position) {
  caretSet = 1;
  caret = static_cast<std::uint16_t>(std::min<std::uint32_t>(position, 0xFFFF));
}

// Callers pass 1 when refusal is the starting answer; an early return then means "refused, nothing
// to apply". With 0 an early return means "nothing to do".
void ztfEditAction::Reset(std::uint16_t rejectValue) {
  reject = rejectValue;
  apply = 0;
  caretSet = 0;
  start = end = caret = 0;
  replacement.Empty();
}

bool ztfZipCodeAllowsChar(char c) { return IsDigit(c) || c == '-'; }

bool ztfIsZipCode(const zbsString& text) {
  const std::uint32_t length = text.GetLength();
  // Five digits or ZIP+4. In the long form index 5 must be the hyphen, so "12345-6789" passes and
  // "1234567890" fails.
  if (length != 5 && length != 10) return false;
  for (std::uint32_t i = 0; i < length; ++i) {
    const char c = text.GetAt(i);
    if (i == 5 ? c != '-' : !IsDigit(c)) return false;
  }
  return true;
}

bool ztfEntryRestriction::AllowsChar(char c) const {
  // A zero byte is not counted as listed, whatever the list holds.
  const bool listed = std::memchr(allowed.GetText(), c, allowed.GetLength()) != nullptr && c != 0;
  switch (kind) {
    case 0: return IsLetter(c) || c == ' ' || listed;
    case 1: return IsDigit(c) || listed;
    case 2: return IsLetter(c) || IsDigit(c) || c == ' ' || listed;
    // An empty list under this kind allows everything, while under kinds 0 to 2 it merely adds
    // nothing.
    case 3: return allowed.GetLength() == 0 || listed;
    default: return true;
  }
}

// ---------------------------------------------------------------------------
// ztfInputHandlerTable

const ztfInputHandlerTable& ztfInputHandlerTable::Get() {
  static const ztfInputHandlerTable table;
  return table;
}

int ztfInputHandlerTable::GetHandlerKind(int type) const {
  for (const HandlerRow& row : kHandlers) {
    if (row.type == type) return row.handler;
  }
  return ztf::kNoHandler;
}

const ztfInputHandlerTable::NumericOptions* ztfInputHandlerTable::FindNumeric(int type,
                                                                             int subkind) const {
  for (const NumericOptions& row : kNumeric) {
    if (row.type == type && row.subkind == subkind) return &row;
  }
  return nullptr;
}

const ztfInputHandlerTable::CharClassOptions* ztfInputHandlerTable::FindCharClass(int subkind) const {
  for (const CharClassOptions& row : kCharClass) {
    if (row.subkind == subkind) return &row;
  }
  return nullptr;
}

const ztfInputHandlerTable::MaskRow* ztfInputHandlerTable::FindMask(int type, int subkind) const {
  for (const MaskRow& row : kMasks) {
    if (row.type == type && row.subkind == subkind) return &row;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// ztfFieldInputHandler

bool ztfFieldInputHandler::Overwrite() const { return m_context->GetMode() == 1; }
bool ztfFieldInputHandler::HasLimit() const { return m_context->HasLimit(); }
std::uint32_t ztfFieldInputHandler::GetLimit() const { return m_context->GetLimit(); }

// Needs a range already put in order by ClampRange, or the unsigned subtraction would wrap. With
// limit 5 and length 5, replacing positions 2 to 4 by two characters gives 5 and fits; three
// characters give 6 and don't.
bool ztfFieldInputHandler::EditExceedsLimit(std::uint32_t length, std::uint32_t start,
                                            std::uint32_t end, std::uint32_t added) const {
  if (!HasLimit()) return false;
  const std::uint32_t limit = GetLimit();
  // A text that is already over the limit, such as a long stored value, stays editable. When this
  // function returns true, the length and therefore the start are within the limit.
  if (length > limit) return false;
  return length - (end - start) + added > limit;
}

zbsStatus ztfFieldInputHandler::FormatForEdit(const zfdValueCell* cell, std::string& out) const {
  out.clear();
  if (!cell) return zbs::kOk;
  const int type = m_context->GetFormat().type;
  const int subkind = m_context->GetFormat().subkind;
  int kind = subkind;
  // Several subkinds share one layout, so each is formatted as a subkind with the same mask in
  // kMasks: 4 (MM-DD-YYYY) as 15, and 5 and 11 (DD.MM.YYYY) as 6. Changing a mask therefore means
  // checking this mapping too, or the loaded text won't fit its mask.
  if (type == 4) {
    if (subkind == 0 || subkind == 2 || subkind == 3 || subkind == 8 || subkind == 13) kind = 1;
    else if (subkind == 4) kind = 15;
    else if (subkind == 5 || subkind == 11) kind = 6;
  } else if (type == 6) {
    if (subkind <= 3 || subkind == 6) kind = 7;
    else if (subkind == 4 || subkind == 5) kind = 10;
  }
  zbsString text;
  const zbsStatus status = cell->FormatText(text, 1, kind);
  if (status != zbs::kOk) return status;
  out = ToStd(text);
  return zbs::kOk;
}

zbsStatus ztfFieldInputHandler::LoadText(const zfdValueCell* cell, zbsString& text, int* changed) {
  *changed = 0;
  std::string out;
  const zbsStatus status = FormatForEdit(cell, out);
  if (status != zbs::kOk) return status;
  return SetString(text, out);
}

zbsStatus ztfFieldInputHandler::Validate(const zbsString& text, int* result, ztfCellPtr* cell) {
  *result = ztf::kInputAccepted;
  cell->reset();
  // Empty text is accepted without a cell, so callers must expect a null cell together with
  // kInputAccepted.
  if (text.GetLength() == 0) return zbs::kOk;
  const ztfFieldFormat& format = m_context->GetFormat();
  std::uint8_t flags = format.flags;
  // The error mark belonged to the old text, so it isn't carried into a value made from changed
  // text.
  if (format.changed) flags = static_cast<std::uint8_t>(flags & ~ztfFieldFormat::kErrorMark);
  ztfCellPtr made(AllocValueCell());
  if (!made) return zbs::kNoMemory;
  zbsStatus parse = zbs::kOk;
  made->InitFromText(&parse, format.type, text, flags);
  // Parse code 1 still hands out the cell, which lets the masked handler accept a date field's
  // word. A value that is too large is reported through *result with status kOk and no cell. Other
  // codes are real failures and are returned as the status.
  switch (parse) {
    case 0: break;
    case 1: *result = ztf::kInputNotAValue; break;
    case zfd::kValueTooLarge: *result = ztf::kInputTooLarge; return zbs::kOk;
    default: return parse;
  }
  *cell = std::move(made);
  return zbs::kOk;
}

zbsStatus ztfFieldInputHandler::TruncateTo(std::uint32_t length, const zbsString& text,
                                           ztfEditAction& action) {
  action.Reset(0);
  if (text.GetLength() <= length) return zbs::kOk;
  action.apply = 1;
  // Selects the surplus and leaves the replacement empty: cutting eight characters to 5 deletes
  // positions 5 to 8.
  action.SetSelection(length, text.GetLength());
  return zbs::kOk;
}

zbsStatus ztfFieldInputHandler::OnDelete(const zbsString& text, std::uint32_t start,
                                         std::uint32_t end, int key, ztfEditAction& action) {
  action.Reset(0);
  const std::uint32_t length = text.GetLength();
  ClampRange(length, &start, &end);
  // The key matters only for a bare caret. With a selection any key deletes just the selection.
  if (start == end) {
    if (key == ztf::kKeyDelete) {
      if (start >= length) {
        action.reject = 1;
        return zbs::kOk;
      }
      end = start + 1;
    } else if (key == ztf::kKeyBackspace) {
      if (start == 0) {
        action.reject = 1;
        return zbs::kOk;
      }
      start = start - 1;
    } else {
      // Another key without a selection is neither applied nor refused.
      return zbs::kOk;
    }
  }
  action.apply = 1;
  action.SetSelection(start, end);
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
// ztfNumericInputHandler

zbsStatus ztfNumericInputHandler::Init(const ztfInputHandlerTable& table) {
  // Without a row for the type and subkind, commas and points are off and the places are 0.
  const auto* row = table.FindNumeric(m_context->GetFormat().type, m_context->GetFormat().subkind);
  m_commas = row && row->commas;
  m_point = row && row->point;
  m_places = row ? row->places : 0;
  return zbs::kOk;
}

zbsStatus ztfNumericInputHandler::LoadText(const zfdValueCell* cell, zbsString& text, int* changed) {
  *changed = 0;
  std::string base;
  zbsStatus status = FormatForEdit(cell, base);
  if (status != zbs::kOk) return status;
  if (base.size() > kMaxNumberText) return zbs::kTruncated;
  std::string out;
  bool point = false;
  // Copies what the field may hold, with a minus only in front. Other characters are dropped, but
  // a point that isn't allowed ends the text, so the decimals don't join the whole number:
  // "1,234.56" without commas or point loads as "1234".
  for (std::size_t i = 0; i < base.size(); ++i) {
    const char c = base[i];
    if ((i == 0 && c == '-') || IsDigit(c) || (c == ',' && m_commas)) {
      out += c;
    } else if (c == '.') {
      if (!m_point || point) break;  // the text ends at a point it may not hold
      point = true;
      out += c;
    }
  }
  // The output only leaves characters out, so equal sizes mean equal texts.
  if (out.size() != base.size()) *changed = 1;
  return SetString(text, out);
}

zbsStatus ztfNumericInputHandler::Validate(const zbsString& text, int* result, ztfCellPtr* cell) {
  zbsStatus status = ztfFieldInputHandler::Validate(text, result, cell);
  // Empty text has no cell and therefore no range to check.
  if (status != zbs::kOk || !*cell || *result != ztf::kInputAccepted) return status;
  zbsDecimal value;
  status = (*cell)->GetAsDecimal(value);
  if (status != zbs::kOk) return status;
  zbsDecimal bound;
  if (const zfdValueCell* minimum = m_context->GetMinimum()) {
    // The bounds are inclusive, and a bound that can't be read as a decimal is ignored. The cell
    // stays set when the value is out of range, so callers must go by *result.
    if (minimum->GetAsDecimal(bound) == zbs::kOk && value < bound) {
      *result = ztf::kInputBelowMinimum;
      return zbs::kOk;
    }
  }
  if (const zfdValueCell* maximum = m_context->GetMaximum()) {
    if (maximum->GetAsDecimal(bound) == zbs::kOk && value > bound) *result = ztf::kInputAboveMaximum;
  }
  return zbs::kOk;
}

zbsStatus ztfNumericInputHandler::OnChar(const zbsString& text, std::uint32_t start,
                                         std::uint32_t end, char c, ztfEditAction& action) {
  const std::uint32_t length = text.GetLength();
  ClampRange(length, &start, &end);
  // Overwriting is handled as replacing the one character after the caret; at the end of the text
  // it becomes a plain insertion.
  if (Overwrite() && start == end && end < length) ++end;
  action.Reset(1);
  // The action still holds the refusal set by Reset.
  if (EditExceedsLimit(length, start, end, 1)) return zbs::kOk;
  if (start != end) {
    zbsString one;
    const zbsStatus status = one.SetText(&c, 1);
    if (status != zbs::kOk) return status;
    // Replacing a selection needs the check for points on both sides of it, which OnReplace makes.
    return OnReplace(text, start, end, one, action);
  }
  const std::string current = ToStd(text);
  bool accepted = false;
  // A typed comma is refused even where commas are shown, since they only come in through loading.
  // A minus must be the first character, and only one is taken.
  if (IsDigit(c)) accepted = true;
  else if (c == '.') accepted = current.find('.') == std::string::npos;
  else if (c == '-') accepted = start == 0 && (current.empty() || current[0] != '-');
  if (!accepted) return zbs::kOk;
  action.reject = 0;
  action.apply = 1;
  action.SetSelection(start, end);
  return action.replacement.SetText(&c, 1);
}

zbsStatus ztfNumericInputHandler::OnReplace(const zbsString& text, std::uint32_t start,
                                            std::uint32_t end, const zbsString& newText,
                                            ztfEditAction& action) {
  const std::uint32_t length = text.GetLength();
  ClampRange(length, &start, &end);
  action.Reset(0);
  if (EditExceedsLimit(length, start, end, newText.GetLength())) {
    // Too long a paste is refused whole here, while the character-class handler cuts it to fit.
    action.reject = 1;
    return zbs::kOk;
  }
  action.apply = 1;
  action.SetSelection(start, end);
  // An empty replacement is a plain deletion of the selection.
  if (newText.GetLength() == 0) return zbs::kOk;

  // Only digits and points go in; a leading minus only at the start.
  const std::string raw = ToStd(newText);
  std::string cleaned;
  std::size_t from = 0;
  if (start == 0 && !raw.empty() && raw[0] == '-') {
    cleaned += '-';
    from = 1;
  }
  for (std::size_t i = from; i < raw.size(); ++i) {
    if (IsDigit(raw[i]) || raw[i] == '.') cleaned += raw[i];
    else action.reject = 1;
  }

  // At most one decimal point in the result.
  const std::string current = ToStd(text);
  // A point before the selection stays in the text, so it counts towards the one that is allowed.
  int points = current.substr(0, start).find('.') != std::string::npos ? 1 : 0;
  for (std::size_t i = 0; i < cleaned.size(); ++i) {
    if (cleaned[i] != '.') continue;
    // The number ends at the second point, and the old text after the selection goes too. Pasting
    // "2.3" at the end of "1.5" puts in only "2", giving "1.52".
    if (++points == 2) {
      action.reject = 1;
      action.SetSelection(start, length);
      return SetString(action.replacement, cleaned.substr(0, i));
    }
  }
  // A point in the paste meets one left after the selection. The old text is then kept only up to
  // its own point: pasting "3.4" in front of "12.5" gives "3.4" plus "12", that is "3.412".
  const std::size_t later = current.find('.', end);
  if (points == 1 && later != std::string::npos) {
    action.reject = 1;
    action.SetSelection(start, length);
    return SetString(action.replacement, cleaned + current.substr(end, later - end));
  }
  return SetString(action.replacement, cleaned);
}

// ---------------------------------------------------------------------------
// ztfCharClassInputHandler

zbsStatus ztfCharClassInputHandler::Init(const ztfInputHandlerTable& table) {
  // Only the subkind is looked up. Without a row every class is off, and the field takes no
  // characters.
  const auto* row = table.FindCharClass(m_context->GetFormat().subkind);
  m_upperConvert = row && row->upperConvert;
  m_upper = row && row->upper;
  m_lower = row && row->lower;
  m_space = row && row->space;
  m_other = row && row->other;
  m_digits = row && row->digits;
  return zbs::kOk;
}

// Applies to typed and pasted characters. LoadText uses AllowsByClass instead, so the ASCII and
// ZIP rules don't strip text that is already stored.
bool ztfCharClassInputHandler::Allows(char c) const {
  // Typed or pasted text is ASCII: a byte of a letter beyond it (UTF-8)
  // is refused rather than stored as a broken character.
  if (static_cast<unsigned char>(c) > 0x7E) return false;
  if (m_context->IsZipCode() && !ztfZipCodeAllowsChar(c)) return false;
  return AllowsByClass(c);
}

bool ztfCharClassInputHandler::AllowsByClass(char c) const {
  bool allowed;
  if (IsUpper(c)) allowed = m_upper;
  else if (IsLower(c)) allowed = m_lower;
  else if (IsDigit(c)) allowed = m_digits;
  else if (c == ' ') allowed = m_space;
  else allowed = m_other;
  if (!allowed) return false;
  // The restriction can only narrow what the class allows; a character listed in it is still
  // refused if its class is off.
  if (const ztfEntryRestriction* restriction = m_context->GetRestriction()) {
    return restriction->AllowsChar(c);
  }
  return true;
}

zbsStatus ztfCharClassInputHandler::LoadText(const zfdValueCell* cell, zbsString& text, int* changed) {
  *changed = 0;
  std::string base;
  const zbsStatus status = FormatForEdit(cell, base);
  if (status != zbs::kOk) return status;
  std::string out;
  for (char c : base) {
    if (AllowsByClass(c)) out += c;
    else *changed = 1;
  }
  return SetString(text, out);
}

zbsStatus ztfCharClassInputHandler::Validate(const zbsString& text, int* result, ztfCellPtr* cell) {
  const zbsStatus status = ztfFieldInputHandler::Validate(text, result, cell);
  // A restriction is checked for characters first, then for length, and the ZIP rule comes last,
  // so *result names the first rule that fails. The cell stays set on these refusals.
  if (status != zbs::kOk || *result != ztf::kInputAccepted) return status;
  const ztfEntryRestriction* restriction = m_context->GetRestriction();
  if (!restriction) {
    ApplyZipCodeRule(text, result);
    return zbs::kOk;
  }
  for (std::uint32_t i = 0; i < text.GetLength(); ++i) {
    if (!restriction->AllowsChar(text.GetAt(i))) {
      *result = ztf::kInputCharNotAllowed;
      return zbs::kOk;
    }
  }
  if (!restriction->Fits(text)) {
    *result = ztf::kInputTooLong;
    return zbs::kOk;
  }
  ApplyZipCodeRule(text, result);
  return zbs::kOk;
}

void ztfCharClassInputHandler::ApplyZipCodeRule(const zbsString& text, int* result) const {
  // Empty text passes, so the ZIP rule doesn't make the field required.
  if (m_context->IsZipCode() && text.GetLength() != 0 && !ztfIsZipCode(text)) *result = ztf::kInputNotZipCode;
}

zbsStatus ztfCharClassInputHandler::OnChar(const zbsString& text, std::uint32_t start,
                                           std::uint32_t end, char c, ztfEditAction& action) {
  const std::uint32_t length = text.GetLength();
  ClampRange(length, &start, &end);
  action.Reset(0);
  action.SetSelection(start, end);
  // Converted before the check, so a small letter is accepted in a field that allows only
  // capitals.
  if (m_upperConvert) c = ToUpper(c);
  if (!Allows(c)) {
    action.reject = 1;
    return zbs::kOk;
  }
  // Only an insertion makes the text longer. Replacing a selection or overwriting one character
  // can't, so those skip the limit check.
  if (start == end) {
    if (Overwrite() && start < length) {
      action.SetSelection(start, start + 1);
    } else {
      const std::uint32_t limit = HasLimit() ? GetLimit() : kNoLimitLength;
      if (length >= limit) {
        action.reject = 1;
        return zbs::kOk;
      }
    }
  }
  action.apply = 1;
  return action.replacement.SetText(&c, 1);
}

zbsStatus ztfCharClassInputHandler::OnReplace(const zbsString& text, std::uint32_t start,
                                              std::uint32_t end, const zbsString& newText,
                                              ztfEditAction& action) {
  const std::uint32_t length = text.GetLength();
  ClampRange(length, &start, &end);
  action.Reset(0);
  action.apply = 1;
  action.SetSelection(start, end);
  std::string kept;
  for (std::uint32_t i = 0; i < newText.GetLength(); ++i) {
    char c = newText.GetAt(i);
    // As in OnChar, letters are converted before they are checked.
    if (m_upperConvert) c = ToUpper(c);
    if (Allows(c)) kept += c;
    else action.reject = 1;
  }
  if (EditExceedsLimit(length, start, end, static_cast<std::uint32_t>(kept.size()))) {
    // Fill the field exactly to its maximum: the replacement is cut, or
    // followed by as much of the old text after the selection as fits.
    const std::uint32_t limit = GetLimit();
    action.reject = 1;
    // With limit 5, pasting "XYZ" after the A of "ABCDE" makes "XYZBCDE", cut to four characters,
    // and the field reads "AXYZB". The result was found too long, so this string is longer than
    // limit - start and resize cuts it without padding. The start can't exceed the limit, because
    // EditExceedsLimit returned true.
    std::string filled = kept + ToStd(text).substr(end);
    filled.resize(limit - start);
    action.SetSelection(start, length);
    kept = filled;
  }
  return SetString(action.replacement, kept);
}

// ---------------------------------------------------------------------------
// ztfMaskedInputHandler

zbsStatus ztfMaskedInputHandler::Init(const ztfInputHandlerTable& table) {
  const int type = m_context->GetFormat().type;
  const int subkind = m_context->GetFormat().subkind;
  const auto* row = table.FindMask(type, subkind);
  // The context uses the same handler for one field after another, so the previous mask must go
  // even when no row is found. Without a row the mask stays empty, and ApplyMask then has room for
  // nothing.
  m_mask.clear();
  m_literals.clear();
  m_freeText = 0;
  m_maskKind = 0;
  if (!row) return zbs::kOk;
  m_mask = row->mask;
  m_literals = row->literals;
  if (m_mask.size() > kMaxMaskLength) m_mask.resize(kMaxMaskLength);
  m_maskKind = row->kind;
  m_freeText = static_cast<std::uint16_t>(zfdAcceptsFreeText(type, subkind));
  return zbs::kOk;
}

bool ztfMaskedInputHandler::IsLiteral(char c) const {
  return c != 0 && m_literals.find(c) != std::string::npos;
}

// A text that stops early but fits so far doesn't deviate: for MM/DD/YYYY "12/" fits, while "1/2"
// fails at its second character.
bool ztfMaskedInputHandler::Deviates(const std::string& text) const {
  if (text.size() > m_mask.size()) return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsPlaceholder(m_mask[i]) ? !IsDigit(text[i]) : text[i] != m_mask[i]) return true;
  }
  return false;
}

// The only text a masked field takes besides what its mask allows is the
// word a date field accepts ("Various", typed as its first letter): any
// other character the mask does not allow is refused, also in a field whose
// type accepts free text.
bool ztfMaskedInputHandler::IsFreeText(const std::string& text) const {
  return m_freeText != 0 && m_maskKind == ztf::kMaskDate && !text.empty() && (text[0] == 'v' || text[0] == 'V') &&
         Deviates(text);
}

bool ztfMaskedInputHandler::MaskingApplies(const std::string& text) const { return !IsFreeText(text); }

// Walks through the text and the mask together and builds the text the mask allows. The caret
// comes in as a position in the input and goes out as one in the result. "changed" means the
// result isn't a plain copy, and "dropped" means input was lost and should be reported as refused.
// With quiet set, old separators are skipped without a report and date parts aren't padded, which
// suits edits that shift the digits already there.
ztfMaskedInputHandler::MaskResult ztfMaskedInputHandler::ApplyMask(const std::string& text,
                                                                   std::uint32_t caret,
                                                                   bool quiet) const {
  MaskResult r;
  std::string& out = r.text;
  bool caretPlaced = false;
  std::size_t mi = 0;
  std::size_t ti = 0;
  std::size_t runStartMask = 0;  // where the current run of placeholders began
  std::size_t runStartOut = 0;
  // Records the output length the first time the input position reaches the caret, and only then.
  auto placeCaret = [&]() {
    if (!caretPlaced && ti >= caret) {
      r.caret = static_cast<std::uint32_t>(out.size());
      caretPlaced = true;
    }
  };
  // A run starts where the placeholder letter changes or follows a literal. Its start in the
  // output is where padding zeros go.
  auto noteRun = [&]() {
    if (mi == 0 || !IsPlaceholder(m_mask[mi - 1]) || m_mask[mi - 1] != m_mask[mi]) {
      runStartMask = mi;
      runStartOut = out.size();
    }
  };

  while (ti < text.size()) {
    placeCaret();
    const char c = text[ti];
    const bool maskEnded = mi >= m_mask.size();
    if (!maskEnded && IsPlaceholder(m_mask[mi])) noteRun();

    // (a) A literal typed after digits of a date part ends the part early:
    // the part is padded with leading zeros.
    if (!quiet && !maskEnded && IsDatePlaceholder(m_mask[mi]) && IsLiteral(c) && mi > runStartMask &&
        ti > 0 && IsDigit(text[ti - 1])) {
      std::size_t next = mi;
      while (next < m_mask.size() && m_mask[next] == m_mask[mi]) ++next;
      std::size_t literal = next;
      while (literal < m_mask.size() && IsPlaceholder(m_mask[literal])) ++literal;
      if (literal < m_mask.size() && m_mask[literal] == c && literal == next) {
        out.insert(runStartOut, next - mi, '0');
        // A caret already placed at or after the insertion has to move along with the zeros.
        if (caretPlaced && r.caret >= runStartOut) r.caret += static_cast<std::uint32_t>(next - mi);
        mi = next;
        r.changed = true;
      }
    }
    if (mi < m_mask.size() && !IsPlaceholder(m_mask[mi]) && c == m_mask[mi]) {  // (b)
      out += c;
      ++mi;
      ++ti;
      continue;
    }
    if (mi < m_mask.size() && IsPlaceholder(m_mask[mi]) && IsDigit(c)) {  // (c)
      out += c;
      ++mi;
      ++ti;
      continue;
    }
    // (d)
    r.changed = true;
    // The mask is full, so whatever is left of the input is lost.
    if (mi >= m_mask.size()) {
      r.dropped = true;
      break;
    }
    // Anything but a digit is skipped here, since literals come from the mask. A caret inside the
    // skipped stretch lands at the current end of the output.
    while (ti < text.size() && !IsDigit(text[ti])) {
      if (!quiet) r.dropped = true;
      ++ti;
      placeCaret();
    }
    if (ti >= text.size()) break;
    while (mi < m_mask.size() && !IsPlaceholder(m_mask[mi])) out += m_mask[mi++];
    if (mi >= m_mask.size()) {
      r.dropped = true;
      break;
    }
    // Literals may just have been copied, so the next placeholder can begin a new run. Typing 5
    // after "12" arrives here and gives "12/5".
    noteRun();
    out += text[ti];
    ++mi;
    ++ti;
  }
  if (!caretPlaced) r.caret = static_cast<std::uint32_t>(out.size());
  return r;
}

zbsStatus ztfMaskedInputHandler::ApplyEdit(const std::string& text, std::uint32_t start,
                                           std::uint32_t end, const std::string& inserted,
                                           bool quiet, ztfEditAction& action) {
  action.Reset(1);
  // The edit is made on the whole text and masked again from the start, because a digit added or
  // removed early can shift everything after it.
  std::string result = text.substr(0, start) + inserted + text.substr(end);
  std::uint32_t caret = static_cast<std::uint32_t>(start + inserted.size());
  bool dropped = false;
  // A field holding the word isn't masked, so its length limit is checked here instead.
  if (IsFreeText(text)) {
    if (EditExceedsLimit(static_cast<std::uint32_t>(text.size()), start, end,
                         static_cast<std::uint32_t>(inserted.size()))) {
      return zbs::kOk;
    }
  } else {
    MaskResult masked = ApplyMask(result, caret, quiet);
    // When the mask loses input but the new text is the date field's word, the unmasked text is
    // kept.
    if (!(masked.dropped && IsFreeText(result))) {
      result = std::move(masked.text);
      caret = masked.caret;
      dropped = masked.dropped;
    }
  }

  // The smallest change that turns the old text into the new one.
  std::size_t prefix = 0;
  while (prefix < text.size() && prefix < result.size() && text[prefix] == result[prefix]) ++prefix;
  // Counted only in what the prefix left over, so no character is matched twice: from "11" to "1"
  // the prefix takes one, and the action deletes the second.
  std::size_t suffix = 0;
  while (suffix < text.size() - prefix && suffix < result.size() - prefix &&
         text[text.size() - 1 - suffix] == result[result.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::string middle = result.substr(prefix, result.size() - prefix - suffix);
  action.apply = 1;
  action.reject = dropped ? 1 : 0;
  action.SetSelection(static_cast<std::uint32_t>(prefix),
                      static_cast<std::uint32_t>(text.size() - suffix));
  // The caret is set explicitly only when it isn't at the end of the replacement. Typing 5 after
  // the 1 of "12/34" gives "15/23/4": positions 1 to 4 are replaced by "5/23/", which would end at
  // 6, but the caret belongs at 2.
  if (caret != prefix + middle.size()) action.SetCaret(caret);
  return SetString(action.replacement, middle);
}

zbsStatus ztfMaskedInputHandler::OnChar(const zbsString& text, std::uint32_t start,
                                        std::uint32_t end, char c, ztfEditAction& action) {
  const std::string current = ToStd(text);
  const std::uint32_t length = static_cast<std::uint32_t>(current.size());
  ClampRange(length, &start, &end);
  action.Reset(1);

  // Applies to an empty field or a fully selected one. The word keeps the case of the typed
  // letter: v gives "various".
  if (m_maskKind == ztf::kMaskDate && m_freeText && start == 0 && end == length &&
      (c == 'v' || c == 'V')) {
    action.reject = 0;
    action.apply = 1;
    action.SetSelection(0, length);
    std::string word(1, c);
    word += "arious";
    return SetString(action.replacement, word);
  }

  const bool masking = MaskingApplies(current);
  const std::uint32_t maskLength = static_cast<std::uint32_t>(m_mask.size());
  bool quiet = false;
  // A separator typed inside the text moves the caret past the next one and changes nothing: "/"
  // at position 1 of "12/34" puts the caret at 3. If none follows, the key is refused.
  if (masking && IsLiteral(c) && end < length) {
    for (std::uint32_t i = start; i < length; ++i) {
      if (IsLiteral(current[i])) {
        action.reject = 0;
        action.apply = 1;
        action.SetSelection(i + 1, i + 1);
        return zbs::kOk;
      }
    }
    return zbs::kOk;
  }
  if (masking && start == end) {
    // A full field takes nothing more at its end.
    if (start == length && length >= maskLength) return zbs::kOk;
    // A digit inserted in the middle pushes the later ones along, so quiet is set to let the old
    // separators be skipped without reporting a refusal. A full mask has no room for the push.
    if (IsDigit(c) && start < length && !Overwrite()) {
      quiet = true;
      if (length >= maskLength) return zbs::kOk;
    }
  }
  if (Overwrite() && start == end && end < length) ++end;
  return ApplyEdit(current, start, end, std::string(1, c), quiet, action);
}

zbsStatus ztfMaskedInputHandler::OnReplace(const zbsString& text, std::uint32_t start,
                                           std::uint32_t end, const zbsString& newText,
                                           ztfEditAction& action) {
  const std::string current = ToStd(text);
  const std::uint32_t length = static_cast<std::uint32_t>(current.size());
  ClampRange(length, &start, &end);
  action.Reset(1);
  // Otherwise the paste goes through the mask with padding on: "3/4/2020" pasted into an empty
  // MM/DD/YYYY field becomes "03/04/2020".
  if (MaskingApplies(current) && start == end && start == length && length >= m_mask.size()) {
    return zbs::kOk;
  }
  return ApplyEdit(current, start, end, ToStd(newText), false, action);
}

zbsStatus ztfMaskedInputHandler::OnDelete(const zbsString& text, std::uint32_t start,
                                          std::uint32_t end, int key, ztfEditAction& action) {
  action.Reset(1);
  // Only these two keys are supported, with or without a selection, unlike in the base handler.
  if (key != ztf::kKeyDelete && key != ztf::kKeyBackspace) return ztf::kUnsupportedRequest;
  const std::string current = ToStd(text);
  const std::uint32_t length = static_cast<std::uint32_t>(current.size());
  ClampRange(length, &start, &end);
  if (start == end) {
    if (key == ztf::kKeyBackspace) {
      // Backspace at the start, like Delete at the end, keeps the refusal set by Reset.
      if (start == 0) return zbs::kOk;
      --start;
    } else {
      if (end >= length) return zbs::kOk;
      ++end;
    }
  }
  // The digits left over close up through the mask: deleting the 1 of "12/34" gives "23/4".
  // Deleting the slash brings it back, so only the caret moves.
  return ApplyEdit(current, start, end, std::string(), MaskingApplies(current), action);
}

zbsStatus ztfMaskedInputHandler::LoadText(const zfdValueCell* cell, zbsString& text, int* changed) {
  *changed = 0;
  std::string base;
  const zbsStatus status = FormatForEdit(cell, base);
  if (status != zbs::kOk) return status;
  MaskResult masked = ApplyMask(base, static_cast<std::uint32_t>(base.size()), false);
  // A stored word is loaded as it stands and not reported as changed; other text is brought into
  // the mask's form.
  if (masked.dropped && IsFreeText(base)) return SetString(text, base);
  *changed = masked.changed ? 1 : 0;
  return SetString(text, masked.text);
}

namespace {

// Ignores punctuation and needs nine digits, which also keeps the conversions below from failing
// on short text. "123-45-6789" splits into 123, 45 and 6789.
bool IsValidSsn(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (IsDigit(c)) digits += c;
  }
  if (digits.size() != 9) return false;
  const int area = std::stoi(digits.substr(0, 3));
  const int group = std::stoi(digits.substr(3, 2));
  const int serial = std::stoi(digits.substr(5, 4));
  // Areas 0 and 764 to 899 are refused, while those from 900 up pass, except for the number made
  // only of nines.
  if (area == 0 || (area >= 764 && area <= 899)) return false;
  if (group == 0 || serial == 0) return false;
  return digits != "999999999";
}

}  // namespace

zbsStatus ztfMaskedInputHandler::Validate(const zbsString& text, int* result, ztfCellPtr* cell) {
  *result = ztf::kInputAccepted;
  cell->reset();
  const int type = m_context->GetFormat().type;
  const int subkind = m_context->GetFormat().subkind;
  zbsString entry(text);
  std::string current = ToStd(text);

  // Only one or two digits are expanded; longer entries go on as typed.
  if (type == zfd::kTypeDigits && subkind == 3 && !current.empty() && current.size() <= 2 &&
      std::all_of(current.begin(), current.end(), IsDigit)) {
    // A year typed with two digits becomes the year the date parser gives.
    zbsDate date;
    constexpr std::uint8_t kYearOnly = zbsDateFormat::kDelimited | (zbsDateFormat::kRoleYear << 4);
    zbsStatus status = date.Parse(current.c_str(), kYearOnly, nullptr);
    if (status != zbs::kOk) return status;
    zbsString year;
    status = date.Format(&year, "%Y");
    if (status != zbs::kOk) return status;
    // The cell is made from the expanded year and the later mask checks use it too. The caller's
    // text isn't changed.
    entry = year;
    current = ToStd(year);
  }

  zbsStatus status = ztfFieldInputHandler::Validate(entry, result, cell);
  if (status != zbs::kOk) return status;
  // The parser doesn't know the date field's word as a value. It is accepted with the cell the
  // base handler made; for anything else the cell is dropped, and SSN and EIN masks replace the
  // general result with their own.
  if (*result == ztf::kInputNotAValue) {
    if (IsFreeText(current)) {
      *result = ztf::kInputAccepted;
    } else {
      cell->reset();
      if (m_maskKind == ztf::kMaskSsn) *result = ztf::kInputBadSsn;
      if (m_maskKind == ztf::kMaskEin) *result = ztf::kInputBadEin;
    }
    return zbs::kOk;
  }
  if (*result != ztf::kInputAccepted || current.empty()) return zbs::kOk;
  if (IsFreeText(current)) return zbs::kOk;  // the field's word is taken as typed
  // Text can parse and still not fit the mask, so the parser's success isn't enough.
  if (Deviates(current)) {
    // Text the mask does not allow (a value kept from elsewhere): refused.
    cell->reset();
    *result = m_maskKind == ztf::kMaskSsn   ? ztf::kInputBadSsn
              : m_maskKind == ztf::kMaskEin ? ztf::kInputBadEin
                                            : ztf::kInputNotAValue;
    return zbs::kOk;
  }
  // Fields that accept free text skip this. A short SSN or EIN is still caught, by the checks
  // below or by this one.
  if (m_freeText == 0 && current.size() < m_mask.size()) {
    *result = m_maskKind == ztf::kMaskEin ? ztf::kInputBadEin : ztf::kInputIncomplete;
    return zbs::kOk;
  }
  if (m_maskKind == ztf::kMaskSsn && !IsValidSsn(current)) {
    *result = ztf::kInputBadSsn;
  } else if (m_maskKind == ztf::kMaskEin && current.size() < m_mask.size()) {
    *result = ztf::kInputBadEin;
  }
  return zbs::kOk;
}
