// A TXF file of a household imported into a return of the default form
// library: each record lands in the field its reference number names, the
// estimated payments made for 1998 add up on line 58, and the removal
// of imported data gives the return back the forms and values it had. The
// finance programs' items (an item tree) go the same way through their
// import pass, and importing them again gives the same return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "formlib/status.h"
#include "formlib/zfdValueCell.h"
#include "import/engine/status.h"
#include "import/engine/zcvTxfImport.h"
#include "import/engine/zimImportRecord.h"
#include "import/engine/zimImportRemovalPass.h"
#include "import/engine/zimItemTree.h"
#include "import/engine/zimSornellImport.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/support/calculated_return.h"
#include "tests/support/product_texts.h"

namespace {

const std::string kFixture = std::string(CALVARIN_TEST_DATA) + "/import/txf/household.txf";
const std::string kGnuCashFixtures = std::string(CALVARIN_TEST_DATA) + "/import/txf/gnucash/";

// The header of the TXF files the tests write.
constexpr char kTxfHeader[] = "V042\nAFinance Program 1.0\nD01/20/1999\n^\n";

std::span<const std::uint8_t> TxfBytes(const std::string& text) {
  return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// A finance book's item linked to the line.
zimImportItem Linked(const char* name, std::uint16_t line, double cents, const char* copy = "1",
                     std::uint32_t date = 0) {
  zimImportItem item;
  item.name = name;
  item.line = line;
  item.amount = cents;
  item.copy = copy;
  item.linked = true;
  item.category = 7;
  item.date = date;
  return item;
}

class TxfImportTest : public CalculatedReturnTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenCalculatedReturn(CALVARIN_DEFAULT_LIBRARY, "txf")); }
  // The field's value as shown ("" without value), and its flags.
  static std::string Text(ztfForm* form, const char* key, std::uint16_t row = 0, std::uint16_t* flags = nullptr) {
    if (form == nullptr) return "<no form>";
    zbsStatus st = 0;
    const std::uint16_t field = form->FindFieldNumber(zbsId8(key), &st);
    EXPECT_NE(field, 0) << key;
    EXPECT_EQ(form->Lock(), 0);
    const ztfField* entry = form->GetField(&st, field, row, false);
    zbsString text;
    if (entry != nullptr) {
      EXPECT_EQ(entry->GetValue().Format(text, 3), 0);
    }
    if (flags != nullptr) *flags = entry != nullptr ? entry->GetFlags() : 0;
    EXPECT_EQ(form->Unlock(), 0);
    return entry != nullptr ? text.GetText() : "";
  }
  ztfForm* Details(ztfForm* form, const char* key) {
    zbsStatus st = 0;
    const std::uint16_t field = form->FindFieldNumber(zbsId8(key), &st);
    return ztfForm::AsForm(form->FindSupportingDetails(field, 0, &st));
  }
  zbsStatus Remove() {
    zimImportRemovalPass pass(set, zimImportRemovalPass::kAllSources);
    zbsStatus status = pass.RemoveItems();
    Drain();
    if (status == 0) status = pass.RemoveForms();
    Drain();
    return status;
  }

  // Each payer's amount imported into the line, from a finance book's items
  // or from a TXF file's records (in the order given), without an error.
  void ImportAmounts(bool book, std::uint16_t line, const std::vector<std::pair<const char*, const char*>>& amounts) {
    if (book) {
      zimItemTree tree(0);
      zbsStatus st = 0;
      for (const auto& [payer, amount] : amounts) {
        std::int64_t millionths = 0;
        ASSERT_TRUE(zimParseAmount(amount, &millionths));
        EXPECT_TRUE(tree.AddItem(&st, Linked(payer, line, static_cast<double>(millionths / 10000))));
      }
      zimSornellImport pass(set, zimSornellImport::kPersonal);
      ASSERT_EQ(pass.Import(tree, nullptr, true), 0);
      for (const auto& error : pass.GetErrors()) ADD_FAILURE() << error->GetStatus() << " " << error->GetItem();
    } else {
      std::string text = kTxfHeader;
      for (const auto& [payer, amount] : amounts)
        text += "TD\nN" + std::to_string(line) + "\nC1\nL1\nP" + payer + "\n$" + amount + "\n^\n";
      zcvTxfImport import(set, "");
      ASSERT_EQ(import.ImportBytes(TxfBytes(text)), 0);
      for (std::size_t i = 0; i < import.GetErrors().size(); ++i) ADD_FAILURE() << import.DescribeError(i);
    }
    Drain();
  }

  testsupport::ProductTexts texts{CALVARIN_PRODUCT_RES};
};

TEST_F(TxfImportTest, EachRecordLandsInItsFieldAndTheRemovalTakesItAllOut) {
  const std::vector<std::string> before = Forms();
  zcvTxfImport import(set, kFixture);
  ASSERT_EQ(import.Import(), 0);
  Drain();
  for (std::size_t i = 0; i < import.GetErrors().size(); ++i) ADD_FAILURE() << import.DescribeError(i);

  std::uint16_t flags = 0;
  EXPECT_EQ(Text(Find("W2", 1), "BOX1", 0, &flags), "52000");
  EXPECT_EQ(flags & 0x20, 0x20);
  EXPECT_EQ(Text(Find("W2", 1), "EMPLOYER"), "Acme Tools Inc");
  EXPECT_EQ(Text(Find("W2", 1), "BOX2"), "6100");
  EXPECT_EQ(Text(Find("W2", 1), "BOX4"), "3224");
  EXPECT_EQ(Text(Find("W2", 2), "BOX1"), "18500");
  EXPECT_EQ(Text(Find("W2", 2), "EMPLOYER"), "River Clinic");
  ztfForm* schb = Find("SCHB", 0);
  EXPECT_EQ(Text(schb, "XPAYER", 1), "First Savings Bank");
  EXPECT_EQ(Text(schb, "XAMOUNT", 1), "312");
  EXPECT_EQ(Text(schb, "XPAYER", 2), "Credit Union");
  EXPECT_EQ(Text(schb, "YPAYER", 1), "Big Fund");
  EXPECT_EQ(Text(schb, "YAMOUNT", 1), "640");
  // The four payments made for 1998 add up on line 58.
  EXPECT_EQ(Details(f1040, "L58"), nullptr);
  EXPECT_EQ(Text(f1040, "L58"), "4800");
  ztfForm* schd = Find("SCHD", 0);
  EXPECT_EQ(Text(schd, "STDESC", 1), "100 sh. Widget Corp");
  EXPECT_EQ(Text(schd, "STCOST", 1), "4000");
  EXPECT_EQ(Text(schd, "STSALES", 1), "5150");
  EXPECT_EQ(Text(schd, "LTDESC", 1), "50 sh. Gadget Inc");
  EXPECT_EQ(Text(schd, "LTSALES", 1), "3900");
  ztfForm* schc = Find("SCHC", 1);
  EXPECT_EQ(Text(schc, "L1"), "24000");
  EXPECT_EQ(Text(schc, "L8"), "800");
  EXPECT_EQ(Text(schc, "L27"), "450");  // other business expenses (302)
  EXPECT_EQ(Text(schc, "L25"), "");
  // A TXF file names no business: line A stays empty, not "Untitled".
  EXPECT_EQ(Text(schc, "BUSINESS"), "");

  // The business's profit made Form 1040 add the Schedule SE it requires.
  EXPECT_EQ(Text(Find("SCHSE", 1), "__POR__"), "1");

  ASSERT_EQ(Remove(), 0);
  // What the import brought is gone; the Schedule SE the formulas made
  // stays as an empty copy that is no longer marked for print.
  std::vector<std::string> after = Forms();
  const auto made = std::find(after.begin(), after.end(), "SCHSE#1");
  ASSERT_NE(made, after.end());
  EXPECT_NE(Text(Find("SCHSE", 1), "__POR__"), "1");
  after.erase(made);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Text(f1040, "L58"), "");
}

TEST_F(TxfImportTest, AValueTypedInLine58BecomesItsFirstDetailLineAndComesBack) {
  ASSERT_EQ(zimLinkTarget(f1040).SetFieldText(zbsId8("L58"), 0, 0, "500"), 0);
  Drain();
  zcvTxfImport import(set, kFixture);
  ASSERT_EQ(import.Import(), 0);
  Drain();
  ztfForm* payments = Details(f1040, "L58");
  ASSERT_NE(payments, nullptr);
  std::uint16_t flags = 0;
  EXPECT_EQ(Text(payments, "AMOUNT", 1, &flags), "500");
  EXPECT_EQ(flags & 0x20, 0);
  EXPECT_EQ(Text(payments, "AMOUNT", 2), "4800");
  EXPECT_EQ(Text(payments, "AMOUNT", 3), "");
  EXPECT_EQ(Text(f1040, "L58"), "5300");

  ASSERT_EQ(Remove(), 0);
  EXPECT_EQ(Text(f1040, "L58"), "500");
}

// The early withdrawal penalty goes to the payer's Form 1099-INT, which
// line 30 adds up: a second penalty of a payer becomes the box's supporting
// details, not a refused link into the calculated line.
TEST_F(TxfImportTest, PenaltiesGoToTheirPayersForm1099IntAndLine30AddsThemUp) {
  const std::vector<std::string> before = Forms();
  const std::string text =
      "V042\r\nAFinance Program 1.0\r\nD01/20/1999\r\n^\r\n"
      "TD\r\nN265\r\nC1\r\nL1\r\nPFirst Savings Bank\r\n$-25.00\r\n^\r\n"
      "TD\r\nN265\r\nC1\r\nL1\r\nPFirst Savings Bank\r\n$-15.00\r\n^\r\n"
      "TD\r\nN265\r\nC2\r\nL1\r\nPCredit Union\r\n$-10.00\r\n^\r\n";
  zcvTxfImport import(set, "");
  ASSERT_EQ(import.ImportBytes(TxfBytes(text)), 0);
  Drain();
  for (std::size_t i = 0; i < import.GetErrors().size(); ++i) ADD_FAILURE() << import.DescribeError(i);
  EXPECT_EQ(Text(Find("F1099INT", 1), "PAYER"), "First Savings Bank");
  EXPECT_EQ(Text(Find("F1099INT", 1), "BOX2"), "40");
  EXPECT_EQ(Text(Find("F1099INT", 2), "PAYER"), "Credit Union");
  EXPECT_EQ(Text(Find("F1099INT", 2), "BOX2"), "10");
  EXPECT_EQ(Text(f1040, "L30"), "50");

  ASSERT_EQ(Remove(), 0);
  EXPECT_EQ(Forms(), before);
  EXPECT_EQ(Text(f1040, "L30"), "");
}

// A reference number the return does not import is listed as such, and
// the records around it land.
TEST_F(TxfImportTest, AnUnknownReferenceNumberIsListedAsOneThisReturnDoesNotImport) {
  const std::string text =
      "V042\r\nAFinance Program 1.0\r\nD01/20/1999\r\n^\r\n"
      "TD\r\nN287\r\nC1\r\nL1\r\nPFirst Savings Bank\r\n$312.00\r\n^\r\n"
      "TD\r\nN999\r\nC1\r\nL1\r\nPSomething new\r\n$10.00\r\n^\r\n"
      "TD\r\nN286\r\nC1\r\nL1\r\nPBig Fund\r\n$640.00\r\n^\r\n";
  zcvTxfImport import(set, "");
  ASSERT_EQ(import.ImportBytes(TxfBytes(text)), 0);
  Drain();
  ASSERT_EQ(import.GetErrors().size(), 1u);
  const std::string described = import.DescribeError(0);
  EXPECT_NE(described.find("this reference number is not one this return imports"), std::string::npos) << described;
  EXPECT_EQ(described.find("no free row"), std::string::npos) << described;
  EXPECT_EQ(Text(Find("SCHB", 0), "XAMOUNT", 1), "312");
  EXPECT_EQ(Text(Find("SCHB", 0), "YAMOUNT", 1), "640");
}

TEST_F(TxfImportTest, AFileThatIsNotTxfImportsNothing) {
  const std::vector<std::string> before = Forms();
  std::ifstream in(kFixture, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text.insert(text.size() / 2, "\x01");
  zcvTxfImport import(set, "");
  EXPECT_EQ(import.ImportBytes(TxfBytes(text)), zbs::kCorrupt);
  EXPECT_EQ(Forms(), before);
  EXPECT_TRUE(import.GetErrors().empty());
}

// A wage record with the amount after its "$", then the same employer's
// withholding: an amount that is not [-]digits[.digits] is listed as an
// error of its record, one beyond the field's digits too, and in both cases
// the withholding still lands.
TEST_F(TxfImportTest, AnAmountOtherThanDigitsWithAPointIsAnErrorOfItsRecordAndTheRestImports) {
  struct Case {
    const char* amount;  // the text after "$"
    const char* wages;   // the W-2's box 1 afterwards ("" none)
    zbsStatus error;     // the record's error (0 none)
  };
  const Case cases[] = {
      {"52000.00", "52000", 0},
      {"1234", "1234", 0},
      {"-300.00", "-300", 0},
      {" 75 ", "75", 0},
      {"52000,00", "52000", 0},
      {"1e+06", "", zfd::kBadNumberText},
      {"12 34", "", zfd::kBadNumberText},
      {"1-2", "", zfd::kBadNumberText},
      {"", "", zfd::kBadNumberText},
      {"1,234.00", "", zfd::kBadNumberText},
      {"1234,5", "", zfd::kBadNumberText},
      {"+5", "", zfd::kBadNumberText},
      {"12.", "", zfd::kBadNumberText},
      {".50", "", zfd::kBadNumberText},
      {"1.2.3", "", zfd::kBadNumberText},
      {"$12", "", zfd::kBadNumberText},
      {"12E", "", zfd::kBadNumberText},
      {"-", "", zfd::kBadNumberText},
      {"12345678901.00", "", zfd::kValueTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("$") + c.amount);
    const std::string text = std::string(kTxfHeader) + "TD\nN460\nC1\nL1\nPAcme Tools Inc\n$" + c.amount + "\n^\n" +
                             "TD\nN461\nC1\nL1\nPAcme Tools Inc\n$6100.00\n^\n";
    zcvTxfImport import(set, "");
    ASSERT_EQ(import.ImportBytes(TxfBytes(text)), 0);
    Drain();
    if (c.error == 0) {
      for (std::size_t i = 0; i < import.GetErrors().size(); ++i) ADD_FAILURE() << import.DescribeError(i);
    } else {
      ASSERT_EQ(import.GetErrors().size(), 1u);
      EXPECT_EQ(import.GetErrors()[0]->GetStatus(), c.error);
      EXPECT_EQ(import.GetErrors()[0]->GetItem(), 460);
      // The record's values as read (a placement error lists the form's
      // entries, the employer's name with the amount).
      const std::vector<std::string>& values = import.GetErrors()[0]->GetValues();
      ASSERT_FALSE(values.empty());
      EXPECT_EQ(values.back(), std::string(c.amount).substr(0, std::string(c.amount).find_last_not_of(' ') + 1));
      EXPECT_NE(import.DescribeError(0).find(c.error == zfd::kValueTooLarge ? "more digits" : "not a number"),
                std::string::npos)
          << import.DescribeError(0);
    }
    EXPECT_EQ(Text(Find("W2", 1), "BOX1"), c.wages);
    EXPECT_EQ(Text(Find("W2", 1), "BOX2"), "6100");
    ASSERT_EQ(Remove(), 0);
  }
}

// Amounts that go to one field add up to the cent and the field rounds the
// sum once, from a TXF file and from a finance book alike.
TEST_F(TxfImportTest, AmountsOfOneFieldAddUpToTheCentAndAreRoundedOnce) {
  struct Case {
    std::vector<const char*> amounts;
    const char* box6;
  };
  const Case cases[] = {
      {std::vector<const char*>(12, "72.50"), "870"},
      {{"36.25", "36.25"}, "73"},  // 72.50, rounded once
      {{"10.49", "10.49"}, "21"},  // not two rounded 10s
      {{"100.40", "-0.60"}, "100"},
      // Withholdings as TXF writers write them, with a minus sign: summed,
      // then the sign dropped.
      {{"-36.25", "-36.25"}, "73"},
      {{"5.30", "-5.80"}, "1"},  // -0.50
      {{"1200"}, "1200"},
  };
  for (const Case& c : cases) {
    for (const bool book : {false, true}) {
      SCOPED_TRACE(std::string(book ? "book " : "TXF ") + std::to_string(c.amounts.size()) + " x " + c.amounts[0]);
      std::vector<std::pair<const char*, const char*>> amounts;
      for (const char* amount : c.amounts) amounts.emplace_back("Acme Tools Inc", amount);
      ASSERT_NO_FATAL_FAILURE(ImportAmounts(book, 480, amounts));
      EXPECT_EQ(Text(Find("W2", 1), "BOX6"), c.box6);
      EXPECT_EQ(Details(Find("W2", 1), "BOX6"), nullptr) << "one value, no supporting details";
      ASSERT_EQ(Remove(), 0);
    }
  }
}

// A payer is one row of Schedule B, however many deposits it made (and in
// whatever capitals), from a TXF file and from a finance book alike.
TEST_F(TxfImportTest, EachPayerIsOneRowOfScheduleB) {
  const std::vector<std::pair<const char*, const char*>> deposits = {{"First Federal Savings", "45.00"},
                                                                     {"Credit Union", "10.25"},
                                                                     {"First Federal Savings", "47.00"},
                                                                     {"FIRST FEDERAL SAVINGS", "48.00"},
                                                                     {"Credit Union", "10.30"}};
  for (const bool book : {false, true}) {
    SCOPED_TRACE(book ? "book" : "TXF");
    ASSERT_NO_FATAL_FAILURE(ImportAmounts(book, 287, deposits));
    ztfForm* schb = Find("SCHB", 0);
    // The book's items come in the order of their names, the file's as written.
    const std::uint16_t bank = book ? 2 : 1;
    const std::uint16_t union_ = book ? 1 : 2;
    EXPECT_EQ(Text(schb, "XPAYER", bank), "First Federal Savings");
    EXPECT_EQ(Text(schb, "XAMOUNT", bank), "140");
    EXPECT_EQ(Text(schb, "XPAYER", union_), "Credit Union");
    EXPECT_EQ(Text(schb, "XAMOUNT", union_), "21");
    EXPECT_EQ(Text(schb, "XPAYER", 3), "");
    ASSERT_EQ(Remove(), 0);
  }
}

// Line 58 takes the estimated payments made for 1998: from January 16,
// 1998 to January 15, 1999. The others are listed, not imported.
TEST_F(TxfImportTest, Line58TakesThePaymentsMadeFor1998AndListsTheOthers) {
  struct Payment {
    const char* date;
    const char* amount;
    bool taken;
  };
  const Payment payments[] = {
      {"01/15/1998", "1.00", false},  // 1997's last installment
      {"01/16/1998", "2.00", true},   {"04/15/1998", "4.00", true}, {"9/15/98", "8.00", true},
      {"01/15/1999", "16.00", true},  // 1998's last installment
      {"01/16/1999", "32.00", false}, {"12/31/1999", "64.00", false},
  };
  std::string text = kTxfHeader;
  for (const Payment& p : payments) text += std::string("TD\nN521\nC1\nL1\nD") + p.date + "\n$-" + p.amount + "\n^\n";
  zcvTxfImport import(set, "");
  ASSERT_EQ(import.ImportBytes(TxfBytes(text)), 0);
  Drain();
  EXPECT_EQ(Text(f1040, "L58"), "30");
  std::vector<std::string> listed;
  for (const auto& error : import.GetErrors()) {
    EXPECT_EQ(error->GetStatus(), zie::kPaymentNotOfYear);
    EXPECT_EQ(error->GetItem(), 521);
    listed.push_back(error->GetValues().empty() ? std::string() : error->GetValues().front());
  }
  std::vector<std::string> expected;
  for (const Payment& p : payments)
    if (!p.taken) expected.push_back(p.date);
  EXPECT_EQ(listed, expected);
  ASSERT_FALSE(import.GetErrors().empty());
  EXPECT_NE(import.DescribeError(0).find("January 16, 1998 to January 15, 1999"), std::string::npos)
      << import.DescribeError(0);
}

// A record refused for its amount (more digits than the line takes) is
// listed and leaves nothing on the return: not its payer, nor a Schedule B
// made for it alone; a line that is none of a TXF record's is listed and
// its record imports.
TEST_F(TxfImportTest, ARefusedRecordLeavesNothingAndAStrayLineIsListed) {
  const std::vector<std::string> before = Forms();
  {
    zcvTxfImport import(set, "");
    ASSERT_EQ(import.ImportBytes(TxfBytes(std::string(kTxfHeader) + "TD\nN287\nC1\nL1\nPBank\n$12345678901.00\n^\n")),
              0);
    Drain();
    ASSERT_EQ(import.GetErrors().size(), 1u);
    EXPECT_EQ(import.GetErrors()[0]->GetStatus(), zfd::kValueTooLarge);
    EXPECT_EQ(Forms(), before) << "no Schedule B for the refused payer";
  }
  zcvTxfImport import(set, "");
  ASSERT_EQ(import.ImportBytes(TxfBytes(std::string(kTxfHeader) +
                                        "TD\nN287\nC1\nL1\nPFirst Savings Bank\n$312.00\n^\n"
                                        "TD\nN287\nC1\nL1\nPBank\n$12345678901.00\n^\n"
                                        "TD\nN286\nC1\nL1\nPBig Fund\nZebra note the program wrote\n$640.00\n^\n")),
            0);
  Drain();
  // The stray line is listed as it is read, the refused amount when its
  // group is written.
  ASSERT_EQ(import.GetErrors().size(), 2u);
  EXPECT_EQ(import.GetErrors()[0]->GetStatus(), zie::kTxfStrayLine);
  EXPECT_EQ(import.GetErrors()[0]->GetRecordText(), "Zebra note the program wrote");
  EXPECT_NE(import.DescribeError(0).find("none of a TXF record's"), std::string::npos) << import.DescribeError(0);
  EXPECT_EQ(import.GetErrors()[1]->GetStatus(), zfd::kValueTooLarge);
  ztfForm* schb = Find("SCHB", 0);
  EXPECT_EQ(Text(schb, "XPAYER", 1), "First Savings Bank");
  EXPECT_EQ(Text(schb, "XPAYER", 2), "") << "the refused payer's row";
  EXPECT_EQ(Text(schb, "YAMOUNT", 1), "640");
}

// The TXF files GnuCash's own export writes (tests/fixtures/import/txf/
// gnucash, made by its make_txf.py): expenses and withholdings come with a
// minus sign and land positive, each payer and employer is the account's
// name of GnuCash's detail line, a name in UTF-8 stays as written, the
// January payment GnuCash dates December 31 counts for 1998, and
// medicine and doctors' bills (two codes of one line) are rounded once.
TEST_F(TxfImportTest, GnuCashsOwnExportOfAPersonalBookImports) {
  zcvTxfImport import(set, kGnuCashFixtures + "personal.txf");
  ASSERT_EQ(import.Import(), 0);
  Drain();
  for (std::size_t i = 0; i < import.GetErrors().size(); ++i) ADD_FAILURE() << import.DescribeError(i);
  const struct {
    const char* form;
    std::uint16_t copy;
    const char* key;
    std::uint16_t row;
    const char* value;
  } fields[] = {
      {"W2", 1, "EMPLOYER", 0, "Acme Tools Inc"}, {"W2", 1, "BOX1", 0, "42001"},  // 42,000.99
      {"W2", 1, "BOX2", 0, "7852"},                {"W2", 1, "BOX4", 0, "2604"},
      {"W2", 1, "BOX6", 0, "609"},                 {"W2", 2, "EMPLOYER", 0, "River Clinic"},
      {"W2", 2, "BOX1", 0, "18500"},               {"W2", 2, "BOX2", 0, "1900"},
      {"W2", 2, "BOX4", 0, "1147"},                {"W2", 2, "BOX6", 0, "268"},
      {"F1040", 0, "L31A", 0, "3909"},             {"F1040", 0, "L58", 0, "4800"},
      {"F1040", 0, "L57", 0, "9752"},             {"SCHA", 0, "L1", 0, "1880"},
      {"SCHB", 0, "XPAYER", 1, "Caf\xC3\xA9 M\xC3\xBCller Sparkasse"},
      {"SCHB", 0, "XAMOUNT", 1, "85"},             {"SCHB", 0, "XPAYER", 2, "Cascade Savings Bank"},
      {"SCHB", 0, "XAMOUNT", 2, "312"},            {"SCHB", 0, "XPAYER", 3, ""},
      {"SCHB", 0, "YPAYER", 1, "Big Fund"},        {"SCHB", 0, "YAMOUNT", 1, "640"},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(std::string(f.form) + " " + f.key);
    EXPECT_EQ(Text(Find(f.form, f.copy), f.key, f.row), f.value);
  }
  EXPECT_EQ(Details(Find("SCHA", 0), "L1"), nullptr) << "one sum, not two detail lines";
  EXPECT_EQ(Find("W2", 3), nullptr);
}

// A business book with every Schedule C code of GnuCash's table, as its
// export writes it: the expenses come negative and land positive, the two
// accounts of other business expenses (GnuCash's lines 1 and 2 of one copy)
// add up on the one Schedule C.
TEST_F(TxfImportTest, GnuCashsOwnExportOfABusinessBookMakesOneScheduleC) {
  zcvTxfImport import(set, kGnuCashFixtures + "business.txf");
  ASSERT_EQ(import.Import(), 0);
  Drain();
  ztfForm* schc = Find("SCHC", 1);
  EXPECT_EQ(Text(schc, "L1"), "48250");
  EXPECT_EQ(Text(schc, "L8"), "800");
  EXPECT_EQ(Text(schc, "L25"), "600");
  EXPECT_EQ(Text(schc, "L27"), "576");  // 450.00 + 125.50
  EXPECT_EQ(Details(schc, "L27"), nullptr);
  EXPECT_EQ(Find("SCHC", 2), nullptr);
  for (const auto& error : import.GetErrors()) EXPECT_NE(error->GetStatus(), zie::kTxfStrayLine);
}

// Every code the library links, as GnuCash's TXF table has it (its kind
// of account, so the sign its export writes: income positive, expenses and
// withholdings negative) against the field the 1998 form gives its line:
// each lands there as a positive figure.
TEST_F(TxfImportTest, EachLinkedCodeLandsOnItsLinePositiveAsGnuCashWritesIt) {
  const struct {
    std::uint16_t code;
    bool expense;  // GnuCash's kind of account for the code
    const char* form;
    std::uint16_t copy;
    const char* field;
    std::uint16_t row;
  } codes[] = {
      {261, false, "F1040", 0, "L11", 0},   {264, true, "F1040", 0, "L31A", 0},   {521, true, "F1040", 0, "L58", 0},
      {265, true, "F1099INT", 1, "BOX2", 0}, {273, true, "SCHA", 0, "L1", 0},     {484, true, "SCHA", 0, "L1", 0},
      {275, true, "SCHA", 0, "L5", 0},      {522, true, "SCHA", 0, "L5", 0},      {276, true, "SCHA", 0, "L6", 0},
      {283, true, "SCHA", 0, "L10", 0},     {280, true, "SCHA", 0, "L15", 0},     {287, false, "SCHB", 0, "XAMOUNT", 1},
      {286, false, "SCHB", 0, "YAMOUNT", 1}, {293, false, "SCHC", 1, "L1", 0},    {304, true, "SCHC", 1, "L8", 0},
      {318, true, "SCHC", 1, "L25", 0},     {302, true, "SCHC", 1, "L27", 0},     {460, false, "W2", 1, "BOX1", 0},
      {461, true, "W2", 1, "BOX2", 0},      {462, true, "W2", 1, "BOX4", 0},      {480, true, "W2", 1, "BOX6", 0},
  };
  for (const auto& c : codes) {
    SCOPED_TRACE(c.code);
    // Format 6 codes (the estimated payments) carry their date.
    const bool dated = c.code == 521 || c.code == 522;
    const std::string text = std::string(kTxfHeader) + "TD\nN" + std::to_string(c.code) + "\nC1\nL1\n" +
                             (dated ? "D04/15/1998\n" : "") + (c.expense ? "$-1234.40\n" : "$1234.40\n") +
                             "X01/01/1998 Account of the code             Income x\n^\n";
    zcvTxfImport import(set, "");
    ASSERT_EQ(import.ImportBytes(TxfBytes(text)), 0);
    Drain();
    for (std::size_t i = 0; i < import.GetErrors().size(); ++i) ADD_FAILURE() << import.DescribeError(i);
    EXPECT_EQ(Text(Find(c.form, c.copy), c.field, c.row), "1234");
    ASSERT_EQ(Remove(), 0);
  }
}

// Two codes of one line (medicine and doctors' bills on Schedule A line 1;
// state income tax and state estimated tax on line 5) add up to the cent
// and the line rounds their sum once, from a TXF file and a finance book.
TEST_F(TxfImportTest, TwoCodesOfOneLineAreRoundedOnce) {
  for (const bool book : {false, true}) {
    SCOPED_TRACE(book ? "book" : "TXF");
    if (book) {
      zimItemTree tree(0);
      zbsStatus st = 0;
      EXPECT_TRUE(tree.AddItem(&st, Linked("Pharmacy", 273, 15870)));
      EXPECT_TRUE(tree.AddItem(&st, Linked("Dr. Hale", 484, 172153)));
      EXPECT_TRUE(tree.AddItem(&st, Linked("State tax", 275, 30049)));
      zimSornellImport pass(set, zimSornellImport::kPersonal);
      ASSERT_EQ(pass.Import(tree, nullptr, true), 0);
      for (const auto& error : pass.GetErrors()) ADD_FAILURE() << error->GetStatus() << " " << error->GetItem();
    } else {
      zcvTxfImport import(set, "");
      ASSERT_EQ(import.ImportBytes(TxfBytes(std::string(kTxfHeader) +
                                            "TD\nN273\nC1\nL1\n$-158.70\n^\nTD\nN484\nC1\nL1\n$-1721.53\n^\n"
                                            "TD\nN275\nC1\nL1\n$-300.49\n^\n"
                                            "TD\nN522\nC1\nL1\nD04/15/1998\n$-0.49\nPMN\n^\n")),
                0);
      for (std::size_t i = 0; i < import.GetErrors().size(); ++i) ADD_FAILURE() << import.DescribeError(i);
    }
    Drain();
    ztfForm* scha = Find("SCHA", 0);
    EXPECT_EQ(Text(scha, "L1"), "1880");
    EXPECT_EQ(Details(scha, "L1"), nullptr);
    EXPECT_EQ(Text(scha, "L5"), book ? "300" : "301");  // 300.49, and with 0.49 more 300.98
    ASSERT_EQ(Remove(), 0);
    EXPECT_EQ(Find("SCHA", 0), nullptr) << "the removal takes the schedule the import made";
  }
}

// What a record cannot bring in as it is, it lists: amounts of three and
// more decimals add up exactly (and one of more than six is refused), a
// second amount for a line of one would become the payer, a second
// employer's name under one copy number is not the copy's.
TEST_F(TxfImportTest, WhatARecordCannotBringInAsItIsIsListed) {
  const std::string text = std::string(kTxfHeader) +
                           "TD\nN287\nC1\nL1\nPFirst Bank\n$10.499\n^\n"
                           "TD\nN287\nC1\nL1\nPFirst Bank\n$0.01\n^\n"
                           "TD\nN287\nC1\nL2\nPSecond Bank\n$100.00\n$200.00\n^\n"
                           "TD\nN287\nC1\nL3\nPThird Bank\n$1.0000001\n^\n"
                           "TD\nN460\nC1\nL1\nPAcme Tools Inc\n$1000.00\n^\n"
                           "TD\nN460\nC1\nL1\nPBolt Works\n$500.00\n^\n";
  zcvTxfImport import(set, "");
  ASSERT_EQ(import.ImportBytes(TxfBytes(text)), 0);
  Drain();
  ztfForm* schb = Find("SCHB", 0);
  EXPECT_EQ(Text(schb, "XPAYER", 1), "First Bank");
  EXPECT_EQ(Text(schb, "XAMOUNT", 1), "11");  // 10.509
  EXPECT_EQ(Text(schb, "XPAYER", 2), "");
  EXPECT_EQ(Text(Find("W2", 1), "EMPLOYER"), "Acme Tools Inc");
  EXPECT_EQ(Text(Find("W2", 1), "BOX1"), "1500");
  std::vector<std::string> listed;
  for (const auto& error : import.GetErrors())
    listed.push_back(std::to_string(error->GetStatus()) + " " + error->GetRecordText());
  const std::vector<std::string> expected = {"10358 Third Bank", "10351 Second Bank", "10357 Bolt Works"};
  EXPECT_EQ(listed, expected);
  for (std::size_t i = 0; i < import.GetErrors().size(); ++i)
    EXPECT_EQ(import.DescribeError(i).find("(not named)"), std::string::npos) << import.DescribeError(i);
}

TEST(SornellAmounts, CentsBecomeDollarTextsAndSumsAndSigns) {
  struct Cents {
    double cents;
    const char* text;
  };
  for (const Cents& c : {Cents{12345, "123.45"}, Cents{-5, "-0.05"}, Cents{100, "1.00"}, Cents{-12345, "-123.45"},
                         Cents{7, "0.07"}, Cents{0, "0.00"}}) {
    std::string text;
    EXPECT_EQ(zimSornellImport::FormatCents(c.cents, &text), 0);
    EXPECT_EQ(text, c.text) << c.cents;
  }
  std::string text = "kept";
  EXPECT_EQ(zimSornellImport::FormatCents(std::nan(""), &text), zie::kNoDetailRow);
  EXPECT_EQ(zimSornellImport::FormatCents(1e16, &text), zie::kNoDetailRow);
  EXPECT_EQ(text, "kept");
  struct Sum {
    const char* text;
    double cents;
    const char* sum;
  };
  for (const Sum& c : {Sum{"12.5", 100, "13.50"}, Sum{"12", 5, "12.05"}, Sum{"12.", 5, "12.05"},
                       Sum{"-3.00", 500, "2.00"}, Sum{"1,000.10", 90, "1001.00"}}) {
    std::string sum;
    EXPECT_EQ(zimSornellImport::AddCents(c.text, c.cents, &sum), 0);
    EXPECT_EQ(sum, c.sum) << c.text;
  }
  std::string sum;
  EXPECT_EQ(zimSornellImport::AddCents("1234567890123456789", 1, &sum), zie::kNoDetailRow);

  // The sign rule of byte 12, or of byte 15 for a business import into an
  // individual return.
  std::uint8_t bytes[16] = {0};
  bytes[12] = '+';
  bytes[15] = 'R';
  zfdImportItemRecord record;
  record.Bind(bytes, bytes + sizeof bytes);
  zimSornellImport usual(nullptr, zimSornellImport::kBusiness, false);
  zimSornellImport alternate(nullptr, zimSornellImport::kBusiness, true);
  struct Sign {
    zimSornellImport* pass;
    const char* in;
    const char* out;
  };
  for (const Sign& c : {Sign{&usual, "-5.00", "5.00"}, Sign{&usual, "5.00", "5.00"}, Sign{&alternate, "-5.00", "5.00"},
                        Sign{&alternate, "5.00", "-5.00"}}) {
    std::string value = c.in;
    c.pass->AdjustSign(record, &value);
    EXPECT_EQ(value, c.out) << c.in;
  }
}

TEST_F(TxfImportTest, TheFinanceProgramsItemsLandAndAReimportGivesTheSameReturn) {
  ASSERT_EQ(zimLinkTarget(f1040).SetFieldText(zbsId8("L58"), 0, 0, "500"), 0);
  Drain();
  const std::vector<std::string> before = Forms();
  zimItemTree tree(0);
  zbsStatus st = 0;
  for (const zimImportItem& item :
       {Linked("Acme Tools Inc", 460, 5200000), Linked("Acme Tools Inc", 461, 610000),
        Linked("River Clinic", 460, 1850000, "2"), Linked("First Savings Bank", 287, 31200),
        Linked("Credit Union", 287, 8500), Linked("Estimated tax", 521, 120000, "1", 0x620401),
        Linked("Estimated tax", 521, 120000, "1", 0x620601)})
    EXPECT_TRUE(tree.AddItem(&st, item));
  zimImportItem unlinked = Linked("Gifts", 0, 1000);
  unlinked.linked = false;
  EXPECT_TRUE(tree.AddItem(&st, unlinked));
  ASSERT_EQ(st, 0);

  auto check = [&] {
    EXPECT_EQ(Text(Find("W2", 1), "BOX1"), "52000");
    EXPECT_EQ(Text(Find("W2", 1), "BOX2"), "6100");
    EXPECT_EQ(Text(Find("W2", 1), "EMPLOYER"), "Acme Tools Inc");
    EXPECT_EQ(Text(Find("W2", 2), "BOX1"), "18500");
    EXPECT_EQ(Find("W2", 3), nullptr);
    std::uint16_t flags = 0;
    ztfForm* schb = Find("SCHB", 0);
    EXPECT_EQ(Text(schb, "XPAYER", 1), "Credit Union");
    EXPECT_EQ(Text(schb, "XAMOUNT", 2, &flags), "312");
    EXPECT_EQ(flags & 0x80, 0x80);
    EXPECT_EQ(Text(schb, "XAMOUNT", 3), "");
    ztfForm* payments = Details(f1040, "L58");
    ASSERT_NE(payments, nullptr);
    EXPECT_EQ(Text(payments, "AMOUNT", 1), "500");
    EXPECT_EQ(Text(f1040, "L58"), "2900");
  };
  {
    zimSornellImport pass(set, zimSornellImport::kPersonal);
    ASSERT_EQ(pass.Import(tree, nullptr, true), 0);
    for (const auto& error : pass.GetErrors()) ADD_FAILURE() << error->GetStatus() << " " << error->GetItem();
    Drain();
    check();
  }
  {
    zimSornellImport again(set, zimSornellImport::kPersonal);
    ASSERT_EQ(again.Import(tree, nullptr, true), 0);
    Drain();
    check();
  }
  zimImportRemovalPass removal(set, zimImportRemovalPass::kFinanceSources);
  ASSERT_EQ(removal.RemoveItems(), 0);
  Drain();
  ASSERT_EQ(removal.RemoveForms(), 0);
  Drain();
  // The typed value stays where the import moved it: the first line of
  // line 58's supporting details.
  std::vector<std::string> kept = before;
  kept.push_back("ITEMI#0");
  EXPECT_EQ(Forms(), kept);
  EXPECT_EQ(Text(f1040, "L58"), "500");

  zimItemTree none(0);
  zimSornellImport nothing(set, zimSornellImport::kPersonal);
  EXPECT_EQ(nothing.Import(none, nullptr, true), zie::kNothingLinked);
}

}  // namespace
