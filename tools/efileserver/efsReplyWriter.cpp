/*
 * Builds the reply file and the acknowledgement file as strings in memory. A reply file goes
 * through PutReply, which writes a head with PutHead and then the lines that depend on the kind;
 * PutLine is the one place that ends lines, so the cleaning and cutting of text happen there. An
 * acknowledgement file has no lines at all: its fields follow each other, each closed by "|",
 * through PutNumber, PutFixed and PutCounted. The functions keep no state and append to the
 * caller's string, so the order of the calls is the layout of the file.
 */
#include "tools/efileserver/efsReplyWriter.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace {

constexpr std::size_t kMaxLine = 998;

// One line of a reply file: line ends become blanks, the line keeps what a
// reader keeps, and CR LF ends it.
void PutLine(std::string* out, std::string_view text) {
  // The cut comes before the cleaning and counts the whole line with its key, so a long value
  // loses its tail, never its key. A CR LF inside the text becomes two blanks.
  std::string line(text.substr(0, kMaxLine));
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::replace(line.begin(), line.end(), '\n', ' ');
  out->append(line);
  out->append("\r\n");
}

// A header value: no ";" (it would end the value) and no line end.
std::string HeaderValue(std::string_view value) {
  std::string kept(value);
  // Only ";" is handled here; line ends are replaced later, when PutHead passes the finished
  // header to PutLine.
  std::replace(kept.begin(), kept.end(), ';', ' ');
  return kept;
}

// With form set "A", no sender and one code, the first line is "Reply: submit-tax; formset=A;
// codes=1;". The count must agree with the code lines below, hence the minimum of 1: an empty list
// still writes one line.
void PutHead(std::string* out, const efsReply& reply) {
  std::string header = "Reply: " + HeaderValue(reply.kind) + ";";
  const auto pair = [&](std::string_view key, std::string_view value) {
    if (value.empty()) return;
    header += " ";
    header += key;
    header += "=";
    header += HeaderValue(value);
    header += ";";
  };
  pair("formset", reply.formSet);
  pair("sender", reply.sender);
  pair("codes", std::to_string(std::max<std::size_t>(reply.codes.size(), 1)));
  if (!reply.rejects.empty()) pair("reject-count", std::to_string(reply.rejects.size()));
  PutLine(out, header);
  PutLine(out, "Date: " + reply.date);
  PutLine(out, "");
  if (reply.codes.empty()) {
    // A reply has at least one code line; an empty one would be refused.
    PutLine(out, "0 ");
    return;
  }
  for (const efsReplyCode& code : reply.codes) PutLine(out, std::to_string(code.code) + " " + code.text);
}

bool HasKindLines(const std::string& kind) { return kind == "csm" || kind == "status" || kind == "unknown"; }

void PutReply(std::string* out, const efsReply& reply) {
  PutHead(out, reply);
  if (HasKindLines(reply.kind)) {
    // The line is written even without a date, so that the kind line stays at the same place after
    // the head.
    PutLine(out, reply.quotedDate.empty() ? std::string() : "\"" + reply.quotedDate + "\"");
    // The reader drops the kind line's first three characters.
    PutLine(out, "MSG" + reply.kindText);
    // Groups are numbered from 1 in the order of the vector.
    int number = 0;
    for (const efsReplyReject& reject : reply.rejects) {
      PutLine(out, "Reject " + std::to_string(++number));
      PutLine(out, "IRSCodes=" + reject.errorId + "," + reject.formId + "," + reject.copyNumber + "," +
                       reject.fieldId);
      PutLine(out, "F: " + reject.form);
      PutLine(out, "L: " + reject.field);
      PutLine(out, "D: " + reject.description);
      PutLine(out, "S: " + reject.solution);
    }
  }
  // A nested reply gets its head only; its own rejects and nested replies are not followed.
  for (const efsReply& nested : reply.nested) {
    PutLine(out, "---");
    PutHead(out, nested);
  }
}

// A number zero-padded to its width (its lowest digits when longer).
void PutDigits(std::string* out, std::uint32_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  // Cutting first also keeps the subtraction below from wrapping. With width 3, 7 gives "007" and
  // 1234 gives "234".
  if (digits.size() > width) digits.erase(0, digits.size() - width);
  out->append(width - digits.size(), '0');
  out->append(digits);
}

void PutNumber(std::string* out, std::uint32_t value, std::size_t width) {
  PutDigits(out, value, width);
  out->push_back('|');
}

// With width 4, "ABC" gives "ABC |" and "ABCDE" gives "ABCD|".
void PutFixed(std::string* out, std::string_view text, std::size_t width) {
  const std::string_view kept = text.substr(0, width);
  out->append(kept);
  out->append(width - kept.size(), ' ');
  out->push_back('|');
}

void PutCounted(std::string* out, std::string_view text) {
  // 999 is the largest length that three digits can state, so the count always matches the bytes
  // that follow: "OK" gives "002OK|".
  const std::string_view kept = text.substr(0, 999);
  PutDigits(out, static_cast<std::uint32_t>(kept.size()), 3);
  out->append(kept);
  out->push_back('|');
}

}  // namespace

efsReply efsMakeReply(std::string kind, std::string formSet, std::string date, std::vector<efsReplyCode> codes) {
  efsReply reply;
  reply.kind = std::move(kind);
  reply.formSet = std::move(formSet);
  reply.date = std::move(date);
  reply.codes = std::move(codes);
  return reply;
}

std::string efsWriteReplyFile(const std::vector<efsReply>& replies) {
  std::string out;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    PutReply(&out, replies[i]);
    // The mark depends on the position, so an empty list gives an empty string without "----".
    PutLine(&out, i + 1 < replies.size() ? "--" : "----");
  }
  return out;
}

std::string efsWriteAckFile(const std::vector<efsAckRecord>& records) {
  std::string out = "[" + std::to_string(records.size()) + "]";
  for (const efsAckRecord& record : records) {
    PutNumber(&out, record.csm ? 1 : 0, 1);
    PutNumber(&out, record.requestType, 2);
    PutNumber(&out, record.replyCodeType, 2);
    PutNumber(&out, record.replyCode, 3);
    PutNumber(&out, record.replyCodeApp, 1);
    PutCounted(&out, record.replyString);
    PutCounted(&out, record.etxDate);
    PutFixed(&out, record.ssn, 9);
    PutFixed(&out, record.ero, 16);
    // A CSM record ends after its two texts; the fields from the DCN on belong to the other record
    // type.
    if (record.csm) {
      PutCounted(&out, record.csmText);
      PutCounted(&out, record.csmDate);
      continue;
    }
    PutFixed(&out, record.dcn, 14);
    PutFixed(&out, record.formSet, 14);
    PutFixed(&out, record.authorityDate, 13);
    // The count has two digits, so rejects after the 99th are left out and the number written
    // equals the groups written.
    const std::size_t count = std::min<std::size_t>(record.rejects.size(), 99);
    PutNumber(&out, static_cast<std::uint32_t>(count), 2);
    for (std::size_t i = 0; i < count; ++i) {
      const efsAckReject& reject = record.rejects[i];
      PutFixed(&out, reject.formId, 7);
      PutFixed(&out, reject.copyNumber, 4);
      PutFixed(&out, reject.fieldId, 4);
      PutFixed(&out, reject.errorId, 6);
      PutCounted(&out, reject.form);
      PutCounted(&out, reject.field);
      PutCounted(&out, reject.description);
      PutCounted(&out, reject.solution);
      PutNumber(&out, reject.solutionApp, 1);
    }
  }
  return out;
}
