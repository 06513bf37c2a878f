/*
 * Builds terms byte by byte with the fltest helpers and checks how zfdCodeTerm reads them. A term
 * is given the start and end of a block, measures itself against that end, and answers IsBound and
 * GetSize; BindBody then hands the part after the kind byte to a body type that reads the fields.
 * Bodies that hold further terms give them out again as terms, through a walk or an index, so the
 * same steps repeat inward. The tests go from sizes, through cut and overdeep input, to the fields
 * of each body. Nothing is shared between tests.
 */
#include "formlib/zfdCodeTerm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term_bytes.h"
#include "formlib/zfdTermKind9Body.h"

namespace {

using fltest::Bytes;

using fltest::Call;
using fltest::Element;
using fltest::Kind2;
using fltest::Kind3;
using fltest::Kind4;
using fltest::Kind5;
using fltest::Kind9;
using fltest::Plain;

// Binds a term to the whole block and returns the size it finds for itself. The end passed is a
// limit, not the expected length, so the result can be smaller than the block when other bytes
// follow the term.
std::uint32_t Measure(const Bytes& b) {
  zfdCodeTerm term(b.data(), b.end());
  EXPECT_TRUE(term.IsBound());
  return term.GetSize();
}

// The sums in the table follow the layout piece by piece. A path of two elements is 1 for the
// kind, 2 for the count, 10 for an element without index (8 name bytes, copy flag, index flag) and
// 15 for one with a 5-byte index term, 28 in total.
TEST(zfdCodeTerm, EveryKindMeasuresItsBody) {
  const Bytes two = Kind2(7);
  // A text of 300 characters needs three length bytes where a short one needs one, so the literal
  // is 1 + 1 + 3 + 300 = 305 bytes.
  const Bytes longText = Kind3(1, std::string(300, 'x'));
  Bytes longRich;
  longRich.U8(9).W(300).W(300);
  // Six words stand between the two lengths and the characters here, while the 10-character case
  // has none: 1 + 4 + 12 + 300 = 317 against 1 + 4 + 10 = 15.
  for (int i = 0; i < 6; ++i) longRich.W(4);
  longRich.Raw(std::vector<std::uint8_t>(300, 'y'));
  struct Case {
    const char* what;
    Bytes term;
    std::uint32_t size;
  } cases[] = {
      {"call without arguments", Call(0x10002, {}), 7},
      {"call with two arguments", Call(0x5000A, {Kind2(1), Kind5(2)}), 7 + 5 + 3},
      {"integer", Kind2(9), 5},
      {"literal", Kind3(2, "abc"), 6},
      {"literal of 300 characters", longText, 1 + 1 + 303},
      {"field value", Kind4(1, 2, 3), 6},
      {"number", Kind5(4), 3},
      {"empty path", Bytes().U8(6).W(0), 3},
      {"path of two elements", Bytes().U8(6).Raw(Plain({Element("F1040", 0), Element("SCHA", 1, &two)}).b),
       1 + 2 + 10 + 15},
      {"kind 7 without head", Bytes().U8(7).U8(0).W(0), 4},
      {"kind 7 with head and index", Bytes().U8(7).U8(1).Key("W2").U8(0).U8(1).Raw(two.b).Raw(
                                         Plain({Element("F1040", 1)}).b),
       1 + 1 + 15 + 2 + 10},
      {"kind 8 bare", Bytes().U8(8).U8(0).U8(0).W(0), 5},
      {"kind 8 named", Bytes().U8(8).U8(1).U8(0).T("TBL").W(0), 9},
      {"kind 8 named with index", Bytes().U8(8).U8(1).U8(1).T("TBL").Raw(two.b).W(0), 14},
      {"rich text", Kind9("0123456789"), 15},
      {"rich text with hints", longRich, 317},
      {"path element without index", Bytes().U8(10).Raw(Element("F1040", 0).b).Raw(two.b), 11},
      {"path element with index", Bytes().U8(10).Raw(Element("F1040", 0, &two).b), 16},
      {"composite 1", Bytes().U8(51).U8(1).U8(3).W(4).W(5), 7},
      {"composite 2", Bytes().U8(51).U8(2).L(0x20001).Raw(Plain({two}).b), 2 + 4 + 2 + 5},
      {"composite 3", Bytes().U8(51).U8(3).T("ITEM"), 7},
      {"composite 6", Bytes().U8(51).U8(6).T("ITEM").Raw(fltest::RecordTable(1, {two, Kind5(1)}).b),
       2 + 5 + 2 + 4 + 5 + 3},
      {"composite 9", Bytes().U8(51).U8(9), 2},
      {"kind 0", Bytes().U8(0), 1},
      {"kind 60", Bytes().U8(60).U8(60), 1},
  };
  // Some blocks run on after their term. The path element without index is followed by a whole
  // kind-2 term and still measures 11, and kind 60 measures 1 although a second byte follows.
  for (const Case& c : cases) EXPECT_EQ(Measure(c.term), c.size) << c.what;
}

// Every proper prefix of a well-formed term leaves the term unbound, so a
// length or count that runs past its block never reads past it.
TEST(zfdCodeTerm, TruncatedTermsStayUnbound) {
  const Bytes two = Kind2(3);
  // The list nests terms inside arguments, paths, index terms and record tables, so the cuts also
  // fall inside inner terms, where the outer end must still hold.
  const std::vector<Bytes> terms = {
      Call(0x10002, {Kind3(2, "abc"), Bytes().U8(6).Raw(Plain({Element("F1040", 0, &two)}).b)}),
      Bytes().U8(7).U8(1).Key("W2").U8(0).U8(1).Raw(two.b).Raw(Plain({Element("A", 1)}).b),
      Bytes().U8(8).U8(1).U8(1).T("TBL").Raw(two.b).Raw(Plain({Element("B", 0)}).b),
      Bytes().U8(51).U8(5).T("ITEM").Raw(fltest::RecordTable(1, {two, Kind9("hi")}).b),
      Bytes().U8(51).U8(1).U8(3).W(4).W(5),
  };
  for (const Bytes& full : terms) {
    // The uncut term has to bind and fill its block exactly; otherwise a prefix might fail, or
    // succeed, for reasons that have nothing to do with the cut.
    ASSERT_EQ(Measure(full), full.size());
    // Starts at n = 0, so an empty block counts as a cut term too and must stay unbound.
    for (std::size_t n = 0; n < full.size(); ++n) {
      // A copy of exactly n bytes, so the sanitizers catch any read past it.
      std::vector<std::uint8_t> prefix(full.b.begin(), full.b.begin() + static_cast<std::ptrdiff_t>(n));
      zfdCodeTerm term(prefix.data(), prefix.data() + prefix.size());
      EXPECT_FALSE(term.IsBound()) << "term of kind " << int{full.b[0]} << " cut to " << n << " bytes";
    }
  }
  // A count that claims more records than there are.
  const Bytes overcount = Bytes().U8(1).L(1).W(3).Raw(two.b);
  // The count says 3 but a single 5-byte record follows, so the second record would begin at the
  // end of the block.
  EXPECT_FALSE(zfdCodeTerm(overcount.data(), overcount.end()).IsBound());
}

// A level costs three opening bytes and a closing two-byte path count, so n levels make 5n + 1
// bytes with the innermost term.
TEST(zfdCodeTerm, NestingBeyondTheLimitIsRefused) {
  // Kind 8 with only an index term: three bytes a level.
  auto nested = [](int levels) {
    Bytes b;
    for (int i = 0; i < levels; ++i) b.U8(8).U8(0).U8(1);
    b.U8(0);  // innermost term
    // A kind-8 term ends with its path, which comes after the index term; the empty paths of all
    // levels therefore pile up behind the innermost term.
    for (int i = 0; i < levels; ++i) b.W(0);
    return b;
  };
  // The innermost term is a level of its own, so kMaxTermDepth - 1 wrappers reach exactly
  // kMaxTermDepth.
  const Bytes ok = nested(kMaxTermDepth - 1);
  EXPECT_EQ(Measure(ok), ok.size());
  // Every count in these 100001 bytes is right, which leaves depth as the one ground for refusal.
  const Bytes deep = nested(20000);
  EXPECT_FALSE(zfdCodeTerm(deep.data(), deep.end()).IsBound());
}

TEST(zfdCodeTerm, BodiesReadTheirFields) {
  const Bytes two = Kind2(0x1234);
  const Bytes call = Call(0x5000B, {two, Kind3(1, "12.5"), Kind4(7, 0x100, 0x200)});
  zfdCodeTerm term(call.data(), call.end());
  ASSERT_EQ(term.GetKind(), 1);
  zfdTermListBody list;
  ASSERT_TRUE(term.BindBody(list));
  EXPECT_EQ(list.GetOperationCode(), 0x5000Bu);
  EXPECT_EQ(list.GetCount(), 3);
  zfdCodeTerm arg;
  // StartWalk puts the walk before the first record; each Next then rebinds arg to the following
  // one, so a body has to be bound from arg before the next call if that argument is wanted.
  list.StartWalk();
  ASSERT_TRUE(list.Next(arg));
  zfdTermKind2Body constant;
  ASSERT_TRUE(arg.BindBody(constant));
  EXPECT_EQ(constant.GetNumber(), 0x1234);
  EXPECT_EQ(constant.GetTypeId(), 1200);
  ASSERT_TRUE(list.Next(arg));
  zfdTextTermBody literal;
  ASSERT_TRUE(arg.BindBody(literal));
  zbsString text;
  EXPECT_EQ(literal.AssignText(text), 0);
  EXPECT_STREQ(text.GetText(), "12.5");
  EXPECT_EQ(literal.GetLiteralType(), 1);
  EXPECT_EQ(literal.GetTypeId(), 1201);
  ASSERT_TRUE(list.Next(arg));
  zfdTermKind4Body field;
  ASSERT_TRUE(arg.BindBody(field));
  EXPECT_EQ(field.GetByte(), 7);
  EXPECT_EQ(field.GetFirstWord(), 0x100);
  EXPECT_EQ(field.GetSecondWord(), 0x200);
  // The walk ends after the three counted arguments and reports it by returning false.
  EXPECT_FALSE(list.Next(arg));

  // Kind-4 bodies order by their byte alone.
  const Bytes low = Bytes().U8(3).W(9).W(9), high = Bytes().U8(5).W(0).W(0);
  // These bodies are bound straight to their five bytes, with no kind byte in front. The one with
  // the lower byte has the larger words, so an order led by the words would come out the other way
  // round.
  zfdTermKind4Body a, b;
  a.Bind(low.data(), low.end());
  b.Bind(high.data(), high.end());
  EXPECT_LT(a.Compare(&b), 0);
  EXPECT_GT(b.Compare(&a), 0);
  EXPECT_EQ(a.Compare(&a), 0);
}

TEST(zfdCodeTerm, PathsReadNamesIndexesAndCopyFlags) {
  const Bytes five = Kind5(2);
  const Bytes path = Bytes().U8(6).Raw(Plain({Element("f1040", 1), Element("W2", 0, &five)}).b);
  zfdCodeTerm term(path.data(), path.end());
  zfdTermTableBody table;
  ASSERT_TRUE(term.BindBody(table));
  ASSERT_EQ(table.GetCount(), 2);
  zfdTermKind10Body element;
  zbsId8 name;
  zfdCodeTerm index;
  table.StartWalk();
  ASSERT_TRUE(table.Next(element));
  element.GetName(&name);
  // Names are taken as stored, eight bytes exactly.
  EXPECT_EQ(std::string(name.GetBytes(), 8), "f1040   ");
  EXPECT_EQ(element.GetCopyFromPath(), 1);
  // The first element has its index flag clear, so there is no index term to bind and the call
  // says so.
  EXPECT_FALSE(element.BindIndexTerm(index));
  ASSERT_TRUE(table.Next(element));
  EXPECT_EQ(element.GetCopyFromPath(), 0);
  ASSERT_TRUE(element.BindIndexTerm(index));
  EXPECT_EQ(index.GetKind(), 5);
  // 8 name bytes, two flags and the 3-byte kind-5 term. An element's size includes its index term,
  // which is what lets the walk step over it.
  EXPECT_EQ(element.GetSize(), 13u);

  // Kind 7: head with an index term, then the path.
  const Bytes k7 = Bytes().U8(7).U8(1).Key("SCHC").U8(1).U8(1).Raw(five.b).Raw(Plain({Element("F1040", 0)}).b);
  // The head holds the name, the copy flag, the index flag and then the index term; the path
  // begins right behind it, so BindPath depends on the head being measured correctly.
  term.Bind(k7.data(), k7.end());
  ASSERT_TRUE(term.IsBound());
  zfdTermKind7Body seven;
  ASSERT_TRUE(term.BindBody(seven));
  zfdTermKind7Head head;
  EXPECT_EQ(seven.BindHead(head), 1);
  head.GetName(&name);
  EXPECT_EQ(std::string(name.GetBytes(), 8), "SCHC    ");
  EXPECT_EQ(head.GetCopyFromPath(), 1);
  ASSERT_TRUE(head.BindIndexTerm(index));
  EXPECT_EQ(index.GetKind(), 5);
  zfdTermTableBody rest;
  seven.BindPath(rest);
  ASSERT_TRUE(rest.IsBound());
  EXPECT_EQ(rest.GetCount(), 1);

  // Kind 8: the name is set from a counted text, in upper case.
  const Bytes k8 = Bytes().U8(8).U8(1).U8(1).T("deps").Raw(five.b).Raw(Plain({Element("F1040", 0)}).b);
  term.Bind(k8.data(), k8.end());
  zfdTermKind8Body eight;
  ASSERT_TRUE(term.BindBody(eight));
  EXPECT_EQ(eight.GetName(&name), 1);
  EXPECT_EQ(std::string(name.GetBytes(), 8), "DEPS    ");
  EXPECT_EQ(eight.BindIndexTerm(index), 1);
  EXPECT_EQ(index.GetKind(), 5);
  eight.BindPath(rest);
  EXPECT_EQ(rest.GetCount(), 1);

  const Bytes bare8 = Bytes().U8(8).U8(0).U8(0).W(0);
  term.Bind(bare8.data(), bare8.end());
  ASSERT_TRUE(term.BindBody(eight));
  // The name is filled beforehand to show that GetName returns 0 and leaves the caller's value
  // alone when the term has no name.
  name.Set("KEEP");
  EXPECT_EQ(eight.GetName(&name), 0);
  EXPECT_EQ(std::string(name.GetBytes(), 8), "KEEP    ");
  EXPECT_EQ(eight.BindIndexTerm(index), 0);
  eight.BindPath(rest);
  // A path of count zero is still a bound table, just an empty one; rest held one element before
  // this call.
  EXPECT_EQ(rest.GetCount(), 0);
}

TEST(zfdCodeTerm, CompositeSubKinds) {
  const Bytes named = Bytes().U8(51).U8(7).T("ITEM").Raw(fltest::RecordTable(1, {Kind2(1), Kind5(2)}).b);
  zfdCodeTerm term(named.data(), named.end());
  zfdTermKind51Body body;
  ASSERT_TRUE(term.BindBody(body));
  EXPECT_EQ(body.GetSubKind(), 7);
  zbsString text;
  (void)body.GetText().AssignTo(text);
  EXPECT_STREQ(text.GetText(), "ITEM");
  ASSERT_EQ(body.GetCount(), 2);
  zfdCodeTerm second;
  // Positions count from 0, so 1 picks the kind-5 term.
  body.BindTerm(1, second);
  EXPECT_EQ(second.GetKind(), 5);

  const Bytes variable = Bytes().U8(51).U8(1).U8(9).W(1).W(2);
  term.Bind(variable.data(), variable.end());
  ASSERT_TRUE(term.BindBody(body));
  zfdTermKind4Body four;
  // Sub-kind 1 carries a byte and two words, the same layout as a kind-4 body, so that type reads
  // it. It has no term table, and the count falls from the 2 of the earlier binding to 0.
  ASSERT_TRUE(body.BindSubBody(four));
  EXPECT_EQ(four.GetByte(), 9);
  EXPECT_EQ(body.GetCount(), 0);
}

TEST(zfdCodeTerm, PairsAndOptionalTables) {
  // The trailing 0xEE belongs to neither term; the second starts where the first ends, and the
  // pair's size stops at 5 + 5.
  const Bytes pair = Bytes().Raw(Kind2(1).b).Raw(Kind3(2, "ab").b).U8(0xEE);
  zfdTermPair p;
  p.Bind(pair.data(), pair.end());
  ASSERT_TRUE(p.IsBound());
  EXPECT_EQ(p.GetSize(), 5u + 5u);
  EXPECT_EQ(p.GetFirst()->GetKind(), 2);
  EXPECT_EQ(p.GetSecond()->GetKind(), 3);
  // Rebinding replaces both terms.
  const Bytes other = Bytes().U8(0).U8(0);
  p.Bind(other.data(), other.end());
  EXPECT_EQ(p.GetSize(), 2u);

  // The first byte tells whether a table follows. With 0 the size is that one byte, and the word 5
  // behind it must not be taken for a count.
  const Bytes none = Bytes().U8(0).W(5);
  zfdOptionalTermTable t;
  t.Bind(none.data(), none.end());
  EXPECT_EQ(t.GetSize(), 1u);
  EXPECT_EQ(t.GetCount(), 0);
  zfdCodeTerm term;
  t.StartWalk();
  EXPECT_FALSE(t.Next(term));
  const Bytes some = Bytes().U8(1).Raw(Plain({Kind5(1), Kind2(2)}).b);
  t.Bind(some.data(), some.end());
  // The flag byte, the two-byte count, then the terms of 3 and 5 bytes: 11 in total.
  EXPECT_EQ(t.GetSize(), 1u + 2 + 3 + 5);
  EXPECT_EQ(t.GetCount(), 2);
  t.StartWalk();
  EXPECT_TRUE(t.Next(term));
  EXPECT_TRUE(t.Next(term));
  EXPECT_EQ(term.GetKind(), 2);
  EXPECT_FALSE(t.Next(term));
}

}  // namespace
