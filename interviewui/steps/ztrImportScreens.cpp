/*
 * Decides where the import screens lead and runs the imports on the way. Choosing the next screen
 * is not a plain lookup: ComputeTarget may run an import and pick the screen by its result, so
 * GetNextTarget keeps the answer in m_resolved and later questions do not import again. Continue
 * and Back clear that answer before asking anew. The import source comes from the installed
 * services when a screen is made, so the services must be installed before that.
 */
#include "interviewui/steps/ztrImportScreens.h"

#include <string>

#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrImportedData.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrView.h"
#include "platform/winres/winres.h"
#include "shell/framework/zafMessageBox.h"

namespace {

// Not owned: whoever installs the services must keep them alive while they are installed. Null
// means there are none, and the users here test for it.
ztrImportStepServices* g_services = nullptr;

// The library text of the id, empty when missing.
std::string LibraryText(std::uint16_t id) {
  std::string text;
  HINSTANCE library = ztrNavigationLibrary();
  if (library == nullptr || !LoadResourceText(library, id, &text)) text.clear();
  return text;
}

}  // namespace

void ztrImportStepServices::Install(ztrImportStepServices* services) { g_services = services; }
ztrImportStepServices* ztrImportStepServices::Get() { return g_services; }

AFX_BEGIN_MESSAGE_MAP(ztrImportScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztr::kCmdImportIndividual, OnImportIndividual)
AFX_ON_COMMAND(ztr::kCmdImportBusiness, OnImportBusiness)
AFX_ON_COMMAND(ztr::kCmdImportOther, OnImportOther)
AFX_END_MESSAGE_MAP()

ztrImportScreenCmd::ztrImportScreenCmd(ztrScreenHost* owner, std::uint16_t screen) : ztrScreenCmd(owner, screen) {
  if (g_services != nullptr) m_source = g_services->FindImportSource(ztrScreenTaxDocument(GetView()));
}

// Without a document or definition the flags are 0, so BackSearch then offers neither import.
std::int32_t ztrImportScreenCmd::MainDefinitionFlags() const {
  ztfDocument* document = ztrScreenTaxDocument(GetView());
  zfdFormDefSet* definition = document != nullptr ? document->GetFederalDefinition() : nullptr;
  return definition != nullptr ? definition->GetFlags() : 0;
}

// Marks the topic as well as naming the screen, so call it only when the import step is really
// being left.
std::uint16_t ztrImportScreenCmd::LeaveForInterview() {
  ztrMarkStepTopicDone(GetView(), ztr::kTopicImportDone);
  return ztr::kScreenInterview;
}

std::uint16_t ztrImportScreenCmd::DefaultTarget() {
  const std::uint16_t target = ztrScreenCmd::GetNextTarget();
  return target == ztrScreenDescriptor::kNoScreen ? LeaveForInterview() : target;
}

// Offers an import whose file is still missing, the individual one first. With both flags set, the
// tax schedule file present, the business one absent and the accounting product found, the answer
// is 10210; without that product it is the interview.
std::uint16_t ztrImportScreenCmd::BackSearch() {
  if (m_source == nullptr) return LeaveForInterview();
  const std::int32_t flags = MainDefinitionFlags();
  if ((flags & ztr::kOffersIndividualImport) != 0 && !m_source->HasTaxScheduleFile()) return 10209;
  if ((flags & ztr::kOffersBusinessImport) != 0 && !m_source->HasBusinessScheduleFile() &&
      m_source->IsAccountingProductFound())
    return 10210;
  return LeaveForInterview();
}

// The next screen:
//   screen         Continue (21070)                       Back (21072)
//   10202, 10203   default                                back search
//   10204, 10205   10210 without the business schedule,   10802 marked, default
//                  else 10205 when the accounting import
//                  fails, 10208 when it succeeds
//   10206          10206 when the import fails, else 10208  10209
//   10207          10207 when the import fails, else 10208  10802 marked, 10300
//   10211          10211 when the TXF import fails or is    back search
//                  missing, else 10208
// Anything else gives the default: the descriptor's target, the interview
// (10300, with 10802 marked) for none.
std::uint16_t ztrImportScreenCmd::ComputeTarget() {
  // A screen no command completed has no next screen yet.
  if (!IsCompleted()) return ztrScreenDescriptor::kNoScreen;
  const std::int32_t command = GetLastCommand();
  if (command == kCmdContinue) {
    switch (m_screen) {
      case 10204:
      case 10205:
        if (m_source == nullptr) return DefaultTarget();
        // The file is checked first, so no import is attempted without it and the user is sent to
        // 10210 instead.
        if (!m_source->HasBusinessScheduleFile()) return 10210;
        // A failure from 10204 or 10205 leads to 10205, where Continue tries the import again.
        return RunImport(1) != 0 ? 10205 : 10208;
      case 10206: return RunImport(0) != 0 ? 10206 : 10208;
      case 10207: return RunImport(1) != 0 ? 10207 : 10208;
      case 10211: {
        ztfDocument* document = ztrScreenTaxDocument(GetView());
        // Missing services or a missing TXF import keep the user on this screen, just as a failed
        // import does.
        if (g_services == nullptr || !g_services->HasTxfImport(document)) return 10211;
        return g_services->ImportTxf(document, 0, true) != 0 ? 10211 : 10208;
      }
      default: return DefaultTarget();
    }
  }
  if (command == kCmdBack) {
    switch (m_screen) {
      case 10202:
      case 10203:
      case 10211: return BackSearch();
      case 10204:
      case 10205:
        ztrMarkStepTopicDone(GetView(), ztr::kTopicImportDone);
        return DefaultTarget();
      case 10206: return 10209;
      case 10207: return LeaveForInterview();
      default: return DefaultTarget();
    }
  }
  return DefaultTarget();
}

std::uint16_t ztrImportScreenCmd::GetNextTarget() {
  // Only a completed screen's answer is kept. Before that ComputeTarget gives kNoScreen without
  // importing, so asking early has no effect on the later answer.
  if (m_resolved == 0 && IsCompleted()) m_resolved = ComputeTarget();
  return m_resolved != 0 ? m_resolved : ComputeTarget();
}

void ztrImportScreenCmd::IssueDefaultCommand() {
  SetPendingCommand(kCmdContinue);
  // Drops the answer of an earlier attempt. Without this, Continue on 10206 after a failed import
  // would repeat the old result instead of importing again.
  m_resolved = 0;
  std::uint16_t target = GetNextTarget();
  if (target == ztrScreenDescriptor::kNoScreen) target = m_resolved = LeaveForInterview();
  // DefaultTarget marks the topic only when the descriptor names no screen. This also covers a
  // descriptor that names the interview itself.
  if (target == ztr::kScreenInterview) ztrMarkStepTopicDone(GetView(), ztr::kTopicImportDone);
  // In the view the completed screen moves on by the view's own question
  // for the next screen (answered from m_resolved); a second request here
  // would be answered by the next screen's object.
  if (GetView() == nullptr) ShowTarget(target);
}

void ztrImportScreenCmd::GoBack() {
  ztrScreenCmd::GoBack();
  // Cleared after the base has handled Back, so that the target is worked out anew and not taken
  // from an earlier Continue.
  m_resolved = 0;
  std::uint16_t target = GetNextTarget();
  if (target == ztrScreenDescriptor::kNoScreen) target = m_resolved = LeaveForInterview();
  if (target == ztr::kScreenInterview) {
    SetItemsState(1, ztr::kTopicImport, nullptr);
    ztrMarkStepTopicDone(GetView(), ztr::kTopicImportDone);
  }
  if (GetView() == nullptr) ShowTarget(target);
}

// Source 0 is the individual import and source 1 the business one. 0 means success; a missing
// source or a refusal gives a status of its own without starting the import.
zbsStatus ztrImportScreenCmd::RunImport(int source) {
  if (m_source == nullptr) return ztr::kNoPart;
  ztfDocument* document = ztrScreenTaxDocument(GetView());
  ztrImportServices* imported = ztrImportServices::Get();
  const int kind = imported != nullptr && document != nullptr ? imported->HasImportedData(document->GetFormSet()) : 0;
  // Each source is refused when the form set already holds the other kind of data: kind 4 blocks
  // source 0, kind 2 blocks source 1. Without services or a document the kind is 0 and nothing is
  // refused.
  if ((source == 0 && kind == 4) || (source == 1 && kind == 2)) {
    const bool accounting = source == 0;
    std::string text = LibraryText(accounting ? ztr::kIdsImportedAccounting : ztr::kIdsImportedPersonal);
    // The message is joined from two library texts. A missing one only shortens it; the import is
    // still refused.
    text += LibraryText(accounting ? ztr::kIdsImportedAccounting2 : ztr::kIdsImportedPersonal2);
    zafMessageBox box(text, MB_OK | MB_ICONEXCLAMATION);
    (void)box.DoModal();
    return ztr::kImportRefused;
  }
  // The windows are disabled while the import runs and enabled again before its status is
  // returned, whether it succeeded or failed.
  EnableWindows(false);
  const zbsStatus status = m_source->RunImport(source, true);
  EnableWindows(true);
  return status;
}

// A schedule file leads to its import screen. Without one, a detected return type of 0 leads to
// 10209, and another type starts the TXF import at once. If that import fails or there are no
// services, the current screen stays.
void ztrImportScreenCmd::OnImportIndividual() {
  if (m_source == nullptr) return;
  if (m_source->HasTaxScheduleFile()) {
    ShowTarget(10206);
  } else if (m_source->GetDetectedReturnType() == 0) {
    ShowTarget(10209);
  } else {
    ztfDocument* document = ztrScreenTaxDocument(GetView());
    if (g_services != nullptr && g_services->ImportTxf(document, 0, true) == 0) ShowTarget(10208);
  }
}

void ztrImportScreenCmd::OnImportBusiness() {
  if (m_source == nullptr) return;
  // The import itself waits for Continue on 10207; this only chooses the screen.
  ShowTarget(m_source->HasBusinessScheduleFile() ? 10207 : 10210);
}

void ztrImportScreenCmd::OnImportOther() { ShowTarget(10211); }
