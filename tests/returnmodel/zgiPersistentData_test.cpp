// The small persistent records: their binary bodies byte for byte, reading
// older or damaged bodies, and their class records.
#include "returnmodel/model/zgiPersistentData.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsStreamReader.h"
#include "textstream.h"

namespace {

using memstream::Bytes;

template <class Record>
Bytes Written(Record& record) {
  memstream::Out out;
  EXPECT_EQ(record.WriteBinary(&out), 0);
  return out.Data();
}

// keep starts at 0 so that the check proves ReadBinary sets it to 1. This is expected on failed
// reads too, as the tests pass cut bodies through here.
template <class Record>
zbsStatus ReadInto(Record& record, const Bytes& bytes) {
  memstream::In in(bytes);
  zbsStatus st = 0;
  zbsStreamReader reader(&st, &in);
  EXPECT_EQ(st, 0);
  std::uint16_t keep = 0;
  st = record.ReadBinary(&reader, &keep);
  EXPECT_EQ(keep, 1);
  return st;
}

// Goes by the length, so the text pointer is not used for an empty string.
std::string Str(const zbsString& s) { return s.GetLength() ? std::string(s.GetText(), s.GetLength()) : ""; }

TEST(zgiPersistentData, TextRecordBytes) {
  zgiPersistentData record;
  ASSERT_EQ(record.SetText("AB"), 0);
  // The length is stored twice, each time in two bytes with the high byte first, and then the
  // characters without a closing zero.
  EXPECT_EQ(Written(record), (Bytes{0x00, 0x02, 0x00, 0x02, 0x41, 0x42}));
  zgiPersistentData empty;
  EXPECT_EQ(Written(empty), (Bytes{0x00, 0x00, 0x00, 0x00}));

  // The second length counts.
  zgiPersistentData back;
  // The lengths disagree, 5 and 3, and three characters are taken. Below, a second length of 3
  // with only two characters left fails.
  ASSERT_EQ(ReadInto(back, {0x00, 0x05, 0x00, 0x03, 'a', 'b', 'c'}), 0);
  EXPECT_EQ(Str(back.GetText()), "abc");
  EXPECT_EQ(ReadInto(back, {0x00, 0x02, 0x00, 0x03, 'a', 'b'}), zbs::kReadFailed);
  EXPECT_EQ(ReadInto(back, {0x00, 0x02, 0x00}), zbs::kReadFailed);
}

TEST(zgiPersistentData, NumberedRecordBytes) {
  zgiFormPersistentData record;
  record.SetNumber(7);
  // A first word of 1, the text length, the text and a two-byte number; with no text the number
  // follows the length directly.
  EXPECT_EQ(Written(record), (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x07}));
  zgiValuePersistentData value;
  ASSERT_EQ(value.SetText("Fin"), 0);
  value.SetNumber(0x1234);
  EXPECT_EQ(Written(value), (Bytes{0x00, 0x01, 0x00, 0x03, 'F', 'i', 'n', 0x12, 0x34}));

  zgiFormPersistentData back;
  // Text set beforehand shows that an empty stored text replaces the old one instead of leaving
  // it.
  ASSERT_EQ(back.SetText("old"), 0);
  ASSERT_EQ(ReadInto(back, {0x00, 0x01, 0x00, 0x00, 0x00, 0x07}), 0);
  EXPECT_EQ(Str(back.GetText()), "");
  EXPECT_EQ(back.GetNumber(), 7);
  zgiValuePersistentData valueBack;
  ASSERT_EQ(ReadInto(valueBack, Written(value)), 0);
  EXPECT_EQ(Str(valueBack.GetText()), "Fin");
  EXPECT_EQ(valueBack.GetNumber(), 0x1234);

  // A first word other than 1: nothing more is read.
  zgiFormPersistentData other;
  // The status is 0 although the body is not understood, so the caller sees a record with its
  // initial text and number, not an error.
  ASSERT_EQ(ReadInto(other, {0x00, 0x02, 0x00, 0x03, 'a', 'b', 'c', 0x00, 0x09}), 0);
  EXPECT_EQ(Str(other.GetText()), "");
  EXPECT_EQ(other.GetNumber(), 0);
  // Cut short before the number, or inside the text.
  EXPECT_EQ(ReadInto(other, {0x00, 0x01, 0x00, 0x01, 'a'}), zbs::kReadFailed);
  EXPECT_EQ(ReadInto(other, {0x00, 0x01, 0x00, 0x04, 'a'}), zbs::kReadFailed);
  // The number changes only when the whole body could be read; both cut bodies leave it at 0.
  EXPECT_EQ(other.GetNumber(), 0);

  // Case is ignored, but the whole text has to match: a leading part is not enough.
  ASSERT_EQ(back.SetText("Pellmark Data"), 0);
  EXPECT_TRUE(back.MatchesText("PELLMARK data"));
  EXPECT_FALSE(back.MatchesText("Pellmark"));
}

TEST(zgiPersistentData, ClassRecords) {
  struct Case {
    const char* name;
    std::uint16_t id;
    std::int32_t target;
  } cases[] = {{"zgiPersistentData", 1700, zccTarget::kForm},
               {"zgiFormPersistentData", 1704, zccTarget::kForm},
               {"zgiValuePersistentData", 1703, zccTarget::kField}};
  for (const Case& c : cases) {
    const zccClassRecord* record = zccClassRecord::FindByName(c.name);
    ASSERT_FALSE(record->IsNull()) << c.name;
    EXPECT_EQ(record->classId, c.id);
    EXPECT_EQ(record->targetKind, c.target);
    // Made without a target, the object is in no list that would delete it, so the test has to.
    // Its class record must be the very one found by name, not an equal copy.
    zccPersistentBase* made = record->createNoTarget();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeId(), c.id);
    EXPECT_EQ(made->GetClassRecord(), record);
    delete made;
  }
}

}  // namespace
