// The interview's owner-drawn widgets: the text push button (a state
// bitmap followed by its caption, with a focus frame around the bitmap,
// optional hot tracking of the caption, and size queries with which the
// screen layout wraps long captions) and the tab bar of a screen's TABBAR
// record (a tab control whose strip is drawn from bitmap pieces; marked
// entries show their own faces).
#pragma once

#include <cstdint>

#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdTabControl.h"

// The navigation library's pictures of the widgets: the text push
// buttons' images and the tab bar's pieces.
namespace ztrWidgetImages {
inline constexpr std::uint16_t kButtonBitmap = 94;
inline constexpr std::uint16_t kButtonTable = 1519;
inline constexpr std::uint16_t kTabBarBitmap = 120;
inline constexpr std::uint16_t kTabBarTable = 1518;
}  // namespace ztrWidgetImages

// Image kinds of marked tab faces.
namespace ztrTabKind {
inline constexpr std::uint16_t kMarkedCurrent = 1600;
inline constexpr std::uint16_t kMarked = 1601;
}  // namespace ztrTabKind

class ztrTextPushButton : public zwdBitmapPushButton {
 public:
  // Space between the bitmap and the caption.
  static constexpr int kGap = 3;

  explicit ztrTextPushButton(const zafResourceKey& images);

  // The pushed, focused ... image; the focus frame follows ODS_FOCUS.
  std::uint32_t GetImageKind(const DRAWITEMSTRUCT* item) override;
  // The bitmap, then (with the text flag) the caption over the client
  // area in the window's font (else the parent's); -1 without a font.
  int LoadImages() override;
  bool HasCaption() const override { return m_captionKey != 0; }
  // The whole client area, bitmap and caption.
  bool HitTest(POINT point) override;
  bool TracksHover() override;
  // With hot tracking: the caption shows the hot look at once, then the
  // shared hand cursor.
  void SetHotCursor(bool on) override;
  // The bitmap at (0, 0) in its normal size; the caption right of it,
  // centred on a taller bitmap; moved by (1, 1) for the pressed image.
  void LayoutCaption(std::uint32_t kind) override;

  // The size for the caption, wrapped within maxWidth when it is wider
  // (0: no limit); never lower than the bitmap. 0 (and an empty rectangle)
  // without images or when the caption cannot be measured, else 1.
  int ComputeSize(RECT* rect, int maxWidth);
  virtual void ShowFocusFrame(bool on);
  // Bitmap width + caption width on one line + 3; 0 as ComputeSize.
  int GetTextWidth();
  // Bitmap width + the longest word's width + 3; 0 as ComputeSize.
  int GetMinimumWidth();

  void SetTextFlag(bool on) { m_textFlag = on; }
  void SetHotTracking(bool on) { SetHotCursorFlag(on); }
  bool HasFocusFrame() const { return m_focusFrameKey != 0; }
  zwdDraw* GetCaptionItem() const { return m_root.FindChild(m_captionKey); }
  bool IsHot() const { return m_hot; }

 private:
  bool NormalSize(SIZE* size) const;
  bool m_textFlag = true;
  bool m_hot = false;
  std::uint32_t m_focusFrameKey = 0;
};

// A tab of the tab bar: the tab control's item with a marker (nonzero:
// the tab shows the marked faces).
struct ztrTabEntry : zwdTabItem {
  std::uint32_t marker = 0;
};

class ztrTabBar : public zwdTabControl {
 public:
  ztrTabBar() = default;
  ~ztrTabBar() override;

  // A copy of the entry (a ztrTabEntry keeps its marker).
  ZBS_NODISCARD zbsStatus AddTab(const zwdTabItem& tab) override;
  // Marked tabs show 1600 / 1601 in place of the plain faces.
  std::uint16_t GetBodyKind(int index) const override;
};
