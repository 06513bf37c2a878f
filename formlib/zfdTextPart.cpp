/*
 * Parses single elements of a rich text's working copy into parts that keep pointers to the bytes,
 * and later reads text, names, ids and values back through those pointers. Parse takes a position
 * and the end and answers where the next element begins, so calls can be chained; null stops the
 * chain. Bounds are checked while parsing only: the collecting methods walk the stored addresses
 * unchecked and rely on a successful Parse and on the copy still being alive.
 */
#include "formlib/zfdTextPart.h"

#include <new>

#include "formlib/zfdBlockItem.h"
#include "foundation/alloc.h"

namespace {

// With n = 0 this only rejects a null position or one past the end; a position equal to the end
// passes.
bool Has(const std::uint8_t* position, const std::uint8_t* end, std::uint32_t n) {
  return position != nullptr && position <= end && static_cast<std::uint64_t>(end - position) >= n;
}

// Parses `count + 1` path entries starting after the count byte.
const std::uint8_t* PathEnd(const std::uint8_t* count, const std::uint8_t* end) {
  if (!Has(count, end, 1)) return nullptr;
  // The count leaves out the final entry: a count of 2 means 3 entries, 33 bytes, and an end 34
  // bytes after the count byte. The largest count, 255, needs 2816 bytes.
  const std::uint32_t bytes = (std::uint32_t{*count} + 1) * zfdPathEntry::kSize;
  return Has(count + 1, end, bytes) ? count + 1 + bytes : nullptr;
}

}  // namespace

int zfdIdCell::Compare(const zbsObject* other) const {
  auto* cell = dynamic_cast<const zfdIdCell*>(other);
  if (cell == nullptr) return zbsObject::Compare(other);
  // Subtracting the two comparisons gives -1, 0 or 1; 5 against 9 gives 0 - 1 = -1.
  return (m_value > cell->m_value) - (m_value < cell->m_value);
}

zbsStatus AddDistinctId(zbsPtrArray& list, std::uint16_t number) {
  for (int i = 0; i < list.GetCount(); ++i) {
    // Cells are added as zbsObject pointers, so the cast back goes through the same type first.
    auto* cell = static_cast<zfdIdCell*>(static_cast<zbsObject*>(list.GetAt(i)));
    if (cell != nullptr && cell->GetValue() == number) return zbs::kOk;
  }
  zbsStatus status = zbs::kOk;
  auto cell = zbs::New<zfdIdCell>(&status, number);
  // The local pointer keeps the cell until Add succeeds, so a failed Add deletes it instead of
  // leaking it.
  if (cell) status = list.Add(static_cast<zbsObject*>(cell.get()));
  if (status == zbs::kOk) cell.release();  // the list owns it now
  return status;
}

const std::uint8_t* ReadPathEntry(const std::uint8_t* address, zfdPathEntry* entry) {
  // The kind is at offset 0, the name at 1 to 8 and the value at 9 and 10; value bytes 2C 01 read
  // as 300.
  entry->kind = address[0];
  entry->name.SetBytes(address + 1);
  entry->value = zfdReadWord(address + 9);
  return address + zfdPathEntry::kSize;
}

// --- zfdTextPart -------------------------------------------------------------------

void zfdTextPart::SetBreak(bool on) { SetFlag(kBreak, on); }
zbsStatus zfdTextPart::CollectIds(zbsPtrArray&) const { return zbs::kOk; }
zbsStatus zfdTextPart::CollectValues(zbsPtrArray&) const { return zbs::kOk; }

// --- text runs ----------------------------------------------------------------------

const std::uint8_t* zfdTextRunPart::ParseRun(const std::uint8_t* position, const std::uint8_t* end) {
  const std::uint8_t* p = position;
  while (p < end && IsTextChar(*p) && p - position < 0xFFFF) ++p;
  // The loop stops at 65535 characters so that the length fits its 16 bits. The answer then points
  // at the rest of the text, which is left for a further parse. An empty run is a success, not a
  // failure.
  m_start = position;
  m_length = static_cast<std::uint16_t>(p - position);
  return p;
}

const std::uint8_t* zfdTextRunPart::Parse(const std::uint8_t* position, const std::uint8_t* end) {
  if (!Has(position, end, 0)) return nullptr;
  return ParseRun(position, end);
}

zbsStatus zfdTextRunPart::AppendTo(zbsStringBase& sink) const {
  if (m_length == 0 || m_start == nullptr) return sink.AppendText("", 0);
  return sink.AppendText(reinterpret_cast<const char*>(m_start), m_length);
}

const std::uint8_t* zfdCode5Part::Parse(const std::uint8_t* position, const std::uint8_t* end) {
  if (!Has(position, end, 0)) return nullptr;
  // The code byte is optional, so the position may be on it or just after it.
  const std::uint8_t* p = SkipCode(position, end, m_code);
  const std::uint8_t* first = p;
  while (p < end && IsPrintable(*p) && p - first < 0xFFFF) ++p;
  // The separator after the first run.
  if (p >= end) return nullptr;
  // The first run takes printable characters only, so a tab or line feed ends it and serves as the
  // separator, whose value is not checked. For 05 'a' 'b' 00 'c' 08 the first run is "ab", the
  // part's own run is "c", and the answer points at the 08.
  m_firstStart = first;
  m_firstLength = static_cast<std::uint16_t>(p - first);
  return ParseRun(p + 1, end);
}

zbsStatus zfdCode5Part::AppendFirstRun(zbsStringBase& sink) const {
  if (m_firstLength == 0 || m_firstStart == nullptr) return sink.AppendText("", 0);
  return sink.AppendText(reinterpret_cast<const char*>(m_firstStart), m_firstLength);
}

// --- numbers and field names ------------------------------------------------------------

const std::uint8_t* zfdNumberPart::Parse(const std::uint8_t* position, const std::uint8_t* end) {
  if (!Has(position, end, 0)) return nullptr;
  const std::uint8_t* p = SkipCode(position, end, 7);
  if (!Has(p, end, 2)) return nullptr;
  m_number = zfdReadWord(p);
  return p + 2;
}

zbsStatus zfdNumberPart::CollectIds(zbsPtrArray& list) const { return AddDistinctId(list, m_number); }

zfdFieldNamePart::~zfdFieldNamePart() = default;

const std::uint8_t* zfdFieldNamePart::Parse(const std::uint8_t* position, const std::uint8_t* end) {
  m_number.reset();
  m_first = m_second = nullptr;
  if (!Has(position, end, 0)) return nullptr;
  const std::uint8_t* p = SkipCode(position, end, 12);
  // Name, separator, name, separator, and at least the byte after them.
  if (!Has(p, end, 8 + 1 + 8 + 1 + 1)) return nullptr;
  const std::uint8_t* first = p;
  // Eight name bytes and a separator put the second name at offset 9 and the byte after both at
  // 18.
  const std::uint8_t* second = p + 9;
  p += 18;
  // An 8 here stands for "no number" and is stepped over. Otherwise the number part reads its own
  // optional code 7 and two bytes, so 07 2C 01 gives 300 and moves on by 3.
  if (*p == 8) {
    ++p;
  } else {
    auto number = zbs::New<zfdNumberPart>(nullptr);
    if (!number) return nullptr;
    p = number->Parse(p, end);
    if (p == nullptr) return nullptr;
    m_number = std::move(number);
  }
  // The names are stored only after the number has parsed, and both together, so GetNames needs to
  // test just one of them.
  m_first = first;
  m_second = second;
  return ParseRun(p, end);
}

zbsStatus zfdFieldNamePart::CollectIds(zbsPtrArray& list) const {
  return m_number ? m_number->CollectIds(list) : zbs::kOk;
}

zbsStatus zfdFieldNamePart::GetNames(zbsId8* first, zbsId8* second) const {
  if (m_first == nullptr) {
    first->Clear();
    second->Clear();
    return zbs::kOk;
  }
  first->SetBytes(m_first);
  second->SetBytes(m_second);
  return zbs::kOk;
}

// --- paths ------------------------------------------------------------------------------

const std::uint8_t* zfdPathPart::ParsePath(const std::uint8_t* position, const std::uint8_t* end, std::uint8_t code) {
  // Cleared first, so that a failed parse leaves the part reading as not parsed.
  m_count = nullptr;
  if (!Has(position, end, 0)) return nullptr;
  const std::uint8_t* count = SkipCode(position, end, code);
  const std::uint8_t* after = PathEnd(count, end);
  if (after != nullptr) m_count = count;
  return after;
}

const std::uint8_t* zfdPathPart::Parse(const std::uint8_t* position, const std::uint8_t* end) {
  return ParsePath(position, end, 4);
}

zbsStatus zfdPathPart::CollectIds(zbsPtrArray& list) const {
  if (m_count == nullptr) return zbs::kOk;
  zfdPathEntry entry;
  const std::uint8_t* p = m_count + 1;
  for (std::uint8_t i = 0; i < *m_count; ++i) {
    p = ReadPathEntry(p, &entry);
    // Entries of kinds 3, 1 and 2 with values 10, 20 and 30 and a count of 2 give the ids 10 and
    // 30: the loop takes kind 3 only, and the final entry counts only when its kind is 2.
    if (entry.kind == 3) {
      const zbsStatus status = AddDistinctId(list, entry.value);
      if (status != zbs::kOk) return status;
    }
  }
  ReadPathEntry(p, &entry);
  return entry.kind == 2 ? AddDistinctId(list, entry.value) : zbs::kOk;
}

zbsStatus zfdPathListParse(const zfdPathPart& part, zbsPtrArray& list, zfdPathEntry* last) {
  list.DeleteAll();
  const std::uint8_t* count = part.GetCountAddress();
  if (count == nullptr) return zbs::kOk;
  const std::uint8_t* p = count + 1;
  for (std::uint8_t i = 0; i < *count; ++i) {
    zbsStatus status = zbs::kOk;
    auto entry = zbs::New<zfdPathEntry>(&status);
    if (!entry) return status;
    // On a failure the entries added so far stay in the list, and *last is not written.
    p = ReadPathEntry(p, entry.get());
    status = list.Add(static_cast<zbsObject*>(entry.get()));
    if (status != zbs::kOk) return status;
    entry.release();  // the list owns it now
  }
  ReadPathEntry(p, last);
  return zbs::kOk;
}

const std::uint8_t* zfdPathValuePart::Parse(const std::uint8_t* position, const std::uint8_t* end) {
  m_value = 0;
  const std::uint8_t* p = ParsePath(position, end, m_code);
  if (p == nullptr || !Has(p, end, 2)) {
    // ParsePath has already stored the count, so it is dropped again when the value does not fit;
    // otherwise the part would look parsed.
    m_count = nullptr;
    return nullptr;
  }
  m_value = zfdReadWord(p);
  return p + 2;
}

zbsStatus zfdPathValuePart::CollectIds(zbsPtrArray& list) const {
  // The qualified name calls the path's version directly; an unqualified call would come back here
  // without end.
  return m_value == 0 ? zfdPathPart::CollectIds(list) : zbs::kOk;
}

zbsStatus zfdPathValuePart::CollectValues(zbsPtrArray& list) const {
  if (m_value == 0) return zbs::kOk;
  zbsStatus status = zbs::kOk;
  auto cell = zbs::New<zfdIdCell>(&status, m_value);
  // Added without a search for duplicates, unlike the ids, so a value used by two parts appears
  // twice in the list.
  if (cell) status = list.Add(static_cast<zbsObject*>(cell.get()));
  if (status == zbs::kOk) cell.release();  // the list owns it now
  return status;
}
