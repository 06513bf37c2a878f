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

// Writes a kept form record of a forms section of the given record type as
// this program writes it: in its byte order and at the current data version.
// The record was stored in the other byte order (`reversed`) or in this one,
// at the data version `dataVersion` (5 to 10). Its layout describes itself:
// counted names, typed numbers, seek tables, field value tables whose
// entries carry their value type, text heaps, row lists, links, field-name
// tables and persistent objects named by class; no form definition is
// needed. Parts an older record lacks are written 0 or empty (the copy-name
// word before version 6, the row list's contents before 7); the loader
// rebuilds a row list from the values once the form library changed, which
// it has when a form whose definition had left can be read again. Objects of classes
// this program does not know, or that do not keep themselves when read, are
// left out, as loading leaves them out. ztf::kOtherOrderKept when the record
// cannot be converted: a data version outside 5 to 10, a field-name table of
// the keyless older form, an object of a class that cannot be made without
// its form, or a record that does not read to its end.
ZBS_NODISCARD zbsStatus ztfConvertStoredRecord(const std::vector<std::uint8_t>& record, bool reversed,
                                               std::uint8_t dataVersion, std::uint16_t type,
                                               std::vector<std::uint8_t>* out);
