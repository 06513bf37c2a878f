// The Finish step's screens: the way to the planner (10701), printing the
// planner's forms (10702) and leaving the program (10703).
//
// There is no uninstaller on this system: the exit screen offers none, its
// uninstall command stays greyed and, asked directly, starts nothing (no
// setting names a program to run).
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "interviewui/view/ztrNavItem.h"

namespace ztr {
// The planner's screen.
inline constexpr std::uint16_t kScreenPlanner = 95;
// Commands of the Finish screens: print the planner forms of list 0, 2
// and 3; uninstall; exit.
inline constexpr std::uint16_t kCmdPrintPlanner = 21372;
inline constexpr std::uint16_t kCmdPrintPlanner2 = 21370;
inline constexpr std::uint16_t kCmdPrintPlanner3 = 21371;
inline constexpr std::uint16_t kCmdUninstall = 21365;
inline constexpr std::uint16_t kCmdExitProgram = 21076;
// "Sorry, you haven't created any Planner forms to print. ..."
inline constexpr std::uint16_t kIdsNoPlannerForms = 21510;
// The uninstaller's file name in the installation's program folder, and the
// message when it cannot be started.
inline constexpr std::uint16_t kIdsUninstaller = 21504;
inline constexpr std::uint16_t kIdsNoUninstaller = 21505;
}  // namespace ztr

class ztrFinishScreenCmd : public ztrScreenCmd {
 public:
  using ztrScreenCmd::ztrScreenCmd;
  // Continue shows the planner (95) for the current return; no last
  // command is recorded.
  void IssueDefaultCommand() override;
  std::uint16_t GetNextTarget() override;
};

class ztrPlannerPrintScreenCmd : public ztrScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrScreenCmd::ztrScreenCmd;
  // Prints the forms of the planner list (0, 2 or 3) of the active form
  // set's definition that the return has with entries. Nothing happens
  // without the document's print job or the list; with no such form
  // message 21510 is shown. Answers the number of forms given to print.
  std::size_t PrintPlannerForms(std::uint16_t list);

 protected:
  void OnPrintFirst() { (void)PrintPlannerForms(0); }
  void OnPrintSecond() { (void)PrintPlannerForms(2); }
  void OnPrintThird() { (void)PrintPlannerForms(3); }
};

class ztrExitScreenCmd : public ztrScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrScreenCmd::ztrScreenCmd;
  bool IsContinueEnabled() override { return false; }
  // The uninstall command: the main window is asked whether the session
  // may end (WM_QUERYENDSESSION); when it answers 0 the user kept the
  // program and nothing happens. Otherwise the uninstaller of the folder
  // that [UninstallInfo] InstDir of the program INI names is started (an
  // empty value: nothing happens); once it runs, the return is marked
  // unmodified (the exit asks nothing) and the program exits. An
  // uninstaller that cannot be started is said (21505) and answers
  // zbs::kFileNotFound; the program goes on.
  ZBS_NODISCARD zbsStatus StartUninstaller();
  // Exit: the screen's topic items are marked, 21070 becomes the last
  // command and the application's exit command is posted.
  void ExitProgram();

 protected:
  void OnUninstall() { (void)StartUninstaller(); }  // without an uninstaller the program goes on as before
  void OnUpdateUninstall(afxCmdUI* ui) { ui->Enable(true); }
  void OnExit() { ExitProgram(); }
};
