// The document's output device makes field values fit their boxes, checked
// over the printer's page record at 72 dots an inch with the fixed-metrics
// fonts (style 3: 12 points, 6-dot characters; 6 points below it, 3-dot
// ones): a smaller font first, then a text cut at its end; an amount keeps
// every digit, and texts with dot leaders are drawn as by any printer
// device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "formlib/zfdSortedEntry.h"
#include "printing/device/zflPrinterDC.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "tests/printjobs/job_fixture.h"

namespace {

class ValueFitting : public jobtest::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    printer = std::make_unique<zflPrinterDC>(ProgramIni("").c_str());
    HGLOBAL dm = GlobalAlloc(GHND, sizeof(DEVMODE));
    DEVMODE mode;
    mode.dmFields = DM_ORIENTATION | DM_PRINTQUALITY;
    mode.dmPrintQuality = 72;
    std::memcpy(GlobalLock(dm), &mode, sizeof mode);
    GlobalUnlock(dm);
    ASSERT_EQ(printer->CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", dm), 1);
    GlobalFree(dm);
    style.Bind(&kStyle, &kStyle + 1);
  }
  void TearDown() override {
    printer.reset();
    JobTest::TearDown();
  }
  static void Start(zflPrinterDevice& device) {
    ASSERT_EQ(device.StartDoc("Value fitting"), zbs::kOk);
    ASSERT_EQ(device.StartPage(), zbs::kOk);
  }
  static std::string Narrow(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) out += static_cast<char>(c);
    return out;
  }
  // The texts the device drew on its page, with their em heights.
  static std::vector<std::pair<std::string, int>> Texts(const zflPrinterDevice& device) {
    wsPageRecord page;
    EXPECT_TRUE(wsGetPageRecord(device.GetDC(), 0, &page));
    std::vector<std::pair<std::string, int>> texts;
    for (const wsPageOp& op : page.ops)
      if (op.step.kind == wgDrawStep::Kind::Text) texts.emplace_back(Narrow(op.step.text), op.step.em);
    return texts;
  }
  // The last text the device drew.
  static wgDrawStep LastText(const zflPrinterDevice& device) {
    wsPageRecord page;
    EXPECT_TRUE(wsGetPageRecord(device.GetDC(), 0, &page));
    for (auto op = page.ops.rbegin(); op != page.ops.rend(); ++op)
      if (op->step.kind == wgDrawStep::Kind::Text) return op->step;
    ADD_FAILURE() << "no text drawn";
    return wgDrawStep{};
  }
  static int Width(const wgDrawStep& text) { return std::accumulate(text.advances.begin(), text.advances.end(), 0); }
  // A box whose text room is `room` dots.
  static zfdRect Box(const zflPrinterDevice& device, std::int32_t top, std::int32_t room) {
    const std::int32_t thick = device.GetThickLine();
    return zfdRect{100, top, 100 + room + 2 * thick + thick / 2, top + 20};
  }

  static constexpr std::uint8_t kStyle = 3;
  zfdByteItem style;
  std::unique_ptr<zflPrinterDC> printer;
};

TEST_F(ValueFitting, AValueTooWideTakesASmallerFontAndATextIsCutAtTheBoxsEdge) {
  jobtest::FakeFactory factory(&log);
  zflDocumentPrinterDevice device(&factory);
  device.UsePrinterDC(printer.get());
  Start(device);
  struct Case {
    const char* what;
    std::uint16_t valueType;
    const char* value;
    zbsStatus status;
    const char* drawn;
    int em;
  };
  const std::string digits25 = "1234567890123456789012345";
  const Case cases[] = {
      {"a text that fits", 7, "Pat", zbs::kOk, "Pat", 12},
      {"a long name", 7, "ABCDEFGHIJKLMNOPQRSTUVWXY", zfd::kTextFitted, "ABCDEFGHIJKLMNOPQRST", 6},
      {"a reference to a form", 22, "Schedule C for a very long", zfd::kTextFitted, "Schedule C for a ver", 6},
      {"an amount", 10, "1234567890123", zfd::kTextFitted, "1234567890123", 6},
      {"an amount no font fits", 10, digits25.c_str(), zfd::kTextTooWide, digits25.c_str(), 6},
  };
  const std::int32_t room = 60;
  std::int32_t top = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zfdFieldDrawing field;
    field.value = &style;
    field.valueType = c.valueType;
    field.text = c.value;
    const zfdRect box = Box(device, top, room);
    EXPECT_EQ(device.DrawField(box, field), c.status);
    EXPECT_EQ(device.GetMode(), zflDocumentPrinterDevice::Mode::kOrdinary);
    const wgDrawStep text = LastText(device);
    EXPECT_EQ(Narrow(text.text), c.drawn);
    EXPECT_EQ(text.em, c.em);
    if (c.status != zfd::kTextTooWide) {
      EXPECT_LE(text.x + Width(text), box.left + device.GetThickLine() + room);
    }
    top += 30;
  }
}

// Dot-leader texts and layout texts are measured as by the plain printer
// device: squeezed step by step, never cut.
TEST_F(ValueFitting, LeaderTextsAreNeverFitted) {
  jobtest::FakeFactory factory(&log);
  zflDocumentPrinterDevice fitting(&factory);
  fitting.UsePrinterDC(printer.get());
  Start(fitting);
  const zflTextRun run{3, 12, "Wages salary"};
  const zfdRect box{100, 100, 160, 120};
  const zbsStatus status = fitting.DrawLeaderText(box, &run, 1, 0, 1, 0);
  const auto fitted = Texts(fitting);
  ASSERT_FALSE(fitted.empty());
  EXPECT_EQ(fitted[0].first, "Wages salary");  // whole
  ASSERT_EQ(fitting.EndPage(), zbs::kOk);
  ASSERT_EQ(fitting.EndDoc(), zbs::kOk);

  zflPrinterDevice plain;
  plain.UsePrinterDC(printer.get());
  Start(plain);
  EXPECT_EQ(plain.DrawLeaderText(box, &run, 1, 0, 1, 0), status);
  EXPECT_EQ(fitted, Texts(plain));
  ASSERT_EQ(plain.EndPage(), zbs::kOk);
  ASSERT_EQ(plain.EndDoc(), zbs::kOk);
}

}  // namespace
