// What a document sees of the windows that show it (views and the frames
// made for them): their window, their activation, their title and the frame
// each can make for itself. The toolkit's views implement it.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "platform/afx/afxFrame.h"

class zafDialog;
class zafDocument;
class zafMenu;

class zafWindowObject {
 public:
  explicit zafWindowObject(zafDocument* owner) : m_owner(owner) {}
  // Leaves the owner document's window list (which also forgets it as its
  // current and last window) and the dialog that holds it as its active
  // object.
  virtual ~zafWindowObject();
  zafWindowObject(const zafWindowObject&) = delete;
  zafWindowObject& operator=(const zafWindowObject&) = delete;

  // The framework window object this is (never null).
  virtual afxWnd* GetWnd() = 0;
  zafDocument* GetOwnerDocument() const { return m_owner; }
  // Forgets the owner document (it is going); called by the document only.
  void DetachOwner() { m_owner = nullptr; }

  // Tells the owner document that this object is now its current window
  // (nonzero), or that it has none (0).
  virtual zbsStatus SetActiveSelf(int active);
  // The menu to merge while an embedded item is active in place; none.
  virtual zafMenu* GetInPlaceMenu() { return nullptr; }
  // Flag 4: the title is made again and sent to the parent; 1: repaint.
  virtual int NotifyTitleChanged(int flags) {
    (void)flags;
    return 0;
  }
  // Constructs (without its window) the frame of a kind (0 MDI child, 1
  // pop-up); none for a kind the object is not shown in.
  virtual afxFrameWnd* CreateFrame(int kind) {
    (void)kind;
    return nullptr;
  }
  // The object's title into out; answers out.
  virtual zbsString& GetTitle(zbsString& out) { return out; }
  // The frame resources the object supplies while it is the main frame's
  // current window; none by default.
  virtual zafMenu* GetFrameResources() { return nullptr; }

  // The window handle while the window lives, else null.
  HWND GetWindowHandle() { return GetWnd()->GetSafeHwnd(); }

  // The dialog whose active object this is (zafDialog::SetActiveObject);
  // none otherwise. Kept by the dialog only.
  zafDialog* GetOwnerDialog() const { return m_ownerDialog; }
  void SetOwnerDialog(zafDialog* dialog) { m_ownerDialog = dialog; }

 private:
  zafDocument* m_owner;
  zafDialog* m_ownerDialog = nullptr;
};
