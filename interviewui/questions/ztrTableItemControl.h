// The item control of a table (item type 2): one ztrTableControl whose
// cells are edit, check-box and combo item controls. Its operations go to
// the table: the lookups among the table's windows, the extent of the table
// window, showing, loading, refreshing and the cells' notifications.
#pragma once

#include <cstdint>

#include "interviewui/questions/ztrItemControl.h"

class ztrTableControl;
class zinItem1425;

class ztrTableItemControl : public ztrItemControl {
 public:
  ztrTableItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  ~ztrTableItemControl() override;

  // The table window or a cell window with the id.
  afxWnd* FindControl(std::uint16_t id) override;
  // The table window or a direct child of it.
  afxWnd* OwnsWindow(afxWnd* window) override;
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
  void MoveTo(zbsStatus* status, int x, int y) override;
  // The first cell that has a focus window.
  afxWnd* GetFocusWindow() override;
  void Show() override;
  void Load(zbsStatus* status) override;
  int OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam) override;
  void Refresh(zbsStatus* status) override;

  zinItem1425* GetTableItem() const;
  ztrTableControl* GetTable() const { return m_table; }

 private:
  ztrTableControl* m_table = nullptr;  // owned
};
