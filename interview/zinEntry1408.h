// Interview frames and the positions they keep.
//
// The item manager (zinInterviewItemManager.h) runs a stack of frames. A
// frame (zinEntry1408) is one activation of compiled interview code: a topic
// node or a called block, with its declared values and the user's answer
// (the routine frame's value table), its place in its block (a
// zinItemPosition) and the node locators its code stored in variables. A
// variable that holds a locator holds, in slot 1, its 1-based index into the
// frame's locator list.
//
// Text forms, every number followed by one newline byte (read back with a
// skip to the end of the line), texts as stream-buffer texts (2000 bytes):
//   position: 1 and the node's data key when the node has one, else 0;
//             1 and the block name when there is one, else 0; the open
//             flag; the navigation mode; the record offset.
//   frame:    the position; the question offset; 1 and the start locator,
//             or 0; the locator count and each locator; the value table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcFrames.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "interview/zinNodeItemPosition.h"

class zbsStream;
class zinInterviewNode;
class zinInterviewTree;
class zinNodeLocator;

namespace zin {
// Texts of the saved interview state go through buffers of this size.
inline constexpr std::uint32_t kStateTextBuffer = 2000;
// Navigation modes of a frame.
inline constexpr std::int32_t kEnteredPlain = 1;
inline constexpr std::int32_t kEnteredUpward = 2;
inline constexpr std::int32_t kEnteredForward = 3;

// A number as a line (the stream's number form and a newline byte).
void PutNumberLine(zbsStream* stream, std::uint16_t value);
// A number line; false (stream status, else 119) when none could be read.
bool GetNumberLine(zbsStatus* status, zbsStream* stream, std::uint16_t* value);
bool GetSignedLine(zbsStatus* status, zbsStream* stream, std::int16_t* value);
// A text of the saved state, through a buffer of kStateTextBuffer bytes.
void WriteStateText(zbsStatus* status, zbsStream* stream, const std::string& text);
// A text written by WriteStateText; false (and the status) when none could
// be read.
bool ReadStateText(zbsStatus* status, zbsStream* stream, std::string* text);
}  // namespace zin

// Where a frame runs: a node of a tree (or a called block) and the offset
// of the record to continue with.
class zinItemPosition : public zbsObject {
 public:
  zinItemPosition() = default;
  zinItemPosition(const zinItemPosition&) = default;
  zinItemPosition& operator=(const zinItemPosition&) = default;

  void Clear();
  void CopyFrom(const zinItemPosition& other) { *this = other; }
  // Node, block name, open flag, mode and offset equal (not the owner).
  bool IsEqual(const zinItemPosition& other) const;

  void SetOwner(zinInterviewTree* tree) { m_owner = tree; }
  zinInterviewTree* GetOwner() const { return m_owner; }
  // The node and its open state now.
  void SetNode(zinInterviewNode* node);
  zinInterviewNode* GetNode() const { return m_node; }
  // A called block's name; the open flag becomes 0.
  void SetBlockName(const std::string& name);
  const std::string& GetBlockName() const { return m_blockName; }
  bool HasBlockName() const { return !m_blockName.empty(); }
  std::uint16_t GetOpenFlag() const { return m_openFlag; }
  void SetNavigationMode(std::int32_t mode) { m_mode = mode; }
  std::int32_t GetNavigationMode() const { return m_mode; }
  std::uint16_t GetRecordOffset() const { return m_offset; }
  void SetRecordOffset(std::uint16_t offset) { m_offset = offset; }
  bool IsNodeOpen() const;

  void Write(zbsStatus* status, zbsStream* stream) const;
  // Starts with Clear; a node key that the owner tree no longer holds reads
  // as no node. A key the owner does not hold is looked for in the other
  // trees given, in order; the tree that holds it becomes the owner.
  void Read(zbsStatus* status, zbsStream* stream, const std::vector<zinInterviewTree*>* others = nullptr);

 private:
  zinInterviewTree* m_owner = nullptr;
  zinInterviewNode* m_node = nullptr;
  std::string m_blockName;
  std::uint16_t m_openFlag = 0;
  std::int32_t m_mode = 0;
  std::uint16_t m_offset = 0;
};

// One activation of interview code.
class zinEntry1408 : public zCalcEntry2500, public zinNodeItemPosition {
 public:
  static constexpr std::uint16_t kClassId = 1408;

  explicit zinEntry1408(zinInterviewTree* tree);
  ~zinEntry1408() override;
  std::uint16_t GetTypeId() const override { return kClassId; }

  // Deletes the locators, clears the question offset and the position, then
  // the value table's Reset.
  void Reset(zbsStatus* status, const zfdNamedEntryItem& routine, const zCalcFieldList* arguments,
             std::unique_ptr<ztfCopyPath> copyPath) override;
  // A field reference built from sub-record n of the node's entry; null
  // without a node or on failure.
  std::unique_ptr<ztfFieldReference> ResolveFieldReference(zbsStatus* status, std::uint16_t subRecord) override;
  // "Name(copy,copy)", then " " and the block name when there is one, then
  // " " and the record offset. Empty when the copy path cannot be built.
  void Describe(zbsString& text) override;
  // The same, with a status (3 when the text cannot be made).
  void DescribeText(zbsStatus* status, zbsString& text);

  zinInterviewTree* GetFrameTree() const { return m_frameTree; }
  void SetPosition(const zinItemPosition& position);
  void GetPosition(zinItemPosition* out) const { *out = m_position; }
  const zinItemPosition& Position() const { return m_position; }
  zinItemPosition& Position() { return m_position; }
  void SetRecordOffset(std::uint16_t offset) { m_position.SetRecordOffset(offset); }
  void SetStartLocator(std::unique_ptr<zinNodeLocator> locator);
  const zinNodeLocator* GetStartLocator() const { return m_start.get(); }
  void SetQuestionOffset(std::uint16_t offset) { m_questionOffset = offset; }
  std::uint16_t GetQuestionOffset() const { return m_questionOffset; }

  // The locator a variable (or one slot of it) refers to, or null.
  zinNodeLocator* GetFrameObject(std::uint8_t key, std::uint16_t slot) override;
  // Stores the locator (taken over) for the variable: replaces the one its
  // index names, else appends it and stores the new index.
  void SetFrameObject(zbsStatus* status, std::uint8_t key, std::unique_ptr<zinNodeLocator> locator,
                      std::uint16_t slot);
  std::uint16_t GetLocatorCount() const { return static_cast<std::uint16_t>(m_locators.size()); }

  void Write(zbsStatus* status, zbsStream* stream) const;
  // The position's owner becomes the tree; locators are made anew.
  void Read(zbsStatus* status, zinInterviewTree* tree, zbsStream* stream);

 private:
  // The position's node and flags as the item evaluator asks for them.
  void SyncQuery();
  // The index a variable's slot 1 holds (0 for none).
  std::uint16_t LocatorIndex(std::uint8_t key, std::uint16_t slot) const;

  zinInterviewTree* m_frameTree;
  zinItemPosition m_position;
  std::unique_ptr<zinNodeLocator> m_start;
  std::uint16_t m_questionOffset = 0;
  std::vector<std::unique_ptr<zinNodeLocator>> m_locators;
};
