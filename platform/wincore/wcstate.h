// The window system's own state, shared by its source files only.
#pragma once

#include <deque>
#include <memory>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/slotcache.h"
#include "platform/wincore/wincore.h"

namespace wc {

// A set of rectangles kept disjoint (an update region).
class Region {
 public:
  bool IsEmpty() const { return m_rects.empty(); }
  void Clear() { m_rects.clear(); }
  void Add(const RECT& r);
  void Subtract(const RECT& r);
  void Clip(const RECT& r);
  void Offset(int dx, int dy);
  RECT Bounds() const;
  const std::vector<RECT>& Rects() const { return m_rects; }

 private:
  std::vector<RECT> m_rects;
};

bool IsEmptyRect(const RECT& r);
RECT IntersectRects(const RECT& a, const RECT& b);
RECT OffsetRectBy(const RECT& r, int dx, int dy);
bool PointIn(const RECT& r, POINT p);

struct Class {
  std::string name;
  UINT style = 0;
  WNDPROC proc;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

struct ScrollBar {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track = 0;
  UINT disabled = 0;
};

struct Window {
  HWND handle = nullptr;
  HWND parent = nullptr;  // the desktop for a top-level window
  HWND owner = nullptr;
  std::vector<HWND> children;  // top of the z-order first
  std::shared_ptr<Class> cls;
  WNDPROC proc;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  UINT_PTR id = 0;
  HMENU menu = nullptr;
  LONG_PTR userData = 0;
  RECT rect;    // window rectangle in the parent's client coordinates
  RECT client;  // client rectangle in the parent's client coordinates
  RECT normal;  // placement when neither minimised nor maximised
  bool restoreToMaximized = false;
  bool alive = true;        // false once WM_NCDESTROY was sent
  bool destroying = false;  // DestroyWindow has begun
  int busy = 0;             // procedures of the window running now
  Region update;            // client coordinates
  bool erase = false;
  bool ncPaint = false;
  bool internalPaint = false;
  ScrollBar bars[2];
  HMENU systemMenu = nullptr;  // made by the control layer on request
  bool closeGreyed = false;    // Close greyed in the system menu
  // A top-level window's picture: the bounds of its marked changes since the
  // presentation last took it (window coordinates; empty: none) and its
  // generation, which every mark moves on.
  RECT pictureChange;
  DWORD pictureGeneration = 0;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
};

struct ModalFrame {
  wcModalFrame frame;
  bool ended = false;
  INT_PTR result = 0;
  // The loop disabled the owner and has not enabled it again.
  bool disabledOwner = false;
};

struct LastClick {
  HWND hwnd = nullptr;
  UINT message = 0;
  DWORD time = 0;
  POINT pt;
};

// A drag of the thumb of a window's own scroll bar: the window and bar, and
// where along the thumb it was taken.
struct BarDrag {
  HWND hwnd = nullptr;
  int bar = 0;
  int grab = 0;
};

struct State {
  State();
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  // The objects of recently asked handles: every call naming a window
  // asks, and a hit spares the map's lookup. A window leaving the map
  // leaves its slot (ForgetWindow).
  zbsSlotCache<HWND, Window*, 1024> handleSlots;
  std::uintptr_t nextHandle = 0x10000;
  HWND desktop = nullptr;
  SIZE screen{1024, 768};
  std::vector<std::shared_ptr<Class>> classes;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::vector<Timer> timers;
  UINT_PTR nextTimerId = 1;
  std::map<int, wcIdleHook> idle;
  int nextIdle = 1;
  bool quit = false;
  int quitCode = 0;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  bool appActive = false;
  BYTE keys[256] = {};   // 0x80 down, 0x01 toggled (as of the message taken)
  BYTE async[256] = {};  // 0x80 down, 0x01 pressed since the last query
  POINT cursor;
  int wheelRest = 0;  // the wheel's turn not scrolled yet (under a notch)
  std::uint32_t keyPresses = 0;  // key downs taken from the input queue
  HCURSOR cursorHandle = nullptr;
  UINT doubleClickTime = 500;
  LastClick lastClick;
  BarDrag barDrag;
  MSG lastMsg;
  int sendDepth = 0;
  std::vector<std::unique_ptr<ModalFrame>> modal;
  int stuckModal = 0;
  std::vector<UINT> beeps;
  wcWaitHook waitHook;
  wcResponderHook responder;
  wcDCProvider dc;
  wcSoundHook sound;
  wcCreateHook createHook;
  wcTraceHook trace;
  wcMessageFilterHook filter;
  wcMenuHook menuHook;
  std::function<void(HMENU)> releaseSystemMenu;
  // False only when no shown window waits to be painted: set by everything
  // that gives a window something to paint or shows a window, cleared by a
  // search for a window to paint that found none. PeekMessage, which looks
  // for one at every call, then need not walk the windows.
  bool paintMaybe = true;
  int defaultPlacement = 0;
};

// The window system's state, made at its first use.
inline State& S() {
  static State state;
  return state;
}
// A window may have something to paint now (see State::paintMaybe).
inline void NotePaint() { S().paintMaybe = true; }
// The window object of a handle that is not in its slot: from the table,
// and kept in the slot.
Window* ObjectLookup(State& s, HWND hwnd);
// The window object of a handle while it exists, even when it is being
// destroyed or already dead but still running a handler.
inline Window* Object(HWND hwnd) {
  if (!hwnd) return nullptr;
  State& s = S();
  Window* const* kept = s.handleSlots.Find(hwnd);
  return kept ? *kept : ObjectLookup(s, hwnd);
}
// The live window of a handle (IsWindow), else null.
inline Window* Live(HWND hwnd) {
  Window* w = Object(hwnd);
  return w && w->alive ? w : nullptr;
}
// Takes a window out of the handle table (the object goes with it).
void ForgetWindow(HWND hwnd);
// Takes every window but the desktop and those still running a handler.
void ForgetIdleWindows();
// Keeps a window object in memory across calls that may destroy it.
class Pin {
 public:
  explicit Pin(HWND hwnd);
  ~Pin();
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;
  Window* operator->() const { return m_w; }
  Window* get() const { return m_w; }
  bool Alive() const { return m_w && m_w->alive; }

 private:
  Window* m_w;
};
// Frees the object when it is dead and no handler of it runs.
void Reap(Window* w);

// Calls the procedure with the window pinned.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Geometry helpers.
POINT ClientOrigin(HWND hwnd);  // screen coordinates of the client (0, 0)
RECT ClientRectOf(const Window* w);  // (0, 0, width, height)
RECT NcInsets(DWORD style, DWORD exStyle, bool menu, bool scrollBars);
bool IsTopLevel(const Window* w);
bool IsVisibleChain(HWND hwnd);
bool IsEnabledChain(HWND hwnd);
HWND Root(HWND hwnd);
void InvalidateTree(HWND hwnd, const RECT* rect, UINT flags);
void ActivateOther(HWND leaving);
void RemoveQueued(HWND hwnd);
// Paint generation: the first window at or under root (null: all) needing
// WM_PAINT, top of the z-order and parents first.
HWND FindPaintWindow(HWND root);
bool NeedsPaint(const Window* w);
void ResetInput();
// Marks changes of pictures (see wcInvalidatePicture): a screen rectangle of
// the picture of the window's top-level window, the window's whole rectangle,
// and the band above its client area (caption and menu bar).
void MarkPicture(HWND hwnd, const RECT& screen);
void MarkWindow(HWND hwnd);
void MarkCaption(HWND hwnd);

}  // namespace wc
