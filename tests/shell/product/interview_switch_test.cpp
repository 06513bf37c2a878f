// Moving between the interview and the forms in the started program, on the
// default library with its interview turned on: Go to Forms and Go back to
// Interview keep the user's screen; a return left elsewhere takes the start
// path; leaving with no active form shows the main form; the click-sound
// preference; the form windows' Back To Interview bar; the tax summary
// stays open when the interview opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formviews/ztfDocumentTargets.h"
#include "formviews/zweFieldEditor.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zweFormView.h"
#include "foundation/zbsFileStream.h"
#include "interview/zinPCMStateList.h"
#include "interview/ztfItemGroup.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/ztrFieldEditor.h"
#include "interviewui/view/ztrBackToInterviewFrame.h"
#include "interviewui/view/ztrFormPane.h"
#include "interviewui/view/ztrButtonBar.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/questions/ztrInterviewComponent.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/questions/ztrReviewComponent.h"
#include "interviewui/view/ztrReviewWalker.h"
#include "interviewui/view/ztrStepBar.h"
#include "interviewui/view/ztrView.h"
#include "interviewui/steps/ztrStartScreens.h"
#include "interviewui/view/ztrNavItem.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItem.h"
#include "interview/zinScreen.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "interviewui/navigation/ztrTaxSummaryDialog.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/zafMainFrame.h"
#include "shell/product/ztpMainFrame.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdFrame.h"
#include "tests/shell/product/startup_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/golden.h"
#include "tools/formlib/compile.h"

namespace fs = std::filesystem;

namespace {

// The default library's sources with the federal form set's interview flag
// (bit 0) set or cleared, compiled into the folder.
std::string CompileInterviewLibrary(const fs::path& folder, bool interview = true) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(CALVARIN_LIBRARY_SOURCES))
    if (entry.path().extension() == ".formlib") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<formlibtool::SourceText> sources;
  for (const fs::path& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    formlibtool::SourceText source{file.filename().string(), text.str()};
    if (file.filename() == "US1040.formlib") {
      const std::size_t at = source.text.find("flags 0x102AB");
      if (at == std::string::npos) return "US1040.formlib has no flags 0x102AB";
      if (!interview) source.text.replace(at, 13, "flags 0x102AA");
    }
    sources.push_back(std::move(source));
  }
  // The conversion package names last year's forms: the 1997 edition's
  // sources give their names.
  std::vector<formlibtool::SourceText> names;
  for (const auto& entry : fs::directory_iterator(fs::path(CALVARIN_LIBRARY_SOURCES) / "1997")) {
    if (entry.path().extension() != ".formlib") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    names.push_back({entry.path().filename().string(), text.str()});
  }
  const formlibtool::BuildResult built = formlibtool::BuildLibrary(sources, names);
  if (!built.Ok()) return built.errors.empty() ? "the library did not compile" : built.errors.front().Format();
  fs::remove_all(folder);
  fs::create_directories(folder);
  return formlibtool::WriteLibrary(built, folder.string());
}

class InterviewSwitchTest : public producttest::StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(CompileInterviewLibrary(root / "program" / "library"), "");
    WriteIni("[Cache]\nBuild=Yes\n");
  }
  // Messages as the program's loop takes them, until none is left.
  void Run() {
    MSG m;
    for (int n = 0; n < 10000 && ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
      if (m.message == WM_QUIT) continue;
      ::TranslateMessage(&m);
      ::DispatchMessage(&m);
    }
  }
  void Command(UINT id) {
    ::SendMessage(app->GetMainWnd(), WM_COMMAND, id, 0);
    Run();
  }
  ztfDocument* Document() { return dynamic_cast<ztfDocument*>(app->GetActiveDocument()); }
  ztrCmdBase* Base() { return GetCmdBaseTarget(); }
  // The screen the interview shows; 0 while it is closed.
  std::uint16_t Shown() {
    ztrInterviewView* view = Base() != nullptr ? Base()->GetInterviewView() : nullptr;
    return view != nullptr ? view->GetCurrentScreen() : 0;
  }
  // The forms of the document's open form windows.
  std::vector<ztfForm*> FormWindows() {
    std::vector<ztfForm*> forms;
    for (afxView* view : Document()->GetFormWindows())
      if (auto* form = dynamic_cast<zweView*>(view); form != nullptr && form->GetSafeHwnd() != nullptr)
        forms.push_back(form->GetForm());
    return forms;
  }
  // The frame of the first open form window.
  ztrBackToInterviewFrame* FirstFormFrame() {
    for (afxView* view : Document()->GetFormWindows())
      if (view != nullptr && view->GetSafeHwnd() != nullptr)
        return dynamic_cast<ztrBackToInterviewFrame*>(afxWnd::FromHandlePermanent(::GetParent(view->m_hWnd)));
    return nullptr;
  }
  // The interview view in the main window's interview child.
  ztrView* InterviewView() {
    auto* main = dynamic_cast<ztpMainFrame*>(afxWnd::FromHandlePermanent(app->GetMainWnd()));
    auto* child = main != nullptr ? dynamic_cast<afxFrameWnd*>(afxWnd::FromHandlePermanent(main->GetInterviewChild()))
                                  : nullptr;
    return child != nullptr ? dynamic_cast<ztrView*>(child->GetActiveView()) : nullptr;
  }
  // The tips' owner of a window: the frame above it.
  static zwdFlyover* FlyoverOf(HWND window) {
    afxWnd* owner = afxWnd::FromHandlePermanent(GetFlyoverOwner(window));
    if (auto* frame = dynamic_cast<zwdFrame*>(owner)) return frame->GetFlyover();
    if (auto* main = dynamic_cast<zafMDIFrameWnd*>(owner)) return main->GetFlyover();
    return nullptr;
  }
  // The field keys the question page on show asks for.
  std::vector<std::string> AskedFields() {
    std::vector<std::string> keys;
    char buffer[zbsId8::kSize + 1];
    ztrView* view = InterviewView();
    auto* component = view != nullptr ? dynamic_cast<ztrInterviewComponent*>(view->GetComponent()) : nullptr;
    zinScreen* page = component != nullptr && component->GetHandler() != nullptr
                          ? component->GetHandler()->GetQuestionScreen()
                          : nullptr;
    for (std::uint16_t i = 0; page != nullptr && i < page->GetItemCount(); ++i)
      if (ztfFieldReference* bound = page->GetItem(i)->GetBoundField(); bound != nullptr)
        keys.push_back(bound->GetFieldKey().GetText(buffer));
    return keys;
  }
  // A new copy of the form in the return's current form set; null when it
  // cannot be made.
  ztfForm* NewForm(const char* name) {
    auto* set = dynamic_cast<ztfFormSet*>(Document()->GetFormSet());
    zbsStatus status = 0;
    ztfForm* form = set != nullptr ? ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(name), 0, 0)) : nullptr;
    return status == 0 ? form : nullptr;
  }
  // The number of the form's field; 0 when it has none of that name.
  static std::uint16_t Field(ztfForm* form, const char* name) {
    zbsStatus status = 0;
    const std::uint16_t field = form->FindFieldNumber(zbsId8(name), &status);
    return status == 0 ? field : 0;
  }
  // Starts on a new return, shown in the interview.
  void StartInInterview() {
    ASSERT_TRUE(Start({}));
    Run();
    ASSERT_NE(Document(), nullptr);
    ASSERT_NE(Base(), nullptr);
    if (Shown() == 0) Command(ztr::kCmdResumeInterview);
    ASSERT_NE(Shown(), 0) << "the new return shows in the interview";
    ASSERT_NE(GetInterviewModeValue(Document()), 0);
  }
};

// The Review step on a new return (no last name yet) walks the set's
// reviews, the help library's review index: the walk starts in "Errors and
// missing entries" and stops at the missing last name.
TEST_F(InterviewSwitchTest, TheReviewStepWalksErrorsToTheMissingLastName) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  ztrView* view = InterviewView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->ShowScreen(99), 0);
  Run();
  auto* review = dynamic_cast<ztrReviewComponent*>(view->GetComponent());
  ASSERT_NE(review, nullptr);
  ztrReviewWalker* walker = review->GetReviewWalker();
  ASSERT_NE(walker, nullptr);
  ASSERT_EQ(walker->GetItemCount(), 2);
  EXPECT_EQ(walker->GetCurrentIndex(), 0);
  ztfTreeNode* item = walker->GetCurrentItem();
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->GetNameText().GetText(), "ERRORS");
  std::vector<std::string> stops;
  for (int n = 0; n < 40 && !walker->IsDone() && walker->GetCurrentIndex() == 0; ++n) {
    ztfTreeNode* node = walker->GetCurrentNode();
    stops.push_back(view->GetTopicHeading() + " | " +
                    (node != nullptr && node->GetNameText().GetText() != nullptr ? node->GetNameText().GetText() : ""));
    ::SendMessage(view->GetPaneWindow(), WM_COMMAND, ztr::kCmdNext, 0);
    Run();
  }
  // The print button's tip tells what it prints: this screen or a report
  // of the review (text 335 of the navigation library).
  HWND print = ::GetDlgItem(view->GetPaneWindow(), ztr::kCmdReviewPrint);
  ASSERT_NE(print, nullptr);
  zwdFlyover* tips = FlyoverOf(print);
  ASSERT_NE(tips, nullptr);
  const zwdFlyoverTool* tip = nullptr;
  for (const auto& tool : tips->GetTools())
    if (tool->window == print) tip = tool.get();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->textId, ztr::kIdsPrintScreen);
  // Each stop of the item is a missing entry of the return, in page order.
  bool lastName = false;
  for (const std::string& stop : stops)
    lastName = lastName || stop.rfind("Enter your last name as shown on your social security card.", 0) == 0;
  EXPECT_TRUE(lastName) << ::testing::PrintToString(stops);
}

// Last year's return found in the folder that stands for drive C (its
// TAX97 folder, as last year's program installed it) is listed by the
// Start step's screen of last year's returns; Transfer brings it into the
// new return and the step goes on to the forms that received it, Form 1040
// first, shown beside the list.
TEST_F(InterviewSwitchTest, LastYearsReturnFoundOnDriveCArrivesThroughTheStartStep) {
  const fs::path drive = root / "drivec";
  fs::create_directories(drive / "TAX97");
  fs::copy_file(SAMPLE_1997, drive / "TAX97" / "SMITH.TAX");
  WriteIni("[Cache]\nBuild=Yes\n[PriorYear]\nDriveC=" + drive.string() + "\n");
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  ztrView* view = InterviewView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->ShowScreen(10115), 0);
  Run();
  auto item = [&] {
    auto* host = dynamic_cast<ztrScreenHost*>(view->GetComponent());
    return host != nullptr ? host->GetItem() : nullptr;
  };
  ASSERT_NE(item(), nullptr);
  HWND found = item()->FindControl(ztr::kListPriorYear);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(::SendMessage(found, LB_GETCOUNT, 0, 0), 1);
  char name[64] = {};
  ::SendMessage(found, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(name));
  EXPECT_STREQ(name, "SMITH.TAX");

  view->SendMessage(WM_COMMAND, MAKEWPARAM(ztr::kCmdTransfer, BN_CLICKED), 0);
  Run();
  EXPECT_EQ(Text("FNAME"), "John Q.");
  EXPECT_TRUE(Document()->IsModified());
  ASSERT_EQ(Shown(), ztr::kScreenTransferred);
  ASSERT_NE(item(), nullptr);
  HWND forms = item()->FindControl(ztr::kListTransferred);
  ASSERT_NE(forms, nullptr);
  EXPECT_GE(::SendMessage(forms, LB_GETCOUNT, 0, 0), 5);  // Form 1040, two W-2s, the payers, Schedules C and D
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Run();
  HBITMAP picture = wxCaptureWindow(view->m_hWnd);
  ASSERT_NE(picture, nullptr);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/import/start_transferred.pgm");
  EXPECT_TRUE(wgSaveBitmapPng(picture, CALVARIN_BUILD_DIR "/import_start_transferred.png"));
  DeleteObject(picture);
}

TEST_F(InterviewSwitchTest, GoToFormsAndBackReturnToTheSameScreen) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  // A screen of the Import step, away from the first one.
  Command(21041);
  const std::uint16_t screen = Shown();
  ASSERT_NE(screen, 0);
  ASSERT_EQ(Document()->GetFormSet()->GetActiveForm(), nullptr);

  // The interview view becomes the main window's current window when the
  // user clicks it, and is forgotten with it.
  auto* main = dynamic_cast<ztpMainFrame*>(afxWnd::FromHandlePermanent(app->GetMainWnd()));
  ASSERT_NE(main, nullptr);
  auto* child = dynamic_cast<afxFrameWnd*>(afxWnd::FromHandlePermanent(main->GetInterviewChild()));
  ASSERT_NE(child, nullptr);
  auto* interview = dynamic_cast<zwdView*>(child->GetActiveView());
  ASSERT_NE(interview, nullptr);
  zafActivation activation{Document(), interview, 1, nullptr, 0};
  ::SendMessage(main->GetSafeHwnd(), ZWM_ACTIVATEWINDOW, 1, reinterpret_cast<LPARAM>(&activation));
  ASSERT_EQ(main->GetCurrentWindow(), interview);
  Command(ztr::kCmdGoToForms);
  EXPECT_NE(main->GetCurrentWindow(), interview);
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(Base()->GetInterviewView(), nullptr);
  EXPECT_EQ(GetInterviewModeValue(Document()), 0);
  EXPECT_EQ(GetInterviewStartName(Document()), Document()->GetCurrentFormSetName());
  // No form was active: the main form shows, in a frame with both buttons.
  EXPECT_EQ(FormWindows(), std::vector<ztfForm*>{ztfForm::AsForm(Document()->GetMainForm())});
  ztrBackToInterviewFrame* frame = FirstFormFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->GetButtonBar(), nullptr);
  EXPECT_EQ(frame->GetButtonBar()->GetButtonCount(), 2u);

  Command(ztr::kCmdGoBackToInterview);
  EXPECT_EQ(Shown(), screen);
  EXPECT_NE(GetInterviewModeValue(Document()), 0);
  EXPECT_FALSE(Base()->IsBusyDialogShown());
  // The interview closed the form windows when it opened.
  EXPECT_TRUE(FormWindows().empty());
  // Going to the forms twice is nothing new the second time.
  Command(ztr::kCmdGoToForms);
  EXPECT_EQ(Base()->LeaveInterview(true), ztr::kUnavailable);
}

TEST_F(InterviewSwitchTest, LeftElsewhereWithoutAFieldTakesTheStartScreen) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  Command(ztr::kCmdGoToForms);
  ASSERT_EQ(Shown(), 0);
  // As if the interview had been left from another return: the saved screen
  // is not resumed, and with no field selected Guide Me is not taken.
  ASSERT_EQ(SetInterviewStartName(Document(), "ELSEWHERE"), 0);
  ztfFormSetBase* set = Document()->GetFormSet();
  set->SetActiveForm(nullptr);
  EXPECT_FALSE(Base()->CanGuideMe());
  Command(ztr::kCmdGoBackToInterview);
  std::uint16_t first = 0;
  std::string name;
  GetInterviewScreen1(&first, &name, Document());
  // The federal interview's start, on its first question.
  EXPECT_EQ(first, ztr::kScreenFederalInterview);
  EXPECT_EQ(name, Document()->GetCurrentFormSetName());
  EXPECT_EQ(Shown(), ztr::kScreenFederalInterview);
  ASSERT_NE(InterviewView(), nullptr);
  EXPECT_EQ(InterviewView()->GetTopicHeading(), "Your name and social security number");
}

// Guide Me from an input field of each form of the default library that
// the interview asks about: the interview opens on the question page that
// asks for that very field (of that copy of the form).
TEST_F(InterviewSwitchTest, GuideMeFromAFieldOfEachFormLandsOnItsQuestion) {
  struct Case {
    const char* form;
    const char* field;
    const char* page;
  };
  const Case cases[] = {
      {"F1040", "L10", "Other income"},          {"W2", "BOX1", "Form W-2 amounts"},
      {"F1099INT", "BOX1", "Form 1099-INT"},     {"F1099DIV", "BOX1A", "Form 1099-DIV"},
      {"F1099R", "BOX1", "Form 1099-R"},         {"SCHA", "L5", "Taxes you paid"},
      {"SCHB", "L3", "Other interest"},          {"SCHC", "L1", "Income"},
      {"SCHD", "L4", "Short-term sales"},        {"SCHSE", "L1", "Schedule SE"},
  };
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + "." + c.field);
    Command(ztr::kCmdGoToForms);
    ASSERT_EQ(Shown(), 0);
    auto* set = dynamic_cast<ztfFormSet*>(Document()->GetFormSet());
    ASSERT_NE(set, nullptr);
    zbsStatus status = 0;
    ztfFormSetMember* member = set->FindFormByName(zbsId8(c.form));
    if (member == nullptr) member = set->CreateFormCopy(&status, zbsId8(c.form), 0, 0);
    ztfForm* form = ztfForm::AsForm(member);
    ASSERT_EQ(status, 0);
    ASSERT_NE(form, nullptr);
    const std::uint16_t field = form->FindFieldNumber(zbsId8(c.field), &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(field, 0);
    set->SetActiveForm(form);
    form->SetCurrentField(field, 0);
    ASSERT_TRUE(Base()->CanGuideMe());

    Command(ztr::kCmdGuideMe);
    EXPECT_EQ(Shown(), ztr::kScreenFederalInterview);
    EXPECT_FALSE(Base()->IsBusyDialogShown());
    ASSERT_NE(InterviewView(), nullptr);
    EXPECT_EQ(InterviewView()->GetTopicHeading(), c.page);
    const std::vector<std::string> asked = AskedFields();
    EXPECT_NE(std::find(asked.begin(), asked.end(), c.field), asked.end());
    // The pages on the way were passed unseen: nothing asked the user.
    EXPECT_TRUE(boxes.empty());
  }
}

// Forms in Use while the interview shows: OK leaves the interview for the
// forms and opens the window of the form the user chose.
TEST_F(InterviewSwitchTest, FormsInUseLeavesTheInterviewForTheChosenForm) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  auto* set = dynamic_cast<ztfFormSet*>(Document()->GetFormSet());
  ASSERT_NE(set, nullptr);
  zbsStatus status = 0;
  ztfForm* wages = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("W2"), 0, 0));
  ASSERT_EQ(status, 0);
  ASSERT_NE(wages, nullptr);
  ASSERT_EQ(testsupport::StoreNumber(wages, wages->FindFieldNumber(zbsId8("BOX1"), &status), 0, 45000), 0);
  bool listed = false;
  responder.AnswerWith(ztfDocCmd::kFormsInUseTemplate, [&](HWND dialog) {
    HWND list = ::GetDlgItem(dialog, ztfDocCmd::kFormsInUseList);
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      if (::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) != reinterpret_cast<LRESULT>(wages)) continue;
      listed = true;
      ::SendMessage(list, LB_SETSEL, 1, i);
    }
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  });
  Command(ztfDocCmd::kFormsInUse);
  EXPECT_TRUE(listed);
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(GetInterviewModeValue(Document()), 0);
  EXPECT_EQ(FormWindows(), std::vector<ztfForm*>{wages});
}

// While the federal interview shows, going to the question of a field (as
// My Tax Data's "Interview" does) is the interview's own move: it lands on
// the page that asks for the field, with no busy dialog.
TEST_F(InterviewSwitchTest, TheShownInterviewGoesToTheQuestionOfAField) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  ztfForm* interest = NewForm("F1099INT");
  ztfForm* wages = NewForm("W2");
  ASSERT_NE(interest, nullptr);
  ASSERT_NE(wages, nullptr);
  ASSERT_EQ(Base()->GoToInterviewItem(interest, Field(interest, "BOX1"), 0), 0);
  Run();
  ASSERT_EQ(Shown(), ztr::kScreenFederalInterview);
  ASSERT_NE(InterviewView(), nullptr);
  ASSERT_EQ(InterviewView()->GetComponent()->GetKind(), 2);
  EXPECT_EQ(InterviewView()->GetTopicHeading(), "Form 1099-INT");

  // Now from inside the interview.
  EXPECT_EQ(Base()->GoToInterviewItem(wages, Field(wages, "BOX1"), 0), 0);
  Run();
  EXPECT_EQ(InterviewView()->GetTopicHeading(), "Form W-2 amounts");
  EXPECT_FALSE(Base()->IsBusyDialogShown());
  const std::vector<std::string> asked = AskedFields();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "BOX1"), asked.end());
}

// A save keeps the interview's place in the return: the item group of the
// questions on show writes its state into its entry of the return before
// the return is written, so that the saved return goes on there.
TEST_F(InterviewSwitchTest, SavingKeepsTheInterviewsPlaceInTheReturn) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  ztfForm* wages = NewForm("W2");
  ASSERT_NE(wages, nullptr);
  ASSERT_EQ(Base()->GoToInterviewItem(wages, Field(wages, "BOX1"), 0), 0);
  Run();
  auto* component = dynamic_cast<ztrInterviewComponent*>(InterviewView()->GetComponent());
  ASSERT_NE(component, nullptr);
  ASSERT_NE(component->GetHandler(), nullptr);
  ztfItemGroup* group = component->GetHandler()->GetItemGroup();
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(group->GetEntry() == nullptr || !group->GetEntry()->HasFirst()) << "kept before the save";

  zbsStatus status = 0;
  const std::string path = (root / "returns" / "kept.tax").string();
  {
    zbsOutFileStream out(&status, path.c_str(), zbsStream::kBinary | zbsStream::kOutput, zbsFile::kCreate);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(Document()->SaveToStream(&out), 0);
    ASSERT_EQ(out.Flush(), 0);
  }
  ASSERT_NE(group->GetEntry(), nullptr);
  EXPECT_TRUE(group->GetEntry()->HasFirst());
  EXPECT_NE(group->GetEntry()->GetFirstState().GetLength(), 0u);
  // The page stays as it was.
  EXPECT_EQ(InterviewView()->GetTopicHeading(), "Form W-2 amounts");
}

// A return saved on a question page opens again on that page: the program
// started on the saved file shows the interview on the W-2 amounts, asking
// for box 1.
TEST_F(InterviewSwitchTest, AReturnSavedOnAQuestionOpensAgainOnIt) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  ztfForm* wages = NewForm("W2");
  ASSERT_NE(wages, nullptr);
  ASSERT_EQ(Base()->GoToInterviewItem(wages, Field(wages, "BOX1"), 0), 0);
  Run();
  ASSERT_EQ(InterviewView()->GetTopicHeading(), "Form W-2 amounts");
  const fs::path path = root / "returns" / "place.tax";
  Document()->SetPathName(path.c_str());
  zbsStatus status = 0;
  ASSERT_TRUE(FindFileIO()->Save(&status, Document()));
  ASSERT_EQ(status, 0);
  Stop();

  ASSERT_TRUE(Start({path.string()}));
  Run();
  ASSERT_NE(Document(), nullptr);
  ASSERT_NE(Shown(), 0) << "the return opens in the interview";
  ASSERT_NE(InterviewView(), nullptr);
  EXPECT_EQ(InterviewView()->GetTopicHeading(), "Form W-2 amounts");
  const std::vector<std::string> asked = AskedFields();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "BOX1"), asked.end());
}

// The form beside the W-2 amounts page is edited in the interview's editing
// context: box 1's amount selected and typed over reaches the W-2.
TEST_F(InterviewSwitchTest, TypingOverAnAmountOnTheFormBesideTheQuestionsReachesTheForm) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  ztfForm* wages = NewForm("W2");
  ASSERT_NE(wages, nullptr);
  const std::uint16_t box1 = Field(wages, "BOX1");
  ASSERT_EQ(Base()->GoToInterviewItem(wages, box1, 0), 0);
  Run();
  ztrFormPane* pane = InterviewView()->GetFormPane();
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetHost(), nullptr);
  auto* view = dynamic_cast<zweFormView*>(pane->GetHost()->GetView());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetForm(), wages);
  ASSERT_NE(view->GetFormEditor(), nullptr);
  ASSERT_NE(dynamic_cast<ztrFieldEditContext*>(view->GetFormEditor()->GetFactory()), nullptr);
  for (const char* amount : {"45000", "50000"}) {
    ASSERT_EQ(view->SelectFieldAt(box1, 0, true, false), 0);
    Run();
    zweFieldEditor* open = view->GetFormEditor()->GetOpenEditor();
    ASSERT_NE(open, nullptr);
    ASSERT_NE(open->GetFocusWindow(), nullptr);
    HWND edit = open->GetFocusWindow()->m_hWnd;
    ::SetFocus(edit);
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    for (const char* c = amount; *c != '\0'; ++c) ::SendMessage(edit, WM_CHAR, static_cast<WPARAM>(*c), 1);
    Run();
    ::SendMessage(view->m_hWnd, kZweMsgEndEdit, 0, 0);
    Run();
    ztfValueEntry entry;
    zbsString text;
    ztfFieldLocator locator;
    locator.Attach(wages, nullptr);
    ASSERT_EQ(entry.Bind(text, &locator, box1, 0), 0);
    std::string shown = text.GetText() != nullptr ? text.GetText() : "";
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    EXPECT_EQ(shown, amount);
  }
}

// Jump To (the topic list's search, the topic list): the interview node of
// a topic shows its screen at that topic (the W-2 topic, whose first page
// asks for the employer).
TEST_F(InterviewSwitchTest, JumpingToATopicsNodeShowsItsQuestions) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  ztfForm* wages = NewForm("W2");
  ASSERT_NE(wages, nullptr);
  auto* bar = dynamic_cast<ztrStepBar*>(Base());
  ASSERT_NE(bar, nullptr);
  zbsStatus status = 0;
  ztrStepTree* steps = bar->GetStepTree(&status);
  ASSERT_NE(steps, nullptr);
  zinInterviewTree* tree = steps->GetInterviewTree(&status, ztr::kScreenFederalInterview, 1, Document()->GetFormSet());
  ASSERT_EQ(status, 0);
  ASSERT_NE(tree, nullptr);
  int found = 0;
  zinInterviewNode* node = tree->FindNodeForItem(&status, wages, Field(wages, "BOX1"), 0, &found, true);
  ASSERT_EQ(status, 0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Base()->GoToNode(node), 0);
  Run();
  EXPECT_EQ(Shown(), ztr::kScreenFederalInterview);
  ASSERT_NE(InterviewView(), nullptr);
  EXPECT_EQ(InterviewView()->GetTopicHeading(), "Form W-2");
}

// Leaving the interview with no active form opens the form that the pane
// beside the questions showed.
TEST_F(InterviewSwitchTest, LeavingTheInterviewOpensTheFormBesideTheQuestions) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  ztfForm* wages = NewForm("W2");
  ASSERT_NE(wages, nullptr);
  ASSERT_EQ(Base()->GoToInterviewItem(wages, Field(wages, "BOX1"), 0), 0);
  Run();
  ASSERT_NE(InterviewView(), nullptr);
  ASSERT_EQ(InterviewView()->GetFormPaneForm(), wages);
  Document()->GetFormSet()->SetActiveForm(nullptr);
  Command(ztr::kCmdGoToForms);
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(FormWindows(), std::vector<ztfForm*>{wages});
}

TEST_F(InterviewSwitchTest, ClosingTheLastFormWindowGoesBackToTheInterview) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  Command(21041);
  const std::uint16_t screen = Shown();
  Command(ztr::kCmdGoToForms);
  ztrBackToInterviewFrame* frame = FirstFormFrame();
  ASSERT_NE(frame, nullptr);
  // One of two windows closes alone.
  ztfFormBase* second = nullptr;
  for (std::uint16_t i = 0; i < Document()->GetFormSet()->GetFormCount() && second == nullptr; ++i) {
    ztfFormBase* form = dynamic_cast<ztfFormBase*>(Document()->GetFormSet()->GetFormAt(i));
    if (form != nullptr && form != Document()->GetMainForm()) second = form;
  }
  if (second != nullptr) {
    ASSERT_EQ(Document()->ShowForm(second, 0, 0), 0);
    Run();
    ASSERT_EQ(FormWindows().size(), 2u);
    ::SendMessage(FirstFormFrame()->m_hWnd, WM_COMMAND, ztrBackToInterviewFrame::kCmdClose, 0);
    Run();
    EXPECT_EQ(FormWindows().size(), 1u);
    EXPECT_EQ(Shown(), 0);
  }
  // The last one asks for the interview before it goes (its button
  // clicked).
  ::SendMessage(FirstFormFrame()->GetButtonBar()->GetButton(0)->m_hWnd, BM_CLICK, 0, 0);
  Run();
  EXPECT_TRUE(FormWindows().empty());
  EXPECT_EQ(Shown(), screen);
}

TEST_F(InterviewSwitchTest, ClickSoundTogglesFromTheDefault) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  EXPECT_TRUE(Base()->IsMediaClickOn());
  Command(ztr::kCmdToggleClickSound);
  EXPECT_EQ(Read("Media", "CLICK"), "0");
  EXPECT_FALSE(Base()->IsMediaClickOn());
  Command(ztr::kCmdToggleClickSound);
  EXPECT_EQ(Read("Media", "CLICK"), "1");
}

TEST_F(InterviewSwitchTest, TheTaxSummaryStaysOpenWhenTheInterviewOpens) {
  ASSERT_NO_FATAL_FAILURE(StartInInterview());
  Command(ztr::kCmdGoToForms);
  Command(ztfDocCmd::kTaxSummary);
  auto* target = dynamic_cast<ztfTaxSummaryTarget*>(Document()->GetTargets()->FindTarget(ztfTaxSummaryTarget::kName));
  ASSERT_NE(target, nullptr);
  ASSERT_NE(target->GetWindow(), nullptr);
  auto* summary = dynamic_cast<ztrTaxSummaryDialog*>(target->GetWindow());
  ASSERT_NE(summary, nullptr);
  HWND window = summary->GetSafeHwnd();
  ASSERT_NE(dynamic_cast<ztrSummaryFormView*>(summary->GetView()), nullptr);
  HWND view = summary->GetView()->GetSafeHwnd();
  char title[64] = {};
  ::GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Tax Summary");
  EXPECT_EQ(::SendMessage(view, ztr::kMsgInterviewOpening, 0, 0), 1);

  Command(ztr::kCmdGoBackToInterview);
  EXPECT_NE(Shown(), 0);
  EXPECT_TRUE(::IsWindow(window));
}

// The default library with its interview turned off: one button.
using WithoutInterviewTest = producttest::StartupTest;
TEST_F(WithoutInterviewTest, AFormWindowOfAReturnWithoutInterviewHasOnlyTheCloseButton) {
  ASSERT_EQ(CompileInterviewLibrary(root / "program" / "library", false), "");
  WriteIni("[Cache]\nBuild=Yes\n");
  ASSERT_TRUE(Start({}));
  auto* document = dynamic_cast<ztfDocument*>(app->GetActiveDocument());
  ASSERT_NE(document, nullptr);
  ASSERT_FALSE(document->GetFormWindows().empty());
  afxView* view = document->GetFormWindows().front();
  auto* frame = dynamic_cast<ztrBackToInterviewFrame*>(afxWnd::FromHandlePermanent(::GetParent(view->m_hWnd)));
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->GetButtonBar(), nullptr);
  EXPECT_EQ(frame->GetButtonBar()->GetButtonCount(), 1u);
  // The bar runs across the top; the form lies below it.
  RECT bar{};
  RECT form{};
  RECT client{};
  ::GetWindowRect(frame->GetButtonBar()->m_hWnd, &bar);
  ::GetWindowRect(view->m_hWnd, &form);
  frame->GetClientRect(&client);
  EXPECT_EQ(bar.bottom - bar.top, ztrButtonBar::kHeight);
  EXPECT_EQ(bar.right - bar.left, client.right);
  EXPECT_GE(form.top, bar.bottom);
  EXPECT_GT(form.bottom - form.top, client.bottom / 2);
  GetCmdBaseTarget()->ShowBusyDialog();
  EXPECT_TRUE(GetCmdBaseTarget()->IsBusyDialogShown());
  GetCmdBaseTarget()->HideBusyDialog();
  // Without an interview, Go back to Interview does nothing.
  ::SendMessage(app->GetMainWnd(), WM_COMMAND, ztr::kCmdGoBackToInterview, 0);
  EXPECT_EQ(GetCmdBaseTarget()->GetInterviewView(), nullptr);
}

}  // namespace
