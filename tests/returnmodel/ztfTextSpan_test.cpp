// Typed spans of a composed text.
#include "returnmodel/ztfTextSpan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ztfTextSpan, StretchesAndPayloads) {
  zbsObject composer;
  ztfTextSpan span(&composer, 10);
  EXPECT_EQ(span.GetLength(), 1);
  span.SetEnd(10);  // an end equal to the start: one character
  EXPECT_EQ(span.GetLength(), 1);
  // The end is inclusive, so start 10 and end 14 give 14 - 10 + 1 = 5.
  span.SetEnd(14);
  EXPECT_EQ(span.GetLength(), 5);
  // An end before the start gives length 0, not the -6 of 3 - 10 + 1.
  span.SetEnd(3);
  EXPECT_EQ(span.GetLength(), 0);
  EXPECT_EQ(span.GetComposer(), &composer);

  zbsStatus st = 0;
  ztfLiteralSpan literal(&st, &composer, 2, zbsString(&st, "topic"));
  zbsString text;
  ASSERT_EQ(literal.GetText(text), 0);
  EXPECT_EQ(std::string(text.GetText()), "topic");
  // The top bit is set here, so the value must come back unsigned and whole.
  EXPECT_EQ(ztfNumberSpan(&composer, 0, 0x89ABCDEF).GetValue(), 0x89ABCDEFu);
  zbsId8 first;
  zbsId8 second;
  // The span is a temporary that dies with this statement; the keys outlive it in the two locals.
  ztfKeyPairSpan(&composer, 0, zbsId8("SCHA"), zbsId8("LINE1")).GetKeys(&first, &second);
  EXPECT_EQ(first, zbsId8("SCHA"));
  EXPECT_EQ(second, zbsId8("LINE1"));
  const ztfFieldReference field(&st, nullptr, "MAIN.AMT[2]", true);
  ASSERT_EQ(st, 0);
  const ztfFieldSpan fieldSpan(&composer, 4, field);
  EXPECT_EQ(fieldSpan.GetField().GetRow(), field.GetRow());
  EXPECT_EQ(fieldSpan.GetField().GetFieldKey(), field.GetFieldKey());
  struct Case {
    // Held by base reference, so derived spans are not sliced and each reports its own id.
    const ztfTextSpan& span;
    std::uint16_t id;
  } ids[] = {{span, 1265}, {fieldSpan, 1266}, {literal, 1267}};
  for (const Case& c : ids) EXPECT_EQ(c.span.GetTypeId(), c.id);
}

}  // namespace
