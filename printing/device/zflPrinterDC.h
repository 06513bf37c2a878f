// zflPrinterDC: the device context of a printer. It is made from the
// printer's driver, device and port names and a private copy of its
// DEVMODE, applies the print quality and orientation, turns the page from
// page to page, answers the printer's names, and carries the [Print]
// switches of the program INI that the output device consults.
//
// [Print] (read once, when the object is made, from the application's
// profile file; nothing is read without one; nothing is written):
//   Page=1  page orientation follows each form page (0 keeps the start's)
//   Band=1  the output device may band on printers that band
//   Patt=1  and may then draw rules and grey fills with DRAWPATTERNRECT
//   Low=0   1: print quality DMRES_LOW
//   Med=0   1: print quality DMRES_MEDIUM (when Low is 0)
//   Cond=0  1: full-width form fonts print at 99 % width
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "platform/afx/afxDC.h"

class zflPrinterDC : public afxDC {
 public:
  enum Setting : int { kPage = 0, kBand = 1, kPatt = 2, kLow = 3, kMed = 4, kCond = 5 };

  // The switches from the running application's profile file.
  zflPrinterDC();
  // The switches from this profile file (null or empty: none is read).
  explicit zflPrinterDC(const char* profileName);
  ~zflPrinterDC() override;

  // Names from a DEVNAMES block, else the default printer's; then CreateDC.
  // Nonzero on success.
  int CreateFromDevNames(int orientation, HGLOBAL devNames, HGLOBAL devMode);
  // orientation 1 portrait, 2 landscape, anything else as the DEVMODE has
  // it. The DEVMODE block is copied (null: the printer's current one).
  int CreateDC(int orientation, const char* driver, const char* device, const char* port, HGLOBAL devMode);
  // With Page on and a DEVMODE that names its orientation: turns the DC
  // when the wanted orientation differs (the next page takes it).
  void SetOrientation(int portrait);

  std::uint16_t GetSetting(int index) const;
  void SetSetting(int index, std::uint16_t value);

  ZBS_NODISCARD zbsStatus GetDriverName(zbsString* out) const;
  ZBS_NODISCARD zbsStatus GetDeviceName(zbsString* out) const;
  ZBS_NODISCARD zbsStatus GetPortName(zbsString* out) const;
  // The DEVMODE copy (null without one); each lock wants its unlock.
  DEVMODE* LockDevMode();
  void UnlockDevMode();
  HGLOBAL GetDevModeBlock() const { return m_devMode; }

 private:
  void ReadSettings(const char* profileName);

  zbsString m_driver;
  zbsString m_device;
  zbsString m_port;
  HGLOBAL m_devMode = nullptr;
  zbsString m_rememberedDevice;
  std::uint16_t m_settings[6] = {1, 1, 1, 0, 0, 0};
};

// Asks the spooler: with a printer name, its driver path, port and current
// DEVMODE (a new block the caller frees); without, the defaults of the print
// setup dialog. Every output is optional. zfl::kPrinterError when the
// printer cannot be opened or answers nothing, zbs::kNoMemory without memory.
ZBS_NODISCARD zbsStatus QueryPrinter(const char* printer, zbsString* driver, zbsString* device, zbsString* port,
                                     HGLOBAL* devMode);
// A new moveable block with the same bytes, or null.
HGLOBAL CopyGlobalBlock(HGLOBAL block);
