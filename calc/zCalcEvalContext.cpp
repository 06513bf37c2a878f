/*
 * Runs compiled rule code record by record, and finds and opens the review code blocks of a
 * definition. Bind supplies a record walker and a routine frame; Run then reads records until one
 * ends the run, and the handlers let the evaluator turn terms into values, which go into form
 * fields or the frame's variables. The walker's offset is the position that skips change and that
 * saved text records. The block part goes from a name to a number to an entry, and shares one
 * table of block names across the process.
 */
#include "calc/zCalcEvalContext.h"

#include <cstring>
#include <new>
#include <string>

#include "calc/valuelib.h"
#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcFormSetIndexStream.h"
#include "calc/zCalcRuleReferences.h"
#include "calc/zCalcSupport.h"
#include "calc/zbsEnvironment.h"
#include "formlib/evalrecords.h"
#include "formlib/status.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdDiagReviewInfoBlock.h"
#include "formlib/zfdEvalRecord.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdReviewRecord.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "returnmodel/io/blockindexreader.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/io/ztfNameTable.h"

namespace {

// The operation code of an indexed variable term.
constexpr std::uint32_t kIndexedVariable = 0x50009;
// The value type of a field that refers to another form.
constexpr std::uint8_t kTypeFormReference = 22;

bool ReadWordLine(zbsStream* stream, std::uint16_t* out) {
  stream->GetUShort(out);
  if (!stream->LastGetDelivered()) return false;
  stream->SkipLine();
  return true;
}

}  // namespace

// --- zCalcEvalContext ----------------------------------------------------------------------

zCalcEvalContext::zCalcEvalContext() = default;
zCalcEvalContext::~zCalcEvalContext() = default;

void zCalcEvalContext::Reset() {
  m_walker.reset();
  m_source = nullptr;
  m_result = 0;
  m_lastKind = 0;
}

// Takes over the walker but only borrows the frame, which must outlive the run. Rewinding makes
// the next Run begin at the first record, wherever the walker stood.
void zCalcEvalContext::Bind(std::unique_ptr<zfdRecordWalker> walker, zCalcEntry2500* source) {
  m_walker = std::move(walker);
  m_source = source;
  m_result = 0;
  m_lastKind = 0;
  if (m_walker) m_walker->Rewind();
}

std::unique_ptr<zfdKindedRecord> zCalcEvalContext::CreateRecord(std::uint8_t kind) { return zfdCreateEvalRecord(kind); }

// Each turn reads a kind, makes the record for it, fills it from the walker and evaluates it. A
// result of 0 goes on to the next record; a nonzero result, a failure or a stop ends the loop and
// leaves its outcome in m_result. With a failed status on entry nothing is read or changed.
std::uint16_t zCalcEvalContext::Run(zbsStatus* status, std::uint8_t* lastKind) {
  if (*status != 0) return zcalc::kRunError;
  for (;;) {
    // Running out of records, or having no walker, is treated as a record of kind 3, so it ends
    // the run as finished just as an explicit end record does.
    std::uint8_t kind = 3;
    if (!m_walker || !m_walker->ReadKind(&kind)) kind = 3;
    // A null record can mean an unknown kind or no memory. The counter tells them apart: if it has
    // moved since this point, an allocation failed.
    const std::uint32_t failuresBefore = zbs::AllocationFailures();
    std::unique_ptr<zfdKindedRecord> record = CreateRecord(kind);
    if (!record) {
      // No record of that kind, or no memory for it.
      *status = zbs::AllocationFailures() != failuresBefore ? zbs::kNoMemory : zcalc::kNoTermBody;
      m_result = zcalc::kRunError;
      break;
    }
    // Kind 3 is not read from the walker, since it may stand for the end of the code, where there
    // is nothing to read.
    if (kind != 3 && !m_walker->Next(*record)) {
      // The record does not fit its block: the compiled code is damaged,
      // unless a term could not be made for want of memory.
      *status = zbs::AllocationFailures() != failuresBefore ? zbs::kNoMemory : zbs::kCorrupt;
      m_result = zcalc::kRunError;
      break;
    }
    m_lastKind = kind;
    // Cleared for each record, so that only a stop raised while this record is evaluated counts.
    // An error is tested before the stop and wins over it.
    m_stop = 0;
    std::uint16_t result = EvaluateRecord(status, *record);
    record.reset();
    if (*status != 0) {
      m_result = zcalc::kRunError;
      break;
    }
    if (m_stop != 0) result = zcalc::kRunFinished;
    if (result != 0) {
      m_result = result;
      break;
    }
  }
  if (lastKind != nullptr) *lastKind = m_lastKind;
  return m_result;
}

// The handlers report trouble through the status while this still returns 0, so Run must test the
// status before the result. A kind that has a record but no case here ends the run with
// kNoTermBody.
std::uint16_t zCalcEvalContext::EvaluateRecord(zbsStatus* status, zfdKindedRecord& record) {
  if (*status != 0) return zcalc::kRunError;
  switch (record.GetKind()) {
    case 0: return 0;
    case 1: EvaluateAssignment(status, record); return 0;
    case 2: EvaluateSkip(status, record); return 0;
    case 3: return zcalc::kRunFinished;
    case 4: EvaluateFormLink(status, record); return 0;
    case 6: {
      const auto& expression = static_cast<const zfdEvalRecordKind6&>(record);
      zCalcScriptValue discarded;
      EvaluateCode(expression.GetTerm(), status, &discarded);
      return 0;
    }
    case 7: EvaluateTakeResult(status, record); return 0;
    default: *status = zcalc::kNoTermBody; return zcalc::kRunError;
  }
}

void zCalcEvalContext::EvaluateCode(const zfdCodeTerm& code, zbsStatus* status, zCalcScriptValue* result) {
  if (*status != 0) return;
  zCalcConditionEvaluator* evaluator = GetEvaluator();
  if (evaluator == nullptr) {
    *status = zcalc::kNoEvalService;
    return;
  }
  // Bound again for every term, so that paths and variables are read from this context's form set
  // and frame, whatever the evaluator served before.
  evaluator->Bind(m_owner, m_source);
  evaluator->Evaluate(status, &code, result);
  // A value too large for its type leaves the result empty: the run goes on.
  if (*status == zfd::kValueTooLarge) *status = 0;
}

// A failure also gives false, so a caller that negates the answer has to test the status, as
// EvaluateSkip does.
bool zCalcEvalContext::EvaluateCondition(const zfdCodeTerm& code, zbsStatus* status) {
  zCalcScriptValue value;
  EvaluateCode(code, status, &value);
  return *status == 0 && value.IsSlotTrue(1);
}

// Without a frame, reading a variable gives an empty value and SetVariable drops what it is given;
// neither is an error.
zbsStatus zCalcEvalContext::GetVariable(std::uint8_t key, zCalcScriptValue* out, std::uint16_t slot) {
  if (m_source == nullptr) return zCalcConditionEvaluator::EmptyResult(out);
  return m_source->AssignEntry(key, *out, nullptr, slot);
}

zbsStatus zCalcEvalContext::SetVariable(std::uint8_t key, const zCalcScriptValue& value, std::uint16_t slot) {
  return m_source != nullptr ? m_source->SetEntry(key, value, slot) : 0;
}

void zCalcEvalContext::SkipBytes(std::uint16_t n) {
  if (m_walker) m_walker->Skip(n);
}

std::uint16_t zCalcEvalContext::GetReadOffset() const { return m_walker ? m_walker->GetOffset() : 0; }

// Joins the frame's text, a space, the read offset and, unless it is 0, the number of question
// records in brackets: frame text A, offset 120 and 3 questions give A 120(3). Without an owner or
// a frame the text stays empty with status 0, but a frame that has no text is an error.
void zCalcEvalContext::Describe(zbsStatus* status, zbsString& text) {
  text.Empty();
  if (*status != 0 || m_owner == nullptr || m_source == nullptr) return;
  zbsString frame;
  m_source->Describe(frame);
  if (frame.GetLength() == 0) {
    *status = zcalc::kNullFrame;
    return;
  }
  std::string out = frame.GetText();
  out += ' ';
  out += std::to_string(GetReadOffset());
  if (const std::uint16_t questions = CountQuestionRecords(); questions != 0) {
    out += '(' + std::to_string(questions) + ')';
  }
  *status = text.SetText(out.c_str());
}

// Writes three numbers, each followed by a line feed (byte 10); ReadText expects them in this
// order. The walker and the frame are not written, so the caller has to supply both when reading.
void zCalcEvalContext::WriteText(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  stream->PutUShort(m_result);
  stream->PutByte(10);
  stream->PutUShort(m_lastKind);
  stream->PutByte(10);
  stream->PutUShort(GetReadOffset());
  stream->PutByte(10);
  *status = stream->GetStatus();
}

// Everything is read into locals before a member changes, so a failed read leaves the context as
// it was. Unlike Bind this does not rewind: the walker is moved by the saved offset, and the next
// Run continues from there.
void zCalcEvalContext::ReadText(zbsStatus* status, zbsStream* stream, std::unique_ptr<zfdRecordWalker> walker,
                                zCalcEntry2500* source) {
  if (*status != 0) return;
  std::uint16_t result = 0;
  std::uint16_t kind = 0;
  std::uint16_t offset = 0;
  const bool read = ReadWordLine(stream, &result) && ReadWordLine(stream, &kind) && ReadWordLine(stream, &offset);
  if (!read) {
    *status = stream->GetStatus() != 0 ? stream->GetStatus() : zbs::kReadFailed;
    return;
  }
  m_walker = std::move(walker);
  m_source = source;
  m_result = result;
  m_lastKind = static_cast<std::uint8_t>(kind);
  if (m_walker) m_walker->Skip(offset);
}

// The body must be that of a kind-7 term, since the cast is not checked. The evaluator is left
// bound to this context afterwards, which EvaluateFormLink relies on.
void zCalcEvalContext::ResolveFieldBody(zbsStatus* status, const zfdBlockItem& body, ztfFieldReference* out) {
  if (*status != 0) return;
  zCalcConditionEvaluator* evaluator = GetEvaluator();
  if (evaluator == nullptr) {
    *status = zcalc::kNoEvalService;
    return;
  }
  evaluator->Bind(m_owner, m_source);
  BuildFieldReference(status, *evaluator, static_cast<const zfdTermKind7Body&>(body), out);
}

// The selector says what is assigned to: 1 a variable of the frame, 2 a variable slot whose index
// is computed, anything else a form field.
void zCalcEvalContext::EvaluateAssignment(zbsStatus* status, const zfdKindedRecord& base) {
  const auto& record = static_cast<const zfdEvalRecordKind1&>(base);
  switch (record.GetSelector()) {
    case 1: {
      const auto* target = static_cast<const zfdTermKind4Body*>(record.GetBody());
      zCalcScriptValue value;
      EvaluateCode(record.GetTerm(), status, &value);
      if (*status == 0 && target != nullptr) *status = SetVariable(target->GetByte(), value, target->GetFirstWord());
      return;
    }
    case 2: {
      const auto* target = static_cast<const zfdTermListBody*>(record.GetBody());
      if (target == nullptr || target->GetOperationCode() != kIndexedVariable || target->GetCount() != 2) {
        *status = zbs::kBadArgument;
        return;
      }
      zfdTermListBody parts;
      parts.Bind(target->GetAddress(), target->GetEnd());
      zfdCodeTerm variable;
      zfdCodeTerm index;
      parts.StartWalk();
      const bool both = parts.Next(variable) != 0 && parts.Next(index) != 0;
      if (!both || !variable.IsBound() || !index.IsBound()) {
        *status = zcalc::kNullFrame;
        return;
      }
      zfdTermKind4Body key;
      if (variable.GetKind() != 4 || !variable.BindBody(key)) {
        *status = zbs::kBadArgument;
        return;
      }
      zCalcScriptValue value;
      zCalcScriptValue slot;
      EvaluateCode(record.GetTerm(), status, &value);
      EvaluateCode(index, status, &slot);
      if (*status != 0) return;
      const std::int32_t n = slot.GetSlotNumber(1);
      // An index that does not fit 16 bits drops the assignment without an error; cutting it would
      // send 70000 to slot 4464.
      if (n < 0 || n > 0xFFFF) return;
      *status = SetVariable(key.GetByte(), value, static_cast<std::uint16_t>(n));
      return;
    }
    default: break;
  }
  const zfdBlockItem* target = record.GetBody();
  if (target == nullptr) {
    *status = zcalc::kNullFrame;
    return;
  }
  zCalcScriptValue value;
  // These steps share one status and the value comes first, so a failing expression stops the
  // assignment before ResolveOrCreate can make a form.
  EvaluateCode(record.GetTerm(), status, &value);
  ztfFieldReference reference(status, m_owner);
  ResolveFieldBody(status, *target, &reference);
  ztfForm* form = *status == 0 ? reference.ResolveOrCreate(status) : nullptr;
  const std::uint16_t field = *status == 0 && form != nullptr ? reference.GetFieldNumber(status) : 0;
  if (*status != 0 || form == nullptr || field == 0) return;
  const std::uint8_t type = form->GetFieldType(status, field);
  if (*status != 0) return;
  // A field of this type does not take the computed value: assigning to it clears the reference.
  // Records of kind 4 set one.
  if (type == kTypeFormReference) {
    *status = form->SetReference(field, reference.GetRow(), nullptr);
    return;
  }
  zfdValueCell* converted = nullptr;
  if (const zfdValueCell* cell = value.GetSlotValue(1); cell != nullptr) {
    if ((*status = zCalcConvertValue(cell, type, &converted)) != 0) return;
  }
  *status = form->StoreValue(field, reference.GetRow(), converted, 0, nullptr,
                             converted != nullptr ? converted->GetFlags() : 0, 0xFFFF, 0xFF);
}

// Flag 0 skips without a condition, 1 when the condition is true, 2 when it is not; with any other
// flag the run simply goes on to the next record.
void zCalcEvalContext::EvaluateSkip(zbsStatus* status, const zfdKindedRecord& base) {
  const auto& record = static_cast<const zfdEvalRecordKind2&>(base);
  bool skip = false;
  switch (record.GetFlag()) {
    case 0: skip = true; break;
    case 1: skip = EvaluateCondition(record.GetTerm(), status); break;
    case 2: skip = !EvaluateCondition(record.GetTerm(), status); break;
    default: break;
  }
  if (*status != 0 || !skip) return;
  // The sum is made in 32 bits and capped: offset 40 and value 12 give 52, while a sum above 65535
  // becomes 65535 instead of wrapping to a low offset.
  const std::uint32_t to = std::uint32_t{GetReadOffset()} + record.GetValue();
  SkipBytes(static_cast<std::uint16_t>(to > 0xFFFF ? 0xFFFF : to));
}

void zCalcEvalContext::EvaluateFormLink(zbsStatus* status, const zfdKindedRecord& base) {
  const auto& record = static_cast<const zfdEvalRecordKind4&>(base);
  ztfFieldReference field(status, m_owner);
  ResolveFieldBody(status, record.GetPath(), &field);
  ztfFormReference target(status, m_owner);
  if (*status == 0) {
    zfdTermTableBody path;
    path.Bind(record.GetTable().GetAddress(), record.GetTable().GetEnd());
    BuildFormReference(status, *GetEvaluator(), path, &target, false);
  }
  ztfForm* linked = *status == 0 ? target.Resolve(status) : nullptr;
  // The target is looked up without being created, and before the field's own form is: a link to a
  // form that does not exist creates nothing and sets nothing.
  if (*status != 0 || linked == nullptr) return;
  ztfForm* form = field.ResolveOrCreate(status);
  const std::uint16_t number = *status == 0 && form != nullptr ? field.GetFieldNumber(status) : 0;
  if (*status != 0 || form == nullptr || number == 0) return;
  *status = form->SetReference(number, field.GetRow(), linked);
}

void zCalcEvalContext::EvaluateTakeResult(zbsStatus* status, const zfdKindedRecord& base) {
  const auto& record = static_cast<const zfdEvalRecordKind7&>(base);
  if (m_source == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  const std::uint16_t position = record.GetNumber(0);
  // Bit 0 of the third number says whether the second holds the expected count; without it one
  // result is expected. So 1 in the third and 3 in the second call for exactly 3 results from the
  // frame.
  const std::uint16_t expected = (record.GetNumber(2) & 1) != 0 ? record.GetNumber(1) : 1;
  const std::uint16_t have = m_source->GetResultFlag() != 0 ? m_source->GetResultCount() : 1;
  if (have != expected) {
    *status = zbs::kBadArgument;
    return;
  }
  m_source->TakeResult(position);
}

// --- zCalcFormBlocks -------------------------------------------------------------------------

zCalcFormBlocks::zCalcFormBlocks() = default;

zCalcFormBlocks::zCalcFormBlocks(zbsStatus* status, ztfFormSetBase* owner, zfdFormDefBase* definition) {
  Open(status, owner, definition);
}

zCalcFormBlocks::~zCalcFormBlocks() { Close(); }

// Closes what was open first, so an object can be opened again for another definition. A null
// definition is accepted and leaves it without blocks.
void zCalcFormBlocks::Open(zbsStatus* status, ztfFormSetBase* owner, zfdFormDefBase* definition) {
  if (*status != 0) return;
  Close();
  m_owner = owner;
  m_definition = definition;
  if (definition == nullptr) return;
  m_table = zbs::New<zfdDiagReviewInfoBlock>(status, definition);
  if (*status != 0) return;
  const zbsStatus opened = m_table->Open();
  // A definition without review records has no review routines.
  if (opened == zfd::kNoBlock || opened == zfd::kNoData) {
    m_table.reset();
  } else if (opened != 0) {
    *status = opened;
    m_table.reset();
    return;
  }
  // Binds the process-wide reader of code-block names to this definition.
  (void)GetBlockIndexReader(status, definition);
}

// Drops what was made for the definition, finders included, since they are kept by block number
// alone and the same number means another block in another definition. The process-wide name
// reader stays, as other objects may use it.
void zCalcFormBlocks::Close() {
  if (m_open) (void)m_open->Close();  // a view being dropped: nothing to report
  m_open.reset();
  m_openIndex = -1;
  if (m_table) (void)m_table->Close();  // likewise
  m_table.reset();
  m_finders.clear();
  m_definition = nullptr;
}

std::uint16_t zCalcFormBlocks::GetBlockCount(zbsStatus* status) const {
  if (*status != 0 || !m_table) return 0;
  return m_table->GetCount();
}

std::unique_ptr<zfdDiagReviewCodeBlock> zCalcFormBlocks::GetBlockAt(zbsStatus* status, std::uint16_t i) {
  if (*status != 0) return nullptr;
  if (m_definition == nullptr || i >= GetBlockCount(status)) {
    *status = zfd::kNoBlock;
    return nullptr;
  }
  auto block = zbs::New<zfdDiagReviewCodeBlock>(status, status, m_definition, i);
  if (*status != 0) return nullptr;
  if ((*status = block->Open()) != 0) return nullptr;
  return block;
}

// The returned block stays owned here and lasts until another index is asked for or Close runs. If
// opening fails, the index remains -1, so the next request tries again.
zfdDiagReviewCodeBlock* zCalcFormBlocks::OpenBlock(zbsStatus* status, std::uint16_t i) {
  if (*status != 0) return nullptr;
  if (m_open && m_openIndex == i) return m_open.get();
  if (m_open) (void)m_open->Close();  // replaced by block i
  m_open.reset();
  m_openIndex = -1;
  m_open = GetBlockAt(status, i);
  if (m_open) m_openIndex = i;
  return m_open.get();
}

std::unique_ptr<zfdReviewRecord> zCalcFormBlocks::GetBlockRecord(zbsStatus* status, std::uint16_t i) {
  if (*status != 0) return nullptr;
  if (!m_table) {
    *status = zfd::kNoBlock;
    return nullptr;
  }
  return m_table->NewRecord(status, i);
}

// Every failure comes out as -1, a failed reader included. The 16-bit number is widened, so block
// 65535 does not collide with -1.
std::int32_t zCalcFormBlocks::FindCodeBlock(const char* name) const {
  if (name == nullptr || m_definition == nullptr) return -1;
  zbsStatus status = 0;
  ztfNameTable* reader = GetBlockIndexReader(&status, m_definition);
  std::uint16_t number = 0;
  if (reader == nullptr || !reader->Find(&status, name, &number) || status != 0) return -1;
  return number;
}

namespace {

// The block-index reader with what it was made for. A definition is known
// by its address together with its name and its library's address and
// stamp, so that a definition of a later library that happens to reuse an
// address is not served a table of the old one.
class zCalcBlockIndex : public zbsObject {
 public:
  zCalcBlockIndex(std::unique_ptr<ztfNameTable> table, zfdFormDefBase* definition)
      : m_table(std::move(table)), m_definition(definition) {
    // The name is copied, because the definition may be gone by the time Serves compares it with
    // another.
    m_name = definition->GetName() != nullptr ? definition->GetName() : "";
    m_library = LibraryOf(definition);
    m_stamp = m_library != nullptr ? m_library->GetFormFileSum() : 0;
  }
  bool Serves(zfdFormDefBase* definition) const {
    // m_definition is compared but not followed, as it may point to a definition that no longer
    // exists; the name and the library are read from the one passed in.
    if (definition != m_definition) return false;
    zfdFormLibrary* library = LibraryOf(definition);
    const char* name = definition->GetName() != nullptr ? definition->GetName() : "";
    return library == m_library && (library == nullptr || library->GetFormFileSum() == m_stamp) && m_name == name;
  }
  ztfNameTable* GetTable() const { return m_table.get(); }

  static zfdFormLibrary* LibraryOf(zfdFormDefBase* definition) {
    if (auto* set = dynamic_cast<zfdFormDefSet*>(definition)) return set->GetLibrary();
    if (auto* form = dynamic_cast<zfdFormDef*>(definition); form != nullptr && form->GetOwnerSet() != nullptr)
      return form->GetOwnerSet()->GetLibrary();
    return nullptr;
  }

 private:
  std::unique_ptr<ztfNameTable> m_table;
  zfdFormDefBase* m_definition;
  std::string m_name;
  zfdFormLibrary* m_library = nullptr;
  std::uint32_t m_stamp = 0;
};

}  // namespace

// The process holds one table. Asking for a different definition replaces it, so a returned
// pointer is good only until then. The old table is released before the new one is made; if that
// fails, nothing is held and the next call starts afresh.
ztfNameTable* zCalcFormBlocks::GetBlockIndexReader(zbsStatus* status, zfdFormDefBase* definition) {
  if (*status != 0) return nullptr;
  if (definition == nullptr) {
    *status = zbs::kNullItem;
    return nullptr;
  }
  if (auto* held = dynamic_cast<zCalcBlockIndex*>(::GetBlockIndexReader()); held != nullptr && held->Serves(definition))
    return held->GetTable();
  ReleaseBlockIndexReader();
  std::unique_ptr<ztfNameTable> table;
  // A form-set definition's table comes from the index stream when the
  // environment keeps one (ReadTable builds it when the stream lacks it).
  const zbsEnvironment* environment = zbsEnvironment::GetEnvironment();
  auto* set = dynamic_cast<zfdFormDefSet*>(definition);
  if (set != nullptr && environment != nullptr && !environment->GetIndexStreamPath().empty()) {
    zfdFormLibrary* library = set->GetLibrary();
    table = zCalcFormSetIndexStream(environment->GetIndexStreamPath())
                .ReadTable(status, set, library != nullptr ? library->GetFormFileSum() : 0);
  } else {
    table = zbs::New<ztfNameTable>(status, status, definition);
  }
  if (*status != 0 || !table) return nullptr;
  std::unique_ptr<zCalcBlockIndex> held = zbs::New<zCalcBlockIndex>(status, std::move(table), definition);
  if (!held) return nullptr;
  ztfNameTable* served = held->GetTable();
  SetBlockIndexReader(std::move(held));
  return served;
}

void zCalcFormBlocks::ReleaseBlockIndexReader() {
  zbsStatus ignored = 0;
  // Deleting a table reports nothing.
  ::ReleaseBlockIndexReader(&ignored);
}

zfdDiagRoutineFinder* zCalcFormBlocks::FinderFor(zbsStatus* status, std::uint16_t number) {
  for (auto& [n, finder] : m_finders) {
    if (n == number) return finder.get();
  }
  std::unique_ptr<zfdDiagRoutineFinder> finder = zbs::New<zfdDiagRoutineFinder>(nullptr);
  zbsStatus grown = finder ? zbs::Try([&] { m_finders.emplace_back(number, std::move(finder)); }) : zbs::kNoMemory;
  if (grown != zbs::kOk) {
    *status = grown;
    return nullptr;
  }
  return m_finders.back().second.get();
}

// Goes from the first name to a block number, to that block's finder, and to the entry of the
// second name. The number is tested while it is still signed, because -1 cast to 16 bits would be
// block 65535.
std::unique_ptr<zfdNamedEntryItem> zCalcFormBlocks::FindNamed(zbsStatus* status, const char* first,
                                                              const char* second, bool alternate) {
  if (*status != 0) return nullptr;
  const std::int32_t number = FindCodeBlock(first);
  if (number < 0) {
    *status = zcalc::kBlockNameNotFound;
    return nullptr;
  }
  zfdDiagRoutineFinder* finder = FinderFor(status, static_cast<std::uint16_t>(number));
  if (finder == nullptr) return nullptr;
  return finder->Find(status, m_definition, static_cast<std::uint16_t>(number), alternate, second);
}

std::unique_ptr<zfdDiagRoutineEntry> zCalcFormBlocks::FindBlock(zbsStatus* status, const char* first,
                                                                const char* second) {
  // The finder makes diagnostic routine entries for the second tables.
  return std::unique_ptr<zfdDiagRoutineEntry>(
      static_cast<zfdDiagRoutineEntry*>(FindNamed(status, first, second, false).release()));
}

std::unique_ptr<zfdNamedEntryItem> zCalcFormBlocks::FindBlockAlt(zbsStatus* status, const char* first,
                                                                 const char* second) {
  return FindNamed(status, first, second, true);
}

// Unlike the lookups by name, this returns an entry of the block OpenBlock keeps, so it does not
// belong to the caller and must not be used once another block is opened. An index of -1 from
// FindCodeBlock gives kNoBlock.
const zfdNamedEntryItem* zCalcFormBlocks::OpenBlockByIndex(zbsStatus* status, std::int32_t index) {
  if (*status != 0) return nullptr;
  if (index < 0 || index > 0xFFFF) {
    *status = zfd::kNoBlock;
    return nullptr;
  }
  zfdDiagReviewCodeBlock* block = OpenBlock(status, static_cast<std::uint16_t>(index));
  return block != nullptr ? block->GetEntry() : nullptr;
}

// Missing text is searched as an empty name, so no null pointer reaches the lookup. The caller
// owns the entry returned.
std::unique_ptr<zfdNamedEntryItem> zCalcFormBlocks::OpenBlockByNames(zbsStatus* status, bool secondMode,
                                                                     const zbsString& first, const zbsString& second) {
  const char* a = first.GetText() != nullptr ? first.GetText() : "";
  const char* b = second.GetText() != nullptr ? second.GetText() : "";
  if (secondMode) return FindBlockAlt(status, a, b);
  return FindBlock(status, a, b);
}
