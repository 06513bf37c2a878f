// The form beside the questions: the interview view makes its form pane
// when a page is about a form and removes it on a page about none (the
// view's own Go To Forms button shows exactly while there is no pane); the
// pane's Go To Forms switches the return to its forms; Enter inside the
// form is left to the form.
#include <gtest/gtest.h>

#include <memory>

#include "interview/zinItemSet.h"
#include "interviewui/ztrFormPane.h"
#include "returnmodel/ztfFormReference.h"
#include "tests/interviewui/question_fixture.h"

namespace {

using questiontest::QuestionPageTest;

class FormBeside : public QuestionPageTest {
 protected:
  void SetUp() override {
    QuestionPageTest::SetUp();
    if (HasFatalFailure()) return;
    services.document = document.get();
    ztrFormPaneHost::SetServices(&services);
  }
  void TearDown() override {
    if (view != nullptr && view->m_hWnd != nullptr) view->DestroyWindow();
    view = nullptr;
    ztrFormPaneHost::SetServices(nullptr);
    QuestionPageTest::TearDown();
  }
  // A page about a field of a form the return holds (none: a page about
  // nothing).
  std::unique_ptr<zinItemSet> About(const char* heading, const char* field) {
    auto page = std::make_unique<zinActionItemSet>();
    page->SetPageText(heading);
    page->SetFlag1();
    if (field != nullptr) {
      zbsStatus st = 0;
      ztfFieldReference reference(&st, document->GetFormSet(), field);
      EXPECT_NE(reference.ResolveOrCreate(&st), nullptr);  // the return holds the form
      EXPECT_EQ(st, 0);
      page->SetFieldReference(&st, &reference);
      EXPECT_EQ(st, 0);
    }
    return page;
  }
  void Start(std::initializer_list<std::pair<const char*, const char*>> pages) {
    auto list = std::make_unique<ztrQAHandler::ItemList>();
    for (const auto& [heading, field] : pages) list->push_back(About(heading, field));
    ASSERT_EQ(Handler().StartWithItems(std::move(list)), 0);
  }
  bool FormsButtonShown() {
    HWND button = ::GetDlgItem(view->m_hWnd, ztrView::kCmdForms);
    return button != nullptr && ::IsWindowVisible(button);
  }
  RECT PlaceInView(HWND window) {
    RECT r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  bool PostedToMain(UINT command) {
    MSG m;
    bool found = false;
    while (::PeekMessage(&m, frame->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) found |= LOWORD(m.wParam) == command;
    return found;
  }

  questiontest::PaneServices services;
};

TEST_F(FormBeside, APageAboutAFormShowsItInThePaneAndAPageAboutNoneRemovesThePane) {
  ASSERT_NO_FATAL_FAILURE(Start({{"Amounts", "MAIN.AMT"}, {"Nothing", nullptr}, {"Amounts again", "MAIN.AMT"}}));
  ztrFormPane* pane = view->GetFormPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetTitle(), "Main form");
  ASSERT_NE(view->GetFormPaneForm(), nullptr);
  EXPECT_EQ(view->GetFormPaneForm()->GetNameKey(), zbsId8("MAIN"));
  EXPECT_EQ(Handler().GetFormWindow(), pane);
  EXPECT_FALSE(FormsButtonShown());
  const RECT area = view->GetFormPaneRect();
  const RECT placed = PlaceInView(pane->m_hWnd);
  EXPECT_TRUE(::EqualRect(&placed, &area));
  EXPECT_GT(area.top, PlaceInView(view->GetPaneWindow()).bottom) << "under the questions";
  EXPECT_FALSE(services.log.empty()) << "the form's view goes to the page's field";

  Command(ztr::kCmdNext);
  EXPECT_EQ(Handler().GetHeading(), "Nothing");
  EXPECT_EQ(view->GetFormPane(), nullptr);
  EXPECT_EQ(Handler().GetFormWindow(), nullptr);
  EXPECT_TRUE(FormsButtonShown());

  Command(ztr::kCmdNext);
  pane = view->GetFormPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_FALSE(FormsButtonShown());

  // The pane's Go To Forms leaves the interview for the forms.
  (void)PostedToMain(ztrFormPane::kCmdSwitchToForms);
  ::SendMessage(pane->m_hWnd, WM_COMMAND, ztrFormPane::kCmdGoToForms, 0);
  EXPECT_TRUE(PostedToMain(ztrFormPane::kCmdSwitchToForms));
}

TEST_F(FormBeside, EnterInsideTheFormIsLeftToTheFormAndMovesOnInThePage) {
  ASSERT_NO_FATAL_FAILURE(Start({{"Amounts", "MAIN.AMT"}}));
  ztrFormPane* pane = view->GetFormPane();
  ASSERT_NE(pane, nullptr);
  HWND inForm = ::CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, pane->GetHost()->m_hWnd, nullptr,
                                 nullptr);
  HWND inPage = ::CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, view->GetPaneWindow(), nullptr,
                                 nullptr);
  ASSERT_NE(inForm, nullptr);
  ASSERT_NE(inPage, nullptr);
  MSG m;
  while (::PeekMessage(&m, view->GetPaneWindow(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {}

  ::SetFocus(inForm);
  MSG enter{inForm, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_FALSE(Handler().PreTranslateMessage(&enter));
  EXPECT_EQ(enter.wParam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_FALSE(::PeekMessage(&m, view->GetPaneWindow(), WM_COMMAND, WM_COMMAND, PM_NOREMOVE));

  ::SetFocus(inPage);
  enter = MSG{inPage, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  (void)Handler().PreTranslateMessage(&enter);
  EXPECT_EQ(enter.wParam, static_cast<WPARAM>(VK_TAB));
  ASSERT_TRUE(::PeekMessage(&m, view->GetPaneWindow(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(m.wParam), ztr::kCmdEnterOnButton);
  ::DestroyWindow(inForm);
  ::DestroyWindow(inPage);
}

}  // namespace
