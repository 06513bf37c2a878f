// Golden images of window and text renderings: a bitmap's grey levels are
// compared with a binary PGM file, with a tolerance for the small
// differences of font rasterisers. CALVARIN_UPDATE_GOLDEN=1 rewrites the file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/wingdi/wingdi.h"

namespace testsupport {

// Grey levels of a bitmap, row by row.
inline std::vector<std::uint8_t> Greys(HBITMAP bm, int* w, int* h) {
  bool mono;
  const std::uint32_t* px = wgBitmapPixels(bm, w, h, &mono);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(*w) * *h);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::uint8_t>((((px[i] >> 16) & 0xFF) * 30 + ((px[i] >> 8) & 0xFF) * 59 + (px[i] & 0xFF) * 11) / 100);
  return out;
}

inline bool ReadPgm(const std::string& path, int* w, int* h, std::vector<std::uint8_t>* px) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  if (!(in >> magic >> *w >> *h >> max) || magic != "P5" || max != 255) return false;
  in.get();
  px->resize(static_cast<std::size_t>(*w) * *h);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(px->data()), static_cast<std::streamsize>(px->size())));
}

// At most 3% of the pixels may differ by more than 96 grey levels, and the
// golden image must show something dark.
inline void ExpectGolden(HBITMAP bm, const std::string& path) {
  int w, h;
  std::vector<std::uint8_t> got = Greys(bm, &w, &h);
  if (std::getenv("CALVARIN_UPDATE_GOLDEN")) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(got.data()), static_cast<std::streamsize>(got.size()));
    return;
  }
  int gw, gh;
  std::vector<std::uint8_t> want;
  ASSERT_TRUE(ReadPgm(path, &gw, &gh, &want)) << path;
  ASSERT_EQ(gw, w);
  ASSERT_EQ(gh, h);
  std::size_t differ = 0, inked = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::abs(got[i] - want[i]) > 96) ++differ;
    if (want[i] < 128) ++inked;
  }
  EXPECT_GT(inked, 10u) << "the golden image shows something";
  EXPECT_LE(differ * 100, got.size() * 3) << path << ": " << differ << " pixels differ";
}

}  // namespace testsupport
