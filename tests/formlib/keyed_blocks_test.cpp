// Field and table directories, labels, keyed record blocks, the word list,
// key items and the small keyed and key-pair blocks, read from a compiled
// fixture.
#include <gtest/gtest.h>

#include "formlib/status.h"
#include "formlib/zfdFieldDirectory.h"
#include "formlib/zfdFormFileName.h"
#include "formlib/zfdKeyedRecordBlock.h"
#include "formlib/zfdKeyedTextBlock.h"
#include "formlib/zfdULongBlock.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::LibraryFolder;
using fltest::Str;

class KeyedBlocks : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override { OpenFixture("keyed_blocks.formlib"); }
  // A record starts with a key of eight characters padded with blanks. Byte 8 already belongs to
  // the next value, so the length is given and no terminator is expected.
  static std::string Key(const std::uint8_t* record) { return std::string(reinterpret_cast<const char*>(record), 8); }
};

TEST_F(KeyedBlocks, FieldDirectoryAcrossBothParts) {
  zfdFormDef* form = Form("FORMA");
  EXPECT_EQ(form->GetFieldRecord(1), nullptr);  // not locked
  ASSERT_EQ(form->Lock(), 0);
  // Field numbers run on from the base part, fields 1 to 3, into the extension, fields 4 and 5.
  EXPECT_EQ(form->GetFieldCount(), 5);
  EXPECT_EQ(form->FindFieldIndex(zbsId8("WAGES")), 1);
  EXPECT_EQ(form->FindFieldIndex(zbsId8("EXTRA")), 5);
  // Indexes start at 1, which leaves 0 to mean not found.
  EXPECT_EQ(form->FindFieldIndex(zbsId8("NONE")), 0);
  const std::uint8_t* ext = form->GetFieldRecord(4);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(Key(ext), "ROWB    ");
  EXPECT_EQ(ext[8], 12);
  EXPECT_EQ(ext[9], 0);  // display kind of extension records reads 0
  EXPECT_EQ(form->GetFieldRecord(3)[9], 4);
  EXPECT_EQ(form->GetFieldRecord(5)[8], 3);
  EXPECT_EQ(form->GetFieldRecord(6), nullptr);
  EXPECT_EQ(form->GetFieldRecord(0), nullptr);
  EXPECT_EQ(form->IsExtensionField(3), 0);
  EXPECT_EQ(form->IsExtensionField(4), 1);

  // Tables: the extension's table follows the base's.
  EXPECT_EQ(form->GetTableDirectory().GetCount(), 2);
  // Pairs of field number and expected table, with 0 for a field outside both tables. Fields 2 and
  // 21 lie just outside the ranges. The form has only five fields, so the lookup goes by the range
  // a table states and not by the field count.
  const std::uint16_t tableOfField[][2] = {{2, 0}, {3, 1}, {4, 1}, {10, 2}, {15, 2}, {20, 2}, {21, 0}};
  for (auto& c : tableOfField) EXPECT_EQ(form->FindTableOfField(c[0]), c[1]) << c[0];
  EXPECT_EQ(form->FindTable(zbsId8("TAB2")), 2);
  EXPECT_EQ(form->FindTable(zbsId8("TAB3")), 0);
  EXPECT_EQ(form->GetRowLimitOfField(3), 77);
  // The label is a character code, '1' and not the number 1.
  EXPECT_EQ(form->GetFirstRowLabelOfField(4), '1');
  EXPECT_EQ(form->GetRowLimitOfField(2), 0);
  // This lookup takes the key as blank-padded text, where FindTable takes a zbsId8.
  EXPECT_NE(form->FindTableByKey("TAB1    "), nullptr);
  EXPECT_EQ(form->GetTableRecord(3), nullptr);
  (void)form->Unlock();
  // The records are out of reach after the last Unlock, so pointers taken earlier, such as ext,
  // must not be used beyond it.
  EXPECT_EQ(form->GetFieldRecord(1), nullptr);
}

TEST_F(KeyedBlocks, LocksNestAndRefetchAfterAPurge) {
  zfdFormDef* form = Form("FORMA");
  ASSERT_EQ(form->Lock(), 0);
  // Locks are counted, so two calls of Lock need two of Unlock before the records go away.
  ASSERT_EQ(form->Lock(), 0);
  (void)form->Unlock();
  EXPECT_NE(form->GetFieldRecord(1), nullptr);  // one lock left
  (void)form->Unlock();
  EXPECT_EQ(form->GetFieldRecord(1), nullptr);
  EXPECT_EQ(form->GetFieldDirectory().GetLockCount(), 0);

  // The released blocks are freed by a purge and read again by the next lock.
  form->PurgeBlocks();
  ASSERT_EQ(form->Lock(), 0);
  EXPECT_EQ(Key(form->GetFieldRecord(2)), "L12A    ");
  // Field 5 comes from the extension and field 2 from the base, so both parts must have been read
  // again.
  EXPECT_EQ(form->GetFieldRecord(5)[9], 0);
  (void)form->Unlock();
}

TEST_F(KeyedBlocks, CountWordOrderOfThe11000Range) {
  zfdFormDef* range = Form("RANGE");
  EXPECT_EQ(range->GetRangeFlag(), 1);
  ASSERT_EQ(range->Lock(), 0);
  // A count word of 5 read in the wrong byte order would be 0x0500, or 1280, so this value shows
  // that the order was chosen rightly.
  EXPECT_EQ(range->GetFieldCount(), 5);
  EXPECT_EQ(range->FindFieldIndex(zbsId8("E")), 5);
  (void)range->Unlock();
}

TEST_F(KeyedBlocks, DamagedDirectoriesAreRefused) {
  // PLAIN's block 1900 claims one record but holds none.
  zfdFormDef* form = Form("PLAIN");
  EXPECT_EQ(form->Lock(), zbs::kCorrupt);
  // A failed Lock leaves no lock behind, so it must not be paired with an Unlock.
  EXPECT_EQ(form->GetFieldDirectory().GetLockCount(), 0);
  EXPECT_EQ(form->GetFieldCount(), 0);
}

TEST_F(KeyedBlocks, LabelsFallBackToTheFormattedKey) {
  zfdFormDef* form = Form("FORMA");
  zbsString label;
  EXPECT_EQ(form->GetFieldLabel(1, label), 0);
  EXPECT_EQ(Str(label), "Wages, salaries, tips");
  // Field 2 has no label record, so its text is built from the key L12A.
  EXPECT_EQ(form->GetFieldLabel(2, label), 0);
  EXPECT_EQ(Str(label), "Line 12a");
  EXPECT_EQ(form->GetFieldLabelByKey(zbsId8("ROWA"), label), 0);
  EXPECT_EQ(Str(label), "Row amount");
  EXPECT_EQ(form->GetFieldLabel(9, label), zfd::kFieldNotFound);

  zfdFieldLabelsBlock labels(form);
  ASSERT_EQ(labels.Open(), 0);
  zfdCountedText text;
  // The block itself reports the missing label as not found; the fallback to the key happens in
  // the form's GetFieldLabel.
  EXPECT_EQ(labels.GetLabel(2, text), zfd::kNotFound);
  EXPECT_EQ(labels.GetLabel(3, text), 0);
  (void)labels.Close();
}

TEST_F(KeyedBlocks, IndexedTextSearchOnPlainAndIndexedTables) {
  // The same records as an indexed table (binary search) and, built in
  // memory, as a plain one (walk that stops at the first larger key).
  zfdFormDef* form = Form("FORMA");
  zfdIndexedTextBlock indexed(form, 2100);
  ASSERT_EQ(indexed.Open(), 0);
  zfdCountedText text;
  for (std::uint16_t key : {0, 2, 4, 0xFFFF}) EXPECT_EQ(indexed.Find(key, text), zfd::kNotFound) << key;
  ASSERT_EQ(indexed.Find(1, text), 0);
  EXPECT_EQ(std::string(text.GetText(), text.GetLength()), "Wages, salaries, tips");
  (void)indexed.Close();

  // Keys 2, 4 and a record for 6 that does not fit its bytes: asking for 3
  // stops at 4 without reading 6.
  const std::uint8_t plain[] = {3, 0, 2, 0, 1, 'a', 4, 0, 1, 'b', 6, 0, 200};
  zfdRecordTable table(0, false, false);
  table.Bind(plain, plain + sizeof plain);
  struct View : zfdIndexedTextBlock {
    using zfdIndexedTextBlock::zfdIndexedTextBlock;
  } view(form, 9999, 0);
  // The view is not opened; its table is bound directly to the local bytes, which hold a count of
  // 3 and then, for each record, a key word, a length byte and the text.
  view.GetTable().Bind(plain, plain + sizeof plain);
  EXPECT_EQ(view.Find(3, text), zfd::kNotFound);
  EXPECT_EQ(view.Find(4, text), 0);
  EXPECT_EQ(text.GetText()[0], 'b');
  // Looking for 7 has to pass 4 and read the record for 6, whose length byte 200 runs past the
  // end. Searches that stop earlier do not notice the damage.
  EXPECT_EQ(view.Find(7, text), zbs::kCorrupt);
}

TEST_F(KeyedBlocks, KeyedRecordsAndTheirTexts) {
  zfdFormDef* form = Form("FORMA");
  zfdKeyedTextBlock block(form);
  zfdNestedRecordItem record;
  zbsString text;
  EXPECT_EQ(block.GetText(4, record, text), zfd::kNotFound);  // not open
  ASSERT_EQ(block.Open(), 0);
  EXPECT_EQ(block.GetText(4, record, text), 0);
  EXPECT_EQ(Str(text), "one");
  // Starts at a value the record does not hold, so a call that returned true without storing would
  // show.
  std::int32_t a = 99;
  EXPECT_TRUE(record.GetRecord().GetValue0(&a));
  EXPECT_EQ(a, 10);
  EXPECT_EQ(record.GetRecord().GetValue4(), 3);  // B absent
  // No text number: an empty text, block 2190 not needed.
  EXPECT_EQ(block.GetText(9, record, text), 0);
  EXPECT_EQ(Str(text), "");
  EXPECT_EQ(record.GetRecord().GetValue4(), 7);
  EXPECT_EQ(record.GetRecord().GetTextIndex(), 0xFFFF);
  EXPECT_TRUE(record.GetRecord().GetValue0(&a));
  // The value is signed.
  EXPECT_EQ(a, -2);
  for (std::uint16_t key : {0, 5, 10}) EXPECT_EQ(block.GetText(key, record, text), zfd::kNotFound) << key;
  (void)block.Close();

  // A record that was not bound gives the same defaults as one whose parts are absent: no first
  // value, 3 and 0xFFFF.
  zfdFlaggedRecord empty;
  EXPECT_FALSE(empty.GetValue0(&a));
  EXPECT_EQ(empty.GetValue4(), 3);
  EXPECT_EQ(empty.GetTextIndex(), 0xFFFF);
}

TEST_F(KeyedBlocks, TableSettingsByTableNumber) {
  zfdKeyedElementBlock2165 block(Form("FORMA"));
  zfdFiveByteItem item;
  EXPECT_EQ(block.FindByKey(1, item), zfd::kNotFound);  // not open
  ASSERT_EQ(block.Open(), 0);
  ASSERT_EQ(block.FindByKey(1, item), 0);
  EXPECT_EQ(item.GetByte0(), 1);
  EXPECT_EQ(item.GetByte1(), 2);
  EXPECT_EQ(item.GetValue(), 4);
  // The same item is bound again, so the zeros also show that the earlier value 4 was replaced.
  ASSERT_EQ(block.FindByKey(2, item), 0);
  EXPECT_EQ(item.GetFlag(), 0);
  EXPECT_EQ(item.GetValue(), 0);
  EXPECT_EQ(block.FindByKey(3, item), zfd::kNotFound);
  (void)block.Close();
  zfdKeyedElementBlock2165 missing(Form("PLAIN"));
  EXPECT_EQ(missing.Open(), zfd::kNoBlock);
}

TEST_F(KeyedBlocks, KeyedTableSearchesUnsignedKeys) {
  // Elements {key, one byte} with keys 1, 0x7FFF, 0x8000 and 0xFFFF.
  struct Byte : zfdBlockItem {
    std::uint32_t GetSize() const override { return 1; }
    // The value is taken only if Accept agrees to the range, so a body too short for its one byte
    // keeps the old value.
    void Bind(const std::uint8_t* a, const std::uint8_t* e) override {
      if (Accept(a, e, 1)) value = *a;
    }
    // No byte can be -1, so this marks a body that has not been bound.
    int value = -1;
  };
  zfdKeyedTableBlock block(Form("FORMA"), 2166);
  Byte body;
  EXPECT_EQ(block.Find(1, body), zfd::kNotFound);  // before Open
  ASSERT_EQ(block.Open(), 0);
  // Compared as signed words, 0x8000 and 0xFFFF would sort below 1 and a binary search would miss
  // them.
  const std::pair<std::uint16_t, int> found[] = {{1, 10}, {0x7FFF, 11}, {0x8000, 12}, {0xFFFF, 13}};
  for (auto [key, value] : found) {
    ASSERT_EQ(block.Find(key, body), 0) << key;
    EXPECT_EQ(body.value, value);
  }
  body.value = -1;
  for (std::uint16_t key : {0, 2, 0x8001}) EXPECT_EQ(block.Find(key, body), zfd::kNotFound) << key;
  EXPECT_EQ(body.value, -1);  // left unbound

  // The element item: size, key, body bound only on request, wrapping order.
  zfdKeyedElementItem element(body);
  // Elements are bound by position from 0, so 2 is the third element, with key 0x8000.
  block.BindElement(2, element);
  EXPECT_EQ(element.GetKey(), 0x8000);
  // Two bytes of key and one of body. The size is known although the body is still unbound.
  EXPECT_EQ(element.GetSize(), 3u);
  EXPECT_EQ(body.value, -1);
  element.BindBody();
  EXPECT_EQ(body.value, 12);
  Byte other;
  // Both elements can share one body, because Compare looks at the keys and no body is bound here.
  zfdKeyedElementItem one(other), last(other);
  block.BindElement(0, one);
  block.BindElement(3, last);
  EXPECT_EQ(one.Compare(&last), 2);  // 1 - 0xFFFF wraps to 2
  (void)block.Close();

  // A count above 32767 is refused without probing.
  zfdKeyedTableBlock huge(Form("FORMA"), 2167);
  // Open accepts the block; the count is judged only in Find, which answers not found and not
  // corrupt.
  ASSERT_EQ(huge.Open(), 0);
  EXPECT_EQ(huge.Find(1, body), zfd::kNotFound);
  (void)huge.Close();
}

TEST_F(KeyedBlocks, WordListOpensNestedAndMissing) {
  zfdWordListBlock words(Form("FORMA"));
  EXPECT_EQ(words.GetWordCount(), 0);
  ASSERT_EQ(words.Open(), 0);
  ASSERT_EQ(words.Open(), 0);
  EXPECT_EQ(words.GetWordCount(), 3);
  // Index 0 gives the count word itself and the words follow at 1 to 3, so the last valid index
  // equals the count. An index beyond it reads as 0.
  EXPECT_EQ(words.GetWord(0), 3);
  EXPECT_EQ(words.GetWord(1), 4);
  EXPECT_EQ(words.GetWord(3), 16);
  EXPECT_EQ(words.GetWord(4), 0);
  (void)words.Close();
  // The block was opened twice, so its words stay readable until the second Close.
  EXPECT_EQ(words.GetWord(3), 16);
  (void)words.Close();
  EXPECT_EQ(words.GetWordCount(), 0);

  zfdWordListBlock withTables(Form("NOWORDS"));
  // A missing list is an error for this form, while RANGE below opens with an empty one, so
  // callers have to expect both outcomes.
  EXPECT_EQ(withTables.Open(), zfd::kNoBlock);
  zfdWordListBlock withoutTables(Form("RANGE"));
  EXPECT_EQ(withoutTables.Open(), 0);
  EXPECT_EQ(withoutTables.GetWordCount(), 0);
  (void)withoutTables.Close();
}

TEST_F(KeyedBlocks, VersionValueInRange) {
  zbsStatus status = 0;
  zfdVersionBlock2401 twelve(Form("FORMA"));
  // The upper bound comes before the lower one, and both are included: 12 lies within 12 to 13.
  EXPECT_EQ(twelve.IsVersionInRange(&status, 13, 12), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(twelve.IsInRange(&status, 12, 13), 0);  // low above high
  EXPECT_EQ(status, 0);
  zfdVersionBlock2401 fourteen(Form("NOWORDS"));
  EXPECT_EQ(fourteen.GetValue(&status), 14u);
  EXPECT_EQ(fourteen.IsInRange(&status, 13, 12), 0);
  EXPECT_EQ(status, 0);
  zfdVersionBlock2401 missing(Form("RANGE"));
  // Out of range and no block both return 0; only the status tells them apart.
  EXPECT_EQ(missing.IsInRange(&status, 13, 12), 0);
  EXPECT_EQ(status, zfd::kNoBlock);
  zfdULongBlock shortBlock(Form("PLAIN"), 1900);  // two bytes only
  // Two bytes cannot fill the value, so it reads as 0 and the status carries the failure.
  EXPECT_EQ(shortBlock.GetValue(&status), 0u);
  EXPECT_EQ(status, zfd::kNoData);
}

TEST_F(KeyedBlocks, FormSetKeyPairsAndTexts) {
  zbsId8 first, second;
  zfdKeyPairBlock4180 pair(set);
  ASSERT_EQ(pair.Open(), 0);
  pair.GetKeys(&first, &second);
  EXPECT_EQ(first, zbsId8("SPOUSE"));
  EXPECT_EQ(second, zbsId8("TAXPAYER"));
  (void)pair.Close();
  // The template argument is the block number, so one class serves several blocks of key pairs.
  zfdFormSetKeyPairBlock<4178> pair4178(set);
  ASSERT_EQ(pair4178.Open(), 0);
  pair4178.GetKeys(&first, &second);
  EXPECT_EQ(second, zbsId8("WAGES"));
  (void)pair4178.Close();
  zfdFormSetKeyPairBlock<4181> absent(set);
  EXPECT_EQ(absent.Open(), zfd::kNoBlock);

  zfdFormSetTextBlock4155 texts(set);
  ASSERT_EQ(texts.Open(), 0);
  zbsString text;
  (void)texts.GetText(1, text);
  // Texts are numbered from 0, so number 1 is the second.
  EXPECT_EQ(Str(text), "second");
  (void)texts.Close();

  zfdFormSetTableBlock<4156> table(set);
  ASSERT_EQ(table.Open(), 0);
  ASSERT_EQ(table.GetRecordCount(), 2);
  zfdKeyPairTextRecord record;
  table.GetRecord(1, record);
  // The record is a view over the open table, so its keys and text are copied out before the table
  // is closed.
  record.GetKeys(&first, &second);
  (void)record.AssignText(text);
  EXPECT_EQ(first, zbsId8("SCHA"));
  EXPECT_EQ(second, zbsId8("L1"));
  EXPECT_EQ(Str(text), "Medical");
  (void)table.Close();
}

TEST_F(KeyedBlocks, TextTablesOfTableFieldsAndSizedKeyTexts) {
  zfdTextBlock4210 block(Form("FORMA"));
  ASSERT_EQ(block.Open(), 0);
  zbsString text;
  EXPECT_EQ(block.GetText0(0, text), 0);
  EXPECT_EQ(Str(text), "t0");
  zbsId8 id;
  // The same table entry can be read in several forms: as text, as a key and as a number.
  EXPECT_EQ(block.GetTextString(0, &id), 0);
  EXPECT_EQ(id, zbsId8("ROWKEY"));
  zbsStatus status = 0;
  EXPECT_EQ(block.GetTextNumber(&status, 0), 42);
  // Zero could also be a stored number, so the status has to be checked as well.
  EXPECT_EQ(block.GetTextNumber(&status, 1), 0);
  EXPECT_NE(status, 0);
  (void)block.Close();

  // A key of 5 characters and a text of 3: L = 10, 11 bytes in all.
  zfdTableBlock links(Form("FORMA"), 3000, 1, false, false);
  ASSERT_EQ(links.Open(), 0);
  zfdSizedKeyTextItem item;
  links.GetRecord(0, item);
  ASSERT_TRUE(item.IsBound());
  EXPECT_EQ(item.GetSize(), 11u);
  EXPECT_EQ(item.GetKey(), zbsId8("ABCDE"));
  (void)item.GetText(text);
  EXPECT_EQ(Str(text), "xyz");
  (void)links.Close();
  // An entry whose key runs past its length byte is not bound.
  const std::uint8_t bad[] = {3, 5, 'A', 'B', 'C', 'D', 'E', 0};
  // The array holds all five key characters, but its length byte allows only 3 bytes, so the entry
  // is refused by its own length and not by the end of the buffer. The item was bound before, and
  // a failed Bind must not leave it so.
  item.Bind(bad, bad + sizeof bad);
  EXPECT_FALSE(item.IsBound());
}

TEST_F(KeyedBlocks, FormFileNameFromTheRecord) {
  zfdFormFileName info;
  EXPECT_EQ(Form("FORMA")->GetFormFileName(&info), 0);
  // The default for level 4 is 2, so a 4 can only come from the name in the form's record.
  EXPECT_EQ(info.GetLevel(4), 4);
  EXPECT_EQ(Form("PLAIN")->GetFormFileName(&info), zfd::kBadFormFileName);
}

}  // namespace
