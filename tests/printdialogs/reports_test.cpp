// Review and tax reports printed to the PDF printer and read back: level-2
// numbering restarting under each group and the bullets of deeper levels,
// a detail text continued on the next page under "(Continued)", a form
// feed starting a page, a word wider than the line, the 999-page cap, and
// the tax report's names, year and first-page summary in whole dollars.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "calc/zCalcReview.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winini/profile.h"
#include "platform/winsvc/winsvc.h"
#include "printing/jobs/zflReviewReportPrint.h"
#include "returnmodel/text/ztfItemNode.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/printdialogs/dialog_fixture.h"
#include "tests/support/pdfread.h"

namespace {

// A review item: its text is its name.
class Item : public ztfLocatorNode {
 public:
  // The base takes zeros and null for what these tests do not use. SetText gives 0 on success, so
  // a text that could not be stored leaves the node without a name while status stays as the base
  // set it. SetName reports into the same status, which the caller checks after adding the node.
  Item(zbsStatus* status, const std::string& text)
      : ztfLocatorNode(status, 0, 0, nullptr, kNoKey, 0, 0, 0, 0, nullptr, nullptr) {
    zbsString name;
    if (name.SetText(text.c_str()) == 0) SetName(status, name);
  }
  // Answers to the class id of zCalcNode2602 as well as to the base's ids, so code that picks
  // items by that id takes this plain node for one without a full zCalcNode2602 being built.
  bool IsKindOf(std::uint16_t classId) const override {
    return classId == zCalcNode2602::kTypeId || ztfLocatorNode::IsKindOf(classId);
  }
  void Apply(zbsStatus*) override {}
};

// Takes the place of the print status window: showing it and setting its page text do nothing, so
// a print needs no window and no answer.
struct FakeStatus : zflPrintStatusWindow {
  void Show() override {}
  void SetPageText(const char*) override {}
};

class Reports : public PrintDialogTest {
 protected:
  // The base goes first because it loads the resources and builds the engine. The current font
  // backend is read before it is replaced, as TearDown has to put that very one back for the tests
  // that follow.
  void SetUp() override {
    PrintDialogTest::SetUp();
    previousFonts = wgGetFontBackend();
    wgSetFontBackend(wgQtFontBackend());
    wsSetPrintDirectory(printDir.path());
    // Each request for a status window leaves its template id in templates, which the tests
    // compare afterwards. The lambda holds this, so it must be taken out again in TearDown before
    // the fixture is destroyed.
    previousMaker = zflSetPrintStatusMaker([this](HWND, std::uint32_t dialogTemplate, std::uint32_t, std::uint32_t) {
      templates.push_back(dialogTemplate);
      return std::make_unique<FakeStatus>();
    });
    zbsStatus status = 0;
    zbsString name;
    ASSERT_EQ(name.SetText("Final Review"), 0);
    // The fixture's root has kind 2, while Group makes its nodes with kind 0. A test that needs a
    // root of kind 0 builds its own.
    tree = std::make_unique<zCalcNode2604>(&status, 2, name, 0);
    ASSERT_EQ(status, 0);
  }
  void TearDown() override {
    // The tree is freed first, while the engine and the resources of the base fixture still exist;
    // the base's TearDown comes last for the same reason.
    tree.reset();
    (void)zflSetPrintStatusMaker(previousMaker);
    wsResetServices();
    wgSetFontBackend(previousFonts);
    PrintDialogTest::TearDown();
  }
  ztfTreeNode* Group(ztfTreeNode* parent, const char* text) {
    zbsStatus status = 0;
    zbsString name;
    EXPECT_EQ(name.SetText(text), 0);
    // The node is handed to its parent as a raw pointer and is not deleted here. Construction and
    // adding share one status, which is checked once both are done.
    auto* node = new zCalcNode2604(&status, 0, name, 0);
    parent->AddChild(&status, node);
    EXPECT_EQ(status, 0);
    return node;
  }
  ztfTreeNode* Add(ztfTreeNode* parent, const std::string& text) {
    zbsStatus status = 0;
    auto* node = new Item(&status, text);
    parent->AddChild(&status, node);
    EXPECT_EQ(status, 0);
    return node;
  }
  // The name given to the report is also the name of its PDF: "Tax" ends up as Tax.pdf in
  // printDir. Two prints in one test therefore need two names if both files are to be kept. A
  // failure is recorded but does not stop the test, so callers check the page count before they
  // index the result.
  std::vector<PdfPage> Print(zflReviewReportPrint* report, const std::string& name) {
    EXPECT_EQ(report->Print(name.c_str(), nullptr), 0) << name;
    std::vector<PdfPage> pages;
    EXPECT_TRUE(ReadPdf(printDir.path() + "/" + name + ".pdf", &pages)) << name;
    return pages;
  }
  // Whether the two words stand on one line, the second after the first.
  static bool OnOneLine(const PdfPage& page, const std::string& a, const std::string& b) {
    // A word can occur more than once on a page, so each occurrence of the first is paired with
    // each of the second. Tops may differ by less than 2, which allows for small differences
    // within a line, and the second word must begin to the right of where the first ends.
    for (const PdfWord& first : page.words) {
      if (first.text != a) continue;
      for (const PdfWord& second : page.words)
        if (second.text == b && std::abs(second.top - first.top) < 2 && second.left > first.right) return true;
    }
    return false;
  }
  // The page's words in order, joined by blanks.
  static std::string Words(const PdfPage& page) {
    std::string text;
    // The blank goes in only once there is text, so the result has no leading blank. The tax
    // report test relies on this when it expects its heading at position 0.
    for (const PdfWord& word : page.words) text += (text.empty() ? "" : " ") + word.text;
    return text;
  }

  testsupport::TempDir printDir;
  // Has to stay declared before xdg: members are initialised in the order of declaration, and xdg
  // takes its value from this folder's path. The user's own configuration folder is thus not the
  // one named while a test runs.
  testsupport::TempDir config;
  testsupport::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
  std::shared_ptr<wgFontBackend> previousFonts;
  zflPrintStatusMaker previousMaker;
  // One entry for each status window asked for, so its length also tells how many prints asked for
  // one.
  std::vector<std::uint32_t> templates;
  std::unique_ptr<ztfTreeNode> tree;
  zflReviewPrinter printer;
};

TEST_F(Reports, NumbersRestartUnderEachGroupAndDeeperLevelsHaveBullets) {
  // The tree built here is four levels deep below the root: "Errors", then "Enter your address",
  // then "Street missing", then "Apartment too". That gives one node for each kind of numbering or
  // bullet the report is expected to draw.
  ztfTreeNode* errors = Group(tree.get(), "Errors");
  Add(errors, "Enter your first name");
  ztfTreeNode* second = Add(errors, "Enter your address");
  ztfTreeNode* third = Add(second, "Street missing");
  Add(third, "Apartment too");
  ztfTreeNode* tips = Group(tree.get(), "Tips");
  Add(tips, "Contribute to an IRA");
  // A root of kind 0: the review report.
  zbsStatus status = 0;
  zbsString name;
  ASSERT_EQ(name.SetText("Final Review"), 0);
  zCalcNode2604 review(&status, 0, name, 0);
  // Taking child 0 until none is left keeps the order, "Errors" before "Tips". A child leaves the
  // old root before it joins the new one, so that it does not hang under two parents at once.
  while (tree->GetChildCount() != 0) {
    ztfTreeNode* child = tree->GetChild(0);
    tree->RemoveChild(&status, child);
    review.AddChild(&status, child);
  }
  ASSERT_EQ(status, 0);
  // This entry point chooses the document name itself, so the file is looked up under
  // kDocumentName and the Print helper cannot be used.
  ASSERT_EQ(PrintReviewTreeReport(&review, nullptr, printer, nullptr), 0);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(printDir.path() + "/" + zflReport::kDocumentName + ".pdf", &pages));
  ASSERT_EQ(pages.size(), 1u);
  const std::string text = Words(pages[0]);
  // "Tips" starts again at 1 although "Errors" reached 2. The bullets read back from the PDF as
  // plain characters: "@" stands before the third level's text and "'" before the fourth's.
  EXPECT_NE(text.find("Final Review 02/15/1999 Errors 1. Enter your first name 2. Enter your address @ Street "
                      "missing ' Apartment too Tips 1. Contribute to an IRA 1"),
            std::string::npos)
      << text;
  EXPECT_EQ(templates, std::vector<std::uint32_t>{zflReport::kStatusTemplate});
}

// The printer the review windows reach through their hook prints the
// review report, on the printer settings given or on the default printer.
TEST_F(Reports, TheReviewWindowsPrinterPrintsTheReport) {
  zbsStatus status = 0;
  zbsString name;
  ASSERT_EQ(name.SetText("Checks"), 0);
  zCalcNode2604 review(&status, 0, name, 0);
  Add(Group(&review, "Errors"), "Enter your first name");
  ASSERT_EQ(status, 0);
  zflReviewTreePrinter hook;
  // The null target stands for the default printer and the second for given settings; both must
  // give the same page.
  for (void* target : {static_cast<void*>(nullptr), static_cast<void*>(&printer)}) {
    // Both rounds write to the same file name. The file is removed before each print, so the
    // second round cannot pass by reading what the first one left.
    const std::string file = printDir.path() + "/" + zflReport::kDocumentName + ".pdf";
    (void)std::remove(file.c_str());
    ASSERT_EQ(hook.PrintReviewTree(&review, nullptr, target, nullptr), 0);
    std::vector<PdfPage> pages;
    ASSERT_TRUE(ReadPdf(file, &pages));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(Words(pages[0]).find("Checks 02/15/1999 Errors 1. Enter your first name"), std::string::npos)
        << Words(pages[0]);
  }
  // Two prints, hence two status windows of the same template.
  EXPECT_EQ(templates, (std::vector<std::uint32_t>{zflReport::kStatusTemplate, zflReport::kStatusTemplate}));
}

TEST_F(Reports, ALongDetailContinuesUnderItsHeadingAndAFormFeedStartsAPage) {
  ztfTreeNode* group = Group(tree.get(), "Errors");
  std::string detail;
  // The text up to the first line break is the item's heading and the rest its detail. 150 lines
  // are more than one page holds, which forces the detail to continue on the next.
  for (int i = 1; i <= 150; ++i) detail += "Detail line " + std::to_string(i) + "\n";
  Add(group, "Long item\n" + detail);
  Add(group, "Fed item\nbefore the feed\fafter the feed");
  zflReviewReportPrint report(tree.get(), &printer);
  const std::vector<PdfPage> pages = Print(&report, "Continued");
  ASSERT_GE(pages.size(), 3u);
  const std::string first = Words(pages[0]);
  EXPECT_NE(first.find("1. Long item Detail line 1 Detail line 2"), std::string::npos) << first;
  const std::string second = Words(pages[1]);
  // The continued page repeats the item's number and heading before it goes on with the detail.
  EXPECT_NE(second.find("1. Long item (Continued) Detail line"), std::string::npos) << second;
  // Every line printed once, in order.
  std::string all;
  for (const PdfPage& page : pages) all += " " + Words(page);
  std::string::size_type at = 0;
  for (int i = 1; i <= 150; ++i) {
    at = all.find("Detail line " + std::to_string(i) + " ", at);
    ASSERT_NE(at, std::string::npos) << i;
  }
  // The form feed: the text after it is on the next page, under the heading.
  const std::string& last = Words(pages.back());
  EXPECT_NE(last.find("2. Fed item (Continued) after the feed"), std::string::npos) << last;
  EXPECT_EQ(last.find("before the feed"), std::string::npos) << last;
  // The text before the feed stays on the page before the last. The index is valid because at
  // least three pages were asserted above.
  EXPECT_NE(Words(pages[pages.size() - 2]).find("before the feed"), std::string::npos);
}

TEST_F(Reports, AWordWiderThanTheLineIsBrokenInside) {
  ztfTreeNode* group = Group(tree.get(), "Errors");
  // 400 letters without a blank give the line breaking no place to break, so the word itself has
  // to be split.
  const std::string word(400, 'x');
  Add(group, "Wide\nshort " + word + " end");
  zflReviewReportPrint report(tree.get(), &printer);
  const std::vector<PdfPage> pages = Print(&report, "Wide");
  ASSERT_EQ(pages.size(), 1u);
  std::size_t xs = 0;
  int pieces = 0;
  for (const PdfWord& w : pages[0].words) {
    // Words with any other letter, such as "short" and "end", are passed over. What remains are
    // the pieces of the long word; their lengths must add up to 400, so no letter is lost or
    // doubled where it was split.
    if (w.text.find_first_not_of('x') != std::string::npos) continue;
    xs += w.text.size();
    ++pieces;
  }
  EXPECT_EQ(xs, word.size());
  EXPECT_GE(pieces, 3);
  EXPECT_NE(Words(pages[0]).find("end"), std::string::npos);
}

// Pages counted, only the first one made (999 pages are slow to make): a
// report never goes past 999.
class CountedReport : public zflReviewReportPrint {
 public:
  using zflReviewReportPrint::zflReviewReportPrint;
  // Counts each page begun, whether it was really made or not.
  int started = 0;

 protected:
  // The first call reaches the real printer code; later ones answer 1, a success for a GDI page
  // call, without touching the device context.
  int StartPage(HDC dc) override { return ++started == 1 ? zflReviewReportPrint::StartPage(dc) : 1; }
  // started was already raised by the StartPage of the same page, so 1 here means the first page
  // is ending. Both overrides must agree on this, or a page would be ended that was not begun.
  int EndPage(HDC dc) override { return started == 1 ? zflReviewReportPrint::EndPage(dc) : 1; }
};

TEST_F(Reports, AReportStopsAfter999Pages) {
  ztfTreeNode* group = Group(tree.get(), "Errors");
  std::string feeds;
  // Each round adds one letter and a form feed, so the text asks for more pages than the cap
  // allows.
  for (int i = 0; i < 1100; ++i) feeds += "p\f";
  Add(group, "Many pages\n" + feeds);
  CountedReport report(tree.get(), &printer);
  // Reaching the cap counts as success: Print still gives 0.
  ASSERT_EQ(report.Print("Cap", nullptr), 0);
  EXPECT_EQ(report.started, static_cast<int>(zflReport::kMaxPages)) << report.GetPageNumber();
  EXPECT_EQ(report.GetPageNumber(), zflReport::kMaxPages);
}

TEST_F(Reports, AnEmptyReportFailsBeforeItsDocument) {
  zflReviewReportPrint report(tree.get(), &printer);
  // The root has no children here. The Print helper would not do, as it expects 0 and a file to
  // read.
  EXPECT_EQ(report.Print("Empty", nullptr), 10250);
}

// The tax report over a small return: names in block 4100, the main form
// in block 7000, the amount owed in 4205 and the summary lines in 4220.
std::string TaxLibrary() {
  // The order in block 1900 gives the field numbers the test stores by: FNAME is 1, LNAME 2, AGI 3
  // and OWED 4. Moving a field means changing those numbers too.
  return "file \"FED/TAX.FL1\"\n"
         "  group\n    formset FED\n      number 1\n      message \"Federal return\"\n      flags 0x10000\n"
         "      version \"98.2\"\n    end\n"
         "    block 7000 texts\n      \"MAIN\"\n    end\n"
         "    block 4100 texts\n      \"\" \"\" \"\" \"\" \"\" \"\" \"FNAME\" \"LNAME\"\n    end\n"
         "    block 4205 data ckey MAIN ckey OWED text \"Amount you owe\"\n"
         "    block 4220 table kind 0\n"
         "      record text \"Adjusted gross income\" ckey MAIN ckey AGI\n"
         "      record text \"Amount you owe\" ckey MAIN ckey OWED\n"
         "    end\n  end\n"
         "  group\n    form MAIN\n      set FED 1\n      number 1\n      title \"Main\"\n    end\n"
         "    block 1900 fields\n      field FNAME type 7\n      field LNAME type 7\n      field AGI type 11\n"
         "      field OWED type 11\n    end\n  end\n"
         "end\n";
}

TEST_F(Reports, TheTaxReportNamesTheTaxpayersAndSummarisesTheReturnInWholeDollars) {
  // This library goes to a folder of its own, so the new engine finds the FED set described here
  // and not the one the fixture compiled.
  ASSERT_EQ(testsupport::CompileLibrary(TaxLibrary(), root / "tax", "tax"), "");
  ztfEngineConfig configuration;
  configuration.folders = {(root / "tax").string()};
  configuration.buildFlag = 1;
  zbsStatus status = 0;
  // Must come before NewDocument, which looks up the form set in the current engine's library.
  engine = std::make_unique<ztfEngine>(&status, configuration);
  ASSERT_EQ(status, 0);
  auto document = NewDocument();
  // The document may already hold the main form; a copy is made only when it does not.
  ztfForm* main = ztfForm::AsForm(static_cast<ztfFormSet*>(document->GetFormSet())->FindForm(zbsId8("MAIN"), 0));
  if (main == nullptr) main = MakeForm(document.get(), "MAIN");
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->StoreValue(1, "John"), 0);
  // Has to follow MakeForm, which stores "1" in field 2. In the fixture's forms that is __POR__,
  // but here it is the last name, so "Smith" must overwrite it.
  ASSERT_EQ(main->StoreValue(2, "Smith"), 0);
  ASSERT_EQ(main->StoreValue(3, "1234.56"), 0);
  EXPECT_EQ(zflTaxReportPrint::GetTaxYear(document->GetFormSet()), "1998");

  ztfTreeNode* group = Group(tree.get(), "Errors");
  std::string detail;
  // Enough lines to run on to a second page, where the summary must be missing.
  for (int i = 1; i <= 80; ++i) detail += "Detail line " + std::to_string(i) + "\n";
  Add(group, "Long item\n" + detail);
  zflTaxReportPrint report(tree.get(), &printer, document->GetFormSet());
  const std::vector<PdfPage> pages = Print(&report, "Tax");
  ASSERT_GE(pages.size(), 2u);
  const std::string first = Words(pages[0]);
  EXPECT_EQ(
      first.find("Tax Report for John Smith Tax Year 1998 1998 Tax Summary Adjusted gross income: Amount you owe:"), 0u)
      << first;
  // 1234.56 appears as $1234, so the cents are cut off; rounding would give $1235. OWED was never
  // stored and appears as $0.
  EXPECT_TRUE(OnOneLine(pages[0], "income:", "$1234")) << first;
  EXPECT_TRUE(OnOneLine(pages[0], "owe:", "$0")) << first;
  // The year is the return's; 1999 is only today's date in the footer.
  EXPECT_EQ(first.find("1999"), first.rfind("02/15/1999") + 6) << first;
  const std::string second = Words(pages[1]);
  EXPECT_EQ(second.find("Tax Summary"), std::string::npos) << second;
  EXPECT_NE(second.find("Tax Year 1998"), std::string::npos) << second;

  // The currency and decimal characters of the "win.ini" profile.
  ASSERT_EQ(WritePrivateProfileString("intl", "sCurrency", "#", "win.ini"), 1);
  ASSERT_EQ(WritePrivateProfileString("intl", "sDecimal", ",", "win.ini"), 1);
  ASSERT_EQ(main->StoreValue(3, "98"), 0);
  // A new report is made after the profile has changed, and under another name, so the first PDF
  // is left as it was.
  zflTaxReportPrint local(tree.get(), &printer, document->GetFormSet());
  const std::vector<PdfPage> again = Print(&local, "Tax local");
  ASSERT_FALSE(again.empty());
  // The currency sign now comes from the profile, so 98 appears as #98 in place of $98.
  EXPECT_TRUE(OnOneLine(again[0], "income:", "#98")) << Words(again[0]);
}

}  // namespace
