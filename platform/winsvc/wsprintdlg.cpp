// Global memory blocks and the print setup dialog: the printer, its
// orientation, paper and resolution, and the folder its PDF files go to.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/winctl/winctl.h"
#include "platform/winsvc/wsimpl.h"

// Keeps global memory blocks in a map keyed by their handle, and runs the print setup dialog on
// top of them. PrintDlg reads the caller's DEVMODE block, lets RunSetup edit a copy and hands back
// new DEVMODE and DEVNAMES blocks, with a DC if asked for. PrinterProperties runs the same dialog
// on an opened printer and makes the result the default too. The dialog procedure writes straight
// into the DEVMODE it is given, and RunSetup undoes that unless OK was chosen.
struct wsGlobalBlock {
  std::vector<std::uint8_t> bytes;
  // Only a count for GlobalUnlock's answer; it doesn't keep GlobalFree from freeing the block.
  int locks = 0;
};

namespace {

std::map<wsGlobalBlock*, std::unique_ptr<wsGlobalBlock>>& Blocks() {
  static auto* blocks = new std::map<wsGlobalBlock*, std::unique_ptr<wsGlobalBlock>>();
  return *blocks;
}

wsGlobalBlock* BlockOf(HGLOBAL h) {
  auto it = Blocks().find(h);
  return it == Blocks().end() ? nullptr : it->second.get();
}

// A DEVNAMES block for the printer's names.
HGLOBAL MakeDevNames(const std::string& driver, const std::string& device, const std::string& port, bool isDefault) {
  // The 3 is for the terminating zero of each string.
  std::size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + port.size() + 3;
  HGLOBAL h = GlobalAlloc(GHND, size);
  auto* p = static_cast<std::uint8_t*>(GlobalLock(h));
  if (!p) return nullptr;
  DEVNAMES names;
  std::size_t at = sizeof(DEVNAMES);
  // Writes a string with its zero at the running offset and notes where it starts, counted from
  // the start of the block. With a record of 8 bytes and the driver "abc", the driver is at 8 and
  // the device at 12.
  auto put = [&](const std::string& text, WORD* offset) {
    *offset = static_cast<WORD>(at);
    std::memcpy(p + at, text.c_str(), text.size() + 1);
    at += text.size() + 1;
  };
  put(driver, &names.wDriverOffset);
  put(device, &names.wDeviceOffset);
  put(port, &names.wOutputOffset);
  names.wDefault = isDefault ? DN_DEFAULTPRN : 0;
  std::memcpy(p, &names, sizeof names);
  GlobalUnlock(h);
  return h;
}

HGLOBAL MakeDevMode(const DEVMODE& dm) {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODE));
  void* p = GlobalLock(h);
  if (!p) return nullptr;
  std::memcpy(p, &dm, sizeof dm);
  GlobalUnlock(h);
  return h;
}

// The DEVMODE in a block, when the block holds one.
bool ReadDevMode(HGLOBAL h, DEVMODE* out) {
  // An unknown or null handle has size 0 and stops here, so the lock below gives a real pointer.
  if (GlobalSize(h) < sizeof(DEVMODE)) return false;
  const void* p = GlobalLock(h);
  std::memcpy(out, p, sizeof *out);
  GlobalUnlock(h);
  return true;
}

// The papers and their names run in parallel, and their order is the order in the combo box.
// RunSetup turns the selected index straight back into a paper, so a new entry also needs its loop
// and range check widened.
constexpr short kPapers[] = {DMPAPER_LETTER, DMPAPER_LEGAL, DMPAPER_A4};
constexpr const char* kPaperNames[] = {"Letter", "Legal", "A4"};
// Same arrangement for the resolutions; QualityIndex and RunSetup count on four entries.
constexpr short kQualities[] = {75, 150, 300, 600};
constexpr const char* kQualityNames[] = {"75 dpi", "150 dpi", "300 dpi", "600 dpi"};

int QualityIndex(const DEVMODE& dm) {
  int dpi = dm.dmPrintQuality;
  if (dpi == DMRES_DRAFT) dpi = 75;
  else if (dpi == DMRES_LOW) dpi = 150;
  else if (dpi <= 0) dpi = GetPrivateProfileInt(wsPdfPrinterName, "Resolution", wsDefaultPrinterDpi, "printers.ini");
  // Picks the nearest listed resolution, starting from 300. The comparison is strict, so a tie
  // with 300 stays there: 450 is 150 away from both 300 and 600 and shows as 300, while 200 shows
  // as 150.
  int best = 2;
  for (int i = 0; i < 4; ++i)
    if (std::abs(kQualities[i] - dpi) < std::abs(kQualities[best] - dpi)) best = i;
  return best;
}


wrDialogTemplate SetupTemplate(const char* caption) {
  constexpr std::uint16_t kButton = 0x80, kStatic = 0x82, kCombo = 0x85;
  wrDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 250;
  t.cy = 120;
  t.caption = caption;
  t.items.push_back(ws::DialogItem(stc1, kStatic, SS_LEFT, 6, 8, 50, 9, "Printer:"));
  // For a drop-down combo box the height includes the opened list, hence 60.
  t.items.push_back(ws::DialogItem(cmb1, kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 6, 124, 60));
  t.items.push_back(ws::DialogItem(stc2, kStatic, SS_LEFT, 6, 26, 50, 9, "Orientation:"));
  // WS_GROUP starts the radio group here, so that Portrait and Landscape switch each other off.
  t.items.push_back(ws::DialogItem(rad1, kButton, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 60, 24, 60, 10, "P&ortrait"));
  t.items.push_back(ws::DialogItem(rad2, kButton, BS_AUTORADIOBUTTON, 124, 24, 60, 10, "&Landscape"));
  t.items.push_back(ws::DialogItem(stc3, kStatic, SS_LEFT, 6, 44, 50, 9, "Paper:"));
  t.items.push_back(ws::DialogItem(cmb2, kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 42, 124, 60));
  t.items.push_back(ws::DialogItem(stc4, kStatic, SS_LEFT, 6, 62, 50, 9, "Resolution:"));
  t.items.push_back(ws::DialogItem(cmb4, kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 60, 124, 60));
  // Left without text here; WM_INITDIALOG fills in the folder.
  t.items.push_back(ws::DialogItem(stc5, kStatic, SS_LEFT, 6, 82, 238, 20));
  t.items.push_back(ws::DialogItem(IDOK, kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 194, 6, 50, 14, "OK"));
  t.items.push_back(ws::DialogItem(IDCANCEL, kButton, WS_TABSTOP, 194, 24, 50, 14, "Cancel"));
  return t;
}

// Shows the settings of dm and, on OK, takes the chosen ones into it.
bool RunSetup(HWND owner, DEVMODE* dm, UINT loopId, const char* caption) {
  // The procedure keeps the caller's pointer, which holds because the dialog is modal and RunSetup
  // doesn't return before it closes.
  DLGPROC proc = [dm](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      SendDlgItemMessage(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wsPdfPrinterName));
      SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, 0, 0);
      bool landscape = (dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE;
      CheckRadioButton(dialog, rad1, rad2, landscape ? rad2 : rad1);
      // A paper that isn't in the list, or isn't flagged, shows as Letter.
      int paper = 0;
      for (int i = 0; i < 3; ++i) {
        SendDlgItemMessage(dialog, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPaperNames[i]));
        if ((dm->dmFields & DM_PAPERSIZE) && dm->dmPaperSize == kPapers[i]) paper = i;
      }
      SendDlgItemMessage(dialog, cmb2, CB_SETCURSEL, static_cast<WPARAM>(paper), 0);
      for (const char* name : kQualityNames)
        SendDlgItemMessage(dialog, cmb4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      SendDlgItemMessage(dialog, cmb4, CB_SETCURSEL, static_cast<WPARAM>(QualityIndex(*dm)), 0);
      std::string folder = "PDF files go to: " + wsGetPrintDirectory();
      SetDlgItemText(dialog, stc5, folder.c_str());
      return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
      dm->dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY;
      dm->dmOrientation = IsDlgButtonChecked(dialog, rad2) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      LRESULT paper = SendDlgItemMessage(dialog, cmb2, CB_GETCURSEL, 0, 0);
      // No selection comes back as a negative index, and the paper then stays as it was.
      if (paper >= 0 && paper < 3) {
        dm->dmPaperSize = kPapers[paper];
        std::strncpy(dm->dmFormName, kPaperNames[paper], CCHFORMNAME - 1);
        // A custom width or length would override the paper just chosen when the page size is
        // worked out, so those flags are dropped.
        dm->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
      }
      LRESULT quality = SendDlgItemMessage(dialog, cmb4, CB_GETCURSEL, 0, 0);
      if (quality >= 0 && quality < 4) dm->dmPrintQuality = kQualities[quality];
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    return FALSE;
  };
  DEVMODE shown = *dm;
  INT_PTR result = DialogBoxIndirectParam(nullptr, SetupTemplate(caption), owner, proc, 0, loopId);
  // -1 means the dialog could not be run at all. Cancel sets no error, which is how a caller tells
  // the two apart.
  if (result == -1) ws::SetDialogError(CDERR_DIALOGFAILURE);
  // Puts back the settings as they were shown, whatever the procedure had written.
  if (result != IDOK) *dm = shown;
  return result == IDOK;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  auto block = std::make_unique<wsGlobalBlock>();
  // At least one byte, so even a request for zero gives a block with a size and an address. The
  // vector isn't resized later, so locked pointers hold until the block is freed.
  block->bytes.resize(std::max<std::size_t>(bytes, 1), 0);
  (void)flags;  // blocks are always zeroed and never move under a lock
  HGLOBAL h = block.get();
  Blocks().emplace(h, std::move(block));
  return h;
}

void* GlobalLock(HGLOBAL h) {
  wsGlobalBlock* b = BlockOf(h);
  if (!b) return nullptr;
  ++b->locks;
  return b->bytes.data();
}

// TRUE while other locks remain. FALSE means either that the last lock is gone or that the handle
// is unknown or wasn't locked.
BOOL GlobalUnlock(HGLOBAL h) {
  wsGlobalBlock* b = BlockOf(h);
  if (!b || b->locks == 0) return FALSE;
  return --b->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL h) {
  wsGlobalBlock* b = BlockOf(h);
  return b ? b->bytes.size() : 0;
}

// Null means success, and the handle itself comes back if it wasn't known. A locked block is freed
// too, and pointers from GlobalLock are then dead.
HGLOBAL GlobalFree(HGLOBAL h) {
  if (!h) return nullptr;
  return Blocks().erase(h) ? nullptr : h;
}

BOOL PrintDlg(PRINTDLG* pd) {
  ws::SetDialogError(0);
  if (!pd || pd->lStructSize != sizeof(PRINTDLG)) {
    ws::SetDialogError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  std::string device, driver, port;
  const bool printer = wsGetDefaultPrinter(&device, &driver, &port);
  // Asking for the defaults requires both handles to be null, since new blocks are to be returned
  // in them.
  if (pd->Flags & PD_RETURNDEFAULT) {
    if (pd->hDevMode || pd->hDevNames) {
      ws::SetDialogError(PDERR_RETDEFFAILURE);
      return FALSE;
    }
  }
  if (!printer) {
    ws::SetDialogError(PDERR_NODEFAULTPRN);
    return FALSE;
  }
  DEVMODE dm = ws::PrinterDevMode();
  DEVMODE given;
  // The caller's settings win over the printer's; a block too small for a DEVMODE is passed over.
  if (pd->hDevMode && ReadDevMode(pd->hDevMode, &given)) dm = given;
  std::strncpy(dm.dmDeviceName, wsPdfPrinterName, CCHDEVICENAME - 1);
  // Cancel returns before anything is freed, so the caller keeps its own blocks unchanged.
  if (!(pd->Flags & PD_RETURNDEFAULT) && !RunSetup(pd->hwndOwner, &dm, wsPrintSetupLoopId, "Print Setup"))
    return FALSE;
  // The settings come back in blocks of the caller's, replaced.
  GlobalFree(pd->hDevMode);
  // Freeing is possible now because the settings were copied into dm, and the names are built from
  // the printer's own strings.
  GlobalFree(pd->hDevNames);
  pd->hDevMode = MakeDevMode(dm);
  pd->hDevNames = MakeDevNames(driver, device, port, true);
  pd->hDC = nullptr;
  // With both flags set, a printing DC is made rather than an information one.
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC))
    pd->hDC = (pd->Flags & PD_RETURNDC) ? CreateDC(driver.c_str(), device.c_str(), port.c_str(), &dm)
                                         : CreateIC(driver.c_str(), device.c_str(), port.c_str(), &dm);
  return TRUE;
}

BOOL PrinterProperties(HWND owner, HANDLE_PRINTER printer) {
  DEVMODE* held = ws::DevModeOfPrinter(printer);
  if (!held) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Works on a copy, so the printer keeps its settings until OK. They then go both to this handle
  // and to the default that new DCs and later opened printers start from.
  DEVMODE dm = *held;
  if (!RunSetup(owner, &dm, wsPrinterPropertiesLoopId, "Calvarin PDF Properties")) return FALSE;
  *held = dm;
  ws::SetPrinterDevMode(dm);
  return TRUE;
}

// Frees the blocks still held; their handles are unknown afterwards and locked pointers no longer
// valid.
void ws::ResetGlobalMemory() {
  Blocks().clear();
}
