/*
 * Dresses the base class's error list with a button bar, a tiled background and a header that
 * counts the errors. OnLayoutLoaded creates the bar and calls Arrange, which OnSize calls again
 * for later sizes; it places the list by the margins the base class holds. Erasing paints the
 * background from temporary draw items. The header is worked out from the snapshot and the
 * calculation queue each time UpdateHeader runs.
 */
#include "interviewui/view/znvFormErrorsView.h"

#include <algorithm>
#include <new>

#include "calc/zCalcQueue.h"
#include "foundation/alloc.h"
#include "interviewui/view/ztrButtonBar.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxGdi.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdFrameItems.h"
#include "toolkit/zwdListBox.h"

AFX_IMPLEMENT_DYNAMIC(znvFormErrorsView, zweErrorSummaryView)

AFX_BEGIN_MESSAGE_MAP(znvFormErrorsView, zweErrorSummaryView)
AFX_ON_WM_SIZE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_CONTROL(LBN_SELCHANGE, zweErrorSummaryView::kList, OnListChange)
AFX_END_MESSAGE_MAP()

namespace {

std::uint16_t PendingCalculations() {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  return queue != nullptr ? queue->CountPending(nullptr) : 0;
}

}  // namespace

znvFormErrorsView::znvFormErrorsView(zbsStatus* status, zweErrorSummaryView** slot, zafDocument* owner,
                                     znvErrorSummary* snapshot)
    : zweErrorSummaryView(status, slot, owner, snapshot, kLayout, kMenu) {}

znvFormErrorsView::~znvFormErrorsView() = default;

std::string znvFormErrorsView::HeaderText(int errors, std::uint16_t pending) {
  // Pending calculations are tested first, so a count of 0 is not reported as "no errors" while
  // results are still outstanding.
  if (pending != 0) return zafLoadText(kIdsPending);
  if (errors == 0) return zafLoadText(kIdsNoErrors);
  if (errors == 1) return zafLoadText(kIdsOneError);
  const std::string format = zafLoadText(kIdsSomeErrors);
  // The number is spliced in rather than formatted, so other percent signs in the text do no harm:
  // "%d errors" with 3 gives "3 errors". A text without %d is returned as it is.
  const std::size_t at = format.find("%d");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + std::to_string(errors) + format.substr(at + 2);
}

void znvFormErrorsView::UpdateHeader() {
  HWND header = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, kHeader) : nullptr;
  if (header == nullptr) return;
  // Without a snapshot the count is taken as 0.
  const int errors = GetSnapshot() != nullptr ? GetSnapshot()->GetCount() : 0;
  ::SetWindowText(header, HeaderText(errors, PendingCalculations()).c_str());
  ::InvalidateRect(header, nullptr, TRUE);
}

bool znvFormErrorsView::OnLayoutLoaded() {
  const bool loaded = zweErrorSummaryView::OnLayoutLoaded();
  auto* bar = zbs::New<ztrButtonBar>(nullptr).release();  // deletes itself with its window
  if (bar != nullptr && bar->Create(this, ztrButtonBar::kBarId)) {
    m_bar = bar;
    HINSTANCE library = ztrNavigationLibrary();
    (void)m_bar->AddButton({kPrint, zafResourceKey(kPrintBitmap, library, 0, library), kPrintTip});
    (void)m_bar->AddButton({kClose, zafResourceKey(kCloseBitmap, library, kButtonTable, library), kCloseTip});
    ::ShowWindow(m_bar->m_hWnd, SW_SHOW);
  } else if (bar != nullptr && bar->GetSafeHwnd() == nullptr) {
    // Creation failed before there was a window, so the bar cannot delete itself with one and must
    // be freed here.
    delete bar;
  }
  // Arranging with the current size places and captions the new bar without waiting for a size
  // message.
  RECT client{};
  GetClientRect(&client);
  Arrange(client.right, client.bottom);
  if (zwdNumberedListBox* list = GetList(); list != nullptr && list->m_hWnd != nullptr)
    (void)AddFlyoverTool(list->m_hWnd, kListTip, ztrNavigationLibrary(), kList, kZwdTipWrap, nullptr, 500, nullptr,
                         nullptr);  // without a tip owner the list has no tip
  return loaded;
}

void znvFormErrorsView::Arrange(int cx, int cy) {
  // An empty size or a minimised frame leaves the last arrangement standing.
  if (cx <= 0 || cy <= 0) return;
  if (afxFrameWnd* frame = GetParentFrame(); frame != nullptr && frame->m_hWnd != nullptr && ::IsIconic(frame->m_hWnd))
    return;
  if (m_bar != nullptr && m_bar->m_hWnd != nullptr) {
    ::SetWindowPos(m_bar->m_hWnd, nullptr, 0, 0, cx, ztrButtonBar::kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // The caption is set at the first arrangement that has a bar; later sizes do not renew it.
    if (!m_captionSet) {
      (void)m_bar->SetCaption(GetCaption().c_str(), true);
      m_captionSet = true;
    }
  }
  zwdNumberedListBox* list = GetList();
  if (list != nullptr && list->m_hWnd != nullptr) {
    // The right and bottom margins count from the window's far edges: width 600, left 10 and right
    // margin 15 give a list 575 wide.
    const zwdWindowPlacement& l = GetListPlacement();
    ::MoveWindow(list->m_hWnd, l.left, l.top, std::max(0, cx - l.left - l.rightMargin),
                 std::max(0, cy - l.top - l.bottomMargin), TRUE);
  }
  Invalidate();
}

void znvFormErrorsView::OnSize(UINT type, int cx, int cy) {
  zweErrorSummaryView::OnSize(type, cx, cy);
  Arrange(cx, cy);
}

BOOL znvFormErrorsView::OnEraseBkgnd(HDC dc) {
  zwdNumberedListBox* list = GetList();
  const ztrScreenResources* set = ztrScreenResources::Get();
  // Returning 1 tells Windows that no further erasing is needed; this holds for both exits.
  if (m_bar == nullptr || list == nullptr || list->m_hWnd == nullptr || set == nullptr) return 1;
  RECT client{};
  GetClientRect(&client);
  zwdDraw root;
  root.SetOwner(m_hWnd);
  root.SetRect(client);
  zwdTile tile;
  tile.SetTileImage(*set->GetTileKey());
  tile.SetRect(client);
  zwdPanel panel;
  if (root.AddChild(&tile, false) == 0) {
    if (tile.AddChild(&panel, false) == 0 && !panel.Setup(list->m_hWnd, *set->GetBackgroundKey()))
      tile.RemoveChild(panel.GetKey());  // no frame pieces: the tile alone
    root.DrawInto(afxDC::FromHandle(dc), client);
    // The draw items are locals added with false, so they are detached, the inner one first,
    // before they go out of scope.
    tile.RemoveChild(panel.GetKey());
    root.RemoveChild(tile.GetKey());
  }
  return 1;
}

// A change of selection is enough to go to the error. The index is stored before OnGoTo, so
// GetSelectedError already gives the new choice while that runs.
void znvFormErrorsView::OnListChange() {
  OnListSelect();
  m_selectedError = GetSelectedIndex();
  OnGoTo();
}
