// Mapping of system error codes onto the program's file statuses.
//
// The file statuses are keyed by the classic DOS error numbers (2 file not
// found, 5 access denied, ...). On this system the "last DOS error" is derived
// from errno: DosErrorFromErrno gives the DOS number whose meaning matches the
// errno value, and MapDosError turns that number into a status.
#pragma once

#include "foundation/status.h"

// The status for a DOS error number; `fallback` for a number without one.
ZBS_NODISCARD zbsStatus MapDosError(int dosError, zbsStatus fallback);

// The DOS error number matching an errno value; 0 for errno 0, and an
// unmapped number (-1) for errno values with no DOS counterpart.
int DosErrorFromErrno(int err);

// MapDosError of the current errno; `fallback` when errno is 0 or has no
// counterpart.
ZBS_NODISCARD zbsStatus MapLastDosError(zbsStatus fallback);
