// Keyed value-cell lists, the form context and the comparison routines.
#include "returnmodel/base/ztfKeyedCell.h"

#include <gtest/gtest.h>

#include "formlib/zfdValueCell.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfFormContext.h"
#include "tests/support/form_fixture.h"

namespace {

// Takes a fresh cell from the allocator; the tests pass it straight to a keyed cell, which then
// holds it.
zfdValueCell* Cell(std::uint32_t value) {
  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeInteger, value, 0);
  return cell;
}

TEST(ztfKeyedCellList, FindSortsOnceAndSearchesByKey) {
  ztfKeyedCellList list;
  // The keys are added out of order, and each payload equals its key, so a cell found under the
  // wrong key would show.
  for (std::uint16_t key : {40, 7, 65535, 12}) ASSERT_EQ(list.Add(std::make_unique<ztfKeyedCell>(key, Cell(key))), 0);
  ASSERT_EQ(list.Add(std::make_unique<ztfKeyedCell>(3, nullptr)), 0);  // a key without a cell frees nothing
  ztfKeyedCell* found = list.Find(12);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetCell()->GetPayload(), 12u);
  EXPECT_EQ(list.GetAt(0)->GetKey(), 3);  // sorted by the unsigned keys
  // The order is now 3, 7, 12, 40, 65535. Compared as signed 16-bit numbers, 65535 would be -1 and
  // come first.
  EXPECT_EQ(list.GetAt(4)->GetKey(), 65535);
  EXPECT_EQ(list.Find(65535)->GetCell()->GetPayload(), 65535u);
  // An entry whose cell is null is still found; a key that is not in the list gives a null entry
  // instead.
  EXPECT_EQ(list.Find(3)->GetCell(), nullptr);
  EXPECT_EQ(list.Find(8), nullptr);

  ztfKeyedCellExList ex;
  ASSERT_EQ(ex.Add(std::make_unique<ztfKeyedCellEx>(9, Cell(1), 0x12345678)), 0);
  ASSERT_EQ(ex.Add(std::make_unique<ztfKeyedCellEx>(2, nullptr, 5)), 0);
  ASSERT_NE(ex.Find(9), nullptr);
  EXPECT_EQ(ex.Find(9)->GetValue(), 0x12345678u);
  EXPECT_EQ(ex.Find(1), nullptr);
}

TEST(ztfFormContext, ComparisonsAndAnEmptyContext) {
  const zbsId8 a("ALPHA");
  const zbsId8 b("BETA");
  EXPECT_LT(CompareIds(&a, &b), 0);
  EXPECT_EQ(CompareIds(&a, &a), 0);
  zbsStatus st = 0;
  const zbsString text(&st, "Schedule A");
  EXPECT_EQ(CompareTextNoCase(&text, "SCHEDULE a"), 0);
  EXPECT_NE(CompareTextNoCase(&text, "Schedule B"), 0);

  // The cast picks the constructor that takes a form, since a bare nullptr would fit the one that
  // takes a definition as well.
  const ztfFormContext empty(static_cast<ztfForm*>(nullptr));
  EXPECT_EQ(empty.GetDefinition(), nullptr);
  EXPECT_EQ(empty.GetFormSet(), nullptr);
  EXPECT_EQ(empty.GetFormSetDefinition(), nullptr);
}

using FormContextTest = formtest::FormTest;

TEST_F(FormContextTest, FormAndItsDefinitions) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_NE(main, nullptr);
  const ztfFormContext context(main);
  EXPECT_EQ(context.GetForm(), main);
  EXPECT_EQ(context.GetDefinition(), main->GetDefinition());
  EXPECT_EQ(context.GetFormSet(), set);
  EXPECT_EQ(context.GetFormSetDefinition(), set->GetFormDefinition());
  // A definition alone leads back to neither a form nor a form set.
  const ztfFormContext byDefinition(main->GetDefinition());
  EXPECT_EQ(byDefinition.GetForm(), nullptr);
  EXPECT_EQ(byDefinition.GetFormSetDefinition(), nullptr);
}

}  // namespace
