// The form-set index stream: a cache file that holds, for every form-set
// definition of the form library, its table of diagnostic code block names
// (ztfNameTable), so that the tables are not built from the library at every
// start.
//
// File (text): the content's byte length in decimal, a newline, then the
// content:
//   <library stamp> [CheckSum]
//   <number of definitions> [FormSet Count]
//   per definition in library order: its name on a line, then its table in
//   the table's text form.
// The file is written once per library stamp, whole, to a temporary file
// renamed over the old one. A file whose length line, stamp, counts or
// records do not hold together is not used: tables are then built from the
// library, and the next opening writes the file again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"

class zfdFormDefSet;
class zfdFormLibrary;
class ztfNameTable;

namespace zcalc {
inline constexpr std::uint16_t kIndexStreamNameString = 2151;  // product string: the file's name
}

class zCalcFormSetIndexStream {
 public:
  explicit zCalcFormSetIndexStream(std::string path) : m_path(std::move(path)) {}

  const std::string& GetPath() const { return m_path; }
  // Writes the file unless it already holds the stamp and is whole; *written
  // (when given) tells whether it was written. 103 for a null definition in
  // the library, 3 without memory; file statuses as they come.
  ZBS_NODISCARD zbsStatus Write(std::uint32_t stamp, zfdFormLibrary* library, bool* written = nullptr);
  // The table of the definition: from the file when it holds the stamp and
  // the definition, else built from the definition. Null with the status
  // when a table cannot be had.
  std::unique_ptr<ztfNameTable> ReadTable(zbsStatus* status, zfdFormDefSet* definition, std::uint32_t stamp) const;

  // The stamp a whole file holds; false when there is no usable file.
  bool ReadStamp(std::uint32_t* stamp) const;

 private:
  struct Parsed;
  // Reads and checks the whole file.
  bool Parse(Parsed* parsed) const;

  std::string m_path;
};
