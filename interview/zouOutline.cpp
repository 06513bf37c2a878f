/*
 * Keeps the topics as a tree under a hidden root and presents them as a flat list of rows. A row
 * is a node's position among the nodes that zouOutlineIterator yields, which are those Accepts
 * lets through. Changes are reported through one change note; in zouNavigationOutline that note is
 * a zouRowTranslator, which compares a new row count with the stored m_rows and turns the
 * difference into OnRowsChanged calls. m_rows must therefore be current before notifications are
 * switched on. Open and selected state is kept in an entry of the return's zouOutlineStateList,
 * found by m_stateId, while WriteState and ReadState handle the stream form.
 */
#include "interview/zouOutline.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "interview/zinInterviewNode.h"
#include "interview/zouOutlineStateList.h"
#include "returnmodel/base/ztfDataKey.h"
#include "returnmodel/base/ztfSearchHit.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

// Reads a number and the rest of its line. A read that delivers nothing becomes an error, with the
// stream's own status if it has one, so a stream that ends early isn't taken for a 0.
std::uint16_t ReadWord(zbsStatus* status, zbsStream* stream) {
  std::uint16_t value = 0;
  if (*status != 0) return 0;
  stream->GetUShort(&value);
  if (!stream->LastGetDelivered()) {
    *status = stream->GetStatus() != 0 ? stream->GetStatus() : zbs::kReadFailed;
    return 0;
  }
  stream->SkipLine();
  return value;
}

// The node a hit stands for: its node found, else its second node.
ztfTreeNode* HitNode(const ztfSearchHit* hit) {
  zbsObject* object = hit->GetNode() != nullptr ? hit->GetNode() : hit->GetContextNode();
  // An object that is not a tree node gives null, and Search leaves such a hit alone.
  return dynamic_cast<ztfTreeNode*>(object);
}

}  // namespace

// ---------------------------------------------------------------------------
// zouOutline

zouOutline::zouOutline(zbsStatus* status, ztfTaxReturn* ret) : m_return(ret) {
  if (*status != 0) return;
  m_root = zbs::New<ztfTreeNode>(status);
  if (*status != 0) return;
  m_root->Bind(this, false);
  m_root->SetLevel(-1);
  // A closed root would hide rows: zouNavigationOutline accepts a closed node without an indicator
  // only through an open parent.
  m_root->SetOpen(status, true);
}

zouOutline::~zouOutline() {
  // State entries hold a pointer to this outline, so they must drop it before the object goes.
  DetachState();
  // Nothing reports while the nodes go.
  m_notify = 0;
  // Points into the tree that the next line destroys.
  m_current = nullptr;
  m_root.reset();
  m_note.reset();
}

void zouOutline::Report(zbsStatus* status, std::uint32_t code, ztfTreeNode* node, int selected,
                        ztfTreeNode* second) {
  if (*status != 0 || !NotificationsEnabled()) return;
  // One note object serves all reports, so values of the last one are cleared first.
  m_note->Clear();
  m_note->SetFlags(code);
  m_note->SetPointer(node);
  // A negative value leaves the selection unset, which Deliver sees as hasSelected being false.
  if (selected >= 0) m_note->SetCurrent(static_cast<std::uint16_t>(selected));
  m_note->SetArgument(second);
  m_note->Send(status);
}

void zouOutline::AddNode(zbsStatus* status, ztfTreeNode* node, int position) {
  if (*status == 0 && m_root) m_root->AddChild(status, node, position);
}

void zouOutline::RemoveNode(zbsStatus* status, ztfTreeNode* node) {
  if (*status == 0 && m_root) m_root->RemoveChild(status, node);
}

bool zouOutline::Contains(const ztfTreeNode* node) const {
  return node != nullptr && m_root && m_root->IsAncestorOf(node, true) != nullptr;
}

ztfTreeNode* zouOutline::FindNodeByKey(const ztfDataKey* key) const {
  return m_root ? m_root->FindChildByKey(key, true) : nullptr;
}

// The base outline shows every node; zouNavigationOutline narrows this by open, expanded and
// collapsed state.
bool zouOutline::Accepts(const ztfTreeNode*) const { return true; }

ztfTreeNode* zouOutline::FirstAcceptedAncestor(const ztfTreeNode* node) const {
  // The search starts at the parent, so the node itself is never the result.
  if (node == nullptr) return nullptr;
  for (ztfTreeNode* up = node->GetParent(); up != nullptr; up = up->GetParent())
    if (Accepts(up)) return up;
  return nullptr;
}

// Works in a fixed order: the old node is reported as deselected, the way to the new one is
// expanded, then the new one is set and reported. An error in the first two steps leaves no
// current node.
void zouOutline::SetCurrentNode(zbsStatus* status, ztfTreeNode* node) {
  if (*status != 0 || node == m_current) return;
  if (m_current != nullptr) {
    ztfTreeNode* old = m_current;
    // Cleared before the report, so whoever receives it finds no current node; zouRowTranslator
    // sets the old one again for its row lookup.
    m_current = nullptr;
    Report(status, zou::kNodeChanged, old, 0, nullptr);
    if (*status != 0) return;
  }
  if (node == nullptr) return;
  // Collapsed ancestors would hide the new node, so they are expanded before it is reported. The
  // node's own state is left as it is.
  for (ztfTreeNode* up = node->GetParent(); up != nullptr && *status == 0; up = up->GetParent())
    if (up->GetState() == zou::kCollapsed) up->SetState(status, zou::kExpanded);
  if (*status != 0) return;
  // Each closed node on the way up overwrites the last, so the one nearest the root remains. With
  // A open, B closed below it and C closed below B, selecting C gives B. ReportRows uses it to
  // find where the changed rows begin.
  ztfTreeNode* outermostClosed = nullptr;
  for (ztfTreeNode* up = node; up != nullptr; up = up->GetParent())
    if (!up->IsOpen(false)) outermostClosed = up;
  // Set before the report because zouRowTranslator asks GetCurrentRow while it is delivered.
  m_current = node;
  Report(status, zou::kNodeChanged, node, 1, outermostClosed);
}

std::uint16_t zouOutline::CountOutlineNodes() const {
  zouOutlineIterator it(this);
  std::uint32_t count = 0;
  // Stops at 65535, so the 16-bit result can't wrap.
  for (ztfTreeNode* node = it.First(); node != nullptr && count < 0xFFFF; node = it.Next()) ++count;
  return static_cast<std::uint16_t>(count);
}

// Rows are not stored: each lookup walks from the first row, so a loop over all indexes costs
// quadratic time. An index past the end gives null.
ztfTreeNode* zouOutline::GetOutlineNodeAt(std::uint16_t index) const {
  zouOutlineIterator it(this);
  std::uint32_t row = 0;
  for (ztfTreeNode* node = it.First(); node != nullptr; node = it.Next(), ++row)
    if (row == index) return node;
  return nullptr;
}

std::uint16_t zouOutline::GetRowOf(const ztfTreeNode* node) const {
  if (node == nullptr) return zou::kNoRow;
  zouOutlineIterator it(this);
  std::uint32_t row = 0;
  // Stops before kNoRow, so a real row can't be mistaken for it. A node that isn't accepted also
  // gets kNoRow.
  for (ztfTreeNode* at = it.First(); at != nullptr && row < zou::kNoRow; at = it.Next(), ++row)
    if (at == node) return static_cast<std::uint16_t>(row);
  return zou::kNoRow;
}

std::int32_t zouOutline::GetCurrentRow() const {
  const std::uint16_t row = GetRowOf(m_current);
  return row == zou::kNoRow ? -1 : row;
}

std::uint16_t zouOutline::CountShownInSubtree(const ztfTreeNode* node) const {
  // A null node stands for the whole outline.
  if (node == nullptr) return CountOutlineNodes();
  zouOutlineIterator it(this, const_cast<ztfTreeNode*>(node));
  std::uint32_t count = 0;
  for (ztfTreeNode* at = it.First(); at != nullptr && count < 0xFFFF; at = it.Next()) ++count;
  return static_cast<std::uint16_t>(count);
}

void zouOutline::Search(zbsStatus* status, const std::string& text, zbsPtrArray* hits) {
  if (*status != 0 || hits == nullptr || !m_root) return;
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> words;
  zin::SplitSearchWords(status, lower, &words);
  // An empty text yields no words and leaves hits unchanged.
  if (*status != 0 || words.empty()) return;
  // The hidden root's own name never matches a word; its children search on.
  for (std::uint16_t i = 0; i < m_root->GetChildCount() && *status == 0; ++i)
    m_root->GetChild(i)->Search(status, words, hits, true);
}

// --- saved state

void zouOutline::WriteState(zbsStatus* status, zbsStream* stream) {
  // Writes the subtree state, then a line with 0 for no current node or 1, and after a 1 the
  // number of keys and the keys themselves. ReadState must follow the same order.
  if (*status != 0 || !m_root) return;
  m_root->WriteSubtreeState(status, stream);
  if (*status != 0) return;
  std::vector<ztfTreeNode*> chain;
  for (ztfTreeNode* node = m_current; node != nullptr && node != m_root.get(); node = node->GetParentNode()) {
    // A node without data has no key to find it by later, so the whole path is dropped and no
    // current node is written.
    if (node->GetData() == nullptr) {
      chain.clear();
      break;
    }
    chain.push_back(node);
  }
  if (m_current == nullptr || chain.empty() || chain.size() > 0xFFFF) {
    stream->PutShort(0).PutChar('\n');
    *status = stream->GetStatus();
    return;
  }
  stream->PutShort(1).PutChar('\n');
  stream->PutUShort(static_cast<std::uint16_t>(chain.size())).PutChar('\n');
  *status = stream->GetStatus();
  // The path was gathered from the current node upwards and is written in reverse, so ReadState
  // can walk down from the root. For C under B under A the stream gets 1, 3 and the keys of A, B
  // and C.
  for (auto it = chain.rbegin(); it != chain.rend() && *status == 0; ++it) (*it)->GetData()->WriteText(status, stream);
}

void zouOutline::ReadState(zbsStatus* status, zbsStream* stream) {
  if (*status != 0 || !m_root) return;
  m_root->ReadSubtreeState(status, stream);
  // Cleared before the rest is read, so an error below leaves no current node. The new one is
  // assigned directly, without a report.
  m_current = nullptr;
  if (*status != 0) return;
  std::int16_t flag = 0;
  stream->GetShort(&flag);
  if (!stream->LastGetDelivered()) {
    *status = stream->GetStatus() != 0 ? stream->GetStatus() : zbs::kReadFailed;
    return;
  }
  stream->SkipLine();
  if (flag == 0) return;
  const std::uint16_t count = ReadWord(status, stream);
  ztfTreeNode* node = m_root.get();
  for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
    ztfDataKey key;
    key.ReadText(status, stream);
    if (*status != 0) break;
    // Once a key isn't found, node stays null but the remaining keys are still read, so the stream
    // ends up behind this state.
    node = node != nullptr ? node->FindChildByKey(&key, false) : nullptr;
  }
  if (*status != 0) return;
  // A count of 0 leaves node at the hidden root, which can't be current.
  m_current = node != m_root.get() ? node : nullptr;
}

zouOutlineStateEntry* zouOutline::GetStateEntry(zbsStatus* status) {
  zouOutlineStateList* list = zouOutlineStateList::FindOrCreate(status, m_return);
  zouOutlineStateEntry* entry = list != nullptr ? list->GetEntry(status, m_stateId) : nullptr;
  // Links the entry to this outline for Capture and Restore; DetachState undoes this.
  if (entry != nullptr) entry->SetOutline(this);
  return entry;
}

void zouOutline::SaveState(zbsStatus* status) {
  zouOutlineStateEntry* entry = GetStateEntry(status);
  if (entry == nullptr) return;
  entry->Capture(status);
  // A failed capture is thrown away, so RestoreState won't find half a state.
  if (*status != 0) entry->Discard();
}

bool zouOutline::HasSavedState() const {
  // Uses Find and not FindOrCreate, so asking doesn't create a list.
  const zouOutlineStateList* list = zouOutlineStateList::Find(m_return);
  return list != nullptr && list->HasState(m_stateId);
}

void zouOutline::RestoreState(zbsStatus* status) {
  if (*status != 0 || !m_root) return;
  // Notifications are off while the nodes change, so the many steps end in one report of a rebuilt
  // tree.
  const bool wasOn = m_notify != 0;
  if (wasOn) DisableNotifications();
  // Everything is reset first, so nodes the saved state doesn't cover don't keep their present
  // one. Without a saved state the outline stays closed below the root.
  m_root->ClearNames(status, true);
  m_root->ClearMarks(status, true);
  m_root->ClearStates(status, true);
  m_root->CloseAll(status, true);
  // The hidden root stays open.
  m_root->SetOpen(status, true);
  zouOutlineStateEntry* entry = GetStateEntry(status);
  if (entry != nullptr && entry->HasState()) entry->Restore(status);
  if (wasOn) {
    EnableNotifications();
    // Report does nothing when its status is set, so it gets a fresh one: the rows are reported
    // even after a failed restore. The restore's error takes precedence over the report's.
    zbsStatus reported = 0;
    Report(&reported, zou::kSubtreeRebuilt, nullptr, -1, nullptr);
    if (*status == 0) *status = reported;
  }
}

void zouOutline::DetachState() {
  if (m_stateId == 0) return;
  zouOutlineStateList* list = zouOutlineStateList::Find(m_return);
  if (list == nullptr) return;
  for (std::size_t i = 0; i < list->GetEntryCount(); ++i) {
    zouOutlineStateEntry* entry = list->GetEntryAt(i);
    // Another outline with the same id may have taken over the entry since, so the pointer is
    // compared as well.
    if (entry->GetStateId() == m_stateId && entry->GetOutline() == this) entry->SetOutline(nullptr);
  }
}

// ---------------------------------------------------------------------------
// zouNavigationOutline

zouNavigationOutline::zouNavigationOutline(zbsStatus* status, ztfTaxReturn* ret, bool notify)
    : zouOutline(status, ret) {
  if (*status != 0) return;
  std::unique_ptr<ztfChangeNote> translator = zbs::New<zouRowTranslator>(status, this);
  if (*status != 0) return;
  SetChangeNote(std::move(translator));
  // Switched on even when notify is false, because this also counts the rows for the first time.
  // The translator has to be in place before.
  EnableNotifications();
  if (!notify) DisableNotifications();
}

void zouNavigationOutline::EnableNotifications() {
  // Rows that changed while notifications were off must not show up as a difference in the next
  // report.
  SetRowCount(-1);
  zouOutline::EnableNotifications();
}

void zouNavigationOutline::SetRowCount(std::int32_t value) {
  m_rows = value < 0 ? CountOutlineNodes() : static_cast<std::uint16_t>(value);
}

bool zouNavigationOutline::Accepts(const ztfTreeNode* node) const {
  if (node == nullptr) return false;
  const ztfTreeNode* parent = node->GetParent();
  // Accepted are a node without a parent, an open node, and a closed node without an indicator
  // under an open parent.
  bool accepted = parent == nullptr || node->IsOpen(false) || (node->GetIndicator() == 0 && parent->IsOpen(false));
  if (m_collapse == 0) return accepted;
  // Parent can't be null here, since a node without one was accepted above. A closed node with an
  // indicator is thus hidden when m_collapse is 0, but shown otherwise if its parent is expanded
  // and accepted itself.
  if (!accepted) return parent->GetState() == zou::kExpanded && Accepts(parent);
  // A collapsed ancestor at any height hides the node, even if the nodes in between are open.
  for (const ztfTreeNode* up = parent; up != nullptr; up = up->GetParent())
    if (up->GetState() == zou::kCollapsed) return false;
  return true;
}

void zouNavigationOutline::Search(zbsStatus* status, const std::string& text, zbsPtrArray* hits) {
  zouOutline::Search(status, text, hits);
  if (*status != 0 || hits == nullptr) return;
  for (std::uint16_t i = 0; i < hits->GetCount(); ++i) {
    // The cast is unchecked: hits must hold nothing but ztfSearchHit objects. Hits that were in
    // the array before this search are handled too.
    auto* hit = static_cast<ztfSearchHit*>(static_cast<zbsObject*>(hits->GetAt(i)));
    ztfTreeNode* node = HitNode(hit);
    if (node == nullptr || Accepts(node)) continue;
    // A hit that has no row of its own gets its nearest shown ancestor as context node, or null
    // when there is none.
    ztfTreeNode* shown = FirstAcceptedAncestor(node);
    hit->SetContextNode(shown);
  }
}

// ---------------------------------------------------------------------------
// zouOutlineIterator

zouOutlineIterator::zouOutlineIterator(const zouOutline* outline)
    : ztfTreeIterator(const_cast<zouOutline*>(outline), nullptr), m_view(outline) {}

zouOutlineIterator::zouOutlineIterator(const zouOutline* outline, ztfTreeNode* subtree)
    : ztfTreeIterator(subtree), m_view(outline) {}

ztfTreeNode* zouOutlineIterator::First() {
  ztfTreeNode* node = ztfTreeIterator::First();
  if (node == nullptr || m_view->Accepts(node)) return node;
  // The base iterator now stands on a node that isn't shown, and Next goes on from there.
  return Next();
}

ztfTreeNode* zouOutlineIterator::Next() {
  // Remembered so that a search that runs off the end puts the iterator back where it was, not on
  // a hidden node or past the tree.
  ztfTreeNode* const start = m_current;
  ztfTreeNode* node = ztfTreeIterator::Next();
  while (node != nullptr && !m_view->Accepts(node)) node = ztfTreeIterator::Next();
  if (node == nullptr) m_current = start;
  return node;
}

ztfTreeNode* zouOutlineIterator::Previous() {
  ztfTreeNode* const start = m_current;
  ztfTreeNode* node = ztfTreeIterator::Previous();
  while (node != nullptr && !m_view->Accepts(node)) node = ztfTreeIterator::Previous();
  if (node == nullptr) m_current = start;
  return node;
}

// Walks all rows from the first, so the cost grows with the outline. Null when no row is shown.
ztfTreeNode* zouOutlineIterator::Last() {
  ztfTreeNode* last = nullptr;
  for (ztfTreeNode* node = First(); node != nullptr; node = Next()) last = node;
  if (last != nullptr) m_current = last;
  return last;
}

// ---------------------------------------------------------------------------
// zouRowTranslator

void zouRowTranslator::Deliver(zbsStatus* status) {
  if (*status != 0 || m_outline == nullptr) return;
  const std::uint32_t code = GetFlags();
  auto* node = static_cast<ztfTreeNode*>(GetPointer());
  std::uint16_t selected = 0;
  const bool hasSelected = GetCurrent(&selected) != 0;
  // A deselected node: SetCurrentNode has already cleared m_current, so the old node is made
  // current just for the row lookup and keep is put back after it. The row is reported before any
  // inserts or deletes.
  if (code == zou::kNodeChanged && hasSelected && selected == 0 && node != nullptr) {
    ztfTreeNode* const keep = m_outline->m_current;
    m_outline->SetCurrentDirect(node);
    const std::uint16_t row = m_outline->GetRowOf(node);
    m_outline->SetCurrentDirect(keep);
    if (row != zou::kNoRow) m_outline->OnRowsChanged(status, zou::kSelectionMoved, row, 1, 0);
    if (*status != 0) return;
  }
  const std::uint16_t count = m_outline->CountOutlineNodes();
  // Rows gained or lost since the last delivery: 14 now against 10 stored gives 4, and a closed
  // branch gives a negative number.
  const std::int32_t difference = std::int32_t{count} - m_outline->m_rows;
  // Codes 1 and 2 matter only when the row count changed; a changed node or a rebuilt subtree is
  // reported in either case.
  if (((code == 1 || code == 2) && difference != 0) || code == zou::kNodeChanged || code == zou::kSubtreeRebuilt)
    ReportRows(status, node, difference, count);
  if (*status != 0) return;
  if (code == zou::kNodeChanged && hasSelected && selected != 0) {
    // Looked up after ReportRows, so the selected row is given in the new numbering.
    const std::int32_t row = m_outline->GetCurrentRow();
    if (row >= 0) m_outline->OnRowsChanged(status, zou::kSelectionMoved, static_cast<std::uint16_t>(row), 1, 1);
  }
  // Updated last because the difference above is measured against the old count. After an error it
  // keeps the old value.
  m_outline->m_rows = count;
}

void zouRowTranslator::ReportRows(zbsStatus* status, ztfTreeNode* node, std::int32_t difference,
                                  std::uint16_t count) {
  const std::uint32_t code = GetFlags();
  std::uint16_t first = 0;
  if (node != nullptr) {
    first = m_outline->GetRowOf(node);
    if (first == zou::kNoRow) {
      // The node has no row and the count is the same, so nothing visible changed.
      if (difference == 0) return;
      // The nearest shown ancestor stands in for a node without a row; without one, the whole
      // outline is reported from row 0.
      node = m_outline->FirstAcceptedAncestor(node);
      first = node != nullptr ? m_outline->GetRowOf(node) : 0;
    } else if (code == zou::kNodeChanged && difference != 0) {
      auto* second = static_cast<ztfTreeNode*>(GetArgument());
      // Rows may have appeared above the node, so the range starts further up: at the outermost
      // closed node if it has no indicator, else at its parent.
      if (second != nullptr && (second != node || second->GetIndicator() == 0)) {
        if (second->GetIndicator() == 0) {
          node = second;
        } else {
          node = second->GetParent();
        }
        first = node != nullptr ? m_outline->GetRowOf(node) : 0;
        if (first == zou::kNoRow) first = 0;
      }
    }
  }
  std::int32_t span = node != nullptr ? m_outline->CountShownInSubtree(node) : count;
  // More rows were added than the subtree shows now, so some lie outside it and the whole outline
  // is reported.
  if (span < difference) {
    first = 0;
    span = count;
  }
  if (difference != 0 || code == zou::kSubtreeRebuilt) {
    // The subtree had span - difference rows before. Opening a branch to 5 rows with a difference
    // of 4 deletes 1 row and inserts 5; closing it again, with span 1 and difference -4, deletes 5
    // and inserts 1.
    if (span - difference > 0)
      m_outline->OnRowsChanged(status, zou::kRowsDeleted, first, static_cast<std::uint16_t>(span - difference), 0);
    // A failed delete must not be followed by the insert, and an empty span has nothing to insert.
    if (*status != 0 || span < 1) return;
    m_outline->OnRowsChanged(status, zou::kRowsInserted, first, static_cast<std::uint16_t>(span), 0);
  } else {
    // The count is unchanged, so the rows keep their places and are only marked as changed.
    m_outline->OnRowsChanged(status, zou::kRowsChanged, first, static_cast<std::uint16_t>(span), 0);
  }
}
