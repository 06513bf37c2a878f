// The program's start-up, headless, on the default library: the application
// object from InitApplication to its first idle moment with a new return
// open, the form cache warm (aim: under 200 ms), and "/BUILDCACHE" from an
// empty cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/afx/afxFrame.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "shell/product/ztpTaxApp.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

const testsupport::TempDir& Scratch() {
  static const testsupport::TempDir dir;
  return dir;
}

// The program folder of the run: the product module and a copy of the
// library; the configuration directory with the program INI.
const fs::path& Root() {
  static const fs::path root = [] {
    const fs::path r = fs::path(Scratch().path()) / "startup";
    fs::create_directories(r / "program");
    fs::create_directories(r / "config" / "calvarin");
    fs::copy(PRODUCT_MODULE, r / "program" / "tprw98.dll");
    fs::copy(DEFAULT_LIBRARY, r / "program" / "library", fs::copy_options::recursive);
    std::ofstream(r / "program" / "SCANDIRS.TXT") << (r / "program" / "library").string() << "\n";
    setenv("XDG_CONFIG_HOME", (r / "config").c_str(), 1);
    return r;
  }();
  return root;
}

void WriteIni(const char* build) {
  std::ofstream(Root() / "config" / "calvarin" / "TPRWIN98.INI") << "[Cache]\nBuild=" << build << "\n";
}

HINSTANCE ProgramModule() {
  static HINSTANCE module = [] {
    wgInstallWindowDCs();
    HINSTANCE m = LoadResourceModule(PROGRAM_RES);
    if (m == nullptr) std::abort();
    wsSetLibraryDirectory(PROGRAM_DIR);  // the navigation library
    return m;
  }();
  return module;
}

// The application with a plain main frame, over the run's program folder.
class BenchApp : public ztpTaxApp {
 public:
  BenchApp() {
    zbsStatus st = 0;
    zbsPath exe(&st, (Root() / "program" / "calvarin").c_str());
    if (st != 0 || m_environment.SetExecutablePath(exe) != 0) std::abort();
    m_environment.SetUserCacheDirectory((Root() / "cache").string());
    m_instance = ProgramModule();
  }
};

void Finish(BenchApp* app) {
  if (afxWnd* main = app->m_pMainWnd) main->DestroyWindow();
  (void)app->ExitInstance();
  ResetWindowSystem();
}

void BM_StartToFirstIdle(benchmark::State& state) {
  Root();
  WriteIni("Yes");
  {
    BenchApp warm;  // builds the cache once
    if (!warm.InitApplication() || !warm.InitInstance()) std::abort();
    Finish(&warm);
  }
  for (auto _ : state) {
    WriteIni("No");
    auto app = std::make_unique<BenchApp>();
    if (!app->InitApplication() || !app->InitInstance()) std::abort();
    // Up to the first moment with nothing queued.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!app->PreTranslateMessage(&msg)) DispatchMessage(&msg);
    }
    (void)app->OnIdle(0);
    if (app->GetActiveDocument() == nullptr) std::abort();
    state.PauseTiming();
    Finish(app.get());
    app.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstIdle)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BuildCacheFromEmpty(benchmark::State& state) {
  Root();
  for (auto _ : state) {
    state.PauseTiming();
    WriteIni("Yes");
    for (const auto& entry : fs::recursive_directory_iterator(Root() / "program" / "library"))
      if (entry.path().filename() == "ctfcache") fs::remove(entry.path());
    auto app = std::make_unique<BenchApp>();
    app->SetCommandLine({"/BUILDCACHE"});
    if (!app->InitApplication()) std::abort();
    state.ResumeTiming();
    (void)app->InitInstance();
    state.PauseTiming();
    if (app->GetNotedExitCode() != 0) std::abort();
    Finish(app.get());
    app.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildCacheFromEmpty)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
