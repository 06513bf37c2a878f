// The copy chooser: the document's interactive form opener. When opening a
// form asks for a choice of copies, it shows the copy sheet with one page
// per choice; the form the user picks or creates is then made or found.
// Also the Forms menu's copy commands of a form window (new, next and
// previous copy) and the standard select-or-create copy page.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formviews/status.h"
#include "foundation/status.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "shell/framework/zafNamedTarget.h"
#include "toolkit/zwdSheet.h"

class ztfDocument;
class ztfForm;
class zweCopySheet;
class zweView;

// Templates of the copy pages.
inline constexpr std::uint16_t kZweCopyPageMulti = 11305;
inline constexpr std::uint16_t kZweCopyPageFastMulti = 11306;
inline constexpr std::uint16_t kZweCopyPageSingle = 11307;
inline constexpr std::uint16_t kZweCopyPageFastSingle = 11308;
inline constexpr std::uint16_t kZweCopyPageLinkMulti = 11309;
inline constexpr std::uint16_t kZweCopyPageLinkSingle = 11310;
inline constexpr std::uint16_t kZweCopyPageFormType = 11311;
inline constexpr std::uint16_t kIdsUntitledPage = 11394;
// Copy commands of form windows.
inline constexpr UINT kZweCmdNextCopy = 11304;
inline constexpr UINT kZweCmdPreviousCopy = 11305;
inline constexpr UINT kZweCmdNewCopy = 11306;

class zweCopyChooser : public ztfFormOpener {
 public:
  zweCopyChooser() = default;
  ~zweCopyChooser() override;

  // Runs the chooser: the form chosen, or none (the status says why:
  // zbs::kCancelled when the user cancelled).
  ztfForm* GetSelectedForm(zbsStatus* status) override { return RunChooser(status); }

  // Nothing when the status is set. The sheet runs once; later calls reuse
  // its outcome. After OK the chosen form is made or found, and in link
  // mode the link is finished for it.
  ztfForm* RunChooser(zbsStatus* status);
  // 1 when the sheet ended with OK; 0 without choices (no sheet); else the
  // status becomes zbs::kCancelled, or zbs::kNoMemory when a page cannot be made.
  std::uint16_t RunSheet(zbsStatus* status);

  // The template of a choice's page.
  std::uint16_t PageTemplateFor(const ztfCopySelector* item) const;
  // The page of a choice of kind 4 (none until the activity-type page exists).
  virtual zwdPropertyPage* CreateTypePage(zweCopySheet* sheet, ztfCopySelector* item, std::uint16_t templateId);
  // Runs the sheet modally; 1 when it ended with OK. Tests replace it.
  virtual INT_PTR RunModalSheet(zweCopySheet* sheet);

  zweCopySheet* GetRunningSheet() const { return m_sheet; }
  zbsStatus GetResultStatus() const { return m_result; }
  bool HasRun() const { return m_ran != 0; }

 private:
  zweCopySheet* m_sheet = nullptr;
  std::uint16_t m_ran = 0;
  zbsStatus m_result = 0;
};

// The forms of the same definition under the same parent as the form, in
// ascending copy order.
ZBS_NODISCARD zbsStatus zweListSiblingCopies(ztfForm* form, std::vector<ztfForm*>* copies);
// Whether another copy of the form's definition under the same parent exists
// (never for a form that may exist only once).
bool zweHasSeveralCopies(ztfForm* form);
// The copy after (or before) the form in copy order, wrapping; none alone.
ztfForm* zweNeighbourCopy(ztfForm* form, bool next);

// New, next and previous copy of a form window's form.
class znvFastAccessMultipleCopyForm : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  znvFastAccessMultipleCopyForm(zweView* view, std::uint32_t value = 0);

 protected:
  void OnNextCopy();
  void OnPreviousCopy();
  void OnNewCopy();
  void OnUpdateSeveral(afxCmdUI* ui);
  void OnUpdateNewCopy(afxCmdUI* ui);
  ztfDocument* Document() const;
  ztfForm* Form() const;
  void Show(ztfForm* form);

  zweView* m_view;
  std::uint32_t m_value;
};
