/*
 * Shows the user how a filing is getting on, and afterwards lists the replies that came back. The
 * progress dialog registers itself in the shared filing state once its window exists, and a plain
 * callback finds it there to move the bar. While a return is being saved, an observer turns the
 * return's events into calls on the same progress interface. The reply dialog is separate: it runs
 * modally, fills a list and a text box from replies it does not own, and prints from the list.
 */
#include "efile/filing/zcmEFileDialogs.h"

#include "efile/filing/status.h"
#include "platform/afx/afxDC.h"
#include "platform/winres/winres.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "toolkit/zwdListBox.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdStatus.h"
#include "toolkit/zwdTextImage.h"

namespace {

constexpr const char* kProductModuleName = "TPRW98.DLL";
constexpr COLORREF kTransparent = RGB(255, 0, 255);
// Each step picture: the inactive frame, then the active one.
constexpr int kInactive = 0;
constexpr int kActive = 1;
constexpr int kStepFrames = 2;
constexpr COLORREF kBarColour = RGB(0, 0, 128);
constexpr const char* kRowGap = "  ";
constexpr const char* kTextLineEnd = "\r\n";

HINSTANCE ProductModule() { return GetModuleHandleByName(kProductModuleName); }

}  // namespace

// ---------------------------------------------------------------------------
zcmEFileProgressDialog::zcmEFileProgressDialog(const std::string& title, const std::string& fileName)
    : zefProgressDialog(kTemplate, title), m_statusLine(fileName) {}

// The shared pointer is cleared only if it still names this dialog, so a dialog opened later keeps
// its registration. The bar is a child window and goes before its parent, while its handle is
// still valid.
zcmEFileProgressDialog::~zcmEFileProgressDialog() {
  zefFilingState& state = zefGetFilingState();
  if (state.progress == this) state.progress = nullptr;
  if (m_bar && m_bar->m_hWnd != nullptr && ::IsWindow(m_bar->m_hWnd)) m_bar->DestroyWindow();
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

bool zcmEFileProgressDialog::Open(afxWnd* parent) {
  // The guard must be in place before Create, which looks up the template among the product
  // module's resources.
  zwdResourceModuleGuard product(ProductModule());
  if (!Create(kTemplate, parent)) return false;
  // Registered only after Create succeeds, so a failed Open leaves the filing state as it was.
  zefGetFilingState().progress = this;
  ::ShowWindow(m_hWnd, SW_SHOW);
  return true;
}

bool zcmEFileProgressDialog::OnInitDialog() {
  zefProgressDialog::OnInitDialog();
  HINSTANCE module = ProductModule();
  // kPlaces, kBitmaps and m_pictures run in parallel: index i is the step number that SetStep
  // takes. A step skipped here leaves a null entry, which PaintSteps and DrawStep pass over.
  for (std::size_t i = 0; i < kPlaces.size(); ++i) {
    HWND place = ::GetDlgItem(m_hWnd, kPlaces[i]);
    if (place == nullptr) continue;
    // The template's control only marks a position. Its screen rectangle is converted to the
    // dialog's client coordinates, then the control is hidden so that it does not cover the
    // picture painted there.
    RECT r;
    ::GetWindowRect(place, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::ShowWindow(place, SW_HIDE);
    zbsStatus status = 0;
    auto picture = std::make_unique<zwdImageStrip>(&status, kBitmaps[i], false, 1, kStepFrames, kTransparent,
                                                   module != nullptr ? module : afxGetResourceHandle());
    if (status != 0) continue;  // a step without its picture shows its place empty
    picture->MoveTo(r.left, r.top, false);
    picture->SelectCell(0, kInactive, false);
    m_pictures[i] = std::move(picture);
  }
  if (HWND place = ::GetDlgItem(m_hWnd, kProgressBar)) {
    RECT r;
    ::GetWindowRect(place, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::ShowWindow(place, SW_HIDE);
    auto bar = std::make_unique<zwdProgressWindow>();
    const HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    // The bar takes over the placeholder's rectangle and control ID. It is kept only if its window
    // was made; otherwise m_bar stays null and the progress calls do nothing.
    if (bar->Create(m_hWnd, r, kProgressBar, font)) m_bar = std::move(bar);
  }
  ::SetDlgItemText(m_hWnd, kStatusLine, m_statusLine.c_str());
  CenterWindowOnParent(m_hWnd, 0, 0);
  return true;
}

LRESULT zcmEFileProgressDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintSteps();
    // The base class is not called: PaintSteps has already run BeginPaint and EndPaint, which
    // validate the update region.
    return 0;
  }
  return zefProgressDialog::WindowProc(message, wParam, lParam);
}

void zcmEFileProgressDialog::PaintSteps() {
  PAINTSTRUCT ps;
  HDC paintDC = ::BeginPaint(m_hWnd, &ps);
  for (const std::unique_ptr<zwdImageStrip>& picture : m_pictures) {
    if (!picture) continue;
    const RECT place = picture->GetRect();
    RECT meet;
    // Only pictures that touch the invalid area are redrawn, so a step change repaints just the
    // pictures concerned.
    if (!::IntersectRect(&meet, &place, &ps.rcPaint)) continue;
    const int w = place.right - place.left;
    const int h = place.bottom - place.top;
    // Through a memory DC filled with the dialog's face, so the transparent
    // parts show the background; the memory holds the dialog's coordinates
    // up to the picture, which is drawn in place.
    afxDC memory;
    afxBitmap bitmap;
    // The bitmap reaches from the origin to the picture's far corner, not just over the picture's
    // size. A picture at (20,30)-(60,70) needs a 60 by 70 bitmap, of which the 40 by 40 part
    // starting at (20,30) is copied to the same place in the window.
    if (!memory.CreateCompatibleDC(afxDC::FromHandle(paintDC)) ||
        !bitmap.CreateCompatibleBitmap(paintDC, place.right, place.bottom))
      continue;
    memory.SelectObject(&bitmap);
    ::FillRect(memory.GetSafeHdc(), &place, ::GetSysColorBrush(COLOR_BTNFACE));
    picture->DrawToDC(&memory, place, true, POINT{0, 0});
    ::BitBlt(paintDC, place.left, place.top, w, h, memory.GetSafeHdc(), place.left, place.top, SRCCOPY);
  }
  ::EndPaint(m_hWnd, &ps);
}

// A step out of range is ignored, and kNoStep (4) is one, so SetStep(kNoStep) turns the current
// picture off and lights no other. The area is invalidated without erasing, because PaintSteps
// fills the background itself.
void zcmEFileProgressDialog::DrawStep(std::size_t step, bool active) {
  if (step >= m_pictures.size() || !m_pictures[step]) return;
  m_pictures[step]->SelectCell(0, active ? kActive : kInactive, false);
  const RECT place = m_pictures[step]->GetRect();
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, &place, FALSE);
}

// On the first call m_step is kNoStep, so no picture is turned off. Going from 0 to 1 marks both
// pictures invalid, and the single UpdateWindow then paints them at once instead of waiting for
// the message loop.
void zcmEFileProgressDialog::SetStep(std::uint8_t step) {
  if (step != m_step) {
    if (m_step < kNoStep) DrawStep(m_step, false);
    DrawStep(step, true);
    m_step = step;
  }
  if (m_hWnd != nullptr) ::UpdateWindow(m_hWnd);
}

void zcmEFileProgressDialog::SetTitle(const std::string& text) { SetStatusText(text); }

void zcmEFileProgressDialog::SetStatusLine(const std::string& text) {
  // Kept even without a window, since OnInitDialog puts m_statusLine into the control.
  m_statusLine = text;
  if (m_hWnd == nullptr) return;
  ::SetDlgItemText(m_hWnd, kStatusLine, text.c_str());
  ::UpdateWindow(m_hWnd);
}

void zcmEFileProgressDialog::SetProgress(std::uint32_t position, std::uint32_t range) {
  if (!m_bar) return;
  m_bar->SetRange(static_cast<int>(range), ::GetSysColor(COLOR_BTNFACE), kBarColour);
  m_bar->SetPos(static_cast<int>(position));
  if (m_hWnd != nullptr) ::UpdateWindow(m_hWnd);
}

// Moves the bar within the range last given to SetProgress, so that call has to come first.
void zcmEFileProgressDialog::SetProgressPos(std::uint32_t position) {
  if (!m_bar) return;
  m_bar->SetPos(static_cast<int>(position));
  if (m_hWnd != nullptr) ::UpdateWindow(m_hWnd);
}

// The base handler is not called, so the window stays up after Cancel. The flag stays set until
// the next filing resets it at its start.
void zcmEFileProgressDialog::OnCancel() { zefGetFilingState().cancelRequest = 1; }

void zcmEFileProgress(std::uint32_t position, std::uint32_t range) {
  if (zefFilingProgress* progress = zefGetFilingState().progress) progress->SetProgress(position, range);
}

// ---------------------------------------------------------------------------
zcmEFileSaveObserver::zcmEFileSaveObserver(ztfTaxReturn* ret, zefFilingProgress* progress)
    : m_return(ret), m_progress(progress) {
  // Without a return nothing is registered and both flags stay false, so the destructor never
  // touches the null pointer. FileReturn relies on this when no dialog is shown.
  if (m_return == nullptr) return;
  // Each registration has its own flag, so that if one is refused the destructor still takes out
  // the other. The return must outlive the observer.
  m_savingHeard = m_return->SetIdFlag(ztfEventKind::kReturnSaving, this) == 0;
  m_writingHeard = m_return->SetIdFlag(ztfEventKind::kFormWriting, this) == 0;
}

zcmEFileSaveObserver::~zcmEFileSaveObserver() {
  // Taking out what was put in: the hub answers 0 for a listener it holds.
  if (m_savingHeard) (void)m_return->ClearIdFlag(ztfEventKind::kReturnSaving, this);
  if (m_writingHeard) (void)m_return->ClearIdFlag(ztfEventKind::kFormWriting, this);
}

// The answer is 0 in every case, so showing progress never reports an error to the save.
zbsStatus zcmEFileSaveObserver::OnEvent(ztfChangeEvent* event) {
  if (m_progress == nullptr || event == nullptr) return 0;
  if (event->GetKind() == ztfEventKind::kReturnSaving) {
    // Form sets with 12 and 5 forms give a range of 17. An entry that is not a ztfFormSet adds
    // nothing.
    std::uint32_t forms = 0;
    for (std::uint16_t i = 0; i < m_return->GetFormSetCount(); ++i)
      if (auto* set = dynamic_cast<ztfFormSet*>(m_return->GetFormSetAt(i)))
        forms += static_cast<std::uint32_t>(set->GetFormList().size());
    // Starting over here lets one observer follow several saves.
    m_position = 0;
    m_progress->SetProgress(0, forms);
  } else if (event->GetKind() == ztfEventKind::kFormWriting) {
    // Incremented before use, so the first form written shows as 1, not 0.
    m_progress->SetProgressPos(++m_position);
  }
  return 0;
}

// ---------------------------------------------------------------------------
zcmReplyListDialog::zcmReplyListDialog(const zefReplyList* replies) : zafDialog(kTemplate), m_replies(replies) {}

zcmReplyListDialog::~zcmReplyListDialog() = default;

INT_PTR zcmReplyListDialog::Run() {
  // The guard lasts until DoModal returns, so the product module's resources stay selected for as
  // long as the dialog runs.
  zwdResourceModuleGuard product(ProductModule());
  return DoModal();
}

bool zcmReplyListDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  m_list = std::make_unique<zwdNumberedListBox>(0, false, this, true);
  // If the list control cannot be attached, m_list becomes null, and both Fill and Print then
  // return kNoReplies.
  if (!m_list->SubclassDlgItem(kList, this)) m_list.reset();
  // A list that cannot be filled stays as far as it got.
  (void)Fill();
  return true;
}

LRESULT zcmReplyListDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kPrintButton && HIWORD(wParam) == BN_CLICKED) {
    // The print session shows its own failures.
    (void)Print();
    return 0;
  }
  return zafDialog::WindowProc(message, wParam, lParam);
}

zbsStatus zcmReplyListDialog::Fill() {
  if (!m_list) return zef::kNoReplies;
  m_list->SendMessage(LB_RESETCONTENT);
  std::string text;
  zbsStatus status = 0;
  // A null m_replies counts as an empty list: both controls end up empty and the status is 0. A
  // break leaves the loop but not the method, so the text gathered so far is still shown.
  for (std::size_t i = 0; m_replies != nullptr && i < m_replies->size(); ++i) {
    const zefReply* reply = (*m_replies)[i].get();
    if (reply == nullptr) {
      status = zef::kNoReplies;
      break;
    }
    std::string row;
    // Building the strings can run out of memory; Try turns that into a status. A row is the date,
    // two spaces and the message, and the text box gets the same row with a line end.
    status = zbs::Try([&] {
      row = reply->dateText.str() + kRowGap;
      row += reply->csmText;
      text += row + kTextLineEnd;
    });
    if (status != 0) break;
    if (m_list->AddItem(row.c_str(), 0) < 0) {
      status = zef::kNoReplies;
      break;
    }
  }
  ::SetDlgItemText(m_hWnd, kText, text.c_str());
  // An index of -1 clears the selection, so no notice appears chosen.
  m_list->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(-1));
  return status;
}

zbsStatus zcmReplyListDialog::Print() {
  if (!m_list) return zef::kNoReplies;
  // The heading is read from the product module, the dialog's resources.
  zwdResourceModuleGuard product(ProductModule());
  zwdListPrintJob job(m_list.get(), kIdsPrintHeading, kPrintDialog, kPrintAnimation, kPrintFrames);
  return job.Print(zefProductText(kIdsPrintTitle).c_str(), this);
}
