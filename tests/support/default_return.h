// The 1998 return the benchmarks and the printing tests use over the
// default form library: Form 1040 (married filing jointly, two exemptions,
// a dependent, Social Security benefits), five W-2s, ten 1099s (four
// 1099-INT, three 1099-DIV, three 1099-R) and Schedules A, B, two C, D and
// SE, entered as a user would enter them. No test framework here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace testsupport {

class DefaultReturn {
 public:
  // Over a copy of the library folder made in `folder` (removed again by
  // the destructor). Ok() tells whether every step succeeded.
  DefaultReturn(const std::string& library, const std::filesystem::path& folder) : m_folder(folder) {
    namespace fs = std::filesystem;
    // Formulas that make texts store them in the default heap.
    if (RegisterDefaultTextHeap() != 0) return;
    std::error_code error;
    fs::remove_all(folder, error);
    fs::copy(library, folder, fs::copy_options::recursive, error);
    if (error) return;
    ztfEngineConfig config;
    config.folders = {folder.string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    queue = std::make_unique<zCalcQueue>(&status, engine.get());
    if (status != 0 || queue->Listen(engine.get()) != 0) return;
    ret = new ztfTaxReturn(&status, engine.get());
    set = new ztfFormSet(&status, ret, "FED");
    if (status != 0) return;
    m_ok = true;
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
  }
  ~DefaultReturn() {
    queue.reset();
    engine.reset();
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
  }
  DefaultReturn(const DefaultReturn&) = delete;
  DefaultReturn& operator=(const DefaultReturn&) = delete;

  bool Ok() const { return m_ok; }
  // What went wrong first.
  const std::string& GetFailure() const { return m_failure; }
  ztfForm* Make(const char* name, std::uint16_t copy) {
    zbsStatus status = 0;
    ztfForm* form = m_ok ? ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(name), copy, 0)) : nullptr;
    if (m_ok && (status != 0 || form == nullptr)) Fail(std::string("cannot make ") + name);
    return form;
  }
  ztfForm* Find(const char* name, std::uint16_t copy) const {
    return set != nullptr ? ztfForm::AsForm(set->FindForm(zbsId8(name), copy)) : nullptr;
  }
  void Set(ztfForm* form, const char* field, std::int32_t value, std::uint16_t row = 0) {
    if (!m_ok || form == nullptr) return Fail(std::string("no form for ") + field);
    zbsStatus status = 0;
    const std::uint16_t number = form->FindFieldNumber(zbsId8(field), &status);
    zfdValueCell* cell = AllocValueCell();
    if (cell == nullptr) return Fail("no memory");
    cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(value), 0);
    if (status != 0 || number == 0 || form->StoreValue(number, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF) != 0)
      Fail(std::string("cannot set ") + field);
  }
  void Drain() {
    while (m_ok && queue->CountPending(nullptr) != 0) {
      ztfFormBase* done = nullptr;
      if (queue->Calculate(&done, 0, 0) != 0) Fail("the calculation failed");
    }
  }

  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<zCalcQueue> queue;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* set = nullptr;

 private:
  void Fail(const std::string& what) {
    if (m_ok) m_failure = what;
    m_ok = false;
  }

  std::filesystem::path m_folder;
  bool m_ok = false;
  std::string m_failure = "the library could not be opened";
};

}  // namespace testsupport
