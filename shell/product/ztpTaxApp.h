// The program's application object: the product level over the tax
// application, with the one start-up function that installs the hooks the
// lower layers leave to the application.
#pragma once

#include "foundation/status.h"
#include "shell/app/ztfApp.h"

class ztpTaxApp : public ztpApp {
 public:
  ztpTaxApp() = default;
  // The return documents come with the file commands.
  zafDocument* CreateNewDocument(zbsStatus* status, const char*, void*) override;
  zafDocument* OpenDocument(zbsStatus* status, const char*, void*) override;
  // The hooks go before the environment closes.
  int ExitInstance() override;
};

// Installs what the lower layers call back into the application, once the
// engine environment is open: the entry table (the return model's error
// counter, the queue's diagnostics sink, the review's entries), the engine
// callbacks, the queue's stop test and the condition nodes' scripts, and
// the toolkit's palette answers for the framework's dialogs and frames.
// Answers zbs::kBadArgument when the environment is not open (no queue).
ZBS_NODISCARD zbsStatus ztpInstallHooks(ztpApp& app);
// Takes them out again (at exit, before the environment closes).
void ztpRemoveHooks(ztpApp& app);
