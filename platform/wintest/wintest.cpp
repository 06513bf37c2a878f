/*
 * Lets tests run window code without real time or a user. The clock, the responder and the trace
 * each install a hook on construction and put the previous one back on destruction, so nested ones
 * must end in reverse order, and each must stay at its address while it lives, since the hooks
 * hold `this`. The clock moves only when a wait, a sleep or the test moves it, and wtPump delivers
 * the messages that have come due. The responder answers modal dialogs from a script, while the
 * watchdog reports loops left open or ended without an answer.
 */
#include "platform/wintest/wintest.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

// ---- Fake clock ----------------------------------------------------------
wtFakeClock::wtFakeClock(DWORD startTick, int year, int month, int day) : m_start(startTick), m_tick(startTick) {
  std::tm base{};
  base.tm_year = year - 1900;
  base.tm_mon = month - 1;
  base.tm_mday = day;
  // The fake day starts at 9:00. timegm here and gmtime_r in Read keep the machine's time zone out
  // of it.
  base.tm_hour = 9;
  m_baseSeconds = static_cast<long long>(timegm(&base));
  m_override.emplace([this](zbsClockReading* r) { return Read(r); });
  m_previousWait = wcSetWaitHook([this] { return AdvanceToNextTimer(); });
  m_previousSleep = wcSetSleepHook([this](DWORD ms) { Advance(ms); });
}

wtFakeClock::~wtFakeClock() {
  wcSetWaitHook(m_previousWait);
  wcSetSleepHook(m_previousSleep);
  m_override.reset();
}

bool wtFakeClock::Read(zbsClockReading* r) const {
  // The unsigned difference survives a wrap of the tick count: from 0xFFFFFF00 to 0x2E8 is 1000
  // ms, one second.
  auto seconds = static_cast<std::time_t>(m_baseSeconds + (m_tick - m_start) / 1000);
  std::tm t{};
  gmtime_r(&seconds, &t);
  t.tm_isdst = -1;
  r->local = t;
  r->tickCount = m_tick;
  return true;
}

void wtFakeClock::Advance(DWORD ms) { m_tick += ms; }

// The wait hook: instead of blocking, it jumps to the moment the next timer is due. False means
// that no timer is pending or the budget is used up. Only time skipped here counts as spent;
// Advance and RunFor add nothing.
bool wtFakeClock::AdvanceToNextTimer() {
  long wait = wcTimeToNextTimer(true);
  if (wait < 0 || BudgetSpent()) return false;
  m_tick += static_cast<DWORD>(wait);
  m_spent += static_cast<DWORD>(wait);
  return true;
}

// Goes from timer to timer rather than straight to the end, so each handler sees the clock at its
// own due time. With a 40 ms timer, RunFor(100) stops at 40 and 80, then lands on 100.
void wtFakeClock::RunFor(DWORD ms) {
  DWORD end = m_tick + ms;
  for (;;) {
    wtPump();
    long wait = wcTimeToNextTimer();
    // Read as signed, so the time left is right across a wrap and turns negative once a handler
    // has slept past the end.
    auto left = static_cast<long>(static_cast<std::int32_t>(end - m_tick));
    if (wait < 0 || wait > left) break;
    m_tick += static_cast<DWORD>(wait);
    // A timer that is due but brings no message would keep this loop going for ever.
    if (wait == 0 && wtPump() == 0) break;
  }
  m_tick = end;
  wtPump();
}

// ---- Responder -------------------------------------------------------------
wtResponder::wtResponder() {
  m_previous = wcSetResponderHook([this](const wcModalFrame& f) { return Respond(f); });
}

wtResponder::~wtResponder() { wcSetResponderHook(m_previous); }

void wtResponder::Answer(UINT dialogId, int controlId) {
  m_script[dialogId].push_back(Step{Step::kPress, controlId, nullptr});
}

void wtResponder::AnswerWith(UINT dialogId, std::function<void(HWND)> action) {
  m_script[dialogId].push_back(Step{Step::kAction, 0, std::move(action)});
}

void wtResponder::Wait(UINT dialogId) { m_script[dialogId].push_back(Step{Step::kWait, 0, nullptr}); }

// Returns true when it acted on the dialog, false to leave it waiting.
bool wtResponder::Respond(const wcModalFrame& frame) {
  HWND dlg = frame.window;
  if (!IsWindow(dlg)) return false;
  std::string who = "dialog " + std::to_string(frame.id) + ": ";
  Step step{Step::kPress, 0, nullptr};
  bool scripted = false;
  if (auto it = m_script.find(frame.id); it != m_script.end() && !it->second.empty()) {
    step = it->second.front();
    scripted = true;
    // The last step stays in the script and answers every later call: after Answer(5, 1) and
    // Answer(5, 2), dialog 5 gets control 1 once, then control 2 each time.
    if (it->second.size() > 1) it->second.erase(it->second.begin());
  }
  if (scripted && step.kind == Step::kWait) {
    // A waiting dialog can be asked about again and again; repeats in a row are logged once.
    if (m_log.empty() || m_log.back() != who + "wait") m_log.push_back(who + "wait");
    return false;
  }
  // A window still open after three answers is not helped by more of them, so it gets no fourth.
  // Waits do not count.
  if (++m_answered[dlg] > 3) return false;
  if (step.kind == Step::kAction) {
    m_log.push_back(who + "action");
    // `step` is a copy, so the action may add to the script while it runs.
    step.action(dlg);
    return true;
  }
  int id = step.control;
  if (!scripted && m_strict && m_answered[dlg] == 1) m_unexpected.push_back("dialog " + std::to_string(frame.id));
  if (!scripted) {
    LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
    // Presses the dialog's default button if it reports one, otherwise IDOK.
    id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
    m_log.push_back(who + "default " + std::to_string(id));
  } else {
    m_log.push_back(who + "control " + std::to_string(id));
  }
  // Posted, not sent, so the command is handled from the message loop after this hook has
  // returned.
  PostMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
              reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  return true;
}

// ---- Watchdog ---------------------------------------------------------------
wtWatchdog::wtWatchdog() : m_stuck(wcStuckModalLoops()) {}

std::string wtWatchdog::Check() const {
  std::string out;
  for (const auto& f : wcGetModalLoops())
    out += "modal loop of dialog " + std::to_string(f.id) + " left open; ";
  // Compared with the count at construction, so loops that got stuck earlier are not blamed on
  // this test.
  int stuck = wcStuckModalLoops() - m_stuck;
  if (stuck > 0) out += std::to_string(stuck) + " modal loop(s) got no answer and were ended; ";
  return out;
}

// ---- Trace ------------------------------------------------------------------
wtMessageTrace::wtMessageTrace() {
  m_previous = wcSetTraceHook([this](wcTraceKind k, HWND h, UINT m, WPARAM w, LPARAM l) {
    m_entries.push_back(wtTraceEntry{k, h, m, w, l});
    if (m_previous) m_previous(k, h, m, w, l);
  });
}

wtMessageTrace::~wtMessageTrace() { wcSetTraceHook(m_previous); }

std::vector<std::string> wtMessageTrace::Lines(const std::vector<UINT>& only) const {
  std::vector<std::string> out;
  for (const auto& e : m_entries) {
    // Messages of all windows are recorded, but only named windows are listed. The name is looked
    // up here, so it may be given after the messages came.
    auto it = m_names.find(e.hwnd);
    if (it == m_names.end()) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), e.message) == only.end()) continue;
    out.push_back(it->second + " " + wtMessageName(e.message));
  }
  return out;
}

std::string wtMessageName(UINT message) {
  struct Name {
    UINT message;
    const char* name;
  };
  static constexpr Name kNames[] = {
#define WT_NAME(m) {m, #m}
      WT_NAME(WM_CREATE),        WT_NAME(WM_DESTROY),        WT_NAME(WM_MOVE),
      WT_NAME(WM_SIZE),          WT_NAME(WM_ACTIVATE),       WT_NAME(WM_SETFOCUS),
      WT_NAME(WM_KILLFOCUS),     WT_NAME(WM_ENABLE),         WT_NAME(WM_SETREDRAW),
      WT_NAME(WM_SETTEXT),       WT_NAME(WM_GETTEXT),        WT_NAME(WM_GETTEXTLENGTH),
      WT_NAME(WM_PAINT),         WT_NAME(WM_CLOSE),          WT_NAME(WM_QUIT),
      WT_NAME(WM_ERASEBKGND),    WT_NAME(WM_SHOWWINDOW),     WT_NAME(WM_ACTIVATEAPP),
      WT_NAME(WM_CANCELMODE),    WT_NAME(WM_SETCURSOR),      WT_NAME(WM_MOUSEACTIVATE),
      WT_NAME(WM_GETMINMAXINFO), WT_NAME(WM_WINDOWPOSCHANGING), WT_NAME(WM_WINDOWPOSCHANGED),
      WT_NAME(WM_NOTIFY),        WT_NAME(WM_STYLECHANGING),  WT_NAME(WM_STYLECHANGED),
      WT_NAME(WM_NCCREATE),      WT_NAME(WM_NCDESTROY),      WT_NAME(WM_NCCALCSIZE),
      WT_NAME(WM_NCHITTEST),     WT_NAME(WM_NCPAINT),        WT_NAME(WM_NCACTIVATE),
      WT_NAME(WM_GETDLGCODE),    WT_NAME(WM_NCMOUSEMOVE),    WT_NAME(WM_NCLBUTTONDOWN),
      WT_NAME(WM_NCLBUTTONUP),   WT_NAME(WM_NCLBUTTONDBLCLK), WT_NAME(WM_KEYDOWN),
      WT_NAME(WM_KEYUP),         WT_NAME(WM_CHAR),           WT_NAME(WM_SYSKEYDOWN),
      WT_NAME(WM_SYSKEYUP),      WT_NAME(WM_SYSCHAR),        WT_NAME(WM_COMMAND),
      WT_NAME(WM_SYSCOMMAND),    WT_NAME(WM_TIMER),          WT_NAME(WM_HSCROLL),
      WT_NAME(WM_VSCROLL),       WT_NAME(WM_ENTERIDLE),      WT_NAME(WM_MOUSEMOVE),
      WT_NAME(WM_LBUTTONDOWN),   WT_NAME(WM_LBUTTONUP),      WT_NAME(WM_LBUTTONDBLCLK),
      WT_NAME(WM_RBUTTONDOWN),   WT_NAME(WM_RBUTTONUP),      WT_NAME(WM_PARENTNOTIFY),
      WT_NAME(WM_CAPTURECHANGED),
#undef WT_NAME
  };
  for (const auto& n : kNames)
    if (n.message == message) return n.name;
  // A message not in the table is shown in hex with at least four digits: 0x400 gives "0x0400".
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", message);
  return buf;
}

int wtPump(int limit) {
  MSG m;
  int n = 0;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // PeekMessage has removed the quit message, so it is posted again for the loop it was meant
      // for.
      PostQuitMessage(static_cast<int>(m.wParam));
      return n;
    }
    // The limit ends the pump with -1 when handlers keep posting new messages, which would
    // otherwise never let the queue run empty.
    if (++n > limit) return -1;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return n;
}
