// The search of a Tax Library book: the named target "zmvSearch" each book
// view carries, which opens the book's search window (template 25603); the
// window runs a query through the view's title behind a modeless progress
// dialog whose Cancel stops it, lists at most 50 topics (asking first when
// more matched) and shows the chosen one in the view. Also the hints dialog
// (template 25604, a picture of our own) and the two-line list box of found
// topics ("Found under: ...") that the interview's topic searches use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "help/content/zmvTitle.h"
#include "interviewui/navigation/ztrTopicSearch.h"
#include "platform/afx/afxCtrl.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"
#include "toolkit/zwdLayout.h"

class afxCmdUI;
class zmvViewerKit;
class zmvViewerView;
class zwdNumberedListBox;

namespace zmvSearchId {
// The command that opens the search window (the view's Search).
inline constexpr UINT kOpen = 25604;
// Templates: the progress dialog, the search window, the hints dialog.
inline constexpr std::uint16_t kProgressTemplate = 25602;
inline constexpr std::uint16_t kViewTemplate = 25603;
inline constexpr std::uint16_t kHintsTemplate = 25604;
inline constexpr std::uint16_t kIcon = 25600;
inline constexpr std::uint16_t kHintsBitmap = 25601;
inline constexpr std::uint16_t kContextMenu = 25600;
// The search window's controls.
inline constexpr int kKeepOpen = 25609;
inline constexpr int kQuery = 25612;
inline constexpr int kResults = 25613;
inline constexpr int kLabel = 25614;
inline constexpr int kFind = 25615;
inline constexpr int kDisplay = 25616;
inline constexpr UINT kDock = 25617;
inline constexpr int kHints = 25618;
// The progress dialog's text.
inline constexpr int kProgressText = 1004;
// Strings: "No topics found.", "%d topics found.", "Searching for %s...",
// "One moment...", and the question asked when over 50 topics matched.
inline constexpr std::uint16_t kNoTopics = 25650;
inline constexpr std::uint16_t kTopicsFound = 25651;
inline constexpr std::uint16_t kSearchingFor = 25652;
inline constexpr std::uint16_t kOneMoment = 25653;
inline constexpr std::uint16_t kTooManyQuestion = 25654;
// The hints dialog's Close button keeps this distance from the picture's
// right and bottom edges.
inline constexpr int kHintsMargin = 10;
}  // namespace zmvSearchId

class zmvSearchView;

// Opens (or brings forward) the search window of a book view: the entry the
// help window's Search command calls. 10250 for a view without the target.
ZBS_NODISCARD zbsStatus zmvOpenSearch(zmvViewerView* view);

// The named target "zmvSearch" of a book view: command 25604 opens its
// search window, a second one brings it forward. The window goes with it.
class zmvSearch : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "zmvSearch";
  zmvSearch(zmvViewerKit* kit, zmvViewerView* view);
  ~zmvSearch() override;

  // The window exists: shown and brought to the top. Otherwise the kit
  // makes the view, which opens in a centred pop-up frame; a view that
  // cannot be framed is deleted and its status answered.
  ZBS_NODISCARD zbsStatus Open();
  zmvSearchView* GetSearchView() const { return m_searchView; }

 private:
  // Opens the view in its frame; deletes it when the frame cannot be made.
  ZBS_NODISCARD zbsStatus Frame(zmvSearchView* view);
  void OnOpen();
  void OnUpdateOpen(afxCmdUI* ui);

  zmvViewerKit* m_kit;
  zmvViewerView* m_view;
  zmvSearchView* m_searchView = nullptr;
};

// The progress dialog of a search window (template 25602, modeless), made
// for its first search and hidden between searches: Cancel sets the search
// cancel flag and disables itself until the next search starts. A search
// that is done before kShowDelay ms have passed on the program clock never
// shows the dialog: its timer (id 1) shows it when the search's pumped
// messages reach it, and it paints when they come to its paint.
class zmvSearchProgress : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT_PTR kShowTimer = 1;
  static constexpr UINT kShowDelay = 300;

  explicit zmvSearchProgress(afxWnd* parent);
  ~zmvSearchProgress() override;

  // Makes the window; false when it cannot be made. holder names the
  // dialog while its window lives.
  bool Open(zafDialog** holder);
  // Starts a search for the query: Cancel enabled, and the dialog shown,
  // saying what is searched for, once the search has run kShowDelay ms.
  void ShowFor(const std::string& query);
  // Hides the dialog until the next search (and forgets a show not due).
  void Hide();
  // Sets a control's text when one is given; the text is shown as it is.
  void SetText(const char* text, int controlId);
  bool OnInitDialog() override;
  void OnCancel() override;

 protected:
  void OnTimer(UINT_PTR id);
  void OnDestroy();

 private:
  // Shows the dialog with the text for the search's query.
  void ShowNow();

  afxWnd* m_parent;
  std::string m_query;  // of the search running
};

// The hints dialog (template 25604): the hints picture (bitmap 25601) as
// its face, sized to it, with Close 10 pixels inside its bottom-right
// corner.
class zmvHintsDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zmvHintsDialog(afxWnd* parent);
  ~zmvHintsDialog() override;
  bool OnInitDialog() override;

 protected:
  BOOL OnEraseBkgnd(HDC dc);

 private:
  std::unique_ptr<zafBitmap> m_picture;
};

// The search window of a book (template 25603).
class zmvSearchView : public zwdLayoutView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // slot names the view while it lives.
  zmvSearchView(zmvSearchView** slot, zmvViewerKit* kit, zmvViewerView* view);
  ~zmvSearchView() override;

  afxFrameWnd* CreateFrame(int kind) override;
  bool OnLayoutRecord(const zwdLayoutRecord& record) override;
  bool OnLayoutLoaded() override;

  // Find Topics: runs the query of the edit box. 0 or 25080 (No to the
  // question) when it ran, the title's statuses otherwise; an empty query
  // does nothing.
  ZBS_NODISCARD zbsStatus Search();
  // Lists the results in the list box and says how many in the label.
  void Fill();
  // Shows the selected result in the book view; hides the window unless
  // Keep Open is checked or the window is a child of the main window. 10250
  // without a selected result.
  ZBS_NODISCARD zbsStatus Display();
  // Keep Open shown only for a pop-up window, whose caption is the
  // template's; the buttons follow the edit box and the selection.
  void UpdateState();
  // Destroys the window's frame (its docking bar when docked).
  void CloseWindow();

  const zmvLocatorArray& GetResults() const { return m_results; }
  zwdNumberedListBox* GetList() const { return m_list.get(); }
  bool IsChildOfMainWindow();

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnQueryChange();
  // The query box keeps Ctrl+A and its editing keys.
  bool KeepsEditKeys() const override { return true; }
  void OnFind();
  void OnListSelect();
  void OnDisplay();
  void OnHints();
  void OnKeepOpen();
  void OnDock();
  void OnUpdateDock(afxCmdUI* ui);
  // The window's own buttons (and Enter) are its commands wherever it is
  // framed: the main window's routing never reaches a pop-up search window.
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

  void OnDefaultButton() override { OnFind(); }
  void OnCancelButton() override { CloseWindow(); }

 private:
  bool KeepOpen() const;
  // The progress dialog, made on first use; null when it cannot be made.
  zmvSearchProgress* Progress();

  zmvSearchView** m_slot;
  zmvViewerKit* m_kit;
  zmvViewerView* m_view;
  std::unique_ptr<zwdNumberedListBox> m_list;
  zmvLocatorArray m_results;
  zwdWindowPlacement m_listPlacement;
  // The progress dialog while its window lives (it owns itself).
  zafDialog* m_progress = nullptr;
  // The label's texts, loaded once, and the text it shows (set only here).
  std::string m_noTopicsText;
  std::string m_topicsFoundText;
  std::string m_labelText;
  bool m_labelSet = false;
  // The rows the last fill listed.
  int m_listedRows = 0;
  // The frame whose caption this view set last, and that caption.
  HWND m_captionFrame = nullptr;
  std::string m_captionText;
};

// What a row of the found-topic list box shows: its title and where it was
// found (the interview's topic search gives its results so).
using zmvFoundTopic = ztrFoundTopic;

// The owner-drawn list box of found topics: each row the title in bold and
// "     Found under: " with the location below it. A row's data, when
// neither 0 nor -1, is a zmvFoundTopic the caller keeps; otherwise its own
// text is the title and the location is empty.
class zmvFoundTopicListBox : public afxListBox {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zmvFoundTopicListBox();
  ~zmvFoundTopicListBox() override;

  void DrawItem(DRAWITEMSTRUCT* item) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;
  // The bold font's height of a text: a row is 5/2 of it.
  int BoldHeight();

 protected:
  BOOL OnEraseBkgnd(HDC dc);

 private:
  // Once: the normal and bold fonts from the list box's own, and the
  // system colours.
  void SetUpFonts();
  zmvFoundTopic RowOf(int row);

  HFONT m_normal = nullptr;
  HFONT m_bold = nullptr;
  COLORREF m_window = 0, m_windowText = 0, m_highlight = 0, m_highlightText = 0;
};
