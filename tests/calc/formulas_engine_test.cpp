// Formulas written in the form-library source language, compiled by formlib
// and run by the calculation engine over a return: a chain of items, a
// function, a lookup table, a row sum and a total over every copy of a
// multi-copy form, kept current as fields change.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "tests/calc/compiled_return.h"
#include "tests/support/library_return.h"
#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "tools/formlib/compile.h"

namespace {

const char* const kSource = R"(file "LANG.FL1"
  group
    formset FED
      number 1
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field A type 10         # 1
      field B type 10         # 2
      field C type 10         # 3
      field TOTAL type 10     # 4
      field LOOK type 10      # 5
      field FUNC type 10      # 6
      field ROWS type 10      # 7
      field AMT type 10 attr 0x40   # 8, rows 1-5
    end
    block 2000 tables
      table LINES first 8 last 8 word12 5 word14 '1'
    end
    calc
      lookup 1
        row 0 0
        row 10 500
        row 20 1500
      end
      function TRIPLE returns whole
        param V whole
        return V * 3
      end
      item BCALC
        B = A * 2
      end
      item CCALC
        C = B + 1
      end
      item TOTAL
        TOTAL = sum(W2[*]:NET)
      end
      item LOOK
        if A <= 20
          LOOK = lookup(1, A)
        else
          clear(LOOK)
        end
      end
      item FUNC
        FUNC = TRIPLE(A)
      end
      item ROWS
        ROWS = sum(AMT[1..5])
      end
    end
  end
  group
    form W2
      set FED 1
      number 2
      kind 2
      maxcopies 20
    end
    block 1900 fields
      field WAGES type 10
      field NET type 10
    end
    calc
      item NETCALC
        NET = WAGES - 100
      end
    end
  end
end
)";

class FormulaEngineTest : public CompiledReturnTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CompileAndOpen("lang", kSource)); }

  // The field's value; -1 when it holds none.
  std::int64_t Get(ztfForm* form, std::uint16_t field, std::uint16_t row = 0) {
    zbsStatus st = 0;
    const ztfField* entry = form->GetField(&st, field, row, false);
    return entry != nullptr && (entry->GetFlags() & 1) != 0 ? static_cast<std::int32_t>(entry->GetValue().GetPayload())
                                                            : -1;
  }
};

TEST_F(FormulaEngineTest, CompiledFormulasKeepTheReturnCurrent) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_NE(main, nullptr);
  std::vector<ztfForm*> w2;
  for (std::uint16_t copy = 1; copy <= 3; ++copy) w2.push_back(Make("W2", copy));
  ASSERT_EQ(Drain(), 0);

  Set(main, 1, 7);
  Set(main, 8, 10, 1);
  Set(main, 8, 5, 3);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, 2), 14);
  EXPECT_EQ(Get(main, 3), 15);
  EXPECT_EQ(Get(main, 5), 350);  // 7/10 of the way from 0 to 500
  EXPECT_EQ(Get(main, 6), 21);
  EXPECT_EQ(Get(main, 7), 15);

  Set(w2[0], 1, 1000);
  Set(w2[1], 1, 2000);
  Set(w2[2], 1, 3000);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(w2[1], 2), 1900);
  EXPECT_EQ(Get(main, 4), 900 + 1900 + 2900);

  Set(w2[1], 1, 2500);
  Set(main, 1, 30);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(main, 4), 900 + 2400 + 2900);
  EXPECT_EQ(Get(main, 3), 61);
  EXPECT_EQ(Get(main, 5), -1);  // cleared beyond the table
}

}  // namespace
