// The built-in operations of the formula machine: field reads and stores on
// the form being calculated and on forms named by paths, row sums, lookup
// tables, review checks and function calls.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "calc/valuelib.h"
#include "calc/zCalcBillingClock.h"
#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcFormulaMachine.h"
#include "calc/zCalcLibraryReader.h"
#include "calc/zCalcListener.h"
#include "calc/zCalcQueue.h"
#include "calc/zCalcSupport.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormulaOps.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsDecimal.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// Reads a 16-bit operand low byte first, one byte at a time, so the operand needs no alignment:
// the bytes 0C 01 give 0x010C, or 268.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Releases what a popped cell owns when it goes.
struct Popped {
  // Holds what TakeTop moved off the stack. Copying is barred because two holders would release
  // the same contents twice.
  zCalcVMValue cell;
  bool present = false;
  Popped() = default;
  Popped(const Popped&) = delete;
  Popped& operator=(const Popped&) = delete;
  ~Popped() { zCalcFormulaMachineBase::ReleaseCell(&cell); }
  // Kinds 0 and 2 carry a value cell. Null therefore means either a missing value or another kind
  // of cell, so callers that accept integers test for kind 1 themselves.
  const zfdValueCell* Value() const { return cell.kind == 0 || cell.kind == 2 ? cell.value : nullptr; }
  // The raw 32-bit payload of an integer or a value (0 when missing).
  std::uint32_t Raw() const {
    if (cell.kind == 1 || cell.kind >= 4) return cell.payload;
    return cell.value != nullptr ? cell.value->GetPayload() : 0;
  }
  // Gives the digits without applying the scale: a decimal with mantissa 25 and scale 1 answers
  // 25. An integer cell gives its low 16 bits; a missing value, or one that does not convert,
  // gives 0.
  std::int32_t Mantissa() const {
    if (cell.kind == 1) return static_cast<std::int32_t>(cell.payload & 0xFFFF);
    const zfdValueCell* value = Value();
    if (value == nullptr) return 0;
    zbsDecimal decimal;
    return value->GetAsDecimal(decimal) == 0 ? decimal.GetMantissa() : 0;
  }
};

// Null when there is no queue or the queue has no current form; callers turn that into a missing
// value, a zero answer or kNoCurrentForm.
ztfForm* CurrentForm() {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  return queue != nullptr ? ztfForm::AsForm(queue->GetCurrentForm()) : nullptr;
}

zbsId8 KeyOf(const std::uint8_t* bytes) {
  zbsId8 key;
  key.SetBytes(bytes);
  return key;
}

// The form named by a popped path cell (mode 0); the current form for an
// empty path; null when it does not resolve.
ztfForm* PathForm(const Popped& path, std::uint16_t mode) {
  // Kind 5 is a path cell. Other kinds name no form, which callers treat like a path that does not
  // resolve.
  if (path.cell.kind != 5) return nullptr;
  if (path.cell.pathLength == 0) return CurrentForm();
  return zCalcResolvePathCached(mode, path.cell.path, path.cell.pathLength, path.cell.pathHead);
}

// A copy of the field's value at the row (null when it holds none).
zfdValueCell* FieldValue(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (form == nullptr) return nullptr;
  zbsStatus status = 0;
  const ztfField* entry = form->GetField(&status, field, row, false);
  // The entry belongs to the form, so a copy is made that can be pushed and released apart from
  // it.
  return entry != nullptr ? CopyValue(&entry->GetValue()) : nullptr;
}

std::uint16_t FieldByKey(ztfForm* form, const zbsId8& key) {
  if (form == nullptr) return 0;
  zbsStatus status = 0;
  const std::uint16_t field = form->FindFieldNumber(key, &status);
  // 0 stands for "no such field". The lookup status is dropped on purpose of that answer: the
  // operations that load or sum by key push a missing value for field 0 instead of ending the run.
  return status == 0 ? field : 0;
}

// Creates the forms along a path that do not exist yet, each under the one
// before it.
ZBS_NODISCARD zbsStatus EnsurePath(const zCalcPathElement* path, std::uint16_t length, std::uint16_t attribute) {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  ztfForm* current = CurrentForm();
  if (queue == nullptr || current == nullptr || queue->GetCurrentFormPass() == nullptr) return zcalc::kNoCurrentForm;
  // When the whole path already resolves there is nothing to make, and the level-by-level walk is
  // skipped.
  if (zCalcResolvePath(0, path, length, attribute) != nullptr) return 0;
  std::vector<zCalcPathElement> merged;
  zbsStatus merging = 0;
  // Joins the path with the key of the form pass being calculated, so that the walk below can
  // start at the form set. When nothing is merged, the status of the merge is the answer, which
  // may be 0.
  if (!zCalcMergePath(&merging, queue->GetCurrentFormPass()->GetPathKey(), path, length, attribute, &merged)) {
    return merging;
  }
  ztfFormSet* formSet = current->GetConcreteFormSet();
  zfdFormDefSet* set = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (set == nullptr) return 0;
  ztfForm* place = nullptr;
  for (const zCalcPathElement& level : merged) {
    zbsId8 name;
    name.SetBytes(level.name);
    // The first level is looked up in the form set, each later one among the children of the form
    // found or made just before it.
    ztfForm* found = place == nullptr ? ztfForm::AsForm(formSet->FindForm(name, level.copy))
                                      : ztfForm::AsForm(place->FindChildForm(name, level.copy));
    if (found == nullptr) {
      const zfdFormDef* definition = set->Find(name);
      // A name without a definition ends the walk with status 0; forms already made for the
      // earlier levels stay.
      if (definition == nullptr) return 0;
      zbsStatus status = 0;
      // A child form needs the form above it, and a form made in the form set must be the first
      // level. A definition of another kind below the first level matches neither branch, so found
      // stays null and the walk ends with 0.
      if (definition->GetKind() == zfdFormDef::kChild && place != nullptr) {
        found = place->CreateChildForm(&status, name, level.copy, 0, 0);
      } else if (place == nullptr) {
        found = ztfForm::AsForm(formSet->CreateFormCopy(&status, name, level.copy, 0));
      }
      if (status != 0) return status;
      if (found == nullptr) return 0;
    }
    // The form found or made here becomes the parent of the next level.
    place = found;
  }
  return 0;
}

// The next copy number of the path's form when its definition allows
// copies, else the number of its copies.
std::uint16_t CopiesOfPath(const zCalcPathElement* path, std::uint16_t length, std::uint16_t attribute) {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  if (queue == nullptr || queue->GetCurrentFormPass() == nullptr || queue->GetCurrentFormSetState() == nullptr) {
    return 0;
  }
  std::vector<zCalcPathElement> merged;
  zbsStatus merging = 0;
  if (!zCalcMergePath(&merging, queue->GetCurrentFormPass()->GetPathKey(), path, length, attribute, &merged)) {
    return 0;  // no path, or no memory for it: no copies counted
  }
  const zCalcFormPass* pass = queue->GetCurrentFormSetState()->FindByKey(merged, 1);
  // Flag 8 of the definition is what selects the next copy number over the count.
  if (pass != nullptr && pass->GetForm()->GetDefinition() != nullptr && pass->GetForm()->GetDefinition()->HasFlag(8)) {
    ztfFormBase* form = pass->GetForm();
    const zbsId8 name = form->GetNameKey();
    // Children are numbered within their parent, other forms within the form set. With a highest
    // copy number of 3 in the form set, the answer is 4.
    if (form->GetParent() != nullptr) return form->GetParent()->GetNextChildCopyNumber(name);
    return static_cast<std::uint16_t>(form->GetFormSet()->GetHighestCopyNumber(name) + 1);
  }
  // Also reached when no pass matches the path; the count is then taken from the merged key alone.
  return queue->GetCurrentFormSetState()->CountByKey(merged);
}

// Stores a supporting-details total into the parent line it details.
ZBS_NODISCARD zbsStatus StoreDetailTotal(zfdValueCell* value) {
  // Takes over the value: each return before the final StoreValue gives it back with FreeValue,
  // and the caller must not touch it after the call.
  ztfForm* form = CurrentForm();
  ztfForm* parent = form != nullptr ? ztfForm::AsForm(form->GetParent()) : nullptr;
  if (parent == nullptr) {
    FreeValue(value);
    return zcalc::kNoCurrentForm;
  }
  // The details form itself knows which field and row of its parent it details, so the operation
  // needs no reference on the stack.
  const std::uint16_t field = form->GetParentField();
  const std::uint16_t row = form->GetParentRow();
  zbsStatus status = 0;
  const std::uint8_t type = parent->GetFieldType(&status, field);
  // The total must have the type of the parent's field. The old value is freed whether or not the
  // conversion worked, and the converted one, possibly null, takes its place.
  if (status == 0 && value != nullptr && value->GetType() != type) {
    zfdValueCell* converted = nullptr;
    status = zCalcConvertValue(value, type, &converted);
    FreeValue(value);
    value = converted;
  }
  if (status != 0) {
    FreeValue(value);
    return status;
  }
  // The stored value's marks follow the marks of the details' own values.
  std::uint16_t flags = 0x12;
  if ((status = form->Lock()) == 0) {
    bool some32 = false;
    bool some128 = false;
    bool some512 = false;
    bool some4 = false;
    std::uint16_t f = 0;
    std::uint16_t r = 0;
    ztfField* entry = nullptr;
    std::uint16_t walk = 0;
    zbsStatus st = 0;
    // Gathers four marks over the entries of the details form. The form stays locked while the
    // walk hands out pointers to its entries.
    while (form->NextEntry(&st, &f, &r, &entry, &walk)) {
      if (entry == nullptr) continue;
      const std::uint16_t e = entry->GetFlags();
      some32 = some32 || (e & 32) != 0;
      some128 = some128 || (e & 128) != 0;
      some512 = some512 || (e & 512) != 0;
      some4 = some4 || (e & 4) != 0;
    }
    (void)form->Unlock();  // giving back the lock taken above cannot fail
    // Each number is 0x12 plus one mark: 50 adds 32, 146 adds 128, 530 adds 512. Just the first
    // mark found in that order counts, while mark 4 is added on top: entries with 128 and 4 give
    // 146 + 4 = 150.
    flags = some32 ? 50 : (some128 ? 146 : (some512 ? 530 : 18));
    if (some4) flags |= 4;
  }
  zbsStatus st = 0;
  const ztfField* existing = parent->GetField(&st, field, row, true);
  if (existing != nullptr) {
    const std::uint16_t e = existing->GetFlags();
    // A parent entry with bits 1 and 2 set and neither 8 nor 0x10 is kept, and the total is
    // dropped without an error. Flags of 3 stop here; flags of 0x13 go on to the store.
    if ((e & 3) == 3 && (e & 0x18) == 0) {
      FreeValue(value);
      return 0;
    }
  }
  // A missing total is stored as a zero of the field's type. The exception is an entry with bit 1
  // and without 0x10, for which null itself is passed to StoreValue.
  if (value == nullptr &&
      (existing == nullptr || (existing->GetFlags() & 1) == 0 || (existing->GetFlags() & 0x10) != 0)) {
    value = NewValue(&status, 0, type);
    if (status != 0) return status;
  }
  // Asked just before storing, so that a total from a run that ran short of memory does not reach
  // the parent.
  if (zCalcRunLostMemory()) {
    FreeValue(value);
    return zbs::kNoMemory;
  }
  zCalcQueue* queue = zCalcQueue::GetInstance();
  // The value is handed over here and is not freed afterwards, whatever the status. The queue's
  // listener goes along as the source of the change.
  return parent->StoreValue(field, row, value, flags, queue != nullptr ? queue->GetListener() : nullptr,
                            value != nullptr ? value->GetFlags() : 0, 0xFFFF, 0xFF);
}

}  // namespace

zbsStatus zCalcFormulaMachine::ExecuteBuiltin(std::uint8_t opcode, const std::uint8_t* operand) {
  // The user may stop an interruptible run: asked on the first built-in of
  // a run and then on every hundredth.
  if (m_poll != 0 && m_builtins == 0 && zCalcQueue::StopRequested() != 0) return zcalc::kStopped;
  const zbsStatus status = Builtin(opcode, operand);
  // Counted after the operation, because kEnsureForms sets the counter to 0 itself; it then leaves
  // here as 1.
  if (++m_builtins >= 100) m_builtins = 0;
  return status;
}

zbsStatus zCalcFormulaMachine::PopRowRange(std::uint16_t field, std::int32_t* first, std::int32_t* last,
                                           bool* missing) {
  bool lastMissing = false;
  bool firstMissing = false;
  // The last row was pushed after the first and so comes off first. A missing last row does not
  // end the work: the first row is still popped, which keeps the stack in step.
  zbsStatus status = PopRow(field, last, &lastMissing);
  if (status == 0) status = PopRow(field, first, &firstMissing);
  *missing = lastMissing || firstMissing;
  return status;
}

zbsStatus zCalcFormulaMachine::PushRowSum(ztfForm* form, std::uint16_t field, std::int32_t first, std::int32_t last) {
  zfdValueCell* sum = nullptr;
  // On a failed sum nothing is pushed and the status ends the operation.
  if (const zbsStatus status = zCalcSumFieldRows(form, field, first, last, &sum)) return status;
  return PushValue(sum, 1, 0);
}

// Pops one row operand and turns it into a row number of the field's table. A missing operand is
// no error: the row stays 0, the missing flag is set, and the caller decides what that means.
zbsStatus zCalcFormulaMachine::PopRow(std::uint16_t field, std::int32_t* row, bool* missing) {
  Popped value;
  *row = 0;
  *missing = false;
  if (!TakeTop(&value.cell)) return zbs::kCapacity;
  // An integer cell is already a row number and is taken as it is.
  if (value.cell.kind == 1) {
    *row = static_cast<std::int32_t>(value.cell.payload & 0xFFFF);
    return 0;
  }
  if (value.Value() == nullptr) {
    *missing = true;
    return 0;
  }
  *row = value.Mantissa();
  // Kind 2 marks a number counted by the row labels of the form, which need not begin at 1, so it
  // is brought to a count from 1.
  if (value.cell.kind == 2) {
    ztfForm* form = CurrentForm();
    zfdFormDef* definition = form != nullptr ? form->GetDefinition() : nullptr;
    // Remains 1 when there is no definition, the lock fails or the field has no rows; the number
    // then passes unchanged.
    std::int32_t first = 1;
    if (definition != nullptr && definition->Lock() == 0) {
      if (definition->GetRowLimitOfField(field) != 0) {
        const std::uint8_t label = definition->GetFirstRowLabelOfField(field);
        // The label is either a digit character or a plain number. With the label '3' a value of 5
        // becomes 5 - 3 + 1 = 3; with the label 10 a value of 12 also becomes 3.
        first = label >= '1' && label <= '9' ? label - '0' : label;
      }
      (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
    }
    *row = *row - first + 1;
  }
  return 0;
}

// Serves the four storing operations in three steps: prepare the value in the field's type, decide
// under the form's lock whether the present entry may be replaced, then store. Until the store,
// the prepared value belongs to this method and is freed on each way out.
zbsStatus zCalcFormulaMachine::StoreField(std::uint8_t opcode) {
  Popped value;
  Popped reference;
  // The value lies above the reference, so it comes off first; kClearField has no value on the
  // stack.
  if (opcode != zfdop::kClearField && !TakeTop(&value.cell)) return zbs::kCapacity;
  if (!TakeTop(&reference.cell)) return zbs::kCapacity;
  ztfForm* form = CurrentForm();
  if (form == nullptr) return zcalc::kNoCurrentForm;
  // Undoes the packing of kFieldRef: field in the low half, row in the high half. 0x0003000C is
  // field 12, row 3.
  const std::uint16_t field = static_cast<std::uint16_t>(reference.cell.payload & 0xFFFF);
  const std::uint16_t row = static_cast<std::uint16_t>(reference.cell.payload >> 16);
  zbsStatus status = 0;
  const std::uint8_t type = form->GetFieldType(&status, field);
  if (status != 0) return status;

  // The value prepared in the field's type.
  zfdValueCell* prepared = nullptr;
  if (opcode != zfdop::kClearField) {
    // An integer cell is stored as a truth value: 5 is stored as 1, and 0 as 0. Text types get the
    // character through ParseText, because their payload is not the number itself.
    if (value.cell.kind == 1) {
      prepared = AllocValueCell();
      if (prepared == nullptr) return zbs::kNoMemory;
      prepared->Init(type, 0, 0);
      if (IsTextValueType(type)) {
        zbsString text;
        status = text.SetText(value.cell.payload != 0 ? "1" : "0");
        if (status == 0) status = prepared->ParseText(type, text, zfd::kDefaultHeap);
      } else {
        prepared->SetPayload(value.cell.payload != 0 ? 1 : 0);
      }
    } else if (value.Value() != nullptr) {
      // The error mark is cleared on a local cell, so the conversion starts without it and the
      // popped cell keeps its own flags.
      zfdValueCell source;
      source.Init(0, 0, 0);
      source = *value.Value();
      source.ClearFlags(zfd::kFlagError);
      status = zCalcConvertValue(&source, type, &prepared);
    }
    // The overflow report covers whole numbers and decimals, types 10 to 20; other types skip it.
    if (status == 0 && prepared != nullptr && type >= 10 && type <= 20)
      status = zCalcReportOverflow(field, row, prepared);
    if (status != 0) {
      FreeValue(prepared);
      return status;
    }
  }

  // Whether to store.
  bool store = true;
  if ((status = form->Lock()) != 0) {
    FreeValue(prepared);
    return status;
  }
  zbsStatus lookup = 0;
  // The entry is read under the lock, and the decision is finished before the lock is given back,
  // since the pointer belongs to the form.
  const ztfField* entry = form->GetField(&lookup, field, row, true);
  if (entry != nullptr) {
    const std::uint16_t flags = entry->GetFlags();
    // An overridden entry stays as it is, whichever of the four operations is running.
    if ((flags & ztfEntryFlag::kOverride) != 0) {
      store = false;
    } else if ((flags & ztfEntryFlag::kHasValue) != 0) {
      // These two operations fill gaps: they do not replace a value already there.
      if (opcode == zfdop::kStoreCalculated || opcode == zfdop::kStoreGroupField) store = false;
      // Kind 6 comes from kFieldRefIfValue: a missing result then leaves the present value alone,
      // while a kind 7 reference lets it be emptied.
      if (reference.cell.kind == 6 && prepared == nullptr) store = false;
    } else if (entry->GetValue().GetType() == zfd::kTypeCheck &&
               (opcode == zfdop::kStoreGroupField || prepared == nullptr)) {
      std::uint8_t headType = 0;
      std::uint16_t head = 0;
      // For a check field without a value, the marked field before it acts as the head of its
      // group. When the head has an entry in the same row, the store is skipped; a field that is
      // its own head does not block itself.
      if (form->FindPreviousMarkedField(field, row, &headType, &head) == 0 && head != field) {
        if (form->GetField(&lookup, head, row, false) != nullptr) store = false;
      }
    }
  } else if (opcode == zfdop::kStoreGroupField && type == zfd::kTypeCheck) {
    std::uint8_t headType = 0;
    std::uint16_t head = 0;
    if (form->FindPreviousMarkedField(field, row, &headType, &head) == 0 && head != field &&
        form->GetField(&lookup, head, row, false) != nullptr) {
      store = false;
    }
  }
  (void)form->Unlock();  // giving back the lock taken above cannot fail
  if (!store) {
    FreeValue(prepared);
    return 0;
  }
  if (zCalcRunLostMemory()) {
    FreeValue(prepared);
    return zbs::kNoMemory;
  }
  // The order of these tests matters: emptying a field and kStoreCalculated pass mode 0, but
  // kStoreGroupField comes last and gets 0x1002 even for a missing value.
  std::uint16_t mode = ztfEntryFlag::kCalculated;
  if (prepared == nullptr || opcode == zfdop::kStoreCalculated) mode = 0;
  if (opcode == zfdop::kStoreGroupField) mode = 0x1002;
  zCalcQueue* queue = zCalcQueue::GetInstance();
  ztfEventListener* source = queue != nullptr ? queue->GetListener() : nullptr;
  // The prepared value is handed over here and not freed afterwards. Its flags are passed
  // separately, with 0 for null.
  return form->StoreValue(field, row, prepared, mode, source, prepared != nullptr ? prepared->GetFlags() : 0, 0xFFFF,
                          0xFF);
}

// Runs a function block on this same machine: the arguments are popped into parameter slots, the
// machine is pointed at the function's reader, and the caller's position is put back at the end.
// The returns before the slots are filled leave the machine's position untouched.
zbsStatus zCalcFormulaMachine::CallFunction(std::uint16_t function) {
  // Function blocks calling each other without end would exhaust the
  // program's own stack before the value stack: such a run stops.
  static int depth = 0;
  // The counter is static and so shared by all machines. The guard object below lowers it again on
  // each return.
  if (depth >= zcalc::kMaxCallDepth) return zbs::kCapacity;
  struct Depth {
    Depth() { ++depth; }
    ~Depth() { --depth; }
  } nested;
  zCalcFormulaReader* caller = GetReader();
  zCalcVariableSlot* callerParams = m_params;
  zCalcFormulaReader* runReader = m_runReader;
  const std::uint16_t callerBuiltins = m_builtins;
  zfdFormDef* definition = runReader != nullptr ? runReader->GetDefinition() : nullptr;
  if (definition == nullptr) return zcalc::kNoCurrentForm;
  // When the run's reader is a library reader, its name table is passed on to the function's
  // reader; otherwise there is none to pass.
  auto* named = dynamic_cast<zCalcLibraryReader*>(runReader);
  std::unique_ptr<zCalcLibraryReader> reader = zbs::New<zCalcLibraryReader>(
      nullptr, definition, static_cast<std::uint16_t>(zCalcLibraryReader::kFirstFunction + function),
      named != nullptr ? named->GetNames() : nullptr);
  if (reader == nullptr) return zbs::kNoMemory;
  zbsStatus status = reader->Open();
  if (status != 0) return status;
  const std::uint16_t count = reader->GetParameterCount();
  std::vector<zCalcVariableSlot> params;
  if (zbs::Try([&] { params.resize(count); }) != zbs::kOk) {
    reader->Close();
    return zbs::kNoMemory;
  }
  // Each slot gets its declared type first, because the arguments below are converted to the type
  // found in the slot.
  for (std::uint16_t i = 0; i < count; ++i) params[i].value.Init(reader->GetParameterType(i), 0, 0);
  zbsStatus kept = 0;
  // The last argument is on top of the stack, so the slots are filled backwards: with three
  // parameters the order is 2, 1, 0.
  for (std::uint16_t i = count; i-- > 0;) {
    Popped argument;
    if (!TakeTop(&argument.cell)) {
      status = zbs::kCapacity;
      break;
    }
    zCalcVariableSlot& slot = params[i];
    const std::uint8_t type = slot.value.GetType();
    if (argument.cell.kind == 1) {
      // An integer 0 leaves the slot as it was initialised, and any other integer becomes 1 or the
      // text "1".
      if (argument.cell.payload == 0) continue;
      if (IsTextValueType(type)) {
        zbsString one;
        const bool haveOne = one.SetText("1") == 0;
        slot.value.Release();
        slot.value.Init(type, 0, 0);
        if (haveOne && slot.value.ParseText(type, one, zfd::kDefaultHeap) == 0) slot.set = 1;
      } else {
        slot.value.Init(type, 1, 0);
        slot.set = 1;
      }
    } else if (argument.Value() != nullptr) {
      zfdValueCell* converted = nullptr;
      const zbsStatus step = zCalcConvertValue(argument.Value(), type, &converted);
      zbsStatus copied = 0;
      if (converted != nullptr) {
        slot.value.Release();
        copied = slot.value.InitCopy(*converted);
        slot.set = copied == 0 ? 1 : 0;
        // Remembers that the argument was a kind 2 row number, the mark PopRow looks at when it
        // converts labels.
        slot.rowNumber = argument.cell.kind == 2 ? 1 : 0;
      }
      // The slot has its own copy by now, so the converted value is freed whether or not the copy
      // worked.
      FreeValue(converted);
      if (copied != 0) {
        status = copied;
        break;
      }
      if (step != 0) {
        if (IsFatalStatus(step)) {
          status = step;
          break;
        }
        // A conversion status that is not fatal does not stop the call: the function still runs,
        // and the status is answered at the end unless a worse one has come up. Of several, the
        // latest is kept.
        kept = step;
      }
    }
  }
  const bool delivers = reader->GetResultFlag() != 0;
  reader->Close();
  if (status == 0) {
    // From here the machine refers to the local reader and slots, so nothing may return before
    // SetPosition has restored the caller's.
    Reset(reader.get(), count != 0 ? params.data() : nullptr);
    m_runReader = runReader;  // the run's name table stays the caller's
    status = RunFormula();
    if (status == 0) {
      zfdValueCell* result = reader->TakeResult();
      // A function without the result flag leaves nothing on the stack; its result, if any, is
      // freed.
      if (delivers) {
        status = PushValue(result, result != nullptr ? 1 : 0, 0);
      } else {
        FreeValue(result);
      }
    }
  }
  for (zCalcVariableSlot& slot : params) slot.value.Release();
  SetPosition(caller, callerParams);
  m_runReader = runReader;
  // Built-ins run inside the function do not count for the caller, whose count continues from
  // where it stood.
  m_builtins = callerBuiltins;
  return status != 0 ? status : kept;
}

// Carries out one operation. Its fixed operands are read from the bytes at operand and the others
// are popped, topmost first. Popped cells are released when their holder goes out of scope, so
// early returns need no cleanup for them.
zbsStatus zCalcFormulaMachine::Builtin(std::uint8_t opcode, const std::uint8_t* operand) {
  zbsStatus status = 0;
  switch (opcode) {
    case zfdop::kCopyNumber: {
      ztfForm* form = CurrentForm();
      if (form == nullptr) return zcalc::kNoCurrentForm;
      zfdValueCell* number = NewValue(&status, form->GetCopyNumber(), zfd::kTypeInteger);
      return status != 0 ? status : PushValue(number, 1, 0);
    }
    case zfdop::kDiscard: {
      Popped value;
      // The holder's destructor releases the cell, which is all the operation has to do.
      return TakeTop(&value.cell) ? 0 : zbs::kCapacity;
    }
    case zfdop::kNoOperation: return 0;
    case zfdop::kClearField:
    case zfdop::kStoreField:
    case zfdop::kStoreCalculated:
    case zfdop::kStoreGroupField: return StoreField(opcode);
    case zfdop::kSumRows: {
      const std::uint16_t field = Le16(operand);
      std::int32_t first = 0;
      std::int32_t last = 0;
      bool missing = false;
      if ((status = PopRowRange(field, &first, &last, &missing)) != 0) return status;
      // A range with a missing end gives a missing value, not a sum of 0.
      if (missing) return PushValue(nullptr, 0, 0);
      ztfForm* form = CurrentForm();
      if (form == nullptr) return zcalc::kNoCurrentForm;
      return PushRowSum(form, field, first, last);
    }
    case zfdop::kSumPathRows: {
      Popped path;
      if (!TakeTop(&path.cell)) return zbs::kCapacity;
      // The path lies above the two rows. The range is popped even when the form or field is not
      // found, so that the stack is left the same either way.
      ztfForm* form = PathForm(path, 0);
      const std::uint16_t field = FieldByKey(form, KeyOf(operand));
      std::int32_t first = 0;
      std::int32_t last = 0;
      bool missing = false;
      if ((status = PopRowRange(field, &first, &last, &missing)) != 0) return status;
      if (missing || form == nullptr || field == 0) return PushValue(nullptr, 0, 0);
      return PushRowSum(form, field, first, last);
    }
    case zfdop::kCallFunction: return CallFunction(Le16(operand));
    case zfdop::kLoadField: {
      const std::uint16_t field = Le16(operand);
      std::int32_t row = 0;
      bool missing = false;
      // The third byte tells whether a row was pushed; without one, or with a missing one, row 0
      // is read.
      if (operand[2] != 0 && (status = PopRow(field, &row, &missing)) != 0) return status;
      return PushValue(FieldValue(CurrentForm(), field, static_cast<std::uint16_t>(row)), 1, 0);
    }
    case zfdop::kFieldRef:
    case zfdop::kFieldRefIfValue: {
      const std::uint16_t field = Le16(operand);
      std::int32_t row = 0;
      bool missing = false;
      if (operand[2] != 0 && (status = PopRow(field, &row, &missing)) != 0) return status;
      // Packs the field into the low and the row into the high 16 bits, as StoreField expects. The
      // kind, 7 or 6, carries the difference between the two operations to the store.
      return PushPlain(opcode == zfdop::kFieldRef ? 7 : 6, field | (static_cast<std::uint32_t>(row & 0xFFFF) << 16));
    }
    case zfdop::kLoadPathField: {
      std::int32_t row = 0;
      bool missing = false;
      // The operand has two forms. If it begins with FF FF, the next two bytes are a field number,
      // so FF FF 0C 00 means field 12; otherwise its first eight bytes are the field's key. Byte 8
      // tells whether a row was pushed above the path.
      const bool byNumber = Le16(operand) == 0xFFFF;
      if (operand[8] != 0 && (status = PopRow(byNumber ? Le16(operand + 2) : 0, &row, &missing)) != 0) return status;
      Popped path;
      if (!TakeTop(&path.cell)) return zbs::kCapacity;
      ztfForm* form = PathForm(path, 0);
      const std::uint16_t field = byNumber ? Le16(operand + 2) : FieldByKey(form, KeyOf(operand));
      return PushValue(field != 0 ? FieldValue(form, field, static_cast<std::uint16_t>(row)) : nullptr, 1, 0);
    }
    case zfdop::kLoadParentField: {
      std::int32_t row = 0;
      if (operand[8] != 0) {
        Popped value;
        if (!TakeTop(&value.cell)) return zbs::kCapacity;
        // The row is used as the bare number, without the label adjustment PopRow makes.
        row = value.Mantissa();
      }
      ztfForm* form = CurrentForm();
      ztfForm* parent = form != nullptr ? ztfForm::AsForm(form->GetParent()) : nullptr;
      const std::uint16_t field = FieldByKey(parent, KeyOf(operand));
      return PushValue(field != 0 ? FieldValue(parent, field, static_cast<std::uint16_t>(row)) : nullptr, 1, 0);
    }
    case zfdop::kFormName: {
      status = PushPlain(4, 0);
      if (status == 0) {
        // The name index is written into the cell just pushed, and only after a successful push;
        // otherwise another cell would be changed.
        const_cast<zCalcVMValue*>(GetCell(GetTop()))->nameIndex = Le16(operand);
      }
      return status;
    }
    case zfdop::kMakePath: {
      const std::uint16_t n = Le16(operand);
      zCalcPathElement* path = n != 0 ? zbs::NewArray<zCalcPathElement>(nullptr, n).release() : nullptr;
      if (n != 0 && path == nullptr) return zbs::kNoMemory;
      std::uint16_t head = 0;
      // Builds the path from its last element to its first, as they come off the stack. For A, B,
      // 2 with n = 2, the number 2 and then B give the second element, and A alone gives the first
      // with copy 0.
      for (std::uint16_t i = n; i-- > 0;) {
        Popped component;
        if (!TakeTop(&component.cell)) {
          delete[] path;
          return zbs::kCapacity;
        }
        std::uint16_t copy = 0;
        // A cell that is not a name (kind 4) is a copy number, and its name lies beneath it.
        if (component.cell.kind != 4) {
          copy = static_cast<std::uint16_t>(component.Mantissa());
          Popped name;
          if (!TakeTop(&name.cell)) {
            delete[] path;
            return zbs::kCapacity;
          }
          component.cell.nameIndex = name.cell.nameIndex;
        }
        zbsId8 formName;
        std::uint16_t attribute = 0;
        // Name indexes belong to the run's name table. Inside a function GetReader would answer
        // the function's reader, so the run's reader is preferred.
        const zCalcFormulaReader* names = m_runReader != nullptr ? m_runReader : GetReader();
        if (names != nullptr) names->GetFormName(component.cell.nameIndex, &formName, &attribute);
        std::memcpy(path[i].name, formName.GetBytes(), sizeof path[i].name);
        path[i].copy = copy;
        if (i == 0) head = attribute;
      }
      // The array goes with the path cell and is not freed here. The head attribute is that of the
      // first element, and n = 0 makes the empty path that PathForm reads as the current form.
      return PushPath(path, n, head);
    }
    case zfdop::kTableLookup: {
      Popped key;
      Popped table;
      Popped name;
      if (!TakeTop(&key.cell) || !TakeTop(&table.cell)) return zbs::kCapacity;
      // With a nonzero first byte, a form name lies beneath the table number and the key, and the
      // table is taken from that form's definition instead of the current one.
      if (operand[0] != 0 && !TakeTop(&name.cell)) return zbs::kCapacity;
      ztfForm* form = CurrentForm();
      zfdFormDef* definition = form != nullptr ? form->GetDefinition() : nullptr;
      if (operand[0] != 0 && form != nullptr) {
        zbsId8 formName;
        std::uint16_t attribute = 0;
        const zCalcFormulaReader* names = m_runReader != nullptr ? m_runReader : GetReader();
        zfdFormDefSet* set = form->GetFormSet() != nullptr ? form->GetFormSet()->GetFormDefinition() : nullptr;
        definition =
            names != nullptr && set != nullptr && names->GetFormName(name.cell.nameIndex, &formName, &attribute)
                ? set->Find(formName)
                : nullptr;
      }
      if (definition == nullptr) return zcalc::kNoCurrentForm;
      zCalcLookupTable lookup;
      if ((status = lookup.Open(definition, static_cast<std::uint16_t>(table.Mantissa()))) != 0) return status;
      // Tested after the table is opened, so a table that cannot be opened is reported even when
      // the key is missing.
      if (key.Value() == nullptr && key.cell.kind != 1) return PushValue(nullptr, 0, 0);
      zfdValueCell* converted = nullptr;
      if (key.cell.kind == 1) {
        converted = NewValue(&status, key.cell.payload & 0xFFFF, lookup.GetKeyType());
      } else if (key.Value()->GetType() != lookup.GetKeyType()) {
        // A key of another type goes through its text: it is formatted, then parsed again in the
        // table's key type.
        zbsString text;
        status = key.Value()->Format(text, 3);
        if (status == 0) converted = NewValue(&status, 0, lookup.GetKeyType());
        if (converted != nullptr) status = converted->ParseText(lookup.GetKeyType(), text, zfd::kDefaultHeap);
      } else {
        converted = CopyValue(key.Value());
      }
      if (status != 0 || converted == nullptr) {
        FreeValue(converted);
        return status != 0 ? status : zbs::kNoMemory;
      }
      std::int32_t found = 0;
      // The table is searched by the 32-bit payload, which is why the key had to be in the table's
      // own type. A miss pushes a missing value and is no error.
      const bool hit = lookup.Lookup(static_cast<std::int32_t>(converted->GetPayload()), &found);
      FreeValue(converted);
      zfdValueCell* result =
          hit ? NewValue(&status, static_cast<std::uint32_t>(found), lookup.GetResultType()) : nullptr;
      return status != 0 ? status : PushValue(result, 1, 0);
    }
    case zfdop::kReviewCheck:
    case zfdop::kReviewCheckValue: {
      const std::uint8_t check = operand[0];
      const std::uint8_t extra = operand[1];
      Popped third;
      Popped second;
      Popped row;
      Popped field;
      // The second byte says how many comparison values were pushed, up to two; they lie above the
      // row and the field.
      if (extra >= 2 && !TakeTop(&third.cell)) return zbs::kCapacity;
      if (extra >= 1 && !TakeTop(&second.cell)) return zbs::kCapacity;
      if (!TakeTop(&row.cell) || !TakeTop(&field.cell)) return zbs::kCapacity;
      // Integers taking part in a comparison become numbers.
      zfdValueCell* a = second.cell.kind == 1 ? NewValue(&status, second.cell.payload & 0xFFFF, zfd::kTypeInteger)
                                              : CopyValue(second.Value());
      zfdValueCell* b = third.cell.kind == 1 ? NewValue(&status, third.cell.payload & 0xFFFF, zfd::kTypeInteger)
                                             : CopyValue(third.Value());
      std::uint16_t result = 1;
      if (status == 0) {
        // The check reads the two values without taking them over, so both are freed below in
        // either case; FreeValue ignores null.
        status = zCalcReviewCheck(static_cast<std::uint16_t>(field.Raw()), static_cast<std::uint16_t>(row.Raw()), check,
                                  a, b, &result);
      }
      FreeValue(a);
      FreeValue(b);
      if (status != 0) return status;
      return opcode == zfdop::kReviewCheckValue ? PushInteger(result) : 0;
    }
    case zfdop::kReviewText:
    case zfdop::kReviewNote: {
      Popped text;
      Popped row;
      Popped field;
      if (!TakeTop(&text.cell) || !TakeTop(&row.cell) || !TakeTop(&field.cell)) return zbs::kCapacity;
      zbsString words;
      if (text.Value() != nullptr) (void)text.Value()->Format(words, 3);  // display text: on failure it stays shorter
      return zCalcAddDiagnostic(static_cast<std::uint16_t>(field.Raw()), static_cast<std::uint16_t>(row.Raw()),
                                opcode == zfdop::kReviewNote ? 36 : 0, words.GetText());
    }
    case zfdop::kFirstFreeRow:
    case zfdop::kRowCount:
    case zfdop::kRowsUsed: {
      ztfForm* form = CurrentForm();
      Popped path;
      // The two counting operations can name another form by a path. kFirstFreeRow works on the
      // current form, though its key starts at byte 1 as well. A form that does not resolve counts
      // 0.
      if (opcode != zfdop::kFirstFreeRow && operand[0] != 0) {
        if (!TakeTop(&path.cell)) return zbs::kCapacity;
        form = PathForm(path, 0);
      }
      std::uint16_t count = 0;
      if (form != nullptr) {
        const zbsId8 key = KeyOf(operand + 1);
        zbsStatus st = 0;
        if (opcode == zfdop::kFirstFreeRow) {
          count = form->GetFirstFreeRowByKey(&st, key);
        } else if (opcode == zfdop::kRowCount) {
          count = form->GetTableRowsOfFieldKey(&st, key);
        } else {
          count = form->GetUsedRowCountByKey(&st, key);
        }
      }
      zfdValueCell* number = NewValue(&status, count, zfd::kTypeInteger);
      return status != 0 ? status : PushValue(number, 1, 0);
    }
    case zfdop::kHasEnteredData: {
      ztfForm* form = CurrentForm();
      Popped path;
      if (Le16(operand) == 1) {
        if (!TakeTop(&path.cell)) return zbs::kCapacity;
        form = PathForm(path, 0);
      }
      zbsStatus st = 0;
      return PushInteger(form != nullptr && form->HasEnteredData(&st) ? 1 : 0);
    }
    case zfdop::kIsFieldEntered: {
      Popped row;
      Popped field;
      Popped path;
      if (!TakeTop(&row.cell) || !TakeTop(&field.cell) || !TakeTop(&path.cell)) return zbs::kCapacity;
      ztfForm* form = PathForm(path, 0);
      bool entered = false;
      if (form != nullptr) {
        zbsStatus st = 0;
        const ztfField* entry =
            form->GetField(&st, static_cast<std::uint16_t>(field.Raw()), static_cast<std::uint16_t>(row.Raw()), true);
        if (entry != nullptr) {
          const std::uint16_t flags = entry->GetFlags();
          // A value counts as entered when it was not calculated, or when it was but also bears
          // mark 8 or 0x10.
          entered = (flags & ztfEntryFlag::kHasValue) != 0 &&
                    ((flags & ztfEntryFlag::kCalculated) == 0 || (flags & 0x0018) != 0);
        }
      }
      return PushInteger(entered ? 1 : 0);
    }
    case zfdop::kEnsureForms: {
      Popped path;
      if (!TakeTop(&path.cell)) return zbs::kCapacity;
      if (path.cell.kind == 5) status = EnsurePath(path.cell.path, path.cell.pathLength, path.cell.pathHead);
      // Making forms can take long, so the count starts afresh and the stop request is asked for
      // at once instead of at the next hundredth built-in.
      m_builtins = 0;
      if (status == 0 && m_poll != 0 && zCalcQueue::StopRequested() != 0) return zcalc::kStopped;
      return status;
    }
    case zfdop::kNextCopy: {
      Popped path;
      if (!TakeTop(&path.cell)) return zbs::kCapacity;
      std::uint16_t answer = 0;
      if (path.cell.kind == 5) answer = CopiesOfPath(path.cell.path, path.cell.pathLength, path.cell.pathHead);
      zfdValueCell* number = NewValue(&status, answer, zfd::kTypeInteger);
      return status != 0 ? status : PushValue(number, 1, 0);
    }
    case zfdop::kStoreParent: {
      Popped value;
      if (!TakeTop(&value.cell)) return zbs::kCapacity;
      // StoreDetailTotal takes over what it is given, so it gets a new value or a copy while the
      // popped cell is released on its own.
      zfdValueCell* given = value.cell.kind == 1 ? NewValue(&status, value.cell.payload & 0xFFFF, zfd::kTypeInteger)
                                                 : CopyValue(value.Value());
      if (status != 0) return status;
      return StoreDetailTotal(given);
    }
    case zfdop::kBillingHours: {
      // Reading the hours makes no clock: a form set without one has billed
      // nothing, and its saved return stays as it was.
      ztfForm* form = CurrentForm();
      zCalcBillingClock* clock = form != nullptr ? zCalcFindBillingClock(form->GetFormSet()) : nullptr;
      // Type 16 has four decimal places, so the hours are scaled by 10000: 5400 seconds give
      // 15000, or 1.5000 hours. The product is formed in 64 bits because 32 bits would overflow
      // beyond 214748 seconds, about 60 hours.
      const std::int64_t hours = clock != nullptr ? static_cast<std::int64_t>(clock->Update()) * 10000 / 3600 : 0;
      zfdValueCell* value = NewValue(&status, static_cast<std::uint32_t>(hours), 16);
      return status != 0 ? status : PushValue(value, 1, 0);
    }
    default:
      // Not an operation of this machine (or one it does not carry out).
      return zcalc::kNoBuiltin;
  }
}
