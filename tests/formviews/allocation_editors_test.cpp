// The field editors of a form window over a small library with allocation
// records and a table whose rows have forms of their own (a linked table):
// the allocation "T" beside an allocatable amount, the itemize command
// making an allocated amount's split statement instead of supporting
// details, and the table handler telling a linked table from a plain one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formviews/ztfAllocationCmdTarget.h"
#include "formviews/zweDLTHandler.h"
#include "formviews/zweFieldItemize.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zweTextFieldEditor.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/formset_targets.h"
#include "tests/support/tempdir.h"

namespace formviewtest {
namespace {

// MAIN: WAGES and SPLITAMT are allocated by ALLOC's table WHOS (SPLITAMT
// also has the split-statement form SPLIT); NAME is a plain text; the
// rows of table LINES have the row form ROWF, those of PLAIN none.
constexpr const char* kLibrary = R"(file "ALLOC.FL1"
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
      field WAGES type 11 attr 0x84
      field SPLITAMT type 11 attr 0x84
      field NAME type 7 attr 0x80
      field LINES type 7
      field LDESC type 7 attr 0xC0
      field LAMT type 11 attr 0xC0
      field PLAIN type 7
      field PDESC type 7 attr 0xC0
    end
    block 2000 tables
      table LINES first 5 last 6 word12 20 word14 '1'
      table PLAIN first 8 last 8 word12 20 word14 '1'
    end
    block 2150 table kind 0 keyed
      record word 2 key SPLIT chars "        "
    end
    block 2155 table kind 0 keyed
      record word 1 key ALLOC key WHO1 key ALLOC key WHO2
      record word 2 key ALLOC key WHO1 key ALLOC key WHO2
    end
    page layout 1 width 400 resolution 100
      band 80
        field WAGES 100 10 100 14
        field SPLITAMT 100 30 100 14
        field NAME 100 50 100 14
      end
      band 120
        table LINES 20 10 rows 1 5 height 20 scroll
          column LDESC 0 150
          column LAMT 160 100
        end
      end
      band 120
        table PLAIN 20 10 rows 1 5 height 20 scroll
          column PDESC 0 150
        end
      end
    end
  end
  group
    form ALLOC
      set FED 1
      number 2
      kind 1
    end
    block 1900 fields
      field WHO1 type 7 attr 0x40
      field WHO2 type 7 attr 0x40
      field WHOS type 7
    end
    block 2000 tables
      table WHOS first 1 last 2 word12 10 word14 '1'
    end
  end
  group
    form SPLIT
      set FED 1
      number 3
      kind 4
      flags 0x4000
    end
    block 1900 fields
      field AMT type 11 attr 0x84
    end
  end
  group
    form ROWF
      set FED 1
      number 4
      kind 1
      flags 8
      follows MAIN LINES
    end
    block 1900 fields
      field X type 11 attr 0x80
    end
  end
end
)";

enum : std::uint16_t { kWages = 1, kSplitAmt, kName, kLines, kLdesc, kLamt, kPlain, kPdesc };

class AllocationEditorTest : public FormWindowTest {
 protected:
  const char* LibraryFolder() const override { return m_folder.c_str(); }
  void SetUp() override {
    m_folder = (std::filesystem::path(m_source.path()) / "alloc").string();
    ASSERT_EQ(testsupport::CompileLibrary(kLibrary, m_folder, "alloc"), "");
    FormWindowTest::SetUp();
    if (HasFatalFailure()) return;
    target = dynamic_cast<ztfAllocationCmdTarget*>(document->GetTargets()->FindTarget(ztfAllocationCmdTarget::kName));
    ASSERT_NE(target, nullptr) << "the library's allocation records register the target";
    view = Open(form);
  }
  void Select(std::uint16_t field, std::uint16_t row = 0) {
    ASSERT_NE(::SendMessage(view->m_hWnd, kZweMsgSelectField, field, row), 0) << field;
    Pump();
  }
  zweTextFieldEditor* TextEditor() {
    zweFormEditor* editor = view->GetFormEditor();
    return editor ? dynamic_cast<zweTextFieldEditor*>(editor->GetOpenEditor()) : nullptr;
  }

  ztfAllocationCmdTarget* target = nullptr;
  zweFormView* view = nullptr;

 private:
  testsupport::FormSetTargets m_formSetTargets;
  testsupport::TempDir m_source;
  std::string m_folder;
};

TEST_F(AllocationEditorTest, AnAllocatableAmountShowsTheAllocationButton) {
  ASSERT_TRUE(target->IsOn());
  Select(kWages);
  zweTextFieldEditor* editor = TextEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetShownButton(), zweSideButtonKind::kAllocation);
  zweFieldSideButton* button = editor->GetSideButton(zweSideButtonKind::kAllocation);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(::IsWindowVisible(button->GetSafeHwnd()));
  Select(kName);
  editor = TextEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetShownButton(), zweSideButtonKind::kNone);
  EXPECT_FALSE(::IsWindowVisible(button->GetSafeHwnd()));
}

// The field's record says whether it may be allocated, whatever the
// return says: with allocation off (no target) the amount keeps its
// permission but is not allocatable, and shows no "T".
TEST_F(AllocationEditorTest, TheFieldsRecordAllowsAllocationWithAllocationOff) {
  Select(kName);
  ASSERT_NE(TextEditor(), nullptr);
  EXPECT_FALSE(TextEditor()->AllowsAllocation());
  Select(kSplitAmt);
  ASSERT_NE(TextEditor(), nullptr);
  EXPECT_TRUE(TextEditor()->AllowsAllocation());
  EXPECT_TRUE(TextEditor()->IsAllocatable());
  (void)document->GetTargets()->RemoveTarget(ztfAllocationCmdTarget::kName);  // deletes it
  target = nullptr;
  ASSERT_EQ(document->GetTargets()->FindTarget(ztfAllocationCmdTarget::kName), nullptr);
  Select(kWages);
  Select(kSplitAmt);
  zweTextFieldEditor* editor = TextEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->AllowsAllocation());
  EXPECT_FALSE(editor->IsAllocationOn());
  EXPECT_FALSE(editor->IsAllocatable());
  EXPECT_NE(editor->GetShownButton(), zweSideButtonKind::kAllocation);
  EXPECT_NE(editor->GetShownButton(), zweSideButtonKind::kDelvix);
}

// Itemizing an allocated amount makes (and opens) its split statement; no
// supporting-details form is made. A text cannot be itemized.
TEST_F(AllocationEditorTest, ItemizingAnAllocatedAmountMakesItsSplitStatement) {
  ztfFieldItemizeViewTarget itemize("ztfFieldItemizeTarget", view);
  Select(kName);
  EXPECT_FALSE(itemize.CanItemize());
  Select(kSplitAmt);
  EXPECT_TRUE(itemize.CanItemize());
  EXPECT_FALSE(target->HasSplitStatement(form, kSplitAmt, 0));
  ASSERT_TRUE(itemize.OnCmdMsg(kCmdAddSupportingDetails, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(target->HasSplitStatement(form, kSplitAmt, 0));
  zbsStatus status = 0;
  EXPECT_EQ(form->FindSupportingDetails(kSplitAmt, 0, &status), nullptr);
}

// The table handler knows the table whose rows have forms of their own:
// there the editors leave out the Delvix button.
TEST_F(AllocationEditorTest, TheTableHandlerTellsALinkedTable) {
  zweDLTHandler* handler = view->GetFormEditor()->GetTableHandler();
  ASSERT_NE(handler, nullptr);
  Select(kLdesc, 1);
  ASSERT_NE(handler->GetCurrentTable(), nullptr);
  EXPECT_TRUE(handler->IsLinkedTable());
  EXPECT_TRUE(handler->SuppressesDetailsButton());
  Select(kPdesc, 1);
  ASSERT_NE(handler->GetCurrentTable(), nullptr);
  EXPECT_FALSE(handler->IsLinkedTable());
  Select(kName);
  EXPECT_EQ(handler->GetCurrentTable(), nullptr);
  EXPECT_FALSE(handler->IsLinkedTable());
}

}  // namespace
}  // namespace formviewtest
