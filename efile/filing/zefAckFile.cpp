/*
 * Turns acknowledgement data, "[count]" followed by records whose fields each end in '|', into
 * reply objects, and writes such records back as data or as labelled text. The type digit in front
 * of a record selects the record class, whose Parse then takes the fields in a fixed order; Write
 * follows the same order, so the two must change together. From a file, the loader reads all bytes
 * into memory, ReadReplies parses each record into one of two reused objects, and TakeRecord moves
 * its texts into a new zefReply. ReadRecords instead keeps the parsed records, and ConvertRecord
 * makes a reply from a copy of one. Data that ends early counts as holding no records and is not
 * reported as a failure.
 */
#include "efile/filing/zefAckFile.h"

#include <cstdio>

#include "efile/filing/status.h"
#include "efile/filing/zefReplyReader.h"
#include "foundation/alloc.h"
#include "foundation/zbsDate.h"
#include "foundation/zbsFile.h"

namespace {

// Nine digits reach at most 999999999, which fits a long even where it has 32 bits, so strtol
// cannot overflow on the count.
constexpr std::uint32_t kMaxCountDigits = 9;
// The largest length the three digits in front of a counted text can state.
constexpr std::uint32_t kMaxCounted = 999;
// Month, day and year numbers, each optionally followed by one punctuation
// character.
constexpr std::uint8_t kAckDateFormat = 173;

// --- reading fields --------------------------------------------------------------

// The separator after a field: false with zef::kBadAckRecord when another
// character stands there, false without a status when the data ended.
bool Separator(zbsByteReader& in, zbsStatus* status) {
  std::uint8_t c = 0;
  // The status stays untouched here, which is how Stopped tells data that ended from a wrong
  // character.
  if (!in.U8(&c)) return false;
  if (c == '|') return true;
  *status = zef::kBadAckRecord;
  return false;
}

// Takes exactly width bytes, then the separator. Padding blanks are kept, so the converters test
// the first character for a blank to find an unfilled field.
bool Fixed(zbsByteReader& in, std::size_t width, std::string* out, zbsStatus* status) {
  const std::span<const std::uint8_t> bytes = in.Bytes(width);
  if (bytes.size() != width) return false;
  out->assign(reinterpret_cast<const char*>(bytes.data()), width);
  return Separator(in, status);
}

// The digits are not zero-terminated in the data, so they are handed over as a view of exactly
// width characters. The value is stored before the separator is checked and means nothing when the
// result is false.
bool Number(zbsByteReader& in, std::size_t width, std::int32_t* out, zbsStatus* status) {
  const std::span<const std::uint8_t> digits = in.Bytes(width);
  if (digits.size() != width) return false;
  *out = zefTextToShort(std::string_view(reinterpret_cast<const char*>(digits.data()), width));
  return Separator(in, status);
}

// Reads a three-digit length, that many bytes and the separator: "005Hello|" gives "Hello" and
// "000|" gives an empty text. The length alone decides where the text ends, so the text may itself
// contain '|'.
bool Counted(zbsByteReader& in, std::string* out, zbsStatus* status) {
  const std::span<const std::uint8_t> digits = in.Bytes(3);
  if (digits.size() != 3) return false;
  const int length = zefTextToShort(std::string_view(reinterpret_cast<const char*>(digits.data()), 3));
  // Record objects are reused, so an empty field must wipe the text of the record read before it.
  out->clear();
  if (length > 0) {
    const std::span<const std::uint8_t> text = in.Bytes(static_cast<std::size_t>(length));
    if (text.size() != static_cast<std::size_t>(length)) return false;
    out->assign(reinterpret_cast<const char*>(text.data()), text.size());
  }
  return Separator(in, status);
}

// The status of a parse that stopped: the separator's, else none (the data
// ended: the caller reads no records).
zbsStatus Stopped(const zbsByteReader& in, zbsStatus status) {
  if (status != 0) return status;
  // The reader running out of memory also makes a read come up short, so it is asked before the
  // stop is taken for the end of the data.
  return in.GetStatus() == zbs::kNoMemory ? zbs::kNoMemory : zbs::kEndOfFile;
}

// --- writing fields --------------------------------------------------------------

void Label(std::string* out, bool labelled, const char* label) {
  if (labelled) out->append(label);
}

// Pads with zeros on the left: 7 at width 3 becomes "007|". The width is a minimum and longer
// values are written whole, so a value must fit its width for Number to read it back.
void PutNumber(std::string* out, bool labelled, const char* label, std::int32_t value, int width) {
  Label(out, labelled, label);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", width, static_cast<int>(value));
  out->append(digits).push_back('|');
}

void PutFixed(std::string* out, bool labelled, const char* label, const std::string& text, std::size_t width,
              bool blankZeros = false) {
  Label(out, labelled, label);
  std::string field = text.substr(0, width);
  // Shorter texts are filled with blanks and longer ones were cut above, so the field has exactly
  // the width Fixed expects.
  field.resize(width, ' ');
  // Zero bytes become blanks only in labelled output; unlabelled output keeps the field's bytes as
  // they are.
  if (labelled && blankZeros)
    for (char& c : field)
      if (c == 0) c = ' ';
  out->append(field).push_back('|');
}

void PutCounted(std::string* out, bool labelled, const char* label, const std::string& text) {
  Label(out, labelled, label);
  // Cutting at 999 keeps the length at three digits: a text of 1200 characters is written as "999"
  // and its first 999 characters.
  const std::size_t length = std::min<std::size_t>(text.size(), kMaxCounted);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(length));
  out->append(digits).append(text, 0, length).push_back('|');
}

}  // namespace

// --- records ---------------------------------------------------------------------

zbsStatus zefAckRejectError::Parse(zbsByteReader& in) {
  zbsStatus status = 0;
  // The && chain reads the fields in data order and stops at the first that fails; those after it
  // keep their earlier values, so a record is usable only when Parse returns 0.
  const bool read = Fixed(in, 7, &formId, &status) && Fixed(in, 4, &copyNumber, &status) &&
                    Fixed(in, 4, &fieldId, &status) && Fixed(in, 6, &errorId, &status) &&
                    Counted(in, &form, &status) && Counted(in, &field, &status) &&
                    Counted(in, &description, &status) && Counted(in, &solution, &status) &&
                    Number(in, 1, &solutionApp, &status);
  return read ? zbsStatus{0} : Stopped(in, status);
}

void zefAckRejectError::Write(std::string* out, bool labelled) const {
  PutFixed(out, labelled, "\n\t^^^^^^^^\n\tFormID: ", formId, 7, true);
  PutFixed(out, labelled, "\n\tCopyNum: ", copyNumber, 4, true);
  PutFixed(out, labelled, "\n\tFieldID: ", fieldId, 4, true);
  PutFixed(out, labelled, "\n\tErrorID: ", errorId, 6, true);
  PutCounted(out, labelled, "\n\tForm w/Len: ", form);
  PutCounted(out, labelled, "\n\tField w/Len: ", field);
  PutCounted(out, labelled, "\n\tError Desc w/Len: ", description);
  PutCounted(out, labelled, "\n\tSolution w/Len: ", solution);
  PutNumber(out, labelled, "\n\tSolution App: ", solutionApp, 1);
}

std::uint32_t zefAckRejectError::GetLength() const {
  // 34 is the fixed part: 7 + 4 + 4 + 6 + 1 characters of fixed fields and four lengths of 3
  // digits. Separators and labels are not counted.
  return static_cast<std::uint32_t>(34 + form.size() + field.size() + description.size() + solution.size());
}

// Starts after the type digit and its separator, which ReadRecordType has already consumed.
zbsStatus zefAckHeader::Parse(zbsByteReader& in) {
  zbsStatus status = 0;
  // Number stores 32 bits while replyCode holds 16, so the code is read here and narrowed below.
  std::int32_t code = 0;
  const bool read = Number(in, 2, &requestType, &status) && Number(in, 2, &replyCodeType, &status) &&
                    Number(in, 3, &code, &status) && Number(in, 1, &replyCodeApp, &status) &&
                    Counted(in, &replyString, &status) && Counted(in, &etxDate, &status) &&
                    Fixed(in, 9, &ssn, &status) && Fixed(in, 16, &ero, &status);
  replyCode = static_cast<std::uint16_t>(code);
  return read ? zbsStatus{0} : Stopped(in, status);
}

void zefAckHeader::Write(std::string* out, bool labelled) const {
  // The type digit is written here although Parse does not read it; ReadRecordType needs it to
  // choose the class.
  PutNumber(out, labelled, "\n************************\nReply Type: ", GetRecordType(), 1);
  PutNumber(out, labelled, "\nRequest Type: ", requestType, 2);
  PutNumber(out, labelled, "\nReply Code Type: ", replyCodeType, 2);
  PutNumber(out, labelled, "\nReply Code: ", replyCode, 3);
  PutNumber(out, labelled, "\nReply Code App: ", replyCodeApp, 1);
  PutCounted(out, labelled, "\nReply String w/len: ", replyString);
  PutCounted(out, labelled, "\nETX Date w/len: ", etxDate);
  PutFixed(out, labelled, "\nSSN: ", ssn, 9);
  PutFixed(out, labelled, "\nERO: ", ero, 16);
}

std::uint32_t zefAckHeader::GetLength() const {
  // 40 is the type digit, the numbers of 2 + 2 + 3 + 1 digits, the fixed fields of 9 + 16
  // characters and two lengths of 3 digits.
  return static_cast<std::uint32_t>(40 + replyString.size() + etxDate.size());
}

// The common header fields come first in the data, so the base class must read them before the
// fields of this type.
zbsStatus zefAckCsm::Parse(zbsByteReader& in) {
  zbsStatus status = zefAckHeader::Parse(in);
  if (status != 0) return status;
  const bool read = Counted(in, &csmText, &status) && Counted(in, &csmDate, &status);
  return read ? zbsStatus{0} : Stopped(in, status);
}

void zefAckCsm::Write(std::string* out, bool labelled) const {
  zefAckHeader::Write(out, labelled);
  PutCounted(out, labelled, "\nCSM w/len: ", csmText);
  PutCounted(out, labelled, "\nCSM Date w/len: ", csmDate);
}

std::uint32_t zefAckCsm::GetLength() const {
  return zefAckHeader::GetLength() + static_cast<std::uint32_t>(csmText.size() + csmDate.size());
}

zbsStatus zefAckReturnStatus::Parse(zbsByteReader& in) {
  zbsStatus status = zefAckHeader::Parse(in);
  std::int32_t count = 0;
  // Testing the header's status first keeps these reads from running, and from replacing that
  // status, after a header that failed.
  const bool read = status == 0 && Fixed(in, 14, &dcn, &status) && Fixed(in, 14, &formSet, &status) &&
                    Fixed(in, 13, &authorityDate, &status) && Number(in, 2, &count, &status);
  // A negative count is taken as zero, since it would turn into a large number in the unsigned
  // field.
  rejectCount = static_cast<std::uint16_t>(count < 0 ? 0 : count);
  // One reject at a time: the count asks for nothing the data does not
  // hold. The entries of an earlier record are read over.
  std::size_t held = 0;
  for (; read && held < rejectCount && status == 0; ++held) {
    if (held == rejects.size()) status = zbs::Try([&] { rejects.emplace_back(); });
    if (status == 0) status = rejects[held].Parse(in);
  }
  // The loop has already stepped past the failed entry. With a count of 3 and a failure in the
  // third reject, held is 3 here and goes back to 2, so two rejects are kept. When the header
  // failed, held is 0 and must not be decremented.
  if (status != 0 && held > 0) --held;  // the reject that failed
  // Also drops entries left from an earlier record that had more rejects; held is never above the
  // current size, so this only shrinks.
  rejects.resize(held);
  if (status == 0 && !read) status = Stopped(in, status);
  return status;
}

void zefAckReturnStatus::Write(std::string* out, bool labelled) const {
  zefAckHeader::Write(out, labelled);
  PutFixed(out, labelled, "\nDCN: ", dcn, 14);
  PutFixed(out, labelled, "\nFormset: ", formSet, 14);
  PutFixed(out, labelled, "\nTax Auth Date: ", authorityDate, 13);
  // The count comes from the entries held, not from rejectCount, so it matches the rejects written
  // after it.
  PutNumber(out, labelled, "\nReject Count: ", static_cast<std::int32_t>(rejects.size()), 2);
  for (const zefAckRejectError& reject : rejects) reject.Write(out, labelled);
}

std::uint32_t zefAckReturnStatus::GetLength() const {
  // 43 is the fixed fields of 14 + 14 + 13 characters and the two digits of the count.
  std::uint32_t length = zefAckHeader::GetLength() + 43;
  for (const zefAckRejectError& reject : rejects) length += reject.GetLength();
  return length;
}

// --- reading and converting ------------------------------------------------------------

namespace zefAckReader {

namespace {

// The record count after "[" (up to "]"); false when the data does not
// start with "[".
bool ReadHead(zbsByteReader& in, long* count) {
  std::uint8_t c = 0;
  if (!in.U8(&c) || c != '[') return false;
  // One character more than the digits, for the zero that strtol needs at the end.
  char digits[kMaxCountDigits + 1];
  std::uint32_t length = 0;
  while (length < kMaxCountDigits && in.U8(&c) && c != ']') digits[length++] = static_cast<char>(c);
  // Without any digits, as in "[]", the count becomes 0 and the callers' loops read no record.
  digits[length] = 0;
  *count = std::strtol(digits, nullptr, 10);
  return true;
}

// The type of the next record and the separator after it: kEndOfFile when
// the data ended.
zbsStatus ReadRecordType(zbsByteReader& in, int* type) {
  std::uint8_t c = 0;
  if (!in.U8(&c)) return zbs::kEndOfFile;
  *type = c >= '0' && c <= '9' ? c - '0' : 0;
  if (*type != zefAckHeader::kCsm && *type != zefAckHeader::kReturnStatus) return zef::kBadAckRecordType;
  zbsStatus status = 0;
  // No separator and no status means the data ended right after the type digit.
  if (!Separator(in, &status) && status == 0) status = zbs::kEndOfFile;
  return status;
}

}  // namespace

// All or nothing: if "[3]" is followed by data that ends within the second record, the list comes
// back empty with status 0. A wrong character also empties the list but returns its status.
zbsStatus ReadRecords(zbsByteReader& in, zefAckRecords* records) {
  records->clear();
  long count = 0;
  if (!ReadHead(in, &count)) return 0;
  zbsStatus status = 0;
  for (long i = 0; i < count && status == 0; ++i) {
    int type = 0;
    if ((status = ReadRecordType(in, &type)) != 0) break;
    // The list takes ownership of each record, so every pass needs a new object, unlike
    // ReadReplies.
    std::unique_ptr<zefAckHeader> record;
    if (type == zefAckHeader::kCsm)
      record = zbs::New<zefAckCsm>(&status);
    else
      record = zbs::New<zefAckReturnStatus>(&status);
    if (status == 0) status = record->Parse(in);
    if (status == 0) status = zbs::Try([&] { records->push_back(std::move(record)); });
  }
  if (status != 0) records->clear();
  return status == zbs::kEndOfFile ? zbsStatus{0} : status;
}

// Turns each "^p" or "^P" into a line break and keeps any other caret, also one at the very end.
// "Line^pTwo" has its caret at index 4: the break is stored there, the 'p' is skipped, 'T' moves
// to index 5, and 9 characters become 8.
std::string DecodeCaretText(std::string text) {
  std::size_t caret = text.find('^');
  if (caret == std::string::npos) return text;
  // Decoded in place: the text only gets shorter.
  std::size_t kept = caret;
  for (std::size_t i = caret; i < text.size(); ++i) {
    if (text[i] == '^' && i + 1 < text.size() && (text[i + 1] == 'p' || text[i + 1] == 'P')) {
      text[kept++] = '\n';
      ++i;
    } else {
      text[kept++] = text[i];
    }
  }
  text.resize(kept);
  return text;
}

namespace {

// The converters take the record's texts: the loader reads every record
// into the same record object, and ConvertRecord converts a copy.

zbsStatus ConvertHeader(zefAckHeader& record, zefReply* reply) {
  // A field that is empty or starts with a blank counts as not given and leaves the reply's member
  // as it was.
  if (!record.ero.empty() && record.ero[0] != ' ') reply->ero = std::move(record.ero);
  if (!record.ssn.empty() && record.ssn[0] != ' ') reply->sender = std::move(record.ssn);
  if (!record.etxDate.empty()) reply->dateText = std::move(record.etxDate);
  // A reply code without a text is not added to the reply.
  if (record.replyString.empty()) return 0;
  return reply->AddCode(record.replyCode, static_cast<std::uint16_t>(record.replyCodeType),
                        DecodeCaretText(std::move(record.replyString)));
}

zbsStatus ParseDate(const std::string& text, zbsDate* date) {
  // Whatever the reason the date cannot be parsed, the caller gets kBadAckRecord.
  return date->Parse(text.c_str(), kAckDateFormat, nullptr) == 0 ? zbsStatus{0} : zef::kBadAckRecord;
}

zbsStatus ConvertCsm(zefAckCsm& record, zefReply* reply) {
  reply->kind = zefKind::kCsm;
  zbsStatus status = ConvertHeader(record, reply);
  if (status == 0 && !record.csmDate.empty()) status = ParseDate(record.csmDate, &reply->date);
  if (status == 0 && !record.csmText.empty()) reply->csmText = std::move(record.csmText);
  return status;
}

zbsStatus ConvertStatus(zefAckReturnStatus& record, zefReply* reply) {
  reply->kind = zefKind::kStatus;
  zbsStatus status = ConvertHeader(record, reply);
  // A blank date is allowed and leaves the reply's date as constructed; only a date that is given
  // but unreadable fails the record.
  if (status == 0 && !record.authorityDate.empty() && record.authorityDate[0] != ' ')
    status = ParseDate(record.authorityDate, &reply->date);
  if (status != 0) return status;
  // "F1040" followed by nine blanks has its last other character at index 4, so five characters
  // are kept.
  record.formSet.resize(record.formSet.find_last_not_of(' ') + 1);  // npos + 1: all blanks, none kept
  reply->formSetName = std::move(record.formSet);
  if (!record.dcn.empty() && record.dcn[0] != ' ') reply->dcn = std::move(record.dcn);
  // After a successful Parse this equals the number of rejects, because its loop ends without a
  // status only when all of them were read.
  reply->rejectCount = record.rejectCount;
  // Within the caller's zbs::Try: each reject's texts go straight into
  // its entry.
  reply->rejects.reserve(record.rejects.size());
  // Fixed fields keep their padding blanks here, and only the description and the solution can
  // hold coded line breaks. The reject's solutionApp is not carried over.
  for (zefAckRejectError& reject : record.rejects) {
    std::array<std::string, zefReplyReject::kTextCount>& texts = reply->rejects.emplace_back().texts;
    texts[zefReplyReject::kErrorId] = std::move(reject.errorId);
    texts[zefReplyReject::kFormId] = std::move(reject.formId);
    texts[zefReplyReject::kCopyNumber] = std::move(reject.copyNumber);
    texts[zefReplyReject::kFieldId] = std::move(reject.fieldId);
    texts[zefReplyReject::kForm] = std::move(reject.form);
    texts[zefReplyReject::kField] = std::move(reject.field);
    texts[zefReplyReject::kDescription] = DecodeCaretText(std::move(reject.description));
    texts[zefReplyReject::kSolution] = DecodeCaretText(std::move(reject.solution));
  }
  return 0;
}

// The reply of a record whose texts it takes.
std::unique_ptr<zefReply> TakeRecord(zbsStatus* status, zefAckHeader& record) {
  *status = 0;
  std::unique_ptr<zefReply> reply = zbs::New<zefReply>(status);
  if (*status != 0) return nullptr;
  *status = zbs::TryStatus([&] {
    // The casts are unchecked and every type other than kCsm is taken for a return status, so
    // callers may pass only objects of these two classes.
    return record.GetRecordType() == zefAckHeader::kCsm
               ? ConvertCsm(static_cast<zefAckCsm&>(record), reply.get())
               : ConvertStatus(static_cast<zefAckReturnStatus&>(record), reply.get());
  });
  // A reply filled only in part is dropped, but the texts already moved out of the record are
  // gone, so the record cannot be converted again.
  if (*status != 0) reply.reset();
  return reply;
}

}  // namespace

std::unique_ptr<zefReply> ConvertRecord(zbsStatus* status, const zefAckHeader* record) {
  *status = 0;
  if (record == nullptr) {
    *status = zbs::kBadArgument;
    return nullptr;
  }
  // TakeRecord empties the record it is given, while the caller's record is const and must keep
  // its texts.
  std::unique_ptr<zefAckHeader> copy;
  *status = zbs::Try([&] {
    if (const auto* csm = dynamic_cast<const zefAckCsm*>(record))
      copy = std::make_unique<zefAckCsm>(*csm);
    else if (const auto* returnStatus = dynamic_cast<const zefAckReturnStatus*>(record))
      copy = std::make_unique<zefAckReturnStatus>(*returnStatus);
  });
  // A record of another class matches neither cast and leaves the copy null.
  if (*status == 0 && copy == nullptr) *status = zef::kBadAckRecord;
  return *status == 0 ? TakeRecord(status, *copy) : nullptr;
}

// Keeps two outcomes apart: the return value tells whether the data could be read, *converted
// whether a record that was read could become a reply.
zbsStatus ReadReplies(zbsByteReader& in, zefReplyList* replies, zbsStatus* converted) {
  replies->clear();
  *converted = 0;
  long count = 0;
  if (!ReadHead(in, &count)) return 0;
  // One record of each type, read over again for every record of the file.
  zbsStatus status = 0;
  const std::unique_ptr<zefAckCsm> csm = zbs::New<zefAckCsm>(&status);
  const std::unique_ptr<zefAckReturnStatus> returnStatus =
      status == 0 ? zbs::New<zefAckReturnStatus>(&status) : nullptr;
  for (long i = 0; i < count && status == 0; ++i) {
    int type = 0;
    if ((status = ReadRecordType(in, &type)) != 0) break;
    zefAckHeader* record = type == zefAckHeader::kCsm ? static_cast<zefAckHeader*>(csm.get()) : returnStatus.get();
    // Reuse is sound only because a Parse that succeeds sets every field again, including the
    // texts moved away for the previous reply. After a failure some may be stale, so the loop ends
    // before converting.
    if ((status = record->Parse(in)) != 0) break;
    std::unique_ptr<zefReply> reply = TakeRecord(converted, *record);
    // A record that fails to convert adds no reply but does not end the loop: its bytes are
    // already consumed, so the next record starts in the right place.
    if (*converted == 0) *converted = zbs::Try([&] { replies->push_back(std::move(reply)); });
    // Running out of memory is the one conversion failure that ends the reading.
    if (*converted == zbs::kNoMemory) status = zbs::kNoMemory;
  }
  // Replies made before a reading failure are dropped too, so the caller never gets part of a
  // file.
  if (status != 0) replies->clear();
  return status == zbs::kEndOfFile ? zbsStatus{0} : status;
}

}  // namespace zefAckReader

// Two records give "[2]" and then the records with nothing in between. Only the unlabelled form
// can be read again, since labels stand where the parsers expect fields. On failure the output may
// hold a part.
zbsStatus zefWriteAckFile(const zefAckRecords& records, bool labelled, std::string* out) {
  return zbs::Try([&] {
    out->clear();
    out->append("[").append(std::to_string(records.size())).append("]");
    for (const auto& record : records) record->Write(out, labelled);
  });
}

// --- loading ------------------------------------------------------------------

namespace {

// The bytes of a file read at once (a record's lengths reach anywhere in
// it).
struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;
  // The bytes actually read, which can be fewer than were allocated.
  std::uint32_t size = 0;
};

// Reads the whole file, opened for reading only: the open status (for
// example kFileNotFound), kNoMemory, or a read error.
zbsStatus ReadFileBytes(const char* path, FileBytes* out) {
  zbsStatus status = 0;
  zbsFile file(&status, path);
  if (status != 0) return status;
  if ((status = file.Open(zbsFile::kRead, true)) != 0) return status;
  const std::uint32_t size = file.GetSize();
  // An empty file still gets one byte, so data is non-null whenever the file was opened and memory
  // sufficed. Load relies on this to tell a failed read from a failed open.
  out->data = zbs::NewArray<std::uint8_t>(&status, size == 0 ? 1 : size);
  if (status == 0) {
    status = file.ReadExact(out->data.get(), size, &out->size);
    if (status == zbs::kEndOfFile) status = 0;  // the file got shorter: what it held
  }
  (void)file.Close();  // a file opened for reading has nothing to lose at its close
  return status;
}

}  // namespace

// The path is copied, so the caller's string need not outlive the call; it must not be null.
zefAckFileLoader::zefAckFileLoader(zbsStatus* status, const char* path) {
  *status = zbs::Try([&] { m_path = path; });
}

// The result refers to the loader's own list: it lives as long as the loader, and the next Load
// empties it.
zefReplyList& zefAckFileLoader::Load(zbsStatus* status) {
  *status = 0;
  m_replies.clear();
  FileBytes bytes;
  // A file that cannot be opened gives no replies and no status; memory
  // running out or a failed read gives its status.
  if (const zbsStatus read = ReadFileBytes(m_path.c_str(), &bytes); read != 0) {
    *status = read == zbs::kNoMemory || bytes.data != nullptr ? read : zbsStatus{0};
    return m_replies;
  }
  // The reader works on a view of these bytes, so they must stay alive until ReadReplies returns.
  zbsByteReader in(std::span<const std::uint8_t>(bytes.data.get(), bytes.size));
  zbsStatus converted = 0;
  const zbsStatus read = zefAckReader::ReadReplies(in, &m_replies, &converted);
  // Translates reading failures for the caller: a wrong character within a record becomes
  // kDamaged, and others such as an unknown record type become kBadAckRecord. A conversion failure
  // is passed on unchanged, and the replies that did convert stay in the list.
  if (read != 0)
    *status = read == zbs::kNoMemory ? read : read == zef::kBadAckRecord ? zef::kDamaged : zef::kBadAckRecord;
  else
    *status = converted;
  return m_replies;
}

zbsStatus LoadAckFileReplies(const char* path, zefReplyList* out) {
  zbsStatus status = 0;
  zefAckFileLoader loader(&status, path);
  if (status != 0) return status;
  zefReplyList& replies = loader.Load(&status);
  if (status != 0) return status;
  // A file that cannot be opened, has no "[" at its start, states no records or ends early all
  // arrive here as an empty list without a status.
  if (replies.empty()) return zef::kNoAckReply;
  // The replies belong to the local loader and vanish with it, so the caller gets copies.
  return zefCopyReplies(replies, out);
}
