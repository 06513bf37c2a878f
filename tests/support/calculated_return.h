// A return over a copy of a compiled form library, as LibraryReturnTest
// opens it, with a calculation queue listening and its Form 1040 made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/library_return.h"

class CalculatedReturnTest : public LibraryReturnTest {
 protected:
  void OpenCalculatedReturn(const char* library, const char* tag) {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_NO_FATAL_FAILURE(OpenReturn(library, tag));
    zbsStatus st = 0;
    queue = std::make_unique<zCalcQueue>(&st, engine.get());
    ASSERT_EQ(st, 0);
    ASSERT_EQ(queue->Listen(engine.get()), 0);
    f1040 = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("F1040"), 0, 0));
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    queue.reset();
    LibraryReturnTest::TearDown();
  }
  void Drain() {
    for (int n = 0; queue->CountPending(nullptr) != 0 && n < 100000; ++n) {
      ztfFormBase* done = nullptr;
      (void)queue->Calculate(&done, 0, 0);  // a failing formula shows in the values checked
    }
  }
  ztfForm* Find(const char* name, std::uint16_t copy) { return ztfForm::AsForm(set->FindForm(zbsId8(name), copy)); }
  // The names of the forms of the return with their copy numbers.
  std::vector<std::string> Forms() {
    std::vector<std::string> names;
    for (std::uint16_t i = 0; i < set->GetFormCount(); ++i) {
      ztfFormSetMember* member = set->GetFormAt(i);
      char key[9];
      names.push_back(std::string(member->GetNameKey().GetText(key)) + "#" + std::to_string(member->GetCopyNumber()));
    }
    return names;
  }

  std::unique_ptr<zCalcQueue> queue;
  ztfForm* f1040 = nullptr;
};
