// Formula blocks run from arbitrary bytes: damaged headers, operands past
// the code, jumps anywhere, stack underflow and overflow and nested function
// calls must end the run with a status and an empty value stack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "calc/zCalcFormulaMachine.h"
#include "formlib/zfdValueCell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    RegisterDefaultTextHeap();
    zCalcFormulaMachineBase::SetInstructionLimit(20000);  // jumps may loop
    return true;
  }();
  (void)ready;
  zbsStatus status = 0;
  zCalcFormulaMachine machine(&status);
  zCalcFormulaBytes reader(std::vector<std::uint8_t>(data, data + size));
  machine.Start(&reader, 0, 0);
  status = machine.RunFormula();
  (void)status;
  if (zCalcFormulaMachineBase::GetTop() != -1) std::abort();
  return 0;
}
