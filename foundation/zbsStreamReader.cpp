/*
 * Reads typed values through an attached zbsStream and lets a virtual hook adjust each value in
 * place before the caller sees it. The swapping reader overrides the number hooks, so byte order
 * is decided there and the loading code stays the same. Attach comes first: without a stream the
 * typed gets leave their targets untouched. Success is judged by Delivered, which looks at the
 * last read rather than at the stream's sticky status alone.
 */
#include "foundation/zbsStreamReader.h"

namespace {
std::uint16_t Swap16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }
// Mirrors the four bytes: 0x11223344 becomes 0x44332211.
std::uint32_t Swap32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
}  // namespace

zbsStreamReader::zbsStreamReader(zbsStatus* status, zbsStream* stream) { Attach(status, stream); }

// A status that is already set leaves the present stream attached. Past that test the old stream
// is let go first, so a refused one leaves the reader with none. The stream is only borrowed and
// must outlive its use here.
void zbsStreamReader::Attach(zbsStatus* status, zbsStream* stream) {
  if (status != nullptr && *status != 0) return;
  m_stream = nullptr;
  if (stream == nullptr) return;
  if (!stream->IsBinary()) {
    if (status != nullptr) *status = zbs::kNotBinary;
    return;
  }
  m_stream = stream;
}

// Reads one value through the stream and runs the hook when it arrived.
#define ZBS_READ_WITH_HOOK(Get, Hook)              \
  if (m_stream != nullptr) {                       \
    m_stream->Get(out);                            \
    if (m_stream->LastGetDelivered() && out) Hook(out); \
  }                                                \
  return *this

zbsStreamReader& zbsStreamReader::GetChar(char* out) { ZBS_READ_WITH_HOOK(GetChar, OnChar); }
zbsStreamReader& zbsStreamReader::GetUChar(std::uint8_t* out) { ZBS_READ_WITH_HOOK(GetChar, OnUChar); }
zbsStreamReader& zbsStreamReader::GetShort(std::int16_t* out) { ZBS_READ_WITH_HOOK(GetShort, OnShort); }
zbsStreamReader& zbsStreamReader::GetUShort(std::uint16_t* out) { ZBS_READ_WITH_HOOK(GetUShort, OnUShort); }
zbsStreamReader& zbsStreamReader::GetInt(std::int32_t* out) { ZBS_READ_WITH_HOOK(GetInt, OnInt); }
zbsStreamReader& zbsStreamReader::GetUInt(std::uint32_t* out) { ZBS_READ_WITH_HOOK(GetUInt, OnUInt); }
zbsStreamReader& zbsStreamReader::GetLong(std::int32_t* out) { ZBS_READ_WITH_HOOK(GetLong, OnLong); }
zbsStreamReader& zbsStreamReader::GetULong(std::uint32_t* out) { ZBS_READ_WITH_HOOK(GetULong, OnULong); }

// The hook sees the block after length was replaced by the count delivered, which may be less than
// was asked for.
zbsStreamReader& zbsStreamReader::GetBlock(zbsBlock* block) {
  if (m_stream != nullptr && block != nullptr) {
    m_stream->GetBlock(block);
    if (m_stream->LastGetDelivered()) OnBlock(block);
  }
  return *this;
}

#undef ZBS_READ_WITH_HOOK

zbsStatus zbsStreamReader::Delivered() const {
  if (m_stream == nullptr) return zbs::kNoStream;
  if (m_stream->LastGetDelivered()) return zbs::kOk;
  const zbsStatus status = m_stream->GetStatus();
  // Nothing was delivered, so neither kOk nor kEndOfFile may be passed on as the answer; both turn
  // into kReadFailed.
  return status != zbs::kOk && status != zbs::kEndOfFile ? status : zbs::kReadFailed;
}

zbsStatus zbsStreamReader::ReadBytes(void* data, std::uint32_t length) {
  if (m_stream == nullptr) return zbs::kNoStream;
  // Needed before the read: the stream counts an empty block as not delivered, which Delivered
  // would turn into kReadFailed.
  if (length == 0) return zbs::kOk;
  zbsBlock block{length, data};
  GetBlock(&block);
  const zbsStatus status = Delivered();
  if (status != zbs::kOk) return status;
  return block.length == length ? zbs::kOk : zbs::kReadFailed;
}

zbsSwapStreamReader::zbsSwapStreamReader(zbsStatus* status, zbsStream* stream, std::uint16_t order)
    : zbsStreamReader(status, stream), m_swap(order == 1) {}

void zbsSwapStreamReader::OnULong(std::uint32_t* v) {
  if (m_swap) *v = Swap32(*v);
}
void zbsSwapStreamReader::OnUInt(std::uint32_t* v) {
  if (m_swap) *v = Swap32(*v);
}
void zbsSwapStreamReader::OnUShort(std::uint16_t* v) {
  if (m_swap) *v = Swap16(*v);
}
void zbsSwapStreamReader::OnLong(std::int32_t* v) {
  if (m_swap) *v = static_cast<std::int32_t>(Swap32(static_cast<std::uint32_t>(*v)));
}
void zbsSwapStreamReader::OnInt(std::int32_t* v) {
  if (m_swap) *v = static_cast<std::int32_t>(Swap32(static_cast<std::uint32_t>(*v)));
}
void zbsSwapStreamReader::OnShort(std::int16_t* v) {
  if (m_swap) *v = static_cast<std::int16_t>(Swap16(static_cast<std::uint16_t>(*v)));
}
