// zfdPageMapper: the base of the output devices (screen, printer, character
// grid). It maps form coordinates (form units at the device's form
// resolution) to device coordinates and back under a magnification and an
// origin, gives line widths for the layouts' width codes, and fits a form
// page onto a printer page. Devices supply the page queries and the drawing
// operations; the layout blocks position their elements through the mapper.
//
// Mapping, per axis, with scale s = device resolution / form resolution x
// magnification / 100 and the origin o in form units:
//   device = trunc(form x s) - trunc(o x s)
//   form   = trunc(device / s) + o
// so a negative origin moves the form right and down on the device.
#pragma once

#include <cstdint>

#include "formlib/status.h"
#include "foundation/status.h"
#include "formlib/zfdBaseObject.h"

class zfdByteItem;
class zfdLayoutElement2000;
class zfdLayoutElement2001;
class zfdLayoutElement2002;
class zfdLayoutElement2004;

// Whether a drawing status counts as drawn: 0, or drawn with a fitting
// notice (zfd::kTextFitted, zfd::kTextTooWide) that the page drawing reports at its end.
inline bool zfdIsDrawn(zbsStatus status) {
  return status == zbs::kOk || status == zfd::kTextFitted || status == zfd::kTextTooWide;
}

// A rectangle in device (or page) coordinates.
struct zfdRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
};

// Text alignment of the drawing operations: 1 right, 2 centred, 3
// justified, any other value left.
enum class zfdTextAlign { kLeft, kRight, kCentre, kJustify };
inline zfdTextAlign zfdAlignOf(std::uint16_t value) {
  switch (value) {
    case 1: return zfdTextAlign::kRight;
    case 2: return zfdTextAlign::kCentre;
    case 3: return zfdTextAlign::kJustify;
    default: return zfdTextAlign::kLeft;
  }
}

// The arguments of DrawText after the rectangle, passed through from the
// layout unchanged.
struct zfdTextDrawing {
  std::uint16_t lineCount = 0;
  const zfdByteItem* fonts = nullptr;       // one font item (the line's size) per line
  std::uint16_t alignment = 0;              // see zfdAlignOf
  std::uint16_t leader = 0;                 // non-zero: a dotted leader fills the rest of the line
  const std::uint16_t* lengths = nullptr;   // one length per line
  const char* const* texts = nullptr;       // one text per line (not terminated)
  std::uint16_t layoutFlag = 0;             // the layout header's flag
  std::uint16_t value1 = 0;                 // two values of the caller
  std::uint16_t value2 = 0;
  // 6 when the lines, their lengths, texts or font items are missing.
  ZBS_NODISCARD zbsStatus Check() const;
};

// The arguments of DrawField after the rectangle.
struct zfdFieldDrawing {
  std::uint16_t placeRowsRunDown = 0;       // the field place: its rows run down (else across)
  std::uint16_t placeScrolls = 0;           // the field place scrolls its rows (else spreads them)
  const zfdByteItem* value = nullptr;       // the place's value item
  std::uint8_t fieldKind = 0;               // the field record's kind byte
  std::uint8_t secondByte = 0;              // and its second byte
  std::uint16_t fieldFlags = 0;             // the field entry's flags
  std::uint8_t cellFlags = 0;               // its value cell's flags (0x10 estimated, 0x80 error)
  std::uint16_t valueType = 0;
  std::uint32_t options = 0;                // the field record's 32-bit options
  std::uint16_t kindCode = 0;               // the place's kind resolved by the value type
  const char* text = nullptr;               // the formatted value, or null
  std::uint16_t wholeTexts = 0;
  // A check box or a row of choice boxes (zfdSortedEntry::GetBoxes): the
  // number of boxes in the place (0: the value is drawn as text) and the
  // box that holds the mark, from 1 (0: none).
  std::uint16_t boxes = 0;
  std::uint16_t checked = 0;
};

// Box n (from 1) of a row of `boxes` boxes in a place: the place is cut into
// that many equal cells, side by side when it is wider than high, else one
// under another, and each box is the largest square centred in its cell.
// Empty for n outside 1..boxes.
zfdRect zfdBoxRect(const zfdRect& place, std::uint16_t boxes, std::uint16_t n);

// The bitmap of a layout: rows of 16-pixel words, little-endian.
struct zfdBitmapDrawing {
  std::uint16_t word = 0;                   // passed through from the layout
  std::uint16_t width = 0;                  // pixels
  std::uint16_t height = 0;                 // rows
  const std::uint8_t* rows = nullptr;       // height rows of (width + 15) / 16 words
};

class zfdPageMapper : public zfdBaseObject {
 public:
  zfdPageMapper() = default;
  zfdPageMapper(const zfdPageMapper&) = delete;
  zfdPageMapper& operator=(const zfdPageMapper&) = delete;
  ~zfdPageMapper() override = default;

  // A text dump of the mapper; nothing here.
  ZBS_NODISCARD virtual zbsStatus Dump() { return zbs::kOk; }

  // --- device queries (device units), zfd::kNoDevice when no device context is attached
  ZBS_NODISCARD virtual zbsStatus GetFormResolution(std::uint16_t* x, std::uint16_t* y) = 0;
  ZBS_NODISCARD virtual zbsStatus GetPageSize(std::int16_t* width, std::int16_t* height) = 0;
  ZBS_NODISCARD virtual zbsStatus GetPrintableSize(std::int16_t* width, std::int16_t* height) = 0;
  ZBS_NODISCARD virtual zbsStatus GetPrintableOffset(std::int16_t* x, std::int16_t* y) = 0;

  // --- device drawing, each with a device rectangle. Statuses: 0 drawn;
  // zfd::kTextFitted and zfd::kTextTooWide drawn with a fitting notice; anything else a failure.
  // The base draws nothing and answers 10250.
  // Lines: the rectangle covers the line with its thickness; `style` is the
  // layout's style byte (high nibble a style, low nibble a width code).
  ZBS_NODISCARD virtual zbsStatus DrawLineKind0(const zfdRect& rect, std::uint8_t style, std::uint8_t extra);  // vertical, first kind
  ZBS_NODISCARD virtual zbsStatus DrawLineKind1(const zfdRect& rect, std::uint8_t style, std::uint8_t extra);  // horizontal, first kind
  ZBS_NODISCARD virtual zbsStatus DrawLineKind2(const zfdRect& rect, std::uint8_t style, std::uint8_t extra);  // vertical, second kind
  ZBS_NODISCARD virtual zbsStatus DrawLineKind3(const zfdRect& rect, std::uint8_t style, std::uint8_t extra);  // horizontal, second kind
  ZBS_NODISCARD virtual zbsStatus DrawBox(const zfdRect& rect, std::uint8_t style, std::uint8_t extra);
  ZBS_NODISCARD virtual zbsStatus DrawBitmap(const zfdRect& rect, const zfdBitmapDrawing& bitmap);
  ZBS_NODISCARD virtual zbsStatus DrawText(const zfdRect& rect, const zfdTextDrawing& text);
  ZBS_NODISCARD virtual zbsStatus DrawField(const zfdRect& rect, const zfdFieldDrawing& field);

  // --- page-level drawing of layout elements. Each takes the element's
  // page rectangle (moved down by the section offset `dy`), applies the view
  // clipping when it is on, moves the element by the shift, converts it to
  // device coordinates and ends in the device operation of the same kind.
  // With clipping on: texts and fields are drawn when their origin lies in
  // the view, boxes when they lie wholly in it, bitmaps never, lines when
  // they overlap it (cut to it; the end adjustment is dropped where a line
  // is cut). An element left out answers 0.
  void SetView(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  void SetShift(std::int32_t x, std::int32_t y) {
    m_shiftX = x;
    m_shiftY = y;
  }
  void SetClipping(bool on) { m_clip = on ? 1 : 0; }
  bool IsClipping() const { return m_clip != 0; }
  // Fields whose text leaves the device area set the overflow mark while
  // the mapper watches for it.
  void WatchOverflow(bool on) { m_watchOverflow = on ? 1 : 0; }
  bool HasOverflow() const { return m_overflow != 0; }
  void ClearOverflow() { m_overflow = 0; }
  // Both corners of a page rectangle in device coordinates.
  void ToDeviceRect(const zfdRect& page, zfdRect* device) const;

  // Lines of kind 0-3 (0 and 2 vertical, 1 and 3 horizontal): the device
  // rectangle covers the line's thickness (its width code through
  // GetLineWidth), centred on its page position; an adjusted end reaches
  // half a thickness further.
  ZBS_NODISCARD zbsStatus MapLine(int kind, const zfdLayoutElement2002& line, std::int32_t dy = 0);
  // A box inset by half an edge thickness (its width code) on each side
  // named in its style (0x10 top, 0x40 bottom, 0x20 left, 0x80 right); not
  // drawn when nothing is left.
  ZBS_NODISCARD zbsStatus MapBox(const zfdLayoutElement2004& box, std::int32_t dy = 0);
  // A bitmap at its place, one page unit per pixel.
  ZBS_NODISCARD zbsStatus MapBitmap(const zfdLayoutElement2000& place, const zfdLayoutElement2001& bitmap, std::int32_t dy = 0);
  ZBS_NODISCARD zbsStatus MapText(const zfdRect& page, const zfdTextDrawing& text);
  ZBS_NODISCARD zbsStatus MapField(const zfdRect& page, const zfdFieldDrawing& field);
  // A horizontal double line for printing: two lines of the first kind,
  // the second `gap` page units below the first.
  ZBS_NODISCARD zbsStatus MapDoubleLine(std::int32_t x, std::int32_t y, std::int32_t length, std::int32_t gap, std::uint8_t style);

  // --- settings; each recomputes the mapping
  // 6 for 0; else stores m (per cent), resets the point reference to 72 and
  // asks the device for the form resolution.
  ZBS_NODISCARD zbsStatus SetMagnification(std::uint16_t m);
  // Stores the origin (form units), resets the point reference and asks the
  // device for the form resolution.
  ZBS_NODISCARD zbsStatus SetViewExtent(std::int16_t x, std::int16_t y);
  void GetOrigin(std::int16_t* x, std::int16_t* y) const {
    *x = m_originX;
    *y = m_originY;
  }
  // A further shift of the mapping in device units, for devices that
  // scroll by whole pixels: a device point is the mapped point less the
  // shift, and a form point is found from the device point plus the shift.
  void SetDeviceShift(std::int32_t x, std::int32_t y) {
    m_pixelX = x;
    m_pixelY = y;
  }
  void GetDeviceShift(std::int32_t* x, std::int32_t* y) const {
    *x = m_pixelX;
    *y = m_pixelY;
  }
  // 6 when either is 0; else stores them and recomputes as above.
  ZBS_NODISCARD zbsStatus SetDeviceResolution(std::uint16_t x, std::uint16_t y);

  // --- mapping
  void ToDevicePoint(std::int32_t x, std::int32_t y, std::int16_t* dx, std::int16_t* dy) const;
  void ToDeviceY(std::int32_t y, std::int16_t* dy) const;
  void ToFormPoint(std::int32_t x, std::int32_t y, std::int16_t* fx, std::int16_t* fy) const;
  std::int16_t ToFormX(std::int32_t x) const;
  std::int16_t ToFormY(std::int32_t y) const;

  // Device thickness of a line of width code 0-13 (0.2, 0.5, 1, 2 ... 12
  // units of the axis); at least 1. Codes beyond the table are one unit.
  std::int16_t GetLineWidth(std::uint16_t code, int vertical) const;
  // length x the vertical unit, at least 1.
  std::int16_t ScaleLength(std::int32_t length) const;
  // Scales a size given at resolution r to the form resolution and the
  // magnification; 1 when it changed anything.
  int AdjustSize(std::uint16_t r, std::int16_t* width, std::int16_t* height) const;
  // The recorded printable size mapped to device units, relative to the
  // mapped origin (0, 0).
  void GetPrintableExtent(std::int16_t* width, std::int16_t* height) const;

  // --- fitting to a printer page
  void SetStoredPlacement(std::int16_t originX, std::int16_t originY, std::int16_t magnificationOffset);
  // Turns the stored placement off and gives the saved word.
  void ClearStoredPlacement(std::uint16_t* word);
  bool HasStoredPlacement() const { return m_storedInUse != 0; }
  // Fits a form extent of (w, h) device units onto the device's page: (a, b)
  // is the point that a left alignment keeps clear, (c, d) the top margin
  // point; see the source. 6 for an empty extent; device statuses pass
  // through.
  ZBS_NODISCARD virtual zbsStatus FitToPage(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t w,
                              std::int32_t h, int alignLeft);

  // --- state, for the devices and tests
  std::uint16_t GetMagnification() const { return m_magnification; }
  std::uint16_t GetDeviceResolutionX() const { return m_deviceResX; }
  std::uint16_t GetDeviceResolutionY() const { return m_deviceResY; }
  std::uint16_t GetFormResolutionX() const { return m_formResX; }
  std::uint16_t GetFormResolutionY() const { return m_formResY; }
  std::uint16_t GetPointReferenceX() const { return m_pointRefX; }
  std::uint16_t GetPointReferenceY() const { return m_pointRefY; }
  double GetScaleX() const { return m_scaleX; }
  double GetScaleY() const { return m_scaleY; }
  double GetInverseX() const { return m_inverseX; }
  double GetInverseY() const { return m_inverseY; }
  double GetUnitX() const { return m_unitX; }
  double GetUnitY() const { return m_unitY; }
  std::int16_t GetPrintableWidth() const { return m_printableWidth; }
  std::int16_t GetPrintableHeight() const { return m_printableHeight; }

 protected:
  // Recomputes scales, units and offsets from the resolutions, the point
  // reference, the magnification and the origin; 10250 (with every scale
  // 1.0) when the form resolution is 0.
  ZBS_NODISCARD zbsStatus Recompute();
  // Resets the point reference, asks the device for the form resolution and
  // recomputes: the query's failure, else the recompute's status.
  ZBS_NODISCARD zbsStatus Refresh();

 private:
  // Stored placement.
  std::int16_t m_storedOriginX = 0;
  std::int16_t m_storedOriginY = 0;
  std::int16_t m_storedMagOffset = 0;
  std::uint16_t m_storedInUse = 0;
  std::uint16_t m_savedWord = 0;
  // Printable size recorded by FitToPage.
  std::int16_t m_printableWidth = 0;
  std::int16_t m_printableHeight = 0;
  std::int16_t m_originX = 0;
  std::int16_t m_originY = 0;
  std::int32_t m_pixelX = 0;
  std::int32_t m_pixelY = 0;
  std::uint16_t m_deviceResX = 1;
  std::uint16_t m_deviceResY = 1;
  std::uint16_t m_formResX = 1;
  std::uint16_t m_formResY = 1;
  std::uint16_t m_pointRefX = 72;
  std::uint16_t m_pointRefY = 72;
  std::uint16_t m_magnification = 100;
  double m_scaleX = 1.0, m_scaleY = 1.0;
  std::int16_t m_deviceOffsetX = 0, m_deviceOffsetY = 0;
  double m_inverseX = 1.0, m_inverseY = 1.0;
  std::int16_t m_formOffsetX = 0, m_formOffsetY = 0;
  double m_unitX = 1.0, m_unitY = 1.0;
  // View clipping of the page-level drawing.
  std::int32_t m_viewX = 0, m_viewY = 0, m_viewWidth = 0, m_viewHeight = 0;
  std::int32_t m_shiftX = 0, m_shiftY = 0;
  std::uint16_t m_clip = 0;
  std::uint16_t m_watchOverflow = 0;
  std::uint16_t m_overflow = 0;
};
