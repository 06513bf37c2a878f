/*
 * Answers a data-download request in two passes over text held in memory. The first parses the
 * lines into items and refuses the request at the first line it cannot read; the second looks each
 * item up in the offers folder and appends one record per item, in request order. The reply is
 * assigned only once every item has succeeded, so a 400 or 404 leaves the caller's string
 * untouched.
 */
#include "tools/efileserver/efsUpdates.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

constexpr std::uint16_t kCurrent = 11004;
constexpr std::size_t kMaxName = 25;
constexpr std::size_t kMaxItems = 1000;

// The name is joined to the offers folder, so a slash must not pass. "." and ".." consist of
// allowed characters and need their own test.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > kMaxName || name == "." || name == "..") return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// [General] Version of an offer's ".ver" text; empty without one.
std::string OfferVersion(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  bool general = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // Any other section header turns this off again, so a Version key outside [General] is not
      // taken.
      general = line.rfind("[General]", 0) == 0;
    } else if (general && line.rfind("Version=", 0) == 0) {
      return line.substr(8);
    }
  }
  return std::string();
}

struct Item {
  unsigned kind = 0;
  unsigned value = 0;
  unsigned version = 0;
  unsigned index = 0;
  std::string name;
};

}  // namespace

// Non-digits are skipped: "5:1.10.4" gives 1104, and a text without a colon gives 0. Only the low
// 16 bits are kept, so 70000 becomes 4464.
std::uint32_t efsVersionNumber(const std::string& version) {
  const std::size_t colon = version.find(':');
  if (colon == std::string::npos) return 0;
  std::uint32_t number = 0;
  for (std::size_t i = colon + 1; i < version.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(version[i])) != 0) number = number * 10 + (version[i] - '0');
  return number & 0xFFFFu;
}

int efsAnswerUpdates(const std::string& offersDir, const std::string& request, std::string* reply,
                     const std::string& storedName) {
  std::istringstream in(request);
  std::string line;
  // Carriage returns are not stripped here, so a request with CRLF line ends gets 400.
  if (!std::getline(in, line) || line != "DDREQ 1") return 400;
  unsigned long long resume = 0;
  std::vector<Item> items;
  bool ended = false;
  while (!ended && std::getline(in, line)) {
    char word[16] = {};
    char name[64] = {};
    Item item;
    int used = 0;
    if (line == "end") {
      ended = true;
    } else if (line.rfind("header ", 0) == 0) {
      continue;
    } else if (std::sscanf(line.c_str(), "resume %llu%n", &resume, &used) == 1 && line[used] == '\0') {
      // The widths leave room for the terminating null in word and name. The %n offset must land
      // on the line's end, which refuses trailing text.
      continue;
    } else if (std::sscanf(line.c_str(), "%15s %u %u %u %u %63s%n", word, &item.kind, &item.value, &item.version,
                           &item.index, name, &used) == 6 &&
               std::string(word) == "item" && line[used] == '\0' && IsPlainName(name) && items.size() < kMaxItems) {
      item.name = name;
      items.push_back(item);
    } else {
      return 400;
    }
  }
  if (!ended) return 400;
  std::string out = "DDREP 1\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    const std::string path = offersDir + "/" + item.name;
    std::string bytes;
    std::uint16_t code = 0;
    if (item.kind == 6) {
      // A missing version file is answered like an equal version, not with 404.
      if (!ReadFile(path, &bytes) || efsVersionNumber(OfferVersion(bytes)) == item.version) {
        code = kCurrent;  // nothing newer offered
        bytes.clear();
      }
    } else if (item.kind == 1) {
      if (!ReadFile(path, &bytes)) return 404;
      const unsigned long long from = i == 0 ? resume : 0;
      // An offset equal to the size passes and yields an empty record.
      if (from > bytes.size()) return 400;
      bytes.erase(0, static_cast<std::size_t>(from));
    } else {
      return 400;
    }
    // The size counts the bytes actually sent: resuming at 100 in a 250-byte file announces 150.
    // The newline added after them is not counted.
    out += "record " + std::to_string(code) + " " + std::to_string(item.index) + " " + std::to_string(bytes.size()) +
           " " + (storedName.empty() ? item.name : storedName) + "\n";
    out += bytes;
    out += "\n";
  }
  out += "end\n";
  *reply = std::move(out);
  return 200;
}
