// The form beside the questions: the interview view makes its form pane
// when a page is about a form and removes it on a page about none (the
// view's own Go To Forms button shows exactly while there is no pane); the
// pane's Go To Forms switches the return to its forms; Enter inside the
// form is left to the form; the Start step's transferred forms show the
// selected one in the pane.
#include <gtest/gtest.h>

#include <memory>

#include "interview/zinItemSet.h"
#include "interviewui/view/ztrFormPane.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/steps/ztrStartScreens.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/interviewui/question_fixture.h"
#include "tests/support/compiled_library.h"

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

// Screen hosts with the transferred forms' screen for 10114.
class HostFactory : public questiontest::Factory {
 public:
  ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t) override { return new ztrScreenHost(view); }
  ztrNavItem* CreateStepScreens(zbsStatus*, std::uint16_t id, ztrScreenHost* owner) override {
    if (id == 10114) return new ztrTransferScreenCmd(owner, id);
    return new ztrScreenCmd(owner, id);
  }
};

TEST_F(FormBeside, TheTransferredFormsShowTheSelectedFormAtItsFirstFieldWithData) {
  // Form 1040 of the default library holds line 7, brought from last year.
  view->DestroyWindow();
  view = nullptr;
  ASSERT_NO_FATAL_FAILURE(Open("", DEFAULT_LIBRARY));
  services.document = document.get();
  ztfForm* form = ztfForm::AsForm(document->GetMainForm());
  ASSERT_NE(form, nullptr);
  zbsStatus st = 0;
  const std::uint16_t field = form->FindFieldNumber(zbsId8("L7"), &st);
  ASSERT_EQ(testsupport::StoreNumber(form, field, 0, 500), 0);
  ASSERT_EQ(form->Lock(), 0);
  ztfField* entry = form->GetFieldValueTable()->Find(field, 0);
  ASSERT_NE(entry, nullptr);
  entry->AddFlags(0x4);  // transferred
  (void)form->Unlock();

  HostFactory hosts;
  view = new ztrView(nullptr, &hosts, &site, ztrView::kTemplateSmall);
  ASSERT_EQ(view->CreateAsChild(frame, RECT{0, 0, 640, 460}, AFX_IDW_PANE_FIRST), 0);
  ASSERT_EQ(view->ShowScreen(10114), 0);
  ASSERT_NE(view->GetFormPane(), nullptr);
  EXPECT_EQ(view->GetFormPaneForm(), form);
  EXPECT_EQ(view->GetFormPane()->GetHost()->GetRecord().field, field);
  EXPECT_EQ(view->GetFormPane()->GetTitle(), "U.S. Individual Income Tax Return");
  EXPECT_FALSE(FormsButtonShown());

  // Leaving the screen removes the pane.
  ASSERT_EQ(view->ShowScreen(10102), 0);
  EXPECT_EQ(view->GetFormPane(), nullptr);
  view->DestroyWindow();
  view = nullptr;
}

}  // namespace
