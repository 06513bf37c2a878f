// The final review's walker: the reviews of a form set (its condition set of
// review routines, evaluated with the application's error list), the user's
// choice among them (zrvChoice), and the walk forwards and backwards over
// the items the picked reviews find, across review boundaries.
//
// An item to show is a node of class 2602 (an item a review routine
// yields) or 2603 (a place a collector found, such as an error list entry).
// Every node the walk passes is marked visited (its tree-node mark 1).
//
// The final review window's walker (zweFinalReviewWalker) adds the texts of
// the items and the place the current item is about.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "platform/wincore/wintypes.h"

class ztfConditionNode;
class ztfConditionSet;
class ztfFormBase;
class ztfFormSetBase;
class ztfLocatorNode;
class ztfObjectList;
class ztfTreeIteratorEx;
class ztfTreeNode;
class zrvChoice;

// The printer of review reports. Printing sits above the form views: the
// program installs its printer once at start-up; without one a review
// report answers zaf::kNotBuilt.
class zweReviewReportPrinter {
 public:
  virtual ~zweReviewReportPrinter() = default;
  // Prints the evaluated review `root` of the form set under the title
  // "Print Review Report" on the printer settings `printTarget`, owned by
  // `owner`; the print's status.
  ZBS_NODISCARD virtual zbsStatus PrintReviewTree(ztfTreeNode* root, ztfFormSetBase* formSet, void* printTarget,
                                                  HWND owner) = 0;
  // Runs the "Print Review" dialog of the template (11102 for a tip, 11103
  // otherwise) over the printer settings `printTarget`, owned by `owner`:
  // its answer (IDOK for Print) with *choice 0 for the item on screen or 1
  // for the report. *status gets zbs::kNoMemory when the dialog cannot be
  // made; a printer without the dialog answers zaf::kNotBuilt.
  virtual INT_PTR RunPrintReviewDialog(zbsStatus* status, std::uint16_t templateId, void* printTarget, HWND owner,
                                       std::uint16_t* choice);
};

// The "Print Review" dialog's templates: for a tip, and for anything else.
inline constexpr std::uint16_t kZwePrintReviewTip = 11102;
inline constexpr std::uint16_t kZwePrintReviewScreen = 11103;

// Installs the printer (null removes it); answers the one before.
zweReviewReportPrinter* zweSetReviewReportPrinter(zweReviewReportPrinter* printer);
zweReviewReportPrinter* zweGetReviewReportPrinter();

class zweReviewList : public zbsObject {
 public:
  // Takes the choice record (null: the form set's, fetched or made) and
  // builds the review set of the form set (zwe::kNoReview when it cannot
  // be built); the first picked review becomes the current one.
  zweReviewList(zbsStatus* status, zrvChoice* choice, ztfFormSetBase* formSet);
  ~zweReviewList() override;
  zweReviewList(const zweReviewList&) = delete;
  zweReviewList& operator=(const zweReviewList&) = delete;

  // Starts over at the first picked review; zwe::kNoReview when none is
  // picked (nothing changes then).
  ZBS_NODISCARD virtual zbsStatus Start();
  // The next item to show, or null at the end of the picked reviews (then
  // IsAtEnd) or with the status set.
  virtual ztfTreeNode* NextNode(zbsStatus* status);
  // The item to show before the current one, or null at the start.
  virtual ztfTreeNode* PreviousNode(zbsStatus* status);
  // The current item when it is a locator node (class 2601), else null.
  virtual ztfLocatorNode* GetCurrentLocator() const;
  virtual ztfTreeNode* GetCurrentNode() const { return m_current; }
  // Makes the condition set of the form set's reviews; zwe::kNoReview
  // without a form set or definition.
  ZBS_NODISCARD virtual zbsStatus BuildReviewSet(ztfFormSetBase* formSet);
  // Leaves the current review for the next (or previous) picked one,
  // evaluated, with an iterator over its items; the at-end flag when there
  // is none.
  virtual void AdvanceReview(zbsStatus* status, bool forward);

  std::uint16_t GetReviewCount() const;
  // The review's name (empty beyond the count).
  zbsString GetReviewName(std::uint16_t index) const;
  // A new condition node for review `index`, named by the review; null when
  // the status is set or it cannot be made.
  std::unique_ptr<ztfConditionNode> GetReview(zbsStatus* status, std::uint16_t index);
  // The lowest or highest picked index below the review count.
  bool FirstSelected(std::uint16_t* index) const;
  bool LastSelected(std::uint16_t* index) const;
  // The picked index after, or before, the choice record's current index.
  bool NextSelected(std::uint16_t* index) const;
  bool PreviousSelected(std::uint16_t* index) const;
  // The current item's review; without an item the first (forward) or last
  // picked review.
  bool GetCurrentReviewIndex(bool forward, std::uint16_t* index) const;
  // The current item's kind value (0 tip, 1 missing entry, 2 error); 0
  // without an item.
  std::uint32_t GetCurrentKind() const;
  // Whether an earlier item exists in the current review.
  bool CanGoBack() const;
  bool IsAtEnd() const { return m_atEnd != 0; }
  void ClearAtEnd() { m_atEnd = 0; }
  zrvChoice* GetChoice() const { return m_choice; }
  ztfFormSetBase* GetFormSet() const { return m_formSet; }

  // Prints the report of the current review, evaluated afresh after the
  // pending calculations, on the printer settings `printTarget` through the
  // installed review report printer (zaf::kNotBuilt without one). Nothing
  // happens without a form set.
  ZBS_NODISCARD zbsStatus PrintReviewReport(void* printTarget);
  // The print command of a review item that has its own print choice (the
  // interview calls it): asks in the "Print Review" dialog (11102 for an
  // item of kind 2, a tip; else 11103) whether to print the item on screen
  // or the report. On Print the first choice runs `printItem`, the second
  // PrintReviewReport; Cancel prints nothing and answers 0. Without an
  // installed printer, or without `printItem` when the item is chosen,
  // zaf::kNotBuilt.
  ZBS_NODISCARD zbsStatus RunPrintReview(std::uint32_t itemKind, void* printTarget, HWND owner,
                                         const std::function<zbsStatus()>& printItem);

  // Whether a node is an item to show (class 2602 or 2603).
  static bool IsItemToShow(const ztfTreeNode* node);

 private:
  void DropReview();

  zrvChoice* m_choice = nullptr;
  ztfFormSetBase* m_formSet = nullptr;
  std::unique_ptr<ztfConditionSet> m_reviews;
  std::unique_ptr<ztfConditionNode> m_review;
  std::unique_ptr<ztfTreeIteratorEx> m_iterator;
  ztfTreeNode* m_current = nullptr;
  std::uint32_t m_atEnd = 0;
};

// The walker of the final review window: the texts of its items.
class zweFinalReviewWalker : public zweReviewList {
 public:
  using zweReviewList::zweReviewList;

  // A copy of the text of the next (previous, current) item to show,
  // owned by the caller; null at the end, with status 3 when the copy
  // cannot be made.
  virtual std::unique_ptr<ztfObjectList> NextItemText(zbsStatus* status);
  virtual std::unique_ptr<ztfObjectList> PreviousItemText(zbsStatus* status);
  virtual std::unique_ptr<ztfObjectList> CurrentItemText(zbsStatus* status);
  // The form, field and row of the current item; ztf::kNothingActive when
  // the current item is no locator (or its form is gone).
  ZBS_NODISCARD virtual zbsStatus GetCurrentLocation(ztfFormBase** form, std::uint16_t* field, std::uint16_t* row);

 private:
  std::unique_ptr<ztfObjectList> TextOf(zbsStatus* status, ztfTreeNode* node);
};

// The text shown when a text looked for is missing: a text list of one
// item, string 2500 of the product module; null with status 3 when it
// cannot be made, or the status of reading the string.
std::unique_ptr<ztfObjectList> CreateMissingTextObject(zbsStatus* status);
