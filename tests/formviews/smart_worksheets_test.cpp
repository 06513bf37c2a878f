// Smart worksheets on a form window: the fields of a collapsible band carry
// the mark the form editor reads, and Forms > Smart Worksheets gives every
// form window the page's new height and moves a current field off a
// worksheet that goes away.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formviews/ztfDocumentTargets.h"
#include "formviews/zweFieldEditor.h"
#include "formviews/zweFormEditor.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/compiled_library.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/tempdir.h"

namespace formviewtest {
namespace {

// MAIN: A and B above the worksheet (W1, W2, a collapsible band 400 units
// high), C below it. The page is taller than the window either way.
constexpr const char* kLibrary = R"(file "SMART.FL1"
  group
    formset FED
      number 1
      flags 0x10000
    end
    block 7000 texts
      "MAIN"
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field A type 10 attr 0x80
      field B type 10 attr 0x80
      field W1 type 10 attr 0x80
      field W2 type 10 attr 0x80
      field C type 10 attr 0x80
    end
    page layout 1 width 400 resolution 100
      band 300
        field A 100 10 100 14
        field B 100 150 100 14
      end
      band 400 collapsible
        field W1 100 10 100 14
        field W2 100 300 100 14
      end
      band 300
        field C 100 10 100 14
      end
    end
  end
end
)";

enum : std::uint16_t { kA = 1, kB, kW1, kW2, kC };

class SmartWorksheetTest : public FormWindowTest {
 protected:
  const char* LibraryFolder() const override { return m_folder.c_str(); }
  void SetUp() override {
    m_folder = (std::filesystem::path(m_source.path()) / "smart").string();
    ASSERT_EQ(testsupport::CompileLibrary(kLibrary, m_folder, "smart"), "");
    FormWindowTest::SetUp();
    if (HasFatalFailure()) return;
    set = static_cast<ztfFormSet*>(document->GetFormSet());
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->GetCollapsibleWorksheets(), 0) << "a new return shows its smart worksheets";
    target = new zfmSmartWorksheets(document);
    ASSERT_EQ(document->GetTargets()->AddTarget(target), 0);
    view = Open(form, RECT{0, 0, 420, 260});
    document->AddFormWindow(view);
  }
  void Select(std::uint16_t field) {
    ASSERT_NE(::SendMessage(view->m_hWnd, kZweMsgSelectField, field, 0), 0) << field;
    Pump();
  }
  void Toggle() {
    ASSERT_TRUE(target->OnCmdMsg(ztfDocCmd::kSmartWorksheets, CN_COMMAND, nullptr, nullptr));
    Pump();
  }
  std::uint16_t Current() const {
    std::uint16_t field = 0, row = 0;
    view->GetCurrentField(&field, &row);
    return field;
  }
  std::uint16_t OpenField() const {
    std::uint16_t field = 0, row = 0;
    view->GetFormEditor()->GetCurrentPosition(&field, &row);
    return field;
  }
  int ScrollMaximum() const {
    int low = 0, high = 0;
    ::GetScrollRange(view->m_hWnd, SB_VERT, &low, &high);
    return high;
  }

  ztfFormSet* set = nullptr;
  zfmSmartWorksheets* target = nullptr;
  zweFormView* view = nullptr;

 private:
  testsupport::TempDir m_source;
  std::string m_folder;
};

TEST_F(SmartWorksheetTest, TheFormEditorReadsTheMarkOfTheFieldsRecord) {
  zweFormEditor* editor = view->GetFormEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsInSmartWorksheet(kW1, 0));
  EXPECT_TRUE(editor->IsInSmartWorksheet(kW2, 0));
  EXPECT_FALSE(editor->IsInSmartWorksheet(kA, 0));
  EXPECT_FALSE(editor->IsInSmartWorksheet(kC, 0));
  EXPECT_FALSE(editor->IsInSmartWorksheet(0, 0));
}

// Hiding the worksheets shortens the page by the band's height and moves
// the current field past the worksheet's other field to C; showing them
// again gives the page its height back and leaves the field where it is.
TEST_F(SmartWorksheetTest, TheToggleResizesTheScrollRangeAndMovesTheFieldOffTheWorksheet) {
  Select(kW1);
  ASSERT_EQ(Current(), kW1);
  const int shown = ScrollMaximum();
  ASSERT_GT(shown, 0);

  Toggle();
  EXPECT_EQ(set->GetCollapsibleWorksheets(), 0);
  const int hidden = ScrollMaximum();
  EXPECT_GT(hidden, 0) << "the page is still taller than the window";
  EXPECT_LT(hidden, shown);
  EXPECT_EQ(Current(), kC);
  EXPECT_EQ(OpenField(), kC);
  zweFieldEditor* open = view->GetFormEditor()->GetOpenEditor();
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->IsVisible());

  Toggle();
  EXPECT_NE(set->GetCollapsibleWorksheets(), 0);
  EXPECT_EQ(ScrollMaximum(), shown);
  EXPECT_EQ(Current(), kC);
}

// A current field outside the worksheets stays current when they go; the
// page's order for Tab follows: from B the next field is C.
TEST_F(SmartWorksheetTest, AFieldOutsideTheWorksheetsStaysAndTabPassesTheHiddenOnes) {
  Select(kB);
  Toggle();
  EXPECT_EQ(Current(), kB);
  std::uint16_t field = 0, row = 0;
  bool found = false, wrapped = false;
  ASSERT_EQ(view->FindNextField(&field, &row, kB, 0, false, &found, &wrapped), 0);
  EXPECT_EQ(field, kC);
}

}  // namespace
}  // namespace formviewtest
