// The item control of a reference icon (item type 4): one zmmRefIconCtrl
// (id 0xFFFF) made from the item's texts, when its reference names a help
// title. The item's first text is "reference: topic" (the help title's
// name and the topic, or the clip, to open); its second text is the strip's
// title line. No focus window.
#pragma once

#include <cstdint>

#include "interviewui/questions/ztrItemControl.h"

class ztrRefIconItemControl : public ztrWindowItemControl {
 public:
  static constexpr std::uint16_t kWindowId = 0xFFFF;
  static constexpr std::uint32_t kStyle = WS_CHILD | WS_GROUP | WS_TABSTOP;

  ztrRefIconItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  ~ztrRefIconItemControl() override;
};
