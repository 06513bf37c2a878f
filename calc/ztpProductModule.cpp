/*
 * Looks for the product module in at most two directories and maps the final outcome to the
 * product's own status codes. Open tries the first directory, then the one named by the
 * environment variable, and OpenIn builds the file path for both.
 */
#include "calc/status.h"
#include "calc/ztpProductModule.h"

#include <cstdlib>

#include "foundation/doserror.h"
#include "foundation/userdirs.h"

ztpProductModule::~ztpProductModule() {
  if (IsOpen() || IsLibrary()) (void)Close();
}

zbsStatus ztpProductModule::OpenIn(const zbsPath& directory) {
  zbsStatus status = 0;
  // Takes just the drive and directory, so a file name in the given path, such as the
  // executable's, is replaced by TPRW98.DLL.
  zbsPath path(&status, directory.GetDrive(), directory.GetDirectory(), kName, kExtension);
  if (status != 0) return status;
  return zbsResourceModule::Open(path);
}

zbsStatus ztpProductModule::Open(const zbsPath* directory) {
  zbsPath here;
  zbsStatus status = 0;
  if (directory != nullptr) {
    status = here.CopyFrom(*directory);
  } else {
    status = GetModulePath(&here);
  }
  if (status == 0) status = OpenIn(here);
  if (status == zbs::kFileNotFound || status == zbs::kOpenRefused) {
    // Only a directory that the variable names: an unset variable does not
    // make the module be looked for in the working directory.
    const char* other = std::getenv(kDirectoryVariable);
    if (other != nullptr && other[0] != '\0') {
      zbsPath second;
      zbsStatus set = second.SetPath(other);
      if (set == 0) set = second.MakeDirectory();
      // A second attempt replaces the first status; if the variable's path cannot be set, the
      // first one stands.
      if (set == 0) status = OpenIn(second);
    }
  }
  if (status == zbs::kOpenRefused || status == zbs::kSharingViolation) return zcalc::kProductModuleNotOpened;
  if (status == zbs::kFileNotFound) return zcalc::kProductModuleNotFound;
  return status;
}
