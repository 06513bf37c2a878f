// Pictures of windows: the non-client parts (frames, captions, menu bars,
// window scroll bars) drawn in the plain look, and a window composed with
// its descendants from their back stores.
#include <algorithm>
#include <set>

#include "platform/winctl/wximpl.h"

namespace wx {
namespace {

void PaintWindowScrollBar(HWND hwnd, HDC dc, int bar, RECT r) {
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(hwnd, bar, &si)) return;
  FillSolid(dc, r, GetSysColor(COLOR_SCROLLBAR));
  bool vert = bar == SB_VERT;
  int length = vert ? r.bottom - r.top : r.right - r.left;
  int arrow = std::min(vert ? r.right - r.left : r.bottom - r.top, length / 2);
  RECT a1 = vert ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
  RECT a2 = vert ? RECT{r.left, r.bottom - arrow, r.right, r.bottom} : RECT{r.right - arrow, r.top, r.right, r.bottom};
  for (RECT* a : {&a1, &a2}) {
    FillSolid(dc, *a, GetSysColor(COLOR_BTNFACE));
    RaisedEdge(dc, *a);
  }
  int span = si.nMax - si.nMin + 1;
  bool active = span > static_cast<int>(si.nPage) && si.nPage > 0;
  COLORREF glyph = GetSysColor(active ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  ArrowGlyph(dc, a1, vert ? Arrow::kUp : Arrow::kLeft, glyph);
  ArrowGlyph(dc, a2, vert ? Arrow::kDown : Arrow::kRight, glyph);
  if (!active) return;
  int track = std::max(0, length - 2 * arrow);
  int thumb = std::clamp(static_cast<int>(static_cast<long>(track) * si.nPage / span), std::min(8, track), track);
  int range = std::max(1, si.nMax - si.nMin - static_cast<int>(si.nPage) + 1);
  int pos = arrow + static_cast<int>(static_cast<long>(track - thumb) * (si.nPos - si.nMin) / range);
  RECT t = vert ? RECT{r.left, r.top + pos, r.right, r.top + pos + thumb}
                : RECT{r.left + pos, r.top, r.left + pos + thumb, r.bottom};
  FillSolid(dc, t, GetSysColor(COLOR_BTNFACE));
  RaisedEdge(dc, t);
}

// The minimise and maximise boxes: a bar at the bottom, a window outline
// (two, overlapping, while maximised); the box the style lacks is greyed.
void PaintSizeBoxes(HDC dc, DWORD style, const RECT& maxBox, const RECT& minBox) {
  for (const RECT* box : {&minBox, &maxBox}) {
    FillSolid(dc, *box, GetSysColor(COLOR_BTNFACE));
    RaisedEdge(dc, *box);
  }
  const COLORREF on = GetSysColor(COLOR_BTNTEXT), off = GetSysColor(COLOR_GRAYTEXT);
  const COLORREF minColour = (style & WS_MINIMIZEBOX) ? on : off;
  const COLORREF maxColour = (style & WS_MAXIMIZEBOX) ? on : off;
  FillSolid(dc, RECT{minBox.left + 4, minBox.bottom - 5, minBox.right - 5, minBox.bottom - 3}, minColour);
  auto outline = [dc](RECT r, COLORREF colour) {
    FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 2}, colour);
    FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
    FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
  };
  RECT glyph{maxBox.left + 3, maxBox.top + 3, maxBox.right - 4, maxBox.bottom - 3};
  if (style & WS_MAXIMIZE) {
    outline(RECT{glyph.left + 2, glyph.top, glyph.right, glyph.bottom - 3}, maxColour);
    outline(RECT{glyph.left, glyph.top + 3, glyph.right - 2, glyph.bottom}, maxColour);
  } else {
    outline(glyph, maxColour);
  }
}

}  // namespace

void PaintNonClient(HWND hwnd, HDC dc) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  RECT client;
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  OffsetRect(&client, origin.x - wr.left, origin.y - wr.top);
  DWORD style = Style(hwnd);
  auto ex = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_EXSTYLE));
  RECT all{0, 0, w, h};
  if (EqualRect(&all, &client)) return;
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    frame = GetSystemMetrics(SM_CXBORDER);
  if (frame > 1) {
    FillSolid(dc, all, GetSysColor(COLOR_BTNFACE));
    RaisedEdge(dc, all);
  } else if (frame == 1) {
    Edge3D(dc, all, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
  }
  if (ex & WS_EX_CLIENTEDGE) {
    int e = GetSystemMetrics(SM_CXEDGE);
    RECT inner = client;
    if (style & WS_VSCROLL) inner.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) inner.bottom += GetSystemMetrics(SM_CYHSCROLL);
    InflateRect(&inner, e, e);
    SunkenEdge(dc, inner);
  }
  if (ex & WS_EX_STATICEDGE) {
    RECT inner = client;
    InflateRect(&inner, 1, 1);
    Edge3D(dc, inner, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    int cap = GetSystemMetrics(SM_CYCAPTION);
    int e = (ex & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
    RECT bar{frame + e, frame + e, w - frame - e, frame + e + cap - 1};
    bool active = GetActiveWindow() == hwnd || IsActiveMdiChild(hwnd);
    FillSolid(dc, bar, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    LOGFONT lf;
    GetObject(DefaultFont(), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirect(&lf);
    RECT closeBox{}, maxBox{}, minBox{};
    wcGetCaptionBoxes(hwnd, &closeBox, &maxBox, &minBox);
    RECT text = bar;
    text.left += 4;
    if (minBox.right > minBox.left)
      text.right = minBox.left - 2;
    else
      text.right -= (style & WS_SYSMENU) ? cap : 2;
    Text(dc, bold, GetWindowTextString(hwnd), text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
         GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DeleteObject(bold);
    if (maxBox.right > maxBox.left) PaintSizeBoxes(dc, style, maxBox, minBox);
    if (style & WS_SYSMENU) {
      RECT box = closeBox;
      FillSolid(dc, box, GetSysColor(COLOR_BTNFACE));
      RaisedEdge(dc, box);
      int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
      // A window that may not be closed shows its close box greyed.
      bool closable = wcCanClose(hwnd) != FALSE;
      COLORREF cross = GetSysColor(closable ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
      for (int k = -3; k <= 3; ++k) {
        FillSolid(dc, RECT{cx + k, cy + k, cx + k + 2, cy + k + 1}, cross);
        FillSolid(dc, RECT{cx + k, cy - k, cx + k + 2, cy - k + 1}, cross);
      }
    }
  }
  PaintMenuBar(hwnd, dc);
  if (style & WS_VSCROLL)
    PaintWindowScrollBar(hwnd, dc, SB_VERT,
                         RECT{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom});
  if (style & WS_HSCROLL)
    PaintWindowScrollBar(hwnd, dc, SB_HORZ,
                         RECT{client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)});
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL))
    FillSolid(dc, RECT{client.right, client.bottom, client.right + GetSystemMetrics(SM_CXVSCROLL),
                       client.bottom + GetSystemMetrics(SM_CYHSCROLL)},
              GetSysColor(COLOR_BTNFACE));
}

namespace {

// The outline shown over the windows while something is dragged.
struct Outline {
  bool shown = false;
  RECT rect{};
  int thickness = 1;
};
Outline& TrackingOutline() {
  static Outline outline;
  return outline;
}

// The frame of a window whose viewport origin is the window's corner. A
// window that draws its own frame (it has a whole-window store) gets the
// plain frame in that store first, then WM_NCPAINT to add its own; the
// store is its frame.
void PaintFrame(HWND hwnd, HDC dc) {
  if (!wgGetFrameSurface(hwnd)) {
    // A window with a frame that was never asked to paint it is asked once:
    // one that paints its own asks for a whole-window DC.
    static auto* asked = new std::set<HWND>;
    RECT wr, client;
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &client);
    bool frame = client.right != wr.right - wr.left || client.bottom != wr.bottom - wr.top;
    if (frame && asked->insert(hwnd).second) SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!IsWindow(hwnd)) return;
  }
  if (!wgGetFrameSurface(hwnd)) {
    PaintNonClient(hwnd, dc);
    return;
  }
  HDC whole = wgGetWholeWindowDC(hwnd);
  if (!whole) {
    PaintNonClient(hwnd, dc);
    return;
  }
  PaintNonClient(hwnd, whole);
  wgReleaseDC(hwnd, whole);
  SendMessage(hwnd, WM_NCPAINT, 1, 0);
  HBITMAP store = wgGetFrameSurface(hwnd);
  if (!IsWindow(hwnd) || !store) return;
  // The size is read without making the store's pixels: the copy reads
  // the parts never drawn on as the store's colour.
  BITMAP bm{};
  GetObject(store, sizeof bm, &bm);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, store);
  BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Inverts the part of the tracking outline that lies over the window.
void InvertOutline(HWND hwnd, HDC dc) {
  const Outline& o = TrackingOutline();
  if (!o.shown) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT r = o.rect;
  OffsetRect(&r, -wr.left, -wr.top);
  int t = std::max(1, std::min({o.thickness, (r.right - r.left) / 2, (r.bottom - r.top) / 2}));
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
  const RECT bands[] = {{r.left, r.top, r.right, r.top + t},
                        {r.left, r.bottom - t, r.right, r.bottom},
                        {r.left, r.top + t, r.left + t, r.bottom - t},
                        {r.right - t, r.top + t, r.right, r.bottom - t}};
  for (const RECT& b : bands)
    if (b.right > b.left && b.bottom > b.top) PatBlt(dc, b.left, b.top, b.right - b.left, b.bottom - b.top, DSTINVERT);
}

// Draws the window at (x, y) of the DC, then its visible children bottom of
// the z-order first.
void Compose(HWND hwnd, HDC dc, int x, int y) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int save = SaveDC(dc);
  SetViewportOrgEx(dc, x, y, nullptr);
  PaintFrame(hwnd, dc);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  int cx = x + (origin.x - wr.left), cy = y + (origin.y - wr.top);
  RECT client;
  GetClientRect(hwnd, &client);
  IntersectClipRect(dc, cx, cy, cx + client.right, cy + client.bottom);
  if (HBITMAP store = wgGetWindowSurface(hwnd)) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, store);
    BitBlt(dc, cx, cy, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  // Bottom of the z-order first; windows the mouse passes through (group
  // boxes, labels) go under their siblings, as their painting leaves the
  // controls they surround alone.
  std::vector<HWND> children;
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  std::reverse(children.begin(), children.end());
  auto layer = [](HWND c) {
    if (SendMessage(c, WM_GETDLGCODE, 0, 0) == DLGC_STATIC) {
      char cls[32] = {};
      GetClassName(c, cls, sizeof cls);
      if (std::string(cls) == kButtonClass) return 0;  // group boxes at the very bottom
    }
    RECT r;
    GetWindowRect(c, &r);
    LRESULT hit = SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
    return hit == HTTRANSPARENT ? 1 : 2;
  };
  std::stable_sort(children.begin(), children.end(), [&](HWND a, HWND b) { return layer(a) < layer(b); });
  for (auto it = children.begin(); it != children.end(); ++it) {
    if (!(Style(*it) & WS_VISIBLE)) continue;
    RECT cr;
    GetWindowRect(*it, &cr);
    Compose(*it, dc, cx + (cr.left - origin.x), cy + (cr.top - origin.y));
  }
  RestoreDC(dc, save);
}

}  // namespace
}  // namespace wx

using namespace wx;

void wxSetTrackingOutline(const RECT* screenRect, int thickness) {
  Outline& o = TrackingOutline();
  // The pictures change where the outline was and where it goes.
  if (o.shown) wcInvalidatePicture(nullptr, &o.rect);
  o.shown = screenRect != nullptr;
  if (screenRect) o.rect = *screenRect;
  o.thickness = std::max(1, thickness);
  if (o.shown) wcInvalidatePicture(nullptr, &o.rect);
}

bool wxGetTrackingOutline(RECT* screenRect, int* thickness) {
  const Outline& o = TrackingOutline();
  if (o.shown) {
    if (screenRect) *screenRect = o.rect;
    if (thickness) *thickness = o.thickness;
  }
  return o.shown;
}

HBITMAP wxCaptureWindow(HWND hwnd) { return wxCaptureWindowPart(hwnd, nullptr); }

HBITMAP wxCaptureWindowPart(HWND hwnd, const RECT* part) {
  if (!IsWindow(hwnd)) return nullptr;
  RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT wr;
  if (!GetWindowRect(hwnd, &wr)) return nullptr;
  RECT area{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  if (part) IntersectRect(&area, &area, part);
  int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return nullptr;
  HBITMAP out = CreateBitmap(w, h, 1, 32, nullptr);
  if (!out) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, out);
  PatBlt(dc, 0, 0, w, h, WHITENESS);
  // The window's corner lies at (-left, -top) of the part's bitmap: what
  // falls outside it is clipped away.
  Compose(hwnd, dc, -area.left, -area.top);
  SetViewportOrgEx(dc, -area.left, -area.top, nullptr);
  InvertOutline(hwnd, dc);
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}
