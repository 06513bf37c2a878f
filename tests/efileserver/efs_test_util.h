// Helpers of the filing server's tests: request files made by hand, and the
// program's readers over the server's answers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "efile/formats/zefAckFile.h"
#include "efile/formats/zefReplyReader.h"
#include "tests/support/tempdir.h"

namespace efstest {

inline const std::string kEnd = "[]\r\n";

struct RequestParts {
  // The identity record's values from position 2 (SSN, first and last
  // names); no identity record when empty.
  std::vector<std::string> identity = {"123456789", "JOHN", "DOE"};
  // One item per form set (product WTPR32 unless `product` says).
  std::vector<std::string> formSets = {"US1040"};
  std::string product = "WTPR32";
  std::string attachment = "packed return";
};

// A request file as the program writes it (docs/formats.md).
inline std::string MakeRequest(const RequestParts& parts) {
  std::string identity;
  if (!parts.identity.empty()) {
    identity = "21|4";
    for (const std::string& value : parts.identity) identity += "|" + value;
  }
  std::string items;
  std::string sizes;
  for (const std::string& formSet : parts.formSets) {
    const std::string record = parts.product + "|810309|" + formSet + "|1|2|0";
    items += record + "|" + kEnd;
    sizes += (sizes.empty() ? "" : ",") + std::to_string(record.size() + 1);
  }
  if (sizes.empty()) sizes = "0";
  std::string out = "1|0|1|" + std::to_string(identity.size()) + "|0" + kEnd;
  if (!identity.empty()) out += identity + kEnd;
  out += kEnd;
  out += "5|0|" + std::to_string(parts.formSets.size()) + "|" + sizes + "|" +
         std::to_string(parts.attachment.size()) + kEnd;
  out += items + parts.attachment + kEnd;
  return out;
}

inline std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The replies the program reads from a reply file's bytes.
struct ReadReplies {
  explicit ReadReplies(const std::string& bytes) {
    testsupport::TempDir dir;
    reader = std::make_unique<zefReplyReader>(&status, dir.Write("reply", bytes).c_str());
  }
  const zefReplyList& replies() const { return reader->GetReplies(); }
  zbsStatus status = 0;
  std::unique_ptr<zefReplyReader> reader;
};

// The replies the program makes of an acknowledgement file's bytes.
inline zbsStatus ReadAcks(const std::string& bytes, zefReplyList* replies) {
  testsupport::TempDir dir;
  return LoadAckFileReplies(dir.Write("ack", bytes).c_str(), replies);
}

// "CODE:TYPE" of each code entry, joined by ",".
inline std::string Codes(const zefReply& reply) {
  std::string out;
  for (const zefReplyCode& code : reply.codes)
    out += (out.empty() ? "" : ",") + std::to_string(code.code) + ":" + std::to_string(code.type);
  return out;
}

}  // namespace efstest
