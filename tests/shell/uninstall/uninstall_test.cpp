// Removing an installation by its manifest: exactly the files listed inside
// the installation's root go, with the folders they leave empty; a file of
// the user's, a line naming something outside the root (or reaching out of
// it through a link) and a manifest of another installation are never acted
// on.
#include "shell/uninstall/zunUninstall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class Uninstall : public ::testing::Test {
 protected:
  // An installation under root: the program and a module in the program
  // folder, a font in a folder of its own, a shared file beside the program
  // folder; its manifest lists them with the lines given after.
  void Install(const std::vector<std::string>& more = {}) {
    for (const fs::path& file : installed) Write(file);
    std::ofstream manifest(program / kZunManifestName);
    manifest << root.string() << "\n";
    for (const fs::path& file : installed) manifest << file.string() << "\n";
    for (const std::string& line : more) manifest << line << "\n";
    manifest << (program / kZunManifestName).string() << "\n";
  }
  testsupport::TempDir temp;
  fs::path root = fs::path(temp.path()) / "install";
  fs::path program = root / "lib" / "calvarin";
  std::vector<fs::path> installed{program / "calvarin", program / "calvarin.res", program / "fonts" / "a.ttf",
                                  root / "share" / "calvarin" / "readme.txt"};
};

TEST_F(Uninstall, RemovesTheInstalledFilesAndTheFoldersTheyLeaveEmpty) {
  Install();
  Write(program / "returns" / "mine.tax", "the user's");
  zunOutcome outcome;
  ASSERT_EQ(zunUninstall(program.string(), &outcome), zbs::kOk);
  EXPECT_EQ(outcome.removed, 4u);
  EXPECT_EQ(outcome.refused, 0u);
  for (const fs::path& file : installed) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(program / kZunManifestName));
  // The user's return keeps the folders it lies in; the rest went.
  EXPECT_TRUE(fs::exists(program / "returns" / "mine.tax"));
  EXPECT_FALSE(fs::exists(program / "fonts"));
  EXPECT_FALSE(fs::exists(root / "share"));
  EXPECT_TRUE(fs::exists(root));

  // Without the user's file the program folder goes too.
  fs::remove_all(root);
  Install();
  ASSERT_EQ(zunUninstall(program.string(), &outcome), zbs::kOk);
  EXPECT_FALSE(fs::exists(root / "lib"));
  EXPECT_EQ(outcome.folders, 5u);  // fonts, the program folder, lib, share/calvarin, share
}

TEST_F(Uninstall, NeverTouchesAnythingOutsideTheInstallation) {
  const fs::path outside = fs::path(temp.path()) / "outside.txt";
  const fs::path elsewhere = fs::path(temp.path()) / "elsewhere";
  Write(outside);
  Write(elsewhere / "kept.txt");
  fs::create_directories(program);
  fs::create_symlink(elsewhere, program / "link");
  Install({outside.string(), (program / ".." / ".." / ".." / "outside.txt").string(), "relative/file",
           (program / "link" / "kept.txt").string(), program.string()});
  zunOutcome outcome;
  EXPECT_EQ(zunUninstall(program.string(), &outcome), zbs::kOk);
  EXPECT_EQ(outcome.refused, 5u);
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(elsewhere / "kept.txt"));
  // A link the installation did not list stays, and keeps its folder.
  EXPECT_TRUE(fs::is_symlink(program / "link"));
}

TEST_F(Uninstall, AManifestThatIsMissingBadOrOfAnotherInstallationRemovesNothing) {
  zunOutcome outcome;
  fs::create_directories(program);
  EXPECT_EQ(zunUninstall(program.string(), &outcome), zbs::kFileNotFound);

  Write(program / kZunManifestName, "relative/root\n" + (program / "calvarin").string() + "\n");
  Write(program / "calvarin");
  EXPECT_EQ(zunUninstall(program.string(), &outcome), zbs::kCorrupt);
  EXPECT_TRUE(fs::exists(program / "calvarin"));

  // Another installation's root: this program folder is not inside it.
  const fs::path other = fs::path(temp.path()) / "other";
  fs::create_directories(other);
  Write(program / kZunManifestName, other.string() + "\n" + (program / "calvarin").string() + "\n");
  EXPECT_EQ(zunUninstall(program.string(), &outcome), zbs::kBadArgument);
  EXPECT_TRUE(fs::exists(program / "calvarin"));
  EXPECT_TRUE(fs::exists(program / kZunManifestName));
}

TEST_F(Uninstall, FilesAlreadyGoneAreCountedAndTheRestRemoved) {
  Install();
  fs::remove(installed[1]);
  zunOutcome outcome;
  EXPECT_EQ(zunUninstall(program.string(), &outcome), zbs::kOk);
  EXPECT_EQ(outcome.missing, 1u);
  EXPECT_EQ(outcome.removed, 3u);
}

}  // namespace
