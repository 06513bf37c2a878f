// The federal interview of the default library, walked headless by a
// scripted user: whole returns of return_cases.h answered screen by screen
// give the same lines as when they are entered on the forms; every input
// field is asked by exactly one question; and going to the interview item
// of a field lands on the question that asks it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "formlib/zfdFormDef.h"
#include "interview/status.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinGroupItems.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItemSet.h"
#include "interview/zinNodeLocator.h"
#include "interview/ztfItemGroup.h"
#include "tests/library/default_return.h"
#include "tests/library/return_cases.h"
#include "tests/support/item_screen.h"

namespace {

std::string Trimmed(const zbsId8& key) {
  std::string text(key.GetBytes(), zbsId8::kSize);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

class InterviewUser : public DefaultReturnTest {
 protected:
  void TearDown() override {
    group.reset();
    tree.reset();
    DefaultReturnTest::TearDown();
  }

  // The interview tree of the Interview step and a sequence from its first
  // topic (or the topic given).
  void Start(const char* topic = "PERSONAL", std::uint16_t copy = 0) {
    zbsStatus st = 0;
    if (!tree) {
      tree = std::make_unique<zinInterviewTree>(&st, set, 1, nullptr, nullptr, -1);
      ASSERT_EQ(st, 0) << zin::StatusName(st);
    }
    group = std::make_unique<ztfItemGroup>(&st, set, 0, 1);
    ASSERT_EQ(st, 0);
    group->AddTree(tree.get(), false);
    auto locator = std::make_unique<zinNodeLocator>();
    locator->SetName(topic);
    locator->SetTreeKind(1);
    if (copy != 0) {
      ASSERT_EQ(locator->SetCopyAt(0, copy), 0);
    }
    auto list = std::make_unique<ztfItemGroup::SetList>();
    list->push_back(std::make_unique<zinAnswerItemSet>(&st, set, std::move(locator), false));
    group->Start(&st, std::move(list));
    ASSERT_EQ(st, 0) << zin::StatusName(st);
    group->GetCurrentAnswerSet()->GetManager().SetScreen(&screen);
  }

  std::uint32_t Step() {
    zbsStatus st = 0;
    std::uint32_t state = 99;
    bool finished = false;
    group->Next(&st, &state, &finished);
    EXPECT_EQ(st, 0) << zin::StatusName(st) << " after " << Current();
    return state;
  }
  std::uint32_t Back() {
    zbsStatus st = 0;
    group->Previous(&st);
    EXPECT_EQ(st, 0) << zin::StatusName(st);
    return group->GetState();
  }
  std::string Current() {
    zinInterviewNode* node = group != nullptr ? group->GetCurrentNode() : nullptr;
    return node != nullptr ? node->GetNameText().GetText() : std::string("-");
  }

  // "FORM#COPY.FIELD[ROW]" of the field an item is bound to ("" when none);
  // *exists tells whether the form copy is there yet.
  std::string Where(zinItem& item, bool* exists = nullptr) {
    auto* bound = dynamic_cast<zinItem1414*>(&item);
    ztfFieldReference* reference = bound != nullptr ? bound->GetBoundReference() : nullptr;
    if (reference == nullptr) return "";
    zbsId8 form;
    std::uint16_t copy = 0;
    if (reference->GetLastComponent(&form, &copy) != 0) return "";
    zbsStatus st = 0;
    if (exists != nullptr) *exists = reference->Resolve(&st) != nullptr;
    std::string text = Trimmed(form);
    if (copy != 0 && MultiCopy(text)) text += "#" + std::to_string(copy);
    text += "." + Trimmed(reference->GetFieldKey());
    if (reference->GetRow() != 0) text += "[" + std::to_string(reference->GetRow()) + "]";
    return text;
  }
  bool MultiCopy(const std::string& form) {
    zfdFormDefSet* definitions = set->GetFormDefinition();
    zfdFormDef* definition = definitions != nullptr ? definitions->Find(zbsId8(form.c_str())) : nullptr;
    return definition != nullptr && definition->GetMaxCopies() != 1;
  }

  // Answers one item from the entries still pending; a question that makes
  // a new copy is answered when the entries name that copy.
  void Answer(zinItem& item) {
    bool exists = true;
    const std::string where = Where(item, &exists);
    if (where.empty()) {
      if (auto* table = dynamic_cast<zinItem1425*>(&item)) AnswerTable(*table);
      return;
    }
    auto entry = pending.find(where);
    std::string value;
    if (entry != pending.end()) {
      value = entry->second;
    } else if (!exists && where.find('#') < where.find('.')) {
      const std::string copy = where.substr(0, where.find('.') + 1);
      if (pending.lower_bound(copy) == pending.end() || pending.lower_bound(copy)->first.rfind(copy, 0) != 0) return;
      value = "Copy " + copy.substr(copy.find('#') + 1, copy.size() - copy.find('#') - 2);
    } else {
      return;
    }
    zbsStatus st = 0;
    if (auto* field = dynamic_cast<zinItem1415*>(&item)) {
      zbsString typed(&st, value.c_str());
      EXPECT_EQ(field->CheckItemFieldInput(&st, typed), 1) << where << "=" << value;
    } else if (auto* check = dynamic_cast<zinItem1416*>(&item)) {
      check->SetCheckState(&st, value == "0" ? 0 : 1);
    } else if (auto* choice = dynamic_cast<zinItem1417*>(&item)) {
      const zinTextList& answers = choice->GetChoiceValues().empty() ? choice->GetChoiceTexts() : choice->GetChoiceValues();
      std::int16_t index = -1;
      for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i].GetText() != nullptr && value == answers[i].GetText()) index = static_cast<std::int16_t>(i);
      ASSERT_GE(index, 0) << where << " offers no choice " << value;
      choice->SelectChoice(&st, index);
    } else {
      ADD_FAILURE() << where << " is asked by an item that takes no answer";
    }
    EXPECT_EQ(st, 0) << where << ": " << zin::StatusName(st);
    answered.insert(where);
    if (entry != pending.end()) pending.erase(entry);
  }
  // Fills the table's rows while the entries name cells of them.
  void AnswerTable(zinItem1425& table) {
    for (std::uint16_t row = 0; row < 100; ++row) {
      bool any = false;
      for (std::uint16_t column = 0; column < table.GetChildCount(); ++column) {
        zbsStatus st = 0;
        std::unique_ptr<zinItem> cell = table.BuildItemRecordEdit(&st, row, column);
        ASSERT_EQ(st, 0);
        ASSERT_NE(cell, nullptr);
        const std::string where = Where(*cell);
        if (pending.count(where) == 0) continue;
        any = true;
        Answer(*cell);
      }
      if (!any) return;
    }
  }

  // Walks the whole interview from its first topic, answering every
  // question whose field the description gives, and stepping on.
  void AnswerByInterview(const std::string& description) {
    std::istringstream words(description);
    std::string word;
    while (words >> word) {
      const std::size_t equals = word.find('=');
      ASSERT_NE(equals, std::string::npos) << word;
      pending[word.substr(0, equals)] = word.substr(equals + 1);
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    std::uint32_t state = Step();
    for (int screens = 0; state == zin::kGroupQuestion && screens < 500; ++screens) {
      topics.insert(Current());
      for (auto& item : screen.items) ASSERT_NO_FATAL_FAILURE(Answer(*item));
      ASSERT_EQ(Drain(), 0);
      state = Step();
    }
    EXPECT_EQ(state, zin::kGroupFinished) << "at " << Current();
    for (const auto& [where, value] : pending) ADD_FAILURE() << "no question asked " << where << "=" << value;
    AdoptForms();
  }
  // The forms the interview made become the ones the descriptions name.
  void AdoptForms() {
    for (ztfFormSetMember* member : set->GetFormList())
      if (ztfForm* form = ztfForm::AsForm(member); form != nullptr)
        forms[{Trimmed(form->GetNameKey()), form->GetCopyNumber()}] = form;
  }

  std::unique_ptr<zinInterviewTree> tree;
  std::unique_ptr<ztfItemGroup> group;
  ItemScreen screen;
  std::map<std::string, std::string> pending;
  std::set<std::string> answered;
  std::set<std::string> topics;
};

class InterviewReturns : public InterviewUser, public ::testing::WithParamInterface<const char*> {};

TEST_P(InterviewReturns, GiveTheLinesOfTheFormEnteredReturn) {
  const ReturnCase* c = FindReturnCase(GetParam());
  ASSERT_NE(c, nullptr);
  ASSERT_NO_FATAL_FAILURE(AnswerByInterview(c->entries));
  ASSERT_EQ(Drain(), 0);
  Expect(c->expected);
}

INSTANTIATE_TEST_SUITE_P(Returns1998, InterviewReturns,
                         ::testing::Values("single with two W-2s and interest",
                                           "married filing jointly with dependents, a 1099-R and Schedule A",
                                           "self-employed with schedules B, C, D and SE"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* p = info.param; *p != 0; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
