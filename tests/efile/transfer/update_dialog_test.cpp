// Dod-arudu Ridovud's dialog against the project's server, the responder
// answering it: its texts, the check's outcome in the text and the buttons,
// the download to OK, the debug question, the progress texts, and the
// details (their headings, printed to PDF and read back).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "efile/online/zefUpdateDialogs.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winctl/winctl.h"
#include "printing/device/zflPrintSession.h"
#include "shell/framework/zafApp.h"
#include "tests/efile/transfer/update_fixture.h"
#include "tests/support/pdfread.h"
#include "tests/support/picture_compare.h"
#include "shell/framework/zafMessages.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdStatus.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Runs the update dialogs modally and looks at them from inside. A test puts an offer on the
// server and calls Run, which builds a catalog and opens the dialog; the responder set in SetUp
// then copies the text and button states into Seen, calls the test's answer and cancels whatever
// is still open. The outcome is read from the modal result, from Seen and from the files and
// catalog left in the update folder. Other tests call the text functions directly, or answer the
// details dialog with a responder of their own.
std::string Item(HWND dialog, int id) {
  char text[1024] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// The responder reaches the current run through m_seen, m_answer and m_dialog, so a dialog with
// the check template has to be opened through Run, which sets all three first.
class UpdateDialogTest : public UpdateServerTest {
 protected:
  // The state once the check is over, taken before the answer can press anything.
  struct Seen {
    std::string text;
    bool update = false;
    bool details = false;
    bool updateIsDefault = false;
  };
  void SetUp() override {
    UpdateServerTest::SetUp();
    responder.AnswerWith(zefUpdateUi::kCheckTemplate, [this](HWND window) {
      m_seen->text = Item(window, zefUpdateUi::kText);
      m_seen->update = IsWindowEnabled(GetDlgItem(window, zefUpdateUi::kUpdate));
      m_seen->details = IsWindowEnabled(GetDlgItem(window, zefUpdateUi::kDetails));
      // The low four bits of a button's style hold its type; the other bits have to be masked off
      // before the comparison.
      m_seen->updateIsDefault =
          (GetWindowLongPtr(GetDlgItem(window, zefUpdateUi::kUpdate), GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
      if (m_answer) m_answer(window, *m_dialog);
      // An answer that ended the dialog leaves its window gone or hidden, and a Cancel then could
      // spoil the result. One still visible gets Cancel, so DoModal returns even when the answer
      // does nothing.
      if (IsWindow(window) && IsWindowVisible(window)) SendMessage(window, WM_COMMAND, IDCANCEL, 0);
    });
  }
  // Runs the dialog over a fresh catalog; `answer` runs once the check has
  // shown its outcome and ends the dialog (Cancel when it does not).
  INT_PTR Run(Seen* seen, std::function<void(HWND, zefOneClickUpdateDialog&)> answer = nullptr) {
    zbsStatus status = 0;
    // Built anew for each run from the same path, so what one run knows about another comes only
    // from the files on disk.
    zefUpdateCatalog catalog(&status, home / "upd/Updates.dat", "TPRWIN98");
    zefOneClickUpdateDialog dialog(zefUpdateUi::kCheckTemplate, &catalog);
    m_seen = seen;
    // Replaced on every run; the default leaves it empty, so the answer of an earlier run is not
    // called again.
    m_answer = std::move(answer);
    m_dialog = &dialog;
    const INT_PTR result = dialog.DoModal();
    // The dialog is a local of this call, so the pointer must not outlive it.
    m_dialog = nullptr;
    return result;
  }
  // SendMessage returns only after the command has been handled, so a test can read the label, the
  // text and the buttons on its next line.
  void PressUpdate(HWND window) { SendMessage(window, WM_COMMAND, zefUpdateUi::kUpdate, 0); }

  zafApp app;

 private:
  Seen* m_seen = nullptr;
  std::function<void(HWND, zefOneClickUpdateDialog&)> m_answer;
  zefOneClickUpdateDialog* m_dialog = nullptr;
};

TEST_F(UpdateDialogTest, TextsTipsAndTimeLeft) {
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, home / "upd/Updates.dat", "TPRWIN98");
  // Never shown: the texts and tips are asked for by index without a window or a check.
  zefOneClickUpdateDialog dialog(zefUpdateUi::kCheckTemplate, &catalog);
  const char* const texts[] = {
      "Checking for updates ...",
      "Dod-arudu ridovud problem ...",
      "TPRWIN98.INI",
      ("No updates are currently available. For more information on Dod-arudu ridovud, select Online Support "
       "Solutions from the Help menu. Click Cancel to continue."),
      "An update is available for your product.  To install the update, just press the update button.",
      "Downloading updates ...",
      "Update cancelled",
  };
  for (int i = 0; i < 7; ++i) EXPECT_EQ(dialog.GetText(i), texts[i]) << i;
  // One past the last text gives an empty string, and one past the last tip gives id 0.
  EXPECT_EQ(dialog.GetText(7), "");
  EXPECT_EQ(zafLoadText(dialog.GetTipTextId(0)), "Download and update your product(s).");
  EXPECT_EQ(zafLoadText(dialog.GetTipTextId(1)), "View details about updates available.");
  EXPECT_EQ(dialog.GetTipTextId(2), 0);

  struct Case {
    // In the first case 1000 bytes took 1 ms, so the 90000000 left need 90000 ms, which is 1 min
    // 30 sec. In the last, half of the total took 16777216 ms, so the other half needs as long:
    // 16777 whole seconds, or 4 hr 39 min 37 sec.
    std::uint64_t total, done, elapsed;
    const char* text;
  };
  // At 1000 bytes a millisecond.
  const Case cases[] = {
      {1000 + 90000000ull, 1000, 1, "Estimated time left: 1 min 30 sec (0.9 KB copied)"},
      {1000 + 3700000000ull, 1000, 1, "Estimated time left: 1 hr 1 min 40 sec (0.9 KB copied)"},
      {1000 + 5000000ull, 1000, 1, "Estimated time left: 5 sec (0.9 KB copied)"},
      {3072, 1536, 0, "Estimated time left: 0 sec (1.5 KB copied)"},
      // Past 4 GB the arithmetic still holds.
      {8ull << 32, 4ull << 32, 4ull << 22, "Estimated time left: 4 hr 39 min 37 sec (16777216.0 KB copied)"},
  };
  // The size is cut and not rounded: 1000 bytes are 0.97 KB and show as 0.9. An elapsed time of 0
  // gives no rate, and the time left is then 0 sec.
  for (const Case& c : cases) EXPECT_EQ(zefUpdateUi::FormatTimeLeft(c.total, c.done, c.elapsed), c.text);
}

// What a dialog registers with its tips, kept in place of a flyover.
struct TipLog {
  // Holds copies of the values, because the registered tool is freed as soon as its message is
  // handled.
  struct Tool {
    std::uint16_t controlId, textId, delay;
  };
  std::vector<Tool> tools;
  int hidden = 0;
};
// The log belongs to the test and has to outlive the recorder, which keeps only a pointer to it.
class TipRecorder : public zafMessageRelay {
 public:
  explicit TipRecorder(TipLog* log) : m_log(log) {}
  void RelayEvent(const MSG&) override {}
  LRESULT OnToolMessage(UINT message, WPARAM, LPARAM lParam) override {
    if (message == ZWM_ADDTOOL) {
      // The message hands over the tool: lParam is a pointer the receiver must delete, and the
      // unique_ptr does so on return.
      const std::unique_ptr<zwdFlyoverTool> tool(reinterpret_cast<zwdFlyoverTool*>(lParam));
      m_log->tools.push_back({tool->controlId, tool->textId, tool->delay});
      return 1;
    }
    // The result 1 means handled; other messages get 0 and leave the counts alone.
    if (message != ZWM_HIDETOOL) return 0;
    ++m_log->hidden;
    return 1;
  }

 private:
  TipLog* m_log;
};

// Update and Details carry their tips (after the pointer rests 500 ms);
// leaving the dialog and pressing Update hide a tip that shows.
TEST_F(UpdateDialogTest, UpdateAndDetailsHaveTipsHiddenByUpdateAndDeactivation) {
  TipLog log;
  // Has to be set before the dialog opens, since the dialog registers its tools with the relay
  // made here.
  zafSetRelayMaker([&log](HWND) -> std::unique_ptr<zafMessageRelay> { return std::make_unique<TipRecorder>(&log); });
  Offer("tax", "tax:1-5", "payload");
  Seen seen;
  std::vector<int> hidden;
  EXPECT_EQ(Run(&seen, [&](HWND window, zefOneClickUpdateDialog&) {
              // The count is taken before and after each step, so each hide can be put down to the
              // message just sent.
              hidden.push_back(log.hidden);
              SendMessage(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
              hidden.push_back(log.hidden);
              SendMessage(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
              hidden.push_back(log.hidden);
              PressUpdate(window);
              hidden.push_back(log.hidden);
            }),
            IDOK);
  // The maker refers to the local log, so it is removed before the test ends.
  zafSetRelayMaker(nullptr);
  ASSERT_EQ(log.tools.size(), 2u);
  EXPECT_EQ(log.tools[0].controlId, zefUpdateUi::kUpdate);
  EXPECT_EQ(zafLoadText(log.tools[0].textId), "Download and update your product(s).");
  EXPECT_EQ(log.tools[1].controlId, zefUpdateUi::kDetails);
  EXPECT_EQ(zafLoadText(log.tools[1].textId), "View details about updates available.");
  EXPECT_EQ(log.tools[0].delay, 500);
  EXPECT_EQ(log.tools[1].delay, 500);
  // Deactivated, hidden; activated again, nothing; Update hides at once.
  ASSERT_EQ(hidden.size(), 4u);
  EXPECT_EQ(hidden[0], 0);
  EXPECT_EQ(hidden[1], 1);
  EXPECT_EQ(hidden[2], 1);
  // At least one more hide than after the activation; further ones before the press returns are
  // allowed.
  EXPECT_GE(hidden[3], 2);
}

TEST_F(UpdateDialogTest, TheCheckShowsItsOutcome) {
  const std::string problem = "Dod-arudu ridovud problem ...";
  Seen seen;
  // Nothing offered: every component is current.
  EXPECT_EQ(Run(&seen), IDCANCEL);
  // The first 30 characters are enough to tell the outcomes apart; the full text is compared in
  // the test of the texts.
  EXPECT_EQ(seen.text.substr(0, 30), "No updates are currently avail");
  EXPECT_FALSE(seen.update || seen.details);

  Offer("tax", "tax:1-5", "payload");
  EXPECT_EQ(Run(&seen), IDCANCEL);
  EXPECT_EQ(seen.text, "An update is available for your product.  To install the update, just press the update button.");
  EXPECT_TRUE(seen.update && seen.details && seen.updateIsDefault);

  // No install list: the problem text, nothing to press.
  fs::remove(home / "inst/group.ver");
  // The offer is still on the server, so the missing install list alone turns the outcome into the
  // problem text.
  EXPECT_EQ(Run(&seen), IDCANCEL);
  EXPECT_EQ(seen.text, problem);
  EXPECT_FALSE(seen.update || seen.details);
}

TEST_F(UpdateDialogTest, UpdateDownloadsChecksAndEndsWithOk) {
  Offer("tax", "tax:1-5", Pattern(300000, 5));
  Seen seen;
  std::string label;
  EXPECT_EQ(Run(&seen, [&](HWND window, zefOneClickUpdateDialog&) {
              PressUpdate(window);
              // Read after the download, while the window still exists; once Run returns there is
              // no label to ask.
              label = Item(window, zefUpdateUi::kFileLabel);
            }),
            IDOK);
  EXPECT_EQ(label, "tax.rtp: File 1 of 1");
  EXPECT_TRUE(TempDir::ReadFile(home / "upd/tax.rtp") == Pattern(300000, 5));
  // The catalog remembers it for the installation.
  zbsStatus status = 0;
  // A new catalog on the same path, so the downloaded mark must have been written to Updates.dat
  // and not just kept in the dialog's own catalog.
  zefUpdateCatalog catalog(&status, home / "upd/Updates.dat", "TPRWIN98");
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);
  EXPECT_TRUE(catalog.GetUpdates()[0].downloaded);

  // A payload that is not the offer's: "Update cancelled", Update stays off.
  fs::remove(home / "upd/Updates.dat");
  // With the record and the payload of the first run gone, the second starts from nothing and has
  // to download again.
  fs::remove(home / "upd/tax.rtp");
  Offer("tax", "tax:1-5", "tampered", std::string(64, 'b'));
  std::string after;
  // Starts as true, so the false expected below has to come from the dialog.
  bool update = true;
  // The failed update does not end the dialog with OK; it stays open with its message, and the
  // responder's Cancel gives the result.
  EXPECT_EQ(Run(&seen, [&](HWND window, zefOneClickUpdateDialog&) {
              PressUpdate(window);
              after = Item(window, zefUpdateUi::kText);
              update = IsWindowEnabled(GetDlgItem(window, zefUpdateUi::kUpdate));
            }),
            IDCANCEL);
  EXPECT_EQ(after, "Update cancelled");
  EXPECT_FALSE(update);
  EXPECT_FALSE(fs::exists(home / "upd/tax.rtp"));
}

TEST_F(UpdateDialogTest, TheDebugQuestionAnsweredNoCancels) {
  Settings(Address(), "UpdateDebug=1\n");
  Offer("tax", "tax:1-5", "payload");
  boxAnswer = 1;  // No
  Seen seen;
  // The download itself succeeds, as the question's text says; the No alone keeps the result from
  // being IDOK.
  EXPECT_EQ(Run(&seen, [&](HWND window, zefOneClickUpdateDialog&) { PressUpdate(window); }), IDCANCEL);
  EXPECT_EQ(boxes, std::vector<std::string>{"Download complete, Do you want to apply update(s) NOW?"});
}

TEST_F(UpdateDialogTest, ProgressRecordsMoveTheLabelBarAndTimeLeft) {
  Offer("tax", "tax:1-5", "payload");
  Seen seen;
  std::vector<std::string> labels;
  std::vector<std::string> lines;
  int percent = -1;
  (void)Run(&seen, [&](HWND window, zefOneClickUpdateDialog& dialog) {
    // Update is not pressed here, so the bar is made by hand; it has to exist before
    // GetProgressBar is used below.
    dialog.CreateProgressBar();
    ICTransferStatus record{};
    record.phase = IC_PHASE_DOWNLOADING;
    dialog.OnTransferProgress(record);  // total 0: only the file label
    labels.push_back(Item(window, zefUpdateUi::kFileLabel));
    lines.push_back(Item(window, zefUpdateUi::kStatusText));
    percent = dialog.GetProgressBar()->GetPos();
    // 1536 of 3072 bytes is half, so the bar stands at 50 and the text says 1.5 KB.
    record.receiveTotal = 3072;
    record.received = 1536;
    dialog.OnTransferProgress(record);
    lines.push_back(Item(window, zefUpdateUi::kStatusText));
    EXPECT_EQ(dialog.GetProgressBar()->GetPos(), 50);
  });
  EXPECT_EQ(labels, std::vector<std::string>{"tax.rtp: File 1 of 1"});
  EXPECT_EQ(percent, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "");
  // Only the copied size is compared, because the time left depends on how long the test has been
  // running.
  EXPECT_NE(lines[1].find("(1.5 KB copied)"), std::string::npos) << lines[1];
}

TEST_F(UpdateDialogTest, TheDetailsAreGroupedByProductAndPrint) {
  // Write replaces the file, so the old content is read first and the new key added at its end.
  home.Write("config/calvarin/TPRWIN98.INI", TempDir::ReadFile(home / "config/calvarin/TPRWIN98.INI") +
                                                 "ProgramFolder=Calvarin 98\n");
  home.Write("config/calvarin/STATE.INI", "[UninstallInfo]\nProgramFolder=Calvarin State\n");
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, home / "upd/Updates.dat", "TPRWIN98");
  auto add = [&](const char* ini, const char* version, const char* description, const char* details) {
    zefUpdateComponent component;
    component.ini = ini;
    component.customerVersion = version;
    component.description = description;
    component.details = details;
    // A failed assertion here leaves only the lambda, not the test; the comparison of the whole
    // text below would then fail as well.
    ASSERT_EQ(catalog.AddUpdate(component), 0);
  };
  add("TPRWIN98", "tax:1-2", "Tax forms", "New lines\r\nfor 1040");
  add("TPRWIN98", "fed:3-1", "Federal", "Fixes");
  add("STATE", "state:2-0", "State forms", "More");
  // Components with the same ini share one heading, taken from the ProgramFolder of that INI file.
  // The description is put in capitals, and the details keep their line breaks.
  EXPECT_EQ(zefUpdateDetailsDialog::BuildText(catalog),
            "**** Calvarin 98 ****\r\n\r\nTAX FORMS\r\nNew lines\r\nfor 1040\r\n\r\nFEDERAL\r\nFixes\r\n\r\n"
            "**** Calvarin State ****\r\n\r\nSTATE FORMS\r\nMore\r\n\r\n");

  TempDir printed;
  wsSetPrintDirectory(printed.path());
  // Replaces the status window of the print job, so nothing is shown while printing; the maker
  // below also notes which template was asked for.
  struct SilentPrintStatus : zflPrintStatusWindow {
    void Show() override {}
    void SetPageText(const char*) override {}
  };
  std::vector<std::uint32_t> templates;
  zflPrintStatusMaker previousMaker =
      zflSetPrintStatusMaker([&](HWND, std::uint32_t dialogTemplate, std::uint32_t, std::uint32_t) {
        templates.push_back(dialogTemplate);
        return std::make_unique<SilentPrintStatus>();
      });
  // The Qt fonts are in use only while the dialog runs and prints; the earlier backend is kept
  // here and put back afterwards.
  std::shared_ptr<wgFontBackend> fonts = wgGetFontBackend();
  wgSetFontBackend(wgQtFontBackend());
  std::string shown;
  responder.AnswerWith(zefUpdateUi::kDetailsTemplate, [&](HWND window) {
    shown = Item(window, zefUpdateUi::kText);
    // Print has to come before OK, which ends the dialog.
    SendMessage(window, WM_COMMAND, zefUpdateUi::kPrint, 0);
    SendMessage(window, WM_COMMAND, IDOK, 0);
  });
  zefPrintableUpdateDetailsDialog dialog(zefUpdateUi::kDetailsTemplate, &catalog);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  wgSetFontBackend(fonts);
  (void)zflSetPrintStatusMaker(previousMaker);
  EXPECT_EQ(templates, std::vector<std::uint32_t>{10005});
  EXPECT_EQ(shown, zefUpdateDetailsDialog::BuildText(catalog));
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(printed.path() + "/Calvarin Dod-arudu Ridovud Details.pdf", &pages));
  // The pages are joined before the search, so it does not matter on which page a heading falls.
  std::string words;
  for (const PdfPage& page : pages) words += page.text + "\n";
  EXPECT_NE(words.find("TAX FORMS"), std::string::npos) << pages.size() << words;
  EXPECT_NE(words.find("Calvarin State"), std::string::npos) << words;
  // Drops the print directory set above, whose temporary folder goes away with this test.
  wsResetServices();
}

// The dialog as it offers an update, and the details: pictures compared
// with the references in tests/fixtures/efile/ (copy the one drawn over it
// after an intended change of the look).
TEST_F(UpdateDialogTest, PicturesOfTheOfferAndItsDetails) {
  Offer("tax", "tax:1-5", "payload");
  Seen seen;
  (void)Run(&seen, [&](HWND window, zefOneClickUpdateDialog&) {
    // Taken inside the answer, while the dialog is on screen with its offer; nothing is pressed,
    // so the responder cancels it afterwards. The caller owns the bitmap and deletes it.
    HBITMAP picture = wxCaptureWindow(window);
    ExpectLikeReference(picture, CALVARIN_BUILD_DIR "/efile_update_dialog.png",
                        CALVARIN_TEST_DATA "/efile/update_dialog.png");
    DeleteObject(picture);
  });

  home.Write("config/calvarin/TPRWIN98.INI", TempDir::ReadFile(home / "config/calvarin/TPRWIN98.INI") +
                                                 "ProgramFolder=Calvarin 98\n");
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, home / "upd/Updates.dat", "TPRWIN98");
  // The details come from a component with fixed texts and not from the server's offer, so the
  // picture is the same on every run.
  zefUpdateComponent component;
  component.ini = "TPRWIN98";
  component.customerVersion = "tax:1-2";
  component.description = "Tax forms";
  component.details = "New lines for 1040";
  ASSERT_EQ(catalog.AddUpdate(component), 0);
  responder.AnswerWith(zefUpdateUi::kDetailsTemplate, [&](HWND window) {
    // The picture has to be taken before OK is sent, as the window is gone afterwards.
    HBITMAP picture = wxCaptureWindow(window);
    ExpectLikeReference(picture, CALVARIN_BUILD_DIR "/efile_update_details.png",
                        CALVARIN_TEST_DATA "/efile/update_details.png");
    DeleteObject(picture);
    SendMessage(window, WM_COMMAND, IDOK, 0);
  });
  zefPrintableUpdateDetailsDialog dialog(zefUpdateUi::kDetailsTemplate, &catalog);
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace
