// Status codes set by the form library and its data blocks.
#pragma once

#include <string>

#include "foundation/status.h"

// A status number means one thing within this table. Some rows share a
// number with a code of the foundation (zbs::) that means something else or
// something narrower; the Parts give them the same value, so the number stays
// and the name says which meaning a caller compares with:
//   2 kHeapFull (zbs::kCapacity), 3 kNoHeapSlot (zbs::kNoMemory),
//   4 kHeapNotRegistered (zbs::kNotSupported), 5 kHeapIndexTaken
//   (zbs::kRange), 6 kBadDateKind (zbs::kBadArgument), 118 kHeapLockFailed
//   (zbs::kNullItem), 202 kNoBlock (zbs::kEndOfEnum).
// kNoBlock is the end of an enumeration on purpose: a walk over block numbers
// stops at the first block that no source holds. Code that fetches a block
// compares with zfd::kNoBlock, code that enumerates with zbs::kEndOfEnum.
// Names that repeat a number of this table (ZFD_STATUS_SAME) are the one
// meaning under the name its callers use.
#define ZFD_STATUS_LIST(X)                                                                                 \
  X(kBadDate, 1, "no date form, or a date that does not parse")                                           \
  X(kHeapFull, 2, "no heap slot left, or the heap table is full")                                          \
  X(kNoHeapSlot, 3, "the heap gave no slot: no block can hold the text, or no memory")                     \
  X(kHeapNotRegistered, 4, "a heap index given to a store is not registered")                              \
  X(kHeapIndexTaken, 5, "a heap index is already registered")                                              \
  X(kBadDateKind, 6, "a date type or kind without a format")                                               \
  X(kValueTooLarge, 9, "beyond the type's digits or limit")                                                \
  X(kTextTooLong, 116, "a text does not fit the caller's buffer")                                          \
  X(kHeapLockFailed, 118, "a copy's target heap could not be locked")                                      \
  X(kNotLocked, 160, "unlocking a buffer that is not locked")                                              \
  X(kLocked, 161, "resizing or freeing a locked buffer")                                                   \
  X(kNotFound, 200, "key or text number not found")                                                        \
  X(kNoKeyedData, 201, "a keyed-offset block without data")                                                \
  X(kNoBlock, 202, "the block does not exist in any source (also zbs::kEndOfEnum)")                        \
  X(kNoData, 203, "a block was fetched but has no data")                                                   \
  X(kZeroNumber, 208, "a definition record gives number 0")                                                \
  X(kFieldNotFound, 213, "no such field in a form definition")                                             \
  X(kNothingLoaded, 214, "no form set loaded, or a folder not found")                                      \
  X(kBadVersion, 215, "a version text or layout version is wrong")                                         \
  X(kNoFolders, 216, "the library was given no folders")                                                   \
  X(kTooManySources, 217, "more sources after one cache record than fit")                                  \
  X(kNotLinkedKind, 221, "master set asked of a set that has none")                                        \
  X(kNotMasterKind, 222, "linked set asked of a set that refers to a master")                              \
  X(kNoLinkText, 223, "the set's block 1400 cannot be read")                                               \
  X(kNoLinkedSet, 224, "the linked set is not in the library")                                             \
  X(kNoMasterSet, 225, "the master set is not in the library")                                             \
  X(kNoLinkForm, 226, "a linked form or link names no form")                                               \
  X(kFormNotFound, 501, "no such form in the form set")                                                    \
  X(kBadNumberText, 510, "outside the number syntax")                                                      \
  X(kHeapBadLayout, 511, "a saved heap of an unknown layout version")                                      \
  X(kUnknownHeap, 519, "a heap named by a payload is not registered")                                      \
  X(kNoDateForm, 526, "a date stored into a type without a date form")                                     \
  X(kUnknownItemKind, 803, "a field kind without an item kind name")                                       \
  X(kRoutineNotFound, 1101, "a code index does not list the routine's name")                               \
  X(kDataTooOld, 1109, "the block's data is older than this program reads")                                \
  X(kProgramTooOld, 1110, "this program is older than the block's data needs")                             \
  X(kNoSubBlock, 1112, "no such part block, or none obtained to release")                                  \
  X(kCalcVersion, 10004, "the form's calculation data is of a version this program does not use")          \
  X(kBadFormFileName, 10235, "not a form-file name")                                                       \
  X(kNoDevice, 10250, "no device context attached, or no open object")                                     \
  X(kTextFitted, 10253, "drawn; the text had to be fitted (the line was justified)")                       \
  X(kTextTooWide, 10254, "drawn; the text is wider than its box")                                          \
  X(kBadLayout, 10255, "a layout block of another layout version or kind")                                 \
  X(kNoImportItem, 10350, "no import item with the code and byte")                                         \
  X(kNoTextSet, 11312, "the keys select no text-pair set")

// Second names of rows above (name, row it repeats).
#define ZFD_STATUS_SAME(X) X(kHeapNoRoom, kNoHeapSlot)

namespace zfd {
ZBS_STATUS_TABLE(ZFD_STATUS_LIST, "zfd::");
#define ZFD_STATUS_ALIAS(name, row) inline constexpr zbsStatus name = row;
ZFD_STATUS_SAME(ZFD_STATUS_ALIAS)
#undef ZFD_STATUS_ALIAS
static_assert(kNoBlock == zbs::kEndOfEnum, "a missing block ends a walk over blocks");

// The form library's name of a status, else the shared name.
std::string StatusName(zbsStatus status);
}  // namespace zfd
