// Numbers, header lines and entry lists of the interview's saved-state
// lists (the outline state list and the two interview state lists), which
// share one stream form: in a binary stream every number is big-endian with
// no separator; in a text stream every number is a decimal line.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "foundation/alloc.h"
#include "foundation/status.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/base/status.h"

namespace zin {

// A number of the stream; 0 with the stream's failure when no value was
// delivered (119 when the data ended before it). A value delivered together
// with the end of data (146) counts as read. Nothing when *status is set.
std::uint16_t ReadStateWord(zbsStatus* status, zbsStream* stream);
std::int16_t ReadStateShort(zbsStatus* status, zbsStream* stream);
std::uint32_t ReadStateLong(zbsStatus* status, zbsStream* stream);

// Why a Get delivered nothing: the stream's failure, or 119 when the data
// ended (or nothing was reported).
ZBS_NODISCARD zbsStatus StreamFailure(const zbsStream* stream);

void WriteStateWord(zbsStream* stream, std::uint16_t value);
void WriteStateShort(zbsStream* stream, std::int16_t value);
void WriteStateLong(zbsStream* stream, std::uint32_t value);

// Reads the first line of a text form (up to `limit` characters, line end
// removed) and answers 523 unless it is the header; the stream's failure
// when the line cannot be read.
ZBS_NODISCARD zbsStatus ReadHeaderLine(zbsStream* stream, const char* header, std::uint32_t limit);
// The header line and "1 [Version]" style version line of a text form.
void WriteHeaderLines(zbsStream* stream, const char* header, std::uint16_t version);

// The form library's stamp: what a saved state entry is checked against, so
// that state saved with another library is dropped. 0 without an engine.
std::uint32_t GetLibraryStamp();

// Reads `count` entries into `entries` (emptied first): each made with id 0
// and read by its Read(status, stream). On a failure nothing is kept.
template <class Entry>
ZBS_NODISCARD zbsStatus ReadStateEntries(zbsStream* stream, std::uint16_t count, std::vector<std::unique_ptr<Entry>>* entries) {
  entries->clear();
  zbsStatus status = 0;
  for (std::uint16_t i = 0; i < count && status == 0; ++i) {
    std::unique_ptr<Entry> entry = zbs::New<Entry>(&status, std::uint16_t{0});
    if (!entry) break;
    entry->Read(&status, stream);
    if (status != 0) break;
    status = zbs::Try([&] { entries->push_back(std::move(entry)); });
  }
  if (status != 0) entries->clear();
  return status;
}

// Writes each entry through its Write(status, stream) until one fails.
template <class Entry>
ZBS_NODISCARD zbsStatus WriteStateEntries(zbsStream* stream, const std::vector<std::unique_ptr<Entry>>& entries) {
  zbsStatus status = stream->GetStatus();
  for (const auto& entry : entries) {
    if (status != 0) break;
    entry->Write(&status, stream);
  }
  return status;
}

// The entry of the id in the list, appended (made by Entry(id)) when there
// is none; null with 3 when memory runs out.
template <class Entry>
Entry* FindOrAddStateEntry(zbsStatus* status, std::vector<std::unique_ptr<Entry>>* entries, std::uint16_t id) {
  if (*status != 0) return nullptr;
  for (auto& entry : *entries)
    if (entry->GetStateId() == id) return entry.get();
  std::unique_ptr<Entry> entry = zbs::New<Entry>(status, id);
  if (!entry) return nullptr;
  zbs::Try(status, [&] { entries->push_back(std::move(entry)); });
  return *status == 0 ? entries->back().get() : nullptr;
}

// The list of its class attached to a target (a return or a form set), or
// null.
template <class List, class Target>
List* FindStateList(Target* target) {
  if (target == nullptr) return nullptr;
  return dynamic_cast<List*>(target->FindPersistentObject(List::kClassId));
}

// The target's list, made and attached when absent; null with 6 without a
// target, 3 when memory runs out or the attaching status.
template <class List, class Target>
List* FindOrCreateStateList(zbsStatus* status, Target* target) {
  if (*status != 0) return nullptr;
  if (target == nullptr) {
    *status = zbs::kBadArgument;
    return nullptr;
  }
  if (List* list = FindStateList<List>(target)) return list;
  // The list attaches itself to the target; it is deleted again when that
  // fails.
  std::unique_ptr<List> list = zbs::New<List>(status, status, target);
  if (*status != 0) return nullptr;
  return list.release();
}

// The list body shared by the interview state lists. Binary: tag, version,
// entry count, entries. Text: the header line, the version line, the count,
// entries.
template <class Entry>
ZBS_NODISCARD zbsStatus WriteStateList(zbsStream* stream, std::uint16_t tag, std::uint16_t version,
                         const std::vector<std::unique_ptr<Entry>>& entries) {
  if (entries.size() > 0xFFFF) return zbs::kRange;
  stream->PutUShort(tag).PutUShort(version).PutUShort(static_cast<std::uint16_t>(entries.size()));
  return WriteStateEntries(stream, entries);
}

template <class Entry>
ZBS_NODISCARD zbsStatus WriteStateListText(zbsStream* stream, const char* header, std::uint16_t version,
                             const std::vector<std::unique_ptr<Entry>>& entries) {
  if (entries.size() > 0xFFFF) return zbs::kRange;
  WriteHeaderLines(stream, header, version);
  WriteStateWord(stream, static_cast<std::uint16_t>(entries.size()));
  return WriteStateEntries(stream, entries);
}

// 523 for another tag; the end of data right after the version is an empty
// list; then the count and the entries (a count the data does not hold is
// 119).
template <class Entry>
ZBS_NODISCARD zbsStatus ReadStateList(zbsStreamReader* reader, std::uint16_t tag, std::vector<std::unique_ptr<Entry>>* entries) {
  entries->clear();
  zbsStream* stream = reader->GetStream();
  if (stream == nullptr) return zbs::kNoStream;
  std::uint16_t readTag = 0;
  std::uint16_t version = 0;
  reader->GetUShort(&readTag);
  if (readTag != tag) return ztf::kBadObjectTag;
  reader->GetUShort(&version);
  zbsStatus status = reader->GetStatus();
  if (status == zbs::kEndOfFile) return 0;
  if (status != 0) return status;
  std::uint16_t count = 0;
  reader->GetUShort(&count);
  if (!stream->LastGetDelivered()) return StreamFailure(stream);
  return ReadStateEntries(stream, count, entries);
}

template <class Entry>
ZBS_NODISCARD zbsStatus ReadStateListText(zbsStream* stream, const char* header, std::vector<std::unique_ptr<Entry>>* entries) {
  entries->clear();
  zbsStatus status = ReadHeaderLine(stream, header, 20);
  if (status != 0) return status;
  std::uint16_t version = 0;
  stream->GetUShort(&version);
  if (!stream->LastGetDelivered()) return stream->GetStatus() == zbs::kEndOfFile ? 0 : StreamFailure(stream);
  if (stream->GetStatus() == zbs::kEndOfFile) return 0;
  stream->SkipLine();
  if (stream->GetStatus() == zbs::kEndOfFile) return 0;
  const std::uint16_t count = ReadStateWord(&status, stream);
  if (status != 0) return status;
  return ReadStateEntries(stream, count, entries);
}

}  // namespace zin
