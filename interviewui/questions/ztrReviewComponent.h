// The review components of the interview view: the federal review (screen
// 99, kind 3) and the state review (screen 94, kind 5). Each walks the
// review items the user chose (ztrReviewWalker) and shows every stop of
// the walk through a question-and-answer handler in the dialog pane, with
// the buttons of layout template 99 in a strip of their own above it.
//
//   class                     kind  screen  tree             mode  fallback
//   ztrReviewComponent          3     99    none               2    the saved interview screen
//   ztrStateReviewComponent     5     94    10609, kind 1      5    the saved screen when it is a
//                                                                   filing screen (10501-10550),
//                                                                   else 10607
//
// The review keeps the items the user went to from the topic list in a
// visited list: Back returns through them, most recent first, before the
// handler's or the walker's own previous stop.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interviewui/view/ztrBaseComponent.h"

struct PRINTDLG;
class afxWnd;
class ztfObjectList;
class zinInterviewTree;
class zouNodeDescription;
class ztfFormSetBase;
class ztrQAHandler;
class ztrReviewWalker;

namespace ztr {
// Commands of the review's buttons.
inline constexpr std::uint16_t kCmdReviewRestart = 21092;
inline constexpr std::uint16_t kCmdReviewDone = 21093;
inline constexpr std::uint16_t kCmdReviewPrint = 21096;
// The layout template of the review's buttons.
inline constexpr std::uint16_t kReviewLayout = 99;
// The review's colours (navigation resource library strings, "r,g,b"):
// text and background by the walk's state.
inline constexpr std::uint16_t kIdsReviewColours[6] = {191, 193, 195, 197, 199, 201};
// The print button's tool tips: a tip, anything else.
inline constexpr std::uint16_t kIdsPrintTip = 343;
inline constexpr std::uint16_t kIdsPrintScreen = 335;
// The help topic of a tip.
inline constexpr const char* kTipHelpTopic = "Scr30718";
// The screen the state review falls back to.
inline constexpr std::uint16_t kScreenStateList = 10607;
}  // namespace ztr

class ztrReviewComponent : public ztrBaseComponent {
 public:
  explicit ztrReviewComponent(ztrView* view, int kind = kFinalReview, std::uint16_t mode = 2);
  ~ztrReviewComponent() override;

  std::uint16_t GetMode() const { return m_mode; }
  std::uint16_t ShowScreen(zbsStatus* status, std::uint16_t id) override;
  ZBS_NODISCARD zbsStatus LeaveScreen() override;
  std::uint16_t GetDefaultTarget() override;
  bool PreTranslateMessage(MSG* msg) override;
  int OnRecalculated() override;
  void OnActivate(bool active) override;
  bool OnCommandFirst(WPARAM wParam, LPARAM lParam) override;
  void OnViewResized(const RECT&) override { Relayout(); }
  int ShowProgramHelp() override;
  bool CanLeaveScreen() override;
  void GetScreenRect(RECT* rect) override;
  void GetDialogAreaRect(RECT* rect) override { *rect = m_lowerRect; }
  void Relayout() override;
  bool IsAnswered() override { return m_answered != 0; }
  bool CanGoBack() override;
  ZBS_NODISCARD zbsStatus GoBack() override;
  std::unique_ptr<ItemList> GetNextTopicItems(int* flag) override;
  ZBS_NODISCARD zbsStatus SetDialogRect(const RECT& rect, int size) override;
  bool CanPasteValue(int) override;
  ZBS_NODISCARD zbsStatus PasteValue(int, const char* text) override;
  ZBS_NODISCARD zbsStatus GoToOutlineNode(ztfTreeNode* node) override;

  ztrReviewWalker* GetReviewWalker() const { return m_walker.get(); }
  // Shows the pages of the item (a stop, or an item's condition node):
  // with the push flag the item before and the item now are kept in the
  // visited list. 3 without pages.
  ZBS_NODISCARD virtual zbsStatus ShowReviewItem(ztfTreeNode* item, bool push);
  // Waits for pending calculations, makes the handler and the walker once
  // and applies the screen's areas.
  ZBS_NODISCARD virtual zbsStatus Prepare();
  // The height of the buttons' strip at the top of the pane (0 without
  // buttons).
  int GetButtonStrip() const { return m_buttonStrip; }
  // Prints the current item or the review (the print button) on the
  // default printer; without one nothing is printed.
  ZBS_NODISCARD zbsStatus Print();
  // The review page on show as printed text: its rich texts and the texts
  // of its other items, line by line; null when it shows no text.
  std::unique_ptr<ztfObjectList> ComposePage(zbsStatus* status) const;
  // The colours the refund monitor is shown with, by the walk's state.
  bool GetMonitorColours(int mode, COLORREF* text, COLORREF* back) override;

  ztrQAHandler* GetHandler() const { return m_handler.get(); }
  const std::vector<ztfTreeNode*>& GetVisited() const { return m_visited; }
  const std::vector<HWND>& GetButtons() const { return m_buttons; }
  // The string of the print button's tool tip (0 before a page is laid
  // out).
  std::uint16_t GetPrintTip() const { return m_printTip; }
  // The items chosen for the walk (null: every item); kept for the next
  // walker made.
  void SetSelection(const std::vector<bool>& selection);

 protected:
  // The walker over the chosen items; tests give their own.
  virtual std::unique_ptr<ztrReviewWalker> CreateWalker(zbsStatus* status);
  // The calculation wait before the review.
  virtual void WaitForCalculations();
  // Prints the page on show under its heading on the printer of the
  // defaults (a print session with the "Printing..." dialog); nothing
  // without a printer or without text.
  ZBS_NODISCARD zbsStatus PrintPage(const PRINTDLG& defaults);
  // Shows the walk's first stop (status 4 when there is none).
  ZBS_NODISCARD zbsStatus ShowFirstItem();
  ZBS_NODISCARD zbsStatus ShowContext(std::unique_ptr<zouNodeDescription> context, bool first);
  // The screen rectangle (the dialog pane's, in the view, below the
  // buttons' strip) and the lower one below the pane.
  void ComputeRects();
  void CreateButtons();
  void DeleteButtons();

  std::uint16_t m_mode;
  std::unique_ptr<ztrQAHandler> m_handler;
  std::unique_ptr<ztrReviewWalker> m_walker;
  std::vector<HWND> m_buttons;
  std::vector<ztfTreeNode*> m_visited;
  std::vector<bool> m_selection;
  bool m_hasSelection = false;
  RECT m_screenRect{};
  RECT m_lowerRect{};
  std::uint16_t m_answered = 0;
  std::uint16_t m_printTip = 0;
  // The height of the strip at the top of the pane that the buttons sit in
  // (the layout's own height, or more for a taller picture); 0 without
  // buttons.
  int m_buttonStrip = 0;
};

class ztrStateReviewComponent : public ztrReviewComponent {
 public:
  explicit ztrStateReviewComponent(ztrView* view);
  ~ztrStateReviewComponent() override;

  std::uint16_t GetDefaultTarget() override;
  ZBS_NODISCARD zbsStatus Prepare() override;
  ZBS_NODISCARD zbsStatus LeaveScreen() override;
  // The fallback for a saved screen: itself when it is a filing screen.
  static std::uint16_t FallbackFor(std::uint16_t saved);

 private:
  ztfFormSetBase* m_stateFormSet = nullptr;
  zinInterviewTree* m_tree = nullptr;
};
