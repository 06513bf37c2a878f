/*
 * Walks the items found by the picked reviews of a form set, holding one evaluated review tree at
 * a time. The choice record says which reviews are picked and which index is current. NextNode and
 * PreviousNode step an iterator through the current tree and, when it runs out, call
 * AdvanceReview, which destroys that tree and evaluates the next picked one, so a node pointer
 * must not be kept across a step. Errors travel in a status where 0 means success. Printing
 * evaluates a review of its own and hands it to the installed printer, and the final walker turns
 * nodes into text copies.
 */
#include "formviews/zweReviewList.h"

#include "calc/zCalcReview.h"
#include "calc/ztfConditionSet.h"
#include "formviews/status.h"
#include "formviews/zrvChoice.h"
#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemNode.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/base/ztfTreeNode.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/status.h"

namespace {

// The product module's text for a missing text.
constexpr std::uint16_t kMissingText = 2500;
// The type ids of the items to show.
constexpr std::uint16_t kRoutineItem = 2602;
constexpr std::uint16_t kCollectedItem = 2603;

// Borrowed and shared by all review lists: nothing here deletes it, so the installer must keep it
// alive until it is replaced or removed.
zweReviewReportPrinter* g_reportPrinter = nullptr;

// A failed mark does not stop the walk, so its status is dropped. The qualified call runs the base
// class's SetMark even if a derived node overrides it.
void MarkVisited(ztfTreeNode* node) {
  if (node == nullptr) return;
  zbsStatus ignored = 0;
  node->ztfTreeNode::SetMark(&ignored, 1);
}

}  // namespace

bool zweReviewList::IsItemToShow(const ztfTreeNode* node) {
  if (node == nullptr) return false;
  return node->IsKindOf(kRoutineItem) || node->IsKindOf(kCollectedItem);
}

// A status already set on entry leaves the list without choice or reviews. On success the
// constructor moves the choice record's current index to the first pick, a side effect that
// PrintReviewReport has to undo.
zweReviewList::zweReviewList(zbsStatus* status, zrvChoice* choice, ztfFormSetBase* formSet) : m_formSet(formSet) {
  if (*status != 0) return;
  m_choice = choice != nullptr ? choice : GetOrCreateChoice(status, formSet);
  if (*status != 0) return;
  if (zbsStatus s = BuildReviewSet(formSet); s != 0) {
    *status = s;
    return;
  }
  std::uint16_t first = 0;
  if (FirstSelected(&first)) m_choice->SetCurrent(first);
}

zweReviewList::~zweReviewList() { DropReview(); }

// The iterator goes first because it was made over the tree that m_review owns. m_current points
// into the same tree, so it must not outlive it.
void zweReviewList::DropReview() {
  m_iterator.reset();
  m_review.reset();
  m_current = nullptr;
}

zbsStatus zweReviewList::BuildReviewSet(ztfFormSetBase* formSet) {
  m_reviews.reset();
  if (formSet == nullptr || formSet->GetFormDefinition() == nullptr) return zwe::kNoReview;
  zbsStatus status = 0;
  // The scripts work on the form set; the error list and the item maker
  // are those the application installed with the condition scripts.
  m_reviews = zbs::New<ztfConditionSet>(&status, &status, formSet, formSet->GetFormDefinition(), formSet, nullptr);
  // Only lack of memory keeps its own status; any other failure becomes kNoReview, and a
  // half-built set is not kept.
  if (m_reviews == nullptr || status != 0) {
    m_reviews.reset();
    return status == zbs::kNoMemory ? status : zbsStatus{zwe::kNoReview};
  }
  return 0;
}

std::uint16_t zweReviewList::GetReviewCount() const { return m_reviews != nullptr ? m_reviews->GetCount() : 0; }

zbsString zweReviewList::GetReviewName(std::uint16_t index) const {
  return m_reviews != nullptr ? m_reviews->GetName(index) : zbsString();
}

std::unique_ptr<ztfConditionNode> zweReviewList::GetReview(zbsStatus* status, std::uint16_t index) {
  if (*status != 0) return nullptr;
  if (m_reviews == nullptr || index >= GetReviewCount()) {
    *status = zwe::kNoReview;
    return nullptr;
  }
  std::unique_ptr<ztfConditionNode> node = m_reviews->CreateNode(status, index);
  // A node that cannot be named is discarded, so the caller gets either a named node or null.
  if (node != nullptr && *status == 0) node->SetName(status, m_reviews->GetName(index));
  if (*status != 0) node.reset();
  return node;
}

bool zweReviewList::FirstSelected(std::uint16_t* index) const {
  for (std::uint16_t i = 0; m_choice != nullptr && i < GetReviewCount(); ++i) {
    if (m_choice->IsSelected(i)) {
      *index = i;
      return true;
    }
  }
  return false;
}

bool zweReviewList::LastSelected(std::uint16_t* index) const {
  // Counts from the review count down to 1 and tests i - 1, because an unsigned index cannot fall
  // below 0 to end the loop.
  for (std::uint16_t i = GetReviewCount(); m_choice != nullptr && i > 0; --i) {
    if (m_choice->IsSelected(static_cast<std::uint16_t>(i - 1))) {
      *index = static_cast<std::uint16_t>(i - 1);
      return true;
    }
  }
  return false;
}

bool zweReviewList::NextSelected(std::uint16_t* index) const {
  if (m_choice == nullptr) return false;
  // The 32-bit counter keeps 65535 + 1 from wrapping round to 0. With picks 1 and 3 of five
  // reviews and current index 1, it tests 2, then answers 3.
  for (std::uint32_t i = m_choice->GetCurrent() + 1U; i < GetReviewCount(); ++i) {
    if (m_choice->IsSelected(static_cast<std::uint16_t>(i))) {
      *index = static_cast<std::uint16_t>(i);
      return true;
    }
  }
  return false;
}

bool zweReviewList::PreviousSelected(std::uint16_t* index) const {
  if (m_choice == nullptr) return false;
  const std::uint16_t count = GetReviewCount();
  // A current index beyond the count is clamped, so with five reviews and index 9 the first one
  // tested is 4. With picks 1 and 3 and current index 3, it tests 2, then answers 1.
  for (std::uint16_t i = m_choice->GetCurrent() < count ? m_choice->GetCurrent() : count; i > 0; --i) {
    if (m_choice->IsSelected(static_cast<std::uint16_t>(i - 1))) {
      *index = static_cast<std::uint16_t>(i - 1);
      return true;
    }
  }
  return false;
}

bool zweReviewList::GetCurrentReviewIndex(bool forward, std::uint16_t* index) const {
  if (m_current != nullptr && m_choice != nullptr) {
    *index = m_choice->GetCurrent();
    return true;
  }
  return forward ? FirstSelected(index) : LastSelected(index);
}

// An item of any other class also gives 0, so 0 alone does not prove that there is a current item.
std::uint32_t zweReviewList::GetCurrentKind() const {
  if (const auto* item = dynamic_cast<const zCalcNode2602*>(m_current)) return item->GetValue();
  if (const auto* place = dynamic_cast<const zouNode2603*>(m_current)) return place->GetReviewKind();
  return 0;
}

bool zweReviewList::CanGoBack() const { return m_iterator != nullptr && m_iterator->HasLocatorBefore(); }

ztfLocatorNode* zweReviewList::GetCurrentLocator() const {
  return m_current != nullptr && m_current->IsKindOf(ztfLocatorNode::kTypeId) ? static_cast<ztfLocatorNode*>(m_current)
                                                                               : nullptr;
}

zbsStatus zweReviewList::Start() {
  std::uint16_t first = 0;
  // Tested before anything is dropped, so a walk in progress survives when nothing is picked. No
  // review is evaluated here; the next step does that.
  if (!FirstSelected(&first)) return zwe::kNoReview;
  DropReview();
  m_atEnd = 0;
  m_choice->SetCurrent(first);
  return 0;
}

void zweReviewList::AdvanceReview(zbsStatus* status, bool forward) {
  // Must be read before DropReview clears the iterator. With an iterator the walk leaves the
  // current index for its neighbour; without one it enters at the first or last pick, since
  // DropReview has also cleared m_current.
  const bool hadIterator = m_iterator != nullptr;
  DropReview();
  if (*status != 0) return;
  std::uint16_t index = 0;
  const bool found = hadIterator ? (forward ? NextSelected(&index) : PreviousSelected(&index))
                                 : GetCurrentReviewIndex(forward, &index);
  if (!found) {
    m_atEnd = 1;
    return;
  }
  std::unique_ptr<ztfConditionNode> review = GetReview(status, index);
  if (review == nullptr) return;
  (void)review->Evaluate(status, true);  // whether a condition held does not matter here
  if (*status != 0) return;
  std::unique_ptr<ztfTreeIteratorEx> iterator = zbs::New<ztfTreeIteratorEx>(status, review.get(), false);
  if (iterator == nullptr) return;
  // The members and the current index change only once evaluation and iterator have both
  // succeeded. An index was found only if m_choice exists, so it needs no test here.
  m_review = std::move(review);
  m_iterator = std::move(iterator);
  m_choice->SetCurrent(index);
}

// An item is marked when the walk leaves it, not when it is returned. Say reviews 1 and 3 are
// picked and only review 1 has an item: the first call enters review 1 and returns it, the second
// passes through review 3, sets the at-end flag and returns null, and later calls return null at
// once.
ztfTreeNode* zweReviewList::NextNode(zbsStatus* status) {
  for (;;) {
    if (*status != 0 || m_atEnd != 0) return nullptr;
    MarkVisited(m_current);
    if (m_iterator != nullptr) {
      for (ztfTreeNode* node = m_iterator->Next(); node != nullptr; node = m_iterator->Next()) {
        // Keeps the node the walk already stands on from being returned twice.
        if (node == m_current) continue;
        if (IsItemToShow(node)) {
          m_current = node;
          return node;
        }
        MarkVisited(node);
      }
    }
    AdvanceReview(status, true);
    ztfTreeNode* first = m_iterator != nullptr && *status == 0 ? m_iterator->First() : nullptr;
    if (first == nullptr) {
      m_current = nullptr;
      return nullptr;
    }
    // The review's root: the walk goes on from it into its items.
    MarkVisited(first);
    m_current = first;
  }
}

ztfTreeNode* zweReviewList::PreviousNode(zbsStatus* status) {
  for (;;) {
    if (*status != 0) return nullptr;
    if (m_iterator != nullptr) {
      for (ztfTreeNode* node = m_iterator->Previous(); node != nullptr; node = m_iterator->Previous()) {
        if (node == m_current) continue;
        if (IsItemToShow(node)) {
          m_current = node;
          return node;
        }
        MarkVisited(node);
      }
    }
    // Past the end there is no iterator, so this returns null until ClearAtEnd is called. After
    // that the walk re-enters the last picked review from its last node.
    if (m_atEnd != 0) return nullptr;
    AdvanceReview(status, false);
    ztfTreeNode* last = m_iterator != nullptr && *status == 0 ? m_iterator->Last() : nullptr;
    if (last == nullptr) {
      // Nothing before: the walk stays at the start.
      m_atEnd = 0;
      // AdvanceReview has set the at-end flag if no earlier pick exists; with it cleared, NextNode
      // can enter the first picked review again.
      m_current = nullptr;
      return nullptr;
    }
    m_current = last;
    // The last node may itself be an item and is tested here, because the next pass starts with
    // the node before it.
    if (IsItemToShow(last)) return last;
  }
}

// The returned printer lets a caller put the earlier one back.
zweReviewReportPrinter* zweSetReviewReportPrinter(zweReviewReportPrinter* printer) {
  zweReviewReportPrinter* previous = g_reportPrinter;
  g_reportPrinter = printer;
  return previous;
}

zweReviewReportPrinter* zweGetReviewReportPrinter() { return g_reportPrinter; }

zbsStatus zweReviewList::PrintReviewReport(void* printTarget) {
  // Stays 0 when nothing is picked, so the report is then that of review 0.
  std::uint16_t index = 0;
  (void)GetCurrentReviewIndex(true, &index);
  if (m_formSet == nullptr) return 0;
  if (g_reportPrinter == nullptr) return zaf::kNotBuilt;
  afxWnd* main = afxGetMainWnd();
  // Paints what is pending in the main window before the calculation wait and the print begin.
  if (main != nullptr && main->GetSafeHwnd() != nullptr) ::UpdateWindow(main->GetSafeHwnd());
  zbsStatus status = 0;
  CalcBusyWait(&status);
  if (status != 0) return status;
  // A review set of its own, so that the walk on screen keeps its place.
  const std::uint16_t current = m_choice != nullptr ? m_choice->GetCurrent() : 0;
  zweReviewList fresh(&status, m_choice, m_formSet);
  // Both lists share one choice record, and the constructor above has moved it to the first pick.
  // With picks 1 and 3 and current index 3, it went to 1 and returns to 3 here, before the status
  // test so that a failure restores it too.
  if (m_choice != nullptr) m_choice->SetCurrent(current);
  if (status != 0) return status;
  std::unique_ptr<ztfConditionNode> review = fresh.GetReview(&status, index);
  if (review == nullptr) return status != 0 ? status : zbsStatus{zwe::kNoReview};
  (void)review->Evaluate(&status, true);  // whether a condition held does not matter here
  if (status != 0) return status;
  HWND owner = main != nullptr ? main->GetSafeHwnd() : nullptr;
  // The main window's topmost child, if it has one, becomes the owner in its place.
  if (owner != nullptr && ::GetTopWindow(owner) != nullptr) owner = ::GetTopWindow(owner);
  return g_reportPrinter->PrintReviewTree(review.get(), m_formSet, printTarget, owner);
}

INT_PTR zweReviewReportPrinter::RunPrintReviewDialog(zbsStatus* status, std::uint16_t, void*, HWND, std::uint16_t*) {
  *status = zaf::kNotBuilt;
  return IDCANCEL;
}

zbsStatus zweReviewList::RunPrintReview(std::uint32_t itemKind, void* printTarget, HWND owner,
                                        const std::function<zbsStatus()>& printItem) {
  if (g_reportPrinter == nullptr) return zaf::kNotBuilt;
  const std::uint16_t templateId = itemKind == 2 ? kZwePrintReviewTip : kZwePrintReviewScreen;
  zbsStatus status = 0;
  std::uint16_t choice = 0;
  const INT_PTR answer = g_reportPrinter->RunPrintReviewDialog(&status, templateId, printTarget, owner, &choice);
  // Tested before the answer: the default dialog method returns IDCANCEL together with kNotBuilt,
  // which would otherwise pass for a plain cancel.
  if (status != 0) return status;
  if (answer != IDOK) return 0;
  if (choice == 0) return printItem ? printItem() : zbsStatus{zaf::kNotBuilt};
  return PrintReviewReport(printTarget);
}

// ---- the final review window's walker

std::unique_ptr<ztfObjectList> zweFinalReviewWalker::TextOf(zbsStatus* status, ztfTreeNode* node) {
  if (*status != 0 || node == nullptr || !node->IsKindOf(ztfLocatorNode::kTypeId)) return nullptr;
  const ztfObjectList* texts = static_cast<ztfLocatorNode*>(node)->GetObjectList();
  // A locator without a text list gives an empty list, so null is left for the end of the walk, a
  // node that is no locator, or an error.
  std::unique_ptr<ztfObjectList> copy = texts != nullptr ? texts->Clone() : zbs::New<ztfObjectList>(status);
  // Clone takes no status, so a null copy is reported as lack of memory.
  if (copy == nullptr && *status == 0) *status = zbs::kNoMemory;
  return copy;
}

std::unique_ptr<ztfObjectList> zweFinalReviewWalker::NextItemText(zbsStatus* status) {
  // NextNode finishes before TextOf starts, so TextOf sees any status it set and returns null.
  return TextOf(status, NextNode(status));
}

std::unique_ptr<ztfObjectList> zweFinalReviewWalker::PreviousItemText(zbsStatus* status) {
  return TextOf(status, PreviousNode(status));
}

std::unique_ptr<ztfObjectList> zweFinalReviewWalker::CurrentItemText(zbsStatus* status) {
  return TextOf(status, GetCurrentLocator());
}

// The outputs are cleared first, so on failure they hold null and zeros. A target that is not a
// form counts as none.
zbsStatus zweFinalReviewWalker::GetCurrentLocation(ztfFormBase** form, std::uint16_t* field, std::uint16_t* row) {
  *form = nullptr;
  *field = 0;
  *row = 0;
  ztfLocatorNode* locator = GetCurrentLocator();
  ztfFormBase* target = locator != nullptr ? dynamic_cast<ztfFormBase*>(locator->FindTarget()) : nullptr;
  if (target == nullptr) return ztf::kNothingActive;
  *form = target;
  *field = locator->GetFirst();
  *row = locator->GetSecond();
  return 0;
}

std::unique_ptr<ztfObjectList> CreateMissingTextObject(zbsStatus* status) {
  if (*status != 0) return nullptr;
  zbsString text;
  if ((*status = ztfLoadProductString(kMissingText, text)) != 0) return nullptr;
  std::unique_ptr<ztfObjectList> list = zbs::New<ztfObjectList>(status);
  if (list == nullptr) return nullptr;
  list->AppendText(status, text, false, false, false);
  // AppendText reports through the status alone, so a list without its text is dropped here.
  if (*status != 0) list.reset();
  return list;
}
