// The choice and table controls' surroundings, over the screen dialog's
// (navigation library, fonts, a pane in a parent window, a handler with an
// area 300 pixels wide and a screen the tests fill): a small compiled
// library (an ITEMS form with a choice field PICK, a check field OK and a
// KIDS table of a check column D2 and a choice column D1, at most 5 rows)
// whose block 7101 holds the items the tests load, and an answer store for
// unbound items. The pane's owner passes the controls' notifications to
// their item controls as the screen dialog does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcEvalContext.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdValueCell.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinGroupItems.h"
#include "interview/zinItem.h"
#include "interviewui/questions/ztrItemControl.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/interviewui/screen_dialog_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace choicetest {

// Entries of block 7101.
enum Entry : std::uint16_t { kRowTable, kFullTable, kPickList, kColumnTable };
// ITEMS field numbers.
enum Field : std::uint16_t { kPick = 1, kOk, kD1, kD2 };

inline std::string Library() {
  return R"(file "CHOICES.FL1"
  group
    formset FED
      number 1
    end
    block 7101 routine
      itemdef 0 0 0 0
        code int 0
        entry 2 text "Children" group own byte 1 byte 1 byte 3 body tableref name "KIDS" ( elem ITEMS )
          entry 12 text "Over 17" own byte 1 term headpath head D2 index int 1 ( elem ITEMS ) term lit text "x"
          entry 14 text "Colour" own byte 1 term headpath head D1 index int 1 ( elem ITEMS ) byte 1 byte 0 terms ( lit text "Red" lit text "Blue" )
        end
        entry 2 text "Children" group own byte 1 byte 0 byte 5 body tableref name "KIDS" ( elem ITEMS )
          entry 12 text "A check column with a long caption" own byte 1 term headpath head D2 index int 1 ( elem ITEMS ) term lit text "x"
        end
        entry 13 own byte 1 term headpath head PICK ( elem ITEMS ) byte 1 byte 0 terms ( lit text "Red" lit text "Green" lit text "Blue" ) word 3
        entry 2 text "Children" group own byte 0 byte 1 byte 2 body tableref name "KIDS" ( elem ITEMS )
          entry 12 text "A check column with a long caption" own byte 1 term headpath head D2 index int 1 ( elem ITEMS ) term lit text "x"
          entry 14 text "Colour" own byte 1 term headpath head D1 index int 1 ( elem ITEMS ) byte 1 byte 0 terms ( lit text "Red" lit text "Blue" )
        end
      end
    end
  end
  group
    form ITEMS
      set FED 1
      number 3
      kind 1
      title "Items"
    end
    block 1900 fields
      field PICK type 7 attr 0x80
      field OK type 10 attr 0x80
      field D1 type 7 attr 0xC0
      field D2 type 10 attr 0xC0
    end
    block 2000 tables
      table KIDS first 3 last 4 word12 5 word14 '1'
    end
    block 1510 words 2
  end
end
)";
}

// The interview's answer store for unbound items.
class AnswerStore : public zinItemOwner {
 public:
  ztfFormSetBase* GetItemFormSet() override { return set; }
  ztfCellPtr GetItemAnswer(std::uint8_t key, std::uint16_t number, std::uint16_t*) override {
    auto found = answers.find({key, number});
    if (found == answers.end()) return nullptr;
    zbsStatus st = 0;
    return zinCopyCell(&st, found->second.get());
  }
  zbsStatus SetItemAnswer(std::uint8_t key, ztfCellPtr cell, std::uint16_t number) override {
    answers[{key, number}] = std::move(cell);
    ++stores;
    return 0;
  }
  const zinNodeLocator* GetItemAnswerLocator(std::uint8_t, std::uint16_t) override { return nullptr; }
  zbsStatus SetItemAnswerLocator(std::uint8_t, std::unique_ptr<zinNodeLocator>, std::uint16_t) override { return 0; }
  zbsStatus ItemFormCreated(const ztfFormReference&) override { return 0; }
  zbsStatus ItemButtonPressed(const zbsString&) override { return 0; }
  zinInterviewNode* GetItemCurrentNode() override { return nullptr; }

  ztfFormSetBase* set = nullptr;
  int stores = 0;
  std::map<std::pair<std::uint8_t, std::uint16_t>, ztfCellPtr> answers;
};

class Evaluation : public zCalcEvalContext {
 public:
  zCalcConditionEvaluator* GetEvaluator() override { return &m_evaluator; }

 private:
  zCalcConditionEvaluator m_evaluator;
};

// The pane's owner: a control's notification goes to the item control
// whose window has the id, as the screen dialog passes it on for the
// interview view.
class PaneOwner : public afxWnd {
 public:
  bool OnCommand(WPARAM wParam, LPARAM lParam) override {
    heard.push_back(static_cast<std::uint32_t>(wParam));
    for (ztrItemControl* control : controls) {
      if (control->FindControl(LOWORD(wParam)) == nullptr) continue;
      zbsStatus st = 0;
      return control->OnNotify(&st, static_cast<std::uint32_t>(wParam), lParam) != 0;
    }
    return false;
  }
  std::vector<ztrItemControl*> controls;
  std::vector<std::uint32_t> heard;
};

class ChoiceTest : public interviewtest::ScreenDialogTest {
 protected:
  void SetUp() override {
    ScreenDialogTest::SetUp();
    if (HasFatalFailure()) return;
    colours.Load(resources->GetModule());
    // Unbound answers keep their texts on the default heap.
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    // A pane whose owner passes the notifications on.
    pane->DestroyWindow();
    pane = std::make_unique<ztrDialogPane>(&router);
    ASSERT_TRUE(pane->CreateEx(0, afxRegisterWndClass(0), "DialogView", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 450},
                               parent.m_hWnd, 1));
    handler.pane = pane.get();
    ::SetActiveWindow(parent.m_hWnd);
    dialog = handler.GetScreenDialog();
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    router.controls.clear();
    made.clear();
    if (dialog != nullptr) (void)dialog->Clear();
    screen.Reset();
    items.clear();
    record.reset();
    block.reset();
    engine.reset();
    ScreenDialogTest::TearDown();
  }

  // The library compiled and a return opened over it.
  void OpenLibrary() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(temp.path()) / "choices";
    ASSERT_EQ(testsupport::CompileLibrary(Library(), folder, "choices"), "");
    testsupport::LibraryReturn opened;
    ASSERT_EQ(testsupport::OpenLibraryReturn(folder, &opened), 0);
    engine = std::move(opened.engine);
    set = opened.set;
    answers.set = set;
    context.SetOwner(set);
    block = std::make_unique<zfdDataBlock>(set->GetFormDefinition(), 7101);
    ASSERT_EQ(block->Open(), 0);
    walker.Bind(block->GetData(), block->GetDataEnd());
    record = std::make_unique<zfdItemDefinitionRecord>();
    ASSERT_TRUE(walker.Next(*record));
  }
  // The item of entry i, loaded; owned by the fixture.
  template <class Item>
  Item* LoadItem(std::uint16_t i) {
    std::unique_ptr<zfdItemEntryHead> view = zfdCreateItemEntry(record->GetEntryType(i));
    EXPECT_NE(view, nullptr);
    if (view == nullptr || !record->BindEntry(*view, i)) return nullptr;
    zbsStatus st = 0;
    std::unique_ptr<zinItem> item = CreateInterviewItem(&st, view->GetType());
    if (item == nullptr) return nullptr;
    item->SetOwner(&answers);
    item->Load(&st, *view, context);
    EXPECT_EQ(st, 0);
    auto* typed = dynamic_cast<Item*>(item.get());
    if (typed != nullptr) items.push_back(std::move(item));
    return typed;
  }
  // An unbound choice list of the type's class over the texts.
  template <class Item>
  Item* Choice(std::vector<std::string> texts, zinItemLayout layout = {}) {
    zbsStatus st = 0;
    auto item = std::make_unique<Item>(&st, false, nullptr, zin::kChoiceTexts, layout, &answers);
    zinTextList list;
    for (const std::string& text : texts) list.emplace_back(&st, text.c_str());
    item->BuildChoiceLists(&st, list, nullptr);
    EXPECT_EQ(st, 0);
    Item* kept = item.get();
    items.push_back(std::move(item));
    return kept;
  }
  // The screen takes the items over, in layout order, and the dialog's
  // layout is prepared for it.
  void Show(std::initializer_list<zinItem*> shown) {
    for (zinItem* item : shown) {
      for (auto& owned : items) {
        if (owned.get() != item) continue;
        ASSERT_EQ(screen.AddItem(std::move(owned)), 0);
      }
    }
    zbsStatus st = 0;
    dialog->PrepareLayout(&st);
    ASSERT_EQ(st, 0);
  }
  // Stores the text into the item's field with the entry flags
  // (calculated, overridden, ...); the form is made for it when missing.
  void StoreFlagged(zinItem* item, const char* text, std::uint16_t flags) {
    zbsStatus st = 0;
    ztfForm* form = item->ResolveBoundForm(&st, true);
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    item->Evaluate(&st, &field, &row);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(st, 0);
    zfdValueCell* cell = AllocValueCell();
    ASSERT_NE(cell, nullptr);
    cell->Zero();
    ASSERT_EQ(cell->SetText(zfd::kTypeText, text, 0, zfd::kDefaultHeap), 0);
    ASSERT_EQ(form->StoreValue(field, row, cell, flags, nullptr, 0, 0xFFFF, 0xFF), 0);
  }
  // The item's field keeps its value but now as the calculation's.
  void Recalculated(zinItem* item) {
    zbsStatus st = 0;
    ztfForm* form = item->ResolveBoundForm(&st, false);
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    item->Evaluate(&st, &field, &row);
    ASSERT_NE(form, nullptr);
    ztfField* entry = form->GetField(&st, field, row, false);
    ASSERT_NE(entry, nullptr);
    entry->SetFlags(static_cast<std::uint16_t>(entry->GetFlags() | ztfEntryFlag::kCalculated));
  }
  // The control is kept until the end of the test, and the pane's owner
  // passes it its notifications.
  template <class Control>
  Control* Keep(std::unique_ptr<Control> control) {
    Control* kept = control.get();
    router.controls.push_back(kept);
    made.push_back(std::move(control));
    return kept;
  }
  // A control's notification as the control sends it to its parent.
  static void Notify(afxWnd* window, WORD code) {
    HWND hwnd = window->GetSafeHwnd();
    ::SendMessage(::GetParent(hwnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), code),
                  reinterpret_cast<LPARAM>(hwnd));
  }

  testsupport::TempDir temp;
  PaneOwner router;
  std::vector<std::unique_ptr<ztrItemControl>> made;
  ztrScreenDialog* dialog = nullptr;
  std::unique_ptr<ztfEngine> engine;
  ztfFormSet* set = nullptr;
  AnswerStore answers;
  Evaluation context;
  std::unique_ptr<zfdDataBlock> block;
  zfdRecordWalker walker;
  std::unique_ptr<zfdItemDefinitionRecord> record;
  std::vector<std::unique_ptr<zinItem>> items;
};

}  // namespace choicetest
