// Calculation data compiled from formulas and read back through the
// program's readers: the items, their inputs, targets and other-form inputs,
// the same-form pairs, the referenced forms, the form set's dependency index,
// lookup tables and formula blocks, in either byte order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdCalcItemBlocks.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdFormulaBlock.h"
#include "formlib/zfdKeyedOffsetReader.h"
#include "formlib/zfdNameListBlock3100.h"
#include "library_fixture.h"

namespace {

using fltest::LibraryFolder;

zbsId8 Id(const char* name) { return zbsId8(name); }

std::vector<std::uint16_t> Fields(const zfdItemFieldsRecord& record) {
  std::vector<std::uint16_t> out;
  for (std::uint16_t i = 0; i < record.GetCount(); ++i) out.push_back(record.GetField(i));
  return out;
}

std::vector<std::uint8_t> BlockBytes(zfdFormDefBase* def, std::uint16_t id) {
  zfdDataBlock block(def, id);
  if (block.Open() != 0) return {};
  std::vector<std::uint8_t> out(block.GetData(), block.GetDataEnd());
  block.Close();
  return out;
}

class CalcLanguageLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Build({LibraryFolder::Fixture("calc_language.formlib")});
    zbsStatus status = 0;
    library = folder.Load({""}, &status);
    ASSERT_EQ(status, 0);
    set = library->FindForm("US1040");
    ASSERT_NE(set, nullptr);
    f1040 = set->Find("F1040");
    w2 = set->Find("W2");
    schb = set->Find("SCHB");
    ASSERT_TRUE(f1040 && w2 && schb);
  }

  LibraryFolder folder;
  std::unique_ptr<zfdFormLibrary> library;
  zfdFormDefSet* set = nullptr;
  zfdFormDef* f1040 = nullptr;
  zfdFormDef* w2 = nullptr;
  zfdFormDef* schb = nullptr;
};

// F1040: INCOME stores WAGES (1) from every W2 copy's BOX1 and INTEREST (2)
// from SCHB:TOTINT; TOTALS reads 1 and 2 into TOTAL (3) and TAX (4), reading
// TOTAL back; HALVES reads TOTAL into HALF (6) through a function.
TEST_F(CalcLanguageLibrary, ItemsInputsAndTargetsFollowTheFormulas) {
  zbsStatus status = 0;
  zfdKeyedOffsetReader items(&status, f1040, 2600, false);
  ASSERT_EQ(items.Open2600(), 0);
  ASSERT_EQ(items.GetCount(), 3);
  std::vector<std::string> names;
  std::uint16_t key;
  zfdCountedText name;
  while (items.Next(&key, name)) {
    zbsString text;
    name.AssignTo(text);
    names.push_back(std::to_string(key) + " " + text.GetText());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"1 INCOME", "2 TOTALS", "3 HALVES"}));
  items.Close();

  zfdItemFieldsBlock inputs(f1040, zfdItemFieldsBlock::kInputs), targets(f1040, zfdItemFieldsBlock::kTargets);
  ASSERT_EQ(inputs.Open(), 0);
  ASSERT_EQ(targets.Open(), 0);
  zfdItemFieldsRecord record;
  const std::vector<std::vector<std::uint16_t>> expectedInputs = {{}, {1, 2, 3}, {3}};
  const std::vector<std::vector<std::uint16_t>> expectedTargets = {{1, 2}, {3, 4}, {6}};
  for (std::uint16_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(inputs.Position(n, record), 0);
    EXPECT_EQ(Fields(record), expectedInputs[n - 1u]) << "item " << n;
    ASSERT_EQ(targets.Position(n, record), 0);
    EXPECT_EQ(Fields(record), expectedTargets[n - 1u]) << "item " << n;
  }
  ASSERT_EQ(targets.Position(2, record), 0);
  EXPECT_TRUE(record.Holds(4));
  EXPECT_FALSE(record.Holds(5));
  EXPECT_EQ(inputs.Position(4, record), 200);
  EXPECT_EQ(inputs.Position(0, record), 200);
  EXPECT_FALSE(record.IsBound());
  inputs.Close();
  targets.Close();
}

// Cross-form inputs with copies: INCOME reads SCHB:TOTINT (computed by SCHB's
// item 1) and BOX1 of every W2 (entered, computed by no item).
TEST_F(CalcLanguageLibrary, OtherFormInputsAndTheDependencyIndexMatchAHandWorkedExample) {
  zfdCrossInputBlock cross(f1040);
  ASSERT_EQ(cross.Open(), 0);
  zfdCrossInputRecord record;
  ASSERT_EQ(cross.Position(1, record), 0);
  ASSERT_EQ(record.GetGroupCount(), 2);
  std::uint16_t position = 99;
  ASSERT_TRUE(record.FindForm(Id("SCHB"), &position));
  EXPECT_EQ(position, 0);
  ASSERT_TRUE(record.FindForm(Id("W2"), &position));
  EXPECT_EQ(position, 1);
  EXPECT_FALSE(record.FindForm(Id("F1040"), &position));
  EXPECT_TRUE(record.HasPair(Id("W2"), Id("BOX1")));
  EXPECT_FALSE(record.HasPair(Id("W2"), Id("BOX2")));
  EXPECT_TRUE(record.HasPair(Id("SCHB"), Id("TOTINT")));

  zfdItemFieldsBlock schbTargets(schb, zfdItemFieldsBlock::kTargets), w2Targets(w2, zfdItemFieldsBlock::kTargets);
  ASSERT_EQ(schbTargets.Open(), 0);
  ASSERT_EQ(w2Targets.Open(), 0);
  zfdItemFieldsRecord targets;
  ASSERT_EQ(schbTargets.Position(1, targets), 0);
  schb->Lock();
  EXPECT_TRUE(record.NamesTarget(0, *schb, targets));
  schb->Unlock();
  ASSERT_EQ(w2Targets.Position(1, targets), 0);
  w2->Lock();
  EXPECT_FALSE(record.NamesTarget(1, *w2, targets));  // W2SUM computes SUM, not BOX1
  w2->Unlock();
  ASSERT_EQ(cross.Position(2, record), 0);
  EXPECT_EQ(record.GetGroupCount(), 0);
  cross.Close();
  schbTargets.Close();
  w2Targets.Close();

  // The bytes of INCOME's record: two groups, names padded and sorted.
  const std::vector<std::uint8_t> bytes = BlockBytes(f1040, 2900);
  const std::string schbGroup = std::string("SCHB    ") + '\x01' + '\0' + "TOTINT  ";
  const std::string w2Group = std::string("W2      ") + '\x01' + '\0' + "BOX1    ";
  const std::string first = std::string("\x02\0", 2) + schbGroup + w2Group;
  ASSERT_GE(bytes.size(), 14 + first.size());
  EXPECT_EQ(std::string(bytes.begin() + 14, bytes.begin() + 14 + static_cast<std::ptrdiff_t>(first.size())), first);

  // Same-form pairs: TOTALS after INCOME, HALVES after TOTALS.
  zfdKeyedOffsetReader pairs(f1040);
  ASSERT_EQ(pairs.Open3000(), 0);
  EXPECT_EQ(pairs.GetCount(), 2);
  EXPECT_TRUE(FindKeyValuePair(pairs.GetData(), pairs.GetDataEnd(), 2, 1));
  EXPECT_TRUE(FindKeyValuePair(pairs.GetData(), pairs.GetDataEnd(), 3, 2));
  EXPECT_FALSE(FindKeyValuePair(pairs.GetData(), pairs.GetDataEnd(), 1, 2));
  EXPECT_FALSE(FindKeyValuePair(pairs.GetData(), pairs.GetDataEnd(), 3, 1));
  pairs.Close();

  // Referenced forms, sorted: the form-name operands index this list.
  zfdNameListBlock3100 names(f1040, false);
  ASSERT_EQ(names.Open(), 0);
  ASSERT_EQ(names.GetRecordCount(), 2);
  std::uint16_t index = 99;
  EXPECT_TRUE(names.Find(Id("SCHB"), &index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(names.Find(Id("W2"), &index));
  EXPECT_EQ(index, 1);
  names.Close();

  // The form set's index: F1040's item 1 reads what SCHB's item 1 computes;
  // nothing of W2 is computed by a W2 item that F1040 reads.
  zfdNameIndexBlock3110 index3110(set);
  ASSERT_EQ(index3110.Open(), 0);
  zfdNamedWordListTable table;
  ASSERT_TRUE(index3110.FindList(Id("F1040"), table));
  zfdNamedWordList list;
  ASSERT_TRUE(table.Find(Id("SCHB"), list));
  ASSERT_EQ(list.GetCount(), 1);
  zfdBytePairItem pair;
  list.ResetWalk();
  ASSERT_TRUE(list.Next(pair));
  std::uint8_t a = 0, b = 0;
  pair.GetBytes(&a, &b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(table.Find(Id("W2"), list));
  EXPECT_FALSE(index3110.FindList(Id("W2"), table));
  index3110.Close();
}

TEST_F(CalcLanguageLibrary, FormulaBlocksAndLookupTablesReadThroughTheirReaders) {
  // W2SUM: SUM = BOX1 + BOX2, worked by hand.
  const std::vector<std::uint8_t> w2sum = {0x0B, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           132,  3,    0,    0,    131,  1,    0,    0,    131,  2,    0,
                                           0,    9,    114};
  EXPECT_EQ(BlockBytes(w2, 13000), w2sum);
  // Its inputs, worked by hand: one record of fields 1 and 2.
  EXPECT_EQ(BlockBytes(w2, 2700), (std::vector<std::uint8_t>{1, 0, 1, 0, 6, 0, 2, 0, 1, 0, 2, 0}));

  zfdFormFormulaBlock formula(f1040, 2, false);
  ASSERT_EQ(formula.Open(), 0);
  EXPECT_EQ(formula.GetByteArrayLength(), 1);  // the local T
  EXPECT_EQ(formula.GetArrayByte(0), 10);
  formula.Rewind();
  std::vector<std::uint8_t> tokens;
  std::uint8_t token = 0;
  while (formula.GetPosition() < formula.GetEnd()) {
    formula.NextToken(&token);
    tokens.push_back(token);
  }
  formula.NextToken(&token);
  EXPECT_EQ(token, zfdFormulaBlock::kEndToken);
  EXPECT_EQ(tokens.front(), 86);  // T = ...
  EXPECT_EQ(tokens.back(), 114);  // TAX = lookup(...)
  formula.Close();

  zfdCalcFormulaBlock function(f1040, nullptr, nullptr, false);
  ASSERT_EQ(function.AttachSource(1, f1040, nullptr, nullptr, 0), 0);
  ASSERT_EQ(function.Open(), 0);
  EXPECT_EQ(function.GetFlagByte(), 1);   // delivers a result
  EXPECT_EQ(function.GetExtraSize(), 1);  // one parameter
  EXPECT_EQ(function.GetExtraByte(0), 10);
  function.Close();

  zfdLookupTableBlock lookup(f1040, 1);
  ASSERT_EQ(lookup.Open(), 0);
  EXPECT_EQ(lookup.GetKeyType(), 10);
  EXPECT_EQ(lookup.GetResultType(), 14);
  ASSERT_EQ(lookup.GetRowCount(), 2);
  std::int32_t k = 0, v = 0;
  ASSERT_TRUE(lookup.GetRow(1, &k, &v));
  EXPECT_EQ(k, 10000);
  EXPECT_EQ(v, 150000);  // 1500.00 at scale 2
  EXPECT_FALSE(lookup.GetRow(2, &k, &v));
  lookup.Close();
  zfdLookupTableBlock missing(f1040, 2);
  EXPECT_EQ(missing.Open(), 202);
}

TEST_F(CalcLanguageLibrary, ExclusionsAndAlternativesAreListed) {
  zfdKeyedNameTextBlock3105 exclusions(f1040, false);
  ASSERT_EQ(exclusions.Open(), 0);
  ASSERT_EQ(exclusions.GetRecordCount(), 1);
  zfdKeyedNameText record = exclusions.MakeItem();
  exclusions.GetRecord(0, record);
  ASSERT_TRUE(record.IsBound());
  EXPECT_EQ(record.GetKey(), 3);  // HALVES
  zbsId8 form;
  zfdCountedText item;
  record.GetNameAndText(&form, item);
  EXPECT_EQ(form, Id("W2"));
  zbsString text;
  record.GetText(text);
  EXPECT_STREQ(text.GetText(), "W2SUM");
  exclusions.Close();

  zfdKeyBlock4160 alternatives(f1040);
  ASSERT_EQ(alternatives.Open(), 0);
  alternatives.ResetWalk();
  zbsId8 name;
  std::vector<std::string> names;
  while (alternatives.NextKey(&name)) names.emplace_back(name.GetBytes(), 8);
  EXPECT_EQ(names, (std::vector<std::string>{"F1040A  ", "F1040EZ "}));
  alternatives.Close();
  EXPECT_EQ(BlockBytes(w2, 3105), std::vector<std::uint8_t>{});  // W2 excludes nothing
}

// `calc big` writes the formula headers, 2600 and 3100 big-endian; the
// readers take them in that order.
TEST(CalcLanguage, BigEndianSectionsReadInTheirOrder) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Inline(R"(
file "BIG.FL1"
  group
    formset S
      number 1
    end
  end
  group
    form A
      set S 1
      number 1
    end
    block 1900 fields
      field X type 10
      field Y type 10
    end
    calc big
      item ONE
        Y = X + B:Z
      end
    end
  end
  group
    form B
      set S 1
      number 2
    end
    block 1900 fields
      field Z type 10
    end
  end
end
)")});
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);
  ASSERT_EQ(status, 0);
  zfdFormDef* a = library->FindForm("S")->Find("A");
  ASSERT_NE(a, nullptr);
  const std::vector<std::uint8_t> bytes = BlockBytes(a, 13000);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 0);  // first instruction at 11, big-endian
  EXPECT_EQ(bytes[1], 11);
  zfdFormulaBlock formula(a, 13000, true);
  ASSERT_EQ(formula.Open(), 0);
  formula.Rewind();
  EXPECT_EQ(formula.GetPosition(), 11);
  formula.Close();
  zfdKeyedOffsetReader items(&status, a, 2600, true);
  ASSERT_EQ(items.Open2600(), 0);
  EXPECT_EQ(items.GetCount(), 1);
  items.Close();
  zfdNameListBlock3100 names(a, true);
  ASSERT_EQ(names.Open(), 0);
  EXPECT_TRUE(names.Find(Id("B")));
  names.Close();
}

}  // namespace
