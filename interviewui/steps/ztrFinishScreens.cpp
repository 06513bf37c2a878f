/*
 * Carries out the Finish step: moving on to the planner, printing its forms, and leaving the
 * program with or without starting the uninstaller. The screens keep no state of their own here;
 * each command starts again from the active tax document, which may be absent. Printing goes from
 * the document's print job and form set to the form definition's planner block, whose names are
 * matched to the return's forms before the job gets them. Both ways out end in ExitProgram, which
 * posts the exit command to the main window.
 */
#include "interviewui/steps/ztrFinishScreens.h"

#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdPlannerFormsBlock.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "foundation/zbsList.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/steps/ztrStepScreens.h"
#include "interviewui/view/ztrView.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/status.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafResString.h"
#include "platform/winsvc/winsvc.h"

void ztrFinishScreenCmd::IssueDefaultCommand() {
  ztfDocument* document = ztrActiveTaxDocument();
  const std::string name = document != nullptr ? document->GetCurrentFormSetName() : std::string();
  // A missing document and an unnamed form set both arrive here as an empty name and are passed on
  // as null.
  ztrShowStepScreen(this, ztr::kScreenPlanner, name.empty() ? nullptr : name.c_str());
}

std::uint16_t ztrFinishScreenCmd::GetNextTarget() {
  if (GetLastCommand() == kCmdContinue) return ztr::kScreenPlanner;
  return ztrScreenCmd::GetNextTarget();
}

AFX_BEGIN_MESSAGE_MAP(ztrPlannerPrintScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztr::kCmdPrintPlanner, OnPrintFirst)
AFX_ON_COMMAND(ztr::kCmdPrintPlanner2, OnPrintSecond)
AFX_ON_COMMAND(ztr::kCmdPrintPlanner3, OnPrintThird)
AFX_END_MESSAGE_MAP()

std::size_t ztrPlannerPrintScreenCmd::PrintPlannerForms(std::uint16_t list) {
  // Each lookup passes null down the chain, so the single test of the definition covers all of
  // them. A non-null job also implies a document, which is why the form set can be asked for
  // without testing the document again.
  ztfDocument* document = ztrActiveTaxDocument();
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  auto* job = targets != nullptr ? dynamic_cast<zflFormsPrintJob*>(targets->FindTarget(zflFormsPrintJob::kName))
                                 : nullptr;
  auto* formSet = job != nullptr ? dynamic_cast<ztfFormSet*>(document->GetFormSet()) : nullptr;
  zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (definition == nullptr) return 0;
  zfdPlannerFormsBlock block(definition);
  if (block.Open() != 0) {
    (void)block.Close();  // a block without data stays fetched until closed
    return 0;
  }
  zbsList names;
  std::vector<ztfFormBase*> forms;
  if (block.GetFormNames(list, names) == 0) {
    for (int i = 0; i < names.GetCount(); ++i) {
      const auto* name = static_cast<const zbsString*>(names.GetAt(i));
      ztfForm* form = name != nullptr ? ztfForm::AsForm(formSet->FindForm(zbsId8(name->GetText()), 0)) : nullptr;
      zbsStatus status = 0;
      // Forms the return lacks, blank forms and forms whose entries cannot be read are left out.
      // Of three names, one without a form and one blank, a single form is printed and the answer
      // is 1.
      if (form == nullptr || form->HasEntries(&status, 0) == 0 || status != 0) continue;
      if (zbs::Try([&] { forms.push_back(form); }) != zbs::kOk) break;  // print what could be listed
    }
  }
  // The names served only the lookup; the vector points at the return's forms, so it stays usable
  // after this.
  names.DeleteAll();
  // A list whose names could not be read ends here too and shows the same message.
  if (forms.empty()) {
    zafMessageBox box(zafLoadText(ztr::kIdsNoPlannerForms), MB_OK | MB_ICONINFORMATION);
    (void)box.DoModal();
  } else {
    zbsStatus status = 0;
    std::uint16_t done = 0;
    job->PrintFormList(&status, &done, forms, 1);
    job->ReportPrintStatus(&status);
  }
  (void)block.Close();  // read only
  return forms.size();
}

namespace {

// [UninstallInfo] InstDir of the program INI: the installed program's folder.
constexpr std::uint16_t kIdsUninstallSection = 10596;
constexpr std::uint16_t kIdsInstallFolderKey = 10597;

}  // namespace

AFX_BEGIN_MESSAGE_MAP(ztrExitScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztr::kCmdUninstall, OnUninstall)
AFX_ON_UPDATE_COMMAND_UI(ztr::kCmdUninstall, OnUpdateUninstall)
AFX_ON_COMMAND(ztr::kCmdExitProgram, OnExit)
AFX_END_MESSAGE_MAP()

zbsStatus ztrExitScreenCmd::StartUninstaller() {
  // The question comes before any lookup, so a refusal leaves everything untouched. Having no main
  // window counts as a refusal.
  HWND main = GetThreadMainWnd();
  if (main == nullptr || ::SendMessage(main, WM_QUERYENDSESSION, 0, 0) < 1) return 0;
  zafResString section;
  zafResString key;
  zafResString program;
  zbsStatus status = section.LoadString(kIdsUninstallSection);
  if (status == 0) status = key.LoadString(kIdsInstallFolderKey);
  if (status == 0) status = program.LoadString(ztr::kIdsUninstaller);
  if (status != 0) return status;
  const zafIniSetting folder("", section.GetText(), key.GetText());
  if (folder.GetLength() == 0) return 0;
  // The quotes keep a folder with spaces in one piece: C:/Tax Apps and un.exe give "C:/Tax
  // Apps/un.exe".
  const std::string command = "\"" + std::string(folder.GetText()) + "/" + program.GetText() + "\"";
  // WinExec reports success with a value above 31; lower values are error codes and lead to the
  // message below.
  if (WinExec(command.c_str(), SW_SHOWNORMAL) > 31) {
    // The uninstaller takes over: the return is left as it was saved.
    if (ztfDocument* document = ztrActiveTaxDocument(); document != nullptr && document->GetTaxReturn() != nullptr)
      document->GetTaxReturn()->ClearModified();
    ExitProgram();
    return 0;
  }
  zafMessageBox box(zafLoadText(ztr::kIdsNoUninstaller), MB_OK | MB_ICONEXCLAMATION);
  (void)box.DoModal();
  return zbs::kFileNotFound;
}

void ztrExitScreenCmd::ExitProgram() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(kCmdContinue);
  (void)PostCommandToMainWnd(ztrView::kCmdExit);
}
