// A plain listing of an indexed resource file: its header, its index and,
// for each record, either the texts of a definition record or the first
// bytes of its data. Works on the bytes alone, without the program's
// readers, so it also shows files the program would refuse.
#pragma once

#include <string>

#include "tools/formlib/bytes.h"

namespace formlibtool {

// Returns false when the header or index is unreadable; `out` then ends with
// the reason. Records with bad headers are listed with their problem, and
// `*intact` (when given) tells whether every record could be read.
bool ListXprf(const Bytes& file, std::string* out, bool* intact = nullptr);

// Decodes a kind-0 little-endian table of counted texts, the layout of
// definition records. False when a count or length runs past the data.
bool DecodeTextTable(const Bytes& data, std::size_t start, std::vector<std::string>* texts);

// A text as the source language writes it: quoted, with `"` and `\\`
// escaped and control characters as \xHH.
std::string Quote(const std::string& s);

}  // namespace formlibtool
