/*
 * Builds the help window's tab strip on the toolkit's tab control. The constructor chooses the
 * frame pictures, tabs are added next, and Create registers one caption style before it makes and
 * measures the window. The two getters walk the same m_tabs, so entry i of one list belongs to
 * entry i of the other.
 */
#include "help/view/zmvViewerTabControl.h"

#include "platform/afx/afxWinApp.h"
#include "toolkit/zwdTextStyle.h"

zmvViewerTabControl::zmvViewerTabControl() {
  SetOrientation(1);
  const HINSTANCE module = afxGetResourceHandle();
  SetFrameImages(zafResourceKey(kImages, module, kImages, module));
}

zbsStatus zmvViewerTabControl::AddTextTab(std::uint32_t id, const std::string& text, std::uint32_t tip) {
  zwdTabItem tab;
  tab.id = id;
  tab.text = text;
  tab.tipText = tip;
  return AddTab(tab);
}

bool zmvViewerTabControl::Create(afxWnd* parent, const RECT& rect, UINT id) {
  zwdLogFont font;
  font.Set("Arial", 13, false);
  zwdTextStyle caption("", font);
  caption.SetColors(RGB(0, 0, 0), RGB(255, 255, 255));
  caption.SetBackMode(TRANSPARENT);
  caption.SetMnemonics(true);
  caption.SetFormat(DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  // A failure here returns false before any window is made, so there is nothing to destroy.
  if (AddTextDecoration(caption) != 0) return false;
  if (!CreateEx(0, nullptr, "", WS_CHILD | WS_GROUP | WS_VISIBLE, rect,
                parent != nullptr ? parent->GetSafeHwnd() : nullptr, id))
    return false;
  Layout();
  SizeToTabs();
  return true;
}

std::vector<std::uint32_t> zmvViewerTabControl::GetTabIds() const {
  std::vector<std::uint32_t> ids;
  for (const auto& tab : m_tabs) ids.push_back(tab->id);
  return ids;
}

std::vector<std::string> zmvViewerTabControl::GetTabTexts() const {
  std::vector<std::string> texts;
  for (const auto& tab : m_tabs) texts.push_back(tab->text);
  return texts;
}
