#include "shell/framework/zafDllModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/afx/afxWinApp.h"
#include "tests/support/tempdir.h"

namespace {

// The directory the test's stand-in library is built into, made the
// program's library directory; the current directory is elsewhere.
class DllModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousLibraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_BUILD_DIR "/fixtures/libs");
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    previousDir = buf;
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previousDir.c_str()), 0);
    wsSetLibraryDirectory(previousLibraries);
  }
  static int Add(const zafDllModule& m) {
    auto add = m.GetProcAs<int (*)(int, int)>("standin_add");
    return add ? add(2, 3) : -1;
  }
  testsupport::TempDir elsewhere;
  std::string previousDir, previousLibraries;
};

TEST_F(DllModuleTest, ALibraryOfTheLibraryDirectoryIsFoundFromAnotherCurrentDirectory) {
  zafDllModule module("STANDIN.DLL", 7);
  ASSERT_TRUE(module.IsLoaded());
  EXPECT_EQ(module.GetOption(), 7u);
  EXPECT_EQ(Add(module), 5);
  EXPECT_EQ(module.GetProc("standin_missing"), nullptr);
  EXPECT_EQ(module.GetProc(std::string("standin_name")) != nullptr, true);
  // A directory in the name does not matter: only the library directory's
  // file of that name is loaded.
  zafDllModule withPath("C:\\TPRW\\standin.dll", 0);
  EXPECT_EQ(withPath.GetLibrary(), module.GetLibrary());
}

TEST_F(DllModuleTest, AFileOfTheCurrentDirectoryIsNeverLoaded) {
  // A file of that name beside the caller is not the library directory's.
  elsewhere.Write("other.dll", "not a library");
  zafDllModule module("other.dll", 0);
  EXPECT_FALSE(module.IsLoaded());
  EXPECT_EQ(module.GetProc("standin_add"), nullptr);
  zafDllModule unnamed("", 0);
  EXPECT_FALSE(unnamed.IsLoaded());
}

TEST_F(DllModuleTest, ACopyBorrowsTheLibraryAndOnlyItsLoaderFreesIt) {
  HLIBRARY library = nullptr;
  {
    zafDllModule loader("standin.dll", 1);
    library = loader.GetLibrary();
    ASSERT_NE(library, nullptr);
    { zafDllModule copy(loader); EXPECT_EQ(Add(copy), 5); }
    // The copy is gone; the library is still loaded.
    EXPECT_EQ(Add(loader), 5);
    EXPECT_FALSE(wsLibraryPath(library).empty());
  }
  // The loader freed it.
  EXPECT_TRUE(wsLibraryPath(library).empty());

  // A copy of a binding that could not load tries the name itself.
  wsSetLibraryDirectory(elsewhere.path());
  zafDllModule failed("standin.dll", 0);
  EXPECT_FALSE(failed.IsLoaded());
  wsSetLibraryDirectory(CALVARIN_BUILD_DIR "/fixtures/libs");
  zafDllModule copy(failed);
  EXPECT_TRUE(copy.IsLoaded());
}

TEST_F(DllModuleTest, AResourceOnlyLibraryOpensAsAResourceModuleAndTheLoaderFreesIt) {
  // A resource module file under a library's name, in the library directory.
  testsupport::TempDir libraries;
  std::filesystem::copy_file(CALVARIN_BUILD_DIR "/fixtures/res/shell_dialogs.res",
                             std::filesystem::path(libraries.path()) / "ertpr98.dll");
  libraries.Write("broken.dll", "neither code nor resources");
  wsSetLibraryDirectory(libraries.path());
  HINSTANCE module = nullptr;
  {
    zafDllModule library("ERTPR98.DLL", 1);
    ASSERT_TRUE(library.IsLoaded());
    module = library.GetModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(library.GetLibrary(), nullptr);
    EXPECT_EQ(library.GetProc("standin_add"), nullptr);
    EXPECT_FALSE(GetModulePath(module).empty());
    {
      zafDllModule copy(library);
      EXPECT_TRUE(copy.IsLoaded());
      EXPECT_EQ(copy.GetModule(), module);
    }
    EXPECT_FALSE(GetModulePath(module).empty());
  }
  EXPECT_TRUE(GetModulePath(module).empty());
  zafDllModule broken("broken.dll", 1);
  EXPECT_FALSE(broken.IsLoaded());
  EXPECT_EQ(broken.GetModule(), nullptr);
}

TEST_F(DllModuleTest, AModuleHandleIsBorrowedAndNullIsTheProgramsOwn) {
  afxWinApp app;
  HINSTANCE own = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000));
  afxSetResourceHandle(own);
  zafDllModule program(nullptr);
  EXPECT_EQ(program.GetModule(), own);
  EXPECT_FALSE(program.IsLoaded());
  EXPECT_EQ(program.GetProc("standin_add"), nullptr);
  afxSetResourceHandle(nullptr);
}

}  // namespace
