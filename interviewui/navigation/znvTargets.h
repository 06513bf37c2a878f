// Small navigation targets every return document registers beside My Tax
// Data: the error-alert switch with its alert dialog ("znvErrorAlert"), the
// Open Form commands' target ("zofPerOpenForm") and the topic-list search
// ("ztrSearch").
//
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "platform/wincore/wincore.h"
#include "returnmodel/base/status.h"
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

// The places the Open Form dialog had when it was last sized: its window
// (screen coordinates) and, in its client coordinates, the list and the
// Open, Remove and Done buttons. A list right edge of 0: nothing saved.
struct zofSavedLayout {
  RECT window{};
  RECT list{};
  RECT open{};
  RECT remove{};
  RECT done{};
};

class zCalcFormDataCache;
class zofOpenFormDialog;
class ztfIndexTreeEntry;

class zofPerOpenForm : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "zofPerOpenForm";
  static constexpr std::uint16_t kCmdOpenForm = 24000;
  static constexpr std::uint16_t kCmdShowMyReturn = 24001;

  explicit zofPerOpenForm(ztfDocument* document) : zafNamedTarget(kName), m_document(document) {}

  virtual bool IsOpenFormDialogUp() const { return m_dialog != nullptr; }
  virtual std::uint32_t GetOpenFormOption() const { return m_option; }
  virtual void SetOpenFormOption(std::uint32_t option) { m_option = option; }
  // The Open Form dialog of the mode (0 open a form, 1 show my return);
  // nothing while it is up. Ended with Open, the chosen form is opened.
  ZBS_NODISCARD virtual zbsStatus RunOpenFormDialog(int mode);
  // The chosen form (when the dialog left one) becomes the last form
  // opened, which the document then shows in a window; a chosen catalogue
  // entry is opened (or added) through the document's form opener first.
  virtual void OpenChosenForm();
  void SetChosenForm(ztfFormBase* form) { m_chosen = form; }
  ztfFormBase* GetChosenForm() const { return m_chosen; }
  void SetChosenEntry(const ztfIndexTreeEntry* entry) { m_chosenEntry = entry; }
  const ztfIndexTreeEntry* GetChosenEntry() const { return m_chosenEntry; }
  int GetCatalogIndex() const { return m_catalogIndex; }
  void SetCatalogIndex(int index) { m_catalogIndex = index; }
  zofSavedLayout& GetSavedLayout() { return m_layout; }
  ztfFormBase* GetLastForm() const { return m_last; }
  ztfDocument* GetDocument() const { return m_document; }
  // The calculation engine's form-data cache, which holds the catalogues
  // of the form sets; null without one.
  virtual zCalcFormDataCache* GetFormDataCache() const;

 protected:
  // Runs the dialog; its end code. Tests replace it.
  virtual INT_PTR RunDialog(zofOpenFormDialog& dialog);

 private:
  void OnOpenForm();
  void OnShowMyReturn();
  void OnUpdateOpenForm(afxCmdUI* ui);

  ztfDocument* m_document;
  zofOpenFormDialog* m_dialog = nullptr;
  std::uint32_t m_option = 0;
  ztfFormBase* m_chosen = nullptr;
  const ztfIndexTreeEntry* m_chosenEntry = nullptr;
  ztfFormBase* m_last = nullptr;
  int m_catalogIndex = 0;
  zofSavedLayout m_layout;
};

class ztrTopicIndexSource;
class ztrTopicRoot;
class ztrTopicSearchDialog;
class ztfTreeNode;
class zbsPtrArray;

// Topic List Search (21022): the topics of the interview's current step
// while the interview view is open (or when the main return offers no
// interview), else the topic index of the federal return.
class ztrSearch : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "ztrSearch";
  static constexpr std::uint16_t kCmdSearchTopics = 21022;

  explicit ztrSearch(ztfDocument* document) : zafNamedTarget(kName), m_document(document) {}
  ztfDocument* GetDocument() const { return m_document; }

  // Runs the search dialog and goes to the chosen topic.
  virtual void SearchTopics();
  // Whether 21022 is enabled: the interview view is open, or the main
  // return offers the interview and the current definition has its topic
  // index (flag 0x10).
  virtual bool CanSearch();
  // Empties the hits (ztfSearchHit, the caller's to delete) and fills them
  // with the topics of the root (null: the view's current root) that match
  // the text; whether any came. No root: false.
  bool SearchOutline(const std::string& text, zbsPtrArray* hits, ztrTopicRoot* root);
  // The node, or null when it belongs to another return and the user
  // declines to go there (text 1297, OK and Cancel).
  ztfTreeNode* ConfirmJump(ztfTreeNode* node, HWND dialog);
  // The interview shows the node's screen.
  ZBS_NODISCARD zbsStatus JumpToNode(ztfTreeNode* node);

 protected:
  // Whether the interview view is open, and its current topic root.
  virtual bool IsInterviewViewOpen();
  virtual ztrTopicRoot* GetCurrentTopicRoot();
  // Whether the main return's definition offers the interview.
  virtual bool MainReturnOffersInterview();
  // Runs a dialog; IDOK or IDCANCEL. Tests replace it.
  virtual INT_PTR RunDialog(ztrTopicSearchDialog& dialog);
  // Asks the question of another return's topic: IDOK or IDCANCEL.
  virtual int AskOtherReturn(const std::string& text);

 private:
  void OnUpdateSearchTopics(afxCmdUI* ui);

  ztfDocument* m_document;
};
