// Converting a form to an alternative definition: what is carried over (values,
// supporting details, attached objects, flags, the active place) and what
// stops a conversion with the old form left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/zCalcFormConverter.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "formlib/zfdFormDef.h"
#include "returnmodel/model/zgiPersistentData.h"
#include "tests/support/compiled_set.h"

namespace {

// SHORT and LONG name each other in block 4160, which is what makes each an alternative of the
// other; PLAIN has no such block, so converting it has nowhere to go. AMT and NAME are fields 1
// and 2 in both forms, so a value carried over is looked up under the same number before and
// after. Changing the order of the fields would break those checks.
const char* kLibrary = R"(file "CONVERT.FL1"
  group
    formset FED
      number 1
    end
  end
  group
    form SHORT
      set FED 1
      number 1
      kind 1
      flags 64
    end
    block 1900 fields
      field AMT type 10
      field NAME type 7
    end
    block 4160 fixed
      element key LONG
    end
  end
  group
    form LONG
      set FED 1
      number 2
      kind 1
      flags 64
    end
    block 1900 fields
      field AMT type 10
      field NAME type 7
      field EXTRA type 10
    end
    block 4160 fixed
      element key SHORT
    end
  end
  group
    form DETAIL
      set FED 1
      number 3
      kind 8
    end
    block 1900 fields
      field LINE type 10
    end
  end
  group
    form PLAIN
      set FED 1
      number 4
      kind 1
    end
    block 1900 fields
      field AMT type 10
    end
  end
end
)";

// Plays the selection object that the converter consults. It records the names it was offered and
// answers with a preset definition and status, so a test steers a conversion by setting its
// members before calling Convert.
class FakeChoice : public ztfConversionChoice {
 public:
  void SetAlternatives(ztfFormSetBase*, const std::vector<zfdFormDef*>& alternatives) override {
    // Starting afresh makes the list describe the latest conversion alone, even though one fake
    // serves several converters in a test.
    offered.clear();
    for (zfdFormDef* d : alternatives) offered.push_back(d->GetName());
  }
  // A null form with status 0 lets the conversion go on, as the LONG case shows; a status other
  // than 0 makes Convert stop and answer that same status.
  ztfForm* ChooseContainer(zbsStatus* status) override {
    *status = containerStatus;
    return nullptr;
  }
  zfdFormDef* GetChosenDefinition() override { return chosen; }

  std::vector<std::string> offered;
  zfdFormDef* chosen = nullptr;
  zbsStatus containerStatus = 0;
};

class FormConverterTest : public CompiledSetTest {
 protected:
  void SetUp() override { OpenSet(kLibrary, "FED"); }
  // Gives the field as text, or an empty string when the field is missing, cannot be formatted or
  // has no text. An empty answer therefore does not tell these cases apart, so the tests compare
  // with text that is not empty.
  std::string Text(ztfForm* form, std::uint16_t field) {
    zbsStatus st = 0;
    ztfField* entry = form->GetField(&st, field, 0, false);
    zbsString text;
    if (entry == nullptr || entry->FormatText(form, text, 1) != 0) return "";
    return text.GetText() != nullptr ? text.GetText() : "";
  }
  FakeChoice choice;
};

TEST_F(FormConverterTest, ConvertsKeepingValuesDetailsObjectsAndPlace) {
  ztfForm* old = Make("SHORT", 0);
  ASSERT_NE(old, nullptr);
  ASSERT_EQ(old->StoreValue(1, "125"), 0);
  ASSERT_EQ(old->StoreValue(2, "Pat"), 0);
  zbsStatus st = 0;
  // The child is tied to field 1 of the old form; the same child pointer must later report field 1
  // of the new form as its parent field.
  ztfForm* details = old->CreateChildForm(&st, zbsId8("DETAIL"), 0, 1, 0);
  ASSERT_EQ(st, 0);
  ASSERT_NE(details, nullptr);
  // Passing the old form to the constructor is the one step that ties the object to it. The test
  // keeps the raw pointer to prove that the same object, not a copy, is found on the new form.
  auto* note = new zgiFormPersistentData(&st, old);
  ASSERT_EQ(st, 0);
  old->SetFlags(0x0400);
  set->SetActiveForm(old);
  // Field 2 is chosen because it exists in both forms, so the place can be found again after the
  // conversion.
  old->SetCurrentField(2, 0);

  choice.chosen = set->GetFormDefinition()->Find("LONG");
  zCalcFormConverter converter(&choice, old);
  ztfForm* fresh = converter.Convert(&st, nullptr);
  ASSERT_EQ(st, 0);
  // Convert answers the old form when it fails, so a different pointer is part of success. From
  // here on the old pointer is compared at most, since the form behind it has left the set.
  ASSERT_NE(fresh, old);
  EXPECT_EQ(choice.offered, std::vector<std::string>{"LONG"});
  EXPECT_EQ(set->FindFormByName(zbsId8("SHORT")), nullptr);  // the old form is gone
  EXPECT_EQ(set->FindFormByName(zbsId8("LONG")), fresh);
  EXPECT_EQ(Text(fresh, 1), "125");
  EXPECT_EQ(Text(fresh, 2), "Pat");
  // The details hang on the same line of the new form.
  ASSERT_EQ(fresh->GetChildCount(), 1);
  EXPECT_EQ(fresh->GetChildAt(0), details);
  EXPECT_EQ(details->GetParent(), fresh);
  EXPECT_EQ(details->GetParentField(), 1);
  EXPECT_EQ(fresh->FindFormObject(zgiFormPersistentData::kClassId), note);
  EXPECT_EQ(fresh->GetFlags(), 0x0400);
  EXPECT_EQ(set->GetActiveForm(), fresh);
  std::uint16_t field = 0, row = 0;
  ASSERT_EQ(fresh->GetCurrentField(&field, &row), 0);
  EXPECT_EQ(field, 2);
}

// Runs the converter with the real opener in place of the fake. The test chooses nothing on it,
// yet the conversion ends at LONG, the sole alternative that SHORT has.
TEST_F(FormConverterTest, TheFormOpenerServesAsTheSelectionObject) {
  // A new opener: nothing chosen, nothing held.
  ztfFormOpener opener;
  EXPECT_EQ(opener.GetSelectors(), nullptr);
  EXPECT_EQ(opener.GetParentForm(), nullptr);
  EXPECT_EQ(opener.GetFormSet(), nullptr);
  EXPECT_FALSE(opener.HasReferencingForm());
  EXPECT_EQ(opener.GetCopyNumber(), 0);
  EXPECT_EQ(opener.GetSelectedCandidate(), 0);
  EXPECT_EQ(opener.GetSelectedLevel(), -1);
  EXPECT_TRUE(opener.GetCandidates().empty());
  EXPECT_TRUE(opener.GetAlternatives().empty());
  EXPECT_EQ(opener.GetAlternatives().capacity(), 0u);

  ztfForm* old = Make("SHORT", 0);
  ASSERT_EQ(old->StoreValue(1, "40"), 0);
  zbsStatus st = 0;
  zCalcFormConverter converter(&opener, old);
  ztfForm* fresh = converter.Convert(&st, nullptr);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(opener.GetAlternatives().size(), 1u);  // held, not owned: the library's
  EXPECT_STREQ(fresh->GetDefinition()->GetName(), "LONG");
  EXPECT_EQ(Text(fresh, 1), "40");
}

// Takes the refusals in the order in which a conversion meets them. Each step supplies what the
// step before lacked, so the next cause of failure is the one reached.
TEST_F(FormConverterTest, FailuresLeaveTheOldFormAsItWas) {
  ztfForm* plain = Make("PLAIN", 0);
  zbsStatus st = 0;
  zCalcFormConverter noAlternatives(&choice, plain);
  EXPECT_EQ(noAlternatives.Convert(&st, nullptr), plain);
  EXPECT_EQ(st, zcalc::kNoAlternatives);

  ztfForm* old = Make("SHORT", 0);
  ASSERT_EQ(old->StoreValue(1, "7"), 0);
  // Nothing chosen.
  st = 0;
  // The fake still has its null definition here, so SHORT does have an alternative but none is
  // picked.
  zCalcFormConverter unchosen(&choice, old);
  EXPECT_EQ(unchosen.Convert(&st, nullptr), old);
  EXPECT_EQ(st, zfd::kFormNotFound);
  // The user cancels the choice of place.
  choice.chosen = set->GetFormDefinition()->Find("LONG");
  choice.containerStatus = 25001;
  // Clearing the status keeps the code of the former refusal from passing for the answer of this
  // one.
  st = 0;
  zCalcFormConverter cancelled(&choice, old);
  EXPECT_EQ(cancelled.Convert(&st, nullptr), old);
  EXPECT_EQ(st, 25001);
  // A single form already there: the limit is reached.
  choice.containerStatus = 0;
  // LONG declares no maxcopies, and one LONG now stands in the set, so converting SHORT would need
  // a second one.
  ASSERT_NE(Make("LONG", 0), nullptr);
  st = 0;
  zCalcFormConverter limited(&choice, old);
  EXPECT_EQ(limited.Convert(&st, nullptr), old);
  EXPECT_EQ(st, ztf::kCopyLimit);
  // Checked after all three refusals of this form: the set still finds the same object and its
  // value has not changed.
  EXPECT_EQ(set->FindFormByName(zbsId8("SHORT")), old);
  EXPECT_EQ(Text(old, 1), "7");
}

}  // namespace
