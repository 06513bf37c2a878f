// The product's field-kind labels: the string id of the text that names a
// field of a kind (check box, date, text, calculated value, ...), shown in
// the status bar: the product turns each kind into the prompt that tells the
// user what to type ("Type in a number").
#pragma once

#include <cstdint>

#include "shell/app/ztfApp.h"
#include "shell/product/ztpInterviewRules.h"

class ztpFieldKindMapper : public ztfFieldKindMapper {
 public:
  // The kind by the value type first, then whether the entry is editable or
  // drills to another form, then the first of the field's flags that names
  // a kind (10568, no label, when nothing does); then the kind's prompt,
  // the text field's invalid-entry prompt when the caller flags one
  // (invalidEntry), a transferred value's by where the current return's
  // values came from.
  std::uint16_t GetLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t flags, std::uint32_t flags2,
                         bool editable, bool drill, bool invalidEntry) const override;

 private:
  mutable ztpFieldPromptMap m_prompts;
};
