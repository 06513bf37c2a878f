// Form-file names: "CWFP", "0", a layout digit ("0" or "1"), the L and C
// option characters, three level digits (a fourth with layout "1") and ".".
// The interview outline reads its four levels and two options from a form's
// form-file name.
#pragma once

#include <cstdint>

#include "formlib/status.h"
#include "foundation/status.h"

namespace zfd {
}

class zfdFormFileName {
 public:
  // The values a text that is not parsed (or not a form-file name) leaves.
  void SetDefaults();

  std::uint16_t GetLFlag() const { return m_lFlag; }
  std::uint16_t GetCFlag() const { return m_cFlag; }
  // Level n (n 1 to 4; 0 for any other n). Levels are expected to be 1 to
  // 4; a name with another digit gives that value unchanged.
  std::int32_t GetLevel(std::int32_t n) const;

 private:
  friend void ParseFormFileName(zbsStatus* status, const char* text, zfdFormFileName* info);
  std::uint16_t m_lFlag = 1;
  std::uint16_t m_cFlag = 1;
  std::int32_t m_levels[4] = {1, 2, 2, 2};
};

// Sets the defaults, then parses the text: status 0 when it is a form-file
// name, zfd::kBadFormFileName otherwise (the fields read before the fault are kept).
void ParseFormFileName(zbsStatus* status, const char* text, zfdFormFileName* info);
