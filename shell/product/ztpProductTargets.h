// The product's variants of the document's form-side targets: while the
// guided interview shows the return they turn commands off or send them to
// the interview; a form is removed only after the question asked before
// changing a return that was filed electronically. Also the product's
// Yes/No confirmation with a Help button (template 24209).
#pragma once

#include <cstdint>
#include <memory>

#include "formviews/zfmFormCommands.h"
#include "formviews/ztfDocumentTargets.h"
#include "formviews/zweErrorSummary.h"
#include "import/zimImport.h"
#include "import/zimSornellTarget.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "shell/framework/zafDialog.h"

class ztfDocument;

// The guided interview shows the document's return (null: the active
// document): the current form set offers the interview and the return's
// interview mode is on.
bool ztpIsInterviewShowing(ztfDocument* document);

// "zrnTaxReturnNavigation" with the transfers: a dependent return is brought
// up to date from its parent when it is opened, last year's state data is
// offered once when a state return becomes current, and 23606 transfers
// last year's return. Without the conversion engine none of them runs: the
// dependent return opens as stored and 23606 stays grey.
class ztpReturnNavigation : public zrnTaxReturnNavigation {
 public:
  explicit ztpReturnNavigation(ztfDocument* document) : zrnTaxReturnNavigation(document), m_document(document) {}
  int TransferPriorYear(bool quiet, bool create, const char* path) override;
  bool CanTransfer() const override;
  ZBS_NODISCARD zbsStatus UpdateFromParent(ztfFormSetBase* parent, ztfFormSetBase* child) override;
  void OfferPriorYearData(ztfFormSetBase* formSet) override;

 private:
  ztfDocument* m_document;
};

// "zfmRemoveForm": 12212 asks the filing question first; greyed while the
// interview shows.
class ztpRemoveForm : public zfmRemoveForm {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit ztpRemoveForm(ztfDocument* document) : zfmRemoveForm(document) {}
  // Whether a removal may run: not while the interview shows.
  bool MayRemove() const;

 protected:
  void OnProductRemove();
  void OnUpdateProductRemove(afxCmdUI* ui);
};

// "zfmSmartWorksheets": 12214 greyed while the interview shows.
class ztpSmartWorksheets : public zfmSmartWorksheets {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using zfmSmartWorksheets::zfmSmartWorksheets;

 protected:
  void OnUpdateProductToggle(afxCmdUI* ui);
};

// The list of the tax authority's rejects of a filed return, in the
// "Form Errors" window over a table of their own: Go To shows the field a
// reject names (leaving the interview when it shows).
class ztpRejectSummary : public znvErrorSummary {
 public:
  // The table is emptied and filled by Fill.
  // The code of a reject's entry (no calculation item has it).
  static constexpr std::uint16_t kRejectCode = 0xFFF0;
  ztpRejectSummary(ztfDocument* document, zbsEntryTable* table);
  zweErrorSummaryView* CreateSummaryWindow() override;
  // The rejects that stand now, a window's list shown again.
  ZBS_NODISCARD zbsStatus Fill();
};

// "znvErrorSummary": 11300. While the interview shows, it lists the rejects
// of a return the tax authority rejected (greyed when there are none) and
// leaves the interview for the forms; otherwise the errors the forms'
// checks found.
class ztpErrorSummary : public znvErrorSummary {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  ztpErrorSummary(ztfDocument* document, zbsEntryTable* table);
  ~ztpErrorSummary() override;
  // The product's "Form Errors" window (layout 21003).
  zweErrorSummaryView* CreateSummaryWindow() override;
  // Opens (or raises) the list of rejects, filled anew.
  ZBS_NODISCARD zbsStatus OpenRejects();
  ztpRejectSummary* GetRejects() const { return m_rejects.get(); }

 protected:
  void OnProductErrorSummary();
  void OnUpdateProductErrorSummary(afxCmdUI* ui);

 private:
  std::unique_ptr<zbsEntryTable> m_rejectTable;
  std::unique_ptr<ztpRejectSummary> m_rejects;
};

// Template 24209: the text of the string id given, Yes (6), No (7) and Help
// (1084, Program Help topic "Scr8659").
class ztpConfirmDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 24209;
  static constexpr int kText = 1039;
  static constexpr int kHelp = 1084;
  static constexpr const char* kHelpTopic = "Scr8659";
  explicit ztpConfirmDialog(std::uint16_t textId, afxWnd* parent = nullptr);
  bool OnInitDialog() override;

 private:
  void OnYes();
  void OnNo();
  void OnHelp();

  std::uint16_t m_textId;
};

// The import targets' removal question: the confirmation dialog above,
// installed at start-up.
zimRemovalQuestion& ztpGetRemovalQuestion();
