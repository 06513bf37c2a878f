/*
 * Win32 side of the control objects and of menu updating. Owner-draw requests arrive in
 * OnChildNotify, which casts lParam to the message's structure and calls a virtual method; true
 * means handled, with the reply in *result. GetText and GetSel turn control messages into plain
 * values. afxUpdateMenuPopup wraps a pop-up in an afxMenuItems for afxUpdateMenuItems, and that
 * object reads and changes the menu's items by position.
 */
#include "platform/afx/afxCtrl.h"

AFX_IMPLEMENT_DYNAMIC(afxButton, afxWnd)
AFX_IMPLEMENT_DYNAMIC(afxListBox, afxWnd)
AFX_IMPLEMENT_DYNAMIC(afxComboBox, afxWnd)
AFX_IMPLEMENT_DYNAMIC(afxEdit, afxWnd)

namespace {

// The owner-draw requests of list and combo boxes, by the control's class.
template <class T>
bool OwnerDrawRequest(T* control, UINT message, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM: control->DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); *result = 1; return true;
    case WM_MEASUREITEM: control->MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); *result = 1; return true;
    // The sign of CompareItem is the reply itself; the other three requests just report 1 for
    // done.
    case WM_COMPAREITEM: *result = control->CompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)); return true;
    case WM_DELETEITEM: control->DeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)); *result = 1; return true;
    default: return false;
  }
}

}  // namespace

bool afxButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  // False leaves any other message to the caller, with *result untouched.
  if (message != WM_DRAWITEM) return false;
  DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
  *result = 1;
  return true;
}

bool afxListBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  return OwnerDrawRequest(this, message, lParam, result);
}

bool afxComboBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  return OwnerDrawRequest(this, message, lParam, result);
}

std::string afxListBox::GetText(int index) const {
  LRESULT n = SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index));
  // A bad index gives LB_ERR (-1), which must not reach the size arithmetic below.
  if (n < 0) return std::string();
  // A list box that stores no strings answers LB_GETTEXT with the item's data value, so there is
  // room for one beyond the reported length, plus the terminator. In a 64-bit build a text of 5
  // gets 5 + 8 + 1 = 14 bytes and is cut back to 5 below.
  std::string text(static_cast<std::size_t>(n) + sizeof(UINT_PTR) + 1, '\0');
  LRESULT got = SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return text;
}

void afxEdit::GetSel(int* start, int* end) const {
  // The positions come through pointers because the packed return value has only 16 bits for each.
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  if (start) *start = static_cast<int>(s);
  if (end) *end = static_cast<int>(e);
}

UINT afxMenuItems::GetItemCount() const {
  int n = GetMenuItemCount(m_menu);
  return n < 0 ? 0 : static_cast<UINT>(n);
}

UINT afxMenuItems::GetItemID(UINT index) const {
  UINT state = GetMenuState(m_menu, index, MF_BYPOSITION);
  // All bits set means no such item; test it first, since any single flag would seem set too.
  if (state == 0xFFFFFFFFu) return 0;
  if (state & MF_SEPARATOR) return 0;
  return GetMenuItemID(m_menu, static_cast<int>(index));
}

afxCmdUIItems* afxMenuItems::GetSubMenu(UINT index) {
  HMENU sub = ::GetSubMenu(m_menu, static_cast<int>(index));
  if (!sub) return nullptr;
  // A handle seen before gives the same object again, so repeated visits do not grow m_subs.
  for (auto& s : m_subs)
    if (s->m_menu == sub) return s.get();
  m_subs.push_back(std::make_unique<afxMenuItems>(sub));
  return m_subs.back().get();
}

void afxMenuItems::EnableItem(UINT index, bool on) {
  EnableMenuItem(m_menu, index, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void afxMenuItems::CheckItem(UINT index, int check, bool radio) {
  UINT state = GetMenuState(m_menu, index, MF_BYPOSITION);
  if (state == 0xFFFFFFFFu || (state & (MF_POPUP | MF_OWNERDRAW))) {
    // The ModifyMenu call below would make a plain text item of a submenu or owner-drawn item, so
    // here just the check mark changes.
    if (state != 0xFFFFFFFFu) CheckMenuItem(m_menu, index, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    return;
  }
  char text[256];
  GetMenuString(m_menu, index, text, sizeof text, MF_BYPOSITION);
  // ModifyMenu sets the whole state anew: greying, default and break flags are carried over, while
  // check and radio marks come from the arguments.
  UINT flags = (state & (MF_GRAYED | MF_DISABLED | MF_DEFAULT | MF_MENUBREAK | MF_MENUBARBREAK)) | MF_BYPOSITION |
               MF_STRING | (check ? MF_CHECKED : 0) | (radio ? MF_RADIOCHECK : 0);
  ModifyMenu(m_menu, index, flags, GetMenuItemID(m_menu, static_cast<int>(index)), text);
}

void afxMenuItems::SetItemText(UINT index, const char* text) {
  UINT state = GetMenuState(m_menu, index, MF_BYPOSITION);
  if (state == 0xFFFFFFFFu || (state & (MF_POPUP | MF_OWNERDRAW | MF_SEPARATOR))) return;
  // The old state flags go back in, so a new text keeps the item's check mark and greying; the
  // command id is kept as well.
  ModifyMenu(m_menu, index, (state & 0xFFFF) | MF_BYPOSITION | MF_STRING, GetMenuItemID(m_menu, static_cast<int>(index)),
             text ? text : "");
}

void afxUpdateMenuPopup(afxCmdTarget* target, HMENU popup, bool systemMenu, bool disableIfNoHandler) {
  if (systemMenu || !target || !IsMenu(popup)) return;
  // Lives for this call alone, and the submenu objects it hands out go with it.
  afxMenuItems items(popup);
  afxUpdateMenuItems(target, &items, disableIfNoHandler);
}
