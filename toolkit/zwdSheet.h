// The program's tabbed sheets and wizards over the framework's property
// sheets: a sheet with its own row of buttons that owns its pages, a wizard
// with a kept title and its ending code, and the matching pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxSheet.h"

// The sheet's own buttons.
inline constexpr UINT kZwdSheetOk = 8005;
inline constexpr UINT kZwdSheetCancel = 8006;
inline constexpr UINT kZwdSheetHelp = 8007;
// Their texts.
inline constexpr std::uint16_t kZwdOkText = 9035;
inline constexpr std::uint16_t kZwdCancelText = 9036;
inline constexpr std::uint16_t kZwdHelpText = 9040;

class zwdSheetPage;

class zwdButtonSheet : public afxPropertySheet {
  AFX_DECLARE_DYNAMIC(zwdButtonSheet)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zwdButtonSheet(UINT captionId, afxWnd* parent, UINT firstPage, bool help);
  zwdButtonSheet(const char* caption, UINT firstPage, bool help);
  // Its own buttons, then its owned pages.
  ~zwdButtonSheet() override;

  // The page is the sheet's from now on; false for none.
  bool AddOwnedPage(afxPropertyPage* page);
  // Before creation: the sheet gets a sizing border.
  void SetResizable(bool on);
  bool IsModal() const { return m_modal; }
  bool HasHelp() const { return (m_dwFlags & PSH_HASHELP) != 0; }
  int GetOwnedPageCount() const { return static_cast<int>(m_owned.size()); }

  virtual bool SetActivePageIndex(int index);
  virtual int ArrangeSheet() { return 0; }
  // Modeless only: OK, Cancel and (with help) Help at the bottom-right
  // corner; -1 when one cannot be made.
  virtual int CreateSheetButtons();
  virtual void OnSheetHook(int) {}
  // The active page's first visible tab stop gets the focus.
  virtual void FocusFirstTabStop();
  // Modeless: the window goes; modal: the active page cancels and the run
  // ends with IDCANCEL.
  virtual void CancelSheet();
  // ZWM_IDLEREFRESH to the active page.
  virtual void RefreshActivePage();
  virtual afxPropertyPage* GetWizardTarget(bool forward) {
    (void)forward;
    return nullptr;
  }
  // A button at the bottom-right corner (rect: its size; null: 84 x 24);
  // the buttons made before it move left by their own width and 6.
  bool AddSheetButton(const char* text, UINT id, const RECT* rect, DWORD style);

  INT_PTR DoModal() override;
  // A sheet made as a window (modeless) deletes itself when it goes.
  bool Create(afxWnd* parent = nullptr, DWORD style = 0) override;
  // Escape cancels the sheet, for the keys of its own windows only.
  bool PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override;

 protected:
  // Whether the message is for the sheet or a window inside it (not for a
  // dialog or box it opened, whose owner it is).
  bool IsOwnMessage(const MSG* msg) const;
  void OnOkButton();
  void OnCancelButton() { CancelSheet(); }
  void OnHelpButton();
  LRESULT OnIdleRefresh(WPARAM, LPARAM);
  // WM_QUERYNEWPALETTE and WM_PALETTECHANGED: the application's palette
  // handlers (zafOnPaletteMessage).
  LRESULT OnPaletteMessage(WPARAM wParam, LPARAM lParam);

  std::vector<std::unique_ptr<afxPropertyPage>> m_owned;
  std::vector<std::unique_ptr<afxWnd>> m_buttons;
  bool m_selfDeleting = false;
};

// A wizard: a kept title, the button that ended it, and Back and Next that
// a derived wizard may steer to other pages.
class zwdPropertySheet : public zwdButtonSheet {
  AFX_DECLARE_DYNAMIC(zwdPropertySheet)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  enum Ending { kNone = 0, kFinish = 1, kOk = 2, kCancel = 3 };
  explicit zwdPropertySheet(UINT firstPage = 0);

  // Owned; with positions, the wizard buttons of the pages follow their
  // place (only, first, middle, last).
  bool AddWizardPage(zwdSheetPage* page, bool setPositions);
  // Records the ending (Finish 1, OK 2, Cancel 3), then PSM_PRESSBUTTON.
  void PressButton(WPARAM button);
  // The title the window keeps: other window texts are refused.
  void SetTitle(const char* text);
  const std::string& GetTitle() const { return m_title; }
  Ending GetEnding() const { return m_ending; }

  int ArrangeSheet() override;
  int CreateSheetButtons() override { return 0; }
  // 1 for Finish or OK, 2 for Cancel.
  INT_PTR DoModal() override;
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT OnSizeMessage(WPARAM, LPARAM) { return 0; }
  LRESULT OnSetText(WPARAM, LPARAM);
  std::string m_title;
  Ending m_ending = kNone;
};

class zwdSheetPage : public afxPropertyPage {
  AFX_DECLARE_DYNAMIC(zwdSheetPage)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zwdSheetPage(zwdButtonSheet* sheet, UINT templateId, UINT captionId = 0);
  zwdButtonSheet* GetOwnerSheet() const { return m_owner; }
  // ZWM_IDLEREFRESH; nothing by default.
  virtual void OnIdleRefresh() {}
  // The sheet's own keys (Escape, Alt+F4) pass on to the sheet also while
  // a control of the page has the focus; the page's dialog keys (Tab, the
  // mnemonics) stay the page's.
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT OnIdleRefreshMessage(WPARAM, LPARAM) {
    OnIdleRefresh();
    return 0;
  }
  LRESULT OnVKeyToItem(WPARAM wParam, LPARAM lParam);
  zwdButtonSheet* m_owner;
};

class zwdPropertyPage : public zwdSheetPage {
  AFX_DECLARE_DYNAMIC(zwdPropertyPage)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using zwdSheetPage::zwdSheetPage;
  // 0 only page (Finish), 1 first (Next), 2 middle (Back, Next), 3 last
  // (Back, Finish).
  void SetWizardPosition(int position);
  void SetWizardButtons() const;
  DWORD GetWizardFlags() const { return m_flags; }
  // Next on (Finish off) or off; answers the former Next bit.
  bool EnableNext(bool on);
  // Finish on, or off (a disabled Finish without Next); answers the former
  // Finish bit.
  bool EnableFinish(bool on);
  void SetSheetTitle(const char* text);

  bool OnSetActive() override;
  bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void OnPaint();
  DWORD m_flags = 0;
  bool m_firstPaint = false;
};
