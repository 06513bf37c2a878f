/*
 * Searches the title of a help view, lists the topics found in a separate window and sends the
 * view to the one chosen. zmvSearch keeps at most one such window and brings it forward when asked
 * again. In the window, Search collects entries in m_results, Fill turns them into the label and
 * the list rows, and Display uses the selected row as an index back into m_results, so the two
 * must keep the same order. A progress dialog waits on a timer and appears only for a search that
 * runs long. The hints dialog and the two-line list box at the end work apart from this path.
 */
#include "help/view/zmvSearch.h"

#include <algorithm>
#include <cstdio>

#include "calc/zCalcReview.h"
#include "foundation/alloc.h"
#include "help/content/status.h"
#include "help/titles/status.h"
#include "help/content/zmvTopicLocator.h"
#include "help/content/zmvViewerKit.h"
#include "help/view/zmvViewerView.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdListBox.h"

namespace {

HWND MainWindow() { return afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr; }

std::string WindowText(HWND window) {
  if (!window) return {};
  const int length = ::GetWindowTextLength(window);
  // The extra character is room for the terminating null: a text of 3 letters needs a buffer of 4.
  std::string text(static_cast<std::size_t>(std::max(0, length)) + 1, '\0');
  const int got = ::GetWindowText(window, text.data(), length + 1);
  // The length asked for beforehand may exceed the real one, so the text is cut to what was
  // actually copied. A failed read gives an empty string.
  text.resize(static_cast<std::size_t>(std::max(0, got)));
  return text;
}

// A window's text set only when it changes: the same text again would
// have the window (or its caption) painted for nothing.
void SetTextIfChanged(HWND window, const std::string& text) {
  if (window && WindowText(window) != text) ::SetWindowText(window, text.c_str());
}

void Enable(HWND parent, int id, bool enable) {
  // A control absent from the template is passed over.
  if (HWND control = ::GetDlgItem(parent, id)) ::EnableWindow(control, enable);
}

}  // namespace

zbsStatus zmvOpenSearch(zmvViewerView* view) {
  if (!view) return zmv::kNoPlace;
  // The cast is unchecked: whatever is registered under kName in the view's targets must be a
  // zmvSearch.
  auto* search = static_cast<zmvSearch*>(view->GetTargets().FindTarget(zmvSearch::kName));
  return search ? search->Open() : zmv::kNoPlace;
}

// ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvSearch, zafNamedTarget)
AFX_ON_COMMAND(zmvSearchId::kOpen, OnOpen)
AFX_ON_UPDATE_COMMAND_UI(zmvSearchId::kOpen, OnUpdateOpen)
AFX_END_MESSAGE_MAP()

zmvSearch::zmvSearch(zmvViewerKit* kit, zmvViewerView* view) : zafNamedTarget(kName), m_kit(kit), m_view(view) {}

zmvSearch::~zmvSearch() {
  // The window goes before this object does, because its destructor may still write to the slot
  // m_searchView.
  if (m_searchView) m_searchView->CloseWindow();
}

zbsStatus zmvSearch::Open() {
  // A window that exists is shown and raised, not made again, so its query and results are still
  // there. This also brings back one that Display has hidden.
  if (m_searchView) {
    if (afxFrameWnd* frame = m_searchView->GetParentFrame(); frame && frame->GetSafeHwnd()) {
      frame->ShowWindow(SW_SHOW);
      ::BringWindowToTop(frame->GetSafeHwnd());
    }
    return zbs::kOk;
  }
  if (!m_kit) return zmv::kNoPlace;
  BeginWaitCursor();
  zbsStatus status = zbs::kOk;
  // There are three outcomes: no view, where a status of kOk is turned into kNoMemory; a view with
  // an error, which is deleted here; and a good view, which passes to Frame.
  zmvSearchView* view = m_kit->CreateSearchView(&status, &m_searchView, m_view);
  if (!view)
    status = status != zbs::kOk ? status : zbs::kNoMemory;
  else if (status != zbs::kOk)
    delete view;
  else
    status = Frame(view);
  EndWaitCursor();
  return status;
}

// Takes over the view: on failure both frame and view are deleted, so the caller must not touch
// the view afterwards.
zbsStatus zmvSearch::Frame(zmvSearchView* view) {
  auto* frame = view->CreateFrame(0);
  if (!frame || !static_cast<zwdFrame*>(frame)->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr,
                                                                  kZwdPopupFrameStyle, nullptr)) {
    delete frame;
    delete view;
    return zmv::kNoPaneWindow;
  }
  // The host is what CloseWindow destroys later; without it only the view's own window would go.
  view->SetHostWindow(frame);
  view->UpdateState();
  frame->ShowWindow(SW_SHOW);
  // The query box takes the keys at once.
  if (HWND edit = ::GetDlgItem(view->m_hWnd, zmvSearchId::kQuery)) ::SetFocus(edit);
  return zbs::kOk;
}

void zmvSearch::OnOpen() { (void)Open(); }  // a window that cannot be made leaves the view as it is

void zmvSearch::OnUpdateOpen(afxCmdUI* ui) { ui->Enable(true); }

// ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvSearchProgress, zafDialog)
AFX_ON_WM_TIMER()
AFX_ON_WM_DESTROY()
AFX_END_MESSAGE_MAP()

zmvSearchProgress::zmvSearchProgress(afxWnd* parent)
    : zafDialog(zmvSearchId::kProgressTemplate, parent), m_parent(parent) {}

zmvSearchProgress::~zmvSearchProgress() = default;

bool zmvSearchProgress::Open(zafDialog** holder) { return CreateModeless(holder, m_parent); }

// Starts the wait and leaves the dialog hidden. The query is kept because the text is written only
// when the timer fires.
void zmvSearchProgress::ShowFor(const std::string& query) {
  if (!m_hWnd) return;
  m_query = query;
  // OnCancel disables the button for the rest of a search, so the next one has to enable it again.
  Enable(m_hWnd, IDCANCEL, true);
  // Without a timer the dialog shows at once.
  if (::SetTimer(m_hWnd, kShowTimer, kShowDelay, nullptr) == 0) ShowNow();
}

void zmvSearchProgress::ShowNow() {
  // The query is the text's argument, never read as a format.
  SetText(zcalc::FormatText(zafLoadText(zmvSearchId::kSearchingFor), {m_query}).c_str(), zmvSearchId::kProgressText);
  // Centred at each showing, as the parent may have moved since the last search.
  CenterWindowOnParent(m_hWnd, 0, 0);
  ::ShowWindow(m_hWnd, SW_SHOW);
}

// A search that ends within the delay stops the timer here, before the dialog has been shown.
void zmvSearchProgress::Hide() {
  if (!m_hWnd) return;
  ::KillTimer(m_hWnd, kShowTimer);
  if (::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
}

// A window timer repeats until it is killed, so it is stopped at its first tick to show the dialog
// once.
void zmvSearchProgress::OnTimer(UINT_PTR id) {
  if (id != kShowTimer) return;
  ::KillTimer(m_hWnd, kShowTimer);
  // Still searching: the dialog comes forward over its window, and paints
  // with the next messages the search lets through.
  ShowNow();
}

void zmvSearchProgress::OnDestroy() {
  ::KillTimer(m_hWnd, kShowTimer);
  zafDialog::OnDestroy();
}

void zmvSearchProgress::SetText(const char* text, int controlId) {
  if (!text || !m_hWnd) return;
  if (HWND control = ::GetDlgItem(m_hWnd, controlId)) ::SetWindowText(control, text);
}

bool zmvSearchProgress::OnInitDialog() {
  const bool result = zafDialog::OnInitDialog();
  if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL)) ::EnableWindow(cancel, TRUE);
  return result;
}

// The base is not called, so the dialog stays up: cancelling only raises the flag for the running
// search. The disabled button shows that the click was taken, and Search hides the dialog when the
// title returns.
void zmvSearchProgress::OnCancel() {
  SearchCancelFlag = true;
  Enable(m_hWnd, IDCANCEL, false);
}

// ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvHintsDialog, zafDialog)
AFX_ON_WM_ERASEBKGND()
AFX_END_MESSAGE_MAP()

zmvHintsDialog::zmvHintsDialog(afxWnd* parent) : zafDialog(zmvSearchId::kHintsTemplate, parent) {}

zmvHintsDialog::~zmvHintsDialog() = default;

bool zmvHintsDialog::OnInitDialog() {
  const bool result = zafDialog::OnInitDialog();
  zbsStatus status = zbs::kOk;
  m_picture = std::make_unique<zafBitmap>(&status, zmvSearchId::kHintsBitmap, afxGetResourceHandle());
  // Without the picture the dialog still opens, in its template's size and on a plain background.
  if (status != zbs::kOk) m_picture.reset();
  if (!m_picture) return result;
  // The dialog's client area is the picture.
  RECT window{0, 0, m_picture->GetWidth(), m_picture->GetHeight()};
  ::AdjustWindowRectEx(&window, static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)));
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Centring comes after the resize, since it depends on the final size.
  CenterWindowOnParent(m_hWnd, 0, 0);
  if (HWND close = ::GetDlgItem(m_hWnd, IDCANCEL)) {
    RECT r;
    ::GetWindowRect(close, &r);
    // Only the button's size is taken from the screen rectangle; its new position is counted in
    // client coordinates from the picture's bottom right corner.
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::SetWindowPos(close, nullptr, m_picture->GetWidth() - zmvSearchId::kHintsMargin - w,
                   m_picture->GetHeight() - zmvSearchId::kHintsMargin - h, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return result;
}

BOOL zmvHintsDialog::OnEraseBkgnd(HDC dc) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  if (m_picture && m_picture->GetHandle()) {
    HDC memory = ::CreateCompatibleDC(dc);
    // The bitmap that was in the memory context is put back before the context is deleted, so the
    // picture is free to be selected again at the next painting.
    HGDIOBJ old = ::SelectObject(memory, m_picture->GetHandle());
    ::BitBlt(dc, 0, 0, m_picture->GetWidth(), m_picture->GetHeight(), memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvSearchView, zwdLayoutView)
AFX_ON_WM_SIZE()
AFX_ON_CONTROL(EN_CHANGE, zmvSearchId::kQuery, OnQueryChange)
AFX_ON_COMMAND(zmvSearchId::kFind, OnFind)
AFX_ON_CONTROL(LBN_SELCHANGE, zmvSearchId::kResults, OnListSelect)
AFX_ON_CONTROL(LBN_DBLCLK, zmvSearchId::kResults, OnDisplay)
AFX_ON_COMMAND(zmvSearchId::kDisplay, OnDisplay)
AFX_ON_COMMAND(zmvSearchId::kHints, OnHints)
AFX_ON_COMMAND(zmvSearchId::kKeepOpen, OnKeepOpen)
AFX_ON_COMMAND(zmvSearchId::kDock, OnDock)
AFX_ON_UPDATE_COMMAND_UI(zmvSearchId::kDock, OnUpdateDock)
AFX_END_MESSAGE_MAP()

zmvSearchView::zmvSearchView(zmvSearchView** slot, zmvViewerKit* kit, zmvViewerView* view)
    : zwdLayoutView(nullptr, zmvSearchId::kViewTemplate, zmvSearchId::kContextMenu, nullptr, false, true),
      m_slot(slot),
      m_kit(kit),
      m_view(view) {
  // The view enters itself in the owner's slot, which is how the owner knows that a window exists.
  if (m_slot) *m_slot = this;
}

zmvSearchView::~zmvSearchView() {
  // The progress dialog names its slot here while it lives: it goes first.
  if (m_progress) m_progress->DestroyWindow();
  // The slot is cleared only if it still names this view, so a later view that has taken it is not
  // lost.
  if (m_slot && *m_slot == this) *m_slot = nullptr;
}

// Made at the first search and kept for the later ones. Null is an allowed answer, and Search then
// runs without showing progress.
zmvSearchProgress* zmvSearchView::Progress() {
  if (m_progress) return static_cast<zmvSearchProgress*>(m_progress);
  if (!m_kit) return nullptr;
  zbsStatus status = zbs::kOk;
  zmvSearchProgress* progress = m_kit->CreateSearchProgress(&status, this);
  if (!progress) return nullptr;
  // m_progress is the holder the dialog is opened with, and through it the destructor finds the
  // dialog to destroy.
  if (!progress->Open(&m_progress)) {
    delete progress;
    return nullptr;
  }
  // Its template shows it: it waits hidden until a search runs long.
  progress->Hide();
  return progress;
}

// Ownership passes to the caller; Frame deletes the frame if its window cannot be made.
afxFrameWnd* zmvSearchView::CreateFrame(int) { return zbs::New<zwdCenteredFrame>(nullptr, this, true).release(); }

bool zmvSearchView::IsChildOfMainWindow() { return IsTopLevelChildFrame(this); }

bool zmvSearchView::OnLayoutRecord(const zwdLayoutRecord& record) {
  // Only the results record is handled here, replaced by a numbered list box with the record's
  // style, place and id. The other controls are left to the base.
  if (record.id != zmvSearchId::kResults) return zwdLayoutView::OnLayoutRecord(record);
  m_list = std::make_unique<zwdNumberedListBox>(zmvSearchId::kContextMenu, false, this, true);
  if (!m_list->CreateEx(record.exStyle, "LISTBOX", "", record.style | WS_CHILD, record.Rect(), m_hWnd, record.id)) {
    m_list.reset();
    return false;
  }
  ::SendMessage(m_list->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetChildFont()), 0);
  return true;
}

bool zmvSearchView::OnLayoutLoaded() {
  zwdLayoutView::OnLayoutLoaded();
  if (m_list && m_list->GetSafeHwnd()) {
    RECT r;
    ::GetWindowRect(m_list->m_hWnd, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    const SIZE size = GetLayoutSize();
    // The list is remembered by its left and top and its distance from the right and bottom. In a
    // layout of 400 by 300, a list from (10, 80) to (390, 250) gets margins of 10 and 50, which
    // OnSize keeps.
    m_listPlacement = zwdWindowPlacement{m_list->m_hWnd, a.x, a.y, size.cx - b.x, size.cy - b.y};
  }
  RecordChildPlacements();
  m_labelSet = false;  // a new label shows its template's text
  // The list box is new and empty while m_results may still hold an earlier search, so its topics
  // are listed again.
  Fill();
  UpdateState();
  return true;
}

zbsStatus zmvSearchView::Search() {
  const std::string query = WindowText(::GetDlgItem(m_hWnd, zmvSearchId::kQuery));
  // An empty query is no error and leaves the topics already listed.
  if (query.empty()) return zbs::kOk;
  zmvViewerTitleRef* title = m_view ? m_view->GetTitleRef() : nullptr;
  if (!title || !m_kit) return zmv::kNoPlace;
  zmvSearchProgress* progress = Progress();
  if (progress) progress->ShowFor(query);
  // Until Fill runs, the list still has its old rows while m_results is empty. Display checks the
  // row against m_results, so a choice made while the search pumps messages cannot reach past the
  // end.
  m_results.clear();
  // The list is filled once the search is done: while the search pumps the
  // window's messages it is not painted with rows of no result.
  if (m_list && m_list->GetSafeHwnd()) ::SendMessage(m_list->m_hWnd, WM_SETREDRAW, FALSE, 0);
  zbsString message;
  zbsStatus status = title->BuildTopicList(&message, query.c_str(), true, false, nullptr);
  // Yes turns the status into kOk, so the topics are fetched below. No leaves kTooManyTopics
  // standing, which skips the fetch, suppresses the message box and is returned to the caller.
  if (status == zhp::kTooManyTopics) {
    zafMessageBox question(zafLoadText(zmvSearchId::kTooManyQuestion), MB_YESNO | MB_ICONQUESTION);
    if (question.DoModal(this) == IDYES) {
      status = zbs::kOk;
      if (progress) progress->SetText(zafLoadText(zmvSearchId::kOneMoment).c_str(), zmvSearchId::kProgressText);
    }
  }
  if (status == zbs::kOk) {
    status = title->FillTopicArray(&m_results);
    // The fill stops at 50 entries, which the user agreed to.
    if (status == zhp::kTooManyTopics) status = zbs::kOk;
  }
  // After No nothing is listed, and no row of an earlier search stays.
  Fill();
  // The list draws again, with its new rows.
  if (m_list && m_list->GetSafeHwnd()) {
    ::SendMessage(m_list->m_hWnd, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(m_list->m_hWnd, nullptr, TRUE);
  }
  if (progress) progress->Hide();
  // The title reports a query it cannot run by its text alone.
  if (status != zhp::kTooManyTopics && message.GetLength() != 0) {
    zafMessageBox box(message.GetText(), MB_OK | MB_ICONEXCLAMATION);
    box.SetCaption(GetCaption());
    (void)box.DoModal(this);  // an information box: its answer changes nothing
  }
  // What a search changes is the topics listed, and with them Display (the
  // first topic is chosen); the query and the window's framing change with
  // their own messages, which bring the rest of the state up to date.
  const bool listed = m_list && m_listedRows > 0;
  Enable(m_hWnd, zmvSearchId::kDisplay, listed);
  // The focus decides what Enter does in OnCommand: in the list it displays the chosen topic, in
  // the query box it searches again.
  if (listed)
    ::SetFocus(m_list->m_hWnd);
  else if (HWND edit = ::GetDlgItem(m_hWnd, zmvSearchId::kQuery))
    ::SetFocus(edit);
  return status;
}

void zmvSearchView::Fill() {
  if (HWND label = ::GetDlgItem(m_hWnd, zmvSearchId::kLabel)) {
    // Both texts are loaded once and kept, as Fill also runs at each resize.
    if (m_noTopicsText.empty()) m_noTopicsText = zafLoadText(zmvSearchId::kNoTopics);
    if (m_topicsFoundText.empty()) m_topicsFoundText = zafLoadText(zmvSearchId::kTopicsFound);
    std::string text =
        m_results.empty() ? m_noTopicsText : zcalc::FormatText(m_topicsFoundText, {std::to_string(m_results.size())});
    // Only this view sets the label: what it set last is what it shows.
    if (!m_labelSet || text != m_labelText) {
      ::SetWindowText(label, text.c_str());
      m_labelText = std::move(text);
      m_labelSet = true;
    }
  }
  // Reset before the early return, so that without a list Search sees no rows and leaves Display
  // disabled.
  m_listedRows = 0;
  if (!m_list || !m_list->GetSafeHwnd()) return;
  // The rows in one change.
  std::vector<const char*> names;
  // The names point into the entries of m_results, which must not change before SetRows returns.
  names.reserve(m_results.size());
  for (const auto& result : m_results) names.push_back(result->name.GetText());
  // A row that cannot be added ends the list there; the first is chosen.
  m_listedRows = m_list->SetRows(names, 0);
}

zbsStatus zmvSearchView::Display() {
  const int row = m_list ? m_list->GetCurSel() : -1;
  // Row n stands for m_results[n], because Fill adds the rows in that order. No selection gives -1
  // and is refused.
  if (row < 0 || static_cast<std::size_t>(row) >= m_results.size() || !m_view) return zmv::kNoPlace;
  // Read before the frame is hidden: KeepOpen requires a visible check box, and hiding the frame
  // would make it answer false.
  const bool keepOpen = KeepOpen();
  if (!keepOpen && !IsChildOfMainWindow()) {
    if (afxFrameWnd* frame = GetParentFrame(); frame && frame->GetSafeHwnd()) frame->ShowWindow(SW_HIDE);
    // The part of the main window that the search window covered is painted at once, before the
    // view goes to the topic.
    if (HWND main = MainWindow()) ::UpdateWindow(main);
  }
  if (m_view->GetSafeHwnd()) ::SetFocus(m_view->m_hWnd);
  const zbsStatus status = m_view->GoTo(*m_results[static_cast<std::size_t>(row)], true, true);
  // The view was given the focus for the jump; a window kept open takes it back, so that the user
  // can go on choosing. After a failed jump the focus stays in the view.
  if (status == zbs::kOk && keepOpen) ::SetFocus(m_hWnd);
  return status;
}

void zmvSearchView::UpdateState() {
  if (!m_hWnd) return;
  const bool child = IsChildOfMainWindow();
  // Keep open has no meaning for a docked window, and hiding the box also makes KeepOpen false
  // there.
  if (HWND keep = ::GetDlgItem(m_hWnd, zmvSearchId::kKeepOpen)) ::ShowWindow(keep, child ? SW_HIDE : SW_SHOW);
  if (!child)
    if (afxFrameWnd* frame = GetParentFrame(); frame && frame->GetSafeHwnd()) {
      // What this view set on its own frame last is what the frame shows.
      const std::string& caption = GetCaption();
      // The frame's handle is compared as well as the text, so a different frame gets the caption
      // even when the caption itself is unchanged.
      if (frame->m_hWnd != m_captionFrame || caption != m_captionText) {
        SetTextIfChanged(frame->m_hWnd, caption);
        m_captionFrame = frame->m_hWnd;
        m_captionText = caption;
      }
    }
  const HWND query = ::GetDlgItem(m_hWnd, zmvSearchId::kQuery);
  Enable(m_hWnd, zmvSearchId::kFind, query && ::GetWindowTextLength(query) > 0);
  Enable(m_hWnd, zmvSearchId::kDisplay, m_list && m_list->GetCount() > 0 && m_list->GetCurSel() >= 0);
}

void zmvSearchView::CloseWindow() {
  afxWnd* host = GetHostWindow();
  // Destroying the host takes the view's window with it, as its child. The view's own window is
  // destroyed directly only when there is no host.
  if (host && host->GetSafeHwnd())
    host->DestroyWindow();
  else if (m_hWnd)
    DestroyWindow();
}

bool zmvSearchView::KeepOpen() const {
  HWND keep = ::GetDlgItem(m_hWnd, zmvSearchId::kKeepOpen);
  return keep && ::IsWindowVisible(keep) && ::SendMessage(keep, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void zmvSearchView::OnSize(UINT type, int cx, int cy) {
  zwdLayoutView::OnSize(type, cx, cy);
  // Sizes can arrive before the layout is loaded, when there is no list placement to work from,
  // and a minimised window has no useful size.
  if (type == SIZE_MINIMIZED || !m_listPlacement.window || cx <= 0 || cy <= 0) return;
  // Controls whose top is at or below this line move with the bottom right corner. For a layout
  // 300 high and a margin of 50 the line is 250; a button at 260, 25 high, has a bottom margin of
  // 15 and goes to 400 - 15 - 25 = 360 in a window 400 high.
  const int listBottom = GetLayoutSize().cy - m_listPlacement.bottomMargin;
  // What lies below the list keeps its distance to the right and bottom.
  for (const zwdWindowPlacement& p : GetPlacements()) {
    if (p.window == m_listPlacement.window || !::IsWindow(p.window) || p.top < listBottom) continue;
    RECT r;
    ::GetWindowRect(p.window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    ::MoveWindow(p.window, cx - p.rightMargin - width, cy - p.bottomMargin - height, width, height, TRUE);
  }
  const zwdWindowPlacement& l = m_listPlacement;
  ::SetWindowPos(l.window, nullptr, 0, 0, std::max(0, cx - l.left - l.rightMargin),
                 std::max(0, cy - l.top - l.bottomMargin), SWP_NOMOVE | SWP_NOZORDER);
  Fill();
}

void zmvSearchView::OnQueryChange() { UpdateState(); }
bool zmvSearchView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Enter: Display from the list of topics found, else Find Topics.
  if (LOWORD(wParam) == IDOK && lParam == 0) {
    const bool inList = m_list && m_list->m_hWnd && ::GetFocus() == m_list->m_hWnd && m_list->GetCurSel() >= 0;
    if (inList)
      OnDisplay();
    else if (!WindowText(::GetDlgItem(m_hWnd, zmvSearchId::kQuery)).empty())
      OnFind();
    // Enter is used up even when there was neither a chosen topic nor a query, so the base does
    // not act on it.
    return true;
  }
  // A click on a button carries the control's handle in lParam; it is routed here as a plain
  // command, so that the command entries of the message map receive it.
  if (HIWORD(wParam) == BN_CLICKED && lParam != 0 && OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr, nullptr))
    return true;
  return zwdLayoutView::OnCommand(wParam, lParam);
}

void zmvSearchView::OnFind() { (void)Search(); }  // the search says what went wrong itself
void zmvSearchView::OnListSelect() { UpdateState(); }
void zmvSearchView::OnDisplay() { (void)Display(); }  // a place the book refuses keeps the one it shows

void zmvSearchView::OnHints() {
  zmvHintsDialog hints(this);
  (void)hints.RunModal();  // Close is its only answer
}

void zmvSearchView::OnKeepOpen() {
  HWND keep = ::GetDlgItem(m_hWnd, zmvSearchId::kKeepOpen);
  if (!keep) return;
  // The check is switched by hand, so the template's box must not be an automatic one: that would
  // switch itself first and be switched back here.
  const bool checked = ::SendMessage(keep, BM_GETCHECK, 0, 0) == BST_CHECKED;
  ::SendMessage(keep, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
}

void zmvSearchView::OnDock() {
  if (FloatOrDock(kZwdDockBottom) == zaf::kFrameNotPlaced) ::MessageBeep(MB_ICONINFORMATION);
  // Docking changes whether the Keep open box is shown, so the state is brought up to date after
  // the move.
  UpdateState();
}

void zmvSearchView::OnUpdateDock(afxCmdUI* ui) { ui->SetCheck(IsChildOfMainWindow() ? 1 : 0); }

// ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvFoundTopicListBox, afxListBox)
AFX_ON_WM_ERASEBKGND()
AFX_END_MESSAGE_MAP()

namespace {
constexpr int kTitleIndent = 10;
constexpr int kLocationIndent = 20;
// In pixels. As positive font heights, this and the next ask for the height of the whole character
// cell.
constexpr int kNormalHeight = 13;
constexpr int kBoldHeight = 15;
constexpr int kBoldWeight = 699;
constexpr const char* kFoundUnder = "     Found under: ";
}  // namespace

zmvFoundTopicListBox::zmvFoundTopicListBox() = default;

zmvFoundTopicListBox::~zmvFoundTopicListBox() {
  if (m_normal) ::DeleteObject(m_normal);
  if (m_bold) ::DeleteObject(m_bold);
}

void zmvFoundTopicListBox::SetUpFonts() {
  // m_normal marks the work as done: the fonts and the system colours are taken once and stay for
  // the life of the list box.
  if (m_normal) return;
  LOGFONT font{};
  HFONT own = m_hWnd ? reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
  // The list's own font lends its remaining attributes, such as the character set; without one
  // they are all zero, which means defaults.
  if (!own || ::GetObject(own, sizeof font, &font) == 0) font = LOGFONT{};
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "Arial");
  font.lfHeight = kNormalHeight;
  font.lfWeight = FW_NORMAL;
  m_normal = ::CreateFontIndirect(&font);
  font.lfHeight = kBoldHeight;
  font.lfWeight = kBoldWeight;
  m_bold = ::CreateFontIndirect(&font);
  m_window = ::GetSysColor(COLOR_WINDOW);
  m_windowText = ::GetSysColor(COLOR_WINDOWTEXT);
  m_highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  m_highlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
}

int zmvFoundTopicListBox::BoldHeight() {
  SetUpFonts();
  // If there is no window yet, the null handle gives the screen's context, so the height can still
  // be measured.
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, m_bold);
  SIZE size{};
  ::GetTextExtentPoint32(dc, "MeasureItem", 11, &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  return size.cy;
}

void zmvFoundTopicListBox::MeasureItem(MEASUREITEMSTRUCT* item) {
  if (!item) return;
  item->itemHeight = static_cast<UINT>(BoldHeight() * 5 / 2);
}

zmvFoundTopic zmvFoundTopicListBox::RowOf(int row) {
  const UINT_PTR data = GetItemData(row);
  // The item data, when set, must point to a zmvFoundTopic that lives as long as the row. Zero
  // means none was set and -1 is the list's error value; both fall back to the row's text with an
  // empty location.
  if (data != 0 && data != static_cast<UINT_PTR>(-1)) return *reinterpret_cast<const zmvFoundTopic*>(data);
  return zmvFoundTopic{GetText(row), std::string()};
}

void zmvFoundTopicListBox::DrawItem(DRAWITEMSTRUCT* item) {
  // An item of -1 is how an empty list asks for its focus to be drawn, and there is no row to
  // read.
  if (!item || item->itemID == static_cast<UINT>(-1)) return;
  SetUpFonts();
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  HBRUSH brush = ::CreateSolidBrush(selected ? m_highlight : m_window);
  ::FillRect(item->hDC, &item->rcItem, brush);
  ::DeleteObject(brush);
  const zmvFoundTopic row = RowOf(static_cast<int>(item->itemID));
  ::SetBkMode(item->hDC, TRANSPARENT);
  ::SetTextColor(item->hDC, selected ? m_highlightText : m_windowText);
  // The context's own font is kept and put back at the end, so neither of the list's fonts remains
  // selected in a context it does not own.
  HGDIOBJ old = ::SelectObject(item->hDC, m_bold);
  SIZE bold{};
  ::GetTextExtentPoint32(item->hDC, "MeasureItem", 11, &bold);
  // Both lines are texts drawn as they are.
  ::TextOut(item->hDC, item->rcItem.left + kTitleIndent, item->rcItem.top, row.title.c_str(),
            static_cast<int>(row.title.size()));
  ::SelectObject(item->hDC, m_normal);
  const std::string second = kFoundUnder + row.location;
  ::TextOut(item->hDC, item->rcItem.left + kLocationIndent, item->rcItem.top + bold.cy, second.c_str(),
            static_cast<int>(second.size()));
  ::SelectObject(item->hDC, old);
}

BOOL zmvFoundTopicListBox::OnEraseBkgnd(HDC dc) {
  SetUpFonts();
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int count = GetCount();
  if (count > 0) {
    RECT last{};
    // The rows fill their own background in DrawItem, so only the space below the last one is
    // erased, which avoids flicker. With three rows of 37 in a client 200 high, 111 to 200 is
    // filled; an empty list is erased whole.
    if (::SendMessage(m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last)) !=
        LB_ERR)
      client.top = std::max(client.top, last.bottom);
  }
  if (client.top < client.bottom) {
    HBRUSH brush = ::CreateSolidBrush(m_window);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
  }
  return TRUE;
}
