// Status codes set by the calculation engine.
#pragma once

#include <string>

#include "returnmodel/base/status.h"

// A number means one thing within this table. Where the engine means what a
// lower layer already names, it uses that name and adds no row: 9
// zfd::kValueTooLarge, 118 zbs::kNullItem (a dependency pair names no item),
// 120 zbs::kCorrupt (a compiled term that does not parse), 523
// ztf::kBadObjectTag (a stored object of another version), 536-541 the field
// checks of ztf, 1011 ztf::kAlertTookIt.
// Some rows share a number with a lower code that means something else; the
// number stays and the name says which meaning a caller compares with:
//   3 kNoTermBody (zbs::kNoMemory), 4 kNullFrame (zbs::kNotSupported,
//   ztf::kUnsupportedRequest), 6 kNoCurrentForm (zbs::kBadArgument), 532
//   kCopyExpansionTooDeep (ztf::kReferenceRefused), 803 kUnkeyedForm
//   (zfd::kUnknownItemKind).
#define ZCALC_STATUS_LIST(X)                                                                                \
  X(kNoTermBody, 3, "a term or record whose kind has no body or record class, or no memory for it")        \
  X(kNullFrame, 4, "a null node at the list's end, a null walk frame, no item data, or a missing part")    \
  X(kNoCurrentForm, 6, "a built-in needs a form and none is calculated")                                    \
  X(kFatalInstruction, 121, "an instruction failed so that the formula run stops")                          \
  X(kCopyExpansionTooDeep, 532, "copy expansion deeper than 50 levels")                                     \
  X(kUnkeyedForm, 803, "a form without a name key in a dependency test")                                    \
  X(kKindZero, 804, "a dependency test met a form of kind 0")                                               \
  X(kWalkUnderflow, 809, "a dependency walk went back past its first frame")                                \
  X(kValueRefused, 812, "a value the value library refuses for its type")                                   \
  X(kValueOverflow, 813, "a value beyond the largest magnitude of its type")                                \
  X(kNoBuiltin, 814, "an opcode without a built-in")                                                        \
  X(kProductModuleNotFound, 1001, "the product resource module was not found")                              \
  X(kProductStringMissing, 1002, "a required product-module string is missing")                             \
  X(kProgramIniMissing, 1004, "warning: the program INI is missing and the configuration runs on defaults") \
  X(kConfigWarning, 1008, "warning given by the configuration check")                                       \
  X(kFolderMissing, 1010, "a listed form folder does not exist")                                            \
  X(kProductModuleNotOpened, 1012, "the product resource module could not be opened")                       \
  X(kArgumentMissing, 1102, "a parameter without argument, or an argument with fewer slots")                \
  X(kArgumentLeftOver, 1103, "an argument with more slots, or one beyond the parameters")                   \
  X(kBlockNameNotFound, 1105, "no code block of the name a routine call gives")                              \
  X(kEvalTooDeep, 1114, "condition evaluation nested too deeply")                                           \
  X(kNoEvalService, 1190, "no evaluation service for a condition")                                          \
  X(kStopped, 10003, "calculation stopped on request; the work resumes")                                    \
  X(kNoCachedEntry, 11350, "no cached entry for a form set or definition")                                  \
  X(kGraphMismatch, 11390, "a saved calculation graph does not fit the form's calculation data") \
  X(kNoAlternatives, 998, "the form's definition has no alternative definitions")               \
  X(kNotPrinted, 10262, "a forms print request that no form-list printer ran")                               \
  X(kFormulaBeyondBounds, 10263, "a library formula ran or held more than any formula may: the library is faulty")

namespace zcalc {
ZBS_STATUS_TABLE(ZCALC_STATUS_LIST, "zcalc::");

// The engine's name of a status, else the return model's, the form
// library's or the shared name.
std::string StatusName(zbsStatus status);
}  // namespace zcalc
