// The framework's dialog: a window object over a dialog made from a
// template of the resource module, run modally (DoModal) or modeless
// (Create), with OnInitDialog, OnOK and OnCancel to override.
#pragma once

#include "platform/afx/afxWnd.h"

class afxDialog : public afxWnd {
  AFX_DECLARE_DYNAMIC(afxDialog)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  afxDialog() = default;
  explicit afxDialog(UINT templateId, afxWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

  // Runs the dialog modally under its template id: the owner (the parent
  // given, else the main window) is disabled, messages go through the
  // application's pre-translation and the dialog's keyboard interface.
  // Answers EndDialog's result, -1 when the template is missing or the
  // dialog could not be made.
  virtual INT_PTR DoModal();
  // Makes the dialog modeless (shown when its template says WS_VISIBLE);
  // false when it cannot be made.
  using afxWnd::Create;
  virtual bool Create(UINT templateId, afxWnd* parent = nullptr);
  // WM_INITDIALOG: answer true to put the focus on the first tab item.
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  void EndDialog(INT_PTR result) const { ::EndDialog(m_hWnd, result); }
  // The dialog's keyboard interface for modeless dialogs.
  bool PreTranslateMessage(MSG* msg) override;

  UINT m_nIDTemplate = 0;
  afxWnd* m_pParentWnd = nullptr;

 protected:
  void HandleOK() { OnOK(); }
  void HandleCancel() { OnCancel(); }

 private:
  DLGPROC Procedure();
  HWND Owner() const;
};
