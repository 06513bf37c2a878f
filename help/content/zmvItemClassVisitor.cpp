/*
 * Narrows the base iterator's walk to one class: a single move gives the first candidate, then
 * steps in the same direction follow until a node matches or the tree ends.
 */
#include "help/content/zmvItemClassVisitor.h"

ztfTreeNode* zmvItemClassVisitor::Walk(Step step) {
  ztfTreeNode* const start = m_current;
  ztfTreeNode* node = step == kFirst  ? ztfTreeIterator::First()
                      : step == kLast ? ztfTreeIterator::Last()
                      : step == kNext ? ztfTreeIterator::Next()
                                      : ztfTreeIterator::Previous();
  const bool forward = step == kFirst || step == kNext;
  while (node != nullptr && !node->IsKindOf(GetClassFilter()))
    node = forward ? ztfTreeIterator::Next() : ztfTreeIterator::Previous();
  if (node == nullptr) m_current = start;
  return node;
}
