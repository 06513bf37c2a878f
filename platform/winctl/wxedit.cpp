// Single-line edits: selection and caret, margins, text limit, the modify
// flag, one level of undo, cut, copy, paste and clear, and horizontal
// scrolling that keeps the caret in view (ES_AUTOHSCROLL; without it text
// that would not fit is refused).
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/winctl/wximpl.h"

namespace wx {
namespace {

// Holds the text, selection, scroll offset and one undo state of a single-line edit and answers
// the window messages that read or change them. EditProc fetches the window's Edit and turns keys,
// mouse and messages into calls on the helpers. Edits other than undo and whole-text replacement
// pass through ReplaceSelection, which filters and trims the insertion, saves undo, and ends in
// Changed for scrolling, redrawing and notifying. Positions are byte offsets into UTF-8 text, and
// XOf and PosFromX convert between them and pixels, so drawing, hit testing and scrolling share
// one layout.
struct Edit : State {
  std::string text;
  // The fixed end of the selection; caret is the moving end and may lie before it. Equal values
  // mean no selection.
  std::size_t anchor = 0;
  std::size_t caret = 0;
  int scroll = 0;  // pixels of text left of the formatting rectangle
  int leftMargin = 1;
  int rightMargin = 1;
  // Counted in bytes, not characters. It restrains ReplaceSelection only; WM_SETTEXT and Undo may
  // leave longer text.
  std::size_t limit = 30000;
  bool modified = false;
  bool focused = false;
  // True from a button press until the release or the loss of the capture; mouse moves extend the
  // selection only meanwhile.
  bool tracking = false;
  char password = '*';
  // One level of undo: the text and selection before the last change.
  bool canUndo = false;
  std::string undoText;
  std::size_t undoAnchor = 0, undoCaret = 0;
  bool typing = false;  // the last change was typing that can run on
  // Where the last insertion ended. It is consulted only while typing is true, to tell whether the
  // next character continues the run.
  std::size_t typedEnd = 0;
};

constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

std::size_t SelStart(const Edit& e) { return std::min(e.anchor, e.caret); }
std::size_t SelEnd(const Edit& e) { return std::max(e.anchor, e.caret); }

// UTF-8 continuation bytes have the form 10xxxxxx. In C3 A9 (é) the first byte masks to C0 and
// starts a character, the second masks to 80 and does not.
bool IsLead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Steps over a whole character: in the bytes 61 C3 A9 62, position 1 goes to 3. At the end it
// stays at the end, so loops built on it need their own exit.
std::size_t NextChar(const std::string& t, std::size_t i) {
  if (i >= t.size()) return t.size();
  ++i;
  while (i < t.size() && !IsLead(t[i])) ++i;
  return i;
}

std::size_t PrevChar(const std::string& t, std::size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && !IsLead(t[i])) --i;
  return i;
}

// Every byte of a multibyte character counts as part of a word, so word moves never stop inside
// one.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80); }

// Leaves the current word, then the gap after it, landing on the start of the next word: in "foo
// bar" position 1 goes to 3, then 5. PrevWord mirrors this, so 5 goes to 3, then 0.
std::size_t NextWord(const std::string& t, std::size_t i) {
  while (i < t.size() && IsWordChar(t[i])) ++i;
  while (i < t.size() && !IsWordChar(t[i])) ++i;
  return i;
}

std::size_t PrevWord(const std::string& t, std::size_t i) {
  while (i > 0 && !IsWordChar(t[i - 1])) --i;
  while (i > 0 && IsWordChar(t[i - 1])) --i;
  return i;
}

// The masked text has one password character per byte of the real text, not per character, so
// offsets into the text also index the shown string.
std::string Shown(HWND hwnd, const Edit& e) {
  if (Style(hwnd) & ES_PASSWORD) return std::string(e.text.size(), e.password);
  return e.text;
}

RECT FormatRect(HWND hwnd, const Edit& e) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  rc.left += e.leftMargin;
  // Keeps right from falling below left when the margins exceed the client width, so the width is
  // never negative.
  rc.right = std::max(rc.left, rc.right - e.rightMargin);
  return rc;
}

// The x of a text position in client coordinates.
int XOf(HWND hwnd, const Edit& e, std::size_t pos) {
  RECT fr = FormatRect(hwnd, e);
  std::string shown = Shown(hwnd, e);
  HFONT font = FontOf(&e);
  // Measures the shown prefix up to pos, so a masked edit is laid out by its password characters.
  int x = fr.left - e.scroll + TextWidth(font, std::string_view(shown).substr(0, std::min(pos, shown.size())));
  DWORD align = Style(hwnd) & (ES_CENTER | ES_RIGHT);
  if (align) {
    int room = (fr.right - fr.left) - TextWidth(font, shown);
    // Alignment applies only while the text is narrower than the rectangle. With 100 pixels for a
    // 40-pixel text, centring adds 30 and right alignment 60; wider text starts at the left and
    // relies on scroll.
    if (room > 0) x += align == ES_RIGHT ? room : room / 2;
  }
  return x;
}

// Tries each character boundary and keeps the nearest; on a tie the earlier one wins. An x beyond
// either end of the text gives that end.
std::size_t PosFromX(HWND hwnd, const Edit& e, int x) {
  std::size_t best = 0;
  int bestDistance = std::abs(XOf(hwnd, e, 0) - x);
  for (std::size_t i = NextChar(e.text, 0); i <= e.text.size(); i = NextChar(e.text, i)) {
    int d = std::abs(XOf(hwnd, e, i) - x);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
    // NextChar answers the size again at the end, so without this break the loop would never
    // finish.
    if (i == e.text.size()) break;
  }
  return best;
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, 0); }

void ScrollCaretIntoView(HWND hwnd, Edit& e) {
  RECT fr = FormatRect(hwnd, e);
  int width = fr.right - fr.left;
  int x = XOf(hwnd, e, e.caret);
  int old = e.scroll;
  if (x < fr.left) {
    // The extra quarter of the width leaves some context beyond the caret, so the next few moves
    // need no scrolling. With a rectangle from 1 to 101 and the caret at 130, the other branch
    // adds 29 + 1 + 25 = 55 and the caret lands at 75.
    e.scroll -= (fr.left - x) + width / 4;
  } else if (x >= fr.right) {
    e.scroll += (x - fr.right) + 1 + width / 4;
  }
  int total = TextWidth(FontOf(&e), Shown(hwnd, e));
  // Limits scrolling to the text's overhang, plus one pixel so that the caret bar still fits after
  // the last character.
  e.scroll = std::clamp(e.scroll, 0, std::max(0, total - width + 1));
  // With a zero-width rectangle the step above puts the caret one pixel left of the edge; this
  // takes that pixel back.
  if (XOf(hwnd, e, e.caret) < fr.left) e.scroll = std::max(0, e.scroll - (fr.left - XOf(hwnd, e, e.caret)));
  if (e.scroll != old) {
    Redraw(hwnd);
    Notify(hwnd, EN_HSCROLL);
  }
}

void SaveUndo(Edit& e) {
  e.canUndo = true;
  e.undoText = e.text;
  e.undoAnchor = e.anchor;
  e.undoCaret = e.caret;
}

// Call this after the text and selection are final, since the owner is notified from here. The
// modify flag is set first, so handlers of both notifications already see it.
void Changed(HWND hwnd, Edit& e) {
  e.modified = true;
  Notify(hwnd, EN_UPDATE);
  // The EN_UPDATE handler may have destroyed the window, and the layout below needs it.
  if (!IsWindow(hwnd)) return;
  ScrollCaretIntoView(hwnd, e);
  Redraw(hwnd);
  Notify(hwnd, EN_CHANGE);
}

// Replaces the selection with text, within the limit and (without
// ES_AUTOHSCROLL) the width; answers whether anything changed.
bool ReplaceSelection(HWND hwnd, Edit& e, std::string insert, bool canUndo, bool typing) {
  DWORD style = Style(hwnd);
  // A single-line edit takes the first line only.
  if (auto nl = insert.find_first_of("\r\n"); nl != std::string::npos) insert.erase(nl);
  if (style & ES_NUMBER) {
    if (!std::all_of(insert.begin(), insert.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      MessageBeep(0);
      return false;
    }
  }
  if (style & ES_UPPERCASE)
    for (char& c : insert) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (style & ES_LOWERCASE)
    for (char& c : insert) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t start = SelStart(e), end = SelEnd(e);
  if (start == end && insert.empty()) return false;
  std::size_t kept = e.text.size() - (end - start);
  bool cut = false;
  if (kept + insert.size() > e.limit) {
    // With limit 10, 8 bytes of text and 2 of them selected, 6 are kept and 4 may come in. The
    // loop below backs up to a character start so that the cut never splits a character.
    std::size_t room = e.limit > kept ? e.limit - kept : 0;
    while (room > 0 && room < insert.size() && !IsLead(insert[room])) --room;
    insert.resize(std::min(room, insert.size()));
    cut = true;
  }
  if (!(style & ES_AUTOHSCROLL)) {
    RECT fr = FormatRect(hwnd, e);
    HFONT font = FontOf(&e);
    // Measures the whole text as it would become, masked if need be, because the width of the
    // insertion alone does not tell whether the result fits.
    auto fits = [&](const std::string& ins) {
      std::string next = e.text.substr(0, start) + ins + e.text.substr(end);
      if (style & ES_PASSWORD) next.assign(next.size(), e.password);
      return TextWidth(font, next) <= fr.right - fr.left;
    };
    while (!insert.empty() && !fits(insert)) {
      insert.resize(PrevChar(insert, insert.size()));
      cut = true;
    }
  }
  if (cut) {
    Notify(hwnd, EN_MAXTEXT);
    if (!IsWindow(hwnd)) return false;
  }
  // Trimming may have emptied the insertion. Without a selection nothing is left to do; with one,
  // the selection is still deleted.
  if (start == end && insert.empty()) return false;
  // Typing "abc" saves undo only at "a": "b" and "c" each start where the previous character
  // ended, so one undo removes all three. A selection, or a caret moved since, starts a new step.
  bool runsOn = typing && e.typing && start == end && start == e.typedEnd;
  if (canUndo && !runsOn) SaveUndo(e);
  e.text.replace(start, end - start, insert);
  e.anchor = e.caret = start + insert.size();
  e.typing = typing;
  e.typedEnd = e.caret;
  Changed(hwnd, e);
  return true;
}

// Clamps both ends to the text and moves them back to character starts, so callers may pass
// arbitrary offsets. An unchanged selection returns early and leaves a typing run unbroken; a real
// change ends it.
void SetSelection(HWND hwnd, Edit& e, std::size_t anchor, std::size_t caret) {
  anchor = std::min(anchor, e.text.size());
  caret = std::min(caret, e.text.size());
  while (anchor > 0 && anchor < e.text.size() && !IsLead(e.text[anchor])) --anchor;
  while (caret > 0 && caret < e.text.size() && !IsLead(e.text[caret])) --caret;
  if (anchor == e.anchor && caret == e.caret) return;
  e.anchor = anchor;
  e.caret = caret;
  e.typing = false;
  Redraw(hwnd);
}

void Copy(HWND hwnd, const Edit& e) {
  // An empty selection leaves the clipboard's contents as they were, and masked text is never put
  // there.
  if (SelStart(e) == SelEnd(e) || (Style(hwnd) & ES_PASSWORD)) return;
  (void)wxSetClipboardText(e.text.substr(SelStart(e), SelEnd(e) - SelStart(e)));  // a failed copy leaves the text alone
}

bool ReadOnly(HWND hwnd) { return (Style(hwnd) & ES_READONLY) != 0; }

void Clear(HWND hwnd, Edit& e) {
  if (ReadOnly(hwnd) || SelStart(e) == SelEnd(e)) return;
  ReplaceSelection(hwnd, e, std::string(), true, false);
}

void PasteText(HWND hwnd, Edit& e) {
  if (ReadOnly(hwnd)) return;
  std::string text;
  if (!wxGetClipboardText(&text)) return;
  ReplaceSelection(hwnd, e, text, true, false);
}

// Swaps the current text and selection with the saved ones and leaves canUndo set. Going through
// Changed, an undo also sets the modify flag and notifies the owner.
void Undo(HWND hwnd, Edit& e) {
  if (!e.canUndo || ReadOnly(hwnd)) return;
  std::string text = e.text;
  std::size_t anchor = e.anchor, caret = e.caret;
  e.text = e.undoText;
  e.anchor = std::min(e.undoAnchor, e.text.size());
  e.caret = std::min(e.undoCaret, e.text.size());
  // Undoing again brings the change back.
  e.undoText = text;
  e.undoAnchor = anchor;
  e.undoCaret = caret;
  e.typing = false;
  Changed(hwnd, e);
}

void PaintEdit(HWND hwnd, Edit& e, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd) != 0;
  HBRUSH bg = ControlColours(hwnd, dc, ReadOnly(hwnd) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  // Read after ControlColours, so that a text colour chosen there is kept for an enabled edit.
  COLORREF textColour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &rc, bg);
  HFONT font = FontOf(&e);
  TEXTMETRIC tm = Metrics(font);
  RECT fr = FormatRect(hwnd, e);
  int top = std::max(0, (static_cast<int>(rc.bottom) - static_cast<int>(tm.tmHeight)) / 2);
  std::string shown = Shown(hwnd, e);
  int save = SaveDC(dc);
  // Scrolled text starts left of the formatting rectangle; the clip keeps it out of the margins.
  IntersectClipRect(dc, fr.left, rc.top, fr.right, rc.bottom);
  FontScope f(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, textColour);
  int x0 = XOf(hwnd, e, 0);
  TextOut(dc, x0, top, shown.c_str(), static_cast<int>(shown.size()));
  bool showSelection = e.focused || (Style(hwnd) & ES_NOHIDESEL);
  if (showSelection && SelStart(e) != SelEnd(e)) {
    int xs = XOf(hwnd, e, SelStart(e)), xe = XOf(hwnd, e, SelEnd(e));
    RECT sel{xs, top, xe, top + tm.tmHeight};
    // The selection is painted over the plain text: background first, then the selected bytes
    // again in the highlight colour at the x that XOf gives.
    FillSolid(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    std::string part = shown.substr(SelStart(e), SelEnd(e) - SelStart(e));
    TextOut(dc, xs, top, part.c_str(), static_cast<int>(part.size()));
  }
  if (e.focused) {
    int xc = XOf(hwnd, e, e.caret);
    FillSolid(dc, RECT{xc, top, xc + 1, top + tm.tmHeight}, GetSysColor(COLOR_WINDOWTEXT));
  }
  RestoreDC(dc, save);
}

// Extending keeps the anchor; otherwise both ends go to the new place and the selection collapses.
void Move(HWND hwnd, Edit& e, std::size_t caret, bool extend) {
  SetSelection(hwnd, e, extend ? e.anchor : caret, caret);
  ScrollCaretIntoView(hwnd, e);
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto e = Track<Edit>(hwnd, message);
  if (!e) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName) e->text = cs->lpszName;
      if (auto nl = e->text.find_first_of("\r\n"); nl != std::string::npos) e->text.erase(nl);
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFONT:
      e->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(e->font);
    case WM_SETTEXT: {
      DefWindowProc(hwnd, message, wParam, lParam);
      e->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (auto nl = e->text.find_first_of("\r\n"); nl != std::string::npos) e->text.erase(nl);
      e->anchor = e->caret = 0;
      e->scroll = 0;
      // The saved undo state belongs to the text just replaced, so it is dropped.
      e->canUndo = false;
      e->typing = false;
      Notify(hwnd, EN_UPDATE);
      if (!IsWindow(hwnd)) return 1;
      Redraw(hwnd);
      // Cleared before EN_CHANGE, so a handler that asks EM_GETMODIFY sees the new text as
      // unmodified.
      e->modified = false;
      Notify(hwnd, EN_CHANGE);
      return 1;
    }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // The buffer size includes the terminating zero. For "né" (3 bytes) and a size of 3, n
      // starts at 2, inside the é, and drops to 1, so only "n" is copied.
      std::size_t n = std::min(e->text.size(), static_cast<std::size_t>(wParam - 1));
      while (n > 0 && n < e->text.size() && !IsLead(e->text[n])) --n;
      e->text.copy(buf, n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e->text.size());
    // PaintEdit fills the whole client area itself, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      if (p.dc()) PaintEdit(hwnd, *e, p.dc());
      return 0;
    }
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SIZE: ScrollCaretIntoView(hwnd, *e); return 0;
    case WM_SETFOCUS:
      e->focused = true;
      Redraw(hwnd);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      e->typing = false;
      Redraw(hwnd);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case EM_GETSEL: {
      auto start = static_cast<DWORD>(SelStart(*e)), end = static_cast<DWORD>(SelEnd(*e));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      // The packed answer caps each end at 65535; the full values go out through the pointers.
      return MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
    }
    case EM_SETSEL: {
      // Narrowing to int first makes -1 negative however wide the parameter is. A negative start
      // drops the selection at the caret, and a negative end means the end of the text, so 0 and
      // -1 select everything.
      auto start = static_cast<std::intptr_t>(static_cast<int>(wParam));
      auto end = static_cast<std::intptr_t>(static_cast<int>(lParam));
      if (start < 0) {
        SetSelection(hwnd, *e, e->caret, e->caret);
        return 0;
      }
      std::size_t s = static_cast<std::size_t>(start);
      std::size_t en = end < 0 ? e->text.size() : static_cast<std::size_t>(end);
      SetSelection(hwnd, *e, s, en);
      return 0;
    }
    case EM_SCROLLCARET: ScrollCaretIntoView(hwnd, *e); return 1;
    case EM_GETMODIFY: return e->modified ? 1 : 0;
    case EM_SETMODIFY: e->modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: return 1;
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(PosFromX(hwnd, *e, FormatRect(hwnd, *e).left));
    case EM_GETLINE: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam != 0) return 0;
      WORD size = 0;
      // The caller passes the buffer's size in its first two bytes, so it must be read before the
      // text overwrites them. No terminating zero is written.
      std::memcpy(&size, buf, sizeof size);
      std::size_t n = std::min<std::size_t>(size, e->text.size());
      e->text.copy(buf, n);
      return static_cast<LRESULT>(n);
    }
    case EM_REPLACESEL:
      ReplaceSelection(hwnd, *e, lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0, false);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. Text already longer than a new limit is kept; only later
      // insertions are trimmed.
      e->limit = wParam ? static_cast<std::size_t>(wParam) : kLargestLimit;
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e->limit);
    case EM_CANUNDO: return e->canUndo ? 1 : 0;
    case EM_UNDO:
    case WM_UNDO: {
      bool could = e->canUndo;
      Undo(hwnd, *e);
      return could ? 1 : 0;
    }
    case EM_EMPTYUNDOBUFFER:
      e->canUndo = false;
      // Without this the next character typed could still count as running on, and would save no
      // undo state.
      e->typing = false;
      return 0;
    case EM_SETPASSWORDCHAR:
      if (wParam) {
        e->password = static_cast<char>(wParam);
        SetWindowLongPtr(hwnd, GWL_STYLE, GetWindowLongPtr(hwnd, GWL_STYLE) | ES_PASSWORD);
      } else {
        SetWindowLongPtr(hwnd, GWL_STYLE, GetWindowLongPtr(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(ES_PASSWORD));
      }
      Redraw(hwnd);
      return 0;
    case EM_SETREADONLY: {
      LONG_PTR style = GetWindowLongPtr(hwnd, GWL_STYLE);
      SetWindowLongPtr(hwnd, GWL_STYLE, wParam ? style | ES_READONLY : style & ~static_cast<LONG_PTR>(ES_READONLY));
      Redraw(hwnd);
      return 1;
    }
    case EM_SETMARGINS: {
      auto l = static_cast<std::uintptr_t>(lParam);
      // A quarter of the average character width, but at least one pixel: 8 gives 2, and 3 gives
      // 1.
      int fontMargin = std::max(1, static_cast<int>(Metrics(FontOf(e.get())).tmAveCharWidth) / 4);
      if (wParam & EC_LEFTMARGIN) e->leftMargin = LOWORD(l) == EC_USEFONTINFO ? fontMargin : LOWORD(l);
      if (wParam & EC_RIGHTMARGIN) e->rightMargin = HIWORD(l) == EC_USEFONTINFO ? fontMargin : HIWORD(l);
      ScrollCaretIntoView(hwnd, *e);
      Redraw(hwnd);
      return 0;
    }
    case EM_GETMARGINS:
      return MAKELONG(static_cast<WORD>(e->leftMargin), static_cast<WORD>(e->rightMargin));
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, *e);
      return 0;
    case EM_POSFROMCHAR: {
      std::size_t pos = std::min(static_cast<std::size_t>(wParam), e->text.size());
      // Text scrolled off to the left has a negative x; -5 travels as 0xFFFB and reads back as -5
      // from a signed 16-bit word.
      return MAKELONG(static_cast<WORD>(static_cast<SHORT>(XOf(hwnd, *e, pos))), 0);
    }
    case EM_CHARFROMPOS:
      return MAKELONG(static_cast<WORD>(PosFromX(hwnd, *e, GET_X_LPARAM(lParam))), 0);
    case WM_CUT:
      Copy(hwnd, *e);
      Clear(hwnd, *e);
      return 0;
    case WM_COPY: Copy(hwnd, *e); return 0;
    case WM_PASTE: PasteText(hwnd, *e); return 0;
    case WM_CLEAR: Clear(hwnd, *e); return 0;
    case WM_KEYDOWN: {
      bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
      bool ctrl = (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) != 0;
      switch (wParam) {
        case VK_LEFT:
          Move(hwnd, *e, ctrl ? PrevWord(e->text, e->caret) : PrevChar(e->text, e->caret), shift);
          return 0;
        case VK_RIGHT:
          Move(hwnd, *e, ctrl ? NextWord(e->text, e->caret) : NextChar(e->text, e->caret), shift);
          return 0;
        case VK_HOME: Move(hwnd, *e, 0, shift); return 0;
        case VK_END: Move(hwnd, *e, e->text.size(), shift); return 0;
        case VK_DELETE:
          if (ReadOnly(hwnd)) return 0;
          if (shift) {
            SendMessage(hwnd, WM_CUT, 0, 0);
          } else if (SelStart(*e) != SelEnd(*e)) {
            Clear(hwnd, *e);
          } else if (e->caret < e->text.size()) {
            // Selects the character after the caret so that ReplaceSelection deletes it. The saved
            // undo state includes this selection, so undoing brings the character back selected.
            e->anchor = NextChar(e->text, e->caret);
            ReplaceSelection(hwnd, *e, std::string(), true, false);
          }
          return 0;
        case VK_INSERT:
          if (ctrl) SendMessage(hwnd, WM_COPY, 0, 0);
          else if (shift) SendMessage(hwnd, WM_PASTE, 0, 0);
          return 0;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
      }
    }
    case WM_CHAR: {
      auto ch = static_cast<unsigned>(wParam);
      switch (ch) {
        // Ctrl with a letter arrives as a control code: 3 is Ctrl+C, 0x16 Ctrl+V, 0x18 Ctrl+X and
        // 0x1A Ctrl+Z.
        case 3: SendMessage(hwnd, WM_COPY, 0, 0); return 0;
        case 0x16: SendMessage(hwnd, WM_PASTE, 0, 0); return 0;
        case 0x18:
          if (!ReadOnly(hwnd)) SendMessage(hwnd, WM_CUT, 0, 0);
          return 0;
        case 0x1A: SendMessage(hwnd, WM_UNDO, 0, 0); return 0;
        case 8:
          if (ReadOnly(hwnd)) return 0;
          if (SelStart(*e) == SelEnd(*e)) {
            if (e->caret == 0) return 0;
            e->anchor = PrevChar(e->text, e->caret);
          }
          ReplaceSelection(hwnd, *e, std::string(), true, false);
          return 0;
        default: break;
      }
      // Swallows the remaining control characters, such as Tab, Enter and Escape, so they never
      // enter the text.
      if (ch < 0x20 || ch == 0x7F) return 0;
      if (ReadOnly(hwnd)) {
        MessageBeep(0);
        return 0;
      }
      std::string s;
      if (ch < 0x80) {
        s = static_cast<char>(ch);
      } else if (ch < 0x800) {
        // Encodes the character as UTF-8: 0xE9 becomes C3 A9 here, and 0x20AC becomes E2 82 AC in
        // the branch below.
        s = {static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F))};
      } else {
        s = {static_cast<char>(0xE0 | ((ch >> 12) & 0xF)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
             static_cast<char>(0x80 | (ch & 0x3F))};
      }
      ReplaceSelection(hwnd, *e, s, true, true);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      // Focus handlers run inside SetFocus and may destroy the window.
      if (!IsWindow(hwnd)) return 0;
      std::size_t pos = PosFromX(hwnd, *e, GET_X_LPARAM(lParam));
      bool shift = (wParam & MK_SHIFT) != 0;
      SetSelection(hwnd, *e, shift ? e->anchor : pos, pos);
      // With the capture, moves and the release still arrive when the pointer leaves the window,
      // so a drag can go past the edge and scroll the text.
      SetCapture(hwnd);
      e->tracking = true;
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->tracking) {
        Move(hwnd, *e, PosFromX(hwnd, *e, GET_X_LPARAM(lParam)), true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->tracking) {
        // Cleared before the release, which itself sends WM_CAPTURECHANGED.
        e->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: e->tracking = false; return 0;
    case WM_LBUTTONDBLCLK: {
      std::size_t pos = PosFromX(hwnd, *e, GET_X_LPARAM(lParam));
      // Grows both ways over word characters: position 5 in "foo bar" selects 4 to 7. With no word
      // character on either side the selection stays empty.
      std::size_t start = pos, end = pos;
      while (start > 0 && IsWordChar(e->text[start - 1])) --start;
      while (end < e->text.size() && IsWordChar(e->text[end])) ++end;
      SetSelection(hwnd, *e, start, end);
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace wx
