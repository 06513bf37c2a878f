// Group items and the table group: children loaded by their show
// conditions, topic check-box groups through the screen's maker, and a
// table's rows, labels, cells and deletions, over table rows and form copies.
#include <gtest/gtest.h>

#include "interview/status.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinGroupItems.h"
#include "interview/zinTextItems.h"
#include "tests/interview/item_fixture.h"

namespace {

using namespace itemfixture;

// Items are loaded from compiled fixture constants, driven through their public calls and checked
// against the fields those calls store. A table hands out a new item for a cell, and what is
// typed, ticked or chosen in it lands in the form behind the table, so later row counts depend on
// earlier entries of the same test. The maker of topic groups is set through a free function and
// outlives a test, so teardown puts it back to null.
class GroupItems : public ItemTest {
 protected:
  void TearDown() override {
    zinSetTopicGroupMaker(nullptr);
    ItemTest::TearDown();
  }
};

TEST_F(GroupItems, ChildrenFollowTheirShowConditionsAndTheGroupKeepsItsAttributes) {
  auto group = Load<zinItem1424>(kGroup);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetChildCount(), 2);  // "hidden" is left out
  auto* shown = dynamic_cast<zinItem1412*>(group->GetChild(0));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::string(shown->GetText().GetText()), "shown");
  EXPECT_EQ(shown->GetOwner(), &owner);
  auto* nested = dynamic_cast<zinItem1424*>(group->GetChild(1));
  ASSERT_NE(nested, nullptr);
  ASSERT_EQ(nested->GetChildCount(), 1);
  EXPECT_EQ(dynamic_cast<zinItem1427*>(nested->GetChild(0))->GetNumber(), 5);
  EXPECT_EQ(group->GetChild(2), nullptr);
  EXPECT_EQ(group->GetPlacement(), 2);
  EXPECT_EQ(group->GetHorizontalAlignment(), 1);
  EXPECT_EQ(group->GetStyle(), 7);
  // Clearing drops the children and also resets the attributes: the style goes from 7 to 0.
  group->Clear();
  EXPECT_EQ(group->GetChildCount(), 0);
  EXPECT_EQ(group->GetStyle(), 0);
}

std::unique_ptr<zinItem> MakeTopicGroup(zbsStatus* status, const zfdItemEntryHead&, zCalcEvalContext&,
                                        zinItemOwner* owner) {
  // The new group takes the owner it is handed, which the test below compares with the fixture's
  // owner; the status stays untouched, which reads as success.
  auto group = std::make_unique<zinItem1424>(zinItemLayout{1, 0, 0, 0, 0}, owner);
  (void)status;
  return group;
}

TEST_F(GroupItems, TopicCheckEntriesBecomeGroupsThroughTheScreensMaker) {
  zbsStatus st = 0;
  // This load has to come before a maker is set: the topic entry cannot be built then, and the
  // status says why.
  auto missing = Load<zinItem1424>(kTopicGroup, &st);
  EXPECT_EQ(st, zin::kNoTopicGroupMaker);

  zinSetTopicGroupMaker(&MakeTopicGroup);
  auto group = Load<zinItem1424>(kTopicGroup);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetChildCount(), 2);
  EXPECT_EQ(group->GetChild(0)->GetTypeId(), zinItem1424::kClassId);
  EXPECT_EQ(group->GetChild(0)->GetOwner(), &owner);
  EXPECT_EQ(group->GetChild(1)->GetItemType(), zin::kItemNumber);
}

class TableItems : public ItemTest {
 protected:
  // Rows count from 0 here, while the labels of a keyed table count from 1: row 1 reads "2".
  std::string Label(zinItem1425& table, std::uint16_t row) {
    zbsStatus st = 0;
    zbsString text;
    table.GetTableRowLabel(&st, row, text);
    EXPECT_EQ(st, 0);
    return text.GetText();
  }
  // Types a text into the cell's field entry.
  void Enter(zinItem1425& table, std::uint16_t row, std::uint16_t column, const char* text) {
    zbsStatus st = 0;
    std::unique_ptr<zinItem> cell = table.BuildItemRecordEdit(&st, row, column);
    ASSERT_EQ(st, 0);
    auto* entry = dynamic_cast<zinItem1415*>(cell.get());
    ASSERT_NE(entry, nullptr);
    zbsString typed(&st, text);
    EXPECT_EQ(entry->CheckItemFieldInput(&st, typed), 1);
    ASSERT_EQ(st, 0);
  }
};

TEST_F(TableItems, RowsOfATableAreAddedThroughCellItemsAndDeleted) {
  auto table = Load<zinItem1425>(kTable);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetChildCount(), 4);
  EXPECT_EQ(table->GetTableKey(), zbsId8("KIDS"));
  EXPECT_FALSE(table->HasCopyRows());
  zbsStatus st = 0;
  EXPECT_EQ(table->GetTableRowLimit(&st), 5);
  EXPECT_EQ(table->GetFirstAttribute(), 3);
  EXPECT_EQ(table->GetSecondAttribute(), 4);
  EXPECT_EQ(table->GetThirdAttribute(), 5);
  EXPECT_EQ(std::string(table->GetTableColumnCaption(1).GetText()), "Over 17");
  EXPECT_EQ(std::string(table->GetTableColumnCaption(3).GetText()), "");
  EXPECT_EQ(table->GetTableRowCount(&st), 0);  // no form yet
  EXPECT_EQ(table->DeleteTableRow(0), 0);      // nothing to delete

  Enter(*table, 0, 0, "Ann");
  Enter(*table, 1, 0, "Bob");
  EXPECT_EQ(table->GetTableRowCount(&st), 2);
  // The form's rows count from 1, so table row 0 is stored in row 1 and table row 1 in row 2.
  EXPECT_EQ(Value(kD1, 1), "Ann");
  EXPECT_EQ(Value(kD1, 2), "Bob");
  EXPECT_EQ(Label(*table, 1), "2");
  EXPECT_EQ(table->GetHighestRowHandedOut(), 1);

  std::unique_ptr<zinItem> check = table->BuildItemRecordEdit(&st, 1, 1);
  ASSERT_NE(dynamic_cast<zinItem1416*>(check.get()), nullptr);
  dynamic_cast<zinItem1416*>(check.get())->SetCheckState(&st, 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Value(kD2, 2), "1");

  std::unique_ptr<zinItem> choice = table->BuildItemRecordEdit(&st, 0, 2);
  auto* list = dynamic_cast<zinItem1418*>(choice.get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetChoiceTexts().size(), 2u);
  // Column 2 writes the same field as column 0, so the choice replaces "Ann" in the first row.
  list->SelectChoice(&st, 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Value(kD1, 1), "Blue");

  EXPECT_EQ(table->BuildItemRecordEdit(&st, 0, 3), nullptr);  // a text column has no cell item
  EXPECT_EQ(table->BuildItemRecordEdit(&st, 0, 4), nullptr);  // past the columns
  EXPECT_EQ(table->BuildItemRecordEdit(&st, 5, 0), nullptr);  // past the row limit
  // The three refusals above give null without setting a status; row 5 is already outside the
  // limit of 5 because rows count from 0.
  ASSERT_EQ(st, 0);

  ASSERT_EQ(table->DeleteTableRow(0), 0);
  EXPECT_EQ(table->GetTableRowCount(&st), 1);
  // The later row moves up whole: "Bob" and the tick beside it go from stored row 2 to row 1.
  EXPECT_EQ(Value(kD1, 1), "Bob");
  EXPECT_EQ(Value(kD2, 1), "1");

  // With the row limit 5, seven rows in use are reported as 4.
  for (std::uint16_t row = 1; row < 7; ++row) SetText(Items(), kD1, "x", static_cast<std::uint16_t>(row + 1));
  // "Bob" fills stored row 1 and the loop fills rows 2 to 7; the count stops at 5 - 1 = 4, one
  // below the limit.
  EXPECT_EQ(table->GetTableRowCount(&st), 4);
}

TEST_F(TableItems, NextCellMovesAlongRowsAndStopsBelowTheEmptyRow) {
  auto table = Load<zinItem1425>(kTable);
  Enter(*table, 0, 0, "Ann");
  Enter(*table, 1, 0, "Bob");  // R = 2 rows; row 2 is the empty row below
  // Direction 0 steps forward and 1 steps back across columns 0 to 3, so (0,3) forward wraps to
  // (1,0) and (1,0) back wraps to (0,3). Forward from (2,3), the end of the empty row, does not
  // move, nor does back from (0,0) or a start in row 3, below the empty row.
  const struct {
    std::uint16_t row, column;
    int direction;
    int moved;
    std::uint16_t toRow, toColumn;
  } cases[] = {
      {0, 0, 0, 1, 0, 1}, {0, 3, 0, 1, 1, 0}, {1, 3, 0, 1, 2, 0}, {2, 3, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0},
      {1, 2, 1, 1, 1, 1}, {1, 0, 1, 1, 0, 3}, {0, 0, 1, 0, 0, 0}, {2, 0, 1, 1, 1, 3},
  };
  for (const auto& c : cases) {
    // No case expects 99, so a move reported without its target being written fails.
    std::uint16_t row = 99, column = 99;
    EXPECT_EQ(table->NextTableCell(c.row, c.column, c.direction, &row, &column), c.moved)
        << c.row << "," << c.column << " dir " << c.direction;
    if (c.moved) {
      EXPECT_EQ(row, c.toRow) << c.row << "," << c.column;
      EXPECT_EQ(column, c.toColumn) << c.row << "," << c.column;
    }
  }
}

TEST_F(TableItems, RowsOfFormCopiesNameTheCopiesAndAreNotDeletedByRow) {
  auto copies = Load<zinItem1425>(kCopies);
  ASSERT_NE(copies, nullptr);
  EXPECT_TRUE(copies->HasCopyRows());
  zbsStatus st = 0;
  EXPECT_EQ(copies->GetTableRowCount(&st), 0);
  ztfForm* first = Make("W2", 1);
  ASSERT_EQ(first->SetCopyName("Acme", false), 0);
  SetText(first, 1, "Acme");
  Make("W2", 2);  // still untitled: the empty row below
  EXPECT_EQ(copies->GetTableRowCount(&st), 1);
  EXPECT_EQ(Label(*copies, 0), "Acme");

  // Row 1 is the uncounted empty row; its cell is bound to copy 2, so typing there turns that copy
  // into a counted row and raises the count from 1 to 2.
  std::unique_ptr<zinItem> cell = copies->BuildItemRecordEdit(&st, 1, 0);
  auto* entry = dynamic_cast<zinItem1415*>(cell.get());
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->GetBoundReference(), nullptr);
  EXPECT_EQ(std::string(entry->GetBoundReference()->GetText()), "W2[2]");
  zbsString typed(&st, "Beta");
  EXPECT_EQ(entry->CheckItemFieldInput(&st, typed), 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(copies->GetTableRowCount(&st), 2);

  EXPECT_EQ(copies->DeleteTableRow(0), zin::kTableWithoutKey);
}

}  // namespace
