// The parts of the screen layout that read the screen and its items.
#include <memory>

#include "foundation/alloc.h"
#include "foundation/zbsResourceModule.h"
#include "foundation/zbsStream.h"
#include "interview/zinGroupItems.h"
#include "interview/zinScreen.h"
#include "interview/zinScreenLayout.h"
#include "interview/zinTextItems.h"
#include "returnmodel/text/ztfItemResolver.h"

namespace {

// Nodes hold this by value, so a later change to an item's alignment or placement reaches the
// layout only when it is built again.
zinLayoutAttributes AttributesOf(const zinItem& item) {
  zinLayoutAttributes a;
  a.type = item.GetItemType();
  a.placement = static_cast<std::uint32_t>(item.GetPlacement());
  a.vertical = static_cast<std::uint32_t>(item.GetVerticalAlignment());
  a.horizontal = static_cast<std::uint32_t>(item.GetHorizontalAlignment());
  return a;
}

// A button item the engine places among the bottom buttons.
bool IsEngineButton(const zinItem& item) {
  // The type test must come first, since the cast is unchecked. A button variant reports another
  // type, so it stays in the flow even when its flag is set.
  return item.GetItemType() == zin::kItemButton && static_cast<const zinItem1421&>(item).GetEngineFlag() != 0;
}

}  // namespace

// The texts load before the screen is taken, so a failed load leaves an empty layout without a
// screen. A null screen gives the same with no error.
void zinScreenLayout::BuildFromScreen(zbsStatus* status, zinScreen* screen) {
  if (*status != zbs::kOk) return;
  Clear();
  LoadCaptions(status);
  if (*status != zbs::kOk || screen == nullptr) return;
  m_screen = screen;
  // Stops at the first failure; nodes and buttons added until then stay until the next Clear.
  for (std::uint16_t i = 0; i < screen->GetItemCount() && *status == zbs::kOk; ++i) {
    zinItem* item = screen->GetItem(i);
    if (IsEngineButton(*item))
      AddItemButton(status, item, item->GetFocus());
    else
      AddItemNode(status, item, nullptr);
  }
  if (screen->GetPrintFlag() != 0) AddEngineButton(status, zin::kButtonPrint);
  if (screen->GetDoneFlag() != 0) AddEngineButton(status, zin::kButtonDone);
  if (screen->GetNextFlag() != 0) AddEngineButton(status, zin::kButtonNext);
  if (screen->HasDeleteSubject()) AddEngineButton(status, zin::kButtonDeleteTopicData);
}

// Recurses depth first, so children follow their group in item order. The engine flag is tested
// for top-level items only: a flagged button inside a group gets an ordinary node here.
void zinScreenLayout::AddItemNode(zbsStatus* status, zinItem* item, zinLayoutNode* parent) {
  zinLayoutNode* node = AddLayoutNode(status, item, AttributesOf(*item), parent);
  if (node == nullptr || !node->IsGroup()) return;
  const auto* group = static_cast<const zinItem1423*>(item);
  for (std::uint16_t i = 0; i < group->GetChildCount() && *status == zbs::kOk; ++i)
    if (zinItem* child = group->GetChild(i)) AddItemNode(status, child, node);
}

// The first text stands for all four, because they are stored together or not at all. Later builds
// therefore skip the loading until Reset deletes them.
void zinScreenLayout::LoadCaptions(zbsStatus* status) {
  if (*status != zbs::kOk || m_texts[0] != nullptr) return;
  const zbsResourceModule* module = ztfGetProductStrings();
  std::unique_ptr<zbsString> texts[4];
  for (int i = 0; i < 4; ++i) {
    if (module != nullptr) texts[i] = module->LoadString(zin::kLayoutTextIds[i]);
    // A missing module, a missing text and an empty text all end here, before any member is
    // touched.
    if (texts[i] == nullptr || texts[i]->GetLength() == 0) {
      *status = zbs::kNoMemory;
      return;
    }
  }
  for (int i = 0; i < 4; ++i) m_texts[i] = std::move(texts[i]);
}

// While a screen is set, its own setting wins and the one given to SetPageSizeSetting is not
// consulted.
std::int32_t zinScreenLayout::GetScreenPageSizeSetting() const {
  return m_screen != nullptr ? m_screen->GetPageSizeSetting() : m_pageSizeSetting;
}

// Reports once at most, at the first flow item after a button: text, button, text warns at the
// third item, while text, text, button does not warn.
void zinScreenLayout::WarnAboutFlowAfterButtons(zbsStatus* status, zbsStream* log) const {
  if (m_screen == nullptr) return;
  bool buttonSeen = false;
  for (std::uint16_t i = 0; i < m_screen->GetItemCount(); ++i) {
    const zinItem* item = m_screen->GetItem(i);
    if (IsEngineButton(*item)) {
      buttonSeen = true;
    } else if (buttonSeen) {
      Log(status, log, "Warning - Dialog contains an engine-placed button that is followed by an analyst-placed control.");
      return;
    }
  }
}

// Emptying comes first, so a position out of range or an unknown kind gives an empty caption and
// leaves the status alone.
void zinScreenLayout::GetEngineButtonCaption(zbsStatus* status, std::uint16_t i, zbsString& text) const {
  text.Empty();
  if (*status != zbs::kOk) return;
  const zinEngineButton* button = ButtonAt(i);
  if (button == nullptr) return;
  switch (button->GetKind()) {
    case zin::kButtonBack: *status = text.SetText("Back"); break;
    case zin::kButtonDone: *status = text.SetText("Done"); break;
    case zin::kButtonPrint: *status = text.SetText("Print"); break;
    case zin::kButtonNext: *status = text.SetText("Next"); break;
    case zin::kButtonItem:
      if (button->GetItem() != nullptr)
        *status = text.Assign(static_cast<const zinItem1421*>(button->GetItem())->GetCaption());
      break;
    case zin::kButtonDeleteTopicData:
      if (m_screen != nullptr) *status = m_screen->GetDeleteCaption(text);
      break;
    default: break;
  }
  if (*status != zbs::kOk) text.Empty();
}
