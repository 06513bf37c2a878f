#include "foundation/zbsCompressedBlock.h"

#include <memory>
#include <new>

#include "foundation/alloc.h"
#include "foundation/codec.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"

namespace {

// The process-wide codec state. Only the user-interface thread packs and
// unpacks, so it is not guarded.
struct CompressionState {
  std::unique_ptr<std::uint8_t[]> buffer;
  std::unique_ptr<std::uint16_t[]> work;
  int level = 4;
  // Length of the packed stream in the buffer: set by packing and by reading
  // a packed record, so unpacking never looks past the bytes of its stream.
  std::uint32_t packedLength = 0;
};

// Never destroyed, so that blocks written or read by objects that static
// destructors delete at exit still find it.
CompressionState& State() {
  static CompressionState* const state = new CompressionState;
  return *state;
}

}  // namespace

zbsStatus InitCompression() {
  CompressionState& s = State();
  if (s.buffer || s.work) return zbs::kPackBuffersAllocated;
  zbsStatus st = zbs::kOk;
  s.buffer = zbs::NewArray<std::uint8_t>(&st, zbs::kPackBufferSize);
  if (s.buffer) s.work = zbs::NewArray<std::uint16_t>(&st, zbs::kCodecWorkSize / 2);
  if (st != zbs::kOk) FreeCompression();
  return st;
}

void FreeCompression() {
  CompressionState& s = State();
  s.buffer.reset();
  s.work.reset();
  s.packedLength = 0;
}

int IsCompressionReady() {
  const CompressionState& s = State();
  return s.buffer && s.work ? 1 : 0;
}

void SetCompressionLevel(int level) {
  if (level >= 0 && level <= 5) State().level = level;
}

int GetCompressionLevel() { return State().level; }

zbsCompressedBlock::zbsCompressedBlock(std::uint32_t length, void* data)
    : m_length(length), m_data(static_cast<std::uint8_t*>(data)) {}

zbsStatus zbsCompressedBlock::Pack() {
  if (m_status != 0) return m_status;
  CompressionState& s = State();
  if (!IsCompressionReady()) return m_status = zbs::kNoPackBuffers;
  const std::int32_t n = PackBuffer(s.level, s.buffer.get(), zbs::kBlockMaxLength, m_data,
                                    m_length, s.work.get(), zbs::kCodecWorkSize);
  if (n < 0) return m_status = zbs::kPackFailed;
  s.packedLength = static_cast<std::uint32_t>(n);
  return 0;
}

zbsStatus zbsCompressedBlock::Unpack() {
  if (m_status != 0) return m_status;
  CompressionState& s = State();
  if (!IsCompressionReady()) return m_status = zbs::kNoPackBuffers;
  const std::int32_t n = UnpackBuffer(m_data, m_length, s.buffer.get(), s.packedLength,
                                      s.work.get(), zbs::kCodecWorkSize);
  if (n < 0) return m_status = zbs::kUnpackFailed;
  m_length = static_cast<std::uint32_t>(n);
  return 0;
}

zbsStatus zbsCompressedBlock::Write(zbsStream* stream) {
  if (m_status != 0) return m_status;
  if (stream == nullptr) return m_status = zbs::kNoStream;
  CompressionState& s = State();
  bool packed = false;
  if (IsCompressionReady() && s.level != 0) {
    packed = Pack() == 0;
    m_status = 0;  // a block that cannot be packed is stored raw
  }
  if (packed && s.packedLength < m_length) {
    stream->PutChar(zbs::kBlockPacked);
    stream->PutULong(s.packedLength);
    stream->PutUShort(Crc16(m_data, static_cast<std::uint16_t>(m_length)));
    stream->PutBlock(s.buffer.get(), s.packedLength);
  } else {
    stream->PutChar(zbs::kBlockRaw);
    stream->PutULong(m_length);
    stream->PutBlock(m_data, m_length);
  }
  if (m_status == 0) m_status = stream->GetStatus();
  return m_status;
}

zbsStatus zbsCompressedBlock::Read(zbsStreamReader* reader) {
  if (m_status != 0) return m_status;
  zbsStream* stream = reader != nullptr ? reader->GetStream() : nullptr;
  if (stream == nullptr) return m_status = zbs::kNoStream;
  // A field that did not arrive is a record cut short, whatever the stream
  // says (146 only means the file ended).
  auto missing = [stream]() -> zbsStatus {
    const zbsStatus st = stream->GetStatus();
    return st != 0 && st != zbs::kEndOfFile ? st : zbs::kReadFailed;
  };

  std::uint8_t tag = 0;
  reader->GetUChar(&tag);
  if (!stream->LastGetDelivered()) return m_status = missing();

  if (tag == zbs::kBlockPacked) {
    if (!IsCompressionReady()) return m_status = zbs::kNoPackBuffers;
    std::uint32_t packedLength = 0;
    std::uint16_t crc = 0;
    reader->GetULong(&packedLength);
    if (!stream->LastGetDelivered()) return m_status = missing();
    reader->GetUShort(&crc);
    if (!stream->LastGetDelivered()) return m_status = missing();
    // A packed stream is always shorter than the block it holds.
    if (packedLength == 0 || packedLength > zbs::kBlockMaxLength) {
      return m_status = zbs::kUnpackFailed;
    }
    CompressionState& s = State();
    zbsBlock packed{packedLength, s.buffer.get()};
    reader->GetBlock(&packed);
    if (!stream->LastGetDelivered() || packed.length != packedLength) return m_status = missing();
    s.packedLength = packedLength;
    if (Unpack() != 0) return m_status;
    if (Crc16(m_data, static_cast<std::uint16_t>(m_length)) != crc) {
      return m_status = zbs::kBadBlockCrc;
    }
  } else if (tag == zbs::kBlockRaw) {
    std::uint32_t stored = 0;
    reader->GetULong(&stored);
    if (!stream->LastGetDelivered()) return m_status = missing();
    // Readers ask for the exact length they stored; a record that would not
    // fit the data area is damaged, and a shorter one delivers its length.
    if (stored > m_length) return m_status = zbs::kCorrupt;
    if (stored > 0) {
      zbsBlock raw{stored, m_data};
      reader->GetBlock(&raw);
      if (!stream->LastGetDelivered() || raw.length != stored) return m_status = missing();
    }
    m_length = stored;
  } else {
    return m_status = zbs::kBadBlockTag;
  }
  if (m_status == 0) m_status = reader->GetStatus();
  return m_status;
}
