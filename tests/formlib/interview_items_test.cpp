// Interview item sets, their item and named-entry records and the
// field-search entries, compiled by the form-library compiler and read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdInterviewItemRecord.h"
#include "formlib/zfdInterviewItemSetBlock.h"
#include "formlib/zfdSearchEntryBlock.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::LibraryFolder;

// Keeps the two pointers it is handed so that a test can bind a view over the range afterwards. It
// copies no bytes, so the tests use the pointers before they release the record.
class CodeAddress : public zfdTermVisitor {
 public:
  void VisitTerm(const std::uint8_t* address, const std::uint8_t* end) override {
    at = address;
    stop = end;
  }
  const std::uint8_t* at = nullptr;
  const std::uint8_t* stop = nullptr;
};

// Each test gets its own opened item set 3300, and closing it must succeed.
class ItemSetTest : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override {
    OpenFixture("interview.formlib");
    items = std::make_unique<zfdInterviewItemSetBlock>(set, 3300);
    ASSERT_EQ(items->Open(), 0);
  }
  void TearDown() override {
    // gtest calls TearDown even after a fatal failure in SetUp, so the pointer is tested before
    // use.
    if (items) {
      EXPECT_EQ(items->Close(), 0);
    }
  }
  // The open count of A block i (0 when it was never made).
  std::uint32_t Opens(std::uint16_t i) const {
    // A dynamic_cast of null gives null, so a block not yet made and a block of another type both
    // count as 0 opens.
    auto* block = dynamic_cast<zfdCountedRecordBlock*>(items->GetItemDirectory()->FindCached(i));
    return block ? block->GetOpenCount() : 0;
  }
  // Folds a name or a failure into one string so that a case table needs a single column for both.
  // The name is copied before the release, because the block may close with its last record.
  std::string Found(const char* name) {
    zfdInterviewItemRecord record;
    const zbsStatus status = items->FindItemRecord(name, record);
    if (status != 0) return "status " + std::to_string(status);
    std::string found = record.GetName();
    EXPECT_EQ(items->ReleaseItemRecord(record), 0);
    return found;
  }

  std::unique_ptr<zfdInterviewItemSetBlock> items;
};

TEST_F(ItemSetTest, NamesAreFoundThroughBothIndexLevels) {
  EXPECT_EQ(items->GetNameDirectory()->GetCount(), 2);
  EXPECT_EQ(items->GetKeyDirectory()->GetCount(), 2);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"INTRO", "INTRO"},       // block 0, at its separator
      {"DEPS", "DEPS"},         // block 0, first entry
      {"WAGES", "WAGES"},       // block 1
      {"A", "status 6"},        // below every name: block 0, not there
      {"J", "status 6"},        // between separators: block 1, not there
      {"ZZ", "status 6"},       // above the last separator
      {"ZED", "status 1112"},   // indexed for a named record only
  };
  for (auto& [name, expected] : cases) EXPECT_EQ(Found(name), expected) << name;
  // With two blocks, 9 is no valid index, so a search that left the output alone would show. J
  // sorts after the separator INTRO, so the first block whose separator is not below it is block
  // 1. Above the last separator there is no block to choose.
  std::uint16_t block = 9;
  EXPECT_TRUE(items->GetNameDirectory()->FindBlockFor("J", &block));
  EXPECT_EQ(block, 1);
  EXPECT_FALSE(items->GetNameDirectory()->FindBlockFor("ZZ", &block));
}

TEST_F(ItemSetTest, ItemRecordWithEveryPart) {
  zfdInterviewItemRecord wages;
  ASSERT_EQ(items->FindItemRecord("WAGES", wages), 0);
  EXPECT_EQ(wages.GetHeadWord(), 0);
  EXPECT_EQ(wages.GetValue0(), 200u);
  EXPECT_EQ(wages.GetValue1(), 201u);
  EXPECT_EQ(wages.GetValue2(), 7);
  EXPECT_EQ(wages.GetValue3(), 1);
  EXPECT_EQ(wages.GetValue4(), 0);
  zbsStatus status = 0;
  // The New calls hand over heap strings that the caller must delete, which the unique_ptrs do
  // here.
  std::unique_ptr<zbsString> first(wages.NewFirstTextString(&status));
  std::unique_ptr<zbsString> third(wages.NewThirdTextString(&status));
  std::unique_ptr<zbsString> name(wages.NewNameString(&status));
  ASSERT_TRUE(first && third && name);
  EXPECT_STREQ(first->GetText(), "INTRO");
  EXPECT_STREQ(third->GetText(), "W2");
  EXPECT_STREQ(name->GetText(), "WAGES");
  EXPECT_STREQ(wages.GetText(1), "Wages");

  CodeAddress code;
  ASSERT_TRUE(wages.VisitCode(code));
  // The visitor delivers only an address range; this view gives it meaning and works on the
  // record's own bytes, so it is used while the record is still held.
  zfdTermKind8Body table;
  table.Bind(code.at, code.stop);
  zbsId8 key;
  EXPECT_EQ(table.GetName(&key), 1);
  EXPECT_EQ(key, zbsId8("W2"));

  zfdBigEndianTable numbers;
  ASSERT_TRUE(wages.BindTable(numbers));
  ASSERT_EQ(numbers.GetCount(), 2);
  zfdKeyedNumberList list;
  numbers.BindRecord(0, list);
  list.GetKey(&key);
  EXPECT_EQ(key, zbsId8("F1040"));
  ASSERT_EQ(list.GetCount(), 3);
  std::uint16_t n = 0;
  // GetAt counts from 0 and refuses an index equal to the count.
  EXPECT_TRUE(list.GetAt(0, &n));
  EXPECT_EQ(n, 3);  // sorted by the compiler
  EXPECT_FALSE(list.GetAt(3, &n));
  // Find answers a position from 1, which leaves 0 free for a miss. In the sorted list 3, 7, 9 the
  // number 7 is at position 2 and 9 at position 3, while 8 gives 0.
  EXPECT_EQ(list.Find(7), 2);
  EXPECT_EQ(list.Find(9), 3);
  EXPECT_EQ(list.Find(8), 0);
  // Three numbers of two bytes and ten further bytes make 16.
  EXPECT_EQ(list.GetSize(), 2u * 3 + 10);

  zbsString text;
  // The entries have indexes 0 to 2. Index 3 below is one past the end and gives an empty text;
  // the string still held "z" from the call before, so this also shows that it is cleared.
  EXPECT_EQ(wages.GetEntryCount(), 3);
  (void)wages.GetListText(2, text);
  EXPECT_STREQ(text.GetText(), "z");
  (void)wages.GetListText(3, text);
  EXPECT_STREQ(text.GetText(), "");
  ASSERT_EQ(wages.GetThirdListCount(), 2);
  wages.GetThirdListKey(1, &key);
  EXPECT_EQ(key, zbsId8("SCHEDULE"));
  EXPECT_EQ(items->ReleaseItemRecord(wages), 0);
}

TEST_F(ItemSetTest, PromptPartsAndTheRecordWithoutOptionalParts) {
  zfdInterviewItemRecord intro;
  ASSERT_EQ(items->FindItemRecord("INTRO", intro), 0);
  ASSERT_EQ(intro.GetPartCount(), 3);
  zfdPromptPartItem part;
  ASSERT_EQ(intro.BindPart(0, part), 0);
  // A part with 0xFFFF carries its own text: six characters, counting the blank, and three more
  // bytes make 9. The next part has a real reference and takes only 2 bytes, so a walk over the
  // parts has to step by GetSize and not by a fixed width.
  EXPECT_EQ(part.GetReference(), 0xFFFF);
  EXPECT_EQ(part.GetSize(), 6u + 3);
  zbsString text;
  (void)part.GetText(text);
  EXPECT_STREQ(text.GetText(), "Hello ");
  ASSERT_EQ(intro.BindPart(1, part), 0);
  EXPECT_EQ(part.GetReference(), 3);
  EXPECT_EQ(part.GetSize(), 2u);
  // The part count is 3, so index 3 is the first one refused.
  EXPECT_EQ(intro.BindPart(3, part), zbs::kRange);
  (void)intro.GetFirstListText(1, text);
  EXPECT_STREQ(text.GetText(), "b");
  EXPECT_EQ(items->ReleaseItemRecord(intro), 0);

  zfdInterviewItemRecord deps;
  ASSERT_EQ(items->FindItemRecord("DEPS", deps), 0);
  EXPECT_EQ(deps.GetHeadWord(), 1);
  // Head word, name and terminator, ten fixed bytes, four empty lists.
  EXPECT_EQ(deps.GetSize(), 2u + 5 + 10 + 4 * 2);
  zbsStatus status = 0;
  // Null must be read together with the status. Here the status stays 0, so the record simply
  // lacks this part and nothing failed.
  EXPECT_EQ(deps.NewFirstTextString(&status), nullptr);
  EXPECT_EQ(status, 0);
  CodeAddress code;
  // The optional code and table report their absence by returning false; the visitor's pointers
  // then have nothing to offer.
  EXPECT_FALSE(deps.VisitCode(code));
  zfdBigEndianTable numbers;
  EXPECT_FALSE(deps.BindTable(numbers));
  EXPECT_EQ(deps.GetValue4(), 1);
  EXPECT_EQ(items->ReleaseItemRecord(deps), 0);
}

TEST_F(ItemSetTest, RecordBlocksStayOpenWhileTheirRecordsAreInUse) {
  zfdInterviewItemRecord intro, wages;
  ASSERT_EQ(items->FindItemRecord("INTRO", intro), 0);
  ASSERT_EQ(items->FindItemRecord("WAGES", wages), 0);
  // Both records lie in block 0, and each lookup adds one open. The first release takes the count
  // from 2 to 1 and the block stays open; the second closes it.
  EXPECT_EQ(Opens(0), 2u);
  EXPECT_EQ(items->ReleaseItemRecord(intro), 0);
  EXPECT_TRUE(items->GetItemDirectory()->FindCached(0)->IsOpen());
  EXPECT_EQ(items->ReleaseItemRecord(wages), 0);
  EXPECT_FALSE(items->GetItemDirectory()->FindCached(0)->IsOpen());
  // A record released once too often, or from a block never obtained.
  EXPECT_EQ(items->ReleaseItemRecord(wages), zfd::kNoSubBlock);
  // This record is bound to a local array that lies in no block of the set, so there is no open to
  // give back.
  zfdRecordHeadWord other;
  const std::uint8_t head[] = {1, 0};
  other.Bind(head, head + 2);
  EXPECT_EQ(items->ReleaseItemRecord(other), zfd::kNoSubBlock);
  zfdTableBlock* block = nullptr;
  EXPECT_EQ(items->GetItemDirectory()->GetSubBlock(2, &block), zfd::kNoSubBlock);  // the count is 2
  EXPECT_EQ(block, nullptr);
}

TEST_F(ItemSetTest, RecordsByKeyFallBackToNumberZero) {
  const std::vector<std::tuple<const char*, std::uint16_t, std::string>> cases = {
      {"F1040", 7, "WAGES"}, {"F1040", 8, "INTRO"}, {"W2", 5, "DEPS"}, {"SCHA", 1, "DEPS"},
      {"W2", 6, ""},  // neither 6 nor 0
      {"SCHB", 1, ""}, {"ZZ", 1, ""}, {"A", 0, ""},
  };
  // An exact match of key and number wins, and otherwise number 0 of the same key is used: F1040
  // with 7 gives WAGES, with 8 it falls back to INTRO. A miss is not an error, so the status must
  // be 0 in every row and only the return value tells whether a record was bound.
  for (auto& [key, number, expected] : cases) {
    zbsStatus status = 0;
    zfdInterviewItemRecord record;
    const bool found = items->FindItemRecordByKey(&status, zbsId8(key), number, record);
    EXPECT_EQ(status, 0) << key;
    EXPECT_EQ(found ? std::string(record.GetName()) : std::string(), expected) << key << " " << number;
    // Only a bound record is released; after a miss there is nothing to give back.
    if (found) {
      EXPECT_EQ(items->ReleaseItemRecord(record), 0);
    }
  }
  // The rows that found nothing must also have closed any record block they opened.
  EXPECT_EQ(Opens(0) + Opens(1), 0u);
}

TEST_F(ItemSetTest, DefaultFirstAndIndexedNames) {
  zbsStatus status = 0;
  zfdInterviewItemRecord record;
  ASSERT_TRUE(items->BindDefaultItemRecord(&status, record));
  ASSERT_EQ(status, 0);
  EXPECT_STREQ(record.GetName(), "WAGES");
  EXPECT_EQ(items->ReleaseItemRecord(record), 0);
  // INTRO is the first record although DEPS leads the sorted name index, so the records keep an
  // order of their own.
  ASSERT_EQ(items->BindFirstItemRecord(record), 0);
  EXPECT_STREQ(record.GetName(), "INTRO");
  EXPECT_EQ(items->ReleaseItemRecord(record), 0);

  // ZED is counted too, although its index entry leads to a named record and not to an item.
  EXPECT_EQ(items->CountIndexedNames(&status), 4u);
  // The callback copies each name into a std::string, because the name block is closed again after
  // the enumeration, as the last check confirms.
  std::vector<std::string> names;
  for (std::uint32_t n = 0; n < 4; ++n)
    EXPECT_EQ(items->EnumIndexedName(n, [&](const zfdNameIndexEntry& e) { names.push_back(e.GetName()); }), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"DEPS", "INTRO", "WAGES", "ZED"}));
  // Number 4 equals the count and is refused, so no callback is needed.
  EXPECT_EQ(items->EnumIndexedName(4, {}), zbs::kRange);
  EXPECT_FALSE(items->GetNameDirectory()->FindCached(0)->IsOpen());
}

TEST_F(ItemSetTest, ItemListsByOneOrTwoKeys) {
  struct Case {
    const char* first;
    // Null asks for the list stored under the first key alone.
    const char* second;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"F1040", nullptr, {"WAGES", "DEPS"}},
      {"F1040", "W2", {"INTRO"}},
      {"SCHA", nullptr, {"DEPS", "INTRO"}},
      {"W2", nullptr, {}},
  };
  EXPECT_EQ(items->GetItemListCount(), 3);
  for (const Case& c : cases) {
    zfdInterviewItemSetBlock::ItemRecordList list;
    const zbsId8 second(c.second);
    // One key and two keys select different lists: F1040 alone gives WAGES and DEPS, F1040 with W2
    // gives INTRO. A key without a list, such as W2, succeeds with an empty result.
    ASSERT_EQ(items->GetItemRecordsFor(zbsId8(c.first), c.second ? &second : nullptr, list), 0);
    std::vector<std::string> names;
    // Each record in the list holds an open of its own on its block, so the caller has to release
    // them one by one.
    for (auto& record : list) {
      names.push_back(record->GetName());
      EXPECT_EQ(items->ReleaseItemRecord(*record), 0);
    }
    // Comparing vectors also checks the order, and WAGES before DEPS shows that the list is not
    // sorted by name.
    EXPECT_EQ(names, c.names) << c.first;
  }
  EXPECT_EQ(Opens(0) + Opens(1), 0u);
}

TEST_F(ItemSetTest, NamedRecordsAndTheNamedEntryTable) {
  zfdNamedEntryRecord record;
  ASSERT_EQ(items->FindNamedRecord("WAGES", record), 0);
  EXPECT_STREQ(record.GetEntry().GetName(), "CALC");
  EXPECT_EQ(record.GetEntry().GetWord8(), 2);
  zfdRecordWalker walker;
  // The entry leads to a run of records, and the walker binds the view it is given to the next
  // one. The return value has to be checked before the view is read.
  ASSERT_TRUE(record.GetEntry().BindAtHeaderOffset(walker));
  zfdWordRecord number;
  ASSERT_TRUE(walker.Next(number));
  EXPECT_EQ(number.GetNumber(), 9);
  EXPECT_EQ(items->ReleaseNamedRecord(record), 0);
  // The mirror of ZED above: INTRO is in the index but has no named record, while NONE is not in
  // the index at all, and the two misses give different statuses.
  EXPECT_EQ(items->FindNamedRecord("INTRO", record), zfd::kNoSubBlock);  // an item only
  EXPECT_EQ(items->FindNamedRecord("NONE", record), zbs::kBadArgument);

  zbsStatus status = 0;
  EXPECT_EQ(items->CountNamedEntries(&status), 2);
  zfdNamedEntryItem entry;
  ASSERT_EQ(items->FindNamedEntry("ALPHA", entry), 0);
  EXPECT_EQ(entry.GetWord6(), 4);
  EXPECT_EQ(items->FindNamedEntry("GAMMA", entry), zfd::kNotFound);
  std::string seen;
  // The callback sees the entry while it is bound, so the name is copied out there.
  ASSERT_EQ(items->BindNamedEntry(1, entry, [&](const zfdNamedEntryItem& e) { seen = e.GetName(); }), 0);
  EXPECT_EQ(seen, "BETA");
  EXPECT_EQ(items->BindNamedEntry(2, entry), zbs::kRange);
  // Named entries have no release of their own in this test; one call closes their table after the
  // last lookup.
  EXPECT_EQ(items->CloseEntryTable(), 0);
}

TEST_F(ItemSetTest, SetsWithoutItemListOrDefault) {
  zfdInterviewItemSetBlock plain(set, 3301);
  ASSERT_EQ(plain.Open(), 0);
  EXPECT_FALSE(plain.HasItemList());
  zfdInterviewItemSetBlock::ItemRecordList list;
  // A missing item list counts as an empty one and not as a failure.
  EXPECT_EQ(plain.GetItemRecordsFor(zbsId8("F1040"), nullptr, list), 0);
  EXPECT_TRUE(list.empty());
  zbsStatus status = 0;
  zfdInterviewItemRecord record;
  EXPECT_FALSE(plain.BindDefaultItemRecord(&status, record));
  ASSERT_EQ(plain.FindItemRecord("ONLY", record), 0);
  EXPECT_STREQ(record.GetText(0), "only");
  EXPECT_EQ(plain.ReleaseItemRecord(record), 0);
  // A record of one set is not released by another.
  ASSERT_EQ(items->FindItemRecord("INTRO", record), 0);
  EXPECT_EQ(plain.ReleaseItemRecord(record), zfd::kNoSubBlock);  // its block 0 is not open here
  // The refused release changed nothing in the set that owns the record, so it still has to be
  // released here.
  EXPECT_EQ(items->ReleaseItemRecord(record), 0);
  EXPECT_EQ(plain.Close(), 0);
}

TEST_F(ItemSetTest, NestedSetsReadTheirPartsFromTheirOwnSource) {
  // Both sets share the id 3302 and differ only in the sub number. Looking up the other set's name
  // must fail, which would not happen if both read the same parts.
  const std::vector<std::pair<std::uint16_t, const char*>> sets = {{0, "FIRSTSET"}, {1, "SECONDSET"}};
  for (auto& [sub, name] : sets) {
    zfdInterviewItemSetBlock nested(set, 3302, sub);
    ASSERT_EQ(nested.Open(), 0) << sub;
    EXPECT_EQ(nested.GetFormatSubId(), sub);
    zfdInterviewItemRecord record;
    ASSERT_EQ(nested.FindItemRecord(name, record), 0) << name;
    EXPECT_STREQ(record.GetName(), name);
    EXPECT_EQ(nested.ReleaseItemRecord(record), 0);
    EXPECT_EQ(nested.FindItemRecord(sub == 0 ? "SECONDSET" : "FIRSTSET", record), zbs::kBadArgument);
    EXPECT_EQ(nested.Close(), 0);
  }
  // Only sub numbers 0 and 1 exist, so 2 finds no block.
  zfdInterviewItemSetBlock missing(set, 3302, 2);
  EXPECT_EQ(missing.Open(), zfd::kNoBlock);
}

TEST_F(ItemSetTest, HeadersTheSetRefuses) {
  zfdFormDef* form = Form("F1040");
  // The numbers 3300 to 3302 open well on the form set; on this form the same numbers lead to
  // headers that are refused, each for another reason.
  const std::vector<std::pair<std::uint16_t, zbsStatus>> cases = {
      {3300, zfd::kDataTooOld}, {3301, zfd::kProgramTooOld}, {3302, zbs::kCorrupt}, {3303, zfd::kNoBlock}};
  for (auto& [id, expected] : cases) {
    zfdInterviewItemSetBlock refused(form, id);
    EXPECT_EQ(refused.Open(), expected) << id;
    // A refused Open leaves the set closed and without an item directory, so a caller must check
    // the status before using the directory pointer.
    EXPECT_FALSE(refused.IsOpen()) << id;
    EXPECT_EQ(refused.GetItemDirectory(), nullptr);
  }
}

TEST(ItemSetFailures, AFailedListGivesBackTheRecordsFoundBeforeIt) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Inline(R"(
file "BAD.FL1"
  group
    formset US1040
      number 2
    end
    itemset 3300 parts 4000 4100 4200 4300 4400 4500
      item ONE
      end
    end
    # An item list whose second pair names a record block 4000 lacks.
    block 4500 data
      table kind 1 big
        record key "K" byte 0 word 2 word 0 word 0 word 0 word 5
      end
    end
  end
end
)")});
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);
  ASSERT_EQ(status, 0);
  // Locals are destroyed in reverse order, so the set goes before the library whose form it was
  // built on.
  zfdInterviewItemSetBlock items(library->FindForm("US1040"), 3300);
  ASSERT_EQ(items.Open(), 0);
  zfdInterviewItemSetBlock::ItemRecordList list;
  // The record for K holds two pairs. The first, 0 and 0, finds ONE and opens its block; the
  // second, 0 and 5, fails. The call must then undo the first open and empty the list, because a
  // caller that sees an error has nothing to release.
  EXPECT_EQ(items.GetItemRecordsFor(zbsId8("K"), nullptr, list), zbs::kCorrupt);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(items.GetItemDirectory()->FindCached(0)->IsOpen());
  EXPECT_EQ(items.Close(), 0);
}

TEST(SearchEntries, EntriesOfEachSource) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Fixture("interview.formlib")});
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);
  ASSERT_EQ(status, 0);
  zfdSearchEntryBlock entries(library->FindForm("US1040"));
  // The count does not promise that every entry can be loaded: entry 1 is counted and still
  // refused below.
  EXPECT_EQ(entries.GetEntryCount(), 2);
  ASSERT_EQ(entries.Load(0), 0);
  zbsString first, second;
  (void)entries.GetFirstText(first);
  (void)entries.GetSecondText(second);
  EXPECT_STREQ(first.GetText(), "WAGES");
  EXPECT_STREQ(second.GetText(), "Wages, salaries");
  EXPECT_EQ(entries.GetEntryKind(), 1);
  EXPECT_EQ(entries.GetNumberA(), 3);
  EXPECT_EQ(entries.GetNumberB(), 4);
  // One object serves the entries in turn, and the loaded one is closed before the next is asked
  // for.
  EXPECT_EQ(entries.Close(), 0);
  EXPECT_EQ(entries.Load(1), zfd::kBadVersion);  // version word 6
  EXPECT_FALSE(entries.IsOpen());
  EXPECT_EQ(entries.Load(2), zfd::kNoBlock);
}

}  // namespace
