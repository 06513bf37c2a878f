/*
 * Ties a document to the window objects that show it, so that either side can go first: a dying
 * window object takes itself off its owner's list, and a dying document detaches the objects still
 * listed. The current and last window are plain pointers into that list and are cleared when an
 * object leaves it. News for the main window travels as messages, and closing runs in a fixed
 * order: questions, windows, deactivation, then the base class.
 */
#include "shell/framework/zafDocument.h"

#include <unistd.h>

#include <cerrno>

#include "foundation/doserror.h"
#include "platform/afx/afxWinApp.h"
#include "shell/framework/status.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"
#include "shell/framework/zafWindowObject.h"

zafWindowObject::~zafWindowObject() {
  if (m_ownerDialog) m_ownerDialog->ForgetActiveObject(this);
  if (m_owner) m_owner->RemoveWindowObject(this);
}

zbsStatus zafWindowObject::SetActiveSelf(int active) {
  // A window that goes inactive after another took its place leaves that
  // one current.
  if (m_owner && (active || m_owner->GetCurrentWindow() == this)) m_owner->SetCurrentWindow(active ? this : nullptr);
  return 0;
}

zafDocument::zafDocument() : m_windows(false, 0, 4) {}

zafDocument::zafDocument(zbsStatus* status, const char* path) : zafDocument() {
  // The base version is called by name, so no title message goes out during construction.
  afxDocument::SetPathName(path != nullptr ? path : "");
  if (zafApp* app = GetAppObject()) {
    const zbsStatus joined = app->AddDocument(this);
    // Only a document that did join announces its end and leaves the list in the destructor.
    m_registered = joined == 0;
    if (joined != 0 && status != nullptr && *status == 0) *status = joined;
  }
}

zafDocument::~zafDocument() {
  if (m_registered) {
    // Without a main window this ends in Activate, which inside a destructor runs this class's
    // version, not a derived one's.
    PostActivation(false);
    if (zafApp* app = GetAppObject()) app->RemoveDocument(this);
  }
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
  ForgetWindow(window);
}

// Compares addresses without following them, so an object in the middle of its destruction can be
// passed.
void zafDocument::ForgetWindow(const zafWindowObject* window) {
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
  // Clearing keeps the history: after window A and then null, the current window is null and the
  // last is still A.
  if (window) m_last = window;
}

zbsStatus zafDocument::OpenFrameWindow(zafWindowObject* object, int kind, const RECT& rect, HWND parent) {
  if (!parent) parent = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  zafFrameRequest request{object, kind, rect};
  // SendMessage returns only once the request is handled, so the record can live on the stack. On
  // refusal the object is neither listed nor deleted here.
  if (!parent || ::SendMessage(parent, ZWM_FRAMEREQUEST, 0, reinterpret_cast<LPARAM>(&request)) == 0)
    return zaf::kFrameNotPlaced;
  return AddWindowObject(object);
}

// The walk restarts because destroying one window may take others off the list. Windows that
// already answered can therefore get the message again: with A, B, C listed and B answering 0, C
// is asked a second time before A.
void zafDocument::SendToWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  int i = m_windows.GetCount() - 1;
  while (i >= 0) {
    auto* window = GetWindowAt(i);
    if (!window->GetWindowHandle()) {
      RemoveWindowObject(window);
      delete window;
      i = m_windows.GetCount() - 1;
    } else if (::SendMessage(window->GetWindowHandle(), message, wParam, lParam) == 0) {
      // Taken off the list before its window is destroyed, so the restarted walk cannot meet it
      // again.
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
  // Handlers may change the list while it is walked, so a copy is walked instead; objects that
  // join meanwhile do not get the message.
  zbsPtrArray copy(&status, m_windows);
  if (status != 0) return status;
  for (int i = 0; i < copy.GetCount(); ++i) {
    auto* window = static_cast<zafWindowObject*>(copy.GetAt(i));
    // An object that left the list may already be deleted; this check only compares its address.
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
    // Windows inside the main frame wait for the second pass. The test on main matters when there
    // is none: a frame without a handle would otherwise compare equal to it.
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
  // Passes the current window whatever the value of on, while PostActivation passes null when
  // switching off.
  zafActivation record{this, m_current, 1, nullptr, 0};
  ::SendMessage(main, ZWM_ACTIVATEWINDOW, static_cast<WPARAM>(on), reinterpret_cast<LPARAM>(&record));
}

bool zafDocument::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (RouteCmdMsgThrough(GetTargets(), id, code, extra, handlerInfo)) return true;
  return afxDocument::OnCmdMsg(id, code, extra, handlerInfo);
}

void zafDocument::PostActivation(bool on) {
  HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  if (main == nullptr) {
    Activate(on);
    return;
  }
  zafActivation record{this, on ? m_current : nullptr, 1, nullptr, 0};
  ::SendMessage(main, ZWM_ACTIVATEWINDOW, static_cast<WPARAM>(on), reinterpret_cast<LPARAM>(&record));
}

zbsStatus zafDocument::CloseDocument(bool ask) {
  if (ask && !CanClose()) return zbs::kCancelled;
  if (ask && IsModified()) {
    if (zafDocumentFiles* files = GetFileIO()) {
      zbsStatus status = 0;
      // A refusal without a status becomes kCancelled, so the caller cannot take 0 for a finished
      // close.
      if (!files->CloseDocument(&status, this)) return status != 0 ? status : zbs::kCancelled;
    }
  }
  CloseWindows();
  PostActivation(false);
  // Called by its qualified name: this class's own Close leads back to CloseDocument and would
  // recurse.
  afxDocument::Close(0);
  return 0;
}

zafMenu* zafDocument::Activate(bool on) {
  if (zafApp* app = GetAppObject()) {
    // Switching off clears the current document only if it is still this one, so a late
    // deactivation leaves a newer document in place.
    if (on) app->SetCurrentDocument(this);
    else if (app->GetActiveDocument() == this) app->SetCurrentDocument(nullptr);
  }
  if (HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr) ::SendMessage(main, ZWM_TITLECHANGED, 0, 0);
  return nullptr;
}

zbsStatus zafDocument::OnOpened(bool changeDirectory, bool addToRecent) {
  const std::string& path = GetPathName();
  const std::size_t slash = path.rfind('/');
  // A bare file name ends here, so it does not reach the recent-file list either.
  if (slash == std::string::npos) return 0;
  if (changeDirectory) {
    // For "/a" the slash is at 0 and substr would give an empty name, hence the root; "/home/a"
    // gives "/home".
    const std::string directory = slash == 0 ? std::string("/") : path.substr(0, slash);
    errno = 0;
    if (chdir(directory.c_str()) != 0) return MapLastDosError(zbs::kPathNotFound);
  }
  if (addToRecent) {
    if (afxWinApp* app = afxGetApp()) app->AddToRecentFileList(path);
  }
  return 0;
}

zbsStatus zafDocument::OnSaved(bool, bool addToRecent) {
  // Unlike OnOpened, this also adds a path without a slash.
  if (addToRecent && !GetPathName().empty()) {
    if (afxWinApp* app = afxGetApp()) app->AddToRecentFileList(GetPathName());
  }
  return 0;
}

void zafDocument::SetPathName(const char* path) {
  afxDocument::SetPathName(path);
  // Posted, not sent: the message carries no pointers, and the caller does not wait for the main
  // window.
  if (HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr) ::PostMessage(main, ZWM_TITLECHANGED, 0, 0);
  for (int i = 0; i < m_windows.GetCount(); ++i) GetWindowAt(i)->NotifyTitleChanged(4);
}
