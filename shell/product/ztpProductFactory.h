// The product factory: the one object through which the shell and the
// interview screens make the product's interview objects (the screen
// resource set, frames, views, controls, fonts and colours, targets and the
// command object of each screen) and map a requested screen id to the
// screen that fits the open return. It keeps no state.
//
// Of its operations, the screen resource set is made now; the interview's
// windows, targets and screen objects come with the interview screens, and
// until then each of those creations answers none (what kind each would
// make is answered already: NavigationTargetKind, ReturnTargetKind,
// ClassifyScreen). The screen-id mappings are whole: a screen id's step
// comes from the document's interview command base, and each step's mapper
// works from the facts of the open return (ztpScreenFacts). Facts whose
// subsystem is not built yet answer no: no prior-year return files are
// found, no business tax-line schedule, no electronic filing.
#pragma once

#include <cstdint>

#include "foundation/status.h"

class afxCmdTarget;
class afxFrameWnd;
class afxMDIChildWnd;
class afxView;
class afxWnd;
class zafDocument;
class zafNamedTarget;
class ztrResourceLibrary;
class ztrScreen;
class ztrScreenCmd;
class ztrScreenColors;
class ztrScreenComponent;
class ztrScreenFont;
class ztrScreenFontSet;

// What the screen-id mappings need to know of the open return and the
// screen that asks.
struct ztpScreenFacts {
  // The current form set is the product's special return (string 228).
  bool specialReturn = false;
  bool hasEnteredData = false;
  bool hasTransferredData = false;
  // Last year's return files are found.
  bool priorYearFound = false;
  // The business tax-line schedule file is found.
  bool businessScheduleFound = false;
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

class ztpProductFactory {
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
  virtual ztpScreenFacts GatherScreenFacts(ztrScreen* screen);

  ztpProductFactory() = default;
  virtual ~ztpProductFactory() = default;
  ztpProductFactory(const ztpProductFactory&) = delete;
  ztpProductFactory& operator=(const ztpProductFactory&) = delete;

  // 0: the interview screens' resource set, initialised (its library open,
  // the application's palette and colour cube loaded from it); none when
  // any of that fails. The caller owns it.
  virtual ztrResourceLibrary* CreateScreenResources();
  // 1: the step bar's command target of the document.
  virtual zafNamedTarget* CreateStepBar(zafDocument* document);
  // 2-3: the interview view's MDI child frame; the frame that carries the
  // Back To Interview command.
  virtual afxMDIChildWnd* CreateScreenFrame(afxWnd* parent);
  virtual afxFrameWnd* CreateBackToInterviewFrame(afxWnd* parent);
  // 4-6: the interview view, the screens' tab control, the refund monitor.
  virtual afxView* CreateInterviewView();
  virtual afxWnd* CreateTabControl();
  virtual afxWnd* CreateMonitorControl(afxWnd* owner);
  // 7-9: a screen font of the size, the screens' colours, their fonts and
  // text styles.
  virtual ztrScreenFont* CreateScreenFont(int size);
  virtual ztrScreenColors* CreateScreenColors();
  virtual ztrScreenFontSet* CreateScreenFontSet();
  // 10: the id mapped by the mapper of its step (1-7); other steps: the id.
  virtual std::uint16_t MapStepScreenId(std::uint16_t id, ztrScreen* screen);
  // 11: a navigation target for the id.
  virtual zafNamedTarget* CreateNavigationTarget(afxCmdTarget* owner, std::uint16_t id);
  // 12-14: a screen component and its two subclasses.
  virtual ztrScreenComponent* CreateScreenComponent(afxWnd* owner);
  virtual ztrScreenComponent* CreateScreenComponentB(afxWnd* owner);
  virtual ztrScreenComponent* CreateScreenComponentC(afxWnd* owner);
  // 15: the return target of the id.
  virtual zafNamedTarget* CreateReturnTarget(afxCmdTarget* owner, std::uint16_t id);
  // 16: the screen object made by the creator of the id's step; other steps:
  // none.
  virtual ztrScreenCmd* CreateStepScreens(zbsStatus* status, std::uint16_t id);
  // 17-18: the topic-list view; the program-help view.
  virtual afxView* CreateTopicView(afxWnd* owner);
  virtual afxView* CreateHelpView(afxWnd* owner, afxWnd* parent);
  // 19-25: the command object of one screen of each step: Start, Import,
  // Interview, Review, State, File and Print, Finish.
  virtual ztrScreenCmd* CreateStartScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateImportScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateInterviewScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateReviewScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateStateScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateFilePrintScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateFinishScreens(std::uint16_t id, afxCmdTarget* owner);
  // 26-32: the screen id of each step that fits the open return.
  virtual std::uint16_t MapStartScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapImportScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapInterviewScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapReviewScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapStateScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapFilePrintScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapFinishScreenId(std::uint16_t id, ztrScreen* screen);
};
