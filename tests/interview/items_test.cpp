// Interview items made by the factory from a compiled screen record: the
// classes of every type, the simple items, binding to fields and answers,
// field entry through the return's edit objects and check boxes.
#include <gtest/gtest.h>

#include "formlib/zfdValueCell.h"
#include "interview/status.h"
#include "interview/zinFieldItems.h"
#include "interview/zinGroupItems.h"
#include "interview/zinTextItems.h"
#include "returnmodel/input/ztfFieldEditContext.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/interview/item_fixture.h"

namespace {

using namespace itemfixture;

TEST(InterviewItemFactory, EachTypeMakesItsClassAndOtherTypesMakeNone) {
  const struct {
    std::uint16_t type;
    std::uint16_t classId;
  } cases[] = {{1, 1424},  {2, 1425},  {3, 1413},  {4, 1411},  {5, 1412},  {6, 1426},  {7, 1427},  {8, 1428},
               {9, 1421},  {10, 1422}, {11, 1415}, {12, 1416}, {13, 1419}, {14, 1418}, {15, 1420}};
  for (const auto& c : cases) {
    zbsStatus st = 0;
    std::unique_ptr<zinItem> item = CreateInterviewItem(&st, c.type);
    ASSERT_NE(item, nullptr) << c.type;
    EXPECT_EQ(st, 0);
    EXPECT_EQ(item->GetTypeId(), c.classId);
    EXPECT_EQ(item->GetItemType(), c.type);
  }
  for (std::uint16_t type : {0, 16, 17, 0xFFFF}) {
    zbsStatus st = 0;
    EXPECT_EQ(CreateInterviewItem(&st, type), nullptr) << type;
    EXPECT_EQ(st, zbs::kNoMemory) << type;
  }
  zbsStatus st = zbs::kCorrupt;
  EXPECT_EQ(CreateInterviewItem(&st, 5), nullptr);
  EXPECT_EQ(st, zbs::kCorrupt);
}

class InterviewItems : public ItemTest {};

TEST_F(InterviewItems, SimpleItemsReadTheirPartsAndTheLayout) {
  auto text = Load<zinItem1412>(kText);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Text(text->GetText()), "Hello");
  EXPECT_EQ(text->GetPlacement(), 1);
  EXPECT_EQ(text->GetVerticalAlignment(), 2);
  EXPECT_EQ(text->GetHorizontalAlignment(), 0);
  EXPECT_EQ(text->GetStyle(), 3);
  EXPECT_EQ(text->GetFocus(), 1);
  EXPECT_EQ(text->GetOwner(), &owner);
  std::uint16_t field = 9, row = 9;
  zbsStatus st = 0;
  EXPECT_EQ(text->Evaluate(&st, &field, &row), 0);  // no bound field
  text->Clear();
  EXPECT_EQ(Text(text->GetText()), "");
  EXPECT_EQ(text->GetPlacement(), 0);
  EXPECT_EQ(text->GetOwner(), nullptr);

  auto pair = Load<zinItem1411>(kPair);
  zbsString first, second;
  ASSERT_EQ(pair->SplitReferenceText(first, second), 0);
  EXPECT_EQ(Text(first), "W-2");
  EXPECT_EQ(Text(second), "Wages");
  EXPECT_EQ(Text(pair->GetSecondText()), "second");

  EXPECT_EQ(Text(Load<zinItem1426>(kSix)->GetText()), "six");
  EXPECT_EQ(Load<zinItem1427>(kNumber)->GetNumber(), 77);
  auto layout = Load<zinItem1428>(kLayoutOnly);
  EXPECT_EQ(layout->GetPlacement(), 4);
  EXPECT_EQ(layout->GetVerticalAlignment(), 9);  // kept as read; the layout reads it as middle

  auto button = Load<zinItem1421>(kButton);
  EXPECT_EQ(Text(button->GetCaption()), "Add a W-2");
  EXPECT_EQ(button->GetEngineFlag(), 1);
  ASSERT_EQ(button->PressButton(), 0);
  EXPECT_EQ(owner.pressed, (std::vector<std::string>{"Add a W-2"}));
  auto variant = Load<zinItem1422>(kVariant);
  EXPECT_EQ(variant->GetValue(), 9);
  EXPECT_EQ(Text(variant->GetCaption()), "Go");
  EXPECT_EQ(variant->GetEngineFlag(), 0);

  auto rich = Load<zinItem1413>(kRich);
  EXPECT_EQ(rich->GetNumber(), 4);
  ASSERT_NE(rich->GetText(), nullptr);
  EXPECT_EQ(rich->GetText()->GetFormSet(), set);
}

TEST(InterviewItemText, SplitReferenceTextAtTheFirstColon) {
  const struct {
    const char* text;
    const char* first;
    const char* second;
  } cases[] = {{"a : b", "a", "b"}, {"ab", "ab", ""}, {" x:y:z ", "x", "y:z"}, {":", "", ""}, {"", "", ""}};
  for (const auto& c : cases) {
    // The first text of a pair item comes from its entry; a pair built
    // from a hand-worked type-4 entry carries the case's text.
    std::vector<std::uint8_t> bytes = {4, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.push_back(static_cast<std::uint8_t>(std::string(c.text).size()));
    for (const char* p = c.text; *p != 0; ++p) bytes.push_back(static_cast<std::uint8_t>(*p));
    bytes.push_back(0);
    zfdItemEntryType4 entry;
    entry.Bind(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(entry.IsBound()) << c.text;
    zinItem1411 item;
    ItemContext context;
    zbsStatus st = 0;
    item.Load(&st, entry, context);
    ASSERT_EQ(st, 0);
    zbsString first, second;
    ASSERT_EQ(item.SplitReferenceText(first, second), 0);
    EXPECT_STREQ(first.GetText(), c.first) << c.text;
    EXPECT_STREQ(second.GetText(), c.second) << c.text;
  }
}

TEST_F(InterviewItems, BindingTermsBindFieldsOrAnswerSlots) {
  auto name = Load<zinItem1415>(kName);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->IsBound());
  ASSERT_NE(name->GetBoundReference(), nullptr);
  EXPECT_EQ(std::string(name->GetBoundReference()->GetText()), "ITEMS");
  EXPECT_EQ(name->GetBoundReference()->GetFieldKey(), zbsId8("NAME"));
  EXPECT_NE(name->GetBoundReference(), name->GetBoundField());  // the base keeps its own copy
  std::uint16_t field = 0, row = 9;
  zbsStatus st = 0;
  EXPECT_EQ(name->Evaluate(&st, &field, &row), 1);
  EXPECT_EQ(field, kNameField);
  EXPECT_EQ(row, 0);
  EXPECT_NE(name->GetFormEditContext(), nullptr);
  EXPECT_EQ(name->GetEditContext(), nullptr);

  auto variable = Load<zinItem1415>(kVariable);
  EXPECT_FALSE(variable->IsBound());
  EXPECT_EQ(variable->GetAnswerKey(), 2);
  EXPECT_EQ(variable->GetAnswerNumber(), 0);
  EXPECT_EQ(variable->GetBoundReference(), nullptr);
  EXPECT_EQ(variable->Evaluate(&st, &field, &row), 0);
  EXPECT_NE(variable->GetEditContext(), nullptr);

  auto call = Load<zinItem1415>(kCall);
  EXPECT_FALSE(call->IsBound());
  EXPECT_EQ(call->GetAnswerKey(), 3);
  EXPECT_EQ(call->GetAnswerNumber(), 6);

  // An entry of another type than the item reads is refused.
  std::unique_ptr<zfdItemEntryHead> view = View(kText);
  zinItem1415 entry;
  entry.Load(&st, *view, context);
  EXPECT_EQ(st, zin::kWrongItemRecord);
}

TEST_F(InterviewItems, FieldEntryStoresThroughTheEditContextAndCreatesTheForm) {
  auto name = Load<zinItem1415>(kName);
  ASSERT_EQ(Items(), nullptr);
  zbsStatus st = 0;
  zbsString text;
  name->ApplyItemFieldInput(&st, text);  // no form yet: empty, nothing made
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Text(text), "");
  EXPECT_EQ(Items(), nullptr);

  zbsString typed(&st, "Alice");
  EXPECT_EQ(name->CheckItemFieldInput(&st, typed), 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Value(kNameField), "Alice");
  EXPECT_EQ(owner.created, (std::vector<std::string>{"ITEMS"}));

  auto again = Load<zinItem1415>(kName);
  again->ApplyItemFieldInput(&st, text);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Text(text), "Alice");

  // A status already set: nothing happens and the check answers 1.
  st = zbs::kCorrupt;
  EXPECT_EQ(name->CheckItemFieldInput(&st, typed), 1);
  EXPECT_EQ(Value(kNameField), "Alice");
}

TEST_F(InterviewItems, ItemHelpersResolveTheFormAnswerTheKeyAndCopyTheText) {
  auto name = Load<zinItem1415>(kName);
  auto variable = Load<zinItem1415>(kVariable);
  zbsId8 key("OLD");
  std::uint16_t row = 9;
  EXPECT_EQ(name->HasFieldKey(&key, &row), 1);
  EXPECT_EQ(key, zbsId8("NAME"));
  EXPECT_EQ(row, 0);
  EXPECT_EQ(variable->HasFieldKey(&key, &row), 0);  // an answer slot: no field
  EXPECT_TRUE(key.IsBlank());

  // The form is made only when the owner allows it, and the owner hears of it.
  zbsStatus st = 0;
  owner.mayCreate = false;
  EXPECT_EQ(name->ResolveItemForm(&st), nullptr);
  EXPECT_EQ(Items(), nullptr);
  owner.mayCreate = true;
  ztfForm* made = name->ResolveItemForm(&st);
  ASSERT_EQ(st, 0);
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(made, Items());
  EXPECT_EQ(owner.created, (std::vector<std::string>{"ITEMS"}));
  EXPECT_EQ(name->ResolveItemForm(&st), made);  // found, not made again
  EXPECT_EQ(owner.created.size(), 1u);
  EXPECT_EQ(variable->ResolveItemForm(&st), nullptr);
  EXPECT_EQ(st, 0);

  const struct {
    std::uint16_t entry;
    const char* text;
  } cases[] = {{kText, "Hello"}, {kPair, " W-2 : Wages "}, {kSix, "six"}, {kButton, "Add a W-2"}, {kName, ""}};
  for (const auto& c : cases) {
    auto item = Load(c.entry);
    ASSERT_NE(item, nullptr);
    zbsString text(&st, "stale");
    ASSERT_EQ(item->GetItemText(text), 0);
    EXPECT_EQ(Text(text), c.text) << c.entry;
  }
}

TEST_F(InterviewItems, RejectedEntryLeavesTheReturnUnchanged) {
  auto age = Load<zinItem1415>(kAge);
  zbsStatus st = 0;
  zbsString text(&st, "40");
  ASSERT_EQ(age->CheckItemFieldInput(&st, text), 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Value(kAgeField), "40");
  for (const char* refused : {"12", "100"}) {
    zbsString bad(&st, refused);
    EXPECT_EQ(age->CheckItemFieldInput(&st, bad), 0) << refused;
    EXPECT_EQ(st, 0) << refused;
    EXPECT_EQ(Value(kAgeField), "40") << refused;
  }
  // A text that is no number at all is an error of the edit context: it is
  // passed on and the check does not answer accepted.
  zbsString word(&st, "abc");
  EXPECT_EQ(age->CheckItemFieldInput(&st, word), 0);
  EXPECT_EQ(st, zfd::kBadNumberText);
  EXPECT_EQ(Value(kAgeField), "40");

  // An unbound entry whose store keeps numbers refuses it the same way.
  st = 0;
  owner.storeType = 16;
  auto variable = Load<zinItem1415>(kVariable);
  EXPECT_EQ(variable->GetEditContext()->GetFormat().type, zfd::kTypeInteger);
  EXPECT_EQ(variable->CheckItemFieldInput(&st, word), 0);
  EXPECT_EQ(st, zfd::kBadNumberText);
  EXPECT_EQ(owner.Answer(2, 0), "-");
  st = 0;
  zbsString number(&st, "12");
  EXPECT_EQ(variable->CheckItemFieldInput(&st, number), 1);
  EXPECT_EQ(owner.Answer(2, 0), "12");
}

TEST_F(InterviewItems, UnboundFieldEntryKeepsItsAnswerInTheStore) {
  auto call = Load<zinItem1415>(kCall);
  EXPECT_EQ(call->GetEditContext()->GetFormat().type, zfd::kTypeText);
  zbsStatus st = 0;
  zbsString typed(&st, "Acme");
  EXPECT_EQ(call->CheckItemFieldInput(&st, typed), 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(owner.Answer(3, 6), "Acme");
  EXPECT_EQ(Items(), nullptr);  // nothing reached the return

  auto again = Load<zinItem1415>(kCall);
  zbsString text;
  again->ApplyItemFieldInput(&st, text);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Text(text), "Acme");
}

TEST_F(InterviewItems, CheckBoxesBoundToFieldsAnswersAndTopics) {
  auto check = Load<zinItem1416>(kCheck);
  ASSERT_NE(check, nullptr);
  ASSERT_NE(check->GetCaption(), nullptr);
  zbsStatus st = 0;
  int state = 9;
  check->GetCheckState(&st, &state);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(state, 0);  // no form: unchecked, nothing made
  EXPECT_EQ(Items(), nullptr);
  check->SetCheckState(&st, 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Value(kOk), "1");
  EXPECT_EQ(owner.created, (std::vector<std::string>{"ITEMS"}));
  check->GetCheckState(&st, &state);
  EXPECT_EQ(state, 1);
  // Reading the state gives back the copy of the field's cell it read: the
  // pool's next cell is the one freed before it (a page's box is read at
  // every refresh).
  zfdValueCell* freed = AllocValueCell();
  FreeValueCell(freed);
  check->GetCheckState(&st, &state);
  zfdValueCell* next = AllocValueCell();
  EXPECT_EQ(next, freed) << "the cell read was kept";
  FreeValueCell(next);
  check->SetCheckState(&st, 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Value(kOk), "-");
  check->GetCheckState(&st, &state);
  EXPECT_EQ(state, 0);

  auto answer = Load<zinItem1416>(kCheckAnswer);
  EXPECT_FALSE(answer->IsBound());
  answer->SetCheckState(&st, 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(owner.Answer(4, 0), "1");
  answer->GetCheckState(&st, &state);
  EXPECT_EQ(state, 1);
  answer->SetCheckState(&st, 0);
  EXPECT_EQ(owner.Answer(4, 0), "-");
  answer->GetCheckState(&st, &state);
  EXPECT_EQ(state, 0);

  // A topic check box reads checked while the node is open, whatever its
  // indicator, and unchecking stores indicator 1.
  ASSERT_EQ(Open(), 0);
  zinInterviewNode* income = Node("Income");
  ASSERT_NE(income, nullptr);
  income->SetIndicator(&st, 1);
  income->SetOpen(&st, true);
  ASSERT_EQ(st, 0);
  zinItem1416 topic(&st, income, zinItemLayout{}, &owner);
  ASSERT_EQ(st, 0);
  ASSERT_NE(topic.GetCaption(), nullptr);
  EXPECT_EQ(topic.GetCaption()->GetCount(), 1);
  topic.GetCheckState(&st, &state);
  EXPECT_EQ(state, 1);
  income->SetOpen(&st, false);
  topic.GetCheckState(&st, &state);
  EXPECT_EQ(state, 0);
  topic.SetCheckState(&st, 1);
  EXPECT_EQ(income->GetIndicator(), 0);
  topic.GetCheckState(&st, &state);
  EXPECT_EQ(state, 1);
  topic.SetCheckState(&st, 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(income->GetIndicator(), 1);
}

}  // namespace
