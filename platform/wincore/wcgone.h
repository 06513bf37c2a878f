// Windows that are gone: a layer above that keeps things for each window
// (the drawing layer's back stores) frees them when it is told.
#pragma once

#include <functional>

#include "platform/wincore/wintypes.h"

// Called for every window once it is dead (after its WM_NCDESTROY),
// children before their parent. Answers the hook it replaces.
using wcWindowGoneHook = std::function<void(HWND)>;
wcWindowGoneHook wcSetWindowGoneHook(wcWindowGoneHook hook);
