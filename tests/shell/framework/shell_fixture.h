// Loads the test string table as the application's resource module.
#pragma once

#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"

class TestResources {
 public:
  TestResources() : m_module(LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/shell.res")) {
    afxSetResourceHandle(m_module);
  }
  ~TestResources() {
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
  }
  TestResources(const TestResources&) = delete;
  TestResources& operator=(const TestResources&) = delete;
  HINSTANCE Get() const { return m_module; }

 private:
  HINSTANCE m_module;
};
