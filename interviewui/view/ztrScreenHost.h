// Screen hosts: the components of the interview view that show ordinary
// screens (kind 1) and the filing steps' screens (kind 7). A host owns the
// navigation item of the current screen, lays it out in the view's dialog
// area, offers every command to it first and keeps the step's topic root
// on the screen's topic.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/navigation/ztrFilingStepRecord.h"
#include "interviewui/resources/ztrSizeTable.h"

class ztrNavItem;
class ztfTreeNode;

class ztrScreenHost : public ztrBaseComponent {
 public:
  // Loads the size table (RCDATA 51 of the navigation resource library).
  explicit ztrScreenHost(ztrView* view, int kind = kScreenHost);
  ~ztrScreenHost() override;

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  std::uint16_t ShowScreen(zbsStatus* status, std::uint16_t id) override;
  ZBS_NODISCARD zbsStatus LeaveScreen() override { return ReleaseScreenItem(); }
  int OnPlainCommand(UINT id) override;
  void OnViewResized(const RECT& rect) override;
  void OnTimer(UINT id) override;
  int ShowProgramHelp() override;
  void GetScreenRect(RECT* rect) override { GetScreenArea(rect); }
  int GetDialogSize() override;
  bool IsAnswered() override;
  std::uint16_t GetDefaultTarget() override;
  bool IsContinueEnabled() override;
  ZBS_NODISCARD zbsStatus GoBack() override;
  ZBS_NODISCARD zbsStatus GoToOutlineNode(ztfTreeNode* node) override;

  virtual ztrNavItem* CreateScreenItem(zbsStatus* status, std::uint16_t id);
  ZBS_NODISCARD virtual zbsStatus LoadScreen(std::uint16_t id);
  ZBS_NODISCARD zbsStatus ReleaseScreenItem();
  void GetScreenArea(RECT* rect);
  // The area below the screen, within the view's lower area.
  RECT GetLowerArea(const RECT& lower);

  ztrNavItem* GetItem() const { return m_item.get(); }
  const ztrSizeTable& GetSizeTable() const { return m_sizes; }

 protected:
  std::unique_ptr<ztrNavItem> m_item;
  ztrSizeTable m_sizes;
};

class ztrFilingStepHost : public ztrScreenHost {
 public:
  explicit ztrFilingStepHost(ztrView* view) : ztrScreenHost(view, kFilingStepHost) {}
  ~ztrFilingStepHost() override;

  bool GetMonitorShow() override { return false; }
  bool PreTranslateMessage(MSG* msg) override;
  // The filing screen's command object, made after the return the screen
  // concerns was made current; none when that fails or memory runs out.
  ztrNavItem* CreateScreenItem(zbsStatus* status, std::uint16_t id) override;
  // The state return (named by the return's filing choice) for its
  // screens 10528, 10531, 10533 and 10536, the main return for the other
  // filing screens; empty when the return has no such name.
  std::string GetReturnOfScreen(std::uint16_t id) override;
  // Replaces the pending record (none when memory runs out).
  void SetStepRecord(zbsStatus status, std::uint32_t choice, const std::string& first, const std::string& second);
  void ClearStepRecord() { m_record.reset(); }
  const ztrFilingStepRecord* GetStepRecord() const { return m_record.get(); }

 private:
  std::unique_ptr<ztrFilingStepRecord> m_record;
};
