// Small navigation targets every return document registers beside My Tax
// Data: the error-alert switch with its alert dialog ("znvErrorAlert"), the
// Open Form commands' target ("zofPerOpenForm") and the topic-list search
// ("ztrSearch").
//
// The Open Form dialog and the topic outline belong to the interview
// screens: until they exist, 24000 and 24001 have no handler (forms open
// through the form list) and 21022 stays disabled.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class ztfDocument;
class ztfFormBase;

// The error alert (template 11301): the text grows the dialog as needed;
// "Hide further error warnings" turns the alerts off.
class znvErrorAlertDialog : public zafDialog {
 public:
  static constexpr std::uint16_t kTemplate = 11301;
  static constexpr int kHide = 1000;
  static constexpr int kText = 1001;

  znvErrorAlertDialog(const std::string& text, afxWnd* parent = nullptr);
  ~znvErrorAlertDialog() override;

  bool OnInitDialog() override;
  void OnOK() override;
  bool HideChecked() const { return m_hide; }

 private:
  std::string m_text;
  bool m_hide = false;
};

class znvErrorAlert : public zafNamedTarget, public ztpEntryTable::AlertTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "znvErrorAlert";
  static constexpr std::uint16_t kCmdToggleAlerts = 11301;
  // Codes above this show no alert.
  static constexpr std::uint16_t kLastAlertCode = 26;
  // The answer after the user closed the alert with OK.
  static constexpr zbsStatus kTookIt = 1011;

  explicit znvErrorAlert(ztfDocument* document);

  // Shows the alert when alerts are on, the code is at most 26 and the
  // form is the current form window's: kTookIt after OK, else 0.
  ZBS_NODISCARD zbsStatus ShowAlert(const std::string& text, ztfFormBase* form, std::uint16_t code) override;
  void ToggleAlerts();

  const std::string& GetText() const { return m_text; }
  std::uint16_t GetCode() const { return m_code; }

 protected:
  // Runs the dialog; IDOK or IDCANCEL. Tests replace it.
  virtual INT_PTR RunDialog(znvErrorAlertDialog& dialog) { return dialog.DoModal(); }
  // The table that holds the alert switch: the application's.
  virtual ztpEntryTable* GetEntryTable() const;

 private:
  void OnUpdateToggleAlerts(afxCmdUI* ui);

  ztfDocument* m_document;
  ztfFormBase* m_form = nullptr;
  std::uint16_t m_code = 0;
  std::string m_text;
};

// The alert switch of the program's entry table; null without one.
ztpEntryTable* znvGetEntryTable();

class zofPerOpenForm : public zafNamedTarget {
 public:
  static constexpr const char* kName = "zofPerOpenForm";

  explicit zofPerOpenForm(ztfDocument* document) : zafNamedTarget(kName), m_document(document) {}

  virtual bool IsOpenFormDialogUp() const { return m_dialogUp; }
  virtual std::uint32_t GetOpenFormOption() const { return m_option; }
  virtual void SetOpenFormOption(std::uint32_t option) { m_option = option; }
  // The Open Form dialog of the mode (0 open a form, 1 show my return);
  // zaf::kNotBuilt until the interview screens give it.
  ZBS_NODISCARD virtual zbsStatus RunOpenFormDialog(int mode);
  // The chosen form (when the dialog left one) becomes the last form
  // opened, which the document then shows in a window.
  virtual void OpenChosenForm();
  void SetChosenForm(ztfFormBase* form) { m_chosen = form; }
  ztfFormBase* GetLastForm() const { return m_last; }

 private:
  ztfDocument* m_document;
  bool m_dialogUp = false;
  std::uint32_t m_option = 0;
  ztfFormBase* m_chosen = nullptr;
  ztfFormBase* m_last = nullptr;
};

class ztrSearch : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "ztrSearch";
  static constexpr std::uint16_t kCmdSearchTopics = 21022;

  explicit ztrSearch(ztfDocument* document) : zafNamedTarget(kName), m_document(document) {}
  ztfDocument* GetDocument() const { return m_document; }

 private:
  // Both search dialogs go through the interview's topic outline, which
  // does not exist yet: disabled.
  void OnUpdateSearchTopics(afxCmdUI* ui);

  ztfDocument* m_document;
};
