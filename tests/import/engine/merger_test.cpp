// The conversion's records (their byte forms, and a damaged one dropped
// while the return opens) and the row merger over two successive
// transfers of a dependents table whose source rows changed between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/zbsStreamReader.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/engine/zcvRowMerger.h"
#include "returnmodel/base/status.h"
#include "tests/import/engine/engine_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives exactly the bytes a record writes for itself, which the tests compare with hand-made ones.
Bytes Written(zccPersistentBase* record) {
  testsupport::BinaryOut out;
  EXPECT_EQ(record->WriteBinary(&out), 0);
  return out.Take();
}

// Reads the bytes into the record; the status, with *keep as the reader set it.
zbsStatus ReadInto(zccPersistentBase* record, const Bytes& bytes, std::uint16_t* keep) {
  // `keep` tells the caller whether to hold on to the record, 1, or to drop it, 0. It is returned
  // apart from the status, and the tests check both.
  testsupport::BinaryIn in(bytes);
  zbsStatus status = 0;
  zbsStreamReader reader(&status, &in);
  return record->ReadBinary(&reader, keep);
}

// Names have a fixed field of 15 bytes, filled up with zeros. A name of 15 characters fills it
// completely and has no zero at its end, so a reader must go by the length.
Bytes Name15(const std::string& text) {
  Bytes bytes(text.begin(), text.end());
  bytes.resize(15, 0);
  return bytes;
}

// In the calls below {16} is a list with one byte of value 16, the tag, and not 16 bytes.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each record is written, compared byte for byte, read into a fresh record and written again. The
// same fresh record then takes the damaged forms.
TEST(ConversionRecords, ByteFormsAndWhatAReaderDrops) {
  zcvRegisterPersistentClasses();
  zcvUpdateDataVersion version;
  version.revision = 7;
  version.programId = 5;
  version.pending = 2;
  zcvPersistentRecordOrder order;
  order.SetOther("FEDERALRETURN98X", zbsId8("DEPNAME"));  // 16 characters: cut to 15
  order.mapped = 3;
  order.previous = 1;
  zcvSaved saved;
  saved.sourceSet = "FED97";
  saved.targetSet = "FED";
  saved.saved = 1;
  zcvPersistentElement element;
  element.SetOther("FED97", zbsId8("DEPNAME"));
  element.mapped = 4;
  // The name has seven letters and the key field eight bytes, so a blank fills it up.
  const Bytes key = {'D', 'E', 'P', 'N', 'A', 'M', 'E', ' '};

  struct Case {
    const char* what;
    zccPersistentBase* written;
    Bytes bytes;
    zccPersistentBase* fresh;
  };
  zcvUpdateDataVersion version2;
  zcvPersistentRecordOrder order2;
  zcvSaved saved2;
  zcvPersistentElement element2;
  // Numbers are written high byte first: mapped 3 is 0, 3. Record 1901 is 1 byte of tag, 15 of
  // name, 8 of key and two numbers of 2 bytes, 28 in all. In 1900 the 1 between id and pending is
  // `spare`, which the test never sets.
  const Case cases[] = {
      {"1900: program id 5 as 0x8005", &version, {0, 0, 0, 7, 0x80, 0x05, 0, 1, 0, 2}, &version2},
      {"1901: a 15-character name without a zero byte",
       &order,
       Join({{16}, Name15("FEDERALRETURN98"), key, {0, 3, 0, 1}}),
       &order2},
      {"1902", &saved, Join({{17}, Name15("FED97"), Name15("FED"), {1}}), &saved2},
      {"1903", &element, Join({{32}, Name15("FED97"), key, {0, 4}}), &element2},
  };
  for (const Case& c : cases) {
    const Bytes bytes = Written(c.written);
    EXPECT_EQ(bytes, c.bytes) << c.what;
    std::uint16_t keep = 0;
    EXPECT_EQ(ReadInto(c.fresh, bytes, &keep), 0) << c.what;
    EXPECT_EQ(keep, 1) << c.what;
    // Writing the record again compares all of its stored fields at once, including those not
    // checked one by one.
    EXPECT_EQ(Written(c.fresh), bytes) << c.what << ": read back as written";

    // A wrong tag, and a record cut short, are dropped.
    if (c.written != &version) {
      Bytes wrongTag = bytes;
      wrongTag[0] = 99;
      EXPECT_EQ(ReadInto(c.fresh, wrongTag, &keep), ztf::kBadObjectTag) << c.what;
      // `keep` still held 1 from the good read, so the 0 must have been set by the failing one.
      EXPECT_EQ(keep, 0) << c.what;
    }
    // One byte short is enough. Which status comes back is left open; it only must not be 0.
    EXPECT_NE(ReadInto(c.fresh, Bytes(bytes.begin(), bytes.end() - 1), &keep), 0) << c.what;
    EXPECT_EQ(keep, 0) << c.what;
  }
  EXPECT_EQ(version2.programId, 5);
  EXPECT_EQ(version2.spare, 1);
  EXPECT_EQ(version2.pending, 2);
  EXPECT_EQ(order2.otherSet, "FEDERALRETURN98");
  EXPECT_TRUE(order2.Pairs("FEDERALRETURN98X", zbsId8("DEPNAME")));  // a longer name finds its records

  // An older record without bit 15 holds the revision and the id alone.
  zcvUpdateDataVersion old;
  std::uint16_t keep = 0;
  // Bit 15 of the id word tells the reader whether spare and pending follow. 0x8005 above is id 5
  // with both, while 0x0003 is id 3 and the record ends after six bytes.
  ASSERT_EQ(ReadInto(&old, {0, 0, 0, 9, 0x00, 0x03}, &keep), 0);
  EXPECT_EQ(keep, 1);
  EXPECT_EQ(old.revision, 9u);
  EXPECT_EQ(old.programId, 3);
}

// Source and target are two returns under the same engine, both with form set FED. Rows are
// changed in `from`, and f1040 of the base fixture receives them.
class MergerTest : public enginetest::TargetTest {
 protected:
  void SetUp() override {
    // The base must come first: it sets up the engine that the source return is made with.
    TargetTest::SetUp();
    zbsStatus status = 0;
    source = new ztfTaxReturn(&status, engine.get());  // the engine owns it
    sourceSet = new ztfFormSet(&status, source, "FED");
    ASSERT_EQ(status, 0);
    from = ztfForm::AsForm(sourceSet->CreateFormCopy(&status, zbsId8("F1040"), 0, 0));
    ASSERT_NE(from, nullptr);
  }

  // One transfer of the dependents' names and relationships.
  void Merge() {
    zbsStatus status = 0;
    zcvTransferState state;
    zcvRowMerger merger(&status, from, f1040, zbsId8("DEPS"), zbsId8("DEPS"), state);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(merger.Prepare(), 0);
    ASSERT_EQ(merger.CopyColumn(zbsId8("DEPNAME"), zbsId8("DEPNAME"), 0), 0);
    ASSERT_EQ(merger.CopyColumn(zbsId8("DEPREL"), zbsId8("DEPREL"), 0), 0);
    ASSERT_EQ(merger.Finish(), 0);
  }
  // Reads one row more than the tests ever fill, so a stray row at the end would show.
  std::vector<std::string> Column(ztfForm* form, const char* key) {
    std::vector<std::string> rows;
    for (std::uint16_t row = 1; row <= 5; ++row) rows.push_back(Get(form, key, row));
    return rows;
  }

  ztfTaxReturn* source = nullptr;
  ztfFormSet* sourceSet = nullptr;
  ztfForm* from = nullptr;
};

// Cells filled by the transfer and cells typed by the user share rows here. The second transfer
// may replace the first kind but must carry the second kind along with its source row.
TEST_F(MergerTest, TheUsersCellsFollowTheirSourceRowsAndThoseOfADeletedRowGoToTheEnd) {
  Put(from, "DEPNAME", "Ann", 0, 1);
  Put(from, "DEPNAME", "Bob", 0, 2);
  Put(from, "DEPNAME", "Cal", 0, 3);
  Put(from, "DEPREL", "Son", 0, 2);
  Merge();
  EXPECT_EQ(Column(f1040, "DEPNAME"), (std::vector<std::string>{"Ann", "Bob", "Cal", "", ""}));
  // Cells written by the transfer carry flag 4.
  EXPECT_EQ(Flags(f1040, "DEPNAME", 1) & 4, 4);
  // The user adds the child tax credit of Bob and Cal, and a relationship.
  Put(f1040, "DEPCTC", "1", 0, 2);
  Put(f1040, "DEPCTC", "2", 0, 3);
  // Cal has no relationship in the source, so "Niece" is the user's own value and has to survive.
  Put(f1040, "DEPREL", "Niece", 0, 3);

  // Last year's return changes: Cal goes, Zoe comes before Ann (the rows
  // move with their objects, as the model moves them).
  zbsStatus status = 0;
  std::uint16_t table = 0;
  ASSERT_EQ(from->FindTableByKey(zbsId8("DEPS"), &table), 0);
  ASSERT_EQ(from->DeleteRows(table, 3, 3), 0);
  // Bob moves from row 2 to 3 before Ann moves from 1 to 2; the other way round Ann would be moved
  // onto Bob's row. Row 1 is then free for Zoe.
  ASSERT_EQ(from->MoveRow(table, 2, 3, false), 0);
  ASSERT_EQ(from->MoveRow(table, 1, 2, false), 0);
  Put(from, "DEPNAME", "Zoe", 0, 1);
  (void)status;

  Merge();
  // Cal's name came from the transfer and goes with the source row, so row 4 has no name. It does
  // hold the user's "Niece" and credit "2". Bob's credit "1" has followed him from row 2 to row 3.
  EXPECT_EQ(Column(f1040, "DEPNAME"), (std::vector<std::string>{"Zoe", "Ann", "Bob", "", ""}));
  EXPECT_EQ(Column(f1040, "DEPREL"), (std::vector<std::string>{"", "", "Son", "Niece", ""}));
  EXPECT_EQ(Column(f1040, "DEPCTC"), (std::vector<std::string>{"", "", "1", "2", ""}));

  // The target rows name the source rows they came from.
  zbsStatus found = 0;
  const std::uint16_t first = f1040->FindFieldNumber(zbsId8("DEPNAME"), &found);
  for (std::uint16_t row = 1; row <= 3; ++row) {
    // The records hang on the cells of the DEPNAME column, one for each row. The cast gives null
    // when a cell has none.
    auto* element = dynamic_cast<zcvPersistentElement*>(f1040->FindFieldObject(zcvPersistentElement::kClassId, first, row));
    ASSERT_NE(element, nullptr) << row;
    // Target and source rows stand in the same order again, so each row's number equals the one it
    // was mapped from.
    EXPECT_EQ(element->mapped, row);
    EXPECT_TRUE(element->Pairs("FED", zbsId8("DEPNAME")));
  }
}

// The table is looked up in the constructor, which reports through its status pointer. A caller
// has to check it before Prepare.
TEST_F(MergerTest, AMissingTableIsRefused) {
  zbsStatus status = 0;
  zcvTransferState state;
  zcvRowMerger merger(&status, from, f1040, zbsId8("NOSUCH"), zbsId8("DEPS"), state);
  EXPECT_EQ(status, zfd::kFieldNotFound);
}

TEST_F(MergerTest, ARecordWithAWrongTagIsDroppedAndTheReturnOpens) {
  zbsStatus status = 0;
  auto* pair = new zcvSaved(&status, target);  // the return's list owns it
  ASSERT_EQ(status, 0);
  // Fifteen letters fill the name field, which makes a pattern that can be found among the bytes
  // of the saved return.
  pair->sourceSet = "QQQQQQQQQQQQQQQ";
  pair->targetSet = "FED";
  ASSERT_EQ(zcvStoreDataVersion(set, 5, 1997), 0);
  testsupport::BinaryOut out;
  ASSERT_EQ(target->Save(&out, nullptr, 1, 0), 0);
  Bytes bytes = out.Take();
  // The marker begins with the tag 17, so `at` points to the tag itself, the byte that is changed
  // later.
  const Bytes marker = Join({{17}, Name15("QQQQQQQQQQQQQQQ")});
  auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  ASSERT_NE(at, bytes.end());

  // The untouched bytes go first and prove that the record is there and readable. Only then does
  // its absence in the second round say something about the tag.
  for (const bool damaged : {false, true}) {
    if (damaged) *at = 99;
    testsupport::BinaryIn in(bytes);
    auto* reopened = new ztfTaxReturn(&status, engine.get());
    ASSERT_EQ(reopened->AttachFile(&in), 0);
    // Loading succeeds in both rounds: one record that cannot be read costs only itself, not the
    // return.
    EXPECT_EQ(reopened->LoadFromFile(), 0) << damaged;
    auto* kept = dynamic_cast<zcvSaved*>(reopened->FindPersistentObject(zcvSaved::kClassId));
    if (damaged) {
      EXPECT_EQ(kept, nullptr);
    } else {
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->sourceSet, "QQQQQQQQQQQQQQQ");
    }
    zbsStatus detached = 0;
    // `in` ends with this round while the return stays with the engine, so it must let go of the
    // stream here.
    reopened->DetachFile(&detached);
  }
}

}  // namespace
