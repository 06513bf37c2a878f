// The Start step's on-line services and video-library screens: the online
// commands they post, their picture buttons and pictures, and the help
// titles the video library opens through a fake help library.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/steps/ztrHelpScreens.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui/resources/ztrHelpTitles.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxFrame.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/status.h"
#include "tests/interviewui/navigation_fixture.h"
#include "tests/interviewui/view_fixture.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdBitmapButton.h"

namespace {

// Title numbers are the title ids plus 1000, so that a topic opened by its
// number shows.
struct TitleHelp : ztrHelpTitles {
  int OpenHelpTopic(const char* topic, std::uint16_t title, int) override {
    topics.push_back(std::string(topic) + "@" + std::to_string(title));
    return 1;
  }
  std::uint16_t MapTitleId(std::uint16_t id) override {
    return id == unmapped ? 0 : static_cast<std::uint16_t>(id + 1000);
  }
  int OpenTitle(std::uint16_t number, HWND window, int flag) override {
    titles.push_back(number);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(flag, 1);
    return opens ? 1 : 0;
  }
  bool opens = true;
  std::uint16_t unmapped = 0;  // a title the form set does not offer
  std::vector<std::uint16_t> titles;
  std::vector<std::string> topics;
};

// The state the command's update handler gives it: 1 enabled, 0 disabled,
// -1 none given.
class EnableUI : public afxCmdUI {
 public:
  void Enable(bool on) override { enabled = on ? 1 : 0; }
  int enabled = -1;
};
int Update(afxCmdTarget& target, UINT id) {
  EnableUI ui;
  ui.m_nID = id;
  ui.m_nIndexMax = 1;
  (void)ui.DoUpdate(&target, false);
  return ui.enabled;
}

using viewtest::LayoutRecord;

class HelpScreensTest
    : public viewtest::ViewTest<viewtest::ScreenHostFactory, viewtest::ViewSite, viewtest::CommandFrame> {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    site.withRoots = false;
    ASSERT_NO_FATAL_FAILURE(MakeView());
    ASSERT_TRUE(view->OnLayoutRecord(LayoutRecord("TOPICHEADING", 10, 40, 620, 32, 21032)));
    ASSERT_TRUE(view->OnLayoutRecord(LayoutRecord("SMALLDIALOGAREA", 20, 84, 400, 260, 21060)));
    view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 460));
    host = std::make_unique<ztrScreenHost>(view);
  }
  void TearDown() override {
    ztrHelpServices::Install(nullptr);
    host.reset();
    ViewTest::TearDown();
  }
  RECT PlaceInPane(HWND window) { return viewtest::PlaceIn(window, view->GetPaneWindow()); }

  std::unique_ptr<ztrScreenHost> host;
};

TEST_F(HelpScreensTest, TheOnlineScreensButtonsPostTheOnlineCommands) {
  ztrOnlineScreenCmd screen(host.get());
  for (UINT id : {ztrOnlineScreenCmd::kCmdUpdates, ztrOnlineScreenCmd::kCmdSupport, ztrOnlineScreenCmd::kCmdWebSite})
    EXPECT_TRUE(screen.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
  Pump();
  EXPECT_EQ(frame->commands, (std::vector<UINT>{11402, 11403, 11401}));
}

TEST_F(HelpScreensTest, RecordsWithoutTextBecomePictureButtonsInTheScreenArea) {
  ztrOnlineScreenCmd screen(host.get());
  // A text record is an ordinary button; a picture record sits at its place
  // moved into the screen area with the size of its picture; check-box
  // and radio styles make no picture button.
  EXPECT_TRUE(screen.AddButton(LayoutRecord("BUTTON", 20, 200, 120, 24, 21371, "Web site")));
  EXPECT_EQ(screen.GetPictureButtonCount(), 0u);
  ASSERT_TRUE(screen.AddButton(LayoutRecord("BUTTON", 30, 60, 157, 0, 21369)));
  EXPECT_FALSE(screen.AddButton(LayoutRecord("BUTTON", 30, 90, 157, 0, 21370, "", WS_CHILD | BS_CHECKBOX)));
  EXPECT_FALSE(screen.AddButton(LayoutRecord("BUTTON", 30, 90, 157, 0, 21370, "", WS_CHILD | BS_RADIOBUTTON)));
  ASSERT_EQ(screen.GetPictureButtonCount(), 1u);
  HWND picture = screen.GetPictureButton(0)->m_hWnd;
  EXPECT_EQ(screen.FindControl(21369), picture) << "it joins the screen's controls";
  const RECT place = PlaceInPane(picture);
  const POINT expected = screen.OffsetToScreenArea(POINT{30, 60});
  EXPECT_EQ(place.left, expected.x);
  EXPECT_EQ(place.top, expected.y);
  EXPECT_EQ(place.right - place.left, 24);
  EXPECT_EQ(place.bottom - place.top, 20);
  // The screen area begins at the heading's corner (10, 40), the pane at
  // the dialog area's (20, 84).
  EXPECT_EQ(expected.x, 30 + 10 - 20);
  EXPECT_EQ(expected.y, 60 + 40 - 84);
}

TEST_F(HelpScreensTest, VideoLibraryCommandsOpenTheirTitlesInTheHelpPanel) {
  TitleHelp help;
  ztrVideoLibraryScreenCmd screen(host.get(), 10106, &help);
  struct Case {
    UINT command;
    std::uint16_t number;
    const char* topic;
  } cases[] = {
      {1068, 26750, "@25750"}, {1073, 26750, "@25750"}, {1077, 26750, "@25750"}, {1066, 26751, "@25751"},
      {1080, 26751, "@25751"}, {1067, 26752, "@25752"}, {1072, 26753, "@25753"}, {1075, 26754, "@25754"},
      // The video titles are opened in the panel by their numbers.
      {1069, 26755, "@26755"}, {1082, 26755, "@26755"}, {1065, 26757, "@26757"}, {1081, 26757, "@26757"},
  };
  for (const Case& c : cases) {
    help.titles.clear();
    help.topics.clear();
    EXPECT_TRUE(screen.OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr)) << c.command;
    EXPECT_EQ(help.titles, std::vector<std::uint16_t>{c.number}) << c.command;
    EXPECT_EQ(help.topics, std::vector<std::string>{c.topic}) << c.command;
  }
  // Ids in the range that name no title pass on; a title that does not open
  // leaves the panel closed.
  help.titles.clear();
  help.topics.clear();
  EXPECT_FALSE(screen.OnCmdMsg(1070, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(help.titles.empty());
  help.opens = false;
  EXPECT_TRUE(screen.OnCmdMsg(1068, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(help.titles, std::vector<std::uint16_t>{26750});
  EXPECT_TRUE(help.topics.empty());
  EXPECT_EQ(screen.OpenTitle(25750), ztr::kUnavailable);
}

// Every screen answers the new tax laws with the Tax Q&A book's topic for
// the book in use; a screen whose own class answers a command first keeps
// it (the filing screen's "Print my return", checked with the print step).
TEST_F(HelpScreensTest, EveryScreenOpensTheNewTaxLawsOfTheBookInUse) {
  struct Services : ztrHelpServices {
    std::uint16_t FindHelpTitleByName(const char*) override { return 0; }
    int OpenHelpTopic(const char* topic, std::uint16_t title, int flag) override {
      topics.push_back(std::string(topic) + "@" + std::to_string(title) + "/" + std::to_string(flag));
      return 1;
    }
    void* LockHelpData() override { return this; }
    void UnlockHelpData() override {}
    std::uint16_t MapTitleAlias(std::uint16_t id) override { return id; }
    // The book in use stands for 25757.
    std::uint16_t MapTitleId(std::uint16_t id) override { return id == 25757 ? inUse : id; }
    int OpenTitle(std::uint16_t number, HWND, int) override {
      titles.push_back(number);
      return 1;
    }
    std::uint16_t inUse = 25757;
    std::vector<std::uint16_t> titles;
    std::vector<std::string> topics;
  } help;
  ztrHelpServices::Install(&help);
  const struct {
    std::uint16_t inUse;
    std::vector<std::uint16_t> titles;
    std::vector<std::string> topics;
  } cases[] = {
      {25757, {25757}, {"NEWLAWS1040@25757/0"}},
      {25759, {25759}, {"NEWLAWSBMM@25759/0"}},
      {25761, {25761}, {"NEWLAWSBCOR@25761/0"}},
      {25760, {25760}, {"@25760/0"}},
      {0, {}, {}},  // the set offers no Tax Q&A
  };
  ztrScreenCmd screen(host.get(), 10106);
  for (const auto& c : cases) {
    help.inUse = c.inUse;
    help.titles.clear();
    help.topics.clear();
    EXPECT_TRUE(screen.OnCmdMsg(ztrScreenCmd::kCmdNewTaxLaws, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(help.titles, c.titles) << c.inUse;
    EXPECT_EQ(help.topics, c.topics) << c.inUse;
  }
  EXPECT_FALSE(screen.IsCompleted()) << "the commands do not leave the screen";
  // The filing help topic is the base's too.
  EXPECT_TRUE(screen.OnCmdMsg(ztrScreenCmd::kCmdPrintHelp, CN_COMMAND, nullptr, nullptr));
}

// Without the document's help panel target (the help library is not in
// the program) the pictures of titles are greyed, their commands disabled,
// and a title answers "not built".
TEST_F(HelpScreensTest, WithoutTheHelpPanelTargetTheVideoTitlesAreGreyed) {
  ztrVideoLibraryScreenCmd screen(host.get(), 10106);
  EXPECT_EQ(screen.GetHelpTitles(), nullptr);
  ASSERT_TRUE(screen.AddButton(LayoutRecord("BUTTON", 40, 50, 157, 0, 1068)));
  ASSERT_TRUE(screen.AddButton(LayoutRecord("BUTTON", 40, 90, 157, 0, 1070)));
  EXPECT_FALSE(::IsWindowEnabled(screen.GetPictureButton(0)->m_hWnd));
  EXPECT_TRUE(::IsWindowEnabled(screen.GetPictureButton(1)->m_hWnd)) << "1070 names no title";
  EXPECT_EQ(screen.OpenTitle(25750), zaf::kNotBuilt);
  EXPECT_EQ(Update(screen, 1068), 0);

  TitleHelp help;
  ztrVideoLibraryScreenCmd offered(host.get(), 10106, &help);
  ASSERT_TRUE(offered.AddButton(LayoutRecord("BUTTON", 40, 50, 157, 0, 1068)));
  EXPECT_TRUE(::IsWindowEnabled(offered.GetPictureButton(0)->m_hWnd));
  EXPECT_EQ(Update(offered, 1068), 1);

  // A book the form set does not ship (its title table maps it to 0) is
  // greyed although the target is there; the others stay usable.
  help.unmapped = 25750;
  ztrVideoLibraryScreenCmd partial(host.get(), 10106, &help);
  ASSERT_TRUE(partial.AddButton(LayoutRecord("BUTTON", 40, 50, 157, 0, 1068)));
  ASSERT_TRUE(partial.AddButton(LayoutRecord("BUTTON", 40, 90, 157, 0, 1066)));
  EXPECT_FALSE(::IsWindowEnabled(partial.GetPictureButton(0)->m_hWnd));
  EXPECT_TRUE(::IsWindowEnabled(partial.GetPictureButton(1)->m_hWnd));
  EXPECT_EQ(Update(partial, 1068), 0);
  EXPECT_EQ(Update(partial, 1066), 1);
}

TEST_F(HelpScreensTest, VideoLibraryPicturesStayAtTheirOwnPlaces) {
  ztrVideoLibraryScreenCmd screen(host.get(), 10116);
  EXPECT_TRUE(screen.AddButton(LayoutRecord("BUTTON", 300, 220, 80, 24, ztrView::kCmdContinue, "Continue")));
  // The screens' Back (21072, as every step screen's layout gives it) is a
  // text button too, not a picture of no image.
  EXPECT_TRUE(screen.AddButton(LayoutRecord("BUTTON", 200, 220, 80, 24, ztrNavItem::kCmdBack, "< &Back")));
  EXPECT_EQ(screen.GetPictureButtonCount(), 0u) << "Continue and Back are the screen's own buttons";
  const RECT back = PlaceInPane(screen.FindControl(ztrNavItem::kCmdBack));
  EXPECT_EQ(back.right - back.left, 80);
  ASSERT_TRUE(screen.AddButton(LayoutRecord("BUTTON", 40, 50, 157, 0, 1068)));
  ASSERT_EQ(screen.GetPictureButtonCount(), 1u);
  EXPECT_NE(dynamic_cast<zwdOverlappedButton*>(screen.GetPictureButton(0)), nullptr);
  const RECT place = PlaceInPane(screen.GetPictureButton(0)->m_hWnd);
  EXPECT_EQ(place.left, 40);
  EXPECT_EQ(place.top, 50);
  EXPECT_EQ(place.right - place.left, 24);

  // A DIBBMP record shows the picture its cy names, at its own size, in
  // the pane's drawing until the screen goes.
  zwdDraw& root = view->GetDialogPane()->GetRootItem();
  const std::size_t before = root.GetChildCount();
  {
    ztrVideoLibraryScreenCmd pictures(host.get(), 10116);
    EXPECT_TRUE(pictures.OnLayoutRecord(LayoutRecord("DIBBMP", 100, 10, 0, 157, 0)));
    EXPECT_FALSE(pictures.OnLayoutRecord(LayoutRecord("DIBBMP", 100, 10, 0, 9999, 0))) << "no such picture";
    ASSERT_EQ(root.GetChildCount(), before + 1);
    const RECT at = root.GetChild(before)->GetRect();
    EXPECT_EQ(at.left, 100);
    EXPECT_EQ(at.top, 10);
    EXPECT_EQ(at.right - at.left, 120);
    EXPECT_EQ(at.bottom - at.top, 20);
  }
  EXPECT_EQ(root.GetChildCount(), before);
}

// The titles are asked of the return document's "zhpMenu" target, found by
// name among its targets; a target of that name that offers no titles
// counts as none.
class HelpTargetTest : public navigationtest::NavigationTest {};

TEST_F(HelpTargetTest, TheTitlesAreTheDocumentsHelpPanelTargets) {
  struct Panel : zafNamedTarget, TitleHelp {
    Panel() : zafNamedTarget(ztrHelpTitles::kTargetName) {}
  };
  EXPECT_EQ(ztrFindHelpTitles(nullptr), nullptr);
  EXPECT_EQ(ztrFindHelpTitles(document.get()), nullptr);
  ASSERT_EQ(document->GetTargets()->AddTarget(new zafNamedTarget(ztrHelpTitles::kTargetName)), 0);
  EXPECT_EQ(ztrFindHelpTitles(document.get()), nullptr);
  delete document->GetTargets()->RemoveTarget(ztrHelpTitles::kTargetName);
  auto* panel = new Panel;
  ASSERT_EQ(document->GetTargets()->AddTarget(panel), 0);
  EXPECT_EQ(ztrFindHelpTitles(document.get()), static_cast<ztrHelpTitles*>(panel));
}

}  // namespace
