// The federal interview of the default library over the benchmark return of
// default_return.h (five W-2s, ten 1099s): building the interview tree
// (kind 1, one topic per copy), and walking it from the first topic to the
// end, Next after Next, each question's items made as the screens make them.
#include <benchmark/benchmark.h>

#include <memory>

#include "default_return.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItemSet.h"
#include "interview/zinNodeLocator.h"
#include "interview/ztfItemGroup.h"
#include "tests/support/item_screen.h"

namespace {

using benchreturn::DefaultReturn;
using benchreturn::TheDefaultReturn;

void InterviewTreeBuild(benchmark::State& state) {
  DefaultReturn& r = *TheDefaultReturn();
  for (auto _ : state) {
    zbsStatus status = 0;
    zinInterviewTree tree(&status, r.set, 1, nullptr, nullptr, -1);
    if (status != 0 || tree.GetRootChildCount() == 0) state.SkipWithError("no interview tree");
    benchmark::DoNotOptimize(tree.GetRootChildCount());
  }
}

void InterviewWalk(benchmark::State& state) {
  DefaultReturn& r = *TheDefaultReturn();
  zbsStatus status = 0;
  zinInterviewTree tree(&status, r.set, 1, nullptr, nullptr, -1);
  if (status != 0) std::abort();
  int screens = 0;
  ItemScreen screen;  // each question's items are made as the screens make them
  for (auto _ : state) {
    ztfItemGroup group(&status, r.set, 0, 1);
    group.AddTree(&tree, false);
    auto locator = std::make_unique<zinNodeLocator>();
    locator->SetName("PERSONAL");
    locator->SetTreeKind(1);
    auto list = std::make_unique<ztfItemGroup::SetList>();
    list->push_back(std::make_unique<zinAnswerItemSet>(&status, r.set, std::move(locator), false));
    group.Start(&status, std::move(list));
    if (status == 0) group.GetCurrentAnswerSet()->GetManager().SetScreen(&screen);
    std::uint32_t reached = zin::kGroupQuestion;
    screens = 0;
    while (status == 0 && reached == zin::kGroupQuestion) {
      bool finished = false;
      group.Next(&status, &reached, &finished);
      ++screens;
    }
    if (status != 0 || reached != zin::kGroupFinished) state.SkipWithError("the walk did not finish");
  }
  state.counters["screens"] = screens;
}

}  // namespace

BENCHMARK(InterviewTreeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(InterviewWalk)->Unit(benchmark::kMillisecond);
