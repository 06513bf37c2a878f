// Program-wide drawing values and objects: system colours with solid
// brushes and a pen made from them, the screen's resolution and display
// colour class, the hand cursor of hot bitmap buttons, and small helpers
// used across the program (the resource-module guard, the registry value
// reader, the zoom frame window).
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "platform/afx/afxGdi.h"
#include "platform/afx/afxWnd.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"

class zafDllModule;

// Values read by InitSystemMetrics.
struct zwdSystemValues {
  int hScrollHeight = 0;
  int vScrollWidth = 0;
  int borderWidth = 0;
  int borderHeight = 0;
  COLORREF btnText = 0;
  COLORREF btnFace = 0;
  COLORREF btnShadow = 0;
  COLORREF btnHighlight = 0;
  COLORREF window = 0;
  COLORREF windowText = 0;
  COLORREF highlight = 0;
  COLORREF highlightText = 0;
  int dpiX = 0;
  int dpiY = 0;
  // 0 not determined, 2 at most 16 colours, 3 256 colours, 4 more.
  int colorClass = 0;
};
const zwdSystemValues& zwdValues();

// The display colour class of a device's capabilities.
int zwdColorClass(int numColors, int rasterCaps, int paletteSize, int bitsPerPixel);
// The display's colour level (zwdValues().colorClass) as InitSystemMetrics
// read it at start-up or after a settings change; read from the screen at
// the first question when InitSystemMetrics has not run yet.
int DisplayColorLevel();

// Drawing switches: double buffering (on unless turned off) and whether the
// display shows 256 colours or more (read from the colour class on first
// use), which decides between 8-bit DIBs and screen bitmaps off screen.
class zwdDrawOptions {
 public:
  void Enable(bool on = true) { m_buffered = on; }
  bool IsEnabled() const { return m_buffered; }
  bool IsColorCapable();
  bool IsOffscreenDIB() { return m_buffered && IsColorCapable(); }
  // Reads the colour class again at the next question.
  void Reset() { m_colorCapable = -1; }
  // Draw items write a trace line before drawing while this is on.
  void SetTrace(bool on) { m_trace = on; }
  bool IsTracing() const { return m_trace; }

 private:
  bool m_buffered = true;
  int m_colorCapable = -1;
  bool m_trace = false;
};
zwdDrawOptions& zwdGetDrawOptions();

// Reads the values and (re)makes the shared objects.
void InitSystemMetrics();
void DeleteSharedObjects();

// The shared objects; null before InitSystemMetrics and after the last
// zwdSharedResources has gone.
HBRUSH GetBtnTextBrush();
HBRUSH GetBtnFaceBrush();
HBRUSH GetBtnHighlightBrush();
HBRUSH GetBtnShadowBrush();
HBRUSH GetWindowBrush();
HPEN GetWindowTextPen();
// The flyover's stock fonts (ANSI_VAR_FONT and ANSI_FIXED_FONT).
HFONT GetFlyoverFont(bool fixedPitch);
// The window's font (WM_GETFONT), or null.
HFONT GetWindowFont(HWND window);
// Cursor 8000 of the module that holds it, loaded once while there is an
// application; null otherwise.
HCURSOR GetSharedCursor();

// Counts the users of the shared objects; the last one to go deletes them.
class zwdSharedResources {
 public:
  zwdSharedResources();
  ~zwdSharedResources();
  zwdSharedResources(const zwdSharedResources&) = delete;
  zwdSharedResources& operator=(const zwdSharedResources&) = delete;
  static int UserCount();
};

SIZE GetScreenSize();
SIZE GetFrameSize();
SIZE GetBorderSize();
SIZE GetIconSize();
int GetCaptionHeight();
SIZE GetScreenDpi();
// The current cursor's width and half its height; (0, 0) without a cursor.
SIZE GetCursorSize();
// The screen less what the desktop keeps for itself (panels, docks).
void GetWorkArea(RECT* rect);
// The platform code: always 4 here (no taskbar search, no short names).
int GetWindowsVersionKind();
// The main window's top-left corner in the window's client coordinates,
// minus the point.
POINT GetMainWindowOffset(HWND window, POINT point);

// Makes a resource module the framework's current resource handle for a
// scope (none: the application's resource module); a module object without
// a module changes nothing.
class zwdResourceModuleGuard {
 public:
  explicit zwdResourceModuleGuard(HINSTANCE module);
  explicit zwdResourceModuleGuard(const zafDllModule& module);
  ~zwdResourceModuleGuard();
  zwdResourceModuleGuard(const zwdResourceModuleGuard&) = delete;
  zwdResourceModuleGuard& operator=(const zwdResourceModuleGuard&) = delete;

 private:
  void Enter(HINSTANCE module);
  HINSTANCE m_module = nullptr;
  HINSTANCE m_previous = nullptr;
  bool m_changed = false;
};

// A registry string value read into the string itself.
class zwdRegistryValue : public zbsString {
 public:
  static constexpr std::uint32_t kMaxBytes = 256;
  zwdRegistryValue() = default;
  ~zwdRegistryValue() override;
  // 6 for an empty path or a key that cannot be opened, 3 out of memory.
  ZBS_NODISCARD zbsStatus Open(HKEY root, const char* path, const char* valueName);
  // 1 with the value's text, 0 without a key, a value or room for it.
  int Read();
  HKEY GetKey() const { return m_key; }

 private:
  void Close();
  HKEY m_key = nullptr;
  std::unique_ptr<std::string> m_valueName;
};

// The frame of the window-zoom animation: a captioned child whose
// background is one colour through a palette.
class zwdZoomFrameWindow : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zwdZoomFrameWindow(zbsStatus* status, int x, int y, int width, int height, HWND parent,
                     const char* caption, COLORREF colour, HPALETTE palette);
  BOOL OnEraseBkgnd(HDC dc);

 private:
  COLORREF m_colour;
  HPALETTE m_palette;
};
