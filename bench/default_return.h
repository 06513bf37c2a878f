// A 1998 return over a copy of the default form library with every form
// the recalculation figures: five W-2s, ten 1099s (four 1099-INT, three
// 1099-DIV, three 1099-R), Schedules A, B, two C, D and SE; its entries as
// a user would make them.
#pragma once


#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/ztfEngine.h"
#include "returnmodel/ztfForm.h"
#include "returnmodel/ztfFormSet.h"
#include "returnmodel/ztfTaxReturn.h"
#include "tests/support/tempdir.h"

namespace bench {

// Ends the benchmark with the line and status of the step that failed.
[[noreturn]] inline void Fail(int line, zbsStatus status) {
  std::fprintf(stderr, "the default return failed at line %d with status %u\n", line, static_cast<unsigned>(status));
  std::abort();
}

struct DefaultReturn {
  DefaultReturn() {
    std::filesystem::copy(DEFAULT_LIBRARY, folder, std::filesystem::copy_options::recursive);
    ztfEngineConfig config;
    config.folders = {folder.string()};
    config.buildFlag = 1;
    zbsStatus status = RegisterDefaultTextHeap();  // the texts formulas make
    if (status != 0) Fail(__LINE__, status);
    engine = std::make_unique<ztfEngine>(&status, config);
    queue = std::make_unique<zCalcQueue>(&status, engine.get());
    if (status != 0 || queue->Listen(engine.get()) != 0) Fail(__LINE__, status);
    ret = new ztfTaxReturn(&status, engine.get());
    set = new ztfFormSet(&status, ret, "FED");
    if (status != 0) Fail(__LINE__, status);
    ztfForm* f1040 = Make("F1040", 0);
    Set(f1040, "FS", 2);
    Set(f1040, "L6A", 1);
    Set(f1040, "L6B", 1);
    Set(f1040, "DEPCTC", 1, 1);
    Set(f1040, "L20A", 9000);
    for (std::uint16_t c = 1; c <= 5; ++c) {
      ztfForm* w2 = Make("W2", c);
      Set(w2, "BOX1", 20000 * c);
      Set(w2, "BOX2", 2000 * c);
    }
    for (std::uint16_t c = 1; c <= 4; ++c) Set(Make("F1099INT", c), "BOX1", 300 * c);
    for (std::uint16_t c = 1; c <= 3; ++c) {
      ztfForm* div = Make("F1099DIV", c);
      Set(div, "BOX1A", 700 * c);
      Set(div, "BOX1C", 100 * c);
    }
    for (std::uint16_t c = 1; c <= 3; ++c) {
      ztfForm* r = Make("F1099R", c);
      Set(r, "IRA", c == 1 ? 1 : 0);
      Set(r, "BOX1", 4000 * c);
    }
    ztfForm* scha = Make("SCHA", 0);
    Set(scha, "L1", 9000);
    Set(scha, "L5", 6000);
    Set(scha, "L10", 12000);
    Set(scha, "L15", 1500);
    Set(scha, "L20", 3000);
    Set(Make("SCHB", 0), "XAMOUNT", 250, 1);
    for (std::uint16_t c = 1; c <= 2; ++c) {
      ztfForm* schc = Make("SCHC", c);
      Set(schc, "L1", 45000 * c);
      Set(schc, "L8", 3000);
      Set(schc, "L24B", 1200);
    }
    ztfForm* schd = Make("SCHD", 0);
    Set(schd, "STSALES", 5000, 1);
    Set(schd, "STCOST", 4000, 1);
    Set(schd, "LTSALES", 20000, 1);
    Set(schd, "LTCOST", 8000, 1);
    Make("SCHSE", 1);
    Drain();
    changed = Make("W2", 1);
  }
  ~DefaultReturn() {
    queue.reset();
    engine.reset();
  }
  ztfForm* Make(const char* name, std::uint16_t copy) {
    zbsStatus status = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(name), copy, 0));
    if (status != 0 || form == nullptr) Fail(__LINE__, status);
    return form;
  }
  void Set(ztfForm* form, const char* field, std::int32_t value, std::uint16_t row = 0) {
    zbsStatus status = 0;
    const std::uint16_t number = form->FindFieldNumber(zbsId8(field), &status);
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(value), 0);
    if (status != 0 || number == 0 || form->StoreValue(number, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF) != 0) Fail(__LINE__, status);
  }
  void Drain() {
    while (queue->CountPending(nullptr) != 0) {
      ztfFormBase* done = nullptr;
      const zbsStatus status = queue->Calculate(&done, 0, 0);
      if (status != 0) {
        ztfFormBase* form = queue->GetCurrentForm();
        char name[16] = "?";
        if (form != nullptr) form->GetNameKey().GetText(name);
        std::fprintf(stderr, "while calculating item %u of %s\n", queue->GetCurrentItem(), name);
        Fail(__LINE__, status);
      }
    }
  }

  testsupport::TempDir temp;
  std::filesystem::path folder = temp / "library";
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<zCalcQueue> queue;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* set = nullptr;
  ztfForm* changed = nullptr;
};

}  // namespace bench
