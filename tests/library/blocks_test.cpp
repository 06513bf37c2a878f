// The blocks the form commands read from the default library: the tax
// summary named by the key forms and its lines, the refund and the amount
// owed through their field references, the links of Form 1040's lines to
// the forms that feed them, and supporting details whose total goes to the
// line they itemize.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "calc/zCalcItemData.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFieldRefBlock.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/zbsList.h"
#include "interview/zinFormSetTexts.h"
#include "interview/zouOutlineBlock.h"
#include "returnmodel/index/ztfFormOutline.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/model/ztfFormFieldEditContext.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "tests/library/default_return.h"

namespace {

// An eight-character name without its padding.
std::string Name(const zbsId8& id) {
  std::string text(id.GetBytes(), 8);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class LibraryBlocks : public DefaultReturnTest {
 protected:
  zfdFormDefSet* Definition() { return set->GetFormDefinition(); }
  // The form and field a field reference block names, and its text.
  std::string Reference(std::uint16_t block) {
    zfdFieldRefBlock ref(Definition(), block);
    zbsId8 form, field;
    zbsString text;
    EXPECT_EQ(ref.GetFirstKey(&form), 0);
    EXPECT_EQ(ref.GetSecondKey(&field), 0);
    EXPECT_EQ(ref.GetText(text), 0);
    return Name(form) + "." + Name(field) + " " + text.GetText();
  }
};

TEST_F(LibraryBlocks, TheSetNamesItsTaxSummaryAndCanBeReviewed) {
  EXPECT_TRUE(Definition()->HasFlag(32));
  // File > Print offers the return for filing.
  EXPECT_TRUE(Definition()->HasFlag(2));
  zfdKeyFormNamesBlock keys(Definition());
  ASSERT_EQ(keys.Open(), 0);
  const zbsId8 summary = keys.GetTaxSummaryForm();
  // Entry 1: the form whose values Special Offers sends, amounts only.
  const zbsId8 offers = keys.GetId(1);
  ASSERT_EQ(keys.Close(), 0);
  EXPECT_EQ(Name(summary), "TAXSUM");
  EXPECT_NE(Definition()->Find(summary), nullptr);
  EXPECT_EQ(Name(offers), "TAXSUM");
}

// The set is the federal return with a guided interview; block
// 7000 names Form 1040 as its main form, which the form marks as the set's
// entry form, and block 4100 names the taxpayer's first-name and last-name
// fields of that form, which hold the names as entered.
TEST_F(LibraryBlocks, TheSetIsTheFederalReturnWithItsMainFormAndNameFields) {
  EXPECT_TRUE(Definition()->HasFlag(0x10000));
  EXPECT_TRUE(Definition()->HasFlag(0x1));
  EXPECT_NE(set->GetKindFlags() & ztfKindFlag::kSelectable, 0);

  zfdTextBlock main(Definition(), 7000);
  ASSERT_EQ(main.Open(), 0);
  const zbsId8 mainForm = main.GetId(0);
  zbsString heading;
  EXPECT_EQ(main.GetText(4, heading), 0);
  ASSERT_EQ(main.Close(), 0);
  EXPECT_EQ(Name(mainForm), "F1040");
  EXPECT_NE(std::string(heading.GetText()), "");
  EXPECT_NE(Form("F1040", 0)->GetFlags() & ztfFormFlag::kEntryForm, 0);
  EXPECT_EQ(Form("TAXSUM", 0)->GetFlags() & ztfFormFlag::kEntryForm, 0);

  zfdFormSetTextsBlock names(Definition());
  ASSERT_EQ(names.Open(), 0);
  const zbsId8 first = names.GetIdentifier(6), last = names.GetIdentifier(7);
  ASSERT_EQ(names.Close(), 0);
  ztfForm* f1040 = Form(Name(mainForm), 0);
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FNAME=John F1040.LNAME=Smith"));
  ASSERT_EQ(Drain(), 0);
  const auto text = [&](const zbsId8& key) {
    zbsStatus st = 0;
    const std::uint16_t field = f1040->FindFieldNumber(key, &st);
    EXPECT_EQ(st, 0) << Name(key);
    const ztfField* entry = f1040->GetField(&st, field, 0, false);
    zbsString value;
    if (entry != nullptr) {
      EXPECT_EQ(entry->FormatText(f1040, value, 1), 0);
    }
    return std::string(value.GetText());
  };
  EXPECT_EQ(text(first), "John");
  EXPECT_EQ(text(last), "Smith");
}

// Every form has its own place in the print order and its order
// attributes: a form without them would take the defaults and never print
// among the forms for filing. The forms the return files print for filing,
// the forms that only feed a line, the summary and the interview's answers
// with all forms.
TEST_F(LibraryBlocks, EveryFormHasItsPrintOrderAndAttributes) {
  std::set<std::uint16_t> orders;
  for (std::uint16_t i = 0; i < Definition()->GetFormCount(); ++i) {
    zfdFormDef* form = Definition()->GetForm(i);
    zouOutlineFormInfo info;
    ASSERT_EQ(zouReadOutlineFormInfo(form, &info), 0);
    const std::string name = Name(info.name);
    SCOPED_TRACE(name);
    zbsString attributes;
    form->GetFormFileText(attributes);
    EXPECT_EQ(std::string(attributes.GetText()).substr(0, 4), "CWFP");
    EXPECT_NE(info.order, 0);
    EXPECT_TRUE(orders.insert(info.order).second);
    const bool feedsOnly =
        name == "F1099INT" || name == "F1099DIV" || name == "TAXSUM" || name == "ANSWERS" || name == "EFWKS";
    const int filing = info.kind == 8 ? 3 : feedsOnly ? 1 : 4;  // supporting details: when they hold entries
    EXPECT_EQ(info.categories[0], filing);                       // forms for filing
    EXPECT_NE(info.categories[1], 1);                            // all forms and worksheets
  }
}

// Go > Open a Form offers every form of the library a user may add, each
// under its own name in the order of the return: forms sharing a blank
// catalogue text once collapsed into three lines and hid Form 1040 and the
// W-2 from a new return. Supporting details come from their line only.
TEST_F(LibraryBlocks, TheFormCatalogueListsEachFormOnceUnderItsName) {
  ztfFormOutline outline;
  ASSERT_EQ(outline.Build(Definition()), 0);
  std::vector<std::string> lines;
  for (std::uint16_t i = 0; i < outline.GetNodeCount(); ++i) {
    const ztfIndexTreeEntry* node = outline.GetNode(i);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetItemCount(), 1) << node->GetSecondText().GetText();
    EXPECT_EQ(node->GetDepth(), 0);
    lines.emplace_back(node->GetSecondText().GetText());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Form 1040: U.S. Individual Income Tax Return", "Schedule A: Itemized Deductions",
                       "Schedule B: Interest and Ordinary Dividends", "Schedule C: Profit or Loss From Business",
                       "Schedule D: Capital Gains and Losses", "Schedule SE: Self-Employment Tax",
                       "Form W-2: Wage and Tax Statement", "Form 1099-INT: Interest Income",
                       "Form 1099-DIV: Dividends and Distributions",
                       "Form 1099-R: Distributions From Pensions, Annuities, IRAs, etc.",
                       "Form 8453-OL: Declaration for an On-Line Filing", "Tax Summary",
                       "Your Answers to the Interview's Questions", "Electronic Filing Worksheet"}));
}

// What the filing step's last screens read, as they read it: the
// instructions' headings, the lists of what goes with Form 8453-OL (each
// naming a field of a form of the set), the forms printed for mailing, the
// follow-up box, the way a balance due is paid, the deadline and the
// closing lines, figured on a return with wages and 1099-R withholding.
TEST_F(LibraryBlocks, TheFilingScreensReadTheirTextsListsAndFields) {
  ztfFormSetQuery query(Definition());
  std::vector<std::string> headings;
  for (std::uint16_t n : {0, 1, 2, 3, 5}) {
    zbsString text;
    ASSERT_EQ(query.GetText(n, text), 0) << n;
    headings.emplace_back(text.GetText());
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"Sign Form 8453-OL", "Attach to Form 8453-OL", "Also attach",
                                                "Mail Form 8453-OL", "How to pay the amount you owe"}));
  // A key pair names a field of a form of the set.
  const auto names = [&](const zbsId8& form, const zbsId8& field) {
    ztfForm* copy = Form(Name(form), 0);
    if (copy == nullptr) return false;
    zbsStatus st = 0;
    return copy->FindFieldNumber(field, &st) != 0 && st == 0;
  };
  for (const bool first : {true, false}) {
    zbsList entries;
    ASSERT_EQ(first ? query.ReadEntries4157(&entries) : query.ReadEntries4156(&entries), 0);
    ASSERT_EQ(entries.GetCount(), 1);
    auto* entry = static_cast<zinKeyPairTextEntry*>(entries.GetAt(0));
    EXPECT_TRUE(names(entry->GetFirstKey(), entry->GetSecondKey())) << entry->GetText().GetText();
    EXPECT_NE(std::string(entry->GetText().GetText()), "");
    entries.DeleteAll();
  }
  zfdKeyWordBlock mailing(Definition(), 4159);
  ASSERT_EQ(mailing.Open(), 0);
  zbsId8 form;
  std::uint16_t copies = 0;
  EXPECT_EQ(mailing.GetFirstKeyAndWord(&form, &copies), 1);
  EXPECT_EQ(mailing.GetRecordCount(), 1);
  ASSERT_EQ(mailing.Close(), 0);
  EXPECT_EQ(Name(form), "F8453OL");
  EXPECT_EQ(copies, 1);
  EXPECT_NE(Definition()->Find(form), nullptr);

  zbsId8 formKey, fieldKey;
  ASSERT_EQ(query.GetKeys4178(&formKey, &fieldKey), 0);
  EXPECT_EQ(Name(formKey) + "." + Name(fieldKey), "EFWKS.FOLLOWUP");
  zbsStatus st = 0;
  ASSERT_EQ(query.GetKeys4186(&st, &formKey, &fieldKey), 1);
  EXPECT_EQ(Name(formKey) + "." + Name(fieldKey), "EFWKS.PAYHOW");
  ASSERT_EQ(query.GetKeys4187(&st, &formKey, &fieldKey), 1);
  EXPECT_EQ(Name(formKey) + "." + Name(fieldKey), "EFWKS.DEADLINE");
  EXPECT_EQ(st, 0);

  // The lists' fields hold values only when the return has the forms.
  ASSERT_NE(Form("EFWKS", 0), nullptr);
  ASSERT_EQ(Drain(), 0);
  Expect("EFWKS.W2WAGES=none EFWKS.RWH=none");
  ASSERT_NO_FATAL_FAILURE(Enter("W2#1.BOX1=30000 F1099R#1.BOX1=5000 F1099R#1.BOX4=500"));
  ASSERT_EQ(Drain(), 0);
  Expect("EFWKS.W2WAGES=30000 EFWKS.RWH=500");
  zinBlockTextComposer composer(set);
  zbsString closing;
  ASSERT_EQ(composer.ComposeText4250(closing, true), 0);
  EXPECT_EQ(std::string(closing.GetText()),
            "Mail it to the filing service's address printed on Form 8453-OL.\n"
            "Mail it within three business days after the filing center accepts your return.");
  ASSERT_EQ(composer.ComposeText4251(closing, true), 0);
  EXPECT_NE(std::string(closing.GetText()).find("April 15, 1999"), std::string::npos);
}

// The refund and the amount owed are read through blocks 4200 and 4205 as
// the refund monitor reads them.
TEST_F(LibraryBlocks, RefundAndAmountOwedAreReadThroughTheirReferences) {
  EXPECT_EQ(Reference(4200), "F1040.L66A Refund");
  EXPECT_EQ(Reference(4205), "F1040.L68 Amount you owe");
  // The fields the references name: withholding above the tax gives a
  // refund, below it an amount owed.
  const std::string refund = Reference(4200).substr(0, Reference(4200).find(' '));
  const std::string owed = Reference(4205).substr(0, Reference(4205).find(' '));
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1 F1040.L6A=1 W2#1.BOX1=30000 W2#1.BOX2=4000"));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(refund), 539);
  EXPECT_EQ(Get(owed), std::nullopt);
  ASSERT_NO_FATAL_FAILURE(Enter("W2#1.BOX2=3000"));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(refund), std::nullopt);
  EXPECT_EQ(Get(owed), 461);
}

TEST_F(LibraryBlocks, LinesLeadToTheFormsThatFeedThem) {
  ASSERT_NO_FATAL_FAILURE(Enter("W2#1.BOX1=100 SCHA.L10=10"));
  ztfForm* f1040 = Form("F1040", 0);
  const struct {
    const char* line;
    const char* form;
    const char* field;
  } cases[] = {{"L7", "W2", "BOX1"},    {"L8A", "SCHB", "L4"},   {"L9", "SCHB", "L10"},  {"L12", "SCHC", "L31"},
               {"L13", "SCHD", "TO1040"}, {"L27", "SCHSE", "L6"}, {"L36", "SCHA", "L28"}, {"L50", "SCHSE", "L5"},
               {"L57", "W2", "BOX2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    zbsStatus st = 0;
    std::uint16_t index = 0;
    zfdFormDef* target = FindReferencedForm(&st, f1040, Field(f1040, c.line), &index);
    ASSERT_EQ(st, 0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target, Definition()->Find(c.form));
    ASSERT_EQ(target->Lock(), 0);
    EXPECT_EQ(index, target->FindFieldIndex(zbsId8(c.field)));
    ASSERT_EQ(target->Unlock(), 0);
    EXPECT_EQ(GetFieldDrillInfo(&st, ztfDrill::kLinked, f1040, Field(f1040, c.line), 0), 1);
  }
  // A line without a link has no drill target.
  zbsStatus st = 0;
  EXPECT_EQ(GetFieldDrillInfo(&st, ztfDrill::kLinked, f1040, Field(f1040, "L10"), 0), 0);
}

TEST_F(LibraryBlocks, SupportingDetailsTotalGoesToTheLineTheyItemize) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1 F1040.L6A=1 W2#1.BOX1=30000"));
  ztfForm* f1040 = Form("F1040", 0);
  const std::uint16_t l21 = Field(f1040, "L21");
  zbsStatus st = 0;
  EXPECT_EQ(FindItemizationForm(&st, f1040, l21, 0), Definition()->Find("ITEMI"));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(FindItemizationForm(&st, f1040, Field(f1040, "L7"), 0), nullptr);  // not itemized
  EXPECT_EQ(st, ztf::kNoDetailsAllowed);
  st = 0;
  ztfForm* details = f1040->CreateChildForm(&st, zbsId8("ITEMI"), 0, l21, 0);
  ASSERT_EQ(st, 0);
  ASSERT_NE(details, nullptr);
  forms[{"ITEMI", 0}] = details;
  ASSERT_NO_FATAL_FAILURE(Enter("ITEMI.DESC[1]=Prize ITEMI.AMOUNT[1]=250 ITEMI.DESC[2]=Jury ITEMI.AMOUNT[2]=40"));
  ASSERT_EQ(Drain(), 0);
  Expect("ITEMI.TOTAL=290 F1040.L21=290 F1040.L22=30290");
}

// Entries placed as choice boxes offer their values with the texts shown.
TEST_F(LibraryBlocks, ChoiceBoxEntriesHaveTheirChoiceLists) {
  ztfForm* f1040 = Form("F1040", 0);
  const struct {
    const char* field;
    std::vector<std::string> shown;
  } cases[] = {{"FS",
                {"Single", "Married filing joint return", "Married filing separate return", "Head of household",
                 "Qualifying widow(er) with dependent child"}},
               {"PECYOU", {"Yes", "No"}},
               {"PECSP", {"Yes", "No"}}};
  for (const auto& c : cases) {
    ztfFieldChoiceView view;
    ASSERT_EQ(view.Open(f1040->GetDefinition(), Field(f1040, c.field)), 0);
    ASSERT_EQ(view.GetCount(), c.shown.size()) << c.field;
    for (std::size_t k = 0; k < c.shown.size(); ++k) {
      EXPECT_EQ(view.GetChoices()[k].display, c.shown[k]);
      EXPECT_EQ(view.GetChoices()[k].value, std::to_string(k + 1));
    }
  }
}

// A field the user types into (one that no formula of its form computes,
// supporting details included) is marked as an entry field, attribute
// 0x80, which the status bar's field-kind label and supporting details
// read; a computed field and a table's own field (its place on the page)
// are not. A failure names the field to mark or unmark in its form's
// source.
TEST_F(LibraryBlocks, EveryFieldTheUserTypesIntoIsAnEntryField) {
  zfdFormDefSet* definitions = Definition();
  int entries = 0;
  for (std::uint16_t f = 0; f < definitions->GetFormCount(); ++f) {
    zfdFormDef* definition = definitions->GetForm(f);
    const std::string name = definition->GetName();
    zCalcDefinitionData calc;
    ASSERT_EQ(calc.Load(definition), 0) << name;
    ASSERT_EQ(definition->Lock(), 0);
    for (std::uint16_t n = 1; n <= definition->GetFieldCount(); ++n) {
      const zfdFieldRecordView record = definition->GetFieldView(n);
      ASSERT_TRUE(record.IsPresent());
      bool computed = false;
      for (std::uint16_t i = 1; i <= calc.GetItemCount(); ++i) computed = computed || calc.GetItem(i)->Computes(n);
      std::string key(reinterpret_cast<const char*>(record.GetKeyBytes()), 8);
      key.erase(key.find_last_not_of(' ') + 1);
      const bool place = definition->FindTable(zbsId8(key.c_str())) != 0;
      const bool entry = record.HasOption(zfdFieldOption::kEntryField);
      entries += entry ? 1 : 0;
      EXPECT_EQ(entry, !computed && !place)
          << name << "." << key << (entry ? " is computed or a table's place: no entry attribute 0x80"
                                          : " is typed into: give it attribute 0x80");
    }
    ASSERT_EQ(definition->Unlock(), 0);
  }
  EXPECT_GT(entries, 100);
}

// A box labelled as a ZIP code is a text entry field that carries the ZIP
// code option 0x10000 (its editor refuses letters and tells what is not a
// ZIP code), and no other field carries it. A failure names the field to
// mark or unmark in its form's source.
TEST_F(LibraryBlocks, ZipCodeBoxesAreMarked) {
  zfdFormDefSet* definitions = Definition();
  int boxes = 0;
  for (std::uint16_t f = 0; f < definitions->GetFormCount(); ++f) {
    zfdFormDef* definition = definitions->GetForm(f);
    const std::string name = definition->GetName();
    ASSERT_EQ(definition->Lock(), 0);
    for (std::uint16_t n = 1; n <= definition->GetFieldCount(); ++n) {
      const zfdFieldRecordView record = definition->GetFieldView(n);
      ASSERT_TRUE(record.IsPresent());
      zbsString label;
      const std::string text = definition->GetFieldLabel(n, label) == 0 && label.GetText() ? label.GetText() : "";
      const bool zip = text == "ZIP code" && record.GetValueType() == zfd::kTypeText &&
                       record.HasOption(zfdFieldOption::kEntryField);
      boxes += zip ? 1 : 0;
      EXPECT_EQ(record.TakesZipCode(), zip) << name << " field " << n << " (" << text << ")"
                                            << (zip ? ": give it option 0x10000" : ": not a ZIP code box");
    }
    ASSERT_EQ(definition->Unlock(), 0);
  }
  EXPECT_GE(boxes, 1);
}

// A list that outruns its form's lines is totalled twice: on the form, the
// continued row shows the total of the rows moved to the statement in the
// columns with option 0x200 (the screen and the printed form), and the
// statement ends with the list's total in the columns with option 0x800.
// Both totals are of the same amount columns, so every column carries both
// options or neither, and a table with totals has a total row on its
// statement.
TEST_F(LibraryBlocks, TheFormAndTheStatementTotalTheSameColumns) {
  zfdFormDefSet* definitions = Definition();
  int totalled = 0;
  for (std::uint16_t f = 0; f < definitions->GetFormCount(); ++f) {
    zfdFormDef* definition = definitions->GetForm(f);
    const std::string name = definition->GetName();
    ASSERT_EQ(definition->Lock(), 0);
    for (std::uint16_t t = 1; t <= definition->GetTableDirectory().GetCount(); ++t) {
      const zfdTableRecordView table = definition->GetTableView(t);
      ASSERT_TRUE(table.IsPresent());
      bool anyTotal = false, totalRow = false;
      for (std::uint16_t c = table.GetFirstColumn(); c <= table.GetLastColumn() && c != 0; ++c) {
        const zfdFieldRecordView column = definition->GetFieldView(c);
        ASSERT_TRUE(column.IsPresent());
        EXPECT_EQ(column.ShowsContinuedTotal(), column.HasStatementTotal())
            << name << " column " << c << ": give a totalled column both 0x200 and 0x800";
        anyTotal = anyTotal || column.HasStatementTotal();
        totalRow = totalRow || column.MakesStatementTotalRow();
        totalled += column.HasStatementTotal() ? 1 : 0;
      }
      EXPECT_EQ(totalRow, anyTotal) << name << " table " << t;
    }
    ASSERT_EQ(definition->Unlock(), 0);
  }
  EXPECT_GE(totalled, 10);
}

}  // namespace
