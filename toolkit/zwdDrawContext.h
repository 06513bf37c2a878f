// Draw contexts: the canvas a draw-list item paints on, hiding whether it
// paints into a window's DC, a screen-compatible off-screen bitmap or an
// 8-bit DIB that the toolkit renders itself. Each context carries the item
// whose coordinates it uses and a clip rectangle in them. Rectangle lists
// and rectangle subtraction keep fills and tiles to what opaque children
// leave uncovered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxDC.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdTextImage.h"

class zwdDraw;

class zwdRectList {
 public:
  ZBS_NODISCARD zbsStatus Add(const RECT& rect) {
    m_rects.push_back(rect);
    return 0;
  }
  // None past the end.
  const RECT* At(std::size_t index) const { return index < m_rects.size() ? &m_rects[index] : nullptr; }
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_rects.size()); }
  const std::vector<RECT>& Rects() const { return m_rects; }

 private:
  std::vector<RECT> m_rects;
};

// Cuts the destination to the source's size and to the clip, moving the
// source by the same amounts; false when nothing is left.
bool ClipBlitRects(RECT* dest, RECT* source, const RECT& clip);
// The parts of rect that no listed rectangle covers: disjoint bands in row
// order.
zwdRectList SubtractRects(const RECT& rect, const zwdRectList& list);

// The pieces of a destination (and its source) inside a list of areas; the
// whole clipped destination once when there are none.
class zwdRectWalker {
 public:
  zwdRectWalker(const zwdRectList* areas, const RECT& dest, const RECT& source, const RECT& clip);
  bool Next(RECT* dest, RECT* source);

 private:
  const zwdRectList* m_areas;
  RECT m_dest, m_source;
  std::size_t m_next = 0;
  bool m_more;
};

// A memory DC with a bitmap and the shared palette selected.
class zwdBitmapDC : public afxDC {
 public:
  explicit zwdBitmapDC(HBITMAP bitmap);
  // Its own screen-compatible bitmap of that size.
  zwdBitmapDC(int width, int height);
  ~zwdBitmapDC() override;
  HBITMAP GetBitmap() const { return m_bitmap; }
  // BitBlt SRCCOPY, the source cut to the destination's size; false
  // without a bitmap.
  bool BlitFrom(afxDC* source, const RECT& dest, const RECT& sourceRect);
  bool BlitTo(afxDC* target, const RECT& dest, const RECT& sourceRect);
  // Tabbed text: width (signed low 16 bits) and height (high 16 bits).
  SIZE TabbedTextOut(int x, int y, const char* text, int count, int tabCount, const int* tabs, int origin);
  // Passed to the system on the bitmap's DC (a memory DC offers none).
  int Escape(int escape, int inSize, const void* in, void* out) override;

 private:
  void Open();
  HBITMAP m_bitmap = nullptr;
  bool m_owns = false;
  HGDIOBJ m_previousBitmap = nullptr;
  HPALETTE m_previousPalette = nullptr;
};

class zwdDrawContext {
 public:
  zwdDrawContext(zwdDraw* item, const RECT& clip) : m_item(item), m_clip(clip) {}
  virtual ~zwdDrawContext() = default;
  zwdDrawContext(const zwdDrawContext&) = delete;
  zwdDrawContext& operator=(const zwdDrawContext&) = delete;

  virtual SIZE GetExtent() = 0;
  virtual bool IsOffscreen() = 0;
  virtual bool DrawImage(const RECT& dest, const RECT& source, const RECT& clip, zwdPicture* image) = 0;
  bool DrawImageClipped(const RECT& dest, const RECT& source, zwdPicture* image) {
    return DrawImage(dest, source, m_clip, image);
  }
  virtual bool CopyFromDC(const RECT& dest, const RECT& source, afxDC* memory) = 0;
  virtual bool DrawResourceImage(const RECT& dest, const RECT& source, const zafResourceKey& key) = 0;
  virtual bool DrawResourceImageTransparent(const RECT& dest, const RECT& source, const zafResourceKey& key,
                                            COLORREF keyColour) = 0;
  // 10250 when the key has no image.
  ZBS_NODISCARD virtual zbsStatus TileImage(const RECT& area, const RECT& tile, const zafResourceKey& key,
                                            const zwdRectList* areas, POINT origin);
  virtual void FillSolid(const RECT& rect, COLORREF colour, const zwdRectList* areas) = 0;
  virtual void DrawImageObject(const RECT& rect, zwdImageStrip* image) = 0;
  virtual void DrawText(const RECT& rect, const std::string& text, HFONT font, UINT format, COLORREF textColour,
                        COLORREF backColour, int backMode) = 0;
  // Copies an off-screen result into the outer context at the item's place.
  ZBS_NODISCARD virtual zbsStatus BlitTo(zwdDrawContext* outer) = 0;
  virtual void ExcludeRects(const zwdRectList& list) = 0;
  virtual void SetClipRect(const RECT& rect) = 0;

  zwdDraw* GetItem() const { return m_item; }
  const RECT& GetClip() const { return m_clip; }
  void SetClip(const RECT& clip) { m_clip = clip; }

 protected:
  zwdDraw* m_item;
  RECT m_clip;
};

// Contexts over a DC; every operation does nothing without one.
class zwdGdiDrawContext : public zwdDrawContext {
 public:
  using zwdDrawContext::zwdDrawContext;
  virtual afxDC* GetDC() = 0;
  SIZE GetExtent() override;
  bool IsOffscreen() override { return false; }
  bool DrawImage(const RECT& dest, const RECT& source, const RECT& clip, zwdPicture* image) override;
  bool CopyFromDC(const RECT& dest, const RECT& source, afxDC* memory) override;
  bool DrawResourceImage(const RECT& dest, const RECT& source, const zafResourceKey& key) override;
  bool DrawResourceImageTransparent(const RECT& dest, const RECT& source, const zafResourceKey& key,
                                    COLORREF keyColour) override;
  void FillSolid(const RECT& rect, COLORREF colour, const zwdRectList* areas) override;
  void DrawImageObject(const RECT& rect, zwdImageStrip* image) override;
  void DrawText(const RECT& rect, const std::string& text, HFONT font, UINT format, COLORREF textColour,
                COLORREF backColour, int backMode) override;
  ZBS_NODISCARD zbsStatus BlitTo(zwdDrawContext* outer) override;
  void ExcludeRects(const zwdRectList& list) override;
  void SetClipRect(const RECT& rect) override;
};

class zwdDCDrawContext : public zwdGdiDrawContext {
 public:
  zwdDCDrawContext(zwdDraw* item, afxDC* dc, const RECT& clip) : zwdGdiDrawContext(item, clip), m_dc(dc) {}
  afxDC* GetDC() override { return m_dc && m_dc->GetSafeHdc() ? m_dc : nullptr; }

 private:
  afxDC* m_dc;
};

class zwdBitmapDrawContext : public zwdGdiDrawContext {
 public:
  zwdBitmapDrawContext(zwdDraw* item, HBITMAP bitmap, const RECT& clip);
  afxDC* GetDC() override { return m_dc.get(); }
  bool IsOffscreen() override { return true; }
  bool DrawResourceImageTransparent(const RECT& dest, const RECT& source, const zafResourceKey& key,
                                    COLORREF keyColour) override;
  ZBS_NODISCARD zbsStatus BlitTo(zwdDrawContext* outer) override;

 private:
  HBITMAP m_bitmap;
  std::unique_ptr<zwdBitmapDC> m_dc;
};

class zwdDIBDrawContext : public zwdDrawContext {
 public:
  zwdDIBDrawContext(zwdDraw* item, zwdDIBitmap* dib, const RECT& clip) : zwdDrawContext(item, clip), m_dib(dib) {}
  SIZE GetExtent() override { return SIZE{m_dib->GetWidth(), m_dib->GetHeight()}; }
  bool IsOffscreen() override { return true; }
  bool DrawImage(const RECT& dest, const RECT& source, const RECT& clip, zwdPicture* image) override;
  bool CopyFromDC(const RECT&, const RECT&, afxDC*) override { return true; }
  bool DrawResourceImage(const RECT& dest, const RECT& source, const zafResourceKey& key) override;
  bool DrawResourceImageTransparent(const RECT& dest, const RECT& source, const zafResourceKey& key,
                                    COLORREF keyColour) override;
  void FillSolid(const RECT& rect, COLORREF colour, const zwdRectList* areas) override;
  void DrawImageObject(const RECT& rect, zwdImageStrip* image) override;
  void DrawText(const RECT& rect, const std::string& text, HFONT font, UINT format, COLORREF textColour,
                COLORREF backColour, int backMode) override;
  ZBS_NODISCARD zbsStatus BlitTo(zwdDrawContext* outer) override;
  void ExcludeRects(const zwdRectList&) override {}
  void SetClipRect(const RECT&) override {}
  zwdDIBitmap* GetDIB() const { return m_dib; }

 private:
  zwdDIBitmap* m_dib;
};
