// Text contexts on the fixed-metrics font: the screen context's height 16
// is an em of 12, so light characters advance 6 pixels and bold ones 7.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/wingdi/wgfont.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/status.h"
#include "toolkit/zwdFont.h"
#include "toolkit/zwdTextContext.h"

namespace {

// Keeps what it was asked to draw.
class Probe : public zwdScreenTextContext {
 public:
  using zwdScreenTextContext::zwdScreenTextContext;
  using zwdTextContext::SetCurrentDC;
  // Notes the key first and then lets the base draw, so a test can check which runs were drawn and
  // in what order, and still find their pixels on the surface.
  void DrawRun(HDC dc, const ztfTextRun& run) override {
    drawn.push_back(run.GetKey());
    zwdScreenTextContext::DrawRun(dc, run);
  }
  std::vector<std::int32_t> drawn;
};

class TextContextTest : public toolkittest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    UseTestStrings();
    // The tests below expect exact widths and counts, such as 35 for five bold characters, and
    // these follow from this backend's fixed advances.
    UseFonts(wgFixedFontBackend());
  }
};

TEST_F(TextContextTest, RunsPickTheirFontsByBoldItalicAndLink) {
  zbsStatus status = 0;
  Probe context(&status, 110);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(context.GetFaceName(), "Arial");
  EXPECT_EQ(context.GetFontHeight(), 16);
  zwdLogFont normal;
  ASSERT_TRUE(GetLogFont(context.GetFont(zwdTextContext::kNormal), &normal));
  EXPECT_EQ(normal.lfWeight, FW_EXTRALIGHT);
  EXPECT_EQ(normal.lfHeight, 16);
  EXPECT_EQ(normal.lfPitchAndFamily, 0x22);
  EXPECT_EQ(normal.lfQuality, PROOF_QUALITY);
  EXPECT_STREQ(normal.lfFaceName, "Arial");

  zbsString text(&status, "Refund");
  ztfTextTargetLink link(&context, 0);
  struct Case {
    std::uint8_t flags;
    bool linked;
    zwdTextContext::FontKind font;
  };
  // A link underlines a run only when it has neither style bit. With kStyle1 or kStyle2 set, the
  // linked run gets the same bold or italic font as an unlinked one.
  const Case cases[] = {
      {0, false, zwdTextContext::kNormal},
      {ztfTextRun::kStyle1, false, zwdTextContext::kBold},
      {ztfTextRun::kStyle2, false, zwdTextContext::kItalic},
      {ztfTextRun::kStyle1 | ztfTextRun::kStyle2, false, zwdTextContext::kBoldItalic},
      {0, true, zwdTextContext::kUnderlined},
      {ztfTextRun::kStyle1, true, zwdTextContext::kBold},
      {ztfTextRun::kStyle2, true, zwdTextContext::kItalic},
  };
  for (const Case& c : cases) {
    ztfTextRun run(&text, c.linked ? &link : nullptr, 0, 6, c.flags);
    context.SelectRunFont(run);
    // Compares handles, so the run must select the very font that GetFont returns for that kind,
    // not one that merely looks like it.
    EXPECT_EQ(context.GetSelectedFont(), context.GetFont(c.font)) << int(c.flags) << c.linked;
  }
  zwdLogFont underlined, boldItalic;
  ASSERT_TRUE(GetLogFont(context.GetFont(zwdTextContext::kUnderlined), &underlined));
  ASSERT_TRUE(GetLogFont(context.GetFont(zwdTextContext::kBoldItalic), &boldItalic));
  EXPECT_TRUE(underlined.lfUnderline);
  EXPECT_EQ(boldItalic.lfWeight, FW_BOLD);
  EXPECT_TRUE(boldItalic.lfItalic);
}

TEST_F(TextContextTest, FitCharsCountsThePrefixNotWiderThanTheWidth) {
  zbsStatus status = 0;
  Probe context(&status, 110);
  HDC screen = ::GetDC(nullptr);
  context.SetCurrentDC(screen);
  zbsString text(&status, "Hello world");
  ztfTextRun run(&text, nullptr, 0, 11);
  struct Case {
    int width, count;
  };
  // Light characters are 6 wide, so 30 holds exactly five. 31 leaves one pixel over, while at 29
  // the fifth character would end one pixel too far and the count drops to 4. The same edge shows
  // at 66 and 65 for the whole text, and at 6 and 5 for the first character.
  for (const Case& c : {Case{30, 5}, Case{31, 5}, Case{29, 4}, Case{66, 11}, Case{65, 10}, Case{6, 1}, Case{5, 0}}) {
    std::uint16_t count = 0;
    context.FitChars(run, c.width, &count);
    EXPECT_EQ(count, c.count) << c.width;
  }
  std::int32_t width = 0, ascent = 0, height = 0;
  // The run's bold style counts in measuring: five characters of 7 give 35, where light ones would
  // give 30.
  context.MeasureRun(ztfTextRun(&text, nullptr, 0, 5, ztfTextRun::kStyle1), &width, &ascent, &height);
  EXPECT_EQ(width, 35);
  EXPECT_EQ(height, 15);
  EXPECT_EQ(ascent, 12 + 1);
  std::uint16_t none = 0;
  // An empty run gives 0xFFFF, not 0, even with room to spare, so a caller must tell this value
  // from a real count.
  context.FitChars(ztfTextRun(&text, nullptr, 0, 0), 100, &none);
  EXPECT_EQ(none, 0xFFFF);
  // Lets go of the DC before it is released, so that the context does not keep a handle that is no
  // longer valid.
  context.SetCurrentDC(nullptr);
  ::ReleaseDC(nullptr, screen);
}

TEST_F(TextContextTest, DrawRunsStopsAtTheLastLineOfTheText) {
  zbsStatus status = 0;
  Probe context(&status, 110);
  auto list = std::make_unique<ztfObjectList>();
  auto item = std::make_unique<ztfTextItem>();
  ASSERT_EQ(item->SetText(zbsString(&status, "one two three four five six")), 0);
  list->Add(&status, std::move(item));
  // The list is moved in, so the test no longer owns it or its item and reaches the text only
  // through the context from here on.
  context.SetSource(&status, std::move(list));
  // The text is 27 characters, or 162 pixels in the light font, so a width of 60 breaks it into at
  // least three lines.
  context.SetWidth(&status, 60);
  ASSERT_EQ(status, 0);
  ASSERT_GT(context.GetRunCount(), 2);
  std::int32_t height = context.GetLineCount();
  ASSERT_GT(height, 0);
  toolkittest::Surface surface(200, 200);
  // 100000 lies far below the text, so the drawing has to end by itself at the last run.
  context.DrawRuns(surface.dc, 0, 100000, 0, 60, RGB(0, 0, 255));
  EXPECT_EQ(static_cast<int>(context.drawn.size()), context.GetRunCount());
  // From the second line on, past the end of the text.
  const ztfTextRun* second = context.GetRun(1);
  context.drawn.clear();
  // Starting at the second run's own top leaves out just the run above it: one key fewer, and the
  // second run's key comes first.
  context.DrawRuns(surface.dc, second->GetY(), 100000, 0, 60, RGB(0, 0, 255));
  EXPECT_EQ(static_cast<int>(context.drawn.size()), context.GetRunCount() - 1);
  EXPECT_EQ(context.drawn.front(), second->GetKey());
  POINT at = context.GetLinePosition(0);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  // The first run's text was drawn with its own length at its place.
  EXPECT_EQ(wgGetBitmapPixel(surface.bitmap.GetSafeHandle(), 1, 8), 0x000000u);

  // A run longer than 256 characters is drawn whole.
  zbsString longText(&status, std::string(300, 'x').c_str());
  ztfTextRun run(&longText, nullptr, 0, 300);
  // This run was not laid out by the context, so its rectangle is set by hand: 300 characters of 6
  // pixels are 1800 wide.
  run.SetRect(0, 0, 1800, 15);
  toolkittest::Surface wide(1810, 20);
  SelectObject(wide.dc, context.GetFont(zwdTextContext::kNormal));
  // The qualified name calls the base directly, past the override that records keys.
  context.zwdScreenTextContext::DrawRun(wide.dc, run);
  // 290 * 6 + 2 is 1742, inside character 290 and well past 1536, where the first 256 characters
  // end.
  EXPECT_EQ(wgGetBitmapPixel(wide.bitmap.GetSafeHandle(), 290 * 6 + 2, 8), 0x000000u);
}

TEST_F(TextContextTest, APrinterAt600DotsAnInchGivesHeight100) {
  DEVMODE dm;
  // The driver heeds dmPrintQuality only when its bit is set in dmFields.
  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = 600;
  // An information context is enough for choosing and measuring fonts but cannot be drawn on. It
  // is still freed with DeleteDC.
  HDC printer = CreateIC(wsPdfDriverName, wsPdfPrinterName, nullptr, &dm);
  ASSERT_NE(printer, nullptr);
  zbsStatus status = 0;
  zwdDCTextContext context(&status, printer);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(context.GetFontHeight(), 100);
  EXPECT_FALSE(context.GetFaceName().empty());
  EXPECT_LE(context.GetFaceName().size(), 19u);
  zwdLogFont bold;
  ASSERT_TRUE(GetLogFont(context.GetFont(zwdTextContext::kBold), &bold));
  EXPECT_EQ(bold.lfHeight, 100);
  DeleteDC(printer);

  zbsStatus later = 0;
  // A null DC is not an error: the status stays 0, but there are no fonts, so users of GetFont
  // must be ready for null.
  zwdDCTextContext none(&later, nullptr);
  EXPECT_EQ(later, 0);
  EXPECT_EQ(none.GetFont(zwdTextContext::kNormal), nullptr);
}

}  // namespace
