// zCalcScriptValue: the value of script, condition and interview
// evaluation.
//
// A value is a small array of typed value slots numbered from 1, or, in its
// object form, one object list of the return model. Copies share one
// reference-counted body; every changing operation first makes the body
// private (MakeUnique), so a change never shows through another copy.
//
// A slot owns its value cell (null when empty) and carries a 16-bit tag word
// and a format kind (the kind used when the slot's value is formatted). A new
// value shares one process-wide body with a single empty slot.
//
// Text form (WriteText / ReadText), one item per line through a stream
// buffer of 2000 bytes:
//   slot count          0 for the shared empty body or a value without body
//   object form (count 0xFFFE): 1 and the object list's own text form, or 0
//   per slot: 0 when empty, else 1, then the type code, the format kind and
//             the flags as single characters, the tag word, and the value:
//             a text-bearing value as its plain text (a stream-buffer text),
//             any other as its 32-bit payload.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsObject.h"

class zbsStream;
class zbsString;
class zfdValueCell;
class ztfObjectList;

namespace zcalc {
// The slot count that marks the object form; 0xFFFF is read as well.
inline constexpr std::uint16_t kObjectFormCount = 0xFFFE;
// The stream buffer through which texts of the text form pass.
inline constexpr std::uint32_t kScriptValueBuffer = 2000;
}  // namespace zcalc

class zCalcScriptValue : public zbsObject {
 public:
  // One empty slot (the shared empty body).
  zCalcScriptValue();
  // Shares the other's body.
  zCalcScriptValue(const zCalcScriptValue& other);
  zCalcScriptValue& operator=(const zCalcScriptValue& other);
  ~zCalcScriptValue() override;

  // Shares the other's body; copying a value onto itself does nothing.
  void CopyFrom(const zCalcScriptValue& other);
  // Drops this value's reference; the last reference frees the body.
  void Release();
  // A private body of n empty slots in place of the old one (3 when memory
  // runs out: the value is then left without a body; 6 for a count of
  // 0xFFFE or more, which would mark the object form).
  ZBS_NODISCARD zbsStatus Allocate(std::uint16_t n);
  // Nothing when the count is n already; 6 for n = 0; else Allocate(n): the
  // old contents are not kept.
  ZBS_NODISCARD zbsStatus Resize(std::uint16_t n);
  // Replaces a shared body by a private copy (3 when a cell cannot be
  // copied: the value is then released). A shared object form becomes an
  // object form without an object.
  ZBS_NODISCARD zbsStatus MakeUnique();

  // --- slots (numbered from 1) ---------------------------------------------
  // 1 for the object form and for a value without a body.
  std::uint16_t GetCount() const;
  bool HasBody() const { return m_body != nullptr; }
  // The slot holds a cell (object form: the object is present).
  bool IsSlotSet(std::uint16_t i) const;
  bool HasAnyValue() const;
  // Object form: the object is present; else a cell of a non-zero type that
  // is plain text or converts to a non-zero number without a status.
  bool IsSlotTrue(std::uint16_t i) const;
  // The slot's value as a whole number; 0 when empty or not a number.
  std::int32_t GetSlotNumber(std::uint16_t i) const;
  // The slot's value in its plain text form and the slot's format kind; the
  // empty string for an empty slot.
  void GetSlotText(zbsStatus* status, std::uint16_t i, zbsString& out) const;
  // A new copy of the slot's cell, or null.
  zfdValueCell* CopySlotValue(std::uint16_t i) const;
  // The slot's cell without copying (null when empty); valid until the value
  // changes.
  const zfdValueCell* GetSlotValue(std::uint16_t i) const;
  std::uint16_t GetSlotWord(std::uint16_t i) const;
  std::uint8_t GetSlotKind(std::uint16_t i) const;
  ZBS_NODISCARD zbsStatus SetSlotWord(std::uint16_t word, std::uint16_t i);
  ZBS_NODISCARD zbsStatus SetSlotKind(std::uint8_t kind, std::uint16_t i);
  // A new plain-text cell parsed from the text (5 for a slot that does not
  // exist, 3 when no cell can be had).
  ZBS_NODISCARD zbsStatus SetSlotText(const char* text, std::uint16_t i);
  // A new whole-number cell holding n (5, 3 as SetSlotText).
  ZBS_NODISCARD zbsStatus SetSlotNumber(std::uint16_t n, std::uint16_t i);
  // Stores an owned cell in slot i, clearing tag and kind; the cell is freed
  // when the slot does not exist or the body cannot be made private.
  void TakeValue(zfdValueCell* cell, std::uint16_t i);
  // Frees the slot's cell (object form: ClearAll). kNoMemory when a shared
  // body cannot be made private (the value is then left empty).
  ZBS_NODISCARD zbsStatus ClearSlot(std::uint16_t i);
  // Frees every cell and clears every tag and kind (object form: deletes the
  // object).
  void ClearAll();
  // Copies slot i of this value into slot 1 of `other`: for i = 0, or i = 1
  // of a one-slot value, `other` shares this body.
  ZBS_NODISCARD zbsStatus AssignSlot(std::uint16_t i, zCalcScriptValue& other) const;
  // Copies slot 1 of `other` into slot i: for i = 0, or i = 1 when both have
  // one slot, this value shares the other's body; a slot i that does not
  // exist leaves the value unchanged.
  ZBS_NODISCARD zbsStatus SetSlotFrom(std::uint16_t i, const zCalcScriptValue& other);

  // --- object form ---------------------------------------------------------
  bool IsObjectForm() const;
  ztfObjectList* GetObject() const;
  // Makes the value the object form holding `object`; a previous object is
  // deleted. 3 when memory runs out: the object is then deleted.
  ZBS_NODISCARD zbsStatus SetObject(std::unique_ptr<ztfObjectList> object);
  // Hands the object to the caller, leaving the object form without an
  // object; from a shared body the caller gets a clone and the other holders
  // keep the object.
  std::unique_ptr<ztfObjectList> TakeObject();

  // Same slots with equal values (value-library equality), or object forms
  // whose objects compose the same text.
  bool IsEqual(const zCalcScriptValue& other) const;

  // The text form (see above). Reading releases the old body; on failure
  // every slot is cleared and the status stays set.
  void WriteText(zbsStatus* status, zbsStream* stream) const;
  void ReadText(zbsStatus* status, zbsStream* stream);

  // The holders of this value's body (0 without one); for tests.
  std::uint32_t GetShareCount() const;
  // True while this value holds the process-wide empty body.
  bool IsSharedEmpty() const;

 private:
  struct Slot;
  struct Body;

  static Body* SharedEmptyBody();
  static Body* NewBody(std::uint16_t count);
  static void FreeBody(Body* body);
  // The slot with that number, or null (0, past the count, no body, object
  // form).
  Slot* SlotAt(std::uint16_t i) const;
  // Takes the shared empty body.
  void TakeSharedEmpty();
  bool ReadSlots(zbsStatus* status, zbsStream* stream, std::uint16_t count);

  Body* m_body = nullptr;
};
