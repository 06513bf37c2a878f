// Choice lists: their texts by choice kind, the selection found from the
// stored answer, and choices stored into fields (through a field binding)
// or into the interview's answer store.
#include <gtest/gtest.h>

#include "interview/status.h"
#include "interview/zinChoiceItems.h"
#include "tests/interview/item_fixture.h"

namespace {

using namespace itemfixture;

// Loads choice items over a shared fixture and checks both directions: SelectChoice turns a
// position into a stored value, and GetItemValueCount turns what is stored back into a position,
// or -1 when nothing matches. StoreStatus and Answer write the field or the answer store directly,
// so the lookup is tested without a prior selection. Later expectations build on what earlier
// steps stored, so the order of steps in a test matters.
class ChoiceItems : public ItemTest {
 protected:
  std::vector<std::string> Texts(const zinTextList& list) {
    std::vector<std::string> out;
    for (const zbsString& s : list) out.push_back(s.GetText());
    return out;
  }
  // Makes ITEMS when it does not exist yet and reuses it after that. Zero clears the field instead
  // of storing a 0, so StoreStatus(0) stands for an unanswered series. A failed assertion leaves
  // just this helper; the calling test runs on.
  void StoreStatus(std::int32_t value) {
    zbsStatus st = 0;
    ztfForm* form = Items() != nullptr ? Items() : Make("ITEMS", 0);
    if (value == 0) {
      Clear(form, kStatus);
    } else {
      zfdValueCell* cell = AllocValueCell();
      cell->Init(zfd::kTypeSmallInt, static_cast<std::uint32_t>(value), 0);
      ASSERT_EQ(form->StoreValue(kStatus, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
    }
    ASSERT_EQ(st, 0);
  }
  // A text that is not null wins; otherwise the number goes in as an integer cell. The cell is
  // moved into the owner, so it must not be used after SetItemAnswer.
  void Answer(std::uint8_t key, const char* text, std::int32_t number = -1) {
    zbsStatus st = 0;
    ztfCellPtr cell = zinNewCell(&st);
    ASSERT_NE(cell, nullptr);
    if (text != nullptr) {
      ASSERT_EQ(cell->SetText(zfd::kTypeText, text, 0, zfd::kDefaultHeap), 0);
    } else {
      cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(number), 0);
    }
    ASSERT_EQ(owner.SetItemAnswer(key, std::move(cell), 0), 0);
  }
};

// A list bound to the head of a series of three check fields: with four
// texts the first becomes the no-selection text and index n stores n; with
// three texts index n stores n + 1.
TEST_F(ChoiceItems, SeriesHeadsStoreAndFindThePositionOfTheCheckedField) {
  auto four = Load<zinItem1418>(kSeries4);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(Texts(four->GetChoiceTexts()),
            (std::vector<std::string>{"(no selection)", "Single", "Married", "Other"}));
  EXPECT_EQ(Texts(four->GetChoiceValues()), (std::vector<std::string>{"", "Single", "Married", "Other"}));
  EXPECT_EQ(four->GetSelection(), -1);  // no form yet
  auto three = Load<zinItem1418>(kSeries3);
  EXPECT_EQ(Texts(three->GetChoiceTexts()), (std::vector<std::string>{"Single", "Married", "Other"}));
  EXPECT_TRUE(three->GetChoiceValues().empty());

  zbsStatus st = 0;
  four->SelectChoice(&st, 0);  // no form and the empty entry: nothing made
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Items(), nullptr);
  // There is still no form, so the 0 cannot come from a stored field: the item itself remembers
  // the choice, where it gave -1 before.
  EXPECT_EQ(four->GetSelection(), 0);

  const struct {
    zinItem1417* item;
    std::int16_t index;
    const char* stored;  // STATUS afterwards
    const char* s2;      // the second check field afterwards
  } selects[] = {
      {four.get(), 2, "2", "1"}, {four.get(), 0, "-", "-"}, {three.get(), 0, "1", "-"}, {three.get(), 1, "2", "1"},
      {three.get(), 9, "2", "1"},  // past the end: nothing happens
  };
  // Each row starts from what the row before left behind. Index 2 of four stores 2 and checks kS2,
  // and index 0 then clears both. Index 9 must leave the 2 stored just before it alone, so its row
  // repeats the expectations above it.
  for (const auto& c : selects) {
    c.item->SelectChoice(&st, c.index);
    ASSERT_EQ(st, 0) << c.index;
    EXPECT_EQ(Value(kStatus), c.stored) << c.index;
    EXPECT_EQ(Value(kS2), c.s2) << c.index;
  }
  EXPECT_EQ(owner.created, (std::vector<std::string>{"ITEMS"}));

  const struct {
    zinItem1417* item;
    std::int32_t stored;
    std::int16_t selection;
  } finds[] = {{four.get(), 3, 3}, {four.get(), 0, 0}, {three.get(), 1, 0}, {three.get(), 3, 2}, {three.get(), 0, -1}};
  // Despite its name, GetItemValueCount gives a position. A stored 3 is position 3 in four, where
  // entry 0 is the no-selection text, but position 2 in three. A cleared field is entry 0 in four
  // and -1 in three.
  for (const auto& c : finds) {
    StoreStatus(c.stored);
    EXPECT_EQ(c.item->GetItemValueCount(&st), c.selection) << c.stored;
    ASSERT_EQ(st, 0);
  }

  // The field the answer lives in is the checked one of the series.
  StoreStatus(2);
  // The row starts at 9 so that the 0 afterwards proves Evaluate wrote it. A stored 2 leads to the
  // second field; with nothing stored the head is given.
  std::uint16_t field = 0, row = 9;
  EXPECT_EQ(three->Evaluate(&st, &field, &row), 1);
  EXPECT_EQ(field, kS2);
  EXPECT_EQ(row, 0);
  StoreStatus(0);
  EXPECT_EQ(three->Evaluate(&st, &field, &row), 1);
  EXPECT_EQ(field, kStatus);
}

TEST_F(ChoiceItems, UnboundListsFindTheirAnswerAmongTextsOrValues) {
  auto colours = Load<zinItem1418>(kColours);
  auto coded = Load<zinItem1419>(kColourValues);
  ASSERT_NE(coded, nullptr);
  EXPECT_EQ(coded->GetDisplayNumber(), 3);
  EXPECT_EQ(Texts(coded->GetChoiceValues()), (std::vector<std::string>{"R", "G"}));
  // The coded list compares a text answer with its values, so it finds G but not Green. A number
  // counts from 1: 2 gives position 1, while 0 and 4 lie outside the three colours and give -1.
  const struct {
    zinItem1417* item;
    std::uint8_t key;
    const char* text;    // null: a number answer
    std::int32_t number;
    std::int16_t selection;
  } cases[] = {
      {colours.get(), 5, "Green", 0, 1}, {colours.get(), 5, "Purple", 0, -1}, {colours.get(), 5, nullptr, 2, 1},
      {colours.get(), 5, nullptr, 0, -1}, {colours.get(), 5, nullptr, 4, -1}, {coded.get(), 6, "G", 0, 1},
      {coded.get(), 6, "Green", 0, -1},
  };
  zbsStatus st = 0;
  EXPECT_EQ(colours->GetItemValueCount(&st), -1);  // no answer
  for (const auto& c : cases) {
    Answer(c.key, c.text, c.number);
    EXPECT_EQ(c.item->GetItemValueCount(&st), c.selection) << (c.text ? c.text : std::to_string(c.number));
    ASSERT_EQ(st, 0);
  }
  // The last answer under key 5 was the number 4; selecting replaces it with the text itself.
  colours->SelectChoice(&st, 2);
  EXPECT_EQ(owner.Answer(5, 0), "Blue");
  coded->SelectChoice(&st, 0);
  EXPECT_EQ(owner.Answer(6, 0), "R");
  EXPECT_EQ(coded->GetSelection(), 0);
  ASSERT_EQ(st, 0);

  // The return value is the position of the selected entry, 2 for Blue, not the count of the three
  // texts added.
  zinTextList all;
  EXPECT_EQ(colours->CollectItemEntries(&st, &all), 2);
  EXPECT_EQ(Texts(all), (std::vector<std::string>{"Red", "Green", "Blue"}));
  st = zbs::kCorrupt;
  EXPECT_EQ(colours->GetItemValueCount(&st), -1);
}

TEST_F(ChoiceItems, TheFieldsOwnListOffersItsTextsAndStoresItsValues) {
  auto states = Load<zinItem1420>(kStates);
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states->GetDisplayNumber(), 7);
  EXPECT_EQ(states->GetChoiceKind(), zin::kChoiceFieldList);
  EXPECT_EQ(Texts(states->GetChoiceTexts()), (std::vector<std::string>{"California", "New York"}));
  EXPECT_EQ(Texts(states->GetChoiceValues()), (std::vector<std::string>{"CA", "NY"}));
  zbsStatus st = 0;
  states->SelectChoice(&st, 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Value(kState), "NY");
  EXPECT_EQ(states->GetItemValueCount(&st), 1);

  // Made directly (a page action's list) it loads the same list at once.
  zinItem1420 direct(&st, true, states->GetBoundReference(), zin::kChoiceFieldList, zinItemLayout{}, &owner);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(direct.GetDisplayNumber(), 1);
  EXPECT_EQ(direct.GetChoiceTexts().size(), 2u);
  // The direct item shares the bound reference of states, so the NY stored above is already its
  // selection.
  EXPECT_EQ(direct.GetSelection(), 1);
}

TEST_F(ChoiceItems, FormCopiesTableRowsAndTopicsAreListedAndChosenByPosition) {
  ztfForm* first = Make("W2", 1);
  ztfForm* second = Make("W2", 2);
  ASSERT_EQ(first->SetCopyName("Acme", false), 0);
  ASSERT_EQ(second->SetCopyName("Beta", false), 0);
  ztfForm* items = Make("ITEMS", 0);
  SetText(items, kD1, "Ann", 1);
  SetText(items, kD1, "Bob", 2);

  auto forms = Load<zinItem1418>(kForms);
  EXPECT_EQ(Texts(forms->GetChoiceTexts()), (std::vector<std::string>{"Acme", "Beta"}));
  zbsStatus st = 0;
  forms->SelectChoice(&st, 1);
  // Position 1 is stored as 2, the copy number of Beta, and the lookup turns it back into 1.
  EXPECT_EQ(owner.Answer(7, 0), "2");
  EXPECT_EQ(forms->GetItemValueCount(&st), 1);

  auto rows = Load<zinItem1418>(kRows);
  EXPECT_EQ(Texts(rows->GetChoiceTexts()), (std::vector<std::string>{"1", "2"}));
  rows->SelectChoice(&st, 0);
  EXPECT_EQ(owner.Answer(8, 0), "1");
  ASSERT_EQ(st, 0);

  // Topics one level below the current node.
  ASSERT_EQ(Open(), 0);
  // Set before the list is loaded, since the topics are taken from below this node.
  owner.node = Node("Family");
  ASSERT_NE(owner.node, nullptr);
  auto topics = Load<zinItem1418>(kTopics);
  EXPECT_EQ(Texts(topics->GetChoiceTexts()), (std::vector<std::string>{"You"}));
  EXPECT_EQ(topics->GetSelection(), -1);
  topics->SelectChoice(&st, 0);
  ASSERT_EQ(st, 0);
  // A topic choice is kept as a locator. The newly loaded item has no memory of the selection, so
  // its 0 comes from what was stored.
  ASSERT_NE(owner.GetItemAnswerLocator(9, 0), nullptr);
  auto again = Load<zinItem1418>(kTopics);
  EXPECT_EQ(again->GetSelection(), 0);
  topics->SelectChoice(&st, 1);  // past the end: nothing stored, selection kept
  EXPECT_EQ(topics->GetSelection(), 0);
}

}  // namespace
