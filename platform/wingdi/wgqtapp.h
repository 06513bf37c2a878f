// The Qt application the platform layers share (text, printing, sounds and
// the on-screen host all need one). No Qt type is seen here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wingdi/wgpixels.h"
#include "platform/wingdi/wingdi.h"

// Makes the process's Qt GUI application when there is none yet (offscreen
// when no display is named); false when the application there is not a GUI
// one.
bool wgEnsureQtApplication();

// Adds every font file the program bundles to Qt's fonts (once). Faces are
// otherwise added by family as they are asked for; whatever lists the
// families or may pick any of them calls this first.
void wgAddBundledFaces();

// Moves a bitmap's pixels (as wgBitmapPixels has them) out to `pixels`, the
// bitmap left black; false for a bad handle. For a picture about to be
// deleted (the host's), spared a copy.
bool wgTakeBitmapPixels(HBITMAP bitmap, wgPixels* pixels, int* width, int* height);
