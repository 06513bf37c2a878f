// A test base that compiles a form-library source into a temporary folder
// and opens a forms engine over it with one return and one form set of the
// given name.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/tempdir.h"
#include "tools/formlib/compile.h"

class CompiledSetTest : public ::testing::Test {
 protected:
  void OpenSet(const std::string& source, const char* setName) {
    const formlibtool::BuildResult built = formlibtool::BuildLibrary({{"fixture", source}});
    ASSERT_TRUE(built.Ok()) << (built.errors.empty() ? "" : built.errors.front().Format());
    ASSERT_EQ(formlibtool::WriteLibrary(built, libraryDir.path()), "");
    ztfEngineConfig config;
    config.folders = {libraryDir.path()};
    config.buildFlag = 1;
    zbsStatus st = 0;
    engine = std::make_unique<ztfEngine>(&st, config);
    ASSERT_EQ(st, 0);
    ret = new ztfTaxReturn(&st, engine.get());
    set = new ztfFormSet(&st, ret, setName);
    ASSERT_EQ(st, 0);
    ASSERT_NE(set->GetFormDefinition(), nullptr);
    // Text values of the tests go to the default heap.
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  }
  void TearDown() override { engine.reset(); }

  ztfForm* Make(const char* name, std::uint16_t copy) {
    zbsStatus st = 0;
    auto* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name), copy, 0));
    EXPECT_EQ(st, 0) << name;
    return form;
  }

  testsupport::TempDir libraryDir;
  std::unique_ptr<ztfEngine> engine;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* set = nullptr;
};
