// Small layout items, and the layout, reference and list blocks read from a
// compiled fixture, with the master-field lookup of a borrowing form set.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/zbsList.h"
#include "formlib/status.h"
#include "formlib/zfdFieldRefBlock.h"
#include "formlib/zfdImportItemsBlock.h"
#include "formlib/zfdLayoutBlock.h"
#include "formlib/zfdPlannerFormsBlock.h"
#include "formlib/zfdSortedEntry.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::Str;

// Keeps all eight bytes, so the blanks that pad a short name stay in the result: the key of F1040
// equals "F1040   " with three trailing blanks, and an expected value without them fails.
std::string Key(const zbsId8& key) { return std::string(key.GetBytes(), 8); }

// --- small items -------------------------------------------------------------------

TEST(LayoutItems, ByteItemOffsetEncoding) {
  zfdByteItem item;
  EXPECT_EQ(item.GetValue(), 0);
  // Stored values of 255 and up carry an offset. With a second argument of 0 the item stores 255 +
  // 7 = 262, with 1 it stores a plain 7, and GetValue gives 7 for both.
  item.SetValue(7, 0);
  EXPECT_EQ(item.GetStoredValue(), 262);
  EXPECT_EQ(item.GetValue(), 7);
  item.SetValue(7, 1);
  EXPECT_EQ(item.GetStoredValue(), 7);
  EXPECT_EQ(item.GetValue(), 7);
  const std::uint8_t bytes[] = {255, 254};
  item.Bind(bytes, bytes + 2);
  EXPECT_EQ(item.GetValue(), 0);
  item.Bind(bytes + 1, bytes + 2);
  EXPECT_EQ(item.GetValue(), 254);
  item.Bind(bytes + 2, bytes + 2);  // nothing left to read
  EXPECT_FALSE(item.IsBound());
}

TEST(LayoutItems, SortedEntryAtBothWidths) {
  // Four little-endian words come first, so 0x10, 0x01 is 0x110, then the value byte 9, the flags
  // 0x03, the extra byte 5 and the kind 4: 4 * 2 + 4 = 12 bytes. Bit 0 of the flags answers
  // RowsRunDown and bit 1 answers IsScrollingPlace.
  const std::uint8_t wide[] = {0x10, 0x01, 0x20, 0x00, 0x30, 0x02, 0x40, 0x00, 9, 0x03, 5, 4};
  zfdSortedEntry entry(2);
  EXPECT_EQ(entry.GetSize(), 12u);
  entry.Bind(wide, wide + sizeof wide);
  ASSERT_TRUE(entry.IsBound());
  EXPECT_EQ(entry.GetLeft(), 0x110);
  EXPECT_EQ(entry.GetTop(), 0x20);
  EXPECT_EQ(entry.GetRight(), 0x230);
  EXPECT_EQ(entry.GetBottom(), 0x40);
  EXPECT_EQ(entry.GetValueItem().GetValue(), 9);
  EXPECT_EQ(entry.RowsRunDown(), 1);
  EXPECT_EQ(entry.IsScrollingPlace(), 1);
  EXPECT_EQ(entry.GetExtra(), 5);
  EXPECT_EQ(entry.GetStoredKind(), 4);
  // A failed Bind also drops the earlier binding, so an entry used for several records does not go
  // on answering from the previous one.
  entry.Bind(wide, wide + 11);  // one byte short
  EXPECT_FALSE(entry.IsBound());

  const std::uint8_t narrow[] = {1, 2, 3, 4, 0, 0x02, 0, 7};
  zfdSortedEntry small(1);
  EXPECT_EQ(small.GetSize(), 8u);
  small.Bind(narrow, narrow + sizeof narrow);
  EXPECT_EQ(small.GetLeft(), 1);
  EXPECT_EQ(small.GetBottom(), 4);
  EXPECT_EQ(small.RowsRunDown(), 0);
  EXPECT_EQ(small.IsScrollingPlace(), 1);
  EXPECT_EQ(small.GetKind(3), 7);  // a stored kind stands

  // Kind 4 follows the value type.
  const std::pair<std::uint16_t, std::uint16_t> kinds[] = {{1, 2}, {3, 2}, {7, 0}, {9, 0}, {22, 0}, {11, 1}, {0, 1}};
  // This entry is never bound, and GetKind still goes by the type: 1 and 3 give 2; 7, 9 and 22
  // give 0; 11 and 0 give 1. The narrow entry above returned its stored 7 even for type 3.
  zfdSortedEntry byType(2);
  for (auto [type, kind] : kinds) EXPECT_EQ(byType.GetKind(type), kind) << type;
}

// A place of kind 2 is one check box, checked when the field holds the
// value byte; a place of kind 3 has the value byte's number of choice
// boxes, and the value k checks box k; other kinds draw no boxes.
TEST(LayoutItems, CheckBoxAndChoicePlacesGiveTheirBoxesAndTheBoxChecked) {
  struct Case {
    std::uint8_t kind, valueByte;
    std::int32_t value;
    bool hasValue;
    std::uint16_t boxes, checked;
  };
  // With five choice boxes the value 5 checks the last one, while 6, 0 and -1 lie outside 1 to 5
  // and check none. A check box compares for equality, so value byte 2 is checked by 2 and not by
  // 1.
  const Case cases[] = {
      {2, 1, 1, true, 1, 1},  {2, 1, 0, true, 1, 0},  {2, 2, 1, true, 1, 0},  {2, 2, 2, true, 1, 1},
      {2, 1, 1, false, 1, 0}, {3, 5, 1, true, 5, 1},  {3, 5, 5, true, 5, 5},  {3, 5, 6, true, 5, 0},
      {3, 5, 0, true, 5, 0},  {3, 5, -1, true, 5, 0}, {3, 2, 2, false, 2, 0}, {3, 0, 1, true, 0, 0},
      {4, 1, 1, true, 0, 0},  {1, 1, 1, true, 0, 0},
  };
  for (const Case& c : cases) {
    const std::uint8_t bytes[] = {0, 0, 10, 10, c.valueByte, 0, 0, c.kind};
    zfdSortedEntry place(1);
    place.Bind(bytes, bytes + sizeof bytes);
    // The 99 would survive a call that writes nothing, so the rows expecting 0 prove that GetBoxes
    // sets checked even when it draws no boxes.
    std::uint16_t checked = 99;
    EXPECT_EQ(place.GetBoxes(c.value, c.hasValue, &checked), c.boxes) << int{c.kind} << " " << c.value;
    EXPECT_EQ(checked, c.checked) << int{c.kind} << " " << c.value;
  }
}

TEST(LayoutItems, CoordinatesWordsAndLevels) {
  const std::uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56};
  const std::uint8_t* p = bytes;
  std::int32_t a = 0, b = 0;
  EXPECT_EQ(zfdCoordReader(2).ReadPair(&p, &a, &b), 0);
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0x5678);
  p = bytes;
  EXPECT_EQ(zfdCoordReader(1).ReadValue(&p, &a), 0);
  EXPECT_EQ(a, 0x34);
  EXPECT_EQ(p, bytes + 1);
  EXPECT_EQ(zfdCoordReader(3).ReadValue(&p, &a), 1);  // reads nothing
  EXPECT_EQ(p, bytes + 1);

  // The leading word is the count 2, followed by the words 5 and 0x106, so the table takes 2 + 2 *
  // 2 = 6 bytes. Indexes start at 0, and index 2, one past the last word, answers 0.
  const std::uint8_t table[] = {2, 0, 5, 0, 6, 1};
  zfdWordTable words;
  words.Bind(table, table + sizeof table);
  EXPECT_EQ(words.GetByteSize(), 6u);
  EXPECT_EQ(words.GetAt(1), 0x106);
  EXPECT_EQ(words.GetAt(2), 0);

  zfdLevelFlag level;
  level.Init();
  EXPECT_EQ(level.AtLeast(1), 1);
  EXPECT_EQ(level.AtLeast(2), 0);
  EXPECT_EQ(level.Test(0, 1), 0);
  EXPECT_EQ(level.Test(0, 0), 1);
  EXPECT_EQ(level.Test(3, 1), 1);
  EXPECT_EQ(zfdLevelFlag::KindOf(0), 1);
  EXPECT_EQ(zfdLevelFlag::KindOf(1), 2);
  EXPECT_EQ(zfdLevelFlag::KindOf(5), 3);
}

// --- blocks of the fixture -------------------------------------------------------------

class LayoutBlocks : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override {
    OpenFixture("layout_blocks.formlib");
    // A fatal failure inside OpenFixture ends that function alone, so without this check SetUp
    // would go on to look for a form in a library that was not opened.
    if (HasFatalFailure()) return;
    form = Form("F1040");
    ASSERT_NE(form, nullptr);
  }
  zfdFormDef* form = nullptr;
};

TEST_F(LayoutBlocks, FieldPlacesByLayoutNumber) {
  EXPECT_EQ(AddBlockBase(zfdLayoutNumber(3), 9105), 9108);

  zfdLayoutBlock9105 wide(form, zfdLayoutNumber(0));
  ASSERT_EQ(wide.Open(), 0);
  // The entry's width has to agree with the block it reads: 2 for layout 0 and 1 for layout 3
  // below. A wrong width would shift the fields that follow the first coordinate.
  zfdSortedEntry place(2);
  wide.GetElement(1, place);
  ASSERT_TRUE(place.IsBound());
  EXPECT_EQ(place.GetLeft(), 100);
  EXPECT_EQ(place.GetBottom(), 240);
  EXPECT_EQ(place.GetValueItem().GetValue(), 3);
  EXPECT_EQ(place.IsScrollingPlace(), 1);
  EXPECT_EQ(place.GetExtra(), 9);
  EXPECT_EQ(place.GetKind(12), 1);
  wide.GetElement(3, place);
  EXPECT_EQ(place.GetRight(), 65535);
  EXPECT_EQ(place.GetKind(2), 2);  // kind 4 by the value type
  // Elements count from 1 to 3 in this block. Both 0 and 4 must clear the binding, since place
  // still holds element 3 and would otherwise answer with its data.
  wide.GetElement(0, place);
  EXPECT_FALSE(place.IsBound());
  wide.GetElement(4, place);
  EXPECT_FALSE(place.IsBound());
  (void)wide.Close();

  zfdLayoutBlock9105 narrow(form, zfdLayoutNumber(3));
  ASSERT_EQ(narrow.Open(), 0);
  zfdSortedEntry small(1);
  narrow.GetElement(1, small);
  ASSERT_TRUE(small.IsBound());
  EXPECT_EQ(small.GetTop(), 20);
  EXPECT_EQ(small.GetValueItem().GetValue(), 0);  // a stored 255
  (void)narrow.Close();
}

TEST_F(LayoutBlocks, SectionedLayoutHeaderAndSections) {
  zfdLayoutBlock9140 layout(form, zfdLayoutNumber(0));
  ASSERT_EQ(layout.Open(), 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(layout.GetSection(i), nullptr);
    EXPECT_EQ(zfdReadWord(layout.GetSection(i)), 11 * (i + 1));
  }
  EXPECT_EQ(layout.GetSectionSpan(3), 0u);
  EXPECT_EQ(layout.GetSection(4), nullptr);
  (void)layout.Close();
  EXPECT_EQ(layout.GetSection(0), nullptr);

  struct Case {
    std::uint16_t number;
    zbsStatus status;
  };
  for (Case c : {Case{1, zfd::kBadLayout}, Case{2, zbs::kCorrupt}, Case{5, zfd::kNoBlock}}) {
    zfdLayoutBlock9140 other(zfdLayoutNumber(c.number));
    // This constructor takes no form, so the owner is given before Open. The layouts fail in three
    // ways: a bad layout, damaged data and an absent block. Each failure must leave no section
    // behind and still allow Close.
    other.SetPrimaryOwner(form);
    EXPECT_EQ(other.Open(), c.status) << c.number;
    EXPECT_EQ(other.GetSection(0), nullptr);
    (void)other.Close();
  }
  // Nothing stays locked after the failures.
  for (std::uint16_t i = 0; i < form->GetHeldCount(); ++i) EXPECT_FALSE(form->GetHeld(i)->IsLocked());
}

TEST_F(LayoutBlocks, FieldReferencesLoadOnce) {
  zfdFieldRefBlock refund(set, zfdFieldRefBlock::kRefund);
  zbsId8 first, second;
  zbsString text;
  ASSERT_EQ(refund.GetFirstKey(&first), 0);
  EXPECT_EQ(Key(first), "F1040   ");
  // The record is kept: with the set's blocks purged, the next query reads
  // no block.
  set->PurgeBlocks();
  // Counted after the purge, so a block read by either of the next two queries would raise it.
  const std::uint16_t held = set->GetHeldCount();
  ASSERT_EQ(refund.GetSecondKey(&second), 0);
  ASSERT_EQ(refund.GetText(text), 0);
  EXPECT_EQ(set->GetHeldCount(), held);
  EXPECT_EQ(Key(second), "REFUND  ");
  EXPECT_EQ(Str(text), "Your refund");

  zfdFieldRefBlock owed(set, zfdFieldRefBlock::kBalanceDue);
  ASSERT_EQ(owed.GetText(text), 0);
  EXPECT_EQ(Str(text), "Amount you owe");

  // A form set without the block answers its status every time.
  zfdFieldRefBlock none(library->FindForm("STATE"), zfdFieldRefBlock::kRefund);
  first.Set("KEEP");
  EXPECT_EQ(none.GetFirstKey(&first), zfd::kNoBlock);
  EXPECT_EQ(none.GetSecondKey(&first), zfd::kNoBlock);
  EXPECT_EQ(Key(first), "KEEP    ");
}

TEST_F(LayoutBlocks, ListBlocksOfTheFormSet) {
  zbsList entries;
  zfdTableBlock lines(set, 4220, 0, false, false);
  // CollectEntries opens the block itself and leaves it closed, hence no Open here and the IsOpen
  // check below. An absent block is reported through the same return value.
  ASSERT_EQ(lines.CollectEntries(entries), 0);
  ASSERT_EQ(entries.GetCount(), 2);
  auto* entry = static_cast<zfdTableEntry*>(entries.GetAt(1));
  EXPECT_EQ(Str(entry->GetText()), "Total tax");
  EXPECT_EQ(Key(entry->GetFirstKey()), "F1040   ");
  EXPECT_EQ(Key(entry->GetSecondKey()), "TAX     ");
  EXPECT_FALSE(lines.IsOpen());
  entries.DeleteAll();
  zfdTableBlock missing(set, 4221, 0, false, false);
  EXPECT_EQ(missing.CollectEntries(entries), zfd::kNoBlock);

  zfdKeyedBlock4520 keyed(set);
  ASSERT_EQ(keyed.Open(), 0);
  zbsId8 a, b;
  ASSERT_EQ(keyed.FindKeys(9, &a, &b), 0);
  EXPECT_EQ(Key(a), "SCHA    ");
  EXPECT_EQ(Key(b), "TOTAL   ");
  EXPECT_EQ(keyed.FindKeys(4, &a, &b), zfd::kNotFound);
  (void)keyed.Close();

  zfdPlannerFormsBlock planner(set);
  ASSERT_EQ(planner.Open(), 0);
  zbsList names;
  // The calls add to one list, and the count of 3 is for all of them together. The argument 1 is
  // refused although 0, 2 and 3 are accepted.
  ASSERT_EQ(planner.GetFormNames(0, names), 0);
  ASSERT_EQ(planner.GetFormNames(2, names), 0);
  ASSERT_EQ(planner.GetFormNames(3, names), 0);
  ASSERT_EQ(names.GetCount(), 3);
  EXPECT_EQ(Str(*static_cast<zbsString*>(names.GetAt(1))), "SCHA");
  EXPECT_EQ(Str(*static_cast<zbsString*>(names.GetAt(2))), "SCHD");
  names.DeleteAll();
  EXPECT_EQ(planner.GetFormNames(1, names), zbs::kBadArgument);
  ASSERT_EQ(planner.GetNamePair(&a, &b), 0);
  EXPECT_EQ(Key(a), "PLANNER ");
  EXPECT_EQ(Key(b), "PLANWS  ");
  (void)planner.Close();

  zfdThreeTextBlock three(set);
  ASSERT_EQ(three.Open(), 0);
  zfdThreeTextRecord record;
  three.GetRecord(0, record);
  zbsString t1, t2, t3;
  std::uint16_t word = 0;
  ASSERT_EQ(record.GetTexts(t1, t2, t3, &word), 0);
  EXPECT_EQ(Str(t1) + "/" + Str(t2) + "/" + Str(t3), "one/two/three");
  EXPECT_EQ(word, 17);
  three.GetRecord(1, record);
  ASSERT_EQ(record.GetTexts(t1, t2, t3, &word), 0);
  EXPECT_EQ(Str(t2), "b");
  EXPECT_EQ(word, 0xFFFF);
  (void)three.Close();
  zbsString x;
  ASSERT_EQ(x.SetText("x"), 0);
  // The block is closed by now, so the record can no longer lean on the block's bytes: SetTexts
  // gives it contents of its own. t1 goes in as the middle text and is then overwritten with "x",
  // so t1 and t3 join to "xx".
  ASSERT_EQ(record.SetTexts(x, t1, x, 4), 0);
  ASSERT_EQ(record.GetTexts(t1, t2, t3, &word), 0);
  EXPECT_EQ(Str(t1) + Str(t3), "xx");
  EXPECT_EQ(word, 4);

  zfdKeyWordBlock keyWords(set, 4700);
  ASSERT_EQ(keyWords.Open(), 0);
  // The result is a found flag and not a status: 1 means a record was read. Block 4701 opens with
  // status 0 but has no record, so the same call answers 0.
  ASSERT_EQ(keyWords.GetFirstKeyAndWord(&a, &word), 1);
  EXPECT_EQ(Key(a), "SCHA    ");
  EXPECT_EQ(word, 12);
  (void)keyWords.Close();
  zfdKeyWordBlock empty(set, 4701);
  ASSERT_EQ(empty.Open(), 0);
  EXPECT_EQ(empty.GetFirstKeyAndWord(&a, &word), 0);
  (void)empty.Close();
}

TEST_F(LayoutBlocks, ImportItemsByCodeAndByKey) {
  zfdImportItemsBlock items(form);
  ASSERT_EQ(items.Open(), 0);
  struct Case {
    std::uint16_t code;
    std::uint8_t byte;
    zbsStatus status;
    std::uint16_t record;
  };
  // Both numbers must match, since 500 and 100 each occur with two bytes: 500/2 is record 0 and
  // 500/1 is record 2. The position given is the record's place in the table, which is not in code
  // order, and 300/1 fails although 300/0 exists.
  const Case cases[] = {
      {500, 2, 0, 0}, {100, 7, 0, 1}, {500, 1, 0, 2}, {100, 3, 0, 3}, {300, 0, 0, 4},
      {300, 1, zfd::kNoImportItem, 0}, {0, 0, zfd::kNoImportItem, 0}, {999, 9, zfd::kNoImportItem, 0},
  };
  for (const Case& c : cases) {
    std::uint16_t position = 77;
    EXPECT_EQ(items.FindByCode(c.code, c.byte, &position), c.status) << c.code << "/" << int(c.byte);
    if (c.status == 0) {
      EXPECT_EQ(position, c.record) << c.code;
    }
  }

  zfdImportItemRecord record;
  items.GetRecord(0, record);
  EXPECT_EQ(record.GetSize(), 16u + 12u);
  EXPECT_EQ(record.GetCode(), 500);
  EXPECT_EQ(record.GetKind(), 1);
  EXPECT_EQ(record.GetRow(), 0x1234);
  EXPECT_EQ(record.GetByteAt(15), 9);
  EXPECT_EQ(record.GetSearchByte(), 2);
  // Keys are numbered from 1, unlike the records, and a blank key still counts.
  ASSERT_EQ(record.GetKeyCount(), 2);
  EXPECT_EQ(Key(record.GetKey(1)), "WAGES   ");
  EXPECT_EQ(Key(record.GetKey(2)), "        ");

  std::vector<std::uint16_t> found;
  ASSERT_EQ(items.FindAllByKey(zbsId8("BETA"), &found), 0);
  EXPECT_EQ(found, (std::vector<std::uint16_t>{1, 2}));
  found.clear();
  ASSERT_EQ(items.FindAllByKey(zbsId8("GAMMA"), &found), 0);
  EXPECT_EQ(found, (std::vector<std::uint16_t>{3, 4}));
  EXPECT_EQ(items.FindAllByKey(zbsId8("ZETA"), &found), zfd::kNoImportItem);
  (void)items.Close();

  // Tables of one and two records: each record is found, the first record
  // of two included.
  zfdFormDefSet* state = library->FindForm("STATE");
  ASSERT_NE(state, nullptr);
  for (zfdFormDef* other : {set->Find("SCHA"), state->Find("SNOREF")}) {
    ASSERT_NE(other, nullptr);
    zfdImportItemsBlock small(other);
    ASSERT_EQ(small.Open(), 0);
    // With no records the loop below would run zero times and pass without testing a lookup.
    EXPECT_GT(small.GetRecordCount(), 0);
    for (std::uint16_t n = 0; n < small.GetRecordCount(); ++n) {
      small.GetRecord(n, record);
      std::uint16_t position = 77;
      EXPECT_EQ(small.FindByCode(record.GetCode(), record.GetSearchByte(), &position), 0) << other->GetName() << n;
      EXPECT_EQ(position, n);
    }
    (void)small.Close();
  }

  // A sorted position beyond the table is refused.
  zfdImportItemsBlock broken(state->Find("SF"));
  // Open does not notice the damage; it shows when a search follows the sorted position, so
  // callers have to check the status of FindByCode as well.
  ASSERT_EQ(broken.Open(), 0);
  std::uint16_t position = 0;
  EXPECT_EQ(broken.FindByCode(1, 0, &position), zbs::kCorrupt);
  (void)broken.Close();
}

TEST_F(LayoutBlocks, FieldsOfABorrowingSetResolveInTheMaster) {
  zfdFormDefSet* state = library->FindForm("STATE");
  ASSERT_NE(state, nullptr);

  // A set without bit 11 answers its inputs and reads nothing.
  zfdFormDefSet* out = nullptr;
  zbsId8 formKey, fieldKey;
  // Purging first leaves the set with no held block, so the count of 0 afterwards proves that
  // nothing was read.
  set->PurgeBlocks();
  ASSERT_EQ(set->ResolveFieldInMaster(&out, &formKey, &fieldKey, zbsId8("ANY"), zbsId8("FIELD")), 0);
  EXPECT_EQ(out, set);
  EXPECT_EQ(Key(formKey), "ANY     ");
  EXPECT_EQ(Key(fieldKey), "FIELD   ");
  EXPECT_EQ(set->GetHeldCount(), 0);

  struct Case {
    const char* form;
    const char* field;
    zbsStatus status;
    const char* masterForm;
    const char* masterField;
  };
  const Case cases[] = {
      {"SF", "S1", 0, "F1040   ", "WAGES   "},
      {"SF", "S4", 0, "SCHA    ", "TOTAL   "},
      {"SF", "S3", zfd::kFieldNotFound, nullptr, nullptr},  // master field 7 does not exist
      {"SF", "S2", zfd::kFormNotFound, nullptr, nullptr},   // master form MISSING does not exist
      {"SF", "S9", zfd::kFieldNotFound, nullptr, nullptr},
      {"NOFORM", "S1", zfd::kFormNotFound, nullptr, nullptr},
      {"SNOREF", "X", zfd::kNoBlock, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + "/" + c.field);
    // Both outputs get known values before each call, because the failing rows check that they are
    // untouched; a result left from an earlier row would spoil that check.
    out = nullptr;
    formKey.Set("KEEP");
    EXPECT_EQ(state->ResolveFieldInMaster(&out, &formKey, &fieldKey, zbsId8(c.form), zbsId8(c.field)), c.status);
    if (c.status == 0) {
      EXPECT_EQ(out, set);
      EXPECT_EQ(Key(formKey), c.masterForm);
      EXPECT_EQ(Key(fieldKey), c.masterField);
    } else {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(Key(formKey), "KEEP    ");
    }
  }
  // Every lock taken was released.
  for (zfdFormDef* f : {state->Find("SF"), set->Find("F1040"), set->Find("SCHA")}) {
    // Checked after all the rows, so a lock left behind by a lookup that ended with an error shows
    // up here too.
    EXPECT_EQ(f->GetFieldDirectory().GetLockCount(), 0);
    EXPECT_EQ(f->GetTableDirectory().GetLockCount(), 0);
  }
}

}  // namespace
