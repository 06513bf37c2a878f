/*
 * Maps the names of a form definition's code blocks to their numbers and moves that map to and
 * from a text stream. The building constructor and Read fill the entries through Append and then
 * set m_sorted, which tells whether they stand in name order. Find and Write sort first if needed,
 * so either one can change which entry GetAt gives for an index. An entry keeps its number when it
 * moves.
 */
#include "returnmodel/io/ztfNameTable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formlib/littleendian.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdVersionedBlock.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "returnmodel/base/ztfStreamBuffer.h"

namespace {

// Find's search compares with strcmp as well, and the two must agree or the binary search misses
// entries. The order is by byte, so "Z" comes before "a".
bool NameLess(const ztfNameTable::Entry& a, const ztfNameTable::Entry& b) {
  return std::strcmp(a.name.GetText(), b.name.GetText()) < 0;
}

// The name of code block n of a definition: a counted text at the offset
// that the payload's first word gives.
ZBS_NODISCARD zbsStatus ReadCodeBlockName(zfdFormDefBase* definition, std::uint16_t n, zbsString& name) {
  zfdPairHeaderBlock block(definition, ztf::kDiagCodeIndexBlock, ztf::kDiagCodeIndexVersion,
                           "Diagnostic Code Block Index");
  // The sub id selects which occurrence of the block is opened, so it is set before Open.
  block.SetSubId(n);
  zbsStatus status = block.Open();
  if (status != zbs::kOk) return status;
  const std::uint8_t* payload = block.GetPayload();
  const std::uint32_t size = block.GetPayloadSize();
  // Each check that fails below falls through with this status, and the block is still closed.
  status = zbs::kCorrupt;
  if (payload != nullptr && size >= 2) {
    const std::uint16_t offset = zfdLittle::Get16(payload);
    // The offset counts from the payload's start, the offset word included: in a payload of 20
    // bytes, 2 is right behind that word and 20 is refused.
    if (offset < size) {
      zfdCountedText text(payload + offset, payload + size);
      if (text.GetText() != nullptr) status = text.AssignTo(name);
    }
  }
  (void)block.Close();  // closing after a read loses nothing
  return status;
}

}  // namespace

ztfNameTable::ztfNameTable(zfdFormDefBase* definition) : m_definition(definition) {}

ztfNameTable::ztfNameTable(zbsStatus* status, zfdFormDefBase* definition) : m_definition(definition) {
  if (*status != zbs::kOk) return;
  if (definition == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  const std::uint16_t count = definition->CountOccurrences(status, ztf::kDiagCodeIndexBlock);
  if (*status != zbs::kOk) return;
  if (zbs::Try([&] { m_entries.reserve(count); }) != zbs::kOk) {
    *status = zbs::kNoMemory;
    return;
  }
  for (std::uint16_t i = 0; i < count && *status == zbs::kOk; ++i) {
    zbsString name;
    *status = ReadCodeBlockName(definition, i, name);
    if (*status == zbs::kOk) *status = Append(name, i);
  }
  // Block order; the first search or write sorts.
  m_sorted = m_entries.size() < 2;
}

// Leaves m_sorted alone, so a caller that appends must set it before the next Find or Write.
zbsStatus ztfNameTable::Append(const zbsString& name, std::uint16_t number) {
  if (zbs::Try([&] { m_entries.push_back(Entry{name, number}); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return zbs::kOk;
}

void ztfNameTable::SortByName() {
  if (m_sorted) return;
  // A stable sort keeps equal names in their earlier order. Entries B 0, A 1, B 2 become A 1, B 0,
  // B 2, and Find answers 0 for B.
  std::stable_sort(m_entries.begin(), m_entries.end(), NameLess);
  m_sorted = true;
}

void ztfNameTable::Clear() {
  m_entries.clear();
  m_sorted = true;
}

bool ztfNameTable::Find(zbsStatus* status, const char* name, std::uint16_t* number) {
  if (*status != zbs::kOk || m_entries.empty()) return false;
  SortByName();
  // strcmp cannot take a null pointer.
  const char* key = name != nullptr ? name : "";
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                             [](const Entry& e, const char* k) { return std::strcmp(e.name.GetText(), k) < 0; });
  // The search gives the first entry not below the key, which may be a neighbour: looking for "AB"
  // among "A" and "B" lands on "B".
  if (it == m_entries.end() || std::strcmp(it->name.GetText(), key) != 0) return false;
  if (number != nullptr) *number = it->number;
  return true;
}

void ztfNameTable::Write(zbsStatus* status, zbsStream* stream) {
  if (*status != zbs::kOk) return;
  SortByName();
  stream->PutUShort(ztf::kNameTableVersion);
  stream->PutText(" [Version]\n");
  stream->PutUShort(GetCount());
  stream->PutChar('\n');
  // Entries TAX 0 and AGE 1 come out as the lines AGE, 1, TAX, 0, after the version line and a
  // count of 2.
  for (const Entry& e : m_entries) {
    stream->PutText(e.name.GetText());
    stream->PutChar('\n');
    stream->PutUShort(e.number);
    stream->PutChar('\n');
  }
  *status = stream->GetStatus();
}

void ztfNameTable::Read(zbsStatus* status, zbsStream* stream) {
  if (*status != zbs::kOk) return;
  Clear();
  std::uint16_t version = 0;
  std::uint16_t count = 0;
  stream->GetUShort(&version);
  stream->SkipLine();
  stream->GetUShort(&count);
  // One test covers version and count, since a stream that ends before the version has no count
  // either.
  if (!stream->LastGetDelivered()) {
    *status = stream->GetStatus() != zbs::kOk ? stream->GetStatus() : zbs::kReadFailed;
    return;
  }
  stream->SkipLine();
  // Returning here lets a stream end right after a count of 0 without an error.
  if (count == 0) return;
  if (zbs::Try([&] { m_entries.reserve(count); }) != zbs::kOk) {
    *status = zbs::kNoMemory;
    return;
  }

  ztfStreamBuffer buffer(status, stream, ztf::kNameLineBuffer);
  // The stream may already show the end of its data after the count line.
  if (*status == zbs::kEndOfFile) *status = zbs::kReadFailed;
  for (std::uint16_t i = 0; i < count && *status == zbs::kOk; ++i) {
    zbsString name = buffer.ReadBlockText(status);
    if (*status != zbs::kOk) break;
    // Streams of version 0 and 1 keep this value. Names TAX, AGE get 0 and 1 here, before the sort
    // below turns them round, so the numbers still give the stream position.
    std::uint16_t number = i;
    if (version > 1) {
      stream->GetUShort(&number);
      if (!stream->LastGetDelivered()) {
        *status = stream->GetStatus() != zbs::kOk && stream->GetStatus() != zbs::kEndOfFile
                      ? stream->GetStatus()
                      : zbs::kReadFailed;
        break;
      }
      stream->SkipLine();
    }
    *status = Append(name, number);
    // End of data after an entry ends the table; more entries were promised.
    if (*status == zbs::kOk && stream->GetStatus() == zbs::kEndOfFile && i + 1 < count)
      *status = zbs::kReadFailed;
  }
  // The count promised more, so an end of data met while reading a name is a failure.
  if (*status == zbs::kEndOfFile) *status = zbs::kReadFailed;
  // Set after a failed read too, so the entries that were kept are sorted before they are
  // searched.
  m_sorted = false;
  if (version <= 1) SortByName();
}
