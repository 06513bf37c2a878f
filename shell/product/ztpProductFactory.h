// The product factory: the one object through which the shell and the
// interview screens make the product's interview objects (the screen
// resource set, frames, views, controls, fonts and colours, targets and the
// command object of each screen) and map a requested screen id to the
// screen that fits the open return. It keeps no state.
//
// It implements the interview view's factory: the screen-id mappers of the
// seven steps, the screen hosts and the command object of each screen (the
// steps' own screen classes where they are built, else the general screen
// command), the
// step bar and its tabs, the interview view with its frame, and the
// interview, state interview and planning components. The screens' fonts
// and colours are the view's own. The screen-id mappings are whole: a
// screen id's step comes from the document's interview command base, and
// each step's mapper works from the facts of the open return
// (ztpScreenFacts). Facts whose subsystem is not built yet answer no: no
// business tax-line schedule without the finance products' import target,
// no electronic filing.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "interviewui/view/ztrView.h"

class afxCmdTarget;
class afxFrameWnd;
class afxMDIChildWnd;
class afxView;
class afxWnd;
class zafDocument;
class zafNamedTarget;
class ztfDocument;
class ztrBaseComponent;
class ztrFaqView;
class ztrRefundMonitorControl;
class ztrNavItem;
class ztrResourceLibrary;
class ztrScreenCmd;
class ztrScreenHost;
class ztrStepTabControl;

// What the screen-id mappings need to know of the open return and the
// screen that asks.
struct ztpScreenFacts {
  // The current form set is the product's special return (string 228).
  bool specialReturn = false;
  bool hasEnteredData = false;
  bool hasTransferredData = false;
  // Last year's return files are found.
  bool priorYearFound = false;
  // The business and the individual tax-line schedule files are found.
  bool businessScheduleFound = false;
  bool taxScheduleFound = false;
  // The current form set's definition carries flag 0x2.
  bool formSetFlag2 = false;
  // The electronic-filing commands are available.
  bool efileAvailable = false;
  bool hasPlannerForm = false;
  // State returns chosen for the main return.
  std::uint16_t stateCount = 0;
  // The id of the screen that asks (0: none).
  std::uint16_t askingScreen = 0;
};

// The class of a step's screen command object: its letter ("" the general
// screen command) and the id it is made with (0: made without one).
struct ztpScreenClass {
  const char* letter;
  std::uint16_t id;
};

class ztpProductFactory : public ztrViewFactory {
 public:
  // The string of the product module that names the special return.
  static constexpr std::uint16_t kIdsSpecialReturn = 228;

  // The screen id that fits the return for a screen of the step (1-7);
  // other steps: the id.
  static std::uint16_t MapScreenId(std::uint16_t step, std::uint16_t id, const ztpScreenFacts& facts);
  // The class a step's creator makes for the screen id.
  static ztpScreenClass ClassifyScreen(std::uint16_t step, std::uint16_t id, bool specialReturn);
  // 1: the filing-step screen host (ids 10520-10523, 10525, 10527-10540,
  // 10542, 10546); 2: the screen host.
  static int NavigationTargetKind(std::uint16_t id);
  // 4 for the Finish screens (10701-10703, 95), 5 for the State screens
  // (10601-10613, 93, 94), else 2.
  static int ReturnTargetKind(std::uint16_t id);
  // The facts of the active tax document (none: all no).
  virtual ztpScreenFacts GatherScreenFacts(ztrView* view);

  ztpProductFactory() = default;
  ~ztpProductFactory() override = default;
  ztpProductFactory(const ztpProductFactory&) = delete;
  ztpProductFactory& operator=(const ztpProductFactory&) = delete;

  // 0: the interview screens' resource set, initialised (its library open,
  // the application's palette and colour cube loaded from it); none when
  // any of that fails. The caller owns it.
  virtual ztrResourceLibrary* CreateScreenResources();
  // 1: the step bar of the document (its interview command base).
  virtual zafNamedTarget* CreateStepBar(zafDocument* document);
  // 2-3: the interview view's MDI child frame, made (hidden) as a child of
  // the main frame; the frame that carries the Back To Interview command.
  // None without the screens' resource set or when a window cannot be made.
  virtual afxMDIChildWnd* CreateScreenFrame(afxWnd* parent);
  virtual afxFrameWnd* CreateBackToInterviewFrame(afxWnd* parent);
  // 4-6: the interview view of the document over the step bar, on its
  // layout template (the view's window is made by the caller); the
  // screens' tab control; the refund monitor. (The screens' fonts and
  // colours are made by each view, which owns them.)
  virtual ztrView* CreateInterviewView(zafDocument* document, ztrViewSite* site, std::uint16_t layout);
  ztrStepTabControl* CreateTabControl(ztrView* view) override;
  ztrRefundMonitorControl* CreateMonitorControl(ztrView* view) override;
  // 10: the id mapped by the mapper of its step (1-7); other steps: the id.
  std::uint16_t MapStepScreenId(std::uint16_t id, ztrView* view) override;
  // 11: the screen host of the id: a filing-step host for the filing-step
  // ids, else an ordinary one; none without a view.
  ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t id) override;
  // 12-14: the interview, state interview and planning components (stubs
  // that answer zaf::kNotBuilt until those components exist).
  ztrBaseComponent* CreateScreenComponent(ztrView* view) override;
  ztrBaseComponent* CreateScreenComponentB(ztrView* view) override;
  ztrBaseComponent* CreateScreenComponentC(ztrView* view) override;
  // 15: the review component of the id (a stub as above).
  ztrBaseComponent* CreateReturnTarget(ztrView* view, std::uint16_t id) override;
  // 16: the screen object made by the creator of the id's step; other steps:
  // none.
  ztrNavItem* CreateStepScreens(zbsStatus* status, std::uint16_t id, ztrScreenHost* owner) override;
  // The screen the review components return to, kept with the return
  // while a Review screen (or the state review 10613) is current.
  static void RecordReviewReturnScreen(ztfDocument* document);
  // 17-18: the topic-list view; the program-help view.
  afxView* CreateTopicView(afxWnd* owner) override;
  ztrFaqView* CreateHelpView(ztrView* view, const zwdLogFont& font) override;
  // 19-25: the command object of one screen of each step: Start, Import,
  // Interview, Review, State, File and Print, Finish.
  virtual ztrScreenCmd* CreateStartScreens(std::uint16_t id, ztrScreenHost* owner);
  virtual ztrScreenCmd* CreateImportScreens(std::uint16_t id, ztrScreenHost* owner);
  virtual ztrScreenCmd* CreateInterviewScreens(std::uint16_t id, ztrScreenHost* owner);
  virtual ztrScreenCmd* CreateReviewScreens(std::uint16_t id, ztrScreenHost* owner);
  virtual ztrScreenCmd* CreateStateScreens(std::uint16_t id, ztrScreenHost* owner);
  virtual ztrScreenCmd* CreateFilePrintScreens(std::uint16_t id, ztrScreenHost* owner);
  virtual ztrScreenCmd* CreateFinishScreens(std::uint16_t id, ztrScreenHost* owner);
  // 26-32: the screen id of each step that fits the open return.
  virtual std::uint16_t MapStartScreenId(std::uint16_t id, ztrView* view);
  virtual std::uint16_t MapImportScreenId(std::uint16_t id, ztrView* view);
  virtual std::uint16_t MapInterviewScreenId(std::uint16_t id, ztrView* view);
  virtual std::uint16_t MapReviewScreenId(std::uint16_t id, ztrView* view);
  virtual std::uint16_t MapStateScreenId(std::uint16_t id, ztrView* view);
  virtual std::uint16_t MapFilePrintScreenId(std::uint16_t id, ztrView* view);
  virtual std::uint16_t MapFinishScreenId(std::uint16_t id, ztrView* view);
};
