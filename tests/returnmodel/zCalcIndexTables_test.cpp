// The name and dependency tables of a form set's index file: lookups, and
// their stored form against hand-worked bytes.
#include "returnmodel/index/zCalcIndexTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/memstream.h"

namespace {

using Key = zCalcDependencyIndex::Key;

// Takes the write step as a function so that both table types can share it; a failed write is
// reported as a test failure, but the bytes gathered so far are still returned.
memstream::Bytes Written(const std::function<zbsStatus(zbsStream*)>& write) {
  memstream::Out out;
  EXPECT_EQ(write(&out), 0);
  return out.Data();
}

TEST(NameIndex, NamesAreFoundInAnyCaseAndStoredAsWorkedOut) {
  zCalcNameIndex index;
  ASSERT_EQ(index.Add("wages", 2, 1, 2, 3), 0);
  ASSERT_EQ(index.Add("Alpha", 4, 7, 0, 0), 0);
  // The tables are sorted before they are written because Read refuses entries that are not in
  // name order.
  index.Sort();
  std::uint8_t kind = 9;
  std::uint16_t a = 9, b = 9, c = 9;
  EXPECT_EQ(index.Lookup("WaGeS", &kind, &a, &b, &c), 1);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(c, 3);
  // A miss returns 0 and also clears the outputs, so values left by the hit above cannot pass for
  // an answer.
  EXPECT_EQ(index.Lookup("none", &kind, &a, &b, &c), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(a, 0);

  const memstream::Bytes bytes = Written([&](zbsStream* s) { return index.Write(s); });
  // A four-byte blob length, the blob, a two-byte count, then nine bytes per entry: name offset,
  // one-byte kind and three two-byte values, high byte first. The blob keeps the order of adding
  // and only the entries are sorted, so ALPHA comes first with offset 6, just past WAGES and its
  // zero.
  const memstream::Bytes expected = {0, 0, 0, 12, 'W', 'A', 'G', 'E', 'S', 0, 'A', 'L', 'P', 'H', 'A', 0,
                                     0, 2,                      // entries, sorted by name
                                     0, 6, 4, 0, 7, 0, 0, 0, 0,  // ALPHA
                                     0, 0, 2, 0, 1, 0, 2, 0, 3};  // WAGES
  EXPECT_EQ(bytes, expected);
  zCalcNameIndex read;
  memstream::In in(bytes);
  ASSERT_EQ(read.Read(&in), 0);
  EXPECT_EQ(read.Lookup("alpha", &kind, &a, &b, &c), 1);
  EXPECT_EQ(a, 7);
}

TEST(NameIndex, FullBlobRefusesTheNameAndKeepsItsContents) {
  zCalcNameIndex index;
  const std::string name(999, 'N');
  zbsStatus st = 0;
  // Counts accepted names only, since the refused one ends the loop; equality with GetCount below
  // means the refusal left no entry behind.
  int added = 0;
  while ((st = index.Add(name + std::to_string(added), 2, 0, 0, 0)) == 0) ++added;
  EXPECT_EQ(st, ztf::kNameBlobFull);
  EXPECT_EQ(index.GetCount(), static_cast<std::size_t>(added));
  EXPECT_LE(index.GetBlobSize(), zCalcNameIndex::kMaxBlob);
}

TEST(NameIndex, StoredTablesThatDoNotHoldTogetherAreRefused) {
  // Each table breaks one rule. The lengths are 65536 for the first blob and 2 for the third,
  // whose entry offset of 2 is the first one outside; in the last, offsets 0 and 2 name B before
  // A.
  const struct {
    const char* name;
    memstream::Bytes bytes;
  } cases[] = {
      {"blob over the limit", {0, 1, 0, 0}},
      {"name not terminated", {0, 0, 0, 2, 'A', 'B', 0, 0}},
      {"offset past the blob", {0, 0, 0, 2, 'A', 0, 0, 1, 0, 2, 1, 0, 0, 0, 0, 0, 0}},
      {"entries out of order", {0, 0, 0, 4, 'B', 0, 'A', 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    zCalcNameIndex index;
    memstream::In in(c.bytes);
    EXPECT_EQ(index.Read(&in), zbs::kCorrupt) << c.name;
    EXPECT_EQ(index.GetCount(), 0u) << c.name;
  }
  zCalcNameIndex index;
  memstream::In cut(memstream::Bytes{0, 0, 0, 4, 'A'});
  EXPECT_NE(index.Read(&cut), 0);
}

TEST(DependencyIndex, ValuesStayReachableAsKeysAndNamesAreAddedAndSorted) {
  zCalcDependencyIndex index;
  const Key k1 = zCalcDependencyIndex::MakeKey("KEYB"), k2 = zCalcDependencyIndex::MakeKey("KEYA");
  ASSERT_EQ(index.Set(0, "form1", k1, 10), 0);
  ASSERT_EQ(index.Set(0, "FORM0", k2, 20), 0);  // a new key and a new name
  ASSERT_EQ(index.Set(1, "other", k1, 30), 0);
  ASSERT_EQ(index.Set(3, "", k2, 40), 0);
  // Kind 2 is refused, while kind 3 holds one value per key and takes no notice of the name.
  EXPECT_EQ(index.Set(2, "x", k1, 1), ztf::kIndexKindUnknown);
  index.Sort();
  std::uint16_t value = 0;
  EXPECT_EQ(index.Lookup(0, k1, "Form1", &value), 1);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(index.Lookup(0, k2, "form0", &value), 1);
  EXPECT_EQ(value, 20);
  EXPECT_EQ(index.Lookup(0, k1, "form0", &value), 0);  // a cell never set
  EXPECT_EQ(value, kNoIndexEntry);
  EXPECT_EQ(index.Lookup(1, k1, "OTHER", &value), 1);
  EXPECT_EQ(value, 30);
  EXPECT_EQ(index.Lookup(3, k2, "ignored", &value), 1);
  EXPECT_EQ(value, 40);
  EXPECT_EQ(index.Lookup(3, k1, "", &value), 0);
  EXPECT_EQ(index.Lookup(2, k1, "", &value), 0);

  const memstream::Bytes bytes = Written([&](zbsStream* s) { return index.Write(s); });
  // Keys are padded with zeros to eight bytes. A matrix has keys times names cells, here 2 x 2 =
  // 4, and a cell never set is stored as 0xFFFF.
  const memstream::Bytes expected = {
      0, 2, 'K', 'E', 'Y', 'A', 0, 0, 0, 0, 'K', 'E', 'Y', 'B', 0, 0, 0, 0,  // keys, sorted
      0, 2, 0, 5, 'F', 'O', 'R', 'M', '0', 0, 5, 'F', 'O', 'R', 'M', '1',    // list 0
      0, 1, 0, 5, 'O', 'T', 'H', 'E', 'R',                                   // list 1
      0, 0, 0, 4, 0, 20, 0xFF, 0xFF, 0xFF, 0xFF, 0, 10,                      // matrix 0, row by key
      0, 0, 0, 2, 0xFF, 0xFF, 0, 30,                                         // matrix 1
      0, 0, 0, 2, 0, 40, 0xFF, 0xFF};                                        // key vector
  EXPECT_EQ(bytes, expected);
  zCalcDependencyIndex read;
  memstream::In in(bytes);
  ASSERT_EQ(read.Read(&in), 0);
  EXPECT_EQ(read.Lookup(0, k1, "FORM1", &value), 1);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(read.Lookup(1, k1, "OTHER", &value), 1);
  EXPECT_EQ(value, 30);

  // A cell count that does not match the lists, and keys out of order.
  memstream::Bytes wrongCount = bytes;
  // Matrix 0's cell count fills bytes 43 to 46, so this turns 4 into 0x00050004, which 2 keys and
  // 2 names cannot give.
  wrongCount[44] = 5;
  memstream::In bad(wrongCount);
  EXPECT_EQ(read.Read(&bad), zbs::kCorrupt);
  EXPECT_EQ(read.GetKeyCount(), 0u);
  memstream::Bytes swapped = bytes;
  // Exchanges the A and B that end the two key names, so KEYB is stored before KEYA.
  std::swap(swapped[5], swapped[13]);
  memstream::In unordered(swapped);
  EXPECT_EQ(read.Read(&unordered), zbs::kCorrupt);
  // Every proper prefix must fail, the empty one included, wherever the cut falls.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    memstream::In part(memstream::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_NE(read.Read(&part), 0) << "cut at " << cut;
  }
}

}  // namespace
