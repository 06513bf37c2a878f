#include "formlib/zfdDiagBlock.h"

void zfdDiagBlock::Retarget(zfdFormDefBase* form, std::uint16_t n) {
  if (IsOpen()) Close();
  SetPrimaryOwner(form);
  SetSubId(n);
}
