#include "import/zimReportPrint.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "foundation/clock.h"
#include "import/status.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafResString.h"

namespace {

// Lines of the first page's heading (with the blank line after it) and of
// the page number and column titles of every page.
constexpr int kHeadingLines = 7;
constexpr int kPageLines = 3;
constexpr int kLeft = 100;
constexpr int kFontDivisor = 9;
constexpr LONG kThinWeight = 100;

// Times New Roman of a ninth of an inch, thin.
HFONT ReportFont(HDC dc) {
  LOGFONT font;
  font.lfHeight = -(::GetDeviceCaps(dc, LOGPIXELSY) / kFontDivisor);
  font.lfWeight = kThinWeight;
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "Times New Roman");
  return ::CreateFontIndirect(&font);
}

void DrawText(HDC dc, int x, int y, const std::string& text) {
  (void)::TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));  // a page that cannot take it shows less
}

// A path as wide as the room at most: leading folders give way to "..."
// so that the file's name stays whole (it may still run past a room too
// narrow for the name alone).
std::string FitPath(HDC dc, const std::string& path, int room) {
  auto width = [dc](const std::string& text) {
    SIZE size{};
    return ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size) ? size.cx : 0;
  };
  if (width(path) <= room) return path;
  std::string shown = path;
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    shown = "..." + path.substr(slash);
    if (width(shown) <= room) break;
  }
  return shown;
}

void Rule(HDC dc, int x1, int y1, int x2, int y2) {
  (void)::MoveToEx(dc, x1, y1, nullptr);
  (void)::LineTo(dc, x2, y2);  // a rule not drawn leaves only the text
}

}  // namespace

zbsStatus zimReportPageCount(std::size_t rows, int linesPerPage, std::uint32_t* pages) {
  *pages = 0;
  if (linesPerPage <= kPageLines) return zim::kReportLines;
  const std::size_t room = static_cast<std::size_t>(linesPerPage - kPageLines);
  *pages = static_cast<std::uint32_t>((rows + kHeadingLines + room - 1) / room);
  return 0;
}

int zimReportScale(int printerAspectX, int screenAspectX) {
  if (printerAspectX <= 0 || screenAspectX <= 0) return 1;
  return printerAspectX / screenAspectX + 1;
}

zimReportPrintSession::zimReportPrintSession(Report report)
    : zflPrintSession(kPrintStatusTemplate, kPrintStatusAnimation, kPrintStatusFrames), m_report(std::move(report)) {}

void zimReportPrintSession::EndPrinting(HDC dc, zflPrintInfo*) { m_printedFile = wsLastPrintedFile(dc); }

zbsStatus zimReportPrintSession::BeginPrinting(HDC dc, zflPrintInfo* info) {
  HFONT made = ReportFont(dc);
  HGDIOBJ old = made != nullptr ? ::SelectObject(dc, made) : nullptr;
  TEXTMETRIC metrics;
  m_lineHeight = ::GetTextMetrics(dc, &metrics) ? static_cast<int>(metrics.tmHeight) : 0;
  if (old != nullptr) ::SelectObject(dc, old);
  if (made != nullptr) ::DeleteObject(made);
  // A line below one unit prints nothing.
  if (m_lineHeight < 1) return zim::kReportLines;
  ScaleColumns(dc);
  m_linesPerPage = ::GetDeviceCaps(dc, VERTRES) / m_lineHeight - 1;
  const zbsStatus status = zimReportPageCount(m_report.rows.size(), m_linesPerPage, &m_pages);
  if (status != 0) return status;
  info->minPage = 1;
  info->maxPage = m_pages;
  return 0;
}

bool zimReportPrintSession::PrepareNextPage(HDC, zflPrintInfo* info) { return info->currentPage <= m_pages; }

void zimReportPrintSession::ScaleColumns(HDC dc) {
  HFONT made = ReportFont(dc);
  HGDIOBJ old = made != nullptr ? ::SelectObject(dc, made) : nullptr;
  TEXTMETRIC metrics;
  const int aspect = ::GetTextMetrics(dc, &metrics) ? static_cast<int>(metrics.tmDigitizedAspectX) : 0;
  if (old != nullptr) ::SelectObject(dc, old);
  if (made != nullptr) ::DeleteObject(made);
  m_scale = zimReportScale(aspect, m_report.screenAspectX);
  for (std::size_t i = 0; i < m_positions.size(); ++i) m_positions[i] = m_report.positions[i] * m_scale;
}

int zimReportPrintSession::ColumnX(std::size_t column) const {
  // The name at the margin; amount, items, form and line at the list's
  // positions 0-3, as its rows draw them from the row's left edge.
  return column == 0 ? kLeft : kLeft + m_positions[std::min(column - 1, m_positions.size() - 1)];
}

void zimReportPrintSession::PrintColumnHeads(HDC dc, int y) const {
  const int s = m_scale;
  const int width = ::GetDeviceCaps(dc, HORZRES);
  const int top = y - 2 * s - 1;
  const int bottom = y + m_lineHeight;
  for (std::size_t column = 0; column < m_report.columns.size() && column < 5; ++column) {
    const int x = ColumnX(column);
    Rule(dc, x - 4 * s, top, x - 4 * s, bottom);
    DrawText(dc, x, y, m_report.columns[column]);
  }
  const int left = kLeft - 4 * s;
  const int right = width - s;
  Rule(dc, left, top, right, top);
  (void)::LineTo(dc, right, bottom);  // continues the frame from its corner
  (void)::LineTo(dc, left, bottom);
  // The blank line under the titles stands between the page's borders, as
  // the rows below it do.
  Rule(dc, left, bottom, left, bottom + m_lineHeight);
  Rule(dc, right, bottom, right, bottom + m_lineHeight);
}

zbsStatus zimReportPrintSession::PrintPage(HDC dc, zflPrintInfo* info) {
  const std::uint32_t page = info->currentPage;
  HFONT made = ReportFont(dc);
  HPEN pen = ::CreatePen(PS_SOLID, 2 * m_scale, RGB(0, 0, 0));
  HGDIOBJ oldFont = made != nullptr ? ::SelectObject(dc, made) : nullptr;
  HGDIOBJ oldPen = pen != nullptr ? ::SelectObject(dc, pen) : nullptr;
  const int width = ::GetDeviceCaps(dc, HORZRES);
  DrawText(dc, kLeft, 0, "Page " + std::to_string(page) + " of " + std::to_string(m_pages));
  int line = 1;
  const int room = m_linesPerPage - kPageLines;
  std::size_t row = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(room);
  if (page > 1) row -= kHeadingLines;
  if (page == 1) {
    // The time of printing from the program's clock; left blank when the
    // clock cannot be read.
    char when[64] = {};
    zbsClockReading now;
    if (zbsReadClock(&now)) {
      const std::tm& local = now.local;
      std::snprintf(when, sizeof when, "%d/%d/%d   %d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                    local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    }
    const std::pair<std::uint16_t, std::string> heading[] = {
        {kIdsReportName, m_report.title},
        {kIdsDateTime, when},
        {m_report.personal ? kIdsPellmarkVersion : kIdsLedgroveVersion, m_report.version},
        {m_report.personal ? kIdsPellmarkFile : kIdsLedgroveFile, FitPath(dc, m_report.dataFile, width / 2 - kLeft)},
        {kIdsFormSet, m_report.formSet},
        {kIdsReturnFile, FitPath(dc, m_report.returnFile, width / 2 - kLeft)}};
    for (const auto& [label, value] : heading) {
      DrawText(dc, kLeft, line * m_lineHeight, zafLoadText(label));
      DrawText(dc, width / 2, line * m_lineHeight, value);
      ++line;
    }
    line = kHeadingLines + 1;
  }
  // The column titles in their frame, then the rows as the list draws
  // them, each between the page's left and right borders.
  const int s = m_scale;
  PrintColumnHeads(dc, line * m_lineHeight);
  line += 2;
  const int borderLeft = std::max(0, (25 - s) * 4);
  zimTreeRowLook look;
  look.positions = m_positions;
  look.scale = s;
  look.allList = m_report.allList;
  look.font = made;
  for (; line < m_linesPerPage && row < m_report.rows.size(); ++line, ++row) {
    const int y = line * m_lineHeight;
    zimDrawTreeRow(dc, RECT{kLeft, y, width - 2 * s, y + m_lineHeight}, m_report.rows[row], look);
    // The row drawing takes its own pen: the borders are drawn in the
    // report's.
    if (pen != nullptr) ::SelectObject(dc, pen);
    Rule(dc, borderLeft, y, borderLeft, y + m_lineHeight);
    Rule(dc, width - s, y, width - s, y + m_lineHeight);
  }
  Rule(dc, borderLeft, line * m_lineHeight, width, line * m_lineHeight);
  if (oldPen != nullptr) ::SelectObject(dc, oldPen);
  if (oldFont != nullptr) ::SelectObject(dc, oldFont);
  if (pen != nullptr) ::DeleteObject(pen);
  if (made != nullptr) ::DeleteObject(made);
  return 0;
}
