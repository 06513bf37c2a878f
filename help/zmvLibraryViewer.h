// The help window: the library viewer's face that shows the program's own
// help texts (Tax Help, Program Help, Frequently Asked Questions) in its
// help-text pane, with a tab per help kind, Back over the history of the
// places shown, Contents and Print. It lives in a pop-up viewer frame of
// its own and answers the help-window messages (zhpId) while it is the
// process's help window. The title face (the help library's books) is not
// built yet: title requests answer zmv::kNotBuilt and the title commands
// stay greyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "help/zmvLocatorList.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdTextView.h"
#include "toolkit/zwdView.h"

class ztfDataObject;
class ztfDataObjectStore;
class ztfDocument;
class ztfForm;
class ztfObjectList;
class zhpMenu;
class zmvLinkAction;

namespace zmvId {
// Child windows and commands of the viewer.
inline constexpr UINT kTabs = 25801;
inline constexpr UINT kPane = 25802;
inline constexpr UINT kSearch = 25809;
inline constexpr UINT kBack = 25811;
inline constexpr UINT kContents = 25820;
inline constexpr UINT kPrint = 25828;
inline constexpr UINT kExit = 25910;
// Tabs of the help kinds: 25840 + kind.
inline constexpr UINT kFirstKindTab = 25840;
// The pane's children: the text window, the form's title, the field's label.
inline constexpr UINT kTextWindow = 1009;
inline constexpr UINT kFormTitle = 1011;
inline constexpr UINT kFieldLabel = 1012;
// Strings: tab texts (25914 Program Help, 25912 FAQ, 25916 Tax Help), the
// history names 11250 + kind, the FAQ caption.
inline constexpr std::uint16_t kTabProgram = 25914;
inline constexpr std::uint16_t kTabFaq = 25912;
inline constexpr std::uint16_t kTabTaxHelp = 25916;
inline constexpr std::uint16_t kFaqCaption = 11255;
inline constexpr std::uint16_t kNoHelpText = 25984;
// The buttons' texts are the strings of their command ids.
}  // namespace zmvId

// The help text window: a formatted-text view that scrolls vertically.
class zhpScreenView : public zwdTextView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Shows the list (taken over) from its top.
  ZBS_NODISCARD zbsStatus SetContent(std::unique_ptr<ztfObjectList> list);
  // The vertical position in pixels, and scrolling there (kept inside the
  // text).
  int GetScrollPosition() const { return GetScrollY(); }
  void ScrollTo(int position);

 protected:
  void OnSize(UINT kind, int cx, int cy);
  void OnVScroll(UINT code, UINT pos, HWND bar);
  void UpdateScrollBar();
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
};

class zmvLibraryViewer : public zwdView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The layout's size in pixels.
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  explicit zmvLibraryViewer(ztfDocument* document);
  ~zmvLibraryViewer() override;

  afxFrameWnd* CreateFrame(int kind) override;
  bool CreateAsChild(afxWnd* parent, const char* title, DWORD style, const RECT& rect, UINT id,
                     const char* className) override;
  SIZE GetLayoutSize() override { return SIZE{kWidth, kHeight}; }
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  // Shows a help kind (0: the current one) with a topic name or a link
  // action (each may be none) in the pane.
  ZBS_NODISCARD zbsStatus ShowHelpKind(std::uint16_t kind, const char* topic, const zmvLinkAction* action);
  // The last place of the kind in the history, else the kind for the
  // current form.
  void ReturnToKind(std::uint16_t kind);
  // Back to the place before; with one place or none the window closes.
  void GoBack();
  // Prints the text the pane shows under the window's title (the print
  // status dialog 8005); 10250 when it shows none.
  ZBS_NODISCARD zbsStatus PrintPane();
  bool CanPrint() const;
  bool CanSearch() const;
  static constexpr std::uint32_t kPrintDialog = 8005;
  static constexpr std::uint32_t kPrintAnimation = 8000;
  static constexpr std::uint32_t kPrintFrames = 6;

  zmvHelpTextPane* GetPane() const { return m_pane.get(); }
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
  void OnClose();
  void OnTabChanged(NMHDR* header, LRESULT* result);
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

 private:
  ZBS_NODISCARD zbsStatus AddHistory(std::unique_ptr<zmvTopicLocator> entry);
  void SelectTab(std::uint16_t kind);
  void UpdateButtons();
  void CloseFrame();
  HWND ParentFrame() const;
  RECT ContentRect() const;

  ztfDocument* m_document;
  zhpMenu* m_target = nullptr;
  ztfDataObjectStore* m_store = nullptr;
  std::unique_ptr<zmvHelpTextPane> m_pane;
  zmvHistoryList m_history;
  std::uint16_t m_kind = 1;
  ztfForm* m_form = nullptr;
  zbsId8 m_key;
  zmvTopicLocator* m_lastAdded = nullptr;
  HWND m_tabs = nullptr;
  HWND m_buttons[4] = {};
};
