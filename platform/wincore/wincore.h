// The core of our own window system: handles, messages, the window tree, the
// message queue with posted and sent messages, timers on the program's clock
// and idle hooks. Headless: windows are objects in a tree, nothing is shown.
#pragma once

#include <cstdint>
#include <functional>

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;  // pointer-sized, as messages carry pointers
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using BOOL = int;

struct wcWindow;
using HWND = wcWindow*;

struct POINT {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::uint32_t time = 0;
  POINT pt;
};

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSELAST = 0x0209;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

inline WPARAM MAKEWPARAM(std::uint16_t low, std::uint16_t high) {
  return static_cast<WPARAM>(static_cast<std::uint32_t>(high) << 16 | low);
}
inline std::uint16_t LOWORD(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
inline std::uint16_t HIWORD(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }

// A window procedure. Handlers may send and post messages and pump the queue
// themselves; a window destroyed inside its own handler is freed only after
// the outermost handler of that window returns.
using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Creates a window under parent (null: a top-level window) and sends it
// WM_CREATE. Null when the procedure answers -1 to WM_CREATE.
HWND CreateWindowObject(HWND parent, WNDPROC proc, std::uint32_t id = 0);
// Destroys the window and its children (children first, each getting
// WM_DESTROY); their handles stop being windows at once. Posted messages
// for them are dropped and their timers killed.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT relation);
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_CHILD = 5;
BOOL IsChild(HWND parent, HWND hwnd);
std::uint32_t GetDlgCtrlID(HWND hwnd);
// Replaces the window's procedure, answering the previous one.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // answers whether it was disabled
BOOL IsWindowEnabled(HWND hwnd);

// Calls the window's procedure at once (re-entrant); 0 for a non-window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Appends the message to the queue (in posting order); false for a handle
// that is not a window (null is a thread message).
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Takes the next message: posted messages first in order, then WM_TIMER of
// a due timer when the queue is empty. Never blocks.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Headless GetMessage: false for WM_QUIT, and also when nothing is queued
// and no timer is due (the caller would wait forever otherwise).
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
LRESULT DispatchMessage(const MSG* msg);
// Messages waiting in the queue (not counting timers).
std::size_t GetQueueLength();
// Drops every queued message and timer and destroys every window (tests).
void ResetWindowSystem();

// Timers run on the program's clock (foundation/clock.h).
using TIMERPROC = void (*)(HWND, UINT, std::uintptr_t, std::uint32_t);
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, std::uintptr_t id);
std::uint32_t GetTickCount();

// Idle hooks: run by RunIdleHooks (the message loop calls it when the queue
// is empty) with the idle count; a hook answers true to be called again in
// the same idle period. Returns whether any hook asked for more.
using wcIdleHook = std::function<bool(long count)>;
int AddIdleHook(wcIdleHook hook);
void RemoveIdleHook(int cookie);
bool RunIdleHooks(long count);
