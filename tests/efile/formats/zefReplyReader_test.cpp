// The reply reader over small reply files, one table: each file's status and
// the replies read (kind, form set, codes, rejects, nested replies).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "efile/formats/status.h"
#include "efile/formats/zefReplyReader.h"
#include "foundation/zbsObject.h"
#include "tests/support/tempdir.h"

namespace {

// "KIND FORMSET codes rejects nested" for each reply, joined by "/".
std::string Describe(const zefReplyList& replies) {
  // Nested replies are counted but not described, and the kind appears as its number. The "/" goes
  // before each reply but the first, so an empty list gives "". An empty form set name leaves two
  // blanks, as in "2  c1 r0 n0".
  std::string out;
  for (const auto& reply : replies) {
    if (!out.empty()) out += "/";
    out += std::to_string(reply->kind) + " " + reply->formSetName.str() + " c" + std::to_string(reply->codes.size()) +
           " r" + std::to_string(reply->rejects.size()) + " n" + std::to_string(reply->nested.size());
  }
  return out;
}

// The information messages the reader shows, as they were shown.
class Messages {
 public:
  // The handler captures this, so the object has to stay in place while it is installed. `shown`
  // is declared before m_previous and therefore exists before the handler that fills it is set.
  Messages()
      : m_previous(zbsSetDebugMessageHandler([this](const zbsDebugMessage& m) -> std::optional<zbsMsgResult> {
          // Level and text are joined unchanged, as in "10:no number here". The message is
          // answered here with kOk and not passed on to the previous handler.
          shown.push_back(std::to_string(m.level) + ":" + m.text);
          return zbsMsgResult::kOk;
        })) {}
  // If the old handler were not put back, the next message would run a lambda whose captured
  // object is gone.
  ~Messages() { zbsSetDebugMessageHandler(m_previous); }
  std::vector<std::string> shown;

 private:
  zbsDebugMessageHandler m_previous;
};

// Ends with the empty line after the date, so code lines can be appended directly. It has no codes
// pair, and the rows below show that one code line is then read. Its first seven characters,
// "Reply: ", also serve to start a header of another kind.
const std::string kHead = "Reply: submit-tax; formset=FED\r\nDate: 12/16/98\r\n\r\n";
const std::string kCode = "100 Accepted\r\n";

// `replies` is the expected text from Describe and counts for failing rows too, since replies read
// before the failure may remain in the list.
struct Case {
  const char* name;
  std::string file;
  zbsStatus status;
  const char* replies;
};

TEST(ReplyReader, ReadsEachFileOfTheTable) {
  const std::string longLine(1200, 'x');
  // Separators steer the reader: "--" promises another reply, "---" a nested one, and "----" ends
  // the file. Three replies closed by "--" therefore answer kNoReplyHeader although all three are
  // kept. With codes=2 the lines "100" and "2 ok" give c1: a line without a blank is not counted,
  // but as the last line it fails the reply. length=0 still holds for a next reply without a
  // length pair, until length=1 ends it. A summary announcing two replies is itself left out of
  // the list.
  const Case cases[] = {
      {"empty file", "", zefm::kNoReplyHeader, ""},
      {"kind word without ';'", "Reply: status\n", zefm::kBadReplyHeader, ""},
      {"no blank in the header", "Reply:x\n", zefm::kNoReplyHeader, ""},
      {"two code lines",
       "Reply: submit-tax; formset=US1040; codes=2\nDate: x\n\n1 first\n2 second\n----\n", 0, "2 US1040 c2 r0 n0"},
      {"CR LF, CR and LF line ends", "Reply: csm; formset=A\rDate: d\r\n\n5 t\r\n\n\n----", 0, "4 A c1 r0 n0"},
      {"status reply without its kind lines", kHead.substr(0, 7) + "status;\nDate: d\n\n" + kCode + "----\n",
       zefm::kBadReplyDate, ""},
      {"codes=0", "Reply: submit-tax; codes=0\nDate: d\n\n----\n", zefm::kBadCodeLines, ""},
      {"empty code line", kHead + "\n----\n", zefm::kBadCodeLines, ""},
      {"last code line without a blank", kHead + "100\n----\n", zefm::kBadCodeLine, ""},
      {"a code line without a blank before the last",
       "Reply: submit-tax; codes=2\nDate: d\n\n100\n2 ok\n----\n", 0, "2  c1 r0 n0"},
      {"length=0 carries over to later replies",
       "Reply: submit-tax; length=0,5,6\nDate: d\n\n\n--\n" + kHead + "garbage\n--\n"
       "Reply: submit-tax; length=1\nDate: d\n\n" + kCode + "----\n",
       0, "2  c0 r0 n0/2 FED c0 r0 n0/2  c1 r0 n0"},
      {"three empty lines before a header", "\n\n\n" + kHead + kCode + "----\n", 0, "2 FED c1 r0 n0"},
      {"a fourth empty line", "\n\n\n\n" + kHead + kCode + "----\n", zefm::kNoReplyHeader, ""},
      {"a pair without '=' ends the pairs", "Reply: submit-tax; formset=A; junk; codes=2\nDate: d\n\n" + kCode + "----\n",
       0, "2 A c1 r0 n0"},
      {"an empty key skips to the next ';'", "Reply: submit-tax; =x; formset=B\nDate: d\n\n" + kCode + "----\n", 0,
       "2 B c1 r0 n0"},
      {"line after the date not empty", "Reply: submit-tax;\nDate: d\nx\n", zefm::kNoBlankAfterDate, ""},
      {"date line without 'Date: '", "Reply: submit-tax;\nWhen: d\n", zefm::kBadReplyDate, ""},
      {"body line that is no separator", kHead + kCode + "-x-\n", zefm::kBadReplySeparator, ""},
      {"three replies ended by ----", kHead + kCode + "--\n" + kHead + kCode + "--\n" + kHead + kCode + "----\n", 0,
       "2 FED c1 r0 n0/2 FED c1 r0 n0/2 FED c1 r0 n0"},
      {"three replies ended by --", kHead + kCode + "--\n" + kHead + kCode + "--\n" + kHead + kCode + "--\n",
       zefm::kNoReplyHeader, "2 FED c1 r0 n0/2 FED c1 r0 n0/2 FED c1 r0 n0"},
      {"data ending inside the body is a reply cut short", kHead + kCode, zefm::kReplyCutShort, ""},
      {"summary for all announcing two replies",
       "Reply: status-volume; formset=all; replies=2\nDate: d\n\n" + kCode + "--\n" + kHead + kCode + "--\n" + kHead +
           kCode + "----\n",
       0, "2 FED c1 r0 n0/2 FED c1 r0 n0"},
      {"summary for all announcing none", "Reply: status-volume; formset=all\nDate: d\n\n" + kCode + "--\n" + kHead +
                                              kCode + "----\n",
       zefm::kSummaryMismatch, "7 all c1 r0 n0/2 FED c1 r0 n0"},
      {"summary for all alone", "Reply: status-volume; formset=all\nDate: d\n\n" + kCode + "----\n", 0, "7 all c1 r0 n0"},
      {"a nested reply", kHead + kCode + "---\nReply: version-check; formset=N\nDate: d\n\n7 inner\n----\n", 0,
       "2 FED c1 r0 n1"},
      {"a nested reply whose header fails is left out", kHead + kCode + "---\nnothing\n----\n", 0, "2 FED c1 r0 n0"},
      {"a nested reply without its empty line fails the reply",
       kHead + kCode + "---\nReply: csm;\nDate: d\nx\n", zefm::kNoBlankAfterDate, ""},
      {"a 1200-character code line", kHead + "1 " + longLine + "\n----\n", 0, "2 FED c1 r0 n0"},
      {"a 1200-character separator line", kHead + kCode + longLine + "\n", zefm::kBadReplySeparator, ""},
      {"csm reply", "Reply: csm; formset=FED\nDate: d\n\n" + kCode + "\"121698\"\n>> the message\n----\n", 0,
       "4 FED c1 r0 n0"},
      {"status reply with two reject groups",
       "Reply: status; formset=FED; reject-count=2\nDate: d\n\n" + kCode + "\"0102\"\n>> dcn=00123;x\n"
       "skip\nIRSCodes=E1,F1040,0,L7\n>> form\n>> field\n>> description\n>> solution\n"
       "skip\nIRSCodes=E2,SCHA\n>> a\n>> b\n>> c\n>> d\n----\n",
       0, "5 FED c1 r2 n0"},
      {"reject group without IRSCodes",
       "Reply: unknown; reject-count=1\nDate: d\n\n" + kCode + "\n\nskip\nCodes=1\n", zefm::kNoRejectCodes, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory and handler for each row, so that no row sees the file or the messages of
    // another.
    testsupport::TempDir dir;
    Messages messages;
    zbsStatus status = 0;
    // The constructor does the reading, so status and replies can be checked right after it.
    zefReplyReader reader(&status, dir.Write("reply.txt", c.file).c_str());
    EXPECT_EQ(status, c.status) << zefm::StatusName(status);
    // Checked after failures as well: the mismatched summary keeps both of its replies, while data
    // ending inside the body leaves the list empty.
    EXPECT_EQ(Describe(reader.GetReplies()), c.replies);
  }
}

// A reply cut anywhere before its closing line (a connection that ended, a
// disk that filled) never reads as a whole reply: the code 510 of the first
// reply, or the second reply, may be what was cut off.
TEST(ReplyReader, AReplyCutAtAnyByteIsDamaged) {
  // Holds the places where a cut could pass for a proper end: after the first of two announced
  // codes, after a nested reply, and after the first of two replies.
  const std::string whole =
      "Reply: validation-check; formset=FED; codes=2\r\nDate: 12/16/98\r\n\r\n100 Accepted\r\n"
      "510 The return holds errors\r\n---\r\nReply: version-check; formset=N\r\nDate: d\r\n\r\n7 inner\r\n--\r\n"
      "Reply: submit-tax; formset=NY\r\nDate: d\r\n\r\n100 Accepted\r\n----\r\n";
  testsupport::TempDir dir;
  Messages messages;
  zbsStatus status = 0;
  {
    // The uncut text has to read well first, or the failures in the loop would prove nothing. The
    // assertions end the test if it does not.
    zefReplyReader reader(&status, dir.Write("reply.txt", whole).c_str());
    ASSERT_EQ(status, 0) << zefm::StatusName(status);
    ASSERT_EQ(Describe(reader.GetReplies()), "0 FED c2 r0 n1/2 NY c1 r0 n0");
  }
  // Only the line end after the closing line may go.
  const std::size_t closed = whole.size() - 2;
  // A cut at size - 2 leaves "----" at the end and one at size - 1 leaves "----\r"; both are
  // complete. One byte less leaves "---", which promises a nested reply and has to fail.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    // status is not reset between rounds. After the failing cuts, the last two rounds pass only if
    // the reader itself writes 0 on success.
    zefReplyReader reader(&status, dir.Write("reply.txt", whole.substr(0, cut)).c_str());
    if (cut >= closed) {
      EXPECT_EQ(status, 0) << zefm::StatusName(status);
      EXPECT_EQ(Describe(reader.GetReplies()), "0 FED c2 r0 n1/2 NY c1 r0 n0");
    } else {
      EXPECT_NE(status, 0) << Describe(reader.GetReplies());
    }
  }
}

TEST(ReplyReader, KindLinesCodesAndRejectsKeepTheirTexts) {
  testsupport::TempDir dir;
  Messages messages;
  // The server's texts stop at different marks: the dcn ends at its ";", while IRSCodes is split
  // at the first three commas, so its fourth part keeps the rest, "L7,more".
  const std::string file =
      "Reply: status; formset=FED; sender=123456789; id=7; reject-count=1; cc-auth=AU; order-num=99\n"
      "Date: Wed Dec 16\n\n"
      "512 Rejected: see below\n\"021599\"\n>> dcn=00123456789012;rest\n"
      "skip\nIRSCodes=E0042,F1040,1,L7,more\n>> Form 1040\n>> Line 7\n>> Wages do not match\n>> Enter W-2 wages\n"
      "----\n";
  zbsStatus status = 0;
  zefReplyReader reader(&status, dir.Write("reply.txt", file).c_str());
  ASSERT_EQ(status, 0);
  // Fatal on purpose: indexing [0] in an empty list would be undefined.
  ASSERT_EQ(reader.GetReplies().size(), 1u);
  const zefReply& reply = *reader.GetReplies()[0];
  EXPECT_EQ(reply.sender, "123456789");
  EXPECT_EQ(reply.id, 7);
  EXPECT_EQ(reply.cardAuthorization, "AU");
  EXPECT_EQ(reply.orderNumber, "99");
  EXPECT_EQ(reply.dateText, "Wed Dec 16");
  EXPECT_EQ(reply.dcn, "00123456789012");
  // The date comes from the quoted line "021599", read as month, day and two-digit year, and not
  // from the header's date, which stays plain text in dateText.
  EXPECT_EQ(reply.date.GetMonth(), 2);
  EXPECT_EQ(reply.date.GetDay(), 15);
  EXPECT_EQ(reply.date.GetYear(), 1999);
  ASSERT_EQ(reply.codes.size(), 1u);
  EXPECT_EQ(reply.codes[0].code, 512);
  EXPECT_EQ(reply.codes[0].type, 1);
  EXPECT_EQ(reply.codes[0].text, "Rejected: see below");
  ASSERT_EQ(reply.rejects.size(), 1u);
  // The four parts of the IRSCodes line come first, then the four ">>" lines in file order.
  const std::array<zefText, 8> texts = {
      "E0042", "F1040", "1", "L7,more", "Form 1040", "Line 7", "Wages do not match", "Enter W-2 wages"};
  EXPECT_EQ(reply.rejects[0].texts, texts);
  // A ">>" line that carries a dcn is stored and not shown, unlike the lines in the next test.
  EXPECT_TRUE(messages.shown.empty());
}

TEST(ReplyReader, ServerLinesAreShownAsText) {
  testsupport::TempDir dir;
  Messages messages;
  // The text holds "%s" and "%d" to prove that it never serves as a format string. The empty line
  // after the code stands where the quoted date would be, and the reader accepts it.
  const std::string file = "Reply: unknown;\nDate: d\n\n" + kCode + "\n>> 100%s of %d returns\n--\n" +
                           "Reply: status;\nDate: d\n\n" + kCode + "\n>> no number here\n----\n";
  zbsStatus status = 0;
  zefReplyReader reader(&status, dir.Write("reply.txt", file).c_str());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(messages.shown, (std::vector<std::string>{"10:100%s of %d returns", "10:no number here"}));
  // In a status reply, a line without "dcn=" is shown to the user and leaves the dcn empty.
  EXPECT_EQ(reader.GetReplies().at(1)->dcn, "");
}

// A file larger than the piece the reader reads at a time: a code line that
// ends where a piece ends, whose CR ends one piece and LF opens the next,
// that runs into the next piece, and one of 1200 characters across the two,
// reads as a line in one piece does.
TEST(ReplyReader, LinesAcrossThePiecesOfALargeFile) {
  // One complete 55-byte reply ending in "--", so copies can be chained and the last reply can
  // follow them directly.
  const std::string padding = "Reply: submit-tax; formset=FED\r\nDate: d\r\n\r\n100 ok\r\n--\r\n";
  const std::string head = "Reply: csm; formset=LAST\r\nDate: d\r\n\r\n100 ";
  // Whole padding replies fill the file to at least 700 bytes before the end of the first piece.
  // With the 41-byte head added, the code text starts 659 to 713 bytes before that end, so each
  // crAt below lies behind its start.
  const std::size_t count = (zefReplyReader::kChunkSize - 700) / padding.size();
  const std::size_t textStart = count * padding.size() + head.size();
  const std::size_t piece = zefReplyReader::kChunkSize;
  // In order: the CR is the last byte of the first piece, the CR opens the second piece, the text
  // runs 300 bytes into the second piece, and the text is 1200 characters long.
  for (const std::size_t crAt : {piece - 1, piece, piece + 300, textStart + 1200}) {
    SCOPED_TRACE(crAt);
    std::string text;
    // The letter depends on the position in the file, so bytes lost, doubled or swapped at the
    // border change the text.
    for (std::size_t i = textStart; i < crAt; ++i) text.push_back(static_cast<char>('a' + i % 26));
    std::string file;
    for (std::size_t i = 0; i < count; ++i) file += padding;
    file += head + text + "\r\n\"121698\"\r\n>> csm\r\n----\r\n";
    // Confirms the arithmetic above: if the CR stood elsewhere, the round would pass without
    // testing the border.
    ASSERT_EQ(file.find("\r\n\"121698"), crAt);
    testsupport::TempDir dir;
    zbsStatus status = 0;
    zefReplyReader reader(&status, dir.Write("reply.txt", file).c_str());
    EXPECT_EQ(status, 0) << zefm::StatusName(status);
    ASSERT_EQ(reader.GetReplies().size(), count + 1);
    const zefReply& last = *reader.GetReplies().back();
    EXPECT_EQ(last.formSetName, "LAST");
    ASSERT_EQ(last.codes.size(), 1u);
    // A line keeps kLineSize - 1 characters and the code with its blank uses four of them. A
    // shorter text comes back whole, because substr stops at its end.
    EXPECT_EQ(last.codes[0].text, text.substr(0, zefReplyReader::kLineSize - 1 - 4));  // after "100 "
    // Reading the csm text proves that the rest of an overlong line is skipped and not taken for
    // the next line.
    EXPECT_EQ(last.csmText, "csm");
  }
}

TEST(ReplyReader, AMissingFileGivesItsOpenStatus) {
  testsupport::TempDir dir;
  zbsStatus status = 0;
  // The reader stays usable after a failed open: GetReplies may still be called and gives an empty
  // list.
  zefReplyReader reader(&status, (dir / "none.txt").c_str());
  EXPECT_EQ(status, zbs::kFileNotFound);
  EXPECT_TRUE(reader.GetReplies().empty());
}

}  // namespace
