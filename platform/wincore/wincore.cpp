/*
 * Keeps an in-memory tree of windows and pumps messages to their procedures, without any native
 * window behind it. All functions work on one shared state holding the windows, the posted queue,
 * the timers, the quit flag and the idle hooks. PostMessage fills the queue, PeekMessage picks the
 * next message by priority, and DispatchMessage hands it to a timer callback or through
 * SendMessage to the window's procedure. Quit and timer messages are not queued but made when
 * PeekMessage finds nothing posted that matches. There is no locking.
 */
#include "platform/wincore/wincore.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "foundation/clock.h"

struct wcWindow {
  wcWindow* parent = nullptr;
  std::vector<wcWindow*> children;
  WNDPROC proc;
  std::uint32_t id = 0;
  bool alive = true;
  bool enabled = true;
};

namespace {

struct wcTimer {
  HWND hwnd;
  std::uintptr_t id;
  UINT elapse;
  TIMERPROC proc;
  // Tick at which the timer next fires; compare it only by signed difference, since ticks wrap.
  std::uint32_t due;
};

struct wcState {
  // Every window ever made lives here until ResetWindowSystem, so a handle
  // is never reused by a later window and a dead handle stays recognisable.
  std::vector<std::unique_ptr<wcWindow>> windows;
  std::deque<MSG> queue;
  std::vector<wcTimer> timers;
  std::uintptr_t nextTimerId = 1;
  std::map<int, wcIdleHook> idle;
  int nextIdle = 1;
  bool quit = false;
  int quitCode = 0;
};

wcState& State() {
  static wcState state;
  return state;
}

// Compares addresses and reads only objects the list owns, so a stale handle is never
// dereferenced.
bool Live(HWND hwnd) {
  if (!hwnd) return false;
  for (const auto& w : State().windows)
    if (w.get() == hwnd) return w->alive;
  return false;
}

bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  // A window filter also lets through messages for its descendants at any depth, but not those
  // posted with a null window.
  if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Ticks may wrap: a timer is due when the distance from now back to its due
// time is below half the range.
bool Due(std::uint32_t now, std::uint32_t due) { return static_cast<std::int32_t>(now - due) >= 0; }

void Destroy(wcWindow* w) {
  // Walks a copy because each child erases itself from w->children while it is destroyed.
  for (wcWindow* child : std::vector<wcWindow*>(w->children)) Destroy(child);
  if (!w->alive) return;
  if (w->proc) {
    WNDPROC proc = w->proc;  // the handler may replace its own procedure
    proc(w, WM_DESTROY, 0, 0);
  }
  // Cleared only after the handler returns, so during WM_DESTROY the window still counts as live
  // and can use its handle.
  w->alive = false;
  if (w->parent) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  }
  auto& s = State();
  // Comes after the handler so that anything it posted to its own window, or any timer it set
  // there, is dropped too.
  std::erase_if(s.queue, [w](const MSG& m) { return m.hwnd == w; });
  std::erase_if(s.timers, [w](const wcTimer& t) { return t.hwnd == w; });
}

}  // namespace

HWND CreateWindowObject(HWND parent, WNDPROC proc, std::uint32_t id) {
  if (parent && !Live(parent)) return nullptr;
  auto w = std::make_unique<wcWindow>();
  w->parent = parent;
  w->proc = std::move(proc);
  w->id = id;
  HWND hwnd = w.get();
  State().windows.push_back(std::move(w));
  // Linked before WM_CREATE is sent, so the handler can already reach its parent and siblings.
  // Appending keeps creation order, which GetWindow follows.
  if (parent) parent->children.push_back(hwnd);
  // A window without a procedure answers 0 here and so is created. On -1, Destroy still sends
  // WM_DESTROY before null is returned.
  if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
    Destroy(hwnd);
    return nullptr;
  }
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  if (!Live(hwnd)) return 0;
  Destroy(hwnd);
  return 1;
}

BOOL IsWindow(HWND hwnd) { return Live(hwnd) ? 1 : 0; }

HWND GetParent(HWND hwnd) { return Live(hwnd) ? hwnd->parent : nullptr; }

HWND GetWindow(HWND hwnd, UINT relation) {
  if (!Live(hwnd)) return nullptr;
  if (relation == GW_CHILD) return hwnd->children.empty() ? nullptr : hwnd->children.front();
  if (relation == GW_HWNDNEXT && hwnd->parent) {
    auto& sib = hwnd->parent->children;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it != sib.end() && ++it != sib.end()) return *it;
  }
  return nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  if (!Live(parent) || !Live(hwnd)) return 0;
  // Starts at the parent, so a window is not its own child.
  for (HWND p = hwnd->parent; p; p = p->parent)
    if (p == parent) return 1;
  return 0;
}

std::uint32_t GetDlgCtrlID(HWND hwnd) { return Live(hwnd) ? hwnd->id : 0; }

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  if (!Live(hwnd)) return {};
  // After the swap the parameter holds the previous procedure, which is what the caller gets back.
  std::swap(hwnd->proc, proc);
  return proc;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  if (!Live(hwnd)) return 0;
  BOOL wasDisabled = hwnd->enabled ? 0 : 1;
  hwnd->enabled = enable != 0;
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) { return Live(hwnd) && hwnd->enabled ? 1 : 0; }

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Live(hwnd) || !hwnd->proc) return 0;
  // A copy keeps the procedure alive while it runs, even when the handler
  // replaces it or destroys its window (the window object itself is kept
  // until ResetWindowSystem).
  WNDPROC proc = hwnd->proc;
  return proc(hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !Live(hwnd)) return 0;
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = zbsGetTickCount();
  State().queue.push_back(m);
  return 1;
}

void PostQuitMessage(int exitCode) {
  // Quit is a flag rather than a queue entry: matching posted messages are taken first, and a
  // second call just overwrites the exit code.
  State().quit = true;
  State().quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT removeFlags) {
  auto& s = State();
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!Matches(*it, hwnd, lo, hi)) continue;
    *msg = *it;
    if (removeFlags & PM_REMOVE) s.queue.erase(it);
    return 1;
  }
  MSG quit;
  quit.message = WM_QUIT;
  // Passing a null window lets quit through whatever window the caller filters on; only the
  // message range can hold it back.
  if (s.quit && Matches(quit, nullptr, lo, hi)) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(s.quitCode);
    if (removeFlags & PM_REMOVE) s.quit = false;
    return 1;
  }
  // Timers only when nothing else waits, earliest due first.
  std::uint32_t now = zbsGetTickCount();
  wcTimer* best = nullptr;
  for (auto& t : s.timers) {
    if (!Due(now, t.due)) continue;
    MSG probe;
    probe.hwnd = t.hwnd;
    probe.message = WM_TIMER;
    if (!Matches(probe, hwnd, lo, hi)) continue;
    // Signed difference keeps the order across the wrap: due 0xFFFFFFFE against 3 gives -5, so the
    // former is earlier.
    if (!best || static_cast<std::int32_t>(t.due - best->due) < 0) best = &t;
  }
  if (!best) return 0;
  *msg = MSG{};
  msg->hwnd = best->hwnd;
  msg->message = WM_TIMER;
  msg->wParam = best->id;
  msg->lParam = static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(best->proc));
  msg->time = now;
  // Counts from now, not from the old due time, so missed periods collapse into one message. With
  // elapse 10 and due 100, taking it at 135 sets the next to 145.
  if (removeFlags & PM_REMOVE) best->due = now + best->elapse;
  return 1;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
  // Returns 0 both when nothing is available and for WM_QUIT; msg->message tells the two apart.
  if (!PeekMessage(msg, hwnd, lo, hi, PM_REMOVE)) {
    *msg = MSG{};
    return 0;
  }
  return msg->message == WM_QUIT ? 0 : 1;
}

LRESULT DispatchMessage(const MSG* msg) {
  // PeekMessage carried the callback's address in lParam; when it is set, the window's procedure
  // is bypassed.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(static_cast<std::uintptr_t>(msg->lParam));
    proc(msg->hwnd, WM_TIMER, msg->wParam, zbsGetTickCount());
    return 0;
  }
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

std::size_t GetQueueLength() { return State().queue.size(); }

// Windows are freed without WM_DESTROY, so no handler runs. The timer and idle counters go on, so
// an old cookie can't match a later hook.
void ResetWindowSystem() {
  auto& s = State();
  s.queue.clear();
  s.timers.clear();
  s.quit = false;
  s.windows.clear();
  s.idle.clear();
}

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse, TIMERPROC proc) {
  auto& s = State();
  if (hwnd && !Live(hwnd)) return 0;
  // With a zero period a timer would be due again as soon as it was taken, and a loop draining
  // PeekMessage might not end.
  if (elapse == 0) elapse = 1;
  std::uint32_t due = zbsGetTickCount() + elapse;
  if (hwnd) {
    for (auto& t : s.timers)
      if (t.hwnd == hwnd && t.id == id) {
        t.elapse = elapse;
        t.proc = proc;
        t.due = due;
        return id;
      }
  } else {
    // The caller's id is ignored without a window; the counter supplies one, which KillTimer needs
    // together with a null window.
    id = s.nextTimerId++;
  }
  s.timers.push_back(wcTimer{hwnd, id, elapse, proc, due});
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, std::uintptr_t id) {
  auto n = std::erase_if(State().timers, [&](const wcTimer& t) { return t.hwnd == hwnd && t.id == id; });
  return n ? 1 : 0;
}

std::uint32_t GetTickCount() { return zbsGetTickCount(); }

int AddIdleHook(wcIdleHook hook) {
  int cookie = State().nextIdle++;
  State().idle.emplace(cookie, std::move(hook));
  return cookie;
}

void RemoveIdleHook(int cookie) { State().idle.erase(cookie); }

bool RunIdleHooks(long count) {
  bool more = false;
  std::vector<wcIdleHook> hooks;
  // Works on copies so a hook may add or remove hooks. One removed during the pass still runs in
  // it; one added waits for the next.
  for (auto& [cookie, hook] : State().idle) hooks.push_back(hook);
  // The hook is called before the || so that an earlier true can't skip it.
  for (auto& hook : hooks) more = hook(count) || more;
  return more;
}
