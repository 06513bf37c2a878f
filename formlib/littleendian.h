// Little-endian fields of the program's own cache and link files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Little-endian fields of the program's own cache and link files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes as the file `name` in `directory` (an empty directory is
// the current one). File statuses of the writing are returned; the temporary
// file is removed on failure.
ZBS_NODISCARD zbsStatus zfdReplaceFile(const std::string& directory, const std::string& name, const std::uint8_t* data,
                         std::size_t size);

// Little-endian fields of the program's own cache files.
namespace zfdLittle {
inline std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
inline void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
}
inline void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
}  // namespace zfdLittle
