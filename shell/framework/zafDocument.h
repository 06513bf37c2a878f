// The program's document base: the documents the application keeps in its
// list, and the list of the window objects (views and frames) that show a
// document with its current and last current window. The return document
// answers true to IsTaxDocument.
#pragma once

#include <string>

#include "foundation/status.h"
#include "foundation/zbsPtrArray.h"
#include "platform/afx/afxDoc.h"
#include "shell/framework/zafMessages.h"

class zafTargetList;
class zafWindowObject;

class zafDocument : public afxDocument {
 public:
  zafDocument();
  // The window objects still listed forget the document.
  ~zafDocument() override;

  // True for the documents that hold a return.
  virtual bool IsTaxDocument() const { return false; }
  // The document's own named targets; null for a document without them.
  virtual zafTargetList* GetTargets() { return nullptr; }

  // The text after the last backslash (or slash) of the path, else the
  // whole path.
  std::string GetFileName() const;

  // ---- The window list (not owning), in the order the objects joined.
  // A null object or one already listed is ignored (0); kNoMemory when the
  // list cannot grow.
  ZBS_NODISCARD zbsStatus AddWindowObject(zafWindowObject* window);
  // Takes the object out of the list and forgets it as the current and the
  // last window.
  void RemoveWindowObject(zafWindowObject* window);
  bool HasWindowObject(const zafWindowObject* window) const;
  int GetWindowCount() const { return m_windows.GetCount(); }
  zafWindowObject* GetWindowAt(int index) const { return static_cast<zafWindowObject*>(m_windows.GetAt(index)); }
  const zbsPtrArray& GetWindowList() const { return m_windows; }
  zafWindowObject* GetCurrentWindow() const { return m_current; }
  zafWindowObject* GetLastWindow() const { return m_last; }
  // The current window; the last window too when it is not none.
  void SetCurrentWindow(zafWindowObject* window);

  // Asks the parent (default: the main window) with ZWM_FRAMEREQUEST for a
  // frame of the kind for the object; the object joins the list when the
  // frame was made, else zaf::kFrameNotPlaced.
  ZBS_NODISCARD zbsStatus OpenFrameWindow(zafWindowObject* object, int kind, const RECT& rect,
                                          HWND parent = nullptr);
  // From the last object to the first: an object without a window is
  // removed and deleted, a window that answers the message with 0 is
  // removed and destroyed, and after a removal the walk starts again from
  // the end.
  void SendToWindows(UINT message, WPARAM wParam, LPARAM lParam);
  // Sends the message to every window of the list in order, whatever each
  // answers; 0, or kNoMemory when the walk's copy of the list cannot be
  // made.
  ZBS_NODISCARD zbsStatus BroadcastToWindows(UINT message, WPARAM wParam, LPARAM lParam);
  // Destroys the windows of the list (those outside the main frame first),
  // deletes the objects without a window.
  void CloseWindows();
  // ZWM_ACTIVATEWINDOW to the main window: {this, the current window, 1,
  // none, 0} with wParam on.
  void PostActivate(int on);

 protected:
  zbsPtrArray m_windows;
  zafWindowObject* m_current = nullptr;
  zafWindowObject* m_last = nullptr;
};
