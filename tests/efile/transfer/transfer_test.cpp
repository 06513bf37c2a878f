// The Internet-client library against the project's filing server, in this
// process on a free port and trusting the run's certificate authority:
// bytes up and down exactly, the records of a transfer, the faults of the
// server and of TLS through the online session, cancel, the offers page
// handed to the opener, and no SSN where it may be seen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "efile/client/fzrclient.h"
#include "efile/online/status.h"
#include "efile/online/zefOnlineSession.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/program_window_test.h"
#include "tests/support/tempdir.h"
#include "tools/efileserver/efsServer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using Lines = std::vector<std::string>;

// What the callback saw of the one request running.
struct Seen {
  std::vector<ICTransferStatus> progress;
  int finished = 0;
  std::uint16_t status = 0;
  std::string file;
  bool cancelOnUpload = false;
};
Seen* g_seen = nullptr;

std::uint16_t Record(std::int32_t kind, ICTransferStatus* record) {
  if (kind == 0) {
    g_seen->progress.push_back(*record);
    if (g_seen->cancelOnUpload && record->phase == IC_PHASE_UPLOADING && record->sent > 0)
      zefOnlineSession::RequestInternetCancel();
  } else {
    ++g_seen->finished;
    g_seen->status = record->status;
    g_seen->file = record->file != nullptr ? record->file : "";
  }
  return zefOnlineSession::InternetTransferDone(kind, record);
}

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  return bytes;
}

class TransferTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    g_seen = &seen;
    m_libraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_BUILD_DIR "/program");
    efsOptions options;
    options.stateDir = home / "state";
    options.testRoutes = true;
    options.log = [this](const std::string& line) {
      const std::lock_guard<std::mutex> lock(m_logMutex);
      m_log.push_back(line);
    };
    ASSERT_EQ(server.Start(options), 0);
    // The program INI trusts the run's CA; the client stalls after 1 s; the
    // browser is an opener that notes its argument.
    fs::create_directories(home / "config/calvarin");
    home.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (home / "opened") + "'\n");
    fs::permissions(home / "opener", fs::perms::owner_all);
    home.Write("config/calvarin/TPRWIN98.INI", "[OnLine]\nTrustedRoot=" + (home / "state/ca.der") + "\n");
    home.Write("config/calvarin/hvtic.ini",
               "[Transfer]\nStallSeconds=1\n[Setup]\nBrowser=" + (home / "opener") + "\n");
    fs::create_directories(home / "in");
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      char text[1024] = {};
      GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      boxes.push_back(text);
      SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
    });
  }
  void TearDown() override {
    server.Stop();
    g_seen = nullptr;
    wsSetLibraryDirectory(m_libraries);
    ProgramWindowTest::TearDown();
  }
  std::string Url(const std::string& path) const { return server.GetBaseUrl() + path; }
  bool InIsEmpty() const { return fs::is_empty(home / "in"); }
  Lines Log() {
    const std::lock_guard<std::mutex> lock(m_logMutex);
    return m_log;
  }

  // One request through the library's entries, run to its last record.
  void RunRequest(HICREQUEST (*make)(HICCONNECTION, const std::string&), bool addRoot = true) {
    std::uint16_t status = 0;
    HICCONNECTION connection = ICOpenInet(&status);
    ASSERT_NE(connection, nullptr);
    HICREQUEST request = make(connection, home / "in");
    ASSERT_NE(request, nullptr);
    const std::vector<std::uint8_t>& ca = server.GetCaDer();
    if (addRoot) {
      ASSERT_EQ(ICAddTrustedRoot(request, ca.data(), static_cast<std::uint32_t>(ca.size()), 1), IC_OK);
    }
    ASSERT_EQ(ICInitiate(connection, request), IC_OK);
    for (int i = 0; i < 1000 && seen.finished == 0; ++i) ASSERT_EQ(ICProcess(connection, 20), IC_OK);
    EXPECT_EQ(ICCloseInet(connection), IC_OK);
  }

  TempDir home;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").c_str()};
  testsupport::ScopedEnv data{"XDG_DATA_HOME", (home / "data").c_str()};
  efsServer server;
  Seen seen;
  Lines boxes;

 private:
  std::string m_libraries;
  std::mutex m_logMutex;
  Lines m_log;
};

std::string g_url;
std::string g_body;

// Bytes down and up arrive exactly; the reply file is the caller's, 0600;
// the upload's last progress record has everything sent, and one finished
// record follows.
TEST_F(TransferTest, BytesArriveExactly) {
  const std::string blob = Pattern(3 << 20);
  server.AddFile("/files/blob.bin", std::vector<std::uint8_t>(blob.begin(), blob.end()));
  g_url = Url("/files/blob.bin");
  RunRequest([](HICCONNECTION c, const std::string& dir) {
    std::uint16_t status = 0;
    return ICGetFileRequest(&status, c, g_url.c_str(), dir.c_str(), Record, 0);
  });
  EXPECT_EQ(seen.status, IC_OK);
  EXPECT_EQ(seen.finished, 1);
  EXPECT_TRUE(TempDir::ReadFile(seen.file) == blob);
  struct stat info {};
  ASSERT_EQ(stat(seen.file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_FALSE(seen.progress.empty());
  EXPECT_EQ(seen.progress.front().phase, static_cast<std::uint32_t>(IC_PHASE_LOOKUP));
  bool downloading = false;
  for (const ICTransferStatus& r : seen.progress) downloading |= r.phase == IC_PHASE_DOWNLOADING && r.received > 0;
  EXPECT_TRUE(downloading);

  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile);
    seen = Seen();
    g_body = Pattern(fromFile ? (5 << 20) + 7 : 70000);
    g_url = Url("/echo");
    if (fromFile) {
      home.Write("upload.bin", g_body);
      RunRequest([](HICCONNECTION c, const std::string& dir) {
        std::uint16_t status = 0;
        return ICSendFileRequest(&status, c, g_url.c_str(), (fs::path(dir).parent_path() / "upload.bin").c_str(),
                                 dir.c_str(), Record, 0);
      });
    } else {
      RunRequest([](HICCONNECTION c, const std::string& dir) {
        std::uint16_t status = 0;
        return ICSendDataRequest(&status, c, g_url.c_str(), g_body.data(), static_cast<std::uint32_t>(g_body.size()),
                                 dir.c_str(), Record, 0);
      });
    }
    EXPECT_EQ(seen.status, IC_OK);
    EXPECT_EQ(seen.finished, 1);
    EXPECT_TRUE(TempDir::ReadFile(seen.file) == g_body);
    std::size_t complete = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < seen.progress.size(); ++i) {
      const ICTransferStatus& r = seen.progress[i];
      EXPECT_LE(r.sent, r.sendTotal);
      if (r.phase == IC_PHASE_UPLOADING && r.sent == g_body.size() && r.sendTotal == g_body.size()) {
        ++complete;
        at = i;
      }
    }
    EXPECT_EQ(complete, 1u);
    for (std::size_t i = 0; i < at; ++i) EXPECT_NE(seen.progress[i].phase, static_cast<std::uint32_t>(IC_PHASE_DOWNLOADING));
    fs::remove(seen.file);
  }
}

// Each fault through the session: a clear message, result 2 and no file
// left; for the TLS faults and the http address nothing reached the server.
TEST_F(TransferTest, FaultsFailCleanly) {
  struct Case {
    const char* name;
    std::function<void()> arm;
    std::string url;
    std::uint16_t messageId;
    bool reachesServer;
  };
  const std::string echo = Url("/echo");
  const Case cases[] = {
      {"500", [&] { server.SetFault(efsRoute::kEcho, efsFault::kServerError); }, echo, 11543, true},
      {"stall", [&] { server.SetFault(efsRoute::kEcho, efsFault::kStall); }, echo, 11542, true},
      {"reply cut", [&] { server.SetFault(efsRoute::kEcho, efsFault::kCutReply); }, echo, 11538, true},
      {"close after upload", [&] { server.SetFault(efsRoute::kEcho, efsFault::kCloseAfterUpload); }, echo, 11538,
       true},
      // A body the server ends by closing could have been cut anywhere.
      {"reply ended by close", [&] { server.SetFault(efsRoute::kEcho, efsFault::kUnframedReply); }, echo, 11538,
       true},
      // A byte now and then is no transfer: the minimum rate ends it.
      {"a byte at a time", [&] { server.SetFault(efsRoute::kEcho, efsFault::kTrickle); }, echo, 11542, true},
      // No reply is taken beyond the bound, however it arrives.
      {"reply too large",
       [&] {
         home.Write("config/calvarin/hvtic.ini", "[Transfer]\nStallSeconds=1\nMaxReplyBytes=999\n");
         server.SetFault(efsRoute::kEcho, efsFault::kNone);
       },
       echo, 11538, true},
      {"untrusted CA", [&] { server.SetCertificate(efsCertificate::kOtherCa); }, echo, 0, false},
      {"another host", [&] { server.SetCertificate(efsCertificate::kOtherHost); }, echo, 0, false},
      {"http", [] {}, "http://127.0.0.1:" + std::to_string(server.GetPort()) + "/echo", 11537, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearFaults();
    server.SetCertificate(efsCertificate::kGood);
    server.ClearRequests();
    c.arm();
    boxes.clear();
    zefOnlineSession session(2, false);
    std::string received;
    EXPECT_EQ(session.SendData(c.url, Pattern(1000), home / "in", &received, zefOnlineSession::InternetTransferDone,
                               0, true),
              zefOnlineSession::kFailed);
    server.ReleaseStalls();
    ASSERT_EQ(boxes.size(), 1u);
    if (c.messageId != 0)
      EXPECT_EQ(boxes[0], zafLoadText(c.messageId));
    else
      EXPECT_NE(boxes[0].find("certificate"), std::string::npos) << boxes[0];
    EXPECT_TRUE(InIsEmpty());
    EXPECT_EQ(!server.GetRequests().empty(), c.reachesServer);
  }
}

// Cancel during the upload: result 1, no message, no file.
TEST_F(TransferTest, CancelMidUpload) {
  home.Write("big.bin", Pattern(12 << 20));
  server.SetFault(efsRoute::kEcho, efsFault::kStall);
  seen.cancelOnUpload = true;
  zefOnlineSession session(2, false);
  std::string received;
  EXPECT_EQ(session.SendFile(Url("/sink"), home / "big.bin", home / "in", &received, Record, -1),
            zefOnlineSession::kCancelled);
  server.ReleaseStalls();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(InIsEmpty());
  EXPECT_FALSE(zefOnlineSession::IsInternetCancelRequested());
}

// The offers page: fetched by a kind-0 session into the data folder and
// handed to the opener as a page of the program's own.
TEST_F(TransferTest, OffersPageReachesTheOpener) {
  fs::create_directories(home / "data/calvarin");
  zefOnlineSession session(0, false);
  std::string received;
  ASSERT_EQ(session.GetFile(Url("/adsv/CVAdSrv.asp?CLVRSOVREL"), home / "data/calvarin", &received,
                            zefOnlineSession::InternetTransferDone),
            zefOnlineSession::kDone);
  const std::string page = home / "data/calvarin/Opportun.htm";
  fs::rename(received, page);
  EXPECT_NE(TempDir::ReadFile(page).find("<html"), std::string::npos);
  EXPECT_TRUE(session.OpenUrl("file://" + page));
  std::string opened;
  for (int i = 0; i < 500 && opened.empty(); ++i) {
    usleep(10000);
    opened = TempDir::ReadFile(home / "opened");
  }
  EXPECT_EQ(opened, fs::canonical(page).string() + "\n");
  EXPECT_TRUE(boxes.empty());
}

// A status query names the SSN only in its address: no server log line,
// standard error or message holds it, also when the query fails.
TEST_F(TransferTest, SsnStaysOutOfLogsAndMessages) {
  const std::string ssn = "123456789";
  testing::internal::CaptureStderr();
  for (const bool fail : {false, true}) {
    server.SetFault(efsRoute::kAck, fail ? efsFault::kServerError : efsFault::kNone);
    zefOnlineSession session(2, false);
    std::string received;
    (void)session.GetFile(Url("/prod98/cgi/efack.cgi?ssn=" + ssn + "&caller=1"), home / "in", &received,
                          zefOnlineSession::InternetTransferDone);  // both outcomes are looked at below
    if (!fail) fs::remove(received);
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.find(ssn), std::string::npos);
  const Lines log = Log();
  EXPECT_FALSE(log.empty());
  for (const std::string& line : log) EXPECT_EQ(line.find(ssn), std::string::npos) << line;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].find(ssn), std::string::npos);
  EXPECT_TRUE(InIsEmpty());
}

}  // namespace
