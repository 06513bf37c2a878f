// Editing fields of the EDIT form from the first keystroke to the value in
// the return: masked SSN, EIN, date and phone fields, amounts, a number with
// limits, a text with an entry restriction, table cells and check boxes.
// Every value reaches the form through the binding's store; a refused
// keystroke or a refused commit leaves the field and the return as they
// were.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "returnmodel/model/ztfFieldLinkHolder.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfFormFieldEditContext.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfTableEntry.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "tests/returnmodel/field_edit_fixture.h"

namespace {

using namespace field_edit;

// The edit control: keeps the text and the caret, applies the context's
// actions, and commits.
class Control {
 public:
  explicit Control(ztfFormFieldEditContext* context) : m_context(context) {}
  void CaretToEnd() { start = end = text.GetLength(); }
  std::string Text() const { return text.GetText() ? std::string(text.GetText(), text.GetLength()) : ""; }
  int Type(const std::string& keys) {
    int beeps = 0;
    for (char c : keys) {
      ztfEditAction action;
      EXPECT_EQ(m_context->OnChar(text, start, end, c, action), 0);
      beeps += Apply(action);
    }
    return beeps;
  }
  int Paste(const char* value) {
    zbsStatus st = 0;
    zbsString pasted(&st, value);
    ztfEditAction action;
    EXPECT_EQ(m_context->OnReplace(text, start, end, pasted, action), 0);
    return Apply(action);
  }
  int Delete(int key) {
    ztfEditAction action;
    EXPECT_EQ(m_context->OnDelete(text, start, end, key, action), 0);
    return Apply(action);
  }
  int Apply(const ztfEditAction& action) {
    if (action.apply) {
      std::string value = Text();
      const std::string replacement(action.replacement.GetText() ? action.replacement.GetText() : "",
                                    action.replacement.GetLength());
      value = value.substr(0, action.start) + replacement + value.substr(action.end);
      EXPECT_EQ(text.SetText(value.c_str()), 0);
      start = end = action.caretSet ? action.caret : static_cast<std::uint32_t>(action.start + replacement.size());
    }
    return action.reject;
  }

  zbsString text;
  std::uint32_t start = 0, end = 0;

 private:
  ztfFormFieldEditContext* m_context;
};

class FormEditTest : public FieldEditTest {
 protected:
  void SetUp() override {
    FieldEditTest::SetUp();
    if (HasFatalFailure()) return;
    zbsStatus st = 0;
    ztfFormReference reference(&st, set, "EDIT");
    locator = std::make_unique<ztfTableCellLocator>(&st, reference);
    ASSERT_EQ(st, 0);
    locator->BindTable(&geometry, false, 1, 0);
    // The form that block 4180 names lets entry restrictions apply.
    ASSERT_NE(set->CreateFormCopy(&st, zbsId8("KEYS"), 0, 0), nullptr);
  }
  // The text a new edit of the field starts from ("" for no value).
  std::string Reloaded(std::uint16_t field, std::uint16_t row = 0) {
    ztfFormFieldEditContext context;
    zbsString text;
    EXPECT_EQ(context.BindAndBegin(text, locator.get(), field, row, 0, 0), 0);
    return text.GetText() ? text.GetText() : "";
  }
  std::unique_ptr<ztfTableCellLocator> locator;
};

struct EditCase {
  const char* name;
  std::uint16_t field;
  const char* before;  // the field's value before editing ("" none), as an edit starts from it
  char op;             // 't' type, 'p' paste, 'b' backspace, 'x' select all and delete, 'c' commit the keys as text
  const char* keys;
  const char* edited;  // the control's text after the keystrokes
  int beeps;
  int result;
  const char* after;  // the field afterwards, as the next edit starts from it
};

class FormEditCases : public FormEditTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(FormEditCases, KeystrokesToTheReturn) {
  const EditCase& c = GetParam();
  if (*c.before != 0) {
    ASSERT_EQ(edit->StoreValue(c.field, c.before), 0);
  }
  ret->ClearModified();

  ztfFormFieldEditContext context;
  Control control(&context);
  ASSERT_EQ(context.BindAndBegin(control.text, locator.get(), c.field, 0, 0, 0), 0);
  control.CaretToEnd();
  int beeps = 0;
  switch (c.op) {
    case 't': beeps = control.Type(c.keys); break;
    case 'p': beeps = control.Paste(c.keys); break;
    case 'b': beeps = control.Delete(ztf::kKeyBackspace); break;
    case 'x':
      control.start = 0;
      beeps = control.Delete(ztf::kKeyDelete);
      break;
    case 'c': ASSERT_EQ(control.text.SetText(c.keys), 0); break;
  }
  EXPECT_EQ(control.Text(), c.edited);
  EXPECT_EQ(beeps, c.beeps);
  // Keystrokes never reach the return.
  EXPECT_EQ(Reloaded(c.field), c.before);
  EXPECT_EQ(ret->IsModified(), 0);

  int result = -1;
  ASSERT_EQ(context.Commit(control.text, &result), 0);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(Reloaded(c.field), c.after);
  const bool stored = ztfInputStoresText(c.result);
  EXPECT_EQ(ret->IsModified() != 0, stored && std::string(c.before) != c.after);
  if (stored) {
    EXPECT_EQ(context.GetFormat().changed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FormEditCases,
    ::testing::Values(
        EditCase{"SsnTyped", kSsn, "", 't', "123456789", "123-45-6789", 0, 0, "123-45-6789"},
        EditCase{"SsnTenthDigit", kSsn, "", 't', "1234567890", "123-45-6789", 1, 0, "123-45-6789"},
        EditCase{"SsnInvalidArea", kSsn, "123-45-6789", 'x', "", "", 0, 0, ""},
        EditCase{"SsnArea800Kept", kSsn, "123-45-6789", 'c', "800-12-3456", "800-12-3456", 0, 7, "123-45-6789"},
        EditCase{"SsnBackspaceShort", kSsn, "123-45-6789", 'b', "", "123-45-678", 0, 7, "123-45-6789"},
        // A character the mask does not allow is refused, also in a type
        // that takes the date's word: nothing of it reaches the return.
        EditCase{"SsnLetterRefused", kSsn, "", 't', "12a", "12", 1, 7, ""},
        EditCase{"SsnLettersOnly", kSsn, "", 't', "abc/def", "", 7, 0, ""},
        EditCase{"SsnLettersPasted", kSsn, "", 'p', "abc/def", "", 1, 0, ""},
        EditCase{"EinTyped", kEin, "", 't', "123456789", "12-3456789", 0, 0, "12-3456789"},
        EditCase{"EinShort", kEin, "", 't', "12345", "12-345", 0, 8, ""},
        EditCase{"DatePadded", kBorn, "", 't', "4/5/1998", "04/05/1998", 0, 0, "04/05/1998"},
        // An incomplete entry is kept as the value parser reads it, and
        // reported.
        EditCase{"DateIncompleteKept", kBorn, "", 't', "1231", "12/31", 0, 5, "12/01/1931"},
        EditCase{"DateNotADate", kBorn, "01/02/1998", 'c', "13/45/1998", "13/45/1998", 0, 6, "01/02/1998"},
        EditCase{"DateVariousRefused", kBorn, "", 't', "v", "", 1, 0, ""},
        EditCase{"AmountTyped", kAmt, "", 't', "1234.56", "1234.56", 0, 0, "1,234.56"},
        EditCase{"AmountSecondPoint", kAmt, "", 't', "1.5.", "1.5", 1, 0, "1.50"},
        EditCase{"AmountPasted", kAmt, "", 'p', "1,234.5x6", "1234.56", 1, 0, "1,234.56"},
        EditCase{"AmountMinusInside", kAmt, "12.00", 't', "-", "12.00", 1, 0, "12.00"},
        EditCase{"AmountTooLarge", kAmt, "5.00", 'c', "123456789012", "123456789012", 0, 1, "5.00"},
        EditCase{"AmountCleared", kAmt, "5.00", 'x', "", "", 0, 0, ""},
        EditCase{"PhonePasted", kPhone, "", 'p', "555.123.4567", "(555) 123-4567", 1, 0, "(555) 123-4567"},
        EditCase{"PhoneIncompleteKept", kPhone, "", 't', "555", "(555", 0, 5, "(000) 000-0555"},
        EditCase{"AgeBelowMinimum", kAge, "30", 'x', "", "", 0, 0, ""},
        EditCase{"AgeTooYoung", kAge, "30", 'c', "17", "17", 0, 3, "30"},
        EditCase{"AgeTooOld", kAge, "30", 'c', "100", "100", 0, 4, "30"},
        EditCase{"AgeInRange", kAge, "30", 'c', "42", "42", 0, 0, "42"},
        EditCase{"NameRestricted", kName, "", 't', "O'Neil-Smith", "O'Neil-S", 4, 0, "O'Neil-S"},
        EditCase{"NameDigitRefused", kName, "", 't', "Al2", "Al", 1, 0, "Al"},
        EditCase{"NameCharNotAllowed", kName, "Ann", 'c', "A1", "A1", 0, 9, "Ann"},
        EditCase{"NameTooLong", kName, "Ann", 'c', "Abcdefghij", "Abcdefghij", 0, 10, "Ann"},
        // A ZIP code box: letters and blanks are refused as typed; a text
        // that is not five digits or ZIP+4 is stored as it stands and
        // answered (11) so that the user is told. A foreign postal code
        // stored before keeps its letters through loading and editing.
        EditCase{"ZipPlusFour", kZip, "", 't', "94110-1234", "94110-1234", 0, 0, "94110-1234"},
        EditCase{"ZipLetterRefused", kZip, "", 't', "12a45", "1245", 1, 11, "1245"},
        EditCase{"ZipBlankRefused", kZip, "", 't', "94110 1234", "941101234", 1, 11, "941101234"},
        EditCase{"ZipFixed", kZip, "1234", 't', "5", "12345", 0, 0, "12345"},
        EditCase{"ZipForeignKept", kZip, "K1A 0B1", 'b', "", "K1A 0B", 0, 11, "K1A 0B"},
        EditCase{"ZipCleared", kZip, "12345", 'x', "", "", 0, 0, ""}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST_F(FormEditTest, ReadsLimitsChoicesAndRestriction) {
  ztfFormFieldEditContext ssn;
  zbsString text;
  ASSERT_EQ(ssn.BindAndBegin(text, locator.get(), kSsn, 0, 0, 0), 0);
  EXPECT_EQ(ssn.GetLimit(), 11);  // identification numbers get 11 without being asked
  EXPECT_FALSE(ssn.HasChoices());
  EXPECT_EQ(ssn.GetRestriction(), nullptr);

  ztfFormFieldEditContext age;
  ASSERT_EQ(age.BindAndBegin(text, locator.get(), kAge, 0, 0, 0), 0);
  ASSERT_NE(age.GetMinimum(), nullptr);
  EXPECT_EQ(age.GetMinimum()->GetPayload(), 18u);
  EXPECT_EQ(age.GetMaximum()->GetPayload(), 99u);
  EXPECT_FALSE(age.HasLimit());

  ztfFormFieldEditContext status;
  ASSERT_EQ(status.BindAndBegin(text, locator.get(), kStatus, 0, 0, 0), 0);
  ASSERT_TRUE(status.HasChoices());
  ASSERT_EQ(status.GetChoices().GetCount(), 2);
  zbsString shown, value;
  ASSERT_EQ(status.GetChoices().ReadChoice(1, shown, value), 0);
  EXPECT_STREQ(shown.GetText(), "Married");
  EXPECT_STREQ(value.GetText(), "M");
  EXPECT_EQ(status.GetChoices().ReadChoice(2, shown, value), zbs::kRange);

  ztfFormFieldEditContext name;
  ASSERT_EQ(name.BindAndBegin(text, locator.get(), kName, 0, 0, 0), 0);
  ASSERT_NE(name.GetRestriction(), nullptr);
  EXPECT_EQ(name.GetRestriction()->maxLength, 8);
  EXPECT_EQ(name.GetRestriction()->kind, 0);
  EXPECT_STREQ(name.GetRestriction()->allowed.GetText(), "-' ");
  // A caller's maximum length wins over the attribute record's.
  ztfFormFieldEditContext shortName;
  ASSERT_EQ(shortName.BindAndBegin(text, locator.get(), kName, 0, 0, 4), 0);
  EXPECT_EQ(shortName.GetLimit(), 4);

  // A calculated field that is not overridden takes no restriction.
  StoreText(kName, 0, "Calc");
  ASSERT_EQ(edit->SetEntryFlags(kName, 0, ztfFieldFlag::kCalculated, 0, ztfFieldFlag::kCalculated, 0, nullptr), 0);
  ztfFormFieldEditContext calculated;
  ASSERT_EQ(calculated.BindAndBegin(text, locator.get(), kName, 0, 0, 0), 0);
  EXPECT_STREQ(text.GetText(), "Calc");
  EXPECT_EQ(calculated.GetRestriction(), nullptr);
  EXPECT_FALSE(calculated.GetBinding().CanEdit());
}

// The ZIP code mark comes from the form library and only for a text
// field; the stored value stays a text with the field's display kind.
TEST_F(FormEditTest, ZipCodeBoxStoresAPlainText) {
  ztfFormFieldEditContext zip, name;
  zbsString text;
  ASSERT_EQ(zip.BindAndBegin(text, locator.get(), kZip, 0, 0, 0), 0);
  ASSERT_EQ(name.BindAndBegin(text, locator.get(), kName, 0, 0, 0), 0);
  EXPECT_TRUE(zip.IsZipCode());
  EXPECT_FALSE(name.IsZipCode());
  int result = -1;
  zbsStatus st = 0;
  const zbsString typed(&st, "12345");
  ASSERT_EQ(zip.Commit(typed, &result), 0);
  EXPECT_EQ(result, ztf::kInputAccepted);
  ASSERT_EQ(edit->Lock(), 0);
  ztfField* entry = edit->GetField(&st, kZip, 0, false);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetValue().GetType(), zfd::kTypeText);
  EXPECT_EQ(entry->GetDisplayKind(), 0);
  ASSERT_EQ(edit->Unlock(), 0);
  EXPECT_EQ(Shown(kZip), "12345");
}

// The value entry is the edit context under the form views' names: typing
// goes through the field's handler, Store writes through the binding, and a
// calculated field is enterable only once overridden or open to entry.
TEST_F(FormEditTest, ValueEntryTypesStoresAndTellsEnterableFields) {
  ztfValueEntry entry;
  zbsString text;
  ASSERT_EQ(entry.Bind(text, locator.get(), kAmt, 0), 0);
  EXPECT_TRUE(entry.IsEnterable());
  ztfEditAction typed;
  ASSERT_EQ(entry.TypeCharacter(text, 0, 0, 'x', typed), 0);
  EXPECT_EQ(typed.reject, 1);  // no letters in an amount
  zbsStatus st = 0;
  zbsString pasted(&st, "12");
  ztfEditAction replaced;
  ASSERT_EQ(entry.Replace(text, 0, 0, pasted, replaced), 0);
  EXPECT_EQ(replaced.reject, 0);
  int code = -1;
  ASSERT_EQ(entry.Store(pasted, &code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Reloaded(kAmt), "12.00");

  struct Case {
    std::uint16_t flags;
    bool enterable;
  } cases[] = {
      {ztfFieldFlag::kCalculated, false},
      {ztfFieldFlag::kCalculated | ztfFieldFlag::kOverridden, true},
      {ztfFieldFlag::kCalculated | ztfFieldFlag::kOpenToEntry, true},
  };
  for (const Case& c : cases) {
    StoreNumber(kAmt, 0, zfd::kTypeMoney, 500, c.flags);
    ztfValueEntry calculated;
    zbsString shown;
    ASSERT_EQ(calculated.Bind(shown, locator.get(), kAmt, 0), 0);
    EXPECT_EQ(calculated.IsEnterable(), c.enterable) << c.flags;
  }
}

TEST_F(FormEditTest, EditingAnOverriddenFieldClearsItsMarks) {
  StoreNumber(kAmt, 0, zfd::kTypeMoney, 500,
              ztfFieldFlag::kCalculated | ztfFieldFlag::kOverrideMark | ztfFieldFlag::kNoEstimate);
  ztfFormFieldEditContext context;
  Control control(&context);
  ASSERT_EQ(context.BindAndBegin(control.text, locator.get(), kAmt, 0, 0, 0), 0);
  ztfFieldBinding& binding = context.GetBinding();
  EXPECT_TRUE(binding.IsCalculated());
  EXPECT_FALSE(binding.CanEdit());
  binding.SetOverride(true);
  EXPECT_TRUE(binding.CanEdit());
  control.start = 0;  // the whole text is selected
  control.end = control.text.GetLength();
  EXPECT_EQ(control.Type("7"), 0);
  // The edit took away everything but the value, the override and the
  // kept bits.
  EXPECT_EQ(binding.GetFlagWord() & ~ztfFieldFlag::kKeptOnEdit, 0);
  EXPECT_TRUE(binding.IsOverridden());
  int result = -1;
  ASSERT_EQ(context.Commit(control.text, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Reloaded(kAmt), "7.00");
  const std::uint16_t flags = FlagsOf(kAmt);
  EXPECT_EQ(flags & (ztfFieldFlag::kCalculated | ztfFieldFlag::kOverrideMark | ztfFieldFlag::kNoEstimate), 0);
  EXPECT_NE(flags & ztfFieldFlag::kOverridden, 0);
  EXPECT_NE(flags & ztfFieldFlag::kHasValue, 0);
}

TEST_F(FormEditTest, EstimateMarkTravelsWithTheValue) {
  ztfFormFieldEditContext context;
  Control control(&context);
  ASSERT_EQ(context.BindAndBegin(control.text, locator.get(), kAmt, 0, 0, 0), 0);
  EXPECT_TRUE(context.GetBinding().CanMarkEstimated());
  context.SetEstimated(true);
  control.CaretToEnd();
  ASSERT_EQ(control.Type("12"), 0);
  int result = -1;
  ASSERT_EQ(context.Commit(control.text, &result), 0);
  zbsStatus st = 0;
  zfdValueCell* cell = edit->GetValueCell(&st, kAmt, 0, false);
  ASSERT_NE(cell, nullptr);
  EXPECT_NE(cell->GetFlags() & ztfFieldFormat::kEstimateMark, 0);
  cell->Release();
  FreeValueCell(cell);
}

TEST_F(FormEditTest, TableCellsStoreIntoTheirRow) {
  StoreText(kDesc, 1, "first");
  ztfTableEntry entry;
  ASSERT_EQ(entry.Open(locator.get(), kDeps), 0);
  ztfTableCellEditContext context;
  Control control(&context);
  ASSERT_EQ(context.BindAndBegin(control.text, &entry, kAmtc, 2, 0, 0), 0);
  EXPECT_EQ(context.GetRow(), 2);
  control.CaretToEnd();
  ASSERT_EQ(control.Type("12"), 0);
  int result = -1;
  ASSERT_EQ(context.Commit(control.text, &result), 0);
  EXPECT_EQ(Shown(kAmtc, 2), "12.00");
  EXPECT_EQ(Shown(kAmtc, 1), "");
  std::int32_t l = 0, t = 0, r = 0, b = 0;
  EXPECT_EQ(context.GetCellRect(&l, &t, &r, &b), ztf::kNotScrolled);  // the view attached no renderer
}

TEST_F(FormEditTest, StoreCreatesTheFormOfALocatorWithoutOne) {
  zbsStatus st = 0;
  ztfFormReference reference(&st, set, "SMALL");
  ztfFieldLocator small(&st, reference);
  ztfFormFieldEditContext context;
  Control control(&context);
  ASSERT_EQ(context.BindAndBegin(control.text, &small, 1, 0, 0, 0), 0);
  EXPECT_EQ(set->FindFormByName(zbsId8("SMALL")), nullptr);  // binding creates nothing
  ASSERT_EQ(control.Type("12"), 0);
  int result = -1;
  ASSERT_EQ(context.Commit(control.text, &result), 0);
  ztfForm* made = ztfForm::AsForm(set->FindFormByName(zbsId8("SMALL")));
  ASSERT_NE(made, nullptr);
  zfdValueCell* cell = made->GetValueCell(&st, 1, 0, false);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetPayload(), 1200u);
  cell->Release();
  FreeValueCell(cell);
}

TEST_F(FormEditTest, BindingReadsAFormMadeAfterTheLocator) {
  zbsStatus st = 0;
  ztfFormReference reference(&st, set, "SMALL");
  ztfFieldLocator small(&st, reference);
  ASSERT_EQ(small.GetHeldForm(), nullptr);
  // Another view makes the form and enters a value first.
  ztfForm* made = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("SMALL"), 0, 0));
  ASSERT_NE(made, nullptr);
  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeMoney, 4200, 0);
  ASSERT_EQ(made->StoreValue(1, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  ztfFormFieldEditContext context;
  zbsString text;
  ASSERT_EQ(context.BindAndBegin(text, &small, 1, 0, 0, 0), 0);
  EXPECT_STREQ(text.GetText(), "42.00");
  EXPECT_EQ(small.GetHeldForm(), made);
}

TEST_F(FormEditTest, CheckBoxesAndLinks) {
  ztfBoundFieldValue check;
  bool had = true;
  ASSERT_EQ(check.Bind(locator.get(), kC1, 0, &had), 0);
  EXPECT_FALSE(had);
  EXPECT_EQ(check.GetFormat().type, zfd::kTypeCheck);
  ASSERT_EQ(check.Commit(true), 0);
  EXPECT_NE(FlagsOf(kC1) & ztfFieldFlag::kHasValue, 0);
  ASSERT_EQ(check.Bind(locator.get(), kC1, 0, &had), 0);
  EXPECT_TRUE(had);

  // The reference field names the KEYS form in block 2150.
  zbsStatus st = 0;
  ztfForm* keys = ztfForm::AsForm(set->FindFormByName(zbsId8("KEYS")));
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(edit->SetReference(kLink, 0, keys), 0);
  ztfTableCellFieldLink link;
  ASSERT_EQ(link.BindAt(locator.get(), kLink, 0), 0);
  EXPECT_TRUE(link.GetBinding().HasLinkedForm());
  EXPECT_EQ(link.GetBinding().GetLinkedFormName(), zbsId8("KEYS"));
  EXPECT_EQ(link.GetReferencedForm(&st), keys);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(link.Rebind(), 0);
  EXPECT_EQ(link.GetLocator(), locator.get());

  ztfFieldLinkHolder holder(&st, locator.get(), 40, 0);
  EXPECT_EQ(st, zfd::kFieldNotFound);
}

}  // namespace
