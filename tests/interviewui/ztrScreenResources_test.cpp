/*
 * Checks that creating the screen resource set loads a separate library module, installs a palette
 * and a colour table in zwdApp, and fills keys that pair a bitmap with an image table. Create
 * hands the caller an owning pointer and reports failure through its status, while Get gives
 * access to the same set until that owner lets go. The palette follows the display depth, so the
 * depth has to be set before Create runs.
 */
#include "interviewui/resources/ztrScreenResources.h"

#include <gtest/gtest.h>

#include "interviewui/resources/resids.h"
#include "interviewui/resources/status.h"
#include "tests/interviewui/interviewui_fixture.h"
#include "tests/support/tempdir.h"

namespace {

using interviewtest::InterviewTest;

class ScreenResourcesTest : public InterviewTest {};

TEST_F(ScreenResourcesTest, OpensTheLibraryLoadsItsPaletteAndCubeAndFillsTheKeys) {
  zbsStatus status = 0;
  auto set = ztrScreenResources::Create(&status);
  ASSERT_EQ(status, 0) << ztr::StatusName(status);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(ztrScreenResources::Get(), set.get());
  HINSTANCE library = set->GetModule();
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library, program);

  // A true-colour display takes the 256-colour palette, and the cube of it.
  ASSERT_NE(zwdApp::GetPalette(), nullptr);
  EXPECT_EQ(zwdApp::GetPalette()->GetEntryCount(), 256);
  ASSERT_EQ(zwdApp::GetColorIndexTable().size(), 4096u);
  // White and black cells of the cube name white and black of the palette.
  EXPECT_EQ(zwdApp::GetPalette()->GetEntryColor(zwdApp::GetColorIndexTable()[4095]) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(zwdApp::GetPalette()->GetEntryColor(zwdApp::GetColorIndexTable()[0]) & 0xFFFFFF, 0u);

  struct Expected {
    const zafResourceKey* key;
    std::uint32_t bitmap;
    std::uint32_t table;
    HINSTANCE tableModule;
  };
  // All six bitmaps come from the library. The tile key is the exception for tables: its table
  // 5650 is read from the program's module.
  for (const Expected& e : {Expected{set->GetBackgroundKey(), 111, 111, library},
                            Expected{set->GetViewerBackgroundKey(), 111, 111, library},
                            Expected{set->GetTileKey(), 114, 5650, program},
                            Expected{set->GetCaptionKey(), 112, 1500, library},
                            Expected{set->GetListKey(), 115, 115, library},
                            Expected{set->GetViewerListKey(), 115, 115, library}}) {
    SCOPED_TRACE(e.bitmap);
    EXPECT_EQ(e.key->bitmapId, e.bitmap);
    EXPECT_EQ(e.key->bitmapModule, library);
    EXPECT_EQ(e.key->tableId, e.table);
    EXPECT_EQ(e.key->tableModule, e.tableModule);
    int width = 0, height = 0;
    EXPECT_TRUE(e.key->GetSize(&width, &height));
    EXPECT_GT(width, 0);
  }
  // The background pattern, the caption band and the list's background are
  // image 5627 of their tables; the tile's table is empty.
  RECT rect{};
  EXPECT_TRUE(set->GetBackgroundKey()->FindTableEntry(ZTR_IMG_BACKGROUND, &rect));
  EXPECT_EQ(rect.right, 64);
  EXPECT_TRUE(set->GetCaptionKey()->FindTableEntry(ZTR_IMG_BACKGROUND, &rect));
  EXPECT_TRUE(set->GetListKey()->FindTableEntry(ZTR_IMG_BACKGROUND, &rect));
  EXPECT_FALSE(set->GetTileKey()->FindTableEntry(ZTR_IMG_BACKGROUND, &rect));

  set.reset();
  EXPECT_EQ(ztrScreenResources::Get(), nullptr);
  // The handle was copied before the reset, so it can still be asked about; an empty path shows
  // that dropping the set unloaded the library.
  EXPECT_TRUE(GetModulePath(library).empty());
}

TEST_F(ScreenResourcesTest, DisplaysBelow256ColoursTakeTheSmallPalette) {
  for (auto [depth, entries] : {std::pair{4, 16}, std::pair{8, 256}, std::pair{24, 256}}) {
    SCOPED_TRACE(depth);
    // Create picks the palette from the depth: 4 bits give 16 entries, 8 and 24 bits both give
    // 256.
    SetDepth(depth);
    zbsStatus status = 0;
    auto set = ztrScreenResources::Create(&status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(zwdApp::GetPalette(), nullptr);
    EXPECT_EQ(zwdApp::GetPalette()->GetEntryCount(), entries);
  }
}

TEST_F(ScreenResourcesTest, AMissingLibraryMakesNoSet) {
  testsupport::TempDir empty;
  wsSetLibraryDirectory(empty.path());
  zbsStatus status = 0;
  EXPECT_EQ(ztrScreenResources::Create(&status), nullptr);
  EXPECT_EQ(status, ztr::kUnavailable);
  EXPECT_EQ(ztrScreenResources::Get(), nullptr);
  // Without the program's string the library has no name either.
  wsSetLibraryDirectory(CALVARIN_PROGRAM_DIR);
  // The library directory is valid again by now, so only the missing string can cause this
  // failure.
  afxSetResourceHandle(nullptr);
  status = 0;
  EXPECT_EQ(ztrScreenResources::Create(&status), nullptr);
  EXPECT_EQ(status, ztr::kUnavailable);
}

}  // namespace
