#include "efile/online/zefOnlineSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "efile/online/status.h"
#include "efile/online/zefInternetClient.h"
#include "efile/online/zefProgressDialog.h"
#include "tests/efile/online/online_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class SessionTest : public OnlineTest {
 protected:
  std::string Dir() const { return config.path(); }
  std::string Received() const { return config / "trnFAKE01"; }
};

// The calls of one transfer, per kind, with the time-out and HTTP value
// entries only when asked for.
TEST_F(SessionTest, TransfersCallTheEntriesInOrder) {
  const std::string url = "https://efile.example/cgi";
  struct Case {
    const char* name;
    int kind;
    std::function<int(zefOnlineSession&, std::string*)> run;
    Lines calls;
  };
  // Kind 0 asks for the full setup and a browser name before it connects. Kinds 1 and 2 ask only
  // whether the reduced setup is needed, so their lists below start differently.
  const Lines ready0 = {"ICNeedFullSetup", "GetBrowserType 20 0"};
  // The head is taken by value, so joining the lists leaves ready0 unchanged for other rows.
  auto with = [](Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The kind also picks the connect mode: 0 gives 2, 1 gives 0 and 2 gives 1. A time-out of -1
  // adds no calls, while 30 puts 30 last in both the HTTP and the SSL entry. For SendData the HTTP
  // value 5 goes in the third place and the time-out place holds -1; that call comes after the
  // trusted root, whereas the time-out calls come before it.
  const Case cases[] = {
      {"get", 0,
       [&](zefOnlineSession& s, std::string* got) {
         return s.GetFile(url, Dir(), got, zefOnlineSession::InternetTransferDone);
       },
       with(ready0, {"ICOpenInet", "ICSetConnectInfo 2", "ICConnect", "ICGetFileRequest " + url + " 0",
                     "ICAddTrustedRoot null 0 1", "ICInitiate", "ICProcess 20 done", "ICCloseInet"})},
      {"send file, no time-out", 2,
       [&](zefOnlineSession& s, std::string* got) {
         return s.SendFile(url, "/x/return.dat", Dir(), got, zefOnlineSession::InternetTransferDone, -1);
       },
       {"ICNeedReducedSetup", "ICOpenInet", "ICSetConnectInfo 1", "ICConnect",
        "ICSendFileRequest " + url + " /x/return.dat 0", "ICAddTrustedRoot null 0 1", "ICInitiate",
        "ICProcess 20 done", "ICCloseInet"}},
      {"send file, 30 s", 2,
       [&](zefOnlineSession& s, std::string* got) {
         return s.SendFile(url, "/x/return.dat", Dir(), got, zefOnlineSession::InternetTransferDone, 30);
       },
       {"ICNeedReducedSetup", "ICOpenInet", "ICSetConnectInfo 1", "ICConnect",
        "ICSendFileRequest " + url + " /x/return.dat 0", "ICSetHTTPInfo 0 1 0 0 0 30", "ICSetSSLInfo 0 0 30",
        "ICAddTrustedRoot null 0 1", "ICInitiate", "ICProcess 20 done", "ICCloseInet"}},
      {"send data with an HTTP value", 1,
       [&](zefOnlineSession& s, std::string* got) {
         return s.SendData(url, "DDREQ", Dir(), got, zefOnlineSession::InternetTransferDone, 5, true);
       },
       {"ICNeedReducedSetup", "ICOpenInet", "ICSetConnectInfo 0", "ICConnect",
        "ICSendDataRequest " + url + " DDREQ 5 0", "ICAddTrustedRoot null 0 1", "ICSetHTTPInfo 0 1 5 0 0 -1",
        "ICInitiate", "ICProcess 20 done", "ICCloseInet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the log, so that each row is compared with its own calls only.
    UseLibrary("online-fake");
    zefOnlineSession session(c.kind, false);
    std::string received;
    EXPECT_EQ(c.run(session, &received), zefOnlineSession::kDone);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(received, Received());
    EXPECT_TRUE(std::filesystem::exists(received));
  }
  EXPECT_TRUE(boxes.empty());
}

// A session that is not ready calls no transfer entry: the user left the
// setup (nothing shown), or no browser is set (the browser message).
TEST_F(SessionTest, NotReadyCallsNoTransferEntry) {
  // The setup is needed and the user leaves it, so the log ends at the setup call and the browser
  // is never asked for.
  Set("fullNeeded", 1);
  Set("setupResult", zon::kSetupLeft);
  zefOnlineSession session(0, false);
  std::string received;
  EXPECT_EQ(session.GetFile("https://a.example/", Dir(), &received, zefOnlineSession::InternetTransferDone),
            zefOnlineSession::kFailed);
  EXPECT_EQ(Calls(), (Lines{"ICNeedFullSetup", "ICRunInternetSetup 0 1 1 [] [/fzrsetup.htm] 0 Calvarin"}));
  EXPECT_TRUE(boxes.empty());

  // The reload also puts fullNeeded back to 0, so this time the check gets past the setup and
  // stops at the empty browser name. The same session is used again, which shows that readiness is
  // asked for at each transfer.
  UseLibrary("online-fake");
  Set("browser", 0);
  EXPECT_EQ(session.GetFile("https://a.example/", Dir(), &received, zefOnlineSession::InternetTransferDone),
            zefOnlineSession::kFailed);
  EXPECT_EQ(Calls(), (Lines{"ICNeedFullSetup", "GetBrowserType 20 0"}));
  EXPECT_EQ(boxes, Lines{zafLoadText(11541)});
}

// A session that opens no page (the browser check skipped, as the update
// check's) needs no browser: no full setup, no browser message.
TEST_F(SessionTest, ASessionWithoutPagesNeedsNoBrowser) {
  Set("fullNeeded", 1);
  Set("browser", 0);
  std::uint16_t status = 0;
  // Kind 0 would normally ask for the full setup and a browser. Both are set to fail here, so the
  // last argument, which skips the browser check, is what lets the session open with status 0.
  zefOnlineSession session(true, false, 0, &status, 1, 1);
  EXPECT_EQ(status, 0);
  const Lines calls = Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "ICNeedReducedSetup");
  for (const std::string& call : calls) EXPECT_EQ(call.find("ICRunInternetSetup"), std::string::npos) << call;
  EXPECT_TRUE(boxes.empty());
}

// A status of the library is shown once unless quiet; the received file
// goes and the transfer fails.
TEST_F(SessionTest, FailureIsShownOnceUnlessQuiet) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    UseLibrary("online-fake");
    boxes.clear();
    Set("final", zon::kTimedOut);
    zefOnlineSession session(2, quiet);
    std::string received;
    EXPECT_EQ(session.SendFile("https://a.example/", "/x/f", Dir(), &received,
                               zefOnlineSession::InternetTransferDone, -1),
              zefOnlineSession::kFailed);
    EXPECT_EQ(boxes, quiet ? Lines{} : Lines{zafLoadText(11542)});
    EXPECT_FALSE(std::filesystem::exists(Received()));
  }
}

// Cancel: the wait passes it to the library, the transfer answers 1 with
// no message, and the received file goes (for SendData only when asked).
TEST_F(SessionTest, CancelEndsTheTransfer) {
  // Static so that the lambda can use it without a capture; a lambda with captures would not
  // convert to the plain function pointer the library takes.
  static int progress = 0;
  auto cancelling = [](std::int32_t kind, ICTransferStatus* record) -> std::uint16_t {
    // Progress reports have kind 0. The second one asks for the cancel, the waiting loop passes it
    // to the library, and the next pass finishes as cancelled. Each report is still handed on to
    // InternetTransferDone, which the session needs to learn of the end.
    if (kind == 0 && ++progress == 2) zefOnlineSession::RequestInternetCancel();
    return zefOnlineSession::InternetTransferDone(kind, record);
  };
  for (bool deleteFlag : {true, false}) {
    SCOPED_TRACE(deleteFlag);
    UseLibrary("online-fake");
    // Far more passes than the test needs, so that the transfer can end early only through the
    // cancel.
    Set("passes", 100);
    progress = 0;
    zefOnlineSession session(2, false);
    std::string received;
    EXPECT_EQ(session.SendData("https://a.example/", "x", Dir(), &received, cancelling, 0, deleteFlag),
              zefOnlineSession::kCancelled);
    const Lines calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ICCancel"), 1);
    EXPECT_EQ(calls.back(), "ICCloseInet");
    EXPECT_EQ(std::filesystem::exists(Received()), !deleteFlag);
    // The request is taken back by the end of the transfer; left standing, it would cancel the
    // next one too.
    EXPECT_FALSE(zefOnlineSession::IsInternetCancelRequested());
  }
  EXPECT_TRUE(boxes.empty());
}

// Kept-open sessions map their kind to the connect mode and share the
// client, counted.
TEST_F(SessionTest, KeptOpenSessionsShareTheClient) {
  const int modes[] = {2, 0, 1};
  for (int kind = 0; kind < 3; ++kind) {
    UseLibrary("online-fake");
    // Starts at a value no success gives, so the 0 expected below must have been written by the
    // constructor.
    std::uint16_t status = 99;
    {
      zefOnlineSession session(true, false, kind, &status, 1);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(session.GetConnectMode(), modes[kind]);
      EXPECT_EQ(Calls().back(), "ICSetConnectInfo " + std::to_string(modes[kind]));
      std::uint16_t second = 99;
      // A second session while the first is alive: each opens its own connection, but both count
      // on one client object.
      zefOnlineSession other(true, true, 2, &second, 1);
      EXPECT_EQ(GetSharedInternetClientCount(), 2);
      std::string received;
      EXPECT_EQ(other.GetFile("https://a.example/", Dir(), &received, zefOnlineSession::InternetTransferDone),
                zefOnlineSession::kDone);
    }
    // Both sessions are gone here, and the last one to go must have released the client.
    EXPECT_EQ(GetSharedInternetClientCount(), 0);
    EXPECT_EQ(GetSharedInternetClient(), nullptr);
    const Lines calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ICOpenInet"), 2);  // the transfer used its session's
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ICCloseInet"), 2);
  }
  // Without a connection: 26001, shown as the client's status only when
  // asked for it.
  Set("openNull", 1);
  std::uint16_t status = 0;
  { zefOnlineSession session(true, true, 2, &status, 1); }
  EXPECT_EQ(status, zon::kNoConnection);
  // Now the library gives a reason as well, and that status is reported instead of kNoConnection.
  // The single box expected below belongs to this session; the quiet one before it showed none.
  Set("openStatus", zon::kHostNotReached);
  { zefOnlineSession session(true, false, 2, &status, 0, 1); }
  EXPECT_EQ(status, zon::kHostNotReached);
  EXPECT_EQ(boxes, Lines{zafLoadText(11544)});
}

// Without the library every entry answers its missing value, the shared
// client is still made, and a transfer fails.
TEST_F(SessionTest, MissingLibraryAndEntries) {
  // The library folder is now the test's configuration folder, which holds no client library.
  UseLibrary("");
  EXPECT_FALSE(zefOnlineSession::IsInternetClientPresent());
  zefInternetClient client;
  std::uint16_t status = 0;
  EXPECT_EQ(client.OpenInet(&status), nullptr);
  EXPECT_EQ(client.Connect(nullptr), zon::kMissingEntry);
  EXPECT_EQ(client.Initiate(nullptr, nullptr), zon::kMissingEntry);
  EXPECT_EQ(client.CloseInet(nullptr), zon::kMissingEntry);
  EXPECT_EQ(zefSetConnectInfo(client, nullptr, 0), zon::kMissingEntry);
  EXPECT_EQ(zefBuildDDRequest(client, &status, nullptr, 0, nullptr, nullptr, nullptr), nullptr);
  zefInternetSetup setup;
  EXPECT_EQ(setup.OpenUrl("https://a.example/"), zon::kMissingEntry);
  // Sharing counts the client object, not a loaded library, so this succeeds. The count goes to 1
  // here, to 0 at the first release, and stays there at the second.
  EXPECT_TRUE(AcquireSharedInternetClient());
  EXPECT_NE(GetSharedInternetClient(), nullptr);
  ReleaseSharedInternetClient();
  ReleaseSharedInternetClient();  // the count is already 0
  EXPECT_EQ(GetSharedInternetClientCount(), 0);
  zefOnlineSession session(2, true);
  std::string received;
  EXPECT_EQ(session.GetFile("https://a.example/", Dir(), &received, zefOnlineSession::InternetTransferDone),
            zefOnlineSession::kFailed);

  // Two entries missing: no browser name (so kind 0 is not ready), and
  // no trusted root, which ends a transfer before it starts.
  UseLibrary("online-fake-missing");
  EXPECT_TRUE(zefOnlineSession::IsInternetClientPresent());
  // This session is quiet, yet the browser message is still shown: quiet does not silence the
  // readiness check.
  zefOnlineSession browser(0, true);
  EXPECT_FALSE(browser.CheckReady());
  EXPECT_EQ(boxes, Lines{zafLoadText(11541)});
  // This session was made while no library was there and now reaches the new one. The first line
  // of the log below comes from the other session's CheckReady. The log goes from the request
  // straight to ICCloseInet without ICInitiate, so no reply file was ever written.
  EXPECT_EQ(session.GetFile("https://a.example/", Dir(), &received, zefOnlineSession::InternetTransferDone),
            zefOnlineSession::kFailed);
  EXPECT_EQ(Calls(), (Lines{"ICNeedFullSetup", "ICNeedReducedSetup", "ICOpenInet", "ICSetConnectInfo 1",
                            "ICConnect", "ICGetFileRequest https://a.example/ 0", "ICCloseInet"}));
  EXPECT_FALSE(std::filesystem::exists(Received()));
}

// The trusted root of [OnLine] TrustedRoot reaches every request, from a
// PEM file as its DER bytes.
TEST_F(SessionTest, TrustedRootFromTheProgramIni) {
  std::filesystem::create_directories(config / "calvarin");
  // The two base64 lines are decoded as one text: AAEC gives the bytes 0, 1, 2 and Aw== gives 3,
  // hence the length 4 in the logged call.
  const std::string pem = config.Write("root.pem", "-----BEGIN CERTIFICATE-----\nAAEC\nAw==\n-----END CERTIFICATE-----\n");
  config.Write("calvarin/TPRWIN98.INI", "[OnLine]\nTrustedRoot=" + pem + "\n");
  EXPECT_EQ(zefOnlineSession::ReadTrustedRoot(), (std::vector<unsigned char>{0, 1, 2, 3}));
  zefOnlineSession session(2, true);
  std::string received;
  EXPECT_EQ(session.GetFile("https://a.example/", Dir(), &received, zefOnlineSession::InternetTransferDone),
            zefOnlineSession::kDone);
  const Lines calls = Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ICAddTrustedRoot root 4 1"), calls.end());
}

// An equals sign becomes %3D, and a slash directly before an ampersand marks it as literal: the
// pair becomes %26. A lone slash or ampersand stays. In "//&&=" the first slash is kept, the
// second joins the first ampersand, the other ampersand stays, giving "/%26&%3D". The old content
// of the output is replaced, even by an empty text.
TEST(EscapeQueryValue, EqualsAndSlashAmpersand) {
  const std::pair<const char*, const char*> cases[] = {
      {"a=b", "a%3Db"}, {"x/&y", "x%26y"}, {"x&y", "x&y"}, {"/=&", "/%3D&"}, {"//&&=", "/%26&%3D"}, {"", ""},
  };
  for (const auto& [text, escaped] : cases) {
    std::string out = "old";
    EXPECT_TRUE(zefOnlineSession::EscapeQueryValue(text, &out));
    EXPECT_EQ(out, escaped) << text;
  }
}

// The second path starts with the folder's own name but leads out of it through "..", so comparing
// the beginning of the text would not be enough. The last call shows that a file really inside is
// deleted.
TEST(DeleteTransferFile, OnlyInsideTheTransfersFolder) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir / "in");
  const std::string inside = dir.Write("in/trnA", "x");
  const std::string outside = dir.Write("trnB", "x");
  zefOnlineSession::DeleteTransferFile(outside, dir / "in");
  zefOnlineSession::DeleteTransferFile(dir / "in/../trnB", dir / "in");
  EXPECT_TRUE(std::filesystem::exists(outside));
  zefOnlineSession::DeleteTransferFile(inside, dir / "in");
  EXPECT_FALSE(std::filesystem::exists(inside));
}

}  // namespace

namespace {

// A page of the online services (the state order page) opens through the
// client's opener; an address that is no web page opens nothing.
TEST_F(SessionTest, OnlyWebPagesOpenThroughTheClient) {
  struct Case {
    const char* url;
    bool opened;
  };
  // The scheme is matched without regard to case, and the address reaches the opener as it was
  // written. Other schemes, plain paths and an empty text are refused.
  const Case cases[] = {{"https://order.example/state?st=NY", true},
                        {"HTTP://order.example/", true},
                        {"file:///etc/passwd", false},
                        {"/usr/bin/xterm", false},
                        {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    UseLibrary("online-fake");
    EXPECT_EQ(zefOpenWebPage(c.url), c.opened);
    const Lines calls = Calls();
    const bool asked = std::find(calls.begin(), calls.end(), std::string("ICOpenUrl ") + c.url) != calls.end();
    EXPECT_EQ(asked, c.opened) << testing::PrintToString(calls);
    if (!c.opened) {
      // A refused address must not reach the library at all, not even for a setup or browser
      // question.
      EXPECT_TRUE(calls.empty()) << testing::PrintToString(calls);
    }
  }
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
