/*
 * Fills and reads the Windows dialogs that ask what to print. The printing dialogs share the
 * caller's options: opening one first replaces a kind that cannot be offered, then posts a click
 * to the matching choice, whose handler sets which sub-choices are enabled. OK turns the ticked
 * buttons back into a kind and flags. The form list passes its result on as a mark on the forms
 * themselves, so it needs no return data. The review dialog instead keeps its answer in a member
 * and works on the caller's printer handles.
 */
#include "printing/jobs/zflPrintDialog.h"

#include <cstdlib>
#include <string>

#include "calc/zCalcReview.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweFormSelectDialog.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"

namespace ids = zflPrintDialogIds;

namespace {

// The window text of a control; empty without one.
std::string ItemText(HWND dialog, int id) {
  // The zeroed buffer gives an empty string if the read fails; longer text is cut at 511
  // characters.
  char text[512] = {};
  if (::GetDlgItem(dialog, id) == nullptr) return {};
  ::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// A single & in control text underlines the next letter as a shortcut, so a title such as "A & B"
// has to go in as "A && B". If the copy or the doubling fails, the text is used as it came.
std::string Doubled(const char* text) {
  zbsString copy;
  if (copy.SetText(text) != 0 || DoubleAmpersands(&copy) != 0) return text;
  return copy.GetText();
}

// Text n after the DEVNAMES header, or empty.
std::string DevNamesText(const DEVNAMES* names, WORD offset) {
  // DEVNAMES offsets count from the start of the block, not from the end of its header, so 0 can
  // never point at a name.
  if (offset == 0) return {};
  return reinterpret_cast<const char*>(names) + offset;
}

}  // namespace

void ShowPrinterLine(HWND dialog, int formatId, int lineId, HGLOBAL devNames) {
  std::string line;
  // The line starts empty and is written on every path, so a missing or unlockable block clears an
  // earlier printer name instead of leaving it on screen.
  if (devNames != nullptr) {
    if (auto* names = static_cast<const DEVNAMES*>(GlobalLock(devNames))) {
      const std::string format = ItemText(dialog, formatId);
      // With the format "%s on %s", device "Laser" and port "LPT1:" the line reads "Laser on
      // LPT1:". The names are copied into the string here because the pointers into the block hold
      // only until the unlock.
      line = zcalc::FormatText(format,
                               {DevNamesText(names, names->wDeviceOffset), DevNamesText(names, names->wOutputOffset)});
      GlobalUnlock(devNames);
    }
  }
  ::SetDlgItemText(dialog, lineId, line.c_str());
}

bool RunPrintSetup(HWND owner, HGLOBAL* devMode, HGLOBAL* devNames) {
  PRINTDLG setup;
  setup.hwndOwner = owner;
  setup.hDevMode = *devMode;
  setup.hDevNames = *devNames;
  setup.Flags = PD_PRINTSETUP;
  // False covers Cancel as well as a failed dialog; the caller's two handles then stay as they
  // were.
  if (!PrintDlg(&setup)) return false;
  if (setup.hDevMode != *devMode && *devMode != nullptr) GlobalFree(*devMode);
  if (setup.hDevNames != *devNames && *devNames != nullptr) GlobalFree(*devNames);
  *devMode = setup.hDevMode;
  *devNames = setup.hDevNames;
  return true;
}

// ---- the printing dialog

AFX_BEGIN_MESSAGE_MAP(zflPrintDialog, zafDialog)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kSetup, OnSetup)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kHelp, OnHelp)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kChoose, OnChoose)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kFiling, OnFiling)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kRecords, OnRecords)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kSelected, OnSelected)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kThisForm, OnThisForm)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kStandard, OnStandard)
AFX_END_MESSAGE_MAP()

zflPrintDialog::zflPrintDialog(std::uint16_t templateId, zflPrintOptions* options, ztfDocument* document,
                               afxWnd* parent)
    : zafDialog(templateId, parent), m_options(options), m_document(document) {}

// A control the template lacks reads as not checked, which lets ReadKind and OnOK test the ids of
// both templates without asking Has first.
bool zflPrintDialog::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void zflPrintDialog::Check(int id, bool on) {
  if (Has(id)) ::CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void zflPrintDialog::Enable(int id, bool on) {
  if (HWND control = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(control, on ? 1 : 0);
}

// The click is posted, not sent, so the button's handler runs only after OnInitDialog has finished
// its own enabling and disabling. The click both ticks the button and reaches the handler through
// the message map.
void zflPrintDialog::PostClick(int id, bool focus) {
  HWND control = ::GetDlgItem(m_hWnd, id);
  if (control == nullptr) return;
  ::PostMessage(control, BM_CLICK, 0, 0);
  if (focus) ::SetFocus(control);
}

// Without a form set nothing speaks against filing, so the answer is true; a form set without a
// definition, or whose definition lacks flag 2, gives false.
bool zflPrintDialog::FilingAllowed() const {
  if (m_options->formSet == nullptr) return true;
  const zfdFormDefSet* definition = m_options->formSet->GetFormDefinition();
  return definition != nullptr && definition->HasFlag(2);
}

void zflPrintDialog::InitCommon(int thisFormId, int thisFormTextId) {
  zafDialog::OnInitDialog();
  CenterWindowOnParent(m_hWnd, 0, 0);
  ShowPrinterName();
  // There are three cases: a current form puts its title into the control's own format text, a
  // negative index disables the choice, and no form with an index of 0 or more leaves the control
  // as the template has it.
  if (m_options->currentForm != nullptr) {
    zbsString title;
    if (zfdFormDef* definition = m_options->currentForm->GetDefinition()) definition->GetTitle(title);
    ::SetDlgItemText(m_hWnd, thisFormId,
                     zcalc::FormatText(ItemText(m_hWnd, thisFormId), {Doubled(title.GetText())}).c_str());
  } else if (m_options->currentFormIndex < 0) {
    ::SetDlgItemText(m_hWnd, thisFormId, Doubled(zafLoadText(ids::kNoActiveFormText).c_str()).c_str());
    Enable(thisFormId, false);
    Enable(thisFormTextId, false);
  }
  // The order of adding sets the meaning of the index: 0 is front to back, 1 back to front.
  // StoreOrderAndCopies reads it the same way, so both must change together.
  HWND order = ::GetDlgItem(m_hWnd, ids::kOrder);
  for (int text : {ids::kFrontToBack, ids::kBackToFront})
    ::SendMessage(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ItemText(m_hWnd, text).c_str()));
  ::SendMessage(order, CB_SETCURSEL, m_options->frontToBack != 0 ? 0 : 1, 0);
  ::SetDlgItemText(m_hWnd, ids::kCopies, std::to_string(m_options->copies).c_str());
}

bool zflPrintDialog::OnInitDialog() {
  InitCommon(ids::kThisForm, ids::kThisFormText);
  const bool filing = FilingAllowed();
  // This has to come before the switch below, which would otherwise click a filing choice that is
  // disabled at the end.
  if (!filing && m_options->kind == zflPrintKind::kFiling) m_options->kind = zflPrintKind::kRecords;
  for (int id : {ids::kStandard, ids::k1040ZI, ids::kStandardText, ids::k1040ZIText}) Enable(id, true);
  // The 1040ZI format is preselected only in the template with a separate filing button. The kind
  // moves along with the tick, so that both say the same.
  if (Has(ids::kFiling) && m_markedFor1040ZI) {
    Check(ids::k1040ZI, true);
    if (m_options->kind == zflPrintKind::kFiling) m_options->kind = zflPrintKind::kFiling1040ZI;
  } else {
    Check(ids::kStandard, true);
  }
  // Without a current form the return is chosen: for filing when the set
  // allows it, else for the records, never a choice that is greyed.
  if (m_options->kind == zflPrintKind::kCurrentForm && !m_options->HasCurrentForm())
    m_options->kind = filing ? zflPrintKind::kFiling : zflPrintKind::kRecords;
  // Only the click is chosen here; the sub-choices follow when the handler runs. A template
  // without kFiling uses kStandard as its filing button.
  switch (m_options->kind) {
    case zflPrintKind::kFiling:
    case zflPrintKind::kFiling1040ZI:
      if (Has(ids::kFiling))
        PostClick(ids::kFiling, true);
      else
        PostClick(ids::kStandard, false);
      break;
    case zflPrintKind::kRecords: PostClick(ids::kRecords, true); break;
    case zflPrintKind::kSelected: PostClick(ids::kSelected, true); break;
    case zflPrintKind::kCurrentForm: PostClick(ids::kThisForm, true); break;
    default: break;
  }
  // Disabling comes last, after the loop above enabled the same controls. The pending click does
  // not undo it: OnRecords, OnSelected and OnThisForm leave these controls alone, and only
  // OnFiling enables them.
  if (!filing)
    for (int id : {ids::kFiling, ids::kStandard, ids::k1040ZI, ids::kStandardText, ids::k1040ZIText}) Enable(id, false);
  // False tells Windows to keep the focus where PostClick has put it.
  return false;
}

void zflPrintDialog::DisableAllOptions() {
  Enable(ids::kChoose, false);
  Enable(ids::kChooseLabel, false);
  // Where kFiling is missing, kStandard is a main choice beside records and selected forms;
  // disabling it would leave the user no way back to filing.
  if (Has(ids::kFiling)) {
    Enable(ids::kStandard, false);
    Enable(ids::kStandardText, false);
  }
  for (int id :
       {ids::k1040ZI, ids::k1040ZIText, ids::kReturnOnly, ids::kRecommended, ids::kAllWorksheets, ids::kReturnOnlyText,
        ids::kRecommendedText, ids::kAllWorksheetsText, ids::kWithDetails, ids::kFormOnly, ids::kCopiesLabel})
    Enable(id, false);
}

void zflPrintDialog::OnFiling() {
  DisableAllOptions();
  for (int id : {ids::kStandard, ids::k1040ZI, ids::kStandardText, ids::k1040ZIText}) Enable(id, true);
  // DisableAllOptions greys buttons but keeps their ticks, so an earlier sub-choice returns when
  // the user comes back to this group. The default applies only when neither is ticked.
  if (!Checked(ids::kStandard) && !Checked(ids::k1040ZI)) Check(ids::kStandard, true);
}

void zflPrintDialog::OnRecords() {
  DisableAllOptions();
  for (int id : {ids::kReturnOnly, ids::kRecommended, ids::kAllWorksheets, ids::kReturnOnlyText, ids::kRecommendedText,
                 ids::kAllWorksheetsText})
    Enable(id, true);
  // Exactly the three record sub-choices are tested; with none ticked yet, the recommended set is
  // the default.
  if (!Checked(ids::kReturnOnly) && !Checked(ids::kRecommended) && !Checked(ids::kAllWorksheets))
    Check(ids::kRecommended, true);
}

void zflPrintDialog::OnSelected() {
  DisableAllOptions();
  for (int id : {ids::kChoose, ids::kChooseLabel, ids::kCopiesLabel, ids::kFormOnly, ids::kWithDetails})
    Enable(id, true);
  if (!Checked(ids::kFormOnly) && !Checked(ids::kWithDetails)) Check(ids::kFormOnly, true);
}

void zflPrintDialog::OnStandard() {
  // In the paper-only template "Standard" is the filing choice itself.
  if (!Has(ids::kFiling)) DisableAllOptions();
}

// Later tests win over earlier ones, and the order matters because sub-choices stay ticked while
// greyed. With kStandard still ticked and kRecords chosen, the kind becomes kFiling first and then
// kRecords. With nothing ticked, the kind in the options stands.
std::uint32_t zflPrintDialog::ReadKind() {
  std::uint32_t kind = m_options->kind;
  if (Checked(ids::kFiling) || Checked(ids::kStandard)) kind = zflPrintKind::kFiling;
  if (Checked(ids::k1040ZI)) kind = zflPrintKind::kFiling1040ZI;
  if (Checked(ids::kRecords)) kind = zflPrintKind::kRecords;
  if (Checked(ids::kSelected)) kind = zflPrintKind::kSelected;
  if (Checked(ids::kThisForm)) kind = m_options->HasCurrentForm() ? zflPrintKind::kCurrentForm : zflPrintKind::kRecords;
  return kind;
}

void zflPrintDialog::StoreOrderAndCopies() {
  // No selection (CB_ERR, -1) counts as back to front.
  m_options->frontToBack = ::SendDlgItemMessage(m_hWnd, ids::kOrder, CB_GETCURSEL, 0, 0) == 0 ? 1 : 0;
  // Text that is no number gives 0 copies, as the decimal conversion does.
  m_options->copies = static_cast<std::uint16_t>(std::atoi(ItemText(m_hWnd, ids::kCopies).c_str()));
}

void zflPrintDialog::OnOK() {
  m_options->kind = ReadKind();
  // The flags are reset first because the options are edited in place and may hold those of an
  // earlier choice.
  m_options->supportingDetails = 0;
  m_options->extras = 0;
  m_options->recommended = 0;
  // All worksheets sets both supportingDetails and extras, recommended sets only its own flag, and
  // return only leaves all three at 0.
  if (m_options->kind == zflPrintKind::kRecords) {
    m_options->supportingDetails = Checked(ids::kAllWorksheets) ? 1 : 0;
    m_options->recommended = Checked(ids::kRecommended) ? 1 : 0;
    m_options->extras = Checked(ids::kAllWorksheets) ? 1 : 0;
  } else if (m_options->kind == zflPrintKind::kSelected) {
    m_options->supportingDetails = Checked(ids::kWithDetails) ? 1 : 0;
  } else if (m_options->kind == zflPrintKind::kFiling && !Checked(ids::kRecords) && Checked(ids::k1040ZI)) {
    m_options->kind = zflPrintKind::kFiling1040ZI;
  }
  StoreOrderAndCopies();
  EndDialog(IDOK);
}

void zflPrintDialog::OnSetup() {
  (void)RunPrintSetup(m_hWnd, &m_options->devMode, &m_options->devNames);
  ShowPrinterName();
}

void zflPrintDialog::ShowPrinterName() {
  ShowPrinterLine(m_hWnd, ids::kPrinterFormat, ids::kPrinterLine, m_options->devNames);
}

void zflPrintDialog::OnHelp() {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic("Scr8661");
}

void zflPrintDialog::OnChoose() {
  // The answer can be ignored: on OK the list has already stored the choice as marks on the forms,
  // and on Cancel the marks are unchanged.
  zflFormChoiceLauncher launcher(m_document, ids::kFormChoice);
  (void)launcher.Run(true, this);
  ::SetFocus(m_hWnd);
}

// ---- the plain printing dialog

AFX_BEGIN_MESSAGE_MAP(zflSimplePrintDialog, zflPrintDialog)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kPrintAll, OnChooseOff)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kPlainThisForm, OnChooseOff)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kPlainSelected, OnChooseOn)
AFX_END_MESSAGE_MAP()

zflSimplePrintDialog::zflSimplePrintDialog(zflPrintOptions* options, ztfDocument* document, afxWnd* parent)
    : zflPrintDialog(ids::kPlain, options, document, parent) {}

bool zflSimplePrintDialog::OnInitDialog() {
  InitCommon(ids::kPlainThisForm, ids::kPlainThisFormText);
  if (m_options->kind == zflPrintKind::kCurrentForm && !m_options->HasCurrentForm())
    m_options->kind = zflPrintKind::kRecords;
  // Every kind other than selected forms or the current form, filing kinds included, opens on
  // "print all".
  int choice = ids::kPrintAll;
  if (m_options->kind == zflPrintKind::kSelected) choice = ids::kPlainSelected;
  if (m_options->kind == zflPrintKind::kCurrentForm) choice = ids::kPlainThisForm;
  Check(choice, true);
  // Check has set the tick at once; the posted click is still needed to run OnChooseOn or
  // OnChooseOff, which sets the state of the kChoose button.
  PostClick(choice, true);
  return false;
}

std::uint32_t zflSimplePrintDialog::ReadKind() {
  std::uint32_t kind = m_options->kind;
  if (Checked(ids::kPrintAll)) kind = zflPrintKind::kAllForms;
  if (Checked(ids::kPlainSelected)) kind = zflPrintKind::kSelected;
  // A ticked current-form button without a current form does not count; the kind found so far
  // stays.
  if (Checked(ids::kPlainThisForm) && m_options->HasCurrentForm()) kind = zflPrintKind::kCurrentForm;
  return kind;
}

// The base calls the virtual ReadKind, so it stores the plain dialog's choice. For kAllForms none
// of its branches applies and the three detail flags stay 0.
void zflSimplePrintDialog::OnOK() { zflPrintDialog::OnOK(); }

// ---- the forms-to-print list

zflFormChoiceDialog::zflFormChoiceDialog(std::uint16_t templateId, ztfDocument* document, bool withSupportingDetails,
                                         afxWnd* parent)
    : zafDialog(templateId, parent), m_document(document), m_withSupportingDetails(withSupportingDetails ? 1 : 0) {}

bool zflFormChoiceDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, ids::kFormList);
  if (list == nullptr || m_document == nullptr) return true;
  const std::string incomplete = zafLoadText(ids::kIncompleteText);
  zbsStatus status = 0;
  zweDocumentFormList forms(&status, m_document);
  // If the form list cannot be built, the loop does not start and the list box stays empty.
  for (ztfFormBase* base = status == 0 ? forms.First() : nullptr; base != nullptr; base = forms.Next()) {
    ztfForm* form = ztfForm::AsForm(base);
    zbsStatus local = 0;
    if (form == nullptr || !form->IsPrintable(&local)) continue;
    // Forms of kind 8 are listed only when the caller asked for supporting details.
    if (form->GetKind() == 8 && m_withSupportingDetails == 0) continue;
    zbsString title;
    form->GetTitle(title, false, false);
    std::string text = title.GetText();
    if (!form->IsComplete(&local)) text += incomplete;
    // The returned index is used for the item data and the selection, since a sorting list box may
    // insert the text anywhere. A negative result means the box took no line, and filling stops.
    const LRESULT line = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (line < 0) break;
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(base));
    if ((form->GetFlags() & kPrintSelectionMark) != 0) ::SendMessage(list, LB_SETSEL, 1, static_cast<LPARAM>(line));
  }
  return true;
}

// Only listed forms are touched: one left out on opening, such as a kind 8 form, keeps the mark it
// had.
void zflFormChoiceDialog::OnOK() {
  HWND list = ::GetDlgItem(m_hWnd, ids::kFormList);
  const int count = list != nullptr ? static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0)) : 0;
  for (int i = 0; i < count; ++i) {
    // The item data holds the ztfFormBase pointer stored on opening, so it must be read back as
    // that type and not as ztfForm. The list does not own the forms; they have to outlive the
    // dialog.
    auto* form = reinterpret_cast<ztfFormBase*>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (form == nullptr) continue;
    // LB_GETSEL gives a positive value for a selected line, 0 for an unselected one and -1 on
    // error, so an error clears the mark.
    if (::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
      form->SetFlagBits(kPrintSelectionMark);
    else
      form->ClearFlagBits(kPrintSelectionMark);
  }
  EndDialog(IDOK);
}

std::unique_ptr<zflFormChoiceDialog> zflFormChoiceLauncher::CreateDialog(bool withSupportingDetails, afxWnd* parent) {
  return std::make_unique<zflFormChoiceDialog>(m_template, m_document, withSupportingDetails, parent);
}

INT_PTR zflFormChoiceLauncher::Run(bool withSupportingDetails, afxWnd* parent) {
  zbsStatus status = 0;
  // The status is not looked at afterwards; the list opens whatever the wait reports.
  CalcBusyWait(&status, 25, 10546, 500);
  std::unique_ptr<zflFormChoiceDialog> dialog = CreateDialog(withSupportingDetails, parent);
  // An override of CreateDialog may return no dialog, which counts as Cancel.
  return dialog != nullptr ? dialog->RunModal() : IDCANCEL;
}

// ---- Print Review

AFX_BEGIN_MESSAGE_MAP(zflReviewPrintDialog, zafDialog)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kReviewItem, OnItem)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kReviewReport, OnReport)
AFX_ON_BN_CLICKED(zflPrintDialogIds::kReviewSetup, OnSetup)
AFX_END_MESSAGE_MAP()

zflReviewPrintDialog::zflReviewPrintDialog(std::uint16_t templateId, zflReviewPrinter* printer, afxWnd* parent)
    : zafDialog(templateId, parent), m_printer(printer) {}

bool zflReviewPrintDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  ShowPrinterLine(m_hWnd, ids::kReviewPrinterFormat, ids::kReviewPrinterLine, m_printer->devNames);
  for (int id : {ids::kReviewItem, ids::kReviewReport})
    if (HWND control = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(control, 1);
  ::CheckDlgButton(m_hWnd, ids::kReviewItem, BST_CHECKED);
  // CheckDlgButton sends no click message, so the member is set here to match the tick.
  m_choice = 0;
  return true;
}

// The choice goes into a member on each click, so GetChoice still answers after the window and its
// buttons are gone.
void zflReviewPrintDialog::OnItem() {
  ::CheckDlgButton(m_hWnd, ids::kReviewReport, BST_UNCHECKED);
  m_choice = 0;
}

void zflReviewPrintDialog::OnReport() {
  ::CheckDlgButton(m_hWnd, ids::kReviewItem, BST_UNCHECKED);
  m_choice = 1;
}

void zflReviewPrintDialog::OnSetup() {
  // The setup works on a copy, but on OK it may free the old handles, which *m_printer still
  // holds. The copy must therefore be written back before anything uses the printer again, the
  // line refresh below included.
  zflReviewPrinter chosen = *m_printer;
  if (!RunPrintSetup(m_hWnd, &chosen.devMode, &chosen.devNames)) return;
  *m_printer = chosen;
  ShowPrinterLine(m_hWnd, ids::kReviewPrinterFormat, ids::kReviewPrinterLine, m_printer->devNames);
}
