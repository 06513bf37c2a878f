#include "efile/formats/zefAckFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "efile/formats/status.h"
#include "efile/formats/zefReplyReader.h"
#include "foundation/alloc.h"
#include "foundation/zbsDate.h"
#include "foundation/zbsFile.h"

namespace {

constexpr std::uint32_t kMaxCountDigits = 9;
constexpr std::uint32_t kMaxCounted = 999;
// Month, day and year numbers, each optionally followed by one punctuation
// character.
constexpr std::uint8_t kAckDateFormat = 173;

// --- reading fields --------------------------------------------------------------

// A one-pass cursor over the bytes of a reader: fields are views of the
// bytes, checked against what is left. A field that the data cuts short
// answers false without a status; a field followed by anything but "|"
// answers false with zefm::kBadAckRecord.
class FieldCursor {
 public:
  explicit FieldCursor(zbsByteReader& in)
      : m_in(in),
        m_at(reinterpret_cast<const char*>(in.Data().data()) + in.Pos()),
        m_end(reinterpret_cast<const char*>(in.Data().data()) + in.Size()) {}
  FieldCursor(const FieldCursor&) = delete;
  FieldCursor& operator=(const FieldCursor&) = delete;
  // The reader goes on after what the cursor read.
  ~FieldCursor() { (void)m_in.Seek(m_in.Size() - static_cast<std::size_t>(m_end - m_at)); }  // within the data

  zbsStatus GetStatus() const { return m_status; }

  // The fields are read by code inlined into the record loops, so that the
  // cursor stays in registers.
  [[gnu::always_inline]] bool Fixed(std::size_t width, std::string_view* out) { return Take(width, out) && Separator(); }

  [[gnu::always_inline]] bool Number(std::size_t width, std::int32_t* out) {
    std::string_view digits;
    if (!Take(width, &digits)) return false;
    *out = Value(digits);
    return Separator();
  }

  [[gnu::always_inline]] bool Counted(std::string_view* out) {
    std::string_view digits;
    if (!Take(3, &digits)) return false;
    const int length = Value(digits);
    *out = {};
    if (length > 0 && !Take(static_cast<std::size_t>(length), out)) return false;
    return Separator();
  }

 private:
  [[gnu::always_inline]] bool Take(std::size_t n, std::string_view* out) {
    if (static_cast<std::size_t>(m_end - m_at) < n) {
      m_at = m_end;
      return false;
    }
    *out = std::string_view(m_at, n);
    m_at += n;
    return true;
  }

  // A field of digits read at once; any other text as zefTextToShort
  // reads it (a field is at most three digits wide).
  [[gnu::always_inline]] static std::int32_t Value(std::string_view digits) {
    std::int32_t value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return zefTextToShort(digits);
      value = value * 10 + (c - '0');
    }
    return value;
  }

  [[gnu::always_inline]] bool Separator() {
    if (m_at == m_end) return false;
    if (*m_at++ == '|') return true;
    m_status = zefm::kBadAckRecord;
    return false;
  }

  zbsByteReader& m_in;
  const char* m_at;
  const char* m_end;
  zbsStatus m_status = 0;
};

// The status of a parse that stopped: the separator's, else none (the data
// ended: the caller reads no records).
zbsStatus Stopped(const FieldCursor& in, bool read) {
  return read ? zbsStatus{0} : in.GetStatus() != 0 ? in.GetStatus() : zbs::kEndOfFile;
}

// The fields of a record as views, of the file's bytes while loading or of
// a record's texts when a record is converted.
struct HeaderView {
  std::int32_t requestType = 0;
  std::int32_t replyCodeType = 0;
  std::int32_t replyCode = 0;
  std::int32_t replyCodeApp = 0;
  std::string_view replyString, etxDate, ssn, ero;
};

struct RejectView {
  std::string_view formId, copyNumber, fieldId, errorId, form, field, description, solution;
  std::int32_t solutionApp = 0;
};

struct CsmView {
  std::string_view csmText, csmDate;
};

struct StatusView {
  std::string_view dcn, formSet, authorityDate;
  std::int32_t rejectCount = 0;
};

[[gnu::always_inline]] inline bool ParseHeader(FieldCursor& in, HeaderView* v) {
  return in.Number(2, &v->requestType) && in.Number(2, &v->replyCodeType) && in.Number(3, &v->replyCode) &&
         in.Number(1, &v->replyCodeApp) && in.Counted(&v->replyString) && in.Counted(&v->etxDate) &&
         in.Fixed(9, &v->ssn) && in.Fixed(16, &v->ero);
}

[[gnu::always_inline]] inline bool ParseReject(FieldCursor& in, RejectView* v) {
  return in.Fixed(7, &v->formId) && in.Fixed(4, &v->copyNumber) && in.Fixed(4, &v->fieldId) &&
         in.Fixed(6, &v->errorId) && in.Counted(&v->form) && in.Counted(&v->field) && in.Counted(&v->description) &&
         in.Counted(&v->solution) && in.Number(1, &v->solutionApp);
}

[[gnu::always_inline]] inline bool ParseCsm(FieldCursor& in, CsmView* v) { return in.Counted(&v->csmText) && in.Counted(&v->csmDate); }

// The fixed fields of a return status and its reject count (0 for a
// negative one).
[[gnu::always_inline]] inline bool ParseStatus(FieldCursor& in, StatusView* v) {
  const bool read = in.Fixed(14, &v->dcn) && in.Fixed(14, &v->formSet) && in.Fixed(13, &v->authorityDate) &&
                    in.Number(2, &v->rejectCount);
  if (v->rejectCount < 0) v->rejectCount = 0;
  return read;
}

// The rejects after a return status, one at a time: the count asks for
// nothing the data does not hold. *rejects is read over from its start.
[[gnu::always_inline]] inline zbsStatus ParseRejects(FieldCursor& in, std::int32_t count, std::vector<RejectView>* rejects) {
  rejects->clear();
  for (std::int32_t i = 0; i < count; ++i) {
    if (zbsStatus s = zbs::Try([&] { rejects->emplace_back(); }); s != 0) return s;
    const bool read = ParseReject(in, &rejects->back());
    if (!read) {
      rejects->pop_back();  // the reject that failed
      return Stopped(in, read);
    }
  }
  return 0;
}

// --- writing fields --------------------------------------------------------------

void Label(std::string* out, bool labelled, const char* label) {
  if (labelled) out->append(label);
}

// A number in exactly `width` characters, as the reader takes it: a value
// read from a file fits its field; a wider one set by a caller keeps its
// last digits.
void PutNumber(std::string* out, bool labelled, const char* label, std::int32_t value, int width) {
  Label(out, labelled, label);
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%0*d", width, static_cast<int>(value));
  out->append(digits + (n > width ? n - width : 0)).push_back('|');
}

void PutFixed(std::string* out, bool labelled, const char* label, const std::string& text, std::size_t width,
              bool blankZeros = false) {
  Label(out, labelled, label);
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  if (labelled && blankZeros)
    for (char& c : field)
      if (c == 0) c = ' ';
  out->append(field).push_back('|');
}

void PutCounted(std::string* out, bool labelled, const char* label, const std::string& text) {
  Label(out, labelled, label);
  const std::size_t length = std::min<std::size_t>(text.size(), kMaxCounted);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(length));
  out->append(digits).append(text, 0, length).push_back('|');
}

}  // namespace

// --- records ---------------------------------------------------------------------

namespace {

void TakeReject(const RejectView& v, zefAckRejectError* out) {
  out->formId.assign(v.formId);
  out->copyNumber.assign(v.copyNumber);
  out->fieldId.assign(v.fieldId);
  out->errorId.assign(v.errorId);
  out->form.assign(v.form);
  out->field.assign(v.field);
  out->description.assign(v.description);
  out->solution.assign(v.solution);
  out->solutionApp = v.solutionApp;
}

void TakeHeader(const HeaderView& v, zefAckHeader* out) {
  out->requestType = v.requestType;
  out->replyCodeType = v.replyCodeType;
  out->replyCode = static_cast<std::int16_t>(v.replyCode);  // three characters: -99 to 999
  out->replyCodeApp = v.replyCodeApp;
  out->replyString.assign(v.replyString);
  out->etxDate.assign(v.etxDate);
  out->ssn.assign(v.ssn);
  out->ero.assign(v.ero);
}

}  // namespace

// The record parsers keep what they read only when the whole part read.
// Texts are at most 999 characters, so their copies stay within zbs::Try.

zbsStatus zefAckRejectError::Parse(zbsByteReader& in) {
  FieldCursor cursor(in);
  RejectView view;
  const bool read = ParseReject(cursor, &view);
  return read ? zbs::Try([&] { TakeReject(view, this); }) : Stopped(cursor, read);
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
  return static_cast<std::uint32_t>(34 + form.size() + field.size() + description.size() + solution.size());
}

zbsStatus zefAckHeader::Parse(zbsByteReader& in) {
  FieldCursor cursor(in);
  HeaderView view;
  const bool read = ParseHeader(cursor, &view);
  return read ? zbs::Try([&] { TakeHeader(view, this); }) : Stopped(cursor, read);
}

void zefAckHeader::Write(std::string* out, bool labelled) const {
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
  return static_cast<std::uint32_t>(40 + replyString.size() + etxDate.size());
}

zbsStatus zefAckCsm::Parse(zbsByteReader& in) {
  zbsStatus status = zefAckHeader::Parse(in);
  if (status != 0) return status;
  FieldCursor cursor(in);
  CsmView view;
  const bool read = ParseCsm(cursor, &view);
  return read ? zbs::Try([&] {
    csmText.assign(view.csmText);
    csmDate.assign(view.csmDate);
  })
              : Stopped(cursor, read);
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
  if (status != 0) return status;
  FieldCursor cursor(in);
  StatusView view;
  std::vector<RejectView> views;
  const bool read = ParseStatus(cursor, &view);
  status = read ? ParseRejects(cursor, view.rejectCount, &views) : Stopped(cursor, read);
  if (status != 0) return status;
  return zbs::Try([&] {
    dcn.assign(view.dcn);
    formSet.assign(view.formSet);
    authorityDate.assign(view.authorityDate);
    rejectCount = static_cast<std::uint16_t>(view.rejectCount);
    rejects.resize(views.size());
    for (std::size_t i = 0; i < views.size(); ++i) TakeReject(views[i], &rejects[i]);
  });
}

void zefAckReturnStatus::Write(std::string* out, bool labelled) const {
  zefAckHeader::Write(out, labelled);
  PutFixed(out, labelled, "\nDCN: ", dcn, 14);
  PutFixed(out, labelled, "\nFormset: ", formSet, 14);
  PutFixed(out, labelled, "\nTax Auth Date: ", authorityDate, 13);
  PutNumber(out, labelled, "\nReject Count: ", static_cast<std::int32_t>(rejects.size()), 2);
  for (const zefAckRejectError& reject : rejects) reject.Write(out, labelled);
}

std::uint32_t zefAckReturnStatus::GetLength() const {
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
  char digits[kMaxCountDigits + 1];
  std::uint32_t length = 0;
  while (length < kMaxCountDigits && in.U8(&c) && c != ']') digits[length++] = static_cast<char>(c);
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
  if (*type != zefAckHeader::kCsm && *type != zefAckHeader::kReturnStatus) return zefm::kBadAckRecordType;
  if (!in.U8(&c)) return zbs::kEndOfFile;
  return c == '|' ? zbsStatus{0} : zefm::kBadAckRecord;
}

}  // namespace

zbsStatus ReadRecords(zbsByteReader& in, zefAckRecords* records) {
  records->clear();
  long count = 0;
  if (!ReadHead(in, &count)) return 0;
  zbsStatus status = 0;
  for (long i = 0; i < count && status == 0; ++i) {
    int type = 0;
    if ((status = ReadRecordType(in, &type)) != 0) break;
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

namespace {

// Where the first caret of a text is, or its size. The texts of a record
// are short: a plain loop, not a call.
std::size_t FindCaret(const char* text, std::size_t size) {
  std::size_t i = 0;
  while (i < size && text[i] != '^') ++i;
  return i;
}

// Every caret followed by p or P becomes a line feed, in place: the text
// only gets shorter. Answers the new length.
std::size_t DecodeCarets(char* text, std::size_t size) {
  std::size_t kept = FindCaret(text, size);
  for (std::size_t i = kept; i < size; ++i) {
    const char c = text[i];
    if (c == '^' && i + 1 < size && (text[i + 1] == 'p' || text[i + 1] == 'P')) {
      text[kept++] = '\n';
      ++i;
    } else {
      text[kept++] = c;
    }
  }
  return kept;
}

void DecodeCarets(std::string* text) { text->resize(DecodeCarets(text->data(), text->size())); }

// How a record's texts become a reply's: copies held by the reply (a
// record converted on its own), or references to the bytes of a file the
// caller keeps, decoded in place.
class TextMaker {
 public:
  TextMaker() = default;
  explicit TextMaker(std::span<std::uint8_t> bytes) : m_base(reinterpret_cast<char*>(bytes.data())), m_refer(true) {}

  // The texts are set in place (the loader's way: nothing is made
  // elsewhere and moved in). Within zbs::Try: a copy may be made.
  void Set(zefText* to, std::string_view text) const {
    if (m_refer)
      to->SetReferred(text);
    else
      to->assign(text);
  }

  // The text with its caret-p pairs turned into line feeds.
  void SetDecoded(zefText* to, std::string_view text) const {
    if (FindCaret(text.data(), text.size()) == text.size()) return Set(to, text);
    if (m_refer) {
      // The view is part of the caller's bytes: the same characters,
      // writable.
      char* at = m_base + (text.data() - m_base);
      to->SetReferred(std::string_view(at, DecodeCarets(at, text.size())));
      return;
    }
    std::string copy(text);
    DecodeCarets(&copy);
    to->assign(copy);
  }

 private:
  char* m_base = nullptr;
  bool m_refer = false;
};

}  // namespace

std::string DecodeCaretText(std::string text) {
  DecodeCarets(&text);
  return text;
}

namespace {

// The last date text parsed and what it gave: the records of a file mostly
// carry the same dates.
struct DateMemo {
  char text[kMaxCounted + 1] = {};
  std::size_t length = 0;
  bool held = false;
  zbsStatus status = 0;
  zbsDate date;
};

zbsStatus ParseDate(std::string_view text, zbsDate* date, DateMemo* memo) {
  if (memo->held && std::string_view(memo->text, memo->length) == text) {
    if (memo->status == 0) *date = memo->date;
    return memo->status;
  }
  // A counted text is at most 999 characters; it reads as a C text (up to
  // a zero it may hold).
  const std::size_t length = std::min<std::size_t>(text.size(), kMaxCounted);
  std::memcpy(memo->text, text.data(), length);
  memo->text[length] = 0;
  memo->length = length;
  memo->held = length == text.size();
  memo->date = *date;
  memo->status = memo->date.Parse(memo->text, kAckDateFormat, nullptr) == 0 ? zbsStatus{0} : zefm::kBadAckRecord;
  if (memo->status == 0) *date = memo->date;
  return memo->status;
}

// A record's fields as views: its type, its header, and the part of its
// type.
struct RecordView {
  std::uint8_t type = zefAckHeader::kReturnStatus;
  HeaderView header;
  CsmView csm;
  StatusView status;
};

zbsStatus ConvertHeader(const HeaderView& record, const TextMaker& texts, zefReply* reply) {
  if (!record.ero.empty() && record.ero[0] != ' ') texts.Set(&reply->ero, record.ero);
  if (!record.ssn.empty() && record.ssn[0] != ' ') texts.Set(&reply->sender, record.ssn);
  if (!record.etxDate.empty()) texts.Set(&reply->dateText, record.etxDate);
  if (record.replyString.empty()) return 0;
  zefReplyCode& code = reply->codes.emplace_back();
  code.code = static_cast<std::uint16_t>(record.replyCode);
  code.type = static_cast<std::uint16_t>(record.replyCodeType);
  texts.SetDecoded(&code.text, record.replyString);
  return 0;
}

// Within the caller's zbs::TryStatus: the record's texts are copied into
// the reply.
zbsStatus ConvertView(const RecordView& record, std::span<const RejectView> rejects, const TextMaker& texts,
                      DateMemo* memo, zefReply* reply) {
  if (record.type == zefAckHeader::kCsm) {
    reply->kind = zefKind::kCsm;
    zbsStatus status = ConvertHeader(record.header, texts, reply);
    if (status == 0 && !record.csm.csmDate.empty()) status = ParseDate(record.csm.csmDate, &reply->date, memo);
    if (status == 0 && !record.csm.csmText.empty()) texts.Set(&reply->csmText, record.csm.csmText);
    return status;
  }
  const StatusView& fields = record.status;
  reply->kind = zefKind::kStatus;
  zbsStatus status = ConvertHeader(record.header, texts, reply);
  if (status == 0 && !fields.authorityDate.empty() && fields.authorityDate[0] != ' ')
    status = ParseDate(fields.authorityDate, &reply->date, memo);
  if (status != 0) return status;
  const std::size_t last = fields.formSet.find_last_not_of(' ');
  texts.Set(&reply->formSetName, fields.formSet.substr(0, last == std::string_view::npos ? 0 : last + 1));
  if (!fields.dcn.empty() && fields.dcn[0] != ' ') texts.Set(&reply->dcn, fields.dcn);
  reply->rejectCount = static_cast<std::uint16_t>(fields.rejectCount);
  if (rejects.empty()) return 0;
  reply->rejects.reserve(rejects.size());
  for (const RejectView& reject : rejects) {
    std::array<zefText, zefReplyReject::kTextCount>& made = reply->rejects.emplace_back().texts;
    texts.Set(&made[zefReplyReject::kErrorId], reject.errorId);
    texts.Set(&made[zefReplyReject::kFormId], reject.formId);
    texts.Set(&made[zefReplyReject::kCopyNumber], reject.copyNumber);
    texts.Set(&made[zefReplyReject::kFieldId], reject.fieldId);
    texts.Set(&made[zefReplyReject::kForm], reject.form);
    texts.Set(&made[zefReplyReject::kField], reject.field);
    texts.SetDecoded(&made[zefReplyReject::kDescription], reject.description);
    texts.SetDecoded(&made[zefReplyReject::kSolution], reject.solution);
  }
  return 0;
}

// The reply of a record's views; null with the status when it does not
// convert.
std::unique_ptr<zefReply> MakeReply(zbsStatus* status, const RecordView& record, std::span<const RejectView> rejects,
                                    const TextMaker& texts, DateMemo* memo) {
  *status = 0;
  std::unique_ptr<zefReply> reply = zbs::New<zefReply>(status);
  if (*status != 0) return nullptr;
  *status = zbs::TryStatus([&] { return ConvertView(record, rejects, texts, memo, reply.get()); });
  if (*status != 0) reply.reset();
  return reply;
}

HeaderView ViewOf(const zefAckHeader& record) {
  HeaderView view;
  view.requestType = record.requestType;
  view.replyCodeType = record.replyCodeType;
  view.replyCode = record.replyCode;
  view.replyCodeApp = record.replyCodeApp;
  view.replyString = record.replyString;
  view.etxDate = record.etxDate;
  view.ssn = record.ssn;
  view.ero = record.ero;
  return view;
}

RejectView ViewOf(const zefAckRejectError& reject) {
  RejectView view;
  view.formId = reject.formId;
  view.copyNumber = reject.copyNumber;
  view.fieldId = reject.fieldId;
  view.errorId = reject.errorId;
  view.form = reject.form;
  view.field = reject.field;
  view.description = reject.description;
  view.solution = reject.solution;
  view.solutionApp = reject.solutionApp;
  return view;
}

}  // namespace

std::unique_ptr<zefReply> ConvertRecord(zbsStatus* status, const zefAckHeader* record) {
  *status = 0;
  if (record == nullptr) {
    *status = zbs::kBadArgument;
    return nullptr;
  }
  RecordView view;
  view.type = record->GetRecordType();
  view.header = ViewOf(*record);
  std::vector<RejectView> rejects;
  if (const auto* csm = dynamic_cast<const zefAckCsm*>(record)) {
    view.csm = {csm->csmText, csm->csmDate};
  } else if (const auto* returnStatus = dynamic_cast<const zefAckReturnStatus*>(record)) {
    view.status = {returnStatus->dcn, returnStatus->formSet, returnStatus->authorityDate, returnStatus->rejectCount};
    *status = zbs::Try([&] {
      rejects.reserve(returnStatus->rejects.size());
      for (const zefAckRejectError& reject : returnStatus->rejects) rejects.push_back(ViewOf(reject));
    });
  } else {
    *status = zefm::kBadAckRecord;
  }
  DateMemo memo;
  return *status == 0 ? MakeReply(status, view, rejects, TextMaker(), &memo) : nullptr;
}

zbsStatus ReadReplies(std::span<std::uint8_t> bytes, zefReplyList* replies, zbsStatus* converted) {
  replies->clear();
  zbsByteReader in(bytes);
  const TextMaker texts(bytes);
  *converted = 0;
  long count = 0;
  if (!ReadHead(in, &count)) return 0;
  // The records are read as views of the bytes and converted at once; the
  // list is sized by what the bytes can hold, never by the count alone.
  zbsStatus status = 0;
  std::vector<RejectView> rejects;
  DateMemo memo;
  for (long i = 0; i < count && status == 0; ++i) {
    RecordView record;
    int type = 0;
    if ((status = ReadRecordType(in, &type)) != 0) break;
    record.type = static_cast<std::uint8_t>(type);
    {
      FieldCursor cursor(in);
      bool read = ParseHeader(cursor, &record.header);
      if (read && type == zefAckHeader::kCsm) {
        read = ParseCsm(cursor, &record.csm);
        rejects.clear();
      } else if (read) {
        read = ParseStatus(cursor, &record.status);
        if (read) status = ParseRejects(cursor, record.status.rejectCount, &rejects);
      }
      if (status == 0 && !read) status = Stopped(cursor, read);
    }
    if (status != 0) break;
    std::unique_ptr<zefReply> reply = MakeReply(converted, record, rejects, texts, &memo);
    if (*converted == 0) *converted = zbs::Try([&] { replies->push_back(std::move(reply)); });
    if (*converted == zbs::kNoMemory) status = zbs::kNoMemory;
  }
  if (status != 0) replies->clear();
  return status == zbs::kEndOfFile ? zbsStatus{0} : status;
}

}  // namespace zefAckReader

zbsStatus zefWriteAckFile(const zefAckRecords& records, bool labelled, std::string* out) {
  return zbs::Try([&] {
    out->clear();
    out->append("[").append(std::to_string(records.size())).append("]");
    for (const auto& record : records) record->Write(out, labelled);
  });
}

// --- loading ------------------------------------------------------------------

namespace {

// Reads the whole file, opened for reading only, into *data (a record's
// lengths reach anywhere in it): the open status (for example
// kFileNotFound), kNoMemory, or a read error.
template <class Bytes>
zbsStatus ReadFileBytes(const char* path, Bytes* data, std::uint32_t* read) {
  zbsStatus status = 0;
  zbsFile file(&status, path);
  if (status != 0) return status;
  if ((status = file.Open(zbsFile::kRead, true)) != 0) return status;
  const std::uint32_t size = file.GetSize();
  // No acknowledgement file of the service comes near the bound: a larger
  // one is damage, not a reason to take the memory.
  if (size > zefAckFileLoader::kMaxBytes) {
    (void)file.Close();  // opened for reading: nothing to lose
    return zbs::kCorrupt;
  }
  // Only the bytes read are used: the block is not cleared.
  data->reset(static_cast<std::uint8_t*>(zbs::Allocate(size == 0 ? 1 : size)));
  if (*data == nullptr) status = zbs::kNoMemory;
  if (status == 0) {
    status = file.ReadExact(data->get(), size, read);
    if (status == zbs::kEndOfFile) status = 0;  // the file got shorter: what it held
  }
  (void)file.Close();  // a file opened for reading has nothing to lose at its close
  return status;
}

}  // namespace

void zefAckFileLoader::FreeBytes::operator()(std::uint8_t* bytes) const { std::free(bytes); }

zefAckFileLoader::zefAckFileLoader(zbsStatus* status, const char* path) {
  *status = zbs::Try([&] { m_path = path; });
}

zefReplyList& zefAckFileLoader::Load(zbsStatus* status) {
  *status = 0;
  m_replies.clear();
  m_bytes.reset();
  std::uint32_t size = 0;
  // A file that cannot be opened gives no replies and no status; memory
  // running out or a failed read gives its status.
  if (const zbsStatus read = ReadFileBytes(m_path.c_str(), &m_bytes, &size); read != 0) {
    *status = read == zbs::kNoMemory || read == zbs::kCorrupt || m_bytes != nullptr ? read : zbsStatus{0};
    return m_replies;
  }
  zbsStatus converted = 0;
  const zbsStatus read =
      zefAckReader::ReadReplies(std::span<std::uint8_t>(m_bytes.get(), size), &m_replies, &converted);
  if (read != 0)
    *status = read == zbs::kNoMemory ? read : read == zefm::kBadAckRecord ? zbs::kCorrupt : zefm::kBadAckRecord;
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
  if (replies.empty()) return zefm::kNoAckReply;
  return zefCopyReplies(replies, out);
}
