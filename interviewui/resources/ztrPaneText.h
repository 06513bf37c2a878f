// How the interview's text panes measure and draw formatted text: the
// pane's style set (five fonts from one base font - plain, bold italic,
// bold, underlined links, italic - the screen colours, and the walk over
// the laid-out runs that a text item draws piece by piece), the text
// context that lays the text out in those fonts, and its plain variant,
// which draws every run in the plain font and colours each link by whether
// it is the marked one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "interviewui/resources/ztrScreenColors.h"
#include "toolkit/zwdTextContext.h"
#include "toolkit/zwdTextSource.h"
#include "toolkit/zwdTextStyle.h"

class ztrPaneTextContext;

class ztrPaneTextStyles : public zwdTextSource {
 public:
  // Style indices, in the order of the text context's font kinds.
  enum Style { kPlain = 0, kBoldItalic = 1, kBold = 2, kLink = 3, kItalic = 4, kStyles = 5 };
  static constexpr int kLineGap = 2;
  // Colour slots of the runs: ordinary text, links, and the alternate
  // colour of a pane whose alternate value is set.
  static constexpr int kNormalSlot = 1;
  static constexpr int kLinkSlot = 4;
  static constexpr int kAlternateSlot = 5;

  ztrPaneTextStyles(const ztrScreenColors* colours, const LOGFONT& base, std::uint32_t alternate);
  ~ztrPaneTextStyles() override;

  // All five from the font, then bold italic, bold, underlined, italic.
  void SetBaseFont(const LOGFONT& font);
  const LOGFONT& GetLogFont(int style) const { return m_fonts[static_cast<std::size_t>(style)]; }
  // The plain font's height, doubled at double size.
  int GetFontHeight() const;
  int GetLineGap() const { return kLineGap; }
  // 1 bold italic, 2 bold, 4 italic, else 3 with a link, else 0.
  static int GetStyleIndex(const ztfTextRun& run);
  // Measuring a style's text is the source's Measure: at double size the
  // style is doubled first and the sizes come back at single size.

  // The runs of the bound context meeting the rectangle, one piece each:
  // the run's text in its style's font and colour, at the run's place (its
  // top below the line gap). Nothing without a bound context.
  bool Start(zwdTextStyle& style, const RECT& rect) override;
  bool NextPiece(zwdTextStyle& style, RECT* rect) override;
  void End() override;

  void Bind(ztrPaneTextContext* context) { m_context = context; }
  ztrPaneTextContext* GetContext() const { return m_context; }
  void SetAlternate(std::uint32_t alternate) { m_alternate = alternate; }
  const ztrScreenColors* GetColours() const { return m_colours; }

 private:
  const ztrScreenColors* m_colours;
  ztrPaneTextContext* m_context = nullptr;
  std::array<LOGFONT, kStyles> m_fonts{};
  std::uint32_t m_alternate;
};

class ztrPaneTextContext : public zwdScreenTextContext {
 public:
  // Binds itself to the styles and makes its fonts from theirs.
  ztrPaneTextContext(zbsStatus* status, ztrPaneTextStyles* styles);
  ~ztrPaneTextContext() override;

  int GetFontHeight() override { return m_styles->GetFontHeight(); }
  // The five fonts from the styles' descriptions at the styles' height;
  // each one refused sets 25013.
  void CreateFonts(zbsStatus* status, HDC dc) override;
  // The text's extent; the height grows by the line gap.
  void MeasureRun(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent, std::int32_t* height) override;
  // At double size the text is laid out twice as large: the pane sees
  // heights and widths halved and its points are doubled.
  int GetScale() const override;

  // Starts a walk over the runs meeting the rectangle; false without runs.
  bool BeginRuns(const RECT& rect);
  // The next run of the walk, or null.
  ztfTextRun* NextRun();
  void EndRuns();

 protected:
  ztrPaneTextStyles* m_styles;

 private:
  std::unique_ptr<ztfRunSearch> m_search;
  RECT m_rect{};
};

class ztrPlainPaneTextContext : public ztrPaneTextContext {
 public:
  ztrPlainPaneTextContext(zbsStatus* status, ztrPaneTextStyles* styles);

  // All five fonts from the plain description.
  void CreateFonts(zbsStatus* status, HDC dc) override;
  // The text's extent, one pixel lower.
  void MeasureRun(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent, std::int32_t* height) override;
  // A link in blue when it is the marked one, else in slate blue.
  void DrawRun(HDC dc, const ztfTextRun& run) override;
  // The colour a run is drawn in; 0 for a run without a link (the DC's).
  COLORREF GetRunColor(const ztfTextRun& run) const;

  void SetMarkedLink(const ztfTextLink* link) { m_marked = link; }
  const ztfTextLink* GetMarkedLink() const { return m_marked; }

 private:
  const ztfTextLink* m_marked = nullptr;
};
