// The question-and-answer handler: the part of an interview screen
// component that asks the questions of the current topic. It walks the
// return's item group page by page (the engine's item sets and their
// screens), builds each page's screen dialog in the view's dialog pane,
// shows the page's heading, help source, Next and Back and the form
// beside the questions, keeps the page number in the screen history and
// answers Next, Back, Enter and the delete-topic-data button.
//
// Next and Back: Next leaves the page (its controls are destroyed) and
// advances the item group to its next page; when the topic's items end,
// the component may give the next topic's items, else the screen is left
// to the view. Back from a screen's second or later page shows the page
// before; from its first page it goes back to the previous screen of the
// history. Pages are counted within the screen (1 the first) and stored
// with the screen's history entry.
//
// Leaving a page commits the typed answer of the edit window that has the
// focus first (CommitFieldEdit), so a screen change started from the step
// tabs or the topic list does not lose it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/ztrSizeTable.h"
#include "platform/afx/afxWnd.h"
#include "shell/framework/zafNamedTarget.h"

class ztfFieldReference;
class ztfFormReference;
class ztfForm;
class ztfItemGroup;
class zinItemSet;
class zinItem;
class zinScreen;
class ztrDialogPane;
class ztrScreenColors;
class ztrScreenDialog;
class ztrScreenFontSet;
class ztrView;

namespace ztr {
// Commands of the question pages.
inline constexpr std::uint16_t kCmdNext = 21070;
inline constexpr std::uint16_t kCmdBack = 21071;
inline constexpr std::uint16_t kCmdDeleteTopicData = 21077;
inline constexpr std::uint16_t kCmdEnterOnButton = 21120;
inline constexpr std::uint16_t kCmdQuietCommand = 21122;
inline constexpr std::uint16_t kCmdSaveReturn = 10002;
// The save question (navigation resource library) and the calculation wait.
inline constexpr std::uint16_t kIdsSaveQuestion = 1286;
inline constexpr std::uint16_t kIdsSaveCaption = 1287;
inline constexpr std::uint16_t kIdsCalculating = 10546;
inline constexpr std::uint16_t kCalcWaitThreshold = 25;
inline constexpr std::uint32_t kCalcWaitMs = 500;
// The box shown when a topic has no question page.
inline constexpr const char* kNoDialogsText = "There are no Dialogs to display";
inline constexpr const char* kNoDialogsCaption = "NO DIALOGS";
// Item-group steps (ztfItemGroup::Next): a page, a save point, a point
// where calculations must be finished, the group finished.
inline constexpr std::uint32_t kStepPage = 1;
inline constexpr std::uint32_t kStepSavePoint = 2;
inline constexpr std::uint32_t kStepCalcPoint = 3;
inline constexpr std::uint32_t kStepFinished = 4;
}  // namespace ztr

class ztrQAHandler : public zafNamedTarget {
 public:
  static constexpr const char* kName = "ztrQAHandler";
  using ItemList = ztrBaseComponent::ItemList;

  // Without an item group: the screen dialog's services only (the dialog's
  // own tests).
  explicit ztrQAHandler(ztrBaseComponent* owner);
  // Over the active return's item group (kind 2 for the planning
  // component, else 1). Status 4 without one; the creator deletes a
  // handler made with a status.
  ztrQAHandler(zbsStatus* status, ztrBaseComponent* owner, std::uint16_t type);
  // Over the given group.
  ztrQAHandler(zbsStatus* status, ztrBaseComponent* owner, std::uint16_t type, ztfItemGroup* group);
  ~ztrQAHandler() override;
  ztrQAHandler(const ztrQAHandler&) = delete;
  ztrQAHandler& operator=(const ztrQAHandler&) = delete;

  // --- what the screen dialog and its controls ask
  ztrBaseComponent* GetComponent() const { return m_owner; }
  // The owner's view (null without one).
  virtual ztrView* GetView() const;
  // The view's dialog pane: the parent of the page's controls.
  virtual ztrDialogPane* GetDialogPane() const;
  // The page's question: the item group's current screen (null: none).
  virtual zinScreen* GetQuestionScreen() const;
  virtual const ztrScreenFontSet* GetFontSet() const;
  virtual const ztrScreenColors* GetColors() const;
  // The component's screen rectangle within the view's dialog margins, in
  // dialog-pane coordinates.
  virtual RECT GetDialogRect() const;
  // The size table of the navigation resource library, read when the
  // handler is made (null: the library has none).
  virtual const ztrSizeTable* GetSizeTable() const { return m_sizesLoaded ? &m_sizes : nullptr; }
  // The form window beside the questions: the view's form pane while the
  // page names a form that is not hidden (null: none).
  virtual afxWnd* GetFormWindow() const;
  // The form of the current field (null: none).
  virtual ztfForm* GetCurrentForm() const;
  // The field a control edits: its reference, row and column; the form
  // beside the questions follows it.
  virtual void SetCurrentField(zbsStatus* status, const ztfFieldReference* field, std::uint16_t row,
                               std::uint16_t column);
  // The field entry being edited and its edit window (null, null: none).
  virtual void SetEditField(const void* entry, afxWnd* window);
  const void* GetEditEntry() const { return m_editEntry; }
  afxWnd* GetEditWindow() const { return m_editWindow; }
  // The form beside the questions shows the current form and field: the
  // view's form pane is made when missing, laid out and given the form
  // (a form the return does not hold yet is not made for it: the pane is
  // removed instead).
  ZBS_NODISCARD virtual zbsStatus ShowFormBeside();
  // The form pane shows another form, field or row than the current one
  // (or there is no form pane).
  bool IsFormBesideElsewhere() const;
  void KeepPressedText(const char* text) { m_pressedText = text != nullptr ? text : ""; }
  const std::string& GetPressedText() const { return m_pressedText; }
  // The screen dialog, made on first use (null when memory runs out).
  ztrScreenDialog* GetScreenDialog();
  ztfItemGroup* GetItemGroup() const { return m_group; }

  // --- pages
  ZBS_NODISCARD zbsStatus ShowPage();
  // Commits the typed answer of the focused edit window, then destroys
  // the page's controls.
  ZBS_NODISCARD zbsStatus LeavePage();
  ZBS_NODISCARD zbsStatus LeaveForRebuild();
  // Steps the item group to its next page; *ended when the topic's items
  // ended and the component gave no more.
  ZBS_NODISCARD zbsStatus Advance(bool* ended);
  ZBS_NODISCARD zbsStatus OnNext(bool* handled = nullptr);
  ZBS_NODISCARD zbsStatus OnBack();
  ZBS_NODISCARD zbsStatus GoBackOnePage();
  // True when the command was handled (its status in *status).
  bool OnCommand(zbsStatus* status, UINT command, UINT code, bool* handled);
  ZBS_NODISCARD zbsStatus StartTopic(std::unique_ptr<ItemList> items);
  ZBS_NODISCARD zbsStatus StartWithItems(std::unique_ptr<ItemList> items);
  // The items' first set continues the current interview sequence.
  ZBS_NODISCARD zbsStatus StartAtItem(std::unique_ptr<ItemList> items);
  // The item group's state after returning to its saved position.
  std::uint32_t ShowStepPage(zbsStatus* status);
  ZBS_NODISCARD zbsStatus RedisplayPage();
  // Whether an answer given on the page turned a show condition of its
  // items: the page then shows other questions.
  bool PageItemsChanged();
  // The page built again from its screen, its questions shown or hidden
  // as the answers now say; the focus goes back to the question that had
  // it. The page must have been left (LeavePage) unless `leave` is set.
  ZBS_NODISCARD zbsStatus RebuildChangedPage(bool leave);
  void OnActivate(bool active);
  void OnRecalculated(ztfForm* form);
  // The typed answer of the focused edit window inside the view is
  // committed; 1 when the screen may be left.
  int CommitFieldEdit();
  int UpdateFormBeside(bool flag);
  ztfFieldReference* GetFormReference() const { return m_form.get(); }
  bool IsFormShown() const { return m_form != nullptr && m_hideForm == 0; }
  void SetEditTarget(HWND window) { m_editTarget = window; }
  HWND GetEditTarget() const { return m_editTarget; }
  bool IsEditTargetAlive() const;
  // The edit target's text becomes the text, all selected, modified.
  void SetEditText(const std::string& text);
  bool PreTranslateMessage(MSG* msg);
  // While a form is shown beside the questions, commands go to the form
  // pane first (its form view's own commands).
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  HWND GetDialogPaneWindow() const;

  // --- state
  std::uint16_t GetPageNumber() const { return m_page; }
  void SetPageNumber(std::uint16_t page) { m_page = page; }
  bool IsNextEnabled() const { return m_nextEnabled != 0; }
  bool IsBackEnabled() const { return m_backEnabled != 0; }
  const std::string& GetHeading() const { return m_heading; }
  int GetColourMode() const { return m_colourMode; }
  bool IsLeaving() const { return m_leaving != 0; }
  // The item whose control last took the focus on this page: the answer
  // given there may hide it only once the page is left.
  void NoteAnsweredItem(const zinItem* item) { m_answeredItem = item; }
  afxWnd* GetNextButton() const { return m_nextButton; }
  afxWnd* GetBackButton() const { return m_backButton; }

  // --- parts, overridable for tests
  virtual void AskToSave();
  virtual void WaitForCalculations();
  // Shows the box of a topic without question pages and goes back to the
  // interview (21000 to the main window).
  virtual void ShowNoDialogs();
  void CountPage(bool backward);
  void ComputeBackEnabled();

 private:
  void StorePageInHistory();
  // Advances to the group's first page and shows it; a topic without pages
  // shows the no-dialogs box.
  ZBS_NODISCARD zbsStatus ShowFirstPage();
  // Removes the forms made only to be shown beside the questions that the
  // form pane no longer shows (every one with `all`) and that still hold
  // nothing the user entered: a page walked past leaves no empty form in
  // the return. A form that holds an entry stays, and is no longer watched.
  void DropFormsMadeForShowing(bool all);
  void BeginWait();
  void EndWait();
  ZBS_NODISCARD zbsStatus UpdateFormReference(zinScreen* screen);
  // Commits the focused edit window inside the view when it holds a typed
  // answer; 0 when the commit was refused.
  int CommitPendingEdit();

  std::uint16_t m_nextEnabled = 0;
  std::uint16_t m_backEnabled = 0;
  std::uint16_t m_ownFlag = 0;
  ztrBaseComponent* m_owner;  // not owned
  ztfItemGroup* m_group = nullptr;  // not owned
  std::unique_ptr<ztrScreenDialog> m_dialog;
  std::string m_pressedText;
  afxWnd* m_nextButton = nullptr;
  afxWnd* m_backButton = nullptr;
  std::unique_ptr<ztfFieldReference> m_form;
  // The forms made only to be shown beside the questions, while they are
  // watched (see DropFormsMadeForShowing).
  std::vector<std::unique_ptr<ztfFormReference>> m_madeForShowing;
  std::string m_heading;
  std::uint16_t m_type = 1;
  ztrSizeTable m_sizes;
  bool m_sizesLoaded = false;
  int m_colourMode = 0;
  HWND m_editTarget = nullptr;
  const void* m_editEntry = nullptr;
  afxWnd* m_editWindow = nullptr;
  std::uint16_t m_page = 0;
  std::uint16_t m_leaving = 0;
  const zinItem* m_answeredItem = nullptr;
  std::uint16_t m_nextPossible = 0;
  std::uint16_t m_previousPage = 0;
  std::int32_t m_showFormAfterLoad = 1;
  std::uint16_t m_hideForm = 0;
  int m_waiting = 0;
};
