/*
 * Exercises the value library on small cells built in memory, checking what arithmetic,
 * comparison, text, date and conversion calls return. Most tests fill a table of cases, run each
 * through one library call with a fresh status, and compare the resulting cell with an expected
 * type plus payload or text. Operands and results are held in owning pointers, and a null pointer
 * stands for a missing value both going in and coming out. The fixture registers the default text
 * heap first, because the text and date cells are stored there.
 */
#include "calc/valuelib.h"
#include "calc/zCalcSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/zbsDecimal.h"
#include "foundation/zbsString.h"
#include "formlib/zfdValueCell.h"

namespace {

struct CellFree {
  // Lets unique_ptr release cells through FreeValue. It is not called for a null pointer, so a
  // missing value can be held in a Cell like any other.
  void operator()(zfdValueCell* c) const { FreeValue(c); }
};
using Cell = std::unique_ptr<zfdValueCell, CellFree>;

class ValueLibrary : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running without the heap that Txt names when
  // it stores a text.
  void SetUp() override { ASSERT_EQ(RegisterDefaultTextHeap(), zbs::kOk); }

  // A number cell with a raw payload.
  static Cell Num(std::int32_t payload, std::uint8_t type = zfd::kTypeInteger, std::uint8_t flags = 0) {
    // The type carries the decimal places, not the payload: Num(15, 13) is 1.5 and Num(25, 14) is
    // 0.25. The cast keeps the bit pattern of a negative number, which Check turns back into a
    // signed one.
    zbsStatus st = 0;
    Cell c(NewValue(&st, static_cast<std::uint32_t>(payload), type));
    c->SetFlags(flags);
    return c;
  }
  // A text-bearing cell parsed from a text.
  static Cell Txt(const char* text, std::uint8_t type = zfd::kTypeText) {
    zbsStatus st = 0;
    // The cell starts without a type, and SetTextString gives it both type and text. A refused
    // text is reported with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    Cell c(NewValue(&st, 0, zfd::kTypeNone));
    zbsString s(&st, text);
    EXPECT_EQ(c->SetTextString(type, s, 0, zfd::kDefaultHeap), 0) << text;
    return c;
  }
  static Cell Date(const char* text) { return Txt(text, zfd::kTypeDate); }

  // Returns a std::string, so the text is copied out before the local zbsString is destroyed.
  static std::string Plain(const zfdValueCell* c) {
    zbsString s;
    (void)c->Format(s, 3);
    return s.GetText();
  }
};

// What a result should be: its type and either its payload or its text.
struct Expect {
  // The payload is compared only when text is null. Expectations that carry a text therefore give
  // 0 as a filler payload, which is never checked.
  std::uint8_t type;
  std::int32_t payload = 0;
  const char* text = nullptr;
};

// An empty want demands a null result, which is different from a cell holding zero or an empty
// text. The trace adds the case name to each failure reported in here.
void Check(const zfdValueCell* got, const std::optional<Expect>& want, const std::string& what) {
  SCOPED_TRACE(what);
  if (!want) {
    EXPECT_EQ(got, nullptr);
    return;
  }
  // ASSERT leaves only this helper, so a null result fails its own case and the caller's loop goes
  // on with the next one.
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->GetType(), want->type);
  if (want->text != nullptr) {
    zbsString s;
    (void)got->Format(s, 3);
    EXPECT_STREQ(s.GetText(), want->text);
  } else {
    EXPECT_EQ(static_cast<std::int32_t>(got->GetPayload()), want->payload);
  }
}

TEST_F(ValueLibrary, ArithmeticFollowsScalesDatesAndMissingOperands) {
  using namespace zcalc;
  const Cell none;
  struct Case {
    const char* name;
    int code;
    // The cells make a Case movable but not copyable. That is why the table is filled by
    // push_back; a braced list for the whole vector would need copies.
    Cell left;
    Cell right;
    std::optional<Expect> want;
  };
  std::vector<Case> cases;
  // The operands are brought to the same scale first: 2 becomes 20 tenths, and 15 + 20 = 35 is
  // 3.5.
  cases.push_back({"1.5 + 2", kAdd, Num(15, 13), Num(2), Expect{13, 35}});
  // Decimal places add up in a product: 25 x 2 = 50 with 2 + 1 = 3 places, so 0.050 in type 15.
  cases.push_back({"0.25 x 0.2", kMultiply, Num(25, 14), Num(2, 13), Expect{15, 50}});
  // The left operand decides whether type 12 survives. The next case has the types the other way
  // round and gives a plain type 10.
  cases.push_back({"whole amount + number keeps type 12", kAdd, Num(5, 12), Num(3), Expect{12, 8}});
  cases.push_back({"number + whole amount is a number", kSubtract, Num(5), Num(3, 12), Expect{10, 2}});
  // In addition and subtraction a single missing operand counts as zero, so this is 0 - 5. Only
  // when both are missing is the result missing too.
  cases.push_back({"missing - 5", kSubtract, nullptr, Num(5), Expect{10, -5}});
  cases.push_back({"both missing", kAdd, nullptr, nullptr, std::nullopt});
  cases.push_back({"date - date is days", kSubtract, Date("03/01/1999"), Date("02/01/1999"), Expect{10, 28}});
  // February 1999 has 28 days, so four days after the 25th is March 1.
  cases.push_back({"date + days is a date", kAdd, Date("02/25/1999"), Num(4), Expect{4, 0, "03/01/1999"}});
  // Division by zero leaves the status at 0 and reports itself through the value: an overflow mark
  // chosen by the sign of the dividend.
  cases.push_back({"7 / 0", kDivide, Num(7), Num(0), Expect{10, zbsDecimal::kPositiveOverflow}});
  cases.push_back({"-7 / 0", kDivide, Num(-7), Num(0), Expect{10, zbsDecimal::kNegativeOverflow}});
  // Integer division cuts toward zero: -3.5 becomes -3, where rounding down would give -4.
  cases.push_back({"-7 div 2", kIntDivide, Num(-7), Num(2), Expect{10, -3}});
  // Unlike addition, a product with a missing factor is missing, not zero.
  cases.push_back({"x missing", kMultiply, Num(7), nullptr, std::nullopt});
  cases.push_back({"negate 1.5", kNegate, Num(15, 13), nullptr, Expect{13, -15}});
  cases.push_back({"ceiling -1.5", kCeiling, Num(-15, 13), nullptr, Expect{10, -1}});
  cases.push_back({"floor -1.5", kFloor, Num(-15, 13), nullptr, Expect{10, -2}});
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
  cases.push_back({"round 2.5", kRound, Num(25, 13), nullptr, Expect{10, 3}});
  cases.push_back({"round -2.5", kRound, Num(-25, 13), nullptr, Expect{10, -3}});
  cases.push_back({"abs -3", kAbs, Num(-3), nullptr, Expect{10, 3}});
  // The missing side takes part as zero instead of being passed over: max(0, -5) is 0, and
  // likewise min(0, 5) is 0 below.
  cases.push_back({"max(missing, -5)", kMax, nullptr, Num(-5), Expect{10, 0}});
  cases.push_back({"min(missing, 5)", kMin, nullptr, Num(5), Expect{10, 0}});
  // A text beside a date is read as a date, and the result has the date type even though the text
  // operand wins.
  cases.push_back({"max of a date and a text date", kMax, Date("03/01/1999"), Txt("04/02/1999"),
                   Expect{4, 0, "04/02/1999"}});
  // The remainder goes with truncating division: -7 = 3 x -2 - 1, so it is negative like the
  // dividend.
  cases.push_back({"-7 rem 3", kRemainder, Num(-7), Num(3), Expect{10, -1}});
  cases.push_back({"7.5 rem 2", kRemainder, Num(75, 13), Num(2), Expect{13, 15}});
  // A zero divisor gives 0 here, not the overflow mark that division returns.
  cases.push_back({"7 rem 0", kRemainder, Num(7), Num(0), Expect{10, 0}});
  // Digits are counted from the right starting at 1, so digit 2 of 12345 is 4. A position beyond
  // the number gives 0.
  cases.push_back({"digit 2 of 12345", kDigit, Num(12345), Num(2), Expect{10, 4}});
  cases.push_back({"digit 11 of 12345", kDigit, Num(12345), Num(11), Expect{10, 0}});
  // The ratio is held between 0 and 1: 3/2 becomes 1 and -1/2 becomes 0, both as whole numbers. A
  // true fraction comes back in type 20 with eight places, so 1/4 is 25000000.
  cases.push_back({"ratio 3/2", kRatio, Num(3), Num(2), Expect{10, 1}});
  cases.push_back({"ratio -1/2", kRatio, Num(-1), Num(2), Expect{10, 0}});
  cases.push_back({"ratio 1/4", kRatio, Num(1), Num(4), Expect{20, 25000000}});
  cases.push_back({"digits of an identification number", kAdd, Txt("123-45-6789", zfd::kTypeSsn), Num(1),
                   Expect{10, 123456790}});
  for (const Case& c : cases) {
    zbsStatus st = 0;
    Cell r(CombineValues(&st, c.code, c.left.get(), c.right.get()));
    EXPECT_EQ(st, 0) << c.name;
    Check(r.get(), c.want, c.name);
  }
}

TEST_F(ValueLibrary, ArithmeticCarriesOnlyTheEstimateMarkAndStopsOnUnreadableText) {
  zbsStatus st = 0;
  // A lone operand of an addition is copied in its own type, flags reduced.
  Cell money = Num(1234, zfd::kTypeMoney, 0x90);
  // The result keeps the money type and its payload, where a computed sum could have changed the
  // type.
  Cell copy(CombineValues(&st, zcalc::kAdd, nullptr, money.get()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), zfd::kTypeMoney);
  EXPECT_EQ(copy->GetPayload(), 1234u);
  // 0x90 is 0x80 and 0x10 together; only the estimate mark 0x10 passes to a result.
  EXPECT_EQ(copy->GetFlags(), 0x10);

  Cell text = Txt("kept");
  text->SetFlags(0x10);
  // With the other side missing the text is copied without being read as a number; reading "kept"
  // as one would have set kBadNumberText.
  Cell textCopy(CombineValues(&st, zcalc::kSubtract, text.get(), nullptr));
  EXPECT_EQ(Plain(textCopy.get()), "kept");

  // One marked operand is enough to mark the product, while the 0x80 of the other is dropped. The
  // temporary operands die at the end of this statement, so the result must not depend on them.
  Cell marked(CombineValues(&st, zcalc::kMultiply, Num(2, 10, 0x80).get(), Num(3, 10, 0x10).get()));
  EXPECT_EQ(marked->GetFlags(), 0x10);
  Cell plain(CombineValues(&st, zcalc::kMultiply, Num(2, 10, 0x80).get(), Num(3).get()));
  EXPECT_EQ(plain->GetFlags(), 0);
  EXPECT_EQ(st, 0);

  // Here both sides are present, so the text has to be read as a number and fails. The status is
  // deliberately left set for the last call of the test.
  Cell bad(CombineValues(&st, zcalc::kAdd, Txt("abc").get(), Num(1).get()));
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(st, zfd::kBadNumberText);
  // With the status set nothing is computed.
  EXPECT_EQ(CombineValues(&st, zcalc::kAdd, Num(1).get(), Num(1).get()), nullptr);
}

TEST_F(ValueLibrary, ComparisonsAcrossTypes) {
  using namespace zcalc;
  struct Case {
    const char* name;
    int code;
    Cell left;
    Cell right;
    std::uint16_t want;
  };
  std::vector<Case> cases;
  // Two missing values are equal, so == and >= hold while > and != do not.
  cases.push_back({"missing == missing", kEqual, nullptr, nullptr, 1});
  cases.push_back({"missing > missing", kGreater, nullptr, nullptr, 0});
  cases.push_back({"missing >= missing", kGreaterEqual, nullptr, nullptr, 1});
  cases.push_back({"missing != missing", kNotEqual, nullptr, nullptr, 0});
  // Against a number a missing value compares as zero, hence below 5 and above -1.
  cases.push_back({"missing < 5", kLess, nullptr, Num(5), 1});
  cases.push_back({"-1 < missing", kLess, Num(-1), nullptr, 1});
  cases.push_back({"whole amount 7 == number 7", kEqual, Num(7, 12), Num(7), 1});
  // Values are compared, not payloads: 150 hundredths and 15 tenths are both 1.5.
  cases.push_back({"1.50 == 1.5 across scales", kEqual, Num(150, 14), Num(15, 13), 1});
  cases.push_back({"1.5 > 1", kGreater, Num(15, 13), Num(1), 1});
  // The payload is stored unsigned, where -2 is a huge number; the comparison has to treat it as
  // signed.
  cases.push_back({"-2 < 1 signed", kLess, Num(-2), Num(1), 1});
  cases.push_back({"abc < abd", kLess, Txt("abc"), Txt("abd"), 1});
  // A text operand makes this a comparison of texts: "10" sorts before "9" because '1' comes
  // before '9', though 10 < 9 is false for numbers.
  cases.push_back({"text 10 < number 9 as texts", kLess, Txt("10"), Num(9), 1});
  cases.push_back({"empty text == missing", kEqual, Txt(""), nullptr, 1});
  // Opposite a date the text is read as a date. Compared as texts, "03/01/1999" and "3/1/1999"
  // would differ.
  cases.push_back({"date == same date as text", kEqual, Date("03/01/1999"), Txt("3/1/1999"), 1});
  cases.push_back({"later date is greater", kGreater, Date("03/01/1999"), Date("02/28/1999"), 1});
  cases.push_back({"date > missing", kGreater, Date("03/01/1999"), nullptr, 1});
  cases.push_back({"ssn form compares as text", kLess, Txt("123-45-6789", zfd::kTypeSsn),
                   Txt("223-45-6789", zfd::kTypeSsn), 1});
  // Presence asks whether there is a cell at all, so a stored zero is present. The next case shows
  // that only the left operand counts.
  cases.push_back({"present", kPresent, Num(0), nullptr, 1});
  cases.push_back({"absent", kPresent, nullptr, Num(1), 0});
  cases.push_back({"never", kNever, Num(1), Num(1), 0});
  cases.push_back({"valid date", kValidDate, Date("02/28/1999"), nullptr, 1});
  // An unreadable date is simply a "no" here: the loop still expects status 0, unlike arithmetic
  // on unreadable text.
  cases.push_back({"text that is no date", kValidDate, Txt("hello"), nullptr, 0});
  cases.push_back({"unknown code", 42, Num(1), Num(1), 0});
  for (const Case& c : cases) {
    zbsStatus st = 0;
    EXPECT_EQ(CompareValues(&st, c.code, c.left.get(), c.right.get()), c.want) << c.name;
    EXPECT_EQ(st, 0) << c.name;
  }
}

TEST_F(ValueLibrary, TextFunctions) {
  using namespace zcalc;
  struct Case {
    int code;
    const char* text;
    Cell second;
    Cell third;
    std::optional<Expect> want;
  };
  std::vector<Case> cases;
  cases.push_back({kLength, "hello", nullptr, nullptr, Expect{10, 5}});
  // Positions start at 1, so "ll" in "hello" is at 3, which leaves 0 free to mean not found.
  cases.push_back({kFind, "hello", Txt("ll"), nullptr, Expect{10, 3}});
  cases.push_back({kFind, "hello", Txt("z"), nullptr, Expect{10, 0}});
  cases.push_back({kUpper, "Mixed 1", nullptr, nullptr, Expect{7, 0, "MIXED 1"}});
  cases.push_back({kLower, "Mixed 1", nullptr, nullptr, Expect{7, 0, "mixed 1"}});
  cases.push_back({kSubstring, "abcdef", Num(2), Num(3), Expect{7, 0, "bcd"}});
  // A start of 0 acts like 1: two characters from there are "ab".
  cases.push_back({kSubstring, "abcdef", Num(0), Num(2), Expect{7, 0, "ab"}});
  // A missing length counts as zero and gives an empty text, not the rest of the string.
  cases.push_back({kSubstring, "abcdef", Num(5), nullptr, Expect{7, 0, ""}});
  cases.push_back({kSubstring, "abcdef", Txt("3"), Num(-2), Expect{7, 0, ""}});
  // Trimming moves the blanks to the other end instead of dropping them, so the length stays the
  // same.
  cases.push_back({kTrimLeft, "  ab", nullptr, nullptr, Expect{7, 0, "ab  "}});
  cases.push_back({kTrimRight, "ab  ", nullptr, nullptr, Expect{7, 0, "  ab"}});
  cases.push_back({kDelete, "a-b-c", Txt("-"), nullptr, Expect{7, 0, "abc"}});
  cases.push_back({kReplace, "a-b-c", Txt("-"), Txt("+"), Expect{7, 0, "a+b+c"}});
  // The second operand is removed as a whole and as often as it repeats: "xy" goes twice and
  // leaves "ab".
  cases.push_back({kStripLeading, "xyxyab", Txt("xy"), nullptr, Expect{7, 0, "ab"}});
  cases.push_back({kStripTrailing, "abxyxy", Txt("xy"), nullptr, Expect{7, 0, "ab"}});
  // An empty pattern matches nothing and must leave the text as it is.
  cases.push_back({kStripTrailing, "ab", Txt(""), nullptr, Expect{7, 0, "ab"}});
  // The operands are swapped compared with the other functions: the first is the pattern, the
  // second the text worked on. Runs at both ends vanish and a run in the middle shrinks to one, so
  // "--a----b--" gives "a-b".
  cases.push_back({kSqueeze, "-", Txt("--a----b--"), nullptr, Expect{7, 0, "a-b"}});
  cases.push_back({kSqueeze, "ab", Txt("ababxabab"), nullptr, Expect{7, 0, "x"}});
  cases.push_back({kSqueeze, "-", Txt("a-"), nullptr, Expect{7, 0, "a"}});
  cases.push_back({kSqueeze, "-", nullptr, nullptr, std::nullopt});
  cases.push_back({kPadLeft, "7", Num(3), Txt("0"), Expect{7, 0, "007"}});
  // The width may come as a text, and without a third operand the fill is a blank.
  cases.push_back({kPadRight, "7", Txt("3"), nullptr, Expect{7, 0, "7  "}});
  // The width is a minimum; a longer text is never cut.
  cases.push_back({kPadLeft, "1234", Num(2), Txt("0"), Expect{7, 0, "1234"}});
  // An unknown code gives an empty cell of type 0 with status 0, not a null result.
  cases.push_back({99, "x", nullptr, nullptr, Expect{0, 0}});
  for (const Case& c : cases) {
    zbsStatus st = 0;
    Cell text = Txt(c.text);
    Cell r(ApplyTextFunction(&st, c.code, text.get(), c.second.get(), c.third.get()));
    EXPECT_EQ(st, 0);
    Check(r.get(), c.want, std::to_string(c.code) + " " + c.text);
  }

  zbsStatus st = 0;
  EXPECT_EQ(ApplyTextFunction(&st, kLength, nullptr, nullptr, nullptr), nullptr);
  // A number is taken in its plain text form.
  Cell n(ApplyTextFunction(&st, kLength, Num(-12345, 14, 0x10).get(), nullptr, nullptr));
  EXPECT_EQ(n->GetPayload(), 7u);  // "-123.45"
  EXPECT_EQ(n->GetFlags(), 0x10);
}

// A text whose size comes from an operand (a width, a replacement for
// every occurrence, the same value joined many times) is measured before it
// is made: one longer than any value holds is not made (a formula of 39
// bytes once took gigabytes so), and the status is the one storing it
// would give.
TEST_F(ValueLibrary, TextsSizedByOperandsAreMeasuredBeforeTheyAreMade) {
  using namespace zcalc;
  const std::string longest(kMaxTextLength, 'x');
  const std::string thousand(1000, 'a');
  struct Case {
    const char* name;
    int code;
    std::string text;
    Cell second;
    Cell third;
    std::size_t length;  // 0: refused
  };
  std::vector<Case> cases;
  cases.push_back({"pad left to 2^31-1", kPadLeft, "x", Num(0x7FFFFFFF), Txt("0"), 0});
  cases.push_back({"pad right to 2^31-1", kPadRight, "x", Num(0x7FFFFFFF), nullptr, 0});
  cases.push_back({"pad left, a width read from a text", kPadLeft, "x", Txt("2000000000"), Txt("*"), 0});
  // This case and the next pin the limit from both sides: a text of exactly kMaxTextLength is
  // made, one character more is refused.
  cases.push_back({"pad right one past the longest", kPadRight, "x", Num(kMaxTextLength + 1), nullptr, 0});
  cases.push_back({"pad left to the longest", kPadLeft, "x", Num(kMaxTextLength), Txt("0"), kMaxTextLength});
  // A width below the present length adds nothing, so the single character stays.
  cases.push_back({"pad to a negative width", kPadLeft, "x", Num(-5), nullptr, 1});
  // Each of the 1000 characters would turn into 1000, a million in all.
  cases.push_back({"replace growing past the longest", kReplace, thousand, Txt("a"), Txt(thousand.c_str()), 0});
  // Ten occurrences of 6,000 characters and 4,997 others: the longest exactly.
  cases.push_back({"replace growing to the longest", kReplace, std::string(10, 'a') + std::string(4997, 'c'),
                   Txt("a"), Txt(std::string(6000, 'b').c_str()), kMaxTextLength});
  // The longest text has 64997 characters: 32498 pairs each become one character and the odd last
  // one stays, giving 32499.
  cases.push_back({"replace shrinking the longest", kReplace, longest, Txt("xx"), Txt("y"),
                   kMaxTextLength / 2 + kMaxTextLength % 2});
  cases.push_back({"trim keeps the longest", kTrimLeft, longest, nullptr, nullptr, kMaxTextLength});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zbsStatus st = 0;
    Cell text = Txt(c.text.c_str());
    Cell r(ApplyTextFunction(&st, c.code, text.get(), c.second.get(), c.third.get()));
    if (c.length == 0) {
      EXPECT_EQ(st, zfd::kHeapNoRoom);
      EXPECT_EQ(r, nullptr);
    } else {
      EXPECT_EQ(st, 0);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(Plain(r.get()).size(), c.length);
    }
  }
  // Joining: the same value many times over is measured as a whole.
  Cell piece = Txt(std::string(kMaxTextLength / 4, 'x').c_str());
  // A quarter of 64997 is 16249 after rounding down. Four pieces make 64996 and just fit; the
  // fifth would bring 81245.
  for (const std::size_t times : {4u, 5u, 300u}) {
    SCOPED_TRACE(times);
    // The list holds the same pointer repeatedly and owns nothing; piece must outlive the call.
    std::vector<const zfdValueCell*> values(times, piece.get());
    zbsStatus st = 0;
    Cell r(ConcatenateValues(&st, values));
    if (times == 4) {
      EXPECT_EQ(st, 0);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(Plain(r.get()).size(), 4 * (kMaxTextLength / 4));
    } else {
      EXPECT_EQ(st, zfd::kHeapNoRoom);
      EXPECT_EQ(r, nullptr);
    }
  }
}

TEST_F(ValueLibrary, ConcatenationJoinsPlainTextsInOrder) {
  zbsStatus st = 0;
  Cell a = Txt("a");
  Cell n = Num(12);
  Cell d = Num(150, 14, 0x10);
  Cell date = Date("3/1/99");
  // The missing value adds nothing and is no error. The others join in their formatted form: "a",
  // "12", "1.50" with its trailing zero, and the date with full month, day and year.
  const zfdValueCell* values[] = {a.get(), nullptr, n.get(), d.get(), date.get()};
  Cell r(ConcatenateValues(&st, values));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetType(), zfd::kTypeText);
  EXPECT_EQ(Plain(r.get()), "a121.5003/01/1999");
  // Only the 1.50 cell carries the estimate mark, yet the whole joined text gets it.
  EXPECT_EQ(r->GetFlags(), 0x10);
}

TEST_F(ValueLibrary, DateFunctions) {
  using namespace zcalc;
  // Pins the time to April 15, 1999, 14:05:09, so the cases for today's date and the current time
  // have fixed answers. It must stay in scope while the loop runs.
  const zbsClockOverride clock(zbsMakeClockReading(1999, 4, 15, 14, 5, 9));
  struct Case {
    int code;
    Cell first;
    Cell second;
    std::optional<Expect> want;
  };
  std::vector<Case> cases;
  cases.push_back({kDayOfMonth, Date("03/01/1999"), nullptr, Expect{10, 1}});
  cases.push_back({kMonth, Date("03/01/1999"), nullptr, Expect{10, 3}});
  cases.push_back({kYear, Date("03/01/1999"), nullptr, Expect{10, 1999}});
  cases.push_back({kDayOfWeek, Date("03/01/1999"), nullptr, Expect{10, 1}});  // a Monday
  cases.push_back({kDaysInMonth, Date("02/10/2000"), nullptr, Expect{10, 29}});
  // A bare number is taken as a month without a year, so February has 28 days; with the date
  // above, the leap year 2000 gives 29. For kDaysInYear a bare number is the year.
  cases.push_back({kDaysInMonth, Num(2), nullptr, Expect{10, 28}});
  cases.push_back({kDaysInYear, Date("03/01/1999"), nullptr, Expect{10, 365}});
  cases.push_back({kDaysInYear, Num(2000), nullptr, Expect{10, 366}});
  // Only completed years count: February 28, 2001 is one day short of the second anniversary. The
  // same day's gap makes kMonthsBetween 23 instead of 24.
  cases.push_back({kYearsBetween, Date("03/01/1999"), Date("02/28/2001"), Expect{10, 1}});
  // When the second date is the earlier one the result is 0, not a negative count. In the next
  // case the anniversary itself completes the year.
  cases.push_back({kYearsUntil, Date("03/01/2001"), Date("03/01/1999"), Expect{10, 0}});
  cases.push_back({kYearsUntil, Date("03/01/1999"), Date("03/01/2001"), Expect{10, 2}});
  cases.push_back({kYearsBetween, Date("03/01/1999"), nullptr, std::nullopt});
  cases.push_back({kMonthsBetween, Date("03/01/1999"), Date("02/28/2001"), Expect{10, 23}});
  // A day the target month lacks is pulled back to its last day, so March 31 becomes February 28.
  // kAddYears treats February 29 the same way.
  cases.push_back({kAddMonths, Date("03/31/1999"), Num(-1), Expect{4, 0, "02/28/1999"}});
  // A missing month count adds nothing, whereas a missing second date above makes the result
  // missing.
  cases.push_back({kAddMonths, Date("03/31/1999"), nullptr, Expect{4, 0, "03/31/1999"}});
  cases.push_back({kAddYears, Date("02/29/2000"), Num(1), Expect{4, 0, "02/28/2001"}});
  cases.push_back({kMmDdYy, Date("03/01/1999"), nullptr, Expect{7, 0, "030199"}});
  cases.push_back({kMmDdYyyy, Date("03/01/1999"), nullptr, Expect{7, 0, "03011999"}});
  cases.push_back({kYyyyMmDd, Date("03/01/1999"), nullptr, Expect{7, 0, "19990301"}});
  cases.push_back({kToday, nullptr, nullptr, Expect{4, 0, "04/15/1999"}});
  cases.push_back({kTimeText, nullptr, nullptr, Expect{7, 0, "02:05 PM"}});
  cases.push_back({kTimeDigits, nullptr, nullptr, Expect{7, 0, "140509"}});
  cases.push_back({9, Date("03/01/1999"), nullptr, Expect{0, 0}});
  cases.push_back({kMonth, nullptr, nullptr, std::nullopt});
  // Text that is no date gives a missing result with status 0, so a caller cannot tell it from a
  // missing operand by the status.
  cases.push_back({kMonth, Txt("not a date"), nullptr, std::nullopt});
  cases.push_back({kMonth, Date(""), nullptr, std::nullopt});
  for (const Case& c : cases) {
    zbsStatus st = 0;
    Cell r(ApplyDateFunction(&st, c.code, c.first.get(), c.second.get()));
    EXPECT_EQ(st, 0) << c.code;
    Check(r.get(), c.want, "date code " + std::to_string(c.code));
  }
}

TEST_F(ValueLibrary, ConversionToTypes) {
  struct Case {
    const char* name;
    std::uint8_t type;
    Cell value;
    std::optional<Expect> want;
    zbsStatus status = 0;
  };
  std::vector<Case> cases;
  // Dropping places rounds halves away from zero: 1.55 becomes 1.6 and -1.5 becomes -2.
  cases.push_back({"1.55 to one place", 13, Num(155, 14), Expect{13, 16}});
  cases.push_back({"-1.5 to a whole number", 10, Num(-15, 13), Expect{10, -2}});
  cases.push_back({"text to a decimal", 13, Txt("12.5"), Expect{13, 125}});
  // Day numbers are Julian day numbers; 2451239 is March 1, 1999.
  cases.push_back({"day number to a date", 4, Num(2451239), Expect{4, 0, "03/01/1999"}});
  cases.push_back({"money to text", 7, Num(1234, zfd::kTypeMoney), Expect{7, 0, "12.34"}});
  cases.push_back({"text to digits", 21, Txt("(555) 123-4567"), Expect{21, 0, "5551234567"}});
  cases.push_back({"number to check", 3, Num(5), Expect{3, 1}});
  cases.push_back({"missing", 10, nullptr, std::nullopt});
  cases.push_back({"text that is no number", 10, Txt("abc"), std::nullopt, zfd::kBadNumberText});
  for (const Case& c : cases) {
    // A bogus non-null start value proves that the call writes the result pointer even when the
    // value is missing or unreadable. If it did not, Cell would try to free address 1.
    zfdValueCell* raw = reinterpret_cast<zfdValueCell*>(1);
    EXPECT_EQ(ConvertToType(&raw, c.type, c.value.get()), c.status) << c.name;
    Cell r(raw);
    Check(r.get(), c.want, c.name);
  }

  // The same type is a copy that keeps only the estimate mark.
  Cell text = Txt("same");
  text->SetFlags(0x90);
  zfdValueCell* raw = nullptr;
  ASSERT_EQ(ConvertToType(&raw, zfd::kTypeText, text.get()), 0);
  Cell copy(raw);
  EXPECT_EQ(Plain(copy.get()), "same");
  EXPECT_EQ(copy->GetFlags(), 0x10);
  // The copy needs a text slot of its own instead of sharing the one of its source.
  EXPECT_NE(copy->GetSlot(), text->GetSlot());
}

// A built-in storing into a field converts through the value's text or its
// decimal: a whole number is read as its digits in the target type, anything
// beyond the target's range saturates by its sign, and only the estimate mark
// follows (a text kept as text keeps every flag).
TEST_F(ValueLibrary, BuiltinConversionGoesThroughTextOrDecimal) {
  struct Case {
    const char* name;
    std::uint8_t type;
    Cell value;
    std::optional<Expect> want;
    zbsStatus status = 0;
  };
  std::vector<Case> cases;
  cases.push_back({"text to money", zfd::kTypeMoney, Txt("123.45"), Expect{zfd::kTypeMoney, 12345}});
  // The number keeps its value, not its payload: 42 becomes 42.00, stored as 4200 hundredths.
  cases.push_back({"whole number to money", zfd::kTypeMoney, Num(42), Expect{zfd::kTypeMoney, 4200}});
  cases.push_back({"whole number to text", zfd::kTypeText, Num(-42), Expect{zfd::kTypeText, 0, "-42"}});
  cases.push_back({"money to a whole amount", zfd::kTypeWhole, Num(12345, zfd::kTypeMoney), Expect{zfd::kTypeWhole, 123}});
  // 2000000000 tenths are 200,000,000.00, or 20,000,000,000 hundredths, too many for 32 bits. The
  // payload stops at the largest value, or the smallest for the negative case, and the status
  // stays 0.
  cases.push_back({"above the range", zfd::kTypeMoney, Num(2000000000, zfd::kTypeDecimal1),
                   Expect{zfd::kTypeMoney, 0x7FFFFFFF}});
  cases.push_back({"below the range", zfd::kTypeMoney, Num(-2000000000, zfd::kTypeDecimal1),
                   Expect{zfd::kTypeMoney, static_cast<std::int32_t>(0x80000001u)}});
  // The dashes are kept here, unlike the conversion to type 21 above, which leaves only digits.
  cases.push_back({"text into an identifier", zfd::kTypeSsn, Txt("123-45-6789"), Expect{zfd::kTypeSsn, 0, "123-45-6789"}});
  cases.push_back({"missing", zfd::kTypeMoney, nullptr, std::nullopt});
  cases.push_back({"text that is no number", zfd::kTypeMoney, Txt("abc"), std::nullopt, zfd::kBadNumberText});
  for (const Case& c : cases) {
    zfdValueCell* raw = reinterpret_cast<zfdValueCell*>(1);
    EXPECT_EQ(zCalcConvertValue(c.value.get(), c.type, &raw), c.status) << c.name;
    Cell r(raw);
    Check(r.get(), c.want, c.name);
  }

  Cell estimate = Num(500, zfd::kTypeMoney, zfd::kFlagsUnknown);
  zfdValueCell* raw = nullptr;
  ASSERT_EQ(zCalcConvertValue(estimate.get(), zfd::kTypeInteger, &raw), 0);
  Cell number(raw);
  EXPECT_EQ(number->GetPayload(), 5u);
  EXPECT_EQ(number->GetFlags(), zfd::kFlagEstimate);

  Cell text = Txt("kept");
  text->SetFlags(zfd::kFlagsUnknown);
  // raw can be reused because number already owns the cell it pointed to before.
  ASSERT_EQ(zCalcConvertValue(text.get(), zfd::kTypeEin, &raw), 0);
  Cell kept(raw);
  EXPECT_EQ(kept->GetType(), zfd::kTypeEin);
  EXPECT_EQ(kept->GetFlags(), zfd::kFlagsUnknown);
}

TEST_F(ValueLibrary, NumbersAndDayNumbersOfValues) {
  zbsStatus st = 0;
  EXPECT_EQ(ValueToNumber(&st, Num(25, 13).get()), 3);
  EXPECT_EQ(ValueToNumber(&st, nullptr), 0);
  EXPECT_EQ(ValueToNumber(&st, Txt("42").get()), 42);
  EXPECT_EQ(st, 0);
  // The 0 returned for unreadable text equals the one for a missing value, so only the status
  // tells them apart.
  EXPECT_EQ(ValueToNumber(&st, Txt("forty").get()), 0);
  EXPECT_EQ(st, zfd::kBadNumberText);

  zbsDecimal day;
  EXPECT_EQ(DateToDayNumber(Date("03/01/1999").get(), &day), 0);
  EXPECT_EQ(day.GetMantissa(), 2451239);
  EXPECT_EQ(day.GetScale(), 0);

  // The failed conversion above left the status set, so it is reset before a cell is made.
  st = 0;
  // An empty value is a real cell with type 0 and payload 0, distinct from the null pointer of a
  // missing one.
  Cell empty(NewEmptyValue(&st));
  EXPECT_EQ(empty->GetType(), 0);
  EXPECT_EQ(empty->GetPayload(), 0u);
  EXPECT_TRUE(IsDateValue(Date("03/01/1999").get()));
  EXPECT_FALSE(IsDateValue(nullptr));
  EXPECT_TRUE(IsPlainTextValue(Txt("x").get()));
  EXPECT_TRUE(HasTextValue(Txt("1", zfd::kTypeDigits).get()));
  EXPECT_FALSE(HasTextValue(Num(1).get()));
  EXPECT_EQ(CopyValue(nullptr), nullptr);
}

}  // namespace
