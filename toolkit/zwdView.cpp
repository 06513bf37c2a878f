/*
 * Implements a view that finds its document through its window-object base and lends it to the
 * framework's document pointer only while a verb command is routed. Commands try the view's own
 * targets before the framework. Closing goes through the host window when there is one, and
 * OnDestroy then tells the parent, the document and the main window in turn.
 */
#include "toolkit/zwdView.h"

#include "platform/afx/afxWinApp.h"
#include "shell/framework/zafDocument.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFrame.h"

AFX_IMPLEMENT_DYNAMIC(zwdView, afxView)

AFX_BEGIN_MESSAGE_MAP(zwdView, afxView)
AFX_ON_WM_DESTROY()
AFX_END_MESSAGE_MAP()

zwdView::zwdView(zafDocument* owner) : zafWindowObject(owner) {}

zwdView::~zwdView() {
  // The list must be left while the owner is still known, so this comes before DetachOwner.
  if (zafDocument* doc = GetOwnerDocument()) doc->RemoveWindowObject(this);
  DetachOwner();
  // The base destructor then runs without a framework document.
  m_pDocument = nullptr;
}

int zwdView::NotifyTitleChanged(int flags) {
  int result = 0;
  if (flags & 4) {
    zbsString title;
    GetTitle(title);
    // SendMessage returns only after the parent has handled the message, so passing the address of
    // a local title is enough. With flags 5 this result is replaced by the repaint's.
    result = static_cast<int>(::SendMessage(::GetParent(m_hWnd), ZWM_TITLECHANGED, 0, reinterpret_cast<LPARAM>(&title)));
  }
  if (flags & 1) result = ::InvalidateRect(m_hWnd, nullptr, 1);
  return result;
}

afxFrameWnd* zwdView::CreateFrame(int kind) {
  if (kind == kZafFrameMDIChild) return new zwdMDIChildFrame(this);
  if (kind == kZafFramePopup) return new zwdFrame(this);
  return nullptr;
}

zbsString& zwdView::GetTitle(zbsString& out) {
  std::string name = GetOwnerDocument() ? GetOwnerDocument()->GetFileName() : std::string();
  zbsStatus status = 0;
  if (name.empty()) {
    zafResString untitled;
    status = untitled.LoadString(kZwdUntitledString);
    // The literal steps in when the resource string fails to load or is empty.
    status = out.SetText(status == 0 && untitled.GetLength() > 0 ? untitled.GetText() : "untitled.tax");
  } else {
    status = out.SetText(name.c_str());
  }
  (void)status;  // a title that cannot be copied stays as it was
  return out;
}

bool zwdView::CreateAsChild(afxWnd* parent, const char* title, DWORD style, const RECT& rect, UINT id,
                            const char* className) {
  // Declared at function level because title may point into it until CreateEx has run.
  zbsString own;
  if (!title) title = GetTitle(own).GetText();
  // The framework's default rectangle leaves the place to the parent, which
  // sizes its view when it lays out.
  RECT place = rect.left == CW_USEDEFAULT ? RECT{0, 0, 0, 0} : rect;
  return CreateEx(0, className, title, style | WS_CHILD | WS_VISIBLE, place, parent ? parent->GetSafeHwnd() : nullptr,
                  id, nullptr);
}

bool zwdView::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (RouteCmdMsgThrough(&m_targets, id, code, extra, handlerInfo)) return true;
  bool verb = id >= kZwdFirstVerb && id <= kZwdLastVerb;
  // Set just for the length of this call; at other times the framework sees a view without a
  // document.
  if (verb) m_pDocument = GetOwnerDocument();
  bool handled = afxView::OnCmdMsg(id, code, extra, handlerInfo);
  if (verb) m_pDocument = nullptr;
  return handled;
}

bool zwdView::DestroyWindow() {
  // A host whose window no longer exists counts as none, and the view then destroys itself.
  if (m_host && m_host->GetSafeHwnd()) return m_host->DestroyWindow();
  return afxView::DestroyWindow();
}

void zwdView::OnDestroy() {
  ::SendMessage(::GetParent(m_hWnd), ZWM_VIEWCLOSING, 0, reinterpret_cast<LPARAM>(this));
  afxView::OnDestroy();
  // The host pointer is dropped here so that a later DestroyWindow does not reach for it.
  m_host = nullptr;
  if (zafDocument* document = GetOwnerDocument()) document->ForgetWindow(this);
  // There may be no application object or main window, in which case the last notice is left out.
  HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  if (main) {
    zafActivation record{nullptr, this, 1, nullptr, 0};
    ::SendMessage(main, ZWM_ACTIVATEWINDOW, 0, reinterpret_cast<LPARAM>(&record));
  }
}
