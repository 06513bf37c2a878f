// Compiled formula blocks read from a compiled fixture: the header and its
// arrays in either byte order, the token reader and the operand lengths of
// plain and form formulas.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdFormulaBlock.h"
#include "formlib/zfdNameListBlock3100.h"
#include "tests/support/library_fixture.h"

namespace {

class Formulas : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override { OpenFixture("formulas.formlib"); }

  struct Step {
    std::uint8_t token;
    std::uint16_t operandOffset;  // from the data start; 0: none
  };
  // Every token from the position to the end token.
  static std::vector<Step> Walk(zfdFormulaBlock& block) {
    std::vector<Step> steps;
    for (int guard = 0; guard < 100; ++guard) {
      std::uint8_t token = 0;
      const std::uint8_t* operand = block.NextToken(&token);
      steps.push_back({token, static_cast<std::uint16_t>(operand ? operand - block.GetData() : 0)});
      if (token == zfdFormulaBlock::kEndToken && operand == nullptr) break;
    }
    return steps;
  }
};

TEST_F(Formulas, HeaderArraysAndTokens) {
  zfdFormFormulaBlock formula(Form("CALC"), 1, false);
  EXPECT_EQ(formula.GetBlockId(), 13000);
  ASSERT_EQ(formula.Open(), 0);
  EXPECT_EQ(formula.GetPosition(), 0);
  EXPECT_EQ(formula.GetByteArrayLength(), 3);
  EXPECT_EQ(formula.GetPairCount(), 2);
  EXPECT_EQ(formula.GetExtraSize(), 1);
  EXPECT_EQ(formula.GetFlagByte(), 0x42);
  EXPECT_EQ(formula.GetArrayByte(2), 9);
  EXPECT_EQ(formula.GetArrayByte(3), 0);
  std::uint16_t first = 0, second = 0;
  formula.GetPair(1, &first, &second);  // bytes 18-21
  EXPECT_EQ(first, 0x0304);
  EXPECT_EQ(second, 0x0506);
  formula.GetPair(2, &first, &second);
  EXPECT_EQ(first + second, 0);
  EXPECT_EQ(formula.GetExtraByte(0), 0x0E);
  EXPECT_EQ(formula.GetEnd(), 23 + 9 + 7 + 5 + 9 + 1);

  formula.Rewind();
  EXPECT_EQ(formula.GetPosition(), 23);
  const std::vector<Step> steps = Walk(formula);
  const std::uint8_t tokens[] = {34, 6, 81, 117, 9, zfdFormulaBlock::kEndToken};
  const std::uint16_t operands[] = {24, 33, 40, 45, 0, 0};
  ASSERT_EQ(steps.size(), 6u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].token, tokens[i]) << i;
    EXPECT_EQ(steps[i].operandOffset, operands[i]) << i;
  }
  EXPECT_EQ(std::memcmp(formula.GetData() + 40, "abc", 4), 0);
  // The last token left the position at the end; the end token repeats.
  EXPECT_EQ(formula.GetPosition(), formula.GetEnd());
  std::uint8_t token = 0;
  EXPECT_EQ(formula.NextToken(&token), nullptr);
  EXPECT_EQ(token, zfdFormulaBlock::kEndToken);

  (void)formula.Close();
  EXPECT_EQ(formula.NextToken(&token), nullptr);
  EXPECT_EQ(token, 0);
  EXPECT_EQ(formula.GetPairCount(), 0);
  EXPECT_EQ(formula.GetFlagByte(), 0);
}

TEST_F(Formulas, OperandSizesByTable) {
  // Tokens whose operand has a fixed size: the plain table, and the form
  // table over it.
  const struct {
    std::uint8_t token;
    std::uint32_t plain;
    std::uint32_t form;
  } sizes[] = {{0, 0, 0},     {1, 2, 2},     {5, 2, 2},      {7, 0, 0},      {21, 0, 0},   {22, 2, 2},
               {23, 0, 0},    {32, 2, 2},    {33, 2, 2},     {36, 0, 0},     {57, 0, 0},   {58, 2, 2},
               {59, 0, 0},    {80, 0, 0},    {82, 4, 4},     {83, 6, 6},     {84, 1, 1},   {85, 1, 1},
               {86, 2, 2},    {90, 2, 2},    {91, 0, 0},     {92, 2, 2},     {93, 0, 0},   {94, 2, 2},
               {95, 2, 2},    {96, 0, 0},    {103, 0, 1},    {104, 0, 2},    {105, 0, 2},  {106, 0, 0},
               {108, 0, 9},   {110, 0, 9},   {111, 0, 0},    {116, 0, 2},    {117, 0, 8},  {118, 0, 2},
               {119, 0, 2},   {131, 0, 3},   {133, 0, 3},    {134, 0, 9},    {135, 0, 9},  {136, 0, 2},
               {137, 0, 2},   {138, 0, 0},   {255, 0, 0}};
  zfdFormulaBlock plain(Form("CALC"), 13000, false);
  zfdFormFormulaBlock form(Form("CALC"), 1, false);
  for (const auto& s : sizes) {
    EXPECT_EQ(plain.GetOperandSize(s.token), s.plain) << int{s.token};
    EXPECT_EQ(form.GetOperandSize(s.token), s.form) << int{s.token};
  }
  // Closed, the counted operands report their length word alone and a text
  // nothing.
  for (std::uint8_t token : {6, 34, 35}) EXPECT_EQ(plain.GetOperandSize(token), 2u) << int{token};
  EXPECT_EQ(plain.GetOperandSize(81), 0u);

  // Read as a plain formula, token 117 has no operand, so its eight bytes
  // read as tokens of their own.
  ASSERT_EQ(plain.Open(), 0);
  plain.Rewind();
  const std::vector<Step> steps = Walk(plain);
  ASSERT_GE(steps.size(), 5u);
  EXPECT_EQ(steps[3].token, 117);
  EXPECT_EQ(steps[3].operandOffset, 0);
  EXPECT_EQ(steps[4].token, 0x11);
}

TEST_F(Formulas, BigEndianHeaderAndStream) {
  zfdFormFormulaBlock formula(Form("CALC"), 2, true);
  ASSERT_EQ(formula.Open(), 0);
  EXPECT_EQ(formula.GetData()[2], 0x00);  // the stream length, big-endian
  EXPECT_EQ(formula.GetData()[3], 0x05);
  EXPECT_EQ(formula.GetEnd(), 15 + 5);
  std::uint16_t first = 0, second = 0;
  formula.GetPair(0, &first, &second);
  EXPECT_EQ(first, 0x0102);
  EXPECT_EQ(second, 0x0304);
  formula.Rewind();
  EXPECT_EQ(formula.GetPosition(), 18);  // an explicit first token
  std::uint8_t token = 0;
  formula.NextToken(&token);
  EXPECT_EQ(token, 7);
  formula.SetPosition(15);
  const std::uint8_t* operand = formula.NextToken(&token);
  ASSERT_NE(operand, nullptr);
  EXPECT_EQ(token, 1);
  EXPECT_EQ(operand[0], 0x12);
  (void)formula.Close();

  // The same bytes read in the other order claim a stream past the block.
  zfdFormFormulaBlock wrongOrder(Form("CALC"), 2, false);
  EXPECT_EQ(wrongOrder.Open(), zbs::kCorrupt);
  EXPECT_FALSE(wrongOrder.IsOpen());
}

TEST_F(Formulas, DamagedBlocksStopSafely) {
  // An operand claiming more than the stream holds ends the formula there.
  zfdFormFormulaBlock runsPast(Form("CALC"), 3, false);
  ASSERT_EQ(runsPast.Open(), 0);
  runsPast.Rewind();
  const std::vector<Step> steps = Walk(runsPast);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].token, 2);
  EXPECT_EQ(steps[1].token, zfdFormulaBlock::kEndToken);
  EXPECT_EQ(runsPast.GetPosition(), runsPast.GetEnd());

  zfdFormFormulaBlock shortBlock(Form("CALC"), 4, false);  // header promises five token bytes
  EXPECT_EQ(shortBlock.Open(), zbs::kCorrupt);
  zfdFormFormulaBlock missing(Form("CALC"), 9, false);
  EXPECT_EQ(missing.Open(), zfd::kNoBlock);
}

TEST_F(Formulas, SourceNamesAndFunctionBlocks) {
  zfdFormDef* calc = Form("CALC");
  zfdNameListBlock3100 names(calc, false);
  const std::uint16_t numbers[] = {10, 20};
  int context = 0;
  zfdCalcFormulaBlock function(calc, &context, nullptr, false);
  EXPECT_EQ(function.GetBlockId(), 13300);
  EXPECT_EQ(function.GetContext(), &context);
  ASSERT_EQ(function.AttachSource(5, calc, &names, numbers, 2), 0);
  EXPECT_EQ(function.GetBlockId(), 13304);
  EXPECT_TRUE(names.IsOpen());
  EXPECT_EQ(function.GetName(1), zbsId8("SCHA"));
  EXPECT_TRUE(function.GetName(2).IsBlank());
  EXPECT_EQ(function.GetNumber(1), 20);
  EXPECT_EQ(function.GetNumber(2), 0);
  ASSERT_EQ(function.Open(), 0);
  function.Rewind();
  std::uint8_t token = 0;
  ASSERT_NE(function.NextToken(&token), nullptr);
  EXPECT_EQ(token, 131);
  EXPECT_EQ(function.GetPosition(), function.GetEnd());
  (void)function.Close();

  // The source is closed only by the view that opened it.
  function.ReleaseSource();
  EXPECT_FALSE(names.IsOpen());
  EXPECT_EQ(function.GetSource(), nullptr);
  ASSERT_EQ(names.Open(), 0);
  {
    zfdFormFormulaBlock formula(calc, 1, false);
    ASSERT_EQ(formula.SetSource(1, calc, &names, numbers, 2), 0);
  }
  EXPECT_TRUE(names.IsOpen());
  (void)names.Close();
}

}  // namespace
