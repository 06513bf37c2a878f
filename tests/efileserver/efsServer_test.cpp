// The filing server over HTTPS on 127.0.0.1, with a plain client that
// trusts only the run's CA (ca.pem of the state folder): the routes, the
// record of requests, the log, the size cap, the faults per route and the
// certificate faults.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "efs_test_util.h"
#include "tools/efileserver/efsServer.h"

namespace {

constexpr const char* kValidate = "/prod98/cgi/efvalidate98.cgi";
constexpr const char* kSubmit = "/prod98/cgi/efsubmit98.cgi";
// The query is part of the constant: the record test expects it back apart from the path, and
// expects its ssn value in no log line.
constexpr const char* kAck = "/prod98/cgi/efack.cgi?ssn=123456789&caller=1";
constexpr const char* kType = "application/octet-stream";

class ServerTest : public testing::Test {
 protected:
  // Must run before Client(), which needs both the port and the ca.pem of the state folder. The
  // default cap is 16 MiB (16u << 20 = 16777216 bytes), twice the 8 MiB upload of FaultsPerRoute,
  // so that upload is not refused for its size. A failed ASSERT here leaves Start() but not the
  // test that called it.
  void Start(std::uint64_t maxRequestBytes = 16u << 20) {
    efsOptions options;
    options.stateDir = m_dir / "state";
    options.testRoutes = true;
    options.maxRequestBytes = maxRequestBytes;
    // The lock pairs with the one in Log(): lines are appended while the server runs, so a test
    // must not read m_log directly.
    options.log = [this](const std::string& line) {
      const std::lock_guard<std::mutex> lock(m_logMutex);
      m_log.push_back(line);
    };
    ASSERT_EQ(m_server.Start(options), 0);
    ASSERT_NE(m_server.GetPort(), 0);
  }

  // Returns a new client with its own connection, so a handshake made through it meets the
  // certificate the server has at that moment. The host matters beyond routing: the certificate is
  // verified against it. A Result outlives the client it came from, which is why
  // `Client()->Get(...)` on a temporary works.
  std::unique_ptr<httplib::SSLClient> Client(const char* host = "127.0.0.1") {
    auto client = std::make_unique<httplib::SSLClient>(host, m_server.GetPort());
    client->set_ca_cert_path(m_dir / "state/ca.pem");
    client->enable_server_certificate_verification(true);
    return client;
  }

  // The server stops before the log it writes to goes: an answer still
  // being written logs into it.
  void TearDown() override { m_server.Stop(); }

  // Hands out a copy made under the lock, so the caller can walk it while further lines arrive.
  std::vector<std::string> Log() {
    const std::lock_guard<std::mutex> lock(m_logMutex);
    return m_log;
  }

  testsupport::TempDir m_dir;
  // Members are destroyed in reverse order, so m_log and m_logMutex go before the server that logs
  // through them. That is why TearDown() has to stop it first.
  efsServer m_server;
  std::mutex m_logMutex;
  std::vector<std::string> m_log;
};

TEST_F(ServerTest, AnswersTheFilingExchangesOverHttps) {
  Start();
  // The CA files are the CA the server gives.
  const std::string der = testsupport::TempDir::ReadFile(m_dir / "state/ca.der");
  EXPECT_EQ(std::vector<std::uint8_t>(der.begin(), der.end()), m_server.GetCaDer());
  EXPECT_EQ(testsupport::TempDir::ReadFile(m_dir / "state/ca.pem"), m_server.GetCaPem());
  EXPECT_EQ(m_server.GetBaseUrl(), "https://127.0.0.1:" + std::to_string(m_server.GetPort()));

  // Run under both names, the exchange passes only if the certificate covers the address as well
  // as "localhost".
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    auto client = Client(host);
    const std::string request = efstest::MakeRequest({});
    auto validated = client->Post(kValidate, request, kType);
    // A Result is false when no answer came at all, so it is tested before it is dereferenced, and
    // the error is printed because there is no status to show.
    ASSERT_TRUE(validated) << httplib::to_string(validated.error());
    EXPECT_EQ(validated->status, 200);
    const efstest::ReadReplies validation(validated->body);
    ASSERT_EQ(validation.status, 0);
    EXPECT_EQ(efstest::Codes(*validation.replies()[0]), "201:1");

    auto submitted = client->Post(kSubmit, request, kType);
    ASSERT_TRUE(submitted);
    // The temporary ReadReplies owns the replies and lives until the end of the full expression,
    // long enough for Codes() to build its own string from them.
    EXPECT_EQ(efstest::Codes(*efstest::ReadReplies(submitted->body).replies()[0]), "202:1");

    auto ack = client->Get(kAck);
    ASSERT_TRUE(ack);
    zefReplyList replies;
    ASSERT_EQ(efstest::ReadAcks(ack->body, &replies), 0);
    // On the second pass two submissions already stand under this SSN, so the last reply is looked
    // at and no count is assumed.
    EXPECT_EQ(replies.back()->formSetName, "US1040");

    auto volume = client->Get("/etx.ctl?ack");
    ASSERT_TRUE(volume);
    EXPECT_EQ(efstest::ReadReplies(volume->body).replies()[0]->kind, zefKind::kStatusVolume);

    // The profile is percent-encoded so that its inner "=" and "&" stay inside one parameter: the
    // value reads AC=14&FS=US1040.
    auto offers = client->Get("/adsv/CVAdSrv.asp?profile=AC%3D14%26FS%3DUS1040");
    ASSERT_TRUE(offers);
    EXPECT_EQ(offers->status, 200);
    EXPECT_EQ(offers->get_header_value("Content-Type"), "text/html");
    EXPECT_NE(offers->body.find("Special Offers"), std::string::npos);
  }
  // Both passes validated once and submitted once, yet two entries stand, one per pass: a
  // validation does not count as a submission.
  EXPECT_EQ(m_server.GetSubmissions("123456789"), (std::vector<std::string>{"US1040", "US1040"}));

  // Wrong methods, paths and queries.
  auto client = Client();
  // A known path with the wrong method gives 404, the same as an unknown path. The two 400s below
  // are for routes that exist but get a query they refuse: a five-digit ssn without a caller, and
  // an unknown word for the volume.
  EXPECT_EQ(client->Get(kValidate)->status, 404);
  EXPECT_EQ(client->Get("/nothing")->status, 404);
  EXPECT_EQ(client->Get("/prod98/cgi/efack.cgi?ssn=12345")->status, 400);
  EXPECT_EQ(client->Get("/etx.ctl?other")->status, 400);
}

TEST_F(ServerTest, RecordsRequestsButLogsNoQueryNorBody) {
  Start();
  auto client = Client();
  ASSERT_TRUE(client->Get(kAck));
  auto sunk = client->Post("/sink", "abc", kType);
  ASSERT_TRUE(sunk);
  // The standard SHA-256 test vector for "abc", so the server's hash is compared with a value that
  // does not come from the server.
  const std::string abcHash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(sunk->body, "3 " + abcHash + "\n");
  // The bytes 0 and 255 show that a file is served as binary, neither ended at a zero nor changed
  // as text.
  m_server.AddFile("/files/data.bin", {0, 1, 2, 255});
  auto file = client->Get("/files/data.bin");
  ASSERT_TRUE(file);
  // The length 4 must be given: the literal starts with a zero byte, and without a length the
  // string would be empty.
  EXPECT_EQ(file->body, std::string("\0\1\2\377", 4));

  const std::vector<efsRecordedRequest> requests = m_server.GetRequests();
  // AddFile() is no request and leaves no entry. The size is asserted because the lines below
  // index into the vector.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/prod98/cgi/efack.cgi");
  EXPECT_EQ(requests[0].query, "ssn=123456789&caller=1");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].bodySize, 3u);
  EXPECT_EQ(requests[1].bodySha256, abcHash);
  EXPECT_EQ(requests[2].path, "/files/data.bin");

  // An answer can reach the client before its log line is written. Closing the connection and
  // stopping the server first makes the log complete before it is copied. TearDown() then calls
  // Stop() again, so a second stop has to be harmless.
  client.reset();
  m_server.Stop();
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "GET /prod98/cgi/efack.cgi 200 received=0 sent=3");  // "[0]"
  // The reply to /sink is the "3 ", 64 hash digits and a newline, 67 bytes, and the log has to
  // give the same number.
  EXPECT_EQ(log[1], "POST /sink 200 received=3 sent=" + std::to_string(sunk->body.size()));
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("123456789"), std::string::npos) << line;
    EXPECT_EQ(line.find('?'), std::string::npos) << line;
    EXPECT_EQ(line.find("abc"), std::string::npos) << line;
  }
  // The record can still be cleared and read after the server has stopped.
  m_server.ClearRequests();
  EXPECT_TRUE(m_server.GetRequests().empty());
}

TEST_F(ServerTest, RefusesRequestsAboveTheSizeCap) {
  Start(1000);
  auto client = Client();
  // The cap is inclusive and counts the body alone: 1000 bytes pass although the headers come on
  // top of them. The refused body of 5000 bytes is well past it.
  auto atCap = client->Post("/sink", std::string(1000, 'x'), kType);
  ASSERT_TRUE(atCap);
  EXPECT_EQ(atCap->status, 200);
  auto above = client->Post(kValidate, std::string(5000, 'x'), kType);
  ASSERT_TRUE(above);
  EXPECT_EQ(above->status, 413);
  // A server that refused a request still answers the next one.
  EXPECT_EQ(client->Post(kValidate, efstest::MakeRequest({}), kType)->status, 200);
}

struct FaultCase {
  const char* name;
  efsRoute route;
  efsFault fault;
  bool post;
  int status;  // 0: no answer at all
  // Compared only for faults other than kCloseDuringUpload; for those rows the test checks a bound
  // instead and this value is not read.
  std::uint64_t recordedBody;
};

TEST_F(ServerTest, FaultsPerRoute) {
  Start();
  const std::string request = efstest::MakeRequest({});
  // The rows differ in how far the exchange gets. With an error status, a cut reply or a close
  // after the upload, the whole body has been received and is recorded, even where the client ends
  // up with no result.
  const FaultCase cases[] = {
      {"server error", efsRoute::kValidate, efsFault::kServerError, true, 500, request.size()},
      {"reply cut after its headers", efsRoute::kSubmit, efsFault::kCutReply, true, 0, request.size()},
      {"close after the upload", efsRoute::kValidate, efsFault::kCloseAfterUpload, true, 0, request.size()},
      {"close during the upload", efsRoute::kEcho, efsFault::kCloseDuringUpload, true, 0, 0},
      {"close of a download", efsRoute::kAck, efsFault::kCloseDuringUpload, false, 0, 0},
      {"cut download", efsRoute::kVolume, efsFault::kCutReply, false, 0, 0},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the entries of the previous case, including its closing checks, so that exactly one
    // request is expected below.
    m_server.ClearRequests();
    m_server.SetFault(c.route, c.fault);
    // A new client per case, so none starts on a connection that the previous fault closed.
    auto client = Client();
    const char* path = c.route == efsRoute::kValidate ? kValidate
                       : c.route == efsRoute::kSubmit ? kSubmit
                       : c.route == efsRoute::kEcho   ? "/echo"
                       : c.route == efsRoute::kAck    ? kAck
                                                      : "/etx.ctl?val";
    // A large upload, so that closing during it happens while it is sent.
    const std::string body = c.route == efsRoute::kEcho ? std::string(8u << 20, 'u') : request;
    auto result = c.post ? client->Post(path, body, kType) : client->Get(path);
    // A reply cut after its headers counts as no result too: httplib reports an error when the
    // promised body does not arrive, whatever the status line said.
    if (c.status == 0) {
      EXPECT_FALSE(result);
    } else {
      ASSERT_TRUE(result);
      EXPECT_EQ(result->status, c.status);
    }
    const std::vector<efsRecordedRequest> requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    // How much arrives before the close depends on timing, so only a bound is checked: under 4 MiB
    // of the 8 MiB sent to /echo. The GET row sends no body, and its 0 is below half of the
    // 108-byte default request.
    if (c.fault == efsFault::kCloseDuringUpload)
      EXPECT_LT(requests[0].bodySize, body.size() / 2);
    else
      EXPECT_EQ(requests[0].bodySize, c.recordedBody);
    // Only that route: the others answer as usual.
    EXPECT_EQ(client->Get("/adsv/CVAdSrv.asp")->status, 200);
    // Faults stay set until cleared, and the cases use several routes, so one left over would
    // spoil a later case. In the last row the request that follows goes to the very route that was
    // faulted.
    m_server.ClearFaults();
    EXPECT_EQ(Client()->Get("/etx.ctl?val")->status, 200);
  }
}

// Connections that send nothing do not keep a request waiting: 64 of them
// open, the next client is answered well within its own time limit (the
// idle ones hold a worker each only for the idle time).
TEST_F(ServerTest, IdleConnectionsDoNotHoldUpARequest) {
  Start();
  std::vector<int> idle;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(m_server.GetPort());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < 64; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // connect() succeeds as soon as the kernel has queued the connection, so it does not show that
    // a worker has taken it. Nothing is sent afterwards, not even the start of a TLS handshake.
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    idle.push_back(fd);
  }
  auto client = Client();
  client->set_connection_timeout(10, 0);
  client->set_read_timeout(10, 0);
  auto result = client->Get("/etx.ctl?val");
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 200);
  // The idle ones were closed by the server: a read sees their end.
  for (const int fd : idle) {
    // Bounds the read at ten seconds. A connection the server still holds open then fails with
    // EAGAIN or EWOULDBLOCK, which is the failure looked for.
    timeval wait{10, 0};
    ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait), 0);
    char byte = 0;
    const ssize_t got = recv(fd, &byte, 1, 0);
    // Zero is an orderly close; another error, such as a reset, also means the end. A received
    // byte would fail the check.
    EXPECT_TRUE(got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) << got;
    close(fd);
  }
}

// Slow senders cannot keep the workers: a connection must bring its
// handshake and its request whole within the request time, however
// steadily it trickles. With every worker taken by one sending a byte every
// fifth of a second (in its handshake, its headers or its body), a normal
// request is still answered, and the slow ones are closed.
TEST_F(ServerTest, SlowSendersDoNotHoldTheWorkers) {
  // Set up without Start() because this test needs its own limits: three workers, one for each
  // slow sender, and one second for a request.
  efsOptions options;
  options.stateDir = m_dir / "state";
  options.workers = 3;
  options.requestSeconds = 1;
  ASSERT_EQ(m_server.Start(options), 0);
  // SSL_write has no counterpart to MSG_NOSIGNAL, so writing to a connection the server has closed
  // would raise SIGPIPE and end the test program. The setting is process-wide and stays in force
  // after this test.
  std::signal(SIGPIPE, SIG_IGN);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(m_server.GetPort());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  SSL_CTX* tls = SSL_CTX_new(TLS_client_method());
  ASSERT_NE(tls, nullptr);
  struct Slow {
    const char* what;
    bool tls;          // the handshake done first
    std::string head;  // sent at once
    std::string trickle;
  };
  // None of the three ever completes: the handshake stops early, the headers lack their blank
  // line, and the body brings at most 60 of 1000 announced bytes. The handshake bytes contain a
  // zero, so their length 6 is given. A full trickle takes 60 times 200 ms, 12 seconds, against a
  // limit of one.
  const std::vector<Slow> slow = {
      {"handshake", false, std::string("\x16\x03\x01\x02\x00\x01", 6), std::string(60, '\0')},
      {"headers", true, "GET /etx.ctl?val HTTP/1.1\r\nHost: 127.0.0.1\r\n", std::string(60, 'x')},
      {"body", true, "POST /prod98/cgi/efvalidate98.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n",
       std::string(60, 'b')},
  };
  // Sized before the threads start and not resized, with one element per thread, so no lock is
  // needed; it is read after the joins.
  std::vector<std::size_t> sent(slow.size(), 0);
  std::vector<std::thread> senders;
  for (std::size_t i = 0; i < slow.size(); ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    SSL* ssl = nullptr;
    if (slow[i].tls) {
      ssl = SSL_new(tls);
      SSL_set_fd(ssl, fd);
      ASSERT_EQ(SSL_connect(ssl), 1) << slow[i].what;
    }
    // i, fd and ssl change with the loop and are copied. The rest is captured by reference and
    // outlives the threads, which are joined below.
    senders.emplace_back([&, i, fd, ssl] {
      auto put = [&](const char* data, std::size_t size) {
        return ssl != nullptr ? SSL_write(ssl, data, static_cast<int>(size)) > 0
                              : ::send(fd, data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
      };
      bool open = put(slow[i].head.data(), slow[i].head.size());
      for (std::size_t n = 0; open && n < slow[i].trickle.size(); ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        open = put(&slow[i].trickle[n], 1);
        // Counts bytes the local socket accepted. A write just after the server's close can still
        // succeed, so the count may run slightly past the cut.
        if (open) sent[i] = n + 1;
      }
      // SSL_set_fd leaves the descriptor with the caller: SSL_free does not close it, so close()
      // is still needed.
      if (ssl != nullptr) SSL_free(ssl);
      close(fd);
    });
  }
  // Gives the slow senders time to occupy the workers before the normal request arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto client = Client();
  client->set_connection_timeout(10, 0);
  // Shorter than the 12 seconds of a full trickle, so an answer in time cannot come from the slow
  // senders having simply finished.
  client->set_read_timeout(8, 0);
  auto result = client->Get("/etx.ctl?val");
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 200);
  for (std::thread& sender : senders) sender.join();
  SSL_CTX_free(tls);
  // Each slow one was closed well before it had sent everything.
  for (std::size_t i = 0; i < slow.size(); ++i) EXPECT_LT(sent[i], slow[i].trickle.size()) << slow[i].what;
}

TEST_F(ServerTest, AStalledRequestWaitsUntilReleased) {
  Start();
  m_server.SetFault(efsRoute::kAck, efsFault::kStall);
  // Written by the asking thread and read after join(), so it needs no lock; -1 stands for no
  // answer.
  int status = 0;
  std::thread asker([&] {
    auto result = Client()->Get(kAck);
    status = result ? result->status : -1;
  });
  // Waits up to five seconds (500 times 10 ms) for the request to reach the stall; the count is
  // checked afterwards.
  for (int i = 0; i < 500 && m_server.GetStalledCount() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(m_server.GetStalledCount(), 1u);
  // Meanwhile other routes answer.
  EXPECT_EQ(Client()->Get("/etx.ctl?val")->status, 200);
  // Has to come before join(), which would otherwise wait on the stalled request. The fault is not
  // set again for the second half, which relies on it outlasting the release.
  m_server.ReleaseStalls();
  asker.join();
  EXPECT_EQ(status, 200);
  EXPECT_EQ(m_server.GetStalledCount(), 0u);

  // Stopping the server lets a stalled request go too.
  std::thread stalled([&] { (void)Client()->Get(kAck); });
  for (int i = 0; i < 500 && m_server.GetStalledCount() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The check here is that join() returns. The result is discarded, since either an answer or a
  // broken connection would do.
  m_server.Stop();
  stalled.join();
}

TEST_F(ServerTest, CertificateFaultsAndPlainHttpFailAndNothingIsReceived) {
  Start();
  for (const efsCertificate certificate : {efsCertificate::kOtherHost, efsCertificate::kOtherCa}) {
    SCOPED_TRACE(static_cast<int>(certificate));
    // Changes the certificate of the running server; the new client below makes the handshake that
    // meets it.
    m_server.SetCertificate(certificate);
    auto result = Client()->Get(kAck);
    ASSERT_FALSE(result);
    // The client gives up during the handshake, before it writes the request, which is why the
    // server has nothing to record.
    EXPECT_EQ(result.error(), httplib::Error::SSLServerVerification);
    EXPECT_TRUE(m_server.GetRequests().empty());
  }
  m_server.SetCertificate(efsCertificate::kGood);
  // A plain HTTP request gets no answer either.
  httplib::Client plain("127.0.0.1", m_server.GetPort());
  EXPECT_FALSE(plain.Get(kAck));
  EXPECT_TRUE(m_server.GetRequests().empty());
  // With the good certificate the same request passes, so the failures above came from the
  // certificates and the server has survived them.
  auto result = Client()->Get(kAck);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
}

}  // namespace
