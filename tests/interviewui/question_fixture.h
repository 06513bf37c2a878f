// Question pages in the interview view for the tests: a view made from
// template 90 of the navigation resource library in a frame, a question
// component that owns a question-and-answer handler over the test's item
// group and passes commands and keys to it, and the product's texts for
// the engine buttons.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formviews/zafFormPane.h"
#include "formviews/zweFormView.h"
#include "foundation/zbsResourceModule.h"
#include "interview/zinItemSet.h"
#include "interview/ztfItemGroup.h"
#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/view/ztrFormPane.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrStepBar.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrFaqView.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxFrame.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "tests/interviewui/navigation_fixture.h"
#include "tests/interviewui/view_fixture.h"
#include "tests/support/product_texts.h"

namespace questiontest {

using navigationtest::NavigationTest;

// The component of the questions: it owns a handler over the test's item
// group and passes commands and keys to it.
class QuestionComponent : public ztrBaseComponent {
 public:
  explicit QuestionComponent(ztrView* view) : ztrBaseComponent(view, kInterview) {}
  ~QuestionComponent() override { handler.reset(); }
  std::uint16_t ShowScreen(zbsStatus* status, std::uint16_t id) override {
    *status = 0;
    return id;
  }
  bool OnCommandFirst(WPARAM wParam, LPARAM) override {
    if (!handler) return false;
    bool handled = false;
    return handler->OnCommand(&last, LOWORD(wParam), HIWORD(wParam), &handled);
  }
  bool PreTranslateMessage(MSG* msg) override { return handler && handler->PreTranslateMessage(msg); }
  // The questions' screen is the dialog pane at its current size, as the
  // interview component has it (the layout's Back and Next lie inside).
  void GetScreenRect(RECT* rect) override {
    *rect = GetView()->GetDialogArea();
    HWND pane = GetView()->GetPaneWindow();
    if (pane == nullptr) return;
    ::GetClientRect(pane, rect);
    ::MapWindowPoints(pane, GetView()->m_hWnd, reinterpret_cast<POINT*>(rect), 2);
  }
  // The page's layout chose the pane's size: the component keeps it.
  void Relayout() override {
    if (GetView()->GetPaneSize() >= 1) SetDialogSize(GetView()->GetPaneSize());
  }
  zbsStatus GoBack() override {
    ++backs;
    return 0;
  }
  bool CanLeaveScreen() override { return !handler || handler->CommitFieldEdit() != 0; }
  ZBS_NODISCARD zbsStatus LeaveScreen() override { return handler ? handler->LeaveForRebuild() : 0; }

  std::unique_ptr<ztrQAHandler> handler;
  zbsStatus last = 0;
  int backs = 0;
};

// The form pane's services over the test's document: real form views that
// note the messages the pane sends them (field selection and fetching the
// form again).
class LoggingFormView : public zweFormView {
 public:
  LoggingFormView(zafDocument* document, ztfForm* form, std::vector<UINT>* log)
      : zweFormView(document, form, zafFormPane::PaneViewSettings()), m_log(log) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kZweMsgSelectField || message == kZweMsgFormCalculated) m_log->push_back(message);
    return zweFormView::WindowProc(message, wParam, lParam);
  }

 private:
  std::vector<UINT>* m_log;
};

class PaneServices : public ztrFormPaneServices {
 public:
  zafDocument* GetDocument() override { return document; }
  zweView* CreateView(zbsStatus*, zafDocument* owner, ztfForm* form) override {
    return new LoggingFormView(owner, form, &log);
  }
  zafDocument* document = nullptr;
  std::vector<UINT> log;
};

class Factory : public ztrViewFactory {
 public:
  std::uint16_t MapStepScreenId(std::uint16_t id, ztrView*) override { return id; }
  ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t) override { return Make(view); }
  ztrBaseComponent* CreateScreenComponent(ztrView* view) override { return Make(view); }
  ztrBaseComponent* CreateScreenComponentB(ztrView* view) override { return Make(view); }
  ztrBaseComponent* CreateScreenComponentC(ztrView* view) override { return Make(view); }
  ztrBaseComponent* CreateReturnTarget(ztrView* view, std::uint16_t) override { return Make(view); }
  ztrNavItem* CreateStepScreens(zbsStatus*, std::uint16_t, ztrScreenHost*) override { return nullptr; }
  // The step tabs over the bar when one is given (the view owns them).
  ztrStepTabControl* CreateTabControl(ztrView* view) override {
    return bar != nullptr ? new ztrStepTabControl(view, bar) : nullptr;
  }
  // The FAQ area's view when asked for.
  ztrFaqView* CreateHelpView(ztrView* view, const zwdLogFont& font) override {
    return faq ? new ztrFaqView(view, font) : nullptr;
  }
  QuestionComponent* made = nullptr;
  ztrStepBar* bar = nullptr;
  bool faq = false;

 private:
  ztrBaseComponent* Make(ztrView* view) { return made = new QuestionComponent(view); }
};

using Site = viewtest::ViewSite;

class QuestionPageTest : public NavigationTest, protected viewtest::ViewWindows {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenScreenResources());
    // The engine buttons' captions.
    productTexts.emplace(CALVARIN_PRODUCT_RES);
    ASSERT_NO_FATAL_FAILURE(OpenView(app, nullptr, &factory, &site));
    ::SetActiveWindow(frame->m_hWnd);
    ASSERT_NO_FATAL_FAILURE(ShowQuestions());
  }
  // The screen before the questions, then the questions' own with a
  // handler over a new item group of the return.
  void ShowQuestions() {
    zbsStatus status = 0;
    group = std::make_unique<ztfItemGroup>(&status, document->GetFormSet(), 0, 1);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(view->ShowScreen(10300), 0);
    ASSERT_EQ(view->ShowScreen(98), 0);
    component = factory.made;
    ASSERT_NE(component, nullptr);
    component->handler = std::make_unique<ztrQAHandler>(&status, component, 1, group.get());
    ASSERT_EQ(status, 0);
  }
  void TearDown() override {
    CloseView(app);
    group.reset();
    CloseScreenResources();
    productTexts.reset();
    NavigationTest::TearDown();
  }
  // A page with a heading, Next, and a button of its own when given.
  std::unique_ptr<zinItemSet> Page(const std::string& heading, const char* button = nullptr) {
    auto page = std::make_unique<zinActionItemSet>();
    page->SetPageText(heading);
    page->SetFlag1();
    zbsStatus status = 0;
    if (button != nullptr) page->AddAction3(&status, button, 0);
    EXPECT_EQ(status, 0);
    return page;
  }
  std::unique_ptr<ztrQAHandler::ItemList> Pages(std::initializer_list<const char*> headings) {
    auto list = std::make_unique<ztrQAHandler::ItemList>();
    for (const char* heading : headings) list->push_back(Page(heading));
    return list;
  }
  ztrQAHandler& Handler() { return *component->handler; }
  void Command(UINT id) { ::SendMessage(view->GetPaneWindow(), WM_COMMAND, id, 0); }

  std::optional<testsupport::ProductTexts> productTexts;
  Factory factory;
  Site site;
  QuestionComponent* component = nullptr;
  std::unique_ptr<ztfItemGroup> group;
};

}  // namespace questiontest
