// The question-and-answer handler in the interview view: pages of an item
// group shown in the dialog pane, Next and Back (Back from a screen's first
// page goes to the history, from its second to its first), Enter on a
// button, a topic without pages, the typed answer kept when the page is
// left, the row of the form field a page is about, and the form made only
// to be shown beside the walk's last page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interview/zinItemSet.h"
#include "interviewui/questions/ztrItemControl.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfFormReference.h"
#include "tests/interviewui/question_fixture.h"

namespace {

// A set that has nothing to show: it ends at its first step.
class EmptySet : public zinActionItemSet {
 public:
  std::uint16_t Advance(zbsStatus* status, const std::string& answer, std::uint8_t* kind) override {
    SetKind(0);
    zinActionItemSet::Advance(status, answer, kind);
    return zinActionItemSet::Advance(status, answer, kind);
  }
};

using questiontest::QuestionPageTest;
using QAHandlerTest = QuestionPageTest;

TEST_F(QAHandlerTest, BackFromTheFirstPageGoesToTheHistoryFromTheSecondToTheFirst) {
  ASSERT_EQ(Handler().StartWithItems(Pages({"First page", "Second page"})), 0);
  EXPECT_EQ(view->GetTopicHeading(), "First page");
  EXPECT_EQ(Handler().GetPageNumber(), 1);
  EXPECT_EQ(site.history.GetLast()->page, 1) << "the page is kept with the screen's history entry";
  ASSERT_NE(Handler().GetNextButton(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(Handler().GetNextButton()->m_hWnd));
  EXPECT_TRUE(Handler().IsBackEnabled()) << "the history has a screen before";

  Command(ztr::kCmdNext);
  EXPECT_EQ(component->last, 0);
  EXPECT_EQ(view->GetTopicHeading(), "Second page");
  EXPECT_EQ(Handler().GetPageNumber(), 2);
  EXPECT_EQ(site.history.GetLast()->page, 2);

  Command(ztr::kCmdBack);
  EXPECT_EQ(component->last, 0);
  EXPECT_EQ(view->GetTopicHeading(), "First page") << "Back from the second page shows the first";
  EXPECT_EQ(Handler().GetPageNumber(), 1);
  EXPECT_EQ(component->backs, 0);

  Command(ztr::kCmdBack);
  EXPECT_EQ(component->backs, 1) << "Back from the first page goes to the previous screen";
}

TEST_F(QAHandlerTest, CommandsWaitWhileTheComponentIsNotReadyForInput) {
  ASSERT_EQ(Handler().StartWithItems(Pages({"First page", "Second page"})), 0);
  component->SetInputReady(0);
  Command(ztr::kCmdNext);
  EXPECT_EQ(view->GetTopicHeading(), "First page");
  EXPECT_EQ(Handler().CommitFieldEdit(), 0) << "the screen cannot be left";
  component->SetInputReady(1);
  Command(ztr::kCmdNext);
  EXPECT_EQ(view->GetTopicHeading(), "Second page");
}

TEST_F(QAHandlerTest, EnterOnAButtonPostsItsCommandAndMovesOnLikeTab) {
  ASSERT_EQ(Handler().StartWithItems(Pages({"First page", "Second page"})), 0);
  ASSERT_NE(Handler().GetNextButton(), nullptr);
  HWND next = Handler().GetNextButton()->m_hWnd;
  ::SetFocus(next);
  MSG msg{next, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  (void)Handler().PreTranslateMessage(&msg);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_TAB)) << "Enter becomes Tab";
  MSG posted{};
  ASSERT_TRUE(::PeekMessage(&posted, view->GetPaneWindow(), WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
  EXPECT_EQ(LOWORD(posted.wParam), ztr::kCmdEnterOnButton);

  // Shift+Enter is left alone.
  ::SetFocus(next);
  Pump();
  wcSeedKeyState(VK_SHIFT, true);
  MSG shifted{next, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_FALSE(Handler().PreTranslateMessage(&shifted));
  EXPECT_EQ(shifted.wParam, static_cast<WPARAM>(VK_RETURN));
  wcSeedKeyState(VK_SHIFT, false);
}

TEST_F(QAHandlerTest, ATopicWithoutPagesSaysSoAndGoesBackToTheInterview) {
  std::vector<std::string> texts;
  responder.AnswerWith(wxMessageBoxLoopId, [&](HWND box) {
    char caption[64] = {};
    ::GetWindowText(box, caption, sizeof caption);
    texts.push_back(caption);
    ::SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  auto list = std::make_unique<ztrQAHandler::ItemList>();
  list->push_back(std::make_unique<EmptySet>());
  ASSERT_EQ(Handler().StartWithItems(std::move(list)), 0);
  EXPECT_EQ(texts, std::vector<std::string>{ztr::kNoDialogsCaption});
  EXPECT_EQ(site.posted, std::vector<std::uint16_t>{ztr::kCmdGoBackToInterview});
}

// An answer typed into an edit window of the page: its control commits the
// window's text when asked.
class TypedAnswer : public ztrValueItemControl {
 public:
  TypedAnswer(ztrScreenDialog* dialog, HWND edit, std::vector<std::string>* committed)
      : ztrValueItemControl(dialog, nullptr), m_edit(edit), m_committed(committed) {}
  afxWnd* FindControl(std::uint16_t id) override {
    return ::GetDlgCtrlID(m_edit) == id ? afxWnd::FromHandle(m_edit) : nullptr;
  }
  afxWnd* OwnsWindow(afxWnd* window) override { return window != nullptr && window->m_hWnd == m_edit ? window : nullptr; }
  void Show() override {}
  int CommitEdit(afxWnd* window) override {
    char text[64] = {};
    ::GetWindowText(window->m_hWnd, text, sizeof text);
    m_committed->push_back(text);
    return 1;
  }

 private:
  HWND m_edit;
  std::vector<std::string>* m_committed;
};

TEST_F(QAHandlerTest, AnAnswerTypedBeforeAStepTabIsCommittedWhenThePageIsLeft) {
  ASSERT_EQ(Handler().StartWithItems(Pages({"First page"})), 0);
  HWND pane = view->GetPaneWindow();
  HWND edit = ::CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 20, pane,
                               reinterpret_cast<HMENU>(5001), nullptr);
  ASSERT_NE(edit, nullptr);
  std::vector<std::string> committed;
  ASSERT_EQ(Handler().GetScreenDialog()->Add(new TypedAnswer(Handler().GetScreenDialog(), edit, &committed)), 0);
  ::SetFocus(edit);
  ::SetWindowText(edit, "1234");
  ASSERT_TRUE(::IsChild(view->m_hWnd, edit)) << "the edit window lies inside the view, in its dialog pane";
  ASSERT_NE(::GetParent(edit), view->m_hWnd);
  // A step tab shows another screen: the question component leaves.
  ASSERT_EQ(view->ShowScreen(10300), 0);
  EXPECT_EQ(committed, std::vector<std::string>{"1234"}) << "the typed answer is not lost";
}

// The field a page is about becomes the handler's current field; a row the
// field does not have is refused with the status, and the field that was
// current stays (MAIN.AMT is no table field: row 0 only).
TEST_F(QAHandlerTest, TheCurrentFieldTakesOnlyARowTheFieldHas) {
  zbsStatus status = 0;
  ztfFieldReference amount(&status, document->GetFormSet(), "MAIN.AMT");
  ASSERT_EQ(status, 0);
  Handler().SetCurrentField(&status, &amount, 0, 0);
  ASSERT_EQ(status, 0);
  ztfFieldReference* current = Handler().GetFormReference();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetRow(), 0);

  Handler().SetCurrentField(&status, &amount, 2, 0);
  EXPECT_EQ(status, ztf::kReferenceRefused);
  EXPECT_EQ(Handler().GetFormReference(), current);
}

// The navigation library with a second federal form of one copy, EXTRA,
// that a new return does not hold.
std::string ExtraFormLibrary() {
  std::string source = navigationtest::kLibrary;
  const std::size_t end = source.rfind("end\n");
  source.insert(end,
                "  group\n    form EXTRA\n      set FED 1\n      number 2\n      maxcopies 1\n"
                "      title \"Extra form\"\n    end\n    block 1900 fields\n      field AMT type 10\n    end\n"
                "  end\n");
  return source;
}

// A walk whose last page is about EXTRA.AMT, shown in the form pane: the
// page makes the form only to show it beside the questions.
class FormMadeForTheLastPage : public QuestionPageTest {
 protected:
  void SetUp() override {
    QuestionPageTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(Open(ExtraFormLibrary()));
    ASSERT_NO_FATAL_FAILURE(ShowQuestions());
    services.document = document.get();
    ztrFormPaneHost::SetServices(&services);
  }
  void TearDown() override {
    // The view goes first: its handler leaves the page and the forms it made.
    if (view != nullptr && view->m_hWnd != nullptr) view->DestroyWindow();
    view = nullptr;
    ztrFormPaneHost::SetServices(nullptr);
    QuestionPageTest::TearDown();
  }
  bool ReturnHoldsExtra() {
    zbsStatus st = 0;
    ztfFieldReference reference(&st, document->GetFormSet(), "EXTRA.AMT");
    return st == 0 && reference.Resolve(&st) != nullptr && st == 0;
  }
  // The first page, then Next to the page about EXTRA.
  void WalkToTheLastPage() {
    auto list = std::make_unique<ztrQAHandler::ItemList>();
    list->push_back(Page("First page"));
    auto last = std::make_unique<zinActionItemSet>();
    last->SetPageText("About the extra form");
    last->SetFlag1();
    zbsStatus st = 0;
    ztfFieldReference reference(&st, document->GetFormSet(), "EXTRA.AMT");
    ASSERT_EQ(st, 0);
    last->SetFieldReference(&st, &reference);
    ASSERT_EQ(st, 0);
    list->push_back(std::move(last));
    ASSERT_EQ(Handler().StartWithItems(std::move(list)), 0);
    EXPECT_FALSE(ReturnHoldsExtra());
    Command(ztr::kCmdNext);
    ASSERT_EQ(view->GetTopicHeading(), "About the extra form");
    ASSERT_TRUE(ReturnHoldsExtra()) << "made to be shown";
    ASSERT_NE(view->GetFormPaneForm(), nullptr);
    EXPECT_EQ(view->GetFormPaneForm()->GetNameKey(), zbsId8("EXTRA"));
  }
  questiontest::PaneServices services;
};

// The pane closed while the last page shows: Next ends the walk, and the
// form goes as it would when another page showed.
TEST_F(FormMadeForTheLastPage, GoesWhenTheWalkEndsWithoutThePaneShowingIt) {
  ASSERT_NO_FATAL_FAILURE(WalkToTheLastPage());
  view->HideFormPane();
  ASSERT_EQ(view->GetFormPaneForm(), nullptr);
  Command(ztr::kCmdNext);
  EXPECT_EQ(component->last, 0);
  EXPECT_FALSE(ReturnHoldsExtra());
}

// The form the pane still shows when the walk ends stays while it shows.
TEST_F(FormMadeForTheLastPage, StaysWhenTheWalkEndsWhileThePaneShowsIt) {
  ASSERT_NO_FATAL_FAILURE(WalkToTheLastPage());
  Command(ztr::kCmdNext);
  EXPECT_EQ(component->last, 0);
  ASSERT_NE(view->GetFormPaneForm(), nullptr);
  EXPECT_TRUE(ReturnHoldsExtra());
}

}  // namespace
