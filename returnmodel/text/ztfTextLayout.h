// Lays the items of an object list out in a given width: cuts their texts
// into runs (each a span of one text with one style and one link), wraps the
// runs into lines at blanks, keeps a word that spans several items together
// on one line, shows the lines of a line-table reference as a two-column
// table, and records for every link-carrying item a link object that knows
// which runs show it.
//
// The layout knows no device: a subclass measures a run and fits a run into
// a width with the device's text metrics. Views draw the runs, find the runs
// inside a rectangle and hit-test a point for its link.
//
// Run keys: paragraph p (counting hard line breaks from 0) gives its runs
// the keys p * 1000 + 1, p * 1000 + 2, ... in placement order, so the runs
// are in key order as long as a paragraph holds at most 999 runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"
#include "returnmodel/text/ztfTextSpan.h"

class ztfObjectItem;
class ztfObjectList;
class ztfLineTableItem;
class ztfTableLine;
class ztfTextLayout;

// ---------------------------------------------------------------------------
// A link of laid-out text is a text span (ztfTextSpan) whose composer is the
// layout: the runs start .. start + length - 1 show it. Each kind of
// link-carrying item has its span class; the class ids 1266-1269 name these
// and nothing else (docs/formats.md, "Text spans").
using ztfTextLink = ztfTextSpan;

// A line of a line-table item.
class ztfLineLink : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kClassId = 1266;
  ztfLineLink(zbsObject* layout, std::uint16_t firstRun, const ztfTableLine* line)
      : ztfTextSpan(layout, firstRun, 0), m_line(line) {}
  std::uint16_t GetTypeId() const override { return kClassId; }
  const ztfTableLine* GetLine() const { return m_line; }

 private:
  const ztfTableLine* m_line;
};

// The link text of a 1251 or 1255 item.
class ztfTextTargetLink : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kClassId = 1267;
  ztfTextTargetLink(zbsObject* layout, std::uint16_t firstRun) : ztfTextSpan(layout, firstRun, 0) {}
  std::uint16_t GetTypeId() const override { return kClassId; }
  ZBS_NODISCARD zbsStatus SetTarget(const zbsString& text) { return m_target.Assign(text); }
  const zbsString& GetTarget() const { return m_target; }

 private:
  zbsString m_target;
};

// The link number of a 1259 item.
class ztfNumberLink : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kClassId = 1268;
  ztfNumberLink(zbsObject* layout, std::uint16_t firstRun, std::uint16_t number)
      : ztfTextSpan(layout, firstRun, 0), m_number(number) {}
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetNumber() const { return m_number; }

 private:
  std::uint16_t m_number;
};

// The two form names of a 1260 item (the second blank when it has none).
class ztfNameLink : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kClassId = 1269;
  ztfNameLink(zbsObject* layout, std::uint16_t firstRun, const zbsId8& first, const zbsId8& second)
      : ztfTextSpan(layout, firstRun, 0), m_first(first), m_second(second) {}
  std::uint16_t GetTypeId() const override { return kClassId; }
  const zbsId8& GetFirstName() const { return m_first; }
  const zbsId8& GetSecondName() const { return m_second; }

 private:
  zbsId8 m_first;
  zbsId8 m_second;
};

// ---------------------------------------------------------------------------
// What the characters of a run can be written to.
class ztfTextSink {
 public:
  virtual ~ztfTextSink() = default;
  ZBS_NODISCARD virtual zbsStatus WriteText(const char* text, std::uint16_t length) = 0;
};

// ---------------------------------------------------------------------------
// One run of laid-out text: characters start .. start + length - 1 of a text
// owned by an item of the layout's source list.
class ztfTextRun : public zbsObject {
 public:
  enum Flags : std::uint8_t { kStyle1 = 1, kStyle2 = 2 };

  ztfTextRun(const zbsString* text, ztfTextLink* link, std::uint16_t start, std::uint16_t length,
             std::uint8_t flags = 0)
      : m_text(text), m_link(link), m_start(start), m_length(length), m_flags(flags) {}

  const zbsString* GetText() const { return m_text; }
  // The run's first character.
  const char* GetChars() const { return m_text->GetText() + m_start; }
  ztfTextLink* GetLink() const { return m_link; }
  std::uint16_t GetStart() const { return m_start; }
  std::uint16_t GetLength() const { return m_length; }
  std::int32_t GetKey() const { return m_key; }
  std::int32_t GetX() const { return m_x; }
  std::int32_t GetY() const { return m_y; }
  std::int32_t GetWidth() const { return m_width; }
  std::int32_t GetHeight() const { return m_height; }
  std::uint8_t GetFlags() const { return m_flags; }
  bool IsStyle1() const { return (m_flags & kStyle1) != 0; }
  bool IsStyle2() const { return (m_flags & kStyle2) != 0; }
  // ORs the bits in.
  void SetFlags(std::uint8_t flags) { m_flags |= flags; }
  void GetRect(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height) const {
    *x = m_x;
    *y = m_y;
    *width = m_width;
    *height = m_height;
  }
  void SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
  }
  // Hands the run's characters to the sink and answers the sink's status;
  // nothing when the status is already set.
  ZBS_NODISCARD zbsStatus WriteTo(zbsStatus* status, ztfTextSink& sink) const {
    if (*status == 0) *status = sink.WriteText(GetChars(), m_length);
    return *status;
  }

 private:
  friend class ztfTextLayout;
  const zbsString* m_text;
  ztfTextLink* m_link;
  std::uint16_t m_start;
  std::uint16_t m_length;
  std::int32_t m_key = 0;
  std::int32_t m_width = 0;
  std::int32_t m_height = 0;
  std::int32_t m_x = 0;
  std::int32_t m_y = 0;
  std::uint8_t m_flags;
};

// Where FindRunInRect goes on from: the next index to examine, and the range
// first .. first + count - 1 it keeps to (count 0: every run).
struct ztfRunSearch {
  std::uint16_t current = 0;
  std::uint16_t first = 0;
  std::uint16_t count = 0;
};

// ---------------------------------------------------------------------------
class ztfTextLayout : public zbsObject {
 public:
  ztfTextLayout();
  ztfTextLayout(const ztfTextLayout&) = delete;
  ztfTextLayout& operator=(const ztfTextLayout&) = delete;
  ~ztfTextLayout() override;

  // --- the device
  // The width, ascent and height of the run's characters.
  virtual void Measure(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent, std::int32_t* height) = 0;
  // How many of the run's leading characters fit in the width.
  virtual std::uint16_t Fit(const ztfTextRun& run, std::int32_t width) = 0;
  // Lays the source out afresh in the width; a device subclass attaches its
  // device around the call.
  virtual void Layout(zbsStatus* status);

  // Takes the list over as the source (null: none) after a reset, and lays
  // it out at once when a width is set.
  void SetSource(zbsStatus* status, std::unique_ptr<ztfObjectList> list);
  // A new width. When it still holds the widest line and is not above the
  // old width, only the width is kept; otherwise the layout is made again.
  void SetWidth(zbsStatus* status, std::int32_t width);
  // Deletes the source, the runs and the links; the height, the widest line
  // and the placing state become 0.
  void Reset();

  ztfObjectList* GetSource() const { return m_source.get(); }
  std::int32_t GetWidth() const { return m_width; }
  std::int32_t GetHeight() const { return m_height; }
  std::int32_t GetWidest() const { return m_widest; }
  std::uint16_t GetRunCount() const { return m_runs.GetCount(); }
  ztfTextRun* GetRun(int index) const;
  std::uint16_t GetLinkCount() const { return m_links.GetCount(); }
  ztfTextLink* GetLink(int index) const;

  // The first run of paragraph p, or null.
  ztfTextRun* FindFirstRunOfParagraph(std::int32_t paragraph) const;
  // The run of that key, by binary search. Without exact, the first run of
  // a greater key when none has it. Null when none.
  ztfTextRun* FindRunByKey(std::int32_t key, bool exact) const;
  ztfTextRun* FindRunByKey(std::int32_t key, bool exact, std::uint16_t* index) const;
  // Whether a run contains the point; *index gets its index. On a miss,
  // mode 1 answers whether a run lies before the point (*index the last of
  // them), mode 2 whether one lies after it (*index the first of them),
  // other modes false.
  bool FindRunAt(std::int32_t x, std::int32_t y, int mode, std::uint16_t* index) const;
  // The next run whose rectangle meets the area, going on from the search
  // record (current 0: from the run at the area's top left); null when none
  // is left. A finished walk keeps answering null until the record is reset.
  ztfTextRun* FindRunInRect(ztfRunSearch* search, std::int32_t top, std::int32_t bottom, std::int32_t left,
                            std::int32_t right) const;
  // The link of the run that contains the point, or null.
  ztfTextLink* HitTest(std::int32_t x, std::int32_t y) const;
  // Moves the runs from the index to the last down by the distance.
  void ShiftRuns(std::int32_t distance, std::uint16_t from);

 private:
  using Pending = std::vector<ztfTextRun*>;  // runs not yet placed, owned

  void LayoutItems(zbsStatus* status, std::int32_t left, std::int32_t right, ztfObjectList* list);
  void LayoutLineTable(zbsStatus* status, std::int32_t left, std::int32_t right, ztfObjectList* list,
                       ztfLineTableItem* item);
  // Places one word group and empties the pending list.
  void PlaceRuns(zbsStatus* status, std::int32_t left, std::int32_t right, Pending& pending);
  // How many leading characters of the run fit, cut back to a blank.
  std::uint16_t FitRun(const ztfTextRun& run, std::int32_t width);
  void TrimLeadingBlanks(ztfTextRun* run);
  // Places a run at the pen (taking it over), merging it into the last run
  // when that continues the same text on the same line.
  void AddRun(zbsStatus* status, ztfTextRun* run);
  void EndLine(std::int32_t left);
  void NewParagraph(std::int32_t left);
  // A new run over the item's text (or resolved text) with its styles.
  ztfTextRun* MakeRun(zbsStatus* status, ztfObjectItem* item, const zbsString* text, std::uint16_t start,
                      std::uint16_t length, ztfTextLink* link);
  // Keeps a new link (deleting it when it cannot be kept); null on failure.
  ztfTextLink* KeepLink(zbsStatus* status, ztfTextLink* link);
  ztfTextLink* AddTextLink(zbsStatus* status, ztfObjectItem* item);
  ztfTextLink* AddNameLink(zbsStatus* status, ztfObjectItem* item);
  ztfTextLink* AddNumberLink(zbsStatus* status, ztfObjectItem* item);
  ztfTextLink* AddLineLink(zbsStatus* status, const ztfTableLine* line);
  void DeleteRuns();
  void DeleteLinks();
  // Deletes the runs and links and starts the lines afresh.
  void ClearLines();
  static void DeletePending(Pending& pending);

  std::unique_ptr<ztfObjectList> m_source;
  std::int32_t m_width = 0;
  std::int32_t m_height = 0;
  std::int32_t m_widest = 0;
  std::int32_t m_penX = 0;
  std::int32_t m_lineTop = 0;
  std::int32_t m_lineAscent = 0;
  std::int32_t m_lineHeight = 0;
  zbsPtrArray m_runs;   // of ztfTextRun, owned
  zbsPtrArray m_links;  // of ztfTextLink, owned

  // Placing state of one layout.
  std::uint16_t m_lineStart = 0;
  std::int32_t m_paragraph = 0;
  std::int32_t m_runKey = 0;
  bool m_paragraphStart = true;
};
