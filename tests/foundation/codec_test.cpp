#include "foundation/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Builds a byte stream from a written-out bit sequence ('0'/'1'; spaces and
// '|' are ignored), first bit into the lowest bit of the first byte.
Bytes FromBits(const std::string& bits) {
  Bytes out;
  std::size_t n = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() = static_cast<std::uint8_t>(out.back() | (1u << (n % 8)));
    ++n;
  }
  return out;
}

struct Work {
  std::vector<std::uint16_t> words = std::vector<std::uint16_t>(zbs::kCodecWorkSize / 2);
  std::uint16_t* data() { return words.data(); }
};

// Packs at `level` with the program's buffer sizes; returns the packed bytes,
// or nothing when the codec answers with the source length.
std::int32_t Pack(int level, const Bytes& src, Bytes* packed) {
  Work work;
  packed->assign(zbs::kCodecMaxLength, 0xAA);
  const std::int32_t n = PackBuffer(level, packed->data(), zbs::kCodecMaxLength, src.data(),
                                    src.size(), work.data(), zbs::kCodecWorkSize);
  if (n >= 0) packed->resize(static_cast<std::size_t>(n));
  return n;
}

std::int32_t Unpack(const Bytes& packed, std::size_t destLength, Bytes* out) {
  Work work;
  out->assign(destLength, 0);
  const std::int32_t n = UnpackBuffer(out->data(), destLength, packed.data(), packed.size(),
                                      work.data(), zbs::kCodecWorkSize);
  if (n >= 0) out->resize(static_cast<std::size_t>(n));
  return n;
}

Bytes TextLike(std::size_t n, unsigned seed) {
  static const char* const kWords[] = {"Wages", "salaries", "tips", "taxable", "interest",
                                       "dividends", "Schedule", "B", "line", "7", "1040",
                                       "refund", "amount", "you", "owe", "the", "of", "and",
                                       "0.00", "1,250", "Form", "W-2", "\n"};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < n) {
    const std::string w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    out.insert(out.end(), w.begin(), w.end());
    out.push_back(' ');
  }
  out.resize(n);
  return out;
}

Bytes Random(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// ---------------------------------------------------------------------------

TEST(Codec, RoundTripsAtEveryLevel) {
  const std::vector<std::pair<const char*, Bytes>> inputs = {
      {"text", TextLike(65000, 1)},
      {"random", Random(65000, 2)},
      {"all equal", Bytes(65000, 0x20)},
      {"zeros", Bytes(65000, 0)},
      {"short text", FromText("the amount you owe, the amount you owe")},
      {"three bytes", FromText("xyz")},
      {"mixed", [] {
         Bytes b = TextLike(30000, 3);
         Bytes r = Random(5000, 4);
         b.insert(b.begin() + 10000, r.begin(), r.end());
         return b;
       }()},
  };
  for (int level = 1; level <= 5; ++level) {
    for (const auto& [name, src] : inputs) {
      SCOPED_TRACE(std::string(name) + " at level " + std::to_string(level));
      Bytes packed, back;
      const std::int32_t n = Pack(level, src, &packed);
      ASSERT_GE(n, 0);
      if (static_cast<std::size_t>(n) == src.size()) continue;  // stored as it is
      ASSERT_LT(static_cast<std::size_t>(n), src.size());
      ASSERT_EQ(Unpack(packed, src.size(), &back), static_cast<std::int32_t>(src.size()));
      EXPECT_EQ(back, src);
    }
  }
}

TEST(Codec, PackingPaysOnRedundantDataOnly) {
  Bytes packed;
  for (int level = 1; level <= 5; ++level) {
    EXPECT_LT(Pack(level, Bytes(65000, 7), &packed), 10000) << level;
    EXPECT_LT(Pack(level, TextLike(65000, 5), &packed), 40000) << level;
    EXPECT_EQ(Pack(level, Random(65000, 6), &packed), 65000) << level;
  }
}

TEST(Codec, TinySourcesAreReportedAsTheirLength) {
  Bytes packed;
  for (int level = 1; level <= 5; ++level) {
    EXPECT_EQ(Pack(level, {}, &packed), 0);
    EXPECT_EQ(Pack(level, {0x41}, &packed), 1);
    // Two bytes: header, two literals and the end mark never fit in two bytes.
    EXPECT_EQ(Pack(level, {0x41, 0x41}, &packed), 2);
  }
}

TEST(Codec, PackRefusesBadArguments) {
  Work work;
  Bytes src(100, 1), dest(65300);
  struct Case {
    int level;
    std::size_t cap, len, work;
    std::int32_t expected;
  } cases[] = {
      {1, 65000, 100, 0x47FF, zbs::kCodecBadWork},
      {1, 65000, 100, 0xFFDD, zbs::kCodecBadWork},
      {9, 65000, 100, 0x47FF, zbs::kCodecBadWork},  // work size is checked first
      {0, 65000, 100, 0x9000, zbs::kCodecBadLevel},
      {6, 65000, 100, 0x9000, zbs::kCodecBadLevel},
      {1, 65001, 100, 0x9000, zbs::kCodecTooLong},
      {1, 65000, 65001, 0x9000, zbs::kCodecTooLong},
  };
  Bytes big(65001, 1);
  for (const auto& c : cases) {
    const std::uint8_t* s = c.len > src.size() ? big.data() : src.data();
    std::vector<std::uint16_t> w(0x8000);
    EXPECT_EQ(PackBuffer(c.level, dest.data(), c.cap, s, c.len, w.data(), c.work), c.expected)
        << c.level << " " << c.cap << " " << c.len << " " << c.work;
  }
}

TEST(Codec, SmallWorkAreasStillRoundTrip) {
  const Bytes src = TextLike(20000, 8);
  for (std::size_t workSize : {zbs::kPackMinWork, std::size_t{0xFFDC}}) {
    for (int level = 1; level <= 5; ++level) {
      std::vector<std::uint16_t> w(0x8000);
      Bytes packed(65000);
      const std::int32_t n =
          PackBuffer(level, packed.data(), 65000, src.data(), src.size(), w.data(), workSize);
      ASSERT_GT(n, 0);
      ASSERT_LT(static_cast<std::size_t>(n), src.size());
      packed.resize(static_cast<std::size_t>(n));
      Bytes back;
      ASSERT_EQ(Unpack(packed, src.size(), &back), static_cast<std::int32_t>(src.size()));
      EXPECT_EQ(back, src) << workSize << " level " << level;
    }
  }
}

TEST(Codec, SmallDestinationCapacityStoresRaw) {
  const Bytes src = TextLike(5000, 9);
  Work work;
  Bytes dest(5000, 0xEE);
  // Compressible, but not into 100 bytes: reported as the source length, and
  // nothing past the capacity is touched.
  EXPECT_EQ(PackBuffer(1, dest.data(), 100, src.data(), src.size(), work.data(), 0x9000), 5000);
  for (std::size_t k = 100; k < dest.size(); ++k) ASSERT_EQ(dest[k], 0xEE) << k;
}

// Streams worked out by hand from the format: matches found through the
// hash rings and the two-byte context table, the gamma codes, the ranked
// length codes with their unit updates, and the bit order.
TEST(Codec, PacksToHandWorkedStreams) {
  struct Case {
    int level;
    std::string source;
    std::string bits;
  } cases[] = {
      // Level 4 (gamma codes): a a a, (3, back 3), (5, back 5), (3, back 5), a a, end.
      {4, std::string(16, 'a'),
       "001"
       "0 10000110  0 10000110  0 10000110"
       "1 010 1 11000000"
       "1 00100 1 10100000"
       "1 010 1 10100000"
       "0 10000110  0 10000110"
       "1 00000000 1 10000000"},
      // Level 5 (gamma codes, every position of a match indexed): a a a,
      // (3, back 3), (6, back 6), a a a a, end.
      {5, std::string(16, 'a'),
       "001"
       "0 10000110  0 10000110  0 10000110"
       "1 010 1 11000000"
       "1 00110 1 01100000"
       "0 10000110  0 10000110  0 10000110  0 10000110"
       "1 00000000 1 10000000"},
      // Level 2 (adaptive ranked lengths and distances, literal bytes): a a
      // a, (3, back 3), (6, back 6), (6, back 6), a a, end. The literal
      // symbol (255) is rank 255 of 257 equal counts at first (nine
      // decisions); its weighted update (+32) takes it to the top, where
      // the halves of 289, 321... cost it four, three, then two decisions.
      // Length 3 (symbol 1, now rank 2) and length 6 (symbol 4, rank 5,
      // then rank 2) are found by halving the running counts; distance high
      // part 0 is rank 0 of its own table (eight decisions, then fewer).
      {2, std::string(20, 'a'),
       "011"
       "111111110 10000110  0000 10000110  000 10000110"
       "01000001 00000000 11000000"
       "01010100 0000 01100000"
       "0100 000 01100000"
       "000 10000110  00 10000110"
       "111111111"},
      // Level 3: the items of level 5, coded as at level 2 with the literal
      // byte coded by a third table ('a' is rank 97 of 257 equal counts at
      // first, then rank 0).
      {3, std::string(16, 'a'),
       "111"
       "111111110 01100001  0000 0000  000 000"
       "01000001 00000000 11000000"
       "01010100 0000 01100000"
       "000 00  00 00  00 00  00 00"
       "111111111"},
      // Level 1 (ranked lengths): a b c, (3, back 3), -, (4, back 4), (3, back 4), - -, end.
      // Length 3 is rank 1 at first and rank 0 after its update.
      {1, "abcabc-abc-abc--",
       "101"
       "0 10000110  0 01000110  0 11000110"
       "1 010 1 11000000"
       "0 10110100"
       "1 011 1 00100000"
       "1 1 1 00100000"
       "0 10110100  0 10110100"
       "1 00000000 1 10000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Bytes packed;
    const Bytes expected = FromBits(c.bits);
    ASSERT_EQ(Pack(c.level, FromText(c.source), &packed),
              static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(packed, expected);
    Bytes back;
    ASSERT_EQ(Unpack(expected, 100, &back), static_cast<std::int32_t>(c.source.size()));
    EXPECT_EQ(back, FromText(c.source));
  }
  // The bit order pinned as bytes for the first stream.
  EXPECT_EQ(FromBits(cases[0].bits),
            (Bytes{0x14, 0x26, 0x4C, 0x58, 0x1D, 0x48, 0x16, 0xD4, 0x02, 0x61, 0xC2, 0x02,
                   0x0C, 0x00}));
}

// Long streams pass the points where the adaptive tables halve their counts
// and turn static (at level 3 all three tables: the random stretch gives the
// literal table its 3,000 symbols): the packed bytes of a fixed 65,000-byte
// source at each level, pinned by length and CRC-16, as returns stored them,
// and read back.
TEST(Codec, LongStreamsKeepTheirBytesAtEveryLevel) {
  Bytes src = TextLike(60000, 1998);
  const Bytes noise = Random(5000, 7);
  src.insert(src.begin() + 20000, noise.begin(), noise.end());
  const struct {
    int level;
    std::int32_t length;
    std::uint16_t crc;
  } pinned[] = {{1, 21101, 0x4DC1}, {2, 20302, 0xEE53}, {3, 20229, 0xBCDC}, {4, 24128, 0xEA7D}, {5, 21152, 0x0BCF}};
  for (const auto& p : pinned) {
    SCOPED_TRACE(p.level);
    Bytes packed, back;
    ASSERT_EQ(Pack(p.level, src, &packed), p.length);
    EXPECT_EQ(Crc16(packed.data(), static_cast<std::uint16_t>(packed.size())), p.crc);
    ASSERT_EQ(Unpack(packed, src.size(), &back), static_cast<std::int32_t>(src.size()));
    EXPECT_EQ(back, src);
  }
}

TEST(Codec, UnpacksHandWorkedStreams) {
  struct Case {
    const char* what;
    std::string bits;
    std::string expected;
  } cases[] = {
      // Current layout, method 2: the literal symbol costs 9 bits at first,
      // 4 bits once its weighted update has moved it to the top rank.
      {"method 2",
       "011 111111110 10000110 0000 01000110 111111111", "ab"},
      // Current layout, method 3: the literal itself is a symbol of the
      // literal table (rank 97 of 257 equal frequencies).
      {"method 3", "111 111111110 01100001 111111111", "a"},
      // Older layout, method 0: a, b, then a match with high part 0, length
      // field 2 (+2) and distance 2, overlapping its own output; end.
      {"older method 0",
       "000 0 10000110 0 01000110 1 0 010 01000000 1 1 00000000", "ababab"},
      // Older layout, method 2 with its primed tables: distance high 0 is
      // rank 0 of the first table, length 3 rank 1 of the second.
      {"older method 2",
       "010 0 10000110 0 01000110 0 11000110 1 000 000001 11000000 1 111111111", "abcabc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out;
    ASSERT_EQ(Unpack(FromBits(c.bits), 100, &out), static_cast<std::int32_t>(c.expected.size()));
    EXPECT_EQ(out, FromText(c.expected));
  }
}

TEST(Codec, UnpackRejectsCorruptStreams) {
  struct Case {
    const char* what;
    std::string bits;
  } cases[] = {
      {"distance before the output", "001 1 010 1 10100000"},
      {"distance zero", "001 0 10000110 1 1 00000000"},
      {"length code above 256", "001 1 00000000 1 01000000"},
      {"no end mark", "001 0 10000110 0 10000110"},
      {"empty", ""},
      {"older layout, no end mark", "000 0 10000110"},
      {"older layout, distance before the output", "000 0 10000110 1 0 000 00000010"},
  };
  for (const auto& c : cases) {
    Bytes out;
    EXPECT_EQ(Unpack(FromBits(c.bits), 100, &out), zbs::kCodecCorrupt) << c.what;
  }
}

TEST(Codec, UnpackChecksItsArguments) {
  Bytes src = FromBits("001 0 10000110 0 10000110 1 00000000 1 10000000");
  Bytes out(10);
  std::vector<std::uint16_t> w(0x8000);
  EXPECT_EQ(UnpackBuffer(out.data(), 10, src.data(), src.size(), w.data(), 7167),
            zbs::kCodecBadWork);
  EXPECT_EQ(UnpackBuffer(out.data(), 10, src.data(), src.size(), w.data(), 7168), 2);
  src.resize(65001);
  EXPECT_EQ(UnpackBuffer(out.data(), 10, src.data(), src.size(), w.data(), 7168),
            zbs::kCodecTooLong);
}

TEST(Codec, UnpackStopsAtTheDestinationLength) {
  const Bytes src = TextLike(5000, 10);
  for (int level = 1; level <= 5; ++level) {
    Bytes packed, out;
    ASSERT_LT(Pack(level, src, &packed), 5000);
    for (std::size_t want : {std::size_t{0}, std::size_t{1}, std::size_t{777}, std::size_t{4999}}) {
      ASSERT_EQ(Unpack(packed, want, &out), static_cast<std::int32_t>(want));
      EXPECT_TRUE(std::equal(out.begin(), out.end(), src.begin())) << level << " " << want;
    }
  }
}

TEST(Codec, TruncatedStreamsAreCorrupt) {
  const Bytes src = TextLike(1200, 11);
  Work work;
  Bytes out(src.size() + 1);
  for (int level = 1; level <= 5; ++level) {
    Bytes packed;
    ASSERT_LT(Pack(level, src, &packed), 1200);
    // Every cut before the last byte loses the end mark; the destination has
    // room for more than the source, so only the end mark could stop it.
    for (std::size_t len = 0; len + 1 < packed.size(); ++len) {
      // An exact-size copy, so a read past the cut shows as a sanitizer report.
      const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(len));
      ASSERT_EQ(UnpackBuffer(out.data(), out.size(), cut.data(), cut.size(), work.data(),
                             zbs::kCodecWorkSize),
                zbs::kCodecCorrupt)
          << level << " " << len;
    }
  }
}

// Every answer of the unpacker, for intact, cut, bit-flipped, random-tailed
// and older-layout streams and for short destinations, folded into one
// digest pinned from a known-good decoder: a faster decoder must give the
// same count and the same bytes for each of them. The long sources run the
// adaptive tables all the way to their static codes.
TEST(Codec, UnpackAnswersStayTheSameForDamagedStreams) {
  Bytes longText = TextLike(65000, 1998);
  const Bytes noise = Random(3000, 5);
  std::copy(noise.begin(), noise.end(), longText.begin() + 30000);
  const Bytes sources[] = {longText, TextLike(9000, 3), Random(400, 9)};
  std::mt19937 rng(2026);
  Work work;
  std::uint32_t digest = 0;
  const auto fold = [&](const Bytes& stream, std::size_t destLength) {
    Bytes out(destLength, 0);
    const std::int32_t n = UnpackBuffer(out.data(), destLength, stream.data(), stream.size(),
                                        work.data(), zbs::kCodecWorkSize);
    digest = digest * 31u + static_cast<std::uint32_t>(n);
    if (n > 0) digest = digest * 31u + Crc16(out.data(), static_cast<std::uint16_t>(n));
  };
  for (const Bytes& src : sources) {
    for (int level = 1; level <= 5; ++level) {
      Bytes packed;
      const std::int32_t size = Pack(level, src, &packed);
      if (size == static_cast<std::int32_t>(src.size())) continue;
      fold(packed, src.size());
      fold(packed, src.size() / 3);
      for (int k = 0; k < 12; ++k) {
        const std::size_t at = rng() % packed.size();
        Bytes flipped = packed;
        flipped[at] = static_cast<std::uint8_t>(flipped[at] ^ (1u << (rng() % 8)));
        fold(flipped, src.size());
        const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(at));
        fold(cut, src.size());
        Bytes tail = packed;
        for (std::size_t i = at; i < tail.size(); ++i) tail[i] = static_cast<std::uint8_t>(rng());
        fold(tail, src.size());
      }
      // The same bits read as the older layout (header 0-3).
      Bytes older = packed;
      older[0] = static_cast<std::uint8_t>(older[0] & ~4u);
      fold(older, src.size());
    }
  }
  EXPECT_EQ(digest, 153587363u);
}

TEST(Codec, Crc16) {
  const Bytes abc = FromText("abc");
  EXPECT_EQ(Crc16(abc.data(), 3), 0x1EE4);
  // The first two bytes pass through the register unchanged.
  EXPECT_EQ(Crc16(abc.data(), 2), 0x6162);
  EXPECT_EQ(Crc16(abc.data(), 0), 0);
}

}  // namespace
