// A return over a small compiled interview: a main form with a dependents
// table and a choice group, a multi-copy W-2, the whole interview in three
// item sets under block 3302 and a planning topic tree in block 3300; and a
// navigation outline that records the row changes it is told of.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/alloc.h"
#include "formlib/zfdValueCell.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zouOutline.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/support/compiled_library.h"
#include "tests/support/library_return.h"

namespace interviewfixture {

// Forms and item sets; `extra` is appended inside the form set's group.
inline std::string Source(const std::string& sets = "", const std::string& extraGroups = "") {
  return R"(file "INTERVW.FL1"
  group
    formset FED
      number 1
    end
)" + sets + R"(
    block 3200 data word 7 byte 1 text "WAGES" text "Wages, salaries" byte 3 byte 4
  end
  group
    formset FED short
      number 1
    end
    block 3200 data word 7 byte 0 text "FED" text "The set itself" byte 0 byte 0
  end
)" + extraGroups + R"(
  group
    form MAIN
      set FED 1
      number 1
      kind 1
      title "Main"
    end
    block 1900 fields
      field NAME type 7
      field D1 type 7 attr 0x40
      field D2 type 10 attr 0x40
      field G1 type 1
      field C1 type 3
      field C2 type 3
      field AGE type 10 attr 0x80
      field NOTE type 7 attr 0x80
      field GOAL type 7 attr 0x80
    end
    block 2000 tables
      table DEPS first 2 last 3 word12 5 word14 '1'
    end
    block 1510 words 2
  end
  group
    form W2
      set FED 1
      number 2
      kind 2
      title "W-2"
      copykey EMP
    end
    block 1900 fields
      field EMP type 7
      field AMT type 10
    end
  end
end
)";
}

// The whole interview (set 0 of block 3302) and the planning tree (3300).
inline std::string Sets() {
  return R"(
    itemset 3302 parts 4600 4610 4620 4630 4640 4650 default TOP
      item TOP values 0 0 0 0 0
        list2 "INCOME" "FAMILY"
      end
      item INCOME values 2 0 0 0 1
        first "TOP"
        third "Money you earned"
        prompt "Income"
        list1 "salary" "Wages"
        list2 "W2ITEM"
      end
      item W2ITEM values 2 0 0 0 0
        first "INCOME"
        code tableref ( elem W2 )
        numbers W2 2
        prompt "W-2 from " 0
        list1 "employer"
      end
      item FAMILY values 0 1 1 0 0
        first "TOP"
        prompt "Family"
        list2 "PERSON" "DEP"
      end
      item DEP values 2 0 0 0 1
        first "FAMILY"
        code tableref name "DEPS" ( elem MAIN )
        numbers MAIN 2 3
        prompt "Dependent " 0
        list1 "child"
      end
      item PERSON values 0 0 0 1 0
        first "FAMILY"
        numbers MAIN 1 4 5 6
        prompt "You"
      end
      named TOP name "CALC"
        routine
          number 9
        end
      end
      entry name "ALPHA"
        routine
          stop
        end
      end
      key W2 2 W2ITEM
      key MAIN 1 PERSON
      key MAIN 2 DEP
      key MAIN 3 DEP
      key MAIN 4 PERSON
      list W2 items W2ITEM
      list MAIN DEPS items DEP
      list MAIN items PERSON
    end
    itemset 3300 parts 4000 4100 4200 4300 4400 4500
      item PLAN values 0 0 0 0 0
        list2 "GOALS" "BUDGET"
      end
      item GOALS values 0 0 0 0 1
        first "PLAN"
        prompt "Goals"
        list1 "retire"
      end
      item BUDGET values 1 0 0 0 0
        first "PLAN"
        prompt "Budget"
      end
    end
)";
}

// Two further sources of the form set, each with one more set of 3302.
inline std::string ExtraSets() {
  std::string groups;
  for (const char* name : {"EXTRA1", "EXTRA2"}) {
    groups += std::string(R"(
  group
    formset FED short
      number 1
    end
    itemset 3302 parts 4600 4610 4620 4630 4640 4650
      item HEAD)") + name + R"(
      end
      item )" + name + R"( values 0 0 0 0 0
        first "TOP"
        prompt ")" + name + R"("
      end
    end
  end
)";
  }
  return groups;
}

// A navigation outline that keeps the row changes it hears as text.
class RecordingOutline : public zouNavigationOutline {
 public:
  RecordingOutline(zbsStatus* status, ztfTaxReturn* ret, bool notify) : zouNavigationOutline(status, ret, notify) {}
  // Keeping the record allocates: running out of memory is reported through
  // the status, as a real outline's window would.
  void OnRowsChanged(zbsStatus* status, std::uint16_t kind, std::uint16_t first, std::uint16_t count,
                     std::uint16_t selected) override {
    const zbsStatus kept = zbs::Try([&] {
      calls.push_back(std::to_string(kind) + ":" + std::to_string(first) + "+" + std::to_string(count) +
                      (selected != 0 ? "*" : ""));
    });
    if (kept != 0 && status != nullptr && *status == 0) *status = kept;
  }
  std::vector<std::string> calls;
};

class InterviewTest : public LibraryReturnTest {
 protected:
  void Compile(const std::string& source) {
    namespace fs = std::filesystem;
    library = fs::path(temp.path()) / "ivlib";
    ASSERT_EQ(testsupport::CompileLibrary(source, library, "interview"), "");
    OpenReturn(library.string().c_str(), "iv");
    // Text values of the tests go to the default heap.
    (void)RegisterDefaultTextHeap();
  }
  void TearDown() override {
    tree.reset();
    outline.reset();
    LibraryReturnTest::TearDown();
  }

  ztfForm* Make(const char* name, std::uint16_t copy) {
    zbsStatus st = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name), copy, 0));
    EXPECT_EQ(st, 0) << name;
    return form;
  }
  void SetText(ztfForm* form, std::uint16_t field, const char* text, std::uint16_t row = 0) {
    ASSERT_EQ(testsupport::StoreText(form, field, row, text), 0);
  }
  void SetNumber(ztfForm* form, std::uint16_t field, std::int32_t value, std::uint16_t row = 0) {
    ASSERT_EQ(testsupport::StoreNumber(form, field, row, value), 0);
  }
  void Clear(ztfForm* form, std::uint16_t field, std::uint16_t row = 0) {
    ASSERT_EQ(form->StoreValue(field, row, nullptr, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }

  // The outline over a kind-0 tree of the form set.
  zbsStatus Open(std::uint32_t kind = 0, bool notify = true) {
    // Made through the allocation helper: the allocation walks run it.
    zbsStatus st = 0;
    outline = zbs::New<RecordingOutline>(&st, &st, ret, notify);
    if (st != 0) return st;
    tree = zbs::New<zinInterviewTree>(&st, &st, set, kind, outline.get(), nullptr, -1);
    return st;
  }

  // The shown rows as "name" with "+" for an open node, "*" for the current.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (std::uint16_t i = 0; i < outline->CountOutlineNodes(); ++i) {
      ztfTreeNode* node = outline->GetOutlineNodeAt(i);
      std::string row = node->GetNameText().GetText();
      if (node->GetOpenFlag()) row += "+";
      if (node == outline->GetCurrentNode()) row += "*";
      rows.push_back(row);
    }
    return rows;
  }
  // Every node of the tree (shown or not), depth first, as names.
  std::vector<std::string> AllNodes() const {
    std::vector<std::string> names;
    Walk(outline->GetHiddenRoot(), &names);
    return names;
  }
  static void Walk(ztfTreeNode* node, std::vector<std::string>* names) {
    for (std::uint16_t i = 0; i < node->GetChildCount(); ++i) {
      ztfTreeNode* child = node->GetChild(i);
      names->push_back(child->GetNameText().GetText());
      Walk(child, names);
    }
  }
  zinInterviewNode* Node(const std::string& title) const {
    ztfTreeIterator it(outline.get(), nullptr);
    for (ztfTreeNode* node = it.First(); node != nullptr; node = it.Next())
      if (title == node->GetNameText().GetText()) return zinInterviewNode::From(node);
    return nullptr;
  }

  std::filesystem::path library;
  std::unique_ptr<RecordingOutline> outline;
  std::unique_ptr<zinInterviewTree> tree;
};

}  // namespace interviewfixture
