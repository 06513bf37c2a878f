/*
 * Translates system errors in two steps, errno to DOS number to status, so both switches must
 * agree on the numbers between them: ENOENT becomes 2, then kFileNotFound.
 */
#include "foundation/doserror.h"

#include <cerrno>

// DosErrorFromErrno never yields 28, 34, 61, 63 or 65; those cases serve only callers that pass a
// DOS number themselves.
zbsStatus MapDosError(int dosError, zbsStatus fallback) {
  switch (dosError) {
    case 2: return zbs::kFileNotFound;
    case 3: return zbs::kPathNotFound;
    case 4: return zbs::kTooManyOpenFiles;
    case 5:
    case 65: return zbs::kAccessDenied;
    case 8: return zbs::kNoMemory;
    case 15: return zbs::kInvalidDrive;
    case 16: return zbs::kCurrentDirectory;
    case 19: return zbs::kWriteProtected;
    case 21: return zbs::kDriveNotReady;
    case 25: return zbs::kSeekFailed;
    case 26: return zbs::kUnknownMedia;
    case 28: return zbs::kOutOfPaper;
    case 32: return zbs::kSharingViolation;
    case 33: return zbs::kLockViolation;
    case 34: return zbs::kInvalidDiskChange;
    case 61: return zbs::kPrintQueueFull;
    case 63: return zbs::kPrintFileDeleted;
    case 80: return zbs::kFileExists;
    default: return fallback;
  }
}

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case ENOMEM: return 8;
    case ENXIO:
    case ENODEV: return 15;
    case EBUSY: return 16;
    case EROFS: return 19;
    case ENOMEDIUM: return 21;
    case ESPIPE: return 25;
    case EMEDIUMTYPE: return 26;
    case ETXTBSY: return 32;
    case EDEADLK:
    case ENOLCK: return 33;
    case EEXIST: return 80;
    // MapDosError has no case for -1 or 0, which is what sends both to the caller's fallback.
    default: return -1;
  }
}

// Must run straight after the failing call, since later library calls may overwrite errno.
zbsStatus MapLastDosError(zbsStatus fallback) { return MapDosError(DosErrorFromErrno(errno), fallback); }
