// The Qt application the platform layers share (text, printing, sounds and
// the on-screen host all need one). No Qt type is seen here.
#pragma once

// Makes the process's Qt GUI application when there is none yet (offscreen
// when no display is named); false when the application there is not a GUI
// one.
bool wgEnsureQtApplication();
