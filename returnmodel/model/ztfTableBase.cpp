/*
 * Works out where the fields of one form layout lie and draws that layout through a page mapper.
 * Binding picks the layout from a definition, with or without a form, and comes first; device
 * rectangles, hit tests and drawing also need a mapper. Element positions are relative to a
 * section, get the heights of the space-taking sections above added, and are then mapped to device
 * units. Drawing goes from page to section to single element, culled against the visible rectangle
 * that the page pass sets. The scrolled field and its first row are shared by row geometry, hit
 * tests and table drawing.
 */
#include "returnmodel/model/ztfTableBase.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedTextBlock.h"
#include "formlib/zfdLayoutBlock9125.h"
#include "formlib/zfdLayoutElements.h"
#include "formlib/zfdSortedEntry.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

constexpr std::uint16_t kTitleBlock = 4121;
constexpr std::uint16_t kLabelBlock = 2101;
constexpr std::uint16_t kSetTextBlock = 7000;
constexpr std::uint32_t kOptionSupportingBlank = 4096;  // form-set definition option
constexpr std::uint8_t kKindText = 7;
constexpr std::uint8_t kKind23 = 23;
// Bit of a field entry's flags; entries without it are neither formatted as text nor added to a
// column sum.
constexpr std::uint16_t kHasValue = 0x0001;

bool IsTolerated(zbsStatus status) { return zfdIsDrawn(status); }

// The first status that is a failure, else the strongest drawing notice.
struct StatusOrder {
  zbsStatus failure = 0;
  bool wide = false;
  bool fitted = false;
  // Notices are only remembered, so they never hide a failure that comes later, and only the first
  // failure is kept. Noting fitted, failure A, failure B gives A from Result(); noting fitted,
  // then too wide gives too wide.
  void Note(zbsStatus status) {
    if (status == zfd::kTextTooWide)
      wide = true;
    else if (status == zfd::kTextFitted)
      fitted = true;
    else if (status != 0 && failure == 0)
      failure = status;
  }
  // The failure, else the notice met (10254 before 10253), else 0.
  zbsStatus Result() const {
    if (failure != 0) return failure;
    if (wide) return zfd::kTextTooWide;
    return fitted ? zfd::kTextFitted : 0;
  }
};

// The definition (and the form) locked for the life of the object.
class DefinitionLock {
 public:
  explicit DefinitionLock(zfdFormDef* definition) : m_definition(definition) {
    // A null definition becomes a nonzero status, which also keeps the destructor from touching
    // the pointer. Users must test GetStatus() before they read records through the definition.
    m_status = definition != nullptr ? definition->Lock(0) : zbs::kNotFound;
  }
  ~DefinitionLock() {
    if (m_status == 0) (void)m_definition->Unlock();  // the lock taken above is held, so its release succeeds
  }
  // A copy would release the same lock a second time.
  DefinitionLock(const DefinitionLock&) = delete;
  DefinitionLock& operator=(const DefinitionLock&) = delete;
  zbsStatus GetStatus() const { return m_status; }

 private:
  zfdFormDef* m_definition;
  zbsStatus m_status;
};

// The section pairs of a layout: heights and kinds.
struct SectionPair {
  std::uint16_t height;
  std::uint16_t kind;
};

// Appends one pair per section, so with an empty vector passed in, the index in the vector is the
// section number the layout entries refer to. When the block cannot be opened or bound, nothing is
// appended.
ZBS_NODISCARD zbsStatus ReadSections(zfdFormDef* definition, const zfdLayoutNumber& layout,
                                     std::vector<SectionPair>* pairs) {
  zfdLayoutBlock9125 header(definition, layout);
  if (header.GetStatus() != 0) return header.GetStatus();
  zbsStatus status = header.Open();
  if (status != 0) return status;
  zfdFixedTable table;
  status = header.BindBody(table);
  if (status == 0) {
    for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
      zfdSectionPairItem item;
      table.BindElement(i, item);
      pairs->push_back({item.GetHeight(), item.GetKind()});
    }
  }
  (void)header.Close();  // closing after a read loses nothing
  return status;
}

// Kind 0 takes space in every case, kind 1 only while collapsible sections are shown, other kinds
// never. With heights 100 (kind 0), 40 (kind 1) and 60 (kind 0), the third section starts at 140
// when collapsible is nonzero and at 100 when it is 0.
bool TakesSpace(const SectionPair& pair, std::uint16_t collapsible) {
  return pair.kind == 0 || (pair.kind == 1 && collapsible != 0);
}

// Turns a position and an extent into edges; the right and bottom edges lie just past the area, as
// Contains treats them.
zfdRect RectOf(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) { return {x, y, x + cx, y + cy}; }

zfdRect PlaceRect(const zfdSortedEntry& place) {
  return {place.GetLeft(), place.GetTop(), place.GetRight(), place.GetBottom()};
}

// The rectangle is taken by value, so the caller's own stays where it was.
zfdRect Moved(zfdRect rect, std::int32_t dx, std::int32_t dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
  return rect;
}

// Left and top belong to the rectangle, right and bottom do not, so a point on the edge between
// two touching cells hits just one of them.
bool Contains(const zfdRect& rect, std::int32_t x, std::int32_t y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The row cell d of a place: the column's rectangle (relative to the place)
// moved by the place's position and d steps of (extent + gap).
zfdRect RowCell(const zfdSortedEntry2008& place, const zfdRect& column, std::int32_t d) {
  // For a column 12 high and a gap of 3, step d = 2 of a place that runs down lies 2 * (12 + 3) =
  // 30 units below step 0. A place that runs across uses the column's width in the same way.
  zfdRect cell = Moved(column, place.GetX(), place.GetY());
  if (place.RunsDown())
    return Moved(cell, 0, d * (column.Height() + place.GetGap()));
  return Moved(cell, d * (column.Width() + place.GetGap()), 0);
}

// Replaces the first "%x" marker in the text by the replacement.
ZBS_NODISCARD zbsStatus ReplaceMarker(zbsString& text, const char* marker, const char* replacement) {
  std::string s;
  // The string work can throw when memory runs out, so it runs inside zbs::Try, and the text is
  // only written when that reports 0. Without a marker the text is set again unchanged; a null
  // replacement just removes the marker.
  const zbsStatus grown = zbs::Try([&] {
    s = text.GetText();
    const std::size_t at = s.find(marker);
    if (at != std::string::npos) s.replace(at, std::strlen(marker), replacement != nullptr ? replacement : "");
  });
  return grown != 0 ? grown : text.SetText(s.c_str());
}

}  // namespace

// Reads the number a box field shows, and leaves *value alone when it returns false. " 1,234"
// gives 1234, "-5" gives -5 and "12ab" gives 12, because reading stops at the first other
// character; "", "-" and "," give false.
bool ztfBoxValue(const char* text, std::int32_t* value) {
  if (text == nullptr) return false;
  while (*text == ' ') ++text;
  // The X must be the whole rest of the text. "Xy" goes on to the number part, finds no digit and
  // is refused.
  if ((text[0] == 'X' || text[0] == 'x') && text[1] == 0) {
    *value = 1;
    return true;
  }
  const bool negative = *text == '-';
  if (negative) ++text;
  std::int64_t number = 0;
  bool digits = false;
  for (; (*text >= '0' && *text <= '9') || *text == ','; ++text) {
    if (*text == ',') continue;
    digits = true;
    // Capped at every step, so a long run of digits can neither overflow the 64-bit product nor
    // leave the 32-bit range; the negated cap, -2147483647, fits as well.
    number = std::min<std::int64_t>(number * 10 + (*text - '0'), 0x7FFFFFFF);
  }
  if (!digits) return false;
  *value = static_cast<std::int32_t>(negative ? -number : number);
  return true;
}

// ---------------------------------------------------------------------------
// Binding

ztfTableBase::ztfTableBase(zbsStatus* status, ztfForm* form, std::uint16_t first, std::uint16_t last) {
  // *status is read before it is written, so the caller has to initialise it. With an earlier
  // error or a null form nothing is bound and *status stays as it was.
  if (form != nullptr && *status == 0) *status = Attach(form, first, last);
}

zbsStatus ztfTableBase::Attach(ztfForm* form, std::uint16_t first, std::uint16_t last) {
  return Bind(form, form != nullptr ? form->GetDefinition() : nullptr, first, last);
}

// Binds without a form: places and static parts work, while calls that need form data, such as
// titles, labels and column sums, report that nothing was found or return null.
zbsStatus ztfTableBase::AttachDefinition(zfdFormDef* definition, std::uint16_t first, std::uint16_t last) {
  return Bind(nullptr, definition, first, last);
}

// Takes the first layout in first..last whose header can be read. The old binding is dropped
// before the search, so after a failure the object is unbound rather than still on the previous
// layout. An empty range, or one without a layout, gives kNoBlock.
zbsStatus ztfTableBase::Bind(ztfForm* form, zfdFormDef* definition, std::uint16_t first, std::uint16_t last) {
  m_form = nullptr;
  m_definition = nullptr;
  if (definition == nullptr) return zbs::kNotFound;
  zbsStatus status = zfd::kNoBlock;
  // The counter is wider than the 16-bit layout numbers, so a range that ends at 65535 still
  // finishes.
  for (std::uint32_t n = first; n <= last; ++n) {
    const zfdLayoutNumber number(static_cast<std::uint16_t>(n));
    zfdLayoutBlock9125 header(definition, number);
    if (header.GetStatus() != 0) continue;
    // A layout that exists but is not of this kind ends the search with an error; later numbers in
    // the range are not tried.
    if (!header.IsKind4()) {
      status = zfd::kBadLayout;
      break;
    }
    m_form = form;
    m_definition = definition;
    m_width = header.GetCoordWidth();
    m_resolutionX = header.GetResolutionX();
    m_resolutionY = header.GetResolutionY();
    m_flag = header.GetFlag();
    m_layout.SetLayoutNumber(number.GetLayoutNumber());
    // Without a mapper this is no error: SetPageMapper passes on the resolution once a mapper
    // arrives.
    status = m_mapper != nullptr ? ApplyResolution() : 0;
    break;
  }
  // Also undoes the assignments made in the loop when the mapper refuses the resolution, so
  // m_definition is non-null only after a complete binding.
  if (status != 0) {
    m_form = nullptr;
    m_definition = nullptr;
  }
  return status;
}

zbsStatus ztfTableBase::ApplyResolution() {
  if (m_mapper == nullptr) return zbs::kNotFound;
  return m_mapper->SetDeviceResolution(m_resolutionX, m_resolutionY);
}

// Mapper and layout may be set in either order; the resolution is passed on as soon as both are
// present. The previous mapper is handed back, not freed. If the new one refuses the resolution,
// *status gets the error and no mapper stays set; on success *status is not written.
zfdPageMapper* ztfTableBase::SetPageMapper(zbsStatus* status, zfdPageMapper* mapper) {
  zfdPageMapper* old = m_mapper;
  m_mapper = mapper;
  if (m_definition != nullptr) {
    const zbsStatus applied = ApplyResolution();
    if (applied != 0) {
      *status = applied;
      m_mapper = nullptr;
    }
  }
  return old;
}

// ---------------------------------------------------------------------------
// Scrolling

void ztfTableBase::SetScrolledField(std::uint16_t field, bool on) {
  // Only one field can be scrolled at a time, and switching off ends the scrolling whichever field
  // is named.
  if (!on) {
    m_scrolledField = -1;
    m_firstRow = 0;
    return;
  }
  // Naming the field that is already scrolled must keep its first row, or the table would jump
  // back to the top.
  if (IsScrolledField(field)) return;
  m_scrolledField = field;
  m_firstRow = 0;
}

// The row is a count of rows passed over, not a row number: with 3, the top line of a place whose
// rows start at 1 shows row 4.
zbsStatus ztfTableBase::SetFirstRow(std::uint16_t field, std::uint16_t row) {
  if (!IsScrolledField(field)) return ztf::kNotScrolled;
  m_firstRow = row;
  return 0;
}

// ---------------------------------------------------------------------------
// Geometry

std::uint16_t ztfTableBase::GetShowCollapsible(zbsStatus* status) const {
  // Without a form set, table kind 0 is an error, while other kinds treat collapsible sections as
  // hidden. *status is written only on that error, so callers start it at 0.
  ztfFormSetBase* formSet = m_form != nullptr ? m_form->GetFormSet() : nullptr;
  if (formSet != nullptr) return formSet->GetCollapsibleWorksheets();
  if (GetTableKind() == 0) *status = zbs::kNotFound;
  return 0;
}

namespace {
// Walks a layout place block for the first bound entry whose key matches;
// a form without the block has no place.
template <class Block, class Entry, class KeyOf>
ZBS_NODISCARD zbsStatus FindPlaceIn(Block& block, Entry* place, std::uint16_t key, KeyOf keyOf) {
  // The first match wins. *place may be used only after a result of 0, since on kNoPlace it still
  // holds the last entry looked at.
  zbsStatus status = block.Open();
  // A missing block is reported like a missing entry, so callers have a single status to test for
  // "not placed".
  if (status != 0) return status == zfd::kNoBlock ? ztf::kNoPlace : status;
  status = ztf::kNoPlace;
  for (std::uint16_t i = 0; i < block.GetRecordCount(); ++i) {
    block.BindElement(i, *place);
    if (place->IsBound() && keyOf(*place) == key) {
      status = 0;
      break;
    }
  }
  (void)block.Close();  // closing after a read loses nothing
  return status;
}
}  // namespace

// Finds only the first place of the field. A field can have several places, each with its own row
// range, which is why GetRowRect and FieldCellPage walk the block themselves.
zbsStatus ztfTableBase::FindFieldPlace(std::uint16_t field, zfdSortedEntry2008* place) const {
  if (m_definition == nullptr) return zbs::kNotFound;
  zfdLayoutBlock9110 block(m_definition, m_layout);
  return FindPlaceIn(block, place, field, [](const zfdSortedEntry2008& e) { return e.GetField(); });
}

zbsStatus ztfTableBase::FindCellPlace(std::uint16_t field, zfdSortedEntry2015* place) const {
  if (m_definition == nullptr) return zbs::kNotFound;
  zfdLayoutBlock9135 block(m_definition, m_layout);
  return FindPlaceIn(block, place, field, [](const zfdSortedEntry2015& e) { return e.GetKey(); });
}

// Goes from a column to its table, then through the table's key to the field that stands for the
// table, which is the number the table places and the scrolling use. Returns 0 when the column
// belongs to no table. The caller holds the definition lock.
std::uint16_t ztfTableBase::FindTableFieldOf(std::uint16_t column) const {
  const std::uint16_t table = m_definition->FindTableOfField(column);
  const zfdTableRecordView record = m_definition->GetTableView(table);
  if (!record.IsPresent()) return 0;
  zbsId8 key;
  key.SetBytes(record.GetKeyBytes());
  return m_definition->FindFieldIndex(key);
}

// For a scrolling place the answer is the number of rows in view, so rows 1 to 10 give 10,
// whatever the table can hold. Otherwise it is the table's row limit from the definition. 0 comes
// with an error in *status, which is not written on success.
std::uint16_t ztfTableBase::GetRowCount(zbsStatus* status, std::uint16_t field) const {
  zfdSortedEntry2008 place(m_width);
  const zbsStatus found = FindFieldPlace(field, &place);
  if (found == 0 && place.IsScrolling()) return static_cast<std::uint16_t>(place.GetLastRow() - place.GetFirstRow() + 1);
  // kNoPlace is not an error here: a field without a place can still have a table record with a
  // row limit. Other errors, an unbound object among them, end the call.
  if (found != 0 && found != ztf::kNoPlace) {
    *status = found;
    return 0;
  }
  DefinitionLock lock(m_definition);
  if (lock.GetStatus() != 0) {
    *status = lock.GetStatus();
    return 0;
  }
  zbsId8 key;
  const zfdFieldRecordView fieldRecord = m_definition->GetFieldView(field);
  if (fieldRecord.IsPresent()) key.SetBytes(fieldRecord.GetKeyBytes());
  const std::uint16_t table = fieldRecord.IsPresent() ? m_definition->FindTableOfKey(key) : 0;
  const zfdTableRecordView record = m_definition->GetTableView(table);
  if (!record.IsPresent()) {
    *status = ztf::kNoPlace;
    return 0;
  }
  return record.GetRowLimit();
}

// Gives the size of one row cell in form units, not device units. A scrolling place has its cell
// size stored apart; elsewhere the place is divided by its rows. An extent of 100 by 60 with rows
// 1 to 5 gives 100 by 12 when it runs down and 20 by 60 when it runs across.
zbsStatus ztfTableBase::GetCellSize(std::uint16_t field, std::int32_t* width, std::int32_t* height) const {
  zfdSortedEntry2008 place(m_width);
  zbsStatus status = FindFieldPlace(field, &place);
  if (status != 0) return status;
  if (place.IsScrolling()) {
    zfdSortedEntry2015 cell(m_width);
    status = FindCellPlace(field, &cell);
    if (status != 0) return status;
    *width = cell.GetExtentX();
    *height = cell.GetExtentY();
    return 0;
  }
  const std::int32_t count = static_cast<std::int32_t>(place.GetLastRow()) - place.GetFirstRow() + 1;
  // Keeps a reversed row range from causing a division by zero or a negative size.
  if (count <= 0) return ztf::kNoSpace;
  *width = place.GetExtentX();
  *height = place.GetExtentY();
  if (place.RunsDown())
    *height /= count;
  else
    *width /= count;
  return 0;
}

// Adds the heights of the sections before n that take space. Section n itself may be hidden: that
// still returns 0, with *takesSpace false, and the caller decides what it means. A number past the
// last section gives kRange.
zbsStatus ztfTableBase::GetSectionOffset(std::uint16_t n, std::int32_t* offset, bool* takesSpace) const {
  *offset = 0;
  *takesSpace = false;
  if (m_definition == nullptr) return zbs::kNotFound;
  zbsStatus status = 0;
  const std::uint16_t collapsible = GetShowCollapsible(&status);
  if (status != 0) return status;
  std::vector<SectionPair> pairs;
  status = ReadSections(m_definition, m_layout, &pairs);
  if (status != 0) return status;
  if (n >= pairs.size()) return zbs::kRange;
  for (std::uint16_t i = 0; i < n; ++i) {
    if (TakesSpace(pairs[i], collapsible)) *offset += pairs[i].height;
  }
  *takesSpace = TakesSpace(pairs[n], collapsible);
  return 0;
}

// The incoming rectangle is relative to its section. The vertical offset has to be added before
// mapping, because the mapper works on whole-page form coordinates.
zbsStatus ztfTableBase::ToDevice(const zfdRect& page, std::uint16_t section, zfdRect* device) const {
  if (m_mapper == nullptr || m_definition == nullptr) return zbs::kNotFound;
  std::int32_t offset = 0;
  bool takesSpace = false;
  const zbsStatus status = GetSectionOffset(section, &offset, &takesSpace);
  if (status != 0) return status;
  if (!takesSpace) return ztf::kNoSpace;
  m_mapper->ToDeviceRect(Moved(page, 0, offset), device);
  return 0;
}

zbsStatus ztfTableBase::GetCellRect(std::uint16_t field, zfdRect* rect) const {
  *rect = zfdRect();
  zfdSortedEntry2015 cell(m_width);
  const zbsStatus found = FindCellPlace(field, &cell);
  // A field without a cell place is no error; the caller gets the empty rectangle set above.
  if (found == ztf::kNoPlace) return 0;
  if (found != 0) return found;
  zfdSortedEntry2008 place(m_width);
  const std::uint16_t section = FindFieldPlace(field, &place) == 0 ? place.GetSection() : 0;
  // This is the band directly above the first row, not the row itself: a cell at y = 200 with a
  // band of 15 gives 185 to 200.
  const zfdRect page{cell.GetX(), cell.GetY() - cell.GetBand(), cell.GetX() + cell.GetExtentX(), cell.GetY()};
  return ToDevice(page, section, rect);
}

// Covers all rows of the field's first place. For a scrolling place the area is rebuilt from the
// cell: 10 rows of height 12 make it 120 high.
zbsStatus ztfTableBase::GetFieldRect(std::uint16_t field, zfdRect* rect) const {
  zfdSortedEntry2008 place(m_width);
  zbsStatus status = FindFieldPlace(field, &place);
  if (status != 0) return status;
  zfdRect page = RectOf(place.GetX(), place.GetY(), place.GetExtentX(), place.GetExtentY());
  if (place.IsScrolling()) {
    zfdSortedEntry2015 cell(m_width);
    status = FindCellPlace(field, &cell);
    if (status != 0) return status;
    const std::int32_t rows = static_cast<std::int32_t>(place.GetLastRow()) - place.GetFirstRow() + 1;
    page = RectOf(cell.GetX(), cell.GetY(), cell.GetExtentX(), rows * cell.GetExtentY());
  }
  return ToDevice(page, place.GetSection(), rect);
}

zbsStatus ztfTableBase::GetRowRect(std::uint16_t field, std::uint16_t row, zfdRect* rect) const {
  if (m_definition == nullptr) return zbs::kNotFound;
  zfdSortedEntry2008 place(m_width);
  zbsStatus status = FindFieldPlace(field, &place);
  if (status != 0) return status;
  if (place.IsScrolling()) {
    zfdSortedEntry2015 cell(m_width);
    status = FindCellPlace(field, &cell);
    if (status != 0) return status;
    // Rows count from 1. With a first row of 3, row 4 gets step 0. Rows scrolled out of view are
    // not refused: row 2 gets step -2 and a rectangle above the place.
    const std::int32_t d = static_cast<std::int32_t>(row) - 1 - GetFirstRow(field);
    const zfdRect page = RectOf(cell.GetX(), cell.GetY() + d * cell.GetExtentY(), cell.GetExtentX(), cell.GetExtentY());
    return ToDevice(page, place.GetSection(), rect);
  }
  // The place of the field whose row range holds the row.
  zfdLayoutBlock9110 block(m_definition, m_layout);
  // FindFieldPlace gave only the first place, so the block is walked again for the one whose range
  // holds this row. The same entry object is bound anew, and is valid for the code below only if
  // found is set.
  status = block.Open();
  if (status != 0) return status;
  bool found = false;
  for (std::uint16_t i = 0; i < block.GetRecordCount() && !found; ++i) {
    block.BindElement(i, place);
    found = place.IsBound() && place.GetField() == field && row >= place.GetFirstRow() && row <= place.GetLastRow();
  }
  (void)block.Close();  // closing after a read loses nothing
  if (!found) return ztf::kNoSpace;
  // The match above ensures first <= row <= last, so the count is at least 1 and can be divided
  // by.
  const std::int32_t count = static_cast<std::int32_t>(place.GetLastRow()) - place.GetFirstRow() + 1;
  const std::int32_t d = static_cast<std::int32_t>(row) - place.GetFirstRow();
  zfdRect page = RectOf(place.GetX(), place.GetY(), place.GetExtentX(), place.GetExtentY());
  if (place.RunsDown()) {
    // The division drops the remainder: an extent of 50 over 4 rows gives rows of 12 and leaves 2
    // units unused below the last one.
    const std::int32_t h = place.GetExtentY() / count;
    page = RectOf(place.GetX(), place.GetY() + d * h, place.GetExtentX(), h);
  } else {
    const std::int32_t w = place.GetExtentX() / count;
    page = RectOf(place.GetX() + d * w, place.GetY(), w, place.GetExtentY());
  }
  return ToDevice(page, place.GetSection(), rect);
}

// Gives the cell relative to its section, before any mapping. Row 0 means the field's own place.
// For other rows the column's rectangle is relative to a table place, and RowCell moves it there.
// kNoPlace says the field has no place at all, kNoRowPlace that no table place shows this row.
// *tableField stays 0 for row 0.
zbsStatus ztfTableBase::FieldCellPage(std::uint16_t field, std::uint16_t row, zfdRect* page, std::uint16_t* section,
                                      std::uint16_t* tableField) {
  *tableField = 0;
  if (field == 0) return ztf::kNoRowPlace;
  if (m_definition == nullptr) return zbs::kNotFound;
  zfdLayoutBlock9105 places(m_definition, m_layout);
  zbsStatus status = places.Open();
  if (status != 0) return status;
  zfdSortedEntry column(m_width);
  places.GetElement(field, column);
  const bool placed = column.IsBound();
  const zfdRect columnRect = placed ? PlaceRect(column) : zfdRect();
  const std::uint16_t columnSection = placed ? column.GetExtra() : 0;
  (void)places.Close();  // closing after a read loses nothing
  if (!placed) return ztf::kNoPlace;
  if (row == 0) {
    *page = columnRect;
    *section = columnSection;
    return 0;
  }
  std::uint16_t table = 0;
  {
    // The lock is needed only for the table lookup; the inner scope releases it before the places
    // are walked.
    DefinitionLock lock(m_definition);
    if (lock.GetStatus() != 0) return lock.GetStatus();
    table = FindTableFieldOf(field);
  }
  if (table == 0) return ztf::kNoRowPlace;
  zfdLayoutBlock9110 block(m_definition, m_layout);
  status = block.Open();
  if (status != 0) return status == zfd::kNoBlock ? ztf::kNoRowPlace : status;
  zfdSortedEntry2008 place(m_width);
  bool found = false;
  std::int32_t wanted = row;
  for (std::uint16_t i = 0; i < block.GetRecordCount() && !found; ++i) {
    block.BindElement(i, place);
    if (!place.IsBound() || place.GetField() != table) continue;
    // Turns a form row into a row of the place. With a first row of 10, form row 13 becomes 3,
    // which a scrolling place with rows 1 to 5 holds at step 2. A place that does not scroll
    // compares the row as it is.
    wanted = place.IsScrolling() ? static_cast<std::int32_t>(row) - GetFirstRow(table) : row;
    found = wanted >= place.GetFirstRow() && wanted <= place.GetLastRow();
  }
  (void)block.Close();  // closing after a read loses nothing
  if (!found) return ztf::kNoRowPlace;
  *page = RowCell(place, columnRect, wanted - place.GetFirstRow());
  *section = place.GetSection();
  *tableField = table;
  return 0;
}

// Callers must have checked the mapper and the definition, as neither is tested here. The
// collapsible setting is passed in so that this step uses the same value the caller has already
// read.
zbsStatus ztfTableBase::FieldCellDevice(const zfdRect& page, std::uint16_t section, std::uint16_t collapsible,
                                        std::int32_t* left, std::int32_t* top, std::int32_t* width,
                                        std::int32_t* height) const {
  std::vector<SectionPair> pairs;
  const zbsStatus status = ReadSections(m_definition, m_layout, &pairs);
  if (status != 0) return status;
  if (section >= pairs.size()) return zbs::kRange;
  // A collapsible section that is hidden has no position on the page, so its cells have no
  // rectangle.
  if (pairs[section].kind == 1 && collapsible == 0) return ztf::kNoSpace;
  std::int32_t offset = 0;
  for (std::uint16_t i = 0; i < section; ++i) {
    if (TakesSpace(pairs[i], collapsible)) offset += pairs[i].height;
  }
  zfdRect device;
  // The rectangle is moved down in form units first and mapped once, so position and size come
  // from the same mapping.
  m_mapper->ToDeviceRect(Moved(page, 0, offset), &device);
  *left = device.left;
  *top = device.top;
  *width = device.Width();
  *height = device.Height();
  return 0;
}

zbsStatus ztfTableBase::GetFieldCellRect(std::uint16_t field, std::uint16_t row, std::int32_t* left,
                                         std::int32_t* top, std::int32_t* width, std::int32_t* height) {
  if (field == 0) return ztf::kNoRowPlace;
  zbsStatus status = 0;
  const std::uint16_t collapsible = GetShowCollapsible(&status);
  if (status != 0) return status;
  if (m_mapper == nullptr) return zbs::kNotFound;
  zfdRect page;
  std::uint16_t section = 0, tableField = 0;
  status = FieldCellPage(field, row, &page, &section, &tableField);
  if (status != 0) return status;
  return FieldCellDevice(page, section, collapsible, left, top, width, height);
}

// Does the same as the base version but remembers the last cell found, so repeated calls for one
// cell skip the block searches. Only the rectangle relative to the section is kept. The section
// offset and the device mapping are worked out anew each time, so a change of mapper needs no
// invalidation.
zbsStatus ztfTable::GetFieldCellRect(std::uint16_t field, std::uint16_t row, std::int32_t* left, std::int32_t* top,
                                     std::int32_t* width, std::int32_t* height) {
  if (field == 0) return ztf::kNoRowPlace;
  zbsStatus status = 0;
  const std::uint16_t collapsible = GetShowCollapsible(&status);
  if (status != 0) return status;
  if (GetPageMapper() == nullptr) return zbs::kNotFound;
  // The first row of the table is part of the comparison because scrolling moves the cell although
  // field and row stay the same.
  const bool hit = m_valid && m_collapsible == collapsible && m_field == field && m_row == row &&
                   m_cachedForm == GetForm() && GetFirstRow(m_tableField) == m_tableFirstRow;
  if (hit) {
    ++m_hits;
  } else {
    // FieldCellPage writes straight into the cached members, so they are marked invalid first; a
    // failure then leaves nothing that a later call could take for a hit.
    m_valid = false;
    status = FieldCellPage(field, row, &m_page, &m_section, &m_tableField);
    if (status != 0) return status;
    m_valid = true;
    m_collapsible = collapsible;
    m_field = field;
    m_row = row;
    m_cachedForm = GetForm();
    // Has to follow FieldCellPage, which sets m_tableField.
    m_tableFirstRow = GetFirstRow(m_tableField);
  }
  return FieldCellDevice(m_page, m_section, collapsible, left, top, width, height);
}

// The height is the sum of the sections that take space, so it changes with the collapsible
// setting: heights 100, 40 (kind 1) and 60 give 200 or 160. The width comes from the layout
// header.
zbsStatus ztfTableBase::GetPageSize(std::int32_t* width, std::int32_t* height) const {
  if (m_definition == nullptr || m_mapper == nullptr) return zbs::kNotFound;
  zbsStatus status = 0;
  const std::uint16_t collapsible = GetShowCollapsible(&status);
  if (status != 0) return status;
  std::vector<SectionPair> pairs;
  status = ReadSections(m_definition, m_layout, &pairs);
  if (status != 0) return status;
  std::int32_t total = 0;
  for (const SectionPair& pair : pairs) {
    if (TakesSpace(pair, collapsible)) total += pair.height;
  }
  zfdLayoutBlock9125 header(m_definition, m_layout);
  zfdRect device;
  m_mapper->ToDeviceRect({0, 0, header.GetPageWidth(), total}, &device);
  *width = device.Width();
  *height = device.Height();
  return 0;
}

// Finds the section under the point first, then tests only the elements of that section: plain
// fields, then table cells. The first hit wins. A plain field leaves *row at 0; a miss returns
// kNothingHit with both results 0.
zbsStatus ztfTableBase::HitTest(std::int32_t x, std::int32_t y, std::uint16_t* field, std::uint16_t* row) const {
  *field = 0;
  *row = 0;
  if (m_definition == nullptr || m_mapper == nullptr) return zbs::kNotFound;
  zbsStatus status = 0;
  const std::uint16_t collapsible = GetShowCollapsible(&status);
  if (status != 0) return status;
  std::int16_t px = 0, py = 0;
  m_mapper->ToFormPoint(x, y, &px, &py);
  std::vector<SectionPair> pairs;
  status = ReadSections(m_definition, m_layout, &pairs);
  if (status != 0) return status;
  std::int32_t offset = 0;
  std::int32_t section = -1;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Hidden sections are passed over without adding to the offset, just as when drawing, so hits
    // agree with what is on the page.
    if (!TakesSpace(pairs[i], collapsible)) continue;
    if (py >= offset && py < offset + pairs[i].height) {
      section = static_cast<std::int32_t>(i);
      break;
    }
    offset += pairs[i].height;
  }
  if (section < 0) return ztf::kNothingHit;

  zfdLayoutBlock9120 sections(m_definition, m_layout);
  status = sections.Open();
  if (status != 0) return status;
  zfdIndexedLayoutEntry entry(m_width);
  sections.GetRecord(static_cast<std::uint16_t>(section), entry);
  DefinitionLock lock(m_definition);
  zfdLayoutBlock9105 places(m_definition, m_layout);
  zfdLayoutBlock9110 tablePlaces(m_definition, m_layout);
  // The flags let the search go on with whatever could be opened and make sure that only opened
  // blocks are closed.
  const bool placesOpen = places.Open() == 0;
  const bool tablesOpen = tablePlaces.Open() == 0;
  // The status also steers the loops below: it stays nonzero until a hit sets it to 0, which ends
  // all of them.
  status = ztf::kNothingHit;
  if (entry.IsBound() && lock.GetStatus() == 0) {
    zfdWordTable fields;
    entry.BindPart(zfdIndexedLayoutEntry::kFields, fields);
    for (std::uint16_t i = 0; placesOpen && i < fields.GetCount() && status != 0; ++i) {
      const std::uint16_t n = fields.GetAt(i);
      zfdSortedEntry place(m_width);
      places.GetElement(n, place);
      // Columns of a table are left out here, because their rectangles are relative to a table
      // place and would match at the wrong spot; the loop over the table places handles them.
      if (place.IsBound() && m_definition->FindTableOfField(n) == 0 &&
          Contains(Moved(PlaceRect(place), 0, offset), px, py)) {
        *field = n;
        status = 0;
      }
    }
    zfdWord2007Table tables;
    entry.BindPart(zfdIndexedLayoutEntry::kTableFields, tables);
    for (std::uint16_t i = 0; tablesOpen && placesOpen && i < tables.GetCount() && status != 0; ++i) {
      zfdSortedEntry2008 place(m_width);
      // The section stores indexes into the table place block, not field numbers.
      tablePlaces.BindElement(tables.GetAt(i), place);
      if (!place.IsBound()) continue;
      zbsId8 key;
      const zfdFieldRecordView fieldRecord = m_definition->GetFieldView(place.GetField());
      if (fieldRecord.IsPresent()) key.SetBytes(fieldRecord.GetKeyBytes());
      const std::uint16_t table = fieldRecord.IsPresent() ? m_definition->FindTableOfKey(key) : 0;
      const zfdTableRecordView record = m_definition->GetTableView(table);
      if (!record.IsPresent()) continue;
      for (std::uint16_t column = record.GetFirstColumn(); column <= record.GetLastColumn() && status != 0;
           ++column) {
        zfdSortedEntry cellPlace(m_width);
        places.GetElement(column, cellPlace);
        if (!cellPlace.IsBound()) continue;
        for (std::uint16_t r = place.GetFirstRow(); r <= place.GetLastRow() && status != 0; ++r) {
          // Builds the cell with the same steps as DrawTableFields, so a change to the row
          // geometry has to go through RowCell to keep both in line.
          const zfdRect cell = Moved(RowCell(place, PlaceRect(cellPlace), r - place.GetFirstRow()), 0, offset);
          if (Contains(cell, px, py)) {
            *field = column;
            *row = static_cast<std::uint16_t>(r + GetFirstRow(place.GetField()));
            status = 0;
          }
        }
      }
    }
  }
  // The definition lock is still held at this point; its destructor releases it on return.
  if (placesOpen) (void)places.Close();       // closing after a read loses nothing
  if (tablesOpen) (void)tablePlaces.Close();  // closing after a read loses nothing
  (void)sections.Close();                     // closing after a read loses nothing
  return status;
}

// ---------------------------------------------------------------------------
// Texts

zbsStatus ztfTableBase::GetTitleText(std::uint16_t n, zbsString& text) const {
  text.Empty();
  // The form is needed as well as the definition, because the "%t" marker is filled with the
  // form's copy name.
  if (m_form == nullptr || m_definition == nullptr) return zbs::kNotFound;
  zfdWordKeyedBlock block(m_definition, kTitleBlock);
  zbsStatus status = block.Open();
  if (status != 0) return status;
  zfdCountedText counted;
  status = block.FindByWord(n, counted);
  if (status == 0) status = counted.AssignTo(text);
  (void)block.Close();  // closing after a read loses nothing
  if (status == 0 && std::strstr(text.GetText(), "%t") != nullptr) {
    zbsString copy;
    m_form->GetCopyName(copy);
    status = ReplaceMarker(text, "%t", copy.GetText());
  }
  return status;
}

zbsStatus ztfTableBase::GetFieldLabel(std::uint16_t field, zbsString& text) const {
  text.Empty();
  if (m_form == nullptr || m_definition == nullptr) return zbs::kNotFound;
  zfdWordKeyedBlock block(m_definition, kLabelBlock, 1);
  // A label block that cannot be opened is not an error; the key below takes its place.
  if (block.Open() == 0) {
    zfdCountedText counted;
    // display text: on failure it stays shorter.
    if (block.FindByWord(field, counted) == 0) (void)counted.AssignTo(text);
    (void)block.Close();  // closing after a read loses nothing
  }
  // Without a label the field's key serves as the text, so the caller still has something to show.
  // The buffer has one byte more than the key for the terminator.
  if (text.GetLength() == 0) {
    zbsId8 key;
    m_form->GetFieldKey(field, &key);
    char buffer[zbsId8::kSize + 1];
    return text.SetText(key.GetText(buffer));
  }
  return 0;
}

// Chooses a text of the form set by table kind and flag, and fills its "%s" marker with the
// field's label. *code is what DrawTableFields passes on as the font code: 53 for table kind 0,
// otherwise 1 for layout 0 and 51 for the rest.
zbsStatus ztfTableBase::GetHeadingText(std::uint16_t field, std::uint16_t flag, zbsString& text,
                                       std::uint16_t* code) const {
  text.Empty();
  *code = 0;
  ztfFormSetBase* formSet = m_form != nullptr ? m_form->GetFormSet() : nullptr;
  zfdFormDefSet* set = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (set == nullptr) return zbs::kNotFound;
  zfdTextBlock block(set, kSetTextBlock);
  zbsStatus status = block.Open();
  if (status != 0) return status;
  if (GetTableKind() == 0) {
    status = block.GetText(4, text);
    *code = 53;
  } else {
    status = block.GetText(flag != 0 ? 8 : 5, text);
    *code = GetLayoutNumber() == 0 ? 1 : 51;
  }
  (void)block.Close();  // closing after a read loses nothing
  if (status == 0 && std::strstr(text.GetText(), "%s") != nullptr) {
    zbsString label;
    (void)GetFieldLabel(field, label);  // display text: on failure the label stays shorter
    status = ReplaceMarker(text, "%s", label.GetText());
  }
  return status;
}

zbsStatus ztfTableBase::DrawTextAt(const char* text, std::int32_t x, std::int32_t y, std::uint16_t fontSize,
                                   std::uint16_t alignment, std::int32_t width, std::uint16_t value) {
  // Having nothing to draw, or nothing to draw on, counts as success.
  if (text == nullptr || *text == '\0' || m_mapper == nullptr) return 0;
  // A width of 0 asks for the box to be derived. With alignment 1, x is the right end: x = 60
  // gives a box from 0 to 60. Otherwise the box runs from x to 72 or 300, so x = 10 with m_width 1
  // gives a width of 62.
  if (width == 0) {
    if (alignment == 1) {
      width = x;
      x = 0;
    } else {
      width = (m_width < 2 ? 72 : 300) - x;
    }
  }
  std::uint16_t length = static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(text), 0xFFFF));
  // In layout 2 the text is cut to as many characters as the box has units. A negative width is
  // left out, as the cast would turn it into a very large length.
  if (GetLayoutNumber() == 2 && width >= 0 && length > width) length = static_cast<std::uint16_t>(width);
  const std::int32_t height = m_width == 1 ? 1 : 10;
  zfdByteItem font;
  // The size goes into a byte item, so it is capped at 254.
  font.SetValue(std::min<std::uint16_t>(fontSize, 254), 1);
  const char* lines[1] = {text};
  const std::uint16_t lengths[1] = {length};
  zfdTextDrawing drawing;
  drawing.lineCount = 1;
  drawing.fonts = &font;
  drawing.alignment = alignment;
  drawing.leader = 0;
  drawing.lengths = lengths;
  drawing.texts = lines;
  drawing.layoutFlag = m_flag;
  drawing.value1 = value;
  drawing.value2 = 0;
  const zbsStatus status = m_mapper->MapText(RectOf(x, y, width, height), drawing);
  // Notices that the text was drawn with some adjustment are not passed on; only real failures
  // reach the caller.
  return IsTolerated(status) ? 0 : status;
}

zbsStatus ztfTableBase::DrawRule(std::int32_t x, std::int32_t y, std::int32_t length, std::uint8_t style,
                                 std::uint8_t extra) {
  if (m_mapper == nullptr) return 0;
  // A horizontal line of the second kind, neither end adjusted.
  std::uint8_t bytes[9];
  // Builds a line record in memory, so that the mapper can draw it like one read from a layout.
  // Each coordinate takes two bytes, low byte first, so 300 is stored as 44, 1; only the low 16
  // bits are kept. The element is created with width 2 to match, whatever m_width is.
  const std::int32_t coords[3] = {x, y, length};
  for (int i = 0; i < 3; ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(coords[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>((coords[i] >> 8) & 0xFF);
  }
  bytes[6] = style;
  bytes[7] = 0x88;
  bytes[8] = extra;
  zfdLayoutElement2002 line(2);
  line.Bind(bytes, bytes + sizeof bytes);
  // Part 3 is one of the two horizontal line parts, as in DrawLines.
  return m_mapper->MapLine(3, line);
}

// Adds up rows first to last, both included. The result belongs to the caller, who gives it back
// with FreeValueCell. Null means there is no form, no lock, no memory or not one filled row, so a
// column of blanks is told apart from one that sums to zero.
zfdValueCell* ztfTableBase::SumColumn(std::uint16_t field, std::uint16_t first, std::uint16_t last) const {
  if (m_form == nullptr) return nullptr;
  std::int64_t sum = 0;
  bool any = false;
  std::uint8_t type = 0;
  if (m_form->Lock() != 0) return nullptr;
  // The 32-bit counter lets a range end at row 65535 without wrapping round.
  for (std::uint32_t row = first; row <= last; ++row) {
    zbsStatus status = 0;
    const ztfField* entry = m_form->GetField(&status, field, static_cast<std::uint16_t>(row), false);
    if (entry == nullptr || (entry->GetFlags() & kHasValue) == 0) continue;
    any = true;
    type = entry->GetValue().GetType();
    // The payload is read as a signed number, so 0xFFFFFFFB adds -5.
    sum += static_cast<std::int32_t>(entry->GetValue().GetPayload());
  }
  (void)m_form->Unlock();  // giving back the lock taken above cannot fail
  if (!any) return nullptr;
  zfdValueCell* cell = AllocValueCell();
  if (cell != nullptr) cell->Init(type, static_cast<std::uint32_t>(static_cast<std::int32_t>(sum)), 0);
  return cell;
}

namespace {
// Whether a column of the table (fields first..last) makes a total row on the
// statement (zfdFieldRecordView::MakesStatementTotalRow).
bool HasTotalColumn(zfdFormDef* definition, const zfdTableRecordView& record) {
  for (std::uint32_t column = record.GetFirstColumn(); column <= record.GetLastColumn(); ++column) {
    if (definition->GetFieldView(static_cast<std::uint16_t>(column)).MakesStatementTotalRow()) return true;
  }
  return false;
}
}  // namespace

// Takes the number of the table, not of the field that stands for it; a number without a record
// gives kRange.
zbsStatus ztfTableBase::GetStatementCapacity(std::uint16_t table, std::uint16_t* rows) const {
  *rows = 0;
  DefinitionLock lock(m_definition);
  if (lock.GetStatus() != 0) return lock.GetStatus();
  const zfdTableRecordView record = m_definition->GetTableView(table);
  if (!record.IsPresent()) return zbs::kRange;
  *rows = record.GetRowLimit();
  return zbs::kOk;
}

// Takes a table number as well. On failure *flag stays 0, so the status has to be checked to tell
// "no total row" from "no such table".
zbsStatus ztfTableBase::HasTotalRow(std::uint16_t table, std::uint16_t* flag) const {
  *flag = 0;
  DefinitionLock lock(m_definition);
  if (lock.GetStatus() != 0) return lock.GetStatus();
  const zfdTableRecordView record = m_definition->GetTableView(table);
  if (!record.IsPresent()) return zbs::kRange;
  *flag = HasTotalColumn(m_definition, record) ? 1 : 0;
  return zbs::kOk;
}

// Asks the same as HasTotalRow but starts from the table's field, and reports each failure simply
// as false.
bool ztfTableBase::HasFlaggedColumn(std::uint16_t field) const {
  if (m_definition == nullptr) return false;
  DefinitionLock lock(m_definition);
  if (lock.GetStatus() != 0) return false;
  zbsId8 key;
  const zfdFieldRecordView fieldRecord = m_definition->GetFieldView(field);
  if (!fieldRecord.IsPresent()) return false;
  key.SetBytes(fieldRecord.GetKeyBytes());
  const std::uint16_t table = m_definition->FindTableOfKey(key);
  const zfdTableRecordView record = m_definition->GetTableView(table);
  return record.IsPresent() && HasTotalColumn(m_definition, record);
}

// ---------------------------------------------------------------------------
// Drawing

void ztfTableBase::SetVisibleRect(const zfdRect& rect, std::uint16_t flag, std::uint16_t value) {
  // The rectangle is in form units with section offsets included. The section drawing methods skip
  // what lies outside it, so it has to be set before they run; DrawPage does so itself.
  m_visible = rect;
  m_visibleFlag = flag;
  m_visibleValue = value;
}

// The test leans towards drawing: a rectangle that ends exactly on the visible left or top edge
// still counts. For a visible range of 10 to 50, 0 to 10 is drawn and 50 to 60 is not.
bool ztfTableBase::Overlaps(const zfdRect& rect) const {
  return rect.left < m_visible.right && rect.right >= m_visible.left && rect.top < m_visible.bottom &&
         rect.bottom >= m_visible.top;
}

// Kinds 1 and 2 are drawn as plain fields but not as table cells, since DrawTableFields passes
// skip as true and DrawFieldPlaces passes false. Kind 23 depends on the caller's switch alone.
bool ztfTableBase::IsDrawnKind(bool skip, bool kind23, std::uint8_t kind) {
  if (kind == 1 || kind == 2) return !skip;
  if (kind == kKind23) return kind23;
  return true;
}

zbsStatus ztfTableBase::DrawLines(int part, const zfdIndexedLayoutEntry& section, std::int32_t offset) {
  zfdFixedTable table;
  section.BindPart(part, table);
  StatusOrder order;
  for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
    zfdLayoutElement2002 line(m_width);
    table.BindElement(i, line);
    if (!line.IsBound()) continue;
    // Parts 0 and 2 hold vertical lines, 1 and 3 horizontal ones. The line has no thickness of its
    // own in the test, so 1 unit is used to give the rectangle an area.
    const bool vertical = part == 0 || part == 2;
    const zfdRect rect = vertical ? RectOf(line.GetX(), line.GetY() + offset, 1, line.GetLength())
                                  : RectOf(line.GetX(), line.GetY() + offset, line.GetLength(), 1);
    if (!Overlaps(rect)) continue;
    // The offset is passed along because the line element still holds coordinates relative to its
    // section. A failure is noted and the remaining lines are still drawn.
    order.Note(m_mapper->MapLine(part, line, offset));
  }
  return order.Result();
}

zbsStatus ztfTableBase::DrawBoxes(const zfdIndexedLayoutEntry& section, std::int32_t offset) {
  zfdFixedTable table;
  section.BindPart(zfdIndexedLayoutEntry::kBoxes, table);
  StatusOrder order;
  for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
    zfdLayoutElement2004 box(m_width);
    table.BindElement(i, box);
    if (!box.IsBound()) continue;
    if (!Overlaps(RectOf(box.GetX(), box.GetY() + offset, box.GetExtentX(), box.GetExtentY()))) continue;
    order.Note(m_mapper->MapBox(box, offset));
  }
  return order.Result();
}

zbsStatus ztfTableBase::DrawBitmaps(const zfdIndexedLayoutEntry& section, std::int32_t offset) {
  zfdFixedTable table;
  section.BindPart(zfdIndexedLayoutEntry::kBitmaps, table);
  // Returns before the bitmap block is opened, so a layout without that block does not fail in
  // sections that show no bitmap.
  if (table.GetCount() == 0) return 0;
  zfdLayoutBlock9100 bitmaps(m_definition, m_layout);
  zbsStatus status = bitmaps.Open();
  if (status != 0) return status;
  StatusOrder order;
  for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
    zfdLayoutElement2000 place(m_width);
    table.BindElement(i, place);
    if (!place.IsBound()) continue;
    zfdLayoutElement2001 bitmap;
    bitmaps.GetRecord(place.GetBitmapNumber(), bitmap);
    if (!bitmap.IsBound()) {
      // A place that names a missing bitmap is reported as corrupt, but the other bitmaps of the
      // section are still drawn.
      order.Note(zbs::kCorrupt);
      continue;
    }
    if (!Overlaps(RectOf(place.GetX(), place.GetY() + offset, bitmap.GetPixelWidth(), bitmap.GetPixelHeight())))
      continue;
    order.Note(m_mapper->MapBitmap(place, bitmap, offset));
  }
  (void)bitmaps.Close();  // closing after a read loses nothing
  return order.Result();
}

zbsStatus ztfTableBase::DrawTexts(const zfdIndexedLayoutEntry& section, std::int32_t offset) {
  zfdLayoutTextReader reader(m_definition, m_layout, m_width);
  zbsStatus status = section.StartTexts(reader);
  if (status != 0) return status;
  zfdLayoutElement2009 rect(m_width);
  zfdLayoutText2010 text;
  StatusOrder order;
  while (reader.NextText(rect, text)) {
    const zfdRect page = RectOf(rect.GetX(), rect.GetY() + offset, rect.GetExtentX(), rect.GetExtentY());
    if (!Overlaps(page)) continue;
    const std::uint16_t count = text.GetLineCount();
    // The line arrays below have a fixed size. A text with more lines is left out whole and
    // reported, and the following texts go on.
    if (count > kMaxTextLines) {
      order.Note(ztf::kTooManyLines);
      continue;
    }
    zfdByteItem fonts[kMaxTextLines];
    const char* lines[kMaxTextLines] = {};
    std::uint16_t lengths[kMaxTextLines] = {};
    std::uint16_t n = 0;
    text.StartLines();
    const char* line = nullptr;
    std::uint16_t length = 0;
    // Testing n first keeps fonts[n] inside the array. NextLine may stop before count is reached,
    // which is why the drawing gets n as its line count.
    while (n < count && text.NextLine(&line, &length, fonts[n])) {
      lines[n] = line;
      lengths[n] = length;
      ++n;
    }
    zfdTextDrawing drawing;
    drawing.lineCount = n;
    drawing.fonts = fonts;
    drawing.alignment = text.GetAlignment();
    drawing.leader = text.GetSecondSetting();
    drawing.lengths = lengths;
    drawing.texts = lines;
    drawing.layoutFlag = m_flag;
    drawing.value1 = 1;
    drawing.value2 = text.GetByte2();
    order.Note(m_mapper->MapText(page, drawing));
  }
  // The loop ends both after the last text and on a read failure; only the reader's status tells
  // which it was.
  if (reader.GetStatus() != 0) order.Note(reader.GetStatus());
  return order.Result();
}

// Builds the text a cell shows, in order: the stored value, blanking of a zero that has supporting
// details, a "0" for an absent cell where the definition wants one, then the cut to the length
// limit. Without an entry the flags are 0 and the value type is the one from the definition.
bool ztfTableBase::FieldText(std::uint16_t field, std::uint16_t row, const zfdFieldRecordView& view, bool wholeTexts,
                             zbsString& text, std::uint16_t* flags, std::uint16_t* valueType,
                             std::uint8_t* cellFlags) {
  text.Empty();
  *flags = 0;
  *cellFlags = 0;
  *valueType = view.GetValueType();
  bool hasCell = false;
  bool zeroPayload = false;
  if (m_form != nullptr) {
    zbsStatus status = 0;
    const ztfField* entry = m_form->GetField(&status, field, row, false);
    if (entry != nullptr) {
      hasCell = true;
      *flags = entry->GetFlags();
      *valueType = entry->GetValue().GetType();
      *cellFlags = entry->GetValue().GetFlags();
      zeroPayload = entry->GetValue().GetPayload() == 0;
      // A date prints in its field's display kind (a four-digit year where
      // the definition asks for one); other values in the plain one.
      const std::uint8_t type = entry->GetValue().GetType();
      const bool date = type == zfd::kTypeDate || type == zfd::kTypeMonthDay || type == zfd::kTypeMonthYear;
      // display text: on failure it stays shorter.
      if ((*flags & kHasValue) != 0) (void)entry->GetValue().FormatText(text, 1, date ? view.GetDisplayKind() : 0);
    }
  }
  if (GetTableKind() != 0 && m_form != nullptr) {
    ztfFormSetBase* formSet = m_form->GetFormSet();
    zfdFormDefSet* set = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
    zbsStatus status = 0;
    // A stored zero is blanked when the form set asks for it and details exist. It stays blank,
    // since the "0" below is only for fields without an entry. The search for details comes last,
    // so it runs only when the other conditions hold.
    if (hasCell && zeroPayload && set != nullptr && (set->GetFlags() & kOptionSupportingBlank) != 0 &&
        m_form->FindSupportingDetails(field, 0, &status) != nullptr)
      text.Empty();
    // display text: on failure it stays empty.
    if (text.GetLength() == 0 && !hasCell && view.ShowsZero()) (void)text.SetText("0");
  }
  // Applies to text fields alone, and only when the caller does not want whole texts. The limits
  // live in an optional block, so a definition without it leaves the text uncut.
  if (view.GetDisplayKind() == kKindText && !wholeTexts && text.GetLength() != 0) {
    zfdOptionalValuesBlock limits(m_definition);
    if (limits.Open() == 0) {
      zfdOptionalValuesRecord limit;
      std::int16_t cut = 0;
      // With a limit of 5, "ABCDEFG" becomes "ABCDE". The sign is checked before the cast, because
      // a negative limit would turn into a huge unsigned one.
      if (limits.FindByKey(field, limit) == 0 && limit.GetC(&cut) && cut >= 0 && static_cast<std::uint32_t>(cut) < text.GetLength()) {
        // display text: cut to its limit, else it is left out.
        if (text.SetText(text.GetText(), static_cast<std::uint32_t>(cut)) != 0) text.Empty();
      }
      (void)limits.Close();  // closing after a read loses nothing
    }
  }
  return true;
}

// Needs a mapper and a non-null text. Unlike DrawTextAt it returns drawing notices as they come.
zbsStatus ztfTableBase::DrawLine(const zfdRect& page, const char* text, std::uint16_t fontCode,
                                 std::uint16_t alignment) {
  zfdByteItem font;
  font.SetValue(fontCode, 1);
  const char* lines[1] = {text};
  const std::uint16_t lengths[1] = {static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(text), 0xFFFF))};
  zfdTextDrawing drawing;
  drawing.lineCount = 1;
  drawing.fonts = &font;
  drawing.alignment = alignment;
  drawing.lengths = lengths;
  drawing.texts = lines;
  drawing.layoutFlag = m_flag;
  drawing.value1 = 1;
  return m_mapper->MapText(page, drawing);
}

zbsStatus ztfTableBase::DrawOneField(const zfdRect& page, const zfdSortedEntry& place, std::uint16_t field,
                                     std::uint16_t row, bool wholeTexts, bool kind23, bool skip,
                                     const char* fixedText, std::uint16_t fixedFlags) {
  const zfdFieldRecordView view = m_definition->GetFieldView(field);
  if (!view.IsPresent()) return zfd::kFieldNotFound;
  // A kind that is not to be drawn is no error, so the caller goes on with the next field.
  if (!IsDrawnKind(skip, kind23, view.GetDisplayKind())) return 0;
  zbsString text;
  std::uint16_t flags = 0, valueType = view.GetValueType();
  std::uint8_t cellFlags = 0;
  // A fixed text replaces the form's value even when it is empty. That is how the continuation row
  // hides the values of the row whose place it takes.
  if (fixedText != nullptr) {
    (void)text.SetText(fixedText);  // display text: on failure it stays shorter
    flags = fixedFlags;
  } else
    FieldText(field, row, view, wholeTexts, text, &flags, &valueType, &cellFlags);
  zfdFieldDrawing drawing;
  drawing.placeRowsRunDown = place.RowsRunDown();
  drawing.placeScrolls = place.IsScrollingPlace();
  drawing.value = &place.GetValueItem();
  drawing.fieldKind = view.GetDisplayKind();
  drawing.secondByte = view.GetValueType();
  drawing.fieldFlags = flags;
  drawing.cellFlags = cellFlags;
  drawing.valueType = valueType;
  drawing.options = view.GetOptions();
  drawing.kindCode = place.GetKind(valueType);
  // Points into the local string, which therefore has to live until MapField returns.
  drawing.text = text.GetText();
  drawing.wholeTexts = wholeTexts ? 1 : 0;
  std::int32_t value = 0;
  // The box to check is chosen from the displayed text, so "X" counts as value 1; a text without a
  // number is passed on as having no value.
  const bool hasValue = ztfBoxValue(drawing.text, &value);
  drawing.boxes = place.GetBoxes(value, hasValue, &drawing.checked);
  return m_mapper->MapField(page, drawing);
}

zbsStatus ztfTableBase::DrawFieldPlaces(const zfdIndexedLayoutEntry& section, std::int32_t offset, bool wholeTexts,
                                        bool kind23) {
  zfdWordTable fields;
  section.BindPart(zfdIndexedLayoutEntry::kFields, fields);
  if (fields.GetCount() == 0) return 0;
  // The form lock is taken by hand and must be given back on each way out below; the definition
  // lock releases itself.
  if (m_form != nullptr && m_form->Lock() != 0) return zbs::kNotFound;
  DefinitionLock lock(m_definition);
  zfdLayoutBlock9105 places(m_definition, m_layout);
  zbsStatus status = lock.GetStatus();
  if (status == 0) status = places.Open();
  StatusOrder order;
  if (status == 0) {
    for (std::uint16_t i = 0; i < fields.GetCount(); ++i) {
      const std::uint16_t field = fields.GetAt(i);
      zfdSortedEntry place(m_width);
      places.GetElement(field, place);
      if (!place.IsBound()) continue;
      const zfdRect page = Moved(PlaceRect(place), 0, offset);
      if (!Overlaps(page)) continue;
      // Plain fields are read at row 0, the row number that stands for a field outside a table.
      order.Note(DrawOneField(page, place, field, 0, wholeTexts, kind23, false, nullptr, 0));
    }
    (void)places.Close();  // closing after a read loses nothing
  } else {
    order.Note(status);
  }
  if (m_form != nullptr) (void)m_form->Unlock();  // giving back the lock taken above cannot fail
  // Notices about fitted or too wide texts are dropped here; only failures count for fields.
  return order.failure;
}

// Draws the table places of a section row by row. When a form has more rows than a place that
// could scroll but is not scrolled can show, one row becomes a continuation row: it carries a
// heading and, in the total columns, the sum of the rows that do not fit.
zbsStatus ztfTableBase::DrawTableFields(const zfdIndexedLayoutEntry& section, std::int32_t offset, bool wholeTexts,
                                        bool kind23) {
  zfdWord2007Table indexes;
  section.BindPart(zfdIndexedLayoutEntry::kTableFields, indexes);
  if (indexes.GetCount() == 0) return 0;
  if (m_form != nullptr && m_form->Lock() != 0) return zbs::kNotFound;
  DefinitionLock lock(m_definition);
  zfdLayoutBlock9105 places(m_definition, m_layout);
  zfdLayoutBlock9110 tablePlaces(m_definition, m_layout);
  StatusOrder order;
  zbsStatus status = lock.GetStatus();
  if (status == 0) status = places.Open();
  if (status == 0) {
    status = tablePlaces.Open();
    // The first block is already open when the second fails, so it is closed before the early
    // return.
    if (status != 0) (void)places.Close();  // closing after a read loses nothing
  }
  if (status != 0) {
    if (m_form != nullptr) (void)m_form->Unlock();  // giving back the lock taken above cannot fail
    return status;
  }
  for (std::uint16_t i = 0; i < indexes.GetCount(); ++i) {
    zfdSortedEntry2008 place(m_width);
    tablePlaces.BindElement(indexes.GetAt(i), place);
    if (!place.IsBound()) continue;
    if (!Overlaps(Moved(RectOf(place.GetX(), place.GetY(), place.GetExtentX(), place.GetExtentY()), 0, offset)))
      continue;
    const std::uint16_t tableField = place.GetField();
    const zfdFieldRecordView fieldRecord = m_definition->GetFieldView(tableField);
    zbsId8 key;
    if (fieldRecord.IsPresent()) key.SetBytes(fieldRecord.GetKeyBytes());
    const std::uint16_t table = fieldRecord.IsPresent() ? m_definition->FindTableOfKey(key) : 0;
    const zfdTableRecordView record = m_definition->GetTableView(table);
    if (!record.IsPresent()) continue;
    const std::uint16_t firstColumn = record.GetFirstColumn();
    const std::uint16_t lastColumn = record.GetLastColumn();

    std::int32_t firstRow = place.GetFirstRow();
    std::int32_t lastRow = place.GetLastRow();
    const bool scrolling = place.IsScrolling() && m_form != nullptr;
    if (scrolling) {
      // Both ends move by the scroll offset: rows 1 to 5 with a first row of 10 show form rows 11
      // to 15. The cell position uses r - firstRow, so it stays at steps 0 to 4.
      firstRow += GetFirstRow(tableField);
      lastRow += GetFirstRow(tableField);
    }
    // The continuation row of a scrolling place that is not scrolled.
    std::int32_t continuation = -1;
    std::int32_t rowsUsed = 0;
    zbsId8 headingColumn;
    if (place.IsScrolling() && !IsScrolledField(tableField) && m_form != nullptr) {
      zbsStatus rowStatus = 0;
      rowsUsed = m_form->GetRowCount(&rowStatus, table, 0);
      if (rowStatus == 0 && rowsUsed > 0) {
        bool forced = false;
        // Record n - 1 of block 4210 belongs to table n.
        zfdTextBlock4210 texts(m_definition);
        if (texts.Open() == 0) {
          zbsStatus textStatus = 0;
          const std::uint16_t at = static_cast<std::uint16_t>(table - 1);
          // For table kinds other than 0, a nonzero text number puts the whole table on a
          // continuation: the first row then stands for all rows, even if they would have fitted.
          if (GetTableKind() != 0 && texts.GetTextNumber(&textStatus, at) != 0 && textStatus == 0) forced = true;
          if (texts.GetTextString(at, &headingColumn) != 0) headingColumn.Clear();
          (void)texts.Close();  // closing after a read loses nothing
        }
        if (forced) {
          continuation = firstRow;
          lastRow = firstRow;
        } else if (rowsUsed > lastRow - firstRow + 1) {
          // With 10 rows in the place and 14 in use, rows 1 to 9 are drawn as usual and row 10
          // becomes the continuation row, whose totals cover rows 10 to 14. With 10 rows or fewer
          // in use there is none.
          continuation = lastRow;
        }
      }
    }
    zfdRect headingCell;
    std::uint16_t headingAlignment = 0;
    bool headingFound = false;
    // Starts at the right edge of the place and moves left to the first total column, which leaves
    // the space the heading may fill.
    std::int32_t totalsLeft = place.GetX() + place.GetExtentX();
    std::int32_t continuationTop = 0;
    // The test against 0 also ends the loop if the 16-bit counter wraps round after column 65535.
    for (std::uint16_t column = firstColumn; column <= lastColumn && column != 0; ++column) {
      zfdSortedEntry columnPlace(m_width);
      places.GetElement(column, columnPlace);
      if (!columnPlace.IsBound()) continue;
      const zfdFieldRecordView columnRecord = m_definition->GetFieldView(column);
      if (!columnRecord.IsPresent()) continue;
      const bool totals = columnRecord.ShowsContinuedTotal();
      for (std::int32_t r = firstRow; r <= lastRow; ++r) {
        const zfdRect cell = Moved(RowCell(place, PlaceRect(columnPlace), r - firstRow), 0, offset);
        // The continuation row is worked through even when it is out of view, because the heading
        // below takes its position and width from these cells.
        if (!Overlaps(cell) && r != continuation) continue;
        if (r != continuation) {
          order.Note(DrawOneField(cell, columnPlace, column, static_cast<std::uint16_t>(r), wholeTexts, kind23, true,
                                  nullptr, 0));
          continue;
        }
        continuationTop = cell.top;
        zbsId8 columnKey;
        columnKey.SetBytes(columnRecord.GetKeyBytes());
        // The definition may name the column that carries the heading; its cell is kept until all
        // columns are drawn.
        if (!headingColumn.IsBlank() && columnKey == headingColumn) {
          headingCell = cell;
          headingAlignment = columnPlace.GetStoredKind();
          headingFound = true;
        }
        zbsString total;
        if (totals) {
          totalsLeft = std::min(totalsLeft, cell.left);
          // The form is already locked here and SumColumn locks it again, so the form's lock has
          // to nest.
          if (zfdValueCell* sum = SumColumn(column, static_cast<std::uint16_t>(continuation),
                                            static_cast<std::uint16_t>(rowsUsed))) {
            (void)sum->FormatText(total, 1, 0);  // display text: on failure it stays shorter
            FreeValueCell(sum);
          }
        }
        // Columns without a total pass an empty text, so the row shows nothing of its own values
        // there.
        order.Note(DrawOneField(cell, columnPlace, column, static_cast<std::uint16_t>(r), wholeTexts, kind23, true,
                                total.GetText(), totals ? 2 : 0));
      }
    }
    // The heading of the continuation row.
    if (continuation >= 0 && continuation == lastRow) {
      zbsString heading;
      std::uint16_t code = 0;
      if (GetHeadingText(tableField, 0, heading, &code) == 0 && heading.GetLength() != 0) {
        // The heading goes into its named column if that was placed; otherwise it runs from the
        // left edge of the place up to the first total column.
        if (headingFound) {
          order.Note(DrawLine(headingCell, heading.GetText(), code, headingAlignment));
        } else {
          const std::int32_t left = place.GetX();
          const std::int32_t width = totalsLeft - left;
          std::int32_t height = 0, unused = 0;
          // With 3 units or less there is no room for a heading, and it is left out without an
          // error.
          if (width > 3 && GetCellSize(tableField, &unused, &height) == 0)
            order.Note(DrawLine(RectOf(left, continuationTop, width, height), heading.GetText(), code, 0));
        }
      }
    }
  }
  (void)tablePlaces.Close();  // closing after a read loses nothing
  (void)places.Close();       // closing after a read loses nothing
  if (m_form != nullptr) (void)m_form->Unlock();  // giving back the lock taken above cannot fail
  return order.failure;
}

// Table cells are drawn even if the plain fields failed; the failure of the plain fields is the
// one reported.
zbsStatus ztfTableBase::DrawFields(const zfdIndexedLayoutEntry& section, std::int32_t offset, bool wholeTexts,
                                   bool kind23) {
  const zbsStatus places = DrawFieldPlaces(section, offset, wholeTexts, kind23);
  const zbsStatus tables = DrawTableFields(section, offset, wholeTexts, kind23);
  return places != 0 ? places : tables;
}

// Each part is drawn whatever happened to the one before, and the lines come last so that they lie
// over the rest. The status is chosen in another order: boxes, lines, texts, fields, then bitmaps.
zbsStatus ztfTableBase::DrawSection(const zfdIndexedLayoutEntry& section, std::int32_t offset, bool wholeTexts) {
  const zbsStatus boxes = DrawBoxes(section, offset);
  const zbsStatus bitmaps = DrawBitmaps(section, offset);
  const zbsStatus texts = DrawTexts(section, offset);
  const zbsStatus fields = DrawFields(section, offset, wholeTexts, true);
  zbsStatus lines[4];
  for (int part = 0; part < 4; ++part) lines[part] = DrawLines(part, section, offset);
  if (boxes != 0) return boxes;
  for (zbsStatus line : lines) {
    if (line != 0) return line;
  }
  if (texts != 0) return texts;
  if (fields != 0) return fields;
  return bitmaps;
}

// The edges are in device units. Walks the sections from the top and draws those that reach into
// the area, either whole or only their fields.
zbsStatus ztfTableBase::DrawPage(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                 bool fieldsOnly, bool kind23) {
  if (m_definition == nullptr || m_mapper == nullptr) return zbs::kNotFound;
  zbsStatus status = 0;
  const std::uint16_t collapsible = GetShowCollapsible(&status);
  if (status != 0) return status;
  std::int16_t pl = 0, pt = 0, pr = 0, pb = 0;
  m_mapper->ToFormPoint(left, top, &pl, &pt);
  m_mapper->ToFormPoint(right, bottom, &pr, &pb);
  // Widened by one unit on each side, so that elements on the border are not lost when device
  // points are rounded to form units; 100 to 200 becomes 99 to 201.
  SetVisibleRect({pl - 1, pt - 1, pr + 1, pb + 1}, 1, m_visibleValue);

  std::vector<SectionPair> pairs;
  status = ReadSections(m_definition, m_layout, &pairs);
  if (status != 0) return status;
  zfdLayoutBlock9120 sections(m_definition, m_layout);
  status = sections.Open();
  if (status != 0) return status;
  StatusOrder order;
  bool stop = false;
  bool endedFitted = false;
  std::int32_t offset = 0;
  for (std::size_t i = 0; i < pairs.size() && !stop; ++i) {
    if (!TakesSpace(pairs[i], collapsible)) continue;
    // The top has to be kept before the height is added: elements are placed from it, while the
    // running offset already stands for the section's bottom.
    const std::int32_t sectionTop = offset;
    offset += pairs[i].height;
    std::int16_t deviceBottom = 0;
    m_mapper->ToDeviceY(offset, &deviceBottom);
    // The section ends above the area. The offset has already been advanced, so the sections below
    // keep their positions.
    if (deviceBottom < top) continue;
    zfdIndexedLayoutEntry entry(m_width);
    sections.GetRecord(static_cast<std::uint16_t>(i), entry);
    // Stands if the section has no record; the page is then reported as corrupt, but the sections
    // after it are still drawn.
    zbsStatus drawn = zbs::kCorrupt;
    if (entry.IsBound())
      drawn = fieldsOnly ? DrawFields(entry, sectionTop, true, kind23) : DrawSection(entry, sectionTop, true);
    // A fitted notice after a too wide one ends the page, and the call returns the fitted notice,
    // although Result() alone would prefer the too wide one.
    if (drawn == zfd::kTextFitted && order.wide) {
      endedFitted = true;
      stop = true;
    }
    order.Note(drawn);
    // This section reaches past the lower edge, so the ones after it cannot be seen.
    if (deviceBottom > bottom) stop = true;
  }
  (void)sections.Close();  // closing after a read loses nothing
  // A failure comes before both notices, even when the page was ended early.
  if (order.failure != 0) return order.failure;
  if (endedFitted) return zfd::kTextFitted;
  return order.Result();
}
