// The item control of a field entry (item type 11): one edit window, a
// ztrFieldEditWnd when the item is bound to a form field, else a
// ztrEditWnd. The window commits the typed text itself when it loses the
// focus (ztrEditWnd.h), so Load and Store do nothing here.
#pragma once

#include <cstdint>

#include "interviewui/questions/ztrItemControl.h"

class zweEntryEdit;
class ztrEditWnd;
class ztrFieldEditWnd;

class ztrEditItemControl : public ztrValueItemControl {
 public:
  // Characters of an edit box whose item gives no width.
  static constexpr std::uint16_t kDefaultChars = 20;

  ztrEditItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  // A table cell: the item and the table window as parent.
  ztrEditItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd* parent,
                     std::uint16_t* ids);
  ~ztrEditItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  // The window's rectangle grown by 6 each way.
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
  void ShrinkWidth(std::uint16_t dx) override;
  void MoveTo(zbsStatus* status, int x, int y) override;
  // The window while it is a tab stop and enabled.
  afxWnd* GetFocusWindow() override;
  void Show() override;
  // EN_SETFOCUS: the focus arrived; EN_KILLFOCUS: the dialog hears that a
  // value may have changed. Both answer 1.
  int OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam) override;
  // A field's window reads the field again (unless the user is typing).
  void Refresh(zbsStatus* status) override;
  // A field's window takes the new item's field entry.
  void OnItemChanged() override;
  bool IsEditWindow(afxWnd* window) const override;
  // The page is left: the window's typed text (entered and modified) is
  // committed; 0 when the text was refused.
  int CommitEdit(afxWnd* window) override;
  virtual void Reserved() {}

  // The edit window (null when it could not be made).
  zweEntryEdit* GetEditWindow() const { return m_window; }
  ztrFieldEditWnd* GetFieldWindow() const;
  ztrEditWnd* GetAnswerWindow() const;

 private:
  void CreateWindowOn(zbsStatus* status, afxWnd* parent, std::uint16_t* ids);

  zweEntryEdit* m_window = nullptr;  // owned
};
