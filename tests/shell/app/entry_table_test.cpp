// The entry table as the program uses it: filled by the review checks of a
// recalculation, emptied as the entries are mended, and its own rules on
// filters, error marks, the extension message and indexes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "shell/app/status.h"
#include "shell/app/ztpEntryTable.h"
#include "tests/shell/app/app_fixture.h"

namespace {

using TextList = std::vector<std::string>;

class EntryTableTest : public DefaultLibraryTest {};

TEST_F(EntryTableTest, ReviewChecksFillTheTableInOrderUntilMended) {
  ztfForm* f1040 = Form("F1040");
  ztfForm* w2 = Form("W2", 1);
  ASSERT_NO_FATAL_FAILURE(Store(f1040, "L6A", "1"));
  ASSERT_NO_FATAL_FAILURE(Store(w2, "BOX1", "20000"));
  ASSERT_NO_FATAL_FAILURE(Store(w2, "BOX2", "-5"));
  ASSERT_NO_FATAL_FAILURE(Drain());

  const TextList before = Texts();
  auto has = [&](const std::string& piece) {
    for (const std::string& t : before)
      if (t.find(piece) != std::string::npos) return true;
    return false;
  };
  ASSERT_GE(before.size(), 4u);
  EXPECT_TRUE(has("needs an entry."));
  EXPECT_TRUE(has("is less than zero."));
  for (const std::string& t : before) EXPECT_NE(t.find(": "), std::string::npos) << t;
  EXPECT_TRUE(table.Contains(f1040, Field(f1040, "FS"), 0));
  EXPECT_TRUE(table.Contains(f1040, Field(f1040, "SSN"), 0));
  EXPECT_TRUE(table.Contains(w2, Field(w2, "EIN"), 0));
  EXPECT_TRUE(table.Contains(w2, Field(w2, "BOX2"), 0));
  EXPECT_TRUE(Marked(w2, "BOX2"));
  // The list keeps the order the entries came in: the program never sorts it.
  std::string first;
  ASSERT_EQ(table.GetText(&first, 0, true), 0);
  EXPECT_EQ(first, before[0]);

  ASSERT_NO_FATAL_FAILURE(Store(f1040, "FS", "1"));
  ASSERT_NO_FATAL_FAILURE(Store(f1040, "SSN", "123456789"));
  ASSERT_NO_FATAL_FAILURE(Store(w2, "EIN", "123456789"));
  ASSERT_NO_FATAL_FAILURE(Store(w2, "BOX2", "5"));
  ASSERT_NO_FATAL_FAILURE(Drain());
  EXPECT_FALSE(table.Contains(f1040, Field(f1040, "FS"), 0));
  EXPECT_FALSE(table.Contains(f1040, Field(f1040, "SSN"), 0));
  EXPECT_FALSE(table.Contains(w2, Field(w2, "EIN"), 0));
  EXPECT_FALSE(table.Contains(w2, Field(w2, "BOX2"), 0));
  EXPECT_FALSE(Marked(w2, "BOX2"));
  EXPECT_LT(table.GetCount(), before.size());
}

// A social security or employer number that does not fit its mask (kept
// from a file or an import: typing cannot make one) is listed as not a valid
// entry and marked, and leaves the list when it is mended; one that fits is
// not listed.
TEST_F(EntryTableTest, AnIdNumberThatDoesNotFitItsMaskIsListed) {
  ztfForm* f1040 = Form("F1040");
  ztfForm* w2 = Form("W2", 1);
  const struct {
    ztfForm* form;
    const char* field;
    const char* stored;
    bool listed;
    const char* mended;
  } cases[] = {
      {w2, "EIN", "abc/def", true, "12-3456789"},
      {f1040, "SSN", "1234567890", true, "123-45-6789"},
      {w2, "SSN", "123-45-678x", true, "123456789"},
      {f1040, "SPSSN", "987-65-4321", false, "987654321"},
  };
  auto listed = [&](ztfForm* form, const char* field) {
    std::string text;
    for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
      zweEntryLocation where;
      if (table.GetEntryInfo(i, &where) != 0 || where.form != form || where.field != Field(form, field)) continue;
      if (table.GetText(&text, i, false) == 0 && text == "is not a valid entry") return true;
    }
    return false;
  };
  for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(Store(c.form, c.field, c.stored));
  ASSERT_NO_FATAL_FAILURE(Drain());
  for (const auto& c : cases) {
    EXPECT_EQ(listed(c.form, c.field), c.listed) << c.field << " " << c.stored;
    if (c.listed) {
      EXPECT_TRUE(Marked(c.form, c.field)) << c.field << " " << c.stored;
    }
  }
  for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(Store(c.form, c.field, c.mended));
  ASSERT_NO_FATAL_FAILURE(Drain());
  for (const auto& c : cases) {
    EXPECT_FALSE(listed(c.form, c.field)) << c.field << " " << c.mended;
  }
}

// Entries added by hand on the return's forms, one rule per row.
TEST_F(EntryTableTest, FiltersMarksExtensionsAndIndexes) {
  ztfForm* f1040 = Form("F1040");
  ztfForm* w2 = Form("W2", 1);
  ASSERT_NO_FATAL_FAILURE(Store(f1040, "L7", "100"));
  ASSERT_NO_FATAL_FAILURE(Store(f1040, "L8A", "100"));
  ASSERT_NO_FATAL_FAILURE(Store(w2, "BOX1", "100"));
  const std::uint16_t l7 = Field(f1040, "L7");
  const std::uint16_t l8a = Field(f1040, "L8A");
  const std::uint16_t box1 = Field(w2, "BOX1");
  auto mark = [&](ztfForm* form, std::uint16_t field) {
    ASSERT_EQ(form->SetEntryFlags(field, 0, 0, zfd::kFlagError, 0, zfd::kFlagError, nullptr), 0);
  };
  mark(f1040, l7);
  mark(f1040, l8a);
  mark(w2, box1);
  ASSERT_EQ(table.AddEntry(5, f1040, l7, 0, 27), 0);
  ASSERT_EQ(table.AddEntry(6, f1040, l8a, 0, 4), 0);
  ASSERT_EQ(table.AddEntry(7, w2, box1, 0, 99, "Check the employer"), 0);

  // Index past the end, own texts and locations.
  zweEntryLocation where;
  EXPECT_EQ(table.GetEntryInfo(3, &where), zta::kNoEntry);
  ASSERT_EQ(table.GetEntryInfo(2, &where), 0);
  EXPECT_EQ(where.form, w2);
  EXPECT_EQ(where.field, box1);
  EXPECT_EQ(where.text, "Check the employer");
  std::string text;
  EXPECT_EQ(table.GetText(&text, 3, true), zbs::kNullItem);
  ASSERT_EQ(table.GetText(&text, 1, false), 0);
  EXPECT_EQ(text, "is less than zero");

  // A filter on another form set hides everything; on the return's, nothing.
  ztfFormSetBase* other = reinterpret_cast<ztfFormSetBase*>(&text);
  EXPECT_EQ(table.SetFilter(other), nullptr);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.GetEntryInfo(0, &where), zta::kNoEntry);
  EXPECT_EQ(table.SetFilter(set), other);
  EXPECT_EQ(table.GetCount(), 3);
  (void)table.SetFilter(nullptr);

  // Removing by field leaves the mark; removing a form's entries clears
  // every one of them, whatever their codes.
  table.RemoveForField(w2, box1, 0);
  EXPECT_TRUE(Marked(w2, "BOX1"));
  EXPECT_EQ(table.RemoveAllForForm(f1040), 0);
  EXPECT_FALSE(Marked(f1040, "L7"));
  EXPECT_FALSE(Marked(f1040, "L8A"));

  // Kind 34 on a form whose definition has flag 4: the extension message,
  // without form and field.
  zfdFormDef* definition = f1040->GetDefinition();
  const std::int32_t flags = definition->GetFlags();
  ASSERT_EQ(table.AddEntry(8, f1040, l7, 0, zbsEntryTable::kOverflowKind), 0);
  ASSERT_EQ(table.GetText(&text, 0, true), 0);
  EXPECT_EQ(text.find("An amount on an extension line"), std::string::npos);
  definition->SetFlags(flags | 4);
  ASSERT_EQ(table.GetText(&text, 0, true), 0);
  definition->SetFlags(flags);
  EXPECT_EQ(text.rfind("An amount on an extension line", 0), 0u) << text;
}

// The alert and the summary of the current document hear of new entries
// and of the end of a run; without a document nothing is asked.
TEST_F(EntryTableTest, AlertsReachTheCurrentDocumentsTargets) {
  struct Alert : zafNamedTarget, ztpEntryTable::AlertTarget {
    Alert() : zafNamedTarget("znvErrorAlert") {}
    zbsStatus ShowAlert(const std::string& text, ztfFormBase*, std::uint16_t kind) override {
      heard.push_back(text + "/" + std::to_string(kind));
      return 1011;
    }
    std::vector<std::string> heard;
  };
  struct Summary : zafNamedTarget, ztpEntryTable::SummaryTarget {
    Summary() : zafNamedTarget("znvErrorSummary") {}
    zbsStatus RefreshList() override {
      ++refreshed;
      return 0;
    }
    int refreshed = 0;
  };
  struct Doc : zafDocument {
    zafTargetList* GetTargets() override { return &targets; }
    bool IsTaxDocument() const override { return true; }
    zafTargetList targets;
  };
  TestApp app;
  ProductTexts moduleTexts;  // the application's environment installed its own (unopened) module
  ztfForm* f1040 = Form("F1040");
  table.SetTextMode(false);
  ASSERT_EQ(table.AddEntry(1, f1040, Field(f1040, "L7"), 0, 4), 0);  // no document: no alert

  auto* doc = new Doc;
  auto* alert = new Alert;
  auto* summary = new Summary;
  ASSERT_EQ(doc->targets.AddTarget(alert), 0);
  ASSERT_EQ(doc->targets.AddTarget(summary), 0);
  ASSERT_EQ(app.AddDocument(doc), 0);
  app.SetCurrentDocument(doc);
  EXPECT_EQ(table.AddEntry(2, f1040, Field(f1040, "L7"), 0, 4), 1011);
  EXPECT_EQ(alert->heard, std::vector<std::string>{"is less than zero/4"});
  table.RunEnded();
  EXPECT_EQ(summary->refreshed, 1);
  EXPECT_TRUE(table.AreAlertsOn());
  table.SetAlertSuspension(1);
  EXPECT_FALSE(table.AreAlertsOn());
}

}  // namespace
