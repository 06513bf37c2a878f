/*
 * Connects tool bars, views and documents to program-wide services. CreateToolBar builds a bar and
 * then registers its tips, and the show/hide command works through ShowWindowIfChanged. The
 * iterators walk documents and their windows, and zwdSettingsChanged nests one in the other to
 * spread a message after refreshing the shared metrics.
 */
#include "toolkit/zwdWindows.h"

#include <memory>

#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessages.h"
#include "shell/framework/zafWindowObject.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdShared.h"

bool CreateToolBar(afxToolBar* bar, afxFrameWnd* frame, UINT bitmapId, const UINT* ids, int count, DWORD style,
                   UINT id) {
  if (!bar || !bar->Create(frame, style, id) || !bar->LoadBitmap(bitmapId)) return false;
  // Buttons come before tips, because the tips take their rectangles from the buttons.
  bool set = bar->SetButtons(ids, count);
  RegisterToolBarTips(bar, ids, count);
  return set;
}

void RegisterToolBarTips(afxToolBar* bar, const UINT* ids, int count) {
  if (!bar || !bar->GetSafeHwnd()) return;
  // Old tips go first, so calling this again replaces them instead of adding a second set.
  RemoveFlyoverTool(bar->m_hWnd, kZwdAnyTool);
  afxFrameWnd* frame = bar->GetParentFrame();
  if (!frame) return;
  // The index serves both the ids and the bar's items, so ids must list separators too. For ids
  // {100, 0, 101}, items 0 and 2 get tips.
  for (int i = 0; i < count; ++i) {
    if (ids[i] == 0) continue;  // separators get none
    RECT r{};
    bar->GetItemRect(i, &r);
    if (IsRectEmpty(&r)) continue;
    auto tool = std::make_unique<zwdFlyoverTool>();
    tool->window = bar->m_hWnd;
    tool->controlId = static_cast<std::uint16_t>(ids[i]);
    tool->textId = static_cast<std::uint16_t>(ids[i]);
    tool->rect = r;
    (void)SendFlyoverTool(frame->m_hWnd, std::move(tool));
  }
}

bool zwdToolBarDestroyWindow(afxToolBar* bar) {
  if (!bar || !bar->GetSafeHwnd()) return false;
  // Sent while the window handle still exists, since the handle is what identifies the tips to
  // remove.
  if (HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr)
    ::SendMessage(main, ZWM_REMOVETOOL, kZwdAnyTool, reinterpret_cast<LPARAM>(bar->m_hWnd));
  return bar->DestroyWindow();
}

// Reads the window's own style bit, unlike IsWindowVisible, which also looks at the parents. A bar
// switched on inside a hidden frame therefore counts as visible.
bool IsVisibleStyle(HWND window) { return (::GetWindowLongPtr(window, GWL_STYLE) & WS_VISIBLE) != 0; }

bool ShowWindowIfChanged(afxWnd* window, bool show) {
  bool visible = window && IsVisibleStyle(window->m_hWnd);
  // A null window answers false, and an unchanged state skips the layout.
  if (!window || visible == show) return visible;
  window->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (afxFrameWnd* frame = window->GetParentFrame()) frame->RecalcLayout(true);
  return visible;
}

AFX_BEGIN_MESSAGE_MAP(zwdToolBarCommand, afxCmdTarget)
AFX_ON_COMMAND(kZwdToolBarCommand, OnToggle)
AFX_ON_UPDATE_COMMAND_UI(kZwdToolBarCommand, OnUpdateToggle)
AFX_END_MESSAGE_MAP()

void zwdToolBarCommand::OnToggle() {
  if (m_bar && m_bar->GetSafeHwnd()) ShowWindowIfChanged(m_bar, !IsVisibleStyle(m_bar->m_hWnd));
}

void zwdToolBarCommand::OnUpdateToggle(afxCmdUI* ui) {
  ui->SetCheck(m_bar && m_bar->GetSafeHwnd() && IsVisibleStyle(m_bar->m_hWnd) ? 1 : 0);
}

zwdOwningIterator::zwdOwningIterator(const zafDocument* document)
    : zbsPtrArrayIter(document ? &document->GetWindowList() : nullptr) {}

zwdOwningIterator::zwdOwningIterator(const zbsPtrArray* list) : zbsPtrArrayIter(list) {}

zwdOwningIterator::zwdOwningIterator(zbsStatus* status, const zafDocument* document) {
  zbsStatus own = 0;
  if (!status) status = &own;
  *status = 0;
  if (!document) return;
  // Walking a copy means that a window leaving the document's list during the walk does not shift
  // the entries still to come. The copy holds pointers and does not keep the windows alive.
  m_owned = zbs::New<zbsPtrArray>(status, status, document->GetWindowList());
  if (*status == 0) Attach(m_owned.get());
}

zwdWindowListIterator::zwdWindowListIterator(zbsStatus* status) : m_documents(false, 0, 4) {
  zbsStatus own = 0;
  if (!status) status = &own;
  *status = 0;
  if (zafApp* app = GetAppObject())
    for (zafDocument* doc : app->GetDocumentList())
      if ((*status = m_documents.Add(doc)) != 0) return;
  // The base iterator is constructed before m_documents exists, so the list can only be attached
  // here, once filled.
  Attach(&m_documents);
}

int SendMessageToAll(zbsIterator& windows, UINT message, WPARAM wParam, LPARAM lParam) {
  for (void* item = windows.First(); item; item = windows.Next()) {
    // A cast from void* adjusts no address, so entries must have been stored as zafWindowObject*,
    // which is a second base of zwdView.
    auto* window = static_cast<zafWindowObject*>(item);
    if (HWND hwnd = window->GetWindowHandle()) ::SendMessage(hwnd, message, wParam, lParam);
  }
  return 1;
}

void zwdSettingsChanged(UINT message, WPARAM wParam, LPARAM lParam) {
  zwdSharedResources holder;
  // The metrics are refreshed before any message goes out, so that windows reacting to it find the
  // new values.
  InitSystemMetrics();
  zbsStatus status = 0;
  zwdWindowListIterator documents(&status);
  if (status != 0) return;
  for (void* item = documents.First(); item; item = documents.Next()) {
    zwdOwningIterator windows(&status, static_cast<zafDocument*>(item));
    // The iterator's constructor resets status on each pass, so a document whose list cannot be
    // copied is skipped and the rest are still served.
    if (status == 0) SendMessageToAll(windows, message, wParam, lParam);
  }
}
