// Calculation data blocks read from a compiled fixture and from hand-worked
// bytes: text containers and their triples, keyed offsets with the data
// version check, keyed values, name lists and indexes, key lists, two-data
// records, review records, the pass tables and the shared items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes_builder.h"
#include "formlib/status.h"
#include "formlib/zfdKeyedOffsetReader.h"
#include "formlib/zfdNameListBlock3100.h"
#include "formlib/zfdPassFieldTable.h"
#include "formlib/zfdReviewRecord.h"
#include "formlib/zfdSharedItems.h"
#include "formlib/zfdStampedBlock8001.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::Bytes;
using fltest::LibraryFolder;
using fltest::Str;

// Each test starts with calc_data.formlib already opened. The tests then reach single forms
// through Form() and the whole form set through the inherited set.
class CalcData : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override { OpenFixture("calc_data.formlib"); }
};

// A stamp source that answers with a fixed value, so a test can ask IsCurrent with a stamp that
// matches the block and with one that does not.
struct Stamp : zfdStampSource {
  explicit Stamp(std::uint32_t v) : value(v) {}
  std::uint32_t GetStamp() const override { return value; }
  std::uint32_t value;
};

TEST_F(CalcData, ContainersAreCheckedByVersionAndStamp) {
  zfdFormDef* calc = Form("CALC");
  ASSERT_EQ(calc->CountOccurrences(8001), 2);

  // The second argument picks the occurrence of block 8001 within the form, so 0 and 1 address the
  // two containers counted above.
  zfdStampedBlock8001 first(calc, 0);
  ASSERT_EQ(first.Open(), 0);
  EXPECT_EQ(first.GetStamp(), 0x01020304u);
  const Stamp same(0x01020304), other(5);
  EXPECT_TRUE(first.IsCurrent(&same));
  EXPECT_FALSE(first.IsCurrent(&other));
  // A null source counts as not current, even though the block is open and has a stamp of its own.
  EXPECT_FALSE(first.IsCurrent(nullptr));
  (void)first.Close();

  zfdStampedBlock8001 second(calc, 1);  // version 3, stamp 99
  EXPECT_EQ(second.Open(), zfd::kProgramTooOld);
  EXPECT_FALSE(second.IsOpen());
  const Stamp ninetyNine(99);
  // The source holds the very stamp of this container, but a refused Open leaves nothing to
  // compare with, so the answer must still be false.
  EXPECT_FALSE(second.IsCurrent(&ninetyNine));

  zfdStampedBlock8001 older(Form("NOVER"), 0);  // version 1
  EXPECT_EQ(older.Open(), zfd::kDataTooOld);
  zfdStampedBlock8001 missing(Form("OLD"), 0);
  EXPECT_EQ(missing.Open(), zfd::kNoBlock);
  // This block is deliberately left unopened. If IsCurrent compared an unset stamp by value alone,
  // the source holding 0 below could pass as a match.
  zfdStampedBlock8001 noZero(Form("NOVER"), 0);
  const Stamp zero(0);
  EXPECT_FALSE(noZero.IsCurrent(nullptr));  // never opened
  EXPECT_FALSE(noZero.IsCurrent(&zero));
}

TEST_F(CalcData, TriplesAreReadFromTheirContainersSource) {
  zfdFormDef* calc = Form("CALC");
  zbsString a, b, c;
  zfdTripleOffsetBlock first(calc, 0);
  ASSERT_EQ(first.Open(), 0);
  ASSERT_EQ(first.GetCount(), 2);
  // An empty middle text is a normal entry: the status is 0 and the second string comes back
  // empty.
  EXPECT_EQ(first.GetEntry(0, a, b, c), 0);
  EXPECT_EQ(Str(a) + "|" + Str(b) + "|" + Str(c), "WAGES||Wages, salaries, tips");
  EXPECT_EQ(first.GetEntry(1, a, b, c), 0);
  EXPECT_EQ(Str(a) + "|" + Str(b) + "|" + Str(c), "TAX|L40|Tax on line 40");
  EXPECT_EQ(first.GetEntry(2, a, b, c), zbs::kRange);
  (void)first.Close();

  // The entry index starts again at 0 in each container, so the same index gives a different
  // triple here than in the first one.
  zfdTripleOffsetBlock second(calc, 1);
  ASSERT_EQ(second.Open(), 0);
  ASSERT_EQ(second.GetCount(), 1);
  EXPECT_EQ(second.GetEntry(0, a, b, c), 0);
  EXPECT_EQ(Str(a) + "|" + Str(b) + "|" + Str(c), "OTHER|K|second container");
  (void)second.Close();

  // One entry whose third offset points past the block: the texts before it
  // are set, then 120.
  zfdTripleOffsetBlock broken(Form("BROKEN"), 0);
  ASSERT_EQ(broken.Open(), 0);
  // The strings still hold OTHER and K from the container above, so finding A and an empty text
  // shows that this failing call wrote both before it met the bad offset.
  EXPECT_EQ(broken.GetEntry(0, a, b, c), zbs::kCorrupt);
  EXPECT_EQ(Str(a), "A");
  EXPECT_EQ(Str(b), "");
  (void)broken.Close();
  zfdTripleOffsetBlock none(Form("OLD"), 0);
  EXPECT_EQ(none.Open(), zfd::kNoBlock);
}

TEST_F(CalcData, OffsetBlockNeedsCalculationDataVersion12To13) {
  // CALC: version 13 and a big-endian table whose records are texts.
  zfdKeyedOffsetReader reader(Form("CALC"), true);
  ASSERT_EQ(reader.Open2600(), 0);
  ASSERT_EQ(reader.GetCount(), 2);
  std::uint16_t key = 0;
  zfdCountedText text;
  zbsString s;
  // Next moves a position kept inside the reader and returns false after the last of the two
  // entries. The entries come in table order, not sorted by key, which is why 7 is delivered
  // before 3.
  ASSERT_TRUE(reader.Next(&key, text));
  (void)text.AssignTo(s);
  EXPECT_EQ(key, 7);
  EXPECT_EQ(Str(s), "seven");
  ASSERT_TRUE(reader.Next(&key, text));
  (void)text.AssignTo(s);
  EXPECT_EQ(key, 3);
  EXPECT_EQ(Str(s), "three");
  EXPECT_FALSE(reader.Next(&key, text));
  (void)reader.Close();

  // OLD and NEW lie outside the accepted version range and NOVER has no block to check. BROKEN
  // passes, because Open2600 does not look at where the single entries point; that damage shows
  // only when the entry is read below.
  const struct {
    const char* form;
    zbsStatus status;
  } cases[] = {{"OLD", zfd::kCalcVersion}, {"NEW", zfd::kCalcVersion}, {"NOVER", zfd::kNoBlock}, {"BROKEN", 0}};
  for (auto& c : cases) {
    zfdKeyedOffsetReader r(Form(c.form), false);
    EXPECT_EQ(r.Open2600(), c.status) << c.form;
    if (c.status != 0) {
      EXPECT_EQ(r.GetCount(), 0) << c.form;
    }
  }
  // BROKEN's one entry points outside its block.
  zfdKeyedOffsetReader broken(Form("BROKEN"), false);
  ASSERT_EQ(broken.Open2600(), 0);
  // The key 4 is delivered although the call fails, while the text stays unbound. A caller must
  // therefore test the result before it uses the text.
  EXPECT_FALSE(broken.Next(&key, text));
  EXPECT_FALSE(text.IsBound());
  EXPECT_EQ(key, 4);

  // The status starts at 1 so that the 0 below proves the constructor wrote it. This constructor
  // takes the block number and opens at once, so the form that Open2600 refused above gives its
  // one entry here.
  zbsStatus status = 1;
  zfdKeyedOffsetReader direct(&status, Form("OLD"), 2600, false);  // no version check
  EXPECT_EQ(status, 0);
  EXPECT_EQ(direct.GetCount(), 1);
}

TEST_F(CalcData, PairsAreSortedAndSearchedByKeyThenValue) {
  zfdKeyedOffsetReader reader(Form("CALC"), true);
  ASSERT_EQ(reader.Open3000(), 0);
  // The pairs are widened to int only to make them easy to compare. Their order matters, since
  // FindKeyValuePair relies on keys rising and on values rising within one key.
  std::vector<std::pair<int, int>> pairs;
  std::uint16_t key, value;
  while (reader.NextPair(&key, &value)) pairs.emplace_back(key, value);
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{3, 1}, {5, 2}, {5, 7}, {5, 9}, {8, 1}}));
  std::uint16_t at = 0;
  // Key 5 has three values at positions 1 to 3. A search that lands on any of them has to step
  // within that run: value 9 is found at position 3 and value 2 at position 1.
  EXPECT_TRUE(FindKeyValuePair(reader.GetData(), reader.GetDataEnd(), 5, 9, &at));
  EXPECT_EQ(at, 3);
  EXPECT_TRUE(FindKeyValuePair(reader.GetData(), reader.GetDataEnd(), 5, 2, &at));
  EXPECT_EQ(at, 1);
  // Here the key exists but not with this value, while the last check asks for a key that is
  // missing altogether. Both are plain misses.
  EXPECT_FALSE(FindKeyValuePair(reader.GetData(), reader.GetDataEnd(), 5, 4));
  EXPECT_TRUE(FindKeyValuePair(reader.GetData(), reader.GetDataEnd(), 8, 1));
  EXPECT_FALSE(FindKeyValuePair(reader.GetData(), reader.GetDataEnd(), 4, 1));

  zfdKeyedOffsetReader broken(Form("BROKEN"), false);
  // Damage in this table is already reported by Open3000, unlike the damaged 2600 entry, which
  // opens and fails only at Next.
  EXPECT_EQ(broken.Open3000(), zbs::kCorrupt);
  zfdKeyedOffsetReader none(Form("OLD"), false);
  EXPECT_EQ(none.Open3000(), zfd::kNoBlock);
}

TEST(FindKeyValuePairBytes, StepsWithinTheKeyAndStaysInsideTheTable) {
  Bytes table;
  // The table is a count word followed by two words for each pair, so five pairs take 2 + 5 * 4 =
  // 22 bytes.
  table.W(5);
  for (auto [k, v] : std::vector<std::pair<int, int>>{{3, 1}, {5, 2}, {5, 7}, {5, 9}, {8, 1}})
    table.W(static_cast<std::uint16_t>(k)).W(static_cast<std::uint16_t>(v));
  EXPECT_TRUE(FindKeyValuePair(table.data(), table.end(), 5, 9));
  EXPECT_TRUE(FindKeyValuePair(table.data(), table.end(), 3, 1));
  EXPECT_FALSE(FindKeyValuePair(table.data(), table.end(), 5, 10));
  // A count beyond the bytes finds nothing.
  EXPECT_FALSE(FindKeyValuePair(table.data(), table.end() - 1, 8, 1));
  // One byte is too short even for the count word, so the search must give up before reading the
  // count.
  EXPECT_FALSE(FindKeyValuePair(table.data(), table.data() + 1, 3, 1));
}

TEST_F(CalcData, NameListsAndIndexes) {
  zfdFormDef* calc = Form("CALC");
  zfdNameListBlock3100 names(calc, true);
  EXPECT_EQ(names.GetName(0), nullptr);  // not open
  ASSERT_EQ(names.Open(), 0);
  ASSERT_EQ(names.GetRecordCount(), 3);
  // Names are compared as eight bytes including the blanks that pad them, so F1040 carries three
  // trailing blanks.
  EXPECT_EQ(std::string(names.GetName(0), 8), "F1040   ");
  EXPECT_EQ(std::string(names.GetName(2), 8), "SCHB    ");
  EXPECT_EQ(names.GetName(3), nullptr);
  // The position starts at 9, so reading 1 afterwards shows that Find stored it.
  std::uint16_t at = 9;
  EXPECT_TRUE(names.Find(zbsId8("SCHA"), &at));
  EXPECT_EQ(at, 1);
  EXPECT_FALSE(names.Find(zbsId8("SCHC")));
  (void)names.Close();

  zfdKeyedNameTextBlock3105 texts(calc, false);
  ASSERT_EQ(texts.Open(), 0);
  // The block makes the item and BindRecord then points it at a record. Record numbers start at 0
  // here, so 1 is the second one.
  zfdKeyedNameText entry = texts.MakeItem();
  texts.BindRecord(1, entry);
  ASSERT_TRUE(entry.IsBound());
  EXPECT_EQ(entry.GetKey(), 0x0102);
  zbsId8 name;
  zfdCountedText text;
  entry.GetNameAndText(&name, text);
  zbsString s;
  (void)text.AssignTo(s);
  EXPECT_EQ(std::string(name.GetBytes(), 8), "SCHA    ");
  EXPECT_EQ(Str(s), "Itemized");
  // The fixed part is 11 bytes: 2 for the key, 8 for the name and 1 for the text length. Itemized
  // adds 8 characters.
  EXPECT_EQ(entry.GetSize(), 11u + 8);
  (void)texts.Close();

  zfdNameIndexBlock3110 index(calc);
  ASSERT_EQ(index.Open(), 0);
  EXPECT_EQ(index.GetCount(), 2);
  zfdNamedWordListTable table;
  // The lookup takes two steps: FindList binds the table to a name, and Find on that table then
  // binds one of its lists.
  ASSERT_TRUE(index.FindList(zbsId8("TOTALS"), table));
  EXPECT_EQ(table.GetCount(), 2);
  zfdNamedWordList list;
  ASSERT_TRUE(table.Find(zbsId8("WAGES"), list));
  std::vector<int> bytes;
  zfdBytePairItem pair;
  // The walk position belongs to the list object, so it is set back before the first Next. Two
  // pairs are expected, flattened to 1, 2, 3, 4.
  list.ResetWalk();
  while (list.Next(pair)) {
    std::uint8_t x, y;
    pair.GetBytes(&x, &y);
    bytes.push_back(x), bytes.push_back(y);
  }
  EXPECT_EQ(bytes, (std::vector<int>{1, 2, 3, 4}));
  // ONE exists only under ALPHA. The search must stay inside the bound table and not run on into a
  // neighbouring one.
  EXPECT_FALSE(table.Find(zbsId8("ONE"), list));
  ASSERT_TRUE(index.FindList(zbsId8("ALPHA"), table));
  ASSERT_TRUE(table.Find(zbsId8("ONE"), list));
  // A list without pairs is still found. Callers can tell an empty list from a missing one by the
  // result of Find.
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_FALSE(index.FindList(zbsId8("BETA"), table));
  (void)index.Close();

  zfdNameIndexBlock3110 wrongVersion(Form("BROKEN"));
  EXPECT_EQ(wrongVersion.Open(), zfd::kBadVersion);
  EXPECT_FALSE(wrongVersion.IsOpen());
}

TEST(NameIndexBytes, ListsThatDoNotFitLeaveTheTableUnbound) {
  // A table named T with one list L of two pairs; every shortening unbinds.
  Bytes list;
  // The list takes 8 bytes: a length byte and its one-letter name, a count word of 2, and two
  // pairs of single bytes.
  list.U8(1).Raw({'L'}).W(2).U8(1).U8(2).U8(3).U8(4);
  Bytes bytes;
  bytes.U8(1).Raw({'T'}).Raw(fltest::RecordTable(2, {list}).b);
  zfdNamedWordListTable table;
  table.Bind(bytes.data(), bytes.end());
  ASSERT_TRUE(table.IsBound());
  EXPECT_EQ(table.GetSize(), bytes.size());
  // At least one byte is always left, so the shortest input still holds the length of the table
  // name but not the name itself.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    table.Bind(bytes.data(), bytes.end() - cut);
    EXPECT_FALSE(table.IsBound()) << cut;
  }
}

TEST_F(CalcData, KeyListTwoDataRecordsAndIndexedTables) {
  zfdKeyBlock4160 keys(Form("CALC"));
  ASSERT_EQ(keys.Open(), 0);
  std::string all;
  zbsId8 key;
  while (keys.NextKey(&key)) all += std::string(key.GetBytes(), 8) + "|";
  EXPECT_EQ(all, "F1040   |SCHA    |SCHB    |");
  (void)keys.Close();

  // This block is opened on the form set, not on one form as the key list above.
  zfdTwoDataBlock8000 objects(set);
  ASSERT_EQ(objects.Open(), 0);
  ASSERT_EQ(objects.GetRecordCount(), 2);
  zfdTwoDataItem record;
  objects.BindRecord(0, record);
  zbsString first, second;
  (void)record.GetFirstText(first);
  (void)record.GetSecondText(second);
  EXPECT_EQ(record.GetWord(), 2);
  EXPECT_EQ(Str(first) + "=" + Str(second), "NAME=value of name");
  // Three words make the fixed 6 bytes: the record's own word and one length for each text. NAME
  // adds 4 and the second text 13, which gives 23.
  EXPECT_EQ(record.GetSize(), 6u + 4 + 13);
  zbsString sink;
  (void)sink.SetText("x");
  // AppendFirst adds to what the string already holds, so the x in front has to survive.
  EXPECT_EQ(record.AppendFirst(sink), 0);
  EXPECT_EQ(Str(sink), "xNAME");
  objects.BindRecord(1, record);
  EXPECT_EQ(record.GetWord(), 1);
  // Both texts of this record are empty, so only the three words remain.
  EXPECT_EQ(record.GetSize(), 6u);
  (void)objects.Close();

  zfdIndexedTableBlock indexed(Form("CALC"), 2650, true);
  ASSERT_EQ(indexed.Open(), 0);
  zfdCountedText text;
  zbsString s;
  // BindRecord1 counts from 1, unlike BindRecord. Number 2 is the second text, and 0 and 3 must
  // unbind the item instead of leaving it on the text bound before.
  indexed.BindRecord1(2, text);
  (void)text.AssignTo(s);
  EXPECT_EQ(Str(s), "second");
  indexed.BindRecord1(0, text);
  EXPECT_FALSE(text.IsBound());
  indexed.BindRecord1(3, text);
  EXPECT_FALSE(text.IsBound());
  (void)indexed.Close();
}

TEST_F(CalcData, ReviewRoutineBlocksCheckTheirVersionAndBindTheEntry) {
  zbsStatus status = 0;
  // The last argument is the routine number. Construction only reports its own status; the version
  // and the contents are checked by Open.
  zfdDiagReviewCodeBlock routine(&status, Form("CALC"), 1);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(routine.GetBlockId(), 15001);
  ASSERT_EQ(routine.Open(), 0);
  EXPECT_EQ(routine.GetWords()->GetFirst(), 4);
  EXPECT_EQ(routine.GetWords()->GetSecond(), 5);
  ASSERT_TRUE(routine.GetEntry()->IsBound());
  EXPECT_STREQ(routine.GetEntry()->GetName(), "CHECK1");
  (void)routine.Close();

  // Routine 2 fails on its version, 3 on its contents and 4 because there is no such block. After
  // each failure the block must be closed, not left half open.
  const struct {
    std::uint16_t n;
    zbsStatus status;
  } cases[] = {{2, zfd::kProgramTooOld}, {3, zbs::kCorrupt}, {4, zfd::kNoBlock}};
  for (auto& c : cases) {
    zfdDiagReviewCodeBlock block(&status, Form("CALC"), c.n);
    EXPECT_EQ(block.Open(), c.status) << c.n;
    EXPECT_FALSE(block.IsOpen()) << c.n;
  }
}

TEST(CalcItems, RecordSizesAndTruncation) {
  // Review record: number, name "AB", text "CD", six words.
  Bytes review;
  // The 20 bytes are 2 for the number, 3 for each text of two characters with its length, and 12
  // for the six words. Word w holds w * 10, so a wrong offset shows as a wrong value.
  review.W(77).T("AB").T("CD");
  for (std::uint16_t w = 1; w <= 6; ++w) review.W(static_cast<std::uint16_t>(w * 10));
  zfdReviewRecord record;
  record.Bind(review.data(), review.end());
  ASSERT_TRUE(record.IsBound());
  EXPECT_EQ(record.GetSize(), 20u);
  EXPECT_EQ(record.GetNumber(), 77);
  zbsString name, text;
  EXPECT_EQ(record.GetName(name), 0);
  EXPECT_EQ(record.GetText(text), 0);
  EXPECT_EQ(Str(name) + Str(text), "ABCD");
  // Words are numbered from 1, so 1 and 6 are the first and the last.
  EXPECT_EQ(record.GetWord(1), 10);
  EXPECT_EQ(record.GetWord(6), 60);
  EXPECT_EQ(record.GetWord5(), 50u);

  Bytes keyed;
  keyed.W(0x0102, true).Key("F1040").U8(4).Raw({'a', 'b', 'c', 'd'});
  zfdKeyedNameText big(true);
  big.Bind(keyed.data(), keyed.end());
  // 2 bytes of key, 8 of name, 1 of length and 4 characters.
  EXPECT_EQ(big.GetSize(), 15u);
  EXPECT_EQ(big.GetKey(), 0x0102);
  zbsString s;
  (void)big.GetText(s);
  EXPECT_EQ(Str(s), "abcd");

  Bytes two;
  // Each text is preceded by its own length word: 2 + 2 + 2 + 2 + 1 = 9 bytes.
  two.W(3).W(2).Raw({'n', 'm'}).W(1).Raw({'v'});
  zfdTwoDataItem data;
  data.Bind(two.data(), two.end());
  EXPECT_EQ(data.GetSize(), 9u);

  // Every item refuses a record cut anywhere short of its end.
  for (std::size_t cut = 1; cut <= review.size(); ++cut) {
    record.Bind(review.data(), review.end() - cut);
    EXPECT_FALSE(record.IsBound()) << cut;
  }
  for (std::size_t cut = 1; cut <= keyed.size(); ++cut) {
    big.Bind(keyed.data(), keyed.end() - cut);
    EXPECT_FALSE(big.IsBound()) << cut;
  }
  for (std::size_t cut = 1; cut <= two.size(); ++cut) {
    data.Bind(two.data(), two.end() - cut);
    EXPECT_FALSE(data.IsBound()) << cut;
  }
}

// Pass tables over hand-worked bytes in both byte orders.
Bytes PassTable(bool big) {
  // The pairs are ordered by tag and then by field name, so each tag forms one run: __FMCDP_ at 0
  // to 2, __FMDDP_ at 3 and __STFM__ at 4. Only the count depends on the byte order.
  Bytes b;
  const char* pairs[][2] = {{"__FMCDP_", "INTEREST"}, {"__FMCDP_", "NOSUCH"}, {"__FMCDP_", "WAGES"},
                            {"__FMDDP_", "NOSUCH"},   {"__STFM__", "TAX"}};
  b.W(5, big);
  for (auto& p : pairs) b.Key(p[0]).Key(p[1]);
  return b;
}
// Builds a count word followed by the indexes, both in the given byte order. The callers pass the
// indexes in rising order.
Bytes IndexSet(const std::vector<std::uint16_t>& indices, bool big) {
  Bytes b;
  b.W(static_cast<std::uint16_t>(indices.size()), big);
  for (auto i : indices) b.W(i, big);
  return b;
}

TEST_F(CalcData, PassUsesFieldsWithAndWithoutFallback) {
  zfdFormDef* calc = Form("CALC");  // WAGES 1, INTEREST 2, TAX 3
  for (bool big : {false, true}) {
    const Bytes pairs = PassTable(big);
    zfdPassFieldTable table(big);
    table.Bind(pairs.data(), pairs.end());
    std::uint16_t start = 0;
    // FindTag gives the position of the first pair of a tag's run, and PassUsesFields takes such a
    // position as its start.
    ASSERT_TRUE(table.FindTag(zfdPass::GetTag(2), &start));
    EXPECT_EQ(start, 0);
    std::uint16_t ddp = 0;
    ASSERT_TRUE(table.FindTag(zfdPass::GetTag(3), &ddp));
    EXPECT_EQ(ddp, 3);

    // The names in the run at start are looked up in the form and their field indexes are searched
    // in the set; names the form lacks, such as NOSUCH, count for nothing. With set {3} and start
    // 0 the run gives INTEREST 2 and WAGES 1, so the answer is false until the fallback adds TAX,
    // which is 3.
    const struct {
      std::vector<std::uint16_t> set;
      std::uint16_t start;
      bool fallback;
      bool uses;
    } cases[] = {
        {{1}, 0, false, true},      // WAGES, third of the run
        {{2, 9}, 0, false, true},   // INTEREST
        {{3}, 0, false, false},     // TAX only under the fallback tag
        {{3}, 0, true, true},
        {{3}, 3, true, true},       // __FMDDP_ lists no defined field
        {{3}, 3, false, false},
        {{}, 0, true, false},
        {{1, 2}, 4, false, false},  // __STFM__ lists TAX only
    };
    for (auto& c : cases) {
      const Bytes setBytes = IndexSet(c.set, big);
      zfdFieldIndexSet fields(big);
      fields.Bind(setBytes.data(), setBytes.end());
      // The odd starting value shows that a false answer still sets the status to 0.
      zbsStatus status = 7;
      EXPECT_EQ(table.PassUsesFields(&status, calc, fields, c.start, c.fallback), c.uses)
          << big << " start " << c.start << " fallback " << c.fallback;
      EXPECT_EQ(status, 0);
    }
    zbsStatus status = 0;
    zfdFieldIndexSet empty(big);
    // The last pair is at 4, so a start of 5 is out of range. The status is what tells this apart
    // from a plain false.
    EXPECT_FALSE(table.PassUsesFields(&status, calc, empty, 5, true));
    EXPECT_EQ(status, zbs::kRange);
    // The directory is locked during the lookup. The count has to be back at 0 after hits, misses
    // and the range error alike.
    EXPECT_EQ(calc->GetFieldDirectory().GetLockCount(), 0);  // unlocked again

    zbsId8 tag, field;
    ASSERT_TRUE(table.GetPair(&tag, &field, 4));
    EXPECT_EQ(std::string(field.GetBytes(), 8), "TAX     ");
    EXPECT_FALSE(table.GetPair(&tag, &field, 5));
    std::uint16_t at = 0;
    EXPECT_TRUE(table.FindPair(zbsId8("__FMCDP_"), zbsId8("WAGES"), &at));
    EXPECT_EQ(at, 2);
    // Both the tag and the field occur in the table, but not together in one pair.
    EXPECT_FALSE(table.FindPair(zbsId8("__FMDDP_"), zbsId8("WAGES")));
  }
  // A form whose directory cannot be locked answers false with the status.
  const Bytes pairs = PassTable(false);
  zfdPassFieldTable table(false);
  table.Bind(pairs.data(), pairs.end());
  zfdFieldIndexSet fields;
  zbsStatus status = 0;
  EXPECT_FALSE(table.PassUsesFields(&status, nullptr, fields, 0, true));
  EXPECT_NE(status, 0);
}

TEST(FieldIndexSet, WalkAndSearchInBothByteOrders) {
  for (bool big : {false, true}) {
    // 0x0103 and 0x0301 are each other's byte swap, so reading in the wrong order would exchange
    // them and be noticed.
    const Bytes bytes = IndexSet({2, 0x0103, 0x0301}, big);
    zfdFieldIndexSet set(big);
    set.Bind(bytes.data(), bytes.end());
    std::vector<int> walked;
    set.Reset();
    // Next returns 0 at the end of the walk, so 0 cannot serve as a field index.
    for (std::uint16_t i; (i = set.Next()) != 0;) walked.push_back(i);
    EXPECT_EQ(walked, (std::vector<int>{2, 0x0103, 0x0301})) << big;
    std::uint16_t at = 0;
    EXPECT_TRUE(set.Find(0x0301, &at));
    EXPECT_EQ(at, 2);
    EXPECT_FALSE(set.Find(0x0310));
    // A count beyond the bytes stops at the last whole index.
    zfdFieldIndexSet cut(big);
    // The set takes 8 bytes. With 7 left, only two indexes are whole, and 0x0301, the third, can
    // no longer be walked to or found.
    cut.Bind(bytes.data(), bytes.end() - 1);
    cut.Reset();
    int n = 0;
    while (cut.Next() != 0) ++n;
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(cut.Find(0x0301));
  }
}

TEST(SharedItems, OneElementAndOneKeyItemPerByteOrder) {
  const std::uint8_t bytes[] = {0x01, 0x02};
  for (bool big : {false, true}) {
    // These are references to shared objects, not copies. Element and key must be different
    // objects so that both can be bound at the same time during a search.
    zfdSwappedWordItem& element = zfdSharedItems::WordElement(big);
    zfdSwappedWordItem& key = zfdSharedItems::WordKey(big);
    EXPECT_NE(&element, &key);
    EXPECT_EQ(element.IsBigEndian(), big);
    EXPECT_EQ(key.IsBigEndian(), big);
    element.Bind(bytes, bytes + 2);
    EXPECT_EQ(element.GetValue(), big ? 0x0102 : 0x0201);
    // The shared item outlives this test, so it must not keep pointing at the local byte array.
    element.Unbind();
    EXPECT_EQ(zfdSharedItems::PairElement(big).GetFlag(), big ? 1 : 0);
    EXPECT_EQ(zfdSharedItems::PairKey(big).GetFlag(), big ? 1 : 0);
    EXPECT_NE(&zfdSharedItems::PairElement(big), &zfdSharedItems::PairKey(big));
  }
  EXPECT_NE(&zfdSharedItems::WordKey(false), &zfdSharedItems::WordKey(true));
}

}  // namespace
