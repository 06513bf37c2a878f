// A library file that goes missing after the definition cache was built is
// noticed at the next start even when the cache is not to be rebuilt: the
// forms it defined are gone from the library, and a return that holds them
// opens with the status that names the missing definition instead of
// quietly dropping their values.
#include <gtest/gtest.h>

#include <filesystem>

#include "formlib/status.h"
#include "formlib/zfdFormLibrary.h"
#include "tests/library/return_bytes.h"
#include "tests/support/library_return.h"

namespace {

namespace fs = std::filesystem;
using returnbytes::Bytes;

class MissingLibraryFile : public LibraryReturnTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_NO_FATAL_FAILURE(OpenReturn(DEFAULT_LIBRARY, "library"));
  }
  // An engine over the same folder that trusts its cache (Build=No).
  static std::unique_ptr<ztfEngine> OpenTrusting(const fs::path& folder, zbsStatus* st) {
    ztfEngineConfig config;
    config.folders = {folder.string()};
    config.buildFlag = 0;
    return std::make_unique<ztfEngine>(st, config);
  }
};

TEST_F(MissingLibraryFile, ATrustedCacheStillNoticesAFileThatIsGone) {
  zbsStatus st = 0;
  ztfForm* schb = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("SCHB"), 0, 0));
  ASSERT_EQ(st, 0);
  ASSERT_NE(schb, nullptr);
  Bytes saved;
  ASSERT_EQ(returnbytes::Save(ret, &saved), 0);
  engine.reset();

  // Nothing changed: the trusted cache opens the return whole.
  std::unique_ptr<ztfEngine> same = OpenTrusting(folder, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NE(same->GetFormLibrary()->FindForm("FED")->Find("SCHB"), nullptr);
  {
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), same.get());
    EXPECT_EQ(returnbytes::Open(loaded, saved), 0);
    delete loaded;
  }
  same.reset();

  fs::path file;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename() == "SCHB.FL1") file = entry.path();
  ASSERT_FALSE(file.empty());
  fs::remove(file);

  std::unique_ptr<ztfEngine> after = OpenTrusting(folder, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(after->GetFormLibrary()->FindForm("FED")->Find("SCHB"), nullptr);
  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), after.get());
  const zbsStatus opened = returnbytes::Open(loaded, saved);
  EXPECT_EQ(opened, zfd::kFormNotFound) << "a return whose Schedule B has no definition opened as whole";
  delete loaded;
}

}  // namespace
