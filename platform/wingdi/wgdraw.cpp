// Raster operations, blits, DIB drawing, fills, lines, shapes, pixels and
// icons, pixel by pixel.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/wingdi/wgimpl.h"

namespace {

// Pixels are 0xFFRRGGBB words. The top byte carries no colour and is kept set, so the raster
// operations below put it back after computing, and colour comparisons mask it off with 0xFFFFFF.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The ternary raster operation with truth-table byte code over pattern,
// source and destination (bit index pattern * 4 + source * 2 + destination).
inline std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r;
  switch (code) {
    case 0x00: r = 0; break;
    case 0xFF: r = ~0u; break;
    case 0xCC: r = s; break;
    case 0x33: r = ~s; break;
    case 0xF0: r = p; break;
    case 0x0F: r = ~p; break;
    case 0x55: r = ~d; break;
    case 0x88: r = s & d; break;
    case 0x66: r = s ^ d; break;
    case 0xEE: r = s | d; break;
    case 0x44: r = s & ~d; break;
    case 0x11: r = ~(s | d); break;
    case 0xC0: r = p & s; break;
    case 0xBB: r = ~s | d; break;
    case 0xFB: r = p | ~s | d; break;
    case 0x5A: r = p ^ d; break;
    case 0xA0: r = p & d; break;
    case 0xB8: r = (p & ~s) | (s & d); break;
    case 0xE2: r = (s & p) | (~s & d); break;
    // Codes without a case are summed from the table: each set bit adds the term for its own
    // combination of inputs. For code 0x22, bits 1 and 5 are set, giving (~p & ~s & d) | (p & ~s &
    // d), which is ~s & d.
    default:
      r = 0;
      for (int i = 0; i < 8; ++i)
        if (code >> i & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
      break;
  }
  // Complements such as ~s clear the top byte and code 0x00 zeroes it, so it is set again here
  // whatever the operation did.
  return r | 0xFF000000u;
}

// Drawing modes count from 1, so mode - 1 is a four-bit truth table indexed by pen * 2 +
// destination. R2_COPYPEN is 13, table 1100 in binary, which leaves (p & ~d) | (p & d) = p.
// R2_XORPEN is 7, table 0110, which gives p ^ d.
inline std::uint32_t Rop2(int mode, std::uint32_t p, std::uint32_t d) {
  unsigned table = static_cast<unsigned>(mode - 1);
  std::uint32_t r = 0;
  if (table & 1) r |= ~p & ~d;
  if (table & 2) r |= ~p & d;
  if (table & 4) r |= p & ~d;
  if (table & 8) r |= p & d;
  return r | 0xFF000000u;
}

// A function of source and destination given by its value at each of
// their four pairs (e0 at s = 0, d = 0; e1 at 0, 1; e2 at 1, 0; e3 at 1, 1)
// one word per pair, so that each bit has a table of its own; evaluated on
// whole words in its algebraic normal form: six word operations.
struct WordTable2 {
  // The coefficients are chosen so that XORing those switched on by s and d gives back the right
  // entry. With s = 1 and d = 1 all four take part: e0, e1 and e2 each occur an even number of
  // times and cancel, which leaves e3.
  WordTable2(std::uint32_t e0, std::uint32_t e1, std::uint32_t e2, std::uint32_t e3)
      : a0(e0), a1(e0 ^ e1), a2(e0 ^ e2), a3(e0 ^ e1 ^ e2 ^ e3) {}
  std::uint32_t operator()(std::uint32_t s, std::uint32_t d) const { return a0 ^ (d & a1) ^ (s & (a2 ^ (d & a3))); }
  std::uint32_t a0, a1, a2, a3;
};

// Every bit of the truth-table byte as a word of that bit.
std::uint32_t TableWord(std::uint8_t code, int index) { return (code >> index & 1) != 0 ? ~0u : 0u; }

// A ternary raster operation on whole words (32 bits of each input a step):
// the functions of source and destination for pattern 0 and pattern 1,
// blended by the pattern's bits.
struct WordTable3 {
  explicit WordTable3(std::uint8_t c)
      : code(c),
        zero(TableWord(c, 0), TableWord(c, 1), TableWord(c, 2), TableWord(c, 3)),
        one(TableWord(c, 4), TableWord(c, 5), TableWord(c, 6), TableWord(c, 7)) {}
  std::uint32_t operator()(std::uint32_t p, std::uint32_t s, std::uint32_t d) const {
    // Where a pattern bit is 0 the mask drops the second term and g0 stays; where it is 1, g0 ^
    // one ^ g0 leaves the result for pattern 1. The blend therefore works for each bit without a
    // branch.
    const std::uint32_t g0 = zero(s, d);
    return g0 ^ (p & (one(s, d) ^ g0));
  }
  // With one pattern word for the whole run: a function of source and
  // destination whose table takes each bit's entry from the pattern's bit.
  WordTable2 With(std::uint32_t p) const {
    // Entry k of the bound table is code bit k where the pattern bit is 0 and code bit k + 4 where
    // it is 1, because the pattern has weight 4 in the table index. Binding once per run saves
    // evaluating both halves of the table for each pixel.
    auto entry = [this, p](int k) { return TableWord(code, k) ^ (p & (TableWord(code, k + 4) ^ TableWord(code, k))); };
    return WordTable2(entry(0), entry(1), entry(2), entry(3));
  }
  std::uint8_t code;
  WordTable2 zero;
  WordTable2 one;
};

// The high four table bits are the results for pattern 1 and the low four those for pattern 0; if
// they agree, the pattern has no effect. 0xF0 compares F with 0 and needs the pattern, 0xCC
// compares C with C and does not.
bool UsesPattern(std::uint8_t c) { return ((c >> 4) & 0x0F) != (c & 0x0F); }
// Shifting by 2 lines up the entries for source 1 with those for source 0, and 0x33 keeps the four
// pairs. For 0xCC that compares 0x33 with 0, so the source matters; for 0x5A both sides are 0x12,
// so it does not.
bool UsesSource(std::uint8_t c) { return ((c >> 2) & 0x33) != (c & 0x33); }

// Whole-row raster operations: d[i] = op(p, s[i], d[i]) for one run of a
// row, the source already in the destination's format and the pattern a
// colour or a run of its own. The common operations get a loop of their own
// (which the compiler vectorises); the rest are evaluated from their truth
// table a word at a time (one pixel's 32 bits a step), also vectorised.
template <bool HasSource, bool PatternRun, class Op>
void RunRow(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* p, std::uint32_t colour, int n, Op op) {
  for (int i = 0; i < n; ++i) {
    // PatternRun and HasSource are compile-time constants, so a null p or s is not dereferenced
    // and the loop carries no test for it. An input that is absent reads as the single colour or
    // as 0.
    const std::uint32_t pv = PatternRun ? p[i] : colour;
    const std::uint32_t sv = HasSource ? s[i] : 0;
    d[i] = op(pv, sv, d[i]) | 0xFF000000u;
  }
}

// Turns the null checks on s and p into template flags once per run, so that each of the four
// combinations gets a loop of its own.
template <class Op>
void RunRow(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* p, std::uint32_t colour, int n, Op op) {
  if (s != nullptr) {
    if (p != nullptr) RunRow<true, true>(d, s, p, colour, n, op);
    else RunRow<true, false>(d, s, p, colour, n, op);
  } else {
    if (p != nullptr) RunRow<false, true>(d, s, p, colour, n, op);
    else RunRow<false, false>(d, s, p, colour, n, op);
  }
}

void RopRow(std::uint8_t code, std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* p, std::uint32_t colour,
            int n) {
  using U = std::uint32_t;
  // Each case has to give the same result as the case of that code in Rop3, since Blit chooses
  // between the two by g_pixelByPixel. A code may be missing here without harm: the default branch
  // derives it from the table.
  switch (code) {
    case 0x00: RunRow(d, s, p, colour, n, [](U, U, U) { return U{0}; }); break;
    case 0xFF: RunRow(d, s, p, colour, n, [](U, U, U) { return ~U{0}; }); break;
    case 0xCC: RunRow(d, s, p, colour, n, [](U, U sv, U) { return sv; }); break;
    case 0x33: RunRow(d, s, p, colour, n, [](U, U sv, U) { return ~sv; }); break;
    case 0xF0: RunRow(d, s, p, colour, n, [](U pv, U, U) { return pv; }); break;
    case 0x0F: RunRow(d, s, p, colour, n, [](U pv, U, U) { return ~pv; }); break;
    case 0x55: RunRow(d, s, p, colour, n, [](U, U, U dv) { return ~dv; }); break;
    case 0x88: RunRow(d, s, p, colour, n, [](U, U sv, U dv) { return sv & dv; }); break;
    case 0x66: RunRow(d, s, p, colour, n, [](U, U sv, U dv) { return sv ^ dv; }); break;
    case 0xEE: RunRow(d, s, p, colour, n, [](U, U sv, U dv) { return sv | dv; }); break;
    case 0x44: RunRow(d, s, p, colour, n, [](U, U sv, U dv) { return sv & ~dv; }); break;
    case 0x11: RunRow(d, s, p, colour, n, [](U, U sv, U dv) { return ~(sv | dv); }); break;
    case 0xC0: RunRow(d, s, p, colour, n, [](U pv, U sv, U) { return pv & sv; }); break;
    case 0xBB: RunRow(d, s, p, colour, n, [](U, U sv, U dv) { return ~sv | dv; }); break;
    case 0xFB: RunRow(d, s, p, colour, n, [](U pv, U sv, U dv) { return pv | ~sv | dv; }); break;
    case 0x5A: RunRow(d, s, p, colour, n, [](U pv, U, U dv) { return pv ^ dv; }); break;
    case 0xA0: RunRow(d, s, p, colour, n, [](U pv, U, U dv) { return pv & dv; }); break;
    case 0xB8: RunRow(d, s, p, colour, n, [](U pv, U sv, U dv) { return (pv & ~sv) | (sv & dv); }); break;
    case 0xE2: RunRow(d, s, p, colour, n, [](U pv, U sv, U dv) { return (sv & pv) | (~sv & dv); }); break;
    default: {
      const WordTable3 table(code);
      if (p == nullptr) {
        // One pattern colour for the run: a function of source and
        // destination alone.
        const WordTable2 bound = table.With(colour);
        RunRow(d, s, p, colour, n, [bound](U, U sv, U dv) { return bound(sv, dv); });
      } else {
        RunRow(d, s, p, colour, n, [table](U pv, U sv, U dv) { return table(pv, sv, dv); });
      }
      break;
    }
  }
}

// While set, Blit computes general operations a pixel at a time through Rop3 instead of in runs
// through RopRow. Plain copies, solid fills and destination inversion are handled before the flag
// is looked at, so it does not affect them. The setting holds for every DC.
bool g_pixelByPixel = false;

}  // namespace

void wgi::SetPixelByPixelBlits(bool on) { g_pixelByPixel = on; }

// Gives code outside this unit the row kernel itself, without clipping or format conversion. A
// null s stands for no source and a null p for the single colour; d must hold n pixels, and so
// must s and p when given. The g_pixelByPixel switch is not consulted.
void wgi::RasterRow(std::uint8_t code, std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* p,
                    std::uint32_t colour, int n) {
  RopRow(code, d, s, p, colour, n);
}

namespace {

// The pattern of a brush as the destination sees it.
struct Pattern {
  // Starts out as "paints nothing"; MakePattern clears it once it has a usable brush. At may be
  // called only after that, because before then neither solid nor pat is set.
  bool none = true;
  bool solid = false;
  std::uint32_t colour = 0;
  // Borrowed from the brush object, so a Pattern must not outlive the brush it was made from.
  const wgPattern* pat = nullptr;
  std::uint32_t text = 0, back = 0;  // what a monochrome pattern's black and white become
  bool destMono = false;
  int ox = 0, oy = 0;

  std::uint32_t At(int x, int y) const {
    if (solid) return colour;
    // Tiles are anchored at the brush origin, not at the shape being painted, so neighbouring
    // fills join up. The remainder of a negative number is negative in C++, hence the correction
    // below: with width 8 and origin 0, x = -3 gives -3 and then 5.
    int px = (x - ox) % pat->width, py = (y - oy) % pat->height;
    if (px < 0) px += pat->width;
    if (py < 0) py += pat->height;
    std::uint32_t v = pat->px[static_cast<std::size_t>(py) * pat->width + px];
    // A monochrome pattern passes through unchanged on a monochrome destination. On a colour one
    // its black pixels take the DC's text colour and the others the back colour. A colour pattern
    // is reduced only when the destination is monochrome.
    if (pat->mono) return destMono ? v : ((v & 0xFFFFFF) ? back : text);
    return destMono ? wgi::ToMono(v) : v;
  }
};

Pattern MakePattern(const HDC__* dc, HBRUSH brush, const wgBitmapObj* dest) {
  Pattern p;
  p.destMono = dest->mono;
  std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(brush);
  const HBRUSH__* b = nullptr;
  COLORREF colour = 0;
  // Small integers stand for system colours and are not handles, so they have to be sorted out
  // before the object lookup. A value of 6, for instance, asks for system colour 5.
  if (raw >= 1 && raw <= COLOR_COUNT) {
    colour = GetSysColor(static_cast<int>(raw - 1));  // (HBRUSH)(COLOR_x + 1)
  } else {
    b = static_cast<const HBRUSH__*>(wgi::Obj(brush, wgKind::Brush));
    if (!b || b->style == BS_NULL) return p;
    // A brush tied to a system colour looks it up at each use, so it follows later changes to that
    // colour.
    colour = b->sysColour >= 0 ? GetSysColor(b->sysColour) : b->colour;
  }
  p.none = false;
  // A pattern brush with no pattern, or with one of zero width, falls through and paints as a
  // solid brush in its own colour. The width test also keeps At from dividing by zero.
  if (b && b->style == BS_PATTERN && b->pattern && b->pattern->width > 0) {
    p.pat = b->pattern.get();
    p.text = wgi::Resolve(dc, dc->s.text);
    p.back = wgi::Resolve(dc, dc->s.back);
    p.ox = dc->s.brushOrg.x;
    p.oy = dc->s.brushOrg.y;
    return p;
  }
  p.solid = true;
  p.colour = wgi::Resolve(dc, colour);
  if (dest->mono) p.colour = wgi::ToMono(p.colour);
  return p;
}

// A source image for a blit: top-down rows of 0xFFRRGGBB.
struct Source {
  const std::uint32_t* px = nullptr;
  int width = 0;
  int height = 0;
  bool mono = false;
  std::uint32_t back = 0;  // the source DC's back colour (colour to monochrome)
  // A blank bitmap (see wgBitmapObj) is all blankColour, px null: copied
  // as it is, it stays unmade.
  wgBitmapObj* bitmap = nullptr;
  bool blank = false;
  std::uint32_t blankColour = 0;
};

// Copies (stretching by nearest pixel, mirroring for negative sizes) a source
// rectangle onto a device rectangle of dc with a raster operation.
bool Blit(HDC__* dc, int x, int y, int w, int h, const Source* source, int sx, int sy, int sw, int sh,
          DWORD rop) {
  wgBitmapObj* dest = wgi::RawSurface(dc);
  if (!dest) return false;
  Source own;
  const Source* src = source;
  // Worked on as a copy, because making the source's rows further down changes px and blank while
  // the caller's Source is const.
  if (source) {
    own = *source;
    src = &own;
  }
  // The truth-table byte sits in bits 16 to 23 of the operation: SRCCOPY, 0x00CC0020, gives 0xCC.
  // The low word plays no part in the drawing.
  std::uint8_t code = static_cast<std::uint8_t>(rop >> 16);
  bool useS = UsesSource(code);
  if (useS && !src) return false;
  Pattern pat;
  // The brush is looked at only when the operation depends on it; otherwise a null brush would
  // wrongly stop a plain copy.
  if (UsesPattern(code)) {
    pat = MakePattern(dc, dc->s.brush, dest);
    if (pat.none) return true;  // a null brush paints nothing
  }
  POINT o = wgi::ToDevice(dc, x, y);
  // Two negative extents cancel out, so the picture is mirrored only if exactly one of destination
  // and source runs backwards. The source sign counts only when a source is used.
  bool mirrorX = (w < 0) != (useS && sw < 0);
  bool mirrorY = (h < 0) != (useS && sh < 0);
  int dw = std::abs(w), dh = std::abs(h);
  // A negative width includes the starting pixel and runs to the left. With o.x = 10 and w = -3
  // the left edge is 10 - 3 + 1 = 8, which covers 8, 9 and 10. The top edge and the source edges
  // follow the same rule.
  int left = w < 0 ? o.x + w + 1 : o.x;
  int top = h < 0 ? o.y + h + 1 : o.y;
  int aw = useS ? std::abs(sw) : dw, ah = useS ? std::abs(sh) : dh;
  int srcLeft = useS && sw < 0 ? sx + sw + 1 : sx;
  int srcTop = useS && sh < 0 ? sy + sh + 1 : sy;
  if (dw == 0 || dh == 0 || aw == 0 || ah == 0) return true;
  // From here on the destination is indexed straight from these pieces with no further bounds
  // test, so they have to lie inside the bitmap. They must not overlap either, or an XOR would be
  // applied twice in the shared part.
  std::vector<RECT> pieces = wgi::ClipPieces(dc, dest, RECT{left, top, left + dw, top + dh});
  // Reports the finished drawing from its destructor, so the step goes out after the pixels are
  // written whichever return is taken once it has been created.
  struct Recorder {
    const HDC__* dc;
    RECT rect;
    bool fill;
    std::uint32_t colour;
    DWORD rop;
    Recorder(const HDC__* d, RECT r, bool f, std::uint32_t c, DWORD o)
        : dc(d), rect(r), fill(f), colour(c), rop(o) {}
    // A copy would report the same step a second time when destroyed.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() {
      if (!wgi::Recording(dc)) return;
      if (!fill) {
        wgi::RecordRaster(dc, rect, rop);
        return;
      }
      wgDrawStep step;
      step.kind = wgDrawStep::Kind::Fill;
      step.rect = rect;
      step.colour = colour & 0xFFFFFF;
      wgi::Record(dc, std::move(step));
    }
  };
  // Solid fills are told to a recording device as fills, the rest as pixels.
  std::optional<Recorder> recorder;
  // Nothing is reported when clipping leaves no pieces. The rectangle handed over is the full
  // unclipped one; Record attaches the clip. For operations without a source the rop is passed as
  // 0.
  if (wgi::Recording(dc) && !pieces.empty()) {
    bool solid = !useS && (code == 0x00 || code == 0xFF || (code == 0xF0 && pat.solid));
    std::uint32_t colour = code == 0x00 ? kBlack : code == 0xFF ? kWhite : pat.colour;
    recorder.emplace(dc, RECT{left, top, left + dw, top + dh}, solid, colour, useS ? rop : 0);
  }

  // A blank store filled whole with one colour stays blank, in that colour.
  if (dest->blank) {
    // The shortcut needs a single piece equal to the entire bitmap. A clip that cuts anything off,
    // or splits the area, goes on to the normal path, which makes the rows and writes pixels.
    const RECT whole{0, 0, dest->width, dest->height};
    const bool solid = !useS && (code == 0x00 || code == 0xFF || (code == 0xF0 && pat.solid));
    if (solid && !dest->mono && !recorder && pieces.size() == 1 && EqualRect(&pieces.front(), &whole)) {
      dest->blankColour = code == 0x00 ? kBlack : code == 0xFF ? kWhite : pat.colour;
      return true;
    }
  }
  // A source copied as it is reads its rows not made yet as its colour
  // (a blank one is all its colour); any other use makes the rows it reads,
  // and so does a copy within one bitmap.
  const bool copiesBlank = useS && aw == dw && !mirrorX && code == 0xCC && src->mono == dest->mono;
  wgBitmapObj* lazySource = nullptr;
  if (useS && own.bitmap && !wgi::Whole(own.bitmap)) {
    if (copiesBlank && own.bitmap != dest) {
      // A source with only some rows made is remembered here, and the copy loop asks its made
      // flags row by row.
      if (!own.bitmap->blank) lazySource = own.bitmap;
    } else {
      // A blank bitmap has no pixels to point at until its rows are made, so px must be read again
      // afterwards and the blank mark dropped from the local copy. This has to come before spx is
      // taken from src.
      wgi::MakeRows(own.bitmap, {RECT{0, srcTop, own.bitmap->width, srcTop + ah}}, false);
      own.blank = false;
      own.px = own.bitmap->px.data();
    }
  }
  // The destination's rows are made; a step that writes every pixel of its
  // pieces without reading them leaves those to itself.
  if (!wgi::Whole(dest)) {
    // The destination is the lowest index bit, so neighbouring table bits differ only in it and
    // 0x55 keeps the four pairs. For 0xCC the result is 0, meaning the old pixels do not matter;
    // for 0x66 it is 0x55, meaning they do.
    const bool readsDest = ((code >> 1) ^ code) & 0x55;
    // Pixels whose source position falls outside the source are skipped and keep their old value.
    // The pieces may be left unmade only if the source rectangle lies wholly inside its image, or
    // those skipped pixels would never receive a value.
    const bool sourceCovers = !useS || (srcLeft >= 0 && srcTop >= 0 && srcLeft + aw <= src->width &&
                                        srcTop + ah <= src->height);
    wgi::MakeRows(dest, pieces, !readsDest && sourceCovers);
  }

  // Source pixels converted to the destination's format.
  std::uint32_t monoText = 0, monoBack = 0;
  if (useS && src->mono && !dest->mono) {
    monoText = wgi::Resolve(dc, dc->s.text);
    monoBack = wgi::Resolve(dc, dc->s.back);
  }
  std::vector<std::uint32_t> copy;
  const std::uint32_t* spx = useS ? src->px : nullptr;
  // Copying within one bitmap is recognised by the shared pixel store. Rows are written from top
  // to bottom, so moving a block down by one row would otherwise read rows that had just been
  // overwritten and repeat the first one.
  if (useS && spx == dest->px.data()) {
    copy.assign(dest->px.begin(), dest->px.end());  // source and destination overlap
    spx = copy.data();
  }
  // Between formats, monochrome black becomes the destination's text colour and anything else its
  // back colour. The other way, pixels equal to the source DC's back colour become white and the
  // rest black. The run conversion further down spells out the same rules and must agree with
  // this.
  auto convert = [&](std::uint32_t v) -> std::uint32_t {
    if (src->mono == dest->mono) return v;
    if (src->mono) return (v & 0xFFFFFF) ? monoBack : monoText;
    return (v & 0xFFFFFF) == (src->back & 0xFFFFFF) ? kWhite : kBlack;
  };

  std::vector<std::uint32_t> sBuffer;
  std::vector<std::uint32_t> pBuffer;
  for (const RECT& r : pieces) {
    for (int py = r.top; py < r.bottom; ++py) {
      std::uint32_t* row = &dest->px[static_cast<std::size_t>(py) * dest->width];
      int ry = py - top;
      int srow = 0;
      if (useS) {
        // Nearest-pixel scaling, with a 64-bit product so that large sizes do not overflow.
        // Stretching 2 source rows to 4 takes rows 0, 0, 1, 1, and mirrored 1, 1, 0, 0. A row
        // outside the source leaves the destination row as it was.
        int fy = static_cast<int>(static_cast<long long>(ry) * ah / dh);
        if (mirrorY) fy = ah - 1 - fy;
        srow = srcTop + fy;
        if (srow < 0 || srow >= src->height) continue;
      }
      const std::uint32_t* srcRow = useS && spx ? spx + static_cast<std::size_t>(srow) * src->width : nullptr;
      bool straight = useS && aw == dw && !mirrorX;
      if (straight && code == 0xCC && src->mono == dest->mono) {
        // Source column 0 lands at left - srcLeft, so this trims the run to columns that exist.
        // With left = 10 and srcLeft = -2 the copy starts at 12, and a - left + srcLeft gives
        // column 0. Columns 10 and 11 stay untouched.
        int a = std::max(r.left, left - srcLeft);
        int b = std::min(r.right, left - srcLeft + src->width);
        // A row not made yet holds no pixels to copy, so its colour is filled in instead. For a
        // source that is blank as a whole srcRow is null, so this test must come before the
        // memcpy.
        if (a < b && (src->blank || (lazySource && !lazySource->made.empty() && !lazySource->made[static_cast<std::size_t>(srow)])))
          std::fill(row + a, row + b, src->blankColour);
        else if (a < b)
          std::memcpy(row + a, srcRow + (a - left + srcLeft), sizeof(std::uint32_t) * static_cast<std::size_t>(b - a));
        continue;
      }
      if (!useS && (code == 0x00 || code == 0xFF)) {
        std::fill(row + r.left, row + r.right, code ? kWhite : kBlack);
        continue;
      }
      if (!useS && code == 0x55) {
        std::uint32_t* run = row + r.left;
        const int n = r.right - r.left;
        // Flips the colour bits only; the top byte stays set without having to be put back.
        for (int i = 0; i < n; ++i) run[i] ^= 0x00FFFFFFu;
        continue;
      }
      if (!useS && pat.solid) {
        std::uint32_t p = pat.colour;
        if (code == 0xF0) {
          std::fill(row + r.left, row + r.right, p);
          continue;
        }
        if (!g_pixelByPixel) {
          RopRow(code, row + r.left, nullptr, nullptr, p, r.right - r.left);
          continue;
        }
        for (int px = r.left; px < r.right; ++px) row[px] = Rop3(code, p, 0, row[px]);
        continue;
      }
      // Runs need source and destination columns to match one to one, so stretched or mirrored
      // widths drop to the pixel loop below.
      if (!g_pixelByPixel && (straight || !useS)) {
        // A run of the row at once: the source columns that exist, converted
        // to the destination's format, and the pattern's run.
        int a = r.left;
        int b = r.right;
        if (useS) {
          a = std::max(a, left - srcLeft);
          b = std::min(b, left - srcLeft + src->width);
        }
        if (a >= b) continue;
        const int n = b - a;
        const std::uint32_t* sRun = nullptr;
        if (useS) {
          sRun = srcRow + (a - left + srcLeft);
          if (src->mono != dest->mono) {
            // The conversion as its own loop for each direction.
            sBuffer.resize(static_cast<std::size_t>(n));
            std::uint32_t* out = sBuffer.data();
            if (src->mono) {
              for (int i = 0; i < n; ++i) out[i] = (sRun[i] & 0xFFFFFFu) != 0 ? monoBack : monoText;
            } else {
              const std::uint32_t key = src->back & 0xFFFFFFu;
              for (int i = 0; i < n; ++i) out[i] = (sRun[i] & 0xFFFFFFu) == key ? kWhite : kBlack;
            }
            sRun = out;
          }
        }
        const std::uint32_t* pRun = nullptr;
        if (!pat.none && !pat.solid) {
          pBuffer.resize(static_cast<std::size_t>(n));
          // The pattern is sampled at destination coordinates, so it stays in place however
          // clipping cuts the row into runs.
          for (int i = 0; i < n; ++i) pBuffer[static_cast<std::size_t>(i)] = pat.At(a + i, py);
          pRun = pBuffer.data();
        }
        RopRow(code, row + a, sRun, pRun, pat.none ? 0 : pat.colour, n);
        continue;
      }
      // Handles stretched or mirrored widths, and general operations while g_pixelByPixel is set.
      // Columns are scaled and mirrored like the rows above, and a column outside the source
      // leaves its pixel alone.
      for (int px = r.left; px < r.right; ++px) {
        std::uint32_t s = 0;
        if (useS) {
          int rx = px - left;
          int fx = straight ? rx : static_cast<int>(static_cast<long long>(rx) * aw / dw);
          if (mirrorX) fx = aw - 1 - fx;
          int scol = srcLeft + fx;
          if (scol < 0 || scol >= src->width) continue;
          s = convert(srcRow[scol]);
        }
        std::uint32_t p = pat.none ? 0 : pat.At(px, py);
        row[px] = Rop3(code, p, s, row[px]);
      }
    }
  }
  return true;
}

// Describes the bitmap selected into src without making its rows. If there is no surface the
// result keeps a null bitmap, which StretchBlt tests for. The pixel pointer is borrowed, and is
// null for a blank bitmap, whose blankColour stands in for it.
Source DcSource(HDC__* src) {
  Source s;
  wgBitmapObj* b = wgi::RawSurface(src);
  if (!b) return s;
  s.bitmap = b;
  s.blank = b->blank;
  s.blankColour = b->blankColour;
  s.px = b->blank ? nullptr : b->px.data();
  s.width = b->width;
  s.height = b->height;
  s.mono = b->mono;
  s.back = wgi::Resolve(src, src->s.back);
  return s;
}

// Writes one pen pixel (device coordinates) through the DC's ROP2.
struct PenWriter {
  HDC__* dc;
  wgBitmapObj* dest;
  std::vector<RECT> pieces;
  std::uint32_t colour;
  int rop2;

  // Points outside the clip pieces are dropped. The return after the first match means one call
  // changes a pixel at most once, which matters for XOR modes. The colour is a parameter because
  // DrawLine also plots the gaps of styled lines in the back colour.
  void Plot(int x, int y, std::uint32_t c) {
    for (const RECT& r : pieces) {
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        std::uint32_t& d = dest->px[static_cast<std::size_t>(y) * dest->width + x];
        d = Rop2(rop2, c, d);
        return;
      }
    }
  }
};

// The on/off runs of a styled cosmetic pen.
bool StyleOn(UINT style, int step) {
  // Steps count pixels from the start of the line. Dashes are 18 on and 6 off, dots 3 on and 3
  // off. A dash-dot repeats every 24 steps: on for 0 to 8, off for 9 to 14, on for 15 to 17, off
  // for 18 to 23.
  switch (style) {
    case PS_DASH: return step % 24 < 18;
    case PS_DOT: return step % 6 < 3;
    case PS_DASHDOT: {
      int s = step % 24;
      return s < 9 || (s >= 15 && s < 18);
    }
    case PS_DASHDOTDOT: {
      int s = step % 24;
      return s < 9 || (s >= 12 && s < 15) || (s >= 18 && s < 21);
    }
    default: return true;
  }
}

// A line from a to b in device coordinates, the end point excluded.
void DrawLine(HDC__* dc, POINT a, POINT b) {
  wgBitmapObj* dest = wgi::RawSurface(dc);
  auto* pen = static_cast<wgPenObj*>(wgi::Obj(dc->s.pen, wgKind::Pen));
  if (!dest || !pen || pen->style == PS_NULL) return;
  // Only solid and inside-frame pens use their width; styled pens are drawn one pixel wide. That
  // is why the wide branch in the loop below needs no style test.
  int w = pen->style == PS_SOLID || pen->style == PS_INSIDEFRAME ? pen->width : 1;
  int half = w / 2;
  // Takes in the pen square at both ends. With w = 3, half is 1, so the box runs from the smaller
  // coordinate - 1 up to, but not including, the larger + 2.
  RECT box{std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + w - half,
           std::max(a.y, b.y) + w - half};
  PenWriter pw{dc, dest, wgi::ClipPieces(dc, dest, box), 0, dc->s.rop2};
  if (pw.pieces.empty()) return;
  // The rows are made with their old contents, since a line touches only some pixels of its box
  // and Rop2 reads the pixels it changes.
  wgi::MakeRows(dest, pw.pieces, false);
  pw.colour = wgi::Resolve(dc, pen->colour);
  if (dest->mono) pw.colour = wgi::ToMono(pw.colour);
  std::uint32_t back = wgi::Resolve(dc, dc->s.back);
  if (dest->mono) back = wgi::ToMono(back);
  // Integer line stepping with dy held negative, so err balances both axes. From (0,0) to (3,1)
  // err starts at 2 and the pixels are (0,0), (1,0) and (2,1); reaching (3,1) ends the loop before
  // it is plotted. If a equals b, nothing is drawn.
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int stepX = a.x < b.x ? 1 : -1, stepY = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  int x = a.x, y = a.y, step = 0;
  while (x != b.x || y != b.y) {
    if (w == 1) {
      if (StyleOn(pen->style, step)) pw.Plot(x, y, pw.colour);
      else if (dc->s.bkMode == OPAQUE) pw.Plot(x, y, back);
    } else {
      for (int yy = y - half; yy < y - half + w; ++yy)
        for (int xx = x - half; xx < x - half + w; ++xx) pw.Plot(xx, yy, pw.colour);
    }
    // The count starts at 0 in each call, so dashes begin afresh at every segment of a polyline or
    // polygon.
    ++step;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += stepX;
    }
    if (e2 <= dx) {
      err += dx;
      y += stepY;
    }
  }
  if (wgi::Recording(dc)) {
    // Plain lines are lines; styled or mixed ones only pixels.
    if ((pen->style == PS_SOLID || pen->style == PS_INSIDEFRAME) && dc->s.rop2 == R2_COPYPEN) {
      wgDrawStep step;
      step.kind = wgDrawStep::Kind::Line;
      step.rect = box;
      step.from = a;
      step.to = b;
      step.width = w;
      step.colour = pw.colour & 0xFFFFFF;
      wgi::Record(dc, std::move(step));
    } else {
      wgi::RecordRaster(dc, box);
    }
  }
}

void FillWithBrush(HDC__* dc, const RECT& device, HBRUSH brush) {
  HBRUSH old = dc->s.brush;
  dc->s.brush = brush;
  // Blit takes logical coordinates and maps them itself, so the viewport and window origins are
  // taken out of the device rectangle first. Without that they would be applied twice. The brush
  // goes through the DC, where Blit looks for it, and the old one is put back afterwards.
  Blit(dc, device.left - dc->s.vpOrg.x + dc->s.winOrg.x, device.top - dc->s.vpOrg.y + dc->s.winOrg.y,
       device.right - device.left, device.bottom - device.top, nullptr, 0, 0, 0, 0, PATCOPY);
  dc->s.brush = old;
}

}  // namespace

namespace wgi {
void Record(const HDC__* dc, wgDrawStep step) {
  if (!Recording(dc)) return;
  // The clip rectangles are copied into the step, so the receiver can apply the clip that held at
  // the time of drawing. The check above lets callers hand over a step without testing for a
  // recording device.
  if (dc->s.clip) {
    step.clipped = true;
    step.clip = dc->s.clip->rects;
  }
  dc->device->record(step);
}

void RecordRaster(const HDC__* dc, const RECT& device, DWORD rop) {
  if (device.right <= device.left || device.bottom <= device.top) return;
  wgDrawStep step;
  step.kind = wgDrawStep::Kind::Image;
  step.rect = device;
  step.rop = rop;
  Record(dc, std::move(step));
}

void FillSolid(HDC__* dc, const RECT& device, std::uint32_t pixel) {
  wgBitmapObj* dest = RawSurface(dc);
  if (!dest) return;
  // Converted before the step is recorded, so that a recording shows the black or white actually
  // written.
  if (dest->mono) pixel = ToMono(pixel);
  if (Recording(dc) && device.right > device.left && device.bottom > device.top) {
    wgDrawStep step;
    step.kind = wgDrawStep::Kind::Fill;
    step.rect = device;
    step.colour = pixel & 0xFFFFFF;
    Record(dc, std::move(step));
  }
  const std::vector<RECT> pieces = ClipPieces(dc, dest, device);
  // Every pixel of the pieces is overwritten below, so their old contents need not be produced
  // first.
  MakeRows(dest, pieces, true);
  for (const RECT& r : pieces)
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint32_t* row = &dest->px[static_cast<std::size_t>(y) * dest->width];
      std::fill(row + r.left, row + r.right, pixel | 0xFF000000u);
    }
}
}  // namespace wgi

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, DWORD rop) {
  return StretchBlt(dst, x, y, w, h, src, xSrc, ySrc, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
  HDC__* d = wgi::Dc(dst);
  if (!d) return 0;
  std::uint8_t code = static_cast<std::uint8_t>(rop >> 16);
  // Operations that ignore the source are done before src is looked up, so callers may pass any
  // source handle for them, including null.
  if (!UsesSource(code)) return Blit(d, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
  HDC__* s = wgi::Dc(src);
  if (!s) return 0;
  Source source = DcSource(s);
  // A source without pixels is accepted if it is blank, since its single colour is known, or if it
  // has no size. Otherwise the call fails here, before anything is drawn.
  if (!source.bitmap || (!source.px && !source.blank && (source.width || source.height))) return 0;
  // The source position is mapped by the source DC and the destination position later by Blit
  // through its own DC. Extents are not mapped on either side.
  POINT so = wgi::ToDevice(s, xSrc, ySrc);
  return Blit(d, x, y, w, h, &source, so.x, so.y, wSrc, hSrc, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  HDC__* d = wgi::Dc(dc);
  // There is no source to read here, so an operation such as SRCCOPY is refused instead of being
  // run with zeros.
  if (!d || UsesSource(static_cast<std::uint8_t>(rop >> 16))) return 0;
  return Blit(d, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

BOOL InvertRect(HDC dc, const RECT* rc) {
  if (!rc) return 0;
  // DSTINVERT flips the colour bits, so a second call on the same rectangle restores the picture.
  return PatBlt(dc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, DSTINVERT);
}

int FillRect(HDC dc, const RECT* rc, HBRUSH brush) {
  HDC__* d = wgi::Dc(dc);
  if (!d || !rc) return 0;
  if (IsRectEmpty(rc)) return 1;
  // Blit reads its brush from the DC, so the given one is put there for the call. It may also be a
  // small system colour number, which MakePattern understands.
  HBRUSH old = d->s.brush;
  d->s.brush = brush;
  BOOL ok = Blit(d, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, nullptr, 0, 0, 0, 0, PATCOPY);
  d->s.brush = old;
  return ok;
}

int FrameRect(HDC dc, const RECT* rc, HBRUSH brush) {
  if (!rc || IsRectEmpty(rc)) return 0;
  // The upright sides leave out the first and last row, which the horizontal ones cover. A 4 by 3
  // rectangle gets 4 + 4 + 1 + 1 = 10 pixels. When the height is 1 or 2 the upright sides are
  // empty and are skipped in the loop.
  RECT sides[4] = {{rc->left, rc->top, rc->right, rc->top + 1},
                   {rc->left, rc->bottom - 1, rc->right, rc->bottom},
                   {rc->left, rc->top + 1, rc->left + 1, rc->bottom - 1},
                   {rc->right - 1, rc->top + 1, rc->right, rc->bottom - 1}};
  int ok = 1;
  for (const RECT& s : sides)
    if (!IsRectEmpty(&s)) ok &= FillRect(dc, &s, brush);
  return ok;
}

BOOL DrawFocusRect(HDC dc, const RECT* rc) {
  HDC__* d = wgi::Dc(dc);
  if (!d || !rc) return 0;
  wgBitmapObj* dest = wgi::Surface(d);
  if (!dest || IsRectEmpty(rc)) return 0;
  POINT a = wgi::ToDevice(d, rc->left, rc->top);
  POINT b = wgi::ToDevice(d, rc->right, rc->bottom);
  // XOR with white inverts, so drawing the same focus frame again removes it.
  PenWriter pw{d, dest, wgi::ClipPieces(d, dest, RECT{a.x, a.y, b.x, b.y}), kWhite, R2_XORPEN};
  // Every second pixel of the frame is inverted.
  for (int x = a.x; x < b.x; ++x) {
    if ((x - a.x) % 2 == 0) pw.Plot(x, a.y, kWhite);
    // The parity includes the height, so the dots follow one checkerboard around the whole frame.
    // The b.y - 1 > a.y test skips the bottom edge when it is also the top one; otherwise the
    // second XOR would undo the first.
    if ((x - a.x + b.y - 1 - a.y) % 2 == 0 && b.y - 1 > a.y) pw.Plot(x, b.y - 1, kWhite);
  }
  // Starts below the top row and stops above the bottom one, because the corners belong to the
  // horizontal edges and a second XOR would erase them.
  for (int y = a.y + 1; y < b.y - 1; ++y) {
    if ((y - a.y) % 2 == 0) pw.Plot(a.x, y, kWhite);
    if ((y - a.y + b.x - 1 - a.x) % 2 == 0 && b.x - 1 > a.x) pw.Plot(b.x - 1, y, kWhite);
  }
  if (wgi::Recording(d)) wgi::RecordRaster(d, RECT{a.x, a.y, b.x, b.y});
  return 1;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  if (old) *old = d->s.current;
  // Kept in logical coordinates and mapped only when LineTo draws, so a change of origin in
  // between moves the starting point too.
  d->s.current = POINT{x, y};
  return 1;
}

BOOL LineTo(HDC dc, int x, int y) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  // The end point is left out, and the next LineTo starts on it, so connected lines do not write
  // the joint twice. The current point moves on even if the pen draws nothing.
  DrawLine(d, wgi::ToDevice(d, d->s.current.x, d->s.current.y), wgi::ToDevice(d, x, y));
  d->s.current = POINT{x, y};
  return 1;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  HDC__* d = wgi::Dc(dc);
  if (!d || !points || count < 2) return 0;
  // Each segment leaves out its end, which the next one draws as its start; the last point of the
  // whole line therefore stays unpainted. The DC's current position is neither used nor changed.
  for (int i = 1; i < count; ++i)
    DrawLine(d, wgi::ToDevice(d, points[i - 1].x, points[i - 1].y), wgi::ToDevice(d, points[i].x, points[i].y));
  return 1;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  HDC__* d = wgi::Dc(dc);
  if (!d || !points || count < 2) return 0;
  wgBitmapObj* dest = wgi::Surface(d);
  if (!dest) return 0;
  // Even-odd scan fill with the brush, then the outline.
  Pattern pat = MakePattern(d, d->s.brush, dest);
  if (!pat.none) {
    std::vector<POINT> pts(static_cast<std::size_t>(count));
    int minY = INT32_MAX, maxY = INT32_MIN;
    for (int i = 0; i < count; ++i) {
      pts[static_cast<std::size_t>(i)] = wgi::ToDevice(d, points[i].x, points[i].y);
      minY = std::min(minY, pts[static_cast<std::size_t>(i)].y);
      maxY = std::max(maxY, pts[static_cast<std::size_t>(i)].y);
    }
    // Rows outside the bitmap cannot show anything, so the scan is limited to those inside,
    // however far the points lie beyond them.
    minY = std::max(minY, 0);
    maxY = std::min(maxY, dest->height);
    for (int y = minY; y < maxY; ++y) {
      std::vector<int> xs;
      for (int i = 0; i < count; ++i) {
        POINT p = pts[static_cast<std::size_t>(i)], q = pts[static_cast<std::size_t>((i + 1) % count)];
        // An edge counts for rows from its upper end up to but excluding its lower end. A vertex
        // joining two edges is thus not counted twice when the outline passes through it,
        // horizontal edges drop out and crossings come in pairs. The edge from (0,0) to (8,4)
        // crosses row 2 at 0 + 2 * 8 / 4 = 4.
        if ((p.y <= y && q.y > y) || (q.y <= y && p.y > y))
          xs.push_back(p.x + static_cast<int>(static_cast<long long>(y - p.y) * (q.x - p.x) / (q.y - p.y)));
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings are taken two at a time, so the spans between pairs are filled and holes
      // of overlapping outlines stay open. Brush pixels are stored directly, without the DC's
      // ROP2.
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
        for (const RECT& r : wgi::ClipPieces(d, dest, RECT{xs[k], y, xs[k + 1], y + 1}))
          for (int x = r.left; x < r.right; ++x)
            dest->px[static_cast<std::size_t>(y) * dest->width + x] = pat.At(x, y);
    }
  }
  // The modulo closes the figure by joining the last point to the first. Drawing after the fill
  // keeps the outline on top.
  for (int i = 0; i < count; ++i) {
    const POINT& p = points[i];
    const POINT& q = points[(i + 1) % count];
    DrawLine(d, wgi::ToDevice(d, p.x, p.y), wgi::ToDevice(d, q.x, q.y));
  }
  if (wgi::Recording(d)) {
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < count; ++i) {
      POINT p = wgi::ToDevice(d, points[i].x, points[i].y);
      // Points are pixels that belong to the figure while rectangles exclude their right and
      // bottom edges, hence the + 1: points from 0 to 4 give a box from 0 to 5.
      box = RECT{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x + 1), std::max(box.bottom, p.y + 1)};
    }
    wgi::RecordRaster(d, box);
  }
  return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  POINT a = wgi::ToDevice(d, left, top);
  POINT b = wgi::ToDevice(d, right, bottom);
  auto* pen = static_cast<wgPenObj*>(wgi::Obj(d->s.pen, wgKind::Pen));
  if (!pen || pen->style == PS_NULL) {
    // Without a pen the filled area is one pixel narrower and lower than with one: the last column
    // and row are left out.
    FillWithBrush(d, RECT{a.x, a.y, b.x - 1, b.y - 1}, d->s.brush);
    return 1;
  }
  int w = pen->style == PS_SOLID || pen->style == PS_INSIDEFRAME ? pen->width : 1;
  // Only the area inside the frame is filled, so a pen with a mixing ROP2 works on the old picture
  // and not on the fresh brush colour.
  FillWithBrush(d, RECT{a.x + w, a.y + w, b.x - w, b.y - w}, d->s.brush);
  if (w == 1) {
    // The right and bottom edges are exclusive, hence the - 1. DrawLine omits the end of each side
    // and the next side begins there, so every corner is written once and the fifth point closes
    // the frame.
    POINT c[5] = {{a.x, a.y}, {b.x - 1, a.y}, {b.x - 1, b.y - 1}, {a.x, b.y - 1}, {a.x, a.y}};
    for (int i = 0; i < 4; ++i) DrawLine(d, c[i], c[i + 1]);
    return 1;
  }
  // Wide pens frame the rectangle from the inside.
  wgBitmapObj* dest = wgi::Surface(d);
  if (!dest) return 0;
  std::uint32_t colour = wgi::Resolve(d, pen->colour);
  if (dest->mono) colour = wgi::ToMono(colour);
  // The side bands stop short of the top and bottom ones, so no pixel passes through Rop2 twice.
  // With a width of 3, a 20 by 10 rectangle keeps an interior of 14 by 4.
  RECT bands[4] = {{a.x, a.y, b.x, a.y + w}, {a.x, b.y - w, b.x, b.y}, {a.x, a.y + w, a.x + w, b.y - w},
                   {b.x - w, a.y + w, b.x, b.y - w}};
  for (const RECT& band : bands) {
    if (IsRectEmpty(&band)) continue;
    for (const RECT& r : wgi::ClipPieces(d, dest, band))
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          std::uint32_t& px = dest->px[static_cast<std::size_t>(y) * dest->width + x];
          px = Rop2(d->s.rop2, colour, px);
        }
  }
  if (wgi::Recording(d)) wgi::RecordRaster(d, RECT{a.x, a.y, b.x, b.y});
  return 1;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  wgBitmapObj* dest = wgi::Surface(d);
  if (!dest) return 0;
  POINT a = wgi::ToDevice(d, std::min(left, right), std::min(top, bottom));
  POINT b = wgi::ToDevice(d, std::max(left, right), std::max(top, bottom));
  int w = b.x - a.x, h = b.y - a.y;
  if (w <= 0 || h <= 0) return 1;
  // The centre lies on pixel centres while the radii are half the full size. For a width of 5
  // starting at 0, cx is 2 and rx 2.5, so columns 0 and 4 come out at 0.8 from the centre and
  // column 5 at 1.2, outside.
  double cx = a.x + (w - 1) / 2.0, cy = a.y + (h - 1) / 2.0, rx = w / 2.0, ry = h / 2.0;
  Pattern pat = MakePattern(d, d->s.brush, dest);
  auto* pen = static_cast<wgPenObj*>(wgi::Obj(d->s.pen, wgKind::Pen));
  std::uint32_t penColour = pen ? wgi::Resolve(d, pen->colour) : 0;
  if (dest->mono) penColour = wgi::ToMono(penColour);
  auto inside = [&](int x, int y) {
    double ex = (x - cx) / rx, ey = (y - cy) / ry;
    return ex * ex + ey * ey <= 1.0;
  };
  for (const RECT& r : wgi::ClipPieces(d, dest, RECT{a.x, a.y, b.x, b.y}))
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        if (!inside(x, y)) continue;
        // A pixel inside with an outside neighbour above, below, left or right forms the outline,
        // so it is thin whatever the pen's width. With no pen or a null one these pixels are
        // painted by the brush instead.
        bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
        std::uint32_t& px = dest->px[static_cast<std::size_t>(y) * dest->width + x];
        if (edge && pen && pen->style != PS_NULL) px = Rop2(d->s.rop2, penColour, px);
        else if (!pat.none) px = pat.At(x, y);
      }
  if (wgi::Recording(d)) wgi::RecordRaster(d, RECT{a.x, a.y, b.x, b.y});
  return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return CLR_INVALID;
  wgBitmapObj* dest = wgi::Surface(d);
  POINT p = wgi::ToDevice(d, x, y);
  if (wgi::ClipPieces(d, dest, RECT{p.x, p.y, p.x + 1, p.y + 1}).empty()) return CLR_INVALID;
  std::uint32_t px = wgi::Resolve(d, colour);
  if (dest->mono) px = wgi::ToMono(px);
  dest->px[static_cast<std::size_t>(p.y) * dest->width + p.x] = px;
  if (wgi::Recording(d)) wgi::RecordRaster(d, RECT{p.x, p.y, p.x + 1, p.y + 1});
  // Returns what was stored, which on a monochrome bitmap can differ from the colour asked for.
  // Pixels keep red in the high colour byte and COLORREF in the low one, so 0xFF102030 comes back
  // as 0x00302010.
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return CLR_INVALID;
  wgBitmapObj* dest = wgi::Surface(d);
  POINT p = wgi::ToDevice(d, x, y);
  // A point outside the visible area yields CLR_INVALID, and the test must come first because the
  // pixel index below is not checked again.
  if (wgi::VisiblePieces(d, dest, RECT{p.x, p.y, p.x + 1, p.y + 1}).empty()) return CLR_INVALID;
  std::uint32_t px = dest->px[static_cast<std::size_t>(p.y) * dest->width + p.x];
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  HDC__* d = wgi::Dc(dc);
  auto* r = static_cast<HRGN__*>(wgi::Obj(region, wgKind::Region));
  if (!d || !r) return 0;
  // The region's rectangles are taken as logical coordinates of this DC and filled one by one,
  // each recorded as a step of its own. The return value reflects only the two handles, not the
  // single fills.
  for (const RECT& rc : r->rgn.rects) FillRect(dc, &rc, brush);
  return 1;
}

BOOL PaintRgn(HDC dc, HRGN region) {
  HDC__* d = wgi::Dc(dc);
  return d ? FillRgn(dc, region, d->s.brush) : 0;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  HDC__* d = wgi::Dc(dc);
  auto* i = static_cast<HICON__*>(wgi::Obj(icon, wgKind::Icon));
  if (!d || !i) return 0;
  wgBitmapObj* dest = wgi::Surface(d);
  if (!dest) return 0;
  POINT o = wgi::ToDevice(d, x, y);
  for (const RECT& r : wgi::ClipPieces(d, dest, RECT{o.x, o.y, o.x + i->width, o.y + i->height}))
    for (int py = r.top; py < r.bottom; ++py)
      for (int px = r.left; px < r.right; ++px) {
        // Indexed from the icon's own corner and not from the clipped piece, so a partly hidden
        // icon still shows the right part.
        std::size_t k = static_cast<std::size_t>(py - o.y) * i->width + (px - o.x);
        std::uint32_t image = 0xFF000000u | i->image[k];
        if (dest->mono) image = wgi::ToMono(image);
        // A clear mask entry blackens the pixel, so the XOR puts the image colour there. A set
        // entry keeps the pixel: a black image then leaves it transparent and a white one inverts
        // it.
        std::uint32_t& dpx = dest->px[static_cast<std::size_t>(py) * dest->width + px];
        // AND with the mask, then XOR with the image.
        dpx = ((i->mask[k] ? dpx : kBlack) ^ (image & 0xFFFFFF)) | 0xFF000000u;
      }
  if (wgi::Recording(d)) wgi::RecordRaster(d, RECT{o.x, o.y, o.x + i->width, o.y + i->height});
  return 1;
}

// ---- DIBs -------------------------------------------------------------------

namespace wgi {
std::vector<RGBQUAD> DibColours(const HDC__* dc, const BITMAPINFO* info, UINT usage);
}

int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                  int hSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  HDC__* d = wgi::Dc(dc);
  if (!d || !bits || !info) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  std::size_t size = DibImageSize(h);
  if (!size) return 0;
  std::vector<RGBQUAD> colours = wgi::DibColours(d, info, usage);
  int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Source y counts from the bottom row in a bottom-up DIB.
  int top = h.biHeight > 0 ? rows - ySrc - hSrc : ySrc;
  // Only the rows the copy reads are decoded (a tile or a band of a large
  // picture costs its own rows); the others stay unwritten.
  const long long firstRow = hSrc < 0 ? static_cast<long long>(top) + hSrc + 1 : top;
  // These limits must match the rows Blit will read, including its rule for negative heights: for
  // a top-down picture, ySrc = 20 and hSrc = -10 give rows 11 to 20. In a bottom-up picture of 100
  // rows, ySrc = 0 and hSrc = 10 give 90 to 99.
  const long long lastRow = firstRow + std::llabs(static_cast<long long>(hSrc));
  // Sized for the whole picture although only some rows are decoded, so that row numbers need no
  // shifting in Blit. The Source below borrows this buffer, which lives until the call returns.
  wgPixels px(static_cast<std::size_t>(h.biWidth) * static_cast<std::size_t>(rows));
  if (!wgi::DibRowsToPixels(h, colours.data(), static_cast<int>(colours.size()), bits, size, px.data(),
                            static_cast<int>(std::clamp<long long>(firstRow, 0, rows)),
                            static_cast<int>(std::clamp<long long>(lastRow, 0, rows)), 0xFF000000u))
    return 0;
  Source s;
  s.px = px.data();
  s.width = h.biWidth;
  s.height = rows;
  if (!Blit(d, xDest, yDest, wDest, hDest, &s, xSrc, top, wSrc, hSrc, rop)) return 0;
  return std::abs(hSrc);
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  // Only a complete picture handed over in one call is accepted: the first scan must be 0 and
  // lines must cover the full height. Pictures sent in bands return 0.
  if (!info || startScan != 0) return 0;
  int rows = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  if (lines < static_cast<UINT>(rows)) return 0;
  return StretchDIBits(dc, xDest, yDest, static_cast<int>(w), static_cast<int>(h), xSrc, ySrc,
                       static_cast<int>(w), static_cast<int>(h), bits, info, usage, SRCCOPY);
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT /*usage*/) {
  auto* b = wgi::Ready(static_cast<wgBitmapObj*>(wgi::Obj(bitmap, wgKind::Bitmap)));
  if (!wgi::Dc(dc) || !b || !info) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  // Without a buffer the call is a query that fills in the header and copies no pixels. A depth of
  // 24 is kept and any other becomes 32. The image size is computed last because it depends on the
  // fields set before it.
  if (!bits) {
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    if (h.biBitCount != 24) h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(DibImageSize(h));
    return 1;
  }
  if (h.biWidth != b->width || (h.biBitCount != 24 && h.biBitCount != 32)) return 0;
  int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  int bpp = h.biBitCount / 8;
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31)
  // / 32 * 4 gives 16 bytes. The caller's buffer needs that much for each line copied.
  std::size_t stride = (static_cast<std::size_t>(b->width) * h.biBitCount + 31) / 32 * 4;
  auto* out = static_cast<std::uint8_t*>(bits);
  UINT done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = static_cast<int>(start + i);  // scan lines count from the bottom in a bottom-up DIB
    if (scan >= rows) break;
    int srcY = h.biHeight > 0 ? rows - 1 - scan : scan;
    if (srcY < 0 || srcY >= b->height) break;
    std::uint8_t* row = out + stride * i;
    // Clears the padding at the end of the row and, with 32 bits per pixel, the fourth byte, which
    // the loop below does not write.
    std::memset(row, 0, stride);
    for (int x = 0; x < b->width; ++x) {
      std::uint32_t p = b->px[static_cast<std::size_t>(srcY) * b->width + x];
      row[x * bpp] = p & 0xFF;
      row[x * bpp + 1] = (p >> 8) & 0xFF;
      row[x * bpp + 2] = (p >> 16) & 0xFF;
    }
    ++done;
  }
  // Counts the lines actually written, which is fewer than asked for when the picture ends first.
  return static_cast<int>(done);
}
