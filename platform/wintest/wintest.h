// Test support for code over the window system, without any display: a fake
// clock that drives tick counts and timers, a scripted responder that
// answers modal loops, a watchdog for modal loops left open or stuck,
// message tracing and a bounded message pump.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "platform/wincore/wincore.h"

// Replaces the program clock for its lifetime. Time moves only when told
// to, when the program sleeps (wcSleep advances it by the time asked), or
// when a loop waits for input: then it jumps to the next due timer
// (at most the wait budget in all, so a periodic timer cannot keep a loop
// running for ever).
class wtFakeClock {
 public:
  explicit wtFakeClock(DWORD startTick = 1000000, int year = 1999, int month = 2, int day = 15);
  ~wtFakeClock();
  wtFakeClock(const wtFakeClock&) = delete;
  wtFakeClock& operator=(const wtFakeClock&) = delete;

  DWORD Now() const { return m_tick; }
  void Advance(DWORD ms);
  // Advances to the due time of the next timer not yet due; false when there
  // is none or the wait budget is spent.
  bool AdvanceToNextTimer();
  // Lets ms pass, dispatching every message and timer that comes due on the
  // way, in order.
  void RunFor(DWORD ms);
  void SetWaitBudget(DWORD ms) { m_budget = ms; }
  bool BudgetSpent() const { return m_spent >= m_budget; }

 private:
  bool Read(zbsClockReading* r) const;
  DWORD m_start;
  DWORD m_tick;
  long long m_baseSeconds;
  DWORD m_budget = 3600000;
  DWORD m_spent = 0;
  std::optional<zbsClockOverride> m_override;
  wcWaitHook m_previousWait;
  wcSleepHook m_previousSleep;
};

// Answers modal loops by the id they run with: press a control (a
// WM_COMMAND BN_CLICKED from it), run an action, or wait (let timers run)
// for that dialog; a dialog with no script gets its default button
// (DM_GETDEFID, else IDOK). Scripted answers of one dialog are used in
// order; the last one stays. One loop is answered at most three times
// before the responder gives up on it (the loop then ends as stuck).
class wtResponder {
 public:
  wtResponder();
  ~wtResponder();
  wtResponder(const wtResponder&) = delete;
  wtResponder& operator=(const wtResponder&) = delete;

  void Answer(UINT dialogId, int controlId);
  void AnswerWith(UINT dialogId, std::function<void(HWND dialog)> action);
  void Wait(UINT dialogId);
  // "dialog D: control C", "dialog D: default C", "dialog D: action",
  // "dialog D: wait" for each answer given.
  const std::vector<std::string>& Log() const { return m_log; }
  // With strict answering, a loop whose id has no script is still answered
  // with its default button (so it cannot block) but is listed as
  // unexpected; the fixture fails a test that saw one.
  void SetStrict(bool strict) { m_strict = strict; }
  // "dialog D" for each unscripted loop answered under strict answering.
  const std::vector<std::string>& Unexpected() const { return m_unexpected; }

 private:
  struct Step {
    enum Kind { kPress, kAction, kWait } kind;
    int control = 0;
    std::function<void(HWND)> action;
  };
  bool Respond(const wcModalFrame& frame);
  std::map<UINT, std::vector<Step>> m_script;
  std::map<HWND, int> m_answered;
  std::vector<std::string> m_log;
  std::vector<std::string> m_unexpected;
  bool m_strict = false;
  wcResponderHook m_previous;
};

// Notes the modal loops at its start; Check describes what went wrong since:
// loops still open, loops that ended stuck. Empty when all is well.
class wtWatchdog {
 public:
  wtWatchdog();
  std::string Check() const;

 private:
  int m_stuck;
};

// Records messages as they reach window procedures (sent ones) and as they
// are dispatched (posted and made ones).
struct wtTraceEntry {
  wcTraceKind kind;
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class wtMessageTrace {
 public:
  wtMessageTrace();
  ~wtMessageTrace();
  wtMessageTrace(const wtMessageTrace&) = delete;
  wtMessageTrace& operator=(const wtMessageTrace&) = delete;

  // Names a window in the lines ("frame WM_CREATE").
  void Name(HWND hwnd, const std::string& name) { m_names[hwnd] = name; }
  void Clear() { m_entries.clear(); }
  const std::vector<wtTraceEntry>& Entries() const { return m_entries; }
  // "name MESSAGE" lines of named windows only; with only given, only those
  // messages.
  std::vector<std::string> Lines(const std::vector<UINT>& only = {}) const;

 private:
  std::vector<wtTraceEntry> m_entries;
  std::map<HWND, std::string> m_names;
  wcTraceHook m_previous;
};

// The name of a message ("WM_PAINT"), else its number in hexadecimal.
std::string wtMessageName(UINT message);

// Takes and dispatches messages (with TranslateMessage) until none is
// waiting, paint and due timers included; answers how many, or -1 when the
// limit was reached first (a window that never validates, a message that
// posts itself).
int wtPump(int limit = 100000);
