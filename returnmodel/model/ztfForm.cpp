#include "returnmodel/model/ztfForm.h"

#include <algorithm>
#include <new>
#include <vector>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/model/ztfFieldLink.h"
#include "returnmodel/model/ztfFormFieldEditContext.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

constexpr std::uint32_t kLinkedSerialOffset = 3000000;
constexpr std::uint32_t kSharedSerialOffset = 6000000;
const zbsId8 kPorFieldKey("__POR__");

// Persistent objects are kept in address order whatever their own Compare
// says.
int CompareAddresses(const void* item, const void* key, void*) {
  const auto a = reinterpret_cast<std::uintptr_t>(item);
  const auto b = reinterpret_cast<std::uintptr_t>(key);
  return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareNumbers(std::uint32_t a, std::uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

ztfFormBase* AsFormBase(ztfFormSetMember* member) { return dynamic_cast<ztfFormBase*>(member); }

// Definition lock held for a scope; the definition may be null.
class DefinitionLock {
 public:
  explicit DefinitionLock(zfdFormDef* definition) : m_definition(definition) {
    m_status = definition != nullptr ? definition->Lock() : zfd::kFormNotFound;
  }
  ~DefinitionLock() {
    if (m_status == 0) (void)m_definition->Unlock();  // the lock taken above is held, so its release succeeds
  }
  DefinitionLock(const DefinitionLock&) = delete;
  DefinitionLock& operator=(const DefinitionLock&) = delete;
  zbsStatus GetStatus() const { return m_status; }

 private:
  zfdFormDef* m_definition;
  zbsStatus m_status;
};

}  // namespace

// ---------------------------------------------------------------------------
// Orders and matchers

int CompareFormsByKeyAndCopy(ztfFormSetMember* a, ztfFormSetMember* b) {
  const int c = a->GetNameKey().Compare(b->GetNameKey());
  if (c != 0) return c < 0 ? -1 : 1;
  return CompareNumbers(a->GetCopyNumber(), b->GetCopyNumber());
}

int CompareFormWithKeyAndCopy(ztfFormSetMember* form, const ztfFormKeyAndCopy& key) {
  const int c = form->GetNameKey().Compare(key.key);
  if (c != 0) return c < 0 ? -1 : 1;
  return CompareNumbers(form->GetCopyNumber(), key.copy);
}

int CompareFormsBySerial(ztfFormSetMember* a, ztfFormSetMember* b) {
  return CompareNumbers(a->GetSerial(), b->GetSerial());
}

int CompareFormWithSerial(ztfFormSetMember* form, std::uint32_t serial) {
  return CompareNumbers(form->GetSerial(), serial);
}

bool MatchFormKeyAndCopy(ztfFormSetMember* form, const zbsId8& key, std::uint16_t copy) {
  return form->GetNameKey() == key && form->GetCopyNumber() == copy;
}

bool MatchFormKey(ztfFormSetMember* form, const zbsId8& key) { return form->GetNameKey() == key; }

bool MatchFormKeySerial(ztfFormSetMember* form, const zbsId8& key, std::uint32_t serial) {
  return form->GetNameKey() == key && form->GetSerial() == serial;
}

// ---------------------------------------------------------------------------
// ztfAbstractForm

void ztfAbstractForm::Delete(zbsStatus* status) {
  if (status != nullptr) *status = 0;
  delete this;
}

// ---------------------------------------------------------------------------
// ztfFormBase

ztfFormBase::ztfFormBase(zbsStatus* status, ztfFormSetBase* formSet) : m_formSet(formSet) {
  (void)m_children.Sort();  // an empty array: turns sorted mode on
  m_formObjects.SetComparator(&CompareAddresses);
  (void)m_formObjects.Sort();  // sorting in place needs no memory
  m_fieldObjects.SetComparator(&CompareAddresses);
  (void)m_fieldObjects.Sort();  // sorting in place needs no memory
  if (*status != 0) return;
  m_hub =
      zbs::New<ztfEventHub>(status, status, formSet != nullptr ? formSet->GetEventHub() : nullptr, ztfHubLevel::kForm);
  if (!m_hub && *status == 0) *status = zbs::kNoMemory;
}

ztfFormBase::~ztfFormBase() {
  zccDeleteAttachedObjects(&m_formObjects);
  zccDeleteAttachedObjects(&m_fieldObjects);
}

int ztfFormBase::Compare(const zbsObject* other) const {
  const auto* form = static_cast<const ztfFormBase*>(other);
  int c = m_nameKey.Compare(form->m_nameKey);
  if (c != 0) return c < 0 ? -1 : 1;
  if ((c = CompareNumbers(m_copy, form->m_copy)) != 0) return c;
  if (m_parent != form->m_parent) {
    if (m_parent == nullptr) return -1;
    if (form->m_parent == nullptr) return 1;
    if ((c = m_parent->Compare(form->m_parent)) != 0) return c;
  }
  if ((c = CompareNumbers(GetParentFieldNumber(), form->GetParentFieldNumber())) != 0) return c;
  return CompareNumbers(GetParentRowNumber(), form->GetParentRowNumber());
}

int ztfFormBase::CompareOrder(ztfFormSetMember* other) {
  const ztfFormBase* form = AsFormBase(other);
  if (form != nullptr) return Compare(form);
  return CompareFormsByKeyAndCopy(this, other);
}

void ztfFormBase::Delete(zbsStatus* /*status*/) {
  m_beingDeleted = 1;
  Teardown();
  delete this;
}

void ztfFormBase::Remove() {
  m_beingDeleted = 1;
  Teardown();
  delete this;
}

zbsStatus ztfFormBase::SetNameKey(const zbsId8& key) {
  m_nameKey = key;
  return FindDefinition();
}

std::uint16_t ztfFormBase::GetSharingClass() {
  if (m_definition == nullptr) return 0;
  if (m_definition->HasFlag(ztfFormDefFlag::kSharedPart)) return 2;
  if (m_definition->HasFlag(ztfFormDefFlag::kLinkedPart)) return 1;
  return 0;
}

ztfFormSet* ztfFormBase::GetConcreteFormSet() const { return dynamic_cast<ztfFormSet*>(m_formSet); }

ztfTaxReturnBase* ztfFormBase::GetReturn() const {
  return m_formSet != nullptr ? m_formSet->GetReturn() : nullptr;
}

ztfEngine* ztfFormBase::GetEngine() const {
  const ztfTaxReturnBase* ret = GetReturn();
  return ret != nullptr ? ret->GetEngine() : nullptr;
}

ztfFormSetNode* ztfFormBase::GetFormSetNode() { return m_formSet; }

void ztfFormBase::GetCurrentPosition(std::uint16_t* field, std::uint16_t* row) {
  if (field != nullptr) *field = m_currentField;
  if (row != nullptr) *row = m_currentRow;
}

void ztfFormBase::SetCurrentField(std::uint16_t field, std::uint16_t row) {
  m_currentField = field;
  m_currentRow = row;
  m_currentSet = true;
}

zbsStatus ztfFormBase::GetCurrentField(std::uint16_t* field, std::uint16_t* row) const {
  if (!m_currentSet) return ztf::kNothingActive;
  if (field != nullptr) *field = m_currentField;
  if (row != nullptr) *row = m_currentRow;
  return 0;
}

// --- the definition's fields -------------------------------------------------

zbsStatus ztfFormBase::LockDefinition() {
  return m_definition != nullptr ? m_definition->Lock() : zfd::kFormNotFound;
}

zbsStatus ztfFormBase::UnlockDefinition() {
  return m_definition != nullptr ? m_definition->Unlock() : zfd::kFormNotFound;
}

void ztfFormBase::GetFieldKey(std::uint16_t field, zbsId8* key) {
  key->Clear();
  DefinitionLock lock(m_definition);
  if (lock.GetStatus() != 0) return;
  const zfdFieldRecordView record = m_definition->GetFieldView(field);
  if (record.IsPresent()) key->SetBytes(record.GetKeyBytes());
}

std::uint16_t ztfFormBase::FindFieldNumber(const zbsId8& key, zbsStatus* status) {
  DefinitionLock lock(m_definition);
  if (lock.GetStatus() != 0) {
    if (status != nullptr) *status = lock.GetStatus();
    return 0;
  }
  return m_definition->FindFieldIndex(key);
}

std::uint8_t ztfFormBase::GetFieldType(zbsStatus* status, std::uint16_t field) {
  DefinitionLock lock(m_definition);
  if (lock.GetStatus() != 0) {
    *status = lock.GetStatus();
    return 0;
  }
  const zfdFieldRecordView record = m_definition->GetFieldView(field);
  if (!record.IsPresent()) {
    *status = zfd::kFieldNotFound;
    return 0;
  }
  return record.GetValueType();
}

// --- children ------------------------------------------------------------------

ztfFormBase* ztfFormBase::GetChildAt(std::uint16_t index) const {
  return static_cast<ztfFormBase*>(m_children.GetAt(index));
}

ztfFormBase* ztfFormBase::FindChildForm(const zbsId8& key, std::uint16_t copy) const {
  for (std::uint16_t i = 0; i < m_children.GetCount(); ++i) {
    ztfFormBase* child = GetChildAt(i);
    if (MatchFormKeyAndCopy(child, key, copy)) return child;
  }
  return nullptr;
}

ztfFormBase* ztfFormBase::FindChildFormFor(const zfdFormDef* definition, std::uint16_t copy) const {
  return definition != nullptr ? FindChildForm(zbsId8(definition->GetName()), copy) : nullptr;
}

ztfFormBase* ztfFormBase::FindChildByKey(const zbsId8& key) const {
  for (std::uint16_t i = 0; i < m_children.GetCount(); ++i) {
    ztfFormBase* child = GetChildAt(i);
    if (MatchFormKey(child, key)) return child;
  }
  return nullptr;
}

ztfFormBase* ztfFormBase::FindChildBySerial(const zbsId8& key, std::uint32_t serial) const {
  for (std::uint16_t i = 0; i < m_children.GetCount(); ++i) {
    ztfFormBase* child = GetChildAt(i);
    if (MatchFormKeySerial(child, key, serial)) return child;
  }
  return nullptr;
}

ztfFormBase* ztfFormBase::FindSelfOrAncestor(const zbsId8& key) {
  for (ztfFormBase* form = this; form != nullptr; form = form->m_parent) {
    if (form->m_nameKey == key) return form;
  }
  return nullptr;
}

std::uint16_t ztfFormBase::GetNextChildCopyNumber(const zbsId8& key) const {
  std::uint16_t count = 0;
  std::uint16_t highest = 0;
  for (std::uint16_t i = 0; i < m_children.GetCount(); ++i) {
    ztfFormBase* child = GetChildAt(i);
    if (!MatchFormKey(child, key)) continue;
    ++count;
    highest = std::max(highest, child->m_copy);
  }
  return count > 0 && highest == 0 ? count : highest;
}

std::uint16_t ztfFormBase::GetNextChildCopyNumberFor(const zfdFormDef* definition) const {
  return definition != nullptr ? GetNextChildCopyNumber(zbsId8(definition->GetName())) : 0;
}

void ztfFormBase::RemoveChild(ztfFormBase* child, bool /*deleting*/) {
  // A child that never made it into the list (a failed creation) must not
  // renumber the copies that are there.
  if (m_children.RemoveItem(child) == nullptr) return;
  if (!IsFormSetLoading()) RenumberChildCopies(child);
  if (child->m_kind != zfdFormDef::kSupportingDetails) return;
  const std::uint16_t field = child->GetParentFieldNumber();
  const std::uint16_t row = child->GetParentRowNumber();
  zbsStatus st = 0;
  const ztfField* entry = GetField(&st, field, row, true);
  if (entry != nullptr && (entry->GetFlags() & ztfEntryFlag::kFromDetails) != 0) {
    // RemoveChild cannot answer: the child is gone either way, and a field
    // that could not be cleared keeps the total it showed.
    (void)StoreValue(field, row, nullptr, 0, nullptr, 0, 0xFFFF, 0xFF);
  }
}

zbsStatus ztfFormBase::AdoptChild(ztfFormBase* child) {
  if (child == nullptr || child == this) return zbs::kBadArgument;
  if (child->m_parent == this) return 0;
  if (child->m_formSet != m_formSet) return zbs::kBadArgument;
  if (zbsStatus st = m_children.Add(child); st != 0) return st;
  if (child->m_parent != nullptr) (void)child->m_parent->m_children.RemoveItem(child);  // absent: nothing to take out
  child->m_parent = this;
  (void)child->m_copyPath.Build(child);  // a path that cannot be built stays empty and matches no selector
  return 0;
}

zbsStatus ztfFormBase::MoveToParent(ztfFormBase* parent) {
  if (parent == nullptr || m_parent == nullptr || m_kind != zfdFormDef::kChild) return zbs::kBadArgument;
  if (parent == m_parent) return 0;
  if (parent->m_formSet != m_formSet) return zbs::kBadArgument;
  for (const ztfFormBase* up = parent; up != nullptr; up = up->m_parent)
    if (up == this) return zbs::kBadArgument;  // never under itself
  if (m_definition != nullptr && m_definition->HasFlag(ztfFormDefFlag::kRowCopies)) return zbs::kBadArgument;
  std::uint16_t held = 0;
  for (std::uint16_t i = 0; i < parent->m_children.GetCount(); ++i)
    if (MatchFormKey(parent->GetChildAt(i), m_nameKey)) ++held;
  const std::int32_t most = m_definition != nullptr ? m_definition->GetMaxCopies() : 0;
  if (most != 0 && held >= most) return ztf::kCopyLimit;
  const std::uint16_t copy = m_copy == 0 ? 0 : static_cast<std::uint16_t>(parent->GetNextChildCopyNumber(m_nameKey) + 1);
  ztfFormBase* old = m_parent;
  if (zbsStatus st = parent->AdoptChild(this); st != 0) return st;
  old->RenumberChildCopies(this);  // this form is no longer among them
  m_copy = copy;
  RebuildCopyPaths();
  NotifyRowTarget();
  ztfCopyNumberSetEvent event(nullptr, this);
  (void)PostEvent(&event);  // a notice: listeners' answers do not undo what happened
  return 0;
}

void ztfFormBase::RebuildCopyPaths() {
  (void)m_copyPath.Build(this);  // a path that cannot be built stays empty and matches no selector
  ResortLists();
  // Re-sorting a child may move it within the list: walk a copy.
  std::vector<ztfFormBase*> children;
  for (std::uint16_t i = 0; i < m_children.GetCount(); ++i) children.push_back(GetChildAt(i));
  for (ztfFormBase* child : children) child->RebuildCopyPaths();
}

void ztfFormBase::RenumberChildCopies(ztfFormBase* removed) {
  if (IsFormSetLoading() || removed == nullptr) return;
  const zfdFormDef* definition = removed->m_definition;
  if (definition != nullptr && definition->HasFlag(ztfFormDefFlag::kRowCopies)) return;
  if (removed->m_kind != zfdFormDef::kChild || removed->m_copy == 0) return;
  std::vector<ztfFormBase*> copies;
  for (std::uint16_t i = 0; i < m_children.GetCount(); ++i) {
    ztfFormBase* child = GetChildAt(i);
    if (child != removed && child->m_nameKey == removed->m_nameKey && child->m_copy > removed->m_copy) {
      copies.push_back(child);
    }
  }
  std::sort(copies.begin(), copies.end(),
            [](ztfFormBase* a, ztfFormBase* b) { return a->m_copy > b->m_copy; });
  for (ztfFormBase* child : copies) {
    child->SetCopyNumber(static_cast<std::uint16_t>(child->m_copy - 1));
    child->RefreshBackReferences();
  }
}

// --- copy numbers ----------------------------------------------------------------

void ztfFormBase::SetCopyNumber(std::uint16_t copy) {
  const std::uint16_t old = m_copy;
  m_copy = copy;
  (void)m_copyPath.Build(this);  // a path that cannot be built stays empty and matches no selector
  if (old != 0 && old != copy) ResortLists();
  NotifyRowTarget();
  ztfCopyNumberSetEvent event(nullptr, this);
  (void)PostEvent(&event);  // a notice: listeners' answers do not undo what happened
}

void ztfFormBase::ResortLists() {
  if (m_formSet != nullptr) m_formSet->ResortForm(this);
  if (m_parent != nullptr && m_parent->m_children.RemoveItem(this) != nullptr) {
    (void)m_parent->m_children.Add(this);  // back into the slot just freed: the array does not grow
  }
}

zbsStatus ztfFormBase::NextCopy(std::uint16_t* copy) {
  if (m_definition == nullptr) return zfd::kFormNotFound;
  if (m_kind == zfdFormDef::kSingle) {
    *copy = 0;
    return 0;
  }
  if (m_definition->HasFlag(ztfFormDefFlag::kRowCopies)) {
    bool found = false;
    const zbsStatus st = NextRowCopy(copy, &found);
    if (st != 0 || found) return st;
  }
  *copy = static_cast<std::uint16_t>(m_formSet->GetHighestCopyNumber(m_nameKey) + 1);
  return 0;
}

zbsStatus ztfFormBase::NextChildCopy(std::uint16_t* copy) {
  if (m_definition == nullptr) return zfd::kFormNotFound;
  if (m_definition->GetMaxCopies() == 1) {
    *copy = 0;
    return 0;
  }
  if (m_definition->HasFlag(ztfFormDefFlag::kRowCopies)) {
    bool found = false;
    const zbsStatus st = NextRowCopy(copy, &found);
    if (st != 0 || found) return st;
  }
  *copy = static_cast<std::uint16_t>(m_parent->GetNextChildCopyNumber(m_nameKey) + 1);
  return 0;
}

bool ztfFormBase::FindRowTarget(ztfForm** target, std::uint16_t* table) {
  if (m_definition == nullptr || m_formSet == nullptr) return false;
  zbsId8 formKey;
  zbsId8 tableKey;
  m_definition->GetTexts14And15(&formKey, &tableKey);
  if (formKey.IsBlank() || tableKey.IsBlank()) return false;
  ztfFormBase* found = FindSelfOrAncestor(formKey);
  ztfForm* form = found != nullptr ? ztfForm::AsForm(found) : ztfForm::AsForm(m_formSet->FindForm(formKey, 0));
  if (form == nullptr || form->GetDefinition() == nullptr) return false;
  DefinitionLock lock(form->GetDefinition());
  if (lock.GetStatus() != 0) return false;
  const std::uint16_t index = form->GetDefinition()->FindTable(tableKey);
  if (index == 0) return false;
  *target = form;
  *table = index;
  return true;
}

zbsStatus ztfFormBase::NextRowCopy(std::uint16_t* copy, bool* found) {
  *found = false;
  ztfForm* target = nullptr;
  std::uint16_t table = 0;
  if (!FindRowTarget(&target, &table)) return 0;
  std::uint16_t rows = 0;
  {
    DefinitionLock lock(target->GetDefinition());
    if (lock.GetStatus() != 0) return lock.GetStatus();
    const zfdTableRecordView record = target->GetDefinition()->GetTableView(table);
    rows = record.IsPresent() ? record.GetRowLimit() : 0;
  }
  for (std::uint16_t n = 1; n != 0 && n <= rows; ++n) {
    const ztfFormBase* existing =
        m_parent != nullptr ? m_parent->FindChildForm(m_nameKey, n) : AsFormBase(m_formSet->FindForm(m_nameKey, n));
    if (existing == nullptr && !target->RowHoldsValue(table, n)) {
      *copy = n;
      *found = true;
      return 0;
    }
  }
  return ztf::kCopyLimit;
}

zbsStatus ztfFormBase::FillCopies(std::uint16_t copy) {
  const std::uint16_t most = m_definition->GetMaxCopies();
  if (most != 0 && most < copy) return ztf::kCopyLimit;
  if (m_definition->HasFlag(ztfFormDefFlag::kRowCopies)) return 0;
  if (m_parent != nullptr) {
    ztfForm* parent = ztfForm::AsForm(m_parent);
    if (parent == nullptr) return zbs::kBadArgument;
    for (std::uint32_t n = m_parent->GetNextChildCopyNumber(m_nameKey) + 1u; n < copy; ++n) {
      zbsStatus st = 0;
      if (parent->CreateChildFormFor(&st, m_definition, static_cast<std::uint16_t>(n), 0, 0) == nullptr) {
        return st != 0 ? st : zbs::kNoMemory;
      }
    }
    return 0;
  }
  ztfFormSet* formSet = GetConcreteFormSet();
  if (formSet == nullptr) return zbs::kBadArgument;
  for (std::uint32_t n = m_formSet->GetHighestCopyNumber(m_nameKey) + 1u; n < copy; ++n) {
    zbsStatus st = 0;
    if (formSet->CreateFormCopy(&st, m_nameKey, static_cast<std::uint16_t>(n), 0) == nullptr) {
      return st != 0 ? st : zbs::kNoMemory;
    }
  }
  return 0;
}

// --- lifecycle -------------------------------------------------------------------

zbsStatus ztfFormBase::FindDefinition() {
  if (m_definition == nullptr) {
    zfdFormDefSet* set = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
    zfdFormDef* definition = set != nullptr ? set->Find(m_nameKey) : nullptr;
    if (definition == nullptr) return zfd::kFormNotFound;
    m_definition = definition;
  }
  RefreshEntryFlag();
  m_kind = m_definition->GetKind();
  if (m_porField == 0) {
    // A definition whose blocks cannot be read (its library file unreadable,
    // say) fails the form with the file layer's status.
    zbsStatus st = 0;
    m_porField = FindFieldNumber(kPorFieldKey, &st);
    if (st != 0) return st;
  }
  return 0;
}

void ztfFormBase::RefreshEntryFlag() {
  zfdFormDefSet* set = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
  bool entry = false;
  if (set != nullptr) {
    zfdTextBlock block(set, 7000);
    if (block.Open() == 0) {
      entry = block.GetId(0) == m_nameKey;
      (void)block.Close();  // closing after a read loses nothing
    }
  }
  if (entry) {
    SetFlagBits(ztfFormFlag::kEntryForm);
  } else {
    ClearFlagBits(ztfFormFlag::kEntryForm);
  }
}

zbsStatus ztfFormBase::Initialise(ztfFormBase* parent, zfdFormDef* definition, const zbsId8& key,
                                  std::uint16_t copy) {
  m_parent = parent;
  m_definition = definition;
  m_nameKey = key;
  m_copy = copy;
  if (m_formSet == nullptr) {
    if (parent == nullptr || parent->m_formSet == nullptr) return zbs::kBadArgument;
    m_formSet = parent->m_formSet;
    zbsStatus st = 0;
    m_hub = zbs::New<ztfEventHub>(&st, &st, m_formSet->GetEventHub(), ztfHubLevel::kForm);
    if (!m_hub) return zbs::kNoMemory;
  }
  if (parent != nullptr && parent->m_formSet != m_formSet) return zbs::kBadArgument;
  if (definition != nullptr && !key.IsBlank() && !(zbsId8(definition->GetName()) == key)) {
    return zbs::kBadArgument;
  }
  if (definition == nullptr && key.IsBlank()) return 0;
  if (definition != nullptr) m_nameKey = zbsId8(definition->GetName());
  zbsStatus st = FindDefinition();
  if (st != 0) return st;

  // A form read from a file arrives with its stored serial; a new form is
  // numbered here.
  const bool numbered = m_serial != 0;
  const bool held = !numbered && m_formSet->HoldsSerials();
  if (!numbered && !held) m_serial = m_formSet->NextSerial();
  if (copy == 0) {
    st = parent != nullptr ? NextChildCopy(&m_copy) : NextCopy(&m_copy);
  } else {
    st = FillCopies(copy);
  }
  if (st != 0) return st;

  if (parent != nullptr && (m_kind == zfdFormDef::kChild || m_kind == zfdFormDef::kSupportingDetails)) {
    if ((st = parent->m_children.Add(this)) != 0) return st;
  }
  const std::uint16_t sharing = GetSharingClass();
  if (!numbered && !held) AddSerialOffset();
  m_formSet->BumpCounter(sharing);
  if (held && (st = m_formSet->HoldSerial(this)) != 0) return st;
  if ((st = m_formSet->InsertForm(this)) != 0) return st;
  return m_copyPath.Build(this);
}

void ztfFormBase::AddSerialOffset() {
  const std::uint16_t sharing = GetSharingClass();
  if (sharing == 1) m_serial += kLinkedSerialOffset;
  if (sharing == 2) m_serial += kSharedSerialOffset;
}

void ztfFormBase::TakeSerial() {
  m_serial = m_formSet->NextSerial();
  AddSerialOffset();
}

void ztfFormBase::Teardown() {
  zccDeleteAttachedObjects(&m_formObjects);
  zccDeleteAttachedObjects(&m_fieldObjects);
  while (m_children.GetCount() != 0) {
    ztfFormBase* child = GetChildAt(static_cast<std::uint16_t>(m_children.GetCount() - 1));
    zbsStatus st = 0;
    child->Delete(&st);
    // A child always leaves the list as it goes; make sure of it.
    m_children.RemoveItem(child);
  }
  // A form dropped while its form set loads (a record that could not be
  // read) was announced when it was made: its listeners hear it go as well.
  const bool loading = IsFormSetLoading();
  if (m_formSet != nullptr && m_definition != nullptr && (!loading || m_announced)) {
    ztfFormRemovingEvent event(nullptr, this);
    (void)PostEvent(&event);  // a notice: listeners' answers do not undo what happened
    if (!loading) m_formSet->BumpCounter(GetSharingClass());
  }
  m_announced = false;
  if (m_parent != nullptr) m_parent->RemoveChild(this, true);
  if (m_formSet != nullptr) m_formSet->RemoveForm(this);
  if (m_definition != nullptr) NotifyRowTarget();
}

zbsStatus ztfFormBase::Lock() {
  ++m_lockCount;
  return 0;
}

zbsStatus ztfFormBase::Unlock() {
  if (m_lockCount != 0) --m_lockCount;
  return 0;
}

void ztfFormBase::MarkFormSetModified() {
  if (m_formSet != nullptr) m_formSet->SetModified();
}

bool ztfFormBase::IsFormSetLoading() const { return IsLoadContextSet(); }

void ztfFormBase::NotifyRowTarget() {
  ztfForm* target = nullptr;
  std::uint16_t table = 0;
  if (!FindRowTarget(&target, &table)) return;
  zbsId8 formKey;
  zbsId8 tableKey;
  m_definition->GetTexts14And15(&formKey, &tableKey);
  ztfTableRowList* rows = target->GetTableRowList();
  // the row list is rebuilt from the values on its next refresh.
  if (rows != nullptr) (void)rows->NoteRowByKey(tableKey, m_copy);
}

// --- values (ztfForm keeps them) -----------------------------------------------

ztfField* ztfFormBase::GetField(zbsStatus* status, std::uint16_t, std::uint16_t, bool) {
  if (status != nullptr) *status = 0;
  return nullptr;
}

zbsStatus ztfFormBase::StoreValue(std::uint16_t, std::uint16_t, zfdValueCell* cell, std::uint16_t,
                                  ztfEventListener*, std::uint8_t, std::uint16_t, std::uint8_t) {
  if (cell != nullptr) {
    cell->Release();
    FreeValueCell(cell);
  }
  return zbs::kNotSupported;
}

bool ztfFormBase::HasEnteredData(zbsStatus* /*status*/) { return false; }

// --- removal questions ---------------------------------------------------------

zbsStatus ztfFormBase::FindPreviousMarkedField(std::uint16_t field, std::uint16_t /*row*/,
                                               std::uint8_t* type, std::uint16_t* head) {
  DefinitionLock lock(m_definition);
  if (lock.GetStatus() != 0) return lock.GetStatus();
  for (std::uint16_t n = field;; --n) {
    const zfdFieldRecordView record = m_definition->GetFieldView(n);
    if (!record.IsPresent()) return zfd::kFieldNotFound;
    if (record.GetValueType() == zfd::kTypeSmallInt || record.GetValueType() == zfd::kTypeSmallInt2) {
      if (type != nullptr) *type = record.GetValueType();
      if (head != nullptr) *head = n;
      return 0;
    }
  }
}

bool ztfFormBase::CanAddSupportingDetails(std::uint16_t field, std::uint16_t row, zbsStatus* status) {
  if (m_kind == zfdFormDef::kSupportingDetails) return false;
  {
    DefinitionLock lock(m_definition);
    if (lock.GetStatus() != 0) {
      *status = lock.GetStatus();
      return false;
    }
    const zfdFieldRecordView record = m_definition->GetFieldView(field);
    if (!record.IsPresent()) {
      *status = zfd::kFieldNotFound;
      return false;
    }
    const std::uint8_t type = record.GetValueType();
    if (type != zfd::kTypeInteger && type != zfd::kTypeMoney && type != zfd::kTypeWhole) return false;
    if (!record.HasOption(zfdFieldOption::kEntryField)) return false;
  }
  // A field of fixed choices (the filing status) holds a choice, not an
  // amount that a list could add up to.
  ztfFieldChoiceView choices;
  if (choices.Open(m_definition, field) != 0 || choices.GetCount() != 0) return false;
  const ztfField* entry = GetField(status, field, row, true);
  const std::uint16_t flags = entry != nullptr ? entry->GetFlags() : 0;
  if ((flags & ztfEntryFlag::kHasValue) != 0 && (flags & ztfEntryFlag::kNoDetails) != 0) return false;
  if ((flags & ztfEntryFlag::kFromDetails) != 0) return true;
  return (flags & (ztfEntryFlag::kCalculated | ztfEntryFlag::kOverride)) == 0;
}

bool ztfFormBase::CanDiscardObjects() {
  for (zbsObArray* list : {&m_formObjects, &m_fieldObjects}) {
    for (std::uint16_t i = 0; i < list->GetCount(); ++i) {
      const auto* object = static_cast<const zccPersistentBase*>(list->GetAt(i));
      if (object != nullptr && object->AllowsDiscard() != 1) return false;
    }
  }
  return true;
}

bool ztfFormBase::CanBeDiscarded(zbsStatus* status) {
  if ((m_flags & ztfFormFlag::kEntryForm) != 0) return false;
  for (std::uint16_t i = 0; i < m_children.GetCount(); ++i) {
    ztfFormBase* child = GetChildAt(i);
    const zfdFormDef* definition = child->m_definition;
    if (definition == nullptr || !definition->HasFlag(ztfFormDefFlag::kDiscardable)) return false;
    if (!child->CanBeDiscarded(status)) return false;
  }
  if (m_porField != 0) {
    zbsStatus st = 0;
    ztfField* entry = GetField(&st, m_porField, 0, false);
    if (entry != nullptr && entry->GetValue().GetPayload() != 0) return false;
  }
  if (!CanDiscardObjects()) return false;
  return !HasEnteredData(status);
}

void ztfFormBase::GetRemovalState(bool* allowed, std::uint16_t* reasons) {
  if ((m_flags & ztfFormFlag::kEntryForm) != 0) {
    *allowed = false;
    *reasons = 1;
    return;
  }
  *allowed = true;
  *reasons = 0;
  if (m_children.GetCount() != 0) *reasons |= 2;
  for (std::uint16_t i = 0; i < m_children.GetCount(); ++i) {
    ztfFormBase* child = GetChildAt(i);
    if (child->m_kind == zfdFormDef::kSupportingDetails) {
      *reasons |= 4;
      continue;
    }
    const zfdFormDef* definition = child->m_definition;
    zbsStatus st = 0;
    if ((definition == nullptr || !definition->HasFlag(ztfFormDefFlag::kDiscardable)) &&
        !child->CanBeDiscarded(&st)) {
      *reasons |= 8;
      *allowed = false;
      return;
    }
  }
}

ztfFormBase* ztfFormBase::FindSupportingDetails(std::uint16_t field, std::uint16_t row,
                                                zbsStatus* status) {
  if (status != nullptr) *status = 0;
  for (std::uint16_t i = 0; i < m_children.GetCount(); ++i) {
    ztfFormBase* child = GetChildAt(i);
    if (child->m_kind == zfdFormDef::kSupportingDetails && child->GetParentFieldNumber() == field &&
        child->GetParentRowNumber() == row) {
      return child;
    }
  }
  return nullptr;
}

void ztfFormBase::DeleteChildFor(std::uint16_t field, std::uint16_t row) {
  for (std::uint16_t i = 0; i < m_children.GetCount(); ++i) {
    ztfFormBase* child = GetChildAt(i);
    if (child->GetParentFieldNumber() == field && child->GetParentRowNumber() == row) {
      zbsStatus st = 0;
      child->Delete(&st);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// ztfForm

ztfForm::ztfForm(zbsStatus* status, ztfFormSetBase* formSet) : ztfFormBase(status, formSet) {
  if (*status != 0) return;
  m_values = zbs::New<ztfFieldValueTable>(nullptr);
  m_rows = zbs::New<ztfTableRowList>(nullptr);
  if (!m_values || !m_rows) *status = zbs::kNoMemory;
}

ztfForm::~ztfForm() {
  // Links of other forms that still point here go with the form.
  while (m_backReferences.GetCount() != 0) {
    delete static_cast<ztfLinkBase*>(m_backReferences.GetAt(m_backReferences.GetCount() - 1));
  }
  if (m_heapIndex != zfdTextHeapTable::kNotFound) GetTextHeapTable().Remove(m_heapIndex);
}

ztfFormSetMember* ztfForm::Make(zbsStatus* status, ztfFormSet* formSet) {
  if (*status != 0) return nullptr;
  std::unique_ptr<ztfForm> form = zbs::New<ztfForm>(status, status, formSet);
  if (*status != 0) return nullptr;
  return form.release();  // the caller places the form, which ends through Remove
}

ztfForm* ztfForm::AsForm(zbsObject* object) {
  if (object == nullptr || object->GetTypeId() != kClassId) return nullptr;
  return static_cast<ztfForm*>(object);
}

ztfForm* ztfForm::AsForm(ztfFormSetMember* form) {
  return AsForm(static_cast<zbsObject*>(dynamic_cast<ztfAbstractForm*>(form)));
}

zbsStatus ztfForm::Initialize(const zbsId8& nameKey, std::uint16_t copy, std::uint16_t /*flag*/) {
  return Initialise(nullptr, nullptr, nameKey, copy, 0, 0);
}

zbsStatus ztfForm::Initialise(ztfFormBase* parent, zfdFormDef* definition, const zbsId8& key,
                              std::uint16_t copy, std::uint16_t parentField,
                              std::uint16_t parentRow) {
  // The parent field and row are part of the form's order in its parent's
  // child list, so they are in place before the base step inserts the form.
  m_parentField = parentField;
  m_parentRow = parentRow;
  zbsStatus st = ztfFormBase::Initialise(parent, definition, key, copy);
  if (st != 0) return st;

  const std::int32_t index = GetTextHeapTable().Add(&st, &m_heap, -1);
  if (index < 0) return st != 0 ? st : zbs::kNoMemory;
  m_heapIndex = static_cast<std::uint16_t>(index);

  if (GetDefinition() != nullptr) {
    if ((st = m_rows->BuildForForm(this)) != 0) return st;
  } else {
    m_rows->SetOwner(this);
  }

  if (GetKind() == zfdFormDef::kSupportingDetails) {
    if (parent == nullptr || parentField == 0) return zbs::kBadArgument;
    parent->GetFieldKey(parentField, &m_parentFieldKey);
    if ((st = SetTitleField(parent)) != 0) return st;
  }

  NotifyRowTarget();
  if (GetDefinition() != nullptr) {
    ztfFormAddedEvent event(nullptr, this);
    m_announced = true;
    if ((st = PostEvent(&event)) != 0) return st;
  }
  if ((st = SetDefaultCopyName(false)) != 0) return st;

  ztfForm* target = nullptr;
  std::uint16_t table = 0;
  if (FindRowTarget(&target, &table) && !target->RowHoldsValue(table, GetCopyNumber())) {
    ztfRowUsedEvent event(nullptr, target, table, GetCopyNumber());
    if ((st = target->PostEvent(&event)) != 0) return st;
  }
  return 0;
}

void ztfForm::Teardown() {
  if (m_tornDown) return;
  m_tornDown = true;
  zfdFormDef* definition = GetDefinition();
  ztfFormSetBase* formSet = GetFormSet();
  ztfForm* target = nullptr;
  std::uint16_t table = 0;
  if (!IsFormSetLoading() && FindRowTarget(&target, &table)) {
    std::uint16_t row = GetCopyNumber();
    if (!definition->HasFlag(ztfFormDefFlag::kRowCopies) && m_suppressRowEvents == 0) {
      const zbsId8 key = GetNameKey();
      for (ztfFormSetMember* other : formSet->GetFormList()) {
        if (other->GetNameKey() == key && other->GetParentNode() == GetParent()) {
          row = std::max(row, other->GetCopyNumber());
        }
      }
    }
    if (!target->RowHoldsValue(table, row)) {
      ztfRowUnusedEvent event(nullptr, target, table, row);
      (void)target->PostEvent(&event);  // a notice: listeners' answers do not undo what happened
    }
  }
  // While the form set itself is destroyed nobody is left to hear the values
  // go, and a listener that queued work for this form would be left with a
  // dangling form; the values simply go with the form then.
  if (definition != nullptr && formSet != nullptr && formSet->IsBeingDestroyed() == 0) {
    (void)ClearAllValues();  // the form goes either way; listeners heard of every value they could
  }
  // Links of other forms whose source is this form go with it.
  if (formSet != nullptr && m_sourcedLinks != 0) {
    for (ztfFormSetMember* member : formSet->GetFormList()) {
      ztfForm* other = AsForm(member);
      if (other == nullptr) continue;
      for (std::uint16_t i = other->GetBackReferenceCount(); i-- > 0;) {
        ztfFieldLink* link = other->GetBackReferenceAt(i);
        if (link != nullptr && link->HasSource(this)) {
          link->ForgetSource();
          delete link;
        }
      }
    }
  }
  m_rows->Clear();
  if (definition != nullptr) MarkFormSetModified();
  if (m_heapIndex != zfdTextHeapTable::kNotFound) {
    GetTextHeapTable().Remove(m_heapIndex);
    m_heapIndex = zfdTextHeapTable::kNotFound;
  }
  ztfFormBase::Teardown();
}

ztfForm* ztfForm::CreateChildForm(zbsStatus* status, const zbsId8& key, std::uint16_t copy,
                                  std::uint16_t parentField, std::uint16_t parentRow) {
  if (*status != 0) return nullptr;
  std::unique_ptr<ztfForm> made = zbs::New<ztfForm>(status, status, GetFormSet());
  if (!made) return nullptr;
  ztfForm* form = made.release();  // ends through Teardown and delete below, or through Remove once placed
  zbsStatus st = *status;
  if (st == 0) st = form->Initialise(this, nullptr, key, copy, parentField, parentRow);
  if (st != 0) {
    form->Teardown();
    delete form;
    *status = st;
    return nullptr;
  }
  return form;
}

ztfForm* ztfForm::CreateChildFormFor(zbsStatus* status, const zfdFormDef* definition,
                                     std::uint16_t copy, std::uint16_t parentField,
                                     std::uint16_t parentRow) {
  if (*status != 0) return nullptr;
  if (definition == nullptr) {
    *status = zbs::kBadArgument;
    return nullptr;
  }
  return CreateChildForm(status, zbsId8(definition->GetName()), copy, parentField, parentRow);
}

zbsStatus ztfForm::Lock() {
  if (GetLockCount() == 0) {
    const zbsStatus st = m_values->LockAll();
    if (st != 0) return st;
  }
  return ztfFormBase::Lock();
}

zbsStatus ztfForm::Unlock() {
  if (GetLockCount() == 0) return 0;
  const zbsStatus status = ztfFormBase::Unlock();
  if (GetLockCount() == 0) m_values->UnlockAll();
  return status;
}

bool ztfForm::RowHoldsValue(std::uint16_t table, std::uint16_t row) {
  zfdFormDef* definition = GetDefinition();
  DefinitionLock lock(definition);
  if (lock.GetStatus() != 0) return false;
  const zfdTableRecordView record = definition->GetTableView(table);
  if (!record.IsPresent()) return false;
  const std::uint16_t first = record.GetFirstColumn();
  const std::uint16_t last = record.GetLastColumn();
  // Values that cannot be locked cannot be read: the row shows none.
  if (Lock() != 0) return false;
  bool held = false;
  for (std::uint32_t field = first; field <= last && !held; ++field) {
    const ztfField* entry = m_values->Find(static_cast<std::uint16_t>(field), row);
    held = entry != nullptr && (entry->GetFlags() & ztfEntryFlag::kHasValue) != 0;
  }
  (void)Unlock();  // giving back the lock taken above cannot fail
  return held;
}

ztfField* ztfForm::GetField(zbsStatus* status, std::uint16_t field, std::uint16_t row, bool any) {
  if (status != nullptr) *status = 0;
  ztfField* entry = m_values->Find(field, row);
  if (entry == nullptr) return nullptr;
  if (!any && (entry->GetFlags() & ztfEntryFlag::kHasValue) == 0) return nullptr;
  return entry;
}

bool ztfForm::HasFieldEntry(std::uint16_t field) {
  // Values that cannot be locked cannot be read: the field shows none.
  if (Lock() != 0) return false;
  bool found = false;
  for (std::uint16_t i = 0; i < m_values->GetCount() && !found; ++i) {
    const ztfField* entry = m_values->GetAt(i);
    found = entry != nullptr && entry->GetFieldNumber() == field &&
            (entry->GetFlags() & ztfEntryFlag::kHasValue) != 0;
  }
  (void)Unlock();  // giving back the lock taken above cannot fail
  return found;
}

ztfFormBase* ztfForm::FindSupportingDetails(std::uint16_t field, std::uint16_t row, zbsStatus* status) {
  return ztfFormBase::FindSupportingDetails(field, row, status);
}

// --- back-references ---------------------------------------------------------------

ztfFieldLink* ztfForm::CreateBackReference(zbsStatus* status) {
  if (*status != 0) return nullptr;
  std::unique_ptr<ztfFieldLink> link = zbs::New<ztfFieldLink>(status, status, this);
  if (*status != 0) return nullptr;
  return link.release();  // the form's back-references hold the link from its making
}

zbsStatus ztfForm::AddBackReference(ztfLinkBase* link) { return m_backReferences.Add(link); }

void ztfForm::RemoveBackReference(ztfLinkBase* link) { m_backReferences.RemoveItem(link); }

ztfFieldLink* ztfForm::GetBackReferenceAt(std::uint16_t index) const {
  return dynamic_cast<ztfFieldLink*>(static_cast<ztfLinkBase*>(m_backReferences.GetAt(index)));
}

zbsStatus ztfForm::RefreshLinks() {
  for (std::uint16_t i = 0; i < m_backReferences.GetCount(); ++i) {
    ztfFieldLink* link = GetBackReferenceAt(i);
    const zbsStatus st = link != nullptr ? link->StoreReference() : 0;
    if (st != 0) return st;
  }
  return 0;
}

ztfFieldLink* ztfForm::FindBackReference(ztfForm* source, std::uint16_t field, std::uint16_t row) const {
  for (std::uint16_t i = 0; i < m_backReferences.GetCount(); ++i) {
    ztfFieldLink* link = GetBackReferenceAt(i);
    if (link != nullptr && link->GetSourceForm() == source && link->GetFieldNumber() == field && link->GetRow() == row) {
      return link;
    }
  }
  return nullptr;
}
