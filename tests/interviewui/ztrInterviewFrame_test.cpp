/*
 * Checks where the interview frame places its view and how it reports itself to the main frame.
 * The placement arithmetic is tried on plain numbers first; then a real frame is created inside a
 * main window, sized, captured and destroyed. A recording link must be installed before the frame
 * is created and stay until the main window is gone, as both events report through it.
 */
#include "interviewui/view/ztrInterviewFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interviewui/resources/ztrScreenResources.h"
#include "platform/winctl/winctl.h"
#include "tests/interviewui/interviewui_fixture.h"
#include "tests/support/golden.h"

namespace {

using interviewtest::InterviewTest;

// Keeps bare pointers only to compare them; the entries in cleared are checked after the windows
// are destroyed and must not be dereferenced.
class Link : public ztrMainFrameLink {
 public:
  void SetInterviewChild(afxMDIChildWnd* frame) override { children.push_back(frame); }
  void ClearInterviewChild(afxMDIChildWnd* frame) override { cleared.push_back(frame); }
  std::vector<afxMDIChildWnd*> children;
  std::vector<afxMDIChildWnd*> cleared;
};

// The left edge is half the spare width, rounded down: (643 - 640) / 2 gives 1. A client of 500
// would give -70, which becomes 0, and the view keeps its full 640.
TEST(InterviewFramePlaceTest, TheViewIsCentredAndNeverLeftOfTheClientArea) {
  struct Case {
    int client, view, left;
  } cases[] = {{800, 640, 80}, {640, 640, 0}, {500, 640, 0}, {641, 640, 0}, {643, 640, 1}};
  for (const Case& c : cases) {
    RECT place = ztrInterviewFrame::PlaceView(c.client, 300, c.view);
    EXPECT_EQ(place.left, c.left) << c.client;
    EXPECT_EQ(place.right - place.left, c.view);
    EXPECT_EQ(place.top, 0);
    EXPECT_EQ(place.bottom, 300);
  }
}

class InterviewFrameTest : public InterviewTest {};

TEST_F(InterviewFrameTest, RegistersWithTheMainFrameCentresItsViewAndPaintsTheBackground) {
  wxRegisterControls();
  zbsStatus status = 0;
  auto resources = ztrScreenResources::Create(&status);
  ASSERT_EQ(status, 0);
  Link link;
  ztrMainFrameLink* previous = ztrSetMainFrameLink(&link);
  auto* main = new afxMDIFrameWnd;
  ASSERT_TRUE(main->Create(nullptr, "Calvarin", WS_OVERLAPPEDWINDOW, RECT{0, 0, 500, 300}, nullptr));
  app.m_pMainWnd = main;
  main->ShowWindow(SW_SHOWNORMAL);
  auto* frame = new ztrInterviewFrame(resources.get());
  ASSERT_TRUE(frame->Create(nullptr, "Interview", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault,
                            main));
  EXPECT_EQ(link.children, (std::vector<afxMDIChildWnd*>{frame}));

  auto* view = new afxView;
  ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, frame->m_hWnd,
                             AFX_IDW_PANE_FIRST));
  frame->SetActiveView(view, false);
  frame->SetViewWidth(300);
  RECT client;
  frame->GetClientRect(&client);
  // The view was created 200 wide, so a size message is sent by hand to make the frame lay it out
  // at 300.
  frame->SendMessage(WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  RECT place;
  view->GetWindowRect(&place);
  // GetWindowRect answers in screen coordinates; the placement is relative to the frame's client
  // area.
  MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, (client.right - 300) / 2);
  EXPECT_EQ(place.right - place.left, 300);
  EXPECT_EQ(place.bottom, client.bottom);
  EXPECT_EQ(frame->SendMessage(WM_ERASEBKGND, 0, 0), 1);
  // With the view gone, the picture shows the frame's own background.
  view->DestroyWindow();
  Pump();
  HBITMAP picture = wxCaptureWindow(main->m_hWnd);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/interviewui/interview_frame.pgm");
  DeleteObject(picture);

  // Destroying the main window takes its child frame along, which triggers the clear call.
  main->DestroyWindow();
  EXPECT_EQ(link.cleared, (std::vector<afxMDIChildWnd*>{frame}));
  app.m_pMainWnd = nullptr;
  ztrSetMainFrameLink(previous);
}

}  // namespace
