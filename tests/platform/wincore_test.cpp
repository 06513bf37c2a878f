#include "platform/wincore/wincore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintest/wtFixture.h"

namespace {

// A class whose windows log the messages they get (by name) and then do the
// default handling; handlers can be added per message.
class WincoreTest : public wtWindowTest {
 public:
  void SetUp() override {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "Logged";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (creating && !names.count(h)) names[h] = creating;
      log.push_back(NameOf(h) + " " + wtMessageName(m));
      auto it = handlers.find(m);
      if (it != handlers.end()) {
        auto fn = it->second;  // the handler may change the table
        LRESULT r = 0;
        if (fn(h, w, l, &r)) return r;
      }
      return DefWindowProc(h, m, w, l);
    };
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  HWND Make(const char* name, DWORD style, HWND parent = nullptr, RECT r = {0, 0, 100, 80}, UINT id = 0,
            DWORD exStyle = 0) {
    creating = name;
    HWND h = CreateWindowEx(exStyle, "Logged", name, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                            parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr);
    creating = nullptr;
    return h;
  }
  std::string NameOf(HWND h) {
    auto it = names.find(h);
    return it == names.end() ? "?" : it->second;
  }
  // Log lines of these messages only.
  std::vector<std::string> Only(const std::vector<UINT>& messages) {
    std::vector<std::string> out;
    for (const auto& line : log)
      for (UINT m : messages)
        if (line.size() > wtMessageName(m).size() &&
            line.compare(line.size() - wtMessageName(m).size(), std::string::npos, wtMessageName(m)) == 0 &&
            line[line.size() - wtMessageName(m).size() - 1] == ' ')
          out.push_back(line);
    return out;
  }
  using Handler = std::function<bool(HWND, WPARAM, LPARAM, LRESULT*)>;
  std::map<UINT, Handler> handlers;
  std::map<HWND, std::string> names;
  std::vector<std::string> log;
  const char* creating = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(WincoreTest, MessageOrderOfCreateShowActivateAndDestroy) {
  struct Case {
    const char* what;
    std::function<void(WincoreTest*)> act;
    Lines expected;
  };
  std::vector<Case> cases = {
      {"create hidden frame",
       [](WincoreTest* t) { t->Make("f", WS_OVERLAPPEDWINDOW); },
       {"f WM_GETMINMAXINFO", "f WM_NCCREATE", "f WM_NCCALCSIZE", "f WM_CREATE", "f WM_SIZE", "f WM_MOVE"}},
      {"create visible frame",
       [](WincoreTest* t) { t->Make("f", WS_OVERLAPPEDWINDOW | WS_VISIBLE); },
       {"f WM_GETMINMAXINFO", "f WM_NCCREATE", "f WM_NCCALCSIZE", "f WM_CREATE", "f WM_SIZE", "f WM_MOVE",
        "f WM_SHOWWINDOW", "f WM_WINDOWPOSCHANGING", "f WM_ACTIVATEAPP", "f WM_NCACTIVATE", "f WM_ACTIVATE",
        "f WM_SETFOCUS", "f WM_WINDOWPOSCHANGED"}},
      {"create visible child",
       [](WincoreTest* t) {
         HWND f = t->Make("f", WS_POPUP);
         t->log.clear();
         t->Make("c", WS_CHILD | WS_VISIBLE, f, {0, 0, 10, 10}, 5);
       },
       {"c WM_NCCREATE", "c WM_NCCALCSIZE", "c WM_CREATE", "c WM_SIZE", "c WM_MOVE", "f WM_PARENTNOTIFY",
        "c WM_SHOWWINDOW", "c WM_WINDOWPOSCHANGING", "c WM_WINDOWPOSCHANGED"}},
      {"activate the other frame",
       [](WincoreTest* t) {
         HWND a = t->Make("a", WS_POPUP | WS_VISIBLE);
         HWND b = t->Make("b", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 10, 10});
         ASSERT_EQ(GetActiveWindow(), b);
         t->log.clear();
         SetActiveWindow(a);
       },
       {"b WM_NCACTIVATE", "b WM_ACTIVATE", "a WM_NCACTIVATE", "a WM_ACTIVATE", "b WM_KILLFOCUS",
        "a WM_SETFOCUS"}},
      {"destroy the active frame with a child",
       [](WincoreTest* t) {
         HWND f = t->Make("f", WS_POPUP | WS_VISIBLE);
         t->Make("c", WS_CHILD | WS_VISIBLE, f, {0, 0, 10, 10}, 5);
         t->log.clear();
         DestroyWindow(f);
       },
       {"f WM_WINDOWPOSCHANGING", "f WM_WINDOWPOSCHANGED", "f WM_NCACTIVATE", "f WM_ACTIVATE", "f WM_ACTIVATEAPP",
        "f WM_KILLFOCUS", "f WM_DESTROY", "c WM_DESTROY", "c WM_NCDESTROY", "f WM_NCDESTROY"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    c.act(this);
    EXPECT_EQ(Only({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                    WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                    WM_SETFOCUS, WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY, WM_PARENTNOTIFY}),
              c.expected);
    ResetWindowSystem();
    SetUp();
  }
}

// Many more windows than the handle lookups keep at hand, some gone: every
// handle still answers for its own window, and a gone one for none.
TEST_F(WincoreTest, HandlesAnswerForTheirOwnWindowsAmongThousands) {
  std::vector<HWND> made;
  for (int i = 0; i < 2500; ++i) {
    HWND h = CreateWindowObject(nullptr, [](HWND hw, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(hw, m, w, l); });
    ASSERT_NE(h, nullptr);
    SetWindowText(h, std::to_string(i).c_str());
    made.push_back(h);
  }
  for (std::size_t i = 0; i < made.size(); i += 3) DestroyWindow(made[i]);
  char text[16];
  for (std::size_t i = 0; i < made.size(); ++i) {
    const bool alive = i % 3 != 0;
    ASSERT_EQ(IsWindow(made[i]) != 0, alive) << i;
    if (alive) {
      GetWindowText(made[i], text, sizeof text);
      ASSERT_EQ(std::string(text), std::to_string(i));
    }
  }
  for (std::size_t i = 0; i < made.size(); ++i)
    if (i % 3 != 0) DestroyWindow(made[i]);
}

// A child shown already is shown again without a message.
TEST_F(WincoreTest, ShowingAShownChildSendsNothing) {
  HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, top, {0, 0, 20, 20});
  log.clear();
  EXPECT_TRUE(ShowWindow(child, SW_SHOW));
  EXPECT_TRUE(ShowWindow(child, SW_SHOWNA));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(ShowWindow(child, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_FALSE(ShowWindow(child, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  DestroyWindow(top);
}

TEST_F(WincoreTest, SentMessagesReenterAndPostedOnesKeepTheirOrder) {
  HWND a = Make("a", WS_POPUP);
  HWND b = Make("b", WS_POPUP);
  handlers[WM_USER] = [&](HWND h, WPARAM w, LPARAM, LRESULT* r) {
    // a sends to b, which sends back to a before answering.
    if (h == a && w == 1) *r = SendMessage(b, WM_USER, 2, 0) + 10;
    if (h == b && w == 2) *r = SendMessage(a, WM_USER, 3, 0) + 100;
    if (h == a && w == 3) {
      EXPECT_TRUE(InSendMessage());
      PostMessage(b, WM_USER + 1, 0, 0);  // arrives after those posted before
      *r = 1000;
    }
    return true;
  };
  PostMessage(a, WM_USER + 1, 0, 0);
  log.clear();
  EXPECT_EQ(SendMessage(a, WM_USER, 1, 0), 1110);
  EXPECT_EQ(log, (Lines{"a 0x0400", "b 0x0400", "a 0x0400"}));
  log.clear();
  Pump();
  EXPECT_EQ(log, (Lines{"a 0x0401", "b 0x0401"}));
  EXPECT_FALSE(InSendMessage());
}

TEST_F(WincoreTest, ABroadcastReachesEveryTopLevelWindowAndNoChild) {
  HWND a = Make("a", WS_OVERLAPPEDWINDOW);
  HWND b = Make("b", WS_POPUP);
  Make("child", WS_CHILD | WS_VISIBLE, a);
  log.clear();
  EXPECT_EQ(SendMessage(HWND_BROADCAST, WM_FONTCHANGE, 0, 0), 1);
  std::vector<std::string> told = Only({WM_FONTCHANGE});
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (Lines{"a " + wtMessageName(WM_FONTCHANGE), "b " + wtMessageName(WM_FONTCHANGE)}));
  log.clear();
  EXPECT_TRUE(PostMessage(HWND_BROADCAST, WM_FONTCHANGE, 0, 0));
  EXPECT_TRUE(Only({WM_FONTCHANGE}).empty());  // posted, not yet handled
  DestroyWindow(b);  // a window gone before its message comes gets none
  log.clear();
  Pump();
  EXPECT_EQ(Only({WM_FONTCHANGE}), (Lines{"a " + wtMessageName(WM_FONTCHANGE)}));
}

TEST_F(WincoreTest, PaintAndTimersComeOnlyWhenTheQueueIsEmpty) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE);
  Pump();
  SetTimer(w, 7, 50, nullptr);
  clock.Advance(60);
  InvalidateRect(w, nullptr, TRUE);
  PostMessage(w, WM_USER, 0, 0);
  handlers[WM_USER] = [&](HWND, WPARAM wp, LPARAM, LRESULT*) {
    if (wp == 0) PostMessage(w, WM_USER, 1, 0);  // posted while handling: still before paint
    return false;
  };
  log.clear();
  Pump();
  EXPECT_EQ(Only({WM_USER, WM_USER + 1, WM_PAINT, WM_NCPAINT, WM_ERASEBKGND, WM_TIMER}),
            (Lines{"w 0x0400", "w 0x0400", "w WM_PAINT", "w WM_ERASEBKGND", "w WM_TIMER"}));
  // The timer fires again only after its interval.
  log.clear();
  clock.Advance(49);
  Pump();
  EXPECT_TRUE(Only({WM_TIMER}).empty());
  clock.Advance(1);
  Pump();
  EXPECT_EQ(Only({WM_TIMER}), (Lines{"w WM_TIMER"}));
  KillTimer(w, 7);
  clock.Advance(100);
  log.clear();
  Pump();
  EXPECT_TRUE(log.empty());
}

// Once a look for a window to paint has found none, each way of giving a
// window something to paint, or of showing one, is seen by the next look.
TEST_F(WincoreTest, AWindowToPaintIsFoundAfterALookThatFoundNone) {
  HWND p = Make("p", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100});
  HWND c = Make("c", WS_CHILD | WS_VISIBLE, p, {10, 10, 60, 60}, 1);
  HWND other = Make("o", WS_POPUP | WS_VISIBLE, nullptr, {300, 0, 400, 100});
  HWND hidden = Make("h", WS_POPUP, nullptr, {0, 200, 100, 300});
  HWND titled = Make("t", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {300, 200, 500, 300});
  Pump();
  auto toPaint = [] {
    MSG msg;
    return PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE) ? msg.hwnd : nullptr;
  };
  const RECT part{0, 0, 5, 5};
  const struct {
    const char* what;
    std::function<void()> act;
    HWND expected;
  } cases[] = {
      {"invalidated", [&] { InvalidateRect(c, &part, FALSE); }, c},
      {"framed", [&] { RedrawWindow(other, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME); }, other},
      {"shown", [&] { ShowWindow(hidden, SW_SHOWNA); }, hidden},
      {"redrawn again", [&] {
         SendMessage(p, WM_SETREDRAW, FALSE, 0);
         SendMessage(p, WM_SETREDRAW, TRUE, 0);
         InvalidateRect(p, &part, FALSE);
       }, p},
      {"retitled", [&] { SetWindowText(titled, "New title"); }, titled},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Pump();
    EXPECT_EQ(toPaint(), nullptr);
    EXPECT_EQ(toPaint(), nullptr);
    k.act();
    EXPECT_EQ(toPaint(), k.expected);
  }
  Pump();
  EXPECT_EQ(toPaint(), nullptr);
}

TEST_F(WincoreTest, UpdateRegionsChildrenRedrawAndScrolling) {
  HWND p = Make("p", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100});
  HWND c = Make("c", WS_CHILD | WS_VISIBLE, p, {100, 0, 150, 50}, 1);
  Pump();
  RECT r1{0, 0, 20, 20};
  RECT r2{110, 10, 120, 20};
  InvalidateRect(p, &r1, FALSE);
  InvalidateRect(p, &r2, FALSE);  // covers the child: passed on without WS_CLIPCHILDREN
  RECT box;
  EXPECT_TRUE(GetUpdateRect(p, &box, FALSE));
  EXPECT_EQ(box, (RECT{0, 0, 120, 20}));
  EXPECT_TRUE(GetUpdateRect(c, &box, FALSE));
  EXPECT_EQ(box, (RECT{10, 10, 20, 20}));
  ValidateRect(p, &r1);
  EXPECT_EQ(wcGetUpdateRects(p), (std::vector<RECT>{r2}));
  // UpdateWindow paints at once, the parent before its child.
  log.clear();
  UpdateWindow(p);
  EXPECT_EQ(Only({WM_PAINT}), (Lines{"p WM_PAINT", "c WM_PAINT"}));
  EXPECT_FALSE(GetUpdateRect(c, &box, FALSE));

  // With WS_CLIPCHILDREN the child keeps out of the parent's invalidation.
  SetWindowLongPtr(p, GWL_STYLE, GetWindowLongPtr(p, GWL_STYLE) | WS_CLIPCHILDREN);
  InvalidateRect(p, nullptr, FALSE);
  EXPECT_FALSE(GetUpdateRect(c, &box, FALSE));
  ValidateRect(p, nullptr);

  // WM_SETREDRAW off drops invalidation until it is on again.
  SendMessage(p, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(p, nullptr, TRUE);
  EXPECT_FALSE(GetUpdateRect(p, &box, FALSE));
  SendMessage(p, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(IsWindowVisible(p));

  // Scrolling moves the pending update and the child, and invalidates the
  // strip that came into view.
  RECT pending{0, 0, 10, 10};
  InvalidateRect(p, &pending, FALSE);
  ScrollWindow(p, 0, -30, nullptr, nullptr);
  EXPECT_TRUE(GetUpdateRect(p, &box, FALSE));
  EXPECT_EQ(box, (RECT{0, 70, 200, 100}));  // the strip; the moved update left the client
  RECT cr;
  GetWindowRect(c, &cr);
  EXPECT_EQ(cr, (RECT{100, -30, 150, 20}));
}

TEST_F(WincoreTest, PaintContextsComeFromTheDrawingLayer) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 80});
  Pump();
  Lines calls;
  HDC fake = reinterpret_cast<HDC>(std::uintptr_t{0x1230});
  wcDCProvider provider;
  provider.get = [&](HWND, bool whole) {
    calls.push_back(std::string("get ") + (whole ? "window" : "client"));
    return fake;
  };
  provider.release = [&](HWND, HDC dc) { calls.push_back(dc == fake ? "release" : "release other"); };
  provider.erase = [&](HWND, HDC dc, HBRUSH background, const RECT& r) {
    calls.push_back("erase with " + std::to_string(reinterpret_cast<std::uintptr_t>(background)) + " to " +
                    std::to_string(r.right));
    return dc == fake;
  };
  wcSetDCProvider(provider);
  RECT r{0, 0, 30, 20};
  InvalidateRect(w, &r, TRUE);
  Pump();
  // The class background is COLOR_WINDOW + 1.
  EXPECT_EQ(calls, (Lines{"get client", "erase with 6 to 100", "release"}));
}

TEST_F(WincoreTest, GeometryNonClientAreasAndHitTests) {
  HWND f = Make("f", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {10, 20, 310, 220});
  RECT cr;
  GetClientRect(f, &cr);
  // Frame 4 on each side and caption 19 of a 300 x 200 frame.
  EXPECT_EQ(cr, (RECT{0, 0, 292, 173}));
  RECT adjusted{0, 0, 292, 177};
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(adjusted, (RECT{-4, -23, 296, 181}));
  HWND c = Make("c", WS_CHILD | WS_VISIBLE | WS_BORDER, f, {30, 40, 130, 90}, 3);
  POINT p{0, 0};
  ClientToScreen(c, &p);
  EXPECT_EQ(p, (POINT{10 + 4 + 30 + 1, 20 + 23 + 40 + 1}));
  POINT q{5, 5};
  MapWindowPoints(c, f, &q, 1);
  EXPECT_EQ(q, (POINT{36, 46}));

  struct Hit {
    POINT screen;
    LRESULT code;
  };
  for (const Hit& h : {Hit{{12, 22}, HTTOPLEFT}, Hit{{100, 30}, HTCAPTION}, Hit{{100, 100}, HTCLIENT},
                       Hit{{309, 100}, HTRIGHT}, Hit{{5, 5}, HTNOWHERE}}) {
    SCOPED_TRACE(std::to_string(h.screen.x) + "," + std::to_string(h.screen.y));
    EXPECT_EQ(SendMessage(f, WM_NCHITTEST, 0, PointToLParam(h.screen)), h.code);
  }

  // WindowFromPoint: the child, else the frame; hidden, disabled and
  // transparent children are passed over.
  POINT inChild{10 + 4 + 30 + 10, 20 + 23 + 40 + 10};
  EXPECT_EQ(WindowFromPoint(inChild), c);
  EnableWindow(c, FALSE);
  EXPECT_EQ(WindowFromPoint(inChild), f);
  EnableWindow(c, TRUE);
  handlers[WM_NCHITTEST] = [&](HWND h, WPARAM, LPARAM, LRESULT* r) {
    *r = HTTRANSPARENT;
    return h == c;
  };
  EXPECT_EQ(WindowFromPoint(inChild), f);
  handlers.erase(WM_NCHITTEST);
  ShowWindow(c, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(inChild), f);
  EXPECT_EQ(ChildWindowFromPoint(f, POINT{40, 50}), c);  // finds hidden ones too
  EXPECT_EQ(ChildWindowFromPointEx(f, POINT{40, 50}, CWP_SKIPINVISIBLE), f);
}

TEST_F(WincoreTest, NonClientMouseMessagesAndExposedAreas) {
  HWND f = Make("f", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  std::vector<WPARAM> hits;
  handlers[WM_NCLBUTTONDOWN] = [&](HWND, WPARAM w, LPARAM, LRESULT*) {
    hits.push_back(w);
    return false;  // default handling
  };
  Pump();
  // A double click on the caption maximises the frame.
  wcInjectMouse(WM_LBUTTONDOWN, POINT{150, 10});
  wcInjectMouse(WM_LBUTTONUP, POINT{150, 10});
  wcInjectMouse(WM_LBUTTONDOWN, POINT{150, 10});
  log.clear();
  Pump();
  EXPECT_EQ(hits, (std::vector<WPARAM>{static_cast<WPARAM>(HTCAPTION)}));
  EXPECT_EQ(Only({WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, WM_SYSCOMMAND}),
            (Lines{"f WM_NCLBUTTONUP", "f WM_NCLBUTTONDBLCLK", "f WM_SYSCOMMAND"}));
  EXPECT_TRUE(IsZoomed(f));
  ShowWindow(f, SW_RESTORE);
  Pump();

  // A child moving away leaves its old place to be repainted in the parent,
  // and a frame change repaints the frame.
  HWND c = Make("c", WS_CHILD | WS_VISIBLE, f, {10, 10, 60, 40}, 1);
  Pump();
  MoveWindow(c, 100, 10, 50, 30, TRUE);
  RECT box;
  ASSERT_TRUE(GetUpdateRect(f, &box, FALSE));
  EXPECT_EQ(box, (RECT{10, 10, 60, 40}));
  log.clear();
  SetWindowPos(c, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  Pump();
  EXPECT_EQ(Only({WM_NCCALCSIZE, WM_NCPAINT, WM_PAINT}),
            (Lines{"c WM_NCCALCSIZE", "f WM_PAINT", "c WM_PAINT", "c WM_NCPAINT"}));
}

TEST_F(WincoreTest, ZOrderAndStates) {
  HWND p = Make("p", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 400, 300});
  HWND a = Make("a", WS_CHILD, p, {0, 0, 10, 10}, 1);
  HWND b = Make("b", WS_CHILD, p, {0, 0, 10, 10}, 2);
  HWND c = Make("c", WS_CHILD, p, {0, 0, 10, 10}, 3);
  auto order = [&] {
    std::string s;
    for (HWND h = GetWindow(p, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) s += NameOf(h);
    return s;
  };
  EXPECT_EQ(order(), "cba");  // new windows go on top
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), "bac");
  SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), "abc");
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  EXPECT_EQ(GetDlgItem(p, 2), b);

  HWND m = Make("m", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, p, {10, 10, 110, 110}, 9);
  std::vector<WPARAM> sizes;
  handlers[WM_SIZE] = [&](HWND h, WPARAM w, LPARAM, LRESULT*) {
    if (h == m) sizes.push_back(w);
    return false;
  };
  ShowWindow(m, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(m));
  RECT r;
  GetClientRect(m, &r);
  EXPECT_EQ(r.right, 400);  // the client fills the parent; the frame lies outside
  ShowWindow(m, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(m));
  ShowWindow(m, SW_RESTORE);  // back to maximised, as before minimising
  EXPECT_TRUE(IsZoomed(m));
  ShowWindow(m, SW_RESTORE);
  GetWindowRect(m, &r);
  EXPECT_EQ(r, (RECT{10, 10, 110, 110}));
  EXPECT_EQ(sizes, (std::vector<WPARAM>{SIZE_MAXIMIZED, SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_RESTORED}));
}

TEST_F(WincoreTest, FocusActivationAndCaptureRules) {
  HWND a = Make("a", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HWND ac = Make("ac", WS_CHILD | WS_VISIBLE, a, {0, 0, 50, 50}, 1);
  HWND b = Make("b", WS_POPUP | WS_VISIBLE, nullptr, {200, 0, 300, 100});
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);

  // Focus to a child of an inactive window activates that window first.
  log.clear();
  EXPECT_EQ(SetFocus(ac), b);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), ac);
  EXPECT_EQ(Only({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}),
            (Lines{"b WM_ACTIVATE", "a WM_ACTIVATE", "b WM_KILLFOCUS", "a WM_SETFOCUS", "a WM_KILLFOCUS",
                   "ac WM_SETFOCUS"}));

  // A disabled window (or one under a disabled parent) cannot take focus;
  // disabling the focus window takes focus away.
  EnableWindow(ac, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(ac), nullptr);
  EnableWindow(ac, TRUE);
  EnableWindow(a, FALSE);
  EXPECT_EQ(SetFocus(ac), nullptr);
  EnableWindow(a, TRUE);

  // Capture: mouse input goes to the capture window wherever it happens.
  EXPECT_EQ(SetCapture(ac), nullptr);
  log.clear();
  EXPECT_EQ(SetCapture(b), ac);
  EXPECT_EQ(Only({WM_CAPTURECHANGED}), (Lines{"ac WM_CAPTURECHANGED"}));
  wcInjectMouse(WM_MOUSEMOVE, POINT{10, 10});
  log.clear();
  Pump();
  EXPECT_EQ(Only({WM_MOUSEMOVE}), (Lines{"b WM_MOUSEMOVE"}));
  DestroyWindow(b);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetActiveWindow(), a);

  // A click in an inactive window activates it through WM_MOUSEACTIVATE.
  HWND d = Make("d", WS_POPUP | WS_VISIBLE, nullptr, {400, 0, 500, 100});
  SetActiveWindow(a);
  log.clear();
  wcInjectMouse(WM_LBUTTONDOWN, POINT{450, 50});
  Pump();
  EXPECT_EQ(GetActiveWindow(), d);
  EXPECT_EQ(Only({WM_MOUSEACTIVATE, WM_LBUTTONDOWN}), (Lines{"d WM_MOUSEACTIVATE", "d WM_LBUTTONDOWN"}));

  // Input to a disabled window is dropped.
  EnableWindow(d, FALSE);
  log.clear();
  wcInjectMouse(WM_LBUTTONUP, POINT{450, 50});
  Pump();
  EXPECT_TRUE(Only({WM_LBUTTONUP}).empty());
}

// Keys pressed before the program has handled a Tab go to the window the
// Tab gave the focus to, as they do when the keys are taken one by one.
TEST_F(WincoreTest, KeysGoToTheWindowThatHasTheFocusWhenTheyAreTaken) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HWND a = Make("a", WS_CHILD | WS_VISIBLE, w, {0, 0, 50, 50});
  HWND b = Make("b", WS_CHILD | WS_VISIBLE, w, {50, 0, 100, 50});
  SetFocus(a);
  Pump();
  handlers[WM_KEYDOWN] = [&](HWND, WPARAM k, LPARAM, LRESULT*) {
    if (k == VK_TAB) SetFocus(b);
    return true;
  };
  handlers[WM_CHAR] = [&](HWND h, WPARAM ch, LPARAM, LRESULT*) {
    if (ch != VK_TAB) log.push_back(NameOf(h) + " char " + static_cast<char>(ch));
    return true;
  };
  log.clear();
  wcInjectKeyStroke('X');
  wcInjectKeyStroke(VK_TAB);
  wcInjectKeyStroke('Y');
  wcInjectKeyStroke('Z');
  Pump();
  Lines chars;
  for (const std::string& line : log)
    if (line.find(" char ") != std::string::npos) chars.push_back(line);
  EXPECT_EQ(chars, (Lines{"a char x", "b char y", "b char z"}));
}

TEST_F(WincoreTest, KeyboardStateCharactersAndDoubleClicks) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  std::vector<std::string> seen;
  handlers[WM_KEYDOWN] = [&](HWND, WPARAM k, LPARAM, LRESULT*) {
    seen.push_back("down " + std::to_string(k) + (GetKeyState(VK_SHIFT) < 0 ? " shift" : ""));
    return true;
  };
  handlers[WM_CHAR] = [&](HWND, WPARAM ch, LPARAM, LRESULT*) {
    seen.push_back(std::string("char ") + static_cast<char>(ch));
    return true;
  };
  wcInjectKeyStroke('A', true);
  EXPECT_EQ(GetAsyncKeyState('A'), 1);  // released again, but pressed since the last query
  EXPECT_EQ(GetAsyncKeyState('A'), 0);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);  // not before the messages are taken
  Pump();
  wcInjectKeyStroke('1');
  wcInjectKeyStroke(VK_OEM_2, true);
  Pump();
  EXPECT_EQ(seen, (Lines{"down 16 shift", "down 65 shift", "char A", "down 49", "char 1", "down 16 shift",
                         "down 191 shift", "char ?"}));

  // Double clicks: a second press within the double-click time on a class
  // with CS_DBLCLKS.
  struct Case {
    DWORD gap;
    bool dbl;
  };
  for (const Case& c : {Case{100, true}, Case{600, false}}) {
    SCOPED_TRACE(c.gap);
    log.clear();
    wcInjectClick(w, POINT{5, 5});
    clock.Advance(c.gap);
    wcInjectClick(w, POINT{6, 5});
    clock.Advance(1000);
    Pump();
    EXPECT_EQ(Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (Lines{"w WM_LBUTTONDOWN", c.dbl ? "w WM_LBUTTONDBLCLK" : "w WM_LBUTTONDOWN"}));
  }
}

TEST_F(WincoreTest, WindowScrollBarsShowWhenNeeded) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 40;
  si.nPos = 90;
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 60);  // the last page starts at 60
  EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
  RECT cr;
  GetClientRect(w, &cr);
  EXPECT_EQ(cr.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
  // A press on the bar below the thumb pages down.
  std::vector<WPARAM> codes;
  handlers[WM_VSCROLL] = [&](HWND, WPARAM wp, LPARAM, LRESULT*) {
    codes.push_back(LOWORD(wp));
    return true;
  };
  SetScrollPos(w, SB_VERT, 0, TRUE);
  wcInjectMouse(WM_LBUTTONDOWN, POINT{92, 60});
  Pump();
  EXPECT_EQ(codes, (std::vector<WPARAM>{SB_PAGEDOWN, SB_ENDSCROLL}));

  // The thumb drags: moves report the track position, the release the
  // final one; other windows' messages pass meanwhile.
  std::vector<std::pair<WPARAM, int>> drags;
  handlers[WM_VSCROLL] = [&](HWND, WPARAM wp, LPARAM, LRESULT*) {
    drags.emplace_back(LOWORD(wp), static_cast<short>(HIWORD(wp)));
    return true;
  };
  SetScrollPos(w, SB_VERT, 0, TRUE);
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  wcInjectMouse(WM_LBUTTONDOWN, POINT{92, arrow + 2});  // on the thumb at the top
  Pump();
  EXPECT_TRUE(drags.empty()) << "taking the thumb reports nothing yet";
  EXPECT_EQ(GetCapture(), w);
  wcInjectMouse(WM_MOUSEMOVE, POINT{92, arrow + 12});
  wcInjectMouse(WM_MOUSEMOVE, POINT{92, 200});  // beyond the end: the last position
  wcInjectMouse(WM_LBUTTONUP, POINT{92, 200});
  Pump();
  ASSERT_EQ(drags.size(), 4u);
  EXPECT_EQ(drags[0].first, static_cast<WPARAM>(SB_THUMBTRACK));
  EXPECT_GT(drags[0].second, 0);
  EXPECT_LT(drags[0].second, 60);
  EXPECT_EQ(drags[1], (std::pair<WPARAM, int>{SB_THUMBTRACK, 60}));
  EXPECT_EQ(drags[2], (std::pair<WPARAM, int>{SB_THUMBPOSITION, 60}));
  EXPECT_EQ(drags[3].first, static_cast<WPARAM>(SB_ENDSCROLL));
  EXPECT_EQ(GetCapture(), nullptr);
  handlers.erase(WM_VSCROLL);
  si.fMask = SIF_PAGE;
  si.nPage = 100;  // the page covers the range: the bar goes
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w, &cr);
  EXPECT_EQ(cr.right, 100);
}

// A top-level window's picture changes only where something of it changed:
// the presentation takes again only that part, and nothing when nothing did.
TEST_F(WincoreTest, PictureChangesMarkOnlyWhatChangedOfAShownTopLevelWindow) {
  HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 400, 300});
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 40}, 1);
  HWND hidden = Make("hidden", WS_OVERLAPPEDWINDOW, nullptr, {0, 0, 100, 80});
  Pump();
  RECT wr;
  GetWindowRect(top, &wr);
  POINT client{0, 0};
  ClientToScreen(top, &client);
  const int cx = client.x - wr.left, cy = client.y - wr.top;  // the client's corner in the window
  const RECT caption{0, 0, wr.right - wr.left, cy};
  // The marks since the last look, in the window's coordinates (empty: none).
  auto taken = [&](HWND h) {
    RECT changed{};
    if (!wcGetPictureChange(h, &changed)) changed = RECT{};
    wcClearPictureChange(h);
    return changed;
  };
  taken(top);
  const DWORD generation = wcGetPictureGeneration(top);
  EXPECT_EQ(wcGetPictureGeneration(child), generation);

  struct Case {
    const char* what;
    std::function<void()> change;
    RECT want;
  };
  SCROLLINFO bar;
  bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  bar.nMin = 0;
  bar.nMax = 99;
  bar.nPage = 10;
  bar.nPos = 5;
  const Case cases[] = {
      {"nothing", [] {}, RECT{}},
      {"moving the window moves its picture", [&] { SetWindowPos(top, nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       RECT{}},
      {"a caption's text", [&] { SetWindowText(top, "Smith 1998"); }, caption},
      {"a hidden window's text", [&] { SetWindowText(hidden, "not shown"); }, RECT{}},
      {"invalidating part of a child",
       [&] {
         RECT r{0, 0, 5, 5};
         InvalidateRect(child, &r, FALSE);
       },
       RECT{cx + 10, cy + 10, cx + 15, cy + 15}},
      {"moving a child: where it was and where it is",
       [&] { SetWindowPos(child, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW); },
       RECT{cx + 10, cy + 10, cx + 150, cy + 80}},
      {"hiding a child", [&] { ShowWindow(child, SW_HIDE); }, RECT{cx + 100, cy + 50, cx + 150, cy + 80}},
      {"a hidden child's invalidation", [&] { InvalidateRect(child, nullptr, FALSE); }, RECT{}},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(taken(top), c.want) << c.what;
    ValidateRect(top, nullptr);
    ValidateRect(child, nullptr);
  }
  EXPECT_GT(wcGetPictureGeneration(top), generation);

  // A scroll bar's strip, once: setting the same again changes nothing.
  SetScrollInfo(top, SB_VERT, &bar, TRUE);
  taken(top);
  bar.fMask = SIF_POS;
  bar.nPos = 20;
  SetScrollInfo(top, SB_VERT, &bar, TRUE);
  GetWindowRect(top, &wr);
  client = POINT{0, 0};
  ClientToScreen(top, &client);
  RECT inner;
  GetClientRect(top, &inner);
  EXPECT_EQ(taken(top), (RECT{client.x - wr.left + inner.right, 0, wr.right - wr.left, wr.bottom - wr.top}));
  SetScrollInfo(top, SB_VERT, &bar, TRUE);
  EXPECT_EQ(taken(top), RECT{});

  // Activation: the captions of the window that lost it and of the one that
  // got it.
  HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {500, 100, 700, 300});
  Pump();
  SetActiveWindow(top);
  taken(top);
  taken(other);
  SetActiveWindow(other);
  EXPECT_EQ(taken(top), caption);
  RECT otherCaption = taken(other);
  EXPECT_EQ(otherCaption.top, 0);
  EXPECT_GT(otherCaption.bottom, 0);
  // Resizing a top-level window changes all of its picture.
  SetWindowPos(top, nullptr, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(taken(top), (RECT{0, 0, 250, 150}));
  EXPECT_EQ(wcGetPictureGeneration(nullptr), 0u);
  EXPECT_FALSE(wcGetPictureChange(child, nullptr)) << "a child has no picture of its own";
}

TEST_F(WincoreTest, ThePollHookRunsWhileTheProgramLooksForMessagesOrUpdates) {
  int polls = 0;
  wcPollHook previous = wcSetPollHook([&] {
    ++polls;
    MSG inner;
    (void)PeekMessage(&inner, nullptr, 0, 0, PM_NOREMOVE);  // not entered again
  });
  HWND w = CreateWindowObject(nullptr, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  ShowWindow(w, SW_SHOW);
  MSG msg;
  (void)PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(polls, 1);
  (void)PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  clock.Advance(kPollIntervalMs - 1);
  (void)PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(polls, 1);  // at most once per interval
  clock.Advance(1);
  (void)PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(polls, 2);
  UpdateWindow(w);
  EXPECT_EQ(polls, 3);  // an update always polls
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(polls, 4);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE);
  EXPECT_EQ(polls, 4);
  wcSetPollHook(std::move(previous));
  (void)PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(polls, 4);
  DestroyWindow(w);
}

TEST_F(WincoreTest, AWindowDestroyedInsideItsOwnHandlerIsFreedAfterwards) {
  auto state = std::make_shared<std::vector<std::string>>();
  WNDCLASS wc;
  wc.lpszClassName = "SelfDestroying";
  wc.lpfnWndProc = [state](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CLOSE) {
      DestroyWindow(h);
      // Still running: the procedure and its data are alive, the handle is not.
      state->push_back(IsWindow(h) ? "alive" : "gone");
      EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
      return 0;
    }
    if (m == WM_DESTROY) state->push_back("destroy");
    return DefWindowProc(h, m, w, l);
  };
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "SelfDestroying", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr);
  SetTimer(w, 1, 10, nullptr);
  PostMessage(w, WM_CLOSE, 0, 0);
  PostMessage(w, WM_USER, 0, 0);
  Pump();
  EXPECT_EQ(*state, (Lines{"destroy", "gone"}));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(GetQueueLength(), 0u);
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  // A new window never takes the old handle.
  HWND again = Make("again", WS_POPUP);
  EXPECT_NE(again, w);
}

// A dialog-like window that ends its modal loop on WM_COMMAND with the id,
// and answers DM_GETDEFID with its default button.
class ModalTest : public WincoreTest {
 protected:
  HWND Dialog(const char* name, HWND owner, int defId) {
    HWND d = Make(name, WS_POPUP | WS_VISIBLE, owner, {0, 0, 50, 50});
    dialogs[d] = defId;
    return d;
  }
  void SetUp() override {
    WincoreTest::SetUp();
    handlers[WM_COMMAND] = [this](HWND h, WPARAM w, LPARAM, LRESULT*) {
      if (dialogs.count(h) && !ignoreCommands) wcEndModalLoop(h, LOWORD(w));
      return true;
    };
    handlers[DM_GETDEFID] = [this](HWND h, WPARAM, LPARAM, LRESULT* r) {
      *r = dialogs.count(h) && dialogs[h] ? MAKELONG(static_cast<WORD>(dialogs[h]), DC_HASDEFID) : 0;
      return true;
    };
  }
  std::map<HWND, int> dialogs;
  bool ignoreCommands = false;
};

TEST_F(ModalTest, NestedModalLoopsDisableTheirOwnersAndSendEnterIdle) {
  HWND frame = Make("frame", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 300});
  HWND outer = Dialog("outer", frame, 0);
  std::vector<std::string> states;
  responder.AnswerWith(100, [&](HWND d) {
    // Inside the outer loop: run an inner one owned by the outer dialog.
    HWND inner = Dialog("inner", d, 12);
    states.push_back(std::string("frame ") + (IsWindowEnabled(frame) ? "on" : "off"));
    INT_PTR r = wcRunModalLoop(inner, d, 200, 0);
    states.push_back("inner " + std::to_string(r));
    states.push_back(std::string("outer ") + (IsWindowEnabled(d) ? "on" : "off"));
    DestroyWindow(inner);
    PostMessage(d, WM_COMMAND, 7, 0);
  });
  log.clear();
  INT_PTR result = wcRunModalLoop(outer, frame, 100, 0);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(states, (Lines{"frame off", "inner 12", "outer on"}));
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(Only({WM_ENTERIDLE}), (Lines{"frame WM_ENTERIDLE", "outer WM_ENTERIDLE"}));
  EXPECT_EQ(responder.Log(), (Lines{"dialog 100: action", "dialog 200: default 12"}));
  EXPECT_TRUE(wcGetModalLoops().empty());
}

TEST_F(ModalTest, ScriptedAnswersWaitingAndQuit) {
  HWND frame = Make("frame", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 300});
  // A scripted control, then the default button for a dialog without script.
  responder.Answer(30003, IDCANCEL);
  EXPECT_EQ(wcRunModalLoop(Dialog("warn", frame, IDOK), frame, 30003, 0), IDCANCEL);
  EXPECT_EQ(wcRunModalLoop(Dialog("plain", frame, 0), frame, 1, wcMLF_NOIDLEMSG), IDOK);

  // Waiting lets the fake clock run to a timer that closes the dialog.
  HWND splash = Dialog("splash", frame, 0);
  handlers[WM_TIMER] = [&](HWND h, WPARAM, LPARAM, LRESULT*) {
    wcEndModalLoop(h, 99);
    return true;
  };
  SetTimer(splash, 1, 5000, nullptr);
  DWORD start = clock.Now();
  responder.Wait(8002);
  EXPECT_EQ(wcRunModalLoop(splash, frame, 8002, 0), 99);
  EXPECT_EQ(clock.Now() - start, 5000u);

  // WM_QUIT ends the loop and stays for the outer loop.
  PostQuitMessage(3);
  EXPECT_EQ(wcRunModalLoop(Dialog("q", frame, 0), frame, 2, 0), -1);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST(WincoreWatchdog, ALoopThatGetsNoAnswerEndsAndIsReported) {
  wtFakeClock clock;
  wtWatchdog watchdog;
  {
    wtResponder responder;
    HWND d = CreateWindowObject(nullptr, [](HWND h, UINT m, WPARAM w, LPARAM l) {
      return DefWindowProc(h, m, w, l);  // ignores every button
    });
    EXPECT_EQ(wcRunModalLoop(d, nullptr, 5, 0), -1);
    EXPECT_EQ(responder.Log().size(), 3u);
  }
  EXPECT_NE(watchdog.Check().find("no answer"), std::string::npos);
  ResetWindowSystem();
}

TEST(WincoreTables, MetricsColoursAndBeeps) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
  EXPECT_EQ(GetSystemMetrics(12345), 0);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(99), 0u);
  MessageBeep(MB_ICONEXCLAMATION);
  EXPECT_EQ(wcGetBeeps(), (std::vector<UINT>{MB_ICONEXCLAMATION}));
  ResetWindowSystem();
  EXPECT_TRUE(wcGetBeeps().empty());
}

}  // namespace
