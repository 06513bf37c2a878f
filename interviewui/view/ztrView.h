// The interview view: the window of the guided interview, one per open
// return, laid out from the control items of its layout template (90 for
// screens up to 640 pixels wide, 91 for wider ones), each item read by its
// class name as a keyword. It keeps exactly one screen component and shows
// every screen through ShowScreen: the id is mapped to the screen that fits
// the return, the component of its kind is chosen, the step's topic root is
// fetched when the step changes, the screen is recorded in the history,
// shown, saved with the return and its step's tab selected.
//
// The product's operations (the screen-id mappers, the components and the
// screens' command objects, the tab control) come through ztrViewFactory;
// the document's (topic roots, history, the saved screen, the main window)
// through ztrViewSite. Both are given at construction and outlive the view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/resources/status.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdFill.h"
#include "toolkit/zwdLayout.h"
#include "toolkit/zwdText.h"

class afxWnd;
class zinInterviewNode;
class ztrBaseComponent;
class ztrDialogPane;
class ztrFaqView;
class ztrFormPane;
class ztfForm;
class ztrHistoryList;
class ztrNavItem;
class ztrRefundMonitorControl;
class ztrScreenColors;
class ztrScreenFontSet;
class ztrScreenHost;
class ztrStepTabControl;
class ztrTopicRoot;
class ztrTopicView;
class ztrView;
class zinDisplayText;
struct zwdLogFont;

// What the view asks of the product.
class ztrViewFactory {
 public:
  virtual ~ztrViewFactory() = default;
  // The id the mapper of its step makes of it (other ids unchanged).
  virtual std::uint16_t MapStepScreenId(std::uint16_t id, ztrView* view) = 0;
  // The screen host of the id (a filing-step host for filing-step ids).
  virtual ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t id) = 0;
  // The interview (98), state interview (93) and planning (95) components.
  virtual ztrBaseComponent* CreateScreenComponent(ztrView* view) = 0;
  virtual ztrBaseComponent* CreateScreenComponentB(ztrView* view) = 0;
  virtual ztrBaseComponent* CreateScreenComponentC(ztrView* view) = 0;
  // The review components (94 state, 99 final).
  virtual ztrBaseComponent* CreateReturnTarget(ztrView* view, std::uint16_t id) = 0;
  // The command object of a screen, owned by the host.
  virtual ztrNavItem* CreateStepScreens(zbsStatus* status, std::uint16_t id, ztrScreenHost* owner) = 0;
  // The step tabs of the view; null without a step bar.
  virtual ztrStepTabControl* CreateTabControl(ztrView* view) = 0;
  // The topic list of the view (a ztrTopicView, deleted with its window);
  // null: the view has none.
  virtual afxView* CreateTopicView(afxWnd* owner) {
    (void)owner;
    return nullptr;
  }
  // The refund monitor (owned by the view) and the FAQ area (a view that
  // goes with its window) with the FAQ font; null: none.
  virtual ztrRefundMonitorControl* CreateMonitorControl(ztrView*) { return nullptr; }
  virtual ztrFaqView* CreateHelpView(ztrView*, const zwdLogFont&) { return nullptr; }
};

// What the view asks of its document.
class ztrViewSite {
 public:
  virtual ~ztrViewSite() = default;
  // The step (0-8) of a screen id.
  virtual std::uint16_t GetStepOfScreen(std::uint16_t id) = 0;
  // The topic root of the step for the current form set; null with a
  // status when it cannot be had.
  virtual ztrTopicRoot* GetStepRoot(zbsStatus* status, std::uint16_t step) = 0;
  // The return's history of shown screens; null when it cannot be had.
  virtual ztrHistoryList* GetHistory() = 0;
  // The current form set's name.
  virtual std::string GetFormSetName() = 0;
  // Clears the current form set's current field.
  virtual void ClearCurrentField() {}
  // Keeps the shown screen with the return's interview status.
  ZBS_NODISCARD virtual zbsStatus SaveScreen(std::uint16_t id) = 0;
  // Posts a command to the main window.
  virtual void PostMainCommand(std::uint16_t command) = 0;
  // Shows the screen of the named return, switching returns first.
  ZBS_NODISCARD virtual zbsStatus GoToScreen(std::uint16_t id, const std::string& name) = 0;
  // The return's interview mode value is set: only then does a command
  // that answers the screen move on to the next one. A site without a
  // return of its own (a preview of the screens) is always in the
  // interview.
  virtual bool IsInterviewModeOn() { return true; }
};

class ztrView : public zwdLayoutView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Layout templates and the context menu.
  static constexpr std::uint16_t kTemplateSmall = 90;
  static constexpr std::uint16_t kTemplateLarge = 91;
  static constexpr std::uint16_t kStepMenu = 21000;
  // Messages, commands and controls.
  static constexpr UINT kMsgGotoPrompt = 2324;
  static constexpr std::uint16_t kCmdExit = 57665;
  static constexpr std::uint16_t kCmdLowMemory = 21013;
  static constexpr std::uint16_t kCmdForms = 21001;
  static constexpr std::uint16_t kCmdContinue = 21070;
  static constexpr std::uint16_t kCmdBack = 21071;
  // Program help and the topic list's command, with the main window's
  // commands they lead to (Program Help, Topics).
  static constexpr std::uint16_t kCmdProgramHelp = 21061;
  static constexpr std::uint16_t kCmdTopicList = 21063;
  static constexpr UINT kCmdHelpProgram = 11203;
  static constexpr UINT kCmdTopics = 11230;
  static constexpr std::uint16_t kIdsHelpMissing = 11273;
  // A message the view answers with 0 and nothing else.
  static constexpr UINT kMsgQuery = 0x919;
  // The Continue prompt: its text in the navigation resource library and
  // its tip's id on the Back button.
  static constexpr std::uint16_t kIdsContinuePrompt = 342;
  static constexpr std::uint16_t kToolContinuePrompt = 8008;
  static constexpr std::uint16_t kContinuePromptTime = 1000;
  // Mapping a screen id stops after this many rounds (ztr::kNoPart).
  static constexpr int kMaxMapRounds = 16;

  ztrView(zafDocument* owner, ztrViewFactory* factory, ztrViewSite* site, std::uint16_t templateId);
  ~ztrView() override;

  ztrViewFactory* GetFactory() const { return m_factory; }
  ztrViewSite* GetSite() const { return m_site; }

  // Makes the child window of the parent (the interview frame) with the
  // name "ztrView": 3 when the colours or fonts cannot be had or the
  // window cannot be made.
  ZBS_NODISCARD zbsStatus CreateAsChild(afxWnd* parent, const RECT& rect, UINT id);

  // Shows the screen (see the file comment); answers its status: 0, 3 when
  // no component can be made or the id does not settle, 25376 when the
  // step has no topic root, else the component's.
  ZBS_NODISCARD zbsStatus ShowScreen(std::uint16_t id, bool fromStep = false, bool prompt = false,
                                     std::uint32_t value1 = 0, std::uint32_t value2 = 0,
                                     zinInterviewNode* item = nullptr);
  // The id mapped until it no longer changes; 0 with status 3 when it still
  // changes after kMaxMapRounds rounds.
  std::uint16_t ResolveScreenId(zbsStatus* status, std::uint16_t id);
  // The component kind a screen id needs.
  static int ComponentKindOf(std::uint16_t id);
  static bool IsFilingStepScreen(std::uint16_t id);
  ZBS_NODISCARD zbsStatus SelectScreenComponent(std::uint16_t id);
  // Back: the component's; nothing before any component.
  ZBS_NODISCARD zbsStatus GoBack();
  // Tells a user who keeps going back that Continue goes on: the text 342
  // of the navigation resource library shows at once as a tip on the Back
  // button (tool 8008), with a beep. The repeated-Back prompt then stays
  // off until the program ends. False without a Back button.
  bool PromptContinue();
  // The button of a layout's BUTTON record on a parent window: a bitmap
  // push button of the navigation library's picture (the record's cx; a
  // picture the library lacks gives a plain push button of the record's
  // text) with the record's tip (cy). None when no window can be made.
  static HWND CreateLayoutButton(const zwdLayoutRecord& record, DWORD style, HWND parent, HFONT font);
  // Program help (21061): the component's when the Help menu's Program
  // Help is enabled, else the message that help was not loaded.
  void ShowProgramHelp();

  void SetTopicHeading(const std::string& text);
  const std::string& GetTopicHeading() const { return m_heading; }
  // The heading's text within its band, short of the refund monitor: again
  // whenever the monitor is shown, hidden or resized (a wider amount, such
  // as "Amount you owe", takes more of the band).
  void FitHeadingText();
  // The heading's text place in the band (for the tests).
  RECT GetHeadingTextRect() const { return m_headingText.GetRect(); }
  void SuspendRedraw(bool suspend);
  int GetRedrawSuspension() const { return m_suspended; }
  ZBS_NODISCARD zbsStatus ApplyDialogSize();
  void FitFaqArea();
  void ApplyScreenAreas();
  // The form pane under the questions, made on first use with the form
  // area (never in compact mode; a pane whose making fails is discarded and
  // its status answered); the view's Go To Forms button hides while it
  // exists. HideFormPane destroys it and shows the button again.
  ZBS_NODISCARD zbsStatus ShowFormPane();
  void HideFormPane();
  bool HasFormPane() const { return m_formPane != nullptr; }
  ztrFormPane* GetFormPane() const { return m_formPane.get(); }
  // The form the pane shows (null without a pane).
  ztfForm* GetFormPaneForm() const;
  // The pane's area in view client coordinates: under the dialog pane, as
  // wide as it plus the FAQ area less 6, 10 pixels from the dialog pane
  // and from the bottom (5 on screens 480 pixels high or less).
  RECT GetFormPaneRect() const;
  bool IsFormsButtonShown() const { return m_formsButtonShown; }
  void ShowFormsButton(bool show);
  void PlaceFormsButton();
  void ResolveDefaultFocus(const RECT& area);
  void SetFaqSource(const std::string& key, const std::string& caption);
  // A question page's own help text as the FAQ (none: an empty FAQ area).
  void SetFaqText(zinDisplayText* text, const std::string& caption);
  void ClearFaq();
  ztrFaqView* GetFaqView() const { return m_faq; }
  ztrRefundMonitorControl* GetMonitor() const { return m_monitor.get(); }
  // The monitor's texts take the colours again; 0 when both values are the
  // view itself (nothing to do), else 1.
  int RefreshMonitorColours(const void* first, const void* second);
  const std::string& GetFaqKey() const { return m_faqKey; }
  // The help library's text bubble (made on first use in the dialog pane)
  // moved to the point (6 for a 0 coordinate) in the window (the dialog
  // pane when none) with the text; without text it is hidden. Whether the
  // bubble shows.
  bool ShowBubble(POINT at, const std::string& text, HWND parent = nullptr);
  HWND GetBubble() const { return m_bubble; }

  // Layout.
  bool OnLayoutRecord(const zwdLayoutRecord& record) override;
  void OnButtonRecord(const zwdLayoutRecord& record) override { DispatchButtonRecord(record); }
  void DispatchButtonRecord(const zwdLayoutRecord& record);
  ZBS_NODISCARD zbsStatus ApplyTemplateHeader(zwdLayoutReader& reader) override;

  // What the layout made.
  std::uint16_t GetCurrentScreen() const { return m_current; }
  ztrBaseComponent* GetComponent() const { return m_component.get(); }
  ztrTopicRoot* GetTopicRoot() const { return m_topicRoot; }
  ztrStepTabControl* GetTabControl() const { return m_tabs; }
  ztrDialogPane* GetDialogPane() const { return m_pane.get(); }
  HWND GetPaneWindow() const;
  // The pane's height for a size (1-4), its current size (0 without a
  // pane).
  int GetPaneHeight(int size) const;
  int GetPaneSize() const;
  const RECT& GetDialogArea() const { return m_dialogArea; }
  const RECT& GetHeadingArea() const { return m_headingRect; }
  const RECT& GetScreenArea() const { return m_screenRect; }
  const RECT& GetFaqArea() const { return m_faqRect; }
  bool HasFaqArea() const { return m_hasFaq; }
  bool HasTopicArea() const { return m_hasTopic; }
  int GetTopicWidth() const { return m_topicWidth; }
  const int* GetPullOut() const { return m_pullOut; }
  ztrTopicView* GetTopicView() const { return m_topicView; }
  SIZE GetFrameSize() const { return m_frameSize; }
  SIZE GetDialogMargin() const { return m_dialogMargin; }
  SIZE GetTopicMargin() const { return m_topicMargin; }
  bool IsCompact() const { return m_compact; }
  bool HasShadow() const { return m_shadow; }
  POINT GetSubAreaOffset() const { return m_subAreaOffset; }
  // The view's screen fonts and colours (null before the window exists).
  const ztrScreenFontSet* GetFontSet() const { return m_fonts.get(); }
  const ztrScreenColors* GetColors() const { return m_colors.get(); }
  // The buttons of the layout's BUTTON records: id, image table, tool tip.
  struct LayoutButton {
    std::uint16_t id;
    std::uint16_t table;
    std::uint16_t tip;
    HWND window;
  };
  const std::vector<LayoutButton>& GetLayoutButtons() const { return m_buttons; }
  zwdDraw& GetDrawRoot() { return m_root; }
  // The pending navigation of message 2324: the screen and the form-set
  // name it was posted with (an owned copy).
  void PostGotoPrompt(std::uint16_t id, const std::string& name);
  LRESULT OnGotoPrompt(WPARAM wParam, LPARAM lParam);

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(HDC dc);
  void OnTimer(UINT_PTR id);
  void OnClose() {}
  void OnDestroy();
  void OnCmdStep(UINT id);
  void OnUpdateContinue(afxCmdUI* ui);
  LRESULT OnRecalculated(WPARAM, LPARAM);
  LRESULT OnQuery(WPARAM, LPARAM) { return 0; }
  // 21013: the low-memory dialog, modal.
  void OnLowMemory();
  // 21063: the main window's Topics command when it is enabled.
  void OnTopicList();

 private:
  ZBS_NODISCARD zbsStatus ShowScreenAt(int depth, std::uint16_t id, bool fromStep, bool prompt, std::uint32_t value1,
                                       std::uint32_t value2, zinInterviewNode* item);
  bool IsSmallScreen() const;  // 480 pixels high or less
  bool IsNarrowScreen() const;  // 640 pixels wide or less
  void CreatePane(const zwdLayoutRecord& record);
  void CreateTopicView(const zwdLayoutRecord& record);
  void RecomputeScreenRect(int cx, int cy);

  ztrViewFactory* m_factory;
  ztrViewSite* m_site;
  zwdDraw m_root;
  zwdFill m_tileItem;
  zwdTile m_headingItem;
  zwdText m_headingText;
  zwdTile m_subArea;
  std::string m_heading;
  std::unique_ptr<ztrDialogPane> m_pane;
  bool m_hasFaq = false;
  bool m_hasTopic = false;
  RECT m_faqRect{};
  int m_topicWidth = 0;
  int m_pullOut[6] = {0, 0, 0, 0, 0, 0};  // closed, open, strip, threshold, steps, style
  int m_suspended = 0;
  std::uint16_t m_current = 10100;
  std::unique_ptr<ztrScreenColors> m_colors;
  std::unique_ptr<ztrScreenFontSet> m_fonts;
  std::unique_ptr<ztrBaseComponent> m_component;
  SIZE m_frameSize{0, 0};
  SIZE m_dialogMargin{0, 0};
  SIZE m_topicMargin{0, 0};
  RECT m_headingRect{};
  RECT m_dialogArea{};
  std::vector<LayoutButton> m_buttons;
  std::vector<std::unique_ptr<afxWnd>> m_buttonObjects;
  ztrStepTabControl* m_tabs = nullptr;
  std::unique_ptr<ztrFormPane> m_formPane;
  ztrTopicRoot* m_topicRoot = nullptr;
  std::uint16_t m_previous = 10100;
  bool m_formsButtonShown = true;
  bool m_compact = false;
  bool m_shadow = false;
  POINT m_subAreaOffset{0, 0};
  RECT m_screenRect{};
  std::string m_faqKey;
  // Message 2324's pending navigation; replaced by the next post.
  struct PendingGoto {
    std::uint16_t id = 0;
    std::string name;
    bool pending = false;
  } m_pendingGoto;
  HWND m_bubble = nullptr;  // a child window: it goes with its parent
  ztrTopicView* m_topicView = nullptr;  // a child view: it goes with its window
  std::unique_ptr<ztrRefundMonitorControl> m_monitor;
  ztrFaqView* m_faq = nullptr;  // deletes itself with its window
};
