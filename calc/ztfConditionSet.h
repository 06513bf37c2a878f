// ztfConditionSet: the review routines of a form with their names, from
// which the error review makes one condition node per routine on demand.
//
// Review routine n of a form definition is listed by record n of its
// review-info block (3401): a number, the routine's name and text, and six
// words W1-W6. A condition node made for routine n carries n as its number
// (the routine its script starts, zCalcScriptContext.h), W5 as its kind
// with 1 and 2 exchanged, W1 and W2 as its first and second numbers, W3 and
// W4 as its two counters and W6 as its third number. The set lives with the
// calculation engine because it reads the routines through the engine's
// block store.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/zCalcEvalContext.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class zfdFormDefBase;
class ztfConditionNode;
class ztfFormSetBase;

class ztfConditionSet : public zbsObject {
 public:
  // Reads the names of the definition's review routines; the two contexts
  // are handed to every node made (the first names the place the scripts
  // work on, see zCalcInstallConditionScripts).
  ztfConditionSet(zbsStatus* status, ztfFormSetBase* formSet, zfdFormDefBase* definition, zbsObject* firstContext,
                  zbsObject* secondContext);

  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_names.size()); }
  // The name of routine i (empty beyond the count).
  zbsString GetName(std::uint16_t i) const { return i < m_names.size() ? m_names[i] : zbsString(); }
  // A new condition node for routine i; null with a
  // status when the routine's record cannot be read.
  std::unique_ptr<ztfConditionNode> CreateNode(zbsStatus* status, std::uint16_t i);

 private:
  zbsObject* m_first;
  zbsObject* m_second;
  std::vector<zbsString> m_names;
  zCalcFormBlocks m_blocks;
};
