/*
 * Checks the iterators over the pointer array and the object array: plain walks, filtered walks,
 * sorted views and copies. Small keyed items carry a one-letter tag, so a walk becomes a string
 * that shows its order at once. Sorting an iterator builds a separate view and leaves the array as
 * it was; attaching the array again drops that view. The filter is consulted only by the match
 * calls, while the plain walks pass over it.
 */
#include "foundation/zbsPtrArray.h"

#include "collection_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace collection_test;

namespace {

// Accepts items whose key is a multiple of the value.
int MultipleOf(const void* item, std::uintptr_t value) {
  // The value must not be 0, as it is the divisor; the tests pass 1 or more.
  return AsKeyed(item)->key % static_cast<int>(value) == 0;
}

// The iterator is taken by reference and is left past the end, a state the callers go on to test.
// A null item would end the walk early.
template <class Iter>
std::string WalkForward(Iter& it) {
  std::string s;
  for (auto* p = it.First(); p; p = it.Next()) s += AsKeyed(p)->tag;
  return s;
}

template <class Iter>
std::string WalkBackward(Iter& it) {
  std::string s;
  for (auto* p = it.Last(); p; p = it.Prev()) s += AsKeyed(p)->tag;
  return s;
}

}  // namespace

TEST(PtrArrayIter, WalksBothWaysAndAnswersNullPastEitherEnd) {
  Items items;
  zbsPtrArray a;
  for (Keyed* k : items.Letters("ABC")) (void)a.Add(k);
  zbsPtrArrayIter it(&a);
  EXPECT_EQ(WalkForward(it), "ABC");
  EXPECT_EQ(it.Next(), nullptr);  // still past the end
  EXPECT_EQ(WalkBackward(it), "CBA");

  it.First();
  EXPECT_EQ(it.Prev(), nullptr);

  zbsPtrArray empty;
  zbsPtrArrayIter none(&empty);
  EXPECT_EQ(none.First(), nullptr);
  EXPECT_EQ(none.Last(), nullptr);
  zbsPtrArrayIter detached;
  EXPECT_EQ(detached.First(), nullptr);
  EXPECT_EQ(detached.Last(), nullptr);
  EXPECT_EQ(detached.GetComparator(), nullptr);
}

TEST(PtrArrayIter, SortedViewLeavesTheArrayInItsOwnOrder) {
  Items items;
  zbsPtrArray a;
  // Tags follow the keys, 1 to 'b', 2 to 'c' and 3 to 'd', so the array reads "dbc" and its sorted
  // view "bcd".
  for (int k : {3, 1, 2}) (void)a.Add(items.Make(k, static_cast<char>('a' + k)));
  zbsPtrArrayIter it(&a);
  EXPECT_EQ(it.GetComparator(), nullptr);
  EXPECT_EQ(it.GetArray(), &a);

  int context = 0;
  ASSERT_EQ(it.Sort(ByKey, &context), zbs::kOk);
  EXPECT_EQ(WalkForward(it), "bcd");
  EXPECT_EQ(Tags(a), "dbc");
  // While a view exists GetArray answers with the view, not with the array that was attached.
  EXPECT_NE(it.GetArray(), &a);
  EXPECT_EQ(it.GetComparator(), &ByKey);
  EXPECT_EQ(it.GetComparatorContext(), &context);

  ASSERT_EQ(it.Sort(ByKeyDescending, nullptr), zbs::kOk);  // re-sorts the same view
  EXPECT_EQ(WalkForward(it), "dcb");
  // Still three items: sorting again reorders the view and does not add the array's items a second
  // time.
  EXPECT_EQ(it.GetArray()->GetCount(), 3);

  it.Attach(&a);  // drops the view
  EXPECT_EQ(WalkForward(it), "dbc");
  EXPECT_EQ(it.GetComparator(), nullptr);
}

TEST(PtrArrayIter, MatchOperationsApplyTheFilterAndStopAtANullItem) {
  Items items;
  zbsPtrArray a;
  for (int k : {1, 2, 3, 4, 6}) (void)a.Add(items.Make(k, static_cast<char>('0' + k)));
  zbsPtrArrayIter it(&a);

  auto matches = [&it]() {
    std::string s;
    for (void* p = it.FirstMatch(); p; p = it.NextMatch()) s += AsKeyed(p)->tag;
    return s;
  };
  EXPECT_EQ(matches(), "12346");  // the accept-all filter
  it.SetFilter(MultipleOf, 2);
  EXPECT_EQ(matches(), "246");
  it.SetFilter(MultipleOf, 5);
  EXPECT_EQ(matches(), "");

  it.SetFilter(MultipleOf, 2);
  (void)a.InsertAt(3, nullptr);  // 1 2 3 null 4 6
  // NextMatch leaves 2, rejects 3 and then meets the null, which reads as the end of the walk; 4
  // and 6 are not reached.
  EXPECT_EQ(matches(), "2");

  a.RemoveAt(3);
  ASSERT_EQ(it.Sort(ByKeyDescending, nullptr), zbs::kOk);
  // The filter set before Sort still applies to the new view, which runs 6 4 3 2 1.
  EXPECT_EQ(matches(), "642");
}

TEST(ObArrayIter, WalksWithFiltersInBothDirections) {
  Items items;
  zbsObArray a;
  for (int k : {1, 2, 3, 4, 5, 6}) (void)a.Append(items.Make(k, static_cast<char>('0' + k)));
  zbsObArrayIter it(&a);
  EXPECT_EQ(WalkForward(it), "123456");
  EXPECT_EQ(WalkBackward(it), "654321");

  it.SetFilter(MultipleOf, 3);
  std::string forward, backward;
  for (zbsObject* p = it.FirstMatch(); p; p = it.NextMatch()) forward += AsKeyed(p)->tag;
  for (zbsObject* p = it.LastMatch(); p; p = it.PrevMatch()) backward += AsKeyed(p)->tag;
  EXPECT_EQ(forward, "36");
  // LastMatch starts at 6, and PrevMatch rejects 5 and 4 before it accepts 3.
  EXPECT_EQ(backward, "63");
}

TEST(ObArrayIter, CopiesCarryPositionFilterAndAnIndependentView) {
  Items items;
  zbsObArray a;
  for (int k : {2, 5, 1, 4}) (void)a.Append(items.Make(k, static_cast<char>('0' + k)));
  zbsObArrayIter it(&a);
  ASSERT_EQ(it.Sort(ByKey, nullptr), zbs::kOk);
  it.SetFilter(MultipleOf, 1);
  it.First();
  it.Next();  // at "2" in the view

  zbsObArrayIter copy(it);
  // The view is 1 2 4 5 and the original stood at 2, so the copy goes on to 4 without a First of
  // its own.
  EXPECT_EQ(AsKeyed(copy.Next())->tag, '4');
  EXPECT_EQ(copy.GetComparator(), &ByKey);

  (void)it.Sort(ByKeyDescending, nullptr);  // the copy keeps its own view
  // Had the two shared one view, the descending sort above would have turned this walk round as
  // well.
  EXPECT_EQ(WalkForward(copy), "1245");
  EXPECT_EQ(WalkForward(it), "5421");
  EXPECT_EQ(Tags(a), "2514");

  zbsObArrayIter plain(&a);
  copy = plain;  // the other has no view: the copy drops its own
  EXPECT_EQ(copy.GetArray(), &a);
  EXPECT_EQ(WalkForward(copy), "2514");
}
