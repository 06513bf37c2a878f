#include "foundation/zbsPtrArray.h"

// ---------------------------------------------------------------------------
// zbsPtrArrayIter

zbsPtrArrayIter::zbsPtrArrayIter(const zbsPtrArray* array) : m_array(array) {}

void zbsPtrArrayIter::Attach(const zbsPtrArray* array) {
  m_array = array;
  m_view.SetComparator(nullptr);
  m_view.RemoveAll();
  m_position = 0;
}

const zbsPtrArray* zbsPtrArrayIter::GetArray() const { return ViewActive() ? &m_view : m_array; }

zbsStatus zbsPtrArrayIter::Sort(zbsCompareFn comparator, void* context) {
  if (!ViewActive()) {
    m_view.RemoveAll();
    if (m_array) {
      if (zbsStatus s = m_view.AddAll(*m_array)) {
        m_view.RemoveAll();
        return s;
      }
    }
  }
  m_view.SetComparator(comparator, context);
  return m_view.Sort();
}

zbsCompareFn zbsPtrArrayIter::GetComparator() const {
  const zbsPtrArray* array = GetArray();
  return array ? array->GetComparator() : nullptr;
}

void* zbsPtrArrayIter::GetComparatorContext() const {
  const zbsPtrArray* array = GetArray();
  return array ? array->GetComparatorContext() : nullptr;
}

void* zbsPtrArrayIter::Current() const {
  const zbsPtrArray* array = GetArray();
  return array ? array->GetAt(m_position) : nullptr;
}

void* zbsPtrArrayIter::First() {
  m_position = 0;
  return Current();
}

void* zbsPtrArrayIter::Last() {
  const zbsPtrArray* array = GetArray();
  m_position = static_cast<std::uint16_t>(array ? array->GetCount() - 1 : 0xFFFF);
  return Current();
}

void* zbsPtrArrayIter::Next() {
  ++m_position;
  return Current();
}

void* zbsPtrArrayIter::Prev() {
  --m_position;
  return Current();
}

// ---------------------------------------------------------------------------
// zbsObArrayIter

zbsObArrayIter::zbsObArrayIter(const zbsObArray* array) : m_array(array) {}

zbsObArrayIter::zbsObArrayIter(const zbsObArrayIter& other) : zbsObject(other), m_array(nullptr) { Assign(other); }

zbsObArrayIter& zbsObArrayIter::operator=(const zbsObArrayIter& other) {
  Assign(other);
  return *this;
}

zbsStatus zbsObArrayIter::Assign(const zbsObArrayIter& other) {
  if (&other == this) return zbs::kOk;
  m_array = other.m_array;
  m_position = other.m_position;
  m_filter = other.m_filter;
  m_filterValue = other.m_filterValue;
  zbsStatus status = zbs::kOk;
  if (other.ViewActive()) status = m_view.CopyFrom(other.m_view);
  if (!other.ViewActive() || status != zbs::kOk) {
    m_view.SetComparator(nullptr);
    m_view.RemoveAll();
  }
  return status;
}

void zbsObArrayIter::Attach(const zbsObArray* array) {
  m_array = array;
  m_view.SetComparator(nullptr);
  m_view.RemoveAll();
  m_position = 0;
}

const zbsObArray* zbsObArrayIter::GetArray() const { return ViewActive() ? &m_view : m_array; }

zbsStatus zbsObArrayIter::Sort(zbsCompareFn comparator, void* context) {
  if (!ViewActive()) {
    m_view.RemoveAll();
    if (m_array) {
      if (zbsStatus s = m_view.AddAll(*m_array)) {
        m_view.RemoveAll();
        return s;
      }
    }
  }
  m_view.SetComparator(comparator, context);
  return m_view.Sort();
}

zbsCompareFn zbsObArrayIter::GetComparator() const {
  const zbsObArray* array = GetArray();
  return array ? array->GetComparator() : nullptr;
}

void* zbsObArrayIter::GetComparatorContext() const {
  const zbsObArray* array = GetArray();
  return array ? array->GetComparatorContext() : nullptr;
}

zbsObject* zbsObArrayIter::Current() const {
  const zbsObArray* array = GetArray();
  return array ? array->GetAt(m_position) : nullptr;
}

zbsObject* zbsObArrayIter::First() {
  m_position = 0;
  return Current();
}

zbsObject* zbsObArrayIter::Last() {
  const zbsObArray* array = GetArray();
  m_position = static_cast<std::uint16_t>(array ? array->GetCount() - 1 : 0xFFFF);
  return Current();
}

zbsObject* zbsObArrayIter::Next() {
  ++m_position;
  return Current();
}

zbsObject* zbsObArrayIter::Prev() {
  --m_position;
  return Current();
}

void zbsObArrayIter::SetFilter(zbsFilterFn filter, std::uintptr_t value) {
  m_filter = filter;
  m_filterValue = value;
}

zbsObject* zbsObArrayIter::FirstMatch() {
  for (zbsObject* item = First(); item; item = Next()) {
    if (Accepts(item)) return item;
  }
  return nullptr;
}

zbsObject* zbsObArrayIter::NextMatch() {
  for (zbsObject* item = Next(); item; item = Next()) {
    if (Accepts(item)) return item;
  }
  return nullptr;
}

zbsObject* zbsObArrayIter::LastMatch() {
  for (zbsObject* item = Last(); item; item = Prev()) {
    if (Accepts(item)) return item;
  }
  return nullptr;
}

zbsObject* zbsObArrayIter::PrevMatch() {
  for (zbsObject* item = Prev(); item; item = Prev()) {
    if (Accepts(item)) return item;
  }
  return nullptr;
}
