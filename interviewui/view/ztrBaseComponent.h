// The base of the interview view's screen components: a named command
// target ("ztrBaseComponent") that shows the screens of one kind in the
// view. The view keeps exactly one component and asks it, through these
// operations, to show a screen, to leave it, for the sizes and areas of
// the screen and for the screen to go to next.
//
// The base answers as a component that shows nothing: its show operations
// report zaf::kNotBuilt, which the view treats as any failure (it falls
// back once to the default target, then leaves for the forms). The screen
// hosts (ordinary and filing-step screens) and the interview, review and
// planning components derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/resources/status.h"
#include "platform/wincore/wincore.h"
#include "shell/framework/zafNamedTarget.h"

class ztrView;
class zinInterviewNode;
class zinItemSet;
class ztfTreeNode;

class ztrBaseComponent : public zafNamedTarget {
 public:
  static constexpr const char* kName = "ztrBaseComponent";
  // Component kinds, one per kind of screen.
  enum Kind : int {
    kScreenHost = 1,
    kInterview = 2,
    kFinalReview = 3,
    kStateInterview = 4,
    kStateReview = 5,
    kPlanning = 6,
    kFilingStepHost = 7,
  };

  ztrBaseComponent(ztrView* view, int kind) : zafNamedTarget(kName), m_view(view), m_kind(kind) {}
  ~ztrBaseComponent() override = default;

  ztrView* GetView() const { return m_view; }

  // Each shows the screen (status set on failure) and answers the screen
  // actually shown.
  virtual std::uint16_t ShowScreen(zbsStatus* status, std::uint16_t id);
  virtual std::uint16_t ShowStepScreen(zbsStatus* status, std::uint16_t id) { return ShowScreen(status, id); }
  virtual std::uint16_t ShowScreenAtPrompt(zbsStatus* status, std::uint16_t id, std::uint32_t, std::uint32_t) {
    return ShowScreen(status, id);
  }
  virtual std::uint16_t ShowScreenForItem(zbsStatus* status, std::uint16_t id, zinInterviewNode*) {
    return ShowScreen(status, id);
  }
  ZBS_NODISCARD virtual zbsStatus LeaveScreen() { return 0; }
  virtual int GetKind() const { return m_kind; }
  // The screen to show when this one reports a failure, or after a
  // completed one; 10100 when none.
  virtual std::uint16_t GetDefaultTarget() { return 10100; }
  // The form set a screen of this component belongs to, when it is shown
  // only in that return (the view goes there by name, making that return
  // current first); empty for a screen of whichever return is current.
  virtual std::string GetReturnOfScreen(std::uint16_t id) {
    (void)id;
    return std::string();
  }
  // 1 extra small .. 4 large; 2 at construction.
  virtual int GetDialogSize() { return m_dialogSize; }
  virtual void SetDialogSize(int size) { m_dialogSize = size; }
  // The area of the view the questions are laid out in (the view's dialog
  // area).
  virtual void GetDialogAreaRect(RECT* rect);
  // Takes the questions' rectangle for the dialog size; the base keeps
  // nothing.
  ZBS_NODISCARD virtual zbsStatus SetDialogRect(const RECT&, int) { return 0; }
  // Whether the screen may be left now (a question's typed answer is
  // committed first).
  virtual bool CanLeaveScreen() { return true; }
  // Whether there is an earlier screen to go back to: the history holds
  // more than one entry.
  virtual bool CanGoBack();
  // The items of the topic that follows when the current one has ended;
  // none in the base.
  using ItemList = std::vector<std::unique_ptr<zinItemSet>>;
  virtual std::unique_ptr<ItemList> GetNextTopicItems(int* flag);
  // Leaving the screen for a while and showing it again: 6, not offered.
  ZBS_NODISCARD virtual zbsStatus DetachScreen() { return ztr::kNoScreen; }
  ZBS_NODISCARD virtual zbsStatus ReattachScreen() { return ztr::kNoScreen; }
  void SetValue(std::int32_t value) { m_value = value; }
  std::int32_t GetValue() const { return m_value; }
  virtual void Relayout() {}
  virtual void GetScreenRect(RECT* rect);
  virtual void GetHeadingRect(RECT* rect);
  virtual bool GetMonitorShow() { return true; }
  // The text and background colours of the refund monitor in the colour
  // mode; false: the monitor's own.
  virtual bool GetMonitorColours(int, COLORREF*, COLORREF*) { return false; }
  virtual bool GetFaqShow() { return true; }
  virtual bool IsContinueEnabled() { return false; }
  virtual bool IsAnswered() { return false; }
  virtual void OnViewResized(const RECT&) {}
  virtual int OnRecalculated() { return 0; }
  virtual void OnTimer(UINT) {}
  virtual void OnActivate(bool) {}
  virtual bool OnCommandFirst(WPARAM, LPARAM) { return false; }
  virtual int OnPlainCommand(UINT) { return 0; }
  virtual bool PreTranslateMessage(MSG*) { return false; }
  virtual bool CanPasteValue(int) { return false; }
  ZBS_NODISCARD virtual zbsStatus PasteValue(int, const char*) { return 0; }
  // Back; the base has no screen to go back from.
  ZBS_NODISCARD virtual zbsStatus GoBack() { return 0; }
  virtual int ShowProgramHelp() { return 0; }
  ZBS_NODISCARD virtual zbsStatus GoToOutlineNode(ztfTreeNode*) { return 0; }

  // The input-ready flag: 1, and 0 while an edit window's refused commit
  // waits to be reported (the question handler ignores Next, Back and
  // Enter meanwhile).
  std::uint32_t GetInputReady() const { return m_inputReady; }
  void SetInputReady(std::uint32_t ready) { m_inputReady = ready; }

 protected:
  ztrView* m_view;

 private:
  int m_kind;
  std::uint32_t m_inputReady = 1;
  int m_dialogSize = 2;
  std::int32_t m_value = 0;
};
