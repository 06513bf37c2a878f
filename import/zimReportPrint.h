// zimReportPrintSession: the link sheet's list printed as the import report
// on the application's printer: "Page n of m" on each page, on the first
// the report's heading (report name, date and time, the data file, the
// return's form set and file), then the column titles and the rows, each
// between a left and a right border, in Times New Roman of a ninth of an
// inch. The rows are the list's texts, their columns separated by tabs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "printing/device/zflPrintSession.h"

// The rows a page of the report holds after its page number and, on the
// first page, the heading's 7 lines; zim::kReportLines for 3 lines a page
// or fewer (no room for a row).
ZBS_NODISCARD zbsStatus zimReportPageCount(std::size_t rows, int linesPerPage, std::uint32_t* pages);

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
    std::vector<std::string> rows;
  };
  explicit zimReportPrintSession(Report report);

  std::uint32_t GetPageCount() const { return m_pages; }
  // The PDF file the report went to ("" when printed elsewhere).
  const std::string& GetPrintedFile() const { return m_printedFile; }

 protected:
  ZBS_NODISCARD zbsStatus BeginPrinting(HDC dc, zflPrintInfo* info) override;
  bool PrepareNextPage(HDC dc, zflPrintInfo* info) override;
  ZBS_NODISCARD zbsStatus PrintPage(HDC dc, zflPrintInfo* info) override;
  void EndPrinting(HDC dc, zflPrintInfo* info) override;

 private:
  void Line(HDC dc, int y, const std::string& text) const;

  Report m_report;
  int m_lineHeight = 0;
  int m_linesPerPage = 0;
  std::uint32_t m_pages = 0;
  std::string m_printedFile;
};
