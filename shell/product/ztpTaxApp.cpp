#include "shell/product/ztpTaxApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "calc/zCalcQueue.h"
#include "calc/zCalcScriptContext.h"
#include "efile/filing/zcmEFileCmd.h"
#include "efile/filing/zcmEFileSendStep.h"
#include "efile/filing/zcmEFileStatusStep.h"
#include "efile/filing/zcmEFileSteps.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/filing/zefFiledReturnCheck.h"
#include "efile/filing/zefTaxDocumentFiling.h"
#include "efile/online/zkcBrowserTarget.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfAllocationCmdTarget.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweFormWindows.h"
#include "foundation/alloc.h"
#include "foundation/clock.h"
#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsDirectory.h"
#include "help/viewer/zhpInstall.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/zcvEngineService.h"
#include "import/zimImportServices.h"
#include "interview/zinGroupItems.h"
#include "interview/zinInterviewItemManager.h"
#include "interview/zinScreen.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrStateReturnList.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/questions/ztrInterviewComponent.h"
#include "interviewui/resources/ztrFilingServices.h"
#include "interviewui/resources/ztrResourceLibrary.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/view/ztrInterviewFrame.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/view/ztrStepBar.h"
#include "interviewui/view/ztrStepTreeMap.h"
#include "interviewui/view/ztrView.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winini/profile.h"
#include "platform/winres/winres.h"
#include "printing/device/zflFormsPrintRun.h"
#include "printing/device/zwdListPrintSession.h"
#include "interviewui/resources/status.h"
#include "printing/jobs/status.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "printing/jobs/zflPrintCheckJob.h"
#include "printing/jobs/zflReviewReportPrint.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/zafCalculator.h"
#include "shell/app/ztfEngineCallbacks.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/app/ztpBusyWindow.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/app/ztpInitMsgMgr.h"
#include "shell/app/ztpSplash.h"
#include "shell/app/ztpVersionDetails.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafPalette.h"
#include "shell/framework/zafResString.h"
#include "shell/product/zafFontsInstalledTarget.h"
#include "shell/product/ztpDocument.h"
#include "shell/product/ztpFieldKindMapper.h"
#include "shell/product/ztpFileIO.h"
#include "shell/product/ztpFormPaneServices.h"
#include "shell/product/ztpImportStep.h"
#include "shell/product/ztpInterviewRules.h"
#include "shell/product/ztpMainFrame.h"
#include "shell/product/ztpOnlineService.h"
#include "shell/product/ztpPrintStatus.h"
#include "shell/product/ztpProductFactory.h"
#include "shell/product/ztpProductTargets.h"
#include "shell/product/ztpReturnType.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdPaletteHandlers.h"

namespace {

// The application's named targets after the file commands, in their order;
// the forms fonts beside the program are installed for the run time.
struct AppTargetSlot {
  const char* name;
  zafNamedTarget* (*make)();
};
constexpr AppTargetSlot kAppTargets[] = {
    {"zafCalculator", &zafMakeTarget<zafCalculator>},
    {"zafFontsInstalledTarget", &zafMakeTarget<zafFontsInstalledTarget, std::int16_t{0}, true>},
    {"zcmEFileCmd", &zafMakeTarget<zcmEFileCmd>},
    {"zkcBrowserTarget", &zafMakeTarget<ztpAppBrowserTarget>},
};

// The return of the active tax document, or null.
ztfTaxReturnBase* ActiveReturn() {
  ztfDocument* document = ztrActiveTaxDocument();
  ztfFormSetBase* set = document != nullptr ? document->GetFormSet() : nullptr;
  return set != nullptr ? set->GetReturn() : nullptr;
}

// What the e-file commands reach: the interview of the active return and
// its screens, the filing check of its current form set, and the filing
// status the return keeps (the start-up check and the print warning read
// the stored states).
class EFileServices : public zcmEFileServices {
 public:
  bool IsInterviewActive() override { return ::IsInterviewActive(nullptr); }
  bool CanFile() override {
    ztfDocument* document = ztrActiveTaxDocument();
    ztfFormSetBase* set = document != nullptr ? document->GetFormSet() : nullptr;
    if (set == nullptr) return false;
    zbsStatus status = 0;
    return EFileStatusCheck(set).CanFile(&status);
  }
  std::string GetMainFormSetName() override {
    zrnTaxReturnNavigation* navigation = zefTaxDocumentFiling::Navigation(ztrActiveTaxDocument());
    std::string name;
    if (navigation == nullptr || navigation->GetMainFormSetName(&name) != 0) name.clear();
    return name;
  }
  std::string GetEFileStatusText() override { return ::GetEFileStatusText(nullptr); }
  bool FindEFileReply(const std::string& key, std::uint32_t* state) override {
    zbsStatus status = 0;
    *state = ::FindEFileReply(&status, ActiveReturn(), key);
    return status == 0;
  }
  std::vector<std::string> GetFormSetNames() override {
    std::vector<std::string> names;
    ztfTaxReturnBase* taxReturn = ActiveReturn();
    for (std::uint16_t i = 0; taxReturn != nullptr && i < taxReturn->GetFormSetCount(); ++i)
      if (ztfFormSetBase* each = taxReturn->GetFormSetAt(i)) names.emplace_back(each->GetName());
    return names;
  }
  bool GetEFileStatusTime(std::time_t* stored) override {
    const zefEntityStatus* entity = FindEFileStatus(ActiveReturn());
    if (entity == nullptr) return false;
    *stored = entity->GetTimeStamp();
    return true;
  }
  void GoToScreen(std::uint16_t screen) override {
    // a screen that cannot be shown leaves the interview (GoToScreen)
    if (ztrCmdBase* base = GetCmdBaseTarget()) (void)base->GoToScreen(screen, nullptr);
  }
};
EFileServices g_efileServices;
zflReviewTreePrinter g_reviewPrinter;

// What the per-return entities reach of the application: the active return
// document, the filing states the return keeps, the question boxes and the
// main window.
class EntityServices : public ztrEntityServices {
 public:
  ztrEntityDocument* GetActiveTaxDocument() override {
    zafApp* app = GetAppObject();
    return app != nullptr ? dynamic_cast<ztfDocument*>(app->GetActiveDocument()) : nullptr;
  }
  std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase* ret, const std::string& name) override {
    return static_cast<std::int32_t>(::FindEFileReply(status, ret, name));
  }
  ztrAnswer AskYesNo(const std::string& text) override {
    zafMessageBox box(text, MB_YESNO | MB_ICONEXCLAMATION);
    const int answer = box.DoModal();
    return answer == IDYES ? ztrAnswer::kYes : answer == IDNO ? ztrAnswer::kNo : ztrAnswer::kClosed;
  }
  ztrAnswer AskContinueCheckCancel(const std::string& text, const std::string (&captions)[3]) override {
    zafMessageBox box(text, MB_ICONEXCLAMATION | ZMB_CUSTOM | ZMB_CUSTOM3, kNoStringId, nullptr, kNoStringId, 0,
                      0, 305, 306, 307);
    (void)captions;  // the buttons carry the same texts, by their string ids
    switch (box.DoModal()) {
      case IDCUSTOM1: return ztrAnswer::kContinue;
      case IDCUSTOM1 + 1: return ztrAnswer::kCheckStatus;
      case IDCUSTOM1 + 2: return ztrAnswer::kCancel;
      default: return ztrAnswer::kClosed;
    }
  }
  void PostCommandToMainWnd(std::uint16_t command) override {
    if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
      PostMessage(main->GetSafeHwnd(), WM_COMMAND, command, 0);
  }
};
EntityServices g_entityServices;

// What the filing steps' screens reach: the filed-return check with its
// pre-check of stopped form sets, the command objects of the filing
// screens; the business-return test is the document's.
class FilingServices : public ztrFilingServices {
 public:
  zbsStatus CheckFiledReturn(ztfDocument* document, const std::string& mainName, ztrFiledReturnResult* out) override {
    *out = ztrFiledReturnResult{};
    ztfFormSetBase* set = document != nullptr ? document->GetFormSet() : nullptr;
    if (set == nullptr) return zaf::kNotBuilt;
    std::vector<ztfDocumentFormSet> listed;
    zbsStatus status = document->ListFormSets(&listed);
    std::vector<std::string> names;
    if (status == 0) status = zbs::Try([&] {
        for (const ztfDocumentFormSet& entry : listed) names.push_back(entry.name);
      });
    if (status != 0) return status;
    zrnTaxReturnNavigation* navigation = zefTaxDocumentFiling::Navigation(document);
    auto load = [&](zbsStatus* loaded, const std::string& name) -> ztfFormSetBase* {
      if (ztfFormSetBase* found = set->GetReturn()->FindFormSet(name.c_str())) return found;
      return navigation != nullptr ? navigation->GoToReturn(loaded, name, false) : nullptr;
    };
    zefFiledReturnCheck check(set->GetReturn(), mainName);
    std::uint32_t stopped = zefStopped::kNone;
    FindStoppedFormSets(&status, &stopped, check, names, load, &out->forms);
    if (status != 0) return status;
    out->kind = static_cast<int>(stopped);
    if (stopped != zefStopped::kNone) return 0;
    out->result = check.GetFilingCase(&status, &out->text);
    // Nothing left to file: the user hears whether the filing service
    // accepted the return (the acknowledgement date it gave) or has not
    // answered yet.
    if (status == 0 && out->result == zefCase::kNothingLeft) {
      const zefEntityStatus* filed = FindEFileStatus(set->GetReturn());
      zbsDate accepted;
      out->accepted = filed != nullptr && filed->GetFormSetDate(mainName, &accepted) == 0 && accepted.GetJulianDay() != 0;
    }
    return status;
  }
  ztrNavItem* CreateStepCommand(zbsStatus* status, ztrFilingStepHost* host, std::uint16_t screen) override {
    std::unique_ptr<ztrNavItem> item;
    zbsStatus made = 0;
    if (screen == 10523) item = zbs::New<zcmEFileSendStep>(&made, host, screen);
    else if (screen == 10525) item = zbs::New<zcmEFileStatusStep>(&made, host, screen);
    else return zcmCreateEFileStep(status, host, screen);
    if (made != 0) *status = made;
    return item.release();
  }
  bool IsBusinessReturn(ztfDocument* document) override {
    auto* product = dynamic_cast<ztpDocument*>(document);
    return product != nullptr && product->IsBusinessReturn();
  }
  bool WasInLatestFiling(ztfDocument* document, const std::string& name) override {
    ztfTaxReturnBase* ret = document != nullptr ? document->GetReturn() : nullptr;
    if (ret == nullptr) return true;
    const auto* sent =
        dynamic_cast<const zefEntityConversionList*>(ret->FindPersistentObject(zefEntityConversionList::kClassId));
    if (sent == nullptr || sent->GetNames().empty()) return true;
    const auto& names = sent->GetNames();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};
FilingServices g_filingServices;

// The interview view as the command base holds it: the interview frame
// (an MDI child of the main window) with the view in it, made on the first
// screen and again after the user closed it.
class InterviewWindow : public ztrInterviewView {
 public:
  explicit InterviewWindow(ztrStepBar* bar) : m_bar(bar) {}
  ~InterviewWindow() override {
    if (ztrView* view = Live(); view != nullptr && view->GetParent() != nullptr) view->GetParent()->DestroyWindow();
  }
  zbsStatus ShowScreen(std::uint16_t screen, std::uint32_t value1, std::uint32_t value2, std::uint32_t,
                       zinInterviewNode* node) override {
    ztrView* view = Live();
    if (view == nullptr) {
      if (zbsStatus made = Open(); made != 0) return made;
      view = Live();
    }
    return view->ShowScreen(screen, value1 != 0, false, value1, value2, node);
  }
  // The question at a field: the component takes the form from the
  // command base (ztrCmdBase::GetPromptField), the field and row here.
  zbsStatus ShowScreenAtField(std::uint16_t screen) override {
    ztrView* view = Live();
    if (view == nullptr) {
      if (zbsStatus made = Open(); made != 0) return made;
      view = Live();
    }
    ztfFormBase* form = nullptr;
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    m_bar->GetPromptField(&form, &field, &row);
    return view->ShowScreen(screen, false, true, field, row, nullptr);
  }
  int GetComponentKind() override {
    ztrView* view = Live();
    return view != nullptr && view->GetComponent() != nullptr ? view->GetComponent()->GetKind() : -1;
  }
  // The federal interview goes to the question of the field itself.
  zbsStatus GoToFieldItem(ztfFormBase* form, std::uint16_t field, std::uint16_t row) override {
    ztrView* view = Live();
    auto* interview = view != nullptr ? dynamic_cast<ztrInterviewComponent*>(view->GetComponent()) : nullptr;
    return interview != nullptr ? interview->GoToFieldItem(form, field, row) : ztr::kNoScreen;
  }
  // What the form beside the questions shows, so that the forms open on it
  // when the user leaves the interview.
  std::unique_ptr<ztfFieldReference> CopyFormPaneReference() override {
    ztrView* view = Live();
    ztfForm* form = view != nullptr ? view->GetFormPaneForm() : nullptr;
    if (form == nullptr) return nullptr;
    zbsStatus status = 0;
    const ztfFormReference shown(&status, form);
    if (status != 0) return nullptr;
    std::unique_ptr<ztfFieldReference> reference = zbs::New<ztfFieldReference>(&status, &status, shown);
    return status == 0 ? std::move(reference) : nullptr;
  }
  zbsStatus LeaveScreen() override {
    ztrView* view = Live();
    return view != nullptr && view->GetComponent() != nullptr ? view->GetComponent()->LeaveScreen() : 0;
  }
  zbsStatus DetachScreen() override {
    ztrView* view = Live();
    return view != nullptr && view->GetComponent() != nullptr ? view->GetComponent()->DetachScreen() : ztr::kNoScreen;
  }
  zbsStatus ReattachScreen() override {
    ztrView* view = Live();
    return view != nullptr && view->GetComponent() != nullptr ? view->GetComponent()->ReattachScreen() : ztr::kNoScreen;
  }
  // The program's interview walks its topics as screens: a node is reached
  // by showing the screen that holds it (interview mode).
  int GetItemMode() override { return 1; }
  int HandleNode(ztfTreeNode*) override { return 0; }
  std::uint16_t ScreenOfNode(ztfTreeNode* node) override {
    auto* topic = dynamic_cast<ztrTopicItem*>(node);
    return topic != nullptr ? topic->GetScreenId() : ztr::kScreenStart;
  }
  std::uint16_t GetCurrentScreen() override {
    ztrView* view = Live();
    return view != nullptr ? view->GetCurrentScreen() : ztr::kScreenStart;
  }
  ztrTopicRoot* GetTopicRoot() override {
    ztrView* view = Live();
    return view != nullptr ? view->GetTopicRoot() : nullptr;
  }

  // Opens the frame and the view (template 90 on screens up to 640 pixels
  // wide, else 91): zaf::kNotBuilt without the product's factory or the
  // screens' resources, 3 when a window cannot be made.
  zbsStatus Open() {
    auto* app = dynamic_cast<ztpTaxApp*>(GetAppObject());
    ztpProductFactory* factory = app != nullptr ? app->GetProductFactory() : nullptr;
    auto* main = dynamic_cast<afxMDIFrameWnd*>(afxGetMainWnd());
    ztrScreenResources* resources = ztrScreenResources::Get();
    if (factory == nullptr || main == nullptr || resources == nullptr) return zaf::kNotBuilt;
    // A frame or view that cannot be made or opened answers kNoMemory.
    auto* frame = dynamic_cast<ztrInterviewFrame*>(factory->CreateScreenFrame(main));
    if (frame == nullptr) return zbs::kNoMemory;
    const std::uint16_t layout =
        GetSystemMetrics(SM_CXSCREEN) <= 640 ? ztrView::kTemplateSmall : ztrView::kTemplateLarge;
    ztrView* view = factory->CreateInterviewView(m_bar->GetDocument(), m_bar, layout);
    RECT client;
    frame->GetClientRect(&client);
    if (view == nullptr || view->CreateAsChild(frame, client, AFX_IDW_PANE_FIRST) != 0) {
      if (view != nullptr && view->m_hWnd == nullptr) delete view;
      frame->DestroyWindow();
      return zbs::kNoMemory;
    }
    frame->SetActiveView(view, false);
    frame->SetViewWidth(view->GetLayoutSize().cx);
    m_window = view->m_hWnd;
    m_view = view;
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->SendMessage(WM_SIZE, 0, 0);
    RECT inside;
    frame->GetClientRect(&inside);
    frame->SendMessage(WM_SIZE, 0, MAKELPARAM(inside.right, inside.bottom));
    return 0;
  }

 private:
  // The view while its window lives (the view deletes itself with it).
  ztrView* Live() const { return m_window != nullptr && ::IsWindow(m_window) ? m_view : nullptr; }

  ztrStepBar* m_bar;
  ztrView* m_view = nullptr;
  HWND m_window = nullptr;
};

// What the interview command base asks of the product: the interview view
// (for a document whose command base is the step bar), the navigation map
// over the step bar's step tree, and for each form set the data-object
// store whose texts the help pane of its screens shows.
class InterviewMaker : public ztrInterviewMaker {
 public:
  std::unique_ptr<ztrInterviewView> CreateInterviewView(zbsStatus* status, ztrCmdBase* base) override {
    auto* bar = dynamic_cast<ztrStepBar*>(base);
    if (bar == nullptr) {
      *status = zaf::kNotBuilt;
      return nullptr;
    }
    auto window = std::make_unique<InterviewWindow>(bar);
    *status = window->Open();
    if (*status != 0) return nullptr;
    return window;
  }
  std::unique_ptr<ztrNavigationMap> CreateNavigationMap(ztrCmdBase* base) override {
    return std::make_unique<ztrStepTreeMap>(base);
  }
  std::unique_ptr<ztfDataObjectSource> CreateScreenTextSource(ztrCmdBase*, ztfFormSetBase* formSet) override {
    auto* app = dynamic_cast<ztpApp*>(GetAppObject());
    ztfEngine* engine = app != nullptr ? app->GetEnvironment().GetReturnModel() : nullptr;
    if (engine == nullptr || formSet == nullptr) return nullptr;
    zbsPath program;
    zbsPath index;
    zbsStatus status = app->GetEnvironment().GetProgramDirectory(&program);
    if (status == 0) status = app->GetEnvironment().GetIndexDirectory(program, &index);
    if (status != 0) return nullptr;
    zbsDirectory directory(&status, index);
    auto store = zbs::New<ztfDataObjectStore>(&status, &status, directory, engine->GetFormLibrary(), formSet);
    if (status != 0) return nullptr;  // the screens show no field texts
    return store;
  }
};
InterviewMaker g_interviewMaker;

}  // namespace

AFX_BEGIN_MESSAGE_MAP(ztpTaxApp, ztpApp)
AFX_ON_COMMAND(ztfApp::kCmdPrintAndClose, OnPrintAndClose)
AFX_END_MESSAGE_MAP()

namespace {

ztpRunLog g_runLog = nullptr;

// What the interview frame tells the main frame: it is the interview child
// while its window exists.
class MainFrameLink : public ztrMainFrameLink {
 public:
  void SetInterviewChild(afxMDIChildWnd* frame) override {
    if (auto* main = dynamic_cast<ztpMainFrame*>(afxGetMainWnd()); main != nullptr && frame != nullptr)
      main->SetInterviewChild(frame->GetSafeHwnd());
  }
  void ClearInterviewChild(afxMDIChildWnd* frame) override {
    auto* main = dynamic_cast<ztpMainFrame*>(afxGetMainWnd());
    if (main != nullptr && frame != nullptr && main->GetInterviewChild() == frame->GetSafeHwnd())
      main->SetInterviewChild(nullptr);
  }
};
MainFrameLink g_mainFrameLink;

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void ztpSetRunLog(ztpRunLog log) { g_runLog = log; }

void ztpLogRun(const std::string& line) {
  if (g_runLog != nullptr) g_runLog(line.c_str());
}

bool ztpAnswerWithDefault(const wcModalFrame& frame) {
  HWND dialog = frame.window;
  if (!IsWindow(dialog)) return false;
  const LRESULT defId = SendMessage(dialog, DM_GETDEFID, 0, 0);
  const auto word = static_cast<std::uintptr_t>(defId);
  const int id = HIWORD(word) == DC_HASDEFID ? LOWORD(word) : IDOK;
  char text[512] = {};
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr) GetWindowText(button, text, sizeof text);
  // A message box's caption and text go to the log before its answer: the
  // run's reader learns what was asked, not only which button answered.
  std::string asked;
  char caption[256] = {};
  char message[1024] = {};
  if (frame.id == kMessageBoxTemplate && GetDlgItemText(dialog, kMessageBoxText, message, sizeof message) > 0) {
    GetWindowText(dialog, caption, sizeof caption);
    std::string line = message;
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    while (line.find("  ") != std::string::npos) line.erase(line.find("  "), 1);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    asked = std::string(" [") + caption + "] \"" + line + "\"";
  }
  ztpLogRun("dialog " + std::to_string(frame.id) + asked + ": answered " + std::to_string(id) +
            (text[0] != '\0' ? std::string(" (") + StripAmpersands(text) + ")" : std::string()));
  PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return true;
}

bool ztpIsLowColorScreen() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return false;
  const int colours = GetDeviceCaps(screen, NUMCOLORS);
  ReleaseDC(nullptr, screen);
  return colours != -1 && colours <= 16;
}

ztpTaxApp::ztpTaxApp() {
  zbsStatus status = 0;
  // a target the list cannot take is not offered: its commands stay greyed
  (void)m_targets.AddTarget(zbs::New<ztpPendingAction>(&status).release());
  for (const AppTargetSlot& slot : kAppTargets) (void)m_targets.AddTarget(slot.make());  // as above
  std::unique_ptr<ztpInitMsgMgr> messages = zbs::New<ztpInitMsgMgr>(&status);
  // as above
  if (messages != nullptr && messages->AddStandardEntries() == 0) (void)m_targets.AddTarget(messages.release());
  // The filing status of a return is asked only when the return is first
  // shown (the file commands turn its entry on then).
  SetStartupCommandEnabled(kCmdEFileStatus, false);
}

zafDocument* ztpTaxApp::CreateNewDocument(zbsStatus* status, const char* name, void* context) {
  if (*status != 0) return nullptr;
  zbsStatus made = 0;
  std::unique_ptr<ztpTaxDocument> document =
      zbs::New<ztpTaxDocument>(&made, &made, name != nullptr ? name : "", static_cast<zfdFormDefSet*>(context));
  if (document == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  if (made != 0) *status = made;
  return document.release();
}

zafDocument* ztpTaxApp::OpenDocument(zbsStatus* status, const char* path, void* stream) {
  if (*status != 0) return nullptr;
  if (stream != nullptr) {
    zbsStatus made = 0;
    std::unique_ptr<ztpTaxDocument> document =
        zbs::New<ztpTaxDocument>(&made, &made, path != nullptr ? path : "", static_cast<zbsStream*>(stream));
    if (document == nullptr) {
      *status = zbs::kNoMemory;
      return nullptr;
    }
    if (made != 0) *status = made;
    return document.release();
  }
  ztfEngine* engine = GetReturnModel();
  zfdFormDefSet* chosen = SelectReturnType(engine != nullptr ? engine->GetFormLibrary() : nullptr, nullptr);
  if (chosen == nullptr) return nullptr;
  return CreateNewDocument(status, path, chosen);
}

ztpTaxApp::~ztpTaxApp() = default;

zbsStatus ztpTaxApp::CreateProductFactory() {
  zbsStatus status = 0;
  m_factory = zbs::New<ztpProductFactory>(&status);
  return m_factory != nullptr ? 0 : zbs::kNoMemory;
}

bool ztpTaxApp::InitApplication() {
  NoteExitCode(ztfExit::kStartupFailed);  // taken back once the steps below all went well
  zbsClockReading now;
  if (!zbsReadClock(&now) || now.local.tm_year < 70) {
    zafResString text;
    if (text.LoadString(ztfStartupText::kInvalidDate) == 0) {
      zafMessageBox box(text.GetText(), MB_OK | MB_ICONEXCLAMATION);
      (void)box.DoModal();
    }
    return false;
  }
  InitSystemMetrics();
  if (RegisterDefaultTextHeap() != 0) return false;
  // The installation directory becomes current when it names an existing
  // directory by its absolute path, in the letter case it was written in.
  const std::string installed = GetProfileString("UninstallInfo", "InstDir", "");
  if (!installed.empty() && installed.front() == '/' && IsDirectory(installed)) (void)chdir(installed.c_str());
  if (InitCompression() == 0) SetCompressionLevel(4);
  if (!ztpApp::InitApplication()) return false;
  if (CreateProductFactory() != 0) return false;
  m_screenResources.reset(m_factory->CreateScreenResources());
  if (m_screenResources == nullptr) return false;
  // The main frame's bars take their texture and the third status pane its
  // width from the set's first image.
  ztpScreenLook look;
  look.firstImage = *m_screenResources->GetBackgroundKey();
  RECT normal{};
  if (look.firstImage.FindTableEntry(zwdImageKind::kNormal, &normal)) look.normalImageWidth = normal.right - normal.left;
  ztpSetScreenLook(look);
  (void)ztrSetMainFrameLink(&g_mainFrameLink);
  m_noteExitCode = 0;
  return true;
}

bool ztpTaxApp::InitInstance() {
  m_request = ReadCommandLine();
  if (m_request.buildCache) return BuildFormCache();
  if (ztpIsLowColorScreen()) {
    zafDialog check(kLowColorDialog);
    if (check.RunModal() == IDCANCEL) {
      NoteExitCode(ztfExit::kStartupFailed);
      return false;
    }
  }
  // Nobody watches a run that saves or prints, and the splash's minimum
  // time would only hold it up.
  if (!IsUnattended()) m_splash = std::make_unique<ztpSplashInfo>();
  if (!ztfApp::InitInstance()) {
    m_splash.reset();
    return false;
  }
  HideSplashWindow();
  m_splash.reset();
  zafApp::ShowMainWindow();
  if (HWND main = GetMainWnd()) PostMessage(main, WM_COMMAND, kCmdInitFirstPass, 0);
  return true;
}

void ztpTaxApp::OnMainFrameCreated() {
  if (m_splash != nullptr) (void)m_splash->Show();  // a start-up without its splash goes on
}

zbsStatus ztpTaxApp::OpenEnvironment(int buildCache) {
  const zbsStatus status = ztpApp::OpenEnvironment(buildCache);
  if (status != 0) return status;
  if (const zbsStatus hooks = ztpInstallHooks(*this)) return hooks;
  // The environment reads the product module's strings; its dialogs and
  // pictures are found by the module's name among the open resource
  // modules.
  const std::string name = std::string(ztpProductModule::kName) + ztpProductModule::kExtension;
  if (m_productResources == nullptr && GetModuleHandleByName(name.c_str()) == nullptr)
    m_productResources = LoadResourceModule(ResolvePathCase(GetEnvironment().GetProductModule().GetPath().GetText()).c_str());
  // The state returns each form set leads to: the cache is validated, or
  // rebuilt, once a run. A rebuild that fails leaves it invalid, so the
  // next run tries again; the start goes on without it.
  if (const ztfEngine* engine = GetEnvironment().GetReturnModel(); engine != nullptr) {
    zbsStatus listStatus = 0;
    ztrStateReturnList list(&listStatus, engine->GetFormLibrary(), std::string());
    if (listStatus != 0) ztpLogRun("the state-return cache could not be made (status " + std::to_string(listStatus) + ")");
  }
  return 0;
}

std::unique_ptr<ztfFieldKindMapper> ztpTaxApp::CreateFieldKindMapper() {
  zbsStatus status = 0;
  return zbs::New<ztpFieldKindMapper>(&status);
}

void ztpTaxApp::OnPrintAndClose() {
  zbsStatus status = 0;
  CalcBusyWait(&status);
  zafDocument* document = GetActiveTaxDocument();
  auto* job = document != nullptr && document->GetTargets() != nullptr
                  ? dynamic_cast<zflFormsPrintJob*>(document->GetTargets()->FindTarget(zflFormsPrintJob::kName))
                  : nullptr;
  if (job == nullptr) {
    ztpLogRun("no print target took the return: it was not printed");
    NoteExitCode(ztfExit::kPrintingNotBuilt);
  } else {
    std::uint16_t done = 0;
    job->PrintReturnForRecords(&status, &done);
    if (done == 1) {
      ztpLogRun("the return was printed" +
                (job->GetLastPrintedFile().empty() ? std::string() : " to " + job->GetLastPrintedFile()));
    } else {
      const zbsStatus failed = job->GetLastPrintStatus();
      ztpLogRun("the return was not printed (" +
                (failed != 0 ? zfl::jobs::StatusName(failed) : std::string("no printer, or the print was stopped")) +
                ")");
      NoteExitCode(ztfExit::kNotPrinted);
    }
  }
  // Printing never saves: the return file stays as the user saved it, even
  // when the return read differs from it (a library that changed since).
  if (document != nullptr && document == GetActiveTaxDocument()) document->SetModified(false);
  if (HWND main = GetMainWnd()) SendMessage(main, WM_CLOSE, 0, 0);
}

int ztpTaxApp::ExitInstance() {
  // A start-up that failed leaves its main window: it goes now.
  if (afxWnd* main = m_pMainWnd; main != nullptr && main->GetSafeHwnd() != nullptr) main->DestroyWindow();
  ztpRemoveHooks(*this);
  if (IsCompressionReady()) FreeCompression();
  const int code = ztpApp::ExitInstance();
  if (m_productResources != nullptr) FreeResourceModule(m_productResources);
  m_productResources = nullptr;
  ztpSetScreenLook(ztpScreenLook{});
  if (ztrMainFrameLink* previous = ztrSetMainFrameLink(nullptr); previous != &g_mainFrameLink)
    (void)ztrSetMainFrameLink(previous);  // a link someone else installed stays
  m_screenResources.reset();
  m_factory.reset();
  ztpSetToolBarCommand(nullptr, nullptr);
  DeleteToolBar();
  return GetNotedExitCode() != 0 ? GetNotedExitCode() : code;
}

namespace {

// The display text a review node carries: named by its form, so that the
// pages about the node can find the form's texts.
class ReviewItemMaker final : public zCalcItemMaker {
 public:
  std::unique_ptr<zinDisplayText> MakeItem(zbsStatus* status, const zbsId8& formKey) override {
    if (*status != 0) return nullptr;
    std::unique_ptr<zinDisplayText> text = zbs::New<zinDisplayText>(status);
    if (text == nullptr) return nullptr;
    char name[16] = {};
    formKey.GetText(name);
    for (char* end = name + std::strlen(name); end > name && end[-1] == ' ';) *--end = '\0';
    if ((*status = text->SetName(name)) != 0) text.reset();
    return text;
  }
};
ReviewItemMaker g_reviewItemMaker;
ztpImportStepServices g_importStep;
ztpFormPaneServices g_formPane;
ztpOnlineService g_online;
ztpInternetSetup g_internetSetup;

}  // namespace

zbsStatus ztpInstallHooks(ztpApp& app) {
  zbsEnvironment& environment = app.GetEnvironment();
  zCalcQueue* queue = environment.GetCalcQueue();
  if (queue == nullptr) return zbs::kBadArgument;
  ztpEntryTable* table = app.GetEntryTable();
  if (table == nullptr) {
    zbsStatus status = 0;
    auto made = zbs::New<ztpEntryTable>(&status);
    if (status != 0) return status;
    table = made.get();
    environment.SetEntryTable(std::move(made));
  }
  environment.SetCallbacks(ztfEngineCallbacks());
  queue->SetDiagnostics(table);
  queue->SetStopTest(UserInputPending);
  zCalcInstallConditionScripts(table, &g_reviewItemMaker);
  // The interview's description scripts read the same list and make their
  // review items' texts the same way.
  zinInterviewItemManager::SetScriptServices(table, &g_reviewItemMaker);
  zinSetTopicGroupMaker(&zinScreen::CreateCopyCheckGroup);
  zflInstallFormsPrintRun();
  zafSetPaletteHandlers(&zwdApp::GetPaletteHandlers());
  zwdInstallDialogTips();
  ztfSetBusyWindowMaker(ztpMakeBusyStatusWindow);
  zflSetPrintStatusMaker(ztpMakePrintStatusWindow);
  (void)ztrSetEntityServices(&g_entityServices);
  (void)ztrSetInterviewMaker(&g_interviewMaker);
  (void)zcmSetEFileServices(&g_efileServices);
  (void)ztrSetFilingServices(&g_filingServices);
  // Version Details lists the installed update components.
  (void)ztpSetInstalledComponentLister(&zefListInstalledComponents);
  (void)zweSetReviewReportPrinter(&g_reviewPrinter);
  (void)ztfSetFormWindowMaker(&zweGetFormWindowMaker());
  // The targets a return's form set brings to its document: allocation.
  (void)ztfSetFormSetTargetHook(&ztfRegisterAllocationTarget);
  (void)zwdSetListPrinter(&zwdGetListSessionPrinter());
  ztrImportStepServices::Install(&g_importStep);
  // The conversion's records kept with returns, and the conversion engine
  // behind the transfer commands (a test may have put its own).
  zcvRegisterPersistentClasses();
  if (zcvGetConversionService() == nullptr) (void)zcvSetConversionService(&zcvEngineService::Get());
  // The import engine: the File menu's TXF import and removal, and the
  // interview's imported data (a test may have put its own).
  if (zcvGetImportService() == nullptr) (void)zcvSetImportService(&zimImportServices::Get());
  if (ztrImportServices::Get() == nullptr) ztrImportServices::Install(&zimImportServices::Get());
  // The import targets ask before removing imported data with the product's
  // confirmation dialog.
  (void)zimSetRemovalQuestion(&ztpGetRemovalQuestion());
  // The form beside the interview's questions (a test may have put its own).
  if (ztrFormPaneHost::GetServices() == nullptr) ztrFormPaneHost::SetServices(&g_formPane);
  // The Internet client: special offers and the browser the user set up
  // (a test may have put its own).
  if (ztpGetOnlineClient() == nullptr) (void)ztpSetOnlineClient(&g_online);
  if (ztrInternetSetup::Get() == nullptr) (void)ztrInternetSetup::Set(&g_internetSetup);
  // The help library: the interview's help services and named help topics.
  zhpInstallHelp();
  return 0;
}

void ztpRemoveHooks(ztpApp& app) {
  zafSetPaletteHandlers(nullptr);
  zafSetRelayMaker(nullptr);
  // Only the application's own services go; others a caller installed stay.
  ztrEntityServices* previous = ztrSetEntityServices(nullptr);
  if (previous != &g_entityServices) (void)ztrSetEntityServices(previous);
  const ztpInstalledComponentLister lister = ztpSetInstalledComponentLister(nullptr);
  if (lister != &zefListInstalledComponents) (void)ztpSetInstalledComponentLister(lister);
  ztrInterviewMaker* maker = ztrSetInterviewMaker(nullptr);
  if (maker != &g_interviewMaker) (void)ztrSetInterviewMaker(maker);
  zcmEFileServices* efile = zcmSetEFileServices(nullptr);
  if (efile != &g_efileServices) (void)zcmSetEFileServices(efile);
  ztrFilingServices* filing = ztrSetFilingServices(nullptr);
  if (filing != &g_filingServices) (void)ztrSetFilingServices(filing);
  zweReviewReportPrinter* reviews = zweSetReviewReportPrinter(nullptr);
  if (reviews != &g_reviewPrinter) (void)zweSetReviewReportPrinter(reviews);
  ztfFormWindowMaker* windows = ztfSetFormWindowMaker(nullptr);
  if (windows != &zweGetFormWindowMaker()) (void)ztfSetFormWindowMaker(windows);
  if (ztfGetFormSetTargetHook() == &ztfRegisterAllocationTarget) (void)ztfSetFormSetTargetHook(nullptr);
  zwdListPrinter* lists = zwdSetListPrinter(nullptr);
  if (lists != &zwdGetListSessionPrinter()) (void)zwdSetListPrinter(lists);
  if (ztrImportStepServices::Get() == &g_importStep) ztrImportStepServices::Install(nullptr);
  if (zcvGetImportService() == &zimImportServices::Get()) (void)zcvSetImportService(nullptr);
  if (zcvGetConversionService() == &zcvEngineService::Get()) (void)zcvSetConversionService(nullptr);
  if (ztrImportServices::Get() == &zimImportServices::Get()) ztrImportServices::Install(nullptr);
  zimRemovalQuestion* removal = zimSetRemovalQuestion(nullptr);
  if (removal != &ztpGetRemovalQuestion()) (void)zimSetRemovalQuestion(removal);
  if (ztrFormPaneHost::GetServices() == &g_formPane) ztrFormPaneHost::SetServices(nullptr);
  if (ztpGetOnlineClient() == &g_online) (void)ztpSetOnlineClient(nullptr);
  if (ztrInternetSetup::Get() == &g_internetSetup) (void)ztrInternetSetup::Set(nullptr);
  zhpRemoveHelp();
  zCalcInstallConditionScripts(nullptr, nullptr, true);
  if (zinInterviewItemManager::GetScriptItemMaker() == &g_reviewItemMaker)
    zinInterviewItemManager::SetScriptServices(nullptr, nullptr);
  if (zinGetTopicGroupMaker() == &zinScreen::CreateCopyCheckGroup) zinSetTopicGroupMaker(nullptr);
  ztfSetBusyWindowMaker(nullptr);
  zflSetPrintStatusMaker(nullptr);
  if (zCalcQueue* queue = app.GetEnvironment().GetCalcQueue()) {
    queue->SetDiagnostics(nullptr);
    queue->SetStopTest(nullptr);
  }
}
