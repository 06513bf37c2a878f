#include "shell/product/ztpTaxApp.h"

#include <memory>

#include "calc/zCalcQueue.h"
#include "calc/zCalcScriptContext.h"
#include "foundation/alloc.h"
#include "shell/app/ztfEngineCallbacks.h"
#include "shell/app/ztpBusyWindow.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafPalette.h"
#include "toolkit/zwdPaletteHandlers.h"
#include "shell/product/ztpPrintStatus.h"

zafDocument* ztpTaxApp::CreateNewDocument(zbsStatus* status, const char*, void*) {
  if (*status == 0) *status = zaf::kNotBuilt;
  return nullptr;
}

zafDocument* ztpTaxApp::OpenDocument(zbsStatus* status, const char*, void*) {
  if (*status == 0) *status = zaf::kNotBuilt;
  return nullptr;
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
  ztfSetBusyWindowMaker(ztpMakeBusyStatusWindow);
  zflSetPrintStatusMaker(ztpMakePrintStatusWindow);
  return 0;
}

void ztpRemoveHooks(ztpApp& app) {
  zafSetPaletteHandlers(nullptr);
  zCalcInstallConditionScripts(nullptr, nullptr, true);
  ztfSetBusyWindowMaker(nullptr);
  zflSetPrintStatusMaker(nullptr);
  if (zCalcQueue* queue = app.GetEnvironment().GetCalcQueue()) {
    queue->SetDiagnostics(nullptr);
    queue->SetStopTest(nullptr);
  }
}
