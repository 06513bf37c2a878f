// The scheduler of all recalculation. It keeps pending entries (a field of a
// form changed and the formulas reading it are still to be found) and a list
// of queued formula nodes ordered so that every node runs before the nodes
// that depend on it, the nodes of the form the user works on first. Work is
// done in small steps at idle time; a stop callback lets the user cut a step
// short, and pending processing resumes where it stopped.
//
// One queue per process; GetInstance answers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/status.h"
#include "calc/zCalcFormulaNode.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"

class ztfEngine;
class ztfFormBase;
class ztfFormSetBase;
class zCalcFormPass;
class zCalcFormSetState;
class zCalcFormulaNode;

namespace zcalc {
// The form set's kind flag that marks calculation work pending.
inline constexpr std::uint16_t kCalcPendingFlag = 4;
}  // namespace zcalc

// A field of a form changed; the nodes reading it are still to be found.
struct zCalcQueueEntry {
  ztfFormSetBase* formSet;
  ztfFormBase* form;
  std::uint16_t key;  // field number, or a form-entry pseudo-field
};

// One calculation diagnostic: the item that recorded it, where, and its code
// (with the text of a text diagnostic).
struct zCalcDiagnostic {
  std::uint16_t item = 0;
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  std::uint16_t code = 0;
  std::string text;
};

// What the queue tells the calculation-diagnostics list.
class zCalcDiagnosticsSink {
 public:
  virtual ~zCalcDiagnosticsSink() = default;
  // Drops the entries recorded by the item of the form.
  virtual void DropEntries(std::uint16_t item, ztfFormBase* form, void* originator) = 0;
  // Nothing is pending any more.
  virtual void RunEnded() = 0;
  // Records a diagnostic; 1011 when the application's alert took it.
  ZBS_NODISCARD virtual zbsStatus Add(const zCalcDiagnostic&) { return 0; }
  // Drops every entry of the form (the form goes away).
  virtual void DropForm(ztfFormBase*) {}
  // The entries changed outside a run.
  virtual void EntriesChanged() {}
};

class zCalcListener;

using zCalcStopCallback = std::uint16_t (*)();

class zCalcQueue : public zbsObject {
 public:
  // Becomes the process's queue when the status is clear. The engine gives
  // the current return whose active form is calculated first.
  explicit zCalcQueue(zbsStatus* status, ztfEngine* engine = nullptr);
  ~zCalcQueue() override;
  zCalcQueue(const zCalcQueue&) = delete;
  zCalcQueue& operator=(const zCalcQueue&) = delete;

  static zCalcQueue* GetInstance();

  void SetEngine(ztfEngine* engine) { m_engine = engine; }
  void SetStopCallback(zCalcStopCallback callback) { m_stopCallback = callback; }
  // The test asked between items; a non-zero answer ends the step (null: none).
  void SetStopTest(zCalcStopCallback test) { SetStopCallback(test); }
  zCalcStopCallback GetStopTest() const { return m_stopCallback; }
  void SetDiagnostics(zCalcDiagnosticsSink* sink) { m_diagnostics = sink; }
  zCalcDiagnosticsSink* GetDiagnostics() const { return m_diagnostics; }
  void* GetOriginator() const { return m_originator; }
  // The listener that turns the return's change events into work (made when
  // the queue is given an engine); null without one.
  zCalcListener* GetListener() const { return m_listener.get(); }
  // Makes and registers the listener with the engine's event hub.
  ZBS_NODISCARD zbsStatus Listen(ztfEngine* engine);
  // Rebuilds the path keys of the forms of every form set.
  ZBS_NODISCARD zbsStatus RekeyForms();
  // The originator passed with the diagnostics (the calculation listener).
  void SetOriginator(void* originator) { m_originator = originator; }

  // --- pending entries
  ZBS_NODISCARD zbsStatus AddPending(ztfFormSetBase* formSet, ztfFormBase* form, std::uint16_t key);
  std::uint16_t CountPending(ztfFormSetBase* formSet) const;
  bool IsFormSetPending(ztfFormSetBase* formSet) const;
  static void ResetPendingCursor();

  // One step (or everything with runAll); *doneForm is the form whose last
  // queued node has just run, else null.
  ZBS_NODISCARD zbsStatus Calculate(ztfFormBase** doneForm, std::uint16_t runAll, std::uint16_t noInterrupt);

  // --- queueing nodes
  // The active list counts in 16 bits and a node's position is the count
  // after its addition, 0xFFFF meaning not queued: at most this many nodes
  // are queued at once. Queueing past it answers kCapacity; the calls that
  // queue a whole form or form set check the room for all of their nodes
  // first and queue none when it is not there.
  static constexpr std::uint32_t kMaxQueued = kCalcNotQueued - 1u;
  bool HasRoomFor(std::size_t nodes) const;
  // Test hook: a lower limit than kMaxQueued (0 restores it), so that a test
  // fills the queue without making tens of thousands of nodes.
  static void SetQueueLimit(std::uint32_t limit);
  ZBS_NODISCARD zbsStatus QueueNode(zCalcFormulaNode* node, std::uint16_t count);
  ZBS_NODISCARD zbsStatus QueueFormNodes(ztfFormBase* form, std::uint16_t count);
  ZBS_NODISCARD zbsStatus QueueFormSetNodes(ztfFormSetBase* formSet, std::uint16_t count);
  // The nodes of the form set's forms that read the form (or one field of it
  // with QueueFieldDependents).
  ZBS_NODISCARD zbsStatus QueueFormDependents(ztfFormSetBase* formSet, ztfFormBase* form);
  ZBS_NODISCARD zbsStatus QueueFieldDependents(ztfFormSetBase* formSet, ztfFormBase* form, std::uint16_t field);
  // The node of the form that computes the field.
  ZBS_NODISCARD zbsStatus QueueFieldNode(ztfFormBase* form, std::uint16_t field);

  // --- removal
  void RemoveFormSet(ztfFormSetBase* formSet);
  void RemoveFormWork(zCalcFormPass* pass);
  void RemoveNode(zCalcFormulaNode* node);

  // --- form-set states
  ZBS_NODISCARD zbsStatus AddFormSetState(ztfFormSetBase* formSet);
  void RemoveFormSetState(ztfFormSetBase* formSet);
  zCalcFormSetState* FindFormSetStateObject(const ztfFormSetBase* formSet) const;
  zCalcFormSetState* FindFormSetState(const ztfFormSetBase* formSet) const {
    return FindFormSetStateObject(formSet);
  }
  zCalcFormPass* FindFormPass(ztfFormBase* form) const;
  // The per-form state of a node's form (the node's own when it has one).
  zCalcFormPass* PassOf(const zCalcFormulaNode* node) const;

  // --- the node being (or last) calculated
  ztfFormSetBase* GetCurrentFormSet() const { return m_currentFormSet; }
  ztfFormBase* GetCurrentForm() const { return m_currentForm; }
  zCalcFormPass* GetCurrentFormPass() const { return m_currentPass; }
  zCalcFormulaNode* GetCurrentNode() const { return m_currentNode; }
  std::uint16_t GetCurrentItem() const { return m_currentItem; }
  zCalcFormSetState* GetCurrentFormSetState() const { return m_currentState; }

  // The queued nodes, the next to run last.
  std::uint16_t GetActiveCount() const { return m_active->GetCount(); }
  zCalcFormulaNode* GetActiveAt(std::uint16_t index) const;
  std::uint16_t GetNoInterrupt() const { return m_noInterrupt; }

  // --- stop checks (also asked by the formula machine's built-ins)
  // Non-zero: stop.
  static std::uint16_t StopRequested();
  static void SetStopLatch(std::uint16_t latch);
  static void SetNodeNoStop(std::uint16_t flag);

  // Takes the next node to run (exposed for the ordering tests).
  ZBS_NODISCARD zbsStatus TakeNext(zCalcFormulaNode** node, std::uint16_t* lastOfForm);

 private:
  ZBS_NODISCARD zbsStatus ProcessFirstPending(std::uint16_t noInterrupt);
  ZBS_NODISCARD zbsStatus OrderAll();
  ZBS_NODISCARD zbsStatus Place(zCalcFormulaNode* root);
  void PromoteActiveForm();
  ZBS_NODISCARD zbsStatus QueueDependents(ztfFormSetBase* formSet, ztfFormBase* form, bool byField,
                                          std::uint16_t field);
  void ClearPendingFlagIfIdle(ztfFormSetBase* formSet);
  void RemoveEntryAt(std::size_t index);

  std::uint16_t m_noInterrupt = 0;
  zCalcStopCallback m_stopCallback = nullptr;
  zbsObArray m_listA{15, 15};
  zbsObArray m_listB{15, 15};
  zbsObArray* m_active = &m_listA;
  zbsObArray* m_spare = &m_listB;
  std::uint16_t m_added = 0;
  std::uint16_t m_removed = 0;
  std::uint16_t m_orderingInterrupted = 0;
  ztfFormSetBase* m_currentFormSet = nullptr;
  ztfFormBase* m_currentForm = nullptr;
  zCalcFormPass* m_currentPass = nullptr;
  zCalcFormulaNode* m_currentNode = nullptr;
  std::uint16_t m_currentItem = 0;
  zCalcFormSetState* m_currentState = nullptr;
  std::vector<std::unique_ptr<zCalcFormSetState>> m_states;
  ztfEngine* m_engine = nullptr;
  zCalcDiagnosticsSink* m_diagnostics = nullptr;
  void* m_originator = nullptr;
  std::unique_ptr<zCalcListener> m_listener;
};
