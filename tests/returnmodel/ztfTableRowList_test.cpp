#include "returnmodel/model/ztfTableRowList.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/support/library_fixture.h"
#include "foundation/zbsStreamReader.h"
#include "memstream.h"

namespace {

using memstream::Bytes;

// A form with an open-ended table in each directory part, a table of five
// fixed rows and an open-ended table without key.
const char* const kRowsLibrary = R"(
file "ROWS.FL1"
  group
    formset US1040
      number 1
    end
  end
  group
    form ROWS
      set US1040 1
      number 1
    end
    block 1900 fields
      field NAME type 7
      field DESC type 7 attr 0x40
      field AMT type 11 attr 0x40
      field FIX type 11 attr 0x40
      field NOKEY type 11 attr 0x40
      field MORE type 11 attr 0x40
    end
    block 2000 tables
      table DEPS first 2 last 3 word12 0xFFF0 word14 '1'
      table FIXED first 4 last 4 word12 5 word14 'A'
      table "        " first 5 last 5 word12 0xFFF0
    end
    block 2001 tables
      table MORE first 6 last 6 word12 0xFFF0
    end
  end
end
)";

// A form whose rows in use are a set per table.
class RowsForm : public ztfRowListOwner {
 public:
  explicit RowsForm(zfdFormDef* d) : definition(d) {}
  zfdFormDef* GetRowListDefinition() override { return definition; }
  std::uint16_t GetRowState(zbsStatus* status, std::uint16_t table, std::uint16_t row) override {
    if (locks > 0) ++lockedQueries;
    if (row > 100) {
      *status = zbs::kBadArgument;
      return 0;
    }
    return used[table].count(row) ? 1 : 0;
  }
  std::uint16_t GetRowCount(zbsStatus*, std::uint16_t table, std::uint16_t mode) override {
    EXPECT_EQ(mode, 1);
    return used[table].empty() ? 0 : *used[table].rbegin();
  }
  zbsStatus LockRows() override {
    if (lockStatus != 0) return lockStatus;
    ++locks;
    return 0;
  }
  void UnlockRows() override { --locks; }

  zfdFormDef* definition;
  std::map<std::uint16_t, std::set<std::uint16_t>> used;
  int locks = 0;
  int lockedQueries = 0;
  zbsStatus lockStatus = 0;
};

class TableRowList : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override { OpenFixtureText(); }
  void OpenFixtureText() {
    folder.Build({fltest::LibraryFolder::Inline(kRowsLibrary)});
    zbsStatus status = 0;
    library = folder.Load({""}, &status);
    ASSERT_EQ(status, 0);
    set = library->FindForm("US1040");
    ASSERT_NE(set, nullptr);
  }
};

std::string Key(const ztfTableRowRecord* r) { return std::string(r->GetKey().GetBytes(), 8); }

TEST_F(TableRowList, FormsKeepTheirOpenEndedTablesOnly) {
  RowsForm form(Form("ROWS"));
  ztfTableRowList list;
  ASSERT_EQ(list.BuildForForm(&form), 0);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(Key(list.GetAt(0)), "DEPS    ");
  EXPECT_EQ(list.GetAt(0)->GetTableIndex(), 1);
  EXPECT_EQ(list.GetAt(0)->GetFirstField(), 2);
  EXPECT_EQ(list.GetAt(0)->GetLastField(), 3);
  EXPECT_EQ(list.GetAt(0)->GetRowLimit(), 0xFFF0);
  EXPECT_EQ(list.GetAt(0)->GetOwner(), &form);
  EXPECT_EQ(Key(list.GetAt(1)), "MORE    ");
  EXPECT_EQ(list.GetAt(1)->GetTableIndex(), 4);
  EXPECT_EQ(list.GetOwner(), &form);

  EXPECT_EQ(list.FindByIndex(4), list.GetAt(1));
  EXPECT_EQ(list.FindByIndex(2), nullptr);
  EXPECT_EQ(list.FindByIndex(0), nullptr);
  EXPECT_EQ(list.FindByKey(zbsId8("DEPS")), list.GetAt(0));
  EXPECT_EQ(list.FindTableOfField(3), list.GetAt(0));
  EXPECT_EQ(list.FindTableOfField(4), nullptr);
  EXPECT_EQ(list.FindTableOfField(0), nullptr);

  // From the definition alone: every table with a key, no form.
  ASSERT_EQ(list.BuildForDefinition(Form("ROWS")), 0);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(Key(list.GetAt(1)), "FIXED   ");
  EXPECT_EQ(list.GetAt(1)->GetRowLimit(), 5);
  EXPECT_EQ(list.GetOwner(), nullptr);
  EXPECT_EQ(list.GetAt(0)->GetOwner(), nullptr);

  // Without a form, or a form without definition: an empty list without form.
  ASSERT_EQ(list.BuildForForm(&form), 0);
  RowsForm bare(nullptr);
  EXPECT_EQ(list.BuildForForm(&bare), zfd::kFormNotFound);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetOwner(), nullptr);
  EXPECT_EQ(list.BuildForForm(nullptr), zbs::kNullItem);
  EXPECT_EQ(list.BuildForDefinition(nullptr), zbs::kNullItem);
}

TEST_F(TableRowList, UsedRowsFollowTheRowsInUse) {
  RowsForm form(Form("ROWS"));
  ztfTableRowList list;
  ASSERT_EQ(list.BuildForForm(&form), 0);
  zbsStatus st = 0;

  form.used[1] = {1, 3};
  EXPECT_EQ(list.NoteRow(2, 3), 0);
  EXPECT_EQ(list.GetUsedRows(&st, 1), 3);
  EXPECT_EQ(list.NoteRow(3, 1), 0);  // below the used rows: nothing
  EXPECT_EQ(list.GetUsedRows(&st, 1), 3);
  EXPECT_EQ(form.lockedQueries, 0);

  // Row 3 cleared: the used rows drop to the next lower row in use, under
  // the form's lock, and to 0 when none is left.
  form.used[1] = {1};
  EXPECT_EQ(list.NoteRowByKey(zbsId8("DEPS"), 3), 0);
  EXPECT_EQ(list.GetUsedRows(&st, 1), 1);
  EXPECT_EQ(form.lockedQueries, 2);  // rows 2 and 1
  form.used[1] = {};
  EXPECT_EQ(list.NoteRow(2, 1), 0);
  EXPECT_EQ(list.GetUsedRows(&st, 1), 0);
  EXPECT_EQ(form.locks, 0);

  // Row 0, a field in no listed table and an unknown key do nothing.
  EXPECT_EQ(list.NoteRow(2, 0), 0);
  EXPECT_EQ(list.NoteRow(4, 2), 0);
  EXPECT_EQ(list.NoteRowByKey(zbsId8("FIXED"), 2), 0);
  // The form's failure comes back.
  EXPECT_EQ(list.NoteRow(6, 101), zbs::kBadArgument);

  EXPECT_EQ(list.SetUsedRowsAtLeast(zbsId8("MORE"), 7), 0);
  EXPECT_EQ(list.SetUsedRowsAtLeast(zbsId8("MORE"), 2), 0);
  EXPECT_EQ(list.GetUsedRows(&st, 4), 7);
  EXPECT_EQ(list.SetUsedRowsAtLeast(zbsId8("FIXED"), 2), zfd::kFieldNotFound);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(list.GetUsedRows(&st, 2), 0);
  EXPECT_EQ(st, zfd::kFieldNotFound);

  // A form whose values cannot be locked: counting down answers the
  // failure, asks for no row and keeps the used rows.
  form.used[1] = {1, 3};
  EXPECT_EQ(list.NoteRow(2, 3), 0);
  form.used[1] = {1};
  form.lockStatus = zfd::kHeapLockFailed;
  const int queried = form.lockedQueries;
  EXPECT_EQ(list.NoteRow(2, 3), zfd::kHeapLockFailed);
  EXPECT_EQ(form.lockedQueries, queried);
  zbsStatus used = 0;
  EXPECT_EQ(list.GetUsedRows(&used, 1), 3);
  EXPECT_EQ(form.locks, 0);
  form.lockStatus = 0;

  // Refresh: mode 1 takes the form's count; otherwise the used rows come
  // down to the highest row in use.
  form.used[1] = {2, 6};
  form.used[4] = {4};
  EXPECT_EQ(list.Refresh(1), 0);
  EXPECT_EQ(list.GetUsedRows(&st, 1), 6);
  EXPECT_EQ(list.GetUsedRows(&st, 4), 4);
  form.used[1] = {2};
  EXPECT_EQ(list.Refresh(0), 0);
  EXPECT_EQ(list.GetUsedRows(&st, 1), 2);

  // Records without a form cannot ask for rows.
  ASSERT_EQ(list.BuildForDefinition(Form("ROWS")), 0);
  EXPECT_EQ(list.NoteRow(2, 1), zbs::kNullItem);
  EXPECT_EQ(list.Refresh(0), zbs::kNullItem);
}

TEST_F(TableRowList, WrittenListsReadBackInOrder) {
  RowsForm form(Form("ROWS"));
  ztfTableRowList list;
  ASSERT_EQ(list.BuildForForm(&form), 0);
  ASSERT_EQ(list.SetUsedRowsAtLeast(zbsId8("DEPS"), 0x0203), 0);
  memstream::Out out;
  ASSERT_EQ(list.Write(&out), 0);
  const Bytes bytes = out.Data();
  const Bytes expected = {213, 0, 2,                                                    // list, count
                          0, 4, 'D', 'E', 'P', 'S',                                     // key
                          212, 0, 1, 0, 2, 0, 3, 0xFF, 0xF0, 2, 3,                      // record
                          0, 4, 'M', 'O', 'R', 'E', 212, 0, 4, 0, 6, 0, 6, 0xFF, 0xF0, 0, 0};
  EXPECT_EQ(bytes, expected);

  auto read = [&](ztfTableRowList& into, Bytes b, std::uint16_t order = 0) {
    b.push_back(0xC1);  // what follows in a form record
    memstream::In in(b);
    zbsStatus st = 0;
    zbsSwapStreamReader reader(&st, &in, order);
    return into.Read(&reader);
  };
  RowsForm other(Form("ROWS"));
  ztfTableRowList back;
  back.SetOwner(&other);
  ASSERT_EQ(read(back, bytes), 0);
  ASSERT_EQ(back.GetCount(), 2);
  for (std::uint16_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Key(back.GetAt(i)), Key(list.GetAt(i)));
    EXPECT_EQ(back.GetAt(i)->GetTableIndex(), list.GetAt(i)->GetTableIndex());
    EXPECT_EQ(back.GetAt(i)->GetLastField(), list.GetAt(i)->GetLastField());
    EXPECT_EQ(back.GetAt(i)->GetRowLimit(), list.GetAt(i)->GetRowLimit());
    EXPECT_EQ(back.GetAt(i)->GetUsedRows(), list.GetAt(i)->GetUsedRows());
    EXPECT_EQ(back.GetAt(i)->GetOwner(), &other);
  }

  // The other byte order reverses the words.
  ASSERT_EQ(read(back, {213, 1, 0, 1, 0, 'X', 212, 5, 0, 1, 0, 1, 0, 0xF0, 0xFF, 9, 0}, 1), 0);
  ASSERT_EQ(back.GetCount(), 1);
  EXPECT_EQ(Key(back.GetAt(0)), "X       ");
  EXPECT_EQ(back.GetAt(0)->GetTableIndex(), 5);
  EXPECT_EQ(back.GetAt(0)->GetUsedRows(), 9);

  struct Case {
    const char* name;
    Bytes bytes;
    zbsStatus expected;
  } cases[] = {
      {"list byte", {212, 0, 0}, ztf::kBadRecordTag},
      {"record byte", {213, 0, 1, 0, 0, 213, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5}, ztf::kBadRecordTag},
      {"key of nine", {213, 0, 1, 0, 9, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, ztf::kBadRecordTag},
      {"cut short", {213, 0, 2, 0, 0, 212, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5}, zbs::kReadFailed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(back, c.bytes), c.expected) << c.name;
    EXPECT_EQ(back.GetCount(), 0) << c.name;
  }
}

}  // namespace
