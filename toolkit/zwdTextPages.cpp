/*
 * Fills pages with lines by adding up character widths and line heights. The loop takes one
 * paragraph at a time, measures what fits a line, moves the break back to white space and hands
 * the line to the pager. The pager keeps the open page and the vertical position, and stores the
 * page once another line would not fit.
 */
#include "toolkit/zwdTextPages.h"

#include "foundation/alloc.h"

namespace {

bool IsWhiteSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool EndsParagraph(char ch) { return ch == '\n' || ch == '\r' || ch == '\f'; }

// The page being filled, the pages made and the vertical position.
class Pager {
 public:
  Pager(const zwdTextMeasure& measure, std::vector<zwdTextPage>* pages)
      : m_measure(measure), m_pages(pages), m_y(measure.top) {}

  zbsStatus AddLine(const char* text, std::size_t count) {
    return zbs::Try([&] {
      if (!m_open) {
        m_page.clear();
        m_open = true;
      }
      m_page.emplace_back(text, count);
    });
  }
  // y moves one line down; the page ends when another line would not fit.
  zbsStatus Advance() {
    m_y += m_measure.lineHeight;
    return Fits() ? zbsStatus{0} : EndPage();
  }
  bool Fits() const { return m_y + m_measure.lineHeight <= m_measure.bottom; }
  // The position returns to the top in either case, but a page without lines is not stored, so a
  // form feed right after a full page adds no empty one.
  zbsStatus EndPage() {
    m_y = m_measure.top;
    if (!m_open) return 0;
    m_open = false;
    return zbs::Try([&] { m_pages->push_back(std::move(m_page)); });
  }
  void SkipLine() { m_y += m_measure.lineHeight; }

 private:
  const zwdTextMeasure& m_measure;
  std::vector<zwdTextPage>* m_pages;
  zwdTextPage m_page;
  bool m_open = false;
  int m_y;
};

}  // namespace

std::size_t zwdCharsThatFit(const char* text, std::size_t count, const zwdTextMeasure& measure, int width) {
  int x = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // A plain char may be signed, and bytes above 127 would then index before the table.
    const auto ch = static_cast<unsigned char>(text[i]);
    // With a tab width of 50, x = 49 moves to 50 and x = 50 to 100; a tab width of 0 must not
    // reach the division.
    if (ch == '\t' && measure.tabWidth > 0)
      x = (x / measure.tabWidth + 1) * measure.tabWidth;
    else
      x += measure.widths[ch];
    if (x > width) return i;
  }
  return count;
}

zbsStatus zwdPaginateText(const char* text, std::size_t length, const zwdTextMeasure& measure,
                          std::vector<zwdTextPage>* pages) {
  pages->clear();
  Pager pager(measure, pages);
  const int width = measure.right - measure.left;
  std::size_t pos = 0;
  while (pos < length) {
    std::size_t end = pos;
    while (end < length && !EndsParagraph(text[end])) ++end;
    if (end == pos) {
      // An empty paragraph: an empty line, unless it would be the last
      // thing on a full page.
      pager.SkipLine();
      if (!pager.Fits()) {
        if (zbsStatus s = pager.EndPage(); s != 0) return s;
      } else if (zbsStatus s = pager.AddLine("", 0); s != 0) {
        return s;
      }
    }
    std::size_t start = pos;
    while (start < end) {
      std::size_t fit = zwdCharsThatFit(text + start, end - start, measure, width);
      if (fit == 0) fit = 1;  // a character wider than the page goes alone
      std::size_t lineEnd = start + fit;
      // The search starts at the first character that did not fit: of "the cat sat", 7 fitting
      // characters give "the cat", but 6 give "the".
      if (lineEnd < end) {
        std::size_t at = lineEnd;
        while (at > start && !IsWhiteSpace(text[at])) --at;
        // When the blank is the paragraph's first character the line is empty, yet the skipping
        // below still moves start on, so the loop ends.
        if (IsWhiteSpace(text[at])) lineEnd = at;
      }
      if (zbsStatus s = pager.AddLine(text + start, lineEnd - start); s != 0) return s;
      start = lineEnd;
      while (start < end && IsWhiteSpace(text[start])) ++start;
      if (zbsStatus s = pager.Advance(); s != 0) return s;
    }
    if (end < length && text[end] == '\f') {
      if (zbsStatus s = pager.EndPage(); s != 0) return s;
      pos = end + 1;
    } else {
      pos = end;
      while (pos < length && text[pos] == '\r') ++pos;
      while (pos < length && text[pos] == '\n') ++pos;
    }
  }
  return pager.EndPage();
}
