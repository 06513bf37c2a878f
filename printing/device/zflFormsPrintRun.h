// zflFormsPrintRun: prints a list of forms of the open return as one print
// document. Every copy holds, front to back (or back to front), four
// phases: the forms' pages band by band, the continuation statements of the
// tables that overflow the printed forms, the statement-area pages and the
// statements of the tables in statement areas. The run prints everything
// while it is made; the print request reads its status from the print
// result and destroys it.
//
// A form's printed pages come from its page layout (layout 1): the page
// strip of block 9125 + N lists the bands (height, kind) and the printed
// pages (height, orientation, kind, rectangle). Bands of kind 0 print on
// the form's pages; bands of kind 2 are statement areas, which print only on
// statement-area pages. A form's statement layout is its layout 2 when it
// has one, else its page layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/zflFormsPrintRequest.h"
#include "formlib/zfdPageMapper.h"
#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "printing/device/zflAreaPageList.h"
#include "printing/device/zflStatements.h"
#include "returnmodel/model/ztfTableBase.h"

class zbsObArray;
class zfdFormDef;
class zflPrinterDevice;
class ztfForm;

// What a print request prints on: the output device.
class zflPrintTarget {
 public:
  explicit zflPrintTarget(zflPrinterDevice* device) : m_device(device) {}
  zflPrinterDevice* GetDevice() const { return m_device; }

 private:
  zflPrinterDevice* m_device;
};

// Installs the forms print run as the print request's form-list printer
// (the program's start-up calls it once; tests too).
void zflInstallFormsPrintRun();

// Definition flags the run reads.
inline constexpr std::int32_t kFormNotPrinted = 0x80;     // no pages; kind-0 tables go whole to statements
inline constexpr std::int32_t kStatementsFollow = 0x100;  // the form's statements print right after it
// Band kinds of a page strip.
inline constexpr std::uint16_t kPrintedBand = 0;
inline constexpr std::uint16_t kStatementAreaBand = 2;
// Font styles of statement pages.
inline constexpr std::uint16_t kStatementTitleStyle = 51;
inline constexpr std::uint16_t kStatementSubtitleStyle = 52;
inline constexpr std::uint16_t kTotalLabelStyle = 51;
inline constexpr std::uint16_t kAreaTextStyle = 2;
inline constexpr std::uint16_t kFieldTextStyle = 3;
// Layout numbers.
inline constexpr std::uint16_t kPageLayout = 1;
inline constexpr std::uint16_t kStatementLayout = 2;

// The page strip of one layout: header, bands and printed pages.
struct zflStripPage {
  std::uint16_t height = 0;
  bool landscape = false;
  std::uint16_t kind = 0;
};
class zflStatementAreaReader {
 public:
  // zfd::kBadLayout when the header's kind word is not 4; the block's
  // status when it cannot be read.
  ZBS_NODISCARD zbsStatus Open(zfdFormDef* definition, std::uint16_t layout);
  zflAreaKey GetAreaKey() const { return m_key; }
  std::uint16_t GetResolutionX() const { return m_key.words[0]; }
  std::uint16_t GetResolutionY() const { return m_key.words[1]; }
  struct Band {
    std::uint16_t height;
    std::uint16_t kind;
  };
  const std::vector<Band>& GetBands() const { return m_bands; }
  const std::vector<zflStripPage>& GetPages() const { return m_pages; }

 private:
  zflAreaKey m_key;
  std::vector<Band> m_bands;
  std::vector<zflStripPage> m_pages;
};

// Walks the bands of one printed page: the page's bands are the bands of
// kind 0 from the one that starts exactly at the page's start to the last
// that ends within it.
class zflPageBandWalker {
 public:
  explicit zflPageBandWalker(const zflStatementAreaReader& strip) : m_strip(strip) {}
  // The page's first band: zfl::kPageOutside outside 1..count, zbs::kNotSupported (4) when no
  // band starts the page.
  ZBS_NODISCARD zbsStatus FirstBand(std::uint16_t page, std::uint16_t* band, std::int32_t* top);
  // The next band of the page; false when the page has no more.
  bool NextBand(std::uint16_t* band, std::int32_t* top);
  std::int32_t GetPageStart() const { return m_pageStart; }
  bool IsLandscape(std::uint16_t page) const;

 private:
  const zflStatementAreaReader& m_strip;
  std::int32_t m_pageStart = 0;
  std::int32_t m_pageEnd = 0;
  std::int32_t m_nextStart = 0;  // strip position of band m_index
  std::size_t m_index = 0;
};

// The run's page printer: a form's layout drawn through the output device.
class zflFormPagePrinter : public ztfTableBase {
 public:
  explicit zflFormPagePrinter(zflPrinterDevice* device);
  std::uint16_t GetTableKind() const override { return 1; }

  ZBS_NODISCARD zbsStatus BindFormPageLayout(ztfForm* form);
  ZBS_NODISCARD zbsStatus BindFormStatementLayout(ztfForm* form);
  const zflStatementAreaReader& GetStrip() const { return m_strip; }
  zflPrinterDevice* GetDevice() const { return m_device; }

  std::uint16_t GetPageCount() const { return static_cast<std::uint16_t>(m_strip.GetPages().size()); }
  // 1 portrait, 0 landscape.
  int GetPageOrientation(std::uint16_t page) const;
  // Draws printed page `page` (1-based) within the device band.
  ZBS_NODISCARD zbsStatus DrawPage(std::uint16_t page, const zfdRect& band);

  // --- statement areas (bands of kind 2 of the bound layout)
  std::uint16_t GetAreaCount() const { return static_cast<std::uint16_t>(m_strip.GetBands().size()); }
  ZBS_NODISCARD zbsStatus GetArea(std::uint16_t index, std::int32_t* height, bool* isArea) const;
  ZBS_NODISCARD zbsStatus AreaHasContent(std::uint16_t index, bool* content);
  // Draws the area band with its top at device y.
  ZBS_NODISCARD zbsStatus DrawArea(std::uint16_t index, std::int32_t deviceTop);

  // --- the table geometry statements use (lines and columns of the statement grid)
  struct TableGeometry {
    std::int32_t left = 0;        // the table place's x, layout units
    std::int32_t firstRowY = 0;   // its first row's top in the strip, layout units
    std::int32_t width = 0;       // layout units
    std::int32_t cellHeight = 0;  // layout units
    std::int32_t headingUnits = 0;
    std::uint16_t field = 0;      // the table's own field
    std::uint16_t band = 0;
    std::int32_t rowHeight = 0;   // lines
    std::int32_t heading = 0;     // lines
    std::int32_t widthColumns = 0;
  };
  ZBS_NODISCARD zbsStatus GetTableGeometry(std::uint16_t table, TableGeometry* geometry);
  ZBS_NODISCARD zbsStatus GetTableTitle(std::uint16_t table, zbsString* title);
  ZBS_NODISCARD zbsStatus GetTableSubtitle(zbsString* subtitle);
  // The values of rows first..first + rows - 1 (and the total row when it
  // is among them) with the first at device y.
  ZBS_NODISCARD zbsStatus DrawStatementRows(const TableGeometry& geometry, std::uint16_t table,
                                            std::int32_t deviceLeft, std::int32_t deviceTop, std::int32_t firstRow,
                                            std::int32_t rows, std::int32_t tableFirstRow, std::int32_t totalRow);
  // Form artwork of the region (strip units) drawn with its corner at the
  // device point; rulesOnly leaves texts and fields out.
  ZBS_NODISCARD zbsStatus DrawRegion(const zfdRect& region, std::int32_t deviceLeft, std::int32_t deviceTop,
                                     bool rulesOnly);

  // Device units of the statement grid.
  std::int32_t LineToDevice(std::int32_t line) const;
  std::int32_t ColumnToDevice(std::int32_t column) const;
  std::int32_t UnitsToLines(std::int32_t units) const;
  std::int32_t UnitsToColumns(std::int32_t units) const;

 private:
  ZBS_NODISCARD zbsStatus Bind(ztfForm* form, std::uint16_t layout);
  ZBS_NODISCARD zbsStatus DrawBand(std::uint16_t band, std::int32_t stripTop, bool rulesOnly);
  // Sets the mapping so that strip point (x, y) lands on the device point.
  ZBS_NODISCARD zbsStatus PlaceStrip(std::int32_t x, std::int32_t y, std::int32_t deviceX, std::int32_t deviceY);
  std::int32_t BandTop(std::uint16_t band) const;

  zflPrinterDevice* m_device;
  zflStatementAreaReader m_strip;
  ztfForm* m_bound = nullptr;
  std::uint16_t m_boundLayout = 0;
};

class zflFormsPrintRun : public zflFormListPrinterBase {
 public:
  // Prints the whole document; the result receives the final status.
  zflFormsPrintRun(zflPrintResult* result, zbsObArray* forms, zflPrinterDevice* device, const zflPrintValues& values,
                   const zflStatementSettings& settings);
  ~zflFormsPrintRun() override;

  ZBS_NODISCARD zbsStatus PrintCopy(bool printForms, bool printExtras, bool forward);
  ZBS_NODISCARD zbsStatus PrintForms(bool forward);
  ZBS_NODISCARD zbsStatus PrintForm(ztfForm* form, bool forward);
  // mode 1: tables of printed bands (reserve 2, header kind 2); mode 2:
  // tables of statement areas (reserve 3, header kind 1).
  ZBS_NODISCARD zbsStatus PrintStatements(zbsObArray* forms, bool forward, std::uint16_t mode, std::uint16_t filter);
  ZBS_NODISCARD zbsStatus PrintAreaPages(bool forward);

 private:
  ZBS_NODISCARD zbsStatus PlaceStatementPage(std::int32_t page, std::int32_t reserve, zflOverflowScanner& scanner,
                                             zflStatementLayout& layout);
  ZBS_NODISCARD zbsStatus PrintStatementPage(std::int32_t page, const zflStatementHeader& header,
                                             const zflStatementLayout& layout);
  ZBS_NODISCARD zbsStatus PrintHeader(const zflStatementHeader& header, ztfForm* form, std::int32_t pageNumber,
                                      std::int32_t pageHeight, std::int32_t width);
  ZBS_NODISCARD zbsStatus FillAreaPage(zflAreaPageList* list, int* formIndex, std::uint16_t* areaIndex,
                                       std::int32_t* usableHeight);
  ZBS_NODISCARD zbsStatus PrintAreaPage(const zflAreaPageList& list, std::int32_t usableHeight);
  // A line of text at a grid column and line, style 51 unless given.
  ZBS_NODISCARD zbsStatus DrawGridText(const char* text, std::int32_t column, std::int32_t line, std::int32_t width,
                                       std::uint16_t style, std::uint16_t alignment);
  ZBS_NODISCARD zbsStatus DrawGridRule(std::int32_t column, std::int32_t line, std::int32_t length,
                                       std::uint16_t widthCode);
  ZBS_NODISCARD zbsStatus StartPage(ztfForm* form, bool statementLayout);
  // The printable size of the device in grid columns and lines.
  void GetGridSize(std::int32_t* width, std::int32_t* height) const;
  bool Cancelled() const;
  ztfForm* FormAt(zbsObArray* forms, int index) const;

  zbsObArray* m_forms;
  zflPrinterDevice* m_device;
  zflStatementSettings m_settings;
  std::unique_ptr<zflFormPagePrinter> m_printer;
};
