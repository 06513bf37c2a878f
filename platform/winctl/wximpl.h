// Shared helpers of the control layer: per-window state, notifications,
// colours, fonts and the plain drawing of edges, boxes and texts.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "foundation/slotcache.h"
#include "platform/winctl/winctl.h"

namespace wx {

// State of one control window, kept by handle. A procedure holds a
// shared_ptr to it while it runs, so a control destroyed inside a
// notification is not freed under its own handler.
struct State {
  virtual ~State() = default;
  HFONT font = nullptr;
};

// The states by handle. Every message to a control asks for its state, so
// the last answer of each slot is kept, "none" as well.
using StateTable = zbsCachedTable<HWND, std::shared_ptr<State>, 512>;

StateTable& States();

template <class T>
std::shared_ptr<T> StateOf(HWND hwnd) {
  const std::shared_ptr<State>* state = States().Find(hwnd);
  if (!state || !*state) return nullptr;
  // Nearly always the very type asked for: no walk of the class tree then
  // (one type has one type_info in the program; where it has two, the walk
  // still answers).
  const State& held = **state;
  if (&typeid(held) == &typeid(T)) return std::static_pointer_cast<T>(*state);
  return std::dynamic_pointer_cast<T>(*state);
}

// Makes the state at WM_NCCREATE and drops it after WM_NCDESTROY; answers
// the state for every other message (null when there is none).
template <class T>
std::shared_ptr<T> Track(HWND hwnd, UINT message) {
  if (message == WM_NCCREATE) {
    auto s = std::make_shared<T>();
    States().Set(hwnd, s);
    return s;
  }
  auto s = StateOf<T>(hwnd);
  if (message == WM_NCDESTROY) States().Erase(hwnd);
  return s;
}

inline DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
inline int Id(HWND hwnd) { return static_cast<int>(GetDlgCtrlID(hwnd)); }

// WM_COMMAND with the notification code to the parent.
void Notify(HWND hwnd, WORD code);
// WM_NOTIFY to the parent; answers the parent's result.
LRESULT NotifyParent(HWND hwnd, NMHDR* header, UINT code);

// The font a control draws with: the one set by WM_SETFONT, else the default.
HFONT FontOf(const State* state);
HFONT DefaultFont();
// Text metrics of a font.
TEXTMETRIC Metrics(HFONT font);
int TextWidth(HFONT font, std::string_view text);

// Asks the parent for the colours of a control (WM_CTLCOLOR*) and sets them
// in the DC; answers the background brush (the system's when the parent
// gives none).
HBRUSH ControlColours(HWND hwnd, HDC dc, UINT message);

// Edges in the usual 3-D look.
void FillSolid(HDC dc, const RECT& rc, COLORREF colour);
void Edge3D(HDC dc, const RECT& rc, COLORREF topLeft, COLORREF bottomRight);
void RaisedEdge(HDC dc, RECT rc);   // a button's frame, two pixels
void SunkenEdge(HDC dc, RECT rc);   // an edit's frame, two pixels
void EtchedFrame(HDC dc, RECT rc);  // a group box's frame
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour);
// Text drawn transparent in a colour; grey and embossed when disabled.
void Text(HDC dc, HFONT font, const std::string& text, RECT rc, UINT format, COLORREF colour, bool enabled = true);
// A path as it fits a width in a font: whole when it fits, else its first
// folder, "..." and as many of its last folders as fit ("/home/.../a/b"),
// or "..." and the end of its last name.
std::string CompactPath(HDC dc, HFONT font, const std::string& path, int width);
// A small arrow glyph (combo boxes, scroll bars, cascading menus).
enum class Arrow { kUp, kDown, kLeft, kRight };
void ArrowGlyph(HDC dc, const RECT& rc, Arrow arrow, COLORREF colour);

// Mnemonic of a text ('&x'), lower-cased; 0 when none.
char Mnemonic(std::string_view text);
// Text without its '&' prefixes.
std::string StripPrefix(std::string_view text);

// A paint cycle: BeginPaint and EndPaint around a scope.
class Paint {
 public:
  explicit Paint(HWND hwnd) : m_hwnd(hwnd) { m_dc = BeginPaint(hwnd, &m_ps); }
  ~Paint() { EndPaint(m_hwnd, &m_ps); }
  Paint(const Paint&) = delete;
  Paint& operator=(const Paint&) = delete;
  HDC dc() const { return m_dc; }

 private:
  HWND m_hwnd;
  PAINTSTRUCT m_ps;
  HDC m_dc = nullptr;
};

// A DC's selected font for a scope.
class FontScope {
 public:
  FontScope(HDC dc, HFONT font) : m_dc(dc), m_old(dc && font ? SelectObject(dc, font) : nullptr) {}
  ~FontScope() {
    if (m_old) SelectObject(m_dc, m_old);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

// The dialog units of a font: average width of the alphabet (rounded) and
// the cell height.
SIZE BaseUnits(HFONT font);

// Class procedures (registered by wxRegisterControls).
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TreeProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MenuWindowProc(HWND, UINT, WPARAM, LPARAM);

// Whether the window is the active child of its MDI client in the active
// top-level window (its caption is drawn active).
bool IsActiveMdiChild(HWND hwnd);

// The menu input the window core passes on (Alt, F10, Alt+letter, presses
// on the menu bar).
bool MenuInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Draws a window's frame, caption and menu bar into a DC whose origin is
// the window's top-left corner.
void PaintNonClient(HWND hwnd, HDC dc);
// The menu bar's rectangle in window coordinates (empty without a menu),
// and its painting (the item being tracked highlighted).
RECT MenuBarRect(HWND hwnd);
void PaintMenuBar(HWND hwnd, HDC dc);

inline constexpr char kButtonClass[] = "Button";
inline constexpr char kStaticClass[] = "Static";
inline constexpr char kEditClass[] = "Edit";
inline constexpr char kListBoxClass[] = "ListBox";
inline constexpr char kComboClass[] = "ComboBox";
inline constexpr char kComboListClass[] = "ComboLBox";
inline constexpr char kScrollBarClass[] = "ScrollBar";
inline constexpr char kTreeClass[] = "SysTreeView32";
inline constexpr char kTabClass[] = "SysTabControl32";
inline constexpr char kDialogClass[] = "#32770";
inline constexpr char kMenuClass[] = "#32768";

}  // namespace wx
