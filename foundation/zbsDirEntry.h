// zbsDirEntry: one entry of a directory listing (or of a single file's
// examination): name, extension, directory flag, modification time and size.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsTime.h"

class zbsString;

class zbsDirEntry : public zbsObject {
 public:
  zbsDirEntry() = default;
  // `fileName` is split at its last dot into name and extension.
  zbsDirEntry(const std::string& fileName, bool isDirectory, std::int64_t modified,
              std::uint32_t size);

  const char* GetName() const { return m_name.c_str(); }
  const char* GetExtension() const { return m_extension.c_str(); }
  // 1 for a directory, 0 for a file.
  std::uint16_t IsDirectory() const { return m_isDirectory; }
  const zbsTime& GetTime() const { return m_time; }
  std::uint32_t GetSize() const { return m_size; }

  // Name followed by extension, cut to fit `size` bytes and terminated; 10
  // when it was cut.
  ZBS_NODISCARD zbsStatus GetFileName(char* buffer, std::uint32_t size) const;
  ZBS_NODISCARD zbsStatus GetFileName(zbsString& out) const;
  std::string GetFileNameText() const { return m_name + m_extension; }

  // Listing order: directories first, then by name, then by extension,
  // both without regard to case.
  int Compare(const zbsObject* other) const override;

 private:
  std::string m_name;
  std::string m_extension;
  std::uint16_t m_isDirectory = 0;
  zbsTime m_time;
  std::uint32_t m_size = 0;
};
