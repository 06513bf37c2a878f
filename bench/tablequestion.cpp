// A table question of an interview page with 50 filled records: building
// the table control (5 visible records of a check and a combo column) and
// scrolling it through every record one line at a time, each step
// rebinding the cells to the next records' items and loading their values.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcEvalContext.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsResourceModule.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinGroupItems.h"
#include "interview/zinScreen.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/resources/ztrScreenColors.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/resources/ztrScreenFontSet.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/questions/ztrTableControl.h"
#include "interviewui/questions/ztrTableItemControl.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"
#include "page_handler.h"

namespace {

// This count fills the table and fixes the expected final scroll position; it has to stay within
// the 60 rows the form's table allows.
constexpr int kRecords = 50;

// A form with a table of at most 60 rows and an interview block whose one
// entry asks it, 5 records at a time.
const char* Library() {
  // Page opens block 7101 and binds entry 0 of its first record, which is the table question here.
  // The order of the two inner entries fixes the columns: the check is column 0, the choice
  // between Red and Blue is column 1.
  return R"(file "TABLE.FL1"
  group
    formset FED
      number 1
    end
    block 7101 routine
      itemdef 0 0 0 0
        code int 0
        entry 2 text "Records" group own byte 1 byte 1 byte 5 body tableref name "ROWS" ( elem ITEMS )
          entry 12 text "Done" own byte 1 term headpath head D2 index int 1 ( elem ITEMS ) term lit text "x"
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
      field D1 type 7 attr 0xC0
      field D2 type 10 attr 0xC0
    end
    block 2000 tables
      table ROWS first 1 last 2 word12 60 word14 '1'
    end
    block 1510 words 2
  end
end
)";
}

// A minimal owner for the table item: it hands out the form set and turns every other request into
// a null or a zero status, so an answer passed to it is dropped. The set is borrowed and has to be
// filled in before the item is loaded.
class Store : public zinItemOwner {
 public:
  ztfFormSetBase* GetItemFormSet() override { return set; }
  ztfCellPtr GetItemAnswer(std::uint8_t, std::uint16_t, std::uint16_t*) override { return nullptr; }
  zbsStatus SetItemAnswer(std::uint8_t, ztfCellPtr, std::uint16_t) override { return 0; }
  const zinNodeLocator* GetItemAnswerLocator(std::uint8_t, std::uint16_t) override { return nullptr; }
  zbsStatus SetItemAnswerLocator(std::uint8_t, std::unique_ptr<zinNodeLocator>, std::uint16_t) override { return 0; }
  zbsStatus ItemFormCreated(const ztfFormReference&) override { return 0; }
  zbsStatus ItemButtonPressed(const zbsString&) override { return 0; }
  zinInterviewNode* GetItemCurrentNode() override { return nullptr; }
  ztfFormSetBase* set = nullptr;
};

class Evaluation : public zCalcEvalContext {
 public:
  zCalcConditionEvaluator* GetEvaluator() override { return &m_evaluator; }

 private:
  zCalcConditionEvaluator m_evaluator;
};

// The page: a return with 50 filled records and the table's screen.
struct Page {
  // The steps build on one another: resources and texts first, then the library and its return,
  // then the filled item, then the windows and the dialog. A failed check aborts the process, so
  // no timing is taken from a half-made page.
  Page() {
    wgInstallWindowDCs();
    wxRegisterControls();
    wsSetLibraryDirectory(PROGRAM_DIR);
    program = LoadResourceModule(PROGRAM_RES);
    if (program == nullptr) std::abort();
    afxSetResourceHandle(program);
    zbsStatus st = 0;
    // The screen layout keeps texts of the product module.
    zbsPath path;
    if (path.SetPath(PRODUCT_RES) != 0 || product.Open(path) != 0) std::abort();
    // The previous texts are remembered because the destructor puts them back before the product
    // module, a member of this page, goes away.
    previousStrings = ztfSetProductStrings(&product);
    resources = ztrScreenResources::Create(&st);
    if (st != 0) std::abort();
    colours.Load(resources->GetModule());
    if (fonts.Load(resources->GetModule()) != 0) std::abort();
    const std::filesystem::path folder = std::filesystem::path(temp.path()) / "table";
    testsupport::LibraryReturn opened;
    if (!testsupport::CompileLibrary(Library(), folder, "table").empty() ||
        testsupport::OpenLibraryReturn(folder, &opened) != 0 || RegisterDefaultTextHeap() != 0)
      std::abort();
    // The engine is moved into the page so that it outlives the local `opened`; the set is kept as
    // a plain pointer.
    engine = std::move(opened.engine);
    store.set = opened.set;
    context.SetOwner(opened.set);
    zfdDataBlock block(opened.set->GetFormDefinition(), 7101);
    zfdRecordWalker walker;
    zfdItemDefinitionRecord record;
    if (block.Open() != 0) std::abort();
    walker.Bind(block.GetData(), block.GetDataEnd());
    if (!walker.Next(record)) std::abort();
    std::unique_ptr<zfdItemEntryHead> view = zfdCreateItemEntry(record.GetEntryType(0));
    if (view == nullptr || !record.BindEntry(*view, 0)) std::abort();
    std::unique_ptr<zinItem> item = CreateInterviewItem(&st, view->GetType());
    item->SetOwner(&store);
    item->Load(&st, *view, context);
    auto* table = dynamic_cast<zinItem1425*>(item.get());
    if (st != 0 || table == nullptr) std::abort();
    for (int r = 0; r < kRecords; ++r) {
      // Records count from 0 here. Even records get check state 0 and choice 0, odd ones state 1
      // and choice 1, so neighbours differ and a scroll by one line changes the value due in every
      // visible cell.
      std::unique_ptr<zinItem> check = table->BuildItemRecordEdit(&st, static_cast<std::uint16_t>(r), 0);
      dynamic_cast<zinItem1416*>(check.get())->SetCheckState(&st, r % 2);
      std::unique_ptr<zinItem> choice = table->BuildItemRecordEdit(&st, static_cast<std::uint16_t>(r), 1);
      dynamic_cast<zinItem1418*>(choice.get())->SelectChoice(&st, static_cast<std::int16_t>(r % 2));
    }
    if (st != 0 || screen.AddItem(std::move(item)) != 0) std::abort();
    if (!owner.CreateEx(0, afxRegisterWndClass(0), "Page", WS_POPUP | WS_VISIBLE, RECT{0, 0, 500, 500}, nullptr, 0))
      std::abort();
    pane = std::make_unique<ztrDialogPane>(&owner);
    if (!pane->CreateEx(0, afxRegisterWndClass(0), "DialogView", WS_CHILD | WS_VISIBLE, RECT{0, 0, 500, 500},
                        owner.m_hWnd, 21060))
      std::abort();
    handler.pane = pane.get();
    handler.screen = &screen;
    handler.fonts = &fonts;
    handler.colours = &colours;
    dialog = handler.GetScreenDialog();
    dialog->PrepareLayout(&st);
    if (st != 0) std::abort();
  }
  // Teardown order matters: the dialog is cleared while its windows exist, the child pane goes
  // before its owner window, the screen with its item before the engine, and the program module
  // last, after the resources and the handle that refer to it.
  ~Page() {
    (void)dialog->Clear();
    pane->DestroyWindow();
    owner.DestroyWindow();
    screen.Reset();
    engine.reset();
    resources.reset();
    (void)ztfSetProductStrings(previousStrings);
    afxSetResourceHandle(nullptr);
    FreeResourceModule(program);
  }
  // Builds a fresh table control on the shared dialog, with its records loaded and shown. Control
  // ids start at 5001 on every call; both callers hold one control at a time.
  std::unique_ptr<ztrTableItemControl> MakeTable() {
    zbsStatus st = 0;
    std::uint16_t ids = 5001;
    auto control = std::make_unique<ztrTableItemControl>(&st, dialog, 1, &ids);
    if (st != 0 || control->GetTable() == nullptr) std::abort();
    control->Load(&st);
    control->Show();
    return control;
  }

  afxWinApp app;
  HINSTANCE program = nullptr;
  zbsResourceModule product;
  const zbsResourceModule* previousStrings = nullptr;
  testsupport::TempDir temp;
  std::unique_ptr<ztrScreenResources> resources;
  ztrScreenColors colours;
  ztrScreenFontSet fonts;
  std::unique_ptr<ztfEngine> engine;
  Store store;
  Evaluation context;
  zinScreen screen;
  afxWnd owner;
  std::unique_ptr<ztrDialogPane> pane;
  BenchPageHandler handler{RECT{0, 0, 400, 300}};
  ztrScreenDialog* dialog = nullptr;
};

// One page for the process: the benchmark runner calls each benchmark
// several times, and a page made again after the table was scrolled
// through does not load its table item (status 2).
Page& SharedPage() {
  static Page page;
  return page;
}

void BM_TableQuestionBuild(benchmark::State& state) {
  Page& page = SharedPage();
  // Destroying the control at the end of the loop body falls inside the timing, along with its
  // construction, load and show.
  for (auto _ : state) {
    std::unique_ptr<ztrTableItemControl> control = page.MakeTable();
    benchmark::DoNotOptimize(control.get());
  }
}
BENCHMARK(BM_TableQuestionBuild)->Unit(benchmark::kMillisecond);

void BM_TableQuestionScrollThrough50(benchmark::State& state) {
  Page& page = SharedPage();
  std::unique_ptr<ztrTableItemControl> control = page.MakeTable();
  ztrTableControl* table = control->GetTable();
  // The range is set up before timing because the loop below takes its number of steps from
  // GetScrollMaximum.
  table->UpdateScrollRange(0, true);
  for (auto _ : state) {
    // Going back to the top gives every iteration the same distance to scroll.
    table->OnScroll(SB_TOP, 0);
    for (int step = 0; step < table->GetScrollMaximum(); ++step) table->OnScroll(SB_LINEDOWN, 0);
    benchmark::DoNotOptimize(table->GetFirstRecord());
  }
  // Record numbers count from 1 here: 50 - 5 + 1 = 46, so the last view shows records 46 to 50.
  // The 5 is the number of visible records given in the library text and has to change with it. A
  // scroll that stopped short is reported as an error.
  if (table->GetFirstRecord() != kRecords - 5 + 1) state.SkipWithError("the scroll did not reach the end");
}
BENCHMARK(BM_TableQuestionScrollThrough50)->Unit(benchmark::kMillisecond);

}  // namespace
