// Held library blocks, data-block views, the simple blocks and the version
// headers, read from libraries compiled from the fixture sources.
#include <gtest/gtest.h>

#include "foundation/zbsList.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdVersionedBlock.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::LibraryFolder;
using fltest::Str;

// A record of a 16-bit word and a counted text.
class WordText : public zfdBlockItem {
 public:
  // Depends on the bound text, so it gives the record's real size only after Bind().
  std::uint32_t GetSize() const override { return 2 + text.GetSize(); }
  // The text is bound first because GetSize() needs its length. If two bytes do not fit before
  // `e`, the text gets a null start, and if the text does not bind, the whole record is accepted
  // with a null start as well.
  void Bind(const std::uint8_t* a, const std::uint8_t* e) override {
    text.Bind(Fits(a, e, 2) ? a + 2 : nullptr, e);
    Accept(text.IsBound() ? a : nullptr, e, GetSize());
  }
  std::string Text() const {
    zbsString s;
    (void)text.AssignTo(s);
    return s.GetText();
  }
  zfdCountedText text;
};

// The first text of block 2100's record 0 read through a view with the
// given sub-id (none: 0xFFFF).
std::string FirstLabel(zfdFormDefBase* def, std::uint16_t subId) {
  // 0xFFFF serves as the mark for "set no sub-id", since 0 is a real one and selects the first
  // occurrence.
  zfdTableBlock block(def, 2100, 1, false, false);
  if (subId != 0xFFFF) block.SetSubId(subId);
  zbsStatus status = block.Open();
  // A failure comes back as text, so callers can compare labels and errors in one expectation,
  // such as "status 202".
  if (status != 0) return "status " + std::to_string(status);
  WordText record;
  block.GetRecord(0, record);
  // The record points into the block's data, so its text is copied out before the block goes.
  return record.Text();
}

// The view must be open: a closed one has no data to bind the text to.
std::string CountedAt(const zfdDataBlock& block) {
  zfdCountedText text(block.GetData(), block.GetDataEnd());
  zbsString s;
  (void)text.AssignTo(s);
  return s.GetText();
}

class SpreadLibrary : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests can use `form` without
  // checking it.
  void SetUp() override {
    folder.Build({LibraryFolder::Fixture("spread.formlib")});
    zbsStatus status = 0;
    library = folder.Load({""}, &status);
    ASSERT_EQ(status, 0);
    form = library->FindForm("US1040")->Find("SPREAD");
    ASSERT_NE(form, nullptr);
  }
  // Declared before the library so that the folder is destroyed after it. `form` is borrowed from
  // the library and must not be used beyond it.
  LibraryFolder folder;
  std::unique_ptr<zfdFormLibrary> library;
  zfdFormDef* form = nullptr;
};

// A definition whose blocks are spread over three files.
TEST_F(SpreadLibrary, OccurrencesAcrossThreeSources) {
  ASSERT_EQ(form->GetSourceCount(), 3);
  EXPECT_EQ(form->GetRecordId(), 18000);
  zbsString title;
  form->GetTitle(title);
  EXPECT_EQ(Str(title), "Spread form");

  // Sub-id 2 makes placeholders for occurrences 1 and 2 and loads the third.
  EXPECT_EQ(FirstLabel(form, 2), "third");
  ASSERT_EQ(form->GetHeldCount(), 4);  // two placeholders, the third, the record
  EXPECT_TRUE(form->GetHeld(0)->NeedsReload());
  // Sub-ids count from 0 and occurrences from 1: sub-id 2 is occurrence 3, and the entry at index
  // 0 is occurrence 1.
  EXPECT_EQ(form->GetHeld(0)->GetOccurrence(), 1);
  EXPECT_FALSE(form->GetHeld(2)->NeedsReload());
  EXPECT_EQ(FirstLabel(form, 0), "first");   // loads placeholder 1
  EXPECT_EQ(FirstLabel(form, 1), "second");
  // Sub-id 3 would be a fourth occurrence, and the three sources hold one each.
  EXPECT_EQ(FirstLabel(form, 3), "status 202");
  EXPECT_EQ(FirstLabel(form, 0xFFFF), "first");  // by id alone: the first source holding it

  EXPECT_EQ(form->CountOccurrences(2100), 3);
  // The first and third sources hold block 4300. The gap in the second is what the nested lookups
  // below depend on.
  EXPECT_EQ(form->CountOccurrences(4300), 2);
  EXPECT_EQ(form->CountOccurrences(4200), 1);
  EXPECT_EQ(form->CountOccurrences(9999), 0);

  // Without a sub-id the search goes on past a source that lacks the block, so 4200 is found in
  // the second.
  zfdDataBlock onlySecond(form, 4200);
  ASSERT_EQ(onlySecond.Open(), 0);
  EXPECT_EQ(CountedAt(onlySecond), "only in the second");
  (void)onlySecond.Close();

  // Nested: block 4300 from the source of occurrence n of block 2100.
  zfdDataBlock nested(form, 4300);
  // With an outer block set, the sub-id counts occurrences of 2100 instead of 4300. Sub-id 2 means
  // the third source, although its 4300 is only the second one in the form.
  nested.SetSubId(2);
  nested.SetOuterBlockId(2100);
  ASSERT_EQ(nested.Open(), 0);
  EXPECT_EQ(CountedAt(nested), "third 4300");
  (void)nested.Close();
  nested.SetSubId(1);  // the second source has no block 4300
  // The lookup stays within the chosen source: it does not fall back to the 4300 of the first or
  // third. The failed open also leaves no data from the earlier successful one.
  EXPECT_EQ(nested.Open(), zfd::kNoBlock);
  EXPECT_EQ(nested.GetData(), nullptr);
  nested.SetSubId(5);  // no such outer block
  EXPECT_EQ(nested.Open(), zfd::kNoBlock);
}

TEST_F(SpreadLibrary, PurgeFreesUnlockedBlocksAndViewsFetchAgain) {
  zfdDataBlock view(form, 4300);
  ASSERT_EQ(view.Open(), 0);
  // Kept for comparison: closing a view unlocks its block but leaves it in the form's held list,
  // so the next open finds the same object.
  zfdLibraryBlock* first = view.GetHeldBlock();
  (void)view.Close();
  ASSERT_EQ(view.Open(), 0);  // no purge: the held block is locked again
  EXPECT_EQ(view.GetHeldBlock(), first);
  (void)view.Close();

  zfdChangeTick before = form->GetChangeStamp();
  form->PurgeBlocks();
  // The stamp has to rise with a purge, because that is how a pointer remembered from before can
  // be told to be out of date.
  EXPECT_GT(form->GetChangeStamp(), before);
  EXPECT_EQ(form->GetHeldCount(), 0);
  // Left open on purpose of the next step: its lock is what carries the block through the second
  // purge.
  ASSERT_EQ(view.Open(), 0);  // looked up again, not the freed pointer
  EXPECT_EQ(CountedAt(view), "first 4300");

  // A locked block survives a purge and stays readable.
  form->PurgeBlocks();
  EXPECT_EQ(form->GetHeldCount(), 1);
  EXPECT_EQ(CountedAt(view), "first 4300");
  (void)view.Close();

  // A purge stops at a locked occurrence and keeps every entry before it.
  zfdTableBlock second(form, 2100, 1, false, false);
  second.SetSubId(1);
  ASSERT_EQ(second.Open(), 0);  // occurrences 1 (placeholder) and 2 (locked)
  zfdDataBlock third(form, 2100);
  third.SetSubId(2);
  // Opened and closed again, so occurrence 3 is loaded but unlocked and the purge may free it.
  ASSERT_EQ(third.Open(), 0);
  (void)third.Close();
  // Held at this point are occurrences 1, 2 and 3 of 2100 and then 4300. The purge works from the
  // end, so two entries go and two remain.
  form->PurgeBlocks();  // frees 4300 and occurrence 3, stops at occurrence 2
  ASSERT_EQ(form->GetHeldCount(), 2);
  EXPECT_EQ(form->GetHeld(0)->GetOccurrence(), 1);
  // Occurrence 1 is not locked and is kept merely because it stands before the locked one.
  EXPECT_FALSE(form->GetHeld(0)->IsLocked());
  EXPECT_EQ(form->GetHeld(1)->GetOccurrence(), 2);
  EXPECT_TRUE(form->GetHeld(1)->IsLocked());
  (void)second.Close();
}

TEST_F(SpreadLibrary, ViewLifecycle) {
  // The block belongs to the form, not to the view, so this pointer stays valid after the view is
  // gone as long as nothing purges the form.
  zfdLibraryBlock* held = nullptr;
  {
    zfdDataBlock view(form, 4300);
    ASSERT_EQ(view.Open(), 0);
    held = view.GetHeldBlock();
    EXPECT_TRUE(held->IsLocked());
  }  // destroyed while open: closed, the block is not left locked
  EXPECT_FALSE(held->IsLocked());

  zfdDataBlock view(form, 4300);
  EXPECT_EQ(view.GetPrimaryOwner(), form);
  EXPECT_EQ(view.GetSecondaryOwner(), nullptr);
  view.SetSecondaryOwner(form);
  // Setting the secondary owner clears the primary one, so a view looks in one place at a time.
  // The open below still succeeds through the same form.
  EXPECT_EQ(view.GetPrimaryOwner(), nullptr);
  ASSERT_EQ(view.Open(), 0);
  EXPECT_EQ(CountedAt(view), "first 4300");
  (void)view.Close();
  EXPECT_EQ(view.GetData(), nullptr);  // closed views hand out no data

  // A closed view can be pointed at another block; after the failed open it must not show data of
  // the block it had before.
  view.SetBlockId(7777);
  EXPECT_EQ(view.Open(), zfd::kNoBlock);
  EXPECT_EQ(view.GetData(), nullptr);
}

// Blocks of 13, 14, 256 and 257 bytes take the three storage kinds; a
// discarded global block is read again on its next lock.
TEST(zfdLibraryBlock, StorageKindsBySize) {
  LibraryFolder folder;
  // The sources are built so that the last byte of a block equals its id modulo 100: block 3256 is
  // 255 zeros and then 56, 256 bytes in all.
  folder.Build({LibraryFolder::Inline(R"(
file "SIZES.FL1"
  group
    form SIZES
      set S 1
      number 1
    end
    block 3013 data zero 12 byte 13
    block 3014 data zero 13 byte 14
    block 3256 data zero 255 byte 56
    block 3257 data zero 256 byte 57
    block 3000 data zero 0
  end
end
)")});
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);
  ASSERT_EQ(status, 0);
  zfdFormDef* form = library->FindForm("S")->Find("SIZES");
  // The capacity shows the storage kind: 13 for up to 13 bytes, 65535 from 14 to 256, and
  // 2147483647 from 257 on. An empty block falls in the smallest kind.
  struct Case {
    std::uint16_t id;
    std::uint32_t size, capacity;
  } cases[] = {{3013, 13, 13}, {3014, 14, 65535}, {3256, 256, 65535}, {3257, 257, 2147483647}, {3000, 0, 13}};
  for (auto& c : cases) {
    // Fetching by id also locks the block, so a ReleaseBlock() has to follow.
    zfdLibraryBlock* block = form->GetBlockById(c.id);
    ASSERT_NE(block, nullptr) << c.id;
    EXPECT_EQ(block->GetSize(), c.size) << c.id;
    EXPECT_EQ(block->GetCapacity(), c.capacity) << c.id;
    // For the empty block c.size - 1 would wrap around to 4294967295 and read far outside the
    // data.
    if (c.size) {
      EXPECT_EQ(block->GetDataAddress()[c.size - 1], c.id % 100) << c.id;
    }
    // Freeing is refused while the lock is held and must leave the block usable for the release
    // below.
    EXPECT_EQ(block->FreeData(), zfd::kLocked);  // locked
    form->ReleaseBlock(block);
  }
  auto* global = dynamic_cast<zfdGlobalBlock*>(form->GetBlockById(3257));
  ASSERT_NE(global, nullptr);
  // Released first, so that the discard meets an unlocked block.
  form->ReleaseBlock(global);
  ASSERT_TRUE(global->Discard());
  EXPECT_TRUE(global->IsDiscarded());
  // The same object comes back with its data read in again; index 256 is the last of its 257
  // bytes.
  ASSERT_EQ(form->GetBlockById(3257), global);
  EXPECT_EQ(global->GetDataAddress()[256], 57);
  form->ReleaseBlock(global);
}

TEST(zfdSimpleBlocks, FormSetAndFormBlocks) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Fixture("simple_blocks.formlib"), LibraryFolder::Fixture("two_folders.formlib")});
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);
  ASSERT_EQ(status, 0);
  zfdFormDefSet* set = library->FindForm("SIMPLE");
  ASSERT_NE(set, nullptr);
  zfdFormDef* form = set->Find("SIMPLEF");
  ASSERT_NE(form, nullptr);

  // Block 1400 names the master and linked sets; neither is in the library.
  zfdFormDefSet* linked = nullptr;
  EXPECT_EQ(set->GetLinkedSet(&linked), zfd::kNoLinkedSet);
  EXPECT_EQ(set->GetMasterSet(&linked), zfd::kNotLinkedKind);
  EXPECT_FALSE(set->HasLinkedSet());
  zfdTextBlock texts(set, 1400);
  ASSERT_EQ(texts.Open(), 0);
  // Too short for the text: the copy must then give an empty string, not a truncated one.
  char small[4];
  EXPECT_EQ(texts.CopyText(0, small, sizeof small), zfd::kTextTooLong);
  EXPECT_STREQ(small, "");
  zbsString text;
  (void)texts.GetText(1, text);
  EXPECT_EQ(Str(text), "LINKED");
  (void)texts.GetText(2, text);  // past the count: empty
  EXPECT_EQ(Str(text), "");
  (void)texts.Close();

  zfdKeyPairBlock4140 keys(set);
  ASSERT_EQ(keys.Open(), 0);
  (void)keys.Close();
  zbsId8 a, b;
  // The keys are read after Close(), so they do not depend on the block staying open, unlike the
  // data of a view.
  keys.GetKeys(&a, &b);
  EXPECT_EQ(a, zbsId8("F1040"));
  EXPECT_EQ(b, zbsId8("WAGES"));

  zfdKeyPairTableBlock pairs(set, 4157);
  ASSERT_EQ(pairs.Open(), 0);
  EXPECT_EQ(pairs.GetRecordCount(), 2);
  EXPECT_EQ(pairs.GetKeyPairAt(1, &a, &b), 0);
  EXPECT_EQ(b, zbsId8("SCHB"));
  // Two records have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(pairs.GetKeyPairAt(2, &a, &b), 5);
  (void)pairs.Close();

  zfdTextTableBlock tables(set, 4190);
  ASSERT_EQ(tables.Open(), 0);
  EXPECT_EQ(tables.GetTableText(0, 1, text), 0);
  EXPECT_EQ(Str(text), "b");
  zfdRecordTable inner;
  // An empty table is a valid result with a count of 0, while index 2 names no table and gives an
  // error.
  EXPECT_EQ(tables.GetRecordTable(1, inner), 0);
  EXPECT_EQ(inner.GetCount(), 0);
  EXPECT_EQ(tables.GetRecordTable(2, inner), 3);
  (void)tables.Close();

  zfdWordKeyedBlock keyed(form, 2101);
  ASSERT_EQ(keyed.Open(), 0);
  zfdWordPairItem value;  // the 32-bit element as two words
  EXPECT_EQ(keyed.FindByWord(5, value), 0);
  EXPECT_EQ(value.GetFirst(), 50);
  EXPECT_EQ(keyed.FindByWord(3, value), zfd::kNotFound);
  (void)keyed.Close();

  zfdNestedTableBlock nested(form);
  ASSERT_EQ(nested.Open(), 0);
  EXPECT_EQ(nested.GetText(1, 1, text), 0);
  EXPECT_EQ(Str(text), "uno");
  // `text` still holds "uno" from the lookup before, so the empty result shows that a failed
  // lookup clears it.
  EXPECT_EQ(nested.GetText(2, 0, text), zfd::kNotFound);
  EXPECT_EQ(Str(text), "");
  (void)nested.Close();

  zfdOptionalValuesBlock optional(form);
  ASSERT_EQ(optional.Open(), 0);
  zfdOptionalValuesRecord values;
  std::int32_t v = 0;
  std::int16_t c = 0;
  ASSERT_EQ(optional.FindByKey(4, values), 0);
  // The getters return 1 when the record holds the value and 0 when it does not. Record 4 has A
  // and B but no C, and record 1 does have C. The -1 shows that the sign is kept.
  EXPECT_EQ(values.GetA(&v), 1);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(values.GetB(&v), 1);
  EXPECT_EQ(values.GetC(&c), 0);
  ASSERT_EQ(optional.FindByKey(1, values), 0);
  EXPECT_EQ(values.GetC(&c), 1);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(optional.FindByKey(2, values), 200);
  (void)optional.Close();

  // Field order, written out (SIMPLEF) and declared (SIMPLEG).
  for (const char* name : {"SIMPLEF", "SIMPLEG"}) {
    SCOPED_TRACE(name);
    zfdFieldOrderBlock order(set->Find(name));
    ASSERT_EQ(order.Open(), 0);
    EXPECT_EQ(order.GetPositionCount(), 2);
    EXPECT_EQ(order.IsPlainPosition(0), 1);
    EXPECT_EQ(order.IsPlainPosition(1), 0);
    zfdWordListRecord list;
    order.GetPositionList(1, list);
    EXPECT_EQ(list.GetValue(), 2);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(1), 4);
    std::uint16_t secondary = 0;
    // The result is the position, with 0 for no match as in the last lookup, so positions found
    // are above 0. The secondary value is checked only for the lookup that ends in table E.
    EXPECT_EQ(order.FindPosition(1, 0, &secondary), 1);   // table C
    EXPECT_EQ(order.FindPosition(2, 1, &secondary), 5);   // table D
    EXPECT_EQ(order.FindPosition(2, 7, &secondary), 2);   // table E
    EXPECT_EQ(secondary, 6);
    EXPECT_EQ(order.FindPosition(9, 0, &secondary), 0);
    (void)order.Close();
  }

  // Help-topic groups: thresholds 10, 25 and 0, 5.
  zfdHelpTopics topics(set, "federal HELP");
  // The group has to be found before its number and block are asked for.
  ASSERT_EQ(topics.FindGroup(), 0);
  EXPECT_EQ(topics.GetGroupNumber(), 1);
  zfdHelpGroupBlock* group = topics.GetGroupBlock();
  struct Case {
    std::uint16_t number;
    zbsStatus status;
    const char* text;
  } federal[] = {{10, 0, "t10"}, {11, 0, "t11"}, {12, 0, "t12"}, {26, 200, ""}};
  for (auto& c : federal) {
    // Emptied for each case, so that text left from the case before cannot pass for a result.
    text.Empty();
    EXPECT_EQ(group->GetText(set, c.number, text), c.status) << c.number;
    EXPECT_EQ(Str(text), c.text) << c.number;
  }
  zfdHelpTopics state(set, "State help");
  ASSERT_EQ(state.FindGroup(), 0);
  EXPECT_EQ(state.GetGroupBlock()->GetText(set, 3, text), 0);
  EXPECT_EQ(Str(text), "s4");  // index 3 of block base + 1: no adjustment after a threshold of 0
  zfdHelpTopics none(set, "Nothing");
  EXPECT_EQ(none.FindGroup(), zfd::kNoBlock);
  zbsList names;
  EXPECT_EQ(topics.ListGroupNames(names), 0);
  ASSERT_EQ(names.GetCount(), 2);
  // The list gives out a general pointer, hence the cast. The text is read before DeleteAll()
  // empties the list.
  EXPECT_EQ(Str(*static_cast<zbsString*>(names.GetAt(1))), "State help");
  names.DeleteAll();
  // Field 1 of the form leads to topic 11 of the group, the same text as the direct lookup above;
  // field 2 leads to none.
  EXPECT_EQ(topics.GetFieldHelpText(form, 1, text), 0);
  EXPECT_EQ(Str(text), "t11");
  EXPECT_EQ(topics.GetFieldHelpText(form, 2, text), zfd::kNotFound);
}

TEST(zfdVersionedBlock, VersionHeadersOfTheFixture) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Fixture("versions.formlib")});
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);
  ASSERT_EQ(status, 0);
  zfdFormDefSet* set = library->FindForm("US1040");
  zfdFormDef* form = set->Find("VERSIONS");
  // 1109 and 1110 are two separate version refusals and come back the same way from the other
  // header kinds below. 202 is for an id that has no block, so a missing block can be told from a
  // mismatch.
  struct Case {
    std::uint16_t id;
    zbsStatus expected;
  } pairs[] = {{8100, 0}, {8101, 1109}, {8102, 0}, {8103, 1110}, {8104, 0}, {8199, 202}};
  for (auto& c : pairs) {
    zfdPairHeaderBlock block(form, c.id, zfdVersion::kReviewCode, zfdVersion::kReviewCodeName);
    EXPECT_EQ(block.Open(), c.expected) << c.id;
    // Close() follows in either case, so it has to accept a block that was not opened.
    EXPECT_EQ(block.IsOpen(), c.expected == 0) << c.id;  // a mismatch leaves the block closed
    (void)block.Close();
  }
  // The same header class with another expected code. The payload is what follows the header, here
  // two bytes.
  zfdPairHeaderBlock routine(form, 8105, zfdVersion::kProcedureCode, zfdVersion::kProcedureCodeName);
  ASSERT_EQ(routine.Open(), 0);
  ASSERT_EQ(routine.GetPayloadSize(), 2u);
  EXPECT_EQ(routine.GetPayload()[1], 2);
  (void)routine.Close();

  for (auto [id, expected] : std::vector<std::pair<std::uint16_t, zbsStatus>>{{9000, 0}, {9001, 1109}, {9002, 1110}}) {
    zfdItemSetHeaderBlock block(form, id);
    EXPECT_EQ(block.Open(), expected) << id;
    (void)block.Close();
  }
  // Here the block id stays 8001 and the form changes, so each form carries its own version of the
  // same block.
  for (auto [name, expected] :
       std::vector<std::pair<const char*, zbsStatus>>{{"VERSIONS", 0}, {"VERS8001", 1109}, {"VERN8001", 1110}}) {
    zfdVersionWordHeaderBlock block(set->Find(name), 8001, zfdVersion::kStampedContainer);
    EXPECT_EQ(block.Open(), expected) << name;
    (void)block.Close();
  }
}

}  // namespace
