/*
 * Stores and loads interview answers, and lets a sequence answer capture and restore the interview
 * around it. Capturing writes the item manager's state as text into a memory stream and notes the
 * top position; restoring reads that stream back into the manager. Read and Write take text, state
 * and position in the same order and must change together.
 */
#include "interview/zinAnswer.h"

#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "interview/status.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinItemSet.h"
#include "returnmodel/io/ztfCopyPath.h"
#include "returnmodel/base/ztfStreamBuffer.h"


int zinAnswer::Read(zbsStatus* status, zbsStream* stream) {
  std::string text;
  if (!zin::ReadStateText(status, stream, &text)) return 0;
  // Swapped in only after a successful read, so a failed one keeps the old text.
  m_text.swap(text);
  return 1;
}

void zinAnswer::Write(zbsStatus* status, zbsStream* stream) { zin::WriteStateText(status, stream, m_text); }

// --- zinAnswer1405 ------------------------------------------------------------------------------

zinAnswer1405::zinAnswer1405(zinInterviewTree* tree, std::vector<zinInterviewTree*> others)
    : m_others(std::move(others)) {
  m_position.SetOwner(tree);
}

zinAnswer1405::zinAnswer1405(zbsStatus* status, zinAnswerItemSet& sequence) {
  if (*status != 0) return;
  zinInterviewItemManager& manager = sequence.GetManager();
  {
    ztfMemoryStreamWriter writer(status, &m_state, zbsStream::kText | zbsStream::kOutput);
    if (*status != 0) return;
    manager.WriteState(status, &writer);
    writer.Sync();
    // The stream's status is asked for after Sync, and only when WriteState reported nothing, so
    // the first failure is kept.
    if (*status == 0) *status = writer.GetStatus();
  }
  if (*status != 0) return;
  m_position.SetOwner(manager.GetCurrentTree());
  if (!manager.GetTopPosition(&m_position)) m_position.Clear();
}

void zinAnswer1405::ForgetState() { m_state.Clear(); }

void zinAnswer1405::Restore(zbsStatus* status, zinAnswerItemSet& sequence) {
  if (*status != 0) return;
  ztfMemoryStreamReader reader(status, &m_state, zbsStream::kText | zbsStream::kInput);
  int usable = 0;
  if (*status == 0) {
    // The reason for a failed read stays local: it ends as kNoSavedState, as does a reader that
    // could not be opened.
    zbsStatus read = 0;
    usable = sequence.GetManager().ReadState(&read, sequence.GetFormSet(), &reader);
    if (read != 0) usable = 0;
  } else {
    *status = 0;
  }
  if (usable != 0) {
    sequence.SetKind(zin::kRecordQuestion);
  } else {
    *status = zin::kNoSavedState;
  }
}

int zinAnswer1405::IsUnder(zbsStatus* status, zinInterviewNode* node) const {
  zinInterviewNode* saved = m_position.GetNode();
  if (*status != 0 || node == nullptr || saved == nullptr) return 0;
  // Copies of a topic can share a name, so a match is settled by the copy path, built only when
  // the names agree.
  if (saved->GetItemName() == node->GetItemName()) {
    ztfCopyPath mine;
    ztfCopyPath theirs;
    saved->BuildCopyPath(status, &mine);
    node->BuildCopyPath(status, &theirs);
    if (*status != 0) return 0;
    if (mine.Equals(theirs)) return 1;
  }
  // Not this node, so its children are searched depth first until one matches or a status is set.
  for (std::uint16_t i = 0; i < node->GetChildCount(); ++i) {
    zinInterviewNode* child = zinInterviewNode::From(node->GetChild(i));
    if (child != nullptr && IsUnder(status, child) != 0) return 1;
    if (*status != 0) return 0;
  }
  return 0;
}

int zinAnswer1405::Read(zbsStatus* status, zbsStream* stream) {
  if (zinAnswer::Read(status, stream) == 0) return 0;
  m_state.ReadFrom(status, stream);
  m_position.Read(status, stream, &m_others);
  return *status == 0 && m_position.GetNode() != nullptr ? 1 : 0;
}

void zinAnswer1405::Write(zbsStatus* status, zbsStream* stream) {
  zinAnswer::Write(status, stream);
  m_state.WriteTo(status, stream);
  m_position.Write(status, stream);
}
