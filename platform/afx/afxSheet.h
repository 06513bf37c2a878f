// The framework's property sheets and pages over the control layer's
// sheets: pages are dialogs from templates whose objects take the sheet's
// PSN_ notifications as virtual calls; the sheet runs modally or modeless,
// as tabs or as a wizard.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/afxDialog.h"
#include "platform/winctl/wxframes.h"

class afxPropertySheet;

class afxPropertyPage : public afxDialog {
  AFX_DECLARE_DYNAMIC(afxPropertyPage)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit afxPropertyPage(UINT templateId, UINT captionId = 0);

  // PSP_ flags; a caption string id adds PSP_USETITLE.
  DWORD m_dwFlags = 0;
  std::string m_strCaption;

  afxPropertySheet* GetSheet() const { return m_pSheet; }
  // PSN_SETACTIVE: false skips the page.
  virtual bool OnSetActive() { return true; }
  // PSN_KILLACTIVE: false keeps the page.
  virtual bool OnKillActive() { return true; }
  // PSN_APPLY: false keeps the sheet open on this page; the base runs OnOK.
  virtual bool OnApply() {
    OnOK();
    return true;
  }
  // PSN_RESET: the base runs OnCancel.
  virtual void OnReset() { OnCancel(); }
  // A page's OK and Cancel end nothing (the sheet does).
  void OnOK() override {}
  void OnCancel() override {}
  // PSN_QUERYCANCEL: false keeps the sheet open.
  virtual bool OnQueryCancel() { return true; }
  // PSN_WIZBACK / PSN_WIZNEXT: 0 the neighbour, -1 stay, else a page's template id.
  virtual LRESULT OnWizardBack() { return 0; }
  virtual LRESULT OnWizardNext() { return 0; }
  // PSN_WIZFINISH: false keeps the wizard open.
  virtual bool OnWizardFinish() { return true; }
  // PSM_CHANGED / PSM_UNCHANGED to the sheet (the Apply button).
  void SetModified(bool changed = true) const;

  // The message map first (AFX_ON_NOTIFY with id 0), then the PSN_ virtuals
  // for notifications from the page or its sheet.
  bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Page Up and Ctrl+Page Down are the
  // sheet's (they change the page) before the page's own keys.
  bool PreTranslateMessage(MSG* msg) override;

 private:
  friend class afxPropertySheet;
  afxPropertySheet* m_pSheet = nullptr;
};

class afxPropertySheet : public afxWnd {
  AFX_DECLARE_DYNAMIC(afxPropertySheet)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit afxPropertySheet(const char* caption = "", afxWnd* parent = nullptr, UINT selectPage = 0);
  afxPropertySheet(UINT captionId, afxWnd* parent, UINT selectPage = 0);

  // PSH_ flags of the sheet (PSH_WIZARD, PSH_HASHELP, PSH_NOAPPLYNOW).
  DWORD m_dwFlags = 0;
  std::string m_strCaption;
  UINT m_nStartPage = 0;
  afxWnd* m_pParentWnd = nullptr;
  // The modal loop's id (the responder answers sheets by it); 0 takes the
  // first page's template id.
  UINT m_nLoopId = 0;
  // Window styles added to the sheet's (WS_THICKFRAME: resizable).
  DWORD m_dwExtraStyle = 0;

  void AddPage(afxPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  afxPropertyPage* GetPage(int index) const;
  int GetPageIndex(const afxPropertyPage* page) const;
  afxPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // PSM_SETCURSEL; before creation the start page.
  bool SetActivePage(int index);
  bool SetActivePage(afxPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  void SetWizardMode() { m_dwFlags |= PSH_WIZARD; }
  bool IsWizard() const { return (m_dwFlags & PSH_WIZARD) != 0; }
  void SetWizardButtons(DWORD flags) const { SendMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags)); }
  void SetFinishText(const char* text) const { SendMessage(PSM_SETFINISHTEXT, 0, reinterpret_cast<LPARAM>(text)); }
  // PSM_PRESSBUTTON (the press is posted).
  void PressButton(WPARAM button) const { SendMessage(PSM_PRESSBUTTON, button); }
  void SetTitle(const char* text, UINT style = 0);
  HWND GetTabControl() const { return reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL)); }

  // Runs the sheet modally: answers IDOK, IDCANCEL or ID_WIZFINISH
  // (wxSheetFinishId) by the button that ended it, -1 when it could not be made.
  virtual INT_PTR DoModal();
  // Makes the sheet modeless (style: window styles added to the sheet's);
  // a sheet of tabs then hides OK, Cancel, Apply and Help and loses their
  // row (a wizard keeps its buttons). False when it cannot be made.
  virtual bool Create(afxWnd* parent = nullptr, DWORD style = 0);
  // Ends a modal run with result; a modeless sheet is destroyed.
  void EndDialog(INT_PTR result);
  // Key messages of a modeless sheet go through the sheet's keyboard interface.
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  // Builds the control layer's header: pages attach to their objects.
  PROPSHEETHEADER BuildHeader(DWORD extraFlags);
  std::vector<afxPropertyPage*> m_pages;
  bool m_modal = false;
};

inline constexpr INT_PTR ID_WIZFINISH = wxSheetFinishId;
inline constexpr INT_PTR ID_WIZBACK = wxSheetBackId;
inline constexpr INT_PTR ID_WIZNEXT = wxSheetNextId;
