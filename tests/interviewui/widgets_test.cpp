// The interview's panes and widgets: the dialog pane's heights, command and
// key routing; the text push button's caption layout and sizes; the tab
// bar's pieces.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interviewui/view/ztrButtonBar.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/resources/ztrTextPushButton.h"
#include "interviewui_fixture.h"
#include "platform/afx/afxFrame.h"
#include "platform/wingdi/wgfont.h"

namespace {

// A frame that records the keys it is offered and takes F5.
class KeyFrame : public afxFrameWnd {
 public:
  // Each key-down is recorded before the answer is given, so a key the frame refuses still appears
  // in the list. Tab is such a key: it is noted, answered with false, and so left for the dialog's
  // own navigation.
  bool PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) offered.push_back(static_cast<UINT>(msg->wParam));
    return msg->message == WM_KEYDOWN && msg->wParam == VK_F5;
  }
  std::vector<UINT> offered;
};

// An interview view stand-in that takes command 700.
class OwnerView : public afxWnd {
 public:
  // Plain commands are recorded, those with code 0 and no extra data, before it is decided whether
  // they are taken. Command 701 therefore shows up in the list although the view refuses it and
  // the base class gets the last word.
  bool OnCmdMsg(UINT id, int code, void* extra, void* info) override {
    if (code == 0 && !extra) heard.push_back(id);
    return id == 700 || afxWnd::OnCmdMsg(id, code, extra, info);
  }
  std::vector<UINT> heard;
};

// A pane that counts its size changes.
class CountingPane : public ztrDialogPane {
 public:
  using ztrDialogPane::ztrDialogPane;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Counting before the base class runs means a size change is noted whatever the pane does with
    // it. The count matters as a difference between two moments, since creating the window may add
    // to it as well.
    if (message == WM_SIZE) ++sizes;
    return ztrDialogPane::WindowProc(message, wParam, lParam);
  }
  int sizes = 0;
};

// Builds the chain the pane works in: a frame, the owner view inside it, the pane inside the view
// and two edit controls inside the pane. Keys can then travel up to the frame and commands across
// to the view.
class DialogPaneTest : public interviewtest::InterviewTest {
 protected:
  void SetUp() override {
    InterviewTest::SetUp();
    frame = new KeyFrame;
    // The frame is held by a plain pointer and nothing here deletes it; destroying its window in
    // TearDown is its one release.
    ASSERT_TRUE(frame->Create(nullptr, "Interview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr));
    ASSERT_TRUE(view.CreateEx(0, afxRegisterWndClass(0), "View", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400},
                              frame->m_hWnd, 1));
    pane = std::make_unique<CountingPane>(&view);
    // The rectangle is in the view's client coordinates and makes the pane 400 wide and 200 high
    // at (20, 40). The size and tile tests check against these numbers, so a change here must be
    // carried over to them.
    ASSERT_TRUE(pane->CreateEx(0, afxRegisterWndClass(0), "DialogView", WS_CHILD | WS_VISIBLE, RECT{20, 40, 420, 240},
                               view.m_hWnd, 2));
    // Ids 10 and 11 put the edits at y = 10 and y = 40. The order of creation is the tab order,
    // and without WS_TABSTOP the navigation test would have nowhere to move the focus.
    for (UINT id : {10u, 11u})
      edits.push_back(CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10 + 30 * static_cast<int>(id - 10),
                                     100, 20, pane->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr));
    ::SetActiveWindow(frame->m_hWnd);
  }
  // Goes from the inside out: the pane was built with a pointer to the view, and the view is a
  // child window of the frame. The base fixture comes last because the windows were made after its
  // own set-up.
  void TearDown() override {
    pane.reset();
    view.DestroyWindow();
    if (frame) frame->DestroyWindow();
    InterviewTest::TearDown();
  }
  // The message is addressed to the window that has the focus at the moment of the call, so a test
  // must set the focus before it builds a key.
  MSG Key(UINT key) {
    MSG msg{};
    msg.hwnd = ::GetFocus();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return msg;
  }
  KeyFrame* frame = nullptr;
  OwnerView view;
  std::unique_ptr<CountingPane> pane;
  std::vector<HWND> edits;
};

TEST_F(DialogPaneTest, KeysReachTheFramesBeforeDialogNavigation) {
  ::SetFocus(edits[0]);
  // The frame takes F5, which ends the handling there: the pane reports the message as used and
  // the focus stays where it was.
  MSG accelerator = Key(VK_F5);
  EXPECT_TRUE(pane->PreTranslateDialogMessage(&accelerator));
  EXPECT_EQ(::GetFocus(), edits[0]);
  MSG tab = Key(VK_TAB);
  EXPECT_TRUE(pane->PreTranslateDialogMessage(&tab));
  EXPECT_EQ(frame->offered, (std::vector<UINT>{VK_F5, VK_TAB})) << "the frame saw the tab before navigation";
  EXPECT_EQ(::GetFocus(), edits[1]) << "tab moved between the dialog's controls";
  // A mouse message is no key, so the pane hands it back for normal dispatch even though it is
  // meant for one of the dialog's controls.
  MSG mouse{};
  mouse.hwnd = edits[1];
  mouse.message = WM_LBUTTONDOWN;
  EXPECT_FALSE(pane->PreTranslateDialogMessage(&mouse));
  // While a modal window disables the frame, nothing is looked at.
  ::EnableWindow(frame->m_hWnd, FALSE);
  MSG blocked = Key(VK_F5);
  EXPECT_FALSE(pane->PreTranslateDialogMessage(&blocked));
  ::EnableWindow(frame->m_hWnd, TRUE);
  // The two entries are the F5 and Tab from before the frame was disabled. A third would mean the
  // blocked key had still been offered.
  EXPECT_EQ(frame->offered.size(), 2u);
}

TEST_F(DialogPaneTest, ARepeatedDialogSizeDoesNotResize) {
  // The index is the dialog size. Sizes run from 1 to 4, so slot 0 is a filler that the loop
  // skips.
  const std::uint16_t heights[] = {0, 120, 180, 260, 330};
  for (std::uint16_t size = 1; size <= 4; ++size) pane->SetDialogHeight(size, heights[size]);
  EXPECT_EQ(pane->GetDialogHeight(3), 260);
  // A return of 0 is success. Size 3 takes the pane from its created height of 200 to 260.
  EXPECT_EQ(pane->SelectDialogSize(3), 0);
  RECT r;
  ::GetWindowRect(pane->m_hWnd, &r);
  // GetWindowRect answers in screen coordinates, while the pane was placed in the view's, so the
  // corner is converted before it is compared with (20, 40).
  POINT corner{r.left, r.top};
  ::ScreenToClient(view.m_hWnd, &corner);
  EXPECT_EQ(corner.x, 20);
  EXPECT_EQ(corner.y, 40);
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.bottom - r.top, 260);
  // The count is taken after the first selection, so the real change from 200 to 260 is already in
  // it and the repeated selection must add nothing.
  int sizes = pane->sizes;
  EXPECT_EQ(pane->SelectDialogSize(3), 0);
  EXPECT_EQ(pane->sizes, sizes);
  // A different size after the repeated one shows that the pane still reacts: it shrinks from 260
  // to 120.
  EXPECT_EQ(pane->SelectDialogSize(1), 0);
  ::GetWindowRect(pane->m_hWnd, &r);
  EXPECT_EQ(r.bottom - r.top, 120);
  EXPECT_EQ(pane->GetDialogSize(), 1);
}

TEST_F(DialogPaneTest, CommandsGoToTheViewFirstAndTheTileContinuesItsPattern) {
  EXPECT_TRUE(pane->OnCmdMsg(700, 0, nullptr, nullptr));
  // Nobody takes 701, so the pane reports failure, yet the view was asked. That is why both ids
  // are expected in its list, in the order sent.
  EXPECT_FALSE(pane->OnCmdMsg(701, 0, nullptr, nullptr));
  EXPECT_EQ(view.heard, (std::vector<UINT>{700, 701}));
  ASSERT_NE(pane->GetBackground(), nullptr);
  // With no border, the client area equals the created rectangle: 420 - 20 = 400 wide and 240 - 40
  // = 200 high, and the tile must cover just that.
  RECT tile = pane->GetBackground()->GetRect();
  EXPECT_EQ(tile.right, 400);
  EXPECT_EQ(tile.bottom, 200);
}

}  // namespace

namespace {

// The widgets over the navigation resource library's pictures: the push
// button's images (94 with table 1519, 20 x 20) and the tab bar's pieces
// (120 with table 1518).
class WidgetTest : public interviewtest::ScreenTest {
 protected:
  std::shared_ptr<wgFontBackend> FontBackend() override { return wgFixedFontBackend(); }  // exact measures
  void SetUp() override {
    ScreenTest::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function alone. Without this check
    // the set-up would go on to create windows over a half-built screen.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(parent.CreateEx(0, afxRegisterWndClass(0), "Screen", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300},
                                nullptr, 0));
  }
  void TearDown() override {
    parent.DestroyWindow();
    ScreenTest::TearDown();
  }
  // Bitmap and cutting table are both looked up in the navigation library's module, so a test
  // names the two numbers and nothing else.
  zafResourceKey Key(std::uint16_t bitmap, std::uint16_t table) {
    return zafResourceKey(bitmap, resources->GetModule(), table, resources->GetModule());
  }
  std::unique_ptr<ztrTextPushButton> Button(const char* caption, const RECT& rect) {
    auto button = std::make_unique<ztrTextPushButton>(Key(94, 1519));
    zwdLogFont font;
    font.Set("Arial", 16, false);
    // The font is set before the window exists, so the caption has its final measures when the
    // button is first laid out.
    button->GetTextStyle().SetFont(font);
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns the button.
    EXPECT_TRUE(button->CreateEx(0, "BUTTON", caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, parent.m_hWnd, 77));
    return button;
  }
  afxWnd parent;
};

TEST_F(WidgetTest, ACaptionWiderThanTheLimitWrapsAndGrowsTheButtonNeverBelowItsBitmap) {
  auto button = Button("Continue with the next question", RECT{10, 10, 300, 40});
  // Left and top are input and are kept; right and bottom are results. A limit of 0 means no
  // limit, which gives the caption on one line.
  RECT one{5, 7, 0, 0};
  ASSERT_EQ(button->ComputeSize(&one, 0), 1);
  EXPECT_EQ(one.left, 5);
  EXPECT_EQ(one.top, 7);
  EXPECT_EQ(one.right - one.left, button->GetTextWidth());
  EXPECT_EQ(one.bottom - one.top, 20) << "one line, lower than the bitmap, takes the bitmap's height";
  int lineWidth = one.right - one.left;
  // Half of the one-line width cannot hold the caption, so it must wrap. As left is 0, the right
  // edge is the width itself and equals the limit.
  RECT wrapped{0, 0, 0, 0};
  ASSERT_EQ(button->ComputeSize(&wrapped, lineWidth / 2), 1);
  EXPECT_EQ(wrapped.right, lineWidth / 2);
  EXPECT_GT(wrapped.bottom, 20) << "more lines, a taller button";
  EXPECT_TRUE(button->GetTextStyle().GetFormat() & DT_WORDBREAK);
  EXPECT_LT(button->GetMinimumWidth(), lineWidth);
  // 20 + 3 is the image and the gap after it. The minimum must leave some room for text beyond
  // that and still be narrower than the unwrapped caption.
  EXPECT_GT(button->GetMinimumWidth(), 20 + 3);
  // A limit below the bitmap still gives a text width of one pixel.
  RECT narrow{0, 0, 0, 0};
  ASSERT_EQ(button->ComputeSize(&narrow, 10), 1);
  // The limit of 10 gives way: 20 for the image, 3 for the gap and 1 for the text make 24.
  EXPECT_EQ(narrow.right, 20 + 3 + 1);
  // No images: nothing, and an empty rectangle.
  auto bare = std::make_unique<ztrTextPushButton>(Key(94, 1518));
  // The rectangle starts out non-empty so that the result shows: right and bottom are pulled back
  // to left and top, both 3.
  RECT none{3, 3, 50, 50};
  EXPECT_EQ(bare->ComputeSize(&none, 0), 0);
  EXPECT_EQ(none.right, 3);
  EXPECT_EQ(none.bottom, 3);
}

TEST_F(WidgetTest, ThePressedImageMovesTheCaptionOnePixel) {
  auto button = Button("Next", RECT{10, 10, 120, 40});
  zwdDraw* caption = button->GetCaptionItem();
  ASSERT_NE(caption, nullptr);
  RECT normal = caption->GetRect();
  // The caption begins after the 20-pixel image and the 3-pixel gap.
  EXPECT_EQ(normal.left, 23);
  RECT bitmap = button->GetBitmapItem()->GetRect();
  EXPECT_EQ(bitmap.right, 20);
  EXPECT_EQ(bitmap.bottom, 20);
  button->LayoutCaption(zwdImageKind::kPressed);
  RECT pressed = caption->GetRect();
  EXPECT_EQ(pressed.left, normal.left + 1);
  EXPECT_EQ(pressed.top, normal.top + 1);
  // The whole client area hits, the caption too.
  EXPECT_TRUE(button->HitTest(POINT{60, 10}));
  // The focus frame comes and goes with the focus state.
  DRAWITEMSTRUCT item{};
  item.itemState = ODS_FOCUS;
  // The call does more than choose an image: the focus frame follows the state passed in.
  // HasFocusFrame therefore speaks of the latest call, and the order of these lines matters.
  EXPECT_EQ(button->GetImageKind(&item), zwdImageKind::kFocused);
  EXPECT_TRUE(button->HasFocusFrame());
  item.itemState = 0;
  EXPECT_EQ(button->GetImageKind(&item), zwdImageKind::kNormal);
  EXPECT_FALSE(button->HasFocusFrame());
}

TEST_F(WidgetTest, HotTrackingOffLeavesTheCaptionAlone) {
  auto button = Button("Next", RECT{10, 10, 120, 40});
  // Tracking is off on a new button, so the hot cursor leaves no trace: neither the hot state nor
  // the underline is set.
  button->SetHotCursor(true);
  EXPECT_FALSE(button->IsHot());
  EXPECT_FALSE(button->GetTextStyle().GetFont().lfUnderline);
  button->SetHotTracking(true);
  button->SetHotCursor(true);
  EXPECT_TRUE(button->IsHot());
  EXPECT_TRUE(button->GetTextStyle().GetFont().lfUnderline);
  // The underline belongs to the hot state and goes away with it, while tracking stays on.
  button->SetHotCursor(false);
  EXPECT_FALSE(button->GetTextStyle().GetFont().lfUnderline);
}

TEST_F(WidgetTest, TabStripPiecesFollowTheCurrentTabAndTheMarkers) {
  // One marker per tab, the id of the current tab, and the expected pieces from left to right.
  // There are two pieces per tab and one more: 3, 5 and 7. In the third case 5630 opens beside the
  // current tab, 5628 is its body, 5634 joins it to the next, 1601 is the marked body of tab 2,
  // 5636 joins two tabs that are not current, 5629 is a plain body and 5633 closes the strip.
  struct Case {
    std::vector<std::uint32_t> markers;
    std::uint32_t current;
    std::vector<std::uint32_t> kinds;
  };
  const Case cases[] = {
      {{0}, 1, {5630, 5628, 5632}},
      {{0, 0}, 2, {5631, 5629, 5635, 5628, 5632}},
      {{0, 1, 0}, 1, {5630, 5628, 5634, 1601, 5636, 5629, 5633}},
      {{1, 0}, 1, {5630, 1600, 5634, 5629, 5633}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds.size());
    ztrTabBar bar;
    bar.SetFrameImages(Key(120, 1518));
    for (std::size_t i = 0; i < c.markers.size(); ++i) {
      ztrTabEntry entry;
      // Ids count from 1 because the cases name the current tab by id and not by position.
      entry.id = static_cast<std::uint32_t>(i + 1);
      entry.marker = c.markers[i];
      ASSERT_EQ(bar.AddTab(entry), 0);
    }
    ASSERT_TRUE(bar.CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 380, 20}, parent.m_hWnd, 5));
    bar.SelectTab(c.current);
    bar.Layout();
    ASSERT_EQ(bar.GetPieceCount(), c.kinds.size());
    // Holds the right edge of the piece before. Starting from 0, it proves that the pieces join
    // without a gap or an overlap.
    int x = 0;
    for (std::size_t j = 0; j < c.kinds.size(); ++j) {
      EXPECT_EQ(bar.GetPiece(j)->GetSubImage(), c.kinds[j]) << j;
      EXPECT_EQ(bar.GetPiece(j)->GetRect().left, x);
      x = bar.GetPiece(j)->GetRect().right;
    }
    // The bar is local to the loop, so its window is destroyed before the object goes and before
    // the next pass creates another with the same id.
    bar.DestroyWindow();
  }
}

}  // namespace

namespace {

// An owner window that hears the right clicks posted to it.
class BarOwner : public afxWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The position comes from the message itself; the macros keep the sign, so points left of or
    // above the window would be recorded correctly.
    if (message == WM_RBUTTONDOWN) clicks.push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return afxWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<POINT> clicks;
};

TEST_F(WidgetTest, ButtonBarKeepsItsButtonsAtTheBottomRightCorner) {
  BarOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, afxRegisterWndClass(0), "Form", WS_POPUP | WS_VISIBLE, RECT{0, 0, 500, 300}, nullptr, 0));
  auto* bar = new ztrButtonBar;  // deletes itself with its window
  ASSERT_TRUE(bar->Create(&owner, ztrButtonBar::kBarId));
  ::MoveWindow(bar->m_hWnd, 0, 0, 400, ztrButtonBar::kHeight, TRUE);
  ::ShowWindow(bar->m_hWnd, SW_SHOW);
  // Gives a button's rectangle in the bar's coordinates. A null source window means the screen,
  // and the count of 2 converts both corners at once.
  auto place = [&](std::size_t i) {
    RECT r;
    ::GetWindowRect(bar->GetButton(i)->m_hWnd, &r);
    ::MapWindowPoints(nullptr, bar->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  // The Go To Forms images are 24 x 20.
  ASSERT_TRUE(bar->AddButton({21008, Key(1064, 1507), 0}));
  RECT first = place(0);
  // The margins are 12 from the right and 7 from the bottom. In a bar 400 wide and 33 high the 24
  // x 20 image takes x from 364 to 388 and y from 6 to 26.
  EXPECT_EQ(first.right, 400 - 12);
  EXPECT_EQ(first.bottom, 33 - 7);
  EXPECT_EQ(first.left, 400 - 12 - 24);
  EXPECT_EQ(first.top, 33 - 7 - 20);
  ASSERT_TRUE(bar->AddButton({21009, Key(1064, 1507), 0}));
  // The first button gives up its place and goes one image and a 4-pixel gap to the left, from 364
  // to 336.
  EXPECT_EQ(place(0).left, first.left - 24 - 4) << "the earlier button moves left";
  EXPECT_EQ(place(1).left, first.left) << "the last added is the rightmost";
  EXPECT_FALSE(bar->AddButton({21010, Key(120, 1518), 0})) << "no normal image";
  // The refused button leaves nothing behind, so the count stays at two.
  EXPECT_EQ(bar->GetButtonCount(), 2u);

  ::MoveWindow(bar->m_hWnd, 0, 0, 480, 40, TRUE);
  // Moving the bar lays the buttons out again from the new corner: the last ends at 468 and 33,
  // the one before it at 440.
  EXPECT_EQ(place(1).right, 480 - 12);
  EXPECT_EQ(place(1).bottom, 40 - 7);
  EXPECT_EQ(place(0).right, 480 - 12 - 24 - 4);

  ASSERT_TRUE(bar->SetCaption("&Form 1040 && more", true));
  // A single ampersand marks the access key and is dropped; a doubled one stands for the character
  // itself.
  EXPECT_EQ(bar->GetCaptionStyle().GetText(), "Form 1040 & more");

  SendMessage(bar->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 12));
  // The click is posted on to the owner, so it waits in the queue until the messages are pumped.
  Pump();
  ASSERT_EQ(owner.clicks.size(), 1u);
  EXPECT_EQ(owner.clicks[0].x, 30);
  owner.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(WidgetTest, TheWidgetPicturesCutIntoTheirImages) {
  // The wanted rectangles are left, top, right and bottom inside the bitmap. The button's images
  // lie side by side, 20 wide, so the hot one at 80 follows four others; kinds 5650 and 5651 are
  // cut from below that row, from y = 20.
  struct Case {
    std::uint16_t bitmap, table, kind;
    RECT want;
  } cases[] = {
      {94, 1519, zwdImageKind::kNormal, {0, 0, 20, 20}},    {94, 1519, zwdImageKind::kHot, {80, 0, 100, 20}},
      {94, 1519, 5650, {0, 20, 4, 21}},                     {94, 1519, 5651, {4, 20, 5, 24}},
      {120, 1518, zwdTabKind::kBodyCurrent, {0, 0, 72, 20}}, {120, 1518, ztrTabKind::kMarked, {216, 0, 288, 20}},
      {120, 1518, zwdTabKind::kSeparator, {328, 0, 336, 20}}, {1064, 1507, zwdImageKind::kPressed, {24, 0, 48, 20}},
      {157, 156, zwdImageKind::kNormal, {0, 0, 24, 20}},    {157, 156, zwdImageKind::kDisabled, {72, 0, 96, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitmap << "/" << c.kind);
    RECT got{};
    // Asserted, because without an entry the rectangle would stay empty and the comparison after
    // it would say nothing.
    ASSERT_TRUE(Key(c.bitmap, c.table).FindTableEntry(c.kind, &got));
    EXPECT_TRUE(EqualRect(&got, &c.want));
  }
}

}  // namespace
