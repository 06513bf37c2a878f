// Interview screens loaded from compiled screen records (block 7102 of the
// interview fixture): heading, mode, page size, subject, help text, items,
// the delete-topic-data button with its topic and follow-up record, topic
// check boxes; the help pane's text; and the layout built from a screen.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/zCalcFrames.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "formlib/zfdRecordWalker.h"
#include "foundation/alloc.h"
#include "foundation/zbsResourceModule.h"
#include "interview/zinFieldItems.h"
#include "interview/zinGroupItems.h"
#include "interview/zinInterviewItemManager.h"
#include "interview/zinItemEvaluator.h"
#include "interview/zinNodeItemPosition.h"
#include "interview/zinScreen.h"
#include "interview/zinScreenLayout.h"
#include "interview/ztfItemGroup.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/interview/item_fixture.h"
#include "tests/support/memory_text.h"
#include "tests/support/product_texts.h"

namespace {

// The screen records, in order.
enum Record { kFull, kTopic, kMedium, kDelete, kDeleteOnly, kRecordCount };

std::string Screens() {
  return R"(
    block 7102 routine
      itemdef 1 2 2 0
        path headpath head NAME ( elem ITEMS )
        code lit text "About you"
        pairs
          text "Help" text ""
          table kind 0
            record pair rich ( "Say who you are." ) none
          end
        end
        entry 5 numbers 1 0 0 0 0 own text "Hello"
        entry 11 numbers 3 0 2 0 1 own byte 1 term headpath head NAME ( elem ITEMS )
        entry 9 numbers 2 0 0 0 0 own byte 1 term lit text "Add a W-2"
        entry 5 code int 0 own text "hidden"
        entry 12 numbers 3 0 0 0 0 own byte 1 term headpath head OK ( elem ITEMS ) term lit text "Agree"
        entry 8 numbers 2 0 0 0 0
        entry 9 numbers 2 0 0 0 0 own byte 0 term lit text "Inline"
      end
      itemdef 0 0 1 1
        code lit text ""
      end
      itemdef 2 3 0 0
        code lit text "Medium"
      end
      itemdef 1 1 1 0
        code lit text "Your W-2"
        tail lit text "Delete this W-2" item 6 "W2ITEM" ( int 1 )
        data hex 37
        entry 16 numbers 1 0 0 4 1 own byte 0 byte 5 byte 0 byte 1 byte 0
      end
      itemdef 1 1 1 0
        code lit text "Other W-2"
        tail lit text "Delete" item 6 "W2ITEM" ( int 2 )
      end
    end
)";
}

// The item group a screen belongs to.
class ScreenOwner : public zinScreenOwner {
 public:
  ztfFormSetBase* GetItemFormSet() override { return set; }
  ztfCellPtr GetItemAnswer(std::uint8_t, std::uint16_t, std::uint16_t*) override { return nullptr; }
  zbsStatus SetItemAnswer(std::uint8_t, ztfCellPtr, std::uint16_t) override { return 0; }
  const zinNodeLocator* GetItemAnswerLocator(std::uint8_t, std::uint16_t) override { return nullptr; }
  zbsStatus SetItemAnswerLocator(std::uint8_t, std::unique_ptr<zinNodeLocator>, std::uint16_t) override { return 0; }
  zbsStatus ItemFormCreated(const ztfFormReference& reference) override {
    created.push_back(reference.GetText());
    return 0;
  }
  zbsStatus ItemButtonPressed(const zbsString&) override { return 0; }
  zinInterviewNode* GetItemCurrentNode() override { return node; }

  zinInterviewTree* GetScreenTree() override { return tree; }
  ztfDataObjectSource* GetScreenTextSource() override { return source; }
  std::uint16_t GetScreenMode() override { return mode; }
  void SetScreenPendingRecord(std::unique_ptr<zfdKindedRecord> record) override {
    pending.push_back(record ? record->GetKind() : 0);
  }

  ztfFormSetBase* set = nullptr;
  zinInterviewNode* node = nullptr;
  zinInterviewTree* tree = nullptr;
  ztfDataObjectSource* source = nullptr;
  std::uint16_t mode = 1;
  std::vector<std::string> created;
  std::vector<int> pending;  // kinds handed over; 0 when cleared
};

// A frame that stands on a node of the interview tree.
class TreeFrame : public zCalcEntry2500, public zinNodeItemPosition {
 public:
  const zinNodeLocator* GetFrameObject(std::uint8_t, std::uint16_t) override { return nullptr; }
};

// An item manager's stand-in: the item evaluator over a tree frame, and
// plain records for the kinds that follow a deletion.
class ScreenContext : public zCalcEvalContext {
 public:
  zCalcConditionEvaluator* GetEvaluator() override { return &evaluator; }
  std::unique_ptr<zfdKindedRecord> CreateRecord(std::uint8_t kind) override {
    return std::make_unique<zfdKindedRecord>(kind);
  }
  zinItemEvaluator evaluator;
};

// Field texts: one piece titled "FORM.KEY" per field asked for, except
// fields listed as without text.
class FieldTexts : public ztfDataObjectSource {
 public:
  void LoadDataObjects(zbsStatus*, ztfDataObjectList*) override {}
  void LoadEntryIndex(zbsStatus*, ztfEntryIndex*) override {}
  void AppendTextByName(zbsStatus*, const char*, ztfObjectList*, std::uint16_t*, const ztfTextValues&) override {}
  std::unique_ptr<zinDisplayText> FindDisplayTextByName(zbsStatus*, const char*, const ztfTextValues&) override {
    return nullptr;
  }
  std::unique_ptr<zinDisplayText> FindDisplayTextByKey(zbsStatus* status, const char* form, const char* key,
                                                       const ztfTextValues&) override {
    const std::string name = std::string(form) + "." + key;
    asked.push_back(name);
    auto text = std::make_unique<zinDisplayText>();
    auto piece = std::make_unique<zinTextPiece>();
    auto title = std::make_unique<zinPieceTitle>();
    auto list = std::make_unique<ztfObjectList>();
    zbsString s(status, name.c_str());
    list->AppendText(status, s, false, false, false);
    title->SetList(std::move(list));
    piece->SetTitle(std::move(title));
    *status = text->AddPiece(std::move(piece));
    return text;
  }
  std::vector<std::string> asked;
};

std::vector<std::string> Titles(const zinDisplayText* text) {
  std::vector<std::string> titles;
  for (std::uint16_t i = 0; text != nullptr && i < text->GetPieceCount(); ++i) {
    zbsString composed;
    zinPieceTitle* title = text->GetPiece(i)->GetTitle();
    EXPECT_EQ(title != nullptr ? title->ComposeText(composed) : 0, 0);
    titles.push_back(composed.GetText());
  }
  return titles;
}

class Screen : public interviewfixture::InterviewTest {
 protected:
  void SetUp() override {
    Compile(interviewfixture::Source(interviewfixture::Sets() + Screens(), itemfixture::ItemsForm()));
    if (HasFatalFailure()) return;
    owner.set = set;
    context.SetOwner(set);
    context.Bind(std::make_unique<zfdRecordWalker>(), &frame);
    block = std::make_unique<zfdDataBlock>(set->GetFormDefinition(), 7102);
    ASSERT_EQ(block->Open(), 0);
    walker.Bind(block->GetData(), block->GetDataEnd());
    for (auto& record : records) ASSERT_TRUE(walker.Next(record));
    productTexts.emplace(INTERVIEW_PRODUCT_MODULE);
    screen.SetOwner(&owner);
  }
  void TearDown() override {
    screen.Reset();
    productTexts.reset();
    block.reset();
    InterviewTest::TearDown();
  }

  // Two W-2s with amounts and the interview tree over them; the owner
  // stands on the Income topic.
  void OpenTree() {
    ztfForm* a = Make("W2", 1);
    SetText(a, 1, "Acme");
    SetNumber(a, 2, 100);
    ztfForm* b = Make("W2", 2);
    SetText(b, 1, "Bolt");
    SetNumber(b, 2, 50);
    ASSERT_EQ(Open(), 0);
    owner.tree = tree.get();
    owner.node = Node("Income");
    ASSERT_NE(owner.node, nullptr);
    frame.SetTree(tree.get());
    frame.SetNode(owner.node);
  }
  zbsStatus Load(Record r) {
    zbsStatus st = 0;
    screen.Load(&st, records[r], context);
    return st;
  }
  std::vector<std::uint16_t> Types() const {
    std::vector<std::uint16_t> types;
    for (std::uint16_t i = 0; i < screen.GetItemCount(); ++i) types.push_back(screen.GetItem(i)->GetItemType());
    return types;
  }
  std::string Heading() const {
    zbsString text;
    EXPECT_EQ(screen.GetHeading(text), 0);
    return text.GetText();
  }
  std::int32_t Amount(std::uint16_t copy) {
    zbsStatus st = 0;
    ztfForm* form = ztfForm::AsForm(set->FindForm(zbsId8("W2"), copy));
    if (form == nullptr) return -1;
    zfdValueCell* cell = form->GetValueCell(&st, 2, 0, false);
    return cell == nullptr ? -1 : static_cast<std::int32_t>(cell->GetPayload());
  }

  ScreenOwner owner;
  TreeFrame frame;
  ScreenContext context;
  zinScreen screen;
  std::unique_ptr<zfdDataBlock> block;
  zfdRecordWalker walker;
  zfdItemDefinitionRecord records[kRecordCount];
  std::optional<testsupport::ProductTexts> productTexts;
};

TEST_F(Screen, LoadsHeadingSubjectHelpAndItems) {
  ASSERT_EQ(Load(kFull), 0);
  EXPECT_EQ(Heading(), "About you");
  zbsId8 key;
  std::uint16_t row = 9;
  ASSERT_TRUE(screen.GetSubjectField(&key, &row));
  EXPECT_EQ(key, zbsId8("NAME"));
  EXPECT_EQ(row, 0);
  ASSERT_NE(screen.GetHelpText(), nullptr);
  EXPECT_STREQ(screen.GetHelpText()->GetName().GetText(), "Help");
  EXPECT_EQ(Titles(screen.GetHelpText()), std::vector<std::string>{"Say who you are."});
  // The hidden text is left out; the rest in record order, each with the owner.
  EXPECT_EQ(Types(), (std::vector<std::uint16_t>{5, 11, 9, 12, 8, 9}));
  for (std::uint16_t i = 0; i < screen.GetItemCount(); ++i) EXPECT_EQ(screen.GetItem(i)->GetOwner(), &owner);
  EXPECT_EQ(screen.GetItem(1)->GetPlacement(), 3);
  EXPECT_EQ(screen.GetItem(1)->GetHorizontalAlignment(), 2);
  EXPECT_EQ(screen.GetItem(1)->GetFocus(), 1);
  EXPECT_FALSE(screen.HasDeleteSubject());
  EXPECT_EQ(screen.GetDoneFlag(), 0);
  EXPECT_EQ(screen.GetPrintFlag(), 0);

  // Loading again starts afresh.
  ASSERT_EQ(Load(kMedium), 0);
  EXPECT_EQ(screen.GetItemCount(), 0);
  EXPECT_EQ(screen.GetHelpText(), nullptr);
  EXPECT_EQ(screen.GetSubject(), nullptr);  // no record subject and no current topic
}

TEST_F(Screen, ModePageSizeDisplayOptionAndNext) {
  const struct {
    Record record;
    std::int32_t mode, pageSize, displayOption;
    std::uint16_t next;
  } cases[] = {
      {kFull, 0, 2, 2, 1},    // mode number 1
      {kTopic, 2, 0, 1, 0},   // mode number 0; no Next
      {kMedium, 1, 3, 0, 1},  // mode number 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    ASSERT_EQ(Load(c.record), 0);
    EXPECT_EQ(screen.GetMode(), c.mode);
    EXPECT_EQ(screen.GetPageSizeSetting(), c.pageSize);
    EXPECT_EQ(screen.GetDisplayOption(), c.displayOption);
    EXPECT_EQ(screen.GetNextFlag(), c.next);
  }
  screen.Reset();
  EXPECT_EQ(screen.GetPageSizeSetting(), 1);
  EXPECT_EQ(screen.GetDisplayOption(), 1);
  EXPECT_EQ(screen.GetMode(), 0);
}

TEST_F(Screen, WithoutASubjectTheCurrentTopicIsTheSubject) {
  OpenTree();
  owner.node = Node("W-2 from W-2 (Acme)");
  ASSERT_NE(owner.node, nullptr);
  ASSERT_EQ(Load(kTopic), 0);
  ASSERT_NE(screen.GetSubject(), nullptr);
  EXPECT_STREQ(screen.GetSubject()->GetText(), owner.node->GetPositionReference()->GetText());
  zbsId8 key;
  std::uint16_t row = 0;
  EXPECT_FALSE(screen.GetSubjectField(&key, &row));  // a form, no field

  // Its form exists: resolving creates nothing.
  zbsStatus st = 0;
  EXPECT_NE(screen.ResolveSubjectForm(&st), nullptr);
  EXPECT_TRUE(owner.created.empty());
}

TEST_F(Screen, TheSubjectFormIsCreatedOnlyWhenTheGroupAllowsIt) {
  ASSERT_EQ(Load(kFull), 0);  // ITEMS.NAME; no ITEMS form yet
  zbsStatus st = 0;
  owner.mode = 0;
  EXPECT_EQ(screen.ResolveSubjectForm(&st), nullptr);
  EXPECT_TRUE(owner.created.empty());
  owner.mode = 1;
  EXPECT_NE(screen.ResolveSubjectForm(&st), nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(owner.created.size(), 1u);
}

TEST_F(Screen, HelpTextTakesEachFieldTextOnce) {
  FieldTexts texts;
  owner.source = &texts;
  ASSERT_EQ(Load(kFull), 0);
  zbsStatus st = 0;
  std::unique_ptr<zinDisplayText> help = screen.BuildHelpText(&st);
  ASSERT_EQ(st, 0);
  // The subject ITEMS.NAME is also the field entry's field: its text comes
  // once, through the item.
  EXPECT_EQ(texts.asked, (std::vector<std::string>{"ITEMS.NAME", "ITEMS.OK"}));
  EXPECT_EQ(Titles(help.get()), (std::vector<std::string>{"Say who you are.", "ITEMS.NAME", "ITEMS.OK"}));
  // The screen's own help text is left as it was.
  EXPECT_EQ(Titles(screen.GetHelpText()), std::vector<std::string>{"Say who you are."});

  // Without a text source only the screen's own text.
  owner.source = nullptr;
  help = screen.BuildHelpText(&st);
  EXPECT_EQ(Titles(help.get()), std::vector<std::string>{"Say who you are."});
}

TEST_F(Screen, HelpTextWithoutSubjectFieldOrHelpOfItsOwn) {
  FieldTexts texts;
  owner.source = &texts;
  ASSERT_EQ(Load(kMedium), 0);
  zbsStatus st = 0;
  EXPECT_EQ(screen.BuildHelpText(&st), nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(texts.asked.empty());
}

TEST_F(Screen, DeleteTopicDataRunsTheFollowUpRecordAndForgetsTheTopic) {
  OpenTree();
  ASSERT_EQ(Load(kDelete), 0);
  ASSERT_TRUE(screen.HasDeleteSubject());
  EXPECT_EQ(screen.GetDeleteSubject(), Node("W-2 from W-2 (Acme)"));
  zbsString caption;
  ASSERT_EQ(screen.GetDeleteCaption(caption), 0);
  EXPECT_STREQ(caption.GetText(), "Delete this W-2");
  ASSERT_NE(screen.GetActionRecord(), nullptr);
  EXPECT_EQ(screen.GetActionRecord()->GetKind(), '7');

  zbsStatus st = 0;
  screen.DeleteTopicData(&st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(owner.pending, (std::vector<int>{'7', 0}));  // handed over, then cleared
  EXPECT_EQ(Amount(1), -1);                               // the topic's data is gone
  EXPECT_EQ(Amount(2), 50);
  EXPECT_FALSE(screen.HasDeleteSubject());
  EXPECT_EQ(screen.GetActionRecord(), nullptr);
  ASSERT_EQ(screen.GetDeleteCaption(caption), 0);
  EXPECT_STREQ(caption.GetText(), "");
}

TEST_F(Screen, DeleteTopicDataWithoutAFollowUpRecord) {
  OpenTree();
  ASSERT_EQ(Load(kDeleteOnly), 0);
  EXPECT_EQ(screen.GetDeleteSubject(), Node("W-2 from W-2 (Bolt)"));
  EXPECT_EQ(screen.GetActionRecord(), nullptr);
  zbsStatus st = 0;
  screen.DeleteTopicData(&st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(owner.pending, std::vector<int>{0});
  EXPECT_EQ(Amount(2), -1);
  EXPECT_EQ(Amount(1), 100);
}

TEST_F(Screen, ATopicNotInTheTreeOffersNoDeleteButton) {
  OpenTree();
  owner.tree = nullptr;  // the group has no answer set to look the topic up in
  ASSERT_EQ(Load(kDeleteOnly), 0);
  EXPECT_FALSE(screen.HasDeleteSubject());
  zbsStatus st = 0;
  screen.DeleteTopicData(&st);  // nothing to delete
  EXPECT_TRUE(owner.pending.empty());
  EXPECT_EQ(st, 0);
}

TEST_F(Screen, TopicCheckBoxesForTheTopicsBelowTheCurrentOne) {
  OpenTree();
  ASSERT_EQ(Load(kDelete), 0);
  ASSERT_EQ(Types(), std::vector<std::uint16_t>{zin::kItemGroup});
  const auto* group = static_cast<const zinItem1423*>(screen.GetItem(0));
  ASSERT_EQ(group->GetChildCount(), 2);
  const auto* first = dynamic_cast<const zinItem1416*>(group->GetChild(0));
  const auto* second = dynamic_cast<const zinItem1416*>(group->GetChild(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetTopicNode(), Node("W-2 from W-2 (Acme)"));
  EXPECT_EQ(second->GetTopicNode(), Node("W-2 from W-2 (Bolt)"));
  EXPECT_EQ(first->GetPlacement(), 1);
  EXPECT_EQ(second->GetPlacement(), 3);
  EXPECT_EQ(first->GetFocus(), 1);
  EXPECT_EQ(second->GetFocus(), 0);
  EXPECT_EQ(first->GetStyle(), 4);
  EXPECT_EQ(group->GetPlacement(), 1);

  // Standing on a topic without topics below it, the entry adds nothing.
  owner.node = Node("W-2 from W-2 (Acme)");
  ASSERT_EQ(Load(kDelete), 0);
  EXPECT_EQ(screen.GetItemCount(), 0);
}

TEST_F(Screen, LayoutBuiltFromTheScreen) {
  ASSERT_EQ(Load(kFull), 0);
  screen.SetPrintFlag(1);
  zinScreenLayout layout;
  zbsStatus st = 0;
  layout.BuildFromScreen(&st, &screen);
  ASSERT_EQ(st, 0);
  layout.AddEngineButton(&st, zin::kButtonBack);
  ASSERT_EQ(st, 0);
  // Every item but the engine-placed button is a control of the flow.
  ASSERT_EQ(layout.CountLayoutControls(), 5);
  EXPECT_EQ(layout.GetNodeItem(0), screen.GetItem(0));
  EXPECT_EQ(layout.GetNodeItem(2), screen.GetItem(3));
  const char* captions[] = {"Next", "Add a W-2", "Print", "Back"};
  ASSERT_EQ(layout.CountEngineButtons(), 4);
  for (std::uint16_t i = 0; i < 4; ++i) {
    zbsString caption;
    layout.GetEngineButtonCaption(&st, i, caption);
    EXPECT_STREQ(caption.GetText(), captions[i]);
  }
  EXPECT_EQ(layout.GetButtonItem(1), screen.GetItem(2));
  ASSERT_NE(layout.GetText(1), nullptr);
  EXPECT_STREQ(layout.GetText(0)->GetText(), "Layout text 2603");
  EXPECT_STREQ(layout.GetText(1)->GetText(), "Layout text 2605");

  // The check box after the engine-placed button draws a warning; the
  // screen still fits, and its layout-only control is then dropped.
  layout.SetPageWidth(600);
  layout.SetPageClass(3, 400, 90);
  for (std::uint16_t n = 0; n < layout.CountLayoutControls(); ++n) layout.SetNodeSize(n, 50, 20);
  std::uint16_t answer = 0;
  const std::string log = memtext::Written(zbsStream::kText, [&](zbsStatus* s, zbsStream* out) {
    answer = layout.Arrange(s, out);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(log, "Warning - Dialog contains an engine-placed button that is followed by an analyst-placed control.\n");
  EXPECT_EQ(layout.GetPageClassInUse(), 3);  // the screen asks for medium
  EXPECT_EQ(layout.CountLayoutControls(), 4);
}

TEST_F(Screen, TheDeleteButtonAndItsCaption) {
  OpenTree();
  ASSERT_EQ(Load(kDelete), 0);
  zinScreenLayout layout;
  zbsStatus st = 0;
  layout.BuildFromScreen(&st, &screen);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(layout.CountEngineButtons(), 2);  // Next, DeleteTopicData
  EXPECT_EQ(layout.GetButtonKind(1), zin::kButtonDeleteTopicData);
  zbsString caption;
  layout.GetEngineButtonCaption(&st, 1, caption);
  EXPECT_STREQ(caption.GetText(), "Delete this W-2");
}

TEST_F(Screen, LayoutNeedsItsTexts) {
  ASSERT_EQ(Load(kFull), 0);
  (void)ztfSetProductStrings(nullptr);
  zinScreenLayout layout;
  zbsStatus st = 0;
  layout.BuildFromScreen(&st, &screen);
  EXPECT_EQ(st, zbs::kNoMemory);
  EXPECT_EQ(layout.CountLayoutControls(), 0);
}

TEST_F(Screen, AsTheQuestionFlowsScreenItsItemGroupIsTheOwner) {
  zbsStatus st = 0;
  ztfItemGroup group(&st, set, 0, 1);
  ASSERT_EQ(st, 0);
  zinInterviewItemManager manager;
  manager.SetOwner(set);
  zinQuestionScreen& question = screen;
  question.SetScreenOwner(&group);
  question.LoadQuestion(&st, records[kFull], manager);
  ASSERT_EQ(st, 0);
  zinScreenOwner* owner = screen.GetOwner();
  ASSERT_EQ(owner, static_cast<zinScreenOwner*>(&group));  // the group itself, no go-between
  EXPECT_EQ(owner->GetItemFormSet(), set);
  EXPECT_EQ(owner->GetScreenMode(), 1);
  EXPECT_EQ(owner->GetScreenTree(), nullptr);  // the group has no interview sequence
  for (std::uint16_t i = 0; i < screen.GetItemCount(); ++i) EXPECT_EQ(screen.GetItem(i)->GetOwner(), owner);
  // The group's mode allows creating the subject's form; the group hears of it.
  EXPECT_NE(screen.ResolveSubjectForm(&st), nullptr);
  EXPECT_EQ(st, 0);
  // Answers go to the group's current interview sequence: it has none.
  EXPECT_EQ(owner->SetItemAnswer(1, nullptr, 1), zin::kNoItemOwner);

  // The help pane takes its field texts from the group's data-object store;
  // a nested level begun by the group takes the same store.
  EXPECT_EQ(Titles(screen.BuildHelpText(&st).get()), std::vector<std::string>{"Say who you are."});
  FieldTexts texts;
  group.SetScreenTextSource(&texts);
  EXPECT_EQ(Titles(screen.BuildHelpText(&st).get()),
            (std::vector<std::string>{"Say who you are.", "ITEMS.NAME", "ITEMS.OK"}));
  EXPECT_EQ(st, 0);
  std::unique_ptr<ztfItemGroup> nested = zbs::New<ztfItemGroup>(&st, &st, set, 0, 1);
  ASSERT_EQ(st, 0);
  ztfItemGroup* inner = nested.get();
  group.BeginNested(std::move(nested), "", 0, 0);
  EXPECT_EQ(inner->GetScreenTextSource(), &texts);
  group.EndNested(&st, false);
  EXPECT_EQ(st, 0);

  // Only question records make a screen.
  const zfdKindedRecord other('7');
  question.LoadQuestion(&st, other, manager);
  EXPECT_EQ(st, zbs::kBadArgument);
  question.ResetScreen();
  EXPECT_EQ(screen.GetItemCount(), 0);
  question.SetScreenOwner(nullptr);
  EXPECT_EQ(screen.GetOwner(), nullptr);
}

// A screen record written out by hand, so that the reading of its numbers
// does not rest on the compiler alone.
TEST(ScreenBytes, NumbersOfAHandWrittenRecord) {
  const std::uint8_t bytes[] = {
      '4',                     // record kind 52
      2,    0, 0, 0,           // L: the entry table's two bytes
      0,    3, 2, 1,           // mode number 0, page size 3, display option 2, no Next
      0,    0, 0,              // no subject, help text or tail
      0,    0, 0, 0,           // no embedded data
      2,    0, 0, 5, 0,        // the heading term: the number 5
      0,    0,                 // an empty entry table
  };
  zfdItemDefinitionRecord record;
  record.Bind(bytes, bytes + sizeof bytes);
  ASSERT_TRUE(record.IsBound());
  ASSERT_EQ(record.GetSize(), sizeof bytes);
  ScreenContext context;
  zinScreen screen;
  zbsStatus st = 0;
  screen.Load(&st, record, context);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(screen.GetMode(), 2);
  EXPECT_EQ(screen.GetPageSizeSetting(), 3);
  EXPECT_EQ(screen.GetDisplayOption(), 2);
  EXPECT_EQ(screen.GetNextFlag(), 0);
  EXPECT_EQ(screen.GetItemCount(), 0);
  EXPECT_EQ(screen.GetSubject(), nullptr);
  EXPECT_FALSE(screen.HasDeleteSubject());
}

}  // namespace
