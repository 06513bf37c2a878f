// Parts of a filing request written to a stream: the text, "|", the data
// after everything buffered before it, and "[]\r\n".
#include <gtest/gtest.h>

#include <string>

#include "interview/zinRequestPart.h"
#include "tests/support/memstream.h"

namespace {

std::string Written(const zinRequestPart& part, zbsStatus* result) {
  testsupport::TextOut stream;
  *result = WriteRequestPart(part, &stream);
  return stream.Text();
}

TEST(RequestPart, TextSeparatorDataAndTerminator) {
  zbsStatus st = 0;
  zinRequestPart part;
  ASSERT_EQ(part.name.SetText("NAME"), 0);
  ASSERT_EQ(part.text.SetText("FORM=1040"), 0);
  EXPECT_EQ(Written(part, &st), "FORM=1040|[]\r\n");  // no data: text, "|" and the terminator
  EXPECT_EQ(st, 0);
  part.hasData = true;
  part.data = {'A', 0, 'B'};
  EXPECT_EQ(Written(part, &st), std::string("FORM=1040|A\0B[]\r\n", 17));
  EXPECT_EQ(st, 0);
}

}  // namespace
