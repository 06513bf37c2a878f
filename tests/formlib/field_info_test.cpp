// Field descriptions and the field queries of a form definition, read from a
// compiled fixture.
#include <gtest/gtest.h>

#include "formlib/status.h"
#include "formlib/zfdFieldInfo.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::LibraryFolder;
using fltest::Str;

class FieldInfo : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override {
    OpenFixture("field_info.formlib");
    if (HasFatalFailure()) return;
    form = set->Find("FORMF");
    ASSERT_NE(form, nullptr);
  }

  zfdFormDef* form = nullptr;
};

TEST_F(FieldInfo, PlainFieldAndLockBalance) {
  zfdFieldInfo info;
  ASSERT_EQ(form->GetFieldInfo(2, info), 0);
  EXPECT_EQ(std::string(info.GetKey().GetBytes(), 8), "L12A    ");
  EXPECT_EQ(info.GetIndex(), 2);
  EXPECT_EQ(Str(info.GetLabel()), "Line 12a");
  EXPECT_EQ(info.GetKind(), 12);
  EXPECT_EQ(info.GetAttribute(), 3);
  EXPECT_EQ(info.GetAttributes(), 0x12305u);
  EXPECT_EQ(info.IsExtension(), 0);
  EXPECT_EQ(info.IsKind3(), 0);
  EXPECT_EQ(info.IsInTable(), 0);
  EXPECT_EQ(info.GetTableIndex(), 0);
  EXPECT_EQ(info.GetTableByte14(), 0);
  EXPECT_EQ(info.RowLabelChar(3), 0);
  EXPECT_EQ(info.RowNumberFromLabel(3), 0);
  // Every query releases what it locked.
  EXPECT_EQ(form->GetFieldDirectory().GetLockCount(), 0);
  EXPECT_EQ(form->GetTableDirectory().GetLockCount(), 0);

  zbsStatus status = 0;
  zfdFieldInfo kind3(&status, form, zbsId8("NOTE"));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kind3.GetIndex(), 3);
  EXPECT_EQ(kind3.IsKind3(), 1);
}

TEST_F(FieldInfo, TableFieldsAndRowLabels) {
  // Letter labels in the base table, digit labels in the extension's.
  zbsStatus status = 0;
  zfdFieldInfo letters(&status, form, std::uint16_t{5});
  ASSERT_EQ(status, 0);
  EXPECT_EQ(letters.IsInTable(), 1);
  EXPECT_EQ(letters.GetTableIndex(), 1);
  EXPECT_EQ(letters.GetTableWord12(), 77);
  EXPECT_EQ(letters.GetTableFirst(), 4);
  EXPECT_EQ(letters.GetTableLast(), 5);
  EXPECT_EQ(letters.GetTableByte14(), 'A');
  EXPECT_TRUE(letters.IsRowLabelNonDigit());
  EXPECT_EQ(letters.RowLabelChar(1), 'A');
  EXPECT_EQ(letters.RowLabelChar(3), 'C');
  EXPECT_EQ(letters.RowNumberFromLabel(1), 17);  // 'A' counted from '1'

  zfdFieldInfo digits;
  ASSERT_EQ(form->FillFieldInfoByKey(zbsId8("SCHED"), digits), 0);
  EXPECT_EQ(digits.GetIndex(), 6);
  EXPECT_EQ(digits.IsExtension(), 1);
  EXPECT_EQ(digits.GetAttribute(), 0);  // extension records read display kind 0
  EXPECT_EQ(digits.GetTableIndex(), 2);
  EXPECT_EQ(digits.GetTableWord12(), 5);
  EXPECT_EQ(digits.GetTableFirst(), 6);
  EXPECT_FALSE(digits.IsRowLabelNonDigit());
  EXPECT_EQ(digits.RowLabelChar(2), '2');
  EXPECT_EQ(digits.RowNumberFromLabel(1), 1);
  EXPECT_EQ(digits.RowNumberFromLabel(4), 4);
}

TEST_F(FieldInfo, MissingFieldsAndNullDefinition) {
  zfdFieldInfo info;
  ASSERT_EQ(form->GetFieldInfo(5, info), 0);
  // A number without a record keeps the number and clears the rest.
  EXPECT_EQ(form->GetFieldInfo(40, info), 0);
  EXPECT_EQ(info.GetIndex(), 40);
  EXPECT_TRUE(info.GetKey().IsBlank());
  EXPECT_EQ(info.GetKind(), 0);
  EXPECT_EQ(info.GetAttributes(), 0u);
  EXPECT_EQ(info.GetTableIndex(), 0);
  EXPECT_EQ(info.GetTableByte14(), 0);

  EXPECT_EQ(form->FillFieldInfoByKey(zbsId8("NOSUCH"), info), zfd::kFieldNotFound);
  EXPECT_EQ(info.GetIndex(), 0);
  EXPECT_EQ(form->GetFieldDirectory().GetLockCount(), 0);

  zbsStatus status = 0;
  zfdFieldInfo byIndex(&status, nullptr, std::uint16_t{1});
  EXPECT_EQ(status, zbs::kNullItem);
  // A set status is left alone.
  zfdFieldInfo skipped(&status, form, zbsId8("L12A"));
  EXPECT_EQ(status, zbs::kNullItem);
  EXPECT_EQ(skipped.GetIndex(), 0);
  status = 0;
  zfdFieldInfo byKey(&status, nullptr, zbsId8("L12A"));
  EXPECT_EQ(status, zbs::kNullItem);
}

TEST_F(FieldInfo, KindNamesAndPrecedingChoiceField) {
  struct Case {
    std::uint16_t field;
    zbsStatus status;
    const char* name;
  } cases[] = {{2, 0, "ITEMD"}, {5, 0, "ITEM"}, {6, 0, "ITEMI"}, {3, zfd::kUnknownItemKind, ""}, {9, zfd::kFieldNotFound, ""}};
  for (const Case& c : cases) {
    zbsId8 name("X");
    EXPECT_EQ(form->GetFieldKindName(c.field, &name), c.status) << c.field;
    EXPECT_EQ(name, zbsId8(c.name)) << c.field;
  }

  struct Choice {
    std::uint16_t start;
    zbsStatus status;
    std::uint16_t kind, index;
  } choices[] = {{6, 0, 2, 4}, {4, 0, 2, 4}, {3, 0, 1, 1}, {1, 0, 1, 1}, {7, zfd::kFieldNotFound, 0, 0}};
  for (const Choice& c : choices) {
    std::uint16_t kind = 9, index = 9;
    EXPECT_EQ(form->FindPrecedingChoiceField(c.start, &kind, &index), c.status) << c.start;
    EXPECT_EQ(kind, c.kind) << c.start;
    EXPECT_EQ(index, c.index) << c.start;
  }
  EXPECT_EQ(form->GetFieldDirectory().GetLockCount(), 0);
}

}  // namespace
