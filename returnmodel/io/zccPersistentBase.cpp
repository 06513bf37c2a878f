/*
 * Ties persistent objects to the return, form set, form or field they belong to, and creates them
 * from a class name. Class records form a linked list that registration fills and FindByName
 * searches; CreatePersistentObject uses the record found to check the target kind and call the
 * matching creator. A constructor puts the object on its target's list and remembers the target,
 * Attach moves it to another target of the same kind, and the destructor takes it off again. The
 * target members must therefore agree with the list that holds the object.
 */
#include "returnmodel/io/zccPersistentBase.h"

#include <cstring>

#include "foundation/zbsPtrArray.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"

// ---------------------------------------------------------------------------
// Class records.

namespace {

// The process-wide list, filled by static initialisers. A plain pointer is
// zero before any initialiser runs, whatever the order of the source files.
zccClassRecord* g_records = nullptr;

// Stands for "no such class", so lookups always return a usable record and callers test IsNull
// instead of a null pointer.
zccClassRecord g_nullRecord = {"NullTypeId", 0,       zccTarget::kForm, nullptr, nullptr,
                               nullptr,      nullptr, nullptr,          nullptr};

}  // namespace

void zccClassRecord::Register(zccClassRecord* record) {
  if (record == nullptr) return;
  for (const zccClassRecord* r = g_records; r != nullptr; r = r->next) {
    // Linking a record a second time would overwrite its next pointer and could close the list
    // into a ring, on which a search for an unknown name would never end.
    if (r == record) return;
  }
  // New records go to the front, so of two with the same name the one registered last is found.
  record->next = g_records;
  g_records = record;
}

const zccClassRecord* zccClassRecord::FindByName(const char* name) {
  if (name != nullptr) {
    for (const zccClassRecord* r = g_records; r != nullptr; r = r->next) {
      if (r->name != nullptr && std::strcmp(r->name, name) == 0) return r;
    }
  }
  return &g_nullRecord;
}

const zccClassRecord* zccClassRecord::GetNullRecord() { return &g_nullRecord; }

// Only the creators without a target and on a field are given. The null ones make
// CreatePersistentObject end without an object for those targets.
zccClassRecord zccPersistentBase::s_classRecord = {
    "zccPersistentBase",
    zccPersistentBase::kClassId,
    zccTarget::kField,
    &zccCreators<zccPersistentBase>::NoTarget,
    nullptr,
    nullptr,
    nullptr,
    &zccCreators<zccPersistentBase>::OnField,
    nullptr};

namespace {
zccClassRegistrar g_baseRegistrar(&zccPersistentBase::s_classRecord);
}  // namespace

// ---------------------------------------------------------------------------
// Construction and targets.

namespace {

// Adds the object to a list; a failure goes into *status.
bool AddTo(zbsStatus* status, zbsObArray* list, zccPersistentBase* object) {
  zbsStatus st = list ? list->Add(object) : zbs::kBadArgument;
  if (st != 0) *status = st;
  return st == 0;
}

ztfReturnNode* ReturnOf(ztfFormSetNode* formSet) {
  return formSet ? formSet->GetReturnNode() : nullptr;
}

}  // namespace

zccPersistentBase::zccPersistentBase(zbsStatus* status, ztfReturnNode* ret) {
  if (*status != 0) return;
  if (ret == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  // m_return is set only once the list has taken the object, so a failed constructor does not
  // claim a list the object is not in. The other constructors keep the same order.
  if (AddTo(status, ret->GetReturnObjectList(), this)) m_return = ret;
}

zccPersistentBase::zccPersistentBase(zbsStatus* status, ztfFormSetNode* formSet) {
  if (*status != 0) return;
  if (formSet == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  if (AddTo(status, formSet->GetFormSetObjectList(), this)) {
    m_formSet = formSet;
    // The return is derived from the form set, so an object on a form set can reach both levels.
    // Objects on forms and fields fill in the whole chain in the same way.
    m_return = ReturnOf(formSet);
  }
}

zccPersistentBase::zccPersistentBase(zbsStatus* status, ztfFormNode* form) {
  if (*status != 0) return;
  if (form == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  if (AddTo(status, form->GetFormObjectList(), this)) {
    m_form = form;
    m_formSet = form->GetFormSetNode();
    m_return = ReturnOf(m_formSet);
  }
}

zccPersistentBase::zccPersistentBase(zbsStatus* status, ztfFormNode* form, std::uint16_t field,
                                     std::uint16_t row) {
  if (*status != 0) return;
  // Field number 0 would make the object look like a form target while it
  // sits in the field list, and it would leave the wrong list when deleted.
  if (form == nullptr || field == 0) {
    *status = zbs::kBadArgument;
    return;
  }
  if (AddTo(status, form->GetFieldObjectList(), this)) {
    m_form = form;
    m_formSet = form->GetFormSetNode();
    m_return = ReturnOf(m_formSet);
    m_field = field;
    m_row = row;
  }
}

zccPersistentBase::~zccPersistentBase() {
  // The object leaves its target's list before its memory goes, so the list keeps no dangling
  // pointer. An object without a target has no list to leave and deletes m_owned instead.
  if (zbsObArray* list = GetTargetList()) {
    list->RemoveItem(this);
  } else {
    delete m_owned;
  }
}

zbsObArray* zccPersistentBase::GetTargetList() const {
  if (IsReturnTarget()) return m_return->GetReturnObjectList();
  if (IsFormSetTarget()) return m_formSet->GetFormSetObjectList();
  if (IsFormTarget()) return m_form->GetFormObjectList();
  if (IsFieldTarget()) return m_form->GetFieldObjectList();
  return nullptr;
}

// The kind of target never changes: an object on a form set looks only at formSet and ignores the
// other targets. The result is 0 when a status was already set or there is no target, and 1
// otherwise, even if the move failed, so callers must look at *status too.
int zccPersistentBase::Attach(zbsStatus* status, ztfReturnNode* ret, ztfFormSetNode* formSet,
                              ztfFormNode* form, std::uint16_t field, std::uint16_t row) {
  if (*status != 0 || !HasTarget()) return 0;
  // The object joins the new list before it leaves the old one, so a failure
  // leaves it where it was.
  auto move = [&](zbsObArray* from, zbsObArray* to) {
    if (!AddTo(status, to, this)) return false;
    from->RemoveItem(this);
    return true;
  };
  if (IsReturnTarget()) {
    if (ret == nullptr) {
      *status = zbs::kBadArgument;
    } else if (move(m_return->GetReturnObjectList(), ret->GetReturnObjectList())) {
      m_return = ret;
    }
  } else if (IsFormSetTarget()) {
    if (formSet == nullptr) {
      *status = zbs::kBadArgument;
    } else if (move(m_formSet->GetFormSetObjectList(), formSet->GetFormSetObjectList())) {
      m_formSet = formSet;
      m_return = ReturnOf(formSet);
    }
  } else if (IsFormTarget()) {
    if (form == nullptr) {
      *status = zbs::kBadArgument;
    } else if (move(m_form->GetFormObjectList(), form->GetFormObjectList())) {
      m_form = form;
      m_formSet = form->GetFormSetNode();
      m_return = ReturnOf(m_formSet);
    }
  } else {
    // Field and row are checked before anything moves, so a refused call leaves the old target
    // complete.
    if (form == nullptr || field == 0) {
      *status = zbs::kBadArgument;
      return 1;
    }
    // A form has one list for all its fields, so going from field 12 to field 15 on the same form
    // changes only the numbers and leaves the list alone.
    if (form != m_form) {
      if (!move(m_form->GetFieldObjectList(), form->GetFieldObjectList())) return 1;
      m_form = form;
      m_formSet = form->GetFormSetNode();
      m_return = ReturnOf(m_formSet);
    }
    m_field = field;
    m_row = row;
  }
  return 1;
}

void zccPersistentBase::GetTarget(ztfReturnNode** ret, ztfFormSetNode** formSet,
                                  ztfFormNode** form, std::uint16_t* field,
                                  std::uint16_t* row) const {
  // Callers pass null for the parts they do not need.
  if (ret) *ret = m_return;
  if (formSet) *formSet = m_formSet;
  if (form) *form = m_form;
  if (field) *field = m_field;
  if (row) *row = m_row;
}

void zccPersistentBase::SetTargetModified() {
  // Marks the form set only; an object attached directly to the return has none, and needs
  // SetReturnModified instead.
  if (m_formSet) m_formSet->SetModified();
}

void zccPersistentBase::SetReturnModified() {
  if (m_return) m_return->SetModified();
}

zbsStatus zccPersistentBase::WriteText(zbsStream*) { return 0; }
zbsStatus zccPersistentBase::WriteBinary(zbsStream*) { return 0; }
zbsStatus zccPersistentBase::ReadText(zbsStream*) { return 0; }

zbsStatus zccPersistentBase::ReadBinary(zbsStreamReader*, std::uint16_t* keep) {
  // The default body reads nothing and asks to be kept; an override must set this itself, because
  // ReadSection deletes the object unless it finds 1.
  if (keep) *keep = 1;
  return 0;
}

// ---------------------------------------------------------------------------

zccPersistentBase* CreatePersistentObject(zbsStatus* status, const char* className,
                                          ztfReturnNode* ret, ztfFormSetNode* formSet,
                                          ztfFormNode* form, std::uint16_t field,
                                          std::uint16_t row) {
  if (*status != 0) return nullptr;
  const zccClassRecord* record = zccClassRecord::FindByName(className);
  if (record->IsNull()) {
    *status = ztf::kUnknownClass;
    return nullptr;
  }
  // Compares the class's kind with the target chosen and sets the given code on a mismatch. It
  // runs before any creator, so a refused class is never constructed or attached.
  auto refuse = [&](std::int32_t kind, zbsStatus code) {
    if (record->targetKind == kind) return false;
    *status = code;
    return true;
  };
  zccPersistentBase* object = nullptr;
  // The first argument that is set picks the target, in the order field number, return, form set,
  // form. A call with field 12 and a return is thus treated as a field target, and the return is
  // ignored.
  if (field != 0) {
    if (refuse(zccTarget::kField, ztf::kNotFieldClass)) return nullptr;
    if (record->createOnField) object = record->createOnField(status, form, field, row);
  } else if (ret != nullptr) {
    if (refuse(zccTarget::kReturn, ztf::kNotReturnClass)) return nullptr;
    if (record->createOnReturn) object = record->createOnReturn(status, ret);
  } else if (formSet != nullptr) {
    if (refuse(zccTarget::kFormSet, ztf::kNotFormSetClass)) return nullptr;
    if (record->createOnFormSet) object = record->createOnFormSet(status, formSet);
  } else if (form != nullptr) {
    if (refuse(zccTarget::kForm, ztf::kNotFormClass)) return nullptr;
    if (record->createOnForm) object = record->createOnForm(status, form);
  } else if (record->createNoTarget) {
    object = record->createNoTarget();
  }
  // A creator can hand back an object whose constructor failed to attach it. It is deleted here,
  // so callers get either a usable object or null with a status.
  if (*status != 0) {
    delete object;
    return nullptr;
  }
  // This status also covers a class whose record has no creator for the chosen target, not just an
  // allocation that failed.
  if (object == nullptr) *status = zbs::kNoMemory;
  return object;
}

// Works from the end of the list and deletes the objects only; the list itself stays with the
// caller, empty and ready for use.
void zccDeleteAttachedObjects(zbsObArray* list) {
  while (!list->IsEmpty()) {
    // Taken out first, so the list empties even when an object's destructor
    // would not find it there.
    delete list->RemoveLast();
  }
}
