/*
 * Runs an interview: it reads the records of one block at a time and turns them into questions,
 * calls, topic changes and deletions. The run lives in a stack of frames whose front element is
 * the top; a frame's position names either a tree node or a named block, and the base context's
 * walker reads that frame's block. EvaluateRecord sends a record to its handler, and the handlers
 * push, replace or pop frames through Start, GoToNode, CallBlock and Restart. Before another frame
 * goes on top, the offset to return to must be stored in the old one. The current tree and its
 * open binding are shared by these steps, and a binding must go back to the reader it came from
 * before the tree changes.
 */
#include "interview/zinInterviewItemManager.h"

#include <cstring>
#include <new>
#include <string>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcReview.h"
#include "calc/zCalcRuleReferences.h"
#include "calc/zCalcScriptContext.h"
#include "formlib/evalrecords.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdInterviewItemRecord.h"
#include "formlib/zfdItemBlockRecord.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsStream.h"
#include "interview/status.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItemReader.h"
#include "interview/zinNodeLocator.h"
#include "interview/zinScreen.h"
#include "interview/ztfItemGroup.h"
#include "interview/zouNodeDescription.h"
#include "interview/zouOutline.h"
#include "returnmodel/io/ztfCopyPath.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/text/ztfItemResolver.h"

namespace {

// A tree's own interview node, or null for a node of another tree, a node
// of another class and the tree's hidden root.
zinInterviewNode* TreeNode(ztfTreeNode* node, const zinInterviewTree* tree) {
  zinInterviewNode* interview = zinInterviewNode::From(node);
  // The hidden root answers null here, which is what ends the climb towards the top in
  // NextTopicAfter.
  if (interview == nullptr || interview->GetTree() != tree || interview == tree->GetRoot()) return nullptr;
  return interview;
}

// Mode 0 any node, 1 open nodes, 2 closed nodes.
bool PassesMode(const ztfTreeNode* node, std::uint8_t mode) {
  // Any value other than 1 and 2 lets the node pass, so an unexpected mode widens the choice and
  // does not end the navigation.
  if (mode == 1) return node->IsOpen(false);
  if (mode == 2) return !node->IsOpen(false);
  return true;
}

// A topic navigation skips a hidden node unless it is open.
bool Visible(const ztfTreeNode* node) { return node->GetIndicator() == 0 || node->IsOpen(false); }

// A text that cannot be copied and a missing text both come back as an empty string; the caller
// gets no status.
std::string TextOf(const zfdCountedText& text) {
  zbsString s;
  if (text.AssignTo(s) != 0 || s.GetText() == nullptr) return std::string();
  return s.GetText();
}

}  // namespace

zinInterviewItemManager::zinInterviewItemManager() {
  // Without memory for a screen of its own the manager shows questions on
  // none (a screen given later still serves).
  m_ownScreen = zbs::New<zinScreen>(nullptr);
  m_screen = m_ownScreen.get();
  Reset();
}

// Reset still calls the screen and the reader of the current tree, so both must be alive at this
// point. A tree that goes away earlier has to be taken out with ForgetTree, and a given screen
// with SetScreen.
zinInterviewItemManager::~zinInterviewItemManager() { Reset(); }

void zinInterviewItemManager::SetItemGroup(ztfItemGroup* group) {
  m_group = group;
  if (m_screen != nullptr) m_screen->SetScreenOwner(group);
}

void zinInterviewItemManager::SetScreen(zinQuestionScreen* screen) {
  // The outgoing screen is reset while it is still the current one. Setting the same screen again
  // skips this and keeps its question.
  if (m_screen != nullptr && m_screen != screen) m_screen->ResetScreen();
  // Null means going back to the manager's own screen, which may itself be null when there was no
  // memory for it. That is why users of m_screen test it first.
  m_screen = screen != nullptr ? screen : m_ownScreen.get();
  if (m_screen != nullptr) m_screen->SetScreenOwner(m_group);
}

// The manager owns the temporary node. It is taken out of its tree before the delete, so that the
// tree does not go on pointing to a deleted node.
void zinInterviewItemManager::DropTemporaryNode() {
  if (m_temporary == nullptr) return;
  zinInterviewTree* tree = m_temporary->GetTree();
  zbsStatus ignored = 0;
  // A node the tree no longer shows is simply deleted; taking it out cannot
  // fail in a way that would keep it.
  if (tree != nullptr) tree->RemoveNode(&ignored, m_temporary, false);
  delete m_temporary;
  m_temporary = nullptr;
  m_temporaryTree = nullptr;
}

// Ends the run but keeps the item group and the screen, so a new Start can follow at once.
// ReleaseBinding comes last because it also forgets the current tree, with which the block and the
// frames were opened.
void zinInterviewItemManager::Reset() {
  DropTemporaryNode();
  zCalcEvalContext::Reset();
  m_frames.clear();
  if (m_screen != nullptr) m_screen->ResetScreen();
  m_savedOffset = 0;
  m_confirmed = 0;
  m_pending.reset();
  m_pendingBytes.clear();
  ReleaseBinding();
}

// Gives back the current topic's block but keeps the tree, for steps that go on in the same tree.
// Without a tree there is no reader to return the binding to, and it is simply freed.
void zinInterviewItemManager::ReleaseBlock() {
  if (m_tree == nullptr || !m_binding) {
    m_binding.reset();
    return;
  }
  zbsStatus ignored = 0;
  // Giving back a binding of this reader cannot fail in a way the caller
  // could act on; the set is closed or stays open for others.
  m_tree->GetReader()->ReleaseAlt(&ignored, *m_binding);
  m_binding.reset();
}

// The full release: the topic's block, whatever else the reader holds, and then the tree itself.
// After it m_tree is null, and opening a block answers kNothingToAsk until SetCurrentTree has
// found a tree again.
void zinInterviewItemManager::ReleaseBinding() {
  if (m_tree == nullptr) {
    m_binding.reset();
    return;
  }
  ReleaseBlock();
  zbsStatus ignored = 0;
  m_tree->GetReader()->ReleaseHeld(&ignored);  // as above
  m_tree = nullptr;
}

// Choosing the tree that is already current keeps the open binding. Otherwise the old binding goes
// back through the old tree's reader before m_tree is replaced. With no group, or no tree of that
// kind, the manager is left without a tree and answers null.
zinInterviewTree* zinInterviewItemManager::SetCurrentTree(std::uint32_t kind) {
  zinInterviewTree* tree = m_group != nullptr ? m_group->FindTree(kind) : nullptr;
  if (tree != m_tree && m_tree != nullptr) ReleaseBinding();
  m_tree = tree;
  return m_tree;
}

std::unique_ptr<zfdKindedRecord> zinInterviewItemManager::CreateRecord(std::uint8_t kind) {
  return zfdCreateItemManagerRecord(kind);
}

// The top frame changes with every push and pop, so handlers call this just before they evaluate.
// An evaluator bound earlier could still point to a frame that is gone.
void zinInterviewItemManager::BindEvaluator() { m_evaluator.Bind(GetOwner(), GetTopFrame()); }

// --- frames -------------------------------------------------------------------------------------

void zinInterviewItemManager::PushFrame(zbsStatus* status, std::unique_ptr<zinEntry1408> frame) {
  if (*status != 0 || !frame) return;
  zbs::Try(status, [&] {
    // The new frame becomes element 0 and the others move back by one. The vector holds
    // unique_ptrs, so the frames themselves stay at their addresses and raw pointers to them
    // remain good.
    m_frames.insert(m_frames.begin(), std::move(frame));
  });
}

// The caller becomes the owner of the frame, which is deleted as soon as the result is dropped.
// Pointers taken earlier from GetTopFrame end with it.
std::unique_ptr<zinEntry1408> zinInterviewItemManager::PopFrame() {
  if (m_frames.empty()) return nullptr;
  std::unique_ptr<zinEntry1408> top = std::move(m_frames.front());
  m_frames.erase(m_frames.begin());
  return top;
}

// Tells a called block from a topic. The node cannot be used for this test, because NewNamedFrame
// gives a called block the node of its caller.
bool zinInterviewItemManager::IsTopNamed() const {
  const zinEntry1408* top = GetTopFrame();
  return top != nullptr && top->Position().HasBlockName();
}

// True for a topic that was entered on top of another frame. With a single frame there is nowhere
// to return to, and OnNavigate then ends the run. A called block returns through OnEndOfBlock
// instead.
bool zinInterviewItemManager::CanReturn() const { return m_frames.size() >= 2 && !IsTopNamed(); }

// For a called block this is the node that was current at the call, so navigation and show or hide
// records inside the block work from the caller's topic.
zinInterviewNode* zinInterviewItemManager::GetCurrentNode() const {
  const zinEntry1408* top = GetTopFrame();
  return top != nullptr ? top->Position().GetNode() : nullptr;
}

bool zinInterviewItemManager::GetTopPosition(zinItemPosition* out) const {
  const zinEntry1408* top = GetTopFrame();
  if (GetLastKind() == 0 || top == nullptr) return false;
  *out = top->Position();
  // The offset stored in the frame is brought up to date only when the run leaves the frame, so
  // the copy gets the live read offset instead.
  out->SetRecordOffset(GetReadOffset());
  return true;
}

// The answer goes into entry 1, slot 0 of the top frame. With no frame the text is dropped and the
// status stays as it was.
void zinInterviewItemManager::SetAnswerText(zbsStatus* status, const std::string& text) {
  zinEntry1408* top = GetTopFrame();
  if (*status != 0 || top == nullptr) return;
  zCalcScriptValue value;
  *status = value.SetSlotText(text.c_str(), 1);
  if (*status == 0) *status = top->SetEntry(1, value, 0);
}

zinNodeLocator* zinInterviewItemManager::GetFrameObject(std::uint8_t entry, std::uint16_t slot) {
  zinEntry1408* top = GetTopFrame();
  return top != nullptr ? top->GetFrameObject(entry, slot) : nullptr;
}

void zinInterviewItemManager::SetFrameObject(zbsStatus* status, std::uint8_t entry,
                                             std::unique_ptr<zinNodeLocator> locator, std::uint16_t slot) {
  // The locator is owned by this call, so without a frame it is deleted here and no status is set.
  zinEntry1408* top = GetTopFrame();
  if (top != nullptr) top->SetFrameObject(status, entry, std::move(locator), slot);
}

// The pending record reads from m_pendingBytes, so the bytes are cleared only after the old record
// has been replaced. A caller that sets a new record must have filled the bytes before.
void zinInterviewItemManager::SetPendingRecord(std::unique_ptr<zfdKindedRecord> record) {
  m_pending = std::move(record);
  if (!m_pending) m_pendingBytes.clear();
}

// Takes ownership of the node and deletes the one held before. Setting the same node again must do
// nothing, or the node would be deleted while it is being kept. The tree is remembered separately
// so that ForgetTree can compare it without touching the node.
void zinInterviewItemManager::SetTemporaryNode(zinInterviewNode* node) {
  if (node == m_temporary) return;
  DropTemporaryNode();
  m_temporary = node;
  m_temporaryTree = node != nullptr ? node->GetTree() : nullptr;
}

// Gives up ownership: nothing is taken out of the tree and nothing is deleted. From here on the
// caller answers for the node.
zinInterviewNode* zinInterviewItemManager::ReleaseTemporaryNode() {
  zinInterviewNode* node = m_temporary;
  m_temporary = nullptr;
  m_temporaryTree = nullptr;
  return node;
}

// Looks at the whole stack, since a called block shares the node of its caller and several frames
// can name the same one. The position is copied, changed and put back, so its block name, offset
// and navigation mode are kept. The open block is not touched.
bool zinInterviewItemManager::RebindNode(zinInterviewNode* node, zinInterviewNode* other) {
  if (node == nullptr || other == nullptr || node == other) return false;
  bool changed = false;
  for (auto& frame : m_frames) {
    if (frame->Position().GetNode() != node) continue;
    zinItemPosition position = frame->Position();
    position.SetNode(other);
    frame->SetPosition(position);
    changed = true;
  }
  return changed;
}

// Must be called while the tree still exists, as ReleaseBinding may need its reader.
void zinInterviewItemManager::ForgetTree(zinInterviewTree* tree) {
  if (tree == nullptr) return;
  if (m_temporaryTree == tree) ReleaseTemporaryNode();
  bool uses = m_tree == tree;
  // A lower frame can belong to another tree than m_tree, because entering a tree stacks a topic
  // of one tree on a frame of another. If one frame uses the tree the whole run ends, since it
  // could not return through that frame.
  for (const auto& frame : m_frames) uses = uses || frame->GetFrameTree() == tree;
  if (!uses) return;
  zCalcEvalContext::Reset();
  m_frames.clear();
  m_pending.reset();
  m_pendingBytes.clear();
  if (m_screen != nullptr) m_screen->ResetScreen();
  ReleaseBinding();
}

// When a handler runs, the walker has already read past the record, so the stored offset is that
// of the record after it. Returning to the frame therefore does not run the same record twice.
void zinInterviewItemManager::SaveReturnPoint() {
  if (zinEntry1408* top = GetTopFrame(); top != nullptr) top->SetRecordOffset(GetReadOffset());
}

void zinInterviewItemManager::BindAt(std::unique_ptr<zfdRecordWalker> walker, std::uint16_t offset) {
  // SkipBytes takes an offset counted from the block's start, as its other uses here show. A
  // freshly bound walker is already there, so 0 needs no move.
  Bind(std::move(walker), GetTopFrame());
  if (offset != 0) SkipBytes(offset);
}

// --- opening blocks ----------------------------------------------------------------------------

std::unique_ptr<zfdRecordWalker> zinInterviewItemManager::OpenNodeBlock(zbsStatus* status, zinInterviewNode* node) {
  if (*status != 0) return nullptr;
  if (m_tree == nullptr || node == nullptr || m_tree->GetReader() == nullptr) {
    *status = zin::kNothingToAsk;
    return nullptr;
  }
  // The old block is given back before the next one is opened, as m_binding has room for one
  // binding only. The checks above come first, so a call that fails there leaves the old block
  // open.
  ReleaseBlock();
  std::unique_ptr<zfdRecordWalker> walker = zbs::New<zfdRecordWalker>(status);
  std::unique_ptr<zfdNamedEntryRecord> binding = zbs::New<zfdNamedEntryRecord>(status);
  if (*status != 0) return nullptr;
  // A zero answer with a clean status means that the reader has no entry of this name, and that
  // becomes kNothingToAsk. A status set by the reader itself is passed on.
  if (m_tree->GetReader()->BindByNameAlt(status, node->GetItemName().c_str(), *binding) == 0) {
    if (*status == 0) *status = zin::kNothingToAsk;
    return nullptr;
  }
  // The member takes over the binding before the walker is bound, so that the next ReleaseBlock
  // returns it to the reader even when the step below fails.
  m_binding = std::move(binding);
  if (!m_binding->GetEntry().BindAtHeaderOffset(*walker)) {
    *status = zbs::kCorrupt;
    return nullptr;
  }
  if (ztfTreeOutline* outline = node->GetOutline(); outline != nullptr) outline->SetCurrentNode(status, node);
  if (*status != 0) return nullptr;
  // The temporary node lives as long as the run stays on it or below it. Opening a node elsewhere
  // in the tree ends its use.
  if (m_temporary != nullptr && node != m_temporary && m_temporary->IsAncestorOf(node, true) == nullptr)
    DropTemporaryNode();
  return walker;
}

std::unique_ptr<zfdRecordWalker> zinInterviewItemManager::OpenNamedBlock(zbsStatus* status, const std::string& name) {
  if (*status != 0) return nullptr;
  if (m_tree == nullptr || m_tree->GetReader() == nullptr) {
    *status = zin::kNothingToAsk;
    return nullptr;
  }
  std::unique_ptr<zfdRecordWalker> walker = zbs::New<zfdRecordWalker>(status);
  if (*status != 0) return nullptr;
  zfdNamedEntryItem entry;
  // Named blocks are looked up by the second name and do not use m_binding, so the caller has to
  // release the topic's block itself, as CallBlock does.
  if (m_tree->GetReader()->BindBySecondName(status, name.c_str(), entry) == 0) {
    if (*status == 0) *status = zin::kNothingToAsk;
    return nullptr;
  }
  if (!entry.BindAtHeaderOffset(*walker)) {
    *status = zbs::kCorrupt;
    return nullptr;
  }
  return walker;
}

std::unique_ptr<zinEntry1408> zinInterviewItemManager::NewNodeFrame(zbsStatus* status, zinInterviewNode* node,
                                                                    bool withStart) {
  if (*status != 0) return nullptr;
  if (m_tree == nullptr || node == nullptr || m_tree->GetReader() == nullptr) {
    *status = zin::kNothingToAsk;
    return nullptr;
  }
  std::unique_ptr<zinEntry1408> frame = zbs::New<zinEntry1408>(status, m_tree);
  std::unique_ptr<ztfCopyPath> path = zbs::New<ztfCopyPath>(status);
  if (*status != 0) return nullptr;
  node->BuildCopyPath(status, path.get());
  zfdNamedEntryRecord entry;
  if (*status != 0) return nullptr;
  if (m_tree->GetReader()->BindByNameAlt(status, node->GetItemName().c_str(), entry) == 0) {
    if (*status == 0) *status = zin::kNothingToAsk;
    return nullptr;
  }
  frame->Reset(status, entry.GetEntry(), nullptr, std::move(path));
  zbsStatus released = 0;
  // The entry is given back whether or not Reset succeeded, which is why this uses a status of its
  // own. A failure here is reported only if nothing failed before it.
  m_tree->GetReader()->ReleaseAlt(&released, entry);
  if (*status == 0) *status = released;
  if (*status != 0) return nullptr;
  zinItemPosition position;
  position.SetOwner(m_tree);
  position.SetNode(node);
  // The last record's kind tells how the topic was reached: an end, next-topic or child-topic
  // record means forward, an up-topic record means upward, and anything else, such as a fresh
  // start, means plain. SetLastKind must therefore run before the frame is made.
  const std::uint8_t last = GetLastKind();
  if (last == zin::kRecordEnd || last == zin::kRecordNextTopic || last == zin::kRecordChildTopic) {
    position.SetNavigationMode(zin::kEnteredForward);
  } else if (last == zin::kRecordUpTopic) {
    position.SetNavigationMode(zin::kEnteredUpward);
  } else {
    position.SetNavigationMode(zin::kEnteredPlain);
  }
  frame->SetPosition(position);
  // The start locator marks the topic where a tree was entered. InStartScope later refuses targets
  // outside it, while a frame without one is free to go anywhere in its tree.
  if (withStart) {
    frame->SetStartLocator(zinNodeItemPosition::MakeLocator(status, *node));
    if (*status != 0) return nullptr;
  }
  return frame;
}

std::unique_ptr<zinEntry1408> zinInterviewItemManager::NewNamedFrame(zbsStatus* status, const std::string& name,
                                                                     const zCalcFieldList* arguments) {
  if (*status != 0) return nullptr;
  if (m_tree == nullptr || m_tree->GetReader() == nullptr) {
    *status = zin::kNothingToAsk;
    return nullptr;
  }
  std::unique_ptr<zinEntry1408> frame = zbs::New<zinEntry1408>(status, m_tree);
  if (*status != 0) return nullptr;
  zfdNamedEntryItem entry;
  if (m_tree->GetReader()->BindBySecondName(status, name.c_str(), entry) == 0) {
    if (*status == 0) *status = zin::kNothingToAsk;
    return nullptr;
  }
  // Read before the new frame is pushed, so it is the caller's node that the called block works
  // with.
  zinInterviewNode* current = GetCurrentNode();
  frame->Reset(status, entry, arguments, nullptr);
  if (*status != 0) return nullptr;
  zinItemPosition position;
  position.SetOwner(m_tree);
  position.SetNode(current);
  // Copying the name can run out of memory, and Try turns that into a status.
  zbs::Try(status, [&] {
    position.SetBlockName(name);
  });
  if (*status != 0) return nullptr;
  position.SetNavigationMode(zin::kEnteredPlain);
  frame->SetPosition(position);
  return frame;
}

// --- running -----------------------------------------------------------------------------------

void zinInterviewItemManager::Start(zbsStatus* status, zinInterviewNode* node, bool withStart) {
  if (*status != 0) return;
  if (node == nullptr) {
    *status = zin::kNothingToAsk;
    return;
  }
  SetCurrentTree(node->GetTreeKind());
  // Frame and walker are both made before the push, so a failure in either leaves the stack as it
  // was. If the frame fails, OpenNodeBlock sees the status and returns at once.
  std::unique_ptr<zinEntry1408> frame = NewNodeFrame(status, node, withStart);
  std::unique_ptr<zfdRecordWalker> walker = OpenNodeBlock(status, node);
  if (*status != 0) return;
  // Taken before the move, after which frame is null. The pointer stays good because the stack
  // then owns the same object.
  zinEntry1408* made = frame.get();
  PushFrame(status, std::move(frame));
  if (*status != 0) return;
  Bind(std::move(walker), made);
}

void zinInterviewItemManager::Restart(zbsStatus* status, bool askAgain) {
  zinEntry1408* top = GetTopFrame();
  if (*status != 0 || top == nullptr) return;
  const zinItemPosition position = top->Position();
  // A frame with neither a node nor a block name has nothing that could be opened again.
  if (position.GetNode() == nullptr && !position.HasBlockName()) {
    *status = zin::kNoSavedState;
    return;
  }
  if (position.GetNode() != nullptr) SetCurrentTree(position.GetNode()->GetTreeKind());
  // The block name is tested first because a called block's position can hold a node as well.
  // Testing the node first would reopen the caller's topic.
  std::unique_ptr<zfdRecordWalker> walker = position.HasBlockName() ? OpenNamedBlock(status, position.GetBlockName())
                                                                    : OpenNodeBlock(status, position.GetNode());
  if (*status != 0) return;
  BindAt(std::move(walker), position.GetRecordOffset());
  std::uint8_t kind = 0;
  // ReadKind only looks at the kind and leaves the record to be read by Next. Setting the last
  // kind here also lets GetTopPosition answer, as it refuses while the kind is 0.
  if (GetWalker() != nullptr && GetWalker()->ReadKind(&kind)) SetLastKind(kind);
  if (askAgain) (void)AskAtSavedQuestion(status, false, false);  // shown again when it can be
}

void zinInterviewItemManager::GoToNode(zbsStatus* status, zinInterviewNode* node) {
  if (*status != 0) return;
  ReleaseBlock();
  std::unique_ptr<zinNodeLocator> start;
  // Going to a node replaces the top frame, so its start locator is cloned before the popped frame
  // is deleted at the end of this statement. For example, a run that entered a tree at topic A and
  // moves to its child B is still limited to A.
  if (std::unique_ptr<zinEntry1408> top = PopFrame(); top && top->GetStartLocator() != nullptr)
    start = top->GetStartLocator()->Clone(status);
  if (*status != 0) return;
  Start(status, node, false);
  if (*status == 0 && start) GetTopFrame()->SetStartLocator(std::move(start));
}

void zinInterviewItemManager::CallBlock(zbsStatus* status, const std::string& name, const zCalcFieldList* arguments) {
  if (*status != 0) return;
  // This has to come before the push, while the caller is still the top frame. OnEndOfBlock uses
  // the stored offset to go on after the call.
  SaveReturnPoint();
  ReleaseBlock();
  std::unique_ptr<zinEntry1408> frame = NewNamedFrame(status, name, arguments);
  std::unique_ptr<zfdRecordWalker> walker = OpenNamedBlock(status, name);
  if (*status != 0) return;
  zinEntry1408* made = frame.get();
  PushFrame(status, std::move(frame));
  if (*status == 0) Bind(std::move(walker), made);
}

std::uint16_t zinInterviewItemManager::ResumeAtSavedRecord(zbsStatus* status, std::uint8_t* kind) {
  if (*status != 0 || GetWalker() == nullptr) return zcalc::kRunError;
  // OnDelete stored the start of its own record here before it showed the prompt, so the same
  // record is read and evaluated a second time.
  SkipBytes(m_savedOffset);
  std::uint8_t byte = 0;
  // No kind can be read at the end of the block, and the run then counts as finished rather than
  // failed.
  if (!GetWalker()->ReadKind(&byte)) return zcalc::kRunFinished;
  std::unique_ptr<zfdKindedRecord> record = CreateRecord(byte);
  if (!record) {
    *status = zbs::kNoMemory;
    return zcalc::kRunError;
  }
  if (!GetWalker()->Next(*record)) {
    *status = zbs::kCorrupt;
    return zcalc::kRunError;
  }
  SetLastKind(byte);
  const std::uint16_t result = EvaluateRecord(status, *record);
  // The kind is handed out before the result is checked, so the caller learns it even when the
  // evaluation failed.
  if (kind != nullptr) *kind = byte;
  if (*status != 0 || result == zcalc::kRunError) return zcalc::kRunError;
  return result;
}

// After this a delete record that asks for confirmation shows its prompt again.
void zinInterviewItemManager::ClearConfirmation() {
  m_confirmed = 0;
  m_savedOffset = 0;
}

void zinInterviewItemManager::RefreshCopyPath(zbsStatus* status) {
  zinEntry1408* top = GetTopFrame();
  // Only a topic's frame gets a new path, since a called block's frame is made without one. The
  // path is built on the side and stored once it is complete, so a failure keeps the old one.
  if (*status != 0 || top == nullptr || top->Position().GetNode() == nullptr || top->Position().HasBlockName()) return;
  std::unique_ptr<ztfCopyPath> path = zbs::New<ztfCopyPath>(status);
  if (*status != 0) return;
  top->Position().GetNode()->BuildCopyPath(status, path.get());
  if (*status == 0) top->SetCopyPath(std::move(path));
}

int zinInterviewItemManager::AskAtSavedQuestion(zbsStatus* status, bool refreshCopyPath, bool setKind) {
  zinEntry1408* top = GetTopFrame();
  if (*status != 0 || top == nullptr || GetWalker() == nullptr) return 0;
  if (refreshCopyPath) RefreshCopyPath(status);
  if (*status != 0) return 0;
  const std::uint16_t before = GetReadOffset();
  SkipBytes(top->GetQuestionOffset());
  std::uint8_t byte = 0;
  int shown = 0;
  // The stored offset is trusted only if a question record really starts there. Otherwise nothing
  // is shown and the answer is 0 without an error.
  if (GetWalker()->ReadKind(&byte) && byte == zin::kRecordQuestion) {
    std::unique_ptr<zfdKindedRecord> record = CreateRecord(byte);
    if (!record) {
      *status = zbs::kNoMemory;
    } else if (!GetWalker()->Next(*record)) {
      *status = zbs::kCorrupt;
    } else {
      shown = OnQuestion(status, *record) == zcalc::kRunItemReady && *status == 0 ? 1 : 0;
    }
  }
  // With setKind the reading position stays behind the question, and the run continues from there.
  // In the other cases the walker goes back to where it was, so showing the question again does
  // not change the run.
  if (shown != 0 && setKind) {
    SetLastKind(zin::kRecordQuestion);
  } else {
    SkipBytes(before);
  }
  return shown;
}

bool zinInterviewItemManager::SavedQuestionItemsChanged(zbsStatus* status, const zinItem* kept) {
  zinEntry1408* top = GetTopFrame();
  if (*status != 0 || top == nullptr || GetWalker() == nullptr || m_screen == nullptr) return false;
  const std::uint16_t before = GetReadOffset();
  SkipBytes(top->GetQuestionOffset());
  std::uint8_t byte = 0;
  bool changed = false;
  if (GetWalker()->ReadKind(&byte) && byte == zin::kRecordQuestion) {
    std::unique_ptr<zfdKindedRecord> record = CreateRecord(byte);
    if (!record) {
      *status = zbs::kNoMemory;
    } else if (!GetWalker()->Next(*record)) {
      *status = zbs::kCorrupt;
    } else {
      // The question is compared through the screen and not sent to OnQuestion, which would load
      // it anew and store its offset again.
      BindEvaluator();
      changed = m_screen->QuestionItemsChanged(status, *record, *this, kept);
    }
  }
  // The walker is shared with the run, so its position is restored even after a failed read.
  SkipBytes(before);
  return changed && *status == 0;
}

namespace {
// Walks the block from its start to `until`, creating and reading each
// record; answers the number of records of the kind and the offset of the
// last record's start. False when a record cannot be made or read.
bool WalkTo(zinInterviewItemManager& manager, zfdRecordWalker& walker, std::uint16_t until, std::uint8_t countKind,
            std::uint16_t* count, std::uint16_t* lastStart) {
  // The start of a record can be found only by reading the ones before it, so the walk begins at
  // the front of the block. It moves the shared walker, and the callers must put the position
  // back.
  walker.Rewind();
  *count = 0;
  *lastStart = 0;
  while (walker.GetOffset() < until) {
    std::uint8_t kind = 0;
    if (!walker.ReadKind(&kind)) break;
    std::unique_ptr<zfdKindedRecord> record = manager.CreateRecord(kind);
    // The offset is noted before Next moves on. With records starting at 0, 6 and 20 and until =
    // 20, the walk reads the first two and answers 6 as the last start.
    const std::uint16_t at = walker.GetOffset();
    if (!record || !walker.Next(*record)) return false;
    *lastStart = at;
    if (kind == countKind) ++*count;
  }
  return true;
}
}  // namespace

std::uint16_t zinInterviewItemManager::CountQuestionRecords() {
  zfdRecordWalker* walker = GetWalker();
  if (walker == nullptr) return 0;
  const std::uint16_t at = GetReadOffset();
  std::uint16_t count = 0;
  std::uint16_t last = 0;
  (void)WalkTo(*this, *walker, at, zin::kRecordQuestion, &count, &last);  // a record that cannot be made ends the count
  // Returns the walker to the run's position. The count takes in a question that has just been
  // read, because that record starts before this offset.
  SkipBytes(at);
  return count;
}

std::uint16_t zinInterviewItemManager::GetCurrentRecordOffset(zbsStatus* status) {
  zfdRecordWalker* walker = GetWalker();
  if (*status != 0 || walker == nullptr) return 0;
  const std::uint16_t at = GetReadOffset();
  std::uint16_t count = 0;
  std::uint16_t last = 0;
  // Just the last start is wanted, so the count for kind 0 is ignored. A record that cannot be
  // made and one that cannot be read both end up as kNoMemory.
  if (!WalkTo(*this, *walker, at, 0, &count, &last)) *status = zbs::kNoMemory;
  SkipBytes(at);
  return last;
}

// --- records -----------------------------------------------------------------------------------

std::uint16_t zinInterviewItemManager::EvaluateRecord(zbsStatus* status, zfdKindedRecord& record) {
  if (*status != 0) return zcalc::kRunError;
  std::uint16_t result = 0;
  // A result of 0 lets the run go on, kRunItemReady stops it for the user, kRunFinished ends it
  // and kRunError goes with a failure. A handler may have replaced the top frame and the walker by
  // the time it answers.
  switch (record.GetKind()) {
    case zin::kRecordEnd: result = OnEndOfBlock(status); break;
    case zin::kRecordCall:
    case zin::kRecordCallAlt: result = OnCall(status, record); break;
    case zin::kRecordQuestion: result = OnQuestion(status, record); break;
    case zin::kRecordItem: return 0;
    // These stop the run without loading a question, so the screen keeps what it shows.
    case zin::kRecordStop6:
    case zin::kRecordStop7: return zcalc::kRunItemReady;
    case zin::kRecordNextTopic:
    case zin::kRecordUpTopic:
    case zin::kRecordChildTopic: result = OnNavigate(status, record); break;
    case zin::kRecordDeleteRows:
    case zin::kRecordDeleteForms:
    case zin::kRecordDeleteTopic: result = OnDelete(status, record); break;
    case zin::kRecordEnterTree: result = OnEnterTree(status, record); break;
    case zin::kRecordAssignLocator: result = OnAssignLocator(status, record); break;
    case zin::kRecordShow:
    case zin::kRecordHide: result = OnShowHide(status, record); break;
    // Kinds that are not about the interview belong to the calculation context. It needs the
    // evaluator bound to the current frame, hence the call first.
    default: {
      BindEvaluator();
      return zCalcEvalContext::EvaluateRecord(status, record);
    }
  }
  // A status set by a handler overrides its result, so a caller cannot mistake a failed record for
  // a good one.
  return *status != 0 ? zcalc::kRunError : result;
}

std::uint16_t zinInterviewItemManager::NextTopic(zbsStatus* status) {
  zfdItemRecordKind56 next;
  // A next-topic record made by hand, so that the end of a topic takes the same path as a real
  // one. The bytes are static because the record is bound to them and does not hold them itself.
  static const std::uint8_t bytes[2] = {zin::kRecordNextTopic, 0};
  next.Bind(bytes, bytes + sizeof bytes);
  SetLastKind(zin::kRecordNextTopic);
  return OnNavigate(status, next);
}

std::uint16_t zinInterviewItemManager::OnEndOfBlock(zbsStatus* status) {
  if (!IsTopNamed()) return NextTopic(status);
  // The frame is kept alive in this variable until its result has been read below.
  std::unique_ptr<zinEntry1408> ended = PopFrame();
  zCalcScriptValue value;
  const bool hasResult = ended->HasEntry(0);
  // Entry 0 holds the block's result. It is copied out before the frame is deleted, and the status
  // is checked only after the caller has been found.
  if (hasResult) *status = ended->AssignEntry(0, value, nullptr, 0);
  const std::uint16_t routineKind = ended->GetResultFlag();
  ended.reset();
  zinEntry1408* caller = GetTopFrame();
  if (*status != 0) return zcalc::kRunError;
  if (caller == nullptr) return zcalc::kRunFinished;
  const zinItemPosition position = caller->Position();
  std::unique_ptr<zfdRecordWalker> walker;
  if (position.HasBlockName()) {
    walker = OpenNamedBlock(status, position.GetBlockName());
  } else {
    // When the caller is a topic, what the reader holds for the ended block is given back before
    // the tree may change. The topic's own block is then opened again.
    if (m_tree != nullptr) m_tree->GetReader()->ReleaseHeld(status);
    if (position.GetNode() != nullptr) SetCurrentTree(position.GetNode()->GetTreeKind());
    walker = OpenNodeBlock(status, position.GetNode());
  }
  if (*status != 0) return zcalc::kRunError;
  // The offset was stored by SaveReturnPoint at the call, so reading goes on with the record that
  // follows it.
  BindAt(std::move(walker), position.GetRecordOffset());
  caller->SetResultFlag(routineKind);
  // The result is stored only where the caller has a position 0 to take it. The flag above is
  // passed on in either case.
  if (hasResult && caller->IsPositionValid(0)) caller->SetPositional(0, value);
  return 0;
}

std::uint16_t zinInterviewItemManager::OnCall(zbsStatus* status, zfdKindedRecord& base) {
  auto& record = static_cast<zfdTwoTextTableItem&>(base);
  // The arguments are evaluated in the calling frame, before the called block's frame exists, so
  // variables in them are the caller's.
  BindEvaluator();
  zCalcFieldList arguments;
  if ((*status = arguments.SetCount(record.GetCount())) != 0) return zcalc::kRunError;
  record.StartWalk();
  zfdCodeTerm term;
  for (std::uint16_t i = 0; i < record.GetCount(); ++i) {
    // The walk must deliver as many terms as the record's count promises. A missing or unbound
    // term means damaged data, and the call is not made.
    if (record.Next(term) == 0 || !term.IsBound()) {
      *status = zbs::kCorrupt;
      return zcalc::kRunError;
    }
    zCalcScriptValue value;
    EvaluateCode(term, status, &value);
    if (*status != 0) return zcalc::kRunError;
    arguments.SetAt(i, value);
  }
  zbsString first;
  // Mode 0 calls a named block of the current tree, and mode 1 runs a description script with the
  // record's two texts.
  switch (record.GetMode()) {
    case 0:
      if ((*status = record.GetFirstText(first)) != 0) return zcalc::kRunError;
      CallBlock(status, first.GetText() != nullptr ? first.GetText() : "", &arguments);
      return 0;
    case 1: return CallDescription(status, record, arguments);
    default: return zcalc::kRunError;
  }
}

namespace {
// What the application gives every description script: its diagnostics list
// and the maker of review items' display texts (both may be null).
zCalcEntryTable* g_scriptEntries = nullptr;
zCalcItemMaker* g_scriptMaker = nullptr;
}  // namespace

// Both pointers are shared by all managers and are not owned here, so they must stay valid for as
// long as scripts can run.
void zinInterviewItemManager::SetScriptServices(zCalcEntryTable* entries, zCalcItemMaker* maker) {
  g_scriptEntries = entries;
  g_scriptMaker = maker;
}

zCalcEntryTable* zinInterviewItemManager::GetScriptEntries() { return g_scriptEntries; }

zCalcItemMaker* zinInterviewItemManager::GetScriptItemMaker() { return g_scriptMaker; }

std::uint16_t zinInterviewItemManager::CallDescription(zbsStatus* status, const zfdTwoTextTableItem& record,
                                                       const zCalcFieldList& arguments) {
  zbsString first;
  zbsString second;
  if ((*status = record.GetTexts(first, second)) != 0) return zcalc::kRunError;
  zCalcScriptContext script(status, GetOwner(), nullptr, g_scriptEntries, g_scriptMaker, 1);
  if (*status != 0) return zcalc::kRunError;
  // Items the script yields outside a starting node are the caller's.
  std::unique_ptr<ztfTreeNode> item(
      script.NextItem(status, first.GetText() != nullptr ? first.GetText() : "",
                      second.GetText() != nullptr ? second.GetText() : "", &arguments));
  if (*status != 0) return zcalc::kRunError;
  std::unique_ptr<zouNodeDescription> description;
  // The description is made only when the script yields something. A script that only computes a
  // result shows no extra level.
  if (item != nullptr) {
    description = zbs::New<zouNodeDescription>(status, status, GetOwner());
    while (*status == 0 && item != nullptr) {
      if (item->GetTypeId() == zCalcNode2602::kTypeId) {
        description->AddNodeEntry(status, static_cast<zCalcNode2602*>(item.get()));
      } else if (auto* node = dynamic_cast<ztfLocatorNode*>(item.get()); node != nullptr) {
        description->AddItemSetPart(status, node);
      } else {
        *status = zbs::kCorrupt;  // a script yields review nodes only
      }
      // The next item is fetched before the previous one is deleted, because reset evaluates its
      // argument first. The node just added therefore still exists while the script runs on.
      if (*status == 0) item.reset(script.NextItem(status));
    }
    if (*status != 0) return zcalc::kRunError;
  }
  // The script's result reaches the calling frame as a returning block's does.
  if (zinEntry1408* top = GetTopFrame(); top != nullptr) {
    // A word of 0 means that the script returned no value. The flag is set all the same, but
    // position 0 of the frame keeps what it had.
    const std::uint16_t word = script.GetRoutineWord();
    top->SetResultFlag(word);
    if (word != 0 && top->IsPositionValid(0)) {
      zCalcScriptValue value;
      script.GetRoutineResult(&value);
      if (top->SetPositional(0, value) == nullptr) *status = zbs::kNoMemory;
    }
  }
  if (*status != 0) return zcalc::kRunError;
  if (description == nullptr) return 0;
  const std::uint16_t shown = ShowDescription(status, *description);
  return *status != 0 ? zcalc::kRunError : shown;
}

std::uint16_t zinInterviewItemManager::ShowDeletePrompt(zbsStatus* status, const std::string& list, std::uint8_t kind,
                                                        const ztfFieldReference* field) {
  if (*status != 0) return zcalc::kRunError;
  // The prompt is shown the same way as the output of a description script, as a description with
  // a summary page in a nested level.
  std::unique_ptr<zouNodeDescription> description = zbs::New<zouNodeDescription>(status, status, GetOwner());
  if (*status != 0) return zcalc::kRunError;
  description->AddSummaryPage(status, list, static_cast<char>(kind), field);
  const std::uint16_t shown = ShowDescription(status, *description);
  return *status != 0 ? zcalc::kRunError : shown;
}

std::uint16_t zinInterviewItemManager::ShowDescription(zbsStatus* status, zouNodeDescription& description) {
  if (*status != 0) return zcalc::kRunError;
  if (m_group == nullptr) {
    *status = zin::kNoItemGroup;
    return zcalc::kRunError;
  }
  ztfItemGroup* group = m_group;
  std::unique_ptr<ztfItemGroup> nested = zbs::New<ztfItemGroup>(status, status, GetOwner(), 0, group->GetMode());
  if (*status != 0) return zcalc::kRunError;
  // The nested level interrupts the run, so the return point is stored and the topic's block given
  // back before the trees move over.
  SaveReturnPoint();
  ReleaseBlock();
  for (std::uint32_t kind : {1u, 2u, 0u}) {
    zinInterviewTree* tree = group->FindTree(kind);
    if (tree == nullptr || *status != 0) continue;
    nested->AddTree(tree, false);
    // A tree the new level could not list stays with the group.
    if (tree->GetItemGroup() != nested.get()) *status = zbs::kNoMemory;
  }
  std::unique_ptr<ztfItemGroup::SetList> pages;
  if (*status == 0) pages = zbs::New<ztfItemGroup::SetList>(status);
  if (*status == 0) {
    *pages = description.TakePages();
    nested->Start(status, std::move(pages));
  }
  std::uint32_t state = 0;
  bool closeAtOnce = false;
  // Runs the new level up to its first stop, so that a failure shows before the group takes the
  // level over for good.
  nested->Next(status, &state, &closeAtOnce);
  if (*status != 0) {
    // The trees go back to the group before the level is dropped (with no
    // room for them the level stays, so that no tree is lost).
    group->BeginNested(std::move(nested), std::string(), 0, 0);
    zbsStatus ended = 0;
    group->EndNested(&ended, false);
    if (group->GetNested() != nullptr) group->MarkNestedFinished();  // kept, never stepped
    return zcalc::kRunError;
  }
  // Copied out first, because nested is moved in the next call and is null afterwards.
  const std::string prompt = nested->GetPromptText();
  group->BeginNested(std::move(nested), prompt, state, closeAtOnce ? 1 : 0);
  // A level that stays open stops the run for the user. One that wants to close is ended straight
  // away, and the run goes on.
  if (!closeAtOnce) return zcalc::kRunItemReady;
  group->EndNested(status, true);
  return *status != 0 ? zcalc::kRunError : 0;
}

std::uint16_t zinInterviewItemManager::OnQuestion(zbsStatus* status, zfdKindedRecord& record) {
  zinEntry1408* top = GetTopFrame();
  if (top != nullptr) {
    const std::uint16_t end = GetReadOffset();
    // The walker stands behind the question here, so its start is the read offset less its size:
    // offset 40 and size 12 give 28. AskAtSavedQuestion goes back to this place.
    top->SetQuestionOffset(static_cast<std::uint16_t>(end >= record.GetSize() ? end - record.GetSize() : 0));
  }
  BindEvaluator();
  // Without a screen nothing is loaded, yet the run still stops as if a question had been shown.
  if (m_screen != nullptr) m_screen->LoadQuestion(status, record, *this);
  return *status != 0 ? zcalc::kRunError : zcalc::kRunItemReady;
}

zinInterviewNode* zinInterviewItemManager::LocateNode(zbsStatus* status, const zfdTermKind51Body& body) {
  if (*status != 0 || m_tree == nullptr) return nullptr;
  BindEvaluator();
  std::unique_ptr<zinNodeLocator> locator = m_evaluator.EvaluateLocator(status, body);
  // Null covers a failed evaluation as well as a locator that names nothing, so callers check the
  // status before they take it for not found.
  if (*status != 0 || !locator) return nullptr;
  return m_tree->FindNodeByNameAndPath(status, *locator);
}

zinInterviewNode* zinInterviewItemManager::NextTopicAfter(zinInterviewNode* from, std::uint8_t mode) const {
  for (ztfTreeNode* at = from; at != nullptr;) {
    // Looks at the siblings that follow, then at those of the parent, and so on upward. With
    // topics A (children A1, A2) and B, the search from A2 finds B. Children of the starting node
    // are not considered.
    for (ztfTreeNode* next = at->GetNextSibling(); next != nullptr; next = next->GetNextSibling()) {
      zinInterviewNode* node = TreeNode(next, m_tree);
      if (node != nullptr && PassesMode(node, mode) && Visible(node)) return node;
    }
    at = TreeNode(at->GetParentNode(), m_tree);
  }
  return nullptr;
}

bool zinInterviewItemManager::InStartScope(zbsStatus* status, zinInterviewNode* target) {
  const zinEntry1408* top = GetTopFrame();
  // Without a start locator there is no limit, and any target that was found will do.
  if (target == nullptr || top == nullptr || top->GetStartLocator() == nullptr) return target != nullptr;
  const zinNodeLocator& start = *top->GetStartLocator();
  // A locator that names no tree kind is looked up in the tree of kind 0.
  zinInterviewTree* tree = m_group != nullptr ? m_group->FindTree(start.HasTreeKind() ? start.GetTreeKind() : 0) : nullptr;
  if (tree == nullptr) return false;
  zinInterviewNode* startNode = tree->FindNodeByNameAndPath(status, start);
  // If the starting topic is no longer in its tree, no target counts as inside, and the caller
  // treats the navigation as having found nothing.
  if (*status != 0 || startNode == nullptr) return false;
  return startNode == target || startNode->IsAncestorOf(target, true) != nullptr;
}

zinInterviewNode* zinInterviewItemManager::FindTarget(zbsStatus* status, const zfdKindedRecord& record) {
  zinInterviewNode* current = GetCurrentNode();
  if (current == nullptr || m_tree == nullptr) return nullptr;
  zinInterviewNode* target = nullptr;
  switch (record.GetKind()) {
    case zin::kRecordNextTopic: {
      const auto& next = static_cast<const zfdItemRecordKind56&>(record);
      target = NextTopicAfter(current, static_cast<std::uint8_t>(next.GetValue()));
      break;
    }
    case zin::kRecordUpTopic: {
      const auto& up = static_cast<const zfdItemRecordKind57&>(record);
      if (up.GetBody() == nullptr) {
        target = TreeNode(current->GetParentNode(), m_tree);
        break;
      }
      zinInterviewNode* named = LocateNode(status, *up.GetBody());
      // The named node must lie above the current one. A name found elsewhere in the tree does not
      // count as going up.
      if (named != nullptr && named->IsAncestorOf(current, true) != nullptr) target = named;
      break;
    }
    case zin::kRecordChildTopic: {
      const auto& child = static_cast<const zfdItemRecordKind58&>(record);
      const std::uint8_t mode = child.GetSelector();
      // Mode 3 goes to a named node, which must lie below the current one. Other modes take the
      // first child that passes the mode and is visible.
      if (mode == 3) {
        if (child.GetBody() == nullptr) break;
        zinInterviewNode* named = LocateNode(status, *child.GetBody());
        if (named != nullptr && current->IsAncestorOf(named, true) != nullptr) target = named;
        break;
      }
      for (std::uint16_t i = 0; i < current->GetChildCount(); ++i) {
        zinInterviewNode* node = TreeNode(current->GetChild(i), m_tree);
        if (node != nullptr && PassesMode(node, mode) && Visible(node)) {
          target = node;
          break;
        }
      }
      break;
    }
    default: break;
  }
  if (*status != 0) return nullptr;
  // A target outside the entered part of the tree is dropped, and OnNavigate then does what it
  // does for a missing one. For example, in a tree entered at topic B, going up from B to its
  // parent finds nothing.
  return InStartScope(status, target) ? target : nullptr;
}

std::uint16_t zinInterviewItemManager::OnNavigate(zbsStatus* status, zfdKindedRecord& record) {
  zinInterviewNode* current = GetCurrentNode();
  // The topic being left is marked before the target is looked for, so it is marked even when the
  // run ends here.
  if (current != nullptr) current->SetMark(status, 1);
  BindEvaluator();
  zinInterviewNode* target = FindTarget(status, record);
  if (*status != 0) return zcalc::kRunError;
  if (target != nullptr) {
    GoToNode(status, target);
    return *status != 0 ? zcalc::kRunError : 0;
  }
  switch (record.GetKind()) {
    case zin::kRecordNextTopic: {
      ReleaseBlock();
      // No topic is left in the tree or in the entered part of it. If the topic was entered from
      // another frame, that frame is reopened behind the record that entered the tree; otherwise
      // the run is over.
      if (!CanReturn()) return zcalc::kRunFinished;
      PopFrame();
      Restart(status, false);
      return *status != 0 ? zcalc::kRunError : 0;
    }
    case zin::kRecordUpTopic: ReleaseBlock(); return zcalc::kRunFinished;
    // A topic with no suitable child is followed by the next topic, so a child-topic record also
    // works on a topic at the lowest level.
    default: return NextTopic(status);
  }
}

std::uint16_t zinInterviewItemManager::OnEnterTree(zbsStatus* status, zfdKindedRecord& base) {
  const auto& record = static_cast<const zfdItemRecordKind61&>(base);
  const std::uint16_t kind = record.GetValue();
  // A kind above 2, a missing tree and a node that is not found are no errors: the record is
  // passed over and the run goes on.
  if (kind > 2 || m_group == nullptr) return 0;
  zinInterviewTree* tree = m_group->FindTree(kind);
  if (tree == nullptr) return 0;
  BindEvaluator();
  // Evaluated while the old frame is still on top, so the locator may use that frame's variables.
  std::unique_ptr<zinNodeLocator> locator = m_evaluator.EvaluateLocator(status, record.GetBody());
  if (*status != 0) return zcalc::kRunError;
  zinInterviewNode* node = locator ? tree->FindNodeByNameAndPath(status, *locator) : nullptr;
  if (*status != 0) return zcalc::kRunError;
  if (node == nullptr) return 0;
  SaveReturnPoint();
  ReleaseBlock();
  // The flag true stores the start locator, which limits the run to this topic and the topics
  // below it.
  Start(status, node, true);
  return *status != 0 ? zcalc::kRunError : 0;
}

std::uint16_t zinInterviewItemManager::OnAssignLocator(zbsStatus* status, zfdKindedRecord& base) {
  const auto& record = static_cast<const zfdItemRecordKind63&>(base);
  BindEvaluator();
  std::unique_ptr<zinNodeLocator> locator = m_evaluator.EvaluateLocator(status, record.GetSecondBody());
  if (*status != 0) return zcalc::kRunError;
  // A locator that yields nothing leaves the target variable unchanged.
  if (!locator) return 0;
  const zfdTermKind51Body& target = record.GetFirstBody();
  std::uint8_t entry = 0;
  std::uint16_t slot = 0;
  // Sub-kind 1 names a variable directly by entry and slot. Sub-kind 2 is a list of two terms, the
  // first giving the entry and the second the slot. With any other sub-kind the target is entry 0,
  // slot 0.
  if (target.GetSubKind() == 1) {
    zfdTermKind4Body variable;
    if (!target.BindSubBody(variable)) {
      *status = zbs::kCorrupt;
      return zcalc::kRunError;
    }
    entry = variable.GetByte();
    slot = variable.GetFirstWord();
  } else if (target.GetSubKind() == 2) {
    zfdTermListBody list;
    zfdCodeTerm first;
    zfdCodeTerm second;
    zfdTermKind4Body variable;
    list.StartWalk();
    if (!target.BindSubBody(list) || (list.StartWalk(), list.Next(first) == 0) || list.Next(second) == 0) {
      *status = zbs::kCorrupt;
      return zcalc::kRunError;
    }
    // A variable term here names the entry itself and is not evaluated. Any other term is
    // computed, and its number is the entry.
    if (first.GetKind() == 4 && first.BindBody(variable)) {
      entry = variable.GetByte();
    } else {
      zCalcScriptValue number;
      EvaluateCode(first, status, &number);
      entry = static_cast<std::uint8_t>(number.GetSlotNumber(1));
    }
    zCalcScriptValue index;
    EvaluateCode(second, status, &index);
    if (*status != 0) return zcalc::kRunError;
    slot = static_cast<std::uint16_t>(index.GetSlotNumber(1));
  }
  SetFrameObject(status, entry, std::move(locator), slot);
  return *status != 0 ? zcalc::kRunError : 0;
}

std::uint16_t zinInterviewItemManager::OnShowHide(zbsStatus* status, zfdKindedRecord& base) {
  const auto& record = static_cast<const zfdItemOptionalBodyRecord&>(base);
  // Indicator 1 hides a node and 0 shows it. A hidden node can still be reached by navigation
  // while it is open, as Visible allows.
  const std::uint16_t value = record.GetKind() == zin::kRecordHide ? 1 : 0;
  zinInterviewNode* current = GetCurrentNode();
  if (current == nullptr) return 0;
  // Without a locator the record applies to all direct children. With one it applies to a single
  // node, which must lie below the current topic.
  if (record.GetBody() == nullptr) {
    for (std::uint16_t i = 0; i < current->GetChildCount() && *status == 0; ++i)
      current->GetChild(i)->SetIndicator(status, value);
    return *status != 0 ? zcalc::kRunError : 0;
  }
  zinInterviewNode* node = LocateNode(status, *record.GetBody());
  if (*status == 0 && node != nullptr && current->IsAncestorOf(node, true) != nullptr) node->SetIndicator(status, value);
  return *status != 0 ? zcalc::kRunError : 0;
}

// --- deleting ----------------------------------------------------------------------------------

namespace {

// What a delete record names: rows, forms or a topic, with a text each.
struct DeleteEntry {
  // A reference of its own, so the entry can outlive the list it was collected from. It stays null
  // when a topic is deleted, as no entries are made then.
  std::unique_ptr<ztfFormReference> form;
  zbsId8 table;
  // Table and row are filled for deleted rows; for whole forms they keep their defaults.
  std::uint16_t row = 0;
  // What the confirmation prompt shows for this entry.
  std::string text;
};

std::string RowText(ztfForm* form, const zbsId8& table, std::uint16_t row) {
  // Lookups use a status of their own, so a row whose first column cannot be read or is empty does
  // not stop the deletion. It is listed by its number, for example as Row 3.
  std::uint16_t index = 0;
  std::string text;
  ztfTableShape shape;
  if (form->FindTableByKey(table, &index) == 0 && form->GetTableShape(index, &shape)) {
    // The row's first column describes it.
    zbsStatus lookup = 0;
    zfdValueCell* cell = shape.first != 0 ? form->GetValueCell(&lookup, shape.first, row, false) : nullptr;
    zbsString value;
    if (cell != nullptr && lookup == 0 && cell->GetText(value) == 0 && value.GetText() != nullptr) text = value.GetText();
  }
  return text.empty() ? "Row " + std::to_string(row) : text;
}

}  // namespace

std::uint16_t zinInterviewItemManager::OnDelete(zbsStatus* status, zfdKindedRecord& base) {
  const auto& record = static_cast<const zfdItemBlockRecord&>(base);
  const std::uint8_t kind = record.GetKind();
  zinInterviewNode* current = GetCurrentNode();
  BindEvaluator();
  // With confirmation this code runs twice: the first time it collects the targets and shows the
  // prompt, the second time, once m_confirmed is set, it collects them afresh and deletes. Nothing
  // from the first pass is kept but the offset of the record.
  std::vector<DeleteEntry> entries;
  zinInterviewNode* topic = nullptr;
  ztfFormReference* here = current != nullptr ? current->GetPositionReference() : nullptr;
  const std::uint16_t copies = current != nullptr ? current->GetCopyCount() : 0;
  zbs::Try(status, [&] {
    if (kind == zin::kRecordDeleteRows) {
      zCalcPositionList rows;
      CollectTableRows(status, m_evaluator, here, static_cast<const zfdItemRecordKind59&>(record).GetBody(), &rows,
                       copies, 0, {}, false);
      for (auto& position : rows) {
        if (*status != 0) break;
        zbsStatus lookup = 0;
        ztfForm* form = position->GetReference() != nullptr ? position->GetReference()->Resolve(&lookup) : nullptr;
        const zbsId8 table = position->GetKeyAt(0);
        // Rows whose form cannot be found or that have no row state are left out, so they neither
        // appear in the prompt nor trigger it.
        if (form == nullptr || form->GetRowStateByKey(&lookup, table, position->GetNumber()) == 0) continue;
        DeleteEntry entry;
        entry.form = std::make_unique<ztfFormReference>(*position->GetReference());
        entry.table = table;
        entry.row = position->GetNumber();
        entry.text = RowText(form, table, entry.row);
        entries.push_back(std::move(entry));
      }
    } else if (kind == zin::kRecordDeleteForms) {
      zfdTermTableBody path = static_cast<const zfdItemRecordKind60&>(record).GetBody();
      zCalcReferenceList forms;
      ExpandFormPath(status, m_evaluator, here, path, &forms, copies);
      for (auto& reference : forms) {
        if (*status != 0) break;
        zbsStatus lookup = 0;
        ztfForm* form = reference->Resolve(&lookup);
        if (form == nullptr) continue;
        DeleteEntry entry;
        zbsString title;
        form->GetTitle(title, false, false);
        // The title is read before the reference is moved into the entry on the next line.
        entry.text = title.GetText() != nullptr ? title.GetText() : "";
        entry.form = std::move(reference);
        entries.push_back(std::move(entry));
      }
    } else {
      topic = LocateNode(status, static_cast<const zfdItemRecordKind62&>(record).GetBody());
    }
  });
  if (*status != 0) return zcalc::kRunError;
  // With nothing to delete the record is passed over, without a prompt.
  if (kind == zin::kRecordDeleteTopic ? topic == nullptr : entries.empty()) return 0;

  if (record.GetBlockByte() != 0 && m_confirmed == 0) {
    std::string list;
    zbs::Try(status, [&] {
      if (topic != nullptr) {
        list = topic->GetNameText().GetText() != nullptr ? topic->GetNameText().GetText() : "";
      } else {
        for (const DeleteEntry& entry : entries) {
          if (list.size() + entry.text.size() + 5 < zin::kDeleteListLimit) {
            if (!list.empty()) list += ", ";
            list += entry.text;
          } else {
            list += "...";
          }
        }
      }
    });
    if (*status != 0) return zcalc::kRunError;
    // This is the start of the delete record itself and not the offset behind it, because
    // ResumeAtSavedRecord has to evaluate the record again after the prompt.
    m_savedOffset = GetCurrentRecordOffset(status);
    if (*status != 0) return zcalc::kRunError;
    // The first row or form is shown with the prompt: a row by the field
    // its table record names (the last field, which labels the rows), a
    // form by itself.
    std::unique_ptr<ztfFieldReference> field;
    if (topic == nullptr) {
      const DeleteEntry& first = entries.front();
      field = zbs::New<ztfFieldReference>(status, status, *first.form);
      if (*status != 0) return zcalc::kRunError;
      zbsStatus lookup = 0;
      ztfForm* form = kind == zin::kRecordDeleteRows ? first.form->Resolve(&lookup) : nullptr;
      std::uint16_t index = 0;
      ztfTableShape shape;
      if (form != nullptr && form->FindTableByKey(first.table, &index) == 0 && form->GetTableShape(index, &shape) &&
          shape.last != 0)
        *status = field->SetFieldByNumber(shape.last, first.row);
      if (*status != 0) return zcalc::kRunError;
    }
    return ShowDeletePrompt(status, list, kind, field.get());
  }

  // Deleting may remove the current node; the tree then has the item group
  // move the run, and the follow-up record says where to.
  if (record.GetDataLength() != 0 && record.GetDataFirstByte() != 0) {
    // The bytes from offset 6 hold a record of their own, whose first byte is its kind. They are
    // copied because moving the run closes the block they come from.
    const std::uint8_t* data = record.GetAddress() + 6;
    zbs::Try(status, [&] {
      m_pendingBytes.assign(data, data + record.GetDataLength());
    });
    if (*status != 0) return zcalc::kRunError;
    std::unique_ptr<zfdKindedRecord> follow = CreateRecord(m_pendingBytes[0]);
    // If the record cannot be made the deletion still goes ahead, and FindNextItem then uses its
    // general choice of target.
    if (follow) {
      follow->Bind(m_pendingBytes.data(), m_pendingBytes.data() + m_pendingBytes.size());
      m_pending = std::move(follow);
    }
  }
  if (kind == zin::kRecordDeleteTopic) {
    if (m_tree != nullptr) m_tree->DeleteTopicData(status, topic);
  } else {
    // Tracking is switched off for the loop and on again after it, also when a deletion failed,
    // because the loop then ends by its condition.
    if (m_group != nullptr) m_group->SetTracking(false);
    // Goes from the last entry to the first. If rows 2 and 5 were collected in that order,
    // deleting 5 first keeps the number 2 right even when later rows move up.
    for (std::size_t i = entries.size(); i-- > 0 && *status == 0;) {
      zbsStatus lookup = 0;
      // Resolved anew for each entry, since an earlier deletion may have removed the form. Such an
      // entry is skipped.
      ztfForm* form = entries[i].form->Resolve(&lookup);
      if (form == nullptr) continue;
      if (kind == zin::kRecordDeleteRows) {
        *status = form->DeleteRowByKey(entries[i].table, entries[i].row);
      } else {
        form->Remove();
      }
    }
    if (m_group != nullptr) m_group->SetTracking(true);
  }
  SetPendingRecord(nullptr);
  m_confirmed = 0;
  m_savedOffset = 0;
  if (*status != 0) return zcalc::kRunError;
  // FindNextItem resets the manager when it finds nowhere to go. The stack is then empty, and the
  // run is reported as finished.
  return GetCurrentNode() == nullptr ? zcalc::kRunFinished : 0;
}

// --- removed nodes -----------------------------------------------------------------------------

int zinInterviewItemManager::FindNextItem(zbsStatus* status, zinInterviewNode* removed, zinInterviewNode* parent) {
  if (*status != 0 || m_tree == nullptr || removed == nullptr || removed->GetTree() != m_tree) return 0;
  zinInterviewNode* current = GetCurrentNode();
  bool affected = false;
  // In the tree of kind 0 the run is affected if the removed node is the current one or lies above
  // it. In the other trees the sign is that the current node no longer belongs to an outline.
  if (m_tree->GetKind() == 0) {
    for (zinInterviewNode* at = current; at != nullptr && !affected;
         at = zinInterviewNode::From(at->GetParentNode())) {
      affected = at == removed;
      if (at == m_tree->GetRoot()) break;
    }
  } else {
    affected = current != nullptr && current->GetOutline() == nullptr;
  }
  // The run stands elsewhere and may simply go on. The pending record is kept, as a later removal
  // in the same deletion may still need it.
  if (!affected) return 0;
  ztfTreeNode* within = parent != nullptr ? static_cast<ztfTreeNode*>(parent) : m_tree->GetRoot();
  zinInterviewNode* target = nullptr;
  const std::uint8_t pendingKind = m_pending ? m_pending->GetKind() : 0;
  if (pendingKind == zin::kRecordNextTopic) {
    const auto& next = static_cast<const zfdItemRecordKind56&>(*m_pending);
    const std::uint8_t mode = static_cast<std::uint8_t>(next.GetValue());
    bool seenSame = false;
    zbsStatus lookup = 0;
    // Copies are told apart in two ways: by the node's copy count, or, when that is 0, by the copy
    // number of the form behind it.
    ztfForm* removedForm = removed->GetCopyCount() == 0 ? removed->GetPositionForm(&lookup) : nullptr;
    for (std::uint16_t i = 0; i < within->GetChildCount() && target == nullptr; ++i) {
      zinInterviewNode* child = TreeNode(within->GetChild(i), m_tree);
      if (child == nullptr || child == removed) continue;
      // A sibling with the same item name is another copy of the same topic. The one wanted is the
      // next copy: after copy count 2 was removed, the child with 3 is the target.
      if (child->GetItemName() == removed->GetItemName()) {
        seenSame = true;
        if (removed->GetCopyCount() != 0 || child->GetCopyCount() != 0) {
          if (child->GetCopyCount() == removed->GetCopyCount() + 1) target = child;
        } else {
          ztfForm* form = child->GetPositionForm(&lookup);
          if (form != nullptr && removedForm != nullptr && form->GetCopyNumber() == removedForm->GetCopyNumber() + 1)
            target = child;
        }
      } else if (seenSame) {
        // The copies have been passed without finding the next one, so the first different topic
        // after them is taken.
        target = child;
      }
    }
    if (target == nullptr) {
      // Nothing suitable is left at this level, so the search moves up until a node has a
      // following sibling. It stops below the root.
      for (ztfTreeNode* at = within; at != nullptr && target == nullptr; at = at->GetParentNode()) {
        if (at == m_tree->GetRoot()) break;
        ztfTreeNode* sibling = at->GetNextSibling();
        if (sibling != nullptr) {
          target = TreeNode(sibling, m_tree);
          break;
        }
      }
    }
    if (target != nullptr && !PassesMode(target, mode)) target = NextTopicAfter(target, mode);
  } else if (pendingKind == zin::kRecordUpTopic) {
    const auto& up = static_cast<const zfdItemRecordKind57&>(*m_pending);
    const std::string name = up.GetBody() != nullptr ? TextOf(up.GetBody()->GetText()) : std::string();
    zinInterviewNode* at = TreeNode(within, m_tree);
    // Climbs from the parent until an item name matches the one in the record. If none does, the
    // topmost node below the root becomes the target.
    while (at != nullptr && at->GetItemName() != name) {
      zinInterviewNode* up1 = TreeNode(at->GetParentNode(), m_tree);
      if (up1 == nullptr) break;
      at = up1;
    }
    target = at;
  }
  if (target != nullptr) {
    // NewNodeFrame reads the last kind to set the navigation mode, so the new topic is entered as
    // if the follow-up record had been run normally.
    SetLastKind(pendingKind);
  } else if (parent != nullptr && parent != m_tree->GetRoot()) {
    target = parent;
  } else if (m_tree->GetKind() != 0 && m_tree->GetOutline() != nullptr) {
    // In the trees of other kinds, the first node of the outline that belongs to the tree is the
    // last resort.
    ztfTreeIterator it(m_tree->GetOutline(), nullptr);
    for (ztfTreeNode* node = it.First(); node != nullptr && target == nullptr; node = it.Next())
      target = TreeNode(node, m_tree);
  } else {
    // No topic is left to go to. Reset also clears m_tree, which is safe to lose here because
    // target is null and no further step uses it.
    Reset();
    RequestStop();
  }
  if (target != nullptr) GoToNode(status, target);
  SetPendingRecord(nullptr);
  return 1;
}

// --- saved state -------------------------------------------------------------------------------

void zinInterviewItemManager::WriteState(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  // The order of the lines is fixed, as ReadState reads them back in the same order: tree flag,
  // tree kind, evaluator flag, number of frames, the frames, and the base context's text.
  zin::PutNumberLine(stream, m_tree != nullptr ? 1 : 0);
  if (m_tree != nullptr) {
    stream->PutByte(static_cast<std::uint8_t>('0' + m_tree->GetKind()));
    stream->PutByte(10);
  }
  zin::PutNumberLine(stream, m_evaluator.GetItemFlag());
  // Frames can be read back only with a tree, so without one the count is written as 0.
  const std::uint16_t count = m_tree != nullptr ? GetFrameCount() : 0;
  zin::PutNumberLine(stream, count);
  // The top frame is written first. ReadState appends the frames as they come, which puts the top
  // at the front again.
  for (std::uint16_t i = 0; i < count && *status == 0; ++i) m_frames[i]->Write(status, stream);
  WriteText(status, stream);
  if (*status == 0) *status = stream->GetStatus();
}

int zinInterviewItemManager::ReadState(zbsStatus* status, ztfFormSetBase* owner, zbsStream* stream) {
  // An answer of 0 with a clean status means that the saved state does not fit the present trees
  // or blocks. A status that was set means that reading itself failed.
  if (*status != 0) return 0;
  SetOwner(owner);
  Reset();
  std::uint16_t flag = 0;
  if (!zin::GetNumberLine(status, stream, &flag)) return 0;
  if (flag != 0) {
    std::uint8_t kind = 0;
    stream->GetChar(&kind);
    if (!stream->LastGetDelivered()) {
      *status = zbs::kReadFailed;
      return 0;
    }
    stream->SkipLine();
    // The kind is a single digit, so the character 2 selects the tree of kind 2. A tree that the
    // group does not have ends the reading without an error status.
    if (kind < '0' || kind > '2' || SetCurrentTree(kind - '0') == nullptr) return 0;
  }
  char line[16] = {};
  stream->ReadLine(line, sizeof line);
  // Reaching the end of the stream is accepted for this line, while any other stream status is an
  // error.
  if (stream->GetStatus() != 0 && stream->GetStatus() != zbs::kEndOfFile) {
    *status = stream->GetStatus();
    return 0;
  }
  m_evaluator.SetItemFlag(std::atoi(line) != 0 ? 1 : 0);
  std::uint16_t count = 0;
  if (!zin::GetNumberLine(status, stream, &count)) return 0;
  if (count != 0 && m_tree == nullptr) {
    *status = zbs::kCorrupt;
    return 0;
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    std::unique_ptr<zinEntry1408> frame = zbs::New<zinEntry1408>(status, m_tree);
    if (*status != 0) return 0;
    frame->Read(status, m_tree, stream);
    if (*status != 0) return 0;
    zbs::Try(status, [&] {
      m_frames.push_back(std::move(frame));
    });
    if (*status != 0) return 0;
  }
  std::unique_ptr<zfdRecordWalker> walker;
  zinEntry1408* top = GetTopFrame();
  if (top != nullptr) {
    const zinItemPosition& position = top->Position();
    if (position.GetNode() == nullptr) return 0;
    // Opening uses a status of its own: a block that can no longer be opened means the state is
    // out of date, and the caller just gets 0.
    zbsStatus opened = 0;
    walker = position.HasBlockName() ? OpenNamedBlock(&opened, position.GetBlockName())
                                     : OpenNodeBlock(&opened, position.GetNode());
    if (opened != 0) return 0;
  }
  ReadText(status, stream, std::move(walker), top);
  if (*status != 0) return 0;
  // A finished run has no question to bring back. For other runs it is asked again without
  // changing the reading position that ReadText restored.
  if (GetResult() != zcalc::kRunFinished && top != nullptr) {
    zbsStatus asked = 0;
    (void)AskAtSavedQuestion(&asked, false, false);  // the screen is rebuilt when the question is there
    if (asked != 0) return 0;
  }
  return 1;
}
