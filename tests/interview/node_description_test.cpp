// Node pages: the prepared page of a review node (title and screen mode by
// review kind, the field concerned, the text, the input its field takes,
// the buttons), the interview sequences of topics, and the summary page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/zCalcReview.h"
#include "interview/zouNodeDescription.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/interview/program_fixture.h"

namespace {

const char* const kSource = R"(file "PAGES.FL1"
  group
    formset FED
      number 1
    end
    block 7000 texts
      "ENTRY"
    end
  end
  group
    form P
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field NAME type 7 kind 4 attr 0x80
      field PICK type 7 kind 1
      field OPTA type 3 kind 3
      field OPTB type 3 kind 3
      field GRP type 1 kind 2
      field BOXA type 3 kind 3
      field BOXB type 3 kind 3
      field BOXC type 3 kind 3
      field CHOSEN type 7 kind 4 attr 0x180
      field LOCKED type 7 kind 4 attr 0x480
      field PLAIN type 7 kind 0 attr 0x80
      field LINK type 22 kind 4 attr 0x80
      field LONG type 7 kind 4 attr 0x80
      field WIDE type 7 kind 4 attr 0x80
      field SSN type 8 kind 4 attr 0x80
    end
    block 2160 fixed keyed
      element word 13 long 0 long 0 word 49 word 4
      element word 14 long 0 long 0 word 60 word 4
    end
    block 2100 labels
      label 3 "Option A"
      label 4 "Option B"
      label 6 "Box A"
      label 7 "Box B"
      label 8 "Box C"
    end
  end
  group
    form Q
      set FED 1
      number 2
      kind 1
      flags 4
    end
    block 1900 fields
      field AMT type 10 kind 4 attr 0x80
    end
  end
  group
    form ENTRY
      set FED 1
      number 3
      kind 1
    end
    block 1900 fields
      field X type 7 kind 4 attr 0x80
    end
  end
end
)";

enum : std::uint16_t {
  kName = 1, kPick, kOptA, kOptB, kGroup, kBoxA, kBoxB, kBoxC, kChosen, kLocked, kPlain, kLink, kLong, kWide, kSsn
};

class NodeDescriptionTest : public interviewfixture::InterviewTest {
 protected:
  void SetUp() override {
    Compile(kSource);
    p = Make("P", 0);
  }
  std::unique_ptr<ztfObjectList> Texts(const char* text) {
    zbsStatus st = 0;
    auto list = std::make_unique<ztfObjectList>();
    list->SetFormSet(set);
    zbsString one;
    EXPECT_EQ(one.SetText(text), 0);
    list->AppendText(&st, one, false, false, false);
    EXPECT_EQ(st, 0);
    return list;
  }
  // A place a collector found on the form's field.
  std::unique_ptr<zouNode2603> Place(ztfForm* form, std::uint32_t reviewKind, std::uint16_t field,
                                     std::uint16_t check = 0) {
    zbsStatus st = 0;
    auto node = std::make_unique<zouNode2603>(&st, 6, reviewKind, set, form->GetSerial(), field, 0,
                                              Texts("Look at this"), nullptr, check);
    EXPECT_EQ(st, 0);
    return node;
  }
  // The kinds of a page's actions, in order.
  static std::vector<std::uint16_t> Kinds(const zinActionItemSet& page) {
    std::vector<std::uint16_t> kinds;
    for (std::uint16_t i = 0; i < page.GetActionCount(); ++i) kinds.push_back(page.GetActionAt(i)->GetKind());
    return kinds;
  }
  // The page a review node of the field gives, and the description's status.
  zinActionItemSet* Page(zouNodeDescription& description, ztfLocatorNode* node, zbsStatus* st) {
    description.AddItemSetPart(st, node);
    return description.GetPageCount() != 0
               ? dynamic_cast<zinActionItemSet*>(description.GetPageAt(description.GetPageCount() - 1))
               : nullptr;
  }

  programfixture::ProductTexts texts;
  ztfForm* p = nullptr;
};

TEST_F(NodeDescriptionTest, AReviewPageHasTitleModeFieldTextInputAndButtons) {
  zbsStatus st = 0;
  zouNodeDescription description(&st, set);
  auto node = Place(p, 1, kName);
  zinActionItemSet* page = Page(description, node.get(), &st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPageText(), "Entry check");
  EXPECT_EQ(page->GetScreenMode(), 4);
  ASSERT_NE(page->GetFieldReference(), nullptr);
  zbsStatus ref = 0;
  EXPECT_EQ(const_cast<ztfFieldReference*>(page->GetFieldReference())->GetFieldNumber(&ref), kName);
  // The text, a rule and an entry input; no buttons, and the page's flags.
  EXPECT_EQ(Kinds(*page), (std::vector<std::uint16_t>{2, 6, 4}));
  EXPECT_EQ(page->GetFlag(0), 1);
  EXPECT_EQ(page->GetFlag(1), 1);
  EXPECT_EQ(page->GetFlag(2), 1);

  // Review kinds 0 and 2; a check number means no input; without default
  // buttons the last two flags stay clear.
  description.SetWithoutDefaultButtons();
  auto flagged = Place(p, 0, kName, 1);
  page = Page(description, flagged.get(), &st);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPageText(), "Flagged value");
  EXPECT_EQ(page->GetScreenMode(), 3);
  EXPECT_EQ(Kinds(*page), (std::vector<std::uint16_t>{2, 6}));
  EXPECT_EQ(page->GetFlag(1), 0);
  auto rule = Place(p, 2, kName);
  EXPECT_EQ(Page(description, rule.get(), &st)->GetPageText(), "Entry rule");
  EXPECT_EQ(description.GetPageCount(), 3u);
  EXPECT_EQ(st, 0);
}

TEST_F(NodeDescriptionTest, EachFieldKindGetsItsInput) {
  // An entry input is three characters wider than the field's entries, at
  // most 50; the width goes with the input as its placement.
  const struct {
    std::uint16_t field;
    std::vector<std::uint16_t> kinds;
    std::int32_t width;
  } cases[] = {
      {kPick, {2, 6, 8}, 0},         // a choice list of the check boxes after it
      {kGroup, {2, 6, 5, 5, 5}, 0},  // one check box per box after the group
      {kChosen, {2, 6, 7}, 0},       // a choice field
      {kLocked, {2, 6}, 0},          // no input on pages
      {kLink, {2, 6}, 0},            // a form reference takes none
      {kOptA, {2, 6}, 0},            // neither an entry field nor a choice head
      {kName, {2, 6, 4}, 23},        // no recorded length: 20 characters
      {kLong, {2, 6, 4}, 50},        // length 49
      {kWide, {2, 6, 4}, 50},        // length 60, capped
      {kSsn, {2, 6, 4}, 14},         // a formatted number of 11 characters
  };
  for (const auto& c : cases) {
    zbsStatus st = 0;
    zouNodeDescription description(&st, set);
    auto node = Place(p, 1, c.field);
    zinActionItemSet* page = Page(description, node.get(), &st);
    ASSERT_EQ(st, 0) << c.field;
    ASSERT_NE(page, nullptr) << c.field;
    EXPECT_EQ(Kinds(*page), c.kinds) << c.field;
    if (c.width != 0) {
      const auto* input = static_cast<const zinActionStyle*>(page->GetActionAt(2));
      EXPECT_EQ(input->GetPlacement(), c.width) << c.field;
      EXPECT_EQ(input->GetStyle(), 6) << c.field;
    }
    if (c.field == kPick) {
      const auto* choice = static_cast<const zinAction8*>(page->GetActionAt(2));
      ASSERT_NE(choice->GetTexts(), nullptr);
      EXPECT_EQ(*choice->GetTexts(), (std::vector<std::string>{"", "Option A", "Option B"}));
    }
    if (c.field == kGroup) {
      // The page names the first box; each check box names its own field.
      zbsStatus ref = 0;
      EXPECT_EQ(const_cast<ztfFieldReference*>(page->GetFieldReference())->GetFieldNumber(&ref), kBoxA);
      for (std::uint16_t i = 0; i < 3; ++i) {
        auto* box = const_cast<ztfFieldReference*>(page->GetActionAt(static_cast<std::uint16_t>(2 + i))->GetFieldReference());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetFieldNumber(&ref), kBoxA + i);
      }
    }
  }
  // A field of a kind without input: the page is not kept.
  zbsStatus st = 0;
  zouNodeDescription description(&st, set);
  auto plain = Place(p, 1, kPlain);
  description.AddItemSetPart(&st, plain.get());
  EXPECT_EQ(st, zin::kFieldWithoutInput);
  EXPECT_EQ(description.GetPageCount(), 0u);
}

TEST_F(NodeDescriptionTest, AFormWithFlag4NamesTheEntryForm) {
  ztfForm* q = Make("Q", 0);
  zbsStatus st = 0;
  zouNodeDescription description(&st, set);
  auto node = Place(q, 1, 1);
  zinActionItemSet* page = Page(description, node.get(), &st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(page, nullptr);
  // The entry form is made; the page names it without a field and takes
  // no input.
  ASSERT_NE(set->FindForm(zbsId8("ENTRY"), 0), nullptr);
  ASSERT_NE(page->GetFieldReference(), nullptr);
  EXPECT_TRUE(page->GetFieldReference()->GetFieldKey().IsBlank());
  EXPECT_EQ(Kinds(*page), (std::vector<std::uint16_t>{2, 6}));
}

TEST_F(NodeDescriptionTest, ATopicEntryGivesItsPageAndASequenceInsideTheTopic) {
  zbsStatus st = 0;
  zbsString topic;
  ASSERT_EQ(topic.SetText("W2ITEM"), 0);
  zCalcNode2602 item(&st, 0, 7, set, p->GetSerial(), kName, 0, Texts("Check the W-2"), nullptr, &topic,
                     {2, 5}, 2, 0);
  ASSERT_EQ(st, 0);
  zouNodeDescription description(&st, set);
  description.AddNodeEntry(&st, &item);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(description.GetPageCount(), 2u);
  auto* page = dynamic_cast<zinActionItemSet*>(description.GetPageAt(0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPageText(), "Check the W-2");
  EXPECT_EQ(page->GetScreenMode(), 1);  // no review kind: the no-input flag
  // No input; yes and no.
  EXPECT_EQ(Kinds(*page), (std::vector<std::uint16_t>{2, 6, 3, 3}));
  EXPECT_EQ(static_cast<const zinAction3*>(page->GetActionAt(2))->GetCaption(), "Yes");
  EXPECT_EQ(page->GetFlag(0), 0);
  auto* sequence = dynamic_cast<zinAnswerItemSet*>(description.GetPageAt(1));
  ASSERT_NE(sequence, nullptr);
  const zinNodeLocator* start = sequence->GetStartLocator();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->GetName(), "W2ITEM");
  ASSERT_EQ(start->GetCopyCount(), 2);
  EXPECT_EQ(start->GetCopyAt(1), 5);
  EXPECT_TRUE(start->HasTreeKind());
  EXPECT_EQ(start->GetTreeKind(), 1);
  EXPECT_TRUE(sequence->GetWithLocator());
  EXPECT_EQ(description.TakePages().size(), 2u);
  EXPECT_EQ(description.GetPageCount(), 0u);
}

class NodeDescriptionTreeTest : public interviewfixture::InterviewTest {
 protected:
  void SetUp() override { Compile(interviewfixture::Source(interviewfixture::Sets())); }
};

TEST_F(NodeDescriptionTreeTest, AnInterviewNodeGivesASequenceStartingThere) {
  ASSERT_EQ(Open(), 0);
  zinInterviewNode* income = Node("Income");
  ASSERT_NE(income, nullptr);
  zbsStatus st = 0;
  zouNodeDescription description(&st, set);
  description.AddNodePart(&st, income);
  ASSERT_EQ(st, 0);
  auto* sequence = dynamic_cast<zinAnswerItemSet*>(description.GetPageAt(0));
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->GetStartLocator()->GetName(), "INCOME");
  EXPECT_FALSE(sequence->GetWithLocator());
}

TEST_F(NodeDescriptionTest, ASummaryPageShowsItsModeLineTextAndTwoButtons) {
  zbsStatus st = 0;
  zouNodeDescription description(&st, set);
  description.AddSummaryPage(&st, "W-2 from Acme", '<', nullptr);
  ASSERT_EQ(st, 0);
  auto* page = dynamic_cast<zinActionItemSet*>(description.GetPageAt(0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPageText(), "Delete data");
  EXPECT_EQ(Kinds(*page), (std::vector<std::uint16_t>{2, 6, 2, 3, 3}));
  zbsString line;
  ASSERT_EQ(static_cast<const zinActionList*>(page->GetActionAt(0))->GetList()->ComposeText(line), 0);
  EXPECT_STREQ(line.GetText(), "These forms will be deleted:");
  EXPECT_EQ(static_cast<const zinAction3*>(page->GetActionAt(4))->GetCaption(), "Keep");
  description.AddSummaryPage(&st, "text", '?', nullptr);
  EXPECT_EQ(st, zbs::kBadArgument);
  EXPECT_EQ(description.GetPageCount(), 1u);
}

}  // namespace
