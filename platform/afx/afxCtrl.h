// Window objects of the standard controls: owner-drawn buttons, list boxes
// and combo boxes take their parent's draw, measure, compare and delete
// requests through reflection (OnChildNotify); thin forms of the controls'
// messages; and the command-UI items of a menu.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxWnd.h"

// A button reflects just the draw request. Derive from it and override DrawItem to paint a button
// of the owner-draw style; the default paints nothing but still counts as handled.
class afxButton : public afxWnd {
  AFX_DECLARE_DYNAMIC(afxButton)
 public:
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // BM_GETCHECK answers 0 for unchecked, 1 for checked and 2 for the indeterminate state of
  // three-state buttons, hence an int and not a bool.
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) const { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  // A set of BST_ bits (check state, pushed, focus), to be tested with masks and not compared as a
  // whole.
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  void SetState(bool pushed) const { SendMessage(BM_SETSTATE, pushed ? 1 : 0); }
  void SetButtonStyle(UINT style, bool redraw = true) const { SendMessage(BM_SETSTYLE, style, redraw ? 1 : 0); }
};

// The request methods have empty defaults, so a derived class overrides just those its style
// needs. The message methods are const because they change the window, not this object.
class afxListBox : public afxWnd {
  AFX_DECLARE_DYNAMIC(afxListBox)
 public:
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT*) {}
  // Negative, zero or positive as the first item sorts before, with or after the second; the
  // default 0 treats all items as equal.
  virtual int CompareItem(COMPAREITEMSTRUCT*) { return 0; }
  virtual void DeleteItem(DELETEITEMSTRUCT*) {}
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Answers the new item's index, which in a sorted list box need not be the last, or a negative
  // error code.
  int AddString(const char* text) const { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
  // Index -1 appends. Unlike AddString, this does not sort, even in a list box with the sort
  // style.
  int InsertString(int index, const char* text) const {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
  }
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  // LB_ERR (-1) when nothing is selected in a single-selection list box.
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  // Index -1 clears the selection, and the answer is then -1 although nothing failed.
  int SetCurSel(int index) const { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
  // An error comes back as -1 cast to unsigned, all bits set, so a stored value of that kind
  // cannot be told from a bad index.
  UINT_PTR GetItemData(int index) const { return static_cast<UINT_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
  int SetItemData(int index, UINT_PTR data) const {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
  }
  std::string GetText(int index) const;
};

// Follows the same reflection path as afxListBox, through the shared OwnerDrawRequest, but talks
// to the control in CB_ messages.
class afxComboBox : public afxWnd {
  AFX_DECLARE_DYNAMIC(afxComboBox)
 public:
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT*) {}
  virtual int CompareItem(COMPAREITEMSTRUCT*) { return 0; }
  virtual void DeleteItem(DELETEITEMSTRUCT*) {}
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  int AddString(const char* text) const { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  // CB_ERR (-1) when no item is selected.
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int index) const { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
  UINT_PTR GetItemData(int index) const { return static_cast<UINT_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
};

class afxEdit : public afxWnd {
  AFX_DECLARE_DYNAMIC(afxEdit)
 public:
  // Positions count characters from 0, with end just past the last one selected: 0 and -1 select
  // everything, and a start of -1 removes the selection.
  void SetSel(int start, int end) const { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
  // Either pointer may be null when that end is not wanted.
  void GetSel(int* start, int* end) const;
  bool GetModify() const { return SendMessage(EM_GETMODIFY) != 0; }
  void SetModify(bool modified = true) const { SendMessage(EM_SETMODIFY, modified ? 1 : 0); }
  bool CanUndo() const { return SendMessage(EM_CANUNDO) != 0; }
  bool Undo() const { return SendMessage(EM_UNDO) != 0; }
  // Limits what the user can enter, not text already present or set by the program; 0 asks for the
  // control's own maximum.
  void LimitText(int chars) const { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(chars)); }
  void SetMargins(int left, int right) const {
    // Both flags are given, so both margins are set at once, in pixels: the left in the low word,
    // the right in the high. Margins 4 and 6 make 0x00060004.
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(static_cast<WORD>(left), static_cast<WORD>(right)));
  }
  // With no selection the text goes in at the caret. Undo can take the change back only if canUndo
  // is true.
  void ReplaceSel(const char* text, bool canUndo = false) const {
    SendMessage(EM_REPLACESEL, canUndo ? 1 : 0, reinterpret_cast<LPARAM>(text));
  }
  void Cut() const { SendMessage(WM_CUT); }
  void Copy() const { SendMessage(WM_COPY); }
  void Paste() const { SendMessage(WM_PASTE); }
  // Deletes the selection without putting it on the clipboard, unlike Cut.
  void Clear() const { SendMessage(WM_CLEAR); }
};

// The items of a menu as update handlers change them (afxCmdUIItems over
// an HMENU); pop-ups get their own objects, owned here.
class afxMenuItems : public afxCmdUIItems {
 public:
  explicit afxMenuItems(HMENU menu) : m_menu(menu) {}
  UINT GetItemCount() const override;
  UINT GetItemID(UINT index) const override;
  afxCmdUIItems* GetSubMenu(UINT index) override;
  void EnableItem(UINT index, bool on) override;
  void CheckItem(UINT index, int check, bool radio) override;
  void SetItemText(UINT index, const char* text) override;
  // The menu, for handlers that insert or remove items.
  HMENU GetMenuHandle() const { return m_menu; }

 private:
  // Borrowed: nothing here destroys the menu, so it must outlive this object.
  HMENU m_menu;
  // Held by pointer so that objects given out by GetSubMenu stay in place when the vector grows.
  std::vector<std::unique_ptr<afxMenuItems>> m_subs;
};

// The framework's answer to WM_INITMENUPOPUP: every item of the pop-up goes
// through the target's update handlers (afxUpdateMenuItems); the system
// menu is left alone.
void afxUpdateMenuPopup(afxCmdTarget* target, HMENU popup, bool systemMenu, bool disableIfNoHandler = true);
