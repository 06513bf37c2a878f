// The error records saved with a return: the binary form of each form set's
// own records and the text form of all records, their hand-worked bytes,
// records whose form is gone, and malformed text.
#include "formviews/zfePersistentErrorList.h"

#include <gtest/gtest.h>

#include <string>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztpEntryTable.h"
#include "tests/formviews/document_fixture.h"
#include "tests/support/memstream.h"

namespace {

ztfForm* Make(ztfFormSetBase* set, const char* name) {
  zbsStatus status = 0;
  ztfForm* form = ztfForm::AsForm(static_cast<ztfFormSet*>(set)->CreateFormCopy(&status, zbsId8(name), 0, 0));
  EXPECT_EQ(status, 0) << name;
  return form;
}

std::uint16_t Field(ztfForm* form, const char* name) {
  zbsStatus status = 0;
  EXPECT_EQ(form->LockDefinition(), 0);
  const std::uint16_t number = form->FindFieldNumber(zbsId8(name), &status);
  EXPECT_EQ(form->UnlockDefinition(), 0);
  EXPECT_NE(number, 0) << name;
  return number;
}

// A value, so that the field has an entry to carry the mark.
void Fill(ztfFormSetMember* form, std::uint16_t field, const char* text) {
  ASSERT_EQ(form->StoreValue(field, text), 0);
}

bool Marked(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  zbsStatus status = 0;
  const ztfField* entry = form->GetField(&status, field, row, false);
  return entry != nullptr && (entry->GetValue().GetFlags() & zfd::kFlagError) != 0;
}

class ErrorListTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    zfePersistentErrorList::SetFallbackTable(&table);
  }
  void TearDown() override {
    zfePersistentErrorList::SetFallbackTable(nullptr);
    DocumentTest::TearDown();
  }
  zbsEntryTable table;
};

// A return of two form sets keeps each set's records in that set's list and
// puts them back, bound to the forms read and with their fields marked.
TEST_F(ErrorListTest, EachFormSetKeepsItsOwnRecordsThroughSaveAndOpen) {
  const std::string path = root / "errors.tax";
  {
    auto document = NewDocument();
    ztfForm* main = Make(document->GetFormSet(), "MAIN");
    zbsStatus status = 0;
    ztfFormSetBase* state = document->GetOrLoadFormSet(&status, "ST");
    ASSERT_NE(state, nullptr);
    ztfForm* smain = Make(state, "SMAIN");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(smain, nullptr);
    Fill(main, Field(main, "AMT"), "12");
    Fill(main, Field(main, "FIRST"), "Ann");
    Fill(smain, Field(smain, "Y"), "3");
    ASSERT_EQ(table.AddEntry(5, main, Field(main, "AMT"), 0, 27), 0);
    ASSERT_EQ(table.AddEntry(6, smain, Field(smain, "Y"), 0, 0, "Check the state amount"), 0);
    ASSERT_EQ(table.AddEntry(7, main, Field(main, "FIRST"), 0, 0, "A text with\ttab: and colon"), 0);
    ASSERT_EQ(Save(document.get(), path), 0);
  }
  // The forms of the saved records are gone with their document.
  zbsEntryTable table;
  zfePersistentErrorList::SetFallbackTable(&table);
  zbsStatus status = 0;
  auto reopened = Open(path, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(reopened->OnOpened(false, false), 0);
  ztfFormSetBase* state = reopened->GetOrLoadFormSet(&status, "ST");
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(table.GetAllRecords().size(), 3u);
  ztfForm* main = ztfForm::AsForm(static_cast<ztfFormSet*>(reopened->GetFormSet())->FindFormByName(zbsId8("MAIN")));
  ztfForm* smain = ztfForm::AsForm(static_cast<ztfFormSet*>(state)->FindFormByName(zbsId8("SMAIN")));
  ASSERT_NE(main, nullptr);
  ASSERT_NE(smain, nullptr);
  int onMain = 0, onState = 0;
  for (const auto& record : table.GetAllRecords()) {
    if (record->form == main) ++onMain;
    if (record->form == smain) {
      ++onState;
      EXPECT_EQ(record->text, "Check the state amount");
      EXPECT_EQ(record->formNumber, smain->GetDefinition()->GetNumber9());
    }
  }
  EXPECT_EQ(onMain, 2);
  EXPECT_EQ(onState, 1);
  EXPECT_TRUE(Marked(main, Field(main, "AMT"), 0));
  EXPECT_TRUE(Marked(main, Field(main, "FIRST"), 0));
  EXPECT_TRUE(Marked(smain, Field(smain, "Y"), 0));
}

// The binary form, worked by hand, and the text form with all records of
// the table whatever their form set; a record whose form is gone is dropped.
TEST_F(ErrorListTest, BinaryAndTextFormsByHand) {
  auto document = NewDocument();
  ztfForm* main = Make(document->GetFormSet(), "MAIN");
  zbsStatus status = 0;
  ztfFormSetBase* state = document->GetOrLoadFormSet(&status, "ST");
  ztfForm* smain = Make(state, "SMAIN");
  const std::uint16_t amt = Field(main, "AMT"), y = Field(smain, "Y");
  const auto a = static_cast<std::uint8_t>(amt);
  const std::int32_t number = main->GetDefinition()->GetNumber9();
  const auto n = static_cast<std::uint8_t>(number);
  Fill(main, amt, "12");
  ASSERT_EQ(table.AddEntry(5, main, amt, 0, 27), 0);
  ASSERT_EQ(table.AddEntry(6, smain, y, 0, 0, "Hi"), 0);
  zfePersistentErrorList* list = zfeAttachErrorList(document->GetFormSet());
  ASSERT_NE(list, nullptr);
  const std::uint32_t key = main->GetSerial();
  ASSERT_LT(key, 256u);
  memstream::Out out;
  ASSERT_EQ(list->WriteBinary(&out), 0);
  const auto k = static_cast<std::uint8_t>(key);
  EXPECT_EQ(out.Data(), (memstream::Bytes{0, 1, 0, 5, 0, 0, 0, k, 0, a, 0, 0, 0, 27, 0, n, 0, 0}));

  textstream::Out text;
  ASSERT_EQ(list->WriteText(&text), 0);
  const std::string written(text.Data().begin(), text.Data().end());
  const std::string expected = "2\n5\n" + std::to_string(key) + "\n" + std::to_string(amt) + "\n0\n27 " +
                               std::to_string(number) + "\n6\n" + std::to_string(smain->GetSerial()) + "\n" +
                               std::to_string(y) + "\n0\n0 " +
                               std::to_string(smain->GetDefinition()->GetNumber9()) + "\nHi\n";
  EXPECT_EQ(written, expected);

  // Read back into an empty table: a record of a form the set lacks
  // (serial 999) is dropped; one without a form number takes the
  // definition's; a long text line is read whole.
  zbsEntryTable fresh;
  list->SetTable(&fresh);
  const std::string longText(3000, 'x');
  textstream::In in("3\n8\n" + std::to_string(key) + "\n" + std::to_string(amt) + "\n0\n0\n" + longText +
                    "\n9\n999\n1\n0\n27 1\n10\n" + std::to_string(key) + "\n1\n0\n27 4\n");
  ASSERT_EQ(list->ReadText(&in), 0);
  ASSERT_EQ(fresh.GetAllRecords().size(), 2u);
  EXPECT_EQ(fresh.GetAllRecords().front()->text, longText);
  EXPECT_EQ(fresh.GetAllRecords().front()->formNumber, number);
  EXPECT_EQ(fresh.GetAllRecords().back()->formNumber, 4);
  EXPECT_EQ(fresh.GetAllRecords().back()->form, main);

  // Binary read: a record of a form that is gone is dropped as well.
  zbsEntryTable binary;
  list->SetTable(&binary);
  memstream::In bin(memstream::Bytes{0, 2, 0, 5, 0, 0, 0, k, 0, a, 0, 0, 0, 0, 0, 0, 0, 2, 'O', 'K',  //
                                     0, 6, 0, 0, 3, 0xE7, 0, 1, 0, 0, 0, 27, 0, 1, 0, 0});
  zbsStreamReader reader(&status, &bin);
  std::uint16_t keep = 0;
  ASSERT_EQ(list->ReadBinary(&reader, &keep), 0);
  ASSERT_EQ(binary.GetAllRecords().size(), 1u);
  EXPECT_EQ(binary.GetAllRecords().front()->text, "OK");
  EXPECT_TRUE(Marked(main, amt, 0));
  list->SetTable(nullptr);
}

TEST_F(ErrorListTest, MalformedTextRecordsAreCorrupt) {
  auto document = NewDocument();
  ztfForm* main = Make(document->GetFormSet(), "MAIN");
  const std::string key = std::to_string(main->GetSerial());
  zfePersistentErrorList* list = zfeAttachErrorList(document->GetFormSet());
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"count not a number", "x\n"},
      {"count line too long", std::string(20, '1') + "\n"},
      {"record cut short", "1\n5\n" + key + "\n3\n"},
      {"field beyond 16 bits", "1\n5\n" + key + "\n70000\n0\n27 1\n"},
      {"kind and number not numbers", "1\n5\n" + key + "\n3\n0\n27 x\n"},
      {"own text missing", "1\n5\n" + key + "\n3\n0\n0 1\n"},
      {"text longer than a record keeps", "1\n5\n" + key + "\n3\n0\n0 1\n" + std::string(70000, 'y') + "\n"},
  };
  for (const Case& c : cases) {
    zbsEntryTable fresh;
    list->SetTable(&fresh);
    textstream::In in(c.text);
    EXPECT_EQ(list->ReadText(&in), zbs::kCorrupt) << c.what;
  }
  list->SetTable(nullptr);
  zfePersistentErrorList alone;
  textstream::In in("0\n");
  EXPECT_EQ(alone.ReadText(&in), zbs::kNullItem);  // no form set
}

}  // namespace
