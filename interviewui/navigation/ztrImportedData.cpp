#include "interviewui/navigation/ztrImportedData.h"

#include <cstring>

#include "formviews/ztfDocument.h"
#include "formviews/zwePageView.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "returnmodel/model/ztfForm.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {
ztrImportServices* s_services = nullptr;

// The document's removal pass in the mode of its return's imported data,
// holding the items linked to the field; null when there are none (or no
// import to ask).
std::unique_ptr<ztrImportRemovalPass> CollectLinked(ztfDocument* document, ztfForm* form, std::uint16_t field,
                                                    std::uint16_t row) {
  ztrImportServices* services = ztrImportServices::Get();
  if (services == nullptr || document == nullptr || form == nullptr) return nullptr;
  std::unique_ptr<ztrImportRemovalPass> pass =
      services->CreateRemovalPass(document, services->HasImportedData(document->GetFormSet()));
  if (pass == nullptr || !pass->CollectLinkedItems(form, field, row)) return nullptr;
  return pass;
}
}  // namespace

void ztrImportServices::Install(ztrImportServices* services) { s_services = services; }
ztrImportServices* ztrImportServices::Get() { return s_services; }

bool ztrIsScheduleD(ztfForm* form) {
  if (form == nullptr) return false;
  char name[zbsId8::kSize + 1] = {};
  form->GetNameKey().GetText(name);
  return std::strcmp(name, ztr::kScheduleDName) == 0 || std::strcmp(name, ztr::kScheduleDLibraryName) == 0;
}

int ztrShowImportMessage(std::uint16_t textId, std::uint32_t style) {
  zafMessageBox box(zafLoadText(textId), style);
  return box.DoModal();
}

zbsStatus ztrUnlinkImportedField(ztfDocument* document, ztfForm* form, std::uint16_t field, std::uint16_t row) {
  std::unique_ptr<ztrImportRemovalPass> pass = CollectLinked(document, form, field, row);
  return pass != nullptr && pass->RunOnLinkedItems() == 0 ? 0 : ztr::kUnlinkFailed;
}

int ztrWarnImportedData(ztfDocument* document, ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (document == nullptr || form == nullptr) return 0;
  if (ztrIsScheduleD(form)) {
    (void)ztrShowImportMessage(ztr::kIdsScheduleDLinked, ztr::kStyleScheduleD);
    return 0;
  }
  if (ztrShowImportMessage(ztr::kIdsEditLinkedData, ztr::kStyleEditLinked) != IDYES) return 0;
  return ztrUnlinkImportedField(document, form, field, row) == 0 ? 1 : 0;
}

void ztrBroadcastFormChanged(ztfForm* form) {
  if (zafApp* app = GetAppObject())
    app->BroadcastMessage(kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(form), 0);
}

void ztrItemizeTarget::GetFieldContext(ztfDocument** document, ztfForm** form, std::uint16_t* field,
                                       std::uint16_t* row) {
  *document = ztrActiveTaxDocument();
  *form = nullptr;
  *field = 0;
  *row = 0;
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
  std::unique_ptr<ztrImportRemovalPass> pass = CollectLinked(document, form, field, row);
  return pass == nullptr || pass->RunOnLinkedItems() == 0 ? 1 : 0;
}
