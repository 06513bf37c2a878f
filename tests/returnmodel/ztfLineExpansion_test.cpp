// Line-table references expanded over the copies of forms and the rows of
// their tables, relative to a form set or qualified against a form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "objlist_fakes.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "tests/support/library_return.h"

namespace {

using objlist::SetPath;
using objlist::Str;
using Lines = std::vector<std::string>;

class LineExpansionTest : public LibraryReturnTest {
 protected:
  void SetUp() override { OpenReturn(EXPAND_FORMS_LIBRARY, "expand"); }

  ztfForm* Make(const char* name, std::uint16_t copy) {
    zbsStatus st = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name), copy, 0));
    EXPECT_EQ(st, 0) << name << " copy " << copy;
    return form;
  }
  ztfForm* Child(ztfForm* parent, const char* name, std::uint16_t copy) {
    zbsStatus st = 0;
    ztfForm* form = parent->CreateChildForm(&st, zbsId8(name), copy, 0, 0);
    EXPECT_EQ(st, 0) << name;
    return form;
  }
  static void Store(ztfForm* form, std::uint16_t field, std::uint16_t row, std::uint32_t value) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeInteger, value, 0);
    ASSERT_EQ(form->StoreValue(field, row, cell, ztfEntryFlag::kHasValue, nullptr, 0, 0xFFFF, 0xFF), 0);
  }
  static std::string Title(ztfFormBase* form) {
    zbsString text;
    form->GetTitle(text, false, false);
    return Str(text);
  }
  // "path | label | value" of every line.
  static Lines Shown(const ztfLineTableItem& item) {
    Lines lines;
    for (std::uint16_t i = 0; i < item.GetLineCount(); ++i) {
      const ztfTableLine* line = item.GetLine(i);
      lines.push_back(Str(line->GetReference()) + " | " + Str(line->GetLabel()) + " |" + Str(line->GetValue()));
    }
    return lines;
  }
};

constexpr std::uint16_t kBox = 2, kWages = 3, kTax = 1, kItem = 1;

TEST_F(LineExpansionTest, EveryCopyOfAFormWithNoneMakesCopyOne) {
  // No W-2 exists: every row of the box table of copy 1, under the long
  // title; a number field without an entry shows 0.
  ztfLineTableItem item;
  SetPath(item, {{2, "W2", 0}}, {4, "BOX", 0});
  ASSERT_EQ(item.BuildForFormSet(set), 0);
  EXPECT_EQ(Shown(item), (Lines{"W2[1].BOX[1] | Wage Statement (Copy 1) -- Box-a | 0",
                                "W2[1].BOX[2] | Wage Statement (Copy 1) -- Box-b | 0",
                                "W2[1].BOX[3] | Wage Statement (Copy 1) -- Box-c | 0"}));
}

TEST_F(LineExpansionTest, EveryExistingCopyAndALetteredRow) {
  ztfForm* first = Make("W2", 1);
  ztfForm* second = Make("W2", 2);
  ASSERT_NE(second, nullptr);
  Store(second, kBox, 2, 55);
  Store(first, kWages, 0, 1000);

  ztfLineTableItem item;
  SetPath(item, {{2, "W2", 0}}, {3, "BOX", 'b'});
  ASSERT_EQ(item.BuildForFormSet(set), 0);
  EXPECT_EQ(Shown(item), (Lines{"W2[1].BOX[2] | " + Title(first) + " -- Box-b | 0",
                                "W2[2].BOX[2] | " + Title(second) + " -- Box-b | 55"}));

  // A single copy that exists and one that does not.
  ztfLineTableItem wages;
  SetPath(wages, {{0, "W2", 1}}, {1, "WAGES", 0});
  ASSERT_EQ(wages.BuildForFormSet(set), 0);
  EXPECT_EQ(Shown(wages), (Lines{"W2[1].WAGES | " + Title(first) + " -- Wages | 1,000"}));
  SetPath(wages, {{0, "W2", 3}}, {1, "WAGES", 0});
  ASSERT_EQ(wages.BuildForFormSet(set), 0);
  EXPECT_EQ(Shown(wages), (Lines{"W2[3].WAGES | Wage Statement (Copy 3) -- Wages | 0"}));

  // A text field without an entry shows nothing; every row of a field
  // outside any table makes no line.
  ztfLineTableItem text;
  SetPath(text, {{0, "W2", 1}}, {1, "EMP", 0});
  ASSERT_EQ(text.BuildForFormSet(set), 0);
  EXPECT_EQ(Shown(text), (Lines{"W2[1].EMP | " + Title(first) + " -- Emp | "}));
  SetPath(text, {{0, "W2", 1}}, {4, "EMP", 0});
  ASSERT_EQ(text.BuildForFormSet(set), 0);
  EXPECT_EQ(text.GetLineCount(), 0);
}

TEST_F(LineExpansionTest, ChildCopiesAndTablesThatGrowWithTheirForm) {
  ztfForm* w2 = Make("W2", 2);
  ztfForm* state1 = Child(w2, "STATE", 1);
  ztfForm* state2 = Child(w2, "STATE", 2);
  ASSERT_NE(state2, nullptr);
  Store(state2, kTax, 0, 7);

  ztfLineTableItem item;
  SetPath(item, {{0, "W2", 2}, {2, "STATE", 0}}, {1, "TAX", 0});
  ASSERT_EQ(item.BuildForFormSet(set), 0);
  const std::string parent = Title(w2) + " -- ";
  EXPECT_EQ(Shown(item), (Lines{"W2[2]:STATE[1].TAX | " + parent + Title(state1) + " -- State tax | 0",
                                "W2[2]:STATE[2].TAX | " + parent + Title(state2) + " -- State tax | 7"}));

  // The grown table counts the rows its form uses, at least one.
  ztfForm* grow = Make("GROW", 1);
  Store(grow, kItem, 1, 10);
  Store(grow, kItem, 2, 20);
  ztfLineTableItem rows;
  SetPath(rows, {{0, "GROW", 1}}, {4, "ITEM", 0});
  ASSERT_EQ(rows.BuildForFormSet(set), 0);
  EXPECT_EQ(Shown(rows), (Lines{"GROW[1].ITEM[1] | " + Title(grow) + " -- Item-1 | 10",
                                "GROW[1].ITEM[2] | " + Title(grow) + " -- Item-2 | 20"}));
  SetPath(rows, {{0, "GROW", 2}}, {4, "ITEM", 0});
  ASSERT_EQ(rows.BuildForFormSet(set), 0);
  EXPECT_EQ(rows.GetLineCount(), 1);
}

TEST_F(LineExpansionTest, TextsThatDoNotFitTheDefinitions) {
  struct Case {
    const char* text;
    objlist::Component key;  // the item's own field entry gives the row
  } cases[] = {
      {"ABCDEFGHI.WAGES", {1, "WAGES", 0}},     // a name of nine characters
      {"W2[x].WAGES", {1, "WAGES", 0}},         // a copy that is no number
      {"W2[1.WAGES", {1, "WAGES", 0}},          // an unclosed bracket
      {"W2[4].WAGES", {1, "WAGES", 0}},         // beyond the copy limit of 3
      {"W2[0]", {1, "WAGES", 0}},               // no field part
      {"NOSUCH.WAGES", {1, "WAGES", 0}},        // not in the definitions
      {"STATE.TAX", {1, "TAX", 0}},             // a child form at the top
      {"MAIN:W2[1].WAGES", {1, "WAGES", 0}},    // not a child of MAIN
      {"W2[1]:STATE.TAX", {1, "TAX", 0}},       // one copy of a child that may have two
      {"W2[1].NOSUCH", {1, "NOSUCH", 0}},       // no such field
      {"W2[1].WAGES[2]", {0, "WAGES", 2}},      // a row of a field outside tables
      {"W2[1].BOX[4]", {0, "BOX", 4}},          // beyond the table's rows
      {"W2[1].BOX", {1, "BOX", 0}},             // a table field without a row
      {"W2[1].BOX[x1]", {0, "BOX", 1}},         // a row that is no number
      {"W2[1].BOX[1]X", {0, "BOX", 1}},         // something after the field part
  };
  for (const Case& c : cases) {
    ztfLineTableItem item;
    SetPath(item, {{0, "W2", 1}}, c.key);
    EXPECT_EQ(ztfItemResolver::ExpandText(item, set, c.text), ztf::kBadReferenceText) << c.text;
    EXPECT_EQ(item.GetLineCount(), 0) << c.text;
  }
  // Every copy of W-2 ("[]" and "[0]") is fine.
  ztfLineTableItem item;
  SetPath(item, {{0, "W2", 1}}, {1, "WAGES", 0});
  EXPECT_EQ(ztfItemResolver::ExpandText(item, set, "W2[0].WAGES"), 0);
  EXPECT_EQ(item.GetLineCount(), 1);
}

TEST_F(LineExpansionTest, ReferencesQualifiedAgainstAForm) {
  ztfForm* w2 = Make("W2", 2);
  ztfForm* state = Child(w2, "STATE", 1);
  Store(w2, kWages, 0, 300);
  ASSERT_NE(state, nullptr);
  struct Case {
    const char* what;
    std::vector<objlist::Component> path;
    objlist::Component key;
    ztfForm* form;
    Lines lines;
  } cases[] = {
      {"a child of the form", {{2, "STATE", 0}}, {1, "TAX", 0}, w2,
       {"W2[2]:STATE[1].TAX | " + Title(w2) + " -- " + Title(state) + " -- State tax | 0"}},
      {"an ancestor by its name alone", {{1, "W2", 0}}, {1, "WAGES", 0}, state,
       {"W2[2].WAGES | " + Title(w2) + " -- Wages | 300"}},
      {"an absolute reference", {{1, "MAIN", 0}}, {1, "TOTAL", 0}, state, {"MAIN.TOTAL | Main Form -- Total | 0"}},
      {"a copy named outright", {{0, "W2", 3}}, {1, "WAGES", 0}, state,
       {"W2[3].WAGES | Wage Statement (Copy 3) -- Wages | 0"}},
  };
  for (const Case& c : cases) {
    ztfLineTableItem item;
    SetPath(item, c.path, c.key);
    EXPECT_EQ(item.BuildForForm(c.form), 0) << c.what;
    EXPECT_EQ(Shown(item), c.lines) << c.what;
  }
  // A form name that is no ancestor and no child of the form.
  ztfLineTableItem item;
  SetPath(item, {{1, "GROW", 0}}, {1, "ITEM", 0});
  EXPECT_EQ(item.BuildForForm(state), ztf::kBadReferenceText);
}

}  // namespace
