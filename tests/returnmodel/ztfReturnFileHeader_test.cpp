/*
 * Checks the binary layout of a return file's parts against literal bytes: the file header, the
 * seek table and the head of a form-set record in its newer and older shapes. It also covers the
 * descriptors made from such heads and the trailer of text files. Streams are kept in memory, and
 * the swap reader that read the header carries the header's byte order on to what is read next.
 * Record heads also depend on a load context, a shared setting that has to be in place before
 * reading and is cleared afterwards.
 */
#include "returnmodel/io/ztfReturnFileHeader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/zbsStreamReader.h"
#include "memstream.h"
#include "model_fakes.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/io/objectsection.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/io/ztfSeekTable.h"

namespace {

using memstream::Bytes;

// Writes the sections in file order, compares the bytes and reads the header back. The header
// takes 16 bytes: 5 leading ones, the 4-byte sum with its high byte first, a length of 6 and the
// text 6.00.1. With the return word after it, the seek table starts at offset 18.
TEST(ztfReturnFileHeader, EmptyReturnFileIsByteExactAndReadsBack) {
  fakes::Engine engine;
  fakes::Return ret(&engine);
  memstream::Out out;
  ztfReturnFileHeader header;
  header.Prepare(0x01020304);
  ASSERT_EQ(header.Write(&out), 0);
  out.PutUShort(0);  // return word
  zbsStatus st = 0;
  ztfSeekTable sets(&st, ztfSection::kFormSets, 1);
  // Write puts the table out with its entry still open, RecordCurrent notes the position behind
  // it, and Rewrite fills the entry in, after which writing goes on behind the table. The entry
  // counts from the table's start: from 18 to 27 makes 9, stored low byte first, unlike the counts
  // before it.
  ASSERT_EQ(sets.Write(&out), 0);
  sets.RecordCurrent(&st, &out);
  ASSERT_EQ(sets.Rewrite(&out), 0);
  ASSERT_EQ(WriteReturnObjects(&out, &ret), 0);
  out.PutChar(0xC1).PutChar(0xC1);
  const Bytes expected{0xc0, 0x45, 0x01, 0x5f, 0x0a, 0x01, 0x02, 0x03, 0x04, 0x06, '6', '.', '0',
                       '0',  '.',  '1',  0x00, 0x00, 0xc7, 0x00, 0x01, 0x00, 0x01, 0x09, 0x00,
                       0x00, 0x00, 0xcd, 0x00, 0x01, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xc1, 0xc1};
  EXPECT_EQ(out.Data(), expected);

  memstream::In in(out.Data());
  zbsSwapStreamReader reader(&st, &in, 0);
  ztfReturnFileHeader back;
  ASSERT_EQ(back.Read(&reader), 0);
  EXPECT_EQ(back.GetFormFileSum(), 0x01020304u);
  EXPECT_EQ(back.GetDataVersion(), 10);
  EXPECT_EQ(back.GetEngineVersion(), "6.00.1");
  EXPECT_EQ(back.CheckDataVersion(), 0);
  // Format version 1 leaves the reader in its normal order.
  EXPECT_EQ(reader.GetOrder(), 0);
}

// Reading the header switches the reader, so the word and the table behind it need no further call
// to be read in reversed order: 07 00 gives 7.
TEST(ztfReturnFileHeader, FormatVersions3And4ReadEverythingReversed) {
  for (std::uint8_t format : {3, 4}) {
    // Sum, return word and seek-table counts little-endian; seek entries
    // big-endian.
    const Bytes file{0xc0, 0x45, format, 0x5f, 0x0a, 0x04, 0x03, 0x02, 0x01, 0x01, 'X',
                     0x07, 0x00, 0xc7, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x09};
    memstream::In in(file);
    zbsStatus st = 0;
    zbsSwapStreamReader reader(&st, &in, 0);
    ztfReturnFileHeader header;
    ASSERT_EQ(header.Read(&reader), 0);
    EXPECT_TRUE(header.IsReversedOrder());
    EXPECT_EQ(header.GetFormFileSum(), 0x01020304u);
    std::uint16_t word = 0;
    reader.GetUShort(&word);
    EXPECT_EQ(word, 7);
    ztfSeekTable table(ztfSection::kFormSets);
    const zbsStatus read = table.Read(&reader);
    // The table's last byte is also the file's last, so the end of the file may already be
    // reported here.
    EXPECT_TRUE(read == 0 || read == zbs::kEndOfFile) << read;
    ASSERT_EQ(table.GetUsed(), 1);
    // The table begins at offset 13, after 11 header bytes and the 2-byte word. GetAt adds that
    // start to the stored 9 and so gives a position in the file.
    EXPECT_EQ(table.GetAt(0), 13 + 9);
  }
}

// A wrong first byte has its own status, while a wrong second byte and the format versions 0 and 5
// share another. Input that ends early gives kReadFailed, be it empty or cut in the sum or the
// text.
TEST(ztfReturnFileHeader, MalformedHeadersGiveStatuses) {
  struct Case {
    Bytes bytes;
    zbsStatus status;
  };
  const Case cases[] = {
      {{0xc1, 0x45, 0x01, 0x5f, 0x0a}, ztf::kBadSignature},
      {{0xc0, 0x46, 0x01, 0x5f, 0x0a}, ztf::kBadSection},
      {{0xc0, 0x45, 0x00, 0x5f, 0x0a}, ztf::kBadSection},
      {{0xc0, 0x45, 0x05, 0x5f, 0x0a}, ztf::kBadSection},
      {{}, zbs::kReadFailed},
      {{0xc0, 0x45, 0x01, 0x5f, 0x0a, 0, 0}, zbs::kReadFailed},            // sum cut short
      {{0xc0, 0x45, 0x01, 0x5f, 0x0a, 0, 0, 0, 0, 9, 'a'}, zbs::kReadFailed},  // text cut short
  };
  for (const Case& c : cases) {
    memstream::In in(c.bytes);
    zbsStatus st = 0;
    zbsSwapStreamReader reader(&st, &in, 0);
    ztfReturnFileHeader header;
    EXPECT_EQ(header.Read(&reader), c.status) << c.bytes.size();
  }
}

TEST(ztfReturnFileHeader, LongEngineVersionIsCutAndNewerDataIsRefused) {
  // Byte 4 is the data version, 11 here, followed by a sum of 0 and a text length of 100.
  Bytes file{0xc0, 0x45, 0x01, 0x5f, 11, 0, 0, 0, 0, 100};
  file.insert(file.end(), 100, 'v');
  file.insert(file.end(), {0x12, 0x34, 0xc1});
  memstream::In in(file);
  zbsStatus st = 0;
  zbsSwapStreamReader reader(&st, &in, 0);
  ztfReturnFileHeader header;
  // Read accepts the newer version and CheckDataVersion refuses it, so a caller has to ask before
  // going on to the contents.
  ASSERT_EQ(header.Read(&reader), 0);
  // Only 64 of the 100 characters are kept. If the rest were not skipped, the word below would
  // come out as 0x7676, two letters v.
  EXPECT_EQ(header.GetEngineVersion(), std::string(64, 'v'));
  EXPECT_EQ(header.CheckDataVersion(), ztf::kNewerDataVersion);
  std::uint16_t word = 0;
  reader.GetUShort(&word);
  EXPECT_EQ(word, 0x1234);  // the whole text was consumed
}

// A header of a given data version for the load context.
struct VersionHeader : ztfLoadHeader {
  explicit VersionHeader(std::uint8_t v) : version(v) {}
  // The version decides which fields a record head is expected to have: a 194 record has flags at
  // version 10 and none at 1.
  std::uint8_t GetDataVersion() const override { return version; }
  std::uint8_t version;
};

// Writes a current head, then reads it and four older shapes back. Tag 218 has three 32-bit
// counters; 217 and 194 have one, so the other two keep their defaults. 218 and 217 end in a
// 16-bit data version. 194 has none and yields 8 when a sum is present and 4 when it is not.
TEST(ztfFormSetRecordHead, WrittenRecordReadsBackAndOlderGenerationsRead) {
  memstream::Out out;
  ztfFormSetRecordHead head;
  head.name = "US1040";
  head.collapsible = 0;
  head.counters[0] = 5;
  head.counters[1] = 6;
  head.counters[2] = 7;
  head.flags = 0x000B;
  head.formFileSum = 0xA0B0C0D0;
  ASSERT_EQ(WriteFormSetRecordHead(&out, head), 0);
  // Reading this byte back after each head shows that the head took neither too few nor too many
  // bytes.
  out.PutChar(200);
  EXPECT_EQ(out.Data(), (Bytes{218, 0, 6, 'U', 'S', '1', '0', '4', '0', 0, 0, 0, 0, 0, 0, 5, 0, 0,
                               0, 6, 0, 0, 0, 7, 0, 0x0B, 0xA0, 0xB0, 0xC0, 0xD0, 0, 10, 200}));
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint8_t loadVersion;
    ztfFormSetRecordHead expect;
  };
  Bytes current = out.Data();
  Case cases[] = {
      {"218", current, 10, head},
      {"217", {217, 0, 1, 'A', 0, 0, 1, 0, 0, 0, 9, 0, 3, 0, 0, 0, 4, 0, 8, 200}, 10, {}},
      {"194 with sum", {194, 0, 1, 'A', 0, 0, 1, 0, 0, 0, 9, 0, 3, 0, 0, 0, 4, 200}, 10, {}},
      {"194 without sum", {194, 0, 1, 'A', 0, 0, 1, 0, 0, 0, 9, 0, 3, 200}, 10, {}},
      {"flags absent before version 2", {194, 0, 1, 'A', 0, 0, 1, 0, 0, 0, 9, 200}, 1, {}},
  };
  // Cases 1 to 4 share the name A, the counter 9 and, but for the last, the flags 3.
  for (int i = 1; i < 5; ++i) {
    cases[i].expect.name = "A";
    cases[i].expect.counters[0] = 9;
    cases[i].expect.flags = i == 4 ? 0 : 3;
  }
  cases[1].expect.formFileSum = 4;
  cases[1].expect.dataVersion = 8;
  cases[1].expect.tag = 217;
  cases[2].expect.formFileSum = 4;
  cases[2].expect.dataVersion = 8;
  for (int i = 2; i < 5; ++i) cases[i].expect.tag = 194;
  // Cases 2 and 3 have the same tag and load version, so whether a sum is there has to come from
  // the bytes after the flags.
  for (int i = 3; i < 5; ++i) {
    cases[i].expect.hasFormFileSum = false;
    cases[i].expect.dataVersion = 4;
  }
  for (const Case& c : cases) {
    VersionHeader version(c.loadVersion);
    // Must come before the read, which depends on this version. version lives for one round of the
    // loop, so the context is cleared before it goes out of scope.
    SetLoadContext(&version, 0, 0);
    memstream::In in(c.bytes);
    zbsStatus st = 0;
    zbsSwapStreamReader reader(&st, &in, 0);
    ztfFormSetRecordHead back;
    EXPECT_EQ(ReadFormSetRecordHead(&reader, &back), 0) << c.what;
    EXPECT_EQ(back.tag, c.expect.tag) << c.what;
    EXPECT_EQ(back.name, c.expect.name) << c.what;
    EXPECT_EQ(back.collapsible, c.expect.collapsible) << c.what;
    EXPECT_EQ(back.counters[0], c.expect.counters[0]) << c.what;
    EXPECT_EQ(back.counters[1], c.expect.counters[1]) << c.what;
    EXPECT_EQ(back.counters[2], c.expect.counters[2]) << c.what;
    EXPECT_EQ(back.flags, c.expect.flags) << c.what;
    EXPECT_EQ(back.hasFormFileSum, c.expect.hasFormFileSum) << c.what;
    EXPECT_EQ(back.formFileSum, c.expect.formFileSum) << c.what;
    EXPECT_EQ(back.dataVersion, c.expect.dataVersion) << c.what;
    std::uint8_t next = 0;
    reader.GetUChar(&next);
    EXPECT_EQ(next, 200) << c.what;  // left at the forms section
    ClearLoadContext();
  }
}

// The tag is judged before the rest, as the 195 record is short too and still gives kBadSignature.
// The last record stops inside its first counter.
TEST(ztfFormSetRecordHead, BadTagAndShortRecordsGiveStatuses) {
  const std::pair<Bytes, zbsStatus> cases[] = {
      {{195, 0, 1, 'A'}, ztf::kBadSignature},
      {{218, 0xFF, 0xFF, 'A', 'B'}, zbs::kReadFailed},  // name longer than the file
      {{218, 0, 1, 'A', 0, 0, 1, 0, 0}, zbs::kReadFailed},
  };
  for (const auto& [bytes, status] : cases) {
    memstream::In in(bytes);
    zbsStatus st = 0;
    zbsSwapStreamReader reader(&st, &in, 0);
    ztfFormSetRecordHead back;
    EXPECT_EQ(ReadFormSetRecordHead(&reader, &back), status) << int(bytes[0]);
  }
}

// Add takes a descriptor over and refuses null. Record flags of 9 (1 and 8) set flag10000 and
// flag40000, and 2 sets flag20000. The entries with bit 1, FED and STATE2, are the selectable
// ones, and GetNthSelectable counts these from 0, so 1 gives the third entry of the list.
TEST(ztfFormSetInfoList, OwnsDescriptorsAndFindsThem) {
  ztfFormSetInfoList list;
  EXPECT_EQ(list.Add(nullptr), zbs::kBadArgument);
  const std::pair<const char*, std::uint16_t> records[] = {
      {"FED", 1}, {"STATE1", 2}, {"STATE2", 9}, {"STATE3", 8}};
  for (std::size_t i = 0; i < 4; ++i) {
    ztfFormSetRecordHead head;
    head.name = records[i].first;
    head.flags = records[i].second;
    head.formFileSum = i == 0 ? 77 : 78;
    auto info = std::make_unique<ztfFormSetInfo>();
    // The second argument becomes the descriptor's index, and the last is the sum to compare with:
    // FED has 77 and gets sameLibrary, STATE2 has 78 and does not.
    ASSERT_EQ(info->SetFromRecord(head, static_cast<std::int16_t>(i), 77), 0);
    ASSERT_EQ(list.Add(std::move(info)), 0);
  }
  ASSERT_EQ(list.GetCount(), 4);
  const ztfFormSetInfo* state2 = list.FindByName("STATE2");
  ASSERT_NE(state2, nullptr);
  EXPECT_EQ(state2->index, 2);
  EXPECT_EQ(state2->flag10000, 1);
  EXPECT_EQ(state2->flag20000, 0);
  EXPECT_EQ(state2->flag40000, 1);
  EXPECT_EQ(state2->sameLibrary, 0);
  EXPECT_EQ(list.GetAt(0)->sameLibrary, 1);
  EXPECT_EQ(list.GetAt(1)->flag20000, 1);
  // Names are matched with their case.
  EXPECT_EQ(list.FindByName("state2"), nullptr);
  EXPECT_EQ(list.GetNthSelectable(0), list.GetAt(0));
  EXPECT_EQ(list.GetNthSelectable(1), state2);
  EXPECT_EQ(list.GetNthSelectable(2), nullptr);
  EXPECT_EQ(list.GetAt(4), nullptr);
}

// The trailer has a line with name and position for each form set, then the number of those lines
// and the offset at which the trailer starts: two entries behind 10 bytes of text give 2 and 10.
TEST(ztfTextTrailer, WritesNamesPositionsAndCountAndIsRecognised) {
  memstream::Out out;
  out.PutText("0123456789");
  ASSERT_EQ(WriteTextTrailer(&out, {{"US1040", 0}, {"STATE1", 5}}), 0);
  const Bytes& data = out.Data();
  const std::string text(data.begin(), data.end());
  EXPECT_EQ(text, "0123456789US1040         0\nSTATE1         5\n2\n10\n");
  EXPECT_TRUE(HasTextTrailer(text.data(), text.size()));
  const std::string single = "Formset=US1040\n**\n";
  EXPECT_FALSE(HasTextTrailer(single.data(), single.size()));
  EXPECT_FALSE(HasTextTrailer("", 0));
}

}  // namespace
