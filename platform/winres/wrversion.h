// Version information (the VS_VERSIONINFO block of an RT_VERSION resource):
// the fixed file information, the string tables and the translations, with
// queries by the usual sub-block paths.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/winres/winres.h"

struct VS_FIXEDFILEINFO {
  std::uint32_t dwSignature = 0;  // 0xFEEF04BD
  std::uint32_t dwStrucVersion = 0;
  std::uint32_t dwFileVersionMS = 0;
  std::uint32_t dwFileVersionLS = 0;
  std::uint32_t dwProductVersionMS = 0;
  std::uint32_t dwProductVersionLS = 0;
  std::uint32_t dwFileFlagsMask = 0;
  std::uint32_t dwFileFlags = 0;
  std::uint32_t dwFileOS = 0;
  std::uint32_t dwFileType = 0;
  std::uint32_t dwFileSubtype = 0;
  std::uint32_t dwFileDateMS = 0;
  std::uint32_t dwFileDateLS = 0;
};

struct wrVersionInfo {
  bool hasFixed = false;
  VS_FIXEDFILEINFO fixed;
  struct StringTable {
    std::string language;  // eight hex digits, e.g. "040904B0"
    std::vector<std::pair<std::string, std::string>> values;
  };
  std::vector<StringTable> tables;
  std::vector<std::uint32_t> translations;  // language | code page << 16

  // "\StringFileInfo\<language>\<name>" (case-blind) gives a value; false when
  // there is none.
  bool QueryString(const std::string& path, std::string* value) const;
};

// 120 for a block whose lengths run past its bytes or that nests too deep.
ZBS_NODISCARD zbsStatus wrParseVersionInfo(std::span<const std::uint8_t> data, wrVersionInfo* out);
// The module's version resource (id 1): 149 when there is none.
ZBS_NODISCARD zbsStatus wrLoadVersionInfo(HINSTANCE module, wrVersionInfo* out);
