/*
 * Checks a list of text and reference items: adding and merging, joining and cloning lists,
 * composing to plain text, building from coded rich text, and writing to and reading from a text
 * stream. Small helpers make the items, and Items turns a list into strings such as 1250/1:ab, so
 * that one comparison covers order, class, flags and text. Calls share one status that must be 0
 * on entry, since Add refuses its item otherwise. References get their values from a local
 * objlist::Resolver, which is filled before the list is used and is not handed to it.
 */
#include "returnmodel/text/ztfObjectList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formlib/zfdTermKind9Body.h"
#include "objlist_fakes.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "returnmodel/text/ztfNumberedValueList.h"
#include "returnmodel/text/ztfTextLinkItem.h"
#include "textstream.h"

namespace {

using objlist::SetPath;
using objlist::Str;

// Makes a plain text item (class 1250) with its flags set one by one. In the strings of Items the
// line break shows as 1 and style 1 as 4, so a styled text that ends its line reads 1250/5.
std::unique_ptr<ztfTextItem> Text(const char* text, bool lineBreak = false, bool style1 = false,
                                  bool style2 = false) {
  auto item = std::make_unique<ztfTextItem>();
  zbsStatus st = 0;
  EXPECT_EQ(item->SetText(zbsString(&st, text)), 0);
  item->SetLineBreak(lineBreak);
  item->SetStyle1(style1);
  item->SetStyle2(style2);
  return item;
}

// Makes a reference with one form step and no indexes, named F1.L1 for the arguments F1 and L1. It
// is not tied to a form set here; that comes from the list or from the call to Resolve.
std::unique_ptr<ztfFieldValueItem> Value(const char* form, const char* field) {
  auto item = std::make_unique<ztfFieldValueItem>();
  SetPath(*item, {{1, form, 0}}, {1, field, 0});
  return item;
}

// Each item as class id, flags and text (or a reference's name).
std::vector<std::string> Items(const ztfObjectList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) {
    ztfObjectItem* item = list.GetAt(i);
    std::string s = std::to_string(item->GetTypeId()) + "/" + std::to_string(item->GetFlags()) + ":";
    // A field value shows just its path here, even when it holds a resolved text, so tests of that
    // text must ask GetResolvedText.
    if (auto* text = dynamic_cast<ztfTextItemBase*>(item)) s += Str(text->Text());
    if (auto* reference = dynamic_cast<ztfReferenceItem*>(item)) s += objlist::Name(*reference);
    out.push_back(s);
  }
  return out;
}

using Strings = std::vector<std::string>;

// Runs each group of pieces through Add and compares the resulting list. A text joins the item
// before it if that is a text with the same styles and without a break. Splitting comes after
// joining: a, followed by b\nc with a break, first becomes ab\nc and then ab with a break and c,
// which takes over the new item's break.
TEST(ztfObjectList, AddMergesAndSplitsTexts) {
  struct Piece {
    const char* text;
    bool lineBreak = false;
    bool style1 = false;
  };
  struct Case {
    const char* what;
    std::vector<Piece> items;
    Strings expected;
  };
  const Case cases[] = {
      {"same styles merge", {{"ab"}, {"cd"}}, {"1250/0:abcd"}},
      {"different styles stay apart", {{"ab", false, true}, {"cd"}}, {"1250/4:ab", "1250/0:cd"}},
      {"a break ends the merging", {{"ab", true}, {"cd"}}, {"1250/1:ab", "1250/0:cd"}},
      {"line ends split, the pieces lose their styles",
       {{"x\n\ny", false, true}},
       {"1250/1:x", "1250/1:", "1250/0:y"}},
      {"a merged text is split, keeping the new item's break",
       {{"a"}, {"b\nc", true}},
       {"1250/1:ab", "1250/1:c"}},
  };
  for (const Case& c : cases) {
    ztfObjectList list;
    zbsStatus st = 0;
    // Add takes the item over, and one status runs through all pieces, so a single check after the
    // loop is enough.
    for (const Piece& item : c.items) list.Add(&st, Text(item.text, item.lineBreak, item.style1));
    EXPECT_EQ(st, 0) << c.what;
    EXPECT_EQ(Items(list), c.expected) << c.what;
  }

  // Other classes are appended as they are; a later text does not merge
  // across them.
  ztfObjectList list;
  zbsStatus st = 0;
  list.Add(&st, Text("a"));
  list.Add(&st, Value("F1", "L1"));
  list.Add(&st, Text("b"));
  // Prepend does not merge: c and a have equal styles and no break, yet they stay two items.
  list.Prepend(&st, Text("c"));
  EXPECT_EQ(Items(list), (Strings{"1250/0:c", "1250/0:a", "1253/0:F1.L1", "1250/0:b"}));
  // With the status already set the item is refused (and deleted).
  st = 3;
  list.Add(&st, Text("d"));
  EXPECT_EQ(list.GetCount(), 4);
}

// AppendText cuts the text at its line ends and, unlike Add, lets the pieces keep their style; the
// last argument sets bit 4. breakAtEnd concerns what follows the last line end: a\n with it gives
// a and an empty item that holds the break, while a\nb\nc\n without it gives three items and no
// empty one.
TEST(ztfObjectList, AppendTextAndLineBreakCount) {
  struct Case {
    const char* text;
    bool breakAtEnd;
    Strings expected;
    // In these cases the count is one less than the number of items with bit 1: a\nb with a
    // closing break has two such items and counts 1, and a lone empty item with a break counts 0.
    std::uint16_t breaks;
  } cases[] = {
      {"a\nb", true, {"1250/5:a", "1250/5:b"}, 1},
      {"a\n", true, {"1250/5:a", "1250/1:"}, 1},
      {"a\nb", false, {"1250/5:a", "1250/4:b"}, 0},
      {"", true, {"1250/1:"}, 0},
      {"a\nb\nc\n", false, {"1250/5:a", "1250/5:b", "1250/5:c"}, 2},
  };
  for (const Case& c : cases) {
    ztfObjectList list;
    zbsStatus st = 0;
    list.AppendText(&st, zbsString(&st, c.text), c.breakAtEnd, false, true);
    EXPECT_EQ(st, 0) << c.text;
    EXPECT_EQ(Items(list), c.expected) << c.text;
    EXPECT_EQ(list.CountLineBreaks(), c.breaks) << c.text;
  }
  // With no items the count stays at 0 and does not go below it.
  ztfObjectList empty;
  EXPECT_EQ(empty.CountLineBreaks(), 0);
}

// AppendList copies the items, so each list goes on owning its own. In mode 1 the break at the end
// of the first list is dropped before the new items arrive, which lets "Total " and "is" merge
// into one text.
TEST(ztfObjectList, AppendListContinuesTheLineAndClones) {
  zbsStatus st = 0;
  ztfObjectList first;
  first.Add(&st, Text("Total ", true));
  ztfObjectList second;
  second.SetFormSet(objlist::FakeFormSet());
  second.Add(&st, Text("is"));
  second.Add(&st, Value("F1", "L1"));

  first.AppendList(&st, second, 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Items(first), (Strings{"1250/0:Total is", "1253/0:F1.L1"}));
  // first had no form set and takes the one of the appended list; without it the reference it just
  // received would compose to nothing.
  EXPECT_EQ(first.GetFormSet(), objlist::FakeFormSet());
  EXPECT_NE(first.GetAt(1), second.GetAt(1));

  // Mode 0 keeps the break.
  ztfObjectList third;
  third.Add(&st, Text("Total ", true));
  third.AppendList(&st, second, 0);
  EXPECT_EQ(Items(third), (Strings{"1250/1:Total ", "1250/0:is", "1253/0:F1.L1"}));

  third.SetForm(objlist::FakeForm());
  // Clone carries over the context as well as the items. SetFormSet was not called on third, so
  // its form set came in through AppendList, in mode 0 too.
  std::unique_ptr<ztfObjectList> copy = third.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Items(*copy), Items(third));
  EXPECT_EQ(copy->GetForm(), objlist::FakeForm());
  EXPECT_EQ(copy->GetFormSet(), objlist::FakeFormSet());
  EXPECT_NE(copy->GetAt(0), third.GetAt(0));
}

// Composes a mixed list into one string and then resolves the same list into plain texts. Items
// with a break add a line end and the others run on, which is why 12 and text 2502 stand side by
// side in the result.
TEST(ztfObjectList, ComposeAndResolveReferences) {
  objlist::Resolver resolver;
  resolver.values["F1.L1"] = "12";
  resolver.flagWords["F1.L2"] = 0x84;  // 0x80 is tested before 4
  resolver.lines["F1.TAB"] = {{"Wages", " 10"}, {"Tips", " 2"}};

  zbsStatus st = 0;
  ztfObjectList list;
  list.SetFormSet(objlist::FakeFormSet());
  list.Add(&st, Text("A", true));
  list.Add(&st, Value("F1", "L1"));
  auto flag = std::make_unique<ztfFieldFlagItem>();
  // The flag word of L2 has both bits set, and the outcome, text 2502, belongs to 0x80.
  SetPath(*flag, {{1, "F1", 0}}, {1, "L2", 0});
  flag->SetLineBreak(true);
  list.Add(&st, std::move(flag));
  // Each table line is composed of its two parts and a line end. The table then closes with an
  // empty line, which accounts for the second of the two line ends in front of "end".
  auto table = std::make_unique<ztfLineTableItem>();
  SetPath(*table, {{1, "F1", 0}}, {1, "TAB", 0});
  list.Add(&st, std::move(table));
  auto number = std::make_unique<ztfNumberLinkItem>();  // composed texts leave number links out
  EXPECT_EQ(number->SetText(zbsString(&st, "see")), 0);
  list.Add(&st, std::move(number));
  auto link = std::make_unique<ztfTextLinkItem>();
  EXPECT_EQ(link->SetText(zbsString(&st, "end")), 0);
  list.Add(&st, std::move(link));
  ASSERT_EQ(st, 0);

  zbsString text;
  ASSERT_EQ(list.ComposeText(text), 0);
  EXPECT_EQ(Str(text), "A\n12text 2502\nWages 10\nTips 2\n\nend");
  // The list has a form set but no form at this point, so the table is expanded against the form
  // set alone.
  EXPECT_EQ(resolver.expandedFormSet, objlist::FakeFormSet());
  EXPECT_EQ(resolver.expandedForm, nullptr);

  // A context form takes the line table's expansion.
  list.SetForm(objlist::FakeForm());
  ASSERT_EQ(list.ComposeText(text), 0);
  EXPECT_EQ(resolver.expandedForm, objlist::FakeForm());

  ztfObjectList plain;
  // AppendResolved gives the same content as ComposeText, but as separate items of class 1250. The
  // link loses its class and keeps its text, and the number link is left out here as well. The
  // empty item with a break is the table's closing line.
  list.AppendResolved(&st, plain);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Items(plain), (Strings{"1250/1:A", "1250/0:12", "1250/1:text 2502", "1250/1:Wages 10", "1250/1:Tips 2",
                                   "1250/1:", "1250/0:end"}));

  // A failing resolution stops composing with its status.
  resolver.failure = 531;
  auto missing = std::make_unique<ztfLineTableItem>();
  SetPath(*missing, {{1, "F1", 0}}, {1, "NONE", 0});
  // Put in front, the failing reference is met before the items that would compose well.
  list.Prepend(&st, std::move(missing));
  EXPECT_EQ(list.ComposeText(text), ztf::kBadReferenceText);
}

// Without a form set there is nothing to look a reference up in. Composing then passes over it
// with status 0 and does not ask the resolver, although that holds a value for F1.L1.
TEST(ztfObjectList, ReferencesWithoutAFormSetComposeEmpty) {
  objlist::Resolver resolver;
  resolver.values["F1.L1"] = "12";
  zbsStatus st = 0;
  ztfObjectList list;
  list.Add(&st, Text("A "));
  list.Add(&st, Value("F1", "L1"));
  zbsString text;
  ASSERT_EQ(list.ComposeText(text), 0);
  EXPECT_EQ(Str(text), "A ");
  EXPECT_EQ(resolver.lookups, 0);
}

// --- building from rich texts ------------------------------------------------

struct Bytes {
  std::vector<std::uint8_t> b;
  // Returns the object, as the other adders do, so a whole rich text can be written as one chain.
  Bytes& U8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // Low byte first: W(0x0102) appends 02 01.
  Bytes& W(std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  // Adds no terminator; where a part needs a closing 0, the caller appends it with U8(0).
  Bytes& S(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // Names take exactly 8 bytes, filled up with blanks: W2 becomes W2 and six blanks. A longer name
  // would be cut.
  Bytes& Key(std::string s) {
    s.resize(8, ' ');
    return S(s);
  }
  // One step of a path in 11 bytes: the kind, the 8-byte name and a 16-bit number whose use
  // depends on the kind.
  Bytes& Entry(std::uint8_t kind, const std::string& name, std::uint16_t value) { return U8(kind).Key(name).W(value); }
};

// A rich text over the working text, indexed; kept alive with its bytes.
struct RichText {
  // The stored form is the text's length, written twice as 16-bit words, and then the text. All
  // bytes must be in place before Bind, as appending later could move the buffer its pointers lead
  // into. AllocCopy and Index follow in that order before a test uses the parts.
  explicit RichText(const Bytes& text) {
    stored.W(static_cast<std::uint16_t>(text.b.size())).W(static_cast<std::uint16_t>(text.b.size()));
    stored.b.insert(stored.b.end(), text.b.begin(), text.b.end());
    body.Bind(stored.b.data(), stored.b.data() + stored.b.size());
    EXPECT_EQ(body.AllocCopy(nullptr), 0);
    EXPECT_EQ(body.Index(), 0);
  }
  // Declared before body so that it is destroyed after it, because body is bound to these bytes.
  Bytes stored;
  zfdTermKind9Body body;
};

// Makes an integer cell for a numbered value list; 1234 comes out as 1,234 when a number part
// shows it.
zfdValueCell Cell(std::uint32_t value) {
  zfdValueCell cell;
  cell.Init(zfd::kTypeInteger, value, 0);
  return cell;
}

// Nine parts go in, the plain "end" included. The path steps show their kinds: 0 takes the number
// as the index (WAGES[2]) and 1 shows no index (F1.TOTAL), while 2 and 3 look the number up in the
// first list, so W2 with 1 becomes W2[3] and L7 with 2 becomes L7[1234].
TEST(ztfObjectList, BuildsItemsFromRichTextParts) {
  // Styled "Pay " (style 1, closed), a two-run link, a code-14 link, a field
  // name with a number part, a number, a path, a path with a value from the
  // second list, a flag path resolved through a variable, and plain "end".
  const Bytes text = Bytes()
                         .U8(2).S("Pay ").U8(8)
                         .U8(5).S("topic").U8(1).S("here").U8(0)
                         .U8(14).S("other").U8(0).S("there").U8(0)
                         .U8(12).Key("F1040").U8(0).Key("SCHA").U8(0).U8(7).W(1).S("form").U8(0)
                         .U8(7).W(2)
                         .U8(4).U8(1).Entry(3, "W2", 1).Entry(0, "WAGES", 2)
                         .U8(6).U8(1).Entry(1, "F1", 0).Entry(1, "TOTAL", 0).W(9)
                         .U8(11).U8(1).Entry(3, "F1", 1).Entry(2, "L7", 2).W(0)
                         .S("end");
  RichText rich(text);
  ASSERT_EQ(rich.body.GetPartCount(), 9);

  // Variables 1 and 2 serve the number parts and the path indexes; the separate list below holds
  // the value for source key 9.
  ztfNumberedValueList values;
  EXPECT_EQ(values.Set(1, Cell(3)), 0);
  EXPECT_EQ(values.Set(2, Cell(1234)), 0);
  ztfNumberedValueList supplied;
  EXPECT_EQ(supplied.Set(9, Cell(77)), 0);

  ztfObjectList list;
  zbsStatus st = 0;
  // The result equals both the part count and the item count here, as no neighbours merge: they
  // differ in class or style, or stand behind a break.
  EXPECT_EQ(list.AddFromCommand(&st, rich.body, &values, &supplied, 1), 9);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Items(list), (Strings{"1250/4:Pay ", "1251/0:here", "1255/0:there", "1260/0:form", "1250/1:1,234",
                                  "1252/0:W2[3].WAGES[2]", "1253/0:F1.TOTAL", "1261/0:F1[3].L7[1234]", "1250/0:end"}));
  auto* link = static_cast<ztfTextLinkItem*>(list.GetAt(1));
  EXPECT_EQ(Str(link->GetLinkText()), "topic");
  EXPECT_EQ(Str(static_cast<ztfTextLinkItem*>(list.GetAt(2))->GetLinkText()), "other");
  auto* names = static_cast<ztfFormLinkItem*>(list.GetAt(3));
  EXPECT_EQ(names->GetFirstForm(), zbsId8("F1040"));
  ASSERT_NE(names->GetSecondForm(), nullptr);
  EXPECT_EQ(*names->GetSecondForm(), zbsId8("SCHA"));
  auto* value = static_cast<ztfFieldValueItem*>(list.GetAt(6));
  EXPECT_EQ(value->GetSourceKey(), 9);
  EXPECT_EQ(Str(value->GetResolvedText()), "77");
  // A supplied value stands: resolving does not look it up again.
  objlist::Resolver resolver;
  EXPECT_EQ(value->Resolve(objlist::FakeFormSet()), 0);
  EXPECT_EQ(Str(value->GetResolvedText()), "77");
  EXPECT_EQ(resolver.lookups, 0);

  // Outside mode 1 reference parts stand as empty texts, which merge with
  // the texts before them that do not end their lines.
  ztfObjectList plain;
  st = 0;
  // The three path parts collapse into one empty text. 1,234 ends its line, so they cannot join
  // it, and the break on the merged item keeps "end" apart.
  plain.AddFromCommand(&st, rich.body, &values, 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Items(plain), (Strings{"1250/4:Pay ", "1251/0:here", "1255/0:there", "1260/0:form", "1250/1:1,234",
                                   "1250/1:", "1250/0:end"}));
}

// A failing number part stops the build but leaves what was added before it: "x " stays, giving a
// count of 1, and the text after the number is not added. Having no list and having a list without
// the number are told apart by status.
TEST(ztfObjectList, NumberPartsNeedTheirVariable) {
  RichText rich(Bytes().S("x ").U8(7).W(5).S(" y"));
  struct Case {
    bool withList;
    zbsStatus status;
    std::uint16_t count;
  } cases[] = {{false, ztf::kNoValueList, 1}, {true, ztf::kNoSuchVariable, 1}};
  ztfNumberedValueList other;
  // The list knows 4, while the rich texts ask for 5 and 3.
  EXPECT_EQ(other.Set(4, Cell(1)), 0);
  for (const Case& c : cases) {
    ztfObjectList list;
    zbsStatus st = 0;
    list.AddFromCommand(&st, rich.body, c.withList ? &other : nullptr, 1);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(list.GetCount(), c.count);
  }
  // A field-name part whose number is missing keeps the failure.
  RichText named(Bytes().U8(12).Key("A").U8(0).Key("B").U8(0).U8(7).W(3).S("t").U8(0));
  ztfObjectList list;
  zbsStatus st = 0;
  list.AddFromCommand(&st, named.body, &other, 1);
  EXPECT_EQ(st, ztf::kNoSuchVariable);
  // The part with the failing number does not become an item, not even with its own text t.
  EXPECT_EQ(list.GetCount(), 0);
}

// --- the text stream form ------------------------------------------------------

TEST(ztfObjectList, EmptyListTextForm) {
  ztfObjectList list;
  textstream::Out out;
  ASSERT_EQ(list.WriteText(&out), 0);
  // In order: the list's class id, a 3, the length of the context form's path, the path itself (an
  // empty line here) and the number of items.
  EXPECT_EQ(out.Text(), "751\n3\n0\n\n0\n");

  ztfObjectList back;
  zbsStatus st = 0;
  back.Add(&st, Text("old"));
  back.SetForm(objlist::FakeForm());
  textstream::In in(out.Text());
  // Reading replaces what the list held: the old text and the form go, and the form set is the one
  // passed in. kEndOfFile is the good result, as the list's last line is also the end of the text.
  EXPECT_EQ(back.ReadText(&in, objlist::FakeFormSet()), zbs::kEndOfFile);
  EXPECT_EQ(back.GetCount(), 0);
  EXPECT_EQ(back.GetForm(), nullptr);
  EXPECT_EQ(back.GetFormSet(), objlist::FakeFormSet());
}

// Writes items of eight classes and reads them back. The context form is stored as a path, so the
// resolver must know that path for form 1 to be found again.
TEST(ztfObjectList, TextFormRoundTripsEveryClass) {
  objlist::Resolver resolver;
  resolver.paths[objlist::FakeForm(1)] = "PAGE1[2]";
  zbsStatus st = 0;
  ztfObjectList list;
  list.SetForm(objlist::FakeForm(1));
  list.Add(&st, Text("two\nlines", false, true));
  auto link = std::make_unique<ztfTextLinkItem>();
  EXPECT_EQ(link->SetText(zbsString(&st, "t")), 0);
  EXPECT_EQ(link->SetLinkText(zbsString(&st, "topic")), 0);
  list.Add(&st, std::move(link));
  auto table = std::make_unique<ztfLineTableItem>();
  // Forms are joined by a colon and the field by a dot. Kind 0 with 2 prints PAGE1[2], kinds 2 and
  // 4 with 0 print empty brackets, and kind 3 with c, used for the flag item below, prints
  // ROWS[c].
  SetPath(*table, {{0, "PAGE1", 2}, {2, "W2", 0}}, {4, "WAGES", 0});
  list.Add(&st, std::move(table));
  auto value = Value("F1", "L1");
  // Neither the key nor the text set here shows in Items, so both are checked one by one after
  // reading.
  value->SetSourceKey(4);
  EXPECT_EQ(value->SetText(zbsString(&st, "1,234")), 0);
  list.Add(&st, std::move(value));
  auto other = std::make_unique<ztfTextLinkItem1255>();
  EXPECT_EQ(other->SetLinkText(zbsString(&st, "x")), 0);
  list.Add(&st, std::move(other));
  auto number = std::make_unique<ztfNumberLinkItem>();
  number->SetLinkNumber(5);
  list.Add(&st, std::move(number));
  auto named = std::make_unique<ztfFormLinkItem>();
  EXPECT_EQ(named->SetText(zbsString(&st, "Schedule A")), 0);
  // The null second name does not survive the round trip; it comes back as a blank name.
  EXPECT_EQ(named->SetForms(zbsId8("SCHA"), nullptr), 0);
  list.Add(&st, std::move(named));
  auto flag = std::make_unique<ztfFieldFlagItem>();
  SetPath(*flag, {{1, "F1", 0}}, {3, "ROWS", 'c'});
  flag->SetLineBreak(true);
  list.Add(&st, std::move(flag));
  ASSERT_EQ(st, 0);

  textstream::Out out;
  ASSERT_EQ(list.WriteText(&out), 0);
  const std::string text = out.Text();
  // The number link's number ends its line, so the next class id stands
  // apart.
  EXPECT_NE(text.find("\n5\n1260\n"), std::string::npos);

  ztfObjectList back;
  textstream::In in(text);
  EXPECT_EQ(back.ReadText(&in, objlist::FakeFormSet()), zbs::kEndOfFile);
  EXPECT_EQ(back.GetForm(), objlist::FakeForm(1));
  // The split text lost its styles when it was added.
  EXPECT_EQ(Items(back), (Strings{"1250/1:two", "1250/0:lines", "1251/0:t", "1252/0:PAGE1[2]:W2[].WAGES[]",
                                  "1253/0:F1.L1", "1255/0:", "1259/0:", "1260/0:Schedule A", "1261/1:F1.ROWS[c]"}));
  // The first text was split into two items, so whatever was added after it sits one position
  // higher than the order of the Add calls suggests.
  EXPECT_EQ(Str(static_cast<ztfTextLinkItem*>(back.GetAt(2))->GetLinkText()), "topic");
  auto* valueBack = static_cast<ztfFieldValueItem*>(back.GetAt(4));
  EXPECT_EQ(valueBack->GetSourceKey(), 4);
  EXPECT_EQ(Str(valueBack->GetResolvedText()), "1,234");
  EXPECT_EQ(static_cast<ztfNumberLinkItem*>(back.GetAt(6))->GetLinkNumber(), 5);
  auto* namedBack = static_cast<ztfFormLinkItem*>(back.GetAt(7));
  EXPECT_EQ(namedBack->GetFirstForm(), zbsId8("SCHA"));
  ASSERT_NE(namedBack->GetSecondForm(), nullptr);  // read back blank
  EXPECT_TRUE(namedBack->GetSecondForm()->IsBlank());

}

TEST(ztfObjectList, DamagedTextForms) {
  struct Case {
    const char* what;
    std::string text;
    zbsStatus status;
    // Items read in full before the failure stay in the list. With 3 counted and one present this
    // is 1; a text of length 9 with just ab behind it is not added, so there it is 0.
    std::uint16_t count;
  } cases[] = {
      {"not a list", "750\n3\n0\n\n0\n", ztf::kNotAnObjectList, 0},
      {"no number at all", "text\n", ztf::kNotAnObjectList, 0},
      {"unknown item class", "751\n3\n0\n\n2\n1250\n0\n1\na\n1254\n0\n", zbs::kNoMemory, 1},
      {"fewer items than counted", "751\n3\n0\n\n3\n1250\n0\n1\na\n", zbs::kReadFailed, 1},
      {"text cut short", "751\n3\n0\n\n1\n1250\n0\n9\nab\n", zbs::kReadFailed, 0},
      {"form path that does not resolve", "751\n3\n4\nGONE\n0\n", 501, 0},
      {"CR LF line ends", "751\r\n3\r\n0\r\n\r\n1\r\n1250\r\n0\r\n1\r\na\r\n", zbs::kEndOfFile, 1},
  };
  // No paths are registered, so GONE cannot be found and that read ends with 501.
  objlist::Resolver resolver;
  for (const Case& c : cases) {
    ztfObjectList list;
    textstream::In in(c.text);
    EXPECT_EQ(list.ReadText(&in, objlist::FakeFormSet()), c.status) << c.what;
    EXPECT_EQ(list.GetCount(), c.count) << c.what;
  }
  zbsStatus st = 0;
  // Asking for the unknown class directly gives null and the same status with which ReadText ended
  // above.
  EXPECT_EQ(ztfObjectList::CreateItem(&st, 1254), nullptr);
  EXPECT_EQ(st, zbs::kNoMemory);
}

}  // namespace
