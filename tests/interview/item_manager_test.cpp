// The item manager running a compiled interview through an item group:
// topics, questions, a called block, hidden and shown topics, a topic of
// another tree, back and next, deletes confirmed on a confirmation page,
// and the answers as the forms hold them.
#include <gtest/gtest.h>

#include "interview/status.h"
#include "interview/zinEntry1408.h"
#include "interview/zinScreen.h"
#include "interview/zinTextItems.h"
#include "returnmodel/io/ztfMemoryStream.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/interview/program_fixture.h"

namespace {

using programfixture::ProductTexts;
using programfixture::ProgramTest;
using Strings = std::vector<std::string>;

TEST_F(ProgramTest, WalksTopicsQuestionsAndACalledBlockIntoTheForms) {
  Fill();
  StartAt("NAMEQ");
  ProductTexts texts;
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "Name");
  EXPECT_EQ(Answer("Pat"), zin::kGroupQuestion);  // the called block asks
  EXPECT_TRUE(Manager().IsTopNamed());
  EXPECT_EQ(Manager().GetFrameCount(), 2);
  EXPECT_EQ(Answer("42"), zin::kGroupQuestion);  // back in NAMEQ, on to the first W-2
  EXPECT_FALSE(Manager().IsTopNamed());
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  EXPECT_EQ(Answer("100"), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
  EXPECT_EQ(Answer("200"), zin::kGroupQuestion);
  // KIDS hides its topics but KIDA, KIDA passes on to LAST, which enters
  // GOALS of the planning tree first.
  EXPECT_EQ(Current(), "Goals");
  EXPECT_EQ(Manager().GetFrameCount(), 2);
  EXPECT_EQ(Node("Kid A")->GetIndicator(), 0);
  EXPECT_EQ(Node("Kid B")->GetIndicator(), 1);
  EXPECT_EQ(Answer("retire"), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "Last");
  EXPECT_EQ(Manager().GetFrameCount(), 1);

  EXPECT_EQ(Text(main, 1), "Pat");
  EXPECT_EQ(Text(main, 7), "42");
  EXPECT_EQ(Text(w2a, 2), "100");
  EXPECT_EQ(Text(w2b, 2), "200");
  EXPECT_EQ(Text(main, 9), "retire");
  EXPECT_EQ(screen.questions,
            (Strings{"NAMEQ", "NAMEQ", "W2ITEM", "W2ITEM", "GOALS", "LAST"}));

  // The delete asks on a confirmation page in a nested level, listing the
  // forms and naming the first; cancelled, nothing is deleted and the run
  // goes on after the delete.
  EXPECT_EQ(Answer("done"), zin::kGroupQuestion);
  EXPECT_EQ(Text(main, 8), "done");
  ASSERT_TRUE(group->IsNestedActive());
  auto* page = dynamic_cast<zinScreen*>(group->GetScreen());
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetItemCount(), 5);
  auto* list = dynamic_cast<zinItem1413*>(page->GetItem(2));
  ASSERT_NE(list, nullptr);
  zbsString listed;
  ASSERT_EQ(list->GetText()->ComposeText(listed), 0);
  EXPECT_STREQ(listed.GetText(), "W-2 (Acme), W-2 (Bolt)");
  ASSERT_NE(page->GetSubject(), nullptr);
  zbsStatus st = 0;
  EXPECT_EQ(page->GetSubject()->Resolve(&st), w2a);
  EXPECT_EQ(Press(zin::kTextCancel), zin::kGroupQuestion);
  EXPECT_EQ(group->GetNested(), nullptr);
  EXPECT_EQ(Current(), "Last");
  EXPECT_EQ(Manager().IsConfirmed(), 0);
  EXPECT_NE(Node("W-2 from W-2 (Acme)"), nullptr);
  EXPECT_NE(set->FindForm(zbsId8("W2"), 1), nullptr);
  EXPECT_EQ(Step(), zin::kGroupFinished);
}

TEST_F(ProgramTest, GoingBackRestoresTheQuestionAndANewAnswerReplacesTheOld) {
  Fill();
  StartAt("NAMEQ");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Answer("Pat"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("42"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("100"), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
  EXPECT_TRUE(group->HasPrevious());
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  EXPECT_EQ(group->GetCurrentSet()->GetCurrentAnswerText(), "100");
  EXPECT_EQ(Back(), zin::kGroupQuestion);  // into the called block again
  EXPECT_TRUE(Manager().IsTopNamed());
  EXPECT_EQ(group->GetCurrentSet()->GetCurrentAnswerText(), "42");
  EXPECT_EQ(Answer("43"), zin::kGroupQuestion);
  EXPECT_EQ(Text(main, 7), "43");
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  EXPECT_EQ(Answer("150"), zin::kGroupQuestion);
  EXPECT_EQ(Text(w2a, 2), "150");
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
  // Back to the very first question; no further step back.
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "Name");
  EXPECT_FALSE(group->HasPrevious());
}

TEST_F(ProgramTest, AConfirmedDeleteRemovesTheRowsThenTheCopiesAndTheirTopics) {
  Fill();
  SetText(main, 2, "Ann", 1);
  SetText(main, 2, "Ben", 2);
  StartAt("LAST");
  ProductTexts texts;
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "Goals");
  EXPECT_EQ(Answer("a"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("b"), zin::kGroupQuestion);
  // The rows' page names the field the table's record names (D2, the
  // last column, which labels the rows) at the first row.
  ASSERT_TRUE(group->IsNestedActive());
  auto* page = dynamic_cast<zinScreen*>(group->GetScreen());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->GetSubject(), nullptr);
  EXPECT_EQ(page->GetSubject()->GetFieldKey(), zbsId8("D2"));
  EXPECT_EQ(page->GetSubject()->GetRow(), 1);
  zbsStatus st = 0;
  EXPECT_EQ(page->GetSubject()->Resolve(&st), main);
  EXPECT_EQ(Press(zin::kTextConfirm), zin::kGroupQuestion);
  EXPECT_EQ(Text(main, 2, 1), "");
  EXPECT_EQ(Text(main, 2, 2), "");
  ASSERT_TRUE(group->IsNestedActive());  // the copies' confirmation page
  EXPECT_NE(set->FindForm(zbsId8("W2"), 1), nullptr);
  EXPECT_EQ(Press(zin::kTextConfirm), zin::kGroupQuestion);
  EXPECT_EQ(group->GetNested(), nullptr);
  EXPECT_EQ(Current(), "Last");
  EXPECT_EQ(set->FindForm(zbsId8("W2"), 1), nullptr);
  EXPECT_EQ(Node("W-2 from W-2 (Acme)"), nullptr);
  EXPECT_EQ(Node("W-2 from W-2 (Bolt)"), nullptr);
  EXPECT_EQ(Step(), zin::kGroupFinished);
}

TEST_F(ProgramTest, ADeleteWithNothingLeftToDeleteAsksNothing) {
  main = Make("MAIN", 0);
  StartAt("LAST");
  ProductTexts texts;
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Answer("a"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("b"), zin::kGroupQuestion);
  EXPECT_EQ(group->GetNested(), nullptr);  // no confirmation page
  EXPECT_EQ(Current(), "Last");
}

TEST_F(ProgramTest, AStartLocatorKeepsTheSequenceInItsSubtree) {
  Fill();
  StartAt("W2ITEM", true, 1);
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  // The next topic lies outside the start node: the sequence ends.
  EXPECT_EQ(Answer("5"), zin::kGroupFinished);
  EXPECT_EQ(Text(w2a, 2), "5");
}

TEST_F(ProgramTest, AStartThatFindsNoNodeHasNothingToAsk) {
  Fill();
  ASSERT_EQ(Open(), 0);
  zbsStatus st = 0;
  group = std::make_unique<ztfItemGroup>(&st, set, 0, 1);
  group->AddTree(tree.get(), false);
  auto list = std::make_unique<ztfItemGroup::SetList>();
  list->push_back(MakeSequence("NOSUCH", false));
  group->Start(&st, std::move(list));
  EXPECT_EQ(st, zin::kNothingToAsk);
  // An empty list leaves the sets in place.
  st = 0;
  group->Start(&st, std::make_unique<ztfItemGroup::SetList>());
  EXPECT_EQ(st, zin::kNoItemSets);
  EXPECT_EQ(group->GetSetCount(), 1);
}

TEST_F(ProgramTest, TheTopFrameDescribesItsNodeCopyPathAndOffset) {
  Fill();
  StartAt("NAMEQ");
  EXPECT_EQ(Answer(""), zin::kGroupQuestion);
  EXPECT_EQ(Answer("Pat"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("1"), zin::kGroupQuestion);
  zbsString text;
  zbsStatus st = 0;
  Manager().GetTopFrame()->DescribeText(&st, text);
  ASSERT_EQ(st, 0);
  const std::string described = text.GetText();
  EXPECT_EQ(described.rfind("W2ITEM(1) ", 0), 0u) << described;
}

}  // namespace

namespace {

// A program whose W-2 topic deletes its own data after the question and
// then moves on ('>' with a follow-up '8'), and whose last topic goes up to
// its enclosing topic by name ('9').
std::string WipeSets(const std::string& w2Records) {
  return std::string(R"(
    itemset 3302 parts 4600 4610 4620 4630 4640 4650 default TOP
      item TOP values 0 0 0 0 0
        list2 "GROUP" "END"
      end
      item GROUP values 0 0 0 0 0
        first "TOP"
        prompt "Group"
        list2 "W2ITEM"
      end
      item W2ITEM values 0 0 0 0 0
        first "GROUP"
        code tableref ( elem W2 )
        numbers W2 2
        prompt "W-2 from " 0
      end
      item END values 0 0 0 0 0
        first "TOP"
        prompt "End"
      end
      named GROUP
        params word 0
        locals word 0
        routine
          raw 58 byte 3 body item 6 "W2ITEM" ( int 2 )
        end
      end
      named W2ITEM
        )") + programfixture::kAnswerLocal + R"(
        routine)" + programfixture::kQuestion + R"(
          raw 1 byte 0 body headpath head AMT ( elem W2 copy ) term field 1 0 0
)" + w2Records + R"(
        end
      end
      named END
        )" + programfixture::kAnswerLocal + R"(
        routine)" + programfixture::kQuestion + R"(
        end
      end
      key W2 2 W2ITEM
      list W2 items W2ITEM
    end
)";
}

class WipeProgram : public ProgramTest {
 protected:
  void SetUp() override {
    withPlanning = false;
    Compile(interviewfixture::Source(WipeSets(R"(
          raw 62 byte 0 long 2 hex 3800 body item 3 ""
          raw 57 byte 1 body item 6 "GROUP" ( )
)")));
  }
};

// The W-2 topic deletes its own form copy; the follow-up '8' decides where
// the interview goes on.
class DropProgram : public ProgramTest {
 protected:
  void SetUp() override {
    withPlanning = false;
    Compile(interviewfixture::Source(WipeSets(R"(
          raw 60 byte 0 long 2 hex 3800 body path ( elem W2 copy )
)" + std::string(programfixture::kQuestion))));
  }
};

TEST_F(DropProgram, ARemovedTopicHandsTheRunToTheNextCopyThenOnward) {
  Fill();
  StartAt("W2ITEM", false, 1);
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  EXPECT_EQ(Answer("5"), zin::kGroupQuestion);
  EXPECT_EQ(set->FindForm(zbsId8("W2"), 1) != nullptr, true);  // Bolt, now the only copy
  EXPECT_EQ(Node("W-2 from W-2 (Acme)"), nullptr);
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
  EXPECT_EQ(Answer("6"), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "End");
  EXPECT_EQ(set->FindForm(zbsId8("W2"), 1), nullptr);
  EXPECT_EQ(set->FindForm(zbsId8("W2"), 2), nullptr);
}

TEST_F(WipeProgram, ATopicDeletesItsOwnDataAndTheRunGoesUpByName) {
  Fill();
  SetNumber(w2b, 2, 7);
  StartAt("GROUP");
  // GROUP goes straight to its second W-2 child (':' mode 3).
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
  // The answer is stored, then the topic's data deleted (no confirmation),
  // then '9' goes up to GROUP, whose block leads to the same W-2 again.
  EXPECT_EQ(Answer("300"), zin::kGroupQuestion);
  EXPECT_EQ(Text(w2b, 2), "");
  EXPECT_EQ(Text(w2a, 2), "");
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
  EXPECT_EQ(screen.questions.size(), 2u);
}

}  // namespace
