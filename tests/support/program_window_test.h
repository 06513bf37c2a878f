// A window test over the program's own resources: window DCs, the standard
// controls, and the build's program module as the framework's resource
// module for the test's length.
#pragma once

#include <gtest/gtest.h>

#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"

class ProgramWindowTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    m_module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(m_module, nullptr);
    afxSetResourceHandle(m_module);
  }
  void TearDown() override {
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
    wtWindowTest::TearDown();
  }
  HINSTANCE ProgramModule() const { return m_module; }

 private:
  HINSTANCE m_module = nullptr;
};
