// The filing status a return keeps: the functions over the return, the
// staleness rule on the program clock, acknowledgement files stored into
// it, and its stored form, saved with the return and read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "efile/filing/status.h"
#include "efile/filing/zcmEFileCmd.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/formats/zefRequest.h"
#include "efile/formats/zefStatusEntry.h"
#include "foundation/clock.h"
#include "foundation/zbsFileStream.h"
#include "printing/jobs/zflPrintCheckJob.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "tests/support/default_return.h"
#include "tests/support/efile_reply_store.h"
#include "tests/support/tempdir.h"
#include "tools/efileserver/efsRequestReader.h"

namespace {

// One default return for the suite; each test starts without a status object.
class EntityStatus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new testsupport::TempDir;
    s_return = new testsupport::DefaultReturn(DEFAULT_LIBRARY, std::filesystem::path(s_dir->path()) / "lib");
  }
  static void TearDownTestSuite() {
    delete s_return;
    delete s_dir;
  }
  void SetUp() override {
    ASSERT_TRUE(s_return->Ok()) << s_return->GetFailure();
    ret = s_return->ret;
    delete FindEFileStatus(ret);
  }
  void TearDown() override { delete FindEFileStatus(ret); }

  static std::unique_ptr<zefReply> Reply(std::int32_t kind, const char* formSet, const char* csm = "") {
    auto reply = std::make_unique<zefReply>();
    reply->kind = kind;
    reply->formSetName = formSet;
    reply->csmText = csm;
    return reply;
  }

  static testsupport::TempDir* s_dir;
  static testsupport::DefaultReturn* s_return;
  ztfTaxReturn* ret = nullptr;
  // 16 December 2026, 22:05 local time.
  zbsClockOverride clock{zbsMakeClockReading(2026, 12, 16, 22, 5, 0)};
};
testsupport::TempDir* EntityStatus::s_dir = nullptr;
testsupport::DefaultReturn* EntityStatus::s_return = nullptr;

TEST_F(EntityStatus, ReadingWithoutAStatusObjectAnswersNoFilingStatus) {
  zbsStatus status = 0;
  EXPECT_EQ(FindEFileReply(&status, ret, "FED"), 0u);
  EXPECT_EQ(status, zef::kNoFilingStatus);
  status = 0;
  EXPECT_FALSE(IsEFileStatusStale(&status, ret));
  EXPECT_EQ(status, zef::kNoFilingStatus);
  zefReplyList list;
  EXPECT_EQ(GetEFileCsmReplies(ret, &list), zef::kNoFilingStatus);
  EXPECT_EQ(GetEFileOtherReplies(ret, &list), zef::kNoFilingStatus);
  EXPECT_EQ(GetEFileKeptReplies(ret, &list), zef::kNoFilingStatus);
  EXPECT_EQ(ArchiveEFileReplies(ret), zef::kNoFilingStatus);
  std::string text = "x";
  GetEFileSubmissionTimeText(&text, &status, ret);
  EXPECT_EQ(status, zef::kNoFilingStatus);
  EXPECT_EQ(text, "");
  EXPECT_EQ(FindEFileStatus(ret), nullptr);
}

TEST_F(EntityStatus, RepliesAreStoredNewestFirstAndHandedOutAsCopies) {
  ASSERT_EQ(AddEFileReply(ret, Reply(zefKind::kSubmitTax, "FED")), 0);
  ASSERT_EQ(AddEFileReply(ret, Reply(zefKind::kStatus, "FED")), 0);
  const zefEntityStatus* entity = FindEFileStatus(ret);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetTimeStamp(), zefNow());
  EXPECT_EQ(entity->GetRecords().size(), 1u);  // one record for the form set
  zbsStatus status = 0;
  EXPECT_EQ(FindEFileReply(&status, ret, "FED"), 0u);
  EXPECT_EQ(status, 0);
  FindEFileReply(&status, ret, "STATE");
  EXPECT_EQ(status, zef::kNoFilingEntry);

  zefReplyList others;
  ASSERT_EQ(GetEFileOtherReplies(ret, &others), 0);
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others[0]->kind, zefKind::kStatus);
  EXPECT_EQ(others[1]->kind, zefKind::kSubmitTax);
  EXPECT_NE(others[0].get(), entity->GetReplies()[0].get());
  EXPECT_EQ(entity->GetReplies().size(), 2u);
  zefReplyList csm;
  EXPECT_EQ(GetEFileCsmReplies(ret, &csm), zef::kNoFilingEntry);

  // Archived, the replies move to the kept ones.
  ASSERT_EQ(AddEFileReply(ret, Reply(zefKind::kCsm, "FED", "hello")), 0);
  EXPECT_FALSE(HasKeptCsmReply(&status, ret));
  EXPECT_EQ(status, zef::kNoKeptReplies);
  ASSERT_EQ(ArchiveEFileReplies(ret), 0);
  EXPECT_TRUE(entity->GetReplies().empty());
  EXPECT_TRUE(HasKeptCsmReply(&status, ret));
  EXPECT_EQ(entity->GetKept().size(), 3u);
}

TEST_F(EntityStatus, FormSetStatesDcnsAndDates) {
  ASSERT_EQ(SetEFileFormSetState(ret, "FED", zcmEFile::kStatePending), 0);
  zefEntityStatus* entity = FindEFileStatus(ret);
  ASSERT_NE(entity, nullptr);
  zbsStatus status = 0;
  EXPECT_EQ(FindEFileReply(&status, ret, "FED"), zcmEFile::kStatePending);
  ASSERT_EQ(entity->SetFormSetDcn("FED", "00123456789012"), 0);
  EXPECT_EQ(entity->SetFormSetDcn("CA", "1"), zef::kNoFilingEntry);
  std::string dcn;
  ASSERT_EQ(entity->GetFormSetDcn("FED", &dcn), 0);
  EXPECT_EQ(dcn, "00123456789012");
  // A text too long for its stored count is refused, and the one kept stays.
  EXPECT_EQ(entity->SetFormSetDcn("FED", std::string(zefStatusEntry::kMaxText + 1, '7')), zbs::kRange);
  ASSERT_EQ(entity->GetFormSetDcn("FED", &dcn), 0);
  EXPECT_EQ(dcn, "00123456789012");
  EXPECT_TRUE(entity->HasFormSet(""));
  EXPECT_FALSE(entity->HasFormSet("CA"));
}

TEST_F(EntityStatus, StalenessAndTheTimeTextFollowTheProgramClock) {
  zefEntityStatus* entity = nullptr;
  ASSERT_EQ(GetOrCreateEFileStatus(ret, &entity), 0);
  std::string text = "x";
  ASSERT_EQ(entity->GetTimeStampText(&text), 0);
  EXPECT_EQ(text, "");  // never stored
  const std::time_t now = zefNow();
  for (const auto& [age, stale] : {std::pair{43200, false}, std::pair{43201, true}}) {
    entity->SetTimeStamp(now - age);
    zbsStatus status = 0;
    EXPECT_EQ(IsEFileStatusStale(&status, ret), stale) << age;
    // The filing commands' rule agrees.
    EXPECT_EQ(IsEFileStatusStale(now - age), stale) << age;
  }
  entity->SetTimeStamp(now);
  ASSERT_EQ(entity->GetTimeStampText(&text), 0);
  EXPECT_EQ(text, "December 16, 2026 at 10:05 PM");
}

// An acknowledgement file of one return-status record for form set FED and
// sender 123456789, code type 4 (accepted), DCN and date.
std::string AckFile(const char* sender) {
  return std::string("[1]0|01|04|000|0|008accepted|000|") + sender +
         "|                |00123456789012|FED           |02/15/1999   |00|";
}

TEST_F(EntityStatus, AcknowledgementFilesAreStoredForTheirSender) {
  testsupport::TempDir dir;
  const std::string ack = dir.Write("ack.txt", AckFile("123456789"));
  // No record for FED yet: the DCN cannot be stored.
  EXPECT_EQ(StoreAckFileReplies(ret, ack.c_str(), "123456789"), zef::kNoFilingEntry);
  ASSERT_EQ(SetEFileFormSetState(ret, "FED", zcmEFile::kStatePending), 0);
  EXPECT_EQ(StoreAckFileReplies(ret, ack.c_str(), "999999999"), zefm::kNoAckReply);
  EXPECT_EQ(StoreAckFileReplies(ret, dir.Write("empty.txt", "[0]").c_str(), "123456789"), zefm::kNoAckReply);
  ASSERT_EQ(StoreAckFileReplies(ret, ack.c_str(), "123456789"), 0);
  zefEntityStatus* entity = FindEFileStatus(ret);
  std::string dcn;
  zbsDate date;
  ASSERT_EQ(entity->GetFormSetDcn("FED", &dcn), 0);
  ASSERT_EQ(entity->GetFormSetDate("FED", &date), 0);
  EXPECT_EQ(dcn, "00123456789012");
  EXPECT_EQ(date.GetMonth(), 2);
  EXPECT_EQ(date.GetYear(), 1999);
  ASSERT_EQ(entity->GetReplies().size(), 1u);
  EXPECT_EQ(entity->GetReplies()[0]->codes.at(0).text, "accepted");
}

TEST_F(EntityStatus, StoredFormHasItsHandWorkedBytes) {
  zefEntityStatus entity;
  entity.SetTimeStamp(0x01020304);
  entity.SetFlag(1);
  ASSERT_EQ(entity.SetFormSetState("FED", 4), 0);
  testsupport::BinaryOut out;
  ASSERT_EQ(entity.WriteBinary(&out), 0);
  const testsupport::Bytes expected = {
      0, 5,                              // version
      1, 2, 3, 4,                        // time stamp
      0, 0,                              // no replies
      0, 0,                              // no kept replies
      0, 1,                              // one record:
      0, 2, 0, 4, 0, 4, 'F', 'E', 'D', 0,  //   version 2, state 4, "FED",
      0, 0, 0, 0, 0, 0, 0, 0,            //   no DCN, no date, no third text
      0, 1};                             // flag
  EXPECT_EQ(out.Take(), expected);

  // Another version is dropped with the object.
  testsupport::BinaryIn in({0, 4, 0, 0});
  zbsStatus status = 0;
  zbsStreamReader reader(&status, &in);
  zefEntityStatus other;
  std::uint16_t keep = 1;
  EXPECT_EQ(other.ReadBinary(&reader, &keep), 0);
  EXPECT_EQ(keep, 0);
}

TEST_F(EntityStatus, SavingAndReopeningTheReturnKeepsEverything) {
  auto reply = Reply(zefKind::kStatus, "FED");
  reply->dcn = "00123456789012";
  ASSERT_EQ(reply->AddCode(1, 4, "accepted"), 0);
  ASSERT_EQ(AddEFileReply(ret, std::move(reply)), 0);
  ASSERT_EQ(ArchiveEFileReplies(ret), 0);
  ASSERT_EQ(AddEFileReply(ret, Reply(zefKind::kCsm, "FED", "message")), 0);
  zefEntityStatus* entity = FindEFileStatus(ret);
  ASSERT_EQ(entity->SetFormSetState("FED", zcmEFile::kStateFiled), 0);
  ASSERT_EQ(entity->SetFormSetDcn("FED", "00123456789012"), 0);
  entity->SetFlag(1);
  testsupport::BinaryOut before;
  ASSERT_EQ(entity->WriteBinary(&before), 0);

  testsupport::TempDir dir;
  const std::string path = dir / "return.tax";
  ASSERT_EQ(ret->SaveToFile(path.c_str(), nullptr, 0, 1), 0);
  zbsStatus status = 0;
  auto loaded = std::make_unique<ztfTaxReturn>(&status, s_return->engine.get());
  ASSERT_EQ(status, 0);
  {
    zbsInFileStream in(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(loaded->AttachFile(&in), 0);
    ASSERT_EQ(loaded->LoadFromFile(), 0);
    (void)loaded->DetachFile(&status);
  }
  zefEntityStatus* reopened = FindEFileStatus(loaded.get());
  ASSERT_NE(reopened, nullptr);
  testsupport::BinaryOut after;
  ASSERT_EQ(reopened->WriteBinary(&after), 0);
  EXPECT_EQ(after.Take(), before.Take());
  EXPECT_EQ(FindEFileReply(&status, loaded.get(), "FED"), zcmEFile::kStateFiled);
}

TEST_F(EntityStatus, TheFilingDataGoesIntoForm8453OL) {
  ASSERT_EQ(SetEFileFormSetState(ret, "FED", zcmEFile::kStateFiled), 0);
  zefEntityStatus* entity = FindEFileStatus(ret);
  ASSERT_EQ(entity->SetFormSetDcn("FED", "00123456789012"), 0);
  ASSERT_EQ(entity->SetFormSetDate("FED", zbsDate(nullptr, 2, 15, 1999)), 0);
  ztfFormSet* set = s_return->set;
  ASSERT_EQ(CopyEFileInfoToForms(ret, set), 0);
  ztfForm* form = s_return->Find("F8453OL", 0);
  ASSERT_NE(form, nullptr);
  zbsStatus status = 0;
  zbsString dcn, date;
  ztfField* entry = form->FindField(&status, zbsId8("DCN"), 0, false);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->GetValue().LoadText(dcn), 0);
  EXPECT_STREQ(dcn.GetText(), "00123456789012");
  entry = form->FindField(&status, zbsId8("ACKDATE"), 0, false);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->GetValue().LoadText(date), 0);
  EXPECT_STREQ(date.GetText(), "02/15/1999");
  // Without a status object nothing is copied.
  delete FindEFileStatus(ret);
  EXPECT_EQ(CopyEFileInfoToForms(ret, set), zef::kNoFilingStatus);
}

// The return's Form 8453-OL by what its field holds: "" without entry,
// "<no form>" when the return lacks the form.
std::string FieldText(ztfForm* form, const char* field) {
  if (form == nullptr) return "<no form>";
  zbsStatus status = 0;
  zfdValueCell* cell = form->GetValueCellByKey(&status, zbsId8(field), 0, false);
  if (cell == nullptr) return "";
  zbsString text;
  const bool read = status == 0 && cell->Format(text, 3) == 0;
  cell->Release();
  FreeValueCell(cell);
  return read ? std::string(text.GetText()) : "<unreadable>";
}

// The filing box of Form 8453-OL ("File this return electronically", the
// definition's block 4180) is marked whenever the return is filed or being
// filed and the form is there: the filing check's mark makes the form the
// return lacks, and the status check that copies the filing's number into
// a form it makes only then marks its box too. A return not filed gets no
// mark and a box cleared makes no form; a box left unmarked on a return
// that was filed is marked.
TEST_F(EntityStatus, Form8453OLHasTheFilingBoxMarkedWheneverTheReturnIsFiled) {
  constexpr int kNoCheck = -1;
  const struct {
    const char* what;
    bool formBefore;  // the return has Form 8453-OL before the filing check
    int checked;      // what the filing check writes into the box (1, 0), or kNoCheck
    int state;        // the filing state the status check finds, or kNoCheck
    const char* box;  // the box afterwards
  } cases[] = {
      {"form there, filing check", true, 1, kNoCheck, "1"},
      {"form missing, filing check makes it", false, 1, kNoCheck, "1"},
      {"form made by the filing check, acknowledged", false, 1, zcmEFile::kStateFiled, "1"},
      {"form made later by the status check, acknowledged", false, kNoCheck, zcmEFile::kStateFiled, "1"},
      {"form made later by the status check, sent and not confirmed", false, kNoCheck, zcmEFile::kStatePending,
       "1"},
      {"form there without entry, acknowledged", true, kNoCheck, 3, "1"},
      {"not filed: the status check makes the form without mark", false, kNoCheck, 0, ""},
      {"box cleared on a missing form: no form", false, 0, kNoCheck, "<no form>"},
      {"box cleared on the form, then acknowledged: marked", true, 0, zcmEFile::kStateFiled, "1"},
      {"box cleared on the form, not filed: stays cleared", true, 0, 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (ztfForm* left = s_return->Find("F8453OL", 0)) left->Remove();
    delete FindEFileStatus(ret);
    if (c.formBefore) {
      ASSERT_NE(s_return->Make("F8453OL", 0), nullptr);
    }
    zbsStatus status = 0;
    if (c.checked != kNoCheck) WriteFilingField(&status, s_return->set, zbsId8("F8453OL"), zbsId8("EFILE"), c.checked);
    ASSERT_EQ(status, 0);
    if (c.state != kNoCheck) {
      ASSERT_EQ(SetEFileFormSetState(ret, "FED", static_cast<std::uint32_t>(c.state)), 0);
      ASSERT_EQ(FindEFileStatus(ret)->SetFormSetDcn("FED", "98000000000001"), 0);
      ASSERT_EQ(CopyEFileInfoToForms(ret, s_return->set), 0);
    }
    ztfForm* form = s_return->Find("F8453OL", 0);
    EXPECT_EQ(FieldText(form, "EFILE"), c.box);
    EXPECT_EQ(FieldText(form, "NOEFILE"), form != nullptr ? "" : "<no form>");
    if (c.state != kNoCheck) {
      EXPECT_EQ(FieldText(form, "DCN"), "98000000000001");
    }
  }
  if (ztfForm* left = s_return->Find("F8453OL", 0)) left->Remove();

  // A form the library lacks, or a field its form lacks, is neither made
  // nor written, and fails nothing.
  zbsStatus status = 0;
  WriteFilingField(&status, s_return->set, zbsId8("NOFORM"), zbsId8("EFILE"), true);
  WriteFilingField(&status, s_return->set, zbsId8("F8453OL"), zbsId8("NOFIELD"), true);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(s_return->Find("F8453OL", 0), nullptr);
}

// The default return's submission, written and read back by the filing
// server's reader: one unit of one item, the identity with the taxpayer's
// SSN, names and the ZIP code typed into its box, and the saved return as
// the attachment.
TEST_F(EntityStatus, TheDefaultReturnsSubmissionReadsBack) {
  ztfForm* f1040 = s_return->Find("F1040", 0);
  ASSERT_NE(f1040, nullptr);
  for (const auto& [key, type, text] : {std::tuple{"FNAME", zfd::kTypeText, "JOHN Q"},
                                        std::tuple{"LNAME", zfd::kTypeText, "SMITH"},
                                        std::tuple{"SSN", zfd::kTypeSsn, "123-45-6789"}}) {
    zbsStatus status = 0;
    const std::uint16_t field = f1040->FindFieldNumber(zbsId8(key), &status);
    zfdValueCell* cell = AllocValueCell();
    cell->Zero();
    ASSERT_EQ(cell->SetText(type, text, 0, zfd::kDefaultHeap), 0);
    ASSERT_EQ(f1040->StoreValue(field, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0) << key;
  }
  // A ZIP+4 typed into Form 1040's ZIP code box is filed as typed.
  {
    zbsStatus status = 0;
    ztfFormReference reference(&status, s_return->set, "F1040");
    ztfFieldLocator locator(&status, reference);
    const std::uint16_t field = f1040->FindFieldNumber(zbsId8("ZIP"), &status);
    ASSERT_EQ(status, 0);
    ztfValueEntry zip;
    zbsString text;
    ASSERT_EQ(zip.Bind(text, &locator, field, 0), 0);
    ASSERT_TRUE(zip.IsZipCode());
    const zbsString typed(&status, "62704-1234");
    int result = -1;
    ASSERT_EQ(zip.Commit(typed, &result), 0);
    ASSERT_EQ(result, ztf::kInputAccepted);
  }
  testsupport::TempDir dir;
  const std::string saved = dir / "return.tax";
  ASSERT_EQ(ret->SaveToFile(saved.c_str(), nullptr, 0, 1), 0);
  zbsStatus status = 0;
  zbsInFileStream in(&status, saved.c_str(), zbsStream::kBinary | zbsStream::kInput);
  ASSERT_EQ(ret->AttachFile(&in), 0);
  zefValidationRequest request;
  status = request.Build(ret, {{"FED", "KEY", saved}});
  const std::string path = dir / "request.txt";
  if (status == 0) {
    zbsOutFileStream out(&status, path.c_str(), zbsStream::kBinary | zbsStream::kOutput, 0);
    if (status == 0) status = request.Write(out);
    if (status == 0) status = out.Flush();
  }
  (void)ret->DetachFile(&status);
  ASSERT_EQ(status, 0);
  efsRequest read;
  ASSERT_EQ(efsRequestReader::ReadFile(path.c_str(), &read), 0);
  ASSERT_EQ(read.identity.size(), 16u);  // "21", the kind, 14 identity values
  EXPECT_EQ(read.identity[2], "123456789");
  EXPECT_EQ(read.identity[3], "JOHN Q");
  EXPECT_EQ(read.identity[4], "SMITH");
  EXPECT_EQ(read.identity[8], "62704-1234");  // position 8, the ZIP code
  EXPECT_EQ(read.identity[10], "2");  // position 10, the filing status: married filing jointly
  ASSERT_EQ(read.units.size(), 1u);
  ASSERT_EQ(read.units[0].items.size(), 1u);
  const std::vector<std::string>& item = read.units[0].items[0].fields;
  ASSERT_EQ(item.size(), 14u);  // 4 heading fields, 9 list values, the inline length
  EXPECT_EQ(item[0], "WTPR32");
  EXPECT_EQ(item[3], "1");   // the form set's number
  EXPECT_EQ(item[4], "2");   // filing status
  EXPECT_EQ(item[5], "");    // a blank position
  EXPECT_NE(item[8], "");    // adjusted gross income
  const std::string packed = testsupport::TempDir::ReadFile(saved);
  EXPECT_EQ(std::string(read.units[0].attachment.begin(), read.units[0].attachment.end()), packed);
}

}  // namespace
