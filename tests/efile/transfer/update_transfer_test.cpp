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
#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefUpdateCatalog.h"
#include "tests/efile/transfer/update_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;


// Cancels once the download of the nth payload (1-based) has moved bytes;
// transfers are counted by their last records.
int g_cancelAt = 0;
int g_finished = 0;

std::uint16_t Watch(std::int32_t kind, ICTransferStatus* record) {
  if (kind == 0 && g_finished == g_cancelAt - 1 && record->phase == IC_PHASE_DOWNLOADING && record->received > 0)
    zefOnlineSession::RequestInternetCancel();
  if (kind == 1) ++g_finished;
  return zefOnlineSession::InternetTransferDone(kind, record);
}

class UpdateTransferTest : public UpdateServerTest {
 protected:
  void SetUp() override {
    UpdateServerTest::SetUp();
    g_cancelAt = 0;
    g_finished = 0;
  }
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
  Offer("fed", "fed:3-4", Pattern(32 << 20, 3));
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
  EXPECT_EQ(g_finished, 2);  // the third never started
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

// Records that name a file other than the component's, or no plain name,
// are refused: nothing is marked downloaded and no file of them stays.
TEST_F(UpdateTransferTest, RecordsNamingAnotherFileAreRefused) {
  Offer("tax", "tax:1-5", "payload");
  std::unique_ptr<zefUpdateCatalog> catalog = Checked();
  ASSERT_EQ(catalog->GetUpdates().size(), 1u);
  for (const char* name : {"y.rtp", "../x.rtp", "tax.ver"}) {
    server.SetUpdateStoredName(name);
    zefOnlineSession session(1, true);
    EXPECT_EQ(session.DownloadUpdates(catalog.get(), 14, zefOnlineSession::InternetTransferDone),
              zefOnlineSession::kFailed)
        << name;
    EXPECT_FALSE(catalog->GetUpdates()[0].downloaded) << name;
    EXPECT_TRUE(UpdFiles().empty()) << name;
  }
  // A check whose record names another component's version file offers nothing.
  server.SetUpdateStoredName("fed.ver");
  std::unique_ptr<zefUpdateCatalog> checked = Checked();
  EXPECT_TRUE(checked->GetUpdates().empty());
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
