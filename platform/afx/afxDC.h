// The device-context object: owns a DC handle it created (or attached) and
// deletes it with itself. The output members are virtual so that a DC class
// may redirect drawing (a bitmap or memory DC drawing into its own store).
// afxPaintDC, afxClientDC and afxWindowDC are scopes over a window's DC,
// given back to the window when they go.
#pragma once

#include "platform/afx/afxGdi.h"
#include "platform/winsvc/winsvc.h"

class afxDC {
 public:
  afxDC() = default;
  virtual ~afxDC() { DeleteDC(); }
  afxDC(const afxDC&) = delete;
  afxDC& operator=(const afxDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  // Takes the handle over (the previous one is deleted first).
  bool Attach(HDC dc);
  HDC Detach();
  // A DC for a device (printers: see winsvc.h); false when none is made.
  bool CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* devMode);
  // A memory DC compatible with another (null: the screen).
  bool CreateCompatibleDC(const afxDC* dc);
  // Applies a DEVMODE to the DC; false when the DC refuses it.
  bool ResetDC(const DEVMODE* devMode);
  bool DeleteDC();
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  // A temporary object over a DC it does not own, deleted (the DC kept) at
  // the next idle time or DeleteTempMap; null for none.
  static afxDC* FromHandle(HDC dc);
  static void DeleteTempMap();

  // Selection answers the previous object as a temporary object.
  afxGdiObject* SelectObject(afxGdiObject* object);
  afxBitmap* SelectObject(afxBitmap* bitmap);
  afxFont* SelectObject(afxFont* font);
  afxBrush* SelectObject(afxBrush* brush);
  afxPen* SelectObject(afxPen* pen);
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  afxGdiObject* SelectStockObject(int which);
  afxPalette* SelectPalette(afxPalette* palette, bool forceBackground);
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  int SaveDC() { return ::SaveDC(m_hDC); }
  bool RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved) != 0; }

  // Output.
  virtual COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
  virtual COLORREF SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
  virtual int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  virtual bool BitBlt(int x, int y, int w, int h, afxDC* src, int xSrc, int ySrc, DWORD rop);
  virtual bool StretchBlt(int x, int y, int w, int h, afxDC* src, int xSrc, int ySrc, int wSrc,
                          int hSrc, DWORD rop);
  virtual bool PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop) != 0; }
  virtual void FillRect(const RECT* rc, afxBrush* brush);
  virtual void FillSolidRect(const RECT* rc, COLORREF colour);
  virtual bool TextOut(int x, int y, const char* text, int count) {
    return ::TextOut(m_hDC, x, y, text, count) != 0;
  }
  virtual bool ExtTextOut(int x, int y, UINT options, const RECT* rc, const char* text, int count,
                          const int* dx) {
    return ::ExtTextOut(m_hDC, x, y, options, rc, text, count, dx) != 0;
  }
  virtual int DrawText(const char* text, int count, RECT* rc, UINT format) {
    return ::DrawText(m_hDC, text, count, rc, format);
  }
  // A device escape (printers: see winsvc.h); 0 for one the device does
  // not offer.
  virtual int Escape(int escape, int inSize, const void* in, void* out) {
    return ::Escape(m_hDC, escape, inSize, in, out);
  }
  virtual int ExcludeClipRect(const RECT* rc) {
    return ::ExcludeClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom);
  }
  virtual int IntersectClipRect(const RECT* rc) {
    return ::IntersectClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom);
  }
  virtual int SelectClipRgn(afxRgn* region) { return ::SelectClipRgn(m_hDC, region ? region->GetSafeHandle() : nullptr); }
  int GetClipBox(RECT* rc) const { return ::GetClipBox(m_hDC, rc); }
  bool GetTextExtent(const char* text, int count, SIZE* size) const {
    return ::GetTextExtentPoint32(m_hDC, text, count, size) != 0;
  }

  HDC m_hDC = nullptr;
};

// What a printer would show, drawn into a screen DC: the attribute DC (the
// printer) answers every measuring question, and positions and sizes in its
// units are scaled by the scale ratio and moved by the top-left offset onto
// the output DC. A font selected through SelectFont goes into the attribute
// DC as it is and into the output DC scaled. Neither DC is owned.
class afxPreviewDC : public afxDC {
 public:
  afxPreviewDC() = default;
  ~afxPreviewDC() override;

  void SetAttribDC(HDC printer) { m_attribDC = printer; }
  HDC GetAttribDC() const { return m_attribDC; }
  void SetOutputDC(HDC screen) { m_hDC = screen; }
  void ReleaseOutputDC();
  // Output = offset + printer units x numerator / denominator (a
  // denominator of 0 counts as 1).
  void SetScaleRatio(int numerator, int denominator);
  void SetTopLeftOffset(POINT offset) { m_offset = offset; }
  POINT GetTopLeftOffset() const { return m_offset; }
  int ScaleToOutput(int units) const;
  POINT ToOutput(int x, int y) const;

  // Selects the font into the attribute DC and a copy scaled by the ratio
  // into the output DC; answers the attribute DC's previous font.
  HFONT SelectFont(HFONT font);
  int GetAttribCaps(int index) const { return ::GetDeviceCaps(m_attribDC, index); }

  bool PatBlt(int x, int y, int w, int h, DWORD rop) override;
  void FillSolidRect(const RECT* rc, COLORREF colour) override;
  bool TextOut(int x, int y, const char* text, int count) override;
  bool ExtTextOut(int x, int y, UINT options, const RECT* rc, const char* text, int count, const int* dx) override;
  // Tab stops every eight average characters of the printer font without
  // tab positions, measured from origin; positions scaled as above.
  LONG TabbedTextOut(int x, int y, const char* text, int count, int tabCount, const int* tabs, int origin);

 private:
  void DropScaledFont();
  HDC m_attribDC = nullptr;
  int m_numerator = 1;
  int m_denominator = 1;
  POINT m_offset{0, 0};
  HFONT m_scaledFont = nullptr;
  HGDIOBJ m_previousOutputFont = nullptr;
};

// The DC of a paint: BeginPaint when made, EndPaint when it goes.
class afxPaintDC : public afxDC {
 public:
  explicit afxPaintDC(HWND hwnd);
  ~afxPaintDC() override;
  PAINTSTRUCT m_ps{};
  HWND m_hWnd;
};

// The client-area DC of a window (GetDC), given back with ReleaseDC.
class afxClientDC : public afxDC {
 public:
  explicit afxClientDC(HWND hwnd);
  ~afxClientDC() override;
  HWND m_hWnd;
};

// The whole-window DC (GetWindowDC), given back with ReleaseDC.
class afxWindowDC : public afxDC {
 public:
  explicit afxWindowDC(HWND hwnd);
  ~afxWindowDC() override;
  HWND m_hWnd;
};
