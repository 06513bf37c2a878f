/*
 * Builds the filtered walk on a subclass's First and Next; NextMatch steps on before it tests, so
 * the current item is not tested again.
 */
#include "foundation/zbsIterator.h"

int zbsAcceptAll(const void*, std::uintptr_t) { return 1; }

void zbsIterator::SetFilter(zbsFilterFn filter, std::uintptr_t value) {
  m_filter = filter;
  m_filterValue = value;
}

void* zbsIterator::FirstMatch() {
  for (void* item = First(); item; item = Next()) {
    if (Accepts(item)) return item;
  }
  return nullptr;
}

void* zbsIterator::NextMatch() {
  for (void* item = Next(); item; item = Next()) {
    if (Accepts(item)) return item;
  }
  return nullptr;
}
