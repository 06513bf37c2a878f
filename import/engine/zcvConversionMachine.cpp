/*
 * Runs the routines of a conversion package on a stack machine that reads last year's forms and
 * writes this year's. Convert opens the name tables of both sides, runs routine 0 on one shared
 * Machine, finishes a merge left open and closes the tables again. Built-ins hand their work on
 * through the stack: names become paths, paths and positions become references, and a write takes
 * a value and a reference. What the base machine's cells cannot hold lies in a parallel array of
 * Extra parts under the same index. The selected forms, the enable flag and the open merger live
 * in the converter, so called routines share them with their caller.
 */
#include "import/engine/zcvConversionMachine.h"

#include <array>
#include <vector>

#include "calc/status.h"
#include "calc/valuelib.h"
#include "calc/zCalcFormulaMachine.h"
#include "calc/zCalcSupport.h"
#include "formlib/status.h"
#include "formlib/zfdConversionBlocks.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormulaOps.h"
#include "formlib/zfdLibraryBlock.h"
#include "formlib/zfdSearchEntryBlock.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "import/engine/status.h"
#include "import/engine/zcvRowMerger.h"
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

using namespace zfdConversion;

// Set only while a Convert call runs. It is the guard against a second run, which would reset the
// stack parts and the position of the one shared machine under the first.
zcvConverter* g_current = nullptr;

// Puts the number together byte by byte, low byte first, so the position in the code needs no
// alignment: the bytes 0x34 0x12 give 0x1234. The caller makes sure that two bytes are there.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Cell kinds of the conversion's own cells on the machine's stack.
constexpr std::uint16_t kPathCell = 20;
// Names a field by its position in a name table entry and by a row. The real field number is
// looked up only when the reference is written to, because the form may be made at that moment.
constexpr std::uint16_t kFieldRefCell = 21;
constexpr std::uint16_t kTableRefCell = 22;
constexpr std::uint16_t kColumnRefCell = 23;
// The payload is the name index itself. Like the kinds above, it has to stay greater than 2, since
// Popped::Value takes cells up to kind 2 for holders of a value.
constexpr std::uint16_t kNameCell = 24;
// A row that stands for the first free row of the field's table.
constexpr std::uint16_t kFirstFreeRow = 0xFFFF;
constexpr std::uint16_t kBuiltinsPerCall = 100;

// The parts of a conversion cell the base machine's cell has no room for.
struct Extra {
  // Outermost form first; each further component is a child of the one before it.
  std::vector<zcvPathComponent> path;
  // 0 means last year's forms, anything else this year's.
  std::uint16_t side = 0;
  // A position in the name table entry, counted from 1, not the form's own field number.
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  zbsId8 name;  // blanks
  // A value read from a field: where it came from.
  const zfdValueCell* value = nullptr;
  // Filled only by Read. It lets Write and Describe find the supporting details behind a value;
  // numbers and sums have none.
  zcvSourceForm* origin = nullptr;
  std::uint16_t originField = 0;
  std::uint16_t originRow = 0;
};

// The code of routine n of a package. The conversion's built-ins take their
// own operands; every jump is checked to land inside the code.
class RoutineReader : public zCalcFormulaReader {
 public:
  RoutineReader(zfdFormDefBase* definition, std::uint16_t programId, std::uint16_t routine)
      : m_definition(definition), m_programId(programId), m_routine(routine) {}
  // Closes here because a virtual call from the base class's destructor would no longer reach this
  // class's CloseBytes, and the block would stay fetched.
  ~RoutineReader() override { Close(); }

  // The conversion's own opcodes are looked up first and the base set answers for the rest. An
  // operand that reaches past the available bytes gives false, which JumpsLand relies on to stay
  // inside the block.
  bool OperandLength(std::uint8_t opcode, const std::uint8_t* operand, std::uint32_t available,
                     std::uint32_t* length) const override {
    std::uint32_t n = 0;
    if (zfdConversion::OperandLength(opcode, &n)) {
      *length = n;
      return n <= available;
    }
    return zfdop::OperandLength(opcode, operand, available, length);
  }

 protected:
  // The bytes belong to the fetched block and stay valid only until CloseBytes releases it. Code
  // that fails the jump check is released at once, so a failed open leaves nothing held.
  ZBS_NODISCARD zbsStatus OpenBytes(const std::uint8_t** data, std::uint32_t* size) override {
    zbsStatus st = m_definition->FetchNestedBlock(&m_block, static_cast<std::uint16_t>(kFirstRoutineBlock + m_routine),
                                                  zfdSearchEntryBlock::kBlockId, m_programId);
    if (st != 0) return st;
    if (m_block == nullptr) return zfd::kNoBlock;
    *data = m_block->GetDataAddress();
    *size = m_block->GetSize();
    if (*data == nullptr || !JumpsLand(*data, *size)) {
      CloseBytes();
      return zbs::kCorrupt;
    }
    return zbs::kOk;
  }
  void CloseBytes() override {
    if (m_block != nullptr) m_definition->ReleaseBlock(m_block);
    m_block = nullptr;
  }

 private:
  // Whether every position the code jumps or switches to lies inside it.
  bool JumpsLand(const std::uint8_t* data, std::uint32_t size) const {
    // The fixed part of the header takes 11 bytes, and the variable parts follow it. With lengths
    // of 5 at offset 4, 2 at offset 6 and 3 at offset 9, the code begins at 11 + 5 + 8 + 3 = 27; a
    // code length of 40 at offset 2 then puts its end at 67. The start position at offset 0 has to
    // lie from 27 to 67.
    if (size < 11) return false;
    const std::uint32_t header = 11u + Le16(data + 4) + 4u * Le16(data + 6) + Le16(data + 9);
    const std::uint32_t end = header + Le16(data + 2);
    if (end > size || Le16(data) < header || Le16(data) > end) return false;
    // The end itself is allowed, so that a jump may leave the routine just behind its last
    // instruction.
    auto inside = [&](std::uint32_t at) { return at >= header && at <= end; };
    // Goes through the code instruction by instruction, since only the operand length tells where
    // the next opcode lies.
    for (std::uint32_t at = header; at < end;) {
      const std::uint8_t opcode = data[at];
      std::uint32_t length = 0;
      if (!OperandLength(opcode, data + at + 1, end - at - 1, &length)) return false;
      const std::uint8_t* operand = data + at + 1;
      if (opcode >= zfdop::kJump && opcode <= zfdop::kJumpIfFalseKeep && !inside(Le16(operand))) return false;
      if (opcode == zfdop::kSwitch || opcode == zfdop::kSwitchDefault) {
        // The first two operand bytes are not a position and are skipped; two-byte positions
        // follow. An operand of 6 bytes therefore has positions at 2 and 4. A position of 0 is
        // accepted without a range check.
        for (std::uint32_t k = 2; k + 1 < length; k += 2) {
          const std::uint16_t to = Le16(operand + k);
          if (to != 0 && !inside(to)) return false;
        }
      }
      at += 1 + length;
    }
    return true;
  }

  zfdFormDefBase* m_definition;
  std::uint16_t m_programId;
  std::uint16_t m_routine;
  zfdLibraryBlock* m_block = nullptr;
};

// A cell taken off the stack with its extra parts; what it owns goes with it.
struct Popped {
  // The destructor releases the cell, so a built-in may return early at any point after a pop
  // without leaking the value.
  zCalcVMValue cell;
  Extra extra;
  Popped() = default;
  // A copy would release the same cell a second time.
  Popped(const Popped&) = delete;
  Popped& operator=(const Popped&) = delete;
  ~Popped() { zCalcFormulaMachineBase::ReleaseCell(&cell); }
  const zfdValueCell* Value() const { return cell.kind <= 2 ? cell.value : nullptr; }
};

// Every push made here fills m_extra at the new top and every pop empties it. A new built-in
// should go through Pop, PushExtra or PushOwned to keep the two arrays in step.
class Machine : public zCalcFormulaMachineBase {
 public:
  explicit Machine(zbsStatus* status) : zCalcFormulaMachineBase(status) {}

  // The process-wide machine, made on first use; null when its cells
  // cannot be had.
  static Machine* Shared() {
    // The initialiser of a local static runs once, so its outcome, be it a machine or null, holds
    // for the rest of the process.
    static std::unique_ptr<Machine> machine = [] {
      zbsStatus status = 0;
      std::unique_ptr<Machine> made = zbs::New<Machine>(&status, &status);
      if (status != 0) made.reset();
      return made;
    }();
    return machine.get();
  }

  // The machine outlives the run, so everything that belongs to one conversion is set afresh here,
  // the extras included: a run that stopped halfway may have left some behind.
  zbsStatus Run(RoutineReader* reader, zcvConverter* converter) {
    m_converter = converter;
    m_counter = 0;
    m_failure = 0;
    m_depth = 0;
    for (Extra& extra : m_extra) extra = Extra();
    SetPosition(reader, nullptr);
    zbsStatus status = RunFormula();
    // ExecuteBuiltin reports each failure to the base machine as kStopped; the code to hand out is
    // the one Stop put into m_failure last. After a cancel that is kStopped as well.
    if (status == zcalc::kStopped && m_failure != 0) status = m_failure;
    // The machine's own faults (a stack popped empty or overrun, code that
    // does not read) are those of a damaged package.
    if (status == zbs::kCapacity || status == zfd::kNoBlock || status == zfd::kNoData) status = zbs::kCorrupt;
    m_converter = nullptr;
    SetPosition(nullptr, nullptr);
    return status;
  }

  // The base machine knows nothing of the extras. They are emptied before its own pop, while
  // GetTop still gives the index of the cell that goes.
  void PopValue() override {
    const int top = GetTop();
    if (top >= 0 && top < static_cast<int>(m_extra.size())) m_extra[static_cast<std::size_t>(top)] = Extra();
    zCalcFormulaMachineBase::PopValue();
  }

  ZBS_NODISCARD zbsStatus ExecuteBuiltin(std::uint8_t opcode, const std::uint8_t* operand) override {
    if (m_converter == nullptr) return zbs::kNullItem;
    // The callback is asked when the count stands at 0, so before the first built-in, and again
    // each time 100 of them have gone by. A nonzero answer stops the run before the built-in has
    // touched anything.
    if (m_counter == 0 && m_converter->GetProgress() && m_converter->GetProgress()() != 0) return Stop(zcalc::kStopped);
    zbsStatus status = Builtin(opcode, operand);
    m_converter->CountBuiltin();
    if (++m_counter >= kBuiltinsPerCall) m_counter = 0;
    // A field that this year's form lacks must not end the whole conversion. The loss is only
    // noted, and Convert reports it at the end when nothing worse has happened.
    if (status == zfd::kFieldNotFound) {  // something did not fit: the rest goes on
      m_converter->NoteLost();
      status = 0;
    }
    return status != 0 ? Stop(status) : zbs::kOk;
  }

 private:
  // Returning kStopped makes the formula run end; the code itself waits in m_failure for Run.
  zbsStatus Stop(zbsStatus status) {
    m_failure = status;
    return zcalc::kStopped;
  }

  // ---- the stack
  bool Pop(Popped* out) {
    // The index has to be read before TakeTop lowers the top. From then on the cell belongs to
    // `out`.
    const int top = GetTop();
    if (top < 0) return false;
    out->extra = std::move(m_extra[static_cast<std::size_t>(top)]);
    m_extra[static_cast<std::size_t>(top)] = Extra();
    return TakeTop(&out->cell);
  }
  zbsStatus PushExtra(std::uint16_t kind, std::uint32_t payload, Extra extra) {
    const zbsStatus status = PushPlain(kind, payload);
    if (status != 0) return zbs::kCorrupt;
    // The extras are stored only after the push has succeeded, because GetTop names the new cell
    // only then.
    m_extra[static_cast<std::size_t>(GetTop())] = std::move(extra);
    return zbs::kOk;
  }
  // Pushes a value the stack takes over (null: no value).
  zbsStatus PushOwned(zfdValueCell* value, Extra extra = Extra()) {
    // Remembers which value the extras were made for; Write compares it before it trusts the
    // origin.
    extra.value = value;
    if (PushValue(value, 1, 0) != 0) return zbs::kCorrupt;
    m_extra[static_cast<std::size_t>(GetTop())] = std::move(extra);
    return zbs::kOk;
  }
  zbsStatus PushNumber(std::uint32_t n) {
    zbsStatus status = 0;
    zfdValueCell* value = NewValue(&status, n, zfd::kTypeInteger);
    if (value == nullptr) return status != 0 ? status : zbs::kNoMemory;
    return PushOwned(value);
  }
  // A flag is a value like any number, so that a routine may store it
  // as well as test it.
  zbsStatus PushFlag(bool on) { return PushNumber(on ? 1 : 0); }

  // A number from a cell: integers as they are, values by their whole part.
  static std::int32_t NumberOf(const Popped& p) {
    // Cells without a number, such as an empty value, count as 0, so a missing row or copy operand
    // does not fail by itself.
    if (p.cell.kind == 1 || p.cell.kind == kNameCell) return static_cast<std::int32_t>(p.cell.payload);
    zbsStatus ignored = 0;
    return p.Value() != nullptr ? ValueToNumber(&ignored, p.Value()) : 0;
  }
  zbsStatus PopKind(Popped* out, std::uint16_t kind) {
    if (!Pop(out) || out->cell.kind != kind) return zbs::kCorrupt;
    return zbs::kOk;
  }
  // With a flag of 0 the code pushed no row: nothing is popped and the row is 0. A number outside
  // 0 to 65535 also becomes 0, while 65535 itself passes and later asks for the first free row.
  // Cells of kind 2 are reported as labels, which Reference may still translate into a row.
  zbsStatus PopRow(std::uint8_t flag, std::uint16_t* row, bool* label, std::string* labelText = nullptr) {
    *row = 0;
    *label = false;
    if (flag == 0) return zbs::kOk;
    Popped p;
    if (!Pop(&p)) return zbs::kCorrupt;
    const std::int32_t n = NumberOf(p);
    *label = p.cell.kind == 2;
    if (*label && labelText != nullptr && p.Value() != nullptr) {
      zbsString text;
      if (p.Value()->Format(text, 3) == 0) labelText->assign(text.GetText());
    }
    *row = n < 0 || n > 0xFFFF ? 0 : static_cast<std::uint16_t>(n);
    return zbs::kOk;
  }

  // ---- forms
  const zcvNameTables& NamesOf(std::uint16_t side) const {
    return side != 0 ? m_converter->GetTargetNames() : m_converter->GetSourceNames();
  }
  // An index is checked against the table of the path's own side, because the same number names
  // different forms in the two tables.
  bool IndicesValid(const Extra& path) const {
    for (const zcvPathComponent& c : path.path) {
      if (c.nameIndex >= NamesOf(path.side).GetEntryCount()) return false;
    }
    return true;
  }
  // Last year's form a path names, or null.
  zcvSourceForm* SourceForm(const Extra& path) const {
    zcvSourceFormSet* set = m_converter->GetSource();
    if (set == nullptr || path.side != 0 || path.path.empty()) return nullptr;
    // The first component is looked up in the form set, each later one among the children of the
    // form found so far, where both name and copy have to match. A component that is not found
    // ends the search with null.
    zcvSourceForm* form = set->FindForm(path.path[0].nameIndex, path.path[0].copy);
    for (std::size_t n = 1; n < path.path.size() && form != nullptr; ++n) {
      zcvSourceForm* child = nullptr;
      for (std::uint16_t c = 0; c < form->GetChildCount() && child == nullptr; ++c) {
        zcvSourceForm* candidate = form->GetChildAt(c);
        if (candidate->GetNameIndex() == path.path[n].nameIndex && candidate->GetCopyNumber() == path.path[n].copy)
          child = candidate;
      }
      form = child;
    }
    return form;
  }
  // This year's form a path names (made when `create`), with its entry.
  ztfForm* TargetForm(zbsStatus* status, const Extra& path, bool create, const zfdNameTableEntry** entry) const {
    *status = 0;
    *entry = nullptr;
    // Null with status 0 means that there is no such form, which callers treat as nothing to do;
    // only a nonzero status is a failure. The entry handed back is that of the last component,
    // whose fields and tables describe the form.
    if (path.side == 0 || path.path.empty()) return nullptr;
    ztfForm* form = zcvResolveFormPath(status, m_converter->GetTarget(), static_cast<std::uint16_t>(path.path.size()),
                                       path.path.data(), create, m_converter->GetTargetNames(),
                                       m_converter->GetState());
    if (form != nullptr) *entry = m_converter->GetTargetNames().GetEntry(path.path.back().nameIndex);
    return form;
  }
  // The field number of a position of an entry; 0 when the form lacks it.
  static zbsStatus TargetField(ztfForm* form, const zfdNameTableEntry* entry, std::uint16_t position,
                               std::uint16_t* field) {
    *field = 0;
    // Positions count from 1, so position 3 reads fields[2]. A position outside the entry is a
    // damaged package and stops the run, while a field that the form does not have gives
    // kFieldNotFound, which ExecuteBuiltin notes as lost before it goes on.
    if (entry == nullptr || position == 0 || position > entry->fields.size()) return zbs::kCorrupt;
    zbsStatus ignored = 0;
    *field = form->FindFieldNumber(entry->fields[position - 1u], &ignored);
    return *field != 0 ? zbs::kOk : zfd::kFieldNotFound;
  }
  // The row rule: 0xFFFF the first free row of the field's table.
  zbsStatus TargetRow(ztfForm* form, std::uint16_t field, std::uint16_t* row) const {
    if (*row != kFirstFreeRow) return zbs::kOk;
    zbsStatus status = 0;
    const std::uint16_t rows = form->GetTableRowsOfField(&status, field);
    if (status != 0) return status;
    if (rows == 0) return zcv::kRowNotInTable;
    const std::uint16_t mark = m_converter->GetState().mark;
    // Rows are numbered from 1 here. The search also looks at the transfer mark: a row without a
    // value that carries the mark counts as taken, so a later line is not put into it.
    for (std::uint16_t r = 1; r <= rows; ++r) {
      const ztfField* entry = form->GetField(&status, field, r, true);
      // A row that cannot be fetched is taken as free, so the error of that lookup is dropped.
      status = 0;
      if (entry == nullptr || (!entry->HasValue() && !entry->HasAllFlags(mark))) {
        *row = r;
        return zbs::kOk;
      }
    }
    // All rows are taken. Unlike kFieldNotFound, this code ends the run.
    return ztf::kCopyLimit;
  }

  // ---- built-ins
  zbsStatus Builtin(std::uint8_t opcode, const std::uint8_t* operand) {
    switch (opcode) {
      case kCopies: return Copies();
      // Ends the run with kNotFound when the value on top is empty; a plain integer counts as a
      // value.
      case kNeedValue: {
        Popped p;
        if (!Pop(&p)) return zbs::kCorrupt;
        return p.Value() == nullptr && p.cell.kind != 1 ? zbs::kNotFound : zbs::kOk;
      }
      case kClear: return Write(opcode, false);
      case kTransferValue:
      case kTransferOrClear:
      case kStore:
      case kFill: return Write(opcode, true);
      case kDescribe: return Describe();
      case kSelect: return SelectForms();
      case kNothing: return zbs::kOk;
      // Looks without creating, so that asking for a form of this year does not add it to the
      // return.
      case kExists: {
        Popped path;
        zbsStatus status = PopPath(&path);
        if (status != 0) return status;
        const zfdNameTableEntry* entry = nullptr;
        const bool found = path.extra.side == 0 ? SourceForm(path.extra) != nullptr
                                                : TargetForm(&status, path.extra, false, &entry) != nullptr;
        return status != 0 ? status : PushFlag(found);
      }
      case kProgram: return PushFlag(m_converter->GetProgramFlag() != 0);
      // While switched off, Read and Sum push an empty value, and Write, Describe and the column
      // merge do nothing. They still pop their operands, so the stack stays balanced for the code
      // that follows.
      case kEnable: {
        Popped p;
        if (!Pop(&p)) return zbs::kCorrupt;
        m_converter->SetEnabled(NumberOf(p) != 0);
        return zbs::kOk;
      }
      case kSum:
      case kSumOnPath: return Sum(opcode == kSumOnPath, Le16(operand));
      case kCallRoutine: return CallRoutine(Le16(operand));
      case kSetProgram: m_converter->SetProgramFlag(); return zbs::kOk;
      case kFirstFree:
      case kRows:
      case kUsedRows: return RowCount(opcode, operand);
      case kMergeStart: return MergeStart();
      // The merger is moved out first, so the converter no longer holds it even when Finish fails,
      // and Convert does not finish it again.
      case kMergeFinish: {
        std::unique_ptr<zcvRowMerger> merger = std::move(m_converter->Merger());
        return merger != nullptr ? merger->Finish() : zbs::kOk;
      }
      // The source column was pushed last and comes off first. Both are popped before the enable
      // flag is looked at, to keep the stack balanced.
      case kMergeColumn: {
        Popped source, target;
        if (PopKind(&source, kColumnRefCell) != 0 || PopKind(&target, kColumnRefCell) != 0) return zbs::kCorrupt;
        zcvRowMerger* merger = m_converter->Merger().get();
        if (merger == nullptr || !m_converter->IsEnabled()) return zbs::kOk;
        return merger->CopyColumn(target.extra.name, source.extra.name, 0);
      }
      case kRead:
      case kReadOnPath: return Read(opcode == kReadOnPath, Le16(operand), operand[2]);
      case kRef:
      case kRefOnPath: return Reference(opcode == kRefOnPath, Le16(operand), operand[2]);
      case kNameIndex: return PushExtra(kNameCell, Le16(operand), Extra());
      case kPath: return MakePath(Le16(operand), operand[2]);
      case kColumn:
      case kColumnOnPath:
      case kTable:
      case kTableOnPath: return TableReference(opcode, operand);
      default: return zcalc::kNoBuiltin;
    }
  }

  zbsStatus PopPath(Popped* path) {
    if (PopKind(path, kPathCell) != 0 || !IndicesValid(path->extra)) return zbs::kCorrupt;
    return zbs::kOk;
  }

  zbsStatus MakePath(std::uint16_t count, std::uint8_t side) {
    Extra path;
    path.side = side != 0 ? 1 : 0;
    // Every component takes at least one stack cell, so a larger count cannot be met; checking it
    // first also bounds the allocation.
    if (count > zcalc::kStackCells) return zbs::kCorrupt;
    if (zbs::Try([&] { path.path.resize(count); }) != 0) return zbs::kNoMemory;
    // Components come off the stack last first, so the path is filled from its end. A name on top
    // stands alone and gets copy 0; anything else is the copy number of the name below it. With
    // name 4, name 7 and the number 2 pushed and a count of 2, the path becomes name 4 copy 0,
    // then name 7 copy 2.
    for (std::uint16_t k = count; k-- > 0;) {
      Popped top;
      if (!Pop(&top)) return zbs::kCorrupt;
      if (top.cell.kind == kNameCell) {
        path.path[k] = {static_cast<std::uint16_t>(top.cell.payload), 0};
        continue;
      }
      const std::int32_t copy = NumberOf(top);
      Popped name;
      if (PopKind(&name, kNameCell) != 0) return zbs::kCorrupt;
      path.path[k] = {static_cast<std::uint16_t>(name.cell.payload),
                      static_cast<std::uint16_t>(copy < 0 || copy > 0xFFFF ? 0 : copy)};
    }
    if (!IndicesValid(path)) return zbs::kCorrupt;
    return PushExtra(kPathCell, 0, std::move(path));
  }

  // Pushes the highest copy number, not the number of copies: children with copies 1 and 3 give 3.
  // No form at all gives 0, so a loop from 1 to the result does not run.
  zbsStatus Copies() {
    Popped path;
    zbsStatus status = PopPath(&path);
    if (status != 0) return status;
    const Extra& p = path.extra;
    std::uint16_t highest = 0;
    const zcvPathComponent& last = p.path.back();
    if (p.side == 0) {
      zcvSourceFormSet* set = m_converter->GetSource();
      if (set != nullptr && p.path.size() == 1) {
        highest = set->GetHighestCopy(last.nameIndex);
      } else if (set != nullptr) {
        // For a nested form the path without its last component leads to the parent, whose
        // children are then searched for the last name.
        Extra parent = p;
        parent.path.pop_back();
        if (zcvSourceForm* form = SourceForm(parent)) {
          for (std::uint16_t c = 0; c < form->GetChildCount(); ++c) {
            if (form->GetChildAt(c)->GetNameIndex() == last.nameIndex)
              highest = std::max(highest, form->GetChildAt(c)->GetCopyNumber());
          }
        }
      }
    } else if (const zfdNameTableEntry* entry = m_converter->GetTargetNames().GetEntry(last.nameIndex)) {
      if (p.path.size() == 1) {
        highest = m_converter->GetTarget()->GetHighestCopyNumber(entry->form);
      } else {
        Extra parent = p;
        parent.path.pop_back();
        const zfdNameTableEntry* ignored = nullptr;
        // The parent is only looked up, never made; counting must not change the return.
        if (ztfForm* form = TargetForm(&status, parent, false, &ignored)) {
          for (std::uint16_t c = 0; c < form->GetChildCount(); ++c) {
            ztfFormBase* child = form->GetChildAt(c);
            if (child != nullptr && child->GetNameKey() == entry->form)
              highest = std::max(highest, child->GetCopyNumber());
          }
        }
        if (status != 0) return status;
      }
    }
    return PushNumber(highest);
  }

  zbsStatus SelectForms() {
    // The path to read from lies on top, the one to write to beneath it.
    Popped read, write;
    zbsStatus status = PopPath(&read);
    if (status == 0) status = PopPath(&write);
    if (status != 0) return status;
    const zfdNameTableEntry* entry = nullptr;
    ztfForm* target = TargetForm(&status, write.extra, true, &entry);
    if (status != 0) return status;
    // The source form may be null: later reads then give empty values. The target form is made if
    // need be, and its entry is kept along with it because field positions mean nothing without
    // it.
    m_converter->Select(SourceForm(read.extra), target, entry);
    return zbs::kOk;
  }

  // The row lies above the path on the stack, hence the order of the pops. A disabled run, a
  // missing form and an empty cell all push an empty value, so the code after it finds the same
  // stack depth in each case.
  zbsStatus Read(bool onPath, std::uint16_t position, std::uint8_t rowFlag) {
    std::uint16_t row = 0;
    bool label = false;
    zbsStatus status = PopRow(rowFlag, &row, &label);
    if (status != 0) return status;
    zcvSourceForm* form = m_converter->GetReadForm();
    if (onPath) {
      Popped path;
      if ((status = PopPath(&path)) != 0) return status;
      form = SourceForm(path.extra);
    }
    const ztfField* cell = form != nullptr && m_converter->IsEnabled() ? form->GetCell(position, row) : nullptr;
    if (cell == nullptr || !cell->HasValue()) return PushOwned(nullptr);
    // The stack frees what it holds, so it gets a copy and the source form keeps its own value.
    zfdValueCell* value = CopyValue(&cell->GetValue());
    if (value == nullptr) return zbs::kNoMemory;
    Extra origin;
    origin.origin = form;
    origin.originField = position;
    origin.originRow = row;
    return PushOwned(value, std::move(origin));
  }

  zbsStatus Reference(bool onPath, std::uint16_t position, std::uint8_t rowFlag) {
    std::uint16_t row = 0;
    bool label = false;
    std::string labelText;
    zbsStatus status = PopRow(rowFlag, &row, &label, &labelText);
    if (status != 0) return status;
    Extra reference;
    // References are for writing, so they always belong to this year's side; a path into last
    // year's forms is refused as damage.
    reference.side = 1;
    if (onPath) {
      Popped path;
      if ((status = PopPath(&path)) != 0) return status;
      if (path.extra.side == 0) return zbs::kCorrupt;
      reference.path = std::move(path.extra.path);
    } else if (label && m_converter->GetWriteEntry() != nullptr) {
      // A row label of the write form's table: rows numbered from a digit
      // or lettered from the table's byte.
      for (const zfdNameTableEntry::Table& table : m_converter->GetWriteEntry()->tables) {
        if (position < table.first || position > table.last) continue;
        // A digit is the number printed at the table's first row. With a table that starts at '4',
        // label 5 becomes row 5 + 1 - 4 = 2; with '1' the number stays as it is. Other tables get
        // their row from the label's text.
        if (table.rowLabel >= '1' && table.rowLabel <= '9')
          row = static_cast<std::uint16_t>(row + 1 - (table.rowLabel - '0'));
        else if (!labelText.empty())
          row = zcvRowOfLabel(table.rowLabel, labelText);
      }
    }
    reference.field = position;
    reference.row = row;
    return PushExtra(kFieldRefCell, 0, std::move(reference));
  }

  // The form, field and row of this year's return that a field reference
  // names: the form being written, or the one its path leads to (made when
  // `make` allows). No form (and status 0) when there is none to write.
  zbsStatus TargetCell(const Extra& ref, bool make, ztfForm** form, std::uint16_t* field, std::uint16_t* row) {
    zbsStatus status = 0;
    *form = m_converter->GetWriteForm();
    const zfdNameTableEntry* entry = m_converter->GetWriteEntry();
    // A path in the reference goes before the selected form, and replaces the entry too, so that
    // the position is read in the list of the right form.
    if (!ref.path.empty()) {
      Extra path;
      path.side = 1;
      path.path = ref.path;
      if (!IndicesValid(path)) return zbs::kCorrupt;
      *form = TargetForm(&status, path, make, &entry);
      if (status != 0) return status;
    }
    // Field and row stay unset in this case; callers test the form before they use them.
    if (*form == nullptr) return zbs::kOk;
    if ((status = TargetField(*form, entry, ref.field, field)) != 0) return status;
    *row = ref.row;
    return TargetRow(*form, *field, row);
  }

  // Writes (104-107) or clears (103) the field a reference names.
  zbsStatus Write(std::uint8_t opcode, bool withValue) {
    Popped value;
    // The value was pushed after the reference, so it comes off first. Clearing has no value on
    // the stack.
    if (withValue && !Pop(&value)) return zbs::kCorrupt;
    Popped reference;
    if (PopKind(&reference, kFieldRefCell) != 0) return zbs::kCorrupt;
    if (!m_converter->IsEnabled()) return zbs::kOk;
    ztfForm* form = nullptr;
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    // Passing `withValue` as the permission to create means that clearing a field never adds a
    // form to the return just to empty it.
    zbsStatus status = TargetCell(reference.extra, withValue, &form, &field, &row);
    if (status != 0 || form == nullptr) return status;  // none: nothing to clear, or no such form this year
    const zfdValueCell* source = withValue ? value.Value() : nullptr;
    zfdValueCell* cell = nullptr;
    if (source != nullptr) {
      const std::uint8_t type = form->GetFieldType(&status, field);
      if (status != 0) return status;
      // The field's type decides the form of the stored value. A null result with status 0 leaves
      // the field as it is.
      cell = zcvConvertCell(&status, *source, type, form);
      if (cell == nullptr) return status;
    }
    // Clear and fill always ask for the mark to be cleared; transfer-or-clear does so only when
    // there is no value to write.
    const bool clearMark = opcode == kClear || opcode == kFill || (opcode == kTransferOrClear && cell == nullptr);
    std::uint16_t written = 0;
    status = zcvTransferField(&written, form, field, row, cell, clearMark, 0, true, m_converter->GetState());
    if (status != 0) return status;
    // Details follow only when the field was really written and the value is the very cell that
    // Read pushed. The pointer comparison ties the origin to that cell, so a computed value does
    // not bring along the details of another.
    if (written != 0 && (opcode == kTransferValue || opcode == kTransferOrClear) && source != nullptr &&
        value.extra.value == source && value.extra.origin != nullptr) {
      return zcvCopyDetails(value.extra.origin, value.extra.originField, value.extra.originRow, form, field, row,
                            m_converter->GetState());
    }
    return zbs::kOk;
  }

  // Carries the descriptions of the details of last year's line to the
  // line, without their amounts and without the line's own: what did not
  // recur is named for the user to fill in, never counted as this year's.
  zbsStatus Describe() {
    Popped value;
    if (!Pop(&value)) return zbs::kCorrupt;
    Popped reference;
    if (PopKind(&reference, kFieldRefCell) != 0) return zbs::kCorrupt;
    // Without an origin there are no details to take descriptions from, and an empty line has
    // nothing to name.
    if (!m_converter->IsEnabled() || value.extra.origin == nullptr || value.Value() == nullptr) return zbs::kOk;
    ztfForm* form = nullptr;
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    // The form is made if it is missing, since the descriptions need a line to hang on.
    const zbsStatus status = TargetCell(reference.extra, true, &form, &field, &row);
    if (status != 0 || form == nullptr) return status;
    return zcvCopyDetails(value.extra.origin, value.extra.originField, value.extra.originRow, form, field, row,
                          m_converter->GetState(), true);
  }

  zbsStatus Sum(bool onPath, std::uint16_t position) {
    Popped last, first;
    // The bounds are pushed first, then last, above the path if there is one, so they come off in
    // reverse.
    if (!Pop(&last) || !Pop(&first)) return zbs::kCorrupt;
    zcvSourceForm* form = m_converter->GetReadForm();
    if (onPath) {
      Popped path;
      const zbsStatus status = PopPath(&path);
      if (status != 0) return status;
      form = SourceForm(path.extra);
    }
    const std::int32_t from = NumberOf(first);
    const std::int32_t to = NumberOf(last);
    // A sum that cannot be taken is an empty value. A valid range with nothing but empty rows
    // gives 0 instead, because the total starts there.
    if (form == nullptr || !m_converter->IsEnabled() || from > to || from < 0) return PushOwned(nullptr);
    zbsStatus status = 0;
    zfdValueCell* total = NewValue(&status, 0, zfd::kTypeInteger);
    if (total == nullptr) return status != 0 ? status : zbs::kNoMemory;
    // The counter is wider than a row number, so a range that ends at 65535 still terminates. Rows
    // 1 to 3 holding 10, nothing and 5 add up to 15.
    for (std::int32_t row = from; row <= to && row <= 0xFFFF; ++row) {
      const ztfField* cell = form->GetCell(position, static_cast<std::uint16_t>(row));
      if (cell == nullptr || !cell->HasValue()) continue;
      // The addition returns a new value, so the old total is freed each time, also when the
      // addition failed.
      zfdValueCell* next = CombineValues(&status, zcalc::kAdd, total, &cell->GetValue());
      FreeValue(total);
      total = next;
      if (total == nullptr) return status != 0 ? status : zbs::kNoMemory;
    }
    return PushOwned(total);
  }

  zbsStatus RowCount(std::uint8_t opcode, const std::uint8_t* operand) {
    zbsId8 key;
    key.SetBytes(operand);
    Popped path;
    zbsStatus status = PopPath(&path);
    if (status != 0) return status;
    std::uint16_t count = 0;
    if (path.extra.side == 0) {
      zcvSourceForm* form = SourceForm(path.extra);
      const std::uint16_t field = form != nullptr ? form->FieldOfKey(key) : 0;
      if (field != 0) {
        // The three opcodes differ only in which of the form's counts they ask for. A missing form
        // or an unknown key leaves 0.
        count = opcode == kFirstFree ? form->GetFirstFreeRow(field)
                : opcode == kRows    ? form->GetRowCount(field)
                                     : form->GetUsedRowCount(field);
      }
    } else {
      const zfdNameTableEntry* entry = nullptr;
      ztfForm* form = TargetForm(&status, path.extra, false, &entry);
      if (status != 0) return status;
      if (form != nullptr) {
        count = opcode == kFirstFree ? form->GetFirstFreeRowByKey(&status, key)
                : opcode == kRows    ? form->GetRowCountByKey(&status, key, 0)
                                     : form->GetUsedRowCountByKey(&status, key);
        // A failed lookup by key does not stop the run; the count that the call returned is
        // pushed.
        status = 0;
      }
    }
    return PushNumber(count);
  }

  zbsStatus TableReference(std::uint8_t opcode, const std::uint8_t* operand) {
    Extra reference;
    // Tables and columns are named by a key within the operand, not by a position, so no name
    // table entry is needed to resolve them.
    reference.name.SetBytes(operand);
    if (opcode == kColumnOnPath || opcode == kTableOnPath) {
      Popped path;
      const zbsStatus status = PopPath(&path);
      if (status != 0) return status;
      reference.path = std::move(path.extra.path);
      reference.side = path.extra.side;
    }
    const bool column = opcode == kColumn || opcode == kColumnOnPath;
    return PushExtra(column ? kColumnRefCell : kTableRefCell, 0, std::move(reference));
  }

  zbsStatus MergeStart() {
    // The source table lies on top, as with the columns.
    Popped source, target;
    if (PopKind(&source, kTableRefCell) != 0 || PopKind(&target, kTableRefCell) != 0) return zbs::kCorrupt;
    zbsStatus status = 0;
    zcvSourceForm* read = m_converter->GetReadForm();
    ztfForm* write = m_converter->GetWriteForm();
    if (!source.extra.path.empty()) {
      read = SourceForm(source.extra);
      const zfdNameTableEntry* entry = nullptr;
      if (!target.extra.path.empty()) write = TargetForm(&status, target.extra, true, &entry);
      if (status != 0) return status;
    }
    // A merger still open from an earlier start is dropped here without being finished, so a
    // routine has to finish one merge before it starts the next.
    m_converter->Merger().reset();
    // With no merger in place, the column and finish built-ins that follow find nothing to do.
    if (read == nullptr || write == nullptr) return zbs::kOk;  // nothing to merge
    std::unique_ptr<zcvRowMerger> merger = zbs::New<zcvRowMerger>(
        &status, &status, read, write, target.extra.name, source.extra.name, m_converter->GetState());
    if (merger == nullptr) return status != 0 ? status : zbs::kNoMemory;
    // The converter gets the merger only after Prepare has succeeded, so Convert never finishes
    // one that was not prepared.
    if (status == 0) status = merger->Prepare();
    if (status != 0) return status;
    m_converter->Merger() = std::move(merger);
    return zbs::kOk;
  }

  zbsStatus CallRoutine(std::uint16_t routine) {
    // Each call nests another RunFormula on the program's own stack, so endless recursion in a
    // package has to be cut off here.
    if (m_depth >= zcalc::kMaxCallDepth) return zbs::kCorrupt;
    RoutineReader reader(m_converter->GetTargetDefinition(), m_converter->GetProgramId(), routine);
    zbsStatus status = reader.Open();
    if (status != 0) return zbs::kCorrupt;  // a routine the package does not hold
    const std::uint16_t count = reader.GetParameterCount();
    const bool delivers = reader.GetResultFlag() != 0;
    std::vector<zCalcVariableSlot> params;
    if (zbs::Try([&] { params.resize(count); }) != 0) {
      reader.Close();
      return zbs::kNoMemory;
    }
    // Each slot takes its declared type before any argument is known, because the conversion of
    // the arguments below reads the type from the slot.
    for (std::uint16_t i = 0; i < count; ++i) params[i].value.Init(reader.GetParameterType(i), 0, 0);
    reader.Close();
    // The last argument lies on top, so the slots are filled from the end. An argument that cannot
    // be converted leaves its slot unset and does not fail the call.
    for (std::uint16_t i = count; i-- > 0 && status == 0;) {
      Popped argument;
      if (!Pop(&argument)) {
        status = zbs::kCorrupt;
        break;
      }
      zfdValueCell* converted = nullptr;
      if (argument.cell.kind == 1) {
        zfdValueCell* number = NewValue(&status, argument.cell.payload, zfd::kTypeInteger);
        if (number != nullptr) (void)zCalcConvertValue(number, params[i].value.GetType(), &converted);  // an argument of another type stays unset
        FreeValue(number);
      } else if (argument.Value() != nullptr) {
        (void)zCalcConvertValue(argument.Value(), params[i].value.GetType(), &converted);  // as above
      }
      if (converted != nullptr) {
        params[i].value.Release();
        // The slot takes a copy, which is why the converted value is freed right after.
        status = params[i].value.InitCopy(*converted);
        params[i].set = status == 0 ? 1 : 0;
        FreeValue(converted);
      }
    }
    // The nested run moves the machine to another reader and other parameters. Both are put back
    // below whether or not the routine succeeds, or the caller would go on in the code of a reader
    // that no longer exists.
    zCalcFormulaReader* caller = m_reader;
    zCalcVariableSlot* callerParams = m_params;
    if (status == 0) {
      ++m_depth;
      SetPosition(&reader, count != 0 ? params.data() : nullptr);
      status = RunFormula();
      --m_depth;
      if (status == 0) {
        zfdValueCell* result = reader.TakeResult();
        // A result that the routine does not declare is freed and not pushed, as the caller's code
        // does not expect another cell.
        if (delivers) {
          status = PushOwned(result);
        } else {
          FreeValue(result);
        }
      }
    }
    for (zCalcVariableSlot& slot : params) slot.value.Release();
    SetPosition(caller, callerParams);
    if (status == zcalc::kStopped) return zcalc::kStopped;  // the routine's own failure is kept
    if (status == zbs::kCapacity) return zbs::kCorrupt;
    if (status != 0) return status;
    // The count starts again, and the callback is asked.
    m_counter = 0;
    // ExecuteBuiltin still counts the call itself, so the count goes on at 1 and the next regular
    // question comes after 99 more built-ins.
    if (m_converter->GetProgress() && m_converter->GetProgress()() != 0) return zcalc::kStopped;
    return zbs::kOk;
  }

  // Borrowed for the length of one Run and null outside it; ExecuteBuiltin refuses to work without
  // it.
  zcvConverter* m_converter = nullptr;
  std::uint16_t m_counter = 0;
  zbsStatus m_failure = 0;
  int m_depth = 0;
  // As long as the base machine's stack, so that every cell has its place.
  std::array<Extra, zcalc::kStackCells> m_extra;
};

}  // namespace

// ---------------------------------------------------------------------------

zcvConverter::zcvConverter(zfdFormDefBase* targetDefinition, std::uint16_t programId, zcvSourceFormSet* source,
                           ztfFormSet* target, const zcvTransferState& state, zcvProgress progress)
    : m_definition(targetDefinition), m_programId(programId), m_source(source), m_target(target), m_state(state),
      m_progress(std::move(progress)) {
  m_enabled = state.enabled;
}

// Closes only what is still open, as Convert normally closes both tables itself.
zcvConverter::~zcvConverter() {
  if (m_targetNames.GetOpenCount() != 0) m_targetNames.Close();
  if (m_sourceNames.GetOpenCount() != 0) m_sourceNames.Close();
}

// Null outside a Convert call.
zcvConverter* zcvConverter::GetCurrent() { return g_current; }

zbsStatus zcvConverter::Convert() {
  // Checked before the guard below exists, so a refused second call does not clear the pointer of
  // the run in progress.
  if (g_current != nullptr) return zcv::kConversionBusy;
  if (m_definition == nullptr || m_target == nullptr) return zbs::kNullItem;
  // The destructor clears the pointer on every way out, early returns included; otherwise one
  // failed run would leave all later ones busy.
  struct Current {
    explicit Current(zcvConverter* converter) { g_current = converter; }
    ~Current() { g_current = nullptr; }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
  } current(this);
  m_builtins = 0;
  m_lost = false;
  zbsStatus status = m_targetNames.Open(m_definition, kTargetNames, kTargetNames2, m_programId);
  if (status != 0) return status;
  if ((status = m_sourceNames.Open(m_definition, kSourceNames, kSourceNames2, m_programId)) != 0) {
    // The target names are already open at this point and have to be closed again.
    m_targetNames.Close();
    return status;
  }
  Machine* machine = Machine::Shared();
  if (machine == nullptr) {
    status = zbs::kNoMemory;
  } else {
    // Routine 0 is the entry of the package; the others run only when they are called.
    RoutineReader reader(m_definition, m_programId, 0);
    status = machine->Run(&reader, this);
  }
  // A merge the routine left open is finished with it.
  if (m_merger != nullptr) {
    // Finished even after a failed run, but its status counts only when the run itself succeeded,
    // so the first failure is the one reported.
    const zbsStatus finished = m_merger->Finish();
    if (status == 0) status = finished;
    m_merger.reset();
  }
  // The selection points into forms that the converter does not own, so it is not kept beyond the
  // run.
  m_readForm = nullptr;
  m_writeForm = nullptr;
  m_writeEntry = nullptr;
  m_targetNames.Close();
  m_sourceNames.Close();
  // Lost lines are reported only when nothing else failed. zcvConversion takes this status as done
  // with losses and still saves a new return.
  if (status == 0 && m_lost) status = zfd::kFieldNotFound;
  return status;
}
