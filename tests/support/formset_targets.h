// The named targets a return document's form set brings (the allocation
// target), installed as the program installs them at start-up for as long
// as the object lives; the hook before comes back after. A fixture whose
// documents must have them holds one made before its documents.
#pragma once

#include "formviews/ztfAllocationCmdTarget.h"
#include "formviews/ztfDocument.h"

namespace testsupport {

class FormSetTargets {
 public:
  FormSetTargets() : m_previous(ztfSetFormSetTargetHook(&ztfRegisterAllocationTarget)) {}
  ~FormSetTargets() { (void)ztfSetFormSetTargetHook(m_previous); }
  FormSetTargets(const FormSetTargets&) = delete;
  FormSetTargets& operator=(const FormSetTargets&) = delete;

 private:
  ztfFormSetTargetHook m_previous;
};

}  // namespace testsupport
