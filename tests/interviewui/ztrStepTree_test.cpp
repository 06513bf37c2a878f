/*
 * Tests how a step's menu resource becomes an outline of topics, and how interview trees are hung
 * under those topics, cached and released. A StepHost gives the tree its return, form sets and
 * states and the business and planning switches; a test sets these first and then makes a tree,
 * since roots are cached by step and a tree already asked for a step keeps its answer. Outlines
 * are compared as lines of indented captions. StepTreeTest works on a small compiled library with
 * one federal and two state form sets, InterviewTreeTest on the default library, whose federal
 * return has a real interview.
 */
#include "interviewui/navigation/ztrStepTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formlib/zfdLibraryBlock.h"
#include "interview/zinInterviewTree.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "tests/interviewui/interviewui_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/default_return.h"
#include "tests/support/tempdir.h"

namespace {

using interviewtest::InterviewTest;

// A federal form set with the import flags (128 other software, 512
// import) and two states: California with the guided interview (flag 1),
// New York without.
std::string FormSet(const char* name, int number, const char* flags, const char* title) {
  // The title goes in as text 6, and the state captions are made from it: "California" gives
  // "Prepare California".
  return std::string("  group\n    formset ") + name + "\n      number " + std::to_string(number) + "\n      flags " +
         flags + "\n      text 6 \"" + title + "\"\n    end\n  end\n";
}
std::string Library() {
  // 0x10280 is 0x10000 + 512 + 128 with flag 8 clear, the combination the import step is checked
  // against.
  return "file \"FED/SETS.FL1\"\n" + FormSet("FED", 1, "0x10280", "Federal") + FormSet("CA", 2, "0x1", "California") +
         FormSet("NY", 3, "0", "New York") + "end\n";
}

class StepHost : public ztrStepTreeHost {
 public:
  ztfTaxReturn* GetReturn() override { return ret; }
  ztfFormSetBase* GetMainFormSet() override { return main; }
  std::vector<ztfFormSetBase*> GetStateFormSets() override { return states; }
  bool IsBusinessReturn() override { return business; }
  bool IsPlanningMode() override { return planning; }
  std::uint16_t GetStepOfScreen(std::uint16_t screenId) override {
    static const std::uint16_t steps[] = {0, 1, 2, 3, 4, 6, 5, 7};
    // 10607 / 100 - 100 is 6, and entry 6 of the table is 5: screens 106xx belong to step 5 and
    // 105xx to step 6, which is why the table swaps the two. Screens outside 101xx to 107xx answer
    // 0.
    int hundreds = screenId / 100 - 100;
    return hundreds >= 1 && hundreds <= 7 ? steps[hundreds] : 0;
  }
  ztrEntityDocument* GetEntityDocument() override { return nullptr; }

  ztfTaxReturn* ret = nullptr;
  ztfFormSetBase* main = nullptr;
  std::vector<ztfFormSetBase*> states;
  bool business = false;
  bool planning = false;
};

// The outline as lines of indentation and caption, shown nodes in order.
std::vector<std::string> Lines(ztrTopicRoot* root) {
  std::vector<std::string> lines;
  zouOutlineIterator walk(root);
  for (ztfTreeNode* node = walk.First(); node; node = walk.Next())
    lines.push_back(std::string(2 * static_cast<std::size_t>(node->GetLevel()), ' ') + node->GetNameText().GetText());
  return lines;
}

class StepTreeTest : public InterviewTest {
 protected:
  void SetUp() override {
    InterviewTest::SetUp();
    ASSERT_EQ(testsupport::CompileLibrary(Library(), folder.path() + "/lib"), "");
    ASSERT_EQ(testsupport::OpenLibraryReturn(folder.path() + "/lib", &opened), 0);
    zbsStatus status = 0;
    california = new ztfFormSet(&status, opened.ret, "CA");
    newYork = new ztfFormSet(&status, opened.ret, "NY");
    ASSERT_EQ(status, 0);
    // The states are created on the return but not listed in the host, so each test starts without
    // states and names the ones it wants.
    host.ret = opened.ret;
    host.main = opened.set;
  }
  void TearDown() override {
    resources.reset();
    opened.engine.reset();
    InterviewTest::TearDown();
  }
  std::unique_ptr<ztrStepTree> Make() {
    zbsStatus status = 0;
    auto tree = std::make_unique<ztrStepTree>(&status, &host);
    EXPECT_EQ(status, 0);
    return tree;
  }
  std::vector<std::string> Step(ztrStepTree& tree, std::uint16_t step) {
    zbsStatus status = 0;
    ztrTopicRoot* root = tree.GetStepRoot(&status, step, host.main);
    EXPECT_EQ(status, 0);
    // "(no root)" keeps a missing root apart from a root without topics, which gives an empty
    // list.
    return root ? Lines(root) : std::vector<std::string>{"(no root)"};
  }

  testsupport::TempDir folder;
  testsupport::LibraryReturn opened;
  ztfFormSet* california = nullptr;
  ztfFormSet* newYork = nullptr;
  StepHost host;
  std::unique_ptr<ztrScreenResources> resources;
};

TEST_F(StepTreeTest, StateStepListsEachStateWithTheMenuOfItsInterview) {
  struct Case {
    std::vector<ztfFormSetBase*> states;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, {"State"}},
      {{newYork}, {"State", "Prepare New York", "  Finish state return"}},
      {{california, newYork},
       {"State", "Prepare California", "  State interview", "  Review", "  Finish state return", "Prepare New York",
        "  Finish state return"}},
  };
  // New York's flags are 0, so it gets neither the interview nor the review entry; California's
  // flag 1 brings both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.size());
    host.states = c.states;
    auto tree = Make();
    EXPECT_EQ(Step(*tree, 5), c.lines);
    // Each state's topics are its own: keyed by its name and the topic value.
    zbsStatus status = 0;
    ztrTopicRoot* root = tree->GetStepRoot(&status, 5, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree->GetTableValue(), 8);
    if (c.states.size() == 2) {
      // Both states have a screen 10607, so the screen number alone does not identify the topic;
      // the form set's name picks New York's.
      ztrTopicItem* finish = root->FindScreenItem(10607, "NY");
      ASSERT_NE(finish, nullptr);
      EXPECT_EQ(finish->GetTableValue(), 8);
      EXPECT_NE(finish, root->FindScreenItem(10607, "CA"));
      EXPECT_EQ(std::string(root->FindScreenItem(10610)->GetFormSetName().GetText()), "CA");
    }
    // Step 8 lists every state's review entry.
    EXPECT_EQ(Step(*tree, 8).size(), c.states.size());
  }
}

TEST_F(StepTreeTest, PlanningModeRenamesTheFinishStepAndOffersPlannerForms) {
  auto finish = Make();
  EXPECT_EQ(Step(*finish, 7), (std::vector<std::string>{"Finish", "  Uninstall Calvarin"}));
  // The first tree has already cached step 7, so the change is tried on a new one.
  host.planning = true;
  auto planning = Make();
  EXPECT_EQ(Step(*planning, 7), (std::vector<std::string>{"Planning", "  Print planner forms", "  Uninstall Calvarin"}));
}

TEST_F(StepTreeTest, EntriesAreKeptByTheReturnsKindAndFlags) {
  // Import: flag 512 without 8 keeps the Ledgrove entry only; 128 keeps
  // other software.
  auto tree = Make();
  EXPECT_EQ(Step(*tree, 2), (std::vector<std::string>{"Import", "  Import from Ledgrove",
                                                      "  Import from other financial software"}));
  EXPECT_EQ(Step(*tree, 1).size(), 5u);
  EXPECT_EQ(Step(*tree, 3), (std::vector<std::string>{"Interview"}));
  EXPECT_EQ(Step(*tree, 4), (std::vector<std::string>{"Review", "Special offers for Calvarin"}));
  // Without the library's e-filed form set the filing entries go; a
  // business return prints K-1's.
  EXPECT_EQ(Step(*tree, 6), (std::vector<std::string>{"Filing and printing", "  Print for mailing",
                                                      "  Print for your records"}));
  EXPECT_EQ(Step(*tree, 9), (std::vector<std::string>{}));
  host.business = true;
  zbsStatus status = 0;
  // Held by the fixture rather than the test, so it outlives the trees made here and is released
  // before the engine. The list expected below has the electronic filing entries that were absent
  // without it.
  resources = ztrScreenResources::Create(&status);
  ASSERT_EQ(status, 0);
  auto filing = Make();
  EXPECT_EQ(Step(*filing, 6),
            (std::vector<std::string>{"Filing and printing", "  Electronic filing", "    Send returns",
                                      "    Check electronic filing status",
                                      "    Complete federal electronic filing paperwork", "  Print for mailing",
                                      "  Print K-1's", "  Print for your records"}));
  // Roots are cached by step.
  EXPECT_EQ(filing->GetStepRoot(&status, 6, nullptr), filing->GetStepRoot(&status, 6, california));
  // Step 6 has been asked for with the main form set, with none and with California; the form set
  // plays no part in the key.
  EXPECT_EQ(filing->GetRootCount(), 1u);
}

TEST_F(StepTreeTest, MenusThatEndAtOnceOrAreCutShort) {
  HINSTANCE odd = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/interviewui/stepmenus.res");
  ASSERT_NE(odd, nullptr);
  // From here resources come from the test module. Step n reads menu 21000 + n - 1, so step 1
  // reads 21000 and step 6 reads 21005.
  afxSetResourceHandle(odd);
  {
    // The inner block destroys the tree before the module its menus came from is freed.
    auto tree = Make();
    EXPECT_EQ(tree->GetTableValue(), 9);
    // 21000 starts with 0xFFFF: an empty step.
    EXPECT_EQ(Step(*tree, 1), (std::vector<std::string>{}));
    // 21001 ends inside an entry; 21003 has no end: no root.
    for (std::uint16_t step : {2, 4}) {
      zbsStatus status = 0;
      EXPECT_EQ(tree->GetStepRoot(&status, step, nullptr), nullptr);
      EXPECT_EQ(status, ztr::kUnavailable);
    }
    // 21002: a level-2 entry before any level-1 entry is skipped.
    EXPECT_EQ(Step(*tree, 3), (std::vector<std::string>{"Top", "  Child", "    Grandchild"}));
    // 21005 is missing.
    zbsStatus status = 0;
    EXPECT_EQ(tree->GetStepRoot(&status, 6, nullptr), nullptr);
    EXPECT_EQ(status, ztr::kUnavailable);
  }
  // The program's handle goes back first, so the current handle does not name a freed module.
  afxSetResourceHandle(program);
  FreeResourceModule(odd);
  // Without the header there is no step tree.
  HINSTANCE empty = LoadResourceModule(CALVARIN_PROGRAM_DIR "/ERTPR98.DLL");
  afxSetResourceHandle(empty);
  zbsStatus status = 0;
  ztrStepTree tree(&status, &host);
  EXPECT_EQ(status, ztr::kUnavailable);
  afxSetResourceHandle(program);
  FreeResourceModule(empty);
}

TEST(StepCaptionTest, OnlyTheFirstPlaceholderTakesTheTitle) {
  EXPECT_EQ(ztrFormatCaption("Prepare %s", "California"), "Prepare California");
  // The second %s and the %d stay as written, so a caption with more placeholders than titles
  // comes out as plain text.
  EXPECT_EQ(ztrFormatCaption("%s and %s %d", "A"), "A and %s %d");
  EXPECT_EQ(ztrFormatCaption("Finish state return", "A"), "Finish state return");
}

}  // namespace

namespace {

// The default library's federal return: its interview hangs under the
// Interview topic.
class InterviewTreeTest : public InterviewTest {
 protected:
  void SetUp() override {
    InterviewTest::SetUp();
    opened = std::make_unique<testsupport::DefaultReturn>(DEFAULT_LIBRARY, std::filesystem::path(folder.path()) / "lib");
    ASSERT_TRUE(opened->Ok()) << opened->GetFailure();
    host.ret = opened->ret;
    host.main = opened->set;
  }
  void TearDown() override {
    opened.reset();
    zfdLibraryFile::CloseShared();
    InterviewTest::TearDown();
  }
  testsupport::TempDir folder;
  std::unique_ptr<testsupport::DefaultReturn> opened;
  StepHost host;
};

TEST_F(InterviewTreeTest, TreesAreBuiltUnderTheirTopicCachedAndReleased) {
  zbsStatus status = 0;
  ztrStepTree tree(&status, &host);
  ASSERT_EQ(status, 0);
  // Kind 0 only looks in the cache.
  EXPECT_EQ(tree.GetInterviewTree(&status, 10300, 0, nullptr), nullptr);
  // With a real kind the tree is built and its nodes are hung under the topic whose screen is
  // 10300; that topic becomes the tree's host.
  zinInterviewTree* interview = tree.GetInterviewTree(&status, 10300, ztrStepTree::kInterviewKind, nullptr);
  ASSERT_EQ(status, 0);
  ASSERT_NE(interview, nullptr);
  ztrTopicRoot* root = tree.GetStepRoot(&status, 3, nullptr);
  ASSERT_NE(root, nullptr);
  ztrTopicItem* topic = root->FindScreenItem(10300);
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(interview->GetHost(), topic);
  EXPECT_GT(topic->GetChildCount(), 0);
  // Asking with the main form set itself finds the tree built for nullptr, so nullptr stands for
  // the main form set and one tree serves both.
  EXPECT_EQ(tree.GetInterviewTree(&status, 10300, ztrStepTree::kInterviewKind, opened->set), interview);
  EXPECT_EQ(tree.GetTreeCount(), 1u);
  // A screen without a topic has no tree; the library has no planning
  // interview, so its tree cannot be built and answers why.
  EXPECT_EQ(tree.GetInterviewTree(&status, 10999, ztrStepTree::kPlanningKind, nullptr), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tree.GetInterviewTree(&status, 10701, ztrStepTree::kPlanningKind, nullptr), nullptr);
  EXPECT_NE(status, 0);
  // The failed planning call left its error here, and the listener's constructor below is checked
  // through the same variable.
  status = 0;
  EXPECT_EQ(tree.ReleaseInterviewTrees(nullptr), 0);
  EXPECT_EQ(tree.GetTreeCount(), 0u);
  // Releasing takes the interview's nodes out from under the topic, but the topic and its root
  // stay, so topic can still be read here.
  EXPECT_EQ(topic->GetChildCount(), 0);

  // A form set that goes takes its trees with it.
  ztrFormSetListener listener(&status, opened->ret, &tree);
  ASSERT_EQ(status, 0);
  ASSERT_NE(tree.GetInterviewTree(&status, 10300, ztrStepTree::kInterviewKind, nullptr), nullptr);
  // The event is made by hand and the form set itself lives on, so TearDown can still close the
  // return as usual.
  ztfKindEvent<ztfEventKind::kFormSetDestroyed> gone(nullptr, static_cast<ztfFormSetNode*>(opened->set));
  EXPECT_EQ(listener.OnEvent(&gone), 0);
  EXPECT_EQ(tree.GetTreeCount(), 0u);
}

TEST_F(InterviewTreeTest, PruningTheReviewTopicKeepsOnlyTopicItems) {
  zbsStatus status = 0;
  ztrStepTree tree(&status, &host);
  ztrTopicRoot* root = tree.GetStepRoot(&status, 4, nullptr);
  ASSERT_NE(root, nullptr);
  ztrTopicItem* review = root->FindScreenItem(10401);
  ASSERT_NE(review, nullptr);
  // A plain node directly under the review topic, which must survive the pruning; only what hangs
  // below it is sorted out. Its name is that of the federal form set.
  auto* mine = new ztfTreeNode;
  zbsString name;
  ASSERT_EQ(name.SetText("FED"), 0);
  mine->SetName(&status, name);
  ASSERT_EQ(root->AddChildNode(mine, review), 0);
  // A plain node stands on either side of the topic item, so the pruning has to keep the middle
  // child and go on past it: three children come down to one.
  ASSERT_EQ(root->AddChildNode(new ztfTreeNode, mine), 0);
  ASSERT_EQ(root->AddChildNode(new ztrTopicItem(&status, name, 8, 10402), mine), 0);
  ASSERT_EQ(root->AddChildNode(new ztfTreeNode, mine), 0);
  ASSERT_EQ(mine->GetChildCount(), 3);
  tree.PruneReviewTopic(&status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(mine->GetChildCount(), 1);
  EXPECT_TRUE(mine->GetChild(0)->IsKindOf(ztrTopicItem::kTypeId));
}

}  // namespace
