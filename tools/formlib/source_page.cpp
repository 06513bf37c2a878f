// The page language: a form's page layout written as bands of texts, lines,
// boxes, bitmaps and the places of fields and tables (pagesource.h). The
// places are checked against the form's directories when the page is
// compiled (pages.cpp); here only the syntax and the page's own geometry.
#include <algorithm>
#include <map>
#include <string>

#include "tools/formlib/parser.h"

namespace formlibtool::parse {

namespace {

// Options `name N` after the fixed operands of an element line.
struct Options {
  // Options that carry a number, by name; a missing entry means the option was not written, which
  // differs from a written 0.
  std::map<std::string, std::int64_t> values;
  // Options that stand alone; presence is what counts, and the stored value is never read.
  std::map<std::string, bool> flags;
  std::int64_t Get(const std::string& name, std::int64_t fallback) const {
    auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
  }
  // Looks in both maps, so it answers for a lone word such as `open` as well as for a numbered one
  // such as `value`.
  bool Has(const std::string& name) const { return flags.count(name) != 0 || values.count(name) != 0; }
};

}  // namespace

// Reads the options on the `page` line first and the body after them, because each band is checked
// against the page's width and coordinate size while it is being parsed. On failure `page` may be
// left partly filled, so its contents count only when the result is true.
bool Parser::ParsePage(const Line& line, std::size_t i, PageSource* page) {
  page->line = line.number;
  bool haveWidth = false, haveResolution = false;
  while (!AtEnd(line, i)) {
    // Word moves `i` on, so the position is kept to let the error below quote the word that was
    // not understood.
    const std::size_t at = i;
    const std::string name = Word(line, i);
    std::int64_t v = 0;
    if (name == "layout") {
      if (!Number(line, i, 0, 0x7FFF, "`layout`", &v)) return false;
      page->layout = static_cast<int>(v);
    } else if (name == "width") {
      if (!Number(line, i, 1, 0xFFFF, "`width`", &v)) return false;
      page->width = static_cast<int>(v);
      haveWidth = true;
    } else if (name == "resolution") {
      if (!Number(line, i, 1, 0xFFFF, "`resolution`", &v)) return false;
      page->resolution = static_cast<int>(v);
      haveResolution = true;
    } else if (name == "coords") {
      if (!Number(line, i, 1, 2, "`coords`", &v)) return false;
      page->coords = static_cast<int>(v);
    } else if (name == "flag") {
      if (!Number(line, i, 0, 1, "`flag`", &v)) return false;
      page->flag = static_cast<int>(v);
    } else {
      return Fail(line.number, "a page takes `layout`, `width`, `resolution`, `coords` and `flag`, found `" +
                                   (at < line.tokens.size() ? line.tokens[at].text : std::string()) + "`");
    }
  }
  // Tested after the loop because the options may come in any order. A repeated option is accepted
  // and its last value stands.
  if (!haveWidth || !haveResolution) return Fail(line.number, "a page needs `width` and `resolution`");
  // Depends on `coords`, which may follow `width` on the line, so the comparison has to wait until
  // here. With `coords 1` a width of 300 is refused, as 255 is the most one byte holds.
  const int limit = page->coords == 1 ? 0xFF : 0xFFFF;
  if (page->width > limit)
    return Fail(line.number, "page width " + std::to_string(page->width) + " does not fit coordinates of " +
                                 std::to_string(page->coords) + " byte" + (page->coords == 1 ? "" : "s"));
  // The page body counts as one level, taken back after its `end`; ParseBand adds another level
  // for its own body.
  ++nesting_;
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "page", &body)) return false;
    if (IsEnd(*body)) break;
    std::size_t j = 0;
    const std::string word = Word(*body, j);
    if (word == "band") {
      PageBand band;
      // The band gets the page as read so far, so a `bitmap` in it can name only images that stand
      // above the band.
      if (!ParseBand(*body, j, *page, &band)) return false;
      page->bands.push_back(std::move(band));
    } else if (word == "image") {
      PageImage image;
      image.line = body->number;
      std::int64_t v = 0;
      if (!Text(*body, j, "`image`", &image.name)) return false;
      while (!AtEnd(*body, j)) {
        const std::string name = Word(*body, j);
        if (name != "word") return Fail(body->number, "an image takes only `word N`");
        if (!Number(*body, j, 0, 0xFFFF, "`word`", &v)) return false;
        image.word = static_cast<int>(v);
      }
      // Names have to be unique because a `bitmap` finds its image by name alone.
      for (const PageImage& other : page->images) {
        if (other.name == image.name) return Fail(body->number, "image `" + image.name + "` is defined twice");
      }
      for (;;) {
        const Line* row;
        if (!NextBodyLine(body->number, "image", &row)) return false;
        if (IsEnd(*row)) break;
        if (row->tokens.size() != 1 || row->tokens[0].kind != Token::Kind::kString)
          return Fail(row->number, "an image row is one text of `#` (set) and `.` (clear)");
        const std::string& text = row->tokens[0].text;
        // The first row sets the width for the others. An empty first row passes this test, having
        // nothing to be compared with, and is caught by the next one.
        if (!image.rows.empty() && text.size() != image.rows[0].size())
          return Fail(row->number, "image rows differ in width");
        if (text.empty() || text.size() > 0xFFFF) return Fail(row->number, "an image row holds 1 to 65535 pixels");
        image.rows.push_back(text);
      }
      // Besides refusing an empty image, this guarantees that rows[0] exists when the width is
      // taken from it.
      if (image.rows.empty()) return Fail(body->number, "image `" + image.name + "` has no rows");
      image.width = static_cast<int>(image.rows[0].size());
      page->images.push_back(std::move(image));
    } else if (word == "stops") {
      // A non-empty list is enough to tell that `stops` was seen before, because a block without
      // lines is refused below.
      if (!page->stopLines.empty()) return Fail(body->number, "a page gives its `stops` once");
      for (;;) {
        const Line* row;
        if (!NextBodyLine(body->number, "stops", &row)) return false;
        if (IsEnd(*row)) break;
        std::size_t k = 0;
        if (Word(*row, k) != "line") return Fail(row->number, "expected `line FIELD...` or `end`");
        std::vector<std::string> names;
        while (!AtEnd(*row, k)) {
          std::string name;
          if (!Text(*row, k, "`line`", &name)) return false;
          names.push_back(name);
        }
        if (names.empty()) return Fail(row->number, "a stop line names at least one field");
        // The row's own number is stored with the names, so each stop line keeps its place in the
        // source.
        page->stopLines.emplace_back(row->number, std::move(names));
      }
      if (page->stopLines.empty()) return Fail(body->number, "`stops` lists no line");
    } else {
      return Fail(body->number, "expected `band`, `image`, `stops` or `end` in a page, found `" +
                                    body->tokens[0].text + "`");
    }
  }
  --nesting_;
  if (page->bands.empty()) return Fail(line.number, "a page has at least one `band`");
  return true;
}

// Reads the words on the `band` line, then one element per body row until `end`. Each element is
// parsed into a local object, checked with `inside`, and only then added to the band. The height
// has to be known before the body starts, since `inside` compares with it.
bool Parser::ParseBand(const Line& line, std::size_t i, const PageSource& page, PageBand* band) {
  band->line = line.number;
  std::int64_t v = 0;
  if (!Number(line, i, 1, 0xFFFF, "`band`", &v)) return false;
  band->height = static_cast<int>(v);
  while (!AtEnd(line, i)) {
    const std::string name = Word(line, i);
    if (name == "collapsible") {
      // `collapsible` and `area` set the same member, so a band is one or the other; if both are
      // written, the later word wins.
      band->kind = 1;
    } else if (name == "area") {
      band->kind = 2;
    } else if (name == "sheet") {
      band->newSheet = true;
    } else if (name == "landscape") {
      // `landscape` implies `sheet`, so writing both words changes nothing.
      band->newSheet = true;
      band->landscape = true;
    } else {
      return Fail(line.number, "a band takes `collapsible`, `area`, `sheet` and `landscape`");
    }
  }
  const int limit = page.coords == 1 ? 0xFF : 0xFFFF;
  // Checks a rectangle against the page's width and the band's height.
  auto inside = [&](int at, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    // Touching the edge is allowed: on a page 500 wide, x 480 with width 20 passes and width 21
    // fails. The sums are made in 64 bits, so two operands of 65535 cannot wrap.
    if (x + w > page.width)
      return Fail(at, "x " + std::to_string(x) + " + " + std::to_string(w) + " lies beyond the page's width " +
                          std::to_string(page.width));
    if (y + h > band->height)
      return Fail(at, "y " + std::to_string(y) + " + " + std::to_string(h) + " lies beyond the band's height " +
                          std::to_string(band->height));
    // x and w are already bounded here, since ParsePage keeps the page width within the same
    // limit. The test matters for y and h, because a band may be up to 65535 high even with
    // one-byte coordinates: y 300 in a band of 600 passes the height test and fails here.
    if (x > limit || y > limit || w > limit || h > limit)
      return Fail(at, "a coordinate does not fit " + std::to_string(page.coords) + "-byte coordinates");
    return true;
  };
  // Reads N numbers 0..0xFFFF.
  auto numbers = [&](const Line& body, std::size_t& j, const char* what, int n, std::int64_t* out) {
    // `out` must have room for `n` values; the callers pass the four-element scratch array and ask
    // for 4 at most.
    for (int k = 0; k < n; ++k) {
      if (!Number(body, j, 0, 0xFFFF, std::string("`") + what + "`", &out[k])) return false;
    }
    return true;
  };
  // Options: names with a number (`numbered`) or alone (`alone`).
  auto options = [&](const Line& body, std::size_t& j, const std::map<std::string, std::int64_t>& numbered,
                     const std::vector<std::string>& alone, Options* out) {
    // Collects options until the line ends or something unfamiliar turns up, and reports success
    // in both cases. The caller must follow with ExpectEndOfLine, which is what turns a leftover
    // token into an error. A numbered option given twice fails, while a lone word may be repeated.
    while (!AtEnd(body, j)) {
      const std::size_t at = j;
      if (body.tokens[j].kind != Token::Kind::kWord) return true;
      const std::string name = Word(body, j);
      auto it = numbered.find(name);
      if (it != numbered.end()) {
        if (out->values.count(name)) return Fail(body.number, "`" + name + "` is given twice");
        std::int64_t n = 0;
        if (!Number(body, j, 0, it->second, "`" + name + "`", &n)) return false;
        out->values[name] = n;
        continue;
      }
      bool known = false;
      for (const std::string& a : alone) known = known || a == name;
      if (!known) {
        // Steps back in front of the unknown word, which Word has already consumed; otherwise the
        // end-of-line test would not see it and the word would be silently dropped.
        j = at;
        return true;
      }
      out->flags[name] = true;
    }
    return true;
  };

  ++nesting_;
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "band", &body)) return false;
    if (IsEnd(*body)) break;
    std::size_t j = 0;
    const int at = body->number;
    const std::string word = Word(*body, j);
    // Scratch operands for whichever element the row holds, fresh for each row. Their meaning
    // depends on the element, most often x, y, width and height.
    std::int64_t n[4] = {0, 0, 0, 0};
    Options o;
    if (word == "text") {
      PageText text;
      if (!ParsePageText(*body, j, &text)) return false;
      // ParsePageText checks only the syntax; the fit into page and band is tested here, where
      // both are known.
      if (!inside(at, text.x, text.y, text.w, text.h)) return false;
      band->texts.push_back(std::move(text));
    } else if (word == "dots") {
      // dots X Y W: a dotted leader in the leader font (style 0).
      if (!numbers(*body, j, "dots", 3, n) || !ExpectEndOfLine(*body, j)) return false;
      // The height of a leader is fixed at 8, so Y may be at most the band's height minus 8.
      if (!inside(at, n[0], n[1], n[2], 8)) return false;
      PageText text;
      text.line = at;
      text.x = static_cast<int>(n[0]);
      text.y = static_cast<int>(n[1]);
      text.w = static_cast<int>(n[2]);
      text.h = 8;
      text.single = true;
      // One dot and blank for every full 5 units: W 52 gives 10 pairs, or 20 characters, and the
      // remaining 2 units stay empty. A W below 5 gives no pair and is refused below.
      const int pairs = static_cast<int>(n[2]) / 5;
      std::string dots;
      for (int k = 0; k < pairs; ++k) dots += ". ";
      if (dots.empty()) return Fail(at, "a dotted leader is at least 5 units wide");
      text.lines.emplace_back(0, dots);
      band->texts.push_back(std::move(text));
    } else if (word == "hline" || word == "vline") {
      PageRule rule;
      rule.line = at;
      rule.vertical = word == "vline";
      if (!numbers(*body, j, word.c_str(), 3, n)) return false;
      if (!options(*body, j, {{"width", 13}, {"style", 15}, {"flags", 0xFF}, {"extra", 0xFF}}, {"second", "open"},
                   &o) ||
          !ExpectEndOfLine(*body, j))
        return false;
      rule.x = static_cast<int>(n[0]);
      rule.y = static_cast<int>(n[1]);
      rule.length = static_cast<int>(n[2]);
      // A rule is tested as a line without thickness: `vline 10 20 100` needs x 10 within the page
      // and 20 + 100 = 120 within the band. The `width` option plays no part in the test.
      if (!inside(at, n[0], n[1], rule.vertical ? 0 : n[2], rule.vertical ? n[2] : 0)) return false;
      rule.second = o.Has("second");
      rule.width = static_cast<int>(o.Get("width", 1));
      rule.style = static_cast<int>(o.Get("style", 0));
      // An explicit `flags` wins over `open`: `open` alone gives 0x88, `open flags 5` gives 5, and
      // neither gives 0.
      rule.flags = static_cast<int>(o.Get("flags", o.Has("open") ? 0x88 : 0));
      rule.extra = static_cast<int>(o.Get("extra", 0));
      band->rules.push_back(rule);
    } else if (word == "box") {
      PageBox box;
      box.line = at;
      if (!numbers(*body, j, "box", 4, n)) return false;
      if (!inside(at, n[0], n[1], n[2], n[3])) return false;
      // The rectangle has to be copied out before the options are read, because `shade` and
      // `width` reuse n[0].
      box.x = static_cast<int>(n[0]);
      box.y = static_cast<int>(n[1]);
      box.w = static_cast<int>(n[2]);
      box.h = static_cast<int>(n[3]);
      while (!AtEnd(*body, j)) {
        const std::string name = Word(*body, j);
        if (name == "edges") {
          const std::string edges = Word(*body, j);
          // Starts again from no edges, so the letters replace the box's initial setting instead
          // of adding to it. Each letter sets one bit: `tl` gives 0x10 + 0x20 = 0x30 and `tlbr`
          // gives 0xF0. Order and repetition of the letters do not matter.
          box.edges = 0;
          if (edges != "none") {
            for (char c : edges) {
              switch (c) {
                case 't': box.edges |= 0x10; break;
                case 'l': box.edges |= 0x20; break;
                case 'b': box.edges |= 0x40; break;
                case 'r': box.edges |= 0x80; break;
                default: return Fail(at, "`edges` is `none` or letters of `tlbr`");
              }
            }
            // Every accepted letter sets a bit, so zero here means that the word had no letters; a
            // box without edges must say `none`.
            if (box.edges == 0) return Fail(at, "`edges` is `none` or letters of `tlbr`");
          }
        } else if (name == "shade") {
          if (!Number(*body, j, 0, 15, "`shade`", &n[0])) return false;
          box.shade = static_cast<int>(n[0]);
        } else if (name == "width") {
          if (!Number(*body, j, 0, 13, "`width`", &n[0])) return false;
          box.width = static_cast<int>(n[0]);
        } else {
          return Fail(at, "a box takes `edges`, `shade` and `width`");
        }
      }
      band->boxes.push_back(box);
    } else if (word == "bitmap") {
      PageBitmapPlace place;
      place.line = at;
      if (!Text(*body, j, "`bitmap`", &place.name) || !numbers(*body, j, "bitmap", 2, n) ||
          !ExpectEndOfLine(*body, j))
        return false;
      const PageImage* image = nullptr;
      for (const PageImage& candidate : page.images) {
        if (candidate.name == place.name) image = &candidate;
      }
      if (image == nullptr) return Fail(at, "unknown image `" + place.name + "` (images come before the bands)");
      // An image takes one coordinate unit per pixel, so one of 16 columns and 8 rows at 100, 40
      // reaches to 116, 48.
      if (!inside(at, n[0], n[1], image->width, static_cast<std::int64_t>(image->rows.size()))) return false;
      place.x = static_cast<int>(n[0]);
      place.y = static_cast<int>(n[1]);
      band->bitmaps.push_back(place);
    } else if (word == "field" || word == "check") {
      PageField field;
      field.line = at;
      // The name is checked only for being a well-formed key; whether the form has such a field is
      // not decided here.
      if (!Text(*body, j, "`" + word + "`", &field.name) || !CheckKey(at, field.name)) return false;
      if (word == "field") {
        if (!numbers(*body, j, "field", 4, n)) return false;
        // `value` ends at 0xFE, one below the limit of `kind`; the columns of a table follow the
        // same ranges.
        if (!options(*body, j, {{"kind", 0xFF}, {"value", 0xFE}}, {}, &o) || !ExpectEndOfLine(*body, j))
          return false;
        field.kind = static_cast<int>(o.Get("kind", 4));
      } else {
        // check NAME X Y [size S] [value V]: a check box, checked when the
        // field holds V (default 1).
        if (!numbers(*body, j, "check", 2, n)) return false;
        if (!options(*body, j, {{"size", 0xFF}, {"value", 0xFE}}, {}, &o) || !ExpectEndOfLine(*body, j))
          return false;
        // A check box is square, so `size` fills both width and height, 10 when omitted. Its kind
        // is always 2, and since `kind` is not among its options, writing it is an error.
        n[2] = n[3] = o.Get("size", 10);
        field.kind = 2;
        // The default goes in only when `value` is missing, so an explicit `value 0` is kept. A
        // plain `field` without the option gets 0 from the shared code below.
        if (!o.Has("value")) o.values["value"] = 1;
      }
      // The operands and `size` may be read as 0, so empty places are refused here for both forms,
      // `size 0` included.
      if (n[2] == 0 || n[3] == 0) return Fail(at, "a field's place has a width and a height");
      if (!inside(at, n[0], n[1], n[2], n[3])) return false;
      field.x = static_cast<int>(n[0]);
      field.y = static_cast<int>(n[1]);
      field.w = static_cast<int>(n[2]);
      field.h = static_cast<int>(n[3]);
      field.value = static_cast<int>(o.Get("value", 0));
      band->fields.push_back(field);
    } else if (word == "table") {
      PageTable table;
      if (!ParsePageTable(*body, j, &table)) return false;
      int width = 0;
      // Column positions count from the table's left edge, so a row is as wide as its furthest
      // right column edge. Columns may come in any order: one at 0 of width 30 and one at 40 of
      // width 10 give 50.
      for (const PageColumn& c : table.columns) width = std::max(width, c.x + c.w);
      // Both ends belong to the range, so rows 2 to 4 are three rows. ParsePageTable refuses a
      // last row before the first, so there is at least one.
      const int rows = table.last - table.first + 1;
      // With `across` the rows stand side by side, otherwise below each other. The gap lies only
      // between rows, so one is taken off at the end. Three rows of width 50 with gap 5 take 3 *
      // 55 - 5 = 160 across; stacked, with height 12 and gap 2, they take 3 * 14 - 2 = 40 down.
      const int across = table.across ? rows * (width + table.gap) - table.gap : width;
      const int down = table.across ? table.rowHeight : rows * (table.rowHeight + table.gap) - table.gap;
      if (!inside(at, table.x, table.y, across, down)) return false;
      band->tables.push_back(std::move(table));
    } else {
      return Fail(at, "expected `text`, `dots`, `hline`, `vline`, `box`, `bitmap`, `field`, `check`, `table` or "
                      "`end` in a band, found `" +
                          body->tokens[0].text + "`");
    }
  }
  --nesting_;
  return true;
}

// text X Y W H style S [left|right|center|justify] [oneline] [setting N]
//   [byte2 N] "line" [style S] "line" ...
bool Parser::ParsePageText(const Line& line, std::size_t i, PageText* text) {
  text->line = line.number;
  std::int64_t n[4];
  // Four operands in the order x, y, width, height. Only their range is checked here, because this
  // method knows neither the page nor the band; ParseBand tests the fit.
  for (std::int64_t& v : n) {
    if (!Number(line, i, 0, 0xFFFF, "`text`", &v)) return false;
  }
  text->x = static_cast<int>(n[0]);
  text->y = static_cast<int>(n[1]);
  text->w = static_cast<int>(n[2]);
  text->h = static_cast<int>(n[3]);
  // -1 means that no style has been given yet; 0 cannot serve for that, being a valid style.
  int style = -1;
  while (!AtEnd(line, i)) {
    // Keeps hold of the token itself, so the error at the end of the chain can still quote it
    // after Word has moved `i` on.
    const Token& tok = line.tokens[i];
    if (tok.kind == Token::Kind::kString) {
      if (style < 0) return Fail(line.number, "a text needs a `style` before its first line");
      if (tok.text.find('\0') != std::string::npos) return Fail(line.number, "a text line holds no zero byte");
      // Each line is stored with the style in force at that point, and a style lasts until the
      // next one: `style 3 "a" "b" style 5 "c"` gives a and b style 3 and c style 5. Options may
      // therefore stand between the lines.
      text->lines.emplace_back(style, tok.text);
      ++i;
      continue;
    }
    const std::string name = Word(line, i);
    std::int64_t v = 0;
    if (name == "style") {
      if (!Number(line, i, 0, 58, "`style`", &v)) return false;
      style = static_cast<int>(v);
    } else if (name == "left") {
      text->align = 0;
    } else if (name == "right") {
      text->align = 1;
    } else if (name == "center") {
      text->align = 2;
    } else if (name == "justify") {
      text->align = 3;
    } else if (name == "oneline") {
      text->single = true;
    } else if (name == "leader") {
      // Shorthand for `setting 1`. Both write the same member, so the later of the two on the line
      // wins.
      text->setting = 1;
    } else if (name == "setting") {
      if (!Number(line, i, 0, 3, "`setting`", &v)) return false;
      text->setting = static_cast<int>(v);
    } else if (name == "byte2") {
      if (!Number(line, i, 0, 0xFF, "`byte2`", &v)) return false;
      text->byte2 = static_cast<int>(v);
    } else {
      return Fail(line.number, "a text takes `style`, an alignment, `oneline`, `setting`, `byte2` and its lines, "
                               "found `" + tok.text + "`");
    }
  }
  // Reached without a style only when the text had no lines either, as a line before any style has
  // already failed above.
  if (style < 0) return Fail(line.number, "a text needs a `style` (a forms-font style number 0-58)");
  if (text->lines.empty()) return Fail(line.number, "a text has at least one line");
  if (text->lines.size() > 19) return Fail(line.number, "a text has at most 19 lines");
  // Has to wait until the whole line is read, because `oneline` may stand before, between or after
  // the lines it limits.
  if (text->single && text->lines.size() > 1) return Fail(line.number, "a `oneline` text has one line");
  return true;
}

// table NAME X Y rows FIRST LAST height H [across] [scroll] [gap G]
//   column FIELD X W [kind K] [value V]
// end
bool Parser::ParsePageTable(const Line& line, std::size_t i, PageTable* table) {
  // Fills in the place from the `table` line and then from its own body of `column` rows up to
  // `end`. As with a text, the fit into page and band is left to ParseBand, which needs the
  // columns to work out the table's width.
  table->line = line.number;
  std::int64_t n[2];
  if (!Text(line, i, "`table`", &table->name) || !CheckKey(line.number, table->name)) return false;
  for (std::int64_t& v : n) {
    if (!Number(line, i, 0, 0xFFFF, "`table`", &v)) return false;
  }
  table->x = static_cast<int>(n[0]);
  table->y = static_cast<int>(n[1]);
  // Only `rows` and `height` are required. They may come in any order among the options, so they
  // are ticked off here and tested after the loop.
  bool haveRows = false, haveHeight = false;
  while (!AtEnd(line, i)) {
    const std::string name = Word(line, i);
    std::int64_t v = 0;
    if (name == "rows") {
      std::int64_t first = 0, last = 0;
      if (!Number(line, i, 1, 0xFFFF, "`rows`", &first) || !Number(line, i, 1, 0xFFFF, "`rows`", &last))
        return false;
      // Equal numbers are fine and mean a single row. ParseBand relies on this order when it
      // counts the rows as last - first + 1.
      if (last < first) return Fail(line.number, "a table place's last row is before its first");
      table->first = static_cast<int>(first);
      table->last = static_cast<int>(last);
      haveRows = true;
    } else if (name == "height") {
      if (!Number(line, i, 1, 0xFFFF, "`height`", &v)) return false;
      table->rowHeight = static_cast<int>(v);
      haveHeight = true;
    } else if (name == "across") {
      table->across = true;
    } else if (name == "scroll") {
      table->scroll = true;
    } else if (name == "gap") {
      if (!Number(line, i, 0, 0xFFFF, "`gap`", &v)) return false;
      // Space between neighbouring rows, sideways with `across` and downwards without it.
      table->gap = static_cast<int>(v);
    } else {
      return Fail(line.number, "a table place takes `rows`, `height`, `across`, `scroll` and `gap`");
    }
  }
  if (!haveRows || !haveHeight) return Fail(line.number, "a table place needs `rows FIRST LAST` and `height H`");
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "table", &body)) return false;
    if (IsEnd(*body)) break;
    std::size_t j = 0;
    if (Word(*body, j) != "column") return Fail(body->number, "expected `column FIELD X W` or `end`");
    PageColumn column;
    column.line = body->number;
    std::int64_t x = 0, w = 0;
    // X may be 0, the table's left edge, but W starts at 1: ParseBand looks only at the furthest
    // column edge and would not notice a column without width.
    if (!Text(*body, j, "`column`", &column.name) || !CheckKey(body->number, column.name) ||
        !Number(*body, j, 0, 0xFFFF, "`column`", &x) || !Number(*body, j, 1, 0xFFFF, "`column`", &w))
      return false;
    column.x = static_cast<int>(x);
    column.w = static_cast<int>(w);
    bool haveKind = false, haveValue = false;
    while (!AtEnd(*body, j)) {
      const std::string name = Word(*body, j);
      std::int64_t v = 0;
      // Picks the marker that belongs to the option, so one pointer serves both the test for an
      // unknown name (null) and the test for a repeated one.
      bool* seen = name == "kind" ? &haveKind : name == "value" ? &haveValue : nullptr;
      if (seen == nullptr) return Fail(body->number, "a column takes `kind` and `value`");
      if (*seen) return Fail(body->number, "`" + name + "` is given twice");
      if (!Number(*body, j, 0, name == "kind" ? 0xFF : 0xFE, "`" + name + "`", &v)) return false;
      *seen = true;
      (name == "kind" ? column.kind : column.value) = static_cast<int>(v);
    }
    table->columns.push_back(column);
  }
  // Without a column ParseBand would measure the table as having no width, so an empty body is
  // refused.
  if (table->columns.empty()) return Fail(line.number, "a table place has at least one `column`");
  return true;
}

}  // namespace formlibtool::parse
