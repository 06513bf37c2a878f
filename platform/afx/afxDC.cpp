#include "platform/afx/afxDC.h"

bool afxDC::Attach(HDC dc) {
  if (dc == m_hDC) return dc != nullptr;
  DeleteDC();
  m_hDC = dc;
  return dc != nullptr;
}

HDC afxDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  return dc;
}

bool afxDC::CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* devMode) {
  return Attach(::CreateDC(driver, device, port, devMode));
}

bool afxDC::ResetDC(const DEVMODE* devMode) { return m_hDC && ::ResetDC(m_hDC, devMode) == m_hDC; }

bool afxDC::DeleteDC() {
  if (!m_hDC) return false;
  bool ok = ::DeleteDC(m_hDC) != 0;
  m_hDC = nullptr;
  return ok;
}
