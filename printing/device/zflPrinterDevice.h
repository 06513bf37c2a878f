// zflPrinterDevice: the output device through which forms, statements and
// reports are drawn on a device context. It derives from the page mapper,
// which maps form coordinates to device units; its drawing operations take
// device units. It owns the fonts it selects, bands on printers that band,
// draws rules and grey fills with DRAWPATTERNRECT where the printer offers
// it, draws field boxes and their texts, dot leaders, check glyphs and
// attachment buttons, and starts and ends documents and pages. A printer
// DC object attached with UsePrinterDC brings the [Print] switches into
// play. Every drawing operation is virtual, so that a device for one part
// of a page can shift each by its origin.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formlib/zfdPageMapper.h"
#include "foundation/zbsString.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrintFontTable.h"

class afxDC;
class zflPrinterDC;

// The colour table of the forms (an index of 38 or more gives entry 0).
inline constexpr int kColourTableSize = 38;
COLORREF zflColour(unsigned index);
// A colour is grey when its three components are equal; its shade is
// (25500 - 100 x red) / 255, truncated: 0 white, 100 black.
bool zflIsGrey(COLORREF colour);
int zflShadePercent(COLORREF colour);

// One run of a text line: drawn in its style's font after the run before it.
struct zflTextRun {
  std::uint16_t style = 0;
  std::uint16_t length = 0;  // bytes of text
  const char* text = nullptr;
};

class zflPrinterDevice : public zfdPageMapper {
 public:
  // colourMode nonzero: field texts take the colours of their marks.
  explicit zflPrinterDevice(std::uint16_t colourMode = 0);
  ~zflPrinterDevice() override;
  std::uint16_t GetTypeId() const override { return 1; }
  int Compare(const zbsObject* other) const override { return this == other ? 0 : this < other ? -1 : 1; }

  // --- documents, pages and bands
  ZBS_NODISCARD virtual zbsStatus StartDoc(const char* documentName, std::int32_t ignored = 0);
  virtual int QueryFirst() { return 0; }
  ZBS_NODISCARD virtual zbsStatus StartPage();
  ZBS_NODISCARD virtual zbsStatus EndPage();
  ZBS_NODISCARD virtual zbsStatus EndDoc();
  ZBS_NODISCARD virtual zbsStatus AbortDoc();
  virtual int UserCancelled() { return 0; }
  virtual int QuerySecond() { return 1; }
  virtual void Notify(std::int32_t) {}
  // The next band of the page in device units; done 1 when none is left.
  ZBS_NODISCARD virtual zbsStatus NextBand(std::int32_t* left, std::int32_t* top, std::int32_t* right,
                                           std::int32_t* bottom, int* done);
  virtual void SetPortrait(int portrait);
  virtual void NotifyPageSetUp() {}
  // One page that says how the program sees the printer: names, driver
  // version, margins, language, banding and pattern rectangles, with black
  // squares at the page's corners. The caller starts and ends the
  // document. Nothing without a DC.
  void PrintTestPage();

  // --- rules, fills and pictures (device units)
  // A rule from (x, y) along its direction, of the line width of its code;
  // dashed rules are drawn as segments. colour indexes the colour table.
  ZBS_NODISCARD virtual zbsStatus DrawVerticalRule(std::int32_t x, std::int32_t y, std::int32_t length,
                                                   std::uint16_t widthCode, int dashed, unsigned colour);
  ZBS_NODISCARD virtual zbsStatus DrawHorizontalRule(std::int32_t x, std::int32_t y, std::int32_t length,
                                                     std::uint16_t widthCode, int dashed, unsigned colour);
  virtual int ThreeArgument(std::int32_t, std::int32_t, std::int32_t) { return 0; }
  ZBS_NODISCARD virtual zbsStatus FillPatternRect(std::int32_t x, std::int32_t y, std::int32_t width,
                                                  std::int32_t height, unsigned colour);
  // A monochrome picture: rows of (width + 15) / 16 little-endian words,
  // the leftmost pixel in the top bit, a set bit inked; stretched to
  // (drawWidth, drawHeight) when they differ from its size.
  ZBS_NODISCARD virtual zbsStatus DrawMonoBitmap(std::int32_t x, std::int32_t y, std::int32_t drawWidth,
                                                 std::int32_t drawHeight, std::uint16_t width,
                                                 std::uint16_t height, const std::uint8_t* rows);

  // --- texts
  // Text runs on one line in box, with dot leaders (kind 1, or 2 after a
  // check glyph at the right end); alignment 1 right, 2 centred, 3
  // justified. fullBox: the text uses the whole box (else it is inset by the
  // thick line width and set that much higher). Answers zfd::kTextFitted when
  // squeezed, zfd::kTextTooWide when still too wide, 0 when drawn, 6 for
  // missing runs.
  ZBS_NODISCARD virtual zbsStatus DrawLeaderText(const zfdRect& box, const zflTextRun* runs, int count,
                                                 std::uint16_t alignment, std::uint16_t leaderKind, unsigned colour,
                                                 bool fullBox = false);
  // A field's text in its box: kind 23 is a button; boxFlag draws the box's
  // edges; moreFlags 0x10 sets it in italic.
  ZBS_NODISCARD virtual zbsStatus DrawJustifiedText(const zfdRect& box, int boxFlag, std::uint16_t style,
                                                    std::uint16_t fieldKind, std::uint16_t fieldFlags,
                                                    std::uint16_t moreFlags, std::uint16_t alignment,
                                                    const char* text, int squeezeAllowed);
  ZBS_NODISCARD virtual zbsStatus GetResolution(std::int32_t* x, std::int32_t* y);
  virtual COLORREF GetMarkColour(std::uint16_t fieldFlags, std::uint16_t moreFlags);
  // Measures runs at *squeeze (squeezing further when allowed and too
  // wide): the total width, the break characters and their width, and in
  // *spread whether the line was squeezed or is to be justified (its breaks
  // then take the room left or give up what is missing). Answers kOk,
  // kBadArgument or zfl::kPrinterError.
  ZBS_NODISCARD virtual zbsStatus MeasureTextRuns(std::int32_t boxWidth, const zflTextRun* runs, int count,
                                                  std::int32_t* width, std::int32_t* breaks,
                                                  std::int32_t* breakWidth, std::int32_t* squeeze,
                                                  int squeezeAllowed, int justify, bool* spread);
  virtual int TextXOffset() { return 0; }
  // A bevelled button (style 1 pressed, 0x10 framed) with the attachment icon.
  ZBS_NODISCARD virtual zbsStatus DrawButton(std::int32_t x, std::int32_t y, std::int32_t width,
                                             std::int32_t height, std::uint16_t style);
  ZBS_NODISCARD virtual zbsStatus DrawAttachmentIcon(std::int32_t x, std::int32_t y, std::int32_t right,
                                                     std::int32_t bottom);
  virtual int FieldBoxFill() { return 0; }
  ZBS_NODISCARD virtual zbsStatus EraseRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

  // --- the page mapper's device operations
  ZBS_NODISCARD zbsStatus GetFormResolution(std::uint16_t* x, std::uint16_t* y) override;
  ZBS_NODISCARD zbsStatus GetPageSize(std::int16_t* width, std::int16_t* height) override;
  ZBS_NODISCARD zbsStatus GetPrintableSize(std::int16_t* width, std::int16_t* height) override;
  ZBS_NODISCARD zbsStatus GetPrintableOffset(std::int16_t* x, std::int16_t* y) override;
  // Lines of a layout: the rectangle covers the line; a style's high nibble
  // makes it dashed, its extra byte is the colour.
  ZBS_NODISCARD zbsStatus DrawLineKind0(const zfdRect& rect, std::uint8_t style, std::uint8_t extra) override;
  ZBS_NODISCARD zbsStatus DrawLineKind1(const zfdRect& rect, std::uint8_t style, std::uint8_t extra) override;
  ZBS_NODISCARD zbsStatus DrawLineKind2(const zfdRect& rect, std::uint8_t style, std::uint8_t extra) override;
  ZBS_NODISCARD zbsStatus DrawLineKind3(const zfdRect& rect, std::uint8_t style, std::uint8_t extra) override;
  // A box's edges named in its style (0x10 top, 0x20 left, 0x40 bottom, 0x80 right).
  ZBS_NODISCARD zbsStatus DrawBox(const zfdRect& rect, std::uint8_t style, std::uint8_t widthCode) override;
  ZBS_NODISCARD zbsStatus DrawBitmap(const zfdRect& rect, const zfdBitmapDrawing& bitmap) override;
  // A layout text: its lines are the runs of one line, each in its font item's style.
  ZBS_NODISCARD zbsStatus DrawText(const zfdRect& rect, const zfdTextDrawing& text) override;
  // A field's value in its place: a check box or a row of choice boxes
  // (field.boxes) is drawn as its boxes with an "X" in the one checked;
  // any other value as its text (DrawJustifiedText, the place's value
  // byte its style, its kind code the alignment and the value cell's flags
  // the more flags).
  ZBS_NODISCARD zbsStatus DrawField(const zfdRect& rect, const zfdFieldDrawing& field) override;

  // --- attaching, fonts and state
  // Null detaches.
  void AttachDC(HDC dc);
  void UsePrinterDC(zflPrinterDC* printerDC);
  // Selects the style's font at a squeeze (italic mode 0: the style's, 1
  // italic, else upright); *height receives the font height.
  ZBS_NODISCARD zbsStatus SelectFontForStyle(std::uint16_t style, std::int32_t squeeze, std::int32_t* height,
                                             int italicMode = 0);
  // False (and the LOGFONT unchanged) for a style at or above the count.
  bool GetFormFontLogFont(std::uint16_t style, LOGFONT* font) const;
  const char* GetStyleNameText(std::uint16_t style) const { return m_fonts.StyledName(style); }
  // The forms-font table's style (null at or above the count).
  const zflFontStyle* GetFontStyle(std::uint16_t style) const { return m_fonts.Style(style); }
  void ReleaseFont();
  void KeepBoxInteriors() { m_keepBoxInteriors = 1; }
  void EraseBoxInteriors() { m_keepBoxInteriors = 0; }
  std::uint32_t GetPendingWarnings() const { return std::uint32_t{m_warnings[0]} << 16 | m_warnings[1]; }

  HDC GetDC() const { return m_dc; }
  bool IsBanding() const { return m_banding != 0; }
  bool UsesPatternRects() const { return m_patternRects != 0; }
  std::int32_t GetThinLine() const { return m_thinLine; }
  std::int32_t GetThickLine() const { return m_thickLine; }
  std::int32_t GetLeaderUnit() const { return m_leaderUnit; }
  const LOGFONT& GetCurrentFont() const { return m_logFont; }

 protected:
  // Whether a field text too wide for its box is fitted by FitFieldText
  // instead of being squeezed step by step (the base: never).
  virtual bool FitsFieldTexts() const { return false; }
  // Makes a field text measured wider than `room` fit: the device may
  // shorten the run and choose a squeeze, measuring again into *width and
  // *breaks, and *spread as MeasureTextRuns sets it. Answers the measuring
  // status.
  ZBS_NODISCARD virtual zbsStatus FitFieldText(std::int32_t room, zflTextRun* run, std::int32_t* width,
                                               std::int32_t* breaks, std::int32_t* squeeze, int justify,
                                               bool* spread);

 private:
  // The four edges of a box in the thin line.
  void DrawBoxEdges(const zfdRect& box);
  // The boxes of a check-box or choice place (zfdBoxRect), each inside
  // erased unless box interiors are kept, and the mark in the box checked
  // in the field's mark colour.
  ZBS_NODISCARD zbsStatus DrawCheckBoxes(const zfdRect& rect, const zfdFieldDrawing& field);
  ZBS_NODISCARD zbsStatus DrawRule(std::int32_t x, std::int32_t y, std::int32_t length, std::uint16_t widthCode,
                                   int dashed, unsigned colour, bool vertical);
  // One solid rectangle: DRAWPATTERNRECT for greys when available, else PatBlt.
  ZBS_NODISCARD zbsStatus PaintRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                    unsigned colour);
  HFONT MakeFont(std::uint16_t style) const;
  ZBS_NODISCARD zbsStatus DrawRuns(std::int32_t x, std::int32_t baseline, const zflTextRun* runs, int count,
                                   std::int32_t squeeze, std::int32_t extra, std::int32_t breaks, int italicMode,
                                   std::int32_t* end);

  zflPrintFontTable m_fonts;
  HDC m_dc = nullptr;
  std::int32_t m_unitsX = 1, m_unitsY = 1;
  std::uint16_t m_banding = 0;
  std::uint16_t m_bandEscape = 0;
  std::uint16_t m_textAllowed = 1;
  std::uint16_t m_graphicsAllowed = 1;
  std::uint16_t m_pageStarted = 0;
  std::uint16_t m_physicalSize = 0;
  std::uint16_t m_physicalOffsets = 0;
  std::uint16_t m_patternRects = 0;
  std::uint16_t m_keepBoxInteriors = 1;
  LOGFONT m_logFont;
  std::uint16_t m_style = 0;
  std::uint8_t m_widthPercent = 100;
  std::int32_t m_italic = 0;
  int m_measureItalic = 0;  // the italic mode measuring selects with
  HFONT m_font = nullptr;
  HGDIOBJ m_replacedFont = nullptr;
  std::int16_t m_thinLine = 0;
  std::int16_t m_thickLine = 0;
  HFONT m_checkFont = nullptr;
  HFONT m_leaderFont = nullptr;
  std::int32_t m_leaderUnit = 0xFFFF;
  std::uint16_t m_colourMode = 0;
  zflPrinterDC* m_printerDC = nullptr;
  zbsString m_scratch;
  std::uint16_t m_warnings[2] = {0, 0};
};
