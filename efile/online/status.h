// Status codes of the online session and the Internet client: the client
// library's statuses that the program names (each has its message), and the
// session's own. Numbers of lower layers that carry a meaning here are
// named below the table.
#pragma once

#include <string>

#include "foundation/status.h"
#include "printing/jobs/status.h"

// One row per status: constant, number and message text. The client library's numbers are compared
// with what it answers, so such a row must keep its number: 2030 is kNoNetwork whether the opening
// call or a finished transfer brings it. kMissingEntry is also answered by the program's own
// bindings when an entry is not found. The rows are not in numeric order (10250 follows 26001), so
// nothing may rely on sorting. A row here gives no message box text: that needs a row in
// InternetClientMessageId too, and kUntrusted, for one, has none there.
#define ZON_STATUS_LIST(X)                                                                                      \
  X(kBadUrl, 1513, "the address is no https address")                                                          \
  X(kTimedOut, 1517, "nothing moved for too long, or the transfer's time ran out")                            \
  X(kServerRefused, 1518, "the server refused the request")                                                   \
  X(kConnectionLost, 1524, "the connection to the server broke")                                              \
  X(kUntrusted, 1530, "the server's certificate is not trusted or names another host")                        \
  X(kHostNotReached, 1620, "the server cannot be reached")                                                    \
  X(kNoSockets, 2003, "the network library cannot be loaded")                                                 \
  X(kNoNetwork, 2030, "no network connection for a direct connection")                                        \
  X(kNoDialer, 2050, "no dial-up connection is open")                                                         \
  X(kUserCancelled, 2200, "the user cancelled the transfer")                                                  \
  X(kNoBrowserSet, 2500, "no browser is set up")                                                              \
  X(kSetupLeft, 3002, "the user left the Internet setup")                                                     \
  X(kNoOnlineService, 3008, "no online service is signed up")                                                 \
  X(kServerBusy, 11013, "the server cannot complete the request now")                                         \
  X(kInternetError, 25803, "an Internet error")                                                               \
  X(kNotReady, 26000, "the Internet setup is not done or no browser is set")                                  \
  X(kNoConnection, 26001, "the Internet client opened no connection")                                        \
  X(kUpdateFailed, 10250, "an update file, folder, name or version cannot be used")                          \
  X(kNoSuchUpdate, 11304, "the catalog holds no update of that name")                                       \
  X(kNoBrowser, 1, "the client's answer: no browser")                                                         \
  X(kMissingEntry, 6, "the network library or one of its entry points is missing")                          \
  X(kDataTooLong, 5, "data too long for one request")                                                        \
  X(kNoConfiguration, 112, "the client's configuration cannot be found")

namespace zon {
// Expands the rows into the zon:: constants and into kStatusTable, which StatusName searches.
ZBS_STATUS_TABLE(ZON_STATUS_LIST, "zon::");

// The shared client cannot be made.
inline constexpr zbsStatus kNoMemory = zbs::kNoMemory;

// This layer's table is asked first and zfl::jobs::StatusName only for a number without a row, so
// a number known to both layers gets its meaning from here: 6 is the missing library entry.
std::string StatusName(zbsStatus status);
}  // namespace zon
