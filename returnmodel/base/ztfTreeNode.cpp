/*
 * Keeps a tree of nodes that own their children, with names, marks, states, open flags and keys,
 * and walks it parent first. Nodes in an outline share its pointer through Bind, and setters that
 * change something report it through Notify, which is silent without an outline. Methods that take
 * a status do nothing when it is already set, so a chain of calls stops at the first failure. A
 * depth of -1 marks the outline's hidden root, which gets special treatment. Saved subtree state
 * is matched by key on reading, so the nodes and their keys must be in place first.
 */
#include "returnmodel/base/ztfTreeNode.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "returnmodel/base/ztfChangeNote.h"
#include "returnmodel/base/ztfDataKey.h"
#include "returnmodel/base/ztfSearchHit.h"
#include "returnmodel/base/ztfStreamBuffer.h"

namespace {

// The child array holds void pointers made from zbsObject pointers; the way back must go through
// the same type, or the address could be wrong for a node.
ztfTreeNode* AsNode(void* item) { return static_cast<ztfTreeNode*>(static_cast<zbsObject*>(item)); }

// Counterpart of AsNode: a node put into a child array passes through here so that both casts
// agree.
void* AsItem(ztfTreeNode* node) { return static_cast<zbsObject*>(node); }

// A number of the text form and the rest of its line; the end of data right
// after the number is success (the stream reports it with the last byte).
std::uint16_t ReadNumber(zbsStatus* status, zbsStream* stream) {
  std::uint16_t value = 0;
  if (*status != zbs::kOk) return 0;
  stream->GetUShort(&value);
  if (!stream->LastGetDelivered()) {
    // Nothing delivered is a failure even when the stream itself reports none, so a missing number
    // cannot pass as 0.
    const zbsStatus s = stream->GetStatus();
    *status = s != zbs::kOk ? s : zbs::kReadFailed;
    return 0;
  }
  // Drops the newline that WriteNumber puts after the number, so the next read starts on a fresh
  // line.
  stream->SkipLine();
  return value;
}

void WriteNumber(zbsStream* stream, std::uint16_t value) {
  stream->PutUShort(value);
  stream->PutChar('\n');
}

}  // namespace

ztfTreeNode::ztfTreeNode() = default;

ztfTreeNode::~ztfTreeNode() {
  // Deleting the children runs their destructors in turn, so the whole subtree goes; a child to be
  // kept must first be taken out with RemoveChild.
  if (m_children) m_children->DeleteAll();
}

// ---------------------------------------------------------------------------
// Notifications

void ztfTreeNode::Notify(zbsStatus* status, std::uint32_t change, ztfTreeNode* subject,
                         ztfTreeNode* argument, std::uint16_t index) {
  // Without an outline, or with its notifications off, the change stands and the status is left as
  // it is.
  if (*status != zbs::kOk || m_outline == nullptr || !m_outline->NotificationsEnabled()) return;
  ztfChangeNote* note = m_outline->GetChangeNote();
  if (note == nullptr) return;
  // The note comes from the outline and is not made here; clearing it first keeps values of an
  // earlier change out.
  note->Clear();
  note->SetFlags(change);
  note->SetPointer(subject);
  note->SetArgument(argument);
  note->SetValue(0, index);
  note->Send(status);
}

// ---------------------------------------------------------------------------
// Structure

void ztfTreeNode::AddChild(zbsStatus* status, ztfTreeNode* child, int position) {
  if (*status != zbs::kOk) return;
  if (child == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  if (!m_children) {
    auto* list = zbs::New<zbsPtrArray>(nullptr, true).release();
    if (list == nullptr) {
      *status = zbs::kNoMemory;
      return;
    }
    m_children.reset(list);
    // The first child may arrive after the node was sorted; the new, still empty list then gets
    // the comparator and is sorted at once to match m_sorted.
    if (m_sorted != 0) {
      m_children->SetComparator(m_comparator);
      *status = m_children->Sort();
      if (*status != zbs::kOk) return;
    }
  }
  *status = position == -1 ? m_children->Add(AsItem(child)) : m_children->InsertAt(position, AsItem(child));
  if (*status != zbs::kOk) return;
  // The child is bound with its whole subtree, linked and given its depth before the note goes
  // out, so a receiver finds the tree complete. After a failed insertion none of this happens and
  // the child's links are unchanged.
  if (m_outline != nullptr) child->Bind(m_outline, true);
  child->m_parent = this;
  child->SetLevel(static_cast<std::int16_t>(m_depth + 1));
  Notify(status, ztfTree::kChildAdded, child, nullptr);
}

void ztfTreeNode::RemoveChild(zbsStatus* status, ztfTreeNode* child) {
  if (*status != zbs::kOk || child == nullptr) return;
  if (m_outline != nullptr) {
    ztfTreeNode* current = m_outline->GetCurrentNode();
    // The current node must not stay inside a subtree that leaves the outline, so it moves to this
    // node, or to none when this is the hidden root. A failure here leaves the child attached.
    if (current != nullptr && (current == child || child->IsAncestorOf(current, true) != nullptr)) {
      m_outline->SetCurrentNode(status, m_depth == -1 ? nullptr : this);
      if (*status != zbs::kOk) return;
    }
    child->Bind(nullptr, true);
  }
  std::uint16_t removed = ztfTree::kNotAChild;
  if (m_children) {
    for (std::uint16_t i = 0; i < m_children->GetCount(); ++i) {
      if (AsNode(m_children->GetAt(i)) == child) {
        // The array entry goes but the node lives on: its links are reset below, and from here the
        // caller has to own it.
        removed = i;
        m_children->RemoveAt(i);
        break;
      }
    }
  }
  child->m_parent = nullptr;
  child->SetLevel(0);
  Notify(status, ztfTree::kChildRemoved, m_depth == -1 ? nullptr : this, nullptr, removed);
}

ztfTreeNode* ztfTreeNode::GetChild(int index) const {
  if (!m_children) return nullptr;
  void* item = m_children->GetAt(index);
  return item == nullptr ? nullptr : AsNode(item);
}

// A kind other than the two tested lets a node pass. Open means the answer of IsOpen, so a node
// whose own flag is clear can still count as open.
bool ztfTreeNode::Passes(int kind) const {
  if (kind == ztfTree::kOpenChildren) return IsOpen(false);
  if (kind == ztfTree::kClosedChildren) return !IsOpen(false);
  return true;
}

std::uint16_t ztfTreeNode::GetChildCount(int kind) const {
  if (!m_children) return 0;
  if (kind == ztfTree::kAllChildren) return m_children->GetCount();
  std::uint16_t count = 0;
  for (std::uint16_t i = 0; i < m_children->GetCount(); ++i)
    if (AsNode(m_children->GetAt(i))->Passes(kind)) ++count;
  return count;
}

ztfTreeNode* ztfTreeNode::GetParent() const {
  // Within an outline the hidden root is kept from callers, so a top-level node answers null here.
  // The stored link still points to it, and the sibling lookups rely on that.
  if (m_parent != nullptr && m_outline != nullptr && m_parent->m_depth == -1) return nullptr;
  return m_parent;
}

// Found by a linear search and not from m_index, which adding and removing children do not update.
// The answer is -1 for a node without a parent.
int ztfTreeNode::IndexInParent() const {
  if (m_parent == nullptr || !m_parent->m_children) return -1;
  const zbsPtrArray& list = *m_parent->m_children;
  for (std::uint16_t i = 0; i < list.GetCount(); ++i)
    if (AsNode(list.GetAt(i)) == this) return i;
  return -1;
}

ztfTreeNode* ztfTreeNode::GetNextSibling(int kind) const {
  const int at = IndexInParent();
  if (at < 0) return nullptr;
  for (int i = at + 1; i < m_parent->m_children->GetCount(); ++i) {
    ztfTreeNode* node = AsNode(m_parent->m_children->GetAt(i));
    if (node->Passes(kind)) return node;
  }
  return nullptr;
}

ztfTreeNode* ztfTreeNode::GetPrevSibling(int kind) const {
  const int at = IndexInParent();
  // With no parent the index is -1, so the loop starts at -2 and ends at once, before m_parent is
  // used.
  for (int i = at - 1; i >= 0; --i) {
    ztfTreeNode* node = AsNode(m_parent->m_children->GetAt(i));
    if (node->Passes(kind)) return node;
  }
  return nullptr;
}

// Answers the descendant that matched, not the ancestor, or null. A node is not its own
// descendant, so callers that want to include it compare it separately.
ztfTreeNode* ztfTreeNode::IsAncestorOf(const ztfTreeNode* node, bool recursive) const {
  if (node == nullptr || !m_children) return nullptr;
  for (std::uint16_t i = 0; i < m_children->GetCount(); ++i) {
    ztfTreeNode* child = AsNode(m_children->GetAt(i));
    if (child == node) return child;
    if (recursive) {
      if (ztfTreeNode* found = child->IsAncestorOf(node, true)) return found;
    }
  }
  return nullptr;
}

// Keeps the rule that a child lies one deeper than its parent throughout the subtree: under the
// hidden root at -1 the children get 0 and the grandchildren 1.
void ztfTreeNode::SetLevel(std::int16_t depth) {
  m_depth = depth;
  if (!m_children) return;
  for (std::uint16_t i = 0; i < m_children->GetCount(); ++i)
    AsNode(m_children->GetAt(i))->SetLevel(static_cast<std::int16_t>(depth + 1));
}

void ztfTreeNode::Bind(ztfTreeOutline* outline, bool recursive) {
  m_outline = outline;
  if (!recursive || !m_children) return;
  for (std::uint16_t i = 0; i < m_children->GetCount(); ++i) AsNode(m_children->GetAt(i))->Bind(outline, true);
}

ztfTreeNode* ztfTreeNode::FindChildByKey(const ztfDataKey* key, bool recursive) const {
  if (key == nullptr || !m_children) return nullptr;
  for (std::uint16_t i = 0; i < m_children->GetCount(); ++i) {
    ztfTreeNode* child = AsNode(m_children->GetAt(i));
    // The search is depth first, so a match below an earlier child wins over a later child itself.
    // Children without a key cannot match but are still searched below.
    if (child->m_key && child->m_key->Compare(key) == 0) return child;
    if (recursive) {
      if (ztfTreeNode* found = child->FindChildByKey(key, true)) return found;
    }
  }
  return nullptr;
}

void ztfTreeNode::Renumber() {
  if (!m_children) return;
  for (std::uint16_t i = 0; i < m_children->GetCount(); ++i)
    AsNode(m_children->GetAt(i))->m_index = static_cast<std::int16_t>(i);
}

// ---------------------------------------------------------------------------
// Attributes

std::string ztfTreeNode::Lower(const char* text) {
  std::string word(text == nullptr ? "" : text);
  // The cast to unsigned char is needed: tolower is undefined for the negative values that a plain
  // char above 127 can have.
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// Relies on the sorted order that InsertKeyword keeps. One occurrence goes at a time, so the same
// word added through AddKeyword survives a change of name.
void ztfTreeNode::RemoveKeyword(const std::string& word) {
  auto it = std::lower_bound(m_keywords.begin(), m_keywords.end(), word);
  if (it != m_keywords.end() && *it == word) m_keywords.erase(it);
}

zbsStatus ztfTreeNode::InsertKeyword(const std::string& word) {
  // Equal words stay as separate entries, the new one after those already there.
  if (zbs::Try([&] { m_keywords.insert(std::upper_bound(m_keywords.begin(), m_keywords.end(), word), word); }) !=
      zbs::kOk) {
    return zbs::kNoMemory;
  }
  return zbs::kOk;
}

void ztfTreeNode::AddKeyword(zbsStatus* status, const char* word) {
  if (*status != zbs::kOk) return;
  std::string lowered;
  if ((*status = zbs::Try([&] { lowered = Lower(word); })) != zbs::kOk) return;
  *status = InsertKeyword(lowered);
}

void ztfTreeNode::SetName(zbsStatus* status, const zbsString& name) {
  if (*status != zbs::kOk) return;
  if (std::strcmp(m_name.GetText(), name.GetText()) == 0) return;
  // The node keeps its name and keyword until the new ones are in place.
  std::string old;
  std::string fresh;
  if ((*status = zbs::Try([&] {
         old = Lower(m_name.GetText());
         fresh = Lower(name.GetText());
       })) != zbs::kOk) {
    return;
  }
  // The new keyword goes in first, then the name, and the old keyword leaves last, so a failure
  // can still be undone. From Abc to ABC the list briefly holds abc twice and ends with one. An
  // empty name has no keyword.
  if (!fresh.empty() && (*status = InsertKeyword(fresh)) != zbs::kOk) return;
  if ((*status = m_name.Assign(name)) != zbs::kOk) {
    if (!fresh.empty()) RemoveKeyword(fresh);
    return;
  }
  if (!old.empty()) RemoveKeyword(old);
  Notify(status, ztfTree::kAttributeChanged, this, nullptr);
}

void ztfTreeNode::SetMark(zbsStatus* status, std::uint16_t mark) {
  // Setting the value already held sends no note; the state and the indicator below follow the
  // same rule.
  if (*status != zbs::kOk || mark == m_mark) return;
  m_mark = mark;
  Notify(status, ztfTree::kAttributeChanged, this, nullptr);
}

void ztfTreeNode::SetState(zbsStatus* status, std::int32_t state) {
  if (*status != zbs::kOk || state == m_state) return;
  m_state = state;
  Notify(status, ztfTree::kAttributeChanged, this, nullptr);
}

void ztfTreeNode::SetIndicator(zbsStatus* status, std::uint16_t value) {
  if (*status != zbs::kOk || value == m_indicator) return;
  m_indicator = value;
  Notify(status, ztfTree::kAttributeChanged, this, nullptr);
}

bool ztfTreeNode::IsOpen(bool excludeCurrent) const {
  // The node's own flag decides first and needs no outline. Otherwise a node counts as open while
  // it is the current node or has an open descendant; excludeCurrent leaves the current node out
  // at every level below too.
  if (m_open != 0) return true;
  if (m_outline == nullptr) return false;
  if (!excludeCurrent && m_outline->GetCurrentNode() == this) return true;
  if (!m_children) return false;
  for (std::uint16_t i = 0; i < m_children->GetCount(); ++i)
    if (AsNode(m_children->GetAt(i))->IsOpen(excludeCurrent)) return true;
  return false;
}

void ztfTreeNode::SetOpen(zbsStatus* status, bool open) {
  if (*status != zbs::kOk) return;
  const std::uint16_t flag = open ? 1 : 0;
  // The hidden root cannot be closed.
  if (flag == m_open || (!open && m_depth == -1)) return;
  m_open = flag;
  if (IsOpen(false) != open) return;  // still kept open by a descendant or the current node
  ztfTreeNode* highest = nullptr;
  if (open) {
    // The flag is cleared for a moment so that IsOpen answers as before the call; the walk up then
    // finds the topmost node that this opening makes open. Opening C in A > B > C, with A already
    // open and B closed, gives B. The answer stays null when the node was already held open.
    m_open = 0;
    for (ztfTreeNode* node = this; node != nullptr; node = node->GetParent())
      if (!node->IsOpen(false)) highest = node;
    m_open = 1;
  }
  Notify(status, ztfTree::kAttributeChanged, this, highest);
}

void ztfTreeNode::SetData(zbsStatus* status, const void* bytes, std::uint32_t length) {
  if (*status != zbs::kOk || bytes == nullptr) return;
  std::vector<std::uint8_t> keyBytes;
  // This is the step that can run out of memory for the vector; the additions below stay within
  // the reserved room.
  if (zbs::Try([&] { keyBytes.reserve(std::size_t{length} + 2); }) != zbs::kOk) {
    *status = zbs::kNoMemory;
    return;
  }
  const std::uint16_t id = GetTypeId();
  // The type id leads, low byte first, so equal data on nodes of different types gives different
  // keys: an id of 0x0102 puts 02 01 before the data.
  keyBytes.push_back(static_cast<std::uint8_t>(id & 0xFF));
  keyBytes.push_back(static_cast<std::uint8_t>(id >> 8));
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  keyBytes.insert(keyBytes.end(), p, p + length);
  auto* key = zbs::New<ztfDataKey>(nullptr).release();
  if (key == nullptr) {
    *status = zbs::kNoMemory;
    return;
  }
  std::unique_ptr<ztfDataKey> owned(key);
  *status = owned->Assign(static_cast<std::uint32_t>(keyBytes.size()), keyBytes.data());
  // The node keeps its old key until the new one is complete.
  if (*status == zbs::kOk) m_key = std::move(owned);
}

// ---------------------------------------------------------------------------
// Recursive clears and search

void ztfTreeNode::ClearNames(zbsStatus* status, bool recursive) {
  // The node comes before its children and the loop ends at the first failure, so nodes already
  // cleared stay cleared. The three functions below work the same way.
  SetName(status, zbsString());
  for (std::uint16_t i = 0; recursive && *status == zbs::kOk && i < GetChildCount(); ++i)
    GetChild(i)->ClearNames(status, true);
}

void ztfTreeNode::ClearMarks(zbsStatus* status, bool recursive) {
  SetMark(status, 0);
  for (std::uint16_t i = 0; recursive && *status == zbs::kOk && i < GetChildCount(); ++i)
    GetChild(i)->ClearMarks(status, true);
}

void ztfTreeNode::ClearStates(zbsStatus* status, bool recursive) {
  SetState(status, 0);
  for (std::uint16_t i = 0; recursive && *status == zbs::kOk && i < GetChildCount(); ++i)
    GetChild(i)->ClearStates(status, true);
}

void ztfTreeNode::CloseAll(zbsStatus* status, bool recursive) {
  SetOpen(status, false);
  for (std::uint16_t i = 0; recursive && *status == zbs::kOk && i < GetChildCount(); ++i)
    GetChild(i)->CloseAll(status, true);
}

void ztfTreeNode::Search(zbsStatus* status, const std::vector<std::string>& words, zbsPtrArray* hits,
                         bool recursive) {
  if (*status != zbs::kOk || hits == nullptr) return;
  // Each word must occur inside some keyword, not necessarily the same one; with no words nothing
  // matches. Keywords are stored in lower case and strstr minds case, so the words must come in
  // lower case: tax finds taxable, Tax does not.
  bool matches = !words.empty();
  for (const std::string& word : words) {
    const bool found = std::any_of(m_keywords.begin(), m_keywords.end(), [&](const std::string& keyword) {
      return std::strstr(keyword.c_str(), word.c_str()) != nullptr;
    });
    if (!found) {
      matches = false;
      break;
    }
  }
  if (matches) {
    auto* hit = zbs::New<ztfSearchHit>(nullptr, m_name, this, this).release();
    if (hit == nullptr) {
      *status = zbs::kNoMemory;
      return;
    }
    *status = hits->Add(static_cast<zbsObject*>(hit));
    // A hit that the list did not take has no other owner, so it is deleted here.
    if (*status != zbs::kOk) {
      delete hit;
      return;
    }
  }
  for (std::uint16_t i = 0; recursive && *status == zbs::kOk && i < GetChildCount(); ++i)
    GetChild(i)->Search(status, words, hits, true);
}

// ---------------------------------------------------------------------------
// Sorting

ztfTreeNode* ztfTreeNode::SortChildren(bool recursive) {
  // A node without a comparator ends the descent: nothing below it is sorted.
  if (m_comparator == nullptr) return nullptr;
  ztfTreeNode* changed = nullptr;
  if (m_children && !m_children->IsEmpty()) {
    // A node not yet in sorted mode is sorted and counts as changed even if its order happens to
    // be right already.
    if (m_sorted == 0 || !m_children->IsInOrder(m_comparator, nullptr)) {
      m_children->SetComparator(m_comparator);  // leaves sorted mode
      // A sort that fails (a null child) leaves the order as it was.
      if (m_children->Sort() != 0) return nullptr;
      changed = this;
    }
  }
  m_sorted = 1;
  if (recursive && m_children) {
    ztfTreeNode* childChange = nullptr;
    bool several = false;
    for (std::uint16_t i = 0; i < m_children->GetCount(); ++i) {
      ztfTreeNode* answer = AsNode(m_children->GetAt(i))->SortChildren(true);
      if (answer == nullptr) continue;
      if (childChange == nullptr)
        childChange = answer;
      else
        several = true;
    }
    if (changed == nullptr && childChange != nullptr) changed = several ? this : childChange;
  }
  return changed;
}

void ztfTreeNode::Resort(zbsStatus* status, bool recursive) {
  if (*status != zbs::kOk) return;
  ztfTreeNode* changed = SortChildren(recursive);
  if (changed == nullptr || m_outline == nullptr || !m_outline->NotificationsEnabled()) return;
  ztfTreeNode* current = m_outline->GetCurrentNode();
  const bool clearCurrent =
      current != nullptr && (current == changed || changed->IsAncestorOf(current, true) != nullptr);
  if (clearCurrent) {
    // The note goes out with no current node inside the reordered part; the same node is made
    // current again afterwards.
    m_outline->SetCurrentNode(status, nullptr);
    if (*status != zbs::kOk) return;
  }
  Notify(status, ztfTree::kResorted, changed == m_outline->GetHiddenRoot() ? nullptr : changed, nullptr);
  if (clearCurrent) m_outline->SetCurrentNode(status, current);
}

void ztfTreeNode::Unsort(bool recursive) {
  // A node not in sorted mode ends the walk, so its descendants keep their mode.
  if (m_sorted == 0) return;
  if (m_children) m_children->SetComparator(m_children->GetComparator(), nullptr);
  m_sorted = 0;
  for (std::uint16_t i = 0; recursive && i < GetChildCount(); ++i) GetChild(i)->Unsort(true);
}

// ---------------------------------------------------------------------------
// State in a text stream

void ztfTreeNode::WriteState(zbsStatus* status, zbsStream* stream) {
  if (*status != zbs::kOk) return;
  ztfStreamBuffer buffer(status, stream, ztfTree::kStateBufferBytes);
  if (*status != zbs::kOk) return;
  WriteNumber(stream, m_open);
  WriteNumber(stream, m_mark);
  // A state from 0 to 9 becomes one digit, so 3 goes out as the character 3; the reader takes a
  // single character here, not a number.
  stream->PutChar(static_cast<std::uint8_t>('0' + m_state));
  stream->PutChar('\n');
  WriteNumber(stream, m_indicator);
  *status = stream->GetStatus();
  buffer.WriteText(status, m_name);
}

void ztfTreeNode::ReadState(zbsStatus* status, zbsStream* stream) {
  if (*status != zbs::kOk) return;
  ztfStreamBuffer buffer(status, stream, ztfTree::kStateBufferBytes);
  // The record is read into locals first, so one that is cut short leaves the node as it was.
  // ReadNumber leaves the stream alone once the status is set, so the calls need no check between
  // them.
  const std::uint16_t open = ReadNumber(status, stream);
  const std::uint16_t mark = ReadNumber(status, stream);
  if (*status != zbs::kOk) return;
  std::uint8_t stateChar = 0;
  stream->GetChar(&stateChar);
  if (!stream->LastGetDelivered()) {
    *status = stream->GetStatus() != zbs::kOk ? stream->GetStatus() : zbs::kReadFailed;
    return;
  }
  stream->SkipLine();
  const std::uint16_t indicator = ReadNumber(status, stream);
  zbsString name = buffer.ReadText(status);
  if (*status != zbs::kOk) return;
  // These fields change without a note; only a different name sends one.
  m_open = open;
  m_mark = mark;
  m_state = stateChar >= '0' && stateChar <= '9' ? stateChar - '0' : stateChar;
  m_indicator = indicator;
  SetName(status, name);
}

void ztfTreeNode::WriteSubtreeState(zbsStatus* status, zbsStream* stream) {
  if (*status != zbs::kOk) return;
  if (stream == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  // The records nest: the child count, then for each child a 1 or 0 for its key, with a 1 also the
  // key and the state, then the child's own count and records. One keyed leaf gives 1, 1, key,
  // state, 0. This node's own state is not part of it.
  WriteNumber(stream, GetChildCount());
  *status = stream->GetStatus();
  for (std::uint16_t i = 0; *status == zbs::kOk && i < GetChildCount(); ++i) {
    ztfTreeNode* child = GetChild(i);
    WriteNumber(stream, child->m_key ? 1 : 0);
    *status = stream->GetStatus();
    if (child->m_key) {
      child->m_key->WriteText(status, stream);
      child->WriteState(status, stream);
    }
    if (*status == zbs::kOk) child->WriteSubtreeState(status, stream);
  }
}

void ztfTreeNode::ReadSubtreeState(zbsStatus* status, zbsStream* stream) {
  if (*status != zbs::kOk) return;
  if (stream == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  struct Entry {
    ztfTreeNode* node;  // null while the records of a vanished node are consumed
    std::uint16_t remaining;
  };
  // The stack replaces recursion: an entry is a node and the number of its child records still to
  // come. With children A, which has one leaf A1, and B, the walk reads 2, A, 1, A1, 0, B, 0; the
  // last 0 empties the stack and ends the loop.
  std::vector<Entry> stack;
  ztfTreeNode* current = this;
  for (;;) {
    const std::uint16_t count = ReadNumber(status, stream);
    if (*status != zbs::kOk) break;
    if (zbs::Try([&] { stack.push_back({current, count}); }) != zbs::kOk) {
      *status = zbs::kNoMemory;
      break;
    }
    while (!stack.empty() && stack.back().remaining == 0) stack.pop_back();
    if (stack.empty()) break;
    // The reference holds only until the next push, which happens at the start of the next round.
    Entry& top = stack.back();
    --top.remaining;
    const std::uint16_t hasKey = ReadNumber(status, stream);
    if (*status != zbs::kOk) break;
    ztfTreeNode* found = nullptr;
    if (hasKey != 0) {
      ztfDataKey key;
      key.ReadText(status, stream);
      if (*status != zbs::kOk) break;
      if (top.node != nullptr) found = top.node->FindChildByKey(&key, false);
      if (found != nullptr) {
        found->ReadState(status, stream);
      } else {
        // The record has to be consumed to keep the stream in step; the scratch node takes it and,
        // having no outline, sends no notes.
        ztfTreeNode scratch;
        scratch.ReadState(status, stream);
      }
      if (*status != zbs::kOk) break;
    }
    // This is null for a record without a key as well as for a vanished node; the records below it
    // are then read and dropped.
    current = found;
  }
  // Data that ends inside the walk is a short read, not the normal end.
  if (*status == zbs::kEndOfFile) *status = zbs::kReadFailed;
}

// ---------------------------------------------------------------------------
// Iterators. At the end of a walk the answer is null and the current node is
// kept.

ztfTreeIterator::ztfTreeIterator(ztfTreeOutline* outline, ztfTreeNode* start)
    : m_current(start), m_outline(outline) {}

// With a root the walk is confined to that subtree, the root included; with an outline instead it
// covers the top-level nodes and their descendants.
ztfTreeIterator::ztfTreeIterator(ztfTreeNode* root) : m_current(root), m_root(root) {}

ztfTreeOutline* ztfTreeIterator::GetOutline() const {
  if (m_outline != nullptr) return m_outline;
  return m_root != nullptr ? m_root->GetOutline() : nullptr;
}

ztfTreeNode* ztfTreeIterator::First() {
  ztfTreeNode* first = m_root;
  if (m_root == nullptr) {
    ztfTreeNode* hidden = m_outline != nullptr ? m_outline->GetHiddenRoot() : nullptr;
    first = hidden != nullptr ? hidden->GetChild(0) : nullptr;
  }
  if (first != nullptr) m_current = first;
  return first;
}

ztfTreeNode* ztfTreeIterator::Next() {
  if (m_current == nullptr) return nullptr;
  // A node comes before its children: for R with children A and B, and A1 below A, the order is R,
  // A, A1, B. From A1 the loop climbs to A and takes its sibling B.
  ztfTreeNode* next = m_current->GetChild(0);
  const ztfTreeNode* node = m_current;
  while (next == nullptr) {
    // Tested before the sibling lookup, which would lead out of the subtree when the root has no
    // children.
    if (node == m_root) return nullptr;
    next = node->GetNextSibling(ztfTree::kAllChildren);
    if (next != nullptr) break;
    // The stored parent: an outline's top-level nodes climb to the hidden
    // root, which has no siblings and no parent.
    node = node->GetParentNode();
    if (node == nullptr || node == m_root) return nullptr;
  }
  m_current = next;
  return next;
}

ztfTreeNode* ztfTreeIterator::Previous() {
  if (m_current == nullptr || m_current == m_root) return nullptr;
  // The reverse of Next: the last descendant of the previous sibling, or the parent when there is
  // none. From B in the example of Next it goes to A1, then A, then R.
  ztfTreeNode* previous = m_current->GetPrevSibling(ztfTree::kAllChildren);
  if (previous != nullptr) {
    while (previous->GetChildCount() != 0) previous = previous->GetChild(previous->GetChildCount() - 1);
  } else {
    // GetParent answers null for a top-level node of an outline, so the walk ends there and does
    // not land on the hidden root.
    previous = m_current->GetParent();
  }
  if (previous != nullptr) m_current = previous;
  return previous;
}

ztfTreeNode* ztfTreeIterator::Last() {
  // Steps through the whole walk, so the cost grows with the tree. The qualified calls take nodes
  // of every kind, also in a ztfTreeIteratorEx, and the final Next leaves the current node on the
  // last one.
  ztfTreeNode* last = ztfTreeIterator::First();
  while (last != nullptr) {
    ztfTreeNode* next = ztfTreeIterator::Next();
    if (next == nullptr) break;
    last = next;
  }
  return last;
}

ztfTreeIteratorEx::ztfTreeIteratorEx(ztfTreeNode* root, bool locatorsOnly)
    : ztfTreeIterator(root), m_locatorsOnly(locatorsOnly ? 1 : 0) {}

bool ztfTreeIteratorEx::Accepts(const ztfTreeNode* node) const {
  return node->IsKindOf(m_locatorsOnly != 0 ? kLocatorNodeId : kItemNodeId);
}

// Each walk keeps stepping past nodes of other kinds; when it finds none the
// current node is put back where it was.
ztfTreeNode* ztfTreeIteratorEx::First() {
  ztfTreeNode* const start = m_current;
  ztfTreeNode* node = ztfTreeIterator::First();
  while (node != nullptr && !Accepts(node)) node = ztfTreeIterator::Next();
  if (node == nullptr) m_current = start;
  return node;
}

ztfTreeNode* ztfTreeIteratorEx::Next() {
  ztfTreeNode* const start = m_current;
  ztfTreeNode* node = ztfTreeIterator::Next();
  while (node != nullptr && !Accepts(node)) node = ztfTreeIterator::Next();
  if (node == nullptr) m_current = start;
  return node;
}

ztfTreeNode* ztfTreeIteratorEx::Previous() {
  ztfTreeNode* const start = m_current;
  ztfTreeNode* node = ztfTreeIterator::Previous();
  while (node != nullptr && !Accepts(node)) node = ztfTreeIterator::Previous();
  if (node == nullptr) m_current = start;
  return node;
}

ztfTreeNode* ztfTreeIteratorEx::Last() {
  ztfTreeNode* const start = m_current;
  // The very last node may be of another kind, so the search goes backwards from it.
  ztfTreeNode* node = ztfTreeIterator::Last();
  while (node != nullptr && !Accepts(node)) node = ztfTreeIterator::Previous();
  if (node == nullptr) m_current = start;
  return node;
}

bool ztfTreeIteratorEx::HasLocatorBefore() {
  // Looks back in walk order, which includes the ancestors of the current node, and tests for
  // locators whatever kind the iterator accepts. The current node is restored whether or not one
  // is found.
  ztfTreeNode* const start = m_current;
  bool found = false;
  for (ztfTreeNode* node = ztfTreeIterator::Previous(); node != nullptr && !found;
       node = ztfTreeIterator::Previous())
    found = node->IsKindOf(kLocatorNodeId);
  m_current = start;
  return found;
}
