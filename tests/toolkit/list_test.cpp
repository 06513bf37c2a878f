// Numbered lists of rows of different heights, their paging and printing,
// and the list box drawn through a draw tree.
#include "toolkit/zwdListBox.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/winsvc/winsvc.h"
#include "tests/support/tempdir.h"
#include "tests/toolkit/windows_fixture.h"
#include "toolkit/status.h"

namespace toolkittest {
namespace {

// LBS_OWNERDRAWVARIABLE makes the control ask for a height row by row, which the height and paging
// tests depend on. LBS_HASSTRINGS keeps the row text in the control.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY;

class ListTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    MakeMain();
    wxRegisterControls();
  }
  // Rows 0, 3, 6 and so on get the long text, the others the short one, so row 0 wraps while rows
  // 1 and 2 do not. A failed ASSERT here leaves Fill, not the test that called it.
  void Fill(zwdNumberedListBox& list, int rows) {
    for (int i = 0; i < rows; ++i)
      ASSERT_GE(list.AddItem(i % 3 == 0 ? "A long row whose words wrap over several lines in the narrow list box" : "Short",
                             0),
                0);
  }
  int Height(const zwdNumberedListBox& list, int row) {
    return static_cast<int>(list.SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(row)));
  }
};

TEST_F(ListTest, NumberedRowsTakeTheHeightOfTheirText) {
  zwdNumberedListBox list(kZwdNoContextMenu, false, nullptr, true);
  ASSERT_TRUE(list.CreateEx(0, "LISTBOX", "", kListStyle, RECT{0, 0, 200, 300}, app.GetMainWnd(), 1));
  Fill(list, 6);
  EXPECT_EQ(list.GetColumnKind(), zwdNumberedListBox::kNumber);
  EXPECT_GT(list.GetColumnSize().cx, 0);
  EXPECT_GT(Height(list, 0), Height(list, 1)) << "a wrapped row is taller";
  EXPECT_EQ(Height(list, 1), Height(list, 2));
  EXPECT_EQ(list.NumberText(0), "1. ");
  // The row index is zero-based and need not exist: the list has six rows. Index 999 gives "1000.
  // ", six characters, of which the trailing space is lost.
  EXPECT_EQ(list.NumberText(999), "1000.") << "cut to the sample's five characters";
  list.DestroyWindow();

  // With the last constructor argument false there is no number column, so its kind is kNoColumn
  // and its width 0.
  zwdNumberedListBox plain(kZwdNoContextMenu, false, nullptr, false);
  ASSERT_TRUE(plain.CreateEx(0, "LISTBOX", "", kListStyle, RECT{0, 0, 200, 300}, app.GetMainWnd(), 2));
  Fill(plain, 2);
  EXPECT_EQ(plain.GetColumnKind(), zwdNumberedListBox::kNoColumn);
  EXPECT_EQ(plain.GetColumnSize().cx, 0);
  plain.DestroyWindow();
}

TEST_F(ListTest, PageDownGoesByRowHeights) {
  zwdNumberedListBox list(kZwdNoContextMenu, false, nullptr, true);
  ASSERT_TRUE(list.CreateEx(0, "LISTBOX", "", kListStyle, RECT{0, 0, 200, 150}, app.GetMainWnd(), 1));
  Fill(list, 30);
  RECT client;
  list.GetClientRect(&client);
  // Repeats the paging rule by hand: rows are added, with one pixel between them, while the sum
  // stays below the client height. With heights 40, 14, 14 and a client height of 60 the sums are
  // 41, 56 and 71, so fit(0) returns row 2, the first that does not fit whole. It stops at 29, the
  // last row.
  auto fit = [&](int first) {
    int sum = 0, row = first;
    while (row < 29 && sum + Height(list, row) + 1 < client.bottom) sum += Height(list, row++) + 1;
    return row;
  };
  list.SetCurSel(0);
  int expected = fit(0);
  // PageDown has to move the selection and the top of the list to the same row, so both are
  // compared with the one expected value.
  ASSERT_TRUE(list.PageDown());
  EXPECT_EQ(list.GetCurSel(), expected);
  EXPECT_EQ(list.SendMessage(LB_GETTOPINDEX), expected);
  list.SetCurSel(29);
  EXPECT_FALSE(list.PageDown()) << "the last row leaves PageDown to the list";
  list.DestroyWindow();
}

TEST_F(ListTest, BandedRowsAndTheSelectionShowInTheirColours) {
  // The second constructor argument turns the banding on; the other tests pass false.
  zwdNumberedListBox list(kZwdNoContextMenu, true, nullptr, true);
  ASSERT_TRUE(list.CreateEx(0, "LISTBOX", "", kListStyle, RECT{0, 0, 200, 200}, app.GetMainWnd(), 1));
  for (int i = 0; i < 4; ++i) list.AddItem("Row", 0);
  list.SetCurSel(2);
  HBITMAP picture = wxCaptureWindow(list.m_hWnd);
  ASSERT_NE(picture, nullptr);
  int w = 0, h = 0;
  std::uint32_t* px = wgBitmapPixels(picture, &w, &h, nullptr);
  // A COLORREF keeps red in its low byte, while the captured pixels keep blue there. RGB(255, 0,
  // 0) is 0x0000FF as a COLORREF and becomes 0xFF0000 here.
  auto rgb = [](COLORREF c) { return static_cast<std::uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); };
  auto rowPixel = [&](int row) {
    RECT r{};
    list.SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    // Samples one pixel below the row's top and 30 left of its right edge, where the short text
    // "Row" leaves the background showing. The mask drops the top byte, which is no part of the
    // colour.
    return px[(r.top + 1) * w + r.right - 30] & 0xFFFFFF;
  };
  EXPECT_EQ(rowPixel(0), rgb(GetSysColor(COLOR_WINDOW)));
  EXPECT_EQ(rowPixel(1), rgb(GetSysColor(COLOR_BTNFACE))) << "odd rows banded";
  // The complement also sets the top byte, so it is masked again: a white 0xFFFFFF becomes
  // 0x000000.
  EXPECT_EQ(rowPixel(2), ~rgb(GetSysColor(COLOR_WINDOW)) & 0xFFFFFF) << "the selected row inverted";
  EXPECT_EQ(rowPixel(3), rgb(GetSysColor(COLOR_BTNFACE)));
  wgSaveBitmapPng(picture, CALVARIN_BUILD_DIR "/toolkit_numbered_list.png");
  DeleteObject(picture);
  list.DestroyWindow();
}

TEST_F(ListTest, ALongListPrintsOnPagesOfTheRowsThatFit) {
  testsupport::TempDir dir;
  wsSetPrintDirectory(dir.path());
  zwdNumberedListBox list(kZwdNoContextMenu, false, nullptr, true);
  ASSERT_TRUE(list.CreateEx(0, "LISTBOX", "", kListStyle, RECT{0, 0, 200, 200}, app.GetMainWnd(), 1));
  for (int i = 0; i < 300; ++i) list.AddItem("One line", 0);
  DEVMODE dm;
  // A DEVMODE member counts only when its flag is in dmFields, so the resolution needs both lines.
  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = 300;
  HDC printer = CreateDC(wsPdfDriverName, wsPdfPrinterName, "PDF:", &dm);
  ASSERT_NE(printer, nullptr);
  TEXTMETRIC tm{};
  GetTextMetrics(printer, &tm);
  // LOGPIXELSY is dots per inch, so a quarter of an inch is kept free at the top and at the
  // bottom. At 300 dots that takes 2 * 75 = 150 from the page height.
  int space = GetDeviceCaps(printer, VERTRES) - 2 * (GetDeviceCaps(printer, LOGPIXELSY) / 4);
  std::vector<int> perPage;
  // The first pass prints without a header, the second with one; perPage keeps both counts for the
  // comparison after the loop.
  for (std::uint16_t header : {std::uint16_t{0}, std::uint16_t{9002}}) {
    zwdListPrintJob job(&list, header);
    ASSERT_EQ(job.BeginPrinting(printer), 0);
    // Between BeginPrinting and EndPrinting the list measures its rows on the printer; afterwards
    // the measuring DC has to be null again.
    EXPECT_EQ(list.GetMeasureDC(), printer);
    // The rows share one text, so the height of row 0 holds for all 300.
    int rowHeight = job.GetRowHeights()[0];
    int room = space - (header ? 2 * tm.tmHeight : 0);
    int fits = room / rowHeight;
    EXPECT_EQ(job.GetRowsOnPage(1), fits) << header;
    int total = 0;
    for (int p = 1; p <= job.GetPageCount(); ++p) total += job.GetRowsOnPage(p);
    EXPECT_EQ(total, 300);
    // Division rounded up: with 70 rows to a page, (300 + 69) / 70 gives 5 pages, the last one
    // partly filled.
    EXPECT_EQ(job.GetPageCount(), (300 + fits - 1) / fits);
    DOCINFO doc;
    doc.lpszDocName = "List";
    ASSERT_GT(StartDoc(printer, &doc), 0);
    for (int p = 1; p <= job.GetPageCount(); ++p) {
      StartPage(printer);
      job.PrintPage(printer, p);
      EndPage(printer);
    }
    EndDoc(printer);
    job.EndPrinting();
    EXPECT_EQ(list.GetMeasureDC(), nullptr);
    // The row counts can still be read after EndPrinting.
    perPage.push_back(job.GetRowsOnPage(1));
    EXPECT_EQ(job.Print("List", nullptr), zwd::kPrintNotBound);
  }
  EXPECT_LT(perPage[1], perPage[0]) << "a header takes two lines of every page";
  DeleteDC(printer);
  list.DestroyWindow();
  wsResetServices();
}

// A draw-list list that counts the erasing below its rows.
class CountingList : public zwdListBox {
 public:
  // A negative result makes CreateEx fail, so fail has to be set before the window is created.
  int CreateDrawItems() override { return fail ? -1 : 0; }
  void DrawRow(int, bool current, bool) override { currents += current ? 1 : 0; }
  void EraseBelowRows(HDC, const RECT& rect) override {
    ++erased;
    below = rect;
  }
  bool fail = false;
  int erased = 0;
  int currents = 0;
  RECT below{};
};

TEST_F(ListTest, ADrawListListErasesOnlyBelowItsRows) {
  CountingList empty;
  ASSERT_TRUE(empty.CreateEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                             RECT{0, 0, 100, 100}, app.GetMainWnd(), 1));
  HDC dc = GetDC(empty.m_hWnd);
  empty.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
  ReleaseDC(empty.m_hWnd, dc);
  EXPECT_EQ(empty.erased, 1);
  EXPECT_EQ(empty.below.top, 0) << "an empty list erases all of it";
  // Forty rows cover the 100 pixels even at three pixels a row, so nothing is left below them to
  // erase.
  for (int i = 0; i < 40; ++i) empty.AddString("row");
  // The count restarts here, so that what was erased while the list was empty is not counted
  // again.
  empty.erased = 0;
  dc = GetDC(empty.m_hWnd);
  empty.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
  ReleaseDC(empty.m_hWnd, dc);
  EXPECT_EQ(empty.erased, 0) << "a full list erases nothing";
  empty.DestroyWindow();

  CountingList failing;
  failing.fail = true;
  EXPECT_FALSE(failing.CreateEx(0, "LISTBOX", "", WS_CHILD | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                                RECT{0, 0, 100, 100}, app.GetMainWnd(), 2));
}

}  // namespace
}  // namespace toolkittest
