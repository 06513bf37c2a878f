// Tables on form windows: the scrolling rules of every scroll code over
// tables without a maximum and with maxima of 5 and 40 rows (five shown),
// and the table handler of a form window over the TAB form: the current
// table and its scroll bar, scrolling by a line, sorting, and deleting a
// row with attached forms or with calculated data.
#include "formviews/zweDLTHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formviews/zweFieldEditor.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zweFormRenderer.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/compiled_library.h"

namespace {

using namespace zweScrollCode;

TEST(TableScroll, RowsTheScrollBarCoversAndWhetherOneIsNeeded) {
  EXPECT_EQ(zweTableScroll::TotalRows(5, 10, 40), 11);
  EXPECT_EQ(zweTableScroll::TotalRows(5, 50, 40), 40);  // limited to the maximum
  EXPECT_EQ(zweTableScroll::TotalRows(5, 0, 0), 5);     // never fewer than shown
  EXPECT_EQ(zweTableScroll::TotalRows(5, 99, 0), 100);
  EXPECT_EQ(zweTableScroll::LastFirstRow(5, 5), 1);
  EXPECT_EQ(zweTableScroll::LastFirstRow(11, 5), 7);
  EXPECT_TRUE(zweTableScroll::NeedsScrollBar(0, 5));  // no maximum: always
  EXPECT_FALSE(zweTableScroll::NeedsScrollBar(5, 5));
  EXPECT_FALSE(zweTableScroll::NeedsScrollBar(3, 5));
  EXPECT_TRUE(zweTableScroll::NeedsScrollBar(40, 5));
}

TEST(TableScroll, EveryCodeOverTablesOfZeroFiveAndFortyRows) {
  struct Case {
    const char* what;
    std::uint16_t maximum, used, first, row;
    int code;
    std::uint16_t position, usedRow;
    std::uint16_t newFirst, newRow;
    bool beep;
  };
  const Case cases[] = {
      // A table of 40 with 10 rows used: 11 rows, first rows 1-7.
      {"line up at row 1", 40, 10, 1, 1, kLineUp, 0, 0, 1, 1, true},
      {"line up off the top", 40, 10, 6, 6, kLineUp, 0, 0, 5, 5, false},
      {"line up inside", 40, 10, 1, 3, kLineUp, 0, 0, 1, 2, false},
      {"line down past the bottom", 40, 10, 1, 5, kLineDown, 0, 0, 2, 6, false},
      {"line down at the last row", 40, 10, 7, 11, kLineDown, 0, 0, 7, 11, true},
      {"page up near the top", 40, 10, 1, 3, kPageUp, 0, 0, 1, 1, false},
      {"page up rows 1-5 from row 5", 40, 10, 1, 5, kPageUp, 0, 0, 1, 1, false},
      {"page up lower down", 40, 10, 7, 9, kPageUp, 0, 0, 2, 4, false},
      {"page down", 40, 10, 1, 2, kPageDown, 0, 0, 6, 7, false},
      {"page down at the end", 40, 10, 7, 9, kPageDown, 0, 0, 7, 11, false},
      {"thumb", 40, 10, 1, 2, kThumbTrack, 3, 0, 3, 2, false},
      {"top", 40, 10, 5, 8, kTop, 0, 2, 1, 2, false},
      {"bottom", 40, 10, 1, 2, kBottom, 0, 10, 7, 10, false},
      {"end of scrolling", 40, 10, 3, 4, 8, 0, 0, 3, 4, false},
      // A table of 5 showing 5: nothing scrolls.
      {"five: line down at row 5", 5, 5, 1, 5, kLineDown, 0, 0, 1, 5, true},
      {"five: page down", 5, 2, 1, 1, kPageDown, 0, 0, 1, 5, false},
      // No maximum: the used rows plus one.
      {"open: empty, line down at row 5", 0, 0, 1, 5, kLineDown, 0, 0, 1, 5, true},
      {"open: bottom of 40 used", 0, 40, 1, 1, kBottom, 0, 40, 37, 40, false},
      {"open: line down into the free row", 0, 40, 37, 40, kLineDown, 0, 0, 37, 41, false},
      {"open: line down past the free row", 0, 40, 37, 41, kLineDown, 0, 0, 37, 41, true},
  };
  for (const Case& c : cases) {
    zweTableScroll::State state;
    state.shown = 5;
    state.first = c.first;
    state.used = c.used;
    state.maximum = c.maximum;
    state.row = c.row;
    const zweTableScroll::Move move = zweTableScroll::Compute(state, c.code, c.position, c.usedRow);
    EXPECT_EQ(move.first, c.newFirst) << c.what;
    EXPECT_EQ(move.row, c.newRow) << c.what;
    EXPECT_EQ(move.beep, c.beep) << c.what;
  }
}

enum : std::uint16_t { kAmt = 1, kOpen, kOdesc, kOamt, kFive, kFdesc, kForty, kXdesc, kXamt };

class TableHandlerTest : public formviewtest::FormWindowTest {
 protected:
  const char* LibraryFolder() const override { return TABLE_FORMS_LIBRARY; }
  void SetUp() override {
    FormWindowTest::SetUp();
    if (HasFatalFailure()) return;
    view = Open(form, RECT{0, 0, 700, 560});
    ASSERT_NE(view, nullptr);
    editor = view->GetFormEditor();
    ASSERT_NE(editor, nullptr);
    handler = editor->GetTableHandler();
    ASSERT_NE(handler, nullptr);
  }
  void Activate(std::uint16_t field, std::uint16_t row) {
    zbsStatus status = 0;
    ASSERT_EQ(editor->ActivateField(&status, field, row, false, true), 1) << status;
    Pump();
  }
  std::uint16_t CurrentRow() {
    std::uint16_t field = 0, row = 0;
    editor->GetCurrentPosition(&field, &row);
    return row;
  }
  // Keeps the text of the next message box and presses its button
  // `button` (0 the first); the last answer scripted stays for later boxes.
  void AnswerBoxes(std::vector<std::string>* texts, int button) {
    responder.AnswerWith(kMessageBoxTemplate, [texts, button](HWND box) {
      char text[1024] = {};
      GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      texts->push_back(text);
      SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + button, BN_CLICKED), 0);
    });
  }
  std::string Text(std::uint16_t field, std::uint16_t row) {
    zbsStatus st = 0;
    EXPECT_EQ(form->Lock(), 0);
    ztfField* entry = form->GetField(&st, field, row, false);
    zbsString text;
    if (entry) {
      EXPECT_EQ(entry->FormatText(form, text, 1), 0);
    }
    EXPECT_EQ(form->Unlock(), 0);
    return text.GetText() ? text.GetText() : "";
  }

  zweFormView* view = nullptr;
  zweFormEditor* editor = nullptr;
  zweDLTHandler* handler = nullptr;
};

TEST_F(TableHandlerTest, TheCurrentTableAndItsScrollBar) {
  EXPECT_EQ(handler->GetCurrentTable(), nullptr);  // no table when the window opens
  Activate(kOdesc, 1);
  ztfTableInstance* table = handler->GetCurrentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetTableNumber(), 1);
  EXPECT_EQ(table->GetShownRowCount(), 5);
  EXPECT_FALSE(handler->IsLinkedTable());
  HWND bar = handler->GetScrollBarControl();
  ASSERT_NE(bar, nullptr);  // no maximum: a scroll bar
  EXPECT_TRUE(IsWindowVisible(bar));
  int low = 0, high = 0;
  GetScrollRange(bar, SB_CTL, &low, &high);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 1);  // nothing used: the five shown rows are all there is
  // Beside the table: its left edge at the table's right edge.
  auto* formHandler = static_cast<zweFormDLTHandler*>(handler);
  RECT rows{}, area{}, placed{};
  bool hasArea = false;
  ASSERT_EQ(formHandler->GetTableClientRect(&rows, &area, &hasArea), 0);
  // The bar's host lies beside the table, its left edge at the table's
  // right edge, framed as the table is; the bar inside the 2-pixel frame.
  HWND host = formHandler->GetScrollHost();
  ASSERT_EQ(::GetParent(bar), host);
  GetWindowRect(host, &placed);
  POINT corner{placed.left, placed.top};
  ScreenToClient(view->GetSafeHwnd(), &corner);
  EXPECT_EQ(corner.x, rows.right);
  EXPECT_EQ(corner.y, rows.top - 2);
  EXPECT_EQ(placed.bottom - placed.top, rows.bottom - rows.top + 2 * 2 + 1);
  EXPECT_EQ(placed.right - placed.left, GetSystemMetrics(SM_CXHSCROLL) + 2 * 2 + 1);
  RECT inner{};
  GetWindowRect(bar, &inner);
  EXPECT_EQ(inner.left - placed.left, 2);
  EXPECT_EQ(inner.top - placed.top, 2);
  EXPECT_EQ(inner.right - inner.left, GetSystemMetrics(SM_CXHSCROLL));

  Activate(kFdesc, 2);  // a table of 5 showing 5: no scroll bar
  ASSERT_NE(handler->GetCurrentTable(), nullptr);
  EXPECT_EQ(handler->GetCurrentTable()->GetTableNumber(), 2);
  EXPECT_FALSE(IsWindowVisible(bar));
  Activate(kXdesc, 1);
  EXPECT_TRUE(IsWindowVisible(bar));
  Activate(kAmt, 0);  // leaving the tables ends the current table
  EXPECT_EQ(handler->GetCurrentTable(), nullptr);
  EXPECT_FALSE(IsWindowVisible(bar));
}

TEST_F(TableHandlerTest, TheFrameIsDrawnAroundTheShownRows) {
  Activate(kXdesc, 1);
  auto* formHandler = static_cast<zweFormDLTHandler*>(handler);
  RECT frame{};
  ASSERT_EQ(formHandler->GetFrameRect(&frame), 0);
  HDC dc = GetDC(view->GetSafeHwnd());
  const COLORREF corner = GetPixel(dc, frame.left, frame.top + 5);
  const COLORREF inside = GetPixel(dc, frame.left + 4, frame.top + 5);
  ReleaseDC(view->GetSafeHwnd(), dc);
  EXPECT_EQ(corner, RGB(0, 0, 0));
  EXPECT_NE(inside, RGB(0, 0, 0));
}

TEST_F(TableHandlerTest, LineDownScrollsAndMovesTheCaret) {
  for (std::uint16_t row = 1; row <= 10; ++row) ASSERT_EQ(testsupport::StoreText(form, kXdesc, row, "x"), 0);
  Activate(kXdesc, 5);
  ztfTableInstance* table = handler->GetCurrentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetFirstShownRow(), 1);
  ASSERT_EQ(handler->ScrollTable(kLineDown, 0, nullptr), 0);
  Pump();
  EXPECT_EQ(table->GetFirstShownRow(), 2);
  EXPECT_EQ(handler->GetCurrentRow(), 6);
  EXPECT_EQ(CurrentRow(), 6);
  EXPECT_EQ(GetScrollPos(handler->GetScrollBarControl(), SB_CTL), 2);
  ASSERT_EQ(handler->ScrollTable(kBottom, 0, nullptr), 0);  // the last used row
  Pump();
  EXPECT_EQ(CurrentRow(), 10);
  EXPECT_EQ(table->GetFirstShownRow(), 7);
  ASSERT_EQ(handler->ScrollTable(kPageUp, 0, nullptr), 0);
  Pump();
  EXPECT_EQ(table->GetFirstShownRow(), 2);
  EXPECT_EQ(CurrentRow(), 5);
  // The scroll bar's own notices scroll the table, not the page.
  HWND bar = handler->GetScrollBarControl();
  const int pageBefore = GetScrollPos(view->GetSafeHwnd(), SB_VERT);
  SendMessage(GetParent(bar), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(bar));
  Pump();
  EXPECT_EQ(CurrentRow(), 6);
  SendMessage(GetParent(bar), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4), reinterpret_cast<LPARAM>(bar));
  Pump();
  EXPECT_EQ(table->GetFirstShownRow(), 4);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 4);
  EXPECT_EQ(GetScrollPos(view->GetSafeHwnd(), SB_VERT), pageBefore);
}

TEST_F(TableHandlerTest, SortOrdersTheRowsByTheSortColumn) {
  const char* names[] = {"c", "a", "b"};
  const std::int32_t amounts[] = {30, 10, 20};
  for (std::uint16_t row = 1; row <= 3; ++row) {
    ASSERT_EQ(testsupport::StoreText(form, kOdesc, row, names[row - 1]), 0);
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeMoney, static_cast<std::uint32_t>(amounts[row - 1]), 0);
    ASSERT_EQ(form->StoreValue(kOamt, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }
  Activate(kXdesc, 1);
  EXPECT_FALSE(handler->CanSort());  // FORTY has no sort column
  Activate(kOdesc, 2);
  EXPECT_TRUE(handler->CanSort());
  ASSERT_EQ(handler->SortTable(), 0);
  Pump();
  EXPECT_EQ(Text(kOdesc, 1), "a");
  EXPECT_EQ(Text(kOdesc, 2), "b");
  EXPECT_EQ(Text(kOdesc, 3), "c");
  EXPECT_EQ(CurrentRow(), 2);
}

TEST_F(TableHandlerTest, DeletingARowWithAttachedFormsAsksFirst) {
  for (std::uint16_t row = 1; row <= 3; ++row) ASSERT_EQ(testsupport::StoreText(form, kXdesc, row, "r"), 0);
  ASSERT_EQ(testsupport::StoreText(form, kXdesc, 2, "two"), 0);
  zbsStatus made = 0;
  ASSERT_NE(form->CreateChildForm(&made, zbsId8("DETAIL"), 0, kXamt, 2), nullptr);
  Activate(kXdesc, 2);
  EXPECT_TRUE(handler->CanDeleteRow());
  std::vector<std::string> texts;
  AnswerBoxes(&texts, 1);  // No the first time
  AnswerBoxes(&texts, 0);  // then Yes
  ASSERT_EQ(handler->DeleteRow(), 0);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("has other forms attached to it"), std::string::npos) << texts[0];
  EXPECT_EQ(Text(kXdesc, 2), "two");
  ASSERT_EQ(handler->DeleteRow(), 0);
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_EQ(Text(kXdesc, 2), "r");  // row 3 moved up
  Activate(kXdesc, 4);
  EXPECT_FALSE(handler->CanDeleteRow());  // an unused row
}

TEST_F(TableHandlerTest, ARowWithCalculatedDataIsNotDeleted) {
  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeMoney, 500, 0);
  ASSERT_EQ(form->StoreValue(kXamt, 1, cell, 0x2, nullptr, 0, 0xFFFF, 0xFF), 0);  // calculated
  Activate(kXdesc, 1);
  std::vector<std::string> texts;
  AnswerBoxes(&texts, 0);
  ASSERT_EQ(handler->DeleteRow(), 0);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Record contains calculated data which cannot be deleted.");
  EXPECT_EQ(Text(kXamt, 1), "5.00");
}

}  // namespace
