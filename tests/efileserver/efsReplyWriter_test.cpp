// The server's reply and acknowledgement writers: the bytes of small files,
// worked out by hand from the layouts, and the program's readers over them.
#include <gtest/gtest.h>

#include "efile/filing/status.h"
#include "efs_test_util.h"
#include "tools/efileserver/efsReplyWriter.h"

namespace {

using efstest::Codes;

// The expected bytes show the separators: "---" stands before the nested reply, "--" before the
// next outer one, and "----" ends the file. A reply without a form set name leaves out the formset
// field altogether.
TEST(ReplyWriter, WritesRepliesByteForByte) {
  efsReply validation = efsMakeReply("validation-check", "US1040", "March 15, 1999  12:00 PM", {{201, "Passed."}});
  validation.nested.push_back(efsMakeReply("version-check", "", "d", {{1, "Current"}, {2, "x;y"}}));
  // A semicolon ends a field in the header line, so the one in the name becomes a blank, while
  // code text such as "x;y" keeps its own. A carriage return and a line feed become one blank
  // each, hence two blanks in "two  lines".
  efsReply status = efsMakeReply("status", "NY;IT", "d", {{150, "two\r\nlines"}});
  status.quotedDate = "031599";
  status.kindText = "dcn=98000000000001;";
  // The first four strings are joined by commas on the IRSCodes line. The other four follow on the
  // lines F, L, D and S.
  status.rejects = {{"000510", "F1040", "0001", "0010", "Form 1040", "SSN", "Wrong.", "Fix it."}};
  EXPECT_EQ(efsWriteReplyFile({validation, status}),
            "Reply: validation-check; formset=US1040; codes=1;\r\n"
            "Date: March 15, 1999  12:00 PM\r\n"
            "\r\n"
            "201 Passed.\r\n"
            "---\r\n"
            "Reply: version-check; codes=2;\r\n"
            "Date: d\r\n"
            "\r\n"
            "1 Current\r\n"
            "2 x;y\r\n"
            "--\r\n"
            "Reply: status; formset=NY IT; codes=1; reject-count=1;\r\n"
            "Date: d\r\n"
            "\r\n"
            "150 two  lines\r\n"
            "\"031599\"\r\n"
            "MSGdcn=98000000000001;\r\n"
            "Reject 1\r\n"
            "IRSCodes=000510,F1040,0001,0010\r\n"
            "F: Form 1040\r\n"
            "L: SSN\r\n"
            "D: Wrong.\r\n"
            "S: Fix it.\r\n"
            "----\r\n");
}

// Here the program's reader judges the writer, so a mistake shared with the hand-made bytes of the
// test above would still show.
TEST(ReplyWriter, TheProgramReadsWhatItWrites) {
  efsReply csm = efsMakeReply("csm", "US1040", "d", {{5, "note"}});
  csm.quotedDate = "031599";
  // The same member serves two kinds: for a csm reply it is the message itself, for a status reply
  // it holds the "dcn=" field from which the reader takes the control number.
  csm.kindText = "Offices close early on Friday.";
  efsReply status = efsMakeReply("status", "US1040", "d", {{100, "Accepted"}});
  status.kindText = "dcn=98000000000001;";
  status.rejects = {{"E1", "F1", "C1", "L1", "form", "field", "desc", "sol"},
                    {"E2", "F2", "C2", "L2", "form2", "field2", "desc2", "sol2"}};
  status.nested.push_back(efsMakeReply("submit-tax", "", "d2", {{202, "Received"}, {201, "Passed"}}));
  // A line longer than a reader keeps is cut to what it keeps.
  efsReply longLine = efsMakeReply("validate-volume", "", "d", {{320, std::string(2000, 'x')}});

  const efstest::ReadReplies read(efsWriteReplyFile({csm, status, longLine}));
  ASSERT_EQ(read.status, 0);
  ASSERT_EQ(read.replies().size(), 3u);
  const zefReply& first = *read.replies()[0];
  EXPECT_EQ(first.kind, zefKind::kCsm);
  EXPECT_EQ(first.csmText, "Offices close early on Friday.");
  // The date line holds only "d", so month 3 and day 15 can come only from the quoted "031599".
  EXPECT_EQ(first.date.GetMonth(), 3);
  EXPECT_EQ(first.date.GetDay(), 15);
  const zefReply& second = *read.replies()[1];
  EXPECT_EQ(second.kind, zefKind::kStatus);
  EXPECT_EQ(second.dcn, "98000000000001");
  EXPECT_EQ(Codes(second), "100:1");
  ASSERT_EQ(second.rejects.size(), 2u);
  EXPECT_EQ(second.rejects[1].texts[zefReplyReject::kErrorId], "E2");
  EXPECT_EQ(second.rejects[1].texts[zefReplyReject::kFieldId], "L2");
  EXPECT_EQ(second.rejects[1].texts[zefReplyReject::kSolution], "sol2");
  ASSERT_EQ(second.nested.size(), 1u);
  EXPECT_EQ(second.nested[0]->kind, zefKind::kSubmitTax);
  EXPECT_EQ(Codes(*second.nested[0]), "202:1,201:1");
  const zefReply& third = *read.replies()[2];
  EXPECT_EQ(third.kind, zefKind::kValidateVolume);
  ASSERT_EQ(third.codes.size(), 1u);
  // The line begins with "320 ", which takes 4 characters. Of the 998 that are kept, 994 remain
  // for the text.
  EXPECT_EQ(third.codes[0].text, std::string(998 - 4, 'x'));
}

// Fields have fixed widths and end in a bar, and free texts carry a length of three digits
// instead: "Hi" becomes 002Hi, and the date of ten characters becomes 010 followed by the date.
// The number in brackets at the start counts the records.
TEST(AckWriter, WritesRecordsByteForByte) {
  efsAckRecord csm;
  csm.csm = true;
  csm.requestType = 1;
  csm.replyCodeType = 1;
  csm.ssn = "123456789";
  csm.csmText = "Hi";
  csm.csmDate = "03/15/1999";
  efsAckRecord status;
  status.requestType = 1;
  status.replyCodeType = 6;
  status.replyCode = 1234;  // keeps its last three digits
  status.replyString = "No";
  status.ssn = "123456789";
  status.dcn = "98000000000001";
  status.formSet = "US1040";
  status.authorityDate = "03/15/1999";
  // The order differs from the rejects of efsReply: the form comes first here and the error number
  // fourth. The ninth value is written last, after the four texts.
  status.rejects = {{"F1040", "0001", "0010", "000510", "Form", "SSN", "Bad", "Fix", 0}};
  EXPECT_EQ(efsWriteAckFile({csm, status}),
            "[2]"
            "1|01|01|000|0|000|000|123456789|                |002Hi|01003/15/1999|"
            "0|01|06|234|0|002No|000|123456789|                |98000000000001|US1040        |03/15/1999   |01|"
            "F1040  |0001|0010|000510|004Form|003SSN|003Bad|003Fix|0|");
  EXPECT_EQ(efsWriteAckFile({}), "[0]");
}

TEST(AckWriter, TheProgramReadsWhatItWrites) {
  efsAckRecord csm;
  csm.csm = true;
  csm.csmText = "Offices close early.";
  csm.csmDate = "03/15/1999";
  efsAckRecord status;
  status.requestType = 1;
  status.replyCodeType = 6;
  status.replyCode = 200;
  // The mark ^p stands for a line break and comes back from the reader as a newline, both here and
  // in the reject texts.
  status.replyString = "Rejected.^pSee below.";
  status.etxDate = "March 15, 1999";
  status.ssn = "123456789";
  status.dcn = "98000000000001";
  status.formSet = "US1040";
  status.authorityDate = "03/15/1999";
  status.rejects = {{"F1040", "0001", "0010", "000510", "Form 1040", "SSN", "Wrong^pnumber.", "Fix.", 0},
                    {"F1040", "0001", "0064", "000612", "Form 1040", "Payments", "Off.", "Check.", 1}};

  zefReplyList replies;
  ASSERT_EQ(efstest::ReadAcks(efsWriteAckFile({csm, status}), &replies), 0);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0]->kind, zefKind::kCsm);
  EXPECT_EQ(replies[0]->csmText, "Offices close early.");
  EXPECT_EQ(replies[0]->sender, "");  // an SSN of blanks
  const zefReply& reply = *replies[1];
  EXPECT_EQ(reply.kind, zefKind::kStatus);
  EXPECT_EQ(reply.sender, "123456789");
  EXPECT_EQ(reply.formSetName, "US1040");
  EXPECT_EQ(reply.dcn, "98000000000001");
  EXPECT_EQ(reply.dateText, "March 15, 1999");
  EXPECT_EQ(reply.date.GetYear(), 1999);
  EXPECT_EQ(reply.date.GetMonth(), 3);
  ASSERT_EQ(reply.codes.size(), 1u);
  // The type the program sees is replyCodeType, 6, and not the replyCode of 200.
  EXPECT_EQ(reply.codes[0].type, 6);
  EXPECT_EQ(reply.codes[0].text, "Rejected.\nSee below.");
  EXPECT_EQ(reply.rejectCount, 2);
  ASSERT_EQ(reply.rejects.size(), 2u);
  EXPECT_EQ(reply.rejects[0].texts[zefReplyReject::kDescription], "Wrong\nnumber.");
  // The third string of a reject is its field id. The two rejects differ there, 0010 and 0064, so
  // a swapped order would be noticed.
  EXPECT_EQ(reply.rejects[1].texts[zefReplyReject::kFieldId], "0064");
  EXPECT_EQ(reply.rejects[1].texts[zefReplyReject::kField], "Payments");

  // Nothing to acknowledge: the program finds no reply.
  replies.clear();
  // The reader reports an empty file as a status of its own and not as success with an empty list.
  EXPECT_EQ(efstest::ReadAcks(efsWriteAckFile({}), &replies), zefm::kNoAckReply);
}

}  // namespace
