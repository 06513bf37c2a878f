// Tree nodes of the calculation and review code that carry more than a name:
//
//   ztfItemNode (2600)      a node with a kind;
//   ztfLocatorNode (2601)   a place in a form set: a node of the set's node
//                           index found by its key, plus numbers that tell
//                           places apart;
//   ztfConditionNode (2605) an interview item with its condition script and
//                           the counters and flags its evaluation sets.
//
// The condition script runs in a script context of the calculation engine,
// which this layer reaches through ztfConditionScript. The engine installs a
// factory for it (ztfConditionNode::SetScriptFactory); a condition node made
// while none is installed has no context, and evaluating it answers
// kNoScriptContext.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/status.h"
#include "returnmodel/base/ztfTreeNode.h"

class ztfFormSetBase;
class ztfFormSetMember;
class ztfObjectList;
class ztfConditionNode;

// Options of an item node. A review run started at a node passes them to
// the items it groups under it: with kMarkItems every item is marked (its
// tree-node mark becomes 1); with kQuestion an item that names a field to
// answer gets kQuestion too, and the starting node loses kOption0 and
// kOption1; with kIncludeItems every item gets kIncluded.
namespace ztfItemOption {
inline constexpr std::uint16_t kOption0 = 0x0001;
inline constexpr std::uint16_t kOption1 = 0x0002;
inline constexpr std::uint16_t kQuestion = 0x0004;  // option 2
inline constexpr std::uint16_t kMarkItems = 0x0008;
inline constexpr std::uint16_t kIncludeItems = 0x0010;
inline constexpr std::uint16_t kIncluded = 0x0020;
}  // namespace ztfItemOption

class ztfItemNode : public ztfTreeNode {
 public:
  static constexpr std::uint16_t kTypeId = 2600;

  // Stores the kind; with the status 0 the node is opened.
  ztfItemNode(zbsStatus* status, std::uint16_t kind);

  std::uint16_t GetTypeId() const override { return kTypeId; }
  bool IsKindOf(std::uint16_t classId) const override {
    return classId == kTypeId || ztfTreeNode::IsKindOf(classId);
  }
  // 0 when the other is an item node with an equal name and kind, else -1.
  int Compare(const zbsObject* other) const override;

  std::uint16_t GetKind() const { return m_kind; }

  // ztfItemOption bits; a new node has none.
  std::uint16_t GetOptions() const { return m_options; }
  bool HasOption(std::uint16_t option) const { return (m_options & option) != 0; }
  void SetOption(std::uint16_t option, bool on) {
    m_options = static_cast<std::uint16_t>(on ? (m_options | option) : (m_options & ~option));
  }

 private:
  std::uint16_t m_kind;
  std::uint16_t m_options = 0;
};

class ztfLocatorNode : public ztfItemNode {
 public:
  static constexpr std::uint16_t kTypeId = 2601;
  static constexpr std::uint32_t kNoKey = 0xFFFF;

  // Takes ownership of the object list and the object (either may be null).
  ztfLocatorNode(zbsStatus* status, std::uint16_t kind, std::uint32_t mark, ztfFormSetBase* formSet,
                 std::uint32_t nodeKey, std::uint16_t first, std::uint16_t second, std::uint16_t pairFirst,
                 std::uint16_t pairSecond, std::unique_ptr<ztfObjectList> objectList,
                 std::unique_ptr<zbsObject> object);
  ~ztfLocatorNode() override;

  std::uint16_t GetTypeId() const override { return kTypeId; }
  bool IsKindOf(std::uint16_t classId) const override {
    return classId == kTypeId || ztfItemNode::IsKindOf(classId);
  }
  // -1 as soon as the mark, the node key, the two numbers or the second flag
  // differ (or the other is no locator node); otherwise the item-node
  // comparison of names and kinds.
  int Compare(const zbsObject* other) const override;

  // 1 when Compare gives 0.
  virtual bool Matches(const ztfLocatorNode* other) const { return Compare(other) == 0; }
  // What the engine does at the place; the subclasses' own.
  virtual void Apply(zbsStatus* status) = 0;
  // Stores the mark when the status is 0.
  virtual void SetMark(zbsStatus* status, std::uint32_t mark);

  bool HasTargetKey() const { return m_nodeKey != kNoKey; }
  // None for the key 0xFFFF; else the node of the set's index, kept.
  ztfFormSetMember* FindTarget();
  // Looks the target up by the key (0xFFFF included); whether one was found.
  bool LookUpTarget(zbsStatus* status);
  ztfFormSetMember* GetTarget() const { return m_target; }

  std::uint32_t GetMark() const { return m_mark; }
  std::uint32_t GetNodeKey() const { return m_nodeKey; }
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  std::uint16_t GetFirst() const { return m_first; }
  std::uint16_t GetSecond() const { return m_second; }
  std::uint16_t GetPair(std::uint16_t* second) const {
    if (second != nullptr) *second = m_pairSecond;
    return m_pairFirst;
  }
  ztfObjectList* GetObjectList() const { return m_objectList.get(); }
  zbsObject* GetObject() const { return m_object.get(); }
  std::uint16_t GetFlag(int which) const { return which == 0 ? m_flag0 : m_flag1; }
  void SetFlag(int which, std::uint16_t value) { (which == 0 ? m_flag0 : m_flag1) = value; }

 protected:
  // Names the node by its text list's composed text; nothing without a list
  // or with the status set.
  void NameByTexts(zbsStatus* status);
  // Takes the two flags and the options of the other node (for a copy).
  void CopyMarksFrom(const ztfLocatorNode& other);

 private:
  ztfFormSetMember* LookUp() const;

  ztfFormSetBase* m_formSet;            // not owned
  ztfFormSetMember* m_target = nullptr;  // not owned
  std::uint32_t m_mark;
  std::uint32_t m_nodeKey;
  std::uint16_t m_first;
  std::uint16_t m_second;
  std::uint16_t m_pairFirst;
  std::uint16_t m_pairSecond;
  std::unique_ptr<ztfObjectList> m_objectList;
  std::unique_ptr<zbsObject> m_object;
  std::uint16_t m_flag0 = 0;
  std::uint16_t m_flag1 = 0;
};

// The interview item a condition node stands for, as the node sees it.
class ztfConditionItem {
 public:
  virtual ~ztfConditionItem() = default;
  virtual std::uint16_t GetLineCount() const = 0;
};

// The script context a condition node evaluates its condition in.
class ztfConditionScript {
 public:
  virtual ~ztfConditionScript() = default;
  // Makes the context ready to run the node's condition script.
  virtual void Prepare(zbsStatus* status, ztfConditionNode* node) = 0;
  // The next node that the script has yielded and not handed out, or null.
  virtual ztfTreeNode* NextPending(zbsStatus* status) = 0;
  // Runs the script on until a record ends the run; the run's result byte.
  virtual std::uint8_t RunStep(zbsStatus* status) = 0;
};

// Makes the context of a condition node for its source item and the two
// objects handed to the evaluator; null (with the status set) on failure.
using ztfConditionScriptFactory = std::function<std::unique_ptr<ztfConditionScript>(
    zbsStatus* status, const ztfConditionItem* item, zbsObject* object1, zbsObject* object2)>;

class ztfConditionNode : public ztfItemNode {
 public:
  static constexpr std::uint16_t kTypeId = 2605;

  ztfConditionNode(zbsStatus* status, const ztfConditionItem* sourceItem, std::uint16_t number,
                   std::uint16_t kind, const zbsString& name, const zbsString& text, std::uint16_t first,
                   std::uint16_t second, std::uint16_t firstCounter, std::uint16_t secondCounter,
                   zbsObject* sourceObject, std::uint16_t third, zbsObject* evaluatorObject1,
                   zbsObject* evaluatorObject2);
  // Deletes the nodes of the node list.
  ~ztfConditionNode() override;

  // Installs the factory of script contexts; answers the previous one.
  static ztfConditionScriptFactory SetScriptFactory(ztfConditionScriptFactory factory);

  std::uint16_t GetTypeId() const override { return kTypeId; }
  bool IsKindOf(std::uint16_t classId) const override {
    return classId == kTypeId || ztfItemNode::IsKindOf(classId);
  }
  // -1 as soon as the number, the text, the first or second number, either
  // counter, the source object or the third number differ; names and kinds
  // are not compared.
  int Compare(const zbsObject* other) const override;

  // 0: the first counter; 1: the second; else 1 when either is not 0.
  std::uint16_t GetCount(int which) const;
  // With linesCount 0 a source item that has lines answers 1; else by
  // which: 0 the first flag, 1 the second, any other either.
  bool IsFlagged(int which, bool linesCount) const;
  void SetFlag(int which);
  // Keeps a node in the node list (deleted when it cannot be kept).
  void AddNode(zbsStatus* status, std::unique_ptr<zbsObject> node);
  // Whether this very node is in the node list.
  bool HasNode(const zbsObject* node) const;
  // The locator nodes below this node whose mark equals the mark.
  std::uint16_t CountMarked(std::uint32_t mark);
  std::uint16_t CountUnmarked() { return CountMarked(0); }
  std::uint16_t CountMarkedOnce() { return CountMarked(1); }
  std::uint16_t CountMarkedTwice() { return CountMarked(2); }

  // Runs the condition script: whether a condition held. The context is
  // prepared on the first call only.
  bool Evaluate(zbsStatus* status, bool all);

  const ztfConditionItem* GetSourceItem() const { return m_sourceItem; }
  zbsObject* GetSourceObject() const { return m_sourceObject; }
  const zbsString& GetText() const { return m_text; }
  std::uint16_t GetNumber() const { return m_number; }
  std::uint16_t GetFirst() const { return m_first; }
  std::uint16_t GetSecond() const { return m_second; }
  std::uint16_t GetThird() const { return m_third; }
  zbsObject* GetEvaluatorObject(int which) const { return which == 0 ? m_evaluator1 : m_evaluator2; }
  ztfConditionScript* GetScript() const { return m_script.get(); }

 private:
  const ztfConditionItem* m_sourceItem;  // not owned
  std::uint16_t m_number;
  zbsString m_text;
  std::uint16_t m_first;
  std::uint16_t m_second;
  std::uint16_t m_third;
  std::uint16_t m_counter0;
  std::uint16_t m_counter1;
  std::uint16_t m_flag0 = 0;
  std::uint16_t m_flag1 = 0;
  zbsObject* m_sourceObject;  // not owned
  zbsObject* m_evaluator1;    // not owned
  zbsObject* m_evaluator2;    // not owned
  zbsPtrArray m_nodes{true, 0, 1};
  std::unique_ptr<ztfConditionScript> m_script;
  std::uint16_t m_prepared = 0;
};
