/*
 * Runs the file input and output streams, and the binary readers layered on them, against real
 * files in a temporary directory. One status variable goes by address into each constructor and
 * links the steps: a constructor that finds it nonzero does nothing, so the tests clear it after
 * an expected failure. Writing tests close the output stream by leaving an inner scope before they
 * look at the file. Reading tests lean on one rule above others: the end-of-file status comes with
 * the read that takes the last byte, not with the one after it.
 */
#include "foundation/zbsFileStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/zbsPath.h"
#include "foundation/zbsStreamReader.h"
#include "foundation/zbsString.h"
#include "tests/support/tempdir.h"

using testsupport::TempDir;

namespace {

constexpr std::uint32_t kBin = zbsStream::kBinary;
constexpr std::uint32_t kText = zbsStream::kText;

TEST(InFileStream, EndOfFileArrivesWithTheLastByteAndSeekRewinds) {
  TempDir tmp;
  tmp.Write("ten", "0123456789");
  zbsStatus st = 0;
  zbsInFileStream in(&st, (tmp / "ten").c_str(), kBin);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(in.GetFileSize(), 10u);
  std::string got;
  for (int i = 0; i < 10; ++i) {
    // The status is checked before each read, so it must still be 0 with one byte left; only the
    // tenth GetChar may change it.
    EXPECT_EQ(in.GetStatus(), 0) << i;
    char c = 0;
    in.GetChar(&c);
    got += c;
  }
  EXPECT_EQ(got, "0123456789");
  EXPECT_EQ(in.GetStatus(), zbs::kEndOfFile);
  EXPECT_EQ(in.Tell(), 10);
  EXPECT_EQ(in.PeekByte(), 255);

  EXPECT_EQ(in.Seek(0), 0);
  EXPECT_EQ(in.GetStatus(), 0);
  std::uint16_t v = 0;
  in.GetUShort(&v);
  // Binary values are read high byte first: '0' is 0x30 and '1' is 0x31, which gives 0x3031.
  EXPECT_EQ(v, 0x3031);
  EXPECT_EQ(in.Tell(), 2);
  EXPECT_EQ(in.Seek(7), 0);
  // Each digit equals its own offset, so the byte peeked at shows where the seek landed.
  EXPECT_EQ(in.PeekByte(), '7');
  EXPECT_EQ(in.Seek(-1), zbs::kSeekFailed);
  EXPECT_EQ(in.GetStatus(), 0);  // a failed seek is returned, not stored

  zbsString path;
  EXPECT_EQ(in.GetPath(path), 0);
  EXPECT_EQ(std::string(path.GetText()), tmp / "ten");
}

TEST(InFileStream, OpeningStatuses) {
  TempDir tmp;
  tmp.Write("empty", "");
  tmp.Write("data", "x");
  zbsStatus st = 0;
  zbsInFileStream empty(&st, (tmp / "empty").c_str(), kBin);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(empty.GetStatus(), zbs::kEndOfFile);
  EXPECT_EQ(empty.GetAccessResult(), 0);

  zbsInFileStream missing(&st, (tmp / "missing").c_str(), kBin);
  EXPECT_EQ(st, zbs::kFileNotFound);
  EXPECT_EQ(missing.GetStatus(), zbs::kFileNotFound);
  // The access result is 0 only for a file that can also be written; a missing file and a
  // read-only one both give 1.
  EXPECT_EQ(missing.GetAccessResult(), 1);

  // A status already set makes the constructor do nothing.
  zbsInFileStream skipped(&st, (tmp / "data").c_str(), kBin);
  EXPECT_EQ(skipped.GetStatus(), zbs::kFileNotFound);

  // The superuser may write to a file whatever its mode bits say, so the read-only case means
  // something only for other users.
  if (geteuid() != 0) {
    chmod((tmp / "data").c_str(), 0444);
    st = 0;
    zbsInFileStream ro(&st, (tmp / "data").c_str(), kBin);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(ro.GetAccessResult(), 1);
  }
}

TEST(OutFileStream, BinaryRoundTripWithAHeaderRewrittenLast) {
  TempDir tmp;
  zbsStatus st = 0;
  {
    zbsOutFileStream out(&st, (tmp / "r.bin").c_str(), kBin, zbsFile::kCreate);
    ASSERT_EQ(st, 0);
    out.PutULong(0);  // placeholder for the record count
    for (std::uint16_t i = 0; i < 3000; ++i) out.PutUShort(i);
    // Four bytes of count and 3000 values of two bytes make 4 + 6000 = 6004.
    EXPECT_EQ(out.Tell(), 6004);
    EXPECT_EQ(out.Seek(0), 0);
    // This overwrites the first four bytes in place, so the file size checked below is still 6004.
    out.PutULong(3000);
    EXPECT_EQ(out.Flush(), 0);
  }
  EXPECT_EQ(std::filesystem::file_size(tmp / "r.bin"), 6004u);

  zbsInFileStream in(&st, (tmp / "r.bin").c_str(), kBin);
  std::uint32_t count = 0;
  in.GetULong(&count);
  EXPECT_EQ(count, 3000u);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t v = 0;
    in.GetUShort(&v);
    ASSERT_EQ(v, i);
  }
  EXPECT_EQ(in.GetStatus(), zbs::kEndOfFile);
}

// There is no Flush here: leaving the inner scope is what brings the bytes to the file. A text
// stream writes -42 as its decimal digits.
TEST(OutFileStream, DestructorWritesWhatIsStillBuffered) {
  TempDir tmp;
  zbsStatus st = 0;
  {
    zbsOutFileStream out(&st, (tmp / "t.txt").c_str(), kText, zbsFile::kCreate);
    out.PutText("total=").PutLong(-42).PutChar('\n');
  }
  EXPECT_EQ(tmp.Read("t.txt"), "total=-42\n");
}

TEST(OutFileStream, Failures) {
  TempDir tmp;
  zbsStatus st = 0;
  zbsOutFileStream nodir(&st, (tmp / "no/such/file").c_str(), kBin, zbsFile::kCreate);
  EXPECT_EQ(st, zbs::kOpenRefused);
  EXPECT_EQ(nodir.GetStatus(), zbs::kOpenRefused);

  st = 0;
  // Appending needs a file that is already there; unlike kCreate it does not make one.
  zbsOutFileStream append(&st, (tmp / "absent").c_str(), kBin, zbsFile::kAppend);
  EXPECT_EQ(st, zbs::kFileNotFound);

  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  st = 0;
  // This device opens normally but refuses written data for lack of space, so the failure appears
  // during writing and not in the constructor.
  zbsOutFileStream full(&st, "/dev/full", kBin, zbsFile::kCreate);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < 3000; ++i) full.PutULong(7);
  EXPECT_EQ(full.Flush(), zbs::kWriteFailed);
  // A write after the failure does not clear the stored status, so a caller may check once after a
  // run of writes.
  full.PutULong(8);
  EXPECT_EQ(full.GetStatus(), zbs::kWriteFailed);
}

TEST(FileStreams, TextLinesWithEitherLineEnd) {
  TempDir tmp;
  tmp.Write("dos.txt", "first\r\nsecond\r\n12 34\r\n");
  zbsStatus st = 0;
  zbsInFileStream in(&st, (tmp / "dos.txt").c_str(), kText);
  char line[16];
  EXPECT_EQ(in.ReadLine(line, sizeof line), 5u);
  EXPECT_STREQ(line, "first");
  EXPECT_EQ(in.ReadLine(line, sizeof line), 6u);
  EXPECT_STREQ(line, "second");
  std::int32_t a = 0, b = 0;
  char sep = 0;
  // GetChar takes the space between the two numbers, and SkipLine then takes the rest of the line,
  // which ends the file.
  in.GetLong(&a).GetChar(&sep).GetLong(&b);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);
  in.SkipLine();
  EXPECT_EQ(in.GetStatus(), zbs::kEndOfFile);
}

TEST(StreamReader, AttachesOnlyBinaryStreams) {
  TempDir tmp;
  tmp.Write("f", "\x01\x02");
  zbsStatus st = 0;
  zbsInFileStream text(&st, (tmp / "f").c_str(), kText);
  zbsStreamReader reader(&st, &text);
  EXPECT_EQ(st, zbs::kNotBinary);
  EXPECT_EQ(reader.GetStream(), nullptr);
  EXPECT_EQ(reader.GetStatus(), zbs::kNoStream);
  EXPECT_EQ(reader.Seek(0), zbs::kNoStream);
  std::uint16_t v = 9;
  // With no stream attached a read leaves its target alone, so v keeps the 9 set above.
  reader.GetUShort(&v);
  EXPECT_EQ(v, 9);

  // Left at kNotBinary, the status would stop the next stream from opening.
  st = 0;
  zbsInFileStream bin(&st, (tmp / "f").c_str(), kBin);
  reader.Attach(&st, &bin);
  EXPECT_EQ(st, 0);
  reader.GetUShort(&v);
  // The bytes 01 02 give 1 * 256 + 2 = 258, and as they are the whole file the end is reported
  // with them.
  EXPECT_EQ(v, 258);
  EXPECT_EQ(reader.QueryStatus(), zbs::kEndOfFile);
}

TEST(StreamReader, SwapReaderReversesEveryDeliveredValue) {
  TempDir tmp;
  // A 16-bit value, a 32-bit value, a byte, and a 32-bit value that ends the file.
  tmp.Write("le", std::string("\x01\x02\x10\x20\x30\x40\x7F\x00\x00\x01\x02", 11));
  // Order 0 delivers values as the stream reads them and order 1 reverses their bytes: 01 02
  // becomes 258 or 0x0201 = 513. The single byte is the same under both.
  for (std::uint16_t order : {0, 1}) {
    SCOPED_TRACE(order);
    zbsStatus st = 0;
    zbsInFileStream in(&st, (tmp / "le").c_str(), kBin);
    zbsSwapStreamReader reader(&st, &in, order);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(reader.GetOrder(), order);
    std::uint16_t s = 0;
    std::int32_t l = 0;
    std::uint8_t c = 0;
    std::uint32_t last = 0;
    reader.GetUShort(&s).GetLong(&l).GetUChar(&c).GetULong(&last);
    EXPECT_EQ(s, order ? 513 : 258);
    EXPECT_EQ(l, order ? 0x40302010 : 0x10203040);
    EXPECT_EQ(c, 0x7F);
    EXPECT_EQ(reader.GetStatus(), zbs::kEndOfFile);
    // The value that ends the file is reversed like the others.
    EXPECT_EQ(last, order ? 0x02010000u : 0x00000102u);
  }
}

TEST(StreamReader, NothingDeliveredMeansNoHook) {
  TempDir tmp;
  tmp.Write("four", "ABCD");
  zbsStatus st = 0;
  zbsInFileStream in(&st, (tmp / "four").c_str(), kBin);
  zbsSwapStreamReader reader(&st, &in, 1);
  char bytes[4];
  zbsBlock block{4, bytes};
  reader.GetBlock(&block);  // drains the buffer without reaching the end
  EXPECT_EQ(block.length, 4u);
  EXPECT_EQ(reader.GetStatus(), 0);
  // If the reader reversed its target although nothing was read, this would come back as 0x3412.
  std::uint16_t untouched = 0x1234;
  reader.GetUShort(&untouched);
  EXPECT_EQ(reader.GetStatus(), zbs::kEndOfFile);
  EXPECT_EQ(untouched, 0x1234);
}

}  // namespace
