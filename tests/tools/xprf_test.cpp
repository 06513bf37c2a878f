// The indexed resource file layout written by the compiler and the tool's
// own listing of it.
#include <gtest/gtest.h>

#include "tests/tools/formlib_helpers.h"
#include "tools/formlib/listing.h"

namespace formlibtool::testing {
namespace {

// Source for three tests: the big-endian one edits this text, and the damage test patches the
// built file at fixed byte positions, so a change here affects both. The block stands after the
// form set although its id 5 sorts before the form set's 18500, which makes the index order
// visible.
const char* const kTinyLittle = R"(
file "X.FL1"
  group
    formset S short
      number 1
    end
  end
  block 5 2 hex AB
end
)";

// Header, two index entries in {id, sub-id} order, two records; worked out
// by hand from the layout.
TEST(Xprf, TinyFileLittleEndianByteForByte) {
  const BuildResult result = BuildOk({{"tiny", kTinyLittle}});
  ASSERT_EQ(result.files.size(), 1u);
  const Bytes expected = Cat({
      Chars("XPRF"), B({0x00, 0x01, 0x10, 0x0C, 0x0A, 0x00}), B({0x00, 0x00}), B({0x02, 0x00, 0x00, 0x00}),
      // {5, 2} at 16 + 2 * 12 = 40; {18500, 1} at 40 + 10 + 1 = 51
      B({0x05, 0x00, 0x02, 0x00, 0x28, 0x00, 0x00, 0x00, 0, 0, 0, 0}),
      B({0x44, 0x48, 0x01, 0x00, 0x33, 0x00, 0x00, 0x00, 0, 0, 0, 0}),
      B({0x0B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAB}),
      // a short form-set record: two texts, the name and the number
      B({0x10, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00}), B({0x02, 0x00, 0x01, 'S', 0x01, '1'}),
  });
  EXPECT_EQ(result.files[0].bytes, expected);
}

// Byte 4 becomes 1 instead of 0. The offsets are still 0x28 and 0x33, because only the order of
// bytes changes and no size does.
TEST(Xprf, BigEndianFileReversesHeaderIndexAndRecordHeadersOnly) {
  std::string source = kTinyLittle;
  // The 7 characters replaced are the file name with its quotes. The two bytes of 0x1234 differ,
  // so a header word in the wrong order would show.
  source.replace(source.find("\"X.FL1\""), 7, "\"X.FL1\" order big headerword 0x1234");
  const BuildResult result = BuildOk({{"tiny", source}});
  ASSERT_EQ(result.files.size(), 1u);
  const Bytes expected = Cat({
      Chars("XPRF"), B({0x01, 0x01, 0x10, 0x0C, 0x0A, 0x00}), B({0x12, 0x34}), B({0x00, 0x00, 0x00, 0x02}),
      B({0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x28, 0, 0, 0, 0}),
      B({0x48, 0x44, 0x00, 0x01, 0x00, 0x00, 0x00, 0x33, 0, 0, 0, 0}),
      B({0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xAB}),
      // the record's own table stays little-endian
      B({0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00}), B({0x02, 0x00, 0x01, 'S', 0x01, '1'}),
  });
  EXPECT_EQ(result.files[0].bytes, expected);
}

// Only the pair {0, 0} is refused as a zero key; id 0 with sub-id 1 is accepted.
TEST(Xprf, WriterRefusesKeyZeroAndDuplicates) {
  XprfWriter writer;
  EXPECT_FALSE(writer.Add({0, 0}, {}));
  EXPECT_TRUE(writer.Add({0, 1}, {}));
  EXPECT_FALSE(writer.Add({0, 1}, B({1})));
  // An empty record still has its 10-byte header.
  const Bytes file = writer.Write();
  // One header, one index entry and one record header: the refused calls left nothing behind.
  ASSERT_EQ(file.size(), 16u + 12u + 10u);
  EXPECT_EQ(Bytes(file.begin() + 28, file.end()), B({10, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Xprf, ListingShowsDefinitionTextsAndBlockBytes) {
  const BuildResult result = BuildOk({Fixture("two_folders.formlib")});
  const OutputFile* federal = FindFile(result, "one/FEDERAL.FL1");
  ASSERT_NE(federal, nullptr);
  std::string out;
  ASSERT_TRUE(ListXprf(federal->bytes, &out));
  EXPECT_NE(out.find("XPRF, little-endian, header word 0, 6 records"), std::string::npos) << out;
  EXPECT_NE(out.find("18001     2"), std::string::npos) << out;
  EXPECT_NE(out.find("1: \"BUS1065\""), std::string::npos) << out;
  // Six index entries end at 16 + 6 * 12 = 88, so the record at 88 directly follows the index.
  EXPECT_NE(out.find(" 1900     2  at 88       30 bytes: 02 00 57 41"), std::string::npos) << out;
}

// Damaged files are described, never read past their end.
TEST(Xprf, ListingReportsDamage) {
  const Bytes good = BuildOk({{"tiny", kTinyLittle}}).files.at(0).bytes;
  struct Case {
    const char* what;
    Bytes bytes;
    // The expected return value of ListXprf: false when the header or the index cannot be used,
    // true when only a record is damaged and the listing notes it.
    bool readable;
    const char* message;
  };
  Bytes hugeCount = good;
  // The lowest byte of the 32-bit count: 2 becomes 255, and an index of 255 * 12 bytes cannot fit
  // in a 67-byte file.
  hugeCount[12] = 0xFF;
  Bytes unordered = good;
  unordered[28] = 0x05, unordered[29] = 0x00, unordered[30] = 0x02, unordered[31] = 0x00;  // {5,2} twice
  Bytes badRecord = good;
  badRecord[40] = 0x0C;  // total length no longer data length + 10
  Bytes cut = good;
  // Cuts into the last record's 6 data bytes; the header, the index and both record headers stay
  // whole, so the file still counts as readable.
  cut.resize(good.size() - 3);
  Bytes wrongHeader = good;
  wrongHeader[7] = 8;
  const Case cases[] = {
      {"short", B({'X', 'P', 'R', 'F'}), false, "shorter than the 16-byte header"},
      {"signature", Cat({Chars("XPRG"), Bytes(good.begin() + 4, good.end())}), false, "no XPRF signature"},
      {"header bytes", wrongHeader, false, "header bytes 5-9"},
      {"count", hugeCount, false, "runs past the end of the file"},
      {"order", unordered, false, "is not above the one before it"},
      {"record header", badRecord, true, "bad record header"},
      {"truncated record", cut, true, "record data runs past the end of the file"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(ListXprf(c.bytes, &out), c.readable) << c.what;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
  }
}

}  // namespace
}  // namespace formlibtool::testing
