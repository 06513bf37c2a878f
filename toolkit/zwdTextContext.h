// Text contexts: the devices the rich-text layout measures and draws on.
// A context makes the five fonts of the run styles (normal, bold, italic,
// bold italic and underlined for links) in one face and height, measures
// runs, finds how many characters fit a width and draws runs. The screen
// context measures on the screen DC with a face from the string table at
// height 16; the DC context works on a given DC (a printer's) with the DC's
// face at 12 points of its resolution.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxGdi.h"
#include "returnmodel/text/ztfTextLayout.h"

class zwdTextContext : public ztfTextLayout {
 public:
  enum FontKind { kNormal = 0, kBoldItalic, kBold, kUnderlined, kItalic, kFontKinds };

  zwdTextContext() = default;
  ~zwdTextContext() override;

  // The layout's device members.
  void Measure(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent, std::int32_t* height) override;
  std::uint16_t Fit(const ztfTextRun& run, std::int32_t width) override;
  // The context's DC is attached around the layout's line breaking.
  void Layout(zbsStatus* status) override;

  // Width and height of the run's text in its font; the ascent with the
  // font's external leading.
  virtual void MeasureRun(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent, std::int32_t* height);
  // How many leading characters of the run are not wider than the width;
  // 0xFFFF for a run without text.
  virtual void FitChars(const ztfTextRun& run, std::int32_t width, std::uint16_t* count);
  // The fonts made on the context's DC when there are none.
  virtual void PrepareFonts();
  // The line count: rows of layout units.
  virtual std::int32_t GetLineCount() const { return GetHeight(); }
  // How many layout units make one unit of the view showing the text (2
  // for a context that lays the text out twice as large to have it drawn
  // scaled down): the view's heights and widths are the layout's divided
  // by it, its points multiplied.
  virtual int GetScale() const { return 1; }
  virtual std::string GetFaceName() = 0;
  virtual int GetFontHeight() = 0;
  // The normal font's height with its external leading.
  virtual int GetLineHeight();
  virtual HDC GetDC() = 0;
  virtual void ReleaseDC(HDC dc) = 0;
  virtual void DrawRun(HDC dc, const ztfTextRun& run) = 0;
  // Makes the five fonts (bold, normal, underlined, italic, bold italic)
  // from the height and face; each one refused sets 25013 and the others
  // are still made. Nothing without a DC or with a status already set.
  virtual void CreateFonts(zbsStatus* status, HDC dc);
  // Bold italic, bold, italic, underlined (a link) or normal; selected into
  // the current DC when it is not the font selected last.
  virtual void SelectRunFont(const ztfTextRun& run);

  // Draws the runs that meet the rows first .. last (cut to the text) and
  // the columns, links in the link colour, with the shared palette selected.
  void DrawRuns(HDC dc, std::int32_t firstLine, std::int32_t lastLine, std::int32_t firstColumn,
                std::int32_t lastColumn, COLORREF linkColour);
  void DeleteFonts();
  // The place of the line's first run; (0, 0) for line 0 or none.
  POINT GetLinePosition(std::int32_t line) const;

  HFONT GetFont(FontKind kind) const { return m_fonts[kind] ? static_cast<HFONT>(m_fonts[kind]->GetSafeHandle()) : nullptr; }
  HFONT GetSelectedFont() const { return m_selected; }

 protected:
  // Attaches a DC as the current one with no font selected (null detaches).
  void SetCurrentDC(HDC dc);
  // Makes the font of a kind from a description; false when it cannot be
  // made (the kind then has none).
  bool MakeFont(FontKind kind, const LOGFONT& description);
  HDC m_dc = nullptr;
  HFONT m_selected = nullptr;

 private:
  bool Extent(const char* text, int count, SIZE* size);
  std::unique_ptr<afxFont> m_fonts[kFontKinds];
};

class zwdScreenTextContext : public zwdTextContext {
 public:
  // The face name is string faceId of the current resource module.
  zwdScreenTextContext(zbsStatus* status, std::uint16_t faceId);
  std::string GetFaceName() override { return m_face; }
  int GetFontHeight() override { return 16; }
  HDC GetDC() override { return ::GetDC(nullptr); }
  void ReleaseDC(HDC dc) override { ::ReleaseDC(nullptr, dc); }
  // The run's text, with its own length, at the run's place.
  void DrawRun(HDC dc, const ztfTextRun& run) override;

 private:
  std::string m_face;
};

class zwdDCTextContext : public zwdTextContext {
 public:
  zwdDCTextContext(zbsStatus* status, HDC dc);
  // The DC's face, at most 19 characters.
  std::string GetFaceName() override;
  // 12 points at the DC's vertical resolution.
  int GetFontHeight() override { return m_resolution * 12 / 72; }
  HDC GetDC() override { return m_handle; }
  void ReleaseDC(HDC) override {}
  // Runs above the top offset are skipped; others move up by it and down
  // by the font's external leading.
  void DrawRun(HDC dc, const ztfTextRun& run) override;
  void SetTopOffset(std::int32_t top) { m_top = top; }

 private:
  int m_resolution = 0;
  HDC m_handle = nullptr;
  std::int32_t m_top = 0;
};
