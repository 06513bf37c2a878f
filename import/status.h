// Status codes set by the transfer of last year's return and the data
// import. A dialog the user cancelled answers the shared zbs::kCancelled.
#pragma once

#include "foundation/status.h"

// Lists the status codes of the transfer and import commands once, as rows of a name, a number and
// a text, so the three stay together. The macro makes nothing by itself: the table at the end
// takes it and expands the rows. They stand in no numeric order, so a new number has to be
// compared with the whole list. A line comment inside the list would swallow the rows after it,
// because the backslashes join the lines first.
#define ZIM_STATUS_LIST(X)                                             \
  X(kDeclined, 25150, "declined or nothing to do: never shown")        \
  X(kNoMatch, 10200, "the conversion-match search found nothing")     \
  X(kNoReturn, 1107, "no open return")                                \
  X(kNoConnection, 25412, "the finance program's bridge did not answer") \
  X(kProgramTooOld, 25421, "the finance program's file is too new for its bridge") \
  X(kNoDataFile, 25416, "the finance program has no current data file")                      \
  X(kMissingBook, 25409, "the data file of an earlier finance import is gone")               \
  X(kImportCancelled, 25411, "the user cancelled the finance import")                        \
  X(kEmptyFileName, 25414, "no data file was named for the finance import")                  \
  X(kOtherFileOpen, 25417, "the finance program holds another data file open")               \
  X(kConnectionLost, 25418, "the finance program closed or changed files during the import") \
  X(kSheetPageNotAdded, 25603, "a tab of the link sheet could not be made or added") \
  X(kBookDamaged, 25422, "the chosen book does not read whole (a cut file)")                 \
  X(kNotABook, 25423, "the chosen file is no GnuCash book")                                  \
  X(kBookBusy, 25424, "another process holds the chosen book locked")                        \
  X(kFormMismatch, 25419, "the business book's tax form is not the return's")              \
  X(kReportLines, 10250, "the printer gives a report line no height or a page no room for rows")

namespace zim {
// The list is handed over by its bare name; its rows expand only once it is given an X.
ZBS_STATUS_TABLE(ZIM_STATUS_LIST, "zim::");
}  // namespace zim
