// Views and the frames and hosts they live in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/afx/afxWinApp.h"
#include "shell/framework/status.h"
#include "tests/toolkit/windows_fixture.h"
#include "toolkit/zwdDockingBar.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdView.h"

namespace toolkittest {
namespace {

// Runs views, frames and hosts as live windows and checks what they pass on: commands go from a
// view to its named targets and then to the document, titles go from the document through the view
// to a parent, and activation records end at the main window. Views and frames made with new are
// not deleted by the tests once their windows are destroyed; a view whose window never came up is
// deleted by hand. The MDI tests put another kind of main window into the same application object.
class ViewTest : public WindowsTest {};

TEST_F(ViewTest, NamedTargetsComeFirstAndVerbsReachTheOwnerDocument) {
  TestDocument doc;
  auto* view = new zwdView(&doc);
  int taken = 0;
  ASSERT_EQ(view->GetTargets().AddTarget(new TakeOne("zzTarget", 57872, &taken)), 0);
  // Target and document would both take 57872, so only the order of routing decides which counter
  // moves.
  doc.handled = 57872;
  EXPECT_TRUE(view->OnCmdMsg(57872, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(doc.reached, 0) << "a named target wins also in the verb range";
  doc.handled = 57873;
  EXPECT_TRUE(view->OnCmdMsg(57873, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(doc.reached, 1) << "a verb goes on to the owner document";
  EXPECT_EQ(view->GetDocument(), nullptr) << "only for the time of the routing";
  // The document is set to take 100, so a false answer means that the command was not offered to
  // it.
  doc.handled = 100;
  EXPECT_FALSE(view->OnCmdMsg(100, CN_COMMAND, nullptr, nullptr)) << "other commands do not reach the document";
  delete view;
}

TEST_F(ViewTest, TitlesComeFromTheDocumentsFileName) {
  TestDocument doc;
  zwdView view(&doc);
  zbsString title;
  EXPECT_STREQ(view.GetTitle(title).GetText(), "untitled.tax");
  // The title is the last part of the path, with its case kept; before a path is set it is the
  // fixed name checked above.
  doc.SetPathName("C:\\RETURNS\\SMITH.TAX");
  EXPECT_STREQ(view.GetTitle(title).GetText(), "SMITH.TAX");
}

TEST_F(ViewTest, TitleNoticesByFlag) {
  struct Parent : afxWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == ZWM_TITLECHANGED) {
        // The text is copied out of the sender's string, so the check after the loop does not
        // depend on how long that string lives.
        title = reinterpret_cast<zbsString*>(lParam)->GetText();
        ++notices;
        return 0;
      }
      return afxWnd::WindowProc(message, wParam, lParam);
    }
    std::string title;
    int notices = 0;
  } parent;
  MakeMain();
  RECT r{0, 0, 200, 100};
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_CHILD | WS_VISIBLE, r, app.GetMainWnd(), 0));
  TestDocument doc;
  doc.SetPathName("A.TAX");
  auto* view = new zwdView(&doc);
  ASSERT_TRUE(view->CreateAsChild(&parent, nullptr, 0, r, 7, nullptr));
  EXPECT_EQ(view->GetWindowText(), "A.TAX");
  struct Case {
    int flags;
    int notices;
    bool repaint;
  };
  // The flags are bits: 1 invalidates the view, 4 sends the notice to the parent, 5 does both and
  // 0 does neither.
  for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{4, 1, false}, Case{5, 1, true}}) {
    parent.notices = 0;
    // Drops any update region left from creation or the case before, so a region found afterwards
    // comes from NotifyTitleChanged.
    ValidateRect(view->m_hWnd, nullptr);
    view->NotifyTitleChanged(c.flags);
    RECT update{};
    EXPECT_EQ(parent.notices, c.notices) << c.flags;
    EXPECT_EQ(GetUpdateRect(view->m_hWnd, &update, 0) != 0, c.repaint) << c.flags;
  }
  EXPECT_EQ(parent.title, "A.TAX");
  // The view is a child window, so it is destroyed here too, while the document it refers to still
  // exists.
  parent.DestroyWindow();
}

TEST_F(ViewTest, AViewTellsItsParentAndTheMainWindowWhenItGoes) {
  MakeMain();
  TestDocument doc;
  auto* view = new zwdView(&doc);
  ASSERT_EQ(doc.AddWindowObject(view), 0);
  // The view is both registered and current, so the zero count and the null current window at the
  // end show that it withdrew from both places.
  doc.SetCurrentWindow(view);
  RECT r{0, 0, 50, 50};
  ASSERT_TRUE(view->CreateAsChild(app.m_pMainWnd, "v", 0, r, 1, nullptr));
  view->DestroyWindow();  // the view deletes itself
  // lastOn starts at 9, so 0 can only come from a message that arrived.
  EXPECT_EQ(Main()->lastOn, 0u);
  EXPECT_EQ(Main()->last.document, nullptr);
  EXPECT_EQ(Main()->last.activateDocument, 1);
  EXPECT_EQ(doc.GetWindowCount(), 0);
  EXPECT_EQ(doc.GetCurrentWindow(), nullptr);
}

// A view whose frame objects can be chosen by the test.
class FramingView : public zwdView {
 public:
  using zwdView::zwdView;
  // There are two ways to fail: noFrame gives no object for any kind, while failing gives a pop-up
  // frame object whose window cannot be created. Other requests go to the base class, which is how
  // the unknown kind gets its own status.
  afxFrameWnd* CreateFrame(int kind) override {
    if (noFrame) return nullptr;
    if (failing && kind == kZafFramePopup) return new Failing(this);
    return zwdView::CreateFrame(kind);
  }
  struct Failing : zwdFrame {
    using zwdFrame::zwdFrame;
    bool CreateFrameWindow(const RECT&, afxWnd*, const char*, DWORD, const char*) override { return false; }
  };
  bool noFrame = false;
  bool failing = false;
};

TEST_F(ViewTest, FrameRequestsAnswerTheirStatus) {
  MakeMain();
  TestDocument doc;
  auto* owner = new zwdFrame(nullptr);
  RECT r{0, 0, 300, 200};
  ASSERT_TRUE(owner->CreateFrameWindow(r, nullptr, "owner", WS_OVERLAPPEDWINDOW, nullptr));
  struct Case {
    int kind;
    bool noFrame, failing;
    zbsStatus status;
  };
  // The cases cover success, no frame object, a kind that the owner does not serve, and a frame
  // object whose window fails. The message answers just 1 or 0; the reason has to be read from
  // GetLastRequestStatus.
  const Case cases[] = {{kZafFramePopup, false, false, 0},
                        {kZafFramePopup, true, false, zbs::kNoMemory},
                        {kZafFrameMDIChild, false, false, zaf::kFrameKindUnknown},
                        {kZafFramePopup, false, true, zaf::kFrameNotPlaced}};
  for (const Case& c : cases) {
    auto* view = new FramingView(&doc);
    view->noFrame = c.noFrame;
    view->failing = c.failing;
    zafFrameRequest request{view, c.kind, RECT{10, 10, 210, 110}};
    LRESULT answer = owner->SendMessage(ZWM_FRAMEREQUEST, 0, reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(owner->GetLastRequestStatus(), c.status) << c.kind << c.noFrame << c.failing;
    EXPECT_EQ(answer, c.status == 0 ? 1 : 0);
    if (c.status == 0) {
      ASSERT_NE(view->GetHostWindow(), nullptr);
      // The handle is saved first because the view and its host object are not to be used after
      // DestroyWindow.
      HWND frame = view->GetHostWindow()->m_hWnd;
      EXPECT_TRUE(IsWindowVisible(frame));
      EXPECT_EQ(GetParent(view->m_hWnd), frame);
      EXPECT_EQ(GetWindowTextString(frame), "untitled.tax");
      view->DestroyWindow();  // takes its frame along
      EXPECT_FALSE(IsWindow(frame));
    } else {
      // Without a frame there is no window whose end would delete the view, so it still belongs to
      // the test.
      delete view;
    }
  }
  owner->DestroyWindow();
}

TEST_F(ViewTest, APopUpFrameSizesItsViewBelowItsBarsAndKeepsTheFocus) {
  MakeMain();
  TestDocument doc;
  auto* view = new zwdView(&doc);
  auto* frame = new zwdFrame(view);
  RECT r{50, 50, 450, 350};
  ASSERT_TRUE(frame->CreateFrameWindow(r, nullptr, nullptr, kZwdPopupFrameStyle, nullptr));
  EXPECT_EQ(frame->GetWindowText(), "untitled.tax");
  auto* bar = new zwdFixedSizeBar;  // deletes itself with its window
  ASSERT_TRUE(bar->Create(SIZE{400, 30}, frame, 0x2000, WS_CHILD | WS_VISIBLE, 0, true));  // top
  // Joining the chain is what the frame's layout is tested with: the bar's 30 pixels must come off
  // the height left to the view.
  ASSERT_EQ(frame->GetChain().AddTarget(bar), 0);
  frame->ShowWindow(SW_SHOW);
  // The frame was asked for at 400 by 300, so 402 by 302 is a real change of size and makes it lay
  // out again, now with the bar present.
  frame->SetWindowPos(nullptr, 0, 0, 402, 302, SWP_NOMOVE | SWP_NOZORDER);
  RECT client, viewRect;
  frame->GetClientRect(&client);
  GetWindowRect(view->m_hWnd, &viewRect);
  EXPECT_EQ(viewRect.bottom - viewRect.top, client.bottom - 30);
  EXPECT_EQ(viewRect.right - viewRect.left, client.right);

  // The focus comes back to the control that had it, else to the view.
  HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 80, 20, view->m_hWnd, nullptr,
                             nullptr);
  SetActiveWindow(frame->m_hWnd);
  SetFocus(edit);
  // Activating the main window deactivates the frame, which saves the focused control at that
  // moment and reports the view as switched off.
  SetActiveWindow(app.GetMainWnd());
  EXPECT_EQ(frame->GetSavedFocus(), edit);
  EXPECT_EQ(Main()->lastOn, 0u);
  EXPECT_EQ(Main()->last.window, view);
  SetActiveWindow(frame->m_hWnd);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(Main()->lastOn, 1u);
  EXPECT_EQ(Main()->last.document, &doc);
  SetActiveWindow(app.GetMainWnd());
  // The edit control is destroyed while the frame is inactive and has it saved, so on return the
  // saved handle names no window and the focus must go to the view.
  DestroyWindow(edit);
  SetActiveWindow(frame->m_hWnd);
  EXPECT_EQ(GetFocus(), view->m_hWnd);
  // The bar deletes itself when the frame takes its window down, so it leaves the chain first and
  // no pointer to it stays there.
  frame->GetChain().RemoveTarget(bar);
  frame->DestroyWindow();
}

TEST_F(ViewTest, ALayoutFrameHasTheLayoutAsClientAreaAndNoLess) {
  MakeMain();
  TestDocument doc;
  auto* view = new SizedView(&doc, SIZE{300, 200});
  auto* frame = new zwdCenteredFrame(view, true);
  // The default rectangle gives no size, so the client area of 300 by 200 has to come from the
  // view's GetLayoutSize.
  ASSERT_TRUE(frame->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr, kZwdPopupFrameStyle, nullptr));
  RECT client;
  frame->GetClientRect(&client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  RECT before;
  frame->GetWindowRect(&before);
  RECT main;
  app.m_pMainWnd->GetWindowRect(&main);
  EXPECT_EQ((before.left + before.right) / 2, (main.left + main.right) / 2) << "centred on its owner";
  MINMAXINFO limits{};
  frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // The minimum is compared with the outer size, since ptMinTrackSize counts the borders and
  // caption as well as the client area.
  EXPECT_EQ(limits.ptMinTrackSize.x, before.right - before.left) << "the user cannot make it smaller";
  EXPECT_EQ(limits.ptMinTrackSize.y, before.bottom - before.top);
  frame->DestroyWindow();
}

class MdiTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    mdi = new afxMDIFrameWnd;
    ASSERT_TRUE(mdi->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 800, 600}));
    // The base TearDown destroys this window through m_pMainWnd. Main() must not be used in these
    // tests, because it casts to the recording MainWindow and this is an MDI frame.
    app.m_pMainWnd = mdi;
  }
  afxMDIFrameWnd* mdi = nullptr;
};

TEST_F(MdiTest, CloseIsOfferedOnlyForTheActiveWindowOfTheActiveDocument) {
  auto* doc = new TestDocument;
  ASSERT_EQ(app.AddDocument(doc), 0);
  // The document is already the current one for the first probe, so the missing active view is the
  // only condition left that can keep Close disabled.
  app.SetCurrentDocument(doc);
  auto* view = new zwdView(doc);
  auto* child = new zwdMDIChildFrame(view);
  ASSERT_TRUE(child->CreateFrameWindow(mdi, nullptr, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                       afxFrameWnd::rectDefault, nullptr));
  child->ShowWindow(SW_SHOW);
  afxCmdUI ui;
  // Keeps the last state given to Enable, so the result can be read without a menu or button.
  struct Probe : afxCmdUI {
    void Enable(bool on) override { enabled = on; }
    bool enabled = false;
  } probe;
  probe.m_nID = kZwdCloseCommand;
  probe.DoUpdate(child, false);
  EXPECT_FALSE(probe.enabled) << "the view is not the document's active window";
  doc->SetCurrentWindow(view);
  probe.DoUpdate(child, false);
  EXPECT_TRUE(probe.enabled);
  // The window handle is kept because the command closes the child, and IsWindow needs no live
  // frame object.
  HWND childWindow = child->m_hWnd;
  EXPECT_TRUE(child->OnCmdMsg(kZwdCloseCommand, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(IsWindow(childWindow));
  EXPECT_EQ(doc->GetWindowCount(), 0);
  app.CloseAllDocuments();
}

TEST_F(MdiTest, ATitleFromAViewInsideAHostRetitlesTheMdiChild) {
  TestDocument doc;
  doc.SetPathName("B.TAX");
  auto* inner = new zwdView(&doc);
  // The frame gets no view of its own, so its new title can only come from the view nested in the
  // host.
  auto* child = new zwdMDIChildFrame(nullptr);
  ASSERT_TRUE(child->CreateFrameWindow(mdi, "first", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                       afxFrameWnd::rectDefault, nullptr));
  RECT r{0, 0, 100, 100};
  ASSERT_TRUE(inner->CreateAsChild(child, nullptr, 0, r, 3, nullptr));
  // The view starts as a direct child of the frame and CreateHost moves it under the host, so the
  // title notice now has one more window to pass.
  auto* host = new zwdBorderedHost(inner, 0, 0, false);
  ASSERT_TRUE(host->CreateHost(child, WS_CHILD | WS_VISIBLE, r, 4));
  EXPECT_EQ(GetParent(inner->m_hWnd), host->m_hWnd);
  inner->NotifyTitleChanged(4);
  EXPECT_EQ(child->GetWindowText(), "B.TAX");
  child->DestroyWindow();
}

TEST_F(ViewTest, HostedPanesDrawRaisedAndSunkenBorders) {
  MakeMain();
  for (bool raised : {true, false}) {
    auto inner = std::make_unique<afxWnd>();
    RECT r{0, 0, 10, 10};
    ASSERT_TRUE(inner->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, r, app.GetMainWnd(), 0));
    auto* pane = new zwdHostedPane(inner.get(), raised);
    RECT place{10, 10, 110, 70};
    ASSERT_TRUE(pane->CreateHost(app.m_pMainWnd, WS_CHILD | WS_VISIBLE, place, 5));
    RECT client;
    pane->GetClientRect(&client);
    // The pane is 100 by 60 and its border takes two pixels on each side, which leaves 96 by 56.
    EXPECT_EQ(client.right, 96);
    EXPECT_EQ(client.bottom, 56);
    RECT inside;
    inner->GetClientRect(&inside);
    EXPECT_EQ(inside.right, 96) << "the hosted window fills the client area";
    HBITMAP picture = wxCaptureWindow(pane->m_hWnd);
    ASSERT_NE(picture, nullptr);
    int w = 0, h = 0;
    std::uint32_t* px = wgBitmapPixels(picture, &w, &h, nullptr);
    // Pixels lie row by row, so (99, 30) in a picture 100 wide is element 3099. The mask drops the
    // top byte, which holds no colour.
    auto at = [&](int x, int y) { return px[y * w + x] & 0xFFFFFF; };
    auto rgb = [](int index) {
      COLORREF c = GetSysColor(index);
      // A COLORREF has red in its low byte while the bitmap has blue there, so the bytes are
      // swapped: RGB(1, 2, 3) is 0x030201 and becomes 0x010203.
      return static_cast<std::uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    };
    int face = rgb(COLOR_BTNFACE), shadow = rgb(COLOR_BTNSHADOW), light = rgb(COLOR_BTNHIGHLIGHT),
        text = rgb(COLOR_BTNTEXT);
    struct Probe {
      int x, y;
      int raisedColour, sunkenColour;
    };
    // The probes sit at the middle of the sides, away from the corners where two colours meet.
    // Columns 0 and 99 and rows 0 and 59 are the outer ring, 1, 98 and 58 the inner one. Sinking
    // the border swaps face with shadow and highlight with text.
    const Probe probes[] = {{50, 0, face, shadow},   {0, 30, face, shadow},   {50, 1, light, text},
                            {1, 30, light, text},     {98, 30, shadow, face},  {50, 58, shadow, face},
                            {99, 30, text, light},    {50, 59, text, light}};
    for (const Probe& p : probes)
      EXPECT_EQ(at(p.x, p.y), static_cast<std::uint32_t>(raised ? p.raisedColour : p.sunkenColour))
          << (raised ? "raised " : "sunken ") << p.x << "," << p.y;
    DeleteObject(picture);
    // Takes the hosted child window down as well; the inner object stays until the end of the
    // pass, when its unique_ptr frees it.
    pane->DestroyWindow();
  }
}

}  // namespace
}  // namespace toolkittest
