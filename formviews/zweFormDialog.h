// Dialogs that show a form: the form dialog embeds a form view above its
// row of buttons, shrinks to the form, keeps Print from starting a second
// print job and passes the focus between the form and its buttons when Tab
// leaves the form. The copy sheet is the wizard in which the copy pages
// let the user pick or create a copy; Alt with a radio button's mnemonic
// works there although the radio texts are set at run time.
#pragma once

#include <cstdint>

#include "formviews/zwePageView.h"
#include "shell/framework/zafDialog.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdSheet.h"

class ztfDocument;
class ztfForm;
class zweFormView;

// Controls and texts of form dialogs.
inline constexpr int kZweDialogButtonRow = 1003;  // also Close
inline constexpr int kZweDialogPrint = 1004;
inline constexpr std::uint16_t kIdsPrintRunning = 10603;
// The command Print sends to the main window.
inline constexpr UINT kZweCmdPrintForm = 10006;

// Print of a dialog that shows a form: refused with 10603 while a print job
// runs, else the main window's print command for the current form; the
// focus goes back where it was. Whether that command is enabled now.
void zweRunFormPrint(afxWnd* dialog);
bool zweCanPrintForm();

class zweFormDialog : public zafDialog {
  AFX_DECLARE_DYNAMIC(zweFormDialog)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zweFormDialog(ztfDocument* document, ztfForm* form, std::uint16_t templateId);
  ~zweFormDialog() override;

  // Makes the view over the area (client coordinates); it may make the
  // area shorter when the form needs less. Null: the dialog cancels.
  virtual zweFormView* CreateView(RECT* area) = 0;
  virtual void SetTitleId(std::uint16_t id) { m_titleId = id; }
  virtual std::uint16_t GetTitleId() const { return m_titleId; }

  bool OnInitDialog() override;
  void OnOK() override;

  zweFormView* GetView() const { return m_view; }
  ztfForm* GetForm() const { return m_form; }
  ztfDocument* GetDocument() const { return m_document; }
  // The window inside the view that Tab leaves from (the view by default).
  void SetEditorWindow(HWND window) { m_editorWindow = window; }

 protected:
  void OnPrint();
  void OnClose();
  // wParam non-zero: backwards. 1 when a control took the focus.
  LRESULT OnLeaveForm(WPARAM wParam, LPARAM lParam);

  ztfDocument* m_document;
  ztfForm* m_form;
  zweFormView* m_view = nullptr;
  HWND m_editorWindow = nullptr;
  std::uint16_t m_titleId = 0;
};

// The frame around a form dialog's view; it remembers the window that had
// the focus before it.
class zweFormDialogHost : public zwdHostedPane {
  AFX_DECLARE_DYNAMIC(zweFormDialogHost)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zweFormDialogHost(afxWnd* hosted) : zwdHostedPane(hosted, false) {}
  HWND GetPreviousFocus() const { return m_previousFocus; }

 protected:
  void OnSetFocus(HWND old);
  HWND m_previousFocus = nullptr;
};

// Radio buttons of the copy pages: choose an existing copy, create a new one.
inline constexpr int kZweCopyExisting = 1001;
inline constexpr int kZweCopyCreate = 1003;

class zweCopySheet : public zwdPropertySheet {
  AFX_DECLARE_DYNAMIC(zweCopySheet)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zweCopySheet() = default;
  // The control that gets the focus when the sheet gives it back.
  void SetFocusControl(afxWnd* control) { m_focus = control != nullptr ? control->GetSafeHwnd() : nullptr; }
  void SetFocusWindow(HWND control) { m_focus = control; }
  HWND GetFocusControl() const { return m_focus; }
  void FocusFirstTabStop() override;
  bool PreTranslateMessage(MSG* msg) override;
  // Alt with the key: a radio mnemonic of the active page is taken (true).
  bool HandleMnemonic(UINT key);
  // The candidate chosen on the activity-type page.
  void SetChosenCandidate(std::uint16_t index) { m_chosenCandidate = index; }
  std::uint16_t GetChosenCandidate() const { return m_chosenCandidate; }

 private:
  HWND m_focus = nullptr;
  std::uint16_t m_chosenCandidate = 0;
};

// The character after the first "&" of the control's text; 0 for none.
char zweMnemonicOf(HWND control);
