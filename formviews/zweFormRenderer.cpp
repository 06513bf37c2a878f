/*
 * Draws a form on the screen by way of a printer device that also paints backgrounds and the small
 * marks beside fields. The renderer owns that device and lends it to its base table as the page
 * mapper. A drawing or measuring call attaches the caller's DC through a DCScope, which also sets
 * the mapping from layout units to pixels, and detaches it on return. Margins, origin and
 * magnification outlast the calls: the margins are kept in the renderer, the other two in the
 * device.
 */
#include "formviews/zweFormRenderer.h"

#include <algorithm>
#include <new>

#include "formlib/status.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdLayoutBlock.h"
#include "formlib/zfdSortedEntry.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "printing/device/status.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfTableEntry.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"

namespace {
// The order matches m_marks slot by slot. The plain drill mark must stay first, because a device
// without an allocation source loads that slot alone.
constexpr std::uint16_t kMarkIds[7] = {kZweDrillMark,         kZweTaxpayerMark,      kZweSpouseMark,    kZweJointMark,
                                       kZweDrillTaxpayerMark, kZweDrillSpouseMark,   kZweDrillJointMark};
constexpr std::int16_t kLineUnits = 10;
constexpr COLORREF kPlainWhite = 0x00FFFFFF;
// The high byte 0x02 marks a palette-relative colour, which Windows matches against the palette
// selected in the DC; the fills that use it therefore select the palette first.
constexpr COLORREF kPaletteWhite = 0x02FFFFFF;
}  // namespace

// Letters other than T, S and J count as no allocation. With the drill flag, 'T' gives the
// combined drill and taxpayer mark and no letter gives the plain drill mark; with neither flag nor
// letter the answer is 0, which means nothing to draw.
std::uint16_t zweMarkFor(std::uint16_t fieldFlags, char allocation) {
  const bool drill = (fieldFlags & kZweDrillFlag) != 0;
  switch (allocation) {
    case 'T': return drill ? kZweDrillTaxpayerMark : kZweTaxpayerMark;
    case 'S': return drill ? kZweDrillSpouseMark : kZweSpouseMark;
    case 'J': return drill ? kZweDrillJointMark : kZweJointMark;
    default: return drill ? kZweDrillMark : 0;
  }
}

// ---- the screen device ----------------------------------------------------------

zweScreenDevice::zweScreenDevice(zweAllocationSource* allocation) : zflPrinterDevice(1), m_allocation(allocation) {
  const int colourClass = zwdValues().colorClass;
  m_background = zwdApp::GetPaletteHandle() != nullptr && colourClass >= 3 ? kPaletteWhite : kPlainWhite;
  HINSTANCE module = afxGetResourceHandle();
  // Without an allocation source ChooseMark never finds a letter, so the plain drill mark is the
  // one mark it can ask for.
  const int count = m_allocation ? 7 : 1;
  for (int i = 0; i < count; ++i) {
    zbsStatus status = 0;
    auto mark = zbs::New<zafBitmap>(nullptr, &status, kMarkIds[i], module);
    // A bitmap that fails to load leaves its slot empty and is not reported: the field is then
    // drawn without its mark.
    if (mark && status == 0 && mark->GetHandle()) m_marks[i] = std::move(mark);
  }
}

zweScreenDevice::~zweScreenDevice() = default;

zafBitmap* zweScreenDevice::Mark(std::uint16_t id) const {
  // Null stands both for an unknown id and for a mark that was not loaded.
  for (int i = 0; i < 7; ++i)
    if (kMarkIds[i] == id) return m_marks[i].get();
  return nullptr;
}

bool zweScreenDevice::HasMark(std::uint16_t id) const { return Mark(id) != nullptr; }

zbsStatus zweScreenDevice::GetFormResolution(std::uint16_t* x, std::uint16_t* y) {
  // Between the renderer's calls no DC is attached, so the resolution then comes from the system
  // values, with 96 standing in for one that is not positive.
  if (GetDC()) return zflPrinterDevice::GetFormResolution(x, y);
  const zwdSystemValues& values = zwdValues();
  *x = static_cast<std::uint16_t>(values.dpiX > 0 ? values.dpiX : 96);
  *y = static_cast<std::uint16_t>(values.dpiY > 0 ? values.dpiY : 96);
  return zbs::kOk;
}

zbsStatus zweScreenDevice::FillBackground(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  HDC dc = GetDC();
  if (!dc) return zbs::kRecordNotFound;
  // Plain white needs neither brush nor palette. The palette white below does, and its selector
  // lives to the end of the function so that the palette is still selected during the fill.
  if (m_background == kPlainWhite) return PatBlt(dc, x, y, width, height, WHITENESS) ? zbs::kOk : zbs::kRecordNotFound;
  zwdPaletteSelector palette(dc, zwdApp::GetPaletteHandle());
  HBRUSH brush = CreateSolidBrush(m_background);
  if (!brush) return zbs::kRecordNotFound;
  RECT r{x, y, x + width, y + height};
  // FillRect leaves out the right and bottom edges, so this covers exactly width by height pixels.
  const int filled = FillRect(dc, &r, brush);
  DeleteObject(brush);
  return filled ? zbs::kOk : zbs::kRecordNotFound;
}

zbsStatus zweScreenDevice::EraseRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  return FillBackground(x, y, width, height);
}

zbsStatus zweScreenDevice::FillPatternRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                           unsigned colour) {
  HDC dc = GetDC();
  if (!dc) return zbs::kRecordNotFound;
  zwdPaletteSelector palette(dc, zwdApp::GetPaletteHandle());
  // The selector above keeps the palette in the DC during the base class's fill. Whatever failure
  // the base reports goes out as kRecordNotFound.
  const zbsStatus status = zflPrinterDevice::FillPatternRect(x, y, width, height, colour);
  return status == 0 ? zbs::kOk : zbs::kRecordNotFound;
}

COLORREF zweScreenDevice::GetMarkColour(std::uint16_t fieldFlags, std::uint16_t moreFlags) {
  // While a fixed colour is switched on it overrides the colour that the flags would give.
  if (m_fixedOn) return m_fixed;
  return zflPrinterDevice::GetMarkColour(fieldFlags, moreFlags);
}

std::uint16_t zweScreenDevice::GetAllocationCode(ztfForm* form, std::uint16_t field) {
  return m_allocation ? m_allocation->AllocationCode(form, field) : 0;
}

zbsStatus zweScreenDevice::DrawDrillCaption(const RECT& rect) {
  HDC dc = GetDC();
  if (!dc) return zbs::kRecordNotFound;
  zafResString caption;
  if (caption.LoadString(kZweDrillCaptionString) != 0) return zbs::kNoMemory;
  LOGFONT lf;
  if (!GetFormFontLogFont(kZweDrillCaptionStyle, &lf)) return zbs::kRecordNotFound;
  // A negative height asks Windows for a character height instead of a cell height. The sum
  // expects a negative height to start from: -20 at 50 percent becomes -10. The lower limit of 1
  // matters at small zooms, where -3 at 25 percent would round to 0 and 0 selects a default size.
  lf.lfHeight = -std::max<LONG>(1, static_cast<LONG>(-lf.lfHeight * GetMagnification() / 100));
  HFONT font = CreateFontIndirect(&lf);
  if (!font) return zbs::kRecordNotFound;
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{0, 0};
  const int length = static_cast<int>(caption.GetLength());
  (void)GetTextExtentPoint32(dc, caption.GetText(), length, &size);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // A caption that fits is centred: 60 pixels in a width of 100 start 20 from the left. A wider
  // one starts at the left edge and is clipped on the right, so its beginning stays readable.
  const int x = rect.left + (size.cx < width ? (width - size.cx) / 2 : 0);
  const int y = rect.top + (size.cy < height ? (height - size.cy) / 2 : 0);
  // Makes (x, y) the upper left corner of the text, whatever alignment the DC had before.
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  (void)ExtTextOut(dc, x, y, ETO_CLIPPED, &rect, caption.GetText(), static_cast<UINT>(length), nullptr);
  // The font has to leave the DC before it is deleted, since a selected object must not be
  // deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  return zbs::kOk;
}

// The letter stays 0 when there is no source, when allocations are not being shown, when the field
// is excluded or when its text is empty. Of a longer text the first character alone counts.
std::uint16_t zweScreenDevice::ChooseMark(std::uint16_t fieldFlags, ztfForm* form, std::uint16_t field) {
  char letter = 0;
  if (m_allocation && m_allocation->IsShowingAllocations() && !m_allocation->IsExcluded(form, field)) {
    const std::string text = m_allocation->AllocationText(form, field);
    if (!text.empty()) letter = text[0];
  }
  return zweMarkFor(fieldFlags, letter);
}

zbsStatus zweScreenDevice::DrawFieldMark(std::uint16_t fieldFlags, ztfForm* form, std::uint16_t field, std::int32_t x,
                                         std::int32_t y) {
  const std::uint16_t id = ChooseMark(fieldFlags, form, field);
  zafBitmap* mark = id ? Mark(id) : nullptr;
  HDC dc = GetDC();
  // No mark to draw and no DC both count as success, so a field without a mark does not stop the
  // drawing of the page.
  if (!mark || !dc) return zbs::kOk;
  const int w = mark->GetWidth(), h = mark->GetHeight();
  zbsStatus status = FillBackground(x, y, w, h);
  if (status != 0) return status;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return zbs::kRecordNotFound;
  HGDIOBJ old = SelectObject(memory, mark->GetHandle());
  const BOOL drawn = BitBlt(dc, x, y, w, h, memory, 0, 0, SRCCOPY);
  // The bitmap is taken out of the memory DC before that DC goes, because the mark keeps its
  // handle for the next drawing.
  SelectObject(memory, old);
  DeleteDC(memory);
  return drawn ? zbs::kOk : zbs::kRecordNotFound;
}

zbsStatus zweScreenDevice::DrawField(const zfdRect& rect, const zfdFieldDrawing& field) {
  const zbsStatus status = zflPrinterDevice::DrawField(rect, field);
  // The mark follows only a field that was really drawn and carries the drill flag. It starts one
  // pixel to the right of the field's rectangle. If it succeeds, the field's own status is passed
  // on unchanged, as a drawn status need not be 0.
  if (!zfdIsDrawn(status) || !(field.fieldFlags & kZweDrillFlag)) return status;
  const zbsStatus marked = DrawFieldMark(field.fieldFlags, m_form, 0, rect.right + 1, rect.top);
  return marked != 0 ? marked : status;
}

// ---- the renderer ---------------------------------------------------------------

class zweFormRenderer::DCScope {
 public:
  DCScope(zweFormRenderer* renderer, HDC dc) : m_renderer(renderer) {
    zweScreenDevice* device = renderer->m_device;
    // A DC that is already attached is left alone, so when one method calls another with the same
    // DC the outer scope's attachment serves both and the outer scope alone detaches it. Without a
    // device or a DC the scope does nothing.
    if (!device || !dc || device->GetDC() == dc) return;
    device->AttachDC(dc);
    m_attached = true;
    // The mapping is DC pixels per layout unit: the mapper scales by its
    // device resolution over the DC's, so the former is dpi x dpi / layout.
    const std::uint32_t dpiX = device->GetFormResolutionX(), dpiY = device->GetFormResolutionY();
    // With 96 dots per inch and a layout resolution of 120 this is 9216 / 120 = 76. The product is
    // formed in 32 bits, and the clamp keeps the result fit for 16 bits and above zero.
    const auto rx = static_cast<std::uint16_t>(std::clamp<std::uint32_t>(dpiX * dpiX / renderer->m_layoutResX, 1, 0xFFFF));
    const auto ry = static_cast<std::uint16_t>(std::clamp<std::uint32_t>(dpiY * dpiY / renderer->m_layoutResY, 1, 0xFFFF));
    if (rx != device->GetDeviceResolutionX() || ry != device->GetDeviceResolutionY())
      (void)device->SetDeviceResolution(rx, ry);  // both are positive
  }
  ~DCScope() {
    // The DC belongs to the caller, so the device must not hold on to it after the call. The
    // resolution set above stays.
    if (m_attached) m_renderer->m_device->AttachDC(nullptr);
  }
  DCScope(const DCScope&) = delete;
  DCScope& operator=(const DCScope&) = delete;

 private:
  zweFormRenderer* m_renderer;
  bool m_attached = false;
};

zweFormRenderer::zweFormRenderer(zbsStatus* status, ztfForm* form, zweAllocationSource* allocation)
    : ztfTable(status, form, 1, 1) {
  // The base may already have failed. Failures are told through the status, not by an exception,
  // so the destructor still runs and must cope with an object that is only partly set up.
  if (*status != 0) return;
  m_device = zbs::New<zweScreenDevice>(nullptr, allocation).release();
  if (!m_device) {
    *status = zbs::kNoMemory;
    return;
  }
  m_device->SetForm(form);
  *status = m_device->SetMagnification(100);
  if (*status != 0) return;
  zbsStatus attached = 0;
  zfdPageMapper* previous = SetPageMapper(&attached, m_device);
  // SetPageMapper hands back the mapper that was in place before, and it is deleted here unless it
  // is the new device itself.
  if (previous != nullptr && previous != m_device) delete previous;
  if (attached != 0) {
    // A device that could not be attached is deleted and the pointer cleared, so that the methods
    // which test it answer kNotFound and the destructor has nothing left to delete.
    delete m_device;
    m_device = nullptr;
    *status = attached;
    return;
  }
  // These are taken once, at 100 percent and before this renderer attaches a DC, as the base for
  // every later mapping. DCScope divides by them, hence the minimum of 1.
  m_layoutResX = std::max<std::uint16_t>(1, m_device->GetDeviceResolutionX());
  m_layoutResY = std::max<std::uint16_t>(1, m_device->GetDeviceResolutionY());
}

zweFormRenderer::~zweFormRenderer() {
  // The base class is destroyed after this body, so it has to let go of the device before the
  // device is deleted.
  zbsStatus ignored = 0;
  (void)SetPageMapper(&ignored, nullptr);
  delete m_device;
}

zbsStatus zweFormRenderer::DrawArea(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                    bool fieldsOnly, bool kind23) {
  const zbsStatus status = DrawPage(x1, y1, x2, y2, fieldsOnly, kind23);
  // Folds the statuses that mean "drawn" into kOk, so that callers can simply compare with 0.
  return zfdIsDrawn(status) ? zbs::kOk : status;
}

zbsStatus zweFormRenderer::DrawRegion(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, HDC dc) {
  if (!m_device) return zbs::kNotFound;
  DCScope scope(this, dc);
  // The background has to come first, as it would paint over the fields; if it fails nothing is
  // drawn on top.
  zbsStatus status = m_device->FillBackground(x1, y1, x2 - x1, y2 - y1);
  if (status == 0) status = DrawArea(x1, y1, x2, y2, false, true);
  return status;
}

zbsStatus zweFormRenderer::DrawFieldsOn(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, HDC dc) {
  if (!m_device) return zbs::kNotFound;
  DCScope scope(this, dc);
  return DrawArea(x1, y1, x2, y2, true, true);
}

zbsStatus zweFormRenderer::RedrawValues(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, HDC dc) {
  if (!m_device) return zbs::kNotFound;
  DCScope scope(this, dc);
  // How box interiors are treated is a state of the device that outlasts this call. It is set back
  // before the status is returned, so a failed drawing does not leave it switched on for later
  // ones.
  m_device->EraseBoxInteriors();
  const zbsStatus status = DrawArea(x1, y1, x2, y2, true, false);
  m_device->KeepBoxInteriors();
  return status;
}

zbsStatus zweFormRenderer::RedrawField(std::uint16_t field, std::uint16_t row, HDC dc) {
  zfdFormDef* definition = GetFormDefinition();
  if (!m_device || !definition) return zbs::kNotFound;
  DCScope scope(this, dc);
  // The record views are read under this lock. From here on errors are kept in status and fall
  // through to the unlock at the end, so a return in between would leave the definition locked.
  zbsStatus status = definition->Lock(0);
  if (status != 0) return status;
  const zfdFieldRecordView record = definition->GetFieldView(field);
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  if (!record.IsPresent()) {
    status = zfd::kFieldNotFound;
  } else if (record.GetValueType() == zfd::kTypeCheck) {
    // One check box of a run of adjacent check boxes: the whole run.
    std::uint16_t first = field, last = field;
    // Widens the run to both sides of the field: if 4, 5 and 6 are check boxes and 5 was asked
    // for, first ends at 4 and last at 6. The walk back stops at field 1, as field numbers start
    // there.
    while (first > 1) {
      const zfdFieldRecordView before = definition->GetFieldView(static_cast<std::uint16_t>(first - 1));
      if (!before.IsPresent()) {
        status = zfd::kFieldNotFound;
        break;
      }
      if (before.GetValueType() != zfd::kTypeCheck) break;
      --first;
    }
    for (;;) {
      // An error from the walk back skips this walk and the drawing too.
      if (status != 0) break;
      const zfdFieldRecordView after = definition->GetFieldView(static_cast<std::uint16_t>(last + 1));
      if (after.GetValueType() != zfd::kTypeCheck) break;
      ++last;
    }
    std::int32_t l = 0, t = 0, r = 0, b = 0;
    bool any = false;
    for (std::uint16_t f = first; status == 0 && f <= last; ++f) {
      // A box without a rectangle for this row is left out and does not spoil the others.
      if (GetFieldCellRect(f, row, &x, &y, &w, &h) != 0) continue;
      if (!any) {
        l = x, t = y, r = x + w, b = y + h;
        any = true;
      } else {
        // Grows the rectangle around the whole run: boxes at x 10 and x 30, both 8 wide, give 10
        // to 38.
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + w), b = std::max(b, y + h);
      }
    }
    // If no box had a rectangle there is nothing to draw, and that is a success.
    if (status == 0 && any) status = DrawArea(l, t, r, b, true, false);
  } else {
    status = GetFieldCellRect(field, row, &x, &y, &w, &h);
    if (status == 0) status = DrawArea(x, y, x + w, y + h, true, true);
  }
  const zbsStatus unlocked = definition->Unlock();
  // An error in drawing takes precedence over one in unlocking.
  return status != 0 ? status : unlocked;
}

zbsStatus zweFormRenderer::SetMargins(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                      HDC dc) {
  if (!m_device) return zbs::kNotFound;
  DCScope scope(this, dc);
  std::int32_t x = 0, y = 0;
  GetOrigin(dc, &x, &y);
  // Moves the origin by the old margin less the new one, so this must happen before the members
  // are overwritten: going from 10 to 30 on the left lowers x by 20. The right and bottom margins
  // do not move the origin; they count in GetPageSizeAt.
  x += m_left - left;
  y += m_top - top;
  // Margins are kept in 16 bits, so callers must pass values that fit.
  m_left = static_cast<std::int16_t>(left);
  m_top = static_cast<std::int16_t>(top);
  m_right = static_cast<std::int16_t>(right);
  m_bottom = static_cast<std::int16_t>(bottom);
  return SetOrigin(x, y, dc);
}

zbsStatus zweFormRenderer::HitTestAt(std::int32_t x, std::int32_t y, HDC dc, std::uint16_t* field,
                                     std::uint16_t* row) {
  DCScope scope(this, dc);
  return HitTest(x, y, field, row);
}

zbsStatus zweFormRenderer::GetFieldRectAt(std::uint16_t field, std::uint16_t row, HDC dc, std::int32_t* x,
                                          std::int32_t* y, std::int32_t* width, std::int32_t* height) {
  DCScope scope(this, dc);
  return GetFieldCellRect(field, row, x, y, width, height);
}

zbsStatus zweFormRenderer::GetPlacedBoxes(std::uint16_t field, std::uint16_t* boxes, std::uint16_t* first) {
  *boxes = 0;
  *first = 0;
  // Both results are already 0 here, so a failure, a field without a place and a place without
  // boxes all read as no boxes.
  zfdFormDef* definition = GetFormDefinition();
  if (!definition) return zbs::kNotFound;
  zbsStatus status = definition->Lock(0);
  if (status != 0) return status;
  zfdLayoutBlock9105 places(definition, zfdLayoutNumber(GetLayoutNumber()));
  status = places.Open();
  if (status == 0) {
    zfdSortedEntry place(GetCoordWidth());
    places.GetElement(field, place);
    std::uint16_t checked = 0;
    if (place.IsBound()) *boxes = place.GetBoxes(0, false, &checked);
    // For a check box the first box number comes from the place's stored value; for other kinds
    // counting starts at 1. Without boxes it stays 0.
    if (*boxes != 0)
      *first = place.GetStoredKind() == zfdSortedEntry::kKindCheckBox ? place.GetValueItem().GetValue() : 1;
    (void)places.Close();  // closing after a read loses nothing
  }
  (void)definition->Unlock();  // the lock above succeeded
  return status;
}

zbsStatus zweFormRenderer::GetTablePlaceAt(ztfTableEntry* table, HDC dc, zfdRect* rows, zfdRect* band) {
  DCScope scope(this, dc);
  const zbsStatus status = table->GetTableRect(rows);
  if (status != 0) return status;
  // A table without a current row area gives an empty band and still succeeds.
  if (!table->GetCurrentRowArea(band)) *band = zfdRect();
  return zbs::kOk;
}

zbsStatus zweFormRenderer::GetPageSizeAt(HDC dc, std::int32_t* width, std::int32_t* height) {
  DCScope scope(this, dc);
  // The margins are added to the size as plain pixels, so they do not grow or shrink with the
  // magnification.
  const zbsStatus status = GetPageSize(width, height);
  if (status != 0) return status;
  *width += m_left + m_right;
  *height += m_top + m_bottom;
  return zbs::kOk;
}

zbsStatus zweFormRenderer::MeasureAtZoom(std::uint16_t magnification, HDC dc, std::int32_t* width,
                                         std::int32_t* height) {
  if (!m_device) return zbs::kNotFound;
  DCScope scope(this, dc);
  // Changes the real magnification for the length of the measurement: from 100, a question about
  // 200 sets 200, measures and sets 100 again. The old value is put back even when measuring
  // failed. The outer scope keeps the DC attached through all three calls.
  const std::uint16_t kept = m_device->GetMagnification();
  zbsStatus status = SetMagnification(magnification, dc);
  if (status == 0) status = GetPageSizeAt(dc, width, height);
  const zbsStatus restored = SetMagnification(kept, dc);
  return status != 0 ? status : restored;
}

std::uint16_t zweFormRenderer::GetMagnification(HDC) { return m_device ? m_device->GetMagnification() : 0; }

zbsStatus zweFormRenderer::SetMagnification(std::uint16_t magnification, HDC dc) {
  if (!m_device) return zbs::kNotFound;
  // Zero is refused before the device is touched, because it would scale the page down to nothing.
  if (magnification == 0) return zbs::kBadArgument;
  DCScope scope(this, dc);
  return m_device->SetMagnification(magnification);
}

zbsStatus zweFormRenderer::SetOrigin(std::int32_t x, std::int32_t y, HDC) {
  if (!m_device) return zbs::kNotFound;
  // The origin is simply the device's shift, which needs no DC; GetOrigin reads the same value
  // back.
  m_device->SetDeviceShift(x, y);
  return zbs::kOk;
}

void zweFormRenderer::GetOrigin(HDC, std::int32_t* x, std::int32_t* y) {
  *x = *y = 0;
  if (m_device) m_device->GetDeviceShift(x, y);
}

zbsStatus zweFormRenderer::GetUnitSize(HDC dc, std::int32_t* dx, std::int32_t* dy) {
  if (!m_device) return zbs::kNotFound;
  DCScope scope(this, dc);
  // Maps two points kLineUnits apart and takes the difference, in which a shift common to both
  // cancels out: 3 and 13 give 10. The minimum of 1 keeps a step from becoming 0 at a small
  // magnification.
  std::int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  m_device->ToDevicePoint(0, 0, &x0, &y0);
  m_device->ToDevicePoint(kLineUnits, kLineUnits, &x1, &y1);
  *dx = std::max(1, x1 - x0);
  *dy = std::max(1, y1 - y0);
  return zbs::kOk;
}

COLORREF zweFormRenderer::GetFieldColour(std::uint16_t fieldFlags, std::uint16_t moreFlags) {
  return m_device ? m_device->GetMarkColour(fieldFlags, moreFlags) : 0;
}

zbsStatus zweFormRenderer::GetFieldEditFont(HDC dc, LOGFONT* font, std::int32_t* lineWidth) {
  if (!m_device) return zbs::kNotSupported;
  DCScope scope(this, dc);
  std::int32_t height = 0;
  // The font is selected through the device so that its description has the size that fits the
  // attached DC. Just the description is copied out and the font is released again; on failure
  // neither output is written.
  const zbsStatus status = m_device->SelectFontForStyle(kFieldEditFontStyle, 0, &height);
  if (status != 0) return status;
  *font = m_device->GetCurrentFont();
  m_device->ReleaseFont();
  *lineWidth = m_device->GetLineWidth(2, 1);
  return zbs::kOk;
}
