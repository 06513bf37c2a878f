// Form records in a forms section and the form's lines in the text export:
// a form set written and read back into another return, damaged records, and
// the export's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "tests/support/form_fixture.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/base/ztfErrorCounter.h"
#include "returnmodel/io/ztfReturnFileHeader.h"

namespace {

using namespace formtest;

class FormRecordTest : public FormTest {
 protected:
  // The form set's type-0 record.
  memstream::Bytes Save() {
    memstream::Out out;
    const std::uint32_t sum = engine->GetFormLibrary()->GetFormFileSum();
    EXPECT_EQ(set->WriteBinary(&out, 1, sum, 0, 1, ztfRecordType::kOwn), 0);
    return out.Data();
  }
  // Reads a record into a form set of a fresh return; the status of the read.
  zbsStatus Load(const memstream::Bytes& bytes, ztfFormSet** loaded) {
    zbsStatus st = 0;
    other = new ztfTaxReturn(&st, engine.get());
    *loaded = new ztfFormSet(&st, other, "FED");
    EXPECT_EQ(st, 0);
    memstream::In in(bytes);
    zbsSwapStreamReader reader(&st, &in, 0);
    ztfReturnFileHeader header;
    SetLoadContext(&header, 0, 0);
    zbsId8 failed;
    st = (*loaded)->ReadBinary(&reader, ztfRecordType::kOwn, &failed);
    ClearLoadContext();
    return st;
  }
  static ztfForm* Find(ztfFormSet* fs, const char* key, std::uint16_t copy) {
    return ztfForm::AsForm(fs->FindForm(zbsId8(key), copy));
  }

  ztfTaxReturn* other = nullptr;
};

TEST_F(FormRecordTest, FormsWithValuesChildrenAndDetailsReadBackEqual) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->StoreValue(mainf::kName, "Pat Example"), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 1250), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kD2, 2, zfd::kTypeWhole, 31), 0);
  main->SetFlags(0x0100);
  ztfForm* details = Child(main, "DET", 0, mainf::kAmt, 0);
  ASSERT_NE(details, nullptr);
  ztfForm* copy1 = Make("COPY", 1);
  ztfForm* copy2 = Make("COPY", 2);
  ASSERT_EQ(copy2->StoreValue(kCopyName, "Second"), 0);
  ztfForm* kid = Child(copy2, "KID", 0);
  ASSERT_EQ(StoreNumber(kid, kKidAmount, 0, zfd::kTypeWhole, 77), 0);
  ASSERT_NE(copy1, nullptr);

  ztfFormSet* loaded = nullptr;
  ASSERT_EQ(Load(Save(), &loaded), 0);

  ztfForm* main2 = Find(loaded, "MAIN", 0);
  ASSERT_NE(main2, nullptr);
  EXPECT_EQ(main2->GetSerial(), main->GetSerial());
  EXPECT_EQ(main2->GetFlags(), 0x0100);
  EXPECT_EQ(Text(main2, mainf::kName), "Pat Example");
  EXPECT_EQ(Payload(main2, mainf::kAmt), 1250u);
  EXPECT_EQ(Payload(main2, mainf::kD2, 2), 31u);
  ASSERT_EQ(main2->GetChildCount(), 1);
  ztfForm* details2 = ztfForm::AsForm(main2->GetChildAt(0));
  EXPECT_EQ(details2->GetNameKey(), zbsId8("DET"));
  EXPECT_EQ(details2->GetParentField(), mainf::kAmt);
  EXPECT_EQ(details2->GetSerial(), details->GetSerial());

  ztfForm* copy2b = Find(loaded, "COPY", 2);
  ASSERT_NE(copy2b, nullptr);
  EXPECT_NE(Find(loaded, "COPY", 1), nullptr);
  EXPECT_EQ(Text(copy2b, kCopyName), "Second");
  ASSERT_EQ(copy2b->GetChildCount(), 1);
  EXPECT_EQ(Payload(ztfForm::AsForm(copy2b->GetChildAt(0)), kKidAmount), 77u);
  // New forms of the loaded set are numbered after the stored ones.
  EXPECT_GT(loaded->NextSerial(), kid->GetSerial());
  delete other;
}

TEST_F(FormRecordTest, DamagedRecordsGiveStatuses) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(main->StoreValue(mainf::kName, "Pat"), 0);
  Child(main, "DET", 0, mainf::kAmt, 0);
  const memstream::Bytes good = Save();

  // Cut at every length: never a crash, never success with a short file.
  // The form set's own (empty) object section is the last 9 bytes.
  for (std::size_t cut = 0; cut + 9 < good.size(); cut += 5) {
    ztfFormSet* loaded = nullptr;
    memstream::Bytes shortened(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_NE(Load(shortened, &loaded), 0) << "cut at " << cut;
    delete other;
  }

  // A wrong head tag on the first form: 512, and the form is not kept. The
  // head is found by its tag and the form's name (the record's library sum
  // before it may hold the tag's value too).
  memstream::Bytes bad = good;
  const std::uint8_t head[] = {196, 0, 4, 'M', 'A', 'I', 'N'};
  auto found = std::search(bad.begin(), bad.end(), std::begin(head), std::end(head));
  ASSERT_NE(found, bad.end());
  *found = 197;
  ztfFormSet* loaded = nullptr;
  EXPECT_EQ(Load(bad, &loaded), ztf::kBadSignature);
  EXPECT_EQ(loaded->GetFormCount(), 0);
  delete other;
}

TEST_F(FormRecordTest, TextLinesOfAFormAndItsChildren) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 40), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kD2, 2, zfd::kTypeWhole, 9), 0);
  ztfForm* details = Child(main, "DET", 0, mainf::kAmt, 0);
  ztfForm* shared = Make("SHR", 0);  // a form of the shared part

  TextOut out;
  ASSERT_EQ(main->WriteText(&out, 0), 0);
  const std::string text = out.Text();
  const std::string head = "**\nMAIN-" + std::to_string(main->GetSerial()) + "\n*\n";
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  EXPECT_NE(text.find("AMT/2:12"), std::string::npos) << text;
  EXPECT_NE(text.find("D2/12-"), std::string::npos) << text;
  EXPECT_NE(text.find("/2:12"), std::string::npos) << text;
  // The details form follows with the field it hangs on.
  const std::string child = "**\nDET-" + std::to_string(details->GetSerial()) + "\nMAIN-" +
                            std::to_string(main->GetSerial()) + ":AMT-0\n*\n";
  EXPECT_NE(text.find(child), std::string::npos) << text;
  EXPECT_EQ(main->GetExported(), 1);
  EXPECT_EQ(details->GetExported(), 1);

  // A form of another record type writes nothing.
  TextOut none;
  ASSERT_EQ(shared->WriteText(&none, 0), 0);
  EXPECT_EQ(none.Text(), "");
  EXPECT_EQ(shared->GetExported(), 0);
}

}  // namespace

namespace {

using namespace formtest;

class FormSetTextTest : public FormTest {};

// Counts the errors of the form set made current.
class Counter : public ztfErrorCounter {
 public:
  std::uint16_t GetErrorCount() override { return current == wanted ? 4 : 0; }
  zbsStatus RemoveFieldRecords(ztfFormBase*, std::uint16_t, std::uint16_t) override { return 0; }
  zbsStatus CheckField(ztfFormBase*, std::uint16_t, std::uint16_t, ztfField*, std::uint16_t) override { return 0; }
  ztfFormSetBase* SetCurrentFormSet(ztfFormSetBase* formSet) override {
    ztfFormSetBase* previous = current;
    current = formSet;
    return previous;
  }
  ztfFormSetBase* current = nullptr;
  ztfFormSetBase* wanted = nullptr;
};

const char* const kHeader =
    "Calvarin\nFormat=WIN\nVersion=13\nEngineVersStr=6.00.1\nFormset=FED\nCents=Yes\nShowCommas=Yes\n"
    "ShowCollapsibleWorkSheets=Yes\nDataVersion=";

TEST_F(FormSetTextTest, EmptyFormSetWritesHeaderAndCounts) {
  TextOut out;
  ASSERT_EQ(set->WriteTextExport(&out, 1, 1, 0), 0);
  const std::string expected = std::string(kHeader) + std::to_string(set->GetCounter(0)) +
                               "\nFormFileSum=0\nWrittenBy=2\nErrors=0\n**\n**\n[FORMSET OBJECT COUNT]\n0\n**\n**\n";
  EXPECT_EQ(out.Text(), expected);
  EXPECT_EQ(set->IsModified(), 0);

  TextOut shared;
  ASSERT_EQ(set->WriteTextHeader(&shared, 0, 0, ztfRecordType::kShared), 0);
  EXPECT_NE(shared.Text().find("\nFormset=SHAREDFORALL\n"), std::string::npos);
  EXPECT_NE(shared.Text().find("\nWrittenBy=1\n"), std::string::npos);
}

TEST_F(FormSetTextTest, FormsAndTheirObjectCountsFollowTheHeader) {
  Counter counter;
  counter.wanted = set;
  engine->SetErrorCounter(&counter);
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 40), 0);
  ztfForm* details = Child(main, "DET", 0, mainf::kAmt, 0);
  Make("SHR", 0);  // the shared part: no lines in the form set's own block

  TextOut out;
  ASSERT_EQ(set->WriteTextExport(&out, 0, 0, 0), 0);
  engine->SetErrorCounter(nullptr);
  const std::string text = out.Text();
  EXPECT_NE(text.find("\nErrors=4\n"), std::string::npos) << text;
  EXPECT_EQ(counter.current, nullptr);  // the previous form set is current again
  // The details form is written once, after its parent.
  const std::string detHead = "**\nDET-" + std::to_string(details->GetSerial()) + "\n";
  EXPECT_EQ(text.find(detHead), text.rfind(detHead));
  EXPECT_EQ(text.find("SHR-"), std::string::npos);
  const std::string counts = "[FORM OBJECT COUNT]\n0\n**\n[FORM VALUE OBJECT COUNT]\n0\n**\n";
  // In the form set's order (by name key); SHR wrote nothing and has no counts.
  const std::string tail = "[FORMSET OBJECT COUNT]\n0\n**\n" + std::to_string(details->GetSerial()) + "\n" +
                           counts + std::to_string(main->GetSerial()) + "\n" + counts + "**\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

}  // namespace
