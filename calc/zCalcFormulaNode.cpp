/*
 * Runs one formula of a form and keeps the links that say which formulas must be recalculated
 * after it. The item data lists the fields a formula reads and computes; LinkToForm compares it
 * with another form's nodes and records each link on the node that supplies a value, pointing to
 * the node that reads it. The DependsOn queries answer from the same data. Run empties the
 * computed fields and then gives the formula to the shared machine, holding the definition and
 * form locks across both steps. Item data and pass must be set before Run does any work.
 */
#include "calc/zCalcFormulaNode.h"

#include <algorithm>
#include <new>
#include <vector>

#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormulaMachine.h"
#include "calc/zCalcItemData.h"
#include "calc/zCalcLibraryReader.h"
#include "calc/zCalcListener.h"
#include "calc/zCalcQueue.h"
#include "calc/zCalcSupport.h"
#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"

namespace {

// Targets in a table of more rows than this are cleared by one walk over the
// form's entries.
constexpr std::uint16_t kLargeTable = 100;

// An entry qualifies only when it is calculated and neither overridden nor fed from details, so
// those two kinds of value survive a run.
bool Clearable(const ztfField* entry) {
  const std::uint16_t flags = entry->GetFlags();
  return (flags & ztfEntryFlag::kCalculated) != 0 &&
         (flags & (ztfEntryFlag::kOverride | ztfEntryFlag::kFromDetails)) == 0;
}

}  // namespace

// --- dependents ------------------------------------------------------------

void zCalcNodeList::Free() {
  // Capacity 0 marks a lent run whose array belongs to someone else, so only an owned array is
  // deleted. The count is left alone because Append calls this while it still needs the count.
  if (m_capacity != 0) delete[] m_items;
  m_items = nullptr;
  m_capacity = 0;
}

void zCalcNodeList::Clear() {
  Free();
  m_count = 0;
}

zbsStatus zCalcNodeList::Append(zCalcFormulaNode* node) {
  // The count is 16 bits wide; one more node after 65535 would wrap it to 0.
  if (m_count == 0xFFFF) return zbs::kNullItem;
  // A lent run has capacity 0 whatever its count, so the second test forces a copy before anything
  // is written past its end.
  if (m_count == m_capacity || m_capacity == 0) {
    // Doubles the count within 4 and 65535: an empty list gets room for 4, a lent run of 3 gets 6,
    // and 40000 nodes get 65535 instead of 80000.
    const std::uint32_t grown = std::min<std::uint32_t>(0xFFFF, std::max<std::uint32_t>(4, 2u * m_count));
    zbsStatus st = 0;
    zCalcFormulaNode** items = zbs::NewArray<zCalcFormulaNode*>(&st, grown).release();
    if (items == nullptr) return st;
    // The copy must come before Free, which may delete the array being read.
    if (m_count != 0) std::copy(m_items, m_items + m_count, items);
    Free();
    m_items = items;
    m_capacity = static_cast<std::uint16_t>(grown);
  }
  m_items[m_count++] = node;
  return 0;
}

void zCalcNodeList::RemoveAt(std::uint16_t i) {
  if (i >= m_count) return;
  // Closes the gap and keeps the order: removing index 0 from A, B, C leaves B, C. For a lent run
  // this shifts nodes inside the lender's array.
  std::copy(m_items + i + 1, m_items + m_count, m_items + i);
  --m_count;
}

ZBS_POOLED_NEW_DEF(zCalcFormulaNode)

zCalcFormulaNode::zCalcFormulaNode(zbsStatus* status, ztfFormBase* form, std::uint16_t itemNumber)
    : m_item(itemNumber), m_form(form) {
  // An earlier failure is kept. The other methods use m_form without testing it, so a node built
  // with this error must not be used.
  if (*status == 0 && form == nullptr) *status = zbs::kBadArgument;
}

zCalcFormulaNode::~zCalcFormulaNode() = default;

// Duplicates are not looked for here; LinkToForm asks HasDependent first. Any list number other
// than 0 selects the other-form list.
zbsStatus zCalcFormulaNode::AddDependent(zCalcFormulaNode* node, std::uint16_t list) {
  if (node == nullptr) return zbs::kBadArgument;
  return GetDependents(list)->Append(node);
}

bool zCalcFormulaNode::HasDependent(const zCalcFormulaNode* node, std::uint16_t list) const {
  const zCalcNodeList& deps = list == 0 ? m_sameForm : m_otherForm;
  for (std::uint16_t i = 0; i < deps.GetCount(); ++i) {
    if (deps.GetAt(i) == node) return true;
  }
  return false;
}

void zCalcFormulaNode::RemoveDependent(const zbsId8& formName, std::uint16_t item) {
  const bool own = formName == m_form->GetNameKey();
  zCalcNodeList& deps = own ? m_sameForm : m_otherForm;
  for (std::uint16_t i = 0; i < deps.GetCount(); ++i) {
    zCalcFormulaNode* node = deps.GetAt(i);
    if (node == nullptr || node->GetItemNumber() != item) continue;
    // Item numbers repeat from form to form, so in the other-form list the form name must match
    // too.
    if (!own && !(node->GetForm()->GetNameKey() == formName)) continue;
    deps.RemoveAt(i);
    return;
  }
}

void zCalcFormulaNode::UnlinkForm(const zCalcFormPass* other) {
  // Goes from the end because RemoveAt moves later nodes down; going upward would skip the node
  // after each removed one. The signed index lets the loop stop below 0.
  for (int i = m_otherForm.GetCount() - 1; i >= 0; --i) {
    const zCalcFormulaNode* node = m_otherForm.GetAt(i);
    if (node != nullptr && node->GetPass() == other) m_otherForm.RemoveAt(static_cast<std::uint16_t>(i));
  }
}

std::uint16_t zCalcFormulaNode::DependsOnForm(zbsStatus* status, ztfFormBase* form) {
  if (*status != 0 || form == nullptr) return 0;
  const zbsId8 name = form->GetNameKey();
  // The node's own form counts as read even when the node has no item data.
  if (name == m_form->GetNameKey()) return 1;
  if (m_itemData == nullptr) return 0;
  if (m_itemData->CrossInputsOf(name) != nullptr) return 1;
  // A supporting-details formula can record reads of its parent under a general parent key instead
  // of the parent's name, so the parent pointer decides whether that key applies.
  if (m_form->GetKind() == zfdFormDef::kSupportingDetails && m_form->GetParent() == form &&
      m_itemData->CrossInputsOf(zCalcParentFormName()) != nullptr) {
    return 1;
  }
  return 0;
}

std::uint16_t zCalcFormulaNode::DependsOnField(zbsStatus* status, ztfFormBase* form, std::uint16_t field) {
  if (*status != 0 || form == nullptr || m_itemData == nullptr) return 0;
  const zbsId8 name = form->GetNameKey();
  // Reads within the own form are kept by field number, reads of other forms by field key; hence
  // the translation through GetFieldKey further down.
  if (name == m_form->GetNameKey()) return m_itemData->ReadsField(field) ? 1 : 0;
  const zCalcCrossInput* inputs = m_itemData->CrossInputsOf(name);
  if (inputs == nullptr && m_form->GetKind() == zfdFormDef::kSupportingDetails && m_form->GetParent() == form) {
    inputs = m_itemData->CrossInputsOf(zCalcParentFormName());
  }
  if (inputs == nullptr) return 0;
  zbsId8 key;
  form->GetFieldKey(field, &key);
  return std::find(inputs->fields.begin(), inputs->fields.end(), key) != inputs->fields.end() ? 1 : 0;
}

std::uint16_t zCalcFormulaNode::ComputesField(zbsStatus* status, std::uint16_t field) {
  if (*status != 0 || m_itemData == nullptr) return 0;
  return m_itemData->Computes(field) ? 1 : 0;
}

zbsStatus zCalcFormulaNode::GetName(std::string* name) const {
  if (m_itemData == nullptr) return zcalc::kNullFrame;
  if (zbs::Try([&] { *name = m_itemData->name; }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

// The links go into the other form's nodes, not into this one. A failure stops the linking but
// leaves the links already added.
zbsStatus zCalcFormulaNode::LinkToForm(zCalcFormPass* own, zCalcFormPass* other) {
  if (m_itemData == nullptr || other == nullptr || other == own) return 0;
  ztfFormBase* b = other->GetForm();
  zbsStatus status = 0;
  // A details form is linked through the parent field it details. A formula reading that field
  // becomes a dependent of all the details form's nodes, whatever fields they compute.
  if (b->GetKind() == zfdFormDef::kSupportingDetails) {
    auto* details = ztfForm::AsForm(b);
    ztfFormBase* parent = b->GetParent();
    if (details == nullptr || parent == nullptr) return 0;
    const std::uint16_t detailed = details->GetParentField();
    bool reads = false;
    if (parent == m_form) {
      reads = m_itemData->ReadsField(detailed);
    } else if (const zCalcCrossInput* inputs = m_itemData->CrossInputsOf(parent->GetNameKey())) {
      zbsId8 key;
      parent->GetFieldKey(detailed, &key);
      reads = std::find(inputs->fields.begin(), inputs->fields.end(), key) != inputs->fields.end();
    }
    for (std::uint16_t i = 0; reads && status == 0 && i < other->GetNodeCount(); ++i) {
      // The HasDependent test makes linking the same forms again harmless.
      if (!other->GetNodeAt(i)->HasDependent(this, 1)) status = other->GetNodeAt(i)->AddDependent(this, 1);
    }
    return status;
  }
  const zCalcCrossInput* inputs = m_itemData->CrossInputsOf(b->GetNameKey());
  if (inputs == nullptr && m_form->GetKind() == zfdFormDef::kSupportingDetails && m_form->GetParent() == b) {
    inputs = m_itemData->CrossInputsOf(zCalcParentFormName());
  }
  if (inputs == nullptr) return 0;
  zfdFormDef* definition = b->GetDefinition();
  if (definition == nullptr) return 0;
  std::vector<std::uint16_t> fields;
  if ((status = definition->Lock()) != 0) return status;
  if (zbs::Try([&] {
        for (const zbsId8& key : inputs->fields) {
          const std::uint16_t n = definition->FindFieldIndex(key);
          // Index 0 means the definition has no field with that key, and such a key is passed
          // over.
          if (n != 0) fields.push_back(n);
        }
      }) != zbs::kOk) {
    status = zbs::kNoMemory;
  }
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  for (std::uint16_t i = 0; status == 0 && i < other->GetNodeCount(); ++i) {
    zCalcFormulaNode* s = other->GetNodeAt(i);
    const zCalcItem* target = s->GetItemData();
    if (target == nullptr) continue;
    // One computed field among those read is enough, and several still give a single link.
    const bool reads = std::any_of(fields.begin(), fields.end(), [&](std::uint16_t f) { return target->Computes(f); });
    if (reads && !s->HasDependent(this, 1)) status = s->AddDependent(this, 1);
  }
  return status;
}

zbsStatus zCalcFormulaNode::ClearTargets() {
  ztfForm* form = ztfForm::AsForm(m_form);
  if (form == nullptr || m_itemData == nullptr || m_itemData->targets.empty()) return 0;
  zbsStatus status = form->Lock();
  if (status != 0) return status;
  // The table sizes are looked at on the first run only. A single target with 101 rows or more
  // switches the whole node to one walk over the entries; 100 rows does not.
  if (m_targetsScanned == 0) {
    for (std::uint16_t target : m_itemData->targets) {
      zbsStatus st = 0;
      if (form->GetTableRowsOfField(&st, target) > kLargeTable) m_largeTargets = 1;
    }
    m_targetsScanned = 1;
  }
  struct Clearing {
    std::uint16_t field;
    std::uint16_t row;
    bool details;
  };
  // Kept between runs: clearing allocates nothing once it has grown.
  static std::vector<Clearing> clear;
  // The vector is static and still holds the previous run's entries. Collecting everything first
  // also keeps StoreValue out of the entry walks.
  clear.clear();
  if (zbs::Try([&] {
        if (m_largeTargets != 0) {
          std::uint16_t field = 0;
          std::uint16_t row = 0;
          ztfField* entry = nullptr;
          std::uint16_t walk = 0;
          zbsStatus st = 0;
          while (form->NextEntry(&st, &field, &row, &entry, &walk)) {
            if (entry != nullptr && m_itemData->Computes(field) && Clearable(entry))
              clear.push_back({field, row, false});
          }
        } else {
          const std::uint16_t entries = form->GetEntryCount();
          for (std::uint16_t target : m_itemData->targets) {
            zbsStatus st = 0;
            const std::uint16_t rows = form->GetTableRowsOfField(&st, target);
            // Probes each row when entries exceed half the rows, else walks the entries: with 100
            // rows, 60 entries (0.6) are probed and 50 (0.5) are walked. The cast matters, since
            // integer division would give 0 for both.
            if (rows == 0 || entries / static_cast<double>(rows) > 0.5) {
              // A field outside a table is probed once at row 0; table rows count from 1. The
              // 32-bit counter lets the loop end even at 65535 rows.
              for (std::uint32_t row = rows == 0 ? 0 : 1; row <= rows; ++row) {
                ztfField* entry = form->GetField(&st, target, static_cast<std::uint16_t>(row), true);
                if (entry != nullptr && Clearable(entry))
                  clear.push_back({target, static_cast<std::uint16_t>(row), false});
              }
            } else {
              std::uint16_t field = 0;
              std::uint16_t row = 0;
              ztfField* entry = nullptr;
              std::uint16_t walk = 0;
              while (form->NextEntry(&st, &field, &row, &entry, &walk)) {
                if (entry != nullptr && field == target && Clearable(entry)) clear.push_back({field, row, false});
              }
            }
          }
        }
      }) != zbs::kOk) {
    status = zbs::kNoMemory;
  }
  (void)form->Unlock();  // giving back the lock taken above cannot fail
  zCalcQueue* queue = zCalcQueue::GetInstance();
  bool rowCleared = false;
  for (const Clearing& c : clear) {
    // If collecting ran out of memory nothing is cleared; if a store fails, the fields before it
    // stay cleared.
    if (status != 0) break;
    status = form->StoreValue(c.field, c.row, nullptr, 0, queue != nullptr ? queue->GetListener() : nullptr, 0,
                              0xFFFF, 0xFF);
    rowCleared = rowCleared || c.row != 0;
  }
  // the row list is rebuilt from the values on its next refresh.
  if (rowCleared && status == 0) (void)form->RefreshRowList(0);
  return status;
}

// Returns 0 without running anything when the node has no data, pass or definition. The locks are
// released in the reverse of the order they were taken.
zbsStatus zCalcFormulaNode::Run(std::uint16_t interruptible) {
  if (m_itemData == nullptr || m_pass == nullptr) return 0;
  zfdFormDef* definition = m_form->GetDefinition();
  if (definition == nullptr) return 0;
  zCalcFormulaMachine* machine = zCalcFormulaMachine::Shared();
  if (machine == nullptr) return zbs::kNoMemory;
  zCalcClearReferenceCache();
  zCalcBeginNodeRun();
  zbsStatus status = m_form->LockDefinition();
  if (status != 0) return status;
  if ((status = m_form->Lock()) != 0) {
    (void)m_form->UnlockDefinition();  // the lock taken above is held, so its release succeeds
    return status;
  }
  // Clearing comes first so that a target the formula does not assign this time ends up empty
  // instead of keeping its old result. If it fails, the formula is not run.
  status = ClearTargets();
  if (status == 0) {
    zCalcLibraryReader reader(definition, static_cast<std::uint16_t>(zCalcLibraryReader::kFirstFormula + m_item),
                              m_pass);
    // Both settings are static, so values left by an earlier node would otherwise carry into this
    // run.
    zCalcQueue::SetNodeNoStop(0);
    zCalcQueue::SetStopLatch(0);
    machine->Start(&reader, 0, interruptible);
    status = machine->RunFormula();
    // The reader is closed and the reference cache emptied whether or not the formula succeeded.
    reader.Close();
    zCalcClearReferenceCache();
    // What the run computed without the memory it asked for is not kept.
    if (status == 0 && zCalcRunLostMemory()) status = zbs::kNoMemory;
  }
  (void)m_form->Unlock();  // giving back the lock taken above cannot fail
  (void)m_form->UnlockDefinition();  // the lock taken above is held, so its release succeeds
  return status;
}
