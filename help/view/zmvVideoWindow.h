// The video window: a framed still picture of a help clip, the clip played
// in a media window over it, Play, Pause and Stop, a position bar, up to
// three menu choices and, in interview screens, See Also. The screen video
// window is the interview's variant: its window text is the clip's
// descriptor (empty: the clip closes and the window hides).
//
// Its layout is template 25701 of the program's resources (pixels): the
// video area's border, the buttons with their pictures and the position
// bar with the seven words of RCDATA 25701. Bitmap 25708 holds the frame's
// pieces; 25706 (for the default 428-pixel width) and 25707 stand in for a
// missing still picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "help/content/zmvClipSpec.h"
#include "help/view/zmvMciPlayer.h"
#include "platform/afx/afxWnd.h"

class zafBitmapButton;
class zwdDIBitmap;
class zwdSlider;

class zmvVideoWindow : public afxWnd {
 public:
  static constexpr std::uint16_t kLayout = 25701;
  static constexpr std::uint16_t kBarWords = 25701;
  static constexpr std::uint16_t kFramePieces = 25708;
  static constexpr std::uint16_t kNoStillWide = 25706;
  static constexpr std::uint16_t kNoStill = 25707;
  static constexpr UINT kPlay = 1000;
  static constexpr UINT kStop = 1001;
  static constexpr UINT kPause = 1002;
  static constexpr UINT kSeeAlso = 1007;
  static constexpr UINT kChoice1 = 1008;
  static constexpr int kInitialWidth = 446;
  static constexpr int kInitialHeight = 160;

  // owner: the window it is made in (null: the parent given to Create).
  explicit zmvVideoWindow(HWND owner = nullptr);
  ~zmvVideoWindow() override;

  // Makes the window at (x, y) in the parent, lays it out and hides it;
  // zmv::kShortDescriptor's number (3) when it cannot be made.
  ZBS_NODISCARD zbsStatus Create(HWND parent, int x, int y, DWORD style, UINT id);
  // Parses the descriptor, builds the clip's path under the media path and
  // shows its still picture; the parser's status, or zmv::kNoPlace when no
  // picture (not even the stand-in) can be shown.
  ZBS_NODISCARD zbsStatus LoadClip(const char* descriptor);
  // Closes the clip: the window hides, the device closes, the path goes.
  void Close();

  void Play();
  void Stop();
  void Pause();
  // Plays menu choice 0-2.
  void PlayChoice(int choice);
  // The Alt+letter mnemonics of the buttons: P Play, U Pause, O Stop and
  // (with See Also) M; posts the command when its button is enabled and
  // visible. True when the letter was one of them.
  bool HandleMnemonic(UINT character);
  // Tab and Shift+Tab through the enabled, visible buttons.
  void MoveFocus(bool backwards);
  // Alt+letter and Tab for the window's buttons.
  bool PreTranslateMessage(MSG* msg) override;

  // The program's resources the window's layout and pictures come from,
  // kept at start-up (the interview makes its window while the navigation
  // library is the current module); null: the current module.
  static void SetResources(HINSTANCE module);
  static HINSTANCE GetResources();
  // The media path clips are found under (tests; default: the program's).
  static void SetMediaPath(const std::string& path);
  static std::string GetMediaPath();
  // The path SetMediaPath gave (empty: none).
  static std::string GetMediaPathOverride();

  const zmvClipSpec* GetSpec() const { return m_spec.get(); }
  const std::string& GetClipPath() const { return m_clipPath; }
  bool IsClipLoaded() const { return m_loaded; }
  bool IsPlayingStarted() const { return m_playing; }
  bool IsPaused() const { return m_paused; }
  long GetClipLength() const { return m_length; }
  zmvMciPlayer* GetPlayer() const { return m_player.get(); }
  zwdSlider* GetBar() const { return m_bar.get(); }
  afxWnd* GetButton(UINT id) const;
  const zwdDIBitmap* GetFrameImage() const { return m_frame.get(); }
  // The bar's range in pixels (0 without a bar).
  int GetBarRange() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The See Also command: only the screen video window has it.
  virtual bool HasSeeAlsoCommand() const { return false; }
  virtual void OnSeeAlso() {}

  void ShowError();
  void StopHandling();

 private:
  ZBS_NODISCARD zbsStatus Layout();
  ZBS_NODISCARD zbsStatus Prepare();
  ZBS_NODISCARD zbsStatus BuildFrame(int width, int height);
  ZBS_NODISCARD zbsStatus ShowStill(const std::string& stillPath, bool reveal, bool asMenuChoice, SIZE limit);
  void OnCommand(UINT id);
  void OnPaint();
  void OnSetFocus();
  void OnBar(int thumb);
  void OnNotifyMode(LPARAM mode);
  void OnNotifyPosition(LPARAM position);
  void SetButton(UINT id, bool enable);
  void FocusButton(UINT id);
  // The clip is there to play: a clip missing from the media folder is
  // looked for in the folder the user gives in its place (the media path
  // dialog), until it is found or the user gives up (false).
  bool LocateClip();
  // The button's own visibility (the window itself may be hidden).
  bool IsShown(UINT id) const;
  bool IsUsable(UINT id) const;

  HWND m_owner = nullptr;
  bool m_playing = false;
  bool m_loaded = false;
  int m_borderWidth = 10;
  int m_borderHeight = 10;
  long m_length = 0;
  std::unique_ptr<zafBitmapButton> m_buttons[7];  // Play, Stop, Pause, See Also, choices 1-3
  std::unique_ptr<zwdSlider> m_bar;
  int m_barLeftMargin = 0, m_barRightMargin = 0, m_barThumbWidth = 0;
  std::unique_ptr<zmvClipSpec> m_spec;
  std::string m_clipPath;
  std::unique_ptr<zmvMciPlayer> m_player;
  std::unique_ptr<zwdDIBitmap> m_frame;
  bool m_paused = false;
};

// The video window of the interview's screens, with See Also: the help
// title and topic the descriptor names open in the help window.
class zmvScreenVideoWindow : public zmvVideoWindow {
 public:
  using zmvVideoWindow::zmvVideoWindow;

  // Makes one in the parent at the default place (6, 6): a visible child
  // clipping its siblings, id 0xFFFF, hidden until it holds a clip. It
  // deletes itself when its window goes. Null when it cannot be made.
  static HWND Make(HWND parent);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool HasSeeAlsoCommand() const override { return true; }
  void OnSeeAlso() override;
  void PostNcDestroy() override {
    if (m_ownsItself) delete this;
  }

 private:
  bool m_ownsItself = false;
};
