#include "shell/product/ztpFieldKindMapper.h"

#include "formviews/zfmFormCommands.h"

std::uint16_t ztpFieldKindMapper::GetLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t flags,
                                           std::uint32_t flags2, bool editable, bool drill, bool) const {
  return GetFieldKindLabel(valueType, subType, flags, flags2, editable, drill);
}
