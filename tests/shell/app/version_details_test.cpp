// The version details: argument files found beside the program and below
// the folders of SCANDIRS.TXT, their limits, and the dialog's lines.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calc/zbsEnvironment.h"
#include "platform/winctl/winctl.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "shell/app/ztpVersionDetails.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder, with a "program" folder beneath it that env takes as
// the executable's place. program.res is the current resource module until TearDown frees it.
class VersionDetailsTest : public wtWindowTest {
 protected:
  void SetUp() override {
    fs::create_directories(root / "program");
    zbsStatus st = 0;
    zbsPath exe(&st, (root / "program" / "calvarin").c_str());
    ASSERT_EQ(env.SetExecutablePath(exe), 0);
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    afxSetResourceHandle(module);
  }
  void TearDown() override {
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    wtWindowTest::TearDown();
  }
  void Put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is closed and complete when Put returns. Binary mode
    // and the string's own length let a zero byte inside the text reach the file.
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Program() const { return (root / "program").string(); }

  testsupport::TempDir temp;
  // Built from temp, so it must stay declared after it: members are initialised in declaration
  // order.
  fs::path root{temp.path()};
  zbsEnvironment env;
  HINSTANCE module = nullptr;
};

TEST_F(VersionDetailsTest, ArgumentFilesAreFoundDepthFirstWithinTheirLimits) {
  ztpArgumentList none;
  EXPECT_EQ(none.Collect(env, Program()), zbs::kFileNotFound);  // no SCANDIRS.TXT

  Put(root / "program" / "engine.arg", "engine=1");
  // The length of 14 carries the zero byte along: 6 characters, the zero, then 7 more. Only
  // "deep=1" is expected back, so the text ends at the zero.
  Put(root / "forms" / "b" / "deep" / "er" / "formset.arg", std::string("deep=1\0ignored", 14));
  // 202 characters go in and 100 come out: "a=" and 98 of the 200 x's.
  Put(root / "forms" / "a" / "formset.arg", "a=" + std::string(200, 'x'));
  Put(root / "forms" / "formset.arg", "top=1");
  Put(root / "program" / "SCANDIRS.TXT", (root / "forms").string() + "\n" + (root / "missing").string() + "\n");
  std::vector<std::string> parts;
  ztpArgumentList list;
  ASSERT_EQ(list.Split(env, Program(), &parts), 0);
  // A folder's own file comes before those of its subfolders, and "a" before "b", although the
  // files were written in another order. The folder that does not exist is passed over without an
  // error.
  EXPECT_EQ(parts, (std::vector<std::string>{"engine=1", "top=1", "a=" + std::string(98, 'x'), "deep=1"}));

  ztpArgumentList limited;
  limited.Append(std::string(4000, 'a'));
  limited.Append(std::string(94, 'b'));  // 4000 + 1 + 94 = 4095: kept
  EXPECT_EQ(limited.GetText().size(), 4095u);
  limited.Append("c");  // would reach 4096: dropped
  EXPECT_EQ(limited.GetText().size(), 4095u);
}

TEST_F(VersionDetailsTest, TheDialogListsTheDetails) {
  Put(root / "program" / "SCANDIRS.TXT", (root / "program").string() + "\n");
  Put(root / "program" / "engine.arg", "engine=1&second=2");
  std::string title;
  std::vector<std::string> lines;
  ASSERT_EQ(ztpCollectVersionDetails(env, Program(), &title, &lines), 0);
  EXPECT_EQ(title, "32 Bit Calvarin\nw81030 v9, H8101409 v22, L8101309 v13\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"engine=1", "second=2", "WTPR32=810309"}));
  // The installed update components come first, as the online services
  // list them.
  const ztpInstalledComponentLister previous =
      ztpSetInstalledComponentLister([] { return std::vector<std::string>{"NOTES=1-1 (Program notes)"}; });
  // lines still holds the first call's result; the list expected below shows that it is replaced,
  // not added to.
  ASSERT_EQ(ztpCollectVersionDetails(env, Program(), &title, &lines), 0);
  (void)ztpSetInstalledComponentLister(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{"NOTES=1-1 (Program notes)", "engine=1", "second=2", "WTPR32=810309"}));

  std::vector<std::string> listed;
  std::string shownTitle;
  // The answer runs while RunModal is waiting, so it must be installed first. It copies out what
  // the controls show, then posts IDOK to let the run end.
  responder.AnswerWith(ztpVersionDetailsDialog::kTemplate, [&](HWND dlg) {
    shownTitle = GetWindowTextString(GetDlgItem(dlg, ztpVersionDetailsDialog::kTitleId));
    HWND list = GetDlgItem(dlg, ztpVersionDetailsDialog::kListId);
    const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // LB_GETTEXT is given no buffer size, so a line must fit in 255 characters and the closing
      // zero.
      char text[256] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      listed.push_back(text);
    }
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  ztpVersionDetailsDialog dialog(title, lines);
  EXPECT_EQ(dialog.RunModal(), IDOK);
  EXPECT_EQ(shownTitle, title);
  EXPECT_EQ(listed, lines);
}

}  // namespace
