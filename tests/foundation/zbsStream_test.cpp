/*
 * Runs the buffered stream over a device held in memory, in binary and text mode and in both
 * directions. Put calls fill the buffer, which reaches WriteDevice when it overflows or on Sync;
 * Get calls are served from the buffer, which ReadDevice refills. The first failure stays in the
 * stream's status and turns later calls into no-ops, so the tests check the status after a chain
 * of calls and not after each one.
 */
#include "foundation/zbsStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A stream over an in-memory device. Input reads at most `chunk` bytes per
// device call, so values can be made to straddle refills; output appends to
// `out` and can be told to refuse writes.
class MemStream : public zbsStream {
 public:
  MemStream(zbsStatus* st, std::uint32_t mode, Bytes in = {}, std::uint32_t chunk = 4096)
      : zbsStream(st, mode), in_(std::move(in)), chunk_(chunk) {}
  // Uses the caller's buffer and takes no status pointer, so a failure here shows only through
  // GetStatus.
  MemStream(std::uint8_t* buf, std::uint32_t size, std::uint32_t mode, Bytes in = {})
      : zbsStream(buf, size, mode), in_(std::move(in)), chunk_(4096) {}

  // The offset counts from the start of the input. ResetBuffer is needed because the buffer still
  // holds bytes from the old position, which the next read would otherwise return.
  zbsStatus Seek(std::int32_t offset) override {
    read_ = static_cast<std::size_t>(offset);
    ResetBuffer();
    return 0;
  }
  // read_ is already past everything handed to the buffer, so the unread part is taken off again.
  // With 10 bytes read from the device, 4 of them in the buffer and 1 of those consumed, the
  // position is 10 - 4 + 1 = 7.
  std::int32_t Tell() override { return static_cast<std::int32_t>(read_ - valid() + position()); }
  // Returns 0 once the input is used up, which the stream takes as the end. The copy is skipped
  // then, since an empty vector may have a null data pointer.
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override {
    std::size_t n = std::min<std::size_t>({length, chunk_, in_.size() - read_});
    if (n > 0) std::memcpy(buffer, in_.data() + read_, n);
    read_ += n;
    return static_cast<std::uint32_t>(n);
  }
  zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override {
    // Counted before the refusal, so a failed attempt shows in the count too.
    ++writes;
    if (refuse) return zbs::kWriteFailed;
    out.insert(out.end(), data, data + length);
    return 0;
  }

  Bytes out;
  int writes = 0;
  bool refuse = false;

 private:
  Bytes in_;
  std::size_t read_ = 0;
  std::uint32_t chunk_;
};

constexpr std::uint32_t kBinOut = zbsStream::kBinary | zbsStream::kOutput;
constexpr std::uint32_t kBinIn = zbsStream::kBinary | zbsStream::kInput;
constexpr std::uint32_t kTextOut = zbsStream::kText | zbsStream::kOutput;
constexpr std::uint32_t kTextIn = zbsStream::kText | zbsStream::kInput;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Stream, BinaryIntegersAreBigEndian) {
  zbsStatus st = 0;
  MemStream s(&st, kBinOut);
  // -2 is stored as FF FE, and 258, which is 0x0102, as 00 00 01 02. PutText writes the characters
  // alone, with no length or terminator.
  s.PutShort(-2).PutULong(258).PutUShort(0x1234).PutLong(-1).PutChar('A').PutText("hi");
  s.Sync();
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(s.out, (Bytes{0xFF, 0xFE, 0, 0, 1, 2, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 'h', 'i'}));
}

TEST(Stream, TextNumbersHaveNoSeparators) {
  zbsStatus st = 0;
  MemStream s(&st, kTextOut);
  // The last two numbers run together in the output, so whoever writes text numbers must put the
  // separators.
  s.PutLong(-5).PutChar(',').PutUShort(65535).PutChar(',').PutShort(-32768).PutULong(4294967295u);
  s.Sync();
  EXPECT_EQ(std::string(s.out.begin(), s.out.end()), "-5,65535,-327684294967295");
}

TEST(Stream, BinaryRoundTripAcrossRefills) {
  zbsStatus st = 0;
  MemStream w(&st, kBinOut);
  // Each round writes 2 + 4 bytes, 6000 in all. The product wraps at 32 bits for larger i, in the
  // same way here and in the comparison below.
  for (int i = 0; i < 1000; ++i) w.PutShort(static_cast<std::int16_t>(-i)).PutULong(0x01020304u * i);
  w.Sync();
  ASSERT_EQ(w.out.size(), 6000u);

  // Three-byte device reads make every value straddle a refill.
  MemStream r(&st, kBinIn, w.out, 3);
  for (int i = 0; i < 1000; ++i) {
    std::int16_t a = 0;
    std::uint32_t b = 0;
    r.GetShort(&a).GetULong(&b);
    ASSERT_EQ(a, -i);
    ASSERT_EQ(b, 0x01020304u * i);
    // The end is noticed as the last byte is consumed, so the final value is stored correctly
    // although the status is already kEndOfFile.
    ASSERT_EQ(r.GetStatus(), i == 999 ? zbs::kEndOfFile : 0) << i;
  }
}

TEST(Stream, LastValueArrivesWithEndOfFile) {
  zbsStatus st = 0;
  MemStream s(&st, kBinIn, {0, 0, 1, 2});
  std::uint32_t v = 0;
  s.GetULong(&v);
  EXPECT_EQ(v, 258u);
  EXPECT_EQ(s.GetStatus(), zbs::kEndOfFile);
  // Sticky: nothing more is read or stored.
  std::uint32_t again = 7;
  s.GetULong(&again);
  EXPECT_EQ(again, 7u);

  MemStream empty(&st, kBinIn, {});
  char c = 'x';
  // With no input at all the status is also kEndOfFile, but nothing is stored, so a reader cannot
  // tell from the status alone whether a value arrived.
  empty.GetChar(&c);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(empty.GetStatus(), zbs::kEndOfFile);
}

// Three bytes cannot fill a 32-bit value: the target keeps its 99, and the status is kReadFailed,
// unlike the kEndOfFile of a value that ends exactly with the input.
TEST(Stream, ValueCutShortByEndOfInputIsAShortRead) {
  zbsStatus st = 0;
  MemStream s(&st, kBinIn, {0xAA, 0xBB, 0xCC});
  std::uint32_t v = 99;
  s.GetULong(&v);
  EXPECT_EQ(v, 99u);
  EXPECT_EQ(s.GetStatus(), zbs::kReadFailed);
}

TEST(Stream, TextTokens) {
  struct Case {
    std::string input;
    bool is_signed;
    zbsStatus status;
    std::optional<std::int64_t> value;  // the value delivered, if any
    char next;           // next character left in the stream, 0 when none
  };
  // Leading blanks are not skipped, so " 5" fails with the blank still unread. A signed read
  // consumes the minus of "-x" before it finds no digit, while an unsigned read leaves the minus
  // of "-7" in place. The 80-digit token reports kNumberTooLong but still delivers the clamped
  // value.
  const Case cases[] = {
      {"123 x", true, 0, 123, ' '},
      {"-42", true, zbs::kEndOfFile, -42, 0},
      {" 5", true, zbs::kNoDigits, std::nullopt, ' '},
      {"-x", true, zbs::kNoDigits, std::nullopt, 'x'},
      {"-7", false, zbs::kNoDigits, std::nullopt, '-'},
      {"4294967295,", false, 0, 4294967295LL, ','},
      {"99999999999;", false, 0, 4294967295LL, ';'},  // saturates like a 32-bit strtoul
      {"-3000000000;", true, 0, INT32_MIN, ';'},
      {"1" + std::string(78, '0') + " ", true, 0, INT32_MAX, ' '},  // 79 characters still fit
      {std::string(80, '1'), true, zbs::kNumberTooLong, INT32_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    zbsStatus st = 0;
    MemStream s(&st, kTextIn, Text(c.input));
    std::optional<std::int64_t> v;
    if (c.is_signed) {
      std::int32_t x = 0;  // no case expects 0
      s.GetLong(&x);
      // A value that was not delivered leaves x at 0 and v empty, which is compared with nullopt.
      if (x != 0) v = x;
    } else {
      std::uint32_t x = 0;
      s.GetULong(&x);
      if (x != 0) v = x;
    }
    EXPECT_EQ(s.GetStatus(), c.status);
    EXPECT_EQ(v, c.value);
    if (c.next != 0) {
      EXPECT_EQ(s.PeekByte(), c.next);
    }
  }

  // 16-bit reads keep the low 16 bits of the token.
  zbsStatus st = 0;
  MemStream s(&st, kTextIn, Text("70000"));
  std::int16_t sh = 0;
  s.GetShort(&sh);
  // 70000 does not fit in 16 bits; 70000 - 65536 leaves 4464.
  EXPECT_EQ(sh, static_cast<std::int16_t>(70000 - 65536));
}

TEST(Stream, ReadLine) {
  zbsStatus st = 0;
  MemStream s(&st, kTextIn, Text("abcdefghij\nxy\rlast"));
  // Room for four characters and the terminator. Both a line feed and a lone carriage return end a
  // line in this input.
  char buf[5];
  EXPECT_EQ(s.ReadLine(buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(s.ReadLine(buf, sizeof buf), 2u);  // the rest of the long line was dropped
  EXPECT_STREQ(buf, "xy");
  EXPECT_EQ(s.GetStatus(), 0);
  // The final line has no line end: its last byte is stored together with 146.
  EXPECT_EQ(s.ReadLine(buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "last");
  EXPECT_EQ(s.GetStatus(), zbs::kEndOfFile);
  EXPECT_EQ(s.ReadLine(buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");

  MemStream skip(&st, kTextIn, Text("one\ntwo\n"));
  skip.SkipLine();
  EXPECT_EQ(skip.ReadLine(nullptr, 0), 0u);  // size 0 stores nothing but reads the line
  // The line end after "two" is the last byte of the input, so reading it already sets kEndOfFile.
  EXPECT_EQ(skip.GetStatus(), zbs::kEndOfFile);
}

TEST(Stream, BlocksLargerThanTheBufferBypassIt) {
  zbsStatus st = 0;
  MemStream w(&st, kBinOut);
  Bytes big(5000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  // The block is larger than the buffer, so the two bytes of the tag must be written out first to
  // keep the order. The final character stays buffered until Sync, which brings the total to 2 +
  // 5000 + 1 = 5003.
  w.PutUShort(0xBEEF).PutBlock(big.data(), static_cast<std::uint32_t>(big.size())).PutChar(1);
  EXPECT_EQ(w.writes, 2);  // buffered prefix, then the block itself
  w.Sync();
  ASSERT_EQ(w.out.size(), 5003u);
  EXPECT_EQ(w.out[0], 0xBE);
  EXPECT_TRUE(std::equal(big.begin(), big.end(), w.out.begin() + 2));

  MemStream r(&st, kBinIn, w.out);
  std::uint16_t tag = 0;
  r.GetUShort(&tag);
  Bytes back(6000);
  // Asks for 6000 bytes when only 5001 follow the tag; GetBlock lowers length to what it really
  // stored.
  zbsBlock block{6000, back.data()};
  r.GetBlock(&block);  // buffered part, then straight from the device
  EXPECT_EQ(tag, 0xBEEF);
  ASSERT_EQ(block.length, 5001u);
  EXPECT_TRUE(std::equal(big.begin(), big.end(), back.begin()));
  EXPECT_EQ(back[5000], 1);
}

TEST(Stream, FailuresAreStickyAndWrongDirectionIsIgnored) {
  zbsStatus st = 0;
  MemStream text(&st, kTextOut);
  // Blocks have no text form, so a text stream refuses them with a status.
  text.PutBlock("ab", 2);
  EXPECT_EQ(text.GetStatus(), zbs::kNotSupported);

  MemStream w(&st, kBinOut);
  w.refuse = true;
  for (int i = 0; i < 600; ++i) w.PutULong(1);  // overflows the buffer once
  EXPECT_EQ(w.GetStatus(), zbs::kWriteFailed);
  // Of the 2400 bytes put, only the first full buffer is tried. After that failure neither further
  // puts nor Sync reach the device, even when it would accept writes again.
  EXPECT_EQ(w.writes, 1);
  w.refuse = false;
  w.PutULong(2);
  w.Sync();
  EXPECT_EQ(w.writes, 1);
  EXPECT_TRUE(w.out.empty());

  MemStream in(&st, kBinIn, {1, 2});
  // A put on an input stream and a get on an output stream do nothing and set no status; the
  // target b keeps its 0.
  in.PutChar('x');
  std::uint8_t b = 0;
  MemStream out(&st, kBinOut);
  out.GetChar(&b);
  EXPECT_EQ(in.GetStatus(), 0);
  EXPECT_EQ(out.GetStatus(), 0);
  EXPECT_EQ(b, 0);

  zbsStatus failed = zbs::kCorrupt;
  // A status that is already set when the stream is built is taken over as the stream's own.
  MemStream dead(&failed, kBinOut);
  EXPECT_EQ(dead.GetStatus(), zbs::kCorrupt);
}

TEST(Stream, CallerBuffer) {
  // Smaller than one 32-bit value, so a single PutULong has to be split over two buffer loads.
  std::uint8_t buf[3];
  MemStream w(buf, sizeof buf, kBinOut);
  w.PutULong(0x0A0B0C0D).PutUShort(0x0E0F);
  w.Sync();
  EXPECT_EQ(w.out, (Bytes{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
  EXPECT_EQ(w.GetMode() & zbsStream::kCallerBuffer, zbsStream::kCallerBuffer);

  // A null buffer is reported as kNoMemory by the constructor itself.
  MemStream none(nullptr, 0, kBinOut);
  EXPECT_EQ(none.GetStatus(), zbs::kNoMemory);
}

TEST(Stream, BigEndianHelpers) {
  const std::uint8_t raw[] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(ReadBigEndian16(raw), 0x1234);
  EXPECT_EQ(ReadBigEndian32(raw), 0x12345678u);
}

}  // namespace
