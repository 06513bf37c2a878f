/*
 * Reads one section of an INI file into numeric options, paths and form folders, and writes that
 * section back while copying the rest of the file. Product strings supply the section name and the
 * key texts. Load finds the file, rebuilds the key list and hands each key=value line to
 * ApplyEntry, which also passes folders and the program directory on to the base class. Save looks
 * the file up again, has WriteEntries build the body and puts it in place of the old section.
 */
#include "shell/app/ztpEngineOptions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/alloc.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsString.h"
#include "platform/winini/profile.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/framework/zafResString.h"

namespace {

namespace fs = std::filesystem;

std::string Trim(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The key against a key text in which "#" stands for a run of digits.
bool KeyMatches(const std::string& pattern, const std::string& key) {
  std::size_t k = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] == '#') {
      // The run of digits is taken whole, without backing up: "Dir#" matches "dir12" but not
      // "dir", and "Dir#1" does not match "Dir21".
      const std::size_t start = k;
      while (k < key.size() && std::isdigit(static_cast<unsigned char>(key[k]))) ++k;
      if (k == start) return false;
    } else {
      if (k >= key.size() || std::tolower(static_cast<unsigned char>(pattern[p])) !=
                                 std::tolower(static_cast<unsigned char>(key[k]))) {
        return false;
      }
      ++k;
    }
  }
  return k == key.size();
}

// The line's "[name]" header cut after its "]", when its first non-blank
// character is "["; else empty.
std::string Header(const std::string& line) {
  const std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] != '[') return std::string();
  const std::size_t close = trimmed.find(']');
  return close == std::string::npos ? trimmed : trimmed.substr(0, close + 1);
}

bool IsHeader(const std::string& line) { return !Trim(line).empty() && Trim(line)[0] == '['; }

void StripCr(std::string* line) {
  if (!line->empty() && line->back() == '\r') line->pop_back();
}

// A numeric key must be listed here, since its presence in m_options is what makes ApplyEntry read
// it as a number; 1220 and 1221 are left out because they hold paths.
constexpr std::uint16_t kNumberKeys[] = {1212, 1213, 1214, 1215, 1216, 1217, 1218, 1219, 1222, 1223, 1224, 1225};

}  // namespace

ztpEngineOptions::ztpEngineOptions(std::string fileName) : m_fileName(std::move(fileName)) { Reset(); }

// Has to run before an entry is applied, as it puts the numeric keys into m_options. Load does not
// call it, so an option the file omits keeps the value it had.
void ztpEngineOptions::Reset() {
  for (std::uint16_t key : kNumberKeys) m_options[key] = 0;
  for (std::uint16_t key : {1212, 1216, 1224, 1225}) m_options[key] = 1;
  for (std::uint16_t key : {kProgramDirKey, kPath1220, kPath1221, kLibraryDirKey}) m_paths[key].clear();
  m_hasProgramDir = false;
}

std::uint32_t ztpEngineOptions::GetOption(std::uint16_t key) const {
  auto found = m_options.find(key);
  return found != m_options.end() ? found->second : 0;
}

const std::string& ztpEngineOptions::GetPath(std::uint16_t key) const {
  static const std::string empty;
  auto found = m_paths.find(key);
  return found != m_paths.end() ? found->second : empty;
}

zbsStatus ztpEngineOptions::Section(std::string* name) const {
  zbsString text;
  if (ztfLoadProductString(kSection, text) != 0 || text.GetLength() == 0) return zcalc::kProductStringMissing;
  return zbs::Try([&] { *name = text.GetText(); });
}

zbsStatus ztpEngineOptions::GetInitFilePath(std::string* path) const {
  std::string name = m_fileName;
  if (name.empty()) {
    zbsString base;
    zbsString extension;
    if (ztfLoadProductString(kFileName, base) != 0 || base.GetLength() == 0 ||
        ztfLoadProductString(kFileExtension, extension) != 0 || extension.GetLength() == 0) {
      return zcalc::kProductStringMissing;
    }
    // The two strings are joined with nothing between them, so a dot has to come from the strings
    // themselves.
    name = std::string(base.GetText()) + extension.GetText();
  }
  return zbs::Try([&] { *path = ResolveProfilePath(name.c_str()); });
}

std::string ztpEngineOptions::FindFile(zbsStatus* status) {
  std::string path;
  *status = GetInitFilePath(&path);
  if (*status != 0) return std::string();
  std::error_code error;
  // Starts as the folder of the configured path and moves to the program directory only when the
  // file is found there. Save puts its temporary file in this folder.
  m_foundDirectory = fs::path(path).parent_path().string();
  m_foundPath.clear();
  if (fs::is_regular_file(path, error)) return m_foundPath = path;
  const std::string beside = GetProgramDir() + "/" + fs::path(path).filename().string();
  if (fs::is_regular_file(beside, error)) {
    m_foundDirectory = GetProgramDir();
    return m_foundPath = beside;
  }
  *status = zcalc::kConfigWarning;  // no such file yet: read as empty
  return std::string();
}

zbsStatus ztpEngineOptions::BuildKeys() {
  m_keys.clear();
  for (std::uint16_t id = kProgramDirKey; id <= kLastKey; ++id) {
    zbsString text;
    // A key without a product string drops out: its lines are ignored on reading and left out on
    // writing.
    if (ztfLoadProductString(id, text) != 0 || text.GetLength() == 0) continue;
    if (zbsStatus s = zbs::Try([&] { m_keys.push_back(Key{id, text.GetText()}); })) return s;
  }
  return 0;
}

const ztpEngineOptions::Key* ztpEngineOptions::FindKey(const std::string& key) const {
  for (const Key& candidate : m_keys) {
    // The first match in id order wins. The pointer leads into m_keys and is good only until
    // BuildKeys runs again.
    if (KeyMatches(candidate.text, key)) return &candidate;
  }
  return nullptr;
}

zbsStatus ztpEngineOptions::ApplyEntry(const std::string& rawKey, const std::string& rawValue) {
  const std::string key = Trim(rawKey);
  const std::string value = Trim(rawValue);
  const Key* found = FindKey(key);
  if (found == nullptr) return 0;
  auto option = m_options.find(found->id);
  if (option != m_options.end()) {
    // Text that does not start with a number gives 0. Keys other than 1215 and 1218 keep only the
    // low 16 bits, so 65537 is stored as 1.
    const unsigned long number = std::strtoul(value.c_str(), nullptr, 10);
    option->second = found->id == 1215 || found->id == 1218 ? static_cast<std::uint32_t>(number)
                                                            : static_cast<std::uint16_t>(number);
    return 0;
  }
  zbsStatus status = 0;
  zbsPath path(&status, value.c_str());
  if (status != 0) return status;
  if (found->id == kFolderKey) {
    // The value is also kept as text, because WriteEntries writes from m_folderTexts; a folder
    // that AddFolder refuses is not kept.
    status = AddFolder(path);
    if (status == 0) status = zbs::Try([&] { m_folderTexts.push_back(value); });
    return status;
  }
  status = zbs::Try([&] { m_paths[found->id] = value; });
  if (status == 0 && found->id == kProgramDirKey && !value.empty()) {
    status = SetProgramDirectory(path);
    m_hasProgramDir = status == 0;
  }
  return status;
}

zbsStatus ztpEngineOptions::Load() {
  std::string section;
  zbsStatus status = Section(&section);
  if (status != 0) return status;
  // ApplyEntry only ever adds folders, so without this a second Load would list them twice. The
  // section name is fetched first, so a failure there leaves the folders alone.
  GetFolders().DeleteAll();
  m_folderTexts.clear();
  zbsStatus opened = 0;
  const std::string path = FindFile(&opened);
  if (opened != 0 && opened != zcalc::kConfigWarning) return opened;
  // Done before the return for a missing file, so that the key texts are there for WriteEntries in
  // that case too.
  if ((status = BuildKeys()) != 0) return status;
  if (path.empty()) return opened;
  std::ifstream in(path, std::ios::binary);
  if (!in) return zcalc::kProgramIniMissing;
  const std::string wanted = Lower(section);
  bool inside = false;
  std::string line;
  while (std::getline(in, line)) {
    StripCr(&line);
    if (!inside) {
      inside = Lower(Header(line)) == wanted;
      continue;
    }
    if (IsHeader(line)) break;
    if (Trim(line).empty()) continue;
    // The first "=" divides the line: "a=b=c" gives key "a" and value "b=c". A non-blank line
    // without one ends the load, with the entries above it already applied.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return zbs::kCorrupt;
    if ((status = ApplyEntry(line.substr(0, equals), line.substr(equals + 1))) != 0) return status;
  }
  return 0;
}

zbsStatus ztpEngineOptions::WriteEntries(std::string* out) const {
  auto keyText = [&](std::uint16_t id) -> const std::string* {
    for (const Key& key : m_keys) {
      if (key.id == id) return &key.text;
    }
    return nullptr;
  };
  return zbs::Try([&] {
    auto line = [&](std::uint16_t id, const std::string& value) {
      if (const std::string* key = keyText(id)) *out += *key + "=" + value + "\n";
    };
    auto number = [&](std::uint16_t id) { line(id, std::to_string(static_cast<std::uint16_t>(GetOption(id)))); };
    line(kProgramDirKey, GetPath(kProgramDirKey));
    line(kLibraryDirKey, GetPath(kLibraryDirKey));
    // Folders are numbered afresh from 1 in the order they were read: those that came in under 3
    // and 7 go out as 1 and 2.
    if (const std::string* folderKey = keyText(kFolderKey)) {
      for (std::size_t i = 0; i < m_folderTexts.size(); ++i) {
        std::string key = *folderKey;
        const std::size_t hash = key.find('#');
        if (hash != std::string::npos) key.replace(hash, 1, std::to_string(i + 1));
        *out += key + "=" + m_folderTexts[i] + "\n";
      }
    }
    for (std::uint16_t id : {1212, 1213, 1214, 1215, 1216, 1217, 1218, 1219, 1224, 1225}) number(id);
    line(kPath1220, GetPath(kPath1220));
    line(kPath1221, GetPath(kPath1221));
    number(1222);
    number(1223);
  });
}

zbsStatus ztpEngineOptions::Save() {
  std::string section;
  zbsStatus status = Section(&section);
  if (status != 0) return status;
  if (m_keys.empty() && (status = BuildKeys()) != 0) return status;
  zbsStatus opened = 0;
  std::string path = FindFile(&opened);
  if (opened != 0 && opened != zcalc::kConfigWarning) return opened;
  // With no file in either place the configured path is used. The input stream below then fails to
  // open, the copy loop is skipped and the section becomes the whole file.
  if (path.empty()) {
    std::string target;
    if ((status = GetInitFilePath(&target)) != 0) return status;
    path = target;
    m_foundDirectory = fs::path(target).parent_path().string();
  }
  std::string body;
  if ((status = WriteEntries(&body)) != 0) return status;

  // Sits in the same folder as the target, so that the rename does not have to cross volumes.
  const std::string temp = m_foundDirectory + "/" + kTempName;
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  if (!out) return zcalc::kConfigWarning;
  std::ifstream in(path, std::ios::binary);
  const std::string wanted = Lower(section);
  bool written = false;
  bool skipping = false;
  std::string line;
  while (in && std::getline(in, line)) {
    StripCr(&line);
    if (skipping) {
      // The old body is dropped up to the next header, and that header falls through to be copied.
      // A later section of the same name is copied like ordinary text, since written is already
      // set.
      if (!IsHeader(line)) continue;
      skipping = false;
    } else if (!written && Lower(Header(line)) == wanted) {
      out << section << "\n\n" << body << "\n";
      written = true;
      skipping = true;
      continue;
    }
    out << line << "\n";
  }
  if (!written) out << section << "\n\n" << body << "\n";
  out.flush();
  // A failed write can show at the flush or only at the close, so both are tested before the
  // rename; on failure the INI keeps its old content.
  const bool good = static_cast<bool>(out);
  out.close();
  std::error_code error;
  if (!good || out.fail()) {
    fs::remove(temp, error);
    return zbs::kWriteFailed;
  }
  fs::rename(temp, path, error);
  if (error) {
    fs::remove(temp, error);
    return zbs::kRenameFailed;
  }
  return 0;
}
