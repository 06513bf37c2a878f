// The search of a book: the search window a book view opens, the question
// over 50 topics, what is listed and displayed, Keep Open and the window as
// a child of the main window, a query error, Cancel during a search; the
// hints dialog and the found-topic list box.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "help/content/status.h"
#include "help/titles/status.h"
#include "help/view/zmvLibraryView.h"
#include "help/view/zmvSearch.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "help/view/zmvDefaultViewerKit.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/wintest/wtFixture.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/help/title_fixtures.h"
#include "tests/support/golden.h"
#include "toolkit/zwdListBox.h"
#include "tests/support/tempdir.h"

namespace {

std::string Text(HWND window) {
  char text[1024] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

class SearchTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    ASSERT_TRUE(resources.Loaded());
    ASSERT_TRUE(main.Create(nullptr, "Main", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}));
    app.m_pMainWnd = &main;
    responder.SetStrict(true);
  }
  void TearDown() override {
    helptest::DestroyBookView(&ref, view);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    wtWindowTest::TearDown();
  }
  // The book view of the title with its search window open.
  void Open(const char* path) {
    ASSERT_TRUE(helptest::MakeBookView(kit, path, 25750, 25800, main.m_hWnd, RECT{0, 0, 600, 420}, &host, &ref, &view));
    ASSERT_EQ(zmvOpenSearch(view), 0);
    search = static_cast<zmvSearch*>(view->GetTargets().FindTarget(zmvSearch::kName))->GetSearchView();
    ASSERT_NE(search, nullptr);
    ASSERT_NE(search->GetParentFrame(), nullptr);
  }
  HWND Item(int id) { return ::GetDlgItem(search->m_hWnd, id); }
  zbsStatus Find(const char* query) {
    ::SetWindowText(Item(zmvSearchId::kQuery), query);
    return search->Search();
  }
  // The message boxes asked, their captions and texts, answered with the
  // button (the responder keeps its last answer: one that reads the
  // button of the moment).
  void AnswerBoxes(int button) {
    boxButton = button;
    if (answering) return;
    answering = true;
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      boxes.push_back(Text(box) + "|" + Text(::GetDlgItem(box, kMessageBoxText)));
      ::SendMessage(box, WM_COMMAND, MAKEWPARAM(boxButton, BN_CLICKED), 0);
    });
  }
  bool FrameVisible() { return ::IsWindowVisible(search->GetParentFrame()->GetSafeHwnd()); }

  afxWinApp app;
  helptest::Resources resources;
  zmvDefaultViewerKit kit;
  // The main frame deletes itself when its window goes.
  afxFrameWnd& main = *new afxFrameWnd;
  helptest::NoHost host;
  std::unique_ptr<zmvViewerTitleRef> ref;
  zmvLibraryView* view = nullptr;
  zmvSearchView* search = nullptr;
  std::vector<std::string> boxes;
  int boxButton = IDOK;
  bool answering = false;
};

// Over 50 topics: the question; Yes lists the first 50, No lists nothing
// (no row of the search before stays).
TEST_F(SearchTest, OverFiftyTopicsAsksAndYesListsFiftyNoListsNone) {
  Open(GEN60_TITLE);
  EXPECT_EQ(Text(search->GetParentFrame()->GetSafeHwnd()), "Search");
  EXPECT_FALSE(::IsWindowEnabled(Item(zmvSearchId::kFind)));
  EXPECT_EQ(Text(Item(zmvSearchId::kLabel)), "No topics found.");

  const std::string question = std::string("Calvarin|") +
                               "Your search has matched more than 50 topics.  Click\n"
                               "the \"Hints...\" button to display hints on making your\n"
                               "search more precise.\n\n"
                               "Would you like to list the first 50 topics found?";
  AnswerBoxes(kMessageBoxFirstButton);  // Yes
  EXPECT_EQ(Find("wages"), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(boxes[0].find('|')), question.substr(question.find('|')));
  EXPECT_EQ(search->GetResults().size(), 50u);
  EXPECT_EQ(search->GetList()->GetCount(), 50);
  EXPECT_EQ(search->GetList()->GetCurSel(), 0);
  EXPECT_EQ(search->GetList()->GetText(0), "Topic 1");
  EXPECT_EQ(Text(Item(zmvSearchId::kLabel)), "50 topics found.");
  EXPECT_TRUE(::IsWindowEnabled(Item(zmvSearchId::kDisplay)));
  EXPECT_EQ(::GetFocus(), search->GetList()->m_hWnd);
  // The window with its numbered list of the first 50.
  HBITMAP picture = wxCaptureWindow(search->m_hWnd);
  ASSERT_NE(picture, nullptr);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/search_window.pgm");
  ::DeleteObject(picture);

  boxes.clear();
  AnswerBoxes(kMessageBoxFirstButton + 1);  // No
  EXPECT_EQ(Find("wages"), zhp::kTooManyTopics);
  EXPECT_EQ(boxes.size(), 1u);  // the question only: 25080 is never an error
  EXPECT_TRUE(search->GetResults().empty());
  EXPECT_EQ(search->GetList()->GetCount(), 0);
  EXPECT_EQ(Text(Item(zmvSearchId::kLabel)), "No topics found.");
  EXPECT_FALSE(::IsWindowEnabled(Item(zmvSearchId::kDisplay)));
  EXPECT_EQ(::GetFocus(), Item(zmvSearchId::kQuery));
}

// Exactly 50 topics list without a question (the strict responder fails a
// box); a second Search brings the same window forward.
TEST_F(SearchTest, FiftyTopicsListWithoutAQuestion) {
  Open(GEN60_TITLE);
  EXPECT_EQ(Find("fifty"), 0);
  EXPECT_EQ(search->GetList()->GetCount(), 50);
  EXPECT_EQ(Text(Item(zmvSearchId::kLabel)), "50 topics found.");
  EXPECT_EQ(Find("single"), 0);
  EXPECT_EQ(Text(Item(zmvSearchId::kLabel)), "1 topics found.");
  zmvSearchView* first = search;
  ::ShowWindow(search->GetParentFrame()->GetSafeHwnd(), SW_HIDE);
  // The view's targets take the command (a layout view's WM_COMMAND goes
  // round the main window, which a test has not).
  EXPECT_TRUE(view->OnCmdMsg(zmvSearchId::kOpen, 0, nullptr, nullptr));
  EXPECT_EQ(static_cast<zmvSearch*>(view->GetTargets().FindTarget(zmvSearch::kName))->GetSearchView(), first);
  EXPECT_TRUE(FrameVisible());
  EXPECT_EQ(Find(""), 0);  // an empty query does nothing
  EXPECT_EQ(search->GetList()->GetCount(), 1);
}

// A click on a button of the window is its command, although a layout
// view's commands go round the main window, which never reaches a pop-up
// search window: Find Topics searches, Hints... shows the hints.
TEST_F(SearchTest, TheWindowsButtonsAreItsCommands) {
  Open(GEN60_TITLE);
  ::SetWindowText(Item(zmvSearchId::kQuery), "fifty");
  ::SendMessage(Item(zmvSearchId::kFind), BM_CLICK, 0, 0);
  EXPECT_EQ(search->GetList()->GetCount(), 50);
  bool hints = false;
  responder.AnswerWith(zmvSearchId::kHintsTemplate, [&](HWND dialog) {
    hints = true;
    ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  ::SendMessage(Item(zmvSearchId::kHints), BM_CLICK, 0, 0);
  EXPECT_TRUE(hints);
}

// The window opens with the keys in its query box; Enter there runs Find
// Topics, and Enter in the list of topics found displays the chosen one.
TEST_F(SearchTest, TheQueryBoxHasTheKeysAndEnterFindsOrDisplays) {
  Open(GEN60_TITLE);
  EXPECT_EQ(::GetFocus(), Item(zmvSearchId::kQuery));
  ::SetWindowText(Item(zmvSearchId::kQuery), "fifty");
  ::SendMessage(search->m_hWnd, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(search->GetList()->GetCount(), 50);
  ::SetFocus(search->GetList()->m_hWnd);
  search->GetList()->SetCurSel(2);
  ::SendMessage(search->m_hWnd, WM_COMMAND, IDOK, 0);
  zmvTopicLocator shown;
  ASSERT_EQ(view->GetCurrentLocator(&shown), 0);
  EXPECT_STREQ(shown.name.GetText(), "Topic 3");
}

// Display shows the chosen topic in the book; without Keep Open the window
// hides, with it the focus comes back to the window.
TEST_F(SearchTest, DisplayShowsTheTopicAndKeepOpenKeepsTheWindow) {
  Open(GEN60_TITLE);
  ASSERT_EQ(Find("fifty"), 0);
  EXPECT_TRUE(::IsWindowVisible(Item(zmvSearchId::kKeepOpen)));
  search->GetList()->SetCurSel(2);
  EXPECT_EQ(search->Display(), 0);
  zmvTopicLocator shown;
  ASSERT_EQ(view->GetCurrentLocator(&shown), 0);
  EXPECT_STREQ(shown.name.GetText(), "Topic 3");
  EXPECT_FALSE(FrameVisible());

  ASSERT_EQ(zmvOpenSearch(view), 0);
  EXPECT_TRUE(FrameVisible());
  EXPECT_TRUE(search->OnCmdMsg(zmvSearchId::kKeepOpen, 0, nullptr, nullptr));
  EXPECT_EQ(::SendMessage(Item(zmvSearchId::kKeepOpen), BM_GETCHECK, 0, 0), BST_CHECKED);
  search->GetList()->SetCurSel(4);
  EXPECT_EQ(search->Display(), 0);
  ASSERT_EQ(view->GetCurrentLocator(&shown), 0);
  EXPECT_STREQ(shown.name.GetText(), "Topic 5");
  EXPECT_TRUE(FrameVisible());
  EXPECT_TRUE(::GetFocus() == search->m_hWnd || ::IsChild(search->m_hWnd, ::GetFocus()));

  search->GetList()->SetCurSel(-1);
  EXPECT_EQ(search->Display(), zmv::kNoPlace);
}

// Docked in the main window the window has no Keep Open and stays on
// Display; 25617 is checked meanwhile.
TEST_F(SearchTest, AsAChildOfTheMainWindowItStaysOnDisplay) {
  Open(GEN60_TITLE);
  ASSERT_EQ(Find("fifty"), 0);
  EXPECT_TRUE(search->OnCmdMsg(zmvSearchId::kDock, 0, nullptr, nullptr));
  ASSERT_TRUE(search->IsChildOfMainWindow());
  EXPECT_FALSE(::IsWindowVisible(Item(zmvSearchId::kKeepOpen)));
  search->GetList()->SetCurSel(1);
  EXPECT_EQ(search->Display(), 0);
  EXPECT_TRUE(::IsWindowVisible(search->m_hWnd));
  zmvTopicLocator shown;
  ASSERT_EQ(view->GetCurrentLocator(&shown), 0);
  EXPECT_STREQ(shown.name.GetText(), "Topic 2");
}

// A query the title cannot run: its text in a box with the window's
// caption; nothing listed.
TEST_F(SearchTest, AQueryErrorIsShownWithTheCaption) {
  testsupport::TempDir dir;
  const std::string path = dir / "broken.m13";
  std::filesystem::copy_file(GEN60_TITLE, path);
  ASSERT_TRUE(helptest::RunSql(path, "UPDATE search_data SET block = x'0102030405060708' WHERE id > 10"));
  Open(path.c_str());
  AnswerBoxes(kMessageBoxFirstButton);
  EXPECT_EQ(Find("wages"), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Search|" + helptest::Text(zhp::kTitleDamaged));
  EXPECT_EQ(search->GetList()->GetCount(), 0);
}

// The search lets the window's messages through while it runs. A search
// done at once never shows its progress; one that runs long shows it, and
// its Cancel stops the fill after the current entry: the entries made are
// listed. The progress says what it searches for.
wtFakeClock* g_clock = nullptr;
int g_pumps = 0;
int g_cancelAt = 0;
std::string g_progressText;
bool g_progressShown = false;

HWND Progress() { return ::FindWindow(nullptr, "Searching..."); }

void NoteProgress() {
  HWND progress = Progress();
  if (progress && ::IsWindowVisible(progress) && ::IsWindowEnabled(::GetDlgItem(progress, IDCANCEL)))
    g_progressShown = true;
}

// A quick search: one message a pump, and the clock stands.
bool PumpAndNote() {
  (void)afxGetApp()->PumpMessage();
  NoteProgress();
  return true;
}

// A long search: each pump lets the progress's delay pass with the messages
// and timers due meanwhile, and leaves a message waiting so that every
// yield pumps; Cancel is pressed at the pump asked for.
bool RunLong() {
  g_clock->RunFor(zmvSearchProgress::kShowDelay);
  NoteProgress();
  HWND progress = Progress();
  if (progress && ++g_pumps == g_cancelAt) {
    EXPECT_TRUE(g_progressShown);
    g_progressText = Text(::GetDlgItem(progress, zmvSearchId::kProgressText));
    ::SendMessage(::GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(progress, IDCANCEL)));
  }
  ::PostMessage(afxGetApp()->GetMainWnd(), WM_NULL, 0, 0);
  return true;
}

TEST_F(SearchTest, CancelDuringALongSearchListsTheEntriesFound) {
  Open(GEN60_TITLE);
  g_clock = &clock;
  g_progressShown = false;
  zmvSetYieldPump(PumpAndNote);
  ASSERT_EQ(Find("fifty"), 0);
  EXPECT_FALSE(g_progressShown);
  ASSERT_NE(Progress(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(Progress()));

  // The query yields some times, then the fill once per entry: a first
  // long search counts them, the second cancels after the fill's second
  // entry.
  zmvSetYieldPump(RunLong);
  g_pumps = 0;
  g_cancelAt = -1;
  ::PostMessage(main.m_hWnd, WM_NULL, 0, 0);
  ASSERT_EQ(Find("fifty"), 0);
  EXPECT_TRUE(g_progressShown);
  ASSERT_GE(g_pumps, 50);
  g_cancelAt = g_pumps - 50 + 2;
  g_pumps = 0;
  g_progressShown = false;
  ::PostMessage(main.m_hWnd, WM_NULL, 0, 0);
  EXPECT_EQ(Find("fifty"), 0);
  zmvSetYieldPump(nullptr);
  EXPECT_EQ(g_progressText, "Searching for fifty...");
  EXPECT_EQ(search->GetResults().size(), 2u);
  EXPECT_EQ(Text(Item(zmvSearchId::kLabel)), "2 topics found.");
  // The progress is hidden with the search; the next long search shows it
  // again with Cancel enabled and lists every topic.
  HWND progress = Progress();
  ASSERT_NE(progress, nullptr);
  EXPECT_FALSE(::IsWindowVisible(progress));
  g_progressShown = false;
  g_cancelAt = -1;
  zmvSetYieldPump(RunLong);
  ::PostMessage(main.m_hWnd, WM_NULL, 0, 0);
  EXPECT_EQ(Find("fifty"), 0);
  zmvSetYieldPump(nullptr);
  EXPECT_TRUE(g_progressShown);
  EXPECT_EQ(search->GetResults().size(), 50u);
  EXPECT_EQ(Progress(), progress);  // one dialog for the window's searches
  EXPECT_FALSE(::IsWindowVisible(progress));
  Pump();
}

// Hints: the picture is the face, Close 10 pixels inside its corner.
TEST_F(SearchTest, TheHintsDialogShowsItsPictureWithCloseInItsCorner) {
  Open(GEN60_TITLE);
  RECT close{}, client{};
  responder.AnswerWith(zmvSearchId::kHintsTemplate, [&](HWND dialog) {
    HBITMAP picture = wxCaptureWindow(dialog);
    ASSERT_NE(picture, nullptr);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/hints_dialog.pgm");
    ::DeleteObject(picture);
    ::GetClientRect(dialog, &client);
    ::GetWindowRect(::GetDlgItem(dialog, IDCANCEL), &close);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&close), 2);
    ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(search->OnCmdMsg(zmvSearchId::kHints, 0, nullptr, nullptr));
  EXPECT_EQ(client.right, 520);
  EXPECT_EQ(client.bottom, 250);
  EXPECT_EQ(close.right, 510);
  EXPECT_EQ(close.bottom, 240);
}

// The found-topic list box: rows 5/2 of the bold text's height; a row's
// title from its data, or its own text without data.
TEST_F(SearchTest, TheFoundTopicListBoxDrawsTitleAndLocation) {
  zmvFoundTopicListBox list;
  ASSERT_TRUE(list.CreateEx(0, "LISTBOX", "",
                            WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                            RECT{0, 0, 300, 200}, main.m_hWnd, 5));
  zmvFoundTopic found{"Standard deduction", "IRS Publications \\ Deductions"};
  ASSERT_GE(list.AddString("Standard deduction"), 0);
  list.SetItemData(0, reinterpret_cast<UINT_PTR>(&found));
  ASSERT_GE(list.AddString("Plain row"), 0);
  MEASUREITEMSTRUCT measure{};
  list.MeasureItem(&measure);
  EXPECT_EQ(static_cast<int>(measure.itemHeight), list.BoldHeight() * 5 / 2);
  EXPECT_GT(list.BoldHeight(), 0);
  list.SetCurSel(1);
  // The title in bold with "Found under:" and its place below it; the
  // selected row in the highlight colours.
  HBITMAP picture = wxCaptureWindow(list.m_hWnd);
  ASSERT_NE(picture, nullptr);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/found_topic_list.pgm");
  ::DeleteObject(picture);
  list.DestroyWindow();
}

}  // namespace
