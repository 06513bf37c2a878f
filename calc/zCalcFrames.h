// Routine frames and argument lists of compiled rule code.
//
// A frame holds what the code of one routine call reads and writes: its
// variables (named by 8-bit keys), its positional values (position 0
// receives the routine's result) and the copy path that says which copy of
// each form on the current form path the routine works on. The evaluators
// (zCalcConditionEvaluator.h) read variables, positions and the copy path
// through the frame they are bound to.
//
// The routine a frame is reset for is a named routine entry
// (zfdNamedEntryItem): its words 6 and 8 are the two header words, word 10
// the positional count, and the bytes at its offsets A and B are the
// parameter table and the local table: each a record table of kind 0 of
// kind-4 bodies {key byte, declared slot count, tag} (docs/formats.md).
//
// Text form of a frame's state (WriteState / ReadState), every item followed
// by one newline byte; numbers in the stream's mode, "byte" items one raw
// byte in either mode:
//   byte   low byte of the first header word
//   u16    second header word
//   byte   result flag
//   u16    positional count, then per position the byte 1 and the script
//          value's text form, or the byte 0 for an empty position
//   u16    variable count, then per variable its key and its tag as u16 and
//          the value's text form
//   s16    1 and the copy path's text form, or 0 without a copy path
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/status.h"
#include "calc/zCalcScriptValue.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "returnmodel/io/ztfCopyPath.h"

class zbsStream;
class zfdNamedEntryItem;
class zfdDiagRoutineEntry;
class zfdOptionalTermTable;
class zfdTermKind7Body;
class zfdTwoTextTableItem;
class zfdTermPair;
class zfdTextPairSet;
class ztfFieldReference;
class ztfFormSetBase;

namespace zcalc {
// Most parameters plus locals one routine may declare.
inline constexpr std::uint16_t kMaxFrameVariables = 4096;
}  // namespace zcalc

// ---------------------------------------------------------------------------
// The argument list of a routine call: one shared value per argument.
class zCalcFieldList : public zbsObject {
 public:
  // Grows with empty values or drops values from the end; 3 out of memory.
  ZBS_NODISCARD zbsStatus SetCount(std::uint16_t n);
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_values.size()); }
  // The target shares value i (an empty value beyond the count).
  void GetAt(std::uint16_t i, zCalcScriptValue& target) const;
  // Value i shares the given one; nothing beyond the count.
  void SetAt(std::uint16_t i, const zCalcScriptValue& value);
  std::uint16_t GetSlotCount(std::uint16_t i) const;
  const zCalcScriptValue* GetValue(std::uint16_t i) const { return i < m_values.size() ? &m_values[i] : nullptr; }

 private:
  std::vector<zCalcScriptValue> m_values;
};

// ---------------------------------------------------------------------------
// A variable of a frame.
class zCalcFrameVariable : public zbsObject {
 public:
  zCalcFrameVariable(std::uint8_t key, std::uint16_t tag) : m_key(key), m_tag(tag) {}
  std::uint8_t GetKey() const { return m_key; }
  std::uint16_t GetTag() const { return m_tag; }
  zCalcScriptValue& GetValue() { return m_value; }
  const zCalcScriptValue& GetValue() const { return m_value; }

 private:
  std::uint8_t m_key;
  std::uint16_t m_tag;
  zCalcScriptValue m_value;
};

// ---------------------------------------------------------------------------
// zCalcEntry2500: the frame base.
class zCalcEntry2500 : public zbsObject {
 public:
  static constexpr std::uint16_t kClassId = 2500;

  zCalcEntry2500() = default;
  zCalcEntry2500(const zCalcEntry2500&) = delete;
  zCalcEntry2500& operator=(const zCalcEntry2500&) = delete;
  ~zCalcEntry2500() override;

  std::uint16_t GetTypeId() const override { return kClassId; }
  int Compare(const zbsObject* other) const override;

  // Binds a call of the routine (see the header comment): starts from an
  // empty frame, takes the copy path (owned; may be null), makes the
  // positions, binds each parameter to its argument and makes the locals.
  // 1102 / 1103 for arguments that do not match the parameters, 6 for a
  // declared slot count of 0, 120 for parameter or local tables that do not
  // fit the entry, 3 out of memory; the variables made so far stay.
  virtual void Reset(zbsStatus* status, const zfdNamedEntryItem& routine, const zCalcFieldList* arguments,
                     std::unique_ptr<ztfCopyPath> copyPath);
  // A new field reference made from sub-record n of the frame's code block
  // (the caller owns it), or null.
  virtual std::unique_ptr<ztfFieldReference> ResolveFieldReference(zbsStatus* status, std::uint16_t subRecord);
  // A description of the frame for messages; empty here.
  virtual void Describe(zbsString& text);

  // --- variables
  // Copies the variable into the target (slot 0: the whole value, else that
  // slot into slot 1) and hands back its tag; the target's slot 1 is
  // emptied when there is no such variable. 3 when a slot cannot be copied.
  ZBS_NODISCARD zbsStatus AssignEntry(std::uint8_t key, zCalcScriptValue& target, std::uint16_t* tag,
                                      std::uint16_t slot) const;
  // Stores into the variable: whole for slot 0, else slot 1 of the value
  // into that slot; nothing when there is no such variable; 3 when a slot
  // cannot be copied.
  ZBS_NODISCARD zbsStatus SetEntry(std::uint8_t key, const zCalcScriptValue& value, std::uint16_t slot);
  bool HasEntry(std::uint8_t key) const { return FindEntry(key) != nullptr; }
  zCalcFrameVariable* FindEntry(std::uint8_t key) const;
  // Appends a variable (a value of `slots` empty slots); 6 for 0 slots, 3
  // out of memory.
  ZBS_NODISCARD zbsStatus AddEntry(std::uint8_t key, std::uint16_t slots, std::uint16_t tag, zCalcFrameVariable** made);
  std::uint16_t GetEntryCount() const { return static_cast<std::uint16_t>(m_variables.size()); }
  const zCalcFrameVariable* GetEntryAt(std::uint16_t i) const {
    return i < m_variables.size() ? m_variables[i].get() : nullptr;
  }

  // --- positional values
  // Empties slot 1 of the target, then makes it share the position's value
  // when there is one.
  void GetPositional(std::uint16_t position, zCalcScriptValue& target) const;
  // Stores a value holding anything into the position, or empties the
  // position for a value holding nothing; null beyond the count, else the
  // position's value (null when it is empty now).
  zCalcScriptValue* SetPositional(std::uint16_t position, const zCalcScriptValue& value);
  bool IsPositionValid(std::uint16_t position) const { return position < m_positions.size(); }
  std::uint16_t GetPositionalCount() const { return static_cast<std::uint16_t>(m_positions.size()); }
  // The slot count of position 0 (0 when absent or empty).
  std::uint16_t GetResultCount() const;
  // Moves position 0's value to the position (non-zero, below the count),
  // leaving position 0 empty; always clears the result flag.
  void TakeResult(std::uint16_t position);
  // Makes `count` empty positions in place of the old ones; 3 out of memory.
  ZBS_NODISCARD zbsStatus SetPositionalCount(std::uint16_t count);

  // --- copy path and header words
  ztfCopyPath* GetCopyPath() const { return m_copyPath.get(); }
  void SetCopyPath(std::unique_ptr<ztfCopyPath> path) { m_copyPath = std::move(path); }
  std::uint16_t GetFirstWord() const { return m_firstWord; }
  std::uint16_t GetSecondWord() const { return m_secondWord; }
  std::uint16_t GetResultFlag() const { return m_resultFlag; }
  void SetResultFlag(std::uint16_t flag) { m_resultFlag = flag; }

  // --- saved state
  void WriteState(zbsStatus* status, zbsStream* stream) const;
  void ReadState(zbsStatus* status, zbsStream* stream);

 protected:
  // Releases variables, positions, copy path and header words.
  void ReleaseState();

 private:
  std::unique_ptr<ztfCopyPath> m_copyPath;
  std::vector<std::unique_ptr<zCalcFrameVariable>> m_variables;
  std::vector<std::unique_ptr<zCalcScriptValue>> m_positions;
  std::uint16_t m_firstWord = 0;
  std::uint16_t m_resultFlag = 0;
  std::uint16_t m_secondWord = 0;
};

// ---------------------------------------------------------------------------
// How a frame's code block is found again.
struct zCalcFrameDescriptor {
  std::int32_t kind = 0;  // 1 block by index, 2 by names in the second lookup mode, 3 by names
  std::int32_t index = -1;
  zbsString first;
  zbsString second;
  std::uint16_t word = 0;

  void SetByIndex(std::int32_t blockIndex);
  void SetByNames(std::int32_t namesKind, const zbsString& firstName, const zbsString& secondName);
  void Get(std::int32_t* outKind, zbsString* firstName, zbsString* secondName) const;
  void Clear();
  std::uint16_t GetWord() const { return word; }
};

// Where the code blocks of a form's routines come from (the evaluation
// contexts' compiled block store implements it).
class zCalcRoutineSource {
 public:
  // The form set whose forms the code works on.
  virtual ztfFormSetBase* GetRoutineFormSet() = 0;
  // The named entry of block `index`, kept by the source (not owned by the
  // caller); null with a status when there is none.
  virtual const zfdNamedEntryItem* OpenBlockByIndex(zbsStatus* status, std::int32_t index) = 0;
  // The named entry of the routine with the two names (second lookup mode
  // for descriptor kind 2); the caller owns it. Null with a status.
  virtual std::unique_ptr<zfdNamedEntryItem> OpenBlockByNames(zbsStatus* status, bool secondMode,
                                                              const zbsString& first, const zbsString& second) = 0;

 protected:
  ~zCalcRoutineSource() = default;
};

// zCalcEntry2606: a frame whose code block is named by its descriptor.
class zCalcEntry2606 : public zCalcEntry2500 {
 public:
  static constexpr std::uint16_t kClassId = 2606;
  std::uint16_t GetTypeId() const override { return kClassId; }

  void SetRoutineSource(zCalcRoutineSource* source) { m_source = source; }
  zCalcRoutineSource* GetRoutineSource() const { return m_source; }
  void SetDescriptor(const zCalcFrameDescriptor& descriptor) { m_descriptor = descriptor; }
  const zCalcFrameDescriptor& GetDescriptor() const { return m_descriptor; }

  // Opens the code block through the routine source and builds a field
  // reference from sub-record n, read as a kind-7 body with an evaluator
  // bound to the source's form set and this frame. Null on any failure
  // (the status tells why; 118 without a routine source).
  std::unique_ptr<ztfFieldReference> ResolveFieldReference(zbsStatus* status, std::uint16_t subRecord) override;
  // "Review #" and the block index plus 1 for kind 1; the two names with a
  // blank between them for kinds 2 and 3; empty otherwise.
  void Describe(zbsString& text) override;

 private:
  zCalcRoutineSource* m_source = nullptr;
  zCalcFrameDescriptor m_descriptor;
};

// zCalcEntry2608: a frame entered by block index.
class zCalcEntry2608 : public zCalcEntry2606 {
 public:
  static constexpr std::uint16_t kClassId = 2608;
  std::uint16_t GetTypeId() const override { return kClassId; }
  // Takes the two 16-bit words of the record's sub-record 0 (0 and 0 when
  // it has none, or it is shorter than four bytes), then Reset with the
  // record, the arguments and no copy path.
  virtual void Enter(zbsStatus* status, const zfdNamedEntryItem& record, const zCalcFieldList* arguments);
  std::uint16_t GetFirstValue() const { return m_values[0]; }
  std::uint16_t GetSecondValue() const { return m_values[1]; }

 private:
  std::uint16_t m_values[2] = {0, 0};
};

// zCalcEntry2607: a frame entered from a diagnostic routine record.
class zCalcEntry2607 : public zCalcEntry2606 {
 public:
  static constexpr std::uint16_t kClassId = 2607;
  zCalcEntry2607();
  ~zCalcEntry2607() override;
  std::uint16_t GetTypeId() const override { return kClassId; }
  // Takes the record's five parts and its numbers A and B, then Reset with
  // the record, the arguments and no copy path.
  virtual void Enter(zbsStatus* status, zfdDiagRoutineEntry& record, const zCalcFieldList* arguments);
  std::uint16_t GetFirstValue() const { return m_values[0]; }
  std::uint16_t GetSecondValue() const { return m_values[1]; }
  zfdOptionalTermTable* GetTermTable() const { return m_termTable.get(); }
  zfdTermKind7Body* GetPath() const { return m_path.get(); }
  zfdTwoTextTableItem* GetTwoTextTable() const { return m_twoText.get(); }
  zfdTermPair* GetTermPair() const { return m_termPair.get(); }
  zfdTextPairSet* GetTextPairSet() const { return m_textSet.get(); }

 private:
  std::unique_ptr<zfdOptionalTermTable> m_termTable;
  std::unique_ptr<zfdTermKind7Body> m_path;
  std::unique_ptr<zfdTwoTextTableItem> m_twoText;
  std::unique_ptr<zfdTermPair> m_termPair;
  std::unique_ptr<zfdTextPairSet> m_textSet;
  std::uint16_t m_values[2] = {0, 0};
};
