/*
 * Drives three command targets, chiefly the error alert. ShowAlert records the request, checks the
 * shared alert switch, the code and the active form, then runs a dialog that sizes itself to its
 * text. The switch lives in the application's entry table, so the menu toggle and the dialog's
 * check box change the same state. Opening a form hands the last chosen one to the document, and
 * the topic search command is kept disabled.
 */
#include "interviewui/znvTargets.h"

#include <algorithm>

#include "formviews/ztfDocument.h"
#include "interviewui/ztrCmdBase.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winctl/winctl.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/status.h"

namespace {

// MoveWindow places a child in its parent's client coordinates, while GetWindowRect answers in
// screen coordinates, so both corners are converted.
RECT ChildRect(HWND dialog, HWND child) {
  RECT rect{};
  ::GetWindowRect(child, &rect);
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ::ScreenToClient(dialog, &corners[0]);
  ::ScreenToClient(dialog, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Keeps the size and the left edge; an id the template lacks is skipped.
void MoveDown(HWND dialog, int id, int dy) {
  HWND child = ::GetDlgItem(dialog, id);
  if (child == nullptr) return;
  const RECT r = ChildRect(dialog, child);
  ::MoveWindow(child, r.left, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
}

}  // namespace

// The cast gives null when the application object is missing or of another type, so callers must
// test the result.
ztpEntryTable* znvGetEntryTable() {
  auto* app = dynamic_cast<ztfApp*>(GetAppObject());
  return app != nullptr ? app->GetEntryTable() : nullptr;
}

// --- the alert dialog ------------------------------------------------------------------

znvErrorAlertDialog::znvErrorAlertDialog(const std::string& text, afxWnd* parent)
    : zafDialog(kTemplate, parent), m_text(text) {
  // Idle work stops for the whole life of the object, not just while the dialog runs; the
  // destructor makes the matching ResumeIdle call.
  if (auto* app = dynamic_cast<ztfApp*>(GetAppObject())) app->SuspendIdle();
}

znvErrorAlertDialog::~znvErrorAlertDialog() {
  if (auto* app = dynamic_cast<ztfApp*>(GetAppObject())) app->ResumeIdle();
}

bool znvErrorAlertDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  HWND text = ::GetDlgItem(m_hWnd, kText);
  if (text != nullptr) {
    // The text's height, word-wrapped to the static's width in the
    // dialog's font; the dialog grows by the difference and 2 pixels.
    const RECT place = ChildRect(m_hWnd, text);
    // Only the width matters on input: DT_CALCRECT with DT_WORDBREAK keeps it as the wrapping
    // limit and extends the bottom to fit the lines.
    RECT measure{0, 0, place.right - place.left, 0};
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = nullptr;
    // A null answer to WM_GETFONT means the dialog uses the system font, so the DC then keeps its
    // own font and old stays null.
    if (HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
    DrawText(dc, m_text.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The dialog's font must not remain selected in a DC that is being released.
    if (old != nullptr) SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    const int height = measure.bottom - measure.top;
    // With a static 40 pixels high, text of 60 grows the dialog by 22; text of 30 gives -8, which
    // becomes 0, so the dialog never shrinks.
    const int grow = std::max(0, height - (place.bottom - place.top) + 2);
    if (grow > 0) {
      RECT outer{};
      ::GetWindowRect(m_hWnd, &outer);
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + grow,
                     SWP_NOMOVE | SWP_NOZORDER);
      ::MoveWindow(text, place.left, place.top, place.right - place.left, place.bottom - place.top + grow, TRUE);
      // The check box and the OK button sit below the text and move by the same amount, which
      // keeps their spacing.
      MoveDown(m_hWnd, kHide, grow);
      MoveDown(m_hWnd, IDOK, grow);
    }
    ::SetWindowText(text, m_text.c_str());
  }
  // Centring comes last because it depends on the final height.
  CenterWindowOnParent(m_hWnd, 0, 0);
  return true;
}

void znvErrorAlertDialog::OnOK() {
  // The check box is read before the base class ends the dialog. Cancel does not pass here, so
  // m_hide stays false.
  m_hide = IsDlgButtonChecked(m_hWnd, kHide) == BST_CHECKED;
  zafDialog::OnOK();
}

// --- the alert target -------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(znvErrorAlert, zafNamedTarget)
AFX_ON_COMMAND(znvErrorAlert::kCmdToggleAlerts, ToggleAlerts)
AFX_ON_UPDATE_COMMAND_UI(znvErrorAlert::kCmdToggleAlerts, OnUpdateToggleAlerts)
AFX_END_MESSAGE_MAP()

znvErrorAlert::znvErrorAlert(ztfDocument* document) : zafNamedTarget(kName), m_document(document) {}

ztpEntryTable* znvErrorAlert::GetEntryTable() const { return znvGetEntryTable(); }

zbsStatus znvErrorAlert::ShowAlert(const std::string& text, ztfFormBase* form, std::uint16_t code) {
  // Stored before the checks, so GetText and GetCode report the latest request even when no dialog
  // appears.
  m_form = form;
  m_code = code;
  m_text = text;
  ztpEntryTable* table = GetEntryTable();
  // Codes 0 to 26 pass and 27 is the first one refused.
  if (table == nullptr || !table->AreAlertsOn() || code > kLastAlertCode) return 0;
  ztfDocument* active = ztrActiveTaxDocument();
  if (active == nullptr || form == nullptr || active->GetActiveForm() != form) return 0;
  znvErrorAlertDialog dialog(text);
  if (RunDialog(dialog) != IDOK) return 0;
  // The check box counts only after OK, since any other answer has already returned.
  if (dialog.HideChecked()) table->SetAlertsOn(0);
  return kTookIt;
}

void znvErrorAlert::ToggleAlerts() {
  if (ztpEntryTable* table = GetEntryTable()) table->SetAlertsOn(table->AreAlertsOn() ? 0 : 1);
}

// The check mark follows the shared switch, while enabling also depends on this document's
// interview mode. Without a table the command is unchecked and disabled.
void znvErrorAlert::OnUpdateToggleAlerts(afxCmdUI* ui) {
  ztpEntryTable* table = GetEntryTable();
  ui->SetCheck(table != nullptr && table->AreAlertsOn() ? 1 : 0);
  ui->Enable(table != nullptr && !ztrIsInterviewModeOn(m_document));
}

// --- open form ----------------------------------------------------------------------------

zbsStatus zofPerOpenForm::RunOpenFormDialog(int) {
  if (m_dialogUp) return 0;
  return zaf::kNotBuilt;
}

// A choice is used once: it moves to m_last and m_chosen is cleared. A later call without a new
// choice shows m_last again.
void zofPerOpenForm::OpenChosenForm() {
  if (m_chosen != nullptr) m_last = m_chosen;
  m_chosen = nullptr;
  if (m_last != nullptr && m_document != nullptr) (void)m_document->ShowForm(m_last, 0, 0);  // stays when it cannot show
}

// --- topic search ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrSearch, zafNamedTarget)
AFX_ON_UPDATE_COMMAND_UI(ztrSearch::kCmdSearchTopics, OnUpdateSearchTopics)
AFX_END_MESSAGE_MAP()

void ztrSearch::OnUpdateSearchTopics(afxCmdUI* ui) { ui->Enable(false); }
