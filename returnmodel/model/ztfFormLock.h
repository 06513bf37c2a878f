// Scoped locks of a form and of its definition: taken on construction
// (null form: zbs::kNullItem) and given back at the end of the scope when
// they were taken.
#pragma once

#include "foundation/status.h"
#include "returnmodel/model/ztfForm.h"

class ztfFormLock {
 public:
  explicit ztfFormLock(ztfFormBase* form) : m_form(form), m_status(form != nullptr ? form->Lock() : zbs::kNullItem) {}
  ~ztfFormLock() {
    if (m_status == 0) (void)m_form->Unlock();  // giving back a lock held cannot fail
  }
  ztfFormLock(const ztfFormLock&) = delete;
  ztfFormLock& operator=(const ztfFormLock&) = delete;
  zbsStatus GetStatus() const { return m_status; }

 private:
  ztfFormBase* m_form;
  zbsStatus m_status;
};

class ztfDefinitionLock {
 public:
  explicit ztfDefinitionLock(ztfFormBase* form)
      : m_form(form), m_status(form != nullptr ? form->LockDefinition() : zbs::kNullItem) {}
  ~ztfDefinitionLock() {
    if (m_status == 0) (void)m_form->UnlockDefinition();  // the lock taken above is held, so its release succeeds
  }
  ztfDefinitionLock(const ztfDefinitionLock&) = delete;
  ztfDefinitionLock& operator=(const ztfDefinitionLock&) = delete;
  zbsStatus GetStatus() const { return m_status; }

 private:
  ztfFormBase* m_form;
  zbsStatus m_status;
};
