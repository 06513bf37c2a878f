/*
 * Checks the input masks that lay digits out in a fixed pattern and decide whether a typed text
 * fits one. A mask is loaded by number and holds a template, a fill character and the side to pad.
 * The Format functions rewrite a string in place by a layout kind, while the Match functions try a
 * text against the layouts they accept. The status is passed through the calls, and once it is set
 * they do no work, so the tests begin with a zero status. The last test covers text references,
 * where null counts as empty text.
 */
#include "formlib/zfdInputMask.h"

#include <gtest/gtest.h>

namespace {

using FormatFn = zbsStatus (*)(zbsString&, int);

TEST(InputMask, LoadTakesTemplateFillAndPadSide) {
  zbsStatus status = 0;
  zfdInputMask ssn(&status, 1);
  ASSERT_EQ(status, 0);
  // Blanks are the places for digits and the dashes are literals: 3 + 2 + 4 places make the nine
  // counted below. With fill '0' and padding on the right, "12345" becomes 123-45-0000.
  EXPECT_STREQ(ssn.GetText(), "   -  -    ");
  EXPECT_EQ(ssn.GetFill(), '0');
  EXPECT_FALSE(ssn.PadsLeft());
  EXPECT_EQ(ssn.GetDigitPlaces(), 9u);

  zfdInputMask zip(&status, 6);
  EXPECT_EQ(zip.GetFill(), ' ');
  zfdInputMask phone(&status, 8);
  EXPECT_TRUE(phone.PadsLeft());
  EXPECT_EQ(phone.GetDigitPlaces(), 10u);
  zfdInputMask four(&status, 10);
  EXPECT_EQ(four.GetDigitPlaces(), 4u);
  ASSERT_EQ(status, 0);

  // The status was just asserted to be zero, so the error can come from number 11 alone. It stays
  // set for the calls that follow.
  zfdInputMask none(&status, 11);
  EXPECT_EQ(status, zbs::kBadArgument);
  // Nothing happens once the status is set.
  zfdInputMask skipped(&status, 1);
  EXPECT_EQ(skipped.GetLength(), 0u);
  EXPECT_EQ(skipped.Match(&status, "123-45-6789", true), 0);
}

// An unknown kind such as 7 gets the layout of kind 0. The padding side shows in short input:
// "5551212" is filled in front to "(000) 555-1212", "1234" at the end to "123400000". With blank
// fill, "1234567" ends as "12345-67", without trailing blanks.
TEST(InputMask, FormatLaysDigitsOutByKind) {
  struct Case {
    FormatFn format;
    int kind;
    const char* digits;
    const char* want;
  } cases[] = {
      {FormatSocialSecurityNumber, 0, "123456789", "123-45-6789"},
      {FormatSocialSecurityNumber, 0, "12345", "123-45-0000"},
      {FormatSocialSecurityNumber, 1, "123456789", "123/45/6789"},
      {FormatSocialSecurityNumber, 2, "123456789", "123456789"},
      {FormatSocialSecurityNumber, 7, "123456789", "123-45-6789"},
      {FormatSocialSecurityNumber, 0, "123-45-6789", "123-45-6789"},  // literals already there
      {FormatEmployerNumber, 0, "123456789", "12-3456789"},
      {FormatEmployerNumber, 1, "123456789", "12/3456789"},
      {FormatEmployerNumber, 2, "1234", "123400000"},
      {FormatDigitString, 1, "12345", "12345"},  // padding blanks end the walk before "-"
      {FormatDigitString, 1, "123456789", "12345-6789"},
      {FormatDigitString, 1, "1234567", "12345-67"},
      {FormatDigitString, 2, "8005551212", "(800) 555-1212"},
      {FormatDigitString, 2, "5551212", "(000) 555-1212"},
      {FormatDigitString, 5, "8005551212", "(800)5551212"},
      {FormatDigitString, 3, "12", "0012"},
      {FormatDigitString, 4, "123", "123"},
      {FormatDigitString, 0, "12345", "123/45/0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.digits << " kind " << c.kind);
    zbsStatus status = 0;
    zbsString s(&status, c.digits);
    ASSERT_EQ(c.format(s, c.kind), 0);
    EXPECT_STREQ(s.GetText(), c.want);
  }
}

TEST(InputMask, MatchWalksTemplateAndText) {
  zbsStatus status = 0;
  zfdInputMask ssn(&status, 1);
  zfdInputMask phone(&status, 8);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ssn.Match(&status, "123-45-6789", true), 1);
  // Length is compared before trimming: this text has 14 characters against 11 in the template,
  // while the next one has exactly 11 and passes once its blank is removed.
  EXPECT_EQ(ssn.Match(&status, "  123-45-6789 ", true), 0);  // untrimmed text too long
  EXPECT_EQ(ssn.Match(&status, " 123-45-678", true), 1);   // trimmed before the walk
  EXPECT_EQ(ssn.Match(&status, "123-45-67", true), 1);        // places left empty at the end
  EXPECT_EQ(ssn.Match(&status, "123-45", true), 0);           // a literal needs its character
  EXPECT_EQ(ssn.Match(&status, "12a-45-6789", true), 0);
  // With false as the last argument a digit place also accepts the letter; the dashes still have
  // to line up.
  EXPECT_EQ(ssn.Match(&status, "12a-45-6789", false), 1);
  EXPECT_EQ(ssn.Match(&status, "123/45/6789", true), 0);
  EXPECT_EQ(phone.Match(&status, "(800) 555-1212", true), 1);
  EXPECT_EQ(phone.Match(&status, "(800)555-1212", true), 1);  // "_" need not be matched
  // As long as the accepted "(800) 555-1212", so length is not what rejects it: one blank may
  // follow the parenthesis, not two.
  EXPECT_EQ(phone.Match(&status, "(800)  555-121", true), 0);
  EXPECT_EQ(status, 0);
}

// A number may be typed with dashes, blanks, slashes or no separators, and may stop early, but
// separators must stand in the right positions. Plain digits pass MatchDigitString even at twelve,
// while the nine-place numbers refuse a tenth.
TEST(InputMask, IdentificationNumberAndDigitStringMatches) {
  struct Case {
    int (*match)(zbsStatus*, const char*);
    const char* text;
    int want;
  } cases[] = {
      {MatchSocialSecurityNumber, "123456789", 1},
      {MatchSocialSecurityNumber, "123-45-6789", 1},
      {MatchSocialSecurityNumber, "123 45 6789", 1},
      {MatchSocialSecurityNumber, "123/45/6789", 1},
      {MatchSocialSecurityNumber, "123-45-67", 1},
      {MatchSocialSecurityNumber, "12345", 1},
      {MatchSocialSecurityNumber, "", 0},
      {MatchSocialSecurityNumber, "none", 0},
      {MatchSocialSecurityNumber, "12-345-6789", 0},
      // More digits than the number has places: not an SSN at all, so the
      // text is kept as typed rather than laid out with a digit dropped.
      {MatchSocialSecurityNumber, "123-45-67890", 0},
      {MatchSocialSecurityNumber, "1234567890", 0},
      {MatchEmployerNumber, "12-3456789", 1},
      {MatchEmployerNumber, "12 3456789", 1},
      {MatchEmployerNumber, "123456789", 1},
      {MatchEmployerNumber, "12/345", 1},
      {MatchEmployerNumber, "123-456789", 0},
      {MatchEmployerNumber, "12-34567890", 0},
      {MatchDigitString, "12345-67890", 0},  // longer than every template it could fit
      {MatchDigitString, "(800)555-1212", 1},
      {MatchDigitString, "(800) 555-1212", 1},
      {MatchDigitString, "12345-678", 1},
      {MatchDigitString, "1234-5678", 0},
      {MatchDigitString, "123456789012", 1},  // all digits
      {MatchDigitString, "12 4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    zbsStatus status = 0;
    EXPECT_EQ(c.match(&status, c.text), c.want);
    // A text that does not match is an answer, not an error, so the status stays zero.
    EXPECT_EQ(status, 0);
  }
  // Both texts would match with a zero status; the 0 returned here comes from the earlier error.
  zbsStatus failed = 3;
  EXPECT_EQ(MatchSocialSecurityNumber(&failed, "123456789"), 0);
  EXPECT_EQ(MatchDigitString(&failed, "123"), 0);
}

TEST(InputMask, TextReferences) {
  EXPECT_EQ(IsAllDigits("0123"), 1);
  EXPECT_EQ(IsAllDigits(""), 0);
  // The cast gives the null a text pointer type. Null counts as having no digits, like the empty
  // text.
  EXPECT_EQ(IsAllDigits(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(IsAllDigits("12 3"), 0);

  EXPECT_EQ(CompareTextRef(zfdTextRef(nullptr), ""), 0);
  EXPECT_EQ(CompareTextRef(zfdTextRef(""), nullptr), 0);
  EXPECT_EQ(CompareTextRef(zfdTextRef(nullptr), "a"), -1);
  EXPECT_EQ(CompareTextRef(zfdTextRef("a"), nullptr), 1);
  EXPECT_LT(CompareTextRef(zfdTextRef("abc"), "abd"), 0);
  const zfdTextRef ref("beta");
  EXPECT_TRUE(ref == "beta");
  // Comparison respects case: "beta" and "Beta" differ.
  EXPECT_TRUE(ref != "Beta");
  EXPECT_TRUE(ref > "alpha");
  EXPECT_TRUE(ref < "gamma");
  EXPECT_TRUE(ref >= "beta");
  EXPECT_TRUE(ref <= "beta");
  EXPECT_FALSE(ref < "");

  zbsStatus status = 0;
  zbsString s(&status, "old");
  // A null reference must clear the old contents, not leave "old" behind.
  EXPECT_EQ(zfdTextRef(nullptr).GetString(s), 0);
  EXPECT_STREQ(s.GetText(), "");
  EXPECT_EQ(ref.GetString(s), 0);
  EXPECT_STREQ(s.GetText(), "beta");

  EXPECT_EQ(IsSocialSecurityNumberText(&status, zfdTextRef("123-45-6789")), 1);
  EXPECT_EQ(IsSocialSecurityNumberText(&status, zfdTextRef(nullptr)), 0);
  EXPECT_EQ(IsEmployerNumberText(&status, zfdTextRef("12-3456789")), 1);
  EXPECT_EQ(IsEmployerNumberText(&status, zfdTextRef("12-34567")), 1);
  EXPECT_EQ(IsEmployerNumberText(&status, zfdTextRef("1-23456789")), 0);
  EXPECT_EQ(status, 0);
}

}  // namespace
