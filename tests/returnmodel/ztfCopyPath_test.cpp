/*
 * Checks the copy path, a list of copy numbers that tells under which repeating parents a form
 * stands, and the load context that readers consult. Paths are built from chains of fake forms,
 * compared, edited and taken through their text form. The limit of twenty levels holds on each of
 * the ways in: building, appending, copying and reading. The load context is state shared by the
 * whole process, so its test expects it unset at the start and clears it before the end.
 */
#include "returnmodel/io/ztfCopyPath.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "foundation/zbsStream.h"
#include "memstream.h"
#include "model_fakes.h"
#include "returnmodel/io/loadcontext.h"

namespace {

std::vector<std::uint16_t> Levels(const ztfCopyPath& p) {
  std::vector<std::uint16_t> v;
  for (std::uint16_t i = 0; i < p.GetCount(); ++i) v.push_back(p.GetAt(i));
  return v;
}

// Builds a path from literal copy numbers; an append that fails is reported here, not in the test
// that uses the path.
ztfCopyPath PathOf(std::initializer_list<std::uint16_t> copies) {
  ztfCopyPath p;
  for (std::uint16_t c : copies) EXPECT_EQ(p.Append(c), 0);
  return p;
}

// Definitions that differ in what decides about a level: child allows five copies and counts as
// repeating, while onlyChild is of the same kind but allows one and does not.
struct Defs {
  Defs() {
    multi.SetKind(zfdFormDef::kMultiCopy);
    single.SetKind(zfdFormDef::kSingle);
    child.SetKind(zfdFormDef::kChild);
    child.SetMaxCopies(5);
    onlyChild.SetKind(zfdFormDef::kChild);
    onlyChild.SetMaxCopies(1);
    details.SetKind(zfdFormDef::kSupportingDetails);
  }
  zfdFormDef multi{"MULTI"}, single{"SINGLE"}, child{"CHILD"}, onlyChild{"ONE"}, details{"SD"};
};

TEST(ztfCopyPath, BuildCollectsTheRepeatingLevelsOutermostFirst) {
  Defs d;
  fakes::Chain c;
  fakes::Form top(&c.formSet, nullptr, &d.multi, 3);
  fakes::Form kid(&c.formSet, &top, &d.child, 2);
  fakes::Form one(&c.formSet, &kid, &d.onlyChild, 1);     // one copy per parent: no level
  fakes::Form sd(&c.formSet, &one, &d.details, 4);        // supporting details: no level
  fakes::Form lone(&c.formSet, nullptr, &d.single, 1);
  fakes::Form undefined(&c.formSet, &kid, nullptr, 7);    // no definition yet: no level
  struct Case {
    fakes::Form* form;
    std::vector<std::uint16_t> path;
  };
  // The forms one, sd and undefined have copy numbers 1, 4 and 7, yet each yields the {3, 2} of
  // kid: a form that adds no level is passed over and the walk goes on to its parents.
  const Case cases[] = {
      {&lone, {}}, {&top, {3}}, {&kid, {3, 2}}, {&one, {3, 2}}, {&sd, {3, 2}}, {&undefined, {3, 2}},
  };
  for (const Case& k : cases) {
    ztfCopyPath p = PathOf({9, 9});  // Build starts afresh
    EXPECT_EQ(p.Build(k.form), 0);
    EXPECT_EQ(Levels(p), k.path);
  }

  // Twenty repeating levels fit; a twenty-first does not.
  std::deque<fakes::Form> chain;
  fakes::Form* parent = nullptr;
  for (std::uint16_t i = 1; i <= 21; ++i) {
    // The deque matters: growing it at the end leaves its elements where they are, so the parent
    // pointers stay valid. A vector could move the forms.
    parent = &chain.emplace_back(&c.formSet, parent, i == 1 ? &d.multi : &d.child, i);
    ztfCopyPath p;
    EXPECT_EQ(p.Build(parent), i <= 20 ? 0 : zbs::kBadArgument) << i;
    // On the twenty-first level the path ends up empty, not cut to twenty levels.
    EXPECT_EQ(p.GetCount(), i <= 20 ? i : 0);
    if (i == 20) {
      EXPECT_EQ(p.GetAt(0), 1);
      EXPECT_EQ(p.GetAt(19), 20);
    }
  }
}

TEST(ztfCopyPath, OrderAndEquality) {
  // The three answers are separate because neither after nor before does not mean equal: {3} and
  // {3, 0} tie in order, but differ in their number of levels.
  struct Case {
    ztfCopyPath a, b;
    bool after, before, equal;
  };
  const Case cases[] = {
      {PathOf({3, 2}), PathOf({3}), true, false, false},
      {PathOf({3}), PathOf({3, 0}), false, false, false},  // a missing level counts as 0
      {PathOf({2, 9}), PathOf({3}), false, true, false},
      {PathOf({4, 1}), PathOf({4, 1}), false, false, true},
      {PathOf({}), PathOf({}), false, false, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.a.IsAfter(k.b), k.after);
    EXPECT_EQ(k.a.IsBefore(k.b), k.before);
    EXPECT_EQ(k.a.Equals(k.b), k.equal);
  }
}

TEST(ztfCopyPath, EditingKeepsAtMostTwentyLevels) {
  ztfCopyPath p = PathOf({5, 6});
  ztfCopyPath q;
  // The second argument is one more level to append after the copy; 0 appends nothing.
  EXPECT_EQ(q.CopyFrom(p, 7), 0);
  EXPECT_EQ(Levels(q), (std::vector<std::uint16_t>{5, 6, 7}));
  EXPECT_EQ(q.CopyFrom(p, 0), 0);
  EXPECT_EQ(Levels(q), (std::vector<std::uint16_t>{5, 6}));
  q.DropLast();
  q.DropLast();
  // The path is already empty here, so this drop must do nothing rather than take the count below
  // zero.
  q.DropLast();
  EXPECT_EQ(q.GetCount(), 0);
  EXPECT_EQ(q.GetAt(0), 0);

  // Two levels are there already; i from 2 to 19 adds eighteen more and reaches exactly twenty.
  for (std::uint16_t i = 2; i < 20; ++i) ASSERT_EQ(p.Append(i), 0);
  EXPECT_EQ(p.Append(1), zbs::kBadArgument);
  EXPECT_EQ(p.GetCount(), 20);
  EXPECT_EQ(q.CopyFrom(p, 1), zbs::kBadArgument);
  EXPECT_EQ(q.GetCount(), 0);
}

TEST(ztfCopyPath, TextFormRoundTripsAndRefusesLongPaths) {
  zbsStatus st = 0;
  struct TextOut : zbsStream {
    TextOut() : zbsStream(memstream::NewStatus(), kText | kOutput) {}
    zbsStatus Seek(std::int32_t) override { return zbs::kNotSupported; }
    std::int32_t Tell() override { return 0; }
    std::uint32_t ReadDevice(std::uint8_t*, std::uint32_t) override { return 0; }
    zbsStatus WriteDevice(const std::uint8_t* d, std::uint32_t n) override {
      bytes.append(reinterpret_cast<const char*>(d), n);
      return 0;
    }
    std::string bytes;
  } w;
  PathOf({3, 12, 1}).WriteText(&st, &w);
  // The stream may still hold bytes in its buffer; Sync passes them to WriteDevice before they are
  // compared.
  w.Sync();
  ASSERT_EQ(st, 0);
  EXPECT_EQ(w.bytes, "3\n3\n12\n1\n");

  struct Case {
    std::string text;
    zbsStatus status;
    std::vector<std::uint16_t> path;
  };
  // The count line may carry words after its number, and CR LF line ends are accepted. A count of
  // 21 is refused as such, a count above the lines present is a short read, and every failure
  // leaves an empty path.
  const Case cases[] = {
      {w.bytes, 0, {3, 12, 1}},
      {"2 levels\r\n7\r\n8\r\n", 0, {7, 8}},
      {"0\n", 0, {}},
      {"21\n1\n", zbs::kBadArgument, {}},
      {"2\n1\n", zbs::kReadFailed, {}},
      {"1\nx\n", zbs::kNoDigits, {}},
  };
  for (const Case& k : cases) {
    struct TextIn : zbsStream {
      explicit TextIn(std::string s) : zbsStream(memstream::NewStatus(), kText | kInput), src(std::move(s)) {}
      zbsStatus Seek(std::int32_t) override { return zbs::kNotSupported; }
      std::int32_t Tell() override { return 0; }
      std::uint32_t ReadDevice(std::uint8_t* b, std::uint32_t n) override {
        // Hands out no more than is left, so at the end of the text the result is 0 bytes.
        const std::size_t m = std::min<std::size_t>(n, src.size() - pos);
        src.copy(reinterpret_cast<char*>(b), m, pos);
        pos += m;
        return static_cast<std::uint32_t>(m);
      }
      zbsStatus WriteDevice(const std::uint8_t*, std::uint32_t) override { return zbs::kWriteFailed; }
      std::string src;
      std::size_t pos = 0;
    } in(k.text);
    // Starts with a level in place to show that reading replaces the old path, even when it fails.
    ztfCopyPath p = PathOf({4});
    st = 0;
    p.ReadText(&st, &in);
    EXPECT_EQ(st, k.status) << k.text;
    EXPECT_EQ(Levels(p), k.path) << k.text;
  }
}

struct Header : ztfLoadHeader {
  explicit Header(std::uint8_t v) : version(v) {}
  std::uint8_t GetDataVersion() const override { return version; }
  std::uint8_t version;
};

TEST(LoadContext, TellsReadersWhatIsBeingRead) {
  EXPECT_FALSE(IsLoadContextSet());
  // With no header set, readers are told the current data version.
  EXPECT_EQ(GetLoadDataVersion(), kReturnDataVersion);
  Header old(7);
  SetLoadContext(&old, 1, 1);
  EXPECT_TRUE(IsLoadContextSet());
  EXPECT_EQ(GetLoadDataVersion(), 7);
  EXPECT_EQ(IsLibraryChanged(), 1);
  EXPECT_EQ(IsKeepCalculated(), 1);
  // Drops the header alone; the two flags last until ClearLoadContext.
  ClearLoadContextHeader();
  EXPECT_FALSE(IsLoadContextSet());
  EXPECT_EQ(IsLibraryChanged(), 1);
  ClearLoadContext();
  EXPECT_EQ(IsLibraryChanged(), 0);
  EXPECT_EQ(IsKeepCalculated(), 0);
}

}  // namespace
