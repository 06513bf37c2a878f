/*
 * Builds the icon strip of one reference item while the control is constructed, and leaves the
 * control without a window when the item, the pane or the reference text is missing.
 */
#include "interviewui/questions/ztrRefIconItemControl.h"

#include <string>

#include "foundation/alloc.h"
#include "interview/zinTextItems.h"
#include "interviewui/view/zmmRefIconCtrl.h"

ztrRefIconItemControl::ztrRefIconItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                             std::uint16_t*)
    : ztrWindowItemControl(status, dialog, index) {
  if (*status != 0) return;
  auto* item = dynamic_cast<zinItem1411*>(GetItem());
  afxWnd* pane = GetPane();
  if (item == nullptr || pane == nullptr || pane->GetSafeHwnd() == nullptr) return;
  zbsString reference;
  zbsString topic;
  if (item->SplitReferenceText(reference, topic) != 0) {
    *status = zbs::kNoMemory;
    return;
  }
  const auto text = [](const zbsString& s) { return std::string(s.GetText() != nullptr ? s.GetText() : ""); };
  // Without a reference there is nothing to point to.
  if (text(reference).empty()) return;
  auto strip = zbs::New<zmmRefIconCtrl>(status, text(reference), text(topic), text(item->GetSecondText()), pane);
  if (strip == nullptr) return;
  // Created with an empty rectangle and without WS_VISIBLE, so it stays unseen until it is placed
  // and shown. When creation fails, the unique_ptr deletes the strip and the status stays 0.
  if (!strip->CreateEx(0, afxRegisterWndClass(0), "", kStyle, RECT{0, 0, 0, 0}, pane->m_hWnd, kWindowId)) return;
  SetWindow(strip.release());
}

ztrRefIconItemControl::~ztrRefIconItemControl() = default;

