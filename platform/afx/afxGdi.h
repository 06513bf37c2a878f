// GDI objects owned by framework objects: bitmaps, palettes, fonts, brushes,
// pens and regions. An object deletes the handle it made or attached when it
// goes; FromHandle answers a temporary object over a handle it does not own,
// deleted (without deleting the handle) at the next idle time or
// DeleteTempMap.
#pragma once

#include "platform/wingdi/wingdi.h"

class afxGdiObject {
 public:
  afxGdiObject() = default;
  virtual ~afxGdiObject() { DeleteObject(); }
  afxGdiObject(const afxGdiObject&) = delete;
  afxGdiObject& operator=(const afxGdiObject&) = delete;

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Takes the handle over (the previous one is deleted first); false for none.
  bool Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  bool DeleteObject();
  int GetObject(int size, void* buffer) const { return ::GetObject(m_hObject, size, buffer); }

  // A temporary object of the generic kind over a handle; null for none.
  static afxGdiObject* FromHandle(HGDIOBJ object);
  static void DeleteTempMap();

  HGDIOBJ m_hObject = nullptr;

 protected:
  template <class T>
  static T* TemporaryOf(HGDIOBJ object);
};

class afxBitmap : public afxGdiObject {
 public:
  HBITMAP GetSafeHandle() const { return static_cast<HBITMAP>(m_hObject); }
  operator HBITMAP() const { return GetSafeHandle(); }
  bool CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
  }
  bool CreateCompatibleBitmap(HDC dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc, width, height));
  }
  int GetBitmap(BITMAP* info) const { return GetObject(sizeof(BITMAP), info); }
  static afxBitmap* FromHandle(HBITMAP bitmap);
};

class afxPalette : public afxGdiObject {
 public:
  HPALETTE GetSafeHandle() const { return static_cast<HPALETTE>(m_hObject); }
  operator HPALETTE() const { return GetSafeHandle(); }
  bool CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
  static afxPalette* FromHandle(HPALETTE palette);
};

class afxFont : public afxGdiObject {
 public:
  HFONT GetSafeHandle() const { return static_cast<HFONT>(m_hObject); }
  operator HFONT() const { return GetSafeHandle(); }
  bool CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }
  int GetLogFont(LOGFONT* font) const { return GetObject(sizeof(LOGFONT), font); }
  static afxFont* FromHandle(HFONT font);
};

class afxBrush : public afxGdiObject {
 public:
  HBRUSH GetSafeHandle() const { return static_cast<HBRUSH>(m_hObject); }
  operator HBRUSH() const { return GetSafeHandle(); }
  bool CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
  bool CreatePatternBrush(HBITMAP bitmap) { return Attach(::CreatePatternBrush(bitmap)); }
  static afxBrush* FromHandle(HBRUSH brush);
};

class afxPen : public afxGdiObject {
 public:
  HPEN GetSafeHandle() const { return static_cast<HPEN>(m_hObject); }
  operator HPEN() const { return GetSafeHandle(); }
  bool CreatePen(UINT style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
  static afxPen* FromHandle(HPEN pen);
};

class afxRgn : public afxGdiObject {
 public:
  HRGN GetSafeHandle() const { return static_cast<HRGN>(m_hObject); }
  operator HRGN() const { return GetSafeHandle(); }
  bool CreateRectRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateRectRgn(left, top, right, bottom));
  }
  bool CreateRectRgnIndirect(const RECT* rc) { return Attach(::CreateRectRgnIndirect(rc)); }
  static afxRgn* FromHandle(HRGN region);
};
