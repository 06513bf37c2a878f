// Acknowledgement files: hand-worked files read into replies, the labelled
// dump, and the records' writer read back by the reader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "efile/formats/status.h"
#include "efile/formats/zefAckFile.h"
#include "tests/support/tempdir.h"

namespace {

// A CSM record: request type 1, reply code type 7, reply code 123, app 0,
// reply string "hello", ETX date "121698", SSN, ERO, CSM text and date.
const std::string kCsm = "1|01|07|123|0|005hello|006121698|123456789|ERO 16 CHARS   X|011csm message|00812/16/98|";
const std::string kBadDateCsm = kCsm.substr(0, kCsm.size() - 12) + "008ab/cd/ef|";
// A return-status record with two rejects: code type 4, DCN, form set "CA"
// padded to 14, tax-authority date.
const std::string kReject1 = "F1040  |0001|L7  |E0042 |004Form|006Line 7|016Wages^pdo differ|005Fix^x|0|";
const std::string kReject2 = "SCHA   |0000|L1  |E0001 |000|000|000|000|1|";
const std::string kStatusRecord = "0|02|04|001|0|008one^Ptwo|000|         |                |00123456789012|CA      "
                                  "      |02/15/99     |02|" + kReject1 + kReject2;

// "KIND FORMSET sender codes rejects" for each reply, joined by "/".
std::string Describe(const zefReplyList& replies) {
  std::string out;
  for (const auto& r : replies) {
    if (!out.empty()) out += "/";
    out += std::to_string(r->kind) + " " + r->formSetName.str() + " '" + r->sender.str() + "' c" +
           std::to_string(r->codes.size()) + " r" + std::to_string(r->rejects.size());
  }
  return out;
}

TEST(AckFile, ReadsEachFileOfTheTable) {
  struct Case {
    const char* name;
    std::string file;
    zbsStatus load;     // of the loader
    zbsStatus replies;  // of LoadAckFileReplies
    const char* described;
  } cases[] = {
      {"CSM", "[1]" + kCsm, 0, 0, "4  '123456789' c1 r0"},
      {"return status with two rejects", "[1]" + kStatusRecord, 0, 0, "5 CA '' c1 r2"},
      {"two records", "[2]" + kCsm + kStatusRecord, 0, 0, "4  '123456789' c1 r0/5 CA '' c1 r2"},
      // Each record holds only its own fields: no rejects, code or form set
      // of the record before it.
      {"records after records of their type",
       "[4]" + kStatusRecord + "0|02|04|001|0|000|000|         |                |              |FED           "
       "|             |00|" + kCsm + kCsm.substr(0, 14) + "000|000|" + kCsm.substr(33),
       0, 0, "5 CA '' c1 r2/5 FED '' c0 r0/4  '123456789' c1 r0/4  '123456789' c0 r0"},
      // A record whose date is not a date is left out; the load answers
      // the conversion status of the last record.
      {"a CSM date that is not a date, last", "[2]" + kCsm + kBadDateCsm, zefm::kBadAckRecord, zefm::kBadAckRecord,
       "4  '123456789' c1 r0"},
      {"a CSM date that is not a date, first", "[2]" + kBadDateCsm + kCsm, 0, 0, "4  '123456789' c1 r0"},
      {"a damaged separator", "[2]" + kCsm + kCsm.substr(0, 4) + "#" + kCsm.substr(5), zbs::kCorrupt,
       zbs::kCorrupt, ""},
      {"a truncated second record", "[2]" + kCsm + kCsm.substr(0, 30), 0, zefm::kNoAckReply, ""},
      {"a truncated reject", "[1]" + kStatusRecord.substr(0, kStatusRecord.size() - 3), 0, zefm::kNoAckReply, ""},
      {"a count above the records", "[99]" + kCsm, 0, zefm::kNoAckReply, ""},
      {"no '['", kCsm, 0, zefm::kNoAckReply, ""},
      {"count 0", "[0]" + kCsm, 0, zefm::kNoAckReply, ""},
      {"a record type of 2", "[1]2" + kCsm.substr(1), zefm::kBadAckRecord, zefm::kBadAckRecord, ""},
      {"an empty file", "", 0, zefm::kNoAckReply, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    const std::string path = dir.Write("ack.txt", c.file);
    zbsStatus status = 0;
    zefAckFileLoader loader(&status, path.c_str());
    EXPECT_EQ(Describe(loader.Load(&status)), c.described);
    EXPECT_EQ(status, c.load) << zefm::StatusName(status);
    zefReplyList copies;
    EXPECT_EQ(LoadAckFileReplies(path.c_str(), &copies), c.replies);
  }
}

// A file beyond the bound is damage: it is not read into memory, and no
// state changes by it.
TEST(AckFile, AFileBeyondTheBoundIsDamaged) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("ack.txt", "[1]" + kCsm);
  std::filesystem::resize_file(path, zefAckFileLoader::kMaxBytes + 1u);  // sparse: no disk taken
  zbsStatus status = 0;
  zefAckFileLoader loader(&status, path.c_str());
  EXPECT_TRUE(loader.Load(&status).empty());
  EXPECT_EQ(status, zbs::kCorrupt);
  zefReplyList copies;
  EXPECT_EQ(LoadAckFileReplies(path.c_str(), &copies), zbs::kCorrupt);
}

TEST(AckFile, RecordsBecomeRepliesWithTheirTexts) {
  testsupport::TempDir dir;
  zefReplyList replies;
  ASSERT_EQ(LoadAckFileReplies(dir.Write("ack.txt", "[2]" + kCsm + kStatusRecord).c_str(), &replies), 0);
  ASSERT_EQ(replies.size(), 2u);
  const zefReply& csm = *replies[0];
  EXPECT_EQ(csm.codes.at(0).code, 123);
  EXPECT_EQ(csm.codes.at(0).type, 7);
  EXPECT_EQ(csm.codes.at(0).text, "hello");
  EXPECT_EQ(csm.dateText, "121698");
  EXPECT_EQ(csm.ero, "ERO 16 CHARS   X");
  EXPECT_EQ(csm.csmText, "csm message");
  EXPECT_EQ(csm.date.GetMonth(), 12);
  EXPECT_EQ(csm.date.GetDay(), 16);
  const zefReply& status = *replies[1];
  EXPECT_EQ(status.dcn, "00123456789012");
  EXPECT_EQ(status.ero, "");  // blanks: none
  EXPECT_EQ(status.codes.at(0).text, "one\ntwo");
  EXPECT_TRUE(status.IsFirstCodeType4());
  EXPECT_EQ(status.date.GetYear(), 1999);
  EXPECT_EQ(status.rejectCount, 2);
  const std::array<zefText, 8> first = {"E0042 ", "F1040  ",          "0001", "L7  ", "Form",
                                        "Line 7", "Wages\ndo differ", "Fix^x"};
  EXPECT_EQ(status.rejects.at(0).texts, first);
}

TEST(AckFile, RecordsWriteWhatTheReaderReads) {
  testsupport::TempDir dir;
  zbsStatus status = 0;
  zefAckFileLoader unused(&status, (dir / "none").c_str());
  EXPECT_TRUE(unused.Load(&status).empty());  // a missing file gives nothing and no status
  EXPECT_EQ(status, 0);

  zbsByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(kStatusRecord.data()), kStatusRecord.size()));
  const std::string file = "[2]" + kCsm + kStatusRecord;
  zbsByteReader whole(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  zefAckRecords records;
  ASSERT_EQ(zefAckReader::ReadRecords(whole, &records), 0);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->GetLength(), 40u + 5 + 6 + 11 + 8);
  EXPECT_EQ(records[1]->GetLength(), 40u + 8 + 43 + (34 + 4 + 6 + 16 + 5) + 34);
  std::string written;
  ASSERT_EQ(zefWriteAckFile(records, false, &written), 0);
  EXPECT_EQ(written, file);

  // The labelled dump of the CSM record.
  records.erase(records.begin() + 1);
  ASSERT_EQ(zefWriteAckFile(records, true, &written), 0);
  EXPECT_EQ(written,
            "[1]\n************************\nReply Type: 1|\nRequest Type: 01|\nReply Code Type: 07|"
            "\nReply Code: 123|\nReply Code App: 0|\nReply String w/len: 005hello|\nETX Date w/len: 006121698|"
            "\nSSN: 123456789|\nERO: ERO 16 CHARS   X|\nCSM w/len: 011csm message|\nCSM Date w/len: 00812/16/98|");
}

// The numbers of a record are kept as the file wrote them, signs too, and
// written back in their widths: what the writer writes reads back as the
// same record.
TEST(AckFile, SignedNumbersWriteBackInTheirWidths) {
  struct Case {
    const char* code;  // the reply code field
    std::int16_t read;
    const char* written;
  } const cases[] = {{"-1 ", -1, "-01"}, {" -1", -1, "-01"}, {"-99", -99, "-99"}, {"-01", -1, "-01"}, {"999", 999, "999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string file = "[1]" + kCsm.substr(0, 8) + c.code + kCsm.substr(11);
    zbsByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    zefAckRecords records;
    ASSERT_EQ(zefAckReader::ReadRecords(in, &records), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->replyCode, c.read);
    std::string written;
    ASSERT_EQ(zefWriteAckFile(records, false, &written), 0);
    EXPECT_EQ(written, "[1]" + kCsm.substr(0, 8) + c.written + kCsm.substr(11));
    zbsByteReader back(std::span(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    zefAckRecords again;
    ASSERT_EQ(zefAckReader::ReadRecords(back, &again), 0);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->replyCode, c.read);
  }
}

TEST(AckFile, ReadOnlyFilesLoad) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("ack.txt", "[1]" + kCsm);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  zefReplyList replies;
  EXPECT_EQ(LoadAckFileReplies(path.c_str(), &replies), 0);
  EXPECT_EQ(replies.size(), 1u);
}

}  // namespace
