/*
 * Runs compiled formulas on a stack machine. A reader opens a byte block, checks its header and
 * hands out one instruction at a time; RunFormula sets up the block's variables in a Frame, then
 * fetches and carries out instructions until the end opcode or a fatal status. Execute does the
 * general operations through the value library, while a set of opcodes goes to ExecuteBuiltin,
 * which a derived machine can fill in. The value stack and the run limits are plain process-wide
 * variables shared by all machines and nested runs, so runs must not overlap on different threads.
 * Each stack cell notes whether it owns its value or borrows it from a variable.
 */
#include "calc/zCalcFormulaMachine.h"

#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <span>

#include "calc/valuelib.h"
#include "calc/zCalcQueue.h"
#include "formlib/status.h"
#include "formlib/zfdFormulaOps.h"
#include "foundation/alloc.h"
#include "foundation/zbsDate.h"
#include "foundation/zbsDecimal.h"
#include "foundation/zbsString.h"

namespace {

// The low byte comes first: the bytes 34 12 (hex) give 0x1234. Reading byte by byte also works at
// odd addresses, which the parameter count at offset 9 needs.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// The process-wide value stack, shared by every machine and nested run.
std::array<zCalcVMValue*, zcalc::kStackCells> s_stack{};
// Index of the top cell, -1 for an empty stack. Cells above it stay allocated and are used again
// by later pushes.
int s_top = -1;
// Number of living machines: the first one allocates the stack cells and the last one deletes
// them.
int s_machines = 0;

zCalcFormulaMachine* s_machine = nullptr;
std::uint32_t s_instructionLimit = zcalc::kMaxInstructions;
// The outermost run and the blocks it calls share one account.
int s_runDepth = 0;
std::uint32_t s_executed = 0;
std::uint64_t s_textBytes = 0;

// Counts the text a run made; false once the run made more than it may.
bool CountText(const zfdValueCell* value) {
  // A missing value or one without text costs nothing. Bytes are not given back when a value is
  // freed, so the limit is on the text made during a run, not on the text held at one time.
  if (value == nullptr || !value->HasText()) return true;
  const char* text = nullptr;
  value->GetTextPointer(&text);
  if (text != nullptr) s_textBytes += std::strlen(text);
  return s_textBytes <= zcalc::kMaxTextBytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reader

zbsStatus zCalcFormulaReader::Open() {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  zbsStatus status = OpenBytes(&data, &size);
  if (status != 0) return status;
  // The fixed part of the header takes 11 bytes: four 16-bit numbers, the result flag in one byte
  // and the 16-bit parameter count.
  if (data == nullptr || size < 11) {
    CloseBytes();
    return zbs::kCorrupt;
  }
  m_first = Le16(data);
  const std::uint16_t codeLength = Le16(data + 2);
  m_locals = Le16(data + 4);
  m_arrays = Le16(data + 6);
  m_resultFlag = data[8];
  m_params = Le16(data + 9);
  // Behind the fixed part come one type byte per local, four bytes per array and one type byte per
  // parameter, then the code. With 2 locals, 1 array and 3 parameters the code starts at 11 + 2 +
  // 4 + 3 = 20, and with 30 bytes of code it ends at 50.
  m_headerSize = 11u + m_locals + 4u * m_arrays + m_params;
  m_codeEnd = m_headerSize + codeLength;
  // The accessors below read the tables without looking at the size again, so a block too short
  // for its own counts has to be refused here.
  if (m_headerSize > size || m_codeEnd > size) {
    CloseBytes();
    return zbs::kCorrupt;
  }
  m_data = data;
  m_size = size;
  // The start position is not checked here; Fetch treats it like any jump target.
  m_position = m_first;
  return 0;
}

// The result is freed along with the data, so whoever wants to keep it calls TakeResult first, as
// RunFormula does. A second call does nothing more.
void zCalcFormulaReader::Close() {
  if (m_data != nullptr) CloseBytes();
  m_data = nullptr;
  m_size = 0;
  FreeValue(m_result);
  m_result = nullptr;
}

// A number outside the table gives type 0, not an error; GetParameterType does the same.
std::uint8_t zCalcFormulaReader::GetLocalType(std::uint16_t local) const {
  return m_data != nullptr && local < m_locals ? m_data[11 + local] : 0;
}

bool zCalcFormulaReader::GetArray(std::uint16_t index, std::uint16_t* local, std::uint16_t* rows) const {
  if (m_data == nullptr || index >= m_arrays) return false;
  // The array entries follow the local type bytes: with 2 locals, entry 1 starts at 11 + 2 + 4 =
  // 17, its first two bytes naming the local and the next two its rows.
  const std::uint8_t* entry = m_data + 11 + m_locals + 4u * index;
  *local = Le16(entry);
  *rows = Le16(entry + 2);
  return true;
}

std::uint8_t zCalcFormulaReader::GetParameterType(std::uint16_t param) const {
  return m_data != nullptr && param < m_params ? m_data[11 + m_locals + 4u * m_arrays + param] : 0;
}

bool zCalcFormulaReader::OperandLength(std::uint8_t opcode, const std::uint8_t* operand, std::uint32_t available,
                                       std::uint32_t* length) const {
  return zfdop::OperandLength(opcode, operand, available, length);
}

zbsStatus zCalcFormulaReader::Fetch(std::uint8_t* opcode, const std::uint8_t** operand, std::uint32_t* operandLength) {
  *operand = nullptr;
  *operandLength = 0;
  // Running or jumping past the code is a normal end with status 0, so a block needs no end
  // instruction.
  if (m_data == nullptr || m_position >= m_codeEnd) {
    *opcode = zcalc::kEndOpcode;
    return 0;
  }
  if (m_position < m_headerSize) {  // a jump into the header
    *opcode = zcalc::kEndOpcode;
    return zbs::kCorrupt;
  }
  *opcode = m_data[m_position];
  const std::uint8_t* rest = m_data + m_position + 1;
  // The opcode byte itself is already taken off, so this is what is left for the operand up to the
  // end of the code.
  const std::uint32_t available = m_codeEnd - m_position - 1;
  std::uint32_t length = 0;
  if (!OperandLength(*opcode, rest, available, &length)) {
    *opcode = zcalc::kEndOpcode;
    return zbs::kCorrupt;
  }
  *operand = rest;
  *operandLength = length;
  // The position moves on before the instruction is carried out, so that a jump can simply
  // overwrite it. The operand points into the block and holds until Close.
  m_position = static_cast<std::uint16_t>(m_position + 1 + length);
  return 0;
}

// Takes over the value and frees the one set before, so the last result wins. The value already
// held must not be passed in again.
void zCalcFormulaReader::SetResult(zfdValueCell* value) {
  FreeValue(m_result);
  m_result = value;
}

// The caller owns what it gets and frees it with FreeValue; null means no result.
zfdValueCell* zCalcFormulaReader::TakeResult() {
  zfdValueCell* result = m_result;
  m_result = nullptr;
  return result;
}

// Closing here, while m_bytes still exists, matters because the data pointer of the reader points
// into it.
zCalcFormulaBytes::~zCalcFormulaBytes() { Close(); }

zbsStatus zCalcFormulaBytes::OpenBytes(const std::uint8_t** data, std::uint32_t* size) {
  // An empty block is reported as no data, while Open calls a block that is merely too short
  // corrupt.
  if (m_bytes.empty()) return zfd::kNoData;
  *data = m_bytes.data();
  *size = static_cast<std::uint32_t>(m_bytes.size());
  return 0;
}

// ---------------------------------------------------------------------------
// Machine base

// The variables of one run: L local slots, and per array variable its rows
// (indexed by local-variable number; scalar variables have none).
struct zCalcFormulaMachineBase::Frame {
  std::vector<zCalcVariableSlot> locals;
  std::vector<std::vector<zCalcVariableSlot>> arrays;

  // The slots do not free their text by themselves, so each one is released here, on whatever path
  // the run ends.
  ~Frame() {
    for (zCalcVariableSlot& slot : locals) slot.value.Release();
    for (auto& rows : arrays) {
      for (zCalcVariableSlot& slot : rows) slot.value.Release();
    }
  }
  // The low 16 bits name the variable and the high 16 bits the row, counted from 1; row 0 is the
  // scalar slot. 0x00030002 is variable 2, row 3, found at arrays[2][2]. Null for anything outside
  // the frame.
  zCalcVariableSlot* Slot(std::uint32_t reference) {
    const std::uint16_t variable = static_cast<std::uint16_t>(reference & 0xFFFF);
    const std::uint16_t row = static_cast<std::uint16_t>(reference >> 16);
    if (row == 0) return variable < locals.size() ? &locals[variable] : nullptr;
    if (variable >= arrays.size() || row > arrays[variable].size()) return nullptr;
    return &arrays[variable][row - 1u];
  }
};

zCalcFormulaMachineBase::zCalcFormulaMachineBase(zbsStatus* status) {
  // Later machines find the cells in place and leave the status as it is.
  if (s_machines++ != 0) return;  // the cells are shared by every machine
  for (zCalcVMValue*& cell : s_stack) {
    cell = zbs::New<zCalcVMValue>(nullptr).release();
    if (cell == nullptr) {
      // An error the caller brought along is kept. Cells that were not made stay null, which
      // PushValue tests before it uses one.
      if (*status == 0) *status = zbs::kNoMemory;
      return;
    }
  }
}

zCalcFormulaMachineBase::~zCalcFormulaMachineBase() {
  if (--s_machines != 0) return;
  // The cells' contents are released first, since deleting a cell here does not free a value, list
  // or path it owns.
  EmptyStack();
  for (zCalcVMValue*& cell : s_stack) {
    delete cell;
    cell = nullptr;
  }
}

int zCalcFormulaMachineBase::GetTop() { return s_top; }

// Zero brings back the default limit. The value is read at each instruction and holds for all
// machines, so a change also reaches a run in progress.
void zCalcFormulaMachineBase::SetInstructionLimit(std::uint32_t limit) {
  s_instructionLimit = limit != 0 ? limit : zcalc::kMaxInstructions;
}

const zCalcVMValue* zCalcFormulaMachineBase::GetCell(int index) {
  return index >= 0 && index <= s_top ? s_stack[static_cast<std::size_t>(index)] : nullptr;
}

// Neither pointer is owned, so both must outlive the run. The parameter array needs as many slots
// as the reader's header declares, because ParamSlot checks against that count alone.
void zCalcFormulaMachineBase::SetPosition(zCalcFormulaReader* reader, zCalcVariableSlot* params) {
  m_reader = reader;
  m_params = params;
}

// The base machine has no builtins. The status it gives is not fatal, so a run passes over such an
// instruction, with nothing pushed or popped.
zbsStatus zCalcFormulaMachineBase::ExecuteBuiltin(std::uint8_t, const std::uint8_t*) { return zcalc::kNoBuiltin; }

// These statuses end a run. Others, such as kRange for a row that does not exist, are dropped by
// RunFormula, which goes on with the next instruction.
bool zCalcFormulaMachineBase::IsFatalStatus(zbsStatus status) const {
  return status == zbs::kCapacity || status == zbs::kNoMemory || status == zbs::kNotFound ||
         status == zcalc::kFatalInstruction || status == zcalc::kFormulaBeyondBounds;
}

// With own set, the value belongs to this method from the call on: it ends up in the cell or is
// freed on failure, so the caller must not free it. A borrowed value stays with its owner and must
// outlive the cell. Kinds 0 to 2 hold a value, an integer and a row number.
zbsStatus zCalcFormulaMachineBase::PushValue(zfdValueCell* value, std::uint16_t own, std::uint16_t kind) {
  // A borrowed value was counted when it was made, so only owned ones are counted here.
  if (own != 0 && !CountText(value)) {
    FreeValue(value);
    return zcalc::kFormulaBeyondBounds;
  }
  if (s_top + 1 >= static_cast<int>(zcalc::kStackCells) || s_stack[static_cast<std::size_t>(s_top + 1)] == nullptr) {
    if (own != 0) FreeValue(value);
    return zbs::kCapacity;
  }
  zCalcVMValue* cell = s_stack[static_cast<std::size_t>(++s_top)];
  *cell = zCalcVMValue();
  cell->own = value != nullptr ? own : 0;
  cell->kind = kind;
  cell->value = value;
  return 0;
}

// The number sits in the payload and no value cell is allocated; one is made only when an
// operation pops it as a value.
zbsStatus zCalcFormulaMachineBase::PushInteger(std::uint16_t value) {
  zbsStatus status = PushValue(nullptr, 0, 1);
  if (status == 0) s_stack[static_cast<std::size_t>(s_top)]->payload = value;
  return status;
}

// The cell's ownership moves to the caller, who has to release it or pass it on. The stack's copy
// is blanked so that nothing is freed twice. False on an empty stack, with the output left alone.
bool zCalcFormulaMachineBase::TakeTop(zCalcVMValue* cell) {
  if (s_top < 0) return false;
  *cell = *s_stack[static_cast<std::size_t>(s_top)];
  *s_stack[static_cast<std::size_t>(s_top--)] = zCalcVMValue();
  return true;
}

void zCalcFormulaMachineBase::ReleaseCell(zCalcVMValue* cell) {
  if (cell->own == 0) return;
  if (cell->kind <= 2) {
    FreeValue(cell->value);
  } else if (cell->kind == 3 && cell->list != nullptr) {
    // For a list the low 16 bits of the payload are the number of entries, each owned by the list
    // along with the array itself.
    for (std::uint32_t i = 0; i < (cell->payload & 0xFFFF); ++i) FreeValue(cell->list[i]);
    delete[] cell->list;
  } else if (cell->kind == 5) {
    delete[] cell->path;
  }
  *cell = zCalcVMValue();
}

// The cell has a payload but no value; references to variables travel this way.
zbsStatus zCalcFormulaMachineBase::PushPlain(std::uint16_t kind, std::uint32_t payload) {
  zbsStatus status = PushValue(nullptr, 0, kind);
  if (status == 0) s_stack[static_cast<std::size_t>(s_top)]->payload = payload;
  return status;
}

// The array, made with new[], and its values belong to this method from the call on, and a full
// stack frees them all. An empty list may come as null with count 0.
zbsStatus zCalcFormulaMachineBase::PushList(zfdValueCell** list, std::uint16_t count) {
  if (s_top + 1 >= static_cast<int>(zcalc::kStackCells)) {
    for (std::uint16_t i = 0; i < count; ++i) FreeValue(list[i]);
    delete[] list;
    return zbs::kCapacity;
  }
  zCalcVMValue* cell = s_stack[static_cast<std::size_t>(++s_top)];
  *cell = zCalcVMValue();
  cell->own = 1;
  cell->kind = 3;
  cell->payload = count;
  cell->list = list;
  return 0;
}

// The path array is taken over as in PushList, so it has to come from new[] and is deleted when
// the stack is full.
zbsStatus zCalcFormulaMachineBase::PushPath(zCalcPathElement* path, std::uint16_t length, std::uint16_t head) {
  if (s_top + 1 >= static_cast<int>(zcalc::kStackCells)) {
    delete[] path;
    return zbs::kCapacity;
  }
  zCalcVMValue* cell = s_stack[static_cast<std::size_t>(++s_top)];
  *cell = zCalcVMValue();
  cell->own = 1;
  cell->kind = 5;
  cell->pathLength = length;
  cell->pathHead = head;
  cell->path = path;
  return 0;
}

void zCalcFormulaMachineBase::PopValue() {
  zCalcVMValue cell;
  if (TakeTop(&cell)) ReleaseCell(&cell);
}

void zCalcFormulaMachineBase::EmptyStack() {
  while (s_top >= 0) {
    if (s_stack[static_cast<std::size_t>(s_top)]->kind <= 2) {
      zCalcVMValue cell;
      TakeTop(&cell);
      ReleaseCell(&cell);
    } else {
      PopValue();
    }
  }
}

namespace {

// A popped operand: an integer becomes an owned number; the cell releases
// what it owns when it goes, whatever its kind (damaged code may give an
// operation a list or a path where it wants a value).
struct Operand {
  zCalcVMValue cell;
  bool present = false;
  bool integer = false;  // was a kind-1 integer
  Operand() = default;
  // A copy would own the same value and free it a second time.
  Operand(const Operand&) = delete;
  Operand& operator=(const Operand&) = delete;
  ~Operand() { zCalcFormulaMachineBase::ReleaseCell(&cell); }
  // A list or a path reads as a missing value, so damaged code ends up with null here and not with
  // a pointer of the wrong kind.
  const zfdValueCell* Value() const { return cell.kind <= 2 ? cell.value : nullptr; }
  // A missing value, a list and a path are false; otherwise a payload other than 0 is true.
  bool Truth() const {
    if (cell.kind == 1) return cell.payload != 0;
    return cell.kind <= 2 && cell.value != nullptr && cell.value->GetPayload() != 0;
  }
};

}  // namespace

// Runs the block that SetPosition named and leaves the result in the reader. Nested runs are
// allowed: each has its own frame, but they share the stack and the instruction and text counts.
zbsStatus zCalcFormulaMachineBase::RunFormula() {
  if (m_reader == nullptr) return zbs::kBadArgument;
  zbsStatus status = m_reader->Open();
  if (status != 0) return status;
  struct Account {
    Account() {
      // Only the outermost run starts the counts at zero. If a formula has used 100 instructions
      // and calls a block that uses 50, the count stands at 150 when it goes on.
      if (s_runDepth++ == 0) {
        s_executed = 0;
        s_textBytes = 0;
      }
    }
    ~Account() { --s_runDepth; }
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;
  } account;

  // A block whose variables are more than any formula has is a library
  // fault, not memory to take.
  std::uint64_t slots = m_reader->GetLocalCount();
  // Rows count like locals: 3 locals with arrays of 10 and 20 rows make 33 slots. The sum is
  // checked before any of them is allocated.
  for (std::uint16_t a = 0; a < m_reader->GetArrayCount(); ++a) {
    std::uint16_t local = 0;
    std::uint16_t rows = 0;
    if (m_reader->GetArray(a, &local, &rows)) slots += rows;
  }
  if (slots > zcalc::kMaxVariableSlots) {
    m_reader->Close();
    return zcalc::kFormulaBeyondBounds;
  }

  // The run's variables live on the program's stack.
  std::optional<Frame> frame;
  frame.emplace();
  zbs::Try(&status, [&] {
    frame->locals.resize(m_reader->GetLocalCount());
    for (std::uint16_t i = 0; i < m_reader->GetLocalCount(); ++i) {
      frame->locals[i].value.Init(m_reader->GetLocalType(i), 0, 0);
    }
    // The arrays are found by local number, so there are as many entries as locals, and those of
    // scalar variables stay empty.
    if (m_reader->GetArrayCount() != 0) frame->arrays.resize(m_reader->GetLocalCount());
    for (std::uint16_t a = 0; a < m_reader->GetArrayCount(); ++a) {
      std::uint16_t local = 0;
      std::uint16_t rows = 0;
      // An array entry for a local that does not exist is passed over.
      if (!m_reader->GetArray(a, &local, &rows) || local >= frame->arrays.size()) continue;
      frame->arrays[local].resize(rows);
      for (zCalcVariableSlot& slot : frame->arrays[local]) slot.value.Init(m_reader->GetLocalType(local), 0, 0);
    }
  });

  const int entryTop = s_top;
  while (status == 0) {
    // With a limit of 5 the sixth fetch ends the run. This is what stops a formula that jumps back
    // for ever.
    if (++s_executed > s_instructionLimit) {
      status = zcalc::kFormulaBeyondBounds;
      break;
    }
    std::uint8_t opcode = 0;
    const std::uint8_t* operand = nullptr;
    std::uint32_t length = 0;
    status = m_reader->Fetch(&opcode, &operand, &length);
    if (status != 0 || opcode == zcalc::kEndOpcode) break;
    zbsStatus step = 0;
    // These opcodes depend on the calculation engine and go to the derived machine; the rest need
    // nothing but the stack, the frame and the parameters.
    if (opcode == 0 || opcode == 55 || (opcode >= 76 && opcode <= 80) || opcode > zfdop::kParamRef) {
      step = ExecuteBuiltin(opcode, operand);
    } else {
      step = Execute(*frame, opcode, operand, length);
    }
    // A value too large and a field not found are never errors of a formula.
    if (step == zfd::kValueTooLarge || step == zfd::kFieldNotFound || step == 0) continue;
    // Any other status is forgotten here: the instruction had no full effect, and the run goes on
    // behind it.
    if (step == zcalc::kStopped || IsFatalStatus(step)) status = step;
  }
  if (status != 0) {
    // An error empties the whole stack, not just this run's part, so an outer run finds its own
    // operands gone as well.
    EmptyStack();
  } else {
    // Values a damaged formula left behind go, so that later runs keep the
    // whole stack.
    while (s_top > entryTop) PopValue();
  }
  // The frame goes after the stack has been cleared, because cells pushed by kLoadLocal and
  // kLoadArrayRow point into its slots.
  frame.reset();
  // The reader keeps a function block's result for its caller.
  zfdValueCell* result = m_reader->TakeResult();
  // Close would free the result, which is why it is taken out before and put back after. A result
  // set before an error is kept too.
  m_reader->Close();
  m_reader->SetResult(result);
  return status;
}

namespace {

// Translates the opcode into the value library's own code; 0 stands for an opcode that is not of
// this group. TextCode, DateCode and CompareCode work the same way.
int CombineCode(std::uint8_t opcode) {
  switch (opcode) {
    case zfdop::kAdd: return zcalc::kAdd;
    case zfdop::kSubtract: return zcalc::kSubtract;
    case zfdop::kMultiply: return zcalc::kMultiply;
    case zfdop::kDivide: return zcalc::kDivide;
    case zfdop::kIntDivide: return zcalc::kIntDivide;
    case zfdop::kNegate: return zcalc::kNegate;
    case zfdop::kAbs: return zcalc::kAbs;
    case zfdop::kDigit: return zcalc::kDigit;
    case zfdop::kMin: return zcalc::kMin;
    case zfdop::kMax: return zcalc::kMax;
    case zfdop::kRemainder: return zcalc::kRemainder;
    case zfdop::kRatio: return zcalc::kRatio;
    case zfdop::kRound: return zcalc::kRound;
    case zfdop::kFloor: return zcalc::kFloor;
    case zfdop::kCeiling: return zcalc::kCeiling;
    default: return 0;
  }
}

int TextCode(std::uint8_t opcode) {
  switch (opcode) {
    case zfdop::kLength: return zcalc::kLength;
    case zfdop::kFind: return zcalc::kFind;
    case zfdop::kUpper: return zcalc::kUpper;
    case zfdop::kLower: return zcalc::kLower;
    case zfdop::kSubstring: return zcalc::kSubstring;
    case zfdop::kTrimLeft: return zcalc::kTrimLeft;
    case zfdop::kTrimRight: return zcalc::kTrimRight;
    case zfdop::kDelete: return zcalc::kDelete;
    case zfdop::kReplace: return zcalc::kReplace;
    case zfdop::kStripLeading: return zcalc::kStripLeading;
    case zfdop::kStripTrailing: return zcalc::kStripTrailing;
    case zfdop::kSqueeze: return zcalc::kSqueeze;
    case zfdop::kPadLeft: return zcalc::kPadLeft;
    case zfdop::kPadRight: return zcalc::kPadRight;
    default: return 0;
  }
}

int DateCode(std::uint8_t opcode) {
  switch (opcode) {
    case zfdop::kDayOfMonth: return zcalc::kDayOfMonth;
    case zfdop::kMonth: return zcalc::kMonth;
    case zfdop::kYear: return zcalc::kYear;
    case zfdop::kDayOfWeek: return zcalc::kDayOfWeek;
    case zfdop::kDaysInMonth: return zcalc::kDaysInMonth;
    case zfdop::kDaysInYear: return zcalc::kDaysInYear;
    case zfdop::kYearsBetween: return zcalc::kYearsBetween;
    case zfdop::kYearsUntil: return zcalc::kYearsUntil;
    case zfdop::kDateCheck: return 9;
    case zfdop::kToday: return zcalc::kToday;
    case zfdop::kTimeText: return zcalc::kTimeText;
    case zfdop::kAddMonths: return zcalc::kAddMonths;
    case zfdop::kAddYears: return zcalc::kAddYears;
    case zfdop::kMmDdYy: return zcalc::kMmDdYy;
    case zfdop::kDateCode15: return 15;
    case zfdop::kMmDdYyyy: return zcalc::kMmDdYyyy;
    case zfdop::kMonthsBetween: return zcalc::kMonthsBetween;
    case zfdop::kYyyyMmDd: return zcalc::kYyyyMmDd;
    case zfdop::kTimeDigits: return zcalc::kTimeDigits;
    default: return 0;
  }
}

// A value read as a decimal, its mantissa taken (0 when missing).
std::int32_t Mantissa(const zfdValueCell* value) {
  if (value == nullptr) return 0;
  zbsDecimal decimal;
  // A value that does not read as a decimal counts as 0, like a missing one. The scale is not
  // looked at, so operands used as row numbers have to be whole.
  if (value->GetAsDecimal(decimal) != 0) return 0;
  return decimal.GetMantissa();
}

// A switch case: the selector compared with the case value in the
// selector's type; a missing selector is a zero of the case value's type,
// a missing case value the empty text or zero of the selector's type.
bool SwitchMatches(zbsStatus* status, const zfdValueCell* selector, const zfdValueCell* caseValue) {
  // Two missing values match without a comparison, as neither has a type to build the other from.
  if (selector == nullptr && caseValue == nullptr) return true;
  zfdValueCell* made = nullptr;
  bool equal = false;
  if (selector == nullptr) {
    made = NewValue(status, 0, caseValue->GetType());
    if (made != nullptr) equal = CompareValues(status, zcalc::kEqual, made, caseValue) != 0;
  } else if (caseValue == nullptr) {
    made = NewValue(status, 0, selector->GetType());
    if (made != nullptr) equal = CompareValues(status, zcalc::kEqual, selector, made) != 0;
  } else {
    // A case value that cannot be converted to the selector's type is no match; the failed
    // conversion does not reach the caller's status.
    if (ConvertToType(&made, selector->GetType(), caseValue) == 0 && made != nullptr) {
      equal = CompareValues(status, zcalc::kEqual, selector, made) != 0;
    }
  }
  FreeValue(made);
  return equal;
}

// A parameter's value: through its text for the text types, through its
// date for dates, else through its decimal.
ZBS_NODISCARD zbsStatus ConvertThroughKind(const zfdValueCell* value, std::uint8_t type, zfdValueCell* out) {
  zbsStatus status = 0;
  // Whichever way is taken, the output is released and set up with the new type even when reading
  // failed, so the caller can release it in either case. The value itself must not be null.
  if (type == 7 || type == 8 || type == 9 || type == 21) {
    zbsString text;
    status = value->Format(text, 3);
    out->Release();
    out->Init(type, 0, 0);
    if (status == 0) status = out->ParseText(type, text, zfd::kDefaultHeap);
  } else if (type >= 4 && type <= 6) {
    zbsDate date;
    status = value->GetAsDate(date);
    out->Release();
    out->Init(type, 0, 0);
    if (status == 0) status = out->SetFromDate(type, date, zfd::kDefaultHeap);
  } else {
    zbsDecimal decimal;
    status = value->GetAsDecimal(decimal);
    out->Release();
    out->Init(type, 0, 0);
    if (status == 0) status = out->SetFromDecimal(type, decimal, zfd::kDefaultHeap);
  }
  // The new value is built from bare text, date or decimal, which carries no flags, so the
  // estimate mark has to be copied over.
  if ((value->GetFlags() & zfd::kFlagEstimate) != 0) out->AddFlags(zfd::kFlagEstimate);
  return status;
}

int CompareCode(std::uint8_t opcode) {
  switch (opcode) {
    case zfdop::kLess: return zcalc::kLess;
    case zfdop::kGreater: return zcalc::kGreater;
    case zfdop::kEqual: return zcalc::kEqual;
    case zfdop::kNotEqual: return zcalc::kNotEqual;
    // Not less is the same as greater or equal, and not greater the same as less or equal.
    case zfdop::kNotLess: return zcalc::kGreaterEqual;
    case zfdop::kNotGreater: return zcalc::kLessEqual;
    default: return 0;
  }
}

}  // namespace

// Carries out one instruction. Operands were pushed from left to right and so come off in reverse,
// the last one first. Popped operands are released when their case ends, so an error return does
// not put them back.
zbsStatus zCalcFormulaMachineBase::Execute(Frame& frame, std::uint8_t opcode, const std::uint8_t* operand,
                                           std::uint32_t length) {
  // Pops one operand; an integer becomes an owned number cell.
  auto pop = [this](Operand* out) -> zbsStatus {
    if (!TakeTop(&out->cell)) return zbs::kCapacity;  // a formula that pops more than it pushed
    out->present = true;
    if (out->cell.kind == 1) {
      out->integer = true;
      zbsStatus status = 0;
      out->cell.value = NewValue(&status, out->cell.payload & 0xFFFF, 10);
      // The cell now owns the number made for it and becomes kind 0, so the operand frees it at
      // the end; the integer flag remembers what it was.
      out->cell.own = out->cell.value != nullptr ? 1 : 0;
      out->cell.kind = 0;
      return status;
    }
    return 0;
  };
  // Takes over the value: on an error it is freed and nothing is pushed. Status 0 with a null
  // value pushes a missing value.
  auto pushNew = [this](zbsStatus status, zfdValueCell* value) -> zbsStatus {
    if (status != 0) {
      FreeValue(value);
      return status;
    }
    return PushValue(value, 1, 0);
  };
  // Many instructions start their operand with a 16-bit number: a position, a variable or a count.
  // It is 0 for shorter operands, whose cases read the bytes themselves.
  const std::uint16_t n = length >= 2 ? Le16(operand) : 0;
  zbsStatus status = 0;

  switch (opcode) {
    // Positions count from the start of the block, header included. The target is checked by the
    // next Fetch, not here.
    case zfdop::kJump: m_reader->SetPosition(n); return 0;
    case zfdop::kJumpIfTrue:
    case zfdop::kJumpIfFalse: {
      Operand value;
      if ((status = pop(&value)) != 0) return status;
      // One test serves both opcodes: for kJumpIfFalse the right side is false, so a false value
      // makes the two sides equal and the jump is taken.
      if (value.Truth() == (opcode == zfdop::kJumpIfTrue)) m_reader->SetPosition(n);
      return 0;
    }
    case zfdop::kJumpIfTrueKeep:
    case zfdop::kJumpIfFalseKeep: {
      zCalcVMValue top;
      // The cell is taken raw, without pop, so that an integer stays an integer. On a jump it goes
      // back as the result; otherwise it is dropped to make room for the value computed next.
      if (!TakeTop(&top)) return zbs::kCapacity;
      const bool truth =
          top.kind == 1 ? top.payload != 0 : top.kind <= 2 && top.value != nullptr && top.value->GetPayload() != 0;
      if (truth == (opcode == zfdop::kJumpIfTrueKeep)) {
        *s_stack[static_cast<std::size_t>(++s_top)] = top;  // back unchanged
        m_reader->SetPosition(n);
      } else {
        ReleaseCell(&top);
      }
      return 0;
    }
    case zfdop::kAssign: {
      Operand value;
      Operand reference;
      // The reference was pushed before the value, so the value comes off first.
      if ((status = pop(&value)) != 0 || (status = pop(&reference)) != 0) return status;
      // A reference cell owns nothing; its payload names the variable.
      zCalcVariableSlot* slot = frame.Slot(reference.cell.payload);
      if (slot == nullptr) return zbs::kRange;
      slot->rowNumber = 0;
      const std::uint8_t type = slot->value.GetType();
      // Assigning a missing value clears the variable but keeps its type.
      if (value.cell.value == nullptr) {
        slot->value.Release();
        slot->value.Init(type, 0, slot->value.GetFlags());
        slot->set = 0;
        return 0;
      }
      // An integer is stored as the number of its low byte, keeping the
      // slot's flags.
      const std::uint8_t slotFlags = slot->value.GetFlags();
      // An integer of 300 is stored as 300 - 256 = 44.
      if (value.integer) value.cell.value->SetPayload(value.cell.value->GetPayload() & 0xFF);
      zfdValueCell* converted = nullptr;
      // The new content is made apart from the slot, because the value on the stack may be
      // borrowed from this very slot, as when a variable is assigned to itself; releasing first
      // would destroy it.
      status = ConvertToType(&converted, type, value.cell.value);
      if (status == 0 && converted != nullptr) {
        if (value.integer) converted->SetFlags(slotFlags);
        slot->value.Release();
        status = slot->value.InitCopy(*converted);
        // The slot remembers that it got a row number, so that loading it gives a kind 2 cell
        // again.
        slot->rowNumber = value.cell.kind == 2 ? 1 : 0;
        slot->set = status == 0 ? 1 : 0;
      }
      FreeValue(converted);
      return status;
    }
    case zfdop::kUnset: {
      Operand reference;
      if ((status = pop(&reference)) != 0) return status;
      zCalcVariableSlot* slot = frame.Slot(reference.cell.payload);
      if (slot == nullptr) return zbs::kRange;
      // Only the mark goes; the payload stays in the slot, though loads give a missing value from
      // now on.
      slot->set = 0;
      slot->rowNumber = 0;
      return 0;
    }
    case zfdop::kAdd:
    case zfdop::kSubtract:
    case zfdop::kMultiply:
    case zfdop::kDivide:
    case zfdop::kIntDivide:
    case zfdop::kDigit:
    case zfdop::kMin:
    case zfdop::kMax:
    case zfdop::kRemainder:
    case zfdop::kRatio: {
      Operand right;
      Operand left;
      if ((status = pop(&right)) != 0 || (status = pop(&left)) != 0) return status;
      // Missing operands go in as null, and the value library decides what they mean for the
      // operation.
      zfdValueCell* result = CombineValues(&status, CombineCode(opcode), left.Value(), right.Value());
      return pushNew(status, result);
    }
    case zfdop::kNegate:
    case zfdop::kAbs:
    case zfdop::kRound:
    case zfdop::kFloor:
    case zfdop::kCeiling: {
      Operand value;
      if ((status = pop(&value)) != 0) return status;
      zfdValueCell* result = CombineValues(&status, CombineCode(opcode), value.Value(), nullptr);
      return pushNew(status, result);
    }
    case zfdop::kLess:
    case zfdop::kGreater:
    case zfdop::kEqual:
    case zfdop::kNotEqual:
    case zfdop::kNotLess:
    case zfdop::kNotGreater: {
      Operand right;
      Operand left;
      if ((status = pop(&right)) != 0 || (status = pop(&left)) != 0) return status;
      const std::uint16_t holds = CompareValues(&status, CompareCode(opcode), left.Value(), right.Value());
      return status != 0 ? status : PushInteger(holds);
    }
    case zfdop::kNot: {
      Operand value;
      if ((status = pop(&value)) != 0) return status;
      return PushInteger(value.Truth() ? 0 : 1);
    }
    case zfdop::kIsPresent: {
      Operand value;
      if ((status = pop(&value)) != 0) return status;
      // A list or a path counts as not present, since Value gives null for it.
      return PushInteger(value.Value() != nullptr ? 1 : 0);
    }
    case zfdop::kIncrement:
    case zfdop::kDecrement: {
      if (n >= frame.locals.size()) return zbs::kRange;
      zCalcVariableSlot& slot = frame.locals[n];
      // The payload is counted directly, whether or not the variable is set: a fresh one holds 0
      // and becomes 1. Counting 0 down wraps to 0xFFFFFFFF.
      const std::uint32_t payload = slot.value.GetPayload();
      slot.value.SetPayload(opcode == zfdop::kIncrement ? payload + 1 : payload - 1);
      slot.set = 1;
      return 0;
    }
    case zfdop::kPushText: {
      zfdValueCell* text = NewValue(&status, 0, 7);
      if (status == 0) status = text->SetText(7, reinterpret_cast<const char*>(operand), 0, zfd::kDefaultHeap);
      return pushNew(status, text);
    }
    case zfdop::kPushNumber: {
      zfdValueCell* number = NewValue(&status, Le32(operand), 10);
      return pushNew(status, number);
    }
    case zfdop::kPushDecimal: {
      const std::uint16_t scale = Le16(operand + 4);
      // Scale 0 gives type 10, scales 1 to 8 give 13 to 20, and larger ones are held at 20. Scale
      // 2, for one, gives 12 + 2 = 14.
      const std::uint8_t type = scale == 0 ? 10 : static_cast<std::uint8_t>(12 + (scale > 8 ? 8 : scale));
      zfdValueCell* number = NewValue(&status, Le32(operand), type);
      return pushNew(status, number);
    }
    // The operand is a character, so any byte other than the digit '0' is true.
    case zfdop::kPushTruth: return PushInteger(operand[0] != '0' ? 1 : 0);
    case zfdop::kPushRowNumber: {
      zfdValueCell* number = NewValue(&status, operand[0], 10);
      if (status != 0) return status;
      // Kind 2 marks the value as a row number; the mark survives being stored in a variable and
      // loaded again.
      return PushValue(number, 1, 2);
    }
    case zfdop::kLocalRef:
    case zfdop::kParamRef: {
      // A reference is a cell with no value and the variable number as payload. Its upper half is
      // 0, which Frame::Slot reads as the scalar slot.
      status = PushValue(nullptr, 0, 0);
      if (status == 0) s_stack[static_cast<std::size_t>(s_top)]->payload = n;
      return status;
    }
    case zfdop::kLoadLocal: {
      if (n >= frame.locals.size()) return zbs::kRange;
      zCalcVariableSlot& slot = frame.locals[n];
      if (slot.set == 0) return PushValue(nullptr, 0, 0);
      // The value is borrowed, not copied: popping the cell leaves the variable as it is.
      return PushValue(&slot.value, 0, slot.rowNumber != 0 ? 2 : 0);
    }
    case zfdop::kPushMissing: return PushValue(nullptr, 0, 0);
    case zfdop::kSetResult: {
      Operand value;
      if (!TakeTop(&value.cell)) return zbs::kCapacity;
      // An integer result of 0 becomes no result at all, and any other becomes the number 1. The
      // raw TakeTop keeps the kind so that this can be told.
      if (value.cell.kind == 1) {
        m_reader->SetResult(value.cell.payload != 0 ? NewValue(&status, 1, 10) : nullptr);
        return status;
      }
      // A copy is needed because the value may belong to the frame, which is gone before the
      // caller reads the result.
      m_reader->SetResult(value.Value() != nullptr ? CopyValue(value.Value()) : nullptr);
      return 0;
    }
    case zfdop::kInSet: {
      Operand selector;
      if ((status = pop(&selector)) != 0) return status;
      // One flag byte per entry follows the count: 0 for a single value, anything else for a range
      // with two. With the flags 0 and 1, the selector and three more cells come off the stack.
      const std::uint8_t* flags = operand + 2;
      bool matched = false;
      zfdValueCell* converted = nullptr;
      for (std::uint16_t i = 0; i < n && status == 0; ++i) {
        if (flags[i] == 0) {
          Operand entry;
          if ((status = pop(&entry)) != 0) break;
          // After a match the loop goes on popping without comparing, or the leftover entries
          // would be taken for operands of the next instruction.
          if (matched || entry.Value() == nullptr || selector.Value() == nullptr) continue;
          const std::uint8_t type = entry.Value()->GetType();
          // The converted selector is kept as long as entries of the same type follow, and made
          // again when the type changes.
          if (converted == nullptr || converted->GetType() != type) {
            FreeValue(converted);
            converted = nullptr;
            if (ConvertToType(&converted, type, selector.Value()) != 0 || converted == nullptr) continue;
          }
          matched = CompareValues(&status, zcalc::kEqual, converted, entry.Value()) != 0;
        } else {
          Operand upper;
          Operand lower;
          if ((status = pop(&upper)) != 0 || (status = pop(&lower)) != 0) break;
          if (matched || selector.Value() == nullptr) continue;
          // Both ends belong to the range.
          matched = CompareValues(&status, zcalc::kLessEqual, selector.Value(), upper.Value()) != 0 &&
                    CompareValues(&status, zcalc::kGreaterEqual, selector.Value(), lower.Value()) != 0;
        }
      }
      FreeValue(converted);
      if (status != 0) return status;
      return PushInteger(matched ? 1 : 0);
    }
    case zfdop::kConcat: {
      // At least one element is allocated, so that a null pointer can only mean that memory ran
      // out, even for n = 0.
      std::unique_ptr<Operand[]> values = zbs::NewArray<Operand>(nullptr, n == 0 ? 1 : n);
      std::unique_ptr<const zfdValueCell*[]> cells = zbs::NewArray<const zfdValueCell*>(nullptr, n == 0 ? 1 : n);
      if (values == nullptr || cells == nullptr) return zbs::kNoMemory;
      // Filling from the back puts the values into the order they were pushed in, which is the
      // order of the joined text.
      for (std::uint16_t i = n; i-- > 0;) {
        if ((status = pop(&values[i])) != 0) return status;
      }
      for (std::uint16_t i = 0; i < n; ++i) cells[i] = values[i].Value();
      zfdValueCell* result = ConcatenateValues(&status, std::span<const zfdValueCell* const>(cells.get(), n));
      return pushNew(status, result);
    }
    case zfdop::kLength:
    case zfdop::kUpper:
    case zfdop::kLower:
    case zfdop::kTrimLeft:
    case zfdop::kTrimRight: {
      Operand value;
      if ((status = pop(&value)) != 0) return status;
      zfdValueCell* result = ApplyTextFunction(&status, TextCode(opcode), value.Value(), nullptr, nullptr);
      return pushNew(status, result);
    }
    case zfdop::kFind:
    case zfdop::kDelete:
    case zfdop::kStripLeading:
    case zfdop::kStripTrailing:
    case zfdop::kSqueeze: {
      Operand right;
      Operand left;
      if ((status = pop(&right)) != 0 || (status = pop(&left)) != 0) return status;
      zfdValueCell* result = ApplyTextFunction(&status, TextCode(opcode), left.Value(), right.Value(), nullptr);
      return pushNew(status, result);
    }
    case zfdop::kSubstring:
    case zfdop::kPadLeft:
    case zfdop::kPadRight:
    case zfdop::kReplace: {
      Operand third;
      Operand second;
      Operand first;
      if ((status = pop(&third)) != 0 || (status = pop(&second)) != 0 || (status = pop(&first)) != 0) {
        return status;
      }
      zfdValueCell* result = ApplyTextFunction(&status, TextCode(opcode), first.Value(), second.Value(), third.Value());
      return pushNew(status, result);
    }
    case zfdop::kToDate: {
      Operand value;
      if ((status = pop(&value)) != 0) return status;
      zfdValueCell* result = nullptr;
      if (value.Value() != nullptr) status = ConvertToType(&result, zfd::kTypeDate, value.Value());
      // One value is pushed even when the conversion failed, so the stack keeps its depth if the
      // run goes on after the status. A missing value stays missing.
      const zbsStatus pushed = PushValue(result, 1, 0);
      return status != 0 ? status : pushed;
    }
    case zfdop::kAddMonths:
    case zfdop::kAddYears:
    case zfdop::kYearsUntil:
    case zfdop::kYearsBetween:
    case zfdop::kMonthsBetween: {
      Operand right;
      Operand left;
      if ((status = pop(&right)) != 0 || (status = pop(&left)) != 0) return status;
      zfdValueCell* result = ApplyDateFunction(&status, DateCode(opcode), left.Value(), right.Value());
      return pushNew(status, result);
    }
    case zfdop::kToday:
    case zfdop::kTimeText:
    case zfdop::kTimeDigits: {
      zfdValueCell* result = ApplyDateFunction(&status, DateCode(opcode), nullptr, nullptr);
      return pushNew(status, result);
    }
    case zfdop::kDaysInMonth:
    case zfdop::kDaysInYear:
    case zfdop::kDateCheck:
    case zfdop::kDayOfMonth:
    case zfdop::kDayOfWeek:
    case zfdop::kMonth:
    case zfdop::kYear:
    case zfdop::kMmDdYy:
    case zfdop::kDateCode15:
    case zfdop::kMmDdYyyy:
    case zfdop::kYyyyMmDd: {
      Operand value;
      if ((status = pop(&value)) != 0) return status;
      zfdValueCell* result = ApplyDateFunction(&status, DateCode(opcode), value.Value(), nullptr);
      return pushNew(status, result);
    }
    case zfdop::kSwitch:
    case zfdop::kSwitchDefault: {
      Operand selector;
      if ((status = pop(&selector)) != 0) return status;
      // The target positions, two bytes each, come after the count; kSwitchDefault has its default
      // position between them. Case 1 is therefore read at operand + 4 for kSwitch and operand + 6
      // for kSwitchDefault.
      const std::uint8_t* positions = operand + (opcode == zfdop::kSwitchDefault ? 4 : 2);
      int match = -1;
      for (std::uint16_t i = 0; i < n; ++i) {
        Operand caseValue;
        if ((status = pop(&caseValue)) != 0) return status;
        // The remaining case values still have to come off the stack. Case 0 is the one pushed
        // last.
        if (match >= 0) continue;
        if (SwitchMatches(&status, selector.Value(), caseValue.Value())) match = i;
        if (status != 0) return status;
      }
      if (match >= 0) {
        m_reader->SetPosition(Le16(positions + 2 * match));
      } else if (opcode == zfdop::kSwitchDefault) {
        // Without a match and without a default, the run simply goes on with the next instruction.
        m_reader->SetPosition(Le16(operand + 2));
      }
      return 0;
    }
    case zfdop::kArraySum: {
      Operand last;
      Operand first;
      if ((status = pop(&last)) != 0 || (status = pop(&first)) != 0) return status;
      const std::int32_t from = Mantissa(first.Value());
      const std::int32_t to = Mantissa(last.Value());
      // An empty range gives a missing value, not zero, and so does a range in which no row is
      // set.
      if (to < from) return PushValue(nullptr, 0, 0);
      if (n >= frame.arrays.size()) return zbs::kRange;
      std::vector<zCalcVariableSlot>& rows = frame.arrays[n];
      zfdValueCell* sum = nullptr;
      // The range is cut to the rows there are: 0 to 9 on an array of 5 rows adds rows 1 to 5.
      for (std::int32_t row = from < 1 ? 1 : from; row <= to && row <= static_cast<std::int32_t>(rows.size()); ++row) {
        const zCalcVariableSlot& slot = rows[static_cast<std::size_t>(row - 1)];
        if (slot.set == 0) continue;
        // Each addition makes a new value, so the old sum is freed in every round. The sum is null
        // until the first row that is set.
        zfdValueCell* next = CombineValues(&status, zcalc::kAdd, sum, &slot.value);
        FreeValue(sum);
        sum = next;
        if (status != 0) break;
      }
      return pushNew(status, sum);
    }
    case zfdop::kAssignParam: {
      Operand value;
      Operand reference;
      if ((status = pop(&value)) != 0 || (status = pop(&reference)) != 0) return status;
      // The slot lies in the caller's array, so the caller sees the new value after the run.
      zCalcVariableSlot* slot = ParamSlot(reference.cell.payload & 0xFFFF);
      if (slot == nullptr) return zbs::kRange;
      slot->rowNumber = 0;
      const std::uint8_t type = slot->value.GetType();
      const std::uint8_t flags = slot->value.GetFlags();
      if (value.Value() == nullptr) {
        slot->value.Release();
        slot->value.Init(type, 0, flags);
        slot->set = 0;
        return 0;
      }
      zfdValueCell converted;
      converted.Init(type, 0, 0);
      if (value.integer) {
        converted.Release();
        converted.Init(type, value.Value()->GetPayload() & 0xFF, flags);
      } else {
        status = ConvertThroughKind(value.Value(), type, &converted);
      }
      if (status == 0) {
        slot->value.Release();
        // The text now belongs to the slot, which is why only the failing branch releases the
        // converted value.
        slot->value = converted;  // takes over the text slot
        slot->rowNumber = value.cell.kind == 2 ? 1 : 0;
        slot->set = 1;
      } else {
        converted.Release();
      }
      return status;
    }
    case zfdop::kUnsetParam: {
      Operand reference;
      if ((status = pop(&reference)) != 0) return status;
      zCalcVariableSlot* slot = ParamSlot(reference.cell.payload & 0xFFFF);
      if (slot == nullptr) return zbs::kRange;
      slot->set = 0;
      return 0;
    }
    case zfdop::kArrayRowRef: {
      Operand row;
      if ((status = pop(&row)) != 0) return status;
      const std::uint32_t r = static_cast<std::uint16_t>(Mantissa(row.Value()));
      // Row 3 of variable 2 becomes 0x00030002, the form that Frame::Slot takes apart. The row is
      // cut to 16 bits, and a row of 0 names the scalar slot of the variable.
      return PushPlain(0, n | (r << 16));
    }
    case zfdop::kLoadArrayRow: {
      Operand row;
      if ((status = pop(&row)) != 0) return status;
      const std::int32_t r = Mantissa(row.Value());
      // Rows count from 1. Outside the array nothing is pushed, and the status given is not a
      // fatal one.
      if (n >= frame.arrays.size() || r < 1 || r > static_cast<std::int32_t>(frame.arrays[n].size())) {
        return zbs::kRange;
      }
      zCalcVariableSlot& slot = frame.arrays[n][static_cast<std::size_t>(r - 1)];
      if (slot.set == 0) return PushValue(nullptr, 0, 0);
      return PushValue(&slot.value, 0, slot.rowNumber != 0 ? 2 : 0);
    }
    case zfdop::kLoadArrayList: {
      if (n >= frame.arrays.size()) return zbs::kRange;
      const std::vector<zCalcVariableSlot>& rows = frame.arrays[n];
      const std::uint16_t count = static_cast<std::uint16_t>(rows.size());
      zfdValueCell** list = count != 0 ? zbs::NewArray<zfdValueCell*>(nullptr, count).release() : nullptr;
      if (count != 0 && list == nullptr) return zbs::kNoMemory;
      for (std::uint16_t i = 0; i < count; ++i) {
        // The list frees its entries, so it needs copies and cannot share the rows' values. An
        // unset row is passed over but keeps its place, so entry i still stands for row i + 1.
        if (rows[i].set != 0) list[i] = CopyValue(&rows[i].value);
      }
      return PushList(list, count);
    }
    case zfdop::kMakeList: {
      zfdValueCell** list = n != 0 ? zbs::NewArray<zfdValueCell*>(nullptr, n).release() : nullptr;
      if (n != 0 && list == nullptr) return zbs::kNoMemory;
      // The last value pushed is the last entry of the list.
      for (std::uint16_t i = n; i-- > 0;) {
        zCalcVMValue cell;
        if (!TakeTop(&cell)) {
          for (std::uint16_t k = 0; k < n; ++k) FreeValue(list[k]);
          delete[] list;
          return zbs::kCapacity;
        }
        if (cell.kind == 1) {
          list[i] = NewValue(&status, cell.payload & 0xFFFF, zfd::kTypeInteger);
        } else if (cell.kind <= 2) {
          // An owned value moves into the list and a borrowed one is copied. Clearing the mark
          // keeps ReleaseCell below from freeing what the list now holds.
          list[i] = cell.own != 0 ? cell.value : CopyValue(cell.value);
          cell.own = 0;
        }
        ReleaseCell(&cell);
      }
      return PushList(list, n);
    }
    case zfdop::kLoadParam: {
      zCalcVariableSlot* slot = ParamSlot(n);
      if (slot == nullptr) return zbs::kRange;
      if (slot->set == 0) return PushValue(nullptr, 0, 0);
      // Borrowed from the caller's parameter array, with the row number mark handed on as for a
      // local.
      return PushValue(&slot->value, 0, slot->rowNumber != 0 ? 2 : 0);
    }
    default:
      // Operations this machine does not carry out are skipped.
      return zcalc::kNoBuiltin;
  }
}

// Null when the run has no parameters or the number is beyond the count in the block's header; the
// callers turn that into kRange.
zCalcVariableSlot* zCalcFormulaMachineBase::ParamSlot(std::uint16_t param) const {
  if (m_params == nullptr || m_reader == nullptr || param >= m_reader->GetParameterCount()) return nullptr;
  return &m_params[param];
}

// ---------------------------------------------------------------------------
// The calculation engine's machine

zCalcFormulaMachine::zCalcFormulaMachine(zbsStatus* status) : zCalcFormulaMachineBase(status) {
  // The first machine set up without an error becomes the one GetInstance gives. When it goes, no
  // other living machine takes its place.
  if (*status == 0 && s_machine == nullptr) s_machine = this;
}

zCalcFormulaMachine::~zCalcFormulaMachine() {
  if (s_machine == this) s_machine = nullptr;
}

zCalcFormulaMachine* zCalcFormulaMachine::GetInstance() { return s_machine; }

// Starts a formula of its own: no parameters, the builtin count at zero, and the caller's value
// and poll setting stored for the run.
void zCalcFormulaMachine::Start(zCalcFormulaReader* reader, std::uint32_t value, std::uint16_t poll) {
  SetPosition(reader, nullptr);
  m_runReader = reader;
  m_builtins = 0;
  m_callerValue = value;
  m_poll = poll;
}

// Points the machine at another block with parameters. Unlike Start, it leaves the caller's value
// and the poll setting as they were.
void zCalcFormulaMachine::Reset(zCalcFormulaReader* reader, zCalcVariableSlot* params) {
  SetPosition(reader, params);
  m_runReader = reader;
  m_builtins = 0;
}

zCalcFormulaMachine* zCalcFormulaMachine::Shared() {
  static zbsStatus status = 0;
  // Made on the first call and kept until the program ends, so the shared stack cells stay
  // allocated from then on. If setting it up failed, each later call gives null as well.
  static zCalcFormulaMachine machine(&status);
  return status == 0 ? &machine : nullptr;
}
