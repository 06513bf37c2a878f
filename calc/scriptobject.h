// The operations that script values need of the object lists they hold in
// their object form.
#pragma once

#include "foundation/status.h"

class zbsStream;
class zbsString;
class ztfObjectList;

// Deletes a list (null ignored).
void DeleteScriptObject(ztfObjectList* list);
// A clone of a list, or null when it cannot be made.
ztfObjectList* CloneScriptObject(ztfObjectList* list);
// The list's text composed into one string.
ZBS_NODISCARD zbsStatus ComposeScriptObject(ztfObjectList* list, zbsString& out);
// The list's own text form.
ZBS_NODISCARD zbsStatus WriteScriptObject(ztfObjectList* list, zbsStream* stream);
// A new list read from its text form (without a form set) into *list; null
// on failure.
ZBS_NODISCARD zbsStatus ReadScriptObject(zbsStream* stream, ztfObjectList** list);
