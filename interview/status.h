// Status codes set by the interview engine.
#pragma once

#include <string>

#include "calc/status.h"

// A number means one thing within this table. Where the interview means what
// a lower layer already names, it uses that name and adds no row: 523
// ztf::kBadObjectTag (a state list whose header or version is not ours).
// Some rows share a number with a lower code that means something else; the
// number stays and the name says which meaning a caller compares with:
//   213 kNoGroupHead (zfd::kFieldNotFound), 530 kNoFormsInLibrary
//   (ztf::kNoFormSet), 10250 kOutlineNoDefinition (ztf::kNotScrolled),
//   1101 kNothingToAsk (zfd::kRoutineNotFound), 542 kTableWithoutKey
//   (ztf::kWrongKind), 4 kOutlineMissingForm (zbs::kNotSupported), 526
//   kFieldWithoutInput (ztf::kNotReference).
#define ZIN_STATUS_LIST(X)                                                                           \
  X(kNoGroupHead, 213, "no field of kind byte 1 or 2 precedes a grouped field")                      \
  X(kNoFormsInLibrary, 530, "the form library holds no form-set definition to search")               \
  X(kFieldWithoutInput, 526, "a review page's field is of a kind that takes no input")               \
  X(kOutlineUnknownFormat, 548, "a form-order block or entry format this program does not know")     \
  X(kNoSavedState, 1106, "nothing to save, or a saved state (a tree's, an answer's) no longer restorable") \
  X(kBadEntryTag, 1108, "a saved state entry with an unknown tag")                                   \
  X(kNoItemSets, 1104, "an item-set list without item sets")                                         \
  X(kNothingToAsk, 1101, "a topic or block without compiled interview, or nothing to ask")          \
  X(kOutlineMalformed, 10235, "a malformed form-order block: tags, form set, entry or end tag wrong") \
  X(kOutlineNoDefinition, 10250, "a form-order block without its form-set definition, or one filled already") \
  X(kOutlineMissingForm, 4, "a form or definition the form order needs is missing, or no block was built") \
  X(kTableWithoutKey, 542, "a row deleted from a table group whose rows are form copies")            \
  X(kWrongItemRecord, 1150, "an item entry that does not fit its item: wrong type or binding term")   \
  X(kNoItemOwner, 1151, "an unbound interview item without an owner to keep its answer")             \
  X(kNoTopicGroupMaker, 1152, "a topic check-box entry read before the program installed its maker") \
  X(kNoItemEvaluator, 1160, "a screen names the topic to delete without the interview's item evaluator") \
  X(kNoScreenTree, 1161, "a screen deletes topic data without an interview tree to delete it from") \
  X(kNoItemGroup, 1162, "interview pages to show without an item group to show them in") \
  X(kNoFilingStatus, 11672, "the return keeps no electronic-filing status (no filing reply was stored)") \
  X(kNoFilingEntry, 11673, "the return's electronic-filing status holds nothing under that name") \
  X(kNoEntityServices, 1175, "the active return, its filing replies or the user asked for without the services")

namespace zin {
ZBS_STATUS_TABLE(ZIN_STATUS_LIST, "zin::");

// The interview's name of a status, else the engine's or a lower layer's.
std::string StatusName(zbsStatus status);
}  // namespace zin

// The entity services' names (ztr::), which the interview screens share.
namespace ztr {
// No document (and no active one): nothing open to work on. The number is
// the one the interview gives a form-order block without its definition.
inline constexpr zbsStatus kNoDocument = 10250;
// No services installed: the active document, the filing replies, the
// message boxes and the main window cannot be reached.
inline constexpr zbsStatus kNoEntityServices = zin::kNoEntityServices;
// The answers of FindEFileReply that mean no stored state.
inline constexpr zbsStatus kNoFilingStatus = zin::kNoFilingStatus;
inline constexpr zbsStatus kNoFilingEntry = zin::kNoFilingEntry;
}  // namespace ztr
