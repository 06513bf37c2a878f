/*
 * Joins the current values of the fields named by a form set's key-pair blocks into one text. The
 * two public block methods differ only in the block class they build; AppendBlock opens it, has
 * AppendPairTexts walk the records, and closes it. AppendPairTexts empties the text first, so
 * despite the names nothing the caller had in it survives a successful open.
 */
#include "interview/zinFormSetTexts.h"

#include "formlib/status.h"
#include "formlib/zfdKeyPairBlock4250.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

zbsStatus zinFormSetTexts::AppendTexts4250(zbsString& text, bool newline) {
  if (m_formSet == nullptr) return zbs::kNullItem;
  zfdKeyPairBlock4250 block(m_formSet->GetFormDefinition());
  return AppendBlock(block, text, newline);
}

zbsStatus zinFormSetTexts::AppendTexts4251(zbsString& text, bool newline) {
  if (m_formSet == nullptr) return zbs::kNullItem;
  zfdKeyPairBlock4251 block(m_formSet->GetFormDefinition());
  return AppendBlock(block, text, newline);
}

zbsStatus zinFormSetTexts::AppendBlock(zfdKeyPairTableBlock& block, zbsString& text, bool newline) {
  zbsStatus status = block.Open();
  if (status == 0) status = AppendPairTexts(block, text, newline);
  // Close runs even when opening or joining failed, and the earlier failure is the one returned.
  const zbsStatus closed = block.Close();
  return status != 0 ? status : closed;
}

zbsStatus zinFormSetTexts::AppendPairTexts(const zfdKeyPairTableBlock& block, zbsString& text, bool newline) {
  const char separator = newline ? '\n' : ' ';
  if (zbsStatus s = text.SetText(""); s != 0) return s;
  if (m_formSet == nullptr) return zbs::kNullItem;
  for (std::uint16_t n = 0; n < block.GetRecordCount(); ++n) {
    zbsId8 formKey, fieldKey;
    if (zbsStatus s = block.GetKeyPairAt(n, &formKey, &fieldKey); s != 0) return s;
    if (formKey.IsBlank() || fieldKey.IsBlank()) continue;
    auto* form = dynamic_cast<ztfForm*>(m_formSet->FindFormByName(formKey));
    if (form == nullptr) return zfd::kFormNotFound;
    // From here to Unlock, failures are gathered in status instead of returned, so that the form
    // does not stay locked.
    if (zbsStatus s = form->LockForm(); s != 0) return s;
    zbsStatus status = 0;
    const std::uint16_t field = form->FindFieldNumber(fieldKey, nullptr);
    if (field == 0) {
      status = zfd::kFieldNotFound;
    } else if (ztfField* entry = form->GetField(&status, field, 0, false);
               status == 0 && entry != nullptr && entry->HasValue()) {
      zbsString value;
      status = entry->FormatText(form, value, 1);
      // The separator depends on the text so far, not on the value: "A", "" and "B" give A, two
      // separators, B, while a leading "" adds none.
      if (status == 0 && text.GetLength() != 0) status = text.AppendChar(separator);
      if (status == 0) status = text.Append(value);
    }
    const zbsStatus unlocked = form->Unlock();
    if (status != 0) return status;
    if (unlocked != 0) return unlocked;
  }
  return 0;
}
