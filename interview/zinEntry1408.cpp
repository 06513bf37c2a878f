/*
 * Saves, restores and runs the bookkeeping of one activation of interview code. A position names
 * the node or called block and the record offset; the frame passes the position's tree, node, open
 * flag and mode to its item-evaluator base through SyncQuery, which has to follow a change of any
 * of them. Locators live in one list, and variables refer to them by 1-based index, so the list
 * keeps its order through Write and Read. The stream functions pass one status along and do
 * nothing once it is set, which lets callers chain them.
 */
#include "interview/zinEntry1408.h"

#include <new>
#include <string>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcRuleReferences.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdInterviewItemRecord.h"
#include "formlib/zfdNamedEntryItem.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItemReader.h"
#include "interview/zinNodeLocator.h"
#include "returnmodel/io/ztfCopyPath.h"
#include "returnmodel/base/ztfDataKey.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/base/ztfStreamBuffer.h"

// --- stream lines ----------------------------------------------------------------------------

void zin::PutNumberLine(zbsStream* stream, std::uint16_t value) {
  stream->PutUShort(value);
  stream->PutByte(10);
}

namespace {
zbsStatus ReadFailure(zbsStream* stream) {
  // The stream's own error wins. kReadFailed covers a get that delivered nothing while the stream
  // still reports 0, so the caller can't mistake it for success.
  const zbsStatus s = stream->GetStatus();
  return s != 0 ? s : zbs::kReadFailed;
}
}  // namespace

void zin::WriteStateText(zbsStatus* status, zbsStream* stream, const std::string& text) {
  if (*status != 0) return;
  ztfStreamBuffer buffer(status, stream, zin::kStateTextBuffer);
  zbsString s;
  if (*status == 0) *status = s.SetText(text.c_str());
  buffer.WriteText(status, s);
}

bool zin::ReadStateText(zbsStatus* status, zbsStream* stream, std::string* text) {
  if (*status != 0) return false;
  ztfStreamBuffer buffer(status, stream, zin::kStateTextBuffer);
  const zbsString s = buffer.ReadText(status);
  if (*status != 0) return false;
  // Copying into a std::string can throw on allocation, so it runs inside zbs::Try, which turns
  // that into a status. A text without characters reads as an empty string.
  zbs::Try(status, [&] { *text = s.GetText() != nullptr ? s.GetText() : ""; });
  return *status == 0;
}

bool zin::GetNumberLine(zbsStatus* status, zbsStream* stream, std::uint16_t* value) {
  if (*status != 0) return false;
  stream->GetUShort(value);
  if (!stream->LastGetDelivered()) {
    *status = ReadFailure(stream);
    return false;
  }
  // Moves past the newline that PutNumberLine wrote; without it the next read would start at the
  // end of this line.
  stream->SkipLine();
  return true;
}

bool zin::GetSignedLine(zbsStatus* status, zbsStream* stream, std::int16_t* value) {
  if (*status != 0) return false;
  stream->GetShort(value);
  if (!stream->LastGetDelivered()) {
    *status = ReadFailure(stream);
    return false;
  }
  stream->SkipLine();
  return true;
}

// --- zinItemPosition ---------------------------------------------------------------------------

void zinItemPosition::Clear() {
  // The owner stays, because Read clears first and then looks its key up in that same owner.
  m_node = nullptr;
  m_blockName.clear();
  m_openFlag = 0;
  m_mode = 0;
  m_offset = 0;
}

bool zinItemPosition::IsEqual(const zinItemPosition& other) const {
  return m_node == other.m_node && m_blockName == other.m_blockName && m_openFlag == other.m_openFlag &&
         m_mode == other.m_mode && m_offset == other.m_offset;
}

void zinItemPosition::SetNode(zinInterviewNode* node) {
  m_node = node;
  // The flag is a snapshot taken now, with IsOpen(false). It does not follow later changes of the
  // node; IsNodeOpen asks the node afresh, with IsOpen(true).
  m_openFlag = node != nullptr && node->IsOpen(false) ? 1 : 0;
}

void zinItemPosition::SetBlockName(const std::string& name) {
  m_blockName = name;
  m_openFlag = 0;
}

bool zinItemPosition::IsNodeOpen() const { return m_node != nullptr && m_node->IsOpen(true); }

// Writes in exactly the order Read expects. A position with no node, block "B", open flag 0, mode
// 2 and offset 5 gives 0, then 1 and the text, then 0, 2 and 5. The owner is not written, so the
// reader has to supply it.
void zinItemPosition::Write(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  const ztfDataKey* key = m_node != nullptr ? m_node->GetData() : nullptr;
  zin::PutNumberLine(stream, key != nullptr ? 1 : 0);
  if (key != nullptr) key->WriteText(status, stream);
  if (*status != 0) return;
  zin::PutNumberLine(stream, m_blockName.empty() ? 0 : 1);
  if (!m_blockName.empty()) {
    ztfStreamBuffer buffer(status, stream, zin::kStateTextBuffer);
    zbsString name;
    if (*status == 0) *status = name.SetText(m_blockName.c_str());
    buffer.WriteText(status, name);
    if (*status != 0) return;
  }
  zin::PutNumberLine(stream, m_openFlag);
  // The mode goes out signed, unlike the other numbers, and is read back with GetSignedLine. It is
  // cut to 16 bits here.
  stream->PutShort(static_cast<std::int16_t>(m_mode));
  stream->PutByte(10);
  zin::PutNumberLine(stream, m_offset);
  *status = stream->GetStatus();
}

void zinItemPosition::Read(zbsStatus* status, zbsStream* stream, const std::vector<zinInterviewTree*>* others) {
  if (*status != 0) return;
  Clear();
  std::uint16_t flag = 0;
  if (!zin::GetNumberLine(status, stream, &flag)) return;
  if (flag != 0) {
    ztfDataKey key;
    // The key is read even if no tree turns out to hold it, so the stream stands at the block flag
    // either way.
    key.ReadText(status, stream);
    if (*status != 0) return;
    if (m_owner != nullptr && m_owner->GetRoot() != nullptr)
      m_node = zinInterviewNode::From(m_owner->GetRoot()->FindChildByKey(&key, true));
    // Runs on only while no node is found, so the first tree in the list that holds the key wins.
    // The owner was searched above and is skipped here.
    for (std::size_t i = 0; m_node == nullptr && others != nullptr && i < others->size(); ++i) {
      zinInterviewTree* tree = (*others)[i];
      if (tree == nullptr || tree == m_owner || tree->GetRoot() == nullptr) continue;
      m_node = zinInterviewNode::From(tree->GetRoot()->FindChildByKey(&key, true));
      if (m_node != nullptr) m_owner = tree;
    }
  }
  if (!zin::GetNumberLine(status, stream, &flag)) return;
  if (flag != 0) {
    ztfStreamBuffer buffer(status, stream, zin::kStateTextBuffer);
    const zbsString name = buffer.ReadText(status);
    if (*status != 0) return;
    zbs::Try(status, [&] {
      m_blockName = name.GetText() != nullptr ? name.GetText() : "";
    });
    if (*status != 0) return;
  }
  std::int16_t mode = 0;
  // The saved open flag is taken as it stands, without asking the node that was found.
  if (!zin::GetNumberLine(status, stream, &m_openFlag) || !zin::GetSignedLine(status, stream, &mode) ||
      !zin::GetNumberLine(status, stream, &m_offset))
    return;
  m_mode = mode;
}

// --- zinEntry1408 ------------------------------------------------------------------------------

zinEntry1408::zinEntry1408(zinInterviewTree* tree) : m_frameTree(tree) {
  m_position.SetOwner(tree);
  // The base has to know the tree before the first query, even though there is no node yet.
  SyncQuery();
}

zinEntry1408::~zinEntry1408() = default;

void zinEntry1408::SyncQuery() {
  // A position without an owner falls back to the frame's tree. Block name and record offset are
  // not passed on, so SetRecordOffset can do without this call.
  SetTree(m_position.GetOwner() != nullptr ? m_position.GetOwner() : m_frameTree);
  SetNode(m_position.GetNode());
  SetSavedOpenFlag(m_position.GetOpenFlag() != 0);
  SetNavigationMode(static_cast<std::uint16_t>(m_position.GetNavigationMode()));
}

void zinEntry1408::SetPosition(const zinItemPosition& position) {
  m_position = position;
  SyncQuery();
}

void zinEntry1408::Reset(zbsStatus* status, const zfdNamedEntryItem& routine, const zCalcFieldList* arguments,
                         std::unique_ptr<ztfCopyPath> copyPath) {
  m_locators.clear();
  m_questionOffset = 0;
  // Clear keeps the owner, so the SyncQuery after it passes the same tree with a null node, flag 0
  // and mode 0.
  m_position.Clear();
  SyncQuery();
  zCalcEntry2500::Reset(status, routine, arguments, std::move(copyPath));
}

void zinEntry1408::SetStartLocator(std::unique_ptr<zinNodeLocator> locator) { m_start = std::move(locator); }

std::unique_ptr<ztfFieldReference> zinEntry1408::ResolveFieldReference(zbsStatus* status, std::uint16_t subRecord) {
  if (*status != 0) return nullptr;
  zinInterviewNode* node = m_position.GetNode();
  zinInterviewTree* tree = m_frameTree;
  if (node == nullptr || tree == nullptr || tree->GetReader() == nullptr) return nullptr;
  zfdNamedEntryRecord entry;
  if (tree->GetReader()->BindByNameAlt(status, node->GetItemName().c_str(), entry) == 0) return nullptr;
  std::unique_ptr<ztfFieldReference> reference;
  zfdTermKind7Body body;
  // The body is bound inside the entry's record, so the reference must be finished before
  // ReleaseAlt below.
  entry.GetEntry().BindSubRecord(subRecord, body);
  if (!body.IsBound()) {
    *status = zbs::kCorrupt;
  } else {
    reference = zbs::New<ztfFieldReference>(status, status, tree->GetFormSet());
    if (*status == 0 && !reference) *status = zbs::kNoMemory;
    if (*status == 0) {
      zCalcConditionEvaluator evaluator;
      evaluator.Bind(tree->GetFormSet(), this);
      BuildFieldReference(status, evaluator, body, reference.get());
    }
  }
  // The release runs after failures too, so it gets a status of its own; its error counts only
  // when nothing failed earlier.
  zbsStatus released = 0;
  tree->GetReader()->ReleaseAlt(&released, entry);
  if (*status == 0) *status = released;
  if (*status != 0) return nullptr;
  return reference;
}

// Copies 1 and 2 of item "A" in block "B" at offset 7 give "A(1,2) B 7". Without a node the text
// starts with the space, as in " B 7".
void zinEntry1408::DescribeText(zbsStatus* status, zbsString& text) {
  text.Empty();
  if (*status != 0) return;
  std::string out;
  zbs::Try(status, [&] {
    zinInterviewNode* node = m_position.GetNode();
    if (node != nullptr) {
      ztfCopyPath path;
      node->BuildCopyPath(status, &path);
      // This leaves just the lambda; the status test after Try ends the method, with the text
      // still empty.
      if (*status != 0) return;
      out = node->GetItemName() + "(";
      for (std::uint16_t i = 0; i < path.GetCount(); ++i) {
        if (i != 0) out += ',';
        out += std::to_string(path.GetAt(i));
      }
      out += ')';
    }
    if (m_position.HasBlockName()) out += " " + m_position.GetBlockName();
    out += " " + std::to_string(m_position.GetRecordOffset());
  });
  if (*status != 0) return;
  *status = text.SetText(out.c_str());
}

void zinEntry1408::Describe(zbsString& text) {
  zbsStatus status = 0;
  DescribeText(&status, text);
  if (status != 0) text.Empty();
}

// Slot 1 counts as an index from 1 to 65535. A failed lookup, an unset slot, -1 or 70000 all give
// 0, which callers take as "no locator".
std::uint16_t zinEntry1408::LocatorIndex(std::uint8_t key, std::uint16_t slot) const {
  zCalcScriptValue value;
  if (AssignEntry(key, value, nullptr, slot) != 0 || !value.IsSlotSet(1)) return 0;
  const std::int32_t n = value.GetSlotNumber(1);
  return n > 0 && n <= 0xFFFF ? static_cast<std::uint16_t>(n) : 0;
}

zinNodeLocator* zinEntry1408::GetFrameObject(std::uint8_t key, std::uint16_t slot) {
  const std::uint16_t n = LocatorIndex(key, slot);
  // Index 3 is m_locators[2]. The size test catches an index beyond the list.
  return n != 0 && n <= m_locators.size() ? m_locators[n - 1].get() : nullptr;
}

void zinEntry1408::SetFrameObject(zbsStatus* status, std::uint8_t key, std::unique_ptr<zinNodeLocator> locator,
                                  std::uint16_t slot) {
  if (*status != 0 || !locator) return;
  const std::uint16_t n = LocatorIndex(key, slot);
  if (n != 0 && n <= m_locators.size()) {
    // The index stays the same, so another variable that holds it sees the new locator as well.
    m_locators[n - 1] = std::move(locator);
    return;
  }
  // Keeps the next index, size + 1, within 16 bits, as well as the count that Write puts out.
  if (m_locators.size() >= 0xFFFF) {
    *status = zbs::kCapacity;
    return;
  }
  // The current value is fetched before slot 1 is set, so its other slots are written back with
  // it. With two locators in the list the variable gets 3, and the push below makes the new one
  // m_locators[2].
  zCalcScriptValue value;
  *status = AssignEntry(key, value, nullptr, slot);
  if (*status == 0) *status = value.SetSlotNumber(static_cast<std::uint16_t>(m_locators.size() + 1), 1);
  if (*status == 0) *status = SetEntry(key, value, slot);
  if (*status != 0) return;
  zbs::Try(status, [&] {
    m_locators.push_back(std::move(locator));
  });
}

void zinEntry1408::Write(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  m_position.Write(status, stream);
  if (*status != 0) return;
  zin::PutNumberLine(stream, m_questionOffset);
  zin::PutNumberLine(stream, m_start ? 1 : 0);
  if (m_start) m_start->Write(status, stream);
  if (*status != 0) return;
  zin::PutNumberLine(stream, static_cast<std::uint16_t>(m_locators.size()));
  // List order is part of the format: the value table written after it holds indexes into this
  // list.
  for (const auto& locator : m_locators) {
    locator->Write(status, stream);
    if (*status != 0) return;
  }
  WriteState(status, stream);
  if (*status == 0) *status = stream->GetStatus();
}

void zinEntry1408::Read(zbsStatus* status, zinInterviewTree* tree, zbsStream* stream) {
  if (*status != 0) return;
  m_locators.clear();
  m_start.reset();
  m_frameTree = tree;
  // The owner has to be set before the position is read, since the node is looked up in its tree.
  m_position.SetOwner(tree);
  m_position.Read(status, stream);
  // Runs even when the position could not be read, so the base does not keep the previous node.
  SyncQuery();
  std::uint16_t flag = 0;
  if (!zin::GetNumberLine(status, stream, &m_questionOffset) || !zin::GetNumberLine(status, stream, &flag)) return;
  if (flag != 0) {
    m_start = zbs::New<zinNodeLocator>(status);
    if (!m_start) {
      if (*status == 0) *status = zbs::kNoMemory;
      return;
    }
    m_start->Read(status, stream);
  }
  std::uint16_t count = 0;
  if (!zin::GetNumberLine(status, stream, &count)) return;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::unique_ptr<zinNodeLocator> locator = zbs::New<zinNodeLocator>(status);
    if (!locator) {
      if (*status == 0) *status = zbs::kNoMemory;
      return;
    }
    locator->Read(status, stream);
    if (*status != 0) return;
    zbs::Try(status, [&] {
      // Appending in stream order gives each locator the index that the value table, read last,
      // refers to.
      m_locators.push_back(std::move(locator));
    });
    if (*status != 0) return;
  }
  ReadState(status, stream);
}
