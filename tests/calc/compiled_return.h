// A return over a form library compiled from source text in the test, with a
// calculation queue listening to it, and the few steps engine tests take on
// it: make a form copy, store an integer, step the queue until it is empty;
// and a sink that keeps the diagnostics the items record.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/support/library_return.h"
#include "tools/formlib/compile.h"

// Keeps the diagnostics the items record, as they stand after the last run.
struct RecordedDiagnostics : zCalcDiagnosticsSink {
  void DropEntries(std::uint16_t item, ztfFormBase* form, void*) override {
    std::erase_if(entries, [&](const zCalcDiagnostic& d) { return d.item == item && d.form == form; });
  }
  void RunEnded() override { ++runsEnded; }
  zbsStatus Add(const zCalcDiagnostic& d) override {
    entries.push_back(d);
    return 0;
  }
  void DropForm(ztfFormBase* form) override {
    std::erase_if(entries, [&](const zCalcDiagnostic& d) { return d.form == form; });
  }
  std::vector<zCalcDiagnostic> entries;
  int runsEnded = 0;
};

class CompiledReturnTest : public LibraryReturnTest {
 protected:
  // Compiles `source` as library file `name` into a fresh folder, opens a
  // return over it and starts a queue that listens to the return.
  void CompileAndOpen(const char* name, const std::string& source, bool sharedData = false) {
    namespace fs = std::filesystem;
    library = fs::path(temp.path()) / (std::string(name) + "lib");
    fs::remove_all(library);
    fs::create_directories(library);
    const formlibtool::BuildResult built = formlibtool::BuildLibrary({{name, source}});
    ASSERT_TRUE(built.Ok()) << (built.errors.empty() ? "" : built.errors.front().Format());
    ASSERT_EQ(formlibtool::WriteLibrary(built, library.string()), "");
    OpenReturn(library.string().c_str(), name, sharedData);
    zbsStatus st = 0;
    queue = std::make_unique<zCalcQueue>(&st, engine.get());
    ASSERT_EQ(st, 0);
    ASSERT_EQ(queue->Listen(engine.get()), 0);
  }
  void TearDown() override {
    queue.reset();
    LibraryReturnTest::TearDown();
  }

  ztfForm* Make(const char* name, std::uint16_t copy) {
    zbsStatus st = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name), copy, 0));
    EXPECT_EQ(st, 0) << name;
    return form;
  }
  void Set(ztfForm* form, std::uint16_t field, std::int32_t value, std::uint16_t row = 0) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(value), 0);
    EXPECT_EQ(form->StoreValue(field, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }
  // Steps the queue the way the idle loop does until nothing is pending.
  zbsStatus Drain(int* steps = nullptr) {
    int n = 0;
    zbsStatus last = 0;
    while (queue->CountPending(nullptr) != 0 && n < 100000) {
      ztfFormBase* done = nullptr;
      const zbsStatus status = queue->Calculate(&done, 0, 0);
      if (status != 0) last = status;
      ++n;
    }
    if (steps != nullptr) *steps = n;
    return last;
  }

  std::filesystem::path library;
  std::unique_ptr<zCalcQueue> queue;
};
