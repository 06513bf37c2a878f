// The help target's costs on the default library's return, each beside the
// store's own work it is made of:
// - binding the help target to the form set (a target over a fresh store,
//   bound, its help links loaded) against making the store bound to the set
//   and loading its links directly;
// - the Tax Help text of line 7 of Form 1040 as the help window finds a
//   topic by its name ("F1040.L7") against the store's lookup by form and
//   key and the composition of its text;
// - the Help Topics pane's index (the keyword rows with their topic names)
//   against the store's entry index fill.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "default_return.h"
#include "foundation/zbsDirectory.h"
#include "help/viewer/zhpMenu.h"
#include "help/viewer/zhpTopicsPane.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/index/ztfKeywordIndex.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// The index folder of the run, made (and the index files built) once.
struct HelpIndex {
  HelpIndex() {
    benchreturn::DefaultReturn& r = *benchreturn::TheDefaultReturn();
    const std::filesystem::path folder = std::filesystem::path(temp.path()) / "index";
    std::filesystem::create_directories(folder);
    zbsStatus status = 0;
    directory = std::make_unique<zbsDirectory>(&status, (folder.string() + "/").c_str());
    ztfDataObjectStore warm(&status, *directory, r.engine->GetFormLibrary(), r.set);
    if (status != 0) {
      std::fprintf(stderr, "the help store failed: %u\n", static_cast<unsigned>(status));
      std::abort();
    }
  }
  std::unique_ptr<ztfDataObjectStore> MakeStore(ztfFormSetBase* set) const {
    zbsStatus status = 0;
    auto store = std::make_unique<ztfDataObjectStore>(&status, *directory,
                                                      benchreturn::TheDefaultReturn()->engine->GetFormLibrary(), set);
    return status == 0 ? std::move(store) : nullptr;
  }
  testsupport::TempDir temp;
  std::unique_ptr<zbsDirectory> directory;
};

HelpIndex& Index() {
  static HelpIndex index;
  return index;
}

ztfFormSetBase* Set() { return benchreturn::TheDefaultReturn()->set; }

void BM_BindHelpTarget(benchmark::State& state) {
  for (auto _ : state) {
    zhpMenu target(nullptr, Index().MakeStore(nullptr));
    if (target.BindFormSet(Set()) != 0 || target.GetLinks()->GetCount() == 0) state.SkipWithError("no links");
    benchmark::DoNotOptimize(target.GetLinks());
  }
}

void BM_StoreAndLinks(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<ztfDataObjectStore> store = Index().MakeStore(Set());
    ztfDataObjectList links;
    zbsStatus status = 0;
    store->LoadDataObjects(&status, &links);
    if (status != 0 || links.GetCount() == 0) state.SkipWithError("no links");
    benchmark::DoNotOptimize(links.GetCount());
  }
}

void BM_TopicTextByName(benchmark::State& state) {
  std::unique_ptr<ztfDataObjectStore> store = Index().MakeStore(Set());
  for (auto _ : state) {
    ztfObjectList list;
    zbsStatus status = 0;
    zhpAppendTopicText(&status, store.get(), "F1040.L7", &list);
    if (status != 0 || list.GetCount() == 0) state.SkipWithError("no text");
  }
}

void BM_StoreLookupAndCompose(benchmark::State& state) {
  std::unique_ptr<ztfDataObjectStore> store = Index().MakeStore(Set());
  for (auto _ : state) {
    zbsStatus status = 0;
    std::unique_ptr<zinDisplayText> text = store->FindDisplayTextByKey(&status, "F1040", "L7");
    std::unique_ptr<ztfObjectList> list = text != nullptr ? text->Compose(zinDisplayText::kEntries) : nullptr;
    if (status != 0 || list == nullptr || list->GetCount() == 0) state.SkipWithError("no text");
  }
}

void BM_TopicsPaneIndex(benchmark::State& state) {
  std::unique_ptr<ztfDataObjectStore> store = Index().MakeStore(Set());
  for (auto _ : state) {
    ztfKeywordIndex index;
    if (zhpLoadTopicIndex(store.get(), &index) != 0 || index.GetCount() == 0) state.SkipWithError("no index");
  }
}

void BM_StoreEntryIndex(benchmark::State& state) {
  std::unique_ptr<ztfDataObjectStore> store = Index().MakeStore(Set());
  for (auto _ : state) {
    ztfEntryIndex index;
    zbsStatus status = 0;
    store->LoadEntryIndex(&status, &index);
    if (status != 0 || index.GetEntries().empty()) state.SkipWithError("no index");
  }
}

}  // namespace

BENCHMARK(BM_BindHelpTarget)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreAndLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TopicTextByName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreLookupAndCompose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TopicsPaneIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreEntryIndex)->Unit(benchmark::kMicrosecond);
