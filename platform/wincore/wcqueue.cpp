// The message queue, timers, input and keyboard state, the modal-loop helper,
// idle hooks and the hooks of the layers above.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/clock.h"
#include "platform/wincore/wckeys.h"
#include "platform/wincore/wcstate.h"
#include "platform/wincore/wcwheel.h"

using namespace wc;

namespace wc {

// Returns keyboard tables, cursor, click memory and last message to their start values. Queues,
// timers and the key press count are not touched here; ResetWindowSystem empties the queues and
// timers itself before it calls this.
void ResetInput() {
  auto& s = S();
  std::memset(s.keys, 0, sizeof s.keys);
  std::memset(s.async, 0, sizeof s.async);
  s.cursor = POINT{};
  s.cursorHandle = nullptr;
  s.lastClick = LastClick{};
  s.lastMsg = MSG{};
  s.doubleClickTime = 500;
}

}  // namespace wc

namespace {

// A null hwnd accepts messages of every window as well as those posted to none, and a range of 0
// to 0 accepts every message number. Any other range includes both ends.
bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd && m.hwnd != hwnd) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// The range half of Matches, for WM_QUIT, WM_PAINT and WM_TIMER: PeekMessage makes these up on the
// spot, so there is no queued MSG to hand to Matches.
bool InRange(UINT message, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (message >= lo && message <= hi); }

// Ticks may wrap: a timer is due when the distance from now back to its due
// time is below half the range.
bool Due(DWORD now, DWORD due) { return static_cast<std::int32_t>(now - due) >= 0; }

// Relies on the button messages being numbered without a gap from WM_LBUTTONDOWN to
// WM_MBUTTONDBLCLK. Moves and the wheel lie outside that range.
bool IsMouseButton(UINT m) { return m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK; }

// Returns 0 for a message that is no button message, and wcInjectMouse uses that to tell a move
// from a press or release.
UINT ButtonKey(UINT m) {
  switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return VK_MBUTTON;
    default: return 0;
  }
}

// A double click counts as a press, because the second press of a pair is queued as
// WM_xBUTTONDBLCLK in place of WM_xBUTTONDOWN.
bool IsDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
         m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

// Bit 0x80 means held and bit 0x01 is the toggle, which flips only when the key goes from up to
// down, so auto-repeat leaves it alone. Starting at 0x00, a press gives 0x81, a repeat 0x81, the
// release 0x01 and the next press 0x80.
void SetKey(BYTE* table, UINT vk, bool down, bool toggle) {
  if (vk > 255) return;
  if (down) {
    if (toggle && !(table[vk] & 0x80)) table[vk] ^= 0x01;
    table[vk] |= 0x80;
  } else {
    table[vk] &= static_cast<BYTE>(~0x80);
  }
}

// The key that also stands for a left or right one.
UINT GenericKey(UINT vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    default: return 0;
  }
}

// Key state changes when an input message is taken from the queue.
void ApplyInput(const MSG& m) {
  auto& s = S();
  // WM_CHAR and WM_DEADCHAR are numbered between WM_KEYDOWN and WM_SYSKEYUP. Without their
  // exclusion a character code in wParam would be taken for a virtual key.
  if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP && m.message != WM_CHAR && m.message != WM_DEADCHAR &&
      m.message != WM_SYSCHAR) {
    bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    UINT vk = static_cast<UINT>(m.wParam);
    // Counts every key-down message taken, auto-repeats included, and not the physical presses.
    if (down) ++s.keyPresses;
    SetKey(s.keys, vk, down, true);
    if (UINT g = GenericKey(vk)) SetKey(s.keys, g, down, true);
  } else if (IsMouseButton(m.message) || (m.message >= WM_NCLBUTTONDOWN && m.message <= WM_NCMBUTTONDBLCLK)) {
    // Shifts a non-client button message onto its client twin so that one set of tests serves
    // both: WM_NCLBUTTONDOWN is 0xA1, and 0xA1 - 0xA0 + 0x200 gives 0x201, WM_LBUTTONDOWN.
    UINT base = m.message >= WM_MOUSEFIRST ? m.message : m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    SetKey(s.keys, ButtonKey(base), IsDown(base), false);
  }
}

// Reads the async table, which injection changes at once, and not the keys table, which lags until
// messages are taken. wcInjectMouse updates async first, so a press carries its own button's flag
// and a release does not.
WPARAM MouseKeyFlags() {
  auto& s = S();
  WPARAM f = 0;
  if (s.async[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (s.async[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (s.async[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (s.async[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (s.async[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Stamps the message with the present tick and cursor position. The mouse injectors set the cursor
// before they come here, so pt is the point of the event itself.
void Queue(std::deque<MSG>* q, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = zbsGetTickCount();
  m.pt = S().cursor;
  q->push_back(m);
}

// Keys go to the window that has the focus when they are taken from the
// queue, not when they were pressed: keys typed after a Tab reach the
// field the Tab moved to even when the program took a while over the Tab.
// Without a focus window they go to the active window as system keys.
void ResolveKeyTarget(MSG* m) {
  // The character messages inside this range do not come through the input queue; TranslateMessage
  // puts them into the posted queue with their window already set.
  if (m->message < WM_KEYDOWN || m->message > WM_SYSKEYUP) return;
  auto& s = S();
  HWND target = s.focus ? s.focus : s.active;
  // With neither a focus nor an active window the key keeps the window it was queued for.
  if (!target) return;
  m->hwnd = target;
  if (!s.focus && m->message == WM_KEYDOWN) m->message = WM_SYSKEYDOWN;
  if (!s.focus && m->message == WM_KEYUP) m->message = WM_SYSKEYUP;
}

// Finds the oldest matching message, copies it out and, with PM_REMOVE, erases it. The input flag
// marks the input queue, whose keys are retargeted first and whose messages change the key state
// when removed. A plain peek therefore leaves GetKeyState as it was. On failure *msg is not
// written.
bool TakeFrom(std::deque<MSG>* q, MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags, bool input) {
  for (auto it = q->begin(); it != q->end(); ++it) {
    // This must come before Matches, so that a window filter is compared with the window that has
    // the focus now and not with the one it had when the key was injected.
    if (input) ResolveKeyTarget(&*it);
    if (!Matches(*it, hwnd, lo, hi)) continue;
    *msg = *it;
    if (flags & PM_REMOVE) {
      q->erase(it);
      if (input) ApplyInput(*msg);
    }
    return true;
  }
  return false;
}

// The character a key makes on a US keyboard, 0 for none.
int CharOfKey(UINT vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter makes the control codes 1 to 26, whatever Shift and Caps Lock say: Ctrl+C
    // is 'C' - 'A' + 1 = 3.
    if (ctrl) return static_cast<int>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other, so with both on a letter comes out in lower case.
    // Caps Lock affects letters only.
    bool upper = shift != caps;
    return static_cast<int>(upper ? vk : vk - 'A' + 'a');
  }
  // With Ctrl held only these four keys make a character. Ctrl with a digit or Tab returns 0, and
  // TranslateMessage then posts nothing.
  if (ctrl) {
    switch (vk) {
      case VK_RETURN: return '\n';
      case VK_BACK: return 0x7F;
      case VK_ESCAPE: return 0x1B;
      case VK_SPACE: return ' ';
      default: return 0;
    }
  }
  // The string lists the shifted signs in the order of the digits, starting with 0: for '2' the
  // index is 2, which gives '@'.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<int>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
  }
}

}  // namespace

namespace wc {

// Drops what waits for this one handle: posted messages, mouse input and timers. The handle is
// compared exactly, so entries of its child windows stay until the function is called for them
// too.
void RemoveQueued(HWND hwnd) {
  auto& s = S();
  std::erase_if(s.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
  // Keys stay: they go to the window that has the focus when they are taken.
  // The mouse messages of the window go, but the buttons they press or
  // release still do so (a release lost with its window would leave the
  // button down for GetKeyState).
  std::erase_if(s.input, [hwnd](const MSG& m) {
    // Key messages are kept even if they name this window, since ResolveKeyTarget gives them a new
    // one when they are taken. For the rest the predicate has a side effect, which works because
    // erase_if asks it exactly once for each element.
    if (m.hwnd != hwnd || (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP)) return false;
    ApplyInput(m);
    return true;
  });
  std::erase_if(s.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace wc

// ---- Messages --------------------------------------------------------------
namespace {
// The top-level windows of the moment (a window made or destroyed while
// they are told is not in the list, or is skipped).
std::vector<HWND> TopLevelWindows() { return Object(S().desktop)->children; }
}  // namespace

// Calls the window procedure directly and returns its answer, without going through a queue. A
// window that no longer exists yields 0, which a caller cannot tell from a handler that answered
// 0. A broadcast always returns 1 and drops the answers.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = S();
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : TopLevelWindows())
      if (Live(top)) (void)SendMessage(top, message, wParam, lParam);
    return 1;
  }
  if (!Live(hwnd)) return 0;
  if (s.trace) s.trace(wcTraceKind::kSent, hwnd, message, wParam, lParam);
  // The depth is a counter and not a flag because handlers send further messages; InSendMessage
  // turns false only after the outermost send has returned. DispatchMessage does not raise it.
  ++s.sendDepth;
  LRESULT r = CallProc(hwnd, message, wParam, lParam);
  --s.sendDepth;
  return r;
}

BOOL InSendMessage() { return S().sendDepth > 0 ? 1 : 0; }

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : TopLevelWindows()) Queue(&S().posted, top, message, wParam, lParam);
    return 1;
  }
  // A null window is allowed and queues a message that belongs to no window. PeekMessage then
  // returns it only to a caller without a window filter.
  if (hwnd && !Live(hwnd)) return 0;
  Queue(&S().posted, hwnd, message, wParam, lParam);
  return 1;
}

BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessage(nullptr, message, wParam, lParam);
}

// Raises a flag and queues nothing, so PeekMessage reports the quit only after matching posted
// messages and input have been taken. A second call before then replaces the exit code.
void PostQuitMessage(int exitCode) {
  S().quit = true;
  S().quitCode = exitCode;
}

// Looks in a fixed order: posted messages, input, quit, paint, timers. The last three have no
// queue entry and are built from state when nothing earlier matched. When nothing is found the
// result is 0 and *msg is untouched.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT removeFlags) {
  auto& s = S();
  if (!msg) return 0;
  // Runs on every call but is not forced, so the poll hook is held to its minimum interval even in
  // a tight peek loop.
  wcPoll(false);
  bool taken = TakeFrom(&s.posted, msg, hwnd, lo, hi, removeFlags, false) ||
               TakeFrom(&s.input, msg, hwnd, lo, hi, removeFlags, true);
  // A caller that filters by window never sees the quit. The flag stays up for a later call
  // without a filter.
  if (!taken && s.quit && !hwnd && InRange(WM_QUIT, lo, hi)) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(s.quitCode);
    if (removeFlags & PM_REMOVE) s.quit = false;
    taken = true;
  }
  DWORD now = zbsGetTickCount();
  if (!taken && InRange(WM_PAINT, lo, hi)) {
    // PM_REMOVE changes nothing for WM_PAINT. The same window can be found again on the next call
    // until it no longer needs painting.
    if (HWND p = FindPaintWindow(hwnd)) {
      *msg = MSG{};
      msg->hwnd = p;
      msg->message = WM_PAINT;
      msg->time = now;
      msg->pt = s.cursor;
      taken = true;
    }
  }
  if (!taken && InRange(WM_TIMER, lo, hi)) {
    // Timers only when nothing else waits, earliest due first.
    Timer* best = nullptr;
    for (auto& t : s.timers) {
      if (!Due(now, t.due)) continue;
      if (hwnd && t.hwnd != hwnd) continue;
      // Due times are compared by signed distance so that the order holds across the tick wrap:
      // 0x10 against 0xFFFFFFF0 is +0x20, thus later. On equal times the timer earlier in the list
      // wins.
      if (!best || static_cast<std::int32_t>(t.due - best->due) < 0) best = &t;
    }
    if (!best) return 0;
    *msg = MSG{};
    msg->hwnd = best->hwnd;
    msg->message = WM_TIMER;
    msg->wParam = best->id;
    // The callback travels in lParam, where DispatchMessage picks it up; 0 means that the message
    // goes to the window procedure.
    msg->lParam = static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(best->proc));
    msg->time = now;
    msg->pt = s.cursor;
    // The next due time counts from now and not from the missed one, so a late program gets one
    // message and no burst. With an interval of 100, a timer due at 1000 and taken at 1350 is next
    // due at 1450.
    if (removeFlags & PM_REMOVE) best->due = now + best->elapse;
    taken = true;
  }
  // Only messages really taken count for GetMessageTime and GetMessagePos; a peek leaves both as
  // they were.
  if (taken && (removeFlags & PM_REMOVE)) s.lastMsg = *msg;
  return taken ? 1 : 0;
}

// Returns 0 in two cases: WM_QUIT was taken, or wcWaitForInput reported that nothing more will
// come. In the second case the message is blank, so its wParam reads as exit code 0.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
  while (!PeekMessage(msg, hwnd, lo, hi, PM_REMOVE)) {
    if (!wcWaitForInput()) {
      *msg = MSG{};
      return 0;
    }
  }
  return msg->message == WM_QUIT ? 0 : 1;
}

// Reads the modifiers from the keys table, which moves with the messages taken, so the character
// fits the state at the time of the key message even if Shift has been let go since.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
  auto& s = S();
  bool shift = (s.keys[VK_SHIFT] & 0x80) != 0;
  bool ctrl = (s.keys[VK_CONTROL] & 0x80) != 0;
  bool caps = (s.keys[VK_CAPITAL] & 0x01) != 0;
  int ch = CharOfKey(static_cast<UINT>(msg->wParam), shift, ctrl, caps);
  if (!ch) return 0;
  UINT m = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  MSG c = *msg;
  c.message = m;
  c.wParam = static_cast<WPARAM>(ch);
  // The character goes into the posted queue, which PeekMessage reads before input. It therefore
  // arrives before the next key, although behind messages posted earlier. Time, position and
  // lParam are those of the key message.
  s.posted.push_back(c);
  return 1;
}

namespace {
bool TakeBarDrag(const MSG& msg);
}  // namespace

LRESULT DispatchMessage(const MSG* msg) {
  auto& s = S();
  if (!msg) return 0;
  // A timer with a callback bypasses the window procedure, the trace hook and the scroll bar drag.
  // It may have no window; if it names one that has since gone, the callback is not run.
  if (msg->message == WM_TIMER && msg->lParam) {
    if (msg->hwnd && !Live(msg->hwnd)) return 0;
    auto proc = reinterpret_cast<TIMERPROC>(static_cast<std::uintptr_t>(msg->lParam));
    proc(msg->hwnd, WM_TIMER, msg->wParam, zbsGetTickCount());
    return 0;
  }
  if (!Live(msg->hwnd)) return 0;
  if (s.trace) s.trace(wcTraceKind::kDispatched, msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A thumb drag gets the message before the window procedure, so the window sees scroll messages
  // and not the raw mouse moves.
  if (TakeBarDrag(*msg)) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Counts only the two queues. A pending quit, paint or due timer does not show here or in
// GetInputState, although PeekMessage would return it.
std::size_t GetQueueLength() { return S().posted.size() + S().input.size(); }

BOOL GetInputState() { return GetQueueLength() ? 1 : 0; }

DWORD GetMessageTime() { return S().lastMsg.time; }

// Packs x into the low word and y into the high word. Each is cut to 16 bits, so a negative
// coordinate must be read back as signed: -5 is stored as 0xFFFB.
DWORD GetMessagePos() {
  POINT p = S().lastMsg.pt;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

// ---- Timers ----------------------------------------------------------------
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // With a window, the pair of window and id names the timer, and setting it again re-arms the
  // existing entry. Without a window the given id is ignored and a new one is handed out, so every
  // such call makes another timer.
  auto& s = S();
  if (hwnd && !Live(hwnd)) return 0;
  // An interval of 0 would make the timer due again on the very tick it was taken, and PeekMessage
  // would never run out of messages.
  if (elapse == 0) elapse = 1;
  DWORD due = zbsGetTickCount() + elapse;
  if (hwnd) {
    for (auto& t : s.timers)
      if (t.hwnd == hwnd && t.id == id) {
        t.elapse = elapse;
        t.proc = proc;
        t.due = due;
        // Id 0 is reported as 1 because 0 means failure here. The timer stays stored under 0, and
        // KillTimer has to be given 0 to find it.
        return id ? id : 1;
      }
  } else {
    id = s.nextTimerId++;
  }
  s.timers.push_back(Timer{hwnd, id, elapse, proc, due});
  return hwnd ? (id ? id : 1) : id;
}

// Timer messages are never queued, so none is left behind in a queue once the entry is gone.
// Returns 0 when no such timer existed.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto n = std::erase_if(S().timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return n ? 1 : 0;
}

DWORD GetTickCount() { return zbsGetTickCount(); }

// Milliseconds until the nearest timer, 0 if one is due, -1 if there is none to report. With
// futureOnly the due ones are skipped: at tick 1000, with timers due at 990 and 1040, the answer
// is 0 without it and 40 with it.
long wcTimeToNextTimer(bool futureOnly) {
  auto& s = S();
  if (s.timers.empty()) return -1;
  DWORD now = zbsGetTickCount();
  long best = -1;
  for (const auto& t : s.timers) {
    if (futureOnly && Due(now, t.due)) continue;
    long left = Due(now, t.due) ? 0 : static_cast<long>(static_cast<DWORD>(t.due - now));
    if (best < 0 || left < best) best = left;
  }
  return best;
}

// ---- Keyboard and mouse state ----------------------------------------------
SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  // This table changes as input messages are taken from the queue, so the answer fits the message
  // being handled and not what the keyboard has done since.
  BYTE k = S().keys[vk];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Reads the state as of the latest injection, ahead of the queue. The low bit means pressed since
// the last call and is cleared by reading: after a quick press and release the first call returns
// 1 and the second 0.
SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE& k = S().async[vk];
  SHORT r = static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
  k &= static_cast<BYTE>(~0x01);
  return r;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return 0;
  *point = S().cursor;
  return 1;
}

// Only records the position. No mouse message is queued and no window is asked for its cursor.
BOOL SetCursorPos(int x, int y) {
  S().cursor = POINT{x, y};
  return 1;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = S().cursorHandle;
  S().cursorHandle = cursor;
  return old;
}

HCURSOR GetCursor() { return S().cursorHandle; }

UINT GetDoubleClickTime() { return S().doubleClickTime; }

BOOL SetDoubleClickTime(UINT ms) {
  // Zero stands for the default of 500 ms, the same value that ResetInput sets.
  S().doubleClickTime = ms ? ms : 500;
  return 1;
}

// ---- Input injection ---------------------------------------------------------
void wcSeedKeyState(UINT vk, bool down) {
  auto& s = S();
  if (vk > 255) return;
  // A left or right key also sets its generic one, so VK_LSHIFT marks VK_SHIFT too. Other keys
  // give 0 as the second entry, which is skipped. No message is queued, and neither the toggle nor
  // the pressed-since bit changes.
  for (UINT k : {vk, GenericKey(vk)}) {
    if (k == 0) continue;
    if (down) {
      s.async[k] |= 0x80;
      s.keys[k] |= 0x80;
    } else {
      s.async[k] &= static_cast<BYTE>(~0x80);
      s.keys[k] &= static_cast<BYTE>(~0x80);
    }
  }
}

// Updates the async table at once and queues the message. The keys table follows only when the
// message is taken. Bit 0x01 set along with 0x80 is the pressed-since mark that GetAsyncKeyState
// clears.
void wcInjectKey(UINT vk, bool down) {
  auto& s = S();
  if (vk > 255) return;
  // Read before the table changes, because bit 30 of lParam reports whether the key was already
  // down.
  bool wasDown = (s.async[vk] & 0x80) != 0;
  if (down)
    s.async[vk] |= 0x81;
  else
    s.async[vk] &= static_cast<BYTE>(~0x80);
  if (UINT g = GenericKey(vk)) {
    if (down)
      s.async[g] |= 0x81;
    else
      s.async[g] &= static_cast<BYTE>(~0x80);
  }
  bool alt = (s.async[VK_MENU] & 0x80) != 0;
  // Alt makes a system key unless Ctrl is held as well: Alt+F gives WM_SYSKEYDOWN, Ctrl+Alt+F
  // gives WM_KEYDOWN. VK_MENU is named separately because on its own release the async table no
  // longer shows Alt as held.
  bool sys = (alt && !(s.async[VK_CONTROL] & 0x80)) || vk == VK_F10 || vk == VK_MENU;
  UINT m = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  HWND target = s.focus ? s.focus : s.active;
  // With no window to receive it the key makes no message, but the async state above has already
  // changed.
  if (!target) return;
  // The low word is a repeat count of 1; bit 29 is Alt, bit 30 the earlier state and bit 31 a
  // release. Without Alt a first press is 0x00000001, an auto-repeat 0x40000001 and a release
  // 0xC0000001.
  LPARAM l = 1;
  if (alt) l |= LPARAM{1} << 29;
  if (down ? wasDown : true) l |= LPARAM{1} << 30;
  if (!down) l |= LPARAM{1} << 31;
  Queue(&s.input, target, m, vk, l);
}

// The modifiers go down before the key and up after it, so that when the key message is taken the
// keys table shows them held and TranslateMessage picks the right character.
void wcInjectKeyStroke(UINT vk, bool shift, bool ctrl) {
  if (shift) wcInjectKey(VK_SHIFT, true);
  if (ctrl) wcInjectKey(VK_CONTROL, true);
  wcInjectKey(vk, true);
  wcInjectKey(vk, false);
  if (ctrl) wcInjectKey(VK_CONTROL, false);
  if (shift) wcInjectKey(VK_SHIFT, false);
}

// Routes one mouse event. With a capture it goes straight to that window as a client message.
// Otherwise the window under the point is hit-tested, possibly activated and asked for its cursor,
// and only then is the message queued. The sent messages run handlers at once, so the target is
// checked again after them.
void wcInjectMouse(UINT message, POINT screen) {
  auto& s = S();
  s.cursor = screen;
  if (UINT vk = ButtonKey(message)) {
    if (IsDown(message))
      s.async[vk] |= 0x81;
    else
      s.async[vk] &= static_cast<BYTE>(~0x80);
  }
  HWND target = s.capture;
  LRESULT hit = HTCLIENT;
  if (!target) {
    target = WindowFromPoint(screen);
    // Over a disabled window, or one with a disabled ancestor, the event ends here, yet the cursor
    // position and button state have already changed.
    if (!target || !IsEnabledChain(target)) return;
    hit = SendMessage(target, WM_NCHITTEST, 0, PointToLParam(screen));
    if (!Live(target)) return;
    if (IsDown(message)) {
      HWND top = Root(target);
      // A press inside an MDI child asks for activation too, so that the
      // child becomes the active one of its frame.
      bool inMdiChild = false;
      for (Window* c = Live(target); c && (c->style & WS_CHILD); c = Live(c->parent))
        if (c->exStyle & WS_EX_MDICHILD) inMdiChild = true;
      if (top && (top != s.active || inMdiChild)) {
        LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                 MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
        // An answer of 0 is treated as consent, so a window procedure that does not deal with
        // WM_MOUSEACTIVATE still lets its window be activated.
        if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) SetActiveWindow(top);
        // The two EAT answers swallow the press: no button message is queued and it does not count
        // as the first half of a double click.
        if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT || !Live(target)) return;
      }
    }
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    if (!Live(target)) return;
  }
  Window* w = Live(target);
  bool client = hit == HTCLIENT;
  UINT m = message;
  if (IsDown(message)) {
    DWORD now = zbsGetTickCount();
    auto& last = s.lastClick;
    // A double click needs the same window and button, the time limit, and a distance of at most
    // half the metric, 4 / 2 = 2 pixels each way. CS_DBLCLKS is asked for only in the client area,
    // so a caption takes double clicks whatever its class says.
    bool dbl = last.hwnd == target && last.message == message && now - last.time <= s.doubleClickTime &&
               std::abs(screen.x - last.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
               std::abs(screen.y - last.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
               (!client || (w->cls->style & CS_DBLCLKS));
    if (dbl) {
      m = message + 2;  // WM_xBUTTONDOWN -> WM_xBUTTONDBLCLK
      // Forgetting the click makes a third quick press start afresh: four fast presses give down,
      // double, down, double.
      last = LastClick{};
    } else {
      last = LastClick{target, message, now, screen};
    }
  }
  if (client) {
    POINT p = screen;
    ScreenToClient(target, &p);
    Queue(&s.input, target, m, MouseKeyFlags(), PointToLParam(p));
  } else {
    // Non-client messages carry the hit code in wParam and screen coordinates in lParam, where
    // client messages carry key flags and client coordinates. The shift in number undoes the one
    // in ApplyInput.
    Queue(&s.input, target, m - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), PointToLParam(screen));
  }
}

void wcInjectWheel(int delta, POINT screen) {
  auto& s = S();
  s.cursor = screen;
  // The wheel goes to the focus window, wherever the pointer is. The window under the pointer is
  // used only when nothing has the focus.
  HWND target = GetFocus();
  if (!target) target = WindowFromPoint(screen);
  if (!target || !IsEnabledChain(target)) return;
  // The distance must fit the signed high word of wParam, so larger turns are clamped and do not
  // wrap round. A turn of -120 travels as 0xFF88, and DefWindowProc reads it back as signed.
  const auto distance = static_cast<WORD>(static_cast<std::int16_t>(std::clamp(delta, -32768, 32767)));
  Queue(&s.input, target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(MouseKeyFlags()), distance),
        PointToLParam(screen));
}

// Returns a mouse message to the front of the input queue, though posted messages still come
// before it. Taking it again applies it to the key state again, which is harmless for a button; a
// key press would be counted twice, and keys are refused.
void wcPutBackInput(const MSG& msg) {
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) return;
  if (!Live(msg.hwnd)) return;
  S().input.push_front(msg);
}

// The client point is turned into a screen point and goes through the ordinary routing. A capture
// or a window lying on top can therefore receive the click in place of hwnd.
void wcInjectClick(HWND hwnd, POINT client) {
  if (!Live(hwnd)) return;
  ClientToScreen(hwnd, &client);
  wcInjectMouse(WM_LBUTTONDOWN, client);
  wcInjectMouse(WM_LBUTTONUP, client);
}

// ---- System metrics, colours, sounds -----------------------------------------
int GetSystemMetrics(int index) {
  struct Entry {
    int index;
    int value;
  };
  static constexpr Entry kTable[] = {
      {SM_CXSCREEN, 1024},    {SM_CYSCREEN, 768},    {SM_CXVSCROLL, 16},     {SM_CYHSCROLL, 16},
      {SM_CYCAPTION, 19},     {SM_CXBORDER, 1},      {SM_CYBORDER, 1},       {SM_CXDLGFRAME, 3},
      {SM_CYDLGFRAME, 3},     {SM_CYVTHUMB, 16},     {SM_CXHTHUMB, 16},      {SM_CXICON, 32},
      {SM_CYICON, 32},        {SM_CXCURSOR, 32},     {SM_CYCURSOR, 32},      {SM_CYMENU, 19},
      {SM_CXFULLSCREEN, 1024}, {SM_CYFULLSCREEN, 721}, {SM_CYVSCROLL, 16},   {SM_CXHSCROLL, 16},
      {SM_SWAPBUTTON, 0},     {SM_CXMIN, 112},       {SM_CYMIN, 27},         {SM_CXSIZE, 18},
      {SM_CYSIZE, 18},        {SM_CXFRAME, 4},       {SM_CYFRAME, 4},        {SM_CXMINTRACK, 112},
      {SM_CYMINTRACK, 27},    {SM_CXDOUBLECLK, 4},   {SM_CYDOUBLECLK, 4},    {SM_CXEDGE, 2},
      {SM_CYEDGE, 2},         {SM_CMOUSEBUTTONS, 3}, {SM_CXSMICON, 16},      {SM_CYSMICON, 16},
      {SM_CXMINIMIZED, 160},  {SM_CYMINIMIZED, 24},  {SM_CXMAXIMIZED, 1032}, {SM_CYMAXIMIZED, 748},
      {SM_CXDRAG, 4},         {SM_CYDRAG, 4},
  };
  // The sizes that follow the screen keep their distance from it.
  const SIZE screen = S().screen;
  // At 1024 by 768 these give a full-screen height of 768 - 47 = 721 and a maximized size of 1032
  // by 748. Indexes not handled here are looked up in the table, and unknown ones return 0.
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return screen.cx;
    case SM_CYSCREEN: return screen.cy;
    case SM_CYFULLSCREEN: return screen.cy - 47;
    case SM_CXMAXIMIZED: return screen.cx + 8;
    case SM_CYMAXIMIZED: return screen.cy - 20;
    default: break;
  }
  for (const auto& e : kTable)
    if (e.index == index) return e.value;
  return 0;
}

// Ignores an empty or unchanged size. The stored size and the desktop rectangle are updated before
// any window is told, so handlers of WM_DISPLAYCHANGE already read the new metrics.
void wcSetScreenSize(int width, int height) {
  auto& s = S();
  if (width <= 0 || height <= 0 || (s.screen.cx == width && s.screen.cy == height)) return;
  s.screen = SIZE{width, height};
  if (Window* desk = Object(s.desktop)) {
    desk->rect = RECT{0, 0, width, height};
    desk->client = desk->rect;
  }
  wcInvalidatePicture(nullptr, nullptr);
  std::vector<HWND> tops;
  // The handles are collected first because a handler may destroy or reorder windows while the
  // list is being walked.
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) tops.push_back(h);
  for (HWND h : tops)
    if (Live(h)) SendMessage(h, WM_DISPLAYCHANGE, 32, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
}

namespace {
// Lives outside the shared state, so ResetWindowSystem does not clear it.
wcWorkAreaHook& WorkAreaHook() {
  static wcWorkAreaHook hook;
  return hook;
}
}  // namespace

wcWorkAreaHook wcSetWorkAreaHook(wcWorkAreaHook hook) {
  wcWorkAreaHook old = std::move(WorkAreaHook());
  WorkAreaHook() = std::move(hook);
  return old;
}

// Answers only SPI_GETWORKAREA; any other action fails without writing to out. The hook's
// rectangle counts only if the hook returns true and the area is not empty. Otherwise the whole
// screen is the work area.
BOOL SystemParametersInfo(UINT action, UINT, void* out, UINT) {
  if (action != SPI_GETWORKAREA || !out) return FALSE;
  RECT* rc = static_cast<RECT*>(out);
  RECT area{};
  if (WorkAreaHook() && WorkAreaHook()(&area) && area.right > area.left && area.bottom > area.top) {
    *rc = area;
    return TRUE;
  }
  *rc = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}

namespace {
constexpr int kColorCount = COLOR_INFOBK + 1;
// Indexed directly by the COLOR_ constants, so the entries must keep the constants' numeric order
// and a new colour has to raise kColorCount.
constexpr COLORREF kDefaultColors[kColorCount] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
};

// The defaults are copied on first use, so the table is filled before any caller reads or changes
// it. ResetWindowSystem later copies them in again.
COLORREF* SysColors() {
  static COLORREF colors[kColorCount] = {};
  static bool init = false;
  if (!init) {
    std::memcpy(colors, kDefaultColors, sizeof colors);
    init = true;
  }
  return colors;
}
}  // namespace

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= kColorCount) return 0;
  return SysColors()[index];
}

// Indexes out of range are skipped one by one and the top byte of each colour is cut off. The
// picture is invalidated once for the whole batch.
void SetSysColors(int count, const int* indexes, const COLORREF* colours) {
  if (!indexes || !colours) return;
  for (int i = 0; i < count; ++i)
    if (indexes[i] >= 0 && indexes[i] < kColorCount) SysColors()[indexes[i]] = colours[i] & 0xFFFFFF;
  wcInvalidatePicture(nullptr, nullptr);
}

// Each beep is recorded even when no sound hook is set; the list grows until ResetWindowSystem
// clears it.
BOOL MessageBeep(UINT type) {
  auto& s = S();
  s.beeps.push_back(type);
  if (s.sound) s.sound(type);
  return 1;
}

// Refers to the live list, so later beeps show up in it and a reset empties it.
const std::vector<UINT>& wcGetBeeps() { return S().beeps; }

// ---- Default handling ------------------------------------------------------
namespace {

// Tests from the inside out: client area, sizing edges, caption, menu, scroll bars. What is left
// over inside the window, such as the corner between two scroll bars, is HTBORDER.
LRESULT HitTest(HWND hwnd, POINT screen) {
  Window* w = Live(hwnd);
  if (!w) return HTNOWHERE;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  if (!PointIn(wr, screen)) return HTNOWHERE;
  POINT co = ClientOrigin(hwnd);
  if (PointIn(OffsetRectBy(ClientRectOf(w), co.x, co.y), screen)) return HTCLIENT;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  int x = screen.x - wr.left;
  int y = screen.y - wr.top;
  int cx = wr.right - wr.left;
  int cy = wr.bottom - wr.top;
  // Only the border styles are passed on, so b is the frame width alone, without room for a menu
  // or scroll bar.
  int b = NcInsets(w->style & (WS_THICKFRAME | WS_DLGFRAME | WS_BORDER), w->exStyle & WS_EX_DLGMODALFRAME, false,
                   false)
              .left;
  if ((w->style & WS_THICKFRAME) && b > 0) {
    bool left = x < b, right = x >= cx - b, top = y < b, bottom = y >= cy - b;
    // Corners come before edges, because a point in a corner satisfies two edge tests at once.
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  int top = b;
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Testing for any bit would give a
  // merely bordered window a caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int cap = GetSystemMetrics(SM_CYCAPTION);
    if (y >= top && y < top + cap) {
      // The boxes sit at the right end of the caption (the control layer
      // paints them where wcGetCaptionBoxes says).
      RECT close{}, maxBox{}, minBox{};
      wcGetCaptionBoxes(hwnd, &close, &maxBox, &minBox);
      // Only x is compared, so the whole caption height above and below a box counts as the box. A
      // box the window lacks is an empty rectangle and never matches.
      auto inColumn = [x](const RECT& r) { return r.right > r.left && x >= r.left && x < r.right; };
      if (inColumn(close)) return HTCLOSE;
      if (inColumn(maxBox)) return HTMAXBUTTON;
      if (inColumn(minBox)) return HTMINBUTTON;
      return HTCAPTION;
    }
    // Moves the start down by the caption height, so the menu strip is looked for just under it.
    top += cap;
  }
  if (w->menu && !(w->style & WS_CHILD)) {
    int menu = GetSystemMetrics(SM_CYMENU);
    if (y >= top && y < top + menu) return HTMENU;
  }
  RECT client = OffsetRectBy(ClientRectOf(w), co.x, co.y);
  if ((w->style & WS_VSCROLL) && screen.x >= client.right && screen.x < client.right + GetSystemMetrics(SM_CXVSCROLL) &&
      screen.y >= client.top && screen.y < client.bottom)
    return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && screen.y >= client.bottom &&
      screen.y < client.bottom + GetSystemMetrics(SM_CYHSCROLL) && screen.x >= client.left && screen.x < client.right)
    return HTHSCROLL;
  return HTBORDER;
}

// The parts of a window's scroll bar along its client edge.
struct BarGeometry {
  int length = 0;    // the client extent along the bar
  int arrow = 0;     // each arrow's extent
  int track = 0;     // between the arrows
  int thumb = 0;
  int thumbPos = 0;  // from the bar's start
  int range = 1;     // positions the thumb can take, less one
};

BarGeometry MeasureBar(HWND hwnd, int bar) {
  BarGeometry g;
  Window* w = Live(hwnd);
  if (!w) return g;
  const ScrollBar& b = w->bars[bar];
  RECT client = ClientRectOf(w);
  const bool vert = bar == SB_VERT;
  g.length = vert ? client.bottom - client.top : client.right - client.left;
  g.arrow = vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
  g.track = std::max(g.length - 2 * g.arrow, 0);
  // The last page cannot be scrolled past, which shortens the range: min 0, max 99 and page 10
  // give 99 - 9 = 90. At least 1 is kept because the result is used as a divisor.
  g.range = std::max(b.max - b.min - std::max(static_cast<int>(b.page) - 1, 0), 1);
  // The thumb is the page's share of the track, but never shorter than an arrow: on a track of 100
  // a page of 10 out of 100 would be 10, and an arrow of 16 makes it 16. Page 0 also gives arrow
  // size.
  g.thumb = std::max(g.arrow, b.page ? static_cast<int>(g.track * static_cast<long>(b.page) / (b.max - b.min + 1)) : g.arrow);
  // On a very short bar the track may be smaller than an arrow, even 0, and the thumb must not
  // stick out of it.
  g.thumb = std::min(g.thumb, g.track);
  // Spreads the positions over the free part of the track. With track 100, thumb 16, arrow 16,
  // range 90 and position 45 above the minimum: 16 + 84 * 45 / 90 = 58.
  g.thumbPos = g.arrow + static_cast<int>(static_cast<long>(g.track - g.thumb) * (b.pos - b.min) / g.range);
  return g;
}

// A press on a window's scroll bar: the arrow or page part under the point
// scrolls by a line or a page; a press on the thumb takes it for dragging
// (the mouse is captured until the button goes up).
void ScrollBarPress(HWND hwnd, int bar, POINT screen) {
  Window* w = Live(hwnd);
  if (!w) return;
  POINT co = ClientOrigin(hwnd);
  RECT client = OffsetRectBy(ClientRectOf(w), co.x, co.y);
  bool vert = bar == SB_VERT;
  int at = vert ? screen.y - client.top : screen.x - client.left;
  BarGeometry g = MeasureBar(hwnd, bar);
  UINT code;
  if (at < g.arrow)
    code = SB_LINEUP;
  else if (at >= g.length - g.arrow)
    code = SB_LINEDOWN;
  else if (at < g.thumbPos)
    code = SB_PAGEUP;
  else if (at >= g.thumbPos + g.thumb)
    code = SB_PAGEDOWN;
  else
    code = SB_THUMBPOSITION;
  if (code == SB_THUMBPOSITION) {
    // The tracked position starts at the current one, so a drag reports nothing until the thumb
    // has reached a different position.
    w->bars[bar].track = w->bars[bar].pos;
    SetCapture(hwnd);
    // Remembers how far into the thumb the press was, so the thumb does not jump to the pointer on
    // the first move. The drag lasts only while this window holds the capture, which TakeBarDrag
    // checks.
    S().barDrag = BarDrag{hwnd, bar, at - g.thumbPos};
    return;
  }
  // One code serves both directions, since SB_LINEUP and SB_PAGEUP have the same values as their
  // left-hand names, and likewise for down and right.
  UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(hwnd, msg, code, 0);
  if (Live(hwnd)) SendMessage(hwnd, msg, SB_ENDSCROLL, 0);
}

// Mouse messages of a window whose thumb is being dragged: moves report the
// track position, the release the final one. True when the message was
// taken by the drag.
bool TakeBarDrag(const MSG& msg) {
  auto& s = S();
  BarDrag drag = s.barDrag;
  if (!drag.hwnd) return false;
  Window* w = Live(drag.hwnd);
  // If the window has gone or the capture has moved, the drag is forgotten and the message takes
  // its ordinary way.
  if (!w || s.capture != drag.hwnd) {
    s.barDrag = BarDrag{};
    return false;
  }
  if (msg.hwnd != drag.hwnd || (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP)) return false;
  ScrollBar& b = w->bars[drag.bar];
  const bool vert = drag.bar == SB_VERT;
  const UINT scroll = vert ? WM_VSCROLL : WM_HSCROLL;
  const int at = vert ? GET_Y_LPARAM(msg.lParam) : GET_X_LPARAM(msg.lParam);
  BarGeometry g = MeasureBar(drag.hwnd, drag.bar);
  // A thumb that fills the track leaves no room to move; 1 keeps the division below valid.
  const int room = std::max(1, g.track - g.thumb);
  // Reverses the thumb position worked out in MeasureBar. With arrow 16, range 90, room 84 and a
  // grab of 5, a pointer at 63 gives (63 - 5 - 16) * 90 / 84 = 45. The clamp deals with a pointer
  // beyond either end.
  int pos = b.min + static_cast<int>(static_cast<long>(at - drag.grab - g.arrow) * g.range / room);
  pos = std::clamp(pos, b.min, b.min + g.range);
  if (msg.message == WM_MOUSEMOVE) {
    // A move that does not change the position is swallowed silently. Only the tracked position is
    // stored; moving the bar's real position is up to the window that gets SB_THUMBTRACK.
    if (pos != b.track) {
      b.track = pos;
      SendMessage(drag.hwnd, scroll, MAKEWPARAM(static_cast<WORD>(SB_THUMBTRACK), static_cast<WORD>(pos)), 0);
    }
    return true;
  }
  // The drag and the capture end before the final messages are sent, so a handler that runs its
  // own message loop does not find a drag still going on.
  s.barDrag = BarDrag{};
  ReleaseCapture();
  if (!Live(drag.hwnd)) return true;
  SendMessage(drag.hwnd, scroll, MAKEWPARAM(static_cast<WORD>(SB_THUMBPOSITION), static_cast<WORD>(pos)), 0);
  if (Live(drag.hwnd)) SendMessage(drag.hwnd, scroll, SB_ENDSCROLL, 0);
  return true;
}

}  // namespace

// Rectangles are relative to the window's top left corner and laid out from the right. For a width
// of 200, a frame of 4, caption 19 and no client edge, close spans 179 to 194, maximize 162 to 177
// and minimize 147 to 162. Without a caption all three stay empty and the result is false.
bool wcGetCaptionBoxes(HWND hwnd, RECT* close, RECT* maximize, RECT* minimize) {
  *close = *maximize = *minimize = RECT{};
  Window* w = Live(hwnd);
  if (!w || (w->style & WS_CAPTION) != WS_CAPTION) return false;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const int width = wr.right - wr.left;
  const int b = NcInsets(w->style & (WS_THICKFRAME | WS_DLGFRAME | WS_BORDER), w->exStyle & WS_EX_DLGMODALFRAME,
                         false, false)
                    .left;
  const int edge = (w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
  const int cap = GetSystemMetrics(SM_CYCAPTION);
  const int top = b + edge + 2, bottom = b + edge + cap - 3;
  int right = width - b - edge - 2;
  if (w->style & WS_SYSMENU) {
    *close = RECT{right - cap + 4, top, right, bottom};
    right = close->left - 2;
  }
  // Either style brings both boxes. The one whose style is missing does nothing when clicked,
  // because DefWindowProc checks the style on the release.
  if (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
    *maximize = RECT{right - cap + 4, top, right, bottom};
    *minimize = RECT{maximize->left - cap + 4, top, maximize->left, bottom};
  }
  return true;
}

namespace {

// Moves (HTCAPTION) or sizes (a sizing edge) the window with the mouse
// until the button is let go (the window still gets the release); Escape
// puts it back. Other messages are dispatched meanwhile.
void TrackMoveSize(HWND hwnd, LRESULT hit, POINT start) {
  RECT original;
  GetWindowRect(hwnd, &original);
  HWND parent = GetParent(hwnd);
  const bool child = (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) != 0;
  MINMAXINFO limits{};
  limits.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  limits.ptMaxTrackSize = POINT{0x7FFF, 0x7FFF};
  // The window may narrow or widen the default limits before the first move; they are read once
  // for the whole drag.
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  auto place = [&](const RECT& r) {
    POINT tl{r.left, r.top};
    // SetWindowPos places a child in its parent's client coordinates, while the rectangles here
    // are in screen coordinates.
    if (child && parent) ScreenToClient(parent, &tl);
    SetWindowPos(hwnd, nullptr, tl.x, tl.y, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // Works from the original rectangle and the starting point each time, not from the last step.
  // When the pointer returns after overshooting a size limit, the edge meets it again where it
  // left off.
  auto follow = [&](POINT p) {
    const int dx = p.x - start.x, dy = p.y - start.y;
    RECT r = original;
    if (hit == HTCAPTION) {
      r = OffsetRectBy(r, dx, dy);
    } else {
      const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
      const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
      const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
      const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
      auto clampSize = [](int size, LONG lo, LONG hi) { return std::max<int>(lo, std::min<int>(size, hi)); };
      if (left || right) {
        const int width = clampSize((original.right - original.left) + (right ? dx : -dx), limits.ptMinTrackSize.x,
                                    limits.ptMaxTrackSize.x);
        // The opposite edge stays put. Pulling the left edge of a 200 wide window 150 to the right
        // asks for 50; a minimum of 112 makes the left edge right - 112, and the window is not
        // pushed along.
        if (left) r.left = r.right - width;
        else r.right = r.left + width;
      }
      if (top || bottom) {
        const int height = clampSize((original.bottom - original.top) + (bottom ? dy : -dy), limits.ptMinTrackSize.y,
                                     limits.ptMaxTrackSize.y);
        if (top) r.top = r.bottom - height;
        else r.bottom = r.top + height;
      }
    }
    RECT now;
    GetWindowRect(hwnd, &now);
    // Without a real change SetWindowPos is not called, which spares the window its position
    // messages.
    if (r.left != now.left || r.top != now.top || r.right != now.right || r.bottom != now.bottom) place(r);
  };
  SetCapture(hwnd);
  for (;;) {
    // A handler dispatched below may destroy the window or take the capture away; either ends the
    // drag where it stands.
    if (!Live(hwnd) || GetCapture() != hwnd) break;
    MSG m;
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A release that never reached us (let go elsewhere) ends the drag
      // where the pointer is.
      if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) {
        follow(S().cursor);
        break;
      }
      if (!wcWaitForInput()) break;
      continue;
    }
    if (m.message == WM_QUIT) {
      // PeekMessage has already cleared the quit, so it is raised again for the loop outside this
      // one.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    const bool move = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
    const bool up = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
    if (move || up) {
      // Uses the screen position stamped when the message was queued, which is the same for client
      // and non-client messages and for a window that has moved since.
      follow(m.pt);
      if (!up) continue;
      // The window still hears the release.
      if (GetCapture() == hwnd) ReleaseCapture();
      DispatchMessage(&m);
      break;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      // Escape restores the rectangle as it was before the drag. Other keyboard messages are
      // swallowed while dragging.
      place(original);
      break;
    }
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
}

// Relies on the eight edge and corner codes being numbered in one run from HTLEFT to
// HTBOTTOMRIGHT.
bool IsSizingHit(LRESULT hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = S();
  Window* w = Live(hwnd);
  if (!w) return 0;
  // Menu keys and presses on the menu bar go to the control layer's menus.
  if (s.menuHook) {
    bool menuInput = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR ||
                     (message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_MOUSEMENU)) ||
                     (message == WM_NCLBUTTONDOWN && wParam == static_cast<WPARAM>(HTMENU));
    if (menuInput) {
      // A copy is called, so that the hook can replace itself while it runs. Afterwards the window
      // is looked up again, because even a hook that declined may have destroyed it.
      wcMenuHook hook = s.menuHook;
      if (hook(hwnd, message, wParam, lParam)) return 0;
      if (!(w = Live(hwnd))) return 0;
    }
  }
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName) w->text = cs->lpszName;
      return 1;
    }
    case WM_NCCALCSIZE: {
      // The message comes in two forms: with wParam set lParam points to a structure whose first
      // rectangle is meant, otherwise to the rectangle itself.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      RECT in = NcInsets(w->style, w->exStyle, w->menu && !(w->style & WS_CHILD), true);
      r->left += in.left;
      r->top += in.top;
      // A window smaller than its frame ends up with an empty client area and not with a negative
      // one.
      r->right = std::max(r->left, r->right - in.right);
      r->bottom = std::max(r->top, r->bottom - in.bottom);
      return 0;
    }
    case WM_NCHITTEST: return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCACTIVATE: return 1;
    case WM_NCLBUTTONUP:
      if (wParam == static_cast<WPARAM>(HTCLOSE)) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      // wParam is compared before w is read. After an HTCLOSE the window may be gone, and this
      // order keeps w from being touched.
      if (wParam == static_cast<WPARAM>(HTMINBUTTON) && (w->style & WS_MINIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
      if (wParam == static_cast<WPARAM>(HTMAXBUTTON) && (w->style & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_NCLBUTTONDOWN: {
      const auto hit = static_cast<LRESULT>(wParam);
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (hit == HTVSCROLL || hit == HTHSCROLL) {
        ScrollBarPress(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, at);
      } else if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE)) &&
                 (hit == HTCAPTION || (IsSizingHit(hit) && (w->style & WS_THICKFRAME)))) {
        // The press activates the window first, as a click does.
        if (!(w->style & WS_CHILD) && GetActiveWindow() != hwnd) SetActiveWindow(hwnd);
        TrackMoveSize(hwnd, hit, at);
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (wParam == static_cast<WPARAM>(HTCAPTION) && (w->style & WS_MAXIMIZEBOX) && !(w->style & WS_CHILD))
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if ((w->style & WS_CAPTION) == WS_CAPTION) {
        NotePaint();
        w->ncPaint = true;
        MarkCaption(hwnd);
      }
      return 1;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // wParam is the buffer size including the end mark: "Hello" into a size of 4 copies "Hel"
      // and returns 3. Size 0 was turned away above, as wParam - 1 would wrap.
      std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(wParam - 1));
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: return 1;
    // Returns 0 without a class brush, meaning the background was not erased. With a brush but no
    // erase function set, it reports success.
    case WM_ERASEBKGND: {
      HBRUSH bg = w->cls->background;
      if (!bg) return 0;
      if (s.dc.erase) return s.dc.erase(hwnd, reinterpret_cast<HDC>(wParam), bg, ClientRectOf(w)) ? 1 : 0;
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair marks the window as painted. Without it PeekMessage would
      // keep offering WM_PAINT for the same window.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // WM_SIZE and WM_MOVE come from here, so a window that handles this message itself without
    // passing it on gets neither from this code. The WM_SIZE handler may destroy the window, hence
    // the test before WM_MOVE.
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      Pin pin(hwnd);
      if (!(wp->flags & SWP_NOCLIENTSIZE)) {
        WPARAM kind = (pin->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (pin->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                                                                : SIZE_RESTORED;
        RECT cr = ClientRectOf(pin.get());
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(cr.right), static_cast<WORD>(cr.bottom)));
      }
      if (pin.Alive() && !(wp->flags & SWP_NOCLIENTMOVE))
        SendMessage(hwnd, WM_MOVE, 0,
                    MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(pin->client.left)),
                               static_cast<WORD>(static_cast<SHORT>(pin->client.top))));
      return 0;
    }
    case WM_ACTIVATE:
      // The high word says that the window is minimized; it is then activated without getting the
      // focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->style & WS_CHILD) {
        // The parent is asked first and any answer other than 0 decides, so a parent can refuse
        // activation for all its children.
        if (LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
      }
      return MA_ACTIVATE;
    case WM_MOUSEWHEEL: {
      // A window with a vertical scroll bar scrolls three lines a notch (down
      // when the wheel turns toward the user); a child without one passes
      // the turn up to its parent.
      if (w->style & WS_VSCROLL) {
        // Small turns add up until a full notch is reached: three of 40 make 120 and scroll three
        // lines once. The rest is one value shared by all windows, and a part notch is kept for
        // the next turn.
        s.wheelRest += static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(wParam)));
        for (; s.wheelRest >= WHEEL_DELTA && Live(hwnd); s.wheelRest -= WHEEL_DELTA)
          for (int line = 0; line < 3; ++line) SendMessage(hwnd, WM_VSCROLL, SB_LINEUP, 0);
        for (; s.wheelRest <= -WHEEL_DELTA && Live(hwnd); s.wheelRest += WHEEL_DELTA)
          for (int line = 0; line < 3; ++line) SendMessage(hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
        return 0;
      }
      return (w->style & WS_CHILD) && w->parent ? SendMessage(w->parent, message, wParam, lParam) : 0;
    }
    case WM_SETCURSOR:
      if (w->style & WS_CHILD) {
        // The parent may set the cursor first; a nonzero answer ends the matter. Its handler may
        // also destroy this window, so w is looked up again.
        if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return 1;
        if (!(w = Live(hwnd))) return 0;
      }
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return 1;
      }
      return 0;
    case WM_SETREDRAW:
      if (wParam) {
        NotePaint();
        w->style |= WS_VISIBLE;
      } else {
        // Switching redraw off only clears the visible bit and does not hide the window. Pending
        // painting is dropped first, children included.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
        if ((w = Live(hwnd))) w->style &= ~WS_VISIBLE;
      }
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of wParam are not part of the command and must be masked off before
      // comparing.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // A greyed close box or CS_NOCLOSE stops only this route. A WM_CLOSE sent directly still
          // destroys the window.
          if (wcCanClose(hwnd)) SendMessage(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_CANCELMODE:
      if (s.capture == hwnd) ReleaseCapture();
      return 0;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return -1;
    default: return 0;
  }
}

// ---- Modal loops -------------------------------------------------------------
namespace {
// Asks the window for its default button and falls back to IDOK. The command is posted, not sent,
// so it is handled by the loop like a real click.
void PressDefault(HWND window) {
  LRESULT def = SendMessage(window, DM_GETDEFID, 0, 0);
  int id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
  PostMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
              reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}
}  // namespace

// Runs messages until wcEndModalLoop marks the frame as ended, and returns the result given there.
// It returns -1 if the window is not alive at the start or vanishes, if the program quits, or if
// nothing can end the wait.
INT_PTR wcRunModalLoop(HWND window, HWND owner, UINT id, UINT flags, const std::function<bool(MSG*)>& filter) {
  auto& s = S();
  if (!Live(window)) return -1;
  // Frames are held by pointer so that f stays valid when a nested loop makes the vector grow.
  auto frame = std::make_unique<ModalFrame>();
  frame->frame = wcModalFrame{window, owner, id};
  ModalFrame* f = frame.get();
  s.modal.push_back(std::move(frame));
  // The owner is enabled again and the frame goes however the loop ends
  // (a handler may throw through it).
  struct Restore {
    ModalFrame* f;
    HWND owner;
    ~Restore() {
      if (f->disabledOwner && Live(owner)) EnableWindow(owner, 1);
      std::erase_if(S().modal, [this](const std::unique_ptr<ModalFrame>& p) { return p.get() == f; });
    }
  } restore{f, owner};
  // Only an owner that was enabled is disabled, and the flag records it. An owner already disabled
  // by an outer loop is therefore not enabled too early when this one ends.
  if (owner && Live(owner) && IsWindowEnabled(owner) && !(flags & wcMLF_MENU)) {
    EnableWindow(owner, 0);
    f->disabledOwner = true;
  }
  bool idle = true;
  int presses = 0;
  for (;;) {
    // Checked before the window, so that a loop ended properly keeps its result even if the window
    // has been destroyed since.
    if (f->ended) break;
    if (!Live(window)) {
      f->result = -1;
      break;
    }
    MSG m;
    if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (idle && !(flags & wcMLF_NOIDLEMSG) && Live(owner)) {
        // WM_ENTERIDLE is sent once per lull, then the queue is looked at again because the
        // handler may have posted something.
        idle = false;
        SendMessage(owner, WM_ENTERIDLE, (flags & wcMLF_MENU) ? MSGF_MENU : MSGF_DIALOGBOX,
                    reinterpret_cast<LPARAM>(window));
        continue;
      }
      idle = false;
      if (s.responder && s.responder(f->frame)) continue;
      // The responder may end the loop and still return false.
      if (f->ended) break;
      // Without a way to wait for the user (a headless run) the default
      // button answers first; timers may still end the dialog afterwards.
      if (!s.waitHook && presses == 0 && Live(window)) {
        ++presses;
        PressDefault(window);
        continue;
      }
      if (wcWaitForInput()) continue;
      // At most three presses in all. If the window still has not closed, the loop is counted as
      // stuck and gives up, so that a run without a user cannot hang.
      if (presses < 3 && Live(window)) {
        ++presses;
        PressDefault(window);
        continue;
      }
      ++s.stuckModal;
      f->result = -1;
      break;
    }
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    if (m.message == WM_QUIT) {
      // Passes the quit on to the outer loops, since taking the message has cleared it.
      PostQuitMessage(static_cast<int>(m.wParam));
      f->result = -1;
      break;
    }
    // The global filter comes first; if it takes the message the caller's filter is not asked, and
    // nothing is translated or dispatched.
    bool handled = (s.filter && s.filter(static_cast<int>(MSGF_DIALOGBOX), &m)) || (filter && filter(&m));
    if (!handled) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    // Painting does not begin a new lull. An idle handler that causes painting would otherwise be
    // called again after each paint.
    if (m.message != WM_PAINT && m.message != WM_SYSTIMER) idle = true;
  }
  return f->result;
}

// Searches from the innermost loop outwards and only marks the frame; the loop itself stops at its
// next check. Returns 0 if the window has no loop that is still running.
BOOL wcEndModalLoop(HWND window, INT_PTR result) {
  auto& s = S();
  for (auto it = s.modal.rbegin(); it != s.modal.rend(); ++it) {
    if ((*it)->frame.window == window && !(*it)->ended) {
      (*it)->ended = true;
      (*it)->result = result;
      // The owner is enabled before the window goes away, so that the
      // activation passes to it: with the owner still disabled, hiding the
      // window would find no window of the program to activate, and the
      // program would lose the activation and gain it again.
      if ((*it)->disabledOwner) {
        (*it)->disabledOwner = false;
        // The flag is already cleared, so Restore does not enable the owner a second time.
        HWND owner = (*it)->frame.owner;
        if (Live(owner)) EnableWindow(owner, 1);
      }
      return 1;
    }
  }
  return 0;
}

std::vector<wcModalFrame> wcGetModalLoops() {
  std::vector<wcModalFrame> out;
  for (const auto& f : S().modal) out.push_back(f->frame);
  return out;
}

int wcStuckModalLoops() { return S().stuckModal; }

// ---- Idle hooks ---------------------------------------------------------------
int AddIdleHook(wcIdleHook hook) {
  // Cookies count upwards and ResetWindowSystem does not restart them, so an old cookie does not
  // remove a hook added after a reset.
  int cookie = S().nextIdle++;
  S().idle.emplace(cookie, std::move(hook));
  return cookie;
}

void RemoveIdleHook(int cookie) { S().idle.erase(cookie); }

bool RunIdleHooks(long count) {
  bool more = false;
  // Hooks are copied out so that they may add or remove hooks while running. One removed during
  // the round is still called in it.
  std::vector<wcIdleHook> hooks;
  for (auto& [cookie, hook] : S().idle) hooks.push_back(hook);
  // The call stands before the ||, so every hook runs even after an earlier one has asked for
  // more.
  for (auto& hook : hooks) more = hook(count) || more;
  return more;
}

// ---- Hooks ----------------------------------------------------------------------
wcWaitHook wcSetWaitHook(wcWaitHook hook) {
  std::swap(S().waitHook, hook);
  return hook;
}

// True means it is worth looking at the queue again. A wait hook decides alone; without one only a
// future timer can bring anything new. On false GetMessage returns a blank message and a modal
// loop presses the default button.
bool wcWaitForInput() {
  auto& s = S();
  if (s.waitHook) return s.waitHook();
  // Asks for future timers only: one that is due but was passed over by a filtered PeekMessage
  // would make the wait 0 and the caller spin.
  long wait = wcTimeToNextTimer(true);
  if (wait < 0) return false;
  DWORD before = zbsGetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  // A clock that does not move (a replaced one) never makes the timer due.
  return zbsGetTickCount() != before && wcTimeToNextTimer() == 0;
}

namespace {
// Kept apart from the window system's state: it belongs to the clock.
wcSleepHook& SleepHook() {
  static wcSleepHook* hook = new wcSleepHook;  // reachable from static destructors
  return *hook;
}
}  // namespace

wcSleepHook wcSetSleepHook(wcSleepHook hook) {
  std::swap(SleepHook(), hook);
  return hook;
}

// A hook takes the place of the real sleep entirely, so it decides whether any time passes.
void wcSleep(DWORD ms) {
  if (SleepHook()) {
    SleepHook()(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {
struct Poll {
  wcPollHook hook;
  DWORD last = 0;
  // Tells a hook that has not run yet from one that last ran at tick 0.
  bool ran = false;
  bool running = false;
};
Poll& PollState() {
  static Poll* poll = new Poll;  // reachable from static destructors
  return *poll;
}
}  // namespace

wcPollHook wcSetPollHook(wcPollHook hook) {
  Poll& poll = PollState();
  std::swap(poll.hook, hook);
  // Lets a new hook run at the next wcPoll without waiting out the interval of the old one.
  poll.ran = false;
  return hook;
}

void wcPoll(bool force) {
  Poll& poll = PollState();
  // A hook that peeks for messages comes back here through PeekMessage; the running flag stops it
  // from calling itself, even when forced.
  if (!poll.hook || poll.running) return;
  const DWORD now = zbsGetTickCount();
  // The unsigned difference stays right when the tick counter wraps. The interval is counted from
  // the start of the last run.
  if (!force && poll.ran && now - poll.last < kPollIntervalMs) return;
  poll.running = true;
  poll.last = now;
  poll.ran = true;
  wcPollHook hook = poll.hook;  // the hook may replace itself
  hook();
  poll.running = false;
}

wcResponderHook wcSetResponderHook(wcResponderHook hook) {
  std::swap(S().responder, hook);
  return hook;
}

void wcSetDCProvider(wcDCProvider provider) { S().dc = std::move(provider); }

void wcSetSoundHook(wcSoundHook hook) { S().sound = std::move(hook); }

wcCreateHook wcSetCreateHook(wcCreateHook hook) {
  std::swap(S().createHook, hook);
  return hook;
}

wcTraceHook wcSetTraceHook(wcTraceHook hook) {
  std::swap(S().trace, hook);
  return hook;
}

namespace {
// Kept outside the shared state, so ResetWindowSystem leaves this hook in place.
wcDebugOutputHook& DebugOutput() {
  static wcDebugOutputHook hook;
  return hook;
}
}  // namespace

wcDebugOutputHook wcSetDebugOutputHook(wcDebugOutputHook hook) {
  std::swap(DebugOutput(), hook);
  return hook;
}

void OutputDebugString(const char* text) {
  if (DebugOutput() && text) DebugOutput()(text);
}

wcMessageFilterHook wcSetMessageFilterHook(wcMessageFilterHook hook) {
  std::swap(S().filter, hook);
  return hook;
}

std::uint32_t wcKeyPressCount() { return S().keyPresses; }

wcMenuHook wcSetMenuHook(wcMenuHook hook) {
  std::swap(S().menuHook, hook);
  return hook;
}

HMENU wcGetSystemMenuHandle(HWND hwnd) {
  Window* w = Live(hwnd);
  return w ? w->systemMenu : nullptr;
}

void wcSetSystemMenuHandle(HWND hwnd, HMENU menu, std::function<void(HMENU)> releaser) {
  Window* w = Live(hwnd);
  if (!w) return;
  // There is one releaser for all windows, so each call replaces the one before, whichever window
  // it was for.
  S().releaseSystemMenu = std::move(releaser);
  w->systemMenu = menu;
}

void wcSetCloseGreyed(HWND hwnd, bool greyed) {
  Window* w = Live(hwnd);
  // An unchanged state returns early and spares the caption a repaint.
  if (!w || w->closeGreyed == greyed) return;
  w->closeGreyed = greyed;
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    NotePaint();
    w->ncPaint = true;
    MarkCaption(hwnd);
  }
}

// A window can lose its close command through its class or through wcSetCloseGreyed; either is
// enough.
BOOL wcCanClose(HWND hwnd) {
  Window* w = Live(hwnd);
  if (!w) return FALSE;
  return (w->cls->style & CS_NOCLOSE) || w->closeGreyed ? FALSE : TRUE;
}

void ResetWindowSystem() {
  auto& s = S();
  // Windows first, with their messages, so handlers see a working system.
  std::vector<HWND> tops = Object(s.desktop)->children;
  for (HWND h : tops) DestroyWindow(h);
  // Emptied after the windows are destroyed, because their handlers may still post messages or set
  // timers.
  s.posted.clear();
  s.input.clear();
  s.timers.clear();
  s.quit = false;
  s.idle.clear();
  s.focus = s.active = s.capture = nullptr;
  s.appActive = false;
  s.modal.clear();
  s.stuckModal = 0;
  s.beeps.clear();
  // The hooks go after the windows, so handlers running during the destruction still find them
  // set.
  s.waitHook = nullptr;
  s.responder = nullptr;
  s.dc = wcDCProvider{};
  s.sound = nullptr;
  s.createHook = nullptr;
  s.trace = nullptr;
  s.filter = nullptr;
  s.menuHook = nullptr;
  s.defaultPlacement = 0;
  ForgetIdleWindows();
  Object(s.desktop)->children.clear();
  // Classes go after the windows, whose procedures still read their class while they are being
  // destroyed.
  s.classes.clear();
  std::memcpy(SysColors(), kDefaultColors, sizeof kDefaultColors);
  ResetInput();
}
