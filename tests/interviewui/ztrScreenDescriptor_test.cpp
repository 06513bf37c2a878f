// The screen descriptor read from hand-worked bytes: six little-endian
// words and two texts of 16-bit units; every field keeps its default when
// the bytes are missing, cut short or name a size kind outside 0-3.
#include "interviewui/resources/ztrScreenDescriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "interviewui/resources/status.h"

namespace {

TEST(ScreenDescriptorTest, ReadsTheWordsAndTheTwoTexts) {
  // size 2 (medium), forward 10112 (0x2780), default 21363 (0x5373),
  // back 10102 (0x2776), back topic 10100 (0x2774), topic 10102, "Hx", "Q".
  const std::vector<std::uint8_t> bytes = {0x02, 0x00, 0x80, 0x27, 0x73, 0x53, 0x76, 0x27, 0x74, 0x27, 0x76, 0x27,
                                           'H',  0x00, 'x',  0x00, 0x00, 0x00, 'Q',  0x00, 0x00, 0x00};
  ztrScreenDescriptor d;
  ASSERT_EQ(d.Read(bytes), 0);
  EXPECT_EQ(d.sizeKind, 3);
  EXPECT_EQ(d.forwardTarget, 10112);
  EXPECT_EQ(d.defaultCommand, 21363);
  EXPECT_EQ(d.backTarget, 10102);
  EXPECT_EQ(d.backTopic, 10100);
  EXPECT_EQ(d.topic, 10102);
  EXPECT_EQ(d.helpTopic, "Hx");
  EXPECT_EQ(d.faqKey, "Q");
}

TEST(ScreenDescriptorTest, AnEmptyFirstTextLetsTheSecondStartRightAfterItsEnd) {
  // Kind 3 (large) is size 4; the help text is empty, the FAQ key "FQ"
  // starts at the text area's second unit.
  const std::vector<std::uint8_t> bytes = {0x03, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0x76, 0x27, 0x74, 0x27, 0x76, 0x27,
                                           0x00, 0x00, 'F',  0x00, 'Q',  0x00, 0x00, 0x00};
  ztrScreenDescriptor d;
  ASSERT_EQ(d.Read(bytes), 0);
  EXPECT_EQ(d.sizeKind, 4);
  EXPECT_TRUE(d.helpTopic.empty());
  EXPECT_EQ(d.faqKey, "FQ");
}

TEST(ScreenDescriptorTest, EveryFieldHasAValueWhenTheBytesFallShort) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint16_t size;
    std::uint16_t forward;
    zbsStatus status;
  } cases[] = {
      {{}, 2, 10100, ztr::kUnavailable},
      {{0x07, 0x00, 0x80, 0x27}, 2, 10112, ztr::kUnavailable},  // size 7: small; cut after the forward target
      {{0x00, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0x76, 0x27, 0x74, 0x27, 0x76, 0x27, 'H', 0x00}, 1, 10112,
       ztr::kUnavailable},  // the help text has no end
      {{0x03, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0x76, 0x27, 0x74, 0x27, 0x76, 0x27, 0x00, 0x00, 0x00, 0x00}, 4, 10112, 0},
  };
  for (const Case& c : cases) {
    ztrScreenDescriptor d;
    EXPECT_EQ(d.Read(c.bytes), c.status);
    EXPECT_EQ(d.sizeKind, c.size);
    EXPECT_EQ(d.forwardTarget, c.forward);
    EXPECT_EQ(d.defaultCommand, ztrScreenDescriptor::kNoCommand);
    EXPECT_TRUE(d.helpTopic.empty());
    EXPECT_TRUE(d.faqKey.empty());
  }
  ztrScreenDescriptor missing;
  EXPECT_EQ(missing.Load(10102, nullptr), ztr::kUnavailable);
  EXPECT_EQ(missing.topic, 10100);
  EXPECT_EQ(missing.backTarget, 10100);
}

}  // namespace
