// The document's list of interview components brought up to date before a
// save.
#include "interview/zinInterviewList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A list is run over entries that log their id and answer with a preset status, so the log shows
// which were updated and in what order.
struct Entry : zinInterviewListEntry {
  Entry(std::vector<int>* log, int id, zbsStatus answer) : log(log), id(id), answer(answer) {}
  zbsStatus Update() override {
    log->push_back(id);
    return answer;
  }
  std::vector<int>* log;
  int id;
  zbsStatus answer;
};

TEST(InterviewList, EveryEntryTakesTheValueAndUpdatesDespiteFailures) {
  std::vector<int> log;
  Entry first(&log, 1, zbs::kOk), failing(&log, 2, zbs::kNoMemory), last(&log, 3, zbs::kOk);
  zinInterviewList list;
  ASSERT_EQ(list.Add(&first), zbs::kOk);
  ASSERT_EQ(list.Add(&failing), zbs::kOk);
  ASSERT_EQ(list.Add(&last), zbs::kOk);
  ASSERT_EQ(list.Add(&first), zbs::kOk);  // listed once
  EXPECT_EQ(list.Add(nullptr), zbs::kBadArgument);
  EXPECT_EQ(list.GetCount(), 3u);

  // The result counts failed updates: the one entry answering kNoMemory makes it 1, and the entry
  // after it still runs.
  EXPECT_EQ(list.UpdateAll(7), 1u);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  for (const Entry* e : {&first, &failing, &last}) EXPECT_EQ(e->GetValue(), 7);

  list.Remove(&failing);
  list.Remove(&failing);  // not listed: nothing happens
  log.clear();
  EXPECT_EQ(list.UpdateAll(9), 0u);
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
  EXPECT_EQ(failing.GetValue(), 7);
  // Removal closes the gap, so the last entry moves from index 2 to 1.
  EXPECT_EQ(list.GetAt(1), &last);
  EXPECT_EQ(list.GetAt(2), nullptr);
}

}  // namespace
