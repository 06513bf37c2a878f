/*
 * Finds and breaks the import links of one form field through whichever services are installed.
 * Unlinking first collects the field's items into a removal pass, then runs that same pass, which
 * is destroyed when the call ends. The Schedule D test, the message box and the change broadcast
 * are separate helpers that unlinking does not call.
 */
#include "interviewui/resources/ztrImportLinks.h"

#include <cstring>

#include "formviews/ztfDocument.h"
#include "formviews/zwePageView.h"
#include "returnmodel/model/ztfForm.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {
ztrImportServices* s_services = nullptr;
}  // namespace

void ztrImportServices::Install(ztrImportServices* services) { s_services = services; }
ztrImportServices* ztrImportServices::Get() { return s_services; }

bool ztrIsScheduleD(ztfForm* form) {
  if (form == nullptr) return false;
  // The extra zeroed byte leaves room for a terminator after a name that fills the whole key.
  char name[zbsId8::kSize + 1] = {};
  form->GetNameKey().GetText(name);
  return std::strcmp(name, ztr::kScheduleDName) == 0 || std::strcmp(name, ztr::kScheduleDLibraryName) == 0;
}

int ztrShowImportMessage(std::uint16_t textId, std::uint32_t style) {
  zafMessageBox box(zafLoadText(textId), style);
  return box.DoModal();
}

std::unique_ptr<ztrImportRemovalPass> ztrCollectLinkedItems(ztfDocument* document, ztfForm* form,
                                                            std::uint16_t field, std::uint16_t row) {
  ztrImportServices* services = ztrImportServices::Get();
  if (services == nullptr || document == nullptr || form == nullptr) return nullptr;
  // A mode of 0 is passed on too, so CreateRemovalPass decides whether a pass exists.
  std::unique_ptr<ztrImportRemovalPass> pass =
      services->CreateRemovalPass(document, services->HasImportedData(document->GetFormSet()));
  if (pass == nullptr || !pass->CollectLinkedItems(form, field, row)) return nullptr;
  return pass;
}

zbsStatus ztrUnlinkImportedField(ztfDocument* document, ztfForm* form, std::uint16_t field, std::uint16_t row) {
  std::unique_ptr<ztrImportRemovalPass> pass = ztrCollectLinkedItems(document, form, field, row);
  // Any nonzero status from the run is replaced by kUnlinkFailed, so callers cannot tell it from
  // finding no items.
  return pass != nullptr && pass->RunOnLinkedItems() == 0 ? 0 : ztr::kUnlinkFailed;
}

void ztrBroadcastFormChanged(ztfForm* form) {
  if (zafApp* app = GetAppObject())
    app->BroadcastMessage(kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(form), 0);
}
