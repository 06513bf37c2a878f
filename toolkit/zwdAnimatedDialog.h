// A dialog that plays a small animation while long work runs (frames cut
// from one bitmap into the place of control 1000), the printing status
// dialog made from it, and the program-wide print-abort flag that its
// Cancel button sets and the printing loop watches.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <memory>

#include "platform/afx/afxDC.h"
#include "platform/afx/afxGdi.h"
#include "shell/framework/zafDialog.h"
#include "toolkit/zwdTextImage.h"

class zwdHostedPane;

// The controls of an animated dialog's template: the animation's place and
// the place of a hosted pane.
inline constexpr int kAnimationPlace = 1000;
inline constexpr int kHostedPanePlace = 1001;
inline constexpr UINT_PTR kAnimationTimer = 1;
inline constexpr UINT kAnimationPeriodMs = 300;

// The print-abort flag: set by the printing status dialog's Cancel, read by
// the printing loop and its abort procedure.
bool zwdIsPrintAborted();
void zwdSetPrintAborted(bool aborted);

class zwdAnimatedDialog : public zafDialog {
 public:
  zwdAnimatedDialog(std::uint16_t templateId, std::uint16_t bitmapId, int frameCount, afxWnd* parent, bool animate);
  ~zwdAnimatedDialog() override;

  // Greys Close in the system menu, puts a sunken hosted pane in the place
  // of control 1001 (same rectangle and id), puts the strip in the place of
  // control 1000 (timer 1 every 300 ms when animating; without the control
  // nothing animates), centres the dialog.
  bool OnInitDialog() override;
  // One frame on: cyclic, or back and forth between the first and the last.
  void NextFrame(bool backAndForth);
  // Plays the frames through once (cyclic) or twice (back and forth) with a
  // pause of delayMs after each.
  void PlayThrough(DWORD delayMs, bool backAndForth);

  zwdImageStrip* GetStrip() const { return m_strip.get(); }
  // The pane made in the place of control 1001; null without one. The pane
  // deletes itself with its window.
  zwdHostedPane* GetHostedPane() const { return m_pane; }
  std::uint16_t GetTemplateId() const { return m_templateId; }
  bool IsAnimating() const { return m_animate; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint();

  std::uint16_t m_bitmapId;
  int m_frameCount;
  std::unique_ptr<zwdImageStrip> m_strip;
  std::unique_ptr<afxDC> m_memory;  // one frame, made at the first paint
  std::unique_ptr<afxBitmap> m_memoryBitmap;
  zwdHostedPane* m_pane = nullptr;
  bool m_backwards = false;
  bool m_animate;
  bool m_timerRunning = false;
};

// The dialog shown while printing: Cancel sets the print-abort flag and
// greys itself; the dialog stays open until the print ends.
class zwdPrintStatusDialog : public zwdAnimatedDialog {
 public:
  zwdPrintStatusDialog(std::uint16_t templateId, std::uint16_t bitmapId, int frameCount, afxWnd* parent,
                       bool animate)
      : zwdAnimatedDialog(templateId, bitmapId, frameCount, parent, animate) {}
  // The format of string formatId with the number into the control;
  // nothing for 0, a missing control or a missing format.
  virtual void SetNumberText(long number, std::uint16_t formatId, int controlId);
  virtual void SetTwoNumberText(long first, long second, std::uint16_t formatId, int controlId);
  void OnCancel() override;
};

// Formats a "%d"-style string-table format with the numbers given, bounded:
// %d, %i, %u (with or without l) take the next number (nothing once they
// are used up), %% is one %, anything else stays as written.
std::string zwdFormatNumbers(const std::string& format, std::initializer_list<long> numbers);
