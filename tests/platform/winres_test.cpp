/*
 * Loads a resource module, reads strings and a text resource from it and frees it, covering a
 * buffer too small for its string, an unknown id and a missing file.
 */
#include "platform/winres/winres.h"

#include <gtest/gtest.h>

#include <string>

TEST(WinresTest, LoadsStringsFromAModuleAndCutsThemToTheBuffer) {
  HINSTANCE module = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/shell.res");
  ASSERT_NE(module, nullptr);
  char buf[8];
  // Seven characters and the terminator fill the eight bytes, so the count is 7.
  EXPECT_EQ(LoadString(module, 100, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "Prefere");
  EXPECT_EQ(LoadString(module, 9999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  std::string text;
  EXPECT_TRUE(LoadResourceText(module, 9014, &text));
  EXPECT_EQ(text, "Yes &All");
  FreeResourceModule(module);
  EXPECT_EQ(LoadResourceModule("/nonexistent/x.res"), nullptr);
}
