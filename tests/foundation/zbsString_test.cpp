/*
 * Checks a string whose copies share one counted buffer, the same edits over a fixed buffer, and
 * an eight-byte identifier. Copying or assigning a string shares its buffer, and an edit first
 * gives the string a buffer of its own, so many tests compare text pointers and share counts as
 * well as the text. Edits return a status, and constructors take a status pointer and do nothing
 * if it is already set.
 */
#include "foundation/zbsString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
zbsString Make(const char* text) {
  zbsString s;
  EXPECT_EQ(s.SetText(text), 0);
  return s;
}

// The base's edits over a fixed buffer of the given capacity.
template <std::uint32_t N>
class FixedString : public zbsStringBase {
 public:
  // N counts the terminator, so FixedString<6> holds at most five characters. The storage belongs
  // to the object and cannot grow.
  FixedString() : zbsStringBase(m_storage, N) {}
  ~FixedString() override = default;

 private:
  char m_storage[N];
};
}  // namespace

TEST(String, CapacityGrowsInSixteenByteStepsAndNeverShrinks) {
  // A text needs three bytes more than its length, rounded up to a multiple of 16: 13 + 3 fits in
  // 16, 14 + 3 goes to 32, 29 + 3 still fits in 32, and 30 + 3 goes to 48.
  EXPECT_EQ(zbsString::CapacityFor(0), 16u);
  EXPECT_EQ(zbsString::CapacityFor(13), 16u);
  EXPECT_EQ(zbsString::CapacityFor(14), 32u);
  EXPECT_EQ(zbsString::CapacityFor(29), 32u);
  EXPECT_EQ(zbsString::CapacityFor(30), 48u);

  zbsString s = Make("abc");
  EXPECT_EQ(s.GetCapacity(), 16u);
  const char* first = s.GetText();
  while (s.GetLength() < 13) ASSERT_EQ(s.AppendChar('x'), 0);
  EXPECT_EQ(s.GetText(), first);  // same buffer
  EXPECT_EQ(s.GetCapacity(), 16u);
  ASSERT_EQ(s.AppendChar('y'), 0);
  EXPECT_EQ(s.GetCapacity(), 32u);
  EXPECT_STREQ(s.GetText(), "abcxxxxxxxxxxy");

  // The shorter text would fit in 16 bytes, but the larger buffer is kept.
  ASSERT_EQ(s.SetText("ab"), 0);
  EXPECT_EQ(s.GetCapacity(), 32u);
}

TEST(String, NoBufferReadsAsEmpty) {
  zbsString s;
  EXPECT_STREQ(s.GetText(), "");
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_EQ(s.GetCapacity(), 0u);
  EXPECT_EQ(s.GetAt(0), 0);
  EXPECT_EQ(s.FindChar('a'), -1);
  EXPECT_EQ(s.Find("a"), nullptr);
  EXPECT_EQ(s.ToInt(), 0);
  EXPECT_TRUE(s == "");
  // A null pointer compares like an empty text.
  EXPECT_TRUE(s == nullptr);
  EXPECT_EQ(s.TrimLeft(), 0);
  EXPECT_EQ(s.GetCapacity(), 0u);  // edits of an empty string allocate nothing
}

// An edit that wrote into the shared buffer without first making its own would change the other
// string as well. A new editing method belongs in this table.
TEST(String, EveryEditOfASharedBufferLeavesTheOtherSharerAlone) {
  const std::vector<std::pair<const char*, std::function<zbsStatus(zbsString&)>>> edits = {
      {"SetText", [](zbsString& s) { return s.SetText("other"); }},
      {"TrimLeft", [](zbsString& s) { return s.TrimLeft(); }},
      {"TrimRight", [](zbsString& s) { return s.TrimRight(); }},
      {"KeepAlpha", [](zbsString& s) { return s.KeepAlpha(false); }},
      {"KeepAlnum", [](zbsString& s) { return s.KeepAlnum(false); }},
      {"KeepDigits", [](zbsString& s) { return s.KeepDigits(); }},
      {"DeleteRange", [](zbsString& s) { return s.DeleteRange(0, 2); }},
      {"PadRight", [](zbsString& s) { return s.PadRight(20, '.'); }},
      {"PadLeft", [](zbsString& s) { return s.PadLeft(20, '.'); }},
      {"MakeUpper", [](zbsString& s) { return s.MakeUpper(); }},
      {"MakeLower", [](zbsString& s) { return s.MakeLower(); }},
      {"AppendText", [](zbsString& s) { return s.AppendText("zz"); }},
      {"InsertChar", [](zbsString& s) { return s.InsertChar('!', 1); }},
      {"InsertText", [](zbsString& s) { return s.InsertText("--", 2, 0); }},
      {"SetAt", [](zbsString& s) { return s.SetAt('#', 0); }},
      {"SetLong", [](zbsString& s) { return s.SetLong(-42); }},
  };
  for (const auto& [name, edit] : edits) {
    // The text has blanks at both ends, both letter cases and a digit, so every edit in the table
    // really changes it; an edit that changed nothing could not show that the buffer was
    // separated.
    zbsString a = Make(" Ab 1c ");
    zbsString b;
    b = a;
    EXPECT_EQ(a.GetText(), b.GetText()) << name;
    EXPECT_EQ(a.GetShareCount(), 2u) << name;
    ASSERT_EQ(edit(b), 0) << name;
    // The untouched string keeps its text, and both counts drop to 1 because each string now has a
    // buffer to itself.
    EXPECT_STREQ(a.GetText(), " Ab 1c ") << name;
    EXPECT_NE(std::string(b.GetText()), " Ab 1c ") << name;
    EXPECT_EQ(a.GetShareCount(), 1u) << name;
    EXPECT_EQ(b.GetShareCount(), 1u) << name;
  }
}

TEST(String, EmptyingReleasesASharedBufferAndKeepsAPrivateOne) {
  zbsString a = Make("hello");
  zbsString b(a);
  // Emptying a string that shares its buffer just lets go of it and leaves capacity 0. Below, a
  // string that owns its buffer alone keeps the 16 bytes for reuse.
  ASSERT_EQ(b.SetText(""), 0);
  EXPECT_EQ(b.GetCapacity(), 0u);
  EXPECT_EQ(b.GetShareCount(), 0u);
  EXPECT_STREQ(a.GetText(), "hello");
  EXPECT_EQ(a.GetShareCount(), 1u);

  ASSERT_EQ(a.SetText(""), 0);
  EXPECT_EQ(a.GetCapacity(), 16u);
  EXPECT_EQ(a.GetLength(), 0u);
  EXPECT_STREQ(a.GetText(), "");

  // Assigning a string without buffer releases the target's.
  zbsString none;
  zbsString c = Make("x");
  c = none;
  EXPECT_EQ(c.GetCapacity(), 0u);

  // AssignCopy copies instead of sharing.
  zbsString d = Make("copied");
  zbsString e;
  ASSERT_EQ(e.AssignCopy(d), 0);
  EXPECT_STREQ(e.GetText(), "copied");
  // Different pointers show a real copy; plain assignment would have given the same one.
  EXPECT_NE(e.GetText(), d.GetText());
  // Copying a string onto itself must not release the text before it has been read.
  EXPECT_EQ(e.AssignCopy(e), 0);
  EXPECT_STREQ(e.GetText(), "copied");
}

TEST(String, ShareCountNeverOverflowsPastItsSixteenBits) {
  zbsString original = Make("shared text");
  std::vector<zbsString> sharers;
  // With the room reserved no push_back reallocates the vector, so the sharers stay where they are
  // while their count is checked.
  sharers.reserve(zbsString::kMaxShare + 2);
  // Starts at 1 because the original is itself a sharer: kMaxShare - 1 copies bring the count to
  // kMaxShare.
  for (std::uint32_t i = 1; i < zbsString::kMaxShare; ++i) sharers.push_back(original);
  EXPECT_EQ(original.GetShareCount(), zbsString::kMaxShare);

  // The count is full: further copies get buffers of their own.
  sharers.push_back(original);
  zbsString assigned;
  ASSERT_EQ(assigned.Assign(original), 0);
  EXPECT_EQ(original.GetShareCount(), zbsString::kMaxShare);
  EXPECT_EQ(sharers.back().GetShareCount(), 1u);
  EXPECT_NE(sharers.back().GetText(), original.GetText());
  EXPECT_STREQ(sharers.back().GetText(), "shared text");
  EXPECT_STREQ(assigned.GetText(), "shared text");

  sharers.clear();
  // The separate copies never counted here, so clearing the vector returns the count to exactly 1.
  EXPECT_EQ(original.GetShareCount(), 1u);
  EXPECT_STREQ(original.GetText(), "shared text");
}

TEST(String, EditsGiveTheExpectedTextAndStatus) {
  struct Case {
    const char* start;
    const char* name;
    std::function<zbsStatus(zbsString&)> edit;
    zbsStatus status;
    const char* result;
  };
  // DeleteRange takes the first and last index, both included: (1, 2) turns "abcdef" into "adef",
  // and a reversed range fails with status 5. InsertText takes the position and then a count,
  // where 0 means the whole text. Positions past the end are ignored with status 0, though
  // inserting exactly at the end is allowed. The pad width is the total length, so a longer text
  // is left as it is.
  const Case cases[] = {
      {" \t ab c \n", "TrimLeft", [](zbsString& s) { return s.TrimLeft(); }, 0, "ab c \n"},
      {" \t ab c \n", "TrimRight", [](zbsString& s) { return s.TrimRight(); }, 0, " \t ab c"},
      {"a1 b2-c", "KeepAlpha", [](zbsString& s) { return s.KeepAlpha(false); }, 0, "abc"},
      {"a1 b2-c", "KeepAlpha blanks", [](zbsString& s) { return s.KeepAlpha(true); }, 0, "a bc"},
      {"a1 b2-c", "KeepAlnum", [](zbsString& s) { return s.KeepAlnum(false); }, 0, "a1b2c"},
      {"a1 b2-c", "KeepAlnum blanks", [](zbsString& s) { return s.KeepAlnum(true); }, 0, "a1 b2c"},
      {"(555) 12-34", "KeepDigits", [](zbsString& s) { return s.KeepDigits(); }, 0, "5551234"},
      {"abcdef", "DeleteRange reversed", [](zbsString& s) { return s.DeleteRange(2, 1); }, 5, "abcdef"},
      {"abcdef", "DeleteRange past end", [](zbsString& s) { return s.DeleteRange(2, 99); }, 0, "ab"},
      {"abcdef", "DeleteRange middle", [](zbsString& s) { return s.DeleteRange(1, 2); }, 0, "adef"},
      {"abcdef", "DeleteRange last char", [](zbsString& s) { return s.DeleteRange(5, 5); }, 0, "abcde"},
      {"abcdef", "DeleteRange beyond", [](zbsString& s) { return s.DeleteRange(6, 9); }, 0, "abcdef"},
      {"12", "PadRight", [](zbsString& s) { return s.PadRight(5, '*'); }, 0, "12***"},
      {"12", "PadLeft", [](zbsString& s) { return s.PadLeft(5, '0'); }, 0, "00012"},
      {"12345", "PadLeft short", [](zbsString& s) { return s.PadLeft(3, '0'); }, 0, "12345"},
      {"MiXeD 1", "MakeUpper", [](zbsString& s) { return s.MakeUpper(); }, 0, "MIXED 1"},
      {"MiXeD 1", "MakeLower", [](zbsString& s) { return s.MakeLower(); }, 0, "mixed 1"},
      {"ab", "AppendText counted", [](zbsString& s) { return s.AppendText("cdef", 2); }, 0, "abcd"},
      {"ab", "AppendText null", [](zbsString& s) { return s.AppendText(nullptr, 3); }, 0, "ab"},
      {"ac", "InsertChar", [](zbsString& s) { return s.InsertChar('b', 1); }, 0, "abc"},
      {"ab", "InsertChar at end", [](zbsString& s) { return s.InsertChar('c', 2); }, 0, "abc"},
      {"ab", "InsertChar past end", [](zbsString& s) { return s.InsertChar('c', 3); }, 0, "ab"},
      {"ad", "InsertText whole", [](zbsString& s) { return s.InsertText("bc", 1, 0); }, 0, "abcd"},
      {"ad", "InsertText counted", [](zbsString& s) { return s.InsertText("bcx", 1, 2); }, 0, "abcd"},
      {"ad", "InsertText empty", [](zbsString& s) { return s.InsertText("", 1, 0); }, 0, "ad"},
      {"ad", "InsertText past end", [](zbsString& s) { return s.InsertText("x", 3, 0); }, 0, "ad"},
      {"ab", "Insert", [](zbsString& s) { return s.Insert(Make("XY"), 0); }, 0, "XYab"},
      {"abc", "SetAt", [](zbsString& s) { return s.SetAt('B', 1); }, 0, "aBc"},
      {"abc", "SetAt past end", [](zbsString& s) { return s.SetAt('B', 3); }, 0, "abc"},
      {"x", "AppendLong", [](zbsString& s) { return s.AppendLong(-2147483647 - 1); }, 0, "x-2147483648"},
      {"x", "AppendULong", [](zbsString& s) { return s.AppendULong(4294967295u); }, 0, "x4294967295"},
      {"x", "SetULong", [](zbsString& s) { return s.SetULong(7); }, 0, "7"},
  };
  for (const Case& c : cases) {
    zbsString s = Make(c.start);
    EXPECT_EQ(c.edit(s), c.status) << c.name;
    EXPECT_STREQ(s.GetText(), c.result) << c.name;
    // The length must agree with the terminator after each edit, including those that shorten the
    // text.
    EXPECT_EQ(s.GetLength(), std::strlen(c.result)) << c.name;
  }
}

TEST(String, EditsMayReadTheirTextFromTheStringItself) {
  zbsString s = Make("abcdefgh");
  // The doubled text has 16 characters and needs 32 bytes, so the old buffer must stay alive until
  // its text has been copied.
  ASSERT_EQ(s.AppendText(s.GetText(), s.GetLength()), 0);  // grows into a new buffer
  EXPECT_STREQ(s.GetText(), "abcdefghabcdefgh");

  zbsString t = Make("abcdef");
  // The source is "bcde" and the insertion point is before 'd'. Moving the tail to make room also
  // moves the 'd' and 'e' of the source, so a plain copy afterwards would read the wrong bytes.
  ASSERT_EQ(t.InsertText(t.GetText() + 1, 3, 4), 0);  // source straddles the insertion point
  EXPECT_STREQ(t.GetText(), "abcbcdedef");

  zbsString u = Make("abcdef");
  // Source and target overlap in one buffer, with the source two bytes further on.
  ASSERT_EQ(u.SetText(u.GetText() + 2, 3), 0);
  EXPECT_STREQ(u.GetText(), "cde");

  zbsString v = Make("abcdef");
  // The string is both source and result, so the result must not be cleared before the three
  // characters are taken.
  ASSERT_EQ(v.Substring(v, 1, 3), 0);
  EXPECT_STREQ(v.GetText(), "bcd");
}

TEST(String, SubstringStopsAtTheEnd) {
  zbsString s = Make("abcdef");
  zbsString r = Make("old");
  ASSERT_EQ(s.Substring(r, 4, 10), 0);
  EXPECT_STREQ(r.GetText(), "ef");
  // A start past the end still sets the result, to an empty text, instead of leaving the earlier
  // "ef" in it.
  ASSERT_EQ(s.Substring(r, 9, 2), 0);
  EXPECT_STREQ(r.GetText(), "");
}

TEST(String, BaseOverAFixedBufferKeepsWhatFitsAndReportsTruncation) {
  FixedString<6> s;
  // Six bytes hold five characters and the terminator. SetText and AppendText store what fits and
  // report kTruncated.
  EXPECT_EQ(s.SetText("abcdefgh"), zbs::kTruncated);
  EXPECT_STREQ(s.GetText(), "abcde");
  ASSERT_EQ(s.SetText("ab"), 0);
  EXPECT_EQ(s.AppendText("cdefg", 5), zbs::kTruncated);
  EXPECT_STREQ(s.GetText(), "abcde");
  ASSERT_EQ(s.SetText("ab"), 0);
  // Padding is all or nothing: width 6 would need seven bytes, so the text stays "ab", whereas
  // width 5 fits exactly.
  EXPECT_EQ(s.PadRight(6, '*'), zbs::kTruncated);
  EXPECT_EQ(s.PadLeft(6, '*'), zbs::kTruncated);
  EXPECT_STREQ(s.GetText(), "ab");
  EXPECT_EQ(s.PadLeft(5, '*'), 0);
  EXPECT_STREQ(s.GetText(), "***ab");
}

TEST(String, SubstituteReplacesEveryOccurrence) {
  zbsString s = Make("%1 owes %1 on %2");
  zbsString r;
  ASSERT_EQ(s.Substitute("%1", "Pat", r), 0);
  EXPECT_STREQ(r.GetText(), "Pat owes Pat on %2");
  ASSERT_EQ(s.Substitute("%2", "", r), 0);
  EXPECT_STREQ(r.GetText(), "%1 owes %1 on ");
  // The replacement contains the pattern itself, so inserted text must not be searched again, or
  // the replacing would not end. The result is also the source, which has to stay readable until
  // the new text is complete.
  ASSERT_EQ(s.Substitute("%1", "%1%1", s), 0);  // into itself
  EXPECT_STREQ(s.GetText(), "%1%1 owes %1%1 on %2");

  zbsString t = Make("no pattern");
  ASSERT_EQ(t.Substitute("%9", "x", r), 0);
  EXPECT_EQ(r.GetText(), t.GetText());  // shares
  // An empty pattern matches nowhere and gives the text unchanged.
  ASSERT_EQ(t.Substitute("", "x", r), 0);
  EXPECT_STREQ(r.GetText(), "no pattern");
}

TEST(String, ComparisonsByteOrderAndIgnoringCase) {
  zbsString abc = Make("abc");
  EXPECT_TRUE(abc == "abc");
  EXPECT_TRUE(abc != "ABC");
  EXPECT_TRUE(abc == Make("abc"));
  EXPECT_TRUE(abc < "abd");
  EXPECT_TRUE(abc > "ab");
  // Null counts as an empty text here too, which sorts before "abc".
  EXPECT_TRUE(abc >= nullptr);
  EXPECT_LT(abc.Compare("abd"), 0);
  zbsString abd = Make("abd");
  EXPECT_LT(abc.Compare(&abd), 0);
  // The cast selects the overload for objects; a bare null could also mean a character pointer. A
  // null object sorts before any string tested here.
  EXPECT_GT(abc.Compare(static_cast<const zbsObject*>(nullptr)), 0);
  EXPECT_EQ(abc.GetTypeId(), 2);

  EXPECT_TRUE(abc.EqualsNoCase("ABC"));
  EXPECT_FALSE(abc.EqualsNoCase("AB"));
  EXPECT_TRUE(abc.DiffersNoCase("ABCD"));
  EXPECT_TRUE(zbsString().EqualsNoCase(nullptr));
  EXPECT_TRUE(zbsString().EqualsNoCase(""));

  EXPECT_EQ(abc.CompareNoCase("ABC"), 0);
  EXPECT_LT(abc.CompareNoCase("ABD"), 0);
  // When one text is the beginning of the other, the shorter one sorts first.
  EXPECT_LT(abc.CompareNoCase("ABCD"), 0);
  EXPECT_GT(abc.CompareNoCase("AB"), 0);
  EXPECT_EQ(zbsString().CompareNoCase("a"), -1);
  EXPECT_EQ(zbsString().CompareNoCase(""), 0);
}

TEST(String, SearchesAndNumbers) {
  zbsString s = Make("a-b-c");
  EXPECT_EQ(s.CountChar('-'), 2u);
  EXPECT_EQ(s.FindChar('-'), 1);
  // The optional second argument is the index where the search starts: from 2 on, the dash at 1 is
  // passed over and the one at 3 is found.
  EXPECT_EQ(s.FindChar('-', 2), 3);
  EXPECT_EQ(s.FindChar('x'), -1);
  // Find returns a pointer into the string's own buffer, not an index like FindChar.
  EXPECT_EQ(s.Find("b-"), s.GetText() + 2);
  EXPECT_EQ(s.Find("x"), nullptr);
  EXPECT_EQ(s.GetAt(4), 'c');
  // Index 5 equals the length and reads as 0 instead of failing.
  EXPECT_EQ(s.GetAt(5), 0);

  // Leading blanks are skipped and the number ends at the first character that is not a digit; a
  // text without digits gives 0.
  EXPECT_EQ(Make("  -123xyz").ToInt(), -123);
  EXPECT_EQ(Make("99999999999").ToLong(), INT32_MAX);  // clamped
  EXPECT_EQ(Make("x").ToInt(), 0);

  zbsStatus status = 0;
  // The braces fix the argument type and so choose between the signed and unsigned constructors;
  // 4000000000 would not fit in the signed one.
  EXPECT_STREQ(zbsString(&status, std::int32_t{-7}).GetText(), "-7");
  EXPECT_STREQ(zbsString(&status, std::uint32_t{4000000000u}).GetText(), "4000000000");
  EXPECT_STREQ(zbsString(&status, "text").GetText(), "text");
  EXPECT_EQ(status, 0);
  status = zbs::kReadFailed;  // a set status makes constructors do nothing
  zbsString skipped(&status, "text");
  EXPECT_EQ(skipped.GetCapacity(), 0u);
  EXPECT_EQ(status, zbs::kReadFailed);

  // The first byte is the length, so the 'd' after the third character must be left out.
  const unsigned char counted[] = {3, 'a', 'b', 'c', 'd'};
  zbsString c;
  ASSERT_EQ(c.SetCountedText(counted), 0);
  EXPECT_STREQ(c.GetText(), "abc");
}

TEST(Id8, SetPadsWithBlanksInUpperCase) {
  struct Case {
    const char* text;
    const char* bytes;  // the 8 stored bytes
  };
  // Longer texts are cut to eight bytes, shorter ones are filled with blanks, and null is treated
  // like an empty text. A blank inside the text is kept.
  const Case cases[] = {
      {"w2", "W2      "},     {"abcdefghij", "ABCDEFGH"}, {"a b", "A B     "},
      {"", "        "},       {nullptr, "        "},      {"1040sch", "1040SCH "},
  };
  for (const Case& c : cases) {
    zbsId8 id;
    id.Set(c.text);
    // The eight bytes carry no terminator, so the length is given explicitly.
    EXPECT_EQ(std::string(id.GetBytes(), 8), c.bytes) << (c.text ? c.text : "null");
  }
  zbsId8 fromString(Make("sch a"));
  EXPECT_EQ(std::string(fromString.GetBytes(), 8), "SCH A   ");
}

TEST(Id8, TextStopsAtTheFirstBlank) {
  zbsId8 id;
  id.SetBytes("AB CD   ");
  // Eight characters and a terminator, the longest text an identifier can give.
  char buffer[9];
  EXPECT_STREQ(id.GetText(buffer), "AB");
  id.Set("ABCDEFGH");
  EXPECT_STREQ(id.GetText(buffer), "ABCDEFGH");
  id.Clear();
  EXPECT_STREQ(id.GetText(buffer), "");
  EXPECT_TRUE(id.IsBlank());

  zbsStatus status = 0;
  id.Set("ab cd");
  // A string built from an identifier ends at the first blank as well, so the "CD" that is stored
  // after it does not appear.
  EXPECT_STREQ(zbsString(&status, id).GetText(), "AB");
  zbsString s;
  ASSERT_EQ(s.SetId(zbsId8("w2")), 0);
  EXPECT_STREQ(s.GetText(), "W2");
}

TEST(Id8, CompareUsesAllEightBytes) {
  EXPECT_EQ(zbsId8("abc").Compare(zbsId8("ABC")), 0);
  EXPECT_LT(zbsId8("AB").Compare(zbsId8("ABC")), 0);  // blank sorts before letters
  EXPECT_GT(zbsId8("B").Compare(zbsId8("AZZZZZZZ")), 0);
  zbsId8 a, b;
  // The two differ only in the last byte, after an embedded zero. A comparison that stopped at the
  // zero, as strcmp does, would call them equal.
  a.SetBytes("AB\0CDEFG");
  b.SetBytes("AB\0CDEFH");
  EXPECT_NE(a.Compare(b), 0);
  EXPECT_FALSE(a == b);
  zbsId8 copy = a;
  EXPECT_TRUE(copy == a);
}

TEST(String, EditsTooLongToHoldFailWithStatusThreeAndChangeNothing) {
  zbsString s = Make("abc");
  zbsString shared(s);
  EXPECT_EQ(s.PadRight(zbsString::kMaxLength + 1, '*'), zbs::kNoMemory);
  // The largest 32-bit width: adding the three extra bytes in 32 bits would wrap around to 2, so
  // the limit has to be tested on the length itself.
  EXPECT_EQ(s.PadLeft(UINT32_MAX, '*'), zbs::kNoMemory);
  // A refused edit must leave the text, the sharing and the capacity as they were, so the size is
  // checked before the buffer is separated.
  EXPECT_STREQ(s.GetText(), "abc");
  EXPECT_EQ(s.GetShareCount(), 2u);  // not even unshared
  EXPECT_EQ(s.GetCapacity(), 16u);
}
