// Continuation statements: finding the overflowing tables and placing
// their rows on statement pages.
#include "printing/device/zflStatements.h"

#include <algorithm>
#include <cstring>

#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedTextBlock.h"
#include "formlib/zfdLayoutBlock9125.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/alloc.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsPtrArray.h"
#include "printing/device/status.h"
#include "printing/device/zflFormsPrintRun.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// The table (number in the directory) whose own field a table place shows;
// 0 when none. The definition is locked by the caller.
std::uint16_t TableOfPlace(zfdFormDef* definition, const zfdSortedEntry2008& place) {
  // The way from place to table goes through the field's key: the place names a field, the field
  // record holds the key, and the directory is searched for that key.
  const zfdFieldRecordView record = definition->GetFieldView(place.GetField());
  if (!record.IsPresent()) return 0;
  zbsId8 key;
  key.SetBytes(record.GetKeyBytes());
  return definition->FindTableOfKey(key);
}

// A missing list and an empty slot both give null, which Accepts refuses, so callers need no check
// of their own.
ztfForm* FormOf(zbsObArray* forms, int index) {
  zbsObject* item = forms != nullptr ? forms->GetAt(index) : nullptr;
  return item != nullptr ? ztfForm::AsForm(item) : nullptr;
}

bool Accepts(ztfForm* form, std::uint16_t filter) {
  // A form without a definition is refused even by filter 0, so code that works on an accepted
  // form can use its definition directly.
  if (form == nullptr || form->GetDefinition() == nullptr) return false;
  const bool follows = (form->GetDefinition()->GetFlags() & kStatementsFollow) != 0;
  // Filter 0 takes every form with a definition, 1 those with the follow flag set, and 2 those
  // without it.
  return filter == 0 || (filter == 1 && follows) || (filter == 2 && !follows);
}

}  // namespace

// --- the layout ------------------------------------------------------------------------------

bool zflStatementLayout::HasPlacementAfter(std::int32_t page) const {
  for (const zflStatementPlacement& p : m_placements)
    if (p.page > page) return true;
  return false;
}

// Placements on the given page itself stay, and the survivors keep their order.
void zflStatementLayout::DropBefore(std::int32_t page) {
  m_placements.erase(std::remove_if(m_placements.begin(), m_placements.end(),
                                    [page](const zflStatementPlacement& p) { return p.page < page; }),
                     m_placements.end());
}

// The pointers lead into the layout's own placements, so they are to be used before PlaceTable or
// DropBefore changes the layout again.
std::vector<const zflStatementPlacement*> zflStatementLayout::OnPage(std::int32_t page) const {
  std::vector<const zflStatementPlacement*> out;
  for (const zflStatementPlacement& p : m_placements)
    if (p.page == page) out.push_back(&p);
  return out;
}

// Cuts the table into pieces, one a page. Each piece repeats the heading and takes as many rows as
// fit, and the total follows the last rows or goes alone on a further page.
zbsStatus zflStatementLayout::PlaceTable(const zflStatementTable& t, std::int32_t page) {
  const std::int32_t r = t.rowHeight;
  const std::int32_t h = t.heading;
  if (r < 1) return zfl::kNoRows;
  // The least a piece with a row needs: the heading, 4 more lines and one row. With a heading of 3
  // and rows of 1 line that is 8.
  const std::int32_t smallest = h + 4 + r;
  const std::int32_t fresh = t.pageHeight - t.reserve - 1;
  // A fresh page must hold the heading and a row, and the heading and the
  // total when the total has to go alone; otherwise the pieces never end.
  if (fresh < smallest || (t.hasTotal && fresh < smallest + 1)) return zfl::kPageTooShort;

  std::int32_t at = page, first = 1, room = fresh;
  // The page argument counts only while the layout is empty. Otherwise the table goes on the last
  // placement's page, if the keys match and a heading and a row still fit, or on the page after
  // it.
  if (const zflStatementPlacement* last = Last()) {
    const std::int32_t left = last->pageHeight - (last->endLine + 1) - t.reserve;
    if (last->key == t.key && left >= smallest) {
      at = last->page;
      first = last->endLine + 1;
      room = left;
    } else {
      at = last->page + 1;
    }
  }
  // Both ends count: rows 10 to 25 are 16 rows. A first row beyond the end leaves none, and then
  // just a total can be placed.
  std::int32_t rowsLeft = t.rowCount - t.firstStatementRow + 1;
  if (rowsLeft < 0) rowsLeft = 0;
  bool totalPending = t.hasTotal;
  bool continued = false;
  std::int32_t row = t.firstStatementRow;
  while (rowsLeft > 0 || totalPending) {
    // The lines this piece uses, starting with the heading's share, which continuation pieces pay
    // as well.
    std::int32_t y = h + 4;
    std::int32_t n = 0;
    if (rowsLeft > 0) {
      // The division drops a row that would fit only in part: a room of 54 with 7 lines used holds
      // 47 one-line rows.
      n = std::min((room - y) / r, rowsLeft);
      rowsLeft -= n;
      y += n * r;
    }
    std::int32_t totalRow = 0;
    // The total needs a row's height and one line more, and waits until no rows are left. With 47
    // one-line rows in a room of 54 it would need 56 lines, so it moves to the next page in a
    // piece with no rows.
    if (rowsLeft == 0 && totalPending && room >= y + r + 1) {
      // The total is numbered one past the last row; 0 marks a piece without a total.
      totalRow = t.rowCount + 1;
      y += r + 1;
      totalPending = false;
    }
    zflStatementPlacement p;
    p.form = t.form;
    p.band = t.band;
    p.table = t.table;
    p.page = at;
    p.key = t.key;
    p.pageHeight = t.pageHeight;
    p.firstLine = first;
    p.endLine = first + y;
    p.continued = continued;
    p.firstRow = row;
    p.rowCount = n;
    // The same in all pieces of the table, whereas firstRow moves on with each piece.
    p.tableFirstRow = t.firstStatementRow;
    p.totalRow = totalRow;
    // A failed insertion ends the placing with its status; the pieces already added stay in the
    // layout.
    const zbsStatus status = zbs::Try([&] { m_placements.push_back(p); });
    if (status != 0) return status;
    row += n;
    ++at;
    room = fresh;
    first = 1;
    continued = true;
  }
  return zbs::kOk;
}

// --- the scanner -----------------------------------------------------------------------------

zflOverflowScanner::zflOverflowScanner(zbsObArray* forms, zflFormPagePrinter* printer, std::uint16_t bandKind,
                                       std::uint16_t filter)
    : m_forms(forms), m_printer(printer), m_bandKind(bandKind), m_filter(filter) {}

// Moves on to the next form the filter accepts and starts it at band 0. A null m_form afterwards
// means the list is used up.
void zflOverflowScanner::NextForm(bool first) {
  if (first) m_index = -1;
  m_form = nullptr;
  m_band = 0;
  const int count = m_forms != nullptr ? m_forms->GetCount() : 0;
  while (++m_index < count) {
    ztfForm* form = FormOf(m_forms, m_index);
    if (Accepts(form, m_filter)) {
      m_form = form;
      return;
    }
  }
}

// FindNext works from the form chosen here, so a scan starts with Reset; calling it again begins
// over from the first form.
zbsStatus zflOverflowScanner::Reset() {
  m_pending.clear();
  m_found = false;
  m_currentForm = nullptr;
  NextForm(true);
  return zbs::kOk;
}

void zflOverflowScanner::PopOverflow() {
  // The pending list is kept with the first to take at its end.
  m_current = m_pending.back();
  m_pending.pop_back();
  m_found = true;
}

// Gives the number of rows in the first place on the page layout that shows this table. Without
// such a place the count is 0 and the status kNoTableEntry, which ScanForm takes as a reason to
// skip the table.
zbsStatus zflOverflowScanner::GetTableRowCapacity(ztfForm* form, std::uint16_t table, std::uint16_t* rows) {
  *rows = 0;
  if (form == nullptr || form->GetDefinition() == nullptr) return zbs::kNotFound;
  zfdFormDef* definition = form->GetDefinition();
  const zfdLayoutNumber layout(kPageLayout);
  zfdLayoutBlock9110 places(definition, layout);
  zflStatementAreaReader strip;
  zbsStatus status = strip.Open(definition, kPageLayout);
  if (status != 0) return status;
  // The definition stays locked while places are bound and looked up, and the block is closed
  // before the lock is given back.
  status = definition->Lock(0);
  if (status != 0) return status;
  status = places.Open();
  zbsStatus result = zfl::kNoTableEntry;
  if (status == 0) {
    for (std::uint16_t i = 0; i < places.GetRecordCount(); ++i) {
      zfdSortedEntry2008 place(strip.GetAreaKey().words[2]);
      places.BindElement(i, place);
      if (place.IsBound() && TableOfPlace(definition, place) == table) {
        *rows = static_cast<std::uint16_t>(place.GetLastRow() - place.GetFirstRow() + 1);
        result = zbs::kOk;
        break;
      }
    }
    (void)places.Close();  // closing after a read loses nothing
  } else {
    result = status;
  }
  (void)definition->Unlock();  // the lock taken above is held
  return result;
}

// Looks through the current form from m_band on and stops after the first band with overflowing
// tables. Their entries go to m_pending, and the next call resumes at the band after it.
zbsStatus zflOverflowScanner::ScanForm() {
  zbsStatus status = m_printer->BindFormStatementLayout(m_form);
  if (status != 0) return status;
  zfdFormDef* definition = m_form->GetDefinition();
  const zflStatementAreaReader& strip = m_printer->GetStrip();
  // Kind 0 looks for tables too long for the printed form; other kinds look for those too long for
  // the statement areas.
  const std::uint16_t wantedKind = m_bandKind == 0 ? kPrintedBand : kStatementAreaBand;
  const bool notPrinted = (definition->GetFlags() & kFormNotPrinted) != 0;
  // Every table place of a band of the wanted kind; the bands in order.
  zfdLayoutBlock9110 places(definition, zfdLayoutNumber(m_printer->GetLayoutNumber()));
  status = definition->Lock(0);
  if (status != 0) return status;
  status = places.Open();
  if (status != 0) {
    (void)definition->Unlock();  // the lock taken above is held
    // A form without the layout block has no table places, so it counts as scanned with nothing
    // found and FindNext goes on to the next form.
    return status == zfd::kNoBlock ? zbs::kOk : status;
  }
  zfdTextBlock4210 whole(definition);
  // The block is optional: if it does not open, no table is marked by it to go whole to a
  // statement.
  const bool hasWhole = whole.Open() == 0;
  std::vector<std::int32_t> bandTops;
  std::int32_t top = 0;
  for (const auto& band : strip.GetBands()) {
    // Only printed bands take up height. Bands of 100 printed, 40 of another kind and 60 printed
    // get the tops 0, 100 and 100.
    bandTops.push_back(top);
    if (band.kind == kPrintedBand) top += band.height;
  }
  std::size_t b = m_band;
  for (; b < strip.GetBands().size() && status == 0; ++b) {
    if (strip.GetBands()[b].kind != wantedKind) continue;
    std::vector<zflTableOverflow> found;
    for (std::uint16_t i = 0; i < places.GetRecordCount() && status == 0; ++i) {
      zfdSortedEntry2008 place(m_printer->GetCoordWidth());
      places.BindElement(i, place);
      // The block holds the places of all bands together, so each band picks out its own by
      // section number.
      if (!place.IsBound() || place.GetSection() != b) continue;
      const std::uint16_t table = TableOfPlace(definition, place);
      if (table == 0) continue;
      std::uint16_t capacity = 0;
      bool wholeTable = false;
      if (hasWhole) {
        zbsStatus textStatus = 0;
        // Tables are numbered from 1, as 0 means none, while the texts here are looked up from 0.
        // A number other than 0 sends the whole table to the statement.
        wholeTable = whole.GetTextNumber(&textStatus, static_cast<std::uint16_t>(table - 1)) != 0 && textStatus == 0;
      }
      if (m_bandKind == 0 && notPrinted) wholeTable = true;
      // A whole table keeps capacity 0, so a single row is enough to make it overflow.
      if (!wholeTable) {
        const zbsStatus capacityStatus = m_bandKind == 0 ? GetTableRowCapacity(m_form, table, &capacity)
                                                         : m_printer->GetStatementCapacity(table, &capacity);
        if (capacityStatus == zfl::kNoTableEntry) continue;
        if (capacityStatus != 0) {
          status = capacityStatus;
          break;
        }
      }
      zbsStatus rowStatus = 0;
      const std::uint16_t rows = m_form->GetRowCount(&rowStatus, table, 0);
      if (rowStatus != 0) {
        status = rowStatus;
        break;
      }
      // Row counts compare as unsigned 16-bit numbers.
      if (rows > capacity) {
        zflTableOverflow overflow;
        overflow.x = place.GetX();
        // The place's position counts from its band; adding the band's top turns it into one on
        // the whole form.
        overflow.y = place.GetY() + bandTops[b];
        overflow.table = table;
        overflow.band = static_cast<std::uint16_t>(b);
        // A table cut at a capacity of 10 starts its statement at row 10, not 11; a whole table
        // starts at row 1.
        overflow.firstStatementRow = wholeTable ? 1 : capacity;
        overflow.rowCount = rows;
        status = zbs::Try([&] { found.push_back(overflow); });
      }
    }
    if (status == 0 && !found.empty()) {
      // The first to take goes last.
      std::sort(found.begin(), found.end(),
                [](const zflTableOverflow& a, const zflTableOverflow& b) { return b.ComesBefore(a); });
      status = zbs::Try([&] { m_pending.insert(m_pending.begin(), found.begin(), found.end()); });
      // Leaving before the loop's own step keeps b on the band just found, so the line after the
      // loop points m_band at the next one.
      if (status == 0) break;
    }
  }
  m_band = b + 1;
  if (hasWhole) (void)whole.Close();  // closing after a read loses nothing
  (void)places.Close();               // closing after a read loses nothing
  (void)definition->Unlock();         // the lock taken above is held
  return status;
}

// Success with m_found still false means that no form has an overflow left. Otherwise m_current
// holds the next one and m_currentForm its form.
zbsStatus zflOverflowScanner::FindNext() {
  m_found = false;
  while (m_pending.empty() && m_form != nullptr) {
    const zbsStatus status = ScanForm();
    if (status != 0) return status;
    // A form whose bands are all scanned gives way to the next.
    if (m_pending.empty()) NextForm(false);
  }
  if (m_pending.empty()) {
    m_currentForm = nullptr;
    return zbs::kOk;
  }
  // The scan leaves m_form only when nothing is pending, so it is still the form the pending
  // tables came from.
  m_currentForm = m_form;
  PopOverflow();
  return zbs::kOk;
}

// --- header texts ----------------------------------------------------------------------------

namespace {
// Texts 2, 3, 4 and 5 of the form set's block 4110; 202 (no block) gives
// empty texts and success.
zbsStatus ReadSetTexts(ztfForm* form, zbsString texts[6]) {
  // Each link from form to set to definition may be missing, and a missing one is reported as a
  // failure. Callers that get success can therefore rely on the form not being null.
  ztfFormSetBase* set = form != nullptr ? form->GetFormSet() : nullptr;
  zfdFormDefSet* definition = set != nullptr ? set->GetFormDefinition() : nullptr;
  if (definition == nullptr) return zfl::kPageTooShort;
  zfdTextBlock block(definition, 4110);
  zbsStatus status = block.Open();
  if (status == zfd::kNoBlock) return zbs::kOk;
  if (status != 0) return status;
  for (std::uint16_t n = 2; n <= 5; ++n) (void)block.GetText(n, texts[n]);  // a missing text reads as empty
  (void)block.Close();  // closing after a read loses nothing
  return zbs::kOk;
}
}  // namespace

// Texts 2 and 3 name a form and a field in it whose formatted content becomes the value; text 5 is
// the footer. The footer is set first, so it is there even when the value cannot be found.
zbsStatus zflGetHeaderTexts(ztfForm* form, zbsString* value, zbsString* footer) {
  value->Empty();
  footer->Empty();
  zbsString texts[6];
  zbsStatus status = ReadSetTexts(form, texts);
  if (status != 0) return status;
  (void)footer->SetText(texts[5].GetText());  // display text: on failure it stays shorter
  // A value needs both names. With either one empty, or with no such form in the set, it stays
  // empty and the call succeeds.
  if (texts[2].GetLength() == 0 || texts[3].GetLength() == 0) return zbs::kOk;
  auto* set = dynamic_cast<ztfFormSet*>(form->GetFormSet());
  ztfForm* source = set != nullptr ? ztfForm::AsForm(set->FindForm(zbsId8(texts[2].GetText()), 0)) : nullptr;
  if (source == nullptr || source->GetDefinition() == nullptr) return zbs::kOk;
  status = source->Lock();
  if (status != 0) return status;
  zfdFormDef* definition = source->GetDefinition();
  // Stays 0 when the definition cannot be locked as well as when the name is unknown, so both end
  // as kFieldNotFound.
  std::uint16_t field = 0;
  if (definition->Lock(0) == 0) {
    field = definition->FindFieldIndex(zbsId8(texts[3].GetText()));
    (void)definition->Unlock();  // the lock taken above is held
  }
  if (field == 0) status = zfd::kFieldNotFound;
  zbsStatus fieldStatus = 0;
  // The source form stays locked until the field has been formatted, and both outcomes pass the
  // unlock below.
  const ztfField* entry = field != 0 ? source->GetField(&fieldStatus, field, 0, false) : nullptr;
  if (entry != nullptr) (void)entry->FormatText(source, *value, 1);  // display text: on failure it stays shorter
  (void)source->Unlock();  // the lock taken above is held
  return status;
}

// Joins text 4 of the set and the form's own title with one blank: "Statement" and "Schedule A"
// give "Statement Schedule A". If either is empty, the other stands without a blank.
zbsStatus zflGetFormTitle(ztfForm* form, zbsString* title) {
  title->Empty();
  zbsString texts[6];
  zbsStatus status = ReadSetTexts(form, texts);
  if (status != 0) return status;
  std::string text = texts[4].GetText();
  zbsString own;
  form->GetTitleWithDescription(own, false);
  if (own.GetLength() != 0) {
    if (!text.empty()) text += ' ';
    text += own.GetText();
  }
  (void)title->SetText(text.c_str());  // display text: on failure it stays shorter
  return zbs::kOk;
}
