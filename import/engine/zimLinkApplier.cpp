/*
 * Writes values taken from import records onto the forms of a return and removes the import's
 * marks again. A record runs through BeginRecord, AddEntry and EndRecord, which gather one link in
 * m_link; the link is then held for summing or checked and written. m_current remembers the form
 * written last, so the next link tries it before searching the form set. A value that finds its
 * field taken goes to a detail form below that field or to a later table row. Statuses that
 * IsPlacementError accepts become report entries for the record; other failures go back to the
 * caller.
 */
#include "import/engine/zimLinkApplier.h"

#include <algorithm>
#include <cctype>

#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "import/engine/status.h"
#include "returnmodel/model/zgiPersistentData.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormLock.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/text/ztfItemResolver.h"

namespace {

// Strings loaded with this number and the next one are turned into field keys of the detail form,
// so an empty string is treated as an error. The third number loads text that is written into a
// field as it stands.
constexpr std::uint16_t kDescriptionKeyText = 2101;
constexpr std::uint16_t kAmountKeyText = 2100;
constexpr std::uint16_t kMovedLabelText = 2449;
// A copy name equal to this, in whatever case, counts as no name: it may be overwritten, its field
// counts as free, and it does not stop a form from being removed.
constexpr const char* kUntitled = "Untitled";

// Release comes before FreeValueCell because it needs the cell still to exist. The deleter runs on
// every early return between allocation and StoreValue, so a text that fails to parse leaks
// nothing.
struct CellDeleter {
  void operator()(zfdValueCell* cell) const {
    if (cell == nullptr) return;
    cell->Release();
    FreeValueCell(cell);
  }
};
using Cell = std::unique_ptr<zfdValueCell, CellDeleter>;

// The sizes are compared first because std::equal reads b for the full length of a. The casts
// matter too: tolower is undefined for negative values, which a plain char above 127 can have.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Returning std::string copies the characters before the local buffer goes out of scope.
std::string KeyText(const zbsId8& key) {
  char text[9];
  return key.GetText(text);
}

// Returns the first tag in the form's object list that shares at least one bit with the mask; a
// mask of 0 accepts any tag. The dynamic_cast passes over objects of other types, and a form
// without a list simply has no tag.
zgiFormPersistentData* FindTag(ztfForm* form, std::uint16_t mask) {
  if (form == nullptr) return nullptr;
  zbsObArray* objects = form->GetFormObjectList();
  for (std::uint16_t i = 0; objects != nullptr && i < objects->GetCount(); ++i) {
    auto* tag = dynamic_cast<zgiFormPersistentData*>(objects->GetAt(i));
    if (tag != nullptr && (mask == 0 || (tag->GetNumber() & mask) != 0)) return tag;
  }
  return nullptr;
}

}  // namespace

// --- entries -----------------------------------------------------------------------

void zimLinkEntryList::BeginRefill() {
  // Existing entries stay in the vector so that their storage is used again. If the last record
  // left 3 entries and this one adds 2, AddEntry overwrites slots 0 and 1 and EndRefill cuts the
  // list to 2.
  m_position = 0;
  m_added = 0;
  m_refilling = true;
}

zbsStatus zimLinkEntryList::AddEntry(const zbsId8& field, std::uint32_t row, const std::string& text) {
  zbsStatus status = 0;
  // Below the old size a slot is overwritten, beyond it the vector grows. Position and count move
  // on only after the text was copied, so an entry that ran out of memory is not counted.
  if (m_position < m_entries.size()) {
    zimLinkEntry& entry = m_entries[m_position];
    entry.field = field;
    entry.row = row;
    status = zbs::Try([&] { entry.text = text; });
  } else {
    status = zbs::Try([&] { m_entries.push_back(zimLinkEntry{field, row, text}); });
  }
  if (status != 0) return status;
  ++m_position;
  ++m_added;
  return 0;
}

void zimLinkEntryList::EndRefill() {
  m_refilling = false;
  // Without this cut, entries of an earlier, longer record would be written along with the present
  // one.
  if (m_entries.size() > m_added) m_entries.resize(m_added);
}

void zimLinkEntryList::SetRows(std::uint32_t row) {
  for (std::size_t i = 0; i < GetCount(); ++i) m_entries[i].row = row;
}

// --- the target ----------------------------------------------------------------------

std::uint16_t zimLinkTarget::Field(const zbsId8& key, zbsStatus* status) const {
  // The status is both input and output: an earlier failure makes the call do nothing, so lookups
  // can be chained and checked once. Field number 0 from a successful lookup is turned into
  // kFieldNotFound, so callers need to test only the status.
  if (*status != 0) return 0;
  if (m_form == nullptr) {
    *status = zbs::kNullItem;
    return 0;
  }
  const std::uint16_t field = m_form->FindFieldNumber(key, status);
  if (*status == 0 && field == 0) *status = zfd::kFieldNotFound;
  return field;
}

// An entry is taken if it shares any bit with the mask, and entries flagged kFromDetails are left
// alone. With removeValues a null value is stored in its place; otherwise only the mask's bits are
// dropped and the value remains.
zbsStatus zimLinkTarget::ClearMarksOfKinds(std::uint16_t mask, bool removeValues) {
  ztfFormLock lock(m_form);
  if (lock.GetStatus() != 0) return lock.GetStatus();
  // The marked entries first: a store may move entries in the table.
  struct Marked {
    std::uint16_t field, row;
  };
  // Field and row numbers are kept rather than ztfField pointers, since they stay good when a
  // store shifts the table.
  std::vector<Marked> marked;
  zbsStatus status = 0;
  for (std::uint16_t i = 0; i < m_form->GetEntryCount() && status == 0; ++i) {
    ztfField* entry = m_form->GetEntryAt(&status, i);
    if (entry == nullptr || (entry->GetFlags() & mask) == 0 || (entry->GetFlags() & ztfEntryFlag::kFromDetails) != 0)
      continue;
    status = zbs::Try([&] { marked.push_back(Marked{entry->GetFieldNumber(), entry->GetRow()}); });
  }
  for (const Marked& m : marked) {
    if (status != 0) break;
    status = removeValues ? m_form->StoreValue(m.field, m.row, nullptr, 0, nullptr, 0, 0xFFFF, 0xFF)
                          : m_form->SetEntryFlags(m.field, m.row, 0, 0, mask, 0, nullptr);
  }
  return status;
}

// Stricter than ClearMarksOfKinds: an entry must pass HasAllFlags for the mask, kFromDetails is
// not looked at, and values are never replaced.
zbsStatus zimLinkTarget::ClearMarkMask(std::uint16_t mask) {
  ztfFormLock lock(m_form);
  if (lock.GetStatus() != 0) return lock.GetStatus();
  zbsStatus status = 0;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> marked;
  // Entries are collected first and changed in a second loop, so the index is not running over a
  // table that is being altered.
  for (std::uint16_t i = 0; i < m_form->GetEntryCount() && status == 0; ++i) {
    ztfField* entry = m_form->GetEntryAt(&status, i);
    if (entry != nullptr && entry->HasAllFlags(mask))
      status = zbs::Try([&] { marked.emplace_back(entry->GetFieldNumber(), entry->GetRow()); });
  }
  for (const auto& [field, row] : marked)
    if (status == 0) status = m_form->SetEntryFlags(field, row, 0, 0, mask, 0, nullptr);
  return status;
}

// An entry that lacks the mask is left untouched, so a value that does not carry the import's mark
// keeps its flags. A missing entry is no error by itself; the lookup's own status is returned.
zbsStatus zimLinkTarget::ClearFieldMark(const zbsId8& key, std::uint32_t row, std::uint16_t mask) {
  zbsStatus status = 0;
  const std::uint16_t field = Field(key, &status);
  if (status != 0) return status;
  ztfFormLock lock(m_form);
  if (lock.GetStatus() != 0) return lock.GetStatus();
  ztfField* entry = m_form->GetField(&status, field, static_cast<std::uint16_t>(row), true);
  if (entry == nullptr || !entry->HasAllFlags(mask)) return status;
  return m_form->SetEntryFlags(field, static_cast<std::uint16_t>(row), 0, 0, mask, 0, nullptr);
}

// Passes all sixteen bits as the flags to drop, whoever set them, where ClearFieldMark drops only
// the mask it is given. IsFieldRowFree then sees the field as free, because it goes by flags.
zbsStatus zimLinkTarget::ClearField(const zbsId8& key, std::uint32_t row) {
  zbsStatus status = 0;
  const std::uint16_t field = Field(key, &status);
  if (status != 0) return status;
  ztfFormLock lock(m_form);
  if (lock.GetStatus() != 0) return lock.GetStatus();
  return m_form->SetEntryFlags(field, static_cast<std::uint16_t>(row), 0, 0, 0xFFFF, 0, nullptr);
}

// The text is parsed by the type of the receiving field, so the same string may be accepted by one
// field and refused by another. Whether the field already holds something is not checked here;
// callers that must not overwrite ask IsRowFree first.
zbsStatus zimLinkTarget::SetFieldText(const zbsId8& key, std::uint32_t row, std::uint16_t flags,
                                      const std::string& text) {
  zbsStatus status = 0;
  const std::uint16_t field = Field(key, &status);
  if (status != 0) return status;
  ztfFormLock lock(m_form);
  if (lock.GetStatus() != 0) return lock.GetStatus();
  const std::uint8_t type = m_form->GetFieldType(&status, field);
  if (status != 0) return status;
  // Until StoreValue the cell belongs to this function; release() hands it over at the call, after
  // both the text copy and the parse have succeeded.
  Cell cell(AllocValueCell());
  if (cell == nullptr) return zbs::kNoMemory;
  cell->Init(type, 0, 0);
  zbsString parsed;
  if (zbsStatus s = parsed.SetText(text.c_str()); s != 0) return s;
  if (zbsStatus s = cell->ParseText(type, parsed, zfd::kDefaultHeap); s != 0) return s;
  return m_form->StoreValue(field, static_cast<std::uint16_t>(row), cell.release(), flags, nullptr, 0, 0xFFFF, 0xFF);
}

// Gives a copy its name only where no real name stands. "Untitled" is replaced even by an empty
// name, an empty field is filled only if there is a name to put in, and a name such as "Main
// Street" stays. Forms that are neither kMultiCopy nor kChild, or have no name field, are passed
// over with status 0.
zbsStatus zimLinkTarget::NameCopy(std::uint16_t flags, const std::string& name) {
  if (m_form == nullptr || !(IsKind2() || IsKind4())) return 0;
  const std::uint16_t field = m_form->GetCopyNameField();
  if (field == 0) return 0;
  {
    // The block ends this lock before SetFieldText takes its own.
    ztfFormLock lock(m_form);
    if (lock.GetStatus() != 0) return lock.GetStatus();
    zbsStatus looked = 0;
    ztfField* entry = m_form->GetField(&looked, field, 0, false);
    zbsString text;
    if (entry != nullptr && entry->GetValue().Format(text, 3) != 0) return 0;
    const bool untitled = entry != nullptr && EqualNoCase(text.GetText(), kUntitled);
    const bool empty = entry == nullptr || text.GetLength() == 0;
    // A name of the user's stays, and a copy without one needs none.
    if (!untitled && !(empty && !name.empty())) return 0;
  }
  zbsId8 key;
  m_form->GetFieldKey(field, &key);
  // An empty name is stored with flags 0 instead of the import's mark, so clearing "Untitled" does
  // not make the name field look like imported data.
  return SetFieldText(key, 0, name.empty() ? 0 : flags, name);
}

// Makes the detail form that itemizes this field and row. Where no such form is defined the answer
// is kFormNotFound, which IsPlacementError accepts, so the record is reported and the import can
// go on.
zbsStatus zimLinkTarget::CreateChildFormForField(const zbsId8& key, std::uint32_t row, zimLinkTarget* out) {
  zbsStatus status = 0;
  const std::uint16_t field = Field(key, &status);
  if (status != 0) return status;
  zfdFormDef* definition = FindItemizationForm(&status, m_form, field, static_cast<std::uint16_t>(row));
  if (status != 0) return status;
  if (definition == nullptr) return zfd::kFormNotFound;
  ztfForm* child = m_form->CreateChildForm(&status, definition->GetNameText(), 0, field, static_cast<std::uint16_t>(row));
  if (status != 0) return status;
  if (child == nullptr) return zbs::kNoMemory;
  *out = zimLinkTarget(child);
  return 0;
}

// Having no detail form is not a failure: the status is then 0 and the target null, so callers
// test IsNull after the status.
zbsStatus zimLinkTarget::FindChildFormForField(const zbsId8& key, std::uint32_t row, zimLinkTarget* out) {
  zbsStatus status = 0;
  const std::uint16_t field = Field(key, &status);
  if (status != 0) return status;
  ztfForm* child = ztfForm::AsForm(m_form->FindSupportingDetails(field, static_cast<std::uint16_t>(row), &status));
  *out = zimLinkTarget(status == 0 ? child : nullptr);
  return status;
}

// The keys of the two detail fields come from product strings, not from constants in the code. A
// string that fails to load or is empty gives kTextMissing, which is not a placement error and
// therefore ends the import instead of being reported for one record.
zbsStatus zimLinkTarget::DetailKeys(zbsId8* description, zbsId8* amount) {
  zbsString text;
  if (ztfLoadProductString(kDescriptionKeyText, text) != 0 || text.GetLength() == 0) return zie::kTextMissing;
  *description = zbsId8(text.GetText());
  if (ztfLoadProductString(kAmountKeyText, text) != 0 || text.GetLength() == 0) return zie::kTextMissing;
  *amount = zbsId8(text.GetText());
  return 0;
}

std::uint32_t zimLinkTarget::FindFirstAmountRow(zbsStatus* status) {
  if (*status != 0) return 0;
  zbsId8 description, amount;
  if ((*status = DetailKeys(&description, &amount)) != 0) return 0;
  return FindFreeDetailRow(description, amount, status);
}

// Finds the first row, counted from 1, where both description and amount are free, so a line never
// mixes with half of another. If row 1 has only a description and row 2 is empty, the answer is 2.
// Row 0 with status 0 means the table is full or has no rows, which callers turn into
// kNoDetailRow.
std::uint32_t zimLinkTarget::FindFreeDetailRow(const zbsId8& description, const zbsId8& amount, zbsStatus* status) {
  const std::uint32_t rows = GetDefinedRowCount(amount, status);
  if (*status != 0 || rows == 0) return 0;
  // The two fields are looked up and the form locked once for all rows.
  std::uint16_t fields[2] = {};
  for (int i = 0; i < 2; ++i) {
    zbsStatus looked = 0;
    fields[i] = Field(i == 0 ? amount : description, &looked);
    // Number 0 stands for a missing field, and IsFieldRowFree answers true for it, so a form
    // lacking one of the two fields is judged by the other.
    if (looked == zfd::kFieldNotFound) fields[i] = 0;  // no such field: always free
    else if (looked != 0) {
      *status = looked;
      return 0;
    }
  }
  ztfFormLock lock(m_form);
  if ((*status = lock.GetStatus()) != 0) return 0;
  for (std::uint32_t row = 1; row <= rows; ++row)
    if (IsFieldRowFree(fields[0], row) && IsFieldRowFree(fields[1], row)) return row;
  return 0;
}

zbsStatus zimLinkTarget::WriteDetailLine(std::uint16_t mark, const std::string& amount,
                                         const std::string& description) {
  // A line without an amount is skipped with success; a description alone never takes up a row.
  if (amount.empty()) return 0;
  zbsId8 descriptionKey, amountKey;
  if (zbsStatus s = DetailKeys(&descriptionKey, &amountKey); s != 0) return s;
  zbsStatus status = 0;
  const std::uint32_t row = FindFreeDetailRow(descriptionKey, amountKey, &status);
  if (status != 0) return status;
  if (row == 0) return zie::kNoDetailRow;
  // The row was chosen before either write and is used for both. Searching again after the
  // description is in would find the next row and part the two values.
  if (!description.empty())
    if (zbsStatus s = SetFieldText(descriptionKey, row, mark, description); s != 0) return s;
  return SetFieldText(amountKey, row, mark, amount);
}

// Carries a value already on the source form into the first free line of this form, so that a
// further value can be added below it. The amount is cleared from the source once stored, the
// description only if keepDescription is false. A blank amount key means there is nothing to move.
zbsStatus zimLinkTarget::MoveToDetailLine(zimLinkTarget& source, const zbsId8& amountKey, std::uint32_t amountRow,
                                          const zbsId8& descriptionKey, std::uint32_t descriptionRow,
                                          bool keepDescription) {
  if (amountKey.IsBlank()) return 0;
  zbsId8 detailDescription, detailAmount;
  if (zbsStatus s = DetailKeys(&detailDescription, &detailAmount); s != 0) return s;
  zbsStatus status = 0;
  const std::uint32_t row = FindFreeDetailRow(detailDescription, detailAmount, &status);
  if (status != 0) return status;
  if (row == 0) return zie::kNoDetailRow;
  // One source field into one detail field: its value as the receiving
  // field's type, with its flags.
  auto move = [&](const zbsId8& fromKey, std::uint32_t fromRow, const zbsId8& toKey, bool keep) {
    zbsStatus st = 0;
    // Both lookups share one status: if the first fails, the second returns at once and the first
    // failure is kept.
    const std::uint16_t from = source.Field(fromKey, &st);
    const std::uint16_t to = Field(toKey, &st);
    if (st != 0) return st;
    ztfFormLock sourceLock(source.m_form);
    if (sourceLock.GetStatus() != 0) return sourceLock.GetStatus();
    ztfField* entry = source.m_form->GetField(&st, from, static_cast<std::uint16_t>(fromRow), false);
    // A source field without an entry moves nothing and is no error unless the lookup itself
    // failed.
    if (entry == nullptr) return st;
    // The flags travel with the value, so one typed by the user does not turn into an imported one
    // by being moved, and an imported one can still be found by its mark.
    const std::uint16_t flags = entry->GetFlags();
    zbsString text;
    if ((st = entry->GetValue().Format(text, 3)) != 0) return st;
    {
      ztfFormLock lock(m_form);
      if (lock.GetStatus() != 0) return lock.GetStatus();
      const std::uint8_t type = m_form->GetFieldType(&st, to);
      Cell cell(st == 0 ? AllocValueCell() : nullptr);
      if (st != 0) return st;
      // The braces keep every return of the lambda of one type, which its deduced return type
      // requires.
      if (cell == nullptr) return zbsStatus{zbs::kNoMemory};
      cell->Init(type, 0, 0);
      if ((st = cell->ParseText(type, text, zfd::kDefaultHeap)) != 0) return st;
      st = m_form->StoreValue(to, static_cast<std::uint16_t>(row), cell.release(), flags, nullptr, 0, 0xFFFF, 0xFF);
    }
    // The source is cleared only after the store has succeeded; a failure before this point leaves
    // the value where it was.
    if (st == 0 && !keep)
      st = source.m_form->SetEntryFlags(from, static_cast<std::uint16_t>(fromRow), 0, 0, 0xFFFF, 0, nullptr);
    return st;
  };
  if (!descriptionKey.IsBlank())
    if (zbsStatus s = move(descriptionKey, descriptionRow, detailDescription, keepDescription); s != 0) return s;
  // The amount goes last and is always cleared from the source, so a description that cannot be
  // moved stops the work while the source still has its amount.
  return move(amountKey, amountRow, detailAmount, false);
}

bool zimLinkTarget::IsSupportingDetails() const {
  return m_form != nullptr && m_form->GetKind() == zfdFormDef::kSupportingDetails;
}
bool zimLinkTarget::IsKind2() const { return m_form != nullptr && m_form->GetKind() == zfdFormDef::kMultiCopy; }
bool zimLinkTarget::IsKind4() const { return m_form != nullptr && m_form->GetKind() == zfdFormDef::kChild; }

// A field the form does not have counts as free, and kFieldNotFound is not passed on. Other lookup
// or lock failures are put in the status, so a false answer means "taken" only if the status is
// still 0.
bool zimLinkTarget::IsRowFree(const zbsId8& key, std::uint32_t row, zbsStatus* status) {
  if (*status != 0 || m_form == nullptr) return false;
  zbsStatus looked = 0;
  const std::uint16_t field = Field(key, &looked);
  if (looked == zfd::kFieldNotFound) return true;
  if (looked != 0) {
    *status = looked;
    return false;
  }
  ztfFormLock lock(m_form);
  if (lock.GetStatus() != 0) {
    *status = lock.GetStatus();
    return false;
  }
  return IsFieldRowFree(field, row);
}

// Takes no lock of its own; IsRowFree and FindFreeDetailRow hold one around the call. Free is
// decided by flags, not by the value: an entry with flags 0 may be overwritten. The copy name
// field is also free while it says "Untitled".
bool zimLinkTarget::IsFieldRowFree(std::uint16_t field, std::uint32_t row) {
  if (field == 0) return true;
  zbsStatus looked = 0;
  ztfField* entry = m_form->GetField(&looked, field, static_cast<std::uint16_t>(row), true);
  if (entry == nullptr || entry->GetFlags() == 0) return true;
  if (field != m_form->GetCopyNameField()) return false;
  zbsString text;
  return entry->GetValue().Format(text, 3) == 0 && EqualNoCase(text.GetText(), kUntitled);
}

bool zimLinkTarget::IsCopyNameField(const zbsId8& key, zbsStatus* status) {
  const std::uint16_t field = Field(key, status);
  return *status == 0 && field != 0 && field == m_form->GetCopyNameField();
}

bool zimLinkTarget::IsTableField(const zbsId8& key, zbsStatus* status) { return GetDefinedRowCount(key, status) > 0; }

bool zimLinkTarget::IsNamedLike(const zbsId8& name) const {
  return m_form != nullptr && m_form->GetNameKey() == name;
}

bool zimLinkTarget::TagMatches(const std::string& name, std::uint16_t mask) const {
  zgiFormPersistentData* tag = FindTag(m_form, mask);
  return tag != nullptr && tag->MatchesText(name.c_str());
}

bool zimLinkTarget::HasTag() const { return FindTag(m_form, 0) != nullptr; }

// A copy with a tag of any kind never matches here or in HasCopyName, so a copy already bound to
// one record name cannot be claimed for another.
bool zimLinkTarget::HasCopyNumber(std::uint16_t number) const {
  return m_form != nullptr && !HasTag() && m_form->GetCopyNumber() == number;
}

bool zimLinkTarget::HasCopyName(const std::string& name) const {
  if (m_form == nullptr || HasTag()) return false;
  zbsString text;
  m_form->GetCopyName(text);
  return EqualNoCase(text.GetText(), name);
}

// Binds the form to a record name: the text is what TagMatches compares later, and the number
// holds the mark bits that FindTag tests.
zbsStatus zimLinkTarget::TagCopy(const std::string& name, std::uint16_t mark) {
  if (m_form == nullptr) return zbs::kNullItem;
  zbsStatus status = 0;
  std::unique_ptr<zgiFormPersistentData> tag = zbs::New<zgiFormPersistentData>(&status, &status, m_form);
  if (tag == nullptr || status != 0) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  if ((status = tag->SetText(name.c_str())) != 0) return status;
  tag->SetNumber(mark);
  (void)tag.release();  // the form's object list holds it from its making
  return 0;
}

std::uint32_t zimLinkTarget::GetRowCount(const zbsId8& key, zbsStatus* status) {
  const std::uint16_t field = Field(key, status);
  if (*status != 0) return 0;
  // The definition lock covers only the search for the field's table and is given back before the
  // form is asked for its rows. A field outside any table yields 0 with status 0.
  if ((*status = m_form->LockDefinition()) != 0) return 0;
  const std::uint16_t table = m_form->GetDefinition()->FindTableOfField(field);
  if ((*status = m_form->UnlockDefinition()) != 0 || table == 0) return 0;
  return m_form->GetRowCount(status, table, 1);
}

std::uint32_t zimLinkTarget::GetDefinedRowCount(const zbsId8& key, zbsStatus* status) {
  if (*status != 0 || m_form == nullptr) return 0;
  return m_form->GetTableRowsOfFieldKey(status, key);
}

// Any failure reads as "not equal", so a row that cannot be read is passed over in the search and
// does not end it.
bool zimLinkTarget::RowTextEquals(const zbsId8& key, std::uint32_t row, const std::string& text) {
  zbsStatus status = 0;
  const std::uint16_t field = Field(key, &status);
  if (status != 0) return false;
  ztfFormLock lock(m_form);
  if (lock.GetStatus() != 0) return false;
  ztfField* entry = m_form->GetField(&status, field, static_cast<std::uint16_t>(row), false);
  zbsString value;
  return entry != nullptr && entry->GetValue().Format(value, 3) == 0 && EqualNoCase(value.GetText(), text);
}

// --- the applier -------------------------------------------------------------------

zimLinkApplier::zimLinkApplier(ztfFormSetBase* formSet, std::uint8_t sources) : ztfImportPass(formSet, sources) {}

zimLinkApplier::~zimLinkApplier() = default;

// Separates failures that concern one record, such as a missing field or a full table, from those
// that must stop the import. A status listed here is recorded by ReportLinkError and the next
// record goes on, so adding one makes that failure no longer stop the run.
bool zimLinkApplier::IsPlacementError(zbsStatus status) {
  switch (status) {
    case 1:
    case zfd::kFieldNotFound:
    case zfd::kFormNotFound:
    case zfd::kBadNumberText:
    case zfd::kValueTooLarge:
    case ztf::kImportCopyLimit:
    case zie::kNoDetailRow:
    case ztf::kImportValueCount:
    case ztf::kImportNoDateRange:
    case ztf::kImportLinkRefused:
    case zie::kUnknownReference:
      return true;
    default:
      return false;
  }
}

bool zimLinkApplier::IsMultiCopy(const zbsId8& form) const {
  zfdFormDefSet* set = GetFormSet() != nullptr ? GetFormSet()->GetFormDefinition() : nullptr;
  zfdFormDef* definition = set != nullptr ? set->Find(form) : nullptr;
  return definition != nullptr && definition->GetKind() == zfdFormDef::kMultiCopy;
}

// The link object is reused from record to record, so each of its parts is reset here. The form,
// item and options are filled in by the first AddEntry.
zbsStatus zimLinkApplier::BeginRecord(const ztfImportSourceRecord& record) {
  m_inRecord = true;
  m_link.form = zbsId8();
  m_link.options = 0;
  m_link.statement = false;
  m_link.copy = zimCopySelector{};
  m_link.entries.BeginRefill();
  return zbs::Try([&] {
    m_recordKey = record.key;
    m_recordName = record.name;
  });
}

zbsStatus zimLinkApplier::AddEntry(const ztfImportLinkEntry& entry) {
  // An entry that arrives outside a record is wrapped in one of its own, with empty key and name,
  // and is written at once by the EndRecord call below.
  const bool single = !m_inRecord;
  if (single) {
    ztfImportSourceRecord none;
    if (zbsStatus s = BeginRecord(none); s != 0) return s;
  }
  // Only the first entry sets the form, item and options; later entries of the record add field,
  // row and value. Mode 2 with changeFlag set gives both kRowAddressed and kTableRow, while mode 4
  // gives kTableRow alone.
  if (m_link.entries.IsEmpty()) {
    m_item = entry.item;
    m_link.form = entry.form;
    m_link.options = entry.mode == 2 ? zimLinkSet::kRowAddressed : (entry.mode == 4 ? zimLinkSet::kTableRow : 0);
    if (entry.changeFlag) m_link.options |= zimLinkSet::kTableRow;
  }
  zbsStatus status = m_link.entries.AddEntry(entry.field, entry.row, entry.value);
  if (status == 0 && single) status = EndRecord();
  return status;
}

zbsStatus zimLinkApplier::ApplyItem(std::uint16_t item, const std::vector<ztfImportSourceRecord>& records,
                                    std::uint16_t flag, ztfImportLinkList& links) {
  char type = 0;
  std::uint16_t columns = 0;
  // Merging is tried only for two or more records of an item that can be described and has at most
  // two columns. Everything else goes to the base class unchanged.
  if (records.size() < 2 || !DescribeItem(item, &type, &columns) || columns > 2)
    return ztfImportPass::ApplyItem(item, records, flag, links);
  // The merge works on a copy because the caller's records are const.
  std::vector<ztfImportSourceRecord> merged;
  if (zbsStatus s = zbs::Try([&] { merged = records; }); s != 0) return s;
  // Rows of their own for each record (type 'E') are a row per name.
  if (zbsStatus s = zimMergeRecords(&merged, type == 'E'); s != 0) return s;
  return ztfImportPass::ApplyItem(item, merged, flag, links);
}

// Parses each text into a cell that is thrown away, using the field type from the definition, so
// no form needs to exist yet. Without a definition that can be locked the check passes, and blank
// or unknown fields are skipped; those show up when the link is written.
zbsStatus zimLinkApplier::CheckEntryValues(const zimLinkSet& link) {
  zfdFormDefSet* set = GetFormSet() != nullptr ? GetFormSet()->GetFormDefinition() : nullptr;
  zfdFormDef* definition = set != nullptr ? set->Find(link.form) : nullptr;
  if (definition == nullptr || definition->Lock() != 0) return 0;
  zbsStatus status = 0;
  for (std::size_t i = 0; i < link.entries.GetCount() && status == 0; ++i) {
    const zimLinkEntry& entry = link.entries.At(i);
    if (entry.field.IsBlank()) continue;
    const std::uint16_t field = definition->FindFieldIndex(entry.field);
    const zfdFieldRecordView record = field != 0 ? definition->GetFieldView(field) : zfdFieldRecordView(nullptr);
    if (!record.IsPresent()) continue;
    Cell cell(AllocValueCell());
    if (cell == nullptr) {
      status = zbs::kNoMemory;
      // Leaving by break, not return, lets the Unlock below run.
      break;
    }
    const std::uint8_t type = record.GetValueType();
    cell->Init(type, 0, 0);
    zbsString parsed;
    status = parsed.SetText(entry.text.c_str());
    if (status == 0) status = cell->ParseText(type, parsed, zfd::kDefaultHeap);
  }
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  return status;
}

// Tells whether more than one item writes this field of this form. The table of places is built on
// the first call and kept in m_places for later ones.
bool zimLinkApplier::IsSharedPlace(const zbsId8& form, const zbsId8& field) {
  if (!m_placesKnown) {
    m_placesKnown = true;
    zfdFormDefSet* set = GetFormSet() != nullptr ? GetFormSet()->GetFormDefinition() : nullptr;
    zfdImportItemsBlock items(set);
    if (set == nullptr || items.Open() != 0) return false;
    // Each place an item's records write, and whether another item writes
    // it too.
    (void)zbs::Try([&] {
      for (std::uint16_t n = 0; n < items.GetRecordCount(); ++n) {
        zfdImportItemRecord record;
        items.BindRecord(n, record);
        if (!record.IsBound()) continue;
        // A 'D' item's further records name the fields of its columns.
        const bool columnRecord = record.GetSearchByte() > 1;
        for (std::uint16_t k = 1; k <= (columnRecord ? 1 : 2); ++k) {
          const zbsId8 key = record.GetKey(k);
          if (key.IsBlank()) continue;
          bool seen = false;
          for (Place& place : m_places)
            if (place.form == record.GetKey(0) && place.field == key) {
              seen = true;
              // Two records of the same item do not make a place shared. If items 10 and 20 both
              // name one field, item 10 adds the place and item 20 finds it with another code and
              // marks it.
              if (place.item != record.GetCode()) place.shared = true;
            }
          if (!seen) m_places.push_back(Place{record.GetKey(0), key, record.GetCode(), false});
        }
      }
    });
    (void)items.Close();  // a read-only block: closing it cannot lose anything
  }
  for (const Place& place : m_places)
    if (place.form == form && place.field == field) return place.shared;
  return false;
}

// Keeps back a lone amount meant for a shared place so that amounts from several items arrive as
// one sum. With 100 already held and 250 coming in for the same form, field and key, the held
// amount becomes 350 and nothing is written yet. A link that does not qualify leaves held false,
// and EndRecord writes it.
zbsStatus zimLinkApplier::HoldLink(bool* held) {
  *held = false;
  if (!m_holdShared || m_link.entries.GetCount() != 1 || m_link.IsRowAddressed() || m_link.statement) return 0;
  const zimLinkEntry& entry = m_link.entries.First();
  std::int64_t amount = 0;
  if (entry.row != 0 || !zimParseAmount(entry.text, &amount) || !IsSharedPlace(m_link.form, entry.field)) return 0;
  // The copy counts only for a form of several copies.
  const std::string& key = IsMultiCopy(m_link.form) ? m_recordKey : std::string();
  // For forms without several copies the key is empty, so records of different names are added
  // together; for the others each record key has its own sum. The item and record name of the
  // first link stay with the sum.
  for (HeldLink& other : m_held) {
    std::int64_t sum = 0;
    if (other.link.form != m_link.form || other.link.entries.First().field != entry.field || other.key != key) continue;
    // A sum that does not fit 64 bits leaves the held amount as it was, and the new link is
    // written on its own.
    if (__builtin_add_overflow(other.amount, amount, &sum)) return 0;
    other.amount = sum;
    *held = true;
    return 0;
  }
  zbsStatus status = zbs::Try([&] { m_held.push_back(HeldLink{m_link, m_item, key, m_recordName, amount}); });
  *held = status == 0;
  return status;
}

zbsStatus zimLinkApplier::WriteHeldLinks() {
  std::vector<HeldLink> held;
  // The list is emptied before anything is written, so a second call does not write the same sums
  // again.
  held.swap(m_held);
  for (HeldLink& h : held) {
    // WriteRecordLink reads the link, item, key and name from members, so each held link is put
    // back into them first, with its text replaced by the formatted sum.
    m_link = h.link;
    m_item = h.item;
    if (zbsStatus s = zbs::Try([&] {
          m_link.entries.First().text = zimFormatAmount(h.amount);
          m_recordKey = h.key;
          m_recordName = h.name;
        });
        s != 0)
      return s;
    if (zbsStatus s = WriteRecordLink(); s != 0) return s;
  }
  return 0;
}

// The list is cut to this record's entries before it is tested or copied; a held link would
// otherwise carry leftovers of an earlier record.
zbsStatus zimLinkApplier::EndRecord() {
  m_inRecord = false;
  m_link.entries.EndRefill();
  if (m_link.entries.IsEmpty()) return 0;
  bool held = false;
  if (zbsStatus s = HoldLink(&held); s != 0 || held) return s;
  return WriteRecordLink();
}

zbsStatus zimLinkApplier::WriteRecordLink() {
  // A record refused for one of its values leaves nothing on the return:
  // its values are judged before any is written (or a form made for it).
  if (zbsStatus s = CheckEntryValues(m_link); s != 0)
    return IsPlacementError(s) ? ReportLinkError(m_link, s) : s;
  zbsStatus status = 0;
  if (IsMultiCopy(m_link.form)) {
    std::string copyName;
    // A record without a key goes to the copy tagged "1", so all such records for one form share a
    // single copy.
    if (zbsStatus s = zbs::Try([&] { copyName = m_recordKey.empty() ? std::string("1") : m_recordKey; }); s != 0)
      return s;
    status = ApplyLinkToCopy(m_link, copyName, false);
  } else {
    status = ApplyLink(m_link, false);
  }
  if (IsPlacementError(status)) return ReportLinkError(m_link, status);
  return status;
}

// Clears marks by building a link of one entry at row 0 without options, so ClearMarksIn touches
// only that row. Values stay on the form.
zbsStatus zimLinkApplier::RemoveLinks(std::uint16_t, const zbsId8& form, const zbsId8& field) {
  zimLinkSet link;
  link.form = form;
  if (zbsStatus s = link.entries.AddEntry(field, 0, std::string()); s != 0) return s;
  return RemoveLinkMarks(link, 0);
}

zbsStatus zimLinkApplier::ReportLinkError(const zimLinkSet& link, zbsStatus status) {
  std::vector<std::string> values;
  if (zbsStatus s = zbs::Try([&] {
        for (std::size_t i = 0; i < link.entries.GetCount(); ++i) values.push_back(link.entries.At(i).text);
      });
      s != 0)
    return s;
  return zimAddImportError(&m_errors, m_item, m_recordName, values, status);
}

// Stops at the first entry that is taken or fails. As with IsRowFree, the status must be looked at
// before a false is read as "taken".
bool zimLinkApplier::AllEntriesFree(zimLinkSet& link, zbsStatus* status) {
  for (std::size_t i = 0; i < link.entries.GetCount(); ++i) {
    const zimLinkEntry& entry = link.entries.At(i);
    if (!m_current.IsRowFree(entry.field, entry.row, status)) return false;
  }
  return *status == 0;
}

// For forms that are not kept in several copies: the current form is tried first, then the first
// one of that name, then a new one is made. A found form goes through WriteLink, which looks for
// occupied fields; a new one is empty and goes straight to WriteEntries.
zbsStatus zimLinkApplier::ApplyLink(zimLinkSet& link, bool append) {
  if (m_current.IsNamedLike(link.form)) return WriteLink(link, append);
  if (ztfForm* form = ztfForm::AsForm(FindFormByName(link.form))) {
    m_current = zimLinkTarget(form);
    return WriteLink(link, append);
  }
  // A form the import makes carries the import's tag, so that its removal
  // can take it again.
  zbsStatus status = zbs::Try([&] { m_newTag = KeyText(link.form); });
  ztfForm* made = status == 0 ? CreateForm(&status, *this, link.form, ztfImportCopyLimit::kNone) : nullptr;
  m_newTag.clear();
  if (made == nullptr) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  m_current = zimLinkTarget(made);
  if (zbsStatus s = m_current.NameCopy(GetMask(), m_newCopyName); s != 0) return s;
  return WriteEntries(link, append);
}

zbsStatus zimLinkApplier::FindParentForm(const zbsId8& formName, ztfForm** parent) {
  *parent = nullptr;
  ztfFormSetBase* formSet = GetFormSet();
  zfdFormDefSet* definitions = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  zfdFormDef* definition = definitions != nullptr ? definitions->Find(formName) : nullptr;
  // A null parent with status 0 means that the form does not hang below another one;
  // ApplyLinkToCopy then looks for copies in the form set itself.
  if (definition == nullptr || definition->GetKind() != zfdFormDef::kChild) return 0;
  const zbsId8 parentName = definition->GetText11();
  if (parentName.IsBlank() || definitions->Find(parentName) == nullptr) return 0;
  // The form the import writes now, or the one it sits in; else the first
  // of the parent's name; else a new one, which the import's tag marks.
  if (!m_current.IsNull())
    if (ztfForm* form = ztfForm::AsForm(m_current.GetForm()->FindSelfOrAncestor(parentName))) {
      *parent = form;
      return 0;
    }
  if ((*parent = ztfForm::AsForm(FindFormByName(parentName))) != nullptr) return 0;
  zbsStatus status = zbs::Try([&] { m_newTag = KeyText(parentName); });
  *parent = status == 0 ? CreateForm(&status, *this, parentName, ztfImportCopyLimit::kNextCopy) : nullptr;
  m_newTag.clear();
  if (*parent == nullptr) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  return 0;
}

ztfForm* zimLinkApplier::CreateChildCopy(zbsStatus* status, ztfForm* parent, const zbsId8& formName) {
  zfdFormDefSet* definitions = GetFormSet()->GetFormDefinition();
  const zfdFormDef* definition = definitions != nullptr ? definitions->Find(formName) : nullptr;
  // The new copy is numbered one above what the parent reports. If it reports 2 the copy is 3,
  // which passes with a limit of 3 and gives kImportCopyLimit with a limit of 2; a limit of 0
  // means none.
  const std::uint16_t copy = static_cast<std::uint16_t>(parent->GetNextChildCopyNumber(formName) + 1);
  if (definition == nullptr || (definition->GetMaxCopies() != 0 && copy > definition->GetMaxCopies())) {
    *status = ztf::kImportCopyLimit;
    return nullptr;
  }
  ztfForm* made = parent->CreateChildForm(status, formName, copy, 0, 0);
  if (made == nullptr) {
    if (*status == 0) *status = zbs::kNoMemory;
    return nullptr;
  }
  // A copy that is not the import's would never be found again nor removed.
  if (zbsStatus linked = LinkNewForm(made, GetMask()); linked != 0) {
    made->Remove();
    *status = linked;
    return nullptr;
  }
  return made;
}

// Looks for the copy in a fixed order: the current form if it has the record's tag, any copy with
// that tag, an untagged copy that the link names by number or name, and last a new copy. Reaching
// the tagged copy first keeps all values of one record name together.
zbsStatus zimLinkApplier::ApplyLinkToCopy(zimLinkSet& link, const std::string& copyName, bool append) {
  // The copy the link goes to is named as the import names its copies,
  // then written; a copy made for the link takes its entries as they come.
  auto write = [&](bool made) -> zbsStatus {
    if (zbsStatus s = m_current.NameCopy(GetMask(), m_newCopyName); s != 0) return s;
    return made ? WriteEntries(link, append) : WriteLink(link, append);
  };
  if (m_current.IsNamedLike(link.form) && m_current.TagMatches(copyName, GetMask())) return write(false);
  ztfFormSetBase* formSet = GetFormSet();
  if (formSet == nullptr) return zbs::kNullItem;
  // A child form's copies are the children of its parent form; the other
  // forms' are the forms of the link's name, in the form set's order.
  ztfForm* parent = nullptr;
  if (zbsStatus s = FindParentForm(link.form, &parent); s != 0) return s;
  std::vector<ztfForm*> candidates;
  if (zbsStatus s = zbs::Try([&] {
        if (parent != nullptr) {
          for (std::uint16_t i = 0; i < parent->GetChildCount(); ++i)
            if (ztfForm* child = ztfForm::AsForm(parent->GetChildAt(i)); child != nullptr && child->GetNameKey() == link.form)
              candidates.push_back(child);
          return;
        }
        for (std::uint16_t i = 0; i < formSet->GetFormCount(); ++i) {
          ztfFormSetMember* member = formSet->GetFormAt(i);
          if (member != nullptr && member->GetNameKey() == link.form)
            if (ztfForm* form = ztfForm::AsForm(member)) candidates.push_back(form);
        }
      });
      s != 0)
    return s;
  for (ztfForm* form : candidates) {
    if (zimLinkTarget(form).TagMatches(copyName, GetMask())) {
      m_current = zimLinkTarget(form);
      return write(false);
    }
  }
  // A second pass, so that a tagged copy later in the list still wins over an untagged one
  // earlier. The copy taken over is tagged at once, and the next record of this name finds it in
  // the first pass.
  for (ztfForm* form : candidates) {
    const zimLinkTarget candidate(form);
    const bool taken = (link.copy.kind == zimCopySelector::kNumber && candidate.HasCopyNumber(link.copy.number)) ||
                       (link.copy.kind == zimCopySelector::kName && candidate.HasCopyName(link.copy.name));
    if (!taken) continue;
    m_current = candidate;
    if (zbsStatus s = m_current.TagCopy(copyName, GetMask()); s != 0) return s;
    return write(false);
  }
  zbsStatus status = 0;
  if (zbsStatus s = zbs::Try([&] { m_newTag = copyName; }); s != 0) return s;
  ztfForm* made = parent != nullptr ? CreateChildCopy(&status, parent, link.form)
                                    : CreateForm(&status, *this, link.form, ztfImportCopyLimit::kNextCopy);
  m_newTag.clear();
  if (made == nullptr) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  m_current = zimLinkTarget(made);
  // True skips the search for occupied fields, which a form just made does not need.
  return write(true);
}

bool zimLinkApplier::IsLinkedToSource(ztfFormBase* form) {
  return !m_newTag.empty() && zimLinkTarget(ztfForm::AsForm(form)).TagMatches(m_newTag, GetMask());
}

bool zimLinkApplier::MatchesSource(ztfFormBase*) { return false; }

zbsStatus zimLinkApplier::LinkNewForm(ztfFormBase* form, std::uint16_t mask) {
  if (m_newTag.empty()) return 0;
  zimLinkTarget made(ztfForm::AsForm(form));
  return made.TagCopy(m_newTag, mask);
}

zbsStatus zimLinkApplier::WriteLink(zimLinkSet& link, bool append) {
  zbsStatus status = 0;
  if (link.entries.IsEmpty()) return 0;
  // A statement link replaces what is there: the first field's flags are dropped and all entries
  // are written, whether or not they were free.
  if (link.statement) {
    if (AllEntriesFree(link, &status))
      if (zbsStatus s = WriteEntries(link, false); s != 0) return s;
    if (status != 0) return status;
    if (zbsStatus s = m_current.ClearField(link.entries.First().field, link.entries.First().row); s != 0) return s;
    return WriteEntries(link, false);
  }
  zimLinkEntry& first = link.entries.First();
  // The first entry serves as a row label: the amount goes to the row that already has the same
  // text, ignoring case. If that row's amount is taken, the value becomes a detail line below it.
  if (link.IsTableRow() && !first.field.IsBlank()) {
    const std::uint32_t rows = m_current.GetRowCount(first.field, &status);
    for (std::uint32_t row = 1; row <= rows && status == 0; ++row) {
      if (!m_current.RowTextEquals(first.field, row, first.text)) continue;
      link.entries.SetRows(row);
      zimLinkEntry& last = link.entries.Last();
      if (m_current.IsRowFree(last.field, row, &status))
        return m_current.SetFieldText(last.field, row, GetMask(), last.text);
      if (status != 0) return status;
      zimLinkTarget child;
      if (zbsStatus s = m_current.FindChildFormForField(last.field, row, &child); s != 0) return s;
      if (!child.IsNull()) return WriteChildDetailLine(child, link);
      // The last argument keeps the label in the parent row, since later records are matched by
      // it.
      return NewChildForLink(link, false, true);
    }
    if (status != 0) return status;
    // AppendRow starts one row after the last entry's row, so the row is set back by one to let
    // the link's own row be tried. Row 3 becomes 2, and the search starts at 3 if the table has
    // that many rows.
    if (link.entries.Last().row != 0) link.entries.SetRows(link.entries.Last().row - 1);
    return AppendRow(link, append);
  }
  zimLinkEntry& last = link.entries.Last();
  zimLinkTarget child;
  if (zbsStatus s = m_current.FindChildFormForField(last.field, last.row, &child); s != 0) return s;
  // A detail form already below the field takes the value before the field itself is considered,
  // since the lines are kept there.
  if (!child.IsNull()) {
    if (zbsStatus s = WriteCopyName(link); s != 0) return s;
    return WriteChildDetailLine(child, link);
  }
  if (AllEntriesFree(link, &status)) return WriteEntries(link, append);
  if (status != 0) return status;
  return WriteIntoChild(link, append);
}

// Fills the copy name from the first of two or more entries when the value itself goes to a detail
// form. It acts only if that entry is the name field and still free; a form without the field is
// no error.
zbsStatus zimLinkApplier::WriteCopyName(zimLinkSet& link) {
  if (!(m_current.IsKind2() || m_current.IsKind4()) || link.entries.GetCount() < 2) return 0;
  zimLinkEntry& first = link.entries.First();
  if (first.field.IsBlank()) return 0;
  zbsStatus status = 0;
  if (!m_current.IsCopyNameField(first.field, &status) || !m_current.IsRowFree(first.field, first.row, &status))
    return status == zfd::kFieldNotFound ? zbsStatus{0} : status;
  return m_current.SetFieldText(first.field, first.row, GetMask(), first.text);
}

// With two entries the first is the description and the last the amount; a single entry is the
// amount alone. Other counts write nothing.
zbsStatus zimLinkApplier::WriteChildDetailLine(zimLinkTarget& child, zimLinkSet& link) {
  if (link.entries.GetCount() == 2)
    return child.WriteDetailLine(GetMask(), link.entries.Last().text, link.entries.First().text);
  if (link.entries.GetCount() == 1) return child.WriteDetailLine(GetMask(), link.entries.First().text, std::string());
  return 0;
}

zbsStatus zimLinkApplier::WriteEntries(zimLinkSet& link, bool append) {
  // In append mode the value goes into a new detail form from the start, even if the field is
  // free.
  if (append) {
    if (zbsStatus s = WriteCopyName(link); s != 0) return s;
    zimLinkTarget child;
    const zimLinkEntry& last = link.entries.Last();
    if (zbsStatus s = m_current.CreateChildFormForField(last.field, last.row, &child); s != 0) return s;
    return WriteChildDetailLine(child, link);
  }
  for (std::size_t i = 0; i < link.entries.GetCount(); ++i) {
    const zimLinkEntry& entry = link.entries.At(i);
    if (entry.field.IsBlank()) continue;
    if (zbsStatus s = m_current.SetFieldText(entry.field, entry.row, GetMask(), entry.text); s != 0) return s;
  }
  return 0;
}

zbsStatus zimLinkApplier::WriteIntoChild(zimLinkSet& link, bool append) {
  zbsStatus status = 0;
  // Only a row-addressed link to a table may move on to another row; other links get a detail form
  // below the occupied field.
  if (m_current.IsTableField(link.entries.Last().field, &status) && link.IsRowAddressed())
    return AppendRow(link, append);
  if (status != 0) return status;
  return NewChildForLink(link, false, false);
}

// The order matters: the value standing in the parent is moved to the first free detail line, then
// the new value takes the next. An old 100 lands in row 1 and a new 250 in row 2.
zbsStatus zimLinkApplier::NewChildForLink(zimLinkSet& link, bool label, bool copy) {
  zimLinkTarget child;
  const zimLinkEntry& last = link.entries.Last();
  if (zbsStatus s = m_current.CreateChildFormForField(last.field, last.row, &child); s != 0) return s;
  if (zbsStatus s = MoveParentValues(child, link, label, copy); s != 0) return s;
  return WriteChildDetailLine(child, link);
}

zbsStatus zimLinkApplier::MoveParentValues(zimLinkTarget& child, zimLinkSet& link, bool label, bool copy) {
  if (link.entries.GetCount() == 1) {
    const zimLinkEntry& only = link.entries.First();
    return child.MoveToDetailLine(m_current, only.field, only.row, zbsId8(), 0, false);
  }
  if (link.entries.GetCount() != 2) return 0;
  const zimLinkEntry& first = link.entries.First();
  const zimLinkEntry& last = link.entries.Last();
  if (first.field.IsBlank()) return child.MoveToDetailLine(m_current, last.field, last.row, zbsId8(), 0, false);
  zbsStatus status = 0;
  // A copy's name, or a label that rows are matched by, is copied to the detail line and also
  // stays on the parent. Other descriptions move away, and with label set the loaded text takes
  // their place.
  if (m_current.IsCopyNameField(first.field, &status) || copy)
    return child.MoveToDetailLine(m_current, last.field, last.row, first.field, first.row, true);
  if (status != 0) return status;
  if (zbsStatus s = child.MoveToDetailLine(m_current, last.field, last.row, first.field, first.row, false); s != 0)
    return s;
  if (!label) return 0;
  zbsString text;
  if (ztfLoadProductString(kMovedLabelText, text) != 0 || text.GetLength() == 0) return zie::kTextMissing;
  return m_current.SetFieldText(first.field, first.row, GetMask(), text.GetText());
}

// Walks the table from the row after the link's own until the entries fit. With row 2 of 5 it
// tries 3, 4 and 5; a link already at or past the end tries only the last row. That row ends the
// search, as the value then goes into a detail form below it.
zbsStatus zimLinkApplier::AppendRow(zimLinkSet& link, bool append) {
  if (link.entries.IsEmpty()) return 0;
  zbsStatus status = 0;
  const std::uint32_t rows = m_current.GetDefinedRowCount(link.entries.Last().field, &status);
  if (status != 0) return status;
  const std::uint32_t lastRow = link.entries.Last().row;
  // A field outside any table has rows 0, so the loop runs once, with row 0 as the last row.
  for (std::uint32_t row = lastRow < rows ? lastRow + 1 : rows; row <= rows && status == 0; ++row) {
    link.entries.SetRows(row);
    const zimLinkEntry& first = link.entries.First();
    const zimLinkEntry& last = link.entries.Last();
    zimLinkTarget child;
    if (zbsStatus s = m_current.FindChildFormForField(last.field, row, &child); s != 0) return s;
    const bool found = !child.IsNull();
    if (row == rows && found) {
      if (!first.field.IsBlank() && m_current.IsRowFree(first.field, row, &status)) {
        zbsString text;
        if (ztfLoadProductString(kMovedLabelText, text) != 0 || text.GetLength() == 0) return zie::kTextMissing;
        if (zbsStatus s = m_current.SetFieldText(first.field, row, GetMask(), text.GetText()); s != 0) return s;
      }
      if (status != 0) return status;
      return WriteChildDetailLine(child, link);
    }
    if (AllEntriesFree(link, &status)) {
      if (zbsStatus s = WriteEntries(link, append); s != 0) return s;
      if (zbsStatus s = m_current.FindChildFormForField(last.field, row, &child); s != 0) return s;
      return child.IsNull() ? zbsStatus{0} : WriteChildDetailLine(child, link);
    }
    if (status != 0) return status;
    if (row == rows) {
      if (found) return WriteChildDetailLine(child, link);
      // The last row is taken and has no detail form: one is made, the row's values move into it,
      // and the label text is put in place of the description.
      return NewChildForLink(link, true, false);
    }
  }
  return status;
}

zbsStatus zimLinkApplier::ClearMarksIn(zimLinkTarget& target, zimLinkSet& link, int mode) {
  zbsStatus status = 0;
  const zimLinkEntry& last = link.entries.Last();
  std::uint32_t rows = 0;
  // A row-addressed link may have been written to any row of the table, so all of them are
  // cleared. Other links are cleared only at the row each entry names.
  if (link.IsRowAddressed() && target.IsTableField(last.field, &status)) {
    rows = target.GetRowCount(last.field, &status);
    if (rows == 0) rows = target.GetDefinedRowCount(last.field, &status);
  }
  if (status == zfd::kFieldNotFound) status = 0;
  if (status != 0) return status;
  auto clear = [&](const zbsId8& field, std::uint32_t row) {
    zimLinkTarget child;
    // The detail form below the field is cleared before the field itself, since the import's marks
    // can sit in either. Mode 0 takes entries with any bit of the mask, other modes use
    // ClearMarkMask.
    if (zbsStatus s = target.FindChildFormForField(field, row, &child); s != 0) return s;
    if (!child.IsNull()) {
      const zbsStatus cleared = mode == 0 ? child.ClearMarksOfKinds(GetMask(), false) : child.ClearMarkMask(GetMask());
      if (cleared != 0) return cleared;
    }
    return target.ClearFieldMark(field, row, GetMask());
  };
  for (std::size_t i = 0; i < link.entries.GetCount(); ++i) {
    const zimLinkEntry& entry = link.entries.At(i);
    if (entry.field.IsBlank()) continue;
    if (rows == 0) {
      if (zbsStatus s = clear(entry.field, entry.row); s != 0) return s;
      continue;
    }
    for (std::uint32_t row = 1; row <= rows; ++row)
      if (zbsStatus s = clear(entry.field, row); s != 0) return s;
  }
  return 0;
}

// Goes over all forms of the link's name in the form set, since a form may exist in several
// copies, and stops at the first failure.
zbsStatus zimLinkApplier::RemoveLinkMarks(zimLinkSet& link, int mode) {
  if (link.entries.IsEmpty() || GetFormSet() == nullptr) return 0;
  ztfFormSetBase* formSet = GetFormSet();
  for (std::uint16_t i = 0; i < formSet->GetFormCount(); ++i) {
    ztfFormSetMember* member = formSet->GetFormAt(i);
    if (member == nullptr || !(member->GetNameKey() == link.form)) continue;
    zimLinkTarget target(ztfForm::AsForm(member));
    if (target.IsNull()) continue;
    if (zbsStatus s = ClearMarksIn(target, link, mode); s != 0) return s;
  }
  return 0;
}

// True as soon as one entry shares a bit with the import's mask. A null or unlockable form answers
// false. The loop ends by its condition, not by a return, so that the Unlock is reached.
bool zimLinkApplier::HoldsImportedData(ztfFormBase* form) {
  ztfForm* concrete = ztfForm::AsForm(form);
  if (concrete == nullptr || concrete->Lock() != 0) return false;
  bool holds = false;
  zbsStatus status = 0;
  for (std::uint16_t i = 0; i < concrete->GetEntryCount() && !holds && status == 0; ++i) {
    ztfField* entry = concrete->GetEntryAt(&status, i);
    holds = entry != nullptr && (entry->GetFlags() & GetMask()) != 0;
  }
  (void)concrete->Unlock();  // giving back the lock taken above cannot fail
  return holds;
}

// Decides whether a form may be taken away: any failure on the way answers no. An empty form
// qualifies if it holds supporting details or has a tag with the removal marks; a kMultiCopy or
// kChild form without such a tag qualifies only while its name is empty or "Untitled". Other kinds
// stay.
bool zimLinkApplier::IsRemovableForm(ztfFormBase* form) {
  ztfForm* concrete = ztfForm::AsForm(form);
  if (concrete == nullptr) return false;
  ztfFormLock lock(concrete);
  if (lock.GetStatus() != 0) return false;
  zbsStatus status = 0;
  // The copy's name field holds nothing or the default name a new copy gets
  // (which the import leaves empty where it names no copy).
  const std::uint16_t copyName = concrete->GetCopyNameField();
  // Captures the outer status, so a failed lookup inside is seen by the test that follows its use.
  auto defaultName = [&]() {
    if (copyName == 0) return true;
    ztfField* entry = concrete->GetField(&status, copyName, 0, false);
    zbsString text;
    return entry == nullptr || (entry->GetValue().Format(text, 3) == 0 &&
                                (text.GetLength() == 0 || EqualNoCase(text.GetText(), kUntitled)));
  };
  bool entered = concrete->HasEntries(&status, 1) != 0;
  if (status != 0) return false;
  // The default name was not typed by the user: only other entries count.
  if (entered && copyName != 0 && defaultName()) entered = concrete->HasEnteredDataBesides(&status, 1);
  if (status != 0) return false;
  // A form the user marked to keep stays; one with entries stays.
  if ((concrete->GetFlags() & 8) != 0 || entered) return false;
  const zimLinkTarget target(concrete);
  if (target.IsSupportingDetails() || FindTag(concrete, GetRemovalMarks()) != nullptr) return true;
  if (target.IsKind2() || target.IsKind4()) return defaultName();
  return false;
}
