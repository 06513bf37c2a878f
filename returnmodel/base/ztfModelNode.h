// The faces that the engine, a return, a form set and a form show to the
// lower layers of the return model: the chain of change-event hubs, the lists
// of attached persistent objects, and what a copy path needs to know of a
// form and its parents.
//
// The concrete classes (the forms engine, the return, its form sets and their
// forms) derive from these interfaces; the event records, the persistent
// objects and the copy paths hold and walk only these interfaces, so they do
// not depend on how values, tables or files are kept.
//
// The interfaces are never deleted through: their destructors are protected.
#pragma once

#include <cstdint>

#include "foundation/status.h"

class zbsObArray;
class zfdFormDef;
class ztfChangeEvent;
class ztfEventHub;
class ztfEventListener;

// Answers of the hub operations, forwarded by the owners.
class ztfHubOwner {
 public:
  // The owner's own hub.
  virtual ztfEventHub* GetEventHub() = 0;

  // Attach or detach a listener for one event kind at the owner's hub.
  ZBS_NODISCARD zbsStatus AddListener(std::uint16_t kind, ztfEventListener* listener);
  ZBS_NODISCARD zbsStatus RemoveListener(std::uint16_t kind, ztfEventListener* listener);
  // Delivers an event at the owner's hub and up the chain.
  ZBS_NODISCARD zbsStatus PostEvent(ztfChangeEvent* event);

 protected:
  ztfHubOwner() = default;
  ztfHubOwner(const ztfHubOwner&) = default;
  ztfHubOwner& operator=(const ztfHubOwner&) = default;
  ~ztfHubOwner() = default;
};

// The forms engine: the top of the hub chain.
class ztfEngineNode : public ztfHubOwner {
 protected:
  ~ztfEngineNode() = default;
};

// A return.
class ztfReturnNode : public ztfHubOwner {
 public:
  virtual ztfEngineNode* GetEngineNode() = 0;
  // The persistent objects attached to the return, in order of attachment
  // (an unsorted array: Add appends).
  virtual zbsObArray* GetReturnObjectList() = 0;
  // Marks the return as changed since it was last saved.
  virtual void SetModified() = 0;

 protected:
  ~ztfReturnNode() = default;
};

// A form set of a return.
class ztfFormSetNode : public ztfHubOwner {
 public:
  virtual ztfReturnNode* GetReturnNode() = 0;
  // The persistent objects attached to the form set, in order of attachment.
  virtual zbsObArray* GetFormSetObjectList() = 0;
  // Marks the form set, and with it its return, as changed.
  virtual void SetModified() = 0;

 protected:
  ~ztfFormSetNode() = default;
};

// A form instance of a form set.
class ztfFormNode : public ztfHubOwner {
 public:
  virtual ztfFormSetNode* GetFormSetNode() = 0;
  // The parent form of a child or supporting-details form, else null.
  virtual ztfFormNode* GetParentNode() = 0;
  // The form's definition in the form library; null while it has none.
  virtual const zfdFormDef* GetFormDefinition() = 0;
  virtual std::uint16_t GetCopyNumber() = 0;
  // Persistent objects attached to the form itself and to fields of the form
  // (arrays kept in address order).
  virtual zbsObArray* GetFormObjectList() = 0;
  virtual zbsObArray* GetFieldObjectList() = 0;

 protected:
  ~ztfFormNode() = default;
};
