// A description script called from the interview: its review items become
// prepared pages and interview sequences shown in a nested level of the item
// group, whose screens get their items; when the level is done the
// interview goes on after the call.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "calc/zCalcReview.h"
#include "foundation/zbsId8.h"
#include "interview/status.h"
#include "interview/zinScreen.h"
#include "interview/zinTextItems.h"
#include "interview/zouNodeDescription.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "tests/interview/program_fixture.h"
#include "tests/support/allocation_walk.h"

namespace {

using programfixture::ProductTexts;
using programfixture::ProgramTest;

// ASK calls the description routine PAGES (one review item about MAIN.NAME
// whose topic is AFTER), then the plain routine PLAIN (no items, routine
// word 5), then asks its question; AFTER asks one question.
std::string DescriptionSets() {
  return std::string() + R"(
    itemset 3302 parts 4600 4610 4620 4630 4640 4650 default TOP
      item TOP values 0 0 0 0 0
        list2 "ASK" "AFTER"
      end
      item ASK values 0 0 0 0 0
        first "TOP"
        prompt "Ask"
      end
      item AFTER values 0 0 0 0 0
        first "TOP"
        prompt "After"
      end
      named ASK
        )" + programfixture::kAnswerLocal + R"(
        routine
          twotext 5 1 "Describe code" "PAGES" ( )
          twotext 5 1 "Describe code" "PLAIN" ( )
)" + programfixture::kQuestion + R"(
        end
      end
      named AFTER
        )" + programfixture::kAnswerLocal + R"(
        routine)" + programfixture::kQuestion + R"(
        end
      end
    end
    block 3406 codeindex "Describe code"
      first 0 "PLAIN"
      second 0 "PAGES"
    end
    block 3411 data
      vpair routine
      mark payload
      offset first from payload
      offset second from payload
      mark first
      table kind 1
        record
          namedentry name "PLAIN" words 5 0 1
            params word 0
            locals word 0
            routine
              stop
            end
          end
        end
      end
      mark second
      table kind 1
        record
          word 1 byte 1 terms ( int 1 )
          word 1 body headpath head NAME ( elem MAIN )
          word 0 word 0
          word 1 byte 5 byte 0 text "AFTER" text "" terms ( )
          term lit text "Check the name" term int 4
          word 0
          namedentry name "PAGES"
            params word 0
            locals word 0
            routine
              number 4
              stop
            end
          end
        end
      end
    end
)";
}

class DescriptionCall : public ProgramTest {
 protected:
  void SetUp() override {
    withPlanning = false;
    Compile(interviewfixture::Source(DescriptionSets()));
  }
};

TEST_F(DescriptionCall, ShowsTheItemsPagesInANestedLevelAndGoesOnAfterTheCall) {
  ProductTexts texts;
  Fill();
  StartAt("ASK");

  // The review item's page is shown first, in a nested level that has taken
  // the group's tree; its screen holds the page's items, owned by that level.
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  ztfItemGroup* nested = group->GetNested();
  ASSERT_NE(nested, nullptr);
  EXPECT_TRUE(group->IsNestedActive());
  EXPECT_EQ(tree->GetItemGroup(), nested);
  ASSERT_NE(group->GetCurrentSet(), nullptr);
  EXPECT_EQ(group->GetCurrentSet()->GetTypeId(), zinActionItemSet::kClassId);
  auto* page = static_cast<zinActionItemSet*>(group->GetCurrentSet());
  EXPECT_EQ(page->GetPageText(), "Check the name");
  zinScreen& screen = page->GetPageScreen();
  ASSERT_EQ(screen.GetItemCount(), page->GetActionCount());
  for (std::uint16_t i = 0; i < screen.GetItemCount(); ++i)
    EXPECT_EQ(screen.GetItem(i)->GetOwner(), static_cast<zinItemOwner*>(nested)) << i;
  zbsString heading;
  ASSERT_EQ(screen.GetHeading(heading), 0);
  EXPECT_STREQ(heading.GetText(), "Check the name");

  // The user presses Yes: the level goes on to the topic the item names.
  ASSERT_NE(Button(zin::kTextButtonYes), nullptr);
  EXPECT_EQ(Button(zin::kTextButtonYes)->GetEngineFlag(), 1);
  EXPECT_EQ(Press(zin::kTextButtonYes), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "After");
  EXPECT_EQ(group->GetNested(), nested);

  // Its last question answered, the level ends, the tree comes back and the
  // interview goes on after the call: the plain routine yields nothing and
  // leaves its word with the frame, then the topic's own question.
  EXPECT_EQ(Answer("done"), zin::kGroupQuestion);
  EXPECT_EQ(group->GetNested(), nullptr);
  EXPECT_EQ(tree->GetItemGroup(), group.get());
  EXPECT_EQ(Current(), "Ask");
  ASSERT_NE(Manager().GetTopFrame(), nullptr);
  EXPECT_EQ(Manager().GetTopFrame()->GetResultFlag(), 5);
  EXPECT_EQ(Answer("x"), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "After");
}

// The application's review-text maker, as every description script gets it:
// a text named by the item's form.
class FormNamedTexts final : public zCalcItemMaker {
 public:
  std::unique_ptr<zinDisplayText> MakeItem(zbsStatus* status, const zbsId8& formKey) override {
    ++made;
    std::unique_ptr<zinDisplayText> text = zbs::New<zinDisplayText>(status);
    char name[16] = {};
    formKey.GetText(name);
    if (text != nullptr && (*status = text->SetName(name)) != 0) text.reset();
    return text;
  }
  int made = 0;
};

TEST_F(DescriptionCall, TheScriptsPagesCarryTheTextTheApplicationsMakerGives) {
  ProductTexts texts;
  FormNamedTexts maker;
  zinInterviewItemManager::SetScriptServices(nullptr, &maker);
  Fill();
  StartAt("ASK");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  zinInterviewItemManager::SetScriptServices(nullptr, nullptr);
  ASSERT_NE(group->GetCurrentSet(), nullptr);
  ASSERT_EQ(group->GetCurrentSet()->GetTypeId(), zinActionItemSet::kClassId);
  auto* page = static_cast<zinActionItemSet*>(group->GetCurrentSet());
  EXPECT_EQ(maker.made, 1);
  ASSERT_NE(page->GetDisplayText(), nullptr);
  EXPECT_STREQ(page->GetDisplayText()->GetName().GetText(), "MAIN");
}

TEST_F(DescriptionCall, WithoutTheApplicationsMakerThePageHasNoText) {
  ProductTexts texts;
  Fill();
  StartAt("ASK");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  ASSERT_NE(group->GetCurrentSet(), nullptr);
  ASSERT_EQ(group->GetCurrentSet()->GetTypeId(), zinActionItemSet::kClassId);
  EXPECT_EQ(static_cast<zinActionItemSet*>(group->GetCurrentSet())->GetDisplayText(), nullptr);
}

TEST_F(DescriptionCall, APagesAnswerOfNoSkipsTheTopicAndTheInterviewGoesOn) {
  ProductTexts texts;
  Fill();
  StartAt("ASK");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Press(zin::kTextButtonNo), zin::kGroupQuestion);
  EXPECT_EQ(group->GetNested(), nullptr);
  EXPECT_EQ(Current(), "Ask");
}

TEST_F(DescriptionCall, WithoutAnItemGroupThePagesCannotBeShown) {
  Fill();
  ASSERT_EQ(Open(), 0);
  zinInterviewItemManager manager;
  manager.SetOwner(set);
  zbsStatus st = 0;
  zouNodeDescription description(&st, set);
  EXPECT_EQ(manager.ShowDescription(&st, description), zcalc::kRunError);
  EXPECT_EQ(st, zin::kNoItemGroup);
}

TEST_F(DescriptionCall, MemoryRunningOutAnywhereInTheCallLeavesNoHalfMadeLevel) {
  ProductTexts texts;
  Fill();
  StartAt("ASK");
  using testsupport::WalkMode;
  for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
    SCOPED_TRACE(testsupport::WalkModeName(mode));
    const std::uint32_t walked = testsupport::WalkAllocations(
        mode,
        [&] {
          group.reset();
          zbsStatus st = 0;
          group = std::make_unique<ztfItemGroup>(&st, set, 0, 1);
          group->AddTree(tree.get(), false);
          auto list = std::make_unique<ztfItemGroup::SetList>();
          list->push_back(MakeSequence("ASK", false));
          group->Start(&st, std::move(list));
          ASSERT_EQ(st, 0);
        },
        [&] {
          zbsStatus st = 0;
          std::uint32_t state = 0;
          bool finished = false;
          group->Next(&st, &state, &finished);
          return st;
        },
        [&](std::uint32_t n, zbsStatus st) {
          // A failure that stops the step leaves no half-made level behind:
          // the group has no nested level and keeps its tree. Either way
          // the tree is never left with a group that is gone.
          if (st != 0) {
            EXPECT_EQ(group->GetNested(), nullptr) << "allocation " << n;
            EXPECT_EQ(tree->GetItemGroup(), group.get()) << "allocation " << n;
          }
          group.reset();
          EXPECT_EQ(tree->GetItemGroup(), nullptr) << "allocation " << n;
        },
        [&](zbsStatus st) {
          EXPECT_EQ(st, 0);
          EXPECT_TRUE(group->IsNestedActive());
        });
    EXPECT_GT(walked, 5u);
  }
}

}  // namespace
