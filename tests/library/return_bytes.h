// Opening a return from bytes and saving it into bytes, every step the way
// the program takes them.
#pragma once

#include <cstdint>
#include <vector>

#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/memstream.h"

namespace returnbytes {

using Bytes = std::vector<std::uint8_t>;

// Header and return objects, the list of form sets, then each form set:
// the first failing status.
inline zbsStatus Open(ztfTaxReturn* into, const Bytes& bytes) {
  testsupport::BinaryIn in(testsupport::Bytes(bytes.begin(), bytes.end()));
  zbsStatus st = into->AttachFile(&in);
  if (st != 0) return st;
  st = into->LoadFromFile();
  ztfFormSetInfoList infos;
  if (st == 0) st = into->ReadFormSetInfos(&infos);
  for (std::uint16_t i = 0; st == 0 && i < infos.GetCount(); ++i) {
    zbsId8 failed;
    st = into->LoadFormSet(infos.GetAt(i), &failed, 0, 0);
  }
  zbsStatus detached = 0;
  into->DetachFile(&detached);
  return st;
}

inline zbsStatus Save(ztfTaxReturn* from, Bytes* bytes) {
  testsupport::BinaryOut out;
  const zbsStatus st = from->Save(&out, nullptr, 0, 1);
  bytes->assign(out.Data().begin(), out.Data().end());
  return st;
}

}  // namespace returnbytes
