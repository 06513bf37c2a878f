/*
 * Builds the topic nodes of an interview tree from compiled item records and keeps their order,
 * open state, titles and form counts. LoadItems binds a header record, LoadChildren binds the
 * items it names, BuildPositions turns an item into positions, and the node constructor joins the
 * tree and calls LoadChildren again, so the tree grows depth first. Records borrowed from the
 * tree's item reader are given back through ReleaseItem. A status travels by pointer through these
 * calls, and a step that finds it set does no work. Sorting reads the open flags, so these are
 * settled before a list is resorted.
 */
#include "interview/zinInterviewNode.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "calc/zCalcRuleReferences.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdInterviewItemRecord.h"
#include "foundation/alloc.h"
#include "interview/zinChangeListeners.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItemEvaluator.h"
#include "interview/zinItemReader.h"
#include "interview/zinNodeLocator.h"
#include "interview/zouOutline.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/base/ztfSearchHit.h"

namespace {

// Deepest nesting of items the tree follows; compiled data that nests
// deeper (or names an item among its own ancestors) is damaged.
constexpr int kMaxDepth = 64;

// Works byte by byte and keeps the length. The cast to unsigned char is needed because tolower is
// undefined for negative values, which a plain char above 127 may have.
std::string LowerText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string KeyText(const zbsId8& key) {
  char buffer[zbsId8::kSize + 1];
  return key.GetText(buffer);
}

// A string object without text answers null, from which a std::string must not be built; it
// becomes the empty string here.
std::string StringOf(const zbsString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

// Binds the record's selection code as a kind-8 body.
// A copy of a position: the reference, the keys and the number.
std::unique_ptr<zinNodePosition> CopyPosition(zbsStatus* status, const zinNodePosition* from,
                                              const ztfFormReference* reference) {
  if (*status != 0) return nullptr;
  std::unique_ptr<zinNodePosition> copy = zbs::New<zinNodePosition>(status);
  if (!copy) return nullptr;
  // A given reference replaces the one of the source position, while the keys and the number still
  // come from `from`. With neither at hand the copy stays without a reference.
  const ztfFormReference* source = reference != nullptr ? reference : (from ? from->GetReference() : nullptr);
  if (source != nullptr) {
    std::unique_ptr<ztfFormReference> ref = zbs::New<ztfFormReference>(status, *source);
    if (!ref) return nullptr;
    copy->SetReference(std::move(ref));
  }
  if (from != nullptr) {
    for (std::uint16_t i = 0; i < from->GetKeyCount(); ++i) copy->AddKey(status, from->GetKeyAt(i));
    copy->SetNumber(from->GetNumber());
  }
  // Adding a key may have failed in the loop above; a half-filled copy is then destroyed and null
  // goes back.
  return *status == 0 ? std::move(copy) : nullptr;
}

// The form whose copies follow the table of the form definition (texts 14
// and 15 of a definition of the set); blank when none.
zbsId8 TableFormKey(zfdFormDefSet* definitions, const zbsId8& formKey, const zbsId8& tableKey) {
  if (definitions == nullptr) return zbsId8();
  for (std::uint16_t i = 0; i < definitions->GetFormCount(); ++i) {
    zfdFormDef* definition = definitions->GetForm(i);
    if (definition == nullptr) continue;
    zbsId8 form;
    zbsId8 table;
    definition->GetTexts14And15(&form, &table);
    // The first definition that names both the form and the table wins, and its own name is the
    // answer.
    if (form == formKey && table == tableKey) return definition->GetNameText();
  }
  return zbsId8();
}

// Releases the item through the reader, keeping the first status.
void ReleaseItem(zbsStatus* status, zinItemReader* reader, zfdInterviewItemRecord& item) {
  // The item is given back under a status of its own, because it has to be released even when
  // *status already holds a failure. That earlier failure stays the one reported.
  zbsStatus released = 0;
  if (reader != nullptr) reader->Release(&released, item);
  if (*status == 0) *status = released;
}

// Takes a node whose construction failed out of the trees it joined and
// deletes it.
void DiscardNode(zinInterviewNode* node) {
  if (node == nullptr) return;
  node->ReleaseListeners(true);
  zbsStatus ignored = 0;
  // Taking a node out of the lists it joined cannot fail for a node that is
  // in them; a failure leaves nothing further to undo.
  if (ztfTreeNode* parent = node->GetParentNode()) parent->RemoveChild(&ignored, node);
  ignored = 0;
  // A topic directly under the root was put into the root's list and into the host's as well, so
  // taking it out of one parent may not be enough; the root is checked separately.
  if (zinInterviewTree* tree = node->GetTree()) {
    if (tree->GetRoot() != nullptr && tree->GetRoot()->IsAncestorOf(node, false) != nullptr)
      tree->GetRoot()->RemoveChild(&ignored, node);
  }
  delete node;
}

}  // namespace

// ---------------------------------------------------------------------------
// What a record holds

namespace zin {

std::string ItemName(const zfdInterviewItemRecord& record) { return record.GetName(); }

// Text 0 of a record names its enclosing item. Callers take the empty string as the top level:
// FindItemIndex then turns to the block header, and SearchItem ends its climb.
std::string ParentItemName(const zfdInterviewItemRecord& record) {
  const char* text = record.GetText(0);
  return text != nullptr ? text : "";
}

std::uint16_t ChildNameCount(const zfdInterviewItemRecord& record) { return record.GetEntryCount(); }

std::string ChildName(zbsStatus* status, const zfdInterviewItemRecord& record, std::uint16_t n) {
  if (*status != 0) return std::string();
  zbsString text;
  *status = record.GetListText(n, text);
  return *status == 0 ? StringOf(text) : std::string();
}

bool HasReportFlag(const zfdInterviewItemRecord& record) { return record.GetValue4() != 0; }

bool FormTableCovers(const zfdInterviewItemRecord& record, const zbsId8& formKey, std::uint16_t field) {
  zfdBigEndianTable table;
  if (!record.BindTable(table)) return false;
  const std::uint16_t count = table.GetCount();
  for (std::uint16_t i = 0; i < count; ++i) {
    zfdKeyedNumberList list;
    table.BindRecord(i, list);
    if (!list.IsBound()) continue;
    zbsId8 key;
    list.GetKey(&key);
    // The first list with the form's key decides, even when it does not hold the field; a later
    // list with the same key is not looked at.
    if (key == formKey) return list.Find(field) != 0;
  }
  return false;
}

// Splits at spaces outside double quotes and drops the quotes. For example, the text tax "home
// office" gives the two words tax and home office. Spaces at both ends are trimmed first, and a
// quote left open runs to the end of the text.
void SplitSearchWords(zbsStatus* status, const std::string& text, std::vector<std::string>* words) {
  if (*status != 0 || words == nullptr) return;
  zbs::Try(status, [&] {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    std::string word;
    bool quoted = false;
    for (std::size_t i = begin; i < end; ++i) {
      const char c = text[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ' ' && !quoted) {
        words->push_back(word);
        word.clear();
      } else {
        word.push_back(c);
      }
    }
    if (!word.empty()) words->push_back(word);
  });
  // A partial list would search for fewer words than were typed and so match too much; after a
  // failure it is emptied.
  if (*status != 0) words->clear();
}

}  // namespace zin

// ---------------------------------------------------------------------------
// Construction

zinInterviewNode::zinInterviewNode(zinInterviewTree* tree) : m_tree(tree) {}

// Makes the node together with its subtree. A failure is reported through *status and leaves an
// object that may already be linked into the tree, so the caller has to unhook it before deleting
// it, as LoadChildren does with DiscardNode.
zinInterviewNode::zinInterviewNode(zbsStatus* status, zinInterviewNode* parent, const zfdInterviewItemRecord& record,
                                   std::unique_ptr<zinNodePosition> position, std::int32_t itemIndex, bool refresh)
    : m_position(std::move(position)) {
  if (parent != nullptr) m_tree = parent->m_tree;
  if (*status != 0) return;
  if (parent == nullptr || m_tree == nullptr || !record.IsBound()) {
    *status = zbs::kBadArgument;
    return;
  }
  int depth = 0;
  for (ztfTreeNode* up = parent; up != nullptr; up = up->GetParentNode()) ++depth;
  // The count covers the parent and its ancestors. With 63 nodes above the parent it is 64 and
  // passes; one level more gives 65 and is refused. This also ends the recursion when an item
  // names one of its own ancestors as a child.
  if (depth > kMaxDepth) {
    *status = zbs::kCorrupt;
    return;
  }
  if (!m_position) {
    m_position = zbs::New<zinNodePosition>(status);
    if (!m_position) return;
  }
  zbs::Try(status, [&] { m_itemName = zin::ItemName(record); });
  // The key is made of the item name and the position, so both must be in place before this call.
  RefreshDataKey(status);
  if (*status != 0) return;
  m_openFirst = record.GetValue1();
  // The comparator is set before LoadChildren adds the first child to this node.
  SetComparator(&CompareSiblings);
  m_openMode = record.GetValue0();
  m_childIndicator = record.GetValue2();
  // The node shows the indicator its parent's record prescribes for children; the value from its
  // own record, stored just above, is handed on to its children in the same way.
  SetIndicator(status, parent->m_childIndicator);
  if (const char* help = record.GetText(2)) {
    m_hasHelp = true;
    m_help = help;
  }
  for (std::uint16_t i = 0; i < record.GetFirstListCount() && *status == 0; ++i) {
    zbsString word;
    *status = record.GetFirstListText(i, word);
    if (*status == 0) AddKeyword(status, word.GetText());
  }
  zfdBigEndianTable table;
  if (*status == 0 && record.BindTable(table)) CollectTopicForms(status, record);
  if (*status != 0) return;
  // A negative index means that the caller does not know the item's place among its siblings; it
  // is then looked up in the parent's record. CompareSiblings sorts by this number.
  m_itemIndex = itemIndex >= 0 ? itemIndex : FindItemIndex(status, record);
  if (*status != 0) return;
  zinItemReader* reader = m_tree->GetReader();
  // Kind 0 is loaded block by block, so the block number is needed to keep topics of different
  // blocks in order. Other kinds come from a single block.
  if (m_tree->GetKind() == 0 && reader != nullptr) m_blockIndex = reader->GetCurrentBlockNumber();
  if (!m_tree->NoteNodeMade(status)) return;
  // The flag is set only once the tree has counted the node, so that the destructor takes back
  // exactly what was counted and a node that failed earlier leaves the tree's number alone.
  m_counted = true;
  parent->AddChild(status, this);
  if (*status != 0) return;
  // A topic directly under the root also becomes a child of the host node, where it may stand
  // beside nodes that are not interview nodes. CompareSiblings and ResortAround both allow for
  // this double listing.
  if (parent == m_tree->GetRoot() && m_tree->GetHost() != nullptr) {
    m_tree->GetHost()->AddChild(status, this);
    if (*status != 0) return;
  }
  std::string title;
  // The title is composed only after the node has joined its parent, because MakeAncestorPosition
  // climbs the parent links to find an ancestor with a row number.
  ComposeTitle(status, record, &title);
  zbsString name;
  if (*status == 0) *status = name.SetText(title.c_str());
  SetName(status, name);
  LoadChildren(status, record, refresh);
  if (*status != 0) return;
  // The listener comes last, when the name and the subtree are complete, so a node whose loading
  // failed does not get one.
  m_listener = zbs::New<zinNodeChangeListener>(status, status, this);
}

zinInterviewNode::~zinInterviewNode() {
  m_listener.reset();
  if (m_counted && m_tree != nullptr) m_tree->NoteNodeGone();
}

zinInterviewNode* zinInterviewNode::From(ztfTreeNode* node) { return dynamic_cast<zinInterviewNode*>(node); }

// Joins the form set name, tree kind, item name, reference text, position keys and row number
// without separators. A node of item Wages in form set A, kind 1, with no reference, no keys and
// row 2 gets A1Wages2. The key has to be renewed whenever one of these parts changes, as
// SetPositionForm does.
void zinInterviewNode::RefreshDataKey(zbsStatus* status) {
  if (*status != 0) return;
  std::string key;
  zbs::Try(status, [&] {
    ztfFormSetBase* formSet = GetFormSet();
    key += formSet != nullptr && formSet->GetName() != nullptr ? formSet->GetName() : "";
    key += std::to_string(GetTreeKind());
    key += m_itemName;
    if (m_position && m_position->GetReference() != nullptr) key += m_position->GetReference()->GetText();
    for (std::uint16_t i = 0; i < GetPositionKeyCount(); ++i) key += KeyText(GetPositionKey(i));
    key += std::to_string(GetCopyCount());
  });
  SetData(status, key.data(), static_cast<std::uint32_t>(key.size()));
}

void zinInterviewNode::LoadItems(zbsStatus* status) {
  if (*status != 0 || m_tree == nullptr) return;
  zinItemReader* reader = m_tree->GetReader();
  if (reader == nullptr) return;
  SetComparator(&CompareSiblings);
  zfdInterviewItemRecord header;
  if (m_tree->GetKind() == 0) {
    for (std::uint16_t block = 0; *status == 0; ++block) {
      reader->SelectBlock(status, header, block);
      // Running past the last block is the normal way out of this loop, so the status is turned
      // back to success. Any other failure ends the loop and stays set.
      if (*status == zbs::kEndOfEnum) {
        *status = 0;
        break;
      }
      if (*status != 0) break;
      LoadChildren(status, header, false);
      Resort(status, true);
      ReleaseItem(status, reader, header);
      // Stops after block 65534, so that the 16-bit counter cannot wrap round to 0 and load the
      // first blocks a second time.
      if (block == 0xFFFE) break;
    }
    // The open states once, over the whole interview.
    if (*status == 0) RefreshOpenState(status, false, false);
    return;
  }
  // Other kinds read just the block the reader stands on, and its header decides whether open
  // topics are sorted first under this node.
  reader->SelectBlock(status, header, zin::kCurrentBlock);
  if (*status != 0) return;
  m_openFirst = header.GetValue1();
  LoadChildren(status, header, false);
  // The header is released only now because LoadChildren reads the child names out of it while it
  // works.
  ReleaseItem(status, reader, header);
  RefreshOpenState(status, false, false);
}

void zinInterviewNode::LoadChildren(zbsStatus* status, const zfdInterviewItemRecord& record, bool refresh) {
  if (*status != 0 || m_tree == nullptr) return;
  zinItemReader* reader = m_tree->GetReader();
  if (reader == nullptr) return;
  const std::uint16_t count = zin::ChildNameCount(record);
  for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
    std::string name;
    zbs::Try(status, [&] { name = zin::ChildName(status, record, i); });
    if (*status != 0) break;
    zfdInterviewItemRecord child;
    // An answer of 0 skips this name. If the reader also set a status, the loop condition ends the
    // loop.
    if (reader->BindByName(status, name.c_str(), child) == 0) continue;
    std::vector<std::unique_ptr<zinNodePosition>> positions;
    // One named item can give no node, one node or several, depending on the positions found.
    // Nodes from the same item share the index i, so CompareSiblings has to tell them apart by
    // their copy paths.
    BuildPositions(status, child, &positions, nullptr, 0);
    for (auto& position : positions) {
      if (*status != 0) break;
      // The node joins this one as it is made; one that failed goes again.
      auto node = zbs::New<zinInterviewNode>(status, status, this, child, std::move(position), i, refresh);
      // DiscardNode deletes a failed node itself, and a good node already belongs to the tree, so
      // the smart pointer has to let go in both cases.
      if (node && *status != 0) DiscardNode(node.get());
      (void)node.release();
    }
    ReleaseItem(status, reader, child);
  }
  if (*status == 0 && refresh) RefreshOpenState(status, false, false);
}

void zinInterviewNode::BuildPositions(zbsStatus* status, const zfdInterviewItemRecord& record,
                                      std::vector<std::unique_ptr<zinNodePosition>>* list,
                                      const ztfFormReference* reference, std::uint16_t onlyRow) {
  if (*status != 0 || list == nullptr) return;
  zfdCodeBodyBinder code;
  // A record without selection code gives exactly one position: a copy of this node's own, with
  // the given reference put in if there is one. With code, CollectTableRows determines the
  // positions, possibly none.
  if (!record.VisitCode(code)) {
    std::unique_ptr<zinNodePosition> copy = CopyPosition(status, m_position.get(), reference);
    if (*status != 0) return;
    zbs::Try(status, [&] { list->push_back(std::move(copy)); });
    return;
  }
  if (!code.body.IsBound()) {
    *status = zbs::kCorrupt;
    return;
  }
  zinItemEvaluator evaluator;
  // No interview run is going on while the tree is built, so the evaluator gets the form set but
  // no frame.
  evaluator.Bind(GetFormSet(), nullptr);
  std::unique_ptr<ztfFormReference> current;
  const ztfFormReference* given = reference != nullptr ? reference : GetPositionReference();
  // Rows are collected against a private copy, so the caller's reference or the node's own is not
  // the object handed on.
  if (given != nullptr) {
    current = zbs::New<ztfFormReference>(status, *given);
    if (!current) return;
  }
  std::vector<zbsId8> extras;
  zbs::Try(status, [&] {
    for (std::uint16_t i = 0; i < record.GetThirdListCount(); ++i) {
      zbsId8 key;
      record.GetThirdListKey(i, &key);
      extras.push_back(key);
    }
  });
  if (*status != 0) return;
  zCalcPositionList rows;
  CollectTableRows(status, evaluator, current.get(), code.body, &rows, GetCopyCount(), onlyRow, extras, false);
  if (*status != 0) return;
  // Pruning matters only when this node has two or more position keys, since then a position may
  // follow one of several tables; with a single key or none the rows are taken as found.
  if (GetPositionKeyCount() > 1) PrunePositions(status, &rows);
  if (*status != 0) return;
  zbs::Try(status, [&] {
    for (auto& row : rows) list->push_back(std::move(row));
  });
}

void zinInterviewNode::PrunePositions(zbsStatus* status, std::vector<std::unique_ptr<zinNodePosition>>* list) {
  ztfForm* own = GetPositionForm(status);
  if (*status != 0 || own == nullptr) return;
  const std::uint16_t row = GetCopyCount();
  const zbsId8 ownName = own->GetNameKey();
  auto hasCopyKey = [&](const zbsId8& key) {
    for (std::uint16_t i = 0; i < GetPositionKeyCount(); ++i)
      if (GetPositionKey(i) == key) return true;
    return false;
  };
  zfdFormDefSet* definitions = GetFormSet() != nullptr ? GetFormSet()->GetFormDefinition() : nullptr;
  // Runs from the back so that erasing a position does not shift those still to be visited: a list
  // of three is visited as 2, 1, 0.
  for (std::size_t n = list->size(); n-- > 0;) {
    zinNodePosition* position = (*list)[n].get();
    // A position whose form cannot be resolved is no failure of the pruning, so the lookup has a
    // status of its own that is not passed on.
    zbsStatus lookup = 0;
    ztfForm* form = position->ResolveForm(&lookup);
    zbsId8 table;
    bool chosen = false;
    // The first way to tie a position to a table: it stands on this node's own form and its single
    // key is one of this node's keys.
    if (form == own && position->GetKeyCount() == 1 && hasCopyKey(position->GetKeyAt(0))) {
      table = position->GetKeyAt(0);
      chosen = true;
    }
    ztfFormReference* reference = position->GetReference();
    for (std::uint16_t c = 0; reference != nullptr && c < reference->GetComponentCount(); ++c) {
      zbsId8 key;
      std::uint16_t copy = 0;
      if (reference->GetComponent(c, &key, &copy) != 0) break;
      zfdFormDef* definition = definitions != nullptr ? definitions->Find(key) : nullptr;
      if (definition == nullptr) continue;
      zbsId8 followed;
      zbsId8 followedTable;
      definition->GetTexts14And15(&followed, &followedTable);
      // The second way: a form in the position's reference follows one of this node's tables
      // according to its definition. When several components qualify, the last one decides the
      // table.
      if (followed == ownName && hasCopyKey(followedTable)) {
        table = followedTable;
        chosen = true;
      }
    }
    if (!chosen) continue;
    zbsStatus state = 0;
    // The row tested is this node's own. A row state of 0 in the chosen table drops the position;
    // positions for which no table was chosen were kept above.
    if (own->GetRowStateByKey(&state, table, row) == 0) list->erase(list->begin() + static_cast<std::ptrdiff_t>(n));
  }
}

// Records, for the forms listed in the item's table, how many entries with a value the topic
// covers. HasData and the open state build on these counts, so this has to run before the open
// state is settled.
void zinInterviewNode::CollectTopicForms(zbsStatus* status, const zfdInterviewItemRecord& record) {
  zfdBigEndianTable table;
  if (*status != 0 || !record.BindTable(table)) return;
  ztfFormSetBase* formSet = GetFormSet();
  ztfForm* anchor = GetPositionForm(status);
  if (*status != 0) return;
  std::string nodeName = GetPositionReference() != nullptr ? GetPositionReference()->GetText() : "";
  for (char& c : nodeName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::uint16_t count = table.GetCount();
  for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
    zfdKeyedNumberList list;
    table.BindRecord(i, list);
    if (!list.IsBound()) {
      *status = zbs::kCorrupt;
      return;
    }
    zbsId8 key;
    list.GetKey(&key);
    zCalcReferenceList found;
    CollectForms(status, formSet, anchor, key, &found);
    if (*status != 0) return;
    // A form is noted as missing when nothing was found for its key or when the name comparison
    // answers 1. In the second case the forms that were found are still counted below.
    const bool missing =
        found.empty() ||
        CompareNameAndPrefix(formSet != nullptr ? formSet->GetFormDefinition() : nullptr, key, nodeName.c_str()) == 1;
    if (missing) {
      zbs::Try(status, [&] { m_missing.push_back(key); });
      if (*status != 0) return;
    }
    for (auto& reference : found) {
      ztfForm* form = reference->Resolve(status);
      if (*status != 0) return;
      // A form reached through two references is listed once, so its entries are not counted
      // twice.
      if (form == nullptr || FindForm(form) >= 0) continue;
      std::uint16_t entries = 0;
      *status = form->Lock();
      if (*status != 0) return;
      *status = form->LockDefinition();
      if (*status != 0) {
        // Given back at once: the form's own lock was just taken.
        (void)form->Unlock();
        return;
      }
      std::uint16_t walk = 0;
      std::uint16_t field = 0;
      std::uint16_t row = 0;
      ztfField* entry = nullptr;
      zbsStatus walked = 0;
      while (form->NextEntry(&walked, &field, &row, &entry, &walk)) {
        // An entry counts when it has a value, its field is in the item's list and its row does
        // not belong to another copy of the topic. The count stops at 65535 instead of wrapping to
        // 0.
        if (entry != nullptr && entry->HasValue() && list.Find(field) != 0 && !IsForeignRow(form, field, row) &&
            entries < 0xFFFF)
          ++entries;
      }
      // Both locks are given back, in reverse order, even when the walk failed. The walk's status
      // is reported first, then the definition's, then the form's.
      const zbsStatus definitionUnlocked = form->UnlockDefinition();
      const zbsStatus unlocked = form->Unlock();
      *status = walked != 0 ? walked : (definitionUnlocked != 0 ? definitionUnlocked : unlocked);
      if (*status == 0) *status = AddForm(form, entries);
    }
  }
}

// Finds the position of m_itemName among the names in the parent's record, so the name must be set
// first. The answer is 0 for the first child but also when the name is not found or a lookup
// fails; the caller has to check the status.
std::int32_t zinInterviewNode::FindItemIndex(zbsStatus* status, const zfdInterviewItemRecord& record) {
  zinItemReader* reader = m_tree != nullptr ? m_tree->GetReader() : nullptr;
  if (*status != 0 || reader == nullptr) return 0;
  zfdInterviewItemRecord parent;
  const std::string parentName = zin::ParentItemName(record);
  if (parentName.empty()) {
    // An item without a parent name is listed in the header of the current block.
    reader->SelectBlock(status, parent, zin::kCurrentBlock);
    if (*status != 0) return 0;
  } else if (reader->BindByName(status, parentName.c_str(), parent) == 0) {
    return 0;
  }
  std::int32_t index = 0;
  const std::uint16_t count = zin::ChildNameCount(parent);
  for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
    if (zin::ChildName(status, parent, i) == m_itemName) {
      index = i;
      break;
    }
  }
  ReleaseItem(status, reader, parent);
  return index;
}

// ---------------------------------------------------------------------------
// Accessors

ztfFormSetBase* zinInterviewNode::GetFormSet() const { return m_tree != nullptr ? m_tree->GetFormSet() : nullptr; }

std::uint32_t zinInterviewNode::GetTreeKind() const { return m_tree != nullptr ? m_tree->GetKind() : 0; }

ztfForm* zinInterviewNode::GetPositionForm(zbsStatus* status) const {
  if (*status != 0 || !m_position || m_position->GetReference() == nullptr) return nullptr;
  return m_position->ResolveForm(status);
}

ztfFormReference* zinInterviewNode::GetPositionReference() const {
  return m_position ? m_position->GetReference() : nullptr;
}

std::uint16_t zinInterviewNode::GetPositionKeyCount() const { return m_position ? m_position->GetKeyCount() : 0; }

zbsId8 zinInterviewNode::GetPositionKey(std::uint16_t index) const {
  return m_position ? m_position->GetKeyAt(index) : zbsId8();
}

// The position's number serves elsewhere as a row number of a table; 0 means that the node stands
// on no particular row.
std::uint16_t zinInterviewNode::GetCopyCount() const { return m_position ? m_position->GetNumber() : 0; }

bool zinInterviewNode::GetHelpText(std::string* text) const {
  // The flag tells a topic without help from one whose help text is empty. A null `text` just asks
  // whether there is help.
  if (!m_hasHelp) return false;
  if (text != nullptr) *text = m_help;
  return true;
}

// ---------------------------------------------------------------------------
// Forms and counts

zbsStatus zinInterviewNode::AddForm(ztfForm* form, std::uint16_t count) {
  return zbs::Try([&] { m_forms.push_back({form, count}); });
}

int zinInterviewNode::FindForm(const ztfFormBase* form) const {
  for (std::size_t i = 0; i < m_forms.size(); ++i)
    if (static_cast<const ztfFormBase*>(m_forms[i].form) == form) return static_cast<int>(i);
  return -1;
}

std::uint16_t zinInterviewNode::GetTotalCount() const {
  std::uint32_t total = 0;
  for (const FormEntry& entry : m_forms) total += entry.count;
  return static_cast<std::uint16_t>(total);
}

bool zinInterviewNode::HasData(bool recursive) const {
  // The node's own entries answer first; the descent into the children ends at the first one with
  // data.
  if (GetTotalCount() != 0) return true;
  if (!recursive) return false;
  for (std::uint16_t i = 0; i < GetChildCount(); ++i) {
    const zinInterviewNode* child = From(GetChild(i));
    if (child != nullptr && child->HasData(true)) return true;
  }
  return false;
}

void zinInterviewNode::AdjustFormCount(const ztfFormBase* form, bool up) {
  const int at = FindForm(form);
  if (at < 0) return;
  std::uint16_t& count = m_forms[static_cast<std::size_t>(at)].count;
  // The count stays between 0 and 65535. An increase at the top or a decrease at 0 changes
  // nothing, so a topic without data cannot suddenly appear to hold 65535 entries.
  if (up) {
    if (count < 0xFFFF) ++count;
  } else if (count > 0) {
    --count;
  }
}

void zinInterviewNode::RemoveFormAt(std::uint16_t index) {
  if (index < m_forms.size()) m_forms.erase(m_forms.begin() + index);
}

// Tells whether an entry belongs to a sibling copy of this topic. For a node on row 2 of a table,
// a field of that table in row 3 is foreign. Row 2 itself, row 0, entries of another form and
// fields outside the node's tables are not.
bool zinInterviewNode::IsForeignRow(ztfForm* form, std::uint16_t field, std::uint16_t row) const {
  const std::uint16_t n = GetCopyCount();
  if (n == 0 || row == 0 || row == n || form == nullptr) return false;
  zbsStatus status = 0;
  if (GetPositionForm(&status) != form) return false;
  zfdFormDef* definition = form->GetDefinition();
  // If the definition cannot be locked, the row is treated as the node's own.
  if (definition == nullptr || definition->Lock() != 0) return false;
  const std::uint16_t table = definition->FindTableOfField(field);
  bool foreign = false;
  for (std::uint16_t i = 0; table != 0 && i < GetPositionKeyCount() && !foreign; ++i)
    foreign = definition->FindTableOfKey(GetPositionKey(i)) == table;
  // The definition stays usable; unlocking a lock just taken does not fail.
  (void)definition->Unlock();
  return foreign;
}

int zinInterviewNode::EvaluateItem(zbsStatus* status, ztfFormBase* form, std::uint16_t field, std::uint16_t row) {
  zinItemReader* reader = m_tree != nullptr ? m_tree->GetReader() : nullptr;
  if (*status != 0 || reader == nullptr || form == nullptr) return 0;
  zfdInterviewItemRecord item;
  if (reader->BindAtField(status, form->GetNameKey(), field, item, true) == 0) return 0;
  int answer = 0;
  // The item found at the field has to be this node's item; a field that leads to another topic
  // answers 0.
  if (zin::ItemName(item) == m_itemName) {
    // A nonzero value 3 accepts the field outright. Otherwise the form must be listed on this
    // node, the item's table must cover the field and the row must not be foreign.
    if (item.GetValue3() != 0) {
      answer = 1;
    } else {
      answer = FindForm(form) >= 0 && zin::FormTableCovers(item, form->GetNameKey(), field) &&
                       !IsForeignRow(ztfForm::AsForm(form), field, row)
                   ? 1
                   : 0;
    }
  }
  ReleaseItem(status, reader, item);
  // A failure while releasing the item also turns the answer into 0, so a 1 comes only with a good
  // status.
  return *status == 0 ? answer : 0;
}

// ---------------------------------------------------------------------------
// Order and open state

int zinInterviewNode::CompareSiblings(const void* a, const void* b, void*) {
  // The list hands over zbsObject addresses as void pointers, so they are first turned back into
  // that type. Going straight to a derived class could give a wrong address where the base does
  // not lie at its start.
  auto* nodeA = dynamic_cast<const ztfTreeNode*>(static_cast<const zbsObject*>(a));
  auto* nodeB = dynamic_cast<const ztfTreeNode*>(static_cast<const zbsObject*>(b));
  auto* interviewA = dynamic_cast<const zinInterviewNode*>(nodeA);
  auto* interviewB = dynamic_cast<const zinInterviewNode*>(nodeB);
  if (interviewA != nullptr && interviewB != nullptr) {
    const zinInterviewNode* parent = dynamic_cast<const zinInterviewNode*>(interviewA->GetParentNode());
    // A topic listed under the host has a parent that is not an interview node; the tree's root
    // then supplies the rule about open topics.
    if (parent == nullptr && interviewA->m_tree != nullptr) parent = interviewA->m_tree->GetRoot();
    if (parent != nullptr && parent->m_openFirst == 1) {
      const bool openA = interviewA->IsOpen(false);
      const bool openB = interviewB->IsOpen(false);
      if (openA != openB) return openA ? -1 : 1;
    }
    // Block comes before item: block 0, item 5 sorts ahead of block 1, item 2.
    const auto blockA = static_cast<std::uint16_t>(interviewA->m_blockIndex);
    const auto blockB = static_cast<std::uint16_t>(interviewB->m_blockIndex);
    if (blockA != blockB) return blockA < blockB ? -1 : 1;
    const auto itemA = static_cast<std::uint16_t>(interviewA->m_itemIndex);
    const auto itemB = static_cast<std::uint16_t>(interviewB->m_itemIndex);
    if (itemA != itemB) return itemA < itemB ? -1 : 1;
    zbsStatus status = 0;
    ztfCopyPath pathA;
    ztfCopyPath pathB;
    // Paths are built only on a tie of block and item, which is the case for several copies of one
    // item; they then follow their copy numbers.
    interviewA->BuildCopyPath(&status, &pathA);
    interviewB->BuildCopyPath(&status, &pathB);
    if (pathA.IsBefore(pathB)) return -1;
    if (pathA.IsAfter(pathB)) return 1;
    return 0;
  }
  if (interviewA != nullptr && nodeB != nullptr) {
    const std::int32_t host = interviewA->m_tree != nullptr ? interviewA->m_tree->GetHostPosition() : 0;
    // The interview topics form one group at the host position. With host position 3, a foreign
    // node with index 2 comes before them and one with index 3 after them. The next branch gives
    // the mirrored answer, which sorting depends on.
    return nodeB->GetIndex() < host ? 1 : -1;
  }
  if (interviewB != nullptr && nodeA != nullptr) {
    const std::int32_t host = interviewB->m_tree != nullptr ? interviewB->m_tree->GetHostPosition() : 0;
    return nodeA->GetIndex() < host ? -1 : 1;
  }
  if (nodeA == nullptr || nodeB == nullptr) return 0;
  if (nodeA->GetIndex() == nodeB->GetIndex()) return 0;
  return nodeA->GetIndex() < nodeB->GetIndex() ? -1 : 1;
}

void zinInterviewNode::UpdateOpenState(zbsStatus* status) {
  if (*status != 0) return;
  bool open = false;
  switch (m_openMode) {
    case zin::kOpenAlways: open = true; break;
    case zin::kOpenWithParent: {
      const ztfTreeNode* parent = GetParent();
      open = parent != nullptr && parent->GetOpenFlag();
      break;
    }
    case zin::kOpenWithData: open = HasData(true); break;
    default: open = false; break;
  }
  // The node's own flag has to be set before the children are visited, because a child that opens
  // with its parent reads that flag.
  SetOpen(status, open);
  for (std::uint16_t i = 0; i < GetChildCount() && *status == 0; ++i) {
    if (zinInterviewNode* child = From(GetChild(i))) child->UpdateOpenState(status);
  }
}

void zinInterviewNode::ResortAround(zbsStatus* status) {
  if (*status != 0) return;
  ztfTreeNode* parent = GetParentNode();
  // Below the top level the parent's list is the one to sort. A topic directly under the root
  // stands in two lists, the root's and the host's, and the code below resorts both.
  if (From(parent) != nullptr && parent != (m_tree != nullptr ? m_tree->GetRoot() : nullptr)) {
    parent->Resort(status, true);
    return;
  }
  if (m_tree == nullptr) return;
  if (m_tree->GetRoot() != nullptr) m_tree->GetRoot()->Resort(status, false);
  if (m_tree->GetHost() != nullptr) m_tree->GetHost()->Resort(status, true);
}

void zinInterviewNode::RefreshOpenState(zbsStatus* status, bool upward, bool quiet) {
  if (*status != 0) return;
  if (!upward) {
    UpdateOpenState(status);
    if (!quiet) ResortAround(status);
    return;
  }
  // Looks for the highest ancestor whose open state depends on data, since a change in this node
  // can change that ancestor too. Without one, the node itself stays the top.
  zinInterviewNode* top = this;
  int steps = 0;
  for (zinInterviewNode* up = From(GetParent()); up != nullptr && up != (m_tree ? m_tree->GetRoot() : nullptr) &&
                                                  steps < kMaxDepth;
       up = From(up->GetParent()), ++steps)
    if (up->m_openMode == zin::kOpenWithData) top = up;
  // Refreshes quietly from this node up to the top and resorts once at the end. For C inside B
  // inside A, where only A opens with data, the nodes C, B and A are refreshed in this order and
  // then the lists around A are sorted.
  for (zinInterviewNode* node = this; node != nullptr && *status == 0; node = From(node->GetParent())) {
    node->RefreshOpenState(status, false, true);
    if (node == top) break;
  }
  if (!quiet) top->ResortAround(status);
}

void zinInterviewNode::ReadState(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  // Name and open flag follow from the item record and the current data, so the current values are
  // kept and put back over what the saved state brings.
  const zbsString name = GetNameText();
  const bool open = GetOpenFlag();
  const std::uint16_t indicator = GetIndicator();
  // Nothing of the base reads reports while the saved name and flag are put
  // back.
  ztfTreeOutline* outline = GetOutline();
  Bind(nullptr, false);
  ztfTreeNode::ReadState(status, stream);
  SetName(status, name);
  SetOpen(status, open);
  // The outline is bound again even after a failed read; otherwise the node would stay cut off
  // from its view.
  Bind(outline, false);
  // A changed indicator could not be reported while the outline was detached, so it is reported
  // here once.
  if (*status == 0 && GetIndicator() != indicator) {
    if (auto* view = dynamic_cast<zouOutline*>(outline))
      view->Report(status, zou::kNodeChanged, this, -1, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Copy paths and positions

void zinInterviewNode::BuildCopyPath(zbsStatus* status, ztfCopyPath* path) const {
  if (*status != 0 || path == nullptr) return;
  path->Clear();
  // A form that cannot be resolved is no error here; the path is then taken from the reference
  // instead, and this status is dropped.
  zbsStatus lookup = 0;
  ztfForm* form = m_position && m_position->GetReference() != nullptr ? m_position->ResolveForm(&lookup) : nullptr;
  if (form != nullptr) {
    *status = path->CopyFrom(form->GetCopyPath(), GetCopyCount());
    return;
  }
  if (m_position && m_position->GetReference() != nullptr) {
    *status = m_position->GetReference()->ExtractCopyPath(path);
    if (*status != 0) return;
  }
  // Without a form at hand, the row number becomes the last step of the path: if the reference
  // gives 2 and the row is 3, the path is 2, 3. Row 0 adds nothing.
  if (GetCopyCount() != 0) *status = path->Append(GetCopyCount());
}

std::uint16_t zinInterviewNode::GetCopyPathLength(zbsStatus* status) const {
  ztfCopyPath path;
  BuildCopyPath(status, &path);
  return *status == 0 ? path.GetCount() : 0;
}

// Cuts the node's own position back to an outer level, where level 0 is the outermost numbered
// form. With a reference of X copy 1 and Y copy 2, level 0 gives X copy 1, level 1 gives both, and
// level 2 is beyond the reference and gives the full position with keys and row.
std::unique_ptr<zinNodePosition> zinInterviewNode::MakeAncestorPosition(zbsStatus* status, std::uint16_t level) const {
  if (*status != 0) return nullptr;
  std::unique_ptr<zinNodePosition> made = zbs::New<zinNodePosition>(status);
  if (!made) return nullptr;
  // The nearest interview ancestor with a copy count, and the forms its
  // copy keys' tables are followed by.
  const zinInterviewNode* ancestor = nullptr;
  for (const zinInterviewNode* up = From(GetParentNode()); up != nullptr && up != (m_tree ? m_tree->GetRoot() : nullptr);
       up = From(up->GetParentNode())) {
    if (up->GetCopyCount() != 0) {
      ancestor = up;
      break;
    }
  }
  struct Noted {
    zbsId8 form;
    zbsId8 key;
  };
  std::vector<Noted> noted;
  zbsStatus lookup = 0;
  ztfForm* ancestorForm = ancestor != nullptr ? ancestor->GetPositionForm(&lookup) : nullptr;
  zfdFormDefSet* definitions = GetFormSet() != nullptr ? GetFormSet()->GetFormDefinition() : nullptr;
  if (ancestorForm != nullptr) {
    zbs::Try(status, [&] {
      for (std::uint16_t i = 0; i < ancestor->GetPositionKeyCount(); ++i) {
        const zbsId8 key = ancestor->GetPositionKey(i);
        const zbsId8 form = TableFormKey(definitions, ancestorForm->GetNameKey(), key);
        // A table that no form follows gives a blank key and is left out, so a match below implies
        // a form tied to one of the ancestor's rows.
        if (!form.IsBlank()) noted.push_back({form, key});
      }
    });
    if (*status != 0) return nullptr;
  }
  ztfFormReference* own = GetPositionReference();
  std::unique_ptr<ztfFormReference> reference = zbs::New<ztfFormReference>(status, status, GetFormSet());
  if (*status != 0) return nullptr;
  std::uint16_t numbered = 0;
  bool reached = false;
  const std::uint16_t components = own != nullptr ? own->GetComponentCount() : 0;
  for (std::uint16_t c = 0; c < components && *status == 0 && !reached; ++c) {
    zbsId8 key;
    std::uint16_t copy = 0;
    *status = own->GetComponent(c, &key, &copy);
    if (*status != 0) break;
    // Components with copy 0 do not count towards the level but are still carried into the result.
    if (copy != 0) ++numbered;
    if (copy != 0 && numbered == level + 1) {
      reached = true;
      const Noted* match = nullptr;
      for (const Noted& n : noted)
        if (n.form == key) {
          match = &n;
          break;
        }
      zbsId8 lastKey;
      std::uint16_t lastCopy = 0;
      // The component that ends the walk may be a form that follows a table row of the ancestor.
      // It is then replaced by the ancestor's own form, key and row, so that ComposeTitle takes
      // the name from that row.
      if (match != nullptr && ancestor->GetPositionReference() != nullptr &&
          ancestor->GetPositionReference()->GetLastComponent(&lastKey, &lastCopy) == 0) {
        *status = reference->AppendForm(lastKey, lastCopy);
        made->AddKey(status, match->key);
        made->SetNumber(ancestor->GetCopyCount());
      } else {
        *status = reference->AppendForm(key, copy);
      }
    } else {
      *status = reference->AppendForm(key, copy);
    }
  }
  if (*status != 0) return nullptr;
  // The level lies beyond the numbered components, so the position means the node's own row and
  // keeps its keys and number.
  if (!reached) {
    for (std::uint16_t i = 0; i < GetPositionKeyCount(); ++i) made->AddKey(status, GetPositionKey(i));
    made->SetNumber(GetCopyCount());
  }
  if (components != 0) made->SetReference(std::move(reference));
  return *status == 0 ? std::move(made) : nullptr;
}

void zinInterviewNode::SetPositionForm(zbsStatus* status, std::unique_ptr<ztfFormReference> reference) {
  if (*status != 0 || !m_position) return;
  m_position->SetReference(std::move(reference));
  // The reference text is part of the data key, which would otherwise still describe the former
  // form.
  RefreshDataKey(status);
}

void zinInterviewNode::ComposeTitle(zbsStatus* status, const zfdInterviewItemRecord& record,
                                    std::string* title) const {
  if (*status != 0 || title == nullptr) return;
  const std::uint16_t length = GetCopyPathLength(status);
  const std::uint16_t pieces = record.GetPartCount();
  // The steps report into *status themselves; only running out of memory
  // while the title grows is turned into a status here.
  const zbsStatus grown = zbs::Try([&] {
    for (std::uint16_t i = 0; i < pieces && *status == 0; ++i) {
      zfdPromptPartItem piece;
      *status = record.BindPart(i, piece);
      if (*status != 0) break;
      const std::uint16_t level = piece.GetReference();
      if (level == zfdPromptPartItem::kLiteral) {
        zbsString text;
        *status = piece.GetText(text);
        *title += StringOf(text);
        continue;
      }
      if (level >= length) {
        *title += zin::kUntitled;
        continue;
      }
      // A piece counts levels from the innermost outwards, MakeAncestorPosition from the outermost
      // inwards. With a path of length 3, reference 0 asks for level 2 and reference 2 for level
      // 0; reference 3 has no level and was answered as untitled above.
      std::unique_ptr<zinNodePosition> position =
          MakeAncestorPosition(status, static_cast<std::uint16_t>(length - level - 1));
      if (*status != 0) break;
      ztfForm* form = position && position->GetReference() != nullptr ? position->ResolveForm(status) : nullptr;
      if (*status != 0) break;
      zbsString text;
      if (form == nullptr) {
        *title += zin::kUntitled;
      } else if (position->GetNumber() != 0) {
        // A row the naming fields do not reach has no name of its own.
        if (form->GetRowName(text, position->GetKeyAt(0), position->GetNumber()) != 0)
          *title += zin::kUntitled;
        else
          *title += StringOf(text);
      } else {
        form->GetTitle(text, false, false);
        *title += StringOf(text);
      }
    }
  });
  if (grown != zbs::kOk) *status = grown;
}

// ---------------------------------------------------------------------------
// Lookups

zinInterviewNode* zinInterviewNode::FindNodeByNameAndPath(zbsStatus* status, const zinNodeLocator& locator) {
  if (*status != 0) return nullptr;
  if (m_itemName == locator.GetName()) {
    ztfCopyPath path;
    BuildCopyPath(status, &path);
    if (*status != 0) return nullptr;
    // The counts are compared first, so the loop reads no copy number beyond either path.
    bool equal = path.GetCount() == locator.GetCopyCount();
    for (std::uint16_t i = 0; equal && i < path.GetCount(); ++i) equal = path.GetAt(i) == locator.GetCopyAt(i);
    if (equal) return this;
  }
  for (std::uint16_t i = 0; i < GetChildCount(); ++i) {
    zinInterviewNode* child = From(GetChild(i));
    if (child == nullptr) continue;
    // The search goes through a node before its children and ends at the first match.
    if (zinInterviewNode* found = child->FindNodeByNameAndPath(status, locator)) return found;
    if (*status != 0) return nullptr;
  }
  return nullptr;
}

// Appends this node and its descendants with the name, parents before children. The pointers are
// borrowed from the tree and last no longer than the nodes.
void zinInterviewNode::CollectNodesByName(zbsStatus* status, const std::string& name,
                                          std::vector<zinInterviewNode*>* list) {
  if (*status != 0 || list == nullptr) return;
  if (m_itemName == name) zbs::Try(status, [&] { list->push_back(this); });
  if (*status != 0) return;
  for (std::uint16_t i = 0; i < GetChildCount() && *status == 0; ++i)
    if (zinInterviewNode* child = From(GetChild(i))) child->CollectNodesByName(status, name, list);
}

void zinInterviewNode::ReleaseListeners(bool recursive) {
  m_listener.reset();
  if (!recursive) return;
  for (std::uint16_t i = 0; i < GetChildCount(); ++i)
    if (zinInterviewNode* child = From(GetChild(i))) child->ReleaseListeners(true);
}

// ---------------------------------------------------------------------------
// Topic search

void zinInterviewNode::SearchText(zbsStatus* status, const std::string& text, zbsPtrArray* hits, bool recursive) {
  if (*status != 0) return;
  std::vector<std::string> words;
  // The words are lowered here because the comparison with the keywords respects case.
  zin::SplitSearchWords(status, LowerText(text), &words);
  Search(status, words, hits, recursive);
}

namespace {

bool KeywordsMatch(const std::vector<std::string>& keywords, const std::vector<std::string>& words) {
  // No words match nothing, so an empty search does not list the whole tree.
  if (words.empty()) return false;
  for (const std::string& word : words) {
    const bool found = std::any_of(keywords.begin(), keywords.end(), [&](const std::string& keyword) {
      // A word may be a part of a keyword: inc finds income. Different words may be met by
      // different keywords, but each needs at least one.
      return keyword.find(word) != std::string::npos;
    });
    if (!found) return false;
  }
  return true;
}

}  // namespace

// Searches the nodes that already exist and reads no records; Search adds the items that are known
// from their records.
void zinInterviewNode::SearchLoaded(zbsStatus* status, const std::vector<std::string>& words, zbsPtrArray* hits) {
  if (*status != 0) return;
  if (KeywordsMatch(GetKeywords(), words)) {
    std::string name = StringOf(GetNameText());
    AddSearchHit(status, hits, this, name, nullptr);
  }
  for (std::uint16_t i = 0; i < GetChildCount(); ++i) {
    zinInterviewNode* child = From(GetChild(i));
    if (child == nullptr) continue;
    // Every child is visited; the first status is kept.
    zbsStatus childStatus = 0;
    child->SearchLoaded(&childStatus, words, hits);
    if (*status == 0) *status = childStatus;
  }
}

void zinInterviewNode::Search(zbsStatus* status, const std::vector<std::string>& words, zbsPtrArray* hits,
                              bool recursive) {
  if (*status != 0 || hits == nullptr) return;
  if (KeywordsMatch(GetKeywords(), words)) AddSearchHit(status, hits, this, StringOf(GetNameText()), nullptr);
  if (recursive) {
    for (std::uint16_t i = 0; i < GetChildCount(); ++i) {
      zinInterviewNode* child = From(GetChild(i));
      if (child == nullptr) continue;
      zbsStatus childStatus = 0;
      child->SearchLoaded(&childStatus, words, hits);
      if (*status == 0) *status = childStatus;
    }
  }
  // The second half goes through the compiled items below this topic, which need not have nodes of
  // their own. It starts from the node's own record and is skipped when the first half failed.
  zinItemReader* reader = m_tree != nullptr ? m_tree->GetReader() : nullptr;
  if (*status != 0 || reader == nullptr || m_itemName.empty()) return;
  zfdInterviewItemRecord item;
  if (reader->BindByName(status, m_itemName.c_str(), item) == 0) return;
  if (zin::ChildNameCount(item) != 0) SearchItem(status, words, hits, item, 0);
  ReleaseItem(status, reader, item);
}

void zinInterviewNode::SearchItem(zbsStatus* status, const std::vector<std::string>& words, zbsPtrArray* hits,
                                  const zfdInterviewItemRecord& record, int depth) {
  zinItemReader* reader = m_tree->GetReader();
  // Stops items that nest too deeply or in a circle; levels 0 to 64 are searched.
  if (*status != 0 || depth > kMaxDepth) return;
  std::string title;
  // The title is composed as seen from this node, so its copy numbers fill in the names even
  // though the item itself has no node.
  ComposeTitle(status, record, &title);
  if (*status != 0) return;
  bool matches = !words.empty();
  const std::string lower = LowerText(title);
  for (const std::string& word : words) {
    // A word counts as found in the title or in one of the item's keywords, and a single word
    // found in neither rejects the item.
    bool found = lower.find(word) != std::string::npos;
    for (std::uint16_t k = 0; !found && k < record.GetFirstListCount(); ++k) {
      zbsString keyword;
      if (record.GetFirstListText(k, keyword) == 0) found = StringOf(keyword).find(word) != std::string::npos;
    }
    if (!found) {
      matches = false;
      break;
    }
  }
  if (matches) {
    // Reported when the item or one of its ancestor items carries the
    // report flag.
    bool report = zin::HasReportFlag(record);
    std::string parentName = zin::ParentItemName(record);
    for (int steps = 0; !report && !parentName.empty() && steps < kMaxDepth && *status == 0; ++steps) {
      zfdInterviewItemRecord parent;
      if (reader->BindByName(status, parentName.c_str(), parent) == 0) break;
      report = zin::HasReportFlag(parent);
      // The next name is copied out before the parent record is released, since the climb goes on
      // with it.
      parentName = zin::ParentItemName(parent);
      ReleaseItem(status, reader, parent);
    }
    if (report && *status == 0) {
      zfdInterviewItemRecord context;
      const std::string contextName = zin::ParentItemName(record);
      const bool bound = !contextName.empty() && reader->BindByName(status, contextName.c_str(), context) != 0;
      AddSearchHit(status, hits, this, title, bound ? &context : nullptr);
      // The context record stays bound until the hit is made, because AddSearchHit composes the
      // context text from it.
      if (bound) ReleaseItem(status, reader, context);
    }
  }
  // The children are searched whether or not this item matched or was reported.
  const std::uint16_t count = zin::ChildNameCount(record);
  for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
    zfdInterviewItemRecord child;
    const std::string name = zin::ChildName(status, record, i);
    if (*status != 0 || reader->BindByName(status, name.c_str(), child) == 0) continue;
    SearchItem(status, words, hits, child, depth + 1);
    ReleaseItem(status, reader, child);
  }
}

void zinInterviewNode::AddSearchHit(zbsStatus* status, zbsPtrArray* hits, ztfTreeNode* node, const std::string& name,
                                    const zfdInterviewItemRecord* context) {
  if (*status != 0 || hits == nullptr || node == nullptr) return;
  // Whether `up` is the node or one of its ancestors.
  auto isSelfOrAncestor = [](const ztfTreeNode* up, const ztfTreeNode* of) {
    for (const ztfTreeNode* at = of; at != nullptr; at = at->GetParent())
      if (at == up) return true;
    return false;
  };
  const ztfTreeNode* lastShared = nullptr;
  bool anyEarlier = false;
  for (std::uint16_t i = 0; i < hits->GetCount(); ++i) {
    auto* earlier = static_cast<ztfSearchHit*>(static_cast<zbsObject*>(hits->GetAt(i)));
    const char* earlierName = earlier->GetName().GetText() != nullptr ? earlier->GetName().GetText() : "";
    // Names are compared without regard to case; hits with another name are left as they are.
    if (LowerText(earlierName) != LowerText(name)) continue;
    anyEarlier = true;
    auto* h = dynamic_cast<ztfTreeNode*>(earlier->GetNode() != nullptr ? earlier->GetNode() : earlier->GetContextNode());
    const ztfTreeNode* shared = nullptr;
    // The climb goes on after a match, so what remains is the highest common ancestor at level 1
    // or above.
    for (const ztfTreeNode* at = h; at != nullptr; at = at->GetParent())
      if (at->GetLevel() >= 1 && isSelfOrAncestor(at, node)) shared = at;
    const ztfTreeNode* hParent = h != nullptr ? h->GetParent() : nullptr;
    // The earlier hit is relabelled only if its parent does not also lie above the new node; with
    // a common parent the added text would not separate the two.
    if (shared != nullptr && hParent != nullptr && hParent->GetLevel() >= 1 && !isSelfOrAncestor(hParent, node)) {
      std::string text = StringOf(shared->GetNameText()) + " \\ " + StringOf(hParent->GetNameText());
      zbsString context;
      *status = context.SetText(text.c_str());
      if (*status != 0) return;
      earlier->SetContextText(context);
      lastShared = shared;
    } else {
      // The last hit of the same name decides: one without a usable common ancestor cancels what
      // an earlier one had set.
      lastShared = nullptr;
    }
  }
  std::string contextText;
  const zbsStatus grown = zbs::Try([&] {
    // The new hit's context is, in this order, the common ancestor's name, the title of the
    // enclosing item record, or the name of the parent node.
    if (anyEarlier && lastShared != nullptr) {
      contextText = StringOf(lastShared->GetNameText());
    } else if (context != nullptr) {
      ComposeTitle(status, *context, &contextText);
    } else if (const ztfTreeNode* parent = node->GetParent()) {
      contextText = StringOf(parent->GetNameText());
    }
  });
  if (grown != zbs::kOk) *status = grown;
  if (*status != 0) return;
  zbsString hitName;
  zbsString hitContext;
  *status = hitName.SetText(name.c_str());
  if (*status == 0) *status = hitContext.SetText(contextText.c_str());
  if (*status != 0) return;
  // A hit found through a record has no node of its own, so it carries null there and the
  // searching node as its context. Later calls rely on this when they fall back to the context
  // node.
  auto hit = context != nullptr ? zbs::New<ztfSearchHit>(status, hitName, hitContext, nullptr, node)
                                : zbs::New<ztfSearchHit>(status, hitName, hitContext, node, this);
  if (*status != 0) return;
  *status = hits->Add(static_cast<zbsObject*>(hit.get()));
  if (*status == 0) (void)hit.release();  // the list owns it now
}
