// The import from the finance programs in a return document
// ("SornellTarget"): the texts and dates of its dialogs, the commands'
// enabling by schedule files, releases and the kind imported, the choice of
// the program, the flow's messages and statuses, and the whole flow over
// the sample GnuCash books into a return of the default library, driven by
// the scripted responder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "calc/zCalcQueue.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "import/engine/zimItemTree.h"
#include "import/engine/zimLinkApplier.h"
#include "import/engine/zimTaxLineTable.h"
#include "import/engine/zotPersistFileData.h"
#include "import/status.h"
#include "returnmodel/model/ztfField.h"
#include "interviewui/navigation/ztrImportedData.h"
#include "import/zimImportServices.h"
#include "import/engine/zimImportRemovalPass.h"
#include "import/zimBridgeDll.h"
#include "import/zimReportPrint.h"
#include "import/zimSornellSession.h"
#include "import/zimSornellDialogs.h"
#include "import/zimSornellSheet.h"
#include "import/zimSornellTarget.h"
#include "interview/status.h"
#include "interview/ztrEntities.h"
#include "interviewui/steps/ztrImportScreens.h"
#include "interviewui/steps/ztrStepScreens.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/wincore/wincore.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfFieldBinding.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/import/tree_rows.h"
#include "tests/support/pdfread.h"
#include "tests/support/product_texts.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The formatting and parsing helpers are pure functions, so this test needs no window fixture.
// Amounts are given in cents: 7 becomes " 0.07" and 100000000000 becomes " 1,000,000,000.00". A
// positive amount or zero starts with a space where a negative one has its minus, so -1234567
// gives "-12,345.67". NaN and infinity print as zero.
TEST(SornellTexts, AmountsDatesVersionsAndNamesAreFormattedWithinBounds) {
  struct Amount {
    double cents;
    const char* text;
  };
  for (const Amount& row : {Amount{7, " 0.07"}, Amount{100000000000.0, " 1,000,000,000.00"},
                            Amount{1000000000, " 10,000,000.00"}, Amount{-1234567, "-12,345.67"}, Amount{0, " 0.00"},
                            Amount{std::nan(""), " 0.00"}, Amount{std::numeric_limits<double>::infinity(), " 0.00"}})
    EXPECT_EQ(zimFormatAmount(row.cents), row.text) << row.cents;

  struct Date {
    const char* text;
    bool valid;
    int year;
  };
  // A two-digit year is read into the 1900s here, so "1/1/98" gives 1998 just as the long form
  // does. A day or month outside the calendar, a lone year, text after the date and an empty
  // string are refused. The year is compared for accepted rows alone, because a refusal promises
  // nothing about the date it leaves behind.
  for (const Date& row : {Date{"01/01/1998", true, 1998}, Date{"1/1/98", true, 1998}, Date{"12/31/1998", true, 1998},
                          Date{"02/30/1998", false, 0}, Date{"13/01/1998", false, 0}, Date{"1998", false, 0},
                          Date{"01/01/1998x", false, 0}, Date{"", false, 0}}) {
    // A fresh date for each row keeps a year parsed from an earlier row from satisfying the check
    // of a later one.
    zbsDate date;
    EXPECT_EQ(zimParseSetupDate(row.text, &date), row.valid) << row.text;
    if (row.valid) {
      EXPECT_EQ(date.GetYear(), row.year) << row.text;
    }
  }

  // These helpers take a release number from free text and give 0 when they find none they accept.
  // The Ledgrove one also takes the offset where the number starts: in "Version 6.0" the 6 stands
  // at offset 8. "Ver 6" ends before that offset and gives 0 instead of reading past its end.
  // "8.0" gives 0 although it starts with a digit, while "5.0 R3" gives 5.
  EXPECT_EQ(zimPellmarkVersionOf("6.0"), 6);
  EXPECT_EQ(zimPellmarkVersionOf("1"), 0);
  EXPECT_EQ(zimPellmarkVersionOf(""), 0);
  EXPECT_EQ(zimLedgroveVersionOf("Version 6.0", 8), 6);
  EXPECT_EQ(zimLedgroveVersionOf("Ver 6", 8), 0);  // shorter than nine characters
  EXPECT_EQ(zimLedgroveVersionOf("5.0 R3", 0), 5);
  EXPECT_EQ(zimLedgroveVersionOf("8.0", 0), 0);
  // In Windows control text a single ampersand underlines the next letter, so a name shown there
  // needs it doubled. The display path below leaves "R&D" as it is, which means a caller that puts
  // a path into such a control has to double the ampersand itself.
  EXPECT_EQ(zimDoubleAmpersands("R&D"), "R&&D");
  // The home folder is replaced by "~" only when the match ends at a path separator.
  // "/home/anna/x.gnucash" also begins with the letters of "/home/ann" and must stay whole, which
  // a plain prefix comparison would get wrong.
  testsupport::ScopedEnv home{"HOME", "/home/ann"};
  EXPECT_EQ(zimDisplayPath("/home/ann/Documents/R&D.gnucash"), "~/Documents/R&D.gnucash");
  EXPECT_EQ(zimDisplayPath("/home/anna/x.gnucash"), "/home/anna/x.gnucash");
}

// The first half checks which tax lines the link dialog offers, the second half which message a
// chosen line earns for a given item. Both work on plain data from the schedule files, so neither
// needs a book or a window.
TEST(SornellLinks, TheLinkDialogLeavesOutSalesLinesAndRefusalsFollowTheFirstItem) {
  const fs::path data(IMPORT_DATA_DIR);
  zimTaxLineTable table;
  ASSERT_EQ(table.Read((data / "tax.scd").string(), (data / "tax.thp").string()), 0);
  const std::vector<zimLinkLineRow> rows = zimLinkLineRows(table);
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows.front().form);
  // Codes 800 to 899 must be absent from the offered rows. The search for code 280 that follows
  // guards the other side: a filter that dropped too much, or a table that came out nearly empty,
  // would pass this loop but fail there.
  for (const zimLinkLineRow& row : rows) EXPECT_FALSE(row.code >= 800 && row.code <= 899) << row.code;
  EXPECT_NE(std::find_if(rows.begin(), rows.end(), [](const zimLinkLineRow& row) { return row.code == 280; }),
            rows.end());

  // One row holds the item's category, line and record kind, the program it comes from, and the
  // text expected. A text of 0 means that the link is allowed.
  struct Refusal {
    std::uint16_t category;
    std::uint16_t line;
    std::uint32_t recordKind;
    bool personal;
    std::uint16_t text;
  };
  for (const Refusal& row : {Refusal{12, 0, 1, true, zimSornellPage::kIdsTransfer},
                             Refusal{0, 810, 0, true, zimSornellPage::kIdsSharesOut},
                             Refusal{4100, 810, 2, true, zimSornellPage::kIdsScheduleD},
                             Refusal{4100, 280, 1, true, 0}, Refusal{12, 810, 0, false, 0}}) {
    zimImportItem item;
    item.category = row.category;
    item.line = row.line;
    item.recordKind = row.recordKind;
    EXPECT_EQ(zimSornellPage::RefusalText(item, row.personal), row.text) << row.category << " " << row.line;
  }
}

// With 60 lines to a page 50 rows still fit on one page and the 51st starts a second. With no rows
// at all, a page of 4 lines still gives 7 pages, so the heading alone can run over pages. Three
// lines or fewer, zero and negative counts included, are refused with kReportLines.
TEST(SornellReport, PagesHoldTheRowsAfterTheHeadingAndTooFewLinesAreRefused) {
  struct Row {
    std::size_t rows;
    int lines;
    zbsStatus status;
    std::uint32_t pages;
  };
  for (const Row& row : {Row{30, 60, 0, 1}, Row{50, 60, 0, 1}, Row{51, 60, 0, 2}, Row{0, 4, 0, 7},
                         Row{30, 3, zim::kReportLines, 0}, Row{30, 0, zim::kReportLines, 0},
                         Row{30, -5, zim::kReportLines, 0}}) {
    // Starting from 99 shows that the function writes the count on a refusal too: the refused rows
    // expect 0, not the value the caller had there.
    std::uint32_t pages = 99;
    EXPECT_EQ(zimReportPageCount(row.rows, row.lines, &pages), row.status) << row.rows << "/" << row.lines;
    EXPECT_EQ(pages, row.pages) << row.rows << "/" << row.lines;
  }
}

// The printing tests install this through zflSetPrintStatusMaker. It swallows the calls that would
// show the window and its page number, so a print job runs to its end with nothing on screen that
// the responder would have to answer.
struct QuietPrintStatus : zflPrintStatusWindow {
  void Show() override {}
  void SetPageText(const char*) override {}
};

// The document under test, without form windows. It hands out a plain form opener and answers
// ShowForm with status 0, so that code which wants to bring a form into view goes on as if that
// had worked.
class Document : public ztfDocument {
 public:
  using ztfDocument::ztfDocument;
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override { return std::make_unique<ztfFormOpener>(); }
  zbsStatus ShowForm(ztfFormBase*, std::uint16_t, std::uint16_t) override { return 0; }
};

// A return that was never filed: every change may go ahead.
class NotFiled : public ztrEntityServices {
 public:
  // The document is borrowed, not owned. TearDown puts the previous services back before it
  // destroys the document, so nobody can ask this object for a document that is gone.
  explicit NotFiled(ztrEntityDocument* document) : m_document(document) {}
  ztrEntityDocument* GetActiveTaxDocument() override { return m_document; }
  // The result is spread over two places: the returned count is 0 and the status says that there
  // is no filing status. Both must be set, since a caller may look at either one.
  std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase*, const std::string&) override {
    *status = ztr::kNoFilingStatus;
    return 0;
  }
  // A yes or no question is agreed to, while the question with three choices below is cancelled.
  // Removal of imported data in these tests therefore passes the first kind of question without a
  // scripted answer.
  ztrAnswer AskYesNo(const std::string&) override { return ztrAnswer::kYes; }
  ztrAnswer AskContinueCheckCancel(const std::string&, const std::string (&)[3]) override { return ztrAnswer::kCancel; }
  void PostCommandToMainWnd(std::uint16_t) override {}

 private:
  ztrEntityDocument* m_document;
};

// Each test gets its own home, settings, finance.ini, books and library copy in a temporary
// folder. A test first scripts the answers for the dialogs it expects and then calls RunImport.
// That call runs its dialogs modally, so the scripted handlers run inside it, often nested, and
// leave what they saw in variables that the test checks after the call returns.
class SornellTest : public wtWindowTest {
 protected:
  // The steps build on one another. Control classes and resources must be there before a dialog is
  // made, the bridge folder and settings before a target looks for the finance programs, and the
  // engine before a document can take its form set. An assertion that fails here keeps the test
  // body from running.
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    m_module = LoadResourceModule(CALVARIN_PROGRAM_RES);
    ASSERT_NE(m_module, nullptr);
    // Dialog templates and strings are looked up in this module from here on. TearDown clears the
    // handle before it frees the module, so that no lookup goes to an unloaded one.
    afxSetResourceHandle(m_module);
    previousLibraries = wsGetLibraryDirectory();
    // The bridge library is loaded by name from this folder. Tests that need the library to be
    // missing point the directory somewhere else, and the value saved on the line before is what
    // TearDown puts back.
    wsSetLibraryDirectory(BRIDGE_DIR);
    fs::create_directories(root / "config" / "calvarin");
    fs::create_directories(root / "home" / "Documents");
    // The tests work on copies because linking and unlinking write into the book. The sample files
    // stay as they are for the next test.
    for (const char* book : {"household.gnucash", "consulting.gnucash"})
      fs::copy_file(fs::path(SAMPLES_DIR) / book, root / "home" / "Documents" / book);
    // Journal=1 makes the bridge list its calls in a file beside the book, which Journal() reads
    // back. A test that rewrites finance.ini has to repeat the setting if it wants to look at the
    // journal afterwards.
    std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\n";
    // The instructions are tried by one test of their own.
    std::ofstream(root / "config" / "calvarin" / "TPRWIN98.INI") << "[Sornell]\nNoInstructions=1\n";

    const fs::path library = root / "library";
    // The engine opens a copy of the default library, so that whatever it may write while it works
    // does not touch the shared one.
    fs::copy(DEFAULT_LIBRARY, library, fs::copy_options::recursive);
    ztfEngineConfig config;
    config.folders = {library.string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    // The constructor reports failure through the status it is given, since it cannot return one.
    // The same pattern holds for the document and the queue below, and the status is checked after
    // each before the object is used.
    engine = std::make_unique<ztfEngine>(&status, config);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    // The form set is searched by its name "FED", so its position in the library does not matter.
    // The loop stops at the first match, and the assertion after it catches a library without one
    // before a null definition reaches the document.
    zfdFormDefSet* federal = nullptr;
    for (std::uint16_t i = 0; i < engine->GetFormLibrary()->GetFormSetCount() && federal == nullptr; ++i)
      if (std::string(engine->GetFormLibrary()->GetFormSet(i)->GetName()) == "FED")
        federal = engine->GetFormLibrary()->GetFormSet(i);
    ASSERT_NE(federal, nullptr);
    document = std::make_unique<Document>(&status, "", federal);
    ASSERT_EQ(status, 0);
    app.SetCurrentDocument(document.get());
    queue = std::make_unique<zCalcQueue>(&status, engine.get());
    ASSERT_EQ(status, 0);
    // The queue is attached to the engine before the first form is made, so that the calculations
    // caused by that form and by the later imports can reach it. Drain() works them off.
    ASSERT_EQ(queue->Listen(engine.get()), 0);
    // This pointer is borrowed from the document and is valid until the document is destroyed. The
    // cast can fail, and most helpers below use the result without a check, hence the assertion.
    set = dynamic_cast<ztfFormSet*>(document->GetFormSet());
    ASSERT_NE(set, nullptr);
    (void)set->CreateFormCopy(&status, zbsId8("F1040"), 0, 0);
    ASSERT_EQ(status, 0);
    services = std::make_unique<NotFiled>(document.get());
    previousServices = ztrSetEntityServices(services.get());
  }
  // Things are taken down roughly in reverse order. The target goes before the document it was
  // built on, the application lets go of the document before it is destroyed, and the engine goes
  // after the queue and the document that use it. The base class comes last.
  void TearDown() override {
    // An answer that was scripted but not used means that an expected message box did not appear.
    // Without this check a test that lost one of its messages could still pass.
    EXPECT_TRUE(boxes.empty()) << boxes.size() << " message boxes did not show";
    if (runnerSet) (void)wsSetProgramRunner(previousRunner);
    path.reset();
    (void)ztrSetEntityServices(previousServices);
    target.reset();
    queue.reset();
    app.SetCurrentDocument(nullptr);
    document.reset();
    engine.reset();
    wsSetLibraryDirectory(previousLibraries);
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
    wtWindowTest::TearDown();
  }
  zimSornellTarget& Target() {
    // The target is made at the first use, so a test can write settings files beforehand and have
    // them in place when the target is built. Later calls give the same object. Resetting the
    // member makes the next call build a new one, which some loops use to start each case afresh.
    if (target == nullptr) {
      target = std::make_unique<zimSornellTarget>(document.get());
      target->SetScheduleFolder(IMPORT_DATA_DIR);
    }
    return *target;
  }
  fs::path Book(const char* name) const { return root / "home" / "Documents" / name; }
  // The message boxes are answered in order by button (0 the first); their
  // texts are kept.
  void AnswerBoxes(std::vector<int> buttons) {
    // New answers go behind those still waiting, so a test may call this several times. The list
    // holds button positions: 0 presses kMessageBoxFirstButton, 1 the next id. Each box that shows
    // records its text in "said" and uses up one answer. A box without an answer left fails the
    // test with a note that it was not expected.
    boxes.insert(boxes.end(), buttons.begin(), buttons.end());
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND dialog) {
      ASSERT_FALSE(boxes.empty()) << "an unexpected message box";
      said.push_back(BoxText(dialog));
      const int id = kMessageBoxFirstButton + boxes.front();
      boxes.erase(boxes.begin());
      // The click is sent as the button itself would report it, with its id and window. The text
      // was read before, because the box may be gone once this call returns.
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    });
  }
  // A message box's text.
  static std::string BoxText(HWND box) {
    // The text comes from the box's own control and is cut at 1023 characters. The buffer starts
    // cleared, so a window without such a control yields an empty string.
    char text[1024] = {};
    GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    return text;
  }
  // On the sheet's All tab: the row of the prefix alone selected, as the
  // caret row, as a click selects it; the tab's page.
  static HWND SelectOnAllTab(HWND sheet, const char* prefix) {
    // The page is asked for anew each time, because the sheet's current page depends on the tab.
    // List 1000 belongs to the All tab, so this helper is valid only while that tab is in front.
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND list = GetDlgItem(page, 1000);
    const LRESULT at = testsupport::FindTreeRow(list, prefix);
    // In a list with multiple selection an index of -1 means every row, so this clears what was
    // selected before. The caret has to be moved separately, since selecting a row by message does
    // not make it the caret row.
    SendMessage(list, LB_SETSEL, 0, -1);
    SendMessage(list, LB_SETSEL, 1, at);
    SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(at), 0);
    // A list box does not notify its parent when the selection is changed by a message. The page
    // learns of the new selection, and sets its buttons, only through this notification sent by
    // hand.
    SendMessage(page, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return page;
  }
  // The path is captured by value because the handler runs later, inside RunImport, when the
  // caller's argument may be gone. It types the full path into the common file dialog and presses
  // OK.
  void ChooseFile(const fs::path& path) {
    responder.AnswerWith(wsOpenDialogLoopId, [path](HWND dialog) {
      SetDlgItemText(dialog, edt1, path.string().c_str());
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
  }
  // The summary answers with the button; its rows are kept.
  void AnswerSummary(int button) {
    // Everything is copied out of the dialog before the button is pressed, since the list does not
    // outlive it. The vectors are cleared first, so after a second import they describe the second
    // summary alone. A row that is missing is kept as an empty text, level -1 and picture 0, so
    // the three vectors stay the same length.
    responder.AnswerWith(zimImportSummaryDialog::kTemplate, [this, button](HWND dialog) {
      summaryRows = static_cast<int>(SendDlgItemMessage(dialog, zimImportSummaryDialog::kList, LB_GETCOUNT, 0, 0));
      summaryTexts.clear();
      summaryLevels.clear();
      summaryImages.clear();
      for (int i = 0; i < summaryRows; ++i) {
        const zimTreeRow* row = testsupport::TreeRowAt(GetDlgItem(dialog, zimImportSummaryDialog::kList), i);
        summaryTexts.push_back(row != nullptr ? row->text : std::string());
        summaryLevels.push_back(row != nullptr ? row->level : -1);
        summaryImages.push_back(row != nullptr ? row->imageId : 0);
      }
      // The class name serves as proof that a header window exists: if there is no such control
      // the name stays empty, and the test that checks summaryHeader fails.
      char header[64] = {};
      GetClassName(GetDlgItem(dialog, zimColumnHeader::kId), header, sizeof header);
      summaryHeader = header;
      changeLinksEnabled = IsWindowEnabled(GetDlgItem(dialog, zimImportSummaryDialog::kChangeLinks)) != 0;
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
  }
  // A command's update handler reports by calling Enable. This type catches the call, passes it on
  // to the base so that its own bookkeeping stays right, and keeps the answer for Enabled() to
  // return.
  struct State : afxCmdUI {
    void Enable(bool on) override {
      afxCmdUI::Enable(on);
      enabled = on;
    }
    bool enabled = false;
  };
  // It runs the same update that a menu would run before it shows. The flag starts as false and
  // the second argument asks for a command without a handler to be disabled, so a command that
  // nobody knows counts as grey.
  bool Enabled(UINT id) {
    State ui;
    ui.m_nID = id;
    (void)ui.DoUpdate(&Target(), true);
    return ui.enabled;
  }
  // An import leaves calculations waiting, and the lines that depend on them show their final
  // values only when the queue is empty. Tests therefore drain before they read fields. The limit
  // of 100000 rounds lets a queue that never empties end in a wrong value instead of a test that
  // hangs.
  void Drain() {
    for (int n = 0; queue->CountPending(nullptr) != 0 && n < 100000; ++n) {
      ztfFormBase* done = nullptr;
      (void)queue->Calculate(&done, 0, 0);  // a failing formula shows in the values checked
    }
  }
  // It reads a field as formatted text, such as "52,000", by binding a string to it. The locator
  // must be attached to the form before the bind. A form copy that does not exist gives "<no
  // form>", and many tests use exactly that answer to show that nothing was imported or that it
  // was removed again.
  std::string Text(const char* form, std::uint16_t copy, const char* key) {
    auto* found = ztfForm::AsForm(set->FindForm(zbsId8(form), copy));
    if (found == nullptr) return "<no form>";
    ztfValueEntry entry;
    zbsString text;
    ztfFieldLocator locator;
    locator.Attach(found, nullptr);
    zbsStatus st = 0;
    const std::uint16_t field = found->FindFieldNumber(zbsId8(key), &st);
    EXPECT_EQ(entry.Bind(text, &locator, field, 0), 0) << key;
    return text.GetText();
  }
  // The journal grows over all runs on the same book, so a test with several steps remembers its
  // length and looks at the part added since. A file that is not there gives an empty string,
  // which lets a test show that the bridge did not log anything for a book.
  std::string Journal(const fs::path& book) {
    std::ifstream in(book.string() + ".journal");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The value is the source kind stored in the return, to be compared with the target's kSource
  // constants. It is 0 when no import is recorded.
  std::uint8_t RecordedKind() {
    zbsStatus st = 0;
    return static_cast<std::uint8_t>(zotHasImportedData(&st, set));
  }
  // A program named gnucash in a folder of its own, which alone is the
  // search path: the runner takes what would start it.
  void FakeGnuCash(bool installed) {
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    if (installed) {
      std::ofstream(bin / "gnucash") << "#!/bin/sh\nexit 0\n";
      // A lookup along the search path takes only files that may be executed, so writing the
      // script is not enough.
      fs::permissions(bin / "gnucash", fs::perms::owner_all);
    } else {
      // A test may call this several times with different answers, so the program left by an
      // earlier call has to go when it should count as not installed.
      fs::remove(bin / "gnucash");
    }
    path = std::make_unique<testsupport::ScopedEnv>("PATH", bin.c_str());
    previousRunner = wsSetProgramRunner([this](const std::vector<std::string>& argv) {
      started.push_back(argv);
      return UINT{33};
    });
    runnerSet = true;
  }
  void WriteConfig(const char* name, const std::string& text) {
    // The file is replaced as a whole. A test that writes TPRWIN98.INI for another setting also
    // drops the NoInstructions=1 that SetUp put there, unless it writes that line again.
    std::ofstream(root / "config" / "calvarin" / name) << text;
  }

  // Members are initialized in the order they are declared. The folder must exist before root
  // takes its path, and root before the environment variables below are built from it. Moving
  // these lines would hand an unset path to the environment.
  testsupport::TempDir temp;
  fs::path root{temp.path()};
  // The three variables are set ahead of the application object and stay set until the fixture
  // goes, so that home folder, settings and finance.ini all resolve to places inside the temporary
  // folder.
  testsupport::ScopedEnv home{"HOME", (root / "home").c_str()};
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (root / "config").c_str()};
  testsupport::ScopedEnv ini{"CALVARIN_FINANCE_INI", (root / "finance.ini").c_str()};
  zafApp app;
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<Document> document;
  std::unique_ptr<zCalcQueue> queue;
  ztfFormSet* set = nullptr;
  std::unique_ptr<zimSornellTarget> target;
  std::unique_ptr<NotFiled> services;
  ztrEntityServices* previousServices = nullptr;
  // Answers still to be given and texts already shown: AnswerBoxes moves one entry out of the
  // first list and adds one to the second for each box. Tests that install a message box handler
  // of their own keep the texts in a local list instead.
  std::vector<int> boxes;
  std::vector<std::string> said;
  // The -1 stands until a summary has shown, so a test that expects rows cannot mistake a summary
  // that failed to appear for an empty one.
  int summaryRows = -1;
  std::vector<std::string> summaryTexts;
  std::vector<int> summaryLevels;
  std::vector<std::uint16_t> summaryImages;
  std::string summaryHeader;
  bool changeLinksEnabled = false;
  HINSTANCE m_module = nullptr;
  std::string previousLibraries;
  testsupport::ProductTexts texts{CALVARIN_PRODUCT_RES};
  std::unique_ptr<testsupport::ScopedEnv> path;
  wsProgramRunner previousRunner;
  bool runnerSet = false;
  // The command lines handed to the program runner, program first and its arguments after it. An
  // empty list shows that nothing was to be started.
  std::vector<std::vector<std::string>> started;
};

// The book's text, compressed or not.
std::string BookText(const fs::path& book) {
  std::string text;
  // zlib reads a file that is not compressed straight through, so this works both for the
  // compressed samples and for the plain XML that some tests write. A file that cannot be opened
  // gives an empty text.
  gzFile in = gzopen(book.c_str(), "rb");
  if (in == nullptr) return text;
  char buffer[4096];
  // gzread returns 0 at the end and a negative number on an error. Both stop the loop, so only
  // counts above zero reach the cast.
  for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  gzclose(in);
  return text;
}

TEST_F(SornellTest, CommandsFollowTheReleasesTheScheduleFilesAndTheKindImported) {
  // The bridge library stands for both programs: releases 7 and 6.
  EXPECT_EQ(Target().GetPellmarkVersion(), 7);
  EXPECT_EQ(Target().GetLedgroveVersion(), 6);
  EXPECT_TRUE(Enabled(zimSornellTarget::kCmdImport));
  EXPECT_TRUE(Enabled(zimSornellTarget::kCmdPellmark));
  EXPECT_TRUE(Enabled(zimSornellTarget::kCmdLedgrove));
  EXPECT_TRUE(Enabled(zimSornellTarget::kCmdRemoveAll));
  EXPECT_FALSE(Enabled(zimSornellTarget::kCmdRemoveSornell));

  // A data file imported from the personal program greys the business one.
  zbsStatus st = 0;
  // The stamp and the kind are set directly in the return, which stands in for a finished import
  // without running one. With kind kSourcePellmark the Ledgrove command goes grey and the other
  // way round, and removal becomes possible.
  zotSetImportStamp(&st, set, 5);
  zotSetImportSourceKind(&st, set, zimSornellTarget::kSourcePellmark);
  EXPECT_TRUE(Enabled(zimSornellTarget::kCmdPellmark));
  EXPECT_FALSE(Enabled(zimSornellTarget::kCmdLedgrove));
  EXPECT_TRUE(Enabled(zimSornellTarget::kCmdRemoveSornell));
  zotSetImportSourceKind(&st, set, zimSornellTarget::kSourceLedgrove);
  EXPECT_FALSE(Enabled(zimSornellTarget::kCmdPellmark));
  EXPECT_TRUE(Enabled(zimSornellTarget::kCmdLedgrove));
  // Both values go back to zero, so that the checks below depend on the detected release alone and
  // not on a recorded import.
  zotSetImportStamp(&st, set, 0);
  zotSetImportSourceKind(&st, set, 0);

  // The programs' own INI files come first: release 5 greys the personal
  // import, 6 enables it.
  std::ofstream(root / "pm.exe") << "";
  WriteConfig("PELLMARK.INI", "[PELLMARK]\nExePath=" + (root / "pm.exe").string() + "\nVersion=5.0\n");
  EXPECT_EQ(Target().DetectPellmark(), 5);
  EXPECT_FALSE(Enabled(zimSornellTarget::kCmdPellmark));
  WriteConfig("PELLMARK.INI", "[PELLMARK]\nExePath=" + (root / "pm.exe").string() + "\nVersion=6.0\n");
  EXPECT_EQ(Target().DetectPellmark(), 6);
  EXPECT_TRUE(Enabled(zimSornellTarget::kCmdPellmark));

  // Without schedule files nothing imports.
  Target().SetScheduleFolder((root / "none").string());
  EXPECT_FALSE(Enabled(zimSornellTarget::kCmdImport));
  EXPECT_FALSE(Enabled(zimSornellTarget::kCmdPellmark));

  // Without the bridge library neither program is found.
  fs::remove(root / "config" / "calvarin" / "PELLMARK.INI");
  wsSetLibraryDirectory(root.string());
  EXPECT_EQ(Target().DetectPellmark(), 0);
  EXPECT_EQ(Target().DetectLedgrove(), 0);
}

TEST_F(SornellTest, BothProgramsAskWhichOneAndACancelRestoresTheKindSaved) {
  // The question's second button takes the business program.
  AnswerBoxes({1});
  // With kNoProduct the target has to ask, because both programs are found. The choice is written
  // into the return at once, before any data is read, and that is why a later cancel has something
  // to restore.
  EXPECT_EQ(Target().ChooseSource(zimSornellTarget::kNoProduct), 0);
  EXPECT_EQ(Target().GetProductKind(), zimSornellTarget::kLedgrove);
  EXPECT_EQ(RecordedKind(), zimSornellTarget::kSourceLedgrove);
  EXPECT_EQ(said.size(), 1u);
  // A choice made by the command asks nothing.
  EXPECT_EQ(Target().ChooseSource(zimSornellTarget::kPellmark), 0);
  EXPECT_EQ(Target().GetProductKind(), zimSornellTarget::kPellmark);

  // Cancel in the question ends the import and gives back the kind saved.
  zbsStatus st = 0;
  // The kind is set to 0 first, so that 0 is the value saved when RunImport starts and also the
  // one expected after the cancel. The answer 2 presses the third button of the question.
  zotSetImportSourceKind(&st, set, 0);
  AnswerBoxes({2});
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kNoProduct, false), zim::kImportCancelled);
  EXPECT_EQ(RecordedKind(), 0);

  // Cancel in the summary does the same after the data was read.
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kCancelButton);
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  EXPECT_GT(summaryRows, 0);
  EXPECT_TRUE(changeLinksEnabled);
  EXPECT_EQ(RecordedKind(), 0);
  // The data had been read and the summary filled, yet no W-2 exists: nothing goes into the return
  // before the summary is confirmed.
  EXPECT_EQ(Text("W2", 1, "BOX1"), "<no form>");
}

TEST_F(SornellTest, AMissingRecordedBookIsToldBeforeTheBridgeIsCalled) {
  const fs::path gone = root / "home" / "Documents" / "Gone.gnucash";
  zbsStatus st = 0;
  zotSetImportStamp(&st, set, 5);
  zotSetImportSourceKind(&st, set, zimSornellTarget::kSourcePellmark);
  zotSetImportDataFileName(&st, set, gone.string());
  // The finance program's current file and the file recorded in the return name the same missing
  // book. The journal stays switched on, so the empty journal checked at the end means that the
  // bridge wrote nothing for the book, not that logging was off.
  std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\n[Personal]\nCurrentFile=" << gone.string() << "\n";
  AnswerBoxes({0});
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kMissingBook);
  ASSERT_EQ(said.size(), 1u);
  // The message has to quote the full path, so that the user can tell which book is meant. No file
  // dialog is scripted in this test.
  EXPECT_NE(said[0].find("'" + gone.string() + "'"), std::string::npos) << said[0];
  EXPECT_EQ(Journal(gone), "");
}

TEST_F(SornellTest, EachStatusShowsTheTextOfItsProgram) {
  // A status with the text number expected for the personal and for the business program. A 0
  // means that the import shows no text of its own for this status.
  struct Row {
    zbsStatus status;
    std::uint16_t personal;
    std::uint16_t business;
  };
  // Some failures are worded per program, such as kNoConnection with 24357 and 24403, while others
  // share one text, such as kNotABook with 24468 for both. Success and a cancel stay silent. A
  // form mismatch gives 0 here as well, because the flow tells of it in a box of its own.
  for (const Row& row : {Row{0, 0, 0}, Row{zim::kImportCancelled, 0, 0}, Row{zim::kOtherFileOpen, 0, 0},
                         Row{zim::kFormMismatch, 0, 0}, Row{zim::kNoConnection, 24357, 24403}, Row{25413, 24356, 24356},
                         Row{zim::kEmptyFileName, 24359, 24359}, Row{zim::kNoDataFile, 24360, 24406},
                         Row{zim::kConnectionLost, 24372, 24408}, Row{zim::kProgramTooOld, 24454, 24454},
                         Row{zim::kBookDamaged, 24467, 24467}, Row{zim::kNotABook, 24468, 24468},
                         Row{zim::kBookBusy, 24469, 24469}, Row{10350, 24358, 24404}}) {
    // Choosing a named product asks nothing and only sets the kind, which is what decides between
    // the two columns.
    EXPECT_EQ(Target().ChooseSource(zimSornellTarget::kPellmark), 0);
    EXPECT_EQ(Target().ImportStatusText(row.status), row.personal) << row.status;
    EXPECT_EQ(Target().ChooseSource(zimSornellTarget::kLedgrove), 0);
    EXPECT_EQ(Target().ImportStatusText(row.status), row.business) << row.status;
  }
}

// GnuCash's lock on the book the user leaves (GnuCash open with it, or a
// lock a crash left) does not keep the user from choosing another: the
// chosen book imports, and nothing tells of the other.
TEST_F(SornellTest, ALockOnTheBookBeingLeftDoesNotStopChoosingAnother) {
  const fs::path other = root / "home" / "Documents" / "Other.GnuCash";
  fs::copy_file(Book("household.gnucash"), other);
  // The lock is an empty file whose name is the book's with ".LCK" added. It lies beside the book
  // that finance.ini names as current, not beside the one chosen below.
  std::ofstream(other.string() + ".LCK") << "";
  std::ofstream(root / "finance.ini") << "[Personal]\nCurrentFile=" << other.string() << "\n";
  // The data file dialog comes first, because a current book is known. Browse opens the file
  // dialog inside this very call, where the handler set by ChooseFile answers it. OK is therefore
  // pressed when the other book has already been taken over.
  responder.AnswerWith(zimDataFileDialog::kTemplate, [](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimDataFileDialog::kBrowse, BN_CLICKED), 0);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kImport);
  responder.AnswerWith(12412, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), 0);
  Drain();
  for (const std::string& text : said) EXPECT_EQ(text.find("open with the file"), std::string::npos) << text;
  EXPECT_EQ(Text("W2", 1, "BOX1"), "52,000");
}

TEST_F(SornellTest, TheHouseholdBookImportsThroughTheSummaryAndIsRemovedAgain) {
  // The instructions show until their box is ticked.
  WriteConfig("TPRWIN98.INI", "");
  int instructions = 0;
  responder.AnswerWith(zimInstructionsDialog::kTemplate, [&instructions](HWND dialog) {
    ++instructions;
    CheckDlgButton(dialog, zimInstructionsDialog::kDontShow, BST_CHECKED);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // The amount is typed before the import, so that the test can follow a user's own value through
  // the import, a second import and the removal.
  ASSERT_EQ(zimLinkTarget(ztfForm::AsForm(set->FindForm(zbsId8("F1040"), 0))).SetFieldText(zbsId8("L58"), 0, 0, "500"), 0);
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kImport);
  // The sale has no place in the default library: the error log lists it.
  responder.AnswerWith(12412, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), 0);
  Drain();
  EXPECT_GT(summaryRows, 8);
  // The sale's row names where it comes from and its line once.
  bool sales = false;
  // A summary row's columns are joined by tabs, so the row for the sale begins with its name and a
  // tab and has its line after another tab. Looking for the tab before "Schedule D" checks the
  // column and not just the word.
  for (const std::string& row : summaryTexts) {
    EXPECT_EQ(row.find("No category"), std::string::npos) << row;
    EXPECT_EQ(row.find("Schedule D: Schedule D"), std::string::npos) << row;
    if (row.rfind("Sales of securities\t", 0) == 0 && row.find("\tSchedule D") != std::string::npos) sales = true;
  }
  EXPECT_TRUE(sales);
  // The summary is the tree list, fully expanded: categories at level 0
  // with the summary's pictures, their items below them.
  ASSERT_EQ(summaryLevels.size(), summaryTexts.size());
  EXPECT_EQ(summaryLevels.front(), 0);
  EXPECT_NE(std::find(summaryLevels.begin(), summaryLevels.end(), 1), summaryLevels.end());
  // Every category row must carry one of the four pictures from kZimSummaryCategoryImage on. Since
  // the list is shown expanded, the row after a category must be one of its items at level 1,
  // unless the category is the last row.
  for (std::size_t i = 0; i < summaryLevels.size(); ++i)
    if (summaryLevels[i] == 0) {
      EXPECT_GE(summaryImages[i], kZimSummaryCategoryImage) << summaryTexts[i];
      EXPECT_LE(summaryImages[i], kZimSummaryCategoryImage + 3) << summaryTexts[i];
      EXPECT_TRUE(i + 1 == summaryLevels.size() || summaryLevels[i + 1] == 1) << "expanded: " << summaryTexts[i];
    }
  EXPECT_FALSE(summaryHeader.empty()) << "the column titles stand above the list";
  EXPECT_EQ(RecordedKind(), zimSornellTarget::kSourcePellmark);
  EXPECT_TRUE(Target().IsPellmarkImported());
  zbsStatus st = 0;
  std::string recorded;
  EXPECT_EQ(zotGetImportDataFileName(&st, set, &recorded), 0);
  EXPECT_EQ(recorded, Book("household.gnucash").string());
  // The two employers become two copies of the W-2, numbered 1 and 2, while Schedule A exists as
  // copy 0.
  EXPECT_EQ(Text("W2", 1, "BOX1"), "52,000");
  EXPECT_EQ(Text("W2", 2, "BOX1"), "18,500");
  EXPECT_EQ(Text("SCHA", 0, "L6"), "2,100");
  // The typed 500 and the four payments made for 1998 (January 15, 1999's
  // included).
  EXPECT_EQ(Text("F1040", 0, "L58"), "5,300");

  // Importing again takes the recorded book without asking for it, and
  // without the instructions.
  AnswerSummary(zimImportSummaryDialog::kImport);
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, true), 0);
  Drain();
  EXPECT_EQ(instructions, 1);
  EXPECT_TRUE(zimInstructionsDialog::IsSuppressed());
  EXPECT_EQ(Text("W2", 1, "BOX1"), "52,000");

  // Remove Sornell Data takes it out and keeps what was typed.
  AnswerBoxes({0});
  Target().RemoveImported(false);
  Drain();
  EXPECT_EQ(Text("W2", 1, "BOX1"), "<no form>");
  EXPECT_EQ(Text("F1040", 0, "L58"), "500");
  EXPECT_FALSE(Target().IsPellmarkImported());
}

// The interview's Import step over the document's finance import.
class StepServices : public ztrImportStepServices {
 public:
  // The import source is borrowed from the fixture's target. The test removes this object from its
  // global place before the object and the target go away.
  explicit StepServices(ztrImportSource* source) : m_source(source) {}
  ztrImportSource* FindImportSource(ztfDocument*) override { return m_source; }
  // No other import is reported for the document, and an attempt at one counts as cancelled, so
  // the page has only the finance import to work with.
  bool HasTxfImport(ztfDocument*) override { return false; }
  zbsStatus ImportTxf(ztfDocument*, int, bool) override { return zim::kImportCancelled; }

 private:
  ztrImportSource* m_source;
};

// The step runs over the same target as the direct tests, but is started by the interview's
// Continue command. Nothing is scripted for a message box, so the page has to do without the
// message that tells of a finished import elsewhere.
TEST_F(SornellTest, TheInterviewsPellmarkPageImportsQuietlyAndGoesOnToTheFinishedPage) {
  StepServices services(&Target());
  ztrImportStepServices::Install(&services);
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kImport);
  // The error log lists the sale; no message says the import is done.
  responder.AnswerWith(12412, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
  {
    // The inner block ends the screen's life before the services are taken out again below. From
    // page 10206 a successful import leads to page 10208.
    ztrImportScreenCmd screen(nullptr, 10206);
    EXPECT_EQ(screen.GetImportSource(), &Target());
    EXPECT_TRUE(screen.OnCmdMsg(ztrNavItem::kCmdContinue, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(screen.GetNextTarget(), 10208);
  }
  ztrImportStepServices::Install(nullptr);
  Drain();
  EXPECT_EQ(Text("W2", 1, "BOX1"), "52,000");
  EXPECT_EQ(RecordedKind(), zimSornellTarget::kSourcePellmark);
}

TEST_F(SornellTest, TheImportStepsScreensTakeTheReturnOfTheirViewWhicheverDocumentIsActive) {
  // The return's window not (or no longer) the active one: its view still
  // names it; without a view the active document is taken.
  ztrView view(document.get(), nullptr, nullptr, ztrView::kTemplateSmall);
  app.SetCurrentDocument(nullptr);
  EXPECT_EQ(ztrScreenTaxDocument(&view), document.get());
  EXPECT_EQ(ztrScreenTaxDocument(nullptr), nullptr);
  app.SetCurrentDocument(document.get());
  EXPECT_EQ(ztrScreenTaxDocument(nullptr), document.get());
  ztrView none(nullptr, nullptr, nullptr, ztrView::kTemplateSmall);
  EXPECT_EQ(ztrScreenTaxDocument(&none), document.get());
}


// Three dialogs are nested here. The summary's Change Links opens the sheet, and the sheet's Link
// button opens the line dialog inside the message that pressed it. When that call returns, the
// link has been made or given up, so the second row count of the Unlinked list already shows the
// result.
TEST_F(SornellTest, GiftsLinkedInTheSheetGoToScheduleAAndIntoTheBook) {
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  std::vector<int> unlinkedRows;
  // The sheet is recognized by the template of its first page, which for a personal book is the
  // All tab.
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    // The Unlinked tab lists the gifts; Link takes them to line 280 after
    // the change is confirmed.
    SendMessage(sheet, PSM_SETCURSEL, 2, 0);
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page, nullptr);
    // Each tab has a list with its own id: 1000 on All, 1001 on Linked and 1002 on Unlinked. A
    // message to the wrong id would reach no window.
    HWND list = GetDlgItem(page, 1002);
    const LRESULT gifts = testsupport::FindTreeRow(list, "Gifts");
    unlinkedRows.push_back(static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)));
    ASSERT_GE(gifts, 0);
    SendMessage(list, LB_SETSEL, 1, gifts);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(1002, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kLink, BN_CLICKED), 0);
    unlinkedRows.push_back(static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)));
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kImport, BN_CLICKED), 0);
  });
  bool scheduleDRefused = false;
  std::vector<std::vector<std::string>> listed;
  responder.AnswerWith(zimLinkLineDialog::kTemplate, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, zimLinkLineDialog::kList);
    // Each row's text with the picture it draws: 24200 an expanded form,
    // 24202 a collapsed one, 24204 a line.
    auto texts = [&] {
      std::vector<std::string> rows;
      for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
        char text[256] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        const LRESULT picture = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        rows.push_back(std::to_string(picture) + " " + text);
      }
      listed.push_back(rows);
    };
    // Schedule D's form collapsed and expanded again: its sales lines
    // back, its line 810 still left out.
    texts();
    // Starting after row -1 searches the list from its top. The exact search finds the form's own
    // row, where a search by prefix could stop at another row that begins with the same words.
    const LRESULT form = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>("Schedule D"));
    ASSERT_GE(form, 0);
    SendMessage(list, LB_SETCURSEL, form, 0);
    // The selection message alone tells the dialog nothing, so the notification is sent by hand
    // before Collapse acts on the selected row.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kList, LBN_SELCHANGE), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kCollapse, BN_CLICKED), 0);
    texts();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kExpand, BN_CLICKED), 0);
    texts();
    // Linking Schedule D's sales is refused and the dialog stays.
    const LRESULT sale = SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>("      Short-term"));
    // If the sales line were not in the list the flag would stay false, and the expectation after
    // the import would report it. The window is tested right after Link, because a dialog that
    // accepted the line would be closing.
    if (sale >= 0) {
      SendMessage(list, LB_SETCURSEL, sale, 0);
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kLink, BN_CLICKED), 0);
      scheduleDRefused = IsWindow(dialog);
    }
    // Rows for lines are indented by six spaces and rows for forms are not, so the prefix makes
    // sure that a line is found.
    const LRESULT line = SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>("      Cash charity contributions"));
    ASSERT_GE(line, 0);
    SendMessage(list, LB_SETCURSEL, line, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kList, LBN_SELCHANGE), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kLink, BN_CLICKED), 0);
  });
  AnswerBoxes({0, 0, 0});  // the change to the book is confirmed; Schedule D is refused; the import done
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), 0);
  Drain();
  ASSERT_EQ(unlinkedRows.size(), 2u);
  // Linking the gifts takes one row out of the Unlinked list. The return then shows their 350 on
  // Schedule A, and the book itself holds the code N280, so the link is kept for the next import
  // as well.
  EXPECT_EQ(unlinkedRows[1], unlinkedRows[0] - 1);
  EXPECT_EQ(Text("SCHA", 0, "L15"), "350");
  EXPECT_NE(BookText(Book("household.gnucash")).find("N280"), std::string::npos);
  EXPECT_TRUE(scheduleDRefused);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_LT(listed[1].size(), listed[0].size());
  EXPECT_EQ(listed[2], listed[0]);
  // Schedule D collapsed shows its closed picture, its lines gone; every
  // other form is open and every line has the line's picture.
  for (const std::string& row : listed[1]) {
    // Each recorded row is the picture number, a space and the row's text. A run of six spaces
    // occurs only in the indented lines, so its absence marks a form. Everything before the first
    // space is the picture.
    const bool form = row.find("      ") == std::string::npos;
    const std::string picture = row.substr(0, row.find(' '));
    if (row.find("Schedule D") != std::string::npos && form)
      EXPECT_EQ(picture, "24202") << row;
    else
      EXPECT_EQ(picture, form ? "24200" : "24204") << row;
  }
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[1].rfind("You cannot Link items to Schedule D", 0), 0u) << said[1];
  EXPECT_EQ(said[2].rfind("Import completed successfully.", 0), 0u) << said[2];
}

// Editing an imported field unlinks it in the return and tells the book:
// the field's tax line (from the library's import items; a detail line's
// from the field owning the details) is linked to nothing there, so that
// the next import leaves the typed value alone.
TEST_F(SornellTest, AFieldUnlinkedInTheReturnIsUnlinkedInTheBook) {
  // The removal pass below is created from the document alone and knows nothing of the fixture's
  // own target. The document's list therefore needs a target that can be found by name, with the
  // same schedule folder set on it.
  ASSERT_EQ(document->GetTargets()->AddTarget(new zimSornellTarget(document.get())), 0);
  dynamic_cast<zimSornellTarget*>(document->GetTargets()->FindTarget("SornellTarget"))->SetScheduleFolder(IMPORT_DATA_DIR);
  // A value typed on line 58: the payments imported there make its
  // supporting details.
  ASSERT_EQ(zimLinkTarget(ztfForm::AsForm(set->FindForm(zbsId8("F1040"), 0))).SetFieldText(zbsId8("L58"), 0, 0, "500"), 0);
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kImport);
  responder.AnswerWith(12412, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
  ASSERT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), 0);
  Drain();
  ASSERT_EQ(Text("W2", 1, "BOX1"), "52,000");
  auto* w2 = ztfForm::AsForm(set->FindForm(zbsId8("W2"), 1));
  auto* f1040 = ztfForm::AsForm(set->FindForm(zbsId8("F1040"), 0));
  ASSERT_NE(w2, nullptr);
  zbsStatus st = 0;
  const std::uint16_t box1 = w2->FindFieldNumber(zbsId8("BOX1"), &st);
  const std::uint16_t line58 = f1040->FindFieldNumber(zbsId8("L58"), &st);
  auto* details = ztfForm::AsForm(f1040->FindSupportingDetails(line58, 0, &st));
  ASSERT_NE(details, nullptr);
  zimImportRemovalPass codes(set, zimSornellTarget::kSourcePellmark);
  std::vector<std::uint16_t> gathered;
  EXPECT_EQ(codes.GatherFieldCodes(w2, box1, &gathered), 0);
  EXPECT_EQ(gathered, std::vector<std::uint16_t>{460});
  // The same vector is used for both calls and holds just the second field's code afterwards, so
  // GatherFieldCodes replaces what was in it and does not add to it.
  EXPECT_EQ(codes.GatherFieldCodes(details, 1, &gathered), 0);
  EXPECT_EQ(gathered, std::vector<std::uint16_t>{521}) << "a detail line's: line 58's";

  // The import has already filled the journal. Remembering its length here leaves only the calls
  // of the removal pass to look at.
  const std::size_t before = Journal(Book("household.gnucash")).size();
  std::unique_ptr<ztrImportRemovalPass> pass =
      zimImportServices::Get().CreateRemovalPass(document.get(), zimSornellTarget::kSourcePellmark);
  ASSERT_NE(pass, nullptr);
  // The pass works in two steps: the linked items of the field are collected first, then the
  // change is carried out on what was collected. Running it without the first step would leave it
  // nothing to work on.
  ASSERT_TRUE(pass->CollectLinkedItems(w2, box1, 0));
  EXPECT_EQ(pass->RunOnLinkedItems(), 0);
  const std::string journal = Journal(Book("household.gnucash")).substr(before);
  // The journal shows the tax line shifted left by four bits: 460 times 16 is 7360. The 0 after it
  // is the line it now goes to, which means none.
  EXPECT_NE(journal.find("ReMapSCD 7360 0\n"), std::string::npos) << journal;
  EXPECT_EQ(BookText(Book("household.gnucash")).find("N460"), std::string::npos) << "both employers' wages unlinked";
  EXPECT_EQ(Text("W2", 1, "BOX1"), "52,000") << "the value stays";
  // The field is read between Lock and Unlock, as the pointer belongs to the form's loaded data.
  // The flag that marks it as coming from the personal program must be cleared, although the
  // amount itself is kept.
  ASSERT_EQ(w2->Lock(), 0);
  ztfField* field = w2->GetField(&st, box1, 0, true);
  EXPECT_TRUE(field != nullptr && (field->GetFlags() & ztfImport::MaskForSources(zimSornellTarget::kSourcePellmark)) == 0);
  EXPECT_EQ(w2->Unlock(), 0);
}

TEST_F(SornellTest, ExpandShowsACategorysTransactionsWhichMayBeLinkedAndATabStartsCollapsed) {
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  // The row count is taken three times: when the sheet opens, with Interest expanded, and after a
  // visit to another tab. The last must equal the first.
  std::vector<int> counts;
  std::vector<bool> link;
  std::vector<int> selected;
  LRESULT top = -1;
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND list = GetDlgItem(page, 1000);
    // This version leaves the caret where it is, unlike SelectOnAllTab. Clearing all rows first
    // makes sure that the buttons are judged for one row alone.
    auto select = [&](const char* prefix) {
      SendMessage(list, LB_SETSEL, 0, -1);
      const LRESULT at = testsupport::FindTreeRow(list, prefix);
      SendMessage(list, LB_SETSEL, 1, at);
      SendMessage(page, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    };
    auto press = [&](int id) { SendMessage(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    counts.push_back(static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)));
    select("Interest");
    link.push_back(IsWindowEnabled(GetDlgItem(page, zimSornellPage::kLink)) != 0);
    press(zimSornellPage::kExpand);
    counts.push_back(static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)));
    select("First Savings Bank");
    link.push_back(IsWindowEnabled(GetDlgItem(page, zimSornellPage::kLink)) != 0);
    // Another tab and back: collapsed again, on row 0 alone.
    SendMessage(list, LB_SETTOPINDEX, 2, 0);
    SendMessage(sheet, PSM_SETCURSEL, 1, 0);
    SendMessage(sheet, PSM_SETCURSEL, 0, 0);
    counts.push_back(static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)));
    for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i)
      if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) selected.push_back(static_cast<int>(i));
    top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[1], counts[0] + 2);  // the interest of two banks
  EXPECT_EQ(counts[2], counts[0]);
  EXPECT_EQ(link, (std::vector<bool>{true, true}));
  EXPECT_EQ(selected, (std::vector<int>{0}));
  EXPECT_EQ(top, 0);
}

// Part of a category moves through the Recategorize dialog after the note
// 24353; a line of a form of several copies (Form W-2) asks the Reclassify
// dialog first; a Cancel in either writes nothing into the book. Each
// step's changes as the book's journal shows them.
TEST_F(SornellTest, PartOfACategoryIsRecategorizedAndAFormOfCopiesAsksForAClassFirst) {
  // NoLinkWarning=1 keeps the confirmation of each change from showing, so the two scripted box
  // answers are used by the note alone.
  WriteConfig("TPRWIN98.INI", "[Sornell]\nNoInstructions=1\nNoLinkWarning=1\n");
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  AnswerBoxes({0, 0});  // the note 24353, twice
  // One entry for each time the link dialog opens, in the order of the steps below: the interest
  // transaction, the estimated tax payment, and the gifts twice. The handler takes them off the
  // front, and an empty list at the end shows that all four dialogs came.
  std::vector<std::string> lines = {"Dividend income", "Dividend income", "Salary or wages", "Salary or wages"};
  responder.AnswerWith(zimLinkLineDialog::kTemplate, [&](HWND dialog) {
    ASSERT_FALSE(lines.empty());
    HWND list = GetDlgItem(dialog, zimLinkLineDialog::kList);
    const std::string row = "      " + lines.front();
    lines.erase(lines.begin());
    SendMessage(list, LB_SETCURSEL, SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(row.c_str())), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kList, LBN_SELCHANGE), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kLink, BN_CLICKED), 0);
  });
  using Answer = std::function<void(HWND)>;
  // It builds an answer that chooses to create something new, types its name and presses the given
  // button. Everything is captured by value, because the answer runs long after this call has
  // returned.
  auto create = [](int name, const char* text, int ok) -> Answer {
    return [=](HWND dialog) {
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimChooseOrCreateDialog::kCreate, BN_CLICKED), 0);
      SetDlgItemText(dialog, name, text);
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(ok, BN_CLICKED), 0);
    };
  };
  const Answer cancel = [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); };
  std::vector<std::string> offered;  // the Recategorize dialog's rows
  // The first Recategorize dialog is read and then answered with a new category, the second is
  // cancelled. For Reclassify the cancel comes first and the new class second.
  std::vector<Answer> recategorize = {
      [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, zimRecategorizeDialog::kList);
        for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
          char text[64] = {};
          SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
          offered.push_back(text);
        }
        create(zimRecategorizeDialog::kName, "Bank interest", zimRecategorizeDialog::kRecategorize)(dialog);
      },
      cancel};
  std::vector<Answer> reclassify = {cancel, create(zimReclassifyDialog::kName, "Second job",
                                                   zimReclassifyDialog::kReclassify)};
  // It turns a list of answers into one handler that plays them in order. The list is held by
  // reference, so the test can check at the end that it was used up.
  auto script = [](std::vector<Answer>& answers) {
    return [&answers](HWND dialog) {
      ASSERT_FALSE(answers.empty()) << "a dialog too many";
      // The answer is copied before its entry is erased. Calling it in place and erasing it would
      // destroy a function that is still needed.
      const Answer answer = answers.front();
      answers.erase(answers.begin());
      answer(dialog);
    };
  };
  responder.AnswerWith(zimRecategorizeDialog::kTemplate, script(recategorize));
  responder.AnswerWith(zimReclassifyDialog::kTemplate, script(reclassify));
  std::vector<std::string> steps;  // the changes of each step, one per line
  std::size_t seen = 0;
  // It returns the writing calls added to the journal since the last call and moves the mark
  // forward. Reading calls are left out, so a step that changed nothing gives an empty string.
  auto changes = [&] {
    const std::string journal = Journal(Book("household.gnucash"));
    std::istringstream appended(journal.substr(seen));
    seen = journal.size();
    std::string out;
    for (std::string line; std::getline(appended, line);)
      for (const char* change : {"SetSCDNumForCategory", "SetCategoryForTransaction", "SetClassForTransaction",
                                 "AddCategory", "AddClass"})
        if (line.rfind(change, 0) == 0) out += line + "\n";
    return out;
  };
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND list = GetDlgItem(page, 1000);
    auto select = [&](const char* prefix) {
      SendMessage(list, LB_SETSEL, 0, -1);
      const LRESULT at = testsupport::FindTreeRow(list, prefix);
      ASSERT_GE(at, 0) << prefix;
      SendMessage(list, LB_SETSEL, 1, at);
      SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(at), 0);
      SendMessage(page, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    };
    auto press = [&](int id) { SendMessage(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    (void)changes();
    select("Interest");
    press(zimSornellPage::kExpand);
    // Interest has to be expanded before its transactions can be found as rows. Choosing one bank
    // out of two is what makes this a move of part of a category.
    select("First Savings Bank");
    press(zimSornellPage::kLink);
    steps.push_back(changes());
    select("Federal estimated tax");
    press(zimSornellPage::kExpand);
    select("Estimated tax");
    press(zimSornellPage::kLink);  // Recategorize cancelled
    steps.push_back(changes());
    select("Gifts");
    press(zimSornellPage::kLink);  // Reclassify cancelled
    steps.push_back(changes());
    select("Gifts");
    press(zimSornellPage::kLink);
    steps.push_back(changes());
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  // The sheet ends with Cancel, so the import counts as cancelled. The links made before that stay
  // in the book all the same, as the checks at the end show.
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  EXPECT_TRUE(recategorize.empty() && reclassify.empty() && lines.empty());
  EXPECT_EQ(offered, std::vector<std::string>{"Dividends"}) << "only the categories of the line";
  ASSERT_EQ(steps.size(), 4u);
  // The new category (beside Interest) takes the transaction, then the line.
  std::istringstream first(steps[0]);
  std::string add, move, link;
  std::getline(first, add);
  std::getline(first, move);
  std::getline(first, link);
  int from = 0, number = 0, item = 0, to = 0, linked = 0, code = 0;
  // The three journal lines are read in the order in which they must appear. The category has to
  // exist before a transaction can move into it, and its line is set last. The number the
  // transaction moves to must be the same one that gets the line.
  ASSERT_EQ(std::sscanf(add.c_str(), "AddCategory Bank interest 0 %d", &from), 1) << steps[0];
  ASSERT_EQ(std::sscanf(move.c_str(), "SetCategoryForTransaction %d %d 0", &item, &to), 2) << steps[0];
  ASSERT_EQ(std::sscanf(link.c_str(), "SetSCDNumForCategory %d %d", &linked, &code), 2) << steps[0];
  EXPECT_GE(from, 4096);
  EXPECT_EQ(linked, to);
  EXPECT_EQ(code, 286 << 4);
  // Nothing may be left in the stream: a fourth change would mean that more than the chosen
  // transaction was touched.
  EXPECT_EQ(first.rdbuf()->in_avail(), 0) << steps[0];
  EXPECT_EQ(steps[1], "") << "Cancel in Recategorize";
  EXPECT_EQ(steps[2], "") << "Cancel in Reclassify";
  // The class first, then the category's line, then its transaction's class.
  std::istringstream last(steps[3]);
  std::getline(last, add);
  std::getline(last, link);
  std::getline(last, move);
  EXPECT_EQ(add, "AddClass Second job 1");
  ASSERT_EQ(std::sscanf(link.c_str(), "SetSCDNumForCategory %d %d", &linked, &code), 2) << steps[3];
  EXPECT_EQ(code, 460 << 4);
  ASSERT_EQ(std::sscanf(move.c_str(), "SetClassForTransaction %d %d", &item, &number), 2) << steps[3];
  EXPECT_EQ(number, 1);
  const std::string book = BookText(Book("household.gnucash"));
  EXPECT_NE(book.find("Bank interest"), std::string::npos);
  EXPECT_NE(book.find("Second job"), std::string::npos);
}

// What the Recategorize and Reclassify dialogs take and refuse: each case
// is typed into a dialog and OK pressed; a refusal keeps the dialog open.
TEST_F(SornellTest, TheRecategorizeAndReclassifyDialogsRefuseWhatTheyCannotTake) {
  const std::vector<zimImportCategory> categories = {{4100, 0, 287, "Interest"}, {4101, 0, 0, "Gifts"}};
  const std::vector<zimImportClass> classes = {{1, 2, "Second job"}};
  struct Case {
    bool reclassify;
    bool create;     // "Create a New ..." or a row of the list
    const char* name;
    const char* copy;  // the Reclassify dialog's copy number
    const char* refusal;  // the start of the message; null: taken
  };
  // Each case is typed into a new dialog. For the copy number 0 and 16 lie just outside the range
  // and 15 is its upper end. Names are compared with their letter case, so "interest" is accepted
  // beside "Interest" while the exact name is refused as a duplicate.
  const Case cases[] = {
      {false, true, "Bank: interest", "", "Invalid character(s) in category name."},
      {false, true, "Savings|Bank", "", "Invalid character(s) in category name."},
      {false, true, "Interest", "", "Duplicate category name."},
      {false, true, "interest", "", nullptr},  // another letter case is another name
      {false, true, "", "", "You must enter a valid name to create the New Category"},
      {false, true, "A name of sixteen", "", "Enter no more than 15 characters."},
      {false, false, "", "", nullptr},  // the line's category, row 0
      {true, true, "Third job", "0", "Please enter an integer between 1 and 15."},
      {true, true, "Third job", "16", "Please enter an integer between 1 and 15."},
      {true, true, "Second job", "3", "This class already exists in Pellmark."},
      {true, true, "", "3", "You must enter a valid name to create the New Class"},
      {true, true, "Third job", "15", nullptr},
      {true, false, "", "1", nullptr},
  };
  // One answer for every dialog of the table, of the case in hand.
  const Case* current = nullptr;
  bool answered = false;  // the responder may come back while a refusal shows
  auto answer = [&](HWND dialog) {
    // While a refusal's message box is up, the responder can call this handler again for the
    // dialog below it. Without the flag the case would be typed a second time and a second refusal
    // would follow.
    if (answered || current == nullptr) return;
    answered = true;
    const Case& c = *current;
    SendMessage(dialog, WM_COMMAND,
                MAKEWPARAM(c.create ? zimChooseOrCreateDialog::kCreate : zimChooseOrCreateDialog::kExisting, BN_CLICKED),
                0);
    if (c.create)
      SetDlgItemText(dialog, c.reclassify ? zimReclassifyDialog::kName : zimRecategorizeDialog::kName, c.name);
    if (c.reclassify) SetDlgItemText(dialog, zimReclassifyDialog::kCopy, c.copy);
    const int ok = c.reclassify ? zimReclassifyDialog::kReclassify : zimRecategorizeDialog::kRecategorize;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(ok, BN_CLICKED), 0);
    // A refusal keeps the dialog open: Cancel ends it.
    if (!said.empty()) SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  responder.AnswerWith(zimRecategorizeDialog::kTemplate, answer);
  responder.AnswerWith(zimReclassifyDialog::kTemplate, answer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    said.clear();
    if (c.refusal != nullptr) AnswerBoxes({0});
    current = &c;
    answered = false;
    // Both variables start at values that no accepted case expects, so a dialog that sets nothing
    // cannot pass.
    std::int32_t mode = -1;
    std::uint16_t chosen = 0;
    if (c.reclassify) {
      zimReclassifyDialog dialog(classes, true, nullptr);
      EXPECT_EQ(dialog.RunModal(), c.refusal != nullptr ? IDCANCEL : IDOK);
      mode = dialog.GetMode();
      chosen = dialog.GetClassId();
      // The one class that is created successfully uses copy number 15, so the expected value can
      // be written out here.
      if (c.refusal == nullptr && c.create) {
        EXPECT_EQ(dialog.GetCopyNumber(), 15);
      }
    } else {
      zimRecategorizeDialog dialog(categories, 287, nullptr);
      EXPECT_EQ(dialog.RunModal(), c.refusal != nullptr ? IDCANCEL : IDOK);
      mode = dialog.GetMode();
      chosen = dialog.GetCategoryId();
      if (c.refusal == nullptr && c.create) {
        EXPECT_EQ(dialog.GetNewName(), c.name);
      }
    }
    if (c.refusal != nullptr) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0].rfind(c.refusal, 0), 0u) << said[0];
    } else {
      EXPECT_EQ(mode, c.create ? zimChooseOrCreateDialog::kNewMode : zimChooseOrCreateDialog::kExistingMode);
      if (!c.create) {
        EXPECT_EQ(chosen, c.reclassify ? 1 : 4100);
      }
    }
  }
}

TEST_F(SornellTest, AltF4AndEscapeCancelTheSheetWhoseCloseIsGrey) {
  for (const bool altF4 : {true, false}) {
    ChooseFile(Book("household.gnucash"));
    AnswerSummary(zimImportSummaryDialog::kChangeLinks);
    // It starts as true, the opposite of what is expected, so a sheet that never opened would fail
    // the check below.
    bool canClose = true;
    responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
      canClose = wcCanClose(sheet) != 0;
      // The keys come while the list has the focus.
      HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      SetFocus(GetDlgItem(page, 1000));
      if (!altF4) {
        // The keys are put into the input queue and are handled after this handler has returned to
        // the sheet's message loop. They go to the window that has the focus, so the list is
        // focused first and the sheet has to catch them on their way.
        wcInjectKeyStroke(VK_ESCAPE);
        return;
      }
      // Alt is held down around the F4 stroke and let go again, so that the second round does not
      // start with the key still pressed.
      wcInjectKey(VK_MENU, true);
      wcInjectKeyStroke(VK_F4);
      wcInjectKey(VK_MENU, false);
    });
    EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled) << altF4;
    EXPECT_FALSE(canClose) << altF4;
  }
}

// Escape in the Link to Tax Form/Line dialog is that dialog's Cancel: the
// key is not the sheet's (whose owned dialog it is), the dialog closes, and
// the sheet stays to import.
TEST_F(SornellTest, EscapeInTheLinkDialogCancelsTheDialogAloneAndTheSheetImports) {
  WriteConfig("TPRWIN98.INI", "[Sornell]\nNoInstructions=1\nNoLinkWarning=1\n");
  std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\n";
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  bool notTheSheets = false;
  bool closed = false;
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    // Link opens the line dialog inside this message and returns when that dialog has closed.
    // Pressing Import afterwards proves that the sheet is still alive, and the status 0 at the end
    // depends on it.
    HWND page = SelectOnAllTab(sheet, "Gifts");
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kLink, BN_CLICKED), 0);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kImport, BN_CLICKED), 0);
  });
  responder.AnswerWith(zimLinkLineDialog::kTemplate, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, zimLinkLineDialog::kList);
    SetFocus(list);
    // The message is built by hand and offered to the application's translation step, the way its
    // message loop would do it. A false result means that nobody above the dialog claimed the key,
    // so the dialog itself will get it.
    MSG key{};
    key.hwnd = list;
    key.message = WM_KEYDOWN;
    key.wParam = VK_ESCAPE;
    notTheSheets = !app.PreTranslateMessage(&key);
    // Without the fault the real key closes the dialog (else it is closed
    // here, so that the sheet's run ends).
    if (notTheSheets)
      wcInjectKeyStroke(VK_ESCAPE);
    else
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    closed = true;
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), 0);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(notTheSheets) << "Escape in the dialog went to the sheet";
  // Cancelling the dialog must leave the book alone, even though the import that follows goes
  // through.
  EXPECT_EQ(Journal(Book("household.gnucash")).find("SetSCDNumForCategory"), std::string::npos);
}

// Each case is played into the same expanded list, and the rows still selected are read back as
// offsets. If the selection crosses into another category, or mixes a category with its own
// transactions, it shrinks to the caret row. Two transactions of the same category may stay
// selected together, as {1, 2} shows.
TEST_F(SornellTest, TheSelectionStaysInTheCaretsCategoryAndOnOneLevelOfIt) {
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  // Each case: the rows selected (offsets from the Interest category, -1
  // another category), the caret among them, the rows left selected.
  struct Case {
    std::vector<int> rows;
    int caret;
    std::vector<int> left;
  };
  const std::vector<Case> cases = {{{0, -1}, 0, {0}},         // Ctrl across categories
                                   {{-1, 1}, 1, {1}},         // the other way
                                   {{0, 1, 2}, 2, {2}},       // Shift from a leaf up to its category
                                   {{1, 2}, 2, {1, 2}},       // two transactions of one category
                                   {{0, 1, 2}, 0, {0}}};      // a category without its transactions
  std::vector<std::vector<int>> left;
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND list = GetDlgItem(page, 1000);
    const LRESULT interest = testsupport::FindTreeRow(list, "Interest");
    SendMessage(list, LB_SETSEL, 1, interest);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kExpand, BN_CLICKED), 0);
    // It must be a row outside Interest and its two transactions. If Interest is the first row it
    // takes up rows 0 to 2 when expanded, so row 3 is the next category. Otherwise row 0 will do.
    const LRESULT other = interest == 0 ? 3 : 0;
    auto index = [&](int row) { return row < 0 ? other : interest + row; };
    for (const Case& row : cases) {
      SendMessage(list, LB_SETSEL, 0, -1);
      for (int at : row.rows) SendMessage(list, LB_SETSEL, 1, index(at));
      // The caret is set after the rows and before the notification, because the page decides by
      // the caret row which part of the selection to keep.
      SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(index(row.caret)), 0);
      SendMessage(page, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      std::vector<int> selected;
      // The offsets are tried in rising order, so the result can be compared directly with the
      // expected vector.
      for (int at : {-1, 0, 1, 2})
        if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(index(at)), 0) > 0) selected.push_back(at);
      left.push_back(selected);
    }
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  ASSERT_EQ(left.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(left[i], cases[i].left) << "case " << i;
}

TEST_F(SornellTest, ZoomOpensTheBookInGnuCashAfterANoteUntilItsBoxIsTicked) {
  FakeGnuCash(true);
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  std::vector<std::string> notes;
  // This handler replaces the usual box answers, because it also has to tick the check box. The
  // note must come only once: ticking the box writes NoZoomInfo=1, and the second Zoom finds it.
  responder.AnswerWith(kMessageBoxTemplate, [&notes](HWND dialog) {
    notes.push_back(BoxText(dialog));
    CheckDlgButton(dialog, kMessageBoxCheck, BST_CHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
  });
  std::vector<bool> zoom;
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND list = GetDlgItem(page, 1000);
    // Each selection also records whether Zoom is enabled at that moment. That gives false for the
    // category and true for the transaction below it.
    auto select = [&](LRESULT at) {
      SendMessage(list, LB_SETSEL, 0, -1);
      SendMessage(list, LB_SETSEL, 1, at);
      SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(at), 0);
      SendMessage(page, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      zoom.push_back(IsWindowEnabled(GetDlgItem(page, zimSornellPage::kZoom)) != 0);
    };
    const LRESULT interest = testsupport::FindTreeRow(list, "Interest");
    select(interest);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kExpand, BN_CLICKED), 0);
    select(interest + 1);
    // Twice: the note shows the first time only.
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kZoom, BN_CLICKED), 0);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kZoom, BN_CLICKED), 0);
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  EXPECT_EQ(zoom, (std::vector<bool>{false, true}));  // a category has nothing to show
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].rfind("We will now take you to Pellmark.", 0), 0u) << notes[0];
  std::ifstream ini(root / "config" / "calvarin" / "TPRWIN98.INI");
  const std::string config((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(config.find("NoZoomInfo=1"), std::string::npos) << config;
  // GnuCash is started on the book each time, with the book its only
  // argument.
  const std::vector<std::string> open = {(root / "bin" / "gnucash").string(), Book("household.gnucash").string()};
  EXPECT_EQ(started, (std::vector<std::vector<std::string>>{open, open}));
  const std::string journal = Journal(Book("household.gnucash"));
  std::size_t zooms = 0;
  // The search goes on one character after the last hit, so every occurrence is counted once.
  for (std::size_t at = journal.find("ZoomToItem "); at != std::string::npos; at = journal.find("ZoomToItem ", at + 1))
    ++zooms;
  EXPECT_EQ(zooms, 2u) << journal;
}

// Without GnuCash, Zoom (a business book's Go to) stays grey and the text
// beside it says why; with it, a business book's Go to is there for any
// account row, the personal Zoom for a transaction only.
TEST_F(SornellTest, ZoomIsGreyWithItsReasonWithoutGnuCash) {
  struct Case {
    const char* book;
    bool installed;
    bool zoom;        // on the first row
    bool reasonShown;
  };
  const Case cases[] = {{"household.gnucash", false, false, true},
                        {"household.gnucash", true, false, false},  // a category row
                        {"consulting.gnucash", false, false, true},
                        {"consulting.gnucash", true, true, false}};
  for (const Case& c : cases) {
    FakeGnuCash(c.installed);
    ChooseFile(Book(c.book));
    const bool personal = std::string(c.book) == "household.gnucash";
    if (personal) {
      AnswerSummary(zimImportSummaryDialog::kChangeLinks);
    } else {
      // A business book shows its setup dialog with the dates before the summary. OK takes the
      // dates it proposes.
      responder.AnswerWith(zimLedgroveSetupDialog::kTemplate,
                           [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
      AnswerSummary(zimImportSummaryDialog::kChangeLinks);
    }
    // Starting from the opposite of the expected value makes the case fail if the sheet handler
    // does not run.
    bool zoom = !c.zoom;
    std::string reason;
    // The handler is bound to the template of the sheet's first page, and that differs: a personal
    // sheet opens on All, a business sheet on Setup. For the latter the handler moves to tab 1
    // before it looks for the button.
    responder.AnswerWith(personal ? zimSornellSheet::kAllTemplate : zimSetupPage::kTemplate, [&](HWND sheet) {
      if (!personal) SendMessage(sheet, PSM_SETCURSEL, 1, 0);
      HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      zoom = IsWindowEnabled(GetDlgItem(page, zimSornellPage::kZoom)) != 0;
      char text[256] = {};
      GetDlgItemText(page, zimSornellPage::kZoomText, text, sizeof text);
      reason = text;
      SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    EXPECT_EQ(Target().RunImport(personal ? zimSornellTarget::kPellmark : zimSornellTarget::kLedgrove, false),
              zim::kImportCancelled)
        << c.book;
    EXPECT_EQ(zoom, c.zoom) << c.book << " " << c.installed;
    EXPECT_EQ(reason.find("GnuCash is not installed") != std::string::npos, c.reasonShown) << reason;
    // The next case gets a new target, so nothing found out about the programs in this case
    // carries over.
    target.reset();
  }
  EXPECT_TRUE(started.empty());
}

// Each command of a tab first asks whether the finance program still holds
// the book: when it closed meanwhile, the sheet ends (the connection's
// message follows) and the command does nothing.
TEST_F(SornellTest, EachCommandEndsTheSheetWhenTheFinanceProgramClosedMeanwhile) {
  FakeGnuCash(true);
  // All notes and warnings are switched off, so that the one box left to answer in each round is
  // the message about the lost connection.
  WriteConfig("TPRWIN98.INI", "[Sornell]\nNoInstructions=1\nNoLinkWarning=1\nNoZoomInfo=1\n");
  const int commands[] = {zimSornellPage::kExpand, zimSornellPage::kCollapse, zimSornellPage::kLink,
                          zimSornellPage::kUnlink, zimSornellPage::kPrint,    zimSornellPage::kZoom,
                          zimSornellPage::kImport};
  for (int command : commands) {
    // The previous round has left Running=0 in the file. It must be written afresh, or the next
    // import would already fail when it opens the book.
    std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\n";
    ChooseFile(Book("household.gnucash"));
    AnswerSummary(zimImportSummaryDialog::kChangeLinks);
    AnswerBoxes({0});
    // The sheet ended for the lost book, not for the Cancel pressed after
    // the command: the connection's message tells.
    responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
      HWND page = SelectOnAllTab(sheet, "Interest");
      // Running=0 makes the bridge report that the finance program is closed. It is written after
      // the row was selected, so the command itself is the first to notice.
      std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\nRunning=0\n";
      SendMessage(page, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
      // By now the sheet should be ending on its own account, and the extra Cancel does no harm.
      // It keeps the test from hanging if the command failed to end the sheet, and the missing
      // message then shows the mistake.
      SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled) << command;
    ASSERT_EQ(said.size(), 1u) << command;
    EXPECT_EQ(said[0].rfind("An error occurred during your Pellmark connection.", 0), 0u) << said[0];
    // The texts are cleared and the target is dropped below, so each command is judged by its own
    // message and its own connection.
    said.clear();
    EXPECT_EQ(Journal(Book("household.gnucash")).find("SetSCDNumForCategory"), std::string::npos) << command;
    target.reset();
  }
  EXPECT_TRUE(started.empty());
}

// The same inside the Link to Tax Form/Line dialog: its commands cancel it
// and the sheet ends; nothing is written into the book.
TEST_F(SornellTest, TheLinkDialogIsCancelledWhenTheFinanceProgramClosedMeanwhile) {
  WriteConfig("TPRWIN98.INI", "[Sornell]\nNoInstructions=1\nNoLinkWarning=1\n");
  for (int command : {zimLinkLineDialog::kLink, zimLinkLineDialog::kCollapse}) {
    std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\n";
    ChooseFile(Book("household.gnucash"));
    AnswerSummary(zimImportSummaryDialog::kChangeLinks);
    AnswerBoxes({0});
    responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
      HWND page = SelectOnAllTab(sheet, "Gifts");
      SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kLink, BN_CLICKED), 0);
      SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    bool cancelled = false;
    responder.AnswerWith(zimLinkLineDialog::kTemplate, [&](HWND dialog) {
      HWND list = GetDlgItem(dialog, zimLinkLineDialog::kList);
      const LRESULT line = SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>("      Cash charity contributions"));
      // Link needs a line that could be linked, so that only the closed program can be the reason
      // for writing nothing. Collapse needs a form, and row 0 is one, since the rows begin with a
      // form.
      SendMessage(list, LB_SETCURSEL, command == zimLinkLineDialog::kLink ? line : 0, 0);
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kList, LBN_SELCHANGE), 0);
      // The program closes while the line dialog is already open, so neither the sheet's own check
      // nor the opening of the dialog can catch it.
      std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\nRunning=0\n";
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
      // This proves that the handler ran to its end, so the absence of a link in the journal
      // cannot come from a dialog that did not open.
      cancelled = true;
    });
    EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled) << command;
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(said.size(), 1u) << command;
    EXPECT_EQ(said[0].rfind("An error occurred during your Pellmark connection.", 0), 0u) << said[0];
    said.clear();
    EXPECT_EQ(Journal(Book("household.gnucash")).find("SetSCDNumForCategory"), std::string::npos) << command;
    target.reset();
  }
}

// The caret row decides: Unlink only for a linked row, Expand for a
// collapsed group, Collapse for an expanded one, neither for a transaction.
TEST_F(SornellTest, TheButtonsFollowTheCaretRow) {
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  struct Case {
    const char* row;
    bool expandFirst;
    std::vector<bool> buttons;  // Link, Unlink, Expand, Collapse
  };
  // The cases share one open sheet and build on one another. The third expands Interest and leaves
  // it so, and without that the fourth would find no row for the bank. An expanded group offers
  // Collapse in place of Expand.
  const std::vector<Case> cases = {{"Interest", false, {true, true, true, false}},
                                   {"Gifts", false, {true, false, true, false}},
                                   {"Interest", true, {true, true, false, true}},
                                   {"First Savings Bank", false, {true, true, false, false}}};
  std::vector<std::vector<bool>> seen;
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    for (const Case& c : cases) {
      HWND page = SelectOnAllTab(sheet, c.row);
      if (c.expandFirst) SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kExpand, BN_CLICKED), 0);
      std::vector<bool> buttons;
      for (int id : {zimSornellPage::kLink, zimSornellPage::kUnlink, zimSornellPage::kExpand,
                     zimSornellPage::kCollapse})
        buttons.push_back(IsWindowEnabled(GetDlgItem(page, id)) != 0);
      seen.push_back(buttons);
    }
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  ASSERT_EQ(seen.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i], cases[i].buttons) << cases[i].row;
}

// The sheet handler presses Unlink and then does nothing more. The sheet has to end by itself, and
// if it did not, RunImport would not return.
TEST_F(SornellTest, ABookGoneWhileTheChangeIsConfirmedLeavesTheBookAndTheListAlone) {
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    HWND page = SelectOnAllTab(sheet, "Interest");
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kUnlink, BN_CLICKED), 0);
  });
  std::vector<std::string> texts;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    texts.push_back(BoxText(box));
    // The first box is the confirmation of the change, the second the message about the lost
    // connection. Only the first plays the user's absence, and both are answered with their first
    // button.
    if (texts.size() == 1) {
      // While the change is confirmed the user leaves, the book goes, and
      // the user comes back: the sheet ends once the box is answered.
      wcSetAppActive(false);
      fs::rename(Book("household.gnucash"), root / "moved.gnucash");
      wcSetAppActive(true);
      // Activation is handled through messages, so they are pumped here while the box still
      // stands. The sheet learns that the book is gone before the change is confirmed, and the
      // journal check at the end shows that the confirmed change is then not written.
      Pump();
    }
    SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("You are about to change the tax line assignment", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1].rfind("An error occurred during your Pellmark connection.", 0), 0u) << texts[1];
  EXPECT_EQ(Journal(Book("household.gnucash")).find("SetSCDNumForCategory"), std::string::npos);
}

// Unlike the test before, the book file stays in place and the finance program closes instead.
// Here the sheet takes the box down itself, so the handler returns without pressing a button.
TEST_F(SornellTest, TheFinanceProgramClosedMeanwhileEndsTheSheetOnComingBackAndCancelsItsBoxFirst) {
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    HWND page = SelectOnAllTab(sheet, "Interest");
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kUnlink, BN_CLICKED), 0);
  });
  std::vector<std::string> texts;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    texts.push_back(BoxText(box));
    if (texts.size() == 1) {
      // While the change is confirmed the user closes the finance program
      // and comes back: the sheet cancels the box (it gets no answer here).
      wcSetAppActive(false);
      // The setting is changed while the application is inactive. Activating it again makes the
      // sheet ask the bridge, and the pump lets the sheet act on the answer.
      std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\nRunning=0\n";
      wcSetAppActive(true);
      Pump();
      return;
    }
    SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("You are about to change the tax line assignment", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1].rfind("An error occurred during your Pellmark connection.", 0), 0u) << texts[1];
  EXPECT_EQ(Journal(Book("household.gnucash")).find("SetSCDNumForCategory"), std::string::npos);
}

// The same return while a transaction's link shows the note 24353, the
// Recategorize dialog or a refusal of that dialog: the box is cancelled
// (the dialog closed) before the sheet ends, and nothing is written into
// the book.
TEST_F(SornellTest, TheFinanceProgramClosedDuringARecategorizeEndsItsNoteOrDialogFirst) {
  // The moment at which the user leaves: while the note shows, while the Recategorize dialog is
  // open, or while that dialog's refusal shows.
  enum class Where { kNote, kDialog, kRefusal };
  struct Case {
    Where where;
    std::vector<std::string> texts;  // the starts of the boxes' texts
  };
  const std::string note = "All transactions in a category flow to the same line";
  const std::string lost = "An error occurred during your Pellmark connection.";
  // The expected boxes for each moment. The note comes first in all three cases and the lost
  // connection last. The refusal adds one box between them.
  const Case cases[] = {{Where::kNote, {note, lost}},
                        {Where::kDialog, {note, lost}},
                        {Where::kRefusal, {note, "Invalid character(s) in category name.", lost}}};
  // One script for every case (the responder keeps a dialog's last
  // answer), of the case in hand.
  const Case* current = nullptr;
  int dialogs = 0;
  std::vector<std::string> texts;
  // It plays the user going away, closing the finance program and coming back. The pump makes the
  // sheet notice before the handler returns to the window that is being shown.
  auto leave = [&] {
    wcSetAppActive(false);
    std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\nRunning=0\n";
    wcSetAppActive(true);
    Pump();
  };
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    HWND page = SelectOnAllTab(sheet, "Interest");
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kExpand, BN_CLICKED), 0);
    // The second call selects the transaction that Expand has just made visible. The page window
    // stays the same, so the handle from the first call is still good.
    SelectOnAllTab(sheet, "First Savings Bank");
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kLink, BN_CLICKED), 0);
  });
  responder.AnswerWith(zimLinkLineDialog::kTemplate, [](HWND dialog) {
    HWND list = GetDlgItem(dialog, zimLinkLineDialog::kList);
    const LRESULT line =
        SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("      Dividend income"));
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kList, LBN_SELCHANGE), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimLinkLineDialog::kLink, BN_CLICKED), 0);
  });
  responder.AnswerWith(zimRecategorizeDialog::kTemplate, [&](HWND dialog) {
    // The counter doubles as a guard. When the responder calls again for a dialog that is under
    // its own refusal box, the name must not be typed a second time. Exactly one dialog is
    // expected in the cases that get that far, and the count is then still 1.
    if (++dialogs > 1) return;  // back while the refusal shows
    if (current->where == Where::kDialog) return leave();
    // A name the dialog refuses: the return comes while its box shows.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimChooseOrCreateDialog::kCreate, BN_CLICKED), 0);
    SetDlgItemText(dialog, zimRecategorizeDialog::kName, "Bank: interest");
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimRecategorizeDialog::kRecategorize, BN_CLICKED), 0);
  });
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    texts.push_back(BoxText(box));
    const Where where = current->where;
    // The box to leave under is the first one for the note and the second one for the refusal.
    // These boxes get no button press, because the sheet is expected to cancel them. The others
    // are answered normally.
    if ((texts.size() == 1 && where == Where::kNote) || (texts.size() == 2 && where == Where::kRefusal)) return leave();
    SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.where));
    WriteConfig("TPRWIN98.INI", "[Sornell]\nNoInstructions=1\nNoLinkWarning=1\n");
    // The case before has left the program marked as closed, so it is opened again here before the
    // next import.
    std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\n";
    current = &c;
    dialogs = 0;
    texts.clear();
    // All three cases use the same book and its journal goes on growing, so each case looks only
    // at what was added after this point.
    const std::size_t before = Journal(Book("household.gnucash")).size();
    EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
    EXPECT_EQ(dialogs, c.where == Where::kNote ? 0 : 1);
    ASSERT_EQ(texts.size(), c.texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].rfind(c.texts[i], 0), 0u) << texts[i];
    const std::string journal = Journal(Book("household.gnucash")).substr(before);
    for (const char* change : {"SetSCDNumForCategory", "SetCategoryForTransaction", "AddCategory"})
      EXPECT_EQ(journal.find(change), std::string::npos) << change;
  }
}

TEST_F(SornellTest, TheSheetsListPrintsAsTheImportReport) {
  testsupport::TempDir printDir;
  const std::string previousDir = wsGetPrintDirectory();
  wsSetPrintDirectory(printDir.path());
  // The print job makes its status window through this hook, and here it gets the quiet one. Both
  // the maker and the print directory are global, so they are put back right after the import.
  zflPrintStatusMaker previousMaker = zflSetPrintStatusMaker(
      [](HWND, std::uint32_t, std::uint32_t, std::uint32_t) { return std::make_unique<QuietPrintStatus>(); });
  // A book deep in folders: the report keeps its name whole and lets the
  // leading folders go.
  const fs::path deep = Book("") / std::string(120, 'd') / "household.gnucash";
  fs::create_directories(deep.parent_path());
  fs::copy_file(Book("household.gnucash"), deep);
  ChooseFile(deep);
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kPrint, BN_CLICKED), 0);
    // The Unlinked tab's list prints under its own title.
    SendMessage(sheet, PSM_SETCURSEL, 2, 0);
    page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kPrint, BN_CLICKED), 0);
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  (void)zflSetPrintStatusMaker(previousMaker);
  wsSetPrintDirectory(previousDir);
  std::vector<PdfPage> pages;
  // The print lands in the chosen directory as a PDF under the name of the report, so the two tabs
  // give two files that can be checked apart.
  ASSERT_TRUE(ReadPdf(printDir.path() + "/All Transactions.pdf", &pages));
  ASSERT_EQ(pages.size(), 1u);
  // The date and time of the program's clock (the fixture's fake clock
  // starts on 15 February 1999 at 9:00), never the wall clock, with
  // two-digit minutes and seconds ("9:00:05", not "9:0:5").
  EXPECT_TRUE(std::regex_search(pages[0].text, std::regex(R"(\b2/15/1999 +9:\d{2}:\d{2}\b)"))) << pages[0].text;
  for (const char* text : {"Page 1 of 1", "Report Name:", "Sornell - All Transactions", "Pellmark Version:",
                           "Pellmark Data File Name:",
                           ".../household.gnucash", "Form Set Name:", "Pellmark category/transaction", "Items",
                           "Tax Form, Copy",
                           "Amount", "Gifts", "Real estate taxes", "2,100.00"})
    EXPECT_NE(pages[0].text.find(text), std::string::npos) << text << " in\n" << pages[0].text;
  std::vector<PdfPage> unlinked;
  ASSERT_TRUE(ReadPdf(printDir.path() + "/Unlinked.pdf", &unlinked));
  ASSERT_FALSE(unlinked.empty());
  // The Unlinked report must hold the gifts, which have no line, and must leave out the real
  // estate taxes, which have one. The All report above lists both.
  EXPECT_NE(unlinked[0].text.find("Sornell - UnLinked Transactions"), std::string::npos) << unlinked[0].text;
  EXPECT_NE(unlinked[0].text.find("Gifts"), std::string::npos) << unlinked[0].text;
  EXPECT_EQ(unlinked[0].text.find("Real estate taxes"), std::string::npos) << unlinked[0].text;
  // The rows are drawn as the list draws them: every amount ends at the
  // same x, right of the "Amount" title, and the item counts likewise right
  // of "Items"; the names come before both.
  const PdfWord* amountTitle = nullptr;
  const PdfWord* itemsTitle = nullptr;
  // The amounts are picked by their form, digits with commas and exactly two decimals, so item
  // counts and dates do not get into the list. At least three are required below, since a single
  // amount would line up with itself.
  std::vector<const PdfWord*> amounts;
  for (const PdfWord& word : pages[0].words) {
    if (word.text == "Amount") amountTitle = &word;
    if (word.text == "Items") itemsTitle = &word;
    if (std::regex_match(word.text, std::regex(R"(-?[\d,]+\.\d\d)"))) amounts.push_back(&word);
  }
  ASSERT_NE(amountTitle, nullptr);
  ASSERT_NE(itemsTitle, nullptr);
  ASSERT_GE(amounts.size(), 3u);
  for (const PdfWord* amount : amounts) {
    // One point of tolerance allows for rounding in the placement of the text. A column aligned on
    // the left would differ by far more between a short and a long amount.
    EXPECT_NEAR(amount->right, amounts.front()->right, 1.0) << amount->text;
    EXPECT_GT(amount->left, amountTitle->left - 1.0) << amount->text;
    EXPECT_LT(amount->right, itemsTitle->left + 1.0) << amount->text;
  }
  // The page's left border runs unbroken from the column titles' frame,
  // past the blank line under it, down to the last row.
  const PdfWord* firstTitle = nullptr;
  double lastRow = 0;
  // One pass finds the column title, which serves to locate the frame, and the lowest edge of any
  // word, which is where the border has to reach.
  for (const PdfWord& word : pages[0].words) {
    if (word.text == "category/transaction") firstTitle = &word;
    lastRow = std::max(lastRow, word.bottom);
  }
  ASSERT_NE(firstTitle, nullptr);
  constexpr double kDpi = 144;
  // Positions in a PDF are in points, 72 to the inch. At 144 dots per inch a length of 36 points
  // becomes 72 pixels.
  const auto px = [](double points) { return static_cast<int>(points * kDpi / 72); };
  const std::string drawn = printDir.path() + "/all.png";
  ASSERT_TRUE(RenderPdfPage(printDir.path() + "/All Transactions.pdf", 0, kDpi, 0, 0, px(pages[0].width),
                            px(pages[0].height), drawn));
  HBITMAP picture = wgLoadBitmapPng(drawn.c_str());
  ASSERT_NE(picture, nullptr);
  int w = 0, h = 0;
  const std::uint32_t* pixels = wgBitmapPixels(picture, &w, &h, nullptr);
  // A pixel counts as dark when its red, green and blue values add up to less than 384, which is
  // an average below 128. That accepts gray edges left by smoothing but not the white paper.
  const auto dark = [&](int x, int y) {
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128;
  };
  // The scan runs along the middle of the title text, where the frame's left side must be crossed
  // before the first letter.
  const int titleY = px((firstTitle->top + firstTitle->bottom) / 2);
  int border = 0;  // the frame's left edge: the first dark column on the titles' line
  while (border < px(firstTitle->left) && !dark(border, titleY)) ++border;
  // The edge found must lie more than two pixels before the title. Otherwise the scan has met no
  // frame and has stopped at the title itself.
  ASSERT_LT(border, px(firstTitle->left) - 2);
  // The neighboring column is accepted too, because a thin line can fall between two pixel columns
  // when the page is drawn. The loop below then asks for a dark pixel on each row, so even a gap
  // of one pixel fails.
  const auto onBorder = [&](int y) { return dark(border, y) || dark(border + 1, y); };
  for (int y = titleY; y < std::min(h, px(lastRow)); ++y) ASSERT_TRUE(onBorder(y)) << "no left border at y " << y;
  DeleteObject(picture);
}

// The business program's report names the program's version as its
// settings file gives it, whole; without the settings file the line stays
// empty.
TEST_F(SornellTest, TheBusinessReportNamesTheVersionOfTheProgramsSettings) {
  fs::create_directories(root / "ledgrove");
  // The program file can be empty. What matters is its place: the version is read from vxw.ini in
  // the same folder, and the path comes from the LedgroveW entry in the settings.
  std::ofstream(root / "ledgrove" / "ledgrove.exe") << "";
  std::ofstream(root / "ledgrove" / "vxw.ini") << "[REGISTRATION]\nWelcomeVersionNumber=Release 6.0 R3\n";
  const std::string settings = "[Sornell]\nNoInstructions=1\nNoLinkWarning=1\n[Halvory]\nLedgroveW=" +
                               (root / "ledgrove" / "ledgrove.exe").string() + "\n";
  WriteConfig("TPRWIN98.INI", settings);
  // The report uses the whole text, while the detection takes only the release from it. In
  // "Release 6.0 R3" the 6 stands at offset 8, just as it does in "Version 6.0".
  EXPECT_EQ(zimSornellTarget::LedgroveVersionText(), "Release 6.0 R3");
  EXPECT_EQ(Target().DetectLedgrove(), 6);

  testsupport::TempDir printDir;
  const std::string previousDir = wsGetPrintDirectory();
  wsSetPrintDirectory(printDir.path());
  zflPrintStatusMaker previousMaker = zflSetPrintStatusMaker(
      [](HWND, std::uint32_t, std::uint32_t, std::uint32_t) { return std::make_unique<QuietPrintStatus>(); });
  ChooseFile(Book("consulting.gnucash"));
  responder.AnswerWith(zimLedgroveSetupDialog::kTemplate, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  responder.AnswerWith(zimSetupPage::kTemplate, [](HWND sheet) {
    SendMessage(sheet, PSM_SETCURSEL, 1, 0);  // All Accounts
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kPrint, BN_CLICKED), 0);
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kLedgrove, false), zim::kImportCancelled);
  (void)zflSetPrintStatusMaker(previousMaker);
  wsSetPrintDirectory(previousDir);
  std::vector<fs::path> printed;
  // The report is found by its extension, so the test does not depend on what it is called.
  // Exactly one file is expected, since one tab was printed.
  for (const auto& entry : fs::directory_iterator(printDir.path()))
    if (entry.path().extension() == ".pdf") printed.push_back(entry.path());
  ASSERT_EQ(printed.size(), 1u);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(printed[0].string(), &pages));
  ASSERT_FALSE(pages.empty());
  EXPECT_TRUE(std::regex_search(pages[0].text, std::regex(R"(Ledgrove Version:\s+Release 6\.0 R3)"))) << pages[0].text;
  EXPECT_NE(pages[0].text.find("Ledgrove accounts"), std::string::npos) << pages[0].text;

  // The settings file gone: no version to name.
  fs::remove(root / "ledgrove" / "ledgrove.exe");
  EXPECT_EQ(zimSornellTarget::LedgroveVersionText(), "");
}

TEST(SornellReport, ColumnsGrowByThePrintersAspectOverTheScreens) {
  struct Case {
    int printer, screen, scale;
  } cases[] = {{96, 96, 2}, {600, 96, 7}, {300, 96, 4}, {72, 96, 1}, {0, 96, 1}, {600, 0, 1}};
  // The scale is the whole part of printer over screen resolution, plus one: 600 over 96 is 6.25
  // and gives 7, 300 over 96 gives 4, and 72 over 96 gives 1. A resolution of 0 on either side
  // gives 1, so a device that reports nothing does not cause a division by zero.
  for (const Case& c : cases) EXPECT_EQ(zimReportScale(c.printer, c.screen), c.scale) << c.printer << "/" << c.screen;
}

TEST_F(SornellTest, ABusinessUnlinkSendsEachAccountToLineZeroWithoutTheWarningWhenSet) {
  WriteConfig("TPRWIN98.INI", "[Sornell]\nNoLinkWarning=1\n");
  ChooseFile(Book("consulting.gnucash"));
  responder.AnswerWith(zimLedgroveSetupDialog::kTemplate, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  int linkedAfter = -1;
  std::vector<std::string> tabs;
  std::vector<std::string> pageTexts;
  // The business sheet starts on its Setup tab, and names its first list
  // "All Accounts".
  responder.AnswerWith(zimSetupPage::kTemplate, [&](HWND sheet) {
    char text[64] = {};
    HWND tab = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETTABCONTROL, 0, 0));
    for (int index = 0; index < 4; ++index) {
      TCITEM item;
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      // The text is cleared before each query, so a tab that does not answer yields an empty name
      // and not the name of the one before.
      text[0] = 0;
      SendMessage(tab, TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
      tabs.push_back(text);
    }
    HWND setup = nullptr;
    SendMessage(sheet, PSM_SETCURSEL, 0, 0);
    setup = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    GetDlgItemText(setup, zimSetupPage::kBegin, text, sizeof text);
    // The start date from the Setup page goes into the same list after the four names, which is
    // why the expected vector ends with "01/01/1998".
    tabs.push_back(text);
    // The business sheet has Setup in front, so Linked is tab 2 here, whereas the same index means
    // Unlinked in a personal sheet.
    SendMessage(sheet, PSM_SETCURSEL, 2, 0);
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page, nullptr);
    // Its pages name the business program's accounts, not the personal
    // program's transactions.
    for (int control : {zimSornellPage::kHeadings[1], zimSornellPage::kAssignments, zimSornellPage::kLink,
                        zimSornellPage::kUnlink, zimSornellPage::kZoom, 1030, 1031}) {
      GetDlgItemText(page, control, text, sizeof text);
      pageTexts.push_back(text);
    }
    HWND list = GetDlgItem(page, 1001);
    // An index of -1 selects all rows at once. The notification after it lets the page enable
    // Unlink for the whole selection.
    SendMessage(list, LB_SETSEL, 1, -1);  // every account
    SendMessage(page, WM_COMMAND, MAKEWPARAM(1001, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kUnlink, BN_CLICKED), 0);
    linkedAfter = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kLedgrove, false), zim::kImportCancelled);
  EXPECT_EQ(tabs, (std::vector<std::string>{"Setup", "All Accounts", "Linked", "Unlinked", "01/01/1998"}));
  EXPECT_EQ(pageTexts, (std::vector<std::string>{"This tab shows all of your linked Ledgrove accounts.",
                                                 "Ledgrove account assignments", "&Link Selected Acct(s)",
                                                 "&Unlink Selected Acct(s)", "&Go to Ledgrove",
                                                 "Link selected Ledgrove accounts to a Tax Form/Line",
                                                 "Removes links to selected Ledgrove data"}));
  EXPECT_EQ(linkedAfter, 0);
  const std::string journal = Journal(Book("consulting.gnucash"));
  int unlinked = 0;
  for (std::size_t at = journal.find("SetSCDNumForCategory"); at != std::string::npos;
       at = journal.find("SetSCDNumForCategory", at + 1)) {
    // Each logged call ends its line with the tax line assigned. The two characters before the
    // line break must be a space and a 0, so a code that merely ends in 0, such as 4480, does not
    // pass.
    const std::size_t end = journal.find('\n', at);
    EXPECT_EQ(journal.substr(end - 2, 2), " 0") << journal.substr(at, end - at);
    ++unlinked;
  }
  EXPECT_EQ(unlinked, 4);  // the sample's four linked accounts
}

TEST_F(SornellTest, ComingBackToTheProgramReadsTheBookAgainAndAGoneBookEndsTheSheet) {
  // A copy of the book whose gifts GnuCash linked to line 280 meanwhile.
  const fs::path linked = root / "linked.gnucash";
  fs::copy_file(Book("household.gnucash"), linked);
  {
    // This session talks to the bridge directly, without target or sheet, to produce the state
    // that GnuCash would leave. It works on the copy, so the book under test is still unchanged
    // when the sheet opens.
    zimSornellSession session(std::make_unique<zimBridgeDll>("OTTRAN98.DLL"), zimSornellSession::kPersonal, "1040", 7);
    session.SetScheduleFolder(IMPORT_DATA_DIR);
    ASSERT_EQ(session.OpenDataFile(linked.string()), 0);
    ASSERT_TRUE(session.LoadAll());
    for (const zimImportCategory& category : session.GetCategories())
      if (category.name == "Gifts") {
        // SetCategoryTaxLine reports success with a value other than 0, unlike OpenDataFile above,
        // where 0 is success.
        EXPECT_NE(session.SetCategoryTaxLine(category.number, 280), 0);
      }
    // The session has to end before the file is used as a source for copying, so that the book is
    // written and released.
    session.End();
  }
  std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\n";
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  std::vector<int> unlinked;
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    SendMessage(sheet, PSM_SETCURSEL, 2, 0);
    HWND list = GetDlgItem(reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), 1002);
    unlinked.push_back(static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)));
    // The user leaves for GnuCash, which changes the book, and comes back.
    wcSetAppActive(false);
    // The book is replaced while the application is inactive. On coming back the sheet must read
    // it again: the gifts now have a line and leave the Unlinked list, which becomes one row
    // shorter.
    fs::copy_file(linked, Book("household.gnucash"), fs::copy_options::overwrite_existing);
    wcSetAppActive(true);
    Pump();
    unlinked.push_back(static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)));
    // Once the book is gone, coming back ends the sheet.
    wcSetAppActive(false);
    // This time the file vanishes. The sheet ends by itself, so the handler presses no button, and
    // the one scripted box takes the message about the lost connection.
    fs::remove(Book("household.gnucash"));
    wcSetAppActive(true);
    Pump();
  });
  AnswerBoxes({0});  // the connection is lost
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  ASSERT_EQ(unlinked.size(), 2u);
  EXPECT_EQ(unlinked[1], unlinked[0] - 1);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("An error occurred during your Pellmark connection.", 0), 0u) << said[0];
}

// Coming back to the program reads the book once, under the update window
// ("Updating information from financial application"), which is gone
// when the list stands again.
TEST_F(SornellTest, ComingBackReadsTheBookOnceAndKeepsTheExpandedCategoryAndTheSelectionsPlace) {
  ChooseFile(Book("household.gnucash"));
  AnswerSummary(zimImportSummaryDialog::kChangeLinks);
  // A picture of the list at one moment. Comparing one from before with one from after the return
  // shows whether expansion, selection and scroll position survived the reading.
  struct Seen {
    LRESULT rows, selected, top, interest;
  };
  std::vector<Seen> seen;
  std::size_t readsBefore = 0;
  // The journal logs GetCategoryData for a reading of the categories, so the number of such
  // entries tells how often the book was read.
  auto reads = [this] {
    const std::string journal = Journal(Book("household.gnucash"));
    std::size_t n = 0;
    for (std::size_t at = journal.find("GetCategoryData"); at != std::string::npos;
         at = journal.find("GetCategoryData", at + 1))
      ++n;
    return n;
  };
  std::size_t readsAfter = 0;
  bool updateShown = false;
  bool updateGone = false;
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND list = GetDlgItem(page, 1000);
    auto look = [&] {
      LRESULT selected = -1;
      // Walking from the last row up leaves the topmost selected row in the variable, or -1 if
      // there is none.
      for (LRESULT i = SendMessage(list, LB_GETCOUNT, 0, 0); i-- > 0;)
        if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) selected = i;
      seen.push_back({SendMessage(list, LB_GETCOUNT, 0, 0), selected, SendMessage(list, LB_GETTOPINDEX, 0, 0),
                      testsupport::FindTreeRow(list, "Interest")});
    };
    // Interest expanded; Dividends selected two rows below the top (the
    // list scrolled by one row).
    const LRESULT interest = testsupport::FindTreeRow(list, "Interest");
    SendMessage(list, LB_SETSEL, 0, -1);
    SendMessage(list, LB_SETSEL, 1, interest);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kExpand, BN_CLICKED), 0);
    const LRESULT dividends = testsupport::FindTreeRow(list, "Dividends");
    // The selected row must have at least two rows above it, because the list is scrolled so that
    // it stands two below the top. Otherwise the top index would become negative.
    ASSERT_GE(dividends, 2);
    SendMessage(list, LB_SETSEL, 0, -1);
    SendMessage(list, LB_SETSEL, 1, dividends);
    SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(dividends), 0);
    SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(dividends - 2), 0);
    look();
    readsBefore = reads();
    // The windows that show meanwhile, by their texts.
    std::vector<std::pair<HWND, std::string>> texts;
    bool inHook = false;
    // The update window lives only while the book is read, so it cannot be looked for afterwards.
    // The hook notes each window that is sent a font, together with its text at that time. The
    // handle is kept to test later whether the window is gone.
    wcTraceHook previous = wcSetTraceHook([&](wcTraceKind kind, HWND window, UINT message, WPARAM, LPARAM) {
      if (inHook || kind != wcTraceKind::kSent || message != WM_SETFONT) return;
      // Reading a window's text can send messages of its own, and they would come back into this
      // hook. The flag stops that.
      inHook = true;
      char text[128] = {};
      GetWindowText(window, text, sizeof text);
      texts.emplace_back(window, text);
      inHook = false;
    });
    wcSetAppActive(false);
    wcSetAppActive(true);
    Pump();
    // The hook writes into local variables of this handler, so the previous one must be back
    // before the handler ends.
    wcSetTraceHook(previous);
    readsAfter = reads();
    look();
    // The update window said what goes on while the book was read, and is
    // gone again.
    for (const auto& [window, text] : texts) {
      if (text != "Updating information from financial application") continue;
      updateShown = true;
      updateGone = !IsWindow(window);
    }
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kImportCancelled);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(readsAfter, readsBefore + 1);  // once per return
  EXPECT_EQ(seen[1].rows, seen[0].rows);   // Interest's two banks still shown
  EXPECT_EQ(seen[1].selected, seen[0].selected);
  // The distance between the selected row and the top row is compared, and not the top row alone,
  // since that distance is what keeps the row in place for the eye.
  EXPECT_EQ(seen[1].selected - seen[1].top, seen[0].selected - seen[0].top);
  EXPECT_EQ(seen[0].selected - seen[0].top, 2);
  EXPECT_TRUE(updateShown);
  EXPECT_TRUE(updateGone);
}

// A tab that cannot be made (no memory for it) ends the sheet with 25603
// before it shows, for either program's first tab.
TEST_F(SornellTest, ATabThatCannotBeMadeEndsTheSheetUnshown) {
  for (const std::int32_t kind : {zimSornellSession::kPersonal, zimSornellSession::kBusiness}) {
    zimSornellSession session(std::make_unique<zimBridgeDll>("OTTRAN98.DLL"), kind, "1040", 7);
    bool shown = false;
    // Both possible first pages get a handler, so a sheet that shows in spite of the failure is
    // noticed and closed again for either kind of book.
    for (const UINT page : {UINT{zimSornellSheet::kAllTemplate}, UINT{zimSetupPage::kTemplate}}) {
      responder.AnswerWith(page, [&](HWND sheet) {
        shown = true;
        SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      });
    }
    zimSornellSheet sheet(&session, Book("household.gnucash").string());
    // The failure is armed only after the session, the handlers and the sheet object exist, so the
    // next allocation it hits belongs to Run. AllocationFailureGiven confirms that it was really
    // used up, and the 0 afterwards switches the mechanism off before anything else needs memory.
    zbs::FailNthAllocation(1);
    EXPECT_EQ(sheet.Run(), zim::kSheetPageNotAdded) << kind;
    EXPECT_TRUE(zbs::AllocationFailureGiven()) << kind;
    zbs::FailNthAllocation(0);
    EXPECT_FALSE(shown) << kind;
  }
}

TEST_F(SornellTest, TheBusinessBookImportsWithTheSetupDatesIntoScheduleC) {
  ChooseFile(Book("consulting.gnucash"));
  int setups = 0;
  // The handler tries twice within one showing of the dialog. The first OK opens the message about
  // the dates and returns when that has been answered, and the dialog must still exist then. The
  // counter proves that the second attempt did not come from a second dialog.
  responder.AnswerWith(zimLedgroveSetupDialog::kTemplate, [&setups](HWND dialog) {
    ++setups;
    // Dates out of order are refused and the dialog stays.
    SetDlgItemText(dialog, zimLedgroveSetupDialog::kBegin, "12/31/1998");
    SetDlgItemText(dialog, zimLedgroveSetupDialog::kEnd, "01/01/1998");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(dialog));
    // The short form of the date is used on purpose: the date stored in the return at the end must
    // come out as the year 1998.
    SetDlgItemText(dialog, zimLedgroveSetupDialog::kBegin, "1/1/98");
    SetDlgItemText(dialog, zimLedgroveSetupDialog::kEnd, "12/31/1998");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  AnswerBoxes({0, 0});  // the refused dates, then "Import completed"
  AnswerSummary(zimImportSummaryDialog::kImport);
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kLedgrove, false), 0);
  Drain();
  EXPECT_EQ(setups, 1);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0].rfind("Dates must be entered as mm/dd/yyyy.", 0), 0u) << said[0];
  // Each account's row, fully expanded to the transactions under it.
  EXPECT_EQ(summaryRows, 8) << ::testing::PrintToString(summaryTexts);
  EXPECT_EQ(summaryLevels, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(Text("SCHC", 1, "L1"), "24,000");
  EXPECT_EQ(Text("SCHC", 1, "L8"), "800");
  EXPECT_EQ(Text("SCHC", 1, "L25"), "600");
  EXPECT_EQ(Text("SCHC", 1, "L27"), "450");
  // Line A names the business as the book's tax name does.
  EXPECT_EQ(Text("SCHC", 1, "BUSINESS"), "Sornell Consulting");
  // The start date typed in the dialog is kept in the return.
  zbsStatus st = 0;
  zbsDate begin;
  zotGetImportBeginDate(&st, set, &begin);
  EXPECT_EQ(begin.GetMonth(), 1);
  EXPECT_EQ(begin.GetYear(), 1998);
}

// A book that holds the links of last year's import: the first business
// import asks whether to take them and brings them over through the
// remapping file (here one of the test's, which moves line 318 to 304);
// without the file its name is told and nothing changes.
TEST_F(SornellTest, LastYearsLinksComeOverThroughTheRemappingFile) {
  // The sample business book marked with last year's links, as plain XML.
  std::string marked = BookText(Book("consulting.gnucash"));
  // The 12 is the length of "<book:slots>", so the new slot goes in directly after the opening tag
  // and becomes the first of the book's slots.
  marked.insert(marked.find("<book:slots>") + 12,
                "<slot><slot:key>calvarin</slot:key><slot:value type=\"frame\"><slot><slot:key>links-year</slot:key>"
                "<slot:value type=\"integer\">1997</slot:value></slot></slot:value></slot>");
  // The schedule files are copied into a folder of the test's own, in which the remapping file can
  // be left out or added without changing the shared data.
  const fs::path folder = root / "program";
  fs::create_directories(folder);
  for (const char* name : {"bustax.scd", "bustax.thp", "tax.scd", "tax.thp"})
    fs::copy_file(fs::path(IMPORT_DATA_DIR) / name, folder / name);
  // The run without the file must come first, because the second run creates bustax.rmp in the
  // same folder and nothing removes it.
  for (bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "with the remapping file" : "without it");
    if (withFile) std::ofstream(folder / "bustax.rmp") << "; the test's remapping: utilities to advertising\n318 304\n";
    // The book is written anew for each run, so that both start with last year's mark and with the
    // old code N318.
    std::ofstream(Book("consulting.gnucash")) << marked;
    target.reset();
    Target().SetScheduleFolder(folder.string());
    ChooseFile(Book("consulting.gnucash"));
    responder.AnswerWith(zimLedgroveSetupDialog::kTemplate, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
    AnswerSummary(zimImportSummaryDialog::kCancelButton);
    said.clear();
    // Without the remapping file a second box follows the question, so that run needs one more
    // answer. The summary is cancelled in any case, and what happened to the links is read from
    // the book and its journal.
    AnswerBoxes(withFile ? std::vector<int>{0} : std::vector<int>{0, 0});  // Yes; the missing file
    const std::size_t before = Journal(Book("consulting.gnucash")).size();
    EXPECT_EQ(Target().RunImport(zimSornellTarget::kLedgrove, false), zim::kImportCancelled);
    ASSERT_GE(said.size(), 1u);
    EXPECT_EQ(said[0], "We see you used Sornell last year. Do you want us to use the links you created last year?");
    const std::string journal = Journal(Book("consulting.gnucash")).substr(before);
    const std::string book = BookText(Book("consulting.gnucash"));
    if (withFile) {
      // The two calls must follow one another directly: the remapping file is handed to the bridge
      // first and the merge then applies it. The book loses N318 and carries the new year,
      // although the import itself was cancelled.
      EXPECT_NE(journal.find("UpdateMaps " + (folder / "bustax.rmp").string() + "\nMergeAndUpdate\n"), std::string::npos)
          << journal;
      EXPECT_EQ(book.find("N318"), std::string::npos);
      EXPECT_NE(book.find("1998</slot:value>"), std::string::npos) << "the book holds this year's links";
    } else {
      ASSERT_EQ(said.size(), 2u);
      EXPECT_EQ(said[1], "The file bustax.rmp is missing or corrupted. Unable to continue with Sornell");
      EXPECT_EQ(journal.find("MergeAndUpdate"), std::string::npos);
      EXPECT_NE(book.find("N318"), std::string::npos);
    }
  }
}

// A business book goes into this individual return by the import items'
// alternate sign rule, which keeps the book's sign on Schedule C: a refund
// above the year's advertising is a negative expense, where the personal
// rule would drop its minus.
TEST_F(SornellTest, ABusinessBooksSignsFollowTheAlternateRuleOfAnIndividualReturn) {
  std::string book = BookText(Book("consulting.gnucash"));
  const std::string ads = "<act:name>Advertising</act:name><act:id type=\"guid\">";
  const std::size_t at = book.find(ads);
  ASSERT_NE(at, std::string::npos);
  // GnuCash identifies an account by 32 hexadecimal digits, so that many characters are taken from
  // directly after the opening tag. The ids are read from the sample and not written out here, so
  // the new transaction stays valid if the sample changes them.
  const std::string adsId = book.substr(at + ads.size(), 32);
  const std::string checking = "<act:name>Business checking</act:name><act:id type=\"guid\">";
  const std::string chkId = book.substr(book.find(checking) + checking.size(), 32);
  // A refund of 1,000 from the advertiser: the account's total is -200.
  book.insert(book.rfind("</gnc:book>"),
              "<gnc:transaction version=\"2.0.0\"><trn:id type=\"guid\">00000000000000000000000000000abc</trn:id>"
              "<trn:currency><cmdty:space>CURRENCY</cmdty:space><cmdty:id>USD</cmdty:id></trn:currency>"
              "<trn:date-posted><ts:date>1998-08-01 10:59:00 +0000</ts:date></trn:date-posted>"
              "<trn:description>Refund</trn:description><trn:splits>"
              "<trn:split><split:value>100000/100</split:value><split:quantity>100000/100</split:quantity>"
              "<split:account type=\"guid\">" + chkId + "</split:account></trn:split>"
              "<trn:split><split:value>-100000/100</split:value><split:quantity>-100000/100</split:quantity>"
              "<split:account type=\"guid\">" + adsId + "</split:account></trn:split></trn:splits></gnc:transaction>\n");
  std::ofstream(Book("consulting.gnucash")) << book;
  ChooseFile(Book("consulting.gnucash"));
  responder.AnswerWith(zimLedgroveSetupDialog::kTemplate, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
  AnswerSummary(zimImportSummaryDialog::kImport);
  AnswerBoxes({0});  // "Import completed"
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kLedgrove, false), 0);
  Drain();
  EXPECT_EQ(Text("SCHC", 1, "L8"), "-200");
  EXPECT_EQ(Text("SCHC", 1, "L1"), "24,000");
}

// A business book of another tax form, or of none (GnuCash's type "Other",
// its "None", or a book whose Tax Report Options were never set), is told
// in one box; for none the box says what to set in GnuCash.
TEST_F(SornellTest, ABusinessBookOfAnotherTaxFormOrNoneIsToldInOneBox) {
  // The sample business book as plain XML.
  std::string text;
  gzFile in = gzopen(Book("consulting.gnucash").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  char buffer[4096];
  for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  gzclose(in);
  // The slot is looked for exactly as the sample writes it. The assertion after it matters,
  // because each case replaces this very piece, and a position that was not found would make the
  // replacement fail.
  const std::string type = "<slot:key>type</slot:key><slot:value type=\"string\">F1040</slot:value>";
  ASSERT_NE(text.find(type), std::string::npos);
  // A case gives the form type to put into the book, the start of the message and a piece that
  // must appear further on in it. A null type stands for a book whose options name no form.
  const struct {
    const char* type;
    const char* told;
    const char* then;
  } cases[] = {
      {"F1120", "You are attempting to import to a '1040' tax return; however, your book is using the '1120' tax form.",
       "open the book in GnuCash and choose Edit > Tax Report Options. Under Income Tax Identity click Edit and "
       "choose the Type \"Individual, Joint, etc.\", then assign your accounts to the appropriate '1040' tax lines"},
      {"Other", "You are attempting to import to a '1040' tax return; however, your book names no income tax form.",
       "open the book in GnuCash and choose Edit > Tax Report Options. Under Income Tax Identity click Edit and "
       "choose the Type \"Individual, Joint, etc.\", then assign your accounts to the appropriate '1040' tax lines"},
      {nullptr, "You are attempting to import to a '1040' tax return; however, your book names no income tax form.",
       "Edit > Tax Report Options"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type != nullptr ? c.type : "none");
    // Without a type the book's tax frame keeps only the name.
    const std::string slot = c.type != nullptr
                                 ? "<slot:key>type</slot:key><slot:value type=\"string\">" + std::string(c.type) +
                                       "</slot:value>"
                                 : "<slot:key>note</slot:key><slot:value type=\"string\"></slot:value>";
    std::string book = text;
    book.replace(book.find(type), type.size(), slot);
    const fs::path path = root / "home" / "Documents" / "corporation.gnucash";
    std::ofstream(path, std::ios::trunc) << book;
    said.clear();
    ChooseFile(path);
    responder.AnswerWith(zimLedgroveSetupDialog::kTemplate, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
    AnswerBoxes({0});
    // The mismatch ends the import after the setup dialog. No summary is scripted, and the missing
    // Schedule C shows that nothing reached the return.
    EXPECT_EQ(Target().RunImport(zimSornellTarget::kLedgrove, false), zim::kFormMismatch);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind(c.told, 0), 0u) << said[0];
    EXPECT_NE(said[0].find(c.then), std::string::npos) << said[0];
    EXPECT_EQ(Text("SCHC", 1, "L1"), "<no form>");
  }
}

TEST_F(SornellTest, BadBooksAndAMissingBridgeShowTheirMessagesAndLeaveTheReturn) {
  const fs::path broken = root / "home" / "Documents" / "broken.gnucash";
  // A file that is no book is told so (a damaged one as damaged: the
  // bridge's tests).
  std::ofstream(broken) << "not a book";
  ChooseFile(broken);
  AnswerBoxes({0});
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kNotABook);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("The file you chose is not a GnuCash book.", 0), 0u) << said[0];

  // Without the library the import cannot start.
  said.clear();
  // From here on the bridge cannot be loaded. The recorded kind is set back to 0 so that the
  // second import starts like a first one. No file dialog is scripted for it, since the flow has
  // to stop before it asks for a book.
  wsSetLibraryDirectory(root.string());
  zbsStatus st = 0;
  zotSetImportSourceKind(&st, set, 0);
  AnswerBoxes({0});
  EXPECT_EQ(Target().RunImport(zimSornellTarget::kPellmark, false), zim::kNoConnection);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("No Pellmark Connection Established.", 0), 0u) << said[0];
  EXPECT_EQ(Text("W2", 1, "BOX1"), "<no form>");
}

}  // namespace
