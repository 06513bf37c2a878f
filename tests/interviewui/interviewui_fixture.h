// The interview tests' surroundings: the program's own resources as the
// current resource module, the build tree's program folder as the library
// directory (the navigation resource library lies there), a display of the
// colour depth asked for, and the application's palette and colour cube
// emptied again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"

namespace interviewtest {

class InterviewTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    m_libraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_PROGRAM_DIR);
    program = LoadResourceModule(CALVARIN_PROGRAM_RES);
    ASSERT_NE(program, nullptr);
    afxSetResourceHandle(program);
    SetDepth(32);
  }
  void TearDown() override {
    zafGetResourceCache().DropUnused();
    zwdApp::SetPalette(nullptr);
    zwdApp::SetColorIndexTable({});
    SetDepth(32);
    afxSetResourceHandle(nullptr);
    if (program) FreeResourceModule(program);
    wsSetLibraryDirectory(m_libraries);
    wtWindowTest::TearDown();
  }
  // The display's colour depth, and the toolkit's values read again.
  static void SetDepth(int bitsPerPixel) {
    wgSetScreenColourDepth(bitsPerPixel);
    InitSystemMetrics();
    zwdGetDrawOptions().Reset();
  }

  afxWinApp app;
  HINSTANCE program = nullptr;

 private:
  std::string m_libraries;
};

}  // namespace interviewtest
