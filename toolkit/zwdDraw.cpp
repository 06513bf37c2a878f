/*
 * Keeps a tree of draw items and paints it into a host window, directly or through an offscreen
 * image. An item's rectangle is relative to its parent, and the coordinate methods walk the parent
 * chain up to the root, which holds the host window and the clip controls. Paint and RedrawRect
 * both lead through DrawInto to DrawTree, which draws an item before its children and uses the
 * dirty flags to decide whether a kept image can be copied as it is. The shared palette and the
 * parsers for colour and rectangle texts stand at the end.
 */
#include "toolkit/zwdDraw.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/clock.h"
#include "platform/wincore/wincore.h"
#include "shell/framework/zafResString.h"
#include "toolkit/status.h"
#include "toolkit/zwdRect.h"
#include "toolkit/zwdShared.h"

namespace {

using zwdRect::Empty;
using zwdRect::Intersect;
using zwdRect::IsZero;
using zwdRect::Offset;
using zwdRect::Same;

std::uint32_t g_lastTrace = 0;

// One axis of anchoring: low and high are the child's left and right (or
// top and bottom), extent the parent's new width (or height), minLow and
// minHigh the minimum rectangle's edges on that axis when it has one.
// Mode 1 stretches the high edge, never below the minimum's or the low
// edge; mode 2 moves the child. True when a moved child passed the
// minimum's low edge and takes the whole minimum rectangle.
bool Anchor(LONG* low, LONG* high, LONG extent, int distance, int mode, bool hasMin, LONG minLow, LONG minHigh) {
  // With an extent of 300 and a distance of 10 the high edge lands at 290. Mode 1 leaves low in
  // place; mode 2 turns a child at 50 to 90 into one at 250 to 290.
  if (mode == 1) {
    *high = extent - distance;
    if (hasMin && *high < minHigh) *high = minHigh;
    // Tested after the minimum, so the size cannot turn negative wherever the minimum lies.
    if (*high < *low) *high = *low;
  } else if (mode == 2) {
    LONG size = *high - *low;
    *high = extent - distance;
    *low = *high - size;
    return hasMin && *low < minLow;
  }
  return false;
}

// Numbers of a text separated by any of ", :-;" as strtok and atoi read
// them: at most `wanted`, answering how many were read.
int ReadNumbers(const char* text, int wanted, long* out) {
  // strtok_r writes into the text it splits, hence the copy. A minus sign is a separator, so "-5"
  // reads as 5. A word that is no number counts as 0, so "1,x,3" gives three numbers.
  std::string copy(text);
  int count = 0;
  char* save = nullptr;
  for (char* token = strtok_r(copy.data(), ", :-;", &save); token && count < wanted;
       token = strtok_r(nullptr, ", :-;", &save))
    out[count++] = std::atol(token);
  return count;
}

}  // namespace

// ---- Lists -------------------------------------------------------------------------

zbsStatus zwdIdList::Add(std::uint32_t id) {
  // A duplicate is ignored and still answers 0, so a single Remove undoes repeated Adds.
  if (!Contains(id)) m_ids.push_back(id);
  return 0;
}
void zwdIdList::Remove(std::uint32_t id) { m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end()); }
bool zwdIdList::Contains(std::uint32_t id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }

// ---- Tree ---------------------------------------------------------------------------

zwdDraw::~zwdDraw() {
  for (Entry& e : m_children) DropEntry(e);
  m_children.clear();
  // An item its parent does not own (a control's root attached to a
  // buffered parent) may go first: it leaves the parent's list.
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const Entry& e) { return e.item == this; }),
                   siblings.end());
    m_parent->m_dirty = true;
  }
}

void zwdDraw::DropEntry(Entry& entry) {
  // The links are cut before the delete. Otherwise the item's destructor would find its parent and
  // erase from the list that the parent's destructor is still walking.
  entry.item->m_parent = nullptr;
  entry.item->m_key = 0;
  if (entry.owns) delete entry.item;
  entry.item = nullptr;
}

zbsStatus zwdDraw::AddChild(zwdDraw* item, bool owns) {
  if (!item) return zbs::kBadArgument;
  // Children are drawn in list order, later ones over earlier ones. The item must not have a
  // parent already, since it is not taken out of an old list here.
  m_children.push_back(Entry{item, owns});
  item->m_parent = this;
  // Keys keep counting up within one parent, so the key of a removed child does not come back to a
  // new one. DropEntry sets 0, which RemoveChild refuses.
  item->m_key = ++m_keyCounter;
  m_dirty = true;
  return 0;
}

zwdDraw* zwdDraw::FindChild(std::uint32_t key) const {
  for (const Entry& e : m_children)
    if (e.item->m_key == key) return e.item;
  return nullptr;
}

void zwdDraw::RemoveChild(std::uint32_t key) {
  if (key == 0) return;
  for (auto it = m_children.begin(); it != m_children.end(); ++it)
    if (it->item->m_key == key) {
      // Copied because erasing invalidates the iterator; the entry leaves the list before its item
      // may be deleted.
      Entry entry = *it;
      m_children.erase(it);
      DropEntry(entry);
      m_dirty = true;
      return;
    }
}

void zwdDraw::RemoveChildren(zwdDrawChildList& list) {
  // Items that are no longer under this parent are skipped, but each pointer must still be valid,
  // as its m_parent is read.
  for (zwdDraw* item : list)
    if (item && item->m_parent == this) RemoveChild(item->m_key);
  list.clear();
}

zwdDraw* zwdDraw::GetRoot() {
  zwdDraw* item = this;
  while (item->m_parent) item = item->m_parent;
  return item;
}

bool zwdDraw::IsBuffered() const {
  if (!zwdGetDrawOptions().IsEnabled()) return false;
  for (const zwdDraw* item = this; item; item = item->m_parent)
    if (item->m_offscreenMode != 0) return true;
  return false;
}

bool zwdDraw::AttachToBufferedParent(zwdDraw* target) {
  if (m_parent || !target || !target->IsBuffered()) return false;
  return target->AddChild(this, false) == 0;
}

std::string zwdDraw::GetTypeName() const {
  static const char* const kNames[] = {"zwdDraw", "zwdLine", "zwdFill", "zwdBorder", "zwdBitmap", "zwdTile", "zwdText"};
  return kNames[GetType() >= 1 && GetType() <= 6 ? GetType() : 0];
}

void zwdDraw::Draw(zwdDrawContext& /*context*/) {}

void zwdDraw::TraceDraw() {
  // Unsigned subtraction keeps the gap right even when the tick count has wrapped around.
  std::uint32_t now = zbsGetTickCount();
  char line[160];
  std::snprintf(line, sizeof line, "Draw time=%li: DrawType=%s: ID=%li\n", static_cast<long>(now - g_lastTrace),
                GetTypeName().c_str(), static_cast<long>(m_key));
  g_lastTrace = now;
  OutputDebugString(line);
}

// ---- Geometry ----------------------------------------------------------------------------

void zwdDraw::SetRectFromWindow(HWND window) {
  if (!window || !IsWindow(window)) return;
  // A root covers the client area. An item under a parent goes from screen to host coordinates and
  // then down to its parent's: a window at (30, 40) in the host, under a parent item at (10, 20)
  // directly below the root, gets its left top at (20, 20).
  if (!m_parent) {
    RECT client{};
    GetClientRect(window, &client);
    SetRect(client);
    return;
  }
  RECT r{};
  GetWindowRect(window, &r);
  zwdDraw* root = GetRoot();
  // While the root has no host yet, the window's own parent stands in for it.
  HWND host = root->m_host ? root->m_host : ::GetParent(window);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(host, &a);
  ScreenToClient(host, &b);
  RECT inParent = FromRootCoords(RECT{a.x, a.y, b.x, b.y});
  SetRect(inParent);
}

void zwdDraw::SetRect(const RECT& rect) {
  // Leaving here keeps a buffered image alive, because marking dirty drops it.
  if (Same(rect, m_rect)) return;
  bool resized = rect.right - rect.left != m_rect.right - m_rect.left || rect.bottom - rect.top != m_rect.bottom - m_rect.top;
  m_rect = rect;
  MarkDirty(true);
  // A pure move leaves the children alone, as their rectangles are relative to this item.
  if (!resized) return;
  LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
  for (Entry& e : m_children) {
    zwdDraw* child = e.item;
    if (!child->m_horzMode && !child->m_vertMode) continue;
    RECT r = child->m_rect;
    const RECT& min = child->m_minRect;
    bool hasMin = !IsZero(min);
    bool takeMin =
        Anchor(&r.left, &r.right, w, child->m_horzDistance, child->m_horzMode, hasMin, min.left, min.right);
    takeMin |= Anchor(&r.top, &r.bottom, h, child->m_vertDistance, child->m_vertMode, hasMin, min.top, min.bottom);
    if (takeMin) r = min;
    if (Same(r, child->m_rect)) continue;
    InvalidateArea(child->m_rect);
    child->SetRect(r);
    InvalidateArea(r);
  }
}

void zwdDraw::AnchorRightToParent(int mode) {
  if (!m_parent) return;
  // The present gap is what later resizes keep: in a parent 200 wide, a right edge at 180 gives a
  // distance of 20, so at a width of 300 the edge goes to 280. Both rectangles must be set before
  // this call.
  SetHorzAnchor((m_parent->m_rect.right - m_parent->m_rect.left) - m_rect.right, mode);
}

void zwdDraw::AnchorBottomToParent(int mode) {
  if (!m_parent) return;
  SetVertAnchor((m_parent->m_rect.bottom - m_parent->m_rect.top) - m_rect.bottom, mode);
}

RECT zwdDraw::ToContextCoords(const zwdDrawContext& context, const RECT& rect) const {
  // The context's own item sits at the origin of its surface, and rect is ignored for it. For
  // others the offsets of the ancestors below the context's item are added: a child at (5, 5) in a
  // parent at (10, 20) lands at (15, 25) when that parent lies directly under the context's item.
  if (context.GetItem() == this) return RECT{0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
  RECT r = rect;
  for (const zwdDraw* p = m_parent; p && p != context.GetItem(); p = p->m_parent) r = Offset(r, p->m_rect.left, p->m_rect.top);
  return r;
}

RECT zwdDraw::ToRootCoords(const RECT& rect) const {
  RECT r = rect;
  // The loop leaves out the root's own position, since host coordinates start at the root's
  // corner. rect is in the coordinates of this item's parent, as m_rect is.
  for (const zwdDraw* p = m_parent; p && p->m_parent; p = p->m_parent) r = Offset(r, p->m_rect.left, p->m_rect.top);
  return r;
}

RECT zwdDraw::FromRootCoords(const RECT& rect) const {
  RECT r = rect;
  for (const zwdDraw* p = m_parent; p && p->m_parent; p = p->m_parent) r = Offset(r, -p->m_rect.left, -p->m_rect.top);
  return r;
}

// ---- Invalidation ----------------------------------------------------------------------------

void zwdDraw::InvalidateArea(const RECT& rect) {
  HWND host = GetRoot()->m_host;
  if (!host) return;
  RECT r = ToRootCoords(rect);
  m_dirty = true;
  InvalidateRect(host, &r, TRUE);
}

void zwdDraw::Invalidate() {
  if (!Empty(m_rect)) InvalidateArea(m_rect);
}

void zwdDraw::UpdateHost() {
  m_dirty = true;
  // UpdateWindow paints at once, but only if an area is waiting to be painted, so an invalidation
  // has to come first.
  if (HWND host = GetRoot()->m_host) UpdateWindow(host);
}

void zwdDraw::SetVisible(bool visible) {
  if (visible == m_visible) return;
  // Marked dirty when hiding as well as showing, so a buffered ancestor finds a dirty child and
  // redraws its image. No area is invalidated here.
  MarkDirty(true);
  m_visible = visible;
}

void zwdDraw::MarkDirty(bool dirty) {
  for (Entry& e : m_children) e.item->MarkDirty(dirty);
  m_dirty = dirty;
  if (dirty) m_image.reset();
}

bool zwdDraw::IsDirtyTree() const {
  if (m_dirty) return true;
  return std::any_of(m_children.begin(), m_children.end(), [](const Entry& e) { return e.item->IsDirtyTree(); });
}

// ---- Painting -----------------------------------------------------------------------------------

void zwdDraw::Paint(HWND window) {
  if (m_painting) return;
  m_painting = true;
  m_host = window;
  {
    afxPaintDC dc(window);
    // A root hung under another item still needs the paint DC, which validates its window, but
    // draws nothing itself; the tree it hangs in draws it.
    if (!m_parent && dc.GetSafeHdc()) {
      RECT box{};
      int kind = dc.GetClipBox(&box);
      // The clip box lies within the update area; a DC not clipped to it
      // still paints only what was asked for.
      box = Intersect(box, dc.m_ps.rcPaint);
      RECT saved = m_rect;
      RECT client{};
      GetClientRect(window, &client);
      // The client rectangle stands in during the paint and is taken back afterwards. Written
      // directly and not through SetRect, it neither re-anchors children nor drops images.
      m_rect = client;
      if (kind != RGN_ERROR && kind != NULLREGION && !Empty(box)) DrawInto(&dc, box);
      m_rect = saved;
    }
  }
  m_painting = false;
}

void zwdDraw::DrawInto(afxDC* dc, const RECT& clip) {
  // Paint has already set the flag, while other callers may not have, so the earlier value is
  // restored.
  bool was = m_painting;
  m_painting = true;
  ExcludeClipControls(dc);
  zwdDCDrawContext context(this, dc, clip);
  {
    zwdPaletteSelector selector(*dc, zwdGetPaletteHolder().GetPalette());
    DrawTree(context);
  }
  m_painting = was;
}

void zwdDraw::SetOwnerAndDraw(HWND window, afxDC* dc, const RECT& clip) {
  SetOwner(window);
  DrawInto(dc, clip);
}

void zwdDraw::RedrawRect(const RECT& rect) {
  zwdDraw* root = GetRoot();
  if (root->m_painting || !root->m_host) return;
  // rect is relative to this item; adding the item's left top gives the parent coordinates that
  // ToRootCoords expects.
  RECT r = ToRootCoords(Offset(rect, m_rect.left, m_rect.top));
  afxClientDC dc(root->m_host);
  if (!dc.GetSafeHdc()) return;
  afxRgn region;
  // A client DC reaches the whole client area, so the DC itself is clipped to r.
  if (region.CreateRectRgnIndirect(&r)) dc.SelectClipRgn(&region);
  RECT saved = root->m_rect;
  RECT client{};
  GetClientRect(root->m_host, &client);
  root->m_rect = client;
  root->DrawInto(&dc, r);
  root->m_rect = saved;
}

bool zwdDraw::IntersectsClip(zwdDrawContext& context, const RECT& clip) {
  return !Empty(Intersect(ToContextCoords(context, m_rect), clip));
}

POINT zwdDraw::ContextOffset(const zwdDrawContext& context) const {
  RECT r = ToContextCoords(context, m_rect);
  return POINT{r.left, r.top};
}

std::unique_ptr<zwdDrawContext> zwdDraw::MakeOffscreenContext(bool* created) {
  int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
  *created = false;
  // A null answer, here or after a failed allocation, makes DrawTree draw straight into the
  // context it was given.
  if (w <= 0 || h <= 0) return nullptr;
  RECT all{0, 0, w, h};
  if (zwdGetDrawOptions().IsColorCapable()) {
    auto* dib = dynamic_cast<zwdDIBitmap*>(m_image.get());
    // The image is reused only if it is a DIB of the item's present size.
    if (m_image && (!dib || dib->GetWidth() != w || dib->GetHeight() != h)) m_image.reset();
    if (!m_image) {
      zbsStatus status = 0;
      auto made = std::make_unique<zwdDIBitmap>(&status, w, h, zwdGetPaletteHolder().GetPalette(),
                                                zwdDIBitmap::kRgbColours);
      if (status) return nullptr;
      m_image = std::move(made);
      *created = true;
    }
    return std::make_unique<zwdDIBDrawContext>(this, static_cast<zwdDIBitmap*>(m_image.get()), all);
  }
  BITMAP info;
  // The same test for a plain bitmap: a DIB left from colour-capable drawing, a missing handle or
  // another size forces a new image.
  if (m_image && (dynamic_cast<zwdDIBitmap*>(m_image.get()) || !m_image->GetHandle() ||
                  GetObject(m_image->GetHandle(), sizeof info, &info) == 0 || info.bmWidth != w || info.bmHeight != h))
    m_image.reset();
  if (!m_image) {
    HDC screen = ::GetDC(nullptr);
    HDC made = screen ? nullptr : ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen ? screen : made, w, h);
    if (screen) ::ReleaseDC(nullptr, screen);
    if (made) ::DeleteDC(made);
    if (!bitmap) return nullptr;
    m_image = std::make_unique<zwdPicture>(bitmap);
    *created = true;
  }
  auto context = std::make_unique<zwdBitmapDrawContext>(this, m_image->GetHandle(), all);
  // The image is dropped too, so the next paint starts with a new one.
  if (!context->GetDC()) {
    m_image.reset();
    return nullptr;
  }
  return context;
}

void zwdDraw::DrawTree(zwdDrawContext& context) {
  if (!m_visible) return;
  std::unique_ptr<zwdDrawContext> offscreen;
  zwdDrawContext* use = &context;
  // Inside an offscreen context an item draws into that image, so images do not nest.
  if (!context.IsOffscreen() && m_offscreenMode != 0 && zwdGetDrawOptions().IsEnabled()) {
    bool created = false;
    offscreen = MakeOffscreenContext(&created);
    if (offscreen) {
      int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
      // Mode 2 keeps its image, so a new one is filled completely, beyond what this paint asked
      // for. Otherwise the clip is moved into image coordinates: an item at (10, 20), 100 x 50 in
      // size, with a clip of {50, 30, 200, 200} gets {40, 10, 100, 50}.
      if (created && m_offscreenMode == 2) {
        offscreen->SetClip(RECT{0, 0, w, h});
      } else {
        RECT here = ToContextCoords(context, m_rect);
        RECT clip = Intersect(here, context.GetClip());
        offscreen->SetClip(Offset(clip, -here.left, -here.top));
      }
      // A new image has nothing in it yet: everything is drawn.
      if (created) m_dirty = true;
      use = offscreen.get();
    }
  }
  // A dirty descendant makes this item redraw as well. In this method just mode 2 clears the flags
  // after drawing, so other items stay dirty and are drawn at the next paint too, while a clean
  // mode 2 item goes straight to the copy below.
  m_dirty = IsDirtyTree();
  if (m_dirty) {
    // Taken before Draw, so the children are tested against the clip as it was even if Draw
    // changes it.
    RECT before = use->GetClip();
    if (zwdGetDrawOptions().IsTracing()) TraceDraw();
    Draw(*use);
    for (Entry& e : m_children) {
      zwdDraw* child = e.item;
      if (!child->m_visible || !child->IntersectsClip(*use, before)) continue;
      // This item has just drawn over the child's area, so a clean child must be drawn again.
      if (!child->m_dirty) child->MarkDirty(true);
      child->DrawTree(*use);
    }
  }
  if (offscreen) {
    (void)offscreen->BlitTo(&context);  // a picture not copied to the screen is drawn again at the next paint
    // The context goes before the image it draws into. Mode 1 frees the image after the copy; mode
    // 2 keeps it for the next paint.
    offscreen.reset();
    if (m_offscreenMode == 1) m_image.reset();
    else if (m_offscreenMode == 2) {
      // Clean below, keeping the image: MarkDirty(false) deletes nothing.
      MarkDirty(false);
    }
  }
}

// ---- Clip controls and uncovered areas ---------------------------------------------------------

zbsStatus zwdDraw::AddClipControl(std::uint32_t id) {
  // The list lives on the root the item has at this moment, so an id added before the item joins
  // another tree stays behind on the old root.
  zwdDraw* root = GetRoot();
  if (!root->m_clipControls) root->m_clipControls = std::make_unique<zwdIdList>();
  return root->m_clipControls->Add(id);
}

void zwdDraw::RemoveClipControl(std::uint32_t id) {
  if (zwdIdList* list = GetRoot()->m_clipControls.get()) list->Remove(id);
}

void zwdDraw::ExcludeClipControls(afxDC* dc) {
  zwdDraw* root = GetRoot();
  if (!root->m_clipControls || !root->m_host) return;
  for (std::uint32_t id : root->m_clipControls->Ids()) {
    HWND child = GetDlgItem(root->m_host, static_cast<int>(id));
    // Visible child windows are cut out of the DC so the picture is not drawn over them; an id
    // without a window is skipped.
    if (!child || !IsWindowVisible(child)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(root->m_host, &a);
    ScreenToClient(root->m_host, &b);
    RECT inHost{a.x, a.y, b.x, b.y};
    dc->ExcludeClipRect(&inHost);
  }
}

zwdRectList zwdDraw::CollectOpaqueChildren(const zwdDrawContext& context) const {
  zwdRectList list;
  RECT mine = ToContextCoords(context, m_rect);
  for (const Entry& e : m_children) {
    // What lies behind a hidden or transparent child must still be drawn, so neither counts as
    // cover.
    if (!e.item->m_visible || e.item->IsTransparent()) continue;
    RECT r = Intersect(e.item->ToContextCoords(context, e.item->m_rect), mine);
    if (!Empty(r)) (void)list.Add(r);  // no memory: an opaque part left out is only drawn over twice
  }
  return list;
}

std::optional<zwdRectList> zwdDraw::GetUncoveredRects(const zwdDrawContext& context) const {
  // No value means that this item does not use uncovered areas, which is different from a list
  // with nothing in it.
  if (!m_useUncovered) return std::nullopt;
  zwdRectList opaque = CollectOpaqueChildren(context);
  RECT mine = ToContextCoords(context, m_rect);
  if (opaque.GetCount() == 0) {
    zwdRectList alone;
    (void)alone.Add(mine);  // as above
    return alone;
  }
  return SubtractRects(mine, opaque);
}

// ---- Shared palette -------------------------------------------------------------------------------

void zwdPaletteHolder::SetKey(const zafResourceKey& key) {
  // Setting the same key again does not force a reload.
  if (!m_key || !(*m_key == key)) m_reload = true;
  m_key = key;
}

HPALETTE zwdPaletteHolder::GetPalette() {
  HPALETTE app = zwdApp::GetPaletteHandle();
  // An application palette wins while no key is set. With neither, a default key is set and the
  // palette is built from its bitmap below.
  if (app && !m_key) return app;
  if (!app && !m_key) SetKey(zafResourceKey(5600));
  // A handle other than the one loaded here means the application's palette has changed since, so
  // the bitmap is loaded again.
  if (!app || app != m_loaded) m_reload = true;
  if (!m_reload) return m_loaded;
  zbsStatus status = 0;
  zwdDIBitmap bitmap(&status, static_cast<std::uint16_t>(m_key->bitmapId), zwdDIBitmap::kRgbColours,
                     m_key->bitmapModule, nullptr);
  // On failure m_reload stays set and the next call tries again; the caller gets the application's
  // palette, which may be null.
  if (status || zwdApp::CreatePaletteFromBitmap(bitmap) != 0) return app;
  m_reload = false;
  m_loaded = zwdApp::GetPaletteHandle();
  return m_loaded;
}

zwdPaletteHolder& zwdGetPaletteHolder() {
  static zwdPaletteHolder holder;
  return holder;
}

// ---- Texts ------------------------------------------------------------------------------------------

zbsStatus ParseColorText(const char* text, COLORREF* colour) {
  // The shortest text with three numbers, "0,0,0", has 5 characters.
  if (!text || std::strlen(text) < 5) return zwd::kBadImage;
  long n[3];
  // The first number goes into the low byte, and each is cut to 8 bits: "255,128,0" gives
  // 0x020080FF, and 300 would count as 44. With fewer than three numbers the colour is left
  // unchanged.
  if (ReadNumbers(text, 3, n) < 3) return zwd::kBadImage;
  *colour = 0x02000000u | (static_cast<COLORREF>(n[2]) & 0xFF) << 16 | (static_cast<COLORREF>(n[1]) & 0xFF) << 8 |
            (static_cast<COLORREF>(n[0]) & 0xFF);
  return 0;
}

zbsStatus ParseColorTextById(std::uint16_t id, COLORREF* colour) {
  zbsStatus status = 0;
  zafResString text(&status, id);
  if (status) return status;
  return ParseColorText(text.GetText(), colour);
}

zbsStatus ParseRectText(const char* text, RECT* rect) {
  // Four numbers need at least 7 characters, as in "0,0,0,0".
  if (!text || std::strlen(text) < 7) return zwd::kBadImage;
  long n[4];
  // All four numbers or none: a short text leaves the rectangle as it was.
  if (ReadNumbers(text, 4, n) < 4) return zwd::kBadImage;
  *rect = RECT{static_cast<LONG>(n[0]), static_cast<LONG>(n[1]), static_cast<LONG>(n[2]), static_cast<LONG>(n[3])};
  return 0;
}
