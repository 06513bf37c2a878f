// Private to winsvc: state shared by its sources.
#pragma once

#include <string>

#include "platform/winres/wrtemplates.h"
#include "platform/winsvc/winsvc.h"

namespace ws {
// Compares two names without regard to ASCII case.
bool SameName(const std::string& a, const std::string& b);
// The entry of directory whose name matches name without regard to case
// (an exact match first); empty when there is none.
std::string FindInDirectory(const std::string& directory, const std::string& name);
// The directory of the running program ("" when it cannot be read).
std::string ProgramDirectory();
// The PDF printer's current DEVMODE, and setting it (the properties dialog);
// the DEVMODE a printer handle holds (null for a stale handle).
DEVMODE PrinterDevMode();
void SetPrinterDevMode(const DEVMODE& dm);
DEVMODE* DevModeOfPrinter(HANDLE_PRINTER printer);
// A visible child item of a dialog template of the common dialogs.
wrDialogItem DialogItem(int id, std::uint16_t windowClass, std::uint32_t style, int x, int y, int cx, int cy,
                        const char* title = "");
// The error CommDlgExtendedError answers next.
void SetDialogError(DWORD error);
// Resets of the single parts (wsResetServices calls them).
void ResetClipboard();
void ResetDrops();
void ResetRegistry();
void ResetLibraries();
void ResetPrinting();
void ResetExec();
void ResetDialogs();
void ResetGlobalMemory();
}  // namespace ws
