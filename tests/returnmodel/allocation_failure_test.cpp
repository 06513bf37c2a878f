// Walks an injected allocation failure over opening a small form library,
// loading a return from its file and saving it back, in both walk modes (one
// allocation failing, and every one from the Nth on): every failure answers a
// status and leaves the file on disk as it was (or is made up for, and the
// run saves what a run without failures saves), and nothing leaks (the leak
// checker of the sanitizer build runs when the program ends).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "foundation/alloc.h"
#include "foundation/zbsFileStream.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/allocation_walk.h"
#include "tests/support/form_fixture.h"
#include "tests/support/tempdir.h"

namespace {

using namespace formtest;
using testsupport::TempDir;
using testsupport::WalkAllocations;
using testsupport::WalkMode;
using testsupport::WalkModeName;

ztfEngineConfig EngineConfig(const std::string& library) {
  ztfEngineConfig config;
  config.folders = {library};
  config.buildFlag = 1;
  config.sharedDataPath = library + "/SHARED.DAT";
  return config;
}

// Opens an engine over the library folder, loads the first form set of the
// file into a new return and saves that return over the file; the first
// failure, else 0.
zbsStatus OpenLoadAndSave(const ztfEngineConfig& config, const std::string& path) {
  zbsStatus st = 0;
  std::unique_ptr<ztfEngine> engine = zbs::New<ztfEngine>(&st, &st, config);
  if (st != 0) return st;
  std::unique_ptr<ztfTaxReturn> ret = zbs::New<ztfTaxReturn>(&st, &st, engine.get());
  if (st != 0) return st;
  {
    zbsInFileStream in(&st, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    if (st != 0) return st;
    st = ret->AttachFile(&in);
    ztfFormSetInfoList infos;
    if (st == 0) st = ret->ReadFormSetInfos(&infos);
    zbsId8 failed;
    if (st == 0) st = infos.GetCount() == 0 ? zbs::kCorrupt : ret->LoadFormSet(infos.GetAt(0), &failed, 0);
    zbsStatus detached = 0;
    ret->DetachFile(&detached);
    if (st == 0) st = detached;
    if (st != 0) return st;
  }
  if (ret->GetFormSetCount() != 1) return zbs::kCorrupt;
  ret->SetModified();
  return ret->SaveToFile(path.c_str(), nullptr, 1, 1);
}

class AllocationFailureTest : public FormTest {};

TEST_F(AllocationFailureTest, EveryFailureOpeningLoadingAndSavingGivesAStatusAndKeepsTheFile) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(main->StoreValue(mainf::kName, "Pat Example"), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 1250), 0);
  ASSERT_NE(Make("COPY", 2), nullptr);
  const std::string path = (folder / "walk.cv").string();
  ret->SetModified();
  ASSERT_EQ(ret->SaveToFile(path.c_str(), nullptr, 1, 1), 0);
  engine.reset();  // the walk opens its own engine each time
  ret = nullptr;
  set = nullptr;
  const std::string saved = TempDir::ReadFile(path);
  ASSERT_FALSE(saved.empty());
  // What a run without failures leaves in the file.
  const ztfEngineConfig config = EngineConfig(folder.string());
  ASSERT_EQ(OpenLoadAndSave(config, path), 0);
  const std::string reference = TempDir::ReadFile(path);

  for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
    SCOPED_TRACE(WalkModeName(mode));
    const std::uint32_t walked = WalkAllocations(
        mode, [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << saved; },
        [&] { return OpenLoadAndSave(config, path); },
        [&](std::uint32_t n, zbsStatus st) {
          // A failure is reported and the file stays as it was, or it was
          // made up for (a cache read again, a text left out of a title)
          // and the run ends as a run without failures does.
          const std::string after = TempDir::ReadFile(path);
          if (st != 0) {
            EXPECT_EQ(after, saved) << "allocation " << n << " failed with " << st << " and changed the file";
          } else {
            EXPECT_EQ(after, reference) << "allocation " << n << " failed unreported and changed the saved return";
          }
        },
        [&](zbsStatus st) { EXPECT_EQ(st, 0); });  // past the last allocation: the whole run succeeds
    EXPECT_GT(walked, 50u);
  }
}

}  // namespace
