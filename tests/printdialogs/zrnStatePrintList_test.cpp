// State print lists: the state returns a federal table names, in table
// order, and each state's forms: ALL with forms left out, a child form
// (ITEMD) by its parent's entry, entries of states interleaved, lower-case
// cells, and the malformed tables that print no state.
#include "printing/jobs/zrnStatePrintList.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/compiled_library.h"
#include "tests/support/state_library.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::MadeOrderList;
using testsupport::StateLibrary;

// Compiles a small library into a temporary folder and builds on it one return with a federal, a
// CA and an NY form set. Tests rewrite column 2 of the federal STLIST form through Table(), then
// ask a MadeOrderList on the same return for the states and their forms.
class StatePrintList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_EQ(testsupport::CompileLibrary(StateLibrary(), root / "lib", "states"), "");
    ztfEngineConfig config;
    config.folders = {(root / "lib").string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ret = new ztfTaxReturn(&status, engine.get());
    fed = new ztfFormSet(&status, ret, "FED");
    ca = new ztfFormSet(&status, ret, "CA");
    ny = new ztfFormSet(&status, ret, "NY");
    ASSERT_EQ(status, 0);
    list = Make(fed, "STLIST");
    for (const char* name : {"CA540", "CASCHA", "CAWKS"}) Make(ca, name);
    // ITEMD is created under CASCHA, so CASCHA must already exist; this tie is what the CA.CASCHA
    // and CA.CASCHA:ITEMD entries exercise.
    ztfForm* schedule = ztfForm::AsForm(ca->FindForm(zbsId8("CASCHA"), 0));
    ASSERT_NE(schedule, nullptr);
    ASSERT_NE(schedule->CreateChildForm(&status, zbsId8("ITEMD"), 0, 0, 0), nullptr);
    for (const char* name : {"IT201", "IT196"}) Make(ny, name);
  }
  // The engine goes while the temporary folder still exists, since members are destroyed after
  // TearDown. The plain pointers below must not be used past this point.
  void TearDown() override { engine.reset(); }
  ztfForm* Make(ztfFormSet* set, const char* name) {
    zbsStatus status = 0;
    // ASSERT macros need a void function, so a failed creation is only recorded here and the
    // result is returned as it is, possibly null.
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(name), 0, 0));
    EXPECT_EQ(status, 0) << name;
    return form;
  }
  void Table(const std::vector<std::string>& cells) {
    // All 20 rows are written each time, with null past the last cell, so a one-cell table
    // following a three-cell one leaves no old rows 2 and 3. Cells beyond the twentieth would be
    // dropped.
    for (std::uint16_t row = 1; row <= 20; ++row) {
      zfdValueCell* cell = nullptr;
      if (row <= cells.size()) {
        cell = AllocValueCell();
        cell->Zero();
        // Rows count from 1 and cells from 0, so row 3 takes cells[2].
        ASSERT_EQ(cell->SetText(zfd::kTypeText, cells[row - 1].c_str(), 0, zfd::kDefaultHeap), 0);
      }
      ASSERT_EQ(list->StoreValue(2, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
    }
  }
  static std::vector<std::string> Names(const std::vector<ztfFormBase*>& forms) {
    std::vector<std::string> names;
    for (ztfFormBase* form : forms) names.push_back(form->GetDefinition()->GetName());
    return names;
  }

  // Must stay ahead of root, which is initialized from its path.
  testsupport::TempDir temp;
  std::filesystem::path root{temp.path()};
  std::unique_ptr<ztfEngine> engine;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* fed = nullptr;
  ztfFormSet* ca = nullptr;
  ztfFormSet* ny = nullptr;
  ztfForm* list = nullptr;
};

TEST_F(StatePrintList, StatesAndTheirFormsFollowTheTable) {
  struct Case {
    const char* name;
    std::vector<std::string> cells;
    // Empty means the whole table is refused, even when its first entry is good; the form lists
    // are then not compared.
    std::vector<std::string> states;
    std::vector<std::string> caForms;
    std::vector<std::string> nyForms;
  } cases[] = {
      {"ALL leaving a form out, lower case",
       {"ca.all", "CA.CAWKS", "ny.it201"},
       {"CA", "NY"},
       {"CA540", "CASCHA", "ITEMD"},
       {"IT201"}},
      {"a child form alone", {"CA.CASCHA:ITEMD"}, {"CA"}, {"ITEMD"}, {}},
      {"a parent brings its itemized child",
       {"CA.CA540", "NY.ALL", "CA.CASCHA"},
       {"CA", "NY", "CA"},
       {"CA540", "CASCHA", "ITEMD"},
       {"IT196", "IT201"}},
      {"a malformed cell prints no state", {"CA.ALL", "NY.IT 201"}, {}, {}, {}},
      {"a second ALL in a run prints no state", {"CA.ALL", "CA.ALL"}, {}, {}, {}},
      {"no point after the state", {"CA"}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    Table(c.cells);
    MadeOrderList states(7, ret);
    std::vector<std::string> names;
    // A malformed table still returns 0 here; the refusal shows as an empty list of names.
    ASSERT_EQ(states.CollectStateReturns(&names), 0) << c.name;
    // Neighbouring entries of one state give one name, while a state that comes back after another
    // is named again: CA, NY, CA.
    EXPECT_EQ(names, c.states) << c.name;
    if (names.empty()) continue;
    std::vector<ztfFormBase*> forms;
    ASSERT_EQ(states.CollectFormsToPrint("CA", ca, 1, &forms), 0) << c.name;
    // In the first case ca.all stands for CA540, CASCHA with its child ITEMD, and CAWKS; the
    // CA.CAWKS entry after it then takes CAWKS out.
    EXPECT_EQ(Names(forms), c.caForms) << c.name;
    // The vector still holds the CA forms, so the call has to replace its contents, not append. A
    // state without entries gives 0 and an empty list.
    ASSERT_EQ(states.CollectFormsToPrint("NY", ny, 1, &forms), 0) << c.name;
    EXPECT_EQ(Names(forms), c.nyForms) << c.name;
  }
}

TEST_F(StatePrintList, AnALLAfterAStatesFirstEntryFailsThatState) {
  Table({"CA.CA540", "NY.IT201", "CA.ALL"});
  MadeOrderList states(0, ret);
  std::vector<std::string> names;
  ASSERT_EQ(states.CollectStateReturns(&names), 0);
  // The misplaced ALL passes this step, unlike two ALL entries in one run, which already leave the
  // names empty.
  EXPECT_EQ(names, (std::vector<std::string>{"CA", "NY", "CA"}));
  std::vector<ztfFormBase*> forms;
  // CA.CA540 came first, so the later CA.ALL is an error for CA even with NY between them, and not
  // even CA540 is handed back.
  EXPECT_EQ(states.CollectFormsToPrint("CA", ca, 1, &forms), 4);
  EXPECT_TRUE(forms.empty());
}

TEST_F(StatePrintList, EntriesAreCheckedAndSplit) {
  for (const char* good : {"CA.ALL", "CA.F1:C2", "A1.B"}) EXPECT_TRUE(zrnStatePrintList::IsValidEntry(good)) << good;
  // In order: no state, no form, no child after the colon, no form before it, a hyphen, a second
  // point, and no point at all.
  for (const char* bad : {".ALL", "CA.", "CA.F1:", "CA.:C", "CA-1.F", "CA.F.G", "CA"})
    EXPECT_FALSE(zrnStatePrintList::IsValidEntry(bad)) << bad;
  std::string a, b, c;
  ASSERT_EQ(zrnStatePrintList::SplitEntry("CA.SCHA:ITEMD", &a, &b, &c), 0);
  // Joining with bars checks the three parts at once and shows a part that is empty or in the
  // wrong place.
  EXPECT_EQ(a + "|" + b + "|" + c, "CA|SCHA|ITEMD");
  EXPECT_EQ(zrnStatePrintList::SplitEntry("CA", &a, &b, &c), 4);
}

}  // namespace
