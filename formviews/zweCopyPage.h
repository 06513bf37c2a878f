// The select-or-create copy page: one choice of the copy chooser. The user
// picks an existing copy from the list or creates a new copy under a typed
// name; the page shows how many copies are used and remain, can widen the
// list to every copy in the return and, when a link is being made, remove
// the existing link. Every decision is asked of the choice's copy selector.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/zwdSheet.h"

class zbsString;
class ztfCopySelector;
class ztfForm;
class ztfFormOpener;
class zweCopySheet;

// Controls of the copy page templates.
namespace zweCopyPageIds {
inline constexpr int kContinue = 1000, kExisting = 1001, kExistingLabel = 1002, kCreate = 1003, kCreateLabel = 1004,
                     kList = 1005, kName = 1006, kCounts = 1007, kLink = 1008, kRemoveLink = 1009, kShowAll = 1010;
}  // namespace zweCopyPageIds

// Texts of the copy page.
namespace zweCopyTexts {
inline constexpr std::uint16_t kSelect = 11362, kSelectFor = 11363, kContinueText = 11364, kContinueFor = 11365,
                               kExistingOpen = 11366, kExistingFor = 11367, kExistingLink = 11368, kCreateNew = 11369,
                               kCreateFor = 11370, kCreateLink = 11371, kCountsText = 11372, kCountsOne = 11373,
                               kCountsUsed = 11374, kShowAllText = 11375, kMaximum = 11376, kEntry = 11377,
                               kEntryUnder = 11378, kFinishSelect = 11388, kFinishCreate = 11390, kFinishLink = 11392;
}  // namespace zweCopyTexts

// The text with every "&" doubled, so that a control shows it as written.
std::string zweDoubledAmpersands(const std::string& text);
// The string of the id with "%1" and "%2" replaced.
std::string zweFormatText(std::uint16_t id, const std::string& first = std::string(),
                          const std::string& second = std::string());

class zweCopyPage : public zwdPropertyPage {
  AFX_DECLARE_DYNAMIC(zweCopyPage)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The chooser is the opener whose sheet shows the page (its link mode and
  // selected choice).
  zweCopyPage(ztfFormOpener* chooser, ztfCopySelector* selector, zweCopySheet* sheet, std::uint16_t templateId,
              std::uint16_t captionId);

  bool OnSetActive() override;

  // The texts the page shows, for the state of the selector.
  std::string KindTitle() const;
  std::string ParentTitle() const;
  std::string OwnTitle() const;
  std::string NewCopyTitle() const;
  std::string CountsText() const;
  // The list line of a copy.
  static std::string EntryText(ztfForm* copy);
  ztfCopySelector* GetSelector() const { return m_selector; }

 protected:
  void FillList();
  void UpdateButtons();
  void UpdateCounts();
  void SelectNameBox();
  void OnExisting();
  void OnCreate();
  void OnListSelection();
  void OnListDoubleClick();
  void OnNameChange();
  void OnShowAll();
  void OnLink();
  void OnRemoveLink();
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  zweCopySheet* Sheet() const;
  void SetItemText(int id, const std::string& text);

  ztfFormOpener* m_chooser;
  ztfCopySelector* m_selector;
};
