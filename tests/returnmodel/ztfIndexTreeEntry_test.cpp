/*
 * Checks index tree entries mainly through their file record: an entry is filled and written to a
 * file in a temporary directory, and its bytes are compared, damaged or read back into a fresh
 * entry. A record stores the numbers of its items rather than the items, so reading needs an item
 * list in which a number is an item's position. The other tests cover allocation, the copying of
 * item names and the ordering of entries by number.
 */
#include "returnmodel/index/ztfIndexTreeEntry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"
#include "foundation/zbsFile.h"

using testsupport::TempDir;

namespace {

// Items numbered by their index, as the index file stores them.
struct ItemList {
  explicit ItemList(const std::vector<const char*>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      items.push_back(std::make_unique<ztfIndexItem>(static_cast<std::uint16_t>(i), names[i]));
      EXPECT_EQ(array.Add(items.back().get()), 0);
    }
  }
  ztfIndexItem* at(std::size_t i) { return items[i].get(); }
  // Owns the items, while entries refer to them by pointer. The tests declare the list before the
  // entries, so it is destroyed after them.
  std::vector<std::unique_ptr<ztfIndexItem>> items;
  zbsObArray array;
};

struct EntryDeleter {
  void operator()(ztfIndexTreeEntry* e) const { delete e; }
};
using EntryPtr = std::unique_ptr<ztfIndexTreeEntry, EntryDeleter>;

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
EntryPtr NewEntry() {
  zbsStatus st = 0;
  EntryPtr entry(ztfIndexTreeEntry::Allocate(&st));
  EXPECT_EQ(st, 0);
  return entry;
}

std::string WriteToFile(const TempDir& dir, const ztfIndexTreeEntry& entry, zbsStatus* status) {
  zbsStatus st = 0;
  zbsFile file(&st, (dir / "entry.bin").c_str());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(file.Open(zbsFile::kCreate, true), 0);
  *status = entry.WriteRecord(&file);
  // Closed before the bytes are read back by name, so that the whole record is in the file.
  EXPECT_EQ(file.Close(), 0);
  return dir.Read("entry.bin");
}

zbsStatus ReadFromBytes(const TempDir& dir, const std::string& bytes, ztfIndexTreeEntry* entry,
                        const zbsObArray* items) {
  dir.Write("in.bin", bytes);
  zbsStatus st = 0;
  zbsFile file(&st, (dir / "in.bin").c_str());
  EXPECT_EQ(file.Open(zbsFile::kRead, true), 0);
  return entry->ReadRecord(&file, items);
}

TEST(IndexTreeEntry, EntriesComeFromTheClassPool) {
  EntryPtr entry = NewEntry();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetOwnerPool(), &ztfIndexTreeEntry::GetClassPool());
  EXPECT_GE(ztfIndexTreeEntry::GetClassPool().GetBlockSize(), ztfIndexTreeEntry::kPoolBlockSize);
  EXPECT_STREQ(entry->GetFirstText().GetText(), "");
  EXPECT_EQ(entry->GetItemCount(), 0);
}

TEST(IndexTreeEntry, EmptyTextsAreALengthOfOneAndAZero) {
  TempDir dir;
  EntryPtr entry = NewEntry();
  entry->SetDepth(3);
  entry->SetNumber(0x0102);
  // Starts as a nonzero value, so that 0 afterwards can only come from the write.
  zbsStatus st = 1;
  const std::string bytes = WriteToFile(dir, *entry, &st);
  EXPECT_EQ(st, 0);
  // The record is first text, second text, depth in one byte, number, third text and item count,
  // with 16-bit values low byte first. A text is its length, counting the closing zero, and then
  // its characters. That makes 3 + 3 + 1 + 2 + 3 + 2 = 14 bytes; the size is given because the
  // literal contains zeros.
  const std::string expected("\x01\x00\x00" "\x01\x00\x00" "\x03" "\x02\x01" "\x01\x00\x00" "\x00\x00", 14);
  EXPECT_EQ(bytes, expected);
}

TEST(IndexTreeEntry, RecordRoundTripRestoresTextsDepthNumberAndItemsByIndex) {
  TempDir dir;
  ItemList items({"F1040", "SCHA", "SCHB", "W2"});
  EntryPtr entry = NewEntry();
  ASSERT_EQ(entry->SetFirstText("Income"), 0);
  ASSERT_EQ(entry->SetSecondText("Wages"), 0);
  ASSERT_EQ(entry->SetThirdText("W-2 forms"), 0);
  entry->SetDepth(2);
  entry->SetNumber(17);
  // Added out of order: the entry keeps its items sorted by number.
  ASSERT_EQ(entry->AddItem(items.at(3)), 0);
  ASSERT_EQ(entry->AddItem(items.at(1)), 0);
  // The refused null adds nothing: the record written below counts two items.
  EXPECT_EQ(entry->AddItem(nullptr), zbs::kNullItem);

  zbsStatus st = 1;
  const std::string bytes = WriteToFile(dir, *entry, &st);
  ASSERT_EQ(st, 0);
  // ... count 2, then the numbers 1 and 3 little-endian.
  EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\x02\x00\x01\x00\x03\x00", 6));

  EntryPtr back = NewEntry();
  ASSERT_EQ(ReadFromBytes(dir, bytes, back.get(), &items.array), 0);
  EXPECT_STREQ(back->GetFirstText().GetText(), "Income");
  EXPECT_STREQ(back->GetSecondText().GetText(), "Wages");
  EXPECT_STREQ(back->GetThirdText().GetText(), "W-2 forms");
  EXPECT_EQ(back->GetDepth(), 2);
  EXPECT_EQ(back->GetNumber(), 17);
  ASSERT_EQ(back->GetItemCount(), 2);
  // Compares pointers: reading finds the items of the given list by number and makes no copies of
  // them.
  EXPECT_EQ(back->GetItem(0), items.at(1));
  EXPECT_EQ(back->GetItem(1), items.at(3));
}

TEST(IndexTreeEntry, MalformedRecordsAreRefused) {
  TempDir dir;
  ItemList items({"A", "B"});
  EntryPtr entry = NewEntry();
  ASSERT_EQ(entry->SetFirstText("x"), 0);
  ASSERT_EQ(entry->AddItem(items.at(1)), 0);
  zbsStatus st = 1;
  // The valid record has 17 bytes. It begins 02 00 'x' 00 for the first text and ends with the
  // count 01 00 and the item number 01 00; the cases below damage it at these places.
  const std::string good = WriteToFile(dir, *entry, &st);
  ASSERT_EQ(st, 0);

  struct Case {
    const char* what;
    std::string bytes;
    zbsStatus expected;
  };
  std::string badIndex = good;
  // The second byte from the end is the low byte of the last item number, so 1 becomes 9. The
  // record is still well formed, which is why this case answers kNotFound and not kReadFailed.
  badIndex[badIndex.size() - 2] = 9;  // item number 9 of a two-item list
  std::string noTerminator = good;
  noTerminator[3] = 'y';  // the first text's zero byte
  const Case cases[] = {
      {"cut inside a text", good.substr(0, 3), zbs::kReadFailed},
      {"cut before the item numbers", good.substr(0, good.size() - 2), zbs::kReadFailed},
      {"text length beyond the buffer", std::string("\x01\x01", 2) + std::string(257, 'a'), zbs::kReadFailed},
      {"text length zero", std::string("\x00\x00", 2) + good.substr(4), zbs::kReadFailed},
      {"text without its terminator", noTerminator, zbs::kReadFailed},
      {"item number outside the item list", badIndex, zbs::kNotFound},
  };
  for (const Case& c : cases) {
    // A fresh entry for each case, so that nothing left by a refused record can affect the next
    // one.
    EntryPtr back = NewEntry();
    EXPECT_EQ(ReadFromBytes(dir, c.bytes, back.get(), &items.array), c.expected) << c.what;
  }
}

TEST(IndexTreeEntry, CopyItemNamesReplacesTheListInItemOrder) {
  ItemList items({"F1040", "SCHA", "SCHB"});
  EntryPtr entry = NewEntry();
  // Added as 2, 1, 0, so the ascending names below come from the entry's own order and not from
  // the order of the calls.
  for (int i = 2; i >= 0; --i) ASSERT_EQ(entry->AddItem(items.at(static_cast<std::size_t>(i))), 0);

  zbsPtrArray names;
  (void)names.Add(new zbsId8("OLD"));
  // The array already holds "OLD"; a count of 3 afterwards shows that the names replace the
  // contents and are not appended.
  ASSERT_EQ(entry->CopyItemNames(&names), 0);
  ASSERT_EQ(names.GetCount(), 3);
  const char* expected[] = {"F1040", "SCHA", "SCHB"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(*static_cast<zbsId8*>(names.GetAt(i)), zbsId8(expected[i])) << i;
  }
  EXPECT_TRUE(entry->HasItemNamed(zbsId8("SCHA")));
  EXPECT_FALSE(entry->HasItemNamed(zbsId8("W2")));
  // The names are zbsId8 objects that belong to the array's user, who has to delete them.
  names.DeleteAll();
}

TEST(IndexTreeEntry, CompareNumbersOrdersBySixteenBitDifference) {
  EntryPtr a = NewEntry();
  EntryPtr b = NewEntry();
  a->SetNumber(5);
  b->SetNumber(9);
  const zbsObject* pa = a.get();
  const zbsObject* pb = b.get();
  EXPECT_LT(ztfIndexTreeEntry::CompareNumbers(pa, pb, nullptr), 0);
  EXPECT_GT(ztfIndexTreeEntry::CompareNumbers(pb, pa, nullptr), 0);
  b->SetNumber(5);
  EXPECT_EQ(a->Compare(b.get()), 0);

  zbsObArray sorted(5, 5, ztfIndexTreeEntry::CompareNumbers);
  (void)sorted.Sort();
  // Changed before the insertion, because InsertSorted places an entry by the number it has at
  // that moment. With 1 against 5, b goes in front of a although it is added second.
  b->SetNumber(1);
  ASSERT_EQ(sorted.InsertSorted(a.get()), 0);
  ASSERT_EQ(sorted.InsertSorted(b.get()), 0);
  EXPECT_EQ(sorted.GetAt(0), pb);
}

}  // namespace
