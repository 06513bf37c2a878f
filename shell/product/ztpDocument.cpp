#include "shell/product/ztpDocument.h"
#include "shell/product/ztpTaxSummary.h"

#include <new>

#include "calc/zCalcQueue.h"
#include "formlib/zfdFieldInfo.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdPlannerFormsBlock.h"
#include "help/viewer/zhpLibraryMenu.h"
#include "help/viewer/zhpMenu.h"
#include "import/zimImport.h"
#include "import/zimTransfer.h"
#include "formviews/status.h"
#include "formviews/zafActivityTypePage.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/zfmMagnify.h"
#include "formviews/ztfDocumentTargets.h"
#include "formviews/ztfRefundMonitor.h"
#include "formviews/zweCopyChooser.h"
#include "formviews/zweErrorSummary.h"
#include "formviews/zweFinalReview.h"
#include "formviews/zweFormView.h"
#include "formviews/zweReviewList.h"
#include "formviews/zweSupportingDetailsDialog.h"
#include "shell/product/ztpSupportingDetailsDialog.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/znvEntry.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrMyTaxDataDialog.h"
#include "interviewui/navigation/znvTargets.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfFieldCursor.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/product/ztpOnline.h"
#include "shell/product/ztpProductTargets.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/app/ztpInitMsgMgr.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafNamedTarget.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpFormView.h"
#include "shell/product/ztpPrintTarget.h"
#include "shell/product/ztpProductFactory.h"
#include "shell/product/ztpTaxApp.h"

namespace {

// Supporting-details forms, which show in their own dialog.
constexpr std::uint16_t kSupportingDetailsKind = 8;
// A form that stands for the main form of its form set.
constexpr std::int32_t kStandsForMainForm = 0x4;
// The definition of a form set with the guided interview.
constexpr std::int32_t kHasInterview = 0x1;

// Whether a new form window fills the main window's client: the active
// form window is maximized, or there is none.
bool OpensFilled() {
  auto* mdi = dynamic_cast<afxMDIFrameWnd*>(afxGetMainWnd());
  if (mdi == nullptr || mdi->GetSafeHwnd() == nullptr) return false;
  bool maximized = false;
  return mdi->MDIGetActive(&maximized) == nullptr || maximized;
}

// Whether the field lies in a table or is an extension field (by its
// description in the form's definition).
void DescribeField(ztfFormBase* form, std::uint16_t field, bool* inTable, bool* extension) {
  *inTable = false;
  *extension = false;
  zfdFormDef* definition = form->GetDefinition();
  if (definition == nullptr || field == 0) return;
  zbsStatus status = 0;
  if (definition->Lock() != 0) return;
  zfdFieldInfo info(&status, definition, field);
  if (status == 0) {
    *inTable = info.IsInTable() != 0;
    *extension = info.IsExtension() != 0;
  }
  (void)definition->Unlock();  // giving back a held lock cannot fail
}

// The named targets of a return document in their routing order. Each
// maker answers the target of its kind; the kinds still to be built fill
// their slot then, until then the slot stays empty.
using TargetMaker = zafNamedTarget* (*)(ztpTaxDocument*);
struct TargetSlot {
  const char* name;
  TargetMaker make;
};
zafNamedTarget* MakeErrorSummary(ztpTaxDocument* document) {
  ztfApp* app = GetTaxApp();
  zbsStatus status = 0;
  return zbs::New<ztpErrorSummary>(&status, document, app != nullptr ? app->GetEntryTable() : nullptr).release();
}
// The online-support target with the product's site: [OnLine] Calvarin of
// the program INI, else the home page's address.
zafNamedTarget* MakeBrowserTarget(ztpTaxDocument* document) {
  zbsStatus status = 0;
  return zbs::New<ztpBrowserTarget>(&status, document, ztpSiteAddress(), ztpOffers::kSupportNumber,
                                    ztpOffers::kIdsNoBrowser)
      .release();
}
// The step bar: the document's interview command base, made by the
// product factory.
zafNamedTarget* MakeStepBar(ztpTaxDocument* document) {
  auto* app = dynamic_cast<ztpTaxApp*>(GetAppObject());
  ztpProductFactory* factory = app != nullptr ? app->GetProductFactory() : nullptr;
  return factory != nullptr ? factory->CreateStepBar(document) : nullptr;
}
constexpr TargetSlot kDocumentTargets[] = {
    {"zrnTaxReturnNavigation", &zafMakeTarget<ztpReturnNavigation>},
    {"zfmSelectForm", &zafMakeTarget<zfmSelectForm>},
    {"zfmFormsInUse", &zafMakeTarget<zfmFormsInUse, ztfDocCmd::kFormsInUseTemplate>},
    {"zfmRemoveForm", &zafMakeTarget<ztpRemoveForm>},
    {"zimImport", &zafMakeTarget<zimImport>},
    {"zimTransfer", &zafMakeTarget<zimTransfer>},
    {"zflFormsPrintJob", &zafMakeTarget<ztpTaxDocumentPrintTarget>},
    {"znvErrorSummary", &MakeErrorSummary},
    {"znvErrorAlert", &zafMakeTarget<znvErrorAlert>},
    {"step bar", &MakeStepBar},
    {"ztrSearch", &zafMakeTarget<ztrSearch>},
    {"znvEntry", &zafMakeTarget<ztrEntry>},
    {"zfmSmartWorksheets", &zafMakeTarget<ztpSmartWorksheets>},
    {"ztfTaxSummaryTarget", &zafMakeTarget<ztpTaxSummaryTarget>},
    {"zrvCmd", &zafMakeTarget<ztpReviewCmd>},
    {"zhpMenu", &zafMakeTarget<zhpLibraryMenu>},
    {"zofPerOpenForm", &zafMakeTarget<zofPerOpenForm>},
    {"SornellTarget", &zafMakeTarget<zimSornellTarget>},
    {"znvChangeAssociatedFormParent", &zafMakeTarget<znvChangeAssociatedFormParent>},
    {"zkcBrowserTarget", &MakeBrowserTarget},
    {"ztfRefundMonitor", &zafMakeTarget<ztfRefundMonitor>},
};

}  // namespace

bool ztpReviewCmd::CanReview() { return ztpIsInterviewShowing(GetDocument()) || zrvCmd::CanReview(); }

zbsStatus ztpReviewCmd::OpenReview() {
  zbsStatus status = 0;
  if (ztfDocument* document = GetDocument(); document != nullptr && ztpIsInterviewShowing(document)) {
    // The interview has a final review of its own: the federal return goes
    // there; a state return's interview goes on at its review screen.
    afxWnd* main = afxGetMainWnd();
    HWND window = main != nullptr ? main->GetSafeHwnd() : nullptr;
    if (!document->IsFederalReturn()) {
      status = SetInterviewScreen(kInterviewReviewScreen, document->GetCurrentFormSetName().c_str(), document);
      if (status != 0) return status;
    }
    if (window != nullptr)
      SendMessage(window, WM_COMMAND, document->IsFederalReturn() ? kCmdInterviewFinalReview : kCmdInterviewNextScreen, 0);
    return 0;
  }
  std::unique_ptr<zweFinalReviewWalker> walker = GetFactories().makeWalker(&status, GetDocument());
  if (walker == nullptr) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  std::unique_ptr<zafDialog> choices = GetFactories().makeChoices(walker.get());
  if (choices == nullptr) return zbs::kNoMemory;
  const INT_PTR answer = choices->RunModal();
  choices.reset();
  walker.reset();
  if (answer != IDOK) return 0;
  if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr) main->UpdateWindow();
  if (ztfApp* app = GetTaxApp(); app != nullptr && app->GetCalcQueue() != nullptr &&
                                 app->GetCalcQueue()->CountPending(nullptr) > 0) {
    CalcBusyWait(&status);
    if (status != 0) return status;
  }
  return RunReview();
}

zbsStatus ztpDocument::SaveToStream(zbsStream* stream) {
  zafTargetList* targets = GetTargets();
  if (auto* interview =
          targets != nullptr ? dynamic_cast<ztrCmdBase*>(targets->FindTarget(ztrCmdBase::kName)) : nullptr)
    interview->KeepItemGroupStates();
  return ztfDocument::SaveToStream(stream);
}

zbsStatus ztpDocument::ShowForm(ztfFormBase* form, std::uint16_t field, std::uint16_t row) {
  if (m_parkedForm != nullptr) {
    form = m_parkedForm;
    field = m_parkedField;
    row = m_parkedRow;
    m_parkedForm = nullptr;
  }
  if (form == nullptr) return zbs::kBadArgument;
  zfdFormDef* definition = form->GetDefinition();
  if (definition != nullptr && (definition->GetFlags() & kStandsForMainForm) != 0) {
    form = GetMainForm();
    field = 0;
    row = 0;
    if (form == nullptr) return zwe::kNoMainForm;
  }
  // Supporting details show in their own dialog, modally, at the field
  // asked for; the tax summary has its own window.
  if (form->GetKind() == kSupportingDetailsKind) {
    if (field != 0) form->SetCurrentField(field, row);
    ztpSupportingDetailsDialog dialog(this, ztfForm::AsForm(form), kZweSupportingDetailsTemplate);
    (void)dialog.RunModal();  // the dialog's answer is the user's; nothing more follows it
    return 0;
  }
  if (ShowTaxSummary(this, form->GetDefinition())) return 0;

  bool inTable = false;
  bool extension = false;
  DescribeField(form, field, &inTable, &extension);
  const zfdFormDefSet* setDefinition = GetFormSet() != nullptr ? GetFormSet()->GetFormDefinition() : nullptr;
  if (setDefinition != nullptr && (setDefinition->GetFlags() & kHasInterview) != 0 &&
      GetInterviewModeValue(this) != 0) {
    // The interview shows: the forms take up the request when they show.
    m_parkedForm = form;
    m_parkedField = field;
    m_parkedRow = row == 0 && field != 0 && inTable ? 1 : row;
    if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
      PostMessage(main->GetSafeHwnd(), WM_COMMAND, kCmdLeaveInterview, 0);
    return 0;
  }
  if (extension) field = 0;
  if (field != 0) {
    // The head of a check-box group has no box of its own: the caret goes
    // to the group's first box, the field after it.
    if (const std::uint16_t answer = ztfGetNextFieldAnswer(form, field);
        (answer == 1 || answer == 2) && field != 0xFFFF) {
      ++field;
      DescribeField(form, field, &inTable, &extension);
    }
    if (row == 0 && inTable) row = 1;
  } else if (form->GetCurrentField(&field, &row) != 0) {
    field = 0;
    row = 0;
  }
  if (RaiseFormWindow(form, field, row) != nullptr) return 0;
  // No form window shows the form yet: a new one is made.
  form->SetCurrentField(field, row);
  afxView* view = CreateFormView(form);
  if (view == nullptr) return zbs::kNoMemory;
  AddFormWindow(view);
  return 0;
}

zwdPropertyPage* ztpCopyChooser::CreateTypePage(zweCopySheet* sheet, ztfCopySelector* item, std::uint16_t templateId) {
  zbsStatus status = 0;
  return zbs::New<zafActivityTypePage>(&status, sheet, templateId, item).release();
}

std::unique_ptr<ztfFormOpener> ztpDocument::CreateFormOpener() {
  zbsStatus status = 0;
  return zbs::New<ztpCopyChooser>(&status);
}

afxView* ztpDocument::CreateFormView(ztfFormBase* form) {
  ztfForm* shown = ztfForm::AsForm(form);
  if (shown == nullptr) return nullptr;
  zwePageViewSettings page;
  page.horizontalScroll = true;
  page.verticalScroll = true;
  zweFormViewSettings settings;
  settings.contextMenu = kZweFormMenu;
  // A window that opens maximized, or alone, shows its first field in the
  // middle of the window; once its frame is made it scrolls as any other.
  settings.centre = OpensFilled();
  zbsStatus status = 0;
  auto view = zbs::New<ztpFormView>(&status, this, shown, page, settings);
  if (view == nullptr || ztpRegisterFormWindowTargets(this, view.get()) != 0) return nullptr;
  afxView* made = ShowInFormFrame(view.release());
  if (auto* form = dynamic_cast<zweFormView*>(made)) form->SetCentre(false);
  // New form windows open at the zoom Magnify All Forms saved.
  if (auto* page = dynamic_cast<zwePageView*>(made)) zfmApplySavedMagnification(page);
  return made;
}

bool ztpDocument::IsBusinessReturn() const {
  if (GetFormSet() == nullptr) return false;
  for (std::uint16_t id : {kIdsBusiness1120S, kIdsBusiness1065}) {
    zbsString name;
    if (ztfLoadProductString(id, name) == 0 && name.GetLength() != 0 && name.EqualsNoCase(GetFormSet()->GetName()))
      return true;
  }
  return false;
}

bool ztpDocument::HasPlannerForm() const {
  zfdFormDefSet* definition = GetFederalDefinition();
  if (definition == nullptr) return false;
  zfdPlannerFormsBlock block(definition);
  if (block.Open() != 0) return false;
  zbsString first;
  const bool found = block.GetTableText(1, 0, first) == 0 && first.GetLength() != 0;
  (void)block.Close();  // read
  return found;
}

ztpTaxDocument::ztpTaxDocument(zbsStatus* status, const char* path, zbsStream* stream)
    : ztpDocument(status, path, stream) {
  Finish(status);
}

ztpTaxDocument::ztpTaxDocument(zbsStatus* status, const char* path, zfdFormDefSet* definition)
    : ztpDocument(status, path, definition) {
  Finish(status);
}

void ztpTaxDocument::Finish(zbsStatus* status) {
  if (*status == 0) *status = RegisterTargets();
  // A return pass of the start-up messages, also after a failed one.
  if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    PostMessage(main->GetSafeHwnd(), WM_COMMAND, kCmdInitReturnPass, 0);
}

ztpTaxDocument::~ztpTaxDocument() {
  CloseWindows();
  (void)GetTargets()->RemoveTarget(nullptr);
  // The main window lets go of the document's menu before it goes.
  PostActivation(false);
}

zafMenu* ztpTaxDocument::Activate(bool on) {
  zafMenu* base = ztpDocument::Activate(on);
  return on && m_menu.IsLoaded() ? &m_menu : base;
}

zbsStatus ztpTaxDocument::RegisterTargets() {
  for (const TargetSlot& slot : kDocumentTargets) {
    if (zbsStatus s = GetTargets()->AddTarget(slot.make(this)); s != 0) return s;
  }
  return 0;
}
