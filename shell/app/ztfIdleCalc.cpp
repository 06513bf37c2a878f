/*
 * Steps the calculation queue and tells the registered windows what was calculated. CalcRunPending
 * does one step: g_calcRunning keeps a second step from starting inside it, the calculated form is
 * broadcast, and 0 follows once the queue is empty. CalcBusyWait repeats that step until it
 * returns false, behind a progress window when enough entries wait and a maker is installed. The
 * switch g_inputCheck decides whether waiting input is reported to the engine.
 */
#include "shell/app/ztfIdleCalc.h"

#include <algorithm>

#include "calc/zCalcQueue.h"
#include "returnmodel/model/ztfForm.h"
#include "shell/app/status.h"
#include "shell/app/ztfApp.h"

namespace {

std::uint16_t g_calcRunning = 0;
std::uint32_t g_inputCheck = 1;

// The form kind of supporting details, whose parent repaints too.
constexpr std::uint16_t kDetailsFormKind = 8;

ztfBusyWindowMaker& BusyWindowMaker() {
  static ztfBusyWindowMaker maker;
  return maker;
}

zCalcQueue* Queue() {
  ztfApp* app = GetTaxApp();
  return app != nullptr ? app->GetCalcQueue() : nullptr;
}

std::uint16_t PendingCount() {
  zCalcQueue* queue = Queue();
  return queue != nullptr ? queue->CountPending(nullptr) : 0;
}

void Broadcast(LPARAM form) {
  if (zafApp* app = GetAppObject()) app->BroadcastMessage(ZWM_FORMCALCULATED, 0, form, 0);
}

void RedrawMain() {
  zafApp* app = GetAppObject();
  HWND main = app != nullptr ? app->GetMainWnd() : nullptr;
  if (main != nullptr) RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
}

// Six icons in a ring: 10001 gives 10002, and 10006 gives 10001 again.
std::uint16_t NextIcon(std::uint16_t icon) {
  return icon + 1 < kBusyFirstIcon + 6 ? static_cast<std::uint16_t>(icon + 1) : kBusyFirstIcon;
}

}  // namespace

ztfBusyWindowMaker ztfSetBusyWindowMaker(ztfBusyWindowMaker maker) {
  ztfBusyWindowMaker previous = std::move(BusyWindowMaker());
  BusyWindowMaker() = std::move(maker);
  return previous;
}

bool ztfHasBusyWindowMaker() { return static_cast<bool>(BusyWindowMaker()); }

bool CalcIsRunning() { return g_calcRunning != 0; }
void CalcSetInputCheck(std::uint32_t on) { g_inputCheck = on; }
std::uint32_t CalcGetInputCheck() { return g_inputCheck; }

bool CalcRunPending(zbsStatus* status, std::uint16_t runThrough) {
  // Set before the checks, so even a refused call turns the switch back on.
  g_inputCheck = 1;
  // An error the caller already holds is kept; kCalcRunning goes only into a clear status.
  if (g_calcRunning != 0 && *status == 0) *status = zta::kCalcRunning;
  if (*status != 0) return false;
  zCalcQueue* queue = Queue();
  if (queue == nullptr) return false;
  // Nothing pending: no step and no notice. The notice that the queue ran
  // empty tells windows that a calculation ended; one sent with nothing
  // calculated would make them refill and reselect on every idle pass.
  if (queue->CountPending(nullptr) == 0) return false;
  ztfFormBase* form = nullptr;
  // The step counts as running until its windows have heard of it: a window
  // that waits for the queue from its handler must not start a step.
  g_calcRunning = 1;
  *status = queue->Calculate(&form, 0, runThrough);
  if (form != nullptr) {
    Broadcast(reinterpret_cast<LPARAM>(form));
    ztfForm* concrete = ztfForm::AsForm(form);
    if (concrete != nullptr && concrete->GetKind() == kDetailsFormKind && concrete->GetParent() != nullptr) {
      Broadcast(reinterpret_cast<LPARAM>(concrete->GetParent()));
    }
  }
  // Counted after the form notices, so entries queued by their handlers are included.
  const bool pending = queue->CountPending(nullptr) != 0;
  if (!pending) Broadcast(0);
  g_calcRunning = 0;
  if (pending) {
    g_inputCheck = 1;
    // A failed step returns false even with entries left, which ends the loops in CalcBusyWait
    // instead of repeating the failure.
    return *status == 0;
  }
  return false;
}

void CalcBusyWait(zbsStatus* status, std::uint16_t threshold, std::uint16_t textId, DWORD minimumMs) {
  if (g_calcRunning != 0 && *status == 0) *status = zta::kCalcRunning;
  if (*status != 0) return;
  RedrawMain();
  const std::uint16_t pending = PendingCount();
  std::unique_ptr<ztfBusyWindow> window;
  if (pending >= threshold && BusyWindowMaker()) window = BusyWindowMaker()(textId);
  if (!window) {
    while (CalcRunPending(status, 1)) {
    }
    RedrawMain();
    return;
  }
  const DWORD start = GetTickCount();
  std::uint32_t range = pending;
  std::uint16_t lastPending = pending;
  std::uint16_t icon = kBusyFirstIcon;
  std::uint32_t counter = 0;
  window->SetRange(range + 3);
  window->SetIcon(icon);
  bool more = true;
  while (more) {
    const std::uint16_t now = PendingCount();
    // Only a rising count widens the range: 30 entries at first, then 28, then 33 give 30 + 5 =
    // 35.
    if (now > lastPending) range += now - lastPending;
    lastPending = now;
    // The position counts steps, not finished entries, and may pass the range: with a range of 35
    // and a counter of 40, the window gets 40 rather than 38.
    window->SetRange(std::max<std::uint32_t>(range + 3, counter));
    if (counter % 15 == 0 && counter != 0) window->SetIcon(icon = NextIcon(icon));
    window->SetPosition(counter++);
    more = CalcRunPending(status, 1);
  }
  const bool turnIcons = counter % 15 == 0;
  // The unsigned subtraction stays right when the tick count wraps. The last sleep is cut to the
  // time left: at 470 of 500 ms it is 30 ms.
  for (DWORD elapsed = GetTickCount() - start; elapsed < minimumMs; elapsed = GetTickCount() - start) {
    window->SetRange(minimumMs + 3);
    window->SetPosition(elapsed);
    if (turnIcons) window->SetIcon(icon = NextIcon(icon));
    wcSleep(std::min<DWORD>(50, minimumMs - elapsed));
  }
  window->SetIcon(NextIcon(icon));
  window->SetRange(100);
  window->SetPosition(100);
  window->Close();
  RedrawMain();
}
