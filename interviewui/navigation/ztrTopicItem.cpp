/*
 * Builds a topic item's data key from its form set, table value and screen, and makes the four
 * reset walks skip the item while passing on to its children.
 */
#include "interviewui/navigation/ztrTopicItem.h"

#include <string>

#include "foundation/alloc.h"

ztrTopicItem::ztrTopicItem(zbsStatus* status, const zbsString& formSetName, std::uint16_t tableValue,
                           std::uint16_t screenId)
    : m_tableValue(tableValue), m_screenId(screenId) {
  if (*status) return;
  if ((*status = m_formSetName.SetText(formSetName.GetText(), formSetName.GetLength()))) return;
  std::string key;
  *status = zbs::Try([&] {
    // The string work can throw without memory; Try turns that into the status, and SetData then
    // never sees a half-built key.
    std::string screen = std::to_string(screenId);
    key.assign(formSetName.GetText(), formSetName.GetLength());
    // Form set "F", table value 5 and screen 12 give "F51212".
    key += std::to_string(tableValue);
    key += screen;
    key += screen;
  });
  if (*status) return;
  SetData(status, key.data(), static_cast<std::uint32_t>(key.size()));
}

// The walks reach the nodes below a topic item and never the item itself.
void ztrTopicItem::ClearNames(zbsStatus* status, bool recursive) {
  // Without recursive nothing happens; with it the loop stops at the first child that sets the
  // status.
  for (std::uint16_t i = 0; recursive && *status == 0 && i < GetChildCount(); ++i)
    GetChild(i)->ClearNames(status, true);
}

void ztrTopicItem::ClearMarks(zbsStatus* status, bool recursive) {
  for (std::uint16_t i = 0; recursive && *status == 0 && i < GetChildCount(); ++i)
    GetChild(i)->ClearMarks(status, true);
}

void ztrTopicItem::ClearStates(zbsStatus* status, bool recursive) {
  for (std::uint16_t i = 0; recursive && *status == 0 && i < GetChildCount(); ++i)
    GetChild(i)->ClearStates(status, true);
}

void ztrTopicItem::CloseAll(zbsStatus* status, bool recursive) {
  for (std::uint16_t i = 0; recursive && *status == 0 && i < GetChildCount(); ++i)
    GetChild(i)->CloseAll(status, true);
}
