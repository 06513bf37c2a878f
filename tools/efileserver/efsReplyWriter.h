// The filing server's writers of the two files it answers with: the reply
// file (validation, submission and volume checks) and the acknowledgement
// file (the status query). docs/formats.md, "Electronic filing files",
// gives both layouts; these writers are the server's own, apart from the
// program's readers in efile/filing/, so that each side checks the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct efsReplyCode {
  std::uint16_t code = 0;
  std::string text;
};

struct efsReplyReject {
  std::string errorId;
  std::string formId;
  std::string copyNumber;
  std::string fieldId;
  std::string form;
  std::string field;
  std::string description;
  std::string solution;
};

struct efsReply {
  // The word after "Reply: " ("validation-check", "submit-tax", "status", ...).
  std::string kind;
  // Header keys, written when not empty.
  std::string formSet;
  std::string sender;
  std::string date;  // the text of the "Date: " line
  std::vector<efsReplyCode> codes;
  // Kinds csm, status and unknown only: the quoted date ("MMDDYY", empty:
  // an empty line), the kind line's text (the CSM text, "dcn=DCN;" or a
  // message) and the reject groups.
  std::string quotedDate;
  std::string kindText;
  std::vector<efsReplyReject> rejects;
  // Nested replies (header, date and codes only).
  std::vector<efsReply> nested;
};

// A reply of a kind with its form set ("": no key), date text and codes.
efsReply efsMakeReply(std::string kind, std::string formSet, std::string date, std::vector<efsReplyCode> codes);

// The reply file of the replies, in order; CR LF line ends, "--" between
// replies and "----" after the last. Texts lose their line ends (and the
// header values their ";"), and every line keeps at most the 998
// characters a reader keeps.
std::string efsWriteReplyFile(const std::vector<efsReply>& replies);

struct efsAckReject {
  std::string formId;      // 7 characters
  std::string copyNumber;  // 4
  std::string fieldId;     // 4
  std::string errorId;     // 6
  std::string form;
  std::string field;
  std::string description;
  std::string solution;
  std::uint32_t solutionApp = 0;  // one digit
};

struct efsAckRecord {
  bool csm = false;  // a CSM record; else a return-status record
  std::uint32_t requestType = 0;    // two digits
  std::uint32_t replyCodeType = 0;  // two digits
  std::uint32_t replyCode = 0;      // three digits
  std::uint32_t replyCodeApp = 0;   // one digit
  std::string replyString;
  std::string etxDate;
  std::string ssn;  // 9 characters (blanks when empty)
  std::string ero;  // 16
  // A CSM record.
  std::string csmText;
  std::string csmDate;
  // A return-status record.
  std::string dcn;            // 14
  std::string formSet;        // 14
  std::string authorityDate;  // 13
  std::vector<efsAckReject> rejects;
};

// "[COUNT]" and the records. Fixed fields are padded with blanks (or cut) to
// their width, numbers zero-padded (a number too large for its width keeps
// its lowest digits), counted texts keep at most 999 characters.
std::string efsWriteAckFile(const std::vector<efsAckRecord>& records);
