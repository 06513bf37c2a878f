// Builds small form libraries for print tests: compiled definitions with
// page strips and layouts (forms of one and two pages, a landscape page,
// tables that overflow onto statements, statement areas), opened with one
// return, and a PDF printer to print them on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/zbsPtrArray.h"
#include "printing/device/zflFormsPrintRun.h"
#include "printing/device/zflPrinterDC.h"
#include "printing/device/zflPrinterDevice.h"
#include "tests/support/printer_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/pdfread.h"
#include "tests/support/tempdir.h"

namespace printtest {

// A form of a table T of text D and amount AMT (a column with a total),
// the form's page showing rows 1-6 of the table's 300.
inline std::string TableForm(const std::string& name, int number, const std::string& extra,
                             const std::string& title) {
  return "  group\n    form " + name + "\n      set FED 1\n      number " + std::to_string(number) + "\n" + extra +
         "      title \"" + title + "\"\n    end\n"
         "    block 1900 fields\n      field T type 7\n      field D type 7 attr 0x40\n"
         "      field AMT type 10 attr 0x840\n    end\n"
         "    block 2000 tables\n      table T first 2 last 3 word12 300 word14 '1'\n    end\n"
         "    block 2100 labels\n      label 1 \"Payers of " + title + "\"\n    end\n"
         "    page width 850 resolution 100\n      band 1100 sheet\n"
         "        text 50 40 600 20 style 7 \"" + title + " printed\"\n"
         "        text 50 180 500 16 style 3 \"Payer\"\n"
         "        table T 50 200 rows 1 6 height 16 scroll\n          column D 0 500\n          column AMT 510 200\n"
         "        end\n      end\n    end\n  end\n";
}

// The areas form: 23 statement areas of one amount each.
inline std::string AreaForm(const std::string& name, int number, int areas, int width) {
  std::string s = "  group\n    form " + name + "\n      set FED 1\n      number " + std::to_string(number) +
                  "\n      title \"Areas " + name + "\"\n    end\n    block 1900 fields\n";
  for (int i = 1; i <= areas; ++i) s += "      field V" + std::to_string(i) + " type 10\n";
  s += "    end\n    page width " + std::to_string(width) + " resolution 100\n      band 200 sheet\n";
  s += "        text 50 40 600 20 style 7 \"" + name + " form page\"\n      end\n";
  for (int i = 1; i <= areas; ++i)
    s += "      band 12 area\n        field V" + std::to_string(i) + " 50 0 200 12\n      end\n";
  return s + "    end\n  end\n";
}

inline std::string LibrarySource() {
  std::string s = "file \"FED/PRINT.FL1\"\n";
  s += "  group\n    formset FED\n      number 1\n    end\n"
       "    block 4110 texts\n      \"\" \"\" \"MAIN\" \"NAME\" \"Statement of\" \"Attach to your return\"\n    end\n"
       "  end\n";
  s += "  group\n    form MAIN\n      set FED 1\n      number 1\n      title \"Main form\"\n    end\n"
       "    block 1900 fields\n      field NAME type 7\n    end\n"
       "    page width 850 resolution 100\n      band 1100 sheet\n"
       "        text 50 40 600 20 style 7 \"Main form printed\"\n        field NAME 50 100 400 16\n"
       "      end\n    end\n  end\n";
  s += "  group\n    form TWO\n      set FED 1\n      number 2\n      title \"Two pages\"\n    end\n"
       "    block 1900 fields\n      field A type 10\n      field B type 10\n    end\n"
       "    page width 850 resolution 100\n      band 600 sheet\n"
       "        text 50 40 600 20 style 7 \"Two first page\"\n        field A 50 100 200 16\n      end\n"
       "      band 500\n        text 50 40 600 20 style 7 \"Two first page lower band\"\n      end\n"
       "      band 850 landscape\n        text 50 40 600 20 style 7 \"Two second page\"\n"
       "        field B 50 100 200 16\n      end\n    end\n  end\n";
  s += TableForm("LIST", 3, "", "List");
  s += TableForm("NOPRINT", 4, "      flags 0x80\n", "Unprinted");
  s += TableForm("FOLLOW", 5, "      flags 0x100\n", "Follower");
  s += TableForm("WHOLE", 6, "", "Whole");
  // Table 1 of WHOLE goes to the statement whole.
  s.insert(s.rfind("    page width"), "    block 4210 table kind 0\n      record\n        texts\n"
                                       "          \"\" \"\" \"\" \"1\"\n        end\n      end\n    end\n");
  // A table in a statement area, named whole in block 4210.
  s += "  group\n    form AREATAB\n      set FED 1\n      number 9\n      title \"Area table\"\n    end\n"
       "    block 1900 fields\n      field T type 7\n      field D type 7 attr 0x40\n"
       "      field AMT type 10 attr 0x840\n    end\n"
       "    block 2000 tables\n      table T first 2 last 3 word12 300 word14 '1'\n    end\n"
       "    block 2100 labels\n      label 1 \"Payers of Area table\"\n    end\n"
       "    block 4210 table kind 0\n      record\n        texts\n          \"\" \"\" \"\" \"1\"\n"
       "        end\n      end\n    end\n"
       "    page width 850 resolution 100\n      band 200 sheet\n"
       "        text 50 40 600 20 style 7 \"Area table printed\"\n      end\n      band 120 area\n"
       "        table T 50 10 rows 1 6 height 16 scroll\n          column D 0 500\n          column AMT 510 200\n"
       "        end\n      end\n    end\n  end\n";
  s += AreaForm("AREAS", 7, 23, 850);
  s += AreaForm("NARROW", 8, 2, 800);
  s += "end\n";
  return s;
}

// What the print job asks for: forms and extras, in the order given, once.
inline zflPrintValues Values(const char* title, bool forward = true, std::int16_t copies = 1, bool extras = true) {
  zflPrintValues values;
  values.earlySteps = 1;
  values.lateSteps = extras ? 1 : 0;
  values.orderFlag = forward ? 1 : 0;
  values.copyCount = copies;
  values.title = title;
  values.printer2 = 1;
  return values;
}

// A print request over the forms (which the list does not own) on the device.
inline zbsStatus PrintForms(zflPrinterDevice* device, const std::vector<ztfForm*>& forms,
                            const zflPrintValues& values) {
  zbsObArray list;
  for (ztfForm* f : forms) EXPECT_EQ(list.Append(f), 0);
  zflPrintTarget target(device);
  zflFormsPrintRequest request(&list);
  const zbsStatus status = request.Run(&target, values, 1);
  while (list.GetCount() != 0) (void)list.RemoveLast();
  return status;
}

// A return over the print library with a PDF printer and an output device.
class PrintRunTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    wgSetFontBackend(wgQtFontBackend());
    Profile("[Calvarin PDF]\nResolution=300\n");
    const std::string error = testsupport::CompileLibrary(LibrarySource(), library.path(), "print");
    ASSERT_EQ(error, "");
    ASSERT_EQ(testsupport::OpenLibraryReturn(library.path(), &opened), 0);
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);  // text values of the tests
    zflInstallFormsPrintRun();
    ASSERT_EQ(printer.CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", nullptr), 1);
    device.UsePrinterDC(&printer);
  }
  void TearDown() override {
    device.UsePrinterDC(nullptr);
    opened.engine.reset();
    (void)zflSetFormListPrinterMaker(nullptr);
    PrinterTest::TearDown();
  }

  ztfForm* Make(const char* name, std::uint16_t copy = 0) {
    zbsStatus status = 0;
    ztfForm* form = ztfForm::AsForm(opened.set->CreateFormCopy(&status, zbsId8(name), copy, 0));
    EXPECT_EQ(status, 0) << name;
    return form;
  }
  // Rows 1..n of table T: "Payer k" and k x 100.
  void FillRows(ztfForm* form, int n) {
    for (int k = 1; k <= n; ++k) {
      ASSERT_EQ(testsupport::StoreText(form, 2, static_cast<std::uint16_t>(k), ("Payer " + std::to_string(k)).c_str()), 0);
      ASSERT_EQ(testsupport::StoreNumber(form, 3, static_cast<std::uint16_t>(k), 100 * k), 0);
    }
  }

  struct Printed {
    zbsStatus status = 0;
    std::vector<PdfPage> pages;
  };
  // Prints the forms through a print request; the pages read back.
  Printed Print(const std::vector<ztfForm*>& forms, bool forward = true, std::int16_t copies = 1,
                bool extras = true) {
    Printed out;
    out.status = PrintForms(&device, forms, Values("Print test", forward, copies, extras));
    if (out.status == 0) {
      EXPECT_TRUE(ReadPdf(wsLastPrintedFile(printer.GetSafeHdc()), &out.pages));
    }
    return out;
  }
  static bool Has(const PdfPage& page, const std::string& text) { return page.text.find(text) != std::string::npos; }

  testsupport::TempDir library;
  testsupport::LibraryReturn opened;
  zflPrinterDC printer{""};
  zflPrinterDevice device;
};

}  // namespace printtest
