// Node locators and the item evaluator: locator comparison, copy levels and
// stream form; the item functions and item terms over a frame that reports
// its interview position.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/support/memory_text.h"
#include "tests/support/rule_code.h"
#include "calc/zCalcFrames.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdTextHeap.h"
#include "formlib/zfdValueCell.h"
#include "interview/zinItemEvaluator.h"
#include "interview/zinNodeLocator.h"

namespace {

// A negative kind, the default, skips SetTreeKind and leaves a locator that differs from one given
// a kind, as the comparison of {1, 2} without a 3 checks below.
zinNodeLocator Locator(const std::string& name, std::vector<std::uint16_t> copies, int kind = -1) {
  zinNodeLocator locator;
  locator.SetName(name);
  // Levels are filled from 0 upward, so each call adds one level at the end. Starting higher would
  // put zeros into the levels below, as SetCopyAt(3, 7) does further down.
  for (std::uint16_t i = 0; i < copies.size(); ++i) EXPECT_EQ(locator.SetCopyAt(i, copies[i]), 0);
  if (kind >= 0) locator.SetTreeKind(static_cast<std::uint8_t>(kind));
  return locator;
}

TEST(NodeLocator, EqualityCopyLevelsAndClones) {
  const zinNodeLocator a = Locator("WAGES", {1, 2}, 3);
  EXPECT_TRUE(a.IsEqual(Locator("WAGES", {1, 2}, 3)));
  EXPECT_EQ(zinNodeLocator::CompareLocators(&a, &a), 0);
  EXPECT_FALSE(a.IsEqual(Locator("WAGES", {1, 3}, 3)));
  EXPECT_FALSE(a.IsEqual(Locator("WAGES", {1, 2})));
  EXPECT_FALSE(a.IsEqual(Locator("WAGES", {1, 2}, 4)));
  EXPECT_FALSE(a.IsEqual(Locator("OTHER", {1, 2}, 3)));
  // The extra level holds copy 0 and still counts: {1, 2} sorts before {1, 2, 0}, so a trailing 0
  // is not the same as no level.
  const zinNodeLocator b = Locator("WAGES", {1, 2, 0}, 3);
  EXPECT_EQ(zinNodeLocator::CompareLocators(&a, &b), -1);

  zinNodeLocator grown = Locator("X", {5});
  // Writing level 3 into a one-level locator grows the list and fills the gap with zeros: {5}
  // becomes {5, 0, 0, 7}.
  ASSERT_EQ(grown.SetCopyAt(3, 7), 0);
  ASSERT_EQ(grown.GetCopyCount(), 4);
  EXPECT_EQ(grown.GetCopyAt(0), 5);
  EXPECT_EQ(grown.GetCopyAt(1), 0);
  EXPECT_EQ(grown.GetCopyAt(2), 0);
  EXPECT_EQ(grown.GetCopyAt(3), 7);
  ASSERT_EQ(grown.SetCopyCount(2), 0);
  EXPECT_EQ(grown.GetCopyAt(0), 5);
  // The shrink leaves {5, 0}; reading past the end gives 0, not the old 7 and not an error.
  EXPECT_EQ(grown.GetCopyAt(3), 0);

  zbsStatus status = 0;
  std::unique_ptr<zinNodeLocator> clone = a.Clone(&status);
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsEqual(a));
}

TEST(NodeLocator, StreamFormHasItsHandWorkedBytesAndReadsBack) {
  const zinNodeLocator with = Locator("WAGES", {1, 2}, 3);
  const zinNodeLocator without = Locator("KIDS", {});
  const struct {
    const zinNodeLocator* locator;
    std::uint32_t mode;
    // Name length, name, copy count, the copies, then 0 or 1 for a tree kind, and the kind as a
    // raw byte if there is one. Binary numbers take two bytes, high byte first, plus the newline.
    // The binary literal starts with a zero byte, so its length must be passed: 3 + 5 for the
    // name, 4 * 3 for the numbers and 2 for the kind make 22.
    std::string bytes;
  } cases[] = {
      {&with, zbsStream::kText, std::string("5\nWAGES" "2\n" "1\n" "2\n" "1\n" "\x03\n")},
      {&without, zbsStream::kText, std::string("4\nKIDS" "0\n" "0\n")},
      {&with, zbsStream::kBinary, std::string("\0\x05\nWAGES" "\0\x02\n" "\0\x01\n" "\0\x02\n" "\0\x01\n" "\x03\n", 22)},
  };
  for (const auto& c : cases) {
    const std::string written =
        memtext::Written(c.mode, [&](zbsStatus* st, zbsStream* s) { c.locator->Write(st, s); });
    EXPECT_EQ(written, c.bytes);
    zinNodeLocator back;
    EXPECT_EQ(memtext::ReadBack(written, c.mode, [&](zbsStatus* st, zbsStream* s) { back.Read(st, s); }), 0);
    EXPECT_TRUE(back.IsEqual(*c.locator));
    zinNodeLocator cut;
    // Dropping three bytes cuts each case right after a number and before its newline: the text
    // form of KIDS then ends in the copy count 0. The reader must report that and not take the
    // number as complete.
    EXPECT_NE(memtext::ReadBack(written.substr(0, written.size() - 3), c.mode,
                                [&](zbsStatus* st, zbsStream* s) { cut.Read(st, s); }),
              0);
  }
}

// A frame that reports a position in an interview tree.
class PositionFrame : public zCalcEntry2500, public zinPositionQuery {
 public:
  bool IsNodeOpen(zbsStatus*) override { return open; }
  bool GetSavedOpenFlag() override { return savedOpen; }
  std::uint8_t GetTreeKind() override { return treeKind; }
  bool HasNextSibling(zbsStatus*, std::uint16_t selector) override { return selector == 1; }
  std::uint16_t GetChildCount(zbsStatus*, std::uint16_t selector) override {
    // The result gives away the selector that arrived: 11 means 1, 10 means 0. So the cases below
    // can show that selector 9, and selectors 1 and 2 in a tree of kind 0, reach the frame as 0.
    return static_cast<std::uint16_t>(10 + selector);
  }
  std::uint16_t GetNavigationMode() override { return mode; }
  std::uint16_t GetCopyAt(zbsStatus*, std::uint16_t level) override { return static_cast<std::uint16_t>(level * 3); }
  bool IsActiveBelow(zbsStatus*, const zinNodeLocator& locator) override { return locator.GetName() == "ACTIVE"; }
  std::unique_ptr<zinNodeLocator> LocateCurrent(zbsStatus* status) override { return current.Clone(status); }
  std::unique_ptr<zinNodeLocator> LocateAncestor(zbsStatus* status, const std::string& item) override {
    // Null without touching the status: having no such ancestor is an answer, not a failure.
    return item == "PARENT" ? Locator("PARENT", {4}).Clone(status) : nullptr;
  }
  const zinNodeLocator* GetFrameObject(std::uint8_t key, std::uint16_t slot) override {
    // Key and slot are folded into one number, key 7 and slot 2 giving 702, so slots must stay
    // below 100 or two pairs would share an entry. The map keeps ownership of what is handed out.
    auto it = objects.find(key * 100 + slot);
    return it != objects.end() ? &it->second : nullptr;
  }

  bool open = true;
  bool savedOpen = false;
  std::uint8_t treeKind = 0;
  std::uint16_t mode = 1;
  zinNodeLocator current = Locator("CURRENT", {2}, 1);
  std::map<int, zinNodeLocator> objects;
};

class ItemEvaluator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    evaluator.Bind(nullptr, &frame);
  }
  std::string Value(const std::string& source, zbsStatus expect = 0) {
    zCalcScriptValue value;
    EXPECT_EQ(ruletest::Evaluate(evaluator, source, &value), expect) << source;
    // The text comes back even when the evaluation failed; a caller that expects an error relies
    // on the status check and ignores it.
    return ruletest::SlotText(value);
  }
  std::unique_ptr<zinNodeLocator> Locate(const std::string& source, zbsStatus expect = 0) {
    const ruletest::Code code(source);
    zbsStatus status = 0;
    std::unique_ptr<zinNodeLocator> locator = evaluator.EvaluateLocator(&status, code.Term());
    EXPECT_EQ(status, expect) << source;
    // Returned whatever the status was, so that failure tests can also check that no locator came
    // out.
    return locator;
  }

  PositionFrame frame;
  zinItemEvaluator evaluator;
};

TEST_F(ItemEvaluator, ItemFunctionsAnswerFromThePosition) {
  EXPECT_EQ(Value("call 0x5000D ( )"), "0");
  // The function tells whether the flag is set, not its value: 5 comes back as 1.
  evaluator.SetItemFlag(5);
  EXPECT_EQ(Value("call 0x5000D ( )"), "1");
  EXPECT_EQ(Value("call 0x50007 ( int 0 int 1 )"), "1");  // other functions are the base's

  const struct {
    std::uint8_t treeKind;
    std::uint16_t mode;
    const char* source;
    const char* text;
  } cases[] = {
      {0, 1, "call 0x70001 ( )", "1"},
      {0, 1, "call 0x70002 ( )", "0"},
      // Function 5 with operand 2 holds only in navigation mode 3.
      {0, 3, "call 0x70005 ( int 2 )", "1"},
      {0, 2, "call 0x70005 ( int 2 )", "0"},
      {0, 1, "call 0x70005 ( int 0 )", "1"},
      {0, 1, "call 0x70005 ( int 3 )", "<empty>"},
      // In a tree of kind 0 every selector counts all nodes.
      {0, 1, "call 0x70004 ( int 1 )", "10"},
      {0, 1, "call 0x70004 ( int 2 )", "10"},
      {2, 1, "call 0x70004 ( int 1 )", "11"},
      {2, 1, "call 0x70004 ( int 2 )", "12"},
      {2, 1, "call 0x70004 ( int 9 )", "10"},
      {2, 1, "call 0x70003 ( int 1 )", "1"},
      {0, 1, "call 0x70003 ( int 1 )", "0"},
      {0, 1, "call 0x70006 ( int 2 )", "6"},
      {0, 1, "call 0x70007 ( item 6 \"ACTIVE\" ( ) )", "1"},
      {0, 1, "call 0x70007 ( item 6 \"OTHER\" ( ) )", "0"},
      {0, 1, "call 0x70007 ( item 4 \"NONE\" )", "0"},
      {0, 1, "call 0x70009 ( )", "<empty>"},
  };
  for (const auto& c : cases) {
    // The other frame members keep their defaults, which is why function 1 gives 1 (open) and
    // function 2 gives 0 (savedOpen).
    frame.treeKind = c.treeKind;
    frame.mode = c.mode;
    EXPECT_EQ(Value(c.source), c.text) << c.source;
  }
  // A plain number where an item term belongs counts as corrupt code, while a left-out operand has
  // a status of its own.
  Value("call 0x70007 ( int 1 )", zbs::kCorrupt);
  Value("call 0x70007 ( )", zcalc::kArgumentMissing);

  // A caller that does not report a position.
  zCalcEntry2500 plain;
  // This frame has no zinPositionQuery side, so a position function must fail with a status
  // instead of answering 0.
  evaluator.Bind(nullptr, &plain);
  Value("call 0x70001 ( )", zcalc::kNoEvalService);
}

TEST_F(ItemEvaluator, ItemTermsBecomeLocators) {
  frame.objects[7 * 100 + 2] = Locator("HELD", {9}, 1);
  auto held = Locate("item 1 7 2 0");
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->IsEqual(Locator("HELD", {9}, 1)));
  // An empty slot gives null with status 0, which Locate checks by default.
  EXPECT_EQ(Locate("item 1 7 3 0"), nullptr);
  // Here the slot is computed: 0x20001 adds, so 1 + 1 picks slot 2 and finds the locator that the
  // direct form found above.
  held = Locate("item 2 0 ( field 7 0 0 call 0x20001 ( int 1 int 1 ) )");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetName(), "HELD");

  // The name in a sub-kind 3 term plays no part; the frame's current node is the result.
  auto current = Locate("item 3 \"ANY\"");
  ASSERT_NE(current, nullptr);
  EXPECT_TRUE(current->IsEqual(frame.current));
  auto parent = Locate("item 4 \"PARENT\"");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->GetCopyAt(0), 4);
  EXPECT_EQ(Locate("item 4 \"NOANCESTOR\""), nullptr);

  // Sub-kind 5 extends the current node's copies; 6 and 7 start from none.
  auto extended = Locate("item 5 \"CHILD\" ( int 4 kind 0 call 0x20001 ( int 2 int 3 ) )");
  ASSERT_NE(extended, nullptr);
  // The 2 comes from the current node, then 4, then 0 for the kind term, then 2 + 3 = 5. The tree
  // kind 1 is taken over from the current node too.
  EXPECT_TRUE(extended->IsEqual(Locator("CHILD", {2, 4, 0, 5}, 1)));
  auto fresh = Locate("item 6 \"NEW\" ( int 8 )");
  ASSERT_NE(fresh, nullptr);
  // The expected locator is built without a tree kind, so a fresh one must not pick up the current
  // node's.
  EXPECT_TRUE(fresh->IsEqual(Locator("NEW", {8})));
  // Sub-kind 9 gives null with status 0, unlike a term that is no item at all, which is corrupt.
  EXPECT_EQ(Locate("item 9"), nullptr);

  // Failures hand out nothing.
  EXPECT_EQ(Locate("item 6 \"NEW\" ( call 0x5000F ( ) )", zcalc::kArgumentMissing), nullptr);
  EXPECT_EQ(Locate("int 3", zbs::kCorrupt), nullptr);
}

}  // namespace
