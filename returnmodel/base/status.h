// Status codes set by the return data model and its persistence.
#pragma once

#include <string>

#include "formlib/status.h"

// A number means one thing within this table. Where the return model means
// what a lower layer already names, it uses that name and adds no row:
//   3 zfd::kHeapNoRoom (the value pages are full), 10 zbs::kTruncated (a
//   number text too long for the editor), 118 zbs::kNullItem (no form where
//   one is required) and zfd::kHeapLockFailed (a value page cannot be
//   locked), 200 zfd::kNotFound, 202 zfd::kNoBlock, 213 zfd::kFieldNotFound
//   (also a table record that is missing), 501 zfd::kFormNotFound (also a
//   form without a definition), 1109 zfd::kDataTooOld, 1110
//   zfd::kProgramTooOld.
// Some rows share a number with a lower code that means something else; the
// number stays (stored files and callers compare with it) and the name says
// which meaning a caller compares with:
//   1 kNoDataObjectOwner (zbs::kBadDate), 4 kUnsupportedRequest
//   (zbs::kNotSupported), 510 kBadRecordTag (zfd::kBadNumberText), 511
//   kBadDataVersion (zfd::kHeapBadLayout), 526 kNotReference
//   (zfd::kNoDateForm), 10250 kNotScrolled (zfd::kNoDevice), 11312
//   kNothingFound (zfd::kNoTextSet).
#define ZTF_STATUS_LIST(X)                                                                                 \
  X(kNoDataObjectOwner, 1, "an action of a data object that belongs to no store")                          \
  X(kUnsupportedRequest, 4, "a request this object does not serve: not a delete key, or no form library")  \
  X(kNeverWritten, 147, "rewriting a seek table that was never written")                                   \
  X(kNothingActive, 500, "no active form, or no current field set")                                        \
  X(kFormSkipped, 503, "a stored form was left out; its form set still counts as loaded")                  \
  X(kFormNotLocked, 505, "walking the entries of a form that is not locked")                               \
  X(kBadSection, 507, "a stored header or section with a wrong mark, count or end")                        \
  X(kBadRecordTag, 510, "a stored table or entry with a wrong tag, or a count or length beyond its limit") \
  X(kBadDataVersion, 511, "not a return file, or data of a version this program no longer reads")          \
  X(kBadSignature, 512, "a wrong signature, or an unknown record tag")                                     \
  X(kTooManyFieldNames, 517, "a stored field-name count above the maximum")                                \
  X(kNoFormSetDefinition, 520, "no form-set definition of that name in the library")                       \
  X(kNoTextRecord, 521, "a field's edit text has no text record in the library")                           \
  X(kUnknownClass, 522, "no class record with the name")                                                   \
  X(kBadObjectTag, 523, "an object section or record with an unknown class tag or version")                \
  X(kNotFormClass, 524, "the class does not attach to a form")                                             \
  X(kNotFieldClass, 525, "the class does not attach to a field")                                           \
  X(kNotReference, 526, "the field is not a form reference")                                               \
  X(kNoParentForm, 527, "a child form whose parent cannot be found")                                       \
  X(kNoNameKey, 528, "a form record without its name key")                                                 \
  X(kNotFormSetClass, 529, "the class does not attach to a form set")                                      \
  X(kNoFormSet, 530, "no form set, or a link names a form set that is missing")                            \
  X(kBadReferenceText, 531, "a malformed path or field reference text")                                    \
  X(kReferenceRefused, 532, "a reference to a component or field the definitions do not allow")            \
  X(kCopyLimit, 534, "above the maximum copies, or no free row")                                           \
  X(kLongerThanField, 536, "a text longer than the field's maximum length")                                \
  X(kBelowMinimum, 537, "below the field's minimum")                                                       \
  X(kAboveMaximum, 538, "above the field's maximum")                                                       \
  X(kRenameUnknown, 539, "renaming a form set that is not in the return")                                  \
  X(kEstimateOverride, 540, "the value is an estimate that overrides a calculation")                       \
  X(kEstimate, 541, "the value is an estimate")                                                            \
  X(kWrongKind, 542, "a stored form of another kind than its definition")                                  \
  X(kNotAttached, 543, "the return file is not attached to a return")                                      \
  X(kAlreadyAttached, 544, "the return file is already attached to a return")                              \
  X(kNotReturnClass, 545, "the class does not attach to a return")                                         \
  X(kNotAllowedValue, 546, "not among the field's allowed values")                                         \
  X(kNewerDataVersion, 548, "written by a newer program")                                                  \
  X(kKindNotAtLevel, 549, "a hub of this level cannot take the event kind")                                \
  X(kNoSharedDataFile, 557, "the shared data file cannot be opened")                                       \
  X(kCopiesMadeBlank, 559, "stored copies after a gap in the copy numbers: the missing copies were made blank")       \
  X(kValueDropped, 560, "a stored value whose field the library no longer has (or has with fewer rows) was left out") \
  X(kTextCut, 561, "a stored text held a zero byte (a damaged file): it was kept up to that byte")                   \
  X(kOtherOrderKept, 558, "a kept form of a file in the other byte order cannot be saved in this order")    \
  X(kNotListening, 571, "the listener is not attached for the event kind")                                 \
  X(kBeyondDefinition, 805, "a row letter or field number beyond what the definition holds")               \
  X(kNoProductStrings, 1001, "no product resource module is open to give its texts")                      \
  X(kAlertTookIt, 1011, "the application's error alert took the diagnostic; counts as success")            \
  X(kNotScrolled, 10250, "nothing open: not the scrolled field or active table, or no form or table object") \
  X(kNoPlace, 10256, "no place for the field")                                                             \
  X(kTooManyLines, 10257, "a text of more than 19 lines")                                                  \
  X(kNothingHit, 10258, "nothing at the point")                                                            \
  X(kNoRowPlace, 10259, "field 0, or no place holds the row")                                              \
  X(kNoSpace, 10260, "no rows, or the section takes no space")                                             \
  X(kNoSuchVariable, 11301, "a variable named by a reference is not in the value list")                    \
  X(kNoValueList, 11302, "a reference names a variable but no value list was given")                       \
  X(kNoPath, 11303, "a reference item without a path")                                                     \
  X(kNoLineObject, 11304, "a line of a line-table item has no line object")                                \
  X(kIndexKindUnknown, 11310, "a dependency-index kind other than 0, 1 and 3")                           \
  X(kNothingFound, 11312, "the index has nothing for the name or key")                                     \
  X(kNoDataObjects, 11314, "a rebuilt index without data objects")                                         \
  X(kNotAnObjectList, 11315, "a text stream that does not hold an object list")                            \
  X(kNameBlobFull, 11316, "the name index holds its most name bytes")                                     \
  X(kOutlineTooDeep, 11354, "a form outline deeper than 25 levels")                                        \
  X(kChainMismatch, 11357, "the chains of a form group do not line up")                                    \
  X(kNoDetailsAllowed, 11359, "the field may not get supporting details")                                  \
  X(kNoReferencedForm, 11360, "a reference field whose link names no form")                                \
  X(kNotReferenceable, 11361, "the referenced form cannot be referred to")                                 \
  X(kNoScriptContext, 11380, "no script context to evaluate a condition")                                  \
  X(kNoInputHandler, 11420, "the field's type has no text input")                                         \
  X(kTableNotSortable, 11421, "the table has no sort column") \
  X(kRowHasCalculatedData, 11422, "a table row holds calculated data, which cannot be deleted") \
  X(kImportCopyLimit, 10301, "an import would go beyond a form's copy limit, or its definition is missing") \
  X(kImportValueCount, 10351, "an import source record with another number of values than the item needs") \
  X(kImportNoDateRange, 10352, "no date range of the import item holds the record's date") \
  X(kImportLinkRefused, 10353, "the import code's link list refused a value")

namespace ztf {
ZBS_STATUS_TABLE(ZTF_STATUS_LIST, "ztf::");

// The return model's name of a status, else the form library's or the shared
// name.
std::string StatusName(zbsStatus status);

// True when a form-set load that ended with `status` still counts as loaded
// (the form set stays in the return): a form missing from the library, left
// out, stored with an unknown class tag, or stored as another kind than its
// definition is dropped (kept as stored where it can be) and the rest of the
// set stays; copies missing before a stored copy are made blank; a text
// damaged by a zero byte is kept up to it.
constexpr bool IsFormSetLoaded(zbsStatus status) {
  return status == zbs::kOk || status == zfd::kFormNotFound || status == kFormSkipped || status == kBadObjectTag ||
         status == kWrongKind || status == kCopiesMadeBlank || status == kValueDropped || status == kTextCut;
}
}  // namespace ztf
