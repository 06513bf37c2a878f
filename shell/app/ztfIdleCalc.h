// Recalculation in idle time: one step of the calculation queue per idle
// moment, every registered window told of each form calculated, and a wait
// for a fully calculated return behind a progress window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/status.h"
#include "platform/wincore/wincore.h"

// Sent to the registered windows with the form just calculated (lParam; 0
// when nothing is pending any more).
inline constexpr UINT ZWM_FORMCALCULATED = 0x84D;
// Posted to the main window when an idle step leaves nothing pending.
inline constexpr UINT ZWM_IDLEWAKE = 0x851;
// The wait's text "... is completing calculations for your return." and the
// threshold and minimum time its callers pass.
inline constexpr std::uint16_t kIdsCompletingCalculations = 10546;
inline constexpr std::uint16_t kBusyWaitThreshold = 25;
inline constexpr std::uint16_t kBusyWaitNever = 0xFFFF;
inline constexpr DWORD kBusyWaitMinimumMs = 500;
// The wait's icons: kBusyFirstIcon .. kBusyFirstIcon + 5 in turn.
inline constexpr std::uint16_t kBusyFirstIcon = 10001;

// The progress window of the wait (the toolkit's status window).
class ztfBusyWindow {
 public:
  virtual ~ztfBusyWindow() = default;
  virtual void SetRange(std::uint32_t range) = 0;
  virtual void SetPosition(std::uint32_t position) = 0;
  virtual void SetIcon(std::uint16_t iconId) = 0;
  virtual void Close() = 0;
};
// Opens the progress window with the text id; installed at start-up. Without
// one the wait shows nothing.
using ztfBusyWindowMaker = std::function<std::unique_ptr<ztfBusyWindow>(std::uint16_t textId)>;
ztfBusyWindowMaker ztfSetBusyWindowMaker(ztfBusyWindowMaker maker);
bool ztfHasBusyWindowMaker();

// One calculation step (runThrough: the step ignores the stop test). True
// while work is pending; zta::kCalcRunning when a step is already running.
bool CalcRunPending(zbsStatus* status, std::uint16_t runThrough);
// Drains the queue: silently below the threshold of pending entries, else
// behind the progress window, which stays at least minimumMs.
void CalcBusyWait(zbsStatus* status, std::uint16_t threshold = kBusyWaitThreshold,
                  std::uint16_t textId = kIdsCompletingCalculations, DWORD minimumMs = kBusyWaitMinimumMs);
// Whether a step is inside the queue now.
bool CalcIsRunning();

// The interrupt switch of UserInputPending: on at start and at each step;
// the interview screens turn it off while they handle an event.
void CalcSetInputCheck(std::uint32_t on);
std::uint32_t CalcGetInputCheck();
