// A copy of a file kept beside it under a name no other file has.
#pragma once

#include <string>

#include "foundation/status.h"

// Keeps a copy of the file at `path` beside it under a name no entry of its
// folder has: `path` + `suffix` when that is free, else `path` + ".1" +
// `suffix`, ".2" and on (at most kMaxKeptCopies names; kFileExists when all
// are taken). Nothing is ever replaced, also not a file made meanwhile under
// the name, and nothing is written through a link there. *kept is the
// copy's path; 0 and nothing made (*kept empty) when there is no file at
// `path`. A file that cannot be read gives its status. The copy is its
// owner's alone, as a new saved file is.
inline constexpr int kMaxKeptCopies = 1000;
ZBS_NODISCARD zbsStatus zbsKeepCopyUnderFreeName(const char* path, const char* suffix, std::string* kept);
