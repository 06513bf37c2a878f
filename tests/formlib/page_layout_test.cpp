// Page layout blocks and elements read from a compiled fixture, and the
// page mapper's drawing of layout elements with and without view clipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdLayoutBlock9125.h"
#include "formlib/zfdPageMapper.h"
#include "tests/support/library_fixture.h"
#include "tests/support/unit_page_device.h"

namespace {

// --- element sizes ---------------------------------------------------------------------------

template <class Item>
std::uint32_t SizeOf(Item item, const std::vector<std::uint8_t>& bytes) {
  // The item keeps working on the caller's bytes, so those have to live until GetSize returns; a
  // vector built in the call does. EXPECT_TRUE does not stop the test, so GetSize is also called
  // after a refused Bind.
  item.Bind(bytes.data(), bytes.data() + bytes.size());
  EXPECT_TRUE(item.IsBound());
  return item.GetSize();
}

// The constructor argument is the coordinate width in bytes, and fixed-size elements know their
// size before any Bind. Three coordinates and three single bytes make 3 x 1 + 3 = 6 for a
// zfdLayoutElement2002 of width 1; four coordinates and two bytes make 4 x 2 + 2 = 10 for a
// zfdLayoutElement2004 of width 2.
TEST(LayoutElements, SizesByCoordinateWidthAndContents) {
  EXPECT_EQ(zfdSortedEntry2008(1).GetSize(), 13u);
  EXPECT_EQ(zfdSortedEntry2008(2).GetSize(), 18u);
  EXPECT_EQ(zfdLayoutElement2002(1).GetSize(), 6u);
  EXPECT_EQ(zfdLayoutElement2004(2).GetSize(), 10u);
  EXPECT_EQ(zfdSortedEntry2015(1).GetSize(), 7u);
  EXPECT_EQ(zfdLayoutElement2009(2).GetSize(), 8u);

  // A bitmap 17 pixels wide and 3 high: two words a row.
  std::vector<std::uint8_t> bitmap = {0, 0, 17, 0, 3, 0};
  // Rows are padded to whole 16-bit words: 17 pixels take 4 bytes, three rows 12, and with the 6
  // bytes of header the record has 18.
  bitmap.resize(18);
  EXPECT_EQ(SizeOf(zfdLayoutElement2001(), bitmap), 18u);
  // With one byte missing from the last row, Bind has to leave the element unbound instead of
  // reporting a size that reaches past the end.
  bitmap.pop_back();
  zfdLayoutElement2001 cut;
  cut.Bind(bitmap.data(), bitmap.data() + bitmap.size());
  EXPECT_FALSE(cut.IsBound());

  // Texts: a length byte below 256 characters, else 0 and a 16-bit length.
  std::vector<std::uint8_t> text = {10, 0, 0, 12};
  // Four bytes of header and 12 characters give 16.
  text.resize(16, 'x');
  EXPECT_EQ(SizeOf(zfdLayoutText2010(), text), 16u);
  std::vector<std::uint8_t> longText = {10, 0, 0, 0, 0x2C, 0x01};
  // 0x2C, 0x01 is 300 with the low byte first; 6 bytes of header and 300 characters give 306.
  longText.resize(306, 'x');
  EXPECT_EQ(SizeOf(zfdLayoutText2010(), longText), 306u);
  // A length byte of 0 announces the 16-bit length, so an empty text still needs the longer header
  // of 6 bytes.
  EXPECT_EQ(SizeOf(zfdLayoutText2010(), {10, 0, 0, 0, 0, 0}), 6u);

  // Ten empty tables make a section record of 20 bytes.
  EXPECT_EQ(SizeOf(zfdIndexedLayoutEntry(2), std::vector<std::uint8_t>(20, 0)), 20u);
  // Each empty table takes two bytes, so with 19 bytes the tenth is incomplete and the whole
  // record is refused.
  zfdIndexedLayoutEntry shortEntry(2);
  std::vector<std::uint8_t> nineteen(19, 0);
  shortEntry.Bind(nineteen.data(), nineteen.data() + nineteen.size());
  EXPECT_FALSE(shortEntry.IsBound());
}

// A zero byte in a text ends a line, and the byte after it is the attribute of the next line; the
// first line takes its attribute from the first header byte.
TEST(LayoutElements, TextLines) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> lines;
    std::vector<int> attributes;  // -1: none
  };
  // In the first case the six bytes split at the zero into AB with attribute 10 and CD with 12. In
  // the second, the 0x08 in the header keeps the zero as an ordinary character. In the third, the
  // text stops right at the zero, so an empty last line follows that has no attribute byte. An
  // empty text still counts as one line.
  const Case cases[] = {
      {{10, 0, 0, 6, 'A', 'B', 0, 12, 'C', 'D'}, {"AB", "CD"}, {10, 12}},
      {{10, 0x08, 0, 6, 'A', 'B', 0, 12, 'C', 'D'}, {std::string("AB\0\x0C" "CD", 6)}, {10}},  // one line
      {{7, 0, 0, 3, 'A', 'B', 0}, {"AB", ""}, {7, -1}},
      {{7, 0, 0, 0, 0, 0}, {""}, {7}},
  };
  for (const Case& c : cases) {
    zfdLayoutText2010 text;
    text.Bind(c.bytes.data(), c.bytes.data() + c.bytes.size());
    ASSERT_TRUE(text.IsBound());
    EXPECT_EQ(text.GetLineCount(), c.lines.size());
    std::vector<std::string> lines;
    std::vector<int> attributes;
    const char* p = nullptr;
    std::uint16_t length = 0;
    zfdByteItem attribute;
    while (text.NextLine(&p, &length, attribute)) {
      // The length is passed along because a line may hold zero bytes, at which a plain C string
      // would end.
      lines.emplace_back(p, length);
      attributes.push_back(attribute.IsBound() ? attribute.GetValue() : -1);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(attributes, c.attributes);
  }
}

// --- blocks of the fixture ------------------------------------------------------------------

class PageLayout : public fltest::FixtureLibraryTest {
 protected:
  // A fatal failure inside OpenFixture returns from that function alone, so it is checked here
  // before the form is looked up. After a fatal failure in SetUp, GoogleTest skips the test body,
  // which lets the tests use the form without a null check.
  void SetUp() override {
    OpenFixture("page_layout.formlib");
    if (HasFatalFailure()) return;
    form = Form("PAGE");
    ASSERT_NE(form, nullptr);
  }
  zfdFormDef* form = nullptr;
  // Layout 0 of the form has two-byte coordinates, layout 1 has one-byte ones; the elements read
  // from a layout must be constructed with the same width.
  zfdLayoutNumber layout{0};
};

TEST_F(PageLayout, HeaderSectionsAndPageHeight) {
  zfdLayoutBlock9125 header(form, layout);
  // The status and the header values can be read before Open; the heights, offsets and sections
  // below are read between Open and Close.
  ASSERT_EQ(header.GetStatus(), 0);
  EXPECT_FALSE(header.IsOpen());
  EXPECT_TRUE(header.IsKind4());
  EXPECT_EQ(header.GetResolutionX(), 300);
  EXPECT_EQ(header.GetCoordWidth(), 2);
  EXPECT_EQ(header.GetPageWidth(), 2550);
  EXPECT_EQ(header.GetFlag(), 1);

  ASSERT_EQ(header.Open(), 0);
  std::uint32_t height = 0, offset = 0;
  // Passing true raises the page height from 1800 to 2300 and the offset of section 2 from 1000 to
  // 1500: the same 500, so the extra height lies above section 2.
  ASSERT_EQ(header.GetPageHeight(false, &height), 0);
  EXPECT_EQ(height, 1800u);
  ASSERT_EQ(header.GetPageHeight(true, &height), 0);
  EXPECT_EQ(height, 2300u);
  ASSERT_EQ(header.GetSectionOffset(2, false, &offset), 0);
  EXPECT_EQ(offset, 1000u);
  ASSERT_EQ(header.GetSectionOffset(2, true, &offset), 0);
  EXPECT_EQ(offset, 1500u);
  EXPECT_EQ(header.GetSectionOffset(3, true, &offset), zbs::kRange);
  zfdFixedTable elements;
  ASSERT_EQ(header.BindSections(elements), 0);
  zfdLayoutElement2013 element;
  elements.BindElement(0, element);
  EXPECT_TRUE(element.GetFlag());
  EXPECT_EQ(element.GetValue(), 5);
  EXPECT_EQ(element.GetWord(5), 6);
  (void)header.Close();

  zfdLayoutBlock9125 other(form, zfdLayoutNumber(1));
  EXPECT_EQ(other.GetStatus(), 0);
  EXPECT_FALSE(other.IsKind4());
  EXPECT_EQ(other.GetCoordWidth(), 1);
  EXPECT_EQ(other.GetFlag(), 0);
  // A layout number without a block shows in GetStatus right after construction, with no Open
  // needed.
  zfdLayoutBlock9125 missing(form, zfdLayoutNumber(3));
  EXPECT_EQ(missing.GetStatus(), zfd::kNoBlock);
}

TEST_F(PageLayout, SectionRecordParts) {
  zfdLayoutBlock9120 sections(form, layout);
  ASSERT_EQ(sections.Open(), 0);
  ASSERT_EQ(sections.GetRecordCount(), 3);
  // One entry object serves several records: each GetRecord binds it anew, so parts have to be
  // taken from it before it moves on.
  zfdIndexedLayoutEntry entry(2);
  sections.GetRecord(1, entry);
  ASSERT_TRUE(entry.IsBound());
  EXPECT_EQ(entry.GetSize(), 20u);

  sections.GetRecord(0, entry);
  ASSERT_TRUE(entry.IsBound());
  zfdFixedTable part;
  zfdLayoutElement2002 line(2);
  entry.BindPart(zfdIndexedLayoutEntry::kLines1, part);
  ASSERT_EQ(part.GetCount(), 1);
  part.BindElement(0, line);
  EXPECT_EQ(line.GetX(), 10);
  EXPECT_EQ(line.GetLength(), 200);
  EXPECT_EQ(line.GetWidthCode(), 3);
  EXPECT_FALSE(line.AdjustsStart());
  EXPECT_FALSE(line.AdjustsEnd());
  EXPECT_EQ(line.GetExtra(), 7);
  zfdLayoutElement2004 box(2);
  entry.BindPart(zfdIndexedLayoutEntry::kBoxes, part);
  part.BindElement(0, box);
  EXPECT_EQ(box.GetExtentX(), 100);
  EXPECT_EQ(box.GetStyle(), 0xF0);  // the high nibble only
  zfdLayoutElement2000 place(2);
  entry.BindPart(zfdIndexedLayoutEntry::kBitmaps, part);
  part.BindElement(0, place);
  EXPECT_EQ(place.GetY(), 6);
  zfdWordTable fields;
  entry.BindPart(zfdIndexedLayoutEntry::kFields, fields);
  EXPECT_EQ(fields.GetCount(), 2);
  EXPECT_EQ(fields.GetAt(1), 2);
  zfdWord2007Table tableFields;
  entry.BindPart(zfdIndexedLayoutEntry::kTableFields, tableFields);
  EXPECT_EQ(tableFields.GetCount(), 1);

  // The texts of both groups in order, each with its rectangle.
  zfdLayoutTextReader reader(form, layout, 2);
  // StartTexts sets the reader to the texts of this record, and NextText then delivers them until
  // it returns false. That result alone does not tell the end from a failure, hence the look at
  // GetStatus after the loop.
  ASSERT_EQ(entry.StartTexts(reader), 0);
  zfdLayoutElement2009 rect;
  zfdLayoutText2010 text;
  std::vector<std::string> texts;
  std::vector<std::int32_t> tops;
  while (reader.NextText(rect, text)) {
    texts.emplace_back(text.GetText(), text.GetTextLength());
    tops.push_back(rect.GetY());
  }
  EXPECT_EQ(reader.GetStatus(), 0);
  EXPECT_EQ(texts, (std::vector<std::string>{"Hi", std::string("A\0\x09" "BC", 5), "Tax"}));
  EXPECT_EQ(tops, (std::vector<std::int32_t>{10, 30, 50}));
  (void)sections.Close();

  // A group of another block stops the reader with status 4.
  ASSERT_EQ(sections.Open(), 0);
  sections.GetRecord(2, entry);
  zfdLayoutTextReader other(form, layout, 2);
  EXPECT_EQ(entry.StartTexts(other), zbs::kNotSupported);
  EXPECT_FALSE(other.NextText(rect, text));
  (void)sections.Close();
  // Both readers are still alive here, one read to its end and one that failed to start, so this
  // shows that neither keeps a block locked until its destructor runs.
  for (std::uint16_t i = 0; i < form->GetHeldCount(); ++i) EXPECT_FALSE(form->GetHeld(i)->IsLocked());
}

TEST_F(PageLayout, PlacesAndBitmaps) {
  zfdLayoutBlock9110 tables(form, layout);
  ASSERT_EQ(tables.Open(), 0);
  zfdSortedEntry2008 place(2);
  tables.BindElement(0, place);
  EXPECT_EQ(place.GetGap(), 4);
  EXPECT_EQ(place.GetField(), 3);
  EXPECT_EQ(place.GetLastRow(), 5);
  EXPECT_TRUE(place.RunsDown());
  EXPECT_FALSE(place.IsScrolling());
  EXPECT_EQ(place.GetSection(), 2);
  zfdSortedEntry2008 key(2);
  // The search key needs nothing but its field number; Find then binds the matching element to
  // place. The index starts at 9 so that a 0 afterwards proves it was written.
  key.SetField(3);
  std::uint16_t index = 9;
  EXPECT_EQ(tables.Find(key, place, &index), 1);
  EXPECT_EQ(index, 0);
  (void)tables.Close();

  zfdLayoutBlock9110 narrow(form, zfdLayoutNumber(1));
  ASSERT_EQ(narrow.Open(), 0);
  zfdSortedEntry2008 small(1);
  narrow.BindElement(0, small);
  EXPECT_EQ(small.GetGap(), 5);
  EXPECT_EQ(small.GetField(), 9);
  (void)narrow.Close();

  zfdLayoutBlock9135 cells(form, layout);
  ASSERT_EQ(cells.Open(), 0);
  zfdSortedEntry2015 cell(2);
  cells.BindElement(0, cell);
  EXPECT_EQ(cell.GetBand(), 20);
  EXPECT_EQ(cell.GetKey(), 3);
  (void)cells.Close();

  zfdLayoutBlock9100 bitmaps(form, layout);
  ASSERT_EQ(bitmaps.Open(), 0);
  zfdLayoutElement2001 bitmap;
  bitmaps.GetRecord(0, bitmap);
  ASSERT_TRUE(bitmap.IsBound());
  EXPECT_EQ(bitmap.GetSize(), 18u);
  EXPECT_EQ(bitmap.GetWord(), 7);
  EXPECT_EQ(bitmap.GetWordsPerRow(), 2);
  // Two bytes past the start of the rows is the second word of the first row; just its highest bit
  // is set.
  EXPECT_EQ(zfdReadWord(bitmap.GetRows() + 2), 0x8000);
  (void)bitmaps.Close();
}

// --- drawing through the mapper ----------------------------------------------------------------

class RecordingDevice : public UnitPageDevice {
 public:
  struct Call {
    std::string what;
    zfdRect rect;
  };
  zbsStatus DrawLineKind0(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Note("line0", r); }
  zbsStatus DrawLineKind1(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Note("line1", r); }
  zbsStatus DrawLineKind2(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Note("line2", r); }
  zbsStatus DrawLineKind3(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Note("line3", r); }
  zbsStatus DrawBox(const zfdRect& r, std::uint8_t, std::uint8_t) override { return Note("box", r); }
  zbsStatus DrawBitmap(const zfdRect& r, const zfdBitmapDrawing&) override { return Note("bitmap", r); }
  zbsStatus DrawText(const zfdRect& r, const zfdTextDrawing&) override { return Note("text", r); }
  zbsStatus DrawField(const zfdRect& r, const zfdFieldDrawing&) override { return Note("field", r); }

  // The call is recorded before the answer is returned, so a drawing that reports a failure is
  // still listed.
  zbsStatus Note(const char* what, const zfdRect& rect) {
    calls.push_back({what, rect});
    return answer;
  }
  // Calls pile up until a test clears them, and ExpectCall wants exactly one, so the tests clear
  // the list between drawings.
  std::vector<Call> calls;
  // What every drawing call returns to the mapper; a test sets it to see how the mapper passes a
  // status on.
  zbsStatus answer = 0;
};

void ExpectCall(const RecordingDevice& device, const char* what, zfdRect rect) {
  // The count is asserted first because the lines below read calls[0]; a failure leaves this
  // helper but not the calling test.
  ASSERT_EQ(device.calls.size(), 1u) << what;
  EXPECT_EQ(device.calls[0].what, what);
  const zfdRect& r = device.calls[0].rect;
  EXPECT_EQ(r.left, rect.left) << what;
  EXPECT_EQ(r.top, rect.top) << what;
  EXPECT_EQ(r.right, rect.right) << what;
  EXPECT_EQ(r.bottom, rect.bottom) << what;
}

// Elements with two-byte coordinates made from words and bytes.
template <class Element>
Element Make(std::initializer_list<int> words, std::initializer_list<int> bytes, std::vector<std::uint8_t>* store) {
  // The element is bound to the bytes in the store, so the store has to outlive it, and another
  // Make on the same store ends the use of the earlier element.
  store->clear();
  // Words are stored low byte first, two bytes each, to match the coordinate width of 2 given to
  // the element below.
  for (int w : words) store->push_back(static_cast<std::uint8_t>(w)), store->push_back(static_cast<std::uint8_t>(w >> 8));
  for (int b : bytes) store->push_back(static_cast<std::uint8_t>(b));
  Element element(2);
  element.Bind(store->data(), store->data() + store->size());
  EXPECT_TRUE(element.IsBound());
  return element;
}

TEST(PageDrawing, LinesAreCentredAndCutToTheView) {
  std::vector<std::uint8_t> bytes;
  // Device at 200 per inch over a form of 100: scale 2, units 100 / 72.
  RecordingDevice device;
  ASSERT_EQ(device.SetDeviceResolution(200, 200), 0);
  // A vertical line at x 100 from y 50, 400 long, width code 3 (two points:
  // 2 device units thick), both ends adjusted.
  const auto line = Make<zfdLayoutElement2002>({100, 50, 400}, {0x03, 0x00, 0}, &bytes);
  ASSERT_EQ(device.GetLineWidth(3, 0), 2);
  // At scale 2, x 100 becomes 200 and the thickness of 2 spreads to 199..201. The ends at y 50 and
  // 450 become 100 and 900, and the adjustment moves each out by half the thickness, to 99 and
  // 901.
  ASSERT_EQ(device.MapLine(0, line), 0);
  ExpectCall(device, "line0", {199, 99, 201, 901});

  // Clipped to the view y 100..300: cut on both sides, no adjustment there.
  device.calls.clear();
  device.SetView(0, 100, 850, 200);
  device.SetClipping(true);
  // The first argument picks the drawing call, here DrawLineKind2. The view edges 100 and 300
  // become 200 and 600 on the device.
  ASSERT_EQ(device.MapLine(2, line, 0), 0);
  ExpectCall(device, "line2", {199, 200, 201, 600});

  // Moved down by a section offset of 40 and shifted by (5, -10).
  device.calls.clear();
  device.SetView(0, 0, 850, 1100);
  device.SetShift(5, -10);
  // Offset and shift are in form units and are added before scaling: x is (100 + 5) x 2 = 210, the
  // top (50 + 40 - 10) x 2 = 160 and the bottom 960, each then widened by 1. Clipping is still on,
  // but the larger view cuts nothing.
  ASSERT_EQ(device.MapLine(0, line, 40), 0);
  ExpectCall(device, "line0", {209, 159, 211, 961});

  // A line beside the view is left out.
  device.calls.clear();
  device.SetView(200, 0, 100, 1100);
  EXPECT_EQ(device.MapLine(0, line), 0);
  EXPECT_TRUE(device.calls.empty());

  // A horizontal line: thickness across y.
  device.calls.clear();
  device.SetClipping(false);
  device.SetShift(0, 0);
  const auto across = Make<zfdLayoutElement2002>({10, 60, 200}, {0x13, 0x88, 0}, &bytes);
  ASSERT_EQ(device.MapLine(1, across), 0);
  // Neither end is adjusted here, so x runs exactly from 10 x 2 = 20 to 210 x 2 = 420.
  ExpectCall(device, "line1", {20, 119, 420, 121});
  EXPECT_EQ(device.MapLine(4, across), zbs::kBadArgument);
}

TEST(PageDrawing, BoxesBitmapsTextsAndFields) {
  std::vector<std::uint8_t> bytes, more;
  RecordingDevice device;
  ASSERT_EQ(device.SetDeviceResolution(100, 100), 0);
  // Width code 5: 4 x 100 / 72 = 5 units thick; insets of 2 on the top and
  // left edges.
  const auto box = Make<zfdLayoutElement2004>({20, 30, 100, 50}, {0x30, 5}, &bytes);
  ASSERT_EQ(device.MapBox(box), 0);
  ExpectCall(device, "box", {22, 32, 120, 80});
  device.calls.clear();
  const auto thin = Make<zfdLayoutElement2004>({20, 30, 3, 50}, {0xA0, 5}, &bytes);
  EXPECT_EQ(device.MapBox(thin), 0);  // nothing left between the insets
  EXPECT_TRUE(device.calls.empty());

  std::vector<std::uint8_t> pixels = {0, 0, 17, 0, 3, 0};
  pixels.resize(18);
  zfdLayoutElement2001 bitmap;
  bitmap.Bind(pixels.data(), pixels.data() + pixels.size());
  const auto place = Make<zfdLayoutElement2000>({5, 6, 0}, {}, &more);
  ASSERT_EQ(device.MapBitmap(place, bitmap, 10), 0);
  // The scale is 1, so the section offset of 10 moves the top from 6 to 16, and the 17 by 3 pixels
  // give the right and bottom edges.
  ExpectCall(device, "bitmap", {5, 16, 22, 19});

  zfdTextDrawing text;
  zfdFieldDrawing field;
  field.text = "12";
  device.calls.clear();
  device.SetView(0, 0, 100, 100);
  device.SetClipping(true);
  device.WatchOverflow(true);
  EXPECT_EQ(device.MapBitmap(place, bitmap), 0);  // never drawn while clipping
  // The right edge of the view is exclusive: an origin at x 100 is outside a view 100 wide, while
  // 99 below is still inside.
  EXPECT_EQ(device.MapText({100, 10, 150, 20}, text), 0);  // origin outside the view
  EXPECT_TRUE(device.calls.empty());
  device.answer = zfd::kTextTooWide;
  EXPECT_EQ(device.MapText({99, 10, 300, 20}, text), zfd::kTextTooWide);  // the rectangle is not cut
  ExpectCall(device, "text", {99, 10, 300, 20});
  device.calls.clear();
  device.answer = 0;
  EXPECT_EQ(device.MapField({10, 10, 90, 20}, field), 0);
  EXPECT_FALSE(device.HasOverflow());
  // The field runs to x 900, past the view; it still returns 0, and the excess is reported through
  // HasOverflow alone.
  EXPECT_EQ(device.MapField({10, 90, 900, 99}, field), 0);
  EXPECT_TRUE(device.HasOverflow());
  // Cleared so that the last check shows that the same rectangle without text sets no overflow.
  device.ClearOverflow();
  field.text = nullptr;
  EXPECT_EQ(device.MapField({10, 90, 900, 99}, field), 0);
  EXPECT_FALSE(device.HasOverflow());

  device.calls.clear();
  // Clipping goes off first, since a line at y 100 would lie outside the view that is still set.
  device.SetClipping(false);
  ASSERT_EQ(device.MapDoubleLine(10, 100, 50, 4, 0x02), 0);
  ASSERT_EQ(device.calls.size(), 2u);
  // The second line lies the given distance of 4 below the first: 100 + 4 = 104 at scale 1.
  EXPECT_EQ(device.calls[1].rect.top, 104);
  EXPECT_EQ(device.calls[1].what, "line1");
}

}  // namespace
