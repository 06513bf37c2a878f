/*
 * Reads key pairs, flags, texts and entry tables from the blocks of a form set's definition
 * through one query object. The library is opened by the fixture, and each test builds its query
 * on the definition of that set. Missing blocks are reported by status, while the entry tables
 * fill a list whose entries the test must delete.
 */
#include "returnmodel/model/ztfFormSetQuery.h"

#include <gtest/gtest.h>

#include "formlib/zfdFormDef.h"
#include "foundation/zbsList.h"
#include "tests/support/library_return.h"

namespace {

// Drain takes the entry type as a template argument because the list holds plain void pointers.
// The type must be the one the query created, or the wrong destructor runs.
class SetQueryTest : public LibraryReturnTest {
 protected:
  void SetUp() override { OpenReturn(SET_QUERY_LIBRARY, "setquery"); }
  // Deletes the entries a query appended.
  template <class Entry>
  static void Drain(zbsList& list) {
    while (void* item = list.RemoveFirst()) delete static_cast<Entry*>(item);
  }
};

TEST_F(SetQueryTest, KeyPairsAreCopiedOnlyFromBlocksThatExist) {
  ztfFormSetQuery query(set->GetFormDefinition());
  // Starts at 99 so that the 0 below proves the query sets the status on success too.
  zbsStatus st = 99;
  zbsId8 first("OLD1"), second("OLD2");
  EXPECT_EQ(query.GetKeys4181(&st, &first, &second), 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(first, zbsId8("F1040"));
  EXPECT_EQ(second, zbsId8("WAGES"));
  EXPECT_EQ(query.GetKeys4180(&st, &first, &second), 1);
  EXPECT_EQ(first, zbsId8("SPOUSE"));

  // Recognisable values show that a missing block leaves both outputs untouched.
  first = zbsId8("KEEP1");
  second = zbsId8("KEEP2");
  EXPECT_EQ(query.GetKeys4183(&st, &first, &second), 0);
  EXPECT_EQ(st, zfd::kNoBlock);
  EXPECT_EQ(first, zbsId8("KEEP1"));
  EXPECT_EQ(second, zbsId8("KEEP2"));
  // This call returns the status itself, where the others return 1 or 0 and take a status pointer.
  EXPECT_EQ(query.GetKeys4178(&first, &second), zfd::kNoBlock);

  EXPECT_EQ(query.HasKeyPair4180(&st), 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(query.HasFlag10000(&st), 1);
  EXPECT_EQ(query.HasFlag4000(&st), 1);
  EXPECT_EQ(query.IsBorrowingSet(&st, set->GetFormDefinition()), 0);
}

TEST_F(SetQueryTest, TextsComeFromOneOpeningOfBlock4155) {
  ztfFormSetQuery query(set->GetFormDefinition());
  zbsString text;
  // The second text is asked for first, so a text is found by its index from 0 and not by reading
  // in order.
  ASSERT_EQ(query.GetText(1, text), 0);
  EXPECT_STREQ(text.GetText(), "second");
  ASSERT_EQ(query.GetText(0, text), 0);
  EXPECT_STREQ(text.GetText(), "first");

}

TEST_F(SetQueryTest, EntryTablesAppendOneEntryPerRecord) {
  ztfFormSetQuery query(set->GetFormDefinition());
  zbsList keyed;
  ASSERT_EQ(query.ReadEntries4156(&keyed), 0);
  ASSERT_EQ(keyed.GetCount(), 2);
  auto* medical = static_cast<zinKeyPairTextEntry*>(keyed.GetAt(1));
  EXPECT_EQ(medical->GetFirstKey(), zbsId8("SCHA"));
  EXPECT_EQ(medical->GetSecondKey(), zbsId8("L1"));
  EXPECT_STREQ(medical->GetText().GetText(), "Medical");
  Drain<zinKeyPairTextEntry>(keyed);

  // Success with an empty list: the list was drained just before, so a count of 0 means this call
  // appended nothing.
  ASSERT_EQ(query.ReadEntries4157(&keyed), 0);
  EXPECT_EQ(keyed.GetCount(), 0);

  zbsList three;
  ASSERT_EQ(query.ReadEntries4252(&three), 0);
  ASSERT_EQ(three.GetCount(), 2);
  auto* one = static_cast<ztfThreeTextEntry*>(three.GetAt(0));
  EXPECT_STREQ(one->GetText(2).GetText(), "three");
  EXPECT_EQ(one->GetNumber(), 17);
  EXPECT_EQ(static_cast<ztfThreeTextEntry*>(three.GetAt(1))->GetNumber(), 0xFFFF);
  Drain<ztfThreeTextEntry>(three);
}

}  // namespace
