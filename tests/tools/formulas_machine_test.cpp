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

// Compiles function F of a form with the given body and runs it on the
// machine: the whole number it returns.
void ExpectResult(const std::string& body, std::int32_t expected) {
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
)" + body + R"(      end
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
  EXPECT_EQ(static_cast<std::int32_t>(value->GetPayload()), expected);
  FreeValue(value);
}

// A long flat chain (as generated libraries and long sums make) compiles
// without the compiler going deeper for each term, and runs left to right:
// 1 + 2 - 1 + 2 - 1 ... over 5,000 terms is 1 + 2,500 x 2 - 2,499.
TEST(FormulasOnTheMachine, AFlatChainOfFiveThousandTermsRunsLeftToRight) {
  std::string chain = "1";
  for (int n = 2; n <= 5000; ++n) chain += n % 2 == 0 ? " + 2" : " - 1";
  ExpectResult("        return " + chain + "\n", 2502);
}

// The first return ends the run.
TEST(FormulasOnTheMachine, ReturnEndsTheFunction) {
  ExpectResult(
      "        local V whole\n        V = 11\n        if V > 10\n          return 1\n        end\n        return 2\n",
      1);
}

}  // namespace
}  // namespace formlibtool::testing
