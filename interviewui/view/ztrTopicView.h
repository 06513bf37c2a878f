// The topic list of the interview view ("TopicArea"): a narrow strip at the
// view's left that lists the topics of the current step and pulls out over
// the screen when the user points at it (or, with the preference "Topic List
// Click Only", clicks it). Choosing a topic closes the list and then jumps to
// it. The list itself is a ztrTopicListBox; this view owns the pull-out
// animation (timer 78, one width step per tick), the frame artwork around the
// list, the search button and the context menu's commands (delete a topic
// with its data, click or hover).
//
// Pull-out states: 1 open, 2 closed, 3 opening, 4 closing, 5 closed with the
// chosen topic shown at the next tick, 6 the last tick of a close, 7 the last
// tick of an open. 2 -> 3 -> 7 -> 1 opens; 1 -> 4 -> 6 -> 2 closes (-> 6 -> 5
// -> 2 after a choice); 3 -> 2 and 4 -> 1 at once when the pointer leaves or
// comes back while animating.
//
// What the view cannot do by itself (going to a topic, the return's filing
// state, the interview tree behind a step, detaching the shown screen) it
// asks of ztrTopicActions; the application's are those of the document's
// command base (ztrTopicView::DocumentActions).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/navigation/ztrTopicListBox.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdLayout.h"

class afxCmdUI;
class zinInterviewTree;
class ztfTreeNode;
class ztrTopicRoot;
class ztrView;
class zwdBitmapPushButton;

class ztrTopicActions {
 public:
  virtual ~ztrTopicActions() = default;
  // Shows the topic of the node.
  ZBS_NODISCARD virtual zbsStatus GoToTopic(ztfTreeNode* node) = 0;
  // Whether the return may change: its filing record is there and the user
  // agrees to change a return already filed.
  virtual bool ConfirmChange() = 0;
  // The interview tree whose data the topics of the step show; null when
  // the step has none.
  virtual zinInterviewTree* GetInterviewTree(std::uint16_t step) = 0;
  // Detaches the shown screen from its data, and attaches it again.
  ZBS_NODISCARD virtual zbsStatus SuspendScreen() = 0;
  ZBS_NODISCARD virtual zbsStatus ResumeScreen() = 0;
  // Asks whether the topic named by the text goes; IDOK or IDCANCEL.
  virtual int AskDelete(const std::string& text) = 0;
};

class ztrTopicView : public zwdLayoutView, public ztrTopicListOwner {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 78;
  static constexpr std::uint16_t kContextMenu = 21002;
  static constexpr std::uint16_t kDeleteTemplate = 79;
  static constexpr UINT kTimer = 78;
  // Controls and commands.
  static constexpr std::uint16_t kSearchButton = 21019;
  static constexpr std::uint16_t kCmdDeleteTopic = 21020;
  static constexpr std::uint16_t kCmdClickOnly = 21021;
  static constexpr std::uint16_t kCmdSearch = 21022;
  static constexpr std::uint16_t kCmdOpenNow = 21024;
  static constexpr std::uint16_t kCmdOpen = 21025;
  static constexpr std::uint16_t kCmdCloseNow = 21026;
  static constexpr std::uint16_t kCmdClose = 21027;
  static constexpr std::uint16_t kListId = 21068;
  static constexpr std::uint16_t kClosedLabel = 21069;
  static constexpr std::uint16_t kDeleteText = 21190;
  // Strings of the navigation library: the delete command's menu texts.
  static constexpr std::uint16_t kIdsDeleteDisabled = 283;
  static constexpr std::uint16_t kIdsDelete = 284;
  // [Preferences] "Topic List Click Only" of the program INI.
  static constexpr std::uint16_t kIdsPreferences = 10592;
  static constexpr std::uint16_t kIdsClickOnlyKey = 21539;
  // Image kinds of the topic list's key.
  static constexpr std::uint16_t kImgTop = 5623;
  static constexpr std::uint16_t kImgCorner = 5624;
  static constexpr std::uint16_t kImgRight = 5625;
  static constexpr std::uint16_t kImgBody = 5627;
  // The open list's narrowest width, and the row count from which it always
  // opens to the configured width.
  static constexpr int kMinOpenWidth = 165;
  static constexpr int kFullWidthRows = 16;
  // Names longer than this are cut in the delete command's text.
  static constexpr std::size_t kMaxMenuName = 40;
  // How far up the body artwork moves when the step has no search.
  static constexpr int kNoSearchShift = 107;

  enum State : std::int16_t {
    kOpen = 1,
    kClosed = 2,
    kOpening = 3,
    kClosing = 4,
    kJumpPending = 5,
    kFinishClose = 6,
    kFinishOpen = 7,
  };

  // The actions (null: the document's command base's).
  ztrTopicView(ztrView* view, ztrTopicActions* actions = nullptr);
  ~ztrTopicView() override;

  // The values of the view's PULLOUTWIDTHS record: closed width, open width
  // (configured and current), pointer strip, close threshold.
  void SetPullOutWidths(int closed, int open, int strip, int threshold);
  // The values of PULLOUTSTYLE: steps of an animation (at least 1) and the
  // style (non-zero: the list hides while closed and the label shows).
  void SetPullOutStyle(int steps, int style);
  // Hands over the step's topic root (null: none).
  ZBS_NODISCARD zbsStatus SetTopicRoot(ztrTopicRoot* root, std::uint16_t step);
  // Moves towards the state (see the file comment); always 0.
  int SetPullOutState(int target);

  // ztrTopicListOwner
  ztrTopicRoot* GetCurrentTopicRoot() override;
  const ztrScreenFontSet& GetFontSet() override;
  const ztrScreenColors& GetColors() override;
  bool IsViewActive() override;

  // zwdLayoutView
  bool OnLayoutRecord(const zwdLayoutRecord& record) override;
  void OnButtonRecord(const zwdLayoutRecord& record) override;
  int AfterLayout() override;
  // The layout's end: no child takes the focus then.
  bool OnLayoutLoaded() override {
    AfterLayout();
    return false;
  }
  bool PreTranslateMessage(MSG* msg) override;

  // The delete command's menu text for a node's name.
  static std::string DeleteMenuText(const std::string& prefix, const std::string& name);

  int GetState() const { return m_state; }
  int GetStep() const { return m_step; }
  int GetStepCount() const { return m_stepCount; }
  int GetOpenWidth() const { return m_openWidth; }
  int GetClosedWidth() const { return m_closedWidth; }
  int GetWidthIncrement() const { return m_increment; }
  bool IsClickOnly() const { return m_clickOnly; }
  bool IsJumpPending() const { return m_jumpPending; }
  bool IsTimerRunning() const { return m_timer >= 0; }
  std::uint16_t GetCurrentStep() const { return m_currentStep; }
  ztrTopicListBox* GetListBox() const { return m_list.get(); }
  HWND GetSearchButton() const { return m_search; }
  const zwdTile& GetBodyTile() const { return m_body; }
  const zwdTile& GetPatternTile() const { return m_pattern; }
  ztrView* GetInterviewView() const { return m_view; }

  // Command handlers (public for the menu's update and the tests).
  void OnSearch();
  void OnDeleteTopic();
  void OnUpdateDeleteTopic(afxCmdUI* ui);
  void OnClickOnly();
  void OnUpdateClickOnly(afxCmdUI* ui);
  void OnOpenNow();
  void OnOpen();
  void OnCloseNow();
  void OnClose();
  void OnTopicChosen();
  void OnTimer(UINT_PTR id);

  // The application's actions: those of the active document's command base.
  class DocumentActions;

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return 1; }
  void OnDestroy();
  void OnListSelChange() { OnTopicChosen(); }

 private:
  void CreateTiles();
  void LayoutTiles();
  void PlaceList();
  void LayoutClosedBand();
  void ComputeOpenWidth();
  void UpdateIncrement();
  void RedrawBand(int width, const RECT& old);
  void GoToChosenTopic();
  void ReadClickOnly();
  void StartTimer();
  void StopTimer();
  void SetListRedraw(bool on);
  int ClosedLabelHeight() const;
  ztfTreeNode* MenuNode();

  ztrView* m_view;
  std::unique_ptr<ztrTopicActions> m_ownActions;
  ztrTopicActions* m_actions;
  std::unique_ptr<ztrTopicListBox> m_list;
  HWND m_search = nullptr;
  zwdDraw m_root;
  zwdTile m_right;
  zwdTile m_top;
  zwdTile m_corner;
  zwdTile m_body;
  zwdTile m_pattern;
  int m_lastHeight = 0;
  int m_cornerWidth = 0;
  int m_cornerHeight = 0;
  std::vector<std::unique_ptr<zwdBitmapPushButton>> m_buttons;
  bool m_clickOnly = false;
  int m_timer = -1;
  int m_state = kClosed;
  int m_step = 0;
  int m_stepCount = 1;
  int m_openWidth = 400;
  int m_closedWidth = 0;
  int m_configuredOpen = 0;
  std::uint16_t m_currentStep = 0;
  int m_increment = 401;
  int m_threshold = 0;
  int m_strip = 0;
  bool m_rearm = true;
  bool m_jumpPending = false;
  int m_style = 1;
  HWND m_savedFocus = nullptr;
  bool m_listRedrawOff = false;
};

// The delete-topic dialog: template 79 of the navigation resource library,
// its text (control 21190) in bold.
int ztrRunDeleteTopicDialog(HWND owner, const std::string& text);
