// The default library as it is installed: in the folder "library" beside
// the program. Without a SCANDIRS.TXT the program's folder list is the
// program's own directory, and the forms engine finds the library's form
// set and forms in its subfolder as it would any library's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "calc/zbsEnvironment.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsPtrArray.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/tempdir.h"

using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

TEST(InstalledLibrary, TheProgramsFolderListFindsIt) {
  TempDir dir;
  const std::string program = dir / "bin";
  fs::create_directories(program);
  fs::copy(DEFAULT_LIBRARY, program + "/library", fs::copy_options::recursive);

  zbsStatus st = 0;
  zbsEnvironment environment;
  ASSERT_EQ(environment.SetExecutablePath(zbsPath(&st, (program + "/calvarin").c_str())), 0);
  ASSERT_EQ(st, 0);
  bool created = false;
  zbsPtrArray* list = nullptr;
  ASSERT_EQ(environment.ReadScanDirs(&created, &list, nullptr), 0);
  ASSERT_TRUE(created);
  ztfEngineConfig config;
  for (std::uint16_t i = 0; i < list->GetCount(); ++i) {
    config.folders.push_back(static_cast<const zbsPath*>(static_cast<const zbsObject*>(list->GetAt(i)))->GetText());
  }
  list->DeleteAll();
  delete list;
  EXPECT_EQ(config.folders, std::vector<std::string>{program});

  config.buildFlag = 1;
  {
    ztfEngine engine(&st, config);
    ASSERT_EQ(st, 0);
    auto* ret = new ztfTaxReturn(&st, &engine);
    auto* set = new ztfFormSet(&st, ret, "FED");
    ASSERT_EQ(st, 0);
    for (const char* name : {"F1040", "SCHA", "SCHB", "SCHD"}) {
      EXPECT_NE(set->CreateFormCopy(&st, zbsId8(name), 0, 0), nullptr) << name;
      EXPECT_EQ(st, 0) << name;
    }
    for (const char* name : {"W2", "F1099INT", "F1099DIV", "F1099R", "SCHC", "SCHSE"}) {
      EXPECT_NE(set->CreateFormCopy(&st, zbsId8(name), 1, 0), nullptr) << name;
      EXPECT_EQ(st, 0) << name;
    }
  }
  EXPECT_EQ(environment.Close(), 0);
}

}  // namespace
