// The interview screens' set-up work: building every step's topic root (the
// step menus read, filtered and turned into topic items) for a return with
// two states, and rebuilding the return-navigation cache over the default
// form library from an empty cache folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormLibrary.h"
#include "interviewui/navigation/ztrStateReturnList.h"
#include "interviewui/navigation/ztrStepTree.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace {

// Times two set-up jobs, both starting afresh on every pass. The step-tree job compiles a
// three-set library from generated text, opens a return on it and lets Host answer the tree's
// questions about that return; Host and the resource handle must be ready before the first tree is
// made. The cache job loads the library once, then drops the static state and the cache file
// before making the list again. A failed step aborts the run, so no time is reported for partial
// work.
std::string FormSet(const char* name, int number, const char* flags, const char* title) {
  return std::string("  group\n    formset ") + name + "\n      number " + std::to_string(number) + "\n      flags " +
         flags + "\n      text 6 \"" + title + "\"\n    end\n  end\n";
}

class Host : public ztrStepTreeHost {
 public:
  ztfTaxReturn* GetReturn() override { return ret; }
  ztfFormSetBase* GetMainFormSet() override { return main; }
  std::vector<ztfFormSetBase*> GetStateFormSets() override { return states; }
  bool IsBusinessReturn() override { return false; }
  bool IsPlanningMode() override { return true; }
  // Integer division drops the last two digits of the id: 10102 / 100 - 100 = 1, and 10899 gives
  // 8. An id below 10000 would go negative and wrap in the cast, 9900 becoming 65535.
  std::uint16_t GetStepOfScreen(std::uint16_t screenId) override { return static_cast<std::uint16_t>(screenId / 100 - 100); }
  ztrEntityDocument* GetEntityDocument() override { return nullptr; }
  ztfTaxReturn* ret = nullptr;
  ztfFormSetBase* main = nullptr;
  std::vector<ztfFormSetBase*> states;
};

void BM_StepTreesOfTwoStates(benchmark::State& state) {
  testsupport::TempDir folder;
  std::string source = "file \"FED/SETS.FL1\"\n" + FormSet("FED", 1, "0x10280", "Federal") +
                       FormSet("CA", 2, "0x1", "California") + FormSet("NY", 3, "0", "New York") + "end\n";
  testsupport::LibraryReturn opened;
  if (!testsupport::CompileLibrary(source, folder.path() + "/lib").empty() ||
      testsupport::OpenLibraryReturn(folder.path() + "/lib", &opened) != 0)
    std::abort();
  zbsStatus status = 0;
  Host host;
  host.ret = opened.ret;
  host.main = opened.set;
  host.states = {new ztfFormSet(&status, opened.ret, "CA"), new ztfFormSet(&status, opened.ret, "NY")};
  HINSTANCE program = LoadResourceModule(PROGRAM_RES);
  if (status != 0 || !program) std::abort();
  afxSetResourceHandle(program);
  std::size_t topics = 0;
  for (auto _ : state) {
    ztrStepTree tree(&status, &host);
    for (std::uint16_t step = 1; step <= 8; ++step) {
      ztrTopicRoot* root = tree.GetStepRoot(&status, step, host.main);
      if (!root) std::abort();
      // The sum runs over every step of every pass, and the counter below divides it by the
      // passes: 40 rows a build over 3 passes add up to 120, reported as 40.
      topics += root->GetRowCount();
    }
  }
  state.counters["topics_per_build"] = static_cast<double>(topics) / static_cast<double>(state.iterations());
  // The handle is cleared before its module is freed, so that no later lookup goes through a freed
  // module.
  afxSetResourceHandle(nullptr);
  FreeResourceModule(program);
}
BENCHMARK(BM_StepTreesOfTwoStates)->Unit(benchmark::kMicrosecond);

void BM_RebuildReturnNavigationCache(benchmark::State& state) {
  zbsStatus status = 0;
  zfdFormLibrary library(&status, zfdFormLibrary::kDefaultPattern, {DEFAULT_LIBRARY}, DEFAULT_LIBRARY, 1);
  if (status != 0 || library.Load() != 0) std::abort();
  testsupport::TempDir cache;
  for (auto _ : state) {
    ztrStateReturnList::Reset();
    // Without such a file remove just returns false, so a first pass over an empty folder goes
    // through.
    std::filesystem::remove(cache.path() + "/RNCACHE.");
    ztrStateReturnList list(&status, &library, cache.path());
    if (status != 0 || !ztrStateReturnList::IsValid()) std::abort();
  }
  // The static state outlives this function and the library does not, so it is reset while the
  // library is still in scope.
  ztrStateReturnList::Reset();
  zfdLibraryFile::CloseShared();
}
BENCHMARK(BM_RebuildReturnNavigationCache)->Unit(benchmark::kMillisecond);

}  // namespace
