/*
 * Draws a slider from one bitmap and keeps a few window and palette helpers beside it. Creating or
 * resizing the slider cuts a bare track and a shown picture from the source bitmap; moving the
 * thumb changes m_thumb, and the next Draw compares it with m_drawn, repairs the picture and
 * copies it to the window. Mouse handlers share m_dragOffset, where zero means no drag. The bitmap
 * dialog must load its image before it can paint its background, and the colour table must load
 * before lookups give real indices.
 */
#include "toolkit/zwdSlider.h"

#include <algorithm>

#include "foundation/alloc.h"
#include "platform/winres/winres.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/status.h"
#include "toolkit/zwdRect.h"

using namespace zwdRect;

namespace {

// Copies source pixels 1:1 (cut to both pictures).
void Copy(zwdDIBitmap* to, const zwdDIBitmap& from, const RECT& dest, const RECT& source) {
  to->BlitFrom(from, dest, source, RECT{0, 0, to->GetWidth(), to->GetHeight()}, false, 0);
}

// Fills dest with the source stretched (nearest pixel).
void Stretch(zwdDIBitmap* to, const zwdDIBitmap& from, const RECT& dest, const RECT& source) {
  // Integer scaling picks the source pixel: with 20 source columns over 70 target columns, x = 35
  // reads column 35 * 20 / 70 = 10. Empty rectangles return early, which also keeps the divisions
  // from dividing by zero.
  int dw = Width(dest), dh = Height(dest), sw = Width(source), sh = Height(source);
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      const std::uint8_t* s = from.PixelAt(source.left + x * sw / dw, source.top + y * sh / dh);
      std::uint8_t* d = to->PixelAt(dest.left + x, dest.top + y);
      if (s && d) *d = *s;
    }
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(zwdSlider, afxWnd)
AFX_ON_WM_PAINT()
AFX_ON_WM_LBUTTONDOWN()
AFX_ON_WM_MOUSEMOVE()
AFX_ON_WM_LBUTTONUP()
AFX_END_MESSAGE_MAP()

zbsStatus zwdSlider::Create(DWORD style, const RECT& rect, const Layout& layout, afxWnd* owner, UINT id,
                            HINSTANCE module) {
  m_owner = owner;
  m_module = module;
  m_layout = layout;
  m_width = Width(rect);
  m_height = Height(rect);
  if (!afxWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, owner ? owner->GetSafeHwnd() : nullptr, id))
    return zbs::kNoMemory;
  return BuildImages();
}

// The new images stay in locals until all have been made, so a failure leaves the previous track
// and picture in place. The source is loaded once and kept for later rebuilds.
zbsStatus zwdSlider::BuildImages() {
  zbsStatus status = 0;
  HPALETTE palette = zwdApp::GetPaletteHandle();
  auto track = zbs::New<zwdDIBitmap>(&status, &status, m_width, m_height, palette);
  auto picture = zbs::New<zwdDIBitmap>(&status, &status, m_width, m_height, palette);
  if (status) return zbs::kNoMemory;
  if (!m_source) {
    auto source = zbs::New<zwdDIBitmap>(&status, &status, m_layout.bitmapId, zwdDIBitmap::kRgbColours, m_module,
                                        palette);
    if (status) return zbs::kNoMemory;
    m_source = std::move(source);
  }
  const int u = m_layout.unit, w = m_width, h = m_height;
  Copy(track.get(), *m_source, RECT{0, 0, u, h}, RECT{0, 0, u, h});
  // Only the middle stretches; the caps keep their size. With unit 10 and width 100, the left cap
  // fills 0 to 10, source columns 10 to 30 fill 10 to 80, and the right cap fills 80 to 100.
  Stretch(track.get(), *m_source, RECT{u, 0, w - 2 * u, h}, RECT{u, 0, 3 * u, h});
  Copy(track.get(), *m_source, RECT{w - 2 * u, 0, w, h}, RECT{3 * u, 0, 5 * u, h});
  Copy(picture.get(), *track, RECT{0, 0, w, h}, RECT{0, 0, w, h});
  m_track = std::move(track);
  m_picture = std::move(picture);
  // A rebuild puts the thumb back at the left margin, so after SetWidth the caller has to set the
  // position again.
  m_thumb = m_drawn = m_layout.leftMargin;
  const RECT thumb{5 * u, 0, 5 * u + m_layout.thumbWidth, m_layout.thumbHeight};
  Copy(m_picture.get(), *m_source, Offset(RECT{0, 0, m_layout.thumbWidth, m_layout.thumbHeight}, m_thumb, m_layout.thumbY),
       thumb);
  return 0;
}

void zwdSlider::SetPos(int position, bool redraw) {
  // With width 200, margins of 10 and a thumb 20 wide, range is 160, so position 500 puts the
  // thumb at 170. The position excludes the left margin, while GetThumbPos and the WM_HSCROLL
  // value include it. A negative range counts as 0, because clamp needs ordered bounds.
  int range = m_width - m_layout.rightMargin - m_layout.leftMargin - m_layout.thumbWidth;
  m_thumb = std::clamp(position, 0, std::max(range, 0)) + m_layout.leftMargin;
  if (redraw) DrawToWindow();
}

zbsStatus zwdSlider::SetWidth(int width) {
  if (!GetSafeHwnd()) return zbs::kNoMemory;
  RECT r{};
  GetWindowRect(&r);
  // The zero coordinates are ignored through SWP_NOMOVE; the height is read back so that the width
  // alone changes.
  SetWindowPos(nullptr, 0, 0, width, Height(r), SWP_NOMOVE | SWP_NOZORDER);
  m_width = width;
  return BuildImages();
}

void zwdSlider::Draw(afxDC* dc) {
  if (!m_picture || !m_source) return;
  const int u = m_layout.unit, tw = m_layout.thumbWidth, th = m_layout.thumbHeight, ty = m_layout.thumbY;
  // The old thumb is wiped with clean track before the new one is drawn; m_drawn must still hold
  // the old place until both are done.
  if (m_thumb != m_drawn) {
    RECT old = Offset(RECT{0, 0, tw, th}, m_drawn, ty);
    Copy(m_picture.get(), *m_track, old, old);
    Copy(m_picture.get(), *m_source, Offset(RECT{0, 0, tw, th}, m_thumb, ty), RECT{5 * u, 0, 5 * u + tw, th});
    if (m_thumb >= m_width - tw - m_layout.rightMargin - 8) {
      // The right cap's edge overlaps the thumb's right side.
      int left = std::max(m_thumb, m_width - 3 * u), right = std::min(m_thumb + tw, m_width);
      // Source columns are counted back from the cap's right edge at 5 * u. With unit 10, width
      // 200 and a 20 wide thumb at 176, target columns 176 to 196 come from source columns 26 to
      // 46.
      if (right > left)
        Copy(m_picture.get(), *m_source, RECT{left, ty + 7, right, ty + 12},
             RECT{5 * u - (m_width - left), 11, 5 * u - (m_width - right), 16});
    }
    m_drawn = m_thumb;
  }
  if (dc && dc->GetSafeHdc()) {
    RECT all{0, 0, m_width, m_height};
    // a picture not drawn leaves the slider's back as it was
    (void)m_picture->Draw(dc, all, all, all, POINT{0, 0}, false, 0);
  }
}

void zwdSlider::DrawToWindow() {
  if (!GetSafeHwnd()) {
    // Without a window the picture is still brought up to date, so GetPicture shows the new
    // position.
    Draw(nullptr);
    return;
  }
  afxClientDC dc(m_hWnd);
  Draw(&dc);
}

void zwdSlider::OnPaint() {
  afxPaintDC dc(m_hWnd);
  Draw(&dc);
}

void zwdSlider::OnLButtonDown(UINT, POINT point) {
  // The strict left comparison keeps the offset at 1 or more, since 0 stands for no drag. A thumb
  // at 40, 20 wide, is caught from x = 41 to 59.
  if (point.x > m_thumb && point.x < m_thumb + m_layout.thumbWidth) {
    m_dragOffset = point.x - m_thumb;
    SetCapture(m_hWnd);
  }
}

void zwdSlider::OnMouseMove(UINT, POINT point) {
  if (!m_dragOffset) return;
  int high = m_width - m_layout.thumbWidth - m_layout.rightMargin;
  // Subtracting the grab offset keeps the thumb under the pointer: caught at offset 5, a pointer
  // at 105 puts its left edge at 100, within the margins.
  m_thumb = std::clamp<int>(point.x - m_dragOffset, m_layout.leftMargin, std::max(high, m_layout.leftMargin));
  DrawToWindow();
  if (m_owner && m_owner->GetSafeHwnd())
    m_owner->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_thumb), reinterpret_cast<LPARAM>(m_hWnd));
}

void zwdSlider::OnLButtonUp(UINT, POINT) {
  if (!m_dragOffset) return;
  m_dragOffset = 0;
  ReleaseCapture();
}

// ---- Bitmap dialog --------------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zafBitmapDialog, zafDialog)
AFX_ON_WM_ERASEBKGND()
AFX_END_MESSAGE_MAP()

bool zafBitmapDialog::OnInitDialog() {
  zbsStatus status = 0;
  auto bitmap = std::make_unique<zafBitmap>(&status, m_bitmapId, m_module);
  if (status == 0 && bitmap->GetHandle()) {
    m_bitmap = std::move(bitmap);
    RECT r{0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight()};
    // The rectangle grows from the bitmap's size to the window size that gives such a client area.
    // This happens before the base class initialises, so it already finds the final size.
    CalcWindowRect(&r);
    SetWindowPos(nullptr, 0, 0, Width(r), Height(r), SWP_NOMOVE | SWP_NOZORDER);
  }
  return zafDialog::OnInitDialog();
}

BOOL zafBitmapDialog::OnEraseBkgnd(HDC dc) {
  if (!m_bitmap || !dc) return static_cast<BOOL>(Default());
  RECT client{};
  GetClientRect(&client);
  afxDC* target = afxDC::FromHandle(dc);
  afxDC memory;
  if (!memory.CreateCompatibleDC(target)) return static_cast<BOOL>(Default());
  HGDIOBJ old = SelectObject(memory.GetSafeHdc(), m_bitmap->GetHandle());
  StretchBlt(dc, client.left, client.top, Width(client), Height(client), memory.GetSafeHdc(), 0, 0,
             m_bitmap->GetWidth(), m_bitmap->GetHeight(), SRCCOPY);
  // The bitmap must leave the memory DC before that DC goes, and GDI will not delete a bitmap
  // still selected into one. Returning 1 reports the background as erased.
  SelectObject(memory.GetSafeHdc(), old);
  return 1;
}

// ---- Button group ---------------------------------------------------------------------------------

zwdButtonGroup::~zwdButtonGroup() {
  // Windows go first, while their button objects still exist; the vector deletes the objects
  // afterwards.
  for (auto& button : m_buttons)
    if (button->GetSafeHwnd()) button->DestroyWindow();
}

zbsStatus zwdButtonGroup::AddButton(std::unique_ptr<afxButton> button) {
  // Refusing null here lets the destructor use the stored pointers unchecked. The group takes the
  // button by value, so it is deleted if the list cannot grow.
  if (!button) return zwd::kBadImage;
  return zbs::Try([&] { m_buttons.push_back(std::move(button)); });
}

// ---- Colour-cube table ----------------------------------------------------------------------------

zwdColorIndexTable::zwdColorIndexTable(zbsStatus* status, HINSTANCE module, std::uint16_t id) {
  if (*status) return;
  std::span<const std::uint8_t> data;
  if (wrLoadResource(module, zbsResType::kBitmap, id, &data) != 0) {
    *status = zbs::kRecordNotFound;
    return;
  }
  std::uint32_t count = 0;
  // The count sits at byte 4, and the data must hold at least 24 + 4096 = 4120 bytes, so the copy
  // below stays inside the resource.
  if (ReadResourceDword(data, 4, &count) == kNoPosition || count != kEntries || data.size() < kOffset + kEntries) {
    *status = zwd::kBadImage;
    return;
  }
  if ((*status = zbs::Try([&] { m_entries.assign(data.begin() + kOffset, data.begin() + kOffset + kEntries); })))
    return;
}

std::uint8_t zwdColorIndexTable::Lookup(COLORREF colour) const {
  // A table that failed to load is empty and answers index 0. Otherwise RGB(255, 128, 0) gives 15
  // * 256 + 8 * 16 + 0 = 3968, and white gives the last entry, 4095.
  if (m_entries.size() != kEntries) return 0;
  return m_entries[(GetRValue(colour) / 16) * 256 + (GetGValue(colour) / 16) * 16 + GetBValue(colour) / 16];
}

void zwdColorIndexTable::Install() const { zwdApp::SetColorIndexTable(m_entries); }

// ---- Window helpers -------------------------------------------------------------------------------

void MoveWindowAndInvalidate(HWND window, const RECT& rect, bool repaint) {
  if (!window || !IsWindow(window)) return;
  // Moving without repainting leaves invalidation to the caller, including the area the window has
  // left; the rectangle is in the parent's client coordinates for a child window.
  MoveWindow(window, rect.left, rect.top, Width(rect), Height(rect), FALSE);
  if (repaint)
    if (HWND parent = ::GetParent(window)) InvalidateRect(parent, &rect, TRUE);
}

// The result is 1 even when the style did not change, so it cannot be used to detect a change.
int ModifyWindowStyle(HWND window, DWORD remove, DWORD add, UINT flags) {
  (void)afxWnd::ModifyStyle(window, remove, add, flags);
  return 1;
}
