// Every resource the interview screens read, loaded from the built
// navigation resource library and the program's own resources and parsed
// as its reader parses it.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "foundation/bytereader.h"
#include "foundation/zbsResFile.h"
#include "interviewui/resources/resids.h"
#include "interviewui/resources/ztrSizeTable.h"
#include "platform/winres/winres.h"
#include "tests/interviewui/interviewui_fixture.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdSlider.h"

namespace {

using interviewtest::InterviewTest;

class ResourcesTest : public InterviewTest {
 protected:
  void SetUp() override {
    InterviewTest::SetUp();
    // The library is a second module beside the program's own, and tests name the one they read
    // from. A fatal failure here keeps the test body from running.
    library = LoadResourceModule(CALVARIN_PROGRAM_DIR "/ERTPR98.DLL");
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override {
    FreeResourceModule(library);
    InterviewTest::TearDown();
  }
  // The span does not own its bytes, so it is to be used while the module is loaded. A resource
  // that cannot be loaded is reported with its id and gives an empty span, which lets the other
  // ids still be checked.
  std::span<const std::uint8_t> Data(HINSTANCE module, std::uint16_t id) {
    std::span<const std::uint8_t> data;
    EXPECT_EQ(wrLoadResource(module, zbsResType::kRcData, id, &data), 0) << id;
    return data;
  }
  std::string Text(HINSTANCE module, std::uint16_t id) {
    std::string text;
    EXPECT_TRUE(LoadResourceText(module, id, &text)) << id;
    return text;
  }
  HINSTANCE library = nullptr;
};

TEST_F(ResourcesTest, TheLibrarysPicturesTablesAndStringsParse) {
  zbsStatus status = 0;
  // The second number is the colour count expected: 16 for the small palette, 256 for the large
  // one.
  for (auto [id, colours] : {std::pair{50, 16}, std::pair{51, 256}}) {
    zwdDIBitmap palette(&status, static_cast<std::uint16_t>(id), zwdDIBitmap::kRgbColours, library, nullptr);
    ASSERT_EQ(status, 0) << id;
    EXPECT_EQ(palette.GetColorCount(), colours);
  }
  zwdColorIndexTable cube(&status, library, ZTR_IDB_COLORCUBE);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cube.GetEntries().size(), zwdColorIndexTable::kEntries);

  // Each picture with its table and the kinds the interview draws.
  struct Picture {
    std::uint16_t bitmap;
    // Zero marks a picture without a table, such as 114; for it the loop checks only that the
    // bitmap loads.
    std::uint16_t table;
    std::vector<std::uint16_t> kinds;
  } pictures[] = {{111, 111, {5627}}, {112, 1500, {5627}}, {114, 0, {}}, {115, 115, {5627}}, {602, 1515, {3, 4}}};
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.bitmap);
    zwdDIBitmap picture(&status, p.bitmap, zwdDIBitmap::kRgbColours, library, nullptr);
    ASSERT_EQ(status, 0);
    if (!p.table) continue;
    // The table is parsed against the size of its own picture, so the bitmap has to be loaded
    // first.
    auto table = ParseResourceTable(Data(library, p.table), SIZE{picture.GetWidth(), picture.GetHeight()});
    ASSERT_TRUE(table.has_value());
    for (std::uint16_t kind : p.kinds) {
      bool found = false;
      // An entry counts only if its kind matches and its right edge lies inside the bitmap. One
      // such entry per kind is enough.
      for (const auto& r : table->rects) found |= r.code == kind && r.rect.right <= picture.GetWidth();
      EXPECT_TRUE(found) << kind;
    }
  }

  ztrSizeTable sizes;
  ASSERT_EQ(sizes.Load(ZTR_IDR_SIZE_TABLE, library), 0);
  EXPECT_EQ(sizes.GetCount(), 4u);

  for (std::uint16_t id : {160, 165, 167, 171, 173, 175, 176, 177, 178, 179, 203, 206, 207, 208, 209, 210, 211}) {
    COLORREF colour = 0;
    EXPECT_EQ(ParseColorText(Text(library, id).c_str(), &colour), 0) << id;
  }
  for (std::uint16_t id : {128, 131, 135}) EXPECT_FALSE(Text(library, id).empty()) << id;
  // Text that does not start with a number makes stoi throw, which also fails the test.
  EXPECT_GT(std::stoi(Text(library, 132)), 0);
  EXPECT_EQ(Text(library, ZTR_IDS_LIBRARY_FORM_SET), "FED");
}

TEST_F(ResourcesTest, TheProgramsStepMenusHeaderAndTextsParse) {
  EXPECT_EQ(Text(program, ZTR_IDS_LIBRARY_NAME), "ERTPR98.DLL");
  // A table without entries is valid and must parse to an empty list, not to a failure. No picture
  // belongs to it, so no size is given.
  auto empty = ParseResourceTable(Data(program, ZTR_IDR_EMPTY_TABLE), std::nullopt);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->rects.empty());

  zbsByteReader header(Data(program, ZTR_IDR_TOPIC_HEADER));
  std::string name;
  std::uint16_t value = 0;
  // The header is a zero-terminated name followed by a 16-bit number, read in that order.
  ASSERT_TRUE(header.ZeroText(&name) && header.U16(&value));
  EXPECT_EQ(name, "TrTpc");
  EXPECT_EQ(value, 8);

  // Every menu: entries up to the end mark, captions present, the first
  // entry at level 0, no level above 2, and nothing after the end.
  for (std::uint16_t id : {21000, 21001, 21002, 21003, 21004, 21005, 21006, 21008, 21009, 21010}) {
    SCOPED_TRACE(id);
    zbsByteReader menu(Data(program, id));
    int entries = 0;
    // An entry is a 16-bit screen, a zero-terminated caption and a 16-bit level. The value 0xFFFF
    // in the screen's place ends the menu. The reads are fatal checks, so data that runs out
    // before the mark ends the test and not an endless loop.
    for (;;) {
      std::uint16_t screen = 0, level = 0;
      ASSERT_TRUE(menu.U16(&screen));
      if (screen == 0xFFFF) break;
      std::string caption;
      ASSERT_TRUE(menu.ZeroText(&caption) && menu.U16(&level));
      EXPECT_FALSE(caption.empty());
      // The first entry has nothing above it to belong to, so it must be at level 0; later ones
      // may go down to 2.
      EXPECT_LE(level, entries == 0 ? 0 : 2);
      ++entries;
    }
    EXPECT_GT(entries, 0);
    // Bytes left after the end mark would mean that the entries were misread or the mark came too
    // early.
    EXPECT_EQ(menu.Left(), 0u);
  }
  for (std::uint16_t id : {21531, 21532, 21533, 21535, 23651, 23659, 23660, 23661, 23681, 23682, 23683, 23684, 23686,
                           23687, 23688, 23689})
    EXPECT_FALSE(Text(program, id).empty()) << id;
  // The dialog is only looked up, not parsed.
  EXPECT_NE(FindResource(program, zbsResName(std::uint16_t{23600}), zbsResName(zbsResType::kDialog)), nullptr);
}

}  // namespace
