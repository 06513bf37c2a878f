// The interview view's layout: its keyword records (in any order, each
// needing what it builds on), the template 90 of the navigation resource
// library, dialog sizes with compact mode and the FAQ heights, and a
// main-road screen built by a screen host in the view, compared with a
// golden picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "help/view/zmvVideoWindow.h"
#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/resources/ztrTextPushButton.h"
#include "interviewui/view/ztrView.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "toolkit/zwdBitmapButton.h"
#include "tests/interviewui/view_fixture.h"
#include "tests/support/golden.h"

namespace {

// Ordinary screens in screen hosts with plain screen commands; components
// of a fixed dialog size for the size tests.
class HostFactory : public viewtest::ScreenHostFactory {
 public:
  ztrBaseComponent* CreateScreenComponent(ztrView* view) override { return new Sized(view, size); }
  ztrBaseComponent* CreateScreenComponentB(ztrView* view) override { return new Sized(view, size); }
  ztrBaseComponent* CreateScreenComponentC(ztrView* view) override { return new Sized(view, size); }
  ztrBaseComponent* CreateReturnTarget(ztrView* view, std::uint16_t) override { return new Sized(view, size); }

  struct Sized : ztrBaseComponent {
    Sized(ztrView* view, int size) : ztrBaseComponent(view, kInterview), size(size) {}
    int GetDialogSize() override { return size; }
    int size;
  };
  int size = 2;
};

// The site's interview mode as the test sets it.
class Site : public viewtest::ViewSite {
 public:
  bool IsInterviewModeOn() override { return interviewMode; }
  bool interviewMode = true;
};

using viewtest::LayoutRecord;

using ViewLayoutTest = viewtest::ViewTest<HostFactory, Site>;

TEST_F(ViewLayoutTest, RecordsWorkInAnyOrderAndThoseThatNeedAnAreaWaitForIt) {
  wcSetScreenSize(800, 600);
  ASSERT_NO_FATAL_FAILURE(MakeView(1));
  // Dialog areas: the pane comes with the first, only SMALL sets its size.
  EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("LARGEDIALOGAREA", 20, 80, 400, 340, 21060)));
  ASSERT_NE(view->GetDialogPane(), nullptr);
  EXPECT_EQ(view->GetPaneSize(), 0);
  EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("SMALLDIALOGAREA", 20, 80, 400, 260, 21060)));
  EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("EXTRASMALLDIALOGAREA", 20, 80, 400, 200, 21060)));
  EXPECT_EQ(view->GetPaneSize(), 2);
  EXPECT_EQ(view->GetPaneHeight(4), 340);
  EXPECT_EQ(view->GetPaneHeight(1), 200);
  RECT pane;
  ::GetWindowRect(view->GetPaneWindow(), &pane);
  EXPECT_EQ(pane.bottom - pane.top, 260);
  // The topic area's pull-out records before the area itself are ignored.
  EXPECT_FALSE(view->OnLayoutRecord(LayoutRecord("PULLOUTWIDTHS", 20, 8, 200, 60)));
  EXPECT_FALSE(view->OnLayoutRecord(LayoutRecord("PULLOUTSTYLE", 6, 1, 0, 0)));
  EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("TOPICAREA", 430, 80, 180, 300, 21063)));
  EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("PULLOUTWIDTHS", 20, 8, 200, 60)));
  EXPECT_EQ(view->GetPullOut()[1], 200);
  EXPECT_EQ(view->GetTopicWidth(), 180);
  // A screen exactly 800 pixels wide has no shadow.
  EXPECT_FALSE(view->OnLayoutRecord(LayoutRecord("SUBAREASHADOW", 0, 0, 0, 0)));
  EXPECT_FALSE(view->HasShadow());
  EXPECT_EQ(view->GetSubAreaOffset().x, 0);
  wcSetScreenSize(801, 600);
  EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("SUBAREASHADOW", 0, 0, 0, 0)));
  EXPECT_TRUE(view->HasShadow());
  EXPECT_EQ(view->GetSubAreaOffset().x, 6);
  EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("FRAMESIZE", 0, 0, 4, 5)));
  EXPECT_EQ(view->GetFrameSize().cy, 5);
}

TEST_F(ViewLayoutTest, ButtonRecordsCarryTheirBitmapAndTipAndTheScreensOwnButtonsAreLeftToThePane) {
  ASSERT_NO_FATAL_FAILURE(MakeView(1));
  view->DispatchButtonRecord(LayoutRecord("BUTTON", 20, 420, 25, 336, 21500));  // bitmap 25: no button
  view->DispatchButtonRecord(LayoutRecord("BUTTON", 20, 420, 94, 0, 21070));    // Continue: the pane's
  view->DispatchButtonRecord(LayoutRecord("BUTTON", 20, 420, 157, 0, 21501));
  view->DispatchButtonRecord(LayoutRecord("BUTTON", 20, 420, 1064, 336, 21001));
  ASSERT_EQ(view->GetLayoutButtons().size(), 2u);
  EXPECT_EQ(view->GetLayoutButtons()[0].table, 157);
  EXPECT_EQ(view->GetLayoutButtons()[0].tip, 0);
  EXPECT_EQ(view->GetLayoutButtons()[1].table, 1507);
  EXPECT_EQ(view->GetLayoutButtons()[1].tip, 336);
  // Go To Forms is the navigation library's picture 1064, as big as its
  // normal image ("0,0,24,20" in table 1507).
  HWND forms = ::GetDlgItem(view->m_hWnd, 21001);
  ASSERT_NE(forms, nullptr);
  EXPECT_NE(dynamic_cast<zwdBitmapPushButton*>(afxWnd::FromHandlePermanent(forms)), nullptr);
  RECT client{};
  ::GetClientRect(forms, &client);
  EXPECT_EQ(client.right, 24);
  EXPECT_EQ(client.bottom, 20);
  EXPECT_NE(::GetWindowLongPtr(forms, GWL_STYLE) & BS_OWNERDRAW, 0);
}

TEST_F(ViewLayoutTest, OnASmallScreenALargeDialogIsCompactAndTheFaqAreaFollowsTheSize) {
  wcSetScreenSize(640, 480);
  ASSERT_NO_FATAL_FAILURE(MakeView(ztrView::kTemplateSmall));
  ASSERT_TRUE(view->HasFaqArea());
  EXPECT_EQ(view->GetPaneSize(), 2);
  factory.size = 4;
  ASSERT_EQ(view->ShowScreen(98), zaf::kNotBuilt);  // the component shows nothing, but sized the areas first
  ASSERT_EQ(view->ShowFormPane(), 0);
  ASSERT_TRUE(view->HasFormPane());
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(view->m_hWnd, ztrView::kCmdForms)));
  ASSERT_EQ(view->ApplyDialogSize(), 0);
  EXPECT_EQ(view->GetPaneSize(), 4);
  EXPECT_TRUE(view->IsCompact());
  EXPECT_FALSE(view->HasFormPane()) << "a large dialog on a screen 480 high leaves no room for the form";
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(view->m_hWnd, ztrView::kCmdForms)));
  EXPECT_EQ(view->GetFaqArea().bottom - view->GetFaqArea().top, 307);
  EXPECT_EQ(view->ShowFormPane(), 0);
  EXPECT_FALSE(view->HasFormPane()) << "no form pane in compact mode";

  wcSetScreenSize(1024, 768);
  factory.size = 1;
  ASSERT_EQ(view->ShowScreen(95), zaf::kNotBuilt);
  ASSERT_EQ(view->ApplyDialogSize(), 0);
  EXPECT_FALSE(view->IsCompact());
  EXPECT_EQ(view->GetFaqArea().bottom - view->GetFaqArea().top, 179);
}

// The form pane lies under the dialog pane (84 + 260 for the small size of
// template 90), as wide as it plus the FAQ area (200) less 6, 10 pixels
// from it and from the bottom of the view (460), 5 on a screen 480 high.
TEST_F(ViewLayoutTest, TheFormPaneLiesUnderTheQuestionsCloserOnSmallScreens) {
  const struct {
    int width, height, top, bottom;
  } cases[] = {{1024, 768, 354, 450}, {640, 480, 349, 455}};
  for (const auto& c : cases) {
    wcSetScreenSize(c.width, c.height);
    ASSERT_NO_FATAL_FAILURE(MakeView(ztrView::kTemplateSmall));
    ASSERT_EQ(view->GetPaneSize(), 2);
    const RECT area = view->GetFormPaneRect();
    EXPECT_EQ(area.left, 20);
    EXPECT_EQ(area.right, 20 + 400 + 200 - 6);
    EXPECT_EQ(area.top, c.top) << c.height;
    EXPECT_EQ(area.bottom, c.bottom) << c.height;
    view->DestroyWindow();
    view = nullptr;
  }
}

TEST_F(ViewLayoutTest, TemplateNinetyBuildsTheViewAndAMainRoadScreenShowsInIt) {
  wcSetScreenSize(1024, 768);
  ASSERT_NO_FATAL_FAILURE(MakeView(ztrView::kTemplateSmall));
  EXPECT_NE(view->GetDialogPane(), nullptr);
  EXPECT_EQ(view->GetPaneHeight(3), 300);
  EXPECT_EQ(view->GetDialogArea().left, 20);
  EXPECT_EQ(view->GetHeadingArea().top, 40);
  EXPECT_TRUE(view->HasShadow());
  EXPECT_NE(::GetDlgItem(view->m_hWnd, ztrView::kCmdForms), nullptr);

  ASSERT_EQ(view->ShowScreen(10102), 0);
  auto* host = dynamic_cast<ztrScreenHost*>(view->GetComponent());
  ASSERT_NE(host, nullptr);
  ASSERT_NE(host->GetItem(), nullptr);
  const ztrScreenDescriptor& d = host->GetItem()->GetDescriptor();
  EXPECT_EQ(d.sizeKind, 2);
  EXPECT_EQ(d.forwardTarget, 10112);
  EXPECT_EQ(d.helpTopic, "Scr10102");
  EXPECT_EQ(view->GetTopicHeading(), "Welcome to Calvarin");
  EXPECT_NE(host->GetItem()->FindControl(21070), nullptr);
  // Continue completes the screen; outside the interview mode the view
  // stays on it, in the interview it goes to the forward target.
  site.interviewMode = false;
  view->SendMessage(WM_COMMAND, 21070, 0);
  Pump();
  EXPECT_EQ(view->GetCurrentScreen(), 10102);
  site.interviewMode = true;
  view->SendMessage(WM_COMMAND, 21070, 0);
  Pump();
  EXPECT_EQ(view->GetCurrentScreen(), 10112);
  view->SendMessage(WM_COMMAND, 21072, 0);
  Pump();
  EXPECT_EQ(view->GetCurrentScreen(), 10102);

  frame->SendMessage(WM_SIZE, 0, MAKELPARAM(640, 460));
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  HBITMAP picture = wxCaptureWindow(view->m_hWnd);
  if (const char* out = std::getenv("CALVARIN_SAVE_PNG")) wgSaveBitmapPng(picture, out);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/interviewui/interview_view.pgm");
  DeleteObject(picture);
}

// Help without a library: only the text bubble, a static window.
class BubbleHelp : public viewtest::NoHelp {
 public:
  HWND CreateTextBubble(HWND parent) override {
    ++made;
    return ::CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 40, parent, nullptr, nullptr);
  }
  int made = 0;
};

TEST_F(ViewLayoutTest, AMediaRecordShowsTheTextBubbleWhichLeavesWithTheScreen) {
  wcSetScreenSize(1024, 768);
  ASSERT_NO_FATAL_FAILURE(MakeView(ztrView::kTemplateSmall));
  ASSERT_EQ(view->ShowScreen(10102), 0);
  ztrNavItem* item = dynamic_cast<ztrScreenHost*>(view->GetComponent())->GetItem();
  ASSERT_NE(item, nullptr);
  zwdLayoutRecord media = LayoutRecord("MEDIA", 0, 40, 0, 0);
  media.text = "Keep your W-2 forms.";
  EXPECT_FALSE(item->OnLayoutRecord(media)) << "no help library: no bubble";
  BubbleHelp help;
  ztrHelpServices::Install(&help);
  EXPECT_TRUE(item->OnLayoutRecord(media));
  HWND bubble = view->GetBubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(::GetParent(bubble), view->GetPaneWindow());
  EXPECT_TRUE(::IsWindowVisible(bubble));
  RECT place;
  ::GetWindowRect(bubble, &place);
  ::MapWindowPoints(nullptr, view->GetPaneWindow(), reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 6) << "a 0 coordinate is 6";
  EXPECT_EQ(place.top, 40);
  char text[64] = {};
  ::GetWindowText(bubble, text, sizeof text);
  EXPECT_STREQ(text, "Keep your W-2 forms.");
  // Another window takes it; the same bubble serves again.
  EXPECT_TRUE(view->ShowBubble(POINT{10, 12}, "Again", view->m_hWnd));
  EXPECT_EQ(::GetParent(bubble), view->m_hWnd);
  EXPECT_EQ(help.made, 1);
  // The next screen hides it.
  ASSERT_EQ(view->ShowScreen(10112), 0);
  EXPECT_FALSE(::IsWindowVisible(bubble));
  EXPECT_EQ(::GetWindowTextLength(bubble), 0) << "its text is emptied first";
  ztrHelpServices::Install(nullptr);
}

// The help library's text bubble: the screen video window.
class VideoHelp : public viewtest::NoHelp {
 public:
  HWND CreateTextBubble(HWND parent) override { return zmvScreenVideoWindow::Make(parent); }
};

TEST_F(ViewLayoutTest, TheWelcomeScreenShowsTheTourInAVideoWindowWithItsStill) {
  wcSetScreenSize(1024, 768);
  zmvVideoWindow::SetMediaPath(std::string(CALVARIN_PROGRAM_DIR) + "/MEDIA");
  zmvVideoWindow::SetResources(program);
  wsMediaBackendHook previous = wsSetMediaBackend([](const std::string&, wsMediaScript* script) {
    script->length = 15000;
    return true;
  });
  VideoHelp help;
  ztrHelpServices::Install(&help);
  ASSERT_NO_FATAL_FAILURE(MakeView(ztrView::kTemplateSmall));
  frame->SendMessage(WM_SIZE, 0, MAKELPARAM(800, 600));
  ASSERT_EQ(view->ShowScreen(10102), 0);
  HWND bubble = view->GetBubble();
  ASSERT_NE(bubble, nullptr);
  auto* video = dynamic_cast<zmvVideoWindow*>(afxWnd::FromHandlePermanent(bubble));
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(::IsWindowVisible(bubble));
  EXPECT_TRUE(video->IsClipLoaded());
  EXPECT_EQ(video->GetClipPath(), std::string(CALVARIN_PROGRAM_DIR) + "/MEDIA/tourin/tourin01.avi");
  EXPECT_TRUE(::IsWindowEnabled(video->GetButton(zmvVideoWindow::kPlay)->m_hWnd));
  // Nothing of it (its slider included) lies under the screen's Back or
  // Continue button.
  RECT place{};
  ::GetWindowRect(bubble, &place);
  auto* host = dynamic_cast<ztrScreenHost*>(view->GetComponent());
  ASSERT_NE(host, nullptr);
  for (const int id : {21072, 21070}) {
    RECT button{}, overlap{};
    ASSERT_NE(host->GetItem()->FindControl(id), nullptr);
    ::GetWindowRect(host->GetItem()->FindControl(id), &button);
    EXPECT_FALSE(::IntersectRect(&overlap, &place, &button)) << "the video window runs under button " << id;
  }
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  HBITMAP picture = wxCaptureWindow(view->m_hWnd);
  if (const char* out = std::getenv("CALVARIN_SAVE_PNG")) wgSaveBitmapPng(picture, out);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/interviewui/welcome_video.pgm");
  DeleteObject(picture);
  // Play starts the clip; the next screen stops it and hides the window.
  ::SendMessage(bubble, WM_COMMAND, MAKEWPARAM(zmvVideoWindow::kPlay, BN_CLICKED), 0);
  EXPECT_EQ(wsOpenMediaDevices(), 1u);
  ASSERT_EQ(view->ShowScreen(10112), 0);
  EXPECT_FALSE(::IsWindowVisible(bubble));
  EXPECT_EQ(wsOpenMediaDevices(), 0u);
  CloseWindows();
  ztrHelpServices::Install(nullptr);
  wsSetMediaBackend(std::move(previous));
  zmvVideoWindow::SetMediaPath("");
  zmvVideoWindow::SetResources(nullptr);
}

TEST_F(ViewLayoutTest, AScreensTabBarRecordMakesATabBarInThePaneWithTheTabsThatFollowIt) {
  wcSetScreenSize(1024, 768);
  ASSERT_NO_FATAL_FAILURE(MakeView(ztrView::kTemplateSmall));
  ASSERT_EQ(view->ShowScreen(10102), 0);
  ztrNavItem* item = dynamic_cast<ztrScreenHost*>(view->GetComponent())->GetItem();
  ASSERT_NE(item, nullptr);
  // The layout is read with the navigation library current: the bar's
  // pieces and the tabs' captions come from it.
  HINSTANCE previous = afxGetResourceHandle();
  afxSetResourceHandle(ztrNavigationLibrary());
  zwdLayoutRecord tab = LayoutRecord("TABLOC", 0, 1, 385, 72, 21900);
  EXPECT_TRUE(item->OnLayoutRecord(tab));  // before its bar: ignored
  EXPECT_FALSE(item->HasTabBar());
  EXPECT_TRUE(item->OnLayoutRecord(LayoutRecord("TABBAR", 16, 200, 300, 20, 21899)));
  EXPECT_TRUE(item->OnLayoutRecord(tab));
  tab.id = 21901;
  tab.cx = 386;
  EXPECT_TRUE(item->OnLayoutRecord(tab));
  afxSetResourceHandle(previous);

  ztrTabBar* bar = item->GetTabBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(::GetParent(bar->m_hWnd), view->GetPaneWindow());
  EXPECT_EQ(item->FindControl(21899), bar->m_hWnd);
  ASSERT_EQ(bar->GetTabCount(), 2u);
  EXPECT_EQ(item->GetTabs()[0].caption, "&1. Start");
  EXPECT_EQ(bar->GetCurrentTabId(), 21900u);
  // Ends, two faces and a separator, from the bar's pieces (6 + 72 + 8 + 72 + 6).
  ASSERT_EQ(bar->GetPieceCount(), 5u);
  EXPECT_EQ(bar->GetPiece(4)->GetRect().right, 164);
  // Leaving the screen takes the bar with it.
  HWND window = bar->m_hWnd;
  ASSERT_EQ(view->ShowScreen(10112), 0);
  EXPECT_FALSE(::IsWindow(window));
}

}  // namespace
