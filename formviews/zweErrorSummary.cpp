/*
 * Copies the texts and places of an entry table, shows them as numbered lines in a window that
 * docks or floats, and takes the user from a line to its form field. The target holds the copy and
 * a slot naming the window, which the view's constructor fills and its destructor empties. A
 * refresh checks the old selection, copies the table again, then updates header, icon area, list
 * and title. A line's index in the list box is also its index in the copy, and code on both sides
 * relies on that. A small separate target steps a form window to its next error.
 */
#include "formviews/zweErrorSummary.h"

#include <algorithm>
#include <cstdio>

#include "formviews/zfmFormCommands.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweFormView.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxGdi.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/wrimages.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdDockingBar.h"
#include "toolkit/zwdEmbossedLabel.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdListBox.h"

namespace {

}  // namespace

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(znvErrorSummary, zafNamedTarget)
AFX_ON_COMMAND(kZweCmdErrorSummary, OnErrorSummary)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdErrorSummary, OnUpdateErrorSummary)
AFX_END_MESSAGE_MAP()

znvErrorSummary::znvErrorSummary(ztfDocument* document, zbsEntryTable* table)
    : zafNamedTarget("znvErrorSummary"), m_document(document), m_table(table) {}

// Ends the window through its window handle where there is one, so the normal destroy messages
// run.
znvErrorSummary::~znvErrorSummary() {
  // The window goes with the target that names it.
  if (m_window != nullptr) {
    zweErrorSummaryView* window = m_window;
    // Emptied before the destroy, so that code run by it finds no window here. The view's
    // destructor then sees that the slot no longer names it and leaves it alone.
    m_window = nullptr;
    if (afxWnd* host = window->GetHostWindow(); host != nullptr && host->GetSafeHwnd() != nullptr)
      host->DestroyWindow();
    else if (window->GetSafeHwnd() != nullptr)
      window->DestroyWindow();
  }
}

// The view's constructor writes itself into m_window, so the caller need not store the result.
// Deleting the view empties the slot again.
zweErrorSummaryView* znvErrorSummary::CreateSummaryWindow() {
  zbsStatus status = 0;
  auto* view = zbs::New<zweErrorSummaryView>(nullptr, &status, &m_window, m_document, this).release();
  if (view != nullptr && status != 0) {
    delete view;
    return nullptr;
  }
  return view;
}

// At most one window exists at a time: a filled slot means raise, an empty one means create.
zbsStatus znvErrorSummary::OpenErrorSummary() {
  if (m_window != nullptr) {
    if (afxFrameWnd* frame = m_window->GetParentFrame(); frame != nullptr && frame->GetSafeHwnd() != nullptr)
      ::BringWindowToTop(frame->GetSafeHwnd());
    return 0;
  }
  // Remembered before anything is created, because making the bar and its view can move the focus.
  HWND previous = ::GetFocus();
  zweErrorSummaryView* window = CreateSummaryWindow();
  if (window == nullptr) return zbs::kNoMemory;
  zwdDockingBar* bar = window->CreateDockingBar();
  if (bar == nullptr) {
    // The view's destructor also clears m_window, so the next call starts afresh instead of
    // raising a dead window.
    delete window;
    return zbs::kNoMemory;
  }
  window->SetHostWindow(bar);
  if (!bar->CreateDocked(0, 0, kZwdDockTop, 65535)) {
    // The bar's window was not made: the view is ours to delete.
    if (bar->GetSafeHwnd() == nullptr) {
      // Deleting the bar may take the view with it. That is why m_window is tested first below: it
      // is null once the view is gone, and only then is the local pointer left unread.
      delete bar;
      if (m_window != nullptr && window->GetSafeHwnd() == nullptr) delete window;
    }
    return zbs::kNoMemory;
  }
  // The earlier focus window can have been destroyed in the meantime, hence the IsWindow test.
  if (previous != nullptr && ::IsWindow(previous)) ::SetFocus(previous);
  return 0;
}

// Without a window the table is not read at all; the copy is taken when the window loads its
// layout.
zbsStatus znvErrorSummary::Refresh() { return m_window != nullptr ? m_window->Refresh() : 0; }

// Both vectors are emptied first, so a missing table or a failed reserve leaves a count of 0
// rather than old form pointers.
zbsStatus znvErrorSummary::TakeSnapshot() {
  m_texts.clear();
  m_entries.clear();
  if (m_table == nullptr) return 0;
  const std::uint16_t count = m_table->GetCount();
  zbsStatus status = zbs::Try([&] {
    m_texts.reserve(count);
    m_entries.reserve(count);
  });
  if (status != 0) return status;
  // One walk over the table: room for every entry was made above.
  return m_table->VisitEntries(true, [&](const zweErrorRecord& record, std::string& text) {
    // The table may visit more entries than it counted. With a count of 3, a fourth is passed
    // over, so the vectors stay within their reserved room.
    if (m_texts.size() == count) return zbs::kOk;
    return zbs::Try([&] {
      // Only building this text can still run out of memory, and that happens before either vector
      // grows. The two therefore keep equal lengths and matching indexes.
      m_texts.push_back(zfmLiteral(text));
      m_entries.push_back(zweSnapshotEntry{record.form, record.field, record.row});
    });
  });
}

// Compares text at the same index, not the place. With 5 lines copied and 3 left in the table,
// index 4 answers false without a read.
bool znvErrorSummary::IsEntryCurrent(int index) const {
  if (m_table == nullptr || index < 0 || index >= GetCount() || index >= m_table->GetCount()) return false;
  std::string text;
  if (m_table->GetText(&text, static_cast<std::uint16_t>(index), true) != 0) return false;
  // The table's text gets the same treatment as the stored one; a raw "A & B" would not equal the
  // stored "A && B".
  return zfmLiteral(text) == m_texts[static_cast<std::size_t>(index)];
}

// An index of -1, meaning no selection, does nothing and answers 0.
zbsStatus znvErrorSummary::GoToEntry(int index) {
  if (index < 0 || index >= GetCount()) return 0;
  // Taken by value, since a refresh started from here rebuilds m_entries.
  const zweSnapshotEntry wanted = m_entries[static_cast<std::size_t>(index)];
  // The stored form is used only once the table names it again.
  bool found = false;
  if (m_table != nullptr) {
    // a walk cut short finds no stored form: the summary's own line is used
    (void)m_table->VisitEntries(false, [&](const zweErrorRecord& record, std::string&) {
      found = found || zweSnapshotEntry{record.form, record.field, record.row} == wanted;
      return zbs::kOk;
    });
  }
  if (found) return m_document != nullptr ? m_document->ShowForm(wanted.form, wanted.field, wanted.row) : 0;
  return Refresh();
}

void znvErrorSummary::OnErrorSummary() { (void)OpenErrorSummary(); }  // a window that cannot be made stays away

void znvErrorSummary::OnUpdateErrorSummary(afxCmdUI* ui) { ui->Enable(true); }

// ---------------------------------------------------------------------------
AFX_IMPLEMENT_DYNAMIC(zweErrorSummaryView, zwdLayoutView)

AFX_BEGIN_MESSAGE_MAP(zweErrorSummaryView, zwdLayoutView)
AFX_ON_WM_SIZE()
AFX_ON_WM_PAINT()
AFX_ON_CONTROL(LBN_SELCHANGE, zweErrorSummaryView::kList, OnListSelect)
AFX_ON_CONTROL(LBN_DBLCLK, zweErrorSummaryView::kList, OnGoTo)
AFX_ON_COMMAND(zweErrorSummaryView::kGoTo, OnGoTo)
AFX_ON_COMMAND(zweErrorSummaryView::kPrint, OnPrint)
AFX_ON_COMMAND(zweErrorSummaryView::kClose, OnCloseWindow)
AFX_ON_COMMAND(zweErrorSummaryView::kHelp, OnHelp)
AFX_ON_COMMAND(zweErrorSummaryView::kDock, OnDock)
AFX_ON_UPDATE_COMMAND_UI(zweErrorSummaryView::kGoTo, OnUpdateGoTo)
AFX_ON_UPDATE_COMMAND_UI(zweErrorSummaryView::kPrint, OnUpdatePrint)
AFX_ON_UPDATE_COMMAND_UI(zweErrorSummaryView::kDock, OnUpdateDock)
AFX_ON_MESSAGE(kZweMsgReturnActivated, OnReturnActivated)
AFX_END_MESSAGE_MAP()

zweErrorSummaryView::zweErrorSummaryView(zbsStatus* status, zweErrorSummaryView** slot, zafDocument* owner,
                                         znvErrorSummary* snapshot, std::uint16_t layoutId, std::uint16_t menuId)
    : zwdLayoutView(owner, layoutId, menuId, nullptr, false, true), m_snapshot(snapshot), m_slot(slot) {
  // The slot is filled only if the status was still 0 on entry.
  if (*status == 0 && m_slot != nullptr) *m_slot = this;
}

zweErrorSummaryView::~zweErrorSummaryView() {
  // The slot may already be empty or name another view, and then it must stay as it is.
  if (m_slot != nullptr && *m_slot == this) *m_slot = nullptr;
  if (m_icon != nullptr) DestroyIcon(m_icon);
}

afxFrameWnd* zweErrorSummaryView::CreateFrame(int) { return zbs::New<zwdCenteredFrame>(nullptr, this, true).release(); }

void zweErrorSummaryView::OnStaticRecord(const zwdLayoutRecord& r) {
  if (r.id != kHeader) {
    zwdLayoutView::OnStaticRecord(r);
    return;
  }
  auto label = std::make_unique<zwdEmbossedLabel>(false, false);
  const RECT rect = r.Rect();
  // The label is kept only once its window exists; otherwise m_header stays null, which its users
  // test for.
  if (label->CreateEx(r.exStyle, "STATIC", r.text.c_str(), r.style | WS_CHILD | WS_VISIBLE, rect, m_hWnd, r.id))
    m_header = std::move(label);
}

bool zweErrorSummaryView::OnLayoutRecord(const zwdLayoutRecord& r) {
  if (r.id == kList) return CreateErrorListBox(r);
  // The icon gets no child window: its handle and position are stored, and OnPaint draws it.
  if (r.id == kIcon) {
    m_icon = LoadIcon(afxGetResourceHandle(), zbsResName(kZweErrorIcon));
    m_iconAt = POINT{r.x, r.y};
    return true;
  }
  return zwdLayoutView::OnLayoutRecord(r);
}

bool zweErrorSummaryView::CreateErrorListBox(const zwdLayoutRecord& r) {
  auto list = std::make_unique<zwdNumberedListBox>(kZweErrorListMenu, false, this, true);
  // LBS_SORT is taken out even if the layout asks for it. A sorted list would break the match
  // between line and snapshot index, and Go To would open the wrong field.
  const DWORD style = (r.style | WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE |
                       LBS_HASSTRINGS) & ~static_cast<DWORD>(LBS_SORT);
  if (!list->CreateEx(r.exStyle, "LISTBOX", "", style, r.Rect(), m_hWnd, r.id)) return false;
  list->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetChildFont()), 0);
  m_list = std::move(list);
  return true;
}

// Stores the list's left and top with its distances from the layout's right and bottom edges. In a
// layout 400 wide, a right edge at 390 gives a margin of 10, which OnSize keeps.
void zweErrorSummaryView::RecordPlacements() {
  if (m_list == nullptr) return;
  RECT r;
  m_list->GetWindowRect(&r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  const SIZE size = GetLayoutSize();
  m_listPlacement = zwdWindowPlacement{m_list->GetSafeHwnd(), a.x, a.y, size.cx - b.x, size.cy - b.y};
}

bool zweErrorSummaryView::OnLayoutLoaded() {
  zwdLayoutView::OnLayoutLoaded();
  RecordPlacements();
  RecordChildPlacements();
  if (m_header != nullptr) {
    RECT client{};
    m_header->GetClientRect(&client);
    LOGFONT font{};
    const std::string face = zafLoadText(kIdsHeaderFace);
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face.c_str());
    font.lfWeight = 699;
    font.lfCharSet = ANSI_CHARSET;
    // The font height follows the label: a label 60 pixels high gives 60 * 11 / 30 = 22.
    font.lfHeight = (client.bottom - client.top) * 11 / 30;
    auto made = std::make_unique<afxFont>();
    if (made->CreateFontIndirect(&font)) {
      m_header->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(made->GetSafeHandle()), 1);
      // WM_SETFONT does not hand over ownership, so the member keeps the font alive beyond this
      // block.
      m_headerFont = std::move(made);
    }
  }
  (void)Refresh();  // an empty list stays when the snapshot cannot be taken
  UpdateTitle();
  return true;
}

// The title is updated whatever the status, since the view may now be floating or docked.
zbsStatus zweErrorSummaryView::FloatOrDock(std::uint16_t alignment) {
  const zbsStatus status = zwdLayoutView::FloatOrDock(alignment);
  if (status == zaf::kFrameNotPlaced) MessageBeep(MB_ICONINFORMATION);
  UpdateTitle();
  return status;
}

// A layout without one of these buttons is accepted. Go To needs a selected line, Print just a
// line.
void zweErrorSummaryView::UpdateControls() {
  const bool any = HasLines();
  if (HWND goTo = ::GetDlgItem(m_hWnd, kGoTo)) ::EnableWindow(goTo, any && m_selected >= 0);
  if (HWND print = ::GetDlgItem(m_hWnd, kPrint)) ::EnableWindow(print, any);
}

// While docked, the parent frame's title is left alone; only a floating frame takes the caption.
void zweErrorSummaryView::UpdateTitle() {
  UpdateControls();
  if (!IsTopLevelChildFrame(this)) {
    if (afxFrameWnd* frame = GetParentFrame(); frame != nullptr && frame->GetSafeHwnd() != nullptr)
      frame->SetWindowText(GetCaption().c_str());
  }
}

std::string zweErrorSummaryView::GetHeaderText() const {
  const int count = m_snapshot != nullptr ? m_snapshot->GetCount() : 0;
  if (count == 0) return zafLoadText(kIdsNoErrors);
  if (count == 1) return zafLoadText(kIdsOneError);
  const std::string format = zafLoadText(kIdsSomeErrors);
  std::string text;
  // The number is put in by hand, so the resource text never serves as a printf format. With 3
  // errors "%d found" becomes "3 found"; a text without "%d" is shown unchanged.
  const std::size_t at = format.find("%d");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + std::to_string(count) + format.substr(at + 2);
}

void zweErrorSummaryView::UpdateHeader() {
  if (m_header == nullptr) return;
  m_header->SetWindowText(GetHeaderText().c_str());
  m_header->InvalidateInParent();
}

zbsStatus zweErrorSummaryView::FillList() {
  if (m_list == nullptr || m_snapshot == nullptr) return 0;
  // Drawing is off while lines are added. A failure therefore leaves the loop by break, so that
  // drawing is switched on again below.
  m_list->SendMessage(WM_SETREDRAW, 0);
  m_list->SendMessage(LB_RESETCONTENT);
  zbsStatus status = 0;
  for (const std::string& text : m_snapshot->GetTexts()) {
    if (m_list->AddItem(text.c_str(), 0) < 0) {
      status = zbs::kNoMemory;
      break;
    }
  }
  m_list->SendMessage(WM_SETREDRAW, 1);
  m_list->Invalidate();
  // The reset dropped the selection, so it is set again; -1 tells the list box to select nothing.
  if (m_snapshot->GetCount() > 0) m_list->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(m_selected));
  return status;
}

zbsStatus zweErrorSummaryView::Refresh() {
  if (m_snapshot == nullptr) return 0;
  // Must come before TakeSnapshot: it compares the old copy with the table, and after a new copy a
  // changed entry would look unchanged.
  if (m_selected >= 0 && !m_snapshot->IsEntryCurrent(m_selected)) m_selected = -1;
  if (zbsStatus status = m_snapshot->TakeSnapshot(); status != 0) return status;
  if (m_selected >= m_snapshot->GetCount()) m_selected = -1;
  UpdateHeader();
  // The error icon shows only beside errors: its place is painted again.
  if (m_icon != nullptr && m_hWnd != nullptr) {
    const int size = ::GetSystemMetrics(SM_CXICON);
    const RECT place{m_iconAt.x, m_iconAt.y, m_iconAt.x + size, m_iconAt.y + size};
    ::InvalidateRect(m_hWnd, &place, TRUE);
  }
  const zbsStatus status = FillList();
  UpdateTitle();
  return status;
}

void zweErrorSummaryView::OnSize(UINT type, int cx, int cy) {
  zwdLayoutView::OnSize(type, cx, cy);
  // A minimized or empty window would squeeze the children to nothing, so they stay where they
  // are.
  if (type == SIZE_MINIMIZED || m_list == nullptr || cx <= 0 || cy <= 0) return;
  for (const zwdWindowPlacement& p : GetPlacements()) {
    if (p.window == m_listPlacement.window || !::IsWindow(p.window)) continue;
    RECT r;
    ::GetWindowRect(p.window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // The header stretches with the window and keeps its height.
    if (m_header != nullptr && p.window == m_header->GetSafeHwnd()) {
      ::MoveWindow(p.window, p.left, p.top, std::max(0, cx - p.left - p.rightMargin), height, true);
      continue;
    }
    // Other controls keep their distance from the right edge: at cx 500, margin 10 and width 80, x
    // is 410.
    const int x = cx - p.rightMargin - width;
    // Below the list box: at or past its bottom edge in the layout.
    const bool below = p.top >= GetLayoutSize().cy - m_listPlacement.bottomMargin;
    // Controls below the list follow the bottom edge: at cy 300, margin 8 and height 24, y is 268.
    // The others keep their top.
    const int y = below ? cy - p.bottomMargin - height : p.top;
    ::MoveWindow(p.window, x, y, width, height, true);
  }
  const zwdWindowPlacement& l = m_listPlacement;
  ::MoveWindow(m_list->GetSafeHwnd(), l.left, l.top, std::max(0, cx - l.left - l.rightMargin),
               std::max(0, cy - l.top - l.bottomMargin), true);
  UpdateTitle();
}

void zweErrorSummaryView::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even when no icon is drawn; otherwise the area stays invalid and
  // WM_PAINT keeps coming.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  // No errors, no error icon: the header alone says the return is clear.
  if (m_icon != nullptr && m_snapshot != nullptr && m_snapshot->GetCount() > 0)
    DrawIcon(dc, m_iconAt.x, m_iconAt.y, m_icon);
  ::EndPaint(m_hWnd, &ps);
}

void zweErrorSummaryView::OnListSelect() {
  // LB_GETCURSEL answers -1 when nothing is selected, the same value m_selected uses for none.
  m_selected = m_list != nullptr ? static_cast<int>(m_list->SendMessage(LB_GETCURSEL)) : -1;
  UpdateControls();
}

void zweErrorSummaryView::OnGoTo() {
  if (m_snapshot != nullptr) (void)m_snapshot->GoToEntry(m_selected);  // a form that cannot show stays away
}

// The host is destroyed in preference to the view, as in the target's destructor. No member is
// used afterwards, because the view may be gone.
void zweErrorSummaryView::OnCloseWindow() {
  afxWnd* host = GetHostWindow();
  if (host != nullptr && host->GetSafeHwnd() != nullptr)
    host->DestroyWindow();
  else
    DestroyWindow();
}

void zweErrorSummaryView::OnHelp() {
  if (ztfApp* app = GetTaxApp()) app->ShowHelpTopic("Scr8663");
}

void zweErrorSummaryView::OnDock() { (void)FloatOrDock(kZwdDockTop); }  // no room: it beeped and floats

// The same condition as for the button in UpdateControls; change the two together.
void zweErrorSummaryView::OnUpdateGoTo(afxCmdUI* ui) {
  ui->Enable(m_list != nullptr && m_list->SendMessage(LB_GETCOUNT) > 0 && m_selected >= 0);
}

// Asks the list box and not the snapshot, so it is right even when FillList stopped early.
bool zweErrorSummaryView::HasLines() const { return m_list != nullptr && m_list->SendMessage(LB_GETCOUNT) > 0; }

void zweErrorSummaryView::OnUpdatePrint(afxCmdUI* ui) { ui->Enable(HasLines()); }

// a list that cannot be printed says so in the print's own messages
void zweErrorSummaryView::OnPrint() { (void)PrintList(); }

zbsStatus zweErrorSummaryView::PrintList() {
  // This also guarantees that m_list is not null for the print job.
  if (!HasLines()) return 0;
  zwdListPrintJob job(m_list.get(), kReportTitle, kPrintDialog, kPrintAnimation, kPrintFrames);
  return job.Print(GetCaption().c_str(), this);
}

void zweErrorSummaryView::OnUpdateDock(afxCmdUI* ui) {
  const bool docked = IsTopLevelChildFrame(this);
  ui->Enable(true);
  ui->SetCheck(docked ? 1 : 0);
}

LRESULT zweErrorSummaryView::OnReturnActivated(WPARAM wParam, LPARAM) {
  // A wParam of 0 leaves the list untouched.
  if (wParam != 0) (void)Refresh();  // the list keeps its last snapshot
  return 0;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zfmCmdNextErrorField, zafNamedTarget)
AFX_ON_COMMAND(kZweCmdNextError, OnNextError)
AFX_END_MESSAGE_MAP()

zfmCmdNextErrorField::zfmCmdNextErrorField(zweFormView* view) : zafNamedTarget("zfmCmdNextErrorField"), m_view(view) {}

zbsStatus zfmCmdNextErrorField::GoToNextError() {
  if (m_view == nullptr) return 0;
  const zbsStatus status = m_view->GoToNextField(false);
  // Only this status brings up the message; other failures go back to the caller without one.
  if (status == zwe::kNoFieldFound) {
    zafMessageBox box(zafLoadText(kIdsNoErrorOnForm), MB_OK | MB_ICONINFORMATION);
    box.DoModal();
  }
  return status;
}

void zfmCmdNextErrorField::OnNextError() { (void)GoToNextError(); }  // the message told the user
