// The draw list: a retained tree of items that a window's paint handler
// hands its DC to. Items are placed in their parent's coordinates, may be
// anchored to the parent's right and bottom edges, and may paint through an
// off-screen image (mode 1, dropped after each paint; mode 2, kept as a
// cache until something below it changes).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWnd.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdDrawContext.h"
#include "toolkit/zwdPicture.h"

class zwdDraw;

// A non-owning group of items handed over at once (RemoveChildren).
using zwdDrawChildList = std::vector<zwdDraw*>;

// Control ids; adding one already there does nothing.
class zwdIdList {
 public:
  ZBS_NODISCARD zbsStatus Add(std::uint32_t id);
  void Remove(std::uint32_t id);
  bool Contains(std::uint32_t id) const;
  const std::vector<std::uint32_t>& Ids() const { return m_ids; }

 private:
  std::vector<std::uint32_t> m_ids;
};

class zwdDraw {
 public:
  enum Type { kDraw = 0, kLine = 1, kFill = 2, kBorder = 3, kBitmap = 4, kTile = 5, kText = 6 };

  zwdDraw() = default;
  virtual ~zwdDraw();
  zwdDraw(const zwdDraw&) = delete;
  zwdDraw& operator=(const zwdDraw&) = delete;

  virtual void SetRectFromWindow(HWND window);
  virtual void SetRect(const RECT& rect);
  virtual bool IsTransparent() const { return m_transparent; }
  virtual std::string GetTypeName() const;
  virtual int GetType() const { return m_type; }
  // The item's own picture; the base draws nothing.
  virtual void Draw(zwdDrawContext& context);
  virtual bool IntersectsClip(zwdDrawContext& context, const RECT& clip);
  virtual std::unique_ptr<zwdDrawContext> MakeOffscreenContext(bool* created);
  virtual void TraceDraw();

  // Tree.
  ZBS_NODISCARD zbsStatus AddChild(zwdDraw* item, bool owns);
  zwdDraw* FindChild(std::uint32_t key) const;
  void RemoveChild(std::uint32_t key);
  void RemoveChildren(zwdDrawChildList& list);
  zwdDraw* GetRoot();
  zwdDraw* GetParent() const { return m_parent; }
  std::uint32_t GetKey() const { return m_key; }
  std::size_t GetChildCount() const { return m_children.size(); }
  zwdDraw* GetChild(std::size_t i) const { return m_children[i].item; }
  bool IsBuffered() const;
  bool AttachToBufferedParent(zwdDraw* target);

  // Geometry.
  const RECT& GetRect() const { return m_rect; }
  void SetHorzAnchor(int distance, int mode) { m_horzDistance = distance, m_horzMode = mode; }
  void SetVertAnchor(int distance, int mode) { m_vertDistance = distance, m_vertMode = mode; }
  void AnchorRightToParent(int mode);
  void AnchorBottomToParent(int mode);
  void SetMinRect(const RECT& rect) { m_minRect = rect; }
  // The placement pairs: the horizontal and the vertical anchor (a
  // distance from the parent's far edge and a mode).
  void SetOrigin(int distance, int mode) { SetHorzAnchor(distance, mode); }
  void SetExtent(int distance, int mode) { SetVertAnchor(distance, mode); }
  // The item's colour; items without one ignore it.
  virtual void SetColor(COLORREF) {}
  RECT ToContextCoords(const zwdDrawContext& context, const RECT& rect) const;
  RECT ToRootCoords(const RECT& rect) const;
  RECT FromRootCoords(const RECT& rect) const;

  // Invalidation.
  void InvalidateArea(const RECT& rect);
  void Invalidate();
  void UpdateHost();
  void SetVisible(bool visible);
  bool IsVisible() const { return m_visible; }
  void MarkDirty(bool dirty);
  bool IsDirty() const { return m_dirty; }
  bool IsDirtyTree() const;

  // Painting.
  void Paint(HWND window);
  void DrawInto(afxDC* dc, const RECT& clip);
  void SetOwner(HWND window) { m_host = window; }
  void SetOwnerAndDraw(HWND window, afxDC* dc, const RECT& clip);
  // The owner, and the rectangle from its window.
  void SetOwnerAndPrepare(HWND window) {
    SetOwner(window);
    SetRectFromWindow(window);
  }
  void RedrawRect(const RECT& rect);
  void DrawTree(zwdDrawContext& context);
  HWND GetHost() const { return m_host; }
  bool IsPainting() const { return m_painting; }

  // Clip controls (on a root).
  ZBS_NODISCARD zbsStatus AddClipControl(std::uint32_t id);
  void RemoveClipControl(std::uint32_t id);
  void ExcludeClipControls(afxDC* dc);
  // A control whose window painting leaves out (AddClipControl).
  ZBS_NODISCARD zbsStatus EnsureBitmap(std::uint32_t id) { return AddClipControl(id); }

  // Uncovered areas.
  zwdRectList CollectOpaqueChildren(const zwdDrawContext& context) const;
  // None: paint everything.
  std::optional<zwdRectList> GetUncoveredRects(const zwdDrawContext& context) const;

  void SetOffscreenMode(int mode) { m_offscreenMode = mode; }
  int GetOffscreenMode() const { return m_offscreenMode; }
  zwdPicture* GetOffscreenImage() const { return m_image.get(); }
  void SetTransparent(bool transparent) { m_transparent = transparent; }
  void SetUseUncovered(bool use) { m_useUncovered = use; }

 protected:
  int m_type = kDraw;
  RECT m_rect{};

 private:
  struct Entry {
    zwdDraw* item;
    bool owns;
  };
  void DropEntry(Entry& entry);
  POINT ContextOffset(const zwdDrawContext& context) const;

  bool m_visible = true;
  bool m_transparent = true;
  int m_offscreenMode = 0;
  std::vector<Entry> m_children;
  zwdDraw* m_parent = nullptr;
  std::uint32_t m_keyCounter = 0;
  std::uint32_t m_key = 0;
  std::unique_ptr<zwdPicture> m_image;
  bool m_dirty = true;
  bool m_painting = false;
  RECT m_minRect{};
  int m_horzDistance = 0, m_horzMode = 0;
  int m_vertDistance = 0, m_vertMode = 0;
  HWND m_host = nullptr;
  std::unique_ptr<zwdIdList> m_clipControls;
  bool m_useUncovered = false;
};

// The palette every picture is drawn through: the application's, else one
// made from bitmap 5600 of the program's resources and installed as the
// application's.
class zwdPaletteHolder {
 public:
  HPALETTE GetPalette();
  void SetKey(const zafResourceKey& key);

 private:
  std::optional<zafResourceKey> m_key;
  HPALETTE m_loaded = nullptr;
  bool m_reload = true;
};
zwdPaletteHolder& zwdGetPaletteHolder();

// "r, g, b" into 0x02BBGGRR; "left, top, right, bottom". Numbers are
// separated by any of ", :-;". 10250 for a text too short or with too few
// numbers; nothing is stored then.
ZBS_NODISCARD zbsStatus ParseColorText(const char* text, COLORREF* colour);
ZBS_NODISCARD zbsStatus ParseColorTextById(std::uint16_t id, COLORREF* colour);
ZBS_NODISCARD zbsStatus ParseRectText(const char* text, RECT* rect);
