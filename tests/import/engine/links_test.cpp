// Imported-data links written into a return of the default form library:
// an itemized line, a table row found by its text, a copy named by its
// number, a statement link, refilled entries, a detail form without a free
// line, and the descriptions of import errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formlib/status.h"
#include "foundation/zbsString.h"
#include "import/engine/status.h"
#include "import/engine/zimLinkApplier.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "tests/support/compiled_library.h"
#include "tests/support/library_return.h"
#include "tests/support/product_texts.h"

namespace {

// Expected descriptions are put together from the product's own strings by number, so the tests do
// not hold their wording. A string that does not load is reported with its number, and the test
// runs on.
std::string Product(std::uint16_t id) {
  zbsString text;
  EXPECT_EQ(ztfLoadProductString(id, text), 0) << id;
  return text.GetText();
}

// Each test opens a return of its own, makes the forms it needs with Make, writes them through
// links built by Link and reads the result back with Text.
class LinksTest : public LibraryReturnTest {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests use `set` without
  // checking it.
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_NO_FATAL_FAILURE(OpenReturn(CALVARIN_DEFAULT_LIBRARY, "links"));
  }
  // The checks here are EXPECT, not ASSERT, because ASSERT can only be used in a function that
  // returns void. A failed creation is therefore reported, and the caller still goes on with the
  // pointer.
  ztfForm* Make(const char* name, std::uint16_t copy) {
    zbsStatus st = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name), copy, 0));
    EXPECT_EQ(st, 0) << name;
    return form;
  }
  // Gives "" both for a field without an entry and for an entry with an empty value, so a test
  // that expects "" cannot tell the two apart. Row 0 is for fields outside a table; table rows
  // count from 1.
  static std::string Text(ztfForm* form, const char* key, std::uint16_t row = 0) {
    zbsStatus st = 0;
    const std::uint16_t field = form->FindFieldNumber(zbsId8(key), &st);
    EXPECT_EQ(form->Lock(), 0);
    // The entry is used only between Lock and Unlock. Its text is formatted into a local string
    // first, and after Unlock the pointer is only compared with null.
    const ztfField* entry = form->GetField(&st, field, row, false);
    zbsString text;
    if (entry != nullptr) {
      EXPECT_EQ(entry->GetValue().Format(text, 3), 0);
    }
    EXPECT_EQ(form->Unlock(), 0);
    return entry != nullptr ? text.GetText() : "";
  }
  // Static, so that the captureless lambdas in the case tables can call it. Copy selector and
  // statement mark keep their defaults; a test that needs others sets them on the returned link.
  static zimLinkSet Link(const char* form, std::vector<zimLinkEntry> entries, std::uint8_t options = 0) {
    zimLinkSet link;
    link.form = zbsId8(form);
    link.options = options;
    // Entries are added between BeginRefill and EndRefill, since EndRefill settles how many
    // entries the list holds.
    link.entries.BeginRefill();
    for (const zimLinkEntry& entry : entries) EXPECT_EQ(link.entries.AddEntry(entry.field, entry.row, entry.text), 0);
    link.entries.EndRefill();
    return link;
  }

  // As a member it is built before SetUp and lives until the test is over, so the product strings
  // can be read throughout.
  testsupport::ProductTexts texts{CALVARIN_PRODUCT_RES};
};

// All cases write into the same return, one after another, and the later ones count on the rows
// that the set-up and the earlier cases left. A new case must not fill SCHB row 4 ahead of the
// row-addressed one.
TEST_F(LinksTest, WritesEachKindOfLink) {
  ztfForm* scha = Make("SCHA", 0);
  ztfForm* schb = Make("SCHB", 0);
  ztfForm* f1040 = Make("F1040", 0);
  ztfForm* w2a = Make("W2", 1);
  ztfForm* w2b = Make("W2", 2);
  // The line needs a value before the first case runs: only a second value itemizes it. This one
  // is written with 0x21, where the other set-up writes pass 1.
  ASSERT_EQ(zimLinkTarget(scha).SetFieldText(zbsId8("L5"), 0, 0x21, "300"), 0);
  // Rows 1, 2 and 3 get the payers A, B and C, which makes row 4 the first free one.
  for (std::uint16_t row = 1; row <= 3; ++row)
    ASSERT_EQ(zimLinkTarget(schb).SetFieldText(zbsId8("XPAYER"), row, 1, std::string(1, static_cast<char>('A' + row - 1))), 0);
  // An amount in row 1 shows later that neither table link overwrites a row it was not meant for.
  ASSERT_EQ(zimLinkTarget(schb).SetFieldText(zbsId8("XAMOUNT"), 1, 1, "9"), 0);

  // `write` returns the applier's status and `check` looks at the forms afterwards. An ASSERT
  // inside `check` leaves only that lambda, so the remaining cases still run.
  struct Case {
    const char* what;
    std::function<zbsStatus(zimLinkApplier&)> write;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a second value for an imported line itemizes it",
       [](zimLinkApplier& a) {
         zimLinkSet link = Link("SCHA", {{zbsId8("L5"), 0, "200"}});
         return a.ApplyLink(link, false);
       },
       [&] {
         zbsStatus st = 0;
         // The details are a form of their own, found through the line's field number. If the line
         // had stayed a plain value there would be none, and the pointer would be null.
         auto* details = ztfForm::AsForm(scha->FindSupportingDetails(scha->FindFieldNumber(zbsId8("L5"), &st), 0, &st));
         ASSERT_NE(details, nullptr);
         // The value that stood on the line moves to detail row 1 and the new one follows in row
         // 2, so the order of arrival is kept.
         EXPECT_EQ(Text(details, "AMOUNT", 1), "300");
         EXPECT_EQ(Text(details, "AMOUNT", 2), "200");
       }},
      {"a table-row link finds row 3 by its text",
       [](zimLinkApplier& a) {
         // Both entries carry row 0, so the row comes from the payer alone. The lower-case "c"
         // matches the "C" of row 3, which shows that case is ignored, and 75 goes into the same
         // row.
         zimLinkSet link = Link("SCHB", {{zbsId8("XPAYER"), 0, "c"}, {zbsId8("XAMOUNT"), 0, "75"}}, zimLinkSet::kTableRow);
         return a.ApplyLink(link, false);
       },
       [&] {
         EXPECT_EQ(Text(schb, "XAMOUNT", 3), "75");
         EXPECT_EQ(Text(schb, "XAMOUNT", 1), "9");
       }},
      {"a row-addressed link goes on to the first free row",
       [](zimLinkApplier& a) {
         // Both entries name row 1, which holds A and 9. Rows 2 and 3 have payers too, so the pair
         // goes to row 4 and stays together there.
         zimLinkSet link = Link("SCHB", {{zbsId8("XPAYER"), 1, "D"}, {zbsId8("XAMOUNT"), 1, "4"}}, zimLinkSet::kRowAddressed);
         return a.ApplyLink(link, false);
       },
       [&] {
         EXPECT_EQ(Text(schb, "XPAYER", 4), "D");
         EXPECT_EQ(Text(schb, "XAMOUNT", 4), "4");
       }},
      {"copy selector 2 takes the second copy, then a new one",
       [](zimLinkApplier& a) {
         zimLinkSet link = Link("W2", {{zbsId8("BOX1"), 0, "1000"}});
         link.copy.kind = zimCopySelector::kNumber;
         link.copy.number = 2;
         // Copy 2 exists and is filled. The early return keeps a failure here from being hidden by
         // the status of the second call, which asks for copy 3 and has to make it.
         if (zbsStatus s = a.ApplyLinkToCopy(link, "two", false); s != 0) return s;
         link.copy.number = 3;
         return a.ApplyLinkToCopy(link, "three", false);
       },
       [&] {
         EXPECT_EQ(Text(w2b, "BOX1"), "1000");
         // Copy 1 is the first W2 of the set, so an empty box here shows that the number chose the
         // copy and not the order.
         EXPECT_EQ(Text(w2a, "BOX1"), "");
         // The text given to ApplyLinkToCopy stays on the form it wrote as its tag.
         EXPECT_TRUE(zimLinkTarget(w2b).TagMatches("two", 0x20));
         ztfForm* made = ztfForm::AsForm(set->FindForm(zbsId8("W2"), 3));
         ASSERT_NE(made, nullptr);
         EXPECT_EQ(Text(made, "BOX1"), "1000");
       }},
      {"a statement link writes its fields",
       [](zimLinkApplier& a) {
         zimLinkSet link = Link("F1040", {{zbsId8("L11"), 0, "700"}});
         link.statement = true;
         return a.ApplyLink(link, false);
       },
       [&] { EXPECT_EQ(Text(f1040, "L11"), "700"); }},
  };
  // Every case gets a new applier, so a current form or an error from one case cannot reach the
  // next. The error list is checked besides the status, as the applier keeps it separately.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zimLinkApplier applier(set, 1);
    EXPECT_EQ(c.write(applier), 0);
    EXPECT_TRUE(applier.GetErrors().empty());
    c.check();
  }
}

// Value n ends up in detail row n, because the first value moves from the line to row 1 when the
// second arrives. The values 1 to 40 fill rows 1 to 40, and 41 finds no row.
TEST_F(LinksTest, DetailLinesWithoutAFreeRowAreAnImportError) {
  ztfForm* scha = Make("SCHA", 0);
  zimLinkApplier applier(set, 1);
  // A line and its 40 detail lines, then one more value.
  for (int i = 0; i < 41; ++i) {
    zimLinkSet link = Link("SCHA", {{zbsId8("L6"), 0, std::to_string(i + 1)}});
    const zbsStatus status = applier.ApplyLink(link, false);
    if (i < 40) {
      ASSERT_EQ(status, 0) << i;
    } else {
      // EXPECT rather than ASSERT, so the details are still looked at after the refusal.
      EXPECT_EQ(status, zie::kNoDetailRow);
    }
  }
  zbsStatus st = 0;
  auto* details = ztfForm::AsForm(scha->FindSupportingDetails(scha->FindFieldNumber(zbsId8("L6"), &st), 0, &st));
  ASSERT_NE(details, nullptr);
  // Row 40 still holds 40: the refused 41 did not overwrite the last row.
  EXPECT_EQ(Text(details, "AMOUNT", 40), "40");
}

// A business (BUS, several copies) whose depreciation forms (DEPR) are its
// child forms, two at most under each business.
const char kChildLibrary[] = R"(
file "FED/CHILDREN.FL1"
  group
    formset FED
      number 1
      message "Child forms"
    end
    block 7000 texts
      "BUS"
    end
  end
  group
    form BUS
      set FED 1
      number 1
      kind 2
      maxcopies 5
      title "Business"
    end
    block 1900 fields
      field NAME type 7
    end
  end
  group
    form DEPR
      set FED 1
      number 2
      kind 4
      maxcopies 2
      title "Depreciation"
      text 11 "BUS"
    end
    block 1900 fields
      field COST type 10
    end
  end
end
)";

// Takes the helpers of LinksTest but replaces its SetUp without calling it, since that would open
// the default library and not the small one compiled here.
class ChildFormLinksTest : public LinksTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    const std::filesystem::path source = std::filesystem::path(temp.path()) / "compiled";
    // CompileLibrary returns its error text, so an empty string means success and a failure prints
    // the reason.
    ASSERT_EQ(testsupport::CompileLibrary(kChildLibrary, source), "");
    ASSERT_NO_FATAL_FAILURE(OpenReturn(source.c_str(), "children"));
  }
  // The copy number counts within one business: two businesses can each have a DEPR copy 1.
  static zimLinkSet Depreciation(const char* cost, std::uint16_t copy) {
    zimLinkSet link = Link("DEPR", {{zbsId8("COST"), 0, cost}});
    link.copy.kind = zimCopySelector::kNumber;
    link.copy.number = copy;
    return link;
  }
};

// A link into a child form finds its copy among the children of the parent
// the import writes (else the first parent), and makes new copies there.
TEST_F(ChildFormLinksTest, ACopyOfAChildFormIsFoundAndMadeUnderItsParent) {
  // Two businesses are needed to tell "the parent at hand" from "the first parent". The import is
  // placed on the second one, so a link that simply took the first would show.
  ztfForm* first = Make("BUS", 1);
  ztfForm* second = Make("BUS", 2);
  zbsStatus st = 0;
  ztfForm* truck = second->CreateChildForm(&st, zbsId8("DEPR"), 1, 0, 0);
  ASSERT_NE(truck, nullptr);

  zimLinkApplier applier(set, 1);
  // GetCurrent gives a reference that can be assigned, and this sets the parent before any link is
  // applied. Without it the first business would get the copies, as the second applier below
  // shows.
  applier.GetCurrent() = zimLinkTarget(second);
  zimLinkSet link = Depreciation("1200", 1);
  EXPECT_EQ(applier.ApplyLinkToCopy(link, "Truck", false), 0);
  EXPECT_EQ(Text(truck, "COST"), "1200") << "copy 1 under the second business";
  EXPECT_TRUE(zimLinkTarget(truck).TagMatches("Truck", 0x20));
  // The second business has no copy 2 yet, so the link makes it there. The applier is not told the
  // parent again after writing the truck.
  link = Depreciation("800", 2);
  EXPECT_EQ(applier.ApplyLinkToCopy(link, "Van", false), 0);
  ASSERT_EQ(second->GetChildCount(), 2);
  ztfForm* van = ztfForm::AsForm(second->FindChildForm(zbsId8("DEPR"), 2));
  ASSERT_NE(van, nullptr);
  EXPECT_EQ(Text(van, "COST"), "800");
  // DEPR has maxcopies 2, and the second business already has its two. The third is refused and
  // does not spill over to the first business, which still has no child.
  link = Depreciation("500", 3);
  EXPECT_EQ(applier.ApplyLinkToCopy(link, "Car", false), ztf::kImportCopyLimit) << "two under a business at most";
  EXPECT_EQ(first->GetChildCount(), 0);

  // Without a form at hand the first business takes it.
  zimLinkApplier fresh(set, 1);
  // Copy 1 exists under the second business but not under the first. The link makes one under the
  // first, and the truck keeps its 1200.
  link = Depreciation("300", 1);
  EXPECT_EQ(fresh.ApplyLinkToCopy(link, "Boat", false), 0);
  ASSERT_EQ(first->GetChildCount(), 1);
  EXPECT_EQ(Text(ztfForm::AsForm(first->GetChildAt(0)), "COST"), "300");
  EXPECT_EQ(Text(truck, "COST"), "1200");
}

// The second refill starts again at the first entry and replaces field, row and text alike. Of the
// three old entries none may remain: "b" and "c" left behind would be written along with the next
// link.
TEST(LinkEntries, ARefillWithFewerEntriesDropsTheRest) {
  zimLinkEntryList list;
  list.BeginRefill();
  for (const char* text : {"a", "b", "c"}) ASSERT_EQ(list.AddEntry(zbsId8("F"), 0, text), 0);
  list.EndRefill();
  list.BeginRefill();
  ASSERT_EQ(list.AddEntry(zbsId8("G"), 2, "d"), 0);
  list.EndRefill();
  ASSERT_EQ(list.GetStoredCount(), 1u);
  EXPECT_EQ(list.At(0).text, "d");
  EXPECT_EQ(list.At(0).row, 2u);
}

// A description is indented lines joined by the caller's separator and closed by two of them. For
// the first case these are the message, then "(7) Rent, Office", then the values as "12, Oct".
// Without values the third line is left out.
TEST_F(LinksTest, ErrorDescriptions) {
  struct Case {
    zbsStatus status;
    const char* item;
    const char* record;
    std::vector<std::string> values;
    std::string expected;
  };
  const std::string sep = "\n";
  // In the second case product string 2431 stands in for the empty item and record. In the third
  // it stands in for the message of the unknown status 9999, and the percent signs come through
  // unchanged, so the texts are not used as formats.
  const Case cases[] = {
      {zie::kNoDetailRow, "Rent", "Office", {"12", "Oct"},
       "  " + Product(2428) + Product(2439) + sep + "  " + Product(2429) + "(7) Rent, Office" + sep + "  " +
           Product(2430) + "12, Oct" + sep + sep},
      {zfd::kFieldNotFound, "", "", {},
       "  " + Product(2428) + Product(2433) + sep + "  " + Product(2429) + "(7) " + Product(2431) + sep + sep},
      {9999, "%s%n", "100%", {"%d"},
       "  " + Product(2428) + Product(2431) + sep + "  " + Product(2429) + "(7) %s%n, 100%" + sep + "  " +
           Product(2430) + "%d" + sep + sep},
  };
  for (const Case& c : cases) {
    zimImportError error(c.status, 7);
    ASSERT_EQ(error.SetItemText(c.item), 0);
    ASSERT_EQ(error.SetRecordText(c.record), 0);
    for (const std::string& value : c.values) ASSERT_EQ(error.AddValue(value), 0);
    std::string text;
    ASSERT_EQ(error.Describe(sep, &text), 0);
    EXPECT_EQ(text, c.expected);
  }
  // Without the product module's texts there is no description.
  (void)ztfSetProductStrings(nullptr);
  std::string text;
  // This stays at the end, because the expected texts above are loaded from the same product
  // strings that have just been taken away.
  EXPECT_EQ(zimImportError(1, 1).Describe(sep, &text), zie::kTextMissing);
}

}  // namespace
