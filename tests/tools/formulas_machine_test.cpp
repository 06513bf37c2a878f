// Compiled formulas run on the program's formula machine: the header, the
// typed locals, constants, arithmetic and the result are what it expects.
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
        local U whole
        local T whole
        T = 2 + 3 * 4
        U = T + round(2.4)
        return -U * 2 + abs(-3)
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
  EXPECT_EQ(static_cast<std::int32_t>(value->GetPayload()), -29);  // -(14 + 2) * 2 + 3
  FreeValue(value);
}

}  // namespace
}  // namespace formlibtool::testing
