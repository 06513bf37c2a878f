// The filing status entry in its stored form, against hand-worked bytes.
#include "efile/formats/zefStatusEntry.h"

#include <gtest/gtest.h>

#include "efile/formats/status.h"
#include "tests/support/memstream.h"

namespace {

using testsupport::BinaryIn;
using testsupport::BinaryOut;
using testsupport::Bytes;

Bytes Written(const zefStatusEntry& entry) {
  BinaryOut out;
  EXPECT_EQ(entry.Write(out), zbs::kOk);
  return out.Data();
}

TEST(StatusEntry, WritesItsFieldsAsCountedTexts) {
  zefStatusEntry empty;
  EXPECT_EQ(Written(empty), (Bytes{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));  // 14 bytes

  zefStatusEntry entry;
  ASSERT_EQ(entry.SetKey("abc"), zbs::kOk);
  ASSERT_EQ(entry.SetSecondText("X"), zbs::kOk);
  entry.m_state = 70000;  // 0x11170: the low 16 bits are kept
  zbsDate date;
  date.SetJulianDay(0x00254A3B);
  entry.SetDate(date);
  EXPECT_EQ(Written(entry), (Bytes{0, 2, 0x11, 0x70, 0, 4, 'a', 'b', 'c', 0, 0, 2, 'X', 0,
                                   0x00, 0x25, 0x4A, 0x3B, 0, 0}));
}

TEST(StatusEntry, ReadsWhatWasStored) {
  BinaryIn in(Bytes{0, 2, 0x11, 0x70, 0, 4, 'a', 'b', 'c', 0, 0, 2, 'X', 0, 0x00, 0x25, 0x4A, 0x3B, 0, 3, 'd', 'e', 0, 0xFF});
  zbsStatus status = zbs::kOk;
  zbsStreamReader reader(&status, &in);
  zefStatusEntry entry;
  ASSERT_EQ(entry.Read(reader), zbs::kOk);
  EXPECT_EQ(entry.m_state, 0x1170u);
  EXPECT_STREQ(entry.GetKey().GetText(), "abc");
  EXPECT_STREQ(entry.m_second.GetText(), "X");
  EXPECT_EQ(entry.GetDate().GetJulianDay(), 0x00254A3Bu);
  EXPECT_STREQ(entry.m_third.GetText(), "de");
}

TEST(StatusEntry, RefusesOtherVersionsAndReadsTextsWithinTheirCount) {
  struct Case {
    Bytes bytes;
    zbsStatus status;
    const char* key;
    const char* second;
  };
  const Case cases[] = {
      // (Each stored entry is followed by more of the store: a reader at the
      // very end of its data says so with kEndOfFile.)
      {{0, 3, 0, 0, 0}, zefm::kBadEntryVersion, "", ""},
      {{0, 1, 0, 0, 0}, zefm::kBadEntryVersion, "", ""},
      // A key stored without its zero: three bytes, then the second text.
      {{0, 2, 0, 0, 0, 3, 'a', 'b', 'c', 0, 2, 'Z', 0, 0, 0, 0, 0, 0, 0, 0xFF}, zbs::kOk, "abc", "Z"},
      // A zero inside the count ends the text; the rest of the count is skipped.
      {{0, 2, 0, 0, 0, 4, 'a', 0, 'q', 'q', 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}, zbs::kOk, "a", ""},
      // The stream ends inside a text.
      {{0, 2, 0, 0, 0, 9, 'a'}, zbs::kEndOfFile, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    BinaryIn in(c.bytes);
    zbsStatus status = zbs::kOk;
    zbsStreamReader reader(&status, &in);
    zefStatusEntry entry;
    EXPECT_EQ(entry.Read(reader), c.status);
    EXPECT_STREQ(entry.GetKey().GetText(), c.key);
    EXPECT_STREQ(entry.m_second.GetText(), c.second);
  }
}

// The count is 16 bits: the longest text fills it and reads back whole; a
// longer one is refused, so that no count disagrees with the bytes after it.
TEST(StatusEntry, TextsAreKeptWithinTheirCount) {
  const std::string longest(zefStatusEntry::kMaxText, 'k');
  zefStatusEntry entry;
  ASSERT_EQ(entry.SetKey(longest.c_str()), zbs::kOk);
  const Bytes bytes = Written(entry);
  ASSERT_EQ(bytes.size(), 14u + longest.size() + 1);
  EXPECT_EQ(bytes[4], 0xFF);
  EXPECT_EQ(bytes[5], 0xFF);
  Bytes more = bytes;
  more.push_back(0xFF);  // more of the store follows
  BinaryIn in(more);
  zbsStatus status = zbs::kOk;
  zbsStreamReader reader(&status, &in);
  zefStatusEntry back;
  ASSERT_EQ(back.Read(reader), zbs::kOk);
  EXPECT_EQ(back.GetKey().GetLength(), longest.size());

  const std::string tooLong(zefStatusEntry::kMaxText + 1, 'x');
  EXPECT_EQ(entry.SetKey(tooLong.c_str()), zbs::kRange);
  EXPECT_EQ(entry.SetSecondText(tooLong.c_str()), zbs::kRange);
  EXPECT_EQ(entry.GetKey().GetLength(), longest.size());
  // The third text is set directly: the entry refuses to be written at all.
  ASSERT_EQ(entry.m_third.SetText(tooLong.c_str()), zbs::kOk);
  BinaryOut out;
  EXPECT_EQ(entry.Write(out), zbs::kRange);
  EXPECT_TRUE(out.Data().empty());
  BinaryOut alone;
  EXPECT_EQ(WriteCountedText(alone, entry.m_third), zbs::kRange);
  EXPECT_TRUE(alone.Data().empty());
}

}  // namespace
