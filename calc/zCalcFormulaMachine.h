// The formula machine: runs the byte-coded formulas of form definitions on a
// process-wide value stack, with typed local variables and array variables.
// Opcodes 96 and above (and 0, 55, 76-80) are built-in operations handed to
// ExecuteBuiltin.
//
// A formula block starts with a header (numbers little-endian):
//   u16 first instruction position, u16 code length, u16 L locals,
//   u16 A arrays, byte result flag, u16 P parameters, L type codes,
//   A x {u16 local number, u16 row count}, P type codes; then the code.
// Each instruction is an opcode byte and an operand whose length depends on
// the opcode (OperandLength). Jump operands are absolute block positions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/status.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "formlib/zfdValueCell.h"

class zfdFormDef;
class ztfForm;

namespace zcalc {
inline constexpr std::uint16_t kStackCells = 300;
inline constexpr std::uint8_t kEndOpcode = 57;
// Function blocks nested deeper than this stop the run (status 2).
inline constexpr int kMaxCallDepth = 64;
// What one formula run may do, its function blocks included: no formula of
// a sound library comes near these; a run that goes beyond one stops with
// kFormulaBeyondBounds (a library fault).
inline constexpr std::uint32_t kMaxInstructions = 5'000'000;
inline constexpr std::uint64_t kMaxTextBytes = 16u << 20;  // texts the run makes, all told
inline constexpr std::uint32_t kMaxVariableSlots = 1u << 18;  // locals and array rows of one block
}  // namespace zcalc

// A formula block's bytes with its header read and an instruction cursor.
class zCalcFormulaReader {
 public:
  virtual ~zCalcFormulaReader() = default;

  // Makes the bytes available and reads the header: 120 when the header or
  // the code does not fit the block.
  ZBS_NODISCARD zbsStatus Open();
  void Close();

  std::uint16_t GetLocalCount() const { return m_locals; }
  std::uint16_t GetArrayCount() const { return m_arrays; }
  std::uint16_t GetParameterCount() const { return m_params; }
  std::uint8_t GetResultFlag() const { return m_resultFlag; }
  std::uint8_t GetLocalType(std::uint16_t local) const;
  // The array's local-variable number and row count; false past the list.
  bool GetArray(std::uint16_t index, std::uint16_t* local, std::uint16_t* rows) const;
  std::uint8_t GetParameterType(std::uint16_t param) const;

  std::uint16_t GetPosition() const { return m_position; }
  void SetPosition(std::uint16_t position) { m_position = position; }
  // The next opcode and its operand; at or past the code's end opcode 57.
  // 120 when the operand runs past the end of the code.
  ZBS_NODISCARD zbsStatus Fetch(std::uint8_t* opcode, const std::uint8_t** operand, std::uint32_t* operandLength);
  // The operand length of an opcode; `available` bytes follow the opcode.
  // Answers false when a counted operand does not fit. A reader of code
  // whose built-ins take other operands says so here.
  virtual bool OperandLength(std::uint8_t opcode, const std::uint8_t* operand, std::uint32_t available,
                             std::uint32_t* length) const;

  // Name i of the run's form-name table with its attribute; false when
  // there is none.
  virtual bool GetFormName(std::uint16_t, zbsId8*, std::uint16_t*) const { return false; }
  // The form definition whose block this is; null for blocks in memory.
  virtual zfdFormDef* GetDefinition() const { return nullptr; }

  // The value a function block delivers.
  void SetResult(zfdValueCell* value);
  zfdValueCell* TakeResult();

 protected:
  // The block's bytes (valid between Open and Close).
  ZBS_NODISCARD virtual zbsStatus OpenBytes(const std::uint8_t** data, std::uint32_t* size) = 0;
  virtual void CloseBytes() = 0;

 private:
  const std::uint8_t* m_data = nullptr;
  std::uint32_t m_size = 0;
  std::uint32_t m_codeEnd = 0;
  std::uint16_t m_first = 0;
  std::uint16_t m_locals = 0;
  std::uint16_t m_arrays = 0;
  std::uint16_t m_params = 0;
  std::uint8_t m_resultFlag = 0;
  std::uint32_t m_headerSize = 0;
  std::uint16_t m_position = 0;
  zfdValueCell* m_result = nullptr;
};

// A reader over bytes held in memory.
class zCalcFormulaBytes : public zCalcFormulaReader {
 public:
  explicit zCalcFormulaBytes(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  ~zCalcFormulaBytes() override;

 protected:
  ZBS_NODISCARD zbsStatus OpenBytes(const std::uint8_t** data, std::uint32_t* size) override;
  void CloseBytes() override {}

 private:
  std::vector<std::uint8_t> m_bytes;
};

// One level of a form path: an eight-character form name and a copy number
// (0: none).
struct zCalcPathElement {
  char name[8];
  std::uint16_t copy;
};

// One cell of the value stack.
struct zCalcVMValue {
  std::uint16_t own = 0;
  std::uint16_t kind = 0;  // 0 value, 1 integer, 2 row value, 3 list, 4 form name, 5 path, 6/7 field
  std::uint32_t payload = 0;
  zfdValueCell** list = nullptr;
  std::uint16_t nameIndex = 0;
  std::uint16_t pathLength = 0;
  std::uint16_t pathHead = 0;
  zCalcPathElement* path = nullptr;  // kind 5: pathLength elements
  zfdValueCell* value = nullptr;  // kinds 0 and 2: the value cell (null: missing)
};

// A variable: set flag, row-number flag and a value of the declared type.
struct zCalcVariableSlot {
  std::uint16_t set = 0;
  std::uint16_t rowNumber = 0;
  zfdValueCell value;
};

class zCalcFormulaMachineBase {
 public:
  // 3 when the stack cells cannot be had.
  explicit zCalcFormulaMachineBase(zbsStatus* status);
  virtual ~zCalcFormulaMachineBase();
  zCalcFormulaMachineBase(const zCalcFormulaMachineBase&) = delete;
  zCalcFormulaMachineBase& operator=(const zCalcFormulaMachineBase&) = delete;

  virtual void SetPosition(zCalcFormulaReader* reader, zCalcVariableSlot* params);
  ZBS_NODISCARD virtual zbsStatus ExecuteBuiltin(std::uint8_t opcode, const std::uint8_t* operand);
  // Drops the top cell, releasing what an owning cell holds.
  virtual void PopValue();
  virtual bool IsFatalStatus(zbsStatus status) const;

  // Runs the current reader's code to its end.
  ZBS_NODISCARD zbsStatus RunFormula();
  // Whether the opcode jumps to its operand position (opcodes 1-5; the
  // switches 34 and 35 carry positions too but are no jumps).
  virtual bool IsJumpOpcode(std::uint8_t opcode) const { return opcode >= 1 && opcode <= 5; }
  // Ends runs after that many instructions with kFormulaBeyondBounds (0:
  // zcalc::kMaxInstructions, as in the calculation engine; tools that run
  // untrusted blocks set a lower one).
  static void SetInstructionLimit(std::uint32_t limit);

  // The stack: -1 when empty.
  static int GetTop();
  static const zCalcVMValue* GetCell(int index);
  ZBS_NODISCARD zbsStatus PushValue(zfdValueCell* value, std::uint16_t own, std::uint16_t kind = 0);
  ZBS_NODISCARD zbsStatus PushInteger(std::uint16_t value);
  // Pushes an owned list of values (kind 3); the cells are taken over.
  ZBS_NODISCARD zbsStatus PushList(zfdValueCell** list, std::uint16_t count);
  // Pushes an owned form path (kind 5); the elements are taken over.
  ZBS_NODISCARD zbsStatus PushPath(zCalcPathElement* path, std::uint16_t length, std::uint16_t head);
  // Pushes a cell of the given kind and payload that owns nothing.
  ZBS_NODISCARD zbsStatus PushPlain(std::uint16_t kind, std::uint32_t payload);
  zCalcFormulaReader* GetReader() const { return m_reader; }
  // Releases whatever a cell taken off the stack owns (a value, a list or a
  // path) and empties it.
  static void ReleaseCell(zCalcVMValue* cell);

 protected:
  // Takes the top cell out (the caller releases it); false when empty.
  bool TakeTop(zCalcVMValue* cell);

  // Parameter slot of the current function block; null outside it.
  zCalcVariableSlot* ParamSlot(std::uint16_t param) const;

  zCalcFormulaReader* m_reader = nullptr;
  zCalcVariableSlot* m_params = nullptr;

 private:
  struct Frame;
  ZBS_NODISCARD zbsStatus Execute(Frame& frame, std::uint8_t opcode, const std::uint8_t* operand, std::uint32_t length);
  void EmptyStack();
};

class zCalcFormulaMachine : public zCalcFormulaMachineBase {
 public:
  explicit zCalcFormulaMachine(zbsStatus* status);
  ~zCalcFormulaMachine() override;

  // Prepares a top-level run.
  void Start(zCalcFormulaReader* reader, std::uint32_t value, std::uint16_t poll);
  void Reset(zCalcFormulaReader* reader, zCalcVariableSlot* params);
  ZBS_NODISCARD zbsStatus ExecuteBuiltin(std::uint8_t opcode, const std::uint8_t* operand) override;

  zCalcFormulaReader* GetRunReader() const { return m_runReader; }
  std::uint16_t GetPollFlag() const { return m_poll; }
  std::uint16_t GetBuiltinCounter() const { return m_builtins; }

  static zCalcFormulaMachine* GetInstance();
  // The process-wide machine, made on first use.
  static zCalcFormulaMachine* Shared();

 private:
  ZBS_NODISCARD zbsStatus Builtin(std::uint8_t opcode, const std::uint8_t* operand);
  ZBS_NODISCARD zbsStatus CallFunction(std::uint16_t function);
  ZBS_NODISCARD zbsStatus StoreField(std::uint8_t opcode);
  // Pops a row operand: an integer as it is, else a value's mantissa; a row
  // number of the table's own numbering is renumbered from its first row.
  ZBS_NODISCARD zbsStatus PopRow(std::uint16_t field, std::int32_t* row, bool* missing);
  // Pops the last row of a range, then its first; *missing when either is.
  ZBS_NODISCARD zbsStatus PopRowRange(std::uint16_t field, std::int32_t* first, std::int32_t* last, bool* missing);
  // Pushes the sum of the field over the form's rows first to last.
  ZBS_NODISCARD zbsStatus PushRowSum(ztfForm* form, std::uint16_t field, std::int32_t first, std::int32_t last);

  zCalcFormulaReader* m_runReader = nullptr;
  std::uint32_t m_callerValue = 0;
  std::uint16_t m_builtins = 0;
  std::uint16_t m_poll = 0;
};
