#include "tools/efileserver/efsServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "tools/efileserver/efsCertificates.h"
#include "tools/efileserver/efsFiling.h"
#include "tools/efileserver/efsUpdates.h"

namespace {

constexpr const char* kReplyType = "text/plain";
constexpr const char* kAckType = "text/plain";

// What the log line of the request being answered on this thread counts.
thread_local std::uint64_t t_received = 0;
// Both counters belong to the worker thread, which serves many requests in turn; the pre-routing
// handler in Start sets them to 0 for each.
thread_local std::uint64_t t_sent = 0;

// Two lower-case digits for each byte, the high half first: 0x3f gives "3f". A failed digest gives
// an empty string.
std::string Sha256Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1) return std::string();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

// Everything after the first "?", undecoded: "/etx.ctl?val" gives "val", and a target without "?"
// gives an empty string.
std::string QueryOf(const std::string& target) {
  const std::size_t at = target.find('?');
  return at == std::string::npos ? std::string() : target.substr(at + 1);
}

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so the result tested below covers late write errors as well as a
  // file that did not open.
  out.close();
  return static_cast<bool>(out);
}

// A view without a copy; the body must outlive it.
std::span<const std::uint8_t> Bytes(const std::string& body) {
  return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

// The time each connection's request has left. A watcher shuts down a
// connection whose request is late (a duplicate of its socket is kept, so
// that the socket shut down is always the connection's own); the reading
// worker then sees the connection end.
class RequestDeadlines {
 public:
  using Clock = std::chrono::steady_clock;
  // Lives on the heap from Add to Remove. Its deadline and armed flag change under the owner's
  // mutex, since both the workers and the watcher use them.
  struct Connection {
    RequestDeadlines* owner;
    int socket;  // the duplicate, owned
    Clock::time_point deadline;
    bool armed;
  };

  ~RequestDeadlines() { Stop(); }

  // The limit is set before connections are accepted, because Add and Arm read it to compute
  // deadlines.
  void Start(std::chrono::milliseconds limit) {
    m_limit = limit;
    m_stopping = false;
    m_watcher = std::thread([this] { Watch(); });
  }

  // Can be called again, or without Start: only a running watcher is joined. The flag changes
  // under the mutex so that the watcher cannot miss the wake-up between testing it and starting to
  // wait.
  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    m_changed.notify_all();
    if (m_watcher.joinable()) m_watcher.join();
  }

  // A connection whose request time starts now; null when its socket
  // cannot be kept (it then has no deadline).
  Connection* Add(int socket) {
    const int kept = ::dup(socket);
    if (kept < 0) return nullptr;
    auto* connection = new Connection{this, kept, Clock::now() + m_limit, true};
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_connections.insert(connection);
    }
    // Wakes the watcher, which may be sleeping past the new deadline.
    m_changed.notify_all();
    return connection;
  }

  // The next request's time starts now.
  void Arm(Connection* connection) {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      connection->deadline = Clock::now() + m_limit;
      connection->armed = true;
    }
    m_changed.notify_all();
  }

  // The request arrived whole: answering it takes what it takes.
  void Disarm(Connection* connection) {
    // No wake-up is needed: at worst the watcher wakes at the old deadline and finds nothing to
    // do.
    const std::lock_guard<std::mutex> lock(m_mutex);
    connection->armed = false;
  }

  void Remove(Connection* connection) {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      // The pointer leaves the set before the socket is closed and the memory freed. The watcher
      // touches connections only under this mutex, so it can never meet a freed one.
      m_connections.erase(connection);
    }
    ::close(connection->socket);
    delete connection;
  }

 private:
  // Holds the mutex except while waiting. It sleeps until the earliest deadline of an armed
  // connection, and one second at most; each wake-up looks at all connections again.
  void Watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
      const Clock::time_point now = Clock::now();
      Clock::time_point next = now + std::chrono::seconds(1);
      for (Connection* connection : m_connections) {
        if (!connection->armed) continue;
        if (connection->deadline <= now) {
          ::shutdown(connection->socket, SHUT_RDWR);
          // Shut down once only; without this an expired deadline would be handled again at every
          // wake-up.
          connection->armed = false;
        } else if (connection->deadline < next) {
          next = connection->deadline;
        }
      }
      m_changed.wait_until(lock, next);
    }
  }

  std::chrono::milliseconds m_limit{0};
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::set<Connection*> m_connections;
  std::thread m_watcher;
  bool m_stopping = false;
};

// The connection's deadline rides on its TLS object, and goes with it.
void FreeConnection(void*, void* data, CRYPTO_EX_DATA*, int, long, void*) {
  if (data != nullptr) {
    auto* connection = static_cast<RequestDeadlines::Connection*>(data);
    connection->owner->Remove(connection);
  }
}

int ConnectionIndex() {
  // One index for the process, made at the first call; a negative value means OpenSSL gave none,
  // and callers then go without deadlines.
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &FreeConnection);
  return index;
}

RequestDeadlines::Connection* ConnectionOf(const SSL* ssl) {
  return ssl != nullptr && ConnectionIndex() >= 0
             ? static_cast<RequestDeadlines::Connection*>(SSL_get_ex_data(ssl, ConnectionIndex()))
             : nullptr;
}

}  // namespace

// What the serving thread, the workers and the public methods share. The TLS callbacks and the
// route handlers keep its address, so it stays in one place on the heap while the server object
// exists.
struct efsServer::Impl {
  // Answers a request whose body has been read (and passed its faults).
  using Answerer = std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)>;

  efsOptions options;
  efsCertificates certs;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  std::uint16_t port = 0;
  // Atomic because the handshake callback reads it without taking the mutex.
  std::atomic<efsCertificate> certificate{efsCertificate::kGood};
  std::atomic<bool> listenEnded{false};

  // Guards the fields from stopping down to requests. The deadlines have a mutex of their own, and
  // certs is only filled by Start before the server exists.
  mutable std::mutex mutex;
  std::mutex logMutex;  // one log line at a time
  std::condition_variable released;
  bool stopping = false;
  // Goes up by one at each ReleaseStalls; a held request waits for the number to differ from the
  // one it saw.
  std::uint64_t releases = 0;
  std::size_t stalled = 0;
  std::array<efsFault, kEfsRouteCount> faults{};
  std::uint64_t updateAbortAfter = 0;
  std::string updateStoredName;
  efsFilingState filing;
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<efsRecordedRequest> requests;

  RequestDeadlines deadlines;

  std::int64_t Now() const { return options.clock ? options.clock() : static_cast<std::int64_t>(std::time(nullptr)); }

  // A connection's request time starts with its handshake.
  static void OnTlsInfo(const SSL* ssl, int where, int) {
    // A further handshake start on the same connection finds its entry already there and does not
    // begin the time anew.
    if ((where & SSL_CB_HANDSHAKE_START) == 0 || ConnectionIndex() < 0 || ConnectionOf(ssl) != nullptr) return;
    auto* impl = static_cast<Impl*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    if (impl == nullptr) return;
    RequestDeadlines::Connection* connection = impl->deadlines.Add(SSL_get_fd(ssl));
    // If the entry cannot be attached, the free callback would never see it, so it is removed by
    // hand.
    if (connection != nullptr && SSL_set_ex_data(const_cast<SSL*>(ssl), ConnectionIndex(), connection) != 1)
      impl->deadlines.Remove(connection);
  }

  // The request under way arrived whole (its body read).
  void RequestArrived(const httplib::Request& req) {
    if (RequestDeadlines::Connection* connection = ConnectionOf(req.ssl)) deadlines.Disarm(connection);
  }

  // Called during each handshake. The three certificates are all presented with the same private
  // key; returning 0 makes OpenSSL end the handshake.
  static int SelectCertificate(SSL* ssl, void* arg) {
    const Impl* impl = static_cast<const Impl*>(arg);
    X509* cert = impl->certs.leaf.get();
    switch (impl->certificate.load()) {
      case efsCertificate::kGood:
        break;
      case efsCertificate::kOtherHost:
        cert = impl->certs.otherHostLeaf.get();
        break;
      case efsCertificate::kOtherCa:
        cert = impl->certs.otherCaLeaf.get();
        break;
    }
    return SSL_use_certificate(ssl, cert) == 1 && SSL_use_PrivateKey(ssl, impl->certs.leafKey.get()) == 1 ? 1 : 0;
  }

  bool SetUpTls(SSL_CTX& ctx) {
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    // SSL_OP_NO_TICKET alone does not stop TLS 1.3 from sending tickets; the ticket count of 0
    // further down does.
    SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_TICKET);
    // Every connection shows the certificate chosen at that moment: no
    // session is resumed past a change.
    SSL_CTX_set_session_cache_mode(&ctx, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_num_tickets(&ctx, 0);
    SSL_CTX_set_cert_cb(&ctx, &Impl::SelectCertificate, this);
    // The info callback gets no argument of its own and finds the Impl through the context.
    SSL_CTX_set_app_data(&ctx, this);
    SSL_CTX_set_info_callback(&ctx, &Impl::OnTlsInfo);
    return true;
  }

  void Record(const httplib::Request& req, const std::string& body) {
    // The hash is computed before the lock is taken, so a large body does not hold up the other
    // workers.
    efsRecordedRequest record{req.method, req.path, QueryOf(req.target), body.size(), Sha256Hex(body)};
    const std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(std::move(record));
  }

  // Ends the connection under the request at once, without an answer.
  static void Close(const httplib::Request& req) {
    // Only shut down, not closed: the descriptor still belongs to httplib, which closes it itself.
    if (req.ssl != nullptr) ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
  }

  // Holds the request until ReleaseStalls or Stop; false when stopping.
  bool Stall() {
    std::unique_lock<std::mutex> lock(mutex);
    // Only a release after this point counts. If the number is 3 here, the request goes on when it
    // becomes 4, and one release frees all requests waiting at that time.
    const std::uint64_t seen = releases;
    ++stalled;
    released.wait(lock, [&] { return stopping || releases != seen; });
    --stalled;
    return !stopping;
  }

  // The common path of the routed requests. The order matters: the body is read and recorded
  // first, then come the size limit, the faults that prevent an answer, the answer itself, and
  // last the faults that spoil its delivery. A null reader means a request without a body to read.
  void Serve(efsRoute route, const httplib::Request& req, httplib::Response& res,
             const httplib::ContentReader* reader, const Answerer& answer) {
    efsFault fault;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      // Copied once, so a change by SetFault in the middle of a request takes effect from the next
      // one.
      fault = faults[static_cast<std::size_t>(route)];
    }
    std::string body;
    bool tooLarge = false;
    bool complete = true;
    if (reader != nullptr) {
      // For this fault the first chunk is kept and the reading stops there, so the connection ends
      // while the client may still be sending.
      const bool cut = fault == efsFault::kCloseDuringUpload;
      complete = (*reader)([&](const char* data, std::size_t size) {
        // A body of exactly the limit passes: with a limit of 100 and 60 bytes held, 40 more are
        // taken and 41 are refused.
        if (body.size() + size > options.maxRequestBytes) {
          tooLarge = true;
          return false;
        }
        body.append(data, size);
        return !cut;
      });
      // httplib refuses too, by the payload limit set in Start, and then reports it only through
      // the status.
      tooLarge = tooLarge || res.status == 413;
    }
    // Stops the deadline before the faults, so that a request held or answered slowly on purpose
    // is not cut by the watcher.
    RequestArrived(req);
    t_received = body.size();
    // Recorded before the faults are applied, so requests that get no answer are listed too, with
    // the size and hash of what arrived.
    Record(req, body);
    if (tooLarge) {
      res.status = 413;
      res.set_content("The request is too large.\n", kReplyType);
      return;
    }
    // Tested before the completeness of the body, since a deliberately cut upload is incomplete as
    // well and would otherwise get a 400.
    if (fault == efsFault::kCloseDuringUpload || fault == efsFault::kCloseAfterUpload) {
      Close(req);
      return;
    }
    if (!complete) {
      res.status = 400;
      return;
    }
    // The answerer has not run yet, so a submission that meets this fault is not recorded as
    // filed. The same holds for a stall that Stop ends.
    if (fault == efsFault::kServerError) {
      res.status = 500;
      res.set_content("The filing service met an internal error.\n", kReplyType);
      return;
    }
    if (fault == efsFault::kStall && !Stall()) {
      res.status = 503;
      return;
    }
    // From here on the request has had its effect: with the faults below a return counts as
    // submitted although its reply arrives damaged or not at all.
    answer(req, body, res);
    // Noted now because the faults below empty the body before the log line is written.
    t_sent = res.body.size();
    // Both answers are written past httplib. The unframed one has no Content-Length, so only the
    // end of the connection ends its body; the trickled one states its length and sends one byte
    // every 250 ms, so 40 bytes take about ten seconds.
    if ((fault == efsFault::kUnframedReply || fault == efsFault::kTrickle) && req.ssl != nullptr) {
      const int answerStatus = res.status > 0 ? res.status : 200;  // the library sets 200 only later
      std::string head = "HTTP/1.1 " + std::to_string(answerStatus) + " OK\r\nContent-Type: " +
                         res.get_header_value("Content-Type") + "\r\nConnection: close\r\n";
      if (fault == efsFault::kTrickle) head += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
      head += "\r\n";
      if (fault == efsFault::kUnframedReply) head += res.body;
      // The request's connection, written to by hand (the library hands it
      // out read-only: its own writer is not used for this answer).
      SSL* ssl = const_cast<SSL*>(req.ssl);
      bool sent = SSL_write(ssl, head.data(), static_cast<int>(head.size())) > 0;
      for (std::size_t i = 0; sent && fault == efsFault::kTrickle && i < res.body.size(); ++i) {
        {
          std::unique_lock<std::mutex> lock(mutex);
          // Waits a quarter of a second, or until Stop. A release of stalls wakes it too, but the
          // condition looks only at stopping, so the pace stays the same. The lock is dropped
          // before the write.
          if (released.wait_for(lock, std::chrono::milliseconds(250), [&] { return stopping; })) break;
        }
        sent = SSL_write(ssl, res.body.data() + i, 1) > 0;
      }
      // The answer went out by hand: the connection ends under it.
      Close(req);
      // An emptied body keeps the answer from being there a second time for httplib to send.
      res.body.clear();
      return;
    }
    // An empty answer has no body to cut and goes out unchanged.
    if (fault == efsFault::kCutReply && !res.body.empty()) {
      // The status line and headers go out with the full length; the
      // connection ends before the body.
      const std::string type = res.get_header_value("Content-Type");
      const std::size_t size = res.body.size();
      res.body.clear();
      res.set_content_provider(size, type, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      t_sent = 0;
    }
  }

  void Post(const std::string& pattern, efsRoute route, Answerer answer) {
    // The lambda holds its own copy of the answerer, as it runs long after Post has returned.
    server->Post(pattern, [this, route, answer](const httplib::Request& req, httplib::Response& res,
                                                const httplib::ContentReader& reader) {
      Serve(route, req, res, &reader, answer);
    });
  }

  void Get(const std::string& pattern, efsRoute route, Answerer answer) {
    server->Get(pattern, [this, route, answer](const httplib::Request& req, httplib::Response& res) {
      Serve(route, req, res, nullptr, answer);
    });
  }

  // Called once for each new server, before it listens. httplib tries patterns in the order they
  // are added, so the pattern that matches everything has to come last.
  void AddRoutes() {
    // Any directory may precede the name: "/efvalidate98.cgi" and "/a/b/efvalidate98.cgi" both
    // match. The check leaves the filing state alone, so it needs no lock.
    Post(R"(/(.*/)?efvalidate98\.cgi)", efsRoute::kValidate,
         [this](const httplib::Request&, const std::string& body, httplib::Response& res) {
           res.set_content(efsValidate(Bytes(body), efsDateText(Now())), kReplyType);
         });
    Post(R"(/(.*/)?efsubmit98\.cgi)", efsRoute::kSubmit,
         [this](const httplib::Request&, const std::string& body, httplib::Response& res) {
           const std::string date = efsDateText(Now());
           // efsSubmit changes the submissions and the next control number, so the whole call runs
           // under the mutex. The date is made before it, which keeps the caller's clock function
           // out of the lock.
           const std::lock_guard<std::mutex> lock(mutex);
           res.set_content(efsSubmit(&filing, Bytes(body), date), kReplyType);
         });
    Get(R"(/(.*/)?efack\.cgi)", efsRoute::kAck,
        [this](const httplib::Request& req, const std::string&, httplib::Response& res) {
          const std::string ssn = req.get_param_value("ssn");
          // Refused before the filing state is touched, so only nine digits are ever looked up.
          if (!efsIsSsn(ssn)) {
            res.status = 400;
            res.set_content("The query names no social security number.\n", kReplyType);
            return;
          }
          const std::int64_t now = Now();
          const std::lock_guard<std::mutex> lock(mutex);
          res.set_content(efsAcknowledge(filing, ssn, now), kAckType);
        });
    Get("/etx.ctl", efsRoute::kVolume,
        [this](const httplib::Request& req, const std::string&, httplib::Response& res) {
          const std::string query = QueryOf(req.target);
          // The whole query is compared, so "val" is accepted but "val=1" gets a 400.
          if (query != "val" && query != "ack") {
            res.status = 400;
            res.set_content("The volume check asks for val or ack.\n", kReplyType);
            return;
          }
          bool closed;
          {
            const std::lock_guard<std::mutex> lock(mutex);
            closed = filing.closed;
          }
          res.set_content(efsVolume(closed, query == "ack", efsDateText(Now())), kReplyType);
        });
    Get("/adsv/CVAdSrv.asp", efsRoute::kOffers,
        [](const httplib::Request&, const std::string&, httplib::Response& res) {
          res.set_content(efsOffersPage(), "text/html");
        });
    // Without an offers directory the route does not exist at all.
    if (!options.offersDir.empty()) {
      Post(R"(/(.*/)?datadld3x\.cgi)", efsRoute::kUpdates,
           [this](const httplib::Request&, const std::string& body, httplib::Response& res) {
             std::string reply;
             std::uint64_t abortAfter;
             std::string storedName;
             {
               // The settings are copied so that building the reply, which may be large, does not
               // block other requests.
               const std::lock_guard<std::mutex> lock(mutex);
               abortAfter = updateAbortAfter;
               storedName = updateStoredName;
             }
             res.status = efsAnswerUpdates(options.offersDir, body, &reply, storedName);
             if (res.status != 200) return;
             // 0 means no cut, and a limit at or past the end has nothing to cut.
             if (abortAfter == 0 || abortAfter >= reply.size()) {
               res.set_content(std::move(reply), "application/octet-stream");
               return;
             }
             // The whole length is announced; the connection ends after
             // the first bytes.
             const std::size_t size = reply.size();
             // httplib calls the provider after this handler has returned and needs it copyable,
             // so the reply is kept alive through a shared pointer.
             auto shared = std::make_shared<std::string>(std::move(reply));
             res.set_content_provider(size, "application/octet-stream",
                                      [shared, abortAfter](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                        // With 1000 bytes and a limit of 300, the first call
                                        // writes bytes 0 to 299; the next comes with offset 300
                                        // and returns false, which ends the connection 700 bytes
                                        // short.
                                        if (offset >= abortAfter) return false;
                                        sink.write(shared->data() + offset, static_cast<std::size_t>(abortAfter - offset));
                                        return true;
                                      });
           });
    }
    if (options.testRoutes) {
      Post("/echo", efsRoute::kEcho, [](const httplib::Request&, const std::string& body, httplib::Response& res) {
        res.set_content(body, "application/octet-stream");
      });
      // Returns the size and hash of the body instead of the body, so a large upload can be
      // checked with a short reply. It shares the fault setting of the echo route.
      Post("/sink", efsRoute::kEcho, [](const httplib::Request&, const std::string& body, httplib::Response& res) {
        res.set_content(std::to_string(body.size()) + " " + Sha256Hex(body) + "\n", kReplyType);
      });
    }
    // The files tests add; anything else is not found.
    server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      // A GET path that has its own route above never gets here, so a file added under such a path
      // is not served.
      bool known;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        known = files.count(req.path) != 0;
      }
      if (!known) {
        // This branch does not pass through Serve, so it stops the deadline and records the
        // request itself; faults do not apply to it.
        RequestArrived(req);
        Record(req, std::string());
        res.status = 404;
        return;
      }
      Serve(efsRoute::kFile, req, res, nullptr,
            [this](const httplib::Request& r, const std::string&, httplib::Response& out) {
              const std::lock_guard<std::mutex> lock(mutex);
              // The entry is still there, since files are added or replaced but not removed. The
              // lock is held while the bytes are copied, as AddFile may replace them.
              const std::vector<std::uint8_t>& bytes = files[r.path];
              out.set_content(std::string(bytes.begin(), bytes.end()), "application/octet-stream");
            });
    });
  }

  // Called once an answer is written: the connection's next request has
  // its time from now.
  void Log(const httplib::Request& req, const httplib::Response& res) {
    // Done before the test for a log function, since the deadlines must work without one. On a
    // kept connection the time covers the wait for the next request as well.
    if (RequestDeadlines::Connection* connection = ConnectionOf(req.ssl)) deadlines.Arm(connection);
    if (!options.log) return;
    // The path without its query: queries carry taxpayers' numbers.
    const std::uint64_t received = t_received != 0 ? t_received : req.body.size();
    const std::uint64_t sent = t_sent != 0 ? t_sent : res.body.size();
    const std::string line = req.method + " " + req.path + " " + std::to_string(res.status) +
                             " received=" + std::to_string(received) + " sent=" + std::to_string(sent);
    // Not the state mutex, so the log function may call methods such as GetRequests without
    // blocking itself.
    const std::lock_guard<std::mutex> lock(logMutex);
    options.log(line);
  }
};

efsServer::efsServer() : m_impl(std::make_unique<Impl>()) {}

efsServer::~efsServer() { Stop(); }

// Starts serving and returns 0 once the loop runs. Each failure leaves no server object behind, so
// Start can be called again; while one exists it returns kAlreadyOpen. The outcome and the closed
// flag are taken from the options each time, replacing what the setters had chosen.
zbsStatus efsServer::Start(const efsOptions& options) {
  Impl& d = *m_impl;
  if (d.server) return zbs::kAlreadyOpen;
  d.options = options;
  d.stopping = false;
  d.filing.outcome = options.outcome;
  d.filing.closed = options.closed;
  if (d.certs.Make() != 0) return zbs::kNotSupported;
  if (!options.stateDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.stateDir, error);
    const std::filesystem::path dir(options.stateDir);
    // The CA certificate is written in both encodings before anything listens, so a client that
    // sees the server can already load it.
    if (error || !WriteFile(dir / "ca.der", d.certs.caDer.data(), d.certs.caDer.size()) ||
        !WriteFile(dir / "ca.pem", d.certs.caPem.data(), d.certs.caPem.size()))
      return zbs::kWriteFailed;
    // The control numbers go on from the last run's.
    d.filing.dcnFile = (dir / "dcn-next").string();
    d.filing.nextDcn = efsReadNextDcn(d.filing.dcnFile);
  }
  // The context is set up inside this constructor; a setup that fails shows up in is_valid.
  d.server = std::make_unique<httplib::SSLServer>([&d](SSL_CTX& ctx) { return d.SetUpTls(ctx); });
  if (!d.server->is_valid()) {
    d.server.reset();
    return zbs::kNotSupported;
  }
  d.server->set_payload_max_length(static_cast<std::size_t>(options.maxRequestBytes));
  // A connection that sends nothing (no handshake, no request) holds a
  // worker only for the idle time; enough workers that idle connections do
  // not keep a request waiting behind them.
  const time_t idle = options.idleSeconds > 0 ? options.idleSeconds : 1;
  d.server->set_read_timeout(idle, 0);
  d.server->set_keep_alive_timeout(idle);
  // At least one worker, since a pool of none would never answer. httplib owns the pool and
  // deletes it.
  const std::size_t workers = options.workers > 0 ? options.workers : 1;
  d.server->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  d.server->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    t_received = 0;
    t_sent = 0;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  d.server->set_logger([&d](const httplib::Request& req, const httplib::Response& res) { d.Log(req, res); });
  d.AddRoutes();
  // Port 0 lets the system choose a free one. Both ways end in a number that is not positive when
  // the binding fails.
  const int bound = options.port == 0 ? d.server->bind_to_any_port("127.0.0.1")
                                      : (d.server->bind_to_port("127.0.0.1", options.port) ? options.port : -1);
  if (bound <= 0) {
    d.server.reset();
    return zbs::kOpenRefused;
  }
  d.port = static_cast<std::uint16_t>(bound);
  // Started after the last early return that would have to stop it, and before serving, so that
  // the first connection already has its limit.
  d.deadlines.Start(std::chrono::seconds(options.requestSeconds > 0 ? options.requestSeconds : 1));
  d.listenEnded = false;
  d.thread = std::thread([&d] {
    d.server->listen_after_bind();
    // Set when the loop returns, for whatever reason; without it the wait below would never end if
    // serving failed at once.
    d.listenEnded = true;
  });
  // Stop ends the serving loop only once it runs.
  while (!d.server->is_running() && !d.listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (d.listenEnded) {
    d.thread.join();
    d.server.reset();
    d.deadlines.Stop();
    return zbs::kOpenRefused;
  }
  return 0;
}

// Does nothing without a server, so the destructor may follow an explicit Stop. Recorded requests
// and submissions stay readable afterwards.
void efsServer::Stop() {
  Impl& d = *m_impl;
  if (!d.server) return;
  {
    const std::lock_guard<std::mutex> lock(d.mutex);
    // Held and trickling requests wait for this flag; if it were not set first, their workers
    // would not finish and the join below could hang.
    d.stopping = true;
  }
  d.released.notify_all();
  d.server->stop();
  if (d.thread.joinable()) d.thread.join();
  // Dropped while the deadlines still work, because freeing TLS objects calls Remove. The watcher
  // also runs until here, so it can still cut a late connection that keeps a worker busy.
  d.server.reset();
  d.deadlines.Stop();
}

// 0 before the first successful Start; after Stop it still gives the last port.
std::uint16_t efsServer::GetPort() const { return m_impl->port; }

std::string efsServer::GetBaseUrl() const { return "https://127.0.0.1:" + std::to_string(m_impl->port); }

const std::vector<std::uint8_t>& efsServer::GetCaDer() const { return m_impl->certs.caDer; }

const std::string& efsServer::GetCaPem() const { return m_impl->certs.caPem; }

// The fault stays on the route for all later requests until it is replaced or cleared.
void efsServer::SetFault(efsRoute route, efsFault fault) {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->faults[static_cast<std::size_t>(route)] = fault;
}

// Requests already held by a stall stay held; ReleaseStalls frees those.
void efsServer::ClearFaults() {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->faults.fill(efsFault::kNone);
}

// Takes effect at the next handshake; open connections keep the certificate they have shown.
void efsServer::SetCertificate(efsCertificate certificate) { m_impl->certificate = certificate; }

// The outcome is read when an acknowledgement is asked for, so a change also applies to returns
// filed before it.
void efsServer::SetOutcome(efsOutcome outcome) {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->filing.outcome = outcome;
}

void efsServer::SetClosed(bool closed) {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->filing.closed = closed;
}

void efsServer::SetCsmText(const std::string& text) {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->filing.csmText = text;
}

// The number of reply bytes sent before the connection ends; 0 sends updates whole.
void efsServer::SetUpdateAbortAfter(std::uint64_t bytes) {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->updateAbortAfter = bytes;
}

void efsServer::SetUpdateStoredName(const std::string& name) {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->updateStoredName = name;
}

// The path is compared with the request's path without its query; a second call for the same path
// replaces the bytes.
void efsServer::AddFile(const std::string& path, std::vector<std::uint8_t> bytes) {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->files[path] = std::move(bytes);
}

// Frees the requests held now and has no effect on later ones.
void efsServer::ReleaseStalls() {
  {
    const std::lock_guard<std::mutex> lock(m_impl->mutex);
    ++m_impl->releases;
  }
  m_impl->released.notify_all();
}

// Lets a caller wait until a request is really held before releasing it, since an earlier release
// would not count for it.
std::size_t efsServer::GetStalledCount() const {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  return m_impl->stalled;
}

// Returns a copy, as workers may append to the list at any time.
std::vector<efsRecordedRequest> efsServer::GetRequests() const {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  return m_impl->requests;
}

void efsServer::ClearRequests() {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->requests.clear();
}

// One entry for each stored submission, so a form set filed twice appears twice. The lookup uses
// find, so asking for an unknown SSN gives an empty list and adds nothing to the map.
std::vector<std::string> efsServer::GetSubmissions(const std::string& ssn) const {
  const std::lock_guard<std::mutex> lock(m_impl->mutex);
  std::vector<std::string> formSets;
  const auto found = m_impl->filing.submissions.find(ssn);
  if (found != m_impl->filing.submissions.end())
    for (const efsSubmission& submission : found->second) formSets.push_back(submission.formSet);
  return formSets;
}
