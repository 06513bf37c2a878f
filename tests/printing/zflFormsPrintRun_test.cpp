// The forms print run over a small library, read back from the PDF it
// writes: pages and orientation, the phases and their order, copies, the
// definition flags, continuation statements and statement-area pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <filesystem>

#include "calc/status.h"
#include "printing/device/status.h"
#include "printing/device/zflPrintGuard.h"
#include "printing/device/zflStatements.h"
#include "tests/printing/print_library.h"

namespace {

using printtest::PrintRunTest;

// The first line of each page's text: its title as printed.
std::vector<std::string> Firsts(const std::vector<PdfPage>& pages) {
  std::vector<std::string> out;
  for (const PdfPage& p : pages) {
    const std::size_t end = p.text.find('\n');
    out.push_back(p.text.substr(0, end));
  }
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(PrintRunTest, FormsPrintTheirPagesWithTheirValuesAndOrientation) {
  ztfForm* main = Make("MAIN");
  ASSERT_EQ(testsupport::StoreText(main, 1, 0, "Pat Doe"), 0);
  ztfForm* two = Make("TWO");
  ASSERT_EQ(testsupport::StoreNumber(two, 1, 0, 1234), 0);
  ASSERT_EQ(testsupport::StoreNumber(two, 2, 0, 5678), 0);
  const auto printed = Print({main, two});
  ASSERT_EQ(printed.status, 0) << zfl::StatusName(printed.status);
  ASSERT_EQ(printed.pages.size(), 3u);
  EXPECT_TRUE(Has(printed.pages[0], "Main form printed"));
  EXPECT_TRUE(Has(printed.pages[0], "Pat Doe"));
  // Page 1 of TWO is two bands; page 2 is landscape.
  EXPECT_TRUE(Has(printed.pages[1], "Two first page"));
  EXPECT_TRUE(Has(printed.pages[1], "Two first page lower band"));
  EXPECT_TRUE(Has(printed.pages[1], "1,234")) << printed.pages[1].text;
  EXPECT_FALSE(Has(printed.pages[1], "5,678"));
  EXPECT_TRUE(Has(printed.pages[2], "Two second page"));
  EXPECT_TRUE(Has(printed.pages[2], "5,678"));
  EXPECT_NEAR(printed.pages[1].width, 612, 0.5);
  EXPECT_NEAR(printed.pages[2].width, 792, 0.5);
  EXPECT_NEAR(printed.pages[2].height, 612, 0.5);
  // The main form's words lie where the page puts them: 50 units (0.5 in) in.
  for (const PdfWord& w : printed.pages[0].words)
    if (w.text == "Main") {
      EXPECT_NEAR(w.left, 36, 3);
    }
}

TEST_F(PrintRunTest, TablesOverflowOntoStatementsFromTheirLastFormLine) {
  ztfForm* exact = Make("LIST", 0);
  FillRows(exact, 6);  // as many rows as the form has lines: no statement
  ztfForm* main = Make("MAIN");
  ASSERT_EQ(testsupport::StoreText(main, 1, 0, "Pat Doe"), 0);
  auto printed = Print({exact, main});
  ASSERT_EQ(printed.status, 0) << zfl::StatusName(printed.status);
  EXPECT_EQ(printed.pages.size(), 2u);

  FillRows(exact, 7);  // one more: rows 6 and 7 go to a statement
  printed = Print({exact, main});
  ASSERT_EQ(printed.status, 0);
  ASSERT_EQ(printed.pages.size(), 3u);
  const PdfPage& statement = printed.pages[2];
  EXPECT_TRUE(Has(statement, "Payers of List")) << statement.text;
  EXPECT_TRUE(Has(statement, "Payer 6"));
  EXPECT_TRUE(Has(statement, "Payer 7"));
  EXPECT_FALSE(Has(statement, "Payer 5"));
  EXPECT_FALSE(Has(statement, "Continued"));
  // The header value is the main form's name; the total sums every row.
  EXPECT_TRUE(Has(statement, "Pat Doe"));
  EXPECT_TRUE(Has(statement, "Total")) << statement.text;
  EXPECT_TRUE(Has(statement, "2,800"));
  // The form itself shows rows 1-6 only.
  EXPECT_TRUE(Has(printed.pages[0], "Payer 1"));
  EXPECT_FALSE(Has(printed.pages[0], "Payer 7"));
}

TEST_F(PrintRunTest, DefinitionFlagsAndWholeTables) {
  ztfForm* unprinted = Make("NOPRINT");
  FillRows(unprinted, 2);  // within its lines, yet whole to the statement
  ztfForm* whole = Make("WHOLE");
  FillRows(whole, 3);      // named whole in block 4210
  ztfForm* follower = Make("FOLLOW");
  FillRows(follower, 8);
  ztfForm* main = Make("MAIN");
  const auto printed = Print({unprinted, whole, follower, main});
  ASSERT_EQ(printed.status, 0) << zfl::StatusName(printed.status);
  const std::vector<std::string> firsts = Firsts(printed.pages);
  ASSERT_EQ(printed.pages.size(), 5u) << ::testing::PrintToString(firsts);
  // No page of the unprinted form; the follower's statement right after it;
  // the other statements after every form.
  EXPECT_TRUE(Has(printed.pages[0], "Whole printed"));
  EXPECT_TRUE(Has(printed.pages[1], "Follower printed"));
  EXPECT_TRUE(Has(printed.pages[2], "Payers of Follower"));
  EXPECT_TRUE(Has(printed.pages[3], "Main form printed"));
  const PdfPage& rest = printed.pages[4];
  EXPECT_TRUE(Has(rest, "Payers of Unprinted"));
  EXPECT_TRUE(Has(rest, "Payers of Whole"));
  EXPECT_EQ(Count(rest.text, "Payer 1"), 2) << rest.text;  // both from row 1
  EXPECT_TRUE(Has(rest, "Payer 3"));
  for (const PdfPage& p : printed.pages) EXPECT_FALSE(Has(p, "Unprinted printed"));
}

TEST_F(PrintRunTest, BackwardOrderReversesEveryPageAndCopiesRepeatInOneDocument) {
  ztfForm* main = Make("MAIN");
  ztfForm* two = Make("TWO");
  ztfForm* list = Make("LIST");
  FillRows(list, 120);  // statements of more than one page
  ztfForm* areas = Make("AREAS");
  ASSERT_EQ(testsupport::StoreNumber(areas, 1, 0, 11), 0);
  auto forward = Print({main, two, list, areas});
  ASSERT_EQ(forward.status, 0) << zfl::StatusName(forward.status);
  auto backward = Print({main, two, list, areas}, false);
  ASSERT_EQ(backward.status, 0);
  ASSERT_EQ(forward.pages.size(), backward.pages.size());
  ASSERT_GE(forward.pages.size(), 8u);
  for (std::size_t i = 0; i < forward.pages.size(); ++i)
    EXPECT_EQ(forward.pages[i].text, backward.pages[forward.pages.size() - 1 - i].text) << i;
  // A table continued on a second statement page says so.
  int continued = 0;
  for (const PdfPage& p : forward.pages) continued += Has(p, "Continued") ? 1 : 0;
  EXPECT_GE(continued, 1);

  auto copies = Print({main, two, list, areas}, true, 3);
  ASSERT_EQ(copies.status, 0);
  ASSERT_EQ(copies.pages.size(), 3 * forward.pages.size());
  for (std::size_t i = 0; i < copies.pages.size(); ++i)
    EXPECT_EQ(copies.pages[i].text, forward.pages[i % forward.pages.size()].text) << i;
}

TEST_F(PrintRunTest, StatementAreasPrintTwentyToAPageWithoutEmptyOnesAndApartByKey) {
  ztfForm* areas = Make("AREAS");
  for (std::uint16_t v = 1; v <= 23; ++v)
    if (v != 5) {
      ASSERT_EQ(testsupport::StoreNumber(areas, v, 0, 1000 + v), 0);
    }
  ztfForm* narrow = Make("NARROW");
  ASSERT_EQ(testsupport::StoreNumber(narrow, 1, 0, 77), 0);
  const auto printed = Print({areas, narrow});
  ASSERT_EQ(printed.status, 0) << zfl::StatusName(printed.status);
  // The two forms' own pages, then 20 areas, the other 2, and the narrow
  // form's area on a page of its own.
  ASSERT_EQ(printed.pages.size(), 5u) << ::testing::PrintToString(Firsts(printed.pages));
  EXPECT_EQ(Count(printed.pages[2].text, "Statement of Areas AREAS"), 20);
  EXPECT_FALSE(Has(printed.pages[2], "1,005"));
  EXPECT_TRUE(Has(printed.pages[2], "1,021"));
  EXPECT_EQ(Count(printed.pages[3].text, "Statement of Areas AREAS"), 2);
  EXPECT_TRUE(Has(printed.pages[3], "1,023"));
  EXPECT_TRUE(Has(printed.pages[3], "Attach to your return"));
  EXPECT_TRUE(Has(printed.pages[4], "Areas NARROW"));
  EXPECT_FALSE(Has(printed.pages[4], "Areas AREAS"));
}

TEST_F(PrintRunTest, TablesOfStatementAreasPrintLastWithTheFooter) {
  ztfForm* form = Make("AREATAB");
  FillRows(form, 8);
  const auto printed = Print({form});
  ASSERT_EQ(printed.status, 0) << zfl::StatusName(printed.status);
  // The form, its area, and the area's table whole on a statement.
  ASSERT_EQ(printed.pages.size(), 3u) << ::testing::PrintToString(Firsts(printed.pages));
  EXPECT_TRUE(Has(printed.pages[0], "Area table printed"));
  EXPECT_TRUE(Has(printed.pages[1], "Statement of Area table"));
  const PdfPage& statement = printed.pages[2];
  EXPECT_TRUE(Has(statement, "Payers of Area table")) << statement.text;
  EXPECT_TRUE(Has(statement, "Payer 1"));
  EXPECT_TRUE(Has(statement, "Payer 8"));
  EXPECT_TRUE(Has(statement, "Attach to your return")) << statement.text;
  // Only statements of areas carry the footer.
  EXPECT_FALSE(Has(printed.pages[1], "Payers of Area table"));
}

// A device whose user cancels before the nth band.
class CancellingDevice : public zflPrinterDevice {
 public:
  int UserCancelled() override { return ++asked >= cancelAt ? 1 : 0; }
  int asked = 0;
  int cancelAt = 1000;
};

TEST_F(PrintRunTest, ACancelDropsTheDocumentAndASecondPrintIsRefused) {
  ztfForm* main = Make("MAIN");
  ztfForm* two = Make("TWO");
  CancellingDevice cancelling;
  cancelling.UsePrinterDC(&printer);
  cancelling.cancelAt = 2;  // after the first page's band
  EXPECT_EQ(printtest::PrintForms(&cancelling, {main, two}, printtest::Values("Cancelled run")), zfl::kPrintCancelled);
  // Aborted, never ended: no file.
  EXPECT_FALSE(std::filesystem::exists(printDir.path() + "/Cancelled run.pdf"));
  EXPECT_EQ(wsLastPrintedFile(printer.GetSafeHdc()), "");

  // A print request while a print runs is refused.
  {
    zflPrintingGuard printing;
    EXPECT_EQ(printtest::PrintForms(&cancelling, {main}, printtest::Values("Busy")), zfl::kPrintBusy);
  }
  cancelling.UsePrinterDC(nullptr);
  // Without a maker nothing prints.
  (void)zflSetFormListPrinterMaker(nullptr);
  EXPECT_EQ(printtest::PrintForms(&device, {main}, printtest::Values("Unprinted")), zcalc::kNotPrinted);
}

TEST(AreaPageList, HoldsTwentyAreasAndRefusesMore) {
  zflAreaPageList list;
  auto* form = reinterpret_cast<ztfForm*>(&list);  // never followed
  bool full = false;
  for (std::uint16_t i = 0; i < 20; ++i) {
    ASSERT_EQ(list.Add(form, i, 2 + 3 * i, &full), 0);
    EXPECT_EQ(full, i == 19);
  }
  EXPECT_EQ(list.Add(form, 20, 62, &full), zfl::kPageTooShort);
  EXPECT_EQ(list.Add(nullptr, 0, 2, &full), zfl::kPageTooShort);
  ztfForm* got = nullptr;
  std::uint16_t area = 0;
  std::int32_t line = 0;
  EXPECT_EQ(list.GetAt(19, &got, &area, &line), 0);
  EXPECT_EQ(line, 59);
  EXPECT_EQ(list.GetAt(20, &got, &area, &line), zfl::kPageTooShort);
}

// Placing tables on statement pages, worked by hand: a page of 66 lines,
// reserve 2 (63 lines of room below line 1), heading 1 line, rows 1 line.
struct Piece {
  std::int32_t page, firstLine, endLine;
  bool continued;
  std::int32_t firstRow, rows, totalRow;
};
struct PlaceCase {
  const char* name;
  std::int32_t height, reserve, heading, rowHeight;
  bool total;
  std::int32_t firstRow, rowCount;
  std::vector<Piece> pieces;
};

TEST(StatementLayout, PlacesPiecesAsWorkedByHand) {
  const PlaceCase cases[] = {
      {"two rows", 66, 2, 1, 1, false, 6, 7, {{0, 1, 8, false, 6, 2, 0}}},
      {"two rows and the total", 66, 2, 1, 1, true, 6, 7, {{0, 1, 10, false, 6, 2, 8}}},
      // 58 rows fill lines 6-63; the total goes alone under a continued heading.
      {"total alone", 66, 2, 1, 1, true, 1, 58, {{0, 1, 64, false, 1, 58, 0}, {1, 1, 8, true, 59, 0, 59}}},
      // With the footer's reserve of 3 one row less fits.
      {"footer reserve", 66, 3, 1, 1, false, 1, 58, {{0, 1, 63, false, 1, 57, 0}, {1, 1, 7, true, 58, 1, 0}}},
      // 300 rows, heading 2: 57 rows a page, 15 on the sixth.
      {"300 rows",
       66,
       2,
       2,
       1,
       false,
       1,
       300,
       {{0, 1, 64, false, 1, 57, 0},
        {1, 1, 64, true, 58, 57, 0},
        {2, 1, 64, true, 115, 57, 0},
        {3, 1, 64, true, 172, 57, 0},
        {4, 1, 64, true, 229, 57, 0},
        {5, 1, 22, true, 286, 15, 0}}},
      // Rows two lines high.
      {"tall rows", 66, 2, 1, 2, false, 1, 40, {{0, 1, 64, false, 1, 29, 0}, {1, 1, 28, true, 30, 11, 0}}},
  };
  for (const PlaceCase& c : cases) {
    zflStatementLayout layout;
    zflStatementTable t;
    t.pageHeight = c.height;
    t.reserve = c.reserve;
    t.heading = c.heading;
    t.rowHeight = c.rowHeight;
    t.hasTotal = c.total;
    t.firstStatementRow = c.firstRow;
    t.rowCount = c.rowCount;
    ASSERT_EQ(layout.PlaceTable(t, 0), 0) << c.name;
    const auto& all = layout.All();
    ASSERT_EQ(all.size(), c.pieces.size()) << c.name;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Piece& want = c.pieces[i];
      EXPECT_EQ(all[i].page, want.page) << c.name << " " << i;
      EXPECT_EQ(all[i].firstLine, want.firstLine) << c.name << " " << i;
      EXPECT_EQ(all[i].endLine, want.endLine) << c.name << " " << i;
      EXPECT_EQ(all[i].continued, want.continued) << c.name << " " << i;
      EXPECT_EQ(all[i].firstRow, want.firstRow) << c.name << " " << i;
      EXPECT_EQ(all[i].rowCount, want.rows) << c.name << " " << i;
      EXPECT_EQ(all[i].totalRow, want.totalRow) << c.name << " " << i;
    }
  }
}

TEST(StatementLayout, TablesShareAPageOnlyUnderTheSameKeyAndWhenAHeadingAndARowFit) {
  zflStatementTable a;
  a.pageHeight = 66;
  a.heading = 1;
  a.firstStatementRow = 6;
  a.rowCount = 7;  // lines 1-8
  zflStatementTable b = a;
  zflStatementLayout layout;
  ASSERT_EQ(layout.PlaceTable(a, 0), 0);
  ASSERT_EQ(layout.PlaceTable(b, 0), 0);
  EXPECT_EQ(layout.All()[1].page, 0);
  EXPECT_EQ(layout.All()[1].firstLine, 9);

  zflStatementTable other = a;
  other.key.words[3] = 800;
  ASSERT_EQ(layout.PlaceTable(other, 0), 0);
  EXPECT_EQ(layout.All()[2].page, 1);
  EXPECT_EQ(layout.All()[2].firstLine, 1);

  // A page whose rest holds the heading but not a row: the next page.
  zflStatementLayout tight;
  zflStatementTable big = a;
  big.firstStatementRow = 1;
  big.rowCount = 53;  // lines 1-59: 66 - 60 - 2 = 4 lines left, 6 needed
  ASSERT_EQ(tight.PlaceTable(big, 0), 0);
  ASSERT_EQ(tight.PlaceTable(b, 0), 0);
  EXPECT_EQ(tight.All()[1].page, 1);
  EXPECT_EQ(layout.HasPlacementAfter(0), true);
  layout.DropBefore(1);
  EXPECT_EQ(layout.All().size(), 1u);
}

TEST(StatementLayout, RefusesRowsWithoutHeightAndPagesTooShortForARow) {
  zflStatementLayout layout;
  zflStatementTable t;
  t.pageHeight = 66;
  t.heading = 1;
  t.rowCount = 300;
  t.rowHeight = 0;
  EXPECT_EQ(layout.PlaceTable(t, 0), zfl::kNoRows);
  t.rowHeight = -3;
  EXPECT_EQ(layout.PlaceTable(t, 0), zfl::kNoRows);
  // 10 - 2 - 1 = 7 lines of room; heading 1 + 4 + row 3 = 8 needed.
  t.pageHeight = 10;
  t.rowHeight = 3;
  EXPECT_EQ(layout.PlaceTable(t, 0), zfl::kPageTooShort);
  // A total that could never print alone is refused too.
  t.rowHeight = 2;
  t.hasTotal = true;
  EXPECT_EQ(layout.PlaceTable(t, 0), zfl::kPageTooShort);
  t.hasTotal = false;
  EXPECT_EQ(layout.PlaceTable(t, 0), 0);  // a row a page
  EXPECT_TRUE(layout.IsEmpty() == false);
}

}  // namespace
