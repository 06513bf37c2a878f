/*
 * Keeps a list box in step with an interview outline and lets callers find and add its nodes. Row
 * changes arrive from the outline with a kind, and each handled kind becomes one call on the bound
 * list box. Lookups walk the tree from its hidden root, while additions settle who owns the node.
 */
#include "interviewui/navigation/ztrTopicRoot.h"

#include <cstring>
#include <memory>

#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicListBox.h"
#include "shell/app/ztfIdleCalc.h"

ztrTopicRoot::ztrTopicRoot(zbsStatus* status, ztfTaxReturn* ret, std::uint16_t step)
    : zouNavigationOutline(status, ret, false), m_step(step) {}

ztrTopicRoot::~ztrTopicRoot() {
  // The bound list box is told that it has no root any more before this one goes.
  if (m_listBox) m_listBox->SetTopicRoot(nullptr);
}

void ztrTopicRoot::OnRowsChanged(zbsStatus* status, std::uint16_t kind, std::uint16_t firstRow, std::uint16_t count,
                                 std::uint16_t selected) {
  if (!m_listBox || *status) return;
  // The list follows the tree at once: calculation waits until the event
  // that changed it is handled.
  CalcSetInputCheck(0);
  switch (kind) {
    case zou::kRowsInserted:
      *status = m_listBox->InsertRows(firstRow, count);
      break;
    case zou::kRowsDeleted:
      *status = m_listBox->DeleteRows(firstRow, count);
      break;
    case zou::kRowsChanged:
      m_listBox->InvalidateRows(firstRow, count);
      break;
    case zou::kSelectionMoved:
      // A zero selected value leaves the list's selection as it is.
      if (selected) m_listBox->SelectRow(firstRow);
      break;
    default:
      break;
  }
}

ztrTopicItem* ztrTopicRoot::FindScreenItem(std::uint16_t screenId, const char* formSetName) const {
  ztfTreeIterator walk(GetHiddenRoot());
  for (ztfTreeNode* node = walk.First(); node; node = walk.Next()) {
    // The tree can hold other node types, so this test must come before the cast.
    if (!node->IsKindOf(ztrTopicItem::kTypeId)) continue;
    auto* item = static_cast<ztrTopicItem*>(node);
    if (item->GetScreenId() != screenId) continue;
    if (formSetName && std::strcmp(item->GetFormSetName().GetText(), formSetName) != 0) continue;
    return item;
  }
  return nullptr;
}

zbsStatus ztrTopicRoot::AddChildNode(ztfTreeNode* node, ztfTreeNode* parent) {
  // Holds the node so that a failed add deletes it on return.
  std::unique_ptr<ztfTreeNode> owned(node);
  zbsStatus status = 0;
  if (parent)
    parent->AddChild(&status, node, -1);
  else
    AddNode(&status, node, -1);
  // Once it has a parent the tree owns it, even when telling the outline
  // failed afterwards.
  if (node && node->GetParentNode()) (void)owned.release();
  return status;
}
