// Evaluation contexts: interpreters of compiled record blocks.
//
// A compiled routine is a block of typed records (formlib/zfdRecordWalker.h).
// zCalcEvalContext walks one record by record and executes each: it knows
// the records every routine shares (kind 0 empty, 1 assignment, 2
// conditional skip, 3 end, 4 form link, 6 expression, 7 take result); the
// script context (zCalcScriptContext.h) and the interview's item manager
// derive from it and add their own kinds. Expressions inside records are
// evaluated by the context's code-term evaluator into script values, over
// the routine frame the context is bound to.
//
// A run ends with a result: 1 an item or question is ready, 2 the routine
// (or the sequence) is finished, 3 an error (the status says which). A
// suspended run is saved as three text lines (result, last kind, read
// offset) and continues where it stopped once restored.
//
// zCalcFormBlocks finds a form's compiled review and diagnostic routines:
// the review routines by index (the form's review-info block 3401 lists
// them; routine n is block 15000 + n), and the diagnostic routines by two
// names: the code block's name (the name in its code index block 3406)
// and the routine's name within that code block.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "calc/zCalcFrames.h"
#include "calc/zCalcScriptValue.h"
#include "calc/status.h"
#include "formlib/zfdDiagRoutineCodeBlock.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class zbsStream;
class zCalcConditionEvaluator;
class zfdCodeTerm;
class zfdDiagReviewCodeBlock;
class zfdDiagReviewInfoBlock;
class zfdFormDefBase;
class zfdKindedRecord;
class zfdRecordWalker;
class ztfFieldReference;
class ztfFormSetBase;
class ztfNameTable;

namespace zcalc {
// Results of a run.
inline constexpr std::uint16_t kRunGoOn = 0;
inline constexpr std::uint16_t kRunItemReady = 1;
inline constexpr std::uint16_t kRunFinished = 2;
inline constexpr std::uint16_t kRunError = 3;
}  // namespace zcalc

class zCalcEvalContext : public zbsObject {
 public:
  zCalcEvalContext();
  ~zCalcEvalContext() override;
  zCalcEvalContext(const zCalcEvalContext&) = delete;
  zCalcEvalContext& operator=(const zCalcEvalContext&) = delete;

  // Deletes the walker; clears the source, the result and the last kind.
  virtual void Reset();
  // Empty; with an owner and a frame description: the description, a blank
  // and the read offset, then "(" count ")" when CountQuestionRecords is not
  // 0. An empty description gives kNoDescription.
  virtual void Describe(zbsStatus* status, zbsString& text);
  // The code-term evaluator of the context.
  virtual zCalcConditionEvaluator* GetEvaluator() = 0;
  virtual std::uint16_t CountQuestionRecords() { return 0; }
  // 0 to go on, or the result that ends the run.
  virtual std::uint16_t EvaluateRecord(zbsStatus* status, zfdKindedRecord& record);
  // The record object for the kind; null for a kind without one.
  virtual std::unique_ptr<zfdKindedRecord> CreateRecord(std::uint8_t kind);

  // Takes the walker and the source (not owned), clears the result and the
  // last kind and rewinds the walker.
  void Bind(std::unique_ptr<zfdRecordWalker> walker, zCalcEntry2500* source);
  // Runs records until one ends the run; 3 at once when the status is set.
  std::uint16_t Run(zbsStatus* status, std::uint8_t* lastKind);
  // The run ends with result 2 after the record being evaluated.
  void RequestStop() { m_stop = 1; }

  // Evaluates the code into the value through the context's evaluator bound
  // to the owner and the source; status 9 of the evaluator is dropped.
  void EvaluateCode(const zfdCodeTerm& code, zbsStatus* status, zCalcScriptValue* result);
  bool EvaluateCondition(const zfdCodeTerm& code, zbsStatus* status);
  // A copy of the source's variable (slot 0: the whole value, else that
  // slot into slot 1); an empty slot 1 without a source or variable; 3 when
  // a slot cannot be copied.
  ZBS_NODISCARD zbsStatus GetVariable(std::uint8_t key, zCalcScriptValue* out, std::uint16_t slot);
  ZBS_NODISCARD zbsStatus SetVariable(std::uint8_t key, const zCalcScriptValue& value, std::uint16_t slot);

  // Restarts the walker n bytes on; the walker's offset (0 without one).
  void SkipBytes(std::uint16_t n);
  std::uint16_t GetReadOffset() const;

  // The suspended run as three text lines: result, last kind, read offset.
  void WriteText(zbsStatus* status, zbsStream* stream) const;
  // Reads the three lines, takes the walker and source and positions the
  // walker at the saved offset.
  void ReadText(zbsStatus* status, zbsStream* stream, std::unique_ptr<zfdRecordWalker> walker, zCalcEntry2500* source);

  void SetOwner(ztfFormSetBase* owner) { m_owner = owner; }
  ztfFormSetBase* GetOwner() const { return m_owner; }
  zCalcEntry2500* GetSource() const { return m_source; }
  zfdRecordWalker* GetWalker() const { return m_walker.get(); }
  std::uint16_t GetResult() const { return m_result; }
  std::uint8_t GetLastKind() const { return m_lastKind; }

 protected:
  // For contexts that evaluate a record of their own making, or put a run
  // back where it stood.
  void SetLastKind(std::uint8_t kind) { m_lastKind = kind; }
  // Resolves a kind-7 body into a field reference on the owner.
  void ResolveFieldBody(zbsStatus* status, const zfdBlockItem& body, ztfFieldReference* out);

 private:
  void EvaluateAssignment(zbsStatus* status, const zfdKindedRecord& record);
  void EvaluateSkip(zbsStatus* status, const zfdKindedRecord& record);
  void EvaluateFormLink(zbsStatus* status, const zfdKindedRecord& record);
  void EvaluateTakeResult(zbsStatus* status, const zfdKindedRecord& record);

  ztfFormSetBase* m_owner = nullptr;
  std::uint16_t m_result = 0;
  zCalcEntry2500* m_source = nullptr;
  std::uint8_t m_lastKind = 0;
  std::unique_ptr<zfdRecordWalker> m_walker;
  std::uint16_t m_stop = 0;
};

// ---------------------------------------------------------------------------
// The compiled review and diagnostic routines of one definition.
class zCalcFormBlocks : public zCalcRoutineSource {
 public:
  zCalcFormBlocks();
  zCalcFormBlocks(zbsStatus* status, ztfFormSetBase* owner, zfdFormDefBase* definition);
  ~zCalcFormBlocks();
  zCalcFormBlocks(const zCalcFormBlocks&) = delete;
  zCalcFormBlocks& operator=(const zCalcFormBlocks&) = delete;

  // Closes what is open, then opens the review-info block of the definition
  // (a definition without one has no review routines) and lists the names
  // of its code blocks. The owner is where the code works.
  void Open(zbsStatus* status, ztfFormSetBase* owner, zfdFormDefBase* definition);
  void Close();
  bool IsOpen() const { return m_definition != nullptr; }

  // The number of review routines of the definition.
  std::uint16_t GetBlockCount(zbsStatus* status) const;
  // Makes review routine i the open block (the same object when i is open
  // already); null with a status when it cannot be opened.
  zfdDiagReviewCodeBlock* OpenBlock(zbsStatus* status, std::uint16_t i);
  // A new, opened block for review routine i, not cached.
  std::unique_ptr<zfdDiagReviewCodeBlock> GetBlockAt(zbsStatus* status, std::uint16_t i);
  // The name and text of review routine i's record (block 3401).
  std::unique_ptr<class zfdReviewRecord> GetBlockRecord(zbsStatus* status, std::uint16_t i);
  // The diagnostic routine with the two names: FindBlock the full routine
  // (its parts and its entry), FindBlockAlt the plain named entry. 1105 for
  // an unknown code block name, 1101 for an unknown routine name, 202 when
  // the record cannot be read.
  std::unique_ptr<zfdDiagRoutineEntry> FindBlock(zbsStatus* status, const char* first, const char* second);
  std::unique_ptr<zfdNamedEntryItem> FindBlockAlt(zbsStatus* status, const char* first, const char* second);
  // The number of the code block with the name, or -1 (also when the
  // block-index reader cannot be had).
  std::int32_t FindCodeBlock(const char* name) const;

  // The process-wide block-index reader: the names of a definition's code
  // blocks with their numbers. It serves one definition at a time and is
  // made anew for another: from the form-set index stream when the engine
  // environment has one that holds the definition, else from the
  // definition's own blocks. Null with a status.
  static ztfNameTable* GetBlockIndexReader(zbsStatus* status, zfdFormDefBase* definition);
  // Deletes the reader (the environment does it when it closes).
  static void ReleaseBlockIndexReader();

  ztfFormSetBase* GetOwner() const { return m_owner; }
  zfdFormDefBase* GetDefinition() const { return m_definition; }

  // --- zCalcRoutineSource
  ztfFormSetBase* GetRoutineFormSet() override { return m_owner; }
  const zfdNamedEntryItem* OpenBlockByIndex(zbsStatus* status, std::int32_t index) override;
  std::unique_ptr<zfdNamedEntryItem> OpenBlockByNames(zbsStatus* status, bool secondMode, const zbsString& first,
                                                      const zbsString& second) override;

 private:
  // The named entry of a routine of the code block `first`, through that
  // block's finder; `alternate` as the finder takes it.
  std::unique_ptr<zfdNamedEntryItem> FindNamed(zbsStatus* status, const char* first, const char* second,
                                               bool alternate);

  ztfFormSetBase* m_owner = nullptr;
  zfdFormDefBase* m_definition = nullptr;
  std::unique_ptr<zfdDiagReviewInfoBlock> m_table;
  std::unique_ptr<zfdDiagReviewCodeBlock> m_open;
  std::int32_t m_openIndex = -1;
  // One finder per code block looked in: a finder keeps its routine code
  // block open, so the parts a frame took from a routine stay readable while
  // the code calls routines of other code blocks.
  zfdDiagRoutineFinder* FinderFor(zbsStatus* status, std::uint16_t number);
  std::vector<std::pair<std::uint16_t, std::unique_ptr<zfdDiagRoutineFinder>>> m_finders;
};
