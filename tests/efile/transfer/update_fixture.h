// Dod-arudu Ridovud against the project's server: a folder of offers the
// server serves, a product installed with three components (tax carries
// its own updater file), the program INI pointing at both.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefUpdateCatalog.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/program_window_test.h"
#include "tests/support/tempdir.h"
#include "tools/efileserver/efsServer.h"

inline std::string Pattern(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977 + seed) & 0xFF);
  return bytes;
}

class UpdateServerTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    m_libraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_BUILD_DIR "/program");
    for (const char* dir : {"config/calvarin", "inst", "upd", "offers"}) std::filesystem::create_directories(home / dir);
    efsOptions options;
    options.stateDir = home / "state";
    options.offersDir = home / "offers";
    ASSERT_EQ(server.Start(options), 0);
    Settings(Address());
    // A browser is set up: the dialog's session is a full one.
    home.Write("config/calvarin/hvtic.ini", "[Setup]\nBrowser=/bin/true\n");
    home.Write("config/calvarin/PROD.INI", "[UninstallInfo]\nInstDir=" + (home / "inst") + "\n");
    home.Write("inst/group.ver", "tax:1-2\t" + (home / "inst") + "\tTax\t1\tUpdaterFile:tax.bin\nfed:3-1\t" +
                                     (home / "inst") + "\tFederal\t1\t\nstate:2-0\t" + (home / "inst") +
                                     "\tState\t1\t\n");
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      char text[1024] = {};
      GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      boxes.push_back(text);
      SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + boxAnswer, BN_CLICKED), 0);
    });
  }
  void TearDown() override {
    server.Stop();
    wsSetLibraryDirectory(m_libraries);
    ProgramWindowTest::TearDown();
  }
  // The program INI: the update address (or folder), the update folder,
  // the program's installation folder; more lines at the end.
  void Settings(const std::string& update, const std::string& more = std::string()) {
    home.Write("config/calvarin/TPRWIN98.INI", "[OnLine]\nTrustedRoot=" + (home / "state/ca.der") +
                                                   "\nUpdate=" + update + "\n" + more + "[UninstallInfo]\nUpdateDir=" +
                                                   (home / "upd") + "\nInstDir=" + (home / "inst") + "\n");
  }
  std::string Address() const { return server.GetBaseUrl() + "/bin/onlc/datadld3x.cgi"; }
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
    for (const auto& entry : std::filesystem::directory_iterator(home / "upd")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir home;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").c_str()};
  testsupport::ScopedEnv data{"XDG_DATA_HOME", (home / "data").c_str()};
  efsServer server;
  std::vector<std::string> boxes;
  // The button (from 0) that answers the message boxes.
  int boxAnswer = 0;

 private:
  std::string m_libraries;
};

