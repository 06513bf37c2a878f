// A TXF file of a household imported into a return of the default form
// library: each record lands in the field its reference number names, the
// estimated payments become line 58's supporting details, and the removal
// of imported data gives the return back the forms and values it had. The
// finance programs' items (an item tree) go the same way through their
// import pass, and importing them again gives the same return.
#include <gtest/gtest.h>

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
#include "import/engine/zcvTxfImport.h"
#include "import/engine/status.h"
#include "import/engine/zimImportRemovalPass.h"
#include "import/engine/zimItemTree.h"
#include "import/engine/zimSornellImport.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/support/calculated_return.h"
#include "tests/support/product_texts.h"

namespace {

const std::string kFixture = std::string(CALVARIN_TEST_DATA) + "/import/txf/household.txf";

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
  // The four payments are line 58's supporting details.
  ztfForm* payments = Details(f1040, "L58");
  ASSERT_NE(payments, nullptr);
  for (std::uint16_t row = 1; row <= 4; ++row) EXPECT_EQ(Text(payments, "AMOUNT", row), "1200") << row;
  EXPECT_EQ(Text(payments, "AMOUNT", 5), "");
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

  ASSERT_EQ(Remove(), 0);
  EXPECT_EQ(Forms(), before);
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
  EXPECT_EQ(Text(payments, "AMOUNT", 5), "1200");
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
  ASSERT_EQ(import.ImportBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                             text.size())),
            0);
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
  ASSERT_EQ(import.ImportBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                             text.size())),
            0);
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
  EXPECT_EQ(import.ImportBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                             text.size())),
            zbs::kCorrupt);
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
    const std::string text = std::string("V042\nAFinance Program 1.0\nD01/20/1999\n^\n") +
                             "TD\nN460\nC1\nL1\nPAcme Tools Inc\n$" + c.amount + "\n^\n" +
                             "TD\nN461\nC1\nL1\nPAcme Tools Inc\n$6100.00\n^\n";
    zcvTxfImport import(set, "");
    ASSERT_EQ(import.ImportBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                               text.size())),
              0);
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
