#include "returnmodel/model/ztfTableBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "tests/support/library_return.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/support/unit_page_device.h"

namespace {

// Field numbers of the page.
constexpr std::uint16_t kName = 1, kAmt = 2, kRows = 3, kColB = 5, kNote = 6, kTot = 7, kTa = 9;

// A device at the layout's resolution (one device unit per page unit) that
// records what it is asked to draw.
class RecordingDevice : public UnitPageDevice {
 public:
  RecordingDevice() : UnitPageDevice(850, 2500) {}
  struct Call {
    std::string what;
    zfdRect rect;
    std::string text;
    std::uint16_t boxes = 0, checked = 0;  // of a field
  };
  zbsStatus DrawLineKind0(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Note("line0", r); }
  zbsStatus DrawLineKind1(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Note("line1", r); }
  zbsStatus DrawLineKind2(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Note("line2", r); }
  zbsStatus DrawLineKind3(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Note("line3", r); }
  zbsStatus DrawBox(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Note("box", r); }
  zbsStatus DrawBitmap(const zfdRect& r, const zfdBitmapDrawing& b) override {
    return Note("bitmap", r, std::to_string(b.width) + "x" + std::to_string(b.height));
  }
  zbsStatus DrawText(const zfdRect& r, const zfdTextDrawing& t) override {
    return Note("text", r, std::string(t.texts[0], t.lengths[0]));
  }
  zbsStatus DrawField(const zfdRect& r, const zfdFieldDrawing& f) override {
    const zbsStatus status = Note("field", r, f.text != nullptr ? f.text : "");
    calls.back().boxes = f.boxes;
    calls.back().checked = f.checked;
    return status;
  }
  zbsStatus Note(const char* what, const zfdRect& rect, std::string text = std::string()) {
    calls.push_back({what, rect, std::move(text)});
    return answer;
  }
  const Call* Find(const char* what) const {
    for (const Call& c : calls) {
      if (c.what == what) return &c;
    }
    return nullptr;
  }
  int Count(const char* what) const {
    int n = 0;
    for (const Call& c : calls) n += c.what == what ? 1 : 0;
    return n;
  }
  std::vector<Call> calls;
  zbsStatus answer = 0;
};

class RendererTest : public LibraryReturnTest {
 protected:
  void SetUp() override {
    OpenReturn(RENDER_FORMS_LIBRARY, "render");
    zbsStatus st = 0;
    page = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("PAGE"), 0, 0));
    ASSERT_EQ(st, 0);
    set->SetCollapsibleWorksheets(0);
    ASSERT_EQ(table.Attach(page, 1, 1), 0);
    table.SetPageMapper(&st, &device);
    ASSERT_EQ(st, 0);
  }
  ztfForm* page = nullptr;
  RecordingDevice device;
  ztfTable table;
};

TEST_F(RendererTest, AttachTakesTheFirstReadableLayoutOfKindFour) {
  EXPECT_EQ(table.GetLayoutNumber(), 1);
  EXPECT_EQ(table.GetForm(), page);
  EXPECT_EQ(device.GetDeviceResolutionX(), 100);
  struct Case {
    std::uint16_t first, last;
    zbsStatus status;
  } cases[] = {{0, 0, zfd::kBadLayout}, {0, 1, zfd::kBadLayout}, {5, 6, zfd::kNoBlock}, {2, 1, zfd::kNoBlock}};
  for (const Case& c : cases) {
    ztfTableBase other;
    EXPECT_EQ(other.Attach(page, c.first, c.last), c.status) << c.first << "-" << c.last;
    EXPECT_EQ(other.GetForm(), nullptr);
  }
  ztfTableBase definitionOnly;
  ASSERT_EQ(definitionOnly.AttachDefinition(page->GetDefinition(), 1, 1), 0);
  zbsStatus st = 0;
  EXPECT_EQ(definitionOnly.GetShowCollapsible(&st), 0);
  EXPECT_EQ(st, zbs::kNotFound);
}

TEST_F(RendererTest, RowsCellsSectionsAndPageSize) {
  zbsStatus st = 0;
  EXPECT_EQ(table.GetRowCount(&st, kRows), 5);
  std::int32_t w = 0, h = 0;
  ASSERT_EQ(table.GetCellSize(kRows, &w, &h), 0);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 20);

  std::int32_t offset = 0;
  bool takes = false;
  ASSERT_EQ(table.GetSectionOffset(2, &offset, &takes), 0);
  EXPECT_EQ(offset, 1000);
  EXPECT_TRUE(takes);
  ASSERT_EQ(table.GetSectionOffset(1, &offset, &takes), 0);
  EXPECT_FALSE(takes);
  ASSERT_EQ(table.GetPageSize(&w, &h), 0);
  EXPECT_EQ(w, 850);
  EXPECT_EQ(h, 1800);
  set->SetCollapsibleWorksheets(1);
  ASSERT_EQ(table.GetSectionOffset(2, &offset, &takes), 0);
  EXPECT_EQ(offset, 1500);
  ASSERT_EQ(table.GetPageSize(&w, &h), 0);
  EXPECT_EQ(h, 2300);
  set->SetCollapsibleWorksheets(0);

  zfdRect r;
  ASSERT_EQ(table.GetFieldRect(kRows, &r), 0);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 300);
  EXPECT_EQ(r.bottom, 400);
  ASSERT_EQ(table.GetRowRect(kRows, 2, &r), 0);
  EXPECT_EQ(r.top, 320);
  EXPECT_EQ(r.bottom, 340);
  EXPECT_EQ(table.GetRowRect(kRows, 9, &r), ztf::kNoSpace);
  EXPECT_EQ(table.GetFieldRect(kName, &r), ztf::kNoPlace);

  EXPECT_EQ(table.SetFirstRow(kRows, 2), ztf::kNotScrolled);
  table.SetScrolledField(kRows, true);
  EXPECT_EQ(table.SetFirstRow(kRows, 2), 0);
  EXPECT_EQ(table.GetFirstRow(kRows), 2);
  table.SetScrolledField(kRows, false);
  EXPECT_EQ(table.GetFirstRow(kRows), 0);
}

TEST_F(RendererTest, FieldCellRectanglesAndTheirCache) {
  std::int32_t l = 0, t = 0, w = 0, h = 0;
  ASSERT_EQ(table.GetFieldCellRect(kNote, 0, &l, &t, &w, &h), 0);
  EXPECT_EQ(l, 100);
  EXPECT_EQ(t, 1100);  // section 2 lies below section 0; section 1 is hidden
  EXPECT_EQ(w, 500);
  EXPECT_EQ(h, 20);

  // Row 3 of column COLB: the place at (50, 300), the column at 100..300.
  ASSERT_EQ(table.GetFieldCellRect(kColB, 3, &l, &t, &w, &h), 0);
  EXPECT_EQ(l, 150);
  EXPECT_EQ(t, 340);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(table.GetCacheHits(), 0u);
  std::int32_t l2 = 0, t2 = 0, w2 = 0, h2 = 0;
  ASSERT_EQ(table.GetFieldCellRect(kColB, 3, &l2, &t2, &w2, &h2), 0);
  EXPECT_EQ(table.GetCacheHits(), 1u);
  EXPECT_EQ(t2, t);

  EXPECT_EQ(table.GetFieldCellRect(0, 0, &l, &t, &w, &h), ztf::kNoRowPlace);
  EXPECT_EQ(table.GetFieldCellRect(kColB, 7, &l, &t, &w, &h), ztf::kNoRowPlace);
  EXPECT_EQ(table.GetFieldCellRect(kName, 2, &l, &t, &w, &h), ztf::kNoRowPlace);
}

TEST_F(RendererTest, HitTestFindsFieldsAndTableCells) {
  std::uint16_t field = 0, row = 0;
  ASSERT_EQ(table.HitTest(200, 110, &field, &row), 0);
  EXPECT_EQ(field, kName);
  EXPECT_EQ(row, 0);
  ASSERT_EQ(table.HitTest(160, 345, &field, &row), 0);
  EXPECT_EQ(field, kColB);
  EXPECT_EQ(row, 3);
  ASSERT_EQ(table.HitTest(150, 1110, &field, &row), 0);
  EXPECT_EQ(field, kNote);
  EXPECT_EQ(table.HitTest(800, 800, &field, &row), ztf::kNothingHit);
  EXPECT_EQ(table.HitTest(10, 5000, &field, &row), ztf::kNothingHit);
}

TEST_F(RendererTest, TitlesAndLabels) {
  zbsString text;
  ASSERT_EQ(table.GetFieldLabel(kAmt, text), 0);
  EXPECT_STREQ(text.GetText(), "Amount");
  ASSERT_EQ(table.GetFieldLabel(kName, text), 0);
  EXPECT_STREQ(text.GetText(), "NAME");
  ASSERT_EQ(table.GetTitleText(1, text), 0);
  zbsString copy;
  page->GetCopyName(copy);
  EXPECT_EQ(std::string(text.GetText()), std::string("Copy: ") + copy.GetText());
  EXPECT_NE(table.GetTitleText(9, text), 0);
}

TEST_F(RendererTest, DrawPageDrawsTheSectionsInTheRectangle) {
  ASSERT_EQ(page->StoreValue(kName, "Ann"), 0);
  ASSERT_EQ(table.DrawPage(0, 0, 850, 1800, false, false), 0);
  EXPECT_EQ(device.Count("line1"), 1);
  EXPECT_EQ(device.Count("box"), 1);
  EXPECT_EQ(device.Count("text"), 1);
  // NAME, AMT, two columns of five rows, two of three rows, and NOTE in the
  // last section.
  EXPECT_EQ(device.Count("field"), 2 + 10 + 6 + 1);
  std::string texts;
  for (const auto& call : device.calls) texts += call.what == "field" ? call.text + "|" : "";
  EXPECT_NE(texts.find("Ann|"), std::string::npos) << texts;

  // A rectangle inside the first section draws it only, and only what
  // overlaps the rectangle.
  device.calls.clear();
  ASSERT_EQ(table.DrawPage(0, 0, 850, 200, false, false), 0);
  EXPECT_EQ(device.Count("field"), 2);
  EXPECT_EQ(device.Count("text"), 1);

  // Drawing notices: a wide text is reported after the whole walk.
  device.calls.clear();
  device.answer = zfd::kTextTooWide;
  EXPECT_EQ(table.DrawPage(0, 0, 850, 1800, false, false), zfd::kTextTooWide);
  EXPECT_EQ(device.Count("field"), 19);
}

TEST_F(RendererTest, RowsBeyondAScrollingPlaceAreTotalledInTheContinuationRow) {
  for (std::uint16_t row = 1; row <= 5; ++row) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeMoney, 100u * row, 0);
    ASSERT_EQ(page->StoreValue(kTa, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0) << row;
  }
  zbsStatus st = 0;
  ASSERT_EQ(page->GetRowCount(&st, 2, 0), 5);
  zfdValueCell* expected = table.SumColumn(kTa, 3, 5);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(expected->GetPayload(), 1200u);
  zbsString total;
  (void)expected->FormatText(total, 1, 0);
  FreeValueCell(expected);

  ASSERT_EQ(table.DrawPage(0, 450, 850, 600, false, false), 0);
  // Row 3 of TA (its cell at x 150..350, y 540..560) shows the total of rows 3-5.
  std::vector<std::string> inRow3;
  for (const auto& call : device.calls) {
    if (call.what == "field" && call.rect.top == 540) inRow3.push_back(call.text);
  }
  EXPECT_EQ(inRow3, (std::vector<std::string>{"", total.GetText()}));
  // The heading runs from the place's left edge to the totals column.
  bool heading = false;
  for (const auto& call : device.calls) {
    if (call.what == "text" && call.text == "See statement for TOT") {
      heading = true;
      EXPECT_EQ(call.rect.left, 50);
      EXPECT_EQ(call.rect.right, 150);
      EXPECT_EQ(call.rect.top, 540);
    }
  }
  EXPECT_TRUE(heading);

  // Scrolled, the same place shows rows 3-5 and no continuation row.
  device.calls.clear();
  table.SetScrolledField(kTot, true);
  ASSERT_EQ(table.SetFirstRow(kTot, 2), 0);
  ASSERT_EQ(table.DrawPage(0, 450, 850, 600, false, false), 0);
  std::string shown;
  for (const auto& call : device.calls) shown += call.what == "field" ? call.text + "|" : "";
  zbsString five;
  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeMoney, 500, 0);
  (void)cell->FormatText(five, 1, 0);
  FreeValueCell(cell);
  EXPECT_NE(shown.find(std::string(five.GetText()) + "|"), std::string::npos) << shown;
}

// By table number: the rows the table directory gives a table, and whether a
// column carries the totals flag 0x800.
TEST_F(RendererTest, StatementCapacityAndTotalRowOfATable) {
  std::uint16_t rows = 1, flag = 1;
  ASSERT_EQ(table.GetStatementCapacity(1, &rows), 0);
  EXPECT_EQ(rows, 5);
  ASSERT_EQ(table.HasTotalRow(1, &flag), 0);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(table.GetStatementCapacity(2, &rows), 0);
  EXPECT_EQ(rows, 0xFFF0);
  ASSERT_EQ(table.HasTotalRow(2, &flag), 0);
  EXPECT_EQ(flag, 1);  // TA
  EXPECT_EQ(table.GetStatementCapacity(3, &rows), zbs::kRange);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(table.HasTotalRow(0, &flag), zbs::kRange);
  ztfTable unbound;
  EXPECT_EQ(unbound.HasTotalRow(1, &flag), zbs::kNotFound);
}

TEST_F(RendererTest, TextsAndRulesDrawnAtAPoint) {
  ASSERT_EQ(table.DrawTextAt("Total", 100, 50, 300, 0, 0, 7), 0);
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].what, "text");
  EXPECT_EQ(device.calls[0].rect.left, 100);
  EXPECT_EQ(device.calls[0].rect.right, 300);  // to the right edge at 300
  EXPECT_EQ(device.calls[0].text, "Total");
  EXPECT_EQ(table.DrawTextAt("", 0, 0, 10, 0, 0, 0), 0);
  EXPECT_EQ(device.calls.size(), 1u);
  ASSERT_EQ(table.DrawRule(10, 20, 100, 1, 0), 0);
  EXPECT_EQ(device.Count("line3"), 1);
}

// Vertical lines of both kinds and the section's bitmap reach the device at
// their places, and only when the drawn rectangle reaches them.
TEST_F(RendererTest, VerticalLinesOfBothKindsAndBitmaps) {
  ASSERT_EQ(table.DrawPage(0, 0, 850, 1000, false, false), 0);
  for (const char* kind : {"line0", "line2"}) {
    const RecordingDevice::Call* line = device.Find(kind);
    ASSERT_NE(line, nullptr) << kind;
    EXPECT_EQ(line->rect.left, kind == std::string("line0") ? 700 : 720) << kind;
    EXPECT_EQ(line->rect.top, 300) << kind;
    EXPECT_EQ(line->rect.bottom, 400) << kind;
    EXPECT_GT(line->rect.right, line->rect.left) << kind;
  }
  const RecordingDevice::Call* bitmap = device.Find("bitmap");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->text, "17x3");
  EXPECT_EQ(bitmap->rect.left, 600);
  EXPECT_EQ(bitmap->rect.top, 400);
  EXPECT_EQ(bitmap->rect.right, 617);
  EXPECT_EQ(bitmap->rect.bottom, 403);
  EXPECT_EQ(device.Count("line0") + device.Count("line2") + device.Count("bitmap"), 3);

  // Above them nothing of the three is drawn.
  device.calls.clear();
  ASSERT_EQ(table.DrawPage(0, 0, 850, 200, false, false), 0);
  EXPECT_EQ(device.Count("line0") + device.Count("line2") + device.Count("bitmap"), 0);
}

// A page of check boxes and choice boxes (check_boxes.formlib).
class BoxesTest : public LibraryReturnTest {
 protected:
  void SetUp() override {
    OpenReturn(CHECK_BOXES_LIBRARY, "boxes");
    zbsStatus st = 0;
    page = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("BOXES"), 0, 0));
    ASSERT_EQ(st, 0);
    ASSERT_EQ(table.Attach(page, 1, 1), 0);
    table.SetPageMapper(&st, &device);
    ASSERT_EQ(st, 0);
  }
  void Store(const char* name, std::uint16_t row, std::uint8_t type, std::uint32_t value) {
    zbsStatus st = 0;
    const std::uint16_t field = page->FindFieldNumber(zbsId8(name), &st);
    ASSERT_EQ(st, 0) << name;
    zfdValueCell* cell = AllocValueCell();
    ASSERT_NE(cell, nullptr);
    cell->Init(type, value, 0);
    ASSERT_EQ(page->StoreValue(field, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0) << name;
  }
  // The boxes and the box checked handed to the device for the place at
  // (left, top).
  std::pair<int, int> Boxes(std::int32_t left, std::int32_t top) const {
    for (const RecordingDevice::Call& c : device.calls) {
      if (c.what == "field" && c.rect.left == left && c.rect.top == top) return {c.boxes, c.checked};
    }
    ADD_FAILURE() << "no field drawn at " << left << ", " << top;
    return {-1, -1};
  }
  ztfForm* page = nullptr;
  RecordingDevice device;
  ztfTable table;
};

// The renderer tells the device how many boxes a place draws and which of
// them holds the mark: a check box is checked when the field holds the
// place's value, a row of choice boxes has the value's number of boxes and
// the field's value k checks box k, a check mark counts as 1, and a place
// by the value type draws its value as text.
TEST_F(BoxesTest, ThePlaceAndTheValueChooseTheBoxesAndTheBoxChecked) {
  struct Case {
    const char* name;
    std::uint16_t row;
    std::uint8_t type;
    std::uint32_t value;  // 0xFFFF: left empty
    std::int32_t left, top;
    int boxes, checked;
  };
  const Case cases[] = {
      {"YES", 0, zfd::kTypeInteger, 1, 10, 10, 1, 1},
      {"TWO", 0, zfd::kTypeInteger, 1, 30, 10, 1, 0},   // checked at 2 only
      {"ACROSS", 0, zfd::kTypeInteger, 2, 50, 10, 3, 2},
      {"DOWN", 0, zfd::kTypeInteger, 5, 150, 10, 4, 0},  // beyond the boxes: none checked
      {"MARK", 0, zfd::kTypeCheck, 1, 170, 10, 1, 1},
      {"AMT", 0, zfd::kTypeInteger, 1, 200, 10, 0, 0},
      {"TICK", 1, zfd::kTypeInteger, 0xFFFF, 120, 100, 1, 0},
      {"TICK", 2, zfd::kTypeInteger, 1, 120, 116, 1, 1},
  };
  for (const Case& c : cases) {
    if (c.value != 0xFFFF) {
      ASSERT_NO_FATAL_FAILURE(Store(c.name, c.row, c.type, c.value));
    }
  }
  ASSERT_EQ(table.DrawPage(0, 0, 400, 200, false, false), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " row " + std::to_string(c.row));
    EXPECT_EQ(Boxes(c.left, c.top), std::make_pair(c.boxes, c.checked));
  }

  // The value the box wants checks it; an empty field checks nothing.
  ASSERT_EQ(page->ClearAllValues(), 0);
  ASSERT_NO_FATAL_FAILURE(Store("TWO", 0, zfd::kTypeInteger, 2));
  ASSERT_NO_FATAL_FAILURE(Store("DOWN", 0, zfd::kTypeInteger, 4));
  device.calls.clear();
  ASSERT_EQ(table.DrawPage(0, 0, 400, 200, false, false), 0);
  EXPECT_EQ(Boxes(30, 10), std::make_pair(1, 1));
  EXPECT_EQ(Boxes(150, 10), std::make_pair(4, 4));
  EXPECT_EQ(Boxes(10, 10), std::make_pair(1, 0));
}

}  // namespace
