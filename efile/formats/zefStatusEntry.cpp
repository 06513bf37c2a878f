/*
 * Stores a status entry in a stream and reads it back: version 2, a 16-bit state, two texts, a day
 * number and a third text. Read and Write must keep the same order, because nothing in the stream
 * names the fields. Both rely on one text form, a 16-bit count followed by that many bytes, and
 * SetText refuses texts that this form could not hold.
 */
#include "efile/formats/zefStatusEntry.h"

#include <cstring>
#include <memory>

#include "efile/formats/status.h"
#include "foundation/alloc.h"

// A count of 0 leaves *text as it was, so an entry to be read into should still have empty texts.
zbsStatus ReadCountedText(zbsStreamReader& reader, zbsString* text) {
  std::uint16_t count = 0;
  reader.GetUShort(&count);
  if (reader.GetStatus() != zbs::kOk || count == 0) return reader.GetStatus();
  zbsStatus made = zbs::kOk;
  std::unique_ptr<char[]> buffer = zbs::NewArray<char>(&made, count);
  if (!buffer) return zbs::kNoMemory;
  zbsBlock block;
  block.data = buffer.get();
  block.length = count;
  reader.GetBlock(&block);
  // A block that came up short is an error even when the reader reports none.
  if (block.length < count) return reader.GetStatus() != zbs::kOk ? reader.GetStatus() : zbs::kEndOfFile;
  // The count includes the closing zero: count 4 with "abc" and a zero gives length 3. Without a
  // zero the whole block is the text.
  const void* zero = std::memchr(buffer.get(), 0, count);
  const std::uint32_t length = zero ? static_cast<std::uint32_t>(static_cast<const char*>(zero) - buffer.get()) : count;
  zbsStatus status = text->SetText(buffer.get(), length);
  return status != zbs::kOk ? status : reader.GetStatus();
}

zbsStatus WriteCountedText(zbsStream& stream, const zbsString& text) {
  const std::uint32_t length = text.GetLength();
  // A longer text is refused whole: a count that wrapped would not say how
  // many bytes follow, and nothing after it could be read back.
  if (length > zefStatusEntry::kMaxText) return zbs::kRange;
  if (length == 0) {
    stream.PutUShort(0);
    return stream.GetStatus();
  }
  stream.PutUShort(static_cast<std::uint16_t>(length + 1));
  // Three characters go out as count 4 and four bytes, the last being the zero that ends the text.
  stream.PutBlock(text.GetText(), length + 1);
  return stream.GetStatus();
}

zbsStatus zefStatusEntry::Read(zbsStreamReader& reader) {
  std::uint16_t version = 0, state = 0;
  reader.GetUShort(&version);
  if (reader.GetStatus() != zbs::kOk) return reader.GetStatus();
  // Checked before anything is stored, so an entry of another version leaves the members
  // untouched; later failures leave those already read.
  if (version != 2) return zefm::kBadEntryVersion;
  reader.GetUShort(&state);
  if (reader.GetStatus() != zbs::kOk) return reader.GetStatus();
  m_state = state;
  zbsStatus status = ReadCountedText(reader, &m_key);
  if (status == zbs::kOk) status = ReadCountedText(reader, &m_second);
  if (status != zbs::kOk) return status;
  std::uint32_t day = 0;
  reader.GetULong(&day);
  if (reader.GetStatus() != zbs::kOk) return reader.GetStatus();
  m_date.SetJulianDay(day);
  return ReadCountedText(reader, &m_third);
}

zbsStatus zefStatusEntry::Write(zbsStream& stream) const {
  // An entry is stored whole or not at all: a text too long for its count
  // stops the write before its first byte.
  for (const zbsString* text : {&m_key, &m_second, &m_third})
    if (text->GetLength() > kMaxText) return zbs::kRange;
  stream.PutUShort(2);
  // Only the low 16 bits of the state are stored, which is what Read takes back.
  stream.PutUShort(static_cast<std::uint16_t>(m_state & 0xFFFF));
  if (stream.GetStatus() != zbs::kOk) return stream.GetStatus();
  zbsStatus status = WriteCountedText(stream, m_key);
  if (status == zbs::kOk) status = WriteCountedText(stream, m_second);
  if (status != zbs::kOk) return status;
  stream.PutULong(m_date.GetJulianDay());
  if (stream.GetStatus() != zbs::kOk) return stream.GetStatus();
  return WriteCountedText(stream, m_third);
}

zbsStatus zefStatusEntry::SetText(zbsString* text, const char* value) {
  // A refused value leaves the old text in place.
  if (value != nullptr && std::strlen(value) > kMaxText) return zbs::kRange;
  return text->SetText(value);
}
