/*
 * Breaks an object list into runs of text with a position and size, line by line within a width,
 * and finds them again by point, rectangle or key. LayoutItems cuts item texts at blanks and
 * gathers runs that share a word across items in a pending group; PlaceRuns fits the group on the
 * line, and AddRun puts each run at the shared pen. EndLine and NewParagraph move the pen on. Runs
 * refer to the texts of the source list, which must stay unchanged while they are in use. The
 * searches depend on runs being stored in reading order.
 */
#include "returnmodel/text/ztfTextLayout.h"

#include <algorithm>
#include <new>

#include "foundation/alloc.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/text/ztfTextLinkItem.h"

namespace {

// The distance between the run keys of neighbouring paragraphs. Paragraphs count from 0 and runs
// from 1, so the third run of paragraph 2 has the key 2003.
constexpr std::uint16_t kParagraphKeys = 1000;

// Runs index their texts with 16-bit numbers: longer texts are shown up to
// that length.
std::uint16_t ShownLength(const zbsString& text) {
  // The limit is applied before the cast, as a length of 70000 would otherwise wrap round to 4464
  // instead of becoming 65535.
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(text.GetLength(), UINT16_MAX));
}

// The position of the first or last blank among the run's characters, or -1.
int FirstBlank(const ztfTextRun& run) {
  // The position counts from the start of the run, not of its text, so PlaceRuns adds the run's
  // start to it.
  const char* chars = run.GetChars();
  for (int i = 0; i < run.GetLength(); ++i) {
    if (chars[i] == ' ') return i;
  }
  return -1;
}

int LastBlank(const ztfTextRun& run) {
  const char* chars = run.GetChars();
  for (int i = run.GetLength() - 1; i >= 0; --i) {
    if (chars[i] == ' ') return i;
  }
  return -1;
}

}  // namespace

ztfTextLayout::ztfTextLayout() : m_runs(true, 50, 50), m_links(true, 10, 10) {}

ztfTextLayout::~ztfTextLayout() { Reset(); }

ztfTextRun* ztfTextLayout::GetRun(int index) const {
  return static_cast<ztfTextRun*>(static_cast<zbsObject*>(m_runs.GetAt(index)));
}

ztfTextLink* ztfTextLayout::GetLink(int index) const {
  return static_cast<ztfTextLink*>(static_cast<zbsObject*>(m_links.GetAt(index)));
}

void ztfTextLayout::DeleteRuns() { m_runs.DeleteAll(); }

void ztfTextLayout::DeleteLinks() { m_links.DeleteAll(); }

void ztfTextLayout::DeletePending(Pending& pending) {
  for (ztfTextRun* run : pending) delete run;
  pending.clear();
}

void ztfTextLayout::ClearLines() {
  // The width is left alone, so a new source can be laid out at once. A widest of 0 tells SetWidth
  // that nothing has been laid out, and a height of 0 ends FindRunInRect early.
  DeleteRuns();
  DeleteLinks();
  m_height = 0;
  m_widest = 0;
  m_penX = 0;
  m_lineTop = 0;
  m_lineAscent = 0;
  m_lineHeight = 0;
  m_lineStart = 0;
  m_paragraph = 0;
  m_runKey = 0;
}

void ztfTextLayout::Reset() {
  m_source.reset();
  ClearLines();
}

void ztfTextLayout::SetSource(zbsStatus* status, std::unique_ptr<ztfObjectList> list) {
  Reset();
  m_source = std::move(list);
  // With no width set yet the source is only kept; the first SetWidth lays it out.
  if (m_width != 0) Layout(status);
}

void ztfTextLayout::SetWidth(zbsStatus* status, std::int32_t width) {
  // Narrowing to a width that still holds the widest line moves no line break, so the runs stay.
  // With width 500 and widest 320, a change to 400 is only stored, while 300 or 600 lays
  // everything out again.
  if (width >= m_widest && width <= m_width && m_widest != 0) {
    m_width = width;
    return;
  }
  m_width = width;
  Layout(status);
}

void ztfTextLayout::Layout(zbsStatus* status) {
  if (*status != 0) return;
  ClearLines();
  LayoutItems(status, 0, m_width, m_source.get());
  // The last line is never ended: it counts towards the widest as well.
  m_widest = std::max(m_widest, m_penX);
}

// ---------------------------------------------------------------------------
void ztfTextLayout::LayoutItems(zbsStatus* status, std::int32_t left, std::int32_t right, ztfObjectList* list) {
  if (list == nullptr || list->GetCount() == 0 || right == 0) return;
  m_paragraphStart = true;
  Pending pending;
  for (std::uint16_t i = 0; *status == 0 && i < list->GetCount(); ++i) {
    ztfObjectItem* item = list->GetAt(i);
    const std::uint16_t id = item->GetTypeId();
    ztfTextLink* link = nullptr;
    const zbsString* text = nullptr;
    switch (id) {
      case ztfItemClass::kTextLink:
      case ztfItemClass::kTextLink1255:
        link = AddTextLink(status, item);
        text = &static_cast<ztfTextItemBase*>(item)->Text();
        break;
      case ztfItemClass::kFormLink:
        link = AddNameLink(status, item);
        text = &static_cast<ztfTextItemBase*>(item)->Text();
        break;
      case ztfItemClass::kNumberLink:
        link = AddNumberLink(status, item);
        text = &static_cast<ztfTextItemBase*>(item)->Text();
        break;
      case ztfItemClass::kText:
        text = &static_cast<ztfTextItemBase*>(item)->Text();
        break;
      case ztfItemClass::kFieldValue:
      case ztfItemClass::kFieldFlag: {
        auto* reference = static_cast<ztfResolvedItem*>(item);
        const zbsStatus st = reference->Resolve(list->GetFormSet());
        if (st != 0) *status = st;
        text = &reference->GetResolvedText();
        break;
      }
      case ztfItemClass::kLineTable:
        // A table starts on a line of its own; met in the middle of a word
        // group it is passed over.
        if (pending.empty()) {
          LayoutLineTable(status, left, right, list, static_cast<ztfLineTableItem*>(item));
          m_paragraphStart = true;
        }
        // This skips the line break handling below; LayoutLineTable has already ended each of its
        // lines itself.
        continue;
      default:
        break;
    }
    if (*status != 0) break;
    const std::uint16_t length = text ? ShownLength(*text) : 0;
    std::uint16_t d = 0;
    while (length > 0 && *status == 0) {
      const char* chars = text->GetText();
      if (pending.empty()) {
        // The first run of a group takes all the remaining text, and PlaceRuns breaks it into
        // lines. Unless it ends in a blank it stays pending, because the next item may continue
        // its last word: "Enter the am" waits for "ount now", whose piece "ount " completes the
        // group, and "now" starts the next one.
        if (ztfTextRun* run = MakeRun(status, item, text, d, static_cast<std::uint16_t>(length - d), link)) {
          pending.push_back(run);
          if (chars[length - 1] == ' ') PlaceRuns(status, left, right, pending);
        }
        break;
      }
      if (chars[d] == ' ') {
        // A blank at this point ends the pending word. PlaceRuns empties the group whatever
        // happens, so the next round takes the branch above and the loop moves on.
        PlaceRuns(status, left, right, pending);
        continue;
      }
      std::uint16_t b = d;
      while (b < length && chars[b] != ' ') ++b;
      if (b == length) {
        if (ztfTextRun* run = MakeRun(status, item, text, d, static_cast<std::uint16_t>(length - d), link)) {
          pending.push_back(run);
        }
        break;
      }
      if (ztfTextRun* run = MakeRun(status, item, text, d, static_cast<std::uint16_t>(b - d + 1), link)) {
        pending.push_back(run);
        PlaceRuns(status, left, right, pending);
      }
      if (b == length - 1) break;
      d = static_cast<std::uint16_t>(b + 1);
    }
    if (*status == 0 && item->HasLineBreak()) {
      PlaceRuns(status, left, right, pending);
      NewParagraph(left);
      m_paragraphStart = true;
    }
  }
  PlaceRuns(status, left, right, pending);
  DeletePending(pending);
  // An unfinished line counts with its height. Two ended lines of 14 and a third one begun give 28
  // + 14 + 1 = 43.
  m_height = m_lineTop + (m_penX != 0 ? m_lineHeight : 0) + 1;
}

void ztfTextLayout::LayoutLineTable(zbsStatus* status, std::int32_t left, std::int32_t right, ztfObjectList* list,
                                    ztfLineTableItem* item) {
  const zbsStatus built = list->GetForm() != nullptr ? item->BuildForForm(list->GetForm())
                                                     : item->BuildForFormSet(list->GetFormSet());
  if (built != 0) {
    *status = built;
    return;
  }
  struct Row {
    ztfTextLink* link;
    ztfTextRun* label;
    ztfTextRun* value;
  };
  // The value column can be sized only when all values have been measured, so the rows are built
  // first and placed in a second pass. Until then the rows own their runs through plain pointers,
  // and the second pass deletes those it can no longer place.
  std::vector<Row> rows;
  std::int32_t column = 0;
  const std::uint8_t styles = static_cast<std::uint8_t>((item->GetStyle1() ? ztfTextRun::kStyle1 : 0) |
                                                        (item->GetStyle2() ? ztfTextRun::kStyle2 : 0));
  for (std::uint16_t i = 0; *status == 0 && i < item->GetLineCount(); ++i) {
    const ztfTableLine* line = item->GetLine(i);
    if (line == nullptr) {
      *status = ztf::kNoLineObject;
      break;
    }
    // All links are made before any row is placed, so the start given here is provisional and is
    // set again in the second pass.
    ztfTextLink* link = AddLineLink(status, line);
    if (link == nullptr) break;
    Row row{link, zbs::New<ztfTextRun>(nullptr, &line->GetLabel(), link, 0, ShownLength(line->GetLabel())).release(),
            zbs::New<ztfTextRun>(nullptr, &line->GetValue(), link, 0, ShownLength(line->GetValue()), styles).release()};
    bool kept = row.label != nullptr && row.value != nullptr;
    if (kept) {
      if (zbs::Try([&] { rows.push_back(row); }) != zbs::kOk) {
        kept = false;
      }
    }
    if (!kept) {
      delete row.label;
      delete row.value;
      *status = zbs::kNoMemory;
      break;
    }
    std::int32_t width = 0, ascent = 0, height = 0;
    Measure(*row.value, &width, &ascent, &height);
    column = std::max(column, width);
  }
  // Values get at most half the width: between 0 and 400, a widest value of 250 is cut to a column
  // of 200 and wraps inside it.
  column = std::min(column, (right - left) / 2);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    if (*status != 0) {
      delete row.label;
      delete row.value;
      continue;
    }
    // The line's link covers the runs placed from here on.
    row.link->SetStart(GetRunCount());
    Pending label{row.label};
    m_paragraphStart = i == 0;
    // The label wraps within the part left of the value column. The pen is then moved along the
    // label's last line, which is where the value begins.
    PlaceRuns(status, left, right - column - 1, label);
    std::int32_t width = 0, ascent = 0, height = 0;
    Measure(*row.value, &width, &ascent, &height);
    width = std::min(width, column);
    // This aligns the value to the right. When it is placed whole the pen ends at the right edge,
    // so the line counts as full width and SetWidth lays out again for any narrower width.
    m_penX = right - width;
    Pending value{row.value};
    PlaceRuns(status, right - width, right, value);
    NewParagraph(left);
  }
}

// ---------------------------------------------------------------------------
void ztfTextLayout::PlaceRuns(zbsStatus* status, std::int32_t left, std::int32_t right, Pending& pending) {
  if (pending.empty()) return;
  if (*status != 0) {
    DeletePending(pending);
    return;
  }
  Pending held;
  std::int32_t groupWidth = 0;
  bool fits = false;
  const bool several = pending.size() > 1;
  auto hold = [&](ztfTextRun* run) {
    std::int32_t width = 0, ascent = 0, height = 0;
    Measure(*run, &width, &ascent, &height);
    run->m_width = width;
    groupWidth += width;
    held.push_back(run);
  };
  auto cut = [&](const ztfTextRun& from, std::uint16_t start, std::uint16_t length) -> ztfTextRun* {
    auto* run = zbs::New<ztfTextRun>(nullptr, from.m_text, from.m_link, start, length, from.m_flags).release();
    if (run == nullptr) *status = zbs::kNoMemory;
    return run;
  };

  // The first run: placed piece by piece while the line has room, its last
  // piece held back with the rest of the group.
  ztfTextRun* first = pending[0];
  std::uint16_t start = first->m_start;
  const std::uint16_t end = static_cast<std::uint16_t>(first->m_start + first->m_length);
  while (start < end && *status == 0) {
    ztfTextRun piece(first->m_text, first->m_link, start, static_cast<std::uint16_t>(end - start), first->m_flags);
    // The piece would open a line here, so its leading blanks go, except at the start of a
    // paragraph, where they act as an indent. Trimming comes before EndLine so that a piece of
    // nothing but blanks does not open a new line.
    if (m_penX <= left || m_penX >= right) {
      if (!m_paragraphStart) TrimLeadingBlanks(&piece);
      start = piece.m_start;
      if (piece.m_length == 0) break;
      if (m_penX >= right) EndLine(left);
    }
    const std::uint16_t k = FitRun(piece, right - m_penX);
    if (k > 0 && k == piece.m_length) {
      const int blank = LastBlank(piece);
      // The rest of the first run fits, but its last word may go on in the next run and must not
      // be parted from it. In "Enter the am" the last blank is at 9, so the first 10 characters
      // are placed and "am" is held.
      if (blank >= 0 && several) {
        if (blank < piece.m_length - 1) {
          if (ztfTextRun* tail = cut(piece, static_cast<std::uint16_t>(start + blank + 1),
                                     static_cast<std::uint16_t>(piece.m_length - blank - 1))) {
            hold(tail);
          }
        }
        if (ztfTextRun* run = cut(piece, start, static_cast<std::uint16_t>(blank + 1))) AddRun(status, run);
      } else if (ztfTextRun* run = cut(piece, start, piece.m_length)) {
        hold(run);
      }
      fits = true;
      m_paragraphStart = false;
      break;
    }
    if (k > 0) {
      if (ztfTextRun* run = cut(piece, start, k)) AddRun(status, run);
      start = static_cast<std::uint16_t>(start + k);
      m_paragraphStart = false;
      continue;
    }
    if (m_penX > left) {
      // Nothing fits behind what is already on the line, so the same piece is tried on a fresh
      // one. The pen is then at left, so this branch is not taken twice in a row.
      EndLine(left);
      continue;
    }
    // A word longer than the line: up to its first blank it overflows.
    const int blank = FirstBlank(piece);
    if (blank >= 0) {
      if (ztfTextRun* run = cut(piece, start, static_cast<std::uint16_t>(blank + 1))) AddRun(status, run);
      start = static_cast<std::uint16_t>(start + blank + 1);
      m_paragraphStart = false;
      continue;
    }
    if (ztfTextRun* run = cut(piece, start, piece.m_length)) hold(run);
    break;
  }
  delete first;

  // The rest of the group stays together: it goes on this line when the
  // whole of it fits, else on the next.
  for (std::size_t i = 1; i < pending.size(); ++i) {
    ztfTextRun* run = pending[i];
    hold(run);
    fits = m_penX + groupWidth <= right || FitRun(*run, right - groupWidth - m_penX) >= 1;
  }
  pending.clear();
  // With the pen at 180, the right edge at 200 and held runs of 12 and 24, the sum of 216 sends
  // them all to the next line. On a line still empty, ending it would gain no room and only leave
  // a gap.
  if (!fits && m_penX > left && !held.empty() && *status == 0) EndLine(left);
  for (ztfTextRun* run : held) AddRun(status, run);
}

// Answers how many characters fit without splitting a word. For "total due", room for 7 characters
// is cut back to 6, after the blank; room for 5 stays 5, as a blank follows; room for 3 gives 0.
std::uint16_t ztfTextLayout::FitRun(const ztfTextRun& run, std::int32_t width) {
  std::uint16_t k = width > 0 ? Fit(run, width) : 0;
  if (k >= run.m_length) return run.m_length;
  const char* chars = run.GetChars();
  if (chars[k] == ' ') return k;
  while (k > 0 && chars[k - 1] != ' ') --k;
  return k;
}

void ztfTextLayout::TrimLeadingBlanks(ztfTextRun* run) {
  while (run->m_length > 0 && run->GetChars()[0] == ' ') {
    ++run->m_start;
    --run->m_length;
  }
}

// Takes the run over: it is stored, merged into the last run or deleted, so the caller must not
// use the pointer afterwards.
void ztfTextLayout::AddRun(zbsStatus* status, ztfTextRun* run) {
  if (*status != 0) {
    delete run;
    return;
  }
  bool merged = false;
  const std::uint16_t count = GetRunCount();
  ztfTextRun* last = count != 0 ? GetRun(count - 1) : nullptr;
  // Pieces that PlaceRuns cut from one text are joined again when they meet on a line, so "Enter
  // the " and "am" become one run. The pen first goes back by the old width, because the joined
  // run is measured and placed afresh.
  if (last != nullptr && last->m_y == m_lineTop && last->m_link == run->m_link && last->m_text == run->m_text &&
      last->m_start + last->m_length == run->m_start) {
    m_penX -= last->m_width;
    last->m_length = static_cast<std::uint16_t>(last->m_length + run->m_length);
    delete run;
    run = last;
    merged = true;
  }
  const std::uint16_t index = merged ? static_cast<std::uint16_t>(count - 1) : count;
  if (run->m_link != nullptr) run->m_link->SetEnd(index);
  std::int32_t width = 0, ascent = 0, height = 0;
  Measure(*run, &width, &ascent, &height);
  if (height > m_lineHeight) m_lineHeight = height;
  if (m_lineAscent < ascent) {
    // A run with a larger ascent pushes the earlier runs of its line down by the difference, 4 for
    // ascents of 10 and 14. The first run of a line has none before it to move.
    if (count > m_lineStart) ShiftRuns(ascent - m_lineAscent, m_lineStart);
    m_lineAscent = ascent;
  }
  run->m_x = m_penX;
  run->m_y = m_lineTop;
  run->m_width = width;
  run->m_height = m_lineHeight;
  m_penX += width;
  if (merged) return;
  // The key rises before it is used, so a paragraph's first run gets the number that
  // FindFirstRunOfParagraph looks for. A merged run has returned already and keeps its key.
  run->m_key = ++m_runKey;
  *status = m_runs.Add(static_cast<zbsObject*>(run));
  if (*status != 0) delete run;
}

void ztfTextLayout::EndLine(std::int32_t left) {
  m_widest = std::max(m_widest, m_penX - left);
  m_lineAscent = 0;
  // The line height is not reset with the ascent, so a line without runs still moves down by the
  // greatest height met so far. The new line start keeps later shifts away from finished lines.
  m_lineTop += m_lineHeight;
  m_penX = left;
  m_lineStart = GetRunCount();
}

void ztfTextLayout::NewParagraph(std::int32_t left) {
  EndLine(left);
  ++m_paragraph;
  m_runKey = m_paragraph * kParagraphKeys;
}

ztfTextRun* ztfTextLayout::MakeRun(zbsStatus* status, ztfObjectItem* item, const zbsString* text,
                                   std::uint16_t start, std::uint16_t length, ztfTextLink* link) {
  const std::uint8_t styles = static_cast<std::uint8_t>((item->GetStyle1() ? ztfTextRun::kStyle1 : 0) |
                                                        (item->GetStyle2() ? ztfTextRun::kStyle2 : 0));
  auto* run = zbs::New<ztfTextRun>(nullptr, text, link, start, length, styles).release();
  if (run == nullptr) *status = zbs::kNoMemory;
  return run;
}

// ---------------------------------------------------------------------------
ztfTextLink* ztfTextLayout::KeepLink(zbsStatus* status, ztfTextLink* link) {
  // A null link means that its allocation failed in the caller. Otherwise the link is owned from
  // here on, by the list on success, and the pointer returned is only borrowed.
  if (link == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  if (*status == 0) *status = m_links.Add(static_cast<zbsObject*>(link));
  if (*status != 0) {
    delete link;
    return nullptr;
  }
  return link;
}

ztfTextLink* ztfTextLayout::AddTextLink(zbsStatus* status, ztfObjectItem* item) {
  auto* link = zbs::New<ztfTextTargetLink>(nullptr, this, GetRunCount()).release();
  if (link != nullptr) {
    const zbsStatus st = link->SetTarget(static_cast<ztfTextLinkItem*>(item)->GetLinkText());
    // The link is not in the list yet, so a failure has to delete it here.
    if (st != 0) {
      delete link;
      *status = st;
      return nullptr;
    }
  }
  return KeepLink(status, link);
}

ztfTextLink* ztfTextLayout::AddNameLink(zbsStatus* status, ztfObjectItem* item) {
  auto* named = static_cast<ztfFormLinkItem*>(item);
  const zbsId8* second = named->GetSecondForm();
  return KeepLink(
      status, zbs::New<ztfNameLink>(nullptr, this, GetRunCount(), named->GetFirstForm(), second ? *second : zbsId8())
                  .release());
}

ztfTextLink* ztfTextLayout::AddNumberLink(zbsStatus* status, ztfObjectItem* item) {
  return KeepLink(status, zbs::New<ztfNumberLink>(nullptr, this, GetRunCount(),
                                                  static_cast<ztfNumberLinkItem*>(item)->GetLinkNumber())
                              .release());
}

ztfTextLink* ztfTextLayout::AddLineLink(zbsStatus* status, const ztfTableLine* line) {
  return KeepLink(status, zbs::New<ztfLineLink>(nullptr, this, GetRunCount(), line).release());
}

// ---------------------------------------------------------------------------
ztfTextRun* ztfTextLayout::FindFirstRunOfParagraph(std::int32_t paragraph) const {
  // The search is exact, so a paragraph without runs gives null and not the first run of a later
  // one.
  return FindRunByKey(paragraph * kParagraphKeys + 1, true);
}

ztfTextRun* ztfTextLayout::FindRunByKey(std::int32_t key, bool exact) const {
  std::uint16_t index = 0;
  return FindRunByKey(key, exact, &index);
}

// A binary search that needs rising keys. Without exact, a missing key gives the next higher run:
// among the keys 1, 2 and 1001, asking for 3 finds index 2, and asking for 1002 finds nothing. The
// index is set only when a run is returned.
ztfTextRun* ztfTextLayout::FindRunByKey(std::int32_t key, bool exact, std::uint16_t* index) const {
  int lo = 0;
  int hi = GetRunCount();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const std::int32_t at = GetRun(mid)->m_key;
    if (at == key) {
      *index = static_cast<std::uint16_t>(mid);
      return GetRun(mid);
    }
    if (at < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (exact || lo >= GetRunCount()) return nullptr;
  *index = static_cast<std::uint16_t>(lo);
  return GetRun(lo);
}

// Searches by halves, taking a run as before the point when it lies above it or to its left on the
// same line. For a point between runs, mode 1 gives the run before, mode 2 the run after, and mode
// 0 fails. A point outside the laid-out area fails in each mode.
bool ztfTextLayout::FindRunAt(std::int32_t x, std::int32_t y, int mode, std::uint16_t* index) const {
  if (x < 0 || x >= m_width || y < 0 || y >= m_height) return false;
  int lo = 0;
  int hi = GetRunCount();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const ztfTextRun* run = GetRun(mid);
    if (y >= run->m_y && y < run->m_y + run->m_height && x >= run->m_x && x < run->m_x + run->m_width) {
      *index = static_cast<std::uint16_t>(mid);
      return true;
    }
    const bool after = y >= run->m_y + run->m_height || (y >= run->m_y && run->m_x < x);
    if (after) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (mode == 1 && lo > 0) {
    *index = static_cast<std::uint16_t>(lo - 1);
    return true;
  }
  if (mode == 2 && lo < GetRunCount()) {
    *index = static_cast<std::uint16_t>(lo);
    return true;
  }
  return false;
}

ztfTextRun* ztfTextLayout::FindRunInRect(ztfRunSearch* search, std::int32_t top, std::int32_t bottom,
                                         std::int32_t left, std::int32_t right) const {
  if (m_height == 0) return nullptr;
  // The search object carries the walk from call to call: a count of 0 stands for all runs, and
  // current is the index to try next. The first call starts at the run at or after the rectangle's
  // top left corner.
  if (search->count == 0) search->count = GetRunCount();
  top = std::min(top, m_height - 1);
  bottom = std::min(bottom, m_height - 1);
  left = std::min(left, m_width);
  right = std::min(right, m_width);
  if (search->current == 0) {
    std::uint16_t index = 0;
    if (!FindRunAt(left, top, 2, &index)) return nullptr;
    search->current = index;
  }
  const int end = std::min<int>(search->first + search->count, GetRunCount());
  // A walk that has passed the last run of its range is over; only an index
  // outside the range otherwise starts it again at the first.
  if (search->current >= end) return nullptr;
  if (search->current < search->first) search->current = search->first;
  while (search->current < end) {
    const ztfTextRun* run = GetRun(search->current);
    // Moved on before the test, so that the next call continues behind the run returned now.
    ++search->current;
    if (left < run->m_x + run->m_width && right >= run->m_x && top < run->m_y + run->m_height && bottom >= run->m_y) {
      return const_cast<ztfTextRun*>(run);
    }
  }
  return nullptr;
}

ztfTextLink* ztfTextLayout::HitTest(std::int32_t x, std::int32_t y) const {
  std::uint16_t index = 0;
  // Mode 0 accepts only a run that really covers the point. The answer is null as well when that
  // run has no link.
  return FindRunAt(x, y, 0, &index) ? GetRun(index)->m_link : nullptr;
}

void ztfTextLayout::ShiftRuns(std::int32_t distance, std::uint16_t from) {
  // AddRun calls this before it stores the new run, so only runs already placed on the current
  // line move.
  for (int i = from; i < GetRunCount(); ++i) GetRun(i)->m_y += distance;
}
