// My Tax Data: the "znvEntry" target of a return document (command 11302)
// and its dialog (template 11303), which lists every value the user entered
// in the current return, one line per field: the form and line, what was
// entered and where it came from. The user picks a line and goes to that
// field on its form.
//
// The interview's variant of the dialog (with an "Interview" button) is
// ztrMyTaxDataDialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/navigation/znvEnteredData.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"
#include "toolkit/zwdListBox.h"

class afxCmdUI;
class ztfDocument;
class ztfFormBase;
class znvEntry;

// The list (control 1001): one record per line, drawn in three columns
// with dotted lines between them.
class zafEnteredDataList : public zwdOwnerDrawListBox {
 public:
  static constexpr float kColumns[3] = {0.5f, 0.35f, 0.15f};
  static constexpr std::uint16_t kIdsFontFace = 11393;

  zafEnteredDataList();
  ~zafEnteredDataList() override;

  // Fills the list from the document's current form set; the line of the
  // form set's active position is selected. Answers the collection's
  // status (the lines met before a failure stay).
  ZBS_NODISCARD zbsStatus Fill(ztfDocument* document);
  const std::vector<znvEnteredLine>& GetLines() const { return m_lines; }
  void DrawItem(DRAWITEMSTRUCT* item) override;
  // The three parts of a line's text: before "  :", after it up to "  @",
  // and after that.
  static void SplitLine(const std::string& text, std::string* line, std::string* value, std::string* source);

 private:
  std::vector<znvEnteredLine> m_lines;
  HFONT m_font = nullptr;
};

class zafEnteredDataDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 11303;
  static constexpr int kGoToForm = 1000;
  static constexpr int kList = 1001;
  static constexpr int kClose = 1002;
  static constexpr int kHelp = 1003;
  static constexpr int kValueHeader = 1004;
  static constexpr int kSourceHeader = 1005;
  // The dialog's set-default-id message.
  static constexpr UINT kSetDefaultId = 1025;

  zafEnteredDataDialog(znvEntry* owner, ztfDocument* document, afxWnd* parent = nullptr);

  bool OnInitDialog() override;
  zafEnteredDataList& GetList() { return m_list; }
  ztfDocument* GetDocument() const { return m_document; }
  // The selected line goes to the owner (with the go-to flag when a line
  // is selected); the dialog ends with OK.
  void GetChosen();

 protected:
  // A variant's own template, laid out as this one.
  zafEnteredDataDialog(std::uint16_t templateId, znvEntry* owner, ztfDocument* document, afxWnd* parent);
  void OnGoToForm();
  void OnClose();
  void OnHelp();
  void OnSelectionChange();
  void OnDoubleClick();
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);

 private:
  void RecordLayout();

  znvEntry* m_owner;
  ztfDocument* m_document;
  zafEnteredDataList m_list;
  RECT m_dialog{};
  RECT m_controls[7]{};  // the list, the two headers, the buttons (a variant's fourth last)
  SIZE m_initial{};
  bool m_recorded = false;
};

class znvEntry : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "znvEntry";
  static constexpr std::uint16_t kCmdShowEnteredData = 11302;

  znvEntry(ztfDocument* document, ztfDocument* second = nullptr);

  // The My Tax Data dialog; a chosen line's field is shown.
  virtual void ShowEnteredData();
  // Opens the chosen form in a window at the chosen field and row.
  virtual void GoToChosenField();

  // The choice the dialog leaves.
  void ClearChoice();
  void SetChoice(ztfFormBase* form, std::uint16_t field, std::uint16_t row, bool goTo);
  bool HasChoice() const { return m_goTo; }
  ztfFormBase* GetChosenForm() const { return m_form; }
  std::uint16_t GetChosenField() const { return m_field; }
  std::uint16_t GetChosenRow() const { return m_row; }
  ztfDocument* GetDocument() const { return m_document; }
  ztfDocument* GetSecondDocument() const { return m_second; }

 protected:
  // Runs the dialog; IDOK or IDCANCEL. Tests replace it.
  virtual INT_PTR RunDialog(zafEnteredDataDialog& dialog) { return dialog.DoModal(); }

 private:
  void OnUpdateShowEnteredData(afxCmdUI* ui);

  ztfDocument* m_document;
  ztfDocument* m_second;
  bool m_goTo = false;
  ztfFormBase* m_form = nullptr;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
};
