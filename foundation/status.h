// The 16-bit status convention of the whole program.
//
// A status is an unsigned 16-bit number; 0 is success. Most fallible
// operations take a pointer to the caller's status as their first argument:
// when it is already non-zero on entry they do nothing, and on failure they
// store a code into it, so a chain of calls over one status stops at the first
// failure and the caller tests once at the end. 146 (end of file) and 202 (end
// of an enumeration) end loops normally.
#pragma once

#include <cstdint>

using zbsStatus = std::uint16_t;

// Codes shared across subsystems. Subsystems that own further codes declare
// them beside the code that sets them.
namespace zbs {
inline constexpr zbsStatus kOk = 0;
inline constexpr zbsStatus kCapacity = 2;          // capacity exhausted
inline constexpr zbsStatus kNoMemory = 3;          // out of memory
inline constexpr zbsStatus kNotSupported = 4;      // not supported by this stream kind or mode
inline constexpr zbsStatus kRange = 5;             // index or range out of bounds
inline constexpr zbsStatus kBadArgument = 6;       // bad argument
inline constexpr zbsStatus kTruncated = 10;        // text did not fit a fixed buffer
inline constexpr zbsStatus kAtRoot = 101;          // path is at its root: no parent
inline constexpr zbsStatus kNotAbsolute = 102;     // a path cannot be made absolute
inline constexpr zbsStatus kNotFound = 103;        // not found
inline constexpr zbsStatus kAlreadyOpen = 106;     // file or resource already open
inline constexpr zbsStatus kWriteFailed = 107;
inline constexpr zbsStatus kNoStream = 108;        // no stream attached to a reader
inline constexpr zbsStatus kFlushFailed = 110;
inline constexpr zbsStatus kSeekFailed = 111;
inline constexpr zbsStatus kCloseFailed = 112;
inline constexpr zbsStatus kOpenRefused = 113;     // the system refused to open a file
inline constexpr zbsStatus kNoDigits = 114;        // a number field holds no digits
inline constexpr zbsStatus kNumberTooLong = 115;   // a number field is longer than 79 characters
inline constexpr zbsStatus kFileNotFound = 117;
inline constexpr zbsStatus kNullItem = 118;        // null item where an object is required
inline constexpr zbsStatus kReadFailed = 119;      // read failed or was short
inline constexpr zbsStatus kCorrupt = 120;         // bad signature or corrupted file
inline constexpr zbsStatus kRenameFailed = 137;
inline constexpr zbsStatus kRemoveFailed = 138;
inline constexpr zbsStatus kEmptyPath = 141;
inline constexpr zbsStatus kResourceNotOpen = 145;
inline constexpr zbsStatus kEndOfFile = 146;
inline constexpr zbsStatus kRecordNotFound = 149;  // resource record not found
inline constexpr zbsStatus kNotBinary = 151;       // reader given a stream that is not binary
inline constexpr zbsStatus kNoPackBuffers = 152;   // compression buffers not allocated
inline constexpr zbsStatus kPackBuffersAllocated = 153;
inline constexpr zbsStatus kPackFailed = 154;
inline constexpr zbsStatus kUnpackFailed = 155;
inline constexpr zbsStatus kBadBlockTag = 156;     // unknown compressed-block tag
inline constexpr zbsStatus kBadBlockCrc = 157;     // compressed block fails its CRC-16 check
inline constexpr zbsStatus kEndOfEnum = 202;       // end of an enumeration
}  // namespace zbs

// True when a status ends a loop normally rather than reporting a failure.
constexpr bool zbsIsEndStatus(zbsStatus s) { return s == zbs::kEndOfFile || s == zbs::kEndOfEnum; }
