// An owner-drawn list box that belongs to the application's window list
// while it exists, so that it hears the notices the application sends all
// its windows: when a form goes (kZweMsgFormRemoved, 0x852, lParam the
// form) the first row whose item data is that form is deleted.
#pragma once

#include "toolkit/zwdListBox.h"

class zafRegisteredListBox : public zwdOwnerDrawListBox {
  AFX_DECLARE_DYNAMIC(zafRegisteredListBox)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The notice of a form that is gone.
  static constexpr UINT kMsgFormRemoved = 0x852;

  // Without a context menu; its commands go to the owner (null: the main
  // window).
  explicit zafRegisteredListBox(afxWnd* owner = nullptr);
  ~zafRegisteredListBox() override;

  // The list window without an id; it joins the application's window list.
  bool Create(DWORD style, const RECT& rect, HWND parent);

 protected:
  LRESULT OnFormRemoved(WPARAM wParam, LPARAM lParam);

 private:
  bool m_registered = false;
};
