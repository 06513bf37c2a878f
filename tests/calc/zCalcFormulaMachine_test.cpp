// The formula machine over hand-assembled formula blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "calc/valuelib.h"
#include "calc/zCalcFormulaMachine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, static_cast<std::uint16_t>(v));
  Put16(b, static_cast<std::uint16_t>(v >> 16));
}

// A block with the given local types and code; `codeLength` overrides the
// header's length when set.
Bytes Block(const Bytes& localTypes, const Bytes& code, int codeLength = -1) {
  Bytes b;
  const std::uint16_t header = static_cast<std::uint16_t>(11 + localTypes.size());
  Put16(b, header);
  Put16(b, static_cast<std::uint16_t>(codeLength >= 0 ? codeLength : static_cast<int>(code.size())));
  Put16(b, static_cast<std::uint16_t>(localTypes.size()));
  Put16(b, 0);
  b.push_back(1);
  Put16(b, 0);
  b.insert(b.end(), localTypes.begin(), localTypes.end());
  b.insert(b.end(), code.begin(), code.end());
  return b;
}

// Assembles instructions: a number pushes it (opcode 82); others are raw.
struct Code {
  Bytes bytes;
  Code& Op(std::uint8_t op) { bytes.push_back(op); return *this; }
  Code& Op16(std::uint8_t op, std::uint16_t v) { bytes.push_back(op); Put16(bytes, v); return *this; }
  Code& Num(std::uint32_t v) { bytes.push_back(82); Put32(bytes, v); return *this; }
};

class TestMachine : public zCalcFormulaMachine {
 public:
  using zCalcFormulaMachine::zCalcFormulaMachine;
  zbsStatus ExecuteBuiltin(std::uint8_t opcode, const std::uint8_t* operand) override {
    ++builtins;
    if (opcode == 200) return zbs::kNoMemory;  // fatal
    return zCalcFormulaMachine::ExecuteBuiltin(opcode, operand);
  }
  int builtins = 0;
};

struct Outcome {
  zbsStatus status;
  bool hasResult;
  std::uint32_t payload;
};

Outcome RunBlock(const Bytes& block) {
  zbsStatus st = 0;
  TestMachine machine(&st);
  EXPECT_EQ(st, 0);
  zCalcFormulaBytes reader(block);
  machine.Start(&reader, 0, 0);
  Outcome out{machine.RunFormula(), false, 0};
  zfdValueCell* result = reader.TakeResult();
  if (result != nullptr) {
    out.hasResult = true;
    out.payload = result->GetPayload();
    FreeValue(result);
  }
  EXPECT_EQ(zCalcFormulaMachineBase::GetTop(), -1);
  return out;
}

TEST(FormulaMachine, LocalsArithmeticAndResult) {
  // local0 = 5 + 7 * 3; local0 += 1 (opcode 32); result = local0 - 2
  Code c;
  c.Op16(86, 0).Num(5).Num(7).Num(3).Op(11).Op(9).Op(7).Op16(32, 0).Op16(88, 0).Num(2).Op(10).Op(93);
  const Outcome out = RunBlock(Block({10}, c.bytes));
  EXPECT_EQ(out.status, 0);
  ASSERT_TRUE(out.hasResult);
  EXPECT_EQ(out.payload, 25u);
}

TEST(FormulaMachine, JumpsAndTheEndOpcode) {
  const std::uint16_t header = 11;
  // 0: 84 '0'  (false)      -> 2 bytes
  // 2: 3 -> else            -> 3 bytes
  // 5: 82 1, 93, 57         -> 7 bytes
  // 12: else: 82 2, 93      -> 6 bytes
  Code c;
  c.bytes = {84, '0'};
  c.Op16(3, static_cast<std::uint16_t>(header + 12)).Num(1).Op(93).Op(57).Num(2).Op(93);
  Outcome out = RunBlock(Block({}, c.bytes));
  EXPECT_EQ(out.payload, 2u);

  c.bytes[1] = '1';  // true: the then-branch runs and 57 ends the run before the else code
  out = RunBlock(Block({}, c.bytes));
  EXPECT_EQ(out.payload, 1u);

  out = RunBlock(Block({}, {}));
  EXPECT_EQ(out.status, 0);
  EXPECT_FALSE(out.hasResult);
}

TEST(FormulaMachine, ComparisonsWithMissingValues) {
  struct Case {
    bool leftMissing, rightMissing;
    std::uint8_t op;
    bool holds;
  } cases[] = {
      {true, true, 16, true},   {true, true, 18, true},  {true, true, 19, true},
      {true, true, 14, false},  {true, true, 17, false}, {true, false, 16, true},  // missing counts as 0
      {false, true, 15, false},
  };
  for (const Case& k : cases) {
    Code c;
    if (k.leftMissing) c.Op(91); else c.Num(0);
    if (k.rightMissing) c.Op(91); else c.Num(0);
    c.Op(k.op).Op(93);
    const Outcome out = RunBlock(Block({}, c.bytes));
    EXPECT_EQ(out.hasResult, k.holds) << int(k.op) << " " << k.leftMissing << k.rightMissing;
  }
}

TEST(FormulaMachine, FatalStatusesEmptyTheWholeStackOthersAreSkipped) {
  zbsStatus st = 0;
  TestMachine machine(&st);
  // A cell of a calling run below this run.
  ASSERT_EQ(machine.PushValue(NewValue(&st, 9, 10), 1), 0);
  Code c;
  c.Num(4).Op(201).Num(5).Op(200).Num(6);
  zCalcFormulaBytes reader(Block({}, c.bytes));
  machine.Start(&reader, 0, 0);
  EXPECT_EQ(machine.RunFormula(), zbs::kNoMemory);
  EXPECT_EQ(machine.builtins, 2);  // 201 (no such built-in) was skipped
  EXPECT_EQ(zCalcFormulaMachineBase::GetTop(), -1);
}

TEST(FormulaMachine, MalformedBlocksGiveAStatus) {
  Code truncated;
  truncated.Num(1);
  truncated.bytes.pop_back();  // the operand runs past the code
  EXPECT_EQ(RunBlock(Block({}, truncated.bytes)).status, zbs::kCorrupt);
  EXPECT_EQ(RunBlock(Block({}, {91}, 50)).status, zbs::kCorrupt);  // code longer than the block
  Code badJump;
  badJump.Op16(1, 2);  // into the header
  EXPECT_EQ(RunBlock(Block({}, badJump.bytes)).status, zbs::kCorrupt);
  EXPECT_EQ(RunBlock(Bytes{1, 2, 3}).status, zbs::kCorrupt);
}

// Damaged code that hands an operation a list where it wants a value (the
// fuzzer's reproducer: a list of one made by 92, then an addition): the
// list is released with the operand, nothing leaks (the leak checker of the
// sanitizer build watches this).
TEST(FormulaMachine, AListTakenAsAnOperandIsReleased) {
  Code c;
  c.Num(1).Op16(92, 1).Num(2).Op(9).Op(93);
  EXPECT_EQ(RunBlock(Block({}, c.bytes)).status, 0);
  Code both;
  both.Num(1).Op16(92, 1).Num(2).Op16(92, 1).Op(14).Op(93);
  EXPECT_EQ(RunBlock(Block({}, both.bytes)).status, 0);
}

}  // namespace
