// Writing bitmaps as PNG files (screenshots of windows for people to look
// at) and reading them back (reference pictures of tests).
#include <QtGui/QImage>

#include "platform/wingdi/wingdi.h"

// Copies 32-bit pixels between a bitmap's store, whose rows lie exactly width values apart, and a
// QImage, whose rows are reached through their scan lines. Saving and loading both force the top
// byte to 0xFF, so alpha does not survive either way.
bool wgSaveBitmapPng(HBITMAP bitmap, const char* path) {
  int width = 0, height = 0;
  bool monochrome = false;
  std::uint32_t* pixels = wgBitmapPixels(bitmap, &width, &height, &monochrome);
  if (!pixels || !path || width <= 0 || height <= 0) return false;
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    // A stored 0x00123456 goes out as 0xFF123456.
    for (int x = 0; x < width; ++x)
      row[x] = 0xFF000000u | (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                     static_cast<std::size_t>(x)] & 0x00FFFFFFu);
  }
  return image.save(QString::fromUtf8(path), "PNG");
}

HBITMAP wgLoadBitmapPng(const char* path) {
  if (!path) return nullptr;
  QImage image;
  if (!image.load(QString::fromUtf8(path))) return nullptr;
  // The copy below reads each row as 32-bit values, whatever depth the file had.
  image = image.convertToFormat(QImage::Format_RGB32);
  int width = image.width(), height = image.height();
  if (width <= 0 || height <= 0) return nullptr;
  HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  int w = 0, h = 0;
  std::uint32_t* pixels = bitmap ? wgBitmapPixels(bitmap, &w, &h, nullptr) : nullptr;
  // The copy indexes the store by the picture's width, so a differing size would misplace rows or
  // overrun it.
  if (!pixels || w != width || h != height) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          0xFF000000u | (row[x] & 0x00FFFFFFu);
  }
  // The caller now owns the handle and must delete it.
  return bitmap;
}
