// The dialog pane of the interview view ("DialogView"): the area the
// current screen builds its questions, field controls and engine buttons
// in. It shows the interview's tile as background (continuing the view's
// own pattern), takes one of four heights by dialog size, routes commands
// to the interview view before its own handling, gives keyboard messages to
// the frames above it before dialog navigation, and shows the interview's
// step menu on a right click.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdControl.h"

// Messages and commands of the interview panes.
namespace ztrPaneIds {
inline constexpr UINT kGetEditColors = 2331;  // asks an edit child for its colours (wParam: its DC)
inline constexpr UINT kStepMenu = 21000;      // the right-click menu
inline constexpr UINT kGoToForms = 21001;     // "Go to &Forms"
inline constexpr UINT kSwitchToForms = 21002; // the main window switches the return to the forms
}  // namespace ztrPaneIds

class ztrDialogPane : public zwdControl {
  AFX_DECLARE_DYNAMIC(ztrDialogPane)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Dialog sizes 1-4: extra small, small, medium, large.
  static constexpr int kSizes = 5;

  // The owner (the interview view) is offered commands first.
  explicit ztrDialogPane(afxWnd* owner);
  ~ztrDialogPane() override;

  // Aligns the background's pattern with the view's own (the view paints
  // its pattern from 23 pixels down); 0.
  int CreateDrawItems() override;
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

  void SetDialogHeight(std::uint16_t size, std::uint16_t height);
  std::uint16_t GetDialogHeight(std::uint16_t size) const;
  std::uint16_t GetDialogSize() const { return m_size; }
  // Resizes the pane to the size's height (keeping its place and width)
  // when the size is not the current one; 0.
  int SelectDialogSize(std::uint16_t size);

  // The view's last step of its message pre-translation: keyboard messages
  // go to the frames above the pane (nearest first) and then through dialog
  // navigation over the pane; true when taken. Nothing while the top-level
  // window is disabled by a modal window.
  bool PreTranslateDialogMessage(MSG* msg);

  // A page taller than the room above its buttons scrolls there: every
  // window of the pane but the fixed ones (the buttons) moves up by the
  // scroll position, and only those wholly inside the room are shown, so
  // that nothing of the page covers the buttons; a scroll bar at the
  // room's right edge moves it. The room is in the pane's client
  // coordinates. A page that fits keeps no scroll bar.
  void SetScrolledRoom(const RECT& room, const std::vector<HWND>& fixed);
  // Forgets the page's windows (its page is gone) and hides the bar.
  void StopScrolling();
  // The scroll position (0: the page's top), moved within its range.
  int GetScrollPosition() const { return m_position; }
  void ScrollTo(int position);
  // Scrolls so that the page window holding the window is wholly inside
  // the room (its top when it is taller).
  void ScrollIntoView(HWND window);
  HWND GetScrollBar() const { return m_bar; }

  afxWnd* GetOwnerView() const { return m_owner; }
  zwdTile* GetBackground() const { return m_background; }

 protected:
  void OnRButtonDown(UINT flags, POINT point);
  void OnVScroll(UINT code, UINT position, HWND bar);
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  // Edit children answer their own colours; buttons that draw on the pane
  // (check boxes, radio buttons) get the paper colour of its tile.
  LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
  // The brush of the tile's paper colour, made once; null without a tile.
  HBRUSH GetPaperBrush();

 private:
  HBRUSH m_paperBrush = nullptr;
  COLORREF m_paper = 0;
  afxWnd* m_owner;
  zwdTile* m_background = nullptr;  // owned by the root item
  std::uint16_t m_size = 0;
  std::array<std::uint16_t, kSizes> m_heights{};
  // The pane whose dialog keys are being translated, null when none.
  static ztrDialogPane* s_translating;
  // A window of a scrolled page and its place at scroll position 0.
  struct Scrolled {
    HWND window;
    RECT place;
  };
  std::vector<Scrolled> m_scrolled;
  RECT m_room{};
  int m_position = 0;
  int m_range = 0;  // the largest position
  int m_wheelRest = 0;  // the wheel's turn not scrolled yet (under a notch)
  HWND m_bar = nullptr;
};

// The colour most of the tile's pixels have (its paper); found is false
// without an image.
COLORREF ztrPaneTileColour(const zafResourceKey& tile, bool* found);

// The colours an edit child answers for itself (kGetEditColors), else
// nothing: the WM_CTLCOLOR handling the interview's panes share.
LRESULT ztrEditChildColors(HWND child, WPARAM dc);
