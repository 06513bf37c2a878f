// calvarin [NAME...] | /BUILDCACHE | /S NAME | /PR NAME
//
// The program's entry point: the arguments become the application's
// command line, one argument one name. A run with a switch ("/BUILDCACHE",
// "/S ", "/PR ") shows nothing on a screen: every dialog it meets is
// answered with its default button and the answer is logged on stderr.
// Any other run shows its windows, which needs a display.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/winhost/winhost.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpTaxApp.h"

namespace {

void LogToStderr(const char* line) { std::fprintf(stderr, "calvarin: %s\n", line); }

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
         (platform != nullptr && std::string(platform) == "offscreen");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);

  const std::string moduleName = GetProgramDir() + "/" + kProgramModuleName;
  HINSTANCE program = LoadResourceModule(moduleName.c_str());
  if (program == nullptr) {
    std::fprintf(stderr, "calvarin: the program's resources %s cannot be read\n", moduleName.c_str());
    return ztfExit::kStartupFailed;
  }
  wgInstallWindowDCs();
  int code = 0;
  // Asked before the application is made: its forms fonts start the font
  // system, which chooses an offscreen display when there is none.
  const bool display = HasDisplay();
  {
    ztpTaxApp app;
    app.m_instance = program;
    app.SetCommandLine(arguments);
    const bool unattended = app.ReadCommandLine().buildCache || app.ReadCommandLine().pending != 0;
    if (unattended) {
      ztpSetRunLog(LogToStderr);
      (void)wcSetResponderHook(ztpAnswerWithDefault);
    } else if (!display) {
      std::fprintf(stderr,
                   "calvarin: no display (DISPLAY and WAYLAND_DISPLAY are not set); run with QT_QPA_PLATFORM=offscreen "
                   "to start without one, or use /BUILDCACHE, /S or /PR\n");
      app.m_instance = nullptr;
      FreeResourceModule(program);
      return ztfExit::kNoDisplay;
    } else if (!whStart()) {
      std::fprintf(stderr, "calvarin: the display cannot be opened\n");
      app.m_instance = nullptr;
      FreeResourceModule(program);
      return ztfExit::kNoDisplay;
    }
    code = afxWinMain();
    if (whRunning()) whStop();
    (void)wcSetResponderHook(nullptr);
    ztpSetRunLog(nullptr);
  }
  FreeResourceModule(program);
  return code;
}
