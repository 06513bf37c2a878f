// The import record of a form set (class 10009): its body byte for byte,
// read back as files of data versions 4, 9 and 10 wrote it, the name's
// bound, and the accessors on a form set without a record.
#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsStreamReader.h"
#include "import/engine/zotPersistFileData.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/library_return.h"
#include "tests/support/memstream.h"

namespace {

using testsupport::Bytes;

// Makes itself the load context on construction and clears it on destruction, so a data version
// holds just as long as the object. It cannot be copied, because the destructor of a copy would
// clear the context too early.
class Version : public ztfLoadHeader {
 public:
  explicit Version(std::uint8_t version) : m_version(version) { SetLoadContext(this, 0, 0); }
  ~Version() { ClearLoadContext(); }
  Version(const Version&) = delete;
  Version& operator=(const Version&) = delete;
  std::uint8_t GetDataVersion() const override { return m_version; }

 private:
  std::uint8_t m_version;
};

Bytes Written(zotPersistFileData& record) {
  testsupport::BinaryOut out;
  EXPECT_EQ(record.WriteBinary(&out), 0);
  return out.Data();
}

// The header is declared first and so destroyed last: the version must be in force during the
// whole read, since the record has no version in its own bytes.
zbsStatus ReadAs(std::uint8_t version, const Bytes& bytes, zotPersistFileData* record) {
  Version header(version);
  testsupport::BinaryIn in(bytes);
  zbsStatus st = 0;
  zbsStreamReader reader(&st, &in);
  EXPECT_EQ(st, 0);
  std::uint16_t keep = 0;
  return record->ReadBinary(&reader, &keep);
}

std::string DateText(const zbsDate& date) {
  int month = 0, day = 0, year = 0;
  date.GetMonthDayYear(&month, &day, &year);
  return std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
}

TEST(PersistFileData, BodyAndDataVersions) {
  zotPersistFileData record;
  record.SetStamp(0x01020304);
  ASSERT_EQ(record.SetName("C:\\A.QDF"), 0);
  record.SetSourceKind(4);
  zbsStatus st = 0;
  record.SetEndDate(zbsDate(&st, 6, 30, 1998));
  ASSERT_EQ(st, 0);
  const Bytes body = Written(record);
  // Four bytes of stamp, one for the name's length, 8 of name and one of kind make 14. Two dates
  // of 6 bytes follow as day, month and year, high byte first: 0x07CE is 1998. The first date was
  // never set here and shows its default.
  EXPECT_EQ(body, (Bytes{1, 2, 3, 4, 8, 'C', ':', '\\', 'A', '.', 'Q', 'D', 'F', 4,
                         0, 1, 0, 1, 0x07, 0xCE,     // January 1, 1998
                         0, 30, 0, 6, 0x07, 0xCE}));  // June 30, 1998

  struct Case {
    std::uint8_t version;
    Bytes bytes;
    std::uint32_t stamp;
    int kind;
    std::string end;
  };
  // The shorter bodies are cuts of the full one: 14 bytes end after the kind, 13 before it.
  const Bytes version9(body.begin(), body.begin() + 14);
  const Bytes version4(body.begin(), body.begin() + 13);
  Bytes unstamped = version4;
  unstamped[0] = unstamped[1] = unstamped[2] = unstamped[3] = 0;
  // What a body lacks gets a default: December 31, 1998 for the end date. Without a kind byte the
  // stamp decides: 2 if there is one, 0 if it is zero.
  const Case cases[] = {
      {10, body, 0x01020304, 4, "6/30/1998"},
      {9, version9, 0x01020304, 4, "12/31/1998"},
      {4, version4, 0x01020304, 2, "12/31/1998"},
      {4, unstamped, 0, 0, "12/31/1998"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    zotPersistFileData back;
    ASSERT_EQ(ReadAs(c.version, c.bytes, &back), 0);
    EXPECT_EQ(back.GetStamp(), c.stamp);
    EXPECT_EQ(back.GetName(), "C:\\A.QDF");
    EXPECT_EQ(back.GetSourceKind(), c.kind);
    EXPECT_EQ(DateText(back.GetEndDate()), c.end);
  }
  // A body cut short.
  zotPersistFileData back;
  EXPECT_EQ(ReadAs(10, Bytes(body.begin(), body.end() - 1), &back), zbs::kReadFailed);
}

TEST(PersistFileData, ANameKeepsAtMost255BytesCutAtACharacter) {
  zotPersistFileData record;
  ASSERT_EQ(record.SetName(std::string(300, 'x')), 0);
  EXPECT_EQ(record.GetName().size(), 255u);
  // The length is one byte, at index 4 after the stamp, which is why a name can have no more than
  // 255 bytes.
  EXPECT_EQ(Written(record)[4], 255);
  // A two-byte character across the bound is left out whole.
  ASSERT_EQ(record.SetName(std::string(254, 'x') + "\xC3\xA9" + "tail"), 0);
  EXPECT_EQ(record.GetName(), std::string(254, 'x'));
}

class PersistFileDataSet : public LibraryReturnTest {};

TEST_F(PersistFileDataSet, AQueryLeavesARecordWithItsDefaults) {
  ASSERT_NO_FATAL_FAILURE(OpenReturn(CALVARIN_DEFAULT_LIBRARY, "record"));
  zbsStatus st = 0;
  EXPECT_EQ(set->FindPersistentObject(zotPersistFileData::kClassId), nullptr);
  // Asking is enough to create the record: it was absent one line earlier and exists afterwards,
  // still with kind 0.
  EXPECT_EQ(zotHasImportedData(&st, set), 0);
  EXPECT_EQ(st, 0);
  EXPECT_NE(set->FindPersistentObject(zotPersistFileData::kClassId), nullptr);
  zotSetImportSourceKind(&st, set, 2);
  zotSetImportDataFileName(&st, set, "D:\\HOME.QDF");
  ASSERT_EQ(st, 0);
  // The answer is the source kind itself, not just yes or no.
  EXPECT_EQ(zotHasImportedData(&st, set), 2);
  std::string name;
  ASSERT_EQ(zotGetImportDataFileName(&st, set, &name), 0);
  EXPECT_EQ(name, "D:\\HOME.QDF");
  // Without a form set the answer is 0 as well.
  EXPECT_EQ(zotHasImportedData(&st, nullptr), 0);
}

}  // namespace
