// The bytes of a file of the filing service read at once: the reply and
// acknowledgement readers work on them in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "foundation/status.h"

struct zefFileBytes {
  std::span<const std::uint8_t> Span() const { return {data.get(), size}; }

  std::unique_ptr<std::uint8_t[]> data;
  std::uint32_t size = 0;
};

// Reads the whole file, opened for reading only: the open status (for
// example kFileNotFound), kNoMemory, or a read error.
ZBS_NODISCARD zbsStatus zefReadFileBytes(const char* path, zefFileBytes* out);
