/*
 * Keeps one set of system colours, metrics and GDI objects in file-level statics and lends out
 * handles to them. InitSystemMetrics reads the values and then builds the brushes and the pen from
 * the colours just read, so every run replaces the handles the getters gave before. Each
 * zwdSharedResources object counts as a user, and when the count falls to zero the objects and the
 * cursor go. The guard, the registry reader and the zoom frame share none of this state: each
 * holds what it changes or opens in its own members.
 */
#include "toolkit/zwdShared.h"

#include <cstring>
#include <string>

#include "platform/afx/afxWinApp.h"
#include "platform/wincore/wincore.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafDllModule.h"
#include "toolkit/status.h"

namespace {

// The brushes and the pen own their GDI objects, while the two fonts are bare handles of system
// stock objects. cursorTried records that a load was attempted, so a missing cursor is not
// searched for again at every question.
struct SharedObjects {
  afxBrush btnText, btnFace, btnHighlight, btnShadow, window;
  afxPen windowText;
  HFONT varFont = nullptr;
  HFONT fixedFont = nullptr;
  HCURSOR cursor = nullptr;
  bool cursorTried = false;
};

zwdSystemValues g_values;
SharedObjects g_objects;  // static destruction deletes what is still held
// The number of living zwdSharedResources objects; only their constructor and destructor change
// it.
int g_users = 0;
// Whether the screen's colour class has been read (InitSystemMetrics or the
// first DisplayColorLevel).
bool g_colorClassRead = false;

// The colour class of the screen now; 0 when it cannot be read.
int ReadScreenColorClass() {
  // A null window gives the DC of the whole screen. It is a borrowed DC and has to be released on
  // the way out.
  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  const int level = zwdColorClass(GetDeviceCaps(screen, NUMCOLORS), GetDeviceCaps(screen, RASTERCAPS),
                                  GetDeviceCaps(screen, SIZEPALETTE), GetDeviceCaps(screen, BITSPIXEL));
  ReleaseDC(nullptr, screen);
  return level;
}

// Kept apart from DeleteSharedObjects because InitSystemMetrics calls that one: the cursor
// survives a re-read of the colours. Clearing cursorTried lets a later GetSharedCursor load it
// afresh.
void DestroySharedCursor() {
  if (g_objects.cursor) DestroyCursor(g_objects.cursor);
  g_objects.cursor = nullptr;
  g_objects.cursorTried = false;
}

}  // namespace

const zwdSystemValues& zwdValues() { return g_values; }

// The flag, not the value, says whether the class was read. A failed read gives 0, and that 0 is
// kept until InitSystemMetrics reads the screen again.
int DisplayColorLevel() {
  if (!g_colorClassRead) {
    g_values.colorClass = ReadScreenColorClass();
    g_colorClassRead = true;
  }
  return g_values.colorClass;
}

bool zwdDrawOptions::IsColorCapable() {
  // -1 means not yet asked. The stored class is taken as it stands, without reading the screen, so
  // it must have been read before the first question. The answer then stays until Reset, even when
  // InitSystemMetrics stores a new class.
  if (m_colorCapable < 0) m_colorCapable = g_values.colorClass >= 3 ? 1 : 0;
  return m_colorCapable == 1;
}

zwdDrawOptions& zwdGetDrawOptions() {
  static zwdDrawOptions options;
  return options;
}

// A palette size counts only when the device reports RC_PALETTE. For example, 20 colours with
// RC_PALETTE, a palette of 256 and 8 bits per pixel give 3; 16 colours without a palette at 4 bits
// give 2; NUMCOLORS of -1, the answer of devices deeper than 8 bits, gives 4 at once.
int zwdColorClass(int numColors, int rasterCaps, int paletteSize, int bitsPerPixel) {
  if (numColors == -1 || numColors > 256) return 4;
  int size = (rasterCaps & RC_PALETTE) ? paletteSize : 0;
  if (size > 256 || bitsPerPixel > 8) return 4;
  if (size == 256 || bitsPerPixel == 8) return 3;
  return 2;
}

// Handles obtained earlier from the getters are invalid after this. The values in g_values stay,
// and so does the cursor.
void DeleteSharedObjects() {
  g_objects.btnText.DeleteObject();
  g_objects.btnFace.DeleteObject();
  g_objects.btnHighlight.DeleteObject();
  g_objects.btnShadow.DeleteObject();
  g_objects.window.DeleteObject();
  g_objects.windowText.DeleteObject();
  g_objects.varFont = nullptr;  // stock fonts are never deleted
  g_objects.fixedFont = nullptr;
}

void InitSystemMetrics() {
  // The wrappers are emptied first because each is given a new object further down.
  DeleteSharedObjects();
  zwdSystemValues& v = g_values;
  v.hScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  v.vScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  v.borderWidth = GetSystemMetrics(SM_CXBORDER);
  v.borderHeight = GetSystemMetrics(SM_CYBORDER);
  v.btnText = GetSysColor(COLOR_BTNTEXT);
  v.btnFace = GetSysColor(COLOR_BTNFACE);
  v.btnShadow = GetSysColor(COLOR_BTNSHADOW);
  v.btnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  v.window = GetSysColor(COLOR_WINDOW);
  v.windowText = GetSysColor(COLOR_WINDOWTEXT);
  v.highlight = GetSysColor(COLOR_HIGHLIGHT);
  v.highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);

  // A screen DC that cannot be taken leaves the resolution and class 0,
  // which keeps drawing off the 8-bit off-screen paths.
  v.dpiX = v.dpiY = 0;
  if (HDC screen = GetDC(nullptr)) {
    v.dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    v.dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  v.colorClass = ReadScreenColorClass();
  // Spares DisplayColorLevel a read of its own.
  g_colorClassRead = true;

  (void)g_objects.btnText.CreateSolidBrush(v.btnText);
  (void)g_objects.btnFace.CreateSolidBrush(v.btnFace);
  (void)g_objects.btnHighlight.CreateSolidBrush(v.btnHighlight);
  (void)g_objects.btnShadow.CreateSolidBrush(v.btnShadow);
  (void)g_objects.window.CreateSolidBrush(v.window);
  (void)g_objects.windowText.CreatePen(PS_SOLID, 0, v.windowText);
  // Stock objects belong to the system, so these handles are stored bare and need no owner.
  g_objects.varFont = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  g_objects.fixedFont = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
}

// This getter and those below lend the handle: the caller must not delete it, and should ask again
// rather than keep it across InitSystemMetrics. A brush or pen that could not be created comes
// back as null.
HBRUSH GetBtnTextBrush() { return static_cast<HBRUSH>(g_objects.btnText.GetSafeHandle()); }
HBRUSH GetBtnFaceBrush() { return static_cast<HBRUSH>(g_objects.btnFace.GetSafeHandle()); }
HBRUSH GetBtnHighlightBrush() { return static_cast<HBRUSH>(g_objects.btnHighlight.GetSafeHandle()); }
HBRUSH GetBtnShadowBrush() { return static_cast<HBRUSH>(g_objects.btnShadow.GetSafeHandle()); }
HBRUSH GetWindowBrush() { return static_cast<HBRUSH>(g_objects.window.GetSafeHandle()); }
HPEN GetWindowTextPen() { return static_cast<HPEN>(g_objects.windowText.GetSafeHandle()); }
HFONT GetFlyoverFont(bool fixedPitch) { return fixedPitch ? g_objects.fixedFont : g_objects.varFont; }

HCURSOR GetSharedCursor() {
  // Without an application nothing is marked as tried, so a call made too early does not spoil a
  // later one.
  if (!g_objects.cursor && !g_objects.cursorTried && afxGetApp()) {
    g_objects.cursorTried = true;
    if (HINSTANCE module = afxFindResourceHandle(8000, zbsResType::kGroupCursor))
      g_objects.cursor = LoadCursor(module, 8000);
  }
  return g_objects.cursor;
}

zwdSharedResources::zwdSharedResources() { ++g_users; }

zwdSharedResources::~zwdSharedResources() {
  // The check for a positive count keeps it from falling below zero. When a new user comes after
  // the last one went, the brushes stay null until InitSystemMetrics runs again.
  if (g_users > 0 && --g_users == 0) {
    DeleteSharedObjects();
    DestroySharedCursor();
  }
}

int zwdSharedResources::UserCount() { return g_users; }

// ---- Metrics --------------------------------------------------------------

SIZE GetScreenSize() { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
SIZE GetFrameSize() { return SIZE{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)}; }
SIZE GetBorderSize() { return SIZE{GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)}; }
SIZE GetIconSize() { return SIZE{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}; }
int GetCaptionHeight() { return GetSystemMetrics(SM_CYCAPTION); }
// Unlike its neighbours, which ask the system each time, this returns the stored resolution: (0,
// 0) before InitSystemMetrics or when the screen DC could not be had.
SIZE GetScreenDpi() { return SIZE{g_values.dpiX, g_values.dpiY}; }

SIZE GetCursorSize() {
  // The cursor's mask holds the AND and XOR halves one above the other:
  // its width and half its height are the pointer's own size.
  SIZE size{0, 0};
  HCURSOR cursor = GetCursor();
  SIZE image{0, 0};
  POINT hot{0, 0};
  bool isCursor = false;
  if (!cursor || !wgGetIconInfo(wgIconOfCursor(cursor), &image, &hot, &isCursor)) return size;
  size.cx = image.cx;
  size.cy = image.cy;
  return size;
}

void GetWorkArea(RECT* rect) {
  // The desktop reports the part of the screen free of its own panels.
  if (!SystemParametersInfo(SPI_GETWORKAREA, 0, rect, 0)) {
    // When the desktop does not answer, the whole screen is used, so the caller's rectangle is
    // filled either way.
    SIZE screen = GetScreenSize();
    *rect = RECT{0, 0, screen.cx, screen.cy};
  }
}

int GetWindowsVersionKind() { return 4; }

// Without a main window the corner is the screen's origin. For example, with the main window at
// (100, 50), the client area starting at (130, 90) on the screen and the point (5, 5), the corner
// becomes (-30, -40) and the result is (-35, -45).
POINT GetMainWindowOffset(HWND window, POINT point) {
  POINT corner{0, 0};
  afxWnd* main = afxGetMainWnd();
  RECT frame{};
  if (main && main->GetSafeHwnd() && GetWindowRect(main->GetSafeHwnd(), &frame)) corner = POINT{frame.left, frame.top};
  ScreenToClient(window, &corner);
  return POINT{corner.x - point.x, corner.y - point.y};
}

// ---- Resource module guard -------------------------------------------------

zwdResourceModuleGuard::zwdResourceModuleGuard(HINSTANCE module) { Enter(module); }

zwdResourceModuleGuard::zwdResourceModuleGuard(const zafDllModule& module) {
  // Only a borrowed resource module or a resource-only library has a
  // resource handle; a code library alone changes nothing.
  if (module.GetModule()) Enter(module.GetModule());
}

// With neither a module nor an application the guard stays inactive, and its destructor then
// restores nothing.
void zwdResourceModuleGuard::Enter(HINSTANCE module) {
  if (!module) {
    afxWinApp* app = afxGetApp();
    module = app ? app->m_instance : nullptr;
  }
  if (!module) return;
  m_module = module;
  // The handle must be read before it is replaced. As each guard puts back what it found, nested
  // guards have to end in the reverse order of their making.
  m_previous = afxGetResourceHandle();
  afxSetResourceHandle(module);
  m_changed = true;
}

zwdResourceModuleGuard::~zwdResourceModuleGuard() {
  if (m_changed) afxSetResourceHandle(m_previous);
}

// ---- Registry value ------------------------------------------------------

zwdRegistryValue::~zwdRegistryValue() { Close(); }

// Clearing the handle makes a second call harmless; both Open and the destructor come through
// here.
void zwdRegistryValue::Close() {
  if (m_key) RegCloseKey(m_key);
  m_key = nullptr;
}

zbsStatus zwdRegistryValue::Open(HKEY root, const char* path, const char* valueName) {
  if (!path || !*path) return zbs::kBadArgument;
  // The old key is given up before the new path is tried, so a failed Open leaves the object
  // without a key and Read then returns 0.
  Close();
  // One component at a time; the key opened before is closed once the next
  // one is open. A trailing backslash opens the last key once more.
  std::string rest(path);
  HKEY current = root;
  // False while current is the caller's root, which is not this object's to close. For
  // "Software\Demo\View" the loop opens Software, then Demo and closes Software, then View and
  // closes Demo.
  bool own = false;
  for (;;) {
    std::size_t cut = rest.find('\\');
    std::string name = rest.substr(0, cut);
    HKEY next = nullptr;
    if (RegOpenKey(current, name.c_str(), &next) != 0 || !next) return zbs::kBadArgument;
    if (own) RegCloseKey(current);
    current = next;
    own = true;
    if (cut == std::string::npos) break;
    rest.erase(0, cut + 1);
  }
  m_key = current;
  // No name stands for the key's default value: Read then passes null to the query.
  m_valueName.reset();
  if (valueName) m_valueName = std::make_unique<std::string>(valueName);
  return 0;
}

int zwdRegistryValue::Read() {
  if (!m_key) return 0;
  // Room for 256 bytes and a terminator of our own: a value stored without
  // one is still read as a text.
  char buffer[kMaxBytes + 1] = {};
  DWORD type = 0;
  // The size goes in as the room available. A value longer than 256 bytes makes the query fail,
  // and Read returns 0 rather than a cut text.
  DWORD size = kMaxBytes;
  if (RegQueryValueEx(m_key, m_valueName ? m_valueName->c_str() : nullptr, nullptr, &type,
                      reinterpret_cast<BYTE*>(buffer), &size) != 0)
    return 0;
  // On success size is the number of bytes stored. A value of exactly 256 bytes puts the
  // terminator at index 256, the last of the 257.
  buffer[size < kMaxBytes ? size : kMaxBytes] = '\0';
  return SetText(buffer) == 0 ? 1 : 0;
}

// ---- Zoom frame ------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zwdZoomFrameWindow, afxWnd)
AFX_ON_WM_ERASEBKGND()
AFX_END_MESSAGE_MAP()

zwdZoomFrameWindow::zwdZoomFrameWindow(zbsStatus* status, int x, int y, int width, int height, HWND parent,
                                       const char* caption, COLORREF colour, HPALETTE palette)
    : m_colour(colour), m_palette(palette) {
  // The size is turned into right and bottom edges. A failed creation is reported only while the
  // status is still 0, so an earlier error is not overwritten.
  RECT rect{x, y, x + width, y + height};
  if (!CreateEx(WS_EX_DLGMODALFRAME, nullptr, caption, WS_CHILD | WS_CAPTION | WS_SYSMENU, rect, parent, 1) &&
      status && *status == 0)
    *status = zwd::kNoWindow;
}

BOOL zwdZoomFrameWindow::OnEraseBkgnd(HDC dc) {
  RECT box{};
  GetClipBox(dc, &box);
  // The palette has to be selected and realised before the fill, so that the brush colour is
  // matched against its entries.
  HPALETTE old = m_palette ? SelectPalette(dc, m_palette, FALSE) : nullptr;
  if (m_palette) RealizePalette(dc);
  HBRUSH brush = CreateSolidBrush(m_colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  PatBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATCOPY);
  // The brush must be out of the DC before it is deleted, as a selected GDI object cannot be
  // deleted properly.
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  if (old) SelectPalette(dc, old, FALSE);
  // TRUE tells Windows the background is done, so it does no erasing of its own.
  return TRUE;
}

HFONT GetWindowFont(HWND window) {
  return window ? reinterpret_cast<HFONT>(::SendMessage(window, WM_GETFONT, 0, 0)) : nullptr;
}
