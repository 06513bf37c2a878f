// zCalcScriptContext: runs the review and description routines of compiled
// rule code for one owner (a form set of the return).
//
// It adds to the base evaluation context (zCalcEvalContext.h) routine
// calls with a stack of frames, records that yield review items one at a
// time, collectors that list places in the return (zCalcReview.h), and the
// grouping of yielded items into a tree under a starting node. Its code-term
// evaluator is a zCalcContextEvaluator whose count functions it serves.
//
// Record kinds added: 3 returns from a routine; 5 and 51 call a routine by
// two names (a full diagnostic routine, else a plain one); 100 makes a
// review item from the innermost routine's parts; 103, 105, 107 and 110
// start the entry, flagged-value, entry-rule and empty collectors over the
// forms their paths name; 108 and 109 open and close a group under the
// starting node.
//
// The parts of a diagnostic routine that a review item (kind 100) reads:
// the first term of its term pair is the item's text, the second its
// value; its form path names the field concerned; the first term of its
// optional term table is the item's condition (an item whose condition is
// false is dropped); its two-text table names a topic to go to (first text)
// and the copy numbers of that topic (its terms). The record's own number is
// the item's mark.
//
// Condition nodes of the return model (returnmodel/text/ztfItemNode.h) run
// their condition scripts in a script context: zCalcInstallConditionScripts
// installs the factory. A condition node's number is the review routine its
// script starts; its first evaluator object names the form set (or a form,
// whose form set it is) the code works on and whose definition, or the
// form's, holds the routine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcEvalContext.h"
#include "calc/zCalcReview.h"
#include "calc/zCalcScriptValue.h"
#include "returnmodel/text/ztfItemNode.h"

class zbsResourceModule;
class zfdFormDefBase;
class ztfTreeNode;

class zCalcScriptContext : public zCalcEvalContext, public zCalcCountSource {
 public:
  zCalcScriptContext();
  zCalcScriptContext(zbsStatus* status, ztfFormSetBase* owner, zfdFormDefBase* definition, zCalcEntryTable* entries,
                     zCalcItemMaker* maker, std::uint16_t routineMode);
  ~zCalcScriptContext() override;

  // Clears everything and prepares for the owner: the routines are those of
  // the definition (the owner's form-set definition when null).
  void Prepare(zbsStatus* status, ztfFormSetBase* owner, zfdFormDefBase* definition, zCalcEntryTable* entries,
               zCalcItemMaker* maker, std::uint16_t routineMode);
  // Where the collectors' texts come from (default: the installed product
  // module, ztfGetProductStrings).
  void SetTextModule(const zbsResourceModule* module) { m_texts = module; }

  // Starts the routine with the two names (the named form first, then the
  // plain one; neither: null) and answers its first item; the caller owns
  // an item that is not grouped under a starting node.
  ztfTreeNode* NextItem(zbsStatus* status, const char* first, const char* second, const zCalcFieldList* arguments);
  // The next item of the running routine, or null when it is finished.
  ztfTreeNode* NextItem(zbsStatus* status);
  std::uint16_t GetQuestionItemCount() const { return m_questionItems; }
  std::uint16_t GetOtherItemCount() const { return m_otherItems; }

  // Starts review routine `node's number` with its items grouped under the
  // node (a condition node's number; a 2604 node's record number).
  void StartNode(zbsStatus* status, ztfItemNode* node);
  // The next item a collector yields, grouped under the starting node; null
  // when there is none.
  ztfTreeNode* NextResult(zbsStatus* status);

  // In routine mode: the finished routine's word and result (outside it 0
  // and one empty slot).
  std::uint16_t GetRoutineWord() const { return m_routineMode != 0 ? m_routineWord : 0; }
  void GetRoutineResult(zCalcScriptValue* out) const;

  zCalcEntryTable* GetEntryTable() const { return m_entries; }
  zCalcItemMaker* GetItemMaker() const { return m_maker; }
  ztfItemNode* GetStartingNode() const { return m_start; }
  zCalcFormBlocks& GetFormBlocks() { return m_blocks; }
  std::size_t GetFrameDepth() const { return m_frames.size(); }

  // --- zCalcEvalContext
  void Reset() override;
  zCalcConditionEvaluator* GetEvaluator() override { return &m_evaluator; }
  std::uint16_t EvaluateRecord(zbsStatus* status, zfdKindedRecord& record) override;
  std::unique_ptr<zfdKindedRecord> CreateRecord(std::uint8_t kind) override;

  // --- zCalcCountSource
  bool CountNodeLocators(std::uint16_t state, std::uint16_t* count) override;
  std::uint16_t GetStoredCount(int which) override { return which == 0 ? m_questionItems : m_otherItems; }
  bool IsNodeFlagged(std::uint16_t first, std::uint16_t second) override;
  ZBS_NODISCARD zbsStatus CountReviewEntries(std::uint16_t kind, ztfForm* form, std::uint16_t* count) override;

 private:
  struct Frame {
    std::unique_ptr<zCalcEntry2606> frame;
    std::uint16_t returnOffset = 0;
  };
  void Clear();
  void ClearPending();
  // Enters the routine with the names; false (and no status) when neither
  // lookup knows it and `quiet` is set.
  bool EnterByNames(zbsStatus* status, const zbsString& first, const zbsString& second, const zCalcFieldList* arguments,
                    bool quiet);
  // Pushes the frame and runs on in the entry's record block.
  void PushFrame(zbsStatus* status, std::unique_ptr<zCalcEntry2606> frame, const zfdNamedEntryItem& entry);
  // Binds the context to a walker over the frame's block at the offset.
  void Rebind(zbsStatus* status, zCalcEntry2606* frame, std::uint16_t offset);
  std::uint16_t Return(zbsStatus* status);
  void Call(zbsStatus* status, zfdKindedRecord& record);
  std::uint16_t MakeItem(zbsStatus* status, zfdKindedRecord& record);
  std::uint16_t StartCollector(zbsStatus* status, zfdKindedRecord& record);
  // Whether the field that the form-set definition's block 4180 names has
  // an entry (the record list is wanted only then).
  bool RecordListWanted(zbsStatus* status);
  void OpenGroup(zbsStatus* status, zfdKindedRecord& record);
  void CloseGroup(zbsStatus* status);
  // Hangs the item under the current group (or the starting node).
  void Group(zbsStatus* status, ztfTreeNode* item);
  void Count(const ztfTreeNode* item);

  zCalcContextEvaluator m_evaluator;
  std::uint16_t m_routineMode = 0;
  zCalcScriptValue m_routineResult;
  std::vector<Frame> m_frames;  // the innermost last
  zCalcFormBlocks m_blocks;
  std::uint16_t m_routineWord = 0;
  ztfTreeNode* m_pending = nullptr;
  bool m_pendingOwned = false;
  ztfItemNode* m_start = nullptr;
  ztfTreeNode* m_group = nullptr;
  std::uint16_t m_running = 0;
  std::unique_ptr<zCalcReviewCollector> m_collector;
  zCalcEntryTable* m_entries = nullptr;
  zCalcItemMaker* m_maker = nullptr;
  const zbsResourceModule* m_texts = nullptr;
  std::uint16_t m_questionItems = 0;
  std::uint16_t m_otherItems = 0;
};

// Installs the factory of condition-node scripts (replacing any installed
// one): the contexts it makes read the entry table and make their items
// with the maker (both may be null). Null arguments and `remove` set
// uninstall it.
void zCalcInstallConditionScripts(zCalcEntryTable* entries, zCalcItemMaker* maker, bool remove = false);
