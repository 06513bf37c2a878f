#include "formlib/zfdDiagBlock.h"

void zfdDiagBlock::Retarget(zfdFormDefBase* form, std::uint16_t n) {
  if (IsOpen()) (void)Close();  // the block is retargeted whatever its release answers
  SetPrimaryOwner(form);
  SetSubId(n);
}
