// Routine frames: binding arguments to parameters, variables and positions
// read by the evaluators, results, descriptions, and the saved state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcFrames.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdDiagRoutineCodeBlock.h"
#include "foundation/alloc.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdTextHeap.h"
#include "formlib/zfdValueCell.h"
#include "tests/support/memory_text.h"
#include "returnmodel/io/ztfCopyPath.h"
#include "returnmodel/model/ztfFormReference.h"
#include "tests/support/rule_code.h"
#include "tools/formlib/ruleterms.h"

namespace {

// A table of kind-4 bodies {key, declared slots, tag}.
formlibtool::Bytes VariableTable(const std::vector<std::array<std::uint16_t, 3>>& entries) {
  // Writes a 16-bit count and then five bytes for an entry: the key in one byte and two
  // little-endian words. The single entry {1, 1, 7} becomes 01 00 01 01 00 07 00. A key must fit
  // in one byte.
  formlibtool::Bytes b;
  formlibtool::ByteWriter w(b);
  w.Put16(static_cast<std::uint32_t>(entries.size()), formlibtool::ByteOrder::kLittle);
  for (const auto& e : entries) {
    w.Put8(e[0]);
    w.Put16(e[1], formlibtool::ByteOrder::kLittle);
    w.Put16(e[2], formlibtool::ByteOrder::kLittle);
  }
  return b;
}

// A named routine entry and the item bound over it.
class Routine {
 public:
  // Builds the entry's bytes with the form-library tools and binds an item over them, so the
  // frames are tested on the same layout that the tools produce. The first two words are fixed
  // marks that the tests read back; the third sets the number of positions.
  Routine(const std::vector<std::array<std::uint16_t, 3>>& params,
          const std::vector<std::array<std::uint16_t, 3>>& locals, std::uint16_t positions,
          std::vector<formlibtool::Bytes> subRecords = {}) {
    formlibtool::NamedEntrySource source;
    source.words[0] = 0x1234;
    source.words[1] = 0x0022;
    source.words[2] = positions;
    source.params = VariableTable(params);
    source.locals = VariableTable(locals);
    source.subRecords = std::move(subRecords);
    std::string error;
    // A constructor cannot use the ASSERT macros, which return from the function, so failures are
    // reported here and the construction runs on.
    EXPECT_TRUE(formlibtool::BuildRecordBlock({}, false, &source.block, &error)) << error;
    EXPECT_TRUE(formlibtool::BuildNamedEntry(source, &m_bytes, &error)) << error;
    // The bytes are a member declared before the item, so the range given to Bind outlasts it.
    // They must not be changed once bound.
    m_entry.Bind(m_bytes.data(), m_bytes.data() + m_bytes.size());
    EXPECT_TRUE(m_entry.IsBound());
  }
  const zfdNamedEntryItem& Entry() const { return m_entry; }
  const formlibtool::Bytes& Bytes() const { return m_bytes; }

 private:
  formlibtool::Bytes m_bytes;
  zfdNamedEntryItem m_entry;
};

// Makes a value with the number in slot 1. Slots count from 1, and with more than one slot the
// others stay unset.
zCalcScriptValue Number(std::uint16_t n, std::uint16_t slots = 1) {
  zCalcScriptValue v;
  EXPECT_EQ(v.Allocate(slots), 0);
  EXPECT_EQ(v.SetSlotNumber(n, 1), 0);
  return v;
}

// Registers the text heap before each test body and supplies the routine that most of the tests
// enter.
class Frames : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RegisterDefaultTextHeap(), 0); }
  // Two one-slot parameters (keys 1, 2) and a two-slot local (key 3).
  Routine routine{{{1, 1, 7}, {2, 1, 8}}, {{3, 2, 9}}, 3};
};

// Binding goes through the parameters in order and makes locals after them, so the number of
// variables left behind shows how far a failed entry came. Two fitting arguments give two
// parameters and the local, 3 in all. With a third argument both parameters exist but the local
// does not, hence 2. A two-slot argument for a one-slot parameter leaves that first variable
// behind, hence 1.
TEST_F(Frames, ArgumentsBindToParametersOrFailWithTheVariablesMadeSoFar) {
  struct Case {
    std::vector<zCalcScriptValue> args;
    zbsStatus status;
    std::uint16_t variables;
  } cases[] = {
      {{Number(10), Number(20)}, 0, 3},
      {{Number(10)}, zcalc::kArgumentMissing, 1},
      {{Number(10), Number(20), Number(30)}, zcalc::kArgumentLeftOver, 2},
      {{Number(10, 2), Number(20)}, zcalc::kArgumentLeftOver, 1},
      {{}, zcalc::kArgumentMissing, 0},
  };
  for (const Case& c : cases) {
    zCalcFieldList args;
    ASSERT_EQ(args.SetCount(static_cast<std::uint16_t>(c.args.size())), 0);
    for (std::uint16_t i = 0; i < c.args.size(); ++i) args.SetAt(i, c.args[i]);
    zCalcEntry2500 frame;
    zbsStatus status = 0;
    frame.Reset(&status, routine.Entry(), &args, nullptr);
    EXPECT_EQ(status, c.status) << c.args.size();
    EXPECT_EQ(frame.GetEntryCount(), c.variables) << c.args.size();
    // After a failure the status and the variable count are the things checked; the remaining
    // checks need a frame that was entered whole.
    if (c.status != 0) continue;
    EXPECT_EQ(frame.GetFirstWord(), 0x1234);
    EXPECT_EQ(frame.GetSecondWord(), 0x22);
    EXPECT_EQ(frame.GetPositionalCount(), 3);
    std::uint16_t tag = 0;
    zCalcScriptValue value;
    // Looks up by key, not by position in the table, and hands out the value together with the tag
    // 8 that the routine declares for key 2.
    EXPECT_EQ(frame.AssignEntry(2, value, &tag, 0), 0);
    EXPECT_EQ(value.GetSlotNumber(1), 20);
    EXPECT_EQ(tag, 8);
    // The local gets its two declared slots although no argument supplied a value for it.
    EXPECT_EQ(frame.FindEntry(3)->GetValue().GetCount(), 2);
    EXPECT_FALSE(frame.HasEntry(4));
  }

  // A declared slot count of 0 fails with 6.
  Routine zero({{1, 0, 0}}, {}, 0);
  // One argument is present, so the failure comes from the slot count and not from a missing
  // argument.
  zCalcFieldList one;
  EXPECT_EQ(one.SetCount(1), 0);
  zCalcEntry2500 frame;
  zbsStatus status = 0;
  frame.Reset(&status, zero.Entry(), &one, nullptr);
  EXPECT_EQ(status, zbs::kBadArgument);
}

// In these expressions a field term reads a variable by its key, and a var term reads a position
// by its index. A key or index that does not exist gives an empty value with status 0, not an
// error.
TEST_F(Frames, EvaluatorsReadVariablesPositionsAndSlots) {
  zCalcFieldList args;
  EXPECT_EQ(args.SetCount(2), 0);
  args.SetAt(0, Number(10));
  args.SetAt(1, Number(20));
  zCalcEntry2500 frame;
  zbsStatus status = 0;
  frame.Reset(&status, routine.Entry(), &args, nullptr);
  ASSERT_EQ(status, 0);
  // Sets slot 2 of the local and leaves slot 1 unset, so the cases can tell an unset slot (1) from
  // a filled one (2) and from one beyond the value (3).
  EXPECT_EQ(frame.SetEntry(3, Number(77), 2), 0);
  ASSERT_NE(frame.SetPositional(1, Number(5)), nullptr);
  // The routine has three positions, 0 to 2, so index 9 is refused with null. Null is no sure sign
  // of a refusal, though: storing an empty value further down answers null as well.
  EXPECT_EQ(frame.SetPositional(9, Number(5)), nullptr);

  zCalcConditionEvaluator evaluator;
  evaluator.Bind(nullptr, &frame);
  // The sum case gives 10 + 20 = 30 from the two arguments. Positions 2 and 7 both read as empty,
  // the one because nothing was stored there and the other because it is out of range.
  const struct {
    const char* source;
    const char* text;
  } cases[] = {
      {"field 1 0 0", "10"},
      {"call 0x20001 ( field 1 0 0 field 2 0 0 )", "30"},
      {"field 9 0 0", "<empty>"},
      {"var 1", "5"},
      {"var 2", "<empty>"},
      {"var 7", "<empty>"},
      {"call 0x50009 ( field 3 0 0 int 2 )", "77"},
      {"call 0x50009 ( field 3 0 0 int 1 )", "<empty>"},
      {"call 0x50009 ( field 3 0 0 int 3 )", "<empty>"},
  };
  for (const auto& c : cases) {
    zCalcScriptValue value;
    EXPECT_EQ(ruletest::Evaluate(evaluator, c.source, &value), 0) << c.source;
    EXPECT_EQ(ruletest::SlotText(value), c.text) << c.source;
  }
  // Function 9 with index 0 hands back the whole two-slot value.
  zCalcScriptValue whole;
  ASSERT_EQ(ruletest::Evaluate(evaluator, "call 0x50009 ( field 3 0 0 int 0 )", &whole), 0);
  EXPECT_EQ(whole.GetCount(), 2);
  EXPECT_EQ(whole.GetSlotNumber(2), 77);

  // An empty value empties the position.
  EXPECT_EQ(frame.SetPositional(1, zCalcScriptValue()), nullptr);
  zCalcScriptValue value;
  frame.GetPositional(1, value);
  EXPECT_FALSE(value.IsSlotSet(1));
}

// Position 0 is where the result lives: its slot count is the result count, and TakeResult moves
// it elsewhere and clears the flag.
TEST_F(Frames, TakeResultAndDescriptions) {
  zCalcFieldList args;
  EXPECT_EQ(args.SetCount(2), 0);
  zCalcEntry2500 frame;
  zbsStatus status = 0;
  args.SetAt(0, Number(1));
  args.SetAt(1, Number(2));
  frame.Reset(&status, routine.Entry(), &args, nullptr);
  ASSERT_EQ(status, 0);
  frame.SetPositional(0, Number(42, 2));
  frame.SetResultFlag(1);
  EXPECT_EQ(frame.GetResultCount(), 2);
  // With position 0 as the target the result is already in place, so the flag is cleared and the
  // two slots stay.
  frame.TakeResult(0);
  EXPECT_EQ(frame.GetResultFlag(), 0);
  EXPECT_EQ(frame.GetResultCount(), 2);
  // A different target empties position 0, so the count falls to 0 and the 42 is found at position
  // 2.
  frame.TakeResult(2);
  EXPECT_EQ(frame.GetResultCount(), 0);
  zCalcScriptValue moved;
  frame.GetPositional(2, moved);
  EXPECT_EQ(moved.GetSlotNumber(1), 42);

  zCalcEntry2606 named;
  zbsString text;
  zCalcFrameDescriptor descriptor;
  // The index counts from 0 and the text from 1, so index 4 reads as number 5.
  descriptor.SetByIndex(4);
  named.SetDescriptor(descriptor);
  named.Describe(text);
  EXPECT_STREQ(text.GetText(), "Review #5");
  zbsString first;
  zbsString second;
  (void)first.SetText("CHECKS");
  (void)second.SetText("WAGES");
  // Naming by texts sets the index to -1, and the description is then the two names with a blank
  // between them.
  descriptor.SetByNames(3, first, second);
  EXPECT_EQ(descriptor.index, -1);
  named.SetDescriptor(descriptor);
  named.Describe(text);
  EXPECT_STREQ(text.GetText(), "CHECKS WAGES");
  // Without the memory for it the description is left out, whichever
  // allocation fails.
  for (std::uint32_t n = 1; n <= 3; ++n) {
    // Makes the nth allocation from here fail, so successive rounds reach successive allocations
    // inside Describe.
    zbs::FailNthAllocation(n);
    named.Describe(text);
    // Read right after the call and before the setting is put back to 0; the checks then run with
    // allocation working normally.
    const bool failed = zbs::AllocationFailureGiven();
    zbs::FailNthAllocation(0);
    // If Describe needs fewer than n allocations nothing has failed, and the whole text must be
    // there.
    if (failed) EXPECT_TRUE(text.GetText() == nullptr || text.GetText()[0] == '\0') << n;
    else EXPECT_STREQ(text.GetText(), "CHECKS WAGES") << n;
  }
  descriptor.Clear();
  named.SetDescriptor(descriptor);
  named.Describe(text);
  EXPECT_TRUE(text.GetText() == nullptr || text.GetText()[0] == '\0');
  // Without a routine source no reference can be resolved.
  EXPECT_EQ(named.ResolveFieldReference(&status, 0), nullptr);
  EXPECT_EQ(status, zbs::kNullItem);
}

// The four bytes are two little-endian words, 0x1234 and 2. The entry's own second word is 0x22,
// so reading 2 shows that the values come from the sub-record.
TEST_F(Frames, EnteredByBlockIndexTakesTheWordsOfSubRecordZero) {
  Routine withSub({}, {}, 1, {formlibtool::Bytes{0x34, 0x12, 0x02, 0x00}});
  zCalcEntry2608 frame;
  zbsStatus status = 0;
  frame.Enter(&status, withSub.Entry(), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(frame.GetFirstValue(), 0x1234);
  EXPECT_EQ(frame.GetSecondValue(), 2);
  EXPECT_EQ(frame.GetPositionalCount(), 1);
  EXPECT_EQ(frame.GetTypeId(), 2608);
}

// Builds a record byte by byte, since its parts have no end marks of their own here and must
// follow one another in the exact order. The frame then takes the parts over from the record and
// binds the argument as for any routine.
TEST_F(Frames, EnteredFromADiagnosticRoutineTakesItsParts) {
  // Present words, then the parts: a term table (flag 0), a path, numbers A
  // and B, no two-text item, the term pair, no text-pair set; then the entry.
  formlibtool::Bytes bytes = {1, 0, 0, 1, 0};
  const std::vector<std::uint8_t> path = ruletest::Compile("headpath ( elem COPY )");
  // The first byte of the compiled path is left out, because the record holds the path without it.
  bytes.insert(bytes.end(), path.begin() + 1, path.end());
  // Three little-endian words: 5, 6 and a 0 that says the two-text item is absent.
  const formlibtool::Bytes numbers = {5, 0, 6, 0, 0, 0};
  bytes.insert(bytes.end(), numbers.begin(), numbers.end());
  for (const char* term : {"int 1", "int 2"}) {
    const std::vector<std::uint8_t> t = ruletest::Compile(term);
    bytes.insert(bytes.end(), t.begin(), t.end());
  }
  bytes.push_back(0);
  bytes.push_back(0);
  const Routine named({{1, 1, 0}}, {}, 2);
  bytes.insert(bytes.end(), named.Bytes().begin(), named.Bytes().end());
  zfdDiagRoutineEntry record;
  // Bound after the last insertion, because a growing vector may move its bytes and leave the
  // bound range pointing nowhere.
  record.Bind(bytes.data(), bytes.data() + bytes.size());
  ASSERT_TRUE(record.IsBound());

  zCalcFieldList args;
  EXPECT_EQ(args.SetCount(1), 0);
  args.SetAt(0, Number(3));
  zCalcEntry2607 frame;
  zbsStatus status = 0;
  frame.Enter(&status, record, &args);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(frame.GetFirstValue(), 5);
  EXPECT_EQ(frame.GetSecondValue(), 6);
  EXPECT_NE(frame.GetPath(), nullptr);
  EXPECT_NE(frame.GetTermPair(), nullptr);
  EXPECT_NE(frame.GetTermTable(), nullptr);
  EXPECT_EQ(record.GetPath(), nullptr);  // handed over
  EXPECT_EQ(frame.GetEntryCount(), 1);
  EXPECT_EQ(frame.GetPositionalCount(), 2);
}

// A frame without variables: words 0x1234 and 0x22, two empty positions,
// and the copy path [2, 5].
std::unique_ptr<zCalcEntry2500> SmallFrame() {
  // The routine ends with this function while the frame lives on, so callers should rely on what
  // the frame holds itself: words, positions and path.
  Routine empty({}, {}, 2);
  auto frame = std::make_unique<zCalcEntry2500>();
  zbsStatus status = 0;
  auto path = std::make_unique<ztfCopyPath>();
  EXPECT_EQ(path->Append(2), 0);
  EXPECT_EQ(path->Append(5), 0);
  // The frame takes ownership of the path; the null argument list is accepted because the routine
  // has no parameters.
  frame->Reset(&status, empty.Entry(), nullptr, std::move(path));
  EXPECT_EQ(status, 0);
  return frame;
}

// Pins the saved form of a frame in both stream modes, so a change of order or width shows up here
// even if reading and writing still agree with each other.
TEST_F(Frames, SavedStateHasItsHandWorkedBytes) {
  auto frame = SmallFrame();
  const auto write = [&](zbsStatus* st, zbsStream* s) { frame->WriteState(st, s); };
  // The lengths are given because the bytes contain zeros, at which a plain C string would end.
  // The second word 0x22 is the text 34, and the tail is the path: its count 2, then 2 and 5.
  EXPECT_EQ(memtext::Written(zbsStream::kText, write),
            std::string("\x34\n" "34\n" "\0\n" "2\n" "\0\n\0\n" "0\n" "1\n" "2\n2\n5\n", 23));
  // Binary words are two bytes with the high one first, so 0x22 becomes 00 22. The first word
  // appears as the single byte 34 in both modes.
  EXPECT_EQ(memtext::Written(zbsStream::kBinary, write),
            std::string("\x34\n" "\0\x22\n" "\0\n" "\0\x02\n" "\0\n\0\n" "\0\0\n" "\0\x01\n", 20) +
                memtext::Written(zbsStream::kBinary, [](zbsStatus* st, zbsStream* s) {
                  ztfCopyPath path;
                  EXPECT_EQ(path.Append(2), 0);
                  EXPECT_EQ(path.Append(5), 0);
                  path.WriteText(st, s);
                }));
}

// Fills the frame with a number, a text, an unset local, a stored position, a raised flag and a
// path, so that reading back has to restore different kinds of content.
TEST_F(Frames, SavedStateReadsBackToTheSameBytes) {
  zCalcFieldList args;
  EXPECT_EQ(args.SetCount(2), 0);
  args.SetAt(0, Number(10));
  zCalcScriptValue text;
  EXPECT_EQ(text.SetSlotText("words", 1), 0);
  args.SetAt(1, text);
  zCalcEntry2500 frame;
  zbsStatus status = 0;
  auto path = std::make_unique<ztfCopyPath>();
  EXPECT_EQ(path->Append(3), 0);
  frame.Reset(&status, routine.Entry(), &args, std::move(path));
  ASSERT_EQ(status, 0);
  frame.SetPositional(2, Number(9));
  frame.SetResultFlag(1);

  // Saved interview state travels in text-mode streams (the copy path reads
  // only its text form).
  for (std::uint32_t mode : {zbsStream::kText}) {
    const std::string bytes = memtext::Written(mode, [&](zbsStatus* st, zbsStream* s) { frame.WriteState(st, s); });
    zCalcEntry2500 back;
    EXPECT_EQ(memtext::ReadBack(bytes, mode, [&](zbsStatus* st, zbsStream* s) { back.ReadState(st, s); }), 0);
    EXPECT_EQ(back.GetEntryCount(), 3);
    EXPECT_EQ(back.GetResultFlag(), 1);
    ASSERT_NE(back.GetCopyPath(), nullptr);
    EXPECT_EQ(back.GetCopyPath()->GetAt(0), 3);
    // Writing the restored frame again and comparing the bytes covers the members that are not
    // checked singly.
    EXPECT_EQ(memtext::Written(mode, [&](zbsStatus* st, zbsStream* s) { back.WriteState(st, s); }), bytes) << mode;

    // Every shortened copy fails with a status and no crash.
    for (std::size_t n = 0; n + 1 < bytes.size(); n += 3) {
      // A new frame for each length keeps a partly read state from affecting the next try. Lengths
      // go up in steps of 3 and stop short of the copy that lacks just its last byte.
      zCalcEntry2500 cut;
      EXPECT_NE(memtext::ReadBack(bytes.substr(0, n), mode, [&](zbsStatus* st, zbsStream* s) { cut.ReadState(st, s); }),
                0)
          << mode << " " << n;
    }
  }
}

}  // namespace
