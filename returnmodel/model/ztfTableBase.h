// ztfTableBase: a form (or only its definition) bound to one of the form's
// compiled page layouts and a page mapper. It answers the page size, the
// page and device rectangles of fields, their rows and cells, which field
// lies under a point, and draws a page or a part of it through the mapper:
// lines, boxes, bitmaps, texts, field values and the rows of table fields.
// The form views and printing derive their page objects from it; ztfTable,
// the form views' class, keeps the last cell rectangle it worked out.
//
// A layout with number N is the blocks 9100-9135 + N of the definition
// (header and section stack 9125 + N, section records 9120 + N, field places
// 9105 + N, table-field places 9110 + N, cell places 9135 + N, bitmaps
// 9100 + N, texts 9115 + N). Page units are those of the layout; device
// units those of the mapper.
#pragma once

#include <cstdint>

#include "formlib/zfdLayoutBlock.h"
#include "formlib/zfdPageMapper.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/status.h"

class zfdFieldRecordView;
class zfdFormDef;
class zfdIndexedLayoutEntry;
class zfdSortedEntry;
class zfdSortedEntry2008;
class zfdSortedEntry2015;
class zfdValueCell;
class ztfForm;

// The whole number a field's display text shows, for its check box or
// choice boxes: a check mark ("X") is 1, an amount its whole part ("1,000"
// is 1000); false for an empty text or one that is not a number.
bool ztfBoxValue(const char* text, std::int32_t* value);

class ztfTableBase : public zbsObject {
 public:
  static constexpr std::uint16_t kMaxTextLines = 19;

  ztfTableBase() = default;
  // With a form: Attach over the layout numbers first..last.
  ztfTableBase(zbsStatus* status, ztfForm* form, std::uint16_t first, std::uint16_t last);
  ztfTableBase(const ztfTableBase&) = delete;
  ztfTableBase& operator=(const ztfTableBase&) = delete;

  // 0 here and in ztfTable; the printing and view pages answer their own.
  virtual std::uint16_t GetTableKind() const { return 0; }

  // --- binding
  // Takes the first layout of first..last whose header can be read: kind 4
  // binds it, another kind is 10255; none readable is 202. A failure clears
  // the binding.
  ZBS_NODISCARD zbsStatus Attach(ztfForm* form, std::uint16_t first, std::uint16_t last);
  // The same for a definition without a form.
  ZBS_NODISCARD zbsStatus AttachDefinition(zfdFormDef* definition, std::uint16_t first, std::uint16_t last);
  // Keeps the mapper and returns the one set before; with a layout bound the
  // mapper takes its resolution (a failure leaves no mapper).
  zfdPageMapper* SetPageMapper(zbsStatus* status, zfdPageMapper* mapper);
  zfdPageMapper* GetPageMapper() const { return m_mapper; }
  ztfForm* GetForm() const { return m_form; }
  zfdFormDef* GetFormDefinition() const { return m_definition; }
  std::uint16_t GetLayoutNumber() const { return m_layout.GetLayoutNumber(); }
  std::uint16_t GetCoordWidth() const { return m_width; }

  // --- scrolling of one table field
  void SetScrolledField(std::uint16_t field, bool on);
  bool IsScrolledField(std::uint16_t field) const { return m_scrolledField >= 0 && m_scrolledField == field; }
  ZBS_NODISCARD zbsStatus SetFirstRow(std::uint16_t field, std::uint16_t row);
  std::uint16_t GetFirstRow(std::uint16_t field) const { return IsScrolledField(field) ? m_firstRow : 0; }

  // --- geometry
  // The collapsible-worksheets flag of the form's form set.
  std::uint16_t GetShowCollapsible(zbsStatus* status) const;
  ZBS_NODISCARD zbsStatus FindFieldPlace(std::uint16_t field, zfdSortedEntry2008* place) const;
  ZBS_NODISCARD zbsStatus FindCellPlace(std::uint16_t field, zfdSortedEntry2015* place) const;
  std::uint16_t GetRowCount(zbsStatus* status, std::uint16_t field) const;
  ZBS_NODISCARD zbsStatus GetCellSize(std::uint16_t field, std::int32_t* width, std::int32_t* height) const;
  // The page offset of section n and whether n takes space.
  ZBS_NODISCARD zbsStatus GetSectionOffset(std::uint16_t n, std::int32_t* offset, bool* takesSpace) const;
  // Device rectangles.
  ZBS_NODISCARD zbsStatus GetCellRect(std::uint16_t field, zfdRect* rect) const;
  ZBS_NODISCARD zbsStatus GetFieldRect(std::uint16_t field, zfdRect* rect) const;
  ZBS_NODISCARD zbsStatus GetRowRect(std::uint16_t field, std::uint16_t row, zfdRect* rect) const;
  // The device rectangle of a field (row 0) or of one row cell of a table
  // column.
  ZBS_NODISCARD virtual zbsStatus GetFieldCellRect(std::uint16_t field, std::uint16_t row, std::int32_t* left,
                                                   std::int32_t* top, std::int32_t* width, std::int32_t* height);
  ZBS_NODISCARD zbsStatus GetPageSize(std::int32_t* width, std::int32_t* height) const;
  ZBS_NODISCARD zbsStatus HitTest(std::int32_t x, std::int32_t y, std::uint16_t* field, std::uint16_t* row) const;

  // --- texts
  ZBS_NODISCARD zbsStatus GetTitleText(std::uint16_t n, zbsString& text) const;
  ZBS_NODISCARD zbsStatus GetFieldLabel(std::uint16_t field, zbsString& text) const;
  ZBS_NODISCARD zbsStatus GetHeadingText(std::uint16_t field, std::uint16_t flag, zbsString& text,
                                         std::uint16_t* code) const;
  ZBS_NODISCARD zbsStatus DrawTextAt(const char* text, std::int32_t x, std::int32_t y, std::uint16_t fontSize,
                                     std::uint16_t alignment, std::int32_t width, std::uint16_t value);
  ZBS_NODISCARD zbsStatus DrawRule(std::int32_t x, std::int32_t y, std::int32_t length, std::uint8_t style,
                                   std::uint8_t extra);
  // DrawTextAt under the page printer's name.
  ZBS_NODISCARD zbsStatus DrawText(const char* text, std::int32_t x, std::int32_t y, std::uint16_t fontSize,
                                   std::uint16_t alignment, std::int32_t width, std::uint16_t value) {
    return DrawTextAt(text, x, y, fontSize, alignment, width, value);
  }
  // The sum of the column's values over the rows; null (the caller frees a
  // cell) when no row has a value.
  zfdValueCell* SumColumn(std::uint16_t field, std::uint16_t first, std::uint16_t last) const;
  bool HasFlaggedColumn(std::uint16_t field) const;
  // Of a table by its number in the definition's table directory: the rows
  // the directory gives it, and 1 when it has a totals row (a column with
  // flag 0x800 and a kind other than 1, 2 or 3). zbs::kNotFound without a
  // definition, zbs::kRange for a table the directory lacks.
  ZBS_NODISCARD zbsStatus GetStatementCapacity(std::uint16_t table, std::uint16_t* rows) const;
  ZBS_NODISCARD zbsStatus HasTotalRow(std::uint16_t table, std::uint16_t* flag) const;

  // --- drawing (page units; the visible rectangle is set by DrawPage)
  void SetVisibleRect(const zfdRect& rect, std::uint16_t flag, std::uint16_t value);
  ZBS_NODISCARD zbsStatus DrawPage(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                   bool fieldsOnly, bool kind23);
  ZBS_NODISCARD zbsStatus DrawSection(const zfdIndexedLayoutEntry& section, std::int32_t offset, bool wholeTexts);
  ZBS_NODISCARD zbsStatus DrawLines(int part, const zfdIndexedLayoutEntry& section, std::int32_t offset);
  ZBS_NODISCARD zbsStatus DrawBoxes(const zfdIndexedLayoutEntry& section, std::int32_t offset);
  ZBS_NODISCARD zbsStatus DrawBitmaps(const zfdIndexedLayoutEntry& section, std::int32_t offset);
  ZBS_NODISCARD zbsStatus DrawTexts(const zfdIndexedLayoutEntry& section, std::int32_t offset);
  ZBS_NODISCARD zbsStatus DrawFields(const zfdIndexedLayoutEntry& section, std::int32_t offset, bool wholeTexts,
                                     bool kind23);
  ZBS_NODISCARD zbsStatus DrawFieldPlaces(const zfdIndexedLayoutEntry& section, std::int32_t offset, bool wholeTexts,
                                          bool kind23);
  ZBS_NODISCARD zbsStatus DrawTableFields(const zfdIndexedLayoutEntry& section, std::int32_t offset, bool wholeTexts,
                                          bool kind23);
  static bool IsDrawnKind(bool skip, bool kind23, std::uint8_t kind);
  // One band (section) at its page offset through the page mapper: every
  // layer with whole texts, or the field layers alone.
  ZBS_NODISCARD zbsStatus DrawBandLayers(const zfdIndexedLayoutEntry& band, std::int32_t offset, bool fieldsOnly,
                                         bool kind23) {
    return fieldsOnly ? DrawFields(band, offset, true, kind23) : DrawSection(band, offset, true);
  }

 protected:
  // The table field whose columns include the field; 0 when none. The
  // definition is locked by the caller.
  std::uint16_t FindTableFieldOf(std::uint16_t column) const;
  // Page rectangle moved by the offset of a section (10260 when the section
  // takes no space), then converted to device units.
  ZBS_NODISCARD zbsStatus ToDevice(const zfdRect& page, std::uint16_t section, zfdRect* device) const;
  // The page rectangle of a field (row 0) or a row cell of a table column,
  // its section and the table field it lies in (0 for row 0).
  ZBS_NODISCARD zbsStatus FieldCellPage(std::uint16_t field, std::uint16_t row, zfdRect* page, std::uint16_t* section,
                                        std::uint16_t* tableField);
  // The page rectangle moved by its section's offset (10260 when a
  // collapsible section is hidden) in device units.
  ZBS_NODISCARD zbsStatus FieldCellDevice(const zfdRect& page, std::uint16_t section, std::uint16_t collapsible,
                                          std::int32_t* left, std::int32_t* top, std::int32_t* width,
                                          std::int32_t* height) const;

 private:
  ZBS_NODISCARD zbsStatus Bind(ztfForm* form, zfdFormDef* definition, std::uint16_t first, std::uint16_t last);
  ZBS_NODISCARD zbsStatus ApplyResolution();
  bool Overlaps(const zfdRect& rect) const;
  // The text a field shows in a row, as the page draws it, with the
  // entry's flags, its value's type and its value cell's flags.
  bool FieldText(std::uint16_t field, std::uint16_t row, const zfdFieldRecordView& view, bool wholeTexts,
                 zbsString& text, std::uint16_t* flags, std::uint16_t* valueType, std::uint8_t* cellFlags);
  ZBS_NODISCARD zbsStatus DrawOneField(const zfdRect& page, const zfdSortedEntry& place, std::uint16_t field,
                                       std::uint16_t row, bool wholeTexts, bool kind23, bool skip,
                                       const char* fixedText, std::uint16_t fixedFlags);
  // One line of text in a page rectangle.
  ZBS_NODISCARD zbsStatus DrawLine(const zfdRect& page, const char* text, std::uint16_t fontCode,
                                   std::uint16_t alignment);

  ztfForm* m_form = nullptr;
  zfdFormDef* m_definition = nullptr;
  zfdPageMapper* m_mapper = nullptr;
  std::uint16_t m_width = 2;
  std::uint16_t m_resolutionX = 0;
  std::uint16_t m_resolutionY = 0;
  std::uint16_t m_flag = 0;
  zfdLayoutNumber m_layout{1};
  std::int32_t m_scrolledField = -1;
  std::uint16_t m_firstRow = 0;
  zfdRect m_visible;
  std::uint16_t m_visibleFlag = 1;
  std::uint16_t m_visibleValue = 0;
};

// The form views' renderer: GetFieldCellRect answers a repeated query from
// the last one while the first row shown has not changed.
class ztfTable : public ztfTableBase {
 public:
  using ztfTableBase::ztfTableBase;
  ZBS_NODISCARD zbsStatus GetFieldCellRect(std::uint16_t field, std::uint16_t row, std::int32_t* left,
                                           std::int32_t* top, std::int32_t* width, std::int32_t* height) override;
  // How many answers came from the cache.
  std::uint32_t GetCacheHits() const { return m_hits; }

 private:
  bool m_valid = false;
  std::uint16_t m_collapsible = 0;
  zfdRect m_page;
  std::uint16_t m_section = 0;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
  ztfForm* m_cachedForm = nullptr;
  std::uint16_t m_tableField = 0;
  std::uint16_t m_tableFirstRow = 0;
  std::uint32_t m_hits = 0;
};
