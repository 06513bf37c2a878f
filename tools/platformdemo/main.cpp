// platform_demo [--png FILE]: opens the demo's MDI frame through the
// platform layers. With --png the frame is drawn headlessly (fonts through
// the offscreen platform when there is no display) and written to FILE.
#include <cstdio>
#include <cstring>

#include "tools/platformdemo/demo.h"

int main(int argc, char** argv) {
  const char* png = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png = argv[++i];
    } else {
      std::fprintf(stderr, "usage: platform_demo [--png FILE]\n");
      return 2;
    }
  }
  wgInstallWindowDCs();
  afxWinApp app;
  afxMDIFrameWnd* frame = pdBuildDemoFrame();
  if (!frame) {
    std::fprintf(stderr, "platform_demo: the frame could not be made\n");
    return 1;
  }
  app.m_pMainWnd = frame;
  if (png) {
    bool ok = pdRenderPng(frame, png);
    frame->DestroyWindow();
    if (!ok) {
      std::fprintf(stderr, "platform_demo: cannot write %s\n", png);
      return 1;
    }
    return 0;
  }
  // Without a presentation host nothing can come in: the loop ends at once.
  int code = app.Run();
  if (afxWnd* main = app.m_pMainWnd) main->DestroyWindow();
  return code;
}
