// Acknowledgement files of the filing service and their records.
//
// A file is "[" COUNT "]" followed by COUNT records with nothing between
// them; every field of a record is followed by "|". Fixed fields have their
// exact width, numbers are zero-padded decimal digits, and a counted text is
// three digits of length followed by that many characters (000: no text).
//
//   every record: type (1: "0" return status, "1" CSM), request type (2),
//     reply code type (2), reply code (3), reply code app (1), reply string
//     (counted), ETX date (counted), SSN (9), ERO (16);
//   a CSM record then: CSM text (counted), CSM date (counted);
//   a return-status record then: DCN (14), form set (14), tax-authority
//     date (13), reject count (2) and that many reject records: form id
//     (7), copy number (4), field id (4), error id (6), form, field, error
//     description, solution (counted each), solution app (1).
//
// The records are read from the file's bytes in memory: every width, length
// and count is checked against the bytes present, and the record count
// sizes nothing. A record that ends with the data ends the reading without
// records and without a status; a field followed by anything but "|" is
// damage (zbs::kCorrupt once loaded).
//
// Each record also writes itself, plain or with a label before every field
// (a readable dump).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "efile/formats/zefReply.h"
#include "foundation/bytereader.h"
#include "foundation/status.h"

class zefAckRejectError {
 public:
  ZBS_NODISCARD zbsStatus Parse(zbsByteReader& in);
  void Write(std::string* out, bool labelled) const;
  // Data characters without separators and labels: 34 and the four texts.
  std::uint32_t GetLength() const;

  // Placeholders until set: letters a, b, c and d.
  std::string formId = std::string(7, 'a');
  std::string copyNumber = std::string(4, 'b');
  std::string fieldId = std::string(4, 'c');
  std::string errorId = std::string(6, 'd');
  std::string form;
  std::string field;
  std::string description;
  std::string solution;
  std::int32_t solutionApp = 0;
};

class zefAckHeader {
 public:
  static constexpr std::uint8_t kReturnStatus = 0;
  static constexpr std::uint8_t kCsm = 1;

  virtual ~zefAckHeader() = default;
  // The fields after the record type, in place of what the record held.
  ZBS_NODISCARD virtual zbsStatus Parse(zbsByteReader& in);
  // The whole record, its type first.
  virtual void Write(std::string* out, bool labelled) const;
  virtual std::uint32_t GetLength() const;
  virtual std::uint8_t GetRecordType() const = 0;

  std::int32_t requestType = 0;
  std::int32_t replyCodeType = 7;
  std::int16_t replyCode = 0;  // as the file wrote it: a damaged one may be negative
  std::string replyString;
  std::int32_t replyCodeApp = 0;
  std::string etxDate;
  std::string ssn = std::string(9, ' ');
  std::string ero = std::string(16, ' ');
};

class zefAckCsm : public zefAckHeader {
 public:
  ZBS_NODISCARD zbsStatus Parse(zbsByteReader& in) override;
  void Write(std::string* out, bool labelled) const override;
  std::uint32_t GetLength() const override;
  std::uint8_t GetRecordType() const override { return kCsm; }

  std::string csmText;
  std::string csmDate;
};

class zefAckReturnStatus : public zefAckHeader {
 public:
  ZBS_NODISCARD zbsStatus Parse(zbsByteReader& in) override;
  void Write(std::string* out, bool labelled) const override;
  std::uint32_t GetLength() const override;
  std::uint8_t GetRecordType() const override { return kReturnStatus; }

  std::string formSet = std::string(14, ' ');
  std::string authorityDate = std::string(13, ' ');
  std::string dcn = std::string(14, ' ');
  std::uint16_t rejectCount = 0;
  std::vector<zefAckRejectError> rejects;
};

using zefAckRecords = std::vector<std::unique_ptr<zefAckHeader>>;

namespace zefAckReader {
// The records of a file's bytes. A file that does not start with "[", a
// count of 0 or a record cut short by the end gives no records and 0;
// zefm::kBadAckRecord for a missing separator, zefm::kBadAckRecordType for a
// record type other than 0 or 1, kNoMemory (no records then either).
ZBS_NODISCARD zbsStatus ReadRecords(zbsByteReader& in, zefAckRecords* records);
// The replies of a file's bytes, each record converted as soon as it is
// read (one record of each type is held, not the file's). The replies'
// texts refer to the bytes, whose carets are decoded in place: the caller
// keeps the bytes while it keeps the replies, and a reply kept longer is
// copied (zefReply's copy holds its own texts). The answer is the reading's
// status as ReadRecords answers it, with no replies when the reading
// failed. *converted is the conversion status of the last record (a record
// that does not convert is left out); running out of memory stops the
// reading with kNoMemory.
ZBS_NODISCARD zbsStatus ReadReplies(std::span<std::uint8_t> bytes, zefReplyList* replies, zbsStatus* converted);
// The reply of one record: kind 4 for a CSM, 5 for a return status.
std::unique_ptr<zefReply> ConvertRecord(zbsStatus* status, const zefAckHeader* record);
// Every caret followed by p or P becomes a line feed.
std::string DecodeCaretText(std::string text);
}  // namespace zefAckReader

// The file of the records, "[" COUNT "]" first.
ZBS_NODISCARD zbsStatus zefWriteAckFile(const zefAckRecords& records, bool labelled, std::string* out);

class zefAckFileLoader {
 public:
  // The largest file read (the file is read whole).
  static constexpr std::uint32_t kMaxBytes = 16u * 1024 * 1024;

  zefAckFileLoader(zbsStatus* status, const char* path);
  // The replies of the file (kept by the loader, with the file's bytes
  // their texts refer to, until the next Load; copy a reply to keep it
  // longer). A file that cannot be opened gives none and 0; zbs::kCorrupt
  // for a damaged record or a file larger than kMaxBytes.
  zefReplyList& Load(zbsStatus* status);

 private:
  // The file's bytes, read into memory that is not cleared first.
  struct FreeBytes {
    void operator()(std::uint8_t* bytes) const;
  };
  using Bytes = std::unique_ptr<std::uint8_t, FreeBytes>;

  std::string m_path;
  Bytes m_bytes;
  zefReplyList m_replies;
};

// Appends a copy of every reply of the file to *out; zefm::kNoAckReply when
// the file gave none.
ZBS_NODISCARD zbsStatus LoadAckFileReplies(const char* path, zefReplyList* out);
