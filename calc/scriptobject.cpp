#include "calc/scriptobject.h"

#include <memory>
#include <new>

#include "foundation/zbsString.h"

#if __has_include("returnmodel/ztfObjectList.h")
#include "returnmodel/ztfObjectList.h"

void DeleteScriptObject(ztfObjectList* list) { delete list; }

ztfObjectList* CloneScriptObject(ztfObjectList* list) { return list != nullptr ? list->Clone() : nullptr; }

zbsStatus ComposeScriptObject(ztfObjectList* list, zbsString& out) {
  out.Empty();
  return list != nullptr ? list->ComposeText(out) : zbs::kOk;
}

zbsStatus WriteScriptObject(ztfObjectList* list, zbsStream* stream) { return list->WriteText(stream); }

zbsStatus ReadScriptObject(zbsStream* stream, ztfObjectList** list) {
  *list = nullptr;
  std::unique_ptr<ztfObjectList> read(new (std::nothrow) ztfObjectList());
  if (!read) return zbs::kNoMemory;
  // A list that ends its stream is complete.
  const zbsStatus status = read->ReadText(stream, nullptr);
  if (status != zbs::kOk && status != zbs::kEndOfFile) return status;
  *list = read.release();
  return zbs::kOk;
}

#else
// Without the object-list class no list can exist, so there is nothing to
// delete, clone, compose or write; a stored list cannot be read.

void DeleteScriptObject(ztfObjectList*) {}

ztfObjectList* CloneScriptObject(ztfObjectList*) { return nullptr; }

zbsStatus ComposeScriptObject(ztfObjectList*, zbsString& out) {
  out.Empty();
  return zbs::kOk;
}

zbsStatus WriteScriptObject(ztfObjectList*, zbsStream*) { return zbs::kNotSupported; }

zbsStatus ReadScriptObject(zbsStream*, ztfObjectList** list) {
  *list = nullptr;
  return zbs::kNotSupported;
}
#endif
