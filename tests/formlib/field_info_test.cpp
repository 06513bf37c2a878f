// Field descriptions and the field queries of a form definition, read from a
// compiled fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdFieldInfo.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::LibraryFolder;
using fltest::Str;

class FieldInfo : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override {
    OpenFixture("field_info.formlib");
    // A failed ASSERT in OpenFixture returns only from that function, so without this check the
    // next line would use `set` even though opening had failed.
    if (HasFatalFailure()) return;
    form = set->Find("FORMF");
    ASSERT_NE(form, nullptr);
  }

  // Found through the form set and not owned here: no test deletes it.
  zfdFormDef* form = nullptr;
};

TEST_F(FieldInfo, PlainFieldAndLockBalance) {
  zfdFieldInfo info;
  ASSERT_EQ(form->GetFieldInfo(2, info), 0);
  // Keys are eight bytes padded with blanks, so "L12A" is followed by four of them. The length is
  // passed explicitly so that nothing depends on a terminating zero.
  EXPECT_EQ(std::string(info.GetKey().GetBytes(), 8), "L12A    ");
  EXPECT_EQ(info.GetIndex(), 2);
  EXPECT_EQ(Str(info.GetLabel()), "Line 12a");
  EXPECT_EQ(info.GetKind(), 12);
  EXPECT_EQ(info.GetAttribute(), 3);
  EXPECT_EQ(info.GetAttributes(), 0x12305u);
  EXPECT_EQ(info.IsExtension(), 0);
  EXPECT_EQ(info.IsKind3(), 0);
  EXPECT_EQ(info.IsInTable(), 0);
  // Tables are numbered from 1, so 0 means the field is in no table. The row label queries then
  // return 0 as well, whatever row is asked for.
  EXPECT_EQ(info.GetTableIndex(), 0);
  EXPECT_EQ(info.GetFirstRowLabel(), 0);
  EXPECT_EQ(info.RowLabelChar(3), 0);
  EXPECT_EQ(info.RowNumberFromLabel(3), 0);
  // Every query releases what it locked.
  EXPECT_EQ(form->GetFieldDirectory().GetLockCount(), 0);
  EXPECT_EQ(form->GetTableDirectory().GetLockCount(), 0);

  zbsStatus status = 0;
  // The constructors report through the status they are given instead of a return value, so the
  // status has to be checked before the object is used.
  zfdFieldInfo kind3(&status, form, zbsId8("NOTE"));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kind3.GetIndex(), 3);
  EXPECT_EQ(kind3.IsKind3(), 1);
}

TEST_F(FieldInfo, TableFieldsAndRowLabels) {
  // Letter labels in the base table, digit labels in the extension's.
  zbsStatus status = 0;
  // The explicit type selects the constructor that takes a field number rather than a key.
  zfdFieldInfo letters(&status, form, std::uint16_t{5});
  ASSERT_EQ(status, 0);
  EXPECT_EQ(letters.IsInTable(), 1);
  EXPECT_EQ(letters.GetTableIndex(), 1);
  EXPECT_EQ(letters.GetTableRowLimit(), 77);
  EXPECT_EQ(letters.GetTableFirst(), 4);
  EXPECT_EQ(letters.GetTableLast(), 5);
  EXPECT_EQ(letters.GetFirstRowLabel(), 'A');
  EXPECT_TRUE(letters.IsRowLabelNonDigit());
  EXPECT_EQ(letters.RowLabelChar(1), 'A');
  // A row's label is the first label plus the row number less one, so row 3 is 'A' + 2 = 'C'.
  EXPECT_EQ(letters.RowLabelChar(3), 'C');
  // The label's character is measured from '1' even when labels are letters: 'A' is 65 and '1' is
  // 49, so 65 - 49 + 1 = 17. Only with labels starting at '1' does the result equal the row
  // number, as in the digit table below.
  EXPECT_EQ(letters.RowNumberFromLabel(1), 17);  // 'A' counted from '1'

  zfdFieldInfo digits;
  ASSERT_EQ(form->FillFieldInfoByKey(zbsId8("SCHED"), digits), 0);
  EXPECT_EQ(digits.GetIndex(), 6);
  EXPECT_EQ(digits.IsExtension(), 1);
  EXPECT_EQ(digits.GetAttribute(), 0);  // extension records read display kind 0
  EXPECT_EQ(digits.GetTableIndex(), 2);
  EXPECT_EQ(digits.GetTableRowLimit(), 5);
  EXPECT_EQ(digits.GetTableFirst(), 6);
  EXPECT_FALSE(digits.IsRowLabelNonDigit());
  EXPECT_EQ(digits.RowLabelChar(2), '2');
  EXPECT_EQ(digits.RowNumberFromLabel(1), 1);
  EXPECT_EQ(digits.RowNumberFromLabel(4), 4);
}

TEST_F(FieldInfo, MissingFieldsAndNullDefinition) {
  zfdFieldInfo info;
  // Field 5 lies in a table and has row labels, so the object starts out filled and anything not
  // cleared by the next query would be seen.
  ASSERT_EQ(form->GetFieldInfo(5, info), 0);
  // A number without a record keeps the number and clears the rest.
  EXPECT_EQ(form->GetFieldInfo(40, info), 0);
  EXPECT_EQ(info.GetIndex(), 40);
  EXPECT_TRUE(info.GetKey().IsBlank());
  EXPECT_EQ(info.GetKind(), 0);
  EXPECT_EQ(info.GetAttributes(), 0u);
  EXPECT_EQ(info.GetTableIndex(), 0);
  EXPECT_EQ(info.GetFirstRowLabel(), 0);

  // A missing key is an error, while a missing number was not. The index also falls back to 0
  // here, from the 40 it held before.
  EXPECT_EQ(form->FillFieldInfoByKey(zbsId8("NOSUCH"), info), zfd::kFieldNotFound);
  EXPECT_EQ(info.GetIndex(), 0);
  // The failed lookup has to release its locks too.
  EXPECT_EQ(form->GetFieldDirectory().GetLockCount(), 0);

  zbsStatus status = 0;
  zfdFieldInfo byIndex(&status, nullptr, std::uint16_t{1});
  EXPECT_EQ(status, zbs::kNullItem);
  // A set status is left alone.
  zfdFieldInfo skipped(&status, form, zbsId8("L12A"));
  EXPECT_EQ(status, zbs::kNullItem);
  EXPECT_EQ(skipped.GetIndex(), 0);
  // Without this reset the next constructor would do nothing, and the check after it would pass on
  // the old status.
  status = 0;
  zfdFieldInfo byKey(&status, nullptr, zbsId8("L12A"));
  EXPECT_EQ(status, zbs::kNullItem);
}

TEST_F(FieldInfo, KindNamesAndPrecedingChoiceField) {
  // Field 3 exists but its kind has no name, while field 9 has no record at all; the two cases
  // give different statuses.
  struct Case {
    std::uint16_t field;
    zbsStatus status;
    const char* name;
  } cases[] = {{2, 0, "ITEMD"}, {5, 0, "ITEM"}, {6, 0, "ITEMI"}, {3, zfd::kUnknownItemKind, ""}, {9, zfd::kFieldNotFound, ""}};
  for (const Case& c : cases) {
    // The name starts as "X", so a failed call must blank it rather than leave it as it was.
    zbsId8 name("X");
    EXPECT_EQ(form->GetFieldKindName(c.field, &name), c.status) << c.field;
    EXPECT_EQ(name, zbsId8(c.name)) << c.field;
  }

  // The search includes the starting field itself: starting at 4 finds 4 and starting at 1 finds
  // 1. From 6 it goes back to 4, and from 3 back to 1.
  struct Choice {
    std::uint16_t start;
    zbsStatus status;
    std::uint16_t kind, index;
  } choices[] = {{6, 0, 2, 4}, {4, 0, 2, 4}, {3, 0, 1, 1}, {1, 0, 1, 1}, {7, zfd::kFieldNotFound, 0, 0}};
  for (const Choice& c : choices) {
    // Starting both values at 9 shows that a failed search sets them to 0 instead of leaving them
    // untouched.
    std::uint16_t kind = 9, index = 9;
    EXPECT_EQ(form->FindPrecedingChoiceField(c.start, &kind, &index), c.status) << c.start;
    EXPECT_EQ(kind, c.kind) << c.start;
    EXPECT_EQ(index, c.index) << c.start;
  }
  EXPECT_EQ(form->GetFieldDirectory().GetLockCount(), 0);
}

}  // namespace

namespace {

// Labels handed to a receiver, and the eight bytes block 2150 keeps for a
// table, found by the table record's word at byte 8 (its first field).
TEST(FormDefinition, LabelReceiverAndTableValues) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Inline(R"(
file "T.FL1"
  group
    formset S
      number 1
    end
  end
  group
    form F
      set S 1
      number 1
      kind 1
    end
    block 1900 fields
      field PAYER type 7
      field R1 type 12
      field R2 type 12
      field Q1 type 12
    end
    block 2000 tables
      table ROWS first 2 last 3 word12 5 word14 '1'
      table MORE first 4 last 4 word12 2 word14 'A'
    end
    block 2100 labels
      label 1 "Name of payer"
    end
    block 2150 table kind 0 keyed
      record word 2 key LINKED
    end
  end
end
)")});
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);
  ASSERT_EQ(status, 0);
  zfdFormDef* form = library->FindForm("S")->Find("F");
  ASSERT_NE(form, nullptr);

  std::vector<std::string> heard;
  // The text is copied during the call, so the test doesn't depend on how long the label passed in
  // stays alive.
  auto receiver = [&heard](const zbsString& label) { heard.emplace_back(label.GetText()); };
  EXPECT_EQ(form->PassFieldLabel(zbsId8("PAYER"), receiver), 0);
  EXPECT_EQ(form->PassFieldLabel(zbsId8("R2"), receiver), 0);  // no label: the key as a label
  EXPECT_EQ(heard, (std::vector<std::string>{"Name of payer", "R2"}));

  std::uint8_t value[8] = {};
  // Table 1 is ROWS, whose first field is 2. That number selects the record `word 2` in block
  // 2150, and its key LINKED comes back as eight bytes with two blanks at the end.
  ASSERT_EQ(form->GetTableValue(1, value), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(value), 8), "LINKED  ");
  std::uint8_t byKey[8] = {};
  // The key ROWS leads to the same table as number 1, so both ways must give the same bytes; a
  // separate buffer keeps the earlier result from hiding a call that writes nothing.
  ASSERT_EQ(form->GetTableValueByKey(zbsId8("ROWS"), byKey), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(byKey), 8), "LINKED  ");
  EXPECT_EQ(form->GetTableValue(2, value), zfd::kNotFound);  // no record for field 4
  EXPECT_EQ(form->GetTableValue(3, value), zfd::kNotFound);  // no such table
  EXPECT_EQ(form->GetTableValueByKey(zbsId8("NOPE"), value), zfd::kNotFound);
}

}  // namespace
