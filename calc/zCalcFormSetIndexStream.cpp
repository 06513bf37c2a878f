/*
 * Keeps a text cache of the name tables of a library's form sets, marked with a stamp that tells
 * whether it still applies. Writing builds each table from its form-set definition, collects the
 * text in memory and replaces the file in one call, unless a well-formed file already carries the
 * stamp. Reading checks the layout of the whole file before it uses one record. A missing,
 * malformed or differently stamped file is not an error: the table is then built from the
 * definition.
 */
#include "calc/zCalcFormSetIndexStream.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "foundation/zbsFile.h"
#include "returnmodel/io/ztfMemoryStream.h"
#include "returnmodel/io/ztfNameTable.h"

namespace {

constexpr std::string_view kCheckSum = " [CheckSum]";
constexpr std::string_view kSetCount = " [FormSet Count]";
// The largest cache file read: anything longer is not one of ours.
constexpr std::size_t kMaxFile = 64u << 20;

// Splits text into lines; the last line must end with a newline.
class Lines {
 public:
  explicit Lines(std::string_view text) : m_text(text) {}
  // Text after the last newline is not handed out: Next returns false and m_at stays before it, so
  // AtEnd is false too.
  bool Next(std::string_view* line) {
    const std::size_t end = m_text.find('\n', m_at);
    if (end == std::string_view::npos) return false;
    *line = m_text.substr(m_at, end - m_at);
    m_at = end + 1;
    return true;
  }
  std::size_t At() const { return m_at; }
  bool AtEnd() const { return m_at == m_text.size(); }

 private:
  std::string_view m_text;
  std::size_t m_at = 0;
};

// A decimal number filling the text (before an optional suffix).
template <class T>
bool Number(std::string_view text, std::string_view suffix, T* value) {
  // The suffix must match exactly, including its leading space: "7 [CheckSum]" leaves "7" to
  // convert.
  if (!suffix.empty()) {
    if (text.size() < suffix.size() || text.substr(text.size() - suffix.size()) != suffix) return false;
    text.remove_suffix(suffix.size());
  }
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // The conversion must use up the text, so "12x" fails, and a value too large for T fails as
  // well: "70000" is refused for a 16-bit count.
  return error == std::errc() && end == text.data() + text.size();
}

// The bytes of a memory stream.
std::string Contents(zbsStatus* status, ztfMemoryStream* memory) {
  std::string bytes;
  zbs::Try(status, [&] { bytes.resize(memory->GetLength()); });
  if (*status != 0) return {};
  memory->Rewind();
  // A short read that reports no error still becomes kReadFailed, so a non-zero status marks every
  // incomplete result.
  if (!bytes.empty() && memory->Read(status, bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size() &&
      *status == 0) {
    *status = zbs::kReadFailed;
  }
  return bytes;
}

}  // namespace

// The records are views into content, so a Parsed is filled in place and must outlive every use of
// its records; changing or moving content could leave them dangling.
struct zCalcFormSetIndexStream::Parsed {
  std::string content;
  std::uint32_t stamp = 0;
  struct Record {
    std::string_view name;
    std::string_view table;  // the table's text form
  };
  std::vector<Record> records;
};

bool zCalcFormSetIndexStream::Parse(Parsed* parsed) const {
  std::ifstream in(m_path, std::ios::binary);
  if (!in) return false;
  std::string file;
  // A file that cannot be held is no file to use.
  if (zbs::Try([&] { file.assign(std::istreambuf_iterator<char>(in), {}); }) != zbs::kOk) return false;
  if (file.size() > kMaxFile) return false;
  // The length line, then exactly that many bytes.
  const std::size_t newline = file.find('\n');
  std::uint32_t length = 0;
  if (newline == std::string::npos || !Number(std::string_view(file).substr(0, newline), "", &length)) return false;
  // With stamp 7 and no form sets the content is 13 + 18 = 31 bytes, so the file is "31", a
  // newline and those bytes: 34 - 2 - 1 = 31. A file cut short fails here.
  if (file.size() - newline - 1 != length) return false;
  parsed->content = file.substr(newline + 1);
  const std::string_view content(parsed->content);
  Lines lines(content);
  std::string_view line;
  std::uint16_t count = 0;
  if (!lines.Next(&line) || !Number(line, kCheckSum, &parsed->stamp)) return false;
  if (!lines.Next(&line) || !Number(line, kSetCount, &count)) return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    Parsed::Record record;
    if (!lines.Next(&record.name)) return false;
    // The table text starts after the name line, at its version line, which is where ztfNameTable
    // wrote it and where ReadTable starts reading it back.
    const std::size_t start = lines.At();
    std::uint16_t version = 0, entries = 0;
    if (!lines.Next(&line) || !Number(line, " [Version]", &version) || version != ztf::kNameTableVersion) return false;
    if (!lines.Next(&line) || !Number(line, "", &entries)) return false;
    for (std::uint32_t e = 0; e < entries; ++e) {
      std::uint16_t number = 0;
      // An entry takes two lines: the first is skipped unchecked, the second must be a 16-bit
      // number. Too high an entry count runs out of lines or meets one of the wrong form.
      if (!lines.Next(&line) || !lines.Next(&line) || !Number(line, "", &number)) return false;
    }
    record.table = content.substr(start, lines.At() - start);
    parsed->records.push_back(record);
  }
  return lines.AtEnd();
}

bool zCalcFormSetIndexStream::ReadStamp(std::uint32_t* stamp) const {
  Parsed parsed;
  if (!Parse(&parsed)) return false;
  *stamp = parsed.stamp;
  return true;
}

zbsStatus zCalcFormSetIndexStream::Write(std::uint32_t stamp, zfdFormLibrary* library, bool* written) {
  if (written != nullptr) *written = false;
  if (library == nullptr) return zbs::kNullItem;
  std::uint32_t stored = 0;
  // ReadStamp parses the whole file, so a damaged file is rewritten even if its stamp line
  // matches. An up-to-date file returns 0 with written left false.
  if (ReadStamp(&stored) && stored == stamp) return 0;

  zbsStatus status = 0;
  ztfMemoryStream memory;
  {
    ztfMemoryStreamWriter out(&status, &memory, zbsStream::kText | zbsStream::kOutput);
    if (status != 0) return status;
    out.PutText(std::to_string(stamp).c_str());
    out.PutText(std::string(kCheckSum).c_str()).PutChar('\n');
    out.PutText(std::to_string(library->GetFormSetCount()).c_str());
    out.PutText(std::string(kSetCount).c_str()).PutChar('\n');
    for (std::uint16_t i = 0; status == 0 && i < library->GetFormSetCount(); ++i) {
      zfdFormDefSet* definition = library->GetFormSet(i);
      // Leaving from inside the loop keeps the old file, since nothing reaches the disk before
      // zbsReplaceFile.
      if (definition == nullptr) return zbs::kNotFound;
      std::unique_ptr<ztfNameTable> table = zbs::New<ztfNameTable>(&status, &status, definition);
      if (status != 0) return status;
      out.PutText(definition->GetName()).PutChar('\n');
      table->Write(&status, &out);
    }
    // The status is taken after Sync so that a failure while flushing counts too, and the writer's
    // scope ends before the memory is read.
    out.Sync();
    if (status == 0) status = out.GetStatus();
  }
  if (status != 0) return status;
  std::string content = Contents(&status, &memory);
  std::string file;
  zbs::Try(&status, [&] { file = std::to_string(content.size()) + "\n" + content; });
  if (status != 0) return status;
  status = zbsReplaceFile(m_path.c_str(), file.data(), file.size());
  if (status == 0 && written != nullptr) *written = true;
  return status;
}

std::unique_ptr<ztfNameTable> zCalcFormSetIndexStream::ReadTable(zbsStatus* status, zfdFormDefSet* definition,
                                                                  std::uint32_t stamp) const {
  if (*status != 0) return nullptr;
  if (definition == nullptr) {
    *status = zbs::kNullItem;
    return nullptr;
  }
  Parsed parsed;
  if (Parse(&parsed) && parsed.stamp == stamp) {
    for (const Parsed::Record& record : parsed.records) {
      if (record.name != definition->GetName()) continue;
      // Trouble with the cached record stays in this local status; the caller's status is left for
      // failures that also rule out building the table.
      zbsStatus read = 0;
      ztfMemoryStream memory;
      memory.Write(&read, record.table.data(), static_cast<std::uint32_t>(record.table.size()));
      std::unique_ptr<ztfNameTable> table = zbs::New<ztfNameTable>(status, definition);
      if (!table) return nullptr;
      if (read == 0) {
        ztfMemoryStreamReader in(&read, &memory, zbsStream::kText | zbsStream::kInput);
        if (read == 0) table->Read(&read, &in);
      }
      if (read == 0) return table;
      break;  // a record that does not read: the table is built instead
    }
  }
  // Reached when the cache gives no usable table; unlike the one above, this constructor gets the
  // status and fills the table from the definition itself.
  std::unique_ptr<ztfNameTable> table = zbs::New<ztfNameTable>(status, status, definition);
  if (*status != 0) return nullptr;
  return table;
}
