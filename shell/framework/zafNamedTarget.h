// Command targets found again by name, the lists that own them, and routing
// of a command through a list in its order.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/alloc.h"
#include "foundation/status.h"
#include "foundation/zbsPtrArray.h"
#include "platform/afx/afxCmdTarget.h"

class zafNamedTarget : public afxCmdTarget {
 public:
  explicit zafNamedTarget(const char* name);
  // The key of a name: the sum of its characters, each a signed byte; 0 for
  // a null name. Different names with the same sum share a key.
  static std::int32_t HashName(const char* name);
  std::int32_t GetKey() const { return m_key; }
  // The name given at construction; empty for a null name.
  const std::string& GetName() const { return m_name; }
  // True when this target carries the name: same key, then same text. The key
  // only makes the scan quick; two names with one sum stay distinct.
  bool HasName(const zafNamedTarget& other) const { return m_key == other.m_key && m_name == other.m_name; }

 private:
  std::int32_t m_key;
  std::string m_name;
};

// A list of named targets in the order they were added, which is also their
// routing order. The list owns its targets.
class zafTargetList : public zbsPtrArray {
 public:
  zafTargetList();
  ~zafTargetList() override;
  // Appends the target; a null target is ignored (0). When appending fails
  // the target is deleted and the status returned.
  ZBS_NODISCARD zbsStatus AddTarget(zafNamedTarget* target);
  // The first target of that name (compared by key, then by text), or null.
  zafNamedTarget* FindTarget(const char* name) const;
  // Removes and deletes the first target of that name; a null name removes
  // and deletes them all, front to back.
  zafNamedTarget* RemoveTarget(const char* name);
};

// The maker of a target in a slot table of the application or a document:
// a new T from the owner (none for the application's targets) followed by
// the constant arguments; null when memory runs out, which leaves the slot
// empty.
template <class T, auto... Constants, class... Owner>
zafNamedTarget* zafMakeTarget(Owner*... owner) {
  zbsStatus status = 0;
  return zbs::New<T>(&status, owner..., Constants...).release();
}

// Offers the command to each target of the array front to back; true as soon
// as one handles it.
bool RouteCmdMsgThrough(const zbsPtrArray* list, UINT id, int code, void* extra, void* handlerInfo);
