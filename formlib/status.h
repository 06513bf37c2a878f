// Status codes set by the form library and its data blocks.
#pragma once

#include "foundation/status.h"

namespace zfd {
inline constexpr zbsStatus kTextTooLong = 116;     // a text does not fit the caller's buffer
inline constexpr zbsStatus kNotFound = 200;        // key or text number not found
inline constexpr zbsStatus kNoKeyedData = 201;     // a keyed-offset block without data
inline constexpr zbsStatus kNoBlock = 202;         // the block does not exist in any source
inline constexpr zbsStatus kNoData = 203;          // a block was fetched but has no data
inline constexpr zbsStatus kZeroNumber = 208;      // a definition record gives number 0
inline constexpr zbsStatus kFieldNotFound = 213;   // no such field in a form definition
inline constexpr zbsStatus kNothingLoaded = 214;   // no form set loaded, or a folder not found
inline constexpr zbsStatus kBadVersion = 215;      // a version text or layout version is wrong
inline constexpr zbsStatus kNoFolders = 216;       // the library was given no folders
inline constexpr zbsStatus kNotLinkedKind = 221;   // master set asked of a set that has none
inline constexpr zbsStatus kNotMasterKind = 222;   // linked set asked of a set that refers to a master
inline constexpr zbsStatus kNoLinkText = 223;      // the set's block 1400 cannot be read
inline constexpr zbsStatus kNoLinkedSet = 224;     // the linked set is not in the library
inline constexpr zbsStatus kNoMasterSet = 225;     // the master set is not in the library
inline constexpr zbsStatus kFormNotFound = 501;    // no such form in the form set
inline constexpr zbsStatus kUnknownItemKind = 803; // a field kind without an item kind name
inline constexpr zbsStatus kRoutineNotFound = 1101; // a code index does not list the routine's name
inline constexpr zbsStatus kDataTooOld = 1109;     // the block's data is older than this program reads
inline constexpr zbsStatus kProgramTooOld = 1110;  // this program is older than the block's data needs
inline constexpr zbsStatus kCalcVersion = 10004;  // the form's calculation data is of a version this program does not use
inline constexpr zbsStatus kNoTextSet = 11312;    // the keys select no text-pair set
}  // namespace zfd
