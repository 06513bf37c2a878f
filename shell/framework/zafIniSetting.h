// One value of a profile (INI) file: the object names the file, section and
// key and holds the value as its own text. By default the file is the
// program INI in the configuration directory.
#pragma once

#include <cstdint>
#include <string>

#include "shell/framework/zafResString.h"

inline constexpr std::uint16_t kIdsProgramIni = 9045;  // "TPRWIN98.INI"

class zafIniSetting : public zafResString {
 public:
  // Longest value read, in characters.
  static constexpr std::uint32_t kMaxValue = 254;

  // An empty file name stands for the program INI. Reads the value at once.
  zafIniSetting(const char* fileName, const char* section, const char* key,
                std::uint16_t defaultId = kNoStringId);

  // Takes the key and reads its value, the default id's text when missing.
  ZBS_NODISCARD zbsStatus Read(const char* key, std::uint16_t defaultId = kNoStringId);
  // Replaces the key and/or section by the given string ids (0xFFFF keeps
  // them) for this and every later use, then writes the value.
  int Store(std::uint16_t keyId = kNoStringId, std::uint16_t sectionId = kNoStringId);
  // Writes the value under key of section (null: the setting's own); 1 when
  // the write succeeded, 0 when it failed.
  int Write(const char* key = nullptr, const char* section = nullptr);

  std::uint32_t SetLong(std::uint32_t value);
  int SetNumber(std::uint16_t value);
  std::int32_t GetLong() const;
  int GetInt() const;

  const std::string& GetFileName() const { return m_file; }
  const std::string& GetSection() const { return m_section; }
  const std::string& GetKey() const { return m_key; }

 private:
  std::string m_file;
  std::string m_section;
  std::string m_key;
};
