// Topic List Search: the words of a query and the titles they match, the
// topic index of the federal return (block 4800) with its jumps, the
// search command's rule and the dialog's buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/zbsId8.h"
#include "interviewui/navigation/znvTargets.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicSearch.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/interviewui/navigation_fixture.h"

namespace {

using navigationtest::NavigationTest;

// Each row is parsed by a query of its own, and a list of expected words covers content, case and
// order at once. The words come out in capitals, with the quoted phrases ahead of the single
// words.
TEST(TopicQuery, ReadsPhrasesAndWords) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  // In the second row the phrase stands between a and b in the text, yet it comes first in the
  // list: HOME OFFICE, A, B. The third row shows a comma, a tab and a line break parting words as
  // a blank does. Blank text parses with status 0 and gives an empty list, so it is no error.
  const Case cases[] = {
      {"home office", {"HOME", "OFFICE"}},
      {"a \"home office\" b", {"HOME OFFICE", "A", "B"}},
      {"dep,ira\tx\ny", {"DEP", "IRA", "X", "Y"}},
      // An unclosed quote ends the phrases; it stays on the next word.
      {"\"home office", {"\"HOME", "OFFICE"}},
      {"\"car\" \"truck", {"CAR", "\"TRUCK"}},
      {"   ", {}},
  };
  // A new query for each row keeps the words of one text out of the next comparison. The text is
  // streamed into both checks, so a failure names its row.
  for (const Case& c : cases) {
    ztrTopicQuery query;
    ASSERT_EQ(query.Parse(c.text), 0) << c.text;
    EXPECT_EQ(query.GetWords(), c.words) << c.text;
  }
}

// A title matches when every word of the query begins some word of it, whatever the case or order.
// So home office matches "Office in your home", but not "Home expenses", where nothing begins with
// OFFICE. A quoted phrase has to occur as it stands, and a query without words matches nothing.
TEST(TopicQuery, MatchesTheBeginningsOfTitleWordsInAnyOrder) {
  struct Case {
    const char* query;
    const char* title;
    bool match;
  };
  const Case cases[] = {
      {"home office", "Home office expenses", true},
      {"home office", "Office in your home", true},
      {"home office", "Home expenses", false},
      {"office", "Homeoffice costs", false},     // only inside a word
      {"ira", "Distributions (IRA)", true},      // after an opening parenthesis
      {"ira", "Spiral staircase", false},
      {"dep", "Dependents", true},               // the beginning of a word
      {"\"home office\"", "Your home office", true},
      {"\"home office\"", "Office at home", false},
      {"\"home", "Home office", false},          // the quote stays part of the word
      {"\"home", "Say \"home\" here", true},
      {"", "Anything", false},
  };
  for (const Case& c : cases) {
    ztrTopicQuery query;
    ASSERT_EQ(query.Parse(c.query), 0);
    EXPECT_EQ(query.Matches(c.title), c.match) << c.query << " / " << c.title;
  }
}

// Two form sets, of which FED alone carries the topic table. Each of its records ties a title to a
// form key and a field key, and these have to agree with the form MAIN and its fields further
// down, because a jump looks them up there. Renaming a field here means changing its record too.
const char* const kIndexLibrary = R"lib(file "FED/INDEX.FL1"
  group
    formset FED
      number 1
      flags 0x10011
    end
    block 7000 texts
      "MAIN"
    end
    block 4800 table kind 0
      record text "Wages (W-2)" key MAIN key WAGES
      record text "Interest income" key MAIN key INTEREST
      record text "Dependents" key MAIN key DEPS
    end
  end
  group
    formset ST
      number 2
      flags 0x20000
    end
    block 3200 data word 7 byte 1 text "FED" text "State" byte 0 byte 0
    block 7000 texts
      "SMAIN"
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      title "Main form"
    end
    block 1900 fields
      field WAGES type 10
      field INTEREST type 10
      field DEPS type 10
    end
  end
  group
    form SMAIN
      set ST 1
      number 1
      title "State main"
    end
    block 1900 fields
      field Y type 10
    end
  end
end
)lib";

// Each test starts with this library already open in the fixture's document. A test that needs
// another one calls Open again.
class TopicIndexTest : public NavigationTest {
 protected:
  // The base fixture goes first, because Open builds on it. The fatal-failure check is needed
  // since an ASSERT inside Open returns from Open alone, not from this method.
  void SetUp() override {
    NavigationTest::SetUp();
    wxRegisterControls();
    ASSERT_NO_FATAL_FAILURE(Open(kIndexLibrary));
  }
  // Sends a command update for the search command to the object, as a menu would, and reports the
  // last state it was given. The flag starts as false, so a command that nothing enables counts as
  // disabled.
  bool SearchEnabled(ztrSearch& search) {
    struct State : afxCmdUI {
      // The base method still runs, so the update behaves as usual and the state is merely noted
      // on the way.
      void Enable(bool on) override {
        afxCmdUI::Enable(on);
        enabled = on;
      }
      bool enabled = false;
    } ui;
    ui.m_nID = ztrSearch::kCmdSearchTopics;
    (void)ui.DoUpdate(&search, true);
    return ui.enabled;
  }
};

// Follows a topic from the query to the opened field: the search yields a jump holding the title
// and both keys, and Execute turns the keys into a form and a field number in the document's list
// of shown forms.
TEST_F(TopicIndexTest, TheIndexFindsTopicsAndAJumpOpensTheFormAtItsField) {
  ztrTopicIndexSource source(document.get());
  zbsStatus status = 0;
  std::vector<std::unique_ptr<ztrTopicJump>> results;
  ASSERT_TRUE(source.Search(&status, "w-2", &results));
  EXPECT_EQ(status, 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->GetTitle(), "Wages (W-2)");
  EXPECT_EQ(results[0]->GetFormKey(), zbsId8("MAIN"));
  EXPECT_EQ(results[0]->GetFieldKey(), zbsId8("WAGES"));
  // Cleared so that the count below can come from the second search alone.
  results.clear();
  // Both words of "Interest income" begin with IN, yet the title is listed once.
  ASSERT_TRUE(source.Search(&status, "in", &results));
  ASSERT_EQ(results.size(), 1u);  // "Interest income"; not "Wages"
  EXPECT_EQ(results[0]->GetTitle(), "Interest income");

  // Out of the interview the field opens in the form's window.
  ASSERT_EQ(results[0]->Execute(), 0);
  ASSERT_EQ(document->shown.size(), 1u);
  ztfForm* main = ztfForm::AsForm(document->shown[0].form);
  ASSERT_NE(main, nullptr);
  zbsStatus found = 0;
  // The expected number is looked up in the opened form itself, so the test doesn't depend on how
  // fields are numbered.
  EXPECT_EQ(document->shown[0].field, main->FindFieldNumber(zbsId8("INTEREST"), &found));
  // The comparison above would also hold if both sides were 0, so a real field number is asked for
  // separately.
  EXPECT_NE(document->shown[0].field, 0);

  // The command is there while the main return has its interview and index.
  ztrSearch search(document.get());
  EXPECT_TRUE(SearchEnabled(search));
  ASSERT_NO_FATAL_FAILURE(Open(navigationtest::kLibrary));  // no index flag
  // Made after the second Open, so that it takes the document pointer as it stands then.
  ztrSearch plain(document.get());
  EXPECT_FALSE(SearchEnabled(plain));
}

// A source of fixed results.
class FixedSource : public ztrTopicIndexSource {
 public:
  // No document is needed, because the Search below replaces the base's and reads nothing from
  // one.
  FixedSource() : ztrTopicIndexSource(nullptr) {}
  // The text is noted before the answer is chosen, so searches that find nothing are recorded too.
  // True with an empty list means that the search ran and found no topic; the status is left as
  // the caller set it.
  bool Search(zbsStatus*, const std::string& text, std::vector<std::unique_ptr<ztrTopicJump>>* results) override {
    searched.push_back(text);
    if (text == "nothing") return true;
    results->push_back(std::make_unique<ztrTopicJump>("Home office", nullptr, zbsId8("A"), zbsId8("B")));
    results->push_back(std::make_unique<ztrTopicJump>("Office in home", nullptr, zbsId8("C"), zbsId8("D")));
    return true;
  }
  std::vector<std::string> searched;
};

// One dialog goes through the whole sequence: Enter without words, a search, focus back in the
// edit field, a search without results, a search by button, and a jump. The order matters, since
// each step starts from the selection and button state that the one before left.
TEST_F(TopicIndexTest, JumpToWaitsForASelectionAndEnterSearchesWithoutOne) {
  FixedSource source;
  int messages = 0;
  responder.AnswerWith(8000, [&](HWND box) {
    ++messages;
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  // The starting values are the opposite of the expected ones, or impossible, so the checks fail
  // if the dialog's answer never runs.
  struct Seen {
    bool jumpAtStart = true;
    int lines = -1;
    int selected = -1;
    bool jumpAfterSearch = false;
    bool jumpAfterEditFocus = true;
    int messagesAfterNothing = 0;
  } seen;
  // Registered before DoModal, which doesn't return until the dialog has closed; all the steps
  // have to run from inside this answer.
  responder.AnswerWith(ztrTopicIndexSearchDialog::kTemplate, [&](HWND dialog) {
    HWND edit = GetDlgItem(dialog, ztrTopicSearchDialog::kEdit);
    HWND list = GetDlgItem(dialog, ztrTopicSearchDialog::kList);
    HWND jump = GetDlgItem(dialog, ztrTopicSearchDialog::kJumpTo);
    seen.jumpAtStart = IsWindowEnabled(jump);
    // Enter with no words: the message, no search.
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    // The blanks around the word are dropped before the search: the source records "office".
    SetWindowText(edit, "  office  ");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);  // nothing selected: Enter searches
    seen.lines = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    seen.selected = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
    seen.jumpAfterSearch = IsWindowEnabled(jump);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(ztrTopicSearchDialog::kEdit, EN_SETFOCUS), reinterpret_cast<LPARAM>(edit));
    seen.jumpAfterEditFocus = IsWindowEnabled(jump);
    SetWindowText(edit, "nothing");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    seen.messagesAfterNothing = messages;
    SetWindowText(edit, "office");
    SendMessage(dialog, WM_COMMAND, ztrTopicSearchDialog::kSearch, 0);
    // LB_SETCURSEL doesn't notify the parent, so the LBN_SELCHANGE that a user's click would cause
    // is sent by hand afterwards.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(ztrTopicSearchDialog::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);  // a line selected: Enter jumps
  });
  ztrTopicIndexSearchDialog dialog(&source);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(seen.jumpAtStart);
  EXPECT_EQ(seen.lines, 2);
  EXPECT_EQ(seen.selected, 0);
  EXPECT_TRUE(seen.jumpAfterSearch);
  EXPECT_FALSE(seen.jumpAfterEditFocus);
  EXPECT_EQ(seen.messagesAfterNothing, 2);  // no words, then nothing found
  // Three searches for four tries: the Enter without words never reached the source.
  EXPECT_EQ(source.searched, (std::vector<std::string>{"office", "nothing", "office"}));
  ASSERT_NE(dialog.GetChosenJump(), nullptr);
  EXPECT_EQ(dialog.GetChosenJump()->GetTitle(), "Office in home");
}

// With a list maker installed (the help library's), the step search's
// rows carry each result's title and where it was found, and a row still
// jumps to its own result.
class RecordingList : public afxListBox {};
// A plain function, because the maker is installed by its address. The caller owns the list it
// returns.
std::unique_ptr<afxListBox> MakeRecordingList() { return std::make_unique<RecordingList>(); }

TEST_F(TopicIndexTest, AnInstalledListShowsWhereEachResultWasFound) {
  // Supplies two fixed results through the dialog's virtual methods and accepts any search text,
  // so what is tested is how the dialog fills its rows and hands an index back.
  struct Results : ztrTopicSearchDialog {
    Results() : ztrTopicSearchDialog(ztrTopicSearchDialog::kTemplate, nullptr) {}
    void ClearResults() override {}
    bool FindResults(const std::string&) override { return true; }
    std::size_t GetResultCount() const override { return 2; }
    std::string GetResultTitle(std::size_t i) const override { return i == 0 ? "Wages" : "Tips"; }
    std::string GetResultLocation(std::size_t i) const override { return i == 0 ? "Income \\ W-2" : "Income"; }
    bool ChooseResult(std::size_t i) override {
      chosen = static_cast<int>(i);
      return true;
    }
    int chosen = -1;
  };
  // The setter returns the maker that was in place. It is put back after the dialog, so later
  // tests get their usual list.
  const ztrResultListMaker before = ztrSetResultListMaker(&MakeRecordingList);
  std::vector<std::string> rows;
  responder.AnswerWith(ztrTopicSearchDialog::kTemplate, [&](HWND dialog) {
    SetDlgItemText(dialog, ztrTopicSearchDialog::kEdit, "w");
    SendMessage(dialog, WM_COMMAND, ztrTopicSearchDialog::kSearch, 0);
    HWND list = GetDlgItem(dialog, ztrTopicSearchDialog::kList);
    for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
      // With the installed list, a row's item data points to its title and location. They are
      // copied into strings here, while the dialog and its rows still exist.
      const auto* row = reinterpret_cast<const ztrFoundTopic*>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      rows.push_back(row->title + " | " + row->location);
    }
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(dialog, WM_COMMAND, ztrTopicSearchDialog::kJumpTo, 0);
  });
  Results dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  (void)ztrSetResultListMaker(before);
  EXPECT_EQ(rows, (std::vector<std::string>{"Wages | Income \\ W-2", "Tips | Income"}));
  EXPECT_EQ(dialog.chosen, 1);
}

// When the main return offers no interview, the command still opens a dialog, but the general step
// search rather than the one over the topic index. "wages" would match a title of the index, so
// the empty list shows that the index isn't consulted.
TEST_F(TopicIndexTest, WithoutTheInterviewTheStepSearchOpensWithNoTopicsToFind) {
  struct NoInterview : ztrSearch {
    using ztrSearch::ztrSearch;
    bool MainReturnOffersInterview() override { return false; }
  } search(document.get());
  int messages = 0;
  responder.AnswerWith(8000, [&](HWND box) {
    ++messages;
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  bool opened = false;
  // Starts at -1, so that the expected 0 can't come from an answer that never ran.
  int lines = -1;
  responder.AnswerWith(ztrTopicSearchDialog::kTemplate, [&](HWND dialog) {
    opened = true;
    SetDlgItemText(dialog, ztrTopicSearchDialog::kEdit, "wages");
    SendMessage(dialog, WM_COMMAND, ztrTopicSearchDialog::kSearch, 0);
    lines = static_cast<int>(SendDlgItemMessage(dialog, ztrTopicSearchDialog::kList, LB_GETCOUNT, 0, 0));
    // Nothing was found to jump to, so the dialog has to be cancelled or DoModal would not return.
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  search.SearchTopics();
  EXPECT_TRUE(opened);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(messages, 1);  // nothing found
  EXPECT_TRUE(document->shown.empty());
}

// ConfirmJump gives the item back to go ahead and null to drop the jump. An item of the current
// return passes without a question.
TEST_F(TopicIndexTest, ATopicOfAnotherReturnIsConfirmedBeforeTheJump) {
  struct Asking : ztrSearch {
    using ztrSearch::ztrSearch;
    // Takes the place of the question to the user: it counts the calls and gives the answer set by
    // the test.
    int AskOtherReturn(const std::string&) override {
      ++asked;
      return answer;
    }
    int asked = 0;
    int answer = IDOK;
  } search(document.get());
  zbsStatus status = 0;
  zbsString federal, state;
  ASSERT_EQ(federal.SetText("fed"), 0);  // the current return, in other case
  ASSERT_EQ(state.SetText("ST"), 0);
  // The name "fed" differs from the open set's FED in case alone, so this item must count as the
  // current return's own.
  ztrTopicItem own(&status, federal, 1, 10300);
  ztrTopicItem other(&status, state, 1, 10612);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(search.ConfirmJump(&own, nullptr), &own);
  EXPECT_EQ(search.asked, 0);
  EXPECT_EQ(search.ConfirmJump(&other, nullptr), &other);
  search.answer = IDCANCEL;
  EXPECT_EQ(search.ConfirmJump(&other, nullptr), nullptr);
  // Two questions for the two jumps to ST: an earlier OK isn't remembered.
  EXPECT_EQ(search.asked, 2);
}

}  // namespace
