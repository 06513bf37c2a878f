// The interview's seven steps (1 Start, 2 Import, 3 Interview, 4 Review,
// 5 State, 6 File && Print, 7 Finish, or Planning in planning mode).
//
// ztrStepBar is the document's interview command base ("ztrCmdBase") with
// the step commands: each goes to the first screen of its step, switching
// to the federal return first while a state return is current; resume
// (21004) goes back to the saved screen. Their updates enable them while
// the return offers the interview.
//
// ztrStepTabControl is the tab strip at the top of the interview view, one
// tab per step; a tab issues its step's command, the tab of the shown
// screen's step is selected, and a step's completion screen sets the
// step's status flag.
#pragma once

#include <cstdint>
#include <string>

#include <memory>
#include <vector>

#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrStepTree.h"
#include "interviewui/view/ztrView.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdTabControl.h"

class ztrView;

namespace ztr {
// The step commands, in step order.
inline constexpr std::uint16_t kStepCommands[7] = {21040, 21041, 21010, 21011, 21043, 21042, 21044};
// The screen each step command goes to.
inline constexpr std::uint16_t kStepScreens[7] = {10100, 10201, 98, 10401, 10601, 10501, 10701};
// The first screen of a step (1-7; any other step: 10101).
std::uint16_t FirstScreenOfStep(std::uint16_t step);
// The screen resume goes to for a saved screen: the filing screens lead to
// 10501.
bool IsResumeFilingScreen(std::uint16_t screen);
}  // namespace ztr

// The step bar is also what the interview view asks of its document (the
// step trees' topic roots, the history, the saved screen) and what the
// step trees ask of the return.
class ztrStepBar : public ztrCmdBase, public ztrViewSite, public ztrStepTreeHost {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  ztrStepBar(zbsStatus* status, ztfDocument* document, bool planningMode);
  ~ztrStepBar() override;

  // The view's site.
  std::uint16_t GetStepOfScreen(std::uint16_t id) override { return ztr::StepOfScreen(id); }
  ztrTopicRoot* GetStepRoot(zbsStatus* status, std::uint16_t step) override;
  ztrHistoryList* GetHistory() override;
  std::string GetFormSetName() override;
  ZBS_NODISCARD zbsStatus SaveScreen(std::uint16_t id) override;
  void PostMainCommand(std::uint16_t command) override;
  ZBS_NODISCARD zbsStatus GoToScreen(std::uint16_t id, const std::string& name) override {
    return ztrCmdBase::GoToScreen(id, name.c_str(), 1);
  }
  using ztrCmdBase::GoToScreen;
  bool IsInterviewModeOn() override { return ztrIsInterviewModeOn(GetDocument()); }
  // The step trees' host.
  ztfTaxReturn* GetReturn() override;
  ztfFormSetBase* GetMainFormSet() override;
  // The state form sets the return has loaded, in the document's order.
  std::vector<ztfFormSetBase*> GetStateFormSets() override;
  // The filing services' answer for the document (false without them).
  bool IsBusinessReturn() override;
  bool IsPlanningMode() override { return m_planning; }
  ztrEntityDocument* GetEntityDocument() override;
  // The document's step tree, made on first use; null with a status when
  // it cannot be had.
  ztrStepTree* GetStepTree(zbsStatus* status);

  std::uint16_t GetFirstScreenOfStep(std::uint16_t step) const { return ztr::FirstScreenOfStep(step); }
  // The caption of step 7: "&7. Planning" or "&7. Finish".
  const std::string& GetStep7Caption() const { return m_step7; }
  // Whether the return offers the interview: decided on first use, then
  // kept (2 not yet known, 1 yes, 0 no).
  bool IsInterviewAvailable();
  int GetAvailability() const { return m_available; }
  // Goes to the screen of a step, by way of the federal return.
  ZBS_NODISCARD zbsStatus GoToStep(std::uint16_t screen);
  ZBS_NODISCARD zbsStatus Resume();
  // The step trees (null when they could not be made).
  ztrStepTree* GetStepTree() const { return m_tree.get(); }

 protected:
  void LockStepRoots(bool lock) override;
  void OnStepCommand(UINT id);
  void OnUpdateStep(afxCmdUI* ui);
  void OnResume();

 private:
  std::string m_step7;
  bool m_planning;
  int m_available = 2;
  std::unique_ptr<ztrStepTree> m_tree;
};

class ztrStepTabControl : public zwdTabControl {
 public:
  // Caption, tool-tip and command of each tab (library strings).
  static constexpr std::uint16_t kFirstCaption = 385;
  static constexpr std::uint16_t kPlanningCaption = 392;
  static constexpr std::uint16_t kFirstTip = 395;
  static constexpr std::uint16_t kPlanningTip = 402;
  // The tabs' pieces: bitmap and image table of the library.
  static constexpr std::uint16_t kTabImages = 118;
  static constexpr std::uint16_t kTabTable = 1511;
  // The band behind the tabs and the steps' status marks (the second
  // tables are those of screens 640 pixels wide or less).
  static constexpr std::uint16_t kBackImages = 117;
  static constexpr std::uint16_t kBackTable = 1510;
  static constexpr std::uint16_t kBackTableSmall = 1520;
  static constexpr std::uint16_t kBandKind = 5627;  // the band's tile
  static constexpr std::uint16_t kStatusImages = 119;
  static constexpr std::uint16_t kStatusTable = 1512;
  static constexpr std::uint16_t kStatusTableSmall = 1522;
  // The image number of tab 7 in planning mode.
  static constexpr std::uint32_t kPlanningImage = 8;

  ztrStepTabControl(ztrView* view, ztrStepBar* bar);

  // Makes the tabs and the window in the view; false without a step bar
  // or when the window cannot be made.
  bool Create(afxWnd* parent, const RECT& rect, UINT id);
  // The tab (1-7) of a step command; 0 for none.
  static int TabOfCommand(std::uint16_t command);
  // The tab (1-7) a completion screen completes; 0 for none.
  static int TabOfCompletionScreen(std::uint16_t screen);
  // Selects the tab of the screen's step: ztr::kUnavailable without one.
  ZBS_NODISCARD zbsStatus SelectStepOfScreen(std::uint16_t screen);
  // After a shown screen: a completion screen sets its step's status flag.
  void OnScreenShown(std::uint16_t screen, bool animate);
  // Plays the status mark's animation frames (5610) once on a tab (1-7).
  void AnimateStatus(int tab);
  int GetSelectedStep() const { return m_selected; }
  ztrView* GetView() const { return m_view; }
  // The status mark's frame on a tab: 1 when its step is done; for the
  // other image sets the tab's own image (8 for tab 7 in planning mode).
  bool GetDecorationImage(RECT* rect, const zafResourceKey& images, int n, bool current, bool hot) override;
  const zafResourceKey& GetStatusImages() const { return m_status; }
  const zwdTile* GetBackItem() const { return m_back; }

 private:
  [[maybe_unused]] ztrView* m_view;
  ztrStepBar* m_bar;
  int m_selected = 0;
  zafResourceKey m_status;
  zwdTile* m_back = nullptr;  // owned by the root item
};
