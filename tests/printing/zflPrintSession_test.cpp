// Print sessions on the PDF printer: pages from the laid-out height, the
// status dialog behind its maker, cancelling, the printing guard, and the
// source without text.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxWinApp.h"
#include "platform/wincore/wincore.h"
#include "platform/winres/winres.h"
#include "printing/device/status.h"
#include "printing/device/zflPrintGuard.h"
#include "printing/device/zflPrintSession.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/support/printer_fixture.h"
#include "tests/support/pdfread.h"

namespace {

// Lines of a tenth of the printable height, the first one unit less: the
// laid-out height is the lines' and one more, so ten lines fill a page
// exactly.
class TenthLayout : public ztfTextLayout {
 public:
  explicit TenthLayout(std::int32_t line) : m_line(line) {}
  void Measure(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent, std::int32_t* height) override {
    *width = 10 * run.GetLength();
    const bool first = run.GetText() != nullptr && std::string(run.GetText()->GetText()) == "Line 1";
    *ascent = m_line;
    *height = first ? m_line - 1 : m_line;
  }
  std::uint16_t Fit(const ztfTextRun& run, std::int32_t width) override {
    // Characters are 10 units wide, so a width of 95 takes 9 of them, and never more than the run
    // has.
    return static_cast<std::uint16_t>(std::min<std::int32_t>(run.GetLength(), width / 10));
  }

 private:
  std::int32_t m_line;
};

class TestSession : public zflFormsPrintSession {
 public:
  using zflFormsPrintSession::zflFormsPrintSession;
  int cancelOnPage = 0;
  std::function<void()> duringPage;

 protected:
  zbsStatus CreateTextContext(HDC dc) override {
    // Two inches come off the printable height before it is split in ten. At 300 dots an inch and
    // 3300 high, a line is (3300 - 600) / 10 = 270; the division rounds down, so ten lines cannot
    // exceed the page.
    SetLayout(std::make_unique<TenthLayout>((GetDeviceCaps(dc, VERTRES) - 2 * GetDeviceCaps(dc, LOGPIXELSY)) / 10));
    return 0;
  }
  // The cancel flag is set before the hook runs and before the base class prints, so the page is
  // still drawn and the cancel takes effect afterwards. Pages count from 1, so the default
  // cancelOnPage of 0 cancels nothing.
  zbsStatus PrintPage(HDC dc, zflPrintInfo* info) override {
    if (static_cast<int>(info->currentPage) == cancelOnPage) zflSetPrintCancelled(true);  // the dialog's Cancel
    if (duringPage) duringPage();
    return zflFormsPrintSession::PrintPage(dc, info);
  }
};

// The printing status dialog as the toolkit will make it.
struct FakeStatus : zflPrintStatusWindow {
  // The log belongs to the fixture and must outlive the window.
  explicit FakeStatus(std::vector<std::string>* log) : log(log) {}
  void Show() override { log->push_back("shown"); }
  void SetPageText(const char* text) override { log->push_back(text); }
  std::vector<std::string>* log;
};

class PrintSession : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    wgSetFontBackend(wgQtFontBackend());
    // The maker is global and captures this fixture, so the one before it is kept and put back in
    // TearDown.
    previous = zflSetPrintStatusMaker([this](HWND, std::uint32_t dialogTemplate, std::uint32_t, std::uint32_t) {
      made.push_back(dialogTemplate);
      return std::make_unique<FakeStatus>(&log);
    });
  }
  void TearDown() override {
    (void)zflSetPrintStatusMaker(previous);
    // The flag is global too; left set, it would carry a cancel over into the next test.
    zflSetPrintCancelled(false);
    PrinterTest::TearDown();
  }
  // Numbering starts at 1 so that the first line is the one TenthLayout makes a unit shorter.
  static std::unique_ptr<ztfObjectList> Lines(int n) {
    auto list = std::make_unique<ztfObjectList>();
    zbsStatus status = 0;
    for (int i = 1; i <= n; ++i) {
      zbsString text;
      EXPECT_EQ(text.SetText(("Line " + std::to_string(i)).c_str()), 0);
      list->AppendText(&status, text, i < n, false, false);
    }
    EXPECT_EQ(status, 0);
    return list;
  }
  std::vector<PdfPage> Read(const std::string& name) {
    std::vector<PdfPage> pages;
    EXPECT_TRUE(ReadPdf(printDir.path() + "/" + name + ".pdf", &pages)) << name;
    return pages;
  }

  zflPrintStatusMaker previous;
  std::vector<std::uint32_t> made;
  // Windows made in one test all write here, so the entries of successive prints follow one
  // another.
  std::vector<std::string> log;
};

TEST_F(PrintSession, PagesFollowTheLaidOutHeight) {
  struct Case {
    int lines;
    // Twenty lines fill two pages exactly, and the 21st needs a third.
    std::size_t pages;
  } cases[] = {{1, 1}, {10, 1}, {20, 2}, {21, 3}};
  for (const Case& c : cases) {
    TestSession session(Lines(c.lines), kPrintStatusTemplate, kPrintStatusAnimation, kPrintStatusFrames);
    const std::string name = "Lines " + std::to_string(c.lines);
    ASSERT_EQ(session.Print(name.c_str(), nullptr), 0) << c.lines;
    const std::vector<PdfPage> pages = Read(name);
    ASSERT_EQ(pages.size(), c.pages) << c.lines;
    std::string all;
    for (const PdfPage& p : pages) all += p.text;
    // Finding the last line shows that the end of the text was not lost at a page break.
    EXPECT_NE(all.find("Line " + std::to_string(c.lines)), std::string::npos) << all;
  }
  // The dialog showed each page over the count.
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.front(), kPrintStatusTemplate);
  const std::vector<std::string> twenty = {"shown", "Printing page 1 of 2", "Printing page 2 of 2"};
  // The log holds all four prints, so the 20-line one is looked for as an unbroken run; the
  // 21-line print says "of 3" and cannot match.
  EXPECT_NE(std::search(log.begin(), log.end(), twenty.begin(), twenty.end()), log.end());
}

TEST_F(PrintSession, TheNoDialogTemplateShowsNoneAndADialogNeedsItsMaker) {
  TestSession quiet(Lines(3), kNoStatusDialogTemplate, 0, 0);
  ASSERT_EQ(quiet.Print("Quiet", nullptr), 0);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(Read("Quiet").size(), 1u);

  (void)zflSetPrintStatusMaker(nullptr);
  TestSession orphan(Lines(3), kPrintStatusTemplate, kPrintStatusAnimation, kPrintStatusFrames);
  // A missing maker fails the print instead of printing without the dialog, and leaves no file.
  EXPECT_EQ(orphan.Print("Orphan", nullptr), zfl::kNoStatusDialog);
  EXPECT_FALSE(std::filesystem::exists(printDir.path() + "/Orphan.pdf"));
}

TEST_F(PrintSession, ACancelDuringPageTwoDropsTheDocument) {
  // Thirty lines make three pages, so one page is still to come when the cancel falls.
  TestSession session(Lines(30), kPrintStatusTemplate, kPrintStatusAnimation, kPrintStatusFrames);
  session.cancelOnPage = 2;
  EXPECT_EQ(session.Print("Cancelled", nullptr), zbs::kCancelled);
  // Never ended: no file.
  EXPECT_FALSE(std::filesystem::exists(printDir.path() + "/Cancelled.pdf"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Printing page 3 of 3"), 0);
  // The guard must be released on the cancelled way out as well, or later prints would be refused
  // as busy.
  EXPECT_FALSE(zflPrintingGuard::IsPrinting());
}

TEST_F(PrintSession, TheParentIsDisabledWhileMessagesArePumpedAndEnabledOnEveryWayOut) {
  int posted = 0;
  HWND parent = CreateWindowObject(nullptr, [&posted](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_USER + 7) ++posted;
    return 0;
  });
  ASSERT_NE(parent, nullptr);
  TestSession session(Lines(30), kNoStatusDialogTemplate, 0, 0);
  bool disabled = false;
  session.duringPage = [&] {
    disabled = !IsWindowEnabled(parent);
    // Posted rather than sent, so the handler counts it only if the print really pumps messages.
    PostMessage(parent, WM_USER + 7, 0, 0);  // pumped by the abort procedure at the page's end
  };
  session.cancelOnPage = 2;
  EXPECT_EQ(session.Print("Pumped", parent), zbs::kCancelled);
  EXPECT_TRUE(disabled);
  // Print returned through the cancel here, so this covers enabling the parent after a failed
  // print.
  EXPECT_TRUE(IsWindowEnabled(parent));
  EXPECT_EQ(posted, 1);  // page 1's message; page 2 was cancelled before it was pumped
  DestroyWindow(parent);

  // The abort procedure: go on while the flag is clear, stop when set.
  zflSetPrintCancelled(false);
  EXPECT_TRUE(PrintAbortProc(nullptr, 0));
  zflSetPrintCancelled(true);
  EXPECT_FALSE(PrintAbortProc(nullptr, 0));
  zflSetPrintCancelled(false);
}

TEST_F(PrintSession, ASecondPrintWhilePrintingIsRefused) {
  TestSession session(Lines(3), kNoStatusDialogTemplate, 0, 0);
  zbsStatus inner = 0;
  bool printing = false;
  // The second print starts inside the first one's page. Its status is kept for checking outside,
  // and the first must still finish with 0.
  session.duringPage = [&] {
    printing = zflPrintingGuard::IsPrinting();
    TestSession second(Lines(1), kNoStatusDialogTemplate, 0, 0);
    inner = second.Print("Second", nullptr);
  };
  ASSERT_EQ(session.Print("First", nullptr), 0);
  EXPECT_TRUE(printing);
  EXPECT_EQ(inner, zfl::kPrintBusy);
  EXPECT_FALSE(zflPrintingGuard::IsPrinting());
}

TEST_F(PrintSession, ASourceWithoutTextFailsAtOnce) {
  struct Empty : zflPrintSource {
    const ztfObjectList* GetObjectList() const override { return nullptr; }
  } empty;
  zbsStatus status = 0;
  // A constructor cannot return a status, so it reports through the pointer, before Print is ever
  // called.
  TestSession session(&status, empty, kPrintStatusTemplate, kPrintStatusAnimation, kPrintStatusFrames);
  EXPECT_EQ(status, zfl::kNoObjectList);

  struct Full : zflPrintSource {
    const ztfObjectList* GetObjectList() const override { return list.get(); }
    std::unique_ptr<ztfObjectList> list = Lines(2);
  } full;
  status = 0;
  TestSession copy(&status, full, kNoStatusDialogTemplate, 0, 0);
  ASSERT_EQ(status, 0);
  zbsString title;
  ASSERT_EQ(title.SetText("Report title"), 0);
  copy.SetTitle(&title);
  ASSERT_EQ(copy.Print("Copied", nullptr), 0);
  const auto pages = Read("Copied");
  ASSERT_EQ(pages.size(), 1u);
  // A missing title would give npos, the largest value, and fail the comparison.
  EXPECT_LT(pages[0].text.find("Report title"), pages[0].text.find("Line 2"));
  // Still two after a title was set and the copy printed, so the session worked on its own list.
  EXPECT_EQ(full.list->GetCount(), 2u);  // the source keeps its own list
}

TEST_F(PrintSession, TheDialogAndItsPageTextComeFromTheProgramsResources) {
  HINSTANCE module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
  ASSERT_NE(module, nullptr);
  char text[64] = {};
  EXPECT_GT(LoadString(module, kPrintingPageString, text, sizeof text), 0);
  EXPECT_STREQ(text, "Printing page %d of %d");
  EXPECT_NE(FindResource(module, static_cast<std::uint16_t>(kPrintStatusTemplate), static_cast<std::uint16_t>(5)), nullptr);
  // The session looks up its resources through this handle, which is set back to null before the
  // module is freed so that it never names a freed module.
  afxSetResourceHandle(module);
  TestSession session(Lines(3), kPrintStatusTemplate, kPrintStatusAnimation, kPrintStatusFrames);
  EXPECT_EQ(session.Print("With resources", nullptr), 0);
  afxSetResourceHandle(nullptr);
  FreeResourceModule(module);
  EXPECT_NE(std::find(log.begin(), log.end(), "Printing page 1 of 1"), log.end());
}

}  // namespace
