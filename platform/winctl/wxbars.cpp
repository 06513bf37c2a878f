// The tool bar and status bar controls: buttons with images from one strip
// bitmap, laid out in a row; status parts with texts and borders.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/winctl/wxframes.h"
#include "platform/winctl/wximpl.h"

namespace wx {

// Implements two window classes, a tool bar and a status bar, and registers them together with the
// MDI client class. Each window procedure fetches its per-window state through Track, lets
// messages change that state, and invalidates what must be redrawn; painting then works from the
// state alone. Geometry is not stored: ButtonRects and PartRects recompute it for painting and for
// rectangle queries, and hit testing goes through ButtonRects too, so drawing and clicks agree. A
// tool bar click runs from button down, which captures the mouse, to button up, which updates
// check marks and sends WM_COMMAND to the parent.
LRESULT MdiClientProc(HWND, UINT, WPARAM, LPARAM);

namespace {

// ---- Tool bar -----------------------------------------------------------------
struct ToolBar : State {
  std::vector<TBBUTTON> buttons;
  HBITMAP images = nullptr;  // our own copy of the strips, side by side
  // Number of bitmapSize cells in images; a button's iBitmap is drawn only when it is below this.
  int imageCount = 0;
  SIZE bitmapSize{16, 15};
  SIZE buttonSize{23, 22};
  int pressed = -1;  // index of the button held down by the mouse
  // The strip belongs to this object alone, since AddImages copies the caller's pixels and never
  // keeps the caller's handle.
  ~ToolBar() override {
    if (images) DeleteObject(images);
  }
};

constexpr int kSeparatorWidth = 8;

// Lays the buttons out from left to right and returns one rectangle per button in the same order,
// so an index into buttons is also an index here. With 23-pixel buttons, a button, a default
// separator and a button start at 0, 23 and 31 past the indent.
std::vector<RECT> ButtonRects(const ToolBar& t) {
  std::vector<RECT> out;
  int x = wxToolBarIndentX;
  for (const TBBUTTON& b : t.buttons) {
    // A hidden button still gets an entry, to keep the indices aligned, but an empty one: it takes
    // no room and PtInRect can never hit it.
    if (b.fsState & TBSTATE_HIDDEN) {
      out.push_back(RECT{x, wxToolBarIndentY, x, wxToolBarIndentY});
      continue;
    }
    // For a separator iBitmap is a width in pixels, not an image index; zero or less selects the
    // default of 8.
    int w = (b.fsStyle & TBSTYLE_SEP) ? (b.iBitmap > 0 ? b.iBitmap : kSeparatorWidth) : t.buttonSize.cx;
    out.push_back(RECT{x, wxToolBarIndentY, x + w, wxToolBarIndentY + t.buttonSize.cy});
    x += w;
  }
  return out;
}

// Finds a button by command id, the first match winning. Separators are passed over whatever id
// they carry, and -1 means no such button.
int IndexOf(const ToolBar& t, WPARAM id) {
  for (std::size_t i = 0; i < t.buttons.size(); ++i)
    if (!(t.buttons[i].fsStyle & TBSTYLE_SEP) && t.buttons[i].idCommand == static_cast<int>(id))
      return static_cast<int>(i);
  return -1;
}

// Appends a strip to our copy of the images; answers the first new index.
int AddImages(ToolBar& t, HBITMAP strip, int count) {
  BITMAP bm;
  // Failure is reported as -1 before anything is allocated.
  if (!strip || !GetObject(strip, sizeof bm, &bm)) return -1;
  // Without a count, it follows from the strip's width: 64 pixels at 16 per image give 4. The
  // inner max guards the division, the outer one makes a strip narrower than one image count as
  // one.
  if (count <= 0) count = std::max(1, static_cast<int>(bm.bmWidth) / std::max(1, static_cast<int>(t.bitmapSize.cx)));
  int first = t.imageCount;
  int total = first + count;
  HDC screen = GetDC(nullptr);
  // A bitmap cannot grow in place, so a wider one is built for old and new images together and
  // replaces the old one at the end.
  HBITMAP next = CreateCompatibleBitmap(screen, total * t.bitmapSize.cx, t.bitmapSize.cy);
  HDC dst = CreateCompatibleDC(screen);
  HDC src = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  // Any failed allocation releases the others and leaves the state untouched, so the earlier
  // images stay usable.
  if (!next || !dst || !src) {
    if (next) DeleteObject(next);
    if (dst) DeleteDC(dst);
    if (src) DeleteDC(src);
    return -1;
  }
  HGDIOBJ oldDst = SelectObject(dst, next);
  RECT all{0, 0, total * t.bitmapSize.cx, t.bitmapSize.cy};
  // Cells that the strip does not fully cover keep the button face colour, which DrawDisabledImage
  // treats as background.
  FillSolid(dst, all, GetSysColor(COLOR_BTNFACE));
  if (t.images) {
    HGDIOBJ o = SelectObject(src, t.images);
    BitBlt(dst, 0, 0, first * t.bitmapSize.cx, t.bitmapSize.cy, src, 0, 0, SRCCOPY);
    SelectObject(src, o);
  }
  HGDIOBJ o = SelectObject(src, strip);
  // The copy is clipped to the strip's real size and to the reserved cells. With 3 images of 16
  // pixels already present, the new ones start at x = 48.
  BitBlt(dst, first * t.bitmapSize.cx, 0, std::min<int>(bm.bmWidth, count * t.bitmapSize.cx),
         std::min<int>(bm.bmHeight, t.bitmapSize.cy), src, 0, 0, SRCCOPY);
  SelectObject(src, o);
  // Both bitmaps must leave their DCs before the DCs go; next lives on in the state, and strip
  // remains the caller's.
  SelectObject(dst, oldDst);
  DeleteDC(src);
  DeleteDC(dst);
  // The old copy is dropped only now, after its pixels have been moved into next.
  if (t.images) DeleteObject(t.images);
  t.images = next;
  t.imageCount = total;
  return first;
}

// An image drawn greyed: its shape (everything but the button face) in the
// shadow colour, over a highlight copy one pixel down and right.
void DrawDisabledImage(HDC dc, HDC imageDC, int x, int y, int sx, SIZE size) {
  // One bit per pixel is enough, since only the shape of the image matters.
  HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
  HDC maskDC = CreateCompatibleDC(dc);
  if (!mask || !maskDC) {
    if (mask) DeleteObject(mask);
    if (maskDC) DeleteDC(maskDC);
    return;
  }
  HGDIOBJ oldMask = SelectObject(maskDC, mask);
  // When GDI copies colour to monochrome, pixels equal to the source DC's background colour become
  // white and the rest black. Setting it to the button face therefore yields the image's shape in
  // black.
  COLORREF oldBack = SetBkColor(imageDC, GetSysColor(COLOR_BTNFACE));
  BitBlt(maskDC, 0, 0, size.cx, size.cy, imageDC, sx, 0, SRCCOPY);
  SetBkColor(imageDC, oldBack);
  // In the opposite direction black bits take the text colour and white bits the background
  // colour. Pure black and white are needed for the raster operation below to select whole pixels.
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  oldBack = SetBkColor(dc, RGB(255, 255, 255));
  constexpr DWORD kPSDPxax = 0x00B8074A;  // the brush where the mask is black
  // The highlight goes first, shifted by one, so that the shadow pass covers it where they overlap
  // and leaves just a light rim.
  for (int pass = 0; pass < 2; ++pass) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(pass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    BitBlt(dc, x + (pass == 0 ? 1 : 0), y + (pass == 0 ? 1 : 0), size.cx, size.cy, maskDC, 0, 0, kPSDPxax);
    // A brush must be deselected before it can be deleted.
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  }
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  SelectObject(maskDC, oldMask);
  DeleteDC(maskDC);
  DeleteObject(mask);
}

void PaintToolBar(HWND hwnd, ToolBar& t, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillSolid(dc, rc, GetSysColor(COLOR_BTNFACE));
  std::vector<RECT> rects = ButtonRects(t);
  // Stays null until a bitmap has been added; the buttons are then drawn with their edges only.
  HDC imageDC = t.images ? CreateCompatibleDC(dc) : nullptr;
  HGDIOBJ oldImage = imageDC ? SelectObject(imageDC, t.images) : nullptr;
  for (std::size_t i = 0; i < t.buttons.size(); ++i) {
    const TBBUTTON& b = t.buttons[i];
    RECT r = rects[i];
    if (b.fsState & TBSTATE_HIDDEN) continue;
    if (b.fsStyle & TBSTYLE_SEP) {
      // Two one-pixel lines side by side make an etched groove. For a separator from 50 to 58 mid
      // is 54, so the shadow lies at x = 53 and the highlight at x = 54.
      int mid = (r.left + r.right) / 2;
      FillSolid(dc, RECT{mid - 1, r.top + 1, mid, r.bottom - 1}, GetSysColor(COLOR_BTNSHADOW));
      FillSolid(dc, RECT{mid, r.top + 1, mid + 1, r.bottom - 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
      continue;
    }
    bool down = (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
    bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
    if (down) {
      SunkenEdge(dc, r);
      // A button that is checked but not held gets a light face inside its edge, which sets it
      // apart from one being pressed.
      if ((b.fsState & TBSTATE_CHECKED) && !(b.fsState & TBSTATE_PRESSED))
        FillSolid(dc, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
    } else {
      RaisedEdge(dc, r);
    }
    // An index outside the strip is no error: the button just has no picture.
    if (!imageDC || b.iBitmap < 0 || b.iBitmap >= t.imageCount) continue;
    // Centres the image and shifts it by one pixel while the button is down. With the default
    // sizes, (23 - 16) / 2 gives an offset of 3, or 4 when down.
    int x = r.left + (t.buttonSize.cx - t.bitmapSize.cx) / 2 + (down ? 1 : 0);
    int y = r.top + (t.buttonSize.cy - t.bitmapSize.cy) / 2 + (down ? 1 : 0);
    int sx = b.iBitmap * t.bitmapSize.cx;
    // An indeterminate button is drawn greyed like a disabled one, though it still takes clicks if
    // TBSTATE_ENABLED is set.
    if (enabled && !(b.fsState & TBSTATE_INDETERMINATE))
      BitBlt(dc, x, y, t.bitmapSize.cx, t.bitmapSize.cy, imageDC, sx, 0, SRCCOPY);
    else
      DrawDisabledImage(dc, imageDC, x, y, sx, t.bitmapSize);
  }
  if (imageDC) {
    SelectObject(imageDC, oldImage);
    DeleteDC(imageDC);
  }
}

// Sets or clears one state bit of the button with this command id. The result says whether the
// button exists, not whether anything changed; an unchanged bit causes no repaint.
bool SetStateBit(HWND hwnd, ToolBar& t, WPARAM id, BYTE bit, bool on) {
  int i = IndexOf(t, id);
  if (i < 0) return false;
  BYTE& s = t.buttons[static_cast<std::size_t>(i)].fsState;
  BYTE next = on ? static_cast<BYTE>(s | bit) : static_cast<BYTE>(s & ~bit);
  if (next != s) {
    s = next;
    RECT r = ButtonRects(t)[static_cast<std::size_t>(i)];
    InvalidateRect(hwnd, &r, 0);
  }
  return true;
}

// Index of the button under a client point, or -1. Disabled buttons are found as well, so callers
// must test TBSTATE_ENABLED themselves. PtInRect leaves out the right and bottom edges, so a
// shared border belongs to the right-hand neighbour.
int ButtonAt(const ToolBar& t, POINT p) {
  std::vector<RECT> rects = ButtonRects(t);
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (!(t.buttons[i].fsStyle & TBSTYLE_SEP) && PtInRect(&rects[i], p)) return static_cast<int>(i);
  return -1;
}

// The window commands go to: the parent.
void SendButtonCommand(HWND hwnd, int id) {
  // SendMessage returns only after the parent has handled the command, so its handler may send
  // messages back to this bar in the meantime.
  HWND parent = GetParent(hwnd);
  if (parent)
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// ---- Status bar -------------------------------------------------------------------
struct StatusPart {
  std::string text;
  // SBT_ bits that choose the border and owner drawing.
  WPARAM type = 0;
  // Right edge in client coordinates; a negative value stretches the part to the end of the bar.
  int right = -1;
};

struct StatusBar : State {
  // There is at least one part from the start, and SB_SETPARTS refuses zero, so WM_SETTEXT can use
  // parts[0] unchecked.
  std::vector<StatusPart> parts{StatusPart{}};
  int minHeight = 0;
};

// Turns the stored right edges into one rectangle per part, in order. In a bar 300 wide, edges of
// 100 and -1 give a first part from the border to 100 and a second from 100 plus the gap to 300
// less the border.
std::vector<RECT> PartRects(HWND hwnd, const StatusBar& s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  std::vector<RECT> out;
  int left = wxStatusBorderX;
  for (const StatusPart& p : s.parts) {
    int right = p.right < 0 ? rc.right - wxStatusBorderX : std::min(static_cast<int>(rc.right), p.right);
    // A right edge that lies before left gives a part of zero width rather than a reversed
    // rectangle.
    out.push_back(RECT{left, rc.top + wxStatusBorderY, std::max(left, right), rc.bottom});
    left = std::max(left, right) + wxStatusGap;
  }
  return out;
}

void PaintStatusBar(HWND hwnd, StatusBar& s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillSolid(dc, rc, GetSysColor(COLOR_BTNFACE));
  std::vector<RECT> rects = PartRects(hwnd, s);
  HFONT font = FontOf(&s);
  for (std::size_t i = 0; i < s.parts.size(); ++i) {
    const StatusPart& p = s.parts[i];
    RECT r = rects[i];
    if (!(p.type & SBT_NOBORDERS)) {
      if (p.type & SBT_POPOUT)
        Edge3D(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
      else
        Edge3D(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    // The parent draws the contents here, told by itemID which part is meant; the stored text is
    // not drawn.
    if (p.type & SBT_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlID = static_cast<UINT>(Id(hwnd));
      dis.itemID = static_cast<UINT>(i);
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = r;
      if (HWND parent = GetParent(hwnd))
        SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    RECT text{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
    // Tabs split a text into left, centred and right parts.
    std::string parts[3];
    // Only the first two tabs divide the text; later ones stay in the right-hand piece.
    // "Ready\t\tLn 4" gives "Ready" at the left, nothing in the centre and "Ln 4" at the right.
    int which = 0;
    for (char ch : p.text) {
      if (ch == '\t' && which < 2)
        ++which;
      else
        parts[which] += ch;
    }
    static constexpr UINT kAlign[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    // All three pieces share the same rectangle and differ only in alignment, so long ones can run
    // into each other.
    for (int k = 0; k < 3; ++k)
      if (!parts[k].empty())
        Text(dc, font, parts[k], text, kAlign[k] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, GetSysColor(COLOR_BTNTEXT));
  }
}

}  // namespace

LRESULT ToolBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto t = Track<ToolBar>(hwnd, message);
  if (!t) return DefWindowProc(hwnd, message, wParam, lParam);
  // Taken once on entry; the index checks below compare with it.
  int count = static_cast<int>(t->buttons.size());
  switch (message) {
    // PaintToolBar fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      if (p.dc()) PaintToolBar(hwnd, *t, p.dc());
      return 0;
    }
    case WM_SETFONT: t->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
    case TB_BUTTONSTRUCTSIZE:
    case TB_AUTOSIZE: return 0;
    case TB_SETBITMAPSIZE:
    case TB_SETBUTTONSIZE: {
      SIZE sz{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
              static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
      // Both sizes stay positive this way, which the layout and the bitmap creation in AddImages
      // rely on.
      if (sz.cx <= 0 || sz.cy <= 0) return 0;
      (message == TB_SETBITMAPSIZE ? t->bitmapSize : t->buttonSize) = sz;
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    }
    case TB_GETBUTTONSIZE:
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(t->buttonSize.cx), static_cast<WORD>(t->buttonSize.cy)));
    case TB_ADDBITMAP: {
      const auto* add = reinterpret_cast<const TBADDBITMAP*>(lParam);
      // Only a bitmap handle is accepted, which nID holds when hInst is null; resource ids are
      // refused with -1.
      if (!add || add->hInst) return -1;
      int first = AddImages(*t, reinterpret_cast<HBITMAP>(add->nID), static_cast<int>(wParam));
      InvalidateRect(hwnd, nullptr, 0);
      return first;
    }
    case TB_ADDBUTTONS:
    case TB_INSERTBUTTON: {
      const auto* b = reinterpret_cast<const TBBUTTON*>(lParam);
      if (!b) return 0;
      if (message == TB_ADDBUTTONS) {
        // wParam is the number of entries in the caller's array, which are copied into the vector.
        t->buttons.insert(t->buttons.end(), b, b + wParam);
      } else {
        // An index past the end, including -1 seen as unsigned, is clamped and so appends.
        std::size_t at = std::min(static_cast<std::size_t>(wParam), t->buttons.size());
        t->buttons.insert(t->buttons.begin() + static_cast<std::ptrdiff_t>(at), *b);
      }
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    }
    case TB_DELETEBUTTON: {
      auto i = static_cast<int>(wParam);
      if (i < 0 || i >= count) return 0;
      t->buttons.erase(t->buttons.begin() + i);
      // Erasing moves the later buttons down by one, so a remembered index could now name a
      // different button.
      t->pressed = -1;
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    }
    case TB_BUTTONCOUNT: return count;
    case TB_GETBUTTON: {
      auto i = static_cast<int>(wParam);
      auto* out = reinterpret_cast<TBBUTTON*>(lParam);
      if (!out || i < 0 || i >= count) return 0;
      *out = t->buttons[static_cast<std::size_t>(i)];
      return 1;
    }
    case TB_COMMANDTOINDEX: return IndexOf(*t, wParam);
    case TB_GETITEMRECT: {
      auto i = static_cast<int>(wParam);
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out || i < 0 || i >= count) return 0;
      *out = ButtonRects(*t)[static_cast<std::size_t>(i)];
      return 1;
    }
    // In this group wParam is the command id, not an index, and the low word of lParam switches
    // the bit on or off.
    case TB_ENABLEBUTTON: return SetStateBit(hwnd, *t, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0) ? 1 : 0;
    case TB_CHECKBUTTON: return SetStateBit(hwnd, *t, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0) ? 1 : 0;
    case TB_PRESSBUTTON: return SetStateBit(hwnd, *t, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0) ? 1 : 0;
    case TB_HIDEBUTTON: return SetStateBit(hwnd, *t, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0) ? 1 : 0;
    case TB_INDETERMINATE: return SetStateBit(hwnd, *t, wParam, TBSTATE_INDETERMINATE, LOWORD(lParam) != 0) ? 1 : 0;
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED: {
      int i = IndexOf(*t, wParam);
      if (i < 0) return 0;
      BYTE bit = message == TB_ISBUTTONENABLED ? TBSTATE_ENABLED
                 : message == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                                                 : TBSTATE_PRESSED;
      return (t->buttons[static_cast<std::size_t>(i)].fsState & bit) ? 1 : 0;
    }
    case TB_SETSTATE: {
      int i = IndexOf(*t, wParam);
      if (i < 0) return 0;
      // Replaces the whole state byte. That may show or hide the button and so move those after
      // it, hence the repaint of the full bar.
      t->buttons[static_cast<std::size_t>(i)].fsState = static_cast<BYTE>(LOWORD(lParam));
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    }
    case TB_GETSTATE: {
      int i = IndexOf(*t, wParam);
      // -1 marks an unknown id, since 0 is a valid state.
      return i < 0 ? -1 : t->buttons[static_cast<std::size_t>(i)].fsState;
    }
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click;
    // handling it as a press lets each click count.
    case WM_LBUTTONDBLCLK: {
      int i = ButtonAt(*t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (i < 0 || !(t->buttons[static_cast<std::size_t>(i)].fsState & TBSTATE_ENABLED)) return 0;
      t->pressed = i;
      t->buttons[static_cast<std::size_t>(i)].fsState |= TBSTATE_PRESSED;
      InvalidateRect(hwnd, nullptr, 0);
      // With the capture held, the button-up message comes here even when the mouse has left the
      // window.
      SetCapture(hwnd);
      return 0;
    }
    case WM_LBUTTONUP: {
      int i = t->pressed;
      if (i < 0) return 0;
      // Cleared before ReleaseCapture, because that sends WM_CAPTURECHANGED to this same
      // procedure, which then finds no press to cancel.
      t->pressed = -1;
      if (GetCapture() == hwnd) ReleaseCapture();
      if (i >= count) return 0;
      TBBUTTON& b = t->buttons[static_cast<std::size_t>(i)];
      b.fsState = static_cast<BYTE>(b.fsState & ~TBSTATE_PRESSED);
      InvalidateRect(hwnd, nullptr, 0);
      // Letting go anywhere but on the pressed button cancels the click: it pops up again, with no
      // check change and no command.
      if (ButtonAt(*t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != i) return 0;
      if (b.fsStyle & TBSTYLE_CHECK) {
        if ((b.fsStyle & TBSTYLE_GROUP) == TBSTYLE_GROUP) {
          // Clearing the group includes b itself, so its own bit is set afterwards. Clicking a
          // checked group button thus leaves it checked, while a plain check button toggles.
          for (TBBUTTON& other : t->buttons)
            if ((other.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
              other.fsState = static_cast<BYTE>(other.fsState & ~TBSTATE_CHECKED);
          b.fsState |= TBSTATE_CHECKED;
        } else {
          b.fsState ^= TBSTATE_CHECKED;
        }
      }
      // Sent last, so that a parent asking for the check state in its handler sees the new one.
      SendButtonCommand(hwnd, b.idCommand);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture in mid-press, for instance to another window, releases the button
      // without sending a command.
      if (t->pressed >= 0 && t->pressed < count) {
        TBBUTTON& b = t->buttons[static_cast<std::size_t>(t->pressed)];
        b.fsState = static_cast<BYTE>(b.fsState & ~TBSTATE_PRESSED);
        InvalidateRect(hwnd, nullptr, 0);
      }
      t->pressed = -1;
      return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT StatusBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto s = Track<StatusBar>(hwnd, message);
  if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
  int count = static_cast<int>(s->parts.size());
  // The low byte of wParam is the part index and the SBT_ bits lie above it: SBT_NOBORDERS | 2
  // means part 2 without a border. Only the SB_ messages that address a part use this value.
  auto index = static_cast<int>(wParam & 0xFF);
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      if (p.dc()) PaintStatusBar(hwnd, *s, p.dc());
      return 0;
    }
    // Parts with a negative right edge follow the window's width, so a resize can move borders and
    // aligned text throughout.
    case WM_SIZE: InvalidateRect(hwnd, nullptr, 0); return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
      // The window text doubles as the text of the first part; a null pointer empties it.
      s->parts[0].text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      InvalidateRect(hwnd, nullptr, 0);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case SB_SETPARTS: {
      const int* rights = reinterpret_cast<const int*>(lParam);
      auto n = static_cast<int>(wParam);
      // The limit of 256 matches the one-byte part index used by the text messages.
      if (!rights || n <= 0 || n > 256) return 0;
      // Parts that remain keep their text and type, surplus ones are dropped and new ones start
      // empty.
      s->parts.resize(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) s->parts[static_cast<std::size_t>(i)].right = rights[i];
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    }
    case SB_GETPARTS: {
      auto* rights = reinterpret_cast<int*>(lParam);
      // Copies no more edges than the caller has room for, yet the result is the full number of
      // parts, so a null pointer serves to ask for the count.
      if (rights)
        for (int i = 0; i < std::min(count, static_cast<int>(wParam)); ++i)
          rights[i] = s->parts[static_cast<std::size_t>(i)].right;
      return count;
    }
    case SB_SETTEXT: {
      if (index >= count) return 0;
      StatusPart& p = s->parts[static_cast<std::size_t>(index)];
      std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      WPARAM type = wParam & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW);
      // Setting the same text and type again causes no repaint, which keeps frequent status
      // updates from flickering.
      if (p.text != text || p.type != type) {
        p.text = std::move(text);
        p.type = type;
        RECT r = PartRects(hwnd, *s)[static_cast<std::size_t>(index)];
        InvalidateRect(hwnd, &r, 0);
      }
      return 1;
    }
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH: {
      if (index >= count) return 0;
      const StatusPart& p = s->parts[static_cast<std::size_t>(index)];
      if (message == SB_GETTEXT && lParam) {
        auto* out = reinterpret_cast<char*>(lParam);
        // The caller's buffer must hold the text and a terminating zero; SB_GETTEXTLENGTH returns
        // the length to allocate for. For "Ready" that is 6 bytes.
        p.text.copy(out, p.text.size());
        out[p.text.size()] = 0;
      }
      // Length in the low word, type bits in the high word, for both messages.
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.text.size()), static_cast<WORD>(p.type)));
    }
    case SB_GETRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out || index >= count) return 0;
      *out = PartRects(hwnd, *s)[static_cast<std::size_t>(index)];
      return 1;
    }
    case SB_GETBORDERS: {
      auto* out = reinterpret_cast<int*>(lParam);
      if (!out) return 0;
      // The order is fixed: horizontal border, vertical border, then the gap between parts.
      out[0] = wxStatusBorderX;
      out[1] = wxStatusBorderY;
      out[2] = wxStatusGap;
      return 1;
    }
    case SB_SETMINHEIGHT: s->minHeight = static_cast<int>(wParam); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace wx

void wxRegisterFrameControls() {
  wxRegisterControls();
  WNDCLASS existing;
  // The MDI client class stands for all three, which are registered together, so a repeated call
  // stops here.
  if (GetClassInfo(MDICLIENT_CLASS, &existing)) return;
  struct Entry {
    const char* name;
    LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM);
    UINT style;
    HBRUSH background;
  };
  // A system colour is given as a class brush by its index plus one, which keeps index 0 distinct
  // from no brush. The two bars have none because they paint their own background.
  const Entry kClasses[] = {
      {MDICLIENT_CLASS, &wx::MdiClientProc, 0, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_APPWORKSPACE + 1))},
      {TOOLBARCLASSNAME, &wx::ToolBarProc, CS_DBLCLKS, nullptr},
      {STATUSCLASSNAME, &wx::StatusBarProc, CS_DBLCLKS, nullptr},
  };
  for (const Entry& e : kClasses) {
    WNDCLASS wc;
    wc.style = e.style;
    wc.lpfnWndProc = e.proc;
    wc.lpszClassName = e.name;
    wc.hbrBackground = e.background;
    RegisterClass(&wc);
  }
}
