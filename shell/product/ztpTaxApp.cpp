#include "shell/product/ztpTaxApp.h"

#include <memory>

#include "calc/zCalcQueue.h"
#include "calc/zCalcScriptContext.h"
#include "foundation/alloc.h"
#include "shell/app/ztfEngineCallbacks.h"
#include "shell/app/ztpBusyWindow.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafPalette.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdPaletteHandlers.h"
#include "shell/product/ztpPrintStatus.h"
#include "shell/app/ztpInitMsgMgr.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/product/ztpDocument.h"
#include "shell/product/ztpFileIO.h"
#include "shell/product/ztpReturnType.h"
#include "returnmodel/ztfEngine.h"
#include "interview/ztrEntities.h"
#include "platform/winctl/winctl.h"

namespace {

// The application's named targets after the file commands, in their order.
// Slots whose target kind is not built yet stay empty (a null target is
// not added).
zafNamedTarget* NotBuiltYet() { return nullptr; }
struct AppTargetSlot {
  const char* name;
  zafNamedTarget* (*make)();
};
constexpr AppTargetSlot kAppTargets[] = {
    {"zafCalculator", &NotBuiltYet},
    {"zafFontsInstalledTarget", &NotBuiltYet},
    {"zcmEFileCmd", &NotBuiltYet},
};

// What the per-return entities reach of the application: the active return
// document, the filing replies (none until electronic filing exists), the
// question boxes and the main window.
class EntityServices : public ztrEntityServices {
 public:
  ztrEntityDocument* GetActiveTaxDocument() override {
    zafApp* app = GetAppObject();
    return app != nullptr ? dynamic_cast<ztfDocument*>(app->GetActiveDocument()) : nullptr;
  }
  std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase*, const std::string&) override {
    *status = ztr::kNoFilingStatus;
    return 0;
  }
  ztrAnswer AskYesNo(const std::string& text) override {
    zafMessageBox box(text, MB_YESNO | MB_ICONEXCLAMATION);
    const int answer = box.DoModal();
    return answer == IDYES ? ztrAnswer::kYes : answer == IDNO ? ztrAnswer::kNo : ztrAnswer::kClosed;
  }
  ztrAnswer AskContinueCheckCancel(const std::string& text, const std::string (&captions)[3]) override {
    zafMessageBox box(text, MB_ICONEXCLAMATION | ZMB_CUSTOM | ZMB_CUSTOM3, kNoStringId, nullptr, kNoStringId, 0,
                      0, 305, 306, 307);
    (void)captions;  // the buttons carry the same texts, by their string ids
    switch (box.DoModal()) {
      case IDCUSTOM1: return ztrAnswer::kContinue;
      case IDCUSTOM1 + 1: return ztrAnswer::kCheckStatus;
      case IDCUSTOM1 + 2: return ztrAnswer::kCancel;
      default: return ztrAnswer::kClosed;
    }
  }
  void PostCommandToMainWnd(std::uint16_t command) override {
    if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
      PostMessage(main->GetSafeHwnd(), WM_COMMAND, command, 0);
  }
};
EntityServices g_entityServices;

}  // namespace

ztpTaxApp::ztpTaxApp() {
  zbsStatus status = 0;
  (void)m_targets.AddTarget(zbs::New<ztpPendingAction>(&status).release());
  for (const AppTargetSlot& slot : kAppTargets) (void)m_targets.AddTarget(slot.make());
  std::unique_ptr<ztpInitMsgMgr> messages = zbs::New<ztpInitMsgMgr>(&status);
  if (messages != nullptr && messages->AddStandardEntries() == 0) (void)m_targets.AddTarget(messages.release());
}

zafDocument* ztpTaxApp::CreateNewDocument(zbsStatus* status, const char* name, void* context) {
  if (*status != 0) return nullptr;
  zbsStatus made = 0;
  std::unique_ptr<ztpTaxDocument> document =
      zbs::New<ztpTaxDocument>(&made, &made, name != nullptr ? name : "", static_cast<zfdFormDefSet*>(context));
  if (document == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  if (made != 0) *status = made;
  return document.release();
}

zafDocument* ztpTaxApp::OpenDocument(zbsStatus* status, const char* path, void* stream) {
  if (*status != 0) return nullptr;
  if (stream != nullptr) {
    zbsStatus made = 0;
    std::unique_ptr<ztpTaxDocument> document =
        zbs::New<ztpTaxDocument>(&made, &made, path != nullptr ? path : "", static_cast<zbsStream*>(stream));
    if (document == nullptr) {
      *status = zbs::kNoMemory;
      return nullptr;
    }
    if (made != 0) *status = made;
    return document.release();
  }
  ztfEngine* engine = GetReturnModel();
  zfdFormDefSet* chosen = SelectReturnType(engine != nullptr ? engine->GetFormLibrary() : nullptr, nullptr);
  if (chosen == nullptr) return nullptr;
  return CreateNewDocument(status, path, chosen);
}

int ztpTaxApp::ExitInstance() {
  ztpRemoveHooks(*this);
  return ztpApp::ExitInstance();
}

zbsStatus ztpInstallHooks(ztpApp& app) {
  zbsEnvironment& environment = app.GetEnvironment();
  zCalcQueue* queue = environment.GetCalcQueue();
  if (queue == nullptr) return zbs::kBadArgument;
  ztpEntryTable* table = app.GetEntryTable();
  if (table == nullptr) {
    zbsStatus status = 0;
    auto made = zbs::New<ztpEntryTable>(&status);
    if (status != 0) return status;
    table = made.get();
    environment.SetEntryTable(std::move(made));
  }
  environment.SetCallbacks(ztfEngineCallbacks());
  queue->SetDiagnostics(table);
  queue->SetStopTest(UserInputPending);
  zCalcInstallConditionScripts(table, nullptr);
  zafSetPaletteHandlers(&zwdApp::GetPaletteHandlers());
  zwdInstallDialogTips();
  ztfSetBusyWindowMaker(ztpMakeBusyStatusWindow);
  zflSetPrintStatusMaker(ztpMakePrintStatusWindow);
  (void)ztrSetEntityServices(&g_entityServices);
  return 0;
}

void ztpRemoveHooks(ztpApp& app) {
  zafSetPaletteHandlers(nullptr);
  zafSetRelayMaker(nullptr);
  // Only the application's own services go; others a caller installed stay.
  ztrEntityServices* previous = ztrSetEntityServices(nullptr);
  if (previous != &g_entityServices) (void)ztrSetEntityServices(previous);
  zCalcInstallConditionScripts(nullptr, nullptr, true);
  ztfSetBusyWindowMaker(nullptr);
  zflSetPrintStatusMaker(nullptr);
  if (zCalcQueue* queue = app.GetEnvironment().GetCalcQueue()) {
    queue->SetDiagnostics(nullptr);
    queue->SetStopTest(nullptr);
  }
}
