// The product's field-kind labels: the string id of the label that names a
// field of a kind (check box, date, text, calculated value, ...), shown
// beside a field.
#pragma once

#include <cstdint>

#include "shell/app/ztfApp.h"

class ztpFieldKindMapper : public ztfFieldKindMapper {
 public:
  // By the value type first, then whether the entry is editable or drills
  // to another form, then the first of the field's flags that names a kind;
  // 10568 (no label) when nothing does.
  std::uint16_t GetLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t flags, std::uint32_t flags2,
                         bool editable, bool drill, bool product) const override;
};
