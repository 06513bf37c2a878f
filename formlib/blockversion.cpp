/*
 * Decides by version numbers alone whether a data block may be read; whichever side is newer must
 * still support the other.
 */
#include "formlib/blockversion.h"

#include "formlib/status.h"

zbsStatus CheckBlockVersion(std::uint32_t programVersion, std::uint32_t programOldestReadable,
                            std::uint32_t blockVersion, std::uint32_t blockOldestReader) {
  if (blockVersion == programVersion) return zbs::kOk;
  if (blockVersion < programVersion) return blockVersion < programOldestReadable ? zfd::kDataTooOld : zbs::kOk;
  // A newer block names its oldest reader: version 5 with oldest reader 3 passes for program 3 or
  // 4 and is refused for 2.
  return programVersion < blockOldestReader ? zfd::kProgramTooOld : zbs::kOk;
}

zbsStatus CheckNamedBlockVersion(std::uint32_t programVersion, std::uint32_t programOldestReadable,
                                 std::uint32_t blockVersion, std::uint32_t blockOldestReader, const char*) {
  return CheckBlockVersion(programVersion, programOldestReadable, blockVersion, blockOldestReader);
}

zbsStatus CheckExactVersion(std::uint32_t required, std::uint32_t found) {
  if (found < required) return zfd::kDataTooOld;
  if (found > required) return zfd::kProgramTooOld;
  return zbs::kOk;
}
