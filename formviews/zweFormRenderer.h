// The screen side of form drawing: zweScreenDevice draws a form page in
// colour on a window DC (background fills in the screen's background
// colour with the application's palette, the colour rule of field texts,
// the drill-down caption and the marks beside fields), and zweFormRenderer
// is the page object of one form that owns such a device, adds page
// margins and scrolling, and answers the page view in device pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "platform/wincore/wincore.h"
#include "printing/device/zflPrinterDevice.h"
#include "returnmodel/model/ztfTableBase.h"

class zafBitmap;
class zafNamedTarget;
class ztfForm;
class ztfTableEntry;

// Resource ids of the marks beside fields: the drill-down mark, the
// taxpayer, spouse and joint allocation marks, and the three allocation
// marks of a field that also drills down.
inline constexpr std::uint16_t kZweDrillMark = 10003;
inline constexpr std::uint16_t kZweTaxpayerMark = 10004;
inline constexpr std::uint16_t kZweSpouseMark = 10005;
inline constexpr std::uint16_t kZweJointMark = 10006;
inline constexpr std::uint16_t kZweDrillTaxpayerMark = 10007;
inline constexpr std::uint16_t kZweDrillSpouseMark = 10008;
inline constexpr std::uint16_t kZweDrillJointMark = 10009;
// The drill-down caption ("Delvix") and the forms-font style it is set in.
inline constexpr std::uint16_t kZweDrillCaptionString = 10547;
inline constexpr std::uint16_t kZweDrillCaptionStyle = 51;
// A field that drills down has this bit in its flags.
inline constexpr std::uint16_t kZweDrillFlag = 0x800;

// What the screen device asks of the allocation between taxpayer and
// spouse; the document's allocation target answers it once it exists.
class zweAllocationSource {
 public:
  virtual ~zweAllocationSource() = default;
  virtual bool IsShowingAllocations() = 0;
  virtual bool IsExcluded(ztfForm* form, std::uint16_t field) = 0;
  // The field's allocation text ("T", "S", "J" ...); empty for none.
  virtual std::string AllocationText(ztfForm* form, std::uint16_t field) = 0;
  virtual std::uint16_t AllocationCode(ztfForm* form, std::uint16_t field) = 0;
};

// The mark a field gets from its flags and the first letter of its
// allocation text (0 for none): 10003 for a drill-down field, 10004-10006
// for T, S, J, and 10007-10009 when both apply.
std::uint16_t zweMarkFor(std::uint16_t fieldFlags, char allocation);

class zweScreenDevice : public zflPrinterDevice {
 public:
  // Loads the marks from the current resource module; the allocation marks
  // only with an allocation source (not owned, may be null).
  explicit zweScreenDevice(zweAllocationSource* allocation = nullptr);
  ~zweScreenDevice() override;

  // The fixed colour replaces the colour rule while the switch is on (the
  // field editors draw a field's picture in it).
  void SetFixedColour(bool on, COLORREF colour = 0x0000FFFF) {
    m_fixedOn = on ? 1 : 0;
    m_fixed = colour;
  }
  bool IsFixedColour() const { return m_fixedOn != 0; }
  COLORREF GetBackgroundColour() const { return m_background; }
  bool HasMark(std::uint16_t id) const;

  // Without a DC, the screen's resolution (the mapping is then ready
  // before the first paint).
  ZBS_NODISCARD zbsStatus GetFormResolution(std::uint16_t* x, std::uint16_t* y) override;

  // --- overridden drawing
  ZBS_NODISCARD zbsStatus FillPatternRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                          unsigned colour) override;
  COLORREF GetMarkColour(std::uint16_t fieldFlags, std::uint16_t moreFlags) override;
  ZBS_NODISCARD zbsStatus EraseRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
  // The field, then its mark at its right edge.
  ZBS_NODISCARD zbsStatus DrawField(const zfdRect& rect, const zfdFieldDrawing& field) override;

  // --- the screen's own operations
  // Fills with the background colour (WHITENESS for plain white).
  ZBS_NODISCARD zbsStatus FillBackground(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  std::uint16_t GetAllocationCode(ztfForm* form, std::uint16_t field);
  // "Delvix" centred in the rectangle, clipped to it.
  ZBS_NODISCARD zbsStatus DrawDrillCaption(const RECT& rect);
  // The mark of the field at (x, y) over a background fill; 0 without one.
  ZBS_NODISCARD zbsStatus DrawFieldMark(std::uint16_t fieldFlags, ztfForm* form, std::uint16_t field, std::int32_t x,
                                        std::int32_t y);
  // The mark the field would get (0 for none).
  std::uint16_t ChooseMark(std::uint16_t fieldFlags, ztfForm* form, std::uint16_t field);

  // The page object being drawn, for the marks' form.
  void SetForm(ztfForm* form) { m_form = form; }

 private:
  zafBitmap* Mark(std::uint16_t id) const;

  std::uint16_t m_fixedOn = 0;
  COLORREF m_fixed = 0x0000FFFF;
  COLORREF m_background = 0x00FFFFFF;
  std::unique_ptr<zafBitmap> m_marks[7];
  zweAllocationSource* m_allocation = nullptr;
  ztfForm* m_form = nullptr;
};

class zweFormRenderer : public ztfTable {
 public:
  // Status 3 when the device cannot be made; a failure to attach it leaves
  // the renderer without a device and its status in *status.
  zweFormRenderer(zbsStatus* status, ztfForm* form, zweAllocationSource* allocation = nullptr);
  ~zweFormRenderer() override;
  zweFormRenderer(const zweFormRenderer&) = delete;
  zweFormRenderer& operator=(const zweFormRenderer&) = delete;

  std::uint16_t GetTableKind() const override { return 0; }

  // Each takes the window's DC, attached for the call when the device does
  // not hold it yet.
  ZBS_NODISCARD virtual zbsStatus DrawRegion(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                             HDC dc);
  ZBS_NODISCARD virtual zbsStatus RedrawValues(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                               HDC dc);
  // The field values of an area (in the device's pixels after its shift)
  // drawn into a DC of their own, such as a field editor's picture.
  ZBS_NODISCARD zbsStatus DrawFieldsOn(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, HDC dc);
  // A field that is one part of a run of kind-3 fields redraws the run.
  ZBS_NODISCARD virtual zbsStatus RedrawField(std::uint16_t field, std::uint16_t row, HDC dc);
  ZBS_NODISCARD virtual zbsStatus SetMargins(std::int32_t left, std::int32_t top, std::int32_t right,
                                             std::int32_t bottom, HDC dc);
  ZBS_NODISCARD virtual zbsStatus HitTestAt(std::int32_t x, std::int32_t y, HDC dc, std::uint16_t* field,
                                            std::uint16_t* row);
  ZBS_NODISCARD virtual zbsStatus GetFieldRectAt(std::uint16_t field, std::uint16_t row, HDC dc, std::int32_t* x,
                                                 std::int32_t* y, std::int32_t* width, std::int32_t* height);
  // The boxes the field's place on the page draws instead of a text: a check
  // box is one box standing for its place's value byte, a row of choice
  // boxes has the value byte's number of boxes standing for 1, 2, ... (box
  // k for *first + k - 1). *boxes is 0 for a place that shows its value as
  // text and for a field the page does not place. A table column answers
  // for each of its cells.
  ZBS_NODISCARD virtual zbsStatus GetPlacedBoxes(std::uint16_t field, std::uint16_t* boxes, std::uint16_t* first);
  // The page size at the magnification; the current one is kept.
  ZBS_NODISCARD virtual zbsStatus MeasureAtZoom(std::uint16_t magnification, HDC dc, std::int32_t* width,
                                                std::int32_t* height);
  // The table's page size plus the margins.
  ZBS_NODISCARD virtual zbsStatus GetPageSizeAt(HDC dc, std::int32_t* width, std::int32_t* height);
  virtual std::uint16_t GetMagnification(HDC dc);
  ZBS_NODISCARD virtual zbsStatus SetMagnification(std::uint16_t magnification, HDC dc);
  // The font that field-editing controls use at the current magnification
  // on the DC, and the thickness of a line of width code 2 there; status 4
  // without a device.
  ZBS_NODISCARD virtual zbsStatus GetFieldEditFont(HDC dc, LOGFONT* font, std::int32_t* lineWidth);
  // The view origin in device pixels: the page's corner lies at minus it.
  ZBS_NODISCARD virtual zbsStatus SetOrigin(std::int32_t x, std::int32_t y, HDC dc);
  virtual void GetOrigin(HDC dc, std::int32_t* x, std::int32_t* y);
  // The device distance of a line step per axis: ten form units (a tenth
  // of an inch on the library's layouts), at least one pixel.
  ZBS_NODISCARD virtual zbsStatus GetUnitSize(HDC dc, std::int32_t* dx, std::int32_t* dy);
  // The rows a table's place shows (scrolled) and the band above its first
  // row (empty when the place has none), in the DC's pixels.
  ZBS_NODISCARD virtual zbsStatus GetTablePlaceAt(ztfTableEntry* table, HDC dc, zfdRect* rows, zfdRect* band);
  zweScreenDevice* GetDevice() const { return m_device; }
  virtual COLORREF GetFieldColour(std::uint16_t fieldFlags, std::uint16_t moreFlags);

  // Margins in device pixels.
  std::int32_t GetLeftMargin() const { return m_left; }
  std::int32_t GetTopMargin() const { return m_top; }

 protected:
  // Draws the device rectangle with the two drawing flags.
  ZBS_NODISCARD zbsStatus DrawArea(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                   bool fieldsOnly, bool kind23);

 private:
  // Attaches the DC for one operation and keeps the mapping at the DC's
  // resolution; detaches on leaving when it attached.
  class DCScope;

  zweScreenDevice* m_device = nullptr;
  std::uint16_t m_layoutResX = 100;
  std::uint16_t m_layoutResY = 100;
  std::int16_t m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
};
