// Field locators over the EDIT form: resolving and creating the form,
// describing fields, stepping through the field order and locating
// neighbours on the page.
#include <gtest/gtest.h>

#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfFormReference.h"
#include "tests/returnmodel/field_edit_fixture.h"

namespace {

using namespace field_edit;

class FieldLocatorTest : public FieldEditTest {};

TEST_F(FieldLocatorTest, ReferenceToAMissingFormCreatesItOnEnsure) {
  zbsStatus st = 0;
  ztfFormReference reference(&st, set, "KEYS");
  ASSERT_EQ(st, 0);
  ztfFieldLocator locator(&st, reference);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(locator.GetHeldForm(), nullptr);
  EXPECT_EQ(set->FindFormByName(zbsId8("KEYS")), nullptr);
  ASSERT_EQ(locator.Ensure(), 0);
  ASSERT_NE(locator.GetHeldForm(), nullptr);
  EXPECT_EQ(set->FindFormByName(zbsId8("KEYS")), locator.GetHeldForm());
  EXPECT_NE(locator.GetCursor(), nullptr);

  // A reference to a form that exists is resolved at once.
  ztfFormReference existing(&st, set, "EDIT");
  ztfFieldLocator bound(&st, existing);
  EXPECT_EQ(bound.GetHeldForm(), edit);

  ztfFieldLocator nothing;
  EXPECT_EQ(nothing.Ensure(), ztf::kNotScrolled);
  EXPECT_EQ(nothing.GetForm(&st), nullptr);
  EXPECT_EQ(st, ztf::kNotScrolled);
}

TEST_F(FieldLocatorTest, DescribesFieldsByType) {
  zbsStatus st = 0;
  ztfFormReference reference(&st, set, "EDIT");
  ztfFieldLocator locator(&st, reference);
  struct Case {
    std::uint16_t field;
    std::int32_t kind;
    std::uint16_t first, table;
  };
  const Case cases[] = {
      {kSsn, 1, 0, 0}, {kG1, 5, kG1, 0}, {kC1, 4, kG1, 0}, {kC2, 4, kG1, 0},
      {kDesc, 0, 0, kDeps}, {kLink, 2, 0, 0},
  };
  for (const Case& c : cases) {
    ztfFieldDescription d;
    ASSERT_EQ(locator.Describe(c.field, 0, &d), 0) << c.field;
    EXPECT_EQ(d.kind, c.kind) << c.field;
    EXPECT_EQ(d.first, c.first) << c.field;
    EXPECT_EQ(d.table, c.table) << c.field;
    EXPECT_EQ(d.field, c.field);
  }
  ztfFieldDescription d;
  EXPECT_EQ(locator.Describe(40, 0, &d), zfd::kFieldNotFound);
  EXPECT_FALSE(edit->IsLocked());
}

TEST_F(FieldLocatorTest, StepsThroughTheFieldOrder) {
  zbsStatus st = 0;
  ztfFieldLocator locator;
  ztfFieldCursor cursor(edit, nullptr);
  locator.Attach(edit, &cursor);
  bool found = false;
  ztfFieldDescription d;
  ztfCaretPoint point;
  ASSERT_EQ(locator.Step(0, 0, false, &found, &d, &point), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(d.field, kSsn);
  EXPECT_EQ(d.kind, 1);
  // After PHONE comes the table, a cell at a time: row 1 of DESC.
  ASSERT_EQ(locator.Step(kPhone, 0, false, &found, &d, &point), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(d.kind, 0);
  EXPECT_EQ(d.table, kDeps);
  EXPECT_EQ(point.field, kDesc);
  EXPECT_EQ(point.row, 1);
  ASSERT_EQ(locator.Step(0, 0, true, &found, &d, &point), 0);
  EXPECT_EQ(d.field, kOther);
  ASSERT_EQ(locator.Step(kSsn, 0, true, &found, &d, &point), 0);
  EXPECT_FALSE(found);
  (void)st;
}

TEST_F(FieldLocatorTest, TableCellLocatorLocatesAndLimitsRows) {
  zbsStatus st = 0;
  ztfFormReference reference(&st, set, "EDIT");
  ztfTableCellLocator locator(&st, reference);
  EXPECT_EQ(locator.GetTypeId(), 501);
  locator.BindTable(&geometry, false, 1, 0);
  bool found = false;
  ztfFieldDescription d;
  ASSERT_EQ(locator.Locate(ztfDirection::kRight, kSsn, 0, 0, &found, &d), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(d.kind, 0);
  geometry.SetShowHidden(true);
  ASSERT_EQ(locator.Locate(ztfDirection::kRight, kOther, 0, 0, &found, &d), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(d.field, kAge);  // the item stop names the field
  EXPECT_EQ(d.kind, 1);
  ASSERT_EQ(locator.Locate(ztfDirection::kLeft, kSsn, 0, 0, &found, &d), 0);
  EXPECT_FALSE(found);

  // Rows: the count, one more for an open-ended table, at least the rows
  // the view shows.
  for (std::uint16_t row = 1; row <= 2; ++row) StoreText(kDesc, row, "x");
  std::uint16_t rows = 0;
  ASSERT_EQ(locator.GetRowLimit(kDeps, &rows, false), 0);
  EXPECT_EQ(rows, 3);
  geometry.SetVisibleRowCount(kDeps, 5);
  ASSERT_EQ(locator.GetRowLimit(kDeps, &rows, true), 0);
  EXPECT_EQ(rows, 5);

  // Stepping inside the table stays on its cells.
  ztfCaretPoint point;
  ASSERT_EQ(locator.StepInTable(kDeps, 1, 2, kDesc, 2, false, &found, &d, &point), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(point.field, kAmtc);
  EXPECT_EQ(point.row, 2);
  ASSERT_EQ(locator.StepInTable(kDeps, 1, 2, kAmtc, 2, false, &found, &d, &point), 0);
  EXPECT_FALSE(found);
}

}  // namespace
