// The core of our own window system: window classes, the window tree with
// its z-order, geometry, the message queue with sent and posted messages,
// input and its keyboard state, focus, activation and capture, non-client
// areas, update regions and paint generation, timers on the program's clock,
// the modal-loop helper and idle hooks. Headless: windows are objects in a
// tree; a presentation layer may show them through the hooks at the end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/wincore/wintypes.h"

// A window procedure. Handlers may send and post messages and pump the queue
// themselves; a window destroyed inside its own handler is freed only after
// the outermost handler running for it returns.
using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// ---- Window classes --------------------------------------------------------
struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  // A brush, or a system colour index + 1 (COLOR_WINDOW + 1) as a handle.
  HBRUSH hbrBackground = nullptr;
  const char* lpszClassName = nullptr;
};
// Registers a class by name (names match without regard to case); 0 when the
// name is taken or missing. Classes live until ResetWindowSystem.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* className);
BOOL GetClassInfo(const char* className, WNDCLASS* wc);
int GetClassName(HWND hwnd, char* buffer, int size);
LONG_PTR GetClassLongPtr(HWND hwnd, int index);
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

// ---- Creation and destruction ---------------------------------------------
// Makes a window of a registered class. The window goes to the top of its
// siblings; it gets WM_GETMINMAXINFO (frames), WM_NCCREATE (0 ends the
// creation), WM_NCCALCSIZE, WM_CREATE (-1 ends the creation), WM_SIZE and
// WM_MOVE, then is shown when the style has WS_VISIBLE; a child's parent gets
// WM_PARENTNOTIFY. A top-level window with a parent takes it as its owner.
// A child takes menuOrId as its control id. x == CW_USEDEFAULT places a
// top-level window at a default place and size.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, void* param);
// A test helper: an invisible window of the built-in class whose procedure
// sees every message (its answer to WM_NCCREATE is ignored; -1 to WM_CREATE
// still ends the creation); a child of parent when given.
HWND CreateWindowObject(HWND parent, WNDPROC proc, UINT id = 0);
// Hides the window, moves activation, focus and capture away, sends
// WM_DESTROY to the window and then its children (parents first) and
// WM_NCDESTROY children first. Handles stop being windows at once; their
// posted messages and timers go; objects are freed once no handler of
// theirs is running. Destroys owned windows first.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// ---- Procedures and data -------------------------------------------------
// Replaces the window's procedure, answering the previous one.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC GetWindowProc(HWND hwnd);
LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The default handling of every message a window procedure does not handle.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// GWL_STYLE and GWL_EXSTYLE (WM_STYLECHANGING/CHANGED are sent),
// GWLP_ID, GWLP_USERDATA, GWLP_HWNDPARENT (the owner).
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
UINT GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);
std::string GetWindowTextString(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);

// ---- Tree and z-order ------------------------------------------------------
// The root of all top-level windows; never destroyed.
HWND GetDesktopWindow();
// A child's parent, a pop-up's owner, else null.
HWND GetParent(HWND hwnd);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND SetParent(HWND hwnd, HWND newParent);
// GW_CHILD gives the topmost child; GW_HWNDNEXT the sibling below.
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND parent);
HWND GetNextWindow(HWND hwnd, UINT relation);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
// Calls fn for every descendant (depth first, top of the z-order first)
// until it answers false; windows destroyed on the way are skipped.
BOOL EnumChildWindows(HWND parent, const std::function<bool(HWND)>& fn);
// The topmost of the program's own top-level windows whose class (without
// regard to case) and title (exactly) match; a null name matches any. The
// windows of other programs are never found: there is no system-wide
// window list.
HWND FindWindow(const char* className, const char* title);

// ---- Geometry --------------------------------------------------------------
// Window rectangle in screen coordinates; client rectangle from (0, 0).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Maps points from one window's client coordinates to another's (null is the
// screen); answers the offset, x in the low and y in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Moves, sizes, shows, hides and restacks in one step: WM_WINDOWPOSCHANGING
// (its handler may change the WINDOWPOS), WM_GETMINMAXINFO for frames that
// change size, WM_NCCALCSIZE when the size or frame changes, then
// WM_WINDOWPOSCHANGED, whose default handling sends WM_MOVE and WM_SIZE.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
// Answers whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);  // the window and all its parents
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// The deepest visible, enabled window under the screen point (windows that
// answer HTTRANSPARENT are passed through); null over no window.
HWND WindowFromPoint(POINT screen);
inline constexpr UINT CWP_ALL = 0;
inline constexpr UINT CWP_SKIPINVISIBLE = 1;
inline constexpr UINT CWP_SKIPDISABLED = 2;
inline constexpr UINT CWP_SKIPTRANSPARENT = 4;
// The child of parent (or parent itself) containing the point given in
// parent's client coordinates; null outside parent.
HWND ChildWindowFromPointEx(HWND parent, POINT client, UINT flags);
HWND ChildWindowFromPoint(HWND parent, POINT client);

// ---- Enabling, focus, activation, capture --------------------------------
// Sends WM_ENABLE when the state changes; disabling takes focus and capture
// away from the window and its children; the active window enabled again
// while nothing has the focus takes it (it was activated while disabled).
// Answers whether it was disabled.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// Activates the top-level window first when needed, then WM_KILLFOCUS to the
// old focus and WM_SETFOCUS to the new one. Fails (null) for a window that is
// disabled or minimised or has such a parent. Null takes focus away. A
// window inside an MDI child (WS_EX_MDICHILD) that is not its client's active
// child (WM_MDIGETACTIVE) does not take the focus: the active child does, or
// the client when none is active.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Deactivates the active window (WM_NCACTIVATE 0, WM_ACTIVATE WA_INACTIVE),
// then activates the new one (WM_ACTIVATEAPP 1 to every top-level window
// when the program had no active window, WM_NCACTIVATE 1, WM_ACTIVATE) and
// brings it to the top; the default WM_ACTIVATE handling gives it focus.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// The program as a whole losing or regaining activation (the presentation
// layer calls it): WM_ACTIVATEAPP to every top-level window, and the active
// window deactivated or reactivated.
void wcSetAppActive(bool active);
// Mouse input goes to the capture window wherever it happens; the old
// capture window gets WM_CAPTURECHANGED.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- Messages --------------------------------------------------------------
// Calls the window's procedure at once (re-entrant); 0 for a non-window.
// HWND_BROADCAST sends to every top-level window there is when it is called
// (top of the z-order first) and answers 1.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Appends the message to the queue (in posting order); false for a handle
// that is not a window (null is a thread message). HWND_BROADCAST posts one
// message to each top-level window there is when it is called. Never post a pointer to
// an object that can be gone before the message is handled: post an id, a
// handle or a value and look the object up when the message arrives.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Takes the next message: posted messages in order, then input, then
// WM_QUIT, then WM_PAINT for a window with an update region, then WM_TIMER
// of a due timer. Never blocks.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits through wcWaitForInput while nothing is there; false for WM_QUIT and
// also when no message can ever come (the caller would wait forever).
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// WM_KEYDOWN/WM_SYSKEYDOWN of a character key posts WM_CHAR/WM_SYSCHAR,
// taken next; answers whether it posted one.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Messages waiting in the queue: posted and input (not paint or timers).
std::size_t GetQueueLength();
// True when a posted or input message waits (GetInputState-like).
BOOL GetInputState();
DWORD GetMessageTime();
DWORD GetMessagePos();  // x in the low, y in the high word
// True while a sent message is handled (the caller waits for it).
BOOL InSendMessage();

// ---- Timers ----------------------------------------------------------------
// Timers run on the program's clock (foundation/clock.h). A window timer is
// replaced by a new one of the same id; a null window gets a fresh id.
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
DWORD GetTickCount();
// Milliseconds to the next due timer (0 when one is due), or -1 with none;
// with futureOnly, timers already due are left out.
long wcTimeToNextTimer(bool futureOnly = false);

// ---- Painting --------------------------------------------------------------
// The update region: invalidation adds to it (clipped to the client area),
// validation takes from it. WM_PAINT is made while it is not empty, only
// when no posted or input message waits; BeginPaint sends WM_NCPAINT and
// WM_ERASEBKGND as they are due and empties it. A window without WS_CLIPCHILDREN
// passes invalidation on to the children it covers.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Sends WM_PAINT at once when the update region is not empty.
BOOL UpdateWindow(HWND hwnd);
// Bounding box of the update region; false when empty.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// The update region as disjoint rectangles (for the drawing layer and tests).
std::vector<RECT> wcGetUpdateRects(HWND hwnd);
// Device contexts come from the device-context provider (the drawing layer,
// wgInstallWindowDCs); without one they are null.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// Scrolls the client area: the update region and (with a null rectangle)
// the children move by dx, dy, the uncovered part is invalidated and erased.
// ScrollWindowEx answers ERROR_REGION, NULLREGION or SIMPLEREGION.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags);

// ---- Pictures of top-level windows --------------------------------------------
// What a top-level window shows (its frame, caption and menu bar with every
// visible descendant composed from their back stores) changes only through
// the window system: drawing on a back store (the drawing layer reports it),
// invalidation, geometry, visibility and z-order, styles, texts, scroll
// bars, activation and the caption's state. Each change marks the part of
// the top-level window's picture it touches and moves the picture's
// generation on, so that the presentation takes again only the pictures
// that changed, and only the part that changed.
// Marks a rectangle in screen coordinates (null: all of the window) of the
// picture of the window's top-level window; a window that is not shown marks
// nothing. A null window marks the rectangle (null: everything) on every
// shown top-level window it crosses.
void wcInvalidatePicture(HWND hwnd, const RECT* screenRect);
// Marks the band above the window's client area: its caption and menu bar.
void wcInvalidateCaption(HWND hwnd);
// The generation of the picture of a window's top-level window; 0 for a
// non-window.
DWORD wcGetPictureGeneration(HWND hwnd);
// The bounds of what changed in a top-level window's picture since
// wcClearPictureChange, in the window's coordinates (its corner at 0, 0);
// false when nothing did.
bool wcGetPictureChange(HWND top, RECT* changed);
void wcClearPictureChange(HWND top);

// ---- Scroll bars of windows (SB_HORZ, SB_VERT) ------------------------------
// A bar with an empty range or a page covering it is hidden (its style bit
// cleared and the frame recalculated) unless SIF_DISABLENOSCROLL is given.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);  // the old position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows);

// ---- Keyboard and mouse state ----------------------------------------------
// High bit: down when the message being handled was made; low bit: toggled.
SHORT GetKeyState(int virtualKey);
// High bit: down now (as injected); low bit: pressed since the last call.
SHORT GetAsyncKeyState(int virtualKey);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);

// ---- Input injection (tests and the presentation layer) -----------------
// Queues WM_KEYDOWN/WM_KEYUP (WM_SYSKEY* while Alt is down or for F10) for the
// focus window, else the active window; the key's async state changes now,
// its GetKeyState when the message is taken.
void wcInjectKey(UINT virtualKey, bool down);
// Sets whether a key is down without any message: the state a program
// finds at its start (the presentation layer seeds it from the keyboard).
// The generic key (VK_CONTROL for VK_LCONTROL, ...) follows.
void wcSeedKeyState(UINT virtualKey, bool down);
// Presses and releases a key, with Shift or Ctrl around it when asked.
void wcInjectKeyStroke(UINT virtualKey, bool shift = false, bool ctrl = false);
// Mouse input at a screen point: the capture window, else the window under
// the point, gets the client message (WM_*BUTTONDBLCLK for a second press
// within the double-click time and distance when its class has
// CS_DBLCLKS) or, outside its client area, the non-client one with the hit
// code. A press in an inactive top-level window sends WM_MOUSEACTIVATE and
// activates it; so does a press inside an MDI child (WS_EX_MDICHILD), which
// its MDI client then activates. Input to a disabled window or one under a disabled parent is
// dropped. message is WM_MOUSEMOVE or a WM_*BUTTONDOWN/UP.
void wcInjectMouse(UINT message, POINT screen);
// A press and release of the left button at a point in the window's client area.
void wcInjectClick(HWND hwnd, POINT client);
// Puts a mouse message just taken from the queue back at the head of the
// input, for the next loop to take as it was: a menu ended by a press
// outside it leaves the press to the window under it. Key messages are
// not taken back (their state changed when they were taken).
void wcPutBackInput(const MSG& msg);

// ---- System metrics, colours, sounds -----------------------------------
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_SWAPBUTTON = 23;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXMINIMIZED = 57;
inline constexpr int SM_CYMINIMIZED = 58;
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
inline constexpr int SM_CMOUSEBUTTONS = 43;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
// One fixed table (a 1024 x 768 display); 0 for an unknown index.
int GetSystemMetrics(int index);

// SystemParametersInfo(SPI_GETWORKAREA, 0, RECT*, 0): the part of the screen
// not taken by the desktop's panels. The host installs a source while the
// program is shown (its available screen geometry); without one, or when it
// answers false, the whole screen. Other actions answer FALSE.
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni);
using wcWorkAreaHook = std::function<bool(RECT*)>;
wcWorkAreaHook wcSetWorkAreaHook(wcWorkAreaHook hook);
// The screen's size: 1024 x 768 until the presentation sets the display's
// (and again once it stops). The screen metrics and the desktop window
// follow it; the top-level windows hear WM_DISPLAYCHANGE (wParam 32 bits
// per pixel, lParam the size) when it changes.
void wcSetScreenSize(int width, int height);

inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
// One table of the standard colours; 0 for an unknown index.
COLORREF GetSysColor(int index);
// Replaces system colours (tests and themes); ResetWindowSystem restores them.
void SetSysColors(int count, const int* indexes, const COLORREF* colours);

// Recorded (wcGetBeeps), and passed to the sound hook when one is set.
BOOL MessageBeep(UINT type);
const std::vector<UINT>& wcGetBeeps();

// ---- Modal loops -----------------------------------------------------------
inline constexpr UINT wcMLF_NOIDLEMSG = 0x0001;  // no WM_ENTERIDLE to the owner
// A menu's loop: the owner stays enabled and its WM_ENTERIDLE says MSGF_MENU.
inline constexpr UINT wcMLF_MENU = 0x0002;
// Runs a nested loop for window (a dialog, with its template or resource id)
// until wcEndModalLoop is called for it: the owner is disabled meanwhile
// (when it was enabled) and gets WM_ENTERIDLE (MSGF_DIALOGBOX, window) once
// each time the queue runs empty (with wcMLF_MENU it stays enabled and gets
// WM_ENTERIDLE (MSGF_MENU, window)). filter, when given, sees every message
// first and answers true to keep it from being dispatched. When nothing is
// queued the responder hook answers first; without a wait hook (a headless
// run) the dialog's default button (DM_GETDEFID, else IDOK) is pressed next;
// then wcWaitForInput waits. When nothing comes, the default button is
// pressed (three times in all at most); a loop that still gets nothing ends
// with -1 and is counted in wcStuckModalLoops. WM_QUIT ends the loop with -1
// and is posted again.
INT_PTR wcRunModalLoop(HWND window, HWND owner, UINT id, UINT flags,
                       const std::function<bool(MSG*)>& filter = nullptr);
// Ends the innermost running loop of the window with the result, after the
// message being handled, and enables the owner the loop disabled at once,
// so that hiding the window then activates the owner; false when no loop
// runs for it.
BOOL wcEndModalLoop(HWND window, INT_PTR result);
// Running modal loops, innermost last.
struct wcModalFrame {
  HWND window = nullptr;
  HWND owner = nullptr;
  UINT id = 0;
};
std::vector<wcModalFrame> wcGetModalLoops();
int wcStuckModalLoops();

// ---- Idle hooks -----------------------------------------------------------
// Run by RunIdleHooks (the application's idle handling calls it) with the
// idle count; a hook answers true to be called again in the same idle
// period. Returns whether any hook asked for more.
using wcIdleHook = std::function<bool(long count)>;
int AddIdleHook(wcIdleHook hook);
void RemoveIdleHook(int cookie);
bool RunIdleHooks(long count);

// ---- Hooks for the layers above ------------------------------------------
// Waiting for input. The hook blocks until input may be there (a presentation
// layer) or makes time pass (a fake clock); it answers false when no input
// can ever come. Without a hook, waiting sleeps until the next timer not yet
// due comes due on the system clock, and answers false when there is none
// (timers already due are there to be taken, waiting brings nothing new).
using wcWaitHook = std::function<bool()>;
wcWaitHook wcSetWaitHook(wcWaitHook hook);
bool wcWaitForInput();
// Lets ms milliseconds pass on the program clock, taking no input: the busy
// waits of the program (a minimum display time) call it. The system clock
// sleeps; a replaced clock installs a hook that makes its time move
// instead. The hook is the clock's and outlives ResetWindowSystem.
using wcSleepHook = std::function<void(DWORD ms)>;
wcSleepHook wcSetSleepHook(wcSleepHook hook);
void wcSleep(DWORD ms);
// Lets the presentation take its input and show the latest pictures while
// the program works without waiting: PeekMessage runs the hook at most once
// per kPollIntervalMs of the program clock, UpdateWindow and RedrawWindow
// with RDW_UPDATENOW after every update. A hook that is running is not
// entered again. Without a hook nothing happens.
inline constexpr DWORD kPollIntervalMs = 50;
using wcPollHook = std::function<void()>;
wcPollHook wcSetPollHook(wcPollHook hook);
// Runs the hook: always when forced, else only when the interval has passed.
void wcPoll(bool force);
// Answers a modal loop that has nothing to do (headless runs): it may post
// or send messages to the loop's window and answers true when it did.
using wcResponderHook = std::function<bool(const wcModalFrame& frame)>;
wcResponderHook wcSetResponderHook(wcResponderHook hook);
// Device contexts for painting: made by the drawing layer. Without a
// provider GetDC and BeginPaint answer a null context.
struct wcDCProvider {
  // A context for the client area or the whole window.
  std::function<HDC(HWND, bool wholeWindow)> get;
  // The context BeginPaint gives: the client area clipped to the rectangles
  // of its update region (client coordinates), so a paint of a part of the
  // window leaves every pixel outside that part as it was.
  std::function<HDC(HWND, const std::vector<RECT>& update)> paint;
  std::function<void(HWND, HDC)> release;
  // Fills the rectangle with the class background (a brush or a system
  // colour index + 1); answers whether it erased.
  std::function<bool(HWND, HDC, HBRUSH, const RECT&)> erase;
  // Moves pixels of the client area for ScrollWindow.
  std::function<void(HWND, int dx, int dy, const RECT&)> scroll;
  // The bounding box of a region passed to RedrawWindow.
  std::function<bool(HRGN, RECT*)> regionBox;
};
void wcSetDCProvider(wcDCProvider provider);
using wcSoundHook = std::function<void(UINT)>;
void wcSetSoundHook(wcSoundHook hook);
// Called with every window just made, before its first message (the
// framework attaches its window objects here).
using wcCreateHook = std::function<void(HWND)>;
wcCreateHook wcSetCreateHook(wcCreateHook hook);
// Message tracing: sent messages when the procedure is entered, posted and
// made ones when they are dispatched.
enum class wcTraceKind { kSent, kDispatched };
using wcTraceHook = std::function<void(wcTraceKind, HWND, UINT, WPARAM, LPARAM)>;
wcTraceHook wcSetTraceHook(wcTraceHook hook);
// Debug output: text lines for whoever listens (a test, a log); nothing
// happens without a listener.
using wcDebugOutputHook = std::function<void(const char* text)>;
wcDebugOutputHook wcSetDebugOutputHook(wcDebugOutputHook hook);
void OutputDebugString(const char* text);
// Filters of modal loops (the framework's message filter); true keeps the
// message from being dispatched.
using wcMessageFilterHook = std::function<bool(int code, MSG*)>;
wcMessageFilterHook wcSetMessageFilterHook(wcMessageFilterHook hook);

// Menu input of the control layer: DefWindowProc offers it WM_SYSKEYDOWN,
// WM_SYSKEYUP, WM_SYSCHAR, WM_SYSCOMMAND SC_KEYMENU and SC_MOUSEMENU, and
// WM_NCLBUTTONDOWN on HTMENU; it answers true when it took the message.
using wcMenuHook = std::function<bool(HWND, UINT, WPARAM, LPARAM)>;
wcMenuHook wcSetMenuHook(wcMenuHook hook);

// The system menu of a window as the control layer keeps it: null until
// GetSystemMenu made one. The releaser destroys the menu of a window that
// goes away.
HMENU wcGetSystemMenuHandle(HWND hwnd);
void wcSetSystemMenuHandle(HWND hwnd, HMENU menu, std::function<void(HMENU)> releaser);
// Close greyed or enabled in the window's system menu.
void wcSetCloseGreyed(HWND hwnd, bool greyed);
// Whether the user may close the window: not when its class has CS_NOCLOSE
// or Close is greyed in its system menu. DefWindowProc ignores SC_CLOSE, the
// caption's close box and the host's close request do nothing then.
BOOL wcCanClose(HWND hwnd);
// The caption's boxes in window coordinates (the window's corner at 0, 0):
// the close box with a system menu; the maximise and minimise boxes, left
// of it, when the window has either (the other then shows greyed). Boxes a
// window lacks are empty. False without a caption.
bool wcGetCaptionBoxes(HWND hwnd, RECT* close, RECT* maximize, RECT* minimize);

// Drops every queued message, timer, class, hook and modal loop and destroys
// every window (tests).
void ResetWindowSystem();
