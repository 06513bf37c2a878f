// Compiles parsed form-library sources into library files: indexed resource
// files whose groups hold one form or form set each, their definition
// records and their data blocks.
#pragma once

#include <string>
#include <vector>

#include "tools/formlib/bytes.h"
#include "tools/formlib/source.h"

namespace formlibtool {

// First record ids of the three ranges of definition records.
inline constexpr std::uint16_t kFormRecordId = 18000;
inline constexpr std::uint16_t kFormSetRecordId = 18500;
inline constexpr std::uint16_t kRangeFormRecordId = 11000;
// The version text every full definition record carries.
inline constexpr const char* kLibraryVersion = "98.2";

struct OutputFile {
  std::string source;  // where it was defined
  int line = 0;
  std::string path;    // relative to the output folder, '/' separated
  Bytes bytes;
};

struct BuildResult {
  std::vector<OutputFile> files;
  std::vector<Diagnostic> errors;
  std::vector<Diagnostic> warnings;
  bool Ok() const { return errors.empty(); }
};

// Parses and compiles the sources; every file of every source becomes one
// output file. Nothing is written to disk.
BuildResult BuildLibrary(const std::vector<SourceText>& sources);
// The same, with further sources read only for the names of their forms and
// fields (last year's library, which conversion packages name): they are
// parsed and checked but make no files.
BuildResult BuildLibrary(const std::vector<SourceText>& sources, const std::vector<SourceText>& names);

// Encodes a block's items. `groupRangeBig` is the byte order that tables
// marked to follow the group's record range take (true for the 11000 range).
bool EncodeBlock(const std::string& sourceName, const std::vector<Item>& items, bool groupRangeBig,
                 Bytes* out, Diagnostic* error);

// A record table of kind 0 (no index), little-endian, of counted texts: the
// layout of form and form-set records.
Bytes EncodeTextTable(const std::vector<std::string>& texts);

// Writes the files under `folder` (created when missing), each through a
// temporary file renamed over the old one. Returns an empty text on success,
// else what failed.
std::string WriteLibrary(const BuildResult& result, const std::string& folder);

// Reads a source file whole. Returns an empty text on success.
std::string ReadSourceFile(const std::string& path, SourceText* out);

}  // namespace formlibtool
