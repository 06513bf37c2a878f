// The Start step's screens: the welcome screens, a new return, the
// transfer of last year's return (choosing a file, or one of last year's
// returns found on this computer) and the forms that received transferred
// data, which the user can look at and remove.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "formviews/zweFieldItemize.h"
#include "interviewui/view/ztrNavItem.h"

class ztfFormBase;

namespace ztr {
// Controls and commands of the Start screens.
inline constexpr std::uint16_t kCmdTransfer = 21361;        // transfer (a chosen or the selected return)
inline constexpr std::uint16_t kListTransferred = 21362;    // the transferred forms
inline constexpr std::uint16_t kCmdRemoveTransferred = 21363;
inline constexpr std::uint16_t kCmdNewReturn = 21364;
inline constexpr std::uint16_t kCmdTransferOther = 21365;   // transfer a return the user chooses
inline constexpr std::uint16_t kListPriorYear = 21366;      // last year's returns found
inline constexpr std::uint16_t kCmdStartHere = 21372;
// The main window's "Open a new tax return".
inline constexpr std::uint16_t kCmdOpenNewReturn = 10000;
inline constexpr std::uint16_t kScreenTransferred = 10114;
}  // namespace ztr

// 10101, 10102, 10104, 10117-10119: while shown the view's forms button
// is hidden; going, the screen's two timers stop and the button returns.
class ztrStartScreenCmd : public ztrScreenCmd {
 public:
  ztrStartScreenCmd(ztrScreenHost* owner, std::uint16_t screen);
  ~ztrStartScreenCmd() override;
};

// 10112: a new return, or going on with the data already transferred.
class ztrNewReturnScreenCmd : public ztrScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrScreenCmd::ztrScreenCmd;
  bool IsContinueEnabled() override { return false; }
  // 10114 when the return already holds transferred data.
  std::uint16_t GetNextTarget() override;

 protected:
  void OnNewReturn();
  void OnStartHere();
};

// 10113: transfer last year's return from a file the user chooses.
class ztrTransferStartScreenCmd : public ztrScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrScreenCmd::ztrScreenCmd;
  bool IsContinueEnabled() override { return false; }
  std::uint16_t GetNextTarget() override;
  void GoBack() override;
  // Transfer is greyed while the return's navigation cannot transfer.
  void OnShown() override;

 protected:
  void OnTransfer();
};

// 10114: the forms of the return that hold values, each shown in the form
// pane when selected and removable from the return.
class ztrTransferScreenCmd : public ztrScreenCmd, public ztfFormListOwner {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Lists the forms when a tax document is active.
  ztrTransferScreenCmd(ztrScreenHost* owner, std::uint16_t screen);
  // Hides the view's form pane.
  ~ztrTransferScreenCmd() override;

  // The base layout, then the list 21362 (status 3 without it) with one
  // line per form, the first selected, and the form pane shown.
  ZBS_NODISCARD zbsStatus LoadLayout() override;
  void OnShown() override;
  void IssueDefaultCommand() override;
  // Removes the selected form (after the removal's confirmation) and its
  // line; the selection stays at its place, or on the new last line.
  void RemoveSelected();

  ztfDocument* GetListDocument() override;
  std::vector<ztfFormBase*>& GetFormList() override { return m_forms; }
  // The form pane's commands (its form view's) before the screen's own.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

 protected:
  void OnSelectionChange() { ShowSelection(); }
  void OnRemove() { RemoveSelected(); }

 private:
  void ShowSelection();
  std::vector<ztfFormBase*> m_forms;
};

// 10115: last year's returns found on this computer, one of which (or
// another file) is transferred.
class ztrPriorYearReturnsScreenCmd : public ztrScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Searches for last year's returns.
  ztrPriorYearReturnsScreenCmd(ztrScreenHost* owner, std::uint16_t screen);

  // The base layout, then one line per return in list 21366 (its file
  // name), the first selected; status 3 without the list.
  ZBS_NODISCARD zbsStatus LoadLayout() override;
  void OnShown() override;
  std::uint16_t GetNextTarget() override;
  void GoBack() override;
  const std::vector<std::string>& GetPaths() const { return m_paths; }
  // Transfers the selected return (selected) or one the user chooses; on
  // success 21365 becomes the last command and the history forgets this
  // screen. True when transferred.
  bool Transfer(bool selected);

 protected:
  void OnTransferSelected() { (void)Transfer(true); }
  void OnTransferOther() { (void)Transfer(false); }
  void OnDoubleClick();
  // "Start Without It": the return goes on without last year's data, the
  // start topic done, as Back does on the screen that asks for a file.
  void OnStartWithout();

 private:
  std::vector<std::string> m_paths;
};
