// The calculation state of one form: its formula nodes in item order, the
// queued node of the form that will run last, the names of the forms its
// formulas read, and the nested opening of its input record blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"

class ztfFormBase;
class zCalcFormulaNode;

class zCalcFormPass : public zbsObject {
 public:
  explicit zCalcFormPass(ztfFormBase* form);
  ~zCalcFormPass() override;
  zCalcFormPass(const zCalcFormPass&) = delete;
  zCalcFormPass& operator=(const zCalcFormPass&) = delete;

  ztfFormBase* GetForm() const { return m_form; }

  // Takes ownership of the node; 3 when memory runs out (node deleted).
  zbsStatus AddNode(zCalcFormulaNode* node);
  std::uint16_t GetNodeCount() const { return static_cast<std::uint16_t>(m_nodes.size()); }
  zCalcFormulaNode* GetNodeAt(std::uint16_t index) const {
    return index < m_nodes.size() ? m_nodes[index].get() : nullptr;
  }
  // The node whose targets hold the field, or null.
  zCalcFormulaNode* FindNodeComputing(zbsStatus* status, std::uint16_t field) const;

  zCalcFormulaNode* GetLastNode() const { return m_lastNode; }
  void SetLastNode(zCalcFormulaNode* node) { m_lastNode = node; }

  // The forms (by name) the formulas of this form read.
  zbsStatus AddReadForm(const zbsId8& name);
  bool ReadsForm(const ztfFormBase* form) const;

  // Nested opening of the item-input and cross-form input blocks.
  zbsStatus OpenInputBlocks();
  void CloseInputBlocks();
  std::uint16_t GetInputOpenCount() const { return m_inputOpen; }

 private:
  ztfFormBase* m_form;
  std::vector<std::unique_ptr<zCalcFormulaNode>> m_nodes;
  zCalcFormulaNode* m_lastNode = nullptr;
  std::vector<zbsId8> m_readForms;
  std::uint16_t m_inputOpen = 0;
};
