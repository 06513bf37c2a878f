#include "efile/formats/zefReplyReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "efile/formats/status.h"
#include "foundation/alloc.h"
#include "foundation/zbsObject.h"

namespace {

constexpr std::uint32_t kMaxLine = zefReplyReader::kLineSize - 1;
constexpr int kMaxEmptyLines = 3;
constexpr std::uint16_t kInformationLevel = 10;

struct KindWord {
  std::string_view word;
  std::int32_t kind;
};
constexpr KindWord kKinds[] = {
    {"validation-check", zefKind::kValidation}, {"version-check", zefKind::kVersion},
    {"submit-tax", zefKind::kSubmitTax},        {"submit-batch", zefKind::kSubmitBatch},
    {"csm", zefKind::kCsm},                     {"status", zefKind::kStatus},
    {"unknown", zefKind::kUnknown},             {"status-volume", zefKind::kStatusVolume},
    {"validate-volume", zefKind::kValidateVolume},
};

// isspace of the C locale, without a call into the C library.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string_view DropFirst(std::string_view text, std::size_t n) { return text.substr(std::min(n, text.size())); }

// The text up to the next ";" (or the end); the rest after it.
std::string_view TakeUntilSemicolon(std::string_view* text) {
  const std::size_t end = text->find(';');
  std::string_view value = text->substr(0, end);
  *text = end == std::string_view::npos ? std::string_view() : text->substr(end + 1);
  return value;
}

bool IsKindWithLines(std::int32_t kind) {
  return kind == zefKind::kCsm || kind == zefKind::kStatus || kind == zefKind::kUnknown;
}

void ShowServerText(std::string_view text) {
  // The server's line is shown as it is: it is never a format. A line is
  // at most kMaxLine characters.
  char shown[zefReplyReader::kLineSize];
  const std::size_t length = std::min<std::size_t>(text.size(), kMaxLine);
  std::memcpy(shown, text.data(), length);
  shown[length] = 0;
  zbsStatus status = 0;
  (void)DebugMessageBox(&status, shown, nullptr, kInformationLevel, kAnswerYes);  // an information box
}

// The first CR or LF of data[from, end), or end. Eight characters are
// tested at once for one below 14 (CR); only such a word is looked at
// character by character.
std::uint32_t FindLineEnd(const char* data, std::uint32_t from, std::uint32_t end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::uint32_t i = from;
  while (i < end) {
    if (end - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, data + i, 8);
      if (((word - kOnes * ('\r' + 1)) & ~word & kHighs) == 0) {
        i += 8;
        continue;
      }
    }
    for (const std::uint32_t stop = std::min(i + 8, end); i < stop; ++i)
      if (data[i] == '\n' || data[i] == '\r') return i;
  }
  return end;
}

}  // namespace

std::int16_t zefTextToShort(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(value & 0xFFFF);
}

zefReplyReader::zefReplyReader(zbsStatus* status, const char* path) { *status = ReadReplies(path); }

zbsStatus zefReplyReader::Fill() {
  m_position = m_end = 0;
  if (m_ended) return 0;
  zbsStatus status = m_file->ReadExact(m_chunk.get(), kChunkSize, &m_end);
  if (status == zbs::kEndOfFile) {
    m_ended = true;
    status = 0;
  }
  return status;
}

zbsStatus zefReplyReader::ReadLine() {
  m_line = {};
  if (m_position == m_end) {
    if (zbsStatus s = Fill(); s != 0) return s;
    if (m_end == 0) return zbs::kEndOfFile;
  }
  std::uint32_t gathered = 0;  // characters kept in m_buffer from earlier pieces
  for (;;) {
    const char* const data = reinterpret_cast<const char*>(m_chunk.get());
    const std::uint32_t stop = FindLineEnd(data, m_position, m_end);
    const std::uint32_t take = std::min(stop - m_position, kMaxLine - gathered);
    if (stop < m_end && gathered == 0) {
      m_line = std::string_view(data + m_position, take);
    } else {
      std::memcpy(m_buffer + gathered, data + m_position, take);
      gathered += take;
      m_line = std::string_view(m_buffer, gathered);
    }
    if (stop == m_end) {
      // The piece ends inside the line: the line goes on in the next one,
      // or ends with the file.
      if (zbsStatus s = Fill(); s != 0) return s;
      if (m_end == 0) return 0;
      continue;
    }
    m_position = stop + 1;
    if (data[stop] == '\r') {
      if (m_position == m_end && !m_ended) {
        // The LF that may follow is in the next piece: the line moves out
        // of this one first.
        if (gathered == 0) std::memcpy(m_buffer, m_line.data(), m_line.size());
        m_line = std::string_view(m_buffer, m_line.size());
        if (zbsStatus s = Fill(); s != 0) return s;
      }
      if (m_position < m_end && m_chunk[m_position] == '\n') ++m_position;
    }
    return 0;
  }
}

zbsStatus zefReplyReader::ReadReplies(const char* path) {
  m_replies.clear();
  m_keptLength = 1;
  m_position = m_end = 0;
  m_ended = false;
  m_closed = false;
  zbsStatus status = 0;
  m_file = zbs::New<zbsFile>(&status, &status, path);
  if (status == 0) status = m_file->Open(zbsFile::kRead, true);
  if (status == 0) m_chunk = zbs::NewArray<std::uint8_t>(&status, kChunkSize);
  while (status == 0) {
    std::unique_ptr<zefReply> reply = zbs::New<zefReply>(&status);
    if (status != 0) break;
    status = ReadHeaderAndDate(reply.get());
    if (status == 0) status = ReadBody(reply.get());
    // A reply is whole once its separator is read: the file ending before
    // that (a connection cut, a disk full) leaves a reply that may lack the
    // very codes that matter, and the file is damaged.
    if (status == zbs::kEndOfFile && !m_closed) status = zefm::kReplyCutShort;
    if (status == 0 || status == zbs::kEndOfFile) {
      if (zbsStatus added = zbs::Try([&] { m_replies.push_back(std::move(reply)); }); added != 0) status = added;
    }
  }
  if (status == zbs::kEndOfFile) status = 0;
  if (!m_replies.empty() && m_replies.front()->formSetName == "all") {
    if (m_replies.front()->replyCount > 0)
      m_replies.erase(m_replies.begin());
    else if (m_replies.size() > 1)
      status = zefm::kSummaryMismatch;
  }
  if (m_file != nullptr && m_file->IsOpen()) (void)m_file->Close();  // read only: nothing to lose at its close
  m_file.reset();
  m_chunk.reset();
  return status;
}

zbsStatus zefReplyReader::ReadHeaderAndDate(zefReply* reply) {
  zbsStatus status = ReadHeader(reply);
  return status == 0 ? ReadDateLine(reply) : status;
}

zbsStatus zefReplyReader::ReadHeader(zefReply* reply) {
  m_codeCount = 1;
  for (int empty = 0;;) {
    zbsStatus status = ReadLine();
    if (status == zbs::kEndOfFile) return zefm::kNoReplyHeader;
    if (status != 0) return status;
    if (!m_line.empty()) break;
    if (++empty > kMaxEmptyLines) return zefm::kNoReplyHeader;
  }
  if (!Contains(m_line, "Reply: ")) return zefm::kNoReplyHeader;
  const std::size_t blank = m_line.find(' ');
  if (blank == std::string_view::npos || blank == 0) return zefm::kBadReplyHeader;
  std::string_view rest = m_line.substr(blank + 1);
  const std::size_t semicolon = rest.find(';');
  if (semicolon == std::string_view::npos || semicolon == 0) return zefm::kBadReplyHeader;
  const std::string_view word = rest.substr(0, semicolon);
  reply->kind = zefKind::kOther;
  for (const KindWord& each : kKinds)
    if (each.word == word) reply->kind = each.kind;
  rest.remove_prefix(semicolon + 1);
  while (!rest.empty()) {
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) break;
    // An empty key (the text begins with "=") drops the pair like any
    // unknown key: up to the next ";".
    const std::string_view key = rest.substr(0, equals);
    rest.remove_prefix(equals + 1);
    const std::string_view value = TakeUntilSemicolon(&rest);
    zbsStatus status = zbs::Try([&] {
      if (key == "sender") reply->sender.assign(value);
      else if (key == "formset") reply->formSetName.assign(value);
      else if (key == "cc-auth") reply->cardAuthorization.assign(value);
      else if (key == "order-num") reply->orderNumber.assign(value);
    });
    if (status != 0) return status;
    if (key == "codes") m_codeCount = static_cast<std::uint16_t>(zefTextToShort(value));
    else if (key == "reject-count") reply->rejectCount = static_cast<std::uint16_t>(zefTextToShort(value));
    else if (key == "length") m_keptLength = static_cast<std::uint16_t>(zefTextToShort(value));
    else if (key == "id") reply->id = static_cast<std::uint16_t>(zefTextToShort(value));
    else if (key == "replies") reply->replyCount = static_cast<std::uint16_t>(zefTextToShort(value));
  }
  return 0;
}

zbsStatus zefReplyReader::ReadDateLine(zefReply* reply) {
  zbsStatus status = ReadLine();
  if (status != 0) return status;
  const std::size_t blank = m_line.find(' ');
  if (m_line.empty() || !Contains(m_line, "Date: ") || blank == std::string_view::npos || blank == 0)
    return zefm::kBadReplyDate;
  return zbs::Try([&] { reply->dateText.assign(m_line.substr(blank + 1)); });
}

zbsStatus zefReplyReader::ReadEmptyLine() {
  zbsStatus status = ReadLine();
  return status != 0 ? status : m_line.empty() ? zbsStatus{0} : zefm::kNoBlankAfterDate;
}

zbsStatus zefReplyReader::ReadBody(zefReply* reply) {
  zbsStatus status = ReadEmptyLine();
  if (status == 0) status = ReadCodeLines(reply);
  if (status == 0 && IsKindWithLines(reply->kind)) {
    status = ReadKindDate(reply);
    if (status == 0) status = ReadKindLine(reply);
  }
  while (status == 0) {
    if ((status = ReadLine()) != 0) break;
    if (m_line == "---")
      status = ReadNested(reply);
    else if (Contains(m_line, "----")) {
      m_closed = true;
      return zbs::kEndOfFile;  // the reply and the file end here
    }
    else if (Contains(m_line, "--"))
      return 0;
    else
      status = zefm::kBadReplySeparator;
  }
  return status;
}

zbsStatus zefReplyReader::ReadNested(zefReply* reply) {
  zbsStatus status = 0;
  std::unique_ptr<zefReply> nested = zbs::New<zefReply>(&status);
  if (status != 0) return status;
  status = ReadHeaderAndDate(nested.get());
  if (status == 0) {
    status = ReadEmptyLine();
    if (status == zefm::kNoBlankAfterDate) return status;  // fails the reply that holds it
  }
  if (status == 0) status = ReadCodeLines(nested.get());
  if (status == 0 || status == zbs::kEndOfFile) {
    const zbsStatus added = reply->AddNested(std::move(nested));
    return added != 0 ? added : status;
  }
  // A nested reply that does not read is left out; reading goes on.
  return status == zbs::kNoMemory ? status : zbsStatus{0};
}

zbsStatus zefReplyReader::ReadCodeLines(zefReply* reply) {
  if (m_codeCount == 0) return zefm::kBadCodeLines;
  // Room for the usual few codes at once; the count is the file's, so it
  // sizes no more than that.
  constexpr std::uint16_t kCodesAtOnce = 8;
  zbsStatus status = zbs::Try([&] { reply->codes.reserve(std::min(m_codeCount, kCodesAtOnce)); });
  if (status != 0) return status;
  for (std::uint16_t i = 0; i < m_codeCount; ++i) {
    if ((status = ReadLine()) != 0) return status;
    if (m_keptLength == 0) continue;
    if (m_line.empty()) return zefm::kBadCodeLines;
    const std::size_t blank = m_line.find(' ');
    if (blank == std::string_view::npos || blank == 0) {
      status = zefm::kBadCodeLine;  // kept only when it is the last code line
      continue;
    }
    const auto code = static_cast<std::uint16_t>(zefTextToShort(m_line.substr(0, blank)));
    std::string text;
    if ((status = zbs::Try([&] { text.assign(m_line.substr(blank + 1)); })) != 0) return status;
    if ((status = reply->AddCode(code, 1, std::move(text))) != 0) return status;
  }
  return status;
}

zbsStatus zefReplyReader::ReadKindDate(zefReply* reply) {
  zbsStatus status = ReadLine();
  if (status != 0 || m_line.empty()) return status;
  const std::size_t open = m_line.find('"');
  const std::size_t close = open == std::string_view::npos ? open : m_line.find('"', open + 1);
  if (close == std::string_view::npos || close == open + 1) return zefm::kBadReplyDate;
  const std::string_view quoted = m_line.substr(open + 1, close - open - 1);
  const int month = zefTextToShort(quoted.substr(0, 2));
  const int day = zefTextToShort(DropFirst(quoted, 2).substr(0, 2));
  const int year = zefTextToShort(DropFirst(quoted, 4));
  (void)reply->date.SetDate(month, day, year);  // a date that is not one leaves the reply's date as it was
  return 0;
}

zbsStatus zefReplyReader::ReadKindLine(zefReply* reply) {
  zbsStatus status = ReadLine();
  if (status != 0) return status;
  if (!m_line.empty()) {
    const std::string_view rest = DropFirst(m_line, 3);
    if (reply->kind == zefKind::kCsm) {
      status = zbs::Try([&] { reply->csmText.assign(rest); });
    } else if (reply->kind == zefKind::kStatus && Contains(rest, "dcn=")) {
      std::string_view dcn = rest.substr(rest.find("dcn=") + 4);
      status = zbs::Try([&] { reply->dcn.assign(TakeUntilSemicolon(&dcn)); });
    } else {
      ShowServerText(rest);
    }
  }
  if (status == 0 && reply->rejectCount > 0) status = ReadRejectLines(reply);
  return status;
}

zbsStatus zefReplyReader::ReadRejectLines(zefReply* reply) {
  // Room for the usual one or two rejects at once (the count is the
  // file's: it sizes no more than that).
  constexpr std::uint16_t kRejectsAtOnce = 2;
  if (zbsStatus s = zbs::Try([&] { reply->rejects.reserve(std::min(reply->rejectCount, kRejectsAtOnce)); }); s != 0)
    return s;
  for (std::uint16_t group = 0; group < reply->rejectCount; ++group) {
    zbsStatus status = ReadLine();
    if (status == 0) status = ReadLine();
    if (status != 0) return status;
    if (!Contains(m_line, "IRSCodes=")) return zefm::kNoRejectCodes;
    std::array<zefText, zefReplyReject::kTextCount> texts;
    std::string_view codes = m_line.substr(m_line.find('=') + 1);
    status = zbs::Try([&] {
      for (int i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? codes.find(',') : std::string_view::npos;
        texts[i].assign(codes.substr(0, comma));
        codes = comma == std::string_view::npos ? std::string_view() : codes.substr(comma + 1);
      }
    });
    // Lines: form, field, error description, solution.
    for (int i = zefReplyReject::kForm; status == 0 && i <= zefReplyReject::kSolution; ++i) {
      if ((status = ReadLine()) == 0) status = zbs::Try([&] { texts[i].assign(DropFirst(m_line, 3)); });
    }
    if (status == 0) status = reply->AddReject(std::move(texts));
    if (status != 0) return status;
  }
  return 0;
}
