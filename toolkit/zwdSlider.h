// Small pieces of the toolkit: the bitmap slider (a track and a thumb cut
// from one picture, dragged with the mouse and reported to the owner as
// WM_HSCROLL), a dialog whose background and size are a bitmap's, an owning
// list of buttons, the colour-cube table that maps a colour to its nearest
// palette index, and two window helpers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxWnd.h"
#include "shell/framework/zafDialog.h"
#include "toolkit/zwdPicture.h"

// The slider's picture, left to right in units: left cap (1), track middle
// (2), right cap (2), then the thumb (thumb width × thumb height).
class zwdSlider : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  struct Layout {
    std::uint16_t bitmapId;
    int unit;
    int leftMargin;
    int rightMargin;
    int thumbY;
    int thumbWidth;
    int thumbHeight;
  };

  // Makes the window as a child of the owner and its images from the
  // bitmap of the module (null: the current resource module); 3 when the
  // window or an image cannot be made.
  ZBS_NODISCARD zbsStatus Create(DWORD style, const RECT& rect, const Layout& layout, afxWnd* owner, UINT id,
                                 HINSTANCE module = nullptr);
  // The thumb at min(position, range) + left margin (a negative position at
  // the left margin); drawn when asked.
  void SetPos(int position, bool redraw);
  // A new width: the window and its images are made again.
  ZBS_NODISCARD zbsStatus SetWidth(int width);
  void Show(bool show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
  void Enable(bool enable) { EnableWindow(enable); }

  int GetThumbPos() const { return m_thumb; }
  bool IsDragging() const { return m_dragOffset != 0; }
  // The picture shown (tests read it).
  const zwdDIBitmap* GetPicture() const { return m_picture.get(); }

 protected:
  void OnPaint();
  void OnLButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);

 private:
  ZBS_NODISCARD zbsStatus BuildImages();
  // Brings the picture up to the thumb's position and copies it to the DC.
  void Draw(afxDC* dc);
  void DrawToWindow();

  afxWnd* m_owner = nullptr;
  HINSTANCE m_module = nullptr;
  std::unique_ptr<zwdDIBitmap> m_track;
  std::unique_ptr<zwdDIBitmap> m_picture;
  std::unique_ptr<zwdDIBitmap> m_source;
  int m_width = 0, m_height = 0;
  Layout m_layout{};
  int m_thumb = 0;
  int m_drawn = 0;
  int m_dragOffset = 0;
};

// A dialog whose client area is the bitmap's size and whose background is
// the bitmap. A bitmap that cannot be loaded leaves the template's size and
// the default background.
class zafBitmapDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zafBitmapDialog(std::uint16_t templateId, std::uint16_t bitmapId, afxWnd* parent = nullptr,
                  HINSTANCE module = nullptr)
      : zafDialog(templateId, parent), m_bitmapId(bitmapId), m_module(module) {}
  bool OnInitDialog() override;
  const zafBitmap* GetBitmap() const { return m_bitmap.get(); }

 protected:
  BOOL OnEraseBkgnd(HDC dc);

 private:
  std::uint16_t m_bitmapId;
  HINSTANCE m_module;
  std::unique_ptr<zafBitmap> m_bitmap;
};

// Owns its buttons: destroying the group destroys each button's window
// and deletes the button.
class zwdButtonGroup {
 public:
  zwdButtonGroup() = default;
  ~zwdButtonGroup();
  zwdButtonGroup(const zwdButtonGroup&) = delete;
  zwdButtonGroup& operator=(const zwdButtonGroup&) = delete;
  // 10250 for no button.
  ZBS_NODISCARD zbsStatus AddButton(std::unique_ptr<afxButton> button);
  std::size_t GetCount() const { return m_buttons.size(); }
  afxButton* GetButton(std::size_t i) const { return m_buttons[i].get(); }

 private:
  std::vector<std::unique_ptr<afxButton>> m_buttons;
};

// The colour cube: for each colour cell of 4 bits per component the
// nearest palette index, at (red / 16) × 256 + (green / 16) × 16 +
// blue / 16. Resource layout: 32-bit header size 24, 32-bit count 4096,
// 16 bytes unused, then the indices.
class zwdColorIndexTable {
 public:
  static constexpr std::size_t kEntries = 4096;
  static constexpr std::size_t kOffset = 24;

  // Loads the bitmap resource (8001 of the module; null: the current
  // resource module): 149 when it is missing, 10250 when its count is not
  // 4096 or it holds fewer bytes than the table, 3 without memory.
  zwdColorIndexTable(zbsStatus* status, HINSTANCE module = nullptr, std::uint16_t id = 8001);
  const std::vector<std::uint8_t>& GetEntries() const { return m_entries; }
  std::uint8_t Lookup(COLORREF colour) const;
  // Hands the table to the application for blending.
  void Install() const;

 private:
  std::vector<std::uint8_t> m_entries;
};

// Moves the window; with repaint the same rectangle of its parent is
// invalidated and erased.
void MoveWindowAndInvalidate(HWND window, const RECT& rect, bool repaint);
// The framework's ModifyStyle; answers 1.
int ModifyWindowStyle(HWND window, DWORD remove, DWORD add, UINT flags);
