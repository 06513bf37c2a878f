/*
 * Exercises the bound-record classes by laying out bytes by hand, binding an object over them and
 * comparing what it reads with known values. Tables are read by index, by a walk and by Find, with
 * one item object bound again for each record, so the item holds the record found last. The same
 * calls are then made on cut or overcounted bytes, where the expected answer is an unbound object,
 * a zero or an early stop. Objects must be bound before they are read, and the byte buffers stay
 * alive beside them for the length of each test. The last test checks the version comparisons,
 * which take plain numbers and need no binding.
 */
#include "formlib/zfdRecordTable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "bytes_builder.h"
#include "formlib/blockversion.h"
#include "formlib/status.h"
#include "formlib/zfdBlockItem.h"

namespace {

using fltest::Bytes;

// A record of a 16-bit key and a counted text, ordered by key.
class KeyedText : public zfdBlockItem {
 public:
  KeyedText() = default;
  explicit KeyedText(std::uint16_t key) : m_key(key) {}
  // The size follows the bound text, so "ten" gives 2 + 4 = 6 bytes. With the text unbound, which
  // counts as size 1, it gives 3.
  std::uint32_t GetSize() const override { return 2 + m_text.GetSize(); }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override {
    // The two key bytes must be there before address + 2 is formed. On failure the text is unbound
    // too, so that it does not go on showing the record bound before.
    if (!Fits(address, end, 2)) {
      m_text.Unbind();
      Accept(nullptr, nullptr, 0);
      return;
    }
    m_text.Bind(address + 2, end);
    if (!m_text.IsBound()) {
      Accept(nullptr, nullptr, 0);
      return;
    }
    // The key is taken once both parts are known to fit; a failed Bind leaves the earlier m_key as
    // it was.
    m_key = zfdReadWord(address);
    // GetSize here reads m_text, so the text has to be bound before this call.
    Accept(address, end, GetSize());
  }
  int Compare(const zbsObject* other) const override {
    auto* o = dynamic_cast<const KeyedText*>(other);
    // Both keys are widened to int first, so the difference cannot wrap: 0 against 65535 gives
    // -65535.
    return int{m_key} - int{o->m_key};
  }
  std::string Text() const {
    zbsString s;
    (void)m_text.AssignTo(s);
    return s.GetText();
  }
  std::uint16_t Key() const { return m_key; }

 private:
  std::uint16_t m_key = 0;
  zfdCountedText m_text;
};

Bytes Keyed(std::uint16_t key, const std::string& text) { return Bytes().W(key).T(text); }

TEST(zfdCountedText, ShortLongAndTruncatedForms) {
  // The short form is one count byte and the characters, so "abc" takes 1 + 3 = 4 bytes.
  Bytes shortForm = Bytes().T("abc");
  zfdCountedText t(shortForm.data(), shortForm.end());
  EXPECT_EQ(t.GetSize(), 4u);
  EXPECT_EQ(t.GetLength(), 3u);
  char buffer[8];
  t.CopyOut(buffer);
  EXPECT_STREQ(buffer, "abc");

  // The long form is the byte 255, a 16-bit length and the characters: 1 + 2 + 2 = 5 bytes for
  // "xy".
  Bytes longForm = Bytes().T("xy", true);
  t.Bind(longForm.data(), longForm.end());
  EXPECT_EQ(t.GetSize(), 5u);
  // The length is passed because the five stored bytes include no terminator.
  EXPECT_EQ(std::string(t.GetText(), t.GetLength()), "xy");

  // A long form may carry length 0. It is bound and three bytes long, which sets it apart from an
  // unbound text of size 1.
  Bytes emptyLong = Bytes().U8(255).W(0);
  t.Bind(emptyLong.data(), emptyLong.end());
  EXPECT_TRUE(t.IsBound());
  EXPECT_EQ(t.GetSize(), 3u);
  EXPECT_EQ(t.GetLength(), 0u);

  // A length that runs past the bytes leaves the text unbound: size 1, empty.
  for (Bytes bad : {Bytes().U8(5).Raw({'a', 'b'}), Bytes().U8(255).U8(1), Bytes().U8(255).W(300).Raw({'a'})}) {
    // The three inputs are five characters announced with two present, a long form with half its
    // length word, and a length of 300 with one character.
    t.Bind(bad.data(), bad.end());
    EXPECT_FALSE(t.IsBound());
    EXPECT_EQ(t.GetSize(), 1u);
    zbsStatus st = 0;
    // The string starts as "old" so that the check proves AssignTo replaces it with an empty text
    // and does not just leave it alone.
    zbsString s(&st, "old");
    (void)t.AssignTo(s);
    EXPECT_STREQ(s.GetText(), "");
    t.CopyOut(buffer);
    EXPECT_STREQ(buffer, "");
  }
}

// Every kind in both byte orders reads the same three records.
TEST(zfdRecordTable, KindsAndByteOrdersReadTheSameRecords) {
  // The records take 6, 9 and 3 bytes, 18 together; the third has an empty text and so is the
  // shortest one possible. The keys rise, as the sorted flag passed below requires.
  std::vector<Bytes> records = {Keyed(10, "ten"), Keyed(20, "twenty"), Keyed(30, "")};
  std::uint32_t recordBytes = 0;
  for (auto& r : records) recordBytes += static_cast<std::uint32_t>(r.size());
  for (int kind = 0; kind <= 3; ++kind) {
    for (bool big : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << (big ? " big" : " little"));
      Bytes bytes = fltest::RecordTable(kind, records, big);
      zfdRecordTable table(kind, true, big);
      table.Bind(bytes.data(), bytes.end());
      ASSERT_TRUE(table.IsBound());
      EXPECT_EQ(table.GetCount(), 3);
      KeyedText item;
      // The size is the count word, one index entry for each record and the 18 record bytes. The
      // entry size depends on the kind, so it is asked of the table.
      EXPECT_EQ(table.GetSize(item), 2 + table.IndexEntrySize() * 3 + recordBytes);
      table.BindRecord(1, item);
      EXPECT_EQ(item.Text(), "twenty");
      table.BindRecord(3, item);  // n equal to the count binds nothing
      EXPECT_FALSE(item.IsBound());

      std::vector<std::string> walked;
      // The walk has a place of its own, set here, so the BindRecord calls above do not shift
      // where it begins.
      table.StartWalk();
      while (table.Next(item)) walked.push_back(item.Text());
      EXPECT_EQ(walked, (std::vector<std::string>{"ten", "twenty", ""}));
      EXPECT_EQ(item.Key(), 30);  // left on the last record
      // Once the end is reached, a further Next answers 0 again and does not wrap round to the
      // first record.
      EXPECT_EQ(table.Next(item), 0);

      // The index starts at a value no record has, so the 1 below must have been written by Find.
      std::uint16_t index = 99;
      EXPECT_EQ(table.Find(KeyedText(20), item, &index), 1);
      EXPECT_EQ(index, 1);
      // Key 25 falls between 20 and 30, so the search has to end in a gap and not on a neighbour.
      EXPECT_EQ(table.Find(KeyedText(25), item, &index), 0);
    }
  }
}

TEST(zfdRecordTable, CountByteOrderAndEmptyTables) {
  // The same two bytes are 1 * 256 + 2 = 258 read big-endian and 2 * 256 + 1 = 513 read
  // little-endian.
  Bytes counts = Bytes().U8(0x01).U8(0x02);
  zfdRecordTable big(0, false, true), little(0, false, false);
  big.Bind(counts.data(), counts.end());
  little.Bind(counts.data(), counts.end());
  EXPECT_EQ(big.GetCount(), 258);
  EXPECT_EQ(little.GetCount(), 513);

  Bytes empty = Bytes().W(0);
  KeyedText item;
  for (int kind = 0; kind <= 3; ++kind) {
    zfdRecordTable t(kind);
    t.Bind(empty.data(), empty.end());
    // With no records there are no index entries either, so the count word is the whole table
    // whatever the kind.
    EXPECT_EQ(t.GetSize(item), 2u);
  }
  zfdRecordTable unbound;
  EXPECT_EQ(unbound.GetCount(), 0);
  // An unbound table reports the size of an empty one, 2, not 0.
  EXPECT_EQ(unbound.GetSize(item), 2u);
}

// An unsorted indexed table is searched linearly, so out-of-order records are
// still found; a sorted one is searched binary.
TEST(zfdRecordTable, UnsortedIndexedTableSearchesLinearly) {
  Bytes bytes = fltest::RecordTable(1, {Keyed(30, "c"), Keyed(10, "a"), Keyed(20, "b")});
  KeyedText item;
  std::uint16_t index = 0;
  zfdRecordTable unsorted(1, false);
  unsorted.Bind(bytes.data(), bytes.end());
  EXPECT_EQ(unsorted.Find(KeyedText(30), item, &index), 1);
  EXPECT_EQ(index, 0);
  zfdRecordTable sorted(1, true);
  sorted.Bind(bytes.data(), bytes.end());
  // The binary search starts at the middle record, 10, goes right to 20 and ends there, so 30 at
  // index 0 is not looked at. The sorted flag is a promise by the caller; the table does not check
  // the order.
  EXPECT_EQ(sorted.Find(KeyedText(30), item, &index), 0);
}

// Malformed tables: nothing is read outside the bytes.
TEST(zfdRecordTable, MalformedTablesReadNothingOutside) {
  KeyedText item;
  // The index does not fit: the table stays unbound.
  Bytes shortIndex = Bytes().W(3).W(8);
  zfdRecordTable t1(1);
  t1.Bind(shortIndex.data(), shortIndex.end());
  EXPECT_FALSE(t1.IsBound());
  EXPECT_EQ(t1.GetCount(), 0);

  // An index entry past the end binds nothing.
  Bytes farOffset = Bytes().W(1).W(0x4000).Raw(Keyed(1, "x").b);
  // Binding checks that the index fits but not where its entries point, so the table is bound and
  // the bad offset shows up in BindRecord.
  zfdRecordTable t2(1);
  t2.Bind(farOffset.data(), farOffset.end());
  ASSERT_TRUE(t2.IsBound());
  t2.BindRecord(0, item);
  EXPECT_FALSE(item.IsBound());

  // A count past the records: the walk and the search stop at the end.
  Bytes moreCounted = Bytes().W(5).Raw(Keyed(1, "x").b).Raw(Keyed(2, "y").b);
  // Kind 0 has no index: the records follow the count directly, and each one is reached by
  // stepping over those before it.
  zfdRecordTable t3(0);
  t3.Bind(moreCounted.data(), moreCounted.end());
  int n = 0;
  t3.StartWalk();
  while (t3.Next(item)) ++n;
  EXPECT_EQ(n, 2);
  std::uint16_t index;
  // Key 7 is above both stored keys, so the search has to run up to the end of the bytes.
  EXPECT_EQ(t3.Find(KeyedText(7), item, &index), 0);
  // Record 4 is within the count of 5, so it is the end of the bytes that stops it and not the
  // check of n.
  t3.BindRecord(4, item);
  EXPECT_FALSE(item.IsBound());
  // The count word and two 4-byte records make 10 bytes; the three counted but absent records must
  // not push the size beyond that.
  EXPECT_LE(t3.GetSize(item), moreCounted.size());

  // Too short for a count.
  Bytes one = Bytes().U8(1);
  zfdFixedTable f;
  f.Bind(one.data(), one.end());
  EXPECT_FALSE(f.IsBound());
}

TEST(zfdFixedTable, SortedAndLinearSearchWithBounds) {
  // Triples sorted by first then second word.
  Bytes bytes = Bytes().W(4);
  for (auto [a, b, c] : std::vector<std::array<std::uint16_t, 3>>{{1, 1, 11}, {1, 5, 15}, {3, 0, 30}, {7, 2, 72}})
    bytes.W(a).W(b).W(c);
  zfdFixedTable table(true);
  table.Bind(bytes.data(), bytes.end());
  zfdWordTripleItem element;
  // A fixed table has no index: the count word and four elements of three words give 2 + 24 = 26
  // bytes.
  EXPECT_EQ(table.GetSize(element), 2u + 4 * 6);
  std::uint16_t index = 0;
  // The key's third word is 0 and the stored one is 15, so a match shows that the third word plays
  // no part in the comparison.
  EXPECT_EQ(table.Find(zfdWordTripleItem(1, 5, 0), element, &index), 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(element.GetValue(2), 15);
  // (3, 1) would stand between (3, 0) and (7, 2), so an equal first word is not enough for this
  // key class.
  EXPECT_EQ(table.Find(zfdWordTripleItem(3, 1, 0), element, &index), 0);
  // Elements read as first-word keys are found by their first word alone.
  zfdWordTripleKey keyElement;
  // The key has 0 as its second word and the stored element has 2; both are found equal because
  // this class compares the first word.
  EXPECT_EQ(table.Find(zfdWordTripleKey(7, 0, 0), keyElement, &index), 1);
  EXPECT_EQ(keyElement.GetValue(2), 72);

  zfdFixedTable linear(false);
  linear.Bind(bytes.data(), bytes.end());
  EXPECT_EQ(linear.Find(zfdWordTripleKey(3, 0, 0), element, &index), 1);
  EXPECT_EQ(index, 2);
  int n = 0;
  linear.ResetWalk();
  while (linear.Next(element)) ++n;
  EXPECT_EQ(n, 4);

  // A count larger than the elements present: only whole elements are read.
  Bytes cut = Bytes().W(9).W(1).W(2).W(3).W(4);
  // Nine elements are counted, but the 8 bytes after the count hold one element of 6 bytes and 2
  // left over.
  zfdFixedTable overcounted;
  overcounted.Bind(cut.data(), cut.end());
  n = 0;
  while (overcounted.Next(element)) ++n;
  EXPECT_EQ(n, 1);
  // Element 8 passes the count of 9 but lies outside the bytes, so it must stay unbound.
  overcounted.BindElement(8, element);
  EXPECT_FALSE(element.IsBound());
}

TEST(zfdBlockItems, SmallRecords) {
  Bytes keys = Bytes().Key("F1040").Key("SCHA").T("label");
  zfdKeyPairTextRecord kp;
  kp.Bind(keys.data(), keys.end());
  // Each key fills 8 bytes however short its name is, and "label" takes 1 + 5.
  EXPECT_EQ(kp.GetSize(), 16u + 6);
  zbsId8 a, b;
  kp.GetKeys(&a, &b);
  EXPECT_EQ(a, zbsId8("F1040"));
  EXPECT_EQ(b, zbsId8("SCHA"));
  zbsString text;
  (void)kp.AssignText(text);
  EXPECT_STREQ(text.GetText(), "label");

  Bytes pair = Bytes().T("one").T("two");
  zfdTextPairItem tp;
  tp.Bind(pair.data(), pair.end());
  EXPECT_EQ(tp.GetSize(), 8u);
  (void)tp.AssignSecondTo(text);
  EXPECT_STREQ(text.GetText(), "two");
  // Five bytes hold all of "one" and the count byte of "two". The item is then unbound as a whole,
  // and the text assigned next is emptied of its earlier "two".
  tp.Bind(pair.data(), pair.data() + 5);  // second text cut off
  EXPECT_FALSE(tp.IsBound());
  (void)tp.AssignSecondTo(text);
  EXPECT_STREQ(text.GetText(), "");

  Bytes texts = fltest::TextTable({"a", "bc"});
  zfdTextTableItem tti;
  tti.Bind(texts.data(), texts.end());
  // The table of texts has no index: 2 for the count, 2 for "a" and 3 for "bc".
  EXPECT_EQ(tti.GetSize(), 2u + 2 + 3);
  zfdRecordTable inner;
  ASSERT_EQ(tti.BindTable(inner), 0);
  EXPECT_EQ(inner.GetCount(), 2);
  zfdTextTableItem unbound;
  EXPECT_EQ(unbound.BindTable(inner), 3);
  EXPECT_EQ(unbound.GetSize(), 2u);

  Bytes list = Bytes().W(77).W(3).W(5).W(6).W(7);
  zfdWordListRecord wl;
  wl.Bind(list.data(), list.end());
  EXPECT_EQ(wl.GetValue(), 77);
  EXPECT_EQ(wl.GetCount(), 3);
  EXPECT_EQ(wl.GetAt(2), 7);
  // An index equal to the count answers 0 and does not read on past the list.
  EXPECT_EQ(wl.GetAt(3), 0);
  EXPECT_EQ(wl.GetSize(), 10u);
  // Eight bytes cut off the last word. The record is refused entirely and not shortened to two
  // words.
  wl.Bind(list.data(), list.data() + 8);
  EXPECT_FALSE(wl.IsBound());

  // The last word says which values are present: 0b101 has bits 0 and 2 set, for A and C. B is
  // stored as 9 but its bit is clear, so GetB answers 0.
  Bytes optional = Bytes().L(static_cast<std::uint32_t>(-5)).L(9).W(4).W(0b101);
  zfdOptionalValuesRecord ov;
  ov.Bind(optional.data(), optional.end());
  EXPECT_EQ(ov.GetTypeId(), 170);
  std::int32_t v = 0;
  std::int16_t c = 0;
  EXPECT_EQ(ov.GetA(&v), 1);
  EXPECT_EQ(v, -5);
  EXPECT_EQ(ov.GetB(&v), 0);
  EXPECT_EQ(ov.GetC(&c), 1);
  EXPECT_EQ(c, 4);
  ov.ClearA();
  EXPECT_EQ(ov.GetA(&v), 0);
}

// Arguments are the program's version, the oldest block version it reads, the block's version and
// the oldest program that may read the block. An older block is held against the second, a newer
// one against the fourth.
TEST(CheckBlockVersion, ComparesOnlyTheRelevantLimit) {
  constexpr std::uint32_t kProgram = 0x02008000;
  struct Case {
    std::uint32_t block, oldestReader;
    zbsStatus expected;
  } cases[] = {
      {kProgram, 0xFFFFFFFF, 0},      // equal: the oldest-reader field is not looked at
      {0x01008000, 0, 1109},          // older than the program reads
      {0x03008000, kProgram, 0},      // newer, readable by this version
      {0x03008000, kProgram + 1, 1110},
      {0x03008000, 0x01008000, 0},    // newer, oldest reader below the program
  };
  // The named check must reach the same verdict as the plain one in each case.
  for (auto& c : cases) {
    EXPECT_EQ(CheckBlockVersion(kProgram, kProgram, c.block, c.oldestReader), c.expected) << std::hex << c.block;
    EXPECT_EQ(CheckNamedBlockVersion(kProgram, kProgram, c.block, c.oldestReader, zfdVersion::kReviewCodeName),
              c.expected);
  }
  // With a lower oldest-readable value an older block is accepted.
  EXPECT_EQ(CheckBlockVersion(kProgram, 0x01008000, 0x01008000, 0), 0);
  // An exact check has no range: 0x1000A passes, one below means the data is too old and one above
  // means the program is.
  EXPECT_EQ(CheckExactVersion(zfdVersion::kItemSet, 0x10009), zfd::kDataTooOld);
  EXPECT_EQ(CheckExactVersion(zfdVersion::kItemSet, 0x1000B), zfd::kProgramTooOld);
  EXPECT_EQ(CheckExactVersion(zfdVersion::kItemSet, 0x1000A), 0);
}

}  // namespace
