/*
 * Reads a form definition's review records in two stages. The constructor opens the block store
 * and keeps just the names; CreateNode goes back to the store for the whole record whenever a node
 * is wanted. Both use the record's index, so name i and node i belong to the same routine.
 */
#include "calc/ztfConditionSet.h"

#include <new>

#include "formlib/zfdReviewRecord.h"
#include "foundation/alloc.h"
#include "returnmodel/text/ztfItemNode.h"

ztfConditionSet::ztfConditionSet(zbsStatus* status, ztfFormSetBase* formSet, zfdFormDefBase* definition,
                                 zbsObject* firstContext, zbsObject* secondContext)
    : m_first(firstContext), m_second(secondContext) {
  m_blocks.Open(status, formSet, definition);
  const std::uint16_t count = m_blocks.GetBlockCount(status);
  // Stops at the first error and keeps the names read so far, so GetCount can be lower than the
  // block count when the status is set.
  for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
    std::unique_ptr<zfdReviewRecord> record = m_blocks.GetBlockRecord(status, i);
    if (*status != 0) break;
    zbsString name;
    if ((*status = record->GetName(name)) != 0) break;
    zbs::Try(status, [&] { m_names.push_back(name); });
  }
}

std::unique_ptr<ztfConditionNode> ztfConditionSet::CreateNode(zbsStatus* status, std::uint16_t i) {
  std::unique_ptr<zfdReviewRecord> record = m_blocks.GetBlockRecord(status, i);
  if (*status != 0) return nullptr;
  zbsString name;
  zbsString text;
  if ((*status = record->GetName(name)) != 0 || (*status = record->GetText(text)) != 0) return nullptr;
  // The node kind: routines carry 0, 1 or 2, and the node has 1 and 2 the
  // other way round.
  std::uint16_t kind = record->GetWord(5);
  // Subtracting from 3 swaps the pair: 1 becomes 2 and 2 becomes 1, while 0 stays 0.
  if (kind == 1 || kind == 2) kind = static_cast<std::uint16_t>(3 - kind);
  zbsStatus made = 0;
  auto node = zbs::New<ztfConditionNode>(status, &made, nullptr, i, kind, name, text, record->GetWord(1),
                                         record->GetWord(2), record->GetWord(3), record->GetWord(4), nullptr,
                                         record->GetWord(6), m_first, m_second);
  if (!node) return nullptr;
  // The node exists but its constructor reported an error; returning null destroys it and passes
  // that status on.
  if (made != 0) {
    *status = made;
    return nullptr;
  }
  return node;
}
