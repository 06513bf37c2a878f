// The refund monitor of the interview view: a small control at the top
// right of the view that shows the return's refund or amount due as a label
// and an amount (from the document's "ztfRefundMonitor" target) beside a
// picture, and animates the picture while the calculation queue works
// through a long backlog. The queue is asked on every tenth idle update
// only, and only while the picture stands still; the animation stops when a
// form-recalculated message finds the queue empty. A click asks the main
// window for the tax summary.
//
// Its pictures are the navigation resource library's bitmap 104 with image
// table 1501 (the frames are the table's kind 5610 entries), its default
// tool tip the library's string 337.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdFont.h"
#include "toolkit/zwdMonitorControl.h"
#include "toolkit/zwdText.h"

class ztrView;

class ztrRefundMonitorControl : public zwdMonitorControl {
  AFX_DECLARE_DYNAMIC(ztrRefundMonitorControl)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kPictureBitmap = 104;
  static constexpr std::uint16_t kPictureTable = 1501;
  static constexpr std::uint16_t kFrameKind = 5610;
  static constexpr std::uint16_t kDefaultTip = 337;
  static constexpr UINT_PTR kAnimationTimer = 104;
  static constexpr UINT kAnimationPeriod = 75;
  // The animation starts when more calculations than this are pending.
  static constexpr std::uint16_t kBusyThreshold = 25;
  // The idle updates between two looks at the queue.
  static constexpr std::uint32_t kIdleRounds = 10;
  // "Show a summary of your tax return", posted to the main window.
  static constexpr UINT kCmdTaxSummary = 10018;
  static constexpr UINT kMsgRecalculated = 0x84D;
  // The screen font set's font of the monitor and its colour ramps.
  static constexpr int kFont = 12;
  static constexpr int kShadeRamp = 9;
  static constexpr int kTextRamp = 10;
  // Gaps between the packed items and to the right edge, and the room the
  // control keeps left of the heading's right edge.
  static constexpr int kGap = 3;
  static constexpr int kHeadingMargin = 18;

  // The view owns the control; its fonts and colours are the view's.
  explicit ztrRefundMonitorControl(ztrView* view);
  // The same with other pictures (a table without frames leaves the
  // picture unsized and the animation shows nothing).
  ztrRefundMonitorControl(ztrView* view, const zafResourceKey& pictures);
  ~ztrRefundMonitorControl() override;

  int CreateDrawItems() override;
  void UpdateMonitor(std::uint32_t* idleCounter) override;
  // The label and amount anew from the document's monitor (empty without
  // one), then the layout; with relayout the items are repainted.
  void RefreshTexts(bool relayout);
  // Sizes the window to its items and packs them from the right.
  void Layout();
  // The texts take the view's text colour again.
  void RecolourTexts();

  bool IsAnimating() const { return m_animating != 0; }
  int GetFrameCount() const { return m_frames; }
  int GetCurrentFrame() const { return m_frame; }
  const std::string& GetLabelText() const { return m_label; }
  const std::string& GetAmountText() const { return m_amount; }
  zwdBitmap& GetPictureItem() { return m_picture; }
  zwdText& GetLabelItem() { return m_labelItem; }
  zwdText& GetAmountItem() { return m_amountItem; }

 protected:
  // The label and amount, and the tool tip's text, of the active tax
  // document's monitor; 0 when it has nothing to show.
  virtual int FetchTexts(std::string* label, std::string* amount);
  virtual int FetchTipText(std::string* text);

  void OnLButtonDown(UINT flags, POINT point);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  LRESULT OnRecalculated(WPARAM wParam, LPARAM lParam);
  LRESULT OnTipRequest(WPARAM wParam, LPARAM lParam);

 private:
  static std::uint16_t PendingCalculations();
  void ShowFrame(int frame);
  void StopAnimation();
  // The panes' tile under the items, its pattern lined up with the view's.
  void FitBackground(int width, int height);

  ztrView* m_view;
  zwdLogFont m_font;
  zafResourceKey m_pictures;
  zwdTile m_background;
  zwdText m_labelItem;
  zwdText m_amountItem;
  zwdBitmap m_picture;
  int m_frames = 0;
  int m_frame = 0;
  std::string m_amount;
  std::string m_label;
  std::uint32_t m_animating = 0;
  bool m_registered = false;
};
