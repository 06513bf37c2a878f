// Interview items over a compiled screen record: the whole interview of the
// interview fixture plus an ITEMS form (texts, a number with limits 18-99, a
// series of three check fields under STATUS, a field with its own list of
// choices, a lone check field, the KIDS table) and one item definition
// record (block 7101) whose entries are the items the tests load. The owner
// is a fake item group that keeps the answers in memory.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcEvalContext.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "formlib/zfdRecordWalker.h"
#include "foundation/zbsResourceModule.h"
#include "interview/zinItem.h"
#include "interview/zinNodeLocator.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "tests/interview/interview_fixture.h"
#include "tests/support/product_texts.h"

namespace itemfixture {

// Entries of the item definition record, by index.
enum Entry : std::uint16_t {
  // The values are the positions of the top-level entries in Routine(), counted from 0, so both
  // lists must change together. Entries nested in a group take no number: kGroup is 14 and
  // kSeries4 is 15 despite the three children between them.
  kText,
  kPair,
  kSix,
  kNumber,
  kLayoutOnly,
  kButton,
  kVariant,
  kRich,
  kName,
  kAge,
  kVariable,
  kCall,
  kCheck,
  kCheckAnswer,
  // One child has the show condition 0 and is left out on loading, so three child entries give two
  // items: the "shown" text and the inner group.
  kGroup,
  // Four texts for STATUS, one more than the check fields S1 to S3; kSeries3 is the same entry
  // without the leading "x" and so matches them one to one.
  kSeries4,
  kSeries3,
  kColours,
  // Texts and stored values differ here: "Red" goes with "R" and "Green" with "G".
  kColourValues,
  kStates,
  kForms,
  kRows,
  kTopics,
  // The last child is a plain text with neither caption nor binding term, so the table also meets
  // a child that has no field to show.
  kTable,
  kCopies,
  kTopicGroup,
};

// ITEMS field numbers.
enum Field : std::uint16_t { kNameField = 1, kAgeField, kStatus, kS1, kS2, kS3, kState, kAny, kOk, kD1, kD2 };

// The number after "entry" is the item type, which decides what may follow it; the index used by
// Entry comes from the order of the lines alone.
inline std::string Routine() {
  return R"(
    block 7101 routine
      itemdef 0 0 0 0
        code int 0
        entry 5 numbers 1 2 0 3 1 own text "Hello"
        entry 4 own text " W-2 : Wages " text "second"
        entry 6 own text "six"
        entry 7 own word 77
        entry 8 numbers 4 9 9 0 0
        entry 9 own byte 1 term lit text "Add a W-2"
        entry 10 own byte 0 term lit text "Go" word 9
        entry 3 own byte 4 term rich ( "Rich text" )
        entry 11 own byte 1 term headpath head NAME ( elem ITEMS )
        entry 11 own byte 1 term headpath head AGE ( elem ITEMS )
        entry 11 own byte 1 term field 2 0 0
        entry 11 own byte 1 term call 0x20001 ( field 3 0 0 int 6 )
        entry 12 own byte 1 term headpath head OK ( elem ITEMS ) term lit text "Agree"
        entry 12 own byte 1 term field 4 0 0 term lit text "Tick"
        entry 1 numbers 2 0 1 7 0 group
          entry 5 code int 0 own text "hidden"
          entry 5 code int 1 own text "shown"
          entry 1 group
            entry 7 own word 5
          end
        end
        entry 14 own byte 1 term headpath head STATUS ( elem ITEMS ) byte 1 byte 0 terms ( lit text "x" lit text "Single" lit text "Married" lit text "Other" )
        entry 14 own byte 1 term headpath head STATUS ( elem ITEMS ) byte 1 byte 0 terms ( lit text "Single" lit text "Married" lit text "Other" )
        entry 14 own byte 1 term field 5 0 0 byte 1 byte 0 terms ( lit text "Red" lit text "Green" lit text "Blue" )
        entry 13 own byte 1 term field 6 0 0 byte 1 byte 1 terms ( lit text "Red" lit text "Green" ) terms ( lit text "R" lit text "G" ) word 3
        entry 15 own byte 1 term headpath head STATE ( elem ITEMS ) byte 4 byte 7
        entry 14 own byte 1 term field 7 0 0 byte 2 body path ( elem W2 )
        entry 14 own byte 1 term field 8 0 0 byte 3 body tableref name "KIDS" ( elem ITEMS )
        entry 14 own byte 1 term field 9 0 0 byte 5 byte 0 byte 1 byte 0
        entry 2 numbers 0 0 0 0 0 text "Children" group own byte 3 byte 4 byte 5 body tableref name "KIDS" ( elem ITEMS )
          entry 11 text "Name" own byte 1 term headpath head D1 index int 1 ( elem ITEMS )
          entry 12 text "Over 17" own byte 1 term headpath head D2 index int 1 ( elem ITEMS ) term lit text "x"
          entry 14 text "Colour" own byte 1 term headpath head D1 index int 1 ( elem ITEMS ) byte 1 byte 0 terms ( lit text "Red" lit text "Blue" )
          entry 5 own text "no cell"
        end
        entry 2 group own byte 0 byte 0 byte 0 body tableref ( elem W2 index int 1 )
          entry 11 text "Employer" own byte 1 term headpath head EMP ( elem W2 index int 1 )
        end
        entry 1 group
          entry 16 own byte 0 byte 5 byte 0 byte 1 byte 0
          entry 7 own word 1
        end
      end
    end
)";
}

// Fields are numbered from 1 in the order they stand, and other blocks refer to them by number:
// KIDS spans 10 to 11 (D1 and D2), the limits name 2 (AGE) and the choice list names 7 (STATE). A
// field put in earlier shifts these and the Field enum.
inline std::string ItemsForm() {
  return R"(
  group
    form ITEMS
      set FED 1
      number 3
      kind 1
      title "Items"
    end
    block 1900 fields
      field NAME type 7 attr 0x80
      field AGE type 10 attr 0x80
      field STATUS type 1 attr 0x80
      field S1 type 3 attr 0x80
      field S2 type 3 attr 0x80
      field S3 type 3 attr 0x80
      field STATE type 7 attr 0x80
      field ANY type 2 attr 0x80
      field OK type 3 attr 0x80
      field D1 type 7 attr 0xC0
      field D2 type 10 attr 0xC0
    end
    block 2000 tables
      table KIDS first 10 last 11 word12 5 word14 '1'
    end
    block 1510 words 2
    block 2160 fixed keyed
      element word 2 long 18 long 99 word 0 word 3
    end
    block 2170 table kind 1 keyed
      record
        word 7
        texts
          "CA" "California" "NY" "New York"
        end
      end
    end
  end
)";
}

// The interview's answer store and the rest of what a group offers items.
class FakeOwner : public zinItemOwner {
 public:
  ztfFormSetBase* GetItemFormSet() override { return set; }
  ztfCellPtr GetItemAnswer(std::uint8_t key, std::uint16_t number, std::uint16_t* type) override {
    // With storeType 0 the caller's type stays as it was. The type is set before the lookup, so it
    // is reported even when there is no answer.
    if (storeType != 0) *type = storeType;
    auto found = answers.find({key, number});
    if (found == answers.end()) return nullptr;
    zbsStatus st = 0;
    // The caller gets a copy of its own, so changing it leaves the stored answer alone until
    // SetItemAnswer is called.
    return zinCopyCell(&st, found->second.get());
  }
  zbsStatus SetItemAnswer(std::uint8_t key, ztfCellPtr cell, std::uint16_t number) override {
    // Takes over the cell and drops the one stored before. A null cell leaves an entry behind,
    // which Answer() shows as "-" just like a missing one.
    answers[{key, number}] = std::move(cell);
    return 0;
  }
  const zinNodeLocator* GetItemAnswerLocator(std::uint8_t key, std::uint16_t number) override {
    auto found = locators.find({key, number});
    // Lent, not given: the pointer is good until the locator under the same key and number is
    // replaced.
    return found == locators.end() ? nullptr : found->second.get();
  }
  zbsStatus SetItemAnswerLocator(std::uint8_t key, std::unique_ptr<zinNodeLocator> locator,
                                 std::uint16_t number) override {
    locators[{key, number}] = std::move(locator);
    return 0;
  }
  zbsStatus ItemFormCreated(const ztfFormReference& reference) override {
    // Kept as text in call order, so a test can check which forms were reported and how often.
    created.push_back(reference.GetText());
    return 0;
  }
  zbsStatus ItemButtonPressed(const zbsString& caption) override {
    pressed.push_back(caption.GetText());
    return 0;
  }
  zinInterviewNode* GetItemCurrentNode() override { return node; }
  bool MayCreateItemForms() override { return mayCreate; }

  // The text or number stored under (key, number); "-" for none.
  std::string Answer(std::uint8_t key, std::uint16_t number) {
    auto found = answers.find({key, number});
    if (found == answers.end() || found->second == nullptr) return "-";
    if (found->second->HasText()) {
      zbsString text;
      EXPECT_EQ(found->second->GetText(text), 0);
      return text.GetText();
    }
    // Cells without text show their payload as a decimal number, so a stored 0 reads "0" and not
    // "-".
    return std::to_string(found->second->GetPayload());
  }

  // Not owned; ItemTest::SetUp points it at the compiled form set.
  ztfFormSetBase* set = nullptr;
  zinInterviewNode* node = nullptr;
  std::uint16_t storeType = 0;
  bool mayCreate = true;
  std::map<std::pair<std::uint8_t, std::uint16_t>, ztfCellPtr> answers;
  // Separate from the answers: storing a locator under a key and number does not touch the answer
  // there.
  std::map<std::pair<std::uint8_t, std::uint16_t>, std::unique_ptr<zinNodeLocator>> locators;
  std::vector<std::string> created;
  std::vector<std::string> pressed;
};

// An evaluation context with a plain evaluator over the form set.
class ItemContext : public zCalcEvalContext {
 public:
  zCalcConditionEvaluator* GetEvaluator() override { return &m_evaluator; }

 private:
  zCalcConditionEvaluator m_evaluator;
};

class ItemTest : public interviewfixture::InterviewTest {
 protected:
  void SetUp() override {
    Compile(interviewfixture::Source(interviewfixture::Sets() + Routine(), ItemsForm()));
    // A fatal failure inside Compile only leaves that function, so without this check the setup
    // would go on with a set that may not be there.
    if (HasFatalFailure()) return;
    owner.set = set;
    context.SetOwner(set);
    // The block must stay open as long as views are in use, because the walker and the record read
    // its data in place.
    block = std::make_unique<zfdDataBlock>(set->GetFormDefinition(), 7101);
    ASSERT_EQ(block->Open(), 0);
    walker.Bind(block->GetData(), block->GetDataEnd());
    // One step is enough, since block 7101 holds a single item definition record.
    ASSERT_TRUE(walker.Next(record));
    productTexts.emplace(INTERVIEW_PRODUCT_MODULE);
  }
  void TearDown() override {
    // Undone in reverse: the texts go first, then the block, which was opened on the set's form
    // definition, and the base's own teardown comes last.
    productTexts.reset();
    block.reset();
    InterviewTest::TearDown();
  }

  // The view of entry i, bound.
  std::unique_ptr<zfdItemEntryHead> View(std::uint16_t i) {
    std::unique_ptr<zfdItemEntryHead> view = zfdCreateItemEntry(record.GetEntryType(i));
    EXPECT_NE(view, nullptr) << i;
    if (view != nullptr) {
      // A failed bind is reported but the view is still returned, so a non-null view alone does
      // not prove that it is bound.
      EXPECT_TRUE(record.BindEntry(*view, i)) << i;
    }
    return view;
  }
  // The item of entry i made by the factory and loaded; the status of the
  // load goes to *status when asked for, else must be 0.
  template <class Item = zinItem>
  std::unique_ptr<Item> Load(std::uint16_t i, zbsStatus* status = nullptr) {
    zbsStatus st = 0;
    std::unique_ptr<zfdItemEntryHead> view = View(i);
    if (view == nullptr) return nullptr;
    // The type is taken from the view, so item and view agree; loading an entry of another type
    // ends in kWrongItemRecord.
    std::unique_ptr<zinItem> item = CreateInterviewItem(&st, view->GetType());
    EXPECT_EQ(st, 0) << i;
    if (item == nullptr) return nullptr;
    // The owner is set before Load, so an item that asks for answers while loading already has one
    // to ask.
    item->SetOwner(&owner);
    item->Load(&st, *view, context);
    // A caller that passes a status also gets the item after a failed load and has to look at the
    // status itself.
    if (status != nullptr) {
      *status = st;
    } else {
      EXPECT_EQ(st, 0) << "entry " << i << ": " << zin::StatusName(st);
    }
    // The cast does not move ownership: if the type is wrong, item still holds the object and
    // frees it on return.
    auto* typed = dynamic_cast<Item*>(item.get());
    EXPECT_NE(typed, nullptr) << i;
    if (typed == nullptr) return nullptr;
    // Let go before the typed pointer takes over, or two owners would delete the same object.
    item.release();
    return std::unique_ptr<Item>(typed);
  }

  // Looked up on each call and not kept, so a form that an item has created since the last call is
  // found.
  ztfForm* Items() { return ztfForm::AsForm(set->FindFormByName(zbsId8("ITEMS"))); }
  // A field of ITEMS as text ("-" for no form or no value).
  std::string Value(std::uint16_t field, std::uint16_t row = 0) {
    ztfForm* form = Items();
    if (form == nullptr) return "-";
    zbsStatus st = 0;
    zfdValueCell* cell = form->GetValueCell(&st, field, row, false);
    EXPECT_EQ(st, 0);
    if (cell == nullptr) return "-";
    // An empty text comes back as "", which a test can tell from the "-" of a missing form or
    // cell.
    if (cell->HasText()) {
      zbsString text;
      EXPECT_EQ(cell->GetText(text), 0);
      return text.GetText();
    }
    return std::to_string(cell->GetPayload());
  }
  static std::string Text(const zbsString& text) { return text.GetText(); }

  FakeOwner owner;
  ItemContext context;
  std::unique_ptr<zfdDataBlock> block;
  zfdRecordWalker walker;
  zfdItemDefinitionRecord record;
  // Optional so that SetUp can create it after compiling and TearDown can drop it before the base
  // cleans up.
  std::optional<testsupport::ProductTexts> productTexts;
};

}  // namespace itemfixture
