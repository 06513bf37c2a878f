/*
 * Wipes a change note so nothing of the previous change carries over.
 */
#include "returnmodel/base/ztfChangeNote.h"

void ztfChangeNote::Clear() {
  m_flags = 0;
  for (auto& v : m_values) v = 0;
  m_pointer = nullptr;
  m_argument = nullptr;
}
