// Topic popups: the small captured window a popup hotspot of a book opens
// next to the hotspot. It shows one topic of the same book in a popup pane
// inside a framed box with a grey shadow, closes on a click outside it, and
// hands a hotspot clicked inside it to the view after closing.
#pragma once

#include <cstdint>
#include <memory>

#include "help/content/zmvTopicLocator.h"
#include "shell/framework/zafDialog.h"

class zmvViewerView;
class zmvStyledPane;
class zmvTitle;
class zmvViewerKit;

namespace zmvPopupId {
inline constexpr std::uint16_t kTemplate = 25605;
// The pane's id in the dialog.
inline constexpr UINT kPane = 0xFFFF;
// The pane's distance from the frame's inner corner, the frame's margin
// beyond the pane at the right and bottom, and the shadow.
inline constexpr int kPaneLeft = 15;
inline constexpr int kPaneTop = 10;
inline constexpr int kExtraWidth = 25;
inline constexpr int kExtraHeight = 20;
inline constexpr int kShadow = 5;
inline constexpr COLORREF kShadowColour = 0x808080;
}  // namespace zmvPopupId

// The dialog of a popup (template 25605): a pane of the kit showing the
// place at 100 percent, sized to its content and placed at the hotspot. It
// holds the mouse while it runs.
class zmvPopupDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // owner receives the hotspot actions clicked in the popup; hotspot is in
  // screen coordinates.
  zmvPopupDialog(afxWnd* owner, zmvViewerKit* kit, zmvTitle* title, const zmvTopicLocator& place,
                 const RECT& hotspot, COLORREF background);
  ~zmvPopupDialog() override;

  // Makes the pane (failing that the dialog ends with Cancel), sizes the
  // dialog to the content, places it and captures the mouse.
  bool OnInitDialog() override;
  // The dialog's size for a content size: the pane with its margins, the
  // frame around it and its shadow.
  SIZE SizeToContent(int width, int height);
  // Moves the dialog of that size to the hotspot, inside the work area and
  // above the owner's bottom.
  void PlaceNear(int width, int height);

  zmvStyledPane* GetPane() const { return m_pane.get(); }
  // The framed box (client coordinates), without its shadow.
  const RECT& GetFrameRect() const { return m_frame; }

 protected:
  // After the pane is made and shown, before the dialog is sized.
  virtual void OnPaneCreated() {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnEraseBkgnd(HDC dc);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  LRESULT OnHelpLink(WPARAM wParam, LPARAM lParam);
  // The point (dialog client coordinates) in the pane's, when it is in it.
  bool InPane(POINT point, POINT* inPane) const;
  void Close();

  afxWnd* m_owner;
  zmvViewerKit* m_kit;
  zmvTitle* m_title;
  zmvTopicLocator m_place;
  RECT m_hotspot;
  COLORREF m_background;
  RECT m_frame{};
  std::unique_ptr<zmvStyledPane> m_pane;
};

// The popup of a book view: the view receives its hotspots, and the popup
// pane takes the view's main pane's backdrop.
class zmvTopicPopup : public zmvPopupDialog {
 public:
  zmvTopicPopup(zmvViewerView* view, const zmvTopicLocator& place, const RECT& hotspot);

 protected:
  void OnPaneCreated() override;

 private:
  zmvViewerView* m_view;
};
