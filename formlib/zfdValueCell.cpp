/*
 * Fills, copies, compares and frees six-byte value cells, whose texts sit in registered heaps.
 * Setters taking a text, date or decimal free the old text, set flags and type, then convert by
 * type and end in StoreText or a plain payload; Set copies first and frees last. The Init calls
 * free nothing and suit cells that own no text yet. Readers go from the payload through the heap
 * table to the text. The default heap index is shared state: until RegisterDefaultTextHeap
 * succeeds, a non-empty text meant for that heap cannot be stored.
 */
#include "formlib/zfdValueCell.h"

#include <cstring>
#include <string>

#include "foundation/alloc.h"
#include "foundation/zbsDate.h"
#include "foundation/zbsDecimal.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "formlib/zfdTextHeap.h"

namespace {

// Indexed by type minus 10. Each limit's digits plus the type's decimal places make at most nine,
// so a scaled value fits in 32 signed bits: type 14 has seven digits before the point and two
// after.
constexpr std::int32_t kLargestIntegerPart[] = {
    999999999,  // 10
    9999999,    // 11
    999999999,  // 12
    99999999,   // 13
    9999999,    // 14
    999999,     // 15
    99999,      // 16
    9999,       // 17
    999,        // 18
    99,         // 19
    9,          // 20
};

// Decimal places, indexed directly by type code 0 to 22. A new type code needs an entry here and a
// new kLastType.
constexpr std::uint16_t kScale[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0};

// Ends at 10^9, so a scale must be checked against 9 before it is used as an index.
constexpr std::int64_t kPow10[] = {1,      10,      100,      1000,      10000,
                                   100000, 1000000, 10000000, 100000000, 1000000000};

std::uint16_t g_defaultHeapIndex = zfdValueCell::kNone;

// kDefaultHeap and kNone are both 0xFFFF, so before registration the result is still 0xFFFF, which
// StoreText and CopyTextPayload treat as no heap.
std::uint16_t ResolveHeap(std::uint16_t heap) {
  return heap == zfd::kDefaultHeap ? g_defaultHeapIndex : heap;
}

// Heap 3 and slot 5 give 0x00050003.
constexpr std::uint32_t MakePayload(std::uint16_t heap, std::uint16_t slot) {
  return heap | (std::uint32_t{slot} << 16);
}

}  // namespace

// ---------------------------------------------------------------------------
// Type helpers

bool IsTextValueType(std::uint8_t type) {
  return (type >= zfd::kTypeDate && type <= zfd::kTypeEin) || type == zfd::kTypeDigits;
}

std::uint16_t ScaleOfValueType(std::uint8_t type) {
  // The bound keeps an unknown type code from reading past the end of kScale.
  return type <= zfd::kLastType ? kScale[type] : 0;
}

std::uint8_t ValueTypeOfScale(std::uint16_t scale) {
  if (scale == 0) return zfd::kTypeInteger;
  if (scale <= 7) return static_cast<std::uint8_t>(zfd::kTypeDecimal1 + scale - 1);
  return zfd::kTypeDecimal8;
}

int CheckValueLimit(std::uint8_t type, std::int64_t mantissa, std::uint16_t scale,
                    std::int32_t* limit) {
  if (type < zfd::kTypeInteger || type > zfd::kTypeDecimal8) return 0;
  // Adding 1 before negating and again afterwards keeps the most negative 64-bit mantissa from
  // overflowing.
  const std::uint64_t magnitude =
      mantissa < 0 ? static_cast<std::uint64_t>(-(mantissa + 1)) + 1 : static_cast<std::uint64_t>(mantissa);
  // Type 13 with mantissa -1000000000 and scale 1 has integer part 100000000, one above its limit
  // of 99999999, so the answer is 1 and *limit becomes -99999999. A scale above 9 counts as
  // integer part 0.
  const std::uint64_t integerPart = scale <= 9 ? magnitude / kPow10[scale] : 0;
  const std::int32_t largest = kLargestIntegerPart[type - zfd::kTypeInteger];
  // Written for values within the limit too, so only the return value tells whether it was
  // exceeded.
  if (limit) *limit = mantissa < 0 ? -largest : largest;
  return integerPart > static_cast<std::uint64_t>(largest) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Cell pool and default heap

namespace {
// A static inside the function is built on first use, so a static initialiser in another file can
// allocate cells before g_poolReady has been set.
zbsBlockPool& CellPool() {
  static zbsBlockPool* const pool = new zbsBlockPool(sizeof(zfdValueCell));
  static zbsPoolExitRelease<zbsBlockPool> release(pool);
  return *pool;
}
// Created before the application starts, like the other process-wide pools.
[[maybe_unused]] const bool g_poolReady = (CellPool(), true);
}  // namespace

// The memory holds no valid cell yet. Call Zero or an Init method first, because the setters read
// the old type and may free the slot that stray bytes seem to name.
zfdValueCell* AllocValueCell() { return static_cast<zfdValueCell*>(CellPool().Alloc()); }

// Gives back only the six bytes. The text slot of a cell not released beforehand stays occupied in
// its heap.
void FreeValueCell(zfdValueCell* cell) { CellPool().Free(cell); }

zfdTextHeap& GetDefaultTextHeap() {
  // Never destroyed: cells released by static destructors may still name it.
  static zfdTextHeap* const heap = new zfdTextHeap(512, 512, 64, 64);
  return *heap;
}

std::uint16_t GetDefaultTextHeapIndex() { return g_defaultHeapIndex; }

zbsStatus RegisterDefaultTextHeap() {
  // The remembered index counts only while the table still holds this heap there; otherwise the
  // heap is added again and the index replaced.
  if (g_defaultHeapIndex != zfdValueCell::kNone &&
      GetTextHeapTable().Get(g_defaultHeapIndex) == &GetDefaultTextHeap()) {
    return zbs::kOk;
  }
  zbsStatus status = zbs::kOk;
  const std::int32_t index = GetTextHeapTable().Add(&status, &GetDefaultTextHeap(), -1);
  // Stored on success only, so a failed attempt leaves the earlier index and a later call can try
  // again.
  if (status == zbs::kOk) g_defaultHeapIndex = static_cast<std::uint16_t>(index);
  return status;
}

// ---------------------------------------------------------------------------
// Initialising

void zfdValueCell::Init(std::uint8_t type, std::uint32_t payload, std::uint8_t flags) {
  m_flags = flags;
  m_type = type;
  SetRaw(IsTextValueType(type) ? kNoText : payload);
}

void zfdValueCell::InitFromText(zbsStatus* status, std::uint8_t type, const zbsString& text,
                                std::uint8_t flags) {
  // Runs even when *status is already set, so the caller gets a cell with a defined type and
  // payload in either case.
  Init(type, 0, flags);
  if (*status == zbs::kOk) *status = ParseText(type, text, zfd::kDefaultHeap);
}

void zfdValueCell::InitFromDate(zbsStatus* status, std::uint8_t type, const zbsDate& date,
                                std::uint8_t flags) {
  Init(type, 0, flags);
  if (*status == zbs::kOk) *status = SetFromDate(type, date, zfd::kDefaultHeap);
}

void zfdValueCell::InitFromDecimal(zbsStatus* status, std::uint8_t type, const zbsDecimal& decimal,
                                   std::uint8_t flags) {
  Init(type, 0, flags);
  if (*status == zbs::kOk) *status = SetFromDecimal(type, decimal, zfd::kDefaultHeap);
}

zbsStatus zfdValueCell::InitCopy(const zfdValueCell& other) {
  zbsStatus status = zbs::kOk;
  const std::uint32_t payload =
      CopyTextPayload(&status, other.GetPayload(), other.m_type, zfd::kDefaultHeap);
  m_flags = other.m_flags;
  m_type = other.m_type;
  SetRaw(status == zbs::kOk ? payload : 0);
  return status;
}

// ---------------------------------------------------------------------------
// Changing

zbsStatus zfdValueCell::CopyFrom(const zfdValueCell& other, std::uint16_t heap) {
  return Set(other.m_type, other.GetPayload(), other.m_flags, heap);
}

zbsStatus zfdValueCell::Set(std::uint8_t type, std::uint32_t payload, std::uint8_t flags,
                            std::uint16_t heap) {
  // The copy is made before the cell's own text is freed: the payload may
  // name that very text (a cell copied onto itself).
  zbsStatus status = zbs::kOk;
  const std::uint32_t copied = CopyTextPayload(&status, payload, type, heap);
  // A copy that failed changes nothing: the cell keeps its value.
  if (status != zbs::kOk) return status;
  // FreeText finds the slot through the old type and payload, so it must run before they are
  // overwritten.
  FreeText();
  m_flags = flags;
  m_type = type;
  SetRaw(copied);
  return status;
}

zbsStatus zfdValueCell::SetText(std::uint8_t type, const char* text, std::uint8_t flags,
                                std::uint16_t heap) {
  zbsStatus status = zbs::kOk;
  // Null counts as an empty text. Nothing has been freed at this point, so a failure here leaves
  // the cell unchanged.
  zbsString copy(&status, text ? text : "");
  if (status != zbs::kOk) return status;
  return SetTextString(type, copy, flags, heap);
}

zbsStatus zfdValueCell::SetTextString(std::uint8_t type, const zbsString& text, std::uint8_t flags,
                                      std::uint16_t heap) {
  // Unlike in Set, the old text goes before the new one is parsed, so a parse failure does not
  // bring the earlier value back.
  FreeText();
  m_flags = flags;
  m_type = type;
  // StoreText can fail without touching the payload. If the cell held the number 5 before, those
  // bits would then read as heap 5, slot 0, and a later FreeText would free a text the cell does
  // not own.
  if (IsTextValueType(type)) SetRaw(kNoText);
  return ParseText(type, text, heap);
}

zbsStatus zfdValueCell::SetDate(std::uint8_t type, const zbsDate& date, std::uint8_t flags,
                                std::uint16_t heap) {
  FreeText();
  m_flags = flags;
  m_type = type;
  if (IsTextValueType(type)) SetRaw(kNoText);
  return SetFromDate(type, date, heap);
}

zbsStatus zfdValueCell::SetDecimal(std::uint8_t type, const zbsDecimal& decimal, std::uint8_t flags) {
  FreeText();
  m_flags = flags;
  m_type = type;
  if (IsTextValueType(type)) SetRaw(kNoText);
  // There is no heap parameter, so a text made from the number goes to the default heap.
  return SetFromDecimal(type, decimal, zfd::kDefaultHeap);
}

void zfdValueCell::SetPayload(std::uint32_t value) {
  // Only the old text is freed; the new value is taken as it is. For a text type it must name a
  // slot this cell may own, since a later FreeText will free it.
  FreeText();
  SetRaw(value);
}

// ---------------------------------------------------------------------------
// Heap texts

bool zfdValueCell::HasText() const { return IsTextValueType(m_type); }

zfdTextHeap* zfdValueCell::GetHeap() const {
  // The type is not looked at: for a number, the low 16 bits would be taken as a heap index.
  // FreeText and LoadText therefore check the type before they get here.
  if (m_low == kNone) return nullptr;
  return GetTextHeapTable().Get(m_low);
}

zbsStatus zfdValueCell::StoreText(const char* text, std::uint32_t length, std::uint16_t heap) {
  // An empty text takes no slot and succeeds even when the heap is not registered. Whatever slot
  // the cell had is not freed here, so callers call FreeText first.
  if (length == 0) {
    SetRaw(kNoText);
    return zbs::kOk;
  }
  const std::uint16_t index = ResolveHeap(heap);
  zfdTextHeap* target = index == kNone ? nullptr : GetTextHeapTable().Get(index);
  if (!target) return zfd::kHeapNotRegistered;
  zbsStatus status = target->LockAll();
  std::uint16_t slot = kNone;
  if (status == zbs::kOk) slot = target->AddText(&status, text, static_cast<std::int32_t>(length));
  // Both are tested because AddText may give no slot without setting a status; that case is
  // reported as kNoHeapSlot.
  if (slot != kNone && status == zbs::kOk) {
    SetRaw(MakePayload(index, slot));
  } else {
    SetRaw(kNoText);
    if (status == zbs::kOk) status = zfd::kNoHeapSlot;
  }
  target->UnlockAll();
  return status;
}

zbsStatus zfdValueCell::StoreText(const zbsString& text, std::uint16_t heap) {
  return StoreText(text.GetText(), text.GetLength(), heap);
}

void zfdValueCell::FreeText() {
  // For other types the payload is the value itself and must stay.
  if (!IsTextValueType(m_type)) return;
  if (zfdTextHeap* heap = GetHeap()) {
    (void)heap->LockAll();  // locking the heap's slots cannot fail for a slot it holds
    // A cell can name a heap without a slot, as CopyTextPayload produces for empty texts.
    if (m_high != kNone) heap->FreeSlot(m_high);
    heap->UnlockAll();
  }
  // With both halves at 0xFFFF a second call finds no heap, so the slot is not freed twice.
  SetRaw(kNoText);
}

// No cell is changed here. The caller becomes the owner of the new slot and must put the returned
// payload into a cell, or the slot is never freed.
std::uint32_t zfdValueCell::CopyTextPayload(zbsStatus* status, std::uint32_t payload,
                                            std::uint8_t type, std::uint16_t heap) {
  if (*status != zbs::kOk) return IsTextValueType(type) ? kNoText : 0;
  if (!IsTextValueType(type)) return payload;
  const std::uint16_t target = ResolveHeap(heap);
  const std::uint16_t sourceIndex = static_cast<std::uint16_t>(payload & 0xFFFF);
  const std::uint16_t sourceSlot = static_cast<std::uint16_t>(payload >> 16);
  // A source without text still records the target heap and is no error. A payload of 0 counts as
  // no text as well.
  if (payload == 0 || sourceIndex == kNone || sourceSlot == kNone) return MakePayload(target, kNone);

  // A failed copy leaves the cell without text rather than naming some slot.
  zfdTextHeap* source = GetTextHeapTable().Get(sourceIndex);
  if (!source) {
    *status = zfd::kUnknownHeap;
    return kNoText;
  }
  // The text is copied out first: adding to the target may move the source
  // block when both are the same heap.
  std::string text;
  source->Lock(status);
  if (const char* p = source->GetTextPointer(sourceSlot)) {
    if (zbsStatus s = zbs::Try([&] { text.assign(p); })) *status = s;
  }
  source->Unlock(status);
  if (*status != zbs::kOk) return kNoText;
  // Also reached when the heap returned a null pointer for the slot, since text was then never
  // assigned.
  if (text.empty()) return MakePayload(target, kNone);

  zfdTextHeap* into = target == kNone ? nullptr : GetTextHeapTable().Get(target);
  if (!into) {
    *status = zfd::kUnknownHeap;
    return kNoText;
  }
  if (into->LockAll() != zbs::kOk) {
    *status = zfd::kHeapLockFailed;
    return kNoText;
  }
  zbsStatus added = zbs::kOk;
  const std::uint16_t slot = into->AddText(&added, text.data(), static_cast<std::int32_t>(text.size()));
  into->UnlockAll();
  if (slot == kNone || added != zbs::kOk) {
    *status = added != zbs::kOk ? added : zfd::kNoHeapSlot;
    return kNoText;
  }
  return MakePayload(target, slot);
}

zbsStatus zfdValueCell::GetText(zbsString& out) const {
  zfdTextHeap* heap = GetHeap();
  if (!heap) return zbs::kOk;
  if (m_high == kNone) {
    out.Empty();
    return zbs::kOk;
  }
  zbsStatus status = zbs::kOk;
  heap->Lock(&status);
  status = heap->GetText(m_high, out);
  zbsStatus unlock = zbs::kOk;
  heap->Unlock(&unlock);
  return status;
}

zbsStatus zfdValueCell::LoadText(zbsString& out) const {
  // GetText leaves out alone when the heap is unknown, so emptying it first keeps an older text
  // from passing as this cell's.
  out.Empty();
  if (!IsTextValueType(m_type)) return zbs::kOk;
  return GetText(out);
}

void zfdValueCell::GetTextPointer(const char** out) const {
  zfdTextHeap* heap = GetHeap();
  // *out keeps what the caller put there, so it should be preset to null.
  if (!heap) return;
  *out = m_high == kNone ? nullptr : heap->GetTextPointer(m_high);
}

// ---------------------------------------------------------------------------
// Dates and decimals

zbsStatus zfdValueCell::SetFromDecimal(std::uint8_t type, const zbsDecimal& decimal,
                                       std::uint16_t heap) {
  const std::int32_t m = decimal.GetMantissa();
  const std::uint16_t s = decimal.GetScale();
  switch (type) {
    case zfd::kTypeSmallInt:
    case zfd::kTypeSmallInt2:
      SetRaw(static_cast<std::uint32_t>(m));
      return zbs::kOk;
    case zfd::kTypeCheck:
      // Any nonzero mantissa becomes 1, so equal check marks have equal payloads for IsEqual.
      SetRaw(m != 0 ? 1 : 0);
      return zbs::kOk;
    case zfd::kTypeDate:
    case zfd::kTypeMonthDay:
    case zfd::kTypeMonthYear:
      // A day number; the text goes to the default heap.
      return SetFromDate(type, zbsDate(static_cast<std::uint32_t>(m)), zfd::kDefaultHeap);
    case zfd::kTypeText: {
      zbsString text;
      // Written with thousands commas and no parentheses: 123456 with scale 2 becomes "1,234.56".
      zbsStatus status = FormatScaledNumber(text, m, s, false, true, false);
      if (status != zbs::kOk) return status;
      return StoreText(text, heap);
    }
    case zfd::kTypeSsn:
    case zfd::kTypeEin:
      return SetIdNumberFromDecimal(type, m, s, heap);
    case zfd::kTypeDigits: {
      // A digit string has no place for a decimal point, so only scale 0 is accepted.
      if (s != 0) return zfd::kBadNumberText;
      zbsStatus status = zbs::kOk;
      zbsString text(&status, m);
      if (status != zbs::kOk) return status;
      return StoreText(text, heap);
    }
    default:
      break;
  }
  // These types store the mantissa at the type's own scale: 12.5, held as 125 with scale 1,
  // becomes 1250 for type 11.
  if ((type >= zfd::kTypeInteger && type <= zfd::kTypeDecimal8) || type == zfd::kTypeFormRef) {
    int indicator = 0;
    const std::int32_t scaled = decimal.GetScaledMantissa(ScaleOfValueType(type), &indicator);
    // Overflow can show as a flag on the decimal or as one of two reserved results. The payload is
    // not written in that case.
    if (decimal.IsOverflow() || scaled == zbsDecimal::kPositiveOverflow ||
        scaled == zbsDecimal::kNegativeOverflow) {
      return zfd::kValueTooLarge;
    }
    SetRaw(static_cast<std::uint32_t>(scaled));
    return zbs::kOk;
  }
  // Reached only by type 0 and codes above 22.
  SetRaw(0);
  return zbs::kOk;
}

zbsStatus zfdValueCell::GetAsDecimal(zbsDecimal& decimal) const {
  switch (m_type) {
    case zfd::kTypeDate:
    case zfd::kTypeMonthDay:
    case zfd::kTypeMonthYear: {
      zbsDate date;
      const zbsStatus status = GetAsDate(date);
      // Set even when GetAsDate fails, so the caller must check the status before using the
      // number.
      decimal.Set(static_cast<std::int32_t>(date.GetJulianDay()), 0);
      return status;
    }
    case zfd::kTypeSsn:
    case zfd::kTypeEin:
    case zfd::kTypeDigits:
    case zfd::kTypeText: {
      zbsString text;
      zbsStatus status = LoadText(text);
      if (status == zbs::kOk && m_type != zfd::kTypeText) status = text.KeepDigits();
      if (status != zbs::kOk) return status;
      // Takes the marks found while parsing and is then dropped, because reading must not alter
      // the cell's own flags.
      std::uint8_t scratch = 0;
      return ParseNumberText(text.GetText(), &decimal, &scratch, m_type);
    }
    default:
      // The type supplies the scale that the payload lacks: 1250 in a cell of type 11 is 12.50.
      decimal.Set(static_cast<std::int32_t>(GetPayload()), ScaleOfValueType(m_type));
      return zbs::kOk;
  }
}

// ---------------------------------------------------------------------------
// Comparison

int zfdValueCell::IsEqual(const zfdValueCell& other, int mode) const {
  // The same number under two types is unequal: 5 as type 10 does not match 5 as type 12.
  if (m_type != other.m_type) return 0;
  if (!IsTextValueType(m_type)) return GetPayload() == other.GetPayload() ? 1 : 0;
  // Text payloads cannot be compared directly, since equal texts owned by two cells lie in
  // different slots.
  zbsString a;
  zbsString b;
  (void)Format(a, 3);  // a text that cannot be formatted compares as far as it got
  (void)other.Format(b, 3);  // as above
  const int order = mode == 1 ? a.CompareNoCase(b) : a.Compare(b.GetText());
  return order == 0 ? 1 : 0;
}

zbsStatus zfdValueCell::SetFromDate(std::uint8_t type, const zbsDate& date, std::uint16_t heap) {
  const char* format = nullptr;
  switch (type) {
    case zfd::kTypeDate:
    case zfd::kTypeText:  // free text takes a date as a full date
      format = "%m/%d/%Y";
      break;
    case zfd::kTypeMonthDay:
      format = "%m/%d";
      break;
    case zfd::kTypeMonthYear:
      format = "%m/%Y";
      break;
    default:
      break;
  }
  if (format) {
    zbsString text;
    const zbsStatus status = date.Format(&text, format);
    if (status != zbs::kOk) return status;
    return StoreText(text, heap);
  }
  if ((type >= zfd::kTypeInteger && type <= zfd::kTypeDecimal8) || type == zfd::kTypeFormRef) {
    SetRaw(date.GetJulianDay());
    return zbs::kOk;
  }
  // Check marks, small integers, identification numbers and digit strings cannot take a date.
  // Their payload is cleared as the type requires: no text for text types, 0 for the others.
  SetRaw(IsTextValueType(type) ? kNoText : 0);
  return zfd::kNoDateForm;
}
