// Compiled formulas run on the program's formula machine: the header, the
// typed locals and arrays, jumps, short-circuit tests and the result are
// what it expects.
#include <string>

#include "calc/valuelib.h"
#include "calc/zCalcFormulaMachine.h"
#include "tests/tools/formlib_helpers.h"

namespace formlibtool::testing {
namespace {

TEST(FormulasOnTheMachine, ACompiledFunctionComputesItsResult) {
  const char* source = R"(file "M.FL1"
  group
    form M
      set S 1
      number 1
    end
    block 1900 fields
      field X type 10
    end
    calc
      function F returns whole
        local A[3] whole
        local T whole
        A[1] = 2
        A[2] = 3 * 4
        A[3] = 100
        unset(A[3])
        T = sum(A[1..3])
        if T > 20
          T = 0
        elif T == 14 and not (T < 0)
          T = T + round(2.4)
        else
          T = -1
        end
        switch T - 6
        case 1, 2
          T = 1000
        case 10
          T = T + 1
        default
          T = 2000
        end
        switch T
        case 17
          T = T - 1
        end
        if T in (1, 3..5, 16)
          T = T + 0
        else
          T = 1000
        end
        return -T * 2 + if(T > 10 or T < 0, 4, 0) div 2 + abs(-1) + if(T in (17..20), 500, 0)
      end
    end
  end
end
)";
  const BuildResult result = BuildOk({{"machine", source}});
  ASSERT_EQ(result.files.size(), 1u);
  zbsStatus status = 0;
  zCalcFormulaMachine machine(&status);
  ASSERT_EQ(status, 0);
  zCalcFormulaBytes reader(RecordOf(&result.files[0], 13300, 1));
  machine.Start(&reader, 0, 0);
  ASSERT_EQ(machine.RunFormula(), 0);
  EXPECT_EQ(zCalcFormulaMachineBase::GetTop(), -1);  // every instruction consumed what it pushed
  zfdValueCell* value = reader.TakeResult();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(static_cast<std::int32_t>(value->GetPayload()), -29);  // -(14 + 2) * 2 + 4 div 2 + 1
  FreeValue(value);
}

// A long flat chain (as generated libraries and long sums make) compiles
// without the compiler going deeper for each term, and runs left to right:
// 1 + 2 - 1 + 2 - 1 ... over 5,000 terms is 1 + 2,500 x 2 - 2,499.
TEST(FormulasOnTheMachine, AFlatChainOfFiveThousandTermsRunsLeftToRight) {
  std::string chain = "1";
  for (int n = 2; n <= 5000; ++n) chain += n % 2 == 0 ? " + 2" : " - 1";
  const std::string source = R"(file "M.FL1"
  group
    form M
      set S 1
      number 1
    end
    block 1900 fields
      field X type 10
    end
    calc
      function F returns whole
        return )" + chain + R"(
      end
    end
  end
end
)";
  const BuildResult result = BuildOk({{"machine", source}});
  ASSERT_EQ(result.files.size(), 1u);
  zbsStatus status = 0;
  zCalcFormulaMachine machine(&status);
  ASSERT_EQ(status, 0);
  zCalcFormulaBytes reader(RecordOf(&result.files[0], 13300, 1));
  machine.Start(&reader, 0, 0);
  ASSERT_EQ(machine.RunFormula(), 0);
  EXPECT_EQ(zCalcFormulaMachineBase::GetTop(), -1);
  zfdValueCell* value = reader.TakeResult();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(static_cast<std::int32_t>(value->GetPayload()), 2502);
  FreeValue(value);
}

TEST(FormulasOnTheMachine, ReturnEndsTheFunction) {
  const char* source = R"(file "M.FL1"
  group
    form M
      set S 1
      number 1
    end
    block 1900 fields
      field X type 10
    end
    calc
      function F returns whole
        local V whole
        V = 11
        if V > 10
          return 1
        end
        return 2
      end
    end
  end
end
)";
  const BuildResult result = BuildOk({{"machine", source}});
  ASSERT_EQ(result.files.size(), 1u);
  zbsStatus status = 0;
  zCalcFormulaMachine machine(&status);
  ASSERT_EQ(status, 0);
  zCalcFormulaBytes reader(RecordOf(&result.files[0], 13300, 1));
  machine.Start(&reader, 0, 0);
  ASSERT_EQ(machine.RunFormula(), 0);
  EXPECT_EQ(zCalcFormulaMachineBase::GetTop(), -1);
  zfdValueCell* value = reader.TakeResult();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(static_cast<std::int32_t>(value->GetPayload()), 1);  // the first return ends the run
  FreeValue(value);
}

}  // namespace
}  // namespace formlibtool::testing
