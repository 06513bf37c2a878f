/*
 * Holds bytes in memory as a row of 100-byte chunks and copies them to and from other streams. One
 * cursor, a chunk index and an offset in that chunk, serves reading and writing alike, so bytes
 * just written can be read back after a Rewind. Reading takes a chunk with free room for the end
 * of the data, so writing has to go on at the last chunk. The two stream classes work on a store
 * they are given: the writer empties it and hands over its last buffer on destruction, after which
 * a reader can go through it.
 */
#include "returnmodel/io/ztfMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/alloc.h"

// ---------------------------------------------------------------------------
// ztfMemoryStream

void ztfMemoryStream::Rewind() {
  m_position = 0;
  m_current = m_chunks.empty() ? -1 : 0;
}

void ztfMemoryStream::Clear() {
  // The chunks go first because Rewind looks at the vector: only an empty one sets the current
  // chunk to -1.
  m_chunks.clear();
  Rewind();
}

std::uint32_t ztfMemoryStream::GetLength() const {
  std::uint32_t total = 0;
  for (const auto& chunk : m_chunks) total += chunk->used;
  return total;
}

bool ztfMemoryStream::AppendChunk(zbsStatus* status) {
  std::unique_ptr<ztfMemoryChunk> chunk = zbs::New<ztfMemoryChunk>(nullptr);
  if (!chunk) {
    *status = zbs::kNoMemory;
    return false;
  }
  if (zbs::Try([&] { m_chunks.push_back(std::move(chunk)); }) != zbs::kOk) {
    *status = zbs::kNoMemory;
    return false;
  }
  // The cursor moves once the chunk is in the vector, so a failed append leaves it where it was.
  m_current = static_cast<std::int32_t>(m_chunks.size() - 1);
  m_position = 0;
  return true;
}

std::uint32_t ztfMemoryStream::Read(zbsStatus* status, void* destination, std::uint32_t count) {
  if (*status != zbs::kOk) return 0;
  auto* out = static_cast<std::uint8_t*>(destination);
  std::uint32_t copied = 0;
  // With 150 bytes stored, a read of 120 from the start takes 100, steps to the second chunk and
  // takes 20. A further read of 40 takes the 30 that are left, sets kEndOfFile and answers 30.
  while (copied < count) {
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_chunks.size()) {
      *status = zbs::kEndOfFile;
      break;
    }
    const ztfMemoryChunk& chunk = *m_chunks[static_cast<std::size_t>(m_current)];
    if (m_position >= chunk.used) {
      if (!chunk.IsFull()) {
        // The last, partly filled chunk is used up.
        *status = zbs::kEndOfFile;
        break;
      }
      ++m_current;
      m_position = 0;
      // Reached when the last chunk is full and has no successor, as after a failed append in
      // Write; the next pass then reports the end.
      if (static_cast<std::size_t>(m_current) >= m_chunks.size()) m_current = -1;
      continue;
    }
    const std::uint32_t take = std::min<std::uint32_t>(count - copied, chunk.used - m_position);
    std::memcpy(out + copied, chunk.data + m_position, take);
    copied += take;
    m_position = static_cast<std::uint16_t>(m_position + take);
  }
  return copied;
}

void ztfMemoryStream::Write(zbsStatus* status, const void* source, std::uint32_t count) {
  if (*status != zbs::kOk) return;
  const auto* in = static_cast<const std::uint8_t*>(source);
  std::uint32_t written = 0;
  // Bytes go in at the chunk's used count, not at the read position. Writing 250 bytes to an empty
  // store makes chunks of 100, 100 and 50; writing exactly 100 leaves a full chunk and an empty
  // one. A count of 0 makes no chunk.
  while (written < count) {
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_chunks.size() ||
        m_chunks[static_cast<std::size_t>(m_current)]->IsFull()) {
      if (!AppendChunk(status)) return;
    }
    ztfMemoryChunk& chunk = *m_chunks[static_cast<std::size_t>(m_current)];
    const std::uint32_t take = std::min<std::uint32_t>(count - written, ztfMemoryChunk::kSize - chunk.used);
    std::memcpy(chunk.data + chunk.used, in + written, take);
    chunk.used = static_cast<std::uint16_t>(chunk.used + take);
    m_position = chunk.used;
    written += take;
    // A chunk that has just filled is followed at once by an empty one.
    if (chunk.IsFull() && !AppendChunk(status)) return;
  }
}

void ztfMemoryStream::WriteTo(zbsStatus* status, zbsStream* stream) {
  if (*status != zbs::kOk) return;
  const std::uint32_t length = GetLength();
  stream->PutULong(length);
  stream->PutChar('\n');
  // The copy runs through the store's own cursor, so an earlier read position is lost.
  Rewind();
  std::uint8_t piece[ztfMemoryChunk::kSize];
  std::uint32_t left = length;
  while (left > 0 && stream->GetStatus() == zbs::kOk) {
    // A separate status keeps the store's own end of data out of the caller's status, which comes
    // from the target stream.
    zbsStatus local = zbs::kOk;
    const std::uint32_t n = Read(&local, piece, std::min<std::uint32_t>(left, sizeof piece));
    for (std::uint32_t i = 0; i < n; ++i) stream->PutChar(piece[i]);
    // Without this the loop would not end if the store gave nothing, since left would stop
    // shrinking.
    if (n == 0) break;
    left -= n;
  }
  *status = stream->GetStatus();
}

void ztfMemoryStream::ReadFrom(zbsStatus* status, zbsStream* stream) {
  if (*status != zbs::kOk) return;
  // From here on the old contents are gone, even if the source then fails.
  Clear();
  std::uint32_t length = 0;
  stream->GetULong(&length);
  if (!stream->LastGetDelivered()) {
    *status = stream->GetStatus() != zbs::kOk ? stream->GetStatus() : zbs::kReadFailed;
    return;
  }
  // The stored form always has a line end after the length; a text file may
  // carry it as CR LF. An empty store may end the source right there.
  char c = 0;
  stream->GetChar(&c);
  // In a binary stream a CR is not skipped and so fails the newline test below.
  if (stream->LastGetDelivered() && c == '\r' && stream->IsText()) stream->GetChar(&c);
  if (!stream->LastGetDelivered() || c != '\n') {
    const zbsStatus source = stream->GetStatus();
    // A length of 0 with nothing behind it is a valid empty store; a length of 5 with nothing
    // behind it ends as kCorrupt.
    if (length == 0 && !stream->LastGetDelivered() && source == zbs::kEndOfFile) return;
    *status = source != zbs::kOk && source != zbs::kEndOfFile ? source : zbs::kCorrupt;
    return;
  }

  std::uint8_t piece[ztfMemoryChunk::kSize];
  std::uint32_t left = length;
  zbsStatus local = zbs::kOk;
  // The store grows as bytes arrive, so a large length reserves nothing ahead. With a length of
  // 250 and a source of 130 bytes, the passes get 100 and 30, left ends at 120 and the result is
  // kReadFailed with 130 bytes kept.
  while (left > 0 && local == zbs::kOk) {
    const std::uint32_t want = std::min<std::uint32_t>(left, sizeof piece);
    std::uint32_t got = 0;
    while (got < want) {
      stream->GetChar(&piece[got]);
      if (!stream->LastGetDelivered()) break;
      ++got;
    }
    Write(&local, piece, got);
    left -= got;
    if (got < want) break;
  }
  if (local != zbs::kOk) {
    *status = local;
    return;
  }
  const zbsStatus source = stream->GetStatus();
  if (source != zbs::kOk && source != zbs::kEndOfFile) {
    *status = source;
  } else if (left > 0) {
    *status = zbs::kReadFailed;  // the source ended before the promised length
  }
}

// ---------------------------------------------------------------------------
// ztfMemoryStreamReader

ztfMemoryStreamReader::ztfMemoryStreamReader(zbsStatus* status, ztfMemoryStream* memory,
                                             std::uint32_t mode)
    : zbsStream(status, (mode & ~kOutput) | kInput), m_memory(memory) {
  if (GetStatus() != zbs::kOk) return;
  if (m_memory == nullptr) {
    SetStatus(zbs::kNullItem);
    if (status != nullptr) *status = zbs::kNullItem;
    return;
  }
  // Filling starts at the store's cursor, so the rewind has to come before Sync. Sync waits for
  // this body because a virtual call made in the base constructor would not reach this class's
  // ReadDevice.
  m_memory->Rewind();
  Sync();
}

zbsStatus ztfMemoryStreamReader::Seek(std::int32_t) { return zbs::kNotSupported; }

std::int32_t ztfMemoryStreamReader::Tell() { return 0; }

std::uint32_t ztfMemoryStreamReader::ReadDevice(std::uint8_t* buffer, std::uint32_t length) {
  zbsStatus local = zbs::kOk;
  const std::uint32_t n = m_memory->Read(&local, buffer, length);
  if (local != zbs::kOk && local != zbs::kEndOfFile) SetStatus(zbs::kEndOfFile);
  return n;
}

zbsStatus ztfMemoryStreamReader::WriteDevice(const std::uint8_t*, std::uint32_t) {
  return zbs::kNotSupported;
}

// ---------------------------------------------------------------------------
// ztfMemoryStreamWriter

ztfMemoryStreamWriter::ztfMemoryStreamWriter(zbsStatus* status, ztfMemoryStream* memory,
                                             std::uint32_t mode)
    : zbsStream(status, (mode & ~kInput) | kOutput), m_memory(memory) {
  if (GetStatus() != zbs::kOk) return;
  if (m_memory == nullptr) {
    SetStatus(zbs::kNullItem);
    if (status != nullptr) *status = zbs::kNullItem;
    return;
  }
  m_memory->Clear();
}

// The flush belongs here: once the base destructor runs, WriteDevice no longer resolves to this
// class. The store must therefore outlive the writer.
ztfMemoryStreamWriter::~ztfMemoryStreamWriter() { WriteBufferOut(); }

zbsStatus ztfMemoryStreamWriter::Seek(std::int32_t) { return zbs::kNotSupported; }

std::int32_t ztfMemoryStreamWriter::Tell() {
  // GetLength does not count bytes still in the buffer, so the buffer position is added: 200
  // stored and a position of 37 give 237.
  const std::uint32_t stored = m_memory != nullptr ? m_memory->GetLength() : 0;
  return static_cast<std::int32_t>(stored + position());
}

std::uint32_t ztfMemoryStreamWriter::ReadDevice(std::uint8_t*, std::uint32_t) { return 0; }

zbsStatus ztfMemoryStreamWriter::WriteDevice(const std::uint8_t* data, std::uint32_t length) {
  // Starting from kOk makes the answer tell of this write alone; after kNoMemory the first part of
  // the data may already be stored.
  zbsStatus local = zbs::kOk;
  m_memory->Write(&local, data, length);
  return local;
}
