// Form-order blocks: building from the forms' order attributes, the "CWFP"
// byte layout (hand-worked bytes), malformed blocks, user changes and the
// merge that carries them into a rebuilt block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_text.h"
#include "interview/zouOutlineBlock.h"

namespace {

// Puts the same category in every slot of f.categories, so the category a test expects does not
// depend on the kind it passes to Build.
zouOutlineFormInfo Form(const char* name, std::uint16_t order, bool listed, std::uint8_t cat,
                        bool changeable = true) {
  zouOutlineFormInfo f;
  f.name = zbsId8(name);
  f.order = order;
  f.listed = listed;
  f.changeable = changeable;
  for (auto& c : f.categories) c = cat;
  return f;
}

// Hands back only the bytes; the status of Write goes to the stream helper through st. A test that
// checks that status calls Write itself, as the 17-character name case does.
std::string Bytes(const zouOutlineBlock& block) {
  return memtext::Written(zbsStream::kBinary, [&](zbsStatus* st, zbsStream* out) {
    *st = block.Write(*out);
  });
}

// By default this reads the whole block with stamp 0 and validation off. Tests that expect a name
// to be checked against the form set must pass validate as true.
zbsStatus ReadInto(zouOutlineBlock& block, const std::string& bytes, bool headerOnly = false,
                   std::uint32_t stamp = 0, bool validate = false) {
  return memtext::ReadBack(bytes, zbsStream::kBinary, [&](zbsStatus* st, zbsStream* in) {
    *st = block.Read(*in, headerOnly, stamp, validate);
  });
}

std::vector<std::string> ListedNames(const zouOutlineBlock& block) {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < block.GetListedCount(); ++i) {
    const zouOutlineEntry* e = nullptr;
    EXPECT_EQ(block.GetListedEntry(i, &e), 0);
    // Names take eight bytes in the block, so the ninth character leaves room for a terminator.
    char text[9];
    names.push_back(e->name.GetText(text));
  }
  return names;
}

// Form set "F1040" with two forms: "SCHA" (order 2, listed, category 3) and
// "WKS" (order 1, unlisted, category 1), stamp 7, kind 2.
const std::string kTwoEntries = std::string(
    "CWFP"                                      // lead tag
    "\x00\x00\x00\x01"                          // block version
    "F1040\0\0\0\0\0\0\0\0\0\0\0"               // form-set name, 16 bytes
    "\x00\x00\x00\x07"                          // library stamp
    "\x00\x00"                                  // flags
    "\x00\x02"                                  // kind
    "\x00\x00\x00\x02"                          // entry count
    "\x00\x00\x00\x01"                          // entry format
    "WKS\0\0\0\0\0" "\x01\x01" "\x00\x00" "\x00\x01" "\x00" "\x00"   // unlisted head
    "SCHA\0\0\0\0" "\x03\x03" "\x00\x02" "\x00\x02" "\x00" "\x07"    // first, listed, changeable
    "tIf.",
    40 + 32 + 4);

// Both names in kTwoEntries have to be here, because the validating read below refuses a block
// that names a form outside the set.
const zouOutlineFormSet kSet{"F1040", {zbsId8("SCHA"), zbsId8("WKS")}};

TEST(OutlineBlock, BuildOrdersListsAndChainsEntries) {
  zouOutlineFormSet set{"F1040", {}};
  std::vector<zouOutlineFormInfo> forms = {Form("SCHB", 30, true, 3), Form("WKS1", 5, false, 1),
                                           Form("SCHA", 20, true, 4, false),
                                           Form("WKS2", 25, false, 1), Form("SUPP", 27, true, 2)};
  forms[4].kind = 8;  // supporting details are never listed
  // HIDDEN has the lowest order and asks to be listed, so if flags 4 did not drop it, it would
  // come first. Six forms go in and five entries come out.
  zouOutlineFormInfo excluded = Form("HIDDEN", 1, true, 4);
  excluded.flags = 4;
  forms.push_back(excluded);
  zouOutlineBlock block(&set);
  ASSERT_EQ(block.Build(2, 9, forms), 0);
  EXPECT_EQ(block.GetEntryCount(), 5u);
  EXPECT_EQ(ListedNames(block), (std::vector<std::string>{"SCHA", "SCHB"}));
  // WKS1 has order 5, below the first listed entry at 20, so no listed entry precedes it and it is
  // reached from the unlisted head instead.
  ASSERT_NE(block.GetUnlistedHead(), nullptr);
  EXPECT_EQ(block.GetUnlistedHead()->order, 5);
  std::vector<std::uint16_t> fileOrder;
  // Walk visits listed and unlisted entries together in file order: 5 from the unlisted head, 20
  // for SCHA, then the unlisted 25 and 27, then 30 for SCHB.
  ASSERT_EQ(block.Walk([&](zouOutlineEntry& e) -> zbsStatus {
    fileOrder.push_back(e.order);
    return 0;
  }), 0);
  EXPECT_EQ(fileOrder, (std::vector<std::uint16_t>{5, 20, 25, 27, 30}));
  zouBlockMergeScratch info;
  ASSERT_EQ(block.GetEntryInfo(info, 0), 0);
  EXPECT_EQ(info.follows, 1);
  EXPECT_EQ(info.changeable, 0);
  ASSERT_EQ(block.GetEntryInfo(info, 1), 0);
  EXPECT_EQ(info.follows, 1);  // anchor 20 = order of SCHA
  EXPECT_EQ(info.changeable, 1);
  // Indexes count listed entries only. SCHA is 0 and SCHB is 1, so 2 is out of range although the
  // block holds five entries.
  EXPECT_EQ(block.GetEntryInfo(info, 2), zbs::kRange);
  EXPECT_EQ(block.Build(5, 0, forms), zbs::kBadArgument);
}

TEST(OutlineBlock, WritesAndReadsHandWorkedBytes) {
  zouOutlineBlock built(&kSet);
  // The forms are given in reverse, SCHA with order 2 before WKS with order 1. The expected bytes
  // start with WKS, so Build has to sort them.
  ASSERT_EQ(built.Build(2, 7, {Form("SCHA", 2, true, 3), Form("WKS", 1, false, 1)}), 0);
  EXPECT_EQ(Bytes(built), kTwoEntries);

  zouOutlineBlock read(&kSet);
  ASSERT_EQ(ReadInto(read, kTwoEntries, false, 7, true), 0);
  EXPECT_EQ(read.GetEntryCount(), 2u);
  EXPECT_EQ(read.GetKind(), 2u);
  EXPECT_EQ(ListedNames(read), (std::vector<std::string>{"SCHA"}));
  EXPECT_EQ(Bytes(read), kTwoEntries);

  // A header-only read takes in the stamp but leaves the listed entries out, so the count is 0
  // although the bytes describe one listed form.
  zouOutlineBlock header(&kSet);
  EXPECT_EQ(ReadInto(header, kTwoEntries, true, 7, false), 0);
  EXPECT_EQ(header.GetListedCount(), 0u);
  EXPECT_EQ(header.GetStamp(), 7u);
  EXPECT_EQ(ReadInto(read, kTwoEntries), zin::kOutlineNoDefinition) << "only into an empty block";
  EXPECT_EQ(read.GetEntryCount(), 2u);

  // A block without a form set gives the same status as a block that is already filled, so the
  // status alone does not tell the two apart.
  zouOutlineBlock noDef(nullptr);
  EXPECT_EQ(ReadInto(noDef, kTwoEntries), zin::kOutlineNoDefinition);
}

TEST(OutlineBlock, MalformedBlocksAreRefused) {
  // Overwrites bytes in place and keeps the length, so each case damages one field and later
  // offsets stay valid. Entries start at 40 and take 16 bytes each, which puts the end tag at 40 +
  // 32 = 72.
  auto with = [](std::size_t at, const std::string& bytes) {
    std::string b = kTwoEntries;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  // Leaves out WKS, which the first entry names. The bytes are otherwise good and read without
  // error against kSet.
  const zouOutlineFormSet otherForms{"F1040", {zbsId8("SCHA")}};
  struct Case {
    const char* what;
    std::string bytes;
    const zouOutlineFormSet* set;
  } cases[] = {
      {"lead tag", with(0, "CWFQ"), &kSet},
      {"block version", with(4, std::string("\x00\x00\x00\x02", 4)), &kSet},
      {"other form set", with(8, "F1041"), &kSet},
      {"kind 5", with(30, std::string("\x00\x05", 2)), &kSet},
      {"entry format", with(36, std::string("\x00\x00\x00\x02", 4)), &kSet},
      {"category 5", with(40 + 8, "\x05"), &kSet},
      {"order 0xFFFF", with(40 + 12, "\xFF\xFF"), &kSet},
      {"end tag", with(72, "tIf,"), &kSet},
      {"truncated before end tag", kTwoEntries.substr(0, 72), &kSet},
      {"truncated in an entry", kTwoEntries.substr(0, 60), &kSet},
      {"count beyond the data", with(32, std::string("\x00\x10\x00\x00", 4)), &kSet},
      {"name not in the form set", kTwoEntries, &otherForms},
  };
  // Each case needs a fresh block, since reading into a filled one fails with a different status.
  // Validation is on, and stamp 7 matches the bytes, so the stamp is not what causes the refusal.
  for (const Case& c : cases) {
    zouOutlineBlock block(c.set);
    EXPECT_EQ(ReadInto(block, c.bytes, false, 7, true), zin::kOutlineMalformed) << c.what;
  }
}

TEST(OutlineBlock, SixteenCharacterNameHasNoTerminator) {
  const zouOutlineFormSet longSet{"ABCDEFGHIJKLMNOP", {}};
  zouOutlineBlock block(&longSet);
  ASSERT_EQ(block.Build(1, 0, {Form("A", 1, true, 4)}), 0);
  const std::string bytes = Bytes(block);
  EXPECT_EQ(bytes.substr(8, 16), "ABCDEFGHIJKLMNOP");
  // The stamp follows the name field directly, at 8 + 16 = 24. It was built as 0, so four zero
  // bytes here show that a full-length name neither spills over nor shifts the next field.
  EXPECT_EQ(bytes.substr(24, 4), std::string(4, '\0'));
  zouOutlineBlock back(&longSet);
  EXPECT_EQ(ReadInto(back, bytes), 0);
  EXPECT_EQ(back.GetListedCount(), 1u);

  // Seventeen characters are one more than the field holds. Build accepts the name, and only Write
  // refuses it.
  const zouOutlineFormSet tooLong{"ABCDEFGHIJKLMNOPQ", {}};
  zouOutlineBlock over(&tooLong);
  ASSERT_EQ(over.Build(1, 0, {Form("A", 1, true, 4)}), 0);
  ztfMemoryStream store;
  zbsStatus st = 0;
  ztfMemoryStreamWriter out(&st, &store, zbsStream::kBinary);
  EXPECT_EQ(over.Write(out), zbs::kBadArgument);
}

TEST(OutlineBlock, UserChangesMarkTheBlockAndObeyChangeability) {
  zouOutlineFormSet set{"S", {}};
  zouOutlineBlock block(&set);
  ASSERT_EQ(block.Build(1, 0, {Form("A", 1, true, 3), Form("B", 2, true, 3, false),
                               Form("C", 3, true, 3), Form("D", 4, true, 3)}), 0);
  EXPECT_FALSE(block.IsChanged());
  // The first argument is the category and the second the listed index. Index 9 is refused before
  // the block is marked as changed, while the bad category 7 in the next call is refused with the
  // mark set.
  EXPECT_EQ(block.SetCategory(2, 9), zbs::kRange);
  EXPECT_FALSE(block.IsChanged());
  EXPECT_EQ(block.SetCategory(7, 0), zbs::kBadArgument);
  EXPECT_TRUE(block.IsChanged());
  // Changing a fixed entry is not an error: the call returns 0 and B keeps category 3. Callers
  // must read the entry back to learn whether the change took effect.
  ASSERT_EQ(block.SetCategory(4, 1), 0);  // B may not change
  ASSERT_EQ(block.SetCategory(1, 0), 0);
  const zouOutlineEntry* e = nullptr;
  ASSERT_EQ(block.GetListedEntry(1, &e), 0);
  EXPECT_EQ(e->category, 3u);
  ASSERT_EQ(block.GetListedEntry(0, &e), 0);
  EXPECT_EQ(e->category, 1u);

  // The arguments are the first index, the number of entries, the distance, and true for towards
  // the front. Entries 2 and 3 move up two places, and B is displaced even though its category is
  // fixed.
  ASSERT_EQ(block.MoveEntries(2, 2, 2, true), 0);  // C, D to the front
  EXPECT_EQ(ListedNames(block), (std::vector<std::string>{"C", "D", "A", "B"}));
  ASSERT_EQ(block.MoveEntries(0, 1, 3, false), 0);
  EXPECT_EQ(ListedNames(block), (std::vector<std::string>{"D", "A", "B", "C"}));
  // One entry at index 0 moved down four places would need index 4, but the last is 3. The huge
  // distance in the next call gets a different status, kBadArgument.
  EXPECT_EQ(block.MoveEntries(0, 1, 4, false), zbs::kRange);
  EXPECT_EQ(block.MoveEntries(0, 1, 0x7FFFFFFE, false), zbs::kBadArgument);
  // Sorting goes back to the order values given to Build, 1 to 4, and so undoes both moves.
  block.SortByOrder();
  EXPECT_EQ(ListedNames(block), (std::vector<std::string>{"A", "B", "C", "D"}));
  // A was set to category 1 above; the reset brings back the 3 that came from its form.
  block.ResetCategories();
  ASSERT_EQ(block.GetListedEntry(0, &e), 0);
  EXPECT_EQ(e->category, 3u);
}

TEST(OutlineBlock, MergeKeepsUserOrderAndCategories) {
  zouOutlineFormSet set{"S", {}};
  const std::vector<zouOutlineFormInfo> oldForms = {Form("A", 1, true, 3), Form("B", 2, true, 3),
                                                    Form("C", 3, true, 3)};
  std::vector<zouOutlineFormInfo> newForms = oldForms;
  newForms.push_back(Form("N", 4, true, 3));  // a form the library gained

  // An unchanged older block leaves the rebuilt one exactly as built.
  zouOutlineBlock unchanged(&set), fresh(&set), reference(&set);
  ASSERT_EQ(unchanged.Build(1, 0, oldForms), 0);
  ASSERT_EQ(fresh.Build(1, 1, newForms), 0);
  ASSERT_EQ(reference.Build(1, 1, newForms), 0);
  ASSERT_EQ(fresh.Merge(unchanged), 0);
  // Comparing the written bytes covers everything Write puts out, so a changed field would show up
  // even if the names still matched.
  EXPECT_EQ(Bytes(fresh), Bytes(reference));

  // The user put C first and made B category 4.
  zouOutlineBlock older(&set);
  ASSERT_EQ(older.Build(1, 0, oldForms), 0);
  ASSERT_EQ(older.MoveEntries(2, 1, 2, true), 0);
  // Index 2 means B only because C has already moved to the front, giving C, A, B. Before the move
  // the same call would have changed C.
  ASSERT_EQ(older.SetCategory(4, 2), 0);
  zouOutlineBlock merged(&set);
  ASSERT_EQ(merged.Build(1, 1, newForms), 0);
  ASSERT_EQ(merged.Merge(older), 0);
  // N follows C, the entry before it in the library's order.
  EXPECT_EQ(ListedNames(merged), (std::vector<std::string>{"C", "N", "A", "B"}));
  const zouOutlineEntry* e = nullptr;
  // B now stands at index 3. The new build gave it category 3, so the 4 can only have come from
  // the older block.
  ASSERT_EQ(merged.GetListedEntry(3, &e), 0);
  EXPECT_EQ(e->category, 4u);
  ASSERT_EQ(merged.GetListedEntry(1, &e), 0);
  EXPECT_TRUE(e->flags & zouOutlineEntry::kNewMark);
  // ClearMarks works on the entries in place, so e still points to N and shows the cleared flag
  // without being fetched again.
  merged.ClearMarks();
  EXPECT_FALSE(e->flags & zouOutlineEntry::kNewMark);
}

}  // namespace
