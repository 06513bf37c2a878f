// The dialogs in which the user says what to print.
//
// zflPrintDialog is the "Printing" dialog of a forms print: the return for
// filing (on paper, or in the 1040ZI format in template 12004), for the
// user's records (tax return only, recommended or all forms and
// worksheets), the forms chosen in a list, or the current form; then the
// printer, the number of copies and the print order. It edits the print's
// options in place and ends with IDOK for "&Print". zflSimplePrintDialog is
// its plain form (template 12007) for form sets without filing choices.
// zflFormChoiceDialog lists the printable forms of the document's current
// form set (template 12001) and marks the chosen ones for printing;
// zflFormChoiceLauncher runs it after pending calculations. The review
// windows ask with zflReviewPrintDialog (templates 11102 and 11103) whether
// to print the item on screen or the whole report.
#pragma once

#include <cstdint>

#include "printing/jobs/zflPrintOptions.h"
#include "shell/framework/zafDialog.h"

class ztfDocument;

namespace zflPrintDialogIds {
// Templates.
inline constexpr std::uint16_t kFormChoice = 12001;
inline constexpr std::uint16_t kPaperOnly = 12003;
inline constexpr std::uint16_t kPaperOr1040ZI = 12004;
inline constexpr std::uint16_t kPlain = 12007;
inline constexpr std::uint16_t kReviewTip = 11102;
inline constexpr std::uint16_t kReviewScreen = 11103;
// Controls of the printing dialogs.
inline constexpr int kFormList = 12000;
inline constexpr int kSetup = 12001;
inline constexpr int kChoose = 12002;
inline constexpr int kFiling = 12003;
inline constexpr int kRecords = 12004;
inline constexpr int kSelected = 12005;
inline constexpr int kThisForm = 12006;
inline constexpr int kPrinterFormat = 12009;
inline constexpr int kPrinterLine = 12010;
inline constexpr int kOrder = 12011;
inline constexpr int kFrontToBack = 12012;
inline constexpr int kBackToFront = 12013;
inline constexpr int kCopies = 12014;
inline constexpr int kChooseLabel = 12018;
inline constexpr int kCopiesLabel = 12020;
inline constexpr int kHelp = 12022;
inline constexpr int kStandard = 12048;
inline constexpr int k1040ZI = 12049;
inline constexpr int kReturnOnly = 12050;
inline constexpr int kRecommended = 12051;
inline constexpr int kAllWorksheets = 12052;
inline constexpr int kFormOnly = 12053;
inline constexpr int kWithDetails = 12054;
inline constexpr int kStandardText = 12055;
inline constexpr int k1040ZIText = 12056;
inline constexpr int kReturnOnlyText = 12057;
inline constexpr int kRecommendedText = 12058;
inline constexpr int kAllWorksheetsText = 12059;
inline constexpr int kThisFormText = 12060;
inline constexpr int kPrintAll = 12061;
inline constexpr int kPlainSelected = 12062;
inline constexpr int kPlainThisForm = 12063;
inline constexpr int kPlainThisFormText = 12064;
// Controls of the review print dialogs.
inline constexpr int kReviewItem = 1011;
inline constexpr int kReviewReport = 1012;
inline constexpr int kReviewSetup = 1013;
inline constexpr int kReviewPrinterLine = 1014;
inline constexpr int kReviewPrinterFormat = 1015;
// Strings.
inline constexpr std::uint16_t kIncompleteText = 12141;
inline constexpr std::uint16_t kNoActiveFormText = 12142;
}  // namespace zflPrintDialogIds

// "%s on %s" (the format text of the control) with the device and port
// names of the DEVNAMES block, into the printer line; empty without one.
void ShowPrinterLine(HWND dialog, int formatId, int lineId, HGLOBAL devNames);
// The setup-only print dialog over the handles: on OK the dialog's handles
// replace them (the old ones freed when they differ); answers whether OK.
bool RunPrintSetup(HWND owner, HGLOBAL* devMode, HGLOBAL* devNames);

class zflPrintDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // templateId 12003 or 12004. The options are edited in place.
  zflPrintDialog(std::uint16_t templateId, zflPrintOptions* options, ztfDocument* document, afxWnd* parent = nullptr);

  // Whether the active return is marked for the 1040ZI format (the print
  // library's answer); template 12004 then opens on "1040ZI".
  void SetMarkedFor1040ZI(bool marked) { m_markedFor1040ZI = marked; }

  bool OnInitDialog() override;
  void OnOK() override;
  virtual void ShowPrinterName();
  // The kind the checked choices give.
  virtual std::uint32_t ReadKind();
  virtual void DisableAllOptions();

 protected:
  void OnSetup();
  void OnHelp();
  // Runs the forms-to-print list with supporting-details forms; the
  // product's dialog lists them without.
  virtual void OnChoose();
  void OnFiling();
  void OnRecords();
  void OnSelected();
  // The form alone: no choice of another group stays open to be ticked.
  void OnThisForm() { DisableAllOptions(); }
  void OnStandard();

  // The framework's start, centring, the printer line, the current-form
  // choice (its text, or "No Active Form" disabled), the order and copies.
  void InitCommon(int thisFormId, int thisFormTextId);
  // Order and copies into the options.
  void StoreOrderAndCopies();
  // Whether the form set offers filing choices.
  bool FilingAllowed() const;
  bool Checked(int id) const;
  void Check(int id, bool on);
  void Enable(int id, bool on);
  bool Has(int id) const { return ::GetDlgItem(m_hWnd, id) != nullptr; }
  // A click posted to the choice, which takes the focus.
  void PostClick(int id, bool focus);

  zflPrintOptions* m_options;
  ztfDocument* m_document;
  bool m_markedFor1040ZI = false;
};

class zflSimplePrintDialog : public zflPrintDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zflSimplePrintDialog(zflPrintOptions* options, ztfDocument* document, afxWnd* parent = nullptr);
  bool OnInitDialog() override;
  void OnOK() override;
  std::uint32_t ReadKind() override;

 protected:
  void OnChooseOff() { Enable(zflPrintDialogIds::kChoose, false); }
  void OnChooseOn() { Enable(zflPrintDialogIds::kChoose, true); }
};

class zflFormChoiceDialog : public zafDialog {
 public:
  zflFormChoiceDialog(std::uint16_t templateId, ztfDocument* document, bool withSupportingDetails,
                      afxWnd* parent = nullptr);
  bool OnInitDialog() override;
  // Marks the selected forms for printing and clears the mark of the others.
  void OnOK() override;

 private:
  ztfDocument* m_document;
  std::uint16_t m_withSupportingDetails;
};

class zflFormChoiceLauncher {
 public:
  explicit zflFormChoiceLauncher(ztfDocument* document, std::uint16_t templateId = zflPrintDialogIds::kFormChoice)
      : m_document(document), m_template(templateId) {}
  virtual ~zflFormChoiceLauncher() = default;
  // Waits for pending calculations, then runs the list; its answer.
  INT_PTR Run(bool withSupportingDetails, afxWnd* parent = nullptr);

 protected:
  virtual std::unique_ptr<zflFormChoiceDialog> CreateDialog(bool withSupportingDetails, afxWnd* parent);

 private:
  ztfDocument* m_document;
  std::uint16_t m_template;
};

// The printer settings a review print uses; the caller owns the handles.
struct zflReviewPrinter {
  HGLOBAL devMode = nullptr;
  HGLOBAL devNames = nullptr;
};

class zflReviewPrintDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // templateId 11102 (a tip) or 11103.
  zflReviewPrintDialog(std::uint16_t templateId, zflReviewPrinter* printer, afxWnd* parent = nullptr);
  bool OnInitDialog() override;
  // 0 the item on screen, 1 the report.
  std::uint16_t GetChoice() const { return m_choice; }

 private:
  void OnItem();
  void OnReport();
  void OnSetup();

  zflReviewPrinter* m_printer;
  std::uint16_t m_choice = 0;
};
