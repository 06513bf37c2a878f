/*
 * Reads an item definition record and the typed entries in its table, without copying the variable
 * parts. A Bind walks the parts in order with a moving address, as each part's size gives the
 * start of the next, and keeps the addresses it found. The Visit methods later hand those
 * addresses to a visitor, and the Bind methods for tables, sets and data bind the caller's object
 * to them. Entries share one head; BindOwn adds what a type stores after it. To read an entry, ask
 * for its type, create the matching object with zfdCreateItemEntry and bind that object to the
 * same index. The underlying bytes must stay in place while a record or entry is in use.
 */
#include "formlib/zfdItemDefinitionRecord.h"

#include <new>

#include "formlib/bounds.h"
#include "foundation/alloc.h"

namespace {

using zfdBounds::FitsIn;

// Binds the item at the address and moves the address past it. On failure the address stays where
// it was, so callers must stop there instead of reading the next part.
bool StepOver(zfdBlockItem& item, const std::uint8_t*& at, const std::uint8_t* end) {
  item.Bind(at, end);
  if (!item.IsBound()) return false;
  at += item.GetSize();
  return true;
}

// A null part means the record does not have it. The end passed on is that of the enclosing record
// or entry, not of the part, so the visitor has to find the part's own length.
bool Hand(const std::uint8_t* part, const std::uint8_t* end, zfdTermVisitor& visitor) {
  if (part == nullptr) return false;
  visitor.VisitTerm(part, end);
  return true;
}

// The type byte of entry i of the table; 0 when it does not bind or is not
// one of the entry types.
std::uint8_t EntryType(const zfdRecordTable& table, std::uint16_t i) {
  zfdItemEntryHead head;
  // A plain head is bound, whose BindOwn takes nothing, so this works for an entry of whichever
  // type without reading its own part.
  table.BindRecord(i, head);
  if (!head.IsBound()) return 0;
  const std::uint8_t type = head.GetType();
  return type >= 1 && type <= 16 ? type : 0;
}

}  // namespace

// --- typed value ------------------------------------------------------------------

void zfdItemTypedValue::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // The first byte selects the layout, and the switch only measures it. The sizes are stored once
  // the whole value is accepted, so a failed bind leaves both at 0.
  m_size = 0;
  m_firstSize = 0;
  if (!FitsIn(address, end, 1)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  std::uint64_t size = 1;
  bool ok = true;
  switch (address[0]) {
    // A flag byte, a list of code terms and, when the flag is non-zero, a second list. Lists of 10
    // and 6 bytes give a size of 2 + 10 + 6 = 18, and the second list starts at offset 12.
    case 1: {
      zfdCodeTerm term;
      std::uint32_t first = 0, second = 0;
      // The order matters: the flag may be read only after the fit test, and the second list can
      // be located only once the first is measured.
      ok = FitsIn(address, end, 2) &&
           zfdMeasureTable(address + 2, end, zfdRecordTable::kPlain, term, &first) &&
           (address[1] == 0 ||
            zfdMeasureTable(address + 2 + first, end, zfdRecordTable::kPlain, term, &second));
      size = 2 + std::uint64_t{first} + second;
      m_firstSize = first;
      break;
    }
    case 2: {
      zfdTermTableBody body;
      body.Bind(address + 1, end);
      ok = body.IsBound();
      size = 1 + std::uint64_t{body.GetSize()};
      break;
    }
    case 3: {
      zfdTermKind8Body body;
      body.Bind(address + 1, end);
      ok = body.IsBound();
      size = 1 + std::uint64_t{body.GetSize()};
      break;
    }
    // The kind byte and the three single-byte numbers GetNumber returns. Nothing is read here; the
    // fit is left to Accept below.
    case 5: size = 4; break;
    // Other kinds consist of the kind byte alone, size 1.
    default: break;
  }
  if (!ok || !Accept(address, end, size)) {
    m_firstSize = 0;
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_size = static_cast<std::uint32_t>(size);
}

bool zfdItemTypedValue::BindFirstList(zfdRecordTable& table) const {
  if (GetValueKind() != 1) {
    table.Unbind();
    return false;
  }
  table.Bind(m_address + 2, m_end);
  return true;
}

bool zfdItemTypedValue::BindSecondList(zfdRecordTable& table) const {
  if (GetValueKind() != 1 || m_address[1] == 0) {
    table.Unbind();
    return false;
  }
  // Relies on the first list's size measured in Bind, so the lists need not be walked again.
  table.Bind(m_address + 2 + m_firstSize, m_end);
  return true;
}

bool zfdItemTypedValue::VisitBody(zfdTermVisitor& visitor) const {
  const std::uint8_t kind = GetValueKind();
  if (kind != 2 && kind != 3) return false;
  // Skips the kind byte: the visitor gets the body alone and is not told whether it is kind 2 or
  // 3.
  visitor.VisitTerm(m_address + 1, m_end);
  return true;
}

std::uint16_t zfdItemTypedValue::GetNumber(int i) const {
  if (GetValueKind() != 5 || i < 0 || i > 2) return 0;
  return m_address[1 + i];
}

// --- entry head -------------------------------------------------------------------

void zfdItemEntryHead::Unbind() {
  m_text = m_code = nullptr;
  m_headSize = m_ownSize = 0;
  for (auto& n : m_numbers) n = 0;
  m_type = 0;
  Accept(nullptr, nullptr, 0);
}

bool zfdItemEntryHead::Step(zfdBlockItem& item, const std::uint8_t*& at, const std::uint8_t* end) {
  return StepOver(item, at, end);
}

// Reads the fixed head, the optional text, the optional code term and then the type's own part
// through the virtual BindOwn. The members of the head are set last, so a failure on the way
// leaves them cleared.
void zfdItemEntryHead::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  Unbind();
  std::uint32_t own = 0;
  // A failed bind also drops the own part of an earlier one.
  const auto fail = [&] { BindOwn(nullptr, nullptr, &own); };
  if (!FitsIn(address, end, kHeadSize)) return fail();
  const std::uint8_t* at = address + kHeadSize;
  const std::uint8_t* text = nullptr;
  const std::uint8_t* code = nullptr;
  // Bytes 7 and 8 tell whether a text and a code term follow. An absent one takes no bytes, so the
  // next part moves up.
  if (address[7] != 0) {
    zfdCountedText counted;
    text = at;
    if (!StepOver(counted, at, end)) return fail();
  }
  if (address[8] != 0) {
    zfdCodeTerm term;
    code = at;
    if (!StepOver(term, at, end)) return fail();
  }
  // The own part comes before Accept because its size belongs to the total: a text of 5 bytes, a
  // code term of 8 and an own part of 2 make kHeadSize + 15.
  if (!BindOwn(at, end, &own)) {
    Unbind();
    return;
  }
  const std::uint32_t headSize = static_cast<std::uint32_t>(at - address);
  if (!Accept(address, end, std::uint64_t{headSize} + own)) {
    Unbind();
    return;
  }
  m_text = text;
  m_code = code;
  m_headSize = headSize;
  m_ownSize = own;
  m_type = address[0];
  m_numbers[0] = address[1];
  m_numbers[1] = address[2];
  m_numbers[2] = address[3];
  // The fourth number is the only 16-bit one, from bytes 4 and 5; the others are single bytes.
  m_numbers[3] = zfdReadWord(address + 4);
  m_numbers[4] = address[6];
}

// The default for an entry with nothing after the common head. An override must set the size
// whenever it returns true, and must accept a null address, since a failed Bind calls it that way
// to drop old parts.
bool zfdItemEntryHead::BindOwn(const std::uint8_t*, const std::uint8_t*, std::uint32_t* size) {
  *size = 0;
  return true;
}

// Numbers count from 1, unlike the 0-based ones of zfdItemTypedValue; outside 1 to 5 the answer is
// 0.
std::uint16_t zfdItemEntryHead::GetNumber(int n) const { return n >= 1 && n <= 5 ? m_numbers[n - 1] : 0; }

bool zfdItemEntryHead::VisitText(zfdTermVisitor& visitor) const {
  if (m_text == nullptr) return false;
  visitor.VisitText(m_text, m_end);
  return true;
}

bool zfdItemEntryHead::VisitCode(zfdTermVisitor& visitor) const { return Hand(m_code, m_end, visitor); }

zbsStatus zfdItemEntryHead::GetText(zbsString& text) const {
  zfdCountedText counted;
  counted.Bind(m_text, m_end);
  return counted.AssignTo(text);
}

// --- types 1 and 2 ------------------------------------------------------------------

bool zfdItemEntryType1::BindGroup(const std::uint8_t*& at, const std::uint8_t* end) {
  // A group is a 32-bit length and that many bytes holding a table of nested entries. The caller's
  // address moves only on success, by 24 for a length of 20.
  m_nested.Unbind();
  if (!Fits(at, end, 4)) return false;
  const std::uint32_t length = zfdReadLong(at);
  if (!Fits(at, end, 4 + std::uint64_t{length})) return false;
  const std::uint8_t* group = at + 4;
  // The group is bounded by its length; it must hold at least its count.
  m_nested.Bind(group, group + length);
  if (!m_nested.IsBound()) return false;
  // Moves by the stated length, not by the table's own size, so bytes the table leaves unused are
  // skipped too.
  at = group + length;
  return true;
}

bool zfdItemEntryType1::BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  const std::uint8_t* start = at;
  if (!BindGroup(at, end)) return false;
  *size = static_cast<std::uint32_t>(at - start);
  return true;
}

std::uint8_t zfdItemEntryType1::GetNestedType(std::uint16_t i) const {
  return IsBound() ? EntryType(m_nested, i) : 0;
}

// The item should be of the type GetNestedType reports for this index, as the bytes after the head
// are read by the item's own BindOwn.
bool zfdItemEntryType1::BindNested(zfdBlockItem& item, std::uint16_t i) const {
  if (!IsBound()) {
    item.Unbind();
    return false;
  }
  m_nested.BindRecord(i, item);
  return item.IsBound();
}

// The group of type 1 is followed by three bytes and a body. The bytes are copied only after the
// body has bound, so a failure leaves them 0.
bool zfdItemEntryType2::BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  const std::uint8_t* start = at;
  m_body.Unbind();
  for (auto& b : m_extra) b = 0;
  if (!BindGroup(at, end) || !Fits(at, end, 3)) return false;
  const std::uint8_t* extra = at;
  at += 3;
  if (!Step(m_body, at, end)) return false;
  for (int i = 0; i < 3; ++i) m_extra[i] = extra[i];
  *size = static_cast<std::uint32_t>(at - start);
  return true;
}

bool zfdItemEntryType2::VisitBody(zfdTermVisitor& visitor) const {
  return IsBound() && Hand(m_body.GetAddress(), GetEnd(), visitor);
}

// --- types 3, 9 and 10 ----------------------------------------------------------------

bool zfdItemEntryType3::BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  m_term.Unbind();
  m_byte = 0;
  if (!Fits(at, end, 1)) return false;
  // Keeps the address of the leading byte for two uses: its value is stored once the term has
  // bound, and the size is counted from it.
  const std::uint8_t* start = at++;
  if (!Step(m_term, at, end)) return false;
  m_byte = *start;
  *size = static_cast<std::uint32_t>(at - start);
  return true;
}

bool zfdItemEntryType3::VisitOwnCode(zfdTermVisitor& visitor) const {
  return IsBound() && Hand(m_term.GetAddress(), GetEnd(), visitor);
}

bool zfdItemEntryType10::BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  std::uint32_t first = 0;
  m_word = 0;
  // The word sits right behind the type 9 part, whose size must be known first. If that part takes
  // 7 bytes, the word is at offset 7 and the own size is 9.
  if (!zfdItemEntryType9::BindOwn(at, end, &first) || !Fits(at + first, end, 2)) return false;
  m_word = zfdReadWord(at + first);
  *size = first + 2;
  return true;
}

// --- types 4, 5 and 6 -------------------------------------------------------------------

bool zfdItemEntryType5::BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  const std::uint8_t* start = at;
  if (!Step(m_first, at, end)) return false;
  *size = static_cast<std::uint32_t>(at - start);
  return true;
}

bool zfdItemEntryType5::VisitFirstText(zfdTermVisitor& visitor) const {
  if (!IsBound()) return false;
  visitor.VisitText(m_first.GetAddress(), GetEnd());
  return true;
}

// Two counted texts in a row: the type 5 code binds the first, and its size locates the second.
bool zfdItemEntryType4::BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  std::uint32_t first = 0;
  m_second.Unbind();
  if (!zfdItemEntryType5::BindOwn(at, end, &first)) return false;
  // A separate address is moved here so that the start stays available for the size below.
  const std::uint8_t* second = at + first;
  if (!Step(m_second, second, end)) return false;
  *size = static_cast<std::uint32_t>(second - at);
  return true;
}

bool zfdItemEntryType4::VisitSecondText(zfdTermVisitor& visitor) const {
  if (!IsBound()) return false;
  visitor.VisitText(m_second.GetAddress(), GetEnd());
  return true;
}

// --- type 7 --------------------------------------------------------------------------

bool zfdItemEntryType7::BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  m_word = 0;
  if (!Fits(at, end, 2)) return false;
  m_word = zfdReadWord(at);
  *size = 2;
  return true;
}

// --- types 11 to 16 ----------------------------------------------------------------------

bool zfdItemEntryType11::BindFlagged(const std::uint8_t*& at, const std::uint8_t* end) {
  // A flag byte, then a term only when the flag is non-zero. Moves the caller's address past both,
  // so types with further parts can carry on from there.
  m_term.Unbind();
  m_flag = 0;
  if (!Fits(at, end, 1)) return false;
  const std::uint8_t flag = *at++;
  if (flag != 0 && !Step(m_term, at, end)) return false;
  // Set only after the term has bound, so a non-zero flag implies a usable term.
  m_flag = flag;
  return true;
}

bool zfdItemEntryType11::BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  const std::uint8_t* start = at;
  if (!BindFlagged(at, end)) return false;
  *size = static_cast<std::uint32_t>(at - start);
  return true;
}

bool zfdItemEntryType11::VisitSecondCode(zfdTermVisitor& visitor) const {
  return IsBound() && m_flag != 0 && Hand(m_term.GetAddress(), GetEnd(), visitor);
}

// The flagged part may be a single 0 byte, but the third term must be present; with flag 0 it
// starts at offset 1.
bool zfdItemEntryType12::BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  const std::uint8_t* start = at;
  m_third.Unbind();
  if (!BindFlagged(at, end) || !Step(m_third, at, end)) return false;
  *size = static_cast<std::uint32_t>(at - start);
  return true;
}

bool zfdItemEntryType12::VisitThirdCode(zfdTermVisitor& visitor) const {
  return IsBound() && Hand(m_third.GetAddress(), GetEnd(), visitor);
}

bool zfdItemEntryType14::BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  const std::uint8_t* start = at;
  m_trailer = nullptr;
  m_value.Unbind();
  if (!BindFlagged(at, end) || !Step(m_value, at, end)) return false;
  // Types sharing this layout differ in the length of the trailer. With length 0 the address stays
  // null, and the entry ends with its value.
  const std::uint32_t trailer = TrailerSize();
  if (!Fits(at, end, trailer)) return false;
  if (trailer != 0) m_trailer = at;
  at += trailer;
  *size = static_cast<std::uint32_t>(at - start);
  return true;
}

// Makes an unbound entry of the type, owned by the caller. It covers the range EntryType lets
// through; type 0, the answer for an unreadable entry, gives null.
std::unique_ptr<zfdItemEntryHead> zfdCreateItemEntry(std::uint8_t type) {
  switch (type) {
    case 1: return zbs::New<zfdItemEntryType1>(nullptr);
    case 2: return zbs::New<zfdItemEntryType2>(nullptr);
    case 3: return zbs::New<zfdItemEntryType3>(nullptr);
    case 4: return zbs::New<zfdItemEntryType4>(nullptr);
    case 5: return zbs::New<zfdItemEntryType5>(nullptr);
    case 6: return zbs::New<zfdItemEntryType6>(nullptr);
    case 7: return zbs::New<zfdItemEntryType7>(nullptr);
    case 8: return zbs::New<zfdItemEntryType8>(nullptr);
    case 9: return zbs::New<zfdItemEntryType9>(nullptr);
    case 10: return zbs::New<zfdItemEntryType10>(nullptr);
    case 11: return zbs::New<zfdItemEntryType11>(nullptr);
    case 12: return zbs::New<zfdItemEntryType12>(nullptr);
    case 13: return zbs::New<zfdItemEntryType13>(nullptr);
    case 14: return zbs::New<zfdItemEntryType14>(nullptr);
    case 15: return zbs::New<zfdItemEntryType15>(nullptr);
    case 16: return zbs::New<zfdItemEntryType16>(nullptr);
    default: break;
  }
  return nullptr;
}

// --- the record ---------------------------------------------------------------------------

void zfdItemDefinitionRecord::Clear() {
  m_path = m_code = m_pairs = m_tailCode = m_tailItem = m_data = m_recordEnd = nullptr;
  m_dataLength = 0;
  // The size goes back to 1, not 0, as the records of kinds 53 to 65 also answer while unbound.
  m_size = 1;
  m_entries.Unbind();
}

// After the fixed part come the optional path, the code term, the optional text pairs, the
// optional tail code with its item, the embedded data and the entry table. Local addresses collect
// the parts and become members only when the whole record has been accepted.
void zfdItemDefinitionRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  Clear();
  if (!FitsIn(address, end, kFixedSize)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // The table's length is stored ahead of the data's, yet in the record the data comes first.
  const std::uint32_t tableLength = zfdReadLong(address + 1);
  const std::uint32_t dataLength = zfdReadLong(address + 12);
  const std::uint8_t* at = address + kFixedSize;
  const std::uint8_t* path = nullptr;
  const std::uint8_t* code = at;
  const std::uint8_t* pairs = nullptr;
  const std::uint8_t* tailCode = nullptr;
  const std::uint8_t* tailItem = nullptr;
  bool ok = true;
  if (address[9] != 0) {
    zfdTermKind7Body body;
    path = at;
    ok = StepOver(body, at, end);
  }
  zfdCodeTerm term;
  code = at;
  // The code term has no flag and must be there. From here on a failure skips the remaining parts,
  // because the address no longer marks where the next one starts.
  ok = ok && StepOver(term, at, end);
  if (ok && address[10] != 0) {
    zfdTextPairSet set;
    pairs = at;
    ok = StepOver(set, at, end);
  }
  // One flag covers two parts: the tail code and the tail item are both present or both absent.
  if (ok && address[11] != 0) {
    zfdTermKind51Body item;
    tailCode = at;
    ok = StepOver(term, at, end);
    tailItem = at;
    ok = ok && StepOver(item, at, end);
  }
  const std::uint8_t* data = at;
  // One test covers data and table, summed in 64 bits. In 32 bits, lengths 0xFFFFFFF0 and 0x20
  // would wrap to 0x10 and seem to fit.
  ok = ok && FitsIn(at, end, std::uint64_t{dataLength} + tableLength);
  if (!ok) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  at += dataLength;
  const std::uint8_t* table = at;
  // The entry table is read within its L bytes only.
  m_entries.Bind(table, table + tableLength);
  if (!m_entries.IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // The stated table length counts, even if the table needs less. With the parts before the data
  // ending at offset 60, 20 bytes of data and a table length of 40, the table starts at 80 and the
  // record takes 120.
  const std::uint64_t size = static_cast<std::uint64_t>(table - address) + tableLength;
  if (!AcceptRecord(address, end, size)) {
    // The entry table is already bound at this point, so it has to be dropped along with the
    // record.
    Clear();
    return;
  }
  // From here a non-null address means that the part is present, which is why the Visit methods
  // test the address alone.
  m_path = path;
  m_code = code;
  m_pairs = pairs;
  m_tailCode = tailCode;
  m_tailItem = tailItem;
  // Null for empty data, so that BindData reports none.
  m_data = dataLength != 0 ? data : nullptr;
  m_dataLength = dataLength;
  m_recordEnd = address + size;
  m_size = static_cast<std::uint32_t>(size);
}

bool zfdItemDefinitionRecord::VisitPath(zfdTermVisitor& visitor) const { return Hand(m_path, m_recordEnd, visitor); }
bool zfdItemDefinitionRecord::VisitCode(zfdTermVisitor& visitor) const { return Hand(m_code, m_recordEnd, visitor); }
bool zfdItemDefinitionRecord::VisitTailCode(zfdTermVisitor& visitor) const {
  return Hand(m_tailCode, m_recordEnd, visitor);
}
bool zfdItemDefinitionRecord::VisitTailItem(zfdTermVisitor& visitor) const {
  return Hand(m_tailItem, m_recordEnd, visitor);
}

bool zfdItemDefinitionRecord::BindTextPairSet(zfdTextPairSet& set) const {
  if (m_pairs == nullptr) {
    set.Unbind();
    return false;
  }
  // Binds the caller's set to the bytes already measured in Bind; the result tells whether the
  // record has a set.
  set.Bind(m_pairs, m_recordEnd);
  return true;
}

bool zfdItemDefinitionRecord::BindData(zfdBlockItem& item) const {
  if (m_data == nullptr) {
    item.Unbind();
    return false;
  }
  // Bounded by the data length, so the item cannot run on into the entry table.
  item.Bind(m_data, m_data + m_dataLength);
  return true;
}

std::uint8_t zfdItemDefinitionRecord::GetEntryType(std::uint16_t i) const {
  return IsBound() ? EntryType(m_entries, i) : 0;
}

// Unlike BindData, the result tells whether the item really bound. The item's class should match
// GetEntryType for the same index.
bool zfdItemDefinitionRecord::BindEntry(zfdBlockItem& item, std::uint16_t i) const {
  if (!IsBound()) {
    item.Unbind();
    return false;
  }
  m_entries.BindRecord(i, item);
  return item.IsBound();
}
