// Reference items of object lists resolved against the forms of a return.
#include "returnmodel/text/ztfItemResolver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "tests/support/form_fixture.h"
#include "objlist_fakes.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/text/ztfObjectList.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsResourceModule.h"

namespace {

using namespace formtest;
using objlist::SetPath;
using objlist::Str;

// The standard resolver with resource texts that name their ids.
struct Texts : ztfItemResolver {
  // Installs itself as the current resolver and keeps the one it displaced; the destructor puts
  // that back. The swap lasts as long as the object, so nested instances have to end in reverse
  // order. Field look-up stays that of the base class, since only the texts are replaced.
  Texts() : previous(ztfSetItemResolver(this)) {}
  ~Texts() override { ztfSetItemResolver(previous); }
  // Turning the id into the text lets a test see which id was chosen: id 2502 becomes "text 2502".
  zbsStatus LoadString(std::uint16_t id, zbsString& out) override {
    return out.SetText(("text " + std::to_string(id)).c_str());
  }
  ztfItemResolver* previous;
};

using ItemResolverTest = FormTest;

// The entry's text as the form shows it.
std::string Shown(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  zbsStatus st = 0;
  ztfField* entry = form->GetField(&st, field, row, false);
  zbsString text;
  // A missing entry leaves the text empty, so the function returns "" for it just as for an entry
  // that shows nothing.
  if (entry != nullptr) {
    EXPECT_EQ(entry->FormatText(form, text, 1), 0);
  }
  return Str(text);
}

TEST_F(ItemResolverTest, FieldReferencesResolveInTheFormSet) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_NE(main, nullptr);
  // The extra 0x80 is what gives this field the state text 2502, while the entry below, stored
  // with the value flag alone, gets 2506.
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 1234, 0, ztfEntryFlag::kHasValue | 0x80), 0);
  // Only row 2 is filled, which leaves row 1 as a valid but empty row for the cases below.
  ASSERT_EQ(StoreNumber(main, mainf::kD2, 2, zfd::kTypeWhole, 77, 0, ztfEntryFlag::kHasValue), 0);
  Texts texts;

  // A path component and the key hold a selector, a name and a number. The selector decides how
  // the number is read: 0 with 2 and 3 with the character '2' both reach row 2 of D2. The cases
  // also separate two outcomes: something defined but not present, such as copy 2 of COPY,
  // resolves to an empty text with status 0, while a name or row the definitions lack is refused.
  struct Case {
    const char* what;
    std::vector<objlist::Component> path;
    objlist::Component key;
    zbsStatus status;
    std::string value;
    std::string state;
  } cases[] = {
      {"a field", {{1, "MAIN", 0}}, {1, "AMT", 0}, 0, Shown(main, mainf::kAmt, 0), "text 2502"},
      {"a table row by number", {{0, "MAIN", 0}}, {0, "D2", 2}, 0, Shown(main, mainf::kD2, 2), "text 2506"},
      {"a table row by letter", {{1, "MAIN", 0}}, {3, "D2", '2'}, 0, Shown(main, mainf::kD2, 2), "text 2506"},
      {"an empty row", {{1, "MAIN", 0}}, {0, "D2", 1}, 0, "", ""},
      {"a form that does not exist", {{0, "COPY", 2}}, {1, "V", 0}, 0, "", ""},
      {"a field the form lacks", {{1, "MAIN", 0}}, {1, "NOSUCH", 0}, ztf::kReferenceRefused, "", ""},
      {"a row beyond the table", {{1, "MAIN", 0}}, {0, "D2", 9}, ztf::kReferenceRefused, "", ""},
      {"a form the set does not define", {{1, "NOSUCH", 0}}, {1, "V", 0}, ztf::kReferenceRefused, "", ""},
  };
  for (const Case& c : cases) {
    ztfFieldValueItem value;
    // The value item and the state item follow the same reference, so they must agree on the
    // status and differ only in the text.
    SetPath(value, c.path, c.key);
    EXPECT_EQ(value.Resolve(set), c.status) << c.what;
    EXPECT_EQ(Str(value.GetResolvedText()), c.value) << c.what;
    ztfFieldFlagItem state;
    SetPath(state, c.path, c.key);
    EXPECT_EQ(state.Resolve(set), c.status) << c.what;
    EXPECT_EQ(Str(state.GetResolvedText()), c.state) << c.what;
  }
  // The expected values above come from Shown itself. If it returned "" for both fields, those
  // comparisons would pass without proving anything.
  EXPECT_NE(Shown(main, mainf::kAmt, 0), "");
  EXPECT_NE(Shown(main, mainf::kD2, 2), "");

  // Composed with the list's form set.
  ztfObjectList list;
  // ComposeText gets no form set as an argument, so the reference can only be resolved through the
  // one stored here.
  list.SetFormSet(set);
  zbsStatus st = 0;
  list.AppendText(&st, zbsString(&st, "Amount: "), false, false, false);
  auto value = std::make_unique<ztfFieldValueItem>();
  SetPath(*value, {{1, "MAIN", 0}}, {1, "AMT", 0});
  list.Add(&st, std::move(value));
  zbsString text;
  ASSERT_EQ(list.ComposeText(text), 0);
  EXPECT_EQ(Str(text), "Amount: " + Shown(main, mainf::kAmt, 0));
}

TEST_F(ItemResolverTest, ContextFormTravelsByItsPath) {
  ztfForm* main = Make("MAIN", 0);
  ztfForm* kid = Child(main, "KID", 2);
  ASSERT_NE(kid, nullptr);
  ztfObjectList list;
  list.SetForm(kid);
  TextOut out;
  ASSERT_EQ(list.WriteText(&out), 0);
  // The path is preceded by its length: MAIN:KID[2] has 11 characters. The form is named by its
  // path, not by a pointer, so it can be found again in whatever set the reader is given.
  EXPECT_EQ(out.Text(), "751\n3\n11\nMAIN:KID[2]\n0\n");

  ztfObjectList back;
  TextIn in(out.Text());
  // End of file is the normal answer here, because reading the list uses up the text.
  EXPECT_EQ(back.ReadText(&in, set), zbs::kEndOfFile);
  EXPECT_EQ(back.GetForm(), kid);
  EXPECT_EQ(back.GetFormSet(), set);

  // A path whose form is gone leaves the list without a form.
  TextIn gone("751\n3\n11\nMAIN:KID[3]\n0\n");
  EXPECT_EQ(back.ReadText(&gone, set), zbs::kEndOfFile);
  // The list held kid from the read before, so a path that leads nowhere also clears an earlier
  // form.
  EXPECT_EQ(back.GetForm(), nullptr);
  TextIn bad("751\n3\n9\nABCDEFGHI\n0\n");
  // The length 9 fits the nine characters, so it is the path itself that is refused. Malformed
  // text is an error, whereas a well-formed path to a missing form is not.
  EXPECT_EQ(back.ReadText(&bad, set), ztf::kBadReferenceText);
}

// The field-state texts come from the product module that is installed;
// without one a state item cannot be resolved and says so.
TEST_F(ItemResolverTest, StateTextsComeFromTheProductModule) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 5, 0, ztfEntryFlag::kHasValue | 0x84), 0);
  ztfFieldFlagItem state;
  SetPath(state, {{1, "MAIN", 0}}, {1, "AMT", 0});

  // The call returns the module that was in place, which the last line of the test installs again.
  const zbsResourceModule* before = ztfSetProductStrings(nullptr);
  EXPECT_EQ(state.Resolve(set), ztf::kNoProductStrings);
  EXPECT_EQ(Str(state.GetResolvedText()), "");

  zbsStatus st = 0;
  zbsPath path;
  ASSERT_EQ(path.SetPath(FIELD_STATES_MODULE), 0);
  // Installed by address below, so it must be taken out before this local object is destroyed.
  zbsResourceModule module(&st, path);
  ASSERT_EQ(st, 0);
  (void)ztfSetProductStrings(&module);
  // 0x80 is tested before 0x04.
  EXPECT_EQ(state.Resolve(set), 0);
  EXPECT_EQ(Str(state.GetResolvedText()), "Marked for review");
  // Combined flags show which one wins: 0x20 is preferred to 0x80, and 0x200 to 0x04.
  struct Case {
    std::uint16_t flags;
    const char* text;
  } cases[] = {{0x20 | 0x80, "Estimated"}, {0x200 | 0x04, "Entered by import"}, {0x400, "Transferred"},
               {0x04, "Overridden"}, {0x01, "Entered"}};
  for (const Case& c : cases) {
    // The text is made from the flags directly, without another look at the form.
    ASSERT_EQ(state.SetFlagText(c.flags), 0);
    EXPECT_EQ(Str(state.GetResolvedText()), c.text) << c.flags;
  }
  // An id the module does not hold is an empty text.
  zbsString text;
  EXPECT_EQ(ztfLoadProductString(2507, text), 0);
  EXPECT_EQ(Str(text), "");
  (void)ztfSetProductStrings(before);
}

}  // namespace
