// The update check over a catalogue and a connection of the test's own,
// and the dialog of an update that waits in the Updates directory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interviewui/steps/zkcUpdateDialogs.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winctl/winctl.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "shell/framework/zafApp.h"

namespace {

class Catalog : public zkcUpdateCatalog {
 public:
  zbsStatus LoadInstalled(const std::string& ini) override {
    loadedFrom = ini;
    return loadStatus;
  }
  std::size_t GetEntryCount() const override { return current.size(); }
  zbsStatus MergeInstalled() override { return 0; }
  bool IsCurrent(std::size_t entry) const override { return current[entry]; }
  void SetNeedsUpdate(std::size_t entry, bool needs) override { needed[entry] = needs; }
  bool NeedsUpdate(std::size_t entry) const override { return needed[entry]; }
  std::size_t CountNeeded() override {
    std::size_t n = 0;
    for (bool b : needed) n += b ? 1 : 0;
    return n;
  }
  zbsStatus loadStatus = 0;
  std::string loadedFrom;
  std::vector<bool> current;
  std::vector<bool> needed;
};

// Reports the states given, then answers the result; records the progress
// line after each report.
class Connection : public zkcOnlineConnection {
 public:
  int RunUpdateTransfer(zkcUpdateCatalog*, const std::string& server, zkcTransferCallback callback) override {
    usedServer = server;
    for (std::uint32_t state : states) {
      zkcTransferInfo info{state};
      (void)callback(0, &info);
      lines.push_back(Line());
    }
    if (result != 1) (void)callback(1, nullptr);
    return result;
  }
  std::string Line() const {
    char text[128] = {};
    GetDlgItemText(dialog, zkc::kProgress, text, sizeof text);
    return text;
  }
  std::vector<std::uint32_t> states;
  int result = 0;
  HWND dialog = nullptr;
  std::string usedServer;
  std::vector<std::string> lines;
};

class CheckDialog : public zkcUpdateCheckDialog {
 public:
  CheckDialog(Catalog* catalog, Connection* connection)
      : zkcUpdateCheckDialog(catalog, "updates.example"), m_fake(connection) {}
  ~CheckDialog() override { delete m_fake; }  // a check that stopped before connecting

 protected:
  zbsStatus CreateConnection() override {
    if (m_fake == nullptr) return zkcOnlineUpdateDialog::CreateConnection();
    m_fake->dialog = m_hWnd;
    m_connection.reset(m_fake);
    m_fake = nullptr;
    return 0;
  }

 private:
  Connection* m_fake;
};

class UpdateDialogsTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    module = LoadResourceModule(CALVARIN_PROGRAM_RES);
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
  }
  void TearDown() override {
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    wtWindowTest::TearDown();
  }

  struct Outcome {
    std::string text;
    std::string progress;
    bool update = false;
    bool details = false;
    bool updateIsDefault = false;
  };
  // Runs the check dialog; what it showed once the check had run.
  Outcome Run(Catalog* catalog, Connection* connection) {
    Outcome out;
    responder.AnswerWith(zkc::kCheckTemplate, [&](HWND dialog) {
      char text[512] = {};
      GetDlgItemText(dialog, zkc::kText, text, sizeof text);
      out.text = text;
      GetDlgItemText(dialog, zkc::kProgress, text, sizeof text);
      out.progress = text;
      out.update = IsWindowEnabled(GetDlgItem(dialog, zkc::kUpdate));
      out.details = IsWindowEnabled(GetDlgItem(dialog, zkc::kDetails));
      out.updateIsDefault = (GetWindowLongPtr(GetDlgItem(dialog, zkc::kUpdate), GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CheckDialog dialog(catalog, connection);
    (void)dialog.DoModal();
    return out;
  }

  zafApp app;
  HINSTANCE module = nullptr;
};

TEST_F(UpdateDialogsTest, TheDialogTextsAndTheTransferStatesReadAsTheUserSeesThem) {
  const char* const texts[] = {
      "Checking for updates ...",
      "Dod-arudu ridovud problem ...",
      "TPRWIN98.INI",
      ("No updates are currently available. For more information on Dod-arudu ridovud, select Online Support "
       "Solutions from the Help menu. Click Cancel to continue."),
      "An update is available for your product.  To install the update, just press the update button",
      "Downloading updates ...",
      "Update cancelled",
  };
  Catalog catalog;
  CheckDialog dialog(&catalog, nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(dialog.GetText(i), texts[i]) << i;
  EXPECT_EQ(dialog.GetText(7), "");

  const char* const states[] = {"Looking up name...",   "Contacting host...",   "Uploading data...",
                                "Downloading data...",  "Processing request...", "Request cancelled",
                                "",                     ""};
  const std::uint32_t numbers[] = {0, 1, 2, 3, 4, 5, 6, 0xFFFFFFFFu};
  for (std::size_t i = 0; i < std::size(numbers); ++i) EXPECT_EQ(zkc::ProgressText(numbers[i]), states[i]) << i;
}

TEST_F(UpdateDialogsTest, TheCheckTurnsItsResultIntoTheTextAndTheButtons) {
  const std::string problem = "Dod-arudu ridovud problem ...";
  struct Case {
    const char* name;
    zbsStatus load;
    std::vector<bool> current;
    int transfer;
    bool connected;
    std::string text;
    bool offered;
  };
  const Case cases[] = {
      {"catalogue unreadable", 2, {false}, 0, true, problem, false},
      {"empty catalogue", 0, {}, 0, true, problem, false},
      {"no connection", 0, {false}, 0, false, problem, false},
      {"transfer failed", 0, {false}, 7, true, problem, false},
      {"all installed", 0, {true, true}, 0, true,
       "No updates are currently available. For more information on Dod-arudu ridovud, select Online Support "
       "Solutions from the Help menu. Click Cancel to continue.",
       false},
      {"one to update", 0, {true, false}, 0, true,
       "An update is available for your product.  To install the update, just press the update button", true},
  };
  for (const Case& c : cases) {
    Catalog catalog;
    catalog.loadStatus = c.load;
    catalog.current = c.current;
    catalog.needed.assign(c.current.size(), false);
    auto* connection = c.connected ? new Connection : nullptr;
    if (connection != nullptr) connection->result = c.transfer;
    const Outcome out = Run(&catalog, connection);
    EXPECT_EQ(out.text, c.text) << c.name;
    EXPECT_EQ(out.update, c.offered) << c.name;
    EXPECT_EQ(out.details, c.offered) << c.name;
    EXPECT_EQ(out.updateIsDefault, c.offered) << c.name;
    if (c.name == std::string("one to update")) {
      EXPECT_EQ(catalog.loadedFrom, "TPRWIN98.INI");
      EXPECT_EQ(catalog.needed, (std::vector<bool>{false, true}));
    }
  }
  EXPECT_EQ(zkcUpdateCheckDialog::GetRunning(), nullptr);
}

TEST_F(UpdateDialogsTest, TheProgressLineFollowsTheTransferAndACancelLeavesItStanding) {
  Catalog catalog;
  catalog.current = {false};
  catalog.needed = {false};
  auto* connection = new Connection;
  std::vector<std::string>* lines = &connection->lines;
  connection->states = {0, 1, 3, 9, 5};
  connection->result = 1;  // the user cancelled
  std::vector<std::string> seen;
  const Outcome out = [&] {
    Outcome o;
    responder.AnswerWith(zkc::kCheckTemplate, [&](HWND dialog) {
      seen = *lines;  // the connection lives in the dialog
      char text[512] = {};
      GetDlgItemText(dialog, zkc::kText, text, sizeof text);
      o.text = text;
      GetDlgItemText(dialog, zkc::kProgress, text, sizeof text);
      o.progress = text;
      o.update = IsWindowEnabled(GetDlgItem(dialog, zkc::kUpdate));
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CheckDialog dialog(&catalog, connection);
    (void)dialog.DoModal();
    return o;
  }();
  EXPECT_EQ(seen, (std::vector<std::string>{"Looking up name...", "Contacting host...", "Downloading data...", "",
                                            "Request cancelled"}));
  // Cancelled: the text is still the first one, the last progress line
  // stands and nothing is offered.
  EXPECT_EQ(out.text, "Checking for updates ...");
  EXPECT_EQ(out.progress, "Request cancelled");
  EXPECT_FALSE(out.update);
}

TEST_F(UpdateDialogsTest, AWaitingUpdateAsksUnderTheProgramsNameAndShowsItsDetails) {
  struct Item : zkcUpdateItem {
    std::unique_ptr<zafDialog> CreateDetailsDialog(std::uint32_t value) override {
      asked = value;
      return std::make_unique<zkcUpdateDetailsDialog>(nullptr);
    }
    std::uint32_t asked = 0;
  };
  struct Source : zkcUpdateSource {
    std::unique_ptr<zkcUpdateItem> FindItem(std::uint32_t value) override {
      ++finds;
      if (value == 0) return nullptr;
      auto item = std::make_unique<Item>();
      last = item.get();
      return item;
    }
    int finds = 0;
    Item* last = nullptr;
  } source;
  int detailsShown = 0;
  responder.AnswerWith(zkc::kDetailsTemplate, [&](HWND dialog) {
    ++detailsShown;
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  struct Answer {
    std::uint32_t value;
    int button;
    INT_PTR result;
    int details;
  };
  std::string caption;
  int button = IDOK;
  responder.AnswerWith(zkcUpdateAvailableDialog::kTemplate, [&](HWND dialog) {
    char text[128] = {};
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    SendMessage(dialog, WM_COMMAND, zkcUpdateAvailableDialog::kDetailsButton, 0);
    SendMessage(dialog, WM_COMMAND, button, 0);
  });
  for (const Answer& a : {Answer{7, IDOK, IDOK, 1}, Answer{0, IDCANCEL, IDCANCEL, 0}}) {
    detailsShown = 0;
    caption = "none";
    button = a.button;
    zkcUpdateAvailableDialog dialog(&source, a.value);
    EXPECT_EQ(dialog.DoModal(), a.result);
    EXPECT_EQ(caption, afxGetAppTitle());
    EXPECT_EQ(detailsShown, a.details) << a.value;
  }
  EXPECT_EQ(source.finds, 2);
}

}  // namespace
