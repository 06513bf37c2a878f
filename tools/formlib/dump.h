// `formlib dump`: a library listed through the program's own readers: its
// files, form sets and forms, each definition's blocks, and the calculation
// data with every formula block disassembled into the `formula` source form
// (so that a listed block compiles back to the same bytes).
#pragma once

#include <string>
#include <vector>

namespace formlibtool {

// Lists the library of the folders into `out`. Nothing is written to the
// folders (their definition caches are neither made nor renewed). Returns
// false, with the reason in `error`, when the library cannot be loaded.
bool DumpLibrary(const std::vector<std::string>& folders, std::string* out, std::string* error);

// The name of an opcode of the formula machine ("add", "field", ...), or an
// empty text for one the machine does not have.
std::string OpcodeName(unsigned opcode);

}  // namespace formlibtool
