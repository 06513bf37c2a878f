// Windows for the toolkit's view, frame and tip tests: the application
// object, the program's resources and a main window.
#pragma once

#include <memory>

#include "platform/afx/afxFrame.h"
#include "platform/winres/winres.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafDocument.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/zwdView.h"

namespace toolkittest {

// A document whose path can be set and whose commands can be counted.
class TestDocument : public zafDocument {
 public:
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override {
    if (code == CN_COMMAND && id == handled) {
      ++reached;
      return true;
    }
    return zafDocument::OnCmdMsg(id, code, extra, handlerInfo);
  }
  UINT handled = 0;
  int reached = 0;
};

// A named target that takes one command.
class TakeOne : public zafNamedTarget {
 public:
  TakeOne(const char* name, UINT id, int* count) : zafNamedTarget(name), m_id(id), m_count(count) {}
  bool OnCmdMsg(UINT id, int code, void*, void*) override {
    if (code != CN_COMMAND || id != m_id) return false;
    ++*m_count;
    return true;
  }

 private:
  UINT m_id;
  int* m_count;
};

// A view with a layout size of its own.
class SizedView : public zwdView {
 public:
  SizedView(zafDocument* doc, SIZE size) : zwdView(doc), m_size(size) {}
  SIZE GetLayoutSize() override { return m_size; }

 private:
  SIZE m_size;
};

class WindowsTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    program = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(program, nullptr);
    afxSetResourceHandle(program);
  }
  void TearDown() override {
    if (app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd()) app.m_pMainWnd->DestroyWindow();
    app.m_pMainWnd = nullptr;
    afxSetResourceHandle(nullptr);
    FreeResourceModule(program);
    ToolkitTest::TearDown();
  }
  // A plain top-level main window.
  afxWnd* MakeMain(const RECT& r = RECT{0, 0, 800, 600}) {
    auto* main = new MainWindow;
    EXPECT_TRUE(main->CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, r, nullptr, 0));
    app.m_pMainWnd = main;
    return main;
  }
  // A main window that deletes itself and records activation records.
  class MainWindow : public afxWnd {
   public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == ZWM_ACTIVATEWINDOW) {
        last = *reinterpret_cast<zafActivation*>(lParam);
        lastOn = wParam;
        ++activations;
        return 0;
      }
      return afxWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { delete this; }
    zafActivation last;
    WPARAM lastOn = 9;
    int activations = 0;
  };
  MainWindow* Main() { return static_cast<MainWindow*>(app.m_pMainWnd); }

  zafApp app;
  HINSTANCE program = nullptr;
};

}  // namespace toolkittest
