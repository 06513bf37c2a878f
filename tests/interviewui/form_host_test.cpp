// The program's form host over a small return: the field it selects for
// the head of a group of choices (the choice its cell names, or the first),
// a field reference whose form is made on the way, a hosted view put back
// to the host's zoom, and the commands a view in the host answers.
#include <gtest/gtest.h>

#include <string>

#include "formlib/zfdValueCell.h"
#include "formviews/zafFormPane.h"
#include "formviews/zweFormView.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/interviewui/navigation_fixture.h"

namespace {

// MAIN: an amount, then a choice group (its head FS, kind 1, and four
// choices); SUB, a form the return does not start with.
const char* const kChoiceLibrary = R"(file "FED/NAV.FL1"
  group
    formset FED
      number 1
      flags 0x10001
    end
    block 7000 texts
      "MAIN"
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      title "Main form"
    end
    block 1900 fields
      field AMT type 10
      field FS type 1
      field FS1 type 3
      field FS2 type 3
      field FS3 type 3
      field FS4 type 3
    end
  end
  group
    form SUB
      set FED 1
      number 2
      title "Sub form"
    end
    block 1900 fields
      field X type 10
    end
  end
end
)";

// A host without a window: what it records, not what it draws.
class Host : public zafFormPane {
 public:
  zbsStatus UpdatePane() override {
    ++updates;
    return 0;
  }
  int updates = 0;
};

// A host holding a view it did not make (no windows either).
class Holder : public zafFormPane {
 public:
  void Hold(zweView* view, ztfForm* form) {
    m_view = view;
    m_record.form = form;
  }
};

class FormHostTest : public navigationtest::NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Open(kChoiceLibrary));
    main = ztfForm::AsForm(document->GetMainForm());
    ASSERT_NE(main, nullptr);
  }
  ztfForm* main = nullptr;
};

TEST_F(FormHostTest, TheHeadOfAChoiceGroupSelectsTheChoiceItsCellNames) {
  Host host;
  EXPECT_EQ(host.FieldToSelect(main, 1, 0), 1) << "not a choice group";
  EXPECT_EQ(host.FieldToSelect(main, 2, 0), 3) << "no choice yet: the first";
  ASSERT_EQ(main->StoreValue(2, "3"), 0);
  EXPECT_EQ(host.FieldToSelect(main, 2, 0), 5) << "three numbers further on";
  // Showing the head selects that choice on the form and in the record.
  ASSERT_EQ(host.ShowFormField(main, 2, 0), 0);
  EXPECT_EQ(host.GetRecord().field, 5);
  std::uint16_t field = 0, row = 0;
  ASSERT_EQ(main->GetCurrentField(&field, &row), 0);
  EXPECT_EQ(field, 5);
  EXPECT_EQ(host.updates, 1);
}

TEST_F(FormHostTest, AFieldReferenceMakesItsMissingFormAndShowsItsField) {
  Host host;
  zbsStatus status = 0;
  ztfFieldReference reference(&status, document->GetFormSet(), "SUB.X");
  ASSERT_EQ(status, 0);
  ASSERT_EQ(host.ShowFieldReference(&reference), 0);
  ASSERT_NE(host.GetRecord().form, nullptr);
  EXPECT_NE(host.GetRecord().form, main);
  EXPECT_EQ(host.GetRecord().field, 1);
  std::string title;
  ASSERT_TRUE(host.GetFormTitle(&title));
  EXPECT_NE(title.find("Sub form"), std::string::npos) << title;
}

TEST_F(FormHostTest, AViewAtAnotherZoomIsPutBackToTheHostsZoom) {
  zwePageViewSettings page;
  page.zoom = 150;
  zweFormView view(document.get(), main, page);
  Holder holder;
  holder.Hold(&view, main);
  ASSERT_EQ(view.GetZoom(), 150);
  ASSERT_EQ(holder.UpdatePane(), 0);
  EXPECT_EQ(view.GetZoom(), zafFormPane::kPaneZoom);
}

TEST_F(FormHostTest, AViewInTheHostAnswersTheFormWindowsFieldCommands) {
  zweFormView view(document.get(), main, zwePageViewSettings());
  ASSERT_EQ(zafFormPane::RegisterPaneTargets(&view, document.get()), 0);
  for (const char* name : {"zfmEditItemization", "zfmCmdSelectField", "zfmCmdNextErrorField", "ztfFieldItemizeTarget",
                           "ztfFieldDelvixTarget", "ztfFieldDynamicLinkTarget", "znvFastAccessMultipleCopyForm"})
    EXPECT_NE(view.GetTargets().FindTarget(name), nullptr) << name;
  EXPECT_EQ(view.GetTargets().FindTarget("zfmCmdMagnifyForm"), nullptr) << "the host keeps its own zoom";
  EXPECT_NE(zafFormPane::RegisterPaneTargets(nullptr, document.get()), 0);
}

}  // namespace
