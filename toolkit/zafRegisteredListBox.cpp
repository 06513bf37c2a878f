/*
 * Registers the list box with the application once its window exists and withdraws it on
 * destruction; in between, a form-removed message deletes the first row holding that form.
 */
#include "toolkit/zafRegisteredListBox.h"

#include "shell/framework/zafApp.h"

AFX_IMPLEMENT_DYNAMIC(zafRegisteredListBox, zwdOwnerDrawListBox)

AFX_BEGIN_MESSAGE_MAP(zafRegisteredListBox, zwdOwnerDrawListBox)
AFX_ON_MESSAGE(zafRegisteredListBox::kMsgFormRemoved, OnFormRemoved)
AFX_END_MESSAGE_MAP()

zafRegisteredListBox::zafRegisteredListBox(afxWnd* owner) : zwdOwnerDrawListBox(kZwdNoContextMenu, owner) {}

zafRegisteredListBox::~zafRegisteredListBox() {
  if (m_registered)
    if (zafApp* app = GetAppObject()) app->UnregisterWindow(this);
}

bool zafRegisteredListBox::Create(DWORD style, const RECT& rect, HWND parent) {
  if (!CreateEx(0, "LISTBOX", "", style, rect, parent, 0)) return false;
  // Failed registration does not fail Create; the flag makes the destructor unregister only after
  // success.
  if (zafApp* app = GetAppObject()) m_registered = app->RegisterWindow(this) == 0;
  return true;
}

LRESULT zafRegisteredListBox::OnFormRemoved(WPARAM, LPARAM lParam) {
  // A zero form would match rows whose item data is 0.
  if (!lParam) return 0;
  int count = static_cast<int>(SendMessage(LB_GETCOUNT));
  for (int i = 0; i < count; ++i)
    if (SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(i)) == lParam) {
      SendMessage(LB_DELETESTRING, static_cast<WPARAM>(i));
      break;
    }
  return 0;
}
