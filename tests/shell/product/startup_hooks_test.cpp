// The application started on the default library: the start-up function
// installs every hook the lower layers leave to it, a return then
// recalculates in idle time with its errors in the entry table, and the
// hooks go again at exit.
#include <gtest/gtest.h>

#include "printing/device/zflPrintSession.h"
#include "shell/app/ztfIdleCalc.h"
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "calc/zCalcQueue.h"
#include "calc/zCalcReview.h"
#include "efile/filing/zcmEFileCmd.h"
#include "efile/filing/zefEntityStatus.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfAllocationCmdTarget.h"
#include "formviews/ztfDocument.h"
#include "interview/zinGroupItems.h"
#include "interview/zinInterviewItemManager.h"
#include "interview/zinScreen.h"
#include "interview/ztrEntities.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "returnmodel/text/ztfItemNode.h"
#include "shell/app/ztfEngineCallbacks.h"
#include "shell/app/ztpEngineOptions.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafPalette.h"
#include "shell/product/ztpTaxApp.h"
#include "tests/shell/product/product_environment.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdPaletteHandlers.h"

namespace fs = std::filesystem;

namespace {

bool ConditionScriptsInstalled() {
  ztfConditionScriptFactory factory = ztfConditionNode::SetScriptFactory(nullptr);
  const bool installed = static_cast<bool>(factory);
  (void)ztfConditionNode::SetScriptFactory(std::move(factory));
  return installed;
}

class StartupHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "program");
    fs::create_directories(root / "config");
    fs::copy(CALVARIN_BUILD_DIR "/resources/product.res", root / "program" / "tprw98.dll");
    producttest::CopyLibrary(root, DEFAULT_LIBRARY);
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  }
  // Opens the environment the way start-up does.
  void Open(ztpTaxApp& app) {
    const zbsStatus opened = producttest::OpenEnvironment(app, root);
    EXPECT_TRUE(opened == 0 || opened == zcalc::kConfigWarning) << opened;
  }
  testsupport::TempDir temp;
  fs::path root{temp.path()};
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (root / "config").c_str()};
};

TEST_F(StartupHooksTest, EveryHookIsInstalledAndAReturnRecalculatesInIdleTime) {
  ztpTaxApp app;
  EXPECT_EQ(ztpInstallHooks(app), zbs::kBadArgument);  // the environment is not open yet
  ASSERT_NO_FATAL_FAILURE(Open(app));
  ASSERT_EQ(ztpInstallHooks(app), 0);

  zbsEnvironment& env = app.GetEnvironment();
  ztpEntryTable* table = app.GetEntryTable();
  ASSERT_NE(table, nullptr);
  zCalcQueue* queue = app.GetCalcQueue();
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(queue->GetDiagnostics(), table);
  EXPECT_EQ(queue->GetStopTest(), &UserInputPending);
  EXPECT_EQ(app.GetReturnModel()->GetErrorCounter(), table);
  EXPECT_EQ(env.GetCallbacks().message, &EngineMessageHandler);
  EXPECT_EQ(env.GetCallbacks().beep, &EngineBeep);
  EXPECT_EQ(env.GetCallbacks().inputPending, &UserInputPending);
  EXPECT_TRUE(ConditionScriptsInstalled());
  // The interview's description scripts get the entry table and a maker of
  // their review items' texts, which names a text by its form.
  EXPECT_EQ(zinInterviewItemManager::GetScriptEntries(), table);
  zCalcItemMaker* maker = zinInterviewItemManager::GetScriptItemMaker();
  ASSERT_NE(maker, nullptr);
  {
    zbsStatus made = 0;
    std::unique_ptr<zinDisplayText> text = maker->MakeItem(&made, zbsId8("W2"));
    ASSERT_EQ(made, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetName().GetText(), "W2");
  }
  EXPECT_EQ(zinGetTopicGroupMaker(), &zinScreen::CreateCopyCheckGroup);
  EXPECT_EQ(zafGetPaletteHandlers(), &zwdApp::GetPaletteHandlers());
  EXPECT_TRUE(zafHasRelayMaker());  // dialogs show their controls' tips
  // The calculation wait and print sessions show the toolkit's windows.
  EXPECT_TRUE(ztfHasBusyWindowMaker());
  zflPrintStatusMaker printMaker = zflSetPrintStatusMaker(nullptr);
  EXPECT_TRUE(static_cast<bool>(printMaker));
  (void)zflSetPrintStatusMaker(printMaker);
  // A return document's form set brings its allocation target.
  EXPECT_EQ(ztfGetFormSetTargetHook(), &ztfRegisterAllocationTarget);

  // A return on the opened engine: its review checks end in the table
  // through idle calculation alone.
  zbsStatus st = 0;
  auto* ret = new ztfTaxReturn(&st, app.GetReturnModel());
  auto* set = new ztfFormSet(&st, ret, "FED");
  ASSERT_EQ(st, 0);
  app.RegisterWithEnvironment(set, 1);
  ztfForm* f1040 = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("F1040"), 0, 0));
  ASSERT_NE(f1040, nullptr);
  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeInteger, 1, 0);
  ASSERT_EQ(f1040->StoreValue(f1040->FindFieldNumber(zbsId8("L6A"), &st), 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  ASSERT_GT(queue->CountPending(nullptr), 0);
  app.EnableIdleAfterStartup();
  for (int n = 0; app.OnIdle(5) && n < 100000; ++n) {
  }
  EXPECT_EQ(queue->CountPending(nullptr), 0);
  ASSERT_GT(table->GetCount(), 0);
  std::string text;
  ASSERT_EQ(table->GetText(&text, 0, true), 0);
  EXPECT_NE(text.find("needs an entry."), std::string::npos) << text;
  EXPECT_TRUE(table->Contains(f1040, f1040->FindFieldNumber(zbsId8("SSN"), &st), 0));
  // The per-return entities read the filing states the return keeps: none
  // before anything is stored, then the state stored.
  ztrEntityServices* entities = ztrGetEntityServices();
  ASSERT_NE(entities, nullptr);
  EXPECT_NE(zcmGetEFileServices(), nullptr);
  st = 0;
  EXPECT_EQ(entities->FindEFileReply(&st, ret, "FED"), 0);
  EXPECT_EQ(st, ztr::kNoFilingStatus);
  ASSERT_EQ(SetEFileFormSetState(ret, "FED", zcmEFile::kStatePending), 0);
  st = 0;
  EXPECT_EQ(entities->FindEFileReply(&st, ret, "FED"), static_cast<std::int32_t>(zcmEFile::kStatePending));
  EXPECT_EQ(st, 0);
  (void)entities->FindEFileReply(&st, ret, "STATE");
  EXPECT_EQ(st, ztr::kNoFilingEntry);

  app.RegisterWithEnvironment(set, 0);
  app.RegisterWithEnvironment(nullptr, 1);  // ignored

  app.ExitInstance();
  EXPECT_FALSE(ConditionScriptsInstalled());
  EXPECT_EQ(zinInterviewItemManager::GetScriptEntries(), nullptr);
  EXPECT_EQ(zinInterviewItemManager::GetScriptItemMaker(), nullptr);
  EXPECT_EQ(zinGetTopicGroupMaker(), nullptr);
  EXPECT_EQ(zafGetPaletteHandlers(), nullptr);
  EXPECT_FALSE(zafHasRelayMaker());
  EXPECT_FALSE(ztfHasBusyWindowMaker());
  EXPECT_EQ(ztfGetFormSetTargetHook(), nullptr);
  EXPECT_EQ(app.GetCalcQueue(), nullptr);
  EXPECT_EQ(GetAppObject(), nullptr);
}

}  // namespace
