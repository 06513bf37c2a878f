// The interview command base: the per-document named target "ztrCmdBase"
// through which the shell reaches the guided interview. It shows an
// interview screen (switching to the return that screen belongs to first),
// goes to an interview tree node and finds the item group of the current
// form set. The step bar of the interview derives from it.
//
// The interview view and the navigation map come with the interview
// screens; the command base asks for them through ztrInterviewMaker, which
// the application installs at start-up. Without a maker, or while the maker
// cannot make a view, showing a screen answers the maker's failure
// (ztr::kUnavailable without a maker).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrBusyDialog.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class zfdFormDefBase;
class zinInterviewNode;
class zinInterviewTree;
class ztfDocument;
class ztfFieldReference;
class ztfFormBase;
class ztfFormSetBase;
class zafDialog;
class ztfDataObjectSource;
class ztfItemGroup;
class ztfTreeNode;
class ztrTopicRoot;

// The interview view as the command base uses it.
class ztrInterviewView {
 public:
  virtual ~ztrInterviewView() = default;
  // Shows the screen with the three numbers and the node.
  ZBS_NODISCARD virtual zbsStatus ShowScreen(std::uint16_t screen, std::uint32_t value1, std::uint32_t value2,
                                             std::uint32_t value3, zinInterviewNode* node) = 0;
  // The item manager's mode: 1 in interview mode; -1 without an item
  // manager.
  virtual int GetItemMode() = 0;
  // The item manager handles the node; non-zero when it took it.
  virtual int HandleNode(ztfTreeNode* node) = 0;
  // The screen number of a tree item or interview screen node.
  virtual std::uint16_t ScreenOfNode(ztfTreeNode* node) = 0;
  // The item manager's current screen.
  virtual std::uint16_t GetCurrentScreen() = 0;
  // Shows the screen at the question that asks for the field: the
  // component reads the field from the command base
  // (ztrCmdBase::GetPromptField); zaf::kNotBuilt where not offered.
  ZBS_NODISCARD virtual zbsStatus ShowScreenAtField(std::uint16_t screen);
  // The kind of the current screen component (ztrBaseComponent::Kind); -1
  // without one.
  virtual int GetComponentKind() { return -1; }
  // The federal interview component goes to the question of the field
  // itself; zaf::kNotBuilt where not offered.
  ZBS_NODISCARD virtual zbsStatus GoToFieldItem(ztfFormBase* form, std::uint16_t field, std::uint16_t row);
  // A copy of the reference to what the form pane shows; null when it
  // shows nothing.
  virtual std::unique_ptr<ztfFieldReference> CopyFormPaneReference();
  // The current component leaves its screen (0 without one).
  ZBS_NODISCARD virtual zbsStatus LeaveScreen() { return 0; }
  // The current component's detach and reattach; 6 without one.
  ZBS_NODISCARD virtual zbsStatus DetachScreen() { return ztr::kNoScreen; }
  ZBS_NODISCARD virtual zbsStatus ReattachScreen() { return ztr::kNoScreen; }
  // The topic root of the step shown now; null when there is none.
  virtual ztrTopicRoot* GetTopicRoot() { return nullptr; }
};

// The interview's navigation map: which interview tree holds an item of a
// screen. Item numbers are the tree kinds (0 the whole interview, 1 and 2
// the two item sets).
class ztrNavigationMap {
 public:
  virtual ~ztrNavigationMap() = default;
  // Done once, before the first screen is shown.
  ZBS_NODISCARD virtual zbsStatus Prime() = 0;
  // The tree of the item for the screen in the form set; null when none.
  virtual zinInterviewTree* FindItemTree(ztfFormSetBase* formSet, std::uint16_t screen, std::uint16_t item) = 0;
};

class ztrCmdBase;
// Makes the interview view and the navigation map of a command base.
class ztrInterviewMaker {
 public:
  virtual ~ztrInterviewMaker() = default;
  // The view (owned by the caller); null with a status when it cannot be
  // made.
  virtual std::unique_ptr<ztrInterviewView> CreateInterviewView(zbsStatus* status, ztrCmdBase* base) = 0;
  // The map; null when the interview has none.
  virtual std::unique_ptr<ztrNavigationMap> CreateNavigationMap(ztrCmdBase* base) = 0;
  // The data-object store that gives the help texts of the form set's
  // screens; null when none can be had.
  virtual std::unique_ptr<ztfDataObjectSource> CreateScreenTextSource(ztrCmdBase* base, ztfFormSetBase* formSet) = 0;
};
// Installs the maker (null removes it); answers the previous one.
ztrInterviewMaker* ztrSetInterviewMaker(ztrInterviewMaker* maker);

namespace ztr {
// Commands of the command base and its neighbours.
inline constexpr std::uint16_t kCmdGoBackToInterview = 21000;
inline constexpr std::uint16_t kCmdGoToForms = 21001;
inline constexpr std::uint16_t kCmdLeaveInterview = 21002;
inline constexpr std::uint16_t kCmdGuideMe = 21003;
inline constexpr std::uint16_t kCmdResumeInterview = 21004;
inline constexpr std::uint16_t kCmdResumeFederal = 21005;
inline constexpr std::uint16_t kCmdResumeState = 21006;
inline constexpr std::uint16_t kCmdToggleClickSound = 21012;
// The document offers this message to its windows before the interview
// opens: a window that answers 0 closes.
inline constexpr unsigned kMsgInterviewOpening = 0x918;
// To the main frame: the interview opens (the interview layout), the
// interview closes (the forms layout; lParam the document).
inline constexpr unsigned kMsgInterviewLayout = 0x916;
inline constexpr unsigned kMsgFormsLayout = 0x917;
// The interview's start screens of the federal and a state return.
inline constexpr std::uint16_t kScreenFederalInterview = 98;
inline constexpr std::uint16_t kScreenStateInterviewStart = 93;
inline constexpr std::uint16_t kScreenStateNoInterview = 10607;
inline constexpr std::uint16_t kCmdCloseTopicList = 21026;
// The interview's first screen, and the first screens of the federal and a
// state return it stands for.
inline constexpr std::uint16_t kScreenStart = 10100;
inline constexpr std::uint16_t kScreenFederalStart = 10101;
inline constexpr std::uint16_t kScreenStateStart = 10601;
inline constexpr std::uint16_t kScreenInterview = 10300;
inline constexpr std::uint16_t kScreenStateInterview = 10612;
// Definition flags of the form-set kinds.
inline constexpr std::int32_t kFederalFlag = 0x10000;
inline constexpr std::int32_t kStateFlag = 0x20000;
inline constexpr std::int32_t kLocalFlag = 0x40000;
// The step (1-7; 8 the state interview during review; 0 none) of a screen
// id, by the step bar's table.
std::uint16_t StepOfScreen(std::uint16_t screen);
}  // namespace ztr

class ztrCmdBase : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "ztrCmdBase";
  // [Media] CLICK of the program INI (section and key texts).
  static constexpr std::uint16_t kIdsMediaSection = 25803;
  static constexpr std::uint16_t kIdsClickKey = 21508;
  static constexpr std::uint16_t kIdsClickDefault = 1293;  // "1"
  // The busy dialog: "One moment..." with the animation of its icon.
  static constexpr std::uint16_t kBusyAnimation = 8000;
  static constexpr int kBusyFrames = 6;

  // Registers the name; with a clear status makes sure the return's
  // interview status exists, reads [Media] CLICK and makes the navigation
  // map.
  ztrCmdBase(zbsStatus* status, ztfDocument* document, void* second = nullptr);
  ~ztrCmdBase() override;

  ztfDocument* GetDocument() const { return m_document; }
  void* GetSecond() const { return m_second; }
  ztrInterviewView* GetInterviewView() const { return m_view.get(); }
  ztrNavigationMap* GetNavigationMap() const { return m_map.get(); }
  bool IsMediaClickOn() const { return m_mediaClick != 0; }

  // The step of a screen id (the product factory maps ids by it).
  virtual std::uint16_t GetStepOfScreen(std::uint16_t screen) const { return ztr::StepOfScreen(screen); }
  // Shows the screen of the return called name (none: the current one,
  // but a state return goes back to the main return first).
  ZBS_NODISCARD virtual zbsStatus GoToScreen(std::uint16_t screen, const char* name, std::uint32_t value1 = 0,
                                             std::uint32_t value2 = 0, std::uint32_t value3 = 0, int flag = 0,
                                             zinInterviewNode* node = nullptr);
  // Goes to an interview tree node; 6 without a view or item manager.
  ZBS_NODISCARD virtual zbsStatus GoToNode(ztfTreeNode* node);

  // --- Switching between the interview and the forms
  // Closes the interview view. With switchToForms the return changes to
  // the forms: its mode value becomes 0, its form set's name is recorded as
  // where the interview was left, and a form window opens (the active
  // form, else the form the form pane showed, else the main form).
  // ztr::kUnavailable while the mode value is 0.
  ZBS_NODISCARD virtual zbsStatus LeaveInterview(bool switchToForms);
  // Shows the interview at the question that asks for the field.
  ZBS_NODISCARD virtual zbsStatus GoToInterviewItem(ztfFormBase* form, std::uint16_t field, std::uint16_t row);
  // Closes the document's windows that do not stay beside the interview,
  // sets the main frame's interview layout and makes the view: 3 when no
  // view can be made, else the maker's failure.
  ZBS_NODISCARD zbsStatus OpenInterviewView();
  void ShowBusyDialog();
  void HideBusyDialog();
  bool IsBusyDialogShown() const { return m_busy.IsShown(); }
  // The return offers the interview and it is not shown.
  bool CanGoBackToInterview();
  // The current field of the forms has a question that asks for it.
  bool CanGuideMe();
  // The current form set's active form and its current field; false
  // without one.
  bool GetCurrentField(ztfFormSetBase** formSet, ztfFormBase** form, std::uint16_t* field, std::uint16_t* row);
  // Whether a question of the form set's interview asks for the field.
  virtual bool HasInterviewItem(ztfFormSetBase* formSet, ztfFormBase* form, std::uint16_t field);
  // Around deleting a topic's data: the current component lets go of its
  // screen and takes it again; 6 without a view.
  ZBS_NODISCARD zbsStatus SuspendScreen();
  ZBS_NODISCARD zbsStatus ResumeScreen();
  // The field the interview is asked to start at while GoToInterviewItem
  // shows its screen (form null otherwise).
  void GetPromptField(ztfFormBase** form, std::uint16_t* field, std::uint16_t* row) const;
  // Flips the click-sound preference and writes it to [Media] CLICK.
  void ToggleClickSound();

  // The item group of the current form set with the item's tree in it
  // (document null: this one's); null when the current form set does not
  // offer the interview or the group cannot be had.
  ztfItemGroup* GetItemGroup(ztfDocument* document, std::uint16_t item);
  // The group of the form set, found or made and filled for the item.
  ztfItemGroup* FindOrCreateItemGroup(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t item);
  // Adds the item's tree for the form set's interview screen (item 1 brings
  // item 0 too); ztr::kUnavailable when the map has no such tree.
  ZBS_NODISCARD zbsStatus FillItemGroup(ztfItemGroup* group, std::uint16_t item);
  std::size_t GetItemGroupCount() const { return m_groups.size(); }
  // Before a save: every item group keeps its place in its state entry of
  // the return (made on first use), from which the interview goes on when
  // the return is opened again. A group whose place cannot be kept keeps
  // the one it had.
  void KeepItemGroupStates();

 protected:
  // Closes the interview view (a derived class whose members the view uses
  // closes it before they go).
  void CloseInterviewView();
  // The step trees' topic roots are unlocked while the interview shows
  // (the step bar holds them; nothing here).
  virtual void LockStepRoots(bool /*lock*/) {}

  void OnGoBackToInterview();
  void OnUpdateGoBackToInterview(afxCmdUI* ui);
  void OnGoToForms();
  void OnUpdateGoToForms(afxCmdUI* ui);
  void OnSwitchToForms();
  void OnGuideMe();
  void OnUpdateGuideMe(afxCmdUI* ui);
  void OnResumeInterview();
  void OnResumeFederalInterview();
  void OnResumeStateInterview();
  void OnToggleClickSound();
  void OnUpdateToggleClickSound(afxCmdUI* ui);
  // Switches to the return of that name (a pending action shows the screen
  // once the return is current).
  ZBS_NODISCARD zbsStatus SwitchReturn(const std::string& name, std::uint16_t screen, std::uint32_t value1,
                                       std::uint32_t value2);
 private:
  ZBS_NODISCARD zbsStatus ShowHere(std::uint16_t screen, std::uint32_t value1, std::uint32_t value2,
                                   std::uint32_t value3, zinInterviewNode* node);

  ztfDocument* m_document;
  void* m_second;
  std::unique_ptr<ztrInterviewView> m_view;
  std::unique_ptr<ztrNavigationMap> m_map;
  // One group per form set, with the store of its screens' texts (kept
  // beside it, as long as the document lives).
  std::vector<std::unique_ptr<ztfDataObjectSource>> m_textSources;
  std::vector<std::unique_ptr<ztfItemGroup>> m_groups;
  std::uint16_t m_primed = 0;
  std::uint16_t m_mediaClick = 0;
  bool m_rootsUnlocked = false;
  // The busy dialog while it shows (it owns itself and clears this when
  // its window goes).
  ztrBusyDialog m_busy{kBusyAnimation, kBusyFrames, true};
  // The field GoToInterviewItem starts at while it shows its screen.
  ztfFormBase* m_promptForm = nullptr;
  std::uint16_t m_promptField = 0;
  std::uint16_t m_promptRow = 0;
};

// Whether the form-set definition offers the guided interview (null: the
// active document's current form set).
bool ztrOffersInterview(const zfdFormDefBase* definition);
// Whether the guided interview is the way the user works on the current
// return: it offers the interview and the mode of its kind is on.
bool ztrIsInterviewModeOn(ztfDocument* document);
// The active tax document's "ztrCmdBase" target, or null.
ztrCmdBase* GetCmdBaseTarget();
// The active tax document, or null.
ztfDocument* ztrActiveTaxDocument();
