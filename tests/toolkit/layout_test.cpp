// Layout views: reading templates (hand-worked bytes and compiled ones),
// units from the template's font, records reaching their operations, the
// first focus, floating and docking with the drag, docking bars and the
// context menu's items.
#include "toolkit/zwdLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/afx/afxWinApp.h"
#include "shell/framework/status.h"
#include "tests/toolkit/windows_fixture.h"
#include "toolkit/status.h"
#include "toolkit/zwdDockingBar.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdMenu.h"

namespace toolkittest {
namespace {

// A template with DS_SETFONT (8 points, face "Ab"), size 100 x 50, caption
// "H" U+00E9; a BUTTON item given by atom 0x80 ("OK", id 1, at 10,20 30x14)
// and a "TILE" item given by name (id 7, at 1,2 3x4).
const std::uint8_t kTemplate[] = {
    0x40, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x64, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00,  //
    0xE9, 0x00, 0x00, 0x00, 0x08, 0x00, 0x41, 0x00, 0x62, 0x00, 0x00, 0x00,  //
    0x01, 0x00, 0x01, 0x50, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x14, 0x00,  //
    0x1E, 0x00, 0x0E, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x80, 0x00, 0x4F, 0x00,  //
    0x4B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50,  //
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,  //
    0x07, 0x00, 0x54, 0x00, 0x49, 0x00, 0x4C, 0x00, 0x45, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00,
};

TEST(LayoutReader, ReadsHandWrittenBytesAndRefusesCutOnes) {
  zwdLayoutReader reader(true, 0, false, nullptr);
  // The constructor gets id 0 and no module, so the template comes from ReadBytes alone. 0 is
  // success, and the results are left in the reader's fields.
  ASSERT_EQ(reader.ReadBytes(kTemplate, false), 0);
  EXPECT_EQ(reader.cx, 100);
  EXPECT_EQ(reader.cy, 50);
  EXPECT_EQ(reader.caption, "H\xC3\xA9") << "whole 16-bit units, as UTF-8";
  EXPECT_EQ(reader.pointSize, 8);
  EXPECT_EQ(reader.faceName, "Ab");
  ASSERT_EQ(reader.records.size(), 2u);
  const zwdLayoutRecord& ok = reader.records[0];
  EXPECT_EQ(ok.atom, kZwdAtomButton);
  EXPECT_EQ(ok.className, "BUTTON");
  EXPECT_EQ(ok.text, "OK");
  EXPECT_EQ(ok.x, 10);
  EXPECT_EQ(ok.cy, 14);
  // The item's first four bytes, 01 00 01 50, read as a little-endian value.
  EXPECT_EQ(ok.style, 0x50010001u);
  const zwdLayoutRecord& tile = reader.records[1];
  EXPECT_EQ(tile.atom, 0);
  EXPECT_EQ(tile.className, "TILE");
  EXPECT_EQ(tile.id, 7);
  // Every shorter piece of the template is refused, never read past.
  for (std::size_t n = 0; n < sizeof kTemplate - 2; ++n) {
    // The longest cut is 97 bytes. The last two of the 100 are the tile's creation-data count,
    // which follows its complete empty text, so lengths 98 and 99 are not tried. A new reader for
    // each cut keeps the records of one out of the next.
    zwdLayoutReader cut(true, 0, false, nullptr);
    EXPECT_EQ(cut.ReadBytes(std::span<const std::uint8_t>(kTemplate, n), false), zwd::kBadImage) << n;
  }
  // Standard names given as text are the same atoms, case-blind.
  EXPECT_EQ(zwdClassAtom("button"), kZwdAtomButton);
  EXPECT_EQ(zwdClassAtom("ComboBox"), kZwdAtomComboBox);
  // 0 marks a name that is not a standard class, as in the tile's record above.
  EXPECT_EQ(zwdClassAtom("TILE"), 0);
  // An atom beyond the six is refused.
  std::vector<std::uint8_t> odd(std::begin(kTemplate), std::end(kTemplate));
  // Byte 56 is the low byte of the button's class atom: 36 bytes of header and font come first,
  // then 18 of fixed item fields, then the 0xFFFF mark at 54. 0x86 is one past 0x85, the last
  // standard atom.
  odd[56] = 0x86;
  zwdLayoutReader oddReader(true, 0, false, nullptr);
  EXPECT_EQ(oddReader.ReadBytes(odd, false), zwd::kBadImage);
}

// Opens an 800 x 600 main frame for views to dock in. Floating makes a view in a frame of its own,
// and Free measures what docked bars leave of the main frame.
class LayoutTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // The views are created from a template id without a module, so the resource handle has to
    // name the module that holds the templates first.
    afxSetResourceHandle(Module());
    main = new zwdFrame(nullptr);
    ASSERT_TRUE(main->CreateFrameWindow(RECT{0, 0, 800, 600}, nullptr, "Main", WS_OVERLAPPEDWINDOW, nullptr));
    main->ShowWindow(SW_SHOW);
    // FloatOrDock is given only a side and GetFreeArea only an output pointer; the main frame they
    // work on is made known through the application object.
    app.m_pMainWnd = main;
  }
  // A view floating in its own frame.
  zwdLayoutView* Floating(std::uint16_t id, bool pixels = true) {
    // The view comes first and makes the frame object itself; only then is the frame's window
    // created and set as the view's host. The checks are EXPECTs because an ASSERT needs a
    // function that returns void.
    auto* view = new zwdLayoutView(&doc, id, kZwdNoMenu, nullptr, pixels, true);
    auto* frame = static_cast<zwdFrame*>(view->CreateFloatingFrame());
    EXPECT_TRUE(frame->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr, kZwdPopupFrameStyle, nullptr));
    view->SetHostWindow(frame);
    frame->ShowWindow(SW_SHOW);
    EXPECT_EQ(doc.AddWindowObject(view), 0);
    return view;
  }
  // The result is in screen coordinates: the drag tests build points from it and convert them with
  // ScreenToClient.
  RECT Free() {
    RECT f{};
    EXPECT_TRUE(zwdLayoutView::GetFreeArea(&f));
    return f;
  }
  TestDocument doc;
  zwdFrame* main = nullptr;
};

TEST_F(LayoutTest, TheTemplatesFontGivesTheUnits) {
  zwdLayoutReader reader(false, 4001, false, Module());
  ASSERT_EQ(reader.records.size(), 4u);
  HDC screen = GetDC(nullptr);
  ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  std::unique_ptr<afxFont> font;
  ASSERT_EQ(reader.CreateTemplateFont(screen, &font), 0);
  LOGFONT lf{};
  font->GetLogFont(&lf);
  // 8 x 96 / 72 is 10.67, and the fraction is dropped.
  EXPECT_EQ(lf.lfHeight, 10) << "8 points at 96 dots per inch";
  EXPECT_EQ(lf.lfWeight, 399);
  // A font whose average width is 7 makes x = 10 into 17.
  std::unique_ptr<afxFont> seven;
  // Searches for a height whose letters average 7 pixels, since the test does not know the font's
  // metrics beforehand. The average is the width of the 52 letters divided by 52 without the
  // fraction, so 364 to 415 pixels count as 7.
  for (int height = 4; height < 40 && !seven; ++height) {
    LOGFONT probe{};
    probe.lfHeight = height;
    auto candidate = std::make_unique<afxFont>();
    ASSERT_TRUE(candidate->CreateFontIndirect(&probe));
    HGDIOBJ old = SelectObject(screen, candidate->GetSafeHandle());
    SIZE extent{};
    GetTextExtentPoint32(screen, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
    // A font must not be deleted while a device context has it selected, and a candidate that is
    // not kept goes at the end of the pass.
    SelectObject(screen, old);
    if (extent.cx / 52 == 7) seven = std::move(candidate);
  }
  ReleaseDC(nullptr, screen);
  ASSERT_NE(seven, nullptr);
  // ConvertUnits rewrites the records in place, so it gets a reader of its own. x becomes 10 x 7 /
  // 4 = 17.5, cut to 17.
  zwdLayoutReader converted(false, 4001, false, Module());
  ASSERT_EQ(converted.ConvertUnits(seven->GetSafeHandle()), 0);
  EXPECT_EQ(converted.records[0].x, 17);
  EXPECT_EQ(converted.records[0].cx, 105) << "(60 x 7) >> 2";
  zwdLayoutReader pixels(false, 4001, false, Module());
  EXPECT_EQ(pixels.records[0].x, 10) << "unconverted";
  zwdLayoutReader missing(true, 0, false, nullptr);
  EXPECT_EQ(missing.ReadTemplate(4999, false, Module()), zwd::kBadImage);
}

// A layout view that logs which operation each record reached.
class LoggingView : public zwdLayoutView {
 public:
  using zwdLayoutView::zwdLayoutView;
  void OnButtonRecord(const zwdLayoutRecord& r) override { Log("button", r); }
  void OnEditRecord(const zwdLayoutRecord& r) override { Log("edit", r); }
  void OnStaticRecord(const zwdLayoutRecord& r) override { Log("static", r); }
  bool OnLayoutRecord(const zwdLayoutRecord& r) override {
    // Atom 0 means the class was given by a name that is not standard, such as "TILE".
    if (r.atom == 0) {
      log.push_back("layout:" + r.className);
      return true;  // a named area is the view's own: no window
    }
    // A record that arrives here with a standard atom goes on to the base without being logged.
    return zwdLayoutView::OnLayoutRecord(r);
  }
  // Logs first, then lets the base class make the control's window. Without that call the log
  // would be the same, but GetDlgItem would find no control to check the focus against.
  void Log(const char* op, const zwdLayoutRecord& r) {
    log.push_back(std::string(op) + ":" + r.className);
    zwdLayoutView::OnLayoutRecord(r);
  }
  std::vector<std::string> log;
};

TEST_F(LayoutTest, RecordsReachTheirOperationsAndTheFirstControlGetsTheFocus) {
  auto* view = new LoggingView(&doc, 4001);
  RECT r{0, 0, 300, 200};
  ASSERT_TRUE(view->CreateAsChild(main, nullptr, 0, r, 5, nullptr));
  // The log follows the template's order, which does not decide the focus: the edit field comes
  // first, yet the button gets it below.
  EXPECT_EQ(view->log, (std::vector<std::string>{"edit:EDIT", "static:STATIC", "layout:TILE", "button:BUTTON"}));
  EXPECT_EQ(view->GetCaption(), "Layout");
  EXPECT_GT(view->GetLayoutSize().cx, 120) << "converted to pixels";
  HWND ok = GetDlgItem(view->m_hWnd, 1);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(GetFocus(), ok) << "the default push button first";
  EXPECT_EQ(view->GetHostWindow(), nullptr) << "in the main window itself: destroying it leaves the main window";
  view->DestroyWindow();

  auto* plain = new zwdLayoutView(&doc, 4002);
  ASSERT_TRUE(plain->CreateAsChild(main, nullptr, 0, r, 6, nullptr));
  EXPECT_EQ(GetFocus(), GetDlgItem(plain->m_hWnd, 104)) << "else the first tab stop";
  RECT second;
  // FocusFirstControl takes the view's client coordinates while GetWindowRect gives screen ones,
  // so both corners are converted. The rectangle is exactly that of control 105, which leaves out
  // 104, the first tab stop of the whole view.
  GetWindowRect(GetDlgItem(plain->m_hWnd, 105), &second);
  POINT a{second.left, second.top}, b{second.right, second.bottom};
  ScreenToClient(plain->m_hWnd, &a);
  ScreenToClient(plain->m_hWnd, &b);
  EXPECT_TRUE(plain->FocusFirstControl(RECT{a.x, a.y, b.x, b.y}));
  EXPECT_EQ(GetFocus(), GetDlgItem(plain->m_hWnd, 105)) << "the first tab stop in the rectangle";
  plain->DestroyWindow();
}

TEST_F(LayoutTest, AViewFloatsAndDocksAndNeedsRoomToDock) {
  zwdLayoutView* view = Floating(4003);
  RECT client;
  GetClientRect(GetParent(view->m_hWnd), &client);
  // The frame is sized so that its client area, not its outside, has the view's 300 x 200.
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_FALSE(IsTopLevelChildFrame(view));
  RECT freeBefore = Free();
  // Kept as a handle because docking destroys this frame; IsWindow can still be asked about it
  // afterwards.
  HWND floatingFrame = GetParent(view->m_hWnd);

  ASSERT_EQ(view->FloatOrDock(kZwdDockBottom), 0);
  auto* bar = dynamic_cast<zwdDockingBar*>(view->GetParent());
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(IsWindow(floatingFrame)) << "the frame it left is gone";
  EXPECT_TRUE(IsTopLevelChildFrame(view));
  // The edge is the side facing the free area, where the bar is dragged to size it: a bar at the
  // bottom has it on top.
  EXPECT_EQ(bar->GetEdge(), HTTOP);
  RECT barRect;
  bar->GetWindowRect(&barRect);
  // The view's 200 plus 6 for the sizing edge.
  EXPECT_EQ(barRect.bottom - barRect.top, 206);
  EXPECT_EQ(Free().bottom, freeBefore.bottom - 206);
  EXPECT_TRUE(main->GetChain().Contains(bar));

  // Alignment 0 takes the view out of its bar and lets it float again.
  ASSERT_EQ(view->FloatOrDock(0), 0);
  EXPECT_FALSE(IsTopLevelChildFrame(view));
  EXPECT_EQ(Free().bottom, freeBefore.bottom) << "the bar went and the frame laid out again";
  EXPECT_TRUE(main->GetChain().GetCount() == 0);

  // Too little room: 25005 and the view stays floating.
  main->SetWindowPos(nullptr, 0, 0, 400, 150, SWP_NOMOVE | SWP_NOZORDER);
  // A bottom bar needs 206 pixels of height and the whole frame has only 150. At the left it is
  // the width that counts, and 400 is enough for the view's 300 and the edge.
  EXPECT_EQ(view->FloatOrDock(kZwdDockBottom), zaf::kFrameNotPlaced);
  EXPECT_EQ(view->FloatOrDock(kZwdDockLeft), 0) << "wide enough at the side";
  view->DestroyWindow();
}

TEST_F(LayoutTest, TheDragFollowsTheBandsOfTheFreeArea) {
  zwdLayoutView* view = Floating(4003);
  GetParent(view->m_hWnd);
  // Moves the floating frame to the right of the main frame's 800 pixels, so the view's own place
  // is clear of the docking bands.
  view->GetParentFrame()->SetWindowPos(nullptr, 820, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT f = Free();
  // Mouse messages carry client coordinates in 16 bits. Points over the main frame lie to the left
  // of the view and become negative, so the casts keep the low words, and the view has to read
  // them back as signed: -5 travels as 0xFFFB.
  auto send = [&](UINT message, POINT screen) {
    POINT p = screen;
    ScreenToClient(view->m_hWnd, &p);
    view->SendMessage(message, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
  };
  // The view's client area in screen coordinates, the rectangle the drag starts with and returns
  // to outside the bands.
  RECT own;
  view->GetClientRect(&own);
  POINT a{0, 0};
  view->ClientToScreen(&a);
  OffsetRect(&own, a.x, a.y);
  send(WM_LBUTTONDOWN, POINT{a.x + 5, a.y + 5});
  EXPECT_TRUE(EqualRect(&view->GetDragRect(), &own));
  int cx = (f.left + f.right) / 2;
  struct Case {
    POINT at;
    std::uint16_t alignment;
    RECT rect;
  };
  // The rectangle spans the free area along its edge and takes its depth from the view, 200 high
  // or 300 wide, without the bar's 6 extra pixels. For the sides, 280 below the top keeps the
  // pointer out of the top and bottom bands.
  const Case cases[] = {
      {{cx, f.bottom - 5}, kZwdDockBottom, {f.left, f.bottom - 200, f.right, f.bottom}},
      {{cx, f.top + 5}, kZwdDockTop, {f.left, f.top, f.right, f.top + 200}},
      {{f.left + 5, f.top + 280}, kZwdDockLeft, {f.left, f.top, f.left + 300, f.bottom}},
      {{f.right - 5, f.top + 280}, kZwdDockRight, {f.right - 300, f.top, f.right, f.bottom}},
  };
  for (const Case& c : cases) {
    send(WM_MOUSEMOVE, c.at);
    EXPECT_EQ(view->GetAlignment(), c.alignment) << c.at.x << "," << c.at.y;
    EXPECT_TRUE(EqualRect(&view->GetDragRect(), &c.rect)) << c.at.x << "," << c.at.y;
    RECT shown{};
    EXPECT_TRUE(wxGetTrackingOutline(&shown, nullptr));
    EXPECT_TRUE(EqualRect(&shown, &c.rect)) << "the outline shows the rectangle";
  }
  send(WM_MOUSEMOVE, POINT{f.left + 400, f.top + 280});  // no band: its own place
  EXPECT_TRUE(EqualRect(&view->GetDragRect(), &own));
  // The step before left the bands, so the pointer goes back to the bottom one before the button
  // is released.
  send(WM_MOUSEMOVE, cases[0].at);
  send(WM_LBUTTONUP, cases[0].at);
  EXPECT_FALSE(wxGetTrackingOutline(nullptr, nullptr));
  EXPECT_TRUE(IsTopLevelChildFrame(view)) << "docked at the bottom";
  EXPECT_EQ(dynamic_cast<zwdDockingBar*>(view->GetParent())->GetEdge(), HTTOP);
  view->DestroyWindow();
}

TEST_F(LayoutTest, DockingBarsSizeThemselvesAndTheirEdgeDragIsLimited) {
  zwdLayoutView* tall = Floating(4004);
  ASSERT_EQ(tall->FloatOrDock(kZwdDockLeft), 0);
  auto* left = dynamic_cast<zwdDockingBar*>(tall->GetParent());
  ASSERT_NE(left, nullptr);
  RECT r;
  left->GetWindowRect(&r);
  // The view's 200 and the 6 of the sizing edge, whose band begins at 200, where the view ends.
  EXPECT_EQ(r.right - r.left, 206);
  EXPECT_EQ(left->GetEdge(), HTRIGHT);
  EXPECT_EQ(left->GetSizingBand().left, 200) << "the edge on the right";
  tall->DestroyWindow();

  zwdLayoutView* wide = Floating(4003);
  ASSERT_EQ(wide->FloatOrDock(kZwdDockBottom), 0);
  auto* bottom = dynamic_cast<zwdDockingBar*>(wide->GetParent());
  ASSERT_NE(bottom, nullptr);
  RECT R;
  bottom->GetWindowRect(&R);
  // The bar's corners in its own client coordinates, the ones SizingLineFor works in.
  POINT top{R.left, R.top}, end{R.right, R.bottom};
  bottom->ScreenToClient(&top);
  bottom->ScreenToClient(&end);
  // Measured with the bar already docked, so it is the height still free, the most by which the
  // line may rise above the bar.
  int freeHeight = Free().bottom - Free().top;
  struct Case {
    int y;
    int lineTop;
  };
  // The line's top follows the pointer between top.y - freeHeight and end.y - 12. The bar is 206
  // high, so top.y + 20 is well inside that range, while end.y + 30 is held at end.y - 12.
  const Case cases[] = {
      {top.y - 10, top.y - 10},                          // up a little
      {top.y - freeHeight - 50, top.y - freeHeight},     // no higher than the free height
      {top.y + 20, top.y + 20},                          // down into the bar
      {end.y + 30, end.y - 12},                          // stops 12 pixels above the bar's bottom
  };
  for (const Case& c : cases) {
    RECT line = bottom->SizingLineFor(POINT{10, c.y});
    EXPECT_EQ(line.top, c.lineTop) << c.y;
    EXPECT_EQ(line.bottom - line.top, 6);
  }
  // Read while the bar is docked, to show that its 206 pixels come back.
  RECT freeDocked = Free();
  wide->DestroyWindow();  // closing the view removes its bar
  EXPECT_EQ(Free().bottom, freeDocked.bottom + 206) << "the frame laid out again at once";
}

TEST_F(LayoutTest, FixedSizeBarsStretchAlongTheirEdge) {
  auto* bar = new zwdFixedSizeBar;
  ASSERT_TRUE(bar->Create(SIZE{120, 40}, main, CBRS_ALIGN_TOP, WS_CHILD | WS_VISIBLE, 0, true));
  // 0x7FFF asks for all the length along the edge; the other side keeps the 40 given to Create.
  SIZE s = bar->CalcDynamicLayout(-1, LM_HORZ);
  EXPECT_EQ(s.cx, 0x7FFF);
  EXPECT_EQ(s.cy, 40);
  bar->SetBarStyle(CBRS_ALIGN_LEFT);
  s = bar->CalcDynamicLayout(-1, 0);
  EXPECT_EQ(s.cx, 0x7FFF) << "once docked across it keeps the full width";
  EXPECT_EQ(s.cy, 0x7FFF);
  bar->DestroyWindow();

  afxWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "plain", WS_POPUP, RECT{0, 0, 50, 50}, nullptr, 0));
  auto* loose = new zwdFixedSizeBar;
  // The parent is a plain window, so SetBarSize has no frame to lay out again and reports false,
  // but it stores the new size all the same.
  ASSERT_TRUE(loose->Create(SIZE{0, 0}, &plain, CBRS_ALIGN_TOP, WS_CHILD, 0, false));
  EXPECT_FALSE(loose->SetBarSize(70, 20)) << "no parent frame";
  EXPECT_EQ(loose->GetBarSize().cx, 70);
  plain.DestroyWindow();
}

TEST_F(LayoutTest, ContextMenuItemsWithoutAHandlerAreGreyed) {
  // Answers for command 4100 alone. It declines the update query, so the menu has to ask a second
  // time whether a handler exists. That question passes an info structure, which is filled in
  // instead of a command being run.
  struct Target : afxCmdTarget {
    bool OnCmdMsg(UINT id, int code, void* extra, void* info) override {
      if (id != 4100) return false;
      if (code == CN_UPDATE_COMMAND_UI) return false;  // no update handler
      if (info) static_cast<afxCmdHandlerInfo*>(info)->target = this;
      (void)extra;
      return true;
    }
  } target;
  // With false, items without a handler stay enabled; 4100 is enabled either way because its
  // handler is found.
  for (bool disable : {true, false}) {
    zwdPopupMenu menu(4010, 0, disable);
    HMENU popup = menu.GetPopup();
    ASSERT_NE(popup, nullptr);
    menu.UpdateItems(popup, &target);
    auto greyed = [](HMENU m, UINT id) { return (GetMenuState(m, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    EXPECT_FALSE(greyed(popup, 4100));
    EXPECT_EQ(greyed(popup, 4101), disable);
    EXPECT_EQ(greyed(GetSubMenu(popup, 2), 4102), disable) << "sub-menus too";
  }
  // The second argument picks the popup by its position in the menu; there is none at 5, so the
  // result is null.
  EXPECT_EQ(zwdPopupMenu(4010, 5, true).GetPopup(), nullptr);
}

}  // namespace
}  // namespace toolkittest

namespace toolkittest {
namespace {

TEST_F(WindowsTest, EscapeInADockedPaneGoesToTheActiveChild) {
  afxSetResourceHandle(Module());
  auto* mdi = new afxMDIFrameWnd;
  ASSERT_TRUE(mdi->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 800, 600}));
  // Has to be set before FloatOrDock, which docks the view in the application's main window.
  app.m_pMainWnd = mdi;
  auto* child = new afxMDIChildWnd;
  ASSERT_TRUE(child->Create(nullptr, "Form", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault,
                            mdi));
  TestDocument doc;
  auto* view = new zwdLayoutView(&doc, 4003, kZwdNoMenu, nullptr, true, true);
  auto* frame = static_cast<zwdFrame*>(view->CreateFloatingFrame());
  ASSERT_TRUE(frame->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr, kZwdPopupFrameStyle, nullptr));
  view->SetHostWindow(frame);
  ASSERT_EQ(view->FloatOrDock(kZwdDockBottom), 0);
  auto* bar = dynamic_cast<zwdDockingBar*>(view->GetParent());
  ASSERT_NE(bar, nullptr);
  // The focus starts on a control inside the docked pane, so its arrival at the MDI child can only
  // come from the Escape key.
  SetFocus(GetDlgItem(view->m_hWnd, 101));
  // Built by hand and passed straight to the bar, without a message loop. True means the bar used
  // the key up; false, as for the letter below, leaves it to normal dispatch.
  MSG escape{view->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(bar->PreTranslateMessage(&escape));
  EXPECT_EQ(GetFocus(), child->m_hWnd);
  MSG other{view->m_hWnd, WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_FALSE(bar->PreTranslateMessage(&other));
  view->DestroyWindow();
}

}  // namespace
}  // namespace toolkittest

namespace toolkittest {
namespace {

TEST_F(LayoutTest, ADragWithoutRoomToDockBeepsAndLeavesTheViewFloating) {
  std::vector<UINT> beeps;
  // The hook holds a reference to the local vector, so it is removed at the end of the test,
  // before the vector goes.
  wcSetSoundHook([&](UINT kind) { beeps.push_back(kind); });
  // Resized before Free is read below, so the drag uses the smaller area. 150 pixels are too low
  // for the 206 a bottom bar of this view needs.
  main->SetWindowPos(nullptr, 0, 0, 700, 150, SWP_NOMOVE | SWP_NOZORDER);
  zwdLayoutView* view = Floating(4003);
  view->GetParentFrame()->SetWindowPos(nullptr, 820, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT f = Free();
  auto send = [&](UINT message, POINT screen) {
    view->ScreenToClient(&screen);
    view->SendMessage(message, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
  };
  POINT inside{0, 0};
  view->ClientToScreen(&inside);
  send(WM_LBUTTONDOWN, POINT{inside.x + 5, inside.y + 5});
  POINT bottom{(f.left + f.right) / 2, f.bottom - 2};
  send(WM_MOUSEMOVE, bottom);
  // While moving, only the bands count, so the bottom is still offered; the lack of room shows
  // when the button is released.
  EXPECT_EQ(view->GetAlignment(), kZwdDockBottom);
  send(WM_LBUTTONUP, bottom);
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0], MB_ICONINFORMATION);
  EXPECT_FALSE(IsTopLevelChildFrame(view)) << "still floating";
  // The refused drop ends the drag as well: no rectangle is left over for the next one.
  EXPECT_TRUE(IsRectEmpty(&view->GetDragRect()));
  wcSetSoundHook(nullptr);
  view->DestroyWindow();
}

}  // namespace
}  // namespace toolkittest
