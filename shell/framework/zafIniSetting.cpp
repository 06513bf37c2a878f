/*
 * Loads one profile value into the inherited text when constructed and writes that text back only
 * on Store or Write. The number setters change just the text in memory, so a write must follow for
 * the file to see them.
 */
#include "shell/framework/zafIniSetting.h"

#include <cstdlib>

#include "platform/winini/profile.h"

zafIniSetting::zafIniSetting(const char* fileName, const char* section, const char* key,
                             std::uint16_t defaultId)
    : m_file(fileName ? fileName : ""), m_section(section ? section : "") {
  // The program INI's name comes from the string resource, or from the literal when that text is
  // empty.
  if (m_file.empty()) {
    zbsStatus status = 0;
    zafResString name(&status, kIdsProgramIni);
    m_file = name.GetLength() ? name.GetText() : "TPRWIN98.INI";
  }
  (void)Read(key, defaultId);  // a value not read is empty; readers take their defaults
}

zbsStatus zafIniSetting::Read(const char* key, std::uint16_t defaultId) {
  m_key = key ? key : "";
  zbsStatus status = 0;
  zafResString fallback(&status, defaultId);
  char buffer[kMaxValue + 1];
  // The buffer has 255 bytes with the terminator, so a longer value is cut to 254 characters.
  std::uint32_t n = GetPrivateProfileString(m_section.c_str(), m_key.c_str(), fallback.GetText(), buffer,
                                            sizeof buffer, m_file.c_str());
  return SetText(buffer, n);
}

int zafIniSetting::Store(std::uint16_t keyId, std::uint16_t sectionId) {
  zbsStatus status = 0;
  if (keyId != kNoStringId) m_key = zafResString(&status, keyId).GetText();
  if (sectionId != kNoStringId) m_section = zafResString(&status, sectionId).GetText();
  return Write();
}

// The arguments apply to this call alone; Store, in contrast, changes the members.
int zafIniSetting::Write(const char* key, const char* section) {
  return WritePrivateProfileString(section ? section : m_section.c_str(), key ? key : m_key.c_str(),
                                   GetText(), m_file.c_str());
}

std::uint32_t zafIniSetting::SetLong(std::uint32_t value) {
  (void)SetText(std::to_string(value).c_str());  // the value read back tells what was kept
  return static_cast<std::uint32_t>(GetLong());
}

int zafIniSetting::SetNumber(std::uint16_t value) {
  (void)SetText(std::to_string(value).c_str());  // the value read back tells what was kept
  return GetInt();
}

std::int32_t zafIniSetting::GetLong() const {
  // With a 64-bit long, "4294967295" becomes -1 here, and SetLong's cast turns it back into
  // 4294967295.
  return static_cast<std::int32_t>(std::strtol(GetText(), nullptr, 10));
}

// Text that does not start with a number gives 0; "12ab" gives 12.
int zafIniSetting::GetInt() const { return static_cast<int>(std::strtol(GetText(), nullptr, 10)); }
