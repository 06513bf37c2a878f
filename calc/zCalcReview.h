// Review collectors and the nodes of review trees.
//
// Review code needs lists of places in the return: the entries the
// application's calculation-diagnostics list (its entry table) holds for
// fields, the fields whose values carry the estimate-and-error attribute
// 0x08, and the entries that break their field's entry rule
// (zCalcFieldScan.h). A collector walks forms and makes one review node
// (zouNode2603) per place, with a text for it; the script context hangs
// them into its review tree, and the count functions only count them.
//
// Collector kinds are the count-function codes that create them: 6 entry
// table (review kind 1), 7 flagged values (review kind 0), 8 entries
// failing their rule (review kind 2), 9 empty. The texts come from the
// product resource module: 2300 (a flagged value, "%s" the field's label),
// 2304 (too long, two numbers: the length and the maximum), 2305 (characters
// not allowed, "%s" the characters), 2306 (the empty list).
//
// zCalcNode2604 is a group node of a review tree; zCalcNode2602 an item a
// review routine yields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcRuleReferences.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "returnmodel/text/ztfItemNode.h"

class zbsResourceModule;
class zinDisplayText;
class ztfForm;
class ztfFormBase;
class ztfFormSetBase;
class ztfObjectList;

namespace zcalc {
// Texts of the product resource module.
inline constexpr std::uint16_t kFlaggedValueText = 2300;
inline constexpr std::uint16_t kTooLongText = 2304;
inline constexpr std::uint16_t kBadCharactersText = 2305;
inline constexpr std::uint16_t kEmptyListText = 2306;
// Collector kinds.
inline constexpr std::uint16_t kEntryCollector = 6;
inline constexpr std::uint16_t kFlaggedValueCollector = 7;
inline constexpr std::uint16_t kEntryRuleCollector = 8;
inline constexpr std::uint16_t kEmptyCollector = 9;
// The code nodes carry when a count function collects them.
inline constexpr std::uint16_t kCountCode = 0xFFFF;
// Replaces the first "%s" (or "%1") of the pattern by each argument in turn,
// and "%u"/"%d" by numbers, in order; "%%" gives "%".
std::string FormatText(const std::string& pattern, const std::vector<std::string>& arguments);
}  // namespace zcalc

// The application's calculation-diagnostics list, as the review reads it.
class zCalcEntryTable {
 public:
  virtual ~zCalcEntryTable() = default;
  // Lets only the entries of the form set pass (null: all); answers the
  // filter that was set.
  virtual ztfFormSetBase* SetOwnerFilter(ztfFormSetBase* formSet) = 0;
  // The number of entries that pass the filter.
  virtual std::uint16_t GetEntryCount() = 0;
  // Entry i's place.
  ZBS_NODISCARD virtual zbsStatus GetEntryPlace(std::uint16_t i, ztfFormBase** form, std::uint16_t* field,
                                                std::uint16_t* row) = 0;
  // Entry i's text; the review asks with the flag 1.
  ZBS_NODISCARD virtual zbsStatus GetEntryText(std::uint16_t i, std::uint16_t flag, zbsString& text) = 0;
};

// Makes the display text a review node carries (the text a review page
// shows about the form) from the form's name key. The node owns the display
// text and clones it with itself.
class zCalcItemMaker {
 public:
  virtual ~zCalcItemMaker() = default;
  // A new display text, or null for none.
  virtual std::unique_ptr<zinDisplayText> MakeItem(zbsStatus* status, const zbsId8& formKey) = 0;
};

// ---------------------------------------------------------------------------
// zouNode2603: a place a collector found.
class zouNode2603 : public ztfLocatorNode {
 public:
  static constexpr std::uint16_t kTypeId = 2603;

  // Takes the text list and the display text. Named by the text list's composed
  // text. The review kind is the locator's mark, the form's serial its node
  // key, field and row its two numbers.
  zouNode2603(zbsStatus* status, std::uint16_t code, std::uint32_t reviewKind, ztfFormSetBase* formSet,
              std::uint32_t formSerial, std::uint16_t field, std::uint16_t row, std::unique_ptr<ztfObjectList> texts,
              std::unique_ptr<zinDisplayText> displayText, std::uint16_t checkNumber);

  std::uint16_t GetTypeId() const override { return kTypeId; }
  bool IsKindOf(std::uint16_t classId) const override {
    return classId == kTypeId || ztfLocatorNode::IsKindOf(classId);
  }
  // -1 unless the other is a 2603 node with the same check number; then the
  // locator comparison.
  int Compare(const zbsObject* other) const override;
  void Apply(zbsStatus*) override {}
  // A copy with clones of the text list and the display text; null with
  // kNoMemory.
  std::unique_ptr<zouNode2603> Clone(zbsStatus* status) const;

  std::uint16_t GetCheckNumber() const { return m_checkNumber; }
  std::uint32_t GetReviewKind() const { return GetMark(); }
  std::uint16_t GetField() const { return GetFirst(); }
  std::uint16_t GetRow() const { return GetSecond(); }
  zinDisplayText* GetDisplayText() const;

 private:
  std::uint16_t m_checkNumber;
};

// zCalcNode2604: a group of a review tree.
class zCalcNode2604 : public ztfItemNode {
 public:
  static constexpr std::uint16_t kTypeId = 2604;
  zCalcNode2604(zbsStatus* status, std::uint16_t kind, const zbsString& name, std::uint16_t recordNumber);
  std::uint16_t GetTypeId() const override { return kTypeId; }
  bool IsKindOf(std::uint16_t classId) const override { return classId == kTypeId || ztfItemNode::IsKindOf(classId); }
  int Compare(const zbsObject* other) const override;
  std::uint16_t GetRecordNumber() const { return m_recordNumber; }

 private:
  std::uint16_t m_recordNumber;
};

// zCalcNode2602: an item a review routine yields.
class zCalcNode2602 : public ztfLocatorNode {
 public:
  static constexpr std::uint16_t kTypeId = 2602;
  // Takes the text list and the display text; `topic` (may be null) is the name of
  // a topic to go to.
  zCalcNode2602(zbsStatus* status, std::uint16_t kind, std::uint32_t mark, ztfFormSetBase* formSet,
                std::uint32_t formSerial, std::uint16_t field, std::uint16_t row, std::unique_ptr<ztfObjectList> texts,
                std::unique_ptr<zinDisplayText> displayText, const zbsString* topic, std::vector<std::uint16_t> numbers,
                std::uint32_t value, std::uint16_t word);
  std::uint16_t GetTypeId() const override { return kTypeId; }
  bool IsKindOf(std::uint16_t classId) const override {
    return classId == kTypeId || ztfLocatorNode::IsKindOf(classId);
  }
  int Compare(const zbsObject* other) const override;
  void Apply(zbsStatus*) override {}
  std::unique_ptr<zCalcNode2602> Clone(zbsStatus* status) const;
  zinDisplayText* GetDisplayText() const;

  const zbsString* GetTopic() const { return m_topic.get(); }
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_numbers.size()); }
  std::uint16_t GetNumberAt(std::uint16_t i) const { return i < m_numbers.size() ? m_numbers[i] : 0; }
  std::uint32_t GetValue() const { return m_value; }
  std::uint16_t GetWord() const { return m_word; }

 private:
  std::unique_ptr<zbsString> m_topic;
  std::vector<std::uint16_t> m_numbers;
  std::uint32_t m_value;
  std::uint16_t m_word;
};

// ---------------------------------------------------------------------------
class zCalcReviewCollector : public zbsObject {
 public:
  explicit zCalcReviewCollector(zCalcItemMaker* maker) : m_maker(maker) {}
  ~zCalcReviewCollector() override;
  zCalcReviewCollector(const zCalcReviewCollector&) = delete;
  zCalcReviewCollector& operator=(const zCalcReviewCollector&) = delete;

  // The collector of a kind (6-9) with its texts loaded from the module
  // (zbs::kNoMemory, as for memory, when one is missing); null with a status.
  static std::unique_ptr<zCalcReviewCollector> Create(zbsStatus* status, std::uint16_t kind, zCalcEntryTable* entries,
                                                      zCalcItemMaker* maker, const zbsResourceModule* texts);

  // Collects with the code over the forms the references name (each
  // reference is taken out of the list; a form that does not exist is
  // skipped), or over every form of the form set when the list is empty.
  // Stops at the first failure and empties the list.
  void Collect(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t code, zCalcReferenceList* references);
  // Collects with the code over the one form.
  void CollectOne(zbsStatus* status, ztfForm* form, std::uint16_t code) {
    m_code = code;
    CollectForm(status, form);
  }
  // The first node made and not yet taken, or null.
  std::unique_ptr<ztfTreeNode> TakeNext(zbsStatus* status);
  std::size_t GetPendingCount() const { return m_nodes.size() - m_taken; }

  virtual void CollectForm(zbsStatus* status, ztfForm* form) = 0;

 protected:
  // A node for the place with the text.
  void MakeNode(zbsStatus* status, ztfForm* form, std::uint32_t reviewKind, std::uint16_t field, std::uint16_t row,
                const std::string& text, std::uint16_t checkNumber);

 private:
  zCalcItemMaker* m_maker;
  std::uint16_t m_code = 0;
  std::vector<std::unique_ptr<ztfTreeNode>> m_nodes;
  std::size_t m_taken = 0;
};
