// The toolkit's owner-drawn buttons: each paints a draw tree rooted in an
// item it embeds, a bitmap item showing one image of an image set and,
// optionally, a caption. zwdButton holds the mechanics (drawing through the
// tree, capture and hover tracking, clicks passed through transparent parts
// to buttons underneath, notifying the parent); zwdBitmapButton adds the
// image set, the image map and blinking; the push button, the check box and
// the radio button choose their images and keys.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/afx/afxCtrl.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdTextStyle.h"

// Table keys of the buttons' image sets.
namespace zwdImageKind {
inline constexpr std::uint16_t kCaption = 5609;
inline constexpr std::uint16_t kCheckFrames = 5610;
inline constexpr std::uint16_t kNormal = 5611;
inline constexpr std::uint16_t kPressed = 5612;
inline constexpr std::uint16_t kFocused = 5613;
inline constexpr std::uint16_t kDisabled = 5614;
inline constexpr std::uint16_t kHot = 5615;
inline constexpr std::uint16_t kBlink = 5616;
inline constexpr std::uint16_t kDefault = 5617;
inline constexpr std::uint16_t kUnchecked = 5618;
inline constexpr std::uint16_t kChecked = 5619;
inline constexpr std::uint16_t kUnchecked2 = 5620;
inline constexpr std::uint16_t kChecked2 = 5621;
}  // namespace zwdImageKind

// Sent to the button holding the capture when a key is pressed elsewhere:
// the capture ends.
inline constexpr WORD kCmdCancelCapture = 2040;
inline constexpr UINT_PTR kBlinkTimer = 5616;
inline constexpr UINT kBlinkPeriodMs = 500;

class zwdButton : public afxButton {
 public:
  zwdButton() = default;
  ~zwdButton() override;

  void DrawItem(DRAWITEMSTRUCT* item) override;
  virtual std::uint32_t GetImageKind(const DRAWITEMSTRUCT* item) = 0;
  virtual void ShowImage(std::uint32_t kind) = 0;
  // Builds the draw items (at WM_CREATE): 0, or -1 to fail the creation.
  virtual int LoadImages() = 0;
  virtual bool HasCaption() const { return m_captionKey != 0; }
  // A point of the client area: in it, and the button is the window there.
  virtual bool HitTest(POINT point);
  virtual void Press();
  virtual void Release(bool over);
  virtual void UpdateCheckImage() {}
  virtual void NotifyParent();
  virtual bool TracksHover() { return false; }
  virtual void SetHotCursor(bool) {}

  // Whether a press or move that misses the button is offered to the
  // windows underneath (not by overlapped buttons, which yield to each
  // other in their hit test instead).
  virtual bool PassesThrough() const { return true; }

  void SetKeepFocus(bool keep) { m_keepFocus = keep; }
  bool IsHovering() const { return m_hovering; }
  bool IsChecked() const { return m_checked; }
  std::uint32_t GetCurrentKind() const { return m_currentKind; }
  zwdDraw& GetRootItem() { return m_root; }
  zwdTextStyle& GetTextStyle() { return m_style; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnLButtonDown(WPARAM flags, POINT point, bool synthetic);
  void OnLButtonUp(POINT point, bool synthetic);
  void OnMouseMove(WPARAM flags, POINT point);
  void CancelCapture();
  void PassThrough(UINT message, WPARAM flags, POINT point);
  void RedrawNow();
  // The 2039 preview: true when the parent took the key.
  bool ParentTakesKey(MSG* msg);
  // Makes the caption item from the style (font from the button, else its
  // parent); false without a font or an item.
  bool MakeCaption();

  zwdDraw m_root;
  std::uint32_t m_currentKind = 0;
  bool m_checked = false;
  zwdTextStyle m_style;
  bool m_hovering = false;
  bool m_keepFocus = false;
  bool m_showCaption = false;
  std::uint32_t m_captionKey = 0;
};

class zwdBitmapButton : public zwdButton {
 public:
  explicit zwdBitmapButton(const zafResourceKey& images) : m_images(images) {}
  ~zwdBitmapButton() override;

  void ShowImage(std::uint32_t kind) override;
  int LoadImages() override;
  bool TracksHover() override;
  void SetHotCursor(bool on) override;
  virtual bool SizeToImage(RECT* rect) = 0;
  virtual bool IsBlinkImage();
  virtual zwdBitmap* NewBitmapItem(const RECT& rect);
  virtual bool EnsureImages(zwdBitmap* item) = 0;
  // The kind shown for a requested kind; 0 when none (or no map).
  virtual std::uint32_t SelectImage(zwdBitmap* item, std::uint32_t kind);
  virtual void LayoutCaption(std::uint32_t) {}

  void SetHotCursorFlag(bool on) { m_hotCursor = on; }
  zwdBitmap* GetBitmapItem() const;
  const zafResourceKey& GetImages() const { return m_images; }
  bool IsBlinking() const { return m_blinkTimer != 0; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool HasImage(std::uint16_t kind) const;
  // {requested, shown} for each kind; shown falls back when the set lacks it.
  void MapKind(std::uint16_t kind, std::uint16_t fallback);

  zafResourceKey m_images;
  std::uint32_t m_bitmapKey = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_imageMap;
  int m_hotState = -1;
  bool m_hotCursor = false;
  UINT_PTR m_blinkTimer = 0;
};

class zwdBitmapPushButton : public zwdBitmapButton {
 public:
  explicit zwdBitmapPushButton(const zafResourceKey& images);
  std::uint32_t GetImageKind(const DRAWITEMSTRUCT* item) override;
  int LoadImages() override;
  bool HitTest(POINT point) override;
  bool SizeToImage(RECT* rect) override;
  bool EnsureImages(zwdBitmap* item) override;
  void LayoutCaption(std::uint32_t kind) override;
  bool PreTranslateMessage(MSG* msg) override;
};

// A push button among overlapping siblings: a point hits it only where no
// overlapped sibling in the walk (below it where it is opaque, above it
// where it is transparent) is opaque; such a sibling gets the move instead.
class zwdOverlappedButton : public zwdBitmapPushButton {
 public:
  using zwdBitmapPushButton::zwdBitmapPushButton;
  bool HitTest(POINT point) override;
  bool PassesThrough() const override { return false; }
  // Whether the image shows a pixel at the client point.
  virtual bool IsOpaqueAt(int x, int y);
};

class zwdBitmapCheckBoxButton : public zwdBitmapButton {
 public:
  explicit zwdBitmapCheckBoxButton(const zafResourceKey& images);
  std::uint32_t GetImageKind(const DRAWITEMSTRUCT* item) override;
  int LoadImages() override;
  void Release(bool over) override;
  void UpdateCheckImage() override;
  bool SizeToImage(RECT* rect) override;
  bool EnsureImages(zwdBitmap* item) override;
  void LayoutCaption(std::uint32_t kind) override;
  bool PreTranslateMessage(MSG* msg) override;
  virtual void ShowFocusFrame(bool focused);
  // Frames shown by the last check animation.
  int GetLastAnimationFrames() const { return m_lastFrames; }

 protected:
  int m_animation = -1;
  std::uint32_t m_focusFrameKey = 0;
  int m_lastFrames = 0;
};

class zwdBitmapRadioButton : public zwdBitmapCheckBoxButton {
 public:
  using zwdBitmapCheckBoxButton::zwdBitmapCheckBoxButton;
  void Release(bool over) override;
  bool PreTranslateMessage(MSG* msg) override;
};

// Whether the window is the active window or one of its descendants (hover
// tracking starts only there).
bool zwdIsUnderActiveWindow(HWND hwnd);

// Moves the focus out of a radio group: forwards to the start of the next
// group, backwards to the tab item before the start of this one.
void zwdTabOutOfGroup(HWND button, bool backwards);
