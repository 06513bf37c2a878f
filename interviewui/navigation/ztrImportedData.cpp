/*
 * Puts a Yes/No question between the user and linked imported data, and unlinks only after a Yes.
 * ztrWarnImportedData serves a direct edit; ztrItemizeTarget serves itemizing, taking its field
 * from the source and running the removal pass over the linked items it collects.
 */
#include "interviewui/navigation/ztrImportedData.h"

#include "formviews/ztfDocument.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "returnmodel/model/ztfForm.h"

int ztrWarnImportedData(ztfDocument* document, ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (document == nullptr || form == nullptr) return 0;
  if (ztrIsScheduleD(form)) {
    (void)ztrShowImportMessage(ztr::kIdsScheduleDLinked, ztr::kStyleScheduleD);
    return 0;
  }
  if (ztrShowImportMessage(ztr::kIdsEditLinkedData, ztr::kStyleEditLinked) != IDYES) return 0;
  // The unlinking answers 0 for success, which is turned round here: a failed unlinking reports 0,
  // nothing changed.
  return ztrUnlinkImportedField(document, form, field, row) == 0 ? 1 : 0;
}

void ztrItemizeTarget::GetFieldContext(ztfDocument** document, ztfForm** form, std::uint16_t* field,
                                       std::uint16_t* row) {
  *document = ztrActiveTaxDocument();
  *form = nullptr;
  *field = 0;
  *row = 0;
  // A source that answers false may already have written some outputs, so they are cleared again.
  if (m_source == nullptr || !m_source->GetItemizeField(form, field, row)) {
    *form = nullptr;
    *field = *row = 0;
  }
}

int ztrItemizeTarget::ConfirmItemize(std::uint16_t flags, ztfDocument* document, ztfForm* form, std::uint16_t field,
                                     std::uint16_t row) {
  if (ztfFieldItemizeBase::ConfirmItemize(flags, document, form, field, row) == 0) return 0;
  if ((flags & kFieldLinkedImport) == 0) return 1;
  if (ztrShowImportMessage(ztr::kIdsItemizeLinkedData, ztr::kStyleItemizeLinked) != IDYES) return 0;
  if (form == nullptr || field == 0) return 0;
  // Nothing linked found: the itemization goes on.
  std::unique_ptr<ztrImportRemovalPass> pass = ztrCollectLinkedItems(document, form, field, row);
  // Any nonzero result of the pass stops the itemization.
  return pass == nullptr || pass->RunOnLinkedItems() == 0 ? 1 : 0;
}
