/*
 * Finds the string id of a field's status-bar prompt: the inherited classification picks the kind,
 * and the prompt map turns it into a prompt.
 */
#include "shell/product/ztpFieldKindMapper.h"

#include "formviews/zfmFormCommands.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "returnmodel/model/ztfFormSet.h"

std::uint16_t ztpFieldKindMapper::GetLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t flags,
                                           std::uint32_t flags2, bool editable, bool drill, bool invalidEntry) const {
  const std::uint16_t kind = GetFieldKindLabel(valueType, subType, flags, flags2, editable, drill);
  const ztfApp* app = GetTaxApp();
  auto* document = app != nullptr ? dynamic_cast<ztfDocument*>(app->GetActiveTaxDocument()) : nullptr;
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  // With no active tax document the definition is null, and a transferred value then gets the
  // last-year prompt.
  return m_prompts.GetPrompt(kind, invalidEntry, formSet != nullptr ? formSet->GetFormDefinition() : nullptr);
}
