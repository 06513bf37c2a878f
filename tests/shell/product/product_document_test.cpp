// The product document in the started program: supporting details open
// their dialog at the field asked for, a form asked for at the head of a
// check-box group opens at the group's first box, the first form window,
// which opens alone, shows the field asked for in its middle, the form
// beside the interview's questions is edited in the interview's context,
// and the import target asks before removing imported data with the
// product's confirmation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "formviews/zweFormView.h"
#include "formviews/zwePageView.h"
#include "formviews/zweSupportingDetailsDialog.h"
#include "import/zimImport.h"
#include "interviewui/resources/ztrFieldEditor.h"
#include "interviewui/view/ztrFormPane.h"
#include "returnmodel/model/ztfFieldCursor.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpDocument.h"
#include "shell/product/ztpProductTargets.h"
#include "tests/shell/product/startup_fixture.h"

namespace {

class ProductDocumentTest : public producttest::StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    if (!HasFatalFailure()) WriteIni("[Cache]\nBuild=Yes\n");
  }
  ztpTaxDocument* Document() { return dynamic_cast<ztpTaxDocument*>(app->GetActiveDocument()); }
  ztfForm* MainForm() { return ztfForm::AsForm(Document()->GetMainForm()); }
  static std::uint16_t Field(ztfForm* form, const char* name) {
    zbsStatus status = 0;
    const std::uint16_t field = form->FindFieldNumber(zbsId8(name), &status);
    return status == 0 ? field : 0;
  }
};

// Line 21's supporting details show in their dialog with the field and row
// asked for current.
TEST_F(ProductDocumentTest, SupportingDetailsOpenAtTheFieldAskedFor) {
  ASSERT_TRUE(Start({}));
  ASSERT_NE(Document(), nullptr);
  ztfForm* main = MainForm();
  ASSERT_NE(main, nullptr);
  ztfFormOpener opener;
  ztfFieldDrill drill(&opener, main, Field(main, "L21"), nullptr, 0);
  zbsStatus status = 0;
  ztfForm* details = drill.GetTargetForm(&status);
  ASSERT_NE(details, nullptr) << status;
  std::uint16_t field = 0, row = 0;
  int shown = 0;
  responder.AnswerWith(kZweSupportingDetailsTemplate, [&](HWND dialog) {
    ++shown;
    if (details->GetCurrentField(&field, &row) != 0) field = row = 0;
    (void)ztpAnswerWithDefault(wcModalFrame{dialog, nullptr, kZweSupportingDetailsTemplate});  // closes the dialog
  });
  ASSERT_EQ(Document()->ShowForm(details, 2, 3), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(field, 2);
  EXPECT_EQ(row, 3);
}

// No form window is open: the first one shows the field in its middle;
// afterwards it scrolls a field into view as any window does.
TEST_F(ProductDocumentTest, TheFirstFormWindowCentresTheFieldAskedFor) {
  ASSERT_TRUE(Start({}));
  ASSERT_NE(Document(), nullptr);
  ztfForm* main = MainForm();
  ASSERT_NE(main, nullptr);
  const std::uint16_t line = Field(main, "L56");
  ASSERT_NE(line, 0);
  ASSERT_TRUE(Document()->GetFormWindows().empty());
  // The window keeps the size it is made with (it is not maximized after).
  const std::uint16_t maximized = zweFormChildFrame::IsMaximizedShared();
  zweFormChildFrame::SetMaximizedShared(0);
  ASSERT_EQ(Document()->ShowForm(main, line, 0), 0);
  Pump();
  zweFormChildFrame::SetMaximizedShared(maximized);
  ASSERT_EQ(Document()->GetFormWindows().size(), 1u);
  auto* view = dynamic_cast<zweFormView*>(Document()->GetFormWindows().front());
  ASSERT_NE(view, nullptr);
  RECT field{}, client{};
  ASSERT_EQ(view->GetFieldRect(&field, line, 0), 0);
  ::GetClientRect(view->m_hWnd, &client);
  const int middle = (field.top + field.bottom) / 2;
  EXPECT_GT(view->GetScrollOffset().y, 0) << "the line lies below the first screen";
  EXPECT_LE(std::abs(middle - client.bottom / 2), field.bottom - field.top)
      << "field " << field.top << "-" << field.bottom << " in a client " << client.bottom << " high";
  EXPECT_FALSE(view->IsCentred());
}

// The form beside the interview's questions edits its fields in the
// interview's editing context, with the interview's field menu; a form
// window keeps the form windows' own.
TEST_F(ProductDocumentTest, TheFormBesideTheQuestionsIsEditedInTheInterviewsContext) {
  ASSERT_TRUE(Start({}));
  ASSERT_NE(Document(), nullptr);
  ztfForm* main = MainForm();
  ASSERT_NE(main, nullptr);
  ztrFormPaneServices* pane = ztrFormPaneHost::GetServices();
  ASSERT_NE(pane, nullptr);
  zbsStatus status = 0;
  std::unique_ptr<zweView> beside(pane->CreateView(&status, Document(), main));
  ASSERT_EQ(status, 0);
  auto* besideView = dynamic_cast<zweFormView*>(beside.get());
  ASSERT_NE(besideView, nullptr);
  std::unique_ptr<zweFieldEditorFactory> editing = besideView->CreateEditorFactory();
  ASSERT_NE(dynamic_cast<ztrFieldEditContext*>(editing.get()), nullptr);
  EXPECT_EQ(editing->GetFieldMenuId(nullptr), ztrFieldEditContext::kFieldMenu);
  editing.reset();
  beside.reset();

  ASSERT_EQ(Document()->ShowForm(main, 0, 0), 0);
  Pump();
  ASSERT_FALSE(Document()->GetFormWindows().empty());
  auto* window = dynamic_cast<zweFormView*>(Document()->GetFormWindows().front());
  ASSERT_NE(window, nullptr);
  std::unique_ptr<zweFieldEditorFactory> own = window->CreateEditorFactory();
  EXPECT_EQ(dynamic_cast<ztrFieldEditContext*>(own.get()), nullptr);
}

// Remove Imported Data asks with the confirmation dialog (Yes, No, Help);
// No leaves the return as it was.
TEST_F(ProductDocumentTest, RemovingImportedDataAsksWithTheConfirmationDialog) {
  ASSERT_TRUE(Start({}));
  ASSERT_NE(Document(), nullptr);
  auto* import = dynamic_cast<zimImport*>(Document()->GetTargets()->FindTarget("zimImport"));
  ASSERT_NE(import, nullptr);
  std::vector<std::string> asked;
  responder.AnswerWith(ztpConfirmDialog::kTemplate, [&](HWND dialog) {
    char text[512] = {};
    ::GetDlgItemText(dialog, ztpConfirmDialog::kText, text, sizeof text);
    asked.push_back(text);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  });
  const bool modified = Document()->IsModified();
  import->RemoveImportedData();
  Pump();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.front(), zafLoadText(zimImport::kIdsRemoveQuestion));
  EXPECT_TRUE(boxes.empty()) << "a message box asked as well";
  EXPECT_EQ(Document()->IsModified(), modified);
}

// A return whose main form has the head of a single-choice group (KIND,
// field 3) before its two boxes, and in a table the head of a counted group
// (COUNT, field 6) before its box.
constexpr const char* kGroupLibrary = R"(file "FED/GRP.FL1"
  group
    formset FED
      number 1
      message "Federal"
      flags 0x10000
    end
    block 7000 texts
      "MAIN"
    end
    block 4100 texts
      "" "" "" "" "" "" "FIRST" "LAST"
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      title "Main"
    end
    block 1900 fields
      field FIRST type 7
      field LAST type 7
      field KIND type 1
      field KINDA type 3
      field KINDB type 3
      field COUNT type 2 attr 0x40
      field COUNTA type 3 attr 0x40
      field ROWS type 7
    end
    block 2000 tables
      table ROWS first 6 last 7 word12 5 word14 '1'
    end
  end
end
)";

// A form asked for at the head of a check-box group opens at the group's
// first box (the head has no box of its own); in a table, at row 1 when no
// row is asked for. Other fields open where they are asked for.
TEST_F(ProductDocumentTest, AFormAskedForAtAGroupHeadOpensAtItsFirstBox) {
  const std::filesystem::path library = root / "program" / "library";
  std::filesystem::remove_all(library);
  ASSERT_EQ(testsupport::CompileLibrary(kGroupLibrary, library, "grp"), "");
  ASSERT_TRUE(Start({}));
  ASSERT_NE(Document(), nullptr);
  ztfForm* main = MainForm();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ztfGetNextFieldAnswer(main, Field(main, "KIND")), 1);
  EXPECT_EQ(ztfGetNextFieldAnswer(main, Field(main, "COUNT")), 2);
  EXPECT_EQ(ztfGetNextFieldAnswer(main, Field(main, "KINDA")), 0);
  EXPECT_EQ(ztfGetNextFieldAnswer(main, 200), 0) << "a field the form does not have";
  struct Case {
    const char* asked;
    std::uint16_t row;
    const char* shown;
    std::uint16_t shownRow;
  };
  const Case cases[] = {
      {"KIND", 0, "KINDA", 0}, {"COUNT", 0, "COUNTA", 1}, {"COUNT", 3, "COUNTA", 3}, {"LAST", 0, "LAST", 0}};
  for (const Case& c : cases) {
    Document()->CloseWindows();
    Pump();
    EXPECT_EQ(Document()->ShowForm(main, Field(main, c.asked), c.row), 0) << c.asked;
    std::uint16_t field = 0, row = 0;
    ASSERT_EQ(main->GetCurrentField(&field, &row), 0) << c.asked;
    EXPECT_EQ(field, Field(main, c.shown)) << c.asked;
    EXPECT_EQ(row, c.shownRow) << c.asked << " row " << c.row;
  }
  Document()->CloseWindows();
  Pump();
}

}  // namespace
