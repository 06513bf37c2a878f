// The video dialog: a video window and a close button in a small framed
// dialog (template 25700) placed at a hotspot by the topic popup's rule. Its
// draw list paints the client area less the margins with the screen set's
// background (the dialog's face without a screen set) over a grey shadow
// six pixels down and right. A
// help topic's clip hotspot runs it modally; the interview's reference icons
// open it modeless, and it then owns itself until it is closed (one at a
// time: a second clip plays in the dialog already open).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "platform/wincore/wincore.h"
#include "shell/framework/zafDialog.h"

class zafBitmapButton;
class zmvVideoWindow;

// Where a popup of the size goes for a hotspot (screen coordinates): its
// top-left corner at the hotspot's centre, moved left or up as far as it
// takes to stay inside the work area and the parent (when given), never
// past their left or top edge.
POINT zmvPlaceNear(const RECT& hotspot, SIZE size, const RECT& workArea, const RECT* parent);

class zmvVideoDialog : public zafDialog {
 public:
  static constexpr std::uint16_t kTemplate = 25700;
  static constexpr std::uint16_t kCloseText = 25812;
  static constexpr std::uint16_t kCloseImage = 25711;
  static constexpr int kMargin = 7;
  static constexpr int kShadow = 6;
  static constexpr COLORREF kShadowColour = RGB(0x80, 0x80, 0x80);

  // hotspot: the place it opens at, in screen coordinates.
  zmvVideoDialog(afxWnd* parent, const std::string& descriptor, const RECT& hotspot);
  ~zmvVideoDialog() override;

  // Opens the dialog modeless on the clip (the open one takes the new clip
  // when there is one); false when it cannot be made.
  static bool OpenModeless(afxWnd* parent, const std::string& descriptor, const RECT& hotspot);
  // The modeless dialog open now, or null.
  static zmvVideoDialog* GetModeless();

  bool OnInitDialog() override;
  zmvVideoWindow* GetVideoWindow() const { return m_video.get(); }
  // The message filter of the hooked dialog: Alt+letter over the video
  // window's buttons (plain letters are ignored); true when it took the
  // message.
  bool FilterMessage(MSG* msg);
  // The status LoadClip answered at initialisation.
  zbsStatus GetLoadStatus() const { return m_loadStatus; }
  // The background's and the shadow's rectangles for a client area.
  static RECT BackgroundRect(const RECT& client);
  static RECT ShadowRect(const RECT& client);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Decoration;
  void InstallFilter();
  void RemoveFilter();
  // Places the draw list's items for the client area.
  void Layout();
  void Paint();

  std::string m_descriptor;
  RECT m_hotspot{};
  std::unique_ptr<zmvVideoWindow> m_video;
  std::unique_ptr<zafBitmapButton> m_close;
  std::unique_ptr<Decoration> m_decoration;
  zbsStatus m_loadStatus = 0;
  bool m_hooked = false;
  wcMessageFilterHook m_previousFilter;
};
