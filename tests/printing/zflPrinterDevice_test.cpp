// The printer output device, checked over the printer's page record: bands,
// rules and fills, fonts and their squeeze steps, dot leaders, the colour
// table, field texts and buttons.
#include "printing/device/zflPrinterDevice.h"

#include <numeric>

#include "printing/device/zflPrinterDC.h"
#include "tests/support/printer_fixture.h"

namespace {

class Device : public PrinterTest {
 protected:
  // A printer DC at 72 dots per inch (one dot a point) with the switches given.
  std::unique_ptr<zflPrinterDC> MakePrinter(const std::string& section = "", short dpi = 72) {
    auto dc = std::make_unique<zflPrinterDC>(ProgramIni(section).c_str());
    HGLOBAL dm = GlobalAlloc(GHND, sizeof(DEVMODE));
    DEVMODE mode;
    mode.dmFields = DM_ORIENTATION | DM_PRINTQUALITY;
    mode.dmPrintQuality = dpi;
    std::memcpy(GlobalLock(dm), &mode, sizeof mode);
    GlobalUnlock(dm);
    EXPECT_EQ(dc->CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", dm), 1);
    GlobalFree(dm);
    return dc;
  }
  void StartPage(zflPrinterDevice& device) {
    ASSERT_EQ(device.StartDoc("Device test"), zbs::kOk);
    ASSERT_EQ(device.StartPage(), zbs::kOk);
  }
  wsPageRecord Page(const zflPrinterDevice& device, int page = 0) {
    wsPageRecord record;
    EXPECT_TRUE(wsGetPageRecord(device.GetDC(), page, &record));
    return record;
  }
  static std::vector<const wsPageOp*> Ops(const wsPageRecord& page, wgDrawStep::Kind kind) {
    std::vector<const wsPageOp*> ops;
    for (const wsPageOp& op : page.ops)
      if (op.step.kind == kind) ops.push_back(&op);
    return ops;
  }
  static int Width(const wgDrawStep& text) { return std::accumulate(text.advances.begin(), text.advances.end(), 0); }
};

TEST_F(Device, ThePdfPrinterGivesOneBandPerPageAndABandingProfileItsStripes) {
  struct Case {
    const char* profile;
    const char* print;
    std::vector<int> tops;  // of the bands given before done
  };
  const Case cases[] = {
      {"", "", {0}},
      {"[Calvarin PDF]\nBands=3\n", "", {0, 264, 528}},
      {"[Calvarin PDF]\nBands=3\n", "Band=0\n", {0}},  // Band off never bands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + c.print);
    Profile(c.profile);
    auto printer = MakePrinter(c.print);
    zflPrinterDevice device;
    device.UsePrinterDC(printer.get());
    StartPage(device);
    std::vector<int> tops;
    for (int i = 0; i < 10; ++i) {
      std::int32_t l, t, r, b;
      int done = 0;
      ASSERT_EQ(device.NextBand(&l, &t, &r, &b, &done), zbs::kOk);
      if (done) break;
      tops.push_back(t);
      EXPECT_EQ(r, 612);
    }
    EXPECT_EQ(tops, c.tops);
    EXPECT_EQ(device.IsBanding(), c.tops.size() > 1);
    ASSERT_EQ(device.EndPage(), zbs::kOk);
    ASSERT_EQ(device.EndDoc(), zbs::kOk);
  }
}

TEST_F(Device, GreyRulesUseThePatternEscapeOnlyOnABandingPrinterThatHasIt) {
  struct Case {
    const char* profile;
    const char* print;
    int greyEscape;  // the escape that drew the grey rule
  };
  const Case cases[] = {
      {"[Calvarin PDF]\nBands=2\n", "", DRAWPATTERNRECT},
      {"[Calvarin PDF]\nBands=2\nPatternRects=0\n", "", 0},
      {"[Calvarin PDF]\nBands=2\n", "Patt=0\n", 0},
      {"[Calvarin PDF]\nBands=2\n", "Band=0\n", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + c.print);
    Profile(c.profile);
    auto printer = MakePrinter(c.print);
    zflPrinterDevice device;
    device.UsePrinterDC(printer.get());
    StartPage(device);
    ASSERT_EQ(device.DrawHorizontalRule(10, 20, 100, 3, 0, 3), zbs::kOk);   // grey 128
    ASSERT_EQ(device.DrawVerticalRule(10, 20, 100, 3, 0, 24), zbs::kOk);    // red
    ASSERT_EQ(device.FillPatternRect(200, 200, 30, 40, 6), zbs::kOk);       // grey 204
    wsPageRecord page = Page(device);
    auto fills = Ops(page, wgDrawStep::Kind::Fill);
    ASSERT_EQ(fills.size(), 3u);
    const std::int32_t thick = device.GetLineWidth(3, 1);
    EXPECT_EQ(fills[0]->step.rect.right - fills[0]->step.rect.left, 100 + thick);
    EXPECT_EQ(fills[0]->step.rect.bottom - fills[0]->step.rect.top, thick);
    EXPECT_EQ(fills[0]->escape, c.greyEscape);
    EXPECT_EQ(fills[0]->step.colour, c.greyEscape ? 0x838383u : 0x808080u);  // the escape paints a 49 % grey
    EXPECT_EQ(fills[1]->escape, 0);                                          // colours go through PatBlt
    EXPECT_EQ(fills[1]->step.colour, 0xFF0000u);
    EXPECT_EQ(fills[2]->escape, c.greyEscape);
    ASSERT_EQ(device.EndDoc(), zbs::kOk);
  }
}

TEST_F(Device, TheColourTableAndTheShadeRule) {
  struct Case {
    unsigned index;
    COLORREF colour;
    bool grey;
    int shade;
  };
  const Case cases[] = {
      {0, RGB(0, 0, 0), true, 100},         {1, RGB(255, 255, 255), true, 0}, {2, RGB(76, 76, 76), true, 70},
      {3, RGB(128, 128, 128), true, 49},    {8, RGB(242, 242, 242), true, 5}, {9, RGB(0, 128, 0), false, 100},
      {21, RGB(228, 91, 33), false, 10},    {35, RGB(0, 0, 255), false, 100}, {37, RGB(0, 0, 0), true, 100},
      {38, RGB(0, 0, 0), true, 100},        {1000, RGB(0, 0, 0), true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(zflColour(c.index), c.colour);
    EXPECT_EQ(zflIsGrey(c.colour), c.grey);
    EXPECT_EQ(zflShadePercent(c.colour), c.shade);
  }
}

TEST_F(Device, FormFontsFollowTheStyleTable) {
  auto printer = MakePrinter("", 72);
  zflPrinterDevice device;
  device.UsePrinterDC(printer.get());
  struct Case {
    std::uint16_t style;
    LONG height, weight;
    BYTE italic;
    const char* face;
    const char* name;
  };
  const Case cases[] = {
      {0, -6, 399, 0, "Parvane", "Parvane"},
      {11, -18, 699, 0, "Parvane", "Parvane Bold"},
      {14, -10, 399, 1, "Parvane", "Parvane Italic"},
      {23, -18, 699, 1, "Parvane", "Parvane Bold Italic"},
      {26, -10, 399, 0, "Parvane Condensed", "Parvane Condensed"},
      {41, -18, 399, 1, "Parvane Condensed", "Parvane Condensed Italic"},
      {43, -10, 399, 0, "Parvane Pi", "Parvane Pi"},  // the check glyphs
      {48, -10, 399, 0, "Parvane Mono", "Parvane Mono"},
      {50, -12, 399, 0, "OCR-A", "OCR-A"},
      {52, -9, 699, 0, "Parvane", "Parvane Bold"},
      {57, -9, 699, 1, "Parvane Condensed", "Parvane Condensed Bold Italic"},
      {58, -10, 399, 0, "OCR-A", "OCR-A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    LOGFONT lf;
    ASSERT_TRUE(device.GetFormFontLogFont(c.style, &lf));
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfOutPrecision, 7);
    EXPECT_EQ(lf.lfClipPrecision, 0x20);
    EXPECT_STREQ(lf.lfFaceName, c.face);
    EXPECT_STREQ(device.GetStyleNameText(c.style), c.name);
    // Every face is one the drawing layer knows.
    EXPECT_TRUE(wgKnownFace(lf.lfFaceName, nullptr));
  }
  LOGFONT untouched;
  untouched.lfHeight = 1234;
  EXPECT_FALSE(device.GetFormFontLogFont(59, &untouched));
  EXPECT_EQ(untouched.lfHeight, 1234);
  EXPECT_EQ(device.GetStyleNameText(59), nullptr);
  std::int32_t height = 0;
  EXPECT_NE(device.SelectFontForStyle(59, 0, &height), zbs::kOk);

  // At 300 dots per inch a 10-point style is 41 dots high.
  auto fine = MakePrinter("", 300);
  device.UsePrinterDC(fine.get());
  LOGFONT lf;
  ASSERT_TRUE(device.GetFormFontLogFont(2, &lf));
  EXPECT_EQ(lf.lfHeight, -41);
}

TEST_F(Device, CondensedPrintingSetsAnExplicitWidthOf99PerCent) {
  for (const char* section : {"Cond=0\n", "Cond=1\n"}) {
    SCOPED_TRACE(section);
    auto printer = MakePrinter(section, 300);
    zflPrinterDevice device;
    device.UsePrinterDC(printer.get());
    std::int32_t height = 0;
    ASSERT_EQ(device.SelectFontForStyle(5, 0, &height), zbs::kOk);
    EXPECT_EQ(height, -75);
    // The fixed faces advance (em + 1) / 2: 38 dots at em 75.
    EXPECT_EQ(device.GetCurrentFont().lfWidth, section[5] == '1' ? 38 * 99 / 100 : 0);
  }
}

TEST_F(Device, TextsOneCharacterTooWideAreSqueezedAndShortOnesNever) {
  auto printer = MakePrinter("", 72);
  zflPrinterDevice device;
  device.UsePrinterDC(printer.get());
  StartPage(device);
  // Style 3 (12 points): every character 6 dots at 72 dpi with the fixed faces.
  const std::int32_t thick = device.GetThickLine();
  struct Case {
    const char* text;
    std::int32_t boxWidth;  // before the insets
    zbsStatus status;
    int em;                 // of the drawn run
  };
  const Case cases[] = {
      {"ABCDEFGHIJ", 60 + 2 * thick, zbs::kOk, 12},                    // fits exactly
      // One character too wide: a step to 11 points keeps 6-dot characters, the next to 10 fits.
      {"ABCDEFGHIJ", 60 + 2 * thick - 6, zfd::kTextFitted, 10},
      {"ABC", 18 + 2 * thick - 6, zfd::kTextTooWide, 12},              // three characters stay
      // Two dots too wide with three 6-dot spaces: the spaces give them up, the font stays.
      {"AB CD EF GH", 66 + thick - 2, zfd::kTextFitted, 12},
  };
  int texts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxWidth);
    zflTextRun run{3, static_cast<std::uint16_t>(std::strlen(c.text)), c.text};
    zfdRect box{100, 100 + 40 * texts, 100 + c.boxWidth, 130 + 40 * texts};
    EXPECT_EQ(device.DrawLeaderText(box, &run, 1, 0, 0, 0), c.status);
    ++texts;
    const wsPageRecord page = Page(device);
    auto drawn = Ops(page, wgDrawStep::Kind::Text);
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(texts));
    EXPECT_EQ(drawn.back()->step.em, c.em);
    EXPECT_EQ(drawn.back()->step.x, box.left + thick);
    EXPECT_EQ(drawn.back()->step.baseline, box.bottom - thick);
  }
}

// Runs of several sizes are squeezed together, no further than the smallest
// keeps a height: at 72 dpi a 6-point run behind a 12-point one stops the
// squeeze after five steps, and a text that still does not fit is drawn
// whole instead of failing for want of a font.
TEST_F(Device, MixedSizeRunsAreSqueezedNoFurtherThanTheSmallestFont) {
  auto printer = MakePrinter("", 72);
  zflPrinterDevice device;
  device.UsePrinterDC(printer.get());
  StartPage(device);
  const std::int32_t thick = device.GetThickLine();
  struct Case {
    std::int32_t boxWidth;  // before the insets
    zbsStatus status;
    int ems[2];  // of the drawn runs
  };
  // Style 3 (12 points, 6-dot characters) then style 0 (6 points, 3-dot ones): 60 + 6 dots.
  const Case cases[] = {
      {66 + 2 * thick - 6, zfd::kTextFitted, {10, 4}},  // two steps fit
      {20, zfd::kTextTooWide, {12, 6}},                  // nothing fits: drawn as it is
  };
  int texts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxWidth);
    const zflTextRun runs[2] = {{3, 10, "ABCDEFGHIJ"}, {0, 2, "ab"}};
    zfdRect box{100, 100 + 40 * texts, 100 + c.boxWidth, 130 + 40 * texts};
    EXPECT_EQ(device.DrawLeaderText(box, runs, 2, 0, 0, 0), c.status);
    texts += 2;
    const wsPageRecord page = Page(device);
    auto drawn = Ops(page, wgDrawStep::Kind::Text);
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(texts));
    EXPECT_EQ(drawn[texts - 2]->step.em, c.ems[0]);
    EXPECT_EQ(drawn[texts - 1]->step.em, c.ems[1]);
  }
}

TEST_F(Device, DotLeadersEndAtTheBoxEdge) {
  auto printer = MakePrinter("", 72);
  zflPrinterDevice device;
  device.UsePrinterDC(printer.get());
  StartPage(device);
  ASSERT_GT(device.GetLeaderUnit(), 0);
  const std::int32_t unit = device.GetLeaderUnit(), thick = device.GetThickLine();
  zflTextRun run{3, 5, "Wages"};
  for (std::int32_t width : {300, 301, 317}) {
    SCOPED_TRACE(width);
    zfdRect box{50, 50, 50 + width, 70};
    ASSERT_EQ(device.DrawLeaderText(box, &run, 1, 0, 1, 0), zbs::kOk);
    wsPageRecord page = Page(device);
    const wgDrawStep& leader = page.ops.back().step;
    ASSERT_EQ(leader.kind, wgDrawStep::Kind::Text);
    EXPECT_EQ(leader.x + Width(leader), box.right);
    EXPECT_EQ(leader.text.substr(0, 4), U". . ");
    EXPECT_EQ(Width(leader) % unit, 0);
    EXPECT_LE(leader.x, box.left + thick + 30 + thick + unit);
  }
  // No room for a single pair: no leaders at all.
  zfdRect narrow{50, 200, 50 + thick + 30 + thick + unit - 1, 220};
  std::size_t before = Page(device).ops.size();
  ASSERT_EQ(device.DrawLeaderText(narrow, &run, 1, 0, 1, 0), zbs::kOk);
  EXPECT_EQ(Page(device).ops.size(), before + 1);  // the text alone
}

TEST_F(Device, FieldTextsTakeTheirMarkColoursAndBoxes) {
  auto printer = MakePrinter("", 72);
  zflPrinterDevice plain, coloured(1);
  struct Case {
    std::uint16_t flags, more;
    COLORREF colour;
  };
  const Case cases[] = {
      {0x2, 0x80, RGB(255, 0, 0)}, {0xA, 0, RGB(255, 0, 0)},   {0x22, 0, RGB(0, 128, 0)},
      {0x6, 0, RGB(0, 128, 128)},  {0x12, 0, RGB(128, 0, 128)}, {0x0, 0, RGB(0, 0, 255)},
      {0x1002, 0, RGB(0, 0, 255)}, {0x2, 0, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(coloured.GetMarkColour(c.flags, c.more), c.colour);
    EXPECT_EQ(plain.GetMarkColour(c.flags, c.more), RGB(0, 0, 0));
  }
  coloured.UsePrinterDC(printer.get());
  StartPage(coloured);
  zfdRect box{100, 100, 200, 120};
  ASSERT_EQ(coloured.DrawJustifiedText(box, 1, 3, 0, 0x8, 0, 1, "1,234", 1), zbs::kOk);
  wsPageRecord page = Page(coloured);
  auto fills = Ops(page, wgDrawStep::Kind::Fill);
  ASSERT_EQ(fills.size(), 4u);  // the box's edges
  auto texts = Ops(page, wgDrawStep::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->step.colour, 0xFF0000u);
  const std::int32_t thick = coloured.GetThickLine(), thin = coloured.GetThinLine();
  EXPECT_EQ(texts[0]->step.x + Width(texts[0]->step), box.right - thick - thick / 2);  // right-aligned
  EXPECT_EQ(texts[0]->step.baseline, box.bottom - thick - thin);
  // Kind 23 is a button with the attachment icon.
  ASSERT_EQ(coloured.DrawJustifiedText(zfdRect{300, 100, 340, 140}, 0, 3, 23, 0, 0, 0, "x", 1), zbs::kOk);
  const wsPageRecord after = Page(coloured);
  EXPECT_EQ(Ops(after, wgDrawStep::Kind::Text).size(), 1u);  // a button has no text
  EXPECT_GT(after.ops.size(), page.ops.size() + 8);
}

TEST_F(Device, WithoutADCEveryOperationFails) {
  zflPrinterDevice device;
  std::int32_t a, b, c, d;
  int done;
  zflTextRun run{0, 1, "x"};
  EXPECT_EQ(device.StartDoc("x"), zfd::kNoDevice);
  EXPECT_EQ(device.StartPage(), zfd::kNoDevice);
  EXPECT_EQ(device.NextBand(&a, &b, &c, &d, &done), zfd::kNoDevice);
  EXPECT_EQ(device.DrawHorizontalRule(0, 0, 1, 1, 0, 0), zfd::kNoDevice);
  EXPECT_EQ(device.FillPatternRect(0, 0, 1, 1, 0), zfd::kNoDevice);
  EXPECT_EQ(device.DrawLeaderText(zfdRect{0, 0, 10, 10}, &run, 1, 0, 0, 0), zfd::kNoDevice);
  EXPECT_EQ(device.DrawLeaderText(zfdRect{0, 0, 10, 10}, nullptr, 1, 0, 0, 0), zbs::kBadArgument);
  EXPECT_EQ(device.GetResolution(&a, &b), zfd::kNoDevice);
  EXPECT_EQ(device.GetLeaderUnit(), 0xFFFF);
}

}  // namespace
