/*
 * Stores lists of persistent objects as a seek table followed by tagged entries, and rebuilds them
 * from it. Writing puts the table out first, records where each entry begins and ends, and then
 * rewrites the table with those positions. Reading checks the table, then for each entry seeks to
 * its start, reads the class name, has CreatePersistentObject build the object on the target and
 * lets it read its own body. The return and form-set levels share both routines and differ in tags
 * and in how they treat a body's status.
 */
#include "returnmodel/io/objectsection.h"

#include <cstring>

#include "foundation/zbsPtrArray.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/ztfSeekTable.h"

namespace {

// A stream status that stops reading: anything but 0 and end of data.
ZBS_NODISCARD zbsStatus Failure(zbsStatus st) { return st == zbs::kEndOfFile ? 0 : st; }

ZBS_NODISCARD zbsStatus WriteSection(zbsStream* stream, zbsObArray* objects, std::uint8_t tableTag,
                                     std::uint8_t entryTag, bool stopOnBodyFailure) {
  const std::uint16_t count = objects->GetCount();
  // Two positions per object must fit the table's 16-bit count: 32767 objects need 65534 entries,
  // while 32768 would wrap to 0.
  if (count > UINT16_MAX / 2) return zbs::kCapacity;
  zbsStatus st = 0;
  ztfSeekTable table(&st, tableTag, static_cast<std::uint16_t>(count * 2));
  // This first write takes up the table's place in the stream, so that the entries land behind it;
  // the positions are filled in by Rewrite at the end.
  if (st == 0) st = table.Write(stream);
  for (std::uint16_t i = 0; i < count && st == 0; ++i) {
    auto* object = static_cast<zccPersistentBase*>(objects->GetAt(i));
    // Object i owns table entries 2i (its start) and 2i + 1 (the position after its body), so
    // exactly two records must be made per pass.
    table.RecordCurrent(&st, stream);
    if (st == 0) st = WriteObjectEntryHead(stream, entryTag, object);
    if (st != 0) return st;
    zbsStatus body = object->WriteBinary(stream);
    // When the caller does not stop on body failures, the body's own status is dropped here, and
    // the stream's status below decides whether the loop goes on.
    if (body != 0 && stopOnBodyFailure) return body;
    table.RecordCurrent(&st, stream);
    if (st == 0) st = stream->GetStatus();
  }
  if (st != 0) return st;
  return table.Rewrite(stream);
}

enum class Level { kReturn, kFormSet };

ZBS_NODISCARD zbsStatus ReadSection(zbsStreamReader* reader, Level level, ztfReturnNode* ret, ztfFormSetNode* formSet) {
  zbsStream* stream = reader->GetStream();
  if (stream == nullptr) return zbs::kNoStream;
  const bool atReturn = level == Level::kReturn;
  if (atReturn ? ret == nullptr : formSet == nullptr) return zbs::kBadArgument;
  ztfSeekTable table(atReturn ? ztfSection::kReturnObjects : ztfSection::kFormSetObjects);
  // An object section that cannot be read is a damaged file, never an empty
  // section.
  zbsStatus read = Failure(table.Read(reader));
  if (read != 0) return read;
  const std::uint16_t used = table.GetUsed();
  // Entries come in start and end pairs, so an odd number cannot describe whole objects.
  if (used % 2 != 0) return ztf::kBadSection;
  for (std::uint16_t n = 1; n < used; ++n) {
    // Positions must never step back: 100, 140, 140, 190 passes, while 100, 140, 120 is refused.
    // Equal neighbours are normal, since one entry may start where the last one ended.
    if (table.GetAt(n) < table.GetAt(static_cast<std::uint16_t>(n - 1))) return ztf::kBadSection;
  }
  const std::uint8_t entryTag = atReturn ? ztfObjectEntry::kReturn : ztfObjectEntry::kFormSet;

  for (std::uint16_t k = 0; k < used / 2; ++k) {
    zbsStatus st = table.SeekTo(stream, static_cast<std::uint16_t>(2 * k));
    if (st != 0) return st;
    std::uint8_t tag = 0;
    char name[kMaxClassNameLength + 1];
    st = ReadObjectEntryHead(reader, entryTag, entryTag, &tag, name);
    if (st != 0) return st;

    zccPersistentBase* object = CreatePersistentObject(&st, name, atReturn ? ret : nullptr,
                                                       atReturn ? nullptr : formSet, nullptr, 0, 0);
    // Nothing was created for an unknown class, and its body need not be understood: the next pass
    // seeks to its own start from the table.
    if (st == ztf::kUnknownClass) continue;
    if (st != 0) return st;

    // Starts at 0, so an object stays only if its ReadBinary sets this to 1. The destructor of a
    // refused object also takes it off the target's list.
    std::uint16_t keep = 0;
    const zbsStatus body = object->ReadBinary(reader, &keep);
    if (keep != 1) delete object;
    // A body that read to the end of the file leaves the stream at end of
    // data; at the return level a seek clears that before going on.
    if (atReturn && body == zbs::kEndOfFile) {
      st = stream->Seek(0);
      if (st != 0) return st;
    }
    // Goes to the recorded end wherever the body stopped reading, so a body that reads too little
    // or too much does not shift what follows.
    st = table.SeekTo(stream, static_cast<std::uint16_t>(2 * k + 1));
    if (st != 0) return st;
  }
  return 0;
}

}  // namespace

ZBS_NODISCARD zbsStatus WriteObjectEntryHead(zbsStream* stream, std::uint8_t entryTag,
                                             const zccPersistentBase* object) {
  const char* name = object->GetClassRecord()->name;
  const std::size_t length = name ? std::strlen(name) : 0;
  // The limit also guarantees that the length fits the single byte written for it.
  if (length > kMaxClassNameLength) return ztf::kBadRecordTag;
  stream->PutChar(entryTag).PutChar(static_cast<std::uint8_t>(length));
  stream->PutBlock(name, static_cast<std::uint32_t>(length));
  return stream->GetStatus();
}

ZBS_NODISCARD zbsStatus ReadObjectEntryHead(zbsStreamReader* reader, std::uint8_t tagA, std::uint8_t tagB,
                                            std::uint8_t* tag, char (&name)[kMaxClassNameLength + 1]) {
  name[0] = '\0';
  reader->GetUChar(tag);
  zbsStatus st = reader->GetStatus();
  if (st != 0) return st;  // the name length must follow: end of data here is a failure
  if (*tag != tagA && *tag != tagB) return ztf::kBadRecordTag;
  std::uint8_t length = 0;
  reader->GetUChar(&length);
  st = reader->GetStatus();
  if (st != 0) return st;
  if (length > kMaxClassNameLength) return ztf::kBadRecordTag;
  // The block reads straight into the caller's array, which has room for the longest name and its
  // terminator.
  zbsBlock block{length, name};
  if (length > 0) reader->GetBlock(&block);
  // A name cut off by the end of the data has no stream failure to report, so kReadFailed stands
  // in for it.
  if (block.length != length) {
    st = Failure(reader->GetStatus());
    return st != 0 ? st : zbs::kReadFailed;
  }
  name[length] = '\0';
  return 0;
}

ZBS_NODISCARD zbsStatus WriteReturnObjects(zbsStream* stream, ztfReturnNode* ret) {
  return WriteSection(stream, ret->GetReturnObjectList(), ztfSection::kReturnObjects,
                      ztfObjectEntry::kReturn, true);
}

ZBS_NODISCARD zbsStatus WriteFormSetObjects(zbsStream* stream, ztfFormSetNode* formSet) {
  return WriteSection(stream, formSet->GetFormSetObjectList(), ztfSection::kFormSetObjects,
                      ztfObjectEntry::kFormSet, false);
}

ZBS_NODISCARD zbsStatus ReadReturnObjects(zbsStreamReader* reader, ztfReturnNode* ret) {
  return ReadSection(reader, Level::kReturn, ret, nullptr);
}

ZBS_NODISCARD zbsStatus ReadFormSetObjects(zbsStreamReader* reader, ztfFormSetNode* formSet) {
  return ReadSection(reader, Level::kFormSet, nullptr, formSet);
}
