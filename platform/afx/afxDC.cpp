/*
 * Carries out drawing and handle ownership for the DC classes. afxDC deletes the handle it holds,
 * so each class that merely borrows one, and the temporary map behind FromHandle, must clear m_hDC
 * before the base destructor runs. afxPreviewDC sends its drawing through ToOutput and
 * ScaleToOutput, and keeps one scaled font selected in the output DC. Call ReleaseOutputDC before
 * setting another output DC, while the font can still be deselected from the old one.
 */
#include "platform/afx/afxDC.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Built on first use, with one object per handle; DeleteTempMap empties it.
std::map<HDC, std::unique_ptr<afxDC>>& Temporary() {
  static std::map<HDC, std::unique_ptr<afxDC>> map;
  return map;
}

}  // namespace

bool afxDC::Attach(HDC dc) {
  // Attaching the handle already held must not go on to DeleteDC, which would destroy the DC being
  // kept.
  if (dc == m_hDC) return dc != nullptr;
  DeleteDC();
  m_hDC = dc;
  return dc != nullptr;
}

// The caller becomes the owner; the destructor then finds no handle to delete.
HDC afxDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  return dc;
}

bool afxDC::CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* devMode) {
  // A failed creation passes null to Attach, so the previous DC is gone then too and the answer is
  // false.
  return Attach(::CreateDC(driver, device, port, devMode));
}

bool afxDC::CreateCompatibleDC(const afxDC* dc) {
  return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

bool afxDC::ResetDC(const DEVMODE* devMode) { return m_hDC && ::ResetDC(m_hDC, devMode) == m_hDC; }

bool afxDC::DeleteDC() {
  if (!m_hDC) return false;
  bool ok = ::DeleteDC(m_hDC) != 0;
  // Cleared even when the deletion fails, so the handle is not deleted twice.
  m_hDC = nullptr;
  return ok;
}

afxDC* afxDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  auto& map = Temporary();
  auto it = map.find(dc);
  // Repeated calls for one handle give the same object until DeleteTempMap; do not keep the
  // pointer beyond that.
  if (it != map.end()) return it->second.get();
  auto made = std::make_unique<afxDC>();
  made->m_hDC = dc;
  afxDC* answer = made.get();
  map.emplace(dc, std::move(made));
  return answer;
}

void afxDC::DeleteTempMap() {
  // Taken out of the map first, so that the objects die at the end of this function, after the
  // loop has cleared their handles.
  auto temp = std::move(Temporary());
  Temporary().clear();
  for (auto& [h, d] : temp) d->m_hDC = nullptr;  // never deletes the DC
}

afxGdiObject* afxDC::SelectObject(afxGdiObject* object) {
  if (!object) return nullptr;
  // The previous object comes back wrapped, so the caller can select it again before deleting its
  // own; GDI objects should not be deleted while selected.
  return afxGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}
afxBitmap* afxDC::SelectObject(afxBitmap* bitmap) {
  if (!bitmap) return nullptr;
  return afxBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)));
}
afxFont* afxDC::SelectObject(afxFont* font) {
  if (!font) return nullptr;
  return afxFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)));
}
afxBrush* afxDC::SelectObject(afxBrush* brush) {
  if (!brush) return nullptr;
  return afxBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)));
}
afxPen* afxDC::SelectObject(afxPen* pen) {
  if (!pen) return nullptr;
  return afxPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject)));
}
afxGdiObject* afxDC::SelectStockObject(int which) {
  return afxGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(which)));
}
afxPalette* afxDC::SelectPalette(afxPalette* palette, bool forceBackground) {
  if (!palette) return nullptr;
  // Selecting alone does not map the colours; RealizePalette has to follow.
  return afxPalette::FromHandle(::SelectPalette(m_hDC, palette->GetSafeHandle(), forceBackground));
}

bool afxDC::BitBlt(int x, int y, int w, int h, afxDC* src, int xSrc, int ySrc, DWORD rop) {
  // A null source suits raster operations that read none, such as PATCOPY.
  return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xSrc, ySrc, rop) != 0;
}
bool afxDC::StretchBlt(int x, int y, int w, int h, afxDC* src, int xSrc, int ySrc, int wSrc, int hSrc,
                       DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xSrc, ySrc, wSrc, hSrc, rop) != 0;
}
void afxDC::FillRect(const RECT* rc, afxBrush* brush) {
  ::FillRect(m_hDC, rc, brush ? brush->GetSafeHandle() : nullptr);
}
void afxDC::FillSolidRect(const RECT* rc, COLORREF colour) {
  // An opaque text output of no characters fills the rectangle with the background colour, so no
  // brush is needed; the old colour is put back afterwards.
  COLORREF old = ::SetBkColor(m_hDC, colour);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rc, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

afxPaintDC::afxPaintDC(HWND hwnd) : m_hWnd(hwnd) { m_hDC = ::BeginPaint(hwnd, &m_ps); }
afxPaintDC::~afxPaintDC() {
  // Without a DC from BeginPaint there is no paint to end.
  if (m_hDC) ::EndPaint(m_hWnd, &m_ps);
  // Keeps ~afxDC from calling DeleteDC on a handle that belongs to the window; the two classes
  // below do the same.
  m_hDC = nullptr;
}

afxClientDC::afxClientDC(HWND hwnd) : m_hWnd(hwnd) { m_hDC = ::GetDC(hwnd); }
afxClientDC::~afxClientDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}

afxWindowDC::afxWindowDC(HWND hwnd) : m_hWnd(hwnd) { m_hDC = ::GetWindowDC(hwnd); }
afxWindowDC::~afxWindowDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}

afxPreviewDC::~afxPreviewDC() { ReleaseOutputDC(); }

void afxPreviewDC::ReleaseOutputDC() {
  // Must come before m_hDC is cleared, as the font is deselected through it.
  DropScaledFont();
  m_hDC = nullptr;  // not ours to delete
}

void afxPreviewDC::DropScaledFont() {
  if (m_scaledFont == nullptr) return;
  // The output DC gets its earlier font back first, because a font still selected must not be
  // deleted.
  if (m_hDC != nullptr && m_previousOutputFont != nullptr) ::SelectObject(m_hDC, m_previousOutputFont);
  ::DeleteObject(m_scaledFont);
  m_scaledFont = nullptr;
  m_previousOutputFont = nullptr;
}

void afxPreviewDC::SetScaleRatio(int numerator, int denominator) {
  m_numerator = numerator;
  // Keeps the division in ScaleToOutput valid.
  m_denominator = denominator != 0 ? denominator : 1;
}

// MulDiv works with a 64-bit product and rounds to nearest: at 96/600, 100 units become 16.
int afxPreviewDC::ScaleToOutput(int units) const { return ::MulDiv(units, m_numerator, m_denominator); }

POINT afxPreviewDC::ToOutput(int x, int y) const {
  // With offset (10, 20) and ratio 1/4, the point (100, 200) becomes (35, 70).
  return POINT{m_offset.x + ScaleToOutput(x), m_offset.y + ScaleToOutput(y)};
}

HFONT afxPreviewDC::SelectFont(HFONT font) {
  // The printer's DC takes the unscaled font, so measuring there gives the sizes of the printed
  // page.
  HFONT previous = m_attribDC != nullptr ? static_cast<HFONT>(::SelectObject(m_attribDC, font)) : nullptr;
  if (m_hDC == nullptr) return previous;
  // The last scaled font goes first, so m_previousOutputFont always records the output DC's own
  // font and not one of ours.
  DropScaledFont();
  LOGFONT description{};
  // A null or unreadable font leaves the output DC with its own font.
  if (font == nullptr || ::GetObject(font, sizeof description, &description) == 0) return previous;
  const LONG height = description.lfHeight;
  description.lfHeight = ScaleToOutput(height);
  // A width of 0 stays 0, which lets the font mapper choose it from the height.
  description.lfWidth = ScaleToOutput(description.lfWidth);
  // A height of 0 would ask for the default size, far too large here. At 96/600, a height of -2
  // scales to 0 and becomes -1; the sign is kept because negative means character height and
  // positive cell height.
  if (description.lfHeight == 0 && height != 0) description.lfHeight = height < 0 ? -1 : 1;  // never the default size
  m_scaledFont = ::CreateFontIndirect(&description);
  if (m_scaledFont != nullptr) m_previousOutputFont = ::SelectObject(m_hDC, m_scaledFont);
  return previous;
}

bool afxPreviewDC::PatBlt(int x, int y, int w, int h, DWORD rop) {
  const POINT at = ToOutput(x, y);
  return ::PatBlt(m_hDC, at.x, at.y, ScaleToOutput(w), ScaleToOutput(h), rop) != 0;
}

void afxPreviewDC::FillSolidRect(const RECT* rc, COLORREF colour) {
  // Both corners are scaled, not the width and height, so rectangles sharing an edge still meet:
  // at 1/4, an edge at 6 becomes 2 for both.
  const POINT a = ToOutput(rc->left, rc->top);
  const POINT b = ToOutput(rc->right, rc->bottom);
  const RECT out{a.x, a.y, b.x, b.y};
  // The base version draws straight to m_hDC, so the rectangle is not scaled a second time.
  afxDC::FillSolidRect(&out, colour);
}

bool afxPreviewDC::TextOut(int x, int y, const char* text, int count) {
  const POINT at = ToOutput(x, y);
  return ::TextOut(m_hDC, at.x, at.y, text, count) != 0;
}

bool afxPreviewDC::ExtTextOut(int x, int y, UINT options, const RECT* rc, const char* text, int count,
                              const int* dx) {
  const POINT at = ToOutput(x, y);
  RECT out{};
  if (rc != nullptr) {
    const POINT a = ToOutput(rc->left, rc->top);
    const POINT b = ToOutput(rc->right, rc->bottom);
    out = RECT{a.x, a.y, b.x, b.y};
  }
  // A missing rectangle stays null rather than becoming an empty one.
  return ::ExtTextOut(m_hDC, at.x, at.y, options, rc != nullptr ? &out : nullptr, text, count, dx) != 0;
}

LONG afxPreviewDC::TabbedTextOut(int x, int y, const char* text, int count, int tabCount, const int* tabs,
                                 int origin) {
  // The stops are the printer's (eight average characters of its font),
  // scaled like every position.
  int stop = 0;
  if (tabCount == 0 || tabs == nullptr) {
    TEXTMETRIC metrics{};
    if (m_attribDC != nullptr && ::GetTextMetrics(m_attribDC, &metrics)) stop = 8 * metrics.tmAveCharWidth;
  } else {
    stop = tabs[0];
  }
  // At least 1, so the distance stays positive when scaling rounds it to 0 or no metrics were
  // read. An average width of 50 gives a stop of 400, which at 96/600 becomes 64.
  const int scaledStop = std::max(1, ScaleToOutput(stop));
  const POINT at = ToOutput(x, y);
  // Tabs are measured from origin, a horizontal position, so it is scaled and moved like x to keep
  // the columns aligned with the text.
  const int outOrigin = m_offset.x + ScaleToOutput(origin);
  // With a count of 1, Windows repeats the single stop at that distance along the line.
  return ::TabbedTextOut(m_hDC, at.x, at.y, text, count, 1, &scaledStop, outOrigin);
}
