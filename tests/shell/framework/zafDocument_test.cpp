/*
 * Checks how a document keeps its window objects and how the command chain, menu record and dialog
 * work with it. Shown is a real window and a window object in one, so a test can make its window,
 * choose its answer to a message and count how often it was asked; Taker logs who was offered a
 * command. Tests that follow messages to the main window put a local frame in app.m_pMainWnd and
 * set it back before that frame goes. Each test with Shown objects declares the document first, so
 * that they go while it still exists and can leave its list.
 */
#include "shell/framework/zafDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "shell/framework/status.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafCmdTargetChain.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafMenu.h"
#include "shell/framework/zafMessages.h"
#include "shell/framework/zafWindowObject.h"
#include "tests/shell/framework/shell_fixture.h"

namespace {

// A command target that takes the commands of one id and records the order
// in which targets were asked.
class Taker : public afxCmdTarget {
 public:
  // The log is shared by the takers of one test and is not owned; name is the number a taker
  // writes into it.
  Taker(UINT id, std::vector<int>* log, int name) : m_id(id), m_log(log), m_name(name) {}
  bool OnCmdMsg(UINT id, int, void*, void*) override {
    // Logged before the answer, so a target that refuses shows up too: a taker of id 10 asked for
    // 20 writes its number and returns false.
    m_log->push_back(m_name);
    return id == m_id;
  }

 private:
  UINT m_id;
  std::vector<int>* m_log;
  int m_name;
};

// A window object over a plain window; its window procedure answers the
// test's message with the object's chosen answer.
class Shown : public afxWnd, public zafWindowObject {
 public:
  explicit Shown(zafDocument* doc, LRESULT answer = 1) : zafWindowObject(doc), m_answer(answer) {}
  // The object is its own window, so this is never null, even before Make; an object without a
  // window shows only by its missing HWND.
  afxWnd* GetWnd() override { return this; }
  // Gives the object its window. WS_CHILD needs a parent, so callers pass the fixture's main
  // window.
  bool Make(HWND parent) {
    RECT r{0, 0, 50, 50};
    return CreateEx(0, nullptr, "shown", WS_CHILD | WS_VISIBLE, r, parent, 0);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kAsk) {
      ++m_asked;
      return m_answer;
    }
    return afxWnd::WindowProc(message, wParam, lParam);
  }
  // Taken from the range at WM_USER that Windows leaves to window classes, so no system message is
  // mistaken for it.
  static constexpr UINT kAsk = WM_USER + 7;
  // Decides the object's fate in SendToWindows: with 0 the document drops it and destroys its
  // window.
  LRESULT m_answer;
  int m_asked = 0;
};

class DocumentTest : public MainWindowTest {
 protected:
  DocumentTest() : MainWindowTest(CALVARIN_BUILD_DIR "/fixtures/res/shell_dialogs.res", RECT{0, 0, 600, 400}) {}
};

TEST_F(DocumentTest, TheChainOffersACommandInListOrderUntilOneTakesIt) {
  std::vector<int> log;
  Taker a(10, &log, 1), b(20, &log, 2), c(20, &log, 3);
  zafCmdTargetChain chain;
  ASSERT_EQ(chain.AddTarget(&a), 0);
  ASSERT_EQ(chain.AddTarget(&b), 0);
  ASSERT_EQ(chain.AddTarget(&c), 0);
  ASSERT_EQ(chain.AddTarget(&b), 0);  // already held: not twice
  EXPECT_EQ(chain.GetCount(), 3);
  // Target 1 refuses id 20 and target 2 takes it, so target 3 is never asked and the log ends at
  // 2.
  EXPECT_TRUE(chain.OnCmdMsg(20, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  log.clear();
  EXPECT_TRUE(chain.RemoveTarget(&b));
  EXPECT_FALSE(chain.RemoveTarget(&b));
  EXPECT_TRUE(chain.OnCmdMsg(20, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
  log.clear();
  // Nobody takes 30: the chain asks both targets it still holds and then reports false.
  EXPECT_FALSE(chain.OnCmdMsg(30, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
}

TEST_F(DocumentTest, BarsTakeTheirSpaceByAlignmentBits) {
  struct Case {
    DWORD style;
    // What is left of the rectangle once the bar has its strip: a bottom bar leaves 400 - 30 = 370
    // as the bottom edge, a right bar 600 - 40 = 560 as the right edge.
    RECT expect;
  };
  // 40 x 30 bars from a 0,0-600,400 rectangle.
  const Case cases[] = {
      {0x8000, {0, 0, 600, 370}}, {0x0200, {0, 0, 600, 370}},  // bottom: either bit
      {0x2000, {0, 30, 600, 400}}, {0x0800, {0, 30, 600, 400}},  // top
      {0x1000, {40, 0, 600, 400}}, {0x0400, {40, 0, 600, 400}},  // left
      {0x4000, {0, 0, 560, 400}},  {0x0100, {0, 0, 560, 400}},  // right
      {0x8800, {0, 0, 600, 370}},                                // bottom wins over top
      {0x0000, {0, 0, 600, 400}},                                // no alignment
  };
  for (const Case& c : cases) {
    afxControlBar bar;
    RECT r{0, 0, 40, 30};
    ASSERT_TRUE(bar.CreateEx(0, nullptr, "bar", WS_CHILD | WS_VISIBLE, r, main.m_hWnd, 0));
    bar.SetBarStyle(c.style);
    // A chain for each case, so that only this case's bar takes space.
    zafCmdTargetChain chain;
    ASSERT_EQ(chain.AddTarget(&bar), 0);
    RECT rect{0, 0, 600, 400};
    chain.SubtractBarSpace(&rect);
    EXPECT_EQ(rect.left, c.expect.left) << std::hex << c.style;
    EXPECT_EQ(rect.top, c.expect.top) << std::hex << c.style;
    EXPECT_EQ(rect.right, c.expect.right) << std::hex << c.style;
    EXPECT_EQ(rect.bottom, c.expect.bottom) << std::hex << c.style;
    bar.ShowWindow(SW_HIDE);
    // SubtractBarSpace changes the rectangle in place, so the hidden bar needs a fresh one.
    rect = RECT{0, 0, 600, 400};
    chain.SubtractBarSpace(&rect);
    // Height 400 plus width 600: a strip taken from either side would make the sum smaller.
    EXPECT_EQ(rect.bottom - rect.top + rect.right - rect.left, 1000) << "a hidden bar takes nothing";
    bar.DestroyWindow();
  }
  // A plain window in the chain is read by its window style's low word; a
  // target that is no window takes nothing.
  afxWnd plain;
  RECT r{0, 0, 40, 30};
  // 0x1000 is one of the two left bits of the table above, so this window takes its width of 40
  // from the left.
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "plain", WS_CHILD | WS_VISIBLE | 0x1000, r, main.m_hWnd, 0));
  std::vector<int> log;
  Taker notWindow(1, &log, 1);
  zafCmdTargetChain chain;
  ASSERT_EQ(chain.AddTarget(&plain), 0);
  ASSERT_EQ(chain.AddTarget(&notWindow), 0);
  RECT rect{0, 0, 600, 400};
  chain.SubtractBarSpace(&rect);
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.right, 600);
  plain.DestroyWindow();
}

TEST_F(DocumentTest, AMenuRecordLoadsItsMenuAndOwnsItsPane) {
  zafMenu none;
  EXPECT_FALSE(none.IsLoaded());
  EXPECT_EQ(none.GetAccelId(), kZafNoAccelerators);
  EXPECT_EQ(none.GetHostedPane(), nullptr);

  // An id with no menu behind it leaves a record that can still be used and says it is not loaded.
  zafMenu missing(399);
  EXPECT_FALSE(missing.IsLoaded());

  // Kept outside the block, so that the window can still be looked up after the menu record and
  // its pane are gone.
  HWND paneWindow = nullptr;
  {
    zafMenu menu(300);
    ASSERT_TRUE(menu.IsLoaded());
    EXPECT_EQ(GetMenuItemCount(menu.GetMenu()), 1);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu.GetMenu(), 0), 1), 311u);
    // Made with new and not deleted here, because SetHostedPane hands it to the menu record, whose
    // end must take the pane's window with it.
    auto* pane = new afxWnd;
    RECT r{0, 0, 10, 10};
    ASSERT_TRUE(pane->CreateEx(0, nullptr, "pane", WS_CHILD, r, main.m_hWnd, 0));
    paneWindow = pane->m_hWnd;
    menu.SetHostedPane(pane);
    menu.SetAccelId(30001);
    EXPECT_EQ(menu.GetAccelId(), 30001);
  }
  EXPECT_FALSE(IsWindow(paneWindow));
}

TEST_F(DocumentTest, TheWindowListKeepsItsCurrentAndLastWindow) {
  zafDocument doc;
  Shown a(&doc), b(&doc);
  EXPECT_EQ(doc.AddWindowObject(&a), 0);
  EXPECT_EQ(doc.AddWindowObject(&b), 0);
  // Adding a window again, or adding null, returns 0 just like a real addition; only the count of
  // 2 tells that nothing was added.
  EXPECT_EQ(doc.AddWindowObject(&a), 0);
  EXPECT_EQ(doc.AddWindowObject(nullptr), 0);
  EXPECT_EQ(doc.GetWindowCount(), 2);

  EXPECT_EQ(a.SetActiveSelf(1), 0);
  EXPECT_EQ(doc.GetCurrentWindow(), &a);
  EXPECT_EQ(doc.GetLastWindow(), &a);
  EXPECT_EQ(a.SetActiveSelf(0), 0);
  EXPECT_EQ(doc.GetCurrentWindow(), nullptr);
  EXPECT_EQ(doc.GetLastWindow(), &a) << "none keeps the last window";
  doc.SetCurrentWindow(&b);
  EXPECT_EQ(doc.GetLastWindow(), &b);

  // b is both the current and the last window, so removing it must clear both pointers; a stays in
  // the list but does not move up in its place.
  doc.RemoveWindowObject(&b);
  EXPECT_EQ(doc.GetCurrentWindow(), nullptr);
  EXPECT_EQ(doc.GetLastWindow(), nullptr);
  EXPECT_EQ(doc.GetWindowCount(), 1);
  {
    Shown c(&doc);
    ASSERT_EQ(doc.AddWindowObject(&c), 0);
    // Makes c current and last, so that both pointers would dangle if its destructor did not take
    // it out of the document.
    doc.SetCurrentWindow(&c);
  }
  EXPECT_EQ(doc.GetWindowCount(), 1) << "a window object leaves the list when it goes";
  EXPECT_EQ(doc.GetCurrentWindow(), nullptr);
  EXPECT_EQ(doc.GetLastWindow(), nullptr);
}

TEST_F(DocumentTest, TheFileNameIsThePathsLastPart) {
  zafDocument doc;
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\RETURNS\\SMITH.TAX", "SMITH.TAX"}, {"/home/a/b.tax", "b.tax"}, {"plain.tax", "plain.tax"}, {"", ""}};
  // Backslash and slash both end a folder, so SMITH.TAX and b.tax come out alike; a path without
  // either is its own name.
  for (const auto& [path, name] : cases) {
    doc.SetPathName(path);
    EXPECT_EQ(doc.GetFileName(), name) << path;
  }
}

TEST_F(DocumentTest, SendingDropsWindowsThatAnswerZeroAndObjectsWithoutAWindow) {
  zafDocument doc;
  auto* ghost = new Shown(&doc);  // never given a window
  auto* keeper = new Shown(&doc, 1);
  auto* refuser = new Shown(&doc, 0);
  ASSERT_TRUE(keeper->Make(main.m_hWnd));
  ASSERT_TRUE(refuser->Make(main.m_hWnd));
  HWND refuserWindow = refuser->m_hWnd;
  // The order matters for the count below: the walk goes from the end of the list, so ghost comes
  // first, then keeper, then refuser.
  for (zafWindowObject* w : {static_cast<zafWindowObject*>(refuser), static_cast<zafWindowObject*>(keeper),
                             static_cast<zafWindowObject*>(ghost)})
    ASSERT_EQ(doc.AddWindowObject(w), 0);
  // Ghost is dropped first and the walk restarts; keeper is asked and stays, refuser answers 0 and
  // is dropped; the walk restarts and asks keeper a second time.
  doc.SendToWindows(Shown::kAsk, 0, 0);
  ASSERT_EQ(doc.GetWindowCount(), 1);
  EXPECT_EQ(doc.GetWindowAt(0), keeper);
  EXPECT_EQ(keeper->m_asked, 2) << "the walk starts again from the end after each removal";
  EXPECT_FALSE(IsWindow(refuserWindow));
  // With only keeper left the broadcast asks once, 2 + 1 = 3, and returns 0 although keeper
  // answers 1.
  EXPECT_EQ(doc.BroadcastToWindows(Shown::kAsk, 0, 0), 0);
  EXPECT_EQ(keeper->m_asked, 3);
  delete refuser;
  delete keeper;
}

TEST_F(DocumentTest, ClosingDestroysEveryWindowAndDeletesObjectsWithoutOne) {
  zafDocument doc;
  auto* ghost = new Shown(&doc);
  // On the stack, so closing may destroy its window but must not delete the object; ghost is made
  // with new because it has no window to close.
  Shown inMain(&doc);
  ASSERT_TRUE(inMain.Make(main.m_hWnd));
  ASSERT_EQ(doc.AddWindowObject(ghost), 0);
  ASSERT_EQ(doc.AddWindowObject(&inMain), 0);
  doc.CloseWindows();
  EXPECT_EQ(doc.GetWindowCount(), 0);
  EXPECT_EQ(inMain.GetSafeHwnd(), nullptr);
}

TEST_F(DocumentTest, FramesAreAskedOfTheMainWindowAndActivationGoesThere) {
  struct Main : afxWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == ZWM_FRAMEREQUEST) {
        // Copied, so that the test can look at the request after the call that sent it has
        // returned.
        request = *reinterpret_cast<zafFrameRequest*>(lParam);
        return answer;
      }
      if (message == ZWM_ACTIVATEWINDOW) {
        activation = *reinterpret_cast<zafActivation*>(lParam);
        on = wParam;
        return 0;
      }
      return afxWnd::WindowProc(message, wParam, lParam);
    }
    LRESULT answer = 1;
    zafFrameRequest request;
    zafActivation activation;
    // Starts at a value that is neither 0 nor 1, so the check for 1 proves that the message came.
    WPARAM on = 9;
  } frame;
  RECT r{0, 0, 300, 200};
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW, r, nullptr, 0));
  // The document sends its frame requests and activations to the application's main window, so the
  // recording frame takes that place.
  app.m_pMainWnd = &frame;
  zafDocument doc;
  Shown view(&doc);
  RECT place{1, 2, 3, 4};
  EXPECT_EQ(doc.OpenFrameWindow(&view, kZafFramePopup, place), 0);
  EXPECT_EQ(frame.request.object, &view);
  EXPECT_EQ(frame.request.kind, 1);
  EXPECT_EQ(frame.request.rect.bottom, 4);
  EXPECT_TRUE(doc.HasWindowObject(&view));
  // Taken off first, so that the later HasWindowObject check speaks of the refused request alone.
  doc.RemoveWindowObject(&view);
  // An answer of 0 refuses the frame: OpenFrameWindow then returns an error and the object is not
  // left in the list.
  frame.answer = 0;
  EXPECT_EQ(doc.OpenFrameWindow(&view, kZafFrameMDIChild, place), zaf::kFrameNotPlaced);
  EXPECT_FALSE(doc.HasWindowObject(&view));

  doc.SetCurrentWindow(&view);
  // No message loop runs before the checks, so the activation must reach the frame before this
  // call returns.
  doc.PostActivate(1);
  EXPECT_EQ(frame.on, 1u);
  EXPECT_EQ(frame.activation.document, &doc);
  EXPECT_EQ(frame.activation.window, &view);
  EXPECT_EQ(frame.activation.activateDocument, 1);
  EXPECT_EQ(frame.activation.resources, nullptr);
  EXPECT_EQ(frame.activation.setWindow, 0);
  // The frame is a local, so the application must point at the fixture's window again before it
  // goes.
  app.m_pMainWnd = &main;
  frame.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(DocumentTest, ADialogsActiveObjectFollowsTheDialog) {
  struct Main : afxWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == ZWM_ACTIVATEWINDOW) {
        last = *reinterpret_cast<zafActivation*>(lParam);
        on = wParam;
        ++count;
        return 0;
      }
      return afxWnd::WindowProc(message, wParam, lParam);
    }
    zafActivation last;
    WPARAM on = 9;
    int count = 0;
  } frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
  app.m_pMainWnd = &frame;
  zafDocument doc;
  Shown a(&doc), b(&doc);
  zafDialog dialog(100);
  // One call sets the whole row: the dialog's active object, the object's owner, the document's
  // current window and the activation sent to the main window.
  EXPECT_EQ(dialog.SetActiveObject(&a), 0);
  EXPECT_EQ(dialog.GetActiveObject(), &a);
  EXPECT_EQ(a.GetOwnerDialog(), &dialog);
  EXPECT_EQ(doc.GetCurrentWindow(), &a);
  EXPECT_EQ(frame.on, 1u);
  EXPECT_EQ(frame.last.window, &a);
  EXPECT_EQ(frame.last.document, &doc);
  // A switch must also cut the old link: a loses its owner before b is left as the only object
  // tied to the dialog.
  EXPECT_EQ(dialog.SetActiveObject(&b), 0);
  EXPECT_EQ(a.GetOwnerDialog(), nullptr);
  EXPECT_EQ(b.GetOwnerDialog(), &dialog);
  EXPECT_EQ(doc.GetCurrentWindow(), &b);
  EXPECT_EQ(doc.GetLastWindow(), &b);
  // Null clears the dialog's object, that object's owner and the document's current window
  // together.
  EXPECT_EQ(dialog.SetActiveObject(nullptr), 0);
  EXPECT_EQ(doc.GetCurrentWindow(), nullptr);
  EXPECT_EQ(dialog.GetActiveObject(), nullptr);
  EXPECT_EQ(b.GetOwnerDialog(), nullptr);
  app.m_pMainWnd = &main;
  frame.DestroyWindow();
}

// Whichever goes first, the dialog or its active object, the other is left
// without a pointer to it; an object taken over by a second dialog leaves
// the first.
TEST_F(DocumentTest, ADialogAndItsActiveObjectForgetEachOtherWhenOneGoes) {
  zafDocument doc;
  zafDialog* holder = nullptr;
  auto* dialog = new zafDialog(100);  // deletes itself with its window
  ASSERT_TRUE(dialog->CreateModeless(&holder));
  // Held by a pointer, so that the object can go while the dialog and the document live on.
  auto gone = std::make_unique<Shown>(&doc);
  ASSERT_EQ(dialog->SetActiveObject(gone.get()), 0);
  gone.reset();
  EXPECT_EQ(dialog->GetActiveObject(), nullptr);
  EXPECT_EQ(doc.GetCurrentWindow(), nullptr);
  dialog->SendMessage(WM_ACTIVATE, WA_ACTIVE);  // tells nobody about the object gone
  Shown next(&doc);
  EXPECT_EQ(dialog->SetActiveObject(&next), 0);

  Shown kept(&doc);
  {
    zafDialog first(100), second(100);
    ASSERT_EQ(first.SetActiveObject(&kept), 0);
    // Taking kept over must clear it in first, or two dialogs would hold one object. At the
    // block's end second goes before first, and kept outlives both.
    ASSERT_EQ(second.SetActiveObject(&kept), 0);
    EXPECT_EQ(first.GetActiveObject(), nullptr);
    EXPECT_EQ(kept.GetOwnerDialog(), &second);
  }
  EXPECT_EQ(kept.GetOwnerDialog(), nullptr);
  EXPECT_EQ(dialog->GetActiveObject(), &next);
  // The dialog deletes itself here, so its pointer must not be used below; the rest is checked
  // through holder and next.
  dialog->DestroyWindow();
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(next.GetOwnerDialog(), nullptr);
}

}  // namespace
