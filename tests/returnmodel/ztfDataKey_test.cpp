// The text form of data keys.
#include "returnmodel/base/ztfDataKey.h"

#include <gtest/gtest.h>

#include <string>

#include "textstream.h"

namespace {

TEST(ztfDataKey, TextForm) {
  zbsStatus st = 0;
  const ztfDataKey key(&st, 4, "a\nb\0");
  ASSERT_EQ(st, 0);
  textstream::Out out;
  key.WriteText(&st, &out);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(out.Text(), std::string("4\na\nb\0", 6));

  ztfDataKey back;
  textstream::In in(out.Text());
  back.ReadText(&st, &in);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(back.Compare(&key), 0);
  // A length of 0 leaves a key as it was; a key cut short is a short read.
  textstream::In none("0\n");
  back.ReadText(&st, &none);
  EXPECT_EQ(back.GetLength(), 4u);
  textstream::In cut("5\nab");
  back.ReadText(&st, &cut);
  EXPECT_EQ(st, zbs::kReadFailed);
  EXPECT_EQ(back.GetLength(), 4u);
}

}  // namespace
