#include "shell/product/ztpFieldKindMapper.h"

namespace {

constexpr std::uint16_t kNoLabel = ztfApp::kNoFieldLabel;
constexpr std::uint16_t kDrillLabel = 10547;
constexpr std::uint16_t kCalculatedLabel = 10559;

std::uint16_t ByType(std::uint16_t valueType, std::uint16_t subType) {
  const unsigned type = valueType & 0xFFu;
  if (type >= 1 && type <= 3) return 10548;
  if (type >= 10 && type <= 20) return 10555;
  switch (type) {
    case 4: return 10551;
    case 5: return 10549;
    case 6: return 10550;
    case 7: return 10552;
    case 8: return 10553;
    case 9: return 10554;
    case 21:
      if (subType >= 1 && subType <= 3) return static_cast<std::uint16_t>(10555 + subType);
      return kNoLabel;
    default: return kNoLabel;
  }
}

}  // namespace

std::uint16_t ztpFieldKindMapper::GetLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t flags,
                                           std::uint32_t flags2, bool editable, bool drill, bool) const {
  std::uint16_t label = ByType(valueType, subType);
  if (!editable) label = drill ? kDrillLabel : kCalculatedLabel;
  // The first flag that names a kind decides.
  if (flags2 & 0x10) label = 10560;
  else if (flags & 0x80) label = 10561;
  else if (flags & 0x200) label = 10604;
  else if (flags & 0x400) label = 10605;
  else if (flags & 0x20) label = 10562;
  else if (flags & 4) label = 10563;
  else if (flags & 8) label = 10564;
  else if (flags & 0x10) label = 10565;
  else if ((valueType & 0xFFu) == 22) label = 10566;
  else if (drill) label = kDrillLabel;
  else if ((flags & 2) && !(flags & 0x1000)) label = kCalculatedLabel;
  if (label == kNoLabel && drill) label = kDrillLabel;
  return label;
}
