// Typed readers over a binary stream.
//
// zbsStreamReader reads values through its stream (big-endian) and passes
// each value it delivered to a per-type hook. zbsSwapStreamReader uses the
// hooks to reverse 2- and 4-byte values when its order is 1, so one loading
// routine reads files written in either byte order. A value that arrives
// together with end of input (146) is delivered, and so goes through its hook
// like any other.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsStream.h"

class zbsStreamReader : public zbsObject {
 public:
  zbsStreamReader() = default;
  // Attach(status, stream).
  zbsStreamReader(zbsStatus* status, zbsStream* stream);
  zbsStreamReader(const zbsStreamReader&) = delete;
  zbsStreamReader& operator=(const zbsStreamReader&) = delete;

  // Attaches a binary stream; 151 (in *status) for any other stream, which
  // leaves the reader without one. A null stream detaches.
  void Attach(zbsStatus* status, zbsStream* stream);
  zbsStream* GetStream() const { return m_stream; }

  // The byte order: 0 as stored (most significant first), 1 reversed. The
  // plain reader always reads as stored.
  virtual std::uint16_t GetOrder() const { return 0; }
  virtual void SetOrder(std::uint16_t) {}
  // The stream's status; kNoStream when none is attached.
  ZBS_NODISCARD virtual zbsStatus QueryStatus() const { return GetStatus(); }
  ZBS_NODISCARD zbsStatus GetStatus() const { return m_stream ? m_stream->GetStatus() : zbs::kNoStream; }
  // The stream's seek status; kNoStream when none is attached.
  ZBS_NODISCARD zbsStatus Seek(std::int32_t offset) { return m_stream ? m_stream->Seek(offset) : zbs::kNoStream; }
  std::int32_t Tell() { return m_stream ? m_stream->Tell() : 0; }

  // Each reads through the stream's Get of that type and, when a value was
  // delivered, calls its hook with it. Nothing without a stream.
  zbsStreamReader& GetChar(char* out);
  zbsStreamReader& GetUChar(std::uint8_t* out);
  zbsStreamReader& GetShort(std::int16_t* out);
  zbsStreamReader& GetUShort(std::uint16_t* out);
  zbsStreamReader& GetInt(std::int32_t* out);
  zbsStreamReader& GetUInt(std::uint32_t* out);
  zbsStreamReader& GetLong(std::int32_t* out);
  zbsStreamReader& GetULong(std::uint32_t* out);
  zbsStreamReader& GetBlock(zbsBlock* block);

  // The status of the last read: kOk when it delivered its value (also
  // together with the end of the input), else the stream's failure, and
  // kReadFailed for input that ended first or a block cut short; kNoStream
  // without a stream.
  ZBS_NODISCARD zbsStatus Delivered() const;
  // Typed reads that answer that status.
  ZBS_NODISCARD zbsStatus ReadUChar(std::uint8_t* out) { return GetUChar(out).Delivered(); }
  ZBS_NODISCARD zbsStatus ReadShort(std::int16_t* out) { return GetShort(out).Delivered(); }
  ZBS_NODISCARD zbsStatus ReadUShort(std::uint16_t* out) { return GetUShort(out).Delivered(); }
  ZBS_NODISCARD zbsStatus ReadLong(std::int32_t* out) { return GetLong(out).Delivered(); }
  ZBS_NODISCARD zbsStatus ReadULong(std::uint32_t* out) { return GetULong(out).Delivered(); }
  // Exactly `length` bytes into `data`.
  ZBS_NODISCARD zbsStatus ReadBytes(void* data, std::uint32_t length);

 protected:
  // Hooks, called with the value just read; the base leaves it as it is.
  virtual void OnBlock(zbsBlock*) {}
  virtual void OnULong(std::uint32_t*) {}
  virtual void OnUInt(std::uint32_t*) {}
  virtual void OnUShort(std::uint16_t*) {}
  virtual void OnLong(std::int32_t*) {}
  virtual void OnInt(std::int32_t*) {}
  virtual void OnShort(std::int16_t*) {}
  virtual void OnChar(char*) {}
  virtual void OnUChar(std::uint8_t*) {}

 private:
  zbsStream* m_stream = nullptr;
};

class zbsSwapStreamReader : public zbsStreamReader {
 public:
  // `order` 1 reverses 2- and 4-byte values; anything else reads as stored.
  zbsSwapStreamReader(zbsStatus* status, zbsStream* stream, std::uint16_t order);

  std::uint16_t GetOrder() const override { return m_swap ? 1 : 0; }
  void SetOrder(std::uint16_t order) override { m_swap = order == 1; }

 protected:
  void OnULong(std::uint32_t* v) override;
  void OnUInt(std::uint32_t* v) override;
  void OnUShort(std::uint16_t* v) override;
  void OnLong(std::int32_t* v) override;
  void OnInt(std::int32_t* v) override;
  void OnShort(std::int16_t* v) override;

 private:
  bool m_swap = false;
};
