// Typing into form fields: a stream of 100,000 keystrokes into masked fields
// (Social Security number, employer identification number, date, telephone
// number) and an amount field, each entry begun through a field locator,
// typed character by character through the keystroke handlers (with one
// Backspace and the character typed again), and committed through the value
// entry into the form. Reported: keystrokes per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/tempdir.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormFieldEditContext.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tools/formlib/compile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeystrokes = 100000;

const char* const kSource = R"(file "TYPING.FL1"
  group
    formset FED
      number 1
    end
  end
  group
    form EDIT
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field SSN type 8 attr 0x80
      field EIN type 9 attr 0x80
      field BORN type 4 kind 3 attr 0x80
      field AMT type 11 attr 0x80
      field PHONE type 21 kind 2 attr 0x80
    end
  end
end
)";

struct Entry {
  std::uint16_t field;
  const char* keys;
};
// One round of entries; each is typed, one character taken back and typed
// again, then committed.
constexpr Entry kEntries[] = {
    {1, "123456789"}, {2, "987654321"}, {3, "12311998"}, {4, "1234.56"}, {5, "5551234567"},
};

struct Return {
  Return() {
    fs::create_directories(folder);
    const formlibtool::BuildResult built = formlibtool::BuildLibrary({{"typing", kSource}});
    if (!built.Ok() || !formlibtool::WriteLibrary(built, folder.string()).empty()) std::abort();
    if (RegisterDefaultTextHeap() != 0) std::abort();
    ztfEngineConfig config;
    config.folders = {folder.string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ret = new ztfTaxReturn(&status, engine.get());
    set = new ztfFormSet(&status, ret, "FED");
    if (status != 0) std::abort();
    if (set->CreateFormCopy(&status, zbsId8("EDIT"), 0, 0) == nullptr) std::abort();
    ztfFormReference reference(&status, set, "EDIT");
    locator = std::make_unique<ztfFieldLocator>(&status, reference);
    if (status != 0 || locator->GetHeldForm() == nullptr) std::abort();
  }
  ~Return() {
    locator.reset();
    engine.reset();
    std::error_code error;
    fs::remove_all(folder, error);
  }

  // Types one entry; answers the keystrokes it took.
  int Enter(const Entry& entry) {
    ztfFormFieldEditContext context;
    zbsString text;
    if (context.BindAndBegin(text, locator.get(), entry.field, 0, 0, 0) != 0) std::abort();
    // The field shows the last value; the entry replaces it all.
    std::uint32_t start = 0, end = text.GetLength();
    int keys = 0;
    auto apply = [&](const ztfEditAction& action) {
      if (!action.apply) return;
      std::string value(text.GetText() ? text.GetText() : "", text.GetLength());
      const std::string replacement(action.replacement.GetText() ? action.replacement.GetText() : "",
                                    action.replacement.GetLength());
      value = value.substr(0, action.start) + replacement + value.substr(action.end);
      if (text.SetText(value.c_str()) != 0) std::abort();
      start = end = action.caretSet ? action.caret : static_cast<std::uint32_t>(action.start + replacement.size());
    };
    const std::string typed = entry.keys;
    for (char c : typed) {
      ztfEditAction action;
      if (context.OnChar(text, start, end, c, action) != 0) std::abort();
      apply(action);
      ++keys;
    }
    ztfEditAction back;
    if (context.OnDelete(text, start, end, 1, back) != 0) std::abort();
    apply(back);
    ztfEditAction again;
    if (context.OnChar(text, start, end, typed.back(), again) != 0) std::abort();
    apply(again);
    keys += 2;
    int result = -1;
    if (context.Commit(text, &result) != 0 || result != 0) std::abort();
    return keys;
  }

  testsupport::TempDir temp;
  fs::path folder = temp / "library";
  std::unique_ptr<ztfEngine> engine;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* set = nullptr;
  std::unique_ptr<ztfFieldLocator> locator;
};

void BM_TypingIntoFields(benchmark::State& state) {
  Return r;
  std::int64_t total = 0;
  for (auto _ : state) {
    int keys = 0;
    for (std::size_t i = 0; keys < kKeystrokes; ++i) keys += r.Enter(kEntries[i % std::size(kEntries)]);
    total += keys;
  }
  state.SetItemsProcessed(total);
  state.counters["keystrokes_per_second"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TypingIntoFields)->Unit(benchmark::kMillisecond);

}  // namespace
