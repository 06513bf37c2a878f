// The on-screen host: one real Qt window per visible top-level window of
// ours, showing the window's picture (frame, caption, menu bar and every
// visible descendant composed from their back stores), with Qt's mouse,
// keyboard, focus, resize, close and drop events turned into our input and
// messages. It runs on a real display and under QT_QPA_PLATFORM=offscreen.
// Nothing here exposes a Qt type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wincore/wincore.h"

// Starts the host: makes the Qt application (offscreen when there is no
// display), seeds the Ctrl key's state from the keyboard, points the
// clipboard at the system's, marks the program as shown and, with installWaitHook, makes waiting for input wait for Qt's events and
// our timers (tests keep their fake clock's hook and call whSync
// themselves). False when no Qt application can be made.
bool whStart(bool installWaitHook = true);
// Closes every Qt window, restores the previous hooks and the headless state.
void whStop();
bool whRunning();

// Brings the Qt windows in line with ours: made for top-level windows that
// became visible, closed for those hidden or gone, moved and sized; what is
// due is painted, and a window's picture is taken again only when it
// changed (wcGetPictureChange), only the part that changed, which is
// repainted only when its pixels differ. The wait hook runs it before
// waiting and the poll hook while the program works.
void whSync();
// Tests: how often the Qt window of a window took (part of) its picture
// and repainted; false without one.
bool whGetPictureCounts(HWND hwnd, int* takes, int* repaints);
// The longest the wait sleeps (ms) when no timer of ours is due before.
inline constexpr int kWaitLongestMs = 1000;
// How long the wait may sleep now: until our next timer comes due, at most
// kWaitLongestMs. Qt's events end it earlier.
int whWaitTimeout();
// Delivers Qt's pending events (input, resizes, exposures) without waiting.
void whProcessEvents();

// The Qt cursor shape (a Qt::CursorShape value) shown for one of our
// cursors: the system's arrow, sizing and "no" cursors map to Qt's shapes,
// any other cursor (resource cursors such as 8000, 30980, 30981) is shown
// from its own picture (Qt::BitmapCursor); no cursor shows the arrow. whSync
// gives every Qt window the current cursor (SetCursor).
int whCursorShape(HCURSOR cursor);
// The shape the Qt window of a window shows; -1 when it has none.
int whCursorShapeShown(HWND hwnd);

// The virtual key of a Qt key code (Qt::Key values; keypad keys with
// keypad = true); 0 for a key without one.
UINT whVirtualKeyFromQt(int qtKey, bool keypad);

// Tests and tools: whether a Qt window shows the window, and real Qt events
// sent to it as the window system would (Qt key codes and modifier bits,
// positions in the window's own coordinates, a Qt::MouseButton value).
bool whHasNativeWindow(HWND hwnd);
bool whSendQtKey(HWND hwnd, int qtKey, unsigned qtModifiers, bool press, const std::string& text = {});
enum class whMouse { kPress, kRelease, kMove, kDoubleClick };
bool whSendQtMouse(HWND hwnd, whMouse kind, int x, int y, int qtButton, unsigned qtModifiers = 0);
// The native window is resized (as by the user), or asked to close, or
// activated or deactivated.
bool whResizeNative(HWND hwnd, int width, int height);
bool whCloseNative(HWND hwnd);
bool whActivateNative(HWND hwnd, bool active);
// Files dropped on the native window at a point of the window.
bool whDropOnNative(HWND hwnd, const std::vector<std::string>& paths, int x, int y);

// The end of the desktop session: every visible top-level window is asked
// with WM_QUERYENDSESSION; when all agree each gets WM_ENDSESSION (TRUE) and
// the answer is true, else those asked get WM_ENDSESSION (FALSE). The host
// runs it when the session manager asks the program to save its data.
bool whEndSession();
// Whether the Qt window of a window shows minimised; false without one.
bool whIsNativeMinimized(HWND hwnd);
// Writes what the Qt window shows as a PNG file; false when the window has
// no Qt window or the file cannot be written.
bool whScreenshot(HWND hwnd, const char* path);
// Reads a PNG file as 0x00RRGGBB pixels, top row first.
bool whReadPng(const char* path, std::vector<std::uint32_t>* pixels, int* width, int* height);
