// The help titles a form set offers: the table its title list fills, the
// titles found by their base names, and their files found under the media
// path without regard to case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help/content/status.h"
#include "help/view/zhpTitleTable.h"
#include "help/view/zmvVideoWindow.h"
#include "tests/help/title_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

TEST(HelpTitleTable, FillsFromTheSetsTitleList) {
  helptest::Resources resources;
  ASSERT_TRUE(resources.Loaded());
  struct Case {
    std::vector<std::string> names;
    std::vector<std::uint16_t> listed;
    // The ids the set opens for 25750, 25755, 25756 and 25757.
    std::uint16_t irs, video, index, qna;
  } cases[] = {
      // Variants stand for their main titles; the list runs from the highest id.
      {{"qnabcor", "Vidbcor"}, {25764, 25761}, 0, 25764, 0, 25761},
      // An index is mapped but never listed.
      {{"ixp"}, {}, 0, 0, 25756, 0},
      // The default library's list; names match without regard to case.
      {{"IRSPUBS", "qnap", "vidlib", "ixp"}, {25757, 25755, 25750}, 25750, 25755, 25756, 25757},
      // The list ends at the first name that is no title, and at a path.
      {{"irspubs", "qnap", "nosuch", "vidlib"}, {25757, 25750}, 25750, 0, 0, 25757},
      {{"../irspubs"}, {}, 0, 0, 0, 0},
      // A second variant of a title takes the first one's place.
      {{"vidlib", "Vidbcor"}, {25764}, 0, 25764, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string names = ::testing::PrintToString(c.names);
    zhpTitleTable table;
    table.Fill(c.names);
    EXPECT_EQ(table.GetListed(), c.listed) << names;
    EXPECT_EQ(table.HasNoTitles(), c.listed.empty()) << names;
    EXPECT_EQ(table.MapTitleId(25750), c.irs) << names;
    EXPECT_EQ(table.MapTitleId(25755), c.video) << names;
    EXPECT_EQ(table.MapTitleId(25756), c.index) << names;
    EXPECT_EQ(table.MapTitleId(25757), c.qna) << names;
    EXPECT_EQ(table.MapTitleId(25761), 25761) << "ids past the main ones map to themselves";
  }
  // A set without a definition offers nothing.
  zhpTitleTable none;
  none.Fill(static_cast<ztfFormSetBase*>(nullptr));
  EXPECT_TRUE(none.HasNoTitles());
}

TEST(HelpTitleTable, VariantsMapToTheirMainTitles) {
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {
      {25758, 25756}, {25760, 25756}, {25759, 25757}, {25761, 25757}, {25762, 25755},
      {25763, 25755}, {25764, 25755}, {25750, 25750}, {25757, 25757}, {4, 4},
  };
  for (const auto& [id, main] : cases) EXPECT_EQ(zhpTitleTable::MapTitleAlias(id), main) << id;
}

// A title's file lies in the media path's view folder; the folder and the
// name are found without regard to case, and a missing file is no title.
TEST(HelpTitleTable, FindsTheFileWithoutRegardToCase) {
  helptest::Resources resources;
  ASSERT_TRUE(resources.Loaded());
  testsupport::TempDir media;
  zmvVideoWindow::SetMediaPath(media.path());
  std::string path;
  EXPECT_EQ(zhpLocateTitle(25750, nullptr, false, &path), zmv::kNoTitleFile);
  EXPECT_TRUE(path.empty());
  fs::create_directories(fs::path(media.path()) / "VIEW");
  std::ofstream(fs::path(media.path()) / "VIEW" / "IrsPubs.M13") << "x";
  ASSERT_EQ(zhpLocateTitle(25750, nullptr, false, &path), 0);
  EXPECT_EQ(path, (fs::path(media.path()) / "VIEW" / "IrsPubs.M13").string());
  EXPECT_EQ(zhpLocateTitle(25757, nullptr, false, &path), zmv::kNoTitleFile) << "another title is not there";
  EXPECT_EQ(zhpBuildTitlePath(4), "") << "an id without a base name";
  zmvVideoWindow::SetMediaPath("");
}

}  // namespace
