// The forms print run: the document, its copies and phases, the forms'
// pages and the page printer that draws them.
#include "printing/device/zflFormsPrintRun.h"

#include <algorithm>
#include <cstring>

#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdLayoutBlock9125.h"
#include "formlib/zfdLayoutElements.h"
#include "foundation/alloc.h"
#include "foundation/zbsPtrArray.h"
#include "printing/device/status.h"
#include "printing/device/zflPrintGuard.h"
#include "printing/device/zflPrinterDevice.h"
#include "returnmodel/model/ztfForm.h"

// --- the page strip ------------------------------------------------------------------------

zbsStatus zflStatementAreaReader::Open(zfdFormDef* definition, std::uint16_t layout) {
  // Both lists are emptied first, so that a failed open leaves no bands or pages of the layout
  // read before.
  m_bands.clear();
  m_pages.clear();
  const zfdLayoutNumber number(layout);
  zfdLayoutBlock9125 header(definition, number);
  if (header.GetStatus() != 0) return header.GetStatus();
  if (!header.IsKind4()) return zfl::kBadStrip;
  m_key.words[0] = header.GetResolutionX();
  m_key.words[1] = header.GetResolutionY();
  m_key.words[2] = header.GetCoordWidth();
  m_key.words[3] = header.GetPageWidth();
  m_key.words[4] = header.GetFlag();
  // These two values say how many layout units make an inch. With a zero, positions on the strip
  // could not be turned into dots, lines or columns, so such a strip is refused.
  if (m_key.words[0] == 0 || m_key.words[1] == 0) return zfl::kBadStrip;
  zbsStatus status = header.Open();
  if (status != 0) return status;
  zfdSectionPairTable pairs;
  zfdFixedTable pages(false, false);
  status = header.BindBody(pairs);
  if (status == 0) status = header.BindSections(pages);
  if (status == 0) {
    // push_back can throw when memory runs out; inside zbs::Try the function still gets to the
    // Close below.
    status = zbs::Try([&] {
      // Bands that are not printed are kept too: a band's index in this list is also the record
      // number DrawBand asks block 9120 for, so leaving one out would shift those after it.
      for (std::uint16_t i = 0; i < pairs.GetCount(); ++i) {
        zfdSectionPairItem pair;
        pairs.BindElement(i, pair);
        m_bands.push_back({pair.GetHeight(), pair.GetKind()});
      }
      for (std::uint16_t i = 0; i < pages.GetCount(); ++i) {
        zfdLayoutElement2013 page;
        pages.BindElement(i, page);
        zflStripPage p;
        p.height = page.GetValue();
        // Either sign is enough for landscape: the page's flag, or the value 2 in its word 0.
        p.landscape = page.GetFlag() || page.GetWord(0) == 2;
        p.kind = page.GetWord(1);
        m_pages.push_back(p);
      }
    });
  }
  (void)header.Close();  // closing after a read loses nothing
  return status;
}

// --- the band walker -----------------------------------------------------------------------

zbsStatus zflPageBandWalker::FirstBand(std::uint16_t page, std::uint16_t* band, std::int32_t* top) {
  // Pages and printed bands are two divisions of the same strip, both measured from its top by
  // adding up heights. With pages of 660 and 660 and printed bands of 300, 360 and 400, page 2
  // runs from 660 to 1320; the bands start at 0, 300 and 660, so the third is the page's first
  // band.
  const auto& pages = m_strip.GetPages();
  if (page < 1 || page > pages.size()) return zfl::kPageOutside;
  m_pageStart = 0;
  for (std::uint16_t p = 1; p < page; ++p) m_pageStart += pages[p - 1].height;
  m_pageEnd = m_pageStart + pages[page - 1].height;
  m_nextStart = 0;
  m_index = 0;
  const auto& bands = m_strip.GetBands();
  for (; m_index < bands.size(); ++m_index) {
    if (bands[m_index].kind != kPrintedBand) continue;
    const std::int32_t end = m_nextStart + bands[m_index].height;
    // The band has to start exactly at the page's start and end within the page. When no band
    // does, the loop runs out and the page is reported as too short.
    if (m_nextStart == m_pageStart && end <= m_pageEnd) {
      *band = static_cast<std::uint16_t>(m_index);
      *top = m_nextStart;
      // m_nextStart and m_index are left just behind the band found. NextBand goes on from there,
      // so it may be called only after FirstBand has succeeded.
      m_nextStart = end;
      ++m_index;
      return zbs::kOk;
    }
    m_nextStart = end;
  }
  return zfl::kPageTooShort;
}

// Goes on from where the last call stopped. Bands of other kinds are passed over without adding
// their height, as in FirstBand and BandTop; the three must agree, or tops and page limits would
// drift apart.
bool zflPageBandWalker::NextBand(std::uint16_t* band, std::int32_t* top) {
  const auto& bands = m_strip.GetBands();
  for (; m_index < bands.size(); ++m_index) {
    if (bands[m_index].kind != kPrintedBand) continue;
    const std::int32_t end = m_nextStart + bands[m_index].height;
    // A band that would cross the page's end stops the walk without moving it, so a further call
    // answers false again.
    if (end > m_pageEnd) return false;
    *band = static_cast<std::uint16_t>(m_index);
    *top = m_nextStart;
    m_nextStart = end;
    ++m_index;
    return true;
  }
  return false;
}

bool zflPageBandWalker::IsLandscape(std::uint16_t page) const {
  const auto& pages = m_strip.GetPages();
  return page >= 1 && page <= pages.size() && pages[page - 1].landscape;
}

// --- the page printer ----------------------------------------------------------------------

namespace {
constexpr std::int32_t kGridColumns = 10;  // statement grid columns an inch
constexpr std::int32_t kGridLines = 6;     // and lines an inch

// Rounds up for values that are not negative: 720 by 300 gives 3. A divisor of zero or less gives
// 0 instead of a division fault.
std::int32_t CeilDiv(std::int32_t a, std::int32_t b) { return b > 0 ? (a + b - 1) / b : 0; }
}  // namespace

zflFormPagePrinter::zflFormPagePrinter(zflPrinterDevice* device) : m_device(device) {
  zbsStatus status = 0;
  (void)SetPageMapper(&status, device);  // nothing bound yet: nothing to fail
}

// Binding the same form and layout again costs nothing, so callers can bind before each page.
// m_bound is cleared before the work and set only at the end; a bind that fails half way is
// therefore not taken for a finished one next time.
zbsStatus zflFormPagePrinter::Bind(ztfForm* form, std::uint16_t layout) {
  if (form == nullptr || form->GetDefinition() == nullptr) return zbs::kNotFound;
  if (m_bound == form && m_boundLayout == layout) return zbs::kOk;
  m_bound = nullptr;
  zbsStatus status = m_strip.Open(form->GetDefinition(), layout);
  if (status != 0) return status == zfd::kNoData ? zfd::kNoBlock : status;
  status = Attach(form, layout, layout);
  if (status != 0) return status;
  m_bound = form;
  m_boundLayout = layout;
  return zbs::kOk;
}

zbsStatus zflFormPagePrinter::BindFormPageLayout(ztfForm* form) { return Bind(form, kPageLayout); }

zbsStatus zflFormPagePrinter::BindFormStatementLayout(ztfForm* form) {
  // The layout block is opened here only to see whether the definition has a statement layout; a
  // form without one falls back on its page layout.
  if (form == nullptr || form->GetDefinition() == nullptr) return zbs::kNotFound;
  zfdLayoutBlock9125 statement(form->GetDefinition(), zfdLayoutNumber(kStatementLayout));
  return Bind(form, statement.GetStatus() == 0 ? kStatementLayout : kPageLayout);
}

// The answer is in the form SetPortrait takes: 1 for portrait, 0 for landscape. A page number
// outside the strip counts as portrait.
int zflFormPagePrinter::GetPageOrientation(std::uint16_t page) const {
  zflPageBandWalker walker(m_strip);
  return walker.IsLandscape(page) ? 0 : 1;
}

std::int32_t zflFormPagePrinter::LineToDevice(std::int32_t line) const {
  return line * m_device->GetFormResolutionY() / kGridLines;
}
std::int32_t zflFormPagePrinter::ColumnToDevice(std::int32_t column) const {
  return column * m_device->GetFormResolutionX() / kGridColumns;
}
// Rounds up, so that a row gets at least the lines its height needs: at 300 units an inch, 120
// units are 2.4 lines and become 3.
std::int32_t zflFormPagePrinter::UnitsToLines(std::int32_t units) const {
  return CeilDiv(units * kGridLines, m_strip.GetResolutionY());
}
// Rounds down, unlike the line count: 440 units at 300 an inch are 14.67 columns and become 14.
std::int32_t zflFormPagePrinter::UnitsToColumns(std::int32_t units) const {
  return units * kGridColumns / std::max<std::int32_t>(1, m_strip.GetResolutionX());
}

// Sets scale and origin so that the strip point (x, y), in layout units, falls on the device point
// (deviceX, deviceY), in dots. Drawing with strip coordinates is right only after this call. For a
// 600-dot printer and 300 units an inch, the resolution set is 600 * 600 / 300 = 1200; divided by
// the form resolution of 600 that makes 2 dots a unit.
zbsStatus zflFormPagePrinter::PlaceStrip(std::int32_t x, std::int32_t y, std::int32_t deviceX, std::int32_t deviceY) {
  // The mapper scales by (its device resolution / the device's form
  // resolution); the layout's units must become printer dots.
  std::uint16_t dpiX = 0, dpiY = 0;
  zbsStatus status = m_device->GetFormResolution(&dpiX, &dpiY);
  if (status != 0) return status;
  const std::uint32_t rx = std::max<std::uint16_t>(1, m_strip.GetResolutionX());
  const std::uint32_t ry = std::max<std::uint16_t>(1, m_strip.GetResolutionY());
  status = m_device->SetDeviceResolution(static_cast<std::uint16_t>(std::min<std::uint32_t>(0xFFFF, dpiX * dpiX / rx)),
                                         static_cast<std::uint16_t>(std::min<std::uint32_t>(0xFFFF, dpiY * dpiY / ry)));
  if (status != 0) return status;
  // The device distance is turned back into layout units and taken off. With x = 0, deviceX =
  // -150, 300 units and 600 dots an inch, the origin becomes 75: the unit 75 lies at the device's
  // corner, and unit 0 lies 150 dots before it.
  const std::int32_t ox = x - deviceX * static_cast<std::int32_t>(rx) / dpiX;
  const std::int32_t oy = y - deviceY * static_cast<std::int32_t>(ry) / dpiY;
  status = m_device->SetViewExtent(static_cast<std::int16_t>(ox), static_cast<std::int16_t>(oy));
  SetVisibleRect({-32000, -32000, 32000, 32000}, 1, 0);
  return status;
}

// Adds the heights of the printed bands before this one, which gives the same strip position the
// band walker finds for it.
std::int32_t zflFormPagePrinter::BandTop(std::uint16_t band) const {
  std::int32_t top = 0;
  const auto& bands = m_strip.GetBands();
  for (std::uint16_t i = 0; i < band && i < bands.size(); ++i)
    if (bands[i].kind == kPrintedBand) top += bands[i].height;
  return top;
}

// stripTop is the band's top in strip units, so PlaceStrip must have been called before. With
// rulesOnly just the boxes and the four line parts are drawn; otherwise the whole section is.
zbsStatus zflFormPagePrinter::DrawBand(std::uint16_t band, std::int32_t stripTop, bool rulesOnly) {
  zfdLayoutBlock9120 sections(GetFormDefinition(), zfdLayoutNumber(GetLayoutNumber()));
  zbsStatus status = sections.Open();
  if (status != 0) return status;
  zfdIndexedLayoutEntry entry(GetCoordWidth());
  sections.GetRecord(band, entry);
  if (!entry.IsBound()) {
    status = zbs::kCorrupt;
  } else if (rulesOnly) {
    status = DrawBoxes(entry, stripTop);
    for (int part = 0; part < 4 && status == 0; ++part) status = DrawLines(part, entry, stripTop);
  } else {
    status = DrawSection(entry, stripTop, true);
  }
  (void)sections.Close();  // closing after a read loses nothing
  // Callers stop at a status other than 0, so the results that zfdIsDrawn counts as drawn are
  // turned into kOk here.
  return zfdIsDrawn(status) ? zbs::kOk : status;
}

// The rectangle is not used: the whole page is drawn for each device band that PrintForm passes.
zbsStatus zflFormPagePrinter::DrawPage(std::uint16_t page, const zfdRect&) {
  zflPageBandWalker walker(m_strip);
  std::uint16_t band = 0;
  std::int32_t top = 0;
  zbsStatus status = walker.FirstBand(page, &band, &top);
  if (status != 0) return status;
  // The paper's corner is the strip's page start; the device draws from
  // the printable area's corner.
  std::int16_t offsetX = 0, offsetY = 0;
  status = m_device->GetPrintableOffset(&offsetX, &offsetY);
  if (status == 0) status = PlaceStrip(0, walker.GetPageStart(), -offsetX, -offsetY);
  // FirstBand has already delivered the first band, so it is drawn before NextBand is asked. A
  // failure of the placing above skips the drawing and ends the loop.
  do {
    if (status == 0) status = DrawBand(band, top, false);
  } while (status == 0 && walker.NextBand(&band, &top));
  return status;
}

zbsStatus zflFormPagePrinter::GetArea(std::uint16_t index, std::int32_t* height, bool* isArea) const {
  const auto& bands = m_strip.GetBands();
  if (index >= bands.size()) return zfl::kPageOutside;
  *height = bands[index].height;
  *isArea = bands[index].kind == kStatementAreaBand;
  return zbs::kOk;
}

// Looks for a filled field in one band: each field is traced to the band it is placed in, by
// itself or through its table, and the search ends at the first entry whose flag bit 0 is set.
// Form and definition stay locked during the search and are unlocked in reverse order.
zbsStatus zflFormPagePrinter::AreaHasContent(std::uint16_t index, bool* content) {
  *content = false;
  ztfForm* form = GetForm();
  zfdFormDef* definition = GetFormDefinition();
  if (form == nullptr || definition == nullptr) return zbs::kNotFound;
  zbsStatus status = form->Lock();
  if (status != 0) return status;
  status = definition->Lock(0);
  if (status != 0) {
    (void)form->Unlock();  // the lock taken above is held
    return status;
  }
  zfdLayoutBlock9105 places(definition, zfdLayoutNumber(GetLayoutNumber()));
  zfdLayoutBlock9110 tables(definition, zfdLayoutNumber(GetLayoutNumber()));
  status = places.Open();
  if (status == 0) status = tables.Open();
  for (std::uint16_t field = 1; status == 0 && !*content && field <= definition->GetFieldCount(); ++field) {
    const zfdFieldRecordView record = definition->GetFieldView(field);
    if (!record.IsPresent() || record.GetDisplayKind() == 23) continue;
    const std::uint16_t table = definition->FindTableOfField(field);
    // -1 stands for a field without a place; it cannot equal an index, which is unsigned, so such
    // fields are passed over below.
    std::int32_t section = -1;
    if (table == 0) {
      zfdSortedEntry place(GetCoordWidth());
      places.GetElement(field, place);
      if (place.IsBound()) section = place.GetExtra();
    } else {
      // A table is placed through one field. The table that this field's key leads to is compared
      // with the table wanted, and the record's section is then the band of all the table's
      // columns.
      for (std::uint16_t i = 0; i < tables.GetRecordCount(); ++i) {
        zfdSortedEntry2008 place(GetCoordWidth());
        tables.BindElement(i, place);
        const zfdFieldRecordView own = place.IsBound() ? definition->GetFieldView(place.GetField()) : zfdFieldRecordView();
        zbsId8 key;
        if (own.IsPresent()) key.SetBytes(own.GetKeyBytes());
        if (own.IsPresent() && definition->FindTableOfKey(key) == table) section = place.GetSection();
      }
    }
    if (section != index) continue;
    // A field outside tables is looked up once, as row 0. A table's rows count from 1, so a table
    // with no rows gives first 1 and last 0 and the loop does not run.
    std::uint16_t first = 0, last = 0;
    if (table != 0) {
      if (record.IsHiddenColumnKind()) continue;  // kinds 1 and 2 count only outside tables
      zbsStatus rowStatus = 0;
      first = 1;
      last = form->GetRowCount(&rowStatus, table, 0);
    }
    // The counter is wider than last, so it can pass 65535 and the loop ends even at the greatest
    // row count.
    for (std::uint32_t row = first; row <= last && !*content; ++row) {
      zbsStatus fieldStatus = 0;
      const ztfField* entry = form->GetField(&fieldStatus, field, static_cast<std::uint16_t>(row), false);
      if (entry != nullptr && (entry->GetFlags() & 1) != 0) *content = true;
    }
  }
  (void)tables.Close();         // closing after a read loses nothing
  (void)places.Close();         // closing after a read loses nothing
  (void)definition->Unlock();   // the lock taken above is held
  (void)form->Unlock();         // the lock taken above is held
  // A layout that lacks one of the two blocks is no failure: the search did not run and *content
  // is still false.
  return status == zfd::kNoBlock ? zbs::kOk : status;
}

// The band is treated as if it stood at the top of the strip, so its real strip position does not
// matter and it can be put at a device height of the caller's choice.
zbsStatus zflFormPagePrinter::DrawArea(std::uint16_t index, std::int32_t deviceTop) {
  zbsStatus status = PlaceStrip(0, 0, 0, deviceTop);
  if (status == 0) status = DrawBand(index, 0, false);
  return status;
}

// Finds the layout record of the table and measures it both in layout units, for DrawRegion, and
// in grid lines and columns, for dividing pages. On failure g may hold just its defaults, so the
// status has to be checked before use.
zbsStatus zflFormPagePrinter::GetTableGeometry(std::uint16_t table, TableGeometry* g) {
  *g = TableGeometry();
  zfdFormDef* definition = GetFormDefinition();
  if (definition == nullptr) return zbs::kNotFound;
  zbsStatus status = definition->Lock(0);
  if (status != 0) return status;
  zfdLayoutBlock9110 tables(definition, zfdLayoutNumber(GetLayoutNumber()));
  status = tables.Open();
  bool found = false;
  zfdSortedEntry2008 place(GetCoordWidth());
  // found is tested before the next record is bound, so place still refers to the matching record
  // after the loop.
  for (std::uint16_t i = 0; status == 0 && i < tables.GetRecordCount() && !found; ++i) {
    tables.BindElement(i, place);
    const zfdFieldRecordView own = place.IsBound() ? definition->GetFieldView(place.GetField()) : zfdFieldRecordView();
    zbsId8 key;
    if (own.IsPresent()) key.SetBytes(own.GetKeyBytes());
    found = own.IsPresent() && definition->FindTableOfKey(key) == table;
  }
  if (status == 0 && !found) status = zfl::kNoTableEntry;
  if (status == 0) {
    g->field = place.GetField();
    g->band = place.GetSection();
    g->left = place.GetX();
    // The record's Y counts from the top of its band; adding the band's top makes it a strip
    // position.
    g->firstRowY = place.GetY() + BandTop(g->band);
    g->width = place.GetExtentX();
    std::int32_t cellWidth = 0;
    // Without a cell size the height is 0, and with it the row height and the heading; a caller
    // that divides by the row height must test for that.
    if (GetCellSize(place.GetField(), &cellWidth, &g->cellHeight) != 0) g->cellHeight = 0;
    // The heading: the column headings above the first row, two rows high
    // or the band's part above the table when that is less.
    g->headingUnits = std::min<std::int32_t>(place.GetY(), 2 * g->cellHeight);
    // With cells 50 units high, a table 80 units below the band's top and 300 units an inch, the
    // heading is min(80, 100) = 80 units, or 2 lines, and a row is 1 line.
    g->rowHeight = UnitsToLines(g->cellHeight);
    g->heading = UnitsToLines(g->headingUnits);
    g->widthColumns = UnitsToColumns(g->width);
  }
  (void)tables.Close();        // closing after a read loses nothing
  (void)definition->Unlock();  // the lock taken above is held
  return status;
}

zbsStatus zflFormPagePrinter::GetTableTitle(std::uint16_t table, zbsString* title) {
  title->Empty();
  TableGeometry g;
  zbsStatus status = GetTableGeometry(table, &g);
  // GetTableGeometry has failed already when there is no definition, so the pointer needs no test
  // of its own here.
  if (status == 0) status = GetFormDefinition()->GetFieldLabel(g.field, *title);
  return status;
}

zbsStatus zflFormPagePrinter::GetTableSubtitle(zbsString* subtitle) {
  subtitle->Empty();
  if (GetForm() == nullptr) return zbs::kNotFound;
  GetForm()->GetTitleWithDescription(*subtitle, false);
  return zbs::kOk;
}

// Copies a part of the strip, given in layout units, to a device position. Bands are drawn whole
// and the clipping cuts off what lies outside the region.
zbsStatus zflFormPagePrinter::DrawRegion(const zfdRect& region, std::int32_t deviceLeft, std::int32_t deviceTop,
                                         bool rulesOnly) {
  zbsStatus status = PlaceStrip(region.left, region.top, deviceLeft, deviceTop);
  if (status != 0) return status;
  m_device->SetView(region.left, region.top, region.Width(), region.Height());
  m_device->SetClipping(true);
  // Every band that meets the region.
  const auto& bands = m_strip.GetBands();
  std::int32_t top = 0;
  for (std::uint16_t b = 0; b < bands.size() && status == 0; ++b) {
    if (bands[b].kind != kPrintedBand) continue;
    // A band that only touches the region's edge is left out: for a region from 100 to 200, a band
    // from 0 to 100 is not drawn and one from 100 to 250 is.
    if (top < region.bottom && top + bands[b].height > region.top) status = DrawBand(b, top, rulesOnly);
    top += bands[b].height;
  }
  // Reached after a failed band as well, so that the clipping does not stay on for later drawing.
  m_device->SetClipping(false);
  return status;
}

// Draws the values of rows firstRow to firstRow + rows - 1 in line-grid positions, column by
// column. The row whose number is totalRow shows sums instead of entries; a totalRow outside that
// range draws no totals.
zbsStatus zflFormPagePrinter::DrawStatementRows(const TableGeometry& g, std::uint16_t table, std::int32_t deviceLeft,
                                                std::int32_t deviceTop, std::int32_t firstRow, std::int32_t rows,
                                                std::int32_t, std::int32_t totalRow) {
  ztfForm* form = GetForm();
  zfdFormDef* definition = GetFormDefinition();
  if (form == nullptr || definition == nullptr) return zbs::kNotFound;
  zbsStatus status = definition->Lock(0);
  if (status != 0) return status;
  const zfdTableRecordView record = definition->GetTableView(table);
  std::uint16_t firstColumn = record.IsPresent() ? record.GetFirstColumn() : 1;
  std::uint16_t lastColumn = record.GetLastColumn();
  zbsStatus rowStatus = 0;
  const std::uint16_t rowCount = form->GetRowCount(&rowStatus, table, 0);
  zfdLayoutBlock9105 places(definition, zfdLayoutNumber(GetLayoutNumber()));
  status = places.Open();
  std::uint16_t dpiX = 0, dpiY = 0;
  if (status == 0) status = m_device->GetFormResolution(&dpiX, &dpiY);
  const std::int32_t rx = std::max<std::uint16_t>(1, m_strip.GetResolutionX());
  const std::int32_t rowDevice = LineToDevice(g.rowHeight);
  std::int32_t totalsLeft = -1;
  // The number is 16 bits wide: after column 65535 it wraps to 0, and the test for 0 ends the
  // loop.
  for (std::uint16_t column = firstColumn; status == 0 && column <= lastColumn && column != 0; ++column) {
    const zfdFieldRecordView columnRecord = definition->GetFieldView(column);
    if (!columnRecord.IsPresent() || columnRecord.IsHiddenColumnKind()) continue;
    zfdSortedEntry place(GetCoordWidth());
    places.GetElement(column, place);
    if (!place.IsBound()) continue;
    const bool totals = columnRecord.HasStatementTotal();
    const std::int32_t left = deviceLeft + place.GetLeft() * dpiX / rx;
    const std::int32_t right = deviceLeft + place.GetRight() * dpiX / rx;
    for (std::int32_t i = 0; i < rows && status == 0; ++i) {
      const std::int32_t row = firstRow + i;
      zbsString text;
      bool number = false;
      if (row == totalRow) {
        if (!totals) continue;
        // The sum covers all rows of the table, not just the ones drawn by this call, so the total
        // is right on a table spread over several pages. The cell belongs to this code and has to
        // be freed.
        if (zfdValueCell* sum = SumColumn(column, 1, rowCount)) {
          (void)sum->FormatText(text, 1, 0);  // display text: on failure it stays shorter
          number = true;
          FreeValueCell(sum);
        }
        // Keeps the leftmost edge of the totalled columns, where the label below may end; -1 means
        // that none has been met yet.
        totalsLeft = totalsLeft < 0 ? left : std::min(totalsLeft, left);
      } else {
        zbsStatus fieldStatus = 0;
        const ztfField* entry = form->GetField(&fieldStatus, column, static_cast<std::uint16_t>(row), false);
        // An entry without flag bit 0 counts as empty: it prints nothing, or a zero where the
        // column asks for one.
        if (entry != nullptr && (entry->GetFlags() & 1) != 0) {
          (void)entry->GetValue().FormatText(text, 1, 0);  // display text: on failure it stays shorter
          const std::uint8_t type = entry->GetValue().GetType();
          number = type == zfd::kTypeInteger || type == zfd::kTypeMoney || type == zfd::kTypeWhole ||
                   type == zfd::kTypeSmallInt;
        } else if (columnRecord.ShowsZero()) {
          (void)text.SetText("0");  // a short text on failure
          number = true;
        }
      }
      const std::int32_t top = deviceTop + i * rowDevice;
      if (text.GetLength() != 0) {
        zflTextRun run{kFieldTextStyle, static_cast<std::uint16_t>(text.GetLength()), text.GetText()};
        const zbsStatus drawn =
            m_device->DrawLeaderText(zfdRect{left, top, right, top + rowDevice}, &run, 1, number ? 1 : 0, 0, 0, true);
        if (!zfdIsDrawn(drawn)) status = drawn;
      }
      if (row == totalRow && totals) {
        // A total is closed by a double rule, also when its text is empty. The gap is twice the
        // thick line but at least 2 dots, so the two rules do not run together.
        const std::int32_t gap = std::max<std::int32_t>(2, m_device->GetThickLine() * 2);
        status = m_device->DrawHorizontalRule(left, top + rowDevice, right - left, 1, 0, 0);
        if (status == 0) status = m_device->DrawHorizontalRule(left, top + rowDevice + gap, right - left, 1, 0, 0);
      }
    }
  }
  // The total row's label, from the table's left edge to the first total.
  if (status == 0 && totalRow >= firstRow && totalRow < firstRow + rows) {
    const std::int32_t top = deviceTop + (totalRow - firstRow) * rowDevice;
    // The label gets at least 32 columns, 3.2 inches, even when no column has a total and
    // totalsLeft is still -1.
    const std::int32_t right = std::max(totalsLeft, deviceLeft + ColumnToDevice(32));
    zbsString label;
    std::uint16_t code = 0;
    // The set's total label (the heading with the flag set); the heading
    // without it is the one a form's continued last line shows.
    if (GetHeadingText(g.field, 1, label, &code) != 0 || label.GetLength() == 0) (void)label.SetText("Total");  // a short text on failure
    zflTextRun run{kTotalLabelStyle, static_cast<std::uint16_t>(label.GetLength()), label.GetText()};
    const zbsStatus drawn = m_device->DrawLeaderText(zfdRect{deviceLeft, top, right, top + rowDevice}, &run, 1, 0, 0, 0, true);
    if (!zfdIsDrawn(drawn)) status = drawn;
  }
  (void)places.Close();        // closing after a read loses nothing
  (void)definition->Unlock();  // the lock taken above is held
  return status;
}

// --- the run -------------------------------------------------------------------------------

namespace {
bool DefinitionHas(ztfForm* form, std::int32_t flag) {
  return form != nullptr && form->GetDefinition() != nullptr && (form->GetDefinition()->GetFlags() & flag) != 0;
}
}  // namespace

// The whole print happens in this constructor: when it returns, the document has been ended or
// dropped and result->status holds the outcome. The object keeps no work for later.
zflFormsPrintRun::zflFormsPrintRun(zflPrintResult* result, zbsObArray* forms, zflPrinterDevice* device,
                                   const zflPrintValues& values, const zflStatementSettings& settings)
    : m_forms(forms), m_device(device), m_settings(settings) {
  zbsStatus status = device != nullptr ? zbs::kOk : zbs::kNotFound;
  if (status == 0) m_printer = zbs::New<zflFormPagePrinter>(&status, device);
  if (status != 0) {
    result->status = status;
    return;
  }
  // Marks a print as running until the constructor ends; the installed maker asks for this mark
  // and refuses a second print.
  zflPrintingGuard printing;
  // Cleared before the document starts, because a cancel left from an earlier print would stop
  // this one at its first page.
  zflSetPrintCancelled(false);
  status = device->StartDoc(values.title.c_str());
  if (status != 0) {
    result->status = status;
    return;
  }
  // A copy count of zero or less still prints once. Each copy is a full pass over the phases, so
  // copies come out one after another, not page by page.
  const int copies = std::max<int>(1, values.copyCount);
  for (int copy = 0; copy < copies && status == 0; ++copy)
    status = PrintCopy(values.earlySteps != 0, values.lateSteps != 0, values.orderFlag != 0);
  // A document that failed or was cancelled is dropped, never ended.
  if (status != 0)
    (void)device->AbortDoc();  // the failure is what the result reports
  else
    status = device->EndDoc();
  result->status = status;
}

zflFormsPrintRun::~zflFormsPrintRun() = default;

// A cancel can come from the device or through the program-wide flag; either one is enough.
bool zflFormsPrintRun::Cancelled() const { return m_device->UserCancelled() != 0 || zflIsPrintCancelled(); }

// Null for a missing list and for an item that is not a form; PrintForms skips such items.
ztfForm* zflFormsPrintRun::FormAt(zbsObArray* forms, int index) const {
  zbsObject* item = forms != nullptr ? forms->GetAt(index) : nullptr;
  return item != nullptr ? ztfForm::AsForm(item) : nullptr;
}

zbsStatus zflFormsPrintRun::PrintCopy(bool printForms, bool printExtras, bool forward) {
  zbsStatus status = 0;
  for (int step = 0; step < 4 && status == 0; ++step) {
    // Forward runs the phases 1, 2, 3, 4 and backward 4, 3, 2, 1. The flag is handed down as well,
    // so that the order inside a phase turns round with it.
    const int phase = forward ? step + 1 : 4 - step;
    switch (phase) {
      case 1:
        if (printForms) status = PrintForms(forward);
        break;
      case 2:
        if (printForms) status = PrintStatements(m_forms, forward, 1, 2);
        break;
      case 3:
        if (printExtras) status = PrintAreaPages(forward);
        break;
      default:
        if (printExtras) status = PrintStatements(m_forms, forward, 2, 0);
        break;
    }
  }
  return status;
}

// Each form is printed together with the statements that follow it, if its definition asks for
// them. Backward, both the list and the order within a form are reversed.
zbsStatus zflFormsPrintRun::PrintForms(bool forward) {
  const int count = m_forms != nullptr ? m_forms->GetCount() : 0;
  zbsStatus status = 0;
  for (int i = 0; i < count && status == 0; ++i) {
    ztfForm* form = FormAt(m_forms, forward ? i : count - 1 - i);
    if (form == nullptr) continue;
    for (int step = 0; step < 2 && status == 0; ++step) {
      // True for step 0 when going forward and for step 1 when going backward: the form comes
      // before its statements in the first case and after them in the second.
      if ((step == 0) == forward) {
        status = PrintForm(form, forward);
      } else if (DefinitionHas(form, kStatementsFollow)) {
        zbsObArray one;
        status = one.Append(form);
        if (status == 0) status = PrintStatements(&one, forward, 1, 0);
        while (one.GetCount() != 0) (void)one.RemoveLast();  // the list does not own the form
      }
    }
  }
  return status;
}

// A form marked as not printed succeeds with no page, so the run goes on and its statements can
// still be printed by PrintForms.
zbsStatus zflFormsPrintRun::PrintForm(ztfForm* form, bool forward) {
  if (DefinitionHas(form, kFormNotPrinted)) return zbs::kOk;
  zbsStatus status = m_printer->BindFormPageLayout(form);
  if (status != 0) return status;
  const std::uint16_t count = m_printer->GetPageCount();
  for (std::uint16_t p = 1; p <= count && status == 0; ++p) {
    // Backward, a form of 3 pages gives 3, 2, 1; page numbers start at 1 as the band walker
    // expects.
    const std::uint16_t page = forward ? p : static_cast<std::uint16_t>(count - p + 1);
    // Pages of one form can differ in orientation, so it is set for each page and before StartPage
    // opens it.
    m_device->SetPortrait(m_printer->GetPageOrientation(page));
    status = m_device->StartPage();
    int done = 0;
    // The device hands out the page in bands and sets done when none is left; the page is drawn
    // once for each band. The cancel is tested before each band. A cancelled or failed page is not
    // ended, and the constructor then drops the document.
    while (status == 0) {
      if (Cancelled()) {
        status = zfl::kPrintCancelled;
        break;
      }
      zfdRect band;
      status = m_device->NextBand(&band.left, &band.top, &band.right, &band.bottom, &done);
      if (status != 0 || done) break;
      status = m_printer->DrawPage(page, band);
    }
    if (status == 0) status = m_device->EndPage();
  }
  return status;
}

// Measures the printable area in whole grid cells and rounds down, so a cut-off column or line is
// not counted: 4830 dots at 600 an inch give 80 columns.
void zflFormsPrintRun::GetGridSize(std::int32_t* width, std::int32_t* height) const {
  std::int16_t w = 0, h = 0;
  (void)m_device->GetPrintableSize(&w, &h);  // no device: an empty grid
  const std::int32_t dpiX = std::max<std::int32_t>(1, m_device->GetFormResolutionX());
  const std::int32_t dpiY = std::max<std::int32_t>(1, m_device->GetFormResolutionY());
  *width = w * 10 / dpiX;
  *height = h * 6 / dpiY;
}

// Places one text on the statement grid. An empty text succeeds without drawing, so callers need
// not test for it.
zbsStatus zflFormsPrintRun::DrawGridText(const char* text, std::int32_t column, std::int32_t line, std::int32_t width,
                                         std::uint16_t style, std::uint16_t alignment) {
  if (text == nullptr || *text == '\0') return zbs::kOk;
  zflTextRun run{style, static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(text), 0xFFFF)), text};
  // Right-aligned texts end at the column.
  const std::int32_t from = alignment == 1 ? column - width : column;
  const std::int32_t left = m_printer->ColumnToDevice(from), right = m_printer->ColumnToDevice(from + width);
  // The baseline sits a fifth of a line above the line's bottom, so that
  // descenders stay on the line (and on the page).
  const zfdRect box{left, m_printer->LineToDevice(line), right,
                    m_printer->LineToDevice(line + 1) - m_printer->LineToDevice(1) / 5};
  const zbsStatus status = m_device->DrawLeaderText(box, &run, 1, alignment, 0, 0, true);
  return zfdIsDrawn(status) ? zbs::kOk : status;
}

// The rule lies on the upper edge of the given line; column, line and length are in grid units.
zbsStatus zflFormsPrintRun::DrawGridRule(std::int32_t column, std::int32_t line, std::int32_t length,
                                         std::uint16_t widthCode) {
  return m_device->DrawHorizontalRule(m_printer->ColumnToDevice(column), m_printer->LineToDevice(line),
                                      m_printer->ColumnToDevice(length), widthCode, 0, 0);
}

// Binds before it opens the page, since the orientation comes from page 1 of the bound layout. On
// success the page is open and the caller has to end it.
zbsStatus zflFormsPrintRun::StartPage(ztfForm* form, bool statementLayout) {
  zbsStatus status =
      statementLayout ? m_printer->BindFormStatementLayout(form) : m_printer->BindFormPageLayout(form);
  if (status != 0) return status;
  m_device->SetPortrait(m_printer->GetPageOrientation(1));
  return m_device->StartPage();
}

// --- the installed maker -------------------------------------------------------------------

void zflInstallFormsPrintRun() {
  (void)zflSetFormListPrinterMaker([](zflPrintResult* result, zbsObArray* forms, zflPrintTarget* target,
                                      const zflPrintValues& values, const zflStatementSettings& settings) {
    std::unique_ptr<zflFormListPrinterBase> run;
    // Tested before the run is built, because building it already prints. The caller gets a null
    // run and kPrintBusy.
    if (zflPrintingGuard::IsPrinting()) {
      result->status = zfl::kPrintBusy;
      return run;
    }
    zbsStatus status = 0;
    // Without a target the device is null, which the constructor reports in the result as
    // kNotFound.
    run = zbs::New<zflFormsPrintRun>(&status, result, forms, target != nullptr ? target->GetDevice() : nullptr,
                                     values, settings);
    // The constructor has written its own outcome to the result; only a failure to make the object
    // may replace it.
    if (status != 0) result->status = status;
    return run;
  });
}
