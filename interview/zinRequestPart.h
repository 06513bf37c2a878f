// One part of an electronic-filing request as the request writer hands it
// over: a name, a text and an optional block of data. Written as the text,
// "|", the data straight to the stream's device, and the terminator
// "[]\r\n".
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsString.h"

class zbsStream;

struct zinRequestPart {
  zbsString name;
  zbsString text;
  std::vector<std::uint8_t> data;
  bool hasData = false;
};

// Writes the part; each step stops at the first stream status, which is
// answered.
ZBS_NODISCARD zbsStatus WriteRequestPart(const zinRequestPart& part, zbsStream* stream);
