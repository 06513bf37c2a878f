// An import pass over a compiled import-items block: items applied field by
// field, row-wise, with several values and by date range, their problems,
// the removal of an item's links and the target forms within copy limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "returnmodel/import/ztfImportPass.h"
#include "tests/support/compiled_set.h"

namespace {

// Action codes: 'B' 66, 'C' 67, 'D' 68, 'N' 78, 'Q' 81; category 'A' 65;
// type 'M' 77; signs '-' 45, 'R' 82; the qualifier byte 8 is two values.
// Table item 200 splits into group 40, position 5 (the table COLS has 5
// rows); 209 into group 30, position 6, beyond the table.
const char* kLibrary = R"(file "IMPORT.FL1"
  group
    formset FED
      number 1
    end
    block 4410 importitems
      item 100 1 byte6 67 byte9 65 byte12 45 keys MAIN AMT
      item 200 1 byte5 1 byte6 67 byte11 77 byte14 5 keys MAIN COL
      item 209 1 byte5 2 byte6 78 word7 2 byte14 7 keys MAIN COL
      item 300 1 byte6 68 byte14 2 keys MAIN A1
      item 300 2 byte6 68 keys MAIN A2
      item 400 1 byte6 81 byte13 8 keys MAIN Q1 01011998 06301998
      item 400 2 byte6 81 keys MAIN Q2
      item 400 3 byte6 81 keys MAIN Q3 07011998 12311998
      item 400 4 byte6 81 keys MAIN Q4
      item 400 6 byte6 81 keys MAIN Q6
      item 500 1 byte6 66 byte12 82 keys MAIN B1
      item 500 2 byte6 66 keys MAIN B2
      item 600 1 byte6 90 keys MAIN Z
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field AMT type 10
      field COL type 10 attr 0x40
    end
    block 2000 tables
      table COLS first 2 last 2 word12 5
    end
  end
  group
    form W2
      set FED 1
      number 2
      kind 2
      maxcopies 3
      title "Wages"
    end
    block 1900 fields
      field AMT type 10
    end
  end
  group
    form DETAILS
      set FED 1
      number 3
      kind 4
      text 11 "MAIN"
    end
    block 1900 fields
      field AMT type 10
    end
  end
  group
    form W2DET
      set FED 1
      number 4
      kind 4
      text 11 "W2"
    end
    block 1900 fields
      field AMT type 10
    end
  end
end
)";

class RecordingLinks : public ztfImportLinkList {
 public:
  zbsStatus AddEntry(const ztfImportLinkEntry& entry) override {
    char field[9];
    std::string text = std::string(entry.field.GetText(field)) + "=" + entry.value;
    if (entry.row != 0) text += "@" + std::to_string(entry.row) + "/" + entry.target;
    if (entry.changeFlag) text += " C";
    added.push_back(text);
    return refuse ? ztf::kImportLinkRefused : zbsStatus{0};
  }
  zbsStatus RemoveLinks(std::uint16_t item, const zbsId8&, const zbsId8& field) override {
    char text[9];
    removed.push_back(std::to_string(item) + ":" + field.GetText(text));
    return 0;
  }
  std::vector<std::string> added, removed;
  bool refuse = false;
};

// The import code's link context: which forms belong to the link's source,
// as the test sets them; a form made for the link becomes linked to it.
class FakeContext : public ztfImportLinkContext {
 public:
  bool IsLinkedToSource(ztfFormBase* form) override { return Has(linked, form); }
  bool MatchesSource(ztfFormBase* form) override { return Has(matching, form); }
  bool IsFormForRecord(ztfFormBase* form) override { return Has(forRecord, form); }
  zbsStatus Process(ztfFormBase* form, bool second) override {
    processed.push_back({form, second});
    return processStatus;
  }
  zbsStatus LinkNewForm(ztfFormBase* form, std::uint16_t mask) override {
    masks.push_back(mask);
    if (linkStatus == 0) linked.push_back(form);
    return linkStatus;
  }
  std::uint16_t GetRequestedCopies() const override { return requested; }

  std::vector<ztfFormBase*> linked, matching, forRecord;
  std::vector<std::pair<ztfFormBase*, bool>> processed;
  std::vector<std::uint16_t> masks;
  zbsStatus processStatus = 0;
  zbsStatus linkStatus = 0;
  std::uint16_t requested = 0;

 private:
  static bool Has(const std::vector<ztfFormBase*>& forms, ztfFormBase* form) {
    return std::find(forms.begin(), forms.end(), form) != forms.end();
  }
};

// The import code supplies the per-form work; these tests need none.
class Pass : public ztfImportPass {
 public:
  using ztfImportPass::ztfImportPass;

 protected:
  zbsStatus ProcessFields(ztfFormBase*, std::uint16_t) override { return 0; }
  bool HoldsImportedData(ztfFormBase*) override { return false; }
};

class ImportPassTest : public CompiledSetTest {
 protected:
  void SetUp() override { OpenSet(kLibrary, "FED"); }
  static std::vector<ztfImportSourceRecord> Records(std::vector<std::vector<std::string>> values) {
    std::vector<ztfImportSourceRecord> records;
    for (auto& v : values) records.push_back(ztfImportSourceRecord{v, "", ""});
    return records;
  }
  std::vector<std::string> Problems(const ztfImportPass& pass) {
    std::vector<std::string> out;
    for (const auto& p : pass.GetProblems()) out.push_back(std::to_string(p.item) + ":" + std::to_string(p.status));
    return out;
  }
  RecordingLinks links;
};

TEST_F(ImportPassTest, ItemRulesFromTheBlock) {
  Pass pass(set, 2 | 8);
  EXPECT_EQ(pass.GetMask(), 0x80);
  EXPECT_EQ(pass.GetCategory(100), 2);
  EXPECT_EQ(pass.GetCategory(300), 0);
  EXPECT_TRUE(pass.IsTableItem(200));
  EXPECT_FALSE(pass.IsTableItem(100));
  EXPECT_FALSE(pass.IsTableItem(999));
}

TEST_F(ImportPassTest, AppliesItemsByTheirActionCodes) {
  Pass pass(set, 1);
  // Field by field, with the sign rule.
  ASSERT_EQ(pass.ApplyItem(100, Records({{"12"}, {"-3"}}), 1, links), 0);
  // Row-wise, with the 'C' flag: type 'M' keeps every record on the item's
  // position.
  ASSERT_EQ(pass.ApplyItem(200, Records({{"5"}, {"6"}}), 1, links), 0);
  // A position beyond the table's rows is not a row: the records fill rows
  // from the item's starting row; 'N' gives no 'C' flag.
  ASSERT_EQ(pass.ApplyItem(209, Records({{"5"}, {"6"}}), 1, links), 0);
  // Several values: one per column, a record of another size is a problem.
  ASSERT_EQ(pass.ApplyItem(300, Records({{"1", "2"}, {"9", "8", "7"}}), 1, links), 0);
  // By date range; one value goes to record 6.
  ASSERT_EQ(pass.ApplyItem(400, Records({{"08/15/1998", "70"}, {"01011999", "1"}, {"4"}}), 1, links), 0);
  // 'B' takes its second record when the flag is 0; 'R' flips the sign.
  ASSERT_EQ(pass.ApplyItem(500, Records({{"8"}}), 1, links), 0);
  ASSERT_EQ(pass.ApplyItem(500, Records({{"8"}}), 0, links), 0);
  // An unknown action does nothing; a missing item is a problem.
  ASSERT_EQ(pass.ApplyItem(600, Records({{"8"}}), 1, links), 0);
  ASSERT_EQ(pass.ApplyItem(700, Records({{"8"}}), 1, links), 0);
  EXPECT_EQ(links.added, (std::vector<std::string>{"AMT=-12", "AMT=-3", "COL=5@5/40 C", "COL=6@5/40 C", "COL=5@2/30",
                                                   "COL=6@3/30", "A1=1", "A2=2",
                                                   "Q3=08/15/1998", "Q4=70", "Q6=4", "B1=-8", "B2=8"}));
  EXPECT_EQ(Problems(pass), (std::vector<std::string>{"300:10351", "400:10352", "700:10350"}));

  // A refused link is a problem of the item.
  links.refuse = true;
  ASSERT_EQ(pass.ApplyItem(100, Records({{"1"}}), 1, links), 0);
  EXPECT_EQ(Problems(pass).back(), "100:10353");
}

TEST_F(ImportPassTest, EachRecordIsOneLinkAndItsNameFillsAMissingFirstValue) {
  class Bracketing : public RecordingLinks {
   public:
    zbsStatus BeginRecord(const ztfImportSourceRecord& record) override {
      added.push_back("[" + record.key);
      return 0;
    }
    zbsStatus EndRecord() override {
      added.push_back("]");
      return 0;
    }
  } bracketing;
  Pass pass(set, 1);
  std::vector<ztfImportSourceRecord> records = {{{"5"}, "2", "Bank"}, {{"1", "2"}, "", "Kept out"}};
  ASSERT_EQ(pass.ApplyItem(300, records, 1, bracketing), 0);
  EXPECT_EQ(bracketing.added, (std::vector<std::string>{"[2", "A1=Bank", "A2=5", "]", "[", "A1=1", "A2=2", "]"}));
  EXPECT_TRUE(pass.GetProblems().empty());
}

TEST_F(ImportPassTest, RemovesTheLinksOfAnItem) {
  Pass pass(set, 1);
  ASSERT_EQ(pass.RemoveItem(300, links), 0);
  EXPECT_EQ(links.removed, (std::vector<std::string>{"300:A1", "300:A2"}));
  ASSERT_EQ(pass.RemoveItem(999, links), 0);
  EXPECT_EQ(Problems(pass), std::vector<std::string>{"999:10350"});
}

TEST_F(ImportPassTest, TargetFormsWithinCopyLimits) {
  Pass pass(set, 1);
  FakeContext context;
  zbsStatus st = 0;
  ztfForm* main = pass.FindOrCreateForm(&st, context, zbsId8("MAIN"));
  ASSERT_EQ(st, 0);
  EXPECT_EQ(context.GetForm(), main);
  EXPECT_EQ(pass.FindOrCreateForm(&st, context, zbsId8("MAIN")), main);  // one copy of a single form
  ztfForm* details = pass.FindOrCreateForm(&st, context, zbsId8("DETAILS"));
  ASSERT_EQ(st, 0);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->GetParent(), main);
  EXPECT_EQ(context.GetForm(), details);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(pass.FindOrCreateForm(&st, context, zbsId8("W2")), nullptr);
    ASSERT_EQ(st, 0);
  }
  // Every form made was linked to the source with the pass's mask.
  EXPECT_EQ(context.masks, std::vector<std::uint16_t>(4, 0x20));
  // Three copies and a limit of 3: no fourth.
  EXPECT_EQ(pass.FindOrCreateForm(&st, context, zbsId8("W2")), nullptr);
  EXPECT_EQ(st, ztf::kImportCopyLimit);
  st = 0;
  EXPECT_EQ(pass.FindOrCreateForm(&st, context, zbsId8("NOPE")), nullptr);
  EXPECT_EQ(st, zfd::kFormNotFound);

  // Without the limit check a copy is made anyway (the import asked for it).
  st = 0;
  EXPECT_NE(pass.CreateForm(&st, context, zbsId8("W2"), ztfImportCopyLimit::kNone), nullptr);
  EXPECT_EQ(pass.CreateForm(&st, context, zbsId8("NOPE"), ztfImportCopyLimit::kNone), nullptr);
  EXPECT_EQ(st, ztf::kImportCopyLimit);
  // The requested-copies check compares the copies the import asks for.
  st = 0;
  context.requested = 2;
  EXPECT_NE(pass.CreateForm(&st, context, zbsId8("W2"), ztfImportCopyLimit::kRequestedCopies), nullptr);
  context.requested = 3;
  EXPECT_EQ(pass.CreateForm(&st, context, zbsId8("W2"), ztfImportCopyLimit::kRequestedCopies), nullptr);
  EXPECT_EQ(st, ztf::kImportCopyLimit);
  // A form whose link fails does not stay behind.
  st = 0;
  context.linkStatus = zbs::kNoMemory;
  const std::uint16_t forms = set->GetFormCount();
  EXPECT_EQ(pass.CreateForm(&st, context, zbsId8("W2"), ztfImportCopyLimit::kNone), nullptr);
  EXPECT_EQ(st, zbs::kNoMemory);
  EXPECT_EQ(set->GetFormCount(), forms);
}

TEST_F(ImportPassTest, AttachedFormReusesTheParentOfItsSource) {
  Pass pass(set, 8);
  zbsStatus st = 0;
  FakeContext source;
  ztfForm* first = pass.FindOrCreateForm(&st, source, zbsId8("W2DET"));
  ASSERT_EQ(st, 0);
  ASSERT_NE(first, nullptr);
  ztfFormBase* parent = first->GetParent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(source.linked, std::vector<ztfFormBase*>{parent});
  EXPECT_EQ(source.masks, std::vector<std::uint16_t>{0x200});
  // The same source again: its linked parent and the form under it.
  EXPECT_EQ(pass.FindOrCreateForm(&st, source, zbsId8("W2DET")), first);
  EXPECT_EQ(source.masks.size(), 1u);

  // Another source gets a parent copy of its own.
  FakeContext other;
  ztfForm* second = pass.FindOrCreateForm(&st, other, zbsId8("W2DET"));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetParent(), parent);
  // A copy whose data matches is taken when none is linked; a linked copy
  // comes before a matching one.
  FakeContext matching;
  matching.matching = {parent};
  EXPECT_EQ(pass.FindOrCreateForm(&st, matching, zbsId8("W2DET")), first);
  EXPECT_TRUE(matching.masks.empty());
  matching.linked = {second->GetParent()};
  EXPECT_EQ(pass.FindOrCreateForm(&st, matching, zbsId8("W2DET")), second);
  EXPECT_EQ(st, 0);

  // No copy of the source and the limit reached: nothing is made.
  ASSERT_NE(Make("W2", 3), nullptr);
  FakeContext late;
  EXPECT_EQ(pass.FindOrCreateForm(&st, late, zbsId8("W2DET")), nullptr);
  EXPECT_EQ(st, ztf::kImportCopyLimit);
}

TEST_F(ImportPassTest, LinkContextLookupsAndApplying) {
  Pass pass(set, 1);
  ztfForm* a = Make("W2", 1);
  ztfForm* b = Make("W2", 2);
  ztfForm* c = Make("W2", 3);
  FakeContext context;
  zbsStatus st = 0;
  EXPECT_FALSE(pass.FindLinkedForm(&st, context, zbsId8("W2")));
  EXPECT_EQ(context.GetForm(), nullptr);
  context.linked = {c};
  context.matching = {b, c};
  context.forRecord = {a, c};
  EXPECT_TRUE(pass.FindLinkedForm(&st, context, zbsId8("W2")));
  EXPECT_EQ(context.GetForm(), c);
  EXPECT_TRUE(pass.FindMatchingForm(&st, context, zbsId8("W2")));
  EXPECT_EQ(context.GetForm(), b);
  EXPECT_TRUE(pass.FindFormForRecord(&st, context, zbsId8("W2")));
  EXPECT_EQ(context.GetForm(), a);
  EXPECT_FALSE(pass.FindMatchingForm(&st, context, zbsId8("MAIN")));
  EXPECT_FALSE(pass.FindFormByName(&st, context, zbsId8("MAIN")));
  ASSERT_NE(Make("MAIN", 0), nullptr);
  EXPECT_TRUE(pass.FindFormByName(&st, context, zbsId8("MAIN")));
  EXPECT_EQ(context.GetForm()->GetNameKey(), zbsId8("MAIN"));
  EXPECT_EQ(st, 0);

  // The context's target is looked up and written in the manner asked.
  context.SetTarget(zbsId8("W2"), 2);
  EXPECT_TRUE(pass.ApplyToContext(&st, context, true));
  context.SetTarget(zbsId8("W2"), ztfImportLinkContext::kAnyCopy);
  context.processStatus = ztf::kImportLinkRefused;
  EXPECT_TRUE(pass.ApplyToContext(&st, context, false));
  EXPECT_EQ(st, ztf::kImportLinkRefused);
  EXPECT_EQ(context.processed, (std::vector<std::pair<ztfFormBase*, bool>>{{b, true}, {a, false}}));
  // A set status does nothing; a missing target is not written.
  EXPECT_FALSE(pass.ApplyToContext(&st, context, false));
  EXPECT_FALSE(pass.FindLinkedForm(&st, context, zbsId8("W2")));
  st = 0;
  context.SetTarget(zbsId8("W2"), 7);
  EXPECT_FALSE(pass.ApplyToContext(&st, context, false));
  EXPECT_EQ(context.processed.size(), 2u);
  EXPECT_EQ(st, 0);
}

TEST_F(ImportPassTest, TableRowsOfAField) {
  Pass pass(set, 1);
  zbsStatus st = 0;
  EXPECT_EQ(pass.GetTableRows(&st, zbsId8("MAIN"), zbsId8("COL")), 5);
  EXPECT_EQ(pass.GetTableRows(&st, zbsId8("MAIN"), zbsId8("AMT")), 0);  // in no table
  EXPECT_EQ(st, 0);
  EXPECT_EQ(pass.GetTableRows(&st, zbsId8("MAIN"), zbsId8("NOKEY")), 0);
  EXPECT_EQ(st, zfd::kFieldNotFound);
  st = 0;
  EXPECT_EQ(pass.GetTableRows(&st, zbsId8("NOPE"), zbsId8("COL")), 0);
  EXPECT_EQ(st, zfd::kFormNotFound);
}

TEST_F(ImportPassTest, LookupsByFormName) {
  Pass pass(set, 1);
  zbsString title;
  ASSERT_EQ(pass.GetDefinitionTitle(zbsId8("W2"), title), 0);
  EXPECT_STREQ(title.GetText(), "Wages");
  EXPECT_EQ(pass.GetDefinitionTitle(zbsId8("NOPE"), title), zfd::kFormNotFound);
  EXPECT_TRUE(pass.IsTopLevelForm(zbsId8("MAIN")));
  EXPECT_FALSE(pass.IsTopLevelForm(zbsId8("W2")));
  EXPECT_FALSE(pass.IsTopLevelForm(zbsId8("DETAILS")));
  EXPECT_EQ(pass.FindFormByName(zbsId8("MAIN")), nullptr);
  ztfForm* main = Make("MAIN", 0);
  EXPECT_EQ(pass.FindFormByName(zbsId8("MAIN")), main);
}

}  // namespace
