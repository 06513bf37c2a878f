/*
 * Turns zoom commands into zoom calls on page views and keeps the document-wide choice in two
 * preference settings. One target works on the single view it is bound to; the other walks a
 * document's form windows and then stores its choice as a pair of numbers. Its check marks and
 * zfmApplySavedMagnification read that pair back. Fit is stored as 100 and 100, a percentage as
 * itself and 0, so readers and writers of the pair must agree on this form.
 */
#include "formviews/zfmMagnify.h"

#include <string>

#include "formviews/ztfDocument.h"
#include "formviews/zweFormView.h"
#include "formviews/zwePageView.h"
#include "platform/afx/afxCmdTarget.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafResString.h"

namespace {

// Indexed by a command's distance from the first id of its range, so the order must follow the
// ids: 12203 is 3 past 12200 and gives 100. Entry 0 belongs to Fit.
constexpr std::uint16_t kZooms[] = {0, 60, 80, 100, 120, 140, 160, 180, 200};

// The two [Preferences] settings, read.
struct SavedZoom {
  SavedZoom()
      : section(zafLoadText(kIdsPreferences)),
        x("", section.c_str(), zafLoadText(kIdsMagnifyScaleX).c_str(), kIdsMagnifyScaleXDefault),
        y("", section.c_str(), zafLoadText(kIdsMagnifyScaleY).c_str(), kIdsMagnifyScaleYDefault) {}
  void Store(std::uint16_t scaleX, std::uint16_t scaleY) {
    x.SetNumber(scaleX);
    (void)x.Write();  // a setting that cannot be written is chosen again next time
    y.SetNumber(scaleY);
    (void)y.Write();  // as above
  }
  // Must stay declared before x and y: members are built in this order, and both settings are
  // given its text.
  std::string section;
  zafIniSetting x;
  zafIniSetting y;
};

}  // namespace

std::uint16_t zfmZoomOfCommand(UINT id) {
  if (id >= kZfmCmdFit && id <= kZfmCmdZoomLast) return kZooms[id - kZfmCmdFit];
  if (id >= kZfmCmdFitAll && id <= kZfmCmdZoomAllLast) return kZooms[id - kZfmCmdFitAll];
  return 0;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zfmCmdMagnifyForm, zafNamedTarget)
AFX_ON_COMMAND_RANGE(kZfmCmdFit, kZfmCmdZoomLast, OnZoom)
AFX_ON_UPDATE_COMMAND_UI_RANGE(kZfmCmdFit, kZfmCmdZoomLast, OnUpdateZoom)
AFX_END_MESSAGE_MAP()

zfmCmdMagnifyForm::zfmCmdMagnifyForm(zwePageView* view) : zafNamedTarget("zfmCmdMagnifyForm"), m_view(view) {}

bool zfmCmdMagnifyForm::IsCurrentZoom(UINT id) const {
  if (m_view == nullptr) return false;
  // Fit and the 100 percent command both expect a zoom of 100; the height fit, 100 or 0, tells
  // them apart.
  if (id == kZfmCmdFit) return m_view->GetZoom() == 100 && m_view->GetHeightFit() == 100;
  return m_view->GetZoom() == zfmZoomOfCommand(id) && m_view->GetHeightFit() == 0;
}

void zfmCmdMagnifyForm::OnZoom(UINT id) {
  if (m_view == nullptr) return;
  if (id == kZfmCmdFit)
    m_view->SetFitZoom(true);
  else
    m_view->SetZoom(zfmZoomOfCommand(id), true);
}

void zfmCmdMagnifyForm::OnUpdateZoom(afxCmdUI* ui) {
  ui->Enable(true);
  ui->SetCheck(IsCurrentZoom(ui->m_nID) ? 1 : 0);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zfmCmdMagnifyAllForm, zafNamedTarget)
AFX_ON_COMMAND_RANGE(kZfmCmdFitAll, kZfmCmdZoomAllLast, OnZoom)
AFX_ON_UPDATE_COMMAND_UI_RANGE(kZfmCmdFitAll, kZfmCmdZoomAllLast, OnUpdateZoom)
AFX_END_MESSAGE_MAP()

zfmCmdMagnifyAllForm::zfmCmdMagnifyAllForm(ztfDocument* document)
    : zafNamedTarget("zfmCmdMagnifyAllForm"), m_document(document) {}

zbsStatus zfmCmdMagnifyAllForm::ZoomAll(UINT id) {
  if (m_document == nullptr) return 0;
  const bool fit = id == kZfmCmdFitAll;
  const std::uint16_t percent = zfmZoomOfCommand(id);
  zbsStatus status = 0;
  for (afxView* window : m_document->GetFormWindows()) {
    auto* view = dynamic_cast<zwePageView*>(window);
    if (view == nullptr) continue;
    if (fit) {
      view->SetFitZoom(true);
      continue;
    }
    auto* form = dynamic_cast<zweFormView*>(view);
    // Only percentages pass over fixed windows, since the fit branch has already moved on to the
    // next window.
    if (form != nullptr && form->GetContextMenuId() == kZfmFixedFormMenu) continue;
    view->SetZoom(percent, true);
  }
  SavedZoom saved;
  if (fit)
    saved.Store(100, 100);
  else
    saved.Store(percent, 0);
  return status;
}

void zfmCmdMagnifyAllForm::OnZoom(UINT id) { (void)ZoomAll(id); }  // the zooms set cannot fail

void zfmCmdMagnifyAllForm::OnUpdateZoom(afxCmdUI* ui) {
  if (m_document == nullptr || m_document->GetFormWindows().empty()) {
    ui->Enable(false);
    return;
  }
  ui->Enable(true);
  SavedZoom saved;
  // The marks follow the stored pair and not the windows: 140 and 0 check command 12239, even if
  // one view was since zoomed alone.
  const int x = saved.x.GetInt(), y = saved.y.GetInt();
  if (ui->m_nID == kZfmCmdFitAll)
    ui->SetCheck(x == 100 && y == x ? 1 : 0);
  else
    ui->SetCheck(x == zfmZoomOfCommand(ui->m_nID) && y == 0 ? 1 : 0);
}

void zfmApplySavedMagnification(zwePageView* view) {
  if (view == nullptr) return;
  SavedZoom saved;
  if (saved.y.GetInt() == 100) {
    view->SetFitZoom(true);
    return;
  }
  const int x = saved.x.GetInt();
  // The range is tested before the cast to 16 bits, which would turn 65537 into 1. A stored 0 or
  // 1200 gives 100.
  view->SetZoom(static_cast<std::uint16_t>(x > 0 && x <= 1000 ? x : 100), true);
}
