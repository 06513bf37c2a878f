/*
 * Creates printer device contexts from a driver, device and port name plus a DEVMODE, and looks
 * those up for a named or the default printer. CreateFromDevNames gathers the names and passes
 * them to CreateDC, which keeps its own copy of the DEVMODE, adjusts it by the settings and opens
 * the DC. SetOrientation later changes that same copy and resets the DC with it. Settings must be
 * in place before the DC is created, as the quality is chosen there.
 */
#include "printing/device/zflPrinterDC.h"

#include <cstring>
#include <vector>

#include "platform/afx/afxWinApp.h"
#include "platform/winini/profile.h"
#include "printing/device/status.h"

namespace {

// The position is the setting's index in m_settings, so the order must match the index constants.
const char* kKeys[6] = {"Page", "Band", "Patt", "Low", "Med", "Cond"};

// Fills the outputs that are given; the first failing one answers.
zbsStatus SetNames(zbsString* driver, const char* d, zbsString* device, const char* v, zbsString* port, const char* p) {
  // Later outputs stay untouched once one has failed, so a caller must not use a partly filled
  // set.
  zbsStatus status = zbs::kOk;
  if (driver && status == zbs::kOk) status = driver->SetText(d);
  if (device && status == zbs::kOk) status = device->SetText(v);
  if (port && status == zbs::kOk) status = port->SetText(p);
  return status;
}

// The spooler's driver path of a printer, empty when it cannot be had.
std::string DriverPath(const char* printer) {
  HANDLE_PRINTER handle = nullptr;
  if (!printer || !*printer || !OpenPrinter(printer, &handle, nullptr)) return std::string();
  DWORD needed = 0;
  std::string path;
  (void)GetPrinterDriver(handle, nullptr, 2, nullptr, 0, &needed);
  // Eight-byte elements align the buffer for the structure's pointers. The size rounds up with one
  // to spare: 20 bytes needed gives 4 elements, and 0 still gives one.
  std::vector<std::uint64_t> buffer((needed + 7) / 8 + 1);
  if (GetPrinterDriver(handle, nullptr, 2, reinterpret_cast<BYTE*>(buffer.data()), needed, &needed)) {
    const auto* info = reinterpret_cast<const DRIVER_INFO_2*>(buffer.data());
    // The path lies inside the buffer, so it is copied out before the buffer goes.
    if (info->pDriverPath) path = info->pDriverPath;
  }
  ClosePrinter(handle);
  return path;
}

}  // namespace

zflPrinterDC::zflPrinterDC() {
  afxWinApp* app = afxGetApp();
  ReadSettings(app ? app->m_profileName.c_str() : nullptr);
}

zflPrinterDC::zflPrinterDC(const char* profileName) { ReadSettings(profileName); }

// The block is this object's own copy, made in CreateDC or by QueryPrinter.
zflPrinterDC::~zflPrinterDC() { GlobalFree(m_devMode); }

void zflPrinterDC::ReadSettings(const char* profileName) {
  // Without a profile the settings keep their initial values; a key missing from the profile
  // likewise keeps its current one, passed as the default.
  if (!profileName || !*profileName) return;
  for (int i = 0; i < 6; ++i)
    m_settings[i] = static_cast<std::uint16_t>(GetPrivateProfileInt("Print", kKeys[i], m_settings[i], profileName));
}

std::uint16_t zflPrinterDC::GetSetting(int index) const {
  // Med is answered too: it is stored, and nothing gains from hiding it.
  return index >= 0 && index < 6 ? m_settings[index] : 0;
}

void zflPrinterDC::SetSetting(int index, std::uint16_t value) {
  if (index >= 0 && index < 6) m_settings[index] = value;
}

// Answers 1 for success and 0 for failure. Without devNames it takes the default printer's names;
// a given devMode remains the caller's, as CreateDC copies it.
int zflPrinterDC::CreateFromDevNames(int orientation, HGLOBAL devNames, HGLOBAL devMode) {
  zbsString driver, device, port;
  if (devNames) {
    const auto* bytes = static_cast<const char*>(GlobalLock(devNames));
    const std::size_t size = GlobalSize(devNames);
    if (!bytes || size < sizeof(DEVNAMES)) {
      if (bytes) GlobalUnlock(devNames);
      return 0;
    }
    DEVNAMES names;
    // Copied out, so the fields are read from a properly aligned structure.
    std::memcpy(&names, bytes, sizeof names);
    // Each name must lie inside the block and end in it.
    auto at = [&](WORD offset) -> const char* {
      return offset < size && std::memchr(bytes + offset, 0, size - offset) ? bytes + offset : "";
    };
    zbsStatus status = SetNames(&driver, at(names.wDriverOffset), &device, at(names.wDeviceOffset), &port,
                                at(names.wOutputOffset));
    // The names point into the block until SetNames has copied them, so the unlock comes after it.
    GlobalUnlock(devNames);
    if (status != zbs::kOk) return 0;
  } else if (QueryPrinter(nullptr, &driver, &device, &port, nullptr) != zbs::kOk) {
    return 0;
  }
  return CreateDC(orientation, driver.GetText(), device.GetText(), port.GetText(), devMode);
}

int zflPrinterDC::CreateDC(int orientation, const char* driver, const char* device, const char* port,
                           HGLOBAL devMode) {
  // The old DEVMODE goes first, so a failure further down leaves none rather than one of another
  // printer.
  GlobalFree(m_devMode);
  m_devMode = nullptr;
  if (SetNames(&m_driver, driver ? driver : "", &m_device, device ? device : "", &m_port, port ? port : "") !=
      zbs::kOk)
    return 0;
  if (devMode) {
    m_devMode = CopyGlobalBlock(devMode);
  } else if (QueryPrinter(m_device.GetText(), nullptr, nullptr, nullptr, &m_devMode) != zbs::kOk) {
    return 0;
  }
  if (!m_devMode) return 0;
  DEVMODE* dm = LockDevMode();
  // No full DEVMODE to adjust: the DC is opened without one and takes the printer's defaults.
  if (!dm) return afxDC::CreateDC(m_driver.GetText(), m_device.GetText(), m_port.GetText(), nullptr) ? 1 : 0;
  // Filled once and kept through later calls, so it names the first device, not the current one.
  if (m_rememberedDevice.GetLength() == 0) {
    // The extra byte ends a name that fills the whole field without a terminator.
    char name[CCHDEVICENAME + 1] = {};
    std::memcpy(name, dm->dmDeviceName, CCHDEVICENAME);
    (void)m_rememberedDevice.SetText(name);  // only the test page's driver name asks for it
  }
  // Changed only where the DEVMODE says it carries an orientation; a value other than 1 or 2
  // leaves it alone.
  if (dm->dmFields & DM_ORIENTATION) {
    if (orientation == 1) dm->dmOrientation = DMORIENT_PORTRAIT;
    if (orientation == 2) dm->dmOrientation = DMORIENT_LANDSCAPE;
  }
  // Low wins when both are set, and with neither the printer's own quality stands. The field bit
  // must be set too, or the driver ignores the value.
  if (m_settings[kLow]) {
    dm->dmPrintQuality = DMRES_LOW;
    dm->dmFields |= DM_PRINTQUALITY;
  } else if (m_settings[kMed]) {
    dm->dmPrintQuality = DMRES_MEDIUM;
    dm->dmFields |= DM_PRINTQUALITY;
  }
  bool made = afxDC::CreateDC(m_driver.GetText(), m_device.GetText(), m_port.GetText(), dm);
  UnlockDevMode();
  return made ? 1 : 0;
}

void zflPrinterDC::SetOrientation(int portrait) {
  // The Page setting switches orientation changes on; at 0 the call does nothing.
  if (!m_settings[kPage]) return;
  DEVMODE* dm = LockDevMode();
  if (!dm) return;
  if (dm->dmFields & DM_ORIENTATION) {
    short wanted = portrait ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    // The DC is reset only for a real change. Windows refuses ResetDC between StartPage and
    // EndPage, so calls belong between pages.
    if (dm->dmOrientation != wanted) {
      dm->dmOrientation = wanted;
      (void)ResetDC(dm);  // a printer that refuses keeps its orientation
    }
  }
  UnlockDevMode();
}

DEVMODE* zflPrinterDC::LockDevMode() {
  // A block shorter than DEVMODE is refused, since callers read and write its fields. Each
  // non-null answer needs one UnlockDevMode.
  if (!m_devMode || GlobalSize(m_devMode) < sizeof(DEVMODE)) return nullptr;
  return static_cast<DEVMODE*>(GlobalLock(m_devMode));
}

void zflPrinterDC::UnlockDevMode() {
  if (m_devMode) GlobalUnlock(m_devMode);
}

zbsStatus zflPrinterDC::GetDriverName(zbsString* out) const {
  // Tries the remembered device, then the current one, and falls back to the driver name given to
  // CreateDC.
  std::string path = DriverPath(m_rememberedDevice.GetText());
  if (path.empty()) path = DriverPath(m_device.GetText());
  return out->SetText(path.empty() ? m_driver.GetText() : path.c_str());
}

zbsStatus zflPrinterDC::GetDeviceName(zbsString* out) const { return out->SetText(m_device.GetText()); }

zbsStatus zflPrinterDC::GetPortName(zbsString* out) const { return out->SetText(m_port.GetText()); }

zbsStatus QueryPrinter(const char* printer, zbsString* driver, zbsString* device, zbsString* port,
                       HGLOBAL* devMode) {
  // Cleared first, so it stays null on failure. On success the caller owns the block and must free
  // it with GlobalFree.
  if (devMode) *devMode = nullptr;
  if (printer) {
    HANDLE_PRINTER handle = nullptr;
    if (!OpenPrinter(printer, &handle, nullptr)) return zfl::kPrinterError;
    zbsStatus status = zbs::kOk;
    std::string path = DriverPath(printer);
    std::string portName;
    DWORD needed = 0;
    (void)GetPrinter(handle, 5, nullptr, 0, &needed);
    std::vector<std::uint64_t> buffer((needed + 7) / 8 + 1);
    if (GetPrinter(handle, 5, reinterpret_cast<BYTE*>(buffer.data()), needed, &needed)) {
      const auto* info = reinterpret_cast<const PRINTER_INFO_5*>(buffer.data());
      if (info->pPortName) portName = info->pPortName;
    }
    status = SetNames(driver, path.c_str(), device, printer, port, portName.c_str());
    if (status == zbs::kOk && devMode) {
      // With mode 0 the call returns the size needed, which includes the driver's private data and
      // so may exceed sizeof(DEVMODE).
      long size = DocumentProperties(nullptr, handle, printer, nullptr, nullptr, 0);
      if (size <= 0) {
        status = zfl::kPrinterError;
      } else if (HGLOBAL block = GlobalAlloc(GHND, static_cast<std::size_t>(size)); !block) {
        status = zbs::kNoMemory;
      } else {
        auto* dm = static_cast<DEVMODE*>(GlobalLock(block));
        if (DocumentProperties(nullptr, handle, printer, dm, nullptr, DM_OUT_BUFFER) < 0) status = zfl::kPrinterError;
        GlobalUnlock(block);
        if (status == zbs::kOk) *devMode = block;
        else GlobalFree(block);
      }
    }
    ClosePrinter(handle);
    return status;
  }
  PRINTDLG pd;
  // PD_RETURNDEFAULT fetches the default printer without showing a dialog.
  pd.Flags = PD_RETURNDEFAULT | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION;
  if (!PrintDlg(&pd)) return zfl::kPrinterError;
  zbsStatus status = zbs::kOk;
  if (const auto* bytes = static_cast<const char*>(GlobalLock(pd.hDevNames))) {
    DEVNAMES names;
    std::memcpy(&names, bytes, sizeof names);
    status = SetNames(driver, bytes + names.wDriverOffset, device, bytes + names.wDeviceOffset, port,
                      bytes + names.wOutputOffset);
    GlobalUnlock(pd.hDevNames);
  } else {
    status = zfl::kPrinterError;
  }
  if (status == zbs::kOk && devMode) {
    *devMode = CopyGlobalBlock(pd.hDevMode);
    // The caller gets a copy, so both blocks from PrintDlg can be freed below on every path.
    if (!*devMode) status = zbs::kNoMemory;
  }
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  return status;
}

HGLOBAL CopyGlobalBlock(HGLOBAL block) {
  const std::size_t size = GlobalSize(block);
  // GlobalSize answers 0 for a handle it cannot use, so that case ends here along with an empty
  // block.
  if (size == 0) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  void* to = GlobalLock(copy);
  const void* from = GlobalLock(block);
  if (!to || !from) {
    if (from) GlobalUnlock(block);
    GlobalFree(copy);
    return nullptr;
  }
  std::memcpy(to, from, size);
  GlobalUnlock(block);
  GlobalUnlock(copy);
  // The copy is returned unlocked and belongs to the caller.
  return copy;
}
