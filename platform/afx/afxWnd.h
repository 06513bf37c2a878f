// The framework's window object and document base, in the small form the
// shell needs so far.
#pragma once

#include "platform/afx/afxCmdTarget.h"

// A window object: the handle is null until the window is created and again
// after it is destroyed.
class afxWnd : public afxCmdTarget {
 public:
  HWND m_hWnd = nullptr;
  // The handle when it still names a live window, else null.
  HWND GetSafeHwnd() const { return IsWindow(m_hWnd) ? m_hWnd : nullptr; }
};

class afxDocument : public afxCmdTarget {
 public:
  // Closes the document's windows; ask nonzero lets it ask the user first.
  virtual void Close(int ask) { (void)ask; }
  // True for the documents that hold a return.
  virtual bool IsTaxDocument() const { return false; }
};
