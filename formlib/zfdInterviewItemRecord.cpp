/*
 * Lays typed views over the bytes of interview item records without copying them, checking first
 * that each variable-length piece ends before the given end. Pieces follow one another without
 * stored offsets, so the record's Bind measures each one to find where the next begins, and keeps
 * pointers to what it found. The accessors read through those pointers, so Bind must come first
 * and the bytes must outlive the views. A Bind that fails leaves its object unbound.
 */
#include "formlib/zfdInterviewItemRecord.h"

#include <cstring>
#include <new>

#include "formlib/bounds.h"
#include "foundation/alloc.h"

namespace {

using zfdBounds::FitsIn;

// The length of the zero-terminated text at the address when its terminator
// lies before the end; false otherwise.
bool TerminatedLength(const std::uint8_t* address, const std::uint8_t* end, std::uint32_t* length) {
  if (address == nullptr || end == nullptr || address >= end) return false;
  // The search is bounded by the end, so a text without a terminator is never read past it. The
  // length leaves the terminator out; callers add 1 to step over it.
  const void* zero = std::memchr(address, 0, static_cast<std::size_t>(end - address));
  if (zero == nullptr) return false;
  *length = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - address);
  return true;
}

// Measures a whole table: its count, index and every record lie before the
// end. The size runs to the end of the last record.
bool Measure(zfdRecordTable& table, const std::uint8_t* address, const std::uint8_t* end, zfdBlockItem& item,
             std::uint32_t* size) {
  // The caller's item type supplies the record size, so it must match what the table holds. The
  // table itself stays bound for the caller to use.
  table.Bind(address, end);
  if (!table.IsBound()) return false;
  // Starting from the end of the count word and index gives an empty table its size too: 2 bytes
  // when the count is 0.
  const std::uint8_t* after = address + 2 + std::uint32_t{table.GetCount()} * table.IndexEntrySize();
  table.StartWalk();
  for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
    if (!table.Next(item)) return false;
    if (item.GetAddress() + item.GetSize() > after) after = item.GetAddress() + item.GetSize();
  }
  // An indexed table may place its records anywhere; it ends after the
  // furthest one.
  if (table.GetKind() != zfdRecordTable::kPlain) {
    for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
      table.BindRecord(i, item);
      if (!item.IsBound()) return false;
      if (item.GetAddress() + item.GetSize() > after) after = item.GetAddress() + item.GetSize();
    }
  }
  *size = static_cast<std::uint32_t>(after - address);
  // The walk above used up the table's position, so it is set back before the table is handed to
  // the caller.
  table.StartWalk();
  return true;
}

}  // namespace

// --- zfdRecordHeadWord -------------------------------------------------------------

void zfdRecordHeadWord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_head = Accept(address, end, 2) ? zfdReadWord(address) : 0;
}

// --- zfdKeyedNumberList --------------------------------------------------------------

void zfdKeyedNumberList::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_count = 0;
  // The layout is an eight-byte key, a count word and the numbers. The first ten bytes must fit
  // before the count can be read; a count of 3 then asks for 16 bytes in all.
  if (!FitsIn(address, end, 10)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint16_t count = zfdReadWord(address + 8);
  if (Accept(address, end, 10 + 2 * std::uint64_t{count})) m_count = count;
}

// Only the keys are compared, so two lists with the same key are equal whatever numbers they hold.
int zfdKeyedNumberList::Compare(const zbsObject* other) const {
  auto* list = dynamic_cast<const zfdKeyedNumberList*>(other);
  if (list == nullptr) return zbsObject::Compare(other);
  zbsId8 mine, theirs;
  GetKey(&mine);
  list->GetKey(&theirs);
  return mine.Compare(theirs);
}

void zfdKeyedNumberList::GetKey(zbsId8* key) const {
  if (IsBound()) {
    key->SetBytes(m_address);
  } else {
    key->Clear();
  }
}

// When this returns false, the output is left untouched.
bool zfdKeyedNumberList::GetAt(std::uint16_t i, std::uint16_t* out) const {
  if (!IsBound() || i >= m_count) return false;
  *out = zfdReadWord(m_address + 10 + 2 * std::uint32_t{i});
  return true;
}

// A binary search, so the numbers must stand in rising order. The result is the position plus one,
// leaving 0 for "not found": in 4, 9, 12 the value 9 gives 2, which GetAt reads as index 1.
std::uint16_t zfdKeyedNumberList::Find(std::uint16_t value) const {
  if (!IsBound()) return 0;
  int low = 0;
  int high = int{m_count} - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const std::uint16_t number = zfdReadWord(m_address + 10 + 2 * middle);
    if (number < value) {
      low = middle + 1;
    } else if (number > value) {
      high = middle - 1;
    } else {
      return static_cast<std::uint16_t>(middle + 1);
    }
  }
  return 0;
}

// --- zfdPromptPartItem ---------------------------------------------------------------

void zfdPromptPartItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_reference = 0;
  m_length = 0;
  if (!FitsIn(address, end, 2)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint16_t reference = zfdReadWord(address);
  std::uint32_t length = 0;
  if (reference == kLiteral && !TerminatedLength(address + 2, end, &length)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // Both fields are set before GetSize is called, because a literal part's size depends on its
  // text.
  m_reference = reference;
  m_length = length;
  Accept(address, end, GetSize());
}

zbsStatus zfdPromptPartItem::GetText(zbsString& text) const {
  // A part that is not a literal also gives an empty text and kOk, so the result alone does not
  // tell it from an empty literal.
  if (!IsBound() || m_reference != kLiteral) {
    text.Empty();
    return zbs::kOk;
  }
  return text.SetText(reinterpret_cast<const char*>(m_address + 2), m_length);
}

// --- zfdInterviewItemRecord ------------------------------------------------------------

void zfdInterviewItemRecord::Clear() {
  m_head = 0;
  m_name = nullptr;
  for (auto& t : m_texts) t = nullptr;
  m_code = m_table = nullptr;
  m_size = 2;
  m_value0 = m_value1 = 0;
  for (auto& v : m_values) v = 0;
  m_parts.Unbind();
  for (auto& l : m_lists) l.Unbind();
  Accept(nullptr, nullptr, 0);
}

// After the head word and the name come ten fixed bytes: five values, three text flags, a code
// flag and a table flag. With the name "AB" the fixed bytes start at offset 5 and the first
// optional piece at 15.
void zfdInterviewItemRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  Clear();
  std::uint32_t length = 0;
  if (!FitsIn(address, end, 2) || !TerminatedLength(address + 2, end, &length)) return;
  const std::uint8_t* name = address + 2;
  const std::uint8_t* fixed = name + length + 1;
  if (!FitsIn(fixed, end, 10)) return;
  const std::uint8_t* at = fixed + 10;
  const char* texts[3] = {nullptr, nullptr, nullptr};
  for (int t = 0; t < 3; ++t) {
    // A zero flag means that the text takes up no bytes; its pointer stays null, which keeps it
    // distinct from an empty text.
    if (fixed[5 + t] == 0) continue;
    if (!TerminatedLength(at, end, &length)) return;
    texts[t] = reinterpret_cast<const char*>(at);
    at += length + 1;
  }
  const std::uint8_t* code = nullptr;
  if (fixed[8] != 0) {
    // The body is bound only to learn its size; the address alone is kept, for VisitCode.
    zfdTermKind8Body body;
    body.Bind(at, end);
    if (!body.IsBound()) return;
    code = at;
    at += body.GetSize();
  }
  const std::uint8_t* table = nullptr;
  std::uint32_t size = 0;
  if (fixed[9] != 0) {
    zfdBigEndianTable numbers;
    zfdKeyedNumberList list;
    if (!Measure(numbers, at, end, list, &size)) return;
    table = at;
    at += size;
  }
  zfdPromptPartItem part;
  // Measure binds the member tables directly, so failures from here on must clear them again. The
  // steps before worked on locals and could simply return.
  if (!Measure(m_parts, at, end, part, &size)) {
    Clear();
    return;
  }
  at += size;
  for (auto& list : m_lists) {
    zfdCountedText text;
    if (!Measure(list, at, end, text, &size)) {
      Clear();
      return;
    }
    at += size;
  }
  m_head = zfdReadWord(address);
  m_name = reinterpret_cast<const char*>(name);
  for (int t = 0; t < 3; ++t) m_texts[t] = texts[t];
  m_code = code;
  m_table = table;
  m_value0 = fixed[0];
  m_value1 = fixed[1];
  m_values[0] = fixed[2];
  m_values[1] = fixed[3];
  m_values[2] = fixed[4];
  m_size = static_cast<std::uint32_t>(at - address);
  Accept(address, end, m_size);
}

int zfdInterviewItemRecord::Compare(const zbsObject* other) const {
  auto* record = dynamic_cast<const zfdInterviewItemRecord*>(other);
  if (record == nullptr) return zbsObject::Compare(other);
  const int order = std::strcmp(GetName(), record->GetName());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::unique_ptr<zbsString> zfdInterviewItemRecord::NewString(zbsStatus* status, const char* text) const {
  // Null text gives a null result with the status untouched, so callers must look at the status to
  // tell an absent text from a failed allocation.
  if (text == nullptr) return nullptr;
  auto string = zbs::New<zbsString>(status);
  if (!string || string->SetText(text) != zbs::kOk) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  return string;
}

std::unique_ptr<zbsString> zfdInterviewItemRecord::NewNameString(zbsStatus* status) const { return NewString(status, GetName()); }

zbsStatus zfdInterviewItemRecord::ListText(int list, std::uint16_t n, zbsString& text) const {
  zfdCountedText counted;
  // The list number is used as an index unchecked; callers must pass a valid one.
  m_lists[list].BindRecord(n, counted);
  return counted.AssignTo(text);
}

void zfdInterviewItemRecord::GetThirdListKey(std::uint16_t n, zbsId8* key) const {
  zfdCountedText counted;
  m_lists[2].BindRecord(n, counted);
  // The buffer starts zeroed and has one byte more than the key, so it stays terminated even when
  // a longer text is cut to the key size.
  char buffer[zbsId8::kSize + 1] = {};
  if (counted.IsBound()) {
    const std::uint16_t length = counted.GetLength() < zbsId8::kSize ? counted.GetLength() : zbsId8::kSize;
    std::memcpy(buffer, counted.GetText(), length);
  }
  key->Set(buffer);
}

zbsStatus zfdInterviewItemRecord::BindPart(std::uint16_t n, zfdPromptPartItem& part) const {
  // A number past the table is the caller's error and gives kRange; kCorrupt is for a part within
  // the count that does not bind.
  if (n >= m_parts.GetCount()) {
    part.Unbind();
    return zbs::kRange;
  }
  m_parts.BindRecord(n, part);
  return part.IsBound() ? zbs::kOk : zbs::kCorrupt;
}

bool zfdInterviewItemRecord::VisitCode(zfdTermVisitor& visitor) const {
  if (m_code == nullptr) return false;
  visitor.VisitTerm(m_code, m_end);
  return true;
}

bool zfdInterviewItemRecord::BindTable(zfdBigEndianTable& table) const {
  if (m_table == nullptr) {
    table.Unbind();
    return false;
  }
  table.Bind(m_table, m_end);
  return true;
}

// --- zfdNamedEntryRecord ----------------------------------------------------------------

void zfdNamedEntryRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // The entry is bound first and decides the outcome: without it the head word is dropped as well.
  // The base Bind then accepts only the two head bytes as this object's own extent.
  m_entry.Bind(FitsIn(address, end, 2) ? address + 2 : nullptr, end);
  if (!m_entry.IsBound()) {
    m_head = 0;
    Accept(nullptr, nullptr, 0);
    return;
  }
  zfdRecordHeadWord::Bind(address, end);
}
