// Handles, stock objects, system colours, rectangles, regions, palettes, pens
// and brushes, bitmaps, icons and device contexts.
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "foundation/slotcache.h"
#include "platform/wincore/wcgone.h"
#include "platform/wingdi/wgimpl.h"
#include "platform/wingdi/wgqtapp.h"

namespace {

// The live objects by handle (the object's address). Drawing asks for the
// same few objects at every call, so the last answer of each slot is kept;
// adding or taking out an object keeps the slots true, as an address may
// come back for a new object.
class ObjectTable {
 public:
  // Returns null for a handle that was not added. Callers lean on this to test a handle before
  // they follow the pointer behind it.
  wgObject* Find(const void* h) {
    wgObject* const* object = m_table.Find(h);
    return object ? *object : nullptr;
  }
  void Add(wgObject* object) { m_table.Set(object, object); }
  void Erase(const void* h) { m_table.Erase(h); }
  const std::unordered_map<const void*, wgObject*>& All() const { return m_table.All(); }

 private:
  zbsCachedTable<const void*, wgObject*, 256> m_table;
};

// The table is made on the first call and shared by the code below that creates, checks or deletes
// an object.
ObjectTable& Objects() {
  // Never destroyed: objects outlive static destruction (stock objects last
  // until the process ends).
  static auto* objects = new ObjectTable;
  return *objects;
}
// The full set of live DCs. They are kept apart from the object table, so a DC handle is not found
// as an object, nor an object handle as a DC.
std::unordered_set<const HDC__*>& Dcs() {
  static auto* dcs = new std::unordered_set<const HDC__*>;
  return *dcs;
}

// The DCs found live lately: a drawing asks for its DC at every call. A
// DC going leaves its slot.
zbsSlotCache<const HDC__*, bool, 64>& LiveDcs() {
  static zbsSlotCache<const HDC__*, bool, 64> dcs;
  return dcs;
}

// Both places have to let go of the DC before its memory is freed. If the slot were left, wgi::Dc
// would go on accepting the old address without looking in the set.
void ForgetDc(const HDC__* dc) {
  Dcs().erase(dc);
  LiveDcs().Forget(dc);
}

template <class T>
T* Register(T* object) {
  // From here on the object's address is accepted as a handle. The object passes on unchanged, so
  // creators can register and fill it in one expression.
  Objects().Add(object);
  return object;
}


// The 20 static colours of the default palette.
const PALETTEENTRY kDefaultPalette[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// Makes a fresh object for a stock number and leaves it unregistered: GetStockObject marks it as
// stock and puts it in the table. Null for a number with no case here.
wgObject* MakeStock(int which) {
  switch (which) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
      static const COLORREF c[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                   RGB(64, 64, 64), RGB(0, 0, 0)};
      auto* b = new HBRUSH__;
      // The brush constants run from WHITE_BRUSH, 0, to BLACK_BRUSH, 4, so the constant itself is
      // the index; GRAY_BRUSH, 2, gives 128,128,128. The table must stay in that order.
      b->colour = c[which];
      return b;
    }
    case NULL_BRUSH: {
      auto* b = new HBRUSH__;
      b->style = BS_NULL;
      return b;
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
      auto* p = new wgPenObj;
      p->colour = which == WHITE_PEN ? RGB(255, 255, 255) : 0;
      p->style = which == NULL_PEN ? PS_NULL : PS_SOLID;
      return p;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: {
      auto* f = new wgFontObj;
      const char* face = "System";
      // The inner switch sets size and face for each group. A positive height is a cell height and
      // a negative one an em height, so 16 and -11 are measured differently.
      switch (which) {
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
          f->lf.lfHeight = 16;
          f->lf.lfWeight = FW_BOLD;
          break;
        case DEFAULT_GUI_FONT:
          f->lf.lfHeight = -11;
          face = "MS Sans Serif";
          break;
        case ANSI_VAR_FONT:
          f->lf.lfHeight = 13;
          face = "MS Sans Serif";
          break;
        default:
          f->lf.lfHeight = 12;
          f->lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
          face = "Courier";
          break;
      }
      // strncpy pads a short name with zeros up to the count, so the names used here end properly;
      // the count stops one short of the buffer.
      std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
      return f;
    }
    case DEFAULT_PALETTE: {
      auto* p = new wgPaletteObj;
      p->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
      return p;
    }
    default:
      return nullptr;
  }
}

}  // namespace

// ---- Rectangles -----------------------------------------------------------

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom) {
  if (!rc) return 0;
  *rc = RECT{left, top, right, bottom};
  return 1;
}
BOOL SetRectEmpty(RECT* rc) { return SetRect(rc, 0, 0, 0, 0); }
// A null, inverted or zero-width rectangle counts as empty, since right and bottom lie just
// outside the rectangle.
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }
BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }
BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return 0;
  *dst = *src;
  return 1;
}
// The product is formed in 64 bits, so two large ints do not overflow. Ties go away from zero: 7 *
// 1 / 2 has quotient 3 and remainder 1, and 2 * 1 >= 2 makes it 4; -7 gives -4, while 10 * 1 / 3
// stays 3.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const long long product = static_cast<long long>(number) * numerator;
  long long quotient = product / denominator;
  const long long remainder = product % denominator;
  // Round half away from zero.
  if (remainder != 0 && 2 * (remainder < 0 ? -remainder : remainder) >= (denominator < 0 ? -static_cast<long long>(denominator) : denominator))
    quotient += (product < 0) != (denominator < 0) ? -1 : 1;
  // A quotient that does not fit an int gives -1, the same answer as a zero denominator.
  if (quotient > 0x7FFFFFFF || quotient < -0x7FFFFFFFLL - 1) return -1;
  return static_cast<int>(quotient);
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return 0;
  // The result is worked out in a local before dst is written, so dst may be the same rectangle as
  // a or b. Rectangles that share just an edge do not intersect: right 10 against left 10 leaves
  // zero width.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = RECT{};
    return 0;
  }
  *dst = r;
  return 1;
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  // An empty rectangle adds nothing to the union, wherever it lies. Box and ClipPieces rely on
  // this, and on dst being allowed to be one of the inputs, when they grow a rectangle in place.
  if (!dst || !a || !b) return 0;
  if (IsRectEmpty(a)) {
    *dst = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(dst);
}
BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return 0;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return 1;
}
BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return 0;
  // Grows the rectangle on both sides, so the width changes by 2 * dx. Negative amounts shrink it,
  // and may turn it inside out, which IsRectEmpty then reports as empty.
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return 1;
}
BOOL PtInRect(const RECT* rc, POINT pt) {
  // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
  // on the border between two neighbours lies in one of them.
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

// ---- Regions --------------------------------------------------------------

namespace {
// The parts of a that b does not cover (up to four bands).
void Subtract(const RECT& a, const RECT& b, std::vector<RECT>* out) {
  RECT i;
  // No overlap: a survives whole, as one piece.
  if (!IntersectRect(&i, &a, &b)) {
    out->push_back(a);
    return;
  }
  // The bands above and below take the full width of a, and the side bands just the height of the
  // overlap, so that no two pieces overlap. Taking 3,3,6,6 out of 0,0,10,10 leaves 0,0,10,3, then
  // 0,3,3,6, then 6,3,10,6, then 0,6,10,10: 91 pixels, which is 100 less 9.
  if (a.top < i.top) out->push_back(RECT{a.left, a.top, a.right, i.top});
  if (a.left < i.left) out->push_back(RECT{a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out->push_back(RECT{i.right, i.top, a.right, i.bottom});
  if (i.bottom < a.bottom) out->push_back(RECT{a.left, i.bottom, a.right, a.bottom});
}

// Takes the rectangles of b out one after another, each cut working on the pieces the last one
// left. If those of a are disjoint, so is the result, as cutting just makes pieces smaller.
std::vector<RECT> Minus(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> cur = a;
  for (const RECT& cut : b) {
    std::vector<RECT> next;
    for (const RECT& r : cur) Subtract(r, cut, &next);
    cur.swap(next);
  }
  return cur;
}
}  // namespace

void wgRegion::Set(const RECT& rc) {
  // Corners given in the wrong order are swapped, and a rectangle without area leaves the region
  // empty, so no empty rectangle gets stored here.
  rects.clear();
  RECT r{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
         std::max(rc.top, rc.bottom)};
  if (!IsRectEmpty(&r)) rects.push_back(r);
}

void wgRegion::Combine(const wgRegion& a, const wgRegion& b, int mode) {
  // The result is collected apart and swapped in at the end, so the region may itself be a or b,
  // as GetClipBox does.
  std::vector<RECT> out;
  switch (mode) {
    case RGN_AND:
      // Both lists are disjoint, so the pairwise intersections are too, and need no further
      // cutting.
      for (const RECT& x : a.rects)
        for (const RECT& y : b.rects) {
          RECT i;
          if (IntersectRect(&i, &x, &y)) out.push_back(i);
        }
      break;
    case RGN_OR:
      // Just the parts of b outside a are added; appending b whole would break the rule that the
      // rectangles are disjoint.
      out = a.rects;
      for (const RECT& r : Minus(b.rects, a.rects)) out.push_back(r);
      break;
    case RGN_XOR:
      // What is in a alone and what is in b alone cannot overlap, so the two lists are simply
      // joined.
      out = Minus(a.rects, b.rects);
      for (const RECT& r : Minus(b.rects, a.rects)) out.push_back(r);
      break;
    case RGN_DIFF:
      out = Minus(a.rects, b.rects);
      break;
    // RGN_COPY lands here: the result is a, and b is not looked at.
    default:
      out = a.rects;
      break;
  }
  rects.swap(out);
}

void wgRegion::Offset(int dx, int dy) {
  for (RECT& r : rects) OffsetRect(&r, dx, dy);
}

RECT wgRegion::Box() const {
  // Starts from an empty rectangle, which UnionRect ignores, so the first real one becomes the
  // box. A region without rectangles gives 0,0,0,0.
  RECT box{};
  for (const RECT& r : rects) UnionRect(&box, &box, &r);
  return box;
}

bool wgRegion::Contains(int x, int y) const {
  for (const RECT& r : rects)
    if (PtInRect(&r, POINT{x, y})) return true;
  return false;
}

int wgRegion::Type() const {
  // The answer follows the number of rectangles held, not the outline: an L shape stored as two
  // rectangles is COMPLEXREGION.
  if (rects.empty()) return NULLREGION;
  return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

namespace {
HRGN__* Rgn(HRGN h) { return static_cast<HRGN__*>(wgi::Obj(h, wgKind::Region)); }
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* r = Register(new HRGN__);
  r->rgn.Set(RECT{left, top, right, bottom});
  return r;
}
HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  HRGN__* r = Rgn(region);
  if (!r) return 0;
  r->rgn.Set(RECT{left, top, right, bottom});
  return 1;
}
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  HRGN__* d = Rgn(dst);
  HRGN__* ra = Rgn(a);
  // A copy does not use b, so callers may pass null for it; standing ra in its place lets the
  // check below cover both cases.
  HRGN__* rb = mode == RGN_COPY ? ra : Rgn(b);
  if (!d || !ra || !rb || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
  // Combined into a separate region first, because dst may be the same handle as a or b.
  wgRegion result;
  result.Combine(ra->rgn, rb->rgn, mode);
  d->rgn = std::move(result);
  return d->rgn.Type();
}
int OffsetRgn(HRGN region, int dx, int dy) {
  HRGN__* r = Rgn(region);
  if (!r) return RGN_ERROR;
  r->rgn.Offset(dx, dy);
  return r->rgn.Type();
}
int GetRgnBox(HRGN region, RECT* rc) {
  HRGN__* r = Rgn(region);
  if (!r || !rc) return RGN_ERROR;
  *rc = r->rgn.Box();
  return r->rgn.Type();
}
BOOL PtInRegion(HRGN region, int x, int y) {
  HRGN__* r = Rgn(region);
  return r && r->rgn.Contains(x, y);
}
BOOL RectInRegion(HRGN region, const RECT* rc) {
  HRGN__* r = Rgn(region);
  if (!r || !rc) return 0;
  // One overlapping rectangle is enough. Touching edges do not count, as IntersectRect reports
  // them as empty.
  for (const RECT& x : r->rgn.rects) {
    RECT i;
    if (IntersectRect(&i, &x, rc)) return 1;
  }
  return 0;
}
BOOL EqualRgn(HRGN a, HRGN b) {
  HRGN__* ra = Rgn(a);
  HRGN__* rb = Rgn(b);
  if (!ra || !rb) return 0;
  // The regions are equal when nothing lies in one but not the other. Comparing the lists would
  // not do, since the same area can be cut into rectangles in different ways.
  wgRegion x;
  x.Combine(ra->rgn, rb->rgn, RGN_XOR);
  return x.rects.empty();
}

// ---- System colours and stock objects --------------------------------------


HBRUSH GetSysColorBrush(int index) {
  // One brush per system colour, made when first asked for and kept for later calls. It stores the
  // index and not the colour, so a later change of the system colour shows in it.
  static HBRUSH__* brushes[COLOR_COUNT] = {};
  if (index < 0 || index >= COLOR_COUNT) return nullptr;
  if (!brushes[index]) {
    brushes[index] = Register(new HBRUSH__);
    // The stock mark makes DeleteObject leave the brush alone, so the pointer kept in the array
    // stays good.
    brushes[index]->stock = true;
    brushes[index]->sysColour = index;
  }
  return brushes[index];
}

HGDIOBJ GetStockObject(int which) {
  // Stock objects by number, so repeated calls hand out the same handle. An unknown number gives
  // null and is not remembered.
  static auto* stockObjects = new std::map<int, wgObject*>;
  std::map<int, wgObject*>& stock = *stockObjects;
  auto it = stock.find(which);
  if (it != stock.end()) return it->second;
  wgObject* o = MakeStock(which);
  if (!o) return nullptr;
  // Marked before it becomes a live handle: from then on DeleteObject does nothing to it and
  // wgLiveObjectCount leaves it out.
  o->stock = true;
  Objects().Add(o);
  stock[which] = o;
  return o;
}

// ---- Objects ---------------------------------------------------------------

namespace wgi {

void RegisterObject(wgObject* object) { Objects().Add(object); }

HDC__* Dc(HDC dc) {
  if (!dc) return nullptr;
  // The handle is compared by address and not followed, so a stale or made-up one simply yields
  // null. A hit in the slots saves the look into the set. Only live DCs are put there, so a miss
  // proves nothing and the set decides.
  if (LiveDcs().Find(dc)) return dc;
  if (!Dcs().count(dc)) return nullptr;
  LiveDcs().Put(dc, true);
  return dc;
}

// The kind check is what makes the callers' static_cast to the concrete type valid: a pen handle
// passed where a font is wanted gives null.
wgObject* Obj(HGDIOBJ h, wgKind kind) {
  if (!h) return nullptr;
  wgObject* o = Objects().Find(h);
  return o && o->kind == kind ? o : nullptr;
}

}  // namespace wgi

namespace {
wgObject* AnyObj(HGDIOBJ h) {
  if (!h) return nullptr;
  return Objects().Find(h);
}

bool InState(const wgDCState& s, const wgObject* o) {
  return s.bitmap == o || s.palette == o || s.font == o || s.brush == o || s.pen == o;
}

// Goes through the current state of each DC and its saved ones, since RestoreDC can bring a saved
// object back into use.
bool IsSelected(const wgObject* o) {
  for (const HDC__* dc : Dcs()) {
    if (InState(dc->s, o)) return true;
    for (const wgDCState& s : dc->saved)
      if (InState(s, o)) return true;
  }
  return false;
}
}  // namespace

BOOL DeleteObject(HGDIOBJ object) {
  wgObject* o = AnyObj(object);
  // Icons and cursors are refused here; DestroyIcon deletes them.
  if (!o || o->kind == wgKind::Icon) return 0;
  if (o->stock) return 1;  // deleting a stock object is harmless and does nothing
  // An object in use stays, because the DC state holds a bare pointer that would be left dangling.
  // Regions are not refused: a DC keeps a copy of its clip region, not the handle.
  if (IsSelected(o)) return 0;
  // The handle leaves the table first, so that the address is not accepted after the memory is
  // freed.
  Objects().Erase(object);
  delete o;
  return 1;
}

DWORD GetObjectType(HGDIOBJ object) {
  // DCs are tried first because they are not in the object table, and AnyObj would not find them.
  if (wgi::Dc(static_cast<HDC>(object)) && Dcs().count(static_cast<const HDC__*>(object)))
    return static_cast<const HDC__*>(object)->kind == HDC__::Kind::Memory ? OBJ_MEMDC : OBJ_DC;
  wgObject* o = AnyObj(object);
  if (!o || o->kind == wgKind::Icon) return 0;
  // The wgKind values for these kinds equal the OBJ_ constants (pen 1, brush 2, palette 5, font 6,
  // bitmap 7, region 8), so the number is passed on as it is. Changing the enum would change this
  // answer.
  return static_cast<DWORD>(o->kind);
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
  wgObject* o = AnyObj(object);
  if (!o) return 0;
  // With no buffer the answer is the size needed. Otherwise at most size bytes are copied, cutting
  // the structure short if need be, and the number copied is returned.
  auto put = [&](const void* data, int n) {
    if (!buffer) return n;
    int m = std::min(n, size);
    if (m <= 0) return 0;
    std::memcpy(buffer, data, static_cast<std::size_t>(m));
    return m;
  };
  switch (o->kind) {
    case wgKind::Bitmap: {
      auto* b = static_cast<wgBitmapObj*>(o);
      BITMAP bm;
      bm.bmWidth = b->width;
      bm.bmHeight = b->height;
      bm.bmBitsPixel = b->mono ? 1 : 32;
      // Rows of a monochrome bitmap are padded to 16-bit words: a width of 17 gives (17 + 15) / 16
      // * 2 = 4 bytes.
      bm.bmWidthBytes = b->mono ? (b->width + 15) / 16 * 2 : b->width * 4;
      return put(&bm, sizeof bm);
    }
    case wgKind::Font:
      return put(&static_cast<wgFontObj*>(o)->lf, sizeof(LOGFONT));
    case wgKind::Pen: {
      auto* p = static_cast<wgPenObj*>(o);
      LOGPEN lp;
      lp.lopnStyle = p->style;
      lp.lopnWidth.x = p->width;
      lp.lopnColor = p->colour;
      return put(&lp, sizeof lp);
    }
    case wgKind::Brush: {
      auto* b = static_cast<HBRUSH__*>(o);
      LOGBRUSH lb;
      lb.lbStyle = b->style;
      // A system-colour brush reports the colour as it is now, since its own colour field is not
      // kept up.
      lb.lbColor = b->sysColour >= 0 ? GetSysColor(b->sysColour) : b->colour;
      return put(&lb, sizeof lb);
    }
    case wgKind::Palette: {
      // A palette answers with its number of entries as a WORD, not with the entries;
      // GetPaletteEntries reads those.
      WORD n = static_cast<WORD>(static_cast<wgPaletteObj*>(o)->entries.size());
      return put(&n, sizeof n);
    }
    default:
      return 0;
  }
}

int wgLiveObjectCount() {
  // DCs are counted along with the objects. Stock objects are left out, and so are window stores
  // and the two built-in bitmaps, which carry the stock mark as well.
  int n = static_cast<int>(Dcs().size());
  for (const auto& [h, o] : Objects().All())
    if (!o->stock) ++n;
  return n;
}

// ---- Pens and brushes -----------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* b = Register(new HBRUSH__);
  b->colour = colour;
  return b;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  // A bitmap not drawn on yet holds no pixels, or just some rows, so they are made before the copy
  // below.
  auto* bm = wgi::Ready(static_cast<wgBitmapObj*>(wgi::Obj(bitmap, wgKind::Bitmap)));
  if (!bm || bm->width <= 0 || bm->height <= 0) return nullptr;
  auto* b = Register(new HBRUSH__);
  b->style = BS_PATTERN;
  b->pattern = std::make_shared<wgPattern>();
  b->pattern->width = bm->width;
  b->pattern->height = bm->height;
  b->pattern->mono = bm->mono;
  // The brush keeps its own copy of the pixels, so the bitmap can be drawn on or deleted
  // afterwards without changing the brush.
  b->pattern->px.assign(bm->px.begin(), bm->px.end());
  return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  if (brush->lbStyle == BS_NULL) {
    auto* b = Register(new HBRUSH__);
    b->style = BS_NULL;
    return b;
  }
  if (brush->lbStyle == BS_SOLID) return CreateSolidBrush(brush->lbColor);
  return nullptr;
}

HPEN CreatePen(UINT style, int width, COLORREF colour) {
  if (style > PS_INSIDEFRAME) return nullptr;
  auto* p = Register(new wgPenObj);
  p->style = style;
  // A width of 0 or less becomes 1, so a pen made here is at least one pixel wide.
  p->width = std::max(1, width);
  p->colour = colour;
  return p;
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  return pen ? CreatePen(pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

// ---- Palettes ---------------------------------------------------------------

namespace {
wgPaletteObj* Pal(HPALETTE h) { return static_cast<wgPaletteObj*>(wgi::Obj(h, wgKind::Palette)); }
}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  // An empty palette is refused. Resolve and DibColours fall back to entry 0 for an index out of
  // range, which needs a palette to have at least one entry.
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
      palette->palNumEntries > 1024)
    return nullptr;
  auto* p = Register(new wgPaletteObj);
  // The entries follow the header as an array longer than its declaration.
  const PALETTEENTRY* e = palette->palPalEntry;
  p->entries.assign(e, e + palette->palNumEntries);
  return p;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  wgPaletteObj* p = Pal(palette);
  if (!p) return 0;
  UINT size = static_cast<UINT>(p->entries.size());
  // Without a buffer the call reports how many entries there are, and start and count are ignored.
  if (!entries) return size;
  if (start >= size) return 0;
  // Written as size - start, which cannot wrap because start < size here; start + count could.
  // With 20 entries, start 18 and count 5, two are copied.
  UINT n = std::min(count, size - start);
  std::copy_n(p->entries.begin() + start, n, entries);
  return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  wgPaletteObj* p = Pal(palette);
  // The default palette is shared by the DCs that have no other one, so as a stock object it
  // cannot be changed.
  if (!p || !entries || p->stock) return 0;
  UINT size = static_cast<UINT>(p->entries.size());
  if (start >= size) return 0;
  UINT n = std::min(count, size - start);
  std::copy_n(entries, n, p->entries.begin() + start);
  return n;
}

namespace {
// Finds the entry with the smallest squared distance in red, green and blue. On a tie the lowest
// index wins, as a later entry must be strictly nearer; an exact match ends the search.
UINT Nearest(const std::vector<PALETTEENTRY>& entries, COLORREF colour) {
  int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  UINT best = 0;
  // Negative means nothing has been compared yet, so the first entry is taken whatever its
  // distance.
  long bestDist = -1;
  for (UINT i = 0; i < entries.size(); ++i) {
    long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || d < bestDist) {
      best = i;
      bestDist = d;
      if (d == 0) break;
    }
  }
  return best;
}

const std::vector<PALETTEENTRY>& DcPalette(const HDC__* dc) {
  // A null DC, or one whose palette handle does not resolve, gets the default palette.
  // ResetSurface uses this when it resolves a colour without a DC.
  wgPaletteObj* p = dc ? Pal(dc->s.palette) : nullptr;
  if (!p) p = Pal(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
  return p->entries;
}
}  // namespace

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  wgPaletteObj* p = Pal(palette);
  if (!p) return CLR_INVALID;
  // A top byte of 1 marks a palette index, held in the low 16 bits, and not a colour. It is
  // returned as it stands if the palette has that entry, else 0.
  if ((colour >> 24) == 1) {
    UINT index = colour & 0xFFFF;
    return index < p->entries.size() ? index : 0;
  }
  return Nearest(p->entries, colour & 0xFFFFFF);
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL /*forceBackground*/) {
  HDC__* d = wgi::Dc(dc);
  if (!d || !Pal(palette)) return nullptr;
  // The DC keeps the bare handle, which is why DeleteObject refuses a palette while it is
  // selected.
  HPALETTE old = d->s.palette ? d->s.palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  d->s.palette = palette;
  return old;
}

UINT RealizePalette(HDC dc) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return static_cast<UINT>(-1);
  // No entries are mapped to hardware here; the answer is the number of entries in the DC's
  // palette.
  return static_cast<UINT>(DcPalette(d).size());
}

COLORREF GetNearestColor(HDC dc, COLORREF colour) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return CLR_INVALID;
  std::uint32_t px = wgi::Resolve(d, colour);
  // Only the kind of surface matters, so the raw one is asked for and its pixels stay unmade. On a
  // monochrome surface the nearest colour is black or white.
  wgBitmapObj* s = wgi::RawSurface(d);
  if (s && s->mono) px = wgi::ToMono(px);
  // Pixels hold red in bits 16 to 23 while a COLORREF holds it in the low byte, hence the
  // reordering.
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

namespace wgi {

namespace {
// Sizes px for the bitmap without writing it (reusing what it holds).
void Allocate(wgBitmapObj* b) {
  const std::size_t n = static_cast<std::size_t>(b->width) * static_cast<std::size_t>(b->height);
  // When the old memory is too small, a new buffer is swapped in instead of growing the old one,
  // which would copy pixels that are about to be written over or count as unmade.
  if (b->px.capacity() < n) {
    wgPixels fresh;
    fresh.resize(n);
    b->px.swap(fresh);
  } else {
    b->px.resize(n);
  }
}

// Stores shorter than this are made whole at once.
constexpr int kLazyRows = 8;
}  // namespace

// Brings the bitmap to the state where px can be read anywhere. A blank one is filled throughout;
// a partly made one gets just its missing rows, so rows already drawn on keep their content.
void MakePixels(wgBitmapObj* b) {
  if (b->blank) {
    Allocate(b);
    std::fill(b->px.begin(), b->px.end(), b->blankColour);
    b->blank = false;
  } else if (b->unmade > 0) {
    const std::size_t w = static_cast<std::size_t>(b->width);
    for (int y = 0; y < b->height; ++y)
      if (!b->made[static_cast<std::size_t>(y)]) std::fill_n(b->px.data() + static_cast<std::size_t>(y) * w, w, b->blankColour);
  }
  b->made.clear();
  b->unmade = 0;
}

void MakeRows(wgBitmapObj* b, const std::vector<RECT>& pieces, bool covered) {
  // The common case of a finished bitmap leaves here at once. With no pieces nothing will be
  // drawn, so a blank bitmap can stay blank.
  if (!b || pieces.empty() || Whole(b)) return;
  // For monochrome or very low bitmaps the row bookkeeping is skipped and everything is made.
  if (b->mono || b->height < kLazyRows) {
    MakePixels(b);
    return;
  }
  if (b->blank) {
    // First partial use: the memory is there, but no row counts as made. Clearing blank moves the
    // bitmap to the state that made and unmade describe, and later calls then go on from it.
    Allocate(b);
    b->made.assign(static_cast<std::size_t>(b->height), 0);
    b->unmade = b->height;
    b->blank = false;
  }
  // Pieces side by side on a row are filled whole (their union is not
  // worked out).
  const bool leaveInside = covered && pieces.size() == 1;
  const std::size_t w = static_cast<std::size_t>(b->width);
  for (const RECT& r : pieces) {
    // Pieces are clamped to the bitmap, so one reaching beyond it cannot index past made or px.
    const int top = std::max(0, static_cast<int>(r.top));
    const int bottom = std::min(b->height, static_cast<int>(r.bottom));
    const int left = std::clamp(static_cast<int>(r.left), 0, b->width);
    const int right = std::clamp(static_cast<int>(r.right), left, b->width);
    for (int y = top; y < bottom; ++y) {
      std::uint8_t& made = b->made[static_cast<std::size_t>(y)];
      // A made row may already hold drawing; filling it again would wipe that out.
      if (made) continue;
      std::uint32_t* row = b->px.data() + static_cast<std::size_t>(y) * w;
      if (leaveInside) {
        // Fills what lies left and right of the piece. In a row 100 wide with a piece from 20 to
        // 60, columns 0 to 19 and 60 to 99 are written. The row then counts as made, so a caller
        // passing covered must write columns 20 to 59 itself.
        std::fill(row, row + left, b->blankColour);
        std::fill(row + right, row + w, b->blankColour);
      } else {
        std::fill_n(row, w, b->blankColour);
      }
      made = 1;
      --b->unmade;
    }
  }
  // An empty list together with unmade at 0 is the finished state that Whole and Ready test for.
  if (b->unmade == 0) b->made.clear();
}

std::uint32_t Resolve(const HDC__* dc, COLORREF colour) {
  if ((colour >> 24) == 1) {
    // The low 16 bits select an entry in the DC's palette; an index past its end takes entry 0.
    const auto& entries = DcPalette(dc);
    UINT index = colour & 0xFFFF;
    const PALETTEENTRY& e = entries[index < entries.size() ? index : 0];
    return 0xFF000000u | static_cast<std::uint32_t>(e.peRed) << 16 | e.peGreen << 8 | e.peBlue;
  }
  // Plain and palette-relative colours draw as they are on a true-colour
  // surface.
  return 0xFF000000u | static_cast<std::uint32_t>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 |
         GetBValue(colour);
}

std::uint32_t ToMono(std::uint32_t px) {
  int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  // Weighted brightness against the middle of the scale, in hundredths. Grey 128 gives 12800 and
  // turns white, grey 127 gives 12700 and turns black; pure green (15045) is white, pure red
  // (7650) black.
  return r * 30 + g * 59 + b * 11 >= 128 * 100 ? 0xFFFFFFFFu : 0xFF000000u;
}

}  // namespace wgi

// ---- Bitmaps --------------------------------------------------------------

namespace {
// A bitmap by its handle, its pixels made; RawBmp leaves them unmade.
wgBitmapObj* RawBmp(HBITMAP h) { return static_cast<wgBitmapObj*>(wgi::Obj(h, wgKind::Bitmap)); }
wgBitmapObj* Bmp(HBITMAP h) { return wgi::Ready(RawBmp(h)); }

constexpr long kMaxPixels = 64L * 1024 * 1024;

// A new bitmap, black, whose pixels are made on its first use; `recycled`
// is memory it may reuse for them.
wgBitmapObj* NewBitmap(int width, int height, bool mono, wgPixels recycled = {}) {
  // The product is formed in long before it is compared with the limit. A zero width or height is
  // accepted and gives a bitmap without pixels.
  if (width < 0 || height < 0 || static_cast<long>(width) * height > kMaxPixels) return nullptr;
  auto* b = new wgBitmapObj;
  b->width = width;
  b->height = height;
  b->mono = mono;
  // The recycled memory is taken for its capacity; its old contents do not show, because blank is
  // set and the pixels are filled before use.
  b->px = std::move(recycled);
  b->blank = true;
  b->blankColour = 0xFF000000u;
  return Register(b);
}

// Bytes per row in the packed form that SetBitmapBits and GetBitmapBits exchange: 16-bit padded
// bits for monochrome, 4 bytes a pixel otherwise.
long RowBytes(const wgBitmapObj* b) { return b->mono ? (b->width + 15) / 16 * 2 : b->width * 4L; }
}  // namespace

long SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  wgBitmapObj* b = Bmp(bitmap);
  if (!b || !bits) return 0;
  const auto* p = static_cast<const std::uint8_t*>(bits);
  long rowBytes = RowBytes(b);
  // Only whole rows are taken; bytes left over at the end are ignored. With 40-byte rows, a size
  // of 100 sets two rows and 80 is returned. The max avoids dividing by zero for a bitmap of zero
  // width.
  long rows = std::min<long>(b->height, static_cast<long>(size) / std::max(1L, rowBytes));
  for (long y = 0; y < rows; ++y) {
    const std::uint8_t* row = p + y * rowBytes;
    std::uint32_t* out = &b->px[static_cast<std::size_t>(y) * b->width];
    if (b->mono) {
      // The highest bit of a byte is its leftmost pixel, and a set bit is white. Pixel 10 is bit 5
      // of byte 1.
      for (int x = 0; x < b->width; ++x) out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
    } else {
      // Each pixel is a little-endian 0x00RRGGBB word, the store's own
      // layout once opaque: one pass of whole words, which the compiler
      // makes vector code (a video frame arrives this way).
      const int width = b->width;  // kept apart: the pixels may alias the int
      for (int x = 0; x < width; ++x) {
        std::uint32_t word;
        std::memcpy(&word, row + static_cast<std::size_t>(x) * 4, 4);
        out[x] = word | 0xFF000000u;
      }
    }
  }
  return rows * rowBytes;
}

long GetBitmapBits(HBITMAP bitmap, long size, void* bits) {
  wgBitmapObj* b = Bmp(bitmap);
  if (!b || !bits || size <= 0) return 0;
  auto* p = static_cast<std::uint8_t*>(bits);
  long rowBytes = RowBytes(b);
  long rows = std::min<long>(b->height, size / std::max(1L, rowBytes));
  for (long y = 0; y < rows; ++y) {
    std::uint8_t* row = p + y * rowBytes;
    // Clearing first lets the monochrome loop just set bits, and leaves the row padding and the
    // fourth byte of each 32-bit pixel at zero.
    std::memset(row, 0, static_cast<std::size_t>(rowBytes));
    const std::uint32_t* in = &b->px[static_cast<std::size_t>(y) * b->width];
    for (int x = 0; x < b->width; ++x) {
      if (b->mono) {
        // Pixels are white or black here, so anything but zero below the alpha byte is a set bit.
        if (in[x] & 0xFFFFFF) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      } else {
        row[x * 4] = in[x] & 0xFF;
        row[x * 4 + 1] = (in[x] >> 8) & 0xFF;
        row[x * 4 + 2] = (in[x] >> 16) & 0xFF;
      }
    }
  }
  return rows * rowBytes;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1) return nullptr;
  wgBitmapObj* b = NewBitmap(width, height, bitsPerPixel == 1);
  if (b && bits) SetBitmapBits(b, static_cast<DWORD>(RowBytes(b) * height), bits);
  return b;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return nullptr;
  // The new bitmap follows the surface of the DC. A fresh memory DC holds the 1 by 1 monochrome
  // bitmap, so asking with one gives a monochrome bitmap.
  wgBitmapObj* s = wgi::RawSurface(d);
  return NewBitmap(width, height, s && s->mono);
}

std::size_t DibImageSize(const BITMAPINFOHEADER& h) {
  // Returns 0 for a header that is not handled, which callers take as failure. INT32_MIN is
  // refused because its negation does not fit an int, and the height is negated in several places.
  if (h.biSize < 40 || h.biPlanes != 1 || h.biCompression != BI_RGB || h.biWidth <= 0 ||
      h.biHeight == 0 || h.biHeight == INT32_MIN)
    return 0;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  long long rows = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  if (static_cast<long long>(h.biWidth) * rows > kMaxPixels) return 0;
  // Rows are padded to 4 bytes: width 5 at 24 bits is 120 bits, (120 + 31) / 32 * 4 = 16 bytes.
  long long stride = (static_cast<long long>(h.biWidth) * bpp + 31) / 32 * 4;
  return static_cast<std::size_t>(stride * rows);
}

int DibColourCount(const BITMAPINFOHEADER& h) {
  // Formats above 8 bits carry colours in their pixels, so there is no table to read.
  if (h.biBitCount > 8) return 0;
  int full = 1 << h.biBitCount;
  // A biClrUsed of 0, or one not below the full table, means the full size: at 4 bits, 0 gives 16
  // and 10 gives 10.
  return h.biClrUsed && h.biClrUsed < static_cast<DWORD>(full) ? static_cast<int>(h.biClrUsed) : full;
}

namespace wgi {
bool DibRowsToPixels(const BITMAPINFOHEADER& h, const RGBQUAD* colours, int colourCount, const void* bits,
                     std::size_t bitsSize, std::uint32_t* out, int first, int last, std::uint32_t alpha) {
  // The header is checked and the buffer must hold the whole image, even when just some rows are
  // wanted, since the rows are found by their offset from its start.
  std::size_t need = DibImageSize(h);
  if (!need || !bits || bitsSize < need || !out) return false;
  int bpp = h.biBitCount;
  if (bpp <= 8 && (!colours || colourCount <= 0)) return false;
  int w = h.biWidth;
  int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  std::size_t stride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
  const auto* base = static_cast<const std::uint8_t*>(bits);
  // The range is cut to the image; if nothing is left, the loop does not run and the call still
  // succeeds.
  first = std::max(first, 0);
  last = std::min(last, rows);
  // Indexed pixels through a table of their colours (an index past the
  // table's end takes its first colour).
  std::uint32_t table[256];
  if (bpp <= 8) {
    // All 256 entries are filled, whatever the depth, so the loops below can use a pixel's value
    // as an index without a check.
    for (int index = 0; index < 256; ++index) {
      const RGBQUAD& q = colours[index < colourCount ? index : 0];
      table[index] = (static_cast<std::uint32_t>(q.rgbRed) << 16 | q.rgbGreen << 8 | q.rgbBlue) | alpha;
    }
  }
  for (int y = first; y < last; ++y) {
    // A positive height means the bottom row is stored first. With 4 rows, output row 0 comes from
    // stored row 3; a negative height is stored top first.
    int srcRow = h.biHeight < 0 ? y : rows - 1 - y;
    const std::uint8_t* row = base + stride * static_cast<std::size_t>(srcRow);
    std::uint32_t* o = out + static_cast<std::size_t>(y) * w;
    if (bpp == 8) {
      for (int x = 0; x < w; ++x) o[x] = table[row[x]];
    } else if (bpp == 4) {
      // Two pixels share a byte, the left one in its high half.
      for (int x = 0; x < w; ++x) o[x] = table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
    } else if (bpp == 1) {
      for (int x = 0; x < w; ++x) o[x] = table[(row[x / 8] >> (7 - x % 8)) & 1];
    } else {
      const int step = bpp / 8;
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* q = row + x * step;
        // The bytes are stored blue, green, red; a fourth byte, at 32 bits, is passed over.
        o[x] = (static_cast<std::uint32_t>(q[2]) << 16 | q[1] << 8 | q[0]) | alpha;
      }
    }
  }
  return true;
}
}  // namespace wgi

bool wgDibToPixels(const BITMAPINFOHEADER& h, const RGBQUAD* colours, int colourCount,
                   const void* bits, std::size_t bitsSize, std::uint32_t* out) {
  return wgi::DibRowsToPixels(h, colours, colourCount, bits, bitsSize, out, 0, h.biHeight < 0 ? -h.biHeight : h.biHeight,
                              0);
}

namespace wgi {
// The colour table of a DIB as RGB, with DIB_PAL_COLORS indices looked up in
// the DC's palette.
std::vector<RGBQUAD> DibColours(const HDC__* dc, const BITMAPINFO* info, UINT usage) {
  int n = DibColourCount(info->bmiHeader);
  std::vector<RGBQUAD> out(static_cast<std::size_t>(n));
  if (usage == DIB_PAL_COLORS) {
    // With this usage the table is an array of 16-bit palette indices in place of colours, so the
    // same memory is read as another type.
    const auto* idx = reinterpret_cast<const std::uint16_t*>(info->bmiColors);
    const auto& entries = DcPalette(dc);
    for (int i = 0; i < n; ++i) {
      const PALETTEENTRY& e = entries[idx[i] < entries.size() ? idx[i] : 0];
      out[static_cast<std::size_t>(i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
  } else {
    std::copy_n(info->bmiColors, n, out.begin());
  }
  return out;
}
}  // namespace wgi

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  // A null result is not refused: the DC serves just to look up palette indices, and without one
  // the default palette is used.
  HDC__* d = wgi::Dc(dc);
  if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN)
    return nullptr;
  int w = header->biWidth;
  int h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // Without CBM_INIT the bits are not read and a blank bitmap of the given size is returned.
  if (!(init & CBM_INIT)) return NewBitmap(w, h, false);
  if (!info || !bits || !DibImageSize(info->bmiHeader)) return nullptr;
  std::vector<RGBQUAD> colours = wgi::DibColours(d, info, usage);
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
  const BITMAPINFOHEADER& ih = info->bmiHeader;
  // The size is given twice, in header and in info. They must agree, as px is sized by the first
  // and filled by the second.
  if (ih.biWidth != w || (ih.biHeight < 0 ? -ih.biHeight : ih.biHeight) != h) return nullptr;
  if (!wgDibToPixels(ih, colours.data(), static_cast<int>(colours.size()), bits, DibImageSize(ih),
                     px.data()))
    return nullptr;
  wgBitmapObj* b = wgi::Ready(NewBitmap(w, h, false));
  if (!b) return nullptr;
  // wgDibToPixels leaves the top byte 0, while a bitmap's pixels are stored opaque.
  for (std::size_t i = 0; i < px.size(); ++i) b->px[i] = 0xFF000000u | px[i];
  return b;
}

COLORREF wgGetBitmapPixel(HBITMAP bitmap, int x, int y) {
  wgBitmapObj* b = Bmp(bitmap);
  if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return CLR_INVALID;
  std::uint32_t p = b->px[static_cast<std::size_t>(y) * b->width + x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool wgTakeBitmapPixels(HBITMAP bitmap, wgPixels* pixels, int* width, int* height) {
  // The pixels are made first, so the taker gets a full image even from a bitmap not drawn on yet.
  wgBitmapObj* b = Bmp(bitmap);
  if (!b || !pixels) return false;
  *pixels = std::move(b->px);
  if (width) *width = b->width;
  if (height) *height = b->height;
  // What is left is blank again: a later use makes its pixels anew.
  b->px = {};
  // The handle stays valid and keeps its size; its next use gives black pixels.
  b->blank = true;
  b->blankColour = 0xFF000000u;
  return true;
}

std::uint32_t* wgBitmapPixels(HBITMAP bitmap, int* width, int* height, bool* monochrome) {
  // The pixels are made first, so callers can read or write anywhere through the pointer. It
  // points into the bitmap's own storage and must not be used after the bitmap is deleted or its
  // pixels are taken.
  wgBitmapObj* b = Bmp(bitmap);
  if (!b) return nullptr;
  if (width) *width = b->width;
  if (height) *height = b->height;
  if (monochrome) *monochrome = b->mono;
  return b->px.data();
}

// ---- Icons ----------------------------------------------------------------

HICON wgCreateIcon(int width, int height, const std::uint32_t* image, const std::uint8_t* mask,
                   POINT hotspot, bool cursor) {
  if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || !image || !mask) return nullptr;
  // A cursor is created as the derived type, which is what makes the downcast in wgCursorOfIcon
  // valid. The cursor flag set below is how the two are told apart later, so it must match the
  // type made here.
  HICON__* icon = cursor ? Register(new HCURSOR__) : Register(new HICON__);
  icon->width = width;
  icon->height = height;
  icon->hotspot = hotspot;
  icon->cursor = cursor;
  std::size_t n = static_cast<std::size_t>(width) * height;
  // image and mask must hold width * height elements each. Both are copied, so the caller keeps
  // its buffers.
  icon->image.assign(image, image + n);
  icon->mask.assign(mask, mask + n);
  return icon;
}

BOOL DestroyIcon(HICON icon) {
  wgObject* o = wgi::Obj(icon, wgKind::Icon);
  // A handle already destroyed, or of another kind, is refused with 0 instead of being deleted
  // again.
  if (!o) return 0;
  Objects().Erase(icon);
  delete o;
  return 1;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(wgIconOfCursor(cursor)); }

HICON wgIconOfCursor(HCURSOR cursor) {
  auto* icon = static_cast<HICON__*>(wgi::Obj(static_cast<HICON__*>(cursor), wgKind::Icon));
  return icon && icon->cursor ? icon : nullptr;
}

HCURSOR wgCursorOfIcon(HICON icon) {
  auto* i = static_cast<HICON__*>(wgi::Obj(icon, wgKind::Icon));
  // An icon that was not made as a cursor gives null, as it is not an HCURSOR__ object.
  return i && i->cursor ? static_cast<HCURSOR__*>(i) : nullptr;
}

bool wgGetIconInfo(HICON icon, SIZE* size, POINT* hotspot, bool* cursor) {
  auto* i = static_cast<HICON__*>(wgi::Obj(icon, wgKind::Icon));
  if (!i) return false;
  if (size) *size = SIZE{i->width, i->height};
  if (hotspot) *hotspot = i->hotspot;
  if (cursor) *cursor = i->cursor;
  return true;
}

bool wgGetIconImage(HICON icon, std::vector<std::uint32_t>* image, std::vector<std::uint8_t>* mask) {
  auto* i = static_cast<HICON__*>(wgi::Obj(icon, wgKind::Icon));
  if (!i) return false;
  if (image) *image = i->image;
  if (mask) *mask = i->mask;
  return true;
}

// Records where the image came from; wgGetImageId reads it back. It does not touch the picture.
bool wgSetImageId(HICON icon, std::uint16_t id, bool standard) {
  auto* i = static_cast<HICON__*>(wgi::Obj(icon, wgKind::Icon));
  if (!i) return false;
  i->resourceId = id;
  i->standard = standard;
  return true;
}

bool wgGetImageId(HICON icon, std::uint16_t* id, bool* standard) {
  auto* i = static_cast<HICON__*>(wgi::Obj(icon, wgKind::Icon));
  if (!i) return false;
  if (id) *id = i->resourceId;
  if (standard) *standard = i->standard;
  return true;
}

// ---- Device contexts --------------------------------------------------------

namespace {

// The stores of the client areas by window; FrameSurfaces holds those of whole windows. A window
// DC keeps its window and not its store, so it finds the current store even after this map was
// given a new one.
std::map<HWND, wgBitmapObj*>& WindowSurfaces() {
  static auto* surfaces = new std::map<HWND, wgBitmapObj*>;
  return *surfaces;
}

std::map<HWND, wgBitmapObj*>& FrameSurfaces() {
  static auto* surfaces = new std::map<HWND, wgBitmapObj*>;
  return *surfaces;
}

// Replaces the store of a window in the map (none for a zero size). The
// new store, in the window colour, reuses the memory of the one it
// replaces, and its pixels are made when it is first drawn or shown.
bool ResetSurface(std::map<HWND, wgBitmapObj*>& map, HWND hwnd, int width, int height) {
  wgPixels recycled;
  auto it = map.find(hwnd);
  if (it != map.end()) {
    // The pixel memory is saved before the old store is taken out of the table and deleted.
    recycled = std::move(it->second->px);
    Objects().Erase(it->second);
    delete it->second;
    map.erase(it);
  }
  // With no window or no area the old store is gone and none takes its place. That counts as
  // success, so callers that need a store have to look for it afterwards.
  if (!hwnd || width <= 0 || height <= 0) return true;
  wgBitmapObj* b = NewBitmap(width, height, false, std::move(recycled));
  if (!b) return false;
  // The mark stops DeleteObject from freeing a store that the map still points to, if its handle
  // gets there.
  b->stock = true;  // owned by the window
  b->blankColour = 0xFF000000u | wgi::Resolve(nullptr, GetSysColor(COLOR_WINDOW));
  map[hwnd] = b;
  return true;
}

// The store of the map at the size asked for, made or remade as needed.
bool SizeSurface(std::map<HWND, wgBitmapObj*>& map, HWND hwnd, int width, int height) {
  auto it = map.find(hwnd);
  // At the right size the store is kept with its picture; ResetSurface would start it blank.
  if (it != map.end() && it->second->width == width && it->second->height == height) return true;
  return ResetSurface(map, hwnd, width, height);
}

wgBitmapObj* ScreenSurface() {
  static wgBitmapObj* screen = [] {
    // One bitmap of fixed size stands for the screen, shared by the screen DCs. HORZRES and
    // VERTRES report its 1024 and 768.
    wgBitmapObj* s = NewBitmap(1024, 768, false);
    s->stock = true;
    return s;
  }();
  return screen;
}

void DefaultState(wgDCState* s) {
  *s = wgDCState{};
  // The starting objects are stock ones, so they can be selected in many DCs at once and
  // DeleteObject does not free them.
  s->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  s->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  s->pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  s->palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
}

// A memory DC starts with this 1 by 1 bitmap, so it has a surface before one is selected. The one
// instance serves them all; as a stock object its selectedIn stays null.
wgBitmapObj* DefaultMonoBitmap() {
  static wgBitmapObj* one = [] {
    wgBitmapObj* b = NewBitmap(1, 1, true);
    b->stock = true;
    return b;
  }();
  return one;
}

HDC NewDC(HDC__::Kind kind, HWND hwnd) {
  auto* dc = new HDC__;
  dc->kind = kind;
  dc->hwnd = hwnd;
  DefaultState(&dc->s);
  if (kind == HDC__::Kind::Memory) dc->s.bitmap = DefaultMonoBitmap();
  // Until it is in the set, wgi::Dc does not accept the DC.
  Dcs().insert(dc);
  return dc;
}

}  // namespace

namespace wgi {
wgBitmapObj* RawSurface(HDC__* dc) {
  if (!dc) return nullptr;
  switch (dc->kind) {
    case HDC__::Kind::Memory:
      // Goes through the table, so a handle that is no longer a live bitmap gives null.
      return static_cast<wgBitmapObj*>(wgi::Obj(dc->s.bitmap, wgKind::Bitmap));
    case HDC__::Kind::Window: {
      // Looked up anew at each call, since a resize replaces the store while a DC may be open.
      auto it = WindowSurfaces().find(dc->hwnd);
      return it == WindowSurfaces().end() ? nullptr : it->second;
    }
    case HDC__::Kind::WholeWindow: {
      auto it = FrameSurfaces().find(dc->hwnd);
      return it == FrameSurfaces().end() ? nullptr : it->second;
    }
    default:
      return ScreenSurface();
  }
}

wgBitmapObj* Surface(HDC__* dc) { return Ready(RawSurface(dc)); }

POINT ToDevice(const HDC__* dc, int x, int y) {
  // Window origin off, viewport origin on. With a window origin of 10 and a viewport origin of 3,
  // x = 15 lands on 8. There is no scaling; DPtoLP is the exact reverse.
  return POINT{x - dc->s.winOrg.x + dc->s.vpOrg.x, y - dc->s.winOrg.y + dc->s.vpOrg.y};
}

std::vector<RECT> ClipPieces(const HDC__* dc, const wgBitmapObj* surface, const RECT& bounds) {
  // The visible pieces are worked out first; a drawing clipped away entirely marks nothing as
  // changed.
  std::vector<RECT> out = VisiblePieces(dc, surface, bounds);
  // Drawing on a window's store changes the picture of its top-level window.
  if (out.empty() || !dc->hwnd || (dc->kind != HDC__::Kind::Window && dc->kind != HDC__::Kind::WholeWindow))
    return out;
  // The pieces are joined into one box, so the reported change can be larger than what is drawn.
  // Device coordinates start at the client corner or at the window corner, hence the two ways of
  // finding the origin that moves the box to the screen.
  RECT touched = out.front();
  for (const RECT& r : out) UnionRect(&touched, &touched, &r);
  POINT origin{0, 0};
  if (dc->kind == HDC__::Kind::Window) {
    ClientToScreen(dc->hwnd, &origin);
  } else {
    RECT wr{};
    GetWindowRect(dc->hwnd, &wr);
    origin = POINT{wr.left, wr.top};
  }
  OffsetRect(&touched, origin.x, origin.y);
  wcInvalidatePicture(dc->hwnd, &touched);
  return out;
}

std::vector<RECT> VisiblePieces(const HDC__* dc, const wgBitmapObj* surface, const RECT& bounds) {
  std::vector<RECT> out;
  if (!surface) return out;
  // The bounds are first cut to the surface, so the returned pieces lie inside the bitmap and can
  // be used to index its pixels.
  RECT full{0, 0, surface->width, surface->height};
  RECT b;
  if (!IntersectRect(&b, &bounds, &full)) return out;
  // No clip region means the whole surface may be drawn on. That differs from a clip region
  // without rectangles, which lets nothing through.
  if (!dc->s.clip) {
    out.push_back(b);
    return out;
  }
  for (const RECT& r : dc->s.clip->rects) {
    RECT i;
    if (IntersectRect(&i, &r, &b)) out.push_back(i);
  }
  return out;
}
}  // namespace wgi

bool wgSetWindowSurface(HWND hwnd, int width, int height) {
  return ResetSurface(WindowSurfaces(), hwnd, width, height);
}

bool wgSetFrameSurface(HWND hwnd, int width, int height) { return ResetSurface(FrameSurfaces(), hwnd, width, height); }

HBITMAP wgGetFrameSurface(HWND hwnd) {
  auto it = FrameSurfaces().find(hwnd);
  return it == FrameSurfaces().end() ? nullptr : it->second;
}

HDC wgGetWholeWindowDC(HWND hwnd) {
  RECT wr{};
  if (!hwnd || !GetWindowRect(hwnd, &wr)) return nullptr;
  // A store of another size is replaced by a blank one, and its old picture is lost.
  if (!SizeSurface(FrameSurfaces(), hwnd, wr.right - wr.left, wr.bottom - wr.top)) return nullptr;
  // A window of zero size gets no store and yet SizeSurface succeeds, so the map is looked at
  // again.
  if (!FrameSurfaces().count(hwnd)) return nullptr;
  return NewDC(HDC__::Kind::WholeWindow, hwnd);
}

HBITMAP wgGetWindowSurface(HWND hwnd) {
  auto it = WindowSurfaces().find(hwnd);
  return it == WindowSurfaces().end() ? nullptr : it->second;
}

// The pixels are made before the handle is given out; a null or dead DC gives null.
HBITMAP wgGetDCSurface(HDC dc) { return wgi::Surface(wgi::Dc(dc)); }

HDC wgGetDC(HWND hwnd) {
  // A null window means the screen. A window without a store gets no DC, and the store is not made
  // here: ClientDC does that.
  if (!hwnd) return NewDC(HDC__::Kind::Screen, nullptr);
  if (!WindowSurfaces().count(hwnd)) return nullptr;
  return NewDC(HDC__::Kind::Window, hwnd);
}

namespace {
// The client-area context of a window, its store first sized to the client
// area.
HDC ClientDC(HWND hwnd) {
  RECT rc{};
  if (hwnd && GetClientRect(hwnd, &rc)) {
    int width = rc.right - rc.left, height = rc.bottom - rc.top;
    // The size is read from the store itself: its pixels are not needed.
    HBITMAP store = wgGetWindowSurface(hwnd);
    // Replaces the store just when its size is off, so the picture survives from one DC to the
    // next. For an empty client area the store is dropped, and wgGetDC then returns null.
    if (!store || store->width != width || store->height != height) wgSetWindowSurface(hwnd, width, height);
  }
  return wgGetDC(hwnd);
}
}  // namespace

void wgInstallWindowDCs() {
  wcDCProvider provider;
  provider.get = [](HWND hwnd, bool wholeWindow) -> HDC {
    if (hwnd && wholeWindow) return wgGetWholeWindowDC(hwnd);
    return ClientDC(hwnd);
  };
  provider.paint = [](HWND hwnd, const std::vector<RECT>& update) -> HDC {
    HDC dc = ClientDC(hwnd);
    if (HDC__* d = wgi::Dc(dc)) {
      // The update rectangles become the clip region as they are. Client and device coordinates
      // agree here, as a new DC has both origins at 0. They must be disjoint like any region's,
      // since Set is not used to tidy them.
      d->s.clip.emplace();
      d->s.clip->rects = update;
    }
    return dc;
  };
  provider.release = [](HWND hwnd, HDC dc) { wgReleaseDC(hwnd, dc); };
  // Reports whether the background was erased: without a brush nothing is filled and the answer is
  // false.
  provider.erase = [](HWND, HDC dc, HBRUSH brush, const RECT& rc) {
    return brush != nullptr && FillRect(dc, &rc, brush) != 0;
  };
  provider.scroll = [](HWND hwnd, int dx, int dy, const RECT& area) {
    // Uses wgGetDC and not ClientDC, which could replace the store and lose the pixels about to be
    // moved.
    HDC dc = wgGetDC(hwnd);
    if (!dc) return;
    // The window's own pixels are copied by dx, dy. The strip left behind is not filled here.
    BitBlt(dc, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top, dc, area.left,
           area.top, SRCCOPY);
    wgReleaseDC(hwnd, dc);
  };
  provider.regionBox = [](HRGN region, RECT* box) { return GetRgnBox(region, box) != RGN_ERROR; };
  wcSetDCProvider(std::move(provider));
  // A window's stores go with it.
  (void)wcSetWindowGoneHook([](HWND hwnd) {
    // A size of 0 removes the store from the map and frees it.
    ResetSurface(WindowSurfaces(), hwnd, 0, 0);
    ResetSurface(FrameSurfaces(), hwnd, 0, 0);
  });
}

HDC wgGetPaintDC(HWND hwnd, const RECT* update) {
  if (!hwnd) return nullptr;
  HDC dc = wgGetDC(hwnd);
  // With an update rectangle the DC draws just inside it; with null it is not clipped.
  if (dc && update) {
    dc->s.clip.emplace();
    dc->s.clip->Set(*update);
  }
  return dc;
}

int wgReleaseDC(HWND /*hwnd*/, HDC dc) {
  HDC__* d = wgi::Dc(dc);
  // Memory DCs are refused; they end with DeleteDC.
  if (!d || d->kind == HDC__::Kind::Memory) return 0;
  ForgetDc(d);
  delete d;
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  // The given DC is checked but gives nothing to the new one, which starts in the default state.
  // Null is accepted.
  if (dc && !wgi::Dc(dc)) return nullptr;
  return NewDC(HDC__::Kind::Memory, nullptr);
}

HDC wgCreateDeviceDC(wgDevice device) {
  // A device DC is a memory DC with the callbacks attached: caps answers GetDeviceCaps first, and
  // gone is called when DeleteDC ends it.
  HDC dc = NewDC(HDC__::Kind::Memory, nullptr);
  dc->device = std::make_shared<wgDevice>(std::move(device));
  return dc;
}

BOOL DeleteDC(HDC dc) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  // Frees the bitmaps held in the current and saved states, so that another DC can select them.
  if (wgBitmapObj* b = RawBmp(d->s.bitmap)) b->selectedIn = nullptr;
  for (const wgDCState& saved : d->saved)
    if (wgBitmapObj* b = RawBmp(saved.bitmap); b && b->selectedIn == d) b->selectedIn = nullptr;
  // The device is taken out first, so that gone runs after the DC has been forgotten and deleted,
  // and the callback's own storage outlives the call.
  std::shared_ptr<wgDevice> device = std::move(d->device);
  ForgetDc(d);
  delete d;
  if (device && device->gone) device->gone();
  return 1;
}

int SaveDC(HDC dc) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  // The whole state is copied, clip region included. The result is the depth, counted from 1,
  // which RestoreDC takes.
  d->saved.push_back(d->s);
  return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  int n = static_cast<int>(d->saved.size());
  // Negative values count back from the last save: with three saved, -1 is level 3 and -3 is level
  // 1. Levels outside 1 to n are refused and leave the DC as it was.
  int level = saved < 0 ? n + saved + 1 : saved;
  if (level < 1 || level > n) return 0;
  HBITMAP oldBitmap = d->s.bitmap;
  d->s = d->saved[static_cast<std::size_t>(level - 1)];
  // The restored level goes too, along with those saved after it; restoring level 2 of 3 leaves
  // one.
  d->saved.resize(static_cast<std::size_t>(level - 1));
  // selectedIn must follow the bitmap the DC now draws on, or SelectObject would misjudge which DC
  // holds it.
  if (oldBitmap != d->s.bitmap) {
    if (wgBitmapObj* b = RawBmp(oldBitmap)) b->selectedIn = nullptr;
    if (wgBitmapObj* b = RawBmp(d->s.bitmap)) b->selectedIn = d;
  }
  return 1;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  HDC__* d = wgi::Dc(dc);
  wgObject* o = AnyObj(object);
  if (!d || !o) return nullptr;
  switch (o->kind) {
    case wgKind::Bitmap: {
      auto* b = static_cast<wgBitmapObj*>(o);
      // Other DCs draw on a window's store or on the screen, so a bitmap can be selected just into
      // a memory DC.
      if (d->kind != HDC__::Kind::Memory) return nullptr;
      // A bitmap belongs to one DC at a time; selecting it again into the same one is allowed.
      if (b->selectedIn && b->selectedIn != d) return nullptr;
      HBITMAP old = d->s.bitmap;
      if (wgBitmapObj* ob = RawBmp(old)) ob->selectedIn = nullptr;
      // A stock bitmap is not tied to a DC, so the shared default bitmap can be selected back into
      // several.
      b->selectedIn = b->stock ? nullptr : d;
      d->s.bitmap = b;
      // The clip region was set for the old bitmap's surface, so it is dropped with it.
      d->s.clip.reset();
      return old;
    }
    case wgKind::Font: {
      HGDIOBJ old = d->s.font;
      d->s.font = static_cast<HFONT>(o);
      return old;
    }
    case wgKind::Brush: {
      HGDIOBJ old = d->s.brush;
      d->s.brush = static_cast<HBRUSH>(o);
      return old;
    }
    case wgKind::Pen: {
      HGDIOBJ old = d->s.pen;
      d->s.pen = static_cast<HPEN>(o);
      return old;
    }
    case wgKind::Region: {
      // A region is copied in as the clip and not held, so there is no old handle to return; the
      // region type comes back in its place, as a number in a handle.
      int type = SelectClipRgn(dc, static_cast<HRGN>(o));
      return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(type));
    }
    default:
      return nullptr;  // palettes go through SelectPalette
  }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_PEN: return d->s.pen;
    case OBJ_BRUSH: return d->s.brush;
    case OBJ_PAL: return d->s.palette;
    case OBJ_FONT: return d->s.font;
    case OBJ_BITMAP: return d->s.bitmap;
    default: return nullptr;
  }
}

namespace {
int g_screenDepth = 32;
}

void wgSetScreenColourDepth(int bitsPerPixel) {
  // A depth not in this list becomes 32. It changes what GetDeviceCaps reports; the stores stay
  // 32-bit.
  g_screenDepth = bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 ? bitsPerPixel : 32;
}

int GetDeviceCaps(HDC dc, int index) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  if (d->device && d->device->caps) {
    // The device is asked first. A negative answer means it does not know the index, and the
    // general answer below is used.
    int answer = d->device->caps(index);
    if (answer >= 0) return answer;
  }
  wgBitmapObj* s = wgi::RawSurface(d);
  bool mono = s && s->mono;
  // Reported as a palette device at 8 bits, unless the DC's surface is monochrome; the palette
  // sizes and RC_PALETTE below follow from this.
  bool palette = !mono && g_screenDepth == 8;
  switch (index) {
    case HORZRES: return s ? s->width : 0;
    case VERTRES: return s ? s->height : 0;
    case BITSPIXEL: return mono ? 1 : g_screenDepth;
    case PLANES: return 1;
    // 2 for monochrome, 16 at 4 bits, 20 at 8 bits, and -1 for deeper screens, which have no small
    // fixed number of colours.
    case NUMCOLORS: return mono ? 2 : g_screenDepth == 4 ? 16 : palette ? 20 : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    default: return 0;
  }
}

// Makes a setter that returns the old value and a getter for one field of the DC state. Both
// return Fail for a handle that is not a live DC, and the setter then changes nothing.
#define WG_DC_SETTER(Name, Getter, Field, Type, Fail)      \
  Type Name(HDC dc, Type value) {                          \
    HDC__* d = wgi::Dc(dc);                                 \
    if (!d) return Fail;                                   \
    Type old = d->s.Field;                                 \
    d->s.Field = value;                                    \
    return old;                                            \
  }                                                        \
  Type Getter(HDC dc) {                                    \
    HDC__* d = wgi::Dc(dc);                                 \
    return d ? d->s.Field : Fail;                          \
  }

WG_DC_SETTER(SetTextColor, GetTextColor, text, COLORREF, CLR_INVALID)
WG_DC_SETTER(SetBkColor, GetBkColor, back, COLORREF, CLR_INVALID)
WG_DC_SETTER(SetTextAlign, GetTextAlign, align, UINT, 0xFFFFFFFFu)
#undef WG_DC_SETTER

int SetBkMode(HDC dc, int mode) {
  HDC__* d = wgi::Dc(dc);
  // 0 is the failure answer for a dead DC as well as an unknown mode, and the old mode stays.
  if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = d->s.bkMode;
  d->s.bkMode = mode;
  return old;
}
int GetBkMode(HDC dc) {
  HDC__* d = wgi::Dc(dc);
  return d ? d->s.bkMode : 0;
}
int SetROP2(HDC dc, int mode) {
  HDC__* d = wgi::Dc(dc);
  if (!d || mode < R2_BLACK || mode > R2_WHITE) return 0;
  int old = d->s.rop2;
  d->s.rop2 = mode;
  return old;
}
int GetROP2(HDC dc) {
  HDC__* d = wgi::Dc(dc);
  return d ? d->s.rop2 : 0;
}

namespace {
// The field is chosen by a member pointer, so one function serves the viewport, window and brush
// origins. old, if given, receives the value from before the change; offset adds to the point
// instead of replacing it.
BOOL SetPoint(HDC dc, POINT wgDCState::*field, int x, int y, POINT* old, bool offset) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  POINT& p = d->s.*field;
  if (old) *old = p;
  if (offset) {
    p.x += x;
    p.y += y;
  } else {
    p = POINT{x, y};
  }
  return 1;
}
BOOL GetPoint(HDC dc, POINT wgDCState::*field, POINT* out) {
  HDC__* d = wgi::Dc(dc);
  if (!d || !out) return 0;
  *out = d->s.*field;
  return 1;
}
}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &wgDCState::vpOrg, x, y, old, false); }
BOOL GetViewportOrgEx(HDC dc, POINT* org) { return GetPoint(dc, &wgDCState::vpOrg, org); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) { return SetPoint(dc, &wgDCState::vpOrg, dx, dy, old, true); }
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &wgDCState::winOrg, x, y, old, false); }
BOOL GetWindowOrgEx(HDC dc, POINT* org) { return GetPoint(dc, &wgDCState::winOrg, org); }
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &wgDCState::brushOrg, x, y, old, false); }

BOOL GetViewportExtEx(HDC dc, SIZE* size) {
  if (!wgi::Dc(dc) || !size) return 0;
  *size = SIZE{1, 1};
  return 1;
}

BOOL GetWindowExtEx(HDC dc, SIZE* size) { return GetViewportExtEx(dc, size); }

BOOL LPtoDP(HDC dc, POINT* points, int count) {
  HDC__* d = wgi::Dc(dc);
  // A null array is accepted when count is 0 or less, as nothing is then read.
  if (!d || (!points && count > 0)) return 0;
  for (int i = 0; i < count; ++i) points[i] = wgi::ToDevice(d, points[i].x, points[i].y);
  return 1;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
  HDC__* d = wgi::Dc(dc);
  if (!d || (!points && count > 0)) return 0;
  for (int i = 0; i < count; ++i) {
    points[i].x += d->s.winOrg.x - d->s.vpOrg.x;
    points[i].y += d->s.winOrg.y - d->s.vpOrg.y;
  }
  return 1;
}

// ---- Clipping ---------------------------------------------------------------

namespace {
wgRegion CurrentClip(HDC__* d) {
  // Without a clip region the whole surface stands in for it, so that combining has something to
  // start from. A DC without a surface gives an empty region.
  if (d->s.clip) return *d->s.clip;
  wgRegion r;
  wgBitmapObj* s = wgi::RawSurface(d);
  r.Set(RECT{0, 0, s ? s->width : 0, s ? s->height : 0});
  return r;
}

RECT DeviceRect(const HDC__* d, int left, int top, int right, int bottom) {
  // Both corners are moved on their own and not sorted; wgRegion::Set puts them in order for the
  // clip functions.
  POINT a = wgi::ToDevice(d, left, top);
  POINT b = wgi::ToDevice(d, right, bottom);
  return RECT{a.x, a.y, b.x, b.y};
}
}  // namespace

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return RGN_ERROR;
  if (!region) {
    // A null region removes the clip, which makes sense for a copy but not for the combining
    // modes.
    if (mode != RGN_COPY) return RGN_ERROR;
    d->s.clip.reset();
    return SIMPLEREGION;
  }
  HRGN__* r = Rgn(region);
  if (!r) return RGN_ERROR;
  wgRegion result;
  // The region is in device coordinates and is used without translation, unlike the rectangles of
  // ExcludeClipRect and IntersectClipRect. It is copied, so the caller may delete it afterwards.
  if (mode == RGN_COPY) result = r->rgn;
  else result.Combine(CurrentClip(d), r->rgn, mode);
  d->s.clip = std::move(result);
  return d->s.clip->Type();
}

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return RGN_ERROR;
  wgRegion cut;
  cut.Set(DeviceRect(d, left, top, right, bottom));
  wgRegion result;
  // Cutting from an unclipped DC sets a clip region of the surface less the rectangle, up to four
  // pieces, and no longer means unclipped.
  result.Combine(CurrentClip(d), cut, RGN_DIFF);
  d->s.clip = std::move(result);
  return d->s.clip->Type();
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return RGN_ERROR;
  wgRegion keep;
  keep.Set(DeviceRect(d, left, top, right, bottom));
  wgRegion result;
  // If nothing is left the DC keeps an empty clip region and draws nothing, rather than going back
  // to unclipped.
  result.Combine(CurrentClip(d), keep, RGN_AND);
  d->s.clip = std::move(result);
  return d->s.clip->Type();
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return RGN_ERROR;
  // With no clip region there is nothing to move, and the DC stays unclipped.
  if (!d->s.clip) return SIMPLEREGION;
  d->s.clip->Offset(dx, dy);
  return d->s.clip->Type();
}

int GetClipBox(HDC dc, RECT* rc) {
  HDC__* d = wgi::Dc(dc);
  if (!d || !rc) return RGN_ERROR;
  wgRegion clip = CurrentClip(d);
  wgBitmapObj* s = wgi::RawSurface(d);
  wgRegion bounds;
  bounds.Set(RECT{0, 0, s ? s->width : 0, s ? s->height : 0});
  // The clip region may reach beyond the surface, so it is cut to it first. It is a copy; the DC's
  // own region is not changed.
  clip.Combine(clip, bounds, RGN_AND);
  RECT box = clip.Box();
  // Back to logical coordinates.
  int dx = d->s.winOrg.x - d->s.vpOrg.x, dy = d->s.winOrg.y - d->s.vpOrg.y;
  OffsetRect(&box, dx, dy);
  *rc = box;
  return clip.Type();
}

int GetClipRgn(HDC dc, HRGN region) {
  HDC__* d = wgi::Dc(dc);
  HRGN__* r = Rgn(region);
  if (!d || !r) return -1;
  // 0 says that there is no clip region and leaves the caller's region untouched; 1 means it
  // received a copy, in device coordinates; -1 is a bad handle.
  if (!d->s.clip) return 0;
  r->rgn = *d->s.clip;
  return 1;
}

BOOL PtVisible(HDC dc, int x, int y) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  POINT p = wgi::ToDevice(d, x, y);
  // The point is tested as a rectangle of one pixel. VisiblePieces is used because ClipPieces
  // would mark the window's picture as changed.
  return !wgi::VisiblePieces(d, wgi::RawSurface(d), RECT{p.x, p.y, p.x + 1, p.y + 1}).empty();
}

BOOL RectVisible(HDC dc, const RECT* rc) {
  HDC__* d = wgi::Dc(dc);
  if (!d || !rc) return 0;
  return !wgi::VisiblePieces(d, wgi::RawSurface(d), DeviceRect(d, rc->left, rc->top, rc->right, rc->bottom)).empty();
}
