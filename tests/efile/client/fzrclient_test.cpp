// The Internet-client library through its C entries: addresses it refuses,
// a server it cannot reach, the data-download containers, the setup and
// the browser, its messages.
#include "efile/client/fzrclient.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// What the callback saw of the one request running.
struct Seen {
  std::vector<ICTransferStatus> progress;
  int finished = 0;
  std::uint16_t status = 0;
  std::string file;
};
Seen* g_seen = nullptr;

std::uint16_t Record(std::int32_t kind, ICTransferStatus* record) {
  if (kind == 0) {
    g_seen->progress.push_back(*record);
  } else {
    ++g_seen->finished;
    g_seen->status = record->status;
    g_seen->file = record->file != nullptr ? record->file : "";
  }
  return 0;
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override { g_seen = &seen; }
  void TearDown() override { g_seen = nullptr; }
  // Runs the request to its last record, at most the given passes.
  void Run(HICCONNECTION connection, int passes = 500) {
    for (int i = 0; i < passes && seen.finished == 0; ++i) ASSERT_EQ(ICProcess(connection, 20), IC_OK);
  }
  TempDir home;
  ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").c_str()};
  ScopedEnv data{"XDG_DATA_HOME", (home / "data").c_str()};
  Seen seen;
};

// Only https addresses are taken: nothing else starts, and no file is made.
TEST_F(ClientTest, RefusesAllButHttps) {
  std::uint16_t status = 0;
  HICCONNECTION connection = ICOpenInet(&status);
  ASSERT_NE(connection, nullptr);
  for (const char* url : {"http://127.0.0.1:1/efack.cgi?ssn=1", "ftp://host/file", "file:///etc/passwd",
                          "https://", "https://host/a b", "efile.example", ""}) {
    SCOPED_TRACE(url);
    status = 0;
    EXPECT_EQ(ICGetFileRequest(&status, connection, url, home.path().c_str(), Record, 0), nullptr);
    EXPECT_EQ(status, IC_BAD_URL);
  }
  status = 0;
  EXPECT_EQ(ICSendDataRequest(&status, connection, "http://a/", "x", 1, home.path().c_str(), Record, 0), nullptr);
  EXPECT_EQ(status, IC_BAD_URL);
  EXPECT_EQ(ICCloseInet(connection), IC_OK);
  EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 0);
}

// A server that is not there: one last record with 1620, after progress
// that begins with the name lookup; the reply file was made 0600 and is
// the caller's to remove.
TEST_F(ClientTest, HostNotReached) {
  std::uint16_t status = 0;
  HICCONNECTION connection = ICOpenInet(&status);
  ASSERT_NE(connection, nullptr);
  HICREQUEST request =
      ICSendDataRequest(&status, connection, "https://127.0.0.1:1/efvalidate98.cgi", "data", 4, home.path().c_str(),
                        Record, 0);
  ASSERT_NE(request, nullptr);
  ASSERT_EQ(status, IC_OK);
  EXPECT_EQ(ICAddTrustedRoot(request, nullptr, 0, 1), IC_OK);
  ASSERT_EQ(ICInitiate(connection, request), IC_OK);
  Run(connection);
  EXPECT_EQ(seen.finished, 1);
  EXPECT_EQ(seen.status, IC_HOST_NOT_REACHED);
  ASSERT_FALSE(seen.file.empty());
  EXPECT_EQ(fs::path(seen.file).parent_path(), fs::path(home.path()));
  EXPECT_EQ(fs::path(seen.file).filename().string().rfind("trn", 0), 0u);
  struct stat info {};
  ASSERT_EQ(stat(seen.file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The request is gone with its last record.
  EXPECT_EQ(ICCancel(connection, request), IC_BAD_ARGUMENT);
  EXPECT_EQ(ICCloseInet(connection), IC_OK);
}

// Cancelled before it could end: the last record says so, and a request
// that never ran leaves no file when its connection closes.
TEST_F(ClientTest, CancelAndClose) {
  std::uint16_t status = 0;
  HICCONNECTION connection = ICOpenInet(&status);
  HICREQUEST request = ICGetFileRequest(&status, connection, "https://127.0.0.1:1/x", home.path().c_str(), Record, 0);
  ASSERT_NE(request, nullptr);
  ASSERT_EQ(ICInitiate(connection, request), IC_OK);
  EXPECT_EQ(ICCancel(connection, request), IC_OK);
  Run(connection, 1);
  EXPECT_EQ(seen.finished, 1);
  EXPECT_EQ(seen.status, IC_CANCELLED);
  ASSERT_FALSE(seen.progress.empty());
  EXPECT_EQ(seen.progress.back().phase, static_cast<std::uint32_t>(IC_PHASE_CANCELLED));
  fs::remove(seen.file);
  HICREQUEST idle = ICGetFileRequest(&status, connection, "https://127.0.0.1:1/y", home.path().c_str(), Record, 0);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(ICCloseInet(connection), IC_OK);
  EXPECT_TRUE(fs::is_empty(home.path()));
}

// The request text, byte for byte, with a partial download to resume.
TEST_F(ClientTest, BuildsTheDataDownloadRequest) {
  ICDDRequestHeader header{14, 0, 2, 0, 0};
  ICDDRequestItem items[2] = {};
  items[0].kind = 6;
  std::snprintf(items[0].name, sizeof items[0].name, "%s", "FEDFORMS.ver");
  items[0].value = 2;
  items[0].version = 112;
  items[1].kind = 1;
  std::snprintf(items[1].name, sizeof items[1].name, "%s", "STATE_CA.rtp");
  items[1].value = 1;
  items[1].version = 3;
  items[1].index = 1;
  const std::string partial = home.Write("STATE_CA.upd", "12345");
  std::uint16_t status = 0;
  std::uint32_t length = 0;
  char* text = ICSBuildDDRequest(&status, &length, 2, items, &header, partial.c_str());
  ASSERT_NE(text, nullptr);
  const std::string expected =
      "DDREQ 1\nheader 14 0 2 0 0\nresume 5\nitem 6 2 112 0 FEDFORMS.ver\nitem 1 1 3 1 STATE_CA.rtp\nend\n";
  EXPECT_EQ(std::string(text), expected);
  EXPECT_EQ(length, expected.size());
  ICSFreeRequest(text);

  std::snprintf(items[0].name, sizeof items[0].name, "%s", "../up");
  status = 0;
  EXPECT_EQ(ICSBuildDDRequest(&status, &length, 1, items, &header, nullptr), nullptr);
  EXPECT_EQ(status, IC_BAD_NAME);
}

// A hand-written reply: each record's bytes in a file of its own (0600),
// the first after the partial download's bytes.
TEST_F(ClientTest, UnpacksTheDataDownloadReply) {
  fs::create_directories(home / "up");
  const std::string reply = home.Write(
      "reply", std::string("DDREP 1\nrecord 0 1 3 STATE_CA.rtp\nabc\nrecord 11004 0 0 FEDFORMS.ver\n\nend\n"));
  const std::string partial = home.Write("STATE_CA.upd", "12");
  std::uint16_t status = 0;
  std::uint32_t count = 0;
  ICDDReply* unpacked = ICSUnpackDDReply(&status, reply.c_str(), partial.c_str(), (home / "up").c_str(), 1, &count);
  ASSERT_NE(unpacked, nullptr);
  ASSERT_EQ(unpacked->count, 2);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(unpacked->records[0].code, 0);
  EXPECT_EQ(unpacked->records[0].index, 1);
  EXPECT_STREQ(unpacked->records[0].name, "STATE_CA.rtp");
  EXPECT_EQ(TempDir::ReadFile(unpacked->records[0].path), "12abc");
  struct stat info {};
  ASSERT_EQ(stat(unpacked->records[0].path, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(unpacked->records[1].code, 11004);
  EXPECT_EQ(TempDir::ReadFile(unpacked->records[1].path), "");
  ICSFreeDDReply(unpacked);

  // Refused: names that are no plain names, a cut record, another format;
  // nothing stays behind.
  const std::pair<std::string, std::uint16_t> bad[] = {
      {"DDREP 1\nrecord 0 0 1 ../evil\nx\nend\n", IC_BAD_NAME},
      {"DDREP 1\nrecord 0 0 1 a/b\nx\nend\n", IC_BAD_NAME},
      {"DDREP 1\nrecord 0 0 1 ..\nx\nend\n", IC_BAD_NAME},
      {"DDREP 1\nrecord 0 0 1 good\nx\nrecord 0 0 9 cut\nxy", IC_BAD_REPLY},
      {"DDREP 2\nend\n", IC_BAD_REPLY},
  };
  for (const auto& [text, expected] : bad) {
    SCOPED_TRACE(text);
    fs::remove_all(home / "up");
    fs::create_directories(home / "up");
    home.Write("bad", text);
    status = 0;
    EXPECT_EQ(ICSUnpackDDReply(&status, (home / "bad").c_str(), nullptr, (home / "up").c_str(), 1, &count), nullptr);
    EXPECT_EQ(status, expected);
    EXPECT_TRUE(fs::is_empty(home / "up"));
  }
}

// The setup: a browser is needed until one is set; pages open with it,
// started with the address as its one argument; only http, https and the
// program's own pages are opened.
TEST_F(ClientTest, BrowserSetupAndPages) {
  std::int32_t needed = 0;
  EXPECT_EQ(ICNeedFullSetup(&needed), IC_OK);
  EXPECT_EQ(needed, 1);
  EXPECT_EQ(ICNeedReducedSetup(&needed), IC_OK);
  EXPECT_EQ(needed, 0);
  EXPECT_EQ(ICOpenUrl("https://offers.example/"), IC_NO_BROWSER);

  // An opener that notes its arguments.
  const std::string opened = home / "opened";
  const std::string opener = home.Write("opener", "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + opened + "'\n");
  fs::permissions(opener, fs::perms::owner_all);
  fs::create_directories(home / "config/calvarin");
  home.Write("config/calvarin/hvtic.ini", "[Transfer]\nStallSeconds=5\n[Setup]\nBrowser=" + opener + "\n");
  EXPECT_EQ(ICNeedFullSetup(&needed), IC_OK);
  EXPECT_EQ(needed, 0);
  char name[8] = "x";
  std::int32_t value = 5;
  EXPECT_EQ(GetBrowserType(name, sizeof name, &value), IC_OK);
  EXPECT_STREQ(name, "opener");

  fs::create_directories(home / "data/calvarin");
  const std::string page = home.Write("data/calvarin/Opportun.htm", "<html/>");
  const std::string outside = home.Write("outside.htm", "<html/>");
  EXPECT_EQ(ICOpenUrl("https://offers.example/?a=1&b=2"), IC_OK);
  EXPECT_EQ(ICOpenUrl(("file://" + page).c_str()), IC_OK);
  for (const std::string& refused : {"file://" + outside, std::string("javascript:alert(1)"), page + "/../../outside.htm",
                                     std::string("https://a.example/\n--x")})
    EXPECT_EQ(ICOpenUrl(refused.c_str()), IC_BAD_URL) << refused;
  // Both started programs end quickly; wait for both notes.
  const std::string expectedPage = fs::canonical(page).string() + "|";
  std::string notes;
  for (int i = 0; i < 500; ++i) {
    notes = TempDir::ReadFile(opened);
    if (notes.find(expectedPage) != std::string::npos && notes.find("offers") != std::string::npos) break;
    usleep(10000);
  }
  EXPECT_NE(notes.find("https://offers.example/?a=1&b=2|"), std::string::npos);
  EXPECT_NE(notes.find(expectedPage), std::string::npos);

  // The program the user chose is kept when it can be run; a file that is
  // no program, or a relative name, is refused and the setting stays.
  for (const std::string& refused : {page, std::string("opener"), std::string(home / "missing")})
    EXPECT_EQ(ICRunInternetSetup(nullptr, 0, 1, 1, refused.c_str(), "", 1, "Calvarin"), IC_NO_BROWSER) << refused;
  EXPECT_EQ(GetBrowserType(name, sizeof name, &value), IC_OK);
  EXPECT_STREQ(name, "opener");
  const std::string chosen = home.Write("mybrowser", "#!/bin/sh\n");
  fs::permissions(chosen, fs::perms::owner_all);
  EXPECT_EQ(ICRunInternetSetup(nullptr, 0, 1, 1, chosen.c_str(), "", 1, "Calvarin"), IC_OK);
  EXPECT_EQ(GetBrowserType(name, sizeof name, &value), IC_OK);
  EXPECT_STREQ(name, "mybrows");  // cut to the buffer

  // The setup keeps what it finds (when the desktop has an opener).
  if (fs::exists("/usr/bin/xdg-open")) {
    fs::remove(home / "config/calvarin/hvtic.ini");
    EXPECT_EQ(ICRunInternetSetup(nullptr, 0, 1, 1, "", "", 1, "Calvarin"), IC_OK);
    EXPECT_EQ(GetBrowserType(name, sizeof name, &value), IC_OK);
    EXPECT_STREQ(name, "xdg-ope");  // cut to the buffer
  }
}

// The library's own texts go to the display the program sets.
TEST_F(ClientTest, ShowErrorUsesTheDisplay) {
  static std::vector<std::string> shown;
  ICSetMessageDisplay([](void* parent, const char* text) {
    EXPECT_EQ(parent, nullptr);
    shown.push_back(text);
  });
  EXPECT_EQ(ICShowError(0x10000u | IC_UNTRUSTED, nullptr, 0), IC_OK);
  EXPECT_EQ(ICShowError(4242, nullptr, 0), IC_OK);
  ICSetMessageDisplay(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("certificate"), std::string::npos);
  EXPECT_NE(shown[1].find("4242"), std::string::npos);
}

}  // namespace
