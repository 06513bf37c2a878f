/*
 * Carries out the File menu's commands on the current document and decides how a return is closed,
 * named and shown. The command handlers pass one status through the inherited open, save and close
 * steps and mostly end by showing it to the user. Those steps can come back here through the
 * virtual overrides, which add the filing reminder, the proposed name and the choice of layout.
 * GoToScreen serves a pending action instead: it records the screen and the interview mode before
 * it activates the return.
 */
#include "shell/product/ztpFileIO.h"


#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/product/ztpDocument.h"

namespace {

// The year that heads a proposed file name is this fixed text; it is not read from the return.
constexpr std::uint16_t kIdsYear = 20736;
constexpr std::uint16_t kIdsTaxReturn = 20737;
constexpr std::uint16_t kIdsFilingQuitCaption = 20784;
constexpr std::uint16_t kIdsFilingReminder = 20785;

// The value of the main form's field of that key as text; empty without
// a key, a field or a value.
std::string FieldText(ztfForm* form, const zbsId8& key) {
  if (key.IsBlank()) return "";
  zbsStatus status = 0;
  ztfField* field = form->FindField(&status, key, 0, false);
  zbsString text;
  // A failed lookup, a missing field and a failed formatting all give the same empty text, so
  // callers need to test only for empty.
  if (status != 0 || field == nullptr || field->FormatText(form, text, 1) != 0) return "";
  return text.GetText();
}

// SendMessage returns only after the window has handled the message, so a layout sent first is
// finished before the command that follows it. Without a main window the message is dropped.
void SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    SendMessage(main->GetSafeHwnd(), message, wParam, lParam);
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(ztpFileIO, ztfFileIO)
AFX_ON_COMMAND(kCmdNewReturn, OnNew)
AFX_ON_COMMAND(kCmdOpenReturn, OnOpen)
AFX_ON_COMMAND(kCmdCloseReturn, OnClose)
AFX_ON_UPDATE_COMMAND_UI(kCmdCloseReturn, OnUpdateClose)
AFX_ON_COMMAND(kCmdSaveReturn, OnSave)
AFX_ON_UPDATE_COMMAND_UI(kCmdSaveReturn, OnUpdateSave)
AFX_ON_COMMAND(kCmdSaveReturnAs, OnSaveAs)
AFX_ON_UPDATE_COMMAND_UI(kCmdSaveReturnAs, OnUpdateSave)
AFX_ON_COMMAND_RANGE(kCmdRecentFirst, kCmdRecentLast, OnRecentFile)
AFX_ON_COMMAND(kCmdSaveAndReopen, OnSaveAndReopen)
AFX_END_MESSAGE_MAP()

bool ztpFileIO::CloseDocument(zbsStatus* status, zafDocument* document) {
  // The base decides first: when it refuses, the return stays open and no reminder appears.
  if (!ztfFileIO::CloseDocument(status, document)) return false;
  auto* tax = dynamic_cast<ztfDocument*>(document);
  ztfTaxReturn* ret = tax != nullptr ? tax->GetTaxReturn() : nullptr;
  // Setting null hands back the services in place so far, and the next line puts them back at
  // once. The pair is a way of reading the pointer, so nothing that needs the services may come
  // between the two.
  ztrEntityServices* services = ztrSetEntityServices(nullptr);
  (void)ztrSetEntityServices(services);
  // A missing return, service or library only skips the reminder; the close itself still goes
  // ahead.
  if (ret == nullptr || services == nullptr || ret->GetFormLibrary() == nullptr) return true;
  zfdFormLibrary* library = ret->GetFormLibrary();
  for (std::uint16_t i = 0; i < library->GetFormSetCount(); ++i) {
    // Each form set starts with a fresh status, so a failed lookup for one does not hide a filed
    // one after it.
    zbsStatus found = 0;
    const std::int32_t state = services->FindEFileReply(&found, ret, library->GetFormSet(i)->GetName());
    if (found == 0 && state == ztr::kFiledNotAcknowledged) {
      zafMessageBox box(LoadText(kIdsFilingReminder), 0, kIdsFilingQuitCaption);
      (void)box.DoModal();
      // One reminder is enough, even when several form sets await their acknowledgement.
      break;
    }
  }
  return true;
}

// Two definition blocks lead to the name: the main form block gives the form's id, and the texts
// block gives the keys of the two name fields on it. Each block is closed as soon as its ids are
// copied, and a step that fails falls back to the base's default name.
std::string ztpFileIO::GetDefaultFileName(zafDocument* document) {
  auto* tax = dynamic_cast<ztfDocument*>(document);
  ztfFormSet* formSet = tax != nullptr ? dynamic_cast<ztfFormSet*>(tax->FindFormSet()) : nullptr;
  zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (definition == nullptr) return ztfFileIO::GetDefaultFileName(document);
  zfdTextBlock mainBlock(definition, kMainFormBlock);
  zfdFormSetTextsBlock texts(definition);
  if (mainBlock.Open() != 0) return ztfFileIO::GetDefaultFileName(document);
  const zbsId8 mainName = mainBlock.GetId(0);
  (void)mainBlock.Close();  // read
  if (texts.Open() != 0) return ztfFileIO::GetDefaultFileName(document);
  const zbsId8 firstKey = texts.GetIdentifier(6);
  const zbsId8 lastKey = texts.GetIdentifier(7);
  (void)texts.Close();  // read
  // The main form is looked up, never made.
  ztfForm* form = mainName.IsBlank() ? nullptr : ztfForm::AsForm(formSet->FindFormByName(mainName));
  // The form stays locked just while its two fields are read. The texts are copies, so the lock is
  // given back before the empty last name leads to another return.
  if (form == nullptr || form->Lock() != 0) return ztfFileIO::GetDefaultFileName(document);
  const std::string first = FieldText(form, firstKey);
  const std::string last = FieldText(form, lastKey);
  (void)form->Unlock();  // giving back a held lock cannot fail
  // A first name alone does not make a name: without a last name the default is used.
  if (last.empty()) return ztfFileIO::GetDefaultFileName(document);
  std::string name = LoadText(kIdsYear) + " " + last;
  // For Smith and John this gives "1998 Smith J". The test keeps an empty first name from leaving
  // a stray space after Smith.
  if (!first.empty()) name += " " + first.substr(0, 1);
  return name + LoadText(kIdsTaxReturn) + LoadText(zafFileText::kExtension);
}

void ztpFileIO::ShowDocument(zafDocument* document, bool activate) {
  auto* tax = dynamic_cast<ztpDocument*>(document);
  if (tax == nullptr) {
    ztfFileIO::ShowDocument(document, activate);
    return;
  }
  const zfdFormDefSet* definition = tax->GetFormSet() != nullptr ? tax->GetFormSet()->GetFormDefinition() : nullptr;
  // Without a definition the flags are 0, so neither kind matches and the return opens in the
  // forms.
  const std::int32_t flags = definition != nullptr ? definition->GetFlags() : 0;
  bool interview = false;
  if ((flags & kFederalReturnFlag) != 0) {
    // A federal return needs both its 0x1 flag and a recorded mode to open in the interview. A
    // state return needs only its own mode, kept as the second value.
    interview = (flags & 0x1) != 0 && GetInterviewModeValue1(tax) != 0;
    if (!interview && GetInterviewModeValue1(tax) != 0) {
      // Clearing the mode a return cannot use is no change of the user's:
      // the return stays as modified as it was.
      ztfTaxReturn* ret = tax->GetTaxReturn();
      // Read before the mode is cleared, because clearing it can mark the return modified. Changes
      // already pending keep their mark.
      const bool wasModified = ret != nullptr && ret->IsModified() != 0;
      (void)SetInterviewModeValue1(0, tax);  // a mode not cleared is cleared again on the next open
      if (ret != nullptr && !wasModified) ret->ClearModified();
    }
  } else if ((flags & kStateReturnFlag) != 0) {
    interview = GetInterviewModeValue2(tax) != 0;
  }
  if (interview) {
    // The interview path does not call the base's ShowDocument; the posted activation and the two
    // messages take its place. The layout goes first, so the interview is shown in a window
    // already arranged for it.
    tax->PostActivation(true);
    SendToMainWindow(kMsgInterviewLayout, 0, 0);
    SendToMainWindow(WM_COMMAND, kCmdShowInterview, 0);
    if (tax->GetTaxReturn() != nullptr) tax->GetTaxReturn()->ClearModified();
  } else {
    SendToMainWindow(kMsgFormsLayout, 0, reinterpret_cast<LPARAM>(document));
    ztfFileIO::ShowDocument(document, activate);
  }
  // The filing status check runs for the first showing only.
  SetStartupCommandEnabled(kCmdEFileStatus, tax->IsFirstShow());
  // Cleared only after the line above has read it; the other way round, the status check would
  // never be enabled.
  tax->ClearFirstShow();
}

// With exactly one visible federal form set, the new return is made from it directly. With none or
// several, NewDocument gets no definition. Two federal sets of which one is hidden count as 1, so
// the visible one is used.
void ztpFileIO::OnNew() {
  zbsStatus status = 0;
  ztfApp* app = GetTaxApp();
  ztfEngine* engine = app != nullptr ? app->GetReturnModel() : nullptr;
  zfdFormLibrary* library = engine != nullptr ? engine->GetFormLibrary() : nullptr;
  zfdFormDefSet* only = nullptr;
  int federal = 0;
  for (std::uint16_t i = 0; library != nullptr && i < library->GetFormSetCount(); ++i) {
    zfdFormDefSet* definition = library->GetFormSet(i);
    const std::int32_t flags = definition->GetFlags();
    if ((flags & kFederalReturnFlag) != 0 && (flags & kHiddenReturnFlag) == 0) {
      // Holds the last match, so it is meaningful only when the count ends at 1.
      only = definition;
      ++federal;
    }
  }
  if (federal == 1) (void)NewDocumentFrom(&status, only);
  else (void)NewDocument(&status, nullptr);
  ShowFileStatus(status, zafFileText::kOpenCaption);
}

void ztpFileIO::OnOpen() {
  zbsStatus status = 0;
  (void)OpenDocument(&status, nullptr, nullptr);
  ShowFileStatus(status, zafFileText::kOpenCaption);
}

void ztpFileIO::OnClose() {
  zbsStatus status = 0;
  if (zafDocument* document = GetCurrentDocument(&status)) {
    // The document is replaced by nothing only after CloseDocument has agreed; a refusal leaves it
    // current.
    if (CloseDocument(&status, document)) (void)ReplaceDocument(&status, document, nullptr);
  }
  ShowFileStatus(status, zafFileText::kCloseCaption);
}

void ztpFileIO::OnSave() {
  zbsStatus status = 0;
  zafDocument* document = GetCurrentDocument(&status);
  if (document == nullptr) return;
  // A failed first save of an untitled return asks again; a failed save to
  // a known file is told once.
  do {
    status = 0;
    (void)Save(&status, document);  // the status comes back through status
    ShowFileStatus(status, zafFileText::kSaveCaption);
  } while (status != 0 && IsUntitled(document));
}

void ztpFileIO::OnSaveAs() {
  zbsStatus status = 0;
  zafDocument* document = GetCurrentDocument(&status);
  if (document == nullptr) return;
  // Asks again after each failure, for instance to let the user pick another place, and ends on
  // success or when the user cancels.
  do {
    status = 0;
    (void)SaveAs(&status, document);
    ShowFileStatus(status, zafFileText::kSaveCaption);
  } while (status != 0 && status != zbs::kCancelled);
}

void ztpFileIO::OnRecentFile(UINT id) {
  zbsStatus status = 0;
  std::string path;
  zafApp* app = GetAppObject();
  // An id without a recorded file ends the command quietly, with no message.
  if (app == nullptr || !app->GetRecentFileName(&path, id)) return;
  (void)OpenDocument(&status, nullptr, path.c_str());
  ShowFileStatus(status, zafFileText::kOpenCaption);
}

void ztpFileIO::OnSaveAndReopen() {
  zbsStatus status = 0;
  zafDocument* document = GetCurrentDocument(&status);
  if (document == nullptr) return;
  // Both the answer and the status must be good before the file is read again; otherwise the
  // reopened return would lack the changes that were not saved.
  if (!Save(&status, document) || status != 0) {
    ShowFileStatus(status, zafFileText::kSaveCaption);
    return;
  }
  // Reopened by its full path, whatever the current directory is now; the
  // reopen's own status is not shown.
  const std::string path = document->GetPathName();
  (void)OpenDocument(&status, nullptr, path.c_str());
}

void ztpFileIO::OnUpdateClose(afxCmdUI* ui) {
  zbsStatus status = 0;
  // The status is ignored on purpose: having no document just greys the command.
  ui->Enable(GetCurrentDocument(&status) != nullptr);
}

void ztpFileIO::OnUpdateSave(afxCmdUI* ui) {
  zbsStatus status = 0;
  // Stricter than for Close: the document must also be a product tax document. Save and Save As
  // share this handler.
  ui->Enable(dynamic_cast<ztpDocument*>(GetCurrentDocument(&status)) != nullptr);
}

// The screen and the mode are recorded first, so that the activation posted afterwards finds them.
// If the interview's command target already exists, it is also sent to the screen directly.
// Another kind of document is left alone.
void ztpPendingAction::GoToScreen(zafDocument* document, std::uint16_t screen, std::uint32_t, std::uint32_t) {
  auto* tax = dynamic_cast<ztpDocument*>(document);
  if (tax == nullptr) return;
  const std::string name = tax->GetCurrentFormSetName();
  const zbsStatus saved = tax->IsFederalReturn() ? SetInterviewScreen1(screen, name.c_str(), tax)
                                                 : SetInterviewScreen2(screen, name.c_str(), tax);
  (void)saved;  // the screen shows from the saved place or, without it, from the first
  (void)SetInterviewModeValue(1, tax);  // a mode not recorded: the return opens in the forms
  tax->PostActivation(true);
  zafTargetList* targets = tax->GetTargets();
  if (auto* base = targets != nullptr ? dynamic_cast<ztrCmdBase*>(targets->FindTarget(ztrCmdBase::kName)) : nullptr)
    (void)base->GoToScreen(screen, name.c_str(), 1);  // a failure leaves for the forms on the way
}
