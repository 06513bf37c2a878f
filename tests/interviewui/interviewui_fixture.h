// The interview tests' surroundings: the program's own resources as the
// current resource module, the build tree's program folder as the library
// directory (the navigation resource library lies there), a display of the
// colour depth asked for, and the application's palette and colour cube
// emptied again afterwards; and the same with the screen resources and a
// font backend of the test's choice.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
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

// The interview tests that make screens: the standard controls, the screen
// resources, and the font backend FontBackend names (none: the one
// installed stays) for the length of the test.
class ScreenTest : public InterviewTest {
 protected:
  void SetUp() override {
    InterviewTest::SetUp();
    if (std::shared_ptr<wgFontBackend> fonts = FontBackend()) {
      m_fonts = wgGetFontBackend();
      m_fontsSet = true;
      wgSetFontBackend(fonts);
    }
    wxRegisterControls();
    zbsStatus status = 0;
    resources = ztrScreenResources::Create(&status);
    ASSERT_EQ(status, 0);
  }
  void TearDown() override {
    resources.reset();
    InterviewTest::TearDown();
    if (m_fontsSet) wgSetFontBackend(m_fonts);
  }
  virtual std::shared_ptr<wgFontBackend> FontBackend() { return nullptr; }

  std::unique_ptr<ztrScreenResources> resources;

 private:
  std::shared_ptr<wgFontBackend> m_fonts;
  bool m_fontsSet = false;
};

}  // namespace interviewtest
