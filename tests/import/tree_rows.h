// The rows of the import's tree lists as the tests read them: each list
// row's item is its zimTreeRow (the list keeps no strings).
#pragma once

#include <string>

#include "import/zimTreeList.h"
#include "platform/winctl/winctl.h"

namespace testsupport {

inline const zimTreeRow* TreeRowAt(HWND list, LRESULT index) {
  const LRESULT data = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR || data == 0 ? nullptr : reinterpret_cast<const zimTreeRow*>(data);
}

// The first row at or after `from` whose text starts with the prefix; -1 for none.
inline LRESULT FindTreeRow(HWND list, const std::string& prefix, LRESULT from = 0) {
  const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = from; i < count; ++i)
    if (const zimTreeRow* row = TreeRowAt(list, i); row != nullptr && row->text.rfind(prefix, 0) == 0) return i;
  return -1;
}

}  // namespace testsupport
