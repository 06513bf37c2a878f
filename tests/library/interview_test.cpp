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
#include <tuple>
#include <vector>

#include "calc/zCalcItemData.h"
#include "formlib/zfdFormDef.h"
#include "interview/status.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinFieldSearch.h"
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
  // The copy of the current topic's form (0 for a topic without copies).
  std::uint16_t CurrentCopy() {
    zinInterviewNode* node = group != nullptr ? group->GetCurrentNode() : nullptr;
    zbsStatus st = 0;
    ztfCopyPath path;
    if (node != nullptr) node->BuildCopyPath(&st, &path);
    return path.GetCount() != 0 ? path.GetAt(static_cast<std::uint16_t>(path.GetCount() - 1)) : 0;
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
  // a new copy is answered when the entries name that copy (a choice with
  // its first answer).
  void Answer(zinItem& item) {
    bool exists = true;
    const std::string where = Where(item, &exists);
    if (where.empty()) {
      if (auto* table = dynamic_cast<zinItem1425*>(&item)) AnswerTable(*table);
      return;
    }
    auto entry = pending.find(where);
    std::string value;
    bool makesCopy = false;
    if (entry != pending.end()) {
      value = entry->second;
    } else if (!exists && where.find('#') < where.find('.')) {
      const std::string copy = where.substr(0, where.find('.') + 1);
      if (pending.lower_bound(copy) == pending.end() || pending.lower_bound(copy)->first.rfind(copy, 0) != 0) return;
      value = "Copy " + copy.substr(copy.find('#') + 1, copy.size() - copy.find('#') - 2);
      makesCopy = true;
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
      std::int16_t index = makesCopy && !answers.empty() ? 0 : -1;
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
    // The user checks on "Your kinds of income" each kind the entries have.
    const struct {
      const char* gate;
      std::vector<const char*> entries;
    } gates[] = {{"ANSWERS.INTEREST", {"F1099INT", "SCHB.X", "SCHB.L3", "F1040.L8B"}},
                 {"ANSWERS.DIVIDEND", {"F1099DIV", "SCHB.Y", "SCHB.CGDIRECT", "SCHB.NTDIRECT"}},
                 {"ANSWERS.BUSINESS", {"SCHC", "SCHSE"}}};
    for (const auto& g : gates)
      for (const char* prefix : g.entries)
        if (pending.lower_bound(prefix) != pending.end() && pending.lower_bound(prefix)->first.rfind(prefix, 0) == 0)
          pending[g.gate] = "1";
    ASSERT_NO_FATAL_FAILURE(Start());
    std::uint32_t state = Step();
    for (int screens = 0; state == zin::kGroupQuestion && screens < 500; ++screens) {
      topics.insert(Current());
      bool asks = false;
      for (auto& item : screen.items) asks = asks || !Where(*item).empty() || dynamic_cast<zinItem1425*>(item.get());
      if (!asks) emptyScreens.insert(Current());
      for (auto& item : screen.items) {
        if (const std::string where = Where(*item); !where.empty()) asked.insert(where);
        ASSERT_NO_FATAL_FAILURE(Answer(*item));
      }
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
  std::set<std::string> asked;         // "FORM#COPY.FIELD" of every question shown
  std::set<std::string> emptyScreens;  // topics of screens that asked nothing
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
                                           "self-employed with schedules B, C, D and SE",
                                           "long schedule SE with wages", "both spouses self-employed with wages",
                                           "benefits and winnings with tax withheld"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* p = info.param; *p != 0; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// The interview asks about a spouse, interest, dividends or a business
// only where the return has them: a single filer with wages alone is shown
// none of their pages, and no page that asks nothing.
TEST_F(InterviewUser, ASingleFilerWithWagesOnlyIsAskedNoPagesOfOtherIncome) {
  ASSERT_NO_FATAL_FAILURE(AnswerByInterview("F1040.FS=1 F1040.L6A=1 W2#1.EMPLOYER=Acme W2#1.BOX1=30000"));
  EXPECT_TRUE(emptyScreens.empty()) << "a page asking nothing in " << *emptyScreens.begin();
  for (const char* topic : {"Interest", "Dividends", "Business income", "Self-employment tax"})
    EXPECT_EQ(topics.count(topic), 0u) << topic;
  EXPECT_EQ(asked.count("F1040.SPLNAME"), 0u);
  EXPECT_EQ(asked.count("ANSWERS.INTEREST"), 1u) << "the kinds of income are asked";
  for (const std::string& where : asked)
    for (const char* form : {"F1099INT", "F1099DIV", "SCHB.", "SCHC", "SCHSE"})
      EXPECT_NE(where.rfind(form, 0), 0u) << where << " was asked";
  Expect("F1040.L7=30000");
}

// The fields a topic's screens ask, as "FORM.FIELD" (table columns
// included), walking its screens from its start.
class InterviewFields : public InterviewUser {
 protected:
  std::multiset<std::string> AskedBy(const std::string& topic, std::uint16_t copy) {
    std::multiset<std::string> asked;
    Start(topic.c_str(), copy);
    if (::testing::Test::HasFatalFailure()) return asked;
    std::uint32_t state = Step();
    zinInterviewNode* node = group->GetCurrentNode();
    while (state == zin::kGroupQuestion && group->GetCurrentNode() == node) {
      for (auto& item : screen.items) {
        if (auto* table = dynamic_cast<zinItem1425*>(item.get())) {
          for (std::uint16_t column = 0; column < table->GetChildCount(); ++column) {
            zbsStatus st = 0;
            std::unique_ptr<zinItem> cell = table->BuildItemRecordEdit(&st, 0, column);
            if (cell != nullptr) asked.insert(Plain(Where(*cell)));
          }
        } else {
          // A question that makes a new copy asks no field of this one.
          bool exists = false;
          const std::string where = Where(*item, &exists);
          if (!where.empty() && exists) asked.insert(Plain(where));
        }
      }
      state = Step();
    }
    return asked;
  }
  // "FORM.FIELD" of "FORM#COPY.FIELD[ROW]".
  static std::string Plain(const std::string& where) {
    const std::size_t dot = where.find('.');
    std::string form = where.substr(0, std::min(dot, where.find('#')));
    std::string field = where.substr(dot + 1);
    return form + "." + field.substr(0, field.find('['));
  }
};

// Every input field (one that no formula of its form computes) has its key
// in the interview, the key names a topic of the tree, and that topic's
// screens ask the field exactly once; a failure says what to add when a
// form gains a field without a question. Filing separately shows the
// questions that depend on the filing status, but for those of a joint
// return (the spouse's and the owners' answers). Supporting details (form
// kind 8) are entered from the line they itemize, and a field named after
// a table is the table's place on the page, not an entry.
TEST_F(InterviewFields, EveryInputFieldHasOneQuestionAndOneKey) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=3"));
  zbsStatus st = 0;
  tree = std::make_unique<zinInterviewTree>(&st, set, 1, nullptr, nullptr, -1);
  ASSERT_EQ(st, 0);
  zfdFormDefSet* definitions = set->GetFormDefinition();
  ASSERT_NE(definitions, nullptr);
  // Every form first, so that no question reads as one making a new copy.
  auto asked = [&](std::uint16_t f) { return definitions->GetForm(f)->GetKind() != 8; };
  for (std::uint16_t f = 0; f < definitions->GetFormCount(); ++f) {
    const std::string name = definitions->GetForm(f)->GetName();
    if (!asked(f)) continue;
    ASSERT_NE(Form(name, MultiCopy(name) ? 1 : 0), nullptr) << name;
  }
  std::map<std::tuple<std::string, std::uint16_t, std::string>, std::multiset<std::string>> topics;
  int inputs = 0;
  for (std::uint16_t f = 0; f < definitions->GetFormCount(); ++f) {
    zfdFormDef* definition = definitions->GetForm(f);
    const std::string name = definition->GetName();
    if (!asked(f)) continue;
    zCalcDefinitionData calc;
    ASSERT_EQ(calc.Load(definition), 0) << name;
    ztfForm* form = Form(name, MultiCopy(name) ? 1 : 0);
    ASSERT_EQ(definition->Lock(), 0);
    const std::uint16_t count = definition->GetFieldCount();
    std::vector<std::pair<std::string, std::uint16_t>> fields;
    for (std::uint16_t n = 1; n <= count; ++n) {
      bool computed = false;
      for (std::uint16_t i = 1; i <= calc.GetItemCount(); ++i) computed = computed || calc.GetItem(i)->Computes(n);
      const std::uint8_t* record = definition->GetFieldRecord(n);
      if (!computed && record != nullptr) {
        std::string key(reinterpret_cast<const char*>(record), 8);
        key.erase(key.find_last_not_of(' ') + 1);
        if (definition->FindTable(zbsId8(key.c_str())) != 0) continue;
        fields.emplace_back(key, definition->FindTableOfField(n) != 0 ? 1 : 0);
      }
    }
    ASSERT_EQ(definition->Unlock(), 0);
    for (const auto& [field, row] : fields) {
      ++inputs;
      const std::string where = name + "." + field;
      const std::string fix = where + " has no question: add `field " + where +
                              "` to the screen of its topic in library/INTERVW.formlib";
      int found = 0;
      zinInterviewNode* node = tree->FindNodeForField(&st, form, Field(form, field), row, &found);
      ASSERT_EQ(st, 0) << where;
      if (node == nullptr) {
        ADD_FAILURE() << fix;
        continue;
      }
      EXPECT_EQ(found, 0) << fix << " (only the form's fallback topic was found)";
      zbsStatus pathStatus = 0;
      ztfCopyPath path;
      node->BuildCopyPath(&pathStatus, &path);
      const std::uint16_t copy = path.GetCount() != 0 ? path.GetAt(static_cast<std::uint16_t>(path.GetCount() - 1)) : 0;
      std::size_t times = 0;
      for (const char* status : {"3", "2"}) {
        auto& asked = topics[{node->GetItemName(), copy, status}];
        if (asked.empty()) {
          ASSERT_NO_FATAL_FAILURE(Enter(std::string("F1040.FS=") + status));
          asked = AskedBy(node->GetItemName(), copy);
        }
        times = asked.count(where);
        if (times != 0) break;
      }
      EXPECT_EQ(times, 1u) << where << " is asked " << times << " times by the topic " << node->GetItemName()
                           << " its key names";
    }
  }
  EXPECT_GT(inputs, 0);
}

// The W-2 topics follow the copies: answering "another W-2" adds a copy and
// its topic, Back returns over a copy's screens to change an answer, and a
// deleted W-2 takes its topic with it.
TEST_F(InterviewUser, WageTopicsFollowTheW2Copies) {
  auto type = [&](std::size_t i, const char* text) {
    zinItem1415* entry = screen.FieldEntry(i);
    ASSERT_NE(entry, nullptr) << "field entry " << i << " at " << Current();
    zbsStatus st = 0;
    zbsString typed(&st, text);
    EXPECT_EQ(entry->CheckItemFieldInput(&st, typed), 1) << text;
    EXPECT_EQ(st, 0);
  };
  auto copies = [&] {
    int n = 0;
    zinInterviewNode* wages = nullptr;
    for (std::uint16_t i = 0; i < tree->GetRootChildCount(); ++i)
      if (tree->GetRootChild(i)->GetItemName() == "INCOME") wages = zinInterviewNode::From(tree->GetRootChild(i)->GetChild(0));
    for (std::uint16_t i = 0; wages != nullptr && i < wages->GetChildCount(); ++i) n += zinInterviewNode::From(wages->GetChild(i))->GetItemName() == "W2COPY";
    return n;
  };
  ASSERT_NO_FATAL_FAILURE(Start("WAGES"));
  ASSERT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "Wages, salaries, tips");
  EXPECT_EQ(copies(), 0);
  type(0, "Acme");  // the first W-2's employer makes the copy
  EXPECT_EQ(copies(), 1);
  ASSERT_EQ(Step(), zin::kGroupQuestion);  // W-2 #1: employer
  EXPECT_EQ(CurrentCopy(), 1);
  ASSERT_EQ(Step(), zin::kGroupQuestion);  // amounts
  type(0, "1000");
  ASSERT_EQ(Step(), zin::kGroupQuestion);  // another W-2?
  type(0, "Bolt");
  EXPECT_EQ(copies(), 2);
  ASSERT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(CurrentCopy(), 2);  // the second copy's topic follows
  ASSERT_EQ(Step(), zin::kGroupQuestion);
  type(0, "2000");

  // Back over the second copy's screens to the first copy's amounts.
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(CurrentCopy(), 2);
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(CurrentCopy(), 1);
  ASSERT_NE(screen.FieldEntry(7), nullptr);  // boxes 1-7 and 9
  ASSERT_EQ(screen.FieldEntry(8), nullptr);
  type(0, "1500");
  ASSERT_EQ(Step(), zin::kGroupQuestion);
  ASSERT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(CurrentCopy(), 2);
  ASSERT_EQ(Drain(), 0);
  AdoptForms();
  Expect("W2#1.BOX1=1500 W2#2.BOX1=2000");

  // Deleting the second W-2 removes its topic.
  zbsStatus st = 0;
  Form("W2", 2)->Delete(&st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(copies(), 1);
}

// My Tax Data finds the fields the interview asks by FORM.FIELD among the
// form set's field-search entries, with the texts of their questions.
TEST_F(InterviewUser, FieldSearchFindsTheFieldsTheInterviewAsks) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"W2.BOX1", "1 Wages, tips, other compensation"},
      {"F1040.FS", "Filing status"},
      {"F1040.DEPNAME", "6c Dependents: (1) First name, last name"},
      {"SCHC.L8", "8 Advertising"},
  };
  for (const auto& c : cases) {
    zbsStatus st = 0;
    zinFieldSearch search(&st, engine->GetFormLibrary(), c.name, "FED", zin::kAnyKind, false);
    ASSERT_EQ(st, 0) << c.name;
    ASSERT_EQ(search.GetCount(), 1u) << c.name;
    zinFieldMatch match;
    ASSERT_EQ(search.GetMatch(0, &match), 0);
    EXPECT_EQ(match.GetText(), c.text);
  }
}

}  // namespace
