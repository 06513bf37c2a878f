// Dod-arudu Ridovud's check and download through the client library against
// the project's server serving a folder of offers: answers 11004 for what
// is current, resumes an interrupted payload from its ".upd", stops at a
// cancel, deletes a payload whose digest is not its offer's, and makes no
// network call when the setting names a local folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "efile/client/fzrclient.h"
#include "efile/online/status.h"
#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefUpdateCatalog.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/program_window_test.h"
#include "tests/support/tempdir.h"
#include "tools/efileserver/efsServer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

std::string Pattern(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977 + seed) & 0xFF);
  return bytes;
}

// Cancels once the download of the nth payload (1-based) has moved bytes.
int g_cancelAt = 0;
int g_downloadsSeen = 0;
bool g_inDownload = false;

std::uint16_t Watch(std::int32_t kind, ICTransferStatus* record) {
  if (kind == 0 && record->phase == IC_PHASE_DOWNLOADING && record->received > 0 && !g_inDownload) {
    g_inDownload = true;
    ++g_downloadsSeen;
  }
  if (kind == 0 && g_inDownload && g_downloadsSeen == g_cancelAt && record->received > 0)
    zefOnlineSession::RequestInternetCancel();
  if (kind == 1) g_inDownload = false;
  return zefOnlineSession::InternetTransferDone(kind, record);
}

class UpdateTransferTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    m_libraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_BUILD_DIR "/program");
    for (const char* dir : {"config/calvarin", "inst", "upd", "offers"}) fs::create_directories(home / dir);
    efsOptions options;
    options.stateDir = home / "state";
    options.offersDir = home / "offers";
    ASSERT_EQ(server.Start(options), 0);
    Settings(server.GetBaseUrl() + "/bin/onlc/datadld3x.cgi");
    home.Write("config/calvarin/PROD.INI", "[UninstallInfo]\nInstDir=" + (home / "inst") + "\n");
    home.Write("inst/group.ver", "tax:1-2\t" + (home / "inst") + "\tTax\t1\tUpdaterFile:tax.bin\nfed:3-1\t" +
                                     (home / "inst") + "\tFederal\t1\t\nstate:2-0\t" + (home / "inst") +
                                     "\tState\t1\t\n");
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      char text[1024] = {};
      GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      boxes.push_back(text);
      SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
    });
    g_cancelAt = 0;
    g_downloadsSeen = 0;
    g_inDownload = false;
  }
  void TearDown() override {
    server.Stop();
    wsSetLibraryDirectory(m_libraries);
    ProgramWindowTest::TearDown();
  }
  void Settings(const std::string& update) {
    home.Write("config/calvarin/TPRWIN98.INI", "[OnLine]\nTrustedRoot=" + (home / "state/ca.der") +
                                                   "\nUpdate=" + update + "\n[UninstallInfo]\nUpdateDir=" +
                                                   (home / "upd") + "\n");
  }
  // An offer in the server's folder; its digest unless one is given.
  void Offer(const std::string& name, const std::string& version, const std::string& payload,
             std::string digest = std::string()) {
    home.Write("offers/" + name + ".rtp", payload);
    if (digest.empty()) {
      ASSERT_TRUE(zefUpdate::FileDigest(home / ("offers/" + name + ".rtp"), &digest));
    }
    home.Write("offers/" + name + ".ver", "[General]\nVersion=" + version + "\nDescription=New " + name +
                                              "\nDetails0=\"better\"\nSHA256=" + digest + "\n");
  }
  // A catalog over the installed components, checked against the server.
  std::unique_ptr<zefUpdateCatalog> Checked() {
    zbsStatus status = 0;
    auto catalog = std::make_unique<zefUpdateCatalog>(&status, home / "upd/Updates.dat", "PROD");
    EXPECT_EQ(catalog->LoadInstalled("PROD"), 0);
    zefOnlineSession session(1, true);
    EXPECT_EQ(session.CheckForUpdates(catalog.get(), 14, zefOnlineSession::InternetTransferDone),
              zefOnlineSession::kDone);
    EXPECT_EQ(catalog->MergeInstalled(), 0);
    for (zefUpdateComponent& component : catalog->GetUpdates()) component.update = !component.IsCurrent();
    catalog->DropUnneeded();
    return catalog;
  }
  std::vector<std::string> UpdFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home / "upd")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir home;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").c_str()};
  testsupport::ScopedEnv data{"XDG_DATA_HOME", (home / "data").c_str()};
  efsServer server;
  std::vector<std::string> boxes;

 private:
  std::string m_libraries;
};

TEST_F(UpdateTransferTest, TheCheckOffersOnlyWhatIsNewer) {
  Offer("tax", "tax:1-5", "tax payload");
  Offer("fed", "fed:3-1", "same version");  // the server answers 11004
  std::unique_ptr<zefUpdateCatalog> catalog = Checked();
  ASSERT_EQ(catalog->GetUpdates().size(), 1u);
  const zefUpdateComponent& tax = catalog->GetUpdates()[0];
  EXPECT_EQ(tax.updateVersion, "tax:1-5");
  EXPECT_EQ(tax.description, "New tax");
  EXPECT_EQ(tax.details, "better");
  EXPECT_EQ(tax.digest.size(), 64u);
  EXPECT_TRUE(UpdFiles().empty());  // reply and version files are gone
  EXPECT_TRUE(boxes.empty());
  const std::vector<efsRecordedRequest> requests = server.GetRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/bin/onlc/datadld3x.cgi");
}

TEST_F(UpdateTransferTest, AnInterruptedDownloadResumesAndEndsWhole) {
  const std::string payload = Pattern(3 << 20, 1);
  Offer("tax", "tax:1-5", payload);
  std::unique_ptr<zefUpdateCatalog> catalog = Checked();
  ASSERT_EQ(catalog->GetUpdates().size(), 1u);
  server.SetUpdateAbortAfter(1 << 20);
  zefOnlineSession session(1, true);
  EXPECT_EQ(session.DownloadUpdates(catalog.get(), 14, zefOnlineSession::InternetTransferDone),
            zefOnlineSession::kFailed);
  EXPECT_FALSE(catalog->GetUpdates()[0].downloaded);
  ASSERT_EQ(UpdFiles(), std::vector<std::string>{"tax.upd"});
  const std::uintmax_t kept = fs::file_size(home / "upd/tax.upd");
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, payload.size());

  server.SetUpdateAbortAfter(0);
  server.ClearRequests();
  EXPECT_EQ(session.DownloadUpdates(catalog.get(), 14, zefOnlineSession::InternetTransferDone),
            zefOnlineSession::kDone);
  EXPECT_TRUE(catalog->GetUpdates()[0].downloaded);
  EXPECT_EQ(catalog->GetUpdates()[0].updateFile, home / "upd/tax.rtp");
  EXPECT_TRUE(TempDir::ReadFile(home / "upd/tax.rtp") == payload);
  EXPECT_EQ(UpdFiles(), std::vector<std::string>{"tax.rtp"});
  // The second request asked for the rest only.
  ASSERT_EQ(server.GetRequests().size(), 1u);
  EXPECT_LT(server.GetRequests()[0].bodySize, 200u);
}

TEST_F(UpdateTransferTest, CancelDuringTheSecondOfThreeDownloads) {
  Offer("tax", "tax:1-5", Pattern(1 << 20, 2));
  Offer("fed", "fed:3-4", Pattern(8 << 20, 3));
  Offer("state", "state:2-1", Pattern(1 << 20, 4));
  std::unique_ptr<zefUpdateCatalog> catalog = Checked();
  ASSERT_EQ(catalog->GetUpdates().size(), 3u);
  g_cancelAt = 2;
  zefOnlineSession session(1, true);
  EXPECT_EQ(session.DownloadUpdates(catalog.get(), 14, Watch), zefOnlineSession::kCancelled);
  EXPECT_TRUE(catalog->GetUpdates()[0].downloaded);
  EXPECT_FALSE(catalog->GetUpdates()[1].downloaded);
  EXPECT_FALSE(catalog->GetUpdates()[2].downloaded);
  EXPECT_EQ(UpdFiles(), (std::vector<std::string>{"fed.upd", "tax.rtp"}));
  EXPECT_EQ(g_downloadsSeen, 2);
}

TEST_F(UpdateTransferTest, APayloadWithAnotherDigestIsDeleted) {
  Offer("tax", "tax:1-5", "tampered", std::string(64, 'a'));
  std::unique_ptr<zefUpdateCatalog> catalog = Checked();
  ASSERT_EQ(catalog->GetUpdates().size(), 1u);
  zefOnlineSession session(1, true);
  EXPECT_EQ(session.DownloadUpdates(catalog.get(), 14, zefOnlineSession::InternetTransferDone),
            zefOnlineSession::kFailed);
  EXPECT_FALSE(catalog->GetUpdates()[0].downloaded);
  EXPECT_TRUE(UpdFiles().empty());
}

TEST_F(UpdateTransferTest, ALocalFolderMakesNoNetworkCall) {
  Offer("tax", "tax:1-5", "from the folder");
  Settings(home / "offers");
  std::unique_ptr<zefUpdateCatalog> catalog = Checked();
  ASSERT_EQ(catalog->GetUpdates().size(), 1u);
  zefOnlineSession session(1, true);
  EXPECT_EQ(session.DownloadUpdates(catalog.get(), 14, zefOnlineSession::InternetTransferDone),
            zefOnlineSession::kDone);
  EXPECT_TRUE(catalog->GetUpdates()[0].downloaded);
  EXPECT_EQ(TempDir::ReadFile(home / "upd/tax.rtp"), "from the folder");
  EXPECT_TRUE(server.GetRequests().empty());
}

TEST(UpdateRequestItems, NamesAndVersionNumbers) {
  EXPECT_EQ(zefOnlineSession::VersionNumber("tax:1-12"), 112);
  EXPECT_EQ(zefOnlineSession::VersionNumber("tax"), 0);
  ICDDRequestItem item;
  zefOnlineSession::FillRequestItem(6, std::string(22, 'n') + ".ver", 2, 112, 3, &item);
  EXPECT_EQ(std::string(item.name), std::string(22, 'n') + ".ve");  // 26 characters cut to 25
  EXPECT_EQ(item.version, 112);
  EXPECT_EQ(item.index, 3);
}

}  // namespace
