// Format versions of compiled data blocks.
//
// A block that carries versioned data begins with a pair header: its own
// version and the oldest program version that can still read it, both 32-bit
// big-endian, then the payload at byte 8. A program version is compared as a
// whole unsigned number; its bytes are major, minor and patch nibbles, a stage
// byte (0x80) and a revision.
#pragma once

#include <cstdint>

#include "foundation/status.h"

namespace zfdVersion {
// The program's version of each kind of pair-header block. The program reads
// exactly its own version and older versions down to the same value, so the
// current and oldest-readable values are equal.
inline constexpr std::uint32_t kReviewCode = 0x02008000;        // "Diagnostic Review Code"
inline constexpr std::uint32_t kCodeBlockIndex = 0x01008000;    // "Diagnostic Code Block Index"
inline constexpr std::uint32_t kProcedureCode = 0x02308001;     // "Diagnostic Procedure/Routine Code"
inline constexpr std::uint32_t kReviewInfo = 0x01408000;        // "Diagnostic Review Info"
inline constexpr const char* kReviewCodeName = "Diagnostic Review Code";
inline constexpr const char* kCodeBlockIndexName = "Diagnostic Code Block Index";
inline constexpr const char* kProcedureCodeName = "Diagnostic Procedure/Routine Code";
inline constexpr const char* kReviewInfoName = "Diagnostic Review Info";

// Single-version headers.
inline constexpr std::uint32_t kItemSet = 0x1000A;  // interview item sets: 32-bit little-endian at byte 0
inline constexpr std::uint16_t kStampedContainer = 2;  // container block 8001: a 16-bit word

inline constexpr std::uint32_t kPairHeaderSize = 8;
}  // namespace zfdVersion

// 0 when a block of blockVersion may be read, 1109 when it is older than the
// program still reads, zfd::kProgramTooOld when it needs a newer program. The program's
// oldest-readable value matters only for older blocks and the block's
// oldest-reader value only for newer ones.
ZBS_NODISCARD zbsStatus CheckBlockVersion(std::uint32_t programVersion, std::uint32_t programOldestReadable,
                            std::uint32_t blockVersion, std::uint32_t blockOldestReader);
// The check every pair-header Open makes, naming the block kind; the answer
// is exactly CheckBlockVersion's.
ZBS_NODISCARD zbsStatus CheckNamedBlockVersion(std::uint32_t programVersion, std::uint32_t programOldestReadable,
                                 std::uint32_t blockVersion, std::uint32_t blockOldestReader, const char* name);
// A single version that must match exactly: 0, 1109 below, 1110 above.
ZBS_NODISCARD zbsStatus CheckExactVersion(std::uint32_t required, std::uint32_t found);
