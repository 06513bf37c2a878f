#include "shell/framework/zafDocument.h"

#include "platform/afx/afxWinApp.h"
#include "shell/framework/status.h"
#include "shell/framework/zafWindowObject.h"

zafWindowObject::~zafWindowObject() {
  if (m_owner) m_owner->RemoveWindowObject(this);
}

zbsStatus zafWindowObject::SetActiveSelf(int active) {
  if (m_owner) m_owner->SetCurrentWindow(active ? this : nullptr);
  return 0;
}

zafDocument::zafDocument() : m_windows(false, 0, 4) {}

zafDocument::~zafDocument() {
  while (!m_windows.IsEmpty()) {
    auto* window = static_cast<zafWindowObject*>(m_windows.RemoveLast());
    if (window) window->DetachOwner();
  }
}

std::string zafDocument::GetFileName() const {
  const std::string& path = GetPathName();
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

zbsStatus zafDocument::AddWindowObject(zafWindowObject* window) {
  if (!window || HasWindowObject(window)) return 0;
  return m_windows.Add(window);
}

void zafDocument::RemoveWindowObject(zafWindowObject* window) {
  if (!window) return;
  m_windows.RemoveItem(window);
  if (m_current == window) m_current = nullptr;
  if (m_last == window) m_last = nullptr;
}

bool zafDocument::HasWindowObject(const zafWindowObject* window) const {
  for (int i = 0; i < m_windows.GetCount(); ++i)
    if (m_windows.GetAt(i) == window) return true;
  return false;
}

void zafDocument::SetCurrentWindow(zafWindowObject* window) {
  m_current = window;
  if (window) m_last = window;
}

zbsStatus zafDocument::OpenFrameWindow(zafWindowObject* object, int kind, const RECT& rect, HWND parent) {
  if (!parent) parent = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  zafFrameRequest request{object, kind, rect};
  if (!parent || ::SendMessage(parent, ZWM_FRAMEREQUEST, 0, reinterpret_cast<LPARAM>(&request)) == 0)
    return zaf::kFrameNotPlaced;
  return AddWindowObject(object);
}

void zafDocument::SendToWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  int i = m_windows.GetCount() - 1;
  while (i >= 0) {
    auto* window = GetWindowAt(i);
    if (!window->GetWindowHandle()) {
      RemoveWindowObject(window);
      delete window;
      i = m_windows.GetCount() - 1;
    } else if (::SendMessage(window->GetWindowHandle(), message, wParam, lParam) == 0) {
      RemoveWindowObject(window);
      window->GetWnd()->DestroyWindow();
      i = m_windows.GetCount() - 1;
    } else {
      --i;
    }
  }
}

zbsStatus zafDocument::BroadcastToWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  zbsStatus status = 0;
  zbsPtrArray copy(&status, m_windows);
  if (status != 0) return status;
  for (int i = 0; i < copy.GetCount(); ++i) {
    auto* window = static_cast<zafWindowObject*>(copy.GetAt(i));
    if (!HasWindowObject(window)) continue;
    if (HWND hwnd = window->GetWindowHandle()) ::SendMessage(hwnd, message, wParam, lParam);
  }
  return 0;
}

void zafDocument::CloseWindows() {
  zbsStatus status = 0;
  zbsPtrArray copy(&status, m_windows);
  HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  for (int i = 0; i < copy.GetCount(); ++i) {
    auto* window = static_cast<zafWindowObject*>(copy.GetAt(i));
    if (!HasWindowObject(window)) continue;
    afxWnd* wnd = window->GetWnd();
    if (!wnd->GetSafeHwnd()) {
      RemoveWindowObject(window);
      delete window;
      continue;
    }
    afxFrameWnd* frame = wnd->GetParentFrame();
    if (!frame || frame->GetSafeHwnd() != main || !main) wnd->DestroyWindow();
  }
  // What is left lives in the main frame itself: each is destroyed through
  // its own destroy operation. A window that stays listed after that is
  // forgotten so the walk ends.
  while (!m_windows.IsEmpty()) {
    auto* window = GetWindowAt(m_windows.GetCount() - 1);
    window->GetWnd()->DestroyWindow();
    if (HasWindowObject(window)) RemoveWindowObject(window);
  }
}

void zafDocument::PostActivate(int on) {
  HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  if (!main) return;
  zafActivation record{this, m_current, 1, nullptr, 0};
  ::SendMessage(main, ZWM_ACTIVATEWINDOW, static_cast<WPARAM>(on), reinterpret_cast<LPARAM>(&record));
}
