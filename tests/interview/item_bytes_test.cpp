// Item entries written out by hand, byte by byte, and loaded into their
// items: the layouts the items read do not depend on the compiler that
// makes the fixture libraries.
//
// Entry head (9 bytes): type, placement, vertical, horizontal, style
// (16-bit little-endian), focus, text present, code present; the counted
// text and the code term when present; then the type's own part.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinGroupItems.h"
#include "interview/zinTextItems.h"
#include "tests/interview/item_fixture.h"

namespace {

using namespace itemfixture;
using Bytes = std::vector<std::uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A counted text (short form).
Bytes Counted(const std::string& text) {
  Bytes out{static_cast<std::uint8_t>(text.size())};
  out.insert(out.end(), text.begin(), text.end());
  return out;
}
Bytes Name8(const std::string& name) {
  Bytes out(name.begin(), name.end());
  out.resize(8, ' ');
  return out;
}
// Head: placement 1, vertical 2, horizontal 0, style 0x0103, focus 1.
Bytes Head(std::uint8_t type, const Bytes& text = {}) {
  return Cat({{type, 1, 2, 0, 0x03, 0x01, 1, static_cast<std::uint8_t>(text.empty() ? 0 : 1), 0}, text});
}
// A head with a show condition (the code term after the head).
Bytes HeadShownIf(std::uint8_t type, const Bytes& condition) {
  Bytes head = Head(type);
  head[8] = 1;
  return Cat({head, condition});
}
Bytes IntTerm(std::uint16_t n) { return {2, 0, 0, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)}; }
Bytes TextTerm(const std::string& text) { return Cat({{3, 2}, Counted(text)}); }
// A kind-4 variable term: the answer key byte and two words.
Bytes VarTerm(std::uint8_t key) { return {4, key, 0, 0, 0, 0}; }
// A plain table of terms: 16-bit count, then the terms.
Bytes Terms(std::initializer_list<Bytes> terms) {
  Bytes out{static_cast<std::uint8_t>(terms.size()), 0};
  for (const Bytes& t : terms) out.insert(out.end(), t.begin(), t.end());
  return out;
}
// A table with a 16-bit offset index of the entries (offsets from the
// table's start).
Bytes Indexed(std::initializer_list<Bytes> entries) {
  const auto n = static_cast<std::uint16_t>(entries.size());
  Bytes out{static_cast<std::uint8_t>(n), 0};
  std::uint16_t offset = static_cast<std::uint16_t>(2 + 2 * n);
  for (const Bytes& e : entries) {
    out.push_back(static_cast<std::uint8_t>(offset));
    out.push_back(static_cast<std::uint8_t>(offset >> 8));
    offset = static_cast<std::uint16_t>(offset + e.size());
  }
  for (const Bytes& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}
// A nested group: its 32-bit length, then the indexed table of entries.
Bytes Group(const Bytes& table) {
  const auto n = static_cast<std::uint32_t>(table.size());
  return Cat({{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
               static_cast<std::uint8_t>(n >> 24)},
              table});
}

class ItemBytes : public ItemTest {
 protected:
  // Binds a view of the entry's type to the bytes alone and loads the item
  // the factory makes for it.
  std::unique_ptr<zinItem> LoadBytes(const Bytes& bytes) {
    std::unique_ptr<zfdItemEntryHead> view = zfdCreateItemEntry(bytes[0]);
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return nullptr;
    view->Bind(bytes.data(), bytes.data() + bytes.size());
    EXPECT_TRUE(view->IsBound()) << int{bytes[0]};
    EXPECT_EQ(view->GetSize(), bytes.size()) << int{bytes[0]};
    zbsStatus st = 0;
    std::unique_ptr<zinItem> item = CreateInterviewItem(&st, bytes[0]);
    if (item == nullptr) return nullptr;
    item->SetOwner(&owner);
    item->Load(&st, *view, context);
    EXPECT_EQ(st, 0) << int{bytes[0]} << ": " << zin::StatusName(st);
    EXPECT_EQ(item->GetPlacement(), 1);
    EXPECT_EQ(item->GetVerticalAlignment(), 2);
    EXPECT_EQ(item->GetStyle(), 0x0103);
    EXPECT_EQ(item->GetFocus(), 1);
    return item;
  }
};

TEST_F(ItemBytes, EveryEntryKindLoadsFromHandWorkedBytes) {
  const Bytes kidsKey = Cat({{1, 0}, Counted("KIDS"), {1, 0}, {0, 0}, Name8("ITEMS")});
  const struct {
    const char* what;
    Bytes bytes;
    std::function<void(zinItem&)> check;
  } cases[] = {
      {"3 rich text", Cat({Head(3), {4}, TextTerm("t")}),
       [](zinItem& i) { EXPECT_EQ(dynamic_cast<zinItem1413&>(i).GetNumber(), 4); }},
      {"4 text pair", Cat({Head(4), Counted("A: b"), Counted("c")}),
       [](zinItem& i) { EXPECT_STREQ(dynamic_cast<zinItem1411&>(i).GetSecondText().GetText(), "c"); }},
      {"5 plain text", Cat({Head(5), Counted("plain")}),
       [](zinItem& i) { EXPECT_STREQ(dynamic_cast<zinItem1412&>(i).GetText().GetText(), "plain"); }},
      {"6 text", Cat({Head(6), Counted("six")}),
       [](zinItem& i) { EXPECT_STREQ(dynamic_cast<zinItem1426&>(i).GetText().GetText(), "six"); }},
      {"7 number", Cat({Head(7), {0x34, 0x12}}),
       [](zinItem& i) { EXPECT_EQ(dynamic_cast<zinItem1427&>(i).GetNumber(), 0x1234); }},
      {"8 layout only", Head(8), [](zinItem& i) { EXPECT_EQ(i.GetItemType(), 8); }},
      {"9 button", Cat({Head(9), {1}, TextTerm("OK")}),
       [](zinItem& i) {
         auto& b = dynamic_cast<zinItem1421&>(i);
         EXPECT_EQ(b.GetEngineFlag(), 1);
         EXPECT_STREQ(b.GetCaption().GetText(), "OK");
       }},
      {"10 button variant", Cat({Head(10), {0}, TextTerm("Go"), {7, 0}}),
       [](zinItem& i) { EXPECT_EQ(dynamic_cast<zinItem1422&>(i).GetValue(), 7); }},
      {"11 field entry", Cat({Head(11), {1}, VarTerm(12)}),
       [](zinItem& i) { EXPECT_EQ(dynamic_cast<zinItem1415&>(i).GetAnswerKey(), 12); }},
      {"11 without a binding term", Cat({Head(11), {0}}),
       [](zinItem& i) { EXPECT_EQ(dynamic_cast<zinItem1415&>(i).GetAnswerKey(), 0); }},
      {"12 check box", Cat({Head(12), {1}, VarTerm(13), TextTerm("Yes")}),
       [](zinItem& i) { EXPECT_EQ(dynamic_cast<zinItem1416&>(i).GetAnswerKey(), 13); }},
      {"13 choice with texts and values", Cat({Head(13), {1}, VarTerm(1), {1, 1}, Terms({TextTerm("a"), TextTerm("b")}),
                                               Terms({TextTerm("x"), TextTerm("y")}), {5, 0}}),
       [](zinItem& i) {
         auto& c = dynamic_cast<zinItem1419&>(i);
         EXPECT_EQ(c.GetDisplayNumber(), 5);
         EXPECT_EQ(c.GetChoiceTexts().size(), 2u);
         EXPECT_STREQ(c.GetChoiceValues()[1].GetText(), "y");
       }},
      {"14 choice of table rows", Cat({Head(14), {1}, VarTerm(2), {3}, kidsKey}),
       [](zinItem& i) { EXPECT_EQ(dynamic_cast<zinItem1418&>(i).GetChoiceKind(), 3u); }},
      {"15 choice of topics", Cat({Head(15), {1}, VarTerm(3), {5, 0, 2, 1}, {9}}),
       [](zinItem& i) {
         auto& c = dynamic_cast<zinItem1420&>(i);
         EXPECT_EQ(c.GetChoiceKind(), 5u);
         EXPECT_EQ(c.GetDisplayNumber(), 9);
       }},
      {"1 group", Cat({Head(1), Group(Indexed({Cat({Head(7), {9, 0}})}))}),
       [](zinItem& i) {
         auto& g = dynamic_cast<zinItem1424&>(i);
         ASSERT_EQ(g.GetChildCount(), 1);
         EXPECT_EQ(dynamic_cast<zinItem1427*>(g.GetChild(0))->GetNumber(), 9);
       }},
      {"1 group whose children are all hidden",
       Cat({Head(1), Group(Indexed({Cat({HeadShownIf(7, IntTerm(0)), {9, 0}}), Cat({HeadShownIf(5, IntTerm(0)), Counted("x")})}))}),
       [](zinItem& i) { EXPECT_EQ(dynamic_cast<zinItem1424&>(i).GetChildCount(), 0); }},
      {"2 table group", Cat({Head(2), Group(Indexed({Cat({Head(11, Counted("Who")), {0}})})), {3, 4, 5}, kidsKey}),
       [](zinItem& i) {
         auto& t = dynamic_cast<zinItem1425&>(i);
         EXPECT_EQ(t.GetTableKey(), zbsId8("KIDS"));
         EXPECT_EQ(t.GetThirdAttribute(), 5);
         EXPECT_STREQ(t.GetTableColumnCaption(0).GetText(), "Who");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<zinItem> item = LoadBytes(c.bytes);
    ASSERT_NE(item, nullptr);
    c.check(*item);
  }
}

// A cut entry binds nothing, and an entry of one type never loads into the
// item of another.
TEST_F(ItemBytes, CutAndMismatchedEntriesAreRefused) {
  const Bytes button = Cat({Head(9), {1}, TextTerm("OK")});
  for (std::size_t cut = 0; cut < button.size(); ++cut) {
    zfdItemEntryType9 view;
    view.Bind(button.data(), button.data() + cut);
    EXPECT_FALSE(view.IsBound()) << cut;
  }
  zfdItemEntryType9 view;
  view.Bind(button.data(), button.data() + button.size());
  zinItem1427 number;
  zbsStatus st = 0;
  number.Load(&st, view, context);
  EXPECT_EQ(st, zin::kWrongItemRecord);
  // A binding term that is neither a variable, a call nor a field.
  const Bytes entry = Cat({Head(11), {1}, IntTerm(3)});
  zfdItemEntryType11 eleven;
  eleven.Bind(entry.data(), entry.data() + entry.size());
  ASSERT_TRUE(eleven.IsBound());
  zinItem1415 field;
  st = 0;
  field.Load(&st, eleven, context);
  EXPECT_EQ(st, zin::kWrongItemRecord);
}

}  // namespace
