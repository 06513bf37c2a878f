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
#include "shell/framework/status.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

void ztrFinishScreenCmd::IssueDefaultCommand() {
  ztfDocument* document = ztrActiveTaxDocument();
  const std::string name = document != nullptr ? document->GetCurrentFormSetName() : std::string();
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
      if (form == nullptr || form->HasEntries(&status, 0) == 0 || status != 0) continue;
      if (zbs::Try([&] { forms.push_back(form); }) != zbs::kOk) break;  // print what could be listed
    }
  }
  names.DeleteAll();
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

AFX_BEGIN_MESSAGE_MAP(ztrExitScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztr::kCmdUninstall, OnUninstall)
AFX_ON_UPDATE_COMMAND_UI(ztr::kCmdUninstall, OnUpdateUninstall)
AFX_ON_COMMAND(ztr::kCmdExitProgram, OnExit)
AFX_END_MESSAGE_MAP()

zbsStatus ztrExitScreenCmd::StartUninstaller() {
  HWND main = GetThreadMainWnd();
  if (main == nullptr || ::SendMessage(main, WM_QUERYENDSESSION, 0, 0) < 1) return 0;
  return zaf::kNotBuilt;
}

void ztrExitScreenCmd::ExitProgram() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(kCmdContinue);
  (void)PostCommandToMainWnd(ztrView::kCmdExit);
}
