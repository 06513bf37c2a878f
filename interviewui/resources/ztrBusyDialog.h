// The "One moment..." notice the interview shows while long work runs
// (dialog template 21000: the text beside an animated icon in a frame).
// While it shows, the wait cursor is on and the dialog holds the mouse
// capture, so clicks do not reach the windows being rebuilt beneath it.
#pragma once

#include <cstdint>

class zafDialog;
class zwdAnimatedDialog;

class ztrBusyDialog {
 public:
  static constexpr std::uint16_t kTemplate = 21000;

  // The icon's frames are cut from the bitmap; with animate they run on the
  // dialog's timer, otherwise they move on only with Step.
  ztrBusyDialog(std::uint16_t bitmap, int frames, bool animate);
  ~ztrBusyDialog();
  ztrBusyDialog(const ztrBusyDialog&) = delete;
  ztrBusyDialog& operator=(const ztrBusyDialog&) = delete;

  // Nothing when it shows already; when the dialog cannot be made the work
  // goes on without it (and without the wait cursor).
  void Show();
  // Releases the capture, destroys the dialog and ends the wait cursor;
  // nothing when it does not show.
  void Hide();
  // The icon one frame on, drawn at once.
  void Step();
  bool IsShown() const { return m_dialog != nullptr; }
  zwdAnimatedDialog* GetDialog() const;

 private:
  std::uint16_t m_bitmap;
  int m_frames;
  bool m_animate;
  // The dialog while it shows (it owns itself and clears this when its
  // window goes).
  zafDialog* m_dialog = nullptr;
};
