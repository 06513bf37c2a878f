// Field entries, tables and rows of forms, the field cursor and the checks of
// field entries, over the model_rows library: MAIN has an open-ended table
// DEPS (DESC, AMT, REF) whose rows have copies of the row form ITEM, a table
// FIXED of two rows labelled A and B, a check-box group and a field order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "foundation/zbsString.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "tests/support/library_return.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/base/ztfEventHub.h"
#include "returnmodel/model/ztfFieldCursor.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormIterator.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

namespace fs = std::filesystem;

// Field numbers of MAIN as its entries carry them. G1 is 6 and TOTAL is 10: the cursor walk below
// shows 7, 8 and 9 as fields under head 6, so the gap is taken even though those fields have no
// name here.
constexpr std::uint16_t kName = 1, kDesc = 2, kAmt = 3, kRef = 4, kFix = 5, kG1 = 6, kTotal = 10,
                        kNote = 11, kAge = 12, kBorn = 13, kPick = 14;
constexpr std::uint16_t kDeps = 1, kFixed = 2;

// Copies what the checks need out of each event while it is being delivered and keeps no pointer
// to the event itself.
struct Recorder : ztfEventListener {
  zbsStatus OnEvent(ztfChangeEvent* event) override {
    if (auto* deleting = dynamic_cast<ztfRowsDeletingEvent*>(event)) {
      // Order of the three numbers: first deleted row, first row after the deleted ones, rows from
      // there to the end of the table.
      deleted = {deleting->GetFirstDeletedRow(), deleting->GetFirstRowAfter(),
                 static_cast<std::uint16_t>(deleting->GetRowsToEnd())};
    }
    kinds.push_back(event->GetKind());
    return 0;
  }
  // Filters out the other kinds, so a listener added for all events can be compared on the two row
  // kinds alone.
  std::vector<std::uint16_t> Rowkinds() const {
    std::vector<std::uint16_t> rows;
    for (std::uint16_t k : kinds)
      if (k >= 22 && k <= 23) rows.push_back(k);
    return rows;
  }
  std::vector<std::uint16_t> kinds;
  std::vector<std::uint16_t> deleted;
};

class FormTables : public LibraryReturnTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    OpenReturn(MODEL_ROWS_LIBRARY, "rows");
    // A fatal failure inside OpenReturn only leaves that function. Without this test SetUp would
    // go on and use a form set that was not opened.
    if (HasFatalFailure()) return;
    main = Make("MAIN", 0);
    ASSERT_NE(main, nullptr);
  }

  // Reports a bad status but still returns, so a caller that goes on to use the form must test the
  // pointer itself.
  ztfForm* Make(const char* name, std::uint16_t copy) {
    zbsStatus st = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name), copy, 0));
    EXPECT_EQ(st, 0) << name;
    return form;
  }
  // Stores a number through a cell of its own. The cell is handed to StoreValue and not touched
  // again here, whatever the status.
  zbsStatus Number(std::uint16_t field, std::uint16_t row, std::uint32_t value, std::uint8_t type = zfd::kTypeMoney,
                   std::uint16_t entryFlags = 0) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(type, value, 0);
    return main->StoreValue(field, row, cell, entryFlags, nullptr, 0, 0xFFFF, 0xFF);
  }
  zbsStatus Text(std::uint16_t field, std::uint16_t row, const char* text, std::uint8_t type = zfd::kTypeText) {
    zfdValueCell* cell = AllocValueCell();
    cell->Zero();
    const zbsStatus st = cell->SetText(type, text, 0, zfd::kDefaultHeap);
    // The cell has not reached StoreValue yet, so its contents and then the cell itself are given
    // back here.
    if (st != 0) {
      cell->Release();
      FreeValueCell(cell);
      return st;
    }
    return main->StoreValue(field, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF);
  }
  // Reads a table column from row 1 down. A row without an entry reads as 0, just like a stored 0,
  // so the tests store other amounts.
  std::vector<std::uint32_t> Column(std::uint16_t field, std::uint16_t rows) {
    std::vector<std::uint32_t> values;
    for (std::uint16_t r = 1; r <= rows; ++r) {
      zbsStatus st = 0;
      const ztfField* entry = main->GetField(&st, field, r, false);
      values.push_back(entry != nullptr ? entry->GetValue().GetPayload() : 0);
    }
    return values;
  }

  ztfForm* main = nullptr;
};

TEST_F(FormTables, RowsInUseFreeRowsAndRowForms) {
  ASSERT_EQ(Number(kAmt, 1, 100), 0);
  // Row 2 is skipped on purpose: the gap is what separates the used rows from the row count in the
  // checks below.
  ASSERT_EQ(Number(kAmt, 3, 300, zfd::kTypeMoney, ztfEntryFlag::kCalculated), 0);
  zbsStatus st = 0;
  EXPECT_EQ(main->GetRowState(&st, kDeps, 1), 1);
  EXPECT_EQ(main->GetRowState(&st, kDeps, 2), 0);
  EXPECT_EQ(main->GetFirstFreeRow(&st, kDeps), 2);
  // Two rows hold entries, 1 and 3, while GetRowCount answers 3 because it goes by the last used
  // row.
  EXPECT_EQ(main->GetUsedRowCount(&st, kDeps), 2);
  EXPECT_EQ(main->GetRowCount(&st, kDeps, 0), 3);
  EXPECT_EQ(main->GetRowCount(&st, kDeps, 1), 3);
  EXPECT_TRUE(main->RowHasCalculatedField(&st, kDeps, 3));
  EXPECT_FALSE(main->RowHasCalculatedField(&st, kDeps, 1));
  EXPECT_EQ(st, 0);

  // Both rows of FIXED used: no free row within its maximum.
  ASSERT_EQ(Number(kFix, 1, 1), 0);
  ASSERT_EQ(Number(kFix, 2, 2), 0);
  EXPECT_EQ(main->GetFirstFreeRow(&st, kFixed), 0);
  // Row 3 is past the two rows of FIXED: the state is 0, as for an unused row, and only the status
  // tells the two apart.
  EXPECT_EQ(main->GetRowState(&st, kFixed, 3), 0);
  EXPECT_EQ(st, zbs::kBadArgument);
  // The variable is checked for 0 again further down, so the expected error is cleared first.
  st = 0;

  // A row whose only content is its copy of the row form counts as used.
  ztfForm* item = Make("ITEM", 5);
  ASSERT_NE(item, nullptr);
  // The copy number of a row form is its row number: copy 5 of ITEM belongs to row 5.
  EXPECT_EQ(main->FindRowForm(&st, kDeps, 5), item);
  EXPECT_EQ(main->GetRowState(&st, kDeps, 5), 1);
  EXPECT_EQ(main->GetRowCount(&st, kDeps, 1), 5);
  // Rows 1 and 3 count for their amounts and row 5 for its form.
  EXPECT_EQ(main->GetUsedRowCountByKey(&st, zbsId8("DEPS")), 3);
  EXPECT_EQ(st, 0);
  // The answer 0 also stands for a full table, as with FIXED above. The status shows that here the
  // table does not exist.
  EXPECT_EQ(main->GetFirstFreeRowByKey(&st, zbsId8("NONE")), 0);
  EXPECT_EQ(st, zfd::kFieldNotFound);
  st = 0;

  // Rows the caller moved take their row forms along, each once.
  ztfForm* second = Make("ITEM", 2);
  // The pairs form a swap. Applied one after the other by current number, the first would bring
  // both forms to row 5 and the second would take both to row 2.
  ASSERT_EQ(main->ReassignRowCopies(kDeps, {{2, 5}, {5, 2}}), 0);
  EXPECT_EQ(main->FindRowForm(&st, kDeps, 2), item);
  EXPECT_EQ(main->FindRowForm(&st, kDeps, 5), second);
}

// The two row arguments are the first and last row to go, both included: of five rows, 2 and 3
// disappear and 4 and 5 become 2 and 3.
TEST_F(FormTables, DeletingRowsMovesTheRowsBelowUp) {
  for (std::uint16_t r = 1; r <= 5; ++r) ASSERT_EQ(Number(kAmt, r, r * 10u), 0);
  ASSERT_EQ(Text(kDesc, 4, "Fourth"), 0);
  // Objects attached to cells go with their rows, or with them when deleted.
  zbsStatus made = 0;
  // Attached to a row that is about to be deleted, so the pointer must not be used after
  // DeleteRows.
  auto* onDeleted = new zccPersistentBase(&made, main, kAmt, 2);
  auto* onMoved = new zccPersistentBase(&made, main, kDesc, 5);
  ASSERT_EQ(made, 0);
  (void)onDeleted;
  // A child form hung on AMT in row 4. Its parent row has to follow the entry to row 2.
  ztfForm* details = main->CreateChildForm(&made, zbsId8("DETAIL"), 0, kAmt, 4);
  ASSERT_NE(details, nullptr);
  Recorder heard;
  // Added only after the rows are filled, so the stores above are not recorded.
  ASSERT_EQ(main->AddListener(ztfEventKind::kAll, &heard), 0);
  ASSERT_EQ(main->DeleteRows(kDeps, 2, 3), 0);
  // 10, 20, 30, 40, 50 loses 20 and 30. Rows 4 and 5 have no entry left and read as 0.
  EXPECT_EQ(Column(kAmt, 5), (std::vector<std::uint32_t>{10, 40, 50, 0, 0}));
  zbsString name;
  ASSERT_EQ(main->GetRowName(name, zbsId8("DEPS"), 2), 0);
  EXPECT_STREQ(name.GetText(), "Fourth");
  // One event of each kind for the whole call, although two rows were deleted.
  EXPECT_EQ(heard.Rowkinds(), (std::vector<std::uint16_t>{22, 23}));
  // Row 2 is the first to go, row 4 the first to stay, and rows 4 and 5 make two rows to the end.
  EXPECT_EQ(heard.deleted, (std::vector<std::uint16_t>{2, 4, 2}));
  EXPECT_EQ(main->GetFieldObjectList()->GetCount(), 1);
  EXPECT_EQ(main->FindFieldObject(zccPersistentBase::kClassId, kDesc, 3), onMoved);
  // Field 0 asks about the whole row: the object found there is attached to DESC.
  EXPECT_TRUE(main->HasFieldObject(0, 3));
  // The old row 2 took its object with it. The details form now at AMT in row 2 is a child form
  // and does not count as a field object.
  EXPECT_FALSE(main->HasFieldObject(kAmt, 2));
  zbsStatus st = 0;
  EXPECT_EQ(details->GetParentRow(), 2);
  EXPECT_EQ(main->FindSupportingDetails(kAmt, 2, &st), details);
  EXPECT_EQ(main->GetRowCount(&st, kDeps, 0), 3);
  // The recorder is a local object, so it is taken off before it goes out of scope.
  EXPECT_EQ(main->RemoveListener(ztfEventKind::kAll, &heard), 0);
}

// Orders rows by AMT, smallest first. A row without an entry counts as 0, and the payload is read
// as signed so that negative amounts come before it.
struct ByAmount : ztfRowComparator {
  explicit ByAmount(ztfForm* f) : form(f) {}
  int CompareRows(std::uint16_t a, std::uint16_t b) override {
    zbsStatus st = 0;
    const ztfField* x = form->GetField(&st, kAmt, a, false);
    const ztfField* y = form->GetField(&st, kAmt, b, false);
    const auto vx = x ? static_cast<std::int32_t>(x->GetValue().GetPayload()) : 0;
    const auto vy = y ? static_cast<std::int32_t>(y->GetValue().GetPayload()) : 0;
    // Compared rather than subtracted, since the difference of two 32-bit amounts can overflow.
    return vx < vy ? -1 : vx > vy ? 1 : 0;
  }
  ztfForm* form;
};

// The amount 10 occurs twice and both must survive the sort. Which of the two rows comes first is
// not checked.
TEST_F(FormTables, SortingRowsKeepsThemAPermutation) {
  const std::uint32_t amounts[] = {30, 10, 50, 10, 20};
  for (std::uint16_t r = 1; r <= 5; ++r) ASSERT_EQ(Number(kAmt, r, amounts[r - 1]), 0);
  ASSERT_EQ(Text(kDesc, 3, "Fifty"), 0);
  ByAmount order(main);
  ASSERT_EQ(main->SortRows(kDeps, &order), 0);
  EXPECT_EQ(Column(kAmt, 5), (std::vector<std::uint32_t>{10, 10, 20, 30, 50}));
  // The other columns went with their rows.
  zbsString name;
  ASSERT_EQ(main->GetRowName(name, zbsId8("DEPS"), 5), 0);
  EXPECT_STREQ(name.GetText(), "Fifty");
  // Row 1 now holds an amount of 10 whose row has no DESC entry, so the name falls back to the
  // default.
  ASSERT_EQ(main->GetRowName(name, zbsId8("DEPS"), 1), 0);
  EXPECT_STREQ(name.GetText(), "Untitled");
  // FIXED has no naming field.
  ASSERT_EQ(main->GetRowName(name, zbsId8("FIXED"), 1), 0);
  EXPECT_STREQ(name.GetText(), "Untitled");
}

TEST_F(FormTables, ReferencesAndEntries) {
  ztfForm* other = Make("OTHER", 2);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(main->SetReference(kRef, 1, other), 0);
  zbsStatus st = 0;
  EXPECT_EQ(main->GetReferencedForm(&st, kRef, 1), other);
  // A reference field holds the copy number of the form it points to, here 2.
  EXPECT_EQ(main->GetField(&st, kRef, 1, false)->GetValue().GetPayload(), 2u);
  EXPECT_EQ(main->SetReference(kAmt, 1, other), ztf::kNotReference);
  ASSERT_EQ(main->SetReference(kRef, 1, nullptr), 0);
  EXPECT_EQ(main->GetReferencedForm(&st, kRef, 1), nullptr);

  ASSERT_EQ(Text(kName, 0, "Pat"), 0);
  ASSERT_EQ(Number(kFix, 2, 7), 0);
  zfdValueCell* cell = main->GetValueCellByKey(&st, zbsId8("NAME"), 0, false);
  ASSERT_NE(cell, nullptr);
  zbsString text;
  (void)cell->GetText(text);
  EXPECT_STREQ(text.GetText(), "Pat");
  // The cell handed out is the caller's to give back: first its contents, then the cell.
  cell->Release();
  FreeValueCell(cell);

  // Walking the entries needs the form locked.
  std::uint16_t walk = 0, field = 0, row = 0;
  ztfField* entry = nullptr;
  // False is also the normal end of a walk, so a caller has to look at the status as well.
  EXPECT_FALSE(main->NextEntry(&st, &field, &row, &entry, &walk));
  EXPECT_EQ(st, ztf::kFormNotLocked);
  st = 0;
  main->StartEntryWalk();
  std::vector<std::string> shown;
  ztfDisplayEntry record;
  while (main->NextDisplayEntry(&st, &record)) {
    // The key is eight bytes filled up with blanks, hence the fixed length. Outside a table the
    // label can be null, which must not reach the string operator.
    shown.push_back(std::string(record.key.GetBytes(), 8) + "/" + (record.rowLabel.GetText() ? record.rowLabel.GetText() : ""));
  }
  EXPECT_EQ(st, 0);
  // REF in row 1 is missing because setting its reference to null also removed the entry. FIX was
  // stored in row 2, whose label is B.
  EXPECT_EQ(shown, (std::vector<std::string>{"NAME    /", "FIX     /B"}));
}

// Writes each place as field/row, table and group head. Running off the end gives status 0 with
// found 0. An error also ends the loop, and shows only as a shorter list.
std::vector<std::string> Walk(ztfFieldCursor& cursor) {
  std::vector<std::string> places;
  ztfCursorPlace place;
  for (zbsStatus st = cursor.MoveFirst(&place); st == 0 && place.found; st = cursor.MoveNext(&place)) {
    places.push_back(std::to_string(place.field) + "/" + std::to_string(place.row) + " t" +
                     std::to_string(place.table) + " h" + std::to_string(place.head));
  }
  return places;
}

TEST_F(FormTables, TheCursorWalksTheFieldOrder) {
  ztfFieldCursor cursor(main, nullptr);
  // DEPS is open-ended and empty: one row. FIXED has two.
  const std::vector<std::string> all = {"1/0 t0 h0", "2/1 t1 h0", "3/1 t1 h0", "4/1 t1 h0", "5/1 t2 h0", "5/2 t2 h0",
                                        "6/0 t0 h6", "7/0 t0 h6", "8/0 t0 h6", "9/0 t0 h6", "10/0 t0 h0"};
  EXPECT_EQ(Walk(cursor), all);

  ASSERT_EQ(Number(kAmt, 2, 5), 0);
  std::vector<std::string> twoRows = Walk(cursor);
  // DEPS now shows rows 1 and 2, and one more row of DESC, AMT and REF makes three more places.
  EXPECT_EQ(twoRows.size(), all.size() + 3);
  // The walk goes row by row: place 0 is NAME, places 1 to 3 are row 1, and place 4 opens row 2
  // with DESC.
  EXPECT_EQ(twoRows[4], "2/2 t1 h0");

  ztfCursorPlace place;
  ASSERT_EQ(cursor.MoveLast(&place), 0);
  // NOTE, AGE, BORN and PICK have higher numbers but are not in the field order, so TOTAL is last.
  EXPECT_EQ(place.field, kTotal);
  ASSERT_EQ(cursor.MovePreviousBefore(kG1, 0, &place), 0);
  EXPECT_EQ(place.field, kFix);
  EXPECT_EQ(place.row, 2);
  // REF ends row 1, and the walk goes on in row 2 because the amount stored above puts that row in
  // use.
  ASSERT_EQ(cursor.MoveNextAfter(kRef, 1, &place), 0);
  EXPECT_EQ(place.field, kDesc);
  EXPECT_EQ(place.row, 2);
  ASSERT_EQ(cursor.MovePreviousBefore(kName, 0, &place), 0);
  // Nothing lies before the first field: that is found 0, not an error status.
  EXPECT_EQ(place.found, 0);

  // An entry mask finds the overriding field, and nothing without one.
  ztfFlagFilter overrides(main, 0, ztfEntryFlag::kOverride);
  ASSERT_EQ(cursor.Attach(main, &overrides), 0);
  ASSERT_EQ(cursor.MoveFirst(&place), 0);
  EXPECT_EQ(place.found, 0);
  ASSERT_EQ(Number(kTotal, 0, 1, zfd::kTypeMoney, ztfEntryFlag::kOverride), 0);
  ASSERT_EQ(cursor.MoveFirst(&place), 0);
  EXPECT_EQ(place.found, 1);
  EXPECT_EQ(place.field, kTotal);
  ASSERT_EQ(cursor.MoveNext(&place), 0);
  EXPECT_EQ(place.found, 0);
  // Both masks 0: every field, with or without an entry.
  overrides.SetMasks(0, 0);
  EXPECT_EQ(Walk(cursor), twoRows);
}

TEST_F(FormTables, EntriesAreCheckedAgainstTheStoredLimits) {
  struct Case {
    std::uint16_t field;
    std::uint8_t type;
    const char* text;
    std::uint32_t number;
    zbsStatus limits;
    zbsStatus allowed;
  } cases[] = {
      {kNote, zfd::kTypeText, "Hello", 0, 0, 0},     // exactly the maximum length
      {kNote, zfd::kTypeText, "Hello!", 0, ztf::kLongerThanField, 0},
      {kAge, zfd::kTypeInteger, nullptr, 18, 0, 0},
      {kAge, zfd::kTypeInteger, nullptr, 17, ztf::kBelowMinimum, 0},
      {kAge, zfd::kTypeInteger, nullptr, 100, ztf::kAboveMaximum, 0},
      {kTotal, zfd::kTypeMoney, nullptr, 999999, 0, 0},  // no record: passes
      {kPick, zfd::kTypeText, "M", 0, 0, 0},
      {kPick, zfd::kTypeText, "X", 0, 0, ztf::kNotAllowedValue},
  };
  for (const Case& c : cases) {
    zfdValueCell cell;
    cell.Zero();
    if (c.text != nullptr) {
      ASSERT_EQ(cell.SetText(c.type, c.text, 0, zfd::kDefaultHeap), 0);
    } else {
      cell.Init(c.type, c.number, 0);
    }
    ztfField entry;
    entry.Init();
    // Both checks are given the form and look the field up by this number, so it is set before
    // them.
    entry.SetIdentity(c.field, 0, 0);
    ASSERT_EQ(entry.SetValue(cell, zfd::kDefaultHeap), 0);
    zbsStatus st = 0;
    entry.CheckLimits(&st, main);
    EXPECT_EQ(st, c.limits) << c.field << " " << (c.text ? c.text : "");
    // Cleared between the checks, so that a limit error is not taken for the answer of the second
    // one.
    st = 0;
    entry.CheckAllowedValues(&st, main);
    EXPECT_EQ(st, c.allowed) << c.field << " " << (c.text ? c.text : "");
    // This entry belongs to no form, so the test releases its value and the cell itself.
    entry.GetValue().Release();
    cell.Release();
  }

  // A stored date text that does not read as a date.
  zfdValueCell date;
  date.Init(zfd::kTypeDate, 0, 0);
  // StoreText takes the ten characters as they are, although there is no month 13 or day 45. The
  // error comes only from CheckDateText.
  ASSERT_EQ(date.StoreText("13/45/1998", 10, zfd::kDefaultHeap), 0);
  ztfField entry;
  entry.Init();
  entry.SetIdentity(kBorn, 0, 0);
  ASSERT_EQ(entry.SetValue(date, zfd::kDefaultHeap), 0);
  zbsStatus st = 0;
  entry.CheckDateText(&st);
  EXPECT_NE(st, 0);
  entry.GetValue().Release();
  date.Release();
  ASSERT_EQ(date.SetText(zfd::kTypeDate, "12/25/1998", 0, zfd::kDefaultHeap), 0);
  entry.Init();
  ASSERT_EQ(entry.SetValue(date, zfd::kDefaultHeap), 0);
  st = 0;
  entry.CheckDateText(&st);
  EXPECT_EQ(st, 0);
  entry.GetValue().Release();
  date.Release();

  // The value store marks a value that fails its checks.
  ASSERT_EQ(Number(kAge, 0, 17, zfd::kTypeInteger), 0);
  st = 0;
  // 17 is below the minimum of 18, yet the store succeeds and keeps the value. The error flag is
  // the only sign, and storing 40 removes it.
  EXPECT_EQ(main->GetField(&st, kAge, 0, false)->GetValue().GetFlags() & zfd::kFlagError, zfd::kFlagError);
  ASSERT_EQ(Number(kAge, 0, 40, zfd::kTypeInteger), 0);
  EXPECT_EQ(main->GetField(&st, kAge, 0, false)->GetValue().GetFlags() & zfd::kFlagError, 0);

  // A field the definition lacks.
  entry.Init();
  entry.SetIdentity(99, 0, 0);
  st = 0;
  entry.CheckAllowedValues(&st, main);
  EXPECT_EQ(st, zfd::kFieldNotFound);
}

// Gives name and copy number of each form in order. It begins with First, so an iterator can be
// listed again from the start. The buffer holds an eight-character key and its end.
std::vector<std::string> Names(ztfFormIterator& it) {
  std::vector<std::string> names;
  for (ztfFormBase* f = it.First(); f != nullptr; f = it.Next()) {
    char buffer[9];
    names.push_back(std::string(f->GetNameKey().GetText(buffer)) + std::to_string(f->GetCopyNumber()));
  }
  return names;
}

TEST_F(FormTables, TheIteratorFiltersAndSortsForms) {
  ztfForm* others[3] = {Make("OTHER", 1), Make("OTHER", 2), Make("OTHER", 3)};
  zbsStatus st = 0;
  ASSERT_NE(main->CreateChildForm(&st, zbsId8("KID"), 0, 0, 0), nullptr);
  const char* texts[3] = {"10", "9", "9.5"};
  // Only copy 2 gets a value other than zero. The zeros of copies 1 and 3 are stored too, so the
  // field filter has to look at the value.
  const std::uint32_t flags[3] = {0, 5, 0};
  for (int i = 0; i < 3; ++i) {
    zfdValueCell* cell = AllocValueCell();
    cell->Zero();
    ASSERT_EQ(cell->SetText(zfd::kTypeText, texts[i], 0, zfd::kDefaultHeap), 0);
    ASSERT_EQ(others[i]->StoreValue(1, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
    cell = AllocValueCell();
    cell->Init(zfd::kTypeInteger, flags[i], 0);
    ASSERT_EQ(others[i]->StoreValue(2, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }

  // No restrictions: every form of kinds 1 and 2, with descendants all.
  ztfFormIterator top(&st, set, 0, 0, 0, 0, {});
  EXPECT_EQ(Names(top), (std::vector<std::string>{"MAIN0", "OTHER1", "OTHER2", "OTHER3"}));
  ztfFormIterator every(&st, set, 1, 0, 0, 0, {});
  EXPECT_EQ(every.First() != nullptr ? every.GetCount() : 0, 5);
  // Mode 1 puts each form after its top-level form.
  ztfFormIterator grouped(&st, set, 1, 1, 0, 0, {});
  EXPECT_EQ(Names(grouped), (std::vector<std::string>{"MAIN0", "KID1", "OTHER1", "OTHER2", "OTHER3"}));
  // Kind 4 only, and the children of a form.
  ztfFormIterator::Conditions kids;
  kids.kindMask = 4;
  ztfFormIterator children(&st, set, 1, 0, 0, 0, kids);
  EXPECT_EQ(Names(children), (std::vector<std::string>{"KID1"}));
  // Made over a form instead of the form set, the iterator lists what is below that form and not
  // the form itself.
  ztfFormIterator below(&st, main, 1, 0, 0, 0, {});
  EXPECT_EQ(Names(below), (std::vector<std::string>{"KID1"}));

  // A field key passes only forms whose field holds a non-zero value.
  const zbsId8 other("OTHER");
  const zbsId8 flag("FLAG");
  ztfFormIterator::Conditions flagged;
  // Conditions holds pointers to the keys, so both are named variables that live on while the
  // iterators use them.
  flagged.nameKey = &other;
  flagged.fieldKey = &flag;
  ztfFormIterator set2(&st, set, 0, 0, 0, 0, flagged);
  EXPECT_EQ(Names(set2), (std::vector<std::string>{"OTHER2"}));

  // Sorted by the number in a field: 9 before 9.5 before 10.
  ztfFormIterator::Conditions onlyOther;
  onlyOther.nameKey = &other;
  ztfFormIterator sorted(&st, set, 0, 0, 1, 0, onlyOther);
  // As text "10" would come first. Compared as numbers, 9, 9.5 and 10 give copies 2, 3 and 1.
  EXPECT_EQ(Names(sorted), (std::vector<std::string>{"OTHER2", "OTHER3", "OTHER1"}));
  // SeekTo also moves the iterator: Next goes on from OTHER3 to OTHER1 and then ends.
  EXPECT_EQ(sorted.SeekTo(others[2]), others[2]);
  EXPECT_EQ(sorted.Next(), others[0]);
  EXPECT_EQ(sorted.Next(), nullptr);
  // MAIN is shut out by the name condition, so it cannot be found. That is a null answer with the
  // status still 0.
  EXPECT_EQ(sorted.SeekTo(main), nullptr);
  EXPECT_EQ(st, 0);
}

}  // namespace
