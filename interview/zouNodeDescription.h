// zouNodeDescription: the pages that present a topic the user opens in the
// outline. An interview node gives an interview sequence that starts at the
// topic; a review node (an item a review routine yielded, or a place a
// collector found) gives one prepared page with a title, the field
// concerned, its display text, its text, an input matching the field and
// buttons; a check's summary gives a summary page.
//
// Page titles and button captions are texts of the product resource module:
// 2303, 2301 and 2302 (pages of review kinds 0, 1 and 2), 2600, 2601 and
// 2602 (button captions), 2607 and 2608 (summary buttons), 2610 (summary
// title), 2611, 2612 and 2613 (summary mode lines for '>', '<' and ';').
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "interview/zinItemSet.h"

class zCalcNode2602;
class zinInterviewNode;
class ztfFieldReference;
class ztfForm;
class ztfFormSetBase;
class ztfLocatorNode;

namespace zou {
inline constexpr std::uint16_t kReviewKind0Title = 2303;
inline constexpr std::uint16_t kReviewKind1Title = 2301;
inline constexpr std::uint16_t kReviewKind2Title = 2302;
inline constexpr std::uint16_t kSummaryTitle = 2610;
inline constexpr std::uint16_t kSummaryAbove = 2611;  // mode '>'
inline constexpr std::uint16_t kSummaryBelow = 2612;  // mode '<'
inline constexpr std::uint16_t kSummaryOther = 2613;  // mode ';'
// Definition flag of a form whose pages name the form set's entry form.
inline constexpr std::int32_t kEntryFormPages = 0x0004;
}  // namespace zou

class zouNodeDescription : public zbsObject {
 public:
  zouNodeDescription(zbsStatus* status, ztfFormSetBase* formSet);
  ~zouNodeDescription() override;
  zouNodeDescription(const zouNodeDescription&) = delete;
  zouNodeDescription& operator=(const zouNodeDescription&) = delete;

  // An interview sequence that starts at the node.
  void AddNodePart(zbsStatus* status, zinInterviewNode* node);
  // The item's page when it has a text list, then, when it names a topic,
  // an interview sequence that starts there (kept inside that topic).
  void AddNodeEntry(zbsStatus* status, zCalcNode2602* node);
  // The node's page: no input for a 2603 node with a check number.
  void AddItemSetPart(zbsStatus* status, ztfLocatorNode* node);
  void SetWithoutDefaultButtons() { m_withoutDefaultButtons = 1; }
  // A summary page: the mode line (';', '<' or '>'), the text and two
  // buttons; the field reference when given.
  void AddSummaryPage(zbsStatus* status, const std::string& text, char mode, const ztfFieldReference* field);

  std::size_t GetPageCount() const { return m_pages.size(); }
  zinItemSet* GetPageAt(std::size_t i) const { return i < m_pages.size() ? m_pages[i].get() : nullptr; }
  // Hands the pages over in order; the description is empty afterwards.
  std::vector<std::unique_ptr<zinItemSet>> TakePages();

  // The reference a review node's page names for its field: a
  // supporting-details form stands for its parent's field; a form whose
  // definition has flag 4 names the form set's entry form (made when
  // missing) without field; a field record of kind 2 moves to the next
  // field. Null with a status.
  std::unique_ptr<ztfFieldReference> MakeFieldReference(zbsStatus* status, ztfLocatorNode* node);

 private:
  // The prepared page of a review node; null with a status (nothing kept).
  std::unique_ptr<zinActionItemSet> BuildPage(zbsStatus* status, ztfLocatorNode* node, std::uint16_t noInput,
                                              int buttons);
  // The input action for the field; nothing when the field takes none.
  void AddInput(zbsStatus* status, zinActionItemSet* page, ztfForm* form, std::uint16_t field,
                const ztfFieldReference& reference);
  void Append(zbsStatus* status, std::unique_ptr<zinItemSet> page);

  ztfFormSetBase* m_formSet;
  std::vector<std::unique_ptr<zinItemSet>> m_pages;
  std::uint16_t m_withoutDefaultButtons = 0;
};
