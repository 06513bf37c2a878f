// Builds fixture libraries with the form-library compiler into a fresh
// temporary folder and loads them through the program's readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormLibrary.h"
#include "tests/support/tempdir.h"
#include "tools/formlib/compile.h"

namespace fltest {

class LibraryFolder {
 public:
  LibraryFolder() = default;
  ~LibraryFolder() { zfdLibraryFile::CloseShared(); }
  LibraryFolder(const LibraryFolder&) = delete;
  LibraryFolder& operator=(const LibraryFolder&) = delete;

  static formlibtool::SourceText Fixture(const std::string& name) {
    formlibtool::SourceText source;
    EXPECT_EQ(formlibtool::ReadSourceFile(std::string(CALVARIN_TEST_DATA) + "/formlib/" + name, &source), "");
    source.name = name;
    return source;
  }
  static formlibtool::SourceText Inline(const std::string& text) { return {"inline", text}; }

  // Compiles the sources; `rename` may move output files before they are
  // written (old path -> new path).
  formlibtool::BuildResult Build(const std::vector<formlibtool::SourceText>& sources,
                                 const std::vector<std::pair<std::string, std::string>>& rename = {}) {
    formlibtool::BuildResult result = formlibtool::BuildLibrary(sources);
    for (auto& e : result.errors) ADD_FAILURE() << e.Format();
    for (auto& [from, to] : rename)
      for (auto& f : result.files)
        if (f.path == from) f.path = to;
    EXPECT_EQ(formlibtool::WriteLibrary(result, root), "");
    return result;
  }

  std::string Path(const std::string& relative) const { return root + "/" + relative; }

  // Loads the library over the given folders (relative to the root).
  std::unique_ptr<zfdFormLibrary> Load(const std::vector<std::string>& folders, zbsStatus* loaded) {
    std::vector<std::string> paths;
    for (auto& f : folders) paths.push_back(f.empty() ? root : Path(f));
    zbsStatus status = 0;
    auto library = std::make_unique<zfdFormLibrary>(&status, zfdFormLibrary::kDefaultPattern, paths, root, 1);
    EXPECT_EQ(status, 0);
    *loaded = library->Load();
    return library;
  }

  std::vector<std::uint8_t> ReadFile(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteFile(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
    zfdLibraryFile::CloseShared();
    std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  testsupport::TempDir temp;
  std::string root = temp.path();
};

// A test over one fixture library compiled into a fresh folder, with its
// "US1040" form set at hand.
class FixtureLibraryTest : public ::testing::Test {
 protected:
  // Compiles and loads the fixture; failures are fatal to the test.
  void OpenFixture(const char* fixture) {
    folder.Build({LibraryFolder::Fixture(fixture)});
    zbsStatus status = 0;
    library = folder.Load({""}, &status);
    ASSERT_EQ(status, 0);
    set = library->FindForm("US1040");
    ASSERT_NE(set, nullptr);
  }
  zfdFormDef* Form(const char* name) {
    zfdFormDef* form = set->Find(name);
    EXPECT_NE(form, nullptr) << name;
    return form;
  }

  LibraryFolder folder;
  std::unique_ptr<zfdFormLibrary> library;
  zfdFormDefSet* set = nullptr;
};

// The text of record `n` of a text-table record view (or a block's record).
inline std::string Str(const zbsString& s) { return s.GetText(); }

}  // namespace fltest
