// The page of every form of the default library, read back through the
// layout renderer: every field of the directory has one place (a table's
// columns their cells), a hit test at the middle of a place answers that
// field and row, and the entry order visits every field once in reading
// order. Form 1040's two printed pages are drawn through the drawing layer
// and compared with reference pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdLayoutBlock.h"
#include "formlib/zfdLayoutBlock9125.h"
#include "formlib/zfdPageMapper.h"
#include "formlib/zfdSortedEntry.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "returnmodel/model/ztfTableBase.h"
#include "tests/library/default_return.h"
#include "tests/support/picture_compare.h"
#include "tests/support/unit_page_device.h"

namespace {

// A device at the layout's resolution (one device unit per page unit).
class UnitDevice : public UnitPageDevice {
 public:
  UnitDevice() : UnitPageDevice(850, 3000) {}
};

// Draws through the drawing layer into a white bitmap: lines and box edges
// as black pens of their width, texts in the forms font of their style (a
// bundled face of its size, weight and slant), field places as the value
// they show (check boxes and choice boxes as boxes with a cross).
class PictureDevice : public UnitDevice {
 public:
  PictureDevice(int width, int height) {
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    RECT all{0, 0, width, height};
    FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(m_dc, TRANSPARENT);
  }
  ~PictureDevice() override {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  // The page's top in device units (pages lie one under another).
  void SetOrigin(int top) { m_top = top; }
  HBITMAP Bitmap() const { return m_bitmap; }

  zbsStatus DrawLineKind0(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Fill(r); }
  zbsStatus DrawLineKind1(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Fill(r); }
  zbsStatus DrawLineKind2(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Fill(r); }
  zbsStatus DrawLineKind3(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Fill(r); }
  zbsStatus DrawBox(const zfdRect& r, std::uint8_t style, std::uint8_t) override {
    if ((style & 0x0F) != 0) {
      HBRUSH shade = CreateSolidBrush(RGB(220, 220, 220));
      RECT rc = Device(r);
      FillRect(m_dc, &rc, shade);
      DeleteObject(shade);
    }
    const int edges = style & 0xF0;
    if (edges & 0x10) Fill({r.left, r.top, r.right, r.top + 1});
    if (edges & 0x40) Fill({r.left, r.bottom - 1, r.right, r.bottom});
    if (edges & 0x20) Fill({r.left, r.top, r.left + 1, r.bottom});
    if (edges & 0x80) Fill({r.right - 1, r.top, r.right, r.bottom});
    return 0;
  }
  zbsStatus DrawText(const zfdRect& r, const zfdTextDrawing& t) override {
    int y = r.top;
    for (std::uint16_t i = 0; i < t.lineCount; ++i) {
      const int style = t.fonts[i].GetValue();
      const int size = StyleSize(style);
      HFONT font = Font(style, size);
      HGDIOBJ old = SelectObject(m_dc, font);
      std::string line(t.texts[i], t.lengths[i]);
      SIZE extent{};
      GetTextExtentPoint32(m_dc, line.c_str(), static_cast<int>(line.size()), &extent);
      int x = r.left;
      if (t.alignment == 1) x = r.right - extent.cx;
      if (t.alignment == 2) x = r.left + (r.Width() - extent.cx) / 2;
      TextOut(m_dc, x, y + m_top, line.c_str(), static_cast<int>(line.size()));
      if (t.leader != 0) {
        // Dots from the end of the text to the right edge.
        for (int d = x + extent.cx + 4; d + 2 < r.right; d += 5) Fill({d, y + size, d + 1, y + size + 1});
      }
      SelectObject(m_dc, old);
      y += size + 2;
    }
    return 0;
  }
  zbsStatus DrawField(const zfdRect& r, const zfdFieldDrawing& f) override {
    // Check boxes and choice boxes as the renderer gives them: each box
    // of the place, a cross in the one checked.
    for (std::uint16_t k = 1; k <= f.boxes; ++k) {
      const zfdRect box = zfdBoxRect(r, f.boxes, k);
      DrawBox(box, 0xF0, 1);
      if (k != f.checked) continue;
      const int side = box.Width();
      for (int d = 2; d < side - 2; ++d) {
        Fill({box.left + d, box.top + d, box.left + d + 1, box.top + d + 1});
        Fill({box.right - 1 - d, box.top + d, box.right - d, box.top + d + 1});
      }
    }
    if (f.boxes != 0) return 0;
    if (f.text != nullptr && *f.text != '\0') {
      HFONT font = Font(48, 10);
      HGDIOBJ old = SelectObject(m_dc, font);
      const std::string text(f.text);
      SIZE extent{};
      GetTextExtentPoint32(m_dc, text.c_str(), static_cast<int>(text.size()), &extent);
      const int x = f.kindCode == 1 ? r.right - 3 - extent.cx : r.left + 3;
      TextOut(m_dc, x, r.top + m_top + 1, text.c_str(), static_cast<int>(text.size()));
      SelectObject(m_dc, old);
    }
    return 0;
  }

  // Sizes in points of the 59 forms-font styles, which are also the sizes
  // in page units at 72 units per inch; here they are scaled to 100.
  static int StyleSize(int style) {
    static const int kSizes[] = {6, 8, 10, 12, 14, 18};
    int points = 8;
    if (style < 42) {
      points = kSizes[style % 6];
    } else if (style < 47) {
      points = kSizes[style - 42 + 1];
    } else if (style < 50) {
      points = kSizes[style - 47 + 1];
    } else if (style == 50) {
      points = 12;
    } else if (style < 58) {
      points = 9;
    } else {
      points = 10;
    }
    return points * 100 / 72;
  }

 private:
  zbsStatus Fill(const zfdRect& r) {
    RECT rc = Device(r);
    if (rc.right <= rc.left) rc.right = rc.left + 1;
    if (rc.bottom <= rc.top) rc.bottom = rc.top + 1;
    FillRect(m_dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 0;
  }
  RECT Device(const zfdRect& r) const { return RECT{r.left, r.top + m_top, r.right, r.bottom + m_top}; }
  HFONT Font(int style, int size) {
    const int key = style * 1000 + size;
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    const bool bold = (style >= 6 && style < 12) || (style >= 18 && style < 24) || (style >= 30 && style < 36) ||
                      style == 52 || style == 54 || style == 56 || style == 57;
    const bool italic = (style >= 12 && style < 24) || (style >= 36 && style < 42) || style == 53 || style == 54 ||
                        style == 57;
    const bool mono = style >= 47 && style <= 50;
    HFONT font = CreateFont(-size, 0, 0, 0, bold ? 700 : 400, italic ? 1 : 0, 0, 0, 0, 0, 0, 0, 0,
                             mono ? "Liberation Mono" : "Liberation Sans");
    m_fonts[key] = font;
    return font;
  }

  int m_top = 0;
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
  std::map<int, HFONT> m_fonts;

 public:
  void ReleaseFonts() {
    for (auto& [key, font] : m_fonts) DeleteObject(font);
    m_fonts.clear();
  }
};

struct StopRecord {
  std::uint16_t left, right, line, cell;
  std::uint8_t flags;
};
struct CellRecord {
  std::uint16_t field, row, table, stop;
};

// The forms of the library and the copy each is looked at in.
struct FormCase {
  const char* name;
  std::uint16_t copy;
};
const FormCase kForms[] = {{"F1040", 0}, {"W2", 1},   {"F1099INT", 1}, {"F1099DIV", 1}, {"F1099R", 1},
                           {"SCHA", 0},  {"SCHB", 0}, {"SCHC", 1},     {"SCHD", 0},     {"SCHSE", 1},
                           {"TAXSUM", 0}, {"ITEMI", 0}, {"ITEM", 0},   {"ITEMD", 0}};
// The supporting-details forms, each made for a line of Form 1040.
const char* const kDetails[] = {"ITEMI", "ITEM", "ITEMD"};

class LibraryPages : public DefaultReturnTest {
 protected:
  // The copy of a form of the list; supporting details hang on lines of
  // Form 1040.
  ztfForm* Copy(const FormCase& c) {
    for (std::size_t k = 0; k < std::size(kDetails); ++k) {
      if (std::string(c.name) != kDetails[k]) continue;
      ztfForm* f1040 = Form("F1040", 0);
      static const char* const kLines[] = {"L21", "L58", "L10"};
      zbsStatus st = 0;
      ztfForm* details = f1040->CreateChildForm(&st, zbsId8(c.name), 0, Field(f1040, kLines[k]), 0);
      EXPECT_EQ(st, 0) << c.name;
      return details;
    }
    return Form(c.name, c.copy);
  }
  // The copy of a form of the list with its page attached.
  void Open(const FormCase& c, ztfForm** form) {
    *form = Copy(c);
    ASSERT_NE(*form, nullptr);
    ASSERT_NO_FATAL_FAILURE(Attach(*form));
  }
  // The page of a form, attached with a unit device.
  void Attach(ztfForm* form) {
    ASSERT_EQ(table.Attach(form, 1, 1), 0);
    zbsStatus st = 0;
    table.SetPageMapper(&st, &device);
    ASSERT_EQ(st, 0);
  }
  UnitDevice device;
  ztfTable table;
};

TEST_F(LibraryPages, EveryFieldHasOnePlaceThatAHitTestFinds) {
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    ztfForm* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(c, &form));
    zfdFormDef* def = form->GetDefinition();
    ASSERT_EQ(def->Lock(), 0);
    const std::uint16_t count = def->GetFieldCount();
    std::vector<std::uint16_t> tableOf(count + 1u, 0);
    std::vector<bool> isTableField(count + 1u, false);
    for (std::uint16_t n = 1; n <= count; ++n) {
      const std::uint16_t t = def->FindTableOfField(n);
      if (t != 0) {
        zbsId8 key;
        key.SetBytes(def->GetTableRecord(t));
        tableOf[n] = def->FindFieldIndex(key);
        ASSERT_NE(tableOf[n], 0) << "table of field " << n << " has no field of its key";
        isTableField[tableOf[n]] = true;
      }
    }
    // The mark for print ("__POR__") is the program's, not a line: it has no place.
    const std::uint16_t mark = def->FindFieldIndex(zbsId8("__POR__"));
    ASSERT_EQ(def->Unlock(), 0);
    for (std::uint16_t n = 1; n <= count; ++n) {
      if (n == mark) continue;
      if (isTableField[n]) {
        zfdSortedEntry2008 place(table.GetCoordWidth());
        EXPECT_EQ(table.FindFieldPlace(n, &place), 0) << "table field " << n;
        continue;
      }
      std::vector<std::uint16_t> rows{0};
      if (tableOf[n] != 0) {
        zfdSortedEntry2008 place(table.GetCoordWidth());
        ASSERT_EQ(table.FindFieldPlace(tableOf[n], &place), 0);
        rows.clear();
        for (std::uint16_t r = place.GetFirstRow(); r <= place.GetLastRow(); ++r) rows.push_back(r);
      }
      for (std::uint16_t row : rows) {
        std::int32_t x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(table.GetFieldCellRect(n, row, &x, &y, &w, &h), 0) << "field " << n << " row " << row;
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        std::uint16_t hitField = 0, hitRow = 0;
        EXPECT_EQ(table.HitTest(x + w / 2, y + h / 2, &hitField, &hitRow), 0) << "field " << n << " row " << row;
        EXPECT_EQ(hitField, n) << "row " << row;
        EXPECT_EQ(hitRow, row) << "field " << n;
      }
    }
  }
}

TEST_F(LibraryPages, TheEntryOrderVisitsEveryFieldOnceInReadingOrder) {
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    ztfForm* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(c, &form));
    zfdFormDef* def = form->GetDefinition();
    zfdLayoutBlock9140 block(def, zfdLayoutNumber(1));
    ASSERT_EQ(block.Open(), 0);
    const std::uint8_t* header = block.GetHeader();
    std::vector<CellRecord> cells(zfdReadWord(header + 16));
    std::vector<StopRecord> stops(zfdReadWord(header + 20));
    const std::uint16_t lines = zfdReadWord(header + 18);
    const std::uint8_t* p = block.GetSection(1);
    for (CellRecord& cell : cells) {
      cell = {zfdReadWord(p), zfdReadWord(p + 2), zfdReadWord(p + 4), zfdReadWord(p + 10)};
      p += 12;
    }
    p = block.GetSection(3);
    for (StopRecord& s : stops) {
      s = {zfdReadWord(p), zfdReadWord(p + 2), zfdReadWord(p + 6), zfdReadWord(p + 8), p[4]};
      p += 10;
    }
    ASSERT_EQ(block.Close(), 0);

    // Every field and row once.
    std::map<std::pair<std::uint16_t, std::uint16_t>, int> seen;
    for (const StopRecord& s : stops) {
      ASSERT_LT(s.cell, cells.size());
      ++seen[{cells[s.cell].field, cells[s.cell].row}];
    }
    ASSERT_EQ(def->Lock(), 0);
    const std::uint16_t count = def->GetFieldCount();
    ASSERT_EQ(def->Unlock(), 0);
    for (std::uint16_t n = 1; n <= count; ++n) {
      zfdSortedEntry2008 tablePlace(table.GetCoordWidth());
      if (table.FindFieldPlace(n, &tablePlace) == 0) continue;  // a table's own field
      std::int32_t x = 0, y = 0, w = 0, h = 0;
      if (table.GetFieldCellRect(n, 0, &x, &y, &w, &h) == 0 && seen.count({n, 0}) == 0 && seen.count({n, 1}) == 0)
        ADD_FAILURE() << "field " << n << " has no stop";
    }
    for (const auto& [key, times] : seen) EXPECT_EQ(times, 1) << "field " << key.first << " row " << key.second;

    // The W-2 takes its boxes in the form's order (a, b, c, e, 1 to 7, 9),
    // not across its two columns: field numbers in the directory's order but
    // box 9 (11) after box 7 (12).
    if (std::string(c.name) == "W2") {
      std::vector<std::uint16_t> order;
      for (const StopRecord& s : stops) order.push_back(cells[s.cell].field);
      EXPECT_EQ(order, (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 13, 14, 15}));
      continue;
    }
    // Reading order: lines go down the page, stops of a line go right.
    std::int32_t lastTop = -1;
    std::uint16_t lastLine = 0;
    std::int32_t lastLeft = -1;
    for (std::size_t k = 0; k < stops.size(); ++k) {
      const CellRecord& cell = cells[stops[k].cell];
      std::int32_t x = 0, y = 0, w = 0, h = 0;
      ASSERT_EQ(table.GetFieldCellRect(cell.field, cell.row, &x, &y, &w, &h), 0);
      ASSERT_LT(stops[k].line, lines);
      if (k == 0 || stops[k].line != lastLine) {
        EXPECT_GE(y + h / 2, lastTop) << "stop " << k << " (field " << cell.field << ") starts a line above the last";
        lastTop = y + h / 2;
        lastLeft = -1;
      }
      EXPECT_GT(x, lastLeft) << "stop " << k << " (field " << cell.field << ")";
      lastLeft = x;
      lastLine = stops[k].line;
    }
  }
}

// Records the rectangles of a page's texts (dotted leaders included).
class TextRecorder : public UnitDevice {
 public:
  zbsStatus DrawLineKind0(const zfdRect&, std::uint8_t, std::uint8_t) override { return 0; }
  zbsStatus DrawLineKind1(const zfdRect&, std::uint8_t, std::uint8_t) override { return 0; }
  zbsStatus DrawLineKind2(const zfdRect&, std::uint8_t, std::uint8_t) override { return 0; }
  zbsStatus DrawLineKind3(const zfdRect&, std::uint8_t, std::uint8_t) override { return 0; }
  zbsStatus DrawBox(const zfdRect&, std::uint8_t, std::uint8_t) override { return 0; }
  zbsStatus DrawBitmap(const zfdRect&, const zfdBitmapDrawing&) override { return 0; }
  zbsStatus DrawField(const zfdRect&, const zfdFieldDrawing&) override { return 0; }
  zbsStatus DrawText(const zfdRect& r, const zfdTextDrawing& t) override {
    texts.push_back({r, t.texts[0] != nullptr ? std::string(t.texts[0], t.lengths[0]) : std::string()});
    return 0;
  }
  struct Text {
    zfdRect rect;
    std::string first;  // its first line
  };
  std::vector<Text> texts;
};

// Every check box and choice box of a form's page (places of kind 2 and 3
// outside tables) lies on a line of the form beside its label: it overlaps
// no text, and a text whose height holds the box's middle begins within
// 12 units after it or ends (a label or a dotted leader) within 12 units
// before it. So a box drawn by the shared rule (zfdBoxRect) lands where
// the page's words say it is.
TEST_F(LibraryPages, CheckAndChoiceBoxesSitBesideTheirLabels) {
  int boxesSeen = 0;
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    ztfForm* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(c, &form));
    std::int32_t width = 0, height = 0;
    ASSERT_EQ(table.GetPageSize(&width, &height), 0);
    TextRecorder texts;
    zbsStatus st = 0;
    table.SetPageMapper(&st, &texts);
    ASSERT_EQ(st, 0);
    const zbsStatus drawn = table.DrawPage(0, 0, width, height, false, true);
    EXPECT_TRUE(drawn == 0 || drawn == 10253 || drawn == 10254) << drawn;
    table.SetPageMapper(&st, &device);

    zfdFormDef* def = form->GetDefinition();
    ASSERT_EQ(def->Lock(), 0);
    zfdLayoutBlock9105 places(def, zfdLayoutNumber(1));
    ASSERT_EQ(places.Open(), 0);
    for (std::uint16_t n = 1; n <= def->GetFieldCount(); ++n) {
      if (def->FindTableOfField(n) != 0) continue;  // a column: its table's place
      zfdSortedEntry place(table.GetCoordWidth());
      places.GetElement(n, place);
      std::uint16_t checked = 0;
      const std::uint16_t boxes = place.IsBound() ? place.GetBoxes(0, false, &checked) : 0;
      if (boxes == 0) continue;
      std::int32_t x = 0, y = 0, w = 0, h = 0;
      ASSERT_EQ(table.GetFieldCellRect(n, 0, &x, &y, &w, &h), 0) << "field " << n;
      for (std::uint16_t k = 1; k <= boxes; ++k) {
        ++boxesSeen;
        const zfdRect box = zfdBoxRect(zfdRect{x, y, x + w, y + h}, boxes, k);
        SCOPED_TRACE("field " + std::to_string(n) + " box " + std::to_string(k));
        EXPECT_GE(box.Width(), 8);
        const std::int32_t middle = (box.top + box.bottom) / 2;
        bool labelled = false;
        for (const TextRecorder::Text& t : texts.texts) {
          const zfdRect& r = t.rect;
          EXPECT_FALSE(r.left < box.right && box.left < r.right && r.top < box.bottom && box.top < r.bottom)
              << "the box overlaps the text \"" << t.first << "\"";
          if (r.top > middle || r.bottom < middle) continue;
          if ((r.left >= box.right && r.left - box.right <= 12) || (r.right <= box.left && box.left - r.right <= 12))
            labelled = true;
        }
        EXPECT_TRUE(labelled) << "no label beside the box";
      }
    }
    ASSERT_EQ(places.Close(), 0);
    ASSERT_EQ(def->Unlock(), 0);
  }
  EXPECT_EQ(boxesSeen, 19);  // Form 1040's 18 boxes and Form 1099-R's IRA box
}

// Form 1040 drawn page by page with a few entries and compared with the
// reference pictures in tests/fixtures/library/. The pictures drawn are
// written to the build tree ("f1040_page1.png", ...); after an intended
// change of the page, copy them over the references.
TEST_F(LibraryPages, Form1040PagesLookLikeTheirReferencePictures) {
  std::shared_ptr<wgFontBackend> previous = wgGetFontBackend();
  wgSetFontBackend(wgQtFontBackend());
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FNAME=Ann F1040.LNAME=Example F1040.SSN=123456789 F1040.FS=2 F1040.L6A=1 "
                                "F1040.L6B=1 F1040.DEPNAME[1]=Ben F1040.DEPCTC[1]=1 W2#1.BOX1=41250 "
                                "W2#1.BOX2=3900 F1040.PECYOU=1 F1040.PECSP=2"));
  ASSERT_EQ(Drain(), 0);
  ztfForm* form = Form("F1040", 0);
  ASSERT_NE(form, nullptr);
  ASSERT_NO_FATAL_FAILURE(Attach(form));
  zfdLayoutBlock9125 header(form->GetDefinition(), zfdLayoutNumber(1));
  ASSERT_EQ(header.GetStatus(), 0);
  ASSERT_EQ(header.Open(), 0);
  zfdFixedTable pages(false, false);
  ASSERT_EQ(header.BindSections(pages), 0);
  std::vector<int> heights;
  for (std::uint16_t i = 0; i < pages.GetCount(); ++i) {
    zfdLayoutElement2013 page;
    pages.BindElement(i, page);
    heights.push_back(page.GetValue());
  }
  ASSERT_EQ(header.Close(), 0);
  ASSERT_EQ(heights.size(), 2u);
  int top = 0;
  for (std::size_t n = 0; n < heights.size(); ++n) {
    PictureDevice picture(850, heights[n]);
    picture.SetOrigin(-top);
    zbsStatus st = 0;
    table.SetPageMapper(&st, &picture);
    ASSERT_EQ(st, 0);
    const zbsStatus drawn = table.DrawPage(0, top, 850, top + heights[n] - 1, false, true);
    EXPECT_TRUE(drawn == 0 || drawn == 10253 || drawn == 10254) << drawn;
    const std::string name = "f1040_page" + std::to_string(n + 1) + ".png";
    ExpectLikeReference(picture.Bitmap(), std::string(CALVARIN_BUILD_DIR) + "/" + name,
                        std::string(CALVARIN_TEST_DATA) + "/library/" + name);
    picture.ReleaseFonts();
    table.SetPageMapper(&st, &device);
    top += heights[n];
  }
  wgSetFontBackend(previous);
}

}  // namespace
