// The tab strip of the help window: a tab per help kind and per title the
// form set offers, drawn from the pieces of bitmap 25806 (table 25806) of
// the program's resources down the window's right side, each with its text
// (the mnemonic underlined). A tab chosen goes to the window's command
// routing as the tab's id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "toolkit/zwdTabControl.h"

class zmvViewerTabControl : public zwdTabControl {
 public:
  static constexpr std::uint16_t kImages = 25806;
  static constexpr int kWidth = 105;

  zmvViewerTabControl();
  // A tab with the text and (not 0) the tip's string; before Create.
  ZBS_NODISCARD zbsStatus AddTextTab(std::uint32_t id, const std::string& text, std::uint32_t tip);
  // The strip as a child of the parent, as high as its tabs.
  bool Create(afxWnd* parent, const RECT& rect, UINT id);
  // The tabs' texts as given and their ids, in order.
  std::vector<std::string> GetTabTexts() const;
  std::vector<std::uint32_t> GetTabIds() const;
};
