// Compiled text containers read from a compiled fixture: the text decoder,
// the text indexes, entry lists, keyed and named text-pair sets with inline
// and referred texts; and the decoder and text pairs over hand-worked bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bytes_builder.h"
#include "formlib/status.h"
#include "formlib/textorder.h"
#include "formlib/zfdCalcNamedBlock.h"
#include "formlib/zfdTextDecoderBlock.h"
#include "formlib/zfdTextPairSet.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::Bytes;
using fltest::LibraryFolder;
using fltest::Str;

// Gives the working text of a body as a string. A null body or one without a copy becomes a
// readable marker, so a failed lookup shows up as a failed comparison and not as a crash.
std::string Working(const zfdTermKind9Body* body) {
  if (body == nullptr || !body->HasCopy()) return "<none>";
  return std::string(reinterpret_cast<const char*>(body->GetCopy()), body->GetWorkingLength());
}

// Copies the values out of the id cells before DeleteAll clears the list, so the list is empty
// afterwards and a second call on it gives nothing.
std::vector<std::uint16_t> Values(zbsPtrArray& list) {
  std::vector<std::uint16_t> out;
  for (int i = 0; i < list.GetCount(); ++i)
    out.push_back(static_cast<zfdIdCell*>(static_cast<zbsObject*>(list.GetAt(i)))->GetValue());
  list.DeleteAll();
  return out;
}

class CalcTexts : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override {
    OpenFixture("calc_texts.formlib");
    // A fatal failure inside OpenFixture returns only from that function. Without this check the
    // next line would go on to use a set that was not opened.
    if (HasFatalFailure()) return;
    form = set->Find("TEXTS");
    ASSERT_NE(form, nullptr);
    zbsStatus status = 0;
    // The decoder reads its block in the constructor and reports through the status, so there is
    // no separate Open to check.
    decoder = std::make_unique<zfdTextDecoderBlock>(&status, form);
    ASSERT_EQ(status, 0);
  }

  zfdFormDef* form = nullptr;
  std::unique_ptr<zfdTextDecoderBlock> decoder;
};

TEST_F(CalcTexts, DecoderWalksTheTreeAndCopiesPhrases) {
  EXPECT_EQ(decoder->GetNodeCount(), 2);
  EXPECT_EQ(decoder->GetPhraseCount(), 1);
  const std::uint8_t packed[] = {0xA0};
  std::uint8_t out[8] = {};
  // The length 6 is that of the finished text, not of the packed bytes. One byte is enough because
  // a single code can copy a whole phrase.
  ASSERT_EQ(decoder->Decode(out, 6, packed, 1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "Tax AB");
  // A phrase longer than what is left is cut at the end of the text.
  std::uint8_t two[3] = {0, 0, 0x5A};
  // The third byte is a guard behind the two requested characters. It must still be 0x5A after the
  // phrase is cut.
  ASSERT_EQ(decoder->Decode(two, 2, packed, 1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(two), 3), "Ta\x5A");
  // The packed bytes run out before the text is complete.
  EXPECT_EQ(decoder->Decode(out, 8, packed, 1), zbs::kCorrupt);
}

TEST_F(CalcTexts, KeyedTextIndexFindsGroupsAndEntries) {
  zfdKeyedTextIndexBlock index(form, 0);
  ASSERT_EQ(index.Open(), 0);
  zbsString name;
  (void)index.GetName(name);
  EXPECT_EQ(Str(name), "Keyed");
  std::uint16_t x = 0, y = 0, z = 7;
  const zbsId8 f1040("F1040"), k1("K1"), k2("K2"), schb("SCHB"), none("NONE");
  ASSERT_TRUE(index.Find(f1040, &k2, &x, &y, &z));
  EXPECT_EQ(x, 8100);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 9);
  // Without a second key the group itself is looked up. The third value was 9 after the search for
  // K2, so 0 shows that this call stored its own.
  ASSERT_TRUE(index.Find(f1040, nullptr, &x, &y, &z));
  EXPECT_EQ(z, 0);
  EXPECT_TRUE(index.HasText(zbsId8("SCHA"), &k1));
  EXPECT_FALSE(index.HasText(schb, &k1));
  EXPECT_FALSE(index.HasText(none, nullptr));
  std::vector<zbsId8> keys;
  index.CollectFirstKeys(keys);
  // One key is collected for each group, however many second keys the group has.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[2], schb);

  // Record 1 of block 8100 is packed: it is unpacked through the decoder.
  zbsStatus status = 0;
  std::unique_ptr<zfdTermKind9Body> text = index.GetText(&status, decoder.get(), schb, nullptr, &z);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Working(text.get()), "Tax AB");
  // The others are kept unpacked: no decoder.
  text = index.GetText(&status, nullptr, f1040, &k1, &z);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(z, 4);
  // Only the start of this longer text is compared; that it is divided into parts is checked
  // separately.
  EXPECT_EQ(Working(text.get()).substr(0, 6), "Wages ");
  EXPECT_TRUE(text->HasParts());
  // A missing key gives null with status 0. Callers have to test the pointer as well as the
  // status.
  EXPECT_EQ(index.GetText(&status, decoder.get(), none, nullptr, &z), nullptr);
  EXPECT_EQ(status, 0);
  (void)index.Close();
}

TEST_F(CalcTexts, GroupedTextIndexNamesBlockAndRecord) {
  zfdGroupedTextIndexBlock index(form, 0);
  ASSERT_EQ(index.Open(), 0);
  std::uint16_t block = 0, record = 0;
  const zbsId8 f1040("F1040"), k2("K2"), x("X");
  ASSERT_TRUE(index.Find(f1040, k2, &block, &record));
  EXPECT_EQ(block, 8102);
  EXPECT_EQ(record, 1);
  EXPECT_TRUE(index.HasText(zbsId8("A"), &x));
  // This index needs the second key: without one F1040 is not found, although the keyed index
  // above accepts a null second key.
  EXPECT_FALSE(index.HasText(f1040, nullptr));
  EXPECT_FALSE(index.HasText(f1040, &x));
  zbsStatus status = 0;
  std::unique_ptr<zfdTermKind9Body> text = index.GetText(&status, nullptr, f1040, k2);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Working(text.get()), "Grouped text");
  text = index.GetText(&status, nullptr, zbsId8("A"), x);  // 8100, record 0
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Working(text.get()).substr(0, 6), "Wages ");
  std::vector<zbsId8> keys;
  index.CollectFirstKeys(keys);
  EXPECT_EQ(keys.size(), 3u);
  (void)index.Close();
}

TEST_F(CalcTexts, EntryListTexts) {
  zfdCalcEntryListBlock list(form, 0);
  ASSERT_EQ(list.Open(), 0);
  ASSERT_EQ(list.GetCount(), 2);
  zbsString text;
  std::uint16_t a, b, c;
  // The second entry is read before the first, which shows that access goes by index and not by a
  // walk.
  ASSERT_EQ(list.GetEntry(1, text, &a, &b, &c), 0);
  EXPECT_EQ(Str(text), "second");
  // The three numbers are joined as digits, so 4, 5 and 6 give 456 and one check also covers their
  // order.
  EXPECT_EQ(a * 100 + b * 10 + c, 456);
  ASSERT_EQ(list.GetEntry(0, text, &a, &b, &c), 0);
  EXPECT_EQ(Str(text), "first");
  EXPECT_EQ(list.GetEntry(2, text, &a, &b, &c), zbs::kRange);
  (void)list.Close();
  zfdCalcEntryListBlock missing(form, 1);
  EXPECT_EQ(missing.Open(), zfd::kNoBlock);
}

TEST_F(CalcTexts, KeyedTextSetsSelectByTheirKeys) {
  zfdKeyedTextSetBlock sets(form, 0);
  ASSERT_EQ(sets.Open(), 0);
  const zbsId8 f1040("F1040"), w2("W2"), k2("K2"), scha("SCHA"), none("NONE");
  // A null second key asks about the first key alone. With a second key, both have to fit: W2 is a
  // valid first key but does not belong under F1040.
  EXPECT_TRUE(sets.Matches(w2, nullptr));
  EXPECT_FALSE(sets.Matches(none, nullptr));
  EXPECT_TRUE(sets.Matches(f1040, &k2));
  EXPECT_FALSE(sets.Matches(f1040, &w2));

  std::vector<std::unique_ptr<zfdTextPairSet>> found;
  std::vector<std::vector<zbsId8>> keyLists;
  std::uint32_t count = 0;
  zbsStatus status = 0;
  sets.FindSets(&status, f1040, &k2, false, found, keyLists, &count);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(found.size(), 3u);  // main, G0, G1
  EXPECT_EQ(count, 1u + 1 + 2);
  // There are two key lists for three sets, so the two vectors cannot be read with the same index.
  ASSERT_EQ(keyLists.size(), 2u);
  EXPECT_EQ(keyLists[1].size(), 2u);
  zbsString first;
  (void)found[2]->GetFirstText(first);
  EXPECT_EQ(Str(first), "G1");

  // Both vectors are emptied so that the sizes checked next come from the following call alone.
  found.clear();
  keyLists.clear();
  // With the flag set, the main set is left out and only the set selected by SCHA remains.
  sets.FindSets(&status, f1040, &scha, true, found, keyLists, &count);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(found.size(), 1u);
  (void)found[0]->GetFirstText(first);
  EXPECT_EQ(Str(first), "G0");
  sets.FindSets(&status, f1040, &none, true, found, keyLists, &count);
  EXPECT_EQ(status, zfd::kNoTextSet);
  status = 0;
  sets.FindSets(&status, none, nullptr, false, found, keyLists, &count);
  EXPECT_EQ(status, zfd::kNoTextSet);

  status = 0;
  std::unique_ptr<zfdTextPairSet> main = sets.FindSet(&status, w2, nullptr);
  ASSERT_NE(main, nullptr);
  (void)main->GetFirstText(first);
  EXPECT_EQ(Str(first), "Main");
  // FindSet treats a miss as null with status 0, whereas FindSets reports kNoTextSet for it.
  EXPECT_EQ(sets.FindSet(&status, f1040, &none), nullptr);
  EXPECT_EQ(status, 0);

  // G0's one pair refers to record 0 of block 8100 of the container: its
  // number 3 is collected as an id.
  std::unique_ptr<zfdTextPairSet> g0 = sets.FindSet(&status, f1040, &scha);
  ASSERT_NE(g0, nullptr);
  zbsPtrArray ids(true);
  g0->CollectIds(&status, ids, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Values(ids), (std::vector<std::uint16_t>{3}));

  zfdTextPair pair;
  g0->BindPair(0, pair);
  ASSERT_NE(pair.GetSecond(), nullptr);
  EXPECT_EQ(pair.GetFirst(), nullptr);
  zfdPairTextSecond* second = pair.GetSecond();
  // A text that is not inline holds only a block, a record and a container number. Resolve opens
  // that block to get at the body.
  EXPECT_FALSE(second->IsInline());
  EXPECT_EQ(second->GetBlockId(), 8100);
  EXPECT_EQ(second->GetRecordIndex(), 0);
  EXPECT_EQ(second->GetContainer(), 0);
  zfdTermKind9Body* body = second->Resolve(&status, nullptr);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Working(body).substr(0, 6), "Wages ");
  // The body came through the opened reference, so it is read before CloseReference and not
  // touched afterwards.
  EXPECT_EQ(second->CloseReference(&status), 0);
  (void)sets.Close();
}

TEST_F(CalcTexts, NamedTextSetsFollowTheCaseInsensitiveOrder) {
  zfdNamedTextSetBlock sets(form, 0);
  ASSERT_EQ(sets.Open(), 0);
  ASSERT_EQ(sets.GetCount(), 2);
  zbsString name;
  ASSERT_EQ(sets.GetName(0, name), 0);
  EXPECT_EQ(Str(name), "Alpha");
  EXPECT_EQ(sets.GetName(2, name), zbs::kRange);
  zbsString key;
  (void)key.SetText("ALPHA");
  // The set is stored as Alpha, so the search has to ignore case just as the order of the names
  // does.
  std::unique_ptr<zfdTextPairSet> set = sets.FindSet(key);
  ASSERT_NE(set, nullptr);
  zbsString first;
  (void)set->GetFirstText(first);
  EXPECT_EQ(Str(first), "A1");
  EXPECT_EQ(set->GetPairCount(), 1);
  (void)key.SetText("Beta");
  set = sets.FindSet(key);
  ASSERT_NE(set, nullptr);
  (void)set->GetFirstText(first);
  EXPECT_EQ(Str(first), "B1");
  // Beta is found although it has no pairs; only a null result means that the name is missing.
  EXPECT_EQ(set->GetPairCount(), 0);
  (void)key.SetText("gamma");
  EXPECT_EQ(sets.FindSet(key), nullptr);
  (void)sets.Close();

  zbsString a, b;
  (void)a.SetText("alpha");
  (void)b.SetText("Beta");
  // By plain byte values a small a comes after a capital B. Only a comparison that ignores case
  // puts alpha first.
  EXPECT_LT(CompareStringsNoCase(a, b), 0);
  EXPECT_GT(CompareStringsNoCase(b, a), 0);
  (void)b.SetText("ALPHA");
  EXPECT_EQ(CompareStringsNoCase(a, b), 0);
}

TEST_F(CalcTexts, DamagedBlocksGiveAStatus) {
  zfdFormDef* simple = library->FindForm("US1040")->Find("SIMPLE");
  zfdFormDef* broken = library->FindForm("US1040")->Find("BROKEN");
  ASSERT_NE(simple, nullptr);
  ASSERT_NE(broken, nullptr);
  // One node {1: 'A', 0: 'B'} and no phrases: 0xA0 gives A B A.
  zbsStatus status = 0;
  zfdTextDecoderBlock one(&status, simple);
  ASSERT_EQ(status, 0);
  const std::uint8_t packed[] = {0xA0};
  std::uint8_t out[3] = {};
  // The bits are taken from the top of the byte: 0xA0 starts with 1, 0, 1, which gives A, B, A.
  // Decoding stops at the requested length, so the remaining bits are not used.
  ASSERT_EQ(one.Decode(out, 3, packed, 1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "ABA");

  zfdTextDecoderBlock damaged(&status, broken);
  EXPECT_EQ(status, zbs::kCorrupt);
  zfdKeyedTextIndexBlock index(broken, 0);
  EXPECT_EQ(index.Open(), zbs::kCorrupt);
  EXPECT_FALSE(index.IsOpen());
  zfdCalcEntryListBlock list(broken, 0);
  // This list opens normally. Its damage is found only when the entry is read, unlike the index
  // above, which already fails in Open.
  ASSERT_EQ(list.Open(), 0);
  zbsString text;
  EXPECT_EQ(list.GetEntry(0, text, nullptr, nullptr, nullptr), zbs::kCorrupt);
  (void)list.Close();
}

TEST(TextPairBytes, SizesAndTruncation) {
  // An inline first text "ab" (rich body: stored length 2, working 2) and a
  // referred second text.
  Bytes bytes;
  // The first text takes 8 bytes: a presence byte, an inline byte, two length words and two
  // characters. The second takes 6: a presence byte, a 0 for referred, the block and the record.
  bytes.U8(1).U8(1).W(2).W(2).Raw({'a', 'b'}).U8(1).U8(0).W(8105).W(3);
  zfdTextPair pair;
  pair.Bind(bytes.data(), bytes.end());
  ASSERT_TRUE(pair.IsBound());
  EXPECT_EQ(pair.GetSize(), bytes.size());
  ASSERT_NE(pair.GetFirst(), nullptr);
  // The size counts the inline byte and the 6 bytes of the body. The presence byte belongs to the
  // pair and is not included.
  EXPECT_EQ(pair.GetFirst()->GetSize(), 1u + 6);
  EXPECT_EQ(pair.GetSecond()->GetBlockId(), 8105);
  EXPECT_EQ(pair.GetSecond()->GetRecordIndex(), 3);
  zbsStatus status = 0;
  // The inline body is complete in itself and not packed, so it resolves with neither a decoder
  // nor an owner.
  EXPECT_EQ(Working(pair.GetFirst()->Resolve(&status, nullptr)), "ab");
  // A referred text without an owner cannot be opened.
  EXPECT_EQ(pair.GetSecond()->Resolve(&status, nullptr), nullptr);
  EXPECT_NE(status, 0);
  // A cut that leaves the first text whole and damages only the second must still unbind the
  // entire pair.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    pair.Bind(bytes.data(), bytes.end() - cut);
    EXPECT_FALSE(pair.IsBound()) << cut;
  }
  // Absent texts take one byte each.
  const std::uint8_t empty[] = {0, 0};
  pair.Bind(empty, empty + 2);
  EXPECT_EQ(pair.GetSize(), 2u);
  EXPECT_EQ(pair.GetFirst(), nullptr);
}

}  // namespace
