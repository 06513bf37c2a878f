/*
 * Checks the object array by building small arrays, changing them and comparing the outcome. Items
 * makes the Keyed objects, and Keys and Tags flatten an array to its keys or letters, so that one
 * line checks both content and order. Sorted mode runs through most of the tests: Sort switches it
 * on, Add then picks the position by comparison, and some operations bypass or end it. Failures
 * are reported as null or a status, and the tests also check what the array holds after them.
 */
#include "foundation/zbsPtrArray.h"

#include "collection_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace collection_test;

TEST(ObArray, IndexesOutOfRangeGiveNullOrStatus5) {
  Items items;
  zbsObArray a;
  EXPECT_EQ(a.GetAt(0), nullptr);
  EXPECT_EQ(a.RemoveAt(0), nullptr);
  EXPECT_EQ(a.RemoveFirst(), nullptr);
  const std::vector<Keyed*> letters = items.Letters("AB");
  for (Keyed* k : letters) (void)a.Add(k);
  // With two items, 2 is the first index past the end. 100000 does not even fit in 16 bits, so it
  // must be refused and not cut down to a smaller index.
  for (int bad : {-1, 2, 65535, 100000}) {
    EXPECT_EQ(a.GetAt(bad), nullptr) << bad;
    EXPECT_EQ(a.RemoveAt(bad), nullptr) << bad;
    EXPECT_EQ(a.Swap(0, bad), zbs::kRange) << bad;
  }
  EXPECT_EQ(a.InsertAt(3, items.Make(9)), zbs::kRange);
  EXPECT_EQ(Tags(a), "AB");
  EXPECT_EQ(a.RemoveFirst(), letters[0]);
  EXPECT_EQ(a.RemoveLast(), letters[1]);
  EXPECT_EQ(a.GetCount(), 0);
}

TEST(ObArray, InitialCapacityIsAtLeastOne) {
  Items items;
  // The initial capacity 0 is raised to 1, and the second item then grows the storage by the step:
  // 1 + 3 = 4.
  zbsObArray a(0, 3);
  (void)a.Add(items.Make(1));
  EXPECT_EQ(a.GetCapacity(), 1);
  (void)a.Add(items.Make(2));
  EXPECT_EQ(a.GetCapacity(), 4);
}

TEST(ObArray, OrdersByItemCompareWithoutAComparator) {
  Items items;
  zbsObArray a;
  for (int k : {4, 1, 3}) (void)a.Add(items.Make(k));
  ASSERT_EQ(a.Sort(), zbs::kOk);
  (void)a.Add(items.Make(2));
  (void)a.Prepend(items.Make(0));
  EXPECT_EQ(Keys(a), (std::vector<int>{0, 1, 2, 3, 4}));
  // The probe is never in the array. It only carries a key, so Find and Remove return the stored
  // item that compares equal to it.
  Keyed probe(3);
  EXPECT_EQ(AsKeyed(a.Find(&probe))->key, 3);
  EXPECT_EQ(AsKeyed(a.Remove(&probe))->key, 3);
  EXPECT_FALSE(a.Contains(&probe));
}

TEST(ObArray, AppendIgnoresSortedModeAndSwapLeavesIt) {
  Items items;
  zbsObArray a(4, 4, ByKey);
  for (int k : {1, 5}) (void)a.Add(items.Make(k));
  (void)a.Sort();
  (void)a.Append(items.Make(3));
  EXPECT_EQ(Keys(a), (std::vector<int>{1, 5, 3}));
  // IsSorted reports the mode and not the actual order: 3 sits behind 5 here and the answer is
  // still true.
  EXPECT_TRUE(a.IsSorted());

  (void)a.Swap(1, 2);
  EXPECT_EQ(Keys(a), (std::vector<int>{1, 3, 5}));
  // The swap happened to restore ascending order, yet it ends sorted mode whatever the result.
  EXPECT_FALSE(a.IsSorted());
  (void)a.Add(items.Make(2));  // appended now
  EXPECT_EQ(Keys(a), (std::vector<int>{1, 3, 5, 2}));
}

TEST(ObArray, AddAllInsertsInOrderWhenSortedAndRefusesNullThere) {
  Items items;
  zbsObArray source;
  for (int k : {6, 2, 4}) (void)source.Append(items.Make(k));

  zbsObArray unsorted;
  EXPECT_EQ(unsorted.AddAll(source), zbs::kOk);
  EXPECT_EQ(Keys(unsorted), (std::vector<int>{6, 2, 4}));

  zbsObArray sorted(1, 1, ByKey);
  (void)sorted.Sort();
  EXPECT_EQ(sorted.AddAll(source), zbs::kOk);
  EXPECT_EQ(Keys(sorted), (std::vector<int>{2, 4, 6}));

  (void)source.Append(nullptr);
  (void)source.Append(items.Make(1));
  EXPECT_EQ(sorted.AddAll(source), zbs::kNullItem);
  EXPECT_EQ(sorted.GetCount(), 6);  // the three before the null went in
  // Appending needs no comparison, so the null and the item behind it go in too: 3 + 5 = 8.
  EXPECT_EQ(unsorted.AddAll(source), zbs::kOk);
  EXPECT_EQ(unsorted.GetCount(), 8);
}

TEST(ObArray, NullItemsStopComparisonsWithTheNullItemStatus) {
  Items items;
  zbsObArray a;
  (void)a.Append(items.Make(3));
  (void)a.Append(nullptr);
  (void)a.Append(items.Make(1));
  EXPECT_EQ(a.Sort(), zbs::kNullItem);
  EXPECT_FALSE(a.IsSorted());
  EXPECT_EQ(a.GetAt(0), static_cast<zbsObject*>(&items.owned[0]));  // unchanged

  Keyed probe(1);
  // An item with key 1 exists at index 2, but the scan ends at the null at index 1 before reaching
  // it.
  EXPECT_EQ(a.Find(&probe), nullptr);
  EXPECT_EQ(a.CountMatches(&probe), 0);
  EXPECT_FALSE(a.IsInOrder());
  auto count = [](void*, void* value) -> int {
    ++*static_cast<int*>(value);
    return 0;
  };
  int visited = 0;
  EXPECT_EQ(a.ForEach(count, &visited), zbs::kNullItem);
  EXPECT_EQ(visited, 1);

  zbsObArray sorted;
  (void)sorted.Sort();
  // Null is refused even in an empty sorted array, where there is nothing to compare it with.
  EXPECT_EQ(sorted.Add(nullptr), zbs::kNullItem);
  EXPECT_EQ(sorted.GetCount(), 0);
}

TEST(ObArray, FindRangeGivesTheWholeRunOfEqualItems) {
  Items items;
  zbsObArray a(8, 8, ByKey);
  for (int k : {2, 1, 2, 3, 2, 2, 5}) (void)a.Add(items.Make(k));
  // The 9s are there to be overwritten: the outputs must become 0 even when the call is refused
  // for an unsorted array.
  std::uint16_t first = 9, count = 9;
  Keyed two(2), four(4), nine(9);
  EXPECT_EQ(a.FindRange(nullptr, &two, &first, &count), zbs::kNotSupported);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(count, 0);

  (void)a.Sort();
  struct Case {
    const Keyed* key;
    std::uint16_t first, count;
  };
  // The sorted keys are 1, 2, 2, 2, 2, 3, 5, so the run of 2 starts at index 1 and has 4 items. A
  // missing key is no error; only the count of 0 tells.
  for (const Case& c : {Case{&two, 1, 4}, Case{&four, 0, 0}, Case{&nine, 0, 0}}) {
    EXPECT_EQ(a.FindRange(nullptr, c.key, &first, &count), zbs::kOk);
    EXPECT_EQ(first, c.first) << c.key->key;
    EXPECT_EQ(count, c.count) << c.key->key;
  }
  EXPECT_EQ(a.CountMatches(&two), 4);

  int modulus = 2;
  zbsObArray mod(8, 8, ByKeyModulo, &modulus);
  for (int k : {2, 1, 4, 3}) (void)mod.Add(items.Make(k));
  (void)mod.Sort();
  // Under modulus 2 the even keys 2 and 4 sort first, and 6 has the same remainder 0, so it
  // matches both.
  Keyed six(6);
  EXPECT_EQ(mod.FindRange(nullptr, &six, &first, &count), zbs::kOk);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(count, 2);
}

TEST(ObArray, DeleteAllDestroysFromTheLastToTheFirstSkippingNull) {
  std::string log;
  zbsObArray a;
  (void)a.Append(new Keyed(1, 'a', &log));
  (void)a.Append(nullptr);
  (void)a.Append(new Keyed(2, 'b', &log));
  (void)a.Append(new Keyed(3, 'c', &log));
  a.DeleteAll();
  EXPECT_EQ(log, "cba");
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(a.GetCapacity(), 0);

  Keyed stays(4, 'd', &log);
  {
    zbsObArray borrowed;
    (void)borrowed.Append(&stays);
    borrowed.RemoveAll();
    (void)borrowed.Append(&stays);
  }
  EXPECT_EQ(log, "cba");  // neither RemoveAll nor the destructor deletes
}
