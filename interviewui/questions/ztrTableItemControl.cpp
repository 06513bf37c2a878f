/*
 * Puts a table question on its pane and passes the item control's operations on to the table
 * window. The constructor keeps the table only once its window exists, so after a failure m_table
 * stays null, and the methods that call into the table test for that first.
 */
#include "interviewui/questions/ztrTableItemControl.h"

#include <memory>

#include "foundation/alloc.h"
#include "interview/zinGroupItems.h"
#include "interviewui/questions/ztrChoiceControls.h"
#include "interviewui/questions/ztrTableControl.h"
#include "platform/winctl/winctl.h"

ztrTableItemControl::ztrTableItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                         std::uint16_t* ids)
    : ztrItemControl(status, dialog, index) {
  if (*status != 0) return;
  // An item of another type fails the cast in GetTableItem and ends here too, before a window is
  // made.
  if (GetTableItem() == nullptr) {
    *status = ztr::kCannotShow;
    return;
  }
  // Until the release below, the unique_ptr deletes the table on each early return.
  std::unique_ptr<ztrTableControl> table = zbs::New<ztrTableControl>(status, status, this);
  if (table == nullptr || *status != 0) return;
  afxWnd* pane = GetPane();
  if (pane == nullptr ||
      !table->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_TABSTOP, RECT{0, 0, 0, 0}, pane->GetSafeHwnd(), *ids)) {
    // The step that failed left its status; a window the system refused is
    // out of memory.
    *status = table->GetStatus() != 0 ? table->GetStatus() : zbs::kNoMemory;
    return;
  }
  m_table = table.release();
  ztrToTabOrderEnd(m_table);
}

ztrTableItemControl::~ztrTableItemControl() {
  // The member is cleared before the window is destroyed, so a call arriving during the
  // destruction finds no table.
  afxWnd* table = m_table;
  m_table = nullptr;
  DestroyOwned(table);
}

zinItem1425* ztrTableItemControl::GetTableItem() const { return dynamic_cast<zinItem1425*>(GetItem()); }

afxWnd* ztrTableItemControl::FindControl(std::uint16_t id) {
  return m_table != nullptr ? m_table->FindCellWindow(id) : nullptr;
}

afxWnd* ztrTableItemControl::OwnsWindow(afxWnd* window) {
  if (m_table == nullptr || m_table->GetSafeHwnd() == nullptr || window == nullptr) return nullptr;
  HWND hwnd = window->GetSafeHwnd();
  // Handles are compared as well as pointers, so another wrapper object for the same window still
  // answers m_table. The parent test below goes one level deep: a window nested inside a cell
  // window answers null.
  if (window == m_table || hwnd == m_table->GetSafeHwnd()) return m_table;
  return hwnd != nullptr && ::GetParent(hwnd) == m_table->GetSafeHwnd() ? window : nullptr;
}

void ztrTableItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status == 0) WindowExtent(m_table, width, height);
}

void ztrTableItemControl::MoveTo(zbsStatus* status, int x, int y) {
  if (*status == 0) MoveWindowTo(m_table, x, y);
}

afxWnd* ztrTableItemControl::GetFocusWindow() { return m_table != nullptr ? m_table->GetFirstTabStop() : nullptr; }

void ztrTableItemControl::Show() {
  if (m_table == nullptr || m_table->GetSafeHwnd() == nullptr) return;
  m_table->ShowCells();
  m_table->ShowWindow(SW_SHOW);
}

void ztrTableItemControl::Load(zbsStatus* status) {
  if (m_table != nullptr) m_table->LoadCellValues(status);
}

int ztrTableItemControl::OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam) {
  return m_table != nullptr ? m_table->ForwardCellCommand(status, idAndCode, lParam) : 0;
}

void ztrTableItemControl::Refresh(zbsStatus* status) {
  if (m_table != nullptr) m_table->RefreshCells(status);
}
