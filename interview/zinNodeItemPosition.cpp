/*
 * Answers the item evaluator's questions about one place in an interview tree from a tree and a
 * current node that the object points to but does not own. Without a node the answers are false, 0
 * or null, so a frame may be asked before SetNode. MakeLocator copies a node's identity into a
 * separate object that the caller owns, and both Locate methods end in it. A null locator with
 * status still 0 means there was no matching node, not a failure.
 */
#include "interview/zinNodeItemPosition.h"

#include <new>

#include "foundation/alloc.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinNodeLocator.h"
#include "returnmodel/io/ztfCopyPath.h"

namespace {

// The tree node's filter for a selector of the item functions.
int FilterOf(std::uint16_t selector) {
  if (selector == 1) return ztfTree::kOpenChildren;
  if (selector == 2) return ztfTree::kClosedChildren;
  // Selectors other than 1 and 2, such as 0 or 7, are not rejected but mean all children.
  return ztfTree::kAllChildren;
}

}  // namespace

std::unique_ptr<zinNodeLocator> zinNodeItemPosition::MakeLocator(zbsStatus* status, const zinInterviewNode& node) {
  if (*status != 0) return nullptr;
  std::unique_ptr<zinNodeLocator> locator = zbs::New<zinNodeLocator>(status);
  if (!locator) return nullptr;
  zbs::Try(status, [&] { locator->SetName(node.GetItemName()); });
  if (*status != 0) return nullptr;
  ztfCopyPath path;
  node.BuildCopyPath(status, &path);
  // Ascending order lets SetCopyAt grow the locator one level at a time: a path of 3 copies gives
  // counts 1, 2, 3. The first failure ends the loop.
  for (std::uint16_t i = 0; i < path.GetCount() && *status == 0; ++i) *status = locator->SetCopyAt(i, path.GetAt(i));
  if (*status != 0) return nullptr;
  locator->SetTreeKind(static_cast<std::uint8_t>(node.GetTreeKind()));
  return locator;
}

bool zinNodeItemPosition::IsNodeOpen(zbsStatus*) { return m_node != nullptr && m_node->IsOpen(false); }

std::uint8_t zinNodeItemPosition::GetTreeKind() {
  return static_cast<std::uint8_t>(m_tree != nullptr ? m_tree->GetKind() : 0);
}

bool zinNodeItemPosition::HasNextSibling(zbsStatus*, std::uint16_t selector) {
  return m_node != nullptr && m_node->GetNextSibling(FilterOf(selector)) != nullptr;
}

std::uint16_t zinNodeItemPosition::GetChildCount(zbsStatus*, std::uint16_t selector) {
  // The qualified name calls the base class's count directly, whatever zinInterviewNode declares
  // under that name.
  return m_node != nullptr ? m_node->ztfTreeNode::GetChildCount(FilterOf(selector)) : 0;
}

std::uint16_t zinNodeItemPosition::GetCopyAt(zbsStatus* status, std::uint16_t level) {
  if (m_node == nullptr) return 0;
  ztfCopyPath path;
  m_node->BuildCopyPath(status, &path);
  return *status == 0 ? path.GetAt(level) : 0;
}

bool zinNodeItemPosition::IsActiveBelow(zbsStatus* status, const zinNodeLocator& locator) {
  if (m_tree == nullptr || m_node == nullptr) return false;
  zinInterviewNode* found = m_tree->FindNodeByNameAndPath(status, locator);
  // The null test must come before the two calls that use the found node.
  return *status == 0 && found != nullptr && m_node->IsAncestorOf(found, true) != nullptr && found->GetIndicator() != 0;
}

std::unique_ptr<zinNodeLocator> zinNodeItemPosition::LocateCurrent(zbsStatus* status) {
  if (m_node == nullptr) return nullptr;
  return MakeLocator(status, *m_node);
}

std::unique_ptr<zinNodeLocator> zinNodeItemPosition::LocateAncestor(zbsStatus* status, const std::string& item) {
  if (m_node == nullptr) return nullptr;
  // The climb starts at the parent, so the current node never matches itself, and the nearest of
  // several ancestors showing the item wins.
  for (ztfTreeNode* up = m_node->GetParentNode(); up != nullptr; up = up->GetParentNode()) {
    zinInterviewNode* node = zinInterviewNode::From(up);
    // The tree's root ends the search before its name is compared, so it is never returned while a
    // tree is set.
    if (node == nullptr || (m_tree != nullptr && node == m_tree->GetRoot())) break;
    if (node->GetItemName() == item) return MakeLocator(status, *node);
  }
  return nullptr;
}
