// The calculation engine end to end: the formula machine's instruction
// groups over assembled blocks, and a return over a generated form library
// whose changes ripple through same-form chains, across forms and from every
// copy of a multi-copy form into a total.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "calc/status.h"
#include "calc/valuelib.h"
#include "calc/zCalcBillingClock.h"
#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcFormulaMachine.h"
#include "calc/zCalcFormulaNode.h"
#include "calc/zCalcQueue.h"
#include "calc/zCalcSupport.h"
#include "formlib/zfdValueCell.h"
#include "formula_asm.h"
#include "foundation/clock.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsResourceModule.h"
#include "foundation/zbsStreamReader.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "tests/calc/compiled_return.h"
#include "tests/support/library_return.h"
#include "tests/support/memstream.h"
#include "tools/formlib/compile.h"

namespace {

using calctest::FormulaAsm;
namespace op = zfdop;

// ---------------------------------------------------------------------------
// Instruction groups

std::string RunToText(const FormulaAsm& code, zbsStatus* status) {
  zbsStatus st = 0;
  zCalcFormulaMachine machine(&st);
  EXPECT_EQ(st, 0);
  zCalcFormulaBytes reader(code.Bytes());
  machine.Start(&reader, 0, 0);
  *status = machine.RunFormula();
  // The stack is asked of the class and not of this machine, so one run's leftovers would reach
  // the next. -1 is the empty stack, and it must hold after failed runs as well as good ones.
  EXPECT_EQ(zCalcFormulaMachineBase::GetTop(), -1);
  // Taking the result makes this function its owner, hence the FreeValue below once it has been
  // formatted.
  zfdValueCell* result = reader.TakeResult();
  if (result == nullptr) return "<none>";
  zbsString text;
  (void)result->Format(text, 3);
  FreeValue(result);
  return text.GetText();
}

// The block most cases start from: one variable of type 10 and no arrays. The first list gives the
// variables' types, so {10, 10} in the loop case makes locals 0 and 1; the second pairs a variable
// with its row count, so {0, 3} gives variable 0 three rows.
FormulaAsm Expr() { return FormulaAsm({10}, {}, {}, 1); }

TEST(FormulaMachineGroups, EachGroupComputesItsResult) {
  ASSERT_EQ(RegisterDefaultTextHeap(), zbs::kOk);
  struct Case {
    const char* name;
    FormulaAsm code;
    const char* expected;
  };
  // Operands are pushed in reading order before their instruction, and a case yields text only
  // through kSetResult. The arithmetic case runs 7 - 3 = 4, then 4 * 4 = 16.
  std::vector<Case> cases;
  cases.push_back(
      {"arithmetic", Expr().Num(7).Num(3).Op(op::kSubtract).Num(4).Op(op::kMultiply).Op(op::kSetResult), "16"});
  // Dec(250, 2) is 250 with two decimal places, 2.50, so the half goes up to 3.
  cases.push_back({"round half away", Expr().Dec(250, 2).Op(op::kRound).Op(op::kSetResult), "3"});
  cases.push_back({"min of two", Expr().Num(9).Num(4).Op(op::kMin).Op(op::kSetResult), "4"});
  cases.push_back({"comparison", Expr().Num(2).Num(3).Op(op::kLess).Op(op::kSetResult), "1"});
  // The operand of kConcat is the number of texts it joins.
  cases.push_back({"concatenation", Expr().Text("ab").Text("cd").Op16(op::kConcat, 2).Op(op::kSetResult), "abcd"});
  cases.push_back({"upper", Expr().Text("ab").Op(op::kUpper).Op(op::kSetResult), "AB"});
  // Character positions count from 1: from position 2 of "hello", three characters are "ell".
  cases.push_back({"substring", Expr().Text("hello").Num(2).Num(3).Op(op::kSubstring).Op(op::kSetResult), "ell"});
  // The text searched is pushed before the text sought, and "ll" begins at position 3.
  cases.push_back({"find", Expr().Text("hello").Text("ll").Op(op::kFind).Op(op::kSetResult), "3"});
  cases.push_back(
      {"month of a date", Expr().Text("03/15/1998").Op(op::kToDate).Op(op::kMonth).Op(op::kSetResult), "3"});
  // Membership: three values (entries pushed first, the selector last).
  cases.push_back({"in set",
                   Expr().Num(3).Num(5).Num(9).Num(5).Op16(op::kInSet, 3).Byte(0).Byte(0).Byte(0).Op(op::kSetResult),
                   "1"});
  // After the entry count comes one byte per entry: 0 takes a single value off the stack, 1 takes
  // two as the ends of a range. A miss yields no value at all instead of 0, and it is no error:
  // the status stays 0.
  cases.push_back({"not in set", Expr().Num(3).Num(6).Op16(op::kInSet, 1).Byte(0).Op(op::kSetResult), "<none>"});
  // One entry of the range kind, so 1 and 10 are its ends and 5 is the selector lying between
  // them.
  cases.push_back({"in range", Expr().Num(1).Num(10).Num(5).Op16(op::kInSet, 1).Byte(1).Op(op::kSetResult), "1"});
  {
    // Switch: case 0 is the top of the stack.
    FormulaAsm code = Expr();
    // Labels are made before they are bound, because the switch names targets that come later in
    // the code.
    const int five = code.Label();
    const int seven = code.Label();
    // The two 7s match each other, and 7 goes with the second target; 5 goes with the first.
    code.Num(7).Num(5).Num(7).Op16(op::kSwitch, 2).To(five).To(seven);
    // Reached only if the switch jumps nowhere. The kEnd keeps one branch from running on into the
    // next and replacing its result; the last branch needs none, as the code stops there.
    code.Text("none").Op(op::kSetResult).Op(op::kEnd);
    code.Bind(five).Text("five").Op(op::kSetResult).Op(op::kEnd);
    code.Bind(seven).Text("seven").Op(op::kSetResult);
    cases.push_back({"switch", code, "seven"});
  }
  {
    FormulaAsm code = Expr();
    const int other = code.Label();
    // With a default, one case takes two targets. 4 and 5 differ, and both targets lead to the
    // same label, so "matched" would appear only if the run fell through.
    code.Num(4).Num(5).Op16(op::kSwitchDefault, 1).To(other).To(other);
    code.Text("matched").Op(op::kSetResult).Op(op::kEnd);
    code.Bind(other).Text("default").Op(op::kSetResult);
    cases.push_back({"switch default", code, "default"});
  }
  {
    // A loop over a local counter: 1 + 2 + ... + 5.
    FormulaAsm code({10, 10}, {}, {}, 1);
    // Local 0 is the counter and local 1 the sum. The sum goes 1, 3, 6, 10, 15, and the loop is
    // left when the counter reaches 6.
    const int loop = code.Label();
    const int done = code.Label();
    // An assignment wants the reference to its target pushed first and the value on top of it.
    code.Op16(op::kLocalRef, 0).Num(1).Op(op::kAssign);
    code.Op16(op::kLocalRef, 1).Num(0).Op(op::kAssign);
    // The test stands at the top of the loop, so the jump back must land here and not on the
    // addition.
    code.Bind(loop).Op16(op::kLoadLocal, 0).Num(5).Op(op::kNotGreater).Jump(op::kJumpIfFalse, done);
    // The reference to the sum is pushed beneath both operands, so that after kAdd the stack holds
    // target and value, as kAssign needs.
    code.Op16(op::kLocalRef, 1).Op16(op::kLoadLocal, 1).Op16(op::kLoadLocal, 0).Op(op::kAdd).Op(op::kAssign);
    code.Op16(op::kIncrement, 0).Jump(op::kJump, loop);
    code.Bind(done).Op16(op::kLoadLocal, 1).Op(op::kSetResult);
    cases.push_back({"loop", code, "15"});
  }
  {
    // An array of three rows: rows 1 and 3 set, summed over 1..3.
    FormulaAsm code({10}, {{0, 3}}, {}, 1);
    // The row number is pushed before the row reference is made from it. Rows count from 1; row 2
    // is left unset and adds nothing, so the sum is 20 + 22 = 42.
    code.Num(1).Op16(op::kArrayRowRef, 0).Num(20).Op(op::kAssign);
    code.Num(3).Op16(op::kArrayRowRef, 0).Num(22).Op(op::kAssign);
    code.Num(1).Num(3).Op16(op::kArraySum, 0).Op(op::kSetResult);
    cases.push_back({"array sum", code, "42"});
  }
  {
    FormulaAsm code({10}, {{0, 3}}, {}, 1);
    code.Num(2).Op16(op::kArrayRowRef, 0).Num(8).Op(op::kAssign);
    code.Num(2).Op16(op::kLoadArrayRow, 0).Op(op::kSetResult);
    cases.push_back({"array row", code, "8"});
  }
  // A range running from 3 down to 1 is not turned round: the sum yields no value, with status 0.
  cases.push_back({"array sum backwards",
                   FormulaAsm({10}, {{0, 3}}, {}, 1).Num(3).Num(1).Op16(op::kArraySum, 0).Op(op::kSetResult),
                   "<none>"});
  // A value left on the stack goes when the run ends.
  cases.push_back({"left behind", Expr().Num(1).Num(2).Op(op::kSetResult), "2"});
  // kMakeList turns its two values into one list, so a single discard removes both.
  cases.push_back({"list then discard",
                   Expr().Num(1).Num(2).Op16(op::kMakeList, 2).Op(op::kDiscard).Num(6).Op(op::kSetResult), "6"});

  for (const Case& c : cases) {
    zbsStatus status = 0;
    EXPECT_EQ(RunToText(c.code, &status), c.expected) << c.name;
    EXPECT_EQ(status, 0) << c.name;
  }
}

// Two statuses are told apart here: code that cannot be followed, by a wrong jump target or a cut
// operand, is kCorrupt, while taking too much from the value stack or putting too much on it is
// kCapacity.
TEST(FormulaMachineGroups, BadCodeEndsTheRunWithAStatusAndAnEmptyStack) {
  zbsStatus status = 0;
  // A jump into the header.
  RunToText(Expr().Op16(op::kJump, 2), &status);
  EXPECT_EQ(status, zbs::kCorrupt);
  // An operand running past the end of the code.
  FormulaAsm truncated = Expr().Num(1);
  // The block is lengthened by hand with an instruction and one byte of its operand. Byte 2 of the
  // header is raised by the same two, so the block's own count takes them in and the machine meets
  // the cut operand instead of stopping before it.
  std::vector<std::uint8_t> bytes = truncated.Bytes();
  bytes.push_back(op::kPushNumber);
  bytes.push_back(1);
  bytes[2] = static_cast<std::uint8_t>(bytes[2] + 2);
  // RunToText takes an assembler object, and these bytes were edited after assembly, so the
  // machine is driven directly and the empty stack is checked here.
  zCalcFormulaMachine machine(&status);
  zCalcFormulaBytes reader(bytes);
  machine.Start(&reader, 0, 0);
  EXPECT_EQ(machine.RunFormula(), zbs::kCorrupt);
  EXPECT_EQ(zCalcFormulaMachineBase::GetTop(), -1);
  // Popping more than was pushed.
  RunToText(Expr().Op(op::kAdd), &status);
  EXPECT_EQ(status, zbs::kCapacity);
  // Overflowing the value stack.
  FormulaAsm deep = Expr();
  // The 320 values are pushed without one being taken off. RunToText checks that the failed run
  // still cleared them from the stack.
  for (int i = 0; i < 320; ++i) deep.Num(i);
  RunToText(deep, &status);
  EXPECT_EQ(status, zbs::kCapacity);
}

// A damaged or foreign library cannot make one formula run or hold without
// end: an endless loop, a loop that makes texts, and more
// variables than any formula has stop the run as a library fault, with the
// stack empty.
TEST(FormulaMachineGroups, AFormulaBeyondItsBoundsIsALibraryFault) {
  struct Case {
    const char* name;
    FormulaAsm code;
  };
  std::vector<Case> cases;
  {
    FormulaAsm code = Expr();
    // The jump leads to itself and touches neither stack nor variables, so nothing but a bound on
    // the run itself can end it.
    const int loop = code.Label();
    code.Bind(loop).Jump(op::kJump, loop);
    cases.push_back({"endless loop", code});
  }
  {
    // Texts made and dropped at every turn: what the run made counts.
    FormulaAsm code({zfd::kTypeText}, {}, {}, 0);
    // Local 0 holds 200 characters; a turn joins it to itself, making 400, and drops them at once.
    // What is held at one time stays small, however long the loop goes on.
    const int loop = code.Label();
    code.Op16(op::kLocalRef, 0).Text(std::string(200, 'x').c_str()).Op(op::kAssign);
    code.Bind(loop).Op16(op::kLoadLocal, 0).Op16(op::kLoadLocal, 0).Op16(op::kConcat, 2).Op(op::kDiscard);
    code.Jump(op::kJump, loop);
    cases.push_back({"texts made at every turn", code});
  }
  {
    // Five arrays of 60,000 rows make the 300,000. The code is one push and one result, so the
    // status can come from nothing but the number of variables.
    FormulaAsm code({10, 10, 10, 10, 10}, {{0, 60000}, {1, 60000}, {2, 60000}, {3, 60000}, {4, 60000}}, {}, 1);
    code.Num(1).Op(op::kSetResult);
    cases.push_back({"300,000 variables", code});
  }
  for (const Case& c : cases) {
    zbsStatus status = 0;
    // The returned text is of no interest here, but the call still checks that the stack was left
    // empty.
    RunToText(c.code, &status);
    EXPECT_EQ(status, zcalc::kFormulaBeyondBounds) << c.name;
  }
}

// A text sized by a formula's operand is measured before it is made: a
// width or a growth no value could hold makes nothing (a 39-byte formula
// padding to 2^31-1 took gigabytes), and the run ends as one whose text
// cannot be stored, with the stack empty.
TEST(FormulaMachineGroups, ATextNoValueCouldHoldIsNotMade) {
  struct Case {
    const char* name;
    FormulaAsm code;
  };
  std::vector<Case> cases;
  // Padding takes the text, then the width, then the character to fill with.
  cases.push_back({"pad left to 2^31-1", Expr().Text("x").Num(0x7FFFFFFF).Text("0").Op(op::kPadLeft)});
  cases.push_back({"pad right to 2^31-1", Expr().Text("x").Num(0x7FFFFFFF).Text(" ").Op(op::kPadRight)});
  // Each of 200 characters replaced by 40,000.
  cases.push_back({"replace growing", Expr()
                                          .Text(std::string(200, 'a').c_str())
                                          .Text("a")
                                          .Text(std::string(40000, 'b').c_str())
                                          .Op(op::kReplace)});
  for (Case& c : cases) {
    zbsStatus status = 0;
    c.code.Text("done").Op(op::kSetResult);
    EXPECT_EQ(RunToText(c.code, &status), "<none>") << c.name;
    EXPECT_EQ(status, zfd::kHeapNoRoom) << c.name;
  }
}

// ---------------------------------------------------------------------------
// A return over a generated library

namespace f {
// MAIN
constexpr std::uint16_t kA = 1, kB = 2, kC = 3, kTotal = 5, kLook = 6, kFunc = 7;
// W2
constexpr std::uint16_t kWages = 1, kNet = 2;
// DET, supporting details of MAIN's D
constexpr std::uint16_t kD = 4, kDetAmt = 1, kDetParentA = 2;
// REVIEW
constexpr std::uint16_t kS = 1, kRes = 2, kHours = 3, kIns = 4, kId = 5;
// SCHED (rows 1..150 of AMT and AMT2)
constexpr std::uint16_t kAmt = 1, kAmt2 = 2, kSchedTotal = 3;
}  // namespace f

// Writes an assembled formula as a hex block line. It belongs after Form() and before the "end"
// that closes the form's group.
std::string Block(std::uint16_t id, const FormulaAsm& code) {
  return "    block " + std::to_string(id) + " hex " + code.Hex() + "\n";
}

// Opens a group and writes the form's own entry in it. The "end" written here closes the form but
// not the group, so whoever calls this adds the blocks and then the group's "end". Lines given in
// `extra` must bring their own line breaks.
std::string Form(const char* name, int number, int kind, const char* extra = "") {
  return std::string("  group\n    form ") + name + "\n      set FED 1\n      number " + std::to_string(number) +
         "\n      kind " + std::to_string(kind) + "\n" + extra + "    end\n";
}

// The forms are written in the formula language; BAD is assembled by hand,
// since the compiler refuses what it holds.
std::string LibrarySource() {
  // Fields are numbered by their order in block 1900: MAIN's A is 1, its D is 4, its FUNC is 7.
  // The constants in namespace f repeat these numbers, so moving or inserting a field here means
  // changing them too.
  std::string s;
  s += "file \"ENGINE.FL1\"\n";
  s += "  group\n    formset FED\n      number 1\n    end\n  end\n";

  s += Form("MAIN", 1, 1);
  s += "    block 1900 fields\n      field A type 10\n      field B type 10\n      field C type 10\n"
       "      field D type 10\n      field TOTAL type 10\n      field LOOK type 10\n      field FUNC type 10\n"
       "    end\n";
  // BCALC and CCALC make the chain from A to B to C, TOTALS reaches across to the W2 copies, and
  // LOOKUP reads between the table's rows. CHECKA stores no field; what it leaves is a diagnostic.
  s += R"(    calc
      lookup 1 key whole value whole
        row 0 0
        row 10 500
        row 20 1500
      end
      function TRIPLE returns whole
        param X whole
        return X * 3
      end
      item BCALC
        B = A * 2
      end
      item CCALC
        C = B + 1
      end
      item TOTALS
        TOTAL = sum(W2[*]:NET)
      end
      item LOOKUP
        LOOK = lookup(1, A)
      end
      item FUNCS
        FUNC = TRIPLE(A)
      end
      item CHECKA
        check(3, A, 5)
      end
    end
  end
)";

  s += Form("W2", 2, 2, "      maxcopies 20\n      flags 8\n");
  s += "    block 1900 fields\n      field WAGES type 10\n      field NET type 10\n    end\n";
  s += "    calc\n      item NETCALC\n        NET = WAGES - 100\n      end\n    end\n  end\n";

  // Supporting details of MAIN's D.
  s += Form("DET", 6, 8, "      maxcopies 1\n");
  s += "    block 1900 fields\n      field AMT type 10\n      field PA type 10\n    end\n";
  // The two items run in opposite directions: UP carries AMT up into the parent field the details
  // hang on, and PARENTA brings the parent's A down into PA.
  s += "    calc\n      item UP\n        detailtotal(AMT)\n      end\n"
       "      item PARENTA\n        PA = parent:A\n      end\n    end\n  end\n";

  s += Form("REVIEW", 5, 1);
  s += "    block 1900 fields\n      field S type 10\n      field RES type 10\n      field HRS type 16\n"
       "      field INS type 10\n      field ID type 7\n    end\n";
  // As the cases further down show, check 3 wants a value above its limit, check 9 one between 10
  // and 20 with the upper bound written first, and check 19 anything but 7. Check 7 also hands
  // back its outcome, which RES stores as 1 or 0.
  s += R"(    calc
      item CHECKS
        check(1, S)
        check(3, S, 0)
        check(3, S, 5)
        check(18, S)
        check(9, S, 20, 10)
        check(19, S, 7)
      end
      item NUMBER
        check(14, ID)
        check(15, ID)
      end
      item EQUAL
        RES = check(7, S, 15)
      end
      item HOURS
        HRS = hours()
      end
      item MEMBER
        INS = S in (1, 5..9)
      end
    end
  end
)";

  // TWICE reads W2 copy 1's NET twice through the same path.
  s += Form("PATHS", 7, 1);
  s += "    block 1900 fields\n      field TWICE type 10\n    end\n";
  s += "    calc\n      item TWICE\n        TWICE = W2[1]:NET + W2[1]:NET\n      end\n    end\n  end\n";

  // A table of 150 rows; STOTAL sums AMT; AMT2 doubles each AMT.
  s += Form("SCHED", 3, 1);
  s += "    block 1900 fields\n      field AMT type 10 attr 0x40\n      field AMT2 type 10 attr 0x40\n"
       "      field STOTAL type 10\n    end\n";
  // The table spans fields 1 to 2, which are AMT and AMT2; STOTAL is field 3 and stays outside it.
  s += "    block 2000 tables\n      table LINES first 1 last 2 word12 150 word14 '1'\n    end\n";
  s += "    calc\n      item STOT\n        STOTAL = sum(AMT[1..150])\n      end\n      item DOUBLE\n";
  // DOUBLE is a single item with 150 assignments, so one formula has 150 target rows.
  for (int row = 1; row <= 150; ++row) {
    s += "        AMT2[" + std::to_string(row) + "] = AMT[" + std::to_string(row) + "] * 2\n";
  }
  s += "      end\n    end\n  end\n";

  // LATE asks to be calculated after loading (definition flag 0x20, code 2);
  // EARLY with flag 0x10 (code 1). READER reads both.
  s += Form("LATE", 8, 1, "      flags 32\n");
  s += "    block 1900 fields\n      field X type 10\n      field X2 type 10\n    end\n";
  s += "    calc\n      item XCALC\n        X2 = X + 1\n      end\n    end\n  end\n";
  s += Form("EARLY", 9, 1, "      flags 16\n");
  s += "    block 1900 fields\n      field E type 10\n      field E2 type 10\n    end\n";
  s += "    calc\n      item ECALC\n        E2 = E + 1\n      end\n    end\n  end\n";
  s += Form("READER", 10, 1);
  s += "    block 1900 fields\n      field RX type 10\n      field RE type 10\n      field RZ type 10\n    end\n";
  // The order gives the item numbers: READX is 1, READE is 2, ZERO is 3. ZERO reads neither form,
  // so it must stay out of the queue when LATE or EARLY is loaded.
  s += "    calc\n      item READX\n        RX = LATE:X2\n      end\n      item READE\n        RE = EARLY:E2\n      "
       "end\n"
       "      item ZERO\n        RZ = 0\n      end\n    end\n  end\n";

  // BAD: one formula whose code runs past its block, one that recurses.
  s += Form("BAD", 4, 1);
  s += "    block 1900 fields\n      field X type 10\n      field Y type 10\n    end\n";
  s += "    block 2401 value 13\n";
  s += "    block 2600 offsets\n      entry 1 text \"TRUNC\"\n      entry 2 text \"RECURSE\"\n    end\n";
  s += "    block 2700 table kind 2\n      record word 1 word 1\n      record word 1 word 1\n    end\n";
  s += "    block 13000 hex 0B00050000000000000000 52 01\n";
  s += Block(13001, FormulaAsm().Op16(op::kCallFunction, 1).Op(op::kDiscard));
  // This is function 1, and it calls function 1 again with no condition. The recursion has no end
  // of its own, so the machine's limits have to stop it.
  s += Block(13300, FormulaAsm({}, {}, {}, 1).Op16(op::kCallFunction, 1).Op(op::kSetResult));
  s += "  end\n";
  s += "end\n";
  return s;
}


int g_stopEvery = 0;  // the stop callback says stop on every n-th question
int g_questions = 0;
// The callback takes no arguments, so its settings live in the two globals above, which SetUp
// resets for each test. With g_stopEvery at 7 the questions 7, 14, 21 and so on answer stop; at 0
// the first half of the condition keeps the remainder from being taken by zero.
std::uint16_t StopCallback() {
  ++g_questions;
  return g_stopEvery > 0 && g_questions % g_stopEvery == 0 ? 1 : 0;
}

// A test starts with an open return, a listening queue and no forms of the library made by the
// fixture. Making a form queues work by itself, so tests drain the queue once after Make before
// they count entries or compare results.
class EngineTest : public CompiledReturnTest {
 protected:
  void SetUp() override {
    // LATE and EARLY carry definition flags that also place a form in the
    // shared and linked parts of the form set: the return needs its shared
    // data file.
    ASSERT_NO_FATAL_FAILURE(CompileAndOpen("engine", LibrarySource(), true));
    // The queue is created in CompileAndOpen, so it can be configured only from here on. An ASSERT
    // that fails in there returns from that function alone; the macro around the call is what ends
    // SetUp too.
    queue->SetDiagnostics(&diagnostics);
    queue->SetStopCallback(StopCallback);
    g_stopEvery = 0;
    g_questions = 0;
  }

  // Storing no cell empties the field. That differs from Set with 0, which stores a value: a sum
  // or a check treats the two differently.
  void Clear(ztfForm* form, std::uint16_t field, std::uint16_t row = 0) {
    EXPECT_EQ(form->StoreValue(field, row, nullptr, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }
  // The field's value; -1 when it holds none.
  std::int64_t Get(ztfForm* form, std::uint16_t field, std::uint16_t row = 0) {
    zbsStatus st = 0;
    const ztfField* entry = form->GetField(&st, field, row, false);
    // The payload is unsigned, and the cast to a signed 32-bit number brings negative values back.
    // A stored -1 would look like an empty field, so expected values must stay clear of it.
    return entry != nullptr ? static_cast<std::int32_t>(entry->GetValue().GetPayload()) : -1;
  }

  // The queue holds a pointer to this sink. Members of this class are destroyed before those of
  // the base, which is fine because the base's TearDown has dropped the queue by then.
  RecordedDiagnostics diagnostics;
};

TEST_F(EngineTest, AFieldChangeRipplesThroughTheFormsChainFunctionAndLookup) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(Drain(), 0);
  Set(main, f::kA, 7);
  // One entry for the changed field, though four items read A: BCALC, LOOKUP, FUNCS and CHECKA.
  // CCALC reads only B and follows from BCALC's result.
  EXPECT_EQ(queue->CountPending(nullptr), 1);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, f::kB), 14);
  EXPECT_EQ(Get(main, f::kC), 15);
  EXPECT_EQ(Get(main, f::kFunc), 21);
  EXPECT_EQ(Get(main, f::kLook), 350);  // 7/10 of the way from 0 to 500
  EXPECT_TRUE(diagnostics.entries.empty());
  zbsStatus st = 0;
  // A value stored by a formula carries the calculated flag, which sets it apart from one entered
  // with Set.
  EXPECT_NE(main->GetField(&st, f::kB, 0, false)->GetFlags() & ztfEntryFlag::kCalculated, 0);

  // B becomes 30 and C 31. The key 15 lies halfway between the rows 10 and 20, so the lookup gives
  // halfway between 500 and 1500.
  Set(main, f::kA, 15);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, f::kC), 31);
  EXPECT_EQ(Get(main, f::kLook), 1000);

  // The review check fails below 6 and records code 8 for A.
  Set(main, f::kA, 3);
  ASSERT_EQ(Drain(), 0);
  ASSERT_EQ(diagnostics.entries.size(), 1u);
  EXPECT_EQ(diagnostics.entries[0].code, 8);
  EXPECT_EQ(diagnostics.entries[0].field, f::kA);
  EXPECT_EQ(diagnostics.entries[0].form, main);
  // Passing again drops it when the check's node runs again.
  Set(main, f::kA, 30);
  ASSERT_EQ(Drain(), 0);
  EXPECT_TRUE(diagnostics.entries.empty());
  EXPECT_EQ(Get(main, f::kLook), -1);  // beyond the table

  // An overridden target keeps its value.
  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeInteger, 99, 0);
  ASSERT_EQ(main->StoreValue(f::kB, 0, cell, ztfEntryFlag::kOverride, nullptr, 0, 0xFFFF, 0xFF), 0);
  ASSERT_EQ(Drain(), 0);
  // Without the override B would become 2 here.
  Set(main, f::kA, 1);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, f::kB), 99);
}

TEST_F(EngineTest, EveryCopyOfAMultiCopyFormFeedsTheTotal) {
  ztfForm* main = Make("MAIN", 0);
  std::vector<ztfForm*> w2;
  // Copies of W2 are numbered from 1, while a form with a single copy is made as copy 0.
  for (std::uint16_t copy = 1; copy <= 3; ++copy) w2.push_back(Make("W2", copy));
  ASSERT_EQ(Drain(), 0);
  Set(w2[0], f::kWages, 1000);
  Set(w2[1], f::kWages, 2000);
  Set(w2[2], f::kWages, 3000);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(w2[1], f::kNet), 1900);
  EXPECT_EQ(Get(main, f::kTotal), 900 + 1900 + 2900);

  // One copy changes. The other two keep their NET, and the total is still made from all three:
  // 2500 - 100 = 2400 replaces 1900.
  Set(w2[1], f::kWages, 2500);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, f::kTotal), 900 + 2400 + 2900);

  // A new copy joins the total once it has wages.
  ztfForm* fourth = Make("W2", 4);
  Set(fourth, f::kWages, 600);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, f::kTotal), 900 + 2400 + 2900 + 500);
}

TEST_F(EngineTest, TablesOfMoreThanAHundredRowsSumAndClearTheirTargets) {
  ztfForm* sched = Make("SCHED", 0);
  ASSERT_EQ(Drain(), 0);
  // Three of the 150 rows are filled, two of them beyond row 100. Empty rows add nothing to the
  // sum: 10 + 20 + 30 = 60.
  Set(sched, f::kAmt, 10, 1);
  Set(sched, f::kAmt, 20, 101);
  Set(sched, f::kAmt, 30, 150);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(sched, f::kSchedTotal), 60);
  EXPECT_EQ(Get(sched, f::kAmt2, 101), 40);
  EXPECT_EQ(Get(sched, f::kAmt2, 150), 60);

  Clear(sched, f::kAmt, 101);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(sched, f::kSchedTotal), 40);
  // The target row is emptied along with its source. It neither keeps the earlier 40 nor turns
  // into 0.
  EXPECT_EQ(Get(sched, f::kAmt2, 101), -1);
  EXPECT_EQ(Get(sched, f::kAmt2, 1), 20);
}

TEST_F(EngineTest, StoppedWorkResumesToTheSameResultAsAFullRecalculation) {
  ztfForm* main = Make("MAIN", 0);
  ztfForm* sched = Make("SCHED", 0);
  std::vector<ztfForm*> w2{Make("W2", 1), Make("W2", 2)};
  ASSERT_EQ(Drain(), 0);
  g_stopEvery = 7;  // the user keeps interrupting
  Set(main, f::kA, 12);
  Set(w2[0], f::kWages, 700);
  Set(w2[1], f::kWages, 800);
  // Fills rows 1, 8, 15 up to 148 with their own row number. That is 22 rows, and their sum is 22
  // * (1 + 148) / 2 = 1639; AMT2 in row 148 is 296.
  for (std::uint16_t row = 1; row <= 150; row += 7) Set(sched, f::kAmt, row, row);
  int steps = 0;
  ASSERT_EQ(Drain(&steps), 0);
  // Shows that the callback really was asked; otherwise the equal results below would say nothing
  // about interrupted work.
  EXPECT_GT(g_questions, 0);
  const std::vector<std::int64_t> incremental{Get(main, f::kB),           Get(main, f::kC),
                                              Get(main, f::kTotal),       Get(main, f::kFunc),
                                              Get(sched, f::kSchedTotal), Get(sched, f::kAmt2, 148)};
  EXPECT_EQ(incremental, (std::vector<std::int64_t>{24, 25, 600 + 700, 36, 1639, 296}));

  // A full recalculation of the form set, uninterrupted, changes nothing.
  g_stopEvery = 0;
  // Queues the nodes of the whole form set although no field changed, so the same six values are
  // worked out again without interruption.
  ASSERT_EQ(queue->QueueFormSetNodes(set, 1), 0);
  ASSERT_EQ(Drain(), 0);
  const std::vector<std::int64_t> full{Get(main, f::kB),    Get(main, f::kC),           Get(main, f::kTotal),
                                       Get(main, f::kFunc), Get(sched, f::kSchedTotal), Get(sched, f::kAmt2, 148)};
  EXPECT_EQ(full, incremental);
}

TEST_F(EngineTest, BadCodeAndEndlessRecursionEndTheirItemWithAStatus) {
  ztfForm* bad = Make("BAD", 0);
  ASSERT_NE(bad, nullptr);
  ztfFormBase* done = nullptr;
  std::vector<zbsStatus> statuses;
  // Drain keeps only the last failing status, and here both are wanted, so the queue is stepped by
  // hand. The limit of 20 steps keeps the test from hanging should an item go on being queued.
  for (int i = 0; i < 20 && queue->CountPending(nullptr) != 0; ++i) {
    const zbsStatus status = queue->Calculate(&done, 0, 0);
    if (status != 0) statuses.push_back(status);
  }
  EXPECT_EQ(queue->CountPending(nullptr), 0);
  // Which of the two items runs first does not matter. TRUNC gives kCorrupt for its cut code,
  // RECURSE gives kCapacity for its endless calls, and the expected pair is written in sorted
  // order.
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<zbsStatus>{zbs::kCapacity, zbs::kCorrupt}));
  EXPECT_EQ(zCalcFormulaMachineBase::GetTop(), -1);
}

TEST_F(EngineTest, ReviewChecksRecordTheirDiagnosticCodes) {
  ztfForm* review = Make("REVIEW", 0);
  ASSERT_EQ(Drain(), 0);
  struct Case {
    std::int32_t s;  // -1: no value
    std::vector<std::uint16_t> codes;
    std::int64_t equal;
    std::int64_t member;  // S in (1, 5..9)
  } cases[] = {
      // Checks on a missing value pass, except the presence check.
      {-1, {27}, 1, 0},
      // Code 10 comes from the equality check of RES.
      {0, {6, 8, 13, 10}, 0, 0},
      {7, {13, 23, 10}, 0, 1},
      {101, {22, 13, 10}, 0, 0},
      {100, {13, 10}, 0, 0},
      {15, {}, 1, 0},
      {1, {8, 13, 10}, 0, 1},
  };
  // The cases share one form, so each also shows that the codes of the case before it are dropped.
  // S = 7 passes both check 3 limits, but lies outside 10..20 (13), is the value check 19 refuses
  // (23) and is not 15 (10).
  for (const Case& c : cases) {
    if (c.s < 0) {
      Clear(review, f::kS);
    } else {
      Set(review, f::kS, c.s);
    }
    ASSERT_EQ(Drain(), 0);
    std::vector<std::uint16_t> codes;
    for (const zCalcDiagnostic& d : diagnostics.entries) {
      EXPECT_EQ(d.field, f::kS);
      EXPECT_EQ(d.form, review);
      codes.push_back(d.code);
    }
    // Both lists are sorted because the order in which checks record their codes is not under
    // test.
    std::sort(codes.begin(), codes.end());
    std::vector<std::uint16_t> expected = c.codes;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(codes, expected) << "S = " << c.s;
    EXPECT_EQ(Get(review, f::kRes), c.equal) << "S = " << c.s;
    EXPECT_EQ(Get(review, f::kIns), c.member) << "S = " << c.s;
  }
}

TEST_F(EngineTest, NumberAndDateChecksTakeMasksAndTheProductsWords) {
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  ztfForm* review = Make("REVIEW", 0);
  ASSERT_EQ(Drain(), 0);
  zbsResourceModule product;
  zbsPath path;
  ASSERT_EQ(path.SetPath(ENV_PRODUCT_MODULE), 0);
  ASSERT_EQ(product.Open(path), 0);
  // The module set here is a local of this test. The one in force before is kept and put back at
  // the end, so that no pointer to `product` stays behind.
  const zbsResourceModule* before = ztfSetProductStrings(&product);
  // Nine digits pass check 14 bare or grouped 3-2-4 with dashes or slashes; 12-345-6789 has nine
  // digits but the wrong grouping. For the words, case and outer blanks do not count, and a word
  // passes only the check it belongs to: "none" is good for 14 but not for 15.
  struct Case {
    const char* text;
    bool number;  // check 14 passes
    bool date;    // check 15 passes
  } const cases[] = {
      {"123456789", true, false},     {"123-45-6789", true, false},  {"123/45/6789", true, false},
      {"123-45-678x", false, false},  {"12-345-6789", false, false}, {"abc", false, false},
      {" applied FOR ", true, false}, {"none", true, false},         {"Unknown", false, true},
      {"various ", false, true},
  };
  for (const Case& c : cases) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeText, 0, 0);
    ASSERT_EQ(cell->SetText(zfd::kTypeText, c.text, 0, zfd::kDefaultHeap), 0);
    ASSERT_EQ(review->StoreValue(f::kId, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
    ASSERT_EQ(Drain(), 0);
    // A check that passes leaves no trace, so passing is read from the absence of its code: 18 for
    // check 14, 19 for check 15.
    bool number = true;
    bool date = true;
    for (const zCalcDiagnostic& d : diagnostics.entries) {
      // S is empty throughout this test and its presence check records an entry of its own, so
      // entries of other fields are passed over.
      if (d.field != f::kId) continue;
      if (d.code == 18) number = false;
      if (d.code == 19) date = false;
    }
    EXPECT_EQ(number, c.number) << c.text;
    EXPECT_EQ(date, c.date) << c.text;
  }
  // Without the product's module the words are no number.
  (void)ztfSetProductStrings(nullptr);
  // Storing ID again makes the check run again. The word "none", which passed above, must now be
  // flagged, so the product's words are looked up at the time of the run.
  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeText, 0, 0);
  ASSERT_EQ(cell->SetText(zfd::kTypeText, "none", 0, zfd::kDefaultHeap), 0);
  ASSERT_EQ(review->StoreValue(f::kId, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  ASSERT_EQ(Drain(), 0);
  bool flagged = false;
  for (const zCalcDiagnostic& d : diagnostics.entries) flagged = flagged || (d.field == f::kId && d.code == 18);
  EXPECT_TRUE(flagged);
  (void)ztfSetProductStrings(before);
}

TEST_F(EngineTest, LookupsInterpolateAndRoundAndMissOutsideTheTable) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(Drain(), 0);
  // Key 13 lies 3/10 of the way from row 10 to row 20: 500 + 0.3 * 1000 = 800. The first and last
  // rows belong to the table, while 21 and -1 lie outside it and leave LOOK empty. Key 1 after the
  // two misses shows that the field fills again.
  const std::pair<std::int32_t, std::int64_t> cases[] = {{0, 0},     {5, 250}, {10, 500}, {13, 800},
                                                         {20, 1500}, {21, -1}, {-1, -1},  {1, 50}};
  for (const auto& [key, expected] : cases) {
    Set(main, f::kA, key);
    ASSERT_EQ(Drain(), 0);
    EXPECT_EQ(Get(main, f::kLook), expected) << key;
  }
}

// Reading the hours makes no clock: the saved return stays as it was.
TEST_F(EngineTest, BillingHoursOfAFormSetWithoutAClockAreNone) {
  ztfForm* review = Make("REVIEW", 0);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(review, f::kHours), 0);
  // zCalcFindBillingClock only looks, whereas zCalcGetBillingClock makes the clock when there is
  // none. Using the latter here would create what the test says must be absent.
  EXPECT_EQ(zCalcFindBillingClock(set), nullptr);
}

TEST_F(EngineTest, BillingHoursComeFromTheFormSetsClock) {
  zCalcBillingClock* clock = zCalcGetBillingClock(set);
  ASSERT_NE(clock, nullptr);
  // A second call returns the same clock, so a form set has one total.
  EXPECT_EQ(zCalcGetBillingClock(set), clock);
  // The total is set before REVIEW is made, so the first run of its HOURS item already reads it.
  clock->SetTotal(5400);  // an hour and a half
  ztfForm* review = Make("REVIEW", 0);
  ASSERT_EQ(Drain(), 0);
  // The payload counts ten-thousandths of an hour: 5400 seconds are 1.5 hours, hence 15000.
  EXPECT_EQ(Get(review, f::kHours), 15000);
}

// The clock counts the program clock's seconds while it runs, across a day's
// end, and nothing while stopped.
TEST_F(EngineTest, BillingClockCountsTheProgramClocksSeconds) {
  zCalcBillingClock* clock = zCalcGetBillingClock(set);
  ASSERT_NE(clock, nullptr);
  clock->SetTotal(100);
  {
    // The override sets the program clock's reading for the length of its block, so Start takes
    // 23:59:00 as its beginning.
    zbsClockOverride at(zbsMakeClockReading(1999, 4, 14, 23, 59, 0));
    clock->Start();
  }
  {
    zbsClockOverride at(zbsMakeClockReading(1999, 4, 15, 0, 1, 30));
    // From 23:59:00 to 00:01:30 on the next day are 150 seconds, added to the 100 set at the
    // start.
    EXPECT_EQ(clock->Update(), 250);
    // Stopping under the same reading as the update adds no further seconds.
    clock->Stop();
  }
  // Nearly five hours later the total is unchanged, because the clock has been stopped.
  zbsClockOverride later(zbsMakeClockReading(1999, 4, 15, 5, 0, 0));
  EXPECT_EQ(clock->Update(), 250);
}

TEST_F(EngineTest, SupportingDetailsFeedTheirParentLineAndReadTheParent) {
  ztfForm* main = Make("MAIN", 0);
  zbsStatus st = 0;
  // Hangs a DET form under MAIN at field D, row 0. That field is where the details' total arrives.
  ztfForm* details = main->CreateChildForm(&st, zbsId8("DET"), 0, f::kD, 0);
  ASSERT_EQ(st, 0);
  ASSERT_NE(details, nullptr);
  ASSERT_EQ(Drain(), 0);
  Set(details, f::kDetAmt, 40);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, f::kD), 40);
  // The flag marks D as fed by its details, so it can be told from an entered value.
  EXPECT_NE(main->GetField(&st, f::kD, 0, false)->GetFlags() & ztfEntryFlag::kFromDetails, 0);
  Set(main, f::kA, 9);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(details, f::kDetParentA), 9);
  EXPECT_EQ(Get(main, f::kB), 18);
}

// A node whose targets cannot be read: asking it whether it computes a field
// fails.
class UnreadableNode : public zCalcFormulaNode {
 public:
  using zCalcFormulaNode::zCalcFormulaNode;
  // The question is counted before it fails, so a test can tell whether a search got as far as
  // this node. The return value 0 alone would read as "does not compute it"; the status is what
  // says that the answer is unknown.
  std::uint16_t ComputesField(zbsStatus* status, std::uint16_t) override {
    ++asked;
    *status = zbs::kCorrupt;
    return 0;
  }
  int asked = 0;
};

TEST_F(EngineTest, ADetailsFormIsPreparedOnlyWhenItsParentCanTellWhatComputesTheDetailedField) {
  ztfForm* main = Make("MAIN", 0);
  zbsStatus st = 0;
  ztfForm* details = main->CreateChildForm(&st, zbsId8("DET"), 0, f::kD, 0);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(Drain(), 0);
  zCalcFormSetState* state = queue->FindFormSetStateObject(set);
  ASSERT_NE(state, nullptr);
  zCalcFormPass* mainPass = state->FindFormPass(main);
  ASSERT_NE(mainPass, nullptr);
  // After MAIN's own nodes (BCALC computes B; nothing of MAIN computes D) a
  // node that cannot answer.
  auto owned = std::make_unique<UnreadableNode>(&st, main, static_cast<std::uint16_t>(mainPass->GetNodeCount() + 1));
  // The plain pointer is taken before the move below, since the pass owns the node afterwards. It
  // stays usable as long as MAIN's pass keeps the node.
  UnreadableNode* unreadable = owned.get();
  ASSERT_EQ(mainPass->AddNode(std::move(owned)), 0);
  struct Case {
    std::uint16_t detailedField;
    zbsStatus expected;
    std::uint16_t detailsNodes;  // built only when the run goes on
  };
  // With B as the detailed field, BCALC answers first and DET gets its two nodes, UP and PARENTA.
  // With D no node of MAIN answers yes, so the search runs on to the unreadable one.
  const Case cases[] = {
      {f::kB, 0, 2},              // found before the unreadable node is asked
      {f::kD, zbs::kCorrupt, 0},  // the search reaches it: the run ends
  };
  for (const Case& c : cases) {
    // The parent field is changed first and the old pass removed, so that AddForm prepares the
    // details form afresh for this case.
    details->SetParentField(c.detailedField, 0);
    state->RemoveFormPass(details);
    unreadable->asked = 0;
    EXPECT_EQ(state->AddForm(details, 1, 1), c.expected) << c.detailedField;
    EXPECT_EQ(unreadable->asked, c.expected != 0 ? 1 : 0) << c.detailedField;
    zCalcFormPass* pass = state->FindFormPass(details);
    // The pass exists even after the failed run; what it lacks then is its nodes.
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->GetNodeCount(), c.detailsNodes) << c.detailedField;
  }
  // Leave no node of MAIN that fails every question.
  state->RemoveFormPass(details);
  details->SetParentField(f::kD, 0);
}

TEST_F(EngineTest, AFormCalculatedAfterLoadingQueuesItsReadersWhenTheFormSetFlagOfItsCodeIsSet) {
  ztfForm* reader = Make("READER", 0);
  ASSERT_EQ(Drain(), 0);
  zCalcFormSetState* state = queue->FindFormSetStateObject(set);
  ASSERT_NE(state, nullptr);
  // The items of READER queued now.
  auto queuedReaderItems = [&] {
    std::vector<std::uint16_t> items;
    for (std::uint16_t i = 0; i < queue->GetActiveCount(); ++i) {
      zCalcFormulaNode* node = queue->GetActiveAt(i);
      // A place in the active list can be empty, so the node is tested before it is asked for its
      // form.
      if (node != nullptr && node->GetForm() == reader) items.push_back(node->GetItemNumber());
    }
    std::sort(items.begin(), items.end());
    return items;
  };
  struct Case {
    const char* form;
    std::uint16_t flagCode;  // the form-set flag set for the case (0: none)
    std::vector<std::uint16_t> readerItems;
  };
  const std::vector<Case> cases = {
      {"LATE", 0, {}},  {"LATE", 1, {}},  // the flag of the other code
      {"LATE", 2, {1}},                   // READX only: READE and ZERO do not read LATE
      {"EARLY", 2, {}}, {"EARLY", 1, {2}},
  };
  for (const Case& c : cases) {
    // At most one of the two flags is on in a case, and both are written each time so that nothing
    // carries over from the case before.
    set->SetCalcAfterLoadFlag(1, c.flagCode == 1 ? 1 : 0);
    set->SetCalcAfterLoadFlag(2, c.flagCode == 2 ? 1 : 0);
    ASSERT_TRUE(queuedReaderItems().empty()) << c.form << " flag " << c.flagCode;
    ztfForm* form = Make(c.form, 0);
    ASSERT_NE(form, nullptr);
    // The queue is examined before it takes a step. What it holds of READER at this moment was put
    // there by loading the form, not by a formula's result changing later.
    EXPECT_EQ(queuedReaderItems(), c.readerItems) << c.form << " flag " << c.flagCode;
    ASSERT_EQ(Drain(), 0);
    zbsStatus st = 0;
    // The form is deleted so that the next case can make copy 0 again. The drain after it works
    // off what the deletion queued.
    form->Delete(&st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(Drain(), 0);
    ztfFormBase* done = nullptr;
    // Draining goes by the pending count, this by the active list. Nodes still listed get one more
    // step, because the next case begins by expecting none of READER's.
    if (queue->GetActiveCount() != 0) {
      ASSERT_EQ(queue->Calculate(&done, 1, 0), 0);
    }
  }
  set->SetCalcAfterLoadFlag(1, 0);
  set->SetCalcAfterLoadFlag(2, 0);
}

TEST_F(EngineTest, PathsResolvedTwiceInOneRunComeFromTheReferenceCache) {
  ztfForm* w2 = Make("W2", 1);
  ztfForm* paths = Make("PATHS", 0);
  ASSERT_EQ(Drain(), 0);
  // The counter runs on across formulas and tests, so the test compares it with its value just
  // before the change.
  const std::uint32_t before = zCalcReferenceCacheHits();
  Set(w2, f::kWages, 300);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(paths, 1), 400);
  // TWICE reads the same path two times in one run: the first read resolves it, the second is the
  // one hit. NET is 300 - 100 = 200, so the field holds 400.
  EXPECT_EQ(zCalcReferenceCacheHits(), before + 1);
}

TEST_F(EngineTest, ADeletedCopyLeavesTheTotalAndTheOthersAreFoundUnderTheirNewNumbers) {
  ztfForm* main = Make("MAIN", 0);
  std::vector<ztfForm*> w2{Make("W2", 1), Make("W2", 2), Make("W2", 3)};
  Set(w2[0], f::kWages, 1100);
  Set(w2[1], f::kWages, 1200);
  Set(w2[2], f::kWages, 1300);
  ASSERT_EQ(Drain(), 0);
  ASSERT_EQ(Get(main, f::kTotal), 1000 + 1100 + 1200);
  zbsStatus st = 0;
  // After this the pointer in w2[1] must not be used; the loop below goes over the first and third
  // copies only.
  w2[1]->Delete(&st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, f::kTotal), 1000 + 1200);
  // The form set's states follow: every remaining copy is found by its key.
  zCalcFormSetState* state = queue->FindFormSetStateObject(set);
  ASSERT_NE(state, nullptr);
  for (ztfForm* form : {w2[0], w2[2]}) {
    zCalcFormPass* pass = queue->FindFormPass(form);
    ASSERT_NE(pass, nullptr);
    // The key is taken from the pass and looked up again, so a state still filed under the copy's
    // old number would not be found. The last element of the key must carry the form's present
    // copy number.
    EXPECT_EQ(state->FindByKey(pass->GetPathKey(), 0), pass);
    EXPECT_EQ(pass->GetPathKey().back().copy, form->GetCopyNumber());
  }
}

TEST_F(EngineTest, TheListenerKeepsOneEntryPerFieldAndRecalculatesAFieldNoLongerOverridden) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(Drain(), 0);
  Set(main, f::kA, 4);
  Set(main, f::kA, 5);
  // Two stores to the same field before a drain leave one entry, and the run then reads the latest
  // value: B = 5 * 2 = 10.
  EXPECT_EQ(queue->CountPending(set), 1);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, f::kB), 10);

  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeInteger, 77, 0);
  ASSERT_EQ(main->StoreValue(f::kB, 0, cell, ztfEntryFlag::kOverride, nullptr, 0, 0xFFFF, 0xFF), 0);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, f::kB), 77);
  // Formulas reading an overridden field use the override: 77 + 1 = 78.
  EXPECT_EQ(Get(main, f::kC), 78);
  // Dropping the override queues the formula that computes B.
  ASSERT_EQ(main->SetEntryFlags(f::kB, 0, 0, 0, ztfEntryFlag::kOverride, 0, nullptr), 0);
  EXPECT_GT(queue->CountPending(set), 0);
  ASSERT_EQ(Drain(), 0);
  // A is still 5 and was not stored again, so the return to 10 comes from dropping the override
  // alone, and C follows it to 11.
  EXPECT_EQ(Get(main, f::kB), 10);
  EXPECT_EQ(Get(main, f::kC), 11);
}

TEST(BillingClock, ItsBinaryRecordKeepsTheTotalAndRefusesOtherVersions) {
  zCalcBillingClock clock;
  clock.SetTotal(-1234567);
  memstream::Out out;
  ASSERT_EQ(clock.WriteBinary(&out), 0);
  const memstream::Bytes written = out.Data();
  // The total is negative to show that the sign survives: 1234567 is 0x0012D687, and its two's
  // complement is 0xFFED2979.
  EXPECT_EQ(written, (memstream::Bytes{1, 0xFF, 0xED, 0x29, 0x79}));  // version 1, total big-endian
  zCalcBillingClock read;
  memstream::Bytes file = written;
  file.push_back(0);  // the next record of the file
  memstream::In in(file);
  zbsStatus st = 0;
  zbsStreamReader reader(&st, &in);
  std::uint16_t keep = 0;
  ASSERT_EQ(read.ReadBinary(&reader, &keep), 0);
  // The clock just read is not running, so Update returns the stored total unchanged.
  EXPECT_EQ(read.Update(), -1234567);
  // The record is as long as the one read above and differs in its version byte, 2 in place of 1,
  // which is enough to have it refused.
  memstream::In other(memstream::Bytes{2, 0, 0, 0, 1, 0});
  zbsStreamReader otherReader(&st, &other);
  EXPECT_EQ(read.ReadBinary(&otherReader, &keep), ztf::kBadObjectTag);
}

TEST(RoundToWhole, HalvesGoAwayFromZero) {
  // The negative pairs settle the direction: -2.50 goes to -3, away from zero, and -2.49 to -2,
  // which rounding down would not give.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{250, 3}, {249, 2}, {-250, -3}, {-249, -2}, {0, 0}};
  for (const auto& [mantissa, expected] : cases) {
    zbsStatus st = 0;
    zfdValueCell* value = NewValue(&st, static_cast<std::uint32_t>(mantissa), 14);  // two places
    EXPECT_EQ(zCalcRoundToWhole(&st, value), expected) << mantissa;
    EXPECT_EQ(st, 0);
    FreeValue(value);
  }
}

TEST(FormPaths, MergeAnchorsAtTheTopOrAtTheFirstLevelOfThePathsName) {
  auto element = [](const char* name, std::uint16_t copy) {
    // Names in a path are eight characters filled up with blanks and carry no terminator, so the
    // name is padded before it is copied. A longer name would be cut to eight.
    zCalcPathElement e{};
    std::string padded(name);
    padded.resize(8, ' ');
    std::memcpy(e.name, padded.data(), 8);
    e.copy = copy;
    return e;
  };
  const std::vector<zCalcPathElement> current{element("F1040", 0), element("SCHC", 2), element("DEPR", 1)};
  auto names = [](const std::vector<zCalcPathElement>& key) {
    std::string text;
    for (const zCalcPathElement& e : key)
      text += std::string(e.name, 8).substr(0, std::string(e.name, 8).find(' ')) + ":" + std::to_string(e.copy) + " ";
    return text;
  };
  std::vector<zCalcPathElement> merged;
  zbsStatus st = 0;
  // SCHC stands at the second level of the current key, so the path is anchored there and DEPR
  // falls away. Its copy 0 takes over the current copy, 2; AUTO is then added below it.
  const zCalcPathElement sibling[] = {element("SCHC", 0), element("AUTO", 3)};
  ASSERT_TRUE(zCalcMergePath(&st, current, sibling, 2, 4, &merged));
  EXPECT_EQ(names(merged), "F1040:0 SCHC:2 AUTO:3 ");
  // A copy number given in the path wins over the current one: 5 replaces 2.
  const zCalcPathElement other[] = {element("SCHC", 5)};
  ASSERT_TRUE(zCalcMergePath(&st, current, other, 1, 4, &merged));
  EXPECT_EQ(names(merged), "F1040:0 SCHC:5 ");
  // Passing 2 as the fifth argument starts the path at the top, so nothing of the current key
  // remains, whereas 4 in the calls above looks for the path's first name in it.
  const zCalcPathElement top[] = {element("W2", 1)};
  ASSERT_TRUE(zCalcMergePath(&st, current, top, 1, 2, &merged));
  EXPECT_EQ(names(merged), "W2:1 ");
  // A name the current key does not hold is appended to the whole key.
  const zCalcPathElement below[] = {element("NOTE", 0)};
  ASSERT_TRUE(zCalcMergePath(&st, current, below, 1, 4, &merged));
  EXPECT_EQ(names(merged), "F1040:0 SCHC:2 DEPR:1 NOTE:0 ");
  // With 0 as the fifth argument no path is merged. The call answers false but leaves the status
  // at 0, so a caller has to look at the return value.
  EXPECT_FALSE(zCalcMergePath(&st, current, top, 1, 0, &merged));
  EXPECT_EQ(st, 0);
}

}  // namespace
