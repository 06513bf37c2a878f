// The calculation state of one form set: the per-form states of its forms
// (found by form), the same states ordered by path key, and the calculation
// data of each form definition, read once for all its forms.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calc/zCalcFormulaMachine.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"

class zfdFormDef;
class ztfFormBase;
class ztfFormSetBase;
class ztfFormSetMember;
class zCalcDefinitionData;
class zCalcFormPass;
class zfdNameIndexBlock3110;

class zCalcFormSetState : public zbsObject {
 public:
  explicit zCalcFormSetState(ztfFormSetBase* formSet);
  ~zCalcFormSetState() override;
  zCalcFormSetState(const zCalcFormSetState&) = delete;
  zCalcFormSetState& operator=(const zCalcFormSetState&) = delete;

  ztfFormSetBase* GetFormSet() const { return m_formSet; }

  // Creates, inserts and prepares the state of a new form (zCalcFormPass::Run
  // with defer = !flag).
  ZBS_NODISCARD zbsStatus AddForm(ztfFormBase* form, std::uint16_t flag, std::uint16_t build);
  // Keeps the pass; 3 when memory runs out (the pass is then deleted).
  ZBS_NODISCARD zbsStatus AddFormPass(std::unique_ptr<zCalcFormPass> pass);
  // Deletes the form's state (its teardown takes its work off the queue).
  void RemoveFormPass(const ztfFormSetMember* form);
  // Deletes every state (the form set or its return goes away).
  void RemoveAll();
  // Every form drops its graph (zCalcFormPass::ResetGraph for each form, in
  // one walk: nodes that all go need not leave each other's lists).
  void ResetGraphs();
  zCalcFormPass* FindFormPass(const ztfFormSetMember* form) const;
  std::uint16_t GetPassCount() const { return static_cast<std::uint16_t>(m_passes.size()); }
  zCalcFormPass* GetPassAt(std::uint16_t index) const {
    return index < m_passes.size() ? m_passes[index].get() : nullptr;
  }

  // --- path keys
  ZBS_NODISCARD zbsStatus InsertKey(zCalcFormPass* pass);
  void RemoveKey(zCalcFormPass* pass);
  // Mode 0 compares whole keys; mode 1 lets the last level be any copy.
  zCalcFormPass* FindByKey(const std::vector<zCalcPathElement>& key, std::uint16_t mode) const;
  std::uint16_t CountByKey(const std::vector<zCalcPathElement>& key) const;
  // Rebuilds every path key and sorts the key list again.
  ZBS_NODISCARD zbsStatus Rekey();

  // The calculation data of a definition, read on first use.
  std::shared_ptr<const zCalcDefinitionData> GetDefinitionData(zbsStatus* status, zfdFormDef* definition);

  // The form set's dependency index (block 3110 of its definition, version
  // 2); false when it has none that can be used.
  bool HasIndex();
  // The (item of A, item of S) pairs the index lists for form A reading
  // form S.
  ZBS_NODISCARD zbsStatus GetIndexPairs(const zbsId8& a, const zbsId8& s,
                                        std::vector<std::pair<std::uint8_t, std::uint8_t>>* pairs);

  // --- which forms a form links with
  // A form whose calculation data is set joins the link index under its
  // name with the names its formulas read (`always` for a form every form
  // visits: kind 0, supporting details); leaving takes out what joining with
  // the same arguments put in.
  // A form with exclusions is counted (`excludes`).
  void JoinLinkIndex(const zbsId8& name, const std::vector<zbsId8>& reads, bool always, bool excludes);
  void LeaveLinkIndex(const zbsId8& name, const std::vector<zbsId8>& reads, bool always, bool excludes);
  // Whether a form that joined has exclusions.
  bool AnyExclusions() const { return m_excluding != 0; }
  // The names of the forms the form may link with, sorted and unique: the
  // names it reads, the names whose formulas read it, the names the
  // dependency index pairs with it either way, the blank name and the names
  // of the forms every form visits. False when the index cannot tell (no
  // dependency index, memory ran out while it was kept): every form is to
  // be visited then.
  bool GetLinkNames(const zbsId8& name, const std::vector<zbsId8>& reads, std::vector<zbsId8>* names);
  // Off, every form visits every other form (tests compare the two ways).
  static void SetLinkThroughNames(bool on);

  // Set while the state deletes its per-form states as a whole.
  bool IsTearingDown() const { return m_tearingDown; }

 private:
  // Fills m_indexReads and m_indexReadBy from the open dependency index.
  ZBS_NODISCARD zbsStatus IndexNames();

  ztfFormSetBase* m_formSet;
  // The link index (kept before the passes, which leave it as they go).
  using NamePair = std::pair<zbsId8, zbsId8>;
  std::map<NamePair, std::uint32_t> m_readers;  // (name read, reader's name): forms
  std::map<zbsId8, std::uint32_t> m_visitAlways;
  std::vector<NamePair> m_indexReads;   // dependency index: (reader, read)
  std::vector<NamePair> m_indexReadBy;  // the same pairs as (read, reader)
  bool m_linkIndexLost = false;
  std::size_t m_excluding = 0;  // forms joined with exclusions
  std::vector<std::unique_ptr<zCalcFormPass>> m_passes;
  std::unordered_map<const ztfFormSetMember*, zCalcFormPass*> m_byForm;
  std::vector<zCalcFormPass*> m_keys;
  std::map<zfdFormDef*, std::shared_ptr<const zCalcDefinitionData>> m_data;
  bool m_tearingDown = false;
  std::unique_ptr<zfdNameIndexBlock3110> m_index;
  int m_indexState = 0;  // 0 not tried, 1 open, -1 none
};

// Orders path keys: a shorter key first, then byte by byte; mode 1 leaves
// the last copy number of equal-length keys out.
int zCalcComparePathKeys(const std::vector<zCalcPathElement>& a, const std::vector<zCalcPathElement>& b,
                         std::uint16_t mode);
