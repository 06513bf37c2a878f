// The product document in the started program: supporting details open
// their dialog at the field asked for, a form asked for at the head of a
// check-box group opens at the group's first box, the first form window,
// which opens alone, shows the field asked for in its middle, the form
// beside the interview's questions is edited in the interview's context,
// and the import target asks before removing imported data with the
// product's confirmation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formviews/zweFormView.h"
#include "formviews/zwePageView.h"
#include "formviews/zweSupportingDetailsDialog.h"
#include "formviews/zweFieldEditor.h"
#include "formviews/zweFieldItemize.h"
#include "formviews/zweFormEditor.h"
#include "import/zimImport.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/ztrImportLinks.h"
#include "interviewui/resources/ztrFieldEditor.h"
#include "interviewui/view/ztrFormPane.h"
#include "returnmodel/model/ztfFieldCursor.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpDocument.h"
#include "shell/product/ztpFormView.h"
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

// The form beside the interview's questions and every form window edit
// their fields in the interview's editing context, with the interview's
// field menu.
TEST_F(ProductDocumentTest, TheFormBesideTheQuestionsAndFormWindowsAreEditedInTheInterviewsContext) {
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
  ASSERT_NE(window->GetFormEditor(), nullptr);
  EXPECT_NE(dynamic_cast<ztrFieldEditContext*>(window->GetFormEditor()->GetFactory()), nullptr);
  EXPECT_EQ(window->GetFormEditor()->GetFactory()->GetFieldMenuId(nullptr), ztrFieldEditContext::kFieldMenu);
}

// The import's removal pass over the field it is asked about: running it
// clears the field's linked-import mark, as the finance-product link's own
// pass does.
struct FormWindowImport : ztrImportServices {
  struct Pass : ztrImportRemovalPass {
    FormWindowImport* owner;
    ztfForm* form = nullptr;
    std::uint16_t field = 0, row = 0;
    explicit Pass(FormWindowImport* o) : owner(o) {}
    bool CollectLinkedItems(ztfForm* f, std::uint16_t n, std::uint16_t r) override {
      form = f;
      field = n;
      row = r;
      return true;
    }
    zbsStatus RunOnLinkedItems() override {
      ++owner->unlinked;
      if (zbsStatus s = form->Lock(); s != 0) return s;
      zbsStatus status = 0;
      if (ztfField* entry = form->GetField(&status, field, row, false))
        entry->SetFlags(entry->GetFlags() & ~kFieldLinkedImport);
      return form->Unlock();
    }
  };
  int HasImportedData(ztfFormSetBase*) override { return 2; }
  std::unique_ptr<ztrImportRemovalPass> CreateRemovalPass(ztfDocument*, int) override {
    return std::make_unique<Pass>(this);
  }
  int unlinked = 0;
};

// The program's entity services, but for a return whose filing was sent
// and not acknowledged yet.
struct SentFilingServices : ztrEntityServices {
  explicit SentFilingServices(ztrEntityServices* real) : real(real) {}
  ztrEntityDocument* GetActiveTaxDocument() override { return real->GetActiveTaxDocument(); }
  std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase*, const std::string&) override {
    *status = 0;
    return ztr::kFiledNotAcknowledged;
  }
  ztrAnswer AskYesNo(const std::string& text) override { return real->AskYesNo(text); }
  ztrAnswer AskContinueCheckCancel(const std::string& text, const std::string (&captions)[3]) override {
    return real->AskContinueCheckCancel(text, captions);
  }
  void PostCommandToMainWnd(std::uint16_t command) override { real->PostCommandToMainWnd(command); }
  ztrEntityServices* real;
};

class FormWindowGuardsTest : public ProductDocumentTest {
 protected:
  void SetUp() override {
    ProductDocumentTest::SetUp();
    ASSERT_TRUE(Start({}));
    main = MainForm();
    ASSERT_NE(main, nullptr);
    line21 = Field(main, "L21");
    ASSERT_NE(line21, 0);
    previousImport = ztrImportServices::Get();
    ztrImportServices::Install(&import);
    // A box answered with a button of its own: the first (Yes, OK) or the
    // second (No, Cancel).
    answerBox = [this](HWND box, const std::string& text) {
      const auto found = answers.find(text);
      if (found == answers.end()) return false;
      ::SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + (found->second ? 0 : 1), BN_CLICKED), 0);
      return true;
    };
    // The itemize question is a plain message box, titled "ITEMIZE".
    responder.AnswerWith(wxMessageBoxLoopId, [this](HWND box) {
      boxes.push_back(GetWindowTextString(box));
      ::SendMessage(box, WM_COMMAND, static_cast<WPARAM>(itemizeCalculated ? IDOK : IDCANCEL), 0);
    });
  }
  void TearDown() override {
    ztrImportServices::Install(previousImport);
    ProductDocumentTest::TearDown();
  }
  // Line 21 holds 2,100 imported by the finance-product link.
  void ImportLine21() {
    ASSERT_EQ(testsupport::StoreNumber(main, line21, 0, 2100), 0);
    ASSERT_EQ(main->Lock(), 0);
    zbsStatus status = 0;
    ztfField* entry = main->GetField(&status, line21, 0, false);
    ASSERT_NE(entry, nullptr);
    entry->SetFlags(entry->GetFlags() | kFieldLinkedImport);
    ASSERT_EQ(main->Unlock(), 0);
  }
  bool Linked() {
    EXPECT_EQ(main->Lock(), 0);
    zbsStatus status = 0;
    ztfField* entry = main->GetField(&status, line21, 0, false);
    const bool linked = entry != nullptr && (entry->GetFlags() & kFieldLinkedImport) != 0;
    EXPECT_EQ(main->Unlock(), 0);
    return linked;
  }
  // Form 1040 in its form window, as Go > Open a Form shows it, with line
  // 21 open for typing; the window's edit box.
  HWND OpenLine21() {
    EXPECT_EQ(Document()->ShowForm(main, line21, 0), 0);
    Pump();
    if (Document()->GetFormWindows().empty()) return nullptr;
    window = dynamic_cast<zweFormView*>(Document()->GetFormWindows().front());
    if (window == nullptr || window->GetFormEditor() == nullptr) return nullptr;
    EXPECT_EQ(window->SelectFieldAt(line21, 0, true, false), 0);
    Pump();
    zweFieldEditor* open = window->GetFormEditor()->GetOpenEditor();
    if (open == nullptr || open->GetFocusWindow() == nullptr) return nullptr;
    HWND edit = open->GetFocusWindow()->m_hWnd;
    ::SetFocus(edit);
    return edit;
  }

  FormWindowImport import;
  ztrImportServices* previousImport = nullptr;
  ztfForm* main = nullptr;
  std::uint16_t line21 = 0;
  zweFormView* window = nullptr;
  std::map<std::string, bool> answers;  // the text of a box and its button: true the first
  bool itemizeCalculated = true;
};

// Keys typed over a figure imported by the finance-product link in a form
// window: each asks whether to edit imported data (20500); No keeps the
// linked figure; Yes unlinks it without typing the key. On a return filed
// and not acknowledged, the first change after that asks about the filing,
// once; what is typed next is the line's value.
TEST_F(FormWindowGuardsTest, TypingOverAnImportedFigureAsksItsQuestionsInOrderAndOnce) {
  ztrEntityServices* real = ztrGetEntityServices();
  ASSERT_NE(real, nullptr);
  SentFilingServices filed(real);
  ztrSetEntityServices(&filed);
  ASSERT_NE(SetEFileChangeWarning(1, Document()), nullptr);
  ASSERT_NO_FATAL_FAILURE(ImportLine21());
  HWND edit = OpenLine21();
  ASSERT_NE(edit, nullptr);
  const std::string imported = zafLoadText(ztr::kIdsEditLinkedData);
  boxes.clear();

  ::SendMessage(edit, WM_CHAR, '7', 1);  // No, the question's default
  Pump();
  EXPECT_TRUE(Linked());
  EXPECT_EQ(import.unlinked, 0);
  answers[imported] = true;
  ::SendMessage(edit, WM_CHAR, '7', 1);
  Pump();
  EXPECT_FALSE(Linked());
  EXPECT_EQ(import.unlinked, 1);
  for (const char* c = "500"; *c != '\0'; ++c) ::SendMessage(edit, WM_CHAR, static_cast<WPARAM>(*c), 1);
  Pump();
  ::SendMessage(window->m_hWnd, kZweMsgEndEdit, 0, 0);
  Pump();
  ztrSetEntityServices(real);
  ASSERT_EQ(boxes.size(), 3u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0], imported);
  EXPECT_EQ(boxes[1], imported);
  EXPECT_NE(boxes[2].find("will not be reflected in the return the government has"), std::string::npos) << boxes[2];
  EXPECT_EQ(Text("L21"), "500") << "the 7 that asked was not typed";
}

// Add Supporting Details on a calculated figure imported by the link, in a
// form window: the calculated question comes first and Cancel ends there;
// OK brings the imported-data question (20503), whose Yes alone unlinks.
TEST_F(FormWindowGuardsTest, ItemizingAnImportedCalculatedFigureAsksTheCalculatedQuestionFirst) {
  ASSERT_NE(OpenLine21(), nullptr);
  auto* itemize = dynamic_cast<ztfFieldItemizeTarget*>(window->GetTargets().FindTarget("ztfFieldItemizeTarget"));
  ASSERT_NE(itemize, nullptr);
  const std::string unlink = zafLoadText(kIdsItemizeLinkedData);
  const struct {
    bool calculatedOk;
    bool unlinkYes;
    std::vector<std::string> asked;
    int result;
    bool linked;
  } cases[] = {
      {false, true, {"ITEMIZE"}, 0, true},
      {true, false, {"ITEMIZE", unlink}, 0, true},
      {true, true, {"ITEMIZE", unlink}, 1, false},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(ImportLine21());
    boxes.clear();
    itemizeCalculated = c.calculatedOk;
    answers[unlink] = c.unlinkYes;
    EXPECT_EQ(itemize->ConfirmItemize(kFieldCalculated | kFieldLinkedImport, Document(), main, line21, 0), c.result);
    EXPECT_EQ(boxes, c.asked);
    EXPECT_EQ(Linked(), c.linked);
  }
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
