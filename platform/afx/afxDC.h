// The device-context object: owns a DC handle it created (or attached) and
// deletes it with itself.
#pragma once

#include "platform/winsvc/winsvc.h"

class afxDC {
 public:
  afxDC() = default;
  virtual ~afxDC() { DeleteDC(); }
  afxDC(const afxDC&) = delete;
  afxDC& operator=(const afxDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }
  // Takes the handle over (the previous one is deleted first).
  bool Attach(HDC dc);
  HDC Detach();
  // A DC for a device (printers: see winsvc.h); false when none is made.
  bool CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* devMode);
  // Applies a DEVMODE to the DC; false when the DC refuses it.
  bool ResetDC(const DEVMODE* devMode);
  bool DeleteDC();
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  HDC m_hDC = nullptr;
};
