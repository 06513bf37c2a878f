// The item controls of a question page. For every leaf of the page's screen
// layout the screen dialog (ztrScreenDialog) makes one item control: a plain
// object, not a window, that creates the item's child windows on the dialog
// pane, keeps them, sizes and moves them for the dialog layout, loads their
// state from the item's value, stores what the user changed back into the
// item and answers the dialog's questions (which window has this id, which
// control owns that window, which window takes the focus).
//
// Class tree:
//   ztrItemControl
//     ztrValueItemControl          bound to the item's value
//       ztrEditItemControl, ztrCheckItemControl
//       ztrChoiceItemControl       list, combo and radio group
//         ztrListItemControl, ztrComboItemControl, ztrRadioGroupItemControl
//     ztrTableItemControl, ztrTextItemControl, ztrRefIconItemControl,
//     ztrHeadingItemControl, ztrBreakItemControl, ztrPictureItemControl,
//     ztrBlankLineItemControl, ztrButtonItemControl, ztrEmptyItemControl
//
// Item types and their controls (the dialog's CreateItemControl chooses):
//   1 group (no control)   2 table          3 text          4 reference icon
//   5 heading              6 break          7 picture       8 blank line
//   9 button              10 empty         11 edit         12 check box
//  13 list box            14 combo box     15 radio group
// Any other type answers status 4.
//
// Control ids: the dialog passes an id counter to each constructor; a
// control gives its first window the counter's current value and adds one
// for each further window (the radio group's buttons); the dialog adds one
// after each control. The reference icon and the heading use 0xFFFF.
//
// Windows are created hidden and shown by Show once the layout placed them.
// A status already set makes every operation return at once; 3 is out of
// memory or a window that cannot be made, 4 an unknown item type or a
// failure of the system while measuring.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "interviewui/resources/status.h"
#include "platform/afx/afxWnd.h"

class zinItem;
class ztrQAHandler;
class ztrScreenDialog;

// The control ids a screen dialog hands out.
namespace ztrControlIds {
inline constexpr std::uint16_t kFirst = 5001;
inline constexpr std::uint16_t kNone = 0xFFFF;  // reference icon and heading
}  // namespace ztrControlIds

// Notification codes the controls pass to the dialog (ztrScreenDialog::Notify).
namespace ztrNotify {
inline constexpr int kFieldMoved = 1;    // the current field moved: the form beside follows
inline constexpr int kValueChanged = 3;  // a value changed: the form beside fetches its form again
}  // namespace ztrNotify

// Styles of AddMargins.
namespace ztrMargins {
inline constexpr int kButton = 0;  // +20 / +14, at least 75 wide
inline constexpr int kEdit = 1;    // +10 / +10
inline constexpr int kList = 2;    // +35 / +20 plus one text line
inline constexpr int kCombo = 3;   // +20 / +10
}  // namespace ztrMargins

class ztrItemControl : public zbsObject {
 public:
  // The leaf's control: takes leaf `index` - 1 of the dialog's layout. The
  // index is kept only when the item was found and the status is 0.
  ztrItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index);
  // A control for an item given directly (the dialog's own-text engine
  // button, the table's cells).
  ztrItemControl(ztrScreenDialog* dialog, zinItem* item);
  ~ztrItemControl() override;
  ztrItemControl(const ztrItemControl&) = delete;
  ztrItemControl& operator=(const ztrItemControl&) = delete;

  // Replaces the item (then OnItemChanged); answers the previous one.
  zinItem* SetItem(zinItem* item);
  // The window whose dialog control id is the id, or null.
  virtual afxWnd* FindControl(std::uint16_t id) = 0;
  // Non-null when the window is the control's (the table also owns its
  // direct children).
  virtual afxWnd* OwnsWindow(afxWnd* window) = 0;
  // The room the layout reserves for the control.
  virtual void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height);
  // dx narrower when the width stays positive.
  virtual void ShrinkWidth(std::uint16_t dx);
  // To (x, y) in dialog-pane coordinates, size and z-order kept.
  virtual void MoveTo(zbsStatus* status, int x, int y);
  // The window that may take the focus, or null.
  virtual afxWnd* GetFocusWindow() { return nullptr; }
  virtual void Show() = 0;
  // The windows' state from the item's value / into it.
  virtual void Load(zbsStatus* status);
  virtual void Store(zbsStatus* status);
  // Tells the question handler which field the control edits.
  virtual void NoteCurrentField(zbsStatus* status, afxWnd* window);
  // Kept for the slot; no caller.
  virtual int QueryReserved() { return 0; }
  // A WM_COMMAND notification from a child, as id + code x 65536: 1 when it
  // belongs to this control and was handled.
  virtual int OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam);
  // Reads the item's value into the windows again after the return changed.
  virtual void Refresh(zbsStatus* status);
  // 1 when the user must not change the value.
  virtual std::uint16_t IsReadOnly() { return 0; }
  virtual void OnItemChanged() {}

  zinItem* GetItem() const { return m_item; }
  ztrScreenDialog* GetDialog() const { return m_dialog; }
  std::uint16_t GetControlIndex() const { return m_index; }
  bool IsGroupStart() const { return m_group != 0; }
  void SetGroupStart(bool on) { m_group = on ? 1 : 0; }
  // The item's type (0 without an item).
  std::uint16_t GetItemType() const;

  // --- the item's attributes as the controls read them (0 without an item)
  // Width: a percentage of the dialog width (characters for edit items).
  std::uint16_t GetWidthAttribute() const;
  // Emphasis for texts; the picture number for pictures.
  std::uint16_t GetStyleAttribute() const;
  // The visible row count of list items.
  std::uint16_t GetRowsAttribute() const;
  // Radio groups: nonzero stacks the buttons.
  std::uint16_t GetOrientationAttribute() const;
  // The focus mark: this item takes the focus first.
  std::uint16_t GetFocusMark() const;
  // Whether the item is bound to a form field.
  bool IsBound() const;

  // --- sizing helpers shared by the classes
  // The dialog area (the screen rectangle within the view's dialog
  // margins), in dialog-pane coordinates.
  RECT GetDialogOrigin() const;
  // W - 6 of the dialog area's width W; with a width percentage p,
  // w = p x W / 100 and w - 6 when w > 6, else w.
  std::uint16_t GetAvailableWidth() const;
  static std::uint16_t AvailableWidth(int areaWidth, std::uint16_t percentage);
  // The average width of the 52 letters in the window's font (the screen's
  // base font without a window) times n, and the text height; a failure of
  // the system sets 4.
  void GetCharWidth(zbsStatus* status, afxWnd* window, int n, int* width, int* height) const;
  // Margins by style (ztrMargins).
  void AddMargins(SIZE* extent, int style) const;
  static void AddMargins(SIZE* extent, int style, int textHeight);
  // The widest entry text in the window's font and rows x the text height,
  // with margins and the available width (list and combo controls).
  void MeasureEntries(zbsStatus* status, afxWnd* window, int rows, int style, int* width, int* height) const;
  // WM_SETFONT with the screen's base font.
  void SetScreenFont(afxWnd* window) const;
  // The question handler of the dialog (null without a dialog).
  ztrQAHandler* GetHandler() const;
  // The dialog pane, parent of every control window (null without one).
  afxWnd* GetPane() const;

 protected:
  // The window's rectangle in dialog-pane coordinates grown by 6 each way.
  static void WindowExtent(afxWnd* window, std::uint16_t* width, std::uint16_t* height, int extra = 6);
  // Moves the window without resizing.
  static void MoveWindowTo(afxWnd* window, int x, int y);
  // Destroys the window (when it has one) and deletes the object.
  static void DestroyOwned(afxWnd*& window);

 private:
  std::uint16_t m_group = 1;
  zinItem* m_item = nullptr;            // not owned
  ztrScreenDialog* m_dialog = nullptr;  // not owned
  std::uint16_t m_index = 0;
};

// Controls bound to the item's value.
class ztrValueItemControl : public ztrItemControl {
 public:
  using ztrItemControl::ztrItemControl;

  // Bound items: the item's field and its row and column become the
  // handler's current field.
  void NoteCurrentField(zbsStatus* status, afxWnd* window) override;
  // Bound items: 1 when the field is calculated (0x0002) and neither
  // overridden (0x0010) nor 0x1000.
  std::uint16_t IsReadOnly() override;
  // One of the control's windows took the focus: the current field, the
  // field being edited (edit windows only), then the form beside follows.
  void FocusArrived(zbsStatus* status, afxWnd* window);
  // Whether the window is one of the interview's edit windows (the edit
  // control answers it; the base: no).
  virtual bool IsEditWindow(afxWnd*) const { return false; }
  // The page is left: the typed answer of the edit window (a modified,
  // entered one) is committed. 0 when the commit was refused (the refusal
  // is reported as the edit window does); 1 otherwise (the base: nothing
  // to commit).
  virtual int CommitEdit(afxWnd*) { return 1; }
};

// The list, combo and radio-group controls.
class ztrChoiceItemControl : public ztrValueItemControl {
 public:
  static constexpr std::uint16_t kNoIndex = 0xFFFF;
  using ztrValueItemControl::ztrValueItemControl;

  // The item's chosen entry, 0-based; kNoIndex when none.
  std::uint16_t GetValueIndex(zbsStatus* status);
  // Sets the chosen entry; nothing when it is the current one. For a bound
  // item whose index changed, with notify: FocusArrived for the focus
  // window and the dialog hears kValueChanged.
  void SetValueIndex(zbsStatus* status, std::uint16_t index, bool notify);
};

// Fixed-size spacers and the one-window controls share this: the window
// (owned unless said otherwise) answers FindControl, OwnsWindow, GetExtent,
// MoveTo and Show.
class ztrWindowItemControl : public ztrItemControl {
 public:
  using ztrItemControl::ztrItemControl;
  ~ztrWindowItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
  void MoveTo(zbsStatus* status, int x, int y) override;
  void Show() override;
  afxWnd* GetWindow() const { return m_window; }

 protected:
  // Takes the window (owned when `owned`).
  void SetWindow(afxWnd* window, bool owned = true) {
    m_window = window;
    m_owned = owned;
  }

 private:
  afxWnd* m_window = nullptr;
  bool m_owned = true;
};
