// The review windows print their findings as a report of their own layout:
// zflReviewReportPrint walks a review tree (groups, items and the detail
// text of items) and prints it page by page with a centred title and the
// date, numbered headings, bullets, word-wrapped detail text and page
// numbers. zflTaxReportPrint is the tax report: a header with the
// taxpayers' names and the tax year, and on its first page a tax summary
// of the form set's summary lines (block 4220) in whole currency units.
//
// The text of an item is its first line (a heading too wide for the page
// leaves its end to the detail text); the detail text of an item is the
// rest of its text. A detail text that does not fit continues on the next
// page under its heading and "(Continued)"; a form feed in it starts a new
// page. Reports stop after 999 pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "formviews/zweReviewList.h"
#include "printing/device/zflPrintSession.h"
#include "printing/jobs/zflPrintDialog.h"
#include "returnmodel/base/ztfTreeNode.h"

class ztfFormBase;
class ztfFormSetBase;

namespace zflReport {
// The status dialog of a report print ("Printing...", "Now printing.").
inline constexpr std::uint32_t kStatusTemplate = 8003;
inline constexpr const char* kDocumentName = "Print Review Report";
inline constexpr std::uint32_t kMaxPages = 999;
// Strings.
inline constexpr std::uint16_t kFaceText = 11159;
inline constexpr std::uint16_t kBodyPointsText = 11160;
inline constexpr std::uint16_t kTitlePointsText = 11161;
inline constexpr std::uint16_t kContinuedText = 11162;
inline constexpr std::uint16_t kTaxReportText = 11163;
inline constexpr std::uint16_t kTaxYearText = 11164;
inline constexpr std::uint16_t kSummaryText = 11165;
inline constexpr std::uint16_t kBulletFaceText = 11166;
}  // namespace zflReport

class zflReviewReportPrint : public zflPrintSession {
 public:
  // The tree under the root (its text is the report's title); the printer
  // settings stay the caller's.
  zflReviewReportPrint(ztfTreeNode* root, const zflReviewPrinter* printer,
                       std::uint32_t dialogTemplate = zflReport::kStatusTemplate);
  ~zflReviewReportPrint() override;

  std::uint32_t GetPageNumber() const { return m_page; }
  std::int32_t GetLinesPerPage() const { return m_linesPerPage; }

  // How many characters of the text fit the width (a tab advancing to the
  // next tab stop), measured in the DC's font.
  static std::uint32_t FitText(HDC dc, const char* text, std::uint32_t length, std::int32_t width,
                               std::int32_t tabWidth);

 protected:
  enum Font { kTitle = 0, kHeading, kHeadingItalic, kBody, kBullet, kFontCount };

  zflPrinterDC* GetPrinterDC() override;
  ZBS_NODISCARD zbsStatus BeginPrinting(HDC dc, zflPrintInfo* info) override;
  bool PrepareNextPage(HDC dc, zflPrintInfo* info) override;
  ZBS_NODISCARD zbsStatus PrintPage(HDC dc, zflPrintInfo* info) override;
  void EndPrinting(HDC dc, zflPrintInfo* info) override;
  ZBS_NODISCARD virtual zbsStatus PrintPageHeader(HDC dc);
  ZBS_NODISCARD virtual zbsStatus PrintPageFooter(HDC dc);
  ZBS_NODISCARD virtual zbsStatus PrintFirstPageExtra(HDC) { return 0; }

  // The item's heading; its detail text becomes pending.
  void PrintItem(HDC dc);
  // Prints what fits of the pending text; true when the page has room left
  // or nothing is pending.
  bool PrintWrappedText(HDC dc);
  // Prints the text word-wrapped, each line centred, two lines per line.
  void PrintWrappedCentred(HDC dc, const std::string& text, Font font);
  // Free width beside the text: mode 2 half of it, 1 all of it, 0 none.
  std::int32_t AlignX(HDC dc, const std::string& text, int mode) const;
  void DrawLine(HDC dc, std::int32_t x, const std::string& text, Font font);
  std::int32_t LineWidth() const { return m_width; }
  static std::string Today();

  std::int32_t m_line = 1;  // counted from 1 at the top of each page
  std::int32_t m_linesPerPage = 0;
  std::int32_t m_lineHeight = 0;
  std::int32_t m_unit = 0;  // the body font's average character width
  std::int32_t m_width = 0;
  HFONT m_fonts[kFontCount] = {};

 private:
  // The next node to print after the current one; null at the end.
  ztfTreeNode* NextItem();
  static bool IsReportItem(const ztfTreeNode* node);

  ztfTreeIterator m_walk;
  const zflReviewPrinter* m_printer;
  ztfTreeNode* m_current = nullptr;
  std::int32_t m_headingX = 0;
  std::int32_t m_markX = 0;
  std::uint32_t m_page = 0;
  std::uint32_t m_levelTwo = 0;
  std::string m_mark;  // numbering or bullet
  std::int32_t m_marginX = 0;
  std::int32_t m_marginY = 0;
  std::unique_ptr<zflPrinterDC> m_dc;
  HGDIOBJ m_oldFont = nullptr;
  std::string m_pending;
  std::string m_heading;  // the current item's heading
  std::string m_title;
};

class zflTaxReportPrint : public zflReviewReportPrint {
 public:
  zflTaxReportPrint(ztfTreeNode* root, const zflReviewPrinter* printer, ztfFormSetBase* formSet,
                    std::uint32_t dialogTemplate = zflReport::kStatusTemplate);

  // The tax year of the form set's library ("1998"); empty when unknown.
  static std::string GetTaxYear(ztfFormSetBase* formSet);
  // "First Last" from the main form's name fields; 501 without the main
  // form.
  ZBS_NODISCARD zbsStatus ReadTaxpayerNames(std::string* names) const;

 protected:
  ZBS_NODISCARD zbsStatus PrintPageHeader(HDC dc) override;
  ZBS_NODISCARD zbsStatus PrintPageFooter(HDC dc) override;
  ZBS_NODISCARD zbsStatus PrintFirstPageExtra(HDC dc) override;

 private:
  ZBS_NODISCARD zbsStatus PrintSummary(HDC dc);
  ZBS_NODISCARD zbsStatus FindSummaryForm();
  // The value of the field on the form in whole currency units ("$1234").
  std::string SummaryValue(const std::string& formName, const std::string& fieldKey) const;

  std::uint16_t m_firstPage = 1;
  char m_currency = '$';
  char m_decimal = '.';
  ztfFormSetBase* m_formSet;
  ztfFormBase* m_summaryForm = nullptr;
};

// The report of a review window: the tax report when the tree's root is of
// kind 2 (a tax report over the form set), else the review report; both
// show the status dialog 8003 and go to the spooler as "Print Review
// Report". Answers the print's status.
ZBS_NODISCARD zbsStatus PrintReviewTreeReport(ztfTreeNode* root, ztfFormSetBase* formSet,
                                              const zflReviewPrinter& printer, HWND parent);

// The review report printer the program installs for the review windows:
// the print target is a zflReviewPrinter (null: the default printer).
class zflReviewTreePrinter final : public zweReviewReportPrinter {
 public:
  ZBS_NODISCARD zbsStatus PrintReviewTree(ztfTreeNode* root, ztfFormSetBase* formSet, void* printTarget,
                                          HWND owner) override;
  // The "Print Review" dialog (zflReviewPrintDialog) over the printer
  // settings; its Set&up replaces them (null: settings of the dialog's own).
  INT_PTR RunPrintReviewDialog(zbsStatus* status, std::uint16_t templateId, void* printTarget, HWND owner,
                               std::uint16_t* choice) override;
};
