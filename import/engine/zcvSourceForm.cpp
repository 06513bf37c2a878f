/*
 * Holds one form of a source return: reads its record, answers for its cells, rows and detail
 * forms, takes new values and writes the record back. ReadForm and WriteForm go through the same
 * order of sections: head and parent link, values with their texts, nested detail forms, row list,
 * links, key map, objects. Cells live in m_cells under the field numbers of the form's name
 * package entry (m_entry), their texts in the form's own heap, which is known to the global heap
 * table by m_heapIndex. A record brings its own field numbers, and the keys that explain them come
 * late in it, so ReadForm keeps the values apart until MapCells can translate them. SetCell marks
 * a cell for transfer, and that mark decides what NextExportCell and WriteForm hand on.
 */
#include <algorithm>
#include <cctype>
#include <cstring>

#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/io/ztfFieldNameTable.h"
#include "returnmodel/io/ztfFormRecordHead.h"
#include "returnmodel/io/ztfReturnFileHeader.h"
#include "returnmodel/io/ztfSeekTable.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// Section tags shared by reading and writing: a changed value here would make records written
// earlier unreadable.
constexpr std::uint8_t kValuesSection = 201;
constexpr std::uint8_t kRowListSection = 214;
constexpr std::uint8_t kLinksSection = 215;
// The display kinds of a year field (type 21) that take a century.
constexpr std::uint8_t kPlainDigits = 0;
constexpr std::uint8_t kYearDigits = 3;
// Files from this data version on also keep cells that carry flag 8.
constexpr std::uint8_t kFlag8Version = 10;

// A name as the return model writes it: length, then the bytes.
void PutKey(zbsStream* stream, const zbsId8& key) {
  const char* bytes = key.GetBytes();
  // Trailing blanks and zero bytes are padding of the eight-byte key and are not written; a blank
  // key becomes length 0 with no bytes after it.
  std::uint16_t n = 8;
  while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == '\0')) --n;
  stream->PutUShort(n);
  for (std::uint16_t i = 0; i < n; ++i) stream->PutChar(static_cast<std::uint8_t>(bytes[i]));
}

// An empty section: its seek table alone, with `points` points recorded
// right after it as the return model's writer records them.
zbsStatus WriteEmptySection(zbsStream* stream, std::uint8_t tag, std::uint16_t capacity, std::uint16_t points) {
  zbsStatus st = 0;
  ztfSeekTable table(&st, tag, capacity);
  // The table is written first to reserve its place and rewritten once its points are known.
  // Nothing is written between the points, so they all name the same position.
  if (st != 0 || (st = table.Write(stream)) != 0) return st;
  for (std::uint16_t i = 0; i < points; ++i) table.RecordCurrent(&st, stream);
  return st != 0 ? st : table.Rewrite(stream);
}

// Reads a seek table and moves past what it covers.
zbsStatus SkipSection(zbsStreamReader* reader, std::uint8_t tag) {
  ztfSeekTable table(tag);
  zbsStatus st = table.Read(reader);
  if (st != 0) return st;
  // A table without points has no end to seek to; the stream then stays right behind the table.
  return table.GetUsed() > 0 ? table.SeekToEnd(reader->GetStream()) : zbs::kOk;
}

bool AllDigits(const std::string& text, std::size_t from, std::size_t to) {
  // An empty range is not a number, which is what keeps zcvRepairCell from turning an empty year
  // field into "19".
  if (from >= to || to > text.size()) return false;
  // The cast to unsigned char is needed because isdigit is undefined for negative values, which
  // accented characters have where char is signed.
  for (std::size_t i = from; i < to; ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  }
  return true;
}

bool IsDateSeparator(char c) { return c == '-' || c == '.' || c == '/'; }

// A run of one or two digits from `at`; its end, or npos.
std::size_t ShortNumber(const std::string& text, std::size_t at) {
  // The run is followed up to a third digit so that "123" is refused as too long instead of being
  // taken for "12".
  std::size_t end = at;
  while (end < text.size() && end - at < 3 && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
  return end > at && end - at <= 2 ? end : std::string::npos;
}

}  // namespace

// Puts "19" before a two-digit year and answers whether it did. For the date "3/15/97" the second
// separator is at 4 and the size is 4 + 3, so the text becomes "3/15/1997". A four-digit year
// fails the size test, so repairing a second time changes nothing.
bool zcvRepairYear(std::uint8_t type, std::string* text) {
  const std::string& t = *text;
  std::size_t at = 0;
  if (type == zfd::kTypeDate) {
    // one or two digits, separator, one or two digits, separator, two digits
    at = ShortNumber(t, 0);
    if (at == std::string::npos || at >= t.size() || !IsDateSeparator(t[at])) return false;
    at = ShortNumber(t, at + 1);
    if (at == std::string::npos || at >= t.size() || !IsDateSeparator(t[at])) return false;
  } else if (type == zfd::kTypeMonthYear) {
    // digits, separator, two digits
    while (at < t.size() && std::isdigit(static_cast<unsigned char>(t[at])) != 0) ++at;
    // The month part needs at least one digit, but its length is not limited: "12/97" stops at 2
    // and becomes "12/1997".
    if (at == 0 || at >= t.size() || !IsDateSeparator(t[at])) return false;
  } else {
    return false;
  }
  if (t.size() != at + 3 || !AllDigits(t, at + 1, t.size())) return false;
  text->insert(at + 1, "19");
  return true;
}

// The century of a stored year of last year's program: type 4 and 6 texts
// with a two-digit year, and a year field (type 21, display kind 0 or 3) of
// one or two digits. *display becomes 3 for a repaired year field.
zbsStatus zcvRepairCell(zfdValueCell* cell, std::uint8_t* display, std::uint16_t heap) {
  const std::uint8_t type = cell->GetType();
  if (type != zfd::kTypeDate && type != zfd::kTypeMonthYear && type != zfd::kTypeDigits) return zbs::kOk;
  zbsString stored;
  zbsStatus st = cell->GetText(stored);
  if (st != 0) return st;
  std::string text = stored.GetText() != nullptr ? stored.GetText() : "";
  if (type == zfd::kTypeDigits) {
    if ((*display != kPlainDigits && *display != kYearDigits) || text.size() > 2 || !AllDigits(text, 0, text.size()))
      return zbs::kOk;
    // One digit gets a zero as its decade: "7" becomes "1907", "97" becomes "1997".
    text = (text.size() == 1 ? "190" : "19") + text;
    zbsString parsed;
    if ((st = parsed.SetText(text.c_str())) != 0) return st;
    // The new text is already built apart from the cell, so the old one can be freed before the
    // cell takes its replacement.
    cell->FreeText();
    if ((st = cell->ParseText(type, parsed, heap)) != 0) return st;
    *display = kYearDigits;
    return zbs::kOk;
  }
  if (!zcvRepairYear(type, &text)) return zbs::kOk;
  cell->FreeText();
  return cell->StoreText(text.c_str(), static_cast<std::uint32_t>(text.size()), heap);
}

zcvSourceForm::zcvSourceForm(zcvSourceFormSet* formSet) : m_formSet(formSet) {
  m_key.Clear();
  m_parentFieldKey.Clear();
  zbsStatus st = 0;
  // Cells refer to their texts through the index of a heap in the global table, so the form's heap
  // must be registered before a text is stored. The constructor cannot report a failure; WriteForm
  // and the destructor test the index instead.
  const std::int32_t index = GetTextHeapTable().Add(&st, &m_heap, -1);
  if (st == 0 && index >= 0) m_heapIndex = static_cast<std::uint16_t>(index);
  (void)m_cells.LockAll();  // an empty table has no pages to lock
}

zcvSourceForm::~zcvSourceForm() {
  zccDeleteAttachedObjects(&m_objects);
  m_cells.UnlockAll();
  if (m_heapIndex != zfdTextHeapTable::kNotFound) GetTextHeapTable().Remove(m_heapIndex);
}

// The form gets its key, copy and serial even when the package does not know the key; the status
// then tells that m_entry is null, and SetCell refuses such a form.
zbsStatus zcvSourceForm::Initialize(const zbsId8& nameKey, std::uint16_t copy, std::uint16_t) {
  m_key = nameKey;
  m_copy = copy;
  m_serial = m_formSet->NextSerial();
  TakeEntry();
  return m_entry != nullptr ? zbs::kOk : zbs::kNullItem;
}

zbsStatus zcvSourceForm::TakeNameIndex(std::uint16_t nameIndex) {
  // The entry is looked up before anything is assigned, so an unknown index leaves the form as it
  // was.
  const zfdNameTableEntry* entry = m_formSet != nullptr ? m_formSet->GetNames().GetEntry(nameIndex) : nullptr;
  if (entry == nullptr) return zbs::kNullItem;
  m_nameIndex = nameIndex;
  m_entry = entry;
  m_key = entry->form;
  m_kind = entry->kind;
  m_serial = m_formSet->NextSerial();
  return zbs::kOk;
}

void zcvSourceForm::TakeEntry() {
  m_nameIndex = m_formSet->GetNames().FindForm(m_key);
  m_entry = m_formSet->GetNames().GetEntry(m_nameIndex);
}

void zcvSourceForm::Remove() { m_formSet->DeleteForm(this); }

int zcvSourceForm::CompareOrder(ztfFormSetMember* other) {
  // Serials are unsigned 32-bit numbers, so they are compared and not subtracted: a difference
  // could come out with the wrong sign. A null form counts as serial 0.
  const std::uint32_t a = GetSerial();
  const std::uint32_t b = other != nullptr ? other->GetSerial() : 0;
  return a < b ? -1 : (a > b ? 1 : 0);
}

void zcvSourceForm::GetCurrentPosition(std::uint16_t* field, std::uint16_t* row) {
  if (field != nullptr) *field = 0;
  if (row != nullptr) *row = 0;
}

// Looks at the field in any row. A cell that exists but carries no flags does not count as an
// entry.
bool zcvSourceForm::HasFieldEntry(std::uint16_t field) {
  for (std::uint16_t i = 0; i < m_cells.GetCount(); ++i) {
    const ztfField* cell = m_cells.GetAt(i);
    if (cell != nullptr && cell->GetFieldNumber() == field && cell->GetFlags() != 0) return true;
  }
  return false;
}

// Only supporting details count; a child form of another kind at the same place is passed over.
// The first match wins.
zcvSourceForm* zcvSourceForm::FindDetails(std::uint16_t field, std::uint16_t row) const {
  for (zcvSourceForm* child : m_children) {
    if (child->m_kind == zfdFormDef::kSupportingDetails && child->m_parentField == field && child->m_parentRow == row)
      return child;
  }
  return nullptr;
}

void zcvSourceForm::ForgetChild(zcvSourceForm* child) {
  // Only the link is dropped; the child itself is not deleted here.
  m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

const ztfField* zcvSourceForm::GetCell(std::uint16_t field, std::uint16_t row) { return m_cells.Find(field, row); }

const ztfField* zcvSourceForm::GetCellAt(std::uint16_t index) {
  const ztfField* cell = m_cells.GetAt(index);
  // Field number 0 marks an unused entry. Null can therefore come up in the middle of a walk over
  // the indexes and does not mean its end.
  return cell != nullptr && cell->GetFieldNumber() != 0 ? cell : nullptr;
}

std::uint16_t zcvSourceForm::FieldOfKey(const zbsId8& key) const {
  if (m_entry == nullptr) return 0;
  for (std::size_t n = 0; n < m_entry->fields.size(); ++n) {
    // A field number is the key's position in the entry's list counted from 1, which leaves 0 free
    // for "not found". The way back is fields[field - 1].
    if (m_entry->fields[n] == key) return static_cast<std::uint16_t>(n + 1);
  }
  return 0;
}

const zfdNameTableEntry::Table* zcvSourceForm::TableOf(std::uint16_t field) const {
  if (m_entry == nullptr) return nullptr;
  for (const zfdNameTableEntry::Table& table : m_entry->tables) {
    if (field >= table.first && field <= table.last) return &table;
  }
  return nullptr;
}

// Turns a row label into a row number counted from 1, or 0 if it names no row. With a digit base
// the label is a number: base '3' and "5" give 5 - 3 + 1 = 3, while "2" lies before the first row
// and gives 0. With another base the first character alone counts: base 'A' and "C" give 3.
std::uint16_t zcvRowOfLabel(std::uint8_t base, std::string_view label) {
  if (label.empty()) return 0;
  if (base >= '1' && base <= '9') {
    std::uint32_t value = 0;
    for (char c : label) {
      if (c < '0' || c > '9') return 0;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      // Testing after each digit keeps the value far below the 32-bit limit, however long the
      // label is, and makes sure the result fits a 16-bit row.
      if (value > 0xFFFF) return 0;
    }
    return value >= static_cast<std::uint32_t>(base - '0') ? static_cast<std::uint16_t>(value - (base - '0') + 1) : 0;
  }
  const auto first = static_cast<std::uint8_t>(label.front());
  return first >= base ? static_cast<std::uint16_t>(first - base + 1) : 0;
}

std::string zcvLabelOfRow(std::uint8_t base, std::uint16_t row) {
  if (row == 0) return std::string();
  // The reverse of zcvRowOfLabel: base '3' and row 3 give 3 + 3 - 1, the label "5".
  if (base >= '1' && base <= '9') return std::to_string(row + (base - '0') - 1);
  const std::uint32_t letter = base + static_cast<std::uint32_t>(row) - 1;
  return letter > 'z' ? std::string("5") : std::string(1, static_cast<char>(letter));
}

std::uint16_t zcvSourceForm::RowOfLabel(std::uint16_t field, std::string_view label) const {
  const zfdNameTableEntry::Table* table = TableOf(field);
  // A field outside the tables is treated as if its labels began at '1', so that label and row
  // number are the same.
  return zcvRowOfLabel(table != nullptr ? table->rowLabel : std::uint8_t{'1'}, label);
}

std::string zcvSourceForm::LabelOfRow(std::uint16_t field, std::uint16_t row) const {
  const zfdNameTableEntry::Table* table = TableOf(field);
  return zcvLabelOfRow(table != nullptr ? table->rowLabel : std::uint8_t{'1'}, row);
}

std::uint16_t zcvSourceForm::GetRowCount(std::uint16_t field) {
  const zfdNameTableEntry::Table* table = TableOf(field);
  // This is the highest row with a cell in any column of the table, so empty rows below it are
  // counted too.
  return table != nullptr ? m_cells.GetHighestRow(table->first, table->last) : 0;
}

std::uint16_t zcvSourceForm::GetFirstFreeRow(std::uint16_t field) {
  const zfdNameTableEntry::Table* table = TableOf(field);
  if (table == nullptr) return 0;
  for (std::uint16_t row = 1;; ++row) {
    bool used = false;
    // A row is taken as soon as one column has a cell there, whether or not that cell holds a
    // value. SetCell leaves the cell in place when it clears a value, so a cleared row still
    // counts as used.
    for (std::uint16_t f = table->first; f <= table->last && !used; ++f) used = m_cells.Find(f, row) != nullptr;
    // The stop at 0xFFFE keeps the 16-bit row number from wrapping round to 0 and the search from
    // running on without end.
    if (!used || row == 0xFFFE) return row;
  }
}

// Counts the rows that have a cell, without the gaps. With cells in rows 1 and 4 this gives 2,
// GetRowCount gives 4 and GetFirstFreeRow gives 2.
std::uint16_t zcvSourceForm::GetUsedRowCount(std::uint16_t field) {
  const zfdNameTableEntry::Table* table = TableOf(field);
  if (table == nullptr) return 0;
  const std::uint16_t highest = m_cells.GetHighestRow(table->first, table->last);
  std::uint16_t used = 0;
  for (std::uint16_t row = 1; row <= highest; ++row) {
    bool any = false;
    for (std::uint16_t f = table->first; f <= table->last && !any; ++f) any = m_cells.Find(f, row) != nullptr;
    used = static_cast<std::uint16_t>(used + (any ? 1 : 0));
  }
  return used;
}

zbsStatus zcvSourceForm::ReadForm(zbsStreamReader* reader) {
  if (reader == nullptr || reader->GetStream() == nullptr) return zbs::kBadArgument;
  const std::uint8_t version = GetLoadDataVersion();

  // Head and parent link, as the return model reads them; a wrong tag is
  // damage of this file.
  ztfFormRecordHead head;
  zbsStatus st = ztfReadFormRecordHead(reader, version, &head);
  if (st == ztf::kBadSignature) return ztf::kBadRecordTag;
  if (st != 0) return st;
  m_key = head.key;
  m_serial = head.serial;
  m_copy = head.copy;
  m_parentFieldKey = head.parentFieldKey;
  m_parentRow = head.parentRow;
  const std::uint8_t present = head.hasParent ? 1 : 0;
  const zbsId8& parentKey = head.parentKey;
  const std::uint32_t parentSerial = head.parentSerial;
  std::uint16_t storedHeap = 0;
  // Read to move the stream past it; the value is not used, since the texts go into this form's
  // own heap under its present index.
  reader->GetUShort(&storedHeap);
  if ((st = reader->GetStatus()) != 0) return st;
  if (present == 1) {
    // The parent has to be in the form set before its child is read, which holds for nested
    // records because ReadForm sets the head before it reads the children. This form's own key and
    // serial are set by now too, so the search could find the form itself.
    m_parent = dynamic_cast<zcvSourceForm*>(m_formSet->FindFormMatching(parentKey, parentSerial));
    if (m_parent == nullptr || m_parent == this) return ztf::kNoParentForm;
  }
  TakeEntry();
  if (m_entry != nullptr) {
    m_kind = m_entry->kind;
  } else {
    // For a form the package does not list, the kind is inferred from the head. Without a parent,
    // copy 0 means a single form and any other copy a multi-copy form; with a parent, a blank
    // field key means a child form and a named field supporting details.
    m_kind = m_parent == nullptr ? (m_copy == 0 ? zfdFormDef::kSingle : zfdFormDef::kMultiCopy)
                                 : (m_parentFieldKey.IsBlank() ? zfdFormDef::kChild : zfdFormDef::kSupportingDetails);
  }
  if (m_parent != nullptr) {
    m_parentField = m_parentFieldKey.IsBlank() ? 0 : m_parent->FieldOfKey(m_parentFieldKey);
    m_parent->m_children.push_back(this);
  }

  // Values and texts, by their stored numbers.
  ztfFieldValueTable stored;
  if ((st = ReadValues(reader, &stored)) != 0) return st;
  if ((st = ReadChildren(reader)) != 0) return st;
  // The row list and the links of other forms are this year's business.
  if (version > 2 && (st = SkipSection(reader, kRowListSection)) != 0) return st;
  // Records of older data versions do not have these sections, so the version tests must stay:
  // trying to skip a missing section would misread the one that follows.
  if (version > 3 && (st = SkipSection(reader, kLinksSection)) != 0) return st;
  // The record's own key map turns stored numbers into keys.
  ztfFieldNameTable names;
  st = names.Read(reader);
  if (st != 0 && st != zbs::kEndOfFile) return st;
  // A record may end at the key map. What `names` holds by then is still used, and the object
  // sections are not looked for.
  const bool ended = st == zbs::kEndOfFile;
  if ((st = MapCells(&stored, names)) != 0) return st;
  if (ended || m_formSet->GetReadingType() != ztfRecordType::kOwn) return zbs::kOk;
  // Objects of the form and its fields stay behind.
  st = SkipSection(reader, ztfSection::kFormObjects);
  // There are two sections with the same tag, one for the form and one for its fields, hence two
  // skips.
  if (st == 0) st = SkipSection(reader, ztfSection::kFormObjects);
  return st;
}

zbsStatus zcvSourceForm::ReadValues(zbsStreamReader* reader, ztfFieldValueTable* stored) {
  const std::uint8_t version = GetLoadDataVersion();
  ztfSeekTable values(kValuesSection);
  zbsStatus st = values.Read(reader);
  if (st != 0) return st;
  if ((st = stored->Read(reader)) != 0) return st;
  st = version < 6 ? m_heap.ReadOld(reader) : m_heap.Read(reader, version);
  if (st != 0) return st;
  // The stored cells must look up their texts in the heap just filled, not under the index this
  // heap had when the record was written.
  stored->SetTextHeapIndex(m_heapIndex);
  return values.SeekToEnd(reader->GetStream());
}

zbsStatus zcvSourceForm::ReadChildren(zbsStreamReader* reader) {
  zbsStream* stream = reader->GetStream();
  ztfSeekTable children(ztfSection::kForms);
  zbsStatus st = children.Read(reader);
  if (st != 0) return st;
  // The table has one point more than there are forms, the last being the end of the last form:
  // three points mean two forms, and form n lies between points n and n + 1.
  const std::uint16_t count = children.GetUsed() > 0 ? static_cast<std::uint16_t>(children.GetUsed() - 1) : 0;
  const std::int32_t afterTable = stream->Tell();
  // Detail forms nest: a chain deeper than any return holds is damage (a
  // detail form hanging under its own child would never end).
  std::uint16_t& depth = m_formSet->ReadingDepth();
  if (count > 0 && depth >= kMaxNesting) return ztf::kBadSection;
  // The depth is kept in the form set because each level of nesting is read by a different form
  // object. The loop below leaves by break and not by return, so that the count is taken back on
  // failure as well.
  ++depth;
  for (std::uint16_t n = 0; n < count && st == 0; ++n) {
    const std::int32_t start = children.GetAt(n);
    const std::int32_t end = children.GetAt(static_cast<std::uint16_t>(n + 1));
    // A form must start behind the table and have a length; a point leading backwards would have
    // earlier data read again as a child.
    if (start < afterTable || end <= start) {
      st = ztf::kBadSection;
      break;
    }
    if ((st = children.SeekTo(stream, n)) != 0) break;
    ztfFormSetMember* member = m_formSet->CreateForm(&st);
    if (member == nullptr) break;
    st = member->ReadForm(reader);
    // The child must stop exactly where the next point says, even when it reported the end of the
    // file; otherwise its sections were not read as they were written.
    if ((st == 0 || st == zbs::kEndOfFile) && stream->Tell() != end) st = ztf::kBadSection;
    if (st == zbs::kEndOfFile) st = zbs::kOk;
    // Only the child that failed is removed here; those read before it stay in the form set.
    if (st != 0) member->Remove();
  }
  --depth;
  if (st != 0) return st;
  return count > 0 ? children.SeekToEnd(stream) : zbs::kOk;
}

zbsStatus zcvSourceForm::MapCells(ztfFieldValueTable* stored, const ztfFieldNameTable& names) {
  // A form the package does not list keeps its head and children but gets no cells, and this is
  // not an error.
  if (m_entry == nullptr) return zbs::kOk;
  zbsStatus st = stored->LockAll();
  if (st != 0) return st;
  const bool flag8Counts = GetLoadDataVersion() >= kFlag8Version;
  for (std::uint16_t i = 0; i < stored->GetCount() && st == 0; ++i) {
    const ztfField* entry = stored->GetAt(i);
    if (entry == nullptr || entry->GetFieldNumber() == 0) continue;
    const std::uint16_t flags = entry->GetFlags();
    if ((flags & ztfEntryFlag::kHasValue) == 0 && !(flag8Counts && (flags & ztfEntryFlag::kOverride) != 0)) continue;
    zbsStatus ignored = 0;
    // The translation takes two steps: the record's map gives the key of the stored number, and
    // the package gives that key's present number. If stored number 12 has a key that is now
    // fourth in the list, the cell goes to field 4. A number without a name is dropped.
    const ztfFieldNameEntry* named = names.FindByNumber(&ignored, entry->GetFieldNumber());
    const std::uint16_t field = named != nullptr ? FieldOfKey(named->key) : 0;
    if (field == 0) continue;  // a key the package does not list
    // The working copy's text lives in the default heap until the form's
    // cell takes its own copy: it is freed whatever happens, or every read
    // of last year's return would leave its texts behind there until the
    // heap runs out of slots.
    zfdValueCell cell;
    st = cell.InitCopy(entry->GetValue());
    // A copy that zcvRepairCell may change, so that a repaired year field is kept with display
    // kind 3.
    std::uint8_t display = entry->GetDisplayKind();
    if (st == 0) st = zcvRepairCell(&cell, &display, m_heapIndex);
    ztfField* kept = st == 0 ? m_cells.FindOrAdd(&st, field, entry->GetRow(), &cell, display, nullptr, m_heapIndex)
                             : nullptr;
    cell.Release();
    if (kept != nullptr && st == 0) kept->SetFlags(flags);
  }
  stored->UnlockAll();
  return st;
}

// ---------------------------------------------------------------------------
// Writing

std::uint16_t zcvSourceForm::GetWrittenFlags() const {
  // The result is the same for all cells of the form: the transfer mark belongs to the return, not
  // to the cell.
  const zcvSourceReturn* ret = m_formSet != nullptr ? m_formSet->GetSourceReturn() : nullptr;
  std::uint16_t flags = zcvCellFlag::kHasValue;
  if (ret != nullptr) {
    flags = static_cast<std::uint16_t>(flags | ret->GetTransferMark());
    if (ret->IsUpdate()) flags = static_cast<std::uint16_t>(flags | 0x100);
  }
  return flags;
}

zbsStatus zcvSourceForm::SetCell(std::uint16_t field, std::uint16_t row, const zfdValueCell* value,
                                 std::uint16_t flags) {
  if (m_entry == nullptr) return zbs::kNullItem;
  if (field == 0 || field > m_entry->fields.size()) return zfd::kFieldNotFound;
  zbsStatus st = m_cells.LockAll();
  if (st != 0) return st;
  ztfField* cell = m_cells.Find(field, row);
  if (value == nullptr) {
    // Clearing a value does not create a cell. An existing one stays in the table with its type
    // and its other flags, such as the mark for details.
    if (cell == nullptr) return zbs::kOk;
    cell->GetValue().FreeText();
    cell->GetValue().Init(cell->GetValue().GetType(), 0, 0);
    cell->ClearFlags(zcvCellFlag::kHasValue | zcvCellFlag::kTransfer);
    return zbs::kOk;
  }
  // The old text is freed before the new value is copied, so `value` must not point to the value
  // of this same cell.
  if (cell != nullptr) cell->GetValue().FreeText();
  cell = m_cells.FindOrAdd(&st, field, row, value, cell != nullptr ? cell->GetDisplayKind() : 0, cell, m_heapIndex);
  if (st != 0 || cell == nullptr) return st != 0 ? st : zbs::kNoMemory;
  // The flags are replaced, not added to: earlier flags stay only if the caller passes them again.
  cell->SetFlags(static_cast<std::uint16_t>(flags | zcvCellFlag::kHasValue | zcvCellFlag::kTransfer));
  return zbs::kOk;
}

zbsStatus zcvSourceForm::StoreValue(std::uint16_t field, const char* text) {
  if (text == nullptr || *text == '\0') return SetCell(field, 0, nullptr, 0);
  zfdValueCell cell;
  cell.Init(zfd::kTypeText, 0, 0);
  // The temporary text goes into the default heap and is freed below, also after a failure;
  // SetCell has the form's cell take its text in the form's own heap.
  zbsStatus st = cell.StoreText(text, static_cast<std::uint32_t>(std::strlen(text)), GetDefaultTextHeapIndex());
  if (st == 0) st = SetCell(field, 0, &cell, 0);
  cell.FreeText();
  return st;
}

zcvSourceForm* zcvSourceForm::AddDetails(zbsStatus* status, std::uint16_t nameIndex, std::uint16_t copy,
                                         std::uint16_t field, std::uint16_t row) {
  if (*status != 0) return nullptr;
  zcvSourceForm* child = static_cast<zcvSourceForm*>(m_formSet->CreateForm(status));
  if (child == nullptr) return nullptr;
  if ((*status = child->TakeNameIndex(nameIndex)) != 0) {
    child->Remove();
    return nullptr;
  }
  if (copy == 0) {
    std::uint16_t same = 0;
    for (const zcvSourceForm* other : m_children) {
      if (other->m_key == child->m_key) ++same;
    }
    // Copy 0 asks for the next number among the children with the same key: with two of them
    // present, the new one becomes copy 3.
    copy = static_cast<std::uint16_t>(same + 1);
  }
  child->m_copy = copy;
  child->m_parent = this;
  child->m_parentField = field;
  child->m_parentRow = row;
  if (m_entry != nullptr && field >= 1 && field <= m_entry->fields.size()) child->m_parentFieldKey = m_entry->fields[field - 1];
  *status = zbs::Try([&] { m_children.push_back(child); });
  if (*status != 0) {
    // The child did not get into m_children, so the link is undone before the form set removes it.
    child->m_parent = nullptr;
    child->Remove();
    return nullptr;
  }
  if (ztfField* cell = m_cells.Find(field, row)) cell->AddFlags(zcvCellFlag::kHasDetails);
  return child;
}

bool zcvSourceForm::NextExportCell(std::uint16_t* walk, ztfDisplayEntry* record) {
  if (walk == nullptr || record == nullptr || m_entry == nullptr) return false;
  while (*walk < m_cells.GetCount()) {
    // The index moves on before the cell is tested, so skipped cells are not visited again. The
    // caller starts *walk at 0 and passes it back unchanged.
    const ztfField* cell = m_cells.GetAt((*walk)++);
    if (cell == nullptr || cell->GetFieldNumber() == 0 || (cell->GetFlags() & zcvCellFlag::kTransfer) == 0) continue;
    const std::uint16_t field = cell->GetFieldNumber();
    if (field > m_entry->fields.size()) continue;
    record->key = m_entry->fields[field - 1];
    record->field = field;
    record->row = cell->GetRow();
    const std::string label = TableOf(field) != nullptr ? LabelOfRow(field, cell->GetRow()) : std::string();
    if (record->rowLabel.SetText(label.c_str()) != 0) return false;
    record->display = cell->GetDisplayKind();
    record->flags = GetWrittenFlags();
    // The record points to the value inside the table and does not own it, so it has to be used
    // before the cell is changed.
    record->value = (cell->GetFlags() & zcvCellFlag::kHasValue) != 0 ? &cell->GetValue() : nullptr;
    return true;
  }
  return false;
}

zbsStatus zcvSourceForm::ImportCell(const ztfDisplayEntry& record) {
  const std::uint16_t field = FieldOfKey(record.key);
  if (field == 0) return zfd::kFieldNotFound;
  std::uint16_t row = record.row;
  if (TableOf(field) != nullptr) {
    const char* label = record.rowLabel.GetText();
    if (label != nullptr && *label != '\0') {
      // In a table a label takes precedence over the row number: with base 'A', "C" means row 3
      // whatever record.row says. The number is used only when the label is missing or empty; a
      // label that gives no row is refused.
      row = RowOfLabel(field, label);
      if (row == 0) return zfd::kFieldNotFound;
    }
  } else {
    row = 0;
  }
  return SetCell(field, row, record.value, 0);
}

zbsStatus zcvSourceForm::WriteForm(zbsStream* stream) {
  if (stream == nullptr) return zbs::kBadArgument;
  if (stream->GetStatus() != 0) return stream->GetStatus();
  if (m_heapIndex == zfdTextHeapTable::kNotFound) return zbs::kNotFound;
  zbsStatus st = m_cells.LockAll();
  if (st != 0) return st;

  // The written flags, the cells' own kept aside and put back whatever
  // the write answers.
  const std::uint16_t written = GetWrittenFlags();
  std::vector<std::uint16_t> own;
  // The room is made before the first flag is touched, so running out of memory here leaves the
  // cells unchanged.
  if ((st = zbs::Try([&] { own.resize(m_cells.GetCount()); })) != 0) return st;
  for (std::uint16_t i = 0; i < m_cells.GetCount(); ++i) {
    ztfField* cell = m_cells.GetAt(i);
    if (cell == nullptr) continue;
    own[i] = cell->GetFlags();
    // Cells not marked for transfer get flags 0 for the time of the write, and the key map below
    // leaves out their fields by that.
    cell->SetFlags((own[i] & zcvCellFlag::kTransfer) != 0 ? written : 0);
  }
  struct Restore {
    ztfFieldValueTable& cells;
    const std::vector<std::uint16_t>& flags;
    // The restoring is done in a destructor because the write can return at many places. It runs
    // after the key map, which still needs the written flags.
    ~Restore() {
      for (std::uint16_t i = 0; i < cells.GetCount() && i < flags.size(); ++i) {
        if (ztfField* cell = cells.GetAt(i)) cell->SetFlags(flags[i]);
      }
    }
  } restore{m_cells, own};

  // Head and parent link.
  stream->PutChar(ztfFormRecordHead::kHeadTag);
  PutKey(stream, m_key);
  stream->PutULong(m_serial).PutUShort(m_copy);
  stream->PutUShort(0).PutUShort(0).PutUShort(0);  // no "__POR__" field, no copy-name field, no flags
  stream->PutChar(ztfFormRecordHead::kParentTag);
  stream->PutChar(m_parent != nullptr ? 1 : 0);
  if (m_parent != nullptr) {
    PutKey(stream, m_parent->m_key);
    stream->PutULong(m_parent->m_serial).PutUShort(m_parent->m_copy);
    PutKey(stream, m_parentFieldKey);
    stream->PutUShort(m_parentField).PutUShort(m_parentRow);
  }
  stream->PutUShort(m_heapIndex);
  if ((st = stream->GetStatus()) != 0) return st;

  // Values and texts.
  {
    ztfSeekTable values(&st, kValuesSection, 4);
    if (st != 0 || (st = values.Write(stream)) != 0) return st;
    values.RecordCurrent(&st, stream);
    if (st != 0 || (st = m_cells.Write(stream, 0)) != 0) return st;
    // The second and third points are the same position, as nothing is written between the values
    // and the texts; the fourth is the end of the section.
    values.RecordCurrent(&st, stream);
    values.RecordCurrent(&st, stream);
    if (st != 0) return st;
    m_heap.CompactAll();
    if ((st = m_heap.Write(stream)) != 0) return st;
    values.RecordCurrent(&st, stream);
    if (st != 0 || (st = values.Rewrite(stream)) != 0) return st;
  }

  // Detail forms, inside the record.
  {
    // One point per child and one for the end, as ReadChildren expects: a form without children
    // writes a single point, which is read back as no forms.
    ztfSeekTable children(&st, ztfSection::kForms, static_cast<std::uint16_t>(m_children.size() + 1));
    if (st != 0 || (st = children.Write(stream)) != 0) return st;
    for (zcvSourceForm* child : m_children) {
      children.RecordCurrent(&st, stream);
      if (st == 0) st = child->WriteForm(stream);
      if (st != 0) return st;
    }
    children.RecordCurrent(&st, stream);
    if (st != 0 || (st = children.Rewrite(stream)) != 0) return st;
  }

  // No row list and no links: they are this year's forms' business.
  if ((st = WriteEmptySection(stream, kRowListSection, 2, 2)) != 0) return st;
  if ((st = WriteEmptySection(stream, kLinksSection, 1, 1)) != 0) return st;

  // The keys of the marked cells' fields.
  {
    ztfFieldNameTable names;
    for (std::uint16_t i = 0; i < m_cells.GetCount() && st == 0; ++i) {
      const ztfField* cell = m_cells.GetAt(i);
      if (cell == nullptr || cell->GetFieldNumber() == 0 || cell->GetFlags() == 0) continue;
      const std::uint16_t field = cell->GetFieldNumber();
      // SetCell and MapCells admit only field numbers of the package entry, so a number beyond it
      // stops the write rather than leaving a cell without a key.
      if (m_entry == nullptr || field > m_entry->fields.size()) return zfd::kFieldNotFound;
      st = names.Add(m_entry->fields[field - 1], field);  // one entry per field, whatever its rows
    }
    if (st != 0 || (st = names.Write(stream)) != 0) return st;
  }
  // No objects of the form or its fields.
  if ((st = WriteEmptySection(stream, ztfSection::kFormObjects, 1, 0)) != 0) return st;
  return WriteEmptySection(stream, ztfSection::kFormObjects, 1, 0);
}
