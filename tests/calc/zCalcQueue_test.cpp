// The calculation queue over real forms of the model form library, with
// formula nodes whose reading, running and stopping the tests script.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/form_fixture.h"
#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcFormulaNode.h"
#include "calc/zCalcQueue.h"
#include "foundation/alloc.h"

namespace {

std::vector<std::string> g_runs;
int g_stopAfter = -1;  // the stop callback says stop once this reaches 0
int g_stopCalls = 0;
std::uint16_t StopCallback() {
  ++g_stopCalls;
  if (g_stopAfter < 0) return 0;
  return g_stopAfter-- == 0 ? 1 : 0;
}

class ScriptedNode : public zCalcFormulaNode {
 public:
  ScriptedNode(zbsStatus* st, ztfFormBase* form, std::uint16_t item, std::string name, std::uint16_t readsField)
      : zCalcFormulaNode(st, form, item), name(std::move(name)), reads(readsField) {}
  std::uint16_t DependsOnField(zbsStatus*, ztfFormBase*, std::uint16_t field) override {
    ++checks;
    return field == reads ? 1 : 0;
  }
  std::uint16_t ComputesField(zbsStatus*, std::uint16_t field) override { return field == computes ? 1 : 0; }
  zbsStatus Run(std::uint16_t) override {
    if (stopNextRun) {
      stopNextRun = false;
      return zcalc::kStopped;
    }
    g_runs.push_back(name);
    return 0;
  }
  std::string name;
  std::uint16_t reads;
  std::uint16_t computes = 0;
  int checks = 0;
  bool stopNextRun = false;
};

class CalcQueueTest : public formtest::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    g_runs.clear();
    g_stopAfter = -1;
    g_stopCalls = 0;
    zCalcQueue::SetStopLatch(0);
    zbsStatus st = 0;
    queue = std::make_unique<zCalcQueue>(&st, engine.get());
    ASSERT_EQ(st, 0);
    queue->SetStopCallback(StopCallback);
    ASSERT_EQ(queue->AddFormSetState(set), 0);
    main = Make("MAIN", 0);
    copy = Make("COPY", 1);
  }
  void TearDown() override {
    zCalcQueue::SetQueueLimit(0);
    queue.reset();
    FormTest::TearDown();
  }
  // Adds nodes named by the letters to the form's state; each reads field.
  std::vector<ScriptedNode*> Nodes(ztfForm* form, const std::string& names, std::uint16_t field = 2) {
    zCalcFormSetState* state = queue->FindFormSetStateObject(set);
    zCalcFormPass* pass = state->FindFormPass(form);
    if (pass == nullptr) {
      auto made = std::make_unique<zCalcFormPass>(form);
      pass = made.get();
      EXPECT_EQ(state->AddFormPass(std::move(made)), 0);
    }
    std::vector<ScriptedNode*> made;
    for (char c : names) {
      zbsStatus st = 0;
      auto node = std::make_unique<ScriptedNode>(&st, form, static_cast<std::uint16_t>(pass->GetNodeCount() + 1),
                                                 std::string(1, c), field);
      made.push_back(node.get());
      EXPECT_EQ(pass->AddNode(std::move(node)), 0);
    }
    return made;
  }
  std::string RunAll() {
    ztfFormBase* done = nullptr;
    EXPECT_EQ(queue->Calculate(&done, 1, 0), 0);
    std::string order;
    for (const auto& r : g_runs) order += r;
    g_runs.clear();
    return order;
  }
  ztfFormBase* Step() {
    ztfFormBase* done = nullptr;
    EXPECT_EQ(queue->Calculate(&done, 0, 0), 0);
    return done;
  }
  bool Pending(ztfFormSetBase* fs) { return (fs->GetKindFlags() & zcalc::kCalcPendingFlag) != 0; }

  std::unique_ptr<zCalcQueue> queue;
  ztfForm* main = nullptr;
  ztfForm* copy = nullptr;
};

TEST_F(CalcQueueTest, PendingEntriesAreKeptOncePerFormSetFormAndKey) {
  zbsStatus st = 0;
  auto* other = new ztfFormSet(&st, ret, "FED");
  ASSERT_EQ(st, 0);
  EXPECT_EQ(queue->AddPending(set, main, 2), 0);
  EXPECT_EQ(queue->AddPending(set, main, 2), 0);
  EXPECT_EQ(queue->CountPending(nullptr), 1);
  EXPECT_EQ(queue->AddPending(other, main, 2), 0);
  EXPECT_EQ(queue->AddPending(set, main, 3), 0);
  EXPECT_EQ(queue->CountPending(nullptr), 3);
  EXPECT_EQ(queue->CountPending(set), 2);
  EXPECT_TRUE(Pending(set));
  EXPECT_TRUE(queue->IsFormSetPending(other));
  queue->RemoveFormSet(other);
  EXPECT_FALSE(queue->IsFormSetPending(other));
  EXPECT_FALSE(Pending(other));
  EXPECT_EQ(queue->CountPending(nullptr), 2);
}

TEST_F(CalcQueueTest, OrderingRunsEveryNodeOnceBeforeItsDependents) {
  // c depends on b, b on a (a same-form chain); d of another form depends on
  // a; queued in reverse, with duplicates and a cycle between e and f.
  auto m = Nodes(main, "abcef");
  auto o = Nodes(copy, "d");
  ASSERT_EQ(m[0]->AddDependent(m[1], 0), 0);
  ASSERT_EQ(m[1]->AddDependent(m[2], 0), 0);
  ASSERT_EQ(m[0]->AddDependent(o[0], 1), 0);
  ASSERT_EQ(m[3]->AddDependent(m[4], 0), 0);
  ASSERT_EQ(m[4]->AddDependent(m[3], 0), 0);
  for (zCalcFormulaNode* n : std::vector<zCalcFormulaNode*>{m[2], o[0], m[1], m[0], m[2], m[3], m[4], m[4]}) {
    ASSERT_EQ(queue->QueueNode(n, 1), 0);
  }
  const std::string order = RunAll();
  ASSERT_EQ(order.size(), 6u) << order;
  for (char c : std::string("abcdef")) EXPECT_EQ(std::count(order.begin(), order.end(), c), 1) << order;
  EXPECT_LT(order.find('a'), order.find('b'));
  EXPECT_LT(order.find('b'), order.find('c'));
  EXPECT_LT(order.find('a'), order.find('d'));
  EXPECT_EQ(queue->CountPending(nullptr), 0);
  EXPECT_FALSE(Pending(set));
  for (auto* n : m) EXPECT_EQ(n->GetQueuePosition(), kCalcNotQueued);
}

TEST_F(CalcQueueTest, AStepWithPendingEntriesRunsNoNode) {
  auto m = Nodes(main, "ab");
  Nodes(copy, "x", 9);
  ASSERT_EQ(queue->QueueNode(m[1], 1), 0);
  ASSERT_EQ(queue->AddPending(set, main, 2), 0);
  Step();
  EXPECT_TRUE(g_runs.empty());
  EXPECT_EQ(queue->CountPending(nullptr), 3);  // b twice and a; the entry is done
  Step();
  EXPECT_EQ(g_runs, std::vector<std::string>{"a"});  // the later duplicate of b was dropped by ordering
  g_runs.clear();
  EXPECT_EQ(RunAll(), "b");
}

TEST_F(CalcQueueTest, AStoppedEntryResumesAtTheNextNodeOfTheForm) {
  auto m = Nodes(main, "abc");
  ASSERT_EQ(queue->AddPending(set, main, 2), 0);
  g_stopAfter = 0;  // stop after the first node is checked
  Step();
  EXPECT_EQ(queue->CountPending(nullptr), 2);  // the entry and node a
  EXPECT_EQ(m[0]->checks, 1);
  EXPECT_EQ(m[1]->checks, 0);
  Step();  // goes on with b and c, not with a again
  EXPECT_EQ(m[0]->checks, 1);
  EXPECT_EQ(m[1]->checks, 1);
  EXPECT_EQ(m[2]->checks, 1);
  EXPECT_EQ(queue->CountPending(nullptr), 3);
  EXPECT_EQ(RunAll(), "cba");  // unrelated nodes: the first queued runs last
}

TEST_F(CalcQueueTest, AnEntryWhoseQueueingRanOutOfMemoryLosesNoNode) {
  // More nodes than the queue's list holds before it grows, so that
  // processing the entry allocates; each allocation fails once in turn.
  const std::string names = "abcdefghijklmnopqrstuvwxyz";
  Nodes(main, names);
  for (std::uint32_t n = 1;; ++n) {
    ASSERT_EQ(queue->AddPending(set, main, 2), 0);
    zbs::FailNthAllocation(n);
    ztfFormBase* done = nullptr;
    const zbsStatus status = queue->Calculate(&done, 0, 0);
    const bool failed = zbs::AllocationFailureGiven();
    zbs::FailNthAllocation(0);
    std::string order = RunAll();  // goes on with memory again
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, names) << "allocation " << n << " failed";
    EXPECT_EQ(queue->CountPending(nullptr), 0);
    if (!failed) break;
    EXPECT_EQ(status, zbs::kNoMemory) << "allocation " << n;
    if (HasFailure()) break;
  }
}

TEST_F(CalcQueueTest, RemovingAHalfProcessedFormSetResetsTheResumePoint) {
  auto m = Nodes(main, "ab");
  ASSERT_EQ(queue->AddPending(set, main, 2), 0);
  g_stopAfter = 0;
  Step();
  queue->RemoveFormSet(set);
  EXPECT_EQ(queue->CountPending(nullptr), 0);
  EXPECT_FALSE(Pending(set));
  ASSERT_EQ(queue->AddPending(set, main, 2), 0);
  Step();
  EXPECT_EQ(m[0]->checks, 2);  // started again from the first node
  EXPECT_EQ(m[1]->checks, 1);
}

TEST_F(CalcQueueTest, TheLastNodeOfAFormReportsTheFormUnlessItWasStopped) {
  auto m = Nodes(main, "ab");
  ASSERT_EQ(queue->QueueFormNodes(main, 1), 0);
  EXPECT_EQ(Step(), nullptr);  // b runs first; a is the form's last
  m[0]->stopNextRun = true;
  EXPECT_EQ(Step(), nullptr);  // a stopped: queued again
  EXPECT_EQ(queue->CountPending(nullptr), 1);
  EXPECT_EQ(Step(), main);
  EXPECT_EQ(g_runs, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(queue->GetCurrentForm(), main);
  EXPECT_EQ(queue->GetCurrentItem(), 1);
}

TEST_F(CalcQueueTest, NodesOfTheActiveFormRunFirstWhenDependenciesAllow) {
  auto m = Nodes(main, "m");
  auto o = Nodes(copy, "o");
  // Without an active form: the first queued runs last.
  ASSERT_EQ(queue->QueueNode(m[0], 1), 0);
  ASSERT_EQ(queue->QueueNode(o[0], 1), 0);
  EXPECT_EQ(RunAll(), "om");

  engine->SetCurrentReturn(ret);
  ret->SetActiveFormSet(set);
  set->SetActiveForm(main);
  ASSERT_EQ(queue->QueueNode(m[0], 1), 0);
  ASSERT_EQ(queue->QueueNode(o[0], 1), 0);
  EXPECT_EQ(RunAll(), "mo");

  // m reads what o computes: o still runs first.
  ASSERT_EQ(o[0]->AddDependent(m[0], 1), 0);
  ASSERT_EQ(queue->QueueNode(m[0], 1), 0);
  ASSERT_EQ(queue->QueueNode(o[0], 1), 0);
  EXPECT_EQ(RunAll(), "om");
}

TEST_F(CalcQueueTest, DependentsOfAFormOrFieldAreFoundThroughTheFormsRead) {
  auto m = Nodes(main, "ab");
  m[1]->reads = 5;
  auto o = Nodes(copy, "x");
  // COPY's formulas read MAIN.
  zCalcFormPass* copyPass = queue->FindFormPass(copy);
  ASSERT_EQ(copyPass->AddReadForm(zbsId8("MAIN")), 0);
  ASSERT_EQ(queue->QueueFieldDependents(set, main, 2), 0);
  std::string order = RunAll();
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, "ax");
  ASSERT_EQ(queue->QueueFormDependents(set, main), 0);
  EXPECT_EQ(RunAll(), "ba");  // nodes of MAIN itself; COPY's node reads no form of that name
  m[1]->computes = 7;
  ASSERT_EQ(queue->QueueFieldNode(main, 7), 0);
  EXPECT_EQ(RunAll(), "b");
  EXPECT_EQ(queue->QueueFieldNode(main, 8), 0);
  EXPECT_EQ(queue->CountPending(nullptr), 0);
}

// A changed form's pending entry reaches the forms that read it, also
// once the forms read or the form list have changed since an entry of the
// same form was worked.
TEST_F(CalcQueueTest, PendingEntriesFollowChangesOfTheFormsThatReadTheChangedForm) {
  Nodes(main, "a");
  Nodes(copy, "x");
  auto run = [this](ztfForm* changed) {
    EXPECT_EQ(queue->AddPending(set, changed, 2), 0);
    std::string order = RunAll();
    std::sort(order.begin(), order.end());
    return order;
  };
  EXPECT_EQ(run(main), "a");  // COPY reads no other form yet
  ASSERT_EQ(queue->FindFormPass(copy)->AddReadForm(zbsId8("MAIN")), 0);
  EXPECT_EQ(run(main), "ax");
  ztfForm* second = Make("COPY", 2);
  ASSERT_NE(second, nullptr);
  Nodes(second, "y");
  ASSERT_EQ(queue->FindFormPass(second)->AddReadForm(zbsId8("MAIN")), 0);
  EXPECT_EQ(run(main), "axy");
  // An entry of COPY reaches COPY alone; then MAIN's again reaches all three.
  EXPECT_EQ(run(copy), "x");
  EXPECT_EQ(run(main), "axy");
}

TEST_F(CalcQueueTest, DeletingAFormStateTakesItsWorkOffTheQueue) {
  auto m = Nodes(main, "ab");
  auto c = Nodes(copy, "xyz");
  // The two forms' nodes interleaved, one of them twice.
  for (ScriptedNode* node : {m[0], c[0], m[1], c[1], m[0], c[2]}) ASSERT_EQ(queue->QueueNode(node, 0), 0);
  ASSERT_EQ(queue->AddPending(set, main, 2), 0);
  queue->FindFormSetStateObject(set)->RemoveFormPass(main);
  EXPECT_EQ(queue->CountPending(nullptr), 3);
  std::string left;
  for (std::uint16_t i = 0; i < 3; ++i) left += static_cast<ScriptedNode*>(queue->GetActiveAt(i))->name;
  EXPECT_EQ(left, "xyz");  // the other form's nodes keep their order
  EXPECT_TRUE(Pending(set));
  EXPECT_EQ(RunAll(), "zyx");
  EXPECT_FALSE(Pending(set));
}

// The queue holds at most kMaxQueued nodes (a node's position is the count
// after its addition and 0xFFFF means not queued); a form whose nodes do not
// all fit queues none of them. The test lowers the limit to fill the queue.
TEST_F(CalcQueueTest, AFullQueueRefusesNodesWithoutQueueingHalfAForm) {
  zCalcQueue::SetQueueLimit(5);
  Nodes(main, "abcd");
  auto xy = Nodes(copy, "xy");
  ASSERT_EQ(queue->QueueFormNodes(main, 1), 0);
  EXPECT_EQ(queue->QueueFormNodes(copy, 1), zbs::kCapacity);
  EXPECT_EQ(queue->QueueFormSetNodes(set, 1), zbs::kCapacity);
  EXPECT_EQ(queue->CountPending(nullptr), 4);
  EXPECT_EQ(xy[0]->GetQueuePosition(), kCalcNotQueued);
  EXPECT_EQ(xy[1]->GetQueuePosition(), kCalcNotQueued);
  ASSERT_EQ(queue->QueueNode(xy[0], 1), 0);
  EXPECT_EQ(xy[0]->GetQueuePosition(), 5);
  EXPECT_EQ(queue->QueueNode(xy[1], 1), zbs::kCapacity);
  EXPECT_EQ(xy[1]->GetQueuePosition(), kCalcNotQueued);
  EXPECT_EQ(queue->CountPending(nullptr), 5);
  // Taking the form off makes room again.
  queue->FindFormSetStateObject(set)->RemoveFormPass(main);
  EXPECT_EQ(queue->QueueNode(xy[1], 1), 0);
  EXPECT_EQ(RunAll(), "yx");
  zCalcQueue::SetQueueLimit(0);
  EXPECT_TRUE(queue->HasRoomFor(zCalcQueue::kMaxQueued));
  EXPECT_FALSE(queue->HasRoomFor(zCalcQueue::kMaxQueued + 1));
}

TEST_F(CalcQueueTest, StopChecksLatchUntilClearedAndHonourTheNoStopFlags) {
  g_stopAfter = 0;
  EXPECT_EQ(zCalcQueue::StopRequested(), 1);
  EXPECT_EQ(zCalcQueue::StopRequested(), 1);  // latched; the callback is not asked again
  EXPECT_EQ(g_stopCalls, 1);
  zCalcQueue::SetNodeNoStop(1);
  EXPECT_EQ(zCalcQueue::StopRequested(), 0);
  zCalcQueue::SetNodeNoStop(0);
  zCalcQueue::SetStopLatch(0);
  EXPECT_EQ(zCalcQueue::StopRequested(), 0);
}

}  // namespace
