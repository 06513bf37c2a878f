// The step bar and the navigation items over a small return (a federal
// form set with the interview and a state return): each step command goes
// to its step's first screen by way of the federal return, the step
// commands are disabled without the interview, resume maps the filing
// screens; a navigation item's next screen, its lead paragraph and its end.
#include "interviewui/view/ztrStepBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "interview/ztrEntities.h"
#include "interviewui/view/ztrNavItem.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/interviewui/navigation_fixture.h"

namespace {

struct Shown {
  std::uint16_t screen;
  std::string formSet;
};

class RecordingView : public ztrInterviewView {
 public:
  RecordingView(ztfDocument* document, std::vector<Shown>* log) : m_document(document), m_log(log) {}
  zbsStatus ShowScreen(std::uint16_t screen, std::uint32_t, std::uint32_t, std::uint32_t, zinInterviewNode*) override {
    m_log->push_back({screen, m_document->GetCurrentFormSetName()});
    return 0;
  }
  int GetItemMode() override { return 1; }
  int HandleNode(ztfTreeNode*) override { return 0; }
  std::uint16_t ScreenOfNode(ztfTreeNode*) override { return 0; }
  std::uint16_t GetCurrentScreen() override { return 0; }

 private:
  ztfDocument* m_document;
  std::vector<Shown>* m_log;
};

class Maker : public ztrInterviewMaker {
 public:
  std::unique_ptr<ztrInterviewView> CreateInterviewView(zbsStatus*, ztrCmdBase* base) override {
    return std::make_unique<RecordingView>(base->GetDocument(), &shown);
  }
  std::unique_ptr<ztrNavigationMap> CreateNavigationMap(ztrCmdBase*) override { return nullptr; }
  std::unique_ptr<ztfDataObjectSource> CreateScreenTextSource(ztrCmdBase*, ztfFormSetBase*) override { return nullptr; }
  std::vector<Shown> shown;
};

// Whether the target's update handler enables the command (-1: none ran).
int Enabled(afxCmdTarget* target, UINT id) {
  struct Probe : afxCmdUI {
    void Enable(bool on) override { enabled = on ? 1 : 0; }
    int enabled = -1;
  } probe;
  probe.m_nID = id;
  (void)target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  return probe.enabled;
}

class StepBarTest : public navigationtest::NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    (void)ztrSetInterviewMaker(&maker);
    ASSERT_NO_FATAL_FAILURE(UseStepBar());
  }
  // A new step bar in place of the document's command base.
  void UseStepBar() {
    (void)document->GetTargets()->RemoveTarget(ztrCmdBase::kName);
    zbsStatus status = 0;
    bar = new ztrStepBar(&status, document.get(), false);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(document->GetTargets()->AddTarget(bar), 0);
    base = bar;
  }
  Maker maker;
  ztrStepBar* bar = nullptr;
};

TEST_F(StepBarTest, StartGoesToTheFirstScreenOfTheFederalOrTheStateReturn) {
  ASSERT_TRUE(bar->OnCmdMsg(21040, CN_COMMAND, nullptr, nullptr));
  ASSERT_TRUE(bar->OnCmdMsg(21041, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(maker.shown.size(), 2u);
  EXPECT_EQ(maker.shown[0].screen, 10101);
  EXPECT_EQ(maker.shown[1].screen, 10201);
  EXPECT_EQ(maker.shown[0].formSet, "FED");
  // A state return's first screen is 10601 when it is shown there.
  ASSERT_NO_FATAL_FAILURE(MakeStateCurrent());
  ASSERT_EQ(bar->GoToScreen(ztr::kScreenStart, "ST"), 0);
  EXPECT_EQ(maker.shown.back().screen, 10601);
  EXPECT_EQ(maker.shown.back().formSet, "ST");
}

TEST_F(StepBarTest, AStepCommandWhileAStateReturnIsCurrentSwitchesToTheFederalReturnFirst) {
  ASSERT_NO_FATAL_FAILURE(MakeStateCurrent());
  ASSERT_TRUE(bar->OnCmdMsg(21011, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(document->GetCurrentFormSetName(), "FED");
  // The screen is left to the pending action that shows it after the switch.
  EXPECT_TRUE(maker.shown.empty());
}

TEST_F(StepBarTest, WithoutTheInterviewAllSevenStepsAreDisabled) {
  for (std::uint16_t command : ztr::kStepCommands) EXPECT_EQ(Enabled(bar, command), 1) << command;
  zfdFormDefBase* definition = document->GetFormSet()->GetFormDefinition();
  const std::int32_t flags = definition->GetFlags();
  definition->SetFlags(flags & ~0x1);
  ASSERT_NO_FATAL_FAILURE(UseStepBar());
  for (std::uint16_t command : ztr::kStepCommands) EXPECT_EQ(Enabled(bar, command), 0) << command;
  EXPECT_EQ(bar->GetAvailability(), 0);
  definition->SetFlags(flags);
}

TEST_F(StepBarTest, ResumeShowsTheSavedScreenAndAFilingScreenFromTheFilingStart) {
  struct Case {
    std::uint16_t saved;
    std::uint16_t shown;
  } cases[] = {{10530, 10501}, {10525, 10525}, {10541, 10501}, {10544, 10544}, {0, 10101}};
  for (const Case& c : cases) {
    if (c.saved != 0) {
      ASSERT_EQ(SetInterviewScreen(c.saved, "FED", document.get()), 0);
    }
    ASSERT_EQ(bar->Resume(), 0) << c.saved;
    if (c.saved == 0) continue;  // the saved screen stays from the case before
    EXPECT_EQ(maker.shown.back().screen, c.shown) << c.saved;
  }
  EXPECT_EQ(ztr::FirstScreenOfStep(5), 10601);
  EXPECT_EQ(ztr::FirstScreenOfStep(8), 10101);
  EXPECT_EQ(ztrStepTabControl::TabOfCompletionScreen(10807), 7);
  EXPECT_EQ(ztrStepTabControl::TabOfCommand(21042), 6);
}

// ---- Navigation items -----------------------------------------------------

// A screen whose own map takes command 500.
class OwnMapScreen : public ztrScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  OwnMapScreen(std::uint16_t defaultCommand) : ztrScreenCmd(nullptr, 10102) {
    m_descriptor.defaultCommand = defaultCommand;
    m_descriptor.forwardTarget = 10106;
    m_descriptor.backTarget = 10101;
  }
  void On500() { ++handled; }
  int handled = 0;
};
AFX_BEGIN_MESSAGE_MAP(OwnMapScreen, ztrScreenCmd)
AFX_ON_COMMAND(500, On500)
AFX_END_MESSAGE_MAP()

TEST(NavItemTest, TheNextScreenFollowsTheCommandThatCompletedTheScreen) {
  OwnMapScreen plain(0xFFFF);
  EXPECT_EQ(plain.GetNextTarget(), 10100) << "not completed yet";
  ASSERT_TRUE(plain.OnCmdMsg(ztrNavItem::kCmdBack, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(plain.GetNextTarget(), 10101);
  // Continue without a default command completes with 21070: forward.
  ASSERT_TRUE(plain.OnCmdMsg(ztrNavItem::kCmdContinue, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(plain.GetLastCommand(), ztrNavItem::kCmdContinue);
  EXPECT_EQ(plain.GetNextTarget(), 10106);

  // A default command the screen's own map handles does not complete it.
  OwnMapScreen own(500);
  ASSERT_TRUE(own.OnCmdMsg(ztrNavItem::kCmdContinue, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(own.handled, 1);
  EXPECT_FALSE(own.IsCompleted());
  EXPECT_EQ(own.GetNextTarget(), 10100);
}

TEST(NavItemTest, TheLeadParagraphDrawsItsFirstLetterLargeAndStartsTheRestPastIt) {
  struct Case {
    const char* text;
    int shift;
    std::size_t leastBlanks;  // the letter's own indent
    const char* rest;         // after the blanks
  } cases[] = {{"This year", 2, 4, "his year"}, {"It is", -1, 2, "t is"},  {"W", -1, 0, nullptr},
               {"Zebra", 0, 4, "ebra"},         {"Print it", -1, 3, "rint it"}, {"Sign it", -1, 3, "ign it"}};
  for (const Case& c : cases) {
    ztrScreenCmd item(nullptr, 10102);
    zwdLayoutRecord lead;
    lead.atom = kZwdAtomStatic;
    lead.id = ztrNavItem::kLeadParagraph;
    lead.x = 20;
    lead.y = 30;
    lead.cx = 300;
    lead.cy = 40;
    lead.text = c.text;
    const std::vector<zwdLayoutRecord> records{lead};
    EXPECT_EQ(item.LayoutStaticTexts(records), 1);
    ASSERT_EQ(item.GetTextCount(), c.rest != nullptr ? 2u : 1u) << c.text;
    const RECT initial = item.GetText(0)->GetRect();
    EXPECT_EQ(initial.left, 20 + c.shift) << c.text;
    EXPECT_EQ(initial.top, 23);
    EXPECT_EQ(initial.right - initial.left, 45);
    const zwdTextStyle& large = item.GetText(0)->GetStyleOrDefault();
    EXPECT_EQ(large.GetText(), std::string(1, c.text[0]));
    if (c.rest == nullptr) continue;
    const zwdTextStyle& rest = item.GetText(1)->GetStyleOrDefault();
    EXPECT_EQ(item.GetText(1)->GetRect().left, 20);
    const std::string& shown = rest.GetText();
    const std::size_t blanks = shown.find_first_not_of(' ');
    ASSERT_NE(blanks, std::string::npos) << c.text;
    EXPECT_EQ(shown.substr(blanks), c.rest) << c.text;
    EXPECT_GE(blanks, c.leastBlanks) << c.text;
    // The first line's text starts past the large letter as drawn, so the
    // letter covers none of it.
    SIZE letter{0, 0}, run{0, 0};
    ASSERT_NE(large.GetFont().MeasureText(large.GetText().c_str(), &letter), 0);
    ASSERT_NE(rest.GetFont().MeasureText(shown.substr(0, blanks).c_str(), &run), 0);
    EXPECT_GT(letter.cx, 0);
    EXPECT_GE(20 + run.cx, initial.left + letter.cx) << c.text;
  }
}

TEST(NavItemTest, AnItemDestroyedBeforeItsLayoutLeavesNothingBehind) {
  auto item = std::make_unique<ztrScreenCmd>(nullptr, 10102);
  EXPECT_EQ(item->GetWindowCount(), 0u);
  EXPECT_EQ(item->GetTextCount(), 0u);
  // Without the library its descriptor has every default.
  EXPECT_EQ(item->GetDescriptor().sizeKind, 2);
  EXPECT_EQ(item->GetDescriptor().forwardTarget, 10100);
  EXPECT_EQ(item->GetDescriptor().defaultCommand, 0xFFFF);
  item.reset();
}

}  // namespace
