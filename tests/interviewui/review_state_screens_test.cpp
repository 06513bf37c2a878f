// The Review and State steps' screens in an interview view over a return of
// a small library: the review choice's check boxes and Continue, and the
// way the State screens open the return's state returns. The screens'
// layouts come from the built navigation resource library; the screens they
// lead to are noted by a site that records them.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/steps/ztrReviewScreens.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/steps/ztrStateScreens.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxFrame.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/interviewui/navigation_fixture.h"
#include "tests/interviewui/view_fixture.h"
#include "tests/support/golden.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"

namespace {

using navigationtest::NavigationTest;

// A federal return with three state returns; the first offers its own
// interview.
std::string StatesLibrary(int count, std::uint32_t firstFlags, const char* federalFlags = "0x10001") {
  // The library text opens with the federal set FED, whose block 7000 names the form MAIN. State
  // sets follow, then the forms. With a count of 2 the states are ST1 and ST2, numbered 2 and 3
  // because FED has number 1. With a count of 0 neither loop runs and FED stands alone.
  std::string s = "file \"FED/NAV.FL1\"\n  group\n    formset FED\n      number 1\n      flags " +
                  std::string(federalFlags) +
                  "\n    end\n"
                  "    block 7000 texts\n      \"MAIN\"\n    end\n  end\n";
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    // Sixteen characters are enough: "0x", at most eight hex digits for 32 bits, and the closing
    // zero make eleven. The caller's flags go to ST1, and later states get 0x20000.
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%x", i == 1 ? firstFlags : 0x20000U);
    // Each state set names its main form in block 7000, SM1 for ST1. The loop further down defines
    // a form under that same name, so the two loops have to keep their numbering in step.
    s += "  group\n    formset ST" + n + "\n      number " + std::to_string(i + 1) + "\n      flags " + flags +
         "\n      text 6 \"State " + n + "\"\n    end\n    block 3200 data word 7 byte 1 text \"FED\" text \"State " + n +
         "\" byte 0 byte 0\n    block 7000 texts\n      \"SM" + n + "\"\n    end\n  end\n";
  }
  s += "  group\n    form MAIN\n      set FED 1\n      number 1\n      title \"Main form\"\n    end\n"
       "    block 1900 fields\n      field AMT type 10\n    end\n  end\n";
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    s += "  group\n    form SM" + n + "\n      set ST" + n + " 1\n      number 1\n      title \"State main " + n +
         "\"\n    end\n    block 1900 fields\n      field Y type 10\n    end\n  end\n";
  }
  // This last "end" closes the "file" line that began the text; the groups have closed themselves.
  return s + "end\n";
}

// Review topics held by the test.
class Topics : public ztrReviewTopics {
 public:
  // Keeps a pointer to the test's own vector, not a copy. A pick made through the screen can
  // therefore be read straight from the vector, which has to outlive this object.
  explicit Topics(std::vector<std::pair<std::string, bool>>* topics) : m_topics(topics) {}
  std::uint16_t GetCount() const override { return static_cast<std::uint16_t>(m_topics->size()); }
  std::string GetName(std::uint16_t i) const override { return (*m_topics)[i].first; }
  bool IsSelected(std::uint16_t i) const override { return (*m_topics)[i].second; }
  void ClearSelection() override {
    for (auto& topic : *m_topics) topic.second = false;
  }
  void Select(std::uint16_t i) override { (*m_topics)[i].second = true; }

 private:
  std::vector<std::pair<std::string, bool>>* m_topics;
};

// The review choice screen with its topics taken from the test. A null vector stands for a return
// that has no topic list.
class Choice : public ztrReviewChoiceScreenCmd {
 public:
  Choice(ztrScreenHost* owner, std::uint16_t id, std::vector<std::pair<std::string, bool>>* topics)
      : ztrReviewChoiceScreenCmd(owner, id), m_topics(topics) {}
  // Each call wraps the same vector in a new Topics, so picks survive from one showing of the
  // screen to the next.
  std::unique_ptr<ztrReviewTopics> CreateReviewTopics(zbsStatus*) override {
    if (m_topics == nullptr) return nullptr;
    return std::make_unique<Topics>(m_topics);
  }

 private:
  std::vector<std::pair<std::string, bool>>* m_topics;
};

// The screen classes of the Review and State steps by id.
class StepFactory : public ztrViewFactory {
 public:
  std::uint16_t MapStepScreenId(std::uint16_t id, ztrView*) override { return id; }
  // Show casts the view's component to ztrScreenHost to reach the screen inside it, so the target
  // made here has to be of that class.
  ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t) override { return new ztrScreenHost(view); }
  ztrBaseComponent* CreateScreenComponent(ztrView* view) override { return new ztrBaseComponent(view, 2); }
  ztrBaseComponent* CreateScreenComponentB(ztrView* view) override { return new ztrBaseComponent(view, 4); }
  ztrBaseComponent* CreateScreenComponentC(ztrView* view) override { return new ztrBaseComponent(view, 6); }
  ztrBaseComponent* CreateReturnTarget(ztrView* view, std::uint16_t) override { return new ztrBaseComponent(view, 3); }
  // The ids listed get the step's own class, and Show's cast to that class depends on it. Any
  // other id gets a plain ztrScreenCmd. The topics pointer is read when screen 10402 is made, so a
  // test sets it before it calls Show.
  ztrNavItem* CreateStepScreens(zbsStatus*, std::uint16_t id, ztrScreenHost* owner) override {
    switch (id) {
      case 10402: return new Choice(owner, id, topics);
      case 10405: return new ztrReviewOffersScreenCmd(owner, id);
      case 10601: return new ztrStateStartScreenCmd(owner, id);
      case 10606: return new ztrStateListScreenCmd(owner, id);
      case 10607: return new ztrStateDoneScreenCmd(owner, id);
      case 10613: return new ztrStateUpdateScreenCmd(owner, id);
      default: return new ztrScreenCmd(owner, id);
    }
  }
  ztrStepTabControl* CreateTabControl(ztrView*) override { return nullptr; }
  std::vector<std::pair<std::string, bool>>* topics = nullptr;
};

using Site = viewtest::ViewSite;

class ReviewStateScreensTest : public NavigationTest, protected viewtest::ViewWindows {
 protected:
  // A fatal failure inside a helper leaves only that helper, so each call is wrapped to stop the
  // set-up as well. The resources open before the view because the screens take their layouts from
  // them.
  void SetUp() override {
    NavigationTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenScreenResources());
    ASSERT_NO_FATAL_FAILURE(OpenView(app, nullptr, &factory, &site));
  }
  // Undoes SetUp in reverse: the view goes before the resources its screens use, and unused cache
  // entries are dropped after both. The palette and the colour table belong to zwdApp rather than
  // to the fixture, so they are reset here to keep them from reaching the next test.
  void TearDown() override {
    CloseView(app);
    CloseScreenResources();
    zafGetResourceCache().DropUnused();
    zwdApp::SetPalette(nullptr);
    zwdApp::SetColorIndexTable({});
    NavigationTest::TearDown();
  }
  // Shows a screen and returns it as T. The result is null when the component is no screen host or
  // the screen is of another class, so callers check it before use. A failed ShowScreen is
  // recorded, but the helper goes on.
  template <class T>
  T* Show(std::uint16_t id) {
    EXPECT_EQ(view->ShowScreen(id), 0) << id;
    auto* host = dynamic_cast<ztrScreenHost*>(view->GetComponent());
    return host != nullptr ? dynamic_cast<T*>(host->GetItem()) : nullptr;
  }
  // A missing button counts as not shown. IsWindowVisible also looks at the parent windows, so a
  // true answer means that the pane around the button is visible too.
  bool ContinueShown(ztrNavItem* item) {
    HWND button = item->FindControl(ztrNavItem::kCmdContinue);
    return button != nullptr && ::IsWindowVisible(button);
  }
  // Hands the command straight to the screen without clicking a button, so a test can give
  // Continue even while its button is hidden. It returns void because ASSERT_TRUE needs that.
  static void Command(ztrNavItem* item, UINT id) { ASSERT_TRUE(item->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)); }
  // Opens a return of the library with its states (the first count of them
  // already in the return) and the federal return current again.
  void OpenStates(int states, std::uint32_t firstFlags, int inReturn = 0, const char* federalFlags = "0x10001") {
    std::filesystem::remove_all(root / "cache");  // the state list of the library before
    ASSERT_NO_FATAL_FAILURE(Open(StatesLibrary(states, firstFlags, federalFlags)));
    // The federal set is remembered before the states are loaded, so that it can be made current
    // again afterwards whichever set the loading leaves current. With inReturn 2, ST1 and ST2 are
    // loaded and ST3 exists in the library alone.
    ztfFormSetBase* federal = document->GetFormSet();
    for (int i = 1; i <= inReturn; ++i) {
      zbsStatus status = 0;
      ASSERT_NE(document->GetOrLoadFormSet(&status, ("ST" + std::to_string(i)).c_str()), nullptr);
      ASSERT_EQ(status, 0);
    }
    ASSERT_EQ(document->SetFormSet(federal), 0);
  }

  // The view gets the address of this factory in SetUp, so topics set later in a test still reach
  // the screens made after that.
  StepFactory factory;
  Site site;
};

// Follows the Continue button through a series of clicks, checking the boxes, the topics and the
// button together.
TEST_F(ReviewStateScreensTest, ReviewBoxesShowContinueOnlyWhileOneIsChecked) {
  std::vector<std::pair<std::string, bool>> topics = {
      {"Errors", false}, {"Missing entries", false}, {"Savings", false}};
  factory.topics = &topics;
  auto* choice = Show<Choice>(10402);
  ASSERT_NE(choice, nullptr);
  ASSERT_EQ(choice->GetBoxCount(), 3u);
  char text[64] = {};
  ::GetWindowText(choice->GetBox(1), text, sizeof text);
  EXPECT_STREQ(text, "Missing entries");
  // Box ids count up from 21100, so the box at index 2 has 21102.
  EXPECT_EQ(::GetDlgCtrlID(choice->GetBox(2)), 21102);
  RECT first, second;
  ::GetWindowRect(choice->GetBox(0), &first);
  ::GetWindowRect(choice->GetBox(1), &second);
  EXPECT_EQ(second.top - first.top, first.bottom - first.top) << "the boxes stack one height apart";
  EXPECT_FALSE(ContinueShown(choice)) << "nothing picked";

  struct Step {
    int box;
    bool continueShown;
    std::vector<bool> picked;
  };
  // The rows build on one another, since a click toggles its box: 0 on, 2 on, 0 off, 2 off. Each
  // row gives the whole state after its click, so the order cannot be changed. The third row shows
  // that taking one check off keeps Continue while another remains.
  const Step steps[] = {
      {0, true, {true, false, false}},
      {2, true, {true, false, true}},
      {0, true, {false, false, true}},
      {2, false, {false, false, false}},  // the last check taken off
  };
  for (const Step& s : steps) {
    ::SendMessage(choice->GetBox(static_cast<std::size_t>(s.box)), BM_CLICK, 0, 0);
    EXPECT_EQ(ContinueShown(choice), s.continueShown) << s.box;
    for (std::size_t i = 0; i < topics.size(); ++i) EXPECT_EQ(topics[i].second, s.picked[i]) << s.box << " " << i;
  }
}

TEST_F(ReviewStateScreensTest, ReviewContinueGoesOnWithATopicAndBackWithout) {
  std::vector<std::pair<std::string, bool>> topics = {{"Errors", true}, {"Savings", false}};
  factory.topics = &topics;
  auto* choice = Show<Choice>(10402);
  ASSERT_NE(choice, nullptr);
  EXPECT_TRUE(ContinueShown(choice));
  EXPECT_EQ(::SendMessage(choice->GetBox(0), BM_GETCHECK, 0, 0), BST_CHECKED);
  Command(choice, ztrNavItem::kCmdContinue);
  EXPECT_EQ(choice->GetLastCommand(), ztrSteps::kReviewChosen);
  EXPECT_EQ(choice->GetNextTarget(), choice->GetDescriptor().forwardTarget);

  // The pick is taken off in the test's vector, not through a box, so the screen is shown again to
  // start from the changed list.
  topics[0].second = false;
  choice = Show<Choice>(10402);
  ASSERT_NE(choice, nullptr);
  Command(choice, ztrNavItem::kCmdContinue);
  EXPECT_EQ(choice->GetLastCommand(), ztrNavItem::kCmdBack);
  EXPECT_EQ(choice->GetNextTarget(), choice->GetDescriptor().backTarget);
}

// Twelve topics make boxes 21100 to 21111, of which the first ten, up to 21109, answer. Box 11
// lies past that limit and box 9 is the last one inside it.
TEST_F(ReviewStateScreensTest, OnlyTheFirstTenReviewBoxesAnswerAndNoListLeavesNoBoxes) {
  std::vector<std::pair<std::string, bool>> topics;
  for (int i = 0; i < 12; ++i) topics.emplace_back("Topic " + std::to_string(i), false);
  factory.topics = &topics;
  auto* choice = Show<Choice>(10402);
  ASSERT_NE(choice, nullptr);
  ASSERT_EQ(choice->GetBoxCount(), 12u);
  ::SendMessage(choice->GetBox(11), BM_CLICK, 0, 0);
  EXPECT_FALSE(ContinueShown(choice)) << "box 21111 is not routed";
  EXPECT_FALSE(topics[11].second);
  ::SendMessage(choice->GetBox(9), BM_CLICK, 0, 0);
  EXPECT_TRUE(ContinueShown(choice));
  EXPECT_TRUE(topics[9].second);

  // Without a topic list the layout answers 10250 and makes no box.
  Choice none(choice->GetOwner(), 10402, nullptr);
  EXPECT_EQ(none.LoadLayout(), ztr::kUnavailable);
  EXPECT_EQ(none.GetBoxCount(), 0u);
}

TEST_F(ReviewStateScreensTest, SpecialOffersAreRefusedInAolsBrowserAndPostedOtherwise) {
  struct Setup : ztrInternetSetup {
    std::string GetBrowserType() override { return browser; }
    std::string browser;
  } setup;
  ztrInternetSetup* before = ztrInternetSetup::Set(&setup);
  auto* offers = Show<ztrReviewOffersScreenCmd>(10405);
  ASSERT_NE(offers, nullptr);
  std::vector<std::string> told;
  // The text is read before IDOK is sent, because the box and its controls are gone once it
  // closes.
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    char text[256] = {};
    ::GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    told.emplace_back(text);
    ::SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  const struct {
    const char* browser;
    bool refused;
  } cases[] = {{"AOL", true}, {"aol", true}, {"Netscape", false}, {"", false}};
  // The same screen serves all the rows, so both records are emptied before each command. A
  // refusal has to give one message and no posted command; otherwise it is the other way round.
  for (const auto& c : cases) {
    setup.browser = c.browser;
    told.clear();
    site.posted.clear();
    Command(offers, ztrSteps::kSpecialOffers);
    EXPECT_EQ(told.size(), c.refused ? 1u : 0u) << c.browser;
    EXPECT_EQ(site.posted,
              c.refused ? std::vector<std::uint16_t>{} : std::vector<std::uint16_t>{ztrSteps::kCmdSpecialOffers})
        << c.browser;
  }
  (void)ztrInternetSetup::Set(before);
}

// The two rows differ in the lowest flag bit of the state set: 0x20001 leads to the interview and
// 0x20000 to the forms.
TEST_F(ReviewStateScreensTest, OneStateReturnOpensItsInterviewOrItsFormsWithoutTheList) {
  const struct {
    std::uint32_t flags;
    std::uint16_t screen;
  } cases[] = {{0x20001, ztrSteps::kScreenStateInterview}, {0x20000, ztrSteps::kScreenStateForms}};
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(OpenStates(1, c.flags));
    // Emptied after the return is opened, so that the single entry expected below comes from this
    // pass and not from an earlier one.
    site.went.clear();
    auto* start = Show<ztrStateStartScreenCmd>(10601);
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->IsContinueEnabled());
    Command(start, ztrSteps::kContinueToStates);
    Pump();
    ASSERT_EQ(site.went.size(), 1u) << c.flags;
    EXPECT_EQ(site.went[0].first, c.screen);
    // The second half of a recorded move is a form set's name. ST1 shows that the state return is
    // the one opened, whereas the moves to the order screen and to the list are recorded with FED.
    EXPECT_EQ(site.went[0].second, "ST1");
  }
}

TEST_F(ReviewStateScreensTest, NoStateGoesToTheOrderScreenAndSeveralToTheList) {
  const struct {
    int states;
    std::uint16_t screen;
  } cases[] = {{0, ztrSteps::kScreenStateOrder}, {2, ztrSteps::kScreenStateList}};
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(OpenStates(c.states, 0x20000));
    site.went.clear();
    auto* start = Show<ztrStateStartScreenCmd>(10601);
    ASSERT_NE(start, nullptr);
    Command(start, ztrSteps::kContinueToStates);
    Pump();
    ASSERT_EQ(site.went.size(), 1u) << c.states;
    EXPECT_EQ(site.went[0], std::make_pair(c.screen, std::string("FED"))) << c.states;
  }
}

// With ST1 and ST2 already in the return, the first one missing is ST3, at index 2 of the list.
TEST_F(ReviewStateScreensTest, TheListPreselectsTheFirstStateNotYetInTheReturnAndOpensTheChoice) {
  ASSERT_NO_FATAL_FAILURE(OpenStates(3, 0x20001, 2));
  auto* list = Show<ztrStateListScreenCmd>(10606);
  ASSERT_NE(list, nullptr);
  HWND box = list->FindControl(ztrSteps::kStateList);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(::SendMessage(box, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessage(box, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(list->GetSelected(), 2);
  char text[64] = {};
  ::SendMessage(box, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "State 3");

  // The user picks the first state (it has an interview) and opens it.
  ::SendMessage(box, LB_SETCURSEL, 0, 0);
  ::SendMessage(::GetParent(box), WM_COMMAND, MAKEWPARAM(ztrSteps::kStateList, LBN_SELCHANGE),
                reinterpret_cast<LPARAM>(box));
  // LB_SETCURSEL sends no LBN_SELCHANGE of its own, so the notification sent by hand above is what
  // tells the screen of the new choice.
  EXPECT_EQ(list->GetSelected(), 0);
  site.went.clear();
  Command(list, ztrNavItem::kCmdContinue);
  Pump();
  ASSERT_EQ(site.went.size(), 1u);
  EXPECT_EQ(site.went[0], std::make_pair(ztrSteps::kScreenStateInterview, std::string("ST1")));
}

TEST_F(ReviewStateScreensTest, TheDoneAndUpdateScreensLeadOnByTheStateCount) {
  // Done: File && Print with one state, the list with more.
  for (int states : {1, 2}) {
    ASSERT_NO_FATAL_FAILURE(OpenStates(states, 0x20000));
    site.went.clear();
    auto* done = Show<ztrStateDoneScreenCmd>(10607);
    ASSERT_NE(done, nullptr);
    Command(done, ztrNavItem::kCmdContinue);
    Pump();
    ASSERT_EQ(site.went.size(), 1u) << states;
    EXPECT_EQ(site.went[0].first, states == 1 ? ztrSteps::kScreenFilePrint : ztrSteps::kScreenStateList);
  }
  // Update: Continue leads to 10607 for a return without flag 0x20, else
  // to the state review (94); Back always to 10607; 21152 asks for the
  // updates.
  ASSERT_NO_FATAL_FAILURE(OpenStates(1, 0x20000, 0, "0x10021"));
  // This return has the federal flags 0x10021, the usual 0x10001 with 0x20 added, which selects
  // the state review.
  auto* review = Show<ztrStateUpdateScreenCmd>(10613);
  ASSERT_NE(review, nullptr);
  // Setting the pending command lets the test ask for the next target without leaving the screen,
  // so one screen can be asked about Continue and then Back.
  review->SetPendingCommand(ztrNavItem::kCmdContinue);
  EXPECT_EQ(review->GetNextTarget(), ztrSteps::kScreenStateReview);
  ASSERT_NO_FATAL_FAILURE(OpenStates(1, 0x20000));
  auto* update = Show<ztrStateUpdateScreenCmd>(10613);
  ASSERT_NE(update, nullptr);
  site.posted.clear();
  Command(update, ztrSteps::kDownloadUpdates);
  EXPECT_EQ(site.posted, std::vector<std::uint16_t>{ztrSteps::kCmdDownloadUpdates});
  update->SetPendingCommand(ztrNavItem::kCmdContinue);
  EXPECT_EQ(update->GetNextTarget(), ztrSteps::kStateTopic);
  update->SetPendingCommand(ztrNavItem::kCmdBack);
  EXPECT_EQ(update->GetNextTarget(), ztrSteps::kStateTopic);
}

// The review choice as the user sees it: two of three topics checked,
// Continue shown.
TEST_F(ReviewStateScreensTest, TheReviewChoicePicture) {
  std::vector<std::pair<std::string, bool>> topics = {
      {"Errors and missing entries", true}, {"Ways to save taxes", false}, {"Entries to check again", true}};
  factory.topics = &topics;
  ASSERT_NE(Show<Choice>(10402), nullptr);
  // A fixed size is sent so that the layout matches the reference picture. The redraw paints the
  // view and its children at once, before the capture.
  frame->SendMessage(WM_SIZE, 0, MAKELPARAM(640, 460));
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  HBITMAP picture = wxCaptureWindow(view->m_hWnd);
  // With the variable set, the picture is saved before the comparison, so it is there to look at
  // even when the comparison fails.
  if (const char* out = std::getenv("CALVARIN_SAVE_PNG")) wgSaveBitmapPng(picture, out);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/interviewui/review_choice.pgm");
  // The boxes sit on the pane's paper, not on a band of button grey: the
  // far end of a box, past its caption, shows the tile's paper colour.
  HWND box = GetDlgItem(view->GetPaneWindow(), 21101);
  ASSERT_NE(box, nullptr);
  RECT place{};
  GetWindowRect(box, &place);
  // The point lies three pixels in from the right edge, at half height. GetWindowRect answers in
  // screen coordinates, so the point is then moved into those of the view, which the picture
  // shows.
  POINT end{place.right - 3, (place.top + place.bottom) / 2};
  ScreenToClient(view->m_hWnd, &end);
  int width = 0, height = 0;
  bool mono = false;
  const std::uint32_t* pixels = wgBitmapPixels(picture, &width, &height, &mono);
  ASSERT_TRUE(end.x >= 0 && end.x < width && end.y >= 0 && end.y < height);
  // Pixels lie row by row: in a picture 640 wide, the point (5, 2) is at 2 * 640 + 5 = 1285. The
  // bounds check above has to come first.
  const std::uint32_t pixel = pixels[static_cast<std::size_t>(end.y) * width + end.x];
  ztrScreenResources* set = ztrScreenResources::Get();
  ASSERT_NE(set, nullptr);
  bool found = false;
  const COLORREF paper = ztrPaneTileColour(*set->GetTileKey(), &found);
  ASSERT_TRUE(found);
  // The pixel holds red in its high byte and blue in its low one, while a COLORREF has them the
  // other way round. A pixel of 0x112233 becomes RGB(0x11, 0x22, 0x33), which is 0x332211.
  EXPECT_EQ(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF), paper);
  // If the paper had the button colour, the check above would pass on a grey band too, so the two
  // have to differ.
  EXPECT_NE(paper, GetSysColor(COLOR_BTNFACE));
  DeleteObject(picture);
}

}  // namespace
