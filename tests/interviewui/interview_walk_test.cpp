// A user answers the default library's interview on screen: the question
// pages of the Interview step shown by the question-and-answer handler in
// the interview view, each answer typed (keys injected, Tab between
// fields), chosen or checked in the page's own controls, then Next. The
// answers are found on the forms, and the lines of the return equal those
// of the same return entered on the forms (worked out by hand in the
// library's return tests). One question page is compared with its
// reference picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "formviews/zweFieldEditor.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zweFormView.h"
#include "foundation/zbsDirectory.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinNodeLocator.h"
#include "interviewui/questions/ztrChoiceControls.h"
#include "interviewui/questions/ztrItemControl.h"
#include "interviewui/questions/ztrTableControl.h"
#include "interviewui/questions/ztrTableItemControl.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/view/ztrFaqView.h"
#include "platform/wingdi/wingdi.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "tests/interviewui/edit_window_fixture.h"
#include "tests/interviewui/question_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/picture_compare.h"
#include "tests/support/tempdir.h"

namespace {

using questiontest::QuestionPageTest;

std::string Trimmed(const zbsId8& key) {
  char text[zbsId8::kSize + 1] = {};
  key.GetText(text);
  return text;
}

class InterviewWalk : public QuestionPageTest {
 protected:
  void SetUp() override {
    QuestionPageTest::SetUp();
    if (HasFatalFailure()) return;
    calculate = true;
    ASSERT_NO_FATAL_FAILURE(Open("", DEFAULT_LIBRARY));
    ASSERT_NO_FATAL_FAILURE(ShowQuestions());
    // The form beside the questions in views of the return.
    paneServices.document = document.get();
    ztrFormPaneHost::SetServices(&paneServices);
    // The return's entities, as the product gives them (nothing filed).
    services.active = document.get();
    previousServices = ztrSetEntityServices(&services);
    zbsStatus st = 0;
    set = dynamic_cast<ztfFormSet*>(document->GetFormSet());
    ASSERT_NE(set, nullptr);
    tree = std::make_unique<zinInterviewTree>(&st, set, 1, nullptr, nullptr, -1);
    ASSERT_EQ(st, 0);
    group->AddTree(tree.get(), false);
  }
  void TearDown() override {
    // The view goes first: its handler leaves the page the group shows.
    if (view != nullptr && view->m_hWnd != nullptr) view->DestroyWindow();
    view = nullptr;
    tabsBar.reset();
    group.reset();
    tree.reset();
    queue.reset();
    ztrSetEntityServices(previousServices);
    ztrFormPaneHost::SetServices(nullptr);
    QuestionPageTest::TearDown();
  }
  void EngineOpened() override {
    if (!calculate) return;
    zbsStatus st = 0;
    queue = std::make_unique<zCalcQueue>(&st, engine.get());
    ASSERT_EQ(st, 0);
    ASSERT_EQ(queue->Listen(engine.get()), 0);
  }
  // The interview from its first topic.
  void StartInterview() {
    zbsStatus st = 0;
    auto locator = std::make_unique<zinNodeLocator>();
    locator->SetName("PERSONAL");
    locator->SetTreeKind(1);
    auto list = std::make_unique<ztrQAHandler::ItemList>();
    list->push_back(std::make_unique<zinAnswerItemSet>(&st, set, std::move(locator), false));
    ASSERT_EQ(st, 0);
    ASSERT_EQ(Handler().StartWithItems(std::move(list)), 0);
  }
  // Messages as the program takes them: the windows' own pre-translation
  // (the interview view's keys) first.
  void Run() {
    MSG m;
    for (int n = 0; n < 10000 && ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
      if (app.PreTranslateMessage(&m)) continue;
      ::TranslateMessage(&m);
      ::DispatchMessage(&m);
    }
  }
  void Key(UINT key, bool shift = false) {
    wcInjectKeyStroke(key, shift);
    Run();
  }
  // Characters as the keyboard gives them to the window with the focus.
  void Type(const std::string& text) {
    for (char c : text) {
      if (HWND focus = ::GetFocus()) ::SendMessage(focus, WM_CHAR, static_cast<unsigned char>(c), 1);
      Run();
    }
  }

  // "FORM#COPY.FIELD[ROW]" of the field an item is bound to ("" when none);
  // *exists tells whether the form copy is there yet.
  std::string Where(zinItem* item, bool* exists = nullptr) {
    auto* bound = dynamic_cast<zinItem1414*>(item);
    ztfFieldReference* reference = bound != nullptr ? bound->GetBoundReference() : nullptr;
    if (reference == nullptr) return "";
    zbsId8 form;
    std::uint16_t copy = 0;
    if (reference->GetLastComponent(&form, &copy) != 0) return "";
    zbsStatus st = 0;
    if (exists != nullptr) *exists = reference->Resolve(&st) != nullptr;
    std::string text = Trimmed(form);
    zfdFormDefSet* definitions = set->GetFormDefinition();
    zfdFormDef* definition = definitions != nullptr ? definitions->Find(form) : nullptr;
    if (copy != 0 && definition != nullptr && definition->GetMaxCopies() != 1) text += "#" + std::to_string(copy);
    text += "." + Trimmed(reference->GetFieldKey());
    if (reference->GetRow() != 0) text += "[" + std::to_string(reference->GetRow()) + "]";
    return text;
  }

  // Answers the page's controls from the entries still pending, as a user
  // would: a field takes the keys of its value and Tab, a choice the click
  // on its entry, a check box a click.
  void AnswerPage() {
    ztrScreenDialog* dialog = Handler().GetScreenDialog();
    ASSERT_NE(dialog, nullptr);
    for (std::uint16_t i = 0; i < dialog->GetCount(); ++i) {
      ztrItemControl* control = dialog->GetControl(i);
      zinItem* item = control != nullptr ? control->GetItem() : nullptr;
      if (item == nullptr) continue;
      bool exists = true;
      const std::string where = Where(item, &exists);
      if (where.empty()) continue;
      auto entry = pending.find(where);
      std::string value;
      bool makesCopy = false;
      if (entry != pending.end()) {
        value = entry->second;
      } else if (!exists && where.find('#') < where.find('.')) {
        // A question that makes a new copy: answered with its first choice
        // when the entries name that copy.
        const std::string copy = where.substr(0, where.find('.') + 1);
        auto next = pending.lower_bound(copy);
        if (next == pending.end() || next->first.rfind(copy, 0) != 0) continue;
        makesCopy = true;
      } else {
        continue;
      }
      afxWnd* window = control->GetFocusWindow();
      ASSERT_NE(window, nullptr) << where << " has no window to answer in";
      // A question below the room of a tall page is scrolled to first.
      view->GetDialogPane()->ScrollIntoView(window->m_hWnd);
      if (dynamic_cast<zinItem1415*>(item) != nullptr) {
        window->SetFocus();
        Run();
        window->SendMessage(EM_SETSEL, 0, -1);
        Type(value);
        Key(VK_TAB);
      } else if (dynamic_cast<zinItem1416*>(item) != nullptr) {
        const bool checked = window->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (checked != (value != "0")) {
          // The mouse moves onto the box, presses and lets go, each taken
          // in turn as the host gives them.
          POINT at{3, 3};  // on the check image at the box's left
          ::ClientToScreen(window->m_hWnd, &at);
          for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            wcInjectMouse(message, at);
            Run();
          }
          EXPECT_EQ(window->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED, value != "0") << where << " not clicked";
        }
        Run();
      } else if (auto* choice = dynamic_cast<zinItem1417*>(item)) {
        const zinTextList& answers =
            choice->GetChoiceValues().empty() ? choice->GetChoiceTexts() : choice->GetChoiceValues();
        int index = makesCopy ? 0 : -1;
        for (std::size_t k = 0; k < answers.size(); ++k)
          if (answers[k].GetText() != nullptr && value == answers[k].GetText()) index = static_cast<int>(k);
        ASSERT_GE(index, 0) << where << " offers no choice " << value;
        ASSERT_NO_FATAL_FAILURE(Choose(control, window, index));
      }
      answered.insert(where);
      if (entry != pending.end()) pending.erase(entry);
    }
  }
  // The entry of a choice control: the radio button of the index, or the
  // list's or combo box's row.
  void Choose(ztrItemControl* control, afxWnd* window, int index) {
    char name[32] = {};
    ::GetClassName(window->m_hWnd, name, sizeof name);
    const std::string kind = name;
    if (kind == "ComboBox" || kind == "COMBOBOX") {
      window->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      ::SendMessage(::GetParent(window->m_hWnd), WM_COMMAND, MAKEWPARAM(window->GetDlgCtrlID(), CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(window->m_hWnd));
    } else if (kind == "ListBox" || kind == "LISTBOX") {
      window->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      ::SendMessage(::GetParent(window->m_hWnd), WM_COMMAND, MAKEWPARAM(window->GetDlgCtrlID(), LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(window->m_hWnd));
    } else {
      // Radio buttons: one window per entry, ids in order from the group's.
      afxWnd* button = control->FindControl(static_cast<std::uint16_t>(window->GetDlgCtrlID() + index));
      ASSERT_NE(button, nullptr) << "no radio button " << index;
      button->SendMessage(BM_CLICK, 0, 0);
    }
    Run();
  }
  // Next, as the user clicks it.
  void PressNext() {
    afxWnd* next = Handler().GetNextButton();
    ASSERT_NE(next, nullptr) << "a page without Next";
    ::SendMessage(view->GetPaneWindow(), WM_COMMAND, MAKEWPARAM(ztr::kCmdNext, BN_CLICKED),
                  reinterpret_cast<LPARAM>(next->m_hWnd));
    Run();
    ASSERT_EQ(component->last, 0);
  }
  // Walks the interview answering from the entries ("FORM#COPY.FIELD=value"
  // words).
  void AnswerByInterview(const std::string& entries) {
    std::istringstream words(entries);
    std::string word;
    while (words >> word) pending[word.substr(0, word.find('='))] = word.substr(word.find('=') + 1);
    ASSERT_NO_FATAL_FAILURE(StartInterview());
    for (int pages = 0; pages < 500 && group->GetState() == zin::kGroupQuestion; ++pages) {
      ASSERT_NO_FATAL_FAILURE(AnswerPage());
      ASSERT_NO_FATAL_FAILURE(PressNext());
    }
    EXPECT_NE(group->GetState(), zin::kGroupQuestion) << "the interview did not end";
    for (const auto& [where, value] : pending) ADD_FAILURE() << "no question asked " << where << "=" << value;
  }
  // Answers and leaves the pages up to the one with the heading.
  void WalkTo(const std::string& heading) {
    for (int pages = 0; pages < 50 && group->GetState() == zin::kGroupQuestion && view->GetTopicHeading() != heading;
         ++pages) {
      ASSERT_NO_FATAL_FAILURE(AnswerPage());
      ASSERT_NO_FATAL_FAILURE(PressNext());
    }
    ASSERT_EQ(view->GetTopicHeading(), heading);
  }
  // A click on the window's check image, as the mouse gives it; clicks in
  // turn land apart, so that no two make a double click.
  void Click(afxWnd* window) {
    const int offset = (clicks++ % 2) * 7;
    POINT at{3 + offset, 3 + offset};
    ::ClientToScreen(window->m_hWnd, &at);
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
      wcInjectMouse(message, at);
      Run();
    }
  }
  // The value of a line as the forms show it ("none" when empty).
  std::string Line(const char* form, std::uint16_t copy, const char* field, std::uint16_t row = 0) {
    ztfForm* f = ztfForm::AsForm(set->FindForm(zbsId8(form), copy));
    if (f == nullptr) return "no form";
    zbsStatus st = 0;
    const std::uint16_t number = f->FindFieldNumber(zbsId8(field), &st);
    ztfValueEntry entry;
    zbsString text;
    ztfFieldLocator locator;
    locator.Attach(f, nullptr);
    if (st != 0 || entry.Bind(text, &locator, number, row) != 0) return "no field";
    std::string shown = text.GetText() != nullptr ? text.GetText() : "";
    std::string digits;
    for (char c : shown)
      if (c != ',' && c != ' ') digits += c;
    return digits.empty() ? "none" : digits;
  }
  // The return's top-level forms, "FORM" or "FORM#COPY" for a form that may
  // have several copies.
  std::vector<std::string> Forms() {
    std::vector<std::string> names;
    for (ztfFormSetMember* member : set->GetFormList()) {
      auto* form = dynamic_cast<ztfFormBase*>(member);
      if (form == nullptr || form->GetParent() != nullptr) continue;
      std::string name = Trimmed(form->GetNameKey());
      const zfdFormDef* definition = form->GetDefinition();
      if (definition != nullptr && definition->GetMaxCopies() != 1) name += "#" + std::to_string(form->GetCopyNumber());
      names.push_back(name);
    }
    return names;
  }
  void Calculate() {
    for (int n = 0; queue->CountPending(nullptr) != 0 && n < 100000; ++n) {
      ztfFormBase* done = nullptr;
      ASSERT_EQ(queue->Calculate(&done, 0, 0), 0);
    }
  }

  edittest::Services services;
  ztrEntityServices* previousServices = nullptr;
  questiontest::PaneServices paneServices;
  std::unique_ptr<ztrStepBar> tabsBar;  // the step tabs' bar, after the view
  bool calculate = false;
  int clicks = 0;
  std::unique_ptr<zCalcQueue> queue;
  ztfFormSet* set = nullptr;
  std::unique_ptr<zinInterviewTree> tree;
  std::map<std::string, std::string> pending;
  std::set<std::string> answered;
};

// The interview's first page in real controls: its name and number fields
// are edit windows of the dialog pane bound to Form 1040, Next is there and
// enabled, and a name typed with Tab after it reaches the form.
TEST_F(InterviewWalk, TheFirstPageShowsItsQuestionsInRealControls) {
  zbsStatus st = 0;
  ASSERT_NO_FATAL_FAILURE(StartInterview());
  Run();
  EXPECT_EQ(view->GetTopicHeading(), "Your name and social security number");
  ztrScreenDialog* dialog = Handler().GetScreenDialog();
  ASSERT_NE(dialog, nullptr);
  std::vector<std::string> fields;
  for (std::uint16_t i = 0; i < dialog->GetCount(); ++i) {
    ztrItemControl* control = dialog->GetControl(i);
    if (dynamic_cast<zinItem1415*>(control->GetItem()) == nullptr) continue;
    afxWnd* window = control->GetFocusWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(::GetParent(window->m_hWnd), view->GetPaneWindow());
    EXPECT_TRUE(::IsWindowVisible(window->m_hWnd));
    fields.push_back(Where(control->GetItem()));
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"F1040.FNAME", "F1040.LNAME", "F1040.SSN"}));
  // Form 1040 beside the questions, in place of the view's Go To Forms.
  ztrFormPane* pane = view->GetFormPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetTitle(), "U.S. Individual Income Tax Return");
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(view->m_hWnd, ztrView::kCmdForms)));
  // The first name typed and Tab: it reaches the form.
  ztrItemControl* first = nullptr;
  for (std::uint16_t i = 0; first == nullptr && i < dialog->GetCount(); ++i)
    if (dynamic_cast<zinItem1415*>(dialog->GetControl(i)->GetItem()) != nullptr) first = dialog->GetControl(i);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->GetFocusWindow(), nullptr);
  first->GetFocusWindow()->SetFocus();
  Run();
  paneServices.log.clear();
  Type("Ann");
  EXPECT_EQ(std::count(paneServices.log.begin(), paneServices.log.end(), kZweMsgFormCalculated), 0);
  Key(VK_TAB);
  EXPECT_NE(::GetFocus(), first->GetFocusWindow()->m_hWnd) << "Tab moved on";
  ztrItemControl* second = dialog->FindByWindow(afxWnd::FromHandle(::GetFocus()));
  ASSERT_NE(second, nullptr) << "the questions keep the keys, not the form beside";
  EXPECT_EQ(Where(second->GetItem()), "F1040.LNAME");
  EXPECT_EQ(Line("F1040", 0, "FNAME"), "Ann");
  // The committed value reaches the form beside: its view fetches the form
  // again, and goes to the next field.
  EXPECT_GE(std::count(paneServices.log.begin(), paneServices.log.end(), kZweMsgFormCalculated), 1);
  EXPECT_EQ(pane->GetHost()->GetRecord().field,
            ztfForm::AsForm(set->FindForm(zbsId8("F1040"), 0))->FindFieldNumber(zbsId8("LNAME"), &st));
  ASSERT_NE(Handler().GetNextButton(), nullptr);
  EXPECT_TRUE(Handler().GetNextButton()->IsWindowEnabled());
  EXPECT_EQ(Handler().GetPageNumber(), 1);
  // The last question typed and Tab to Next: the form beside still has
  // that field open, and its editor shows the value given.
  Type("Lee");
  Key(VK_TAB);
  ztrItemControl* third = dialog->FindByWindow(afxWnd::FromHandle(::GetFocus()));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Where(third->GetItem()), "F1040.SSN");
  Type("123456789");
  Key(VK_TAB);
  EXPECT_EQ(dialog->FindByWindow(afxWnd::FromHandle(::GetFocus())), nullptr) << "on to the buttons";
  auto* formView = dynamic_cast<zweFormView*>(pane->GetHost()->GetView());
  ASSERT_NE(formView, nullptr);
  ASSERT_NE(formView->GetFormEditor(), nullptr);
  zweFieldEditor* open = formView->GetFormEditor()->GetOpenEditor();
  ASSERT_NE(open, nullptr);
  ASSERT_NE(open->GetFocusWindow(), nullptr);
  char text[64] = {};
  ::GetWindowText(open->GetFocusWindow()->m_hWnd, text, sizeof text);
  EXPECT_EQ(std::string(text), Line("F1040", 0, "SSN"));
  EXPECT_NE(std::string(text), "");
}

// Single, one W-2: the return the library's tests enter on the forms, with
// the lines worked out by hand from the 1998 instructions and Tax Table.
// The first W-2 is made by typing its employer's name.
TEST_F(InterviewWalk, ASingleReturnAnsweredOnScreenGivesTheFormEnteredLines) {
  ASSERT_NO_FATAL_FAILURE(
      AnswerByInterview("F1040.FS=1 F1040.L6A=1 W2#1.EMPLOYER=Acme W2#1.EIN=123456789 W2#1.BOX1=30000 W2#1.BOX2=4000"));
  ASSERT_NO_FATAL_FAILURE(Calculate());
  EXPECT_EQ(Line("W2", 1, "BOX1"), "30000") << "the typed answer is on the form";
  EXPECT_EQ(Line("W2", 1, "BOX2"), "4000");
  EXPECT_EQ(Line("F1040", 0, "L7"), "30000");
  EXPECT_EQ(Line("F1040", 0, "L22"), "30000");
  EXPECT_EQ(Line("F1040", 0, "L39"), "23050");
  EXPECT_EQ(Line("F1040", 0, "L40"), "3461");
  EXPECT_EQ(Line("F1040", 0, "L65"), "539");
  // The pages walked past without an answer (interest, dividends, business,
  // self-employment, capital gains and the rest) leave no form behind, and
  // the radio group of "About you" left unanswered leaves its field empty.
  EXPECT_EQ(Forms(), (std::vector<std::string>{"F1040", "W2#1"}));
  EXPECT_EQ(Line("F1040", 0, "PECYOU"), "none") << "the election campaign question was answered for the user";
}

// The forms a walk leaves are those the answers call for: interest and a
// business checked among the kinds of income keep the interview's answers
// and ask their pages, an amount typed on Schedule B's page keeps Schedule
// B, "Yours" chosen on the first Schedule SE page makes one copy (its radio
// group shows no choice until then), and the pages of the other schedules
// walked past leave none.
TEST_F(InterviewWalk, AnsweredPagesKeepTheirFormsAndPagesWalkedPastLeaveNone) {
  ASSERT_NO_FATAL_FAILURE(AnswerByInterview("F1040.FS=1 ANSWERS.INTEREST=1 ANSWERS.BUSINESS=1 W2#1.EMPLOYER=Acme "
                                            "W2#1.BOX1=30000 SCHB.L3=250 SCHSE#1.OWNER=1"));
  ASSERT_NO_FATAL_FAILURE(Calculate());
  EXPECT_EQ(Forms(), (std::vector<std::string>{"ANSWERS", "F1040", "SCHB", "SCHSE#1", "W2#1"}));
  EXPECT_EQ(Line("SCHB", 0, "L3"), "250");
  EXPECT_EQ(Line("SCHSE", 1, "OWNER"), "1");
}

// The first page as the program shows it: the step tabs above, the
// questions with Back and Next, the FAQ area and Form 1040 beside them.
TEST_F(InterviewWalk, TheFirstQuestionPageLooksAsItsReference) {
  // A view of the program's own, with its step tabs.
  view->DestroyWindow();
  zbsStatus st = 0;
  tabsBar = std::make_unique<ztrStepBar>(&st, document.get(), false);
  ASSERT_EQ(st, 0);
  factory.bar = tabsBar.get();
  view = new ztrView(nullptr, &factory, &site, ztrView::kTemplateSmall);
  ASSERT_EQ(view->CreateAsChild(frame, RECT{0, 0, 640, 460}, AFX_IDW_PANE_FIRST), 0);
  ASSERT_NO_FATAL_FAILURE(ShowQuestions());
  group->AddTree(tree.get(), false);
  ASSERT_NO_FATAL_FAILURE(StartInterview());
  Run();
  view->UpdateWindow();
  HBITMAP picture = wxCaptureWindow(view->m_hWnd);
  ASSERT_NE(picture, nullptr);
  ExpectLikeReference(picture, CALVARIN_BUILD_DIR "/interviewui_interview_question_page.png",
                                   CALVARIN_TEST_DATA "/interviewui/interview_question_page.png");
  ::DeleteObject(picture);
}

// A page that asks form fields shows their help in its FAQ area, after the
// page's own: the W-2 amounts page shows what box 1 is and that it goes to
// line 7 of Form 1040.
TEST_F(InterviewWalk, TheW2AmountsPageShowsItsFieldsHelp) {
  view->DestroyWindow();
  zbsStatus st = 0;
  tabsBar = std::make_unique<ztrStepBar>(&st, document.get(), false);
  ASSERT_EQ(st, 0);
  factory.bar = tabsBar.get();
  factory.faq = true;
  view = new ztrView(nullptr, &factory, &site, ztrView::kTemplateSmall);
  ASSERT_EQ(view->CreateAsChild(frame, RECT{0, 0, 640, 460}, AFX_IDW_PANE_FIRST), 0);
  ASSERT_NO_FATAL_FAILURE(ShowQuestions());
  group->AddTree(tree.get(), false);
  // The field texts, as the program's interview takes them from the
  // library's data-object store.
  testsupport::TempDir index;
  zbsDirectory directory(&st, (index.path() + "/").c_str());
  ASSERT_EQ(st, 0);
  ztfDataObjectStore store(&st, directory, engine->GetFormLibrary(), set);
  ASSERT_EQ(st, 0);
  group->SetScreenTextSource(&store);

  pending = {{"F1040.FS", "1"}, {"W2#1.EMPLOYER", "Acme"}};
  ASSERT_NO_FATAL_FAILURE(StartInterview());
  bool found = false;
  for (int pages = 0; pages < 100 && !found && group->GetState() == zin::kGroupQuestion; ++pages) {
    ztrScreenDialog* dialog = Handler().GetScreenDialog();
    ASSERT_NE(dialog, nullptr);
    for (std::uint16_t i = 0; i < dialog->GetCount() && !found; ++i) {
      ztrItemControl* control = dialog->GetControl(i);
      found = control != nullptr && control->GetItem() != nullptr && Where(control->GetItem()) == "W2#1.BOX1";
    }
    if (!found) {
      ASSERT_NO_FATAL_FAILURE(AnswerPage());
      ASSERT_NO_FATAL_FAILURE(PressNext());
    }
  }
  ASSERT_TRUE(found) << "no page asks W-2 box 1";
  Run();
  ztrFaqView* faq = view->GetFaqView();
  ASSERT_NE(faq, nullptr);
  view->UpdateWindow();
  HBITMAP picture = wxCaptureWindow(faq->m_hWnd);
  ASSERT_NE(picture, nullptr);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/interviewui/question_page_help.pgm");
  ::DeleteObject(picture);
  group->SetScreenTextSource(nullptr);
}

}  // namespace

// The dependents' column 4 is a column of check boxes, as on Form 1040: the
// page shows its table (a check column's heading wraps between its words,
// so the table stays within the page's room above its buttons), a click
// stores 1 in the form's column (4) and a second click clears it, as the
// form's own box does, and the qualifying child checked on the page counts
// for the child tax credit (line 43).
TEST_F(InterviewWalk, TheDependentsColumn4IsACheckBoxThatCountsForTheChildTaxCredit) {
  pending = {{"F1040.FS", "1"},
             {"F1040.L6A", "1"},
             {"W2#1.EMPLOYER", "Acme"},
             {"W2#1.EIN", "123456789"},
             {"W2#1.BOX1", "30000"},
             {"W2#1.BOX2", "4000"}};
  ASSERT_NO_FATAL_FAILURE(StartInterview());
  ASSERT_NO_FATAL_FAILURE(WalkTo("Your dependents"));
  ztrScreenDialog* dialog = Handler().GetScreenDialog();
  ASSERT_NE(dialog, nullptr);
  ztrTableControl* grid = nullptr;
  for (std::uint16_t i = 0; grid == nullptr && i < dialog->GetCount(); ++i)
    if (auto* table = dynamic_cast<ztrTableItemControl*>(dialog->GetControl(i))) grid = table->GetTable();
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(::IsWindowVisible(grid->m_hWnd)) << "the page shows its table";
  ASSERT_EQ(grid->GetColumnCount(), 4);
  auto* box = dynamic_cast<ztrCheckItemControl*>(grid->GetCell(3));
  ASSERT_NE(box, nullptr) << "column 4 is a check box";
  ASSERT_NE(box->GetFocusWindow(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(box->GetFocusWindow()->m_hWnd));
  EXPECT_EQ(box->GetFocusWindow()->SendMessage(BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // The first dependent's name, then the box beside it.
  afxWnd* name = grid->GetCell(0)->GetFocusWindow();
  ASSERT_NE(name, nullptr);
  name->SetFocus();
  Run();
  Type("Ann Lee");
  Key(VK_TAB);
  EXPECT_EQ(Line("F1040", 0, "DEPNAME", 1), "AnnLee");
  Click(box->GetFocusWindow());
  EXPECT_EQ(box->GetFocusWindow()->SendMessage(BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Line("F1040", 0, "DEPCTC", 1), "1") << "checked: the form's value";
  Click(box->GetFocusWindow());
  EXPECT_EQ(Line("F1040", 0, "DEPCTC", 1), "none") << "unchecked: no value, as the form's box leaves";
  Click(box->GetFocusWindow());
  EXPECT_EQ(Line("F1040", 0, "DEPCTC", 1), "1");

  ASSERT_NO_FATAL_FAILURE(PressNext());
  for (int pages = 0; pages < 500 && group->GetState() == zin::kGroupQuestion; ++pages) {
    ASSERT_NO_FATAL_FAILURE(AnswerPage());
    ASSERT_NO_FATAL_FAILURE(PressNext());
  }
  for (const auto& [where, value] : pending) ADD_FAILURE() << "no question asked " << where << "=" << value;
  ASSERT_NO_FATAL_FAILURE(Calculate());
  EXPECT_EQ(Line("F1040", 0, "L6C"), "1");
  EXPECT_EQ(Line("F1040", 0, "L43"), "400") << "one qualifying child, $400, under the tax";
}
