// A TXF file of a household imported into a return of the default form
// library: each record lands in the field its reference number names, the
// estimated payments become line 58's supporting details, and the removal
// of imported data gives the return back the forms and values it had.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "import/engine/zcvTxfImport.h"
#include "import/engine/zimImportRemovalPass.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/support/library_return.h"
#include "tests/support/product_texts.h"

namespace {

const std::string kFixture = std::string(CALVARIN_TEST_DATA) + "/import/txf/household.txf";

class TxfImportTest : public LibraryReturnTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_NO_FATAL_FAILURE(OpenReturn(CALVARIN_DEFAULT_LIBRARY, "txf"));
    zbsStatus st = 0;
    queue = std::make_unique<zCalcQueue>(&st, engine.get());
    ASSERT_EQ(st, 0);
    ASSERT_EQ(queue->Listen(engine.get()), 0);
    f1040 = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("F1040"), 0, 0));
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    queue.reset();
    LibraryReturnTest::TearDown();
  }
  void Drain() {
    for (int n = 0; queue->CountPending(nullptr) != 0 && n < 100000; ++n) {
      ztfFormBase* done = nullptr;
      (void)queue->Calculate(&done, 0, 0);  // a failing formula shows in the values checked
    }
  }
  ztfForm* Find(const char* name, std::uint16_t copy) { return ztfForm::AsForm(set->FindForm(zbsId8(name), copy)); }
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
  // The names of the forms of the return with their copy numbers.
  std::vector<std::string> Forms() {
    std::vector<std::string> names;
    for (std::uint16_t i = 0; i < set->GetFormCount(); ++i) {
      ztfFormSetMember* member = set->GetFormAt(i);
      char key[9];
      names.push_back(std::string(member->GetNameKey().GetText(key)) + "#" + std::to_string(member->GetCopyNumber()));
    }
    return names;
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
  std::unique_ptr<zCalcQueue> queue;
  ztfForm* f1040 = nullptr;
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
  EXPECT_EQ(Text(schc, "L25"), "450");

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

}  // namespace
