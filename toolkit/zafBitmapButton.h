// A self-contained bitmap button that draws one cell of an image strip per
// state (and optionally a caption rendered into a text image) as a push
// button, a check box or a radio button; check boxes and radio buttons can
// play a row of animation frames when they change state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "platform/afx/afxCtrl.h"
#include "toolkit/zwdTextImage.h"

// To the parent when the button is pressed.
inline constexpr UINT ZWM_CHILDNOTIFY = 2029;

// Options of Create.
inline constexpr std::uint32_t ZBB_TRANSPARENT = 0x1;   // pixel hit tests, composed over the background
inline constexpr std::uint32_t ZBB_CAPTION = 0x2;       // shows a caption (style bit 0x20)
inline constexpr std::uint32_t ZBB_KEEPFOCUS = 0x4;     // a click leaves the focus (style bit 0x40)
inline constexpr std::uint32_t ZBB_STRIPFLAG = 0x8;     // handed to the strip
inline constexpr std::uint32_t ZBB_FOCUSCELL = 0x10;    // the strip has a focused cell
inline constexpr std::uint32_t ZBB_DISABLEDCELL = 0x20; // a disabled cell
inline constexpr std::uint32_t ZBB_HOTCELLS = 0x40;     // hot cells: hover tracking
inline constexpr std::uint32_t ZBB_SECONDHOT = 0x80;    // a push button's second hot cell
inline constexpr std::uint32_t ZBB_NOPRESSED = 0x100;   // no pressed cell
inline constexpr std::uint32_t ZBB_WHOLEHIT = 0x200;    // the whole client rectangle hits

class zafBitmapButton : public afxButton {
 public:
  enum Kind : std::uint8_t { kPush = 0, kDefaultPush = 1, kCheckBox = 2, kRadio = 4 };

  zafBitmapButton() = default;
  ~zafBitmapButton() override;
  using afxButton::Create;

  // Makes the strip (2 rows with frames, else 1) and the window; 3 out of
  // memory, the strip's status, 149 when the picture cannot be prepared,
  // 10250 when the window cannot be made or sized.
  // The strip is read from module (null: the current resource module) with
  // the key colour as its transparent colour.
  ZBS_NODISCARD virtual zbsStatus Create(const char* text, DWORD style, const RECT& rect, HWND parent, UINT id,
                                         std::uint16_t bitmapId, std::uint32_t options,
                                         COLORREF key = RGB(255, 0, 255), HINSTANCE module = nullptr,
                                         int frames = 0);
  ZBS_NODISCARD virtual zbsStatus SizeToImage();
  ZBS_NODISCARD virtual zbsStatus PrepareImage(const RECT& rect);
  virtual void SetFrames(std::uint16_t imageFrame, bool flag);
  // The cell of row 0 for an owner-draw item state.
  virtual int SelectState(UINT itemState);
  virtual void SelectAnimationFrame(int n);
  void DrawItem(DRAWITEMSTRUCT* item) override;
  bool PreTranslateMessage(MSG* msg) override;

  // The number of cells of row 0 for a kind and options.
  static int CellCount(Kind kind, std::uint32_t options);
  // Cell indices of row 0: pressed, focused, disabled, hot, second hot.
  int PressedCell() const { return HasPressedCell() ? 1 : 0; }
  int FocusedCell() const { return P() + 1; }
  int DisabledCell() const { return P() + F() + 1; }
  int HotCell() const { return P() + F() + D() + 1; }
  int SecondHotCell() const { return P() + F() + D() + 2; }

  Kind GetKind() const { return m_kind; }
  std::uint32_t GetOptions() const { return m_options; }
  bool IsChecked() const { return (m_state & 1) != 0; }
  bool IsHovering() const { return (m_state & 2) != 0; }
  zwdImageStrip* GetImage() const { return m_image.get(); }
  zwdTextImage* GetCaption() const { return m_caption.get(); }
  // Whether a point of the client area hits the button.
  bool HitTest(POINT point) const;
  void SetTextColors(COLORREF text, COLORREF focusText, COLORREF disabledText, COLORREF back, COLORREF disabledBack);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool HasPressedCell() const { return !(m_options & ZBB_NOPRESSED); }
  int P() const { return HasPressedCell() ? 1 : 0; }
  int F() const { return (m_options & ZBB_FOCUSCELL) ? 1 : 0; }
  int D() const { return (m_options & ZBB_DISABLEDCELL) ? 1 : 0; }
  bool IsCheckKind() const { return m_kind == kCheckBox || m_kind == kRadio; }

  void OnLButtonDown(WPARAM flags, POINT point, bool synthetic);
  void OnLButtonUp(POINT point, bool synthetic);
  void OnMouseMove(WPARAM flags, POINT point);
  bool PassThrough(UINT message, WPARAM wParam, POINT point);
  void SetPressed(bool pressed);
  void SetChecked(bool checked);
  void UncheckOthers();
  void NotifyParent();
  void RedrawNow();
  ZBS_NODISCARD zbsStatus RenderCaption(const std::string& text);
  void PlaceCaption(bool pressed);
  void DrawPass(HDC dc, int cell, UINT itemState, int animationCell);
  bool MoveInGroup(bool next);

  std::unique_ptr<zwdImageStrip> m_image;
  std::unique_ptr<zwdTextImage> m_caption;
  HFONT m_font = nullptr;
  Kind m_kind = kPush;
  std::uint32_t m_options = 0;
  std::uint16_t m_textOptions = 5;
  std::uint16_t m_state = 0;
  RECT m_client{};
  int m_frames = 0;
  COLORREF m_textColour = RGB(0, 0, 0);
  COLORREF m_focusTextColour = RGB(0, 0, 0);
  COLORREF m_disabledTextColour = RGB(255, 255, 255);
  COLORREF m_backColour = RGB(192, 192, 192);
  COLORREF m_disabledBackColour = RGB(192, 192, 192);
};
