// The forms print run's statement pages: the continuation statements of
// overflowing tables and the statement-area pages.
#include <algorithm>
#include <cstdio>

#include "foundation/zbsPtrArray.h"
#include "printing/device/status.h"
#include "printing/device/zflFormsPrintRun.h"
#include "printing/device/zflPrinterDevice.h"
#include "returnmodel/model/ztfForm.h"

// --- continuation statements ---------------------------------------------------------------

zbsStatus zflFormsPrintRun::PrintStatements(zbsObArray* forms, bool forward, std::uint16_t mode,
                                            std::uint16_t filter) {
  // Mode 2 keeps back one line more than mode 1 and uses header kind 1, the only kind for which
  // PrintHeader writes a footer.
  const std::int32_t reserve = mode == 2 ? 3 : 2;
  const zflStatementHeader header(mode == 2 ? 1 : 2);
  zflOverflowScanner scanner(forms, m_printer.get(), mode == 2 ? 1 : 0, filter);
  zflStatementLayout layout;
  zbsStatus status = scanner.Reset();
  if (status == 0) status = scanner.FindNext();
  if (status != 0) return status;
  // Forward printing makes one pass, placing page n and printing it straight away. An empty layout
  // after placement is the normal end, so a list without overflowing tables prints nothing and
  // returns the status unchanged.
  if (forward) {
    for (std::int32_t page = 0; status == 0; ++page) {
      status = PlaceStatementPage(page, reserve, scanner, layout);
      if (status != 0 || layout.IsEmpty()) break;
      status = PrintStatementPage(page, header, layout);
    }
    return status;
  }
  // Backward: count the pages, then rebuild the layout from the first table
  // before each page, last page first.
  std::int32_t pages = 0;
  for (;; ++pages) {
    status = PlaceStatementPage(pages, reserve, scanner, layout);
    if (status != 0) return status;
    if (layout.IsEmpty()) break;
  }
  // The scanner and layout only move forward, so each page is reached by replaying placement from
  // the first table. With 3 pages, page index 2 replays pages 0, 1 and 2, then index 1 replays two
  // pages and index 0 one.
  for (std::int32_t k = pages - 1; k >= 0 && status == 0; --k) {
    layout.Clear();
    status = scanner.Reset();
    if (status == 0) status = scanner.FindNext();
    for (std::int32_t i = 0; i <= k && status == 0; ++i) {
      status = PlaceStatementPage(i, reserve, scanner, layout);
      // The replay must reach every page that was counted. If the layout runs out early, the run
      // stops with an error instead of printing a page without pieces.
      if (status == 0 && layout.IsEmpty()) status = zfl::kPageTooShort;
    }
    if (status == 0) status = PrintStatementPage(k, header, layout);
  }
  return status;
}

// Makes the layout ready for one 0-based page, and leaves it empty when neither earlier placements
// nor the scanner have anything left. PrintStatements relies on that to stop, so pages must be
// asked for in rising order on the same scanner and layout.
zbsStatus zflFormsPrintRun::PlaceStatementPage(std::int32_t page, std::int32_t reserve, zflOverflowScanner& scanner,
                                               zflStatementLayout& layout) {
  layout.DropBefore(page);
  // Something already placed beyond this page means the page can take no further tables, so the
  // scanner stays where it is.
  if (layout.HasPlacementAfter(page)) return zbs::kOk;
  zbsStatus status = 0;
  // The loop does not look at the page again: it hands over tables until the scanner is exhausted
  // or a step fails. Later calls then mostly work from what the layout already holds.
  while (scanner.HasCurrent() && status == 0) {
    ztfForm* form = scanner.GetForm();
    // Form and overflow are taken before FindNext, which moves the scanner on to another table.
    const zflTableOverflow overflow = scanner.GetCurrent();
    status = scanner.FindNext();
    // Binding has to come after FindNext, because the scanner was given this same printer and may
    // bind it to another form. The geometry, total row and key read below all belong to the bound
    // layout.
    if (status == 0) status = m_printer->BindFormStatementLayout(form);
    zflFormPagePrinter::TableGeometry geometry;
    if (status == 0) status = m_printer->GetTableGeometry(overflow.table, &geometry);
    std::uint16_t total = 0;
    if (status == 0) status = m_printer->HasTotalRow(overflow.table, &total);
    if (status != 0) break;
    zflStatementTable table;
    table.form = form;
    table.band = overflow.band;
    table.table = overflow.table;
    table.key = m_printer->GetStrip().GetAreaKey();
    std::int32_t width = 0;
    GetGridSize(&width, &table.pageHeight);
    table.reserve = reserve;
    table.heading = geometry.heading;
    table.rowHeight = geometry.rowHeight;
    table.hasTotal = total != 0;
    table.firstStatementRow = overflow.firstStatementRow;
    table.rowCount = overflow.rowCount;
    status = layout.PlaceTable(table, page);
  }
  return status;
}

// Draws the placed pieces of one page. The device hands out the page in bands, and all pieces and
// the header are drawn again for each band until it reports done.
zbsStatus zflFormsPrintRun::PrintStatementPage(std::int32_t page, const zflStatementHeader& header,
                                               const zflStatementLayout& layout) {
  const std::vector<const zflStatementPlacement*> pieces = layout.OnPage(page);
  if (pieces.empty()) return zfl::kPageTooShort;
  zbsStatus status = StartPage(pieces.front()->form, true);
  if (status != 0) return status;
  std::int32_t gridWidth = 0, gridHeight = 0;
  GetGridSize(&gridWidth, &gridHeight);
  std::int32_t statementWidth = gridWidth;
  int done = 0;
  while (status == 0) {
    if (Cancelled()) return zfl::kPrintCancelled;
    zfdRect band;
    status = m_device->NextBand(&band.left, &band.top, &band.right, &band.bottom, &done);
    if (status != 0 || done) break;
    for (const zflStatementPlacement* piece : pieces) {
      if (status != 0) break;
      // Pieces on a page can come from different forms, and geometry, titles and artwork are read
      // from the bound one, so each piece binds its own form first.
      status = m_printer->BindFormStatementLayout(piece->form);
      zflFormPagePrinter::TableGeometry g;
      if (status == 0) status = m_printer->GetTableGeometry(piece->table, &g);
      if (status != 0) break;
      const std::int32_t keyWidth = m_printer->UnitsToColumns(piece->key.words[3]);
      // The statement is as wide as its key says, but no wider than the grid; a key width of zero
      // columns means the full grid. On an 80-column grid, key widths of 60, 100 and 0 give 60, 80
      // and 80.
      const std::int32_t w = keyWidth > 0 ? std::min(gridWidth, keyWidth) : gridWidth;
      statementWidth = w;
      // From here a piece uses fixed lines: rule at first, title at first + 1, subtitle at first +
      // 2, rule at first + 3, and the table heading from first + 4.
      const std::int32_t first = piece->firstLine;
      status = DrawGridRule(0, first, w, piece->continued ? 1 : 2);
      if (status == 0) status = DrawGridRule(0, first + 3, w, 1);
      zbsString title, subtitle;
      if (m_printer->GetTableTitle(piece->table, &title) == 0)
        (void)DrawGridText(title.GetText(), 0, first + 1, w, kStatementTitleStyle, 0);  // a title that fails is left out
      if (m_printer->GetTableSubtitle(&subtitle) == 0)
        (void)DrawGridText(subtitle.GetText(), 0, first + 2, w, kStatementSubtitleStyle, 0);  // likewise
      if (status == 0 && piece->totalRow != 0)
        status = DrawGridRule(0, piece->endLine - g.rowHeight - 1, g.widthColumns, 2);
      if (status == 0 && piece->continued)
        status = DrawGridText("Continued    ", w, first + 1, w, kStatementTitleStyle, 1);
      // The form's heading above the table's first row, then the rows'
      // artwork once for each row of the piece, then the values.
      const std::int32_t headingTop = first + 4;
      // The heading is the strip area directly above the first row: firstRowY 500 with 80 heading
      // units takes strip 420 to 500. Texts are drawn too, since rulesOnly is false.
      if (status == 0 && g.headingUnits > 0)
        status = m_printer->DrawRegion(zfdRect{g.left, g.firstRowY - g.headingUnits, g.left + g.width, g.firstRowY}, 0,
                                       m_printer->LineToDevice(headingTop), false);
      const std::int32_t rowsTop = headingTop + g.heading;
      // A row's artwork ends where its lines end.
      const std::int32_t artworkDrop =
          m_printer->LineToDevice(g.rowHeight) - g.cellHeight * m_device->GetFormResolutionY() /
                                                     std::max<std::int32_t>(1, m_printer->GetStrip().GetResolutionY());
      // Every row reuses the artwork of the table's first row, rules only, as the values follow
      // separately. If a row's lines take 200 device units and the cell 180, each copy is lowered
      // by 20 so that its bottom meets the row's end.
      for (std::int32_t i = 0; i < piece->rowCount && status == 0; ++i)
        status = m_printer->DrawRegion(zfdRect{g.left, g.firstRowY, g.left + g.width, g.firstRowY + g.cellHeight}, 0,
                                       m_printer->LineToDevice(rowsTop + i * g.rowHeight) + artworkDrop, true);
      // The total counts as one more row after the piece's own. With firstRow 12 and rowCount 5,
      // six rows are drawn and the total is row 17; a total row of 0 means there is none.
      const std::int32_t rows = piece->rowCount + (piece->totalRow != 0 ? 1 : 0);
      if (status == 0)
        status = m_printer->DrawStatementRows(g, piece->table, 0, m_printer->LineToDevice(rowsTop), piece->firstRow,
                                              rows, piece->tableFirstRow,
                                              piece->totalRow != 0 ? piece->firstRow + piece->rowCount : 0);
    }
    // The loop leaves the last piece's form bound, so the first piece's form is bound again for
    // the header. The header's width is still the one computed for the last piece.
    if (status == 0) status = m_printer->BindFormStatementLayout(pieces.front()->form);
    if (status == 0)
      status = PrintHeader(header, pieces.front()->form, page + 1, pieces.front()->pageHeight, statementWidth);
  }
  if (status == 0) status = m_device->EndPage();
  return status;
}

zbsStatus zflFormsPrintRun::PrintHeader(const zflStatementHeader& header, ztfForm* form, std::int32_t pageNumber,
                                        std::int32_t pageHeight, std::int32_t width) {
  zbsString value, footer;
  zbsStatus status = zflGetHeaderTexts(form, &value, &footer);
  if (status != 0) return status;
  status = DrawGridText(value.GetText(), 0, 0, width, kStatementTitleStyle, 0);
  char number[16];
  // The printed number is the header's page offset plus the 1-based page number, since the caller
  // passes page + 1.
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(header.GetPageOffset() + pageNumber));
  if (status == 0) status = DrawGridText(number, width, 0, 10, kStatementTitleStyle, 1);
  if (status == 0 && header.GetKind() == 1)
    status = DrawGridText(footer.GetText(), 0, pageHeight - 1, width, kStatementTitleStyle, 0);
  return status;
}

// --- statement-area pages ------------------------------------------------------------------

zbsStatus zflFormsPrintRun::FillAreaPage(zflAreaPageList* list, int* formIndex, std::uint16_t* areaIndex,
                                         std::int32_t* usableHeight) {
  // Collects the areas of one page, starting at the form and area the two indexes point to and
  // leaving them at the first area not yet taken. The caller must pass them back untouched to get
  // the next page; an empty list means no areas remain.
  list->Clear();
  std::int32_t line = 2;
  std::int32_t gap = 1;
  zflAreaKey pageKey;
  const int count = m_forms != nullptr ? m_forms->GetCount() : 0;
  // The area index returns to 0 only when the form changes, which lets a call resume in the middle
  // of a form.
  for (; *formIndex < count; ++*formIndex, *areaIndex = 0) {
    ztfForm* form = FormAt(m_forms, *formIndex);
    if (form == nullptr) continue;
    zbsStatus status = m_printer->BindFormStatementLayout(form);
    if (status == zfd::kNoBlock) continue;
    if (status != 0) return status;
    // A page holds only forms with equal area keys. The indexes stay on this form, so it opens the
    // next page.
    if (list->GetCount() != 0 && !(m_printer->GetStrip().GetAreaKey() == pageKey)) return zbs::kOk;
    for (; *areaIndex < m_printer->GetAreaCount(); ++*areaIndex) {
      std::int32_t units = 0;
      bool isArea = false;
      status = m_printer->GetArea(*areaIndex, &units, &isArea);
      if (status != 0) return status;
      if (!isArea) continue;
      bool content = false;
      status = m_printer->AreaHasContent(*areaIndex, &content);
      if (status != 0) return status;
      if (!content) continue;
      const std::int32_t height = m_printer->UnitsToLines(units);
      // The first area sets the page's key, usable height and gap, and is added without a fit
      // check. Usable height grows to the area's height if needed, so an area taller than the page
      // is still placed instead of being put off forever.
      if (list->GetCount() == 0) {
        pageKey = m_printer->GetStrip().GetAreaKey();
        std::int32_t width = 0, lines = 0;
        GetGridSize(&width, &lines);
        *usableHeight = std::max(lines - 2, height);
        gap = std::max<std::int32_t>(1, m_printer->UnitsToLines(10));
        // A page must hold at least five gaps: a gap of 3 lines needs 15 usable lines.
        if (5 * gap > *usableHeight) return zfl::kPageTooShort;
      } else if (line + height + gap > *usableHeight - 2) {
        return zbs::kOk;  // the page is full; this area starts the next
      }
      bool full = false;
      status = list->Add(form, *areaIndex, line, &full);
      if (status != 0) return status;
      line += height + 2 * gap;
      if (full) {
        // This area is already in the list and the return skips the loop's own increment; without
        // this step the next page would print it again.
        ++*areaIndex;
        return zbs::kOk;
      }
    }
  }
  return zbs::kOk;
}

zbsStatus zflFormsPrintRun::PrintAreaPages(bool forward) {
  zflAreaPageList list;
  std::int32_t usable = 0;
  int formIndex = 0;
  std::uint16_t area = 0;
  zbsStatus status = 0;
  std::int32_t pages = 0;
  const int count = m_forms != nullptr ? m_forms->GetCount() : 0;
  while (status == 0 && formIndex < count) {
    status = FillAreaPage(&list, &formIndex, &area, &usable);
    // An empty list is a normal end: the remaining forms had no areas with content, or the last
    // page filled up exactly on the final area.
    if (status != 0 || list.GetCount() == 0) break;
    ++pages;
    if (forward) status = PrintAreaPage(list, usable);
  }
  if (forward || status != 0) return status;
  // Backward printing knows the page count from the first pass and refills from the first form up
  // to page k, because FillAreaPage can only go forward.
  for (std::int32_t k = pages - 1; k >= 0 && status == 0; --k) {
    formIndex = 0;
    area = 0;
    for (std::int32_t i = 0; i <= k && status == 0; ++i) {
      status = FillAreaPage(&list, &formIndex, &area, &usable);
      if (status == 0 && list.GetCount() == 0) status = zfl::kPageTooShort;
    }
    if (status == 0) status = PrintAreaPage(list, usable);
  }
  return status;
}

zbsStatus zflFormsPrintRun::PrintAreaPage(const zflAreaPageList& list, std::int32_t usableHeight) {
  ztfForm* first = nullptr;
  std::uint16_t area = 0;
  std::int32_t line = 0;
  zbsStatus status = list.GetAt(0, &first, &area, &line);
  // The first area's form opens the page and also supplies the header and footer texts, whichever
  // other forms share the page.
  if (status == 0) status = StartPage(first, true);
  int done = 0;
  while (status == 0) {
    zfdRect band;
    status = m_device->NextBand(&band.left, &band.top, &band.right, &band.bottom, &done);
    if (status != 0 || done) break;
    std::int32_t width = 0, lines = 0;
    GetGridSize(&width, &lines);
    for (std::uint16_t i = 0; i < list.GetCount() && status == 0; ++i) {
      if (Cancelled()) return zfl::kPrintCancelled;
      ztfForm* form = nullptr;
      status = list.GetAt(i, &form, &area, &line);
      if (status == 0) status = m_printer->BindFormStatementLayout(form);
      // The title takes the area's own line and the area starts one below, matching the spacing
      // FillAreaPage allowed for.
      if (status == 0) status = m_printer->DrawArea(area, m_printer->LineToDevice(line + 1));
      zbsString title;
      if (status == 0) status = zflGetFormTitle(form, &title);
      if (status == 0) status = DrawGridText(title.GetText(), 0, line, 70, kAreaTextStyle, 0);
    }
    // The page header: the first form's header value and footer text.
    zbsString value, footer;
    if (status == 0) status = zflGetHeaderTexts(first, &value, &footer);
    if (status == 0) status = DrawGridText(value.GetText(), 0, 0, 70, kAreaTextStyle, 0);
    if (status == 0) status = DrawGridText(footer.GetText(), 0, usableHeight - 1, 70, kAreaTextStyle, 0);
  }
  if (status == 0) status = m_device->EndPage();
  return status;
}
