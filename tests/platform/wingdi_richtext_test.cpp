// Rich text: hit tests, selection, find and range rectangles over a laid-out
// document; pictures only through the owner's callback; drawing through the
// DC's text steps (a printer page keeps the words).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wgrichtext.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "tests/support/tempdir.h"

namespace {

// The plain text starts "Wages\nReport your", so the heading covers positions 0 to 5, the line
// break sits at 5 and "Report" begins at 6. Several checks below use these numbers directly, and
// others count on one link, one class span and five blocks, so a change to this markup means going
// through them again.
constexpr char kTopic[] =
    "<h1>Wages</h1>"
    "<p>Report your wages on line 7. <a href=\"#pub_tips\">Tips</a> count as wages too.</p>"
    "<ul><li>first item</li><li>second item</li></ul>"
    "<p><span class=\"MediaStyle8\">marked words</span> end here.</p>";

// A document that frees itself.
struct Doc {
  // The handle belongs to this object alone, so a Doc is kept as a local and not copied.
  explicit Doc(const char* html, wgRichPictureFn pictures = {}) : h(wgCreateRichText(html, std::move(pictures))) {}
  ~Doc() { wgDestroyRichText(h); }
  HRICHTEXT h;
};

// A white memory canvas.
struct Canvas {
  // The bitmap that comes with the DC is kept in old for the destructor. The white fill gives a
  // known ground, so other colours counted later come from drawing.
  Canvas(int w, int h) : dc(CreateCompatibleDC(nullptr)), bitmap(CreateBitmap(w, h, 1, 32, nullptr)) {
    old = SelectObject(dc, bitmap);
    RECT rc{0, 0, w, h};
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Counts exact matches, so a pixel blended at a glyph's edge does not count. Right and bottom
  // are exclusive, as usual for a RECT, and an empty rectangle gives 0.
  int Count(COLORREF colour, const RECT& in) const {
    int n = 0;
    for (int y = in.top; y < in.bottom; ++y)
      for (int x = in.left; x < in.right; ++x) n += wgGetBitmapPixel(bitmap, x, y) == colour;
    return n;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// Gives the first match from the start of the document, or -1. Since case is ignored, "wages"
// gives 0, the heading, and not the word in the paragraph.
int PositionOf(HRICHTEXT h, const std::string& word) {
  int start = -1, end = -1;
  return wgRichTextFind(h, word, 0, &start, &end) ? start : -1;
}

TEST(RichText, HitTestsFindsAndMeasuresRanges) {
  Doc doc(kTopic);
  ASSERT_NE(doc.h, nullptr);
  ASSERT_TRUE(wgRichTextLayout(doc.h, 400, 100));
  std::string plain;
  ASSERT_TRUE(wgRichTextPlainText(doc.h, &plain));
  EXPECT_EQ(plain.substr(0, 6), "Wages\n");

  // Whole words only, case ignored, from a position on.
  int s = 0, e = 0;
  ASSERT_TRUE(wgRichTextFind(doc.h, "wages", 0, &s, &e));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 5);
  // Starting at 1 lies inside the heading's word, which therefore no longer matches, and the
  // search goes on to the paragraph.
  ASSERT_TRUE(wgRichTextFind(doc.h, "WAGES", 1, &s, &e));
  EXPECT_EQ(plain.substr(static_cast<std::size_t>(s), 5), "wages");
  EXPECT_FALSE(wgRichTextFind(doc.h, "wag", 0, &s, &e));
  EXPECT_FALSE(wgRichTextFind(doc.h, "nowhere", 0, &s, &e));

  // The rectangles of a range: one a line, the later line lower.
  int line7 = PositionOf(doc.h, "line");
  std::vector<RECT> rects;
  // The end of a range is exclusive: four characters from the start of "line" cover just that
  // word.
  ASSERT_TRUE(wgRichTextRangeRects(doc.h, line7, line7 + 4, &rects));
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_GT(rects[0].right, rects[0].left);
  std::vector<RECT> heading;
  ASSERT_TRUE(wgRichTextRangeRects(doc.h, 0, 5, &heading));
  ASSERT_EQ(heading.size(), 1u);
  EXPECT_LT(heading[0].bottom, rects[0].bottom);
  // The heading is larger than the body.
  EXPECT_GT(heading[0].bottom - heading[0].top, rects[0].bottom - rects[0].top);
  ASSERT_TRUE(wgRichTextRangeRects(doc.h, 0, wgRichTextLength(doc.h), &rects));
  // Heading, paragraph, two list items and closing paragraph take at least one line each. Wrapping
  // may add more, hence no exact count.
  EXPECT_GE(rects.size(), 5u);

  // Over a character, over the link, past the end of a line.
  wgRichHit hit;
  // Two pixels in from the left edge and at half height, so the point falls within the first
  // character and not on its border.
  POINT inWord{(rects[0].left + 2), (rects[0].top + rects[0].bottom) / 2};
  ASSERT_TRUE(wgRichTextHitTest(doc.h, inWord, &hit));
  EXPECT_TRUE(hit.overText);
  // The anchor is an index into the list from wgRichTextAnchors, with -1 for no link. The link
  // further down therefore reports 0.
  EXPECT_EQ(hit.anchor, -1);
  std::vector<wgRichAnchor> anchors;
  ASSERT_TRUE(wgRichTextAnchors(doc.h, &anchors));
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_EQ(anchors[0].href, "#pub_tips");
  EXPECT_EQ(anchors[0].end - anchors[0].start, 4);
  std::vector<RECT> link;
  ASSERT_TRUE(wgRichTextRangeRects(doc.h, anchors[0].start, anchors[0].end, &link));
  ASSERT_EQ(link.size(), 1u);
  POINT onLink{(link[0].left + link[0].right) / 2, (link[0].top + link[0].bottom) / 2};
  ASSERT_TRUE(wgRichTextHitTest(doc.h, onLink, &hit));
  EXPECT_TRUE(hit.overText);
  EXPECT_EQ(hit.anchor, 0);
  // 390 is still inside the layout width of 400 but right of the short heading. The position
  // returned is then the end of that line, 5, just before the line break.
  POINT pastLine{390, (heading[0].top + heading[0].bottom) / 2};
  ASSERT_TRUE(wgRichTextHitTest(doc.h, pastLine, &hit));
  EXPECT_FALSE(hit.overText);
  EXPECT_EQ(hit.position, 5);

  // The line at a height, and back.
  int position = -1, top = -1;
  // Asked one pixel below the line's top, it must return the top itself, not the height passed in.
  ASSERT_TRUE(wgRichTextLineAt(doc.h, rects[0].top + 1, &position, &top));
  EXPECT_EQ(top, rects[0].top);
  int again = -1;
  ASSERT_TRUE(wgRichTextLineTop(doc.h, position, &again));
  EXPECT_EQ(again, top);
  EXPECT_EQ(wgRichTextLength(nullptr), 0);
  // A zero width and a zoom of 5 are both refused.
  EXPECT_FALSE(wgRichTextLayout(doc.h, 0, 100));
  EXPECT_FALSE(wgRichTextLayout(doc.h, 400, 5));
}

TEST(RichText, SelectsByWordAndKeysAndGivesTheText) {
  Doc doc(kTopic);
  ASSERT_TRUE(wgRichTextLayout(doc.h, 400, 100));
  int report = PositionOf(doc.h, "Report");
  ASSERT_TRUE(wgRichTextSelectWord(doc.h, report + 2));
  std::string text;
  ASSERT_TRUE(wgRichTextSelectedText(doc.h, &text));
  EXPECT_EQ(text, "Report");
  // Extending by words and a character, then across the paragraph end.
  ASSERT_TRUE(wgRichTextMoveSelection(doc.h, wgRichMove::WordRight, true));
  ASSERT_TRUE(wgRichTextMoveSelection(doc.h, wgRichMove::WordRight, true));
  ASSERT_TRUE(wgRichTextSelectedText(doc.h, &text));
  // The selection was 6 to 12. Two word steps carry its end to 18, the start of "wages", so the
  // space after "your" is included.
  EXPECT_EQ(text, "Report your ");
  // Positions 3 and 4 give "es", 5 the line break and 6 the "R"; 7 is exclusive.
  ASSERT_TRUE(wgRichTextSetSelection(doc.h, 3, 7));
  ASSERT_TRUE(wgRichTextSelectedText(doc.h, &text));
  EXPECT_EQ(text, "es\nR");
  // Without extend a selection collapses to the key's side.
  ASSERT_TRUE(wgRichTextMoveSelection(doc.h, wgRichMove::Left, false));
  int a = -1, b = -1;
  ASSERT_TRUE(wgRichTextGetSelection(doc.h, &a, &b));
  // The caret lands on the old start, 3, and does not step on to 2.
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 3);
  // End goes to the end of the document, not of the line, while the other end of the selection
  // stays at 3.
  ASSERT_TRUE(wgRichTextMoveSelection(doc.h, wgRichMove::End, true));
  ASSERT_TRUE(wgRichTextGetSelection(doc.h, &a, &b));
  EXPECT_EQ(b, wgRichTextLength(doc.h));
  // A place between words selects nothing; positions are clamped.
  ASSERT_TRUE(wgRichTextSelectWord(doc.h, report - 1));
  // report - 1 is 5, the line break after the heading. The call still succeeds and leaves an empty
  // selection.
  ASSERT_TRUE(wgRichTextSelectedText(doc.h, &text));
  EXPECT_EQ(text, "");
  ASSERT_TRUE(wgRichTextSetSelection(doc.h, -5, 1 << 30));
  ASSERT_TRUE(wgRichTextGetSelection(doc.h, &a, &b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, wgRichTextLength(doc.h));
}

TEST(RichText, ZoomScalesTheFontsAndKeepsTheText) {
  Doc doc(kTopic);
  ASSERT_TRUE(wgRichTextLayout(doc.h, 300, 100));
  SIZE normal{}, large{};
  ASSERT_TRUE(wgRichTextSize(doc.h, &normal));
  ASSERT_TRUE(wgRichTextSetSelection(doc.h, 2, 4));
  ASSERT_TRUE(wgRichTextLayout(doc.h, 300, 128));
  ASSERT_TRUE(wgRichTextSize(doc.h, &large));
  // Multiplying before dividing keeps the integer sum exact enough: a height of 200 has to grow
  // beyond 220.
  EXPECT_GT(large.cy, normal.cy * 11 / 10);
  int a = 0, b = 0;
  // The selection is held as character positions, so a new layout must leave it alone.
  ASSERT_TRUE(wgRichTextGetSelection(doc.h, &a, &b));
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 4);
}

TEST(RichText, DrawsClassColoursHighlightsAndSelection) {
  // The backend stays set until it is put back with nullptr at the end. The inner block makes sure
  // the document and canvases are gone by then.
  wgSetFontBackend(wgFixedFontBackend());
  {
    Doc doc(kTopic);
    ASSERT_TRUE(wgRichTextLayout(doc.h, 400, 100));
    SIZE size{};
    ASSERT_TRUE(wgRichTextSize(doc.h, &size));
    const RECT all{0, 0, 400, size.cy};
    Canvas plain(400, size.cy);
    ASSERT_TRUE(wgRichTextDraw(doc.h, plain.dc, 0, 0, nullptr));
    EXPECT_GT(plain.Count(RGB(0, 0, 0), all), 100);
    // No red before the class colour is set, so red found afterwards comes from it.
    EXPECT_EQ(plain.Count(RGB(255, 0, 0), all), 0);

    // The class span in red through the style sheet.
    ASSERT_TRUE(wgRichTextSetClassColour(doc.h, "MediaStyle8", RGB(255, 0, 0)));
    // A brace in the name would close the style rule early, so such a name is refused.
    EXPECT_FALSE(wgRichTextSetClassColour(doc.h, "bad}name", RGB(255, 0, 0)));
    int marked = PositionOf(doc.h, "marked");
    std::vector<RECT> rects;
    // "marked words" is 6 + 1 + 5 = 12 characters.
    ASSERT_TRUE(wgRichTextRangeRects(doc.h, marked, marked + 12, &rects));
    ASSERT_EQ(rects.size(), 1u);
    Canvas styled(400, size.cy);
    ASSERT_TRUE(wgRichTextDraw(doc.h, styled.dc, 0, 0, nullptr));
    EXPECT_GT(styled.Count(RGB(255, 0, 0), rects[0]), 20);

    // A highlight's fill under its text; the selection in the system colours.
    int wages = PositionOf(doc.h, "wages");
    // wages is 0 here, so it is the heading that gets the highlight.
    ASSERT_TRUE(wgRichTextSetHighlights(doc.h, {{wages, wages + 5}}, RGB(0, 0, 255), RGB(255, 255, 255)));
    ASSERT_TRUE(wgRichTextSetSelection(doc.h, marked, marked + 6));
    Canvas lit(400, size.cy);
    ASSERT_TRUE(wgRichTextDraw(doc.h, lit.dc, 0, 0, nullptr));
    std::vector<RECT> hit, sel;
    ASSERT_TRUE(wgRichTextRangeRects(doc.h, wages, wages + 5, &hit));
    ASSERT_TRUE(wgRichTextRangeRects(doc.h, marked, marked + 6, &sel));
    ASSERT_EQ(hit.size(), 1u);
    const int area = (hit[0].right - hit[0].left) * (hit[0].bottom - hit[0].top);
    // The glyphs cover part of the fill, so a third of the area is asked for and not the whole.
    EXPECT_GT(lit.Count(RGB(0, 0, 255), hit[0]), area / 3);
    EXPECT_GT(lit.Count(RGB(255, 255, 255), hit[0]), 0);
    EXPECT_GT(lit.Count(GetSysColor(COLOR_HIGHLIGHT), sel[0]), 0);

    // One ink for all the text, links and class spans too.
    ASSERT_TRUE(wgRichTextSetHighlights(doc.h, {}, 0, 0));
    ASSERT_TRUE(wgRichTextSetSelection(doc.h, 0, 0));
    ASSERT_TRUE(wgRichTextSetInk(doc.h, RGB(0, 128, 0)));
    Canvas inked(400, size.cy);
    ASSERT_TRUE(wgRichTextDraw(doc.h, inked.dc, 0, 0, nullptr));
    EXPECT_EQ(inked.Count(RGB(255, 0, 0), all), 0);
    EXPECT_EQ(inked.Count(RGB(0, 0, 0), all), 0);
    EXPECT_GT(inked.Count(RGB(0, 128, 0), rects[0]), 20);
    // CLR_INVALID takes the ink off again. With green text the check for black pixels below would
    // pass whatever was drawn.
    ASSERT_TRUE(wgRichTextSetInk(doc.h, CLR_INVALID));

    // Only the lines meeting the area are drawn.
    Canvas part(400, size.cy);
    // Two pixels of height meet the heading's line but not the last paragraph, whose "end here."
    // would otherwise leave black pixels in the strip counted.
    RECT top{0, 0, 400, 2};
    ASSERT_TRUE(wgRichTextDraw(doc.h, part.dc, 0, 0, &top));
    EXPECT_EQ(part.Count(RGB(0, 0, 0), RECT{0, rects[0].top, 400, rects[0].bottom}), 0);
  }
  wgSetFontBackend(nullptr);
}

// A picture is asked of the owner by plain name only; a path, "../" or an
// address loads nothing, even when a file is there.
TEST(RichText, LoadsPicturesOnlyByPlainNameFromItsOwner) {
  testsupport::TempDir dir;
  Canvas red(24, 24);
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  RECT rc{0, 0, 24, 24};
  FillRect(red.dc, &rc, brush);
  DeleteObject(brush);
  const std::string file = dir.path() + "/red.png";
  ASSERT_TRUE(wgSaveBitmapPng(red.bitmap, file.c_str()));
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::set<std::string> asked;
  // Answers any name with the red picture, so a name that wrongly got through would show both in
  // asked and as red pixels. It captures by reference, so asked and png must outlive the
  // documents.
  auto pictures = [&](const std::string& name, std::string* bytes) {
    asked.insert(name);
    *bytes = png;
    return true;
  };
  const std::vector<std::string> outside = {file, "../red.png", "file://" + file, "file:red.png",
                                            "http://example.com/red.png", "sub/red.png"};
  for (const std::string& src : outside) {
    // Tries both routes to a picture, the img tag and a style's background image.
    std::string html = "<p>x<img src=\"" + src + "\">y</p><p style=\"background-image: url(" + src + ")\">z</p>";
    Doc doc(html.c_str(), pictures);
    ASSERT_TRUE(wgRichTextLayout(doc.h, 200, 100));
    Canvas canvas(200, 60);
    ASSERT_TRUE(wgRichTextDraw(doc.h, canvas.dc, 0, 0, nullptr));
    EXPECT_EQ(canvas.Count(RGB(255, 0, 0), RECT{0, 0, 200, 60}), 0) << src;
  }
  EXPECT_TRUE(asked.empty());

  Doc own("<p>x<img src=\"red.png\">y</p>", pictures);
  ASSERT_TRUE(wgRichTextLayout(own.h, 200, 100));
  Canvas canvas(200, 60);
  ASSERT_TRUE(wgRichTextDraw(own.h, canvas.dc, 0, 0, nullptr));
  // Exactly 24 * 24 = 576 pixels: at zoom 100 the picture is neither scaled nor clipped.
  EXPECT_EQ(canvas.Count(RGB(255, 0, 0), RECT{0, 0, 200, 60}), 24 * 24);
  EXPECT_EQ(asked, std::set<std::string>{"red.png"});
}

class RichTextPrinter : public wtWindowTest {
 protected:
  void TearDown() override {
    wtWindowTest::TearDown();
    wsResetServices();
  }
  // Destroyed after TearDown has run, so the directory still exists while the services are reset.
  testsupport::TempDir dir;
};

TEST_F(RichTextPrinter, APrintedDocumentKeepsItsWordsAsText) {
  wsSetPrintDirectory(dir.path());
  DEVMODE dm;
  // dmFields tells the driver which members hold values; here just the print quality, 300 dots an
  // inch.
  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = 300;
  HDC dc = CreateDC(wsPdfDriverName, wsPdfPrinterName, "PDF:", &dm);
  ASSERT_NE(dc, nullptr);
  wgRichTextFonts fonts;
  fonts.em = 40;
  // Doc takes no fonts, so this handle is made directly and destroyed by hand at the end.
  HRICHTEXT doc = wgCreateRichText(kTopic, {}, fonts);
  ASSERT_TRUE(wgRichTextLayout(doc, 2000, 100));
  ASSERT_TRUE(wgRichTextSetHighlights(doc, {{0, 5}}, RGB(255, 255, 0), RGB(0, 0, 0)));
  DOCINFO info;
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_EQ(StartPage(dc), 1);
  ASSERT_TRUE(wgRichTextDraw(doc, dc, 100, 100, nullptr));
  ASSERT_EQ(EndPage(dc), 1);
  wsPageRecord page;
  ASSERT_TRUE(wsGetPageRecord(dc, 0, &page));
  EXPECT_FALSE(page.picture);
  std::u32string all;
  int fills = 0;
  for (const wsPageOp& op : page.ops) {
    // The bar marks where a text step ends. "Wages|" is found only if a step ends with that word,
    // and the sentence below only if it went out in one step, up to the link.
    if (op.step.kind == wgDrawStep::Kind::Text) all += op.step.text + U"|";
    // The step's colour has red in the high byte: yellow is 0xFFFF00 here, while RGB(255, 255, 0)
    // as a COLORREF is 0x00FFFF.
    if (op.step.kind == wgDrawStep::Kind::Fill && op.step.colour == 0xFFFF00) ++fills;
  }
  EXPECT_NE(all.find(U"Wages|"), std::u32string::npos);
  EXPECT_NE(all.find(U"Report your wages on line 7. "), std::u32string::npos);
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(EndDoc(dc), 1);
  wgDestroyRichText(doc);
  DeleteDC(dc);
}

}  // namespace
