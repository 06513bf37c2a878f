// The item controls of choices: the list box (item type 13), the combo box
// (14), the radio group (15, one bitmap radio button per entry) and the
// check box (12). The value of a list, combo or radio group is the index of
// the chosen entry (ztrChoiceItemControl); a check box holds the item's
// check state. The combo box and the check box also serve as cells of the
// table control, with the table window as parent (the check box then
// without its label).
//
// While the item's field is calculated and not overridden (IsReadOnly) the
// windows keep the focus but take no change: the list box is created
// disabled, the combo box neither opens nor moves its selection, and the
// check box and radio buttons ignore clicks and the space bar.
#pragma once

#include <cstdint>
#include <vector>

#include "interviewui/questions/ztrItemControl.h"
#include "platform/afx/afxCtrl.h"
#include "toolkit/zwdBitmapButton.h"

class ztrTextPane;
class zwdText;
class ztrComboItemControl;
class ztrCheckItemControl;
class ztrRadioGroupItemControl;

// The navigation library's pictures of the check box and the radio button.
namespace ztrChoiceImages {
inline constexpr std::uint16_t kCheckBitmap = 66;
inline constexpr std::uint16_t kCheckTable = 1502;
inline constexpr std::uint16_t kRadioBitmap = 61;
inline constexpr std::uint16_t kRadioTable = 1504;
// Room between the image and its label.
inline constexpr int kLabelGap = 3;
// Rows a combo box's list shows at most when dropped.
inline constexpr int kMaxDropRows = 12;
}  // namespace ztrChoiceImages

// Moves a control's new window below its siblings, so that the page's tab
// order (top of the z-order first) is the order the windows were made in.
void ztrToTabOrderEnd(afxWnd* window);

// Message a check box takes as a click (sends itself a press and a release).
inline constexpr UINT ZWM_CLICK = 2330;

// The combo box of a combo control: while the control is read-only it does
// not open and does not move its selection.
class ztrComboBoxWnd : public afxComboBox {
 public:
  explicit ztrComboBoxWnd(ztrComboItemControl* control) : m_control(control) {}
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool IsReadOnly() const;
  ztrComboItemControl* m_control;  // not owned
};

// The check box's button: the check image and, outside tables, a label pane
// (the item's display text) as its child.
class ztrCheckBoxButton : public zwdBitmapCheckBoxButton {
 public:
  ztrCheckBoxButton(const zafResourceKey& images, ztrCheckItemControl* control, bool withLabel);
  ~ztrCheckBoxButton() override;

  // The button's rectangle from (0, 0) for the width limit (0: none): the
  // image at the left, the label from image width + 3; empty without the
  // unchecked image.
  RECT LayoutCheckBox(int height, int limit);
  bool PreTranslateMessage(MSG* msg) override;
  ztrTextPane* GetLabel() const { return m_label; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ztrTextPane* m_label = nullptr;  // owned
  ztrCheckItemControl* m_control;  // not owned
  bool m_withLabel;
};

// One button of a radio group.
class ztrRadioButton : public zwdBitmapRadioButton {
 public:
  ztrRadioButton(const zafResourceKey& images, ztrRadioGroupItemControl* group);
  bool PreTranslateMessage(MSG* msg) override;
  // The caption's text item (null before the window exists).
  zwdText* GetCaptionText() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ztrRadioGroupItemControl* m_group;  // not owned
};

// A list that stays open (item type 13).
class ztrListItemControl : public ztrChoiceItemControl {
 public:
  ztrListItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  ~ztrListItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
  void ShrinkWidth(std::uint16_t dx) override;
  void MoveTo(zbsStatus* status, int x, int y) override;
  afxWnd* GetFocusWindow() override;
  void Show() override;
  // The item's choice as the selection; none chosen: entry 0, stored
  // without telling the dialog (none while the item's form is not in the
  // return).
  void Load(zbsStatus* status) override;
  void Store(zbsStatus* status) override;
  int OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam) override;
  // Load, and the list enabled again unless it is read-only.
  void Refresh(zbsStatus* status) override;
  afxListBox* GetWindow() const { return m_window; }

 private:
  afxListBox* m_window = nullptr;  // owned
};

// A drop-down list (item type 14), also the combo cell of a table.
class ztrComboItemControl : public ztrChoiceItemControl {
 public:
  ztrComboItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  // A table cell: the item and the table window as parent.
  ztrComboItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd* parent,
                      std::uint16_t* ids);
  ~ztrComboItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  // The client rectangle grown by 6 each way.
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
  void ShrinkWidth(std::uint16_t dx) override;
  void MoveTo(zbsStatus* status, int x, int y) override;
  afxWnd* GetFocusWindow() override;
  void Show() override;
  // The item's choice as the selection; none chosen: entry 0, stored
  // without telling the dialog (a table cell, or an item whose form is not
  // in the return, shows none and stores nothing).
  void Load(zbsStatus* status) override;
  void Store(zbsStatus* status) override;
  int OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam) override;
  void Refresh(zbsStatus* status) override;
  // Load; on failure entry 0 is shown.
  void OnItemChanged() override;
  // The width of the widest entry with margins, and a height for the field
  // and up to 12 rows of the dropped list.
  void GetListExtent(zbsStatus* status, int* width, int* height);
  ztrComboBoxWnd* GetWindow() const { return m_window; }

 private:
  void Create(zbsStatus* status, afxWnd* parent, std::uint16_t* ids);
  ztrComboBoxWnd* m_window = nullptr;  // owned
  bool m_cell = false;                 // a table's cell
};

// A radio group (item type 15): one button per entry, side by side or
// stacked (the item's orientation).
class ztrRadioGroupItemControl : public ztrChoiceItemControl {
 public:
  // Takes one id per button: the first the counter's value, each further
  // one the counter after adding 1.
  ztrRadioGroupItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  ~ztrRadioGroupItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  // The totals grown by 6 each way.
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
  // Narrower buttons with their labels measured again (side by side the
  // reduction is shared among them); nothing without buttons.
  void ShrinkWidth(std::uint16_t dx) override;
  void MoveTo(zbsStatus* status, int x, int y) override;
  // The first button that is checked and enabled; the first enabled one
  // while none is checked.
  afxWnd* GetFocusWindow() override;
  void Show() override;
  // The choice's button checked; none chosen: entry 0, stored without
  // telling the dialog, except while the item's form is not in the return
  // (no button is checked then, and nothing is stored).
  void Load(zbsStatus* status) override;
  void Store(zbsStatus* status) override;
  int OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam) override;
  void Refresh(zbsStatus* status) override;

  std::size_t GetButtonCount() const { return m_buttons.size(); }
  ztrRadioButton* GetButton(std::size_t i) const { return i < m_buttons.size() ? m_buttons[i] : nullptr; }
  bool IsStacked() const { return m_stacked; }
  int GetTotalWidth() const { return m_totalWidth; }
  int GetTotalHeight() const { return m_totalHeight; }
  // The label width of each button for a group d wide (per button side by
  // side): d - (image width + 21) when positive, else 1.
  static int LabelWidth(int available, int imageWidth);

 private:
  // Lays the button's caption out for the label width: 0 when it fits on
  // one line, 1 when it wraps (the size then has the label width), -1 when
  // it cannot be measured.
  int MeasureRadioLabel(ztrRadioButton* button, int labelWidth, SIZE* size);
  // The totals from the buttons' sizes, with the gaps MoveTo leaves
  // between them (18 across, 6 down).
  void ComputeTotals();

  std::vector<ztrRadioButton*> m_buttons;  // owned
  bool m_stacked = false;
  int m_imageWidth = 0;
  int m_imageHeight = 0;
  int m_totalWidth = 0;
  int m_totalHeight = 0;
};

// A yes/no question shown as one check box (item type 12), also the check
// cell of a table (without its label).
class ztrCheckItemControl : public ztrValueItemControl {
 public:
  ztrCheckItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  // A table cell: the item and the table window as parent.
  ztrCheckItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd* parent,
                      std::uint16_t* ids);
  ~ztrCheckItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  // The natural size + 20 across and + 12 down.
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
  // The button goes to (x + 7, y + 3).
  void MoveTo(zbsStatus* status, int x, int y) override;
  afxWnd* GetFocusWindow() override;
  void Show() override;
  void Load(zbsStatus* status) override;
  void Store(zbsStatus* status) override;
  int OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam) override;
  void Refresh(zbsStatus* status) override;
  void OnItemChanged() override;
  // Lays the button out again dx narrower than its natural width: the
  // label wraps onto more lines.
  void ShrinkWidth(std::uint16_t dx) override;
  ztrCheckBoxButton* GetWindow() const { return m_window; }
  int GetNaturalWidth() const { return m_naturalWidth; }
  int GetNaturalHeight() const { return m_naturalHeight; }

 private:
  void Create(zbsStatus* status, afxWnd* parent, bool withLabel, std::uint16_t* ids);
  void Redraw();
  ztrCheckBoxButton* m_window = nullptr;  // owned
  int m_naturalWidth = 0;
  int m_naturalHeight = 0;
};
