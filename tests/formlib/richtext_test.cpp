/*
 * Turns the bytes of a rich-text body into a list of parts and checks their text, flags, types and
 * the ids they refer to. The order of calls matters: Bind accepts the stored bytes, AllocCopy
 * makes the working text, and Index splits that text into parts, which point into the copy. Parts
 * are kept both in text order and in separate lists by sort. Damaged bodies are refused in Bind
 * when the lengths do not fit, and in Index when an element runs past the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes_builder.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdTermKind9Body.h"

namespace {

using fltest::Bytes;
using Body = zfdTermKind9Body;

// A rich-text body whose stored text is the working text.
Bytes Rich(const Bytes& text) {
  // The first word is the stored length and the second the working length. No hint words are
  // written, so this suits short texts; the 300-byte text below has six of them between the
  // lengths and the text.
  return Bytes().W(static_cast<std::uint16_t>(text.size())).W(static_cast<std::uint16_t>(text.size())).Raw(text.b);
}
// Just the characters, with no count and no terminator; elements that need an end byte add it
// themselves.
Bytes Chars(const std::string& s) { return Bytes().Raw(std::vector<std::uint8_t>(s.begin(), s.end())); }
// A path entry is 11 bytes: the kind, a name of 8 and a 16-bit value.
Bytes Entry(std::uint8_t kind, const std::string& name, std::uint16_t value) {
  return Bytes().U8(kind).Key(name).W(value);
}

std::string RunText(const zfdTextPart* part) {
  auto* run = dynamic_cast<const zfdTextRunPart*>(part);
  // Several part classes are also runs, so this works for field-name and two-run parts as well.
  // Others, and a null part, give the marker text and not a crash.
  if (run == nullptr) return "<not a run>";
  zbsString s;
  (void)run->AppendTo(s);
  return s.GetText() ? s.GetText() : "";
}

// Binds, copies and indexes; the status of Index.
zbsStatus Indexed(Body& body, const Bytes& bytes) {
  body.Bind(bytes.data(), bytes.end());
  EXPECT_TRUE(body.IsBound());
  // Passing no unpacker asks for a plain copy, which works here because both lengths are equal.
  EXPECT_EQ(body.AllocCopy(nullptr), 0);
  return body.Index();
}

// The order of the list is kept, so a test can check the order in which ids were added as well as
// which ones.
std::vector<std::uint16_t> Values(const zbsPtrArray& list) {
  std::vector<std::uint16_t> out;
  for (int i = 0; i < list.GetCount(); ++i)
    out.push_back(static_cast<zfdIdCell*>(static_cast<zbsObject*>(list.GetAt(i)))->GetValue());
  return out;
}

TEST(RichText, StoredFormAndHints) {
  const Bytes shortText = Rich(Chars("0123456789"));
  Body body;
  body.Bind(shortText.data(), shortText.end());
  // Two length words and ten characters make 14. A text this short has no hints, so GetHint
  // answers 0.
  EXPECT_EQ(body.GetSize(), 14u);
  EXPECT_EQ(body.GetHint(Body::kTextRuns), 0);

  Bytes longText = Bytes().W(300).W(300);
  const std::uint16_t hints[6] = {40, 3, 5, 7, 9, 11};
  for (std::uint16_t h : hints) longText.W(h);
  longText.Raw(std::vector<std::uint8_t>(300, 'a'));
  ASSERT_EQ(Indexed(body, longText), 0);
  // Here the six hint words count as well: 4 + 12 + 300 = 316.
  EXPECT_EQ(body.GetSize(), 316u);
  for (int n = 0; n < Body::kListCount; ++n)
    EXPECT_EQ(body.GetList(static_cast<Body::PartList>(n)).GetCapacity(), hints[n]) << n;
  // The hints set the capacity of the lists and not their contents: room is made for 40 runs, and
  // one is found.
  ASSERT_EQ(body.GetPartCount(), 1);
  EXPECT_EQ(RunText(body.GetPart(0)), std::string(300, 'a'));

  // The stored bytes and hints must lie inside the block.
  for (std::size_t n : {std::size_t{3}, std::size_t{10}, longText.size() - 1}) {
    // Three bytes end inside the length words, ten inside the hints, and the last cut leaves the
    // text one byte short. The body was bound before, so each failed Bind must also drop the old
    // binding.
    std::vector<std::uint8_t> cut(longText.b.begin(), longText.b.begin() + static_cast<std::ptrdiff_t>(n));
    body.Bind(cut.data(), cut.data() + cut.size());
    EXPECT_FALSE(body.IsBound()) << n;
  }
}

TEST(RichText, StylesGroupsAndBreaks) {
  struct Expect {
    std::string text;
    std::uint8_t flags;  // break 1, style 1 2, style 2 4
  };
  // Code 2 opens style 1 and code 3 opens style 2. Code 8 closes the innermost open style, or
  // marks a break when none is open. In the case with both styles, x carries 2 + 4 = 6, the first
  // 8 takes off style 2 and leaves y with 2, the second takes off style 1, and the third finds
  // nothing open and gives z the break flag 1.
  struct Case {
    const char* what;
    Bytes text;
    std::vector<Expect> parts;
  } cases[] = {
      {"a run ended by a break", Chars("ab").U8(8), {{"ab", 1}}},
      {"a break with no group open", Bytes().U8(8).Raw(Chars("x").b), {{"", 1}, {"x", 0}}},
      {"style 1 closed inside a group", Bytes().U8(2).Raw(Chars("x").b).U8(8).Raw(Chars("y").b), {{"x", 2}, {"y", 0}}},
      {"both styles, closed innermost first",
       Bytes().U8(2).U8(3).Raw(Chars("x").b).U8(8).Raw(Chars("y").b).U8(8).Raw(Chars("z").b).U8(8),
       {{"x", 6}, {"y", 2}, {"z", 1}}},
      {"tab, line feed and carriage return stay in the run", Chars("a\tb\r\nc"), {{"a\tb\r\nc", 0}}},
      {"bytes that are neither text nor codes are stepped over", Chars("a").U8(1).U8(0x80).Raw(Chars("b").b),
       {{"a", 0}, {"b", 0}}},
  };
  for (const Case& c : cases) {
    Body body;
    const Bytes bytes = Rich(c.text);
    ASSERT_EQ(Indexed(body, bytes), 0) << c.what;
    // A byte that is stepped over still ends the run, so "a", 1, 0x80, "b" gives two parts and not
    // one part "ab".
    ASSERT_EQ(body.GetPartCount(), c.parts.size()) << c.what;
    // These texts contain no embedded elements, so each part must also be in the list of text
    // runs.
    EXPECT_EQ(body.GetList(Body::kTextRuns).GetCount(), c.parts.size()) << c.what;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      const zfdTextPart* part = body.GetPart(static_cast<int>(i));
      EXPECT_EQ(RunText(part), c.parts[i].text) << c.what << " part " << i;
      EXPECT_EQ(part->GetFlags(), c.parts[i].flags) << c.what << " part " << i;
    }
  }
}

TEST(RichText, EmbeddedReferences) {
  // "Pay ", a path (n = 0), a field-name part with a number, a path with a
  // value (n = 1), a number, two-run parts 5 and 14, a path of code 11.
  const Bytes text = Chars("Pay ")
                         .U8(4).U8(0).Raw(Entry(2, "F1040", 9).b)
                         .U8(12).Key("WAGES").U8(0).Key("TOTAL").U8(0).U8(7).W(33).Raw(Chars("after").b).U8(0)
                         .U8(6).U8(1).Raw(Entry(3, "W2", 5).b).Raw(Entry(1, "X", 0).b).W(0)
                         .U8(7).W(44)
                         .U8(5).Raw(Chars("first").b).U8(1).Raw(Chars("second").b).U8(0)
                         .U8(14).U8(0).Raw(Chars("only").b).U8(0)
                         .U8(11).U8(0).Raw(Entry(2, "A", 6).b).W(77)
                         .Raw(Chars("end").b);
  Body body;
  const Bytes bytes = Rich(text);
  ASSERT_EQ(Indexed(body, bytes), 0);
  // The parts are "Pay ", the path, the field names, the code 6 path, the number 44, the code 5
  // and code 14 parts, the code 11 path and "end". The number 33 belongs to the field-name part
  // and is not one of the nine.
  ASSERT_EQ(body.GetPartCount(), 9);
  const std::uint16_t types[] = {1290, 1292, 1289, 1293, 1294, 1291, 1295, 1288, 1290};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(body.GetPart(i)->GetTypeId(), types[i]) << i;
  EXPECT_EQ(body.GetList(Body::kTextRuns).GetCount(), 2);
  EXPECT_EQ(body.GetList(Body::kPathParts).GetCount(), 1);
  // The three coded runs are the field-name, code 5 and code 14 parts. Each part is in one list,
  // so the six counts add up to 9.
  EXPECT_EQ(body.GetList(Body::kCodedRuns).GetCount(), 3);
  EXPECT_EQ(body.GetList(Body::kCode6Parts).GetCount(), 1);
  EXPECT_EQ(body.GetList(Body::kCode11Parts).GetCount(), 1);
  EXPECT_EQ(body.GetList(Body::kNumberParts).GetCount(), 1);

  // A path closes the open group: "Pay " gets the break; the path always
  // reports one.
  EXPECT_TRUE(body.GetPart(0)->IsBreak());
  EXPECT_TRUE(body.GetPart(1)->IsBreak());
  EXPECT_FALSE(body.GetPart(3)->IsBreak());

  auto* names = dynamic_cast<zfdFieldNamePart*>(body.GetPart(2));
  zbsId8 first, second;
  ASSERT_EQ(names->GetNames(&first, &second), 0);
  EXPECT_EQ(std::string(first.GetBytes(), 8), "WAGES   ");
  EXPECT_EQ(std::string(second.GetBytes(), 8), "TOTAL   ");
  // The number is an optional piece inside the field-name part, so it is reached through that part
  // and is missing from kNumberParts, which holds just the 44.
  ASSERT_NE(names->GetNumberPart(), nullptr);
  EXPECT_EQ(names->GetNumberPart()->GetNumber(), 33);
  EXPECT_EQ(RunText(names), "after");

  auto* two = dynamic_cast<zfdCode5Part*>(body.GetPart(5));
  zbsString s;
  (void)two->AppendFirstRun(s);
  EXPECT_STREQ(s.GetText(), "first");
  // The second run is what the part gives as its own text; the first has to be asked for by
  // AppendFirstRun.
  EXPECT_EQ(RunText(two), "second");
  auto* fourteen = dynamic_cast<zfdCode5Part*>(body.GetPart(6));
  // The runs are appended, so without this the "first" from above would still be there and the
  // check for an empty first run would fail.
  s.Empty();
  (void)fourteen->AppendFirstRun(s);
  EXPECT_STREQ(s.GetText(), "");
  EXPECT_EQ(RunText(fourteen), "only");
  EXPECT_EQ(RunText(body.GetPart(8)), "end");

  // Ids: the path's final entry (kind 2, 9), the field name's number 33, the
  // code-6 path's kind-3 entry 5 (its value is 0), the number 44; the code-11
  // part has a value and adds no ids. Values: 77 only.
  zbsPtrArray ids(true), values(true);
  EXPECT_EQ(body.CollectIds(ids), 0);
  EXPECT_EQ(Values(ids), (std::vector<std::uint16_t>{9, 33, 5, 44}));
  EXPECT_EQ(body.CollectValues(values), 0);
  EXPECT_EQ(Values(values), (std::vector<std::uint16_t>{77}));
  ids.DeleteAll();
  values.DeleteAll();

  // The path entries as records.
  zbsPtrArray entries(true);
  zfdPathEntry last;
  ASSERT_EQ(zfdPathListParse(*dynamic_cast<zfdPathPart*>(body.GetPart(3)), entries, &last), 0);
  // The byte n counts the entries before the final one. With n = 1 the list gets "W2", and the
  // final entry, "X", comes back through the last argument.
  ASSERT_EQ(entries.GetCount(), 1);
  auto* entry = static_cast<zfdPathEntry*>(static_cast<zbsObject*>(entries.GetAt(0)));
  EXPECT_EQ(entry->kind, 3);
  EXPECT_EQ(std::string(entry->name.GetBytes(), 8), "W2      ");
  EXPECT_EQ(entry->value, 5);
  EXPECT_EQ(last.kind, 1);
  entries.DeleteAll();
}

TEST(RichText, PathIdsAreAddedOnce) {
  // With n = 2 three entries follow, and the first two have different names but the same value.
  const Bytes text = Bytes().U8(4).U8(2).Raw(Entry(3, "A", 5).b).Raw(Entry(3, "B", 5).b).Raw(Entry(2, "C", 9).b);
  Body body;
  const Bytes bytes = Rich(text);
  ASSERT_EQ(Indexed(body, bytes), 0);
  zbsPtrArray ids(true);
  // The list already holds 9, so the final entry adds nothing. A and B add a single 5, since ids
  // are compared by value and not by name, which gives {9, 5}.
  ASSERT_EQ(AddDistinctId(ids, 9), 0);
  EXPECT_EQ(body.CollectIds(ids), 0);
  EXPECT_EQ(Values(ids), (std::vector<std::uint16_t>{9, 5}));
  ids.DeleteAll();
}

TEST(RichText, ElementsRunningPastTheTextEndTheIndex) {
  // Each text begins with "ok" so that there is one finished part before the element that is cut.
  const Bytes cases[] = {
      Chars("ok").U8(4).U8(1).Raw(Entry(2, "A", 1).b),                 // one entry of two
      Chars("ok").U8(6).U8(0).Raw(Entry(2, "A", 1).b).U8(1),           // half a value
      Chars("ok").U8(7).U8(1),                                         // half a number
      Chars("ok").U8(5).Raw(Chars("abc").b),                           // no separator
      Chars("ok").U8(5).Raw(Chars("abc").b).U8(0).Raw(Chars("d").b),   // no end byte
      Chars("ok").U8(12).Key("A").U8(0).Key("B"),                      // no second separator
  };
  for (const Bytes& text : cases) {
    const Bytes bytes = Rich(text);
    // An exact copy puts the end of the text at the end of the allocation, so reading on for the
    // missing bytes would leave it.
    std::vector<std::uint8_t> exact(bytes.b);
    Body body;
    body.Bind(exact.data(), exact.data() + exact.size());
    ASSERT_EQ(body.AllocCopy(nullptr), 0);
    // Binding and copying succeed, since the two length words are right; the damage is inside the
    // text and is found when it is split.
    EXPECT_EQ(body.Index(), zbs::kCorrupt);
    // What came before the damage stays.
    ASSERT_EQ(body.GetPartCount(), 1);
    EXPECT_EQ(RunText(body.GetPart(0)), "ok");
  }
}

// Stands in for a real unpacker with a result that is easy to foresee: each stored byte is written
// twice.
class DoublingUnpacker : public zfdTextUnpacker {
 public:
  zbsStatus Unpack(std::uint8_t* out, std::uint32_t length, const std::uint8_t* packed,
                   std::uint32_t packedLength) override {
    // For "ab" and length 4 the indexes i / 2 are 0, 0, 1, 1, giving "aabb". The remainder keeps
    // the read inside the packed bytes for longer outputs, and packedLength must not be 0.
    for (std::uint32_t i = 0; i < length; ++i) out[i] = packed[(i / 2) % packedLength];
    return 0;
  }
};

TEST(RichText, WorkingCopyThroughAnUnpacker) {
  // Stored "ab", working length 4.
  const Bytes bytes = Bytes().W(2).W(4).Raw(Chars("ab").b);
  Body body;
  body.Bind(bytes.data(), bytes.end());
  // The size counts the 2 stored bytes and not the 4 working ones, because it has to lead to
  // whatever follows the body in its block.
  EXPECT_EQ(body.GetSize(), 6u);
  // Without an unpacker the working text cannot be longer than the stored.
  EXPECT_EQ(body.AllocCopy(nullptr), zbs::kCorrupt);
  // The refused call leaves no partly filled copy behind, and the same body can be tried again
  // with an unpacker.
  EXPECT_FALSE(body.HasCopy());
  DoublingUnpacker unpacker;
  ASSERT_EQ(body.AllocCopy(&unpacker), 0);
  ASSERT_EQ(body.Index(), 0);
  ASSERT_EQ(body.GetPartCount(), 1);
  EXPECT_EQ(RunText(body.GetPart(0)), "aabb");
  // A new copy drops the parts that pointed into the old one.
  ASSERT_EQ(body.AllocCopy(&unpacker), 0);
  // Index has to be called again after each new copy before any part is used.
  EXPECT_FALSE(body.HasParts());
}

TEST(RichText, KindNineTermBindsItsBody) {
  const Bytes term = Bytes().U8(9).Raw(Rich(Chars("Hi").U8(8)).b);
  zfdCodeTerm t(term.data(), term.end());
  // The term is its kind byte, the two length words and three bytes of text: 1 + 4 + 3 = 8.
  ASSERT_EQ(t.GetSize(), 8u);
  Body body;
  // The term hands over the bytes after its kind byte, so the body is then used just like one
  // bound directly.
  ASSERT_TRUE(t.BindBody(body));
  ASSERT_EQ(body.AllocCopy(nullptr), 0);
  ASSERT_EQ(body.Index(), 0);
  ASSERT_EQ(body.GetPartCount(), 1);
  EXPECT_TRUE(body.GetPart(0)->IsBreak());
}

}  // namespace
