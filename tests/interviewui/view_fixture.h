// An interview view in a main frame of its own, for the tests of what the
// view builds and shows: a factory whose components are screen hosts and
// whose step screens are plain screen commands, a site that makes a topic
// root for each step asked and records what it is asked to post and go
// to, layout records as the navigation library's templates give them, and
// a fixture with the screen resources and a 660x500 main frame, in which
// MakeView places a 640x460 view (and the same surroundings for fixtures of
// other kinds).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/view/ztrNavItem.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "tests/interviewui/interviewui_fixture.h"
#include "toolkit/zwdLayout.h"

namespace viewtest {

// Every component a screen host, every step screen a plain screen command.
class ScreenHostFactory : public ztrViewFactory {
 public:
  std::uint16_t MapStepScreenId(std::uint16_t id, ztrView*) override { return id; }
  ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t) override { return new ztrScreenHost(view); }
  ztrBaseComponent* CreateScreenComponent(ztrView* view) override { return new ztrScreenHost(view); }
  ztrBaseComponent* CreateScreenComponentB(ztrView* view) override { return new ztrScreenHost(view); }
  ztrBaseComponent* CreateScreenComponentC(ztrView* view) override { return new ztrScreenHost(view); }
  ztrBaseComponent* CreateReturnTarget(ztrView* view, std::uint16_t) override { return new ztrScreenHost(view); }
  ztrNavItem* CreateStepScreens(zbsStatus*, std::uint16_t id, ztrScreenHost* owner) override {
    return new ztrScreenCmd(owner, id);
  }
  ztrStepTabControl* CreateTabControl(ztrView*) override { return nullptr; }
};

// An empty topic root made anew for each step asked (none when withRoots
// is false), a history, the form set named formSetName, and the commands
// posted and screens gone to kept in order.
class ViewSite : public ztrViewSite {
 public:
  std::uint16_t GetStepOfScreen(std::uint16_t id) override { return ztr::StepOfScreen(id); }
  ztrTopicRoot* GetStepRoot(zbsStatus* status, std::uint16_t step) override {
    if (!withRoots) return nullptr;
    root = std::make_unique<ztrTopicRoot>(status, nullptr, step);
    return root.get();
  }
  ztrHistoryList* GetHistory() override { return &history; }
  std::string GetFormSetName() override { return formSetName; }
  zbsStatus SaveScreen(std::uint16_t) override { return 0; }
  void PostMainCommand(std::uint16_t command) override { posted.push_back(command); }
  zbsStatus GoToScreen(std::uint16_t id, const std::string& name) override {
    went.emplace_back(id, name);
    return 0;
  }

  std::string formSetName = "FED";
  bool withRoots = true;
  std::unique_ptr<ztrTopicRoot> root;
  ztrHistoryList history;
  std::vector<std::uint16_t> posted;
  std::vector<std::pair<std::uint16_t, std::string>> went;
};

// Help without a library: no titles, topics or help data; titles map to
// themselves.
class NoHelp : public ztrHelpServices {
 public:
  std::uint16_t FindHelpTitleByName(const char*) override { return 0; }
  int OpenHelpTopic(const char*, std::uint16_t, int) override { return 0; }
  void* LockHelpData() override { return nullptr; }
  void UnlockHelpData() override {}
  std::uint16_t MapTitleAlias(std::uint16_t id) override { return id; }
  std::uint16_t MapTitleId(std::uint16_t id) override { return id; }
  int OpenTitle(std::uint16_t, HWND, int) override { return 0; }
};

// A layout record of the keyword (its class atom too, as the layout reader
// sets it).
inline zwdLayoutRecord LayoutRecord(const char* keyword, int x, int y, int cx, int cy, std::uint16_t id = 0,
                                    const char* text = "", std::uint32_t style = WS_CHILD | WS_VISIBLE) {
  zwdLayoutRecord r;
  r.className = keyword;
  r.atom = zwdClassAtom(keyword);
  r.x = static_cast<std::uint16_t>(x);
  r.y = static_cast<std::uint16_t>(y);
  r.cx = static_cast<std::uint16_t>(cx);
  r.cy = static_cast<std::uint16_t>(cy);
  r.id = id;
  r.text = text;
  r.style = style;
  return r;
}

// The window's rectangle in the client coordinates of the other.
inline RECT PlaceIn(HWND window, HWND parent) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A main frame that keeps the commands sent to it.
class CommandFrame : public afxFrameWnd {
 public:
  bool OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return true;
  }
  std::vector<UINT> commands;
};

// The view's surroundings for a fixture of another kind, which calls these
// from its SetUp and TearDown: the screen resources over the navigation
// library of the build tree's program folder, and a 640x460 view in a
// 660x500 main frame of its own.
class ViewWindows {
 protected:
  void OpenScreenResources() {
    m_libraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_PROGRAM_DIR);
    wxRegisterControls();
    zbsStatus status = 0;
    resources = ztrScreenResources::Create(&status);
    ASSERT_EQ(status, 0);
  }
  void CloseScreenResources() {
    resources.reset();
    wsSetLibraryDirectory(m_libraries);
  }
  // The frame, made the application's main window, and a view of the
  // template in it.
  void OpenView(afxWinApp& app, zafDocument* document, ztrViewFactory* factory, ztrViewSite* site,
                std::uint16_t templateId = ztrView::kTemplateSmall) {
    frame = new afxFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Interview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 660, 500}, nullptr));
    app.m_pMainWnd = frame;
    view = new ztrView(document, factory, site, templateId);
    ASSERT_EQ(view->CreateAsChild(frame, RECT{0, 0, 640, 460}, AFX_IDW_PANE_FIRST), 0);
  }
  // The view and the frame go (the view deletes itself with its window).
  void CloseView(afxWinApp& app) {
    if (view != nullptr && view->m_hWnd != nullptr) view->DestroyWindow();
    view = nullptr;
    if (frame != nullptr) frame->DestroyWindow();
    frame = nullptr;
    app.m_pMainWnd = nullptr;
  }

  std::unique_ptr<ztrScreenResources> resources;
  afxFrameWnd* frame = nullptr;
  ztrView* view = nullptr;

 private:
  std::string m_libraries;
};

template <class Factory = ScreenHostFactory, class Site = ViewSite, class Frame = afxFrameWnd>
class ViewTest : public interviewtest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (HasFatalFailure()) return;
    frame = new Frame;
    ASSERT_TRUE(frame->Create(nullptr, "Interview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 660, 500}, nullptr));
    app.m_pMainWnd = frame;
  }
  void TearDown() override {
    CloseWindows();
    wcSetScreenSize(1024, 768);
    ScreenTest::TearDown();
  }
  // The view and the main frame go (the view deletes itself with its
  // window); what they use may go after.
  void CloseWindows() {
    if (view != nullptr && view->m_hWnd != nullptr) view->DestroyWindow();
    view = nullptr;
    if (frame != nullptr) frame->DestroyWindow();
    frame = nullptr;
    app.m_pMainWnd = nullptr;
  }
  // A view of the template in the frame's client area (a missing template
  // gives an empty layout).
  void MakeView(std::uint16_t templateId = 1) {
    view = new ztrView(nullptr, &factory, &site, templateId);
    ASSERT_EQ(view->CreateAsChild(frame, RECT{0, 0, 640, 460}, AFX_IDW_PANE_FIRST), 0);
  }

  Frame* frame = nullptr;
  Factory factory;
  Site site;
  ztrView* view = nullptr;
};

}  // namespace viewtest
