/*
 * Shows a picture, a label and an amount in a small window aligned to the right of the view's
 * heading, and animates the picture while calculations are pending. CreateDrawItems fills the draw
 * tree, and RefreshTexts fetches the texts and has Layout resize the window around them.
 * UpdateMonitor starts the animation timer when enough work is queued, and OnTimer steps through
 * the frames. The recalculated message refreshes the texts and stops the animation once the queue
 * is empty. OnDestroy undoes the timer and the window registration.
 */
#include "interviewui/view/ztrRefundMonitorControl.h"

#include <algorithm>
#include <memory>

#include "calc/zCalcQueue.h"
#include "formviews/ztfRefundMonitor.h"
#include "interviewui/resources/ztrScreenColors.h"
#include "interviewui/resources/ztrScreenFontSet.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrTextPane.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "shell/framework/zafApp.h"
#include "toolkit/zwdFlyover.h"

AFX_IMPLEMENT_DYNAMIC(ztrRefundMonitorControl, zwdControl)

AFX_BEGIN_MESSAGE_MAP(ztrRefundMonitorControl, zwdMonitorControl)
AFX_ON_WM_LBUTTONDOWN()
AFX_ON_WM_TIMER()
AFX_ON_WM_DESTROY()
AFX_ON_MESSAGE(ztrRefundMonitorControl::kMsgRecalculated, OnRecalculated)
AFX_ON_MESSAGE(ZWM_MONITORUPDATE, OnTipRequest)
AFX_END_MESSAGE_MAP()

namespace {

// The bitmap and the table that locates the frames in it must come from the same library.
zafResourceKey DefaultPictures() {
  HINSTANCE library = ztrNavigationLibrary();
  return zafResourceKey(ztrRefundMonitorControl::kPictureBitmap, library, ztrRefundMonitorControl::kPictureTable,
                        library);
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

ztrRefundMonitorControl::ztrRefundMonitorControl(ztrView* view) : ztrRefundMonitorControl(view, DefaultPictures()) {}

ztrRefundMonitorControl::ztrRefundMonitorControl(ztrView* view, const zafResourceKey& pictures)
    : m_view(view),
      m_pictures(pictures),
      m_labelItem(RECT{0, 2, 0, 0}, " ", zwdLogFont()),
      m_amountItem(RECT{0, 2, 0, 0}, " ", zwdLogFont()) {
  // The font is chosen once, here, and CreateDrawItems applies it to both texts. Arial 15 stands
  // in when there is no view or the view has no font set.
  if (view != nullptr && view->GetFontSet() != nullptr) m_font = view->GetFontSet()->GetLogFont(kFont);
  else m_font.Set("Arial", 15, true);
}

// The draw items are members of this object, so they must leave the root's child list before they
// are destroyed.
ztrRefundMonitorControl::~ztrRefundMonitorControl() {
  GetRootItem().RemoveChild(m_background.GetKey());
  GetRootItem().RemoveChild(m_picture.GetKey());
  GetRootItem().RemoveChild(m_labelItem.GetKey());
  GetRootItem().RemoveChild(m_amountItem.GetKey());
}

// Returns 0, or -1 if an item cannot be added to the tree. The background goes in before the
// picture and the texts that stand on it.
int ztrRefundMonitorControl::CreateDrawItems() {
  // The window list carries the form-recalculated message.
  if (zafApp* app = GetAppObject(); app != nullptr && app->RegisterWindow(this) == 0) m_registered = true;
  m_picture.SetBitmap(m_pictures);
  // The count is also the point at which OnTimer wraps round. Frames are numbered from 1.
  m_frames = m_pictures.CountTableEntries(kFrameKind);
  RECT first{};
  // The item takes the frame's size at the origin, and the source rectangle says which part of the
  // bitmap it shows. Layout later reads the picture's width and height from this item, so it has
  // to be sized before the texts are refreshed.
  if (m_frames > 0 && m_pictures.FindTableEntry(kFrameKind, &first, 1)) {
    m_picture.SetRect(RECT{0, 0, Width(first), Height(first)});
    m_picture.SetSourceRect(first);
  }
  const ztrScreenColors* colours = m_view != nullptr ? m_view->GetColors() : nullptr;
  for (zwdText* item : {&m_labelItem, &m_amountItem}) {
    zwdTextStyle& style = item->GetStyleOrDefault();
    style.SetText(" ");
    style.SetFont(m_font);
    style.SetBackMode(TRANSPARENT);
    style.SetFormat(DT_SINGLELINE | DT_NOPREFIX);
    if (colours != nullptr) {
      const ztrScreenColors::Ramp shades = colours->GetRamp(kShadeRamp);
      style.SetAntiAliasShades(shades.data(), 0);
    }
    item->SetRect(RECT{0, 2, 0, 0});
  }
  RecolourTexts();
  zwdDraw& root = GetRootItem();
  // The texts' colours are dark on light: the items stand on the light
  // tile of the interview's panes.
  if (const ztrScreenResources* set = ztrScreenResources::Get(); set != nullptr && set->GetTileKey() != nullptr) {
    m_background.SetTileImage(*set->GetTileKey());
    m_background.SetTransparent(false);
    if (root.AddChild(&m_background, false) != 0) return -1;
  }
  if (root.AddChild(&m_picture, false) != 0 || root.AddChild(&m_labelItem, false) != 0 ||
      root.AddChild(&m_amountItem, false) != 0)
    return -1;
  (void)AddFlyoverTool(m_hWnd, kDefaultTip, ztrNavigationLibrary(), static_cast<std::uint16_t>(GetDlgCtrlID()),
                       kZwdTipWrap, nullptr, 500, nullptr, nullptr);  // without a tip owner there is no tip
  RefreshTexts(false);
  return 0;
}

// Touches nothing but the colours, so it can be repeated without disturbing the texts or their
// places. Without the view's colours a fixed pair is used.
void ztrRefundMonitorControl::RecolourTexts() {
  const ztrScreenColors* colours = m_view != nullptr ? m_view->GetColors() : nullptr;
  for (zwdText* item : {&m_labelItem, &m_amountItem}) {
    zwdTextStyle& style = item->GetStyleOrDefault();
    if (colours != nullptr) style.SetPaletteColor(colours->GetRamp(kTextRamp));
    else style.SetColors(RGB(255, 255, 255), RGB(0, 0, 0));
    item->Invalidate();
  }
}

// A result of 0 from FetchTexts clears both texts, and Layout then gives them no width. Layout
// runs in either case; the flag decides only whether the whole tree is redrawn afterwards.
void ztrRefundMonitorControl::RefreshTexts(bool relayout) {
  std::string label, amount;
  if (FetchTexts(&label, &amount) != 0) {
    m_label = label;
    m_amount = amount;
  } else {
    m_label.clear();
    m_amount.clear();
  }
  m_labelItem.GetStyleOrDefault().SetText(m_label);
  m_amountItem.GetStyleOrDefault().SetText(m_amount);
  Layout();
  if (relayout) GetRootItem().Invalidate();
}

// With a gap of 4, a picture 32 wide, a label of 60 and an amount of 50, the width is 154: the
// amount spans 100 to 150, the label 36 to 96 and the picture 0 to 32.
void ztrRefundMonitorControl::Layout() {
  SIZE label{0, 0}, amount{0, 0};
  if (!m_label.empty()) (void)m_labelItem.GetStyleOrDefault().Measure(&label);  // unmeasured: no room
  if (!m_amount.empty()) (void)m_amountItem.GetStyleOrDefault().Measure(&amount);
  const int picture = Width(m_picture.GetRect());
  const int width = amount.cx + label.cx + picture + 3 * kGap;
  const int height = std::max(Height(GetRootItem().GetRect()), Height(m_picture.GetRect()));
  if (m_hWnd != nullptr) {
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates, hence the conversion. The vertical place is kept; x is recomputed from the
    // right edge of the heading area, so the window grows to the left.
    RECT place{};
    GetWindowRect(&place);
    POINT corner{place.left, place.top};
    if (HWND parent = ::GetParent(m_hWnd)) ::ScreenToClient(parent, &corner);
    if (m_view != nullptr) corner.x = m_view->GetHeadingArea().right - width - kHeadingMargin;
    ::SetWindowPos(m_hWnd, nullptr, corner.x, corner.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Has to follow the move, because the tile origin is worked out from the window's new place in
  // its parent.
  FitBackground(width, height);
  // Packed from the right: amount, label, picture.
  const int amountRight = width - kGap;
  m_amountItem.SetRect(RECT{amountRight - amount.cx, 2, amountRight, 2 + amount.cy});
  const int labelRight = amountRight - amount.cx - kGap;
  m_labelItem.SetRect(RECT{labelRight - label.cx, 2, labelRight, 2 + label.cy});
  const int pictureRight = labelRight - label.cx - kGap;
  // Only the horizontal place changes; top and bottom are carried over.
  const RECT old = m_picture.GetRect();
  m_picture.SetRect(RECT{pictureRight - picture, old.top, pictureRight, old.bottom});
  // The view's heading stops short of the monitor's new place.
  if (m_view != nullptr && m_hWnd != nullptr) m_view->FitHeadingText();
}

int ztrRefundMonitorControl::FetchTexts(std::string* label, std::string* amount) {
  return GetRefundText(label, amount);
}

int ztrRefundMonitorControl::FetchTipText(std::string* text) { return GetMonitorText(text); }

void ztrRefundMonitorControl::FitBackground(int width, int height) {
  m_background.SetRect(RECT{0, 0, width, height});
  if (m_hWnd == nullptr || ::GetParent(m_hWnd) == nullptr) return;
  POINT corner{0, 0};
  ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), &corner, 1);
  // The origin is the negated window position, which keeps the pattern fixed to the parent however
  // the window moves. At (300, 10) it is -300 across and kPatternTop - 10 down.
  m_background.SetTileOrigin(-corner.x, ztrScrollingTextPane::kPatternTop - corner.y);
}

// Without a queue nothing counts as pending, so no animation starts and a running one stops at the
// next recalculated message.
std::uint16_t ztrRefundMonitorControl::PendingCalculations() {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  return queue != nullptr ? queue->CountPending(nullptr) : 0;
}

// The caller owns the counter. The queue is looked at once in kIdleRounds calls, and the animation
// starts when more than kBusyThreshold calculations wait and none is running yet.
void ztrRefundMonitorControl::UpdateMonitor(std::uint32_t* idleCounter) {
  if (++*idleCounter < kIdleRounds) return;
  *idleCounter = 0;
  if (m_animating != 0 || PendingCalculations() <= kBusyThreshold) return;
  m_animating = 1;
  if (m_hWnd != nullptr) (void)SetTimer(kAnimationTimer, kAnimationPeriod);
}

void ztrRefundMonitorControl::ShowFrame(int frame) {
  RECT source{};
  if (!m_pictures.FindTableEntry(kFrameKind, &source, frame)) return;  // no such frame: nothing changes
  m_picture.SetSourceRect(source);
  m_picture.Invalidate();
}

void ztrRefundMonitorControl::OnTimer(UINT_PTR id) {
  if (id != kAnimationTimer) return;
  // With four frames the sequence runs 2, 3, 4, 1 after StopAnimation has left the number at 1.
  if (++m_frame > m_frames) m_frame = 1;
  ShowFrame(m_frame);
}

// Puts the picture back on its first frame, so it does not rest on whichever frame the last tick
// showed.
void ztrRefundMonitorControl::StopAnimation() {
  if (m_hWnd != nullptr) (void)KillTimer(kAnimationTimer);
  m_animating = 0;
  m_frame = 1;
  ShowFrame(1);
}

LRESULT ztrRefundMonitorControl::OnRecalculated(WPARAM, LPARAM) {
  // Stopping waits for an empty queue, not merely for one below the starting threshold, so the
  // picture does not flicker on and off around that limit.
  if (m_animating != 0 && PendingCalculations() == 0) StopAnimation();
  RefreshTexts(true);
  return 0;
}

LRESULT ztrRefundMonitorControl::OnTipRequest(WPARAM wParam, LPARAM) {
  // The message names the control it is meant for by id; 0 is returned for another control and
  // when there is no text to show.
  if (static_cast<int>(wParam) != GetDlgCtrlID()) return 0;
  std::string text;
  if (FetchTipText(&text) == 0 || text.empty()) return 0;
  // The record of this control takes the text in place, so that the tip
  // about to show reads it.
  auto tool = std::make_unique<zwdFlyoverTool>();
  // Window and control id identify the tool that CreateDrawItems registered under the same pair.
  // Ownership of the record passes to SendFlyoverTool.
  tool->window = m_hWnd;
  tool->controlId = static_cast<std::uint16_t>(wParam);
  GetClientRect(&tool->rect);
  tool->hasText = true;
  tool->text = text;
  tool->flags = kZwdTipWrap | kZwdTipFixedFont;
  return SendFlyoverTool(GetFlyoverOwner(m_hWnd), std::move(tool));
}

// The command is posted, not sent, so the click is finished before the main window acts on it.
// Without a main window the click does nothing.
void ztrRefundMonitorControl::OnLButtonDown(UINT, POINT) {
  if (HWND main = afxGetApp() != nullptr ? afxGetApp()->GetMainWnd() : nullptr)
    ::PostMessage(main, WM_COMMAND, kCmdTaxSummary, 0);
}

// The timer is killed and the registration withdrawn before the base class handles the message.
// m_registered limits the second step to a window that was really entered in the list, and
// clearing it keeps that from happening twice.
void ztrRefundMonitorControl::OnDestroy() {
  if (m_animating != 0) (void)KillTimer(kAnimationTimer);
  m_animating = 0;
  if (m_registered) {
    if (zafApp* app = GetAppObject()) app->UnregisterWindow(this);
    m_registered = false;
  }
  zwdMonitorControl::OnDestroy();
}
