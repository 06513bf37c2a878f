// Filing a return in the started program against the project's filing
// server in this process: File > File Electronically leads through the
// filing check and the state-order screen to the send screen, the federal
// return alone is sent, and the status check shows the tax authority's
// answer. An accepted return stays filed when it is opened again and its
// filed copy is kept for its owner only; a rejected one leads back to the
// send screen. Nothing of the taxpayer's number reaches stderr and no
// temporary file is left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "efile/filing/zcmEFileCmd.h"
#include "efile/filing/zcmEFileDialogs.h"
#include "efile/filing/zcmEFileSendStep.h"
#include "efile/filing/zcmEFileStatusStep.h"
#include "interviewui/resources/ztrTextPushButton.h"
#include "efile/filing/zcmEFileSteps.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/filing/zefTaxDocumentFiling.h"
#include "efile/filing/zefTransmissionManager.h"
#include "efile/online/zefProgressDialog.h"
#include "foundation/clock.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrFilingStepRecord.h"
#include "interviewui/questions/ztrEditWnd.h"
#include "interviewui/steps/ztrStepCmd.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/view/ztrTextPane.h"
#include "interviewui/view/ztrView.h"
#include "platform/wincore/wincore.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafMessages.h"
#include "shell/product/ztpMainFrame.h"
#include "tests/shell/product/startup_fixture.h"
#include "tests/support/picture_compare.h"
#include "toolkit/zwdLine.h"
#include "toolkit/zwdShared.h"
#include "tools/efileserver/efsServer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSsn = "123-45-6789";
// The filing server's clock: replies dated March 1, 1999, noon.
constexpr std::int64_t kServerNow = 920289600;

// The server's date as a date box shows it ("03/01/1999" in the local time).
std::string ServerDate() {
  const std::time_t now = static_cast<std::time_t>(kServerNow);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  return std::string(text, std::strftime(text, sizeof text, "%m/%d/%Y", &local));
}

class EFileEndToEnd : public producttest::StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(root / "tmp");
    efsOptions options;
    options.stateDir = (root / "server").string();
    // The replies' date: the status screen's picture.
    options.clock = [] { return kServerNow; };
    ASSERT_EQ(server.Start(options), 0);
    const std::string base = server.GetBaseUrl();
    WriteIni("[Cache]\nBuild=Yes\n[OnLine]\nTrustedRoot=" + (root / "server" / "ca.der").string() + "\nEFURL=" + base +
             "/prod98/cgi/\nVOLUME CHECK=" + base + "/etx.ctl\n");
    std::ofstream(root / "config" / "calvarin" / "hvtic.ini") << "[Transfer]\nStallSeconds=2\n";
    // The new return lacks its filing status: the review before filing
    // asks, and these filings go on ("File Anyway", the second button).
    answerBox = [](HWND box, const std::string& text) {
      if (text != zefProductText(zcmEFileSendStep::kIdsReviewFirst)) return false;
      SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + 1, BN_CLICKED), 0);
      return true;
    };
  }
  void TearDown() override {
    StartupTest::TearDown();
    server.Stop();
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
  // The interview view in the main window's interview child.
  ztrView* ScreenView() {
    auto* main = dynamic_cast<ztpMainFrame*>(afxWnd::FromHandlePermanent(app->GetMainWnd()));
    auto* child = main != nullptr ? dynamic_cast<afxFrameWnd*>(afxWnd::FromHandlePermanent(main->GetInterviewChild()))
                                  : nullptr;
    return child != nullptr ? dynamic_cast<ztrView*>(child->GetActiveView()) : nullptr;
  }
  // A click on the button of the screen shown.
  void Press(UINT id) {
    ztrView* view = ScreenView();
    ASSERT_NE(view, nullptr);
    ::SendMessage(view->GetSafeHwnd(), WM_COMMAND, id, 0);
    Run();
  }
  ztfDocument* Document() { return dynamic_cast<ztfDocument*>(app->GetActiveDocument()); }
  ztrInterviewView* View() {
    ztrCmdBase* base = GetCmdBaseTarget();
    return base != nullptr ? base->GetInterviewView() : nullptr;
  }
  // The screen the interview shows; 0 while it is closed.
  std::uint16_t Shown() { return View() != nullptr ? View()->GetCurrentScreen() : 0; }
  // The command object of the screen shown.
  template <class T>
  T* Item() {
    ztrView* view = ScreenView();
    auto* host = view != nullptr ? dynamic_cast<ztrScreenHost*>(view->GetComponent()) : nullptr;
    return host != nullptr ? dynamic_cast<T*>(host->GetItem()) : nullptr;
  }
  std::uint32_t FederalState() {
    zbsStatus status = 0;
    return FindEFileReply(&status, Document()->GetTaxReturn(), Document()->GetMainFormSetName());
  }
  // A text of the type into a field of Form 1040.
  void StoreText(const char* field, std::uint8_t type, const char* text) {
    ztfForm* form = MainForm();
    ASSERT_NE(form, nullptr);
    zbsStatus st = 0;
    const std::uint16_t number = form->FindFieldNumber(zbsId8(field), &st);
    zfdValueCell* cell = AllocValueCell();
    ASSERT_NE(cell, nullptr);
    cell->Zero();
    ASSERT_EQ(cell->SetText(type, text, 0, zfd::kDefaultHeap), 0) << field;
    ASSERT_EQ(form->StoreValue(number, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0) << field;
  }
  // The federal form set's form of that name (copy 0), made when `make`.
  ztfForm* FilingForm(const char* name, bool make) {
    ztfFormSetBase* set = Document()->GetTaxReturn()->FindFormSet(Document()->GetMainFormSetName().c_str());
    ztfForm* form = ztfFormSet::FindNamedForm(set, zbsId8(name));
    auto* federal = dynamic_cast<ztfFormSet*>(set);
    if (form == nullptr && make && federal != nullptr) {
      zbsStatus st = 0;
      form = ztfForm::AsForm(federal->CreateFormCopy(&st, zbsId8(name), 0, 1));
      EXPECT_EQ(st, 0);
    }
    return form;
  }
  // The field's value in the form's plain text ("" when it holds none).
  std::string FieldText(ztfForm* form, const char* field) {
    if (form == nullptr) return "<no form>";
    zbsStatus st = 0;
    zfdValueCell* cell = form->GetValueCellByKey(&st, zbsId8(field), 0, false);
    if (cell == nullptr) return "";
    zbsString text;
    const bool read = st == 0 && cell->Format(text, 3) == 0;
    cell->Release();
    FreeValueCell(cell);
    return read ? std::string(text.GetText()) : "<unreadable>";
  }
  // Files not folders: what is left in $TMPDIR.
  std::string TmpListing() {
    std::string names;
    for (const auto& entry : fs::directory_iterator(root / "tmp"))
      if (!entry.is_directory()) names += entry.path().filename().string() + " ";
    return names;
  }

  // A new return with the taxpayer's name and number, saved under a name,
  // filed alone through the filing screens. Leaves the interview on the
  // screen after Send. `beforeSend` runs just before Send is pressed.
  void FileFederalOnly(const std::function<void()>& beforeSend = nullptr) {
    ASSERT_TRUE(Start({}));
    Run();
    ASSERT_NE(Document(), nullptr);
    if (Shown() == 0) Command(ztr::kCmdResumeInterview);
    ASSERT_NE(Shown(), 0) << "the new return shows in the interview";
    ASSERT_NO_FATAL_FAILURE(StoreText("SSN", zfd::kTypeSsn, kSsn));
    ASSERT_NO_FATAL_FAILURE(StoreText("FNAME", zfd::kTypeText, "ANN"));
    ASSERT_NO_FATAL_FAILURE(StoreText("LNAME", zfd::kTypeText, "LEE"));
    Document()->SetPathName(path.c_str());
    zbsStatus st = 0;
    ASSERT_TRUE(FindFileIO()->Save(&st, Document()));
    ASSERT_EQ(st, 0);

    Command(zcmEFile::kFileElectronically);
    ASSERT_EQ(Shown(), ztrFilingCheckStepCmd::kScreen);
    ASSERT_NO_FATAL_FAILURE(Press(ztrFilingCheckStepCmd::kCmdChecked));
    // The default library has no state return: the state-order screen.
    ASSERT_EQ(Shown(), 10542);
    ASSERT_NO_FATAL_FAILURE(Press(zcm::kCmdFederalOnly));
    ASSERT_EQ(Shown(), 10523);
    auto* send = Item<zcmEFileSendStep>();
    ASSERT_NE(send, nullptr);
    HWND list = send->FindControl(zcmEFileSendStep::kList);
    ASSERT_NE(list, nullptr);
    const auto& choices = send->GetChoices();
    LRESULT federal = LB_ERR;
    const LRESULT count = ::SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      const LRESULT index = ::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
      if (index >= 0 && static_cast<std::size_t>(index) < choices.size() &&
          choices[static_cast<std::size_t>(index)].kind == ztrFilingStepRecord::kFirstOnly)
        federal = i;
    }
    ASSERT_NE(federal, LB_ERR) << "the federal return alone is a choice";
    ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(federal), 0);
    send->OnChoiceChanged();
    EXPECT_EQ(GetEFileState(Document()), zefFiling::kFederalOnly);
    if (pictures) ExpectScreen("send_screen");
    boxes.clear();
    if (beforeSend) beforeSend();
    ASSERT_NO_FATAL_FAILURE(Press(zcmEFileSendStep::kCmdSend));
    EXPECT_EQ(server.GetSubmissions("123456789").size(), 1u) << testing::PrintToString(boxes);
    EXPECT_EQ(FederalState(), zefFiling::kStateReceived);
  }

  // The interview view as drawn, like its reference picture.
  void ExpectScreen(const std::string& name) {
    ztrView* view = ScreenView();
    ASSERT_NE(view, nullptr);
    Run();
    HBITMAP picture = wxCaptureWindow(view->GetSafeHwnd());
    ASSERT_NE(picture, nullptr);
    ExpectLikeReference(picture, CALVARIN_BUILD_DIR "/efile_" + name + ".png",
                        CALVARIN_TEST_DATA "/efile/" + name + ".png");
    DeleteObject(picture);
  }

  // A click on a tab of the status screen's tab bar.
  void ClickTab(zcmEFileStatusStep* status, std::uint32_t id) {
    ztrTabBar* bar = status->GetTabBar();
    ASSERT_NE(bar, nullptr);
    for (std::size_t i = 0; i < bar->GetTabCount(); ++i) {
      if (bar->GetTabId(i) != id) continue;
      const RECT r = bar->GetTabRect(static_cast<int>(i));
      const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      ::SendMessage(bar->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
      ::SendMessage(bar->m_hWnd, WM_LBUTTONUP, 0, at);
      Run();
      return;
    }
    FAIL() << "no tab " << id;
  }
  std::vector<std::uint32_t> TabIds(zcmEFileStatusStep* status) {
    std::vector<std::uint32_t> ids;
    if (ztrTabBar* bar = status->GetTabBar())
      for (std::size_t i = 0; i < bar->GetTabCount(); ++i) ids.push_back(bar->GetTabId(i));
    return ids;
  }

  // File > Check Electronic Filing Status, then the status screen's check.
  void CheckStatus() {
    Command(zcmEFile::kCheckStatus);
    ASSERT_EQ(Shown(), 10525);
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(Press(zcmEFileStatusStep::kCmdCheckStatus));
  }

  // Runs `look` once while the server holds a request of a filing or a
  // status check, then lets the request go. A window of the test's own
  // asks the server at each message pass of the transfer's wait, posting
  // itself again while the request has not come; the window system's poll,
  // which a progress window's update runs once the filing or check is
  // under way, posts it first (message boxes before that stay idle).
  struct HeldRequestWatch {
    HWND window = nullptr;
    wcPollHook previous;
    bool held = false;
  };
  std::unique_ptr<HeldRequestWatch> WhenHeld(std::function<void()> look) {
    static constexpr UINT kWatch = WM_USER + 0x155;
    auto watch = std::make_unique<HeldRequestWatch>();
    HeldRequestWatch* w = watch.get();
    // A class of its own each time: classes live as long as the window
    // system, and each holds its own `look`.
    static int made = 0;
    static std::vector<std::string> names;
    names.push_back("EFileHeldRequestWatch" + std::to_string(++made));
    WNDCLASS wc;
    wc.lpszClassName = names.back().c_str();
    wc.lpfnWndProc = [this, w, look = std::move(look)](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m != kWatch) return ::DefWindowProc(h, m, wp, lp);
      if (w->held) return 0;
      if (server.GetStalledCount() == 0) {
        if (zefGetFilingState().document != nullptr) ::PostMessage(h, kWatch, 0, 0);
        return 0;
      }
      w->held = true;
      look();
      server.ReleaseStalls();
      return 0;
    };
    if (::RegisterClass(&wc) == 0) return watch;
    w->window = ::CreateWindowEx(0, names.back().c_str(), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    w->previous = wcSetPollHook([w] {
      if (!w->held && w->window != nullptr && zefGetFilingState().document != nullptr)
        ::PostMessage(w->window, kWatch, 0, 0);
    });
    return watch;
  }
  void EndWatch(std::unique_ptr<HeldRequestWatch> watch) {
    wcSetPollHook(std::move(watch->previous));
    if (watch->window != nullptr) ::DestroyWindow(watch->window);
  }

  efsServer server;
  testsupport::ScopedEnv data{"XDG_DATA_HOME", (root / "data").c_str()};
  testsupport::ScopedEnv tmpdir{"TMPDIR", (root / "tmp").c_str()};
  fs::path path{root / "returns" / "ann.tax"};
  // The send and status screens are compared with their pictures.
  bool pictures = false;
};

TEST_F(EFileEndToEnd, TheFederalReturnIsFiledAndAccepted) {
  testing::internal::CaptureStderr();
  pictures = true;
  ASSERT_NO_FATAL_FAILURE(FileFederalOnly());
  ASSERT_NO_FATAL_FAILURE(CheckStatus());
  ASSERT_EQ(Shown(), 10525);
  ExpectScreen("status_screen");
  // The tax authority's answer: the return was accepted on the server's date.
  EXPECT_EQ(FederalState(), zefFiling::kStateCoded);
  zefTaxDocumentFiling filing(Document());
  EXPECT_NE(zcmEFileStatusStep::TabText(filing, zcmEFileStatusStep::kTabReplies)
                .find("Your return was accepted by the tax authority."),
            std::string::npos);
  EXPECT_EQ(server.GetSubmissions("123456789").size(), 1u);
  // No notices of the filing service: no tab for them.
  auto* status = Item<zcmEFileStatusStep>();
  ASSERT_NE(status, nullptr);
  EXPECT_FALSE(status->IsNoticesTabShown());
  for (const auto& tab : status->GetTabs()) EXPECT_NE(tab.command, zcmEFileStatusStep::kTabNotices);
  // The messages show in the screen's text pane; the status can be printed.
  ASSERT_NE(status->GetMessagePane(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(status->GetMessagePane()->GetSafeHwnd()));
  EXPECT_EQ(status->FindControl(zcmEFileStatusStep::kMessagePane), status->GetMessagePane()->GetSafeHwnd());
  EXPECT_TRUE(::IsWindowEnabled(status->FindControl(zcmEFileStatusStep::kCmdPrint)));
  {
    // A one-pixel frame lies around the pane, in the screen's draw list.
    const zwdBorder* frame = status->GetMessageBorder();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->GetParent(), nullptr);
    EXPECT_EQ(frame->GetWidth(), 1);
    HWND pane = status->GetMessagePane()->GetSafeHwnd();
    RECT box{};
    ::GetWindowRect(pane, &box);
    POINT corner{box.left, box.top};
    ::ScreenToClient(::GetParent(pane), &corner);
    const RECT around = frame->ToRootCoords(frame->GetRect());
    EXPECT_EQ(around.left, corner.x - 1);
    EXPECT_EQ(around.top, corner.y - 1);
    EXPECT_EQ(around.right - around.left, box.right - box.left + 2);
    EXPECT_EQ(around.bottom - around.top, box.bottom - box.top + 2);
  }
  {
    // A text taller than the pane scrolls.
    HWND pane = status->GetMessagePane()->GetSafeHwnd();
    RECT client{};
    ::GetClientRect(pane, &client);
    int low = 0, high = 0;
    ::GetScrollRange(pane, SB_VERT, &low, &high);
    EXPECT_GT(status->GetMessagePane()->GetTextHeight(), 0);
    EXPECT_EQ(high > 0, status->GetMessagePane()->GetTextHeight() > client.bottom)
        << status->GetMessagePane()->GetTextHeight() << " in " << client.bottom;
  }

  // The accepted return shows Continue, also when the status screen opens
  // again.
  EXPECT_TRUE(status->HasRepliesPresent());
  EXPECT_TRUE(::IsWindowVisible(status->FindControl(zcmEFileStatusStep::kCmdFinish)));
  ASSERT_EQ(GetCmdBaseTarget()->GoToScreen(10539, nullptr), 0);
  Run();
  ASSERT_EQ(Shown(), 10539);
  Command(zcmEFile::kCheckStatus);
  ASSERT_EQ(Shown(), 10525);
  status = Item<zcmEFileStatusStep>();
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->HasRepliesPresent());
  EXPECT_TRUE(::IsWindowVisible(status->FindControl(zcmEFileStatusStep::kCmdFinish)));
  // Continue leads to the federal filing record, whose DCN and date boxes
  // edit Form 8453-OL's fields; the accepted filing wrote the number the
  // filing center gave and the date of the acceptance there.
  Press(zcmEFileStatusStep::kCmdFinish);
  ASSERT_EQ(Shown(), 10527);
  auto* record = Item<zcmEFileFieldStep>();
  ASSERT_NE(record, nullptr);
  for (const std::uint16_t box : {zcm::kDcnEntry, zcm::kAckDateEntry}) {
    ASSERT_NE(record->GetFieldEdit(box), nullptr) << box;
    EXPECT_TRUE(::IsWindowEnabled(record->GetFieldEdit(box)->m_hWnd)) << box;
  }
  {
    const zefEntityStatus* filed = FindEFileStatus(Document()->GetTaxReturn());
    ASSERT_NE(filed, nullptr);
    std::string dcn;
    ASSERT_EQ(filed->GetFormSetDcn(Document()->GetMainFormSetName(), &dcn), 0);
    EXPECT_EQ(dcn.size(), 14u) << dcn;
    EXPECT_EQ(record->GetFieldEdit(zcm::kDcnEntry)->GetWindowString(), dcn);
    EXPECT_EQ(record->GetFieldEdit(zcm::kAckDateEntry)->GetWindowString(), ServerDate());
  }

  // Shown again twelve hours after the check on the program's clock, the
  // status is current; a second later it is old and the screen offers to
  // check again.
  const zefEntityStatus* entity = FindEFileStatus(Document()->GetTaxReturn());
  ASSERT_NE(entity, nullptr);
  const std::time_t checked = entity->GetTimeStamp();
  const std::string offer = zefProductText(zcmEFileStatusStep::kIdsAskToCheck);
  for (const std::time_t age : {zcmEFile::kStaleSeconds, zcmEFile::kStaleSeconds + 1}) {
    SCOPED_TRACE(age);
    const std::time_t now = checked + age;
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    zbsClockOverride clock(zbsMakeClockReading(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                               local.tm_min, local.tm_sec));
    ASSERT_EQ(GetCmdBaseTarget()->GoToScreen(10539, nullptr), 0);
    Run();
    boxes.clear();
    Command(zcmEFile::kCheckStatus);
    ASSERT_EQ(Shown(), 10525);
    const bool offered = std::find(boxes.begin(), boxes.end(), offer) != boxes.end();
    EXPECT_EQ(offered, age > zcmEFile::kStaleSeconds) << testing::PrintToString(boxes);
  }

  // Sent to the status screen by the File menu's target (as its start-up
  // question does), the screen runs the check the target asked for.
  ASSERT_EQ(GetCmdBaseTarget()->GoToScreen(10539, nullptr), 0);
  Run();
  boxes.clear();
  Command(zcmEFile::kShowStatus);
  ASSERT_EQ(Shown(), 10525);
  auto* commands = dynamic_cast<zcmEFileCmd*>(app->GetTargetList()->FindTarget("zcmEFileCmd"));
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(commands->GetStatusShownFlag(), 0);
  EXPECT_EQ(boxes, std::vector<std::string>{zefProductText(zcmEFileStatusStep::kIdsCheckAgain)});

  // Opened again, the return is still filed, federal return alone.
  Stop();
  ASSERT_TRUE(Start({path.string()}));
  Run();
  ASSERT_NE(Document(), nullptr);
  EXPECT_EQ(FederalState(), zefFiling::kStateReceived) << "as the send saved it";
  EXPECT_EQ(GetEFileState(Document()), zefFiling::kFederalOnly);
  Stop();

  // The filed copy, for its owner only.
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(root / "data" / "calvarin" / zcm::kFiledFolder))
    copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 1u);
  struct stat info {};
  ASSERT_EQ(::stat(copies[0].c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("123456789"), std::string::npos) << err;
  EXPECT_EQ(err.find(kSsn), std::string::npos) << err;
  EXPECT_EQ(TmpListing(), "");
}

TEST_F(EFileEndToEnd, AFormAlreadyInTheReturnGetsTheNumberAndTheDateOfTheAcceptance) {
  // Form 8453-OL was opened before the return was sent, as the interview's
  // filing questions do: the accepted filing still writes onto it.
  ASSERT_NO_FATAL_FAILURE(FileFederalOnly([&] { ASSERT_NE(FilingForm("F8453OL", true), nullptr); }));
  ASSERT_NO_FATAL_FAILURE(CheckStatus());
  ASSERT_EQ(Shown(), 10525);
  ztfForm* form = FilingForm("F8453OL", false);
  ASSERT_NE(form, nullptr);
  std::string dcn;
  const zefEntityStatus* filed = FindEFileStatus(Document()->GetTaxReturn());
  ASSERT_NE(filed, nullptr);
  ASSERT_EQ(filed->GetFormSetDcn(Document()->GetMainFormSetName(), &dcn), 0);
  EXPECT_FALSE(dcn.empty());
  EXPECT_EQ(FieldText(form, "DCN"), dcn);
  EXPECT_EQ(FieldText(form, "ACKDATE"), ServerDate());
}

TEST_F(EFileEndToEnd, ACheckThatBringsNoticesShowsTheirListAndTab) {
  const std::string notice = "The filing service closes on October 15.";
  server.SetCsmText(notice);
  ASSERT_NO_FATAL_FAILURE(FileFederalOnly());
  int lists = 0;
  responder.AnswerWith(zcmReplyListDialog::kTemplate, [&](HWND dialog) {
    ++lists;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Command(zcmEFile::kCheckStatus);
  ASSERT_EQ(Shown(), 10525);
  auto* status = Item<zcmEFileStatusStep>();
  ASSERT_NE(status, nullptr);
  EXPECT_FALSE(status->IsNoticesTabShown());
  using Step = zcmEFileStatusStep;
  EXPECT_EQ(TabIds(status), (std::vector<std::uint32_t>{Step::kTabReplies, Step::kTabKept}));
  // The earlier replies are shown when the check brings the notices.
  ASSERT_NO_FATAL_FAILURE(ClickTab(status, Step::kTabKept));
  ASSERT_EQ(status->GetTabBar()->GetCurrentTabId(), Step::kTabKept);
  ASSERT_NO_FATAL_FAILURE(Press(zcmEFileStatusStep::kCmdCheckStatus));
  EXPECT_EQ(lists, 1);
  EXPECT_TRUE(status->IsNoticesTabShown());
  const auto& tabs = status->GetTabs();
  EXPECT_EQ(std::count_if(tabs.begin(), tabs.end(),
                          [](const auto& tab) { return tab.command == zcmEFileStatusStep::kTabNotices; }),
            1);
  // The notices tab stands at its place in the layout, between the other
  // two, and is the one chosen: its text is what the area shows.
  EXPECT_EQ(TabIds(status), (std::vector<std::uint32_t>{Step::kTabReplies, Step::kTabNotices, Step::kTabKept}));
  EXPECT_EQ(status->GetTabBar()->GetCurrentTabId(), Step::kTabNotices);
  EXPECT_NE(status->GetShownText().find(notice), std::string::npos) << status->GetShownText();
  // The tabs still choose their texts.
  ASSERT_NO_FATAL_FAILURE(ClickTab(status, Step::kTabReplies));
  EXPECT_EQ(status->GetTabBar()->GetCurrentTabId(), Step::kTabReplies);
  zefTaxDocumentFiling filing(Document());
  EXPECT_EQ(status->GetShownText(), Step::TabText(filing, Step::kTabReplies));
}

// A check that brings no notices chooses the replies tab, whichever tab was
// chosen before: the replies it shows stand under their own tab.
TEST_F(EFileEndToEnd, ACheckChoosesTheRepliesTab) {
  ASSERT_NO_FATAL_FAILURE(FileFederalOnly());
  Command(zcmEFile::kCheckStatus);
  ASSERT_EQ(Shown(), 10525);
  auto* status = Item<zcmEFileStatusStep>();
  ASSERT_NE(status, nullptr);
  using Step = zcmEFileStatusStep;
  ASSERT_NO_FATAL_FAILURE(ClickTab(status, Step::kTabKept));
  ASSERT_EQ(status->GetTabBar()->GetCurrentTabId(), Step::kTabKept);
  ASSERT_NO_FATAL_FAILURE(Press(Step::kCmdCheckStatus));
  EXPECT_EQ(status->GetTabBar()->GetCurrentTabId(), Step::kTabReplies);
  zefTaxDocumentFiling filing(Document());
  const std::string replies = Step::TabText(filing, Step::kTabReplies);
  EXPECT_NE(replies.find("Your return was accepted by the tax authority."), std::string::npos) << replies;
  EXPECT_EQ(status->GetShownText(), replies);
}

TEST_F(EFileEndToEnd, TheProgressWindowShowsWhileTheReturnIsSent) {
  // The submission is held by the server: while the program waits for it,
  // the progress window is up, on its Send step, and painted (nothing of it
  // waits for a paint); then the server lets the submission go.
  server.SetFault(efsRoute::kSubmit, efsFault::kStall);
  struct Seen {
    bool held = false, visible = false, painted = false;
    std::uint8_t step = 0;
    std::string statusLine;  // the title line of the step
  } seen;
  std::unique_ptr<HeldRequestWatch> watch;
  ASSERT_NO_FATAL_FAILURE(FileFederalOnly([&] {
    watch = WhenHeld([&] {
      seen.held = true;
      if (auto* progress = dynamic_cast<zcmEFileProgressDialog*>(zefGetFilingState().progress)) {
        HWND window = progress->GetSafeHwnd();
        seen.visible = ::IsWindowVisible(window) != 0;
        seen.painted = ::GetUpdateRect(window, nullptr, FALSE) == 0;
        seen.step = progress->GetStep();
        seen.statusLine = progress->GetStatusText();
      }
    });
  }));
  ASSERT_NE(watch, nullptr);
  EndWatch(std::move(watch));
  EXPECT_TRUE(seen.held);
  EXPECT_TRUE(seen.visible);
  EXPECT_TRUE(seen.painted);
  EXPECT_EQ(seen.step, 3);
  EXPECT_FALSE(seen.statusLine.empty());
  EXPECT_EQ(zefGetFilingState().progress, nullptr) << "closed once the return is sent";
}

TEST_F(EFileEndToEnd, TheStatusCheckShowsItsProgressWindowWhileItWaits) {
  ASSERT_NO_FATAL_FAILURE(FileFederalOnly());
  // The acknowledgements are held by the server: while the program waits,
  // a progress window says what it does; then the server lets them go.
  server.SetFault(efsRoute::kAck, efsFault::kStall);
  const std::string line = zefProductText(zcmEFileStatusStep::kIdsGettingStatus);
  bool held = false, shown = false;
  std::unique_ptr<HeldRequestWatch> watch = WhenHeld([&] {
    held = true;
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
      HWND text = ::GetDlgItem(w, zefProgressDialog::kStatus);
      shown = shown || (::IsWindowVisible(w) && text != nullptr && GetWindowTextString(text) == line);
    }
  });
  ASSERT_NO_FATAL_FAILURE(CheckStatus());
  EndWatch(std::move(watch));
  EXPECT_TRUE(held);
  EXPECT_TRUE(shown) << line;
  EXPECT_EQ(FederalState(), zefFiling::kStateCoded);
}

TEST_F(EFileEndToEnd, TheMailPageShowsItsClosingLinesOnTheFirstVisit) {
  // The E-File Worksheet is made when the page is first drawn: its closing
  // lines are figured before they are read, not left for the idle time.
  ASSERT_TRUE(Start({}));
  Run();
  ASSERT_NE(Document(), nullptr);
  if (Shown() == 0) Command(ztr::kCmdResumeInterview);
  ASSERT_NE(Shown(), 0);
  ASSERT_EQ(GetCmdBaseTarget()->GoToScreen(10532, nullptr), 0);
  ASSERT_EQ(Shown(), 10532);
  auto* mail = Item<zcmEFileMailStep>();
  ASSERT_NE(mail, nullptr);
  std::string texts;
  for (std::size_t i = 0; i < mail->GetTextCount(); ++i) texts += mail->GetText(i)->GetStyleOrDefault().GetText() + "|";
  EXPECT_NE(texts.find("Mail it to the filing service's address printed on Form 8453-OL."), std::string::npos) << texts;
  EXPECT_NE(texts.find("Mail it within three business days"), std::string::npos) << texts;
}

TEST_F(EFileEndToEnd, ARejectedReturnShowsItsErrorsAndLeadsBackToTheSendScreen) {
  server.SetOutcome(efsOutcome::kReject);
  ASSERT_NO_FATAL_FAILURE(FileFederalOnly());
  ASSERT_NO_FATAL_FAILURE(CheckStatus());
  // The question about the reset filing names each reject with its
  // solution; "Continue" leads to the send screen.
  const std::string errors[] = {"The SSN does not match the name on file.", "Check the SSN against your card.",
                                "The total payments do not match the withholding reported.",
                                "Check the amounts of your W-2 forms."};
  ASSERT_FALSE(boxes.empty());
  for (const std::string& error : errors) EXPECT_NE(boxes.back().find(error), std::string::npos) << error;
  EXPECT_EQ(Shown(), 10523);
  EXPECT_EQ(FederalState(), zefFiling::kStateNone);
  // The status screen shows the same rejects, not "nothing filed".
  Command(zcmEFile::kCheckStatus);
  ASSERT_EQ(Shown(), 10525);
  auto* status = Item<zcmEFileStatusStep>();
  ASSERT_NE(status, nullptr);
  for (const std::string& error : errors)
    EXPECT_NE(status->GetShownText().find(error), std::string::npos) << status->GetShownText();
  EXPECT_EQ(status->GetShownText().find(zefProductText(zcmEFileStatusStep::kIdsNothingFiled)), std::string::npos);
  // Nothing was acknowledged: Continue stays away.
  EXPECT_FALSE(status->HasRepliesPresent());
  EXPECT_FALSE(::IsWindowVisible(status->FindControl(zcmEFileStatusStep::kCmdFinish)));
  EXPECT_EQ(TmpListing(), "");
}

TEST_F(EFileEndToEnd, TheSentTimeStaysAndTheFirstCheckAsksNothing) {
  ASSERT_NO_FATAL_FAILURE(FileFederalOnly());
  const std::string sent = zcmEFileStatusStep::SentTimeText(Document());
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.find("  "), std::string::npos) << sent;
  // Right after the filing no check has run: nothing asks whether to check
  // again; the check leaves the sent time as it was.
  const std::string again = zefProductText(zcmEFileStatusStep::kIdsCheckAgain);
  ASSERT_NO_FATAL_FAILURE(CheckStatus());
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), again), 0) << testing::PrintToString(boxes);
  EXPECT_EQ(zcmEFileStatusStep::SentTimeText(Document()), sent);
  // A second check right after the first one asks.
  boxes.clear();
  ASSERT_NO_FATAL_FAILURE(Press(zcmEFileStatusStep::kCmdCheckStatus));
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), again), 1) << testing::PrintToString(boxes);

  // The main window keeps the program's name in its title while the
  // filing commands hold the product module as the resource source.
  HWND main = app->GetMainWnd();
  {
    zwdResourceModuleGuard product(GetModuleHandleByName("TPRW98.DLL"));
    ::SendMessage(main, ZWM_TITLECHANGED, 0, 0);
  }
  EXPECT_EQ(GetWindowTextString(main), "ann.tax - Calvarin");
}

TEST_F(EFileEndToEnd, FilingAnAcceptedReturnAgainSaysItWasAccepted) {
  ASSERT_NO_FATAL_FAILURE(FileFederalOnly());
  ASSERT_NO_FATAL_FAILURE(CheckStatus());
  boxes.clear();
  Command(zcmEFile::kFileElectronically);
  ASSERT_EQ(Shown(), ztrFilingCheckStepCmd::kScreen);
  ASSERT_NO_FATAL_FAILURE(Press(ztrFilingCheckStepCmd::kCmdChecked));
  ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find("accepted"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[0].find("rejected"), std::string::npos) << boxes[0];
  EXPECT_EQ(Shown(), 10501);
  EXPECT_EQ(server.GetSubmissions("123456789").size(), 1u) << "nothing sent again";
}

}  // namespace
