/*
 * Checks the general pointer array, whose items are either plain pointers or, when the first
 * constructor argument is true, objects with their own Compare and destructor. Adding appends
 * until Sort switches on sorted mode; from then on positions come from a binary search, and
 * lookups use the same search instead of a scan. Changing the comparator ends that mode. The tests
 * cover growth and limits, index checks, ordering, moving, copying and visiting, and they follow
 * who frees the items, since removal and destruction leave that to the caller.
 */
#include "foundation/zbsPtrArray.h"

#include "collection_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace collection_test;

namespace {

// Only sets the comparator. The array is not in sorted mode until Sort is called, even if it is
// still empty.
zbsPtrArray SortedByKey() { return zbsPtrArray(false, 0, 1, ByKey); }

// A failed ASSERT_EQ leaves only this helper, so the calling test goes on after it.
void AddAll(zbsPtrArray& a, const std::vector<Keyed*>& items) {
  for (Keyed* k : items) ASSERT_EQ(a.Add(k), zbs::kOk);
}

}  // namespace

TEST(PtrArray, GrowsFromInitialCapacityByStepAndSetCapacityKeepsItsFloor) {
  Items items;
  // Starts with no storage and grows by 4: the first item makes room for 4, the fifth for 8.
  zbsPtrArray a(false, 0, 4);
  EXPECT_EQ(a.GetCapacity(), 0);
  (void)a.Add(items.Make(1));
  EXPECT_EQ(a.GetCapacity(), 4);
  for (int i = 2; i <= 4; ++i) (void)a.Add(items.Make(i));
  EXPECT_EQ(a.GetCapacity(), 4);
  (void)a.Add(items.Make(5));
  EXPECT_EQ(a.GetCapacity(), 8);

  // Starts at 3 and grows by 2, so the fourth item brings the capacity to 5.
  zbsPtrArray b(false, 3, 2);
  for (int i = 0; i < 4; ++i) (void)b.Add(items.Make(i));
  EXPECT_EQ(b.GetCapacity(), 5);
  EXPECT_EQ(b.SetCapacity(1), zbs::kOk);  // floor: the count (4) beats the initial capacity (3)
  EXPECT_EQ(b.GetCapacity(), 4);
  EXPECT_EQ(b.SetCapacity(20), zbs::kOk);
  EXPECT_EQ(b.GetCapacity(), 20);
  EXPECT_EQ(Keys(b), (std::vector<int>{0, 1, 2, 3}));

  b.Clear();  // keeps the storage
  EXPECT_EQ(b.GetCount(), 0);
  EXPECT_EQ(b.GetCapacity(), 20);
  b.RemoveAll();  // frees it; the next insertion starts over at the initial capacity
  EXPECT_EQ(b.GetCapacity(), 0);
  (void)b.Add(items.Make(9));
  EXPECT_EQ(b.GetCapacity(), 3);
}

TEST(PtrArray, HoldsAtMost65535Items) {
  // Steps of 1000 reach 65000, and the next would give 66000, so the capacity is cut to the limit
  // of 65535 instead.
  zbsPtrArray a(false, 0, 1000);
  int dummy = 0;
  for (int i = 0; i < 65535; ++i) ASSERT_EQ(a.Add(&dummy), zbs::kOk);
  EXPECT_EQ(a.GetCapacity(), 65535);
  // The refused item leaves the count alone; a 16-bit count would wrap to 0 here.
  EXPECT_EQ(a.Add(&dummy), zbs::kCapacity);
  EXPECT_EQ(a.GetCount(), 65535);
  EXPECT_EQ(a.GetAt(65534), &dummy);
}

TEST(PtrArray, IndexesOutOfRangeAreRefused) {
  Items items;
  zbsPtrArray a;
  EXPECT_EQ(a.GetAt(0), nullptr);  // no storage yet
  EXPECT_EQ(a.RemoveFirst(), nullptr);
  EXPECT_EQ(a.RemoveLast(), nullptr);
  AddAll(a, items.Letters("ABC"));
  for (int bad : {-1, 3, 70000}) {
    EXPECT_EQ(a.GetAt(bad), nullptr) << bad;
    EXPECT_EQ(a.RemoveAt(bad), nullptr) << bad;
    EXPECT_EQ(a.SetAt(bad, items.Make(9)), zbs::kRange) << bad;
  }
  EXPECT_EQ(a.InsertAt(4, items.Make(9)), zbs::kRange);
  EXPECT_EQ(a.InsertAt(-1, items.Make(9)), zbs::kRange);
  // An index equal to the count is valid and appends; one more would leave a gap and is refused
  // above.
  EXPECT_EQ(a.InsertAt(3, items.Make(3, 'D')), zbs::kOk);
  EXPECT_EQ(a.Prepend(items.Make(4, 'Z')), zbs::kOk);
  EXPECT_EQ(Tags(a), "ZABCD");
}

// The search position of a new item in a sorted array: after smaller items,
// and in front of whichever equal item the halving met first.
TEST(PtrArray, SortedInsertionGoesToTheBinarySearchPosition) {
  struct Case {
    std::vector<int> keys;
    int key;
    int expectedIndex;
  };
  // The search halves between inclusive bounds and stops at the first equal item. For {2, 2, 2, 2}
  // it probes (0 + 3) / 2 = 1 and inserts there; for {1, 2, 2, 2, 2, 9} it probes (0 + 5) / 2 = 2.
  // With no equal item it ends behind the smaller ones: 5 into {2, 4, 6} passes 4, stops before 6
  // and gives 2.
  const Case cases[] = {
      {{}, 5, 0},            // empty array
      {{2, 4, 6}, 1, 0},     // before the first
      {{2, 4, 6}, 7, 3},     // after the last
      {{2, 4, 6}, 5, 2},     // between
      {{1, 2, 3}, 2, 1},     // in front of the equal item met at the middle
      {{2, 2, 2, 2}, 2, 1},  // the first probe (index 1) is equal
      {{1, 2, 2, 2, 2, 9}, 2, 2},
  };
  for (const Case& c : cases) {
    Items items;
    zbsPtrArray a = SortedByKey();
    (void)a.Sort();
    // The array was sorted while empty, so these items already go through the search as well.
    for (int k : c.keys) (void)a.Add(items.Make(k, 'o'));
    Keyed* added = items.Make(c.key, 'N');
    ASSERT_EQ(a.Add(added), zbs::kOk);
    ASSERT_EQ(a.GetCount(), c.keys.size() + 1);
    // Compares pointers and not keys, because equal keys would hide a wrong position.
    EXPECT_EQ(a.GetAt(c.expectedIndex), added) << "key " << c.key << " into " << c.keys.size() << " items";
    EXPECT_TRUE(a.IsInOrder());
  }
}

TEST(PtrArray, SortedModeOverridesPositionsUntilTheComparatorChanges) {
  Items items;
  zbsPtrArray a = SortedByKey();
  for (int k : {5, 1, 4}) (void)a.Add(items.Make(k));
  EXPECT_EQ(Keys(a), (std::vector<int>{5, 1, 4}));  // unsorted: appended
  EXPECT_EQ(a.Sort(), zbs::kOk);
  EXPECT_TRUE(a.IsSorted());
  EXPECT_EQ(Keys(a), (std::vector<int>{1, 4, 5}));

  (void)a.InsertAt(0, items.Make(3));  // index ignored
  (void)a.Prepend(items.Make(9));
  (void)a.InsertSorted(items.Make(0));
  // The requested positions have no effect: 3 was meant for index 0 and lands between 1 and 4, and
  // the prepended 9 ends up last.
  EXPECT_EQ(Keys(a), (std::vector<int>{0, 1, 3, 4, 5, 9}));

  (void)a.SetAt(0, items.Make(7));  // a sorted array is re-sorted after a replacement
  // The 7 replaced the 0 at index 0 and then moved to index 4.
  EXPECT_EQ(Keys(a), (std::vector<int>{1, 3, 4, 5, 7, 9}));

  a.SetComparator(ByKeyDescending);
  // The items stay where they are, but their order means nothing to the new comparator, so
  // searches may not rely on it until the next Sort.
  EXPECT_FALSE(a.IsSorted());
  (void)a.Add(items.Make(2));  // appended
  EXPECT_EQ(Keys(a), (std::vector<int>{1, 3, 4, 5, 7, 9, 2}));
  (void)a.Sort();
  EXPECT_EQ(Keys(a), (std::vector<int>{9, 7, 5, 4, 3, 2, 1}));
  EXPECT_EQ(a.GetComparator(), &ByKeyDescending);
}

TEST(PtrArray, LookupsBySearchWhenSortedAndByScanOtherwise) {
  Items items;
  for (bool sorted : {false, true}) {
    zbsPtrArray a = SortedByKey();
    for (int k : {2, 3, 1, 2, 2}) (void)a.Add(items.Make(k));
    if (sorted) (void)a.Sort();
    Keyed two(2), four(4);
    EXPECT_EQ(a.CountMatches(&two), 3) << sorted;
    EXPECT_EQ(a.CountMatches(&four), 0) << sorted;
    EXPECT_EQ(AsKeyed(a.Find(&two))->key, 2);
    EXPECT_EQ(a.Find(&four), nullptr);
    EXPECT_TRUE(a.Contains(&two));
    EXPECT_FALSE(a.Contains(&four));
    std::uint16_t index = 99;
    EXPECT_EQ(a.FindIndex(&four, &index), 0);
    // A failed lookup leaves the output untouched, so a caller must test the return value before
    // using the index.
    EXPECT_EQ(index, 99);
    ASSERT_EQ(a.FindIndex(&two, &index), 1);
    EXPECT_EQ(AsKeyed(a.GetAt(index))->key, 2);
    // In sorted mode the search may stop at any of the three equal items, so the exact index is
    // checked only for the scan.
    if (!sorted) {
      EXPECT_EQ(index, 0);  // a scan finds the first
    }

    EXPECT_EQ(AsKeyed(a.Remove(&two))->key, 2);
    // Remove takes out one matching item, not the whole run.
    EXPECT_EQ(a.CountMatches(&two), 2);
    EXPECT_EQ(a.Remove(&four), nullptr);
    EXPECT_EQ(a.GetCount(), 4);
  }
}

TEST(PtrArray, FindWithAndCountMatchesTakeTheirOwnFunctionWithTheArraysContext) {
  Items items;
  int modulus = 10;
  // The modulus is stored as context and handed to each comparison function, including one passed
  // for a single call.
  zbsPtrArray a(false, 0, 1, ByKey, &modulus);
  for (int k : {3, 13, 4, 23}) (void)a.Add(items.Make(k));
  Keyed key(33);
  EXPECT_EQ(a.Find(&key), nullptr);
  // 33 % 10 is 3, which matches 3, 13 and 23; the scan returns the first of them.
  EXPECT_EQ(AsKeyed(a.FindWith(&key, ByKeyModulo))->key, 3);
  EXPECT_EQ(a.CountMatches(&key, ByKeyModulo), 3);
}

TEST(PtrArray, PlainItemsOrderByAddressAndObjectItemsByCompare) {
  // Only the addresses matter. They rise with the index, so the sorted array must list the cells
  // in order.
  int cells[4];
  zbsPtrArray plain;
  for (int i : {2, 0, 3, 1}) (void)plain.Add(&cells[i]);
  (void)plain.Sort();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plain.GetAt(i), &cells[i]);
  EXPECT_EQ(plain.GetComparator(), nullptr);
  EXPECT_TRUE(plain.Contains(&cells[3]));

  Items items;
  zbsPtrArray objects(true);
  for (int k : {7, 3, 5}) (void)objects.Add(items.Make(k));
  EXPECT_FALSE(objects.IsInOrder());
  (void)objects.Sort();
  EXPECT_EQ(Keys(objects), (std::vector<int>{3, 5, 7}));
  Keyed probe(5);
  // The result is the stored item, not the probe that was passed in.
  EXPECT_NE(objects.Find(&probe), &probe);
  EXPECT_EQ(AsKeyed(objects.Find(&probe))->key, 5);
  EXPECT_EQ(objects.RemoveItem(&probe), nullptr);  // identity, not equality
  EXPECT_EQ(objects.GetCount(), 3);
}

TEST(PtrArray, MoveRangeShiftsTheItemsPassedOver) {
  struct Case {
    int first, last, offset;
    zbsStatus status;
    const char* result;
  };
  // {1, 2, 2} moves B and C two places right, and the D and E they pass shift left, giving ADEBC.
  // A range is refused if either end would leave the array: {0, 4, 1} would put the last item at
  // 5, {1, 2, -2} the first at -1. Reversed or overlong ranges fail even with offset 0.
  const Case cases[] = {
      {1, 2, 2, zbs::kOk, "ADEBC"},     {3, 4, -3, zbs::kOk, "DEABC"},   {0, 0, 4, zbs::kOk, "BCDEA"},
      {4, 4, -4, zbs::kOk, "EABCD"},    {1, 3, 0, zbs::kOk, "ABCDE"},    {0, 4, 1, zbs::kRange, "ABCDE"},
      {2, 1, 0, zbs::kRange, "ABCDE"},  {0, 5, 0, zbs::kRange, "ABCDE"}, {1, 2, -2, zbs::kRange, "ABCDE"},
      {-1, 0, 1, zbs::kRange, "ABCDE"},
  };
  for (const Case& c : cases) {
    Items items;
    zbsPtrArray a;
    AddAll(a, items.Letters("ABCDE"));
    EXPECT_EQ(a.MoveRange(c.first, c.last, c.offset), c.status) << c.first << "," << c.last << "," << c.offset;
    EXPECT_EQ(Tags(a), c.result) << c.first << "," << c.last << "," << c.offset;
  }

  Items items;
  zbsPtrArray sorted = SortedByKey();
  AddAll(sorted, items.Letters("ABCDE"));
  (void)sorted.Sort();
  EXPECT_EQ(sorted.MoveRange(0, 1, 3), zbs::kOk);
  EXPECT_EQ(Tags(sorted), "ABCDE");  // re-sorted: sorted mode stays valid
}

TEST(PtrArray, SortMatchesAReferenceSortOnLargeAndDegenerateInputs) {
  // The fixed seed makes every run sort the same keys.
  std::mt19937 rng(42);
  std::vector<std::vector<int>> inputs;
  std::vector<int> random(3000);
  // 3000 items share at most 500 different keys, so there are many duplicates.
  for (int& k : random) k = static_cast<int>(rng() % 500);
  inputs.push_back(random);
  std::vector<int> ascending(2000), descending(2000);
  // Ordered, reversed and all-equal inputs are the classic cases in which a simple quicksort
  // becomes slow or recurses deeply.
  for (int i = 0; i < 2000; ++i) ascending[i] = i, descending[i] = 2000 - i;
  inputs.push_back(ascending);
  inputs.push_back(descending);
  inputs.push_back(std::vector<int>(2000, 7));  // all equal
  inputs.push_back({2, 1});
  inputs.push_back({3, 1, 2, 1});

  for (const auto& keys : inputs) {
    Items items;
    zbsPtrArray a = SortedByKey();
    for (int k : keys) (void)a.Add(items.Make(k));
    (void)a.Sort();
    std::vector<int> expected = keys;
    std::sort(expected.begin(), expected.end());
    // Only the keys are compared, so nothing is promised about the order of equal items.
    EXPECT_EQ(Keys(a), expected);
  }
}

TEST(PtrArray, ACompareThatIsNoOrderingNeitherCrashesNorLosesItems) {
  // Ignores its arguments and answers -1, 0 or 1 at random, drawing from the generator passed as
  // context. Sorting and searching must therefore stay within bounds and finish without trusting
  // the answers.
  auto chaotic = [](const void*, const void*, void* context) -> int {
    auto* rng = static_cast<std::mt19937*>(context);
    return static_cast<int>((*rng)() % 3) - 1;
  };
  std::mt19937 rng(7);
  int cells[500];
  zbsPtrArray a(false, 0, 50, chaotic, &rng);
  for (int& c : cells) (void)a.Add(&c);
  (void)a.Sort();
  for (int& c : cells) (void)a.Add(&c);  // searches in sorted mode
  EXPECT_EQ(a.GetCount(), 1000);
  std::vector<void*> seen;
  for (int i = 0; i < 1000; ++i) seen.push_back(a.GetAt(i));
  std::sort(seen.begin(), seen.end());
  // Each cell was added twice, once before and once after Sort. Ordered by address, cell i must
  // fill places 2i and 2i + 1, so a lost or doubled item shows up.
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(seen[2 * i], &cells[i]);
    EXPECT_EQ(seen[2 * i + 1], &cells[i]);
  }
}

TEST(PtrArray, DeleteAllDestroysObjectItemsButRemovalAndDestructionDoNot) {
  std::string log;
  {
    zbsPtrArray a(true);
    (void)a.Add(new Keyed(1, 'a', &log));
    (void)a.Add(nullptr);
    (void)a.Add(new Keyed(2, 'b', &log));
    Keyed* kept = new Keyed(3, 'c', &log);
    (void)a.Add(kept);
    // RemoveItem hands the item back without destroying it, so the test has to delete it.
    EXPECT_EQ(a.RemoveItem(kept), kept);
    delete kept;
    EXPECT_EQ(log, "c");
    a.DeleteAll();
    EXPECT_EQ(log, "cab");  // index order, null skipped
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);

    // Declared after the array and so destroyed before it. The array's destructor then holds a
    // pointer to a dead object and must not touch it; deleting it would also spoil the log.
    Keyed survivor(4, 'd', &log);
    (void)a.Add(&survivor);  // the destructor frees the storage only
  }
  EXPECT_EQ(log, "cabd");  // 'd' from the stack object itself

  // Plain items are released with operator delete.
  zbsPtrArray plain;
  (void)plain.Add(new int(5));
  (void)plain.Add(::operator new(16));
  // No destructor runs for plain items, so this suits only memory from operator new whose contents
  // need no cleanup, such as an int or raw bytes.
  plain.DeleteAll();
  EXPECT_EQ(plain.GetCount(), 0);
}

TEST(PtrArray, CopyAndAddAllTakeEveryItemIncludingFromItself) {
  Items items;
  zbsPtrArray a = SortedByKey();
  AddAll(a, {items.Make(3, 'C'), items.Make(1, 'A'), items.Make(2, 'B')});
  (void)a.Sort();
  zbsStatus status = 0;
  // The copy takes over the comparator and sorted mode as well as the items, so it can be searched
  // at once.
  zbsPtrArray copy(&status, a);
  EXPECT_EQ(status, zbs::kOk);
  EXPECT_EQ(Tags(copy), "ABC");
  EXPECT_TRUE(copy.IsSorted());
  EXPECT_EQ(copy.GetComparator(), &ByKey);

  // A status that already holds an error makes the constructor copy nothing and keep that error.
  zbsStatus failed = zbs::kReadFailed;
  zbsPtrArray untouched(&failed, a);
  EXPECT_EQ(untouched.GetCount(), 0);
  EXPECT_EQ(failed, zbs::kReadFailed);

  zbsPtrArray plain;
  AddAll(plain, items.Letters("XY"));
  // Source and target are the same array, so the number of items to copy must be fixed at 2
  // beforehand; following the growing count would never end.
  EXPECT_EQ(plain.AddAll(plain), zbs::kOk);
  EXPECT_EQ(Tags(plain), "XYXY");
}

TEST(PtrArray, ForEachStopsAtTheFirstNonZeroAnswer) {
  Items items;
  zbsPtrArray a;
  for (int k : {1, 2, 3, 4}) (void)a.Add(items.Make(k));
  int visited = 0;
  auto stopAtThree = [](void* item, void* value) -> int {
    ++*static_cast<int*>(value);
    return AsKeyed(item)->key == 3 ? 30 : 0;
  };
  // The callback's own value comes back unchanged. The item with key 3 is still counted, the one
  // behind it is never visited.
  EXPECT_EQ(a.ForEach(stopAtThree, &visited), 30);
  EXPECT_EQ(visited, 3);
  auto never = [](void*, void*) -> int { return 0; };
  // A result of 0 means that every item was visited. The second argument is only passed through,
  // so null is fine for a callback that ignores it.
  EXPECT_EQ(a.ForEach(never, nullptr), 0);
}
