// Title templates, key-pair tables of fixed block ids, width pairs and the
// small readers of compiled texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes_builder.h"
#include "formlib/compiledtext.h"
#include "formlib/titletemplate.h"
#include "formlib/zfdKeyPairBlock4250.h"
#include "formlib/zfdWidthPair.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::Bytes;
using fltest::Str;

TEST(TitleTemplate, ExpandsCodes) {
  struct Case {
    const char* tmpl;
    const char* shortTitle;
    const char* longTitle;
    const char* description;
    const char* formValue;
    const char* auxValue;
    const char* expected;
  };
  const Case cases[] = {
      {"%S: %D", "Sch A", "", "", nullptr, nullptr, "Sch A"},            // blank and colon go
      {"%S: %D", "Sch A", "", "Itemized", nullptr, nullptr, "Sch A: Itemized"},
      {"%L", "Sch A", "", "", nullptr, nullptr, "Sch A"},               // long falls back to short
      {"%l / %s", "Sch A", "Itemized Deductions", "", nullptr, nullptr, "Itemized Deductions / Sch A"},
      {"100%", "Sch A", "", "x", nullptr, nullptr, "100%"},              // '%' last: unchanged
      {"%X%S", "A", "", "x", nullptr, nullptr, "%XA"},                   // unknown code stays
      {"%F", "A", "", "", nullptr, nullptr, "%F"},                       // no form value
      {"%f (%a)", "A", "", "", "W2", "2", "W2 (2)"},
      {"%F-%A", "A", "", "", "", nullptr, "-%A"},                        // empty value given
      {"%S", "%D%S", "", "d", nullptr, nullptr, "%D%S"},                 // inserted text not rescanned
      {"%%S", "A", "", "d", nullptr, nullptr, "%A"},
      {"%S::  ", "A", "", "", nullptr, nullptr, "A:"},                   // only one colon removed
      {"%S  %D", "", "", "", "W2", "2", ""},                             // no texts at all
      {"anything", nullptr, nullptr, nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    zbsString out;
    (void)out.SetText("stale");
    EXPECT_EQ(ExpandTitleTemplate(out, c.tmpl, c.shortTitle, c.longTitle, c.description, c.formValue, c.auxValue),
              0);
    EXPECT_EQ(Str(out), c.expected) << c.tmpl;
  }
}

TEST(WidthPair, ReadsNumbersOfEitherWidth) {
  // Width 1: three bytes per element; width 2: two little-endian words and a byte.
  const Bytes narrow = Bytes().U8(7).U8(200).U8(3);
  zfdWidthPair one(1);
  EXPECT_EQ(one.GetSize(), 3u);
  EXPECT_EQ(one.GetByte(), 197);  // until bound
  one.Bind(narrow.data(), narrow.end());
  ASSERT_TRUE(one.IsBound());
  EXPECT_EQ(one.GetFirst(), 7);
  EXPECT_EQ(one.GetSecond(), 200);
  EXPECT_EQ(one.GetByte(), 3);

  const Bytes wide = Bytes().W(0x1234).W(0xFEDC).U8(9);
  zfdWidthPair two(2);
  EXPECT_EQ(two.GetSize(), 5u);
  two.Bind(wide.data(), wide.end());
  EXPECT_EQ(two.GetFirst(), 0x1234);
  EXPECT_EQ(two.GetSecond(), 0xFEDC);
  EXPECT_EQ(two.GetByte(), 9);

  // An element cut short reads as unbound, not past the bytes.
  two.Bind(wide.data(), wide.data() + 4);
  EXPECT_FALSE(two.IsBound());
  EXPECT_EQ(two.GetFirst(), 0);
  EXPECT_EQ(two.GetByte(), 197);
}

TEST(WidthPair, TableStepsByItsWidth) {
  const Bytes bytes = Bytes().W(2).W(1).W(2).U8(3).W(4).W(5).U8(6);
  zfdWidthPairTable table(2);
  table.Bind(bytes.data(), bytes.end());
  EXPECT_EQ(table.GetSize(), 2u + 2 * 5);
  zfdWidthPair element = table.MakeElement();
  table.BindElement(1, element);
  EXPECT_EQ(element.GetFirst(), 4);
  EXPECT_EQ(element.GetSecond(), 5);
  EXPECT_EQ(element.GetByte(), 6);

  // The same bytes read as width 1 give other elements.
  zfdWidthPairTable narrow(1);
  narrow.Bind(bytes.data(), bytes.end());
  EXPECT_EQ(narrow.GetSize(), 2u + 2 * 3);
  zfdWidthPair small = narrow.MakeElement();
  narrow.BindElement(1, small);
  EXPECT_EQ(small.GetFirst(), 0);  // the high byte of the first wide number
  EXPECT_EQ(small.GetSecond(), 3);
  EXPECT_EQ(small.GetByte(), 4);
}

class KeyPairTables : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override { OpenFixture("small_items.formlib"); }
};

TEST_F(KeyPairTables, ReadEachFixedBlock) {
  zbsId8 first, second;
  zfdKeyPairBlock4250 interview(set);
  EXPECT_EQ(interview.GetBlockId(), 4250);
  ASSERT_EQ(interview.Open(), 0);
  ASSERT_EQ(interview.GetRecordCount(), 2);
  EXPECT_EQ(interview.GetKeyPairAt(1, &first, &second), 0);
  EXPECT_EQ(first, zbsId8("SCHA"));
  EXPECT_EQ(second, zbsId8("MEDICAL"));
  EXPECT_EQ(interview.GetKeyPairAt(2, &first, &second), zbs::kRange);
  EXPECT_TRUE(first.IsBlank());
  (void)interview.Close();

  zfdKeyPairBlock4251 empty(set);
  ASSERT_EQ(empty.Open(), 0);
  EXPECT_EQ(empty.GetRecordCount(), 0);
  (void)empty.Close();

  zfdKeyPairBlock4161 identity(set);
  ASSERT_EQ(identity.Open(), 0);
  EXPECT_EQ(identity.GetKeyPairAt(0, &first, &second), 0);
  EXPECT_EQ(second, zbsId8("SSN"));
  (void)identity.Close();

  // A table claiming more pairs than its bytes hold answers the missing
  // ones as out of range.
  zfdKeyPairBlock4162 items(set);
  ASSERT_EQ(items.Open(), 0);
  EXPECT_EQ(items.GetKeyPairAt(0, &first, &second), zbs::kRange);
  (void)items.Close();
}

TEST(CompiledText, SmallReaders) {
  const char bytes[] = "F1040   rest";
  zbsId8 id;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes);
  EXPECT_EQ(ReadId8(p, &id), p + 8);
  EXPECT_EQ(id, zbsId8("F1040"));

  for (int c : {9, 10, 13, 32, int{'a'}, 126}) EXPECT_TRUE(IsTextCharacter(static_cast<std::uint8_t>(c))) << c;
  for (int c : {0, 2, 8, 11, 12, 31, 127, 200}) EXPECT_FALSE(IsTextCharacter(static_cast<std::uint8_t>(c))) << c;

  zfdByteStack stack;
  std::uint8_t top = 99;
  EXPECT_FALSE(stack.Pop(&top));
  EXPECT_EQ(top, 99);
  ASSERT_EQ(stack.Push(1), 0);
  ASSERT_EQ(stack.Push(3), 0);
  EXPECT_TRUE(stack.Pop(&top));
  EXPECT_EQ(top, 3);
  EXPECT_TRUE(stack.Pop(&top));
  EXPECT_EQ(top, 1);
  EXPECT_TRUE(stack.IsEmpty());
}

}  // namespace
