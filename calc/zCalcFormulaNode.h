// One compiled formula of one form: the calculation item with a 1-based item
// number in the form definition's list of calculation items. The queue orders
// and runs nodes; a node knows the nodes to recalculate after it (same-form
// and other-form dependents) and answers whether it reads a form or a field.
#pragma once

#include <cstdint>

#include <string>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"

class ztfFormBase;
class zCalcFormPass;
struct zCalcItem;

inline constexpr std::uint16_t kCalcNotQueued = 0xFFFF;

class zCalcFormulaNode;

// The dependents of a node. A list either owns its array or lends a run of
// an array that outlives it (the form's restored links, see
// zCalcFormPass::LendLinks): a restored graph then costs one array per form
// instead of two per node. Removing works in place; the first addition to a
// lent run copies it.
class zCalcNodeList {
 public:
  zCalcNodeList() = default;
  ~zCalcNodeList() { Free(); }
  zCalcNodeList(const zCalcNodeList&) = delete;
  zCalcNodeList& operator=(const zCalcNodeList&) = delete;

  std::uint16_t GetCount() const { return m_count; }
  // Null outside 0..count-1.
  zCalcFormulaNode* GetAt(int i) const { return i >= 0 && i < m_count ? m_items[i] : nullptr; }
  // 3 when memory runs out (the list is unchanged); 118 when it is full.
  ZBS_NODISCARD zbsStatus Append(zCalcFormulaNode* node);
  void RemoveAt(std::uint16_t i);
  // Takes the run of `count` nodes (not copied; it must outlive the list or
  // its next addition). Any array of its own is freed.
  void Lend(zCalcFormulaNode** items, std::uint16_t count) {
    if (m_capacity != 0) Free();
    m_items = count != 0 ? items : nullptr;
    m_count = m_items != nullptr ? count : 0;
  }
  void Clear();

 private:
  void Free();

  zCalcFormulaNode** m_items = nullptr;
  std::uint16_t m_count = 0;
  std::uint16_t m_capacity = 0;  // 0 for a lent run
};

class zCalcFormulaNode : public zbsObject {
 public:
  // Nodes come from one process-wide pool.
  ZBS_POOLED_NEW_DECL
  zCalcFormulaNode(zbsStatus* status, ztfFormBase* form, std::uint16_t itemNumber);
  // A node of a restored graph, bound to its per-form state and item data
  // at once (the form is known, so nothing can fail).
  zCalcFormulaNode(ztfFormBase* form, std::uint16_t itemNumber, zCalcFormPass* pass, const zCalcItem* item) noexcept
      : m_item(itemNumber), m_form(form), m_pass(pass), m_itemData(item) {}
  ~zCalcFormulaNode() override;
  zCalcFormulaNode(const zCalcFormulaNode&) = delete;
  zCalcFormulaNode& operator=(const zCalcFormulaNode&) = delete;

  std::uint16_t GetItemNumber() const { return m_item; }
  ztfFormBase* GetForm() const { return m_form; }
  // The per-form state the node belongs to and its item's calculation data
  // (set when the state builds its nodes).
  void Bind(zCalcFormPass* pass, const zCalcItem* item) {
    m_pass = pass;
    m_itemData = item;
  }
  zCalcFormPass* GetPass() const { return m_pass; }
  const zCalcItem* GetItemData() const { return m_itemData; }
  // Removes the first dependent with that item number: from the same-form
  // list when the name is the node's own form's, else the first in the
  // other-form list whose form has that name.
  void RemoveDependent(const zbsId8& formName, std::uint16_t item);
  // Drops every node of the state from the other-form dependents.
  void UnlinkForm(const zCalcFormPass* other);
  // Adds this node as an other-form dependent of every node of the other
  // form whose targets it reads.
  ZBS_NODISCARD zbsStatus LinkToForm(zCalcFormPass* own, zCalcFormPass* other);
  // The item's name; 4 when the item has no data.
  ZBS_NODISCARD zbsStatus GetName(std::string* name) const;

  // list 0: same-form dependents; list 1: other-form dependents.
  ZBS_NODISCARD zbsStatus AddDependent(zCalcFormulaNode* node, std::uint16_t list);
  zCalcNodeList* GetDependents(std::uint16_t list) { return list == 0 ? &m_sameForm : &m_otherForm; }
  // Whether node is one of this node's dependents in the given list.
  bool HasDependent(const zCalcFormulaNode* node, std::uint16_t list) const;

  // Kept by the queue.
  std::uint16_t GetQueuePosition() const { return m_position; }
  void SetQueuePosition(std::uint16_t position) {
    m_position = position;
    if (position == kCalcNotQueued) m_moved = 0;
  }
  std::uint16_t GetWalkMark() const { return m_walkMark; }
  void SetWalkMark(std::uint16_t mark) { m_walkMark = mark; }
  std::uint16_t GetMoved() const { return m_moved; }
  void SetMoved(std::uint16_t moved) { m_moved = moved; }

  // 0/1: whether the formula reads the form (any form of the same name
  // counts as read).
  virtual std::uint16_t DependsOnForm(zbsStatus* status, ztfFormBase* form);
  // 0/1: whether the formula reads the field of the form.
  virtual std::uint16_t DependsOnField(zbsStatus* status, ztfFormBase* form, std::uint16_t field);
  // 0/1: whether the formula computes the field of its own form.
  virtual std::uint16_t ComputesField(zbsStatus* status, std::uint16_t field);
  // Runs the formula; 10003 when it was stopped on request.
  ZBS_NODISCARD virtual zbsStatus Run(std::uint16_t interruptible);

 private:
  // Empties the computed fields that are calculated and not overridden.
  ZBS_NODISCARD zbsStatus ClearTargets();

  std::uint16_t m_item;
  ztfFormBase* m_form;
  zCalcFormPass* m_pass = nullptr;
  const zCalcItem* m_itemData = nullptr;
  std::uint8_t m_targetsScanned = 0;
  std::uint8_t m_largeTargets = 0;
  zCalcNodeList m_sameForm;
  zCalcNodeList m_otherForm;
  std::uint16_t m_position = kCalcNotQueued;
  std::uint16_t m_walkMark = kCalcNotQueued;
  std::uint16_t m_moved = 0;
};
