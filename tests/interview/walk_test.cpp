// The scripted user of the guided interview: a small compiled interview
// walked through its screens, whose items are made from the question
// records and answered as a user would (typing into a field entry, an
// answer kept by the interview itself, a button), with back and next, and
// the answers found in the return's forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdItemDefinitionRecord.h"
#include "interview/status.h"
#include "interview/zinFieldItems.h"
#include "interview/zinItem.h"
#include "interview/zinScreen.h"
#include "tests/interview/program_fixture.h"
#include "tests/support/allocation_walk.h"

namespace {

using programfixture::ProgramTest;

// The items of one screen, made from the question record's entries as the
// interview screen makes them, owned by the item group.
class ItemScreen : public zinQuestionScreen {
 public:
  void ResetScreen() override { items.clear(); }
  void SetScreenOwner(ztfItemGroup* group) override { owner = group; }
  void LoadQuestion(zbsStatus* status, const zfdKindedRecord& record, zinInterviewItemManager& manager) override {
    items.clear();
    const auto& question = static_cast<const zfdItemDefinitionRecord&>(record);
    for (std::uint16_t i = 0; i < question.GetEntryCount() && *status == 0; ++i) {
      const std::uint32_t failuresBefore = zbs::AllocationFailures();
      std::unique_ptr<zfdItemEntryHead> view = zfdCreateItemEntry(question.GetEntryType(i));
      if (view == nullptr || !question.BindEntry(*view, i)) {
        // An entry that could not be made or bound for want of memory is no
        // damage to the question.
        *status = zbs::AllocationFailures() != failuresBefore ? zbs::kNoMemory : zbs::kCorrupt;
        return;
      }
      std::unique_ptr<zinItem> item = CreateInterviewItem(status, view->GetType());
      if (item == nullptr) return;
      item->SetOwner(owner);
      item->Load(status, *view, manager);
      items.push_back(std::move(item));
    }
  }
  zinItem1415* FieldEntry(std::size_t i) const {
    return i < items.size() ? dynamic_cast<zinItem1415*>(items[i].get()) : nullptr;
  }
  ztfItemGroup* owner = nullptr;
  std::vector<std::unique_ptr<zinItem>> items;
};

// NAMEQ's question has two field entries: one bound to MAIN.NOTE, one
// whose answer the interview keeps in its variable 2 and then stores in
// MAIN.NAME (variable 1 receives the screen's answer text); W2ITEM asks the amount of its copy through a field entry bound
// to it, LAST only through a button.
std::string WalkSets() {
  return std::string() + R"(
    itemset 3302 parts 4600 4610 4620 4630 4640 4650 default TOP
      item TOP values 0 0 0 0 0
        list2 "NAMEQ" "W2ITEM" "LAST"
      end
      item NAMEQ values 0 0 0 0 0
        first "TOP"
        numbers MAIN 1 8
        prompt "Name"
      end
      item W2ITEM values 0 0 0 0 0
        first "TOP"
        code tableref ( elem W2 )
        numbers W2 2
        prompt "W-2 from " 0
      end
      item LAST values 0 0 0 0 0
        first "TOP"
        prompt "Last"
      end
      named NAMEQ
        params word 0
        locals word 2 byte 1 word 1 word 0 byte 2 word 1 word 0
        routine
          itemdef 0 0 0 0
            code int 1
            entry 11 own byte 1 term headpath head NOTE ( elem MAIN )
            entry 11 own byte 1 term field 2 0 0
          end
          raw 1 byte 0 body headpath head NAME ( elem MAIN ) term field 2 0 0
        end
      end
      named W2ITEM
        )" + programfixture::kAnswerLocal + R"(
        routine
          itemdef 0 0 0 0
            code int 1
            entry 11 own byte 1 term headpath head AMT ( elem W2 copy )
          end
        end
      end
      named LAST
        )" + programfixture::kAnswerLocal + R"(
        routine
          itemdef 0 0 0 0
            code int 1
            entry 8
          end
        end
      end
      key W2 2 W2ITEM
      list W2 items W2ITEM
    end
)";
}

class ScriptedUser : public ProgramTest {
 protected:
  void SetUp() override {
    withPlanning = false;
    Compile(interviewfixture::Source(WalkSets()));
  }
  // Types the text into field entry i of the screen shown.
  void Type(std::size_t i, const char* text) {
    zinItem1415* entry = items.FieldEntry(i);
    ASSERT_NE(entry, nullptr) << "field entry " << i;
    zbsStatus st = 0;
    zbsString typed(&st, text);
    EXPECT_EQ(entry->CheckItemFieldInput(&st, typed), 1) << text;
    ASSERT_EQ(st, 0) << zin::StatusName(st);
  }
  // Types the text into the field entry at the index of the screen.
  void TypeOn(zinScreen& screen, std::uint16_t i, const char* text) {
    auto* entry = dynamic_cast<zinItem1415*>(screen.GetItem(i));
    ASSERT_NE(entry, nullptr) << "field entry " << i;
    zbsStatus st = 0;
    zbsString typed(&st, text);
    EXPECT_EQ(entry->CheckItemFieldInput(&st, typed), 1) << text;
    ASSERT_EQ(st, 0) << zin::StatusName(st);
  }
  ItemScreen items;
};

TEST_F(ScriptedUser, WalksTheInterviewAndFindsTheAnswersInTheForms) {
  Fill();
  StartAt("NAMEQ");
  Manager().SetScreen(&items);
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "Name");
  ASSERT_EQ(items.items.size(), 2u);
  Type(0, "Teacher");
  Type(1, "Pat Doe");
  EXPECT_EQ(Text(main, 8), "Teacher");  // a bound field is entered at once
  EXPECT_EQ(Text(main, 1), "");         // the kept answer waits for Next
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Text(main, 1), "Pat Doe");
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  Type(0, "1000");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
  Type(0, "2000");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "Last");
  EXPECT_EQ(Text(w2a, 2), "1000");
  EXPECT_EQ(Text(w2b, 2), "2000");

  // Back to the first W-2: a new amount replaces the old one, and Next
  // leads on to the same questions.
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  Type(0, "1500");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Text(w2a, 2), "1500");
  EXPECT_EQ(Current(), "Last");
  EXPECT_EQ(Step(), zin::kGroupFinished);
}

// A step that runs out of memory, in both walk modes (one allocation
// failing, and every one from the Nth on): it answers a status, and the
// answer it was to store is stored whole or not at all; without a failure
// the step stores the answer and shows the next question.
TEST_F(ScriptedUser, EveryAllocationFailureOfAStepIsReported) {
  Fill();
  using testsupport::WalkMode;
  for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
    SCOPED_TRACE(testsupport::WalkModeName(mode));
    const std::uint32_t walked = testsupport::WalkAllocations(
        mode,
        [&] {
          group.reset();
          tree.reset();
          outline.reset();
          Clear(main, 1);
          StartAt("NAMEQ");
          Manager().SetScreen(&items);
          ASSERT_EQ(Step(), zin::kGroupQuestion);
          Type(0, "Teacher");
          Type(1, "Pat Doe");
        },
        [&] {
          zbsStatus st = 0;
          std::uint32_t state = 0;
          bool finished = false;
          group->Next(&st, &state, &finished);
          return st;
        },
        [&](std::uint32_t n, zbsStatus st) {
          const std::string name = Text(main, 1);
          EXPECT_TRUE(name.empty() || name == "Pat Doe") << "allocation " << n << ": " << name;
          if (st == 0) {
            EXPECT_EQ(name, "Pat Doe") << "allocation " << n << " failed unreported";
            EXPECT_EQ(Current(), "W-2 from W-2 (Acme)") << "allocation " << n;
          } else {
            EXPECT_EQ(st, zbs::kNoMemory) << "allocation " << n << ": " << zin::StatusName(st);
          }
        },
        [&](zbsStatus st) {
          EXPECT_EQ(st, 0);
          EXPECT_EQ(Text(main, 1), "Pat Doe");
          EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
        });
    EXPECT_GT(walked, 10u);
  }
}

// The same walk on the interview's own screens: each question's items are
// made by the screen of the item manager, owned by the item group.
TEST_F(ScriptedUser, AnswersOnTheInterviewsOwnScreens) {
  Fill();
  StartAt("NAMEQ");
  Manager().SetScreen(nullptr);
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  auto* screen = dynamic_cast<zinScreen*>(group->GetScreen());
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetItemCount(), 2);
  for (std::uint16_t i = 0; i < 2; ++i)
    EXPECT_EQ(screen->GetItem(i)->GetOwner(), static_cast<zinItemOwner*>(group.get())) << i;
  TypeOn(*screen, 0, "Teacher");
  TypeOn(*screen, 1, "Pat Doe");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Text(main, 8), "Teacher");
  EXPECT_EQ(Text(main, 1), "Pat Doe");
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  ASSERT_EQ(screen->GetItemCount(), 1);  // the screen was loaded anew
  TypeOn(*screen, 0, "1000");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Text(w2a, 2), "1000");
  EXPECT_EQ(Back(), zin::kGroupQuestion);  // the earlier question is shown again
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  ASSERT_EQ(screen->GetItemCount(), 1);
  TypeOn(*screen, 0, "1500");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Text(w2a, 2), "1500");
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
}

}  // namespace
