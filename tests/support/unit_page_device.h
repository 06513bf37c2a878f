// A page mapper for tests: a device of 100 units per inch, as the test
// layouts are, so that a device unit is a page unit; its printable area
// starts at 0, 0 and has the size it is made with. Drawing operations are
// the base's unless a test overrides them.
#pragma once

#include <cstdint>

#include "formlib/zfdPageMapper.h"

class UnitPageDevice : public zfdPageMapper {
 public:
  explicit UnitPageDevice(std::int16_t width = 850, std::int16_t height = 1100) : m_width(width), m_height(height) {}
  zbsStatus GetFormResolution(std::uint16_t* x, std::uint16_t* y) override {
    *x = *y = 100;
    return 0;
  }
  zbsStatus GetPageSize(std::int16_t* w, std::int16_t* h) override { return GetPrintableSize(w, h); }
  zbsStatus GetPrintableSize(std::int16_t* w, std::int16_t* h) override {
    *w = m_width;
    *h = m_height;
    return 0;
  }
  zbsStatus GetPrintableOffset(std::int16_t* x, std::int16_t* y) override {
    *x = *y = 0;
    return 0;
  }

 private:
  std::int16_t m_width;
  std::int16_t m_height;
};
