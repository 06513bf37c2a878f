/*
 * Checks the linked list, the pool its nodes come from and its iterator. Adding appends until the
 * list has been sorted; from then on it inserts in order, until a new comparator clears the sorted
 * state. The list owns its nodes but not the items: only DeleteAll destroys items, while removal
 * and the destructor merely give nodes back to the shared pool. The iterator sorts a view of its
 * own, so the list keeps its order.
 */
#include "foundation/zbsList.h"

#include "collection_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace collection_test;

namespace {

// The callback captures nothing; the string it appends to reaches it through the untyped second
// argument.
std::string ListTags(const zbsList& list) {
  std::string s;
  auto append = [](void* item, void* out) -> int {
    *static_cast<std::string*>(out) += AsKeyed(item)->tag;
    return 0;
  };
  list.ForEach(append, &s);
  return s;
}

}  // namespace

TEST(List, AppendsAndReachesItemsFromEitherEnd) {
  Items items;
  zbsList list;
  for (Keyed* k : items.Letters("ABCDE")) ASSERT_EQ(list.Add(k), zbs::kOk);
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(Tags(list), "ABCDE");  // GetAt walks from the head below 2 and from the tail above
  for (int bad : {-1, 5, 9}) EXPECT_EQ(list.GetAt(bad), nullptr) << bad;

  // This is a separate object with an equal key, so a match shows that Find compares items and not
  // addresses; what it returns is the stored item tagged 'C'.
  Keyed c(2);
  std::uint16_t index = 0;
  EXPECT_EQ(list.FindIndex(&c, &index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(AsKeyed(list.Find(&c))->tag, 'C');
  Keyed absent(9);
  EXPECT_EQ(list.Find(&absent), nullptr);
  EXPECT_EQ(list.FindIndex(&absent, &index), 0);

  EXPECT_EQ(AsKeyed(list.RemoveFirst())->tag, 'A');
  EXPECT_EQ(ListTags(list), "BCDE");
  // The loop ends on the null that RemoveFirst returns for an empty list, so it would also stop at
  // a stored null item.
  while (list.RemoveFirst()) {
  }
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.RemoveFirst(), nullptr);
  EXPECT_EQ(list.GetAt(0), nullptr);
  (void)list.Add(items.Make(7, 'Z'));  // usable again after being emptied
  EXPECT_EQ(ListTags(list), "Z");
}

TEST(List, SortedInsertionGoesBeforeEqualItems) {
  Items items;
  zbsList list(ByKey);
  for (int k : {3, 1, 2}) (void)list.Add(items.Make(k, 'o'));
  (void)list.InsertSorted(items.Make(0, 'x'));  // not sorted yet: appended
  EXPECT_EQ(Keys(list), (std::vector<int>{3, 1, 2, 0}));
  ASSERT_EQ(list.Sort(), zbs::kOk);
  EXPECT_TRUE(list.IsSorted());
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 1, 2, 3}));

  (void)list.Add(items.Make(2, 'N'));
  EXPECT_EQ(ListTags(list), "xoNoo");  // between 1 and the old 2
  (void)list.Add(items.Make(9, 'L'));
  (void)list.Add(items.Make(-1, 'F'));
  // The ends of the order: 9 is larger than every key and goes last, -1 is smaller and goes first.
  EXPECT_EQ(ListTags(list), "FxoNooL");

  list.SetComparator(ByKeyDescending);
  // The items are still in ascending order, which means nothing to the new comparator, so the list
  // counts as unsorted until Sort runs again.
  EXPECT_FALSE(list.IsSorted());
  (void)list.Sort();
  EXPECT_EQ(Keys(list), (std::vector<int>{9, 3, 2, 2, 1, 0, -1}));
}

TEST(List, SortMatchesAReferenceSortAndUsesItemCompareByDefault) {
  // The fixed seed gives the same keys on every run.
  std::mt19937 rng(3);
  for (int n : {2, 3, 50, 700}) {
    Items items;
    zbsList list;  // no comparator: the items' Compare
    std::vector<int> keys;
    for (int i = 0; i < n; ++i) {
      // Only 40 keys are possible, so the lists of 50 and 700 items must contain duplicates.
      keys.push_back(static_cast<int>(rng() % 40));
      (void)list.Add(items.Make(keys.back()));
    }
    (void)list.Sort();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(Keys(list), keys) << n;
  }
}

TEST(List, NodesComeFromTheSharedPoolAndGoBack) {
  zbsBlockPool& pool = zbsNodePool();
  // The pool is shared, so the counts are taken relative to what is already in use.
  const std::size_t before = pool.GetInUseCount();
  std::string log;
  {
    zbsList list;
    for (char t : std::string("abc")) (void)list.Add(new Keyed(0, t, &log));
    EXPECT_EQ(pool.GetInUseCount(), before + 3);
    // RemoveFirst frees the node but hands the item to the caller, who must delete it; this writes
    // the 'a' in the log, and DeleteAll adds 'b' and 'c'.
    delete static_cast<Keyed*>(list.RemoveFirst());
    EXPECT_EQ(pool.GetInUseCount(), before + 2);
    list.DeleteAll();
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(pool.GetInUseCount(), before);

    // Declared after the list, this item is destroyed before it, so the list's destructor must not
    // touch the items it still points to. The single 'k' in the log comes from the item's own end.
    Keyed kept(1, 'k', &log);
    (void)list.Add(&kept);
    (void)list.Add(nullptr);
    // A null item takes a node like any other.
    EXPECT_EQ(pool.GetInUseCount(), before + 2);
  }  // the destructor returns the nodes and leaves the items alone
  EXPECT_EQ(log, "abck");
  EXPECT_EQ(pool.GetInUseCount(), before);
}

TEST(ListIter, WalksBothWaysAndStaysPastTheEnd) {
  Items items;
  zbsList list;
  for (Keyed* k : items.Letters("ABC")) (void)list.Add(k);
  zbsListIter it(&list);
  std::string forward, backward;
  for (void* p = it.First(); p; p = it.Next()) forward += AsKeyed(p)->tag;
  EXPECT_EQ(forward, "ABC");
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_EQ(it.Prev(), nullptr);  // stays past the end
  for (void* p = it.Last(); p; p = it.Prev()) backward += AsKeyed(p)->tag;
  EXPECT_EQ(backward, "CBA");
  it.First();
  EXPECT_EQ(it.Prev(), nullptr);
  // Stepping back before the first item also leaves the list: Next does not return to 'A', and
  // only First or Last starts again.
  EXPECT_EQ(it.Next(), nullptr);

  zbsListIter none;
  EXPECT_EQ(none.First(), nullptr);
  EXPECT_EQ(none.Last(), nullptr);
}

TEST(ListIter, SortedViewWithFilterLeavesTheListAlone) {
  Items items;
  zbsList list;
  for (int k : {4, 1, 3, 2}) (void)list.Add(items.Make(k, static_cast<char>('0' + k)));
  zbsListIter it(&list);
  ASSERT_EQ(it.Sort(ByKeyDescending, nullptr), zbs::kOk);
  EXPECT_EQ(it.GetComparator(), &ByKeyDescending);
  auto even = [](const void* item, std::uintptr_t) -> int { return AsKeyed(item)->key % 2 == 0; };
  it.SetFilter(even, 0);
  std::string s;
  for (void* p = it.FirstMatch(); p; p = it.NextMatch()) s += AsKeyed(p)->tag;
  // The view runs 4 3 2 1, and the filter keeps 4 and 2.
  EXPECT_EQ(s, "42");
  EXPECT_EQ(ListTags(list), "4132");

  (void)it.Sort(ByKey, nullptr);
  EXPECT_EQ(AsKeyed(it.First())->tag, '1');
  // The second sort reorders the view's four items and does not add to them.
  EXPECT_EQ(it.GetList()->GetCount(), 4);

  it.Attach(&list);
  EXPECT_EQ(it.GetList(), &list);
  EXPECT_EQ(AsKeyed(it.First())->tag, '4');
}
