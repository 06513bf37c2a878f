// The default library's return printed through a print request: every
// form's pages carry its title and the recalculated amounts, Schedule B's
// list continues on a statement, and a sample PDF is left in the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "printing/device/status.h"
#include "returnmodel/ztfField.h"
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

TEST_F(DefaultLibraryPrint, TheReturnPrintsWithItsRecalculatedAmounts) {
  testsupport::TempDir temp;
  testsupport::DefaultReturn r(DEFAULT_LIBRARY, temp / "library");
  ASSERT_TRUE(r.Ok()) << r.GetFailure();
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  // Schedule B's own list of payers runs past the six lines of the form.
  ztfForm* schb = r.Find("SCHB", 0);
  ASSERT_NE(schb, nullptr);
  for (std::uint16_t row = 1; row <= 12; ++row) {
    const std::string payer = "Savings bank " + std::to_string(row);
    ASSERT_EQ(testsupport::StoreText(schb, 3, row, payer.c_str()), 0);
    r.Set(schb, "XAMOUNT", 100 + row, row);
  }
  r.Drain();
  ASSERT_TRUE(r.Ok()) << r.GetFailure();

  // Attachment order: Form 1040, the schedules, then the forms they come from.
  const std::vector<std::pair<const char*, std::uint16_t>> order = {
      {"F1040", 0}, {"SCHA", 0}, {"SCHB", 0}, {"SCHC", 1}, {"SCHC", 2}, {"SCHD", 0}, {"SCHSE", 1},
      {"W2", 1}, {"W2", 2}, {"W2", 3}, {"W2", 4}, {"W2", 5}, {"F1099INT", 1}, {"F1099INT", 2},
      {"F1099INT", 3}, {"F1099INT", 4}, {"F1099DIV", 1}, {"F1099DIV", 2}, {"F1099DIV", 3}, {"F1099R", 1},
      {"F1099R", 2}, {"F1099R", 3}};
  std::vector<ztfForm*> forms;
  for (const auto& [name, copy] : order) {
    forms.push_back(r.Find(name, copy));
    ASSERT_NE(forms.back(), nullptr) << name << " " << copy;
  }
  const zbsStatus status = printtest::PrintForms(&device, forms, printtest::Values("Default return 1998"));
  ASSERT_EQ(status, 0) << zfl::StatusName(status);
  const std::string file = wsLastPrintedFile(printer.GetSafeHdc());
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(file, &pages));

  // Each form's pages, in order, then the statements.
  std::size_t at = 0;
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
  }
  ASSERT_GT(pages.size(), at);  // statements follow the forms
  std::string statements;
  for (; at < pages.size(); ++at) statements += pages[at].text;
  EXPECT_NE(statements.find("Savings bank 6"), std::string::npos) << statements;
  EXPECT_NE(statements.find("Savings bank 12"), std::string::npos);
  EXPECT_EQ(statements.find("Savings bank 5"), std::string::npos);

  // A sample for people to look at.
  const fs::path sample = fs::path(CALVARIN_BUILD_DIR) / "print-sample" / "default-return.pdf";
  std::error_code error;
  fs::create_directories(sample.parent_path(), error);
  fs::copy_file(file, sample, fs::copy_options::overwrite_existing, error);
  EXPECT_FALSE(error) << error.message();
}

}  // namespace
