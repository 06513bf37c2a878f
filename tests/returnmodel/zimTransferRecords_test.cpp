// The transfer records of a return: their bodies byte for byte, damaged and
// overlong paths, and their class records.
#include "returnmodel/import/zimTransferRecords.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsStreamReader.h"
#include "textstream.h"

namespace {

using memstream::Bytes;

// The bytes come back even when the status differs from the expected one, because EXPECT_EQ
// records the failure without leaving the helper.
template <class Record>
Bytes Written(Record& record, zbsStatus want = 0) {
  memstream::Out out;
  EXPECT_EQ(record.WriteBinary(&out), want);
  return out.Data();
}

// Returns the record's own status unchecked, so the same helper serves good bodies and damaged
// ones. Only the opening of the reader is expected to succeed.
template <class Record>
zbsStatus ReadInto(Record& record, const Bytes& bytes) {
  memstream::In in(bytes);
  zbsStatus st = 0;
  zbsStreamReader reader(&st, &in);
  EXPECT_EQ(st, 0);
  std::uint16_t keep = 0;
  return record.ReadBinary(&reader, &keep);
}

TEST(zimTransferRecords, ConversionSourceIsOneBigEndianWord) {
  zimConversionSource record;
  EXPECT_EQ(Written(record), (Bytes{0, 0, 0, 0}));
  // The constants are bit numbers, not masks: bits 1 and 3 add up to 2 + 8 = 0x0A, which lands in
  // the last byte because the word is big-endian.
  record.SetDone(zimConversionSource::kStateOffered);
  record.SetDone(zimConversionSource::kTxfImported);
  EXPECT_TRUE(record.IsDone(1));
  EXPECT_FALSE(record.IsDone(2));
  EXPECT_EQ(Written(record), (Bytes{0, 0, 0, 0x0A}));

  zimConversionSource back;
  // Bits 31 and 2. The top bit shows that the flags are handled as an unsigned word.
  ASSERT_EQ(ReadInto(back, {0x80, 0, 0, 0x04}), 0);
  EXPECT_EQ(back.GetFlags(), 0x80000004u);
  EXPECT_TRUE(back.IsDone(zimConversionSource::kTransferred));
  EXPECT_TRUE(back.IsDone(31));
  // A bit number beyond the word must answer false; shifting a 32-bit value by 32 is undefined in
  // C++.
  EXPECT_FALSE(back.IsDone(32));
  // Three bytes cannot fill the four-byte word.
  EXPECT_EQ(ReadInto(back, {0, 0, 4}), zbs::kReadFailed);
  back.ClearAll();
  EXPECT_EQ(back.GetFlags(), 0u);
}

TEST(zimTransferRecords, PathIsACountedStringBoundedByTheStreamAndACap) {
  zdxfPath record;
  EXPECT_EQ(Written(record), (Bytes{0, 0}));
  // Fourteen characters, so the two-byte count is 0x000E, and no terminator follows the text.
  ASSERT_EQ(record.SetPath("C:\\TAX97\\A.TAX"), 0);
  EXPECT_EQ(Written(record), (Bytes{0x00, 0x0E, 'C', ':', '\\', 'T', 'A', 'X', '9', '7', '\\', 'A', '.', 'T', 'A', 'X'}));

  zdxfPath back;
  ASSERT_EQ(ReadInto(back, {0x00, 0x03, 'a', '/', 'b'}), 0);
  EXPECT_EQ(back.GetPath(), "a/b");
  ASSERT_EQ(ReadInto(back, {0x00, 0x00}), 0);
  EXPECT_EQ(back.GetPath(), "");
  // A length the stream does not hold, or one above any sane path.
  EXPECT_EQ(ReadInto(back, {0x00, 0x05, 'a', 'b'}), zbs::kReadFailed);
  EXPECT_EQ(ReadInto(back, {0xFF, 0xFF, 'a', 'b'}), zbs::kCorrupt);
  EXPECT_EQ(ReadInto(back, {0x10, 0x01}), zbs::kCorrupt);  // 4097
  // The longest path kept, and what is over it.
  Bytes longest{0x10, 0x00};
  // The count 0x1000 is 4096 and has to agree with the number of bytes appended here.
  longest.insert(longest.end(), zdxfPath::kMaxLength, 'x');
  ASSERT_EQ(ReadInto(back, longest), 0);
  EXPECT_EQ(back.GetPath().size(), zdxfPath::kMaxLength);
  EXPECT_EQ(back.SetPath(std::string(zdxfPath::kMaxLength + 1, 'y')), zbs::kWriteFailed);
  // The refused path of 4097 characters leaves the earlier one in place.
  EXPECT_EQ(back.GetPath().size(), zdxfPath::kMaxLength);
}

TEST(zimTransferRecords, ClassRecords) {
  struct Case {
    const char* name;
    std::uint16_t id;
    std::int32_t target;
  } cases[] = {{"zimConversionSource", 10010, zccTarget::kFormSet}, {"zdxfPath", 20004, zccTarget::kReturn}};
  for (const Case& c : cases) {
    const zccClassRecord* record = zccClassRecord::FindByName(c.name);
    ASSERT_FALSE(record->IsNull()) << c.name;
    EXPECT_EQ(record->classId, c.id);
    EXPECT_EQ(record->targetKind, c.target);
    // The factory's object belongs to the caller, hence the delete at the end of the loop.
    zccPersistentBase* made = record->createNoTarget();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeId(), c.id);
    memstream::Out text;
    EXPECT_EQ(made->WriteText(&text), 0);  // no text form
    EXPECT_TRUE(text.Data().empty());
    delete made;
  }
}

}  // namespace
