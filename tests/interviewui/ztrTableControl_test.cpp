// The table question on a page: its cells (a check column and a combo
// column of the KIDS table, at most 5 records), their ids and places under
// the labels, the Delete Record button, the scroll range, Tab, Enter and
// Shift+Tab through the cells, deleting a record and the Delete button's
// state with the focus.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "interviewui/questions/ztrChoiceControls.h"
#include "interviewui/questions/ztrTableControl.h"
#include "interviewui/questions/ztrTableItemControl.h"
#include "tests/interviewui/choice_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

using namespace choicetest;

// Whether the update handlers enable command 10025 ("Delete Line in Table").
class DeleteLineUI : public afxCmdUI {
 public:
  void Enable(bool on) override {
    enabled = on;
    m_bEnableChanged = true;
  }
  static bool Ask(ztrTableControl* grid) {
    DeleteLineUI ui;
    ui.m_nID = ztrTableIds::kDeleteLine;
    (void)ui.DoUpdate(grid, true);
    return ui.enabled;
  }
  bool enabled = false;
};

class TableControl : public ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    OpenLibrary();
  }
  void TearDown() override {
    before.DestroyWindow();
    after.DestroyWindow();
    ChoiceTest::TearDown();
  }
  // The table of the entry (loaded unless it is the one loaded last) as the
  // page's only leaf, with a tab stop before and after it on the pane.
  ztrTableItemControl* Make(std::uint16_t entry) {
    if (table == nullptr || entry != loaded) Load(entry);
    Show({table});
    zbsStatus st = 0;
    std::uint16_t ids = 5001;
    EXPECT_TRUE(before.CreateEx(0, "BUTTON", "Before", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{0, 300, 50, 320},
                                pane->m_hWnd, 5900));
    ztrToTabOrderEnd(&before);
    ztrTableItemControl* control = Keep(std::make_unique<ztrTableItemControl>(&st, dialog, 1, &ids));
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(after.CreateEx(0, "BUTTON", "After", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{60, 300, 110, 320},
                               pane->m_hWnd, 5901));
    ztrToTabOrderEnd(&after);
    if (control->GetTable() != nullptr) {
      control->Load(&st);
      control->Show();
    }
    return control;
  }
  void Load(std::uint16_t entry) {
    table = LoadItem<zinItem1425>(entry);
    loaded = entry;
    ASSERT_NE(table, nullptr);
  }
  // Fills records with a check and a colour (0 Red, 1 Blue).
  void Fill(int record, int colour) {
    zbsStatus st = 0;
    std::unique_ptr<zinItem> check = table->BuildItemRecordEdit(&st, static_cast<std::uint16_t>(record), 0);
    dynamic_cast<zinItem1416*>(check.get())->SetCheckState(&st, 1);
    std::unique_ptr<zinItem> choice = table->BuildItemRecordEdit(&st, static_cast<std::uint16_t>(record), 1);
    dynamic_cast<zinItem1418*>(choice.get())->SelectChoice(&st, static_cast<std::int16_t>(colour));
    ASSERT_EQ(st, 0);
  }
  // The key as the program's message loop takes it: the windows' own
  // pre-translation, then the pane's dialog navigation.
  void Press(UINT key, bool shift = false) {
    wcInjectKeyStroke(key, shift);
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (afxWnd::WalkPreTranslateTree(parent.m_hWnd, &msg)) continue;
      if (::IsDialogMessage(pane->m_hWnd, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  HWND Cell(ztrTableControl* grid, int line, int column) {
    return ::GetDlgItem(grid->m_hWnd, grid->GetBaseId() + line * grid->GetColumnCount() + column);
  }
  int Colour(ztrTableControl* grid, int line) {
    return static_cast<int>(::SendMessage(Cell(grid, line, 1), CB_GETCURSEL, 0, 0));
  }

  zinItem1425* table = nullptr;
  std::uint16_t loaded = 0;
  afxWnd before;
  afxWnd after;
};

TEST_F(TableControl, RowLayoutPlacesCellsUnderTheirLabelsAndTheDeleteButtonBelow) {
  auto control = Make(kRowTable);
  ztrTableControl* grid = control->GetTable();
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->IsRowLayout());
  ASSERT_EQ(grid->GetCellCount(), 6u) << "3 visible records of 2 columns";
  EXPECT_EQ(grid->GetBaseId(), 5100) << "the dialog's control count (none yet) + 5100";
  EXPECT_NE(dynamic_cast<ztrCheckItemControl*>(grid->GetCell(0)), nullptr);
  EXPECT_NE(dynamic_cast<ztrComboItemControl*>(grid->GetCell(1)), nullptr);
  EXPECT_EQ(::GetDlgCtrlID(Cell(grid, 2, 1)), 5105);

  const ztrTableLayout& layout = grid->GetLayout();
  ASSERT_EQ(layout.labelRects.size(), 2u);
  EXPECT_EQ(layout.labelRects[0].left, 5);
  EXPECT_EQ(layout.labelRects[1].left, layout.labelRects[0].right + 9);
  // Each line a record's thickness + 5 below the last.
  RECT a{}, b{};
  ::GetWindowRect(Cell(grid, 0, 1), &a);
  ::GetWindowRect(Cell(grid, 1, 1), &b);
  EXPECT_EQ(b.top - a.top, layout.thickness + 5);

  RECT window{};
  grid->GetClientRect(&window);
  EXPECT_EQ(window.right, layout.width);
  EXPECT_EQ(window.bottom, layout.height);
  ASSERT_NE(grid->GetDeleteButton(), nullptr);
  RECT button{};
  ::GetWindowRect(grid->GetDeleteButton()->m_hWnd, &button);
  POINT corner{button.left, button.top};
  ::ScreenToClient(grid->m_hWnd, &corner);
  EXPECT_EQ(corner.x, layout.width / 2 - 53);
  EXPECT_EQ(corner.y, layout.height - 35 + 10) << "H + 10, then the control grows by 35";
  EXPECT_EQ(button.right - button.left, 106);
  ASSERT_NE(grid->GetScrollBar(), nullptr);
  EXPECT_EQ(::GetDlgCtrlID(grid->GetScrollBar()->m_hWnd), 6001);
  EXPECT_EQ(::GetDlgCtrlID(grid->GetDeleteButton()->m_hWnd), 6000);
}

// Records shown as rows give up width from their columns rather than run
// past the dialog's right edge, where their last column could not be seen.
TEST_F(TableControl, ARowTableWiderThanTheDialogNarrowsItsColumnsToFit) {
  // Wide enough for the labels, too narrow for the colour column's box.
  constexpr int kNarrowArea = 124;  // the table takes 126 in a wide dialog
  handler.area = RECT{0, 0, kNarrowArea, 300};
  ztrTableControl* grid = Make(kRowTable)->GetTable();
  ASSERT_NE(grid, nullptr);
  EXPECT_LE(grid->GetLayout().width, kNarrowArea - 6);
  RECT table{}, cell{};
  ::GetWindowRect(grid->m_hWnd, &table);
  ::GetWindowRect(Cell(grid, 0, 1), &cell);
  EXPECT_LE(cell.right, table.right) << "the last column is inside the table";
}

// A check box has no caption of its own, so its column's label says what
// it asks: in a wide dialog the label takes the room the row leaves, on one
// line; in a narrow one it wraps between its words ("A check column with a
// long caption"), never inside one, the column as wide as its widest word
// with the box in its middle. In column layout the band is as wide as the
// widest label.
TEST_F(TableControl, LabelsWiderThanTheirCellsWrapInRowsAndWidenTheBandInColumns) {
  auto reset = [&] {
    router.controls.clear();
    made.clear();
    before.DestroyWindow();
    after.DestroyWindow();
    screen.Reset();
    table = nullptr;
  };
  ztrTableControl* grid = Make(kFullTable)->GetTable();
  ASSERT_NE(grid, nullptr);
  const int line = grid->GetLayout().labelDepth;
  EXPECT_GT(grid->GetLayout().labelRects[0].right - grid->GetLayout().labelRects[0].left,
            3 * grid->GetLayout().cells[0].cx)
      << "the whole caption beside the box";
  EXPECT_EQ(grid->GetScrollBar(), nullptr) << "at most 5 records, 5 shown";
  EXPECT_EQ(grid->GetDeleteButton(), nullptr) << "the table allows no deleting";
  reset();

  handler.area = RECT{0, 0, 100, 300};
  grid = Make(kFullTable)->GetTable();
  ASSERT_NE(grid, nullptr);
  const ztrTableLayout& layout = grid->GetLayout();
  EXPECT_GT(layout.labelDepth, 2 * line) << "several lines";
  const int labelWidth = layout.labelRects[0].right - layout.labelRects[0].left;
  EXPECT_GT(labelWidth, layout.cells[0].cx) << "\"caption\" is wider than the box";
  EXPECT_LT(labelWidth, 3 * layout.cells[0].cx) << "not the whole caption on one line";
  EXPECT_EQ(layout.cellPlaces[0].x, layout.labelRects[0].left + labelWidth / 2 - layout.cells[0].cx / 2);
  reset();

  handler.area = RECT{0, 0, 300, 200};
  auto columns = Make(kColumnTable);
  grid = columns->GetTable();
  ASSERT_NE(grid, nullptr);
  EXPECT_FALSE(grid->IsRowLayout());
  ASSERT_TRUE(grid->GetLayout().labelDepth > 0);
  EXPECT_EQ(grid->GetLayout().labelDepth,
            grid->GetLayout().labelRects[0].right - grid->GetLayout().labelRects[0].left)
      << "the band is as wide as the widest label";
}

TEST_F(TableControl, TheScrollRangeLetsOneEmptyRecordInAfterTheFilledOnes) {
  auto control = Make(kRowTable);
  ztrTableControl* grid = control->GetTable();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetScrollMaximum(), 0) << "no records: count 0 - 3 + 1 is below 0";
  zbsStatus st = 0;
  EXPECT_EQ(table->GetTableRowCount(&st), 0) << "empty records in view stay empty";
  EXPECT_EQ(Colour(grid, 0), CB_ERR) << "a combo cell without a choice shows none";
  for (int record = 0; record < 4; ++record) Fill(record, record % 2);
  grid->UpdateScrollRange(0, false);
  EXPECT_EQ(grid->GetScrollMaximum(), 0) << "unforced, only from the last reachable record";
  grid->UpdateScrollRange(grid->GetLastReachableRecord(), false);
  EXPECT_EQ(grid->GetScrollMaximum(), 4 - 3 + 1);
  EXPECT_EQ(grid->GetLastReachableRecord(), 4);

  grid->OnScroll(SB_BOTTOM, 0);
  EXPECT_EQ(grid->GetFirstRecord(), 2);
  EXPECT_EQ(Colour(grid, 0), 0) << "record 2 shows in the first line";
  EXPECT_EQ(Colour(grid, 1), 1);
  grid->OnScroll(SB_LINEDOWN, 0);
  EXPECT_EQ(grid->GetFirstRecord(), 2) << "never past the maximum";
  grid->OnScroll(SB_PAGEUP, 0);
  EXPECT_EQ(grid->GetFirstRecord(), 0);
}

TEST_F(TableControl, TabEnterAndShiftTabWalkTheCellsInEntryOrder) {
  Load(kRowTable);
  Fill(0, 1);
  Fill(1, 0);
  Fill(2, 1);
  Fill(3, 0);
  auto control = Make(kRowTable);
  ztrTableControl* grid = control->GetTable();
  ASSERT_NE(grid, nullptr);
  grid->UpdateScrollRange(0, true);

  // Enter in a cell acts as Tab: the next column of the record.
  ::SetFocus(Cell(grid, 0, 0));
  Press(VK_RETURN);
  EXPECT_EQ(::GetFocus(), Cell(grid, 0, 1));
  // From the last column on to the next record; below the last line the
  // table scrolls by one record.
  ::SetFocus(Cell(grid, 2, 1));
  Press(VK_TAB);
  EXPECT_EQ(grid->GetFirstRecord(), 1);
  EXPECT_EQ(::GetFocus(), Cell(grid, 2, 0));
  EXPECT_EQ(Colour(grid, 2), 0) << "record 3";

  // Shift+Tab on the first cell of the first line scrolls back by one.
  ::SetFocus(Cell(grid, 0, 0));
  Press(VK_TAB, true);
  EXPECT_EQ(grid->GetFirstRecord(), 0);
  EXPECT_EQ(::GetFocus(), Cell(grid, 0, 1));

  // Tab on the last cell of the empty record after the filled ones leaves
  // the table for the page's next control.
  grid->ScrollTo(2);
  ::SetFocus(Cell(grid, 2, 1));  // record 4, the empty one
  Press(VK_TAB);
  EXPECT_EQ(::GetFocus(), after.m_hWnd);

  // Tabbing in from the control before starts at the first record.
  grid->ScrollTo(1);
  ::SetFocus(before.m_hWnd);
  Press(VK_TAB);
  EXPECT_EQ(grid->GetFirstRecord(), 0);
  EXPECT_EQ(::GetFocus(), Cell(grid, 0, 0));
}

TEST_F(TableControl, DeleteIsDisabledWithoutAFocusedCellAndFramesTheFocusedRecord) {
  Load(kRowTable);
  Fill(0, 0);
  auto control = Make(kRowTable);
  ztrTableControl* grid = control->GetTable();
  ASSERT_NE(grid, nullptr);
  afxWnd* remove = grid->GetDeleteButton();
  ASSERT_NE(remove, nullptr);
  EXPECT_FALSE(remove->IsWindowEnabled());
  EXPECT_FALSE(DeleteLineUI::Ask(grid));
  RECT frame = grid->GetFocusRect();
  EXPECT_TRUE(IsRectEmpty(&frame));

  ::SetFocus(Cell(grid, 1, 1));
  Notify(afxWnd::FromHandlePermanent(Cell(grid, 1, 1)), CBN_SETFOCUS);
  EXPECT_TRUE(remove->IsWindowEnabled());
  EXPECT_TRUE(DeleteLineUI::Ask(grid));
  EXPECT_EQ(grid->GetCurrentLine(), 1);
  frame = grid->GetFocusRect();
  RECT record = grid->GetLayout().records[1];
  InflateRect(&record, -1, -1);
  EXPECT_TRUE(EqualRect(&frame, &record));

  ::SetFocus(after.m_hWnd);
  Notify(afxWnd::FromHandlePermanent(Cell(grid, 1, 1)), CBN_KILLFOCUS);
  Pump();
  EXPECT_FALSE(remove->IsWindowEnabled());
  EXPECT_FALSE(DeleteLineUI::Ask(grid));
  frame = grid->GetFocusRect();
  EXPECT_TRUE(IsRectEmpty(&frame));
}

TEST_F(TableControl, DeletingARecordAsksWithItsNameAndMovesTheLaterRecordsUp) {
  Load(kRowTable);
  Fill(0, 0);
  Fill(1, 1);
  Fill(2, 0);
  auto control = Make(kRowTable);
  ztrTableControl* grid = control->GetTable();
  ASSERT_NE(grid, nullptr);
  std::string asked;
  responder.AnswerWith(wxMessageBoxLoopId, [&](HWND box) {
    asked = GetWindowTextString(::GetDlgItem(box, wxMessageBoxTextId));
    ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
  });
  responder.Answer(wxMessageBoxLoopId, IDOK);

  ::SetFocus(Cell(grid, 1, 1));
  Notify(afxWnd::FromHandlePermanent(Cell(grid, 1, 1)), CBN_SETFOCUS);
  grid->DeleteRecord();  // Cancel: nothing goes
  EXPECT_EQ(asked, "Are you sure you want to delete 2 record?");
  EXPECT_EQ(Colour(grid, 1), 1);
  ::SendMessage(grid->m_hWnd, WM_COMMAND, MAKEWPARAM(6000, BN_CLICKED),
                reinterpret_cast<LPARAM>(grid->GetDeleteButton()->m_hWnd));
  zbsStatus st = 0;
  EXPECT_EQ(table->GetTableRowCount(&st), 2);
  EXPECT_EQ(Colour(grid, 1), 0) << "record 2 moved up into the same cells";
}

}  // namespace

namespace {

using namespace choicetest;

TEST_F(TableControl, ATableQuestionLooksAsItsReference) {
  Load(kRowTable);
  Fill(0, 1);
  Fill(1, 0);
  ztrTableItemControl* control = Make(kRowTable);
  ztrTableControl* grid = control->GetTable();
  ASSERT_NE(grid, nullptr);
  zbsStatus st = 0;
  control->MoveTo(&st, 10, 10);
  ::SetFocus(Cell(grid, 1, 1));
  ::RedrawWindow(grid->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HBITMAP got = wxCaptureWindow(grid->m_hWnd);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/interviewui_table_question.png",
                      CALVARIN_TEST_DATA "/interviewui/table_question.png");
  DeleteObject(got);
}

}  // namespace
