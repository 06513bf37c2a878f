/*
 * Orders two table rows by fetching both entries of one column under the form's lock and comparing
 * their cells. Presence of a value decides first, and only two filled entries reach the comparison
 * by type. The result is -1, 0 or 1.
 */
#include "returnmodel/model/ztfColumnComparator.h"

#include "formlib/zfdValueCell.h"
#include "foundation/zbsDate.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"

namespace {

int Sign(std::int64_t difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

bool IsSortedAsText(std::uint8_t type) {
  return (type >= zfd::kTypeMonthDay && type <= zfd::kTypeEin) || type == zfd::kTypeDigits;
}

// The type of the first cell alone picks the rule for both.
int CompareCells(const zfdValueCell& a, const zfdValueCell& b) {
  const std::uint8_t type = a.GetType();
  if (type == zfd::kTypeDate) {
    zbsDate first;
    zbsDate second;
    if (a.GetAsDate(first) != zbs::kOk || b.GetAsDate(second) != zbs::kOk) return 0;
    return Sign(static_cast<std::int64_t>(first.GetJulianDay()) - second.GetJulianDay());
  }
  if (IsSortedAsText(type)) {
    zbsString first;
    zbsString second;
    if (a.Format(first, 3) != zbs::kOk || b.Format(second, 3) != zbs::kOk) return 0;
    const int order = first.CompareNoCase(second);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  // The payload is read as signed, so 0xFFFFFFFF counts as -1 and sorts before 0. Subtracting in
  // 64 bits keeps extreme values from overflowing.
  return Sign(static_cast<std::int64_t>(static_cast<std::int32_t>(a.GetPayload())) -
              static_cast<std::int32_t>(b.GetPayload()));
}

}  // namespace

int ztfColumnComparator::CompareRows(std::uint16_t a, std::uint16_t b) {
  if (!m_form || m_form->Lock() != zbs::kOk) return 0;
  zbsStatus status = zbs::kOk;
  const ztfField* first = m_form->GetField(&status, m_column, a, false);
  const ztfField* second = status == zbs::kOk ? m_form->GetField(&status, m_column, b, false) : nullptr;
  int order = 0;
  if (status == zbs::kOk) {
    const bool hasFirst = first && first->HasValue();
    const bool hasSecond = second && second->HasValue();
    // A filled first row against an empty second one gives -1, so the filled row comes first.
    if (hasFirst && hasSecond) order = CompareCells(first->GetValue(), second->GetValue());
    else if (hasSecond) order = 1;
    else if (hasFirst) order = -1;
  }
  (void)m_form->Unlock();  // giving back the lock taken above cannot fail
  return order;
}
