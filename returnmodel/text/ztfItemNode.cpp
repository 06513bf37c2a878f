/*
 * Implements comparison, target lookup and condition evaluation for tree nodes that stand for
 * items. A locator node finds its target by key in the form set's node index and keeps it for
 * later calls. A condition node gets its script from the installed factory when it is built, so
 * the factory must be in place before the node is made, and Evaluate then drives that script.
 * Calls that take a status do their work only while it is 0, which lets a caller chain them and
 * check once.
 */
#include "returnmodel/text/ztfItemNode.h"

#include <cstring>
#include <utility>

#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfObjectList.h"

// ---------------------------------------------------------------------------
// ztfItemNode

ztfItemNode::ztfItemNode(zbsStatus* status, std::uint16_t kind) : m_kind(kind) {
  if (*status == zbs::kOk) SetOpen(status, true);
}

// Gives only 0 or -1, so the result tells equal from unequal and cannot order nodes.
int ztfItemNode::Compare(const zbsObject* other) const {
  const auto* item = dynamic_cast<const ztfItemNode*>(other);
  if (item == nullptr) return -1;
  if (std::strcmp(GetNameText().GetText(), item->GetNameText().GetText()) != 0) return -1;
  return m_kind == item->m_kind ? 0 : -1;
}

// ---------------------------------------------------------------------------
// ztfLocatorNode

ztfLocatorNode::ztfLocatorNode(zbsStatus* status, std::uint16_t kind, std::uint32_t mark,
                               ztfFormSetBase* formSet, std::uint32_t nodeKey, std::uint16_t first,
                               std::uint16_t second, std::uint16_t pairFirst, std::uint16_t pairSecond,
                               std::unique_ptr<ztfObjectList> objectList, std::unique_ptr<zbsObject> object)
    : ztfItemNode(status, kind),
      m_formSet(formSet),
      m_mark(mark),
      m_nodeKey(nodeKey),
      m_first(first),
      m_second(second),
      m_pairFirst(pairFirst),
      m_pairSecond(pairSecond),
      m_objectList(std::move(objectList)),
      m_object(std::move(object)) {}

// Defined here because the header only declares ztfObjectList, and deleting it through the
// unique_ptr needs the complete type.
ztfLocatorNode::~ztfLocatorNode() = default;

void ztfLocatorNode::NameByTexts(zbsStatus* status) {
  if (*status != 0 || !m_objectList) return;
  zbsString name;
  if ((*status = m_objectList->ComposeText(name)) != 0) return;
  SetName(status, name);
}

// The flags are overwritten, but the options are added: 0x0001 here and 0x0008 in the other node
// give 0x0009. The mark itself is not taken over.
void ztfLocatorNode::CopyMarksFrom(const ztfLocatorNode& other) {
  m_flag0 = other.m_flag0;
  m_flag1 = other.m_flag1;
  SetOption(other.GetOptions(), true);
}

int ztfLocatorNode::Compare(const zbsObject* other) const {
  const auto* locator = dynamic_cast<const ztfLocatorNode*>(other);
  if (locator == nullptr) return -1;
  // The first flag, the pair, the form set and the owned objects take no part, so two locators
  // that differ only there compare equal.
  if (m_mark != locator->m_mark || m_nodeKey != locator->m_nodeKey || m_first != locator->m_first ||
      m_second != locator->m_second || m_flag1 != locator->m_flag1)
    return -1;
  return ztfItemNode::Compare(other);
}

void ztfLocatorNode::SetMark(zbsStatus* status, std::uint32_t mark) {
  if (*status == zbs::kOk) m_mark = mark;
}

ztfFormSetMember* ztfLocatorNode::LookUp() const {
  return m_formSet != nullptr ? m_formSet->FindIndexedNode(m_nodeKey) : nullptr;
}

// Looks the key up anew on each call; a target kept earlier is replaced, also by null.
ztfFormSetMember* ztfLocatorNode::FindTarget() {
  m_target = HasTargetKey() ? LookUp() : nullptr;
  return m_target;
}

// With the status already set, the target kept earlier stays as it was.
bool ztfLocatorNode::LookUpTarget(zbsStatus* status) {
  if (*status != zbs::kOk) return false;
  m_target = LookUp();
  return m_target != nullptr;
}

// ---------------------------------------------------------------------------
// ztfConditionNode

namespace {

ztfConditionScriptFactory& ScriptFactory() {
  static ztfConditionScriptFactory factory;
  return factory;
}

}  // namespace

// Only nodes built afterwards use the new factory; the returned one lets a caller put the old one
// back.
ztfConditionScriptFactory ztfConditionNode::SetScriptFactory(ztfConditionScriptFactory factory) {
  return std::exchange(ScriptFactory(), std::move(factory));
}

ztfConditionNode::ztfConditionNode(zbsStatus* status, const ztfConditionItem* sourceItem, std::uint16_t number,
                                   std::uint16_t kind, const zbsString& name, const zbsString& text,
                                   std::uint16_t first, std::uint16_t second, std::uint16_t firstCounter,
                                   std::uint16_t secondCounter, zbsObject* sourceObject, std::uint16_t third,
                                   zbsObject* evaluatorObject1, zbsObject* evaluatorObject2)
    : ztfItemNode(status, kind),
      m_sourceItem(sourceItem),
      m_number(number),
      m_text(text),
      m_first(first),
      m_second(second),
      m_third(third),
      m_counter0(firstCounter),
      m_counter1(secondCounter),
      m_sourceObject(sourceObject),
      m_evaluator1(evaluatorObject1),
      m_evaluator2(evaluatorObject2) {
  if (*status != zbs::kOk) return;
  // The script comes before the name, so a node whose factory fails stays unnamed.
  if (ScriptFactory()) {
    m_script = ScriptFactory()(status, sourceItem, evaluatorObject1, evaluatorObject2);
    if (*status != zbs::kOk) return;
  }
  SetName(status, name);
}

// The body runs before the members are destroyed, so the listed nodes go while the script context
// still exists.
ztfConditionNode::~ztfConditionNode() { m_nodes.DeleteAll(); }

int ztfConditionNode::Compare(const zbsObject* other) const {
  const auto* node = dynamic_cast<const ztfConditionNode*>(other);
  if (node == nullptr) return -1;
  // Texts are compared by content, the source object by address.
  if (m_number != node->m_number || std::strcmp(m_text.GetText(), node->m_text.GetText()) != 0 ||
      m_first != node->m_first || m_second != node->m_second || m_counter0 != node->m_counter0 ||
      m_counter1 != node->m_counter1 || m_sourceObject != node->m_sourceObject || m_third != node->m_third)
    return -1;
  return 0;
}

std::uint16_t ztfConditionNode::GetCount(int which) const {
  if (which == 0) return m_counter0;
  if (which == 1) return m_counter1;
  // A yes or no, not a sum: counters 0 and 3 give 1.
  return m_counter0 != 0 || m_counter1 != 0 ? 1 : 0;
}

bool ztfConditionNode::IsFlagged(int which, bool linesCount) const {
  if (!linesCount && m_sourceItem != nullptr && m_sourceItem->GetLineCount() != 0) return true;
  if (which == 0) return m_flag0 != 0;
  if (which == 1) return m_flag1 != 0;
  return m_flag0 != 0 || m_flag1 != 0;
}

void ztfConditionNode::SetFlag(int which) {
  if (which == 0) m_flag0 = 1;
  if (which == 1) m_flag1 = 1;
}

void ztfConditionNode::AddNode(zbsStatus* status, std::unique_ptr<zbsObject> node) {
  if (*status != zbs::kOk || !node) return;
  *status = m_nodes.Add(node.get());
  if (*status == zbs::kOk) (void)node.release();  // the node list owns it now
}

bool ztfConditionNode::HasNode(const zbsObject* node) const {
  for (std::uint16_t i = 0; i < m_nodes.GetCount(); ++i)
    if (m_nodes.GetAt(i) == node) return true;
  return false;
}

// Walks the tree under this node, not the list that AddNode fills.
std::uint16_t ztfConditionNode::CountMarked(std::uint32_t mark) {
  std::uint16_t count = 0;
  ztfTreeIteratorEx walk(this, true);
  for (ztfTreeNode* node = walk.First(); node != nullptr; node = walk.Next()) {
    const auto* locator = dynamic_cast<const ztfLocatorNode*>(node);
    if (locator != nullptr && locator->GetMark() == mark) ++count;
  }
  return count;
}

bool ztfConditionNode::Evaluate(zbsStatus* status, bool all) {
  if (*status != zbs::kOk) return false;
  if (!m_script) {
    *status = ztf::kNoScriptContext;
    return false;
  }
  // A failed Prepare leaves m_prepared at 0, so the next call tries again.
  if (m_prepared == 0) {
    m_script->Prepare(status, this);
    if (*status != zbs::kOk) return false;
    m_prepared = 1;
  }
  bool held = false;
  // A pending node or a step result of 1 counts as held. Without all, the first of these ends the
  // loop; with all, it runs until a step gives something else. Results 1, 1, 0 thus take three
  // steps with all and one without, and both answer true.
  for (;;) {
    ztfTreeNode* pending = m_script->NextPending(status);
    if (*status != zbs::kOk) break;
    if (pending != nullptr) {
      held = true;
      if (!all) break;
      // Takes out the remaining pending nodes, so that the next step starts with none waiting.
      while (*status == zbs::kOk && m_script->NextPending(status) != nullptr) {
      }
      if (*status != zbs::kOk) break;
    }
    const std::uint8_t result = m_script->RunStep(status);
    if (*status != zbs::kOk || result != 1) break;
    held = true;
    if (!all) break;
  }
  // An error makes the answer false even if a condition held before it.
  return *status == zbs::kOk && held;
}
