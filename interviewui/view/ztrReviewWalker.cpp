/*
 * Walks the user through the review stops of the chosen items, one condition tree after another.
 * The constructor fetches the items from the installed index and copies the selection; Build must
 * then run before any step, because it fills the list of condition nodes and opens the first
 * iterator. NextNode and PrevNode move by way of Step and Advance, and MakeContext turns the stop
 * they reach into a description. The item index (m_current) and the place among the built
 * conditions (m_position) are different numbers that have to move together. Condition nodes belong
 * to the topic tree once added, so the walker keeps plain pointers to them.
 */
#include "interviewui/view/ztrReviewWalker.h"

#include "calc/zCalcReview.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "interview/zouNodeDescription.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicListBox.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrView.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemNode.h"
#include "shell/framework/status.h"

namespace {
// Not owned. A walker reads it only in its constructor, so installing another index affects only
// walkers made later.
ztrReviewIndex* g_index = nullptr;
constexpr std::int32_t kStateReviewFlag = 0x20000;

// A null form set, or one without a definition, falls back to the ordinary review screen.
std::uint16_t ReviewScreenOf(ztfFormSetBase* formSet) {
  const zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  return definition != nullptr && definition->HasFlag(kStateReviewFlag) ? ztr::kScreenStateReview
                                                                         : ztr::kScreenReview;
}
}  // namespace

zbsStatus ztrReviewItems::PrintItem(std::uint16_t, void*) { return zaf::kNotBuilt; }

ztrReviewIndex* ztrSetReviewIndex(ztrReviewIndex* index) {
  ztrReviewIndex* previous = g_index;
  g_index = index;
  return previous;
}
ztrReviewIndex* ztrGetReviewIndex() { return g_index; }

bool ztr::IsReviewStop(const ztfTreeNode* node) {
  return node != nullptr && (node->GetTypeId() == kNodeReviewItem || node->GetTypeId() == kNodeReviewPlace);
}

ztrReviewWalker::ztrReviewWalker(zbsStatus* status, ztrView* view, const std::vector<bool>* selection)
    : m_view(view) {
  if (*status != 0) return;
  ztfDocument* document = ztrActiveTaxDocument();
  m_formSet = document != nullptr ? document->GetFormSet() : nullptr;
  if (m_formSet == nullptr) {
    *status = ztr::kUnavailable;
    return;
  }
  // Having no index is no error here: m_items stays null, the count is 0 and Build ends the walk
  // at once.
  if (g_index != nullptr) m_items = g_index->CreateReviewItems(status, m_formSet, ReviewScreenOf(m_formSet));
  if (*status != 0) return;
  const std::uint16_t count = GetItemCount();
  if ((*status = zbs::Try([&] {
         // A null selection chooses every item. A shorter one leaves the remaining items unchosen
         // and surplus entries are ignored: with 4 items and a selection of {true, false}, only
         // item 0 is chosen.
         m_selection.assign(count, selection == nullptr);
         if (selection != nullptr)
           for (std::size_t i = 0; i < count && i < selection->size(); ++i) m_selection[i] = (*selection)[i];
       })) != 0)
    return;
  m_current = NextSelected(-1, true);
}

ztrReviewWalker::~ztrReviewWalker() {
  m_iterator.reset();
  RemoveConditions();
}

std::uint16_t ztrReviewWalker::GetItemCount() const { return m_items != nullptr ? m_items->GetCount() : 0; }

std::uint16_t ztrReviewWalker::GetSelectedCount() const {
  std::uint16_t count = 0;
  for (bool chosen : m_selection) count = static_cast<std::uint16_t>(count + (chosen ? 1 : 0));
  return count;
}

bool ztrReviewWalker::IsSelected(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < m_selection.size() && m_selection[index];
}

// The search begins beside `from`, so `from` itself is not considered and -1 going forward means
// from the start. With items 1 and 3 chosen out of 4, forward from 1 gives 3 and backward from 1
// gives -1.
int ztrReviewWalker::NextSelected(int from, bool forward) const {
  const int count = static_cast<int>(m_selection.size());
  for (int i = forward ? from + 1 : from - 1; i >= 0 && i < count; i += forward ? 1 : -1)
    if (m_selection[i]) return i;
  return -1;
}

void ztrReviewWalker::RemoveConditions() {
  for (ztfTreeNode* node : m_conditions) {
    ztfTreeNode* parent = node->GetParentNode();
    zbsStatus status = 0;
    if (parent != nullptr) parent->RemoveChild(&status, node);
    // Only a node that really came loose is deleted. If the parent kept it, the tree still owns
    // it, and deleting it here would leave the tree with a dangling child.
    if (node->GetParentNode() == nullptr) delete node;
  }
  m_conditions.clear();
  m_conditionItems.clear();
}

// Clears the state of the walk but leaves the condition nodes in the tree. With the iterator gone,
// NextNode and PrevNode return null until a condition is opened again, which Build does.
zbsStatus ztrReviewWalker::Reset() {
  m_done = 0;
  m_failed = 0;
  m_iterator.reset();
  m_currentNode = nullptr;
  m_firstStep = 1;
  m_position = 0;
  m_previous = -1;
  m_needsBuild = 1;
  m_current = NextSelected(-1, true);
  return m_current < 0 ? ztr::kUnavailable : 0;
}

void ztrReviewWalker::ShowBusy() { m_busy.Show(); }

void ztrReviewWalker::HideBusy() { m_busy.Hide(); }

ztfTreeNode* ztrReviewWalker::FindReviewTopic(zbsStatus* status) {
  const std::uint16_t screen = ReviewScreenOf(m_formSet);
  ztrViewSite* site = m_view != nullptr ? m_view->GetSite() : nullptr;
  ztrTopicRoot* root = site != nullptr ? site->GetStepRoot(status, ztr::StepOfScreen(screen)) : nullptr;
  if (*status != 0) return nullptr;
  if (root == nullptr) {
    *status = ztr::kNoPart;
    return nullptr;
  }
  root->SetCurrentNode(status, nullptr);
  ztrTopicItem* topic = root->FindScreenItem(screen, m_formSet->GetName());
  // A lookup that finds nothing and gives no reason must still become a failure, because Build
  // uses the topic without a null check whenever the status is 0.
  if (topic == nullptr && *status == 0) *status = ztr::kNoPart;
  return topic;
}

zbsStatus ztrReviewWalker::Build() {
  // The items of an earlier build go first.
  RemoveConditions();
  zbsStatus status = Reset();
  m_done = 0;
  if (GetItemCount() == 0) {
    m_needsBuild = 0;
    m_done = 1;
    return 0;
  }
  if (status != 0) {
    // Nothing chosen: the walk is over before it began.
    m_done = 1;
    return status == ztr::kUnavailable ? 0 : status;
  }
  ShowBusy();
  ztfTreeNode* topic = FindReviewTopic(&status);
  int position = 0;
  // Positions count only the chosen items. With items 1 and 2 chosen out of 3, item 1 goes to
  // position 0 and item 2 to position 1, so m_conditionItems becomes {1, 2} and maps a position
  // back to its item index.
  for (int index = NextSelected(-1, true); status == 0 && index >= 0; index = NextSelected(index, true)) {
    std::unique_ptr<ztfConditionNode> item = m_items->MakeItem(&status, static_cast<std::uint16_t>(index));
    if (status != 0) break;
    if (item == nullptr) {
      status = ztr::kUnavailable;
      break;
    }
    ztfConditionNode* made = item.get();
    topic->AddChild(&status, item.release(), position);
    // The parent link shows whether the tree took the node. If it did not, the ownership released
    // above falls back to this method.
    if (made->GetParentNode() == nullptr) {
      delete made;
      break;
    }
    if ((status = zbs::Try([&] {
           m_conditions.push_back(made);
           m_conditionItems.push_back(index);
         })) != 0)
      break;
    ++position;
    (void)made->Evaluate(&status, true);  // whether it holds is not needed yet; a failure stays in status
    m_busy.Step();
  }
  if (ztrTopicRoot* root = m_view != nullptr ? m_view->GetTopicRoot() : nullptr;
      root != nullptr && root->GetListBox() != nullptr)
    (void)root->GetListBox()->Refill();  // the list shows what it can
  if (status == 0) {
    m_current = NextSelected(-1, true);
    status = OpenCondition(0);
  }
  // After a failure the 1 set by Reset stays, so NeedsBuild still asks for a build, and that build
  // first removes the items added so far.
  if (status == 0) m_needsBuild = 0;
  HideBusy();
  return status;
}

// The old iterator is dropped first, so a failure leaves none and the step methods return null.
// m_position changes only on success, and First puts the new iterator on a node for NextNode to
// read.
zbsStatus ztrReviewWalker::OpenCondition(std::uint16_t position) {
  m_iterator.reset();
  if (position >= m_conditions.size()) return ztr::kNoPart;
  m_iterator = zbs::New<ztfTreeIterator>(nullptr, m_conditions[position]);
  if (!m_iterator) return ztr::kNoPart;
  (void)m_iterator->First();
  m_position = position;
  return 0;
}

// Moves item index and position in step, which works because Build stored the conditions in the
// order NextSelected visits them. False with status 0 means there is no further item; false with a
// status means the condition could not be opened. m_previous takes the item just left, so after a
// backward move it holds the later one.
bool ztrReviewWalker::Advance(zbsStatus* status, bool forward) {
  const int next = NextSelected(m_current, forward);
  if (next < 0 || (!forward && m_position == 0)) {
    if (forward) m_done = 1;
    return false;
  }
  const std::uint16_t position = static_cast<std::uint16_t>(forward ? m_position + 1 : m_position - 1);
  m_previous = m_current;
  m_current = next;
  *status = OpenCondition(position);
  return *status == 0;
}

ztfTreeNode* ztrReviewWalker::FindLocator(zbsStatus* status, ztfTreeNode* node) {
  // Nodes passed before the first stop are marked seen, starting with the given node itself. The
  // stop is returned unmarked; it gets its mark when the walk leaves it.
  ztfTreeIterator walk(node);
  for (ztfTreeNode* at = walk.First(); at != nullptr && *status == 0; at = walk.Next()) {
    if (ztr::IsReviewStop(at)) return at;
    at->SetMark(status, 1);
  }
  return nullptr;
}

zbsStatus ztrReviewWalker::SelectNode(ztfTreeNode* node) {
  ztfTreeOutline* outline = node != nullptr ? node->GetOutline() : nullptr;
  if (outline == nullptr) return ztr::kNoPart;
  ztrTopicRoot* root = m_view != nullptr ? m_view->GetTopicRoot() : nullptr;
  if (root != nullptr && root->GetListBox() != nullptr) root->GetListBox()->SetCurSel(-1);
  zbsStatus status = 0;
  outline->SetCurrentNode(&status, node);
  if (status == 0) m_currentNode = node;
  return status;
}

ztfTreeNode* ztrReviewWalker::NextNode(zbsStatus* status) {
  if (m_done != 0 || !m_iterator) return nullptr;
  ztfTreeNode* node = nullptr;
  // The iterator already stands on the first node after a build, and stepping straight away would
  // skip it if it were a stop. When it is none, it becomes the current node so that Step marks it
  // before moving on.
  if (m_firstStep != 0) {
    node = m_iterator->GetCurrent();
    if (node != nullptr && !ztr::IsReviewStop(node)) {
      m_currentNode = node;
      node = Step(status, true);
    }
    m_firstStep = 0;
  } else {
    node = Step(status, true);
  }
  if (node == nullptr || *status != 0) return nullptr;
  *status = SelectNode(node);
  return *status == 0 ? node : nullptr;
}

ztfTreeNode* ztrReviewWalker::PrevNode(zbsStatus* status) {
  // Until a first stop has been given out there is nothing to go back from.
  if (!m_iterator || m_firstStep != 0) return nullptr;
  ztfTreeNode* node = Step(status, false);
  if (node == nullptr || *status != 0) return nullptr;
  *status = SelectNode(node);
  return *status == 0 ? node : nullptr;
}

// One step of the walk: the current node is marked seen and the iterator
// moves on; nodes that are no stops are marked and passed; at the end of
// an item's tree the walk goes on in the next chosen item's (backwards,
// from the previous item's last node).
ztfTreeNode* ztrReviewWalker::Step(zbsStatus* status, bool forward) {
  // A finished walk blocks both directions; Reset and PositionAt clear m_done.
  if (m_done != 0 || !m_iterator) return nullptr;
  // The starting place is kept because a backward search may cross several items without a stop
  // before it runs out. The item, position and iterator are then put back as they were;
  // m_currentNode needs no repair, since it changes only when a stop is found.
  ztfTreeNode* const start = m_currentNode;
  const int startItem = m_current;
  const std::uint16_t startPosition = m_position;
  if (start != nullptr) start->SetMark(status, 1);
  if (*status != 0) return nullptr;
  ztfTreeNode* node = forward ? m_iterator->Next() : m_iterator->Previous();
  for (;;) {
    while (node != nullptr) {
      if (ztr::IsReviewStop(node) && node != start) {
        m_currentNode = node;
        return node;
      }
      if (!ztr::IsReviewStop(node)) node->SetMark(status, 1);
      if (*status != 0) return nullptr;
      node = forward ? m_iterator->Next() : m_iterator->Previous();
    }
    if (!Advance(status, forward)) {
      if (*status != 0 || forward) return nullptr;
      // Nothing before the first item: the walk stays where it was.
      m_current = startItem;
      if (zbsStatus reopened = OpenCondition(startPosition); reopened == 0 && start != nullptr)
        m_iterator->SetCurrent(start);
      return nullptr;
    }
    node = forward ? m_iterator->First() : m_iterator->Last();
  }
}

// The class number decides the cast, so a node must be of class 2602 or 2603 to be described. Any
// failure also sets m_failed, which stays set until Reset, even where the caller drops the status.
std::unique_ptr<zouNodeDescription> ztrReviewWalker::MakeContext(zbsStatus* status, ztfTreeNode* node) {
  std::unique_ptr<zouNodeDescription> description = zbs::New<zouNodeDescription>(status, status, m_formSet);
  if (*status != 0 || !description) {
    if (*status == 0) *status = zbs::kNoMemory;
    m_failed = 1;
    return nullptr;
  }
  if (node != nullptr && node->GetTypeId() == ztr::kNodeReviewItem) {
    description->AddNodeEntry(status, static_cast<zCalcNode2602*>(node));
  } else if (node != nullptr && node->GetTypeId() == ztr::kNodeReviewPlace) {
    description->AddItemSetPart(status, static_cast<ztfLocatorNode*>(node));
  } else {
    *status = ztr::kUnavailable;
  }
  if (*status != 0) {
    m_failed = 1;
    return nullptr;
  }
  return description;
}

std::unique_ptr<zouNodeDescription> ztrReviewWalker::GetNextContext(zbsStatus* status) {
  while (m_done == 0 && *status == 0) {
    ztfTreeNode* node = NextNode(status);
    if (node == nullptr) return nullptr;
    // A separate status keeps a node that cannot be described from ending the loop; only a failure
    // of the walk itself reaches the caller.
    zbsStatus described = 0;
    std::unique_ptr<zouNodeDescription> context = MakeContext(&described, node);
    if (context) return context;  // a node that cannot be described is passed over
  }
  return nullptr;
}

std::unique_ptr<zouNodeDescription> ztrReviewWalker::GetPrevContext(zbsStatus* status) {
  while (*status == 0) {
    ztfTreeNode* node = PrevNode(status);
    if (node == nullptr) return nullptr;
    zbsStatus described = 0;
    std::unique_ptr<zouNodeDescription> context = MakeContext(&described, node);
    if (context) return context;
  }
  return nullptr;
}

// Jumps to a node out of order. The stop being left is marked seen, as in an ordinary step, and
// PositionAt then moves the iterator so that the next step continues from the new place.
std::unique_ptr<zouNodeDescription> ztrReviewWalker::GetContextForNode(zbsStatus* status, ztfTreeNode* node) {
  if (*status != 0 || node == nullptr) return nullptr;
  if (m_currentNode != nullptr) m_currentNode->SetMark(status, 1);
  if (!ztr::IsReviewStop(node)) node = FindLocator(status, node);
  if (node == nullptr || *status != 0) return nullptr;
  if ((*status = SelectNode(node)) != 0) return nullptr;
  std::unique_ptr<zouNodeDescription> context = MakeContext(status, node);
  if (!context) return nullptr;
  *status = PositionAt(node);
  return *status == 0 ? std::move(context) : nullptr;
}

// Climbs to the enclosing condition node and looks it up among the built ones. With
// m_conditionItems {1, 2}, a node under the second condition gives position 1 and makes item 2
// current. A node outside these trees gives kNoPart and leaves the walk unchanged.
zbsStatus ztrReviewWalker::PositionAt(ztfTreeNode* node) {
  ztfTreeNode* condition = node;
  while (condition != nullptr && condition->GetTypeId() != ztr::kNodeCondition) condition = condition->GetParentNode();
  for (std::size_t position = 0; position < m_conditions.size(); ++position) {
    if (m_conditions[position] != condition) continue;
    if (zbsStatus status = OpenCondition(static_cast<std::uint16_t>(position)); status != 0) return status;
    if (m_conditionItems[position] != m_current) {
      m_previous = m_current;
      m_current = m_conditionItems[position];
    }
    m_iterator->SetCurrent(node);
    m_currentNode = node;
    // The node counts as already given out, so NextNode goes past it instead of returning it
    // again. Clearing m_done lets a finished walk resume.
    m_firstStep = 0;
    m_done = 0;
    return 0;
  }
  return ztr::kNoPart;
}

bool ztrReviewWalker::CanGoBack() const {
  if (!m_iterator || m_firstStep != 0 || m_currentNode == nullptr || m_conditions.empty()) return false;
  // Any later item counts as having something before it, without a search. Only within the first
  // item are the nodes ahead of the current one examined.
  if (m_position > 0) return true;
  // A separate iterator is used so that the question does not move the walk.
  ztfTreeIterator walk(m_conditions.front());
  walk.SetCurrent(m_currentNode);
  for (ztfTreeNode* before = walk.Previous(); before != nullptr; before = walk.Previous())
    if (ztr::IsReviewStop(before)) return true;
  return false;
}

// Matches by item index, so it returns null before a build, when m_conditionItems is empty.
ztfTreeNode* ztrReviewWalker::GetCurrentItem() const {
  for (std::size_t i = 0; i < m_conditionItems.size(); ++i)
    if (m_conditionItems[i] == m_current) return m_conditions[i];
  return nullptr;
}

ztfTreeNode* ztrReviewWalker::GetPreviousItem() const {
  for (std::size_t i = 0; i < m_conditionItems.size(); ++i)
    if (m_conditionItems[i] == m_previous) return m_conditions[i];
  return nullptr;
}

std::uint32_t ztrReviewWalker::GetCurrentKind() const {
  return m_items != nullptr && m_current >= 0 ? m_items->GetItemKind(static_cast<std::uint16_t>(m_current)) : 0;
}

bool ztrReviewWalker::CurrentHasPrintChoice() const {
  return m_items != nullptr && m_current >= 0 && m_items->HasPrintChoice(static_cast<std::uint16_t>(m_current));
}

zbsStatus ztrReviewWalker::PrintCurrentItem(void* printTarget) {
  if (m_items == nullptr || m_current < 0) return zaf::kNotBuilt;
  return m_items->PrintItem(static_cast<std::uint16_t>(m_current), printTarget);
}

int ztrReviewWalker::GetWalkState() const {
  // Done is tested first because the last stop remains the current node after the walk has ended.
  if (m_done != 0) return 2;
  return m_currentNode != nullptr ? 1 : 0;
}
