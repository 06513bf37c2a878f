// Interview item sets and page actions.
//
// An item set is one stretch of the interview that produces screens and
// collects answers; the item group (ztfItemGroup.h) runs a list of them.
//   zinAnswerItemSet (1402): an interview sequence; its embedded item
//     manager runs the compiled interview from a start node, every question
//     is a screen and every answer keeps the manager's state, so the user
//     can go back and forth.
//   zinActionItemSet (1401): a single prepared page: texts, flags, a field
//     reference, a display text and a list of page actions (zinAction2 ..
//     zinAction9), each of which makes one item on the page.
// Both keep their answers and a current answer index (-1: none) in the
// zinItemSet base.
//
// Text forms, every number followed by a newline, texts as stream-buffer
// texts of 2000 bytes:
//   kind:     the kind as a number.
//   answers:  current index, answer count, then per answer its class id
//             (1404 or 1405) and the answer's own form.
//   1402:     the kind, the kind again as one character, the start
//             locator, the start-with-locator flag, the manager's state.
//   1401:     the kind; answer text; page text; screen mode as one
//             character; 1 and the field reference or 0; the three page
//             flags; 1 and the display text or 0; the action count, then
//             per action its kind and its own form.
//   actions:  the kind's own members, then 1 and the field reference or
//             0, then the placement code. Kind 2: object list, number,
//             style character; 3: caption, style; 4, 6, 7: style; 5:
//             object list, style; 8: 1, count and texts, or 0, then style;
//             9: the number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "interview/status.h"
#include "interview/zinAnswer.h"
#include "interview/zinInterviewItemManager.h"
#include "interview/zinScreen.h"

class zbsStream;
class zinDisplayText;
class zinInterviewNode;
class zinInterviewTree;
class zinNodeLocator;
class ztfFieldReference;
class ztfFormSetBase;
class ztfItemGroup;
class ztfObjectList;

namespace zin {
// Product texts of node-page buttons and of the confirmation page.
inline constexpr std::uint16_t kTextButtonYes = 2600;
inline constexpr std::uint16_t kTextButtonNo = 2601;
inline constexpr std::uint16_t kTextButtonDone = 2602;
inline constexpr std::uint16_t kTextConfirm = 2607;
inline constexpr std::uint16_t kTextCancel = 2608;
}  // namespace zin

// ---------------------------------------------------------------------------
// Page actions.
class zinAction : public zbsObject {
 public:
  explicit zinAction(std::uint16_t kind);
  ~zinAction() override;
  std::uint16_t GetTypeId() const override { return m_kind; }
  std::uint16_t GetKind() const { return m_kind; }

  void SetPlacement(std::int32_t placement) { m_placement = placement; }
  std::int32_t GetPlacement() const { return m_placement; }
  // Takes a copy of the reference (null clears); 3 out of memory.
  void SetFieldReference(zbsStatus* status, const ztfFieldReference* reference);
  const ztfFieldReference* GetFieldReference() const { return m_reference.get(); }

  virtual void Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream);
  virtual void Write(zbsStatus* status, zbsStream* stream) const;
  // The action with the same members; null and 3 out of memory.
  bool IsEqual(const zinAction& other) const;

 protected:
  void ReadBase(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream);
  void WriteBase(zbsStatus* status, zbsStream* stream) const;
  virtual bool SameOwn(const zinAction& other) const = 0;

 private:
  std::uint16_t m_kind;
  std::int32_t m_placement = 0;
  std::unique_ptr<ztfFieldReference> m_reference;
};

// Kinds 4, 6 and 7: a style alone; the base of every action with a style,
// which each writes after its own members and before the base members.
class zinActionStyle : public zinAction {
 public:
  zinActionStyle(std::uint16_t kind, std::uint8_t style) : zinAction(kind), m_style(style) {}
  std::uint8_t GetStyle() const { return m_style; }
  // The style, then the base members.
  void Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) override;
  void Write(zbsStatus* status, zbsStream* stream) const override;

 protected:
  bool SameOwn(const zinAction& other) const override;

 private:
  std::uint8_t m_style;
};

// Kinds 2 and 5: an object list (and for 2 a number) with a style.
class zinActionList : public zinActionStyle {
 public:
  zinActionList(std::uint16_t kind, std::unique_ptr<ztfObjectList> list, std::uint16_t number, std::uint8_t style);
  ~zinActionList() override;
  const ztfObjectList* GetList() const { return m_list.get(); }
  std::uint16_t GetNumber() const { return m_number; }
  void Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) override;
  void Write(zbsStatus* status, zbsStream* stream) const override;

 protected:
  bool SameOwn(const zinAction& other) const override;

 private:
  std::unique_ptr<ztfObjectList> m_list;
  std::uint16_t m_number;
};

// Kind 3: a button with a caption.
class zinAction3 : public zinActionStyle {
 public:
  zinAction3(const std::string& caption, std::uint8_t style);
  const std::string& GetCaption() const { return m_caption; }
  void Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) override;
  void Write(zbsStatus* status, zbsStream* stream) const override;

 protected:
  bool SameOwn(const zinAction& other) const override;

 private:
  std::string m_caption;
};

// Kind 8: a choice among texts.
class zinAction8 : public zinActionStyle {
 public:
  zinAction8(std::unique_ptr<std::vector<std::string>> texts, std::uint8_t style);
  const std::vector<std::string>* GetTexts() const { return m_texts.get(); }
  void Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) override;
  void Write(zbsStatus* status, zbsStream* stream) const override;

 protected:
  bool SameOwn(const zinAction& other) const override;

 private:
  std::unique_ptr<std::vector<std::string>> m_texts;
};

// Kind 9: a number.
class zinAction9 : public zinAction {
 public:
  explicit zinAction9(std::uint16_t number) : zinAction(9), m_number(number) {}
  std::uint16_t GetNumber() const { return m_number; }
  void Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) override;
  void Write(zbsStatus* status, zbsStream* stream) const override;

 protected:
  bool SameOwn(const zinAction& other) const override;

 private:
  std::uint16_t m_number;
};

// An empty action of the kind (2-9) for reading; null for another kind.
std::unique_ptr<zinAction> zinNewAction(zbsStatus* status, std::uint16_t kind);

// ---------------------------------------------------------------------------
// zinItemSet (1400).
class zinItemSet : public zbsObject {
 public:
  static constexpr std::uint16_t kClassId = 1400;
  zinItemSet();
  ~zinItemSet() override;
  std::uint16_t GetTypeId() const override { return kClassId; }

  // Starts the set: 1 when it has something to ask.
  virtual int Reset(zbsStatus* status);
  virtual void SetOwner(ztfItemGroup* group) { m_owner = group; }
  ztfItemGroup* GetOwner() const { return m_owner; }
  // Runs to the next stop: 1 a screen is ready, 2 finished, 3 error; the
  // kind of the stopping record goes to *kind.
  virtual std::uint16_t Advance(zbsStatus* status, const std::string& answer, std::uint8_t* kind) = 0;
  virtual zinQuestionScreen* GetScreen() = 0;
  virtual int IsSkipNext() = 0;
  virtual int BuildScreen(zbsStatus* status, bool flag) = 0;
  // Whether the screen shown would now show other items (an answer on it
  // turned a show condition; the item `kept`, the one just answered, going
  // away does not count); false for a set whose screens have none.
  virtual bool ScreenItemsChanged(zbsStatus* /*status*/, const zinItem* /*kept*/) { return false; }
  virtual int IsAtAnswer(const zinAnswer& answer) = 0;
  virtual std::unique_ptr<zinAnswer> NewAnswer(zbsStatus* status) = 0;
  virtual void DescribeSet(zbsStatus* status, std::string* text) = 0;
  virtual zinInterviewNode* GetCurrentNode() = 0;
  virtual int Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream);
  virtual void Write(zbsStatus* status, zbsStream* stream);
  virtual int ReadAnswers(zbsStatus* status, zbsStream* stream);
  virtual void WriteAnswers(zbsStatus* status, zbsStream* stream);
  virtual void GoToAnswer(zbsStatus* status, zinAnswer& answer) = 0;
  // Deletes the data of the set's topic; zin::kNoScreenTree for a set that
  // has no topic in an interview tree.
  virtual void DeleteData(zbsStatus* status) {
    if (*status == zbs::kOk) *status = zin::kNoScreenTree;
  }

  std::uint8_t GetKind() const { return m_kind; }
  void SetKind(std::uint8_t kind) { m_kind = kind; }

  // --- the answer list
  bool HasCurrent() const { return m_index != -1; }
  std::int16_t GetIndex() const { return m_index; }
  void SetIndex(std::int16_t index) { m_index = index; }
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_answers.size()); }
  zinAnswer* GetAnswerAt(std::uint16_t i) const { return i < m_answers.size() ? m_answers[i].get() : nullptr; }
  zinAnswer* GetCurrentAnswer() const;
  void RemoveAnswerAt(std::uint16_t i);
  void RemoveFirstAnswer();
  void TrimAfterCurrent();
  void AddAnswer(zbsStatus* status);
  void AdvanceAndAdd(zbsStatus* status);
  void StepAndAdd(zbsStatus* status);
  void StepBack(zbsStatus* status);
  void StepBackOne(zbsStatus* status);
  int IsNextAnswerHere();
  // 1 when the current answer had another text already.
  int SetCurrentAnswerText(const std::string& text);
  std::string GetCurrentAnswerText() const;
  std::string GetLastAnswerText() const;
  void ForgetAllStates();
  void ForgetStatesAfterCurrent();
  void Clear();

 protected:
  void WriteKind(zbsStatus* status, zbsStream* stream) const;
  // Clears the set first.
  void ReadKind(zbsStatus* status, zbsStream* stream);
  // The answer of the class id for reading; null for another id.
  virtual std::unique_ptr<zinAnswer> MakeAnswer(zbsStatus* status, std::uint16_t classId);
  std::vector<std::unique_ptr<zinAnswer>>& Answers() { return m_answers; }

 private:
  std::uint8_t m_kind = 0;
  std::vector<std::unique_ptr<zinAnswer>> m_answers;
  std::int16_t m_index = -1;
  ztfItemGroup* m_owner = nullptr;
};

// ---------------------------------------------------------------------------
// zinAnswerItemSet (1402): an interview sequence.
class zinAnswerItemSet : public zinItemSet {
 public:
  static constexpr std::uint16_t kClassId = 1402;
  zinAnswerItemSet();
  // Starts at the node the locator names (taken over); withLocator keeps
  // the sequence in that node's subtree.
  zinAnswerItemSet(zbsStatus* status, ztfFormSetBase* formSet, std::unique_ptr<zinNodeLocator> start,
                   bool withLocator);
  ~zinAnswerItemSet() override;
  std::uint16_t GetTypeId() const override { return kClassId; }

  // Start: finds the start node and runs the manager to it; 1 when found.
  int Reset(zbsStatus* status) override;
  void SetOwner(ztfItemGroup* group) override;
  std::uint16_t Advance(zbsStatus* status, const std::string& answer, std::uint8_t* kind) override;
  zinQuestionScreen* GetScreen() override { return m_manager.GetScreen(); }
  int IsSkipNext() override { return 0; }
  int BuildScreen(zbsStatus* status, bool flag) override;
  bool ScreenItemsChanged(zbsStatus* status, const zinItem* kept) override {
    return m_manager.SavedQuestionItemsChanged(status, kept);
  }
  int IsAtAnswer(const zinAnswer& answer) override;
  std::unique_ptr<zinAnswer> NewAnswer(zbsStatus* status) override;
  void DescribeSet(zbsStatus* status, std::string* text) override;
  zinInterviewNode* GetCurrentNode() override { return m_manager.GetCurrentNode(); }
  int Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) override;
  void Write(zbsStatus* status, zbsStream* stream) override;
  void WriteAnswers(zbsStatus* status, zbsStream* stream) override;
  void GoToAnswer(zbsStatus* status, zinAnswer& answer) override;
  // Deletes the data of the start node's topic in its tree (the node the
  // set starts at); zin::kNoScreenTree when the set has no start node.
  void DeleteData(zbsStatus* status) override;

  // Values of the current frame.
  ZBS_NODISCARD zbsStatus GetVariable(std::uint8_t entry, zCalcScriptValue* out, std::uint16_t slot);
  ZBS_NODISCARD zbsStatus SetVariable(std::uint8_t entry, const zCalcScriptValue& value, std::uint16_t slot);

  void StartAt(zbsStatus* status, zinInterviewNode* node, std::uint8_t kind);
  void CopyStartFrom(zbsStatus* status, const zinAnswerItemSet& other);
  void Restart(zbsStatus* status, bool askAgain);
  void PruneAnswers();
  void PruneAnswersUnder(zbsStatus* status, zinInterviewNode* node);
  // `other` stands in for `node`: a start that resolves to `node` names
  // `other` from now on, and the manager's frames on `node` move to it. 1
  // when anything changed.
  int RebindNode(zbsStatus* status, zinInterviewNode* node, zinInterviewNode* other);
  zinInterviewTree* GetCurrentTree() const { return m_manager.GetCurrentTree(); }
  void ReleaseBinding() { m_manager.ReleaseBinding(); }
  void SetConfirmed(std::uint16_t value) { m_manager.SetConfirmed(value); }

  zinInterviewItemManager& GetManager() { return m_manager; }
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  const zinNodeLocator* GetStartLocator() const { return m_start.get(); }
  bool GetWithLocator() const { return m_withLocator != 0; }

 protected:
  std::unique_ptr<zinAnswer> MakeAnswer(zbsStatus* status, std::uint16_t classId) override;

 private:
  zinInterviewNode* FindStartNode(zbsStatus* status);

  ztfFormSetBase* m_formSet = nullptr;
  std::unique_ptr<zinNodeLocator> m_start;
  std::uint16_t m_withLocator = 0;
  zinInterviewItemManager m_manager;
};

// ---------------------------------------------------------------------------
// zinActionItemSet (1401): a single prepared page. The page is shown on the
// set's own screen: every setter passes its part on to the screen (the page
// text as heading, the mode, a copy of the field reference as subject, the
// three flags as its Next, Done and Print flags, a clone of the display
// text as help text) and every action makes its item there, owned through
// the set's item group.
//   action  item made
//     2     rich text (1413): a clone of the list, the number
//     3     engine-placed button (1421) with the caption, placement 3
//     4     field entry (1415) bound to the field
//     5     check box (1416) bound to the field, a clone of the list as caption
//     6     layout-only item (1428)
//     7     choice list (1418) of the field's own choices
//     8     choice list (1420) of the texts, bound to the field
//     9     number item (1427)
class zinActionItemSet : public zinItemSet {
 public:
  static constexpr std::uint16_t kClassId = 1401;
  zinActionItemSet();
  ~zinActionItemSet() override;
  std::uint16_t GetTypeId() const override { return kClassId; }

  int Reset(zbsStatus* status) override;
  // Also the owner of the screen (and so of its items).
  void SetOwner(ztfItemGroup* group) override;
  std::uint16_t Advance(zbsStatus* status, const std::string& answer, std::uint8_t* kind) override;
  zinQuestionScreen* GetScreen() override { return &m_screen; }
  zinScreen& GetPageScreen() { return m_screen; }
  int IsSkipNext() override;
  // Builds the screen afresh from the page and its actions; 1 on success.
  int BuildScreen(zbsStatus* status, bool flag) override;
  int IsAtAnswer(const zinAnswer&) override { return 1; }
  std::unique_ptr<zinAnswer> NewAnswer(zbsStatus* status) override;
  void DescribeSet(zbsStatus* status, std::string* text) override;
  zinInterviewNode* GetCurrentNode() override { return nullptr; }
  int Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) override;
  void Write(zbsStatus* status, zbsStream* stream) override;
  void GoToAnswer(zbsStatus*, zinAnswer&) override { SetKind(zin::kRecordQuestion); }

  // --- the page
  void SetPageText(const std::string& text);
  const std::string& GetPageText() const { return m_pageText; }
  void SetScreenMode(std::uint16_t mode);
  std::uint16_t GetScreenMode() const { return m_screenMode; }
  void SetFieldReference(zbsStatus* status, const ztfFieldReference* reference);
  const ztfFieldReference* GetFieldReference() const { return m_reference.get(); }
  void SetFlag1();
  void SetFlag2();
  void SetFlag3();
  std::uint16_t GetFlag(int i) const { return i >= 0 && i < 3 ? m_flags[i] : 0; }
  // Takes the display text; the screen gets a clone.
  void SetDisplayText(zbsStatus* status, std::unique_ptr<zinDisplayText> text);
  const zinDisplayText* GetDisplayText() const { return m_display.get(); }
  const std::string& GetAnswerText() const { return m_answerText; }

  void AddAction2(zbsStatus* status, std::unique_ptr<ztfObjectList> list, std::int32_t placement,
                  std::uint16_t number, std::uint8_t style);
  void AddAction3(zbsStatus* status, const std::string& caption, std::uint8_t style);
  void AddAction4(zbsStatus* status, const ztfFieldReference* reference, std::int32_t placement,
                  std::uint8_t style);
  void AddAction5(zbsStatus* status, const ztfFieldReference* reference, std::unique_ptr<ztfObjectList> list,
                  std::int32_t placement, std::uint8_t style);
  void AddAction6(zbsStatus* status, std::int32_t placement, std::uint8_t style);
  void AddAction7(zbsStatus* status, const ztfFieldReference* reference, std::int32_t placement,
                  std::uint8_t style);
  void AddAction8(zbsStatus* status, const ztfFieldReference* reference,
                  std::unique_ptr<std::vector<std::string>> texts, std::int32_t placement, std::uint8_t style);
  void AddAction9(zbsStatus* status, std::uint16_t number, std::int32_t placement);
  std::uint16_t GetActionCount() const { return static_cast<std::uint16_t>(m_actions.size()); }
  const zinAction* GetActionAt(std::uint16_t i) const { return i < m_actions.size() ? m_actions[i].get() : nullptr; }

 protected:
  std::unique_ptr<zinAnswer> MakeAnswer(zbsStatus* status, std::uint16_t classId) override;

 private:
  // Makes the action's item on the screen, then appends the action.
  void Append(zbsStatus* status, std::unique_ptr<zinAction> action);
  // The item of the action's kind, added to the screen; kinds outside 2-9
  // make none.
  void AddItemForAction(zbsStatus* status, const zinAction& action);
  // The page's texts, mode, subject, flags and help text onto the screen.
  void ApplyPage(zbsStatus* status);

  ztfFormSetBase* m_formSet = nullptr;
  std::string m_answerText;
  std::string m_pageText;
  std::uint16_t m_screenMode = 0;
  std::unique_ptr<ztfFieldReference> m_reference;
  std::uint16_t m_flags[3] = {0, 0, 0};
  std::vector<std::unique_ptr<zinAction>> m_actions;
  std::unique_ptr<zinDisplayText> m_display;
  zinScreen m_screen;
};
