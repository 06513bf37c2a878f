/*
 * Turns the tax return open in the program into a request for an offers page, and lets a waiting
 * program update be installed. For offers, the key form is opened, its filled fields are collected
 * under lock and built into a query, and the downloaded answer is opened in the browser from the
 * data directory. For updates, the open return must be closed before the installer starts. Both
 * paths go through one shared online client, which may be absent, so the code checks for it before
 * use. The command targets at the end connect menu commands and dialogs to these functions.
 */
#include "shell/product/ztpOnline.h"

#include <cstdio>
#include <optional>

#include "calc/zCalcQueue.h"
#include "efile/online/zefProgressDialog.h"
#include "efile/online/zefUpdateCatalog.h"
#include "formlib/zfdFieldInfo.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "formviews/ztfDocumentTargets.h"
#include "foundation/alloc.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winini/profile.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/zafFileIO.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/app/ztpInitMsgMgr.h"
#include "shell/framework/status.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafResString.h"

namespace {

// Borrowed pointer: nothing here deletes the client, so whoever sets it must keep it alive until
// it is replaced.
ztpOnlineClient* g_client = nullptr;

[[maybe_unused]] constexpr std::uint16_t kIdsClientLibrary = 11450;
// Caption of the error shown when saving or closing the return fails.
constexpr std::uint16_t kIdsUpdateCaption = 9003;

// Unless the calculation queue is idle, its work is finished first.
void FinishCalculations() {
  ztfApp* app = GetTaxApp();
  if (app == nullptr || app->GetCalcQueue() == nullptr || app->GetCalcQueue()->CountPending(nullptr) == 0) return;
  zbsStatus status = 0;
  CalcBusyWait(&status);  // what could not be finished is sent as it stands
}

}  // namespace

// Hands back the earlier client so that a caller can put it back later. Passing null leaves the
// program without online functions.
ztpOnlineClient* ztpSetOnlineClient(ztpOnlineClient* client) {
  ztpOnlineClient* previous = g_client;
  g_client = client;
  return previous;
}

ztpOnlineClient* ztpGetOnlineClient() { return g_client; }

// Goes from the document to its summary target, from there to the key form's definition, and opens
// the form by that definition. Calculations are finished only after the form has opened, so that
// values read from it next are settled.
ztfFormBase* GetOffersKeyForm(ztfDocument* document) {
  if (document == nullptr) return nullptr;
  auto* summary = dynamic_cast<ztfTaxSummaryTarget*>(document->GetTargets()->FindTarget(ztfTaxSummaryTarget::kName));
  zfdFormDef* definition = summary != nullptr ? summary->FindKeyDefinition(ztpOffers::kKeyFormEntry) : nullptr;
  ztfFormBase* form = ztfOpenDefinedForm(document, definition);
  if (form != nullptr) FinishCalculations();
  return form;
}

// Appends to the vector without clearing it, and after a failure the fields gathered so far stay
// in it. The form is locked before its definition, and the locks are released in the reverse
// order. A base form that is not a ztfForm gives kBadArgument before any lock is taken.
zbsStatus ztpCollectOffersFields(ztfFormBase* base, std::vector<ztpOffersField>* fields) {
  ztfForm* form = ztfForm::AsForm(base);
  if (form == nullptr) return zbs::kBadArgument;
  if (zbsStatus locked = form->Lock(); locked != 0) return locked;
  if (zbsStatus locked = form->LockDefinition(); locked != 0) {
    (void)form->Unlock();  // given back at once: the lock was just taken
    return locked;
  }
  // NextEntry keeps its position in this variable between calls, so the loop must not change it.
  std::uint16_t walk = 0;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  ztfField* entry = nullptr;
  zbsStatus walked = 0;
  zbsStatus failed = 0;
  while (failed == 0 && form->NextEntry(&walked, &field, &row, &entry, &walk)) {
    // Empty entries add nothing to the query.
    if (!entry->HasValue()) continue;
    zbsString text;
    failed = entry->FormatText(form, text, 1);
    if (failed != 0) break;
    zbsStatus status = 0;
    zfdFieldInfo info(&status, form->GetDefinition(), field);
    if (status != 0) {
      failed = status;
      break;
    }
    zbsId8 key;
    // The key depends on the field alone and the row is not recorded, so entries of one field in
    // two rows would carry the same key.
    form->GetFieldKey(field, &key);
    // Room for eight characters and the terminator.
    char keyText[9] = {};
    // Copying strings and growing the vector can throw. Run through zbs::Try, a failure becomes a
    // status that ends the loop, so both locks below are still released.
    failed = zbs::Try([&] {
      ztpOffersField offered;
      offered.key = key.GetText(keyText);
      offered.text = text.GetText();
      offered.formatKind = info.GetKind();
      offered.valueType = entry->GetValue().GetType();
      fields->push_back(std::move(offered));
    });
  }
  (void)form->UnlockDefinition();  // giving back held locks cannot fail
  (void)form->Unlock();  // as above
  // A failure inside the loop wins over the walk's own status. A walk ending in kFieldNotFound has
  // simply run out of entries and counts as success; any other walk status is passed on.
  if (failed != 0) return failed;
  return walked == zfd::kFieldNotFound ? zbsStatus{0} : walked;
}

// The query is usable only when this returns true. A form without a form set is sent with an empty
// set name.
bool BuildOffersQuery(ztfDocument* document, const std::string& editionCode, std::string* query) {
  ztfFormBase* form = GetOffersKeyForm(document);
  if (form == nullptr) return false;
  std::vector<ztpOffersField> fields;
  if (ztpCollectOffersFields(form, &fields) != 0) return false;
  ztfFormSetBase* formSet = ztfForm::AsForm(form) != nullptr ? ztfForm::AsForm(form)->GetFormSet() : nullptr;
  const char* setName = formSet != nullptr ? formSet->GetName() : "";
  const zbsStatus built = zbs::Try([&] { *query = ztpBuildOffersQuery(editionCode, setName, fields); });
  return built == 0;
}

namespace {
// Either the shared cancel state or the connection's own is enough to stop.
bool Cancelled(ztpOnlineConnection* connection) { return zefIsConnectionCancelled() || connection->IsCancelled(); }
}  // namespace

// Writes the status only when no client is installed. Every other early exit returns 0 and leaves
// the status as the caller set it, so callers should initialise it. Cancelling is checked again
// between the slow steps, since the user may cancel during any of them.
int GetSpecialOffers(ztfDocument* document, const std::string& editionCode, zbsStatus* status) {
  ztpOnlineClient* client = ztpGetOnlineClient();
  if (client == nullptr || !client->IsInstalled()) {
    *status = zaf::kNotBuilt;
    return 0;
  }
  // Held in an optional so that it can be closed before the function ends; an early return closes
  // it too.
  std::optional<zefRequestProgress> progress(std::in_place, zafLoadText(ztpOffers::kIdsProgress));
  std::unique_ptr<ztpOnlineConnection> connection;
  if (document == nullptr || client->OpenConnection(&connection) != 0 || connection == nullptr) return 0;
  // A connection that is already up is used as it is; otherwise a cancel is honoured before
  // connecting is tried.
  if (!connection->IsConnected() && (Cancelled(connection.get()) || connection->Connect() != 0)) return 0;
  auto* app = dynamic_cast<ztpApp*>(GetTaxApp());
  char address[1024] = {};
  const std::string fallback = zafLoadText(ztpOffers::kIdsDefaultAddress);
  GetPrivateProfileString(zafLoadText(ztpOffers::kIdsSection).c_str(), zafLoadText(ztpOffers::kIdsAddressKey).c_str(),
                          fallback.c_str(), address, sizeof address, app != nullptr ? app->GetIniPath().c_str() : "");
  // The page goes to the program's data directory, the only place a local
  // page may be opened from.
  const std::string folder = wsGetDataDirectory();
  if (Cancelled(connection.get()) || folder.empty()) return 0;
  FinishCalculations();
  std::string query;
  if (!BuildOffersQuery(document, editionCode, &query)) return 0;
  if (Cancelled(connection.get())) return 0;
  std::string downloaded;
  if (connection->Download(std::string(address) + query, folder, &downloaded) != 0) return 0;
  // The name is the same each time, so an older page must be removed first: on Windows, rename
  // fails when the target exists. The result of the removal is ignored because usually there may
  // be nothing to remove, and a file that stays behind makes the rename fail.
  const std::string page = folder + "/" + zafLoadTextOr(ztpOffers::kIdsPageFile, "Opportun.htm");
  (void)std::remove(page.c_str());  // an older page goes
  if (std::rename(downloaded.c_str(), page.c_str()) != 0 || !wsNoteWrittenPage(page.c_str())) return 0;
  // The progress display is gone before the browser comes up.
  progress.reset();
  if (Cancelled(connection.get())) return 0;
  return connection->OpenInBrowser(zafLoadTextOr(ztpOffers::kIdsFileScheme, "file://") + page);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztpBrowserTarget, zkcBrowserTarget)
AFX_ON_COMMAND(ztpBrowserTarget::kCmdSpecialOffers, OnSpecialOffers)
AFX_ON_UPDATE_COMMAND_UI(ztpBrowserTarget::kCmdSpecialOffers, OnUpdateSpecialOffers)
AFX_ON_COMMAND(ztpBrowserTarget::kCmdUpdateAvailable, OnUpdateAvailable)
AFX_ON_COMMAND(ztpBrowserTarget::kCmdNothing, OnNothing)
AFX_END_MESSAGE_MAP()

void ztpBrowserTarget::GetProductIdentity(std::string* name, std::string* edition, std::string* medium,
                                          std::string* version, std::string* orderCode) const {
  *name = "Calvarin";
  *edition = "Sovrel";
  *medium = "CDRom";
  *version = "98.00";
  *orderCode = "CLV98SOVCDR";  // the product's order code
}

int ztpOnlineClient::RunUpdateDialog() {
  zkcUpdateAvailableDialog dialog(GetUpdateSource(), 0);
  return static_cast<int>(dialog.DoModal());
}

// Uses this target's own number and message, and gives no dialog when there is no client.
std::unique_ptr<zafDialog> ztpBrowserTarget::CreateOnlineDialog() {
  ztpOnlineClient* client = ztpGetOnlineClient();
  return client != nullptr ? client->CreateSupportDialog(GetWebSite(), m_number, m_message) : nullptr;
}

std::unique_ptr<zefOneClickUpdateDialog> ztpBrowserTarget::CreateUpdateDialog(std::uint16_t,
                                                                              zefUpdateCatalog* catalog,
                                                                              std::uint32_t productCode) {
  zbsStatus status = 0;
  return zbs::New<zkcUpdateCheckDialog>(&status, catalog, productCode);
}

// Returns true when the command may go on. Nothing to save gives true at once. Answering no leaves
// the status at 0, so the command goes on unsaved; answering yes makes the result that of Save.
// Cancel gives false without a message, and any other status is shown and gives false.
bool ztpBrowserTarget::OfferToSave() {
  auto* files = dynamic_cast<zafFileIOBase*>(FindFileIO());
  if (m_document == nullptr || files == nullptr || !m_document->IsModified()) return true;
  zbsStatus status = 0;
  bool goOn = files->AskSave(&status, m_document->GetFileName()) ? files->Save(&status, m_document) : status == 0;
  if (status == zbs::kCancelled) return false;  // Cancel ends the command quietly
  if (status != 0) {
    files->ShowFileStatus(status, kIdsUpdateCaption);
    goOn = false;
  }
  return goOn;
}

void ztpBrowserTarget::ClearModified() {
  if (m_document != nullptr && m_document->IsModified()) m_document->SetModified(false);
}

void ztpBrowserTarget::OnSpecialOffers() {
  ztpOnlineClient* client = ztpGetOnlineClient();
  if (client == nullptr || !client->IsInstalled()) return;
  zbsStatus status = 0;
  (void)GetSpecialOffers(m_document, ztpOffers::kEditionCode, &status);  // the client reports its own errors
}

// Makes the same test as OnSpecialOffers, so change both together.
void ztpBrowserTarget::OnUpdateSpecialOffers(afxCmdUI* ui) {
  ztpOnlineClient* client = ztpGetOnlineClient();
  ui->Enable(client != nullptr && client->IsInstalled());
}

void ztpBrowserTarget::OnUpdateAvailable() { ztpOfferWaitingUpdate(); }

// Each condition must hold before the next is tried: a catalog path, an update found in it, and OK
// in the dialog. The installer then starts only if no return is open or the open one could be
// closed.
void ztpOfferWaitingUpdate() {
  auto* app = dynamic_cast<ztpApp*>(GetTaxApp());
  ztpOnlineClient* client = ztpGetOnlineClient();
  std::string catalog;
  // The one catalog of the update folder, which the update check fills too.
  if (app != nullptr && client != nullptr && zefUpdate::GetUpdateCatalogPath(&catalog) &&
      client->FindUpdate(catalog, app->GetIniPath()) && client->RunUpdateDialog() == IDOK) {
    zafDocument* document = app->GetActiveDocument();
    auto* files = dynamic_cast<zafFileIOBase*>(FindFileIO());
    bool allowed = true;
    if (document != nullptr && files != nullptr) {
      zbsStatus status = 0;
      // A refusal with status 0 stops the installer without an error message.
      allowed = files->CloseDocument(&status, document);
      if (status != 0) {
        files->ShowFileStatus(status, kIdsUpdateCaption);
        allowed = false;
      }
    }
    // Nothing asks again while the update program replaces the program.
    if (allowed)
      client->StartInstaller(catalog, [document] {
        if (document != nullptr && document->IsModified()) document->SetModified(false);
      });
  }
  // Reached on every path, with or without an update, so that whatever waits for this command goes
  // on. Posting queues it, and it is handled after this function has returned.
  if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    PostMessage(main->GetSafeHwnd(), WM_COMMAND, kCmdInitNext, 0);
}

AFX_BEGIN_MESSAGE_MAP(ztpAppBrowserTarget, zkcBrowserTarget)
AFX_ON_COMMAND(ztpBrowserTarget::kCmdUpdateAvailable, OnUpdateAvailable)
AFX_END_MESSAGE_MAP()

ztpAppBrowserTarget::ztpAppBrowserTarget()
    : zkcBrowserTarget(ztpSiteAddress(), ztpOffers::kSupportNumber, ztpOffers::kIdsNoBrowser, 0) {}

// Takes the fixed support number and message, unlike ztpBrowserTarget, which passes its members.
std::unique_ptr<zafDialog> ztpAppBrowserTarget::CreateOnlineDialog() {
  ztpOnlineClient* client = ztpGetOnlineClient();
  return client != nullptr ? client->CreateSupportDialog(GetWebSite(), ztpOffers::kSupportNumber,
                                                         ztpOffers::kIdsNoBrowser)
                           : nullptr;
}

std::unique_ptr<zefOneClickUpdateDialog> ztpAppBrowserTarget::CreateUpdateDialog(std::uint16_t,
                                                                                 zefUpdateCatalog* catalog,
                                                                                 std::uint32_t productCode) {
  zbsStatus status = 0;
  return zbs::New<zkcUpdateCheckDialog>(&status, catalog, productCode);
}

// Gives an empty string when the setting has no text.
std::string ztpSiteAddress() {
  zafIniSetting site("", zafLoadText(ztpOffers::kIdsSection).c_str(), "Calvarin", ztpOffers::kIdsHomePage);
  return site.GetLength() != 0 ? site.GetText() : std::string();
}
