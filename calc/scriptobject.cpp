/*
 * Forwards the script values' list operations to the list class, so that callers need only its
 * forward declaration. A null list can be deleted, cloned or composed, but not written.
 */
#include "calc/scriptobject.h"

#include <memory>
#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "returnmodel/ztfObjectList.h"

void DeleteScriptObject(ztfObjectList* list) { delete list; }

ztfObjectList* CloneScriptObject(ztfObjectList* list) { return list != nullptr ? list->Clone() : nullptr; }

ZBS_NODISCARD zbsStatus ComposeScriptObject(ztfObjectList* list, zbsString& out) {
  // Emptied first, so a null list composes to an empty text.
  out.Empty();
  return list != nullptr ? list->ComposeText(out) : zbs::kOk;
}

ZBS_NODISCARD zbsStatus WriteScriptObject(ztfObjectList* list, zbsStream* stream) { return list->WriteText(stream); }

ZBS_NODISCARD zbsStatus ReadScriptObject(zbsStream* stream, ztfObjectList** list) {
  *list = nullptr;
  // The list stays owned here until the reading has succeeded, so a failed read frees it.
  std::unique_ptr<ztfObjectList> read = zbs::New<ztfObjectList>(nullptr);
  if (!read) return zbs::kNoMemory;
  // A list that ends its stream is complete.
  const zbsStatus status = read->ReadText(stream, nullptr);
  if (status != zbs::kOk && status != zbs::kEndOfFile) return status;
  *list = read.release();
  return zbs::kOk;
}
