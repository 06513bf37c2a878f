/*
 * Holds the working state of a routine: variables found by key, numbered positions with the result
 * at position 0, two words from the routine's record and an optional copy path. Reset builds it
 * from the record, pairing arguments with parameters before adding the locals, and the Enter
 * methods pick up their record's extra parts before calling it. WriteState and ReadState carry the
 * state through a text stream in one fixed order, so a change to either needs the same change in
 * the other. A descriptor names a block by index or by two names, from which a field reference can
 * be built.
 */
#include "calc/zCalcFrames.h"

#include <new>
#include <string>

#include "calc/status.h"
#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcRuleReferences.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdDiagRoutineCodeBlock.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdTextPairSet.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "returnmodel/model/ztfFormReference.h"

namespace {

// A fixed run of bytes inside a record.
class FixedBytes : public zfdBlockItem {
 public:
  explicit FixedBytes(std::uint32_t size) : m_size(size) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override { Accept(address, end, m_size); }
  std::uint32_t GetSize() const override { return IsBound() ? m_size : 0; }

 private:
  std::uint32_t m_size;
};

// Binds a plain record table at the offset stored in word `offsetField` of
// the entry, within the entry.
bool BindEntryTable(const zfdNamedEntryItem& entry, int offsetField, zfdRecordTable& table) {
  // The size test comes before the offset word is read, so that the read stays inside the entry.
  // In a 40-byte entry, offset 16 gives the table the last 24 bytes, while 41 is refused.
  if (!entry.IsBound() || entry.GetSize() < 12) return false;
  const std::uint8_t* base = entry.GetAddress();
  const std::uint8_t* end = base + entry.GetSize();
  const std::uint16_t offset = zfdReadWord(base + offsetField);
  if (offset > entry.GetSize()) return false;
  table.Bind(base + offset, end);
  return table.IsBound();
}

// Ends every item of the frame's text form.
void EndItem(zbsStream* stream) { stream->PutByte(10); }

// Reads one raw byte and skips to the end of its line.
bool ReadByteItem(zbsStream* stream, std::uint8_t* out) {
  // Reads into a local first, so the caller's byte is unchanged when nothing was delivered.
  std::uint8_t b = 0;
  stream->GetChar(&b);
  if (!stream->LastGetDelivered()) return false;
  *out = b;
  stream->SkipLine();
  return true;
}

// Counterpart of PutUShort followed by EndItem: skipping the line end leaves the stream at the
// start of the next item.
bool ReadWordItem(zbsStream* stream, std::uint16_t* out) {
  stream->GetUShort(out);
  if (!stream->LastGetDelivered()) return false;
  stream->SkipLine();
  return true;
}

}  // namespace

// --- zCalcFieldList -------------------------------------------------------------

zbsStatus zCalcFieldList::SetCount(std::uint16_t n) {
  // Growing adds empty values behind the existing ones; shrinking drops the last ones.
  if (zbs::Try([&] { m_values.resize(n); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

// An index past the end empties the target, so the caller cannot mistake its old content for an
// argument.
void zCalcFieldList::GetAt(std::uint16_t i, zCalcScriptValue& target) const {
  if (i < m_values.size()) {
    target.CopyFrom(m_values[i]);
  } else {
    target.CopyFrom(zCalcScriptValue());
  }
}

void zCalcFieldList::SetAt(std::uint16_t i, const zCalcScriptValue& value) {
  // A value past the end is dropped without notice, so SetCount must come first.
  if (i < m_values.size()) m_values[i].CopyFrom(value);
}

std::uint16_t zCalcFieldList::GetSlotCount(std::uint16_t i) const {
  return i < m_values.size() ? m_values[i].GetCount() : 0;
}

// --- zCalcEntry2500 -------------------------------------------------------------

zCalcEntry2500::~zCalcEntry2500() = default;

int zCalcEntry2500::Compare(const zbsObject* other) const {
  // Frames are compared by identity: the order follows their addresses and says nothing about
  // their contents.
  return this == other ? 0 : (this < other ? -1 : 1);
}

// The result flag is not reset here; ReadState does that itself.
void zCalcEntry2500::ReleaseState() {
  m_variables.clear();
  m_positions.clear();
  m_copyPath.reset();
  m_firstWord = m_secondWord = 0;
}

zbsStatus zCalcEntry2500::SetPositionalCount(std::uint16_t count) {
  // Emptying first matters, because resize alone would keep the old values in the lower positions.
  m_positions.clear();
  if (zbs::Try([&] { m_positions.resize(count); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

zbsStatus zCalcEntry2500::AddEntry(std::uint8_t key, std::uint16_t slots, std::uint16_t tag,
                                   zCalcFrameVariable** made) {
  // Set to null first, so a failure before the variable exists never leaves the caller with an old
  // pointer.
  if (made) *made = nullptr;
  if (m_variables.size() >= zcalc::kMaxFrameVariables) return zbs::kCapacity;
  std::unique_ptr<zCalcFrameVariable> variable = zbs::New<zCalcFrameVariable>(nullptr, key, tag);
  if (!variable) return zbs::kNoMemory;
  // If the list cannot grow, the local pointer still owns the variable and frees it.
  if (zbs::Try([&] { m_variables.push_back(std::move(variable)); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  // The list holds pointers, so this address stays valid as more variables are added, until the
  // frame's state is released.
  zCalcFrameVariable* v = m_variables.back().get();
  if (made) *made = v;
  // A declared size of 0 fails (6) after the variable joined the frame.
  return v->GetValue().Resize(slots);
}

void zCalcEntry2500::Reset(zbsStatus* status, const zfdNamedEntryItem& routine, const zCalcFieldList* arguments,
                           std::unique_ptr<ztfCopyPath> copyPath) {
  // The old state goes before the record is checked, and a failure partway leaves the variables
  // made so far. Callers must therefore go by the status.
  if (*status != 0) return;
  ReleaseState();
  m_copyPath = std::move(copyPath);
  zfdRecordTable params;
  zfdRecordTable locals;
  // The words at offsets 0 and 2 of the record locate the parameter table and the local table.
  if (!routine.IsBound() || !BindEntryTable(routine, 0, params) || !BindEntryTable(routine, 2, locals)) {
    *status = zbs::kCorrupt;
    return;
  }
  if ((*status = SetPositionalCount(routine.GetWord10())) != 0) return;
  m_firstWord = routine.GetWord6();
  m_secondWord = routine.GetWord8();

  const std::uint16_t argCount = arguments ? arguments->GetCount() : 0;
  const std::uint16_t paramCount = params.GetCount();
  zfdTermKind4Body body;
  params.StartWalk();
  for (std::uint16_t i = 0; i < paramCount; ++i) {
    if (!params.Next(body)) {
      *status = zbs::kCorrupt;
      return;
    }
    // With 3 parameters and 2 arguments this fails at i = 2. With 2 parameters and 3 arguments the
    // loop completes and the test after it reports the surplus. A null argument list counts as 0,
    // so it is never dereferenced below.
    if (argCount <= i) {
      *status = zcalc::kArgumentMissing;
      return;
    }
    zCalcFrameVariable* variable = nullptr;
    if ((*status = AddEntry(body.GetByte(), body.GetFirstWord(), body.GetSecondWord(), &variable)) != 0) return;
    const std::uint16_t given = arguments->GetSlotCount(i);
    // The slots must match exactly: for a parameter declared with 2, an argument with 3 is left
    // over and one with 1 is missing.
    if (given != body.GetFirstWord()) {
      *status = given > body.GetFirstWord() ? zcalc::kArgumentLeftOver : zcalc::kArgumentMissing;
      return;
    }
    arguments->GetAt(i, variable->GetValue());
  }
  if (argCount > paramCount) {
    *status = zcalc::kArgumentLeftOver;
    return;
  }
  const std::uint16_t localCount = locals.GetCount();
  locals.StartWalk();
  for (std::uint16_t i = 0; i < localCount; ++i) {
    if (!locals.Next(body)) {
      *status = zbs::kCorrupt;
      return;
    }
    // Locals join the same list after the parameters, so both count toward the one limit on
    // variables. They get their declared slots but no value here.
    if ((*status = AddEntry(body.GetByte(), body.GetFirstWord(), body.GetSecondWord(), nullptr)) != 0) return;
  }
}

// Returns null without touching the status, so null from this frame means there is no reference,
// not that an error occurred.
std::unique_ptr<ztfFieldReference> zCalcEntry2500::ResolveFieldReference(zbsStatus*, std::uint16_t) { return nullptr; }

void zCalcEntry2500::Describe(zbsString& text) { text.Empty(); }

zCalcFrameVariable* zCalcEntry2500::FindEntry(std::uint8_t key) const {
  // The first match wins; after Reset, a parameter therefore hides a local with the same key.
  for (const auto& v : m_variables) {
    if (v->GetKey() == key) return v.get();
  }
  return nullptr;
}

zbsStatus zCalcEntry2500::AssignEntry(std::uint8_t key, zCalcScriptValue& target, std::uint16_t* tag,
                                      std::uint16_t slot) const {
  const zCalcFrameVariable* variable = FindEntry(key);
  // An unknown key is not an error: the target is cleared and the caller's tag stays as it was.
  if (variable == nullptr) return target.ClearSlot(1);
  if (tag) *tag = variable->GetTag();
  // Slot 0 stands for the whole value with all its slots; any other number picks a single slot.
  if (slot == 0) {
    target.CopyFrom(variable->GetValue());
    return 0;
  }
  if (const zbsStatus cleared = target.ClearSlot(1); cleared != 0) return cleared;
  return variable->GetValue().AssignSlot(slot, target);
}

zbsStatus zCalcEntry2500::SetEntry(std::uint8_t key, const zCalcScriptValue& value, std::uint16_t slot) {
  zCalcFrameVariable* variable = FindEntry(key);
  // Writing to an unknown key does nothing and still returns 0, so the caller cannot tell that the
  // value was dropped.
  if (variable == nullptr) return 0;
  if (slot == 0) {
    variable->GetValue().CopyFrom(value);
    return 0;
  }
  return variable->GetValue().SetSlotFrom(slot, value);
}

void zCalcEntry2500::GetPositional(std::uint16_t position, zCalcScriptValue& target) const {
  // Left empty when the value cannot be made private; the copy below
  // replaces it whole anyway.
  (void)target.ClearSlot(1);
  // A position out of range reads the same as one never set: empty.
  if (position < m_positions.size() && m_positions[position]) target.CopyFrom(*m_positions[position]);
}

zCalcScriptValue* zCalcEntry2500::SetPositional(std::uint16_t position, const zCalcScriptValue& value) {
  if (position >= m_positions.size()) return nullptr;
  auto& slot = m_positions[position];
  // Empty values are not stored; the position is freed instead, so a null pointer is what marks an
  // empty position.
  if (!value.HasAnyValue()) {
    slot.reset();
    return nullptr;
  }
  if (!slot) {
    slot = zbs::New<zCalcScriptValue>(nullptr, value);
  } else {
    slot->CopyFrom(value);
  }
  // Null here means the allocation failed, but the earlier returns also give null for a bad
  // position or an empty value. The frame keeps ownership of the value.
  return slot.get();
}

std::uint16_t zCalcEntry2500::GetResultCount() const {
  if (m_positions.empty() || !m_positions[0]) return 0;
  return m_positions[0]->GetCount();
}

void zCalcEntry2500::TakeResult(std::uint16_t position) {
  // Moving leaves position 0 empty and replaces what the target position held. For position 0 or
  // one out of range the result stays where it is, yet the flag below is cleared in every case.
  if (!m_positions.empty() && position != 0 && position < m_positions.size()) {
    m_positions[position] = std::move(m_positions[0]);
  }
  m_resultFlag = 0;
}

void zCalcEntry2500::WriteState(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  stream->PutByte(static_cast<std::uint8_t>(m_firstWord & 0xFF));
  EndItem(stream);
  stream->PutUShort(m_secondWord);
  EndItem(stream);
  stream->PutByte(static_cast<std::uint8_t>(m_resultFlag));
  EndItem(stream);
  stream->PutUShort(static_cast<std::uint16_t>(m_positions.size()));
  EndItem(stream);
  for (const auto& position : m_positions) {
    // The marker tells ReadState whether a value follows: three positions with only the second set
    // give 0, then 1 and the value, then 0.
    stream->PutByte(position ? 1 : 0);
    EndItem(stream);
    if (position) position->WriteText(status, stream);
    if (*status != 0) return;
  }
  stream->PutUShort(static_cast<std::uint16_t>(m_variables.size()));
  EndItem(stream);
  for (const auto& variable : m_variables) {
    // The key is a byte in memory but goes out as a word; ReadState reads a word and narrows it
    // again.
    stream->PutUShort(variable->GetKey());
    EndItem(stream);
    stream->PutUShort(variable->GetTag());
    EndItem(stream);
    variable->GetValue().WriteText(status, stream);
    if (*status != 0) return;
  }
  stream->PutShort(m_copyPath ? 1 : 0);
  EndItem(stream);
  if (m_copyPath) m_copyPath->WriteText(status, stream);
  // The single puts are not checked, so stream errors are collected here, without hiding an
  // earlier failure.
  if (*status == 0) *status = stream->GetStatus();
}

void zCalcEntry2500::ReadState(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  // The old state is dropped before the first read, so a failed read leaves a partly filled frame
  // and not the former one.
  ReleaseState();
  m_resultFlag = 0;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  if (!ReadByteItem(stream, &byte)) {
    *status = zbs::kReadFailed;
    return;
  }
  m_firstWord = byte;
  if (!ReadWordItem(stream, &m_secondWord) || !ReadByteItem(stream, &byte)) {
    *status = zbs::kReadFailed;
    return;
  }
  m_resultFlag = byte;
  if (!ReadWordItem(stream, &word)) {
    *status = zbs::kReadFailed;
    return;
  }
  // Creates all the positions empty; the loop then fills only those marked as present.
  if ((*status = SetPositionalCount(word)) != 0) return;
  for (auto& position : m_positions) {
    if (!ReadByteItem(stream, &byte)) {
      *status = zbs::kReadFailed;
      return;
    }
    if (byte == 0) continue;
    position = zbs::New<zCalcScriptValue>(nullptr);
    if (!position) {
      *status = zbs::kNoMemory;
      return;
    }
    position->ReadText(status, stream);
    if (*status != 0) return;
  }
  std::uint16_t count = 0;
  if (!ReadWordItem(stream, &count)) {
    *status = zbs::kReadFailed;
    return;
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t key = 0;
    std::uint16_t tag = 0;
    if (!ReadWordItem(stream, &key) || !ReadWordItem(stream, &tag)) {
      *status = zbs::kReadFailed;
      return;
    }
    // The count comes from the stream, so the limit that AddEntry applies is applied here as well.
    if (m_variables.size() >= zcalc::kMaxFrameVariables) {
      *status = zbs::kCapacity;
      return;
    }
    std::unique_ptr<zCalcFrameVariable> variable(
        zbs::New<zCalcFrameVariable>(nullptr, static_cast<std::uint8_t>(key), tag).release());
    if (!variable) {
      *status = zbs::kNoMemory;
      return;
    }
    // Here the variable joins the frame only after its value has been read, whereas AddEntry adds
    // it before sizing the value.
    variable->GetValue().ReadText(status, stream);
    if (*status != 0) return;
    m_variables.push_back(std::move(variable));
  }
  std::int16_t hasPath = 0;
  stream->GetShort(&hasPath);
  if (!stream->LastGetDelivered()) {
    *status = zbs::kReadFailed;
    return;
  }
  stream->SkipLine();
  if (hasPath != 0) {
    std::unique_ptr<ztfCopyPath> path = zbs::New<ztfCopyPath>(nullptr);
    if (!path) {
      *status = zbs::kNoMemory;
      return;
    }
    path->ReadText(status, stream);
    if (*status != 0) return;
    // The path is attached only once it has been read whole.
    m_copyPath = std::move(path);
  }
}

// --- descriptor ---------------------------------------------------------------

void zCalcFrameDescriptor::SetByIndex(std::int32_t blockIndex) {
  // Kind 1 selects by index, counted from 0. Emptying the names keeps those of an earlier setting
  // from lingering.
  kind = 1;
  index = blockIndex;
  first.Empty();
  second.Empty();
}

void zCalcFrameDescriptor::SetByNames(std::int32_t namesKind, const zbsString& firstName,
                                      const zbsString& secondName) {
  // Kinds 2 and 3 are the ones the frame resolves by name; the index is set to -1 because it plays
  // no part in them.
  kind = namesKind;
  first = firstName;
  second = secondName;
  index = -1;
}

void zCalcFrameDescriptor::Get(std::int32_t* outKind, zbsString* firstName, zbsString* secondName) const {
  if (outKind) *outKind = kind;
  if (firstName) *firstName = first;
  if (secondName) *secondName = second;
}

void zCalcFrameDescriptor::Clear() {
  // Kind 0 matches no case when the frame resolves or describes its block, so the result is no
  // reference and an empty text.
  kind = 0;
  index = -1;
  first.Empty();
  second.Empty();
  word = 0;
}

// --- zCalcEntry2606 -------------------------------------------------------------

std::unique_ptr<ztfFieldReference> zCalcEntry2606::ResolveFieldReference(zbsStatus* status,
                                                                         std::uint16_t subRecord) {
  if (*status != 0) return nullptr;
  if (m_source == nullptr) {
    *status = zbs::kNullItem;
    return nullptr;
  }
  const zfdNamedEntryItem* block = nullptr;
  // A block opened by names is owned by this pointer, which must outlive the use of the record
  // bound from it. A block opened by index is not freed here.
  std::unique_ptr<zfdNamedEntryItem> made;
  switch (m_descriptor.kind) {
    case 1: block = m_source->OpenBlockByIndex(status, m_descriptor.index); break;
    case 2:
    case 3:
      made = m_source->OpenBlockByNames(status, m_descriptor.kind == 2, m_descriptor.first, m_descriptor.second);
      block = made.get();
      break;
    // Any other kind gives null with the status still 0, so callers must test the pointer as well
    // as the status.
    default: return nullptr;
  }
  if (*status != 0 || block == nullptr) return nullptr;
  zCalcConditionEvaluator evaluator;
  // Binding this frame lets the evaluator work with the frame's own state while the reference is
  // built.
  evaluator.Bind(m_source->GetRoutineFormSet(), this);
  zfdTermKind7Body body;
  block->BindSubRecord(subRecord, body);
  if (!body.IsBound()) {
    *status = zbs::kCorrupt;
    return nullptr;
  }
  std::unique_ptr<ztfFieldReference> reference =
      zbs::New<ztfFieldReference>(status, status, m_source->GetRoutineFormSet());
  if (!reference) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  BuildFieldReference(status, evaluator, body, reference.get());
  // A reference that was only partly built is freed on this return.
  if (*status != 0) return nullptr;
  return reference;
}

void zCalcEntry2606::Describe(zbsString& text) {
  text.Empty();
  std::string s;
  const zbsStatus built = zbs::Try([&] {
    switch (m_descriptor.kind) {
      // The index counts from 0 but is shown from 1, so index 0 reads "Review #1". Widening to 64
      // bits keeps the addition from overflowing at the largest index.
      case 1: s = "Review #" + std::to_string(std::int64_t{m_descriptor.index} + 1); break;
      case 2:
      case 3:
        // The text pointer can be null, and a std::string must not be assigned from a null
        // pointer.
        s = m_descriptor.first.GetText() ? m_descriptor.first.GetText() : "";
        s += ' ';
        s += m_descriptor.second.GetText() ? m_descriptor.second.GetText() : "";
        break;
      default: break;
    }
  });
  // A description for messages: without the memory for it, it is left out.
  if (built != 0 || text.SetText(s.c_str()) != 0) text.Empty();
}

// --- zCalcEntry2608 / zCalcEntry2607 ------------------------------------------------

void zCalcEntry2608::Enter(zbsStatus* status, const zfdNamedEntryItem& record, const zCalcFieldList* arguments) {
  if (*status != 0) return;
  // Zeroed first because the sub-record may be absent; the words of an earlier entry would
  // otherwise remain.
  m_values[0] = m_values[1] = 0;
  FixedBytes sub(4);
  record.BindSubRecord(0, sub);
  if (sub.IsBound()) {
    m_values[0] = zfdReadWord(sub.GetAddress());
    m_values[1] = zfdReadWord(sub.GetAddress() + 2);
  }
  Reset(status, record, arguments, nullptr);
}

zCalcEntry2607::zCalcEntry2607() = default;
zCalcEntry2607::~zCalcEntry2607() = default;

void zCalcEntry2607::Enter(zbsStatus* status, zfdDiagRoutineEntry& record, const zCalcFieldList* arguments) {
  if (*status != 0) return;
  // The record's extra parts are stored before Reset checks the record, so they are in the frame
  // even if Reset then fails. The null copy path passed to Reset drops any path left from an
  // earlier use.
  m_termTable = record.TakeTermTable();
  m_path = record.TakePath();
  m_twoText = record.TakeTwoTextTable();
  m_termPair = record.TakeTermPair();
  m_textSet = record.TakeTextPairSet();
  m_values[0] = record.GetNumberA();
  m_values[1] = record.GetNumberB();
  Reset(status, record, arguments, nullptr);
}
