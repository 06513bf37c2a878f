/*
 * Supplies the drawing, text-measuring and parent-notification helpers that window procedures
 * share, registers the window classes they run under, and keeps the clipboard text. Measuring goes
 * through a temporary memory DC with the wanted font selected; the resulting average character
 * size is what dialog templates are scaled by. Painting helpers build on one another: solid fills
 * make edges, and edges make raised, sunken and etched frames. The state table, clipboard hook and
 * clipboard text are process-wide objects created on first use. Classes must be registered before
 * a window of one of them is created.
 */
#include <algorithm>
#include <cctype>

#include "platform/winctl/wximpl.h"

namespace wx {

// The table is allocated once and not deleted, so windows torn down during program exit can still
// reach it.
StateTable& States() {
  static auto* table = new StateTable();
  return *table;
}

// Packs the control id in the low word and the notification code in the high word, so an id above
// 0xFFFF loses its upper bits. A window without a parent notifies nobody.
void Notify(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Id(hwnd)), code), reinterpret_cast<LPARAM>(hwnd));
}

// Fills in the caller's header and sends its address, so the header may be the first member of a
// larger structure. The send is synchronous, which lets it live on the caller's stack.
LRESULT NotifyParent(HWND hwnd, NMHDR* header, UINT code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return 0;
  header->hwndFrom = hwnd;
  header->idFrom = static_cast<UINT_PTR>(Id(hwnd));
  header->code = code;
  return SendMessage(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

HFONT DefaultFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

HFONT FontOf(const State* state) { return state && state->font ? state->font : DefaultFont(); }

TEXTMETRIC Metrics(HFONT font) {
  TEXTMETRIC tm;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return tm;
  {
    // The inner block ends the font selection before the DC is deleted.
    FontScope f(dc, font);
    GetTextMetrics(dc, &tm);
  }
  DeleteDC(dc);
  return tm;
}

int TextWidth(HFONT font, std::string_view text) {
  if (text.empty()) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  SIZE size;
  {
    FontScope f(dc, font);
    GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
  }
  DeleteDC(dc);
  return size.cx;
}

// The horizontal unit is the average width of the 52 letters, the vertical one the font height.
// Both are at least 1, so scaling cannot collapse to zero.
SIZE BaseUnits(HFONT font) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  int width = TextWidth(font, kAlphabet);
  TEXTMETRIC tm = Metrics(font);
  SIZE units;
  // Halving after adding 1 rounds the average to nearest: a width of 338 gives 338 / 26 = 13, then
  // (13 + 1) / 2 = 7 for a true average of 6.5.
  units.cx = std::max(1, (width / 26 + 1) / 2);
  units.cy = std::max(1, static_cast<int>(tm.tmHeight));
  return units;
}

// The system colours go into the DC before the parent is asked, so a parent can override them and
// return its own brush. A zero answer keeps the defaults.
HBRUSH ControlColours(HWND hwnd, HDC dc, UINT message) {
  bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  int back = window ? COLOR_WINDOW : COLOR_BTNFACE;
  SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(back));
  HWND parent = GetParent(hwnd);
  if (parent) {
    LRESULT r = SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    if (r) return reinterpret_cast<HBRUSH>(r);
  }
  return GetSysColorBrush(back);
}

void FillSolid(HDC dc, const RECT& rc, COLORREF colour) {
  // Empty or inverted rectangles are skipped, so callers may pass edges of very small controls
  // without checking.
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &rc, b);
  DeleteObject(b);
}

// The top and left lines stop one pixel short, which gives the top-right and bottom-left corners
// to the bottomRight colour.
void Edge3D(HDC dc, const RECT& rc, COLORREF topLeft, COLORREF bottomRight) {
  FillSolid(dc, RECT{rc.left, rc.top, rc.right - 1, rc.top + 1}, topLeft);
  FillSolid(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom - 1}, topLeft);
  FillSolid(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, bottomRight);
  FillSolid(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, bottomRight);
}

void RaisedEdge(HDC dc, RECT rc) {
  Edge3D(dc, rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  InflateRect(&rc, -1, -1);
  Edge3D(dc, rc, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void SunkenEdge(HDC dc, RECT rc) {
  Edge3D(dc, rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  InflateRect(&rc, -1, -1);
  Edge3D(dc, rc, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
}

void EtchedFrame(HDC dc, RECT rc) {
  RECT outer{rc.left, rc.top, rc.right - 1, rc.bottom - 1};
  RECT inner{rc.left + 1, rc.top + 1, rc.right, rc.bottom};
  // The highlight frame lies one pixel down and right and is drawn first; where the two cross, the
  // shadow frame covers it.
  Edge3D(dc, inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
  Edge3D(dc, outer, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Shortens in two stages: first whole folders are dropped from the middle, then characters from
// the front of the last name. The bare dots are returned as a last resort, even if they are wider
// than the limit.
std::string CompactPath(HDC dc, HFONT font, const std::string& path, int width) {
  FontScope f(dc, font);
  auto fits = [&](const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx <= width;
  };
  if (path.empty() || fits(path)) return path;
  const std::string dots = "...";
  // The first folder, "...", and as many of the last folders as fit.
  const std::size_t headEnd = path.find('/', 1);
  const std::size_t last = path.rfind('/');
  if (headEnd != std::string::npos && last != std::string::npos && headEnd < last) {
    const std::string head = path.substr(0, headEnd + 1) + dots;
    for (std::size_t cut = path.find('/', headEnd + 1); cut != std::string::npos && cut <= last;
         cut = path.find('/', cut + 1)) {
      // For "/a/b/c/d.txt" the head is "/a/...", so the tries are "/a/.../c/d.txt" and then
      // "/a/.../d.txt", longest first.
      std::string text = head + path.substr(cut);
      if (fits(text)) return text;
    }
  }
  // Only the end of the last name.
  const std::string tail = last != std::string::npos ? path.substr(last) : path;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    std::string text = dots + tail.substr(i);
    if (fits(text)) return text;
  }
  return dots;
}

void Text(HDC dc, HFONT font, const std::string& text, RECT rc, UINT format, COLORREF colour, bool enabled) {
  if (text.empty()) return;
  FontScope f(dc, font);
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old;
  // Disabled text ignores the colour argument: a highlight copy one pixel down and right goes
  // under the grey text for an engraved look.
  if (!enabled) {
    old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shifted = rc;
    OffsetRect(&shifted, 1, 1);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    old = SetTextColor(dc, colour);
  }
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
}

// Draws four bars whose lengths are 7, 5, 3 and 1 pixels as half runs from 3 to 0, the longest at
// the base and the single pixel at the tip.
void ArrowGlyph(HDC dc, const RECT& rc, Arrow arrow, COLORREF colour) {
  int cx = (rc.left + rc.right) / 2;
  int cy = (rc.top + rc.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    int half = 3 - i;
    switch (arrow) {
      case Arrow::kDown: FillSolid(dc, RECT{cx - half, cy - 2 + i, cx + half + 1, cy - 1 + i}, colour); break;
      case Arrow::kUp: FillSolid(dc, RECT{cx - half, cy + 1 - i, cx + half + 1, cy + 2 - i}, colour); break;
      case Arrow::kRight: FillSolid(dc, RECT{cx - 2 + i, cy - half, cx - 1 + i, cy + half + 1}, colour); break;
      case Arrow::kLeft: FillSolid(dc, RECT{cx + 1 - i, cy - half, cx + 2 - i, cy + half + 1}, colour); break;
    }
  }
}

// Returns the lower-cased character after the first single '&', or 0 if there is none. A doubled
// '&' is a literal, so "A && E&xit" gives 'x', and a trailing '&' is ignored.
char Mnemonic(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// Drops each '&' that has a character after it and keeps that character, so "A && &B" becomes "A &
// B". A trailing '&' stays.
std::string StripPrefix(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace wx

using namespace wx;

void wxRegisterControls() {
  WNDCLASS existing;
  // The dialog class stands for the whole set: once it exists, later calls return here, which
  // makes the function cheap to call before each dialog.
  if (GetClassInfo(kDialogClass, &existing)) return;
  struct Entry {
    const char* name;
    LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM);
    UINT style;
  };
  static constexpr Entry kClasses[] = {
      {kButtonClass, &ButtonProc, CS_DBLCLKS | CS_PARENTDC},
      {kStaticClass, &StaticProc, CS_PARENTDC},
      {kEditClass, &EditProc, CS_DBLCLKS | CS_PARENTDC},
      {kListBoxClass, &ListBoxProc, CS_DBLCLKS | CS_PARENTDC},
      {kComboClass, &ComboProc, CS_DBLCLKS | CS_PARENTDC},
      {kComboListClass, &ComboListProc, CS_DBLCLKS | CS_SAVEBITS},
      {kScrollBarClass, &ScrollBarProc, CS_DBLCLKS | CS_PARENTDC},
      {kTreeClass, &TreeProc, CS_DBLCLKS},
      {kTabClass, &TabProc, CS_DBLCLKS},
      {kDialogClass, &DialogProc, CS_DBLCLKS | CS_SAVEBITS},
      {kMenuClass, &MenuWindowProc, CS_SAVEBITS},
  };
  for (const Entry& e : kClasses) {
    WNDCLASS wc;
    wc.style = e.style;
    wc.lpfnWndProc = e.proc;
    wc.lpszClassName = e.name;
    RegisterClass(&wc);
  }
  wcSetMenuHook(&MenuInput);
}

// ---- Clipboard text ------------------------------------------------------------
namespace {
wxClipboardHook& ClipboardHook() {
  static auto* hook = new wxClipboardHook();
  return *hook;
}
std::string& ClipboardStore() {
  static auto* store = new std::string();
  return *store;
}
}  // namespace

void wxSetClipboardHook(wxClipboardHook hook) { ClipboardHook() = std::move(hook); }

// Reading and writing choose between hook and local store separately, so a hook needs both
// callbacks for a read to see what was last written. With no hook and nothing stored, the result
// is true with empty text.
bool wxGetClipboardText(std::string* text) {
  if (ClipboardHook().get) return ClipboardHook().get(text);
  *text = ClipboardStore();
  return true;
}

bool wxSetClipboardText(const std::string& text) {
  if (ClipboardHook().set) return ClipboardHook().set(text);
  ClipboardStore() = text;
  return true;
}
