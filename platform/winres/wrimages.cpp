/*
 * Turns resource bytes into bitmaps, icons and cursors, and draws the standard images itself.
 * LoadBitmap fetches a resource, has wrReadPackedDib check it and makes a bitmap from the result.
 * LoadIcon and LoadCursor go through LoadGroup for a module: it parses the group directory, picks
 * one entry's id, then loads and decodes that image. With a null module they take a shared image
 * from StandardImage, which draws it on first use and keeps it in a map. Failures come back as a
 * null handle, with the reason in the optional status.
 */
#include "platform/winres/wrimages.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "platform/winres/wrreader.h"

namespace {

bool ReadHeader(wrReader& r, BITMAPINFOHEADER* h) {
  // Reads the 40 bytes in file order; the chain stops at the first field that does not fit.
  return r.U32(&h->biSize) && r.I32(&h->biWidth) && r.I32(&h->biHeight) && r.U16(&h->biPlanes) &&
         r.U16(&h->biBitCount) && r.U32(&h->biCompression) && r.U32(&h->biSizeImage) &&
         r.I32(&h->biXPelsPerMeter) && r.I32(&h->biYPelsPerMeter) && r.U32(&h->biClrUsed) &&
         r.U32(&h->biClrImportant);
}

}  // namespace

zbsStatus wrReadPackedDib(std::span<const std::uint8_t> data, wrPackedDib* out) {
  *out = wrPackedDib{};
  wrReader r(data);
  std::uint32_t size;
  if (data.size() < 4) return zbs::kCorrupt;
  // Peeks at the size without moving r, so ReadHeader still starts at byte 0. The top byte is cast
  // first because shifting 0x80 or more by 24 would overflow an int.
  size = static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24);
  if (size == 12) return zbs::kNotSupported;  // the OS/2 core header
  if (size < 40 || size > data.size()) return zbs::kCorrupt;
  wrPackedDib dib;
  // A header longer than 40 bytes is accepted; seeking to its stated size skips the extra fields
  // and lands on the colour table.
  if (!ReadHeader(r, &dib.header) || !r.Seek(size)) return zbs::kCorrupt;
  if (dib.header.biCompression != BI_RGB || dib.header.biPlanes != 1) return zbs::kNotSupported;
  std::size_t image = DibImageSize(dib.header);
  // A zero size has two meanings: with sensible dimensions the format is one that is not handled,
  // otherwise the header itself is bad.
  if (!image) return dib.header.biWidth > 0 && dib.header.biHeight != 0 ? zbs::kNotSupported : zbs::kCorrupt;
  // Tested before the count is used to size the table.
  if (dib.header.biClrUsed > 256) return zbs::kCorrupt;
  int colours = DibColourCount(dib.header);
  dib.colours.resize(static_cast<std::size_t>(colours));
  for (RGBQUAD& q : dib.colours)
    if (!r.U8(&q.rgbBlue) || !r.U8(&q.rgbGreen) || !r.U8(&q.rgbRed) || !r.U8(&q.rgbReserved)) return zbs::kCorrupt;
  dib.bits = r.Bytes(image);
  // Bytes cut short by the end of the resource show up as a span of the wrong size.
  if (dib.bits.size() != image) return zbs::kCorrupt;
  *out = std::move(dib);
  return zbs::kOk;
}

HBITMAP LoadBitmap(HINSTANCE module, const zbsResName& name, zbsStatus* status) {
  zbsStatus dummy;
  // With dummy in place, the code below can set *status without testing for null.
  if (!status) status = &dummy;
  std::span<const std::uint8_t> data;
  *status = wrLoadResource(module, zbsResType::kBitmap, name, &data);
  if (*status) return nullptr;
  wrPackedDib dib;
  *status = wrReadPackedDib(data, &dib);
  if (*status) return nullptr;
  auto info = std::make_unique<BITMAPINFO>();
  info->bmiHeader = dib.header;
  std::copy(dib.colours.begin(), dib.colours.end(), info->bmiColors);
  HDC screen = wgGetDC(nullptr);
  HBITMAP bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, dib.bits.data(), info.get(), DIB_RGB_COLORS);
  // The screen DC is released before the result is looked at, so a failed creation gives it back
  // too.
  wgReleaseDC(nullptr, screen);
  if (!bm) *status = zbs::kNoMemory;
  return bm;
}

zbsStatus wrParseIconDirectory(std::span<const std::uint8_t> data, bool cursor, std::vector<wrIconDirEntry>* out) {
  out->clear();
  wrReader r(data);
  std::uint16_t reserved, type, count;
  if (!r.U16(&reserved) || !r.U16(&type) || !r.U16(&count)) return zbs::kCorrupt;
  if (reserved != 0 || type != (cursor ? 2 : 1)) return zbs::kCorrupt;
  // Both layouts take 14 bytes an entry: a cursor 2+2+2+2+4+2, an icon 1+1+1+1+2+2+4+2. This one
  // test covers the whole loop, which is why the reads there go unchecked.
  if (static_cast<std::size_t>(count) * 14 > r.Left()) return zbs::kCorrupt;
  for (std::uint16_t i = 0; i < count; ++i) {
    wrIconDirEntry e;
    std::uint16_t planes, bitCount;
    if (cursor) {
      std::uint16_t w, h;
      r.U16(&w);
      r.U16(&h);
      e.width = w;
      e.height = h / 2;  // the directory gives the height of picture and mask
    } else {
      std::uint8_t w, h, colours, res;
      r.U8(&w);
      r.U8(&h);
      r.U8(&colours);
      r.U8(&res);
      // One byte cannot hold 256, so the directory stores it as 0.
      e.width = w ? w : 256;
      e.height = h ? h : 256;
    }
    r.U16(&planes);
    r.U16(&bitCount);
    e.bitCount = bitCount;
    r.U32(&e.bytes);
    r.U16(&e.id);
    out->push_back(e);
  }
  return zbs::kOk;
}

std::uint16_t LookupIconIdFromDirectory(const std::vector<wrIconDirEntry>& entries, int width, int height) {
  const wrIconDirEntry* best = nullptr;
  long bestDist = 0;
  for (const wrIconDirEntry& e : entries) {
    // The distance is the sum of both differences. For 32x32, a 16x16 entry of 8 bits and a 48x48
    // entry of 32 bits are both 32 away, and the deeper one wins. If the depths match too, the
    // earlier entry stays.
    long dist = std::labs(static_cast<long>(e.width) - width) + std::labs(static_cast<long>(e.height) - height);
    if (!best || dist < bestDist || (dist == bestDist && e.bitCount > best->bitCount)) {
      best = &e;
      bestDist = dist;
    }
  }
  return best ? best->id : 0;
}

zbsStatus wrCreateIconFromResource(std::span<const std::uint8_t> data, bool cursor, HICON* out) {
  *out = nullptr;
  POINT hotspot;
  if (cursor) {
    if (data.size() < 4) return zbs::kCorrupt;
    hotspot.x = data[0] | data[1] << 8;
    hotspot.y = data[2] | data[3] << 8;
    // With the hot spot cut off, the rest has the same layout as an icon, and all sizes and
    // offsets below count from the new start.
    data = data.subspan(4);
  }
  if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
    return zbs::kNotSupported;  // PNG-compressed images are not read
  // The header's height covers the picture and the mask.
  wrReader r(data);
  BITMAPINFOHEADER h;
  if (!ReadHeader(r, &h) || h.biSize < 40 || h.biSize > data.size()) return zbs::kCorrupt;
  // The height must be positive and even to split into picture and mask. The limits allow a
  // picture of at most 1024x1024, which also bounds the buffers allocated below.
  if (h.biHeight <= 0 || h.biHeight % 2 || h.biWidth <= 0 || h.biWidth > 1024 || h.biHeight > 2048)
    return zbs::kCorrupt;
  int height = h.biHeight / 2;
  BITMAPINFOHEADER pic = h;
  // DibImageSize must count the picture's rows alone: a 32x32 icon arrives with height 64 and is
  // measured here with 32.
  pic.biHeight = height;
  pic.biClrUsed = h.biClrUsed;
  std::size_t image = DibImageSize(pic);
  if (!image || h.biClrUsed > 256) return zbs::kNotSupported;
  // biSize was checked against the data above, so this position lies within it.
  r.Seek(h.biSize);
  std::vector<RGBQUAD> colours(static_cast<std::size_t>(DibColourCount(pic)));
  for (RGBQUAD& q : colours)
    if (!r.U8(&q.rgbBlue) || !r.U8(&q.rgbGreen) || !r.U8(&q.rgbRed) || !r.U8(&q.rgbReserved)) return zbs::kCorrupt;
  auto bits = r.Bytes(image);
  if (bits.size() != image) return zbs::kCorrupt;
  // The mask follows the picture directly and has its width and height at 1 bit a pixel. Rows are
  // padded to 4 bytes, so a 32x32 mask takes 32 * 4 = 128 bytes.
  BITMAPINFOHEADER maskHeader = pic;
  maskHeader.biBitCount = 1;
  maskHeader.biClrUsed = 0;
  std::size_t maskSize = DibImageSize(maskHeader);
  auto maskBits = r.Bytes(maskSize);
  if (maskBits.size() != maskSize) return zbs::kCorrupt;
  std::size_t n = static_cast<std::size_t>(h.biWidth) * height;
  std::vector<std::uint32_t> pixels(n), maskPixels(n);
  // With this table a set mask bit decodes to white and a clear one to black, so the loop below
  // only needs to test for nonzero. 1 in mask means transparent.
  const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  if (!wgDibToPixels(pic, colours.data(), static_cast<int>(colours.size()), bits.data(), bits.size(), pixels.data()) ||
      !wgDibToPixels(maskHeader, blackWhite, 2, maskBits.data(), maskBits.size(), maskPixels.data()))
    return zbs::kCorrupt;
  std::vector<std::uint8_t> mask(n);
  for (std::size_t i = 0; i < n; ++i) mask[i] = maskPixels[i] ? 1 : 0;
  *out = wgCreateIcon(h.biWidth, height, pixels.data(), mask.data(), hotspot, cursor);
  return *out ? zbs::kOk : zbs::kNoMemory;
}

namespace {

HICON LoadGroup(HINSTANCE module, const zbsResName& name, bool cursor, zbsStatus* status) {
  zbsStatus dummy;
  if (!status) status = &dummy;
  std::span<const std::uint8_t> data;
  *status = wrLoadResource(module, cursor ? zbsResType::kGroupCursor : zbsResType::kGroupIcon, name, &data);
  if (*status) return nullptr;
  std::vector<wrIconDirEntry> entries;
  *status = wrParseIconDirectory(data, cursor, &entries);
  if (*status) return nullptr;
  // The entries hold their own copies of the fields, so data can be reused for the image itself.
  std::uint16_t id = LookupIconIdFromDirectory(entries, 32, 32);
  // An empty directory parses without error and ends here, since the lookup answers 0 for it.
  if (!id) {
    *status = zbs::kCorrupt;
    return nullptr;
  }
  *status = wrLoadResource(module, cursor ? zbsResType::kCursor : zbsResType::kIcon, id, &data);
  if (*status) return nullptr;
  HICON icon = nullptr;
  *status = wrCreateIconFromResource(data, cursor, &icon);
  return icon;
}

}  // namespace

namespace {

constexpr int kStandardSize = 32;

// The standard icons, drawn in their plain form: a red stop sign, a blue
// question mark, a yellow warning triangle and a blue information mark.
HICON DrawStandardIcon(std::uint16_t id) {
  // Marks the transparent area. No fill, outline or text below uses this colour, so pixels that
  // still have it at the end were never drawn on.
  const COLORREF key = RGB(255, 0, 255);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(kStandardSize, kStandardSize, 1, 32, nullptr);
  if (!dc || !bitmap) {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT all{0, 0, kStandardSize, kStandardSize};
  HBRUSH background = CreateSolidBrush(key);
  FillRect(dc, &all, background);
  // FillRect takes the brush as an argument and it is never selected into dc, so it can go at
  // once.
  DeleteObject(background);
  const bool warning = id == IDI_EXCLAMATION;
  // The question mark and the information mark share the blue; only their letters differ.
  COLORREF fill = id == IDI_HAND ? RGB(192, 0, 0) : warning ? RGB(240, 200, 0) : RGB(0, 64, 192);
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (warning) {
    POINT triangle[3] = {{kStandardSize / 2, 1}, {kStandardSize - 2, kStandardSize - 3}, {1, kStandardSize - 3}};
    Polygon(dc, triangle, 3);
  } else {
    Ellipse(dc, 1, 1, kStandardSize - 1, kStandardSize - 1);
  }
  HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, warning ? RGB(0, 0, 0) : RGB(255, 255, 255));
  const char* mark = id == IDI_HAND ? "X" : id == IDI_QUESTION ? "?" : warning ? "!" : "i";
  // The triangle is widest at the bottom, so its box starts 3 pixels lower and the centred mark
  // moves down with it.
  RECT box{0, warning ? 3 : 0, kStandardSize, kStandardSize};
  DrawText(dc, mark, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The old objects go back first, because a GDI object must not be deleted while it is selected.
  // The bitmap stays selected until GetPixel has read it.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(font);
  DeleteObject(brush);
  DeleteObject(pen);
  std::vector<std::uint32_t> pixels(kStandardSize * kStandardSize);
  std::vector<std::uint8_t> mask(pixels.size());
  for (int y = 0; y < kStandardSize; ++y) {
    for (int x = 0; x < kStandardSize; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      std::size_t i = static_cast<std::size_t>(y * kStandardSize + x);
      mask[i] = c == key ? 1 : 0;
      // A COLORREF has red in its low byte, while pixels want it in bits 16 to 23: RGB(240, 200,
      // 0) becomes 0xF0C800.
      pixels[i] = c == key ? 0 : (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return wgCreateIcon(kStandardSize, kStandardSize, pixels.data(), mask.data(), POINT{0, 0}, false);
}

// The arrow: a black outline around a white body, its tip the hot spot.
HICON DrawArrowCursor() {
  static const char* const kArrow[] = {
      "X", "XX", "X.X", "X..X", "X...X", "X....X", "X.....X", "X......X", "X.......X", "X........X",
      "X.....XXXXX", "X..X..X", "X.X X..X", "XX  X..X", "X    X..X", "     X..X", "      X..X", "      X..X",
      "       XX"};
  std::vector<std::uint32_t> pixels(kStandardSize * kStandardSize, 0);
  // Everything starts transparent; only characters other than a space open the mask. "X" leaves
  // the pixel black and "." makes it white.
  std::vector<std::uint8_t> mask(pixels.size(), 1);
  int y = 0;
  for (const char* row : kArrow) {
    for (int x = 0; row[x]; ++x) {
      if (row[x] == ' ') continue;
      std::size_t i = static_cast<std::size_t>(y * kStandardSize + x);
      mask[i] = 0;
      pixels[i] = row[x] == '.' ? 0xFFFFFFu : 0;
    }
    ++y;
  }
  return wgCreateIcon(kStandardSize, kStandardSize, pixels.data(), mask.data(), POINT{0, 0}, true);
}

// The sizing cursors: double arrows along their direction (dx, dy steps),
// four of them for IDC_SIZEALL; the text cursor an I-beam; the "no" cursor a
// ring with a bar.
HICON DrawSystemCursor(std::uint16_t id) {
  constexpr int n = kStandardSize, c = n / 2;
  // The pixels stay 0, which is black, so plot shapes the cursor through the mask alone.
  std::vector<std::uint32_t> pixels(n * n, 0);
  std::vector<std::uint8_t> mask(pixels.size(), 1);
  auto plot = [&](int x, int y) {
    // Points outside the image are dropped, so the shapes need no bounds checks of their own.
    if (x < 0 || y < 0 || x >= n || y >= n) return;
    mask[static_cast<std::size_t>(y * n + x)] = 0;
  };
  auto arrow = [&](int dx, int dy) {
    // With c = 16 the shaft of arrow(1, 0) runs from x = 6 to x = 26.
    for (int k = -10; k <= 10; ++k) {
      plot(c + k * dx, c + k * dy);
      plot(c + k * dx + dy, c + k * dy + dx);  // two pixels thick
    }
    for (int end : {-1, 1})
      for (int k = 0; k < 5; ++k) {
        int tx = c + end * 10 * dx, ty = c + end * 10 * dy;
        // the head: two strokes back from the tip, across the shaft
        plot(tx - end * k * dx + k * dy, ty - end * k * dy + k * dx);
        plot(tx - end * k * dx - k * dy, ty - end * k * dy - k * dx);
      }
  };
  switch (id) {
    case IDC_SIZEWE: arrow(1, 0); break;
    case IDC_SIZENS: arrow(0, 1); break;
    case IDC_SIZENWSE: arrow(1, 1); break;
    case IDC_SIZENESW: arrow(1, -1); break;
    case IDC_SIZEALL:
      arrow(1, 0);
      arrow(0, 1);
      break;
    case IDC_IBEAM:
      // A bar with short strokes across its ends.
      for (int k = -8; k <= 8; ++k) plot(c, c + k);
      // The bar covers rows 8 to 24, and these strokes lie just beyond it on rows 7 and 25.
      // Starting k at 1 leaves the middle column open between them.
      for (int k = 1; k <= 3; ++k) {
        plot(c - k, c - 9);
        plot(c + k, c - 9);
        plot(c - k, c + 9);
        plot(c + k, c + 9);
      }
      break;
    default:  // IDC_NO
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          // Squared distance from the centre: 64 to 100 is the ring between radius 8 and 10.
          // Inside it, |x - y| <= 1 gives a bar 3 pixels wide from upper left to lower right.
          int d = (x - c) * (x - c) + (y - c) * (y - c);
          if ((d >= 64 && d <= 100) || (d < 64 && std::abs(x - y) <= 1)) plot(x, y);
        }
      break;
  }
  return wgCreateIcon(n, n, pixels.data(), mask.data(), POINT{c, c}, true);
}

bool IsSystemCursor(std::uint16_t id) {
  // The range test relies on the five sizing ids being consecutive, 32642 to 32646.
  return id == IDC_ARROW || id == IDC_IBEAM || id == IDC_WAIT || (id >= IDC_SIZENWSE && id <= IDC_SIZEALL) ||
         id == IDC_NO;
}

// The hourglass: a black frame with white glass and black sand, its centre
// the hot spot.
HICON DrawWaitCursor() {
  static const char* const kGlass[] = {
      "XXXXXXXXXXXXXXX", " X...........X ", " X...........X ", " X..XXXXXXX..X ", "  X..XXXXX..X  ",
      "   X..XXX..X   ", "    X..X..X    ", "     X...X     ", "     X...X     ", "    X..X..X    ",
      "   X...X...X   ", "  X...XXX...X  ", " X..XXXXXXX..X ", " X.XXXXXXXXX.X ", " X...........X ",
      "XXXXXXXXXXXXXXX"};
  std::vector<std::uint32_t> pixels(kStandardSize * kStandardSize, 0);
  std::vector<std::uint8_t> mask(pixels.size(), 1);
  // The glass is 15 columns by 16 rows. Starting both at 8 puts it in columns 8 to 22 and rows 8
  // to 23, around the hot spot at (15, 15).
  int y = 8;
  for (const char* row : kGlass) {
    for (int x = 0; row[x]; ++x) {
      if (row[x] == ' ') continue;
      std::size_t i = static_cast<std::size_t>(y * kStandardSize + x + 8);
      mask[i] = 0;
      pixels[i] = row[x] == '.' ? 0xFFFFFFu : 0;
    }
    ++y;
  }
  return wgCreateIcon(kStandardSize, kStandardSize, pixels.data(), mask.data(), POINT{15, 15}, true);
}

HICON StandardImage(const zbsResName& name, bool cursor, zbsStatus* status) {
  zbsStatus dummy;
  if (!status) status = &dummy;
  // A resource given by name becomes id 0, which is no standard image, and so ends as kNotFound.
  std::uint16_t id = name.IsId() ? name.GetId() : 0;
  bool known = cursor ? IsSystemCursor(id) : id >= IDI_HAND && id <= IDI_ASTERISK;
  if (!known) {
    *status = zbs::kNotFound;
    return nullptr;
  }
  // Icons and cursors share ids (IDI_QUESTION is IDC_WAIT): cursors are
  // kept apart.
  static auto* made = new std::map<std::uint32_t, HICON>;  // shared for the program's run
  // Ids fit in 16 bits, so bit 16 is free to mark cursors: 32514 is kept as 0x7F02 for the icon
  // and 0x17F02 for the cursor. image is a reference into the map, so assigning it updates the
  // stored handle; one left null by a failure is tried again on the next call.
  HICON& image = (*made)[cursor ? 0x10000u | id : id];
  // The info call also fails for a handle that has since been destroyed, and the image is then
  // drawn anew.
  if (!image || !wgGetIconInfo(image, nullptr, nullptr, nullptr))
    image = !cursor ? DrawStandardIcon(id) : id == IDC_ARROW ? DrawArrowCursor()
            : id == IDC_WAIT  ? DrawWaitCursor()
                              : DrawSystemCursor(id);
  if (image) wgSetImageId(image, id, true);
  *status = image ? zbs::kOk : zbs::kNoMemory;
  return image;
}

}  // namespace

HICON LoadIcon(HINSTANCE module, const zbsResName& name, zbsStatus* status) {
  // Null means the standard images here, not the current module as it does in LoadBitmap.
  if (!module) return StandardImage(name, false, status);
  return LoadGroup(module, name, false, status);
}

HCURSOR LoadCursor(HINSTANCE module, const zbsResName& name, zbsStatus* status) {
  if (!module) return wgCursorOfIcon(StandardImage(name, true, status));
  HICON cursor = LoadGroup(module, name, true, status);
  // Only a cursor loaded by number gets an id; one loaded by name has none to record.
  if (cursor && name.IsId()) wgSetImageId(cursor, name.GetId(), false);
  return wgCursorOfIcon(cursor);
}
