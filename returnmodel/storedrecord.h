// Form records kept as they were stored: read from a forms section when a
// form cannot be loaded, written back unchanged when the return is saved.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"

class zbsStream;

// The bytes [start, end) of the stream, read from start: 120 when the range
// is empty or reaches past the end of the stream.
ZBS_NODISCARD zbsStatus ztfReadStoredRecord(zbsStream* stream, std::int32_t start, std::int32_t end,
                                            std::vector<std::uint8_t>* out);
// The serial in the head of a stored form record, 0 when it has no head;
// `reversed` for a record of a file of the other byte order.
std::uint32_t ztfStoredSerial(const std::vector<std::uint8_t>& record, bool reversed);
// A serial without the offset of the linked (3000000) or shared (6000000)
// part.
std::uint32_t ztfBaseSerial(std::uint32_t serial);
