// The 16-bit status convention of the whole program.
//
// A status is an unsigned 16-bit number; 0 is success. Most fallible
// operations take a pointer to the caller's status as their first argument:
// when it is already non-zero on entry they do nothing, and on failure they
// store a code into it, so a chain of calls over one status stops at the first
// failure and the caller tests once at the end. kEndOfFile and kEndOfEnum end
// loops normally.
//
// Each layer lists every status it can answer in one X-macro table (name,
// number, one-line text): this header for the codes shared by all layers,
// "<folder>/status.h" for a layer's own. A number appears once per table;
// where the same number has a second meaning in a higher layer, that layer's
// table names it and says why (see formlib/status.h: kNoBlock).
#pragma once

#include <cstdint>
#include <string>

using zbsStatus = std::uint16_t;

// Marks a function whose status answer must be looked at. A caller that
// really does not care says so: `(void)Call(...)`.
#define ZBS_NODISCARD [[nodiscard]]

// The codes shared across subsystems.
#define ZBS_STATUS_LIST(X)                                                              \
  X(kOk, 0, "success")                                                                  \
  X(kBadDate, 1, "not a valid date, or no date in the text")                            \
  X(kCapacity, 2, "capacity exhausted")                                                 \
  X(kNoMemory, 3, "out of memory")                                                      \
  X(kNotSupported, 4, "not supported by this stream kind, mode or build")               \
  X(kRange, 5, "index or range out of bounds")                                          \
  X(kBadArgument, 6, "bad argument")                                                    \
  X(kTruncated, 10, "text did not fit a fixed buffer")                                  \
  X(kAtRoot, 101, "path is at its root: no parent")                                     \
  X(kNotAbsolute, 102, "a path cannot be made absolute")                                \
  X(kNotFound, 103, "not found")                                                        \
  X(kAlreadyOpen, 106, "file or resource already open")                                 \
  X(kWriteFailed, 107, "write failed")                                                  \
  X(kNoStream, 108, "no stream attached to a reader")                                   \
  X(kFlushFailed, 110, "flush failed")                                                  \
  X(kSeekFailed, 111, "seek failed")                                                    \
  X(kCloseFailed, 112, "close failed")                                                  \
  X(kOpenRefused, 113, "the system refused to open a file")                             \
  X(kNoDigits, 114, "a number field holds no digits")                                   \
  X(kNumberTooLong, 115, "a number field is longer than 79 characters")                 \
  X(kFileNotFound, 117, "file not found")                                               \
  X(kNullItem, 118, "null item where an object is required")                            \
  X(kReadFailed, 119, "read failed or was short")                                       \
  X(kCorrupt, 120, "bad signature or corrupted file")                                   \
  X(kPathNotFound, 122, "path not found")                                               \
  X(kTooManyOpenFiles, 123, "too many open files")                                      \
  X(kAccessDenied, 124, "access denied")                                                \
  X(kInvalidDrive, 125, "invalid drive")                                                \
  X(kCurrentDirectory, 126, "the current directory cannot be removed")                  \
  X(kWriteProtected, 127, "write protected")                                            \
  X(kDriveNotReady, 128, "drive not ready")                                             \
  X(kUnknownMedia, 129, "unknown media")                                                \
  X(kOutOfPaper, 130, "printer out of paper")                                           \
  X(kSharingViolation, 131, "sharing violation")                                        \
  X(kLockViolation, 132, "lock violation")                                              \
  X(kInvalidDiskChange, 133, "invalid disk change")                                     \
  X(kPrintQueueFull, 134, "print queue full")                                           \
  X(kPrintFileDeleted, 135, "print file deleted")                                       \
  X(kFileExists, 136, "file exists")                                                    \
  X(kRenameFailed, 137, "rename failed")                                                \
  X(kRemoveFailed, 138, "remove failed")                                                \
  X(kEmptyPath, 141, "empty path")                                                      \
  X(kResourceNotOpen, 145, "resource file not open")                                    \
  X(kEndOfFile, 146, "end of file")                                                     \
  X(kRecordNotFound, 149, "resource record not found")                                  \
  X(kNotBinary, 151, "reader given a stream that is not binary")                        \
  X(kNoPackBuffers, 152, "compression buffers not allocated")                           \
  X(kPackBuffersAllocated, 153, "compression buffers already allocated")                \
  X(kPackFailed, 154, "compression failed")                                             \
  X(kUnpackFailed, 155, "decompression failed")                                         \
  X(kBadBlockTag, 156, "unknown compressed-block tag")                                  \
  X(kBadBlockCrc, 157, "compressed block fails its CRC-16 check")                       \
  X(kEndOfEnum, 202, "end of an enumeration")                                           \
  X(kCancelled, 25001, "the user cancelled a dialog or refused a question")

namespace zbs {
// One row of a layer's status table; the name is printed after the layer's
// prefix ("ztf::").
struct StatusEntry {
  zbsStatus number;
  const char* name;
  const char* text;
  const char* prefix = "";
};

// True when no two rows of the table share a number; each layer checks its
// table with it at compile time.
template <std::size_t N>
constexpr bool NumbersAreUnique(const StatusEntry (&table)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (table[i].number == table[j].number) return false;
  return true;
}

// The row of `status` in the table, or null.
template <std::size_t N>
constexpr const StatusEntry* FindStatus(const StatusEntry (&table)[N], zbsStatus status) {
  for (const StatusEntry& e : table)
    if (e.number == status) return &e;
  return nullptr;
}
}  // namespace zbs

// Defines, in a layer's namespace, one constant per row of the layer's
// X-macro status list and the table of its rows (kStatusTable), checked at
// compile time for two names of one number; `prefix` is the namespace as
// text ("ztf::"), printed before each name.
#define ZBS_STATUS_TABLE(LIST, prefix)                                             \
  LIST(ZBS_STATUS_TABLE_CONSTANT)                                                   \
  inline constexpr char kStatusPrefix[] = prefix;                                   \
  inline constexpr ::zbs::StatusEntry kStatusTable[] = {LIST(ZBS_STATUS_TABLE_ROW)}; \
  static_assert(::zbs::NumbersAreUnique(kStatusTable), "two status names for one number")
#define ZBS_STATUS_TABLE_CONSTANT(name, number, text) inline constexpr zbsStatus name = number;
#define ZBS_STATUS_TABLE_ROW(name, number, text) ::zbs::StatusEntry{number, #name, text, kStatusPrefix},

namespace zbs {
ZBS_STATUS_TABLE(ZBS_STATUS_LIST, "");

// "kNotFound (103): not found" for a shared code, "status 999" for another.
std::string StatusName(zbsStatus status);
// The same text for a row found by a layer's own lookup.
std::string DescribeStatus(const StatusEntry* entry, zbsStatus status);
// A layer's StatusName: its own row's text, else what the layer below it
// names the status.
template <std::size_t N>
std::string DescribeStatusOr(const StatusEntry (&table)[N], zbsStatus status, std::string (*below)(zbsStatus)) {
  if (const StatusEntry* own = FindStatus(table, status)) return DescribeStatus(own, status);
  return below(status);
}
}  // namespace zbs

// True when a status ends a loop normally rather than reporting a failure.
constexpr bool zbsIsEndStatus(zbsStatus s) { return s == zbs::kEndOfFile || s == zbs::kEndOfEnum; }
