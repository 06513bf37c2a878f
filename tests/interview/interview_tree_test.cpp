// Interview trees over a small compiled interview: the nodes, titles, order
// and open states an outline shows, the current node, nodes that follow form
// copies, table rows and entries, topic data deletion, and both tree kinds.
#include <gtest/gtest.h>

#include "calc/zCalcFrames.h"
#include "foundation/alloc.h"
#include "calc/zCalcScriptValue.h"
#include "interview/zinItemReader.h"
#include "interview/zinNodeItemPosition.h"
#include "interview/zinNodeLocator.h"
#include "interview/zouOutline.h"
#include "tests/interview/interview_fixture.h"
#include "tests/support/rule_code.h"
#include "tests/support/allocation_walk.h"

namespace {

using interviewfixture::InterviewTest;
using Strings = std::vector<std::string>;

class InterviewTree : public InterviewTest {
 protected:
  void SetUp() override { Compile(interviewfixture::Source(interviewfixture::Sets())); }

  // MAIN with the taxpayer's name and two dependents; two W-2 copies, one
  // with an amount.
  void Fill() {
    main = Make("MAIN", 0);
    SetText(main, 1, "Pat");
    SetText(main, 2, "Ann", 1);
    SetText(main, 2, "Bob", 2);
    w2a = Make("W2", 1);
    SetText(w2a, 1, "Acme");
    SetNumber(w2a, 2, 100);
    w2b = Make("W2", 2);
    SetText(w2b, 1, "Bolt");
  }

  ztfForm* main = nullptr;
  ztfForm* w2a = nullptr;
  ztfForm* w2b = nullptr;
};

TEST_F(InterviewTree, OutlineShowsTopicsInItemOrderWithTitlesAndOpenStates) {
  Fill();
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(AllNodes(), (Strings{"Income", "W-2 from W-2 (Acme)", "W-2 from W-2 (Bolt)", "Family", "You",
                                 "Dependent Ann", "Dependent Bob"}));
  // Topics of open mode 2 open with entries their item covers (the first
  // W-2's amount), and Income with them; the second W-2 stays closed but
  // shows under its open parent; the family is always open and its
  // children, which carry its indicator, show because they are open.
  EXPECT_EQ(Rows(), (Strings{"Income+", "W-2 from W-2 (Acme)+", "W-2 from W-2 (Bolt)", "Family+", "You+",
                             "Dependent Ann+", "Dependent Bob+"}));
  EXPECT_EQ(outline->GetRowCount(), 7);
  zinInterviewNode* income = Node("Income");
  ASSERT_NE(income, nullptr);
  std::string help;
  EXPECT_TRUE(income->GetHelpText(&help));
  EXPECT_EQ(help, "Money you earned");
  EXPECT_EQ(income->GetChildCount(), 2);
  zinInterviewNode* second = Node("W-2 from W-2 (Bolt)");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetFormListCount(), 1);
  EXPECT_EQ(second->GetTotalCount(), 0);
  EXPECT_EQ(Node("W-2 from W-2 (Acme)")->GetTotalCount(), 1);
}

// The item names of the tree's nodes, depth first: what the tree holds,
// whatever titles its nodes could be given.
void ItemNames(ztfTreeNode* node, Strings* names) {
  for (std::uint16_t i = 0; i < node->GetChildCount(); ++i) {
    ztfTreeNode* child = node->GetChild(i);
    if (zinInterviewNode* topic = zinInterviewNode::From(child)) names->push_back(topic->GetItemName());
    ItemNames(child, names);
  }
}

TEST_F(InterviewTree, EveryAllocationFailureBuildingTheTreeGivesAStatus) {
  Fill();
  ASSERT_EQ(Open(), 0);
  const auto items = [&] {
    Strings names;
    ItemNames(outline->GetHiddenRoot(), &names);
    return names;
  };
  const Strings reference = items();
  ASSERT_EQ(reference.size(), 7u);
  using testsupport::WalkMode;
  for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
    SCOPED_TRACE(testsupport::WalkModeName(mode));
    const std::uint32_t walked = testsupport::WalkAllocations(
        mode,
        [&] {
          tree.reset();
          outline.reset();
        },
        [&] { return Open(); },
        [&](std::uint32_t n, zbsStatus st) {
          // A failure is reported, or made up for with the same topics.
          if (st == 0) {
            EXPECT_EQ(items(), reference) << n;
          } else {
            EXPECT_EQ(st, zbs::kNoMemory) << n << ": " << zin::StatusName(st);
          }
        },
        [&](zbsStatus st) {
          // No failure was left to give: the run is whole again.
          EXPECT_EQ(st, 0);
          EXPECT_EQ(items(), reference);
        });
    EXPECT_GT(walked, 10u);
  }
}

TEST_F(InterviewTree, CurrentNodeOpensCollapsedAncestorsAndReportsTheSelection) {
  Fill();
  ASSERT_EQ(Open(), 0);
  zbsStatus st = 0;
  outline->SetCollapseFilter(1);
  Node("Family")->SetState(&st, zou::kCollapsed);
  EXPECT_EQ(outline->GetRowOf(Node("Dependent Bob")), zou::kNoRow);
  outline->calls.clear();
  outline->SetCurrentNode(&st, Node("Dependent Bob"));
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Node("Family")->GetState(), zou::kExpanded);
  EXPECT_EQ(outline->GetCurrentRow(), 6);
  EXPECT_EQ(outline->calls.back(), "4:6+1*");
  outline->calls.clear();
  outline->SetCurrentNode(&st, nullptr);
  EXPECT_EQ(outline->calls, (Strings{"4:6+1", "3:6+1"}));
  EXPECT_EQ(outline->GetCurrentRow(), -1);
}

TEST_F(InterviewTree, TopicsFollowFormCopiesRowsAndEntries) {
  Fill();
  ASSERT_EQ(Open(), 0);
  const std::uint16_t before = outline->CountOutlineNodes();
  // A new copy of the multi-copy form adds its topic under Income.
  outline->calls.clear();
  ztfForm* third = Make("W2", 3);
  SetText(third, 1, "Core");
  EXPECT_EQ(outline->CountOutlineNodes(), before + 1);
  EXPECT_EQ(outline->GetRowCount(), before + 1);
  ASSERT_NE(Node("W-2 from W-2 (Core)"), nullptr);
  EXPECT_FALSE(outline->calls.empty());
  // A third dependent row adds its node; clearing the row removes it.
  SetText(main, 2, "Cid", 3);
  ASSERT_NE(Node("Dependent Cid"), nullptr);
  Clear(main, 2, 3);
  EXPECT_EQ(Node("Dependent Cid"), nullptr);
  // Removing the copy removes its topic.
  zbsStatus st = 0;
  third->Delete(&st);
  EXPECT_EQ(Node("W-2 from W-2 (Core)"), nullptr);
  EXPECT_EQ(outline->CountOutlineNodes(), before);
  EXPECT_EQ(outline->GetRowCount(), before);
}

TEST_F(InterviewTree, EntriesOpenTopicsOfOpenModeTwoAndTheirAncestors) {
  main = Make("MAIN", 0);
  w2a = Make("W2", 1);
  ASSERT_EQ(Open(), 0);
  zinInterviewNode* topic = Node("W-2 from W-2 (Untitled)");
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->GetTotalCount(), 0);
  EXPECT_FALSE(topic->GetOpenFlag());
  EXPECT_FALSE(Node("Income")->GetOpenFlag());
  SetNumber(w2a, 2, 5);
  EXPECT_TRUE(topic->GetOpenFlag());
  EXPECT_TRUE(Node("Income")->GetOpenFlag());
  EXPECT_EQ(topic->GetTotalCount(), 1);
  Clear(w2a, 2);
  EXPECT_FALSE(topic->GetOpenFlag());
  EXPECT_FALSE(Node("Income")->GetOpenFlag());
  // A field of another item does not count for this topic.
  zbsStatus st = 0;
  EXPECT_EQ(topic->EvaluateItem(&st, main, 2, 1), 0);
  // The all-fields item takes every field the reader gives it.
  EXPECT_EQ(Node("You")->EvaluateItem(&st, main, 4, 0), 1);
  int found = 0;
  EXPECT_EQ(tree->FindNodeForField(&st, main, 1, 0, &found), Node("You"));
  EXPECT_EQ(found, 0);
}

TEST_F(InterviewTree, DeletingATopicClearsItsFieldsAndUntouchedCopies) {
  Fill();
  ASSERT_EQ(Open(), 0);
  zbsStatus st = 0;
  tree->DeleteTopicData(&st, Node("Dependent Bob"));
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Node("Dependent Bob"), nullptr);
  ASSERT_NE(Node("Dependent Ann"), nullptr);
  // A named W-2 keeps its copy when its amount is cleared; an untitled one
  // goes with its topic.
  tree->DeleteTopicData(&st, Node("W-2 from W-2 (Acme)"));
  ASSERT_EQ(st, 0);
  ASSERT_NE(set->FindForm(zbsId8("W2"), 1), nullptr);
  EXPECT_EQ(w2a->GetField(&st, 2, 0, false), nullptr);
  ztfForm* untitled = Make("W2", 3);
  SetNumber(untitled, 2, 7);
  ASSERT_NE(Node("W-2 from W-2 (Untitled)"), nullptr);
  tree->DeleteTopicData(&st, Node("W-2 from W-2 (Untitled)"));
  ASSERT_EQ(st, 0);
  EXPECT_EQ(set->FindForm(zbsId8("W2"), 3), nullptr);
  EXPECT_EQ(Node("W-2 from W-2 (Untitled)"), nullptr);
}

TEST_F(InterviewTree, ATopicTreeHangsUnderItsHostAtItsPosition) {
  zbsStatus st = 0;
  outline = std::make_unique<interviewfixture::RecordingOutline>(&st, ret, true);
  auto* host = new ztfTreeNode;
  auto* before = new ztfTreeNode;
  auto* after = new ztfTreeNode;
  zbsString name;
  ASSERT_EQ(name.SetText("Planning"), 0);
  host->SetName(&st, name);
  host->SetOpen(&st, true);
  ASSERT_EQ(name.SetText("First"), 0);
  before->SetName(&st, name);
  ASSERT_EQ(name.SetText("Last"), 0);
  after->SetName(&st, name);
  outline->AddNode(&st, host);
  host->AddChild(&st, before);
  host->AddChild(&st, after);
  ASSERT_EQ(st, 0);
  tree = std::make_unique<zinInterviewTree>(&st, set, 1, outline.get(), host, 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Rows(), (Strings{"Planning+", "First", "Goals+", "Budget+", "Last"}));
  EXPECT_EQ(outline->GetRowCount(), 5);
  EXPECT_EQ(tree->GetRootChildCount(), 2);
  EXPECT_EQ(zinInterviewNode::From(host->GetChild(1))->GetItemName(), "GOALS");
  tree.reset();
  EXPECT_EQ(Rows(), (Strings{"Planning+", "First", "Last"}));
}

// A frame that reports its place in the tree through the node position.
class NodeFrame : public zCalcEntry2500, public zinNodeItemPosition {};

TEST_F(InterviewTree, ItemFunctionsAnswerFromTheFramesNode) {
  Fill();
  ASSERT_EQ(Open(), 0);
  NodeFrame frame;
  frame.SetTree(tree.get());
  frame.SetNode(Node("Family"));
  frame.SetNavigationMode(3);
  zinItemEvaluator evaluator;
  evaluator.Bind(set, &frame);
  auto value = [&](const std::string& source) {
    zCalcScriptValue result;
    EXPECT_EQ(ruletest::Evaluate(evaluator, source, &result), 0) << source;
    return ruletest::SlotText(result);
  };
  EXPECT_EQ(value("call 0x70001 ( )"), "1");
  EXPECT_EQ(value("call 0x70004 ( int 0 )"), "3");
  EXPECT_EQ(value("call 0x70003 ( int 0 )"), "0");  // the last topic
  EXPECT_EQ(value("call 0x70005 ( int 2 )"), "1");
  // A dependent row below the family, and one that does not exist.
  EXPECT_EQ(value("call 0x70007 ( item 6 \"DEP\" ( int 2 ) )"), "1");
  EXPECT_EQ(value("call 0x70007 ( item 6 \"DEP\" ( int 7 ) )"), "0");
  frame.SetNode(Node("Dependent Bob"));
  EXPECT_EQ(value("call 0x70006 ( int 0 )"), "2");
  zbsStatus st = 0;
  const ruletest::Code code("item 4 \"FAMILY\"");
  std::unique_ptr<zinNodeLocator> family = evaluator.EvaluateLocator(&st, code.Term());
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(family->GetName(), "FAMILY");
  EXPECT_EQ(tree->FindNodeByNameAndPath(&st, *family), Node("Family"));
  const ruletest::Code current("item 3 \"ANY\"");
  std::unique_ptr<zinNodeLocator> bob = evaluator.EvaluateLocator(&st, current.Term());
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(tree->FindNodeByNameAndPath(&st, *bob), Node("Dependent Bob"));
}

TEST(RowTranslator, ClosingANodeReportsItsRowsDeletedThenItsOwnRowInserted) {
  zbsStatus st = 0;
  interviewfixture::RecordingOutline outline(&st, nullptr, true);
  auto* topic = new ztfTreeNode;
  outline.AddNode(&st, topic);
  topic->SetOpen(&st, true);
  for (int i = 0; i < 4; ++i) topic->AddChild(&st, new ztfTreeNode);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(outline.GetRowCount(), 5);
  outline.calls.clear();
  topic->SetOpen(&st, false);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(outline.calls, (Strings{"2:0+5", "1:0+1"}));
  EXPECT_EQ(outline.GetRowCount(), 1);
  // Opening again: the one row goes and the five come back.
  outline.calls.clear();
  topic->SetOpen(&st, true);
  EXPECT_EQ(outline.calls, (Strings{"2:0+1", "1:0+5"}));
  // A node whose indicator is set shows only when open itself.
  topic->GetChild(0)->SetIndicator(&st, 1);
  EXPECT_EQ(outline.CountOutlineNodes(), 4);
  EXPECT_EQ(outline.GetRowOf(topic->GetChild(0)), zou::kNoRow);
}

class MalformedInterview : public InterviewTest {};

TEST_F(MalformedInterview, GivesAStatusAndAnEmptyOutline) {
  const struct {
    const char* what;
    std::string sets;
  } cases[] = {
      {"cut header", "    block 3302 hex 0A 00 01 00 F8 11\n"},
      {"newer format", "    block 3302 data long 0x1000B\n"},
      {"item among its own children", R"(
    itemset 3302 parts 4600 4610 4620 4630 4640 4650
      item TOP
        list2 "LOOP"
      end
      item LOOP values 0 0 0 0 0
        first "TOP"
        prompt "Loop"
        list2 "LOOP"
      end
    end
)"},
      {"children listed over and over", R"(
    itemset 3302 parts 4600 4610 4620 4630 4640 4650
      item TOP
        list2 "A"
      end
      item A values 0 0 0 0 0
        prompt "A"
        list2 "B" "B" "B" "B" "B" "B" "B" "B" "B" "B" "B" "B" "B" "B" "B" "B" "B" "B" "B" "B"
      end
      item B values 0 0 0 0 0
        prompt "B"
        list2 "C" "C" "C" "C" "C" "C" "C" "C" "C" "C" "C" "C" "C" "C" "C" "C" "C" "C" "C" "C"
      end
      item C values 0 0 0 0 0
        prompt "C"
        list2 "D" "D" "D" "D" "D" "D" "D" "D" "D" "D" "D" "D" "D" "D" "D" "D" "D" "D" "D" "D"
      end
      item D values 0 0 0 0 0
        prompt "D"
        list2 "E" "E" "E" "E" "E" "E" "E" "E" "E" "E" "E" "E" "E" "E" "E" "E" "E" "E" "E" "E"
      end
      item E values 0 0 0 0 0
        prompt "E"
      end
    end
)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string sets = c.sets;
    Compile(interviewfixture::Source(sets));
    ASSERT_NE(set, nullptr);
    const zbsStatus st = Open();
    EXPECT_NE(st, 0);
    EXPECT_EQ(outline->CountOutlineNodes(), 0);
    EXPECT_EQ(tree->GetRootChildCount(), 0);
    tree.reset();
    outline.reset();
    engine.reset();
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(library);
  }
}

}  // namespace
