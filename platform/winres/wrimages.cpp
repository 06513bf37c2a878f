#include "platform/winres/wrimages.h"

#include <cstdlib>
#include <memory>

#include "platform/winres/wrreader.h"

namespace {

bool ReadHeader(wrReader& r, BITMAPINFOHEADER* h) {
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
  size = static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24);
  if (size == 12) return zbs::kNotSupported;  // the OS/2 core header
  if (size < 40 || size > data.size()) return zbs::kCorrupt;
  wrPackedDib dib;
  if (!ReadHeader(r, &dib.header) || !r.Seek(size)) return zbs::kCorrupt;
  if (dib.header.biCompression != BI_RGB || dib.header.biPlanes != 1) return zbs::kNotSupported;
  std::size_t image = DibImageSize(dib.header);
  if (!image) return dib.header.biWidth > 0 && dib.header.biHeight != 0 ? zbs::kNotSupported : zbs::kCorrupt;
  if (dib.header.biClrUsed > 256) return zbs::kCorrupt;
  int colours = DibColourCount(dib.header);
  dib.colours.resize(static_cast<std::size_t>(colours));
  for (RGBQUAD& q : dib.colours)
    if (!r.U8(&q.rgbBlue) || !r.U8(&q.rgbGreen) || !r.U8(&q.rgbRed) || !r.U8(&q.rgbReserved)) return zbs::kCorrupt;
  dib.bits = r.Bytes(image);
  if (dib.bits.size() != image) return zbs::kCorrupt;
  *out = std::move(dib);
  return zbs::kOk;
}

HBITMAP LoadBitmap(HINSTANCE module, const zbsResName& name, zbsStatus* status) {
  zbsStatus dummy;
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
    data = data.subspan(4);
  }
  if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
    return zbs::kNotSupported;  // PNG-compressed images are not read
  // The header's height covers the picture and the mask.
  wrReader r(data);
  BITMAPINFOHEADER h;
  if (!ReadHeader(r, &h) || h.biSize < 40 || h.biSize > data.size()) return zbs::kCorrupt;
  if (h.biHeight <= 0 || h.biHeight % 2 || h.biWidth <= 0 || h.biWidth > 1024 || h.biHeight > 2048)
    return zbs::kCorrupt;
  int height = h.biHeight / 2;
  BITMAPINFOHEADER pic = h;
  pic.biHeight = height;
  pic.biClrUsed = h.biClrUsed;
  std::size_t image = DibImageSize(pic);
  if (!image || h.biClrUsed > 256) return zbs::kNotSupported;
  r.Seek(h.biSize);
  std::vector<RGBQUAD> colours(static_cast<std::size_t>(DibColourCount(pic)));
  for (RGBQUAD& q : colours)
    if (!r.U8(&q.rgbBlue) || !r.U8(&q.rgbGreen) || !r.U8(&q.rgbRed) || !r.U8(&q.rgbReserved)) return zbs::kCorrupt;
  auto bits = r.Bytes(image);
  if (bits.size() != image) return zbs::kCorrupt;
  BITMAPINFOHEADER maskHeader = pic;
  maskHeader.biBitCount = 1;
  maskHeader.biClrUsed = 0;
  std::size_t maskSize = DibImageSize(maskHeader);
  auto maskBits = r.Bytes(maskSize);
  if (maskBits.size() != maskSize) return zbs::kCorrupt;
  std::size_t n = static_cast<std::size_t>(h.biWidth) * height;
  std::vector<std::uint32_t> pixels(n), maskPixels(n);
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
  std::uint16_t id = LookupIconIdFromDirectory(entries, 32, 32);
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

HICON LoadIcon(HINSTANCE module, const zbsResName& name, zbsStatus* status) {
  return LoadGroup(module, name, false, status);
}

HCURSOR LoadCursor(HINSTANCE module, const zbsResName& name, zbsStatus* status) {
  return wgCursorOfIcon(LoadGroup(module, name, true, status));
}
