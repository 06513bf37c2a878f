// The program's application object: the product level over the tax
// application, with the one start-up function that installs the hooks the
// lower layers leave to the application.
#pragma once

#include <memory>
#include <string>

#include "foundation/status.h"
#include "shell/app/ztfApp.h"
#include "toolkit/zwdShared.h"

class zafSplashInfo;
class ztpProductFactory;
class ztrResourceLibrary;

class ztpTaxApp : public ztpApp {
  AFX_DECLARE_MESSAGE_MAP()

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
  ~ztpTaxApp() override;

  // Makes the product factory of the interview's frames, views and screens
  // and keeps it; zbs::kNoMemory without one.
  ZBS_NODISCARD virtual zbsStatus CreateProductFactory();
  ztpProductFactory* GetProductFactory() const { return m_factory.get(); }
  // The interview screens' resource set, made by the factory at start-up.
  ztrResourceLibrary* GetScreenResources() const { return m_screenResources.get(); }

  // The system date, the installation directory made current, the
  // compressed-block buffers, the program INI's preferences, the product
  // factory and the screen resource set; false ends the program.
  bool InitApplication() override;
  // "/BUILDCACHE" builds the form cache and ends; else the colour check,
  // the splash (not for "/S " and "/PR "), the base start-up, the main
  // window shown and the start-up messages posted.
  bool InitInstance() override;
  // The environment, then every hook the lower layers leave to the
  // application.
  ZBS_NODISCARD zbsStatus OpenEnvironment(int buildCache) override;
  // The product's field-kind labels.
  std::unique_ptr<ztfFieldKindMapper> CreateFieldKindMapper() override;
  // The splash window shows once the main frame exists.
  void OnMainFrameCreated() override;
  // The main window is shown by InitInstance itself.
  void ShowMainWindow() override {}
  // The product's main frame with its menu, tool bar, status bar and
  // accelerators, made the main window; null when it cannot be made.
  afxFrameWnd* CreateMainFrame() override;
  // The hooks go before the environment closes; then the buffers, the
  // resource set and the factory. The run's noted exit code, else the
  // framework's.
  int ExitInstance() override;

  // Command 10032: after its calculations, the active return is printed
  // for the records through its print target, then the program closes
  // whatever the outcome; a return not printed leaves the exit code 7.
  void OnPrintAndClose();

 private:
  std::unique_ptr<ztpProductFactory> m_factory;
  std::unique_ptr<ztrResourceLibrary> m_screenResources;
  std::unique_ptr<zafSplashInfo> m_splash;
  zwdSharedResources m_shared;
  // The product module opened for its dialog templates and pictures (the
  // filing dialogs take theirs from it by name), when no one else had it
  // open.
  HINSTANCE m_productResources = nullptr;
};

// The run's log of what a headless run decided for the user (each answer of
// a modal loop, a command that could not be done); a run that shows its
// windows logs nothing. Null: no log.
using ztpRunLog = void (*)(const char* line);
void ztpSetRunLog(ztpRunLog log);
void ztpLogRun(const std::string& line);
// Answers every modal loop of a headless run with its default button (the
// dialog's default, else OK) and logs each answer; false for a loop whose
// window is gone.
bool ztpAnswerWithDefault(const wcModalFrame& frame);

// The colour check of the start-up: true when the screen shows 16 colours
// or fewer (and does not report the value for more than 256).
bool ztpIsLowColorScreen();
// Dialog 30003: "Computer running in 16 Color mode".
inline constexpr std::uint16_t kLowColorDialog = 30003;
// The program's own resource module, beside the program.
inline constexpr const char* kProgramModuleName = "calvarin.res";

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
