// Status codes of the import engine (zie) and of the conversion engine (zcv).
// The import engine's: the link applier's placement errors
// and the TXF reader's record checks. Shared codes (zbs::kCorrupt 120 for a
// byte a TXF file may not hold, zbs::kFileNotFound 117, zbs::kEndOfFile 146)
// and the import pass's own (ztf::kImportValueCount and the like) are used
// as they are.
#pragma once

#include "foundation/status.h"

// Each list row holds a code's name, its number and its text, and ZBS_STATUS_TABLE takes the whole
// list once, inside the namespace that the codes belong to. Keeping the three parts in one row
// means that a code is added or changed in one place. Numbers within each list, and between the
// two lists, are all different. Every row but a list's last ends in a backslash; since lines are
// joined before comments are removed, a // comment inside a list would swallow all the rows after
// it.
#define ZIE_STATUS_LIST(X)                                                                    \
  X(kNoDetailRow, 10350, "an imported value finds no free line in the supporting details, or is out of range") \
  X(kUnknownReference, 10354, "a reference number the form set has no import item for")               \
  X(kPaymentNotOfYear, 10355, "an estimated tax payment made for another year than the return's")     \
  X(kTxfStrayLine, 10356, "a line of a TXF file that is none of a record's")                           \
  X(kOtherNameOfCopy, 10357, "a record names another payer than the copy its amount is added to")     \
  X(kTxfAmountDecimals, 10358, "a TXF amount with more decimals than the import adds up exactly")      \
  X(kTxfNoRecords, 10400, "a TXF file ends within or right after its header")                \
  X(kTxfNoHeader, 10401, "a TXF file without the line naming the program that wrote it")     \
  X(kTxfNoNumber, 10402, "a TXF record without its reference number")                        \
  X(kTxfNoValue, 10403, "a TXF record without a value")                                      \
  X(kTxfSignedGain, 10404, "a TXF sale whose cost or proceeds carry a minus sign")           \
  X(kTxfSecondHeader, 10405, "a second header within a TXF file")                            \
  X(kTxfNotImported406, 10406, "TXF reference numbers 395, 398 and 399 are not imported")    \
  X(kTxfNotImported407, 10407, "TXF reference number 417 is not imported")                   \
  X(kTxfNotImported408, 10408, "TXF reference numbers 419 to 424 are not imported")          \
  X(kTxfNotImported409, 10409, "TXF reference numbers 430, 433 and 436 are not imported")    \
  X(kTxfNotImported410, 10410, "TXF reference numbers 438 to 440 are not imported")          \
  X(kTxfNotImported411, 10411, "TXF reference numbers 499 and 500 are not imported")         \
  X(kTxfNotImported412, 10412, "TXF reference number 404 is not imported")                   \
  X(kTxfNotImported413, 10413, "TXF reference number 405 is not imported")                   \
  X(kTxfNotImported414, 10414, "TXF reference number 408 is not imported")                   \
  X(kTxfNotImported415, 10415, "TXF reference number 409 is not imported")                   \
  X(kTxfNotImported416, 10416, "TXF reference number 410 is not imported")                   \
  X(kTxfNotImported417, 10417, "TXF reference number 411 is not imported")                   \
  X(kNoEnclosingForm, 506, "supporting details without an enclosing form that is not one")    \
  X(kTextMissing, 1002, "a text of the product resource module is missing")                  \
  X(kNothingLinked, 25413, "no item of the finance program is linked to a tax line")

namespace zie {
// The prefix string repeats the name of the enclosing namespace, so the two have to be changed
// together.
ZBS_STATUS_TABLE(ZIE_STATUS_LIST, "zie::");
}  // namespace zie

// These codes come from different depths of a conversion. The machine's row search returns
// kRowNotInTable when the field's table has no rows, zcvConverter::Convert returns kConversionBusy
// when another run is under way, and zcvConversion::Run puts kConversionCancelled in place of
// zcalc::kStopped.
#define ZCV_STATUS_LIST(X)                                                                   \
  X(kNotOpen, 505, "the names of a source form are asked while its name entry is closed") \
  X(kRowNotInTable, 10100, "the first free row of a field outside any table")                  \
  X(kConversionCancelled, 10108, "a conversion was stopped by its progress callback")         \
  X(kConversionBusy, 10109, "a conversion is asked for while another runs")

namespace zcv {
// This is a table of its own because the conversion codes live in zcv; a row moved between the two
// lists changes the qualified name that callers use.
ZBS_STATUS_TABLE(ZCV_STATUS_LIST, "zcv::");
}  // namespace zcv
