// A test base that copies a compiled form library into a folder of the
// test's temporary directory and opens a forms engine over it with one
// return and its federal form set; the directory goes with the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

class LibraryReturnTest : public ::testing::Test {
 protected:
  // Opens the engine over a copy of `library`; `tag` names the folder in
  // the temporary directory; `sharedData` gives the engine a shared-data
  // file in it.
  void OpenReturn(const char* library, const char* tag, bool sharedData = false) {
    namespace fs = std::filesystem;
    folder = fs::path(temp.path()) / tag;
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(library, folder, fs::copy_options::recursive);
    testsupport::LibraryReturn opened;
    const zbsStatus st =
        testsupport::OpenLibraryReturn(folder, &opened, sharedData ? (folder / "SHARED.DAT").string() : "");
    engine = std::move(opened.engine);
    ret = opened.ret;
    set = opened.set;
    ASSERT_EQ(st, 0);
  }
  void TearDown() override { engine.reset(); }

  testsupport::TempDir temp;
  std::filesystem::path folder;
  std::unique_ptr<ztfEngine> engine;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* set = nullptr;
};
