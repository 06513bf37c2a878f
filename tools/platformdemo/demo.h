// The platform demo: an MDI frame with a menu, a tool bar, a status bar and
// two children with views, made through the framework alone (menus and the
// tool-bar picture are built in code, so it needs no resource file).
#pragma once

#include "platform/afx/afx.h"

// Command ids of the demo.
inline constexpr UINT pdCmdNew = 0xE100;
inline constexpr UINT pdCmdExit = 0xE141;
inline constexpr UINT pdCmdPrint = 0xE107;
inline constexpr UINT pdPaneState = 100;

// Builds the main frame (640 x 480 at the screen's corner), shows it with
// both children and runs one round of idle command updates; null when a
// part cannot be made. The frame deletes itself when its window goes.
afxMDIFrameWnd* pdBuildDemoFrame();
// Paints the frame with everything in it and writes it as a PNG file.
bool pdRenderPng(afxMDIFrameWnd* frame, const char* path);
