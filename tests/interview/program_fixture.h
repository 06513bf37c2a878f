// A small compiled interview program over the forms of interview_fixture.h,
// and a fixture that runs it through an item group.
//
// Topics (kind-0 tree): NAMEQ, one W2ITEM per W-2 copy, KIDS with its child
// topic KIDA, and LAST; a planning tree (kind 1) with GOALS. The programs:
//   NAMEQ   asks the name (MAIN.NAME), calls the block ASKAGE, which asks a
//           number (MAIN.AGE) and returns; the block ends (next topic).
//   W2ITEM  asks the amount of its copy (W2.AMT), then '8'.
//   KIDS    hides its children, shows KIDA again, goes to the first child
//           (KIDB, hidden and closed, is passed over).
//   KIDA    stores a locator of itself in variable 2, then '8': past the
//           hidden KIDB the sequence goes on after KIDS.
//   LAST    enters GOALS of the planning tree ('='), asks a final
//           question, then deletes the rows of MAIN's DEPS table (';') and
//           the W-2 copies ('<', with a follow-up '8'), each after
//           confirmation, and asks once more.
//   GOALS   asks one question and ends (its own subtree only).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsResourceModule.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "interview/zinInterviewItemManager.h"
#include "interview/zinItemSet.h"
#include "interview/zinNodeItemPosition.h"
#include "interview/zinNodeLocator.h"
#include "interview/zinScreen.h"
#include "interview/zinTextItems.h"
#include "interview/ztfItemGroup.h"
#include "tests/interview/interview_fixture.h"

namespace programfixture {

// A question: an item definition record with one code term.
inline const char* kQuestion = R"(
        itemdef 0 0 0 0
          code int 1
        end
)";
// Variable 1 (the answer), one slot.
inline const char* kAnswerLocal = "params word 0\n        locals word 1 byte 1 word 1 word 0";

inline std::string Sets() {
  return std::string(R"(
    itemset 3302 parts 4600 4610 4620 4630 4640 4650 default TOP
      item TOP values 0 0 0 0 0
        list2 "NAMEQ" "W2ITEM" "KIDS" "LAST"
      end
      item NAMEQ values 0 0 0 0 0
        first "TOP"
        numbers MAIN 1 7
        prompt "Name"
      end
      item W2ITEM values 0 0 0 0 0
        first "TOP"
        code tableref ( elem W2 )
        numbers W2 2
        prompt "W-2 from " 0
      end
      item KIDS values 0 0 0 0 0
        first "TOP"
        prompt "Kids"
        list2 "KIDA" "KIDB"
      end
      item KIDA values 2 0 0 0 0
        first "KIDS"
        prompt "Kid A"
      end
      item KIDB values 2 0 0 0 0
        first "KIDS"
        prompt "Kid B"
      end
      item LAST values 0 0 0 0 0
        first "TOP"
        prompt "Last"
      end
      named NAMEQ
        )") + kAnswerLocal + R"(
        routine)" + kQuestion + R"(
          raw 1 byte 0 body headpath head NAME ( elem MAIN ) term field 1 0 0
          twotext 5 0 "ASKAGE" "" ( )
        end
      end
      named W2ITEM
        )" + kAnswerLocal + R"(
        routine)" + kQuestion + R"(
          raw 1 byte 0 body headpath head AMT ( elem W2 copy ) term field 1 0 0
          raw 56 byte 0
        end
      end
      named KIDS
        params word 0
        locals word 0
        routine
          raw 65 byte 0
          raw 64 byte 1 body item 6 "KIDA" ( )
          raw 58 byte 0
        end
      end
      named KIDA
        params word 0
        locals word 1 byte 2 word 1 word 0
        routine
          raw 63 body item 1 2 0 0 body item 3 ""
          raw 56 byte 0
        end
      end
      named KIDB
        )" + kAnswerLocal + R"(
        routine)" + kQuestion + R"(
        end
      end
      named LAST
        )" + kAnswerLocal + R"(
        routine
          raw 61 byte 1 body item 6 "GOALS" ( )
)" + kQuestion + R"(
          raw 1 byte 0 body headpath head NOTE ( elem MAIN ) term field 1 0 0
          raw 59 byte 1 long 0 body tableref name "DEPS" ( elem MAIN )
          raw 60 byte 1 long 2 hex 3800 body path ( elem W2 )
)" + kQuestion + R"(
        end
      end
      entry name "ASKAGE"
        )" + kAnswerLocal + R"(
        routine)" + kQuestion + R"(
          raw 1 byte 0 body headpath head AGE ( elem MAIN ) term field 1 0 0
        end
      end
      key MAIN 1 NAMEQ
      key MAIN 7 NAMEQ
      key W2 2 W2ITEM
      list W2 items W2ITEM
    end
    itemset 3300 parts 4000 4100 4200 4300 4400 4500
      item PLAN values 0 0 0 0 0
        list2 "GOALS"
      end
      item GOALS values 0 0 0 0 0
        first "PLAN"
        prompt "Goals"
      end
      named GOALS
        )" + kAnswerLocal + R"(
        routine)" + kQuestion + R"(
          raw 1 byte 0 body headpath head GOAL ( elem MAIN ) term field 1 0 0
        end
      end
    end
)";
}

// A screen that records the questions it was given.
class RecordingScreen : public zinQuestionScreen {
 public:
  void ResetScreen() override { ++resets; }
  void SetScreenOwner(ztfItemGroup* group) override { owner = group; }
  void LoadQuestion(zbsStatus*, const zfdKindedRecord&, zinInterviewItemManager& manager) override {
    zinInterviewNode* node = manager.GetCurrentNode();
    questions.push_back(node != nullptr ? node->GetItemName() : std::string("?"));
  }
  std::vector<std::string> questions;
  int resets = 0;
  ztfItemGroup* owner = nullptr;
};

// The test product module's texts while it lives.
class ProductTexts {
 public:
  ProductTexts() {
    zbsPath path;
    EXPECT_EQ(path.SetPath(INTERVIEW_PRODUCT_MODULE), 0);
    EXPECT_EQ(module.Open(path), 0);
    before = ztfSetProductStrings(&module);
  }
  ~ProductTexts() { (void)ztfSetProductStrings(before); }
  zbsResourceModule module;
  const zbsResourceModule* before = nullptr;
};

class ProgramTest : public interviewfixture::InterviewTest {
 protected:
  void SetUp() override { Compile(interviewfixture::Source(Sets())); }
  void TearDown() override {
    group.reset();
    planning.reset();
    InterviewTest::TearDown();
  }

  // MAIN and two W-2 copies (Acme, Bolt).
  void Fill() {
    main = Make("MAIN", 0);
    w2a = Make("W2", 1);
    SetText(w2a, 1, "Acme");
    w2b = Make("W2", 2);
    SetText(w2b, 1, "Bolt");
  }

  // The trees, a group following them and a sequence starting at the item.
  void StartAt(const char* item, bool withLocator = false, std::uint16_t copy = 0) {
    ASSERT_EQ(Open(), 0);
    zbsStatus st = 0;
    if (withPlanning) {
      planning = std::make_unique<zinInterviewTree>(&st, set, 1, nullptr, nullptr, -1);
      ASSERT_EQ(st, 0);
    }
    group = std::make_unique<ztfItemGroup>(&st, set, 0, 1);
    ASSERT_EQ(st, 0);
    group->AddTree(tree.get(), false);
    if (planning) group->AddTree(planning.get(), false);
    auto list = std::make_unique<ztfItemGroup::SetList>();
    list->push_back(MakeSequence(item, withLocator, copy));
    group->Start(&st, std::move(list));
    ASSERT_EQ(st, 0);
    Manager().SetScreen(&screen);
  }

  std::unique_ptr<zinItemSet> MakeSequence(const char* item, bool withLocator, std::uint16_t copy = 0) {
    auto locator = std::make_unique<zinNodeLocator>();
    locator->SetName(item);
    if (copy != 0) {
      EXPECT_EQ(locator->SetCopyAt(0, copy), 0);
    }
    zbsStatus st = 0;
    return std::make_unique<zinAnswerItemSet>(&st, set, std::move(locator), withLocator);
  }

  zinInterviewItemManager& Manager() { return group->GetCurrentAnswerSet()->GetManager(); }
  std::string Current() {
    zinInterviewNode* node = group->GetCurrentNode();
    return node != nullptr ? node->GetNameText().GetText() : std::string("-");
  }

  // One step with the answer; the state reached.
  std::uint32_t Answer(const std::string& text) {
    group->SetPromptText(text);
    return Step();
  }
  std::uint32_t Step() {
    zbsStatus st = 0;
    std::uint32_t state = 99;
    bool finished = false;
    group->Next(&st, &state, &finished);
    EXPECT_EQ(st, 0) << zin::StatusName(st);
    return state;
  }
  std::uint32_t Back() {
    zbsStatus st = 0;
    group->Previous(&st);
    EXPECT_EQ(st, 0) << zin::StatusName(st);
    return group->GetState();
  }

  // The button of the prepared page shown whose caption is the product
  // text; null when the screen shown has none.
  zinItem1421* Button(std::uint16_t textId) {
    zbsString caption;
    EXPECT_EQ(ztfLoadProductString(textId, caption), 0);
    auto* page = dynamic_cast<zinScreen*>(group->GetScreen());
    if (page == nullptr || caption.GetText() == nullptr) return nullptr;
    for (std::uint16_t i = 0; i < page->GetItemCount(); ++i) {
      auto* button = dynamic_cast<zinItem1421*>(page->GetItem(i));
      if (button != nullptr && std::string(button->GetCaption().GetText()) == caption.GetText()) return button;
    }
    return nullptr;
  }
  // Presses that button and steps on; the state reached.
  std::uint32_t Press(std::uint16_t textId) {
    zinItem1421* button = Button(textId);
    EXPECT_NE(button, nullptr) << "no button " << textId;
    if (button == nullptr) return 99;
    EXPECT_EQ(button->PressButton(), 0);
    return Step();
  }

  std::string Text(ztfForm* form, std::uint16_t field, std::uint16_t row = 0) {
    zbsStatus st = 0;
    zfdValueCell* cell = form->GetValueCell(&st, field, row, false);
    if (cell == nullptr) return "";
    if (cell->GetType() == zfd::kTypeInteger) return std::to_string(static_cast<std::int32_t>(cell->GetPayload()));
    zbsString text;
    if (cell->GetText(text) != 0 || text.GetText() == nullptr) return "";
    return text.GetText();
  }

  ztfForm* main = nullptr;
  ztfForm* w2a = nullptr;
  ztfForm* w2b = nullptr;
  // The source has the planning tree (item set 3300).
  bool withPlanning = true;
  std::unique_ptr<zinInterviewTree> planning;
  std::unique_ptr<ztfItemGroup> group;
  RecordingScreen screen;
};

}  // namespace programfixture
