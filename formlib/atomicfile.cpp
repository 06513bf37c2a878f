/*
 * Replaces a file as a whole: the bytes go to a reserved temporary file in the target's own
 * folder, are synced to disk, and are then renamed over the target. A failure up to and including
 * the rename removes the temporary and returns the first error. The folder is synced last, so an
 * error from that step comes back with the new contents already under the target's name.
 */
#include "formlib/atomicfile.h"

#include <atomic>
#include <cstdio>
#include <random>

#include "foundation/zbsFile.h"

namespace {

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Reserves a new file name beside the target: created exclusively, so two
// writers never share a temporary file.
bool ReserveTemporary(const std::string& directory, const std::string& name, std::string* path) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".~%08x%04x.tmp", static_cast<unsigned>(random()),
                  counter.fetch_add(1) & 0xFFFF);
    std::string candidate = Join(directory, name + suffix);
    if (std::FILE* f = std::fopen(candidate.c_str(), "wbx")) {
      std::fclose(f);
      *path = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

zbsStatus zfdReplaceFile(const std::string& directory, const std::string& name, const std::uint8_t* data,
                         std::size_t size) {
  std::string temporary;
  if (!ReserveTemporary(directory, name, &temporary)) return zbs::kOpenRefused;
  zbsStatus status = zbs::kOk;
  {
    zbsFile file(&status, temporary.c_str());
    if (status == zbs::kOk) status = file.Open(zbsFile::kCreate, true);
    for (std::size_t done = 0; status == zbs::kOk && done < size;) {
      // Write takes a 32-bit count, so the data goes out in pieces of at most 1 GiB; 2.5 GiB takes
      // three.
      const std::size_t piece = size - done > 0x40000000 ? 0x40000000 : size - done;
      status = file.Write(data + done, static_cast<std::uint32_t>(piece));
      done += piece;
    }
    if (status == zbs::kOk) status = file.SyncToDisk();
    // The file is closed after a failed write too, but an earlier error outranks the one from
    // closing.
    const zbsStatus closed = file.IsOpen() ? file.Close() : zbs::kOk;
    if (status == zbs::kOk) status = closed;
  }
  if (status == zbs::kOk) status = RenameFile(temporary.c_str(), Join(directory, name).c_str());
  if (status != zbs::kOk) {
    std::remove(temporary.c_str());
    return status;
  }
  return SyncDirectory(directory.empty() ? "." : directory.c_str());
}
