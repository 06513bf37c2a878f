// The state returns printed one after the other by the document's print
// target: in the order of the federal state table, each made the
// document's current form set before its forms are collected and printed,
// a state the return does not hold skipped, the first failure ending the
// run, and the job's form set restored afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "printing/device/status.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/printjobs/job_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/state_library.h"

namespace {

// A print target that notes each list it is asked to print: the document's
// current form set then and the forms' names; it can be told to fail.
class NotingTarget : public zflTaxDocumentPrintTarget {
 public:
  NotingTarget(jobtest::FactoryLog* log, ztfDocument* document)
      : zflTaxDocumentPrintTarget(std::make_unique<jobtest::FakeFactory>(log), document) {}
  void PrintFormList(zbsStatus* status, std::uint16_t* done, const std::vector<ztfFormBase*>& forms,
                     std::uint32_t) override {
    std::string line = std::string(GetDocument()->GetFormSet()->GetFormDefinition()->GetName()) + ":";
    for (ztfFormBase* form : forms) line += " " + std::string(form->GetDefinition()->GetName());
    printed.push_back(line);
    *status = printed.size() == failAt ? failure : zbsStatus{0};
    *done = *status == 0 ? 1 : 0;
  }
  std::vector<std::string> printed;
  std::size_t failAt = 0;  // the list (from 1) that fails
  zbsStatus failure = 0;
};

class StateReturns : public jobtest::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_EQ(testsupport::CompileLibrary(testsupport::StateLibrary(), root / "lib", "states"), "");
    ztfEngineConfig config;
    config.folders = {(root / "lib").string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ASSERT_EQ(status, 0);
    document = std::make_unique<jobtest::TestDocument>(&status, "", engine->GetFormLibrary()->FindForm("FED"));
    ASSERT_EQ(status, 0);
    fed = static_cast<ztfFormSet*>(document->GetFormSet());
    list = Make(fed, "STLIST");
    target = std::make_unique<NotingTarget>(&log, document.get());
  }
  void TearDown() override {
    target.reset();
    document.reset();
    engine.reset();
    JobTest::TearDown();
  }
  ztfFormSet* AddState(const char* name, std::initializer_list<const char*> forms) {
    zbsStatus status = 0;
    auto* set = new ztfFormSet(&status, document->GetTaxReturn(), name);  // the return owns it
    EXPECT_EQ(status, 0) << name;
    for (const char* form : forms) Make(set, form);
    return set;
  }
  static ztfForm* Make(ztfFormSet* set, const char* name) {
    zbsStatus status = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(name), 0, 0));
    EXPECT_EQ(status, 0) << name;
    return form;
  }
  void Table(const std::vector<std::string>& cells) {
    for (std::uint16_t row = 1; row <= cells.size(); ++row) {
      zfdValueCell* cell = AllocValueCell();
      cell->Zero();
      ASSERT_EQ(cell->SetText(zfd::kTypeText, cells[row - 1].c_str(), 0, zfd::kDefaultHeap), 0);
      ASSERT_EQ(list->StoreValue(2, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
    }
  }
  // Switches the document to the named form set, noting the name.
  ztfFormSetBase* GoTo(zbsStatus* status, const std::string& name) {
    switched.push_back(name);
    ztfFormSetBase* set = document->GetTaxReturn()->FindFormSet(name.c_str());
    *status = set != nullptr ? document->SetFormSet(set) : zbsStatus{zbs::kNotFound};
    return *status == 0 ? set : nullptr;
  }
  zbsStatus PrintStates(ztfFormSetBase* restore) {
    testsupport::MadeOrderList states(0, document->GetTaxReturn());
    return target->PrintStateReturns(restore, document.get(), states,
                                     [this](zbsStatus* status, const std::string& name) { return GoTo(status, name); });
  }

  testsupport::TempDir temp;
  std::filesystem::path root{temp.path()};
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<jobtest::TestDocument> document;
  ztfFormSet* fed = nullptr;
  ztfForm* list = nullptr;
  std::unique_ptr<NotingTarget> target;
  std::vector<std::string> switched;
};

// Each state of the table in its order, made current before its forms are
// printed; NY is named but not in the return: skipped without a switch.
TEST_F(StateReturns, EachStateIsMadeCurrentAndPrintedInTableOrder) {
  AddState("CA", {"CA540", "CASCHA", "CAWKS"});
  Table({"ca.all", "CA.CAWKS", "NY.IT201"});
  EXPECT_EQ(PrintStates(fed), 0);
  EXPECT_EQ(switched, (std::vector<std::string>{"CA"}));
  EXPECT_EQ(target->printed, (std::vector<std::string>{"CA: CA540 CASCHA"}));
  EXPECT_EQ(target->GetOptions()->formSet, fed);

  // Both held: CA, then NY, then CA again, as the table goes.
  AddState("NY", {"IT201", "IT196"});
  switched.clear();
  target->printed.clear();
  Table({"CA.CA540", "NY.ALL", "CA.CAWKS"});
  EXPECT_EQ(PrintStates(fed), 0);
  EXPECT_EQ(switched, (std::vector<std::string>{"CA", "NY", "CA"}));
  EXPECT_EQ(target->printed,
            (std::vector<std::string>{"CA: CA540 CAWKS", "NY: IT196 IT201", "CA: CA540 CAWKS"}));
}

// The first failing print ends the run with its status; the job's form set
// is restored all the same. Without a way to switch returns nothing prints.
TEST_F(StateReturns, TheFirstFailureEndsTheRun) {
  AddState("CA", {"CA540"});
  AddState("NY", {"IT201"});
  Table({"CA.ALL", "NY.ALL"});
  target->failAt = 1;
  target->failure = zfl::kPrinterError;
  EXPECT_EQ(PrintStates(fed), zfl::kPrinterError);
  EXPECT_EQ(target->printed, (std::vector<std::string>{"CA: CA540"}));
  EXPECT_EQ(target->GetOptions()->formSet, fed);

  target->printed.clear();
  testsupport::MadeOrderList states(0, document->GetTaxReturn());
  EXPECT_EQ(target->PrintStateReturns(fed, document.get(), states, nullptr), 0);
  EXPECT_TRUE(target->printed.empty());
}

}  // namespace
