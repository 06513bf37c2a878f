// The program's file dialog through the scripted responder, and the two
// small file helpers: a path's file name and a module's version text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdFileDialog.h"
#include "toolkit/zwdPath.h"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

// Each test starts with three one-byte files in a fresh folder and a strict responder, and ends in
// the working directory it started from.
class FileDialogTest : public toolkittest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    responder.SetStrict(true);
    dir = temp.path();
    for (const char* name : {"alpha.tax", "Beta.tax", "gamma.tax"}) Write(dir + "/" + name);
    start = fs::current_path();
  }
  void TearDown() override {
    // The temporary folder is a member and outlives this call, so the process has left it by the
    // time it is removed.
    fs::current_path(start);
    ProgramTest::TearDown();
  }
  // The unnamed stream closes at the end of the statement, so the file is complete, one byte long,
  // when the call returns.
  static void Write(const std::string& path) { std::ofstream(path) << "x"; }
  // Types a name into the dialog's field and presses OK.
  static void Type(HWND dialog, const std::string& name) {
    SetDlgItemText(dialog, edt1, name.c_str());
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  }
  TempDir temp;
  std::string dir;
  fs::path start;
};

TEST_F(FileDialogTest, FilterTextsLoseTheBlanksAroundTheirBars) {
  std::string plain = zwdFileDialog::MakeFilterList("Returns (*.tax)|*.tax|All files|*|");
  // The length has to be given because a string made from the literal alone would stop at the
  // first null. The four texts with one null each take 16 + 6 + 10 + 2 = 34 characters, and the
  // closing null makes 35.
  EXPECT_EQ(plain, std::string("Returns (*.tax)\0*.tax\0All files\0*\0\0", 35));
  // Only blanks next to a bar go; those inside "Returns (*.tax)" and "All files" stay.
  EXPECT_EQ(zwdFileDialog::MakeFilterList("Returns (*.tax) | *.tax  |All files|  *|"), plain);
}

TEST_F(FileDialogTest, ThreeFilesChosenGiveThreePathsThenNone) {
  zwdFileDialog dialog(true, "Returns|*.tax|", "tax", kNoTitle, OFN_ALLOWMULTISELECT);
  std::string field;
  responder.AnswerWith(wsOpenDialogLoopId, [&](HWND d) {
    // Index -1 selects every line. A selection made by message sends no notification, so the next
    // line sends LBN_SELCHANGE by hand to let the dialog refresh its name field.
    SendDlgItemMessage(d, lst1, LB_SETSEL, TRUE, -1);
    SendMessage(d, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, lst1)));
    field = GetWindowTextString(GetDlgItem(d, edt1));
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  // The closing slash gives a starting folder without an initial file name.
  ASSERT_EQ(dialog.DoModal(true, (dir + "/").c_str()), IDOK);
  EXPECT_EQ(field, "alpha.tax Beta.tax gamma.tax");  // the list's names, their case kept
  std::vector<std::string> paths, names;
  // NextPath comes before the first read as well as between files; each call that returns nonzero
  // makes the next file the chosen one.
  while (dialog.NextPath()) {
    paths.push_back(dialog.GetChosenPath());
    names.push_back(dialog.GetChosenName());
  }
  EXPECT_EQ(paths, (std::vector<std::string>{dir + "/alpha.tax", dir + "/Beta.tax", dir + "/gamma.tax"}));
  // These names come without their extension, while the paths keep it.
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "gamma"}));
  EXPECT_EQ(dialog.NextPath(), 0);
  // Running past the last file also clears the path, so the third file does not linger as the
  // choice.
  EXPECT_EQ(dialog.GetChosenPath(), "");
}

TEST_F(FileDialogTest, KeepDirectoryLeavesTheWorkingDirectoryWhereItWas) {
  TempDir other;
  // The working directory is neither the starting one nor the dialog's folder, so a change or a
  // wrong restore would show.
  fs::current_path(other.path());
  zwdFileDialog dialog(true, "", "", kNoTitle);
  std::string shown;
  responder.AnswerWith(wsOpenDialogLoopId, [&](HWND d) {
    shown = GetWindowTextString(GetDlgItem(d, stc1));
    SendMessage(d, WM_COMMAND, IDOK, 0);  // the initial name
  });
  ASSERT_EQ(dialog.DoModal(true, (dir + "/Beta.tax").c_str()), IDOK);
  // The path is made canonical because the temporary folder may be reached through a link, while
  // the dialog shows the resolved path.
  EXPECT_EQ(shown, fs::canonical(dir).string());  // the dialog started in the name's folder
  EXPECT_EQ(dialog.GetChosenPath(), fs::canonical(dir).string() + "/Beta.tax");
  EXPECT_EQ(dialog.GetChosenName(), "Beta.tax");
  EXPECT_EQ(fs::current_path(), fs::canonical(other.path()));
  // The local folder is removed at the end of this body, before TearDown runs, so the process has
  // to leave it here.
  fs::current_path(start);
}

TEST_F(FileDialogTest, TheSaveCheckRefusesNamesThatCannotBeMadeAndTouchesNoFile) {
  // A file that exists but cannot be read stays as it is (not truncated,
  // not removed); a name in a missing folder keeps the dialog open with the
  // message; a new name leaves nothing behind.
  std::string locked = dir + "/locked.tax";
  Write(locked);
  // Write permission alone: the owner may write the file but not read it.
  ASSERT_EQ(chmod(locked.c_str(), 0200), 0);
  std::vector<std::string> seen;
  int round = 0;
  responder.AnswerWith(wsSaveDialogLoopId, [&](HWND d) {
    // The responder is called again each time the dialog stays open, so the counter picks the next
    // name: the first is refused, the second is declined, and the third closes the dialog.
    switch (round++) {
      case 0: Type(d, "missing/new.tax"); break;
      case 1: Type(d, "locked.tax"); break;  // asks to replace: No
      default: Type(d, "fresh.tax"); break;
    }
  });
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    seen.push_back(GetWindowTextString(GetDlgItem(box, kMessageBoxText)));
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  // The question about replacing a file comes through a different box from the invalid name
  // message, so it gets its own answer and adds nothing to seen.
  responder.Answer(wxMessageBoxLoopId, IDNO);
  zwdFileDialog dialog(false, "Returns|*.tax|", "tax", kNoTitle);
  ASSERT_EQ(dialog.DoModal(true, (dir + "/").c_str()), IDOK);
  EXPECT_EQ(round, 3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "missing/new.tax\nis an invalid file name.  \n\nPlease use a different name.\n");
  // Still the one byte that Write put there, so the check did not truncate the file.
  EXPECT_EQ(fs::file_size(locked), 1u);
  // IDOK only hands back the name; creating the file is left to the caller.
  EXPECT_FALSE(fs::exists(dir + "/fresh.tax"));
  EXPECT_EQ(dialog.GetChosenName(), "fresh.tax");
  chmod(locked.c_str(), 0600);
}

TEST_F(FileDialogTest, TooManyFilesForTheBufferAreTold) {
  // 300 long names (200 characters: longer than a short-name list shows)
  // overflow the selection buffer.
  for (int i = 0; i < 300; ++i) Write(dir + "/" + std::string(195, 'a' + i % 26) + std::to_string(1000 + i));
  std::string field;
  responder.AnswerWith(wsOpenDialogLoopId, [&](HWND d) {
    SendDlgItemMessage(d, lst1, LB_SETSEL, TRUE, -1);
    SendMessage(d, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, lst1)));
    field = GetWindowTextString(GetDlgItem(d, edt1));
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  std::string told;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    told = GetWindowTextString(GetDlgItem(box, kMessageBoxText));
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  zwdFileDialog dialog(true, "", "", kNoTitle, OFN_ALLOWMULTISELECT);
  // OK was pressed, but a selection that does not fit ends the dialog as cancelled, after the
  // message, and leaves no path to fetch.
  EXPECT_EQ(dialog.DoModal(true, (dir + "/").c_str()), IDCANCEL);
  EXPECT_EQ(told, "Too many files were selected.\n\nPlease select fewer than \n500 files and retry.");
  // The three short names take 9 + 8 + 9 = 26 characters, each long one 195 letters and 4 digits,
  // and 303 names have 302 blanks between them: 60028 in all.
  EXPECT_EQ(field.size(), 26u + 300 * 199 + 302);  // every name whole, one blank between
  EXPECT_EQ(dialog.NextPath(), 0);
}

TEST(PathTest, SetFileNameKeepsTheFolderAndCutsTheExtensionAtTheLastDot) {
  zbsStatus status = 0;
  zwdPath path(&status, "/home/user/returns/old.tax");
  ASSERT_EQ(status, 0);
  // Leading slashes are dropped rather than taken as a new folder, and only the last dot starts
  // the extension, so "smith.1998" stays whole as the name.
  ASSERT_EQ(path.SetFileName("//smith.1998.tax"), 0);
  EXPECT_STREQ(path.GetDirectory(), "/home/user/returns");
  EXPECT_STREQ(path.GetName(), "smith.1998");
  EXPECT_STREQ(path.GetExtension(), ".tax");
  std::string name;
  path.GetFileName(&name);
  EXPECT_EQ(name, "smith.1998.tax");
  // Two backslashes are dropped in the same way. A name without a dot also clears the old
  // extension, or ".tax" would come back here.
  ASSERT_EQ(path.SetFileName("\\\\notes"), 0);
  path.GetFileName(&name);
  EXPECT_EQ(name, "notes");
}

TEST_F(FileDialogTest, VersionTextsOfModulesWithAndWithoutAVersion) {
  std::string module = CALVARIN_BUILD_DIR "/fixtures/toolkit/widgets.res";
  // The old text is a marker: success replaces it with the module's path and version, and a
  // failing call must leave it alone.
  std::string text = "kept";
  ASSERT_EQ(zwdVersionInfo(module).GetVersionText(&text), 0);
  EXPECT_EQ(text, module + ": 4.2.0.13");
  text = "kept";
  EXPECT_EQ(zwdVersionInfo(CALVARIN_BUILD_DIR "/fixtures/toolkit/toolkit.res").GetVersionText(&text),
            zbs::kResourceNotOpen);
  EXPECT_EQ(zwdVersionInfo("/no/such/module.res").GetVersionText(&text), zbs::kResourceNotOpen);
  EXPECT_EQ(text, "kept");
}

}  // namespace
