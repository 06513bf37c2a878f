/*
 * Keeps the interview tree and its nodes in step with the forms they show. One listener serves a
 * single node: it registers with the forms the node depends on and answers their events by
 * adjusting form counts, title, position or form list. The other serves a whole tree and adds or
 * removes nodes as forms and table rows come and go. Both remember what they attached to, so that
 * their destructors can detach it, and both ignore events from a quiet form set.
 */
#include "interview/zinChangeListeners.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <new>

#include "calc/zCalcRuleReferences.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdInterviewItemRecord.h"
#include "foundation/alloc.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItemReader.h"
#include "interview/zinNodeLocator.h"
#include "interview/zouOutline.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// Form sets of this class hear nothing of the interview.
constexpr std::uint16_t kQuietFormSetClass = 317;

// Null for an event without a form, or with a node that is no ztfFormBase; both listeners treat
// that as nothing to do.
ztfFormBase* EventForm(ztfChangeEvent* event) {
  ztfFormNode* node = event->GetForm();
  return node != nullptr ? dynamic_cast<ztfFormBase*>(node) : nullptr;
}

bool IsQuiet(ztfFormBase* form) {
  return form != nullptr && form->GetFormSet() != nullptr && form->GetFormSet()->GetTypeId() == kQuietFormSetClass;
}

std::string Upper(const char* text) {
  std::string out = text != nullptr ? text : "";
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// zinNodeChangeListener

zinNodeChangeListener::zinNodeChangeListener(zbsStatus* status, zinInterviewNode* node) : m_node(node) {
  if (*status != 0 || node == nullptr) return;
  // The node's own forms are watched for stored fields, which can change whether the node has
  // data.
  for (std::uint16_t i = 0; i < node->GetFormListCount() && *status == 0; ++i)
    *status = RegisterForm(node->GetFormAt(i), ztfEventKind::kFieldStored);
  const std::uint16_t levels = *status == 0 ? node->GetCopyPathLength(status) : 0;
  for (std::uint16_t level = 0; level < levels && *status == 0; ++level) {
    std::unique_ptr<zinNodePosition> position = node->MakeAncestorPosition(status, level);
    if (*status != 0 || !position) break;
    // A failed lookup is kept out of *status: that level is skipped and the remaining levels are
    // still registered.
    zbsStatus lookup = 0;
    ztfForm* form = position->GetReference() != nullptr ? position->ResolveForm(&lookup) : nullptr;
    if (form == nullptr) continue;
    // A position with a number depends on a table row, so row names and row deletions matter. One
    // without a number depends on a form copy, so the copy's name and number matter.
    if (position->GetNumber() != 0) {
      *status = RegisterForm(form, ztfEventKind::kRowNameChanged);
      if (*status == 0) *status = RegisterForm(form, ztfEventKind::kRowsDeleting);
    } else {
      *status = RegisterForm(form, ztfEventKind::kCopyNameChanged);
      if (*status == 0) *status = RegisterForm(form, ztfEventKind::kCopyNumberSet);
    }
  }
  // The form set is watched only while some form is missing; OnFormAdded ends this once the last
  // missing key is gone.
  if (*status == 0 && !node->GetMissingFormKeys().empty() && node->GetFormSet() != nullptr)
    *status = Register(node->GetFormSet(), ztfEventKind::kFormAdded);
}

zinNodeChangeListener::~zinNodeChangeListener() {
  while (!m_registrations.empty()) {
    // Copied, not referenced, because Unregister erases the very element it came from.
    const Registration last = m_registrations.back();
    Unregister(last.owner, last.kind);
  }
}

bool zinNodeChangeListener::IsRegistered(const ztfHubOwner* owner, std::uint16_t kind) const {
  return std::any_of(m_registrations.begin(), m_registrations.end(),
                     [&](const Registration& r) { return r.owner == owner && r.kind == kind; });
}

zbsStatus zinNodeChangeListener::Register(ztfHubOwner* owner, std::uint16_t kind) {
  // A null owner or a repeated request counts as success. Keeping each pair of owner and kind once
  // lets Unregister stop at the first match.
  if (owner == nullptr || IsRegistered(owner, kind)) return 0;
  // Room is made before attaching, so that push_back cannot run out of memory afterwards and leave
  // the owner with a listener that no record would ever detach.
  const zbsStatus grown = zbs::Try([&] { m_registrations.reserve(m_registrations.size() + 1); });
  if (grown != zbs::kOk) return grown;
  const zbsStatus status = owner->AddListener(kind, this);
  if (status == 0) m_registrations.push_back({owner, kind});
  return status;
}

void zinNodeChangeListener::Unregister(ztfHubOwner* owner, std::uint16_t kind) {
  for (std::size_t i = 0; i < m_registrations.size(); ++i) {
    if (m_registrations[i].owner != owner || m_registrations[i].kind != kind) continue;
    // Registered by this listener, so attached: removing cannot fail.
    (void)owner->RemoveListener(kind, this);
    m_registrations.erase(m_registrations.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void zinNodeChangeListener::UnregisterAll(ztfHubOwner* owner) {
  // Walks backwards because Unregister erases entries. With owners A, B, A and a call for A, index
  // 2 goes first and index 0 is still the right place for the other one.
  for (std::size_t i = m_registrations.size(); i-- > 0;)
    if (m_registrations[i].owner == owner) Unregister(owner, m_registrations[i].kind);
}

zbsStatus zinNodeChangeListener::RegisterForm(ztfFormBase* form, std::uint16_t kind) {
  if (form == nullptr) return 0;
  zbsStatus status = Register(form, kind);
  // Each watched form is also watched for its removal, so that OnFormRemoving can drop its
  // registrations. Without this the destructor would call RemoveListener on a form that may be
  // gone.
  if (status == 0) status = Register(form, ztfEventKind::kFormRemoving);
  return status;
}

zbsStatus zinNodeChangeListener::OnEvent(ztfChangeEvent* event) {
  if (event == nullptr || m_node == nullptr) return 0;
  ztfFormBase* form = EventForm(event);
  if (form == nullptr || IsQuiet(form)) return 0;
  zbsStatus status = 0;
  switch (event->GetKind()) {
    case ztfEventKind::kFieldStored: {
      if (!IsRegistered(form, ztfEventKind::kFieldStored)) return 0;
      auto* stored = static_cast<ztfFieldStoredEvent*>(event);
      // Replacing one value by another changes no count; the event matters only when the field's
      // presence changed.
      if (stored->GetPresenceChanged() == 0) return 0;
      // Gives AdjustFormCount its direction. A stored event without an entry counts as not in use.
      const bool inUse = stored->GetEntry() != nullptr && (stored->GetEntry()->GetFlags() & 1) != 0;
      if (m_node->EvaluateItem(&status, form, event->GetFieldNumber(), event->GetRow()) == 0) return status;
      const bool before = m_node->HasData(false);
      m_node->AdjustFormCount(form, inUse);
      // The open state is refreshed only when HasData changed its answer, not for every adjusted
      // count.
      if (m_node->HasData(false) != before) m_node->RefreshOpenState(&status, true, false);
      return status;
    }
    case ztfEventKind::kCopyNameChanged:
    case ztfEventKind::kRowNameChanged: {
      if (!IsRegistered(form, event->GetKind())) return 0;
      zinInterviewTree* tree = m_node->GetTree();
      if (tree == nullptr || tree->GetReader() == nullptr) return 0;
      zfdInterviewItemRecord item;
      if (tree->GetReader()->BindByName(&status, m_node->GetItemName().c_str(), item) == 0) return status;
      std::string title;
      m_node->ComposeTitle(&status, item, &title);
      zbsString name;
      if (status == 0) status = name.SetText(title.c_str());
      m_node->SetName(&status, name);
      // The bound record is released even when composing or setting the name failed. Its own
      // status keeps the release from hiding that earlier failure.
      zbsStatus released = 0;
      tree->GetReader()->Release(&released, item);
      return status != 0 ? status : released;
    }
    case ztfEventKind::kCopyNumberSet: {
      if (!IsRegistered(form, ztfEventKind::kCopyNumberSet)) return 0;
      ztfFormReference* own = m_node->GetPositionReference();
      if (own == nullptr) return 0;
      // The new reference is built beside the old one and handed over only when complete, so a
      // failure halfway leaves the node's position as it was.
      std::unique_ptr<ztfFormReference> reference = zbs::New<ztfFormReference>(&status, &status, m_node->GetFormSet());
      if (status != 0) return status;
      const zbsId8 changed = form->GetNameKey();
      for (std::uint16_t c = 0; c < own->GetComponentCount() && status == 0; ++c) {
        zbsId8 key;
        std::uint16_t copy = 0;
        status = own->GetComponent(c, &key, &copy);
        // Every component is copied, and only the one with the changed form's key takes the new
        // number: (A,1), (B,2) becomes (A,1), (B,3) when B is renumbered to 3.
        if (status == 0) status = reference->AppendForm(key, key == changed ? form->GetCopyNumber() : copy);
      }
      if (status == 0) m_node->SetPositionForm(&status, std::move(reference));
      return status;
    }
    case ztfEventKind::kFormAdded:
      if (!IsRegistered(m_node->GetFormSet(), ztfEventKind::kFormAdded)) return 0;
      return OnFormAdded(form);
    case ztfEventKind::kFormRemoving:
      return OnFormRemoving(form);
    case ztfEventKind::kRowsDeleting:
      if (!IsRegistered(form, ztfEventKind::kRowsDeleting)) return 0;
      return OnRowsDeleting(event);
    default:
      return 0;
  }
}

zbsStatus zinNodeChangeListener::OnFormAdded(ztfFormBase* form) {
  std::vector<zbsId8>& missing = m_node->MissingFormKeys();
  const zbsId8 key = form->GetNameKey();
  const auto it = std::find(missing.begin(), missing.end(), key);
  // Forms whose key the node does not miss are of no interest, which also spares the collecting
  // below.
  if (it == missing.end()) return 0;
  zbsStatus status = 0;
  // Only a form that belongs to the topic's copies joins it, as when the
  // node collected its forms.
  zCalcReferenceList related;
  CollectForms(&status, m_node->GetFormSet(), m_node->GetPositionForm(&status), key, &related);
  bool belongs = false;
  for (auto& reference : related) {
    // A reference that does not resolve simply fails to match. Once a match is found, the
    // remaining references are no longer resolved.
    zbsStatus lookup = 0;
    belongs = belongs || static_cast<ztfFormBase*>(reference->Resolve(&lookup)) == form;
  }
  ztfForm* added = ztfForm::AsForm(form);
  if (status != 0 || !belongs || added == nullptr) return status;
  // A form the node already holds is not added twice, but its key may still leave the missing list
  // below.
  if (m_node->FindForm(form) < 0) {
    status = m_node->AddForm(added, 0);
    if (status == 0) status = RegisterForm(form, ztfEventKind::kFieldStored);
    if (status != 0) return status;
  }
  const std::string name = Upper(m_node->GetPositionReference() != nullptr ? m_node->GetPositionReference()->GetText() : "");
  ztfFormSetBase* formSet = m_node->GetFormSet();
  // The key is dropped only when the comparison answers 0. Otherwise it stays missing, so a later
  // form with the same key is considered too.
  if (CompareNameAndPrefix(formSet != nullptr ? formSet->GetFormDefinition() : nullptr, key, name.c_str()) == 0) {
    missing.erase(std::find(missing.begin(), missing.end(), key));
    if (missing.empty()) Unregister(formSet, ztfEventKind::kFormAdded);
  }
  return 0;
}

zbsStatus zinNodeChangeListener::OnFormRemoving(ztfFormBase* form) {
  const bool known = std::any_of(m_registrations.begin(), m_registrations.end(),
                                 [&](const Registration& r) { return r.owner == static_cast<ztfHubOwner*>(form); });
  if (!known) return 0;
  // Done before the form is looked up in the node, because forms of the copy path are watched
  // without having to be in the node's form list.
  UnregisterAll(form);
  const int at = m_node->FindForm(form);
  if (at < 0) return 0;
  zbsStatus status = 0;
  // Taken before the form is removed, since the comparison at the end needs the earlier answer.
  const bool before = m_node->HasData(false);
  m_node->RemoveFormAt(static_cast<std::uint16_t>(at));
  std::vector<zbsId8>& missing = m_node->MissingFormKeys();
  const zbsId8 key = form->GetNameKey();
  // The key becomes missing again, so that the form can rejoin the node when it is added later.
  if (std::find(missing.begin(), missing.end(), key) == missing.end()) {
    const zbsStatus grown = zbs::Try([&] { missing.push_back(key); });
    if (grown != zbs::kOk) return grown;
    // A size of 1 means the list was empty before, so the form set was not being watched for added
    // forms.
    if (missing.size() == 1) status = Register(m_node->GetFormSet(), ztfEventKind::kFormAdded);
  }
  if (status == 0 && m_node->HasData(false) != before) m_node->RefreshOpenState(&status, true, false);
  return status;
}

zbsStatus zinNodeChangeListener::OnRowsDeleting(ztfChangeEvent* event) {
  auto* rows = static_cast<ztfRowsDeletingEvent*>(event);
  ztfForm* form = ztfForm::AsForm(EventForm(event));
  zinInterviewTree* tree = m_node->GetTree();
  if (form == nullptr || tree == nullptr || tree->GetOutline() == nullptr) return 0;
  zbsId8 tableKey;
  form->GetTableKey(event->GetTableIndex(), &tableKey);
  if (tableKey.IsBlank()) return 0;
  zouOutline* outline = tree->GetOutline();
  // What may move here is the outline's current node, not the node this listener serves.
  zinInterviewNode* current = zinInterviewNode::From(outline->GetCurrentNode());
  if (current == nullptr || current->GetTree() != tree) return 0;
  zbsStatus status = 0;
  if (current->GetPositionForm(&status) != form || status != 0) return status;
  bool holds = false;
  // The current node is affected only if the table losing rows is among its position keys; being
  // on the same form is not enough.
  for (std::uint16_t k = 0; k < current->GetPositionKeyCount() && !holds; ++k)
    holds = current->GetPositionKey(k) == tableKey;
  const std::uint16_t c = current->GetCopyCount();
  const std::uint16_t r1 = rows->GetFirstDeletedRow();
  const std::uint16_t r2 = rows->GetFirstRowAfter();
  if (!holds || r1 >= c) return 0;
  zinNodeLocator locator;
  locator.SetName(current->GetItemName());
  ztfCopyPath path;
  current->BuildCopyPath(&status, &path);
  for (std::uint16_t i = 0; i < path.GetCount() && status == 0; ++i) status = locator.SetCopyAt(i, path.GetAt(i));
  // An empty path has no last part to change, and the count minus 1 below would wrap around.
  if (status != 0 || path.GetCount() == 0) return status;
  // The copy number drops by the number of deleted rows. When rows 3 and 4 go, r1 is 3 and r2 is
  // 5, so copy 7 becomes 7 + 3 - 5 = 5. The sum is signed and 32 bits wide so that a result
  // outside the 16-bit range is noticed and not wrapped.
  const std::int32_t moved = std::int32_t{c} + r1 - r2;
  if (moved < 0 || moved > 0xFFFF) return 0;
  // Only the last part of the path changes; the outer copies stay as they are.
  status = locator.SetCopyAt(static_cast<std::uint16_t>(path.GetCount() - 1), static_cast<std::uint16_t>(moved));
  zinInterviewNode* target = status == 0 ? tree->FindNodeByNameAndPath(&status, locator) : nullptr;
  // When the tree has no node at the new place, the current node is left alone.
  if (status == 0 && target != nullptr) outline->SetCurrentNode(&status, target);
  return status;
}

// ---------------------------------------------------------------------------
// zinFormSetListener

zinFormSetListener::zinFormSetListener(zbsStatus* status, zinInterviewTree* tree) : m_tree(tree) {
  // Without a tree or form set nothing is attached, and m_kinds stays empty for the destructor.
  if (*status != 0 || tree == nullptr || tree->GetFormSet() == nullptr) return;
  static constexpr std::uint16_t kKinds[] = {ztfEventKind::kFormAdded, ztfEventKind::kFormRemoving,
                                             ztfEventKind::kRowUsed, ztfEventKind::kRowUnused};
  // Room for every kind first: a kind attached is always one the destructor
  // can find and take off again.
  zbs::Try(status, [&] { m_kinds.reserve(std::size(kKinds)); });
  if (*status != 0) return;
  for (std::uint16_t kind : kKinds) {
    *status = tree->GetFormSet()->AddListener(kind, this);
    // Kinds attached before a failure stay recorded, so the destructor still takes them off.
    if (*status != 0) break;
    m_kinds.push_back(kind);
  }
}

zinFormSetListener::~zinFormSetListener() {
  // The tree and its form set must outlive this listener, as both are used here to detach it.
  for (std::uint16_t kind : m_kinds) {
    // Attached by this listener, so removing cannot fail.
    (void)m_tree->GetFormSet()->RemoveListener(kind, this);
  }
}

zbsStatus zinFormSetListener::OnEvent(ztfChangeEvent* event) {
  if (event == nullptr || m_tree == nullptr) return 0;
  ztfFormBase* base = EventForm(event);
  // A form of another form set has no place in this tree.
  if (base == nullptr || IsQuiet(base) || base->GetFormSet() != m_tree->GetFormSet()) return 0;
  ztfForm* form = ztfForm::AsForm(base);
  if (form == nullptr) return 0;
  zbsStatus status = 0;
  switch (event->GetKind()) {
    // Table 0 and row 0 stand for the form itself; the row events pass a real table index and row.
    case ztfEventKind::kFormAdded: m_tree->AddNodes(&status, form, 0, 0); break;
    case ztfEventKind::kRowUsed: m_tree->AddNodes(&status, form, event->GetTableIndex(), event->GetRow()); break;
    case ztfEventKind::kRowUnused: m_tree->RemoveNodes(&status, form, event->GetTableIndex(), event->GetRow()); break;
    case ztfEventKind::kFormRemoving: {
      // The form's own nodes go first, then those of its tables, which are found by table key.
      m_tree->RemoveNodes(&status, form, 0, 0);
      zfdFormDef* definition = form->GetDefinition();
      if (status != 0 || definition == nullptr) break;
      status = definition->Lock();
      if (status != 0) break;
      const std::uint16_t tables = definition->GetTableDirectory().GetCount();
      // The definition stays locked while its table keys are read.
      for (std::uint16_t t = 1; t <= tables && status == 0; ++t) {
        zbsId8 key;
        form->GetTableKey(t, &key);
        // Tables are numbered from 1, and one with a blank key is passed over.
        if (!key.IsBlank()) m_tree->RemoveTableNodes(&status, form, key);
      }
      // Unlocked even when removing nodes failed, to balance the Lock above; the first failure is
      // the one returned.
      const zbsStatus unlocked = definition->Unlock();
      if (status == 0) status = unlocked;
      break;
    }
    default: break;
  }
  return status;
}
