// The Open Form dialog (template 24000): the user picks a form among those
// already in the return ("Show My Return") or from the catalogue of forms
// the current form set offers ("Open a Form"), opens it, or removes a form
// from the return. The document's "zofPerOpenForm" target runs it and keeps
// what outlives one run: the dialog's size and the places of its list and
// buttons, the chosen form or catalogue entry, the remembered catalogue
// line. While it is up the dialog follows recalculation (0x84D with no
// form) and removed forms (0x852).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxCtrl.h"
#include "shell/framework/zafDialog.h"

class zCalcFormDataHold;
class zofPerOpenForm;
class ztfFormBase;
class ztfIndexTreeEntry;

namespace zof {
inline constexpr std::uint16_t kTemplate = 24000;
inline constexpr int kOpen = 24000;
inline constexpr int kRemove = 24001;
inline constexpr int kShowMyReturn = 24002;
inline constexpr int kOpenAForm = 24003;
inline constexpr int kList = 24004;
inline constexpr int kOptions = 24006;
inline constexpr int kOption24008 = 24008;
inline constexpr int kDone = 24009;
// " (NOT DONE)", after a form that is not complete.
inline constexpr std::uint16_t kIdsNotDone = 24050;
// Blanks of indentation per level.
inline constexpr int kIndent = 4;
// Screens of the interview during which no form may be removed.
bool IsComponentScreen(std::uint16_t screen);
}  // namespace zof

// What the list shows and does in one mode.
class zofFormListBehavior {
 public:
  explicit zofFormListBehavior(zofPerOpenForm* owner) : m_owner(owner) {}
  virtual ~zofFormListBehavior() = default;
  virtual void Fill(afxListBox& list) = 0;
  virtual void Accept(afxListBox& list) = 0;
  virtual void SelectionChanged(afxListBox&) {}
  virtual void Recalculated(afxListBox&) {}
  virtual void FormRemoved(afxListBox&, ztfFormBase*) {}

 protected:
  zofPerOpenForm* m_owner;
};

// Show My Return: the forms of the current return, each child form under
// its parent with 4 more blanks; supporting details are never listed.
class zofReturnFormList : public zofFormListBehavior {
 public:
  using zofFormListBehavior::zofFormListBehavior;
  void Fill(afxListBox& list) override;
  void Accept(afxListBox& list) override;
  // Fills the list again (titles and "NOT DONE" follow the calculation);
  // the form the user has picked stays picked when it is still listed.
  void Recalculated(afxListBox& list) override;
  void FormRemoved(afxListBox& list, ztfFormBase* form) override;
};

// Open a Form: the catalogue of the current form set (its outline), held
// in use while the list shows it. A catalogue that cannot be read lists
// nothing.
class zofFormCatalogList : public zofFormListBehavior {
 public:
  explicit zofFormCatalogList(zofPerOpenForm* owner);
  ~zofFormCatalogList() override;
  void Fill(afxListBox& list) override;
  void Accept(afxListBox& list) override;
  void SelectionChanged(afxListBox& list) override;
  // The status of the last fill (0 when the catalogue was read).
  zbsStatus GetFillStatus() const { return m_status; }

 private:
  // The entry of a line: only the lines this list made are entries.
  ztfIndexTreeEntry* EntryAt(const afxListBox& list, int line) const;

  std::unique_ptr<zCalcFormDataHold> m_hold;
  std::vector<ztfIndexTreeEntry*> m_entries;
  zbsStatus m_status = 0;
};

class zofOpenFormDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // mode non-zero: Show My Return, else Open a Form.
  zofOpenFormDialog(zofPerOpenForm* owner, int mode, afxWnd* parent = nullptr);
  ~zofOpenFormDialog() override;

  bool OnInitDialog() override;
  void OnCancel() override;

  virtual void SelectMode(int showMyReturn);
  virtual void SaveLayout();
  virtual void ApplyLayout();
  virtual bool CanRemove();
  virtual void Refill();
  virtual void SetMode();
  virtual void Accept();
  virtual bool IsOption24008Checked();

  zofFormListBehavior* GetBehavior() const { return m_behavior.get(); }
  afxListBox& GetList() { return m_list; }

 protected:
  void OnShowMyReturnButton();
  void OnOpenAFormButton();
  void OnRemove();
  void OnOpen();
  void OnDoubleClick();
  void OnSelectionChange();
  void OnDone();
  LRESULT OnFormCalculated(WPARAM wParam, LPARAM lParam);
  LRESULT OnFormRemoved(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);

 private:
  zofPerOpenForm* m_owner;
  int m_mode;
  std::unique_ptr<zofFormListBehavior> m_behavior;
  afxListBox m_list;
  bool m_registered = false;
  bool m_laying = false;
  std::int32_t m_minTrackWidth = 0;
  std::int32_t m_minTrackHeight = 0;
};
