/*
 * Reads and edits INI files, a whole file at a time. Reading and writing start alike:
 * ResolveProfilePath turns the name into a path, ReadLines splits the file, and SectionOf, then
 * EntryOf, sort out each line. A read walks the lines until it meets the key and copies the answer
 * into the caller's buffer through CopyOut or CopyList. A write rebuilds the list of lines in
 * memory and hands the joined text to zbsReplaceFile. Nothing is kept between calls, so each one
 * reads the file anew.
 */
#include "platform/winini/profile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "foundation/zbsFile.h"

namespace {

// Strips blanks and tabs alone. Other control characters stay, which the marker in
// GetPrivateProfileInt depends on.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The lines of a file, without their line ends; *bytes (when given) gets
// the file as it is, *exists whether it could be read.
std::vector<std::string> ReadLines(const std::string& path, std::string* bytes = nullptr, bool* exists = nullptr) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (exists) *exists = static_cast<bool>(in);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The stream takes a copy of all, so all can still be moved into *bytes below. A last line
  // without a line end is returned too, and a final line end adds no empty line.
  std::istringstream text(all);
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (bytes) *bytes = std::move(all);
  return lines;
}

// The section name of a "[name]" line; false for other lines.
bool SectionOf(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  // Text after the first "]" is ignored: "[ a ] x" names section "a".
  std::size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

// The key and value of a "key=value" line; false for other lines.
bool EntryOf(const std::string& line, std::string* key, std::string* value) {
  // The first "=" splits the line, so "a=b=c" has key "a" and value "b=c".
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';') return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return true;
}

bool MakeDirectories(const std::string& dir) {
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 steps over a leading slash: "/a/b" makes "/a", then "/a/b". In the
    // last round pos is npos and substr gives the whole path.
    pos = dir.find('/', pos + 1);
    partial = dir.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::uint32_t CopyOut(const std::string& text, char* buffer, std::uint32_t size) {
  if (!buffer || size == 0) return 0;
  // One byte is kept for the zero: "hello" with size 5 copies "hell" and answers 4.
  std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

// A list of zero-terminated names ending in a second zero, cut to fit.
std::uint32_t CopyList(const std::vector<std::string>& names, char* buffer, std::uint32_t size) {
  if (!buffer || size < 2) {
    if (buffer && size) buffer[0] = '\0';
    return 0;
  }
  std::uint32_t used = 0;
  for (const auto& name : names) {
    if (used + name.size() + 1 > size - 1) {
      std::uint32_t room = size - 2 - used;
      std::memcpy(buffer + used, name.data(), room);
      used += room;
      buffer[used] = '\0';
      buffer[used + 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + used, name.data(), name.size());
    used += static_cast<std::uint32_t>(name.size());
    buffer[used++] = '\0';
  }
  // The closing zero is not counted: "a" and "bc" in a large buffer give a, 0, b, c, 0, 0 and the
  // answer 5.
  buffer[used] = '\0';
  return used;
}

}  // namespace

std::string GetConfigDirectory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored in favour of HOME.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/calvarin";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config/calvarin";
}

std::string ResolveProfilePath(const char* fileName) {
  std::string name = fileName ? fileName : "";
  if (name.find('/') != std::string::npos) return name;
  std::string dir = GetConfigDirectory();
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      // The spelling on disk replaces the one asked for. Without a match the name stays as given,
      // so a write creates the file under that spelling.
      if (strcasecmp(e->d_name, name.c_str()) == 0) {
        name = e->d_name;
        break;
      }
    }
    closedir(d);
  }
  return dir + "/" + name;
}

std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                                      char* buffer, std::uint32_t size, const char* fileName) {
  std::vector<std::string> lines = ReadLines(ResolveProfilePath(fileName));
  std::vector<std::string> names;
  std::string current;
  bool inSection = false;
  for (const auto& line : lines) {
    std::string name, k, v;
    if (SectionOf(line, &name)) {
      // Set anew at each header, so a repeated section is read as well; the first matching key in
      // file order wins.
      inSection = section && Same(name, section);
      if (!section) names.push_back(name);
      continue;
    }
    if (!section || !inSection || !EntryOf(line, &k, &v)) continue;
    if (!key) {
      names.push_back(k);
    } else if (Same(k, key)) {
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      return CopyOut(v, buffer, size);
    }
  }
  if (!section || !key) return CopyList(names, buffer, size);
  return CopyOut(Trim(defaultText ? defaultText : ""), buffer, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
  char buf[64];
  // The default is a marker character, so a missing key can be told from a present one. An empty
  // value ("n=") copies nothing and strtol makes it 0, not defaultValue; "12abc" gives 12.
  if (GetPrivateProfileString(section, key, "\x01", buf, sizeof buf, fileName) == 1 && buf[0] == '\x01')
    return defaultValue;
  return static_cast<int>(std::strtol(buf, nullptr, 10));
}

int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* fileName) {
  if (!section) return 0;
  // A value is one line: a line break in it would add entries of its own.
  std::string oneLine;
  if (value) {
    oneLine = value;
    oneLine = oneLine.substr(0, oneLine.find_first_of("\r\n"));
    value = oneLine.c_str();
  }
  std::string path = ResolveProfilePath(fileName);
  std::string before;
  bool exists = false;
  std::vector<std::string> lines = ReadLines(path, &before, &exists);
  std::vector<std::string> out;
  bool inSection = false, sectionSeen = false, done = false;
  std::size_t sectionEnd = 0;  // the line after the section's last entry
  for (const auto& line : lines) {
    std::string name, k, v;
    if (SectionOf(line, &name)) {
      // Only the first section of this name is edited. Reads meet that one first, so a value
      // written there is the one they find.
      inSection = Same(name, section) && !sectionSeen;
      if (inSection) {
        sectionSeen = true;
        if (!key) continue;  // the whole section goes
        out.push_back(line);
        sectionEnd = out.size();
        continue;
      }
      out.push_back(line);
      continue;
    }
    if (inSection) {
      if (!key) continue;
      // Only the first matching key is replaced, and it keeps the file's spelling of its name.
      // With a null value the line is simply not copied to out.
      if (!done && EntryOf(line, &k, &v) && Same(k, key)) {
        done = true;
        if (value) out.push_back(k + "=" + value);
        sectionEnd = out.size();
        continue;
      }
      out.push_back(line);
      // Blank lines do not move the insertion point: adding y=2 to "[A]", "x=1", "", "[B]" puts it
      // after x=1, before the blank line.
      if (!Trim(line).empty()) sectionEnd = out.size();
      continue;
    }
    out.push_back(line);
  }
  if (key && value && !done) {
    std::string entry = std::string(key) + "=" + value;
    if (sectionSeen) {
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    } else {
      out.push_back("[" + std::string(section) + "]");
      out.push_back(entry);
    }
  }
  std::string text;
  for (const auto& line : out) text += line + "\n";
  // A file that would be written as it is stays untouched: writing it
  // again costs two flushes to the disk (the file's and its folder's).
  if (exists && text == before) return 1;
  std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) return 0;
  return zbsReplaceFile(path.c_str(), text.data(), text.size()) == 0 ? 1 : 0;
}
