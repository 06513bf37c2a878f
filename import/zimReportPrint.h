// zimReportPrintSession: the link sheet's list printed as the import report
// on the application's printer: "Page n of m" on each page, on the first
// the report's heading (report name, date and time, the finance program's
// version, the data file, the return's form set and file), then the column
// titles in a frame of column lines and the rows, each between a left and
// a right border, in Times New Roman of a ninth of an inch. The rows are
// drawn as the list draws them (tree marks, amounts and counts aligned
// right, negative amounts red) at the list's column positions scaled from
// the screen to the printer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "import/zimTreeList.h"
#include "printing/device/zflPrintSession.h"

// The rows a page of the report holds after its page number and, on the
// first page, the heading's 7 lines; zim::kReportLines for 3 lines a page
// or fewer (no room for a row).
ZBS_NODISCARD zbsStatus zimReportPageCount(std::size_t rows, int linesPerPage, std::uint32_t* pages);

// The factor the list's column positions grow by on the printer: the
// printer font's digitized aspect over the screen font's, plus one (1 for
// an aspect of 0 or less on either side).
int zimReportScale(int printerAspectX, int screenAspectX);

class zimReportPrintSession : public zflPrintSession {
 public:
  static constexpr std::uint16_t kIdsReportName = 24428;
  static constexpr std::uint16_t kIdsDateTime = 24363;
  static constexpr std::uint16_t kIdsPellmarkVersion = 24364;
  static constexpr std::uint16_t kIdsLedgroveVersion = 24429;
  static constexpr std::uint16_t kIdsPellmarkFile = 24365;
  static constexpr std::uint16_t kIdsLedgroveFile = 24430;
  static constexpr std::uint16_t kIdsFormSet = 24367;
  static constexpr std::uint16_t kIdsReturnFile = 24368;

  // The heading's values, the column titles and the rows.
  struct Report {
    std::string title;
    bool personal = true;
    std::string version;  // the finance program's version ("" when unknown)
    std::string dataFile;
    std::string formSet;
    std::string returnFile;
    std::vector<std::string> columns;
    // The list's rows as it draws them, its column positions on the screen
    // and its screen font's digitized aspect; whether it is the All list.
    std::vector<zimTreeRow> rows;
    std::array<int, zimTreeColumns::kPositions> positions{};
    int screenAspectX = 96;
    bool allList = false;
  };
  explicit zimReportPrintSession(Report report);

  std::uint32_t GetPageCount() const { return m_pages; }
  // The scale and the column positions on the printer (after the print
  // began).
  int GetScale() const { return m_scale; }
  const std::array<int, zimTreeColumns::kPositions>& GetPositions() const { return m_positions; }
  // The PDF file the report went to ("" when printed elsewhere).
  const std::string& GetPrintedFile() const { return m_printedFile; }

 protected:
  ZBS_NODISCARD zbsStatus BeginPrinting(HDC dc, zflPrintInfo* info) override;
  bool PrepareNextPage(HDC dc, zflPrintInfo* info) override;
  ZBS_NODISCARD zbsStatus PrintPage(HDC dc, zflPrintInfo* info) override;
  void EndPrinting(HDC dc, zflPrintInfo* info) override;

 private:
  // Multiplies the list's column positions by the scale of the printer's
  // font against the screen's.
  void ScaleColumns(HDC dc);
  // The column titles at y in their frame; the next line's borders.
  void PrintColumnHeads(HDC dc, int y) const;
  // The x of each column: the first at the left margin, the others at the
  // scaled positions.
  int ColumnX(std::size_t column) const;

  Report m_report;
  int m_scale = 1;
  std::array<int, zimTreeColumns::kPositions> m_positions{};
  int m_lineHeight = 0;
  int m_linesPerPage = 0;
  std::uint32_t m_pages = 0;
  std::string m_printedFile;
};
