// Comparing a picture drawn in a test with its reference picture: the
// pixels that differ by more than a tolerance in some colour channel. For
// tests that link the drawing layer (platform/wingdi).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/wingdi/wingdi.h"

// Pixels whose largest channel difference exceeds the tolerance; -1 when
// the pictures differ in size or one is not a bitmap.
inline int DifferentPixels(HBITMAP a, HBITMAP b, int tolerance) {
  int wa = 0, ha = 0, wb = 0, hb = 0;
  const std::uint32_t* pa = wgBitmapPixels(a, &wa, &ha, nullptr);
  const std::uint32_t* pb = wgBitmapPixels(b, &wb, &hb, nullptr);
  if (!pa || !pb || wa != wb || ha != hb) return -1;
  int count = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(wa) * static_cast<std::size_t>(ha); ++i) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
      const int ca = static_cast<int>((pa[i] >> shift) & 0xFF), cb = static_cast<int>((pb[i] >> shift) & 0xFF);
      worst = std::max(worst, std::abs(ca - cb));
    }
    if (worst > tolerance) ++count;
  }
  return count;
}

// Saves the picture drawn as `drawn` (a PNG, to look at when the test fails)
// and expects it to match the reference PNG: at most one pixel in 200 may
// differ by more than 48 in some channel.
inline void ExpectLikeReference(HBITMAP got, const std::string& drawn, const std::string& reference) {
  ASSERT_TRUE(wgSaveBitmapPng(got, drawn.c_str()));
  HBITMAP want = wgLoadBitmapPng(reference.c_str());
  ASSERT_NE(want, nullptr) << "no reference picture; the one drawn is " << drawn;
  int w = 0, h = 0;
  wgBitmapPixels(got, &w, &h, nullptr);
  const int different = DifferentPixels(got, want, 48);
  EXPECT_GE(different, 0) << "the pictures differ in size";
  EXPECT_LE(different, w * h / 200) << different << " pixels differ; the picture drawn is " << drawn;
  DeleteObject(want);
}
