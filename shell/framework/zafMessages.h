// The private messages that documents, views, frames and the main frame
// exchange, and the records some of them carry.
#pragma once

#include <cstdint>

#include "platform/wincore/wincore.h"

class zafDocument;
class zafMenu;
class zafWindowObject;

// To a view's parent: the view (lParam) is going.
inline constexpr UINT ZWM_VIEWCLOSING = 2025;
// To the main window: activation (wParam 1) or deactivation (0) of the
// zafActivation record in lParam.
inline constexpr UINT ZWM_ACTIVATEWINDOW = 2026;
// To a frame: make a frame for the zafFrameRequest in lParam; answers 1
// when it was made.
inline constexpr UINT ZWM_FRAMEREQUEST = 2027;
// To a frame: its title changed (lParam: a zbsString* with the new title,
// or 0 to ask for it again).
inline constexpr UINT ZWM_TITLECHANGED = 2028;
// To an MDI child: lay out again, the frame's bars changed.
inline constexpr UINT ZWM_RELAYOUT = 2030;
// To the main frame: its bars changed.
inline constexpr UINT ZWM_BARSCHANGED = 2031;
// To a frame or dialog: add, remove, activate a tip record; hide the tip
// that shows, at once.
inline constexpr UINT ZWM_ADDTOOL = 2034;
inline constexpr UINT ZWM_REMOVETOOL = 2035;
inline constexpr UINT ZWM_ACTIVATETOOL = 2036;
inline constexpr UINT ZWM_HIDETOOL = 2032;
// To the main frame: menu change from an OLE item or a button.
inline constexpr UINT ZWM_MENUCHANGE = 2039;

// The record of ZWM_ACTIVATEWINDOW: the document and window object that
// become active (or stop being active); with activateDocument set the
// frame chooses its menu, pane and accelerators again; resources, when
// given, become the document's frame resources; with setWindow the
// window object supplies the window's frame resources.
struct zafActivation {
  zafDocument* document = nullptr;
  zafWindowObject* window = nullptr;
  std::uint16_t activateDocument = 0;
  zafMenu* resources = nullptr;
  std::uint16_t setWindow = 0;
};

// Frame kinds of a frame request.
inline constexpr int kZafFrameMDIChild = 0;
inline constexpr int kZafFramePopup = 1;

// The record of ZWM_FRAMEREQUEST.
struct zafFrameRequest {
  zafWindowObject* object = nullptr;
  int kind = kZafFrameMDIChild;
  RECT rect{};
};
