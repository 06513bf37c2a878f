// Change events and the hubs that deliver them.
//
// The engine, every return, form set and form own one event hub; the hubs
// form a chain from each form through its form set and return up to the
// engine. An event posted at a hub is heard there by the listeners of its
// kind, then by those of the wider kinds it belongs to, then by the listeners
// of every event (kind 10), and then travels to the parent hub, where the
// same happens. The first listener status other than 0 stops the travel and
// goes back to the poster.
//
// Kinds nest: 12 (return-wide) holds 14 (form-set-wide), which holds 16
// (form-wide), which holds 17, 18, 20, 24 and 25; 10 holds every kind. A
// listener attached at a form's hub for a form-wide kind is also attached at
// the form set's hub for kind 14, and from there at the return's hub for
// kind 12, so it hears the wider events posted above it.
//
// Hubs and listener lists never own listeners; a listener removes itself,
// with the kind it was added for, before it is destroyed. A listener may add
// or remove listeners of the list that is delivering to it; such changes take
// effect when the outermost delivery of that list has ended.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/base/status.h"
#include "returnmodel/base/ztfModelNode.h"

class ztfField;

// Event kinds.
namespace ztfEventKind {
inline constexpr std::uint16_t kAll = 10;                // listener kind for every event
inline constexpr std::uint16_t kReturnCreated = 11;
inline constexpr std::uint16_t kReturnDestroyed = 12;    // also: every return-wide event
inline constexpr std::uint16_t kFormSetCreated = 13;
inline constexpr std::uint16_t kFormSetDestroyed = 14;   // also: every form-set-wide event
inline constexpr std::uint16_t kFormAdded = 15;
inline constexpr std::uint16_t kFormRemoving = 16;       // also: every form-wide event
inline constexpr std::uint16_t kCopyNumberSet = 17;
inline constexpr std::uint16_t kCopyNameChanged = 18;
inline constexpr std::uint16_t kRowUsed = 19;
inline constexpr std::uint16_t kRowUnused = 20;
inline constexpr std::uint16_t kRowNameChanged = 21;
inline constexpr std::uint16_t kRowsDeleting = 22;
inline constexpr std::uint16_t kRowsDeleted = 23;
inline constexpr std::uint16_t kFieldStored = 24;
inline constexpr std::uint16_t kOverrideCleared = 25;
inline constexpr std::uint16_t kFormSetLoading = 26;
inline constexpr std::uint16_t kFormSetLoaded = 27;
inline constexpr std::uint16_t kReturnSaving = 28;
inline constexpr std::uint16_t kReturnSaved = 29;
inline constexpr std::uint16_t kFormsLoading = 30;
inline constexpr std::uint16_t kFormSetSaving = 31;
inline constexpr std::uint16_t kFormRead = 32;
inline constexpr std::uint16_t kFormWriting = 33;
inline constexpr std::uint16_t kTransferBegin = 34;
inline constexpr std::uint16_t kTransferEnd = 35;

inline constexpr std::uint16_t kFirst = 10;
inline constexpr std::uint16_t kLast = 35;
inline constexpr std::uint16_t kCount = kLast - kFirst + 1;
}  // namespace ztfEventKind

// Hub levels.
namespace ztfHubLevel {
inline constexpr std::uint16_t kEngine = 10;
inline constexpr std::uint16_t kReturn = 12;
inline constexpr std::uint16_t kFormSet = 14;
inline constexpr std::uint16_t kForm = 16;
}  // namespace ztfHubLevel

// ---------------------------------------------------------------------------
// Where a change happened. Members that the event's level does not reach are
// null or 0.
struct ztfEventLocation {
  ztfEventListener* source = nullptr;  // the listener that caused the change; it does not hear it
  ztfEngineNode* engine = nullptr;
  ztfReturnNode* ret = nullptr;
  ztfFormSetNode* formSet = nullptr;
  ztfFormNode* form = nullptr;
  std::uint16_t first = 0;   // table index where the kind uses it
  std::uint16_t second = 0;  // field number where the kind uses it
  std::uint16_t third = 0;   // row where the kind uses it
};

// The event record: built by the poster, posted, then destroyed. The base
// class answers kind 10; each event class answers its own kind.
class ztfChangeEvent : public zbsObject {
 public:
  // Return level: the engine is taken from the return.
  ztfChangeEvent(ztfEventListener* source, ztfReturnNode* ret);
  // Form-set level: return and engine from the form set.
  ztfChangeEvent(ztfEventListener* source, ztfFormSetNode* formSet);
  // Form level: form set, return and engine from the form.
  ztfChangeEvent(ztfEventListener* source, ztfFormNode* form);
  // A form and two words: first word a, second 0, third c.
  ztfChangeEvent(ztfEventListener* source, ztfFormNode* form, std::uint16_t a, std::uint16_t c);
  // A form and three words.
  ztfChangeEvent(ztfEventListener* source, ztfFormNode* form, std::uint16_t a, std::uint16_t b,
                 std::uint16_t c);

  virtual std::uint16_t GetKind() const { return ztfEventKind::kAll; }

  const ztfEventLocation& GetLocation() const { return m_location; }
  ztfEventListener* GetSource() const { return m_location.source; }
  ztfEngineNode* GetEngine() const { return m_location.engine; }
  ztfReturnNode* GetReturn() const { return m_location.ret; }
  ztfFormSetNode* GetFormSet() const { return m_location.formSet; }
  ztfFormNode* GetForm() const { return m_location.form; }
  std::uint16_t GetTableIndex() const { return m_location.first; }
  std::uint16_t GetFieldNumber() const { return m_location.second; }
  std::uint16_t GetRow() const { return m_location.third; }

 private:
  ztfEventLocation m_location;
};

// Event classes that add nothing to the record but their kind.
template <std::uint16_t Kind>
class ztfKindEvent : public ztfChangeEvent {
 public:
  using ztfChangeEvent::ztfChangeEvent;
  static constexpr std::uint16_t kKind = Kind;
  std::uint16_t GetKind() const override { return Kind; }
};

// Return level.
using ztfReturnCreatedEvent = ztfKindEvent<ztfEventKind::kReturnCreated>;
using ztfReturnDestroyedEvent = ztfKindEvent<ztfEventKind::kReturnDestroyed>;
using ztfFormSetLoadingEvent = ztfKindEvent<ztfEventKind::kFormSetLoading>;
using ztfReturnSavingEvent = ztfKindEvent<ztfEventKind::kReturnSaving>;
using ztfReturnSavedEvent = ztfKindEvent<ztfEventKind::kReturnSaved>;
// Form-set level.
using ztfFormSetCreatedEvent = ztfKindEvent<ztfEventKind::kFormSetCreated>;
using ztfFormSetDestroyedEvent = ztfKindEvent<ztfEventKind::kFormSetDestroyed>;
using ztfFormSetSavingEvent = ztfKindEvent<ztfEventKind::kFormSetSaving>;
using ztfTransferBeginEvent = ztfKindEvent<ztfEventKind::kTransferBegin>;
using ztfTransferEndEvent = ztfKindEvent<ztfEventKind::kTransferEnd>;
// Form level.
using ztfFormAddedEvent = ztfKindEvent<ztfEventKind::kFormAdded>;
using ztfFormRemovingEvent = ztfKindEvent<ztfEventKind::kFormRemoving>;
using ztfCopyNumberSetEvent = ztfKindEvent<ztfEventKind::kCopyNumberSet>;
using ztfCopyNameChangedEvent = ztfKindEvent<ztfEventKind::kCopyNameChanged>;
using ztfFormReadEvent = ztfKindEvent<ztfEventKind::kFormRead>;
using ztfFormWritingEvent = ztfKindEvent<ztfEventKind::kFormWriting>;
// A form and two words (table index, row).
using ztfRowUsedEvent = ztfKindEvent<ztfEventKind::kRowUsed>;
using ztfRowUnusedEvent = ztfKindEvent<ztfEventKind::kRowUnused>;
using ztfRowNameChangedEvent = ztfKindEvent<ztfEventKind::kRowNameChanged>;
using ztfRowsDeletedEvent = ztfKindEvent<ztfEventKind::kRowsDeleted>;
// A form and three words (table index, field number, row).
using ztfOverrideClearedEvent = ztfKindEvent<ztfEventKind::kOverrideCleared>;

// Kind 22: rows of a table are deleted and the rows below will move up.
class ztfRowsDeletingEvent : public ztfChangeEvent {
 public:
  ztfRowsDeletingEvent(ztfEventListener* source, ztfFormNode* form, std::uint16_t table,
                       std::uint16_t firstDeleted, std::uint16_t firstAfter, std::uint32_t rowsToEnd)
      : ztfChangeEvent(source, form, table, 0),
        m_firstDeleted(firstDeleted),
        m_firstAfter(firstAfter),
        m_rowsToEnd(rowsToEnd) {}
  std::uint16_t GetKind() const override { return ztfEventKind::kRowsDeleting; }

  std::uint16_t GetFirstDeletedRow() const { return m_firstDeleted; }
  std::uint16_t GetFirstRowAfter() const { return m_firstAfter; }
  // Rows from the last deleted row to the end of the table.
  std::uint32_t GetRowsToEnd() const { return m_rowsToEnd; }

 private:
  std::uint16_t m_firstDeleted;
  std::uint16_t m_firstAfter;
  std::uint32_t m_rowsToEnd;
};

// Kind 24: a field entry was stored.
class ztfFieldStoredEvent : public ztfChangeEvent {
 public:
  ztfFieldStoredEvent(ztfEventListener* source, ztfFormNode* form, std::uint16_t table,
                      std::uint16_t field, std::uint16_t row, ztfField* entry,
                      std::uint16_t presenceChanged)
      : ztfChangeEvent(source, form, table, field, row),
        m_entry(entry),
        m_presenceChanged(presenceChanged) {}
  std::uint16_t GetKind() const override { return ztfEventKind::kFieldStored; }

  ztfField* GetEntry() const { return m_entry; }
  // 1 when the entry went from holding a value to not holding one, or back.
  std::uint16_t GetPresenceChanged() const { return m_presenceChanged; }

 private:
  ztfField* m_entry;
  std::uint16_t m_presenceChanged;
};

// Kind 27: reading form sets ended.
class ztfFormSetLoadedEvent : public ztfChangeEvent {
 public:
  ztfFormSetLoadedEvent(ztfEventListener* source, ztfReturnNode* ret, ztfFormSetNode* last)
      : ztfChangeEvent(source, ret), m_last(last) {}
  std::uint16_t GetKind() const override { return ztfEventKind::kFormSetLoaded; }

  // The last form set of the return, null when it has none.
  ztfFormSetNode* GetLastFormSet() const { return m_last; }

 private:
  ztfFormSetNode* m_last;
};

// Kind 30: the forms of a form set are about to be read.
class ztfFormsLoadingEvent : public ztfChangeEvent {
 public:
  ztfFormsLoadingEvent(ztfEventListener* source, ztfFormSetNode* formSet, std::uint16_t formCount)
      : ztfChangeEvent(source, formSet), m_formCount(formCount) {}
  std::uint16_t GetKind() const override { return ztfEventKind::kFormsLoading; }

  std::uint16_t GetFormCount() const { return m_formCount; }

 private:
  std::uint16_t m_formCount;
};

// ---------------------------------------------------------------------------
// A listener: one operation that hears an event and answers a status.
class ztfEventListener {
 public:
  ZBS_NODISCARD virtual zbsStatus OnEvent(ztfChangeEvent* event) = 0;

 protected:
  ztfEventListener() = default;
  ztfEventListener(const ztfEventListener&) = default;
  ztfEventListener& operator=(const ztfEventListener&) = default;
  ~ztfEventListener() = default;
};

// One registered listener. A use count of 0 counts as absent.
struct ztfListenerEntry {
  std::uint16_t useCount = 0;
  ztfEventListener* listener = nullptr;
};

// The listeners of one kind at one hub, kept in ascending address order.
class ztfListenerList {
 public:
  ztfListenerList() = default;
  ztfListenerList(const ztfListenerList&) = delete;
  ztfListenerList& operator=(const ztfListenerList&) = delete;

  // Raises the listener's use count, adding an entry when it has none. During
  // a delivery a new entry waits until the delivery has ended. 3 when memory
  // runs out.
  ZBS_NODISCARD zbsStatus Add(ztfEventListener* listener);
  // Lowers the listener's use count; at 0 the entry goes (after the delivery
  // when one is in progress). 571 when the listener is not attached.
  ZBS_NODISCARD zbsStatus Remove(ztfEventListener* listener);
  // Calls every listener in order except the event's source, each even when
  // an earlier one failed; answers the last listener status other than 0,
  // else the status of applying the changes made during the delivery.
  ZBS_NODISCARD zbsStatus Dispatch(ztfChangeEvent* event);

  // Registered listeners with a use count above 0 (waiting additions
  // included), and the use count of one listener.
  std::size_t GetListenerCount() const;
  std::uint16_t GetUseCount(const ztfEventListener* listener) const;
  bool IsDispatching() const { return m_depth != 0; }

 private:
  using Entries = std::vector<ztfListenerEntry>;
  // The position where the listener's entry is or would be.
  static Entries::iterator LowerBound(Entries& entries, const ztfEventListener* listener);
  ZBS_NODISCARD static zbsStatus InsertSorted(Entries& entries, ztfEventListener* listener, std::uint16_t count);
  // Drops entries whose count fell to 0 and merges waiting additions.
  ZBS_NODISCARD zbsStatus Flush();

  Entries m_entries;
  Entries m_pending;             // additions made during a delivery
  std::uint16_t m_depth = 0;     // nested deliveries in progress
  bool m_removalsPending = false;
};

// ---------------------------------------------------------------------------
class ztfEventHub : public zbsObject {
 public:
  // A hub of a level (10 engine, 12 return, 14 form set, 16 form) under a
  // parent hub (null for the engine's). The status is taken for the callers'
  // convention; building a hub cannot fail.
  ztfEventHub(zbsStatus* status, ztfEventHub* parent, std::uint16_t level);
  ~ztfEventHub() override;
  ztfEventHub(const ztfEventHub&) = delete;
  ztfEventHub& operator=(const ztfEventHub&) = delete;

  // Attaches a listener for a kind (10-35; 5 outside, 549 when this level
  // cannot take it, 3 out of memory). Form-wide kinds at a form's hub are
  // attached at the form set's hub for kind 14 as well, and kind 14 at a form
  // set's hub at the return's hub for kind 12.
  ZBS_NODISCARD zbsStatus AddListener(ztfEventListener* listener, std::uint16_t kind);
  // Undoes AddListener with the same kind; 571 when not attached.
  ZBS_NODISCARD zbsStatus RemoveListener(ztfEventListener* listener, std::uint16_t kind);
  // Delivers the event here and up the chain; the first listener status
  // other than 0 stops it and is answered.
  ZBS_NODISCARD zbsStatus Post(ztfChangeEvent* event);

  // Which kinds this hub's level takes: 0 or 549, and whether (and as which
  // kind) an attachment is repeated at the parent hub.
  ZBS_NODISCARD zbsStatus CheckKind(std::uint16_t kind, bool* forward, std::uint16_t* upperKind) const;

  ztfEventHub* GetParent() const { return m_parent; }
  std::uint16_t GetLevel() const { return m_level; }
  // The list of a kind, null until a listener of that kind attached.
  ztfListenerList* GetList(std::uint16_t kind) const;

 private:
  ZBS_NODISCARD zbsStatus Deliver(std::uint16_t kind, ztfChangeEvent* event);

  ztfEventHub* m_parent;
  std::uint16_t m_level;
  std::array<std::unique_ptr<ztfListenerList>, ztfEventKind::kCount> m_lists;
};
