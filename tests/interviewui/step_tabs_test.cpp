// The step tabs' pictures over a small return: the band behind the tabs
// (wide and small screens' tables), the done steps' marks (only tabs whose
// status flag is set, tab 7's planning image included), a completion
// screen that marks the current tab, and a golden picture of the strip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "interview/ztrEntities.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrStepBar.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winctl/winctl.h"
#include "tests/interviewui/interviewui_fixture.h"
#include "tests/interviewui/navigation_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

// The interview's status flags live with the active return.
class Entities : public ztrEntityServices {
 public:
  // Returns whatever SetUp stored, so the status flags belong to the fixture's own document; null
  // before SetUp has run.
  ztrEntityDocument* GetActiveTaxDocument() override { return document; }
  std::int32_t FindEFileReply(zbsStatus*, ztfTaxReturnBase*, const std::string&) override { return 0; }
  ztrAnswer AskYesNo(const std::string&) override { return ztrAnswer::kNo; }
  // Both questions get a fixed answer, so no test can stop at a dialog that waits for a user.
  ztrAnswer AskContinueCheckCancel(const std::string&, const std::string (&)[3]) override {
    return ztrAnswer::kCancel;
  }
  void PostCommandToMainWnd(std::uint16_t) override {}
  // Not owned: the fixture keeps the document alive and fills this pointer before the services are
  // installed.
  ztrEntityDocument* document = nullptr;
};

// SetUp swaps process-wide settings (library directory, font backend, entity services) and keeps
// the old values; TearDown puts them back. A test picks its bar and status flags first and calls
// MakeTabs last, because the strip is built over the bar of that moment.
class StepTabsTest : public navigationtest::NavigationTest {
 protected:
  // Qt reads this variable when its application object is created, so it is set once before the
  // first test; the offscreen platform needs no display. The last argument replaces a value
  // already in the environment.
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    NavigationTest::SetUp();
    m_libraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_PROGRAM_DIR);
    m_fonts = wgGetFontBackend();
    wgSetFontBackend(wgQtFontBackend());
    zbsStatus status = 0;
    resources = ztrScreenResources::Create(&status);
    ASSERT_EQ(status, 0);
    // Filled before the services are installed, so nothing can ask them for the active document
    // and get null.
    entities.document = document.get();
    m_entities = ztrSetEntityServices(&entities);
    // A failed ASSERT in a helper returns from that helper alone; this wrapper ends SetUp as well.
    ASSERT_NO_FATAL_FAILURE(UseStepBar(false));
  }
  void TearDown() override {
    // The strip is a child of the host window and goes first, while its parent still exists. The
    // cache is cleared further down, once the strip and the resources no longer hold anything in
    // it.
    tabs.reset();
    // The handle is null when a test made no strip or failed before it did.
    if (host.m_hWnd != nullptr) host.DestroyWindow();
    resources.reset();
    (void)ztrSetEntityServices(m_entities);
    zafGetResourceCache().DropUnused();
    zwdApp::SetPalette(nullptr);
    zwdApp::SetColorIndexTable({});
    // MakeTabs changes the simulated screen size, which would otherwise carry over into later
    // tests.
    wcSetScreenSize(1024, 768);
    wsSetLibraryDirectory(m_libraries);
    NavigationTest::TearDown();
    // Restored last, so the base fixture still tears down with the font backend the test ran on.
    wgSetFontBackend(m_fonts);
  }
  // Can be called again to change the mode: the bar of the earlier call is taken off the document
  // by name before the new one is added. Call it before MakeTabs, since an existing strip would
  // keep pointing at the earlier bar.
  void UseStepBar(bool planning) {
    (void)document->GetTargets()->RemoveTarget(ztrCmdBase::kName);
    zbsStatus status = 0;
    bar = new ztrStepBar(&status, document.get(), planning);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(document->GetTargets()->AddTarget(bar), 0);
  }
  // The strip across a window of the screen's width.
  void MakeTabs(int width) {
    // The screen keeps a 4:3 shape, 800 by 600 or 640 by 480, and is set before the strip exists
    // because the strip picks its tables by screen width.
    wcSetScreenSize(width, width * 3 / 4);
    ASSERT_TRUE(host.CreateEx(0, afxRegisterWndClass(0), "Steps", WS_POPUP | WS_VISIBLE, RECT{0, 0, width, 32},
                              nullptr, 0));
    tabs = std::make_unique<ztrStepTabControl>(nullptr, bar);
    ASSERT_TRUE(tabs->Create(&host, RECT{0, 0, width, 32}, 21030));
  }
  // Whether tab (1-7) shows its done mark.
  bool Marked(int tab) const {
    // Decorations count from 0 and tabs from 1, so tab 7 is item 6. A missing item counts as
    // unmarked, just like a hidden one.
    const zwdDraw* mark = tabs->GetDecorationItem(1, static_cast<std::size_t>(tab - 1));
    return mark != nullptr && mark->IsVisible();
  }

  std::unique_ptr<ztrScreenResources> resources;
  Entities entities;
  // Not owned and never deleted here; it points at the bar added last.
  ztrStepBar* bar = nullptr;
  afxWnd host;
  std::unique_ptr<ztrStepTabControl> tabs;

 private:
  std::shared_ptr<wgFontBackend> m_fonts;
  std::string m_libraries;
  // The services that were installed before this test, handed back in TearDown.
  ztrEntityServices* m_entities = nullptr;
};

// A table may hold several entries of one kind, and n picks among them counting from 1. Kind 5610
// shows it: entry 1 starts at x 18, entry 4 at x 0, and the count at the end is 4.
TEST_F(StepTabsTest, TheBandAndMarkTablesCutIntoTheirPictures) {
  struct Case {
    std::uint16_t bitmap, table, kind;
    int n;
    RECT want;
  } cases[] = {
      {117, 1510, 5627, 1, {0, 0, 16, 32}},  {117, 1520, 5627, 1, {16, 0, 32, 32}},
      {119, 1512, 5628, 1, {0, 0, 9, 9}},    {119, 1512, 5629, 1, {9, 0, 18, 9}},
      {119, 1512, 5610, 1, {18, 0, 27, 9}},  {119, 1512, 5610, 4, {0, 0, 9, 9}},
      {119, 1512, 5638, 1, {3, 2, 12, 11}},  {119, 1522, 5639, 1, {3, 2, 12, 11}},
  };
  const HINSTANCE module = resources->GetModule();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.table << "/" << c.kind << "/" << c.n);
    const zafResourceKey key(c.bitmap, module, c.table, module);
    RECT got{};
    ASSERT_TRUE(key.FindTableEntry(c.kind, &got, c.n));
    EXPECT_TRUE(EqualRect(&got, &c.want));
    int width = 0, height = 0;
    ASSERT_TRUE(key.GetSize(&width, &height));
    EXPECT_LE(got.right, width);
    // Kinds 5638 and 5639 end at y 11 and are held to 32, the height of the strip, instead of the
    // height of the picture; the other kinds must lie inside the picture.
    EXPECT_LE(got.bottom, c.kind == 5638 || c.kind == 5639 ? 32 : height);
  }
  EXPECT_EQ(zafResourceKey(119, module, 1512, module).CountTableEntries(5610), 4);
}

TEST_F(StepTabsTest, TheBandAndTheMarksComeFromTheTablesOfTheScreensWidth) {
  struct Case {
    int width;
    std::uint32_t band, marks;
  };
  // Both widths run in one test, so each pass has to leave the host without a window.
  for (const Case& c : {Case{800, 1510, 1512}, Case{640, 1520, 1522}}) {
    SCOPED_TRACE(c.width);
    ASSERT_NO_FATAL_FAILURE(MakeTabs(c.width));
    ASSERT_NE(tabs->GetBackItem(), nullptr);
    EXPECT_EQ(tabs->GetBackItem()->GetBitmapKey().bitmapId, 117u);
    EXPECT_EQ(tabs->GetBackItem()->GetBitmapKey().tableId, c.band);
    // The band spans the whole window, though its table entries are just 16 pixels wide.
    EXPECT_EQ(tabs->GetBackItem()->GetRect().right, c.width);
    EXPECT_EQ(tabs->GetStatusImages().bitmapId, 119u);
    EXPECT_EQ(tabs->GetStatusImages().tableId, c.marks);
    // The band lies under the tabs' pieces.
    EXPECT_EQ(tabs->GetRootItem().GetChildCount() > 0 ? tabs->GetRootItem().GetChild(0) : nullptr,
              static_cast<const zwdDraw*>(tabs->GetBackItem()));
    // The strip goes before its window, and the window before the next pass calls CreateEx on the
    // same host object.
    tabs.reset();
    host.DestroyWindow();
  }
}

// Flags 1 and 7 are set before the strip is built, so their marks must appear without any screen
// being shown. Screen 10301 then makes tab 3 current, which on its own gives it no mark.
TEST_F(StepTabsTest, OnlyDoneStepsShowTheirMarkAndACompletionScreenMarksTheCurrentTab) {
  ASSERT_EQ(SetInterviewStatusFlag(1, true), 0);
  ASSERT_EQ(SetInterviewStatusFlag(7, true), 0);
  ASSERT_NO_FATAL_FAILURE(MakeTabs(800));
  ASSERT_EQ(tabs->SelectStepOfScreen(10301), 0);
  for (int tab = 1; tab <= 7; ++tab) EXPECT_EQ(Marked(tab), tab == 1 || tab == 7) << tab;
  // The current tab's mark comes from its own image; others' from theirs.
  RECT current{}, other{};
  ASSERT_TRUE(tabs->GetDecorationImage(&other, tabs->GetStatusImages(), 1, false, false));
  // Step 3 is current but not done yet, so there is no image to find; the same call succeeds once
  // 10803 has been shown.
  EXPECT_FALSE(tabs->GetDecorationImage(&current, tabs->GetStatusImages(), 3, true, false));
  // 10803 completes step 3, the current one: its mark shows (animated).
  tabs->OnScreenShown(10803, true);
  // Showing the screen also sets the flag in the document, so the mark reflects stored state and
  // not just the drawing.
  EXPECT_TRUE(TestInterviewStatusFlag(3, document.get()));
  EXPECT_TRUE(Marked(3));
  ASSERT_TRUE(tabs->GetDecorationImage(&current, tabs->GetStatusImages(), 3, true, false));
  // A different left edge proves that the current tab's mark is cut from another place in the
  // picture.
  EXPECT_NE(current.left, other.left);
  // A screen that completes nothing changes no mark.
  tabs->OnScreenShown(10301, true);
  EXPECT_FALSE(Marked(2));
}

TEST_F(StepTabsTest, InPlanningModeTabSevenShowsItsMarkFromThePlanningImage) {
  // Replaces the bar from SetUp before the strip is made, so the strip is built over the planning
  // bar.
  ASSERT_NO_FATAL_FAILURE(UseStepBar(true));
  ASSERT_EQ(SetInterviewStatusFlag(7, true), 0);
  ASSERT_NO_FATAL_FAILURE(MakeTabs(800));
  EXPECT_TRUE(Marked(7));
  EXPECT_FALSE(Marked(6));
}

TEST_F(StepTabsTest, TheStripWithTheBandAndTwoDoneSteps) {
  ASSERT_EQ(SetInterviewStatusFlag(1, true), 0);
  ASSERT_EQ(SetInterviewStatusFlag(2, true), 0);
  ASSERT_NO_FATAL_FAILURE(MakeTabs(800));
  // Makes tab 2 current, so the picture holds a done tab that is current (2) and one that is not
  // (1).
  ASSERT_EQ(tabs->SelectStepOfScreen(10202), 0);
  ::RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Captured after the forced redraw, which paints the window and its children at once instead of
  // waiting for the message loop.
  HBITMAP got = wxCaptureWindow(host.m_hWnd);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/interviewui_step_tabs.png",
                      CALVARIN_TEST_DATA "/interviewui/step_tabs.png");
  // The captured bitmap belongs to the test, which must free it.
  DeleteObject(got);
}

}  // namespace
