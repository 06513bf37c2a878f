/*
 * Routes change events through a chain of hubs, each with one listener list per kind, created when
 * first needed. AddListener files a listener here and, where CheckKind asks for it, again at the
 * parent under a wider kind; RemoveListener retraces those steps. Post runs the matching lists of
 * this hub and then passes the event to the parent's Post. A list counts the uses of each
 * listener, and while Dispatch is running it holds back insertions and erasures until the
 * outermost delivery reaches Flush.
 */
#include "returnmodel/base/ztfEventHub.h"

#include <algorithm>
#include <new>

#include "foundation/alloc.h"

// ---------------------------------------------------------------------------
// Owner wrappers.

zbsStatus ztfHubOwner::AddListener(std::uint16_t kind, ztfEventListener* listener) {
  // The hub is used unchecked, so the owner must already have one when a listener is added or
  // removed or an event is posted.
  return GetEventHub()->AddListener(listener, kind);
}

zbsStatus ztfHubOwner::RemoveListener(std::uint16_t kind, ztfEventListener* listener) {
  return GetEventHub()->RemoveListener(listener, kind);
}

zbsStatus ztfHubOwner::PostEvent(ztfChangeEvent* event) { return GetEventHub()->Post(event); }

// ---------------------------------------------------------------------------
// Event records.

ztfChangeEvent::ztfChangeEvent(ztfEventListener* source, ztfReturnNode* ret) {
  m_location.source = source;
  m_location.ret = ret;
  if (ret) m_location.engine = ret->GetEngineNode();
}

// Each constructor hands the next wider node to the one before it, so a form event fills in form
// set, return and engine in turn. A null node leaves the wider members null too.
ztfChangeEvent::ztfChangeEvent(ztfEventListener* source, ztfFormSetNode* formSet)
    : ztfChangeEvent(source, formSet ? formSet->GetReturnNode() : nullptr) {
  m_location.formSet = formSet;
}

ztfChangeEvent::ztfChangeEvent(ztfEventListener* source, ztfFormNode* form)
    : ztfChangeEvent(source, form ? form->GetFormSetNode() : nullptr) {
  m_location.form = form;
}

ztfChangeEvent::ztfChangeEvent(ztfEventListener* source, ztfFormNode* form, std::uint16_t a,
                               std::uint16_t c)
    : ztfChangeEvent(source, form) {
  m_location.first = a;
  m_location.third = c;
}

ztfChangeEvent::ztfChangeEvent(ztfEventListener* source, ztfFormNode* form, std::uint16_t a,
                               std::uint16_t b, std::uint16_t c)
    : ztfChangeEvent(source, form) {
  m_location.first = a;
  m_location.second = b;
  m_location.third = c;
}

// ---------------------------------------------------------------------------
// Listener lists.

namespace {
bool EntryBefore(const ztfListenerEntry& e, const ztfEventListener* listener) {
  // std::less gives a total order even for pointers to unrelated objects, which the built-in <
  // does not promise; the binary search depends on it.
  return std::less<const ztfEventListener*>()(e.listener, listener);
}
}  // namespace

ztfListenerList::Entries::iterator ztfListenerList::LowerBound(Entries& entries,
                                                               const ztfEventListener* listener) {
  return std::lower_bound(entries.begin(), entries.end(), listener, EntryBefore);
}

zbsStatus ztfListenerList::InsertSorted(Entries& entries, ztfEventListener* listener,
                                        std::uint16_t count) {
  if (zbs::Try([&] { entries.insert(LowerBound(entries, listener), ztfListenerEntry{count, listener}); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

zbsStatus ztfListenerList::Add(ztfEventListener* listener) {
  // An entry whose count fell to 0 during a delivery counts as absent: it
  // goes when the delivery ends, and a new entry waits to be merged then, so
  // the listener does not hear the event being delivered.
  auto it = LowerBound(m_entries, listener);
  if (it != m_entries.end() && it->listener == listener && it->useCount > 0) {
    // One more use would wrap the count to 0, which means absent.
    if (it->useCount == UINT16_MAX) return zbs::kCapacity;
    ++it->useCount;
    return 0;
  }
  if (m_depth == 0) return InsertSorted(m_entries, listener, 1);

  auto pit = LowerBound(m_pending, listener);
  if (pit != m_pending.end() && pit->listener == listener) {
    if (pit->useCount == UINT16_MAX) return zbs::kCapacity;
    ++pit->useCount;
    return 0;
  }
  return InsertSorted(m_pending, listener, 1);
}

zbsStatus ztfListenerList::Remove(ztfEventListener* listener) {
  auto it = LowerBound(m_entries, listener);
  if (it != m_entries.end() && it->listener == listener && it->useCount > 0) {
    if (--it->useCount > 0) return 0;
    // Erasing now would shift the entries under the indexes Dispatch is walking. The entry stays
    // with a count of 0, which Dispatch skips, until Flush drops it.
    if (m_depth != 0) {
      m_removalsPending = true;
    } else {
      m_entries.erase(it);
    }
    return 0;
  }
  // An addition still waiting from this delivery can be undone at once, because Dispatch never
  // walks m_pending.
  if (m_depth != 0) {
    auto pit = LowerBound(m_pending, listener);
    if (pit != m_pending.end() && pit->listener == listener) {
      if (--pit->useCount == 0) m_pending.erase(pit);
      return 0;
    }
  }
  return ztf::kNotListening;
}

zbsStatus ztfListenerList::Dispatch(ztfChangeEvent* event) {
  // The depth passes 1 when a listener posts an event that comes back to this same list.
  ++m_depth;
  // Entries are neither added nor erased while a delivery is in progress, so
  // the count taken here and the indexes stay valid.
  const std::size_t n = m_entries.size();
  zbsStatus listenerStatus = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ztfListenerEntry& entry = m_entries[i];
    // The count is read afresh for each entry, so a listener removed by an earlier one in this
    // delivery is no longer called.
    if (entry.useCount == 0 || entry.listener == event->GetSource()) continue;
    zbsStatus st = entry.listener->OnEvent(event);
    if (st != 0) listenerStatus = st;
  }
  zbsStatus flushStatus = 0;
  // Only the outermost delivery may flush; an inner one would move entries under the loops still
  // running around it. The depth drops after the flush.
  if (m_depth == 1) flushStatus = Flush();
  --m_depth;
  return listenerStatus != 0 ? listenerStatus : flushStatus;
}

zbsStatus ztfListenerList::Flush() {
  // Dropping comes before merging. A listener with count 1 that is removed and added again during
  // a delivery has an entry with 0 here and one with 1 in m_pending; this order leaves a single
  // entry with 1.
  if (m_removalsPending) {
    std::erase_if(m_entries, [](const ztfListenerEntry& e) { return e.useCount == 0; });
    m_removalsPending = false;
  }
  zbsStatus st = 0;
  for (const ztfListenerEntry& e : m_pending) {
    if (st == 0) st = InsertSorted(m_entries, e.listener, e.useCount);
  }
  m_pending.clear();
  m_pending.shrink_to_fit();
  return st;
}

std::size_t ztfListenerList::GetListenerCount() const {
  auto live = [](const ztfListenerEntry& e) { return e.useCount > 0; };
  return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), live) +
                                  std::count_if(m_pending.begin(), m_pending.end(), live));
}

std::uint16_t ztfListenerList::GetUseCount(const ztfEventListener* listener) const {
  std::uint16_t n = 0;
  for (const Entries* list : {&m_entries, &m_pending}) {
    for (const ztfListenerEntry& e : *list) {
      // A listener can stand in both lists, but then its entry in m_entries has count 0, so the
      // sum is its live count.
      if (e.listener == listener) n = static_cast<std::uint16_t>(n + e.useCount);
    }
  }
  return n;
}

// ---------------------------------------------------------------------------
// Hubs.

ztfEventHub::ztfEventHub(zbsStatus* /*status*/, ztfEventHub* parent, std::uint16_t level)
    : m_parent(parent), m_level(level) {}

ztfEventHub::~ztfEventHub() = default;

ztfListenerList* ztfEventHub::GetList(std::uint16_t kind) const {
  // The range check must come before the subtraction that forms the index: kind 10 uses slot 0 and
  // kind 35 slot 25.
  if (kind < ztfEventKind::kFirst || kind > ztfEventKind::kLast) return nullptr;
  return m_lists[kind - ztfEventKind::kFirst].get();
}

zbsStatus ztfEventHub::CheckKind(std::uint16_t kind, bool* forward, std::uint16_t* upperKind) const {
  *forward = false;
  *upperKind = ztfEventKind::kAll;
  // Example: a listener for kind 24 at a form is repeated at the form set as kind 14, and from
  // there at the return as kind 12. The return level takes the default branch, forwards nothing
  // and so ends the climb.
  switch (m_level) {
    case ztfHubLevel::kForm:
      if (kind >= ztfEventKind::kReturnCreated && kind <= ztfEventKind::kFormSetDestroyed) {
        return ztf::kKindNotAtLevel;
      }
      *upperKind = ztfEventKind::kFormSetDestroyed;
      switch (kind) {
        case ztfEventKind::kFormRemoving:
        case ztfEventKind::kCopyNumberSet:
        case ztfEventKind::kCopyNameChanged:
        case ztfEventKind::kRowUnused:
        case ztfEventKind::kRowNameChanged:
        case ztfEventKind::kFieldStored:
        case ztfEventKind::kOverrideCleared:
          *forward = true;
          break;
        default:
          break;
      }
      return 0;
    case ztfHubLevel::kFormSet:
      if (kind == ztfEventKind::kReturnCreated || kind == ztfEventKind::kReturnDestroyed) {
        return ztf::kKindNotAtLevel;
      }
      *upperKind = ztfEventKind::kReturnDestroyed;
      *forward = kind == ztfEventKind::kFormSetDestroyed;
      return 0;
    default:
      return 0;
  }
}

zbsStatus ztfEventHub::AddListener(ztfEventListener* listener, std::uint16_t kind) {
  bool forward = false;
  std::uint16_t upper = 0;
  zbsStatus st = CheckKind(kind, &forward, &upper);
  if (st != 0) return st;
  // CheckKind lets numbers outside 10 to 35 through, so they are stopped here before they index
  // m_lists.
  if (kind < ztfEventKind::kFirst || kind > ztfEventKind::kLast) return zbs::kRange;
  std::unique_ptr<ztfListenerList>& slot = m_lists[kind - ztfEventKind::kFirst];
  // Once made, a list stays until the hub is destroyed, even when its last listener has gone.
  if (!slot) {
    slot = zbs::New<ztfListenerList>(nullptr);
    if (!slot) return zbs::kNoMemory;
  }
  st = slot->Add(listener);
  if (st != 0) return st;
  // Repeated attachments add up at the parent: kinds 24 and 25 at one form give the listener a use
  // count of 2 for kind 14 at the form set, so each removal must be matched to its own addition.
  if (forward && m_parent) {
    st = m_parent->AddListener(listener, upper);
    // A listener the parent could not take is not left half attached: the
    // caller, told of the failure, will not remove it again.
    if (st != 0) (void)slot->Remove(listener);
  }
  return st;
}

zbsStatus ztfEventHub::RemoveListener(ztfEventListener* listener, std::uint16_t kind) {
  bool forward = false;
  std::uint16_t upper = 0;
  zbsStatus st = CheckKind(kind, &forward, &upper);
  if (st != 0) return st;
  ztfListenerList* list = GetList(kind);
  if (!list) return ztf::kNotListening;
  // The local list is asked first. If the listener is not attached here, the parent is left alone
  // and keeps the uses that other kinds have put there.
  st = list->Remove(listener);
  if (st != 0) return st;
  if (forward && m_parent) st = m_parent->RemoveListener(listener, upper);
  return st;
}

zbsStatus ztfEventHub::Deliver(std::uint16_t kind, ztfChangeEvent* event) {
  ztfListenerList* list = GetList(kind);
  return list ? list->Dispatch(event) : 0;
}

zbsStatus ztfEventHub::Post(ztfChangeEvent* event) {
  using namespace ztfEventKind;
  const std::uint16_t k = event->GetKind();
  // A stored field (24) posted at a form reaches list 24 there, then lists 24 and 10 at each hub
  // above. It does not reach list 14 or 12, so the forwarded attachments do not make a listener
  // hear it again.
  zbsStatus st = Deliver(k, event);
  // The wider kinds hear every event of the kinds they hold.
  if (st == 0 && k == kReturnDestroyed) st = Deliver(kFormSetDestroyed, event);
  if (st == 0 && (k == kReturnDestroyed || k == kFormSetDestroyed)) {
    st = Deliver(kFormRemoving, event);
  }
  // A return-wide event (12) runs lists 12, 14 and 16, then the five below, then 10. A listener
  // attached at this hub for two of these kinds is called once for each.
  if (k == kReturnDestroyed || k == kFormSetDestroyed || k == kFormRemoving) {
    for (std::uint16_t inner : {kCopyNumberSet, kCopyNameChanged, kRowUnused, kFieldStored,
                                kOverrideCleared}) {
      if (st != 0) break;
      st = Deliver(inner, event);
    }
  }
  // An event of kind 10 has already been delivered to this list by the first step; the test keeps
  // it from being heard twice.
  if (st == 0 && k != kAll) st = Deliver(kAll, event);
  if (st == 0 && m_parent) st = m_parent->Post(event);
  return st;
}
