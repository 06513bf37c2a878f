/*
 * Checks block compression at two levels: single records written and read through streams, and
 * whole files packed in pieces. A record starts with a tag, 240 for packed or 15 for raw, then a
 * length; packed records add a checksum of the unpacked data before the body. Block records store
 * these numbers high byte first, packed files low byte first, so each has its own parsing here.
 * The compression buffers and level are global state, which the CompressedBlock fixture resets
 * around each of its tests. Streams and readers share a status through a pointer, so a failure in
 * one is seen by the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/codec.h"
#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsPackOutFileStream.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "tests/support/tempdir.h"

using testsupport::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary stream over memory: output appends to `out`, input reads `in`.
class ByteStream : public zbsStream {
 public:
  ByteStream(zbsStatus* st, std::uint32_t mode, Bytes in = {})
      : zbsStream(st, mode), in_(std::move(in)) {}
  zbsStatus Seek(std::int32_t) override { return zbs::kNotSupported; }
  std::int32_t Tell() override { return 0; }
  // Gives fewer bytes than asked when the input runs short and 0 at its end. read_ grows only by
  // what was copied, so it cannot pass the size and the subtraction cannot wrap.
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override {
    const std::size_t n = std::min<std::size_t>(length, in_.size() - read_);
    if (n > 0) std::memcpy(buffer, in_.data() + read_, n);
    read_ += n;
    return static_cast<std::uint32_t>(n);
  }
  // Collects what the base class passes down. The tests call Sync before looking at out, so that
  // nothing written is still held back.
  zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override {
    out.insert(out.end(), data, data + length);
    return 0;
  }
  Bytes out;

 private:
  Bytes in_;
  std::size_t read_ = 0;
};

// Repeats a few words so that the data packs well. The generator's sequence is fixed by its seed,
// so a size and seed give the same bytes on each run; the last word is cut to reach exactly n.
Bytes TextLike(std::size_t n, unsigned seed = 1) {
  static const char* const kWords[] = {"Wages", "tips", "1040", "refund", "the", "amount",
                                       "owe", "Schedule", "B", "\n", "0.00", "interest"};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < n) {
    const std::string w = kWords[rng() % 12];
    out.insert(out.end(), w.begin(), w.end());
    out.push_back(' ');
  }
  out.resize(n);
  return out;
}

// Bytes with no repetition to exploit, for the case where packing does not pay and the record must
// be raw. The fixed seed keeps runs alike.
Bytes Random(std::size_t n) {
  std::mt19937 rng(99);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

std::uint32_t BigEndian32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
std::uint32_t LittleEndian32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at + 3]} << 24 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 1]} << 8 | b[at];
}

// Returns the record made from data. The data is taken by value because the block wants a pointer
// it may write through. The optional status receives the result of Write alone, not that of Sync.
Bytes WriteBlock(Bytes data, zbsStatus* status = nullptr) {
  zbsStatus st = 0;
  ByteStream out(&st, zbsStream::kBinary | zbsStream::kOutput);
  zbsCompressedBlock block(static_cast<std::uint32_t>(data.size()), data.data());
  const zbsStatus written = block.Write(&out);
  out.Sync();
  if (status != nullptr) *status = written;
  return out.out;
}

// Reads one block record from `record` into an area of `capacity` bytes.
zbsStatus ReadBlock(const Bytes& record, std::size_t capacity, Bytes* data) {
  zbsStatus st = 0;
  ByteStream in(&st, zbsStream::kBinary | zbsStream::kInput, record);
  zbsStreamReader reader(&st, &in);
  data->assign(capacity, 0);
  zbsCompressedBlock block(static_cast<std::uint32_t>(capacity), data->data());
  const zbsStatus result = block.Read(&reader);
  // Cuts the area down to the length the block reports after Read, so callers can compare it with
  // the source directly.
  data->resize(block.GetLength());
  return result;
}

// Accepts kEndOfFile beside 0, so this alone does not prove that the data arrived; the round-trip
// tests compare the bytes as well.
bool Ok(zbsStatus st) { return st == 0 || st == zbs::kEndOfFile; }

class CompressedBlock : public ::testing::Test {
 protected:
  // Frees first because InitCompression reports an error when buffers are already allocated, which
  // an earlier test may have left behind. The level is global too, so it is set here and put back
  // in TearDown.
  void SetUp() override {
    FreeCompression();
    ASSERT_EQ(InitCompression(), 0);
    SetCompressionLevel(4);
  }
  void TearDown() override {
    FreeCompression();
    SetCompressionLevel(4);
  }
};

// A second InitCompression without a free in between is refused. Levels 6 and -1 are ignored and
// leave the level at 2, while 0 is a valid setting.
TEST_F(CompressedBlock, BuffersAndLevel) {
  EXPECT_EQ(IsCompressionReady(), 1);
  EXPECT_EQ(InitCompression(), zbs::kPackBuffersAllocated);
  FreeCompression();
  EXPECT_EQ(IsCompressionReady(), 0);
  EXPECT_EQ(InitCompression(), 0);
  SetCompressionLevel(2);
  SetCompressionLevel(6);
  SetCompressionLevel(-1);
  EXPECT_EQ(GetCompressionLevel(), 2);
  SetCompressionLevel(0);
  EXPECT_EQ(GetCompressionLevel(), 0);
}

// The header takes 7 bytes: the tag, four of packed length and two of checksum, both high byte
// first. The checksum covers the 5000 unpacked bytes, not the body.
TEST_F(CompressedBlock, PackedRecordLayout) {
  const Bytes data = TextLike(5000);
  const Bytes rec = WriteBlock(data);
  ASSERT_GT(rec.size(), 7u);
  EXPECT_EQ(rec[0], 240);
  const std::uint32_t packed = BigEndian32(rec, 1);
  EXPECT_EQ(rec.size(), 7 + packed);
  EXPECT_LT(packed, data.size());
  EXPECT_EQ((rec[5] << 8) | rec[6], Crc16(data.data(), 5000));
  // The body is a codec stream of the data.
  std::vector<std::uint16_t> work(zbs::kCodecWorkSize / 2);
  // The work area is counted in 16-bit units but passed in bytes, hence the halved size in its
  // declaration.
  Bytes out(5000);
  EXPECT_EQ(UnpackBuffer(out.data(), out.size(), rec.data() + 7, packed, work.data(),
                         zbs::kCodecWorkSize),
            5000);
  EXPECT_EQ(out, data);
}

// Data is stored raw when it is tiny, empty or random, when the level is 0, or when there are no
// buffers. Whatever the form, reading must give back the source.
TEST_F(CompressedBlock, RawRecordsAndRoundTrips) {
  struct Case {
    const char* what;
    Bytes data;
    int level;  // -1: no buffers
    std::uint8_t tag;
  } cases[] = {
      {"text at level 4", TextLike(65000), 4, 240},
      {"text at level 1", TextLike(3000), 1, 240},
      {"text at level 3", TextLike(3000), 3, 240},
      {"one byte", Bytes{0x41}, 4, 15},
      {"empty", Bytes{}, 4, 15},
      {"level 0", TextLike(3000), 0, 15},
      {"random", Random(3000), 4, 15},
      {"no buffers", TextLike(3000), -1, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The level is still 4 from the case before, so a raw record here comes from the missing
    // buffers and not from the level.
    if (c.level < 0) {
      FreeCompression();
    } else {
      SetCompressionLevel(c.level);
    }
    // Starts as a failure, so the check for 0 passes only if WriteBlock really stored a status.
    zbsStatus st = 1;
    const Bytes rec = WriteBlock(c.data, &st);
    EXPECT_EQ(st, 0);
    ASSERT_GE(rec.size(), 5u);
    EXPECT_EQ(rec[0], c.tag);
    // A raw record has no checksum, so its header is 5 bytes and an empty block is written as just
    // those 5.
    if (c.tag == 15) {
      EXPECT_EQ(BigEndian32(rec, 1), c.data.size());
      EXPECT_EQ(rec.size(), 5 + c.data.size());
    }
    if (c.level < 0) {
      ASSERT_EQ(InitCompression(), 0);
    }
    Bytes back;
    EXPECT_TRUE(Ok(ReadBlock(rec, c.data.size(), &back)));
    EXPECT_EQ(back, c.data);
  }
}

// One reader serves all the blocks, so each Read must stop exactly at the end of its record. A
// byte too many or too few would make the next tag wrong.
TEST_F(CompressedBlock, BlocksFollowEachOtherInAStream) {
  const Bytes a = TextLike(4000, 1), b = Bytes{1, 2, 3}, c = TextLike(9000, 2);
  zbsStatus st = 0;
  ByteStream out(&st, zbsStream::kBinary | zbsStream::kOutput);
  for (const Bytes* d : {&a, &b, &c}) {
    zbsCompressedBlock block(static_cast<std::uint32_t>(d->size()),
                             const_cast<std::uint8_t*>(d->data()));
    ASSERT_EQ(block.Write(&out), 0);
  }
  out.Sync();
  ByteStream in(&st, zbsStream::kBinary | zbsStream::kInput, out.out);
  zbsStreamReader reader(&st, &in);
  for (const Bytes* d : {&a, &b, &c}) {
    // The area has exactly the size of the expected data, since a raw record longer than the area
    // is refused.
    Bytes area(d->size());
    zbsCompressedBlock block(static_cast<std::uint32_t>(area.size()), area.data());
    EXPECT_TRUE(Ok(block.Read(&reader)));
    EXPECT_EQ(area, *d);
  }
  // Nothing left: the next read reports the end of the file.
  Bytes area(10);
  zbsCompressedBlock block(10, area.data());
  EXPECT_NE(block.Read(&reader), 0);
}

// Each kind of damage has its own status. Damage is made on copies, so the packed and raw records
// stay intact for the later checks.
TEST_F(CompressedBlock, DamagedRecords) {
  const Bytes data = TextLike(5000);
  const Bytes packed = WriteBlock(data);
  const Bytes raw = WriteBlock(Random(100));
  ASSERT_EQ(packed[0], 240);
  ASSERT_EQ(raw[0], 15);
  Bytes back;

  Bytes badTag = packed;
  badTag[0] = 7;
  EXPECT_EQ(ReadBlock(badTag, 5000, &back), zbs::kBadBlockTag);

  // A changed checksum fails, and the data area holds the unpacked bytes.
  Bytes badCrc = packed;
  // Flips a bit in the low byte of the stored checksum only. The body still unpacks, which is why
  // the data area is expected to be right despite the error.
  badCrc[6] ^= 1;
  EXPECT_EQ(ReadBlock(badCrc, 5000, &back), zbs::kBadBlockCrc);
  EXPECT_EQ(back, data);

  // Changed data fails the checksum (or the unpacking).
  Bytes badData = packed;
  badData[200] ^= 0x10;
  const zbsStatus st = ReadBlock(badData, 5000, &back);
  EXPECT_TRUE(st == zbs::kBadBlockCrc || st == zbs::kUnpackFailed) << st;

  Bytes tooLong = packed;
  // This is the high byte of the length. The expected status is kUnpackFailed and not kReadFailed,
  // so the length has to be judged before the body is read.
  tooLong[1] = 0x7F;  // packed length far beyond any block
  EXPECT_EQ(ReadBlock(tooLong, 5000, &back), zbs::kUnpackFailed);

  Bytes cut(packed.begin(), packed.end() - 1);
  EXPECT_EQ(ReadBlock(cut, 5000, &back), zbs::kReadFailed);
  // Keeps the tag and two of the four length bytes.
  Bytes cutHeader(packed.begin(), packed.begin() + 3);
  EXPECT_EQ(ReadBlock(cutHeader, 5000, &back), zbs::kReadFailed);

  // A raw record longer than the reader's area is refused, not overrun.
  EXPECT_EQ(ReadBlock(raw, 99, &back), zbs::kCorrupt);
  Bytes rawCut(raw.begin(), raw.end() - 1);
  EXPECT_EQ(ReadBlock(rawCut, 100, &back), zbs::kReadFailed);

  // Only unpacking needs the buffers: without them the packed record fails, while the raw one can
  // still be read.
  FreeCompression();
  EXPECT_EQ(ReadBlock(packed, 5000, &back), zbs::kNoPackBuffers);
  EXPECT_TRUE(Ok(ReadBlock(raw, 100, &back)));
}

// Both streams point at the same status. The bad tag found while reading therefore makes the later
// Write return that same error and put nothing out, although the second stream itself is sound.
TEST_F(CompressedBlock, StatusIsSticky) {
  Bytes data = TextLike(3000);
  Bytes bad = WriteBlock(data);
  bad[0] = 1;
  zbsStatus st = 0;
  ByteStream in(&st, zbsStream::kBinary | zbsStream::kInput, bad);
  zbsStreamReader reader(&st, &in);
  zbsCompressedBlock block(3000, data.data());
  EXPECT_EQ(block.Read(&reader), zbs::kBadBlockTag);
  ByteStream out(&st, zbsStream::kBinary | zbsStream::kOutput);
  EXPECT_EQ(block.Write(&out), zbs::kBadBlockTag);
  out.Sync();
  EXPECT_TRUE(out.out.empty());
}

// --- packed files ----------------------------------------------------------------

// Splits a packed file into its records and unpacks them; checks each
// record's checksum. Returns the tags seen.
std::vector<std::uint8_t> ParsePackedFile(const Bytes& file, Bytes* content) {
  // Walks the file from after its leading zero byte, moving on by header and body: 5 + length for
  // a raw record, 7 + length for a packed one. An empty file returns before its first byte is
  // looked at.
  std::vector<std::uint8_t> tags;
  content->clear();
  if (file.empty()) return tags;
  EXPECT_EQ(file[0], 0);
  std::vector<std::uint16_t> work(zbs::kCodecWorkSize / 2);
  std::size_t at = 1;
  while (at < file.size()) {
    const std::uint8_t tag = file[at];
    tags.push_back(tag);
    const std::uint32_t length = LittleEndian32(file, at + 1);
    if (tag == 15) {
      content->insert(content->end(), file.begin() + static_cast<std::ptrdiff_t>(at + 5),
                      file.begin() + static_cast<std::ptrdiff_t>(at + 5 + length));
      at += 5 + length;
    } else {
      EXPECT_EQ(tag, 240);
      const std::uint16_t crc = static_cast<std::uint16_t>(file[at + 5] | file[at + 6] << 8);
      // Sized for the largest piece, then cut to what was unpacked. A negative result counts as 0,
      // so a failed unpacking is reported by the checks instead of becoming a huge size.
      Bytes piece(zbs::kPackFileBuffer);
      const std::int32_t n = UnpackBuffer(piece.data(), piece.size(), file.data() + at + 7,
                                          length, work.data(), zbs::kCodecWorkSize);
      EXPECT_GT(n, 0);
      piece.resize(static_cast<std::size_t>(std::max(n, 0)));
      EXPECT_EQ(Crc16(piece.data(), static_cast<std::uint16_t>(piece.size())), crc);
      content->insert(content->end(), piece.begin(), piece.end());
      at += 7 + length;
    }
  }
  // The last record must end exactly at the end of the file, with no bytes left over.
  EXPECT_EQ(at, file.size());
  return tags;
}

// The source is cut every 65000 bytes and each piece chooses its own form. 65001 bytes make a
// packed piece and a raw one of a single byte; 140000 make pieces of 65000, 65000 and 10000.
// InitCompression is not called here, yet packed records are expected, so PackFile must not depend
// on the caller for its buffers.
TEST(PackFile, PiecesOf65000Bytes) {
  TempDir dir;
  struct Case {
    const char* what;
    Bytes source;
    std::vector<std::uint8_t> tags;
  } cases[] = {
      {"empty", {}, {}},
      {"one byte", {0x5A}, {15}},
      {"65000 bytes", TextLike(65000), {240}},
      {"65001 bytes", TextLike(65001), {240, 15}},
      {"random", Random(70000), {15, 15}},
      {"three pieces", TextLike(140000, 3), {240, 240, 240}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string src = dir.Write("source.dat", std::string(c.source.begin(), c.source.end()));
    const std::string dst = dir / "packed.dat";
    ASSERT_EQ(PackFile(src.c_str(), dst.c_str()), 0);
    const std::string packed = dir.Read("packed.dat");
    Bytes content;
    EXPECT_EQ(ParsePackedFile(Bytes(packed.begin(), packed.end()), &content), c.tags);
    EXPECT_EQ(content, c.source);
  }
}

TEST(PackFile, Failures) {
  TempDir dir;
  const std::string src = dir.Write("source.dat", "some text to pack");
  EXPECT_EQ(PackFile((dir / "missing.dat").c_str(), (dir / "out.dat").c_str()),
            zbs::kFileNotFound);
  // A missing source must be noticed before the target is created, so no empty file is left
  // behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.dat"));
  EXPECT_NE(PackFile(src.c_str(), (dir / "no/such/dir/out.dat").c_str()), 0);
  if (std::filesystem::exists("/dev/full")) {
    // The write fails when the file is flushed at the end.
    EXPECT_NE(PackFile(src.c_str(), "/dev/full"), 0);
  }
}

// Small and large writes must join into one run of data, whatever pieces they are cut into. The
// inner scope ends the stream before its file is read back.
TEST(PackOutFileStream, WritesRecordsAndRefusesTheRest) {
  TempDir dir;
  const Bytes data = TextLike(150000, 4);
  {
    zbsStatus st = 0;
    zbsPackOutFileStream out(&st, (dir / "p.dat").c_str());
    ASSERT_EQ(st, 0);
    out.PutBlock(data.data(), 10);                     // buffered
    out.PutBlock(data.data() + 10, 149990);            // larger than the buffer
    // Seek is refused without making the stream fail, and Tell stays 0 however much was written,
    // so Close can still succeed.
    EXPECT_EQ(out.Seek(0), zbs::kNotSupported);
    EXPECT_EQ(out.Tell(), 0);
    EXPECT_EQ(out.GetStatus(), 0);
    EXPECT_EQ(out.Close(), 0);
  }
  const std::string packed = dir.Read("p.dat");
  Bytes content;
  ParsePackedFile(Bytes(packed.begin(), packed.end()), &content);
  EXPECT_EQ(content, data);

  zbsStatus st = 0;
  zbsPackOutFileStream out(&st, (dir / "q.dat").c_str());
  std::uint8_t b = 0;
  out.GetChar(&b);
  EXPECT_EQ(out.GetStatus(), 0);  // an output stream does not read at all
  // A stream built on a status that already holds an error keeps that error instead of resetting
  // it.
  zbsStatus preset = zbs::kNotFound;
  zbsPackOutFileStream refused(&preset, (dir / "r.dat").c_str());
  EXPECT_EQ(refused.GetStatus(), zbs::kNotFound);
}

}  // namespace
