// The interview view's question and review components: what each is (its
// kind, screen, tree, question mode and fallback screen), the federal
// interview on the default library in a real view with the document's step
// bar (its questions start at the first interview node; answering the last
// one completes the Interview step and moves on to the Review step), the
// review's buttons in their strip above the item's text (golden
// review_screen.pgm), and the review's printing without a printer.
#include "interviewui/questions/ztrInterviewComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "foundation/zbsResourceModule.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/ztfItemGroup.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/resources/ztrSizeTable.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/questions/ztrReviewComponent.h"
#include "interviewui/view/ztrReviewWalker.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrStepBar.h"
#include "interviewui/view/ztrStepTreeMap.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxFrame.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrintSession.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/interviewui/edit_window_fixture.h"
#include "tests/interviewui/navigation_fixture.h"
#include "tests/interviewui/review_items_fixture.h"
#include "tests/interviewui/view_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/product_texts.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdBitmapButton.h"

namespace {

using navigationtest::NavigationTest;

// ---- What each component is ---------------------------------------------------------------

TEST(ComponentNameTest, AStateIsNumberedByTheLastTwoLettersOfItsFormSet) {
  EXPECT_EQ(ztr::StateNumberOfName("S1998CA"), 'C' + 27 * 'A');
  EXPECT_EQ(ztr::StateNumberOfName("NY"), 'N' + 27 * 'Y');
  EXPECT_EQ(ztr::StateNumberOfName("X"), 0);
  EXPECT_EQ(ztr::StateNumberOfName(nullptr), 0);
}

// The return's document as the interview's entities know it (the saved
// screens and the steps' marks are kept on the active return).
class ReturnTest : public NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    previousServices = ztrSetEntityServices(&services);
    services.active = document.get();
  }
  void TearDown() override {
    (void)ztrSetEntityServices(previousServices);
    NavigationTest::TearDown();
  }
  edittest::Services services;
  ztrEntityServices* previousServices = nullptr;
};

class ComponentTableTest : public ReturnTest {};

TEST_F(ComponentTableTest, EachComponentHasItsKindTreeModeAndFallback) {
  struct Row {
    std::uint16_t screen;
    std::function<ztrBaseComponent*()> make;
    int kind;
    std::uint16_t treeScreen;  // 0: no tree of its own
    std::uint32_t treeKind;
    std::uint16_t mode;
    std::uint16_t fallback;
  };
  ASSERT_EQ(SetInterviewScreen3(10404, "FED"), 0);
  const Row rows[] = {
      {98, [] { return new ztrInterviewComponent(nullptr); }, ztrBaseComponent::kInterview, 10300, 1, 1, 10401},
      {93, [] { return new ztrStateInterviewComponent(nullptr); }, ztrBaseComponent::kStateInterview, 10612, 1, 1,
       10613},
      {95, [] { return new ztrPlanningComponent(nullptr); }, ztrBaseComponent::kPlanning, 10701, 2, 3, 10702},
      {99, [] { return new ztrReviewComponent(nullptr); }, ztrBaseComponent::kFinalReview, 0, 0, 2, 10404},
      {94, [] { return new ztrStateReviewComponent(nullptr); }, ztrBaseComponent::kStateReview, 10609, 1, 5, 10607},
  };
  for (const Row& row : rows) {
    std::unique_ptr<ztrBaseComponent> component(row.make());
    EXPECT_EQ(component->GetKind(), row.kind) << row.screen;
    EXPECT_EQ(ztrView::ComponentKindOf(row.screen), row.kind) << row.screen;
    EXPECT_EQ(component->GetDefaultTarget(), row.fallback) << row.screen;
    EXPECT_EQ(component->GetValue(), ztr::kComponentValue) << row.screen;
    EXPECT_EQ(component->GetDialogSize(), 2) << row.screen;
    if (auto* interview = dynamic_cast<ztrInterviewComponent*>(component.get())) {
      EXPECT_EQ(interview->GetTreeScreen(), row.treeScreen) << row.screen;
      EXPECT_EQ(interview->GetTreeKind(), row.treeKind) << row.screen;
      EXPECT_EQ(interview->GetAnswerMode(), row.mode) << row.screen;
      EXPECT_EQ(interview->GetMonitorShow(), row.screen != 95) << row.screen;
    } else {
      auto* review = dynamic_cast<ztrReviewComponent*>(component.get());
      ASSERT_NE(review, nullptr);
      EXPECT_EQ(review->GetMode(), row.mode) << row.screen;
    }
  }
}

// The field the user had on the forms when a question component was made
// is the form set's current field again when the component goes, whatever
// the screens shown meanwhile made of it; without a current field then,
// nothing is put back.
TEST_F(ComponentTableTest, TheFieldOfTheFormsComesBackWhenAQuestionComponentGoes) {
  ztfFormSetBase* set = document->GetFormSet();
  ztfForm* main = ztfForm::AsForm(document->GetMainForm());
  ASSERT_NE(main, nullptr);
  zbsStatus status = 0;
  const std::uint16_t amount = main->FindFieldNumber(zbsId8("AMT"), &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(amount, 0);
  const std::function<ztrInterviewComponent*()> makers[] = {
      [] { return new ztrInterviewComponent(nullptr); },
      [] { return new ztrStateInterviewComponent(nullptr); },
      [] { return new ztrPlanningComponent(nullptr); },
  };
  for (const auto& make : makers) {
    set->SetActiveForm(main);
    main->SetCurrentField(amount, 2);
    std::unique_ptr<ztrInterviewComponent> component(make());
    ztfFormBase* form = nullptr;
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    ASSERT_TRUE(component->GetSavedField(&form, &field, &row));
    // The screens cleared the field.
    main->SetCurrentField(0, 0);
    set->SetActiveForm(nullptr);
    component.reset();
    ztfFormSetMember* active = nullptr;
    ASSERT_EQ(set->GetActivePosition(&active, &field, &row), 0);
    EXPECT_EQ(active, static_cast<ztfFormSetMember*>(main));
    EXPECT_EQ(field, amount);
    EXPECT_EQ(row, 2);
  }

  // No field was current: the component leaves the forms as they are.
  main->SetCurrentField(0, 0);
  auto component = std::make_unique<ztrInterviewComponent>(nullptr);
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  EXPECT_FALSE(component->GetSavedField(&form, &field, &row));
  set->SetActiveForm(nullptr);
  component.reset();
  EXPECT_EQ(set->GetActiveForm(), nullptr);
}

TEST_F(ComponentTableTest, TheStateReviewFallsBackToTheSavedScreenOnlyWhenItIsAFilingScreen) {
  struct Case {
    std::uint16_t saved;
    std::uint16_t fallback;
  } cases[] = {{10501, 10501}, {10530, 10530}, {10550, 10550}, {10500, 10607}, {10551, 10607}, {10404, 10607}};
  ztrStateReviewComponent component(nullptr);
  for (const Case& c : cases) {
    ASSERT_EQ(SetInterviewScreen3(c.saved, "FED"), 0);
    EXPECT_EQ(component.GetDefaultTarget(), c.fallback) << c.saved;
  }
}

TEST_F(ComponentTableTest, TheInterviewShowsTheMonitorInWhiteOnRedInItsColourModes) {
  ztrInterviewComponent component(nullptr);
  COLORREF text = 0, back = 0;
  EXPECT_FALSE(component.GetMonitorColours(0, &text, &back));
  for (int mode : {1, 2}) {
    ASSERT_TRUE(component.GetMonitorColours(mode, &text, &back));
    EXPECT_EQ(text, RGB(255, 255, 255));
    EXPECT_EQ(back, RGB(197, 24, 20));
  }
}

// ---- The federal interview on the default library ----------------------------------------

// A screen of the view that is no question screen: it records that it was
// shown.
class RecordingScreen : public ztrBaseComponent {
 public:
  RecordingScreen(ztrView* view, std::vector<std::uint16_t>* shown) : ztrBaseComponent(view, kScreenHost), m_shown(shown) {}
  std::uint16_t ShowScreen(zbsStatus* status, std::uint16_t id) override {
    *status = 0;
    m_shown->push_back(id);
    return id;
  }

 private:
  std::vector<std::uint16_t>* m_shown;
};

// A review whose stops are shown as summary pages (see PageWalker).
class PageReview : public ztrReviewComponent {
 public:
  using ztrReviewComponent::ztrReviewComponent;

 protected:
  std::unique_ptr<ztrReviewWalker> CreateWalker(zbsStatus* status) override {
    return std::make_unique<reviewtest::PageWalker>(status, m_view, nullptr);
  }
};

class Factory : public ztrViewFactory {
 public:
  std::uint16_t MapStepScreenId(std::uint16_t id, ztrView*) override { return id; }
  ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t) override {
    return new RecordingScreen(view, &shown);
  }
  ztrBaseComponent* CreateScreenComponent(ztrView* view) override { return new ztrInterviewComponent(view); }
  ztrBaseComponent* CreateScreenComponentB(ztrView* view) override { return new ztrStateInterviewComponent(view); }
  ztrBaseComponent* CreateScreenComponentC(ztrView* view) override { return new ztrPlanningComponent(view); }
  ztrBaseComponent* CreateReturnTarget(ztrView* view, std::uint16_t id) override {
    if (id == 94) return new ztrStateReviewComponent(view);
    if (pageReview) return new PageReview(view);
    return new ztrReviewComponent(view);
  }
  ztrNavItem* CreateStepScreens(zbsStatus*, std::uint16_t, ztrScreenHost*) override { return nullptr; }
  // The view owns its tabs.
  ztrStepTabControl* CreateTabControl(ztrView* view) override { return new ztrStepTabControl(view, bar); }
  ztrStepBar* bar = nullptr;
  bool pageReview = false;
  std::vector<std::uint16_t> shown;
};

// The program's interview maker as far as the view needs it: the
// navigation map over the step bar's step tree.
class Maker : public ztrInterviewMaker {
 public:
  std::unique_ptr<ztrInterviewView> CreateInterviewView(zbsStatus* status, ztrCmdBase*) override {
    *status = 3;
    return nullptr;
  }
  std::unique_ptr<ztrNavigationMap> CreateNavigationMap(ztrCmdBase* base) override {
    return std::make_unique<ztrStepTreeMap>(base);
  }
  std::unique_ptr<ztfDataObjectSource> CreateScreenTextSource(ztrCmdBase*, ztfFormSetBase*) override { return nullptr; }
};

class DefaultInterviewTest : public ReturnTest, protected viewtest::ViewWindows {
 protected:
  void SetUp() override {
    ReturnTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenScreenResources());
    productTexts.emplace(CALVARIN_PRODUCT_RES);
    zbsStatus status = 0;
    ASSERT_NO_FATAL_FAILURE(Open("", DEFAULT_LIBRARY));
    services.active = document.get();
    // The library's interview, turned on for the test.
    definition = document->GetFormSet()->GetFormDefinition();
    flags = definition->GetFlags();
    definition->SetFlags(flags | 0x1);
    (void)ztrSetInterviewMaker(&maker);
    (void)document->GetTargets()->RemoveTarget(ztrCmdBase::kName);
    bar = new ztrStepBar(&status, document.get(), false);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(document->GetTargets()->AddTarget(bar), 0);
    ASSERT_EQ(SetInterviewModeValue(1, document.get()), 0);
    factory.bar = bar;
    ASSERT_NO_FATAL_FAILURE(OpenView(app, document.get(), &factory, bar));
    ::SetActiveWindow(frame->m_hWnd);
  }
  void TearDown() override {
    CloseView(app);
    if (definition != nullptr) definition->SetFlags(flags);
    CloseScreenResources();
    productTexts.reset();
    ReturnTest::TearDown();
  }
  ztrInterviewComponent* Interview() { return dynamic_cast<ztrInterviewComponent*>(view->GetComponent()); }
  std::string Heading() { return view->GetTopicHeading(); }
  void Command(UINT id) { ::SendMessage(view->GetPaneWindow(), WM_COMMAND, id, 0); }

  std::optional<testsupport::ProductTexts> productTexts;
  zfdFormDefBase* definition = nullptr;
  std::int32_t flags = 0;
  Maker maker;
  ztrStepBar* bar = nullptr;
  Factory factory;
};

TEST_F(DefaultInterviewTest, TheInterviewStepShowsTheFirstQuestionPageAndNextWalksThePages) {
  ASSERT_EQ(view->ShowScreen(98, true), 0);
  ztrInterviewComponent* interview = Interview();
  ASSERT_NE(interview, nullptr);
  ASSERT_NE(interview->GetHandler(), nullptr);
  EXPECT_EQ(view->GetCurrentScreen(), 98);
  EXPECT_EQ(Heading(), "Your name and social security number");
  EXPECT_EQ(interview->GetHandler()->GetPageNumber(), 1);
  ztrScreenDialog* dialog = interview->GetHandler()->GetScreenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_GT(dialog->GetCount(), 0);
  const std::string first = Heading();
  Command(ztr::kCmdNext);
  EXPECT_NE(Heading(), first);
  EXPECT_EQ(interview->GetHandler()->GetPageNumber(), 2);
  EXPECT_FALSE(interview->IsAnswered());
  // Back returns to the first page; Next again, then another step and
  // back to the Interview step: the interview goes on where it was.
  Command(ztr::kCmdBack);
  EXPECT_EQ(Heading(), first);
  Command(ztr::kCmdNext);
  const std::string second = Heading();
  ASSERT_EQ(view->ShowScreen(10401, true), 0);
  ASSERT_EQ(view->ShowScreen(98, true), 0);
  EXPECT_EQ(Heading(), second);
}

// The handler sizes its push buttons from the navigation library's table;
// a user who goes back page after page is told once, after the fifth Back,
// that Continue goes on (a beep and the tip on Back), and never again.
TEST_F(DefaultInterviewTest, TheHandlerHasTheSizeTableAndTheFifthBackInARowPromptsOnce) {
  ztrHistoryList::SetCounting(true);
  ASSERT_EQ(view->ShowScreen(98, true), 0);
  ztrQAHandler* handler = Interview()->GetHandler();
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->GetSizeTable(), nullptr);
  EXPECT_EQ(handler->GetSizeTable()->GetCount(), 4u);
  ASSERT_NE(::GetDlgItem(view->GetPaneWindow(), ztrView::kCmdBack), nullptr);
  for (int i = 0; i < 6; ++i) Command(ztr::kCmdNext);
  ASSERT_EQ(Interview()->GetHandler()->GetPageNumber(), 7);
  const std::size_t beeps = wcGetBeeps().size();
  for (int i = 0; i < 4; ++i) Command(ztr::kCmdBack);
  EXPECT_EQ(wcGetBeeps().size(), beeps) << "four Backs are not yet too many";
  EXPECT_TRUE(ztrHistoryList::IsCounting());
  Command(ztr::kCmdBack);
  EXPECT_EQ(Interview()->GetHandler()->GetPageNumber(), 2);
  EXPECT_EQ(wcGetBeeps().size(), beeps + 1);
  EXPECT_FALSE(ztrHistoryList::IsCounting());
  Command(ztr::kCmdNext);
  for (int i = 0; i < 5; ++i) Command(ztr::kCmdBack);
  EXPECT_EQ(wcGetBeeps().size(), beeps + 1) << "the prompt comes once";
  ztrHistoryList::SetCounting(true);
}

TEST_F(DefaultInterviewTest, AnsweringTheLastQuestionCompletesTheInterviewStepAndGoesToTheReview) {
  ASSERT_EQ(view->ShowScreen(98, true), 0);
  ztrInterviewComponent* interview = Interview();
  ASSERT_NE(interview, nullptr);
  // The interview's last topic.
  zbsStatus status = 0;
  zinInterviewTree* tree = bar->GetStepTree(&status)->GetInterviewTree(&status, 10300, 1, document->GetFormSet());
  ASSERT_NE(tree, nullptr);
  ASSERT_GT(tree->GetRootChildCount(), 0);
  zinInterviewNode* last = tree->GetRootChild(static_cast<std::uint16_t>(tree->GetRootChildCount() - 1));
  ASSERT_EQ(view->ShowScreen(98, false, false, 0, 0, last), 0);
  EXPECT_FALSE(TestInterviewStatusFlag(3, document.get()));
  for (int n = 0; n < 60 && !Interview()->IsAnswered(); ++n) Command(ztr::kCmdNext);
  ASSERT_TRUE(interview->IsAnswered());
  EXPECT_TRUE(TestInterviewStatusFlag(3, document.get()));
  Pump();
  EXPECT_EQ(view->GetCurrentScreen(), 10401);
  ASSERT_FALSE(factory.shown.empty());
  EXPECT_EQ(factory.shown.back(), 10401);
}

TEST_F(DefaultInterviewTest, BackInTheReviewReturnsThroughTheChosenItemsMostRecentFirst) {
  reviewtest::Index index;
  index.shapes = {"p", "p", "p", "p", "p"};
  reviewtest::Installed installed(&index);
  factory.pageReview = true;
  ASSERT_EQ(view->ShowScreen(99), 0);
  auto* review = dynamic_cast<ztrReviewComponent*>(view->GetComponent());
  ASSERT_NE(review, nullptr);
  ztrReviewWalker* walker = review->GetReviewWalker();
  ASSERT_NE(walker, nullptr);
  EXPECT_EQ(reviewtest::NameOf(walker->GetCurrentNode()), "item0.0");
  EXPECT_EQ(review->GetButtons().empty(), false);
  zbsStatus status = 0;
  ztrTopicItem* topic = bar->GetStepRoot(&status, 4)->FindScreenItem(10401);
  ASSERT_NE(topic, nullptr);
  // Three items chosen in the topic list, out of the walk's order.
  for (int item : {3, 1, 4}) ASSERT_EQ(review->GoToOutlineNode(topic->GetChild(item)), 0) << item;
  std::vector<std::string> visited;
  for (ztfTreeNode* node : review->GetVisited()) visited.push_back(reviewtest::NameOf(node));
  EXPECT_EQ(visited, (std::vector<std::string>{"item0", "item3", "item1", "item4"}));
  std::vector<std::string> backs;
  for (int n = 0; n < 3; ++n) {
    EXPECT_TRUE(review->CanGoBack());
    ASSERT_EQ(review->GoBack(), 0);
    backs.push_back(reviewtest::NameOf(walker->GetCurrentItem()));
  }
  EXPECT_EQ(backs, (std::vector<std::string>{"item1", "item3", "item0"}));
  // Then the walk's own Back: nothing stands before the first stop.
  EXPECT_EQ(review->GetVisited().size(), 1u);
  ASSERT_EQ(review->GoBack(), 0);
  EXPECT_EQ(reviewtest::NameOf(walker->GetCurrentNode()), "item0.0");
  // Items reached with Next are not kept.
  Command(ztr::kCmdNext);
  EXPECT_EQ(reviewtest::NameOf(walker->GetCurrentNode()), "item1.0");
  EXPECT_EQ(review->GetVisited().size(), 1u);
}

// The review's Start Over and Print buttons are the navigation library's
// pictures 1065 and 1066, as big as their normal images, as the view makes
// its own layout buttons. They sit in a strip of their own at the top of
// the pane (the layout's height): the review item's text starts below it.
TEST_F(DefaultInterviewTest, TheReviewButtonsAreTheLibrarysPicturesInAStripAboveTheText) {
  reviewtest::Index index;
  index.shapes = {"p", "p"};
  reviewtest::Installed installed(&index);
  factory.pageReview = true;
  frame->SendMessage(WM_SIZE, 0, MAKELPARAM(640, 460));
  ASSERT_EQ(view->ShowScreen(99), 0);
  auto* review = dynamic_cast<ztrReviewComponent*>(view->GetComponent());
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->GetButtons().size(), 2u);
  EXPECT_EQ(review->GetButtonStrip(), 32) << "the height of layout 99";
  int lowest = 0;
  for (int id : {21092, static_cast<int>(ztr::kCmdReviewPrint)}) {
    HWND button = ::GetDlgItem(view->GetPaneWindow(), id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_NE(dynamic_cast<zwdBitmapPushButton*>(afxWnd::FromHandlePermanent(button)), nullptr) << id;
    RECT client{};
    ::GetClientRect(button, &client);
    EXPECT_EQ(client.right, 24) << id;
    EXPECT_EQ(client.bottom, 20) << id;
    RECT place{};
    ::GetWindowRect(button, &place);
    ::MapWindowPoints(nullptr, view->GetPaneWindow(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.top, 4) << id;
    lowest = std::max(lowest, static_cast<int>(place.bottom));
  }
  ASSERT_NE(review->GetHandler(), nullptr);
  const RECT text = review->GetHandler()->GetDialogRect();
  EXPECT_GE(text.top, lowest) << "the item's text starts below the buttons";
  EXPECT_GE(text.top, review->GetButtonStrip());
  // The pane below the strip is the page's; the area below the pane stays.
  RECT screen{};
  review->GetScreenRect(&screen);
  RECT pane{};
  ::GetClientRect(view->GetPaneWindow(), &pane);
  EXPECT_EQ(screen.bottom - screen.top, pane.bottom - review->GetButtonStrip());
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  HBITMAP picture = wxCaptureWindow(view->m_hWnd);
  if (const char* out = std::getenv("CALVARIN_SAVE_PNG")) wgSaveBitmapPng(picture, out);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/interviewui/review_screen.pgm");
  ::DeleteObject(picture);
}

TEST_F(DefaultInterviewTest, PrintingFromTheReviewWithoutAPrinterPrintsNothingAndShowsNoDialog) {
  testsupport::TempDir config;
  testsupport::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
  ASSERT_EQ(std::system(("mkdir -p '" + config.path() + "/calvarin'").c_str()), 0);
  FILE* file = std::fopen((config.path() + "/calvarin/printers.ini").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("[Calvarin PDF]\nInstalled=0\n", file);
  std::fclose(file);
  wsResetServices();
  testsupport::TempDir printed;
  wsSetPrintDirectory(printed.path());
  (void)view->ShowScreen(99);
  auto* review = dynamic_cast<ztrReviewComponent*>(view->GetComponent());
  if (review == nullptr) {
    // The review fell back (no review topics on the default library): the
    // component is made for the print alone.
    ASSERT_EQ(view->SelectScreenComponent(99), 0);
    review = dynamic_cast<ztrReviewComponent*>(view->GetComponent());
  }
  ASSERT_NE(review, nullptr);
  ASSERT_EQ(review->Prepare(), 0);
  ::SendMessage(view->m_hWnd, WM_COMMAND, ztr::kCmdReviewPrint, 0);
  EXPECT_EQ(review->Print(), 0);
  Pump();
  EXPECT_TRUE(std::filesystem::is_empty(printed.path()));
  wsResetServices();
}

// The print button with a printer: the page on show goes to the printer
// under its heading, through a print run with the "Printing..." dialog.
TEST_F(DefaultInterviewTest, PrintingFromTheReviewPrintsThePageOnShowUnderItsHeading) {
  testsupport::TempDir config;
  testsupport::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
  wsResetServices();
  testsupport::TempDir printed;
  wsSetPrintDirectory(printed.path());
  struct Status : zflPrintStatusWindow {
    void Show() override {}
    void SetPageText(const char*) override {}
  };
  std::vector<std::uint32_t> dialog;
  const zflPrintStatusMaker previous =
      zflSetPrintStatusMaker([&](HWND, std::uint32_t templateId, std::uint32_t animation, std::uint32_t frames) {
        dialog = {templateId, animation, frames};
        return std::make_unique<Status>();
      });
  reviewtest::Index index;
  index.shapes = {"p", "p"};
  reviewtest::Installed installed(&index);
  factory.pageReview = true;
  ASSERT_EQ(view->ShowScreen(99), 0);
  auto* review = dynamic_cast<ztrReviewComponent*>(view->GetComponent());
  ASSERT_NE(review, nullptr);
  zbsStatus status = 0;
  std::unique_ptr<ztfObjectList> page = review->ComposePage(&status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(page, nullptr);
  zbsString text;
  ASSERT_EQ(page->ComposeText(text), 0);
  EXPECT_NE(std::string(text.GetText()), "");

  EXPECT_EQ(review->Print(), 0);
  EXPECT_EQ(dialog, (std::vector<std::uint32_t>{8005, 8000, 6}));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(printed.path()))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{review->GetHandler()->GetHeading() + ".pdf"});
  (void)zflSetPrintStatusMaker(previous);
  wsResetServices();
}

}  // namespace
