// Table continuation statements: the tables whose rows do not all fit the
// lines their form gives them continue on statement pages. The overflow
// scanner finds them form by form, band by band and, within a band, from the
// top down and from the left; the statement layout places their rows piece
// by piece on pages of lines; the header prints the form set's header value,
// the page number and, for statement areas, the footer text.
//
// Statement pages are drawn on a grid of 10 columns and 6 lines an inch.
// Positions are lines and columns of that grid, computed in 32 bits; row
// numbers count from 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsString.h"

class ztfForm;
class zbsObArray;
class zflFormPagePrinter;

// The five words that say which forms may share a statement page: units per
// inch across and down, the coordinate width, the page width and the flag of
// the form's page strip.
struct zflAreaKey {
  std::uint16_t words[5] = {0, 0, 0, 0, 0};
  bool operator==(const zflAreaKey& other) const {
    for (int i = 0; i < 5; ++i)
      if (words[i] != other.words[i]) return false;
    return true;
  }
};

// One overflowing table found on a form.
struct zflTableOverflow {
  std::int32_t x = 0;  // the table place's corner on the form
  std::int32_t y = 0;
  std::uint16_t table = 0;  // its number in the table directory
  std::uint16_t band = 0;   // the band that holds it
  std::uint16_t firstStatementRow = 1;
  std::uint16_t rowCount = 0;
  // Pending overflows are taken top to bottom, then left to right.
  bool ComesBefore(const zflTableOverflow& other) const {
    return y != other.y ? y < other.y : x < other.x;
  }
};

// Finds the overflowing tables of a list of forms, one after the other.
class zflOverflowScanner {
 public:
  // filter 0 every form, 1 forms whose definition has flag 0x100, 2 forms
  // without it. bandKind 0: the tables of the printed bands, 1: those of
  // statement areas.
  zflOverflowScanner(zbsObArray* forms, zflFormPagePrinter* printer, std::uint16_t bandKind, std::uint16_t filter);
  ZBS_NODISCARD zbsStatus Reset();
  ZBS_NODISCARD zbsStatus FindNext();
  bool HasCurrent() const { return m_found; }
  ztfForm* GetForm() const { return m_currentForm; }
  const zflTableOverflow& GetCurrent() const { return m_current; }

  // The rows the form's printed page gives a table: zfl::kNoTableEntry when
  // the page places no such table.
  static zbsStatus GetTableRowCapacity(ztfForm* form, std::uint16_t table, std::uint16_t* rows);

 private:
  void NextForm(bool first);
  ZBS_NODISCARD zbsStatus ScanForm();
  void PopOverflow();

  zbsObArray* m_forms;
  zflFormPagePrinter* m_printer;
  std::uint16_t m_bandKind;
  std::uint16_t m_filter;
  int m_index = -1;
  ztfForm* m_form = nullptr;     // the form being scanned
  std::size_t m_band = 0;        // its next band to scan
  ztfForm* m_currentForm = nullptr;  // the form of the current table
  bool m_found = false;
  std::vector<zflTableOverflow> m_pending;
  zflTableOverflow m_current;
};

// One piece of a table on one statement page.
struct zflStatementPlacement {
  ztfForm* form = nullptr;
  std::uint16_t band = 0;
  std::uint16_t table = 0;
  std::int32_t page = 0;  // 0-based in its sequence
  zflAreaKey key;
  std::int32_t pageHeight = 0;  // lines
  std::int32_t firstLine = 0;
  std::int32_t endLine = 0;
  bool continued = false;
  std::int32_t firstRow = 0;
  std::int32_t rowCount = 0;
  std::int32_t tableFirstRow = 0;
  std::int32_t totalRow = 0;  // 0 when the piece prints no total
};

// What placing one table needs to know of it and of the page.
struct zflStatementTable {
  ztfForm* form = nullptr;
  std::uint16_t band = 0;
  std::uint16_t table = 0;
  zflAreaKey key;
  std::int32_t pageHeight = 0;  // H: the printable height in lines
  std::int32_t reserve = 2;     // b: lines kept free at the bottom
  std::int32_t heading = 0;     // h: heading lines
  std::int32_t rowHeight = 1;   // r: lines a row
  bool hasTotal = false;
  std::int32_t firstStatementRow = 1;
  std::int32_t rowCount = 0;
};

// The placements of one statement sequence, in the order they were made.
class zflStatementLayout {
 public:
  bool IsEmpty() const { return m_placements.empty(); }
  bool HasPlacementAfter(std::int32_t page) const;
  void DropBefore(std::int32_t page);
  void Clear() { m_placements.clear(); }
  const zflStatementPlacement* Last() const { return m_placements.empty() ? nullptr : &m_placements.back(); }
  // The placements of one page, in placement order.
  std::vector<const zflStatementPlacement*> OnPage(std::int32_t page) const;
  const std::vector<zflStatementPlacement>& All() const { return m_placements; }

  // Places every row of a table (and its total) in pieces, the first on
  // page `page` or after the last placement: zfl::kNoRows for a row height
  // below 1; zfl::kPageTooShort when a fresh page cannot hold the heading
  // and one row (h + 4 + r lines above the reserve); zbs::kNoMemory.
  ZBS_NODISCARD zbsStatus PlaceTable(const zflStatementTable& table, std::int32_t page);

 private:
  std::vector<zflStatementPlacement> m_placements;
};

// The header of a statement page: the header value and the page number on
// line 0; kind 1 also prints the footer text on the last line.
class zflStatementHeader {
 public:
  explicit zflStatementHeader(std::uint16_t kind) : m_kind(kind) {}
  std::uint16_t GetKind() const { return m_kind; }
  std::uint16_t GetPageOffset() const { return m_pageOffset; }

 private:
  std::uint16_t m_pageOffset = 0;
  std::uint16_t m_kind;
};

// The header value and the footer text of a form's form set: texts 2 (a
// form name), 3 (a field name) and 5 (the footer) of the form set's block
// 4110; the value is that field's text on copy 0 of that form. A form set
// without the block gives empty texts. zbs::kNotSupported (4) without a form set.
ZBS_NODISCARD zbsStatus zflGetHeaderTexts(ztfForm* form, zbsString* value, zbsString* footer);
// Text 4 of block 4110, a blank and the form's title with its description.
ZBS_NODISCARD zbsStatus zflGetFormTitle(ztfForm* form, zbsString* title);
