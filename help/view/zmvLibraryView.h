// The view of one book of the Tax Library: the viewer view with the Next,
// Previous and Index buttons and the hidden hotkeys of its layout, the
// re-layout of its upper strip and main pane above the button row, the
// history it records when it leaves a place, the topic commands, and the
// hotspot links of its panes (jumps, popups, clips, links into another book,
// "TC"). The view runs its popups itself; what reaches past the view
// (history, another book, a clip) goes through the host the help window
// gives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "help/view/zmvViewerView.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdFill.h"

class afxButton;
class zmvHotspotAction;
class zwdBitmapPushButton;

namespace zmvViewId {
inline constexpr UINT kHelpForLibrary = 25813;
inline constexpr UINT kTopicCommand = 25814;
inline constexpr UINT kIndexButton = 25815;
inline constexpr UINT kPrevious = 25821;
inline constexpr UINT kNext = 25822;
inline constexpr UINT kPrintTopic = 25823;
inline constexpr UINT kIndexHome = 25824;
inline constexpr UINT kNextHit = 25825;
inline constexpr UINT kPreviousHit = 25826;
inline constexpr UINT kBackdrop = 25827;
inline constexpr UINT kCopy = 57634;
// The button pictures' table, the "TC" macro's string, the index's home.
inline constexpr std::uint16_t kButtonTable = 25854;
inline constexpr std::uint16_t kTopicMacro = 25933;
inline constexpr std::uint16_t kIndexHomeContext = 25941;
// The Tax Library Index's title id.
inline constexpr std::uint16_t kIndexTitle = 25756;
// The strip's picture below the band, and the pictures' table (the whole
// picture, no parts).
inline constexpr std::uint16_t kStripBitmap = 25803;
inline constexpr std::uint16_t kWholePictureTable = 5650;
// The button row and the right margin below and beside the panes, and the
// main pane's gap below the upper strip.
inline constexpr int kRightMargin = 7;
inline constexpr int kButtonRow = 57;
inline constexpr int kMainGap = 9;
inline constexpr int kBottomGap = 3;
inline constexpr int kStripHeight = 4;
}  // namespace zmvViewId

// What a macro text of a hotspot asks for.
struct zmvMacroLink {
  enum Kind { kNone, kClip, kTopicCommand, kTitleLink, kPopup };
  Kind kind = kNone;
  std::string clip;     // kClip: the clip descriptor, without the "$"
  std::string context;  // kTitleLink, kPopup: the context string
  std::string base;     // kTitleLink: the book's base name
};

// Reads a macro text (a title's link may lead with its kind, "clip:" or
// "title:", which is dropped): "$clip.avi more" is cut after the extension; "TC" is
// the topic command; a text over 5 characters ending in ".avi" (case
// ignored) a clip, in ".mvb" a link "context@base.mvb"; "*context]" a popup.
// A clip whose name is not plain, or a link whose base name is not, is
// nothing.
zmvMacroLink zmvParseMacro(const std::string& text, const std::string& topicMacro);

// What the view asks of the window it lives in; the host outlives its views
// (a view records the place it leaves when it is destroyed).
class zmvLibraryHost {
 public:
  virtual ~zmvLibraryHost() = default;
  // A place the view shows (leaving: the place it leaves).
  ZBS_NODISCARD virtual zbsStatus AddTitleHistory(std::unique_ptr<zmvTopicLocator> place, bool leaving) = 0;
  // Shows a book (a help-title id) at a context.
  ZBS_NODISCARD virtual zbsStatus ShowTitleTopic(std::uint16_t titleId, const char* context) = 0;
  // Plays the clip modally at the hotspot (screen).
  virtual void PlayClip(const std::string& clip, const RECT& hotspot) = 0;
};

class zmvLibraryView : public zmvViewerView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zmvLibraryView(zmvViewerView** slot, zafDocument* owner, zmvViewerTitleRef* title, zmvViewerKit* kit,
                 std::uint16_t layoutId, zmvLibraryHost* host);
  ~zmvLibraryView() override;

  // The place in the main pane; 10250 without one.
  ZBS_NODISCARD zbsStatus GetCurrentLocator(zmvTopicLocator* locator);
  // The place already shown changes nothing and records nothing; else the
  // place left and the new one go to the history.
  ZBS_NODISCARD zbsStatus GoTo(const zmvTopicLocator& target, bool redraw, bool upper) override;
  ZBS_NODISCARD zbsStatus RecordHistory(bool leaving);
  void Relayout() override;
  // The buttons' enabled states from their commands' update handlers (the
  // help window is no descendant of the main window, which the idle update
  // reaches): after each place shown and when the window shows the view.
  void UpdateButtonStates();
  // Prints the topic shown (its region and body) under the title's caption
  // with the progress dialog 25606; 10250 without a place.
  ZBS_NODISCARD zbsStatus PrintTopic();
  // Answers message 2032: 1 when the action was taken.
  LRESULT OnHelpLink(WPARAM wParam, LPARAM lParam);
  // Runs the topic popup of a place of the book at the hotspot (screen).
  virtual void ShowPopup(const zmvTopicLocator& place, const RECT& hotspot);

  const std::vector<std::unique_ptr<zwdBitmapPushButton>>& GetButtons() const { return m_buttons; }
  const std::vector<std::unique_ptr<afxButton>>& GetHotkeys() const { return m_hotkeys; }

 protected:
  bool OnLayoutRecord(const zwdLayoutRecord& record) override;
  void OnButtonRecord(const zwdLayoutRecord& record) override;
  void OnSize(UINT kind, int cx, int cy);
  // The draw list around the panes: the page, and while the upper pane
  // shows, the band behind it and the strip below it.
  BOOL OnEraseBkgnd(HDC dc);
  void OnNeighbour(UINT id);
  void OnUpdateNeighbour(afxCmdUI* ui);
  void OnHit(UINT id);
  void OnUpdateHit(afxCmdUI* ui);
  void OnHelpForLibrary();
  // 25827: the main pane's backdrop on or off (256 colours or more).
  void OnBackdrop();
  void OnUpdateBackdrop(afxCmdUI* ui);
  void OnPrintTopic();
  // Index (25815): the window shows the Tax Library Index.
  void OnIndex();
  void OnUpdatePrintTopic(afxCmdUI* ui);
  void OnCopy();
  void OnUpdateCopy(afxCmdUI* ui);
  // The frame's caption: the place's caption, else the layout's format
  // with the book's caption as its argument.
  void UpdateCaption();

  zmvLibraryHost* m_host;
  bool m_shown = false;
  int m_suspended = 0;
  SIZE m_client{};
  std::vector<std::unique_ptr<zwdBitmapPushButton>> m_buttons;
  std::vector<std::unique_ptr<afxButton>> m_hotkeys;

 public:
  // The draw list behind the panes, in painting order: the page (the
  // screen set's tile repeated over the view, the button face without a
  // screen set), the band across the view's width behind the upper pane in
  // the pane's background colour, and the 4-pixel strip below the band
  // (its picture's middle repeated along the width). The band and strip
  // are hidden while the upper pane is.
  struct Backdrop {
    zwdDraw root;
    zwdTile page;
    zwdFill plainPage;
    zwdFill band;
    zwdBitmap strip;
  };
  const Backdrop& GetBackdrop() const { return m_backdrop; }

 private:
  // Sets up the draw list's items and pictures (once, with the window).
  void SetUpBackdrop();
  // Spreads the page over the client area and puts the band and strip
  // behind and below the upper pane, or hides them with it.
  void PlaceBackdrop(const RECT& client);

  Backdrop m_backdrop;
  bool m_backdropReady = false;
  bool m_stripPicture = false;
};

// The view of the Tax Library Index: the index's contents stay in the upper
// strip, and command 25824 goes back to its home topic.
class zmvIndexView : public zmvLibraryView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using zmvLibraryView::zmvLibraryView;
  ZBS_NODISCARD zbsStatus GoTo(const zmvTopicLocator& target, bool redraw, bool upper) override;

 protected:
  void OnIndexHome();
  void OnUpdateIndexHome(afxCmdUI* ui);
};
