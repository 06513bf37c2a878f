// zinItemEvaluator: the condition evaluator of the interview item manager.
//
// It is a zCalcConditionEvaluator whose caller is the current interview
// frame, and it adds the item functions of operation class 7 (questions
// about the current interview node) and the evaluation of item terms (kind
// 51) into node locators. Function 13 answers the item flag, which the item
// manager sets.
//
// What it asks about the current node it asks of the caller frame through
// zinPositionQuery, which the interview frame implements; a caller that does
// not offer it makes the item functions and the locators that need the
// current node answer 1190.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "calc/zCalcConditionEvaluator.h"
#include "foundation/status.h"

class zinNodeLocator;
class zfdTermKind51Body;

// What a caller frame tells the item evaluator about its position in the
// interview tree.
class zinPositionQuery {
 public:
  // Item functions 1-7.
  virtual bool IsNodeOpen(zbsStatus* status) = 0;
  virtual bool GetSavedOpenFlag() = 0;
  // The kind of the position's interview tree.
  virtual std::uint8_t GetTreeKind() = 0;
  // Selector 0 all nodes, 1 open nodes, 2 closed nodes.
  virtual bool HasNextSibling(zbsStatus* status, std::uint16_t selector) = 0;
  virtual std::uint16_t GetChildCount(zbsStatus* status, std::uint16_t selector) = 0;
  virtual std::uint16_t GetNavigationMode() = 0;
  // The copy number at a level of the current node's copy path.
  virtual std::uint16_t GetCopyAt(zbsStatus* status, std::uint16_t level) = 0;
  // Whether the node the locator names exists, lies below the current node
  // and shows its indicator.
  virtual bool IsActiveBelow(zbsStatus* status, const zinNodeLocator& locator) = 0;
  // A locator of the current node; null with a status.
  virtual std::unique_ptr<zinNodeLocator> LocateCurrent(zbsStatus* status) = 0;
  // A locator of the nearest ancestor of the current node (from its parent
  // up) that shows the item; null when there is none.
  virtual std::unique_ptr<zinNodeLocator> LocateAncestor(zbsStatus* status, const std::string& item) = 0;
  // The locator a frame variable holds at a slot, or null.
  virtual const zinNodeLocator* GetFrameObject(std::uint8_t key, std::uint16_t slot) = 0;

 protected:
  ~zinPositionQuery() = default;
};

class zinItemEvaluator : public zCalcConditionEvaluator {
 public:
  static constexpr std::uint16_t kClassId = 1429;
  std::uint16_t GetTypeId() const override { return kClassId; }

  std::uint16_t GetItemFlag() const { return m_itemFlag; }
  void SetItemFlag(std::uint16_t flag) { m_itemFlag = flag; }

  // Code 13: 1 when the item flag is set, else 0; other codes: the base's.
  ZBS_NODISCARD zbsStatus CallFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                         zCalcScriptValue* result) override;
  ZBS_NODISCARD zbsStatus CallItemFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                             zCalcScriptValue* result) override;

  // The locator a kind-51 term names (sub-kinds 1-7); null for other
  // sub-kinds, or on failure with the status.
  std::unique_ptr<zinNodeLocator> EvaluateLocator(zbsStatus* status, const zfdCodeTerm& itemTerm);
  std::unique_ptr<zinNodeLocator> EvaluateLocator(zbsStatus* status, const zfdTermKind51Body& body);

 private:
  zinPositionQuery* GetPosition() const;

  std::uint16_t m_itemFlag = 0;
};
