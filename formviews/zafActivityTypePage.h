// The activity-type page of the copy chooser: when a new form can stand for
// one of several kinds of activity (which business a schedule belongs to,
// for example), the user picks the kind here. Every decision is asked of the
// page's copy selector; the chosen candidate is also kept by the sheet.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/zwdSheet.h"

class ztfCopySelector;
class zweCopySheet;

// Controls and texts of the activity-type page.
namespace zafActivityIds {
inline constexpr int kPrompt = 1011, kList = 1005;
inline constexpr std::uint16_t kTitle = 11379, kTitleFor = 11380, kPromptText = 11381, kPromptFor = 11382,
                               kMaximum = 11383, kLine = 11384, kLineFor = 11385, kFinishSelect = 11388;
}  // namespace zafActivityIds

class zafActivityTypePage : public zwdPropertyPage {
  AFX_DECLARE_DYNAMIC(zafActivityTypePage)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zafActivityTypePage(zweCopySheet* sheet, std::uint16_t templateId, ztfCopySelector* selector,
                      std::uint32_t callerValue = 0);

  bool OnSetActive() override;

  // The sheet title and the prompt for the selector's parent.
  void SetActivityTitles();
  // Fills the candidate list once and selects the current (or first
  // allowed) candidate.
  void FillActivityList();
  // Next for a selection that leads on, Finish for one that ends the choice.
  void UpdateWizardButtons();
  // The text of the list line of candidate i.
  std::string LineText(std::uint16_t index) const;
  ztfCopySelector* GetSelector() const { return m_selector; }

 protected:
  void OnListSelection();
  // Chooses candidate i in the selector and tells the sheet.
  void Choose(std::int16_t index);
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  zweCopySheet* Sheet() const;

  std::int32_t m_choice = -1;
  std::uint32_t m_callerValue;
  ztfCopySelector* m_selector;
};
