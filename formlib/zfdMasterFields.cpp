// Fields of a set that borrows its fields from a master set.
#include "formlib/status.h"
#include "formlib/zfdFieldRefBlock.h"
#include "formlib/zfdFormDef.h"

namespace {
// Holds a form definition's directory lock for a scope.
class DirectoryLock {
 public:
  // The constructor takes the lock and keeps the status; the destructor gives back only a lock
  // that was taken, so each return path below releases what it holds.
  explicit DirectoryLock(zfdFormDef* form) : m_form(form), m_status(form->Lock()) {}
  ~DirectoryLock() {
    if (m_status == zbs::kOk) (void)m_form->Unlock();  // giving back a held lock cannot fail
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  zbsStatus GetStatus() const { return m_status; }

 private:
  zfdFormDef* m_form;
  zbsStatus m_status;
};
}  // namespace

// The field's index in this set's own form selects a reference, which yields the master form's key
// and a field index there; the record at that index starts with the field's key in the master. A
// set without a master answers with itself and the given keys, without checking that they exist.
// The outputs are written only on success.
zbsStatus zfdFormDefSet::ResolveFieldInMaster(zfdFormDefSet** set, zbsId8* formKey, zbsId8* fieldKey,
                                              const zbsId8& form, const zbsId8& field) {
  if (!RefersToMasterSet()) {
    *set = this;
    *formKey = form;
    *fieldKey = field;
    return zbs::kOk;
  }
  zfdFormDef* own = Find(form);
  if (own == nullptr) return zfd::kFormNotFound;
  DirectoryLock ownLock(own);
  if (ownLock.GetStatus() != zbs::kOk) return ownLock.GetStatus();
  const std::uint16_t index = own->FindFieldIndex(field);
  // Index 0 means no such field.
  if (index == 0) return zfd::kFieldNotFound;

  zbsId8 masterFormKey;
  std::uint16_t masterIndex = 0;
  zfdMasterRefBlock references(own);
  zbsStatus status = references.Open();
  if (status == zbs::kOk) status = references.FindReference(index, &masterFormKey, &masterIndex);
  (void)references.Close();  // giving back a held block cannot fail
  // Tested only after the block is given back, so a failed lookup takes the same way out.
  if (status != zbs::kOk) return status;

  zfdFormDefSet* master = nullptr;
  status = GetMasterSet(&master);
  if (status != zbs::kOk) return status;
  zfdFormDef* masterForm = master->Find(masterFormKey);
  if (masterForm == nullptr) return zfd::kFormNotFound;
  DirectoryLock masterLock(masterForm);
  if (masterLock.GetStatus() != zbs::kOk) return masterLock.GetStatus();
  const std::uint8_t* record = masterForm->GetFieldRecord(masterIndex);
  if (record == nullptr) return zfd::kFieldNotFound;
  *set = master;
  *formKey = masterFormKey;
  fieldKey->SetBytes(record);
  return zbs::kOk;
}
