// The program's application object: the product level over the tax
// application, with the one start-up function that installs the hooks the
// lower layers leave to the application.
#pragma once

#include "foundation/status.h"
#include "shell/app/ztfApp.h"

class ztpTaxApp : public ztpApp {
 public:
  // Registers the application's named targets in their routing order: the
  // file commands "ztfFileIO" first, then the desk calculator, the forms
  // fonts check and the filing commands (slots left empty until those
  // exist), then the start-up messages with their entries.
  ztpTaxApp();
  // A new return document of the definition (context: a zfdFormDefSet);
  // null when it cannot be made.
  zafDocument* CreateNewDocument(zbsStatus* status, const char* name, void* context) override;
  // With a stream (a zbsStream) the return read from it; without, the
  // kind of return is asked for and a new one made (null when cancelled,
  // without a status).
  zafDocument* OpenDocument(zbsStatus* status, const char* path, void* stream) override;
  // Makes the product factory of the interview's frames, views and screens
  // and keeps it; the factory is still to come (zaf::kNotBuilt).
  ZBS_NODISCARD virtual zbsStatus CreateProductFactory() { return zaf::kNotBuilt; }
  // The hooks go before the environment closes.
  int ExitInstance() override;
};

// Installs what the lower layers call back into the application, once the
// engine environment is open: the entry table (the return model's error
// counter, the queue's diagnostics sink, the review's entries), the engine
// callbacks, the queue's stop test and the condition nodes' scripts, and
// the toolkit's palette answers for the framework's dialogs and frames, and
// the toolkit's tip relay of every dialog.
// Answers zbs::kBadArgument when the environment is not open (no queue).
ZBS_NODISCARD zbsStatus ztpInstallHooks(ztpApp& app);
// Takes them out again (at exit, before the environment closes).
void ztpRemoveHooks(ztpApp& app);
