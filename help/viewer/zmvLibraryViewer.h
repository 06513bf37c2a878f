// The help window: the library viewer's face that shows the program's own
// help texts (Tax Help, Program Help, Frequently Asked Questions) in its
// help-text pane, with a tab per help kind, Back over the history of the
// places shown, Contents and Print. It lives in a pop-up viewer frame of
// its own and answers the help-window messages (zhpId) while it is the
// process's help window. Its title face shows the help titles the form set
// offers (the Tax Library's books, the Video Library, Tax Q&A and the
// index) one at a time in a library view, with a tab per title; the view
// and the help-text pane share the content area and one history.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "help/view/zmvLibraryView.h"
#include "help/content/zmvLocatorList.h"
#include "help/view/zmvViewerTabControl.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdFrameItems.h"
#include "toolkit/zwdLayout.h"
#include "toolkit/zwdTextView.h"
#include "toolkit/zwdView.h"

class ztfDataObject;
class ztfDataObjectStore;
class ztfDocument;
class ztfForm;
class ztfObjectList;
class zhpMenu;
class zmvBookmarkTitles;
class zmvBookmarkWindow;
class zmvLinkAction;
class zmvViewerKit;
class zwdBitmapPushButton;
class zmvViewerTitleRef;

namespace zmvId {
// Child windows and commands of the viewer.
inline constexpr UINT kTabs = 25801;
inline constexpr UINT kPane = 25802;
inline constexpr UINT kSearch = 25809;
inline constexpr UINT kBack = 25811;
inline constexpr UINT kContents = 25820;
inline constexpr UINT kTitleView = 25803;
inline constexpr UINT kPrint = 25828;
inline constexpr UINT kExit = 25910;
// Tabs of the help kinds: 25840 + kind.
inline constexpr UINT kFirstKindTab = 25840;
// The title commands: the tabs of the titles (main id + 80: 25830-25837),
// the index (25816), the titles of the File menu (25890 + the title's place
// in the list).
inline constexpr UINT kFirstTitleTab = 25830;
inline constexpr UINT kLastTitleTab = 25837;
inline constexpr UINT kIndex = 25816;
inline constexpr UINT kFirstTitleItem = 25890;
inline constexpr UINT kLastTitleItem = 25909;
// The history in the Go menu: the newest ten places shown.
inline constexpr UINT kFirstHistory = 25880;
inline constexpr UINT kLastHistory = 25889;
// The frame's menu and keys.
inline constexpr UINT kFrameMenu = 25820;
inline constexpr UINT kFrameKeys = 25800;
// The context menu of a title's main pane: Go Back, Add Bookmark, Search.
inline constexpr std::uint16_t kContextMenu = 25821;
// The Contents button's text (string 25820 is the first title's).
// The pane's children: the text window, the form's title, the field's label.
inline constexpr UINT kTextWindow = 1009;
inline constexpr UINT kFormTitle = 1011;
inline constexpr UINT kFieldLabel = 1012;
// Strings: tab texts (25914 Program Help, 25912 FAQ, 25916 Tax Help, 25918
// Government Instructions), the history names 11250 + kind, the FAQ caption.
inline constexpr std::uint16_t kFaqCaption = 11255;
inline constexpr std::uint16_t kNoHelpText = 25991;
// The close button near the window's top right corner: its picture (four
// states, cut by the title views' button table), text and tip. The buttons
// along the top come from the window's layout.
inline constexpr UINT kCloseButton = 25911;
inline constexpr std::uint16_t kCloseBitmap = 25858;
inline constexpr std::uint16_t kCloseText = 25812;
inline constexpr std::uint16_t kCloseTip = 25987;
// The "One moment..." notice while a title opens: its template and its
// animation (six frames side by side).
inline constexpr std::uint16_t kWaitTemplate = 25823;
inline constexpr std::uint16_t kWaitAnimation = 25802;
inline constexpr int kWaitFrames = 6;
// The colour of the content panel's edges ("red,green,blue") and the
// shadow it casts (pieces 5622-5626 of bitmap and table 1541 of the
// navigation resource library).
inline constexpr std::uint16_t kPanelColour = 25972;
inline constexpr std::uint16_t kPanelShadow = 1541;
}  // namespace zmvId

// A colour written as three decimal numbers 0-255 separated by ","
// ("75,75,72"); false for anything else.
bool zmvParseColour(const std::string& text, COLORREF* colour);

// What a value link of a help text (class 1268) fills in: its owner sets
// one on the view; the value it was given may yield a link action, shown
// as a FAQ entry.
class zhpSelection {
 public:
  virtual ~zhpSelection() = default;
  virtual void SetValue(std::uint16_t value) = 0;
  // The link action of the value given last; null when there is none.
  virtual std::unique_ptr<zmvLinkAction> GetLinkAction() = 0;
};

// The help text window: a formatted-text view that scrolls vertically and
// follows the links of its text: a line of a form (with form links on) goes
// to the line's field, a topic link opens the topic, a value link fills the
// selection and shows its FAQ entry, a form help link shows the Tax Help of
// the form and field it names (adding the form when the return lacks it).
// The pointer over a link is the hand. The text stands kMargin pixels off
// the left and right edges; a change of width lays it out again and keeps
// the same relative place in it at the window's top.
class zhpScreenView : public zwdTextView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kMargin = 7;
  explicit zhpScreenView(bool formLinks = false) : m_formLinks(formLinks) { SetMargin(kMargin); }
  // Shows the list (taken over) with the line topLine of its layout at the
  // window's top (0, or a line the text does not have: from its top); the
  // text's end never scrolls above the window's bottom.
  ZBS_NODISCARD zbsStatus SetContent(std::unique_ptr<ztfObjectList> list, std::int32_t topLine = 0);
  // The vertical position in pixels, and scrolling there (kept inside the
  // text).
  int GetScrollPosition() const { return GetScrollY(); }
  void ScrollTo(int position);
  // The scroll position after the text of height `before` was laid out
  // again to height `after` in a window `client` pixels high: the same
  // relative place (a position past the text shows its end).
  static int KeepRelativePlace(int position, int before, int after, int client);
  // The lines of the text laid out: its height over the line height (0
  // without a line height, -1 before any text was laid out).
  int LineCount() const;
  // "Screen_#" + the screen name + "; Lines: " + LineCount; the name is
  // "Scr-2" until one is given.
  std::string GetTitle() const;
  void SetScreenName(const std::string& name) { m_screenName = name; }
  // The size of so many columns (the average character width of the
  // text's font) and rows (its line height); (0, 0) before any text was
  // laid out.
  SIZE CellExtent(int columns, int rows) const;
  // A click that hits no link tells the parent window (message 2330, 0, 0).
  void RaiseHelp() override;
  static constexpr UINT kClickMessage = 2330;

  void OpenLink(ztfTextLink* link) override;
  // The topic of a topic link: opened in the help window as the kind shown.
  virtual void OpenTopicLink(const std::string& name);
  // A line of a form, by its reference ("FORM.KEY[row]"): the form shows
  // with the line's field current. Only with form links on; a form the
  // return lacks is opened through the document's form opener first.
  virtual void GoToFieldReference(const std::string& reference);
  // The selection's link action as a FAQ entry.
  virtual void OpenSelectionLink();
  void SetFormLinks(bool on) { m_formLinks = on; }
  bool HasFormLinks() const { return m_formLinks; }
  // Takes the selection over (null: none).
  void SetSelectionObject(std::unique_ptr<zhpSelection> selection) { m_selection = std::move(selection); }

 protected:
  void OnSize(UINT kind, int cx, int cy);
  void OnVScroll(UINT code, UINT pos, HWND bar);
  // Page Up, Page Down, Home, End, Up and Down scroll the text.
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  // The hand over a link of the text, else the arrow.
  LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
  // With Shift: a message box that names the view (GetTitle).
  void OnRButtonDown(UINT flags, POINT point);
  // Only a click inside the text counts: on a link it opens the link,
  // elsewhere it tells the parent (RaiseHelp); in the margins, right of the
  // text or below its end nothing happens.
  void OnLButtonDown(UINT flags, POINT point);
  void UpdateScrollBar();

 private:
  std::string m_screenName = "Scr-2";
  bool m_formLinks;
  std::unique_ptr<zhpSelection> m_selection;
};

// The pane of the viewer that shows one help text: for a form and field
// (through a help link of the store), for a named topic, or for a link
// action; a field without help shows the store's topic list instead.
class zmvHelpTextPane : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zmvHelpTextPane(ztfDataObjectStore* store);
  ~zmvHelpTextPane() override;

  bool Create(afxWnd* parent, const RECT& rect);
  void SetFormField(ztfForm* form, const zbsId8& key);
  // A topic name of the store's named texts.
  void SetText(const char* name);
  void SetAction(std::unique_ptr<zmvLinkAction> action);
  void SetLink(ztfDataObject* link) { m_link = link; }
  void SetKind(std::uint16_t kind) { m_kind = kind; }
  std::uint16_t GetKind() const { return m_kind; }

  // Fills the text window when something changed; 25424 with nothing to
  // show. A field without help shows the topic list (no status).
  ZBS_NODISCARD zbsStatus Load();
  // The heading of what is shown (its first line), for history names.
  const std::string& GetTopicTitle() const { return m_title; }
  bool HasContent() const { return m_action != nullptr || !m_text.empty() || m_form != nullptr; }
  bool FoundNoHelp() const { return m_noHelp; }
  // Whether the place can become a bookmark: no action, or a named one.
  bool CanBookmark() const;
  zhpScreenView& GetTextWindow() { return m_view; }
  ztfForm* GetForm() const { return m_form; }
  const zbsId8& GetKey() const { return m_key; }
  const std::string& GetText() const { return m_text; }
  zmvLinkAction* GetAction() const { return m_action.get(); }

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT kind, int cx, int cy);
  void OnSetFocus(HWND old);

 private:
  void Reset();
  // The list of what is to be shown; null with the status (11312: none).
  std::unique_ptr<ztfObjectList> MakeList(zbsStatus* status);
  void SetHeadings(const std::string& first, const std::string& second);

  ztfDataObjectStore* m_store;
  std::unique_ptr<zmvLinkAction> m_action;
  ztfForm* m_form = nullptr;
  zbsId8 m_key;
  std::string m_text;
  std::string m_title;
  ztfDataObject* m_link = nullptr;
  std::uint16_t m_kind = 1;
  bool m_loaded = false;
  bool m_noHelp = false;
  zhpScreenView m_view;
  HWND m_formTitle = nullptr;
  HWND m_fieldLabel = nullptr;
};

// A place's name as the Go menu shows it: without leading blanks, at most
// 65 characters (UTF-8, cut on a character boundary), '&' shown as itself.
std::string zmvHistoryMenuText(const zbsString& name);

// The store's topic index as a list of lines: shown for a choice without
// help. Null with the status when it cannot be made.
std::unique_ptr<ztfObjectList> zhpCreateTopicList(zbsStatus* status, ztfDataObjectStore* store);

// The pop-up frame of the help window: owned by the desktop, it takes the
// last place a viewer frame had (none after a maximised one closed), else
// its view's size offset from the screen's corner.
class zmvViewerFrame : public zwdFrame {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zmvViewerFrame(zwdView* view) : zwdFrame(view) {}
  // The hosted viewer is offered every command first (the frame's own menu
  // is the viewer's, never the return's window's).
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // The place the next frame takes; empty: none.
  static RECT GetRememberedRect();
  static void ForgetRect();
  // The frame's first place on a screen of that width for a view of that
  // size: (100, 58) from the corner from 700 pixels on, else (50, 10).
  static RECT DefaultPlace(int screenWidth, SIZE view);

 protected:
  int OnCreate(CREATESTRUCT* cs);
  // Remembers the place (none for a maximised frame) before the base.
  void OnNcDestroy() override;
  void OnExit();
  // The base's sizes with the minimum tracking height 20 pixels more.
  LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
};

class zmvLibraryViewer : public zwdLayoutView, public zmvLibraryHost {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The layout's size in pixels: a title's view (600 x 420) in the content
  // area, the buttons above it and the tabs on its right.
  // The window's layout and its context menu.
  static constexpr std::uint16_t kLayout = 25827;

  explicit zmvLibraryViewer(ztfDocument* document);
  ~zmvLibraryViewer() override;

  afxFrameWnd* CreateFrame(int kind) override;
  bool CreateAsChild(afxWnd* parent, const char* title, DWORD style, const RECT& rect, UINT id,
                     const char* className) override;
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  // Shows a help kind (0: the current one) with a topic name or a link
  // action (each may be none) in the pane.
  ZBS_NODISCARD zbsStatus ShowHelpKind(std::uint16_t kind, const char* topic, const zmvLinkAction* action);
  // The last place of the kind in the history, else the kind for the
  // current form.
  void ReturnToKind(std::uint16_t kind);
  // Back to the place before; with one place or none the window closes.
  void GoBack();
  // Shows the history's place k (0: the newest) again; it becomes the
  // newest place.
  void ShowHistoryEntry(std::uint16_t k);
  // Prints the text the pane shows under the window's title (the print
  // status dialog 8005); 10250 when it shows none.
  ZBS_NODISCARD zbsStatus PrintPane();
  bool CanPrint() const;
  bool CanSearch() const;
  static constexpr std::uint32_t kPrintDialog = 8005;
  static constexpr std::uint32_t kPrintAnimation = 8000;
  static constexpr std::uint32_t kPrintFrames = 6;

  // Shows a title (an id or its variant): the place it showed last (from
  // the history), else the topic of the current field, else its contents.
  // A title that cannot be found or opened keeps what was shown and its
  // tab; a damaged one says so once, naming it.
  ZBS_NODISCARD zbsStatus ShowTitle(std::uint16_t id);
  // Shows the title's topic of the context name (none or unknown: the place
  // the view shows, else the contents); with openTitle the title's file is
  // looked for first.
  ZBS_NODISCARD zbsStatus ShowTitleTopic(std::uint16_t id, const char* name, bool openTitle);
  // Shows a title's place (its title id names the title).
  ZBS_NODISCARD zbsStatus ShowPlace(const zmvTopicLocator& place);
  // Makes the view of the title when another (or none) is shown: its
  // layout is the title's main id + 50.
  ZBS_NODISCARD zbsStatus OpenTitleView(std::uint16_t id);
  // Selects the title's tab; the index has none, and no tab is chosen
  // while it shows.
  void SelectTitleTab(std::uint16_t id);
  // The title's topic for the current form's field (empty: none).
  std::string FindFieldTopic(std::uint16_t id) const;
  // The magnification a new title view starts at: 100 % up to 96 pixels
  // per inch, else 72 %.
  static int DefaultMagnification();
  // While a title is opened or a place is shown: the wait cursor and the
  // modeless "One moment..." notice. Nested waits
  // share one notice; the last EndWait takes it away.
  void BeginWait();
  void EndWait();
  // The notice while it shows, else null.
  zafDialog* GetWaitNotice() const { return m_waitNotice; }
  // The search window of the title shown (zmvOpenSearch on its view).
  ZBS_NODISCARD zbsStatus OpenTitleSearch();

  // zmvLibraryHost: what the title view asks of the window.
  ZBS_NODISCARD zbsStatus AddTitleHistory(std::unique_ptr<zmvTopicLocator> place, bool leaving) override;
  ZBS_NODISCARD zbsStatus ShowTitleTopic(std::uint16_t titleId, const char* context) override;
  void PlayClip(const std::string& clip, const RECT& hotspot) override;

  // The layout's records: the content margins (MEDVIEW), the tab strip
  // (TABBAR), its tabs (TABLOC) and the picture buttons along the top.
  bool OnLayoutRecord(const zwdLayoutRecord& record) override;
  void OnButtonRecord(const zwdLayoutRecord& record) override;
  bool OnLayoutLoaded() override;
  // The viewer's commands stay with it and its content (a layout view would
  // hand them to the main window).
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(MSG* msg) override;
  // The content area's margins: left, top, right and bottom.
  const RECT& GetContentMargins() const { return m_margins; }

  bool IsTitleShown() const { return m_titleShown; }
  zmvLibraryView* GetTitleView() const;
  // The id of the title open in the view (0: none).
  std::uint16_t GetTitleId() const;
  zmvHelpTextPane* GetPane() const { return m_pane.get(); }
  zmvViewerTabControl* GetTabs() const { return m_tabs.get(); }
  const zmvHistoryList& GetHistory() const { return m_history; }
  // Shows a history entry's or bookmark's place again (its scroll offset
  // too).
  void ShowEntry(zmvTopicLocator* entry);
  std::uint16_t GetCurrentKind() const { return m_kind; }
  ztfForm* GetCurrentForm() const { return m_form; }

 protected:
  LRESULT OnSetTopic(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowKind(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowNamed(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetLink(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowFaq(WPARAM wParam, LPARAM lParam);
  LRESULT OnFormRemoved(WPARAM wParam, LPARAM lParam);
  // The document's window walks: the help window stays.
  LRESULT OnStay(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT kind, int cx, int cy);
  void OnMove(int x, int y);
  LRESULT OnPlaceChanging(WPARAM wParam, LPARAM lParam);
  // Paints the background (without a screen set the button face).
  BOOL OnEraseBkgnd(HDC dc);
  void OnClose();
  void OnBack();
  void OnUpdateBack(afxCmdUI* ui);
  void OnContents();
  void OnPrint();
  void OnSearch();
  void OnUpdateSearch(afxCmdUI* ui);
  void OnUpdatePrint(afxCmdUI* ui);
  void OnTaxHelpTab();
  void OnProgramTab();
  void OnFaqTab();
  void OnInstructionsTab();
  void OnTitleTab(UINT id);
  void OnIndex();
  void OnTitleItem(UINT id);
  void OnUpdateTitleCommand(afxCmdUI* ui);
  void OnUpdateTitleItem(afxCmdUI* ui);
  // The Go menu's history: the newest ten places by their names (at most
  // 65 characters), the newest checked in the placeholder 25880.
  void OnHistory(UINT id);
  void OnUpdateHistory(afxCmdUI* ui);

 private:
  // The title view replaces the pane in the content area (hide: the pane
  // comes back).
  void ShowTitleFace(bool shown);
  // Shows the title (a main id) at the place, else at the context name,
  // else where its view is, else at its contents.
  ZBS_NODISCARD zbsStatus ShowTitleAt(std::uint16_t id, const char* name, const zmvTopicLocator* place);
  // Tells the user that the title's file is damaged or, for a file that
  // could not be opened or read (`status` zhp::kTitleNotFound or
  // zhp::kTitleReadFailed), that it could not be opened: reinstalling
  // mends only damage.
  void ReportDamagedTitle(std::uint16_t id, zbsStatus status = 0);
  void AddTab(UINT tabId, std::uint16_t textId, std::uint16_t tipId);
  // kNoTab: no tab is chosen (and none is remembered).
  static constexpr UINT kNoTab = 0;
  void SelectTabId(UINT tabId);
  // Takes the "One moment..." notice away.
  void CloseWaitNotice();
  ZBS_NODISCARD zbsStatus AddHistory(std::unique_ptr<zmvTopicLocator> entry);
  void SelectTab(std::uint16_t kind) { SelectTabId(zmvId::kFirstKindTab + kind); }
  void UpdateButtons();
  void CloseFrame();
  HWND ParentFrame() const;
  RECT ContentRect() const;
  // The close button's place in a window of that width: the layout's,
  // moved by the difference of the widths.
  RECT ClosePlace(int width) const;
  // The background: the screen set's frame background tiled, with a
  // panel around the content shown (its top and left edges in the colour
  // of string 25972, a shadow on its right and bottom). Made once there is
  // a screen set; false without one. The children it leaves out are the
  // tab strip, the pane, the title view, the close button and the layout's
  // buttons.
  bool MakeBackground();
  // Lays the background out again over the window and the content shown.
  void LayoutBackground();

  ztfDocument* m_document;
  zhpMenu* m_target = nullptr;
  ztfDataObjectStore* m_store = nullptr;
  std::unique_ptr<zmvHelpTextPane> m_pane;
  zmvHistoryList m_history;
  std::uint16_t m_kind = 1;
  ztfForm* m_form = nullptr;
  zbsId8 m_key;
  zmvTopicLocator* m_lastAdded = nullptr;
  std::unique_ptr<zmvViewerTabControl> m_tabs;
  // The buttons along the top: Back, Search, Contents, Print (a button that
  // cannot be made is left out; its command stays in the menus).
  std::vector<std::unique_ptr<zwdBitmapPushButton>> m_buttons;
  RECT m_margins{};
  // The close button (command 25911); it moves with the window's right edge.
  std::unique_ptr<zwdBitmapPushButton> m_close;
  zwdDraw m_background;
  zwdTile m_tile;
  zwdPanel m_panel;
  zafResourceKey m_panelShadow;
  bool m_hasBackground = false;
  // The title face: the kit, the title open (owned) and its view (owned by
  // its window), whether it is shown, the tab selected last.
  std::unique_ptr<zmvViewerKit> m_kit;
  // The title face as the bookmarks see it.
  std::unique_ptr<zmvBookmarkTitles> m_bookmarkTitles;
  std::unique_ptr<zmvBookmarkWindow> m_bookmarkWindow;
  std::unique_ptr<zmvViewerTitleRef> m_titleRef;
  zmvViewerView* m_titleView = nullptr;
  bool m_titleShown = false;
  UINT m_tab = zmvId::kFirstKindTab + 1;
  int m_waits = 0;
  // The "One moment..." notice while it shows (it owns itself).
  zafDialog* m_waitNotice = nullptr;
};
