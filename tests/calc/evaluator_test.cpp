// The code-term visitor and the condition evaluators over rule code without
// a return: literals, operations of every class, built-in functions, the
// evaluator kinds, and malformed code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcFrames.h"
#include "calc/zCalcScriptValue.h"
#include "calc/zinCodeTermVisitor.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdTextHeap.h"
#include "tests/support/rule_code.h"

namespace {

using ruletest::Code;
using ruletest::SlotText;
using ruletest::SlotType;

// Records the handler each kind reaches.
class RecordingVisitor : public zinCodeTermVisitor {
 public:
  // Each handler stores the number of the kind it serves and ignores its arguments, so terms can
  // be visited with a null value.
  void OnTextTerm(zbsStatus*, zfdTextTermBody&, zCalcScriptValue*) override { seen.push_back(3); }
  void OnFieldTerm(zbsStatus*, zfdTermKind7Body&, zCalcScriptValue*) override { seen.push_back(7); }
  void OnVariableTerm(zbsStatus*, zfdTermKind4Body&, zCalcScriptValue*) override { seen.push_back(4); }
  void OnOperationTerm(zbsStatus*, zfdTermListBody&, zCalcScriptValue*) override { seen.push_back(1); }
  void OnFormNameTerm(zbsStatus*, zfdTermKind10Body&, zCalcScriptValue*) override { seen.push_back(10); }
  void OnFormPathTerm(zbsStatus*, zfdTermTableBody&, zCalcScriptValue*) override { seen.push_back(6); }
  void OnTableTerm(zbsStatus*, zfdTermKind8Body&, zCalcScriptValue*) override { seen.push_back(8); }
  void OnNumberTerm(zbsStatus*, zfdTermKind2Body&, zCalcScriptValue*) override { seen.push_back(2); }
  void OnParameterTerm(zbsStatus*, zfdTermKind5Body&, zCalcScriptValue*) override { seen.push_back(5); }
  void OnRecordTerm(zbsStatus*, zfdTermKind9Body&, zCalcScriptValue*) override { seen.push_back(9); }
  void OnItemTerm(zbsStatus*, zfdTermKind51Body&, zCalcScriptValue*) override { seen.push_back(51); }
  std::vector<int> seen;
};

// Ordered by kind number, in step with the expected array in the test below. The source words do
// not match the handler names throughout: "field" compiles to kind 4 and reaches OnVariableTerm,
// "var" to kind 5 and OnParameterTerm, and "headpath" to kind 7 and OnFieldTerm.
const char* const kOneOfEachKind[] = {
    "call 0x20001 ( int 1 int 2 )", "int 4",         "lit text \"t\"",
    "field 1 2 3",                  "var 2",         "path ( elem MAIN )",
    "headpath head AMT ( elem MAIN )", "tableref name \"DEPS\" ( elem MAIN )", "rich ( \"x\" )",
    "element MAIN copy",            "item 3 \"ITEM\"",
};

TEST(CodeTermVisitor, EachKindReachesItsHandlerAndTheBaseIgnoresEveryKind) {
  const int expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 51};
  RecordingVisitor recording;
  zinCodeTermVisitor plain;
  for (std::size_t i = 0; i < std::size(kOneOfEachKind); ++i) {
    const Code code(kOneOfEachKind[i]);
    zbsStatus status = 0;
    recording.VisitNextTerm(&status, &code.Term(), nullptr);
    EXPECT_EQ(status, 0) << kOneOfEachKind[i];
    // Exactly one entry more per term: a visit must not call two handlers or go down into the
    // operands by itself. The check is fatal because back() on an empty vector would be undefined.
    ASSERT_EQ(recording.seen.size(), i + 1);
    EXPECT_EQ(recording.seen.back(), expected[i]) << kOneOfEachKind[i];
    plain.VisitNextTerm(&status, &code.Term(), nullptr);
    EXPECT_EQ(status, 0) << kOneOfEachKind[i];
  }
}

// A kind without a body and a damaged body are told apart by their status, and in both cases the
// visitor must stop before any handler runs.
TEST(CodeTermVisitor, KindsWithoutBodyMalformedTermsAndNullTermsCallNoHandler) {
  RecordingVisitor visitor;
  struct Case {
    std::vector<std::uint8_t> bytes;
    zbsStatus status;
  } cases[] = {
      {{0}, zcalc::kNoTermBody},
      {{11}, zcalc::kNoTermBody},
      {{2, 0, 0, 7}, zbs::kCorrupt},     // a number term one byte short
      {{1, 1, 0, 2, 0, 1, 0}, zbs::kCorrupt},  // an operation whose operand is missing
  };
  for (const Case& c : cases) {
    const Code code(c.bytes);
    // Set anew for each case, because a visit that starts with a non-zero status does nothing.
    zbsStatus status = 0;
    visitor.VisitNextTerm(&status, &code.Term(), nullptr);
    EXPECT_EQ(status, c.status);
  }
  EXPECT_TRUE(visitor.seen.empty());

  zbsStatus status = 0;
  visitor.VisitNextTerm(&status, nullptr, nullptr);
  EXPECT_EQ(status, 0);
  // The term is valid, so only the status passed in can hold the visit back; it must also come out
  // unchanged and not be overwritten with 0.
  status = zfd::kValueTooLarge;
  const Code number("int 1");
  visitor.VisitNextTerm(&status, &number.Term(), nullptr);
  EXPECT_EQ(status, zfd::kValueTooLarge);

  // A body dispatched under a kind outside the table does nothing.
  zfdTermKind2Body body;
  status = 0;
  // DispatchTerm takes a body that has already been read, so an unknown kind is passed over with
  // status 0, while VisitNextTerm answers kNoTermBody for kind 11.
  visitor.DispatchTerm(&status, 12, &body, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(visitor.seen.empty());
}

// Texts of values live in the default text heap.
class ConditionEvaluator : public ::testing::Test {
 protected:
  // Runs before each test, so registering the heap again in the same process has to return 0 as
  // well. A fatal failure here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(RegisterDefaultTextHeap(), 0); }
};

struct ValueCase {
  const char* source;
  int type;            // -1: slot 1 empty
  const char* text;    // slot 1 as text
};

// One evaluator serves all the cases in turn, so this also shows that no state of one evaluation
// leaks into the next. Each failure names its source and the loop goes on.
void ExpectValues(zCalcConditionEvaluator& evaluator, const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    // A new value for each case, so a slot left empty cannot show the result of the case before.
    zCalcScriptValue value;
    EXPECT_EQ(ruletest::Evaluate(evaluator, c.source, &value), 0) << c.source;
    EXPECT_EQ(SlotType(value), c.type) << c.source;
    EXPECT_EQ(SlotText(value), c.text) << c.source;
  }
}

TEST_F(ConditionEvaluator, LiteralsAndNumbers) {
  zCalcConditionEvaluator evaluator;
  // The type follows from the literal's digits: "7" and "3." have no fraction and give type 10,
  // "1.25" gives 14 and the nine-decimal number 20, rounded in its text to 1.12345679. The int
  // term holds two bytes and reads back unsigned, so -1 becomes 65535. Dates are shown with a
  // two-digit year.
  ExpectValues(evaluator, {
                              {"int 7", 10, "7"},
                              {"int -1", 10, "65535"},
                              {"lit number \"1.25\"", 14, "1.25"},
                              {"lit number \"7\"", 10, "7"},
                              {"lit number \"3.\"", 10, "3"},
                              {"lit number \"1.123456789\"", 20, "1.12345679"},
                              {"lit text \"abc\"", 7, "abc"},
                              {"lit none \"abc\"", -1, "<empty>"},
                              {"lit cell \"12/31/1998\"", 4, "12/31/98"},
                              // A form path, form name, table or item term on its own is empty.
                              {"path ( elem MAIN )", -1, "<empty>"},
                              {"element MAIN", -1, "<empty>"},
                              {"item 3 \"X\"", -1, "<empty>"},
                          });
}

TEST_F(ConditionEvaluator, OperationsOfEachClass) {
  zCalcConditionEvaluator evaluator;
  // The upper half of the code is the class and the lower half the function, so 0x20001 is
  // function 1 of class 2. Comparisons give 1 or 0 as type 10. A join turns its operands into
  // text, so "a", 5 and "b" make "a5b", and a join of nothing is an empty text of type 7, not an
  // empty slot. Rich terms are compared by their text.
  ExpectValues(evaluator, {
                              {"call 0x20001 ( int 2 int 3 )", 10, "5"},
                              {"call 0x20002 ( lit number \"2.5\" int 1 )", 13, "1.5"},
                              {"call 0x20003 ( int 6 int 7 )", 10, "42"},
                              {"call 0x30002 ( int 2 int 3 )", 10, "1"},
                              {"call 0x30001 ( int 2 int 3 )", 10, "0"},
                              {"call 0x30005 ( lit text \"a\" lit text \"a\" )", 10, "1"},
                              {"call 0x30006 ( lit text \"a\" lit text \"a\" )", 10, "0"},
                              {"call 0x30007 ( int 1 )", 10, "1"},
                              {"call 0x40003 ( lit text \"ab\" )", 7, "AB"},
                              {"call 0x40001 ( lit text \"abcd\" )", 10, "4"},
                              {"call 0x10003 ( lit cell \"03/15/1998\" )", 10, "1998"},
                              // Operands beyond the operation's two are not evaluated.
                              {"call 0x20001 ( int 2 int 3 call 0x20004 ( int 1 int 0 ) )", 10, "5"},
                              // Classes outside 1-7 give an empty value.
                              {"call 0x00001 ( int 1 )", -1, "<empty>"},
                              {"call 0x80001 ( int 1 )", -1, "<empty>"},
                              // Texts and lists.
                              {"call 0x5000C ( lit text \"a\" int 5 lit text \"b\" )", 7, "a5b"},
                              {"call 0x5000C ( )", 7, ""},
                              {"call 0x30005 ( rich ( \"same\" ) rich ( \"same\" ) )", 10, "1"},
                              {"call 0x30005 ( rich ( \"one\" ) rich ( \"two\" ) )", 10, "0"},
                              {"call 0x30006 ( rich ( \"one\" ) rich ( \"two\" ) )", 10, "1"},
                          });
}

TEST_F(ConditionEvaluator, BuiltInFunctions) {
  zCalcConditionEvaluator evaluator;
  // Empty and zero both count as false for 0x50006 to 0x50008, so 0x50007 over 0 and an empty
  // literal gives 0. Function 0x50011 does tell them apart: it gives 1 for zero and 0 for empty.
  ExpectValues(evaluator, {
                              {"call 0x50006 ( lit none \"\" int 1 )", 10, "0"},
                              {"call 0x50006 ( int 2 lit text \"x\" )", 10, "1"},
                              {"call 0x50007 ( lit none \"\" int 1 )", 10, "1"},
                              {"call 0x50007 ( int 0 lit none \"\" )", 10, "0"},
                              {"call 0x50008 ( lit none \"\" )", 10, "1"},
                              {"call 0x50008 ( int 3 )", 10, "0"},
                              {"call 0x50001 ( int 5 int 0 )", 10, "0"},
                              {"call 0x50002 ( int 5 int 0 )", 10, "1"},
                              {"call 0x50011 ( int 0 )", 10, "1"},
                              {"call 0x50011 ( lit none \"\" )", 10, "0"},
                              {"call 0x50005 ( lit cell \"12/31/1998\" )", 4, "12/31/98"},
                              {"call 0x50005 ( lit none \"\" )", -1, "<empty>"},
                              {"call 0x50009 ( int 8 int 0 )", 10, "8"},
                              {"call 0x50009 ( int 8 int 2 )", -1, "<empty>"},
                              {"call 0x5000E ( int 1 )", -1, "<empty>"},
                              {"call 0x5000D ( )", -1, "<empty>"},
                              // No entry table is installed: an empty value.
                              {"call 0x50003 ( )", -1, "<empty>"},
                              // Count and item functions are the other evaluators'.
                              {"call 0x60006 ( )", -1, "<empty>"},
                              {"call 0x70001 ( )", -1, "<empty>"},
                          });
  zCalcContextEvaluator context;
  // The context evaluator answers 0x5000D, which the plain evaluator leaves empty, and still
  // handles the shared functions such as 0x50008.
  ExpectValues(context, {{"call 0x5000D ( )", 10, "1"}, {"call 0x50008 ( int 0 )", 10, "1"}});
}

// Nests `levels` calls of function 8 around a number term.
std::vector<std::uint8_t> NestedNot(int levels) {
  // The outermost call comes first and nothing closes a call: what follows it is its one operand.
  // Two levels give 7 + 7 + 5 = 19 bytes.
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < levels; ++i) {
    const std::uint8_t call[] = {1, 8, 0, 5, 0, 1, 0};
    bytes.insert(bytes.end(), std::begin(call), std::end(call));
  }
  const std::uint8_t number[] = {2, 0, 0, 1, 0};
  bytes.insert(bytes.end(), std::begin(number), std::end(number));
  return bytes;
}

// A condition's texts are measured before they are made, as formulas'
// are: a pad or a join longer than any value holds makes nothing.
TEST_F(ConditionEvaluator, ATextNoValueCouldHoldIsNotMade) {
  zCalcConditionEvaluator evaluator;
  // The first source asks for a pad to 100000 characters, the second for a join of two pads of
  // 40000 each, 80000 together. Both must end with a status, not with a shortened text.
  const char* const refused[] = {
      "call 0x4000D ( lit text \"x\" lit number \"100000\" lit text \"0\" )",
      "call 0x5000C ( call 0x4000D ( lit text \"x\" lit number \"40000\" ) "
      "call 0x4000D ( lit text \"y\" lit number \"40000\" ) )",
  };
  for (const char* source : refused) {
    zCalcScriptValue value;
    EXPECT_EQ(ruletest::Evaluate(evaluator, source, &value), zfd::kHeapNoRoom) << source;
  }
  zCalcScriptValue value;
  EXPECT_EQ(ruletest::Evaluate(evaluator,
                               "call 0x5000C ( call 0x4000D ( lit text \"x\" lit number \"30000\" ) "
                               "call 0x4000D ( lit text \"y\" lit number \"30000\" ) )",
                               &value),
            0);
  // Two pads of 30000 joined stay below the limit, and the full length shows that nothing was cut
  // off.
  EXPECT_EQ(SlotText(value).size(), 60000u);
}

// The context evaluator is used so that the form and table functions get as far as checking their
// operands. A wrong kind of operand is kCorrupt, while a missing one is kArgumentMissing, even
// when the operands before it are right.
TEST_F(ConditionEvaluator, MalformedCodeEndsWithAStatus) {
  zCalcContextEvaluator evaluator;
  struct Case {
    const char* source;
    zbsStatus status;
  } cases[] = {
      // Operands the form and table functions take as terms must be of their kinds.
      {"call 0x50013 ( int 1 )", zbs::kCorrupt},
      {"call 0x5000F ( int 1 int 2 )", zbs::kCorrupt},
      {"call 0x50010 ( lit text \"x\" )", zbs::kCorrupt},
      // ... and be there.
      {"call 0x5000F ( headpath head A ( elem MAIN ) )", zcalc::kArgumentMissing},
      {"call 0x50012 ( )", zcalc::kArgumentMissing},
      {"call 0x50010 ( path ( ) )", zcalc::kArgumentMissing},
      // A count function without the script context that owns the evaluator.
      {"call 0x60001 ( )", zcalc::kNoEvalService},
      // A term of a kind without body inside an operation.
      {"call 0x20001 ( kind 60 int 1 )", zcalc::kNoTermBody},
  };
  for (const Case& c : cases) {
    zCalcScriptValue value;
    EXPECT_EQ(ruletest::Evaluate(evaluator, c.source, &value), c.status) << c.source;
  }

  // Every cut of a valid term reads as malformed, never past its bytes.
  const std::vector<std::uint8_t> whole =
      ruletest::Compile("call 0x5000C ( lit text \"abc\" call 0x20001 ( int 1 headpath head A index int 2 ( elem B ) ) )");
  // Stops one byte short of the whole term, so every length tried is incomplete, starting with no
  // bytes at all. The source nests a join, an addition and an indexed path, so the cuts fall
  // inside many different parts.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // The bytes are copied into a vector of exactly n, so the rest of the valid term does not lie
    // behind the cut, where a read too far would go unnoticed.
    const Code cut(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
    zCalcScriptValue value;
    zbsStatus status = 0;
    evaluator.Evaluate(&status, &cut.Term(), &value);
    // Only a non-zero status is asked for, since which one it is may depend on where the cut
    // falls.
    EXPECT_NE(status, 0) << n;
  }

  // Nesting: within the evaluation limit it runs; beyond it 1114; beyond the
  // binding limit the term is malformed.
  const struct {
    // The number term lies one deeper than the last call, so kMaxEvalDepth - 1 calls make
    // kMaxEvalDepth nested terms, which still run. The middle case needs the binding limit to be
    // well above the evaluation limit; if the two came close together, it would end as kCorrupt
    // instead.
    int levels;
    zbsStatus status;
  } depths[] = {{zcalc::kMaxEvalDepth - 1, 0}, {zcalc::kMaxEvalDepth + 10, zcalc::kEvalTooDeep},
                {kMaxTermDepth + 1, zbs::kCorrupt}};
  for (const auto& d : depths) {
    // Built as raw bytes because the depth follows from the limits, so the test adapts when either
    // constant changes.
    const Code nested(NestedNot(d.levels));
    zCalcScriptValue value;
    zbsStatus status = 0;
    evaluator.Evaluate(&status, &nested.Term(), &value);
    EXPECT_EQ(status, d.status) << d.levels;
  }
}

}  // namespace
