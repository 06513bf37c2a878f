// The default library's return printed through a print request in the
// library's print order: every form's pages carry its title and the
// recalculated amounts; Form 1040's dependents, Schedule B's list and
// Schedule D's rows continue on statements after the forms, the forms'
// last lines saying so; check boxes print as boxes with an X in the box
// chosen; and a sample PDF is left in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "interview/zouPrintOutlineAccess.h"
#include "printing/device/status.h"
#include "returnmodel/model/ztfField.h"
#include "tests/printing/print_library.h"
#include "tests/support/default_return.h"

namespace {

namespace fs = std::filesystem;

class DefaultLibraryPrint : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    wgSetFontBackend(wgQtFontBackend());
    Profile("[Calvarin PDF]\nResolution=300\n");
    zflInstallFormsPrintRun();
    ASSERT_EQ(printer.CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", nullptr), 1);
    device.UsePrinterDC(&printer);
  }
  void TearDown() override {
    device.UsePrinterDC(nullptr);
    (void)zflSetFormListPrinterMaker(nullptr);
    PrinterTest::TearDown();
  }
  zflPrinterDC printer{""};
  zflPrinterDevice device;
};

// The numbers of the form's fields outside tables that hold a value.
std::vector<std::uint16_t> FieldsWithValues(ztfForm* form) {
  std::vector<std::uint16_t> out;
  zfdFormDef* definition = form->GetDefinition();
  EXPECT_EQ(definition->Lock(0), 0);
  for (std::uint16_t n = 1; n <= definition->GetFieldCount(); ++n) {
    if (definition->FindTableOfField(n) != 0) continue;
    zbsStatus status = 0;
    const ztfField* entry = form->GetField(&status, n, 0, false);
    if (entry == nullptr || (entry->GetFlags() & 1) == 0) continue;
    const std::uint8_t type = entry->GetValue().GetType();
    if (type == zfd::kTypeInteger || type == zfd::kTypeMoney || type == zfd::kTypeWhole) out.push_back(n);
  }
  (void)definition->Unlock();  // locked above
  return out;
}

// The forms of the return in the library's print order for an order kind.
std::vector<ztfForm*> PrintOrder(ztfFormSet* set, std::uint32_t kind) {
  zouPrintOutlineAccess access;
  std::vector<ztfFormBase*> list;
  zbsStatus status = 0;
  EXPECT_EQ(access.RunPass(&status, set, &list, kind), 0);
  std::vector<ztfForm*> forms;
  for (ztfFormBase* form : list) forms.push_back(ztfForm::AsForm(form));
  return forms;
}

std::vector<ztfForm*> Forms(const testsupport::DefaultReturn& r,
                            const std::vector<std::pair<const char*, std::uint16_t>>& names) {
  std::vector<ztfForm*> forms;
  for (const auto& [name, copy] : names) forms.push_back(r.Find(name, copy));
  return forms;
}

// Stores the texts "<prefix> 1" .. "<prefix> <rows>" in a column.
void FillColumn(ztfForm* form, const char* column, const std::string& prefix, std::uint16_t rows) {
  zbsStatus status = 0;
  const std::uint16_t field = form->FindFieldNumber(zbsId8(column), &status);
  ASSERT_EQ(status, 0) << column;
  for (std::uint16_t row = 1; row <= rows; ++row)
    ASSERT_EQ(testsupport::StoreText(form, field, row, (prefix + " " + std::to_string(row)).c_str()), 0);
}

TEST_F(DefaultLibraryPrint, TheReturnPrintsWithItsRecalculatedAmounts) {
  testsupport::TempDir temp;
  testsupport::DefaultReturn r(DEFAULT_LIBRARY, temp / "library");
  ASSERT_TRUE(r.Ok()) << r.GetFailure();
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  // Lists longer than their forms: Form 1040's dependents (four lines),
  // Schedule B's own list of payers and Schedule D's short-term rows (six
  // lines each).
  ztfForm* f1040 = r.Find("F1040", 0);
  ztfForm* schb = r.Find("SCHB", 0);
  ztfForm* schd = r.Find("SCHD", 0);
  ASSERT_TRUE(f1040 != nullptr && schb != nullptr && schd != nullptr);
  ASSERT_NO_FATAL_FAILURE(FillColumn(f1040, "DEPNAME", "Dependent", 6));
  ASSERT_NO_FATAL_FAILURE(FillColumn(schb, "XPAYER", "Savings bank", 12));
  ASSERT_NO_FATAL_FAILURE(FillColumn(schd, "STDESC", "Stock lot", 8));
  for (std::uint16_t row = 1; row <= 12; ++row) r.Set(schb, "XAMOUNT", 100 + row, row);
  for (std::uint16_t row = 1; row <= 8; ++row) {
    r.Set(schd, "STSALES", 5000 + 10 * row, row);
    r.Set(schd, "STCOST", 4000, row);
  }
  r.Drain();
  ASSERT_TRUE(r.Ok()) << r.GetFailure();

  // The library's print order is the attachment order: Form 1040, the
  // schedules and the forms attached for their withholding; all forms and
  // worksheets add the forms other lines come from.
  std::vector<ztfForm*> expected =
      Forms(r, {{"F1040", 0}, {"SCHA", 0}, {"SCHB", 0}, {"SCHC", 1}, {"SCHC", 2}, {"SCHD", 0}, {"SCHSE", 1},
                {"W2", 1}, {"W2", 2}, {"W2", 3}, {"W2", 4}, {"W2", 5}, {"F1099R", 1}, {"F1099R", 2}, {"F1099R", 3}});
  EXPECT_EQ(PrintOrder(r.set, 1), expected);
  for (ztfForm* form : Forms(r, {{"F1099INT", 1}, {"F1099INT", 2}, {"F1099INT", 3}, {"F1099INT", 4},
                                 {"F1099DIV", 1}, {"F1099DIV", 2}, {"F1099DIV", 3}}))
    expected.push_back(form);
  const std::vector<ztfForm*> forms = PrintOrder(r.set, 2);
  ASSERT_EQ(forms, expected);
  for (ztfForm* form : forms) ASSERT_NE(form, nullptr);

  const zbsStatus status = printtest::PrintForms(&device, forms, printtest::Values("Default return 1998"));
  ASSERT_EQ(status, 0) << zfl::StatusName(status);
  const std::string file = wsLastPrintedFile(printer.GetSafeHdc());
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(file, &pages));

  // Each form's pages, in order, then the statements.
  std::size_t at = 0;
  std::string continued;  // the pages of the forms whose lists continue
  for (ztfForm* form : forms) {
    zflStatementAreaReader strip;
    ASSERT_EQ(strip.Open(form->GetDefinition(), kPageLayout), 0);
    std::string text;
    for (std::size_t p = 0; p < strip.GetPages().size(); ++p) {
      ASSERT_LT(at, pages.size());
      text += pages[at++].text;
    }
    zbsString title;
    form->GetDefinition()->GetTitle(title);
    EXPECT_NE(text.find(title.GetText()), std::string::npos) << title.GetText();
    for (std::uint16_t n : FieldsWithValues(form)) {
      zbsStatus fieldStatus = 0;
      zbsString value;
      (void)form->GetField(&fieldStatus, n, 0, false)->GetValue().FormatText(value, 1, 0);
      EXPECT_NE(text.find(value.GetText()), std::string::npos)
          << title.GetText() << " field " << n << " value " << value.GetText();
    }
    if (form == f1040 || form == schb || form == schd) continued += text + "\n";
  }
  ASSERT_GT(pages.size(), at);  // statements follow the forms
  std::string statements;
  for (; at < pages.size(); ++at) statements += pages[at].text;

  // A list continues from its form's last line, which says so, in the
  // forms' order; the rows above that line stay on the form.
  const struct {
    const char* first;   // the first row on the statement
    const char* last;    // its last row
    const char* before;  // the row above the form's last line
  } lists[] = {{"Dependent 4", "Dependent 6", "Dependent 3"},
               {"Savings bank 6", "Savings bank 12", "Savings bank 5"},
               {"Stock lot 6", "Stock lot 8", "Stock lot 5"}};
  std::size_t previous = 0;
  for (const auto& list : lists) {
    SCOPED_TRACE(list.first);
    const std::size_t first = statements.find(list.first);
    ASSERT_NE(first, std::string::npos) << statements;
    EXPECT_GE(first, previous);
    EXPECT_NE(statements.find(list.last, first), std::string::npos);
    EXPECT_EQ(statements.find(list.before), std::string::npos);
    EXPECT_NE(continued.find(list.before), std::string::npos);
    EXPECT_EQ(continued.find(list.first), std::string::npos);
    previous = first;
  }
  std::size_t marks = 0;
  for (std::size_t p = continued.find("Continued on the attached statement"); p != std::string::npos;
       p = continued.find("Continued on the attached statement", p + 1))
    ++marks;
  EXPECT_EQ(marks, 3u) << continued;
  EXPECT_EQ(statements.find("Continued on the attached statement"), std::string::npos) << statements;
  // Schedule D's last line carries the total of the rows it continues
  // (rows 6-8: 15,210 sales price), the statement the list's total.
  zbsStatus st = 0;
  const ztfField* row6 = schd->GetField(&st, schd->FindFieldNumber(zbsId8("STSALES"), &st), 6, false);
  ASSERT_NE(row6, nullptr);
  zbsString total, whole;
  zfdValueCell* sum = AllocValueCell();
  ASSERT_NE(sum, nullptr);
  sum->Init(row6->GetValue().GetType(), 15210, 0);
  (void)sum->FormatText(total, 1, 0);
  sum->Init(sum->GetType(), 8 * 5000 + 10 * 36, 0);
  (void)sum->FormatText(whole, 1, 0);
  FreeValueCell(sum);
  EXPECT_NE(continued.find(total.GetText()), std::string::npos) << total.GetText();
  const std::size_t label = statements.rfind("Total");  // Schedule D's statement comes last
  ASSERT_NE(label, std::string::npos) << statements;
  EXPECT_NE(statements.find(whole.GetText(), label), std::string::npos) << statements;

  // A sample for people to look at.
  const fs::path sample = fs::path(CALVARIN_BUILD_DIR) / "print-sample" / "default-return.pdf";
  std::error_code error;
  fs::create_directories(sample.parent_path(), error);
  fs::copy_file(file, sample, fs::copy_options::overwrite_existing, error);
  EXPECT_FALSE(error) << error.message();
}

// The words on the line of a word: those whose middle lies within its
// height, left to right.
std::vector<PdfWord> LineOf(const PdfPage& page, const PdfWord& word) {
  std::vector<PdfWord> line;
  for (const PdfWord& w : page.words) {
    const double middle = (w.top + w.bottom) / 2;
    if (middle >= word.top && middle <= word.bottom) line.push_back(w);
  }
  std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.left < b.left; });
  return line;
}

// The texts of the words of a line before the word `until`, joined by blanks.
std::string Before(const std::vector<PdfWord>& line, const std::string& until) {
  std::string out;
  for (const PdfWord& w : line) {
    if (w.text == until) break;
    out += (out.empty() ? "" : " ") + w.text;
  }
  return out;
}

// Filing status Single, box 6a and Yes for the Presidential fund print an X
// in the box of their line, between the line's number and its words; no
// other filing status line holds a mark, and nothing prints the fields'
// values (before, the filing status printed a large "1" beside line 5,
// "Qualifying widow(er)", and box 6a a small "1").
TEST_F(DefaultLibraryPrint, FilingStatusSingleAndTheCheckBoxesPrintTheirX) {
  testsupport::TempDir temp;
  testsupport::DefaultReturn r(DEFAULT_LIBRARY, temp / "library");
  ASSERT_TRUE(r.Ok()) << r.GetFailure();
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  ztfForm* f1040 = r.Find("F1040", 0);
  ASSERT_NE(f1040, nullptr);
  r.Set(f1040, "FS", 1);
  r.Set(f1040, "L6B", 0);
  r.Set(f1040, "PECYOU", 1);
  r.Drain();
  ASSERT_TRUE(r.Ok()) << r.GetFailure();
  const zbsStatus status = printtest::PrintForms(&device, {f1040}, printtest::Values("Filing status"));
  ASSERT_EQ(status, 0) << zfl::StatusName(status);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(wsLastPrintedFile(printer.GetSafeHdc()), &pages));
  ASSERT_FALSE(pages.empty());
  const PdfPage& page = pages[0];
  auto find = [&](const std::string& text, int nth = 0) -> const PdfWord* {
    for (const PdfWord& w : page.words) {
      if (w.text == text && nth-- == 0) return &w;
    }
    ADD_FAILURE() << "no word " << text << " in " << page.text;
    return nullptr;
  };
  struct Case {
    const char* word;  // the first word of the line's label
    int nth;           // which of the words of that text
    const char* before;  // what prints before it on its line
  };
  const Case cases[] = {
      {"Single", 0, "Filing 1 X"},       {"Married", 0, "Status 2"}, {"Married", 1, "Check only 3"},
      {"Head", 0, "4"},                  {"Qualifying", 0, "5"},     {"Yourself.", 0, "Exemptions 6a X"},
      {"Spouse", 0, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const PdfWord* word = find(c.word, c.nth);
    if (word == nullptr) continue;
    EXPECT_EQ(Before(LineOf(page, *word), c.word), c.before);
  }
  // The Presidential fund: the first line's Yes box checked, its No box
  // and the spouse's line empty.
  const PdfWord* yes = find("Yes");
  const PdfWord* spouseYes = find("Yes", 1);
  ASSERT_TRUE(yes != nullptr && spouseYes != nullptr);
  const std::vector<PdfWord> fund = LineOf(page, *yes);
  const std::string marks = Before(fund, "Yes");
  ASSERT_GE(marks.size(), 2u) << marks;
  EXPECT_EQ(marks.substr(marks.size() - 2), " X") << marks;
  EXPECT_EQ(Before(fund, "No").substr(marks.size()), " Yes") << "nothing but Yes between the X and No";
  for (const PdfWord& w : LineOf(page, *spouseYes)) EXPECT_NE(w.text, "X");
  EXPECT_EQ(page.text.find("Yes 1"), std::string::npos) << page.text;
}

// A printer of 72 dots an inch (one dot a point, the coarsest a printer
// reports) prints the whole return with either font backend (the fixed
// faces' wide texts are squeezed the most): a page or more for each form
// and, with real glyphs, every form's title in print order.
TEST_F(DefaultLibraryPrint, TheReturnPrintsAtSeventyTwoDotsAnInch) {
  testsupport::TempDir temp;
  testsupport::DefaultReturn r(DEFAULT_LIBRARY, temp / "library");
  ASSERT_TRUE(r.Ok()) << r.GetFailure();
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  const std::vector<ztfForm*> forms = PrintOrder(r.set, 2);
  ASSERT_GE(forms.size(), 20u);
  device.UsePrinterDC(nullptr);
  Profile("[Calvarin PDF]\nResolution=72\n");
  const struct {
    const char* name;
    std::shared_ptr<wgFontBackend> fonts;
    bool glyphs;  // the PDF holds the text
  } backends[] = {{"fixed", wgFixedFontBackend(), false}, {"qt", wgQtFontBackend(), true}};
  for (const auto& backend : backends) {
    SCOPED_TRACE(backend.name);
    wgSetFontBackend(backend.fonts);
    zflPrinterDC coarse{""};
    ASSERT_EQ(coarse.CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", nullptr), 1);
    ASSERT_EQ(GetDeviceCaps(coarse.GetSafeHdc(), LOGPIXELSY), 72);
    device.UsePrinterDC(&coarse);
    const zbsStatus status = printtest::PrintForms(&device, forms, printtest::Values("Default return 1998"));
    const std::string file = wsLastPrintedFile(coarse.GetSafeHdc());
    device.UsePrinterDC(nullptr);
    ASSERT_EQ(status, 0) << zfl::StatusName(status);
    std::vector<PdfPage> pages;
    ASSERT_TRUE(ReadPdf(file, &pages));
    EXPECT_GE(pages.size(), forms.size());
    if (!backend.glyphs) continue;
    std::string text;
    for (const PdfPage& page : pages) text += page.text + "\n";
    std::size_t at = 0;
    for (ztfForm* form : forms) {
      zbsString title;
      form->GetDefinition()->GetTitle(title);
      const std::size_t found = text.find(title.GetText(), at);
      ASSERT_NE(found, std::string::npos) << title.GetText();
      at = found;
    }
  }
}

}  // namespace
