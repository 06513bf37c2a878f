/*
 * Exercises item, locator and condition nodes: class tests, the rules by which nodes compare,
 * counting of marked locators, and evaluation of a condition through a script. The condition tests
 * install a factory whose scripts act out a Plan, so a test fills the plan, calls Evaluate, and
 * reads from the plan what was consumed. The plan, the item and the objects handed to a node are
 * members of the fixture, and nodes are made inside the test bodies so that they go first. The
 * script factory is one static setting, which each test that changes it puts back.
 */
#include "returnmodel/text/ztfItemNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "returnmodel/text/ztfObjectList.h"

namespace {

zbsString Text(const char* text) {
  zbsStatus status = 0;
  return zbsString(&status, text);
}

// Gives Apply an empty body so that a locator can be created on its own. Kind 7 and the pair 3 and
// 4 are fixed here, so two locators differ only in the mark, the key and the two numbers a test
// passes.
class Locator : public ztfLocatorNode {
 public:
  Locator(std::uint32_t mark, std::uint32_t key, std::uint16_t first = 1, std::uint16_t second = 2)
      : ztfLocatorNode(&st, 7, mark, nullptr, key, first, second, 3, 4, nullptr, nullptr) {}
  void Apply(zbsStatus*) override {}
  zbsStatus st = 0;
};

TEST(ztfItemNode, ClassTestsAndComparisons) {
  zbsStatus status = 0;
  ztfItemNode a(&status, 1), b(&status, 2), c(&status, 1);
  EXPECT_TRUE(a.GetOpenFlag());  // items are made open
  a.SetName(&status, Text("Wages"));
  b.SetName(&status, Text("Wages"));
  c.SetName(&status, Text("Wages"));
  EXPECT_EQ(a.Compare(&b), -1);  // equal names, different kinds
  EXPECT_EQ(a.Compare(&c), 0);
  ztfTreeNode plain;
  EXPECT_EQ(a.Compare(&plain), -1);

  Locator loc(0, 5);
  // A node answers for its own class id and for the more general ones: the locator accepts 2601,
  // 2600 and 2401, while the item accepts 2600 and 2401 but not 2601.
  struct Case {
    const ztfTreeNode* node;
    std::uint16_t id;
    bool is;
  } cases[] = {
      {&a, 2600, true},  {&a, 2401, true},   {&a, 2601, false},  {&loc, 2601, true},
      {&loc, 2600, true}, {&loc, 2401, true}, {&loc, 2605, false}, {&plain, 2600, false},
  };
  for (const Case& k : cases) EXPECT_EQ(k.node->IsKindOf(k.id), k.is) << k.id;

  // A status that is already set on entry keeps the constructor from opening the item.
  status = 5;
  ztfItemNode closed(&status, 1);
  EXPECT_FALSE(closed.GetOpenFlag());
}

TEST(ztfLocatorNode, ComparesPlacesAndLooksUpTargets) {
  Locator base(1, 10);
  EXPECT_EQ(base.GetKind(), 7);
  std::uint16_t second = 0;
  // The first number of the pair is the return value and the second comes back through the
  // pointer.
  EXPECT_EQ(base.GetPair(&second), 3);
  EXPECT_EQ(second, 4);

  Locator same(1, 10);
  EXPECT_TRUE(base.Matches(&same));
  // Each of these differs from base in exactly one constructor value, so each failed match can be
  // pinned on the mark, the key, the first or the second number.
  Locator otherMark(2, 10), otherKey(1, 11), otherFirst(1, 10, 9), otherSecond(1, 10, 1, 9);
  for (const Locator* other : {&otherMark, &otherKey, &otherFirst, &otherSecond}) EXPECT_FALSE(base.Matches(other));
  same.SetFlag(0, 1);  // the first flag is not compared
  EXPECT_TRUE(base.Matches(&same));
  same.SetFlag(1, 1);
  EXPECT_FALSE(base.Matches(&same));
  Locator named(1, 10);
  zbsStatus status = 0;
  // The qualified call runs the tree node's own SetName, whatever a derived class declares. Mark,
  // key and numbers equal those of base, so the name alone makes the match fail.
  named.ztfTreeNode::SetName(&status, Text("x"));
  EXPECT_FALSE(base.Matches(&named));

  // No key: no target and no look-up; a status stops the look-up.
  Locator none(0, ztfLocatorNode::kNoKey);
  EXPECT_FALSE(none.HasTargetKey());
  EXPECT_EQ(none.FindTarget(), nullptr);
  EXPECT_FALSE(base.LookUpTarget(&status));
  base.SetMark(&status, 2);
  EXPECT_EQ(base.GetMark(), 2u);
  // With a status already set, SetMark must write nothing, so the mark stays at 2.
  status = 9;
  base.SetMark(&status, 3);
  EXPECT_EQ(base.GetMark(), 2u);
}

struct Item : ztfConditionItem {
  std::uint16_t lines = 0;
  std::uint16_t GetLineCount() const override { return lines; }
};

// A script that yields a planned series of pending nodes and step results.
struct Plan {
  int prepares = 0;
  // Borrowed pointers, handed out front first; the plan never deletes them.
  std::vector<ztfTreeNode*> pending;
  std::vector<std::uint8_t> steps;
  // When not 0, every step writes this value into the caller's status.
  zbsStatus failStep = 0;
  int pendingAsked = 0;
  int stepsRun = 0;
};

class PlannedScript : public ztfConditionScript {
 public:
  explicit PlannedScript(Plan* plan) : m_plan(plan) {}
  // Counts only calls that arrive with a clean status.
  void Prepare(zbsStatus* status, ztfConditionNode*) override {
    if (*status == 0) ++m_plan->prepares;
  }
  // Takes the next node off the plan; null tells the caller that none is left.
  ztfTreeNode* NextPending(zbsStatus*) override {
    ++m_plan->pendingAsked;
    if (m_plan->pending.empty()) return nullptr;
    ztfTreeNode* node = m_plan->pending.front();
    m_plan->pending.erase(m_plan->pending.begin());
    return node;
  }
  // A planned failure sets the status but the step still returns its planned answer, so a test can
  // pair a status with the answer 1. An exhausted plan answers 0, which ends a run.
  std::uint8_t RunStep(zbsStatus* status) override {
    ++m_plan->stepsRun;
    if (m_plan->failStep != 0) *status = m_plan->failStep;
    if (m_plan->steps.empty()) return 0;
    const std::uint8_t r = m_plan->steps.front();
    m_plan->steps.erase(m_plan->steps.begin());
    return r;
  }

 private:
  // Not owned. The plan has to outlive the script, and scripts made for different nodes of a test
  // share it.
  Plan* m_plan;
};

class ConditionTest : public ::testing::Test {
 protected:
  // The factory captures the fixture itself, so it must be taken out again in TearDown before the
  // fixture is destroyed.
  void SetUp() override {
    previous = ztfConditionNode::SetScriptFactory(
        [this](zbsStatus*, const ztfConditionItem*, zbsObject* o1, zbsObject*) {
          // Of the two objects given at the end of the node's constructor, the evaluator has to
          // arrive first.
          EXPECT_EQ(o1, &evaluatorObject);
          return std::make_unique<PlannedScript>(&plan);
        });
  }
  void TearDown() override { ztfConditionNode::SetScriptFactory(previous); }

  // Builds a node that differs from its siblings only in the three numbers a comparison test
  // varies. The node receives addresses of fixture members, so it must not outlive the fixture.
  std::unique_ptr<ztfConditionNode> Make(std::uint16_t c0 = 0, std::uint16_t c1 = 0, std::uint16_t third = 3) {
    zbsStatus status = 0;
    auto node = std::make_unique<ztfConditionNode>(&status, &item, 11, 4, Text("Name"), Text("text"), 1, 2, c0, c1,
                                                   &sourceObject, third, &evaluatorObject, nullptr);
    EXPECT_EQ(status, 0);
    return node;
  }

  ztfConditionScriptFactory previous;
  Plan plan;
  Item item;
  ztfTreeNode sourceObject, evaluatorObject;
  ztfTreeNode pendingNode;
};

TEST_F(ConditionTest, CountersFlagsAndComparison) {
  auto node = Make();
  EXPECT_EQ(node->GetNameText().GetText(), std::string("Name"));
  EXPECT_EQ(node->GetKind(), 4);
  EXPECT_EQ(node->GetCount(5), 0);
  EXPECT_EQ(Make(0, 2)->GetCount(5), 1);
  EXPECT_EQ(Make(3, 0)->GetCount(0), 3);

  EXPECT_FALSE(node->IsFlagged(2, false));
  item.lines = 2;  // an item with lines is flagged unless lines are counted
  EXPECT_TRUE(node->IsFlagged(2, false));
  EXPECT_FALSE(node->IsFlagged(2, true));
  // The item still has 2 lines here. Passing true keeps them out of the answer, so the three
  // results below come from the flag alone.
  node->SetFlag(1);
  EXPECT_FALSE(node->IsFlagged(0, true));
  EXPECT_TRUE(node->IsFlagged(1, true));
  EXPECT_TRUE(node->IsFlagged(7, true));

  // Names and kinds are not compared; the numbers are.
  auto same = Make();
  zbsStatus status = 0;
  same->SetName(&status, Text("Other"));
  EXPECT_EQ(node->Compare(same.get()), 0);
  // The temporary pointer lives until the whole comparison is done, so the raw pointer given to
  // Compare stays valid.
  EXPECT_EQ(node->Compare(Make(0, 1).get()), -1);
  EXPECT_EQ(node->Compare(Make(0, 0, 9).get()), -1);
}

TEST_F(ConditionTest, CountsMarkedLocatorsAndKeepsItsNodes) {
  auto node = Make();
  zbsStatus status = 0;
  ztfTreeNode* group = new ztfItemNode(&status, 1);
  node->AddChild(&status, group);
  // The group holds marks 0, 1, 1 and 2, and one more 2 hangs directly under the node. Expected
  // counts of 1, 2 and 2 therefore need a walk that covers the direct children and those nested in
  // the group.
  for (std::uint32_t mark : {0u, 1u, 1u, 2u}) group->AddChild(&status, new Locator(mark, 1));
  node->AddChild(&status, new Locator(2, 1));
  EXPECT_EQ(node->CountUnmarked(), 1);
  EXPECT_EQ(node->CountMarkedOnce(), 2);
  EXPECT_EQ(node->CountMarkedTwice(), 2);

  auto owned = std::make_unique<ztfItemNode>(&status, 1);
  // Taken before the move, because the unique pointer is empty afterwards while the node keeps the
  // object alive.
  ztfItemNode* kept = owned.get();
  node->AddNode(&status, std::move(owned));
  EXPECT_TRUE(node->HasNode(kept));
  ztfItemNode twin(&status, 1);  // equal by Compare, but another node
  EXPECT_FALSE(node->HasNode(&twin));
  // Tree children are not part of the nodes that HasNode searches, even though group was added to
  // the same node.
  EXPECT_FALSE(node->HasNode(group));
  EXPECT_EQ(status, 0);
}

TEST_F(ConditionTest, EvaluatePreparesOnceAndFollowsTheScript) {
  auto node = Make();
  zbsStatus status = 0;
  // A step result other than 1 ends the run: nothing held.
  plan.steps = {0};
  EXPECT_FALSE(node->Evaluate(&status, false));
  // Step result 1 holds; without `all` the run ends there.
  plan.steps = {1, 1};
  EXPECT_TRUE(node->Evaluate(&status, false));
  // Only the first of the two planned steps was used.
  EXPECT_EQ(plan.steps.size(), 1u);
  // Two Evaluate calls have run by now, yet the script was prepared once, so it is kept between
  // calls.
  EXPECT_EQ(plan.prepares, 1);

  // A pending node holds at once, without running the script.
  plan.steps.clear();
  plan.pending = {&pendingNode, &pendingNode};
  // Reset so that the check below sees only the steps of the next run.
  plan.stepsRun = 0;
  EXPECT_TRUE(node->Evaluate(&status, false));
  EXPECT_EQ(plan.stepsRun, 0);
  EXPECT_EQ(plan.pending.size(), 1u);

  // With `all` the pending nodes are drained and the steps run until one
  // does not answer 1.
  plan.pending = {&pendingNode, &pendingNode};
  // The run takes 1, 1 and 0, then stops, which leaves the last 1 in the plan. The answer is still
  // true because earlier parts held.
  plan.steps = {1, 1, 0, 1};
  EXPECT_TRUE(node->Evaluate(&status, true));
  EXPECT_TRUE(plan.pending.empty());
  EXPECT_EQ(plan.steps.size(), 1u);
  EXPECT_EQ(plan.prepares, 1);

  // A failing step answers 0 with the step's status.
  plan.steps = {1};
  // The planned answer is 1, so a false result shows that the status outweighs what the step
  // returned.
  plan.failStep = 77;
  EXPECT_FALSE(node->Evaluate(&status, true));
  EXPECT_EQ(status, 77);
  EXPECT_FALSE(node->Evaluate(&status, true));  // a set status answers 0
}

TEST(ztfConditionNode, EvaluatingWithoutAScriptContextIsAnError) {
  // Without a factory no script can be made. Construction still succeeds with null objects, and
  // the error appears only when the node is evaluated.
  const auto previous = ztfConditionNode::SetScriptFactory(nullptr);
  zbsStatus status = 0;
  ztfConditionNode node(&status, nullptr, 0, 0, Text("n"), Text(""), 0, 0, 0, 0, nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(node.GetScript(), nullptr);
  EXPECT_FALSE(node.Evaluate(&status, false));
  EXPECT_EQ(status, ztf::kNoScriptContext);
  ztfConditionNode::SetScriptFactory(previous);
}

}  // namespace
