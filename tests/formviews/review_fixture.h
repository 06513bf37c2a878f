// A return over a small library whose federal form set offers six reviews
// (R0-R5) about the fields of its form MAIN, each item shown always:
// R0 one tip, R1 a missing entry and an error, R2 one tip, R3 a tip and an
// error, R4 and R5 a tip each. The condition scripts are installed for the
// test's length.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcScriptContext.h"
#include "formlib/zfdValueCell.h"
#include "formviews/zrvChoice.h"
#include "formviews/zweReviewList.h"
#include "returnmodel/text/ztfItemNode.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

inline std::string ReviewLibrary() {
  std::string s = "file \"FED/REV.FL1\"\n  group\n    formset FED\n      number 1\n      message \"Federal\"\n"
                  "      flags 0x10020\n    end\n"
                  "    block 7000 texts\n      \"MAIN\"\n    end\n"
                  "    reviews \"Final review\"\n";
  const char* items[6][2] = {{"tip MAIN.A \"R0 a\"", nullptr},
                             {"missing MAIN.A \"R1 a\"", "error MAIN.B \"R1 b\""},
                             {"tip MAIN.A \"R2 a\"", nullptr},
                             {"tip MAIN.C \"R3 a\"", "error MAIN.A \"R3 b\""},
                             {"tip MAIN.B \"R4 a\"", nullptr},
                             {"tip MAIN.C \"R5 a\"", nullptr}};
  for (int r = 0; r < 6; ++r) {
    s += "      review R" + std::to_string(r) + " \"Review " + std::to_string(r) + "\"\n";
    for (int i = 0; i < 2 && items[r][i] != nullptr; ++i)
      s += "        item I" + std::to_string(r) + std::string(1, static_cast<char>('A' + i)) + " " + items[r][i] + "\n";
    s += "      end\n";
  }
  s += "    end\n  end\n"
       "  group\n    form MAIN\n      set FED 1\n      number 1\n      title \"Main form\"\n    end\n"
       "    block 1900 fields\n      field A type 10\n      field B type 10\n      field C type 10\n    end\n  end\n"
       "end\n";
  return s;
}

class ReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_EQ(testsupport::CompileLibrary(ReviewLibrary(), std::filesystem::path(temp.path()) / "lib", "rev"), "");
    ASSERT_EQ(testsupport::OpenLibraryReturn(std::filesystem::path(temp.path()) / "lib", &lib), 0);
    zbsStatus status = 0;
    main = ztfForm::AsForm(lib.set->CreateFormCopy(&status, zbsId8("MAIN"), 0, 0));
    ASSERT_EQ(status, 0);
    zCalcInstallConditionScripts(nullptr, nullptr);
  }
  void TearDown() override {
    zCalcInstallConditionScripts(nullptr, nullptr, true);
    lib.engine.reset();
  }
  // The text of an item node ("R1 b"); "-" for none.
  static std::string Text(ztfTreeNode* node) {
    auto* locator = dynamic_cast<ztfLocatorNode*>(node);
    if (locator == nullptr || locator->GetObjectList() == nullptr) return "-";
    zbsString text;
    EXPECT_EQ(locator->GetObjectList()->ComposeText(text), 0);
    return text.GetText();
  }
  // A choice that picks the reviews of the list only.
  zrvChoice* Pick(std::initializer_list<int> reviews) {
    zbsStatus status = 0;
    zrvChoice* choice = GetOrCreateChoice(&status, lib.set);
    EXPECT_EQ(status, 0);
    choice->ClearSelection();
    for (int r : reviews) choice->Select(static_cast<std::uint16_t>(r));
    return choice;
  }

  testsupport::TempDir temp;
  testsupport::LibraryReturn lib;
  ztfForm* main = nullptr;
};
