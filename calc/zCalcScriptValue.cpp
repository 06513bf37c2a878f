/*
 * Keeps script results in a reference-counted body that several values can share and that is
 * copied when one of them is about to change. A value points at a Body, which owns either an array
 * of Slots, where a filled slot owns one value cell, or a single object list. The slot setters
 * check the slot number, call MakeUnique and then look the slot up again, because MakeUnique can
 * swap the body. Release leaves a value with no body at all, a state the readers accept and which
 * differs from holding the shared empty body. WriteText and ReadText turn the whole value into
 * lines and back, so their item order has to stay in step.
 */
#include "calc/zCalcScriptValue.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "calc/valuelib.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsString.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/base/ztfStreamBuffer.h"

namespace {

// The list's text composed into one string (empty for none).
ZBS_NODISCARD zbsStatus ComposeScriptObject(const ztfObjectList* list, zbsString& out) {
  // Emptied first, so a null list gives an empty string with kOk rather than whatever the caller
  // had in it.
  out.Empty();
  return list != nullptr ? list->ComposeText(out) : zbs::kOk;
}

// A new list read from its text form (without a form set) into *list; a
// list that ends its stream is complete.
ZBS_NODISCARD zbsStatus ReadScriptObject(zbsStream* stream, std::unique_ptr<ztfObjectList>* list) {
  // Reset before anything can fail: on an error the caller finds null here, not the previous
  // object.
  list->reset();
  std::unique_ptr<ztfObjectList> read = zbs::New<ztfObjectList>(nullptr);
  if (!read) return zbs::kNoMemory;
  const zbsStatus status = read->ReadText(stream, nullptr);
  if (status != zbs::kOk && status != zbs::kEndOfFile) return status;
  *list = std::move(read);
  return zbs::kOk;
}

}  // namespace

// Has no destructor, so deleting a slot array does not free the cells in it; whoever drops a slot
// has to call Clear first.
struct zCalcScriptValue::Slot {
  zfdValueCell* cell = nullptr;
  std::uint16_t tag = 0;
  std::uint8_t kind = 0;

  void Clear() {
    FreeValue(cell);
    cell = nullptr;
    tag = 0;
    kind = 0;
  }
};

// The creator's own reference is the 1 that refs starts with. The slots array is a raw owning
// pointer that FreeBody deletes, while the object goes with the body's destructor.
struct zCalcScriptValue::Body {
  Slot* slots = nullptr;           // count slots, or null in the object form
  std::unique_ptr<ztfObjectList> object;  // the object form's object
  std::uint16_t count = 0;         // zcalc::kObjectFormCount for the object form
  std::uint32_t refs = 1;

  bool IsObjectForm() const { return count >= zcalc::kObjectFormCount; }
};

// ---------------------------------------------------------------------------
// Bodies

zCalcScriptValue::Body* zCalcScriptValue::SharedEmptyBody() {
  // Never freed: every value that takes it raises its count, and it is
  // recognised by its address when released.
  static Body* const body = [] {
    // Static storage, so neither the slot nor the body may reach delete; FreeBody and Release both
    // compare against this address for that reason.
    static Slot slot;
    static Body shared;
    shared.slots = &slot;
    shared.count = 1;
    // This first reference belongs to no value, so the count stays above zero when the last holder
    // lets go. With a single value on the body GetShareCount gives 2.
    shared.refs = 1;
    return &shared;
  }();
  return body;
}

// Builds a body with one reference, or returns null when memory runs out. A count of 0 and the
// object form get no slot array, so slots stays null for them.
zCalcScriptValue::Body* zCalcScriptValue::NewBody(std::uint16_t count) {
  Body* body = zbs::New<Body>(nullptr).release();
  if (body == nullptr) return nullptr;
  body->count = count;
  if (count > 0 && count < zcalc::kObjectFormCount) {
    body->slots = zbs::NewArray<Slot>(nullptr, count).release();
    if (body->slots == nullptr) {
      delete body;
      return nullptr;
    }
  }
  return body;
}

// Does not look at the count: the caller must know that nobody else holds the body.
void zCalcScriptValue::FreeBody(Body* body) {
  if (body == nullptr || body == SharedEmptyBody()) return;
  if (!body->IsObjectForm()) {
    // The cells must go before the array does. With a count of 0 the loop does nothing and the
    // delete meets a null pointer, which the language allows.
    for (std::uint16_t i = 0; i < body->count; ++i) body->slots[i].Clear();
    delete[] body->slots;
  }
  delete body;
}

// Overwrites m_body without releasing it, so the value must have no body at this point, as in the
// constructor and in ReadText after its Release.
void zCalcScriptValue::TakeSharedEmpty() {
  m_body = SharedEmptyBody();
  ++m_body->refs;
}

// ---------------------------------------------------------------------------
// Construction and sharing

zCalcScriptValue::zCalcScriptValue() { TakeSharedEmpty(); }

// A copy of a value without a body has no body either; it does not fall back to the shared empty
// one.
zCalcScriptValue::zCalcScriptValue(const zCalcScriptValue& other) : zbsObject(other), m_body(other.m_body) {
  if (m_body != nullptr) ++m_body->refs;
}

zCalcScriptValue& zCalcScriptValue::operator=(const zCalcScriptValue& other) {
  CopyFrom(other);
  return *this;
}

zCalcScriptValue::~zCalcScriptValue() { Release(); }

void zCalcScriptValue::CopyFrom(const zCalcScriptValue& other) {
  // Two values already on one body are both counted in refs, so nothing has to change.
  if (&other == this || other.m_body == m_body) return;
  Body* body = other.m_body;
  if (body != nullptr) ++body->refs;
  Release();
  m_body = body;
}

// Leaves the value without a body: GetCount then says 1, but SlotAt finds no slot, so the slot
// setters report kRange until Allocate, CopyFrom or a read supplies a body.
void zCalcScriptValue::Release() {
  if (m_body == nullptr) return;
  Body* body = m_body;
  m_body = nullptr;
  if (body == SharedEmptyBody()) {
    --body->refs;
    return;
  }
  if (--body->refs == 0) FreeBody(body);
}

zbsStatus zCalcScriptValue::Allocate(std::uint16_t n) {
  // Counts from 0xFFFE on mark the object form, not slots.
  if (n >= zcalc::kObjectFormCount) return zbs::kBadArgument;
  // The old contents go before the new body is requested, so running out of memory loses them,
  // whereas a refused count above leaves them untouched.
  Release();
  m_body = NewBody(n);
  return m_body != nullptr ? zbs::kOk : zbs::kNoMemory;
}

zbsStatus zCalcScriptValue::Resize(std::uint16_t n) {
  // The body may still be shared when this returns early, so a caller that goes on to write needs
  // MakeUnique as well. Resize(3) on a three-slot value keeps its contents; Resize(4) gives four
  // empty slots.
  if (m_body != nullptr && !m_body->IsObjectForm() && m_body->count == n) return zbs::kOk;
  if (n == 0) return zbs::kBadArgument;
  return Allocate(n);
}

// A value without a body succeeds and still has none. After a successful call, slot pointers
// fetched earlier may belong to the body of other holders and must be fetched again with SlotAt.
zbsStatus zCalcScriptValue::MakeUnique() {
  if (m_body == nullptr) return zbs::kOk;
  // The shared empty body is replaced whatever its count says, since writing into it would change
  // every default-constructed value.
  if (m_body->refs == 1 && m_body != SharedEmptyBody()) return zbs::kOk;
  // Stays valid during the copying because this value keeps its reference until the Release below.
  const Body* old = m_body;
  Body* copy = NewBody(old->count);
  if (copy == nullptr) {
    Release();
    return zbs::kNoMemory;
  }
  // For the object form nothing is carried over, so the private body has a null object. TakeObject
  // and ClearAll build on this.
  if (!old->IsObjectForm()) {
    for (std::uint16_t i = 0; i < old->count; ++i) {
      copy->slots[i].tag = old->slots[i].tag;
      copy->slots[i].kind = old->slots[i].kind;
      if (old->slots[i].cell == nullptr) continue;
      copy->slots[i].cell = CopyValue(old->slots[i].cell);
      if (copy->slots[i].cell == nullptr) {
        // Frees the cells copied so far; the slots not yet reached still hold null.
        FreeBody(copy);
        Release();
        return zbs::kNoMemory;
      }
    }
  }
  // Gives up one reference to the old body. With three holders its count goes from 3 to 2, and the
  // copy starts at 1.
  Release();
  m_body = copy;
  return zbs::kOk;
}

std::uint32_t zCalcScriptValue::GetShareCount() const { return m_body != nullptr ? m_body->refs : 0; }

bool zCalcScriptValue::IsSharedEmpty() const { return m_body == SharedEmptyBody(); }

// ---------------------------------------------------------------------------
// Slots

zCalcScriptValue::Slot* zCalcScriptValue::SlotAt(std::uint16_t i) const {
  if (m_body == nullptr || m_body->IsObjectForm() || i == 0 || i > m_body->count) return nullptr;
  // Slot 1 is slots[0] and slot count is the last element. The method is const but hands out a
  // writable slot, so writing through it is right only after MakeUnique.
  return &m_body->slots[i - 1];
}

// The answer of 1 for a value without a body or in object form does not promise a slot: SlotAt(1)
// is null for both. A body made by Allocate(0) gives 0.
std::uint16_t zCalcScriptValue::GetCount() const {
  if (m_body == nullptr || m_body->IsObjectForm()) return 1;
  return m_body->count;
}

bool zCalcScriptValue::IsSlotSet(std::uint16_t i) const {
  // The slot number plays no part in the object form; any i asks about the one object.
  if (IsObjectForm()) return m_body->object != nullptr;
  const Slot* slot = SlotAt(i);
  return slot != nullptr && slot->cell != nullptr;
}

bool zCalcScriptValue::HasAnyValue() const {
  if (m_body == nullptr) return false;
  if (m_body->IsObjectForm()) return m_body->object != nullptr;
  for (std::uint16_t i = 0; i < m_body->count; ++i) {
    if (m_body->slots[i].cell != nullptr) return true;
  }
  return false;
}

bool zCalcScriptValue::IsSlotTrue(std::uint16_t i) const {
  if (IsObjectForm()) return m_body->object != nullptr;
  const zfdValueCell* cell = GetSlotValue(i);
  if (cell == nullptr || cell->GetType() == zfd::kTypeNone) return false;
  // Text counts as true whatever it says, so the text "0" is true while the whole number 0 is
  // false.
  if (cell->GetType() == zfd::kTypeText) return true;
  zbsStatus status = zbs::kOk;
  const std::int32_t n = ValueToNumber(&status, cell);
  return status == zbs::kOk && n != 0;
}

std::int32_t zCalcScriptValue::GetSlotNumber(std::uint16_t i) const {
  zbsStatus status = zbs::kOk;
  const std::int32_t n = ValueToNumber(&status, GetSlotValue(i));
  // A failed conversion gives 0 as well, so the caller cannot tell it from a stored 0.
  return status == zbs::kOk ? n : 0;
}

void zCalcScriptValue::GetSlotText(zbsStatus* status, std::uint16_t i, zbsString& out) const {
  // With an earlier failure in status, out is left as it was, not emptied.
  if (*status != zbs::kOk) return;
  const Slot* slot = SlotAt(i);
  if (slot == nullptr || slot->cell == nullptr) {
    out.Empty();
    return;
  }
  *status = slot->cell->FormatText(out, 3, slot->kind);
}

// The caller owns the copy. Null can mean an empty slot or a failed copy; SetSlotFrom tells them
// apart by also asking GetSlotValue.
zfdValueCell* zCalcScriptValue::CopySlotValue(std::uint16_t i) const { return CopyValue(GetSlotValue(i)); }

const zfdValueCell* zCalcScriptValue::GetSlotValue(std::uint16_t i) const {
  const Slot* slot = SlotAt(i);
  return slot != nullptr ? slot->cell : nullptr;
}

std::uint16_t zCalcScriptValue::GetSlotWord(std::uint16_t i) const {
  const Slot* slot = SlotAt(i);
  return slot != nullptr ? slot->tag : 0;
}

std::uint8_t zCalcScriptValue::GetSlotKind(std::uint16_t i) const {
  const Slot* slot = SlotAt(i);
  return slot != nullptr ? slot->kind : 0;
}

zbsStatus zCalcScriptValue::SetSlotWord(std::uint16_t word, std::uint16_t i) {
  // Checked before MakeUnique, so a wrong slot number does not cost a copy of the body or change
  // the value.
  if (SlotAt(i) == nullptr) return zbs::kRange;
  const zbsStatus status = MakeUnique();
  if (status != zbs::kOk) return status;
  // Looked up afresh because MakeUnique may have moved the value to a new body. The count is the
  // same there, so the slot exists.
  SlotAt(i)->tag = word;
  return zbs::kOk;
}

zbsStatus zCalcScriptValue::SetSlotKind(std::uint8_t kind, std::uint16_t i) {
  if (SlotAt(i) == nullptr) return zbs::kRange;
  const zbsStatus status = MakeUnique();
  if (status != zbs::kOk) return status;
  SlotAt(i)->kind = kind;
  return zbs::kOk;
}

zbsStatus zCalcScriptValue::SetSlotText(const char* text, std::uint16_t i) {
  if (SlotAt(i) == nullptr) return zbs::kRange;
  zbsStatus status = MakeUnique();
  if (status != zbs::kOk) return status;
  Slot* slot = SlotAt(i);
  // Drops the tag and kind too, so a caller that wants them must set them after the text. If a
  // later step fails, the slot stays empty.
  slot->Clear();
  zfdValueCell* cell = NewValue(&status, 0, zfd::kTypeNone);
  if (cell == nullptr) return status;
  // A null text is stored as empty text, which makes the slot set rather than empty.
  zbsString copy(&status, text != nullptr ? text : "");
  if (status == zbs::kOk) status = cell->SetTextString(zfd::kTypeText, copy, 0, zfd::kDefaultHeap);
  if (status != zbs::kOk) {
    // The cell is not in the slot yet, so nobody else would free it.
    FreeValue(cell);
    return status;
  }
  slot->cell = cell;
  return zbs::kOk;
}

// Takes 0 to 65535; a negative number cannot be stored this way. The slot loses its tag and kind,
// and it ends up empty if no cell can be had.
zbsStatus zCalcScriptValue::SetSlotNumber(std::uint16_t n, std::uint16_t i) {
  if (SlotAt(i) == nullptr) return zbs::kRange;
  zbsStatus status = MakeUnique();
  if (status != zbs::kOk) return status;
  Slot* slot = SlotAt(i);
  slot->Clear();
  slot->cell = NewValue(&status, n, zfd::kTypeInteger);
  return status;
}

// Ownership passes on every path, and no status comes back, so after the call the caller must not
// free the cell and can learn from GetSlotValue whether it was stored.
void zCalcScriptValue::TakeValue(zfdValueCell* cell, std::uint16_t i) {
  if (SlotAt(i) == nullptr || MakeUnique() != zbs::kOk || SlotAt(i) == nullptr) {
    FreeValue(cell);
    return;
  }
  Slot* slot = SlotAt(i);
  slot->Clear();
  slot->cell = cell;
}

zbsStatus zCalcScriptValue::ClearSlot(std::uint16_t i) {
  if (IsObjectForm()) {
    ClearAll();
    return zbs::kOk;
  }
  // A slot that does not exist counts as already clear, unlike in the setters, which answer
  // kRange.
  if (SlotAt(i) == nullptr) return zbs::kOk;
  if (const zbsStatus made = MakeUnique(); made != zbs::kOk) return made;
  // Frees the cell alone: the tag and kind stay, where Slot::Clear would zero them.
  FreeValue(SlotAt(i)->cell);
  SlotAt(i)->cell = nullptr;
  return zbs::kOk;
}

// The number of slots stays the same. On a shared body the private copy is made first, so the
// other holders keep their cells, and a value on the shared empty body ends with its own one-slot
// body.
void zCalcScriptValue::ClearAll() {
  if (m_body == nullptr || MakeUnique() != zbs::kOk || m_body == nullptr) return;
  if (m_body->IsObjectForm()) {
    m_body->object.reset();
    return;
  }
  for (std::uint16_t i = 0; i < m_body->count; ++i) m_body->slots[i].Clear();
}

zbsStatus zCalcScriptValue::AssignSlot(std::uint16_t i, zCalcScriptValue& other) const {
  if (&other == this) return zbs::kOk;
  // Whole-value case: sharing the body carries the object form along too, which a slot copy could
  // not do.
  if (i == 0 || (i == 1 && GetCount() == 1)) {
    other.CopyFrom(*this);
    return zbs::kOk;
  }
  zbsStatus status = other.Resize(1);
  // Needed because Resize returns at once when `other` already has one slot, and that body may be
  // shared.
  if (status == zbs::kOk) status = other.MakeUnique();
  if (status != zbs::kOk) return status;
  other.ClearAll();
  const Slot* from = SlotAt(i);
  Slot* to = other.SlotAt(1);
  // A slot that does not exist here still leaves `other` changed, to one empty slot.
  if (from == nullptr || to == nullptr) return zbs::kOk;
  to->tag = from->tag;
  to->kind = from->kind;
  if (from->cell != nullptr) {
    to->cell = CopyValue(from->cell);
    if (to->cell == nullptr) return zbs::kNoMemory;
  }
  return zbs::kOk;
}

zbsStatus zCalcScriptValue::SetSlotFrom(std::uint16_t i, const zCalcScriptValue& other) {
  // A value may copy its own slot 1 into a later slot; with i of 0 or 1 there is nothing to do.
  if (&other == this && i <= 1) return zbs::kOk;
  if (i == 0 || (i == 1 && GetCount() == 1 && other.GetCount() == 1)) {
    CopyFrom(other);
    return zbs::kOk;
  }
  if (SlotAt(i) == nullptr) return zbs::kOk;
  // Taken before this body changes: `other` may share it.
  zfdValueCell* cell = other.CopySlotValue(1);
  const std::uint16_t tag = other.GetSlotWord(1);
  const std::uint8_t kind = other.GetSlotKind(1);
  // Tells a failed copy from an empty source slot, and returns before this value has been touched.
  if (other.GetSlotValue(1) != nullptr && cell == nullptr) return zbs::kNoMemory;
  const zbsStatus status = MakeUnique();
  if (status != zbs::kOk) {
    FreeValue(cell);
    return status;
  }
  Slot* slot = SlotAt(i);
  // An empty source slot, or a source in object form, therefore empties slot i and zeroes its tag
  // and kind.
  slot->Clear();
  slot->cell = cell;
  slot->tag = tag;
  slot->kind = kind;
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
// Object form

bool zCalcScriptValue::IsObjectForm() const { return m_body != nullptr && m_body->IsObjectForm(); }

ztfObjectList* zCalcScriptValue::GetObject() const { return IsObjectForm() ? m_body->object.get() : nullptr; }

// A null object is accepted and gives an object form without an object.
zbsStatus zCalcScriptValue::SetObject(std::unique_ptr<ztfObjectList> object) {
  if (!IsObjectForm()) {
    Release();
    m_body = NewBody(zcalc::kObjectFormCount);
  } else if (MakeUnique() != zbs::kOk) {
    // MakeUnique has already released the body when it fails, so the check below sees null in both
    // branches.
    m_body = nullptr;
  }
  if (m_body == nullptr) return zbs::kNoMemory;
  m_body->object = std::move(object);
  return zbs::kOk;
}

std::unique_ptr<ztfObjectList> zCalcScriptValue::TakeObject() {
  if (!IsObjectForm()) return nullptr;
  if (m_body->refs > 1) {
    // Cloned before MakeUnique, which drops this value's hold on the shared object.
    std::unique_ptr<ztfObjectList> clone = m_body->object ? m_body->object->Clone() : nullptr;
    (void)MakeUnique();  // an object form without an object
    return clone;
  }
  return std::move(m_body->object);
}

// ---------------------------------------------------------------------------
// Comparison

bool zCalcScriptValue::IsEqual(const zCalcScriptValue& other) const {
  if (&other == this) return true;
  // Two separate values that both lack a body are not equal, and neither equals one with an empty
  // slot.
  if (m_body == nullptr || other.m_body == nullptr) return false;
  if (m_body == other.m_body) return true;
  if (IsObjectForm() || other.IsObjectForm()) {
    if (!IsObjectForm() || !other.IsObjectForm()) return false;
    const ztfObjectList* a = m_body->object.get();
    const ztfObjectList* b = other.m_body->object.get();
    if (a == nullptr || b == nullptr) return a == b;
    zbsString ta;
    zbsString tb;
    // Objects whose text cannot be composed count as different.
    if (ComposeScriptObject(a, ta) != zbs::kOk || ComposeScriptObject(b, tb) != zbs::kOk) return false;
    return ta == tb;
  }
  // Slot tags and kinds are not compared. The shared empty body equals a private body with one
  // empty slot.
  if (m_body->count != other.m_body->count) return false;
  for (std::uint16_t i = 0; i < m_body->count; ++i) {
    const zfdValueCell* a = m_body->slots[i].cell;
    const zfdValueCell* b = other.m_body->slots[i].cell;
    if (a == nullptr || b == nullptr) {
      if (a != b) return false;
      continue;
    }
    zbsStatus status = zbs::kOk;
    // A comparison that ends in a status makes the values unequal; IsEqual has no way to pass the
    // status on.
    if (CompareValues(&status, zcalc::kEqual, a, b) == 0 || status != zbs::kOk) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Text form

void zCalcScriptValue::WriteText(zbsStatus* status, zbsStream* stream) const {
  if (*status != zbs::kOk) return;
  ztfStreamBuffer buffer(status, stream, zcalc::kScriptValueBuffer);
  if (*status != zbs::kOk) return;
  // Both cases are written as 0, which ReadText turns into the shared empty body, so a value
  // without a body comes back with one.
  if (m_body == nullptr || m_body == SharedEmptyBody()) {
    stream->PutUShort(0);
    stream->PutChar('\n');
    *status = stream->GetStatus();
    return;
  }
  // A private body with one empty slot is written as count 1 and then 0, unlike the shared empty
  // body.
  stream->PutUShort(m_body->count);
  stream->PutChar('\n');
  if (m_body->IsObjectForm()) {
    stream->PutUShort(m_body->object != nullptr ? 1 : 0);
    stream->PutChar('\n');
    *status = stream->GetStatus();
    if (*status == zbs::kOk && m_body->object != nullptr) *status = m_body->object->WriteText(stream);
    return;
  }
  zbsString text;
  for (std::uint16_t i = 0; i < m_body->count && stream->GetStatus() == zbs::kOk; ++i) {
    const Slot& slot = m_body->slots[i];
    if (slot.cell == nullptr) {
      stream->PutUShort(0);
      stream->PutChar('\n');
      continue;
    }
    const std::uint8_t type = slot.cell->GetType();
    stream->PutUShort(1);
    stream->PutChar('\n');
    // ReadSlots expects the same order: type, kind, flags, tag, then the value.
    stream->PutChar(type);
    stream->PutChar('\n');
    stream->PutChar(slot.kind);
    stream->PutChar('\n');
    stream->PutChar(slot.cell->GetFlags());
    stream->PutChar('\n');
    stream->PutUShort(slot.tag);
    stream->PutChar('\n');
    if (IsTextValueType(type)) {
      *status = slot.cell->FormatText(text, 3, slot.kind);
      if (*status == zbs::kOk) buffer.WriteText(status, text);
      if (*status != zbs::kOk) return;
    } else {
      // Written signed, so a payload of 0xFFFFFFFF appears as -1; the reader casts it back to the
      // same 32 bits.
      stream->PutLong(static_cast<std::int32_t>(slot.cell->GetPayload()));
    }
    stream->PutChar('\n');
  }
  *status = stream->GetStatus();
}

namespace {

// One number line.
bool ReadWordLine(zbsStream* stream, std::uint16_t* value) {
  stream->GetUShort(value);
  if (!stream->LastGetDelivered()) return false;
  // The number is followed by a line end, which must be passed before the next item is read.
  stream->SkipLine();
  return true;
}

// One character line.
bool ReadCharLine(zbsStream* stream, std::uint8_t* value) {
  stream->GetChar(value);
  if (!stream->LastGetDelivered()) return false;
  stream->SkipLine();
  return true;
}

// The failure of a read that stopped: the stream's status, or 119 when the
// stream simply ended.
ZBS_NODISCARD zbsStatus ReadFailure(zbsStream* stream) {
  const zbsStatus s = stream->GetStatus();
  // An end of file in the middle of an item is a failure, because callers treat kEndOfFile as
  // something milder.
  return s != zbs::kOk && s != zbs::kEndOfFile ? s : zbs::kReadFailed;
}

}  // namespace

// Fills a newly allocated body and is true when all slots were read. On failure the slots read so
// far remain, and ReadText clears them.
bool zCalcScriptValue::ReadSlots(zbsStatus* status, zbsStream* stream, std::uint16_t count) {
  *status = Allocate(count);
  if (*status != zbs::kOk) return false;
  ztfStreamBuffer buffer(status, stream, zcalc::kScriptValueBuffer);
  // Slots are still expected at this point, so a stream that has already ended is a failed read.
  if (*status == zbs::kEndOfFile) *status = zbs::kReadFailed;
  for (std::uint16_t i = 0; i < count && *status == zbs::kOk; ++i) {
    std::uint16_t present = 0;
    if (!ReadWordLine(stream, &present)) {
      *status = ReadFailure(stream);
      break;
    }
    // The slot keeps the empty state that Allocate gave it.
    if (present == 0) continue;
    std::uint8_t type = 0;
    std::uint8_t kind = 0;
    std::uint8_t flags = 0;
    std::uint16_t tag = 0;
    if (!ReadCharLine(stream, &type) || !ReadCharLine(stream, &kind) || !ReadCharLine(stream, &flags) ||
        !ReadWordLine(stream, &tag)) {
      *status = ReadFailure(stream);
      break;
    }
    zfdValueCell* cell = NewValue(status, 0, zfd::kTypeNone);
    if (cell == nullptr) break;
    if (IsTextValueType(type)) {
      zbsString text = buffer.ReadText(status);
      if (*status == zbs::kOk) {
        stream->SkipLine();
        cell->InitFromText(status, type, text, flags);
      }
    } else {
      std::int32_t payload = 0;
      stream->GetLong(&payload);
      if (stream->LastGetDelivered()) {
        stream->SkipLine();
        cell->Init(type, static_cast<std::uint32_t>(payload), flags);
      } else {
        *status = ReadFailure(stream);
      }
    }
    if (*status != zbs::kOk) {
      // The cell enters its slot after it has been read completely, so a partly read one is freed
      // here.
      FreeValue(cell);
      break;
    }
    Slot& slot = m_body->slots[i];
    slot.cell = cell;
    slot.tag = tag;
    slot.kind = kind;
  }
  return *status == zbs::kOk;
}

void zCalcScriptValue::ReadText(zbsStatus* status, zbsStream* stream) {
  if (*status != zbs::kOk) return;
  // From here on the old value is gone, whatever the read brings. A status that was already set
  // returns above and keeps it.
  Release();
  std::uint16_t count = 0;
  if (!ReadWordLine(stream, &count)) {
    *status = ReadFailure(stream);
    TakeSharedEmpty();
    return;
  }
  if (count == 0) {
    TakeSharedEmpty();
    return;
  }
  if (count >= zcalc::kObjectFormCount) {
    // A count of 0xFFFF is stored as 0xFFFE, so writing the value again gives 0xFFFE.
    m_body = NewBody(zcalc::kObjectFormCount);
    if (m_body == nullptr) {
      *status = zbs::kNoMemory;
      return;
    }
    std::uint16_t present = 0;
    if (!ReadWordLine(stream, &present)) {
      *status = ReadFailure(stream);
      // The value stays an object form without an object.
      return;
    }
    if (present != 0) *status = ReadScriptObject(stream, &m_body->object);
    return;
  }
  if (!ReadSlots(status, stream, count) && m_body != nullptr) {
    // Cleared directly, without MakeUnique, because the body was just allocated and has one
    // holder. If the second of three slots fails, the first is emptied too, and the count stays 3.
    for (std::uint16_t i = 0; i < m_body->count; ++i) m_body->slots[i].Clear();
  }
}
