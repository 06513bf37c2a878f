/*
 * Compiles the page sources of form groups into binary blocks, numbered from 9100 to 9140 plus the
 * layout number, and appends them to their group. CompilePages runs one PageCompiler per page. Its
 * Run first resolves the named fields and tables against the directory blocks 1900 and 2000, then
 * lets the writers produce their blocks from these shared places, so PlacePlaces has to succeed
 * before any writer runs. A failure adds an error to the build result and leaves the group without
 * that page's blocks. For layout 1 the places also decide one option bit in the field directory.
 */
#include "tools/formlib/pages.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace formlibtool {

namespace {

constexpr std::uint16_t kLayoutKind = 4;
// The bytes StopLayout writes before its first table: 2 + 2 + 10, four 16-bit counts and four
// 32-bit offsets, so 14 + 8 + 16 = 38. The first offset is this value, so a change to that header
// must change it too.
constexpr std::uint16_t kStopLayoutHeader = 38;
// Flags of a stop record: a field outside tables gets 0x02, a table cell both bits, 0x06.
constexpr std::uint8_t kStopField = 0x02;
constexpr std::uint8_t kStopCell = 0x04;
// The field option of a field in a smart worksheet (formlib/zfdDefinitionRecords.h).
constexpr std::uint32_t kSmartWorksheetOption = 0x8;
// Two stops lie on one line of the stop layout when their middles are at
// most this many page units apart (boxes and check boxes of one printed line
// differ a little in height).
constexpr int kLineTolerance = 6;

// A field's number is its index in Directory::fields plus 1. Field and table numbers count from 1,
// which leaves 0 free to mean none.
struct FieldEntry {
  std::string key;
  int type = 0;
  int table = 0;  // 1-based table of the directory whose columns hold it
};

struct TableEntry {
  std::string key;
  // First and last are the field numbers of the table's columns, both included. With rows at 0,
  // PlacePlaces does not check the shown rows against the table's size.
  int first = 0, last = 0, rows = 0;
};

struct Directory {
  std::vector<FieldEntry> fields;
  std::vector<TableEntry> tables;
  std::map<std::string, int> byKey;  // field number
};

// Tables are read before fields because a field finds its table by testing its number against the
// column ranges. A block counts only if it consists of a single fixed table. The tables of all
// such 2000 blocks are gathered, while the first such 1900 block ends the search for fields.
Directory ReadDirectory(const GroupDef& group) {
  Directory d;
  for (const BlockDef& block : group.blocks) {
    if (block.id != 2000 || block.items.size() != 1 || block.items[0].kind != Item::Kind::kFixedTable) continue;
    for (const Element& e : block.items[0].elements) {
      if (e.items.size() < 4) continue;
      d.tables.push_back({e.items[0].text, static_cast<int>(e.items[1].value), static_cast<int>(e.items[2].value),
                          static_cast<int>(e.items[3].value)});
    }
  }
  for (const BlockDef& block : group.blocks) {
    if (block.id != 1900 || block.items.size() != 1 || block.items[0].kind != Item::Kind::kFixedTable) continue;
    for (const Element& e : block.items[0].elements) {
      if (e.items.size() < 2) continue;
      FieldEntry f;
      f.key = e.items[0].text;
      f.type = static_cast<int>(e.items[1].value);
      const int number = static_cast<int>(d.fields.size()) + 1;
      for (std::size_t t = 0; t < d.tables.size(); ++t) {
        // With a table of columns 3 to 5, the fields numbered 3, 4 and 5 get that table and field
        // 6 keeps 0. Where ranges overlap, the later table wins.
        if (number >= d.tables[t].first && number <= d.tables[t].last) f.table = static_cast<int>(t) + 1;
      }
      // emplace does not replace, so of two fields with the same key the name leads to the first.
      d.byKey.emplace(f.key, number);
      d.fields.push_back(f);
    }
    break;
  }
  return d;
}

// A compiled place of a field: where, in which band, and how.
struct Place {
  bool placed = false;
  int line = 0;
  // Relative to the band for a field outside tables, and to the corner of the table's place for a
  // column. A table's own field keeps zeros here, since its position is held in a TablePlace.
  int left = 0, top = 0, right = 0, bottom = 0;
  int value = 0, flags = 0, section = 0, kind = 4;
};

// A stop of the entry order before it is numbered.
struct StopDraft {
  int field = 0;
  int row = 0;  // shown row of a table cell; 0 outside tables
  int table = 0;
  // Both stay 0 outside tables. A place showing rows 1 to 5 of a 20-row table gives 20 and 5 when
  // it scrolls, and 5 and 0 when it does not.
  int rowLimit = 0, shownRows = 0;
  int left = 0, right = 0;
  int top = 0, bottom = 0;  // on the whole page, every band shown
  bool hidden = false;      // in a collapsible band
};

// Compiles one page. It keeps references to the file and the page, and pointers to the page's
// tables, so these must outlive it and stay unchanged. The directory is a copy made at
// construction, so later appends to the group's blocks do not disturb it. Use a new object for
// each page: Run resets the field places but adds to the table places already there.
class PageCompiler {
 public:
  PageCompiler(const FileDef& file, const GroupDef& group, const PageSource& page, BuildResult* result)
      : file_(file), page_(page), result_(result), dir_(ReadDirectory(group)) {}

  // Stops at the first problem, which Fail has then recorded. The blocks go to the caller only
  // after every writer has succeeded, so a failing page hands over no partial output.
  bool Run(std::vector<BlockDef>* blocks) {
    if (dir_.fields.empty()) return Fail(page_.line, "a page needs the form's field directory (block 1900)");
    places_.assign(dir_.fields.size(), Place());
    if (!PlacePlaces()) return false;
    MarkSmartWorksheets();
    const int base = page_.layout;
    // Sections fills two buffers in one pass, because its section records hold offsets into the
    // text buffer.
    Bytes b9125, b9120, b9105, b9110, b9135, b9100, b9115, b9140;
    if (!Header(&b9125) || !Sections(&b9120, &b9115) || !FieldPlaces(&b9105) || !TablePlaces(&b9110, &b9135) ||
        !Bitmaps(&b9100) || !StopLayout(&b9140))
      return false;
    auto add = [&](int code, Bytes bytes) {
      BlockDef block;
      // Layout 1 turns code 9125 into block 9126. The block takes the page's line, so a message
      // about it points to the page source.
      block.id = static_cast<std::uint16_t>(code + base);
      block.line = page_.line;
      Item item;
      item.kind = Item::Kind::kHex;
      item.line = page_.line;
      item.bytes = std::move(bytes);
      block.items.push_back(std::move(item));
      blocks->push_back(std::move(block));
    };
    add(9100, std::move(b9100));
    add(9105, std::move(b9105));
    add(9110, std::move(b9110));
    add(9115, std::move(b9115));
    add(9120, std::move(b9120));
    add(9125, std::move(b9125));
    add(9135, std::move(b9135));
    add(9140, std::move(b9140));
    return true;
  }

 private:
  // Returns false so that a check can record its error and leave in one statement.
  bool Fail(int line, const std::string& message) {
    result_->errors.push_back({file_.source, line, message});
    return false;
  }

  int Coord() const { return page_.coords; }
  // The page's coords setting picks the size of every coordinate: 200 takes one byte when it is 1
  // and two bytes otherwise. TablePlaces derives its limit of 0xFF or 0xFFFF from the same
  // setting, so the two must change together.
  void PutCoord(ByteWriter& w, int v) const {
    if (Coord() == 1) {
      w.Put8(static_cast<std::uint32_t>(v));
    } else {
      w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
    }
  }

  // Field places, table places and the checks against the directories.
  bool PlacePlaces() {
    std::map<int, int> tablePlaced;  // table field -> line
    for (std::size_t b = 0; b < page_.bands.size(); ++b) {
      const PageBand& band = page_.bands[b];
      for (const PageField& f : band.fields) {
        const int n = FieldNumber(f.line, f.name);
        // FieldNumber has already recorded the error, so none is added here.
        if (n == 0) return false;
        const FieldEntry& entry = dir_.fields[static_cast<std::size_t>(n - 1)];
        if (entry.table != 0)
          return Fail(f.line, "field `" + f.name + "` is a column of table `" +
                                  dir_.tables[static_cast<std::size_t>(entry.table - 1)].key +
                                  "`; it is placed by the table's place");
        if (TableOf(f.name) != 0)
          return Fail(f.line, "field `" + f.name + "` is the field of a table; it is placed with `table`");
        if (!Claim(n, f.line, f.name)) return false;
        Place& p = places_[static_cast<std::size_t>(n - 1)];
        p.left = f.x;
        p.top = f.y;
        p.right = f.x + f.w;
        p.bottom = f.y + f.h;
        p.value = f.value;
        p.kind = f.kind;
        p.section = static_cast<int>(b);
      }
      for (const PageTable& t : band.tables) {
        const int tableNumber = TableOf(t.name);
        if (tableNumber == 0)
          return Fail(t.line, "`" + t.name + "` is not a table of the form's table directory (block 2000)");
        const TableEntry& entry = dir_.tables[static_cast<std::size_t>(tableNumber - 1)];
        const auto found = dir_.byKey.find(t.name);
        if (found == dir_.byKey.end())
          return Fail(t.line, "table `" + t.name + "` has no field of its key in the field directory; the table's "
                                                  "field holds its place");
        const int tableField = found->second;
        // Claiming the table's own field refuses a second place for the same table and also
        // satisfies the check at the end that the fields have places.
        if (!Claim(tableField, t.line, t.name)) return false;
        if (entry.rows > 0 && t.last > entry.rows)
          return Fail(t.line, "table `" + t.name + "` has " + std::to_string(entry.rows) + " rows; the place shows "
                                                                                         "rows up to " +
                                  std::to_string(t.last));
        // One flag per column of the table, so that a missing column can be named below. For
        // columns 3 to 6 there are four flags, and field 5 sets the flag at index 2.
        std::vector<bool> seen(static_cast<std::size_t>(entry.last - entry.first + 1), false);
        int row = 0;
        for (const PageColumn& c : t.columns) {
          const int n = FieldNumber(c.line, c.name);
          if (n == 0) return false;
          if (n < entry.first || n > entry.last)
            return Fail(c.line, "field `" + c.name + "` is not a column of table `" + t.name + "` (fields " +
                                    dir_.fields[static_cast<std::size_t>(entry.first - 1)].key + " to " +
                                    dir_.fields[static_cast<std::size_t>(entry.last - 1)].key + ")");
          if (!Claim(n, c.line, c.name)) return false;
          seen[static_cast<std::size_t>(n - entry.first)] = true;
          Place& p = places_[static_cast<std::size_t>(n - 1)];
          // A column's place is its cell in the place's first row, counted
          // from the place's corner.
          if (t.across) {
            // With `across`, the table's rows stand side by side and its columns are stacked, so
            // `row` counts columns here. At a row height of 20 the third column reaches from 40 to
            // 60.
            p.left = c.x;
            p.top = row * t.rowHeight;
            p.right = c.x + c.w;
            p.bottom = (row + 1) * t.rowHeight;
            ++row;
          } else {
            p.left = c.x;
            p.top = 0;
            p.right = c.x + c.w;
            p.bottom = t.rowHeight;
          }
          // Bit 0 says that rows run down and bit 1 that the place scrolls; both together give 3.
          // TablePlaces writes the same bits into its own record, so the two expressions must
          // agree.
          p.flags = (t.across ? 0 : 1) | (t.scroll ? 2 : 0);
          p.section = static_cast<int>(b);
          p.value = c.value;
          p.kind = c.kind;
        }
        for (std::size_t k = 0; k < seen.size(); ++k) {
          if (!seen[k])
            return Fail(t.line, "table place `" + t.name + "` lacks the column `" +
                                    dir_.fields[static_cast<std::size_t>(entry.first - 1) + k].key + "`");
        }
        TablePlace tp;
        tp.source = &t;
        tp.field = tableField;
        tp.table = tableNumber;
        tp.band = static_cast<int>(b);
        // The width is the farthest right edge of the columns, so it does not depend on the order
        // in which the source lists them.
        for (const PageColumn& c : t.columns) tp.width = std::max(tp.width, c.x + c.w);
        const int rows = t.last - t.first + 1;
        // Gaps lie only between rows, so one is taken off again: three rows of width 100 with a
        // gap of 10 need 3 * 110 - 10 = 320. When rows run down, the same sum gives the height.
        tp.extentX = t.across ? rows * (tp.width + t.gap) - t.gap : tp.width;
        tp.extentY = t.across ? static_cast<int>(t.columns.size()) * t.rowHeight
                              : rows * (t.rowHeight + t.gap) - t.gap;
        tablePlaces_.push_back(tp);
      }
    }
    // Checked only after all bands are done, because a field may be placed in any of them.
    for (std::size_t n = 0; n < dir_.fields.size(); ++n) {
      // A field named with two underscores is a mark of the program's own
      // ("__POR__", marked for print), not a line of the form: it needs no place.
      if (!places_[n].placed && dir_.fields[n].key.rfind("__", 0) != 0)
        return Fail(page_.line, "field `" + dir_.fields[n].key + "` of the directory has no place on the page");
    }
    // Table places are read in the order of their fields.
    std::stable_sort(tablePlaces_.begin(), tablePlaces_.end(),
                     [](const TablePlace& a, const TablePlace& b) { return a.field < b.field; });
    return true;
  }

  // Returns the number counted from 1, or 0 after recording an error, so a caller must test for 0
  // before using the result as an index.
  int FieldNumber(int line, const std::string& name) {
    const auto it = dir_.byKey.find(name);
    if (it == dir_.byKey.end()) {
      Fail(line, "unknown field `" + name + "`");
      return 0;
    }
    return it->second;
  }

  // Returns the table number counted from 1, or 0 when the name is no table. It records no error,
  // because callers also use it as a plain test.
  int TableOf(const std::string& name) const {
    for (std::size_t t = 0; t < dir_.tables.size(); ++t) {
      if (dir_.tables[t].key == name) return static_cast<int>(t) + 1;
    }
    return 0;
  }

  // Takes a field number that is already known to be valid. The first line is kept so that a
  // second claim can report where the field was placed before.
  bool Claim(int n, int line, const std::string& name) {
    Place& p = places_[static_cast<std::size_t>(n - 1)];
    if (p.placed) return Fail(line, "field `" + name + "` is placed twice (first at line " + std::to_string(p.line) + ")");
    p.placed = true;
    p.line = line;
    return true;
  }

  // Fields whose place lies in a collapsible band: a column through its
  // table's place, a table's own field by its place.
  void MarkSmartWorksheets() {
    smart_.assign(dir_.fields.size(), false);
    auto collapsible = [&](int band) { return page_.bands[static_cast<std::size_t>(band)].kind == 1; };
    // A table's own field still has section 0 here and is judged by the first band. The next loop
    // replaces that result with the band of the table's place, so it has to run second.
    for (std::size_t n = 0; n < places_.size(); ++n) smart_[n] = collapsible(places_[n].section);
    for (const TablePlace& tp : tablePlaces_) smart_[static_cast<std::size_t>(tp.field - 1)] = collapsible(tp.band);
  }

 public:
  // By field number - 1: whether the field lies in a smart worksheet
  // (a collapsible band). Empty before Run.
  const std::vector<bool>& SmartWorksheetFields() const { return smart_; }

 private:
  // 9125 + N: header, section pairs, the page table (one 2013 element per
  // printed page: its height, orientation 1 (portrait), kind 0 and the page
  // rectangle 0, 0, width, height).
  bool Header(Bytes* out) {
    ByteWriter w(*out);
    for (int v : {static_cast<int>(kLayoutKind), page_.resolution, page_.resolution, page_.coords, page_.width,
                  page_.flag})
      w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
    if (page_.bands.size() > 0xFFFF) return Fail(page_.line, "a page holds at most 65535 bands");
    w.Put16(static_cast<std::uint32_t>(page_.bands.size()), ByteOrder::kLittle);
    std::vector<std::pair<int, bool>> sheets;  // height, landscape
    for (const PageBand& band : page_.bands) {
      // All bands are listed here with height and kind, including those that the page table below
      // leaves out.
      w.Put16(static_cast<std::uint32_t>(band.height), ByteOrder::kLittle);
      w.Put16(static_cast<std::uint32_t>(band.kind), ByteOrder::kLittle);
      // Only bands of kind 0 add to the height of a printed page.
      if (band.kind != 0) continue;
      // The band that opens a printed page sets its orientation; later bands only add height.
      // Bands of 300 and 400 followed by one of 500 with newSheet give two pages, 700 and 500
      // high.
      if (sheets.empty() || band.newSheet) sheets.push_back({0, band.landscape});
      sheets.back().first += band.height;
    }
    w.Put16(static_cast<std::uint32_t>(sheets.size()), ByteOrder::kLittle);
    for (const auto& [height, landscape] : sheets) {
      if (height >= 0x4000) return Fail(page_.line, "a printed page of the layout is 16384 units high or more");
      for (int v : {height, landscape ? 2 : 1, 0, 0, 0, page_.width, height})
        w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
    }
    return true;
  }

  // 9120 + N (a kind-1 table of section records) and 9115 + N (a kind-0
  // table of texts per band that has texts, one text group naming it).
  bool Sections(Bytes* out, Bytes* texts) {
    std::vector<Bytes> records;
    ByteWriter tw(*texts);
    for (std::size_t b = 0; b < page_.bands.size(); ++b) {
      const PageBand& band = page_.bands[b];
      Bytes r;
      ByteWriter w(r);
      // The rules go out as four lists in a fixed order: vertical, horizontal, then vertical and
      // horizontal again for those marked second. A list without rules still writes its count of
      // 0, so the parts keep their order.
      for (int part = 0; part < 4; ++part) {
        const bool vertical = part == 0 || part == 2;
        const bool second = part >= 2;
        std::vector<const PageRule*> rules;
        for (const PageRule& rule : band.rules) {
          if (rule.vertical == vertical && rule.second == second) rules.push_back(&rule);
        }
        w.Put16(static_cast<std::uint32_t>(rules.size()), ByteOrder::kLittle);
        for (const PageRule* rule : rules) {
          PutCoord(w, rule->x);
          PutCoord(w, rule->y);
          PutCoord(w, rule->length);
          // Style and width share one byte: style 2 and width 3 give 0x23. A width above 15 would
          // spill into the style bits.
          w.Put8(static_cast<std::uint32_t>((rule->style << 4) | rule->width));
          w.Put8(static_cast<std::uint32_t>(rule->flags));
          w.Put8(static_cast<std::uint32_t>(rule->extra));
        }
      }
      w.Put16(0, ByteOrder::kLittle);  // part 4: no width pairs
      w.Put16(static_cast<std::uint32_t>(band.boxes.size()), ByteOrder::kLittle);
      for (const PageBox& box : band.boxes) {
        PutCoord(w, box.x);
        PutCoord(w, box.y);
        PutCoord(w, box.w);
        PutCoord(w, box.h);
        w.Put8(static_cast<std::uint32_t>(box.edges | box.shade));
        w.Put8(static_cast<std::uint32_t>(box.width));
      }
      w.Put16(static_cast<std::uint32_t>(band.bitmaps.size()), ByteOrder::kLittle);
      for (const PageBitmapPlace& place : band.bitmaps) {
        PutCoord(w, place.x);
        PutCoord(w, place.y);
        w.Put16(static_cast<std::uint32_t>(ImageNumber(place.name)), ByteOrder::kLittle);
      }
      // Part 7: one text group for the band's texts.
      if (band.texts.empty()) {
        w.Put16(0, ByteOrder::kLittle);
      } else {
        w.Put16(1, ByteOrder::kLittle);
        w.Put16(0, ByteOrder::kLittle);
        // The band's text table starts where the text buffer ends now. If earlier bands left 40
        // bytes there, the offset is 40. It must be taken before `tw` writes below, or it would
        // point past the start of the table.
        w.Put32(static_cast<std::uint32_t>(texts->size()), ByteOrder::kLittle);
        w.Put16(static_cast<std::uint32_t>(band.texts.size()), ByteOrder::kLittle);
        // The rectangles go into the section record and the texts into the other block. Both loops
        // walk the same list, so entry k of one belongs to entry k of the other.
        for (const PageText& text : band.texts) {
          PutCoord(w, text.x);
          PutCoord(w, text.y);
          PutCoord(w, text.w);
          PutCoord(w, text.h);
        }
        tw.Put16(static_cast<std::uint32_t>(band.texts.size()), ByteOrder::kLittle);
        for (const PageText& text : band.texts) {
          if (!Text(text, tw)) return false;
        }
      }
      // Part 8: the fields placed in the band, part 9: its table places.
      std::vector<int> fields;
      // Columns and the tables' own fields are left out; their band refers to them through the
      // table places of part 9.
      for (std::size_t n = 0; n < places_.size(); ++n) {
        if (places_[n].section == static_cast<int>(b) && dir_.fields[n].table == 0 && TableOf(dir_.fields[n].key) == 0)
          fields.push_back(static_cast<int>(n) + 1);
      }
      w.Put16(static_cast<std::uint32_t>(fields.size()), ByteOrder::kLittle);
      for (int n : fields) w.Put16(static_cast<std::uint32_t>(n), ByteOrder::kLittle);
      std::vector<int> tables;
      for (std::size_t k = 0; k < tablePlaces_.size(); ++k) {
        // The index counts from 0 in the sorted list, the order in which TablePlaces writes its
        // elements. Sorting the list again between the two would make these references point to
        // other tables.
        if (tablePlaces_[k].band == static_cast<int>(b)) tables.push_back(static_cast<int>(k));
      }
      w.Put16(static_cast<std::uint32_t>(tables.size()), ByteOrder::kLittle);
      for (int k : tables) w.Put16(static_cast<std::uint32_t>(k), ByteOrder::kLittle);
      // One record per band, in band order, so the section number that FieldPlaces stores is the
      // index of a record here.
      records.push_back(std::move(r));
    }
    return KindOneTable(records, out, "section records");
  }

  // One 2010 text: the first line's style, the options, byte 2, the length
  // (one byte, or 0 and a 16-bit length), the lines joined by a 0 byte and
  // the next line's style.
  bool Text(const PageText& text, ByteWriter& w) {
    // Needs at least one line, as the first line's style is written ahead of the body. Lines `AB`
    // with style 1 and `C` with style 2 give the body 41 42 00 02 43, five bytes long, and the
    // leading style 1.
    std::string body;
    for (std::size_t k = 0; k < text.lines.size(); ++k) {
      if (k > 0) {
        body.push_back('\0');
        body.push_back(static_cast<char>(text.lines[k].first));
      }
      body += text.lines[k].second;
    }
    if (body.size() > 0xFFFF) return Fail(text.line, "a text holds at most 65535 bytes");
    w.Put8(static_cast<std::uint32_t>(text.lines[0].first));
    // Alignment sits in the bits from 6 up, the setting from bit 4 up, and the single mark in bit
    // 3: alignment 1, setting 2 and single give 0x40 + 0x20 + 0x08 = 0x68.
    w.Put8(static_cast<std::uint32_t>((text.align << 6) | (text.setting << 4) | (text.single ? 0x08 : 0)));
    w.Put8(static_cast<std::uint32_t>(text.byte2));
    // A length byte of 0 announces the 16-bit form, so an empty body has to use that form too: it
    // writes 0 and then a 16-bit 0. Bodies of 1 to 255 bytes take the short form.
    if (body.size() < 256 && !body.empty()) {
      w.Put8(static_cast<std::uint32_t>(body.size()));
    } else {
      w.Put8(0);
      w.Put16(static_cast<std::uint32_t>(body.size()), ByteOrder::kLittle);
    }
    w.PutChars(body);
    return true;
  }

  // Counts from 0 in the order of the page's images, which is also the order of the records
  // Bitmaps writes.
  int ImageNumber(const std::string& name) const {
    for (std::size_t k = 0; k < page_.images.size(); ++k) {
      if (page_.images[k].name == name) return static_cast<int>(k);
    }
    return 0;
  }

  // Writes the record count, one 16-bit offset per record, then the records without padding.
  // Offsets count from the start of the table. Three records of 10, 6 and 8 bytes have a head of 2
  // + 3 * 2 = 8 bytes, so the offsets are 8, 18 and 24.
  bool KindOneTable(const std::vector<Bytes>& records, Bytes* out, const char* what) {
    ByteWriter w(*out);
    w.Put16(static_cast<std::uint32_t>(records.size()), ByteOrder::kLittle);
    std::size_t offset = 2 + 2 * records.size();
    for (const Bytes& r : records) {
      // Tests where a record starts, not where it ends, so the last record may reach past 0xFFFF.
      if (offset > 0xFFFF)
        return Fail(page_.line, std::string("the page's ") + what + " lie beyond a 16-bit offset from their table");
      w.Put16(static_cast<std::uint32_t>(offset), ByteOrder::kLittle);
      offset += r.size();
    }
    for (const Bytes& r : records) w.PutBytes(r);
    return true;
  }

  // 9105 + N: one place per field of the directory (element n - 1).
  bool FieldPlaces(Bytes* out) {
    ByteWriter w(*out);
    w.Put16(static_cast<std::uint32_t>(places_.size()), ByteOrder::kLittle);
    for (const Place& p : places_) {
      // True for a table's own field, which is claimed but has no rectangle, and for a field
      // without a place. Their elements are still written, with zero coordinates, because leaving
      // one out would shift the elements of the fields after it.
      const bool tableField = !p.placed || p.right == p.left;
      PutCoord(w, tableField ? 0 : p.left);
      PutCoord(w, tableField ? 0 : p.top);
      PutCoord(w, tableField ? 0 : p.right);
      PutCoord(w, tableField ? 0 : p.bottom);
      w.Put8(static_cast<std::uint32_t>(p.value));
      w.Put8(static_cast<std::uint32_t>(p.flags));
      w.Put8(static_cast<std::uint32_t>(p.section));
      w.Put8(static_cast<std::uint32_t>(p.kind));
    }
    return true;
  }

  // 9110 + N (2008 elements) and 9135 + N (2015 elements: the first row's
  // cell of each table place, the band above it as high as a row).
  bool TablePlaces(Bytes* places, Bytes* cells) {
    // Both blocks are filled in one loop, so element k describes the same table place in each.
    ByteWriter w(*places);
    ByteWriter c(*cells);
    w.Put16(static_cast<std::uint32_t>(tablePlaces_.size()), ByteOrder::kLittle);
    c.Put16(static_cast<std::uint32_t>(tablePlaces_.size()), ByteOrder::kLittle);
    for (const TablePlace& tp : tablePlaces_) {
      const PageTable& t = *tp.source;
      for (int v : {t.x, t.y, tp.extentX, tp.extentY, t.gap}) PutCoord(w, v);
      for (int v : {tp.field, t.first, t.last}) w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
      w.Put8(static_cast<std::uint32_t>((t.across ? 0 : 1) | (t.scroll ? 2 : 0)));
      w.Put8(static_cast<std::uint32_t>(tp.band));
      // The width of a single row: with rows side by side, extentX covers all of them and is too
      // wide for one cell.
      const int cellWidth = t.across ? tp.width : tp.extentX;
      for (int v : {t.x, t.y, cellWidth, t.rowHeight, t.rowHeight}) PutCoord(c, v);
      c.Put16(static_cast<std::uint32_t>(tp.field), ByteOrder::kLittle);
    }
    // Tested after the bytes are written; a failure still keeps them out of the group, because Run
    // then adds no blocks.
    const int limit = Coord() == 1 ? 0xFF : 0xFFFF;
    for (const TablePlace& tp : tablePlaces_) {
      if (tp.extentX > limit || tp.extentY > limit)
        return Fail(tp.source->line, "table place `" + tp.source->name + "` does not fit the coordinates");
    }
    return true;
  }

  // 9100 + N: the images as bitmap records, 16 pixels a word, the first
  // pixel in the high bit.
  bool Bitmaps(Bytes* out) {
    std::vector<Bytes> records;
    for (const PageImage& image : page_.images) {
      Bytes r;
      ByteWriter w(r);
      w.Put16(static_cast<std::uint32_t>(image.word), ByteOrder::kLittle);
      w.Put16(static_cast<std::uint32_t>(image.width), ByteOrder::kLittle);
      w.Put16(static_cast<std::uint32_t>(image.rows.size()), ByteOrder::kLittle);
      for (const std::string& row : image.rows) {
        // Each row starts a new word. A row of 20 pixels takes two words, the second with its low
        // 12 bits clear, and a `#` at index 17 sets 0x4000 in it. The word count follows the
        // length of the row text, so that length has to agree with the width written above.
        for (std::size_t x = 0; x < row.size(); x += 16) {
          std::uint32_t word = 0;
          for (std::size_t k = 0; k < 16 && x + k < row.size(); ++k) {
            if (row[x + k] == '#') word |= 0x8000u >> k;
          }
          w.Put16(word, ByteOrder::kLittle);
        }
      }
      records.push_back(std::move(r));
    }
    return KindOneTable(records, out, "bitmaps");
  }

  // The stops of the page: the fields outside tables and the cells of the
  // rows each table place shows.
  bool Drafts(std::vector<StopDraft>* drafts) {
    // The top of each band on the page, counting bands of every kind: heights 300, 200 and 400
    // give 0, 300 and 500.
    std::vector<int> offsets;
    int offset = 0;
    for (const PageBand& band : page_.bands) {
      offsets.push_back(offset);
      offset += band.height;
    }
    for (std::size_t n = 0; n < places_.size(); ++n) {
      const Place& p = places_[n];
      // Columns get their stops from the table places below, once per shown row, and a table's own
      // field gets none.
      if (dir_.fields[n].table != 0 || TableOf(dir_.fields[n].key) != 0) continue;
      StopDraft d;
      d.field = static_cast<int>(n) + 1;
      d.left = p.left;
      d.right = p.right;
      d.top = offsets[static_cast<std::size_t>(p.section)] + p.top;
      d.bottom = offsets[static_cast<std::size_t>(p.section)] + p.bottom;
      d.hidden = page_.bands[static_cast<std::size_t>(p.section)].kind != 0;
      drafts->push_back(d);
    }
    for (const TablePlace& tp : tablePlaces_) {
      const PageTable& t = *tp.source;
      const TableEntry& entry = dir_.tables[static_cast<std::size_t>(tp.table - 1)];
      // One draft per shown row and column: rows 1 to 3 of a table with fields 4 and 5 give six.
      // Rows must count from 1, as a row of 0 marks a stop outside tables.
      for (int row = t.first; row <= t.last; ++row) {
        const int d = row - t.first;
        for (int n = entry.first; n <= entry.last; ++n) {
          const Place& p = places_[static_cast<std::size_t>(n - 1)];
          StopDraft s;
          s.field = n;
          s.row = row;
          s.table = tp.table;
          s.rowLimit = t.scroll ? entry.rows : t.last;
          s.shownRows = t.scroll ? t.last - t.first + 1 : 0;
          const int dx = t.across ? d * (p.right - p.left + t.gap) : 0;
          // Rows that run down shift each cell by its height and the gap: at height 20 and gap 2
          // the third shown row lies 2 * 22 = 44 lower.
          const int dy = t.across ? 0 : d * (p.bottom - p.top + t.gap);
          s.left = t.x + p.left + dx;
          s.right = t.x + p.right + dx;
          // Adds the band's top, the table's corner, the cell's place in the first row and the row
          // shift: 300 + 50 + 0 + 44 = 394.
          s.top = offsets[static_cast<std::size_t>(tp.band)] + t.y + p.top + dy;
          s.bottom = offsets[static_cast<std::size_t>(tp.band)] + t.y + p.bottom + dy;
          s.hidden = page_.bands[static_cast<std::size_t>(tp.band)].kind != 0;
          drafts->push_back(s);
        }
      }
    }
    return true;
  }

  // Lines of stops: in reading order from the places, or as the source
  // lists them.
  bool Lines(std::vector<StopDraft>& drafts, std::vector<std::vector<StopDraft>>* lines) {
    if (page_.stopLines.empty()) {
      std::stable_sort(drafts.begin(), drafts.end(), [](const StopDraft& a, const StopDraft& b) {
        // Top plus bottom is twice the middle, so the sums give the order without rounding.
        return a.top + a.bottom != b.top + b.bottom ? a.top + a.bottom < b.top + b.bottom : a.left < b.left;
      });
      int middle = 0;
      for (const StopDraft& d : drafts) {
        const int m = (d.top + d.bottom) / 2;
        // The middle is compared with that of the line's first stop, not the previous one, so a
        // line cannot creep down the page. Middles of 100, 105 and 108 give a line with 100 and
        // 105 and a new one at 108, because 8 is over the tolerance. A change of the hidden state
        // also starts a line, since a line record has just one such flag.
        if (lines->empty() || m - middle > kLineTolerance || d.hidden != lines->back().front().hidden) {
          lines->emplace_back();
          middle = m;
        }
        lines->back().push_back(d);
      }
      // Within a line the stops are still ordered by middle first, so slight differences in height
      // would break the order from left to right. This sort restores it.
      for (auto& line : *lines) {
        std::stable_sort(line.begin(), line.end(), [](const StopDraft& a, const StopDraft& b) {
          return a.left != b.left ? a.left < b.left : a.top < b.top;
        });
      }
      return true;
    }
    std::map<std::string, int> named;
    for (const auto& [at, names] : page_.stopLines) {
      std::vector<StopDraft> line;
      for (const std::string& name : names) {
        // Names are tracked across all listed lines, so a repeat is refused even when it stands on
        // another line.
        if (named.count(name))
          return Fail(at, "`" + name + "` is given a stop twice (first at line " + std::to_string(named[name]) + ")");
        named[name] = at;
        const int table = TableOf(name);
        const auto it = dir_.byKey.find(name);
        if (it == dir_.byKey.end()) return Fail(at, "unknown field `" + name + "`");
        if (table == 0 && dir_.fields[static_cast<std::size_t>(it->second - 1)].table != 0)
          return Fail(at, "field `" + name + "` is a column; name its table to give the table's cells their stops");
        // A plain field name picks that field's stop outside tables; a table name picks all cells
        // of that table.
        for (const StopDraft& d : drafts) {
          if ((table == 0 && d.field == it->second && d.row == 0) || (table != 0 && d.table == table))
            line.push_back(d);
        }
      }
      if (!line.empty() && line.front().table != 0) {
        // A table's cells: one line per shown row.
        std::stable_sort(line.begin(), line.end(), [](const StopDraft& a, const StopDraft& b) {
          return a.row != b.row ? a.row < b.row : a.left < b.left;
        });
        std::vector<StopDraft> row;
        for (const StopDraft& d : line) {
          // The sort above puts the cells of one row together, so a change of row number ends a
          // line.
          if (!row.empty() && row.front().row != d.row) {
            lines->push_back(row);
            row.clear();
          }
          row.push_back(d);
        }
        if (!row.empty()) lines->push_back(row);
      } else {
        lines->push_back(line);
      }
    }
    // A source that lists its stops has to list all of them. Table cells are looked up by the
    // table's name, since their columns cannot be named themselves.
    for (const StopDraft& d : drafts) {
      const std::string& key = d.table != 0 ? dir_.tables[static_cast<std::size_t>(d.table - 1)].key
                                            : dir_.fields[static_cast<std::size_t>(d.field - 1)].key;
      if (!named.count(key)) return Fail(page_.line, "field `" + key + "` has a place but no stop in `stops`");
    }
    return true;
  }

  // 9140 + N: the stop layout (docs/formats.md).
  bool StopLayout(Bytes* out) {
    std::vector<StopDraft> drafts;
    std::vector<std::vector<StopDraft>> lines;
    if (!Drafts(&drafts) || !Lines(drafts, &lines)) return false;
    struct Cell {
      int field, row, table, rowLimit, shownRows, stop;
    };
    std::vector<Cell> cells;
    std::vector<std::pair<int, int>> fieldStops;
    std::vector<int> firsts;
    std::vector<StopDraft> stops;
    for (const auto& line : lines) {
      // Stops are numbered from 0 across all lines, so a line needs only the number of its first
      // stop.
      firsts.push_back(static_cast<int>(stops.size()));
      for (const StopDraft& d : line) {
        const int stop = static_cast<int>(stops.size());
        stops.push_back(d);
        cells.push_back({d.field, d.row, d.table, d.rowLimit, d.shownRows, stop});
        // Only stops outside tables enter this list; cells of a table are found through the cell
        // table.
        if (d.row == 0) fieldStops.emplace_back(d.field, stop);
      }
    }
    // Tested before numbering is written out, as stop, line and cell numbers are stored in 16
    // bits.
    if (stops.size() > 0xFFFF || lines.size() > 0xFFFF)
      return Fail(page_.line, "a page holds at most 65535 stops and lines");
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
      return a.field != b.field ? a.field < b.field : a.row < b.row;
    });
    // Cells are sorted by field and row while stops keep the entry order. Each cell stores its
    // stop, and this vector gives the way back from stop to cell.
    std::vector<int> cellOfStop(stops.size(), 0);
    for (std::size_t k = 0; k < cells.size(); ++k) {
      // After the sort, two cells with the same field and row are neighbours, so comparing
      // adjacent cells finds them.
      if (k > 0 && cells[k - 1].field == cells[k].field && cells[k - 1].row == cells[k].row)
        return Fail(page_.line, "field `" + dir_.fields[static_cast<std::size_t>(cells[k].field - 1)].key +
                                    "` has two stops for one row");
      cellOfStop[static_cast<std::size_t>(cells[k].stop)] = static_cast<int>(k);
    }
    std::sort(fieldStops.begin(), fieldStops.end());
    ByteWriter w(*out);
    w.PutZeros(2);
    w.Put16(1, ByteOrder::kLittle);
    w.PutZeros(10);
    const std::size_t counts[4] = {fieldStops.size(), cells.size(), lines.size(), stops.size()};
    for (std::size_t count : counts) w.Put16(static_cast<std::uint32_t>(count), ByteOrder::kLittle);
    std::uint32_t offset = kStopLayoutHeader;
    // The bytes per element of the four tables, which must match what the loops below write. With
    // 3 field stops, 5 cells, 2 lines and 5 stops the offsets are 38, 38 + 12 = 50, 50 + 60 = 110
    // and 110 + 16 = 126.
    const std::uint32_t sizes[4] = {4, 12, 8, 10};
    for (int k = 0; k < 4; ++k) {
      w.Put32(offset, ByteOrder::kLittle);
      offset += static_cast<std::uint32_t>(counts[k]) * sizes[k];
    }
    for (const auto& [field, stop] : fieldStops) {
      w.Put16(static_cast<std::uint32_t>(field), ByteOrder::kLittle);
      w.Put16(static_cast<std::uint32_t>(stop), ByteOrder::kLittle);
    }
    for (const Cell& c : cells) {
      // Four words, two bytes and the stop number make the 12 bytes of a cell.
      for (int v : {c.field, c.row, c.table, c.rowLimit}) w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
      w.Put8(static_cast<std::uint32_t>(c.shownRows));
      w.Put8(0);
      w.Put16(static_cast<std::uint32_t>(c.stop), ByteOrder::kLittle);
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
      w.PutZeros(5);
      // The first stop speaks for the whole line.
      w.Put8(lines[l].front().hidden ? 0x80 : 0);
      w.Put16(static_cast<std::uint32_t>(firsts[l]), ByteOrder::kLittle);
    }
    int line = -1;
    for (std::size_t s = 0; s < stops.size(); ++s) {
      while (line + 1 < static_cast<int>(lines.size()) && firsts[static_cast<std::size_t>(line + 1)] <= static_cast<int>(s))
        ++line;
      const StopDraft& d = stops[s];
      w.Put16(static_cast<std::uint32_t>(d.left), ByteOrder::kLittle);
      w.Put16(static_cast<std::uint32_t>(d.right), ByteOrder::kLittle);
      w.Put8(d.row != 0 ? kStopField | kStopCell : kStopField);
      w.Put8(0);
      w.Put16(static_cast<std::uint32_t>(line), ByteOrder::kLittle);
      w.Put16(static_cast<std::uint32_t>(cellOfStop[s]), ByteOrder::kLittle);
    }
    return true;
  }

  // A table's place after its names are resolved. Field and table are numbers from 1, the band is
  // an index from 0. Width is that of one row, while the extents cover all shown rows with their
  // gaps.
  struct TablePlace {
    const PageTable* source = nullptr;
    int field = 0, table = 0, band = 0;
    int width = 0, extentX = 0, extentY = 0;
  };

  const FileDef& file_;
  const PageSource& page_;
  BuildResult* result_;
  Directory dir_;
  std::vector<Place> places_;
  std::vector<TablePlace> tablePlaces_;
  // By field number - 1, filled by MarkSmartWorksheets.
  std::vector<bool> smart_;
};

// The field directory of a group (block 1900), or null.
Item* FieldDirectory(GroupDef& group) {
  // The result points into the group's blocks, so appending a block to the group makes it invalid.
  // Look it up again after an append.
  for (BlockDef& block : group.blocks) {
    if (block.id == 1900 && block.items.size() == 1 && block.items[0].kind == Item::Kind::kFixedTable)
      return &block.items[0];
  }
  return nullptr;
}

// The form window's layout (number 1) decides the smart-worksheet mark of
// every field of the directory: set for a field placed in a collapsible
// band, and refused when written by hand on a field placed elsewhere.
void MarkSmartWorksheetFields(const FileDef& file, GroupDef& group, const std::vector<bool>& smart,
                              BuildResult* result) {
  Item* directory = FieldDirectory(group);
  if (directory == nullptr) return;
  for (std::size_t n = 0; n < directory->elements.size() && n < smart.size(); ++n) {
    Element& e = directory->elements[n];
    // The options are the fourth item of an element; an element without one is left as it is.
    if (e.items.size() < 4) continue;
    const auto options = static_cast<std::uint32_t>(e.items[3].value);
    if (smart[n]) {
      // Sets the one bit and keeps the others: 0x21 becomes 0x29. A bit already written in the
      // source is accepted here.
      e.items[3].value = static_cast<std::int64_t>(options | kSmartWorksheetOption);
    } else if ((options & kSmartWorksheetOption) != 0) {
      result->errors.push_back({file.source, e.line,
                                "field `" + e.items[0].text +
                                    "` has the smart-worksheet attribute 0x8 but its place on layout 1 is not in "
                                    "a collapsible band"});
    }
  }
}

}  // namespace

// Errors are collected over all files and pages: a page that fails does not stop the ones after
// it. The caller finds them in the result, as nothing is returned.
void CompilePages(std::vector<FileDef>& files, BuildResult* result) {
  for (FileDef& file : files) {
    for (GroupDef& group : file.groups) {
      std::map<int, int> layouts;
      for (const PageSource& page : group.pages) {
        // emplace keeps the first page of a layout and its line, so a later page with the same
        // number is reported against that line and skipped.
        const auto [it, added] = layouts.emplace(page.layout, page.line);
        if (!added) {
          result->errors.push_back({file.source, page.line,
                                    "layout " + std::to_string(page.layout) + " is already given at line " +
                                        std::to_string(it->second)});
          continue;
        }
        for (const BlockDef& block : group.blocks) {
          for (int code : {9100, 9105, 9110, 9115, 9120, 9125, 9135, 9140}) {
            // A block without a sub id must not carry a number that the page makes itself. Blocks
            // appended for earlier pages are tested too: layouts 1 and 6 meet at 9106, as 9105 + 1
            // and 9100 + 6. The page is still compiled after such an error, so its own problems
            // are reported in the same run.
            if (block.id == code + page.layout && !block.subId)
              result->errors.push_back({file.source, block.line,
                                        "block " + std::to_string(block.id) + " is made by the page at line " +
                                            std::to_string(page.line)});
          }
        }
        std::vector<BlockDef> blocks;
        PageCompiler compiler(file, group, page, result);
        if (compiler.Run(&blocks)) {
          for (BlockDef& block : blocks) group.blocks.push_back(std::move(block));
          // Runs after the blocks are appended, because it looks up the directory inside the
          // group's blocks and an append could move them.
          if (page.layout == 1) MarkSmartWorksheetFields(file, group, compiler.SmartWorksheetFields(), result);
        }
      }
    }
  }
}

}  // namespace formlibtool
