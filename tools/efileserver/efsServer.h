// efsServer: the project's filing server, over HTTPS on 127.0.0.1.
//
// It answers the program's filing exchanges the way the filing service
// does: validation and submission requests (request files, read with
// efsRequestReader), the status query that answers a taxpayer's
// acknowledgement file, the two volume checks, and a small page of special
// offers. The program `calvarin-efileserver` runs one; tests start one
// in-process on a free port and trust its certificate authority.
//
// TLS: at start the server makes, in memory, a certificate authority and a
// leaf for 127.0.0.1 and localhost signed by it (plus the two leaves of the
// certificate faults). The authority's certificate is given as DER and PEM,
// and written to ca.der and ca.pem in the state folder when one is named.
//
// Routes (any path prefix before the script name):
//   POST .../efvalidate98.cgi   a validation-check reply: silent codes for a
//                               good request, codes with texts for problems
//   POST .../efsubmit98.cgi     records the return by SSN and form set; a
//                               submit-tax reply with silent codes
//   GET  .../efack.cgi?ssn=NNNNNNNNN&caller=N
//                               the acknowledgement file of that SSN, by the
//                               outcome set (and a CSM record when set)
//   GET  /etx.ctl?val, ?ack     the volume replies (a message when closed)
//   GET  /adsv/CVAdSrv.asp      the special offers page (HTML)
//   POST .../datadld3x.cgi      (with options.offersDir) the update server:
//                               a data-download reply over the offers kept
//                               in that folder (efsUpdates.h)
//   GET  any path given to AddFile: those bytes
//   POST /echo, /sink           (test routes, options.testRoutes only) the
//                               body back, or "SIZE SHA256HEX\n"
// Anything else answers 404; a body above the size cap answers 413.
//
// The log (options.log) gets one line per answered request: method, path
// without its query, status, bytes received and bytes sent. Queries and
// bodies never reach it; the record of requests (GetRequests) is kept in
// memory only, for tests.
//
// The test switches may be changed while the server runs, from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"

// The routes a fault can be set on.
enum class efsRoute : std::uint8_t {
  kValidate,  // efvalidate98.cgi
  kSubmit,    // efsubmit98.cgi
  kAck,       // efack.cgi
  kVolume,    // etx.ctl
  kOffers,    // the offers page
  kFile,      // the paths given to AddFile
  kEcho,      // the test routes /echo and /sink
  kUpdates,   // datadld3x.cgi
};
inline constexpr std::size_t kEfsRouteCount = 8;

enum class efsFault : std::uint8_t {
  kNone,
  kServerError,        // answers 500 (after reading the whole request)
  kStall,              // holds the request, reading done and nothing sent,
                       // until ReleaseStalls (or Stop); then answers as usual
  kCutReply,           // sends the reply's status line and headers, then
                       // closes the connection before any byte of the body
  kCloseDuringUpload,  // closes the connection once the first part of the
                       // body is read (at once for a request without body)
  kCloseAfterUpload,   // reads the whole body, then closes without an answer
  kUnframedReply,      // sends the whole reply with neither a length nor
                       // chunks, and closes: the body ends with the connection
  kTrickle,            // sends the reply's head, then its body a byte every
                       // quarter second
};

// The certificate the server shows; the TLS faults.
enum class efsCertificate : std::uint8_t {
  kGood,       // leaf for 127.0.0.1 and localhost, signed by the run's CA
  kOtherHost,  // leaf for another host (other.invalid), signed by the run's CA
  kOtherCa,    // leaf for 127.0.0.1 and localhost from a CA nobody trusts
};

// What efack.cgi answers for an SSN with a recorded submission.
enum class efsOutcome : std::uint8_t {
  kAccept,   // a return-status record per form set, reply code type 1
  kReject,   // the same with reply code type 6 and two reject records
  kPending,  // an empty file, "[0]"
  kStop,     // reply code type 7: the service asks not to ask again
};

struct efsOptions {
  // 0: any free port (GetPort tells which).
  std::uint16_t port = 0;
  // Where ca.der and ca.pem are written; empty: nowhere.
  std::string stateDir;
  efsOutcome outcome = efsOutcome::kAccept;
  // The volume checks answer that the service is closed.
  bool closed = false;
  // Requests with a larger body are refused (413); raise it for larger
  // uploads to the test routes.
  std::uint64_t maxRequestBytes = 16u << 20;
  // The folder of update offers ("<name>.ver" beside "<name>.rtp") that
  // datadld3x.cgi serves; empty: no update route.
  std::string offersDir;
  // Serves /echo and /sink (uploads of any bytes, for tests and benchmarks).
  bool testRoutes = false;
  // A connection that sends nothing for this long (before its handshake,
  // between requests, inside a request) is closed.
  int idleSeconds = 2;
  // A request must arrive whole within this long: the TLS handshake, the
  // headers and the body of a connection's first request from the start
  // of the handshake, those of a later one from the end of the answer
  // before it. A connection that takes longer (one sending a byte a second,
  // say) is closed, so that slow senders cannot keep every worker.
  int requestSeconds = 30;
  // Connections served at once; more wait for a free worker.
  std::size_t workers = 128;
  // One line per answered request (see above); null: no log.
  std::function<void(const std::string& line)> log;
  // Seconds since 1970 for the dates of replies and acknowledgements; null:
  // the system clock.
  std::function<std::int64_t()> clock;
};

// One request as received (kept in memory only).
struct efsRecordedRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // the text after "?", as sent; empty without one
  std::uint64_t bodySize = 0;
  std::string bodySha256;  // lower-case hex of the body's SHA-256
};

class efsServer {
 public:
  efsServer();
  ~efsServer();  // stops the server
  efsServer(const efsServer&) = delete;
  efsServer& operator=(const efsServer&) = delete;

  // Makes the certificates, writes the CA files, binds 127.0.0.1 and starts
  // serving on a thread of its own. zbs::kOpenRefused when the port cannot
  // be bound, zbs::kWriteFailed when the CA files cannot be written,
  // zbs::kAlreadyOpen when already started, zbs::kNotSupported when the
  // certificates cannot be made.
  ZBS_NODISCARD zbsStatus Start(const efsOptions& options);
  // Releases stalled requests and stops; waits for the serving thread.
  void Stop();

  std::uint16_t GetPort() const;
  // "https://127.0.0.1:PORT" (no closing slash).
  std::string GetBaseUrl() const;
  // The run's certificate authority.
  const std::vector<std::uint8_t>& GetCaDer() const;
  const std::string& GetCaPem() const;

  // Test switches.
  void SetFault(efsRoute route, efsFault fault);
  void ClearFaults();
  void SetCertificate(efsCertificate certificate);
  void SetOutcome(efsOutcome outcome);
  void SetClosed(bool closed);
  // Acknowledgement files carry a CSM record with this text ("": none).
  void SetCsmText(const std::string& text);
  // The update route sends only the first `bytes` of its answer's body,
  // then closes the connection; 0: the whole answer.
  void SetUpdateAbortAfter(std::uint64_t bytes);
  // The update route's records name this file instead of the one asked
  // for; empty: the one asked for.
  void SetUpdateStoredName(const std::string& name);
  // GET path answers these bytes (application/octet-stream).
  void AddFile(const std::string& path, std::vector<std::uint8_t> bytes);
  // Lets every request held by kStall go on.
  void ReleaseStalls();
  // Requests held by kStall at the moment.
  std::size_t GetStalledCount() const;

  // Every GET and every POST to a route, in arrival order (a GET of an
  // unknown path too).
  std::vector<efsRecordedRequest> GetRequests() const;
  void ClearRequests();
  // The form sets recorded by submissions of an SSN, in arrival order.
  std::vector<std::string> GetSubmissions(const std::string& ssn) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
