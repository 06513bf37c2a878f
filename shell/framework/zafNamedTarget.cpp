/*
 * Finds, owns and routes commands through targets kept as untyped pointers. Lookups build a
 * temporary target from the name and let CompareNames match it against the items.
 */
#include "shell/framework/zafNamedTarget.h"

namespace {
// Items are stored as command-target pointers, so routing can walk any array
// of targets the same way.
const zafNamedTarget* AsNamed(const void* item) {
  // The pointer was stored as an afxCmdTarget*, so it must return to that type before the
  // downcast.
  return static_cast<const zafNamedTarget*>(static_cast<const afxCmdTarget*>(item));
}
int CompareNames(const void* item, const void* probe, void*) {
  return AsNamed(item)->HasName(*AsNamed(probe)) ? 0 : 1;
}
zafNamedTarget* Named(void* item) {
  return static_cast<zafNamedTarget*>(static_cast<afxCmdTarget*>(item));
}
}  // namespace

zafNamedTarget::zafNamedTarget(const char* name) : m_key(HashName(name)), m_name(name ? name : "") {}

std::int32_t zafNamedTarget::HashName(const char* name) {
  std::int32_t sum = 0;
  if (!name) return 0;
  // "ab" gives 97 + 98 = 195, and so does "ba"; the byte 0xE9 counts as -23 even where plain char
  // is unsigned.
  for (const char* p = name; *p; ++p) sum += static_cast<signed char>(*p);
  return sum;
}

zafTargetList::zafTargetList() : zbsPtrArray(false, 0, 1, CompareNames) {}

zafTargetList::~zafTargetList() { RemoveTarget(nullptr); }

zbsStatus zafTargetList::AddTarget(zafNamedTarget* target) {
  if (!target) return 0;
  zbsStatus status = Add(static_cast<afxCmdTarget*>(target));
  // After a non-zero status the caller's pointer is dangling.
  if (status != 0) delete target;
  return status;
}

zafNamedTarget* zafTargetList::FindTarget(const char* name) const {
  zafNamedTarget probe(name);
  return Named(Find(static_cast<const afxCmdTarget*>(&probe)));
}

// The answer is null on both paths, since the target is already deleted.
zafNamedTarget* zafTargetList::RemoveTarget(const char* name) {
  if (!name) {
    while (!IsEmpty()) delete Named(RemoveFirst());
    return nullptr;
  }
  zafNamedTarget probe(name);
  delete Named(Remove(static_cast<const afxCmdTarget*>(&probe)));
  return nullptr;
}

bool RouteCmdMsgThrough(const zbsPtrArray* list, UINT id, int code, void* extra, void* handlerInfo) {
  if (!list) return false;
  for (std::uint16_t i = 0; i < list->GetCount(); ++i) {
    auto* target = static_cast<afxCmdTarget*>(list->GetAt(i));
    // Null entries are skipped, so an empty slot does not stop the routing.
    if (target && target->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  }
  return false;
}
