/*
 * Turns a review tree into printed pages, keeping the print position in members so that a page can
 * stop in the middle of an item. BeginPrinting has to come first: it makes the fonts, measures the
 * page and finds the first item. PrintPage then draws header, items and footer, and m_current and
 * m_pending carry what is left over to the next page. m_line is the shared cursor, counted in body
 * font lines: DrawLine places text by it and the callers advance it. The tax report replaces the
 * header, the footer and the first page extra with content read from the form set.
 */
#include "printing/jobs/zflReviewReportPrint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "calc/zCalcReview.h"
#include "formlib/status.h"
#include "formlib/zfdFieldRefBlock.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdPlannerFormsBlock.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/alloc.h"
#include "foundation/clock.h"
#include "foundation/zbsList.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winini/profile.h"
#include "printing/device/zflPrinterDC.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemNode.h"
#include "shell/framework/zafResString.h"

namespace {

// One step heavier than FW_BOLD (700); the title and both heading fonts use it.
constexpr LONG kExtraBold = 800;
// Node type numbers that IsReportItem passes to IsKindOf.
constexpr std::uint16_t kReviewGroup = 2604;
constexpr std::uint16_t kReviewItem = 2602;
constexpr std::uint16_t kReviewPlace = 2603;

// A carriage return counts too, so a heading cut from text with "\r\n" ends does not keep the
// '\r'.
bool IsLineEnd(char c) { return c == '\n' || c == '\r' || c == '\f'; }

// atoi gives 0 for an empty or non-numeric string, so such a text, like a negative number, falls
// back instead of giving a font of height 0.
int Points(std::uint16_t id, int fallback) {
  const int points = std::atoi(zafLoadText(id).c_str());
  return points > 0 ? points : fallback;
}

// An empty string resource counts as a missing one.
std::string TextOrDefault(std::uint16_t id, const char* fallback) {
  std::string text = zafLoadText(id);
  return text.empty() ? fallback : text;
}

// The length of the line that starts at pos when `fits` characters fit:
// at least one character (a word wider than the line breaks inside), cut
// back to the last blank inside when the paragraph goes on.
std::uint32_t LineLength(const std::string& text, std::string::size_type pos, std::string::size_type end,
                         std::uint32_t fits) {
  // The minimum of one character guarantees progress: the callers advance by the result, and 0
  // would make them loop without end.
  std::uint32_t n = std::max<std::uint32_t>(fits, 1);
  if (pos + n < end) {
    // The search includes the character just after the fitting ones, so a word that ends exactly
    // at the limit stays whole. For "hello world" both 5 and 8 fitting characters give 5. The
    // blank itself stays in the text, and the callers skip it before the next line.
    const std::string::size_type blank = text.rfind(' ', pos + n);
    if (blank != std::string::npos && blank > pos) n = static_cast<std::uint32_t>(blank - pos);
  }
  return n;
}

// Measures in the font now selected in the DC. A failed measurement counts as width 0, so the text
// still prints, only placed further right when centred or right-aligned.
std::int32_t TextWidth(HDC dc, const std::string& text) {
  SIZE size{};
  if (!GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size)) return 0;
  return size.cx;
}

}  // namespace

// Root and printer settings are kept as pointers and not owned, so both must outlive the report.
zflReviewReportPrint::zflReviewReportPrint(ztfTreeNode* root, const zflReviewPrinter* printer,
                                           std::uint32_t dialogTemplate)
    : zflPrintSession(dialogTemplate, 0, 0), m_walk(root), m_printer(printer) {}

// Runs while m_dc still exists, since members are destroyed after this body. EndPrinting therefore
// has to put the old font back first: a font must not be deleted while it is selected in a DC.
zflReviewReportPrint::~zflReviewReportPrint() {
  for (HFONT& font : m_fonts) {
    if (font != nullptr) DeleteObject(font);
    font = nullptr;
  }
}

// Creates the DC on first use and keeps it for the life of the report. After a failure m_dc is
// empty again, so the answer is null and the next call makes a new attempt.
zflPrinterDC* zflReviewReportPrint::GetPrinterDC() {
  if (!m_dc) {
    m_dc = std::make_unique<zflPrinterDC>();
    if (!m_dc->CreateFromDevNames(0, m_printer != nullptr ? m_printer->devNames : nullptr,
                                  m_printer != nullptr ? m_printer->devMode : nullptr))
      m_dc.reset();
  }
  return m_dc.get();
}

// Chooses just the node the report starts with; the nodes after it are chosen by NextItem, which
// tests for ztfItemNode::kTypeId instead.
bool zflReviewReportPrint::IsReportItem(const ztfTreeNode* node) {
  return node != nullptr &&
         (node->IsKindOf(kReviewItem) || node->IsKindOf(kReviewPlace) || node->IsKindOf(kReviewGroup));
}

// Moves the shared iterator m_walk, so a node passed over here does not come back; call it only
// when the current item is completely printed.
ztfTreeNode* zflReviewReportPrint::NextItem() {
  ztfTreeNode* node = m_walk.Next();
  while (node != nullptr && !node->IsKindOf(ztfItemNode::kTypeId)) node = m_walk.Next();
  return node;
}

// Sets up everything PrintPage relies on: fonts, line height, indent unit, page capacity, title
// and first item. A page that is too small or a tree without a report item answers kNoDevice.
zbsStatus zflReviewReportPrint::BeginPrinting(HDC dc, zflPrintInfo* info) {
  // A quarter of an inch on each side, in dots: 150 at 600 dpi.
  m_marginX = GetDeviceCaps(dc, LOGPIXELSX) / 4;
  m_marginY = GetDeviceCaps(dc, LOGPIXELSY) / 4;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  const std::string face = TextOrDefault(zflReport::kFaceText, "Parvane Mono");
  const std::string bullets = TextOrDefault(zflReport::kBulletFaceText, "Parvane Pi");
  // A negative height asks GDI for the character height without internal leading, which is what a
  // point size means. At 600 dpi, 10 points give -(6000 / 72) = -83 and 14 points give -116.
  const int body = -(dpi * Points(zflReport::kBodyPointsText, 10) / 72);
  const int title = -(dpi * Points(zflReport::kTitlePointsText, 14) / 72);
  struct Spec {
    int height;
    LONG weight;
    DWORD italic;
    DWORD charset;
    // The rows stand in the order of the Font enumeration, because the loop below stores them by
    // index. The face pointers refer to the two local strings, which live until the fonts are
    // made.
    const std::string* face;
  } specs[kFontCount] = {{title, kExtraBold, 0, DEFAULT_CHARSET, &face},
                         {body, kExtraBold, 0, DEFAULT_CHARSET, &face},
                         {body, kExtraBold, 1, DEFAULT_CHARSET, &face},
                         {body, FW_NORMAL, 0, DEFAULT_CHARSET, &face},
                         {body, FW_NORMAL, 0, SYMBOL_CHARSET, &bullets}};
  for (int i = 0; i < kFontCount; ++i) {
    const Spec& s = specs[i];
    // When one font fails, those already made stay in m_fonts and the destructor deletes them.
    m_fonts[i] = CreateFont(s.height, 0, 0, 0, s.weight, s.italic, 0, 0, s.charset, 0, 0, 0, 0, s.face->c_str());
    if (m_fonts[i] == nullptr) return zfd::kNoDevice;
  }
  // The body font must be selected before the metrics are read, since line height and indent unit
  // are taken from it. The font it replaces is kept for EndPrinting.
  m_oldFont = SelectObject(dc, m_fonts[kBody]);
  TEXTMETRIC metrics{};
  if (!GetTextMetrics(dc, &metrics)) return zfd::kNoDevice;
  m_lineHeight = metrics.tmHeight;
  // At least 1, because indents and tab stops are multiples of this unit and would otherwise
  // collapse to 0.
  m_unit = std::max<std::int32_t>(1, metrics.tmAveCharWidth);
  m_width = GetDeviceCaps(dc, HORZRES) - 2 * m_marginX;
  const std::int32_t printable = GetDeviceCaps(dc, VERTRES) - 2 * m_marginY;
  // Has to come before the division by the line height.
  if (m_lineHeight < 1) return zfd::kNoDevice;
  m_linesPerPage = printable / m_lineHeight - 2;
  if (m_linesPerPage < 6) return zfd::kNoDevice;
  m_page = 0;
  info->minPage = 1;
  info->maxPage = zflReport::kMaxPages;
  m_title.clear();
  m_pending.clear();
  ztfTreeNode* node = m_walk.First();
  // The first node of the walk supplies only the title; the search for items starts with the node
  // after it.
  if (node != nullptr) m_title = node->GetNameText().GetText();
  do node = m_walk.Next();
  while (node != nullptr && !IsReportItem(node));
  m_current = node;
  return m_current != nullptr ? zbsStatus(0) : zfd::kNoDevice;
}

// The session's own answer is asked first; the report ends when PrintPage has moved m_current past
// the last item.
bool zflReviewReportPrint::PrepareNextPage(HDC dc, zflPrintInfo* info) {
  return zflPrintSession::PrepareNextPage(dc, info) && m_current != nullptr;
}

void zflReviewReportPrint::EndPrinting(HDC dc, zflPrintInfo*) {
  if (m_oldFont != nullptr) SelectObject(dc, m_oldFont);
  m_oldFont = nullptr;
}

void zflReviewReportPrint::DrawLine(HDC dc, std::int32_t x, const std::string& text, Font font) {
  SelectObject(dc, m_fonts[font]);
  TextOut(dc, x, m_line * m_lineHeight, text.c_str(), static_cast<int>(text.size()));
}

// Measures in the selected font, so the caller must select the font it will draw with first. For a
// width of 4800 and a text of 1000 dots, mode 2 gives 1900 and mode 1 gives 3800.
std::int32_t zflReviewReportPrint::AlignX(HDC dc, const std::string& text, int mode) const {
  const std::int32_t free = m_width - TextWidth(dc, text);
  if (mode == 2) return free / 2;
  if (mode == 1) return free;
  return 0;
}

// Local date as month/day/year, ten characters and the terminator in the buffer of 16; empty when
// the clock cannot be read.
std::string zflReviewReportPrint::Today() {
  zbsClockReading now;
  if (!zbsReadClock(&now)) return {};
  char text[16] = {};
  std::strftime(text, sizeof text, "%m/%d/%Y", &now.local);
  return text;
}

// Draws one page and leaves m_current at the item the next page begins with: the same item when
// its detail text was cut, else the following one.
zbsStatus zflReviewReportPrint::PrintPage(HDC dc, zflPrintInfo*) {
  if (m_current == nullptr) return zfd::kNoDevice;
  POINT origin{};
  // Moves the origin to the margin corner, so all drawing below counts from there; the old origin
  // is put back at the end.
  SetViewportOrgEx(dc, m_marginX, m_marginY, &origin);
  ++m_page;
  m_line = 1;
  zbsStatus status = PrintPageHeader(dc);
  if (status == 0) status = PrintFirstPageExtra(dc);
  while (status == 0) {
    PrintItem(dc);
    // Pending text is either the detail PrintItem has just set or the remainder from the page
    // before, and both are printed the same way.
    if (!m_pending.empty()) {
      const bool done = PrintWrappedText(dc);
      // Leaves a blank line between a finished detail text and the next heading.
      ++m_line;
      // m_current is not advanced here, so the next page repeats this item's heading as continued
      // and goes on with m_pending.
      if (!done) break;
    }
    // Advance before testing the room: when the page is full, the next one must start with the new
    // item and not repeat the finished one. The four lines keep a heading, which takes two, from
    // standing alone at the bottom.
    m_current = NextItem();
    if (m_current == nullptr || m_line + 4 >= m_linesPerPage) break;
  }
  if (status == 0) status = PrintPageFooter(dc);
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  SelectObject(dc, m_fonts[kBody]);
  return status;
}

void zflReviewReportPrint::PrintItem(HDC dc) {
  std::string text = m_current->GetNameText().GetText();
  // m_mark, m_markX, m_headingX and m_heading still hold the values from the page where the item
  // began, so number and indent match. m_pending is left alone for PrintWrappedText.
  if (!m_pending.empty()) {
    // The rest of the detail text of the item printed on the page before.
    const std::string continued = TextOrDefault(zflReport::kContinuedText, "(Continued)");
    DrawLine(dc, m_current->GetLevel() < 2 ? 0 : m_markX, m_current->GetLevel() < 2 ? "" : m_mark,
             m_current->GetLevel() == 2 ? kHeading : kBullet);
    DrawLine(dc, m_headingX, m_heading + " " + continued, m_current->GetLevel() < 2 ? kHeadingItalic : kHeading);
    m_line += 2;
    return;
  }
  // m_pending is empty here as well, so an item without text takes no lines and PrintPage goes
  // straight on to the next.
  if (text.empty()) return;
  const int level = m_current->GetLevel();
  m_mark.clear();
  m_markX = 0;
  // The level decides mark and indent. Numbers belong to level 2 and restart at each level 1 node
  // with text; levels 3 and 4 use characters of the bullet font; deeper levels print without a
  // mark at the left edge.
  switch (level) {
    case 1:
      m_levelTwo = 0;
      m_headingX = 0;
      break;
    case 2:
      m_mark = std::to_string(++m_levelTwo) + ".";
      m_headingX = 4 * m_unit;
      break;
    case 3:
      m_mark = "@";
      m_markX = 4 * m_unit;
      m_headingX = 7 * m_unit;
      break;
    case 4:
      m_mark = "'";
      m_markX = 7 * m_unit;
      m_headingX = 10 * m_unit;
      break;
    default: m_headingX = 0; break;
  }
  // The heading is the text's first line; the rest is the detail text. A
  // first line wider than the page leaves what does not fit to the detail.
  std::string::size_type end = 0;
  while (end < text.size() && !IsLineEnd(text[end])) ++end;
  m_heading = text.substr(0, end);
  std::string detail;
  // Only locator nodes print the text after their first line; for other nodes it is dropped. One
  // line end, "\r\n" or a single character of it, is removed, while a form feed stays and ends the
  // page later.
  if (m_current->IsKindOf(ztfLocatorNode::kTypeId)) {
    std::string::size_type rest = end;
    if (rest < text.size() && text[rest] == '\r') ++rest;
    if (rest < text.size() && text[rest] == '\n') ++rest;
    detail = text.substr(rest);
  }
  const Font headingFont = level < 2 ? kHeadingItalic : kHeading;
  SelectObject(dc, m_fonts[headingFont]);
  const std::int32_t room = m_width - m_headingX;
  const std::uint32_t fits =
      FitText(dc, m_heading.c_str(), static_cast<std::uint32_t>(m_heading.size()), room, 8 * m_unit);
  if (fits < m_heading.size()) {
    // Cuts at the last blank that fits, or inside the word when there is none. With 12 characters
    // fitting, "Missing employer address" becomes the heading "Missing", and "employer address"
    // goes in front of the detail text on a line of its own.
    std::string::size_type cut = m_heading.rfind(' ', fits);
    if (cut == std::string::npos || cut == 0) cut = fits;
    std::string overflow = m_heading.substr(cut);
    overflow.erase(0, overflow.find_first_not_of(' '));
    detail = overflow + (detail.empty() ? "" : "\n" + detail);
    m_heading.resize(cut);
  }
  m_pending = detail;
  if (level >= 2 && level <= 4) DrawLine(dc, m_markX, m_mark, level == 2 ? kHeading : kBullet);
  DrawLine(dc, m_headingX, m_heading, headingFont);
  m_line += 2;
}

// Measures in the selected font, so select it before the call. The result can be 0 when not even
// one character fits.
std::uint32_t zflReviewReportPrint::FitText(HDC dc, const char* text, std::uint32_t length, std::int32_t width,
                                            std::int32_t tabWidth) {
  if (length == 0) return 0;
  // A first guess from the character widths, then the exact tabbed extent
  // one character at a time in either direction.
  std::int32_t x = 0;
  std::uint32_t n = 0;
  for (; n < length; ++n) {
    const unsigned char c = static_cast<unsigned char>(text[n]);
    if (c == '\t') {
      // A tab moves to the next multiple of the tab width: with stops every 80, both 0 and 75 go
      // to 80, and 80 goes to 160.
      x = tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x;
    } else {
      int w = 0;
      if (!GetCharWidth(dc, c, c, &w)) w = 0;
      x += w;
    }
    if (x > width) break;
  }
  const int tabs[1] = {tabWidth};
  auto extent = [&](std::uint32_t count) {
    // GetTabbedTextExtent packs the width into the low word and the height into the high word.
    return static_cast<std::int32_t>(LOWORD(GetTabbedTextExtent(dc, text, static_cast<int>(count), 1, tabs)));
  };
  while (n > 0 && extent(n) > width) --n;
  while (n < length && extent(n + 1) <= width) ++n;
  return n;
}

// Consumes m_pending from the front, one paragraph at a time, and starts at m_line under the
// current heading indent. What does not fit stays in m_pending for the next page.
bool zflReviewReportPrint::PrintWrappedText(HDC dc) {
  SelectObject(dc, m_fonts[kBody]);
  const std::int32_t room = m_width - m_headingX;
  const std::int32_t tab = 8 * m_unit;
  const std::string& text = m_pending;
  std::string::size_type pos = 0;
  bool full = false;
  while (pos < text.size() && !full) {
    std::string::size_type end = pos;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    // The paragraph in lines that fit; every line takes at least one
    // character, so a word wider than the line is broken inside.
    while (pos < end) {
      // Tested before each line is drawn, so the text not yet printed, including the rest of a
      // paragraph, is kept whole.
      if (m_line + 2 > m_linesPerPage) {
        full = true;
        break;
      }
      const std::uint32_t n =
          LineLength(text, pos, end, FitText(dc, text.c_str() + pos, static_cast<std::uint32_t>(end - pos), room, tab));
      const std::string line = text.substr(pos, n);
      const int tabs[1] = {tab};
      // The last argument sets where tab stops are counted from. Using the heading indent makes
      // them agree with FitText, which measures from the start of the line.
      TabbedTextOut(dc, m_headingX, m_line * m_lineHeight, line.c_str(), static_cast<int>(line.size()), 1, tabs,
                    m_headingX);
      ++m_line;
      pos += n;
      while (pos < end && text[pos] == ' ') ++pos;
    }
    if (full) break;
    // The line ends after the paragraph: a form feed ends the page, every
    // line feed after the first is a blank line.
    bool first = true;
    while (pos < text.size() && IsLineEnd(text[pos])) {
      const char c = text[pos++];
      if (c == '\f') {
        full = true;
        break;
      }
      if (c == '\n') {
        if (!first) {
          if (m_line + 2 > m_linesPerPage) {
            full = true;
            break;
          }
          ++m_line;
        }
        first = false;
      }
    }
  }
  // Must wait until here, because text refers to m_pending itself and pos counts from its old
  // start.
  m_pending.erase(0, pos);
  // A form feed at the very end leaves nothing pending, so it does not end the page and the next
  // item follows on it.
  return !full || m_pending.empty();
}

// Takes no account of the page end, so it suits short texts such as headers. Each line is measured
// again after wrapping, so each is centred by its own width.
void zflReviewReportPrint::PrintWrappedCentred(HDC dc, const std::string& text, Font font) {
  SelectObject(dc, m_fonts[font]);
  std::string::size_type pos = 0;
  while (pos < text.size()) {
    const std::uint32_t n =
        LineLength(text, pos, text.size(),
                   FitText(dc, text.c_str() + pos, static_cast<std::uint32_t>(text.size() - pos), m_width, 8 * m_unit));
    const std::string line = text.substr(pos, n);
    DrawLine(dc, AlignX(dc, line, 2), line, font);
    m_line += 2;
    pos += n;
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
}

zbsStatus zflReviewReportPrint::PrintPageHeader(HDC dc) {
  SelectObject(dc, m_fonts[kTitle]);
  DrawLine(dc, AlignX(dc, m_title, 2), m_title, kTitle);
  m_line += 2;
  const std::string date = Today();
  SelectObject(dc, m_fonts[kHeading]);
  DrawLine(dc, AlignX(dc, date, 2), date, kHeading);
  m_line += 2;
  return 0;
}

// Draws at a fixed line below the text area and then restores m_line, so the cursor is unaffected.
zbsStatus zflReviewReportPrint::PrintPageFooter(HDC dc) {
  const std::string number = std::to_string(m_page);
  SelectObject(dc, m_fonts[kBody]);
  const std::int32_t line = m_line;
  m_line = m_linesPerPage + 2;
  DrawLine(dc, AlignX(dc, number, 2), number, kBody);
  m_line = line;
  return 0;
}

// ---- the tax report

zflTaxReportPrint::zflTaxReportPrint(ztfTreeNode* root, const zflReviewPrinter* printer, ztfFormSetBase* formSet,
                                     std::uint32_t dialogTemplate)
    : zflReviewReportPrint(root, printer, dialogTemplate), m_formSet(formSet) {
  // There is no WIN.INI: the currency and decimal characters come from a
  // "win.ini" profile in the configuration folder.
  char text[8] = {};
  // Only the first character is kept, so a currency entry of several letters shows just its first;
  // an empty entry leaves the member's default.
  if (GetPrivateProfileString("intl", "sCurrency", "$", text, sizeof text, "win.ini") > 0) m_currency = text[0];
  if (GetPrivateProfileString("intl", "sDecimal", ".", text, sizeof text, "win.ini") > 0) m_decimal = text[0];
}

// Tries the version record first, then the message text, and answers an empty string when neither
// gives a year.
std::string zflTaxReportPrint::GetTaxYear(ztfFormSetBase* formSet) {
  zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (definition == nullptr) return {};
  // The library's version ("98.2") names the tax year.
  zbsString version;
  definition->GetRecordText(7, version);
  const char* text = version.GetText() != nullptr ? version.GetText() : "";
  if (text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9' && (text[2] == '.' || text[2] == 0)) {
    const int year = (text[0] - '0') * 10 + (text[1] - '0');
    // Two digits below 50 belong to the 2000s, the others to the 1900s: "98.2" gives 1998, "01"
    // gives 2001.
    return std::to_string(year < 50 ? 2000 + year : 1900 + year);
  }
  // Else a year at the start of the form set's message ("1998 U.S. ...").
  zbsString message;
  definition->GetMessageName(message);
  const std::string words = message.GetText() != nullptr ? message.GetText() : "";
  if (words.size() >= 4 && std::all_of(words.begin(), words.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
    return words.substr(0, 4);
  return {};
}

// Finds the main form by the name in text block 7000, then reads two fields whose keys come from
// the form set's texts. Success can still mean empty names, so callers must test both.
zbsStatus zflTaxReportPrint::ReadTaxpayerNames(std::string* names) const {
  names->clear();
  zfdFormDefSet* definition = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
  if (definition == nullptr) return zfd::kFormNotFound;
  zbsString mainName;
  {
    zfdTextBlock main(definition, 7000);
    if (main.Open() != 0) return zfd::kFormNotFound;
    if (main.GetText(0, mainName) != 0) mainName.Empty();
    (void)main.Close();  // giving back a block only read cannot fail
  }
  // The cast is unchecked: the form set given to the report has to be a ztfFormSet.
  ztfForm* form = ztfForm::AsForm(static_cast<ztfFormSet*>(m_formSet)->FindForm(zbsId8(mainName.GetText()), 0));
  if (form == nullptr) return zfd::kFormNotFound;
  zfdFormSetTextsBlock texts(definition);
  if (texts.Open() != 0) return 0;
  const zbsId8 keys[2] = {texts.GetIdentifier(6), texts.GetIdentifier(7)};
  (void)texts.Close();  // as above
  for (const zbsId8& key : keys) {
    zbsStatus status = 0;
    const std::uint16_t field = form->FindFieldNumber(key, &status);
    // A name that is missing, unreadable or empty is skipped, so the other one still prints
    // without a stray blank.
    if (status != 0 || field == 0) continue;
    ztfField* entry = form->GetField(&status, field, 0, false);
    zbsString value;
    if (status != 0 || entry == nullptr || entry->FormatText(form, value, 1) != 0 || value.GetLength() == 0) continue;
    if (!names->empty()) *names += " ";
    *names += value.GetText();
  }
  return 0;
}

// A long list of names wraps over several title lines, so the header's height varies and the items
// start wherever m_line ends up.
zbsStatus zflTaxReportPrint::PrintPageHeader(HDC dc) {
  // Also protects the first page summary, which uses m_formSet without a test: PrintPage goes on
  // to it only when the header succeeds.
  if (m_formSet == nullptr) return zbs::kNoMemory;
  const std::string report = TextOrDefault(zflReport::kTaxReportText, "Tax Report");
  std::string names;
  if (ReadTaxpayerNames(&names) == 0 && !names.empty()) {
    PrintWrappedCentred(dc, report + " for " + names, kTitle);
  } else {
    SelectObject(dc, m_fonts[kTitle]);
    DrawLine(dc, AlignX(dc, report, 2), report, kTitle);
    m_line += 2;
  }
  // The year of the return's own form set.
  const std::string year =
      zcalc::FormatText(TextOrDefault(zflReport::kTaxYearText, "Tax Year %s"), {GetTaxYear(m_formSet)});
  SelectObject(dc, m_fonts[kTitle]);
  DrawLine(dc, AlignX(dc, year, 2), year, kTitle);
  m_line += 3;
  return 0;
}

// The date stands at the right edge here, since this report's header shows the tax year in its
// place; the page number stays centred.
zbsStatus zflTaxReportPrint::PrintPageFooter(HDC dc) {
  const std::int32_t line = m_line;
  m_line = m_linesPerPage + 2;
  const std::string date = Today();
  const std::string number = std::to_string(GetPageNumber());
  SelectObject(dc, m_fonts[kBody]);
  DrawLine(dc, AlignX(dc, date, 1), date, kBody);
  DrawLine(dc, AlignX(dc, number, 2), number, kBody);
  m_line = line;
  return 0;
}

zbsStatus zflTaxReportPrint::PrintFirstPageExtra(HDC dc) {
  if (m_firstPage == 0) return 0;
  const zbsStatus status = PrintSummary(dc);
  // Cleared only after success, so a failed summary is still due on the next attempt.
  if (status == 0) m_firstPage = 0;
  return status;
}

// Takes the form key from the balance due block, or from the refund block when the first has none.
// If the set lacks that form it is asked to create one, so this step can change the form set. No
// key at all still answers 0.
zbsStatus zflTaxReportPrint::FindSummaryForm() {
  zfdFormDefSet* definition = m_formSet->GetFormDefinition();
  zbsId8 key;
  zfdFieldRefBlock owed(definition, zfdFieldRefBlock::kBalanceDue);
  if (owed.GetFirstKey(&key) != 0) {
    zfdFieldRefBlock refund(definition, zfdFieldRefBlock::kRefund);
    if (refund.GetFirstKey(&key) != 0) return 0;  // neither block names a summary form
  }
  auto* set = static_cast<ztfFormSet*>(m_formSet);
  m_summaryForm = ztfForm::AsForm(set->FindForm(key, 0));
  if (m_summaryForm != nullptr) return 0;
  zbsStatus status = 0;
  m_summaryForm = ztfForm::AsForm(set->CreateFormCopy(&status, key, 0, 0));
  return status;
}

// A missing form or field, or an empty value, prints as zero rather than failing the report.
std::string zflTaxReportPrint::SummaryValue(const std::string& formName, const std::string& fieldKey) const {
  std::string value = "0";
  ztfForm* form = ztfForm::AsForm(static_cast<ztfFormSet*>(m_formSet)->FindForm(zbsId8(formName.c_str()), 0));
  if (form != nullptr) {
    zbsStatus status = 0;
    const std::uint16_t field = form->FindFieldNumber(zbsId8(fieldKey.c_str()), &status);
    ztfField* entry = status == 0 && field != 0 ? form->GetField(&status, field, 0, false) : nullptr;
    zbsString text;
    if (status == 0 && entry != nullptr && entry->FormatText(form, text, 3) == 0 && text.GetLength() != 0)
      value = text.GetText();
  }
  // Whole currency units: cut at the decimal character (the program's own
  // texts write amounts with "." whatever the profile says).
  const std::string::size_type point = value.find_first_of(std::string(1, m_decimal) + ".");
  // The fraction is cut, not rounded: "1234.99" gives "$1234". A value such as ".75" becomes empty
  // and is set to "0" below.
  if (point != std::string::npos) value.resize(point);
  if (value.empty()) value = "0";
  return std::string(1, m_currency) + value;
}

zbsStatus zflTaxReportPrint::PrintSummary(HDC dc) {
  zbsStatus status = FindSummaryForm();
  if (status != 0) return status;
  zbsList lines;
  struct Owned {
    zbsList& list;
    // Deletes the collected entries on each way out, including the early return after a failed
    // read.
    ~Owned() { list.DeleteAll(); }
  } owned{lines};
  {
    zfdTableBlock table(m_formSet->GetFormDefinition(), 4220, 0, false, false);
    status = table.CollectEntries(lines);
  }
  // A form set without the table block is no error; only the summary heading is printed then.
  if (status != 0 && status != zfd::kNoBlock) return status;
  const std::string heading =
      zcalc::FormatText(TextOrDefault(zflReport::kSummaryText, "%s Tax Summary"), {GetTaxYear(m_formSet)});
  DrawLine(dc, 0, heading, kHeadingItalic);
  m_line += 2;
  std::size_t longest = 0;
  zbsListIter walk(&lines);
  for (void* item = walk.First(); item != nullptr; item = walk.Next())
    longest = std::max<std::size_t>(longest, static_cast<zfdTableEntry*>(item)->GetText().GetLength());
  for (void* item = walk.First(); item != nullptr; item = walk.Next()) {
    const auto* entry = static_cast<zfdTableEntry*>(item);
    if (entry->GetText().GetLength() == 0) continue;
    char form[9] = {}, field[9] = {};
    const std::string value = SummaryValue(entry->GetFirstKey().GetText(form), entry->GetSecondKey().GetText(field));
    std::string line = std::string(entry->GetText().GetText()) + ": ";
    // Makes the values end in one column, longest + 12. With a longest label of 10, "$1234" starts
    // at 22 - 5 = 17, so "Wages: " gets ten blanks. The padding counts characters, so the
    // alignment needs a fixed-pitch face.
    const std::size_t column = longest + 12 > value.size() ? longest + 12 - value.size() : 0;
    if (line.size() < column) line.append(column - line.size(), ' ');
    DrawLine(dc, 0, line + value, kBody);
    ++m_line;
  }
  m_line += 2;
  return 0;
}

zbsStatus PrintReviewTreeReport(ztfTreeNode* root, ztfFormSetBase* formSet, const zflReviewPrinter& printer,
                                HWND parent) {
  // A null root or one that is not a ztfItemNode gives null here and takes the plain review
  // report.
  const auto* item = dynamic_cast<const ztfItemNode*>(root);
  if (item != nullptr && item->GetKind() == 2) {
    zflTaxReportPrint report(root, &printer, formSet);
    return report.Print(zflReport::kDocumentName, parent);
  }
  zflReviewReportPrint report(root, &printer);
  return report.Print(zflReport::kDocumentName, parent);
}

zbsStatus zflReviewTreePrinter::PrintReviewTree(ztfTreeNode* root, ztfFormSetBase* formSet, void* printTarget,
                                                HWND owner) {
  const zflReviewPrinter defaults;
  // The target arrives untyped and must point to a zflReviewPrinter.
  const auto* printer = printTarget != nullptr ? static_cast<const zflReviewPrinter*>(printTarget) : &defaults;
  return PrintReviewTreeReport(root, formSet, *printer, owner);
}

// The status pointer must not be null. If the dialog cannot be made, the answer is IDCANCEL with a
// nonzero status, and choice is left untouched.
INT_PTR zflReviewTreePrinter::RunPrintReviewDialog(zbsStatus* status, std::uint16_t templateId, void* printTarget,
                                                   HWND owner, std::uint16_t* choice) {
  zflReviewPrinter own;
  auto* printer = printTarget != nullptr ? static_cast<zflReviewPrinter*>(printTarget) : &own;
  auto dialog = zbs::New<zflReviewPrintDialog>(status, templateId, printer, afxWnd::FromHandle(owner));
  if (dialog == nullptr) {
    if (*status == 0) *status = zbs::kNoMemory;
    return IDCANCEL;
  }
  const INT_PTR answer = dialog->RunModal();
  if (choice != nullptr) *choice = dialog->GetChoice();
  // Handles in the caller's settings stay with the caller; only those put into the local settings
  // are freed here.
  if (printer == &own) {
    // Handles the dialog's setup chose for a print nobody keeps.
    if (own.devMode != nullptr) ::GlobalFree(own.devMode);
    if (own.devNames != nullptr) ::GlobalFree(own.devNames);
  }
  return answer;
}
