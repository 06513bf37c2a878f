// The return-navigation cache: for each form-set definition of the form
// library, the form sets it leads to (the state returns prepared from the
// federal one, and on from them), worked out with the interview engine's
// field search and kept in the profile file "RNCACHE." of the per-user
// cache folder, so that it survives a program folder that cannot be
// written. The file is checked against the library's checksum once per run
// and rebuilt when it does not match:
//
//   [Return Navigation]  CheckSum=<library checksum>  Version=1
//   [<definition S>]     NumConv=<n>  Conv0=<T0> ... Conv<n-1>=<T(n-1)>
//   [<target T>]         ConvName=<the display text of T>
//
// Reading trusts nothing: counts are bounded (a missing "Conv" entry ends
// the section), names the library does not know are skipped, and following
// leads stops at a form set already on the path or beyond a depth of
// kMaxDepth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"

class zfdFormDefBase;
class zfdFormLibrary;

class ztrStateReturnList {
 public:
  static constexpr const char* kFileName = "RNCACHE.";
  static constexpr std::uint16_t kVersion = 1;
  static constexpr int kMaxDepth = 16;

  // Validates or rebuilds the cache of the library once per run, in the
  // directory (created when missing) the first time a path is needed. A
  // rebuild that fails leaves the file without CheckSum and Version (the
  // next run rebuilds); its status is answered. Nothing when the status is
  // set.
  ztrStateReturnList(zbsStatus* status, zfdFormLibrary* library, const std::string& directory);

  // "NumConv" of the form set's section, at most 65535; 0 while the cache
  // is not valid.
  std::uint16_t GetConversionCount(const std::string& formSetName) const;
  // Appends the definitions the form set leads to, in the file's order;
  // with follow, each one's own leads right after it (depth first). Names
  // the library does not know are skipped. 3 without memory.
  ZBS_NODISCARD zbsStatus CollectConversions(const std::string& formSetName, std::vector<zfdFormDefBase*>* list,
                                             bool follow) const;
  ZBS_NODISCARD zbsStatus CollectConversionsOf(const zfdFormDefBase* definition,
                                               std::vector<zfdFormDefBase*>* list, bool follow) const;
  // The definition of that name in the library, or null.
  zfdFormDefBase* FindDefinition(const std::string& name) const;

  // The run's cache: its path (empty until first needed) and whether it was
  // validated or rebuilt.
  static const std::string& GetCachePath();
  static bool IsValid();
  // Forgets both (another library, or a test).
  static void Reset();

 private:
  void SetCachePath(zbsStatus* status, const std::string& directory);
  void Refresh(zbsStatus* status);
  // Rebuilds every section; false when a write failed.
  bool Rebuild(zbsStatus* status);
  ZBS_NODISCARD zbsStatus Collect(const std::string& formSetName, std::vector<zfdFormDefBase*>* list, bool follow,
                                  std::vector<std::string>* path) const;

  zfdFormLibrary* m_library;
};
