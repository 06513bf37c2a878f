// Imported-data passes: source masks and walk order, item rules (categories,
// signs, the split of item numbers), the return type of a form set and the
// two walks over its forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "returnmodel/import/ztfImportTarget.h"
#include "tests/support/compiled_set.h"

namespace {

TEST(ImportRules, MasksAndSourceWalk) {
  // Combined sources give one mask rather than several joined: 2 | 8 gives 0x80, 8 | 1 gives 0x200
  // and 1 | 16 gives 0x20, so in these rows 2 wins over 8, 8 over 1 and 1 over 16. No source, or
  // the bit 32, gives 0.
  const struct {
    std::uint8_t sources;
    std::uint16_t mask;
  } rows[] = {{2 | 8, 0x80}, {4, 0x80}, {8 | 1, 0x200}, {1 | 16, 0x20}, {16, 0x400}, {0, 0}, {32, 0}};
  for (const auto& row : rows) EXPECT_EQ(ztfImport::MaskForSources(row.sources), row.mask) << int(row.sources);
  std::vector<int> walk;
  // Positions are bit indexes and the start position is itself examined, so the walk must go on
  // from at + 1 or it would find the same bit again. 2 | 8 | 16 has bits 1, 3 and 4, and -1 ends
  // the loop.
  for (int at = ztfImport::NextSourcePosition(2 | 8 | 16, 0); at >= 0;
       at = ztfImport::NextSourcePosition(2 | 8 | 16, at + 1))
    walk.push_back(at);
  EXPECT_EQ(walk, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(ztfImport::NextSourcePosition(0, 0), -1);
}

TEST(ImportRules, CategoriesSignsAndItemSplits) {
  EXPECT_EQ(ztfImport::CategoryOfCode('A'), 2);
  EXPECT_EQ(ztfImport::CategoryOfCode('C'), 1);
  EXPECT_EQ(ztfImport::CategoryOfCode('P'), 3);
  EXPECT_EQ(ztfImport::CategoryOfCode('x'), 0);

  // '+' drops a minus, '-' sets one without doubling it, 'R' turns the sign round, and an unknown
  // code leaves the text alone.
  const struct {
    char code;
    const char* in;
    const char* out;
  } signs[] = {{'+', "-12.50", "12.50"}, {'+', "7", "7"},  {'-', "7", "-7"},   {'-', "-7", "-7"},
               {'R', "-7", "7"},         {'R', "7", "-7"}, {'?', "-7", "-7"}};
  for (const auto& row : signs) {
    std::string text = row.in;
    ztfImport::AdjustSign(row.code, &text);
    EXPECT_EQ(text, row.out) << row.code << row.in;
  }

  // With columns, the group is (n - 1) / columns + 1 and the position (n - 1) % columns + 1: item
  // 12 in 5 columns is group 3, position 2, while item 10 still ends group 2. With 0 columns the
  // number itself is the group. An item without digits gets group 0, and its text goes into the
  // target.
  const struct {
    const char* item;
    std::uint32_t columns;
    std::uint32_t group, position;
    const char* target;
  } splits[] = {{"12", 5, 3, 2, "3b"}, {"10", 5, 2, 5, "2b"}, {"N-4", 5, 1, 4, "1b"},
                {"12", 0, 12, 0, "12b"}, {"X", 5, 0, 0, "Xb"}};
  for (const auto& row : splits) {
    const ztfImport::ItemSplit split = ztfImport::SplitItemNumber(row.item, row.columns, "b");
    EXPECT_EQ(split.group, row.group) << row.item;
    EXPECT_EQ(split.position, row.position) << row.item;
    EXPECT_EQ(split.target, row.target) << row.item;
  }
}

// The order of the fields matters: the test below stores into FORM0, FORMPF and FORMT by their
// numbers 1, 2 and 3.
const char* kLibrary = R"(file "IMPORT.FL1"
  group
    formset US1120S
      number 1
    end
  end
  group
    formset US990
      number 2
    end
  end
  group
    formset CA540
      number 3
    end
  end
  group
    form FINFOWKS
      set US990 2
      number 1
      kind 1
    end
    block 1900 fields
      field FORM0 type 10
      field FORMPF type 10
      field FORMT type 10
    end
  end
  group
    form MAIN
      set US990 2
      number 2
      kind 1
    end
    block 1900 fields
      field AMT type 10
    end
  end
end
)";

class ImportTargetTest : public CompiledSetTest {};

TEST_F(ImportTargetTest, ReturnTypeFromNameAndWorksheet) {
  OpenSet(kLibrary, "US990");
  std::string type;
  ASSERT_EQ(DetectReturnType(set, &type), 0);
  EXPECT_EQ(type, "990");  // no FINFOWKS yet
  ztfForm* wks = Make("FINFOWKS", 0);
  ASSERT_NE(wks, nullptr);
  ASSERT_EQ(wks->StoreValue(3, "1"), 0);  // FORMT
  ASSERT_EQ(DetectReturnType(set, &type), 0);
  EXPECT_EQ(type, "990T");
  // FORMT keeps its value from the step above, so both fields are set and the changed answer shows
  // which one wins.
  ASSERT_EQ(wks->StoreValue(2, "1"), 0);  // FORMPF comes first
  ASSERT_EQ(DetectReturnType(set, &type), 0);
  EXPECT_EQ(type, "990PF");
  ASSERT_EQ(wks->StoreValue(1, "1"), 0);  // FORM0: a plain 990
  ASSERT_EQ(DetectReturnType(set, &type), 0);
  EXPECT_EQ(type, "990");

  zbsStatus st = 0;
  auto* s1120 = new ztfFormSet(&st, ret, "US1120S");
  auto* state = new ztfFormSet(&st, ret, "CA540");
  ASSERT_EQ(st, 0);
  ASSERT_EQ(DetectReturnType(s1120, &type), 0);
  EXPECT_EQ(type, "1120S");
  // The text still holds "1120S" here, so the empty result shows that it is cleared, with status
  // 0, when the set's name yields no return type.
  ASSERT_EQ(DetectReturnType(state, &type), 0);
  EXPECT_EQ(type, "");
}

class RecordingTarget : public ztfImportTarget {
 public:
  using ztfImportTarget::ztfImportTarget;
  std::vector<std::string> calls;
  // Compared with the number of calls after the new one is recorded, so 0 never fails and 2 fails
  // the second call.
  zbsStatus failAt = 0;

 protected:
  zbsStatus ProcessFields(ztfFormBase* form, std::uint16_t mask) override {
    char name[9];
    calls.push_back(std::string(form->GetNameKey().GetText(name)) + "/" + std::to_string(mask));
    return calls.size() == failAt ? zbsStatus{77} : zbsStatus{0};
  }
  bool HoldsImportedData(ztfFormBase* form) override { return form->GetNameKey() == zbsId8("MAIN"); }
  zbsStatus OnForm(ztfFormBase* form) override {
    char name[9];
    calls.push_back(std::string("on ") + form->GetNameKey().GetText(name));
    return 0;
  }
};

TEST_F(ImportTargetTest, WalksFormsPerSourceAndBackwards) {
  OpenSet(kLibrary, "US990");
  ASSERT_NE(Make("FINFOWKS", 0), nullptr);
  ASSERT_NE(Make("MAIN", 0), nullptr);
  RecordingTarget target(set, 2 | 8);
  EXPECT_EQ(target.GetMask(), 0x80);
  // One full pass over the forms per source, low bit first: source 1 has mask 0x20 (32) and source
  // 8 has 0x200 (512). The mask from the constructor's sources plays no part in these calls.
  ASSERT_EQ(target.RunOnItems(1 | 8), 0);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"FINFOWKS/32", "MAIN/32", "FINFOWKS/512", "MAIN/512"}));
  target.calls.clear();
  target.failAt = 2;
  // The status of the failing hook comes back unchanged and the walk stops there, so the second
  // source is not reached.
  EXPECT_EQ(target.RunOnItems(1 | 8), 77);
  EXPECT_EQ(target.calls.size(), 2u);
  target.calls.clear();
  // FINFOWKS is left out because HoldsImportedData answers false for it.
  ASSERT_EQ(target.RunOnForms(), 0);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"on MAIN"}));
  ASSERT_EQ(target.AddProblem(12, zfd::kNoImportItem), 0);
  ASSERT_EQ(target.GetProblems().size(), 1u);
  EXPECT_EQ(target.GetProblems()[0].item, 12u);
}

}  // namespace
