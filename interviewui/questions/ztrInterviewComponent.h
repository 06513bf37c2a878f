// The interview view's question components: the federal interview
// (screen 98), the state interview (93) and planning (95). Each shows the
// questions of its interview tree through a question-and-answer handler in
// the view's dialog pane:
//
//   class                         kind  screen  tree             mode  fallback
//   ztrInterviewComponent           2     98    10300, kind 1      1    10401
//   ztrStateInterviewComponent      4     93    10612, kind 1      1    10613
//   ztrPlanningComponent            6     95    10701, kind 2      3    10702
//
// Showing the screen starts the handler at the first interview node of the
// view's topic root (or at a given node or field). The form set's current
// field when the component was made (the place the user had on the forms,
// which the view clears as it shows a screen) is put back when the
// component goes, so the forms open where the user left them. When the user answers
// the last question the component is answered: the federal interview marks
// the Interview step complete on the step tabs (completion screen 10803)
// and the view moves on to the fallback screen, the Review step's first.
#pragma once

#include <cstdint>
#include <memory>

#include "interviewui/resources/status.h"
#include "interviewui/view/ztrBaseComponent.h"
#include "returnmodel/base/status.h"

class ztfFormBase;
class ztfFormSetBase;
class ztfItemGroup;
class zinInterviewTree;
class ztrQAHandler;

namespace ztr {
// The step tabs' completion screen of the Interview step.
inline constexpr std::uint16_t kScreenInterviewDone = 10803;
// The most specific help of the current context (posted to the main window).
inline constexpr std::uint16_t kCmdContextHelp = 11209;
// The most pages walked from a field's topic to the page that asks for
// the field.
inline constexpr int kMaxFieldSeekPages = 200;
// The value every question component keeps in the base (SetValue).
inline constexpr std::int32_t kComponentValue = 200;
// The state number of a form set: the code of its name's second-to-last
// character plus 27 times the code of its last (0 for a name shorter than
// two characters).
std::uint16_t StateNumberOfName(const char* name);
// The first interview node (class 1409) of the tree, depth first; null
// when there is none.
ztfTreeNode* FirstInterviewNode(ztfTreeNode* root);
}  // namespace ztr

class ztrInterviewComponent : public ztrBaseComponent {
 public:
  explicit ztrInterviewComponent(ztrView* view, int kind = kInterview);
  ~ztrInterviewComponent() override;

  // What the table above gives each class.
  virtual std::uint16_t GetAnswerMode() const { return 1; }
  virtual std::uint16_t GetTreeScreen() const { return 10300; }
  virtual std::uint32_t GetTreeKind() const { return 1; }
  std::uint16_t GetDefaultTarget() override { return 10401; }

  std::uint16_t ShowScreen(zbsStatus* status, std::uint16_t id) override;
  std::uint16_t ShowStepScreen(zbsStatus* status, std::uint16_t id) override;
  // The view's two numbers are the field number and row of the active
  // form of the component's form set.
  std::uint16_t ShowScreenAtPrompt(zbsStatus* status, std::uint16_t id, std::uint32_t field,
                                   std::uint32_t row) override;
  std::uint16_t ShowScreenForItem(zbsStatus* status, std::uint16_t id, zinInterviewNode* item) override;
  ZBS_NODISCARD zbsStatus DetachScreen() override;
  ZBS_NODISCARD zbsStatus ReattachScreen() override;
  ZBS_NODISCARD zbsStatus LeaveScreen() override;
  bool PreTranslateMessage(MSG* msg) override;
  int OnRecalculated() override;
  void OnActivate(bool active) override;
  bool OnCommandFirst(WPARAM wParam, LPARAM lParam) override;
  // The question handler first (the form beside the questions, the page's
  // controls), then the component's own.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  void OnViewResized(const RECT& rect) override;
  int ShowProgramHelp() override;
  bool CanLeaveScreen() override;
  void GetScreenRect(RECT* rect) override;
  void GetDialogAreaRect(RECT* rect) override;
  void Relayout() override;
  bool IsAnswered() override { return m_answered != 0; }
  bool CanPasteValue(int) override;
  ZBS_NODISCARD zbsStatus PasteValue(int, const char* text) override;
  ZBS_NODISCARD zbsStatus GoToOutlineNode(ztfTreeNode* node) override;

  // The screen rectangle: the dialog pane's rectangle in the view (the
  // view's dialog area without a pane window).
  virtual void SetScreenRect();
  // The lower rectangle: from the pane's left, 9 pixels below its bottom,
  // to the right and bottom of the view's screen rectangle; empty when the
  // pane reaches the bottom.
  virtual void SetLowerRect(const RECT& screen);
  // Makes the handler once: 3 when it cannot be made, else its status.
  ZBS_NODISCARD virtual zbsStatus Prepare();
  // Starts the handler at the item's topic, or at the first interview
  // node of the view's topic root without one (25376 when there is none).
  ZBS_NODISCARD virtual zbsStatus ShowItem(zinInterviewNode* item);
  // Starts the handler at the question of the field (form, field number,
  // row) in the federal interview's tree of the component's form set: 530
  // without an active form set, 3 when memory runs out.
  ZBS_NODISCARD zbsStatus GoToFieldItem(ztfFormBase* form, std::uint16_t field, std::uint16_t row);
  // Shows the screen at the field (see ShowScreenAtPrompt).
  std::uint16_t ShowScreenAtField(zbsStatus* status, std::uint16_t id, ztfFormBase* form, std::uint16_t field,
                                  std::uint16_t row);

  ztrQAHandler* GetHandler() const { return m_handler.get(); }
  // The current field kept for the forms; false when none was kept.
  bool GetSavedField(ztfFormBase** form, std::uint16_t* field, std::uint16_t* row) const;
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  const RECT& GetLowerRect() const { return m_lowerRect; }
  // The two colours the refund monitor is shown with in a colour mode:
  // white on red for modes 1 and 2; false (the view's own) otherwise.
  bool GetMonitorColours(int mode, COLORREF* text, COLORREF* back) override;

 protected:
  // The interview tree the field's question is looked for in.
  virtual zinInterviewTree* GetFieldTree(zbsStatus* status);
  // Whether a start at a field continues the interview where it is.
  virtual bool StartsAtItemForField();
  // The user answered the last question.
  virtual void OnInterviewFinished();
  // Starts the handler with the pages of the node (at the item: the
  // interview sequence goes on from there).
  ZBS_NODISCARD zbsStatus StartAtNode(zinInterviewNode* node, bool atItem);
  // As StartAtNode, the node being the topic of the field of the form;
  // then the page of the topic that asks for the field is shown (the
  // topic's first when none does).
  ZBS_NODISCARD zbsStatus StartAtField(zinInterviewNode* node, bool atItem, ztfFormBase* form, std::uint16_t field);
  // Whether the page on show has an item bound to the field of the form.
  bool PageAsksField(ztfFormBase* form, std::uint16_t field) const;
  ZBS_NODISCARD zbsStatus AfterShow(zbsStatus* status);
  ztfItemGroup* GetItemGroup() const;

  std::unique_ptr<ztrQAHandler> m_handler;
  ztfFormSetBase* m_formSet = nullptr;
  RECT m_screenRect{};
  RECT m_lowerRect{};
  std::uint16_t m_answered = 0;

 private:
  // Puts the kept field back as its form set's current field, when the form
  // set is still the active one and the form still in it.
  void RestoreSavedField();

  ztfFormSetBase* m_savedSet = nullptr;
  ztfFormBase* m_savedForm = nullptr;
  std::uint16_t m_savedField = 0;
  std::uint16_t m_savedRow = 0;
  bool m_restoreField = false;
};

class ztrStateInterviewComponent : public ztrInterviewComponent {
 public:
  explicit ztrStateInterviewComponent(ztrView* view, int kind = kStateInterview);
  ~ztrStateInterviewComponent() override;

  std::uint16_t GetTreeScreen() const override { return 10612; }
  std::uint16_t GetDefaultTarget() override { return 10613; }
  ZBS_NODISCARD zbsStatus Prepare() override;
  ZBS_NODISCARD zbsStatus LeaveScreen() override;
  // Starts the handler at the field's question of the component's tree.
  ZBS_NODISCARD virtual zbsStatus ShowTreeItem(ztfFormBase* form, std::uint16_t field, std::uint16_t row);
  zinInterviewTree* GetTree() const { return m_tree; }

 protected:
  zinInterviewTree* GetFieldTree(zbsStatus* status) override;
  bool StartsAtItemForField() override { return false; }

  zinInterviewTree* m_tree = nullptr;  // the step tree's
};

class ztrPlanningComponent : public ztrStateInterviewComponent {
 public:
  explicit ztrPlanningComponent(ztrView* view);

  std::uint16_t GetAnswerMode() const override { return 3; }
  std::uint16_t GetTreeScreen() const override { return 10701; }
  std::uint32_t GetTreeKind() const override { return 2; }
  std::uint16_t GetDefaultTarget() override { return 10702; }
  bool GetMonitorShow() override { return false; }
  ZBS_NODISCARD zbsStatus Prepare() override;
  ZBS_NODISCARD zbsStatus LeaveScreen() override;

 protected:
  zinInterviewTree* GetFieldTree(zbsStatus* status) override;
};
