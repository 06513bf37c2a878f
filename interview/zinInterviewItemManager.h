// zinInterviewItemManager: runs the compiled interview.
//
// The form library holds, for every topic of an interview tree and for every
// named interview block, a compiled record block: questions, calls, moves to
// other topics, deletions of topic data. The manager is the evaluation
// context that reads such a block record by record until one stops the run:
// 1 a question (or a confirmation page) is ready, 2 the sequence is
// finished, 3 an error.
//
// It keeps a stack of frames (zinEntry1408; index 0 is the running one).
// Navigation records move the top frame from topic to topic; a called block
// pushes a frame and returns to its caller when it ends. Every handler that
// evaluates a term binds the item evaluator to the owner (the form set the
// interview runs in) and the top frame.
//
// Record kinds (the characters of the compiled interview):
//   3   end of block: a topic frame moves on as after '8' mode 0, a called
//       block returns to its caller
//   5, '3'  call: mode 0 an interview block, mode 1 a description script
//       whose review items are shown as pages in a nested level of the
//       item group
//   '4' question    '5' nothing    '6', '7' stop for the item group
//   '8' next topic (mode 0 any, 1 open, 2 closed)    '9' enclosing topic
//   ':' first child topic    '=' enter a topic of another tree
//   ';' delete table rows    '<' delete form copies    '>' delete topic data
//   '?' store a node locator in a variable    '@' show    'A' hide
//
// A delete record with its confirm flag asks the user on a confirmation
// page shown in a nested level of the item group (the list of what goes, its
// confirming and cancelling buttons) and stops the run. When that level
// ends, the group sets the confirmed flag from the button pressed and the
// sequence evaluates the record again: confirmed, it deletes; otherwise the
// run goes on after the record.
//
// Saved state (WriteState / ReadState), a text stream of lines: 1 and the
// tree kind as one character when a tree is current, else 0; the item
// evaluator's flag; the frame count (0 without a tree); each frame, top
// first; then the run's result, last kind and read offset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcEvalContext.h"
#include "foundation/status.h"
#include "interview/zinEntry1408.h"
#include "interview/zinItemEvaluator.h"

class zbsStream;
class zCalcEntryTable;
class zCalcFieldList;
class zCalcItemMaker;
class zfdTwoTextTableItem;
class zouNodeDescription;
class zfdKindedRecord;
class zfdNamedEntryRecord;
class zfdRecordWalker;
class zinInterviewNode;
class zinItem;
class zinInterviewTree;
class zinNodeLocator;
class zinScreen;
class ztfFieldReference;
class ztfItemGroup;

namespace zin {
// Record kinds of the compiled interview.
inline constexpr std::uint8_t kRecordEnd = 3;
inline constexpr std::uint8_t kRecordCall = 5;
inline constexpr std::uint8_t kRecordCallAlt = '3';
inline constexpr std::uint8_t kRecordQuestion = '4';
inline constexpr std::uint8_t kRecordItem = '5';
inline constexpr std::uint8_t kRecordStop6 = '6';
inline constexpr std::uint8_t kRecordStop7 = '7';
inline constexpr std::uint8_t kRecordNextTopic = '8';
inline constexpr std::uint8_t kRecordUpTopic = '9';
inline constexpr std::uint8_t kRecordChildTopic = ':';
inline constexpr std::uint8_t kRecordDeleteRows = ';';
inline constexpr std::uint8_t kRecordDeleteForms = '<';
inline constexpr std::uint8_t kRecordEnterTree = '=';
inline constexpr std::uint8_t kRecordDeleteTopic = '>';
inline constexpr std::uint8_t kRecordAssignLocator = '?';
inline constexpr std::uint8_t kRecordShow = '@';
inline constexpr std::uint8_t kRecordHide = 'A';
// Longest list text of a delete prompt.
inline constexpr std::size_t kDeleteListLimit = 400;
}  // namespace zin

// What the manager shows a question on. The interview screen implements it;
// without one the manager still records where each question stands.
class zinQuestionScreen {
 public:
  virtual ~zinQuestionScreen() = default;
  // Empties the screen.
  virtual void ResetScreen() = 0;
  virtual void SetScreenOwner(ztfItemGroup* group) = 0;
  // Builds the screen from a question record, evaluating through the
  // manager.
  virtual void LoadQuestion(zbsStatus* status, const zfdKindedRecord& record,
                            class zinInterviewItemManager& manager) = 0;
  // Whether the question record, evaluated now, shows other items than the
  // screen loaded from it (a show condition turned since); the item `kept`
  // (the one just answered) going away does not count. A screen that keeps
  // no such account answers false.
  virtual bool QuestionItemsChanged(zbsStatus* /*status*/, const zfdKindedRecord& /*record*/,
                                    class zinInterviewItemManager& /*manager*/, const zinItem* /*kept*/) {
    return false;
  }
};

class zinInterviewItemManager : public zCalcEvalContext {
 public:
  zinInterviewItemManager();
  ~zinInterviewItemManager() override;

  // --- set-up
  void SetItemGroup(ztfItemGroup* group);
  ztfItemGroup* GetItemGroup() const { return m_group; }
  // The screen that receives questions: the manager's own (a zinScreen,
  // which builds the question's items) unless another is given (not owned;
  // null: the own one again).
  void SetScreen(zinQuestionScreen* screen);
  zinQuestionScreen* GetScreen() const { return m_screen; }
  // Removes and deletes the temporary node, clears the run, the frames, the
  // screen, the confirmation and the pending record; releases the binding.
  void Reset() override;
  // Gives back the open node block and the reader's held set; no tree is
  // current afterwards.
  void ReleaseBinding();
  // The item group's tree of the kind becomes current (null when none).
  zinInterviewTree* SetCurrentTree(std::uint32_t kind);
  zinInterviewTree* GetCurrentTree() const { return m_tree; }

  // --- evaluation context
  zCalcConditionEvaluator* GetEvaluator() override { return &m_evaluator; }
  zinItemEvaluator& GetItemEvaluator() { return m_evaluator; }
  std::uint16_t CountQuestionRecords() override;
  std::uint16_t EvaluateRecord(zbsStatus* status, zfdKindedRecord& record) override;
  std::unique_ptr<zfdKindedRecord> CreateRecord(std::uint8_t kind) override;

  // --- running
  // Runs the node's block from its start in a new top frame; withStart: the
  // frame keeps a locator of the node, so navigation stays in its subtree.
  void Start(zbsStatus* status, zinInterviewNode* node, bool withStart);
  // Reopens the top frame's block at its saved offset; askAgain: shows the
  // question asked last again.
  void Restart(zbsStatus* status, bool askAgain);
  // The node replaces the top frame's node at the same depth.
  void GoToNode(zbsStatus* status, zinInterviewNode* node);
  // Calls a named interview block with the arguments.
  void CallBlock(zbsStatus* status, const std::string& name, const zCalcFieldList* arguments);
  // Evaluates the record at the saved offset again (after a confirmation).
  std::uint16_t ResumeAtSavedRecord(zbsStatus* status, std::uint8_t* kind);
  // Shows the top frame's last question again; 1 when it was shown.
  int AskAtSavedQuestion(zbsStatus* status, bool refreshCopyPath, bool setKind);
  // Whether the top frame's last question would now show other items than
  // the screen holds (an answer on the page turned a show condition); the
  // screen is left as it is.
  bool SavedQuestionItemsChanged(zbsStatus* status, const zinItem* kept);
  std::uint16_t GetCurrentRecordOffset(zbsStatus* status);
  void ClearConfirmation();
  void SetConfirmed(std::uint16_t value) { m_confirmed = value; }
  std::uint16_t IsConfirmed() const { return m_confirmed; }
  std::uint16_t GetSavedRecordOffset() const { return m_savedOffset; }
  // The kind a run is taken to have stopped at (a sequence restarted at a
  // kind); it decides how the next frame counts as entered.
  void SetResumeKind(std::uint8_t kind) { SetLastKind(kind); }

  // Shows the description's pages in a nested level of the item group: the
  // top frame keeps its return point, the new level takes the group's trees
  // of kinds 1, 2 and 0 and is started and stepped once. 1 when its first
  // screen is shown; 0 when the level closed at once (the run goes on after
  // the return point).
  std::uint16_t ShowDescription(zbsStatus* status, zouNodeDescription& description);
  // The confirmation page of a delete record ';', '<' or '>' with the list
  // of what goes (and the first row's field or form), shown as a
  // description.
  std::uint16_t ShowDeletePrompt(zbsStatus* status, const std::string& list, std::uint8_t kind,
                                 const ztfFieldReference* field);
  // The application's diagnostics list and review-text maker, given to every
  // description script (null: none).
  static void SetScriptServices(zCalcEntryTable* entries, zCalcItemMaker* maker);
  static zCalcEntryTable* GetScriptEntries();
  static zCalcItemMaker* GetScriptItemMaker();

  // --- frames and positions
  zinEntry1408* GetTopFrame() const { return m_frames.empty() ? nullptr : m_frames.front().get(); }
  std::uint16_t GetFrameCount() const { return static_cast<std::uint16_t>(m_frames.size()); }
  void PushFrame(zbsStatus* status, std::unique_ptr<zinEntry1408> frame);
  std::unique_ptr<zinEntry1408> PopFrame();
  bool IsTopNamed() const;
  bool CanReturn() const;
  // The top frame's node; null without frames.
  zinInterviewNode* GetCurrentNode() const;
  // The top frame's position at the walker's offset; false before a record
  // was read.
  bool GetTopPosition(zinItemPosition* out) const;
  // The top topic frame takes its node's copy path as it is now (copies may
  // have been renumbered since the frame began).
  void RefreshCopyPath(zbsStatus* status);
  // The user's answer as a text into variable 1 of the top frame.
  void SetAnswerText(zbsStatus* status, const std::string& text);
  zinNodeLocator* GetFrameObject(std::uint8_t entry, std::uint16_t slot);
  void SetFrameObject(zbsStatus* status, std::uint8_t entry, std::unique_ptr<zinNodeLocator> locator,
                      std::uint16_t slot);
  // Takes the record (null clears).
  void SetPendingRecord(std::unique_ptr<zfdKindedRecord> record);
  const zfdKindedRecord* GetPendingRecord() const { return m_pending.get(); }
  // Takes the node (it stays in the tree until the manager lets it go).
  void SetTemporaryNode(zinInterviewNode* node);
  zinInterviewNode* GetTemporaryNode() const { return m_temporary; }
  // Forgets the temporary node without deleting it.
  zinInterviewNode* ReleaseTemporaryNode();

  // The node stands in for `node` from now on (a tree that rebuilt a topic):
  // every frame standing on `node` stands on `other` instead, keeping its
  // place in its block. True when a frame changed.
  bool RebindNode(zinInterviewNode* node, zinInterviewNode* other);

  // A tree goes away: everything of it is forgotten (its nodes may be gone
  // already), the run stops.
  void ForgetTree(zinInterviewTree* tree);

  // After a node was removed from its tree: moves the run when it stood on
  // or under the node; 1 when it moved.
  int FindNextItem(zbsStatus* status, zinInterviewNode* removed, zinInterviewNode* parent);

  // --- saved state
  void WriteState(zbsStatus* status, zbsStream* stream);
  // 1 when a usable state was read (the question is shown again).
  int ReadState(zbsStatus* status, ztfFormSetBase* owner, zbsStream* stream);

 private:
  std::uint16_t OnEndOfBlock(zbsStatus* status);
  std::uint16_t OnCall(zbsStatus* status, zfdKindedRecord& record);
  // Runs the description script the record names; its review items become
  // pages shown in a nested level.
  std::uint16_t CallDescription(zbsStatus* status, const zfdTwoTextTableItem& record,
                                const zCalcFieldList& arguments);
  std::uint16_t OnQuestion(zbsStatus* status, zfdKindedRecord& record);
  std::uint16_t OnNavigate(zbsStatus* status, zfdKindedRecord& record);
  std::uint16_t OnEnterTree(zbsStatus* status, zfdKindedRecord& record);
  std::uint16_t OnDelete(zbsStatus* status, zfdKindedRecord& record);
  std::uint16_t OnAssignLocator(zbsStatus* status, zfdKindedRecord& record);
  std::uint16_t OnShowHide(zbsStatus* status, zfdKindedRecord& record);
  // Evaluates a fresh next-topic record of mode 0.
  std::uint16_t NextTopic(zbsStatus* status);
  zinInterviewNode* FindTarget(zbsStatus* status, const zfdKindedRecord& record);
  zinInterviewNode* NextTopicAfter(zinInterviewNode* from, std::uint8_t mode) const;
  // Drops a target outside the start node's subtree.
  bool InStartScope(zbsStatus* status, zinInterviewNode* target);
  zinInterviewNode* LocateNode(zbsStatus* status, const class zfdTermKind51Body& body);
  void BindEvaluator();
  std::unique_ptr<zfdRecordWalker> OpenNodeBlock(zbsStatus* status, zinInterviewNode* node);
  std::unique_ptr<zfdRecordWalker> OpenNamedBlock(zbsStatus* status, const std::string& name);
  std::unique_ptr<zinEntry1408> NewNodeFrame(zbsStatus* status, zinInterviewNode* node, bool withStart);
  std::unique_ptr<zinEntry1408> NewNamedFrame(zbsStatus* status, const std::string& name,
                                              const zCalcFieldList* arguments);
  // The top frame keeps the walker's offset as its return point.
  void SaveReturnPoint();
  // Binds the walker and the top frame, then moves to the offset.
  void BindAt(std::unique_ptr<zfdRecordWalker> walker, std::uint16_t offset);
  // Releases the open node block's binding (the tree stays current).
  void ReleaseBlock();
  void DropTemporaryNode();

  ztfItemGroup* m_group = nullptr;
  zinInterviewTree* m_tree = nullptr;
  zinItemEvaluator m_evaluator;
  std::vector<std::unique_ptr<zinEntry1408>> m_frames;
  std::unique_ptr<zinScreen> m_ownScreen;
  zinQuestionScreen* m_screen = nullptr;
  std::unique_ptr<zfdNamedEntryRecord> m_binding;
  std::uint16_t m_savedOffset = 0;
  std::uint16_t m_confirmed = 0;
  std::unique_ptr<zfdKindedRecord> m_pending;
  zinInterviewNode* m_temporary = nullptr;
  zinInterviewTree* m_temporaryTree = nullptr;
  // The bytes of a pending record taken from a block that may close.
  std::vector<std::uint8_t> m_pendingBytes;
};
