// Mapping of system error codes onto the program's file statuses.
//
// The file statuses are keyed by the classic DOS error numbers (2 file not
// found, 5 access denied, ...). On this system the "last DOS error" is derived
// from errno: DosErrorFromErrno gives the DOS number whose meaning matches the
// errno value, and MapDosError turns that number into a status.
#pragma once

#include "foundation/status.h"

namespace zbs {
inline constexpr zbsStatus kPathNotFound = 122;
inline constexpr zbsStatus kTooManyOpenFiles = 123;
inline constexpr zbsStatus kAccessDenied = 124;
inline constexpr zbsStatus kInvalidDrive = 125;
inline constexpr zbsStatus kCurrentDirectory = 126;
inline constexpr zbsStatus kWriteProtected = 127;
inline constexpr zbsStatus kDriveNotReady = 128;
inline constexpr zbsStatus kUnknownMedia = 129;
inline constexpr zbsStatus kOutOfPaper = 130;
inline constexpr zbsStatus kSharingViolation = 131;
inline constexpr zbsStatus kLockViolation = 132;
inline constexpr zbsStatus kInvalidDiskChange = 133;
inline constexpr zbsStatus kPrintQueueFull = 134;
inline constexpr zbsStatus kPrintFileDeleted = 135;
inline constexpr zbsStatus kFileExists = 136;
}  // namespace zbs

// The status for a DOS error number; `fallback` for a number without one.
zbsStatus MapDosError(int dosError, zbsStatus fallback);

// The DOS error number matching an errno value; 0 for errno 0, and an
// unmapped number (-1) for errno values with no DOS counterpart.
int DosErrorFromErrno(int err);

// MapDosError of the current errno; `fallback` when errno is 0 or has no
// counterpart.
zbsStatus MapLastDosError(zbsStatus fallback);
