/*
 * Connects the calculation engine to the program's user interface. ztfEngineCallbacks packs the
 * message box, the beep and the input test into one record for the engine environment. The input
 * test first obeys the switch read through CalcGetInputCheck, and EngineMessageHandler suspends
 * the application's idle work while its box is up.
 */
#include "shell/app/ztfEngineCallbacks.h"

#include "calc/zCalcQueue.h"
#include "platform/winctl/winctl.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/zafMessageBox.h"

namespace {

std::uint32_t StyleOfLevel(std::uint16_t level) {
  switch (level) {
    case 0:
    case 10: return MB_ICONINFORMATION | MB_OK;
    case 20:
    case 30: return MB_ICONQUESTION | MB_OKCANCEL;
    case 40: return MB_ICONQUESTION | MB_YESNO;
    case 50: return MB_ICONSTOP | MB_YESNOCANCEL;
    default: return MB_OK;
  }
}

// PM_NOREMOVE leaves the message in the queue, so the window it is meant for still receives it.
bool Waiting(UINT first, UINT last) {
  MSG msg;
  return PeekMessage(&msg, nullptr, first, last, PM_NOREMOVE | PM_NOYIELD) != 0;
}

}  // namespace

std::uint16_t EngineMessageHandler(zbsStatus* status, const char* text, const char*, std::uint16_t level,
                                   std::uint16_t defaultAnswer) {
  if (status != nullptr && *status != 0) return defaultAnswer;
  ztfApp* app = GetTaxApp();
  // The modal box runs a message loop of its own while the engine waits for the answer; each
  // suspend here is paired with the ResumeIdle after the box closes.
  if (app != nullptr) app->SuspendIdle();
  zafMessageBox box(text != nullptr ? text : "", StyleOfLevel(level) | MB_TASKMODAL);
  const int result = box.DoModal();
  if (app != nullptr) app->ResumeIdle();
  switch (result) {
    case IDOK:
    case IDYES: return 1;
    case IDNO: return 0;
    case IDCANCEL: return 0xFFFF;
    default: return 0xFFFE;
  }
}

void EngineBeep() { MessageBeep(MB_OK); }

std::uint16_t UserInputPending() {
  if (CalcGetInputCheck() == 0) return 0;
  const bool waiting = Waiting(WM_KEYDOWN, 0x108) || Waiting(WM_MOUSEMOVE, WM_MOUSEMOVE) ||
                       Waiting(WM_LBUTTONDOWN, WM_LBUTTONDOWN) || Waiting(WM_NCMOUSEMOVE, WM_NCMOUSEMOVE) ||
                       Waiting(WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN);
  return waiting ? 1 : 0;
}

bool CalcIsIdle() {
  ztfApp* app = GetTaxApp();
  zCalcQueue* queue = app != nullptr ? app->GetCalcQueue() : nullptr;
  // No application or no queue counts as idle.
  return queue == nullptr || queue->CountPending(nullptr) == 0;
}

zbsEngineCallbacks ztfEngineCallbacks() {
  zbsEngineCallbacks callbacks;
  callbacks.message = EngineMessageHandler;
  callbacks.beep = EngineBeep;
  callbacks.inputPending = UserInputPending;
  return callbacks;
}
