// Display texts: composition in its three forms, merging, cloning and the
// text stream form.
#include "returnmodel/index/zinDisplayText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdCalcNamedBlock.h"
#include "formlib/zfdTextPairSet.h"
#include "objlist_fakes.h"
#include "tests/support/library_fixture.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/text/ztfTextLinkItem.h"
#include "textstream.h"

namespace {

using objlist::Str;
using Strings = std::vector<std::string>;

std::unique_ptr<ztfObjectList> ListOf(const char* text) {
  auto list = std::make_unique<ztfObjectList>();
  zbsStatus st = 0;
  zbsString s(&st, text);
  list->AppendText(&st, s, false, false, false);
  EXPECT_EQ(st, 0);
  return list;
}

std::unique_ptr<zinTextPiece> Piece(const char* title, const char* body, const char* key = "") {
  auto piece = std::make_unique<zinTextPiece>();
  if (title != nullptr) {
    auto part = std::make_unique<zinPieceTitle>();
    part->SetList(ListOf(title));
    piece->SetTitle(std::move(part));
  }
  if (body != nullptr) {
    auto part = std::make_unique<zinPieceBody>();
    part->SetList(ListOf(body));
    piece->SetBody(std::move(part));
  }
  EXPECT_EQ(piece->SetKey(key), 0);
  return piece;
}

// "class/mark/attributeA:text" of every item; number links add "#n".
Strings Items(const ztfObjectList& list) {
  Strings out;
  for (std::uint16_t i = 0; i < list.GetCount(); ++i) {
    ztfObjectItem* item = list.GetAt(i);
    std::string s = std::to_string(item->GetTypeId()) + "/" + (item->HasLineBreak() ? "1" : "0") +
                    (item->GetStyle1() ? "A" : "") + ":" + Str(static_cast<ztfTextItemBase*>(item)->Text());
    if (item->GetTypeId() == ztfNumberLinkItem::kClassId) {
      s += "#" + std::to_string(static_cast<ztfNumberLinkItem*>(item)->GetLinkNumber());
    }
    out.push_back(s);
  }
  return out;
}

std::string Composed(zinDisplayText& text, std::uint16_t flags) {
  std::unique_ptr<ztfObjectList> list = text.Compose(flags);
  EXPECT_NE(list, nullptr);
  zbsString out;
  EXPECT_EQ(list->ComposeText(out), 0);
  return Str(out);
}

struct ThreePieces : ::testing::Test {
  ThreePieces() {
    EXPECT_EQ(text.AddPiece(Piece("First", "Body one", "Heading")), 0);
    EXPECT_EQ(text.AddPiece(Piece("Second\nline", "Body two")), 0);
    EXPECT_EQ(text.AddPiece(Piece("Third", nullptr, "Last")), 0);
    text.SetOwner(objlist::FakeFormSet());
  }
  zinDisplayText text;
};

TEST_F(ThreePieces, ComposesTitlesAsLinksBodiesAndEntries) {
  std::unique_ptr<ztfObjectList> titles = text.Compose(zinDisplayText::kTitles);
  ASSERT_NE(titles, nullptr);
  EXPECT_EQ(titles->GetFormSet(), objlist::FakeFormSet());
  EXPECT_EQ(Items(*titles), (Strings{"1259/0:First#0", "1250/1:", "1259/1:Second#1", "1259/0:line#1", "1250/1:",
                                     "1259/0:Third#2", "1250/1:"}));

  EXPECT_EQ(Composed(text, zinDisplayText::kBodies), "Body one\nBody two\n\n");
  // Full entries: a piece's key is its heading, in the first display style,
  // followed by two line ends; a piece without a key has none.
  std::unique_ptr<ztfObjectList> entries = text.Compose(zinDisplayText::kEntries);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(Items(*entries)[0], "1250/1A:Heading");
  EXPECT_EQ(Composed(text, zinDisplayText::kEntries),
            "Heading\n\nFirst\nBody one\nSecond\nline\nBody two\nLast\n\nThird\n\n");
}

TEST_F(ThreePieces, StartLineOfAPiece) {
  struct Case {
    std::uint16_t flags, index, line;
  } cases[] = {
      {1, 0, 0},  // the first piece
      {1, 1, 0},  // after exactly one line end
      {1, 2, 3},  // after "First", "Second", "line"
      {2, 1, 0},
      {2, 2, 2},
      {3, 1, 4},  // heading, its blank line, title and body
      {1, 7, 0},  // past the end
  };
  for (const Case& c : cases) {
    std::uint16_t line = 99;
    std::unique_ptr<ztfObjectList> list = text.Compose(c.flags, c.index, &line);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(line, c.line) << c.flags << " piece " << c.index;
  }
}

TEST_F(ThreePieces, ClonesAndMergesCarryNoKeys) {
  zbsStatus st = 0;
  std::unique_ptr<zinDisplayText> copy = text.Clone(&st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(copy->GetTypeId(), zinDisplayText::kClassId);
  EXPECT_EQ(copy->GetOwner(), objlist::FakeFormSet());
  EXPECT_EQ(Composed(*copy, zinDisplayText::kEntries), "First\nBody one\nSecond\nline\nBody two\nThird\n\n");

  // With the skip flag a text merged into itself adds nothing.
  ASSERT_EQ(text.Merge(text, "Key", true), 0);
  EXPECT_EQ(text.GetPieceCount(), 3);
  // Without it every piece is repeated and the first repeat takes the key.
  ASSERT_EQ(text.Merge(text, "Again", false), 0);
  ASSERT_EQ(text.GetPieceCount(), 6);
  EXPECT_EQ(Str(text.GetPiece(3)->GetKey()), "Again");
  EXPECT_EQ(Str(text.GetPiece(4)->GetKey()), "");
  EXPECT_EQ(text.GetPiece(5)->GetFormSet(), objlist::FakeFormSet());

  // Pieces compare by their composed titles, then bodies, ignoring case.
  std::unique_ptr<zinTextPiece> a(Piece("Title", "body"));
  std::unique_ptr<zinTextPiece> b(Piece("TITLE", "BODY"));
  std::unique_ptr<zinTextPiece> c(Piece("Title", nullptr));
  EXPECT_EQ(zinTextPiece::Compare(a.get(), b.get()), 0);
  EXPECT_EQ(zinTextPiece::Compare(c.get(), a.get()), -1);
  EXPECT_EQ(zinTextPiece::Compare(a.get(), c.get()), 1);
}

TEST(zinDisplayText, TextFormByHand) {
  zinDisplayText text;
  ASSERT_EQ(text.SetName("HELP1"), 0);
  ASSERT_EQ(text.AddPiece(Piece("T", nullptr, "K")), 0);
  auto empty = std::make_unique<zinTextPiece>();
  empty->SetBody(std::make_unique<zinPieceBody>());  // a part without a list
  ASSERT_EQ(text.AddPiece(std::move(empty)), 0);
  textstream::Out out;
  ASSERT_EQ(text.WriteText(&out), 0);
  EXPECT_EQ(out.Text(),
            "5\nHELP1\n"   // the name
            "2\n"          // two pieces
            "1\nK\n"       // the first piece's key
            "1\n1\n"       // a title with a list
            "751\n3\n0\n\n1\n1250\n0\n1\nT\n"
            "0\n"          // no body
            "0\n\n"        // the second piece: no key
            "0\n"          // no title
            "1\n0\n");     // a body without a list

  zinDisplayText back;
  textstream::In in(out.Text());
  ASSERT_EQ(back.ReadText(&in, objlist::FakeFormSet()), 0);
  EXPECT_EQ(Str(back.GetName()), "HELP1");
  ASSERT_EQ(back.GetPieceCount(), 2);
  EXPECT_EQ(Str(back.GetPiece(0)->GetKey()), "K");
  EXPECT_EQ(back.GetPiece(0)->GetBody(), nullptr);
  ASSERT_NE(back.GetPiece(0)->GetTitle(), nullptr);
  EXPECT_EQ(back.GetPiece(0)->GetTitle()->GetList()->GetFormSet(), objlist::FakeFormSet());
  EXPECT_EQ(back.GetPiece(1)->GetTitle(), nullptr);
  ASSERT_NE(back.GetPiece(1)->GetBody(), nullptr);
  EXPECT_FALSE(back.GetPiece(1)->GetBody()->HasList());

  // A damaged form keeps the pieces read before the damage.
  std::string cut = out.Text();
  cut.resize(cut.size() - 4);  // the second piece's body is cut off
  zinDisplayText partial;
  textstream::In cutIn(cut);
  EXPECT_NE(partial.ReadText(&cutIn, nullptr), 0);
  EXPECT_EQ(partial.GetPieceCount(), 1);
}

TEST(zinDisplayText, FieldTextIdentifiers) {
  zinDisplayText1258 text;
  const zbsId8 field("WAGES");
  ASSERT_EQ(text.SetField(zbsId8("W2"), &field), 0);
  ASSERT_EQ(text.SetField(zbsId8("W2X"), nullptr), 0);  // keeps the field
  ASSERT_NE(text.GetFieldId(), nullptr);
  textstream::Out out;
  ASSERT_EQ(text.WriteText(&out), 0);
  EXPECT_EQ(out.Text(), "0\n\n0\n2\n3\nW2X\n5\nWAGES\n");

  zinDisplayText1258 without;
  ASSERT_EQ(without.SetField(zbsId8("W2"), nullptr), 0);
  textstream::Out out1;
  ASSERT_EQ(without.WriteText(&out1), 0);
  EXPECT_EQ(out1.Text(), "0\n\n0\n1\n2\nW2\n");

  // Read into an object that had a field identifier: it is lost.
  textstream::In in(out1.Text());
  ASSERT_EQ(text.ReadText(&in, nullptr), 0);
  EXPECT_EQ(text.GetFormId(), zbsId8("W2"));
  EXPECT_EQ(text.GetFieldId(), nullptr);
  textstream::In in2(out.Text());
  ASSERT_EQ(without.ReadText(&in2, nullptr), 0);
  ASSERT_NE(without.GetFieldId(), nullptr);
  EXPECT_EQ(*without.GetFieldId(), zbsId8("WAGES"));
}

TEST(zinDisplayText, JoinWithDash) {
  struct Case {
    const char *first, *second, *joined;
  } cases[] = {{"Form W-2", "Wages", "Form W-2 - Wages"}, {"Form W-2", "", "Form W-2"}, {"", "Wages", ""}};
  for (const Case& c : cases) {
    zbsStatus st = 0;
    zbsString out;
    ASSERT_EQ(JoinWithDash(zbsString(&st, c.first), zbsString(&st, c.second), out), 0);
    EXPECT_EQ(Str(out), c.joined);
  }
}

}  // namespace

namespace {

// Display texts made from compiled text-pair sets: the set's first text
// names the display text, each pair makes a piece of a title and a body.
class CompiledDisplayText : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override {
    OpenFixture("calc_texts.formlib");
    if (HasFatalFailure()) return;
    form = set->Find("TEXTS");
    ASSERT_NE(form, nullptr);
  }
  zfdFormDef* form = nullptr;
};

TEST_F(CompiledDisplayText, PiecesFromTextPairs) {
  zfdKeyedTextSetBlock sets(form, 0);
  ASSERT_EQ(sets.Open(), 0);
  std::vector<std::unique_ptr<zfdTextPairSet>> found;
  std::vector<std::vector<zbsId8>> keyLists;
  std::uint32_t count = 0;
  zbsStatus st = 0;
  const zbsId8 f1040("F1040"), k2("K2");
  sets.FindSets(&st, f1040, &k2, false, found, keyLists, &count);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(found.size(), 3u);  // the main set, G0 and G1

  // G1: a pair with both texts and a pair with neither.
  zinDisplayText g1(&st, *found[2], objlist::FakeFormSet(), nullptr, nullptr, nullptr);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Str(g1.GetName()), "G1");
  ASSERT_EQ(g1.GetPieceCount(), 2);
  EXPECT_EQ(g1.GetPiece(1)->GetTitle(), nullptr);
  EXPECT_EQ(g1.GetPiece(0)->GetBody()->GetList()->GetFormSet(), objlist::FakeFormSet());
  EXPECT_EQ(Composed(g1, zinDisplayText::kEntries), "b\nc\n\n\n");

  // G0: a body kept in a text record of the container that shows a numbered
  // value; without the values the piece cannot be made.
  zinDisplayText g0(&st, *found[1], nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(st, ztf::kNoValueList);
  EXPECT_EQ(Str(g0.GetName()), "G0");
  EXPECT_EQ(g0.GetPieceCount(), 0);
  (void)sets.Close();  // the test's own block
}

}  // namespace
