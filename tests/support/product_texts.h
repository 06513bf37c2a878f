// The product module's texts installed as the product strings while the
// object lives; the strings installed before come back with its end.
#pragma once

#include <gtest/gtest.h>

#include "foundation/zbsPath.h"
#include "foundation/zbsResourceModule.h"
#include "returnmodel/text/ztfItemResolver.h"

namespace testsupport {

class ProductTexts {
 public:
  // The module at the path (a failure to open it fails the test).
  explicit ProductTexts(const char* path) {
    zbsStatus st = 0;
    zbsPath modulePath(&st, path);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(m_module.Open(modulePath), 0);
    m_previous = ztfSetProductStrings(&m_module);
  }
  ~ProductTexts() { (void)ztfSetProductStrings(m_previous); }
  ProductTexts(const ProductTexts&) = delete;
  ProductTexts& operator=(const ProductTexts&) = delete;

 private:
  zbsResourceModule m_module;
  const zbsResourceModule* m_previous = nullptr;
};

}  // namespace testsupport
