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

#include "platform/wintest/wtFixture.h"
#include "shell/framework/zafApp.h"

// The application object with a visible main window, and a resource module
// of the tests made the current one for the test's time.
class MainWindowTest : public wtWindowTest {
 protected:
  MainWindowTest(const char* resources, RECT place) : m_resources(resources), m_place(place) {}
  void SetUp() override {
    module = LoadResourceModule(m_resources);
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_place, nullptr, 0));
    app.m_pMainWnd = &main;
  }
  void TearDown() override {
    app.m_pMainWnd = nullptr;
    if (main.m_hWnd) main.DestroyWindow();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    wtWindowTest::TearDown();
  }
  zafApp app;
  afxWnd main;
  HINSTANCE module = nullptr;

 private:
  const char* m_resources;
  RECT m_place;
};
