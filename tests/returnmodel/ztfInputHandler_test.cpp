// Keystroke-level field input: typing, pasting and deleting in numeric,
// masked and character-class fields, and the validation results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "returnmodel/input/ztfFieldEditContext.h"
#include "returnmodel/input/ztfInputHandler.h"

namespace {

// An edit control stand-in: holds the text and the selection and applies the
// context's actions as the form views do.
class Editor {
 public:
  // A constructor cannot return a status, so the result of Setup is kept in setupStatus for the
  // test to check.
  Editor(std::uint8_t type, std::uint8_t subkind, int mode = 0, std::uint16_t maxLength = 0) {
    setupStatus = context.Setup(text, nullptr, type, subkind, mode, maxLength);
  }

  void Select(std::uint32_t start, std::uint32_t end) {
    selStart = start;
    selEnd = end;
  }
  // Puts the text in place without asking the context, so a test can start from content that
  // typing would refuse. The caret goes to the end, and a test that wants it elsewhere must call
  // Select afterwards.
  void SetText(const std::string& value) {
    ASSERT_EQ(text.SetText(value.c_str()), 0);
    selStart = selEnd = static_cast<std::uint32_t>(value.size());
  }
  std::string Text() const { return std::string(text.GetText(), text.GetLength()); }

  // Each typed character; answers the number of beeps.
  int Type(const std::string& keys) {
    int beeps = 0;
    for (char c : keys) {
      // A new action for every key, and it is applied before the next key is sent: the context
      // works from the text and selection passed to it, so the next call needs the updated ones.
      ztfEditAction action;
      EXPECT_EQ(context.OnChar(text, selStart, selEnd, c, action), 0);
      beeps += Apply(action);
    }
    return beeps;
  }
  // The whole paste is one request and gives one action. It therefore counts as one beep at most
  // in these tests, however many characters are dropped, whereas Type counts every refused key.
  int Paste(const std::string& value) {
    zbsString pasted;
    EXPECT_EQ(pasted.SetText(value.c_str()), 0);
    ztfEditAction action;
    EXPECT_EQ(context.OnReplace(text, selStart, selEnd, pasted, action), 0);
    return Apply(action);
  }
  // The delete cases below use 0 for deleting forwards and 1 for backspace.
  int Delete(int key) {
    ztfEditAction action;
    EXPECT_EQ(context.OnDelete(text, selStart, selEnd, key, action), 0);
    return Apply(action);
  }
  // The result starts at -1, so a call that sets nothing cannot pass for "accepted", which is 0.
  // The caller's cell is always overwritten, and becomes null when validation makes none.
  int Validate(ztfCellPtr* cell = nullptr) {
    ztfCellPtr made;
    int result = -1;
    EXPECT_EQ(context.Validate(text, &result, &made), 0);
    if (cell) *cell = std::move(made);
    return result;
  }

  // Replaces the characters from start up to, but not including, end and then collapses the
  // selection to a caret. Without a caret from the context it lands behind the replacement.
  // Applying and rejecting are independent: a paste may change the text and still beep because
  // part of it was dropped.
  int Apply(const ztfEditAction& action) {
    if (action.apply) {
      EXPECT_LE(action.start, action.end);
      EXPECT_LE(action.end, text.GetLength());
      std::string value = Text();
      const std::string replacement(action.replacement.GetText(), action.replacement.GetLength());
      value = value.substr(0, action.start) + replacement + value.substr(action.end);
      EXPECT_EQ(text.SetText(value.c_str()), 0);
      selStart = selEnd = action.caretSet ? action.caret
                                          : static_cast<std::uint32_t>(action.start + replacement.size());
    }
    return action.reject;
  }

  ztfFieldEditContext context;
  zbsString text;
  zbsStatus setupStatus = 0;
  std::uint32_t selStart = 0;
  std::uint32_t selEnd = 0;
};

class InputHandlerTest : public ::testing::Test {
 protected:
  // Runs before each test body, so the text heap is registered before an Editor or a cell is
  // created.
  void SetUp() override { ASSERT_EQ(RegisterDefaultTextHeap(), 0); }
};

TEST_F(InputHandlerTest, HandlerTableChoosesByType) {
  const ztfInputHandlerTable& table = ztfInputHandlerTable::Get();
  for (int type : {4, 5, 6, 8, 9, 21}) EXPECT_EQ(table.GetHandlerKind(type), ztf::kMaskedHandler) << type;
  for (int type = 10; type <= 20; ++type) EXPECT_EQ(table.GetHandlerKind(type), ztf::kNumericHandler);
  EXPECT_EQ(table.GetHandlerKind(7), ztf::kCharClassHandler);
  for (int type : {0, 1, 3, 22, 23}) EXPECT_EQ(table.GetHandlerKind(type), ztf::kNoHandler) << type;

  // The first matching mask row wins; a pair without a row has no mask.
  ASSERT_NE(table.FindMask(4, 3), nullptr);
  EXPECT_STREQ(table.FindMask(4, 11)->mask, "DD.MM.YYYY");
  EXPECT_STREQ(table.FindMask(21, 2)->mask, "(###) ###-####");
  // A type can have the masked handler and still lack a mask for one of its subkinds. The typing
  // case NoMaskDropsAll shows the effect: such a field refuses every digit.
  EXPECT_EQ(table.FindMask(21, 0), nullptr);
  EXPECT_EQ(table.FindNumeric(12, 3), nullptr);
}

TEST_F(InputHandlerTest, FieldWithoutTextInputIsRefused) {
  Editor check(3, 0);
  // Setup reports the missing handler, and later calls on the same context answer with the same
  // status instead of a beep. They leave the action unapplied and make no cell.
  EXPECT_EQ(check.setupStatus, ztf::kNoInputHandler);
  ztfEditAction action;
  EXPECT_EQ(check.context.OnChar(check.text, 0, 0, 'x', action), ztf::kNoInputHandler);
  EXPECT_EQ(action.apply, 0);
  int result = 0;
  ztfCellPtr cell;
  EXPECT_EQ(check.context.Validate(check.text, &result, &cell), ztf::kNoInputHandler);
  EXPECT_EQ(cell, nullptr);
}

// One run of keys typed into a prepared field. In mode 0 typed characters are inserted, in mode 1
// they replace what stands at the caret. The beeps are the number of refused keys.
struct TypingCase {
  const char* name;
  std::uint8_t type, subkind;
  int mode;
  const char* start;     // the text before typing, caret at its end
  int selStart, selEnd;  // -1: caret at the end
  const char* keys;
  const char* expected;
  int beeps;
};

class TypingTest : public InputHandlerTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, TypesIntoField) {
  const TypingCase& c = GetParam();
  Editor editor(c.type, c.subkind, c.mode);
  ASSERT_EQ(editor.setupStatus, 0);
  editor.SetText(c.start);
  // A start of -1 keeps the caret at the end, where SetText has put it.
  if (c.selStart >= 0) editor.Select(static_cast<std::uint32_t>(c.selStart), static_cast<std::uint32_t>(c.selEnd));
  EXPECT_EQ(editor.Type(c.keys), c.beeps);
  EXPECT_EQ(editor.Text(), c.expected);
}

// In masked fields the digits flow through the mask and the literals are set anew. Typing 9 at
// position 2 of "123-45-678" gives the digits 129345678 and so "129-34-5678". A typed separator
// completes its part: "4/" becomes "04/". It can also jump: in "12/31/1998" with the caret at 0,
// "/" moves behind the first slash and 7 then overwrites the 3, giving "12/71/1998". Typing does
// not check whether the date exists; validation does.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypingTest,
    ::testing::Values(
        // Numbers.
        TypingCase{"NumberDigits", 10, 0, 0, "", -1, -1, "123", "123", 0},
        TypingCase{"MinusNotAtStart", 10, 0, 0, "12", -1, -1, "-", "12", 1},
        TypingCase{"SecondMinus", 10, 0, 0, "-5", 0, 0, "-", "-5", 1},
        TypingCase{"MinusAtStart", 10, 0, 0, "5", 0, 0, "-", "-5", 0},
        TypingCase{"SecondPoint", 11, 0, 0, "1.5", -1, -1, ".", "1.5", 1},
        TypingCase{"CommaAndLetter", 11, 0, 0, "1", -1, -1, ",x", "1", 2},
        TypingCase{"OverwriteDigit", 10, 1, 1, "123", 1, 1, "9", "193", 0},
        TypingCase{"ReplaceSelection", 11, 0, 0, "1234", 1, 3, "7", "174", 0},
        // Dates.
        TypingCase{"DatePadsParts", 4, 0, 0, "", -1, -1, "4/5/1998", "04/05/1998", 0},
        TypingCase{"DateLiteralsBySelf", 4, 0, 0, "", -1, -1, "12311998", "12/31/1998", 0},
        TypingCase{"DateFull", 4, 0, 0, "12/31/1998", -1, -1, "1", "12/31/1998", 1},
        TypingCase{"DateDotted", 4, 5, 0, "", -1, -1, "1.2.1998", "01.02.1998", 0},
        TypingCase{"MonthDay", 5, 0, 0, "", -1, -1, "0704", "07/04", 0},
        TypingCase{"MonthYear", 6, 0, 0, "", -1, -1, "3/1999", "03/1999", 0},
        TypingCase{"VariousFreeText", 4, 0, 0, "", -1, -1, "v", "various", 0},
        TypingCase{"VariousUpper", 4, 1, 0, "", -1, -1, "V", "Various", 0},
        TypingCase{"VariousOverWholeText", 4, 0, 0, "12/3", 0, 4, "V", "Various", 0},
        TypingCase{"VariousRefused", 4, 3, 0, "", -1, -1, "v", "", 1},
        TypingCase{"LetterInDate", 4, 3, 0, "12", -1, -1, "x", "12", 1},
        // A date that takes "Various" takes no other letter.
        TypingCase{"LetterInFreeDate", 4, 0, 0, "12", -1, -1, "x", "12", 1},
        TypingCase{"LetterAfterVarious", 4, 0, 0, "", -1, -1, "1v", "1", 1},
        TypingCase{"LiteralSkipsAhead", 4, 3, 1, "12/31/1998", 0, 0, "/7", "12/71/1998", 0},
        TypingCase{"LiteralNoneAhead", 4, 3, 0, "12/31/1998", 7, 7, "/", "12/31/1998", 1},
        // Identification numbers.
        TypingCase{"SsnDashes", 8, 0, 0, "", -1, -1, "123456789", "123-45-6789", 0},
        TypingCase{"SsnTenthDigit", 8, 0, 0, "", -1, -1, "1234567890", "123-45-6789", 1},
        TypingCase{"SsnSlashes", 8, 1, 0, "", -1, -1, "123456789", "123/45/6789", 0},
        TypingCase{"SsnPlain", 8, 2, 0, "", -1, -1, "123456789", "123456789", 0},
        TypingCase{"SsnDigitInsideFull", 8, 0, 0, "123-45-6789", 2, 2, "0", "123-45-6789", 1},
        TypingCase{"SsnDigitInside", 8, 0, 0, "123-45-678", 2, 2, "9", "129-34-5678", 0},
        TypingCase{"SsnLetters", 8, 0, 0, "", -1, -1, "abc/def", "", 7},
        TypingCase{"EinLetters", 9, 0, 0, "12", -1, -1, "x-", "12-", 1},
        TypingCase{"SsnOverwrite", 8, 0, 1, "123-45-6789", 0, 0, "98", "983-45-6789", 0},
        TypingCase{"Ein", 9, 0, 0, "", -1, -1, "123456789", "12-3456789", 0},
        TypingCase{"EinSlash", 9, 1, 0, "", -1, -1, "123456789", "12/3456789", 0},
        // Digit strings.
        TypingCase{"Phone", 21, 2, 0, "", -1, -1, "5551234567", "(555) 123-4567", 0},
        TypingCase{"PhoneShort", 21, 5, 0, "", -1, -1, "5551234567", "(555) 1234567", 0},
        TypingCase{"Zip", 21, 1, 0, "", -1, -1, "123456789", "12345-6789", 0},
        TypingCase{"Year", 21, 3, 0, "", -1, -1, "19989", "1998", 1},
        TypingCase{"NoMaskDropsAll", 21, 0, 0, "", -1, -1, "12", "", 2},
        // Free texts by character class.
        TypingCase{"UpperConversion", 7, 2, 0, "", -1, -1, "ab 1", "AB 1", 0},
        TypingCase{"LettersOnly", 7, 6, 0, "", -1, -1, "a1 B", "AB", 2},
        TypingCase{"NoOtherChars", 7, 1, 0, "", -1, -1, "a-b", "ab", 1},
        TypingCase{"UnknownSubkindRefusesAll", 7, 9, 0, "", -1, -1, "ab", "", 2},
        TypingCase{"TextOverwrite", 7, 0, 1, "abc", 1, 1, "X", "aXc", 0}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

// One paste over a selection, always in insert mode. An equal start and end mean a plain caret,
// and the beep count is 0 or 1 for the whole paste.
struct PasteCase {
  const char* name;
  std::uint8_t type, subkind;
  const char* start;
  int selStart, selEnd;
  const char* pasted;
  const char* expected;
  int beeps;
};

class PasteTest : public InputHandlerTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTest, PastesIntoField) {
  const PasteCase& c = GetParam();
  Editor editor(c.type, c.subkind);
  editor.SetText(c.start);
  editor.Select(static_cast<std::uint32_t>(c.selStart), static_cast<std::uint32_t>(c.selEnd));
  EXPECT_EQ(editor.Paste(c.pasted), c.beeps);
  EXPECT_EQ(editor.Text(), c.expected);
}

// Numbers keep a single point. "2.3.4" pasted behind "1" stops at its second point and gives
// "12.3", while a stray letter is just skipped, so "1,234.5x6" gives "1234.56". If the point
// follows the selection, the pasted one wins: "3.4" over the "1" of "12.5" leaves "3.42", with the
// old ".5" cut off. Masked fields take the digits and lay them out again, so "12-31-1998" becomes
// "12/31/1998", with a beep for the foreign dashes.
INSTANTIATE_TEST_SUITE_P(
    Pastes, PasteTest,
    ::testing::Values(
        PasteCase{"NumberCleaned", 11, 0, "", 0, 0, "1,234.5x6", "1234.56", 1},
        PasteCase{"NegativeAtStart", 11, 0, "", 0, 0, "-12.5", "-12.5", 0},
        PasteCase{"MinusInsideDropped", 11, 0, "1", 1, 1, "-2", "12", 1},
        PasteCase{"SecondPointInPaste", 11, 0, "1", 1, 1, "2.3.4", "12.3", 1},
        PasteCase{"PointBeforeAndInPaste", 11, 0, "1.5", 3, 3, "2.7", "1.52", 1},
        PasteCase{"PointAfterSelection", 11, 0, "12.5", 0, 1, "3.4", "3.42", 1},
        PasteCase{"EmptyDeletes", 10, 0, "1234", 1, 3, "", "14", 0},
        PasteCase{"SsnFromPlainDigits", 8, 0, "", 0, 0, "123456789", "123-45-6789", 0},
        PasteCase{"SsnFromDashed", 8, 0, "", 0, 0, "123-45-6789", "123-45-6789", 0},
        PasteCase{"SsnFull", 8, 0, "123-45-6789", 11, 11, "1", "123-45-6789", 1},
        PasteCase{"EinFromSpaced", 9, 3, "", 0, 0, "12 3456789", "12-3456789", 1},
        PasteCase{"DateWithDashes", 4, 3, "", 0, 0, "12-31-1998", "12/31/1998", 1},
        PasteCase{"DateFreeTextKept", 4, 0, "", 0, 0, "Various", "Various", 0},
        PasteCase{"SsnLettersPasted", 8, 0, "", 0, 0, "abc/def", "", 1},
        PasteCase{"DateWordPasted", 4, 0, "", 0, 0, "soon", "", 1},
        PasteCase{"PhonePunctuated", 21, 2, "", 0, 0, "555.123.4567", "(555) 123-4567", 1},
        PasteCase{"TextUpperAndRefused", 7, 4, "", 0, 0, "ab-12", "AB12", 1}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

// One press of a delete key. Key 0 removes the character behind the caret and key 1 the one before
// it; with a selection, the selected text goes instead.
struct DeleteCase {
  const char* name;
  std::uint8_t type, subkind;
  const char* start;
  int selStart, selEnd, key;
  const char* expected;
  int beeps;
  int caret;  // after the edit
};

class DeleteTest : public InputHandlerTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, DeletesFromField) {
  const DeleteCase& c = GetParam();
  Editor editor(c.type, c.subkind);
  editor.SetText(c.start);
  editor.Select(static_cast<std::uint32_t>(c.selStart), static_cast<std::uint32_t>(c.selEnd));
  EXPECT_EQ(editor.Delete(c.key), c.beeps);
  EXPECT_EQ(editor.Text(), c.expected);
  // A negative caret in the table means that the position is not checked.
  if (c.caret >= 0) {
    EXPECT_EQ(editor.selStart, static_cast<std::uint32_t>(c.caret));
  }
}

// Masked fields rebuild their literals after a deletion. Removing the first digit of "123-45-6789"
// leaves 23456789, shown as "234-56-789", and removing "31/" from "12/31/1998" leaves 121998,
// shown as "12/19/98". Backspace behind a dash removes nothing lasting, since the dash comes back;
// the caret still moves from 4 to 3 and there is no beep, so a second press can reach the digit.
INSTANTIATE_TEST_SUITE_P(
    Deletes, DeleteTest,
    ::testing::Values(
        DeleteCase{"NumberBackspace", 10, 0, "123", 3, 3, 1, "12", 0, 2},
        DeleteCase{"NumberDelete", 10, 0, "123", 0, 0, 0, "23", 0, 0},
        DeleteCase{"BackspaceAtStart", 10, 0, "123", 0, 0, 1, "123", 1, 0},
        DeleteCase{"DeleteAtEnd", 10, 0, "123", 3, 3, 0, "123", 1, 3},
        DeleteCase{"SelectionDeleted", 7, 0, "abcd", 1, 3, 0, "ad", 0, 1},
        DeleteCase{"SsnDigitLiteralsComeBack", 8, 0, "123-45-6789", 0, 0, 0, "234-56-789", 0, 0},
        DeleteCase{"SsnBackspaceOverDash", 8, 0, "123-45-6789", 4, 4, 1, "123-45-6789", 0, 3},
        DeleteCase{"SsnBackspaceAtEnd", 8, 0, "123-45-6789", 11, 11, 1, "123-45-678", 0, 10},
        DeleteCase{"DateSelection", 4, 3, "12/31/1998", 3, 6, 0, "12/19/98", 0, -1},
        DeleteCase{"FreeTextDeleted", 4, 0, "various", 0, 7, 0, "", 0, 0}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

TEST_F(InputHandlerTest, CaretFollowsPaddedDatePart) {
  // "1" typed before "/5" pads the month: the caret stays before the "/".
  Editor editor(4, 3);
  editor.SetText("/5");
  editor.Select(0, 0);
  EXPECT_EQ(editor.Paste("1"), 0);
  EXPECT_EQ(editor.Text(), "01/5");
  // Counting pasted characters alone would give 1. The added zero moves the caret by one more.
  EXPECT_EQ(editor.selStart, 2u);
}

TEST_F(InputHandlerTest, MaskedDeleteRefusesOtherKeys) {
  Editor editor(8, 0);
  editor.SetText("123");
  ztfEditAction action;
  // An unknown key is an error status, not a beep: the call fails and the action stays unapplied.
  EXPECT_EQ(editor.context.OnDelete(editor.text, 1, 1, 2, action), ztf::kUnsupportedRequest);
  EXPECT_EQ(action.apply, 0);
}

TEST_F(InputHandlerTest, LimitsOfLength) {
  // An SSN field gets 11 characters even when the caller gives none.
  Editor ssn(8, 0);
  EXPECT_TRUE(ssn.context.HasLimit());
  EXPECT_EQ(ssn.context.GetLimit(), 11);

  Editor number(10, 0, 0, 3);
  EXPECT_EQ(number.Type("1234"), 1);
  EXPECT_EQ(number.Text(), "123");
  number.Select(0, 0);
  // In a number field that is already at its limit of 3, the pasted digits are dropped and the
  // existing ones stay, even with the caret at the front.
  EXPECT_EQ(number.Paste("99"), 1);
  EXPECT_EQ(number.Text(), "123");

  // A paste into a limited text field fills it exactly to the limit.
  Editor text(7, 0, 0, 5);
  text.SetText("abc");
  text.Select(1, 1);
  // A text field behaves differently from the number above: the paste goes in whole and the end of
  // the old text gives way. "aXYZbc" would be 6 characters, so the "c" is cut to keep the limit of
  // 5, with a beep.
  EXPECT_EQ(text.Paste("XYZ"), 1);
  EXPECT_EQ(text.Text(), "aXYZb");
  EXPECT_EQ(text.Type("q"), 1);

  // The restriction's maximum counts when it is the smaller.
  ztfEntryRestriction restriction;
  restriction.maxLength = 2;
  restriction.kind = 4;
  // The field's own limit is 5 and the restriction's is 2, so 2 applies.
  text.context.SetRestriction(restriction);
  EXPECT_EQ(text.context.GetLimit(), 2);

  ztfEditAction action;
  Editor shorten(7, 0);
  shorten.SetText("abcdef");
  // The context does not change the text itself. It answers with an action that cuts the text to
  // the new limit, and the caller has to apply it.
  ASSERT_EQ(shorten.context.SetMaxLength(4, shorten.text, action), 0);
  shorten.Apply(action);
  EXPECT_EQ(shorten.Text(), "abcd");
  // The action object still carries the cut from the call before; a limit that the text already
  // meets must reset it.
  ASSERT_EQ(shorten.context.SetMaxLength(8, shorten.text, action), 0);
  EXPECT_EQ(action.apply, 0);
}

TEST_F(InputHandlerTest, EditingMarksFormatChanged) {
  Editor editor(10, 0);
  EXPECT_EQ(editor.context.GetFormat().changed, 0);
  // A refused key leaves the text as it was and must not count as an edit; the accepted digit
  // below does.
  editor.Type("x");
  EXPECT_EQ(editor.context.GetFormat().changed, 0);
  editor.Type("1");
  EXPECT_EQ(editor.context.GetFormat().changed, 1);
}

TEST_F(InputHandlerTest, RestrictionDecidesAllowedChars) {
  // Kind 0 takes letters and blanks, kind 1 digits, and both add the listed characters. Kind 2
  // takes letters, blanks and digits. Kind 3 takes the listed characters alone, but an empty list
  // there means no restriction, and kind 7 takes everything typed here too.
  struct Case {
    std::uint16_t kind;
    const char* allowed;
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {0, "-", "a 1-", "a -"}, {1, "-", "a 1-", "1-"},  {2, "", "a 1-", "a 1"},
      {3, "xy", "axy1", "xy"}, {3, "", "a 1-", "a 1-"}, {7, "", "a 1-", "a 1-"},
  };
  for (const Case& c : cases) {
    Editor editor(7, 0);
    ztfEntryRestriction restriction;
    restriction.kind = c.kind;
    ASSERT_EQ(restriction.allowed.SetText(c.allowed), 0);
    editor.context.SetRestriction(restriction);
    editor.Type(c.typed);
    EXPECT_EQ(editor.Text(), c.expected) << "kind " << c.kind;
  }
}

// The result and the cell are checked separately, because a text that is reported to the user may
// still produce a value to store.
struct ValidateCase {
  const char* name;
  std::uint8_t type, subkind;
  const char* text;
  int result;
  bool hasCell;
};

class ValidateTest : public InputHandlerTest, public ::testing::WithParamInterface<ValidateCase> {};

TEST_P(ValidateTest, Validates) {
  const ValidateCase& c = GetParam();
  Editor editor(c.type, c.subkind);
  ASSERT_EQ(editor.setupStatus, 0);
  // Set directly and not typed, so that texts the field would refuse key by key, such as
  // "abc/def", reach the validation.
  editor.SetText(c.text);
  ztfCellPtr cell;
  EXPECT_EQ(editor.Validate(&cell), c.result);
  EXPECT_EQ(cell != nullptr, c.hasCell);
}

// An incomplete or implausible number still yields a cell: "123-45" answers 7 and "12-345" answers
// 8, both with a value. There is none when the text cannot be read as the field's type, as with
// letters in an SSN, the date 13/45/1998 or an integer of eleven digits. An empty field is
// accepted and has no cell either.
INSTANTIATE_TEST_SUITE_P(
    Results, ValidateTest,
    ::testing::Values(
        ValidateCase{"Empty", 11, 0, "", 0, false},
        ValidateCase{"Amount", 11, 0, "1234.56", 0, true},
        ValidateCase{"AmountTooLarge", 10, 0, "12345678901", 1, false},
        ValidateCase{"Ssn", 8, 0, "123-45-6789", 0, true},
        ValidateCase{"SsnArea800", 8, 0, "800-12-3456", 7, true},
        ValidateCase{"SsnGroup00", 8, 0, "123-00-4567", 7, true},
        ValidateCase{"SsnArea000", 8, 0, "000-12-3456", 7, true},
        ValidateCase{"SsnSerial0000", 8, 0, "123-45-0000", 7, true},
        ValidateCase{"SsnAllNines", 8, 2, "999999999", 7, true},
        ValidateCase{"SsnShort", 8, 0, "123-45", 7, true},
        ValidateCase{"Ein", 9, 0, "12-3456789", 0, true},
        ValidateCase{"EinShortFreeText", 9, 0, "12-345", 8, true},
        // Text the mask does not allow, as a value kept from elsewhere.
        ValidateCase{"SsnLetters", 8, 0, "abc/def", 7, false},
        ValidateCase{"EinLetters", 9, 0, "12-34x6789", 8, false},
        ValidateCase{"EinShort", 9, 3, "12-345", 8, true},
        ValidateCase{"DateIncomplete", 4, 3, "12/31", 5, true},
        ValidateCase{"Date", 4, 3, "12/31/1998", 0, true},
        ValidateCase{"DateNotADate", 4, 3, "13/45/1998", 6, false},
        ValidateCase{"DateVarious", 4, 0, "Various", 0, true},
        ValidateCase{"ZipIncomplete", 21, 1, "12345-6", 5, true},
        ValidateCase{"Phone", 21, 2, "(555) 123-4567", 0, true},
        ValidateCase{"Year", 21, 3, "1998", 0, true},
        ValidateCase{"Text", 7, 0, "Anything at all", 0, true}),
    [](const ::testing::TestParamInfo<ValidateCase>& info) { return info.param.name; });

// A text field that takes a ZIP code: what typing each text leaves in the
// box, how many keys were refused, and what leaving the box answers (11:
// stored as it stands, and the user is told). Blanks and letters cannot be
// typed; a text that is not five digits or ZIP+4 is kept, never refused.
TEST_F(InputHandlerTest, ZipCodeBoxKeepsToDigitsAndTellsWhatIsNotAZipCode) {
  struct Case {
    const char* typed;
    const char* shown;
    int beeps;
    int result;
    bool hasCell;
  };
  const Case cases[] = {
      {"12345", "12345", 0, ztf::kInputAccepted, true},
      {"12345-6789", "12345-6789", 0, ztf::kInputAccepted, true},
      {"1234", "1234", 0, ztf::kInputNotZipCode, true},
      {"12a45", "1245", 1, ztf::kInputNotZipCode, true},
      {"123456789", "123456789", 0, ztf::kInputNotZipCode, true},
      {"", "", 0, ztf::kInputAccepted, false},
      {"   ", "", 3, ztf::kInputAccepted, false},
      {"12345 6789", "123456789", 1, ztf::kInputNotZipCode, true},
      {"1234-56789", "1234-56789", 0, ztf::kInputNotZipCode, true},
      {"12345-", "12345-", 0, ztf::kInputNotZipCode, true},
  };
  for (const Case& c : cases) {
    Editor editor(7, 0);
    // Has to follow Setup, which the Editor's constructor runs, because Setup clears the mark.
    editor.context.SetZipCode(true);
    EXPECT_EQ(editor.Type(c.typed), c.beeps) << c.typed;
    EXPECT_EQ(editor.Text(), c.shown) << c.typed;
    ztfCellPtr cell;
    EXPECT_EQ(editor.Validate(&cell), c.result) << c.typed;
    ASSERT_EQ(cell != nullptr, c.hasCell) << c.typed;
    // An accepted empty box has no cell, so there is no stored text to compare.
    if (!cell) continue;
    zbsString stored;
    ASSERT_EQ(cell->GetText(stored), 0);
    // The text is not reshaped: "12345 6789" loses its blank while being typed, and the remaining
    // nine digits are stored as "123456789", without a hyphen being added.
    EXPECT_STREQ(stored.GetText(), c.shown) << "stored as typed";
    EXPECT_EQ(cell->GetType(), zfd::kTypeText);
  }

  // Pasted text keeps its digits and hyphens; a text of blanks kept from
  // elsewhere is not a ZIP code; the same box without the mark takes all.
  Editor pasted(7, 0);
  pasted.context.SetZipCode(true);
  // The letters, the blanks and the line break are dropped together and cost one beep.
  EXPECT_EQ(pasted.Paste("ZIP 94110-1234\n"), 1);
  EXPECT_EQ(pasted.Text(), "94110-1234");
  Editor blanks(7, 0);
  blanks.context.SetZipCode(true);
  // Typed blanks are refused and leave an empty box, which is accepted. Blanks that are already in
  // the text count as content and are reported.
  blanks.SetText("     ");
  EXPECT_EQ(blanks.Validate(), ztf::kInputNotZipCode);
  Editor plain(7, 0);
  EXPECT_EQ(plain.Type("K1A 0B1"), 0);
  EXPECT_EQ(plain.Validate(), ztf::kInputAccepted);
  // Setting a field up again takes the mark away.
  zbsString text;
  ASSERT_EQ(pasted.context.Setup(text, nullptr, 7, 0, 0, 0), 0);
  EXPECT_FALSE(pasted.context.IsZipCode());
}

// A text stored in a ZIP code box by an earlier build (a foreign postal
// code) loads with its letters and stays as it is when typing goes on.
TEST_F(InputHandlerTest, ZipCodeBoxLoadsAStoredForeignCodeWhole) {
  zfdValueCell stored;
  stored.Init(zfd::kTypeText, 0, 0);
  ASSERT_EQ(stored.SetText(zfd::kTypeText, "K1A 0B1", 0, zfd::kDefaultHeap), 0);
  ztfFieldEditContext context;
  zbsString text;
  ASSERT_EQ(context.Setup(text, &stored, 7, 0, 0, 0), 0);
  // Released before the text is examined, so the checks below also show that the loaded text does
  // not depend on the cell.
  stored.Release();
  context.SetZipCode(true);
  EXPECT_STREQ(text.GetText(), "K1A 0B1");
  // Loading must not count as an edit, even though the mark would refuse these letters if they
  // were typed.
  EXPECT_EQ(context.GetFormat().changed, 0);
  int result = -1;
  ztfCellPtr cell;
  ASSERT_EQ(context.Validate(text, &result, &cell), 0);
  EXPECT_EQ(result, ztf::kInputNotZipCode);
  ASSERT_NE(cell, nullptr);
  zbsString kept;
  ASSERT_EQ(cell->GetText(kept), 0);
  EXPECT_STREQ(kept.GetText(), "K1A 0B1");
}

TEST_F(InputHandlerTest, YearOfTwoDigitsBecomesFourDigitYear) {
  Editor editor(21, 3);
  editor.SetText("98");
  ztfCellPtr cell;
  // The century is added during validation and appears in the cell; the two digits themselves are
  // an accepted entry.
  ASSERT_EQ(editor.Validate(&cell), 0);
  ASSERT_NE(cell, nullptr);
  zbsString stored;
  ASSERT_EQ(cell->GetText(stored), 0);
  EXPECT_STREQ(stored.GetText(), "1998");

  editor.SetText("123");  // three digits are taken as typed, and are short
  EXPECT_EQ(editor.Validate(&cell), ztf::kInputIncomplete);
}

TEST_F(InputHandlerTest, NumberAgainstMinimumAndMaximum) {
  Editor editor(10, 0);
  zfdValueCell minimum;
  minimum.Init(zfd::kTypeInteger, 10, 0);
  zfdValueCell maximum;
  maximum.Init(zfd::kTypeInteger, 100, 0);
  // The bounds are set on the context after Setup and are checked by Validate; typing is not
  // involved in this test.
  ASSERT_EQ(editor.context.SetMinimum(minimum), 0);
  ASSERT_EQ(editor.context.SetMaximum(maximum), 0);
  // Both bounds are inclusive: 10 and 100 are accepted, 9 and 101 are not.
  const std::vector<std::pair<const char*, int>> cases = {
      {"9", ztf::kInputBelowMinimum}, {"10", 0}, {"100", 0}, {"101", ztf::kInputAboveMaximum}, {"-5", 3}};
  for (const auto& [text, result] : cases) {
    editor.SetText(text);
    EXPECT_EQ(editor.Validate(), result) << text;
  }
}

TEST_F(InputHandlerTest, RestrictionResults) {
  Editor editor(7, 0);
  ztfEntryRestriction restriction;
  restriction.kind = 1;
  // A maximum of 0 means no limit. The three characters of "12a" are therefore reported for the
  // letter and not for their length.
  restriction.maxLength = 0;
  editor.context.SetRestriction(restriction);
  editor.SetText("12a");
  EXPECT_EQ(editor.Validate(), ztf::kInputCharNotAllowed);
  restriction.maxLength = 2;
  editor.context.SetRestriction(restriction);
  // Digits are allowed by kind 1, so the length of 3 against a maximum of 2 is the one thing left
  // to report.
  editor.SetText("123");
  EXPECT_EQ(editor.Validate(), ztf::kInputTooLong);
  editor.SetText("12");
  EXPECT_EQ(editor.Validate(), 0);
}

TEST_F(InputHandlerTest, LoadsCellsIntoEditableText) {
  zbsStatus status = 0;
  zfdValueCell amount;
  zbsString typed(&status, "-1,234.56");
  amount.InitFromText(&status, zfd::kTypeMoney, typed, 0);
  ASSERT_EQ(status, 0);

  zfdValueCell ssn;
  zbsString ssnText(&status, "123456789");
  ssn.InitFromText(&status, zfd::kTypeSsn, ssnText, 0);
  ASSERT_EQ(status, 0);

  // One context and one text serve all the calls below: each Setup starts the field over and
  // replaces the text of the one before.
  ztfFieldEditContext context;
  zbsString text;
  ASSERT_EQ(context.Setup(text, &amount, zfd::kTypeMoney, 0, 0, 0), 0);
  // The shown text still stands for the whole amount, so the format counts as unchanged.
  EXPECT_STREQ(text.GetText(), "-1,234.56");
  EXPECT_EQ(context.GetFormat().changed, 0);
  // Without commas or a point the text is cut at the point.
  ASSERT_EQ(context.Setup(text, &amount, zfd::kTypeWhole, 2, 0, 0), 0);
  // Cut and not rounded: -1,234.56 would round to -1235. Since the text no longer carries the
  // cents, the format is marked as changed without any typing.
  EXPECT_STREQ(text.GetText(), "-1234");
  EXPECT_EQ(context.GetFormat().changed, 1);

  ASSERT_EQ(context.Setup(text, &ssn, zfd::kTypeSsn, 0, 0, 0), 0);
  // The cell was made from nine plain digits; the dashes come from the mask of the field.
  EXPECT_STREQ(text.GetText(), "123-45-6789");
  // Without a cell, the SSN left in the text by the call before has to be cleared.
  ASSERT_EQ(context.Setup(text, nullptr, zfd::kTypeSsn, 0, 0, 0), 0);
  EXPECT_STREQ(text.GetText(), "");
  // The cells were filled by this test, so it releases them itself once the last Setup that reads
  // them is done.
  amount.Release();
  ssn.Release();
}

}  // namespace
