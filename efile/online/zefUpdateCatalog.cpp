/*
 * Keeps the catalog of offered and downloaded updates, reads and writes the install lists, and
 * puts downloaded payloads in place. Loading a catalog checks each stored section against the
 * product's install list, takes folders and updater names from that list, and then merges the
 * downloaded .ver and .rtp pairs. ApplyUpdates checks a payload's digest, copies it into its
 * folders, saves the new version in the list and only then deletes the payload, so an interrupted
 * run can be repeated. Folders pass through Placer, which maps those recorded for another copy of
 * the installation to the running one. Catalog and list are built in memory and replaced whole.
 */
#include "efile/online/zefUpdateCatalog.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "efile/online/status.h"
#include "foundation/alloc.h"
#include "foundation/userdirs.h"
#include "foundation/zbsFile.h"
#include "platform/winini/profile.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafResString.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  // The cast matters: tolower is undefined for a negative char, which bytes above 127 are where
  // char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The name of "name:version" (all of it without a colon).
std::string_view NameOf(const std::string& version) {
  // Without a colon find gives npos and substr takes everything. The result is a view into the
  // argument, so that string must outlive it.
  return std::string_view(version).substr(0, version.find(':'));
}

// The text without the blanks at its ends, as Trim below.
std::string_view TrimView(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The caller picks what counts as blank: install lines are trimmed without the tab, because a
// trailing tab there marks an empty last field.
std::string Trim(const std::string& text, const char* blanks = " \t\r\n") {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// A value as one INI line holds it: line ends and other control characters
// become blanks, so no value adds a key or a section.
std::string OneLine(const std::string& text) {
  std::string out = text.substr(0, zefUpdate::kMaxValue);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return out;
}

// A file of the user's settings: a bare name lies in the configuration folder.
std::string IniPath(const std::string& name) { return ResolveProfilePath(name.c_str()); }

// A missing file, section or key gives the fallback, and a value longer than kMaxValue is cut to
// fit the buffer.
std::string ReadIni(const std::string& file, const char* section, const char* key, const char* fallback = "") {
  char buffer[zefUpdate::kMaxValue + 1] = {};
  GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, file.c_str());
  return buffer;
}

std::string ProgramIni() {
  const std::string name = zafLoadText(kIdsProgramIni);
  return name.empty() ? std::string("TPRWIN98.INI") : name;
}

// Makes a file writable by its owner again, or read-only for everyone.
bool SetReadOnly(const std::string& path, bool readOnly) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  // Read-only strips every write bit (0644 becomes 0444), while writable gives back the owner's
  // bit alone (0444 becomes 0644). A file that is already read-only needs no chmod.
  const mode_t mode = readOnly ? (info.st_mode & 07555) : (info.st_mode | S_IWUSR);
  return (info.st_mode & 07777) == mode || chmod(path.c_str(), mode) == 0;
}

// Writes a whole text file in place of the old one and leaves it read-only;
// on failure the old file stays as it was, read-only again.
zbsStatus ReplaceReadOnly(const std::string& path, const std::string& text) {
  const bool existed = zefUpdate::IsRegularFile(path);
  // The lock is lifted before the replacement and set again before its status is looked at, so a
  // failed replacement leaves the old file read-only too.
  if (existed && !SetReadOnly(path, false)) return zon::kUpdateFailed;
  const zbsStatus status = zbsReplaceFile(path.c_str(), text.data(), text.size(), true);
  const bool locked = SetReadOnly(path, true);
  // The replacement's own status is passed on only when there was no file before and there is one
  // now; in the other failures the answer is kUpdateFailed.
  if (status != 0) return existed || !zefUpdate::IsRegularFile(path) ? zon::kUpdateFailed : status;
  return locked ? zbs::kOk : zon::kUpdateFailed;
}

// An empty text is not a number here, and a sign or a blank fails as well, which atol would have
// accepted.
bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// ---------------------------------------------------------------------------
namespace zefUpdate {

// With withName, "abc:12-3" gives name "abc", series 12 and revision 3; without it the text starts
// at the series, as in "12-3". Nothing is validated: atol stops at the first character that is no
// digit, and a missing hyphen leaves the revision at its default. Callers that store a version ask
// IsStorableVersion first.
Version ParseVersion(const std::string& text, bool withName) {
  Version version;
  std::size_t from = 0;
  if (withName) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
      version.name = text;
      return version;  // no series and no revision
    }
    version.name = text.substr(0, colon);
    from = colon + 1;
  }
  const std::string rest = text.substr(from);
  version.series = std::atol(rest.c_str());
  const std::size_t hyphen = rest.find('-');
  if (hyphen != std::string::npos) version.revision = std::atol(rest.c_str() + hyphen + 1);
  return version;
}

// Accepts "abc:12-3" and refuses "abc:12", "abc:-3" and "abc:12-3-4", whose revision "3-4" is not
// all digits. Nine digits at most keeps both numbers below 2^31, so the atol in ParseVersion
// cannot overflow.
bool IsStorableVersion(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || !IsPlainName(text.substr(0, colon))) return false;
  const std::size_t hyphen = text.find('-', colon + 1);
  if (hyphen == std::string::npos) return false;
  const std::string series = text.substr(colon + 1, hyphen - colon - 1);
  const std::string revision = text.substr(hyphen + 1);
  return AllDigits(series) && AllDigits(revision) && series.size() <= 9 && revision.size() <= 9;
}

// Refuses whatever could lead out of a folder or break the text formats: separators of either
// kind, "..", control characters, and the colon that parts name from version. A single "." passes,
// so NamesFileIn tests for it separately.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > kMaxValue || name.find("..") != std::string::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
  });
}

// The path names a plain file name directly inside dir, as written.
static bool NamesFileIn(const std::string& path, const std::string& dir) {
  if (path.empty() || dir.empty()) return false;
  // The usual case without building paths: dir "/" name, where dir has no
  // part that normalising changes (no "//", "." or ".." part, no "/" at
  // its end) and name is a plain name other than ".".
  const std::string_view folderText(dir);
  const bool normalFolder = folderText.back() != '/' && folderText.find("//") == std::string_view::npos &&
                            folderText.find("/./") == std::string_view::npos &&
                            folderText.find("/../") == std::string_view::npos && !folderText.starts_with("./") &&
                            !folderText.starts_with("../") && !folderText.ends_with("/.") &&
                            !folderText.ends_with("/..") && folderText != "." && folderText != "..";
  // With dir "/u/updates", the path "/u/updates/abc.rtp" leaves the name "abc.rtp", while
  // "/u/updates2/abc.rtp" fails at the slash test. A path that fails here still gets the full
  // comparison below.
  if (normalFolder && path.size() > dir.size() + 1 && path.compare(0, dir.size(), dir) == 0 &&
      path[dir.size()] == '/') {
    const std::string name = path.substr(dir.size() + 1);
    if (name != "." && IsPlainName(name)) return true;
  }
  // Both sides are normalised as text without looking at the disk: "/u/x/../updates/abc.rtp"
  // against "/u/updates/" compares "/u/updates" with "/u/updates". The trailing slash leaves the
  // folder without a file name, so its parent is taken.
  const fs::path file = fs::path(path).lexically_normal();
  fs::path folder = fs::path(dir).lexically_normal();
  if (!folder.has_filename() && folder.has_parent_path()) folder = folder.parent_path();  // "dir/"
  return file.parent_path() == folder && IsPlainName(file.filename().string());
}

bool LiesIn(const std::string& path, const std::string& dir) {
  // A link could lead anywhere: only the file itself counts.
  struct stat info {};
  // A file that does not exist yet passes, so the name of a file about to be created can be
  // checked. lstat looks at the link itself, where stat would follow it.
  return NamesFileIn(path, dir) && (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode));
}

bool IsRegularFileIn(const std::string& path, const std::string& dir) {
  struct stat info {};
  // Unlike LiesIn the file must exist, and unlike IsRegularFile a link to a regular file is
  // refused, because lstat reports the link.
  return NamesFileIn(path, dir) && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  // Only an absolute path counts, so the answer does not depend on the current directory. An empty
  // path, which PlaceDirectory gives for "no place", is no directory either. A link to a directory
  // is accepted.
  return !path.empty() && path[0] == '/' && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Turns the text into the values of the keys Details0, Details1 and so on. "ab\r\ncd" becomes "ab"
// in quotes, a bare |, and "cd" in quotes. The quotes are needed: an empty line becomes a pair of
// quotes and not an empty value, at which the readers would stop.
std::vector<std::string> SplitDetails(const std::string& details) {
  std::vector<std::string> values;
  std::size_t at = 0;
  while (at < details.size()) {
    const std::size_t cr = details.find("\r\n", at);
    if (cr != std::string::npos && cr - at <= kDetailsPiece) {
      values.push_back("\"" + OneLine(details.substr(at, cr - at)) + "\"");
      values.emplace_back("|");
      at = cr + 2;
    } else if (cr == std::string::npos) {
      values.push_back("\"" + OneLine(details.substr(at)) + "\"");
      at = details.size();
    } else {
      // A piece cut from a long line gets no "|" after it, so JoinDetails puts the pieces together
      // again without a line end.
      values.push_back("\"" + OneLine(details.substr(at, kDetailsPiece)) + "\"");
      at += kDetailsPiece;
    }
  }
  return values;
}

std::string JoinDetails(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) {
    // An empty value ends the text, as a missing key does in GetDetails.
    if (value.empty()) break;
    if (value[0] == '|') {
      text += "\r\n";
    } else if (value[0] == '"') {
      // The opening quote marks a piece of text, so a "|" inside quotes stays text. The closing
      // quote is removed only when it is there, and a value without quotes is taken as it stands.
      std::string piece = value.substr(1);
      if (!piece.empty() && piece.back() == '"') piece.pop_back();
      text += piece;
    } else {
      text += value;
    }
  }
  return text;
}

// Computes the SHA-256 of the file as 64 lower-case hex digits, reading 64 KiB at a time so that a
// large payload is not held in memory. *hex is not touched until the whole file has been read and
// hashed without an error.
bool FileDigest(const std::string& path, std::string* hex) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
  static constexpr std::size_t kPiece = 1u << 16;
  std::unique_ptr<unsigned char[]> buffer = zbs::NewArray<unsigned char>(nullptr, kPiece);
  ok = ok && buffer != nullptr;
  while (ok) {
    const std::size_t n = std::fread(buffer.get(), 1, kPiece, file);
    if (n > 0) ok = EVP_DigestUpdate(context, buffer.get(), n) == 1;
    // A short read means the end of the file or an error, and ferror tells them apart; without it
    // the digest of a half-read file would pass as the file's.
    if (n < kPiece) {
      ok = ok && std::ferror(file) == 0;
      break;
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(context, digest, &length) == 1;
  // Reached on failure too, since the loop ends with ok false and does not return; EVP_MD_CTX_free
  // accepts a null context.
  EVP_MD_CTX_free(context);
  std::fclose(file);
  if (!ok) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  return zbs::Try([&] {
           hex->clear();
           for (unsigned int i = 0; i < length; ++i) {
             // The high half of the byte comes first: 0xA7 gives "a" and then "7".
             hex->push_back(kHex[digest[i] >> 4]);
             hex->push_back(kHex[digest[i] & 15]);
           }
         }) == 0;
}

bool PayloadMatches(const std::string& path, const std::string& expected) {
  std::string actual;
  // The length is tested first, so an offer without a digest matches no file and the payload is
  // not read for nothing. The case of the expected digits does not matter.
  return expected.size() == 64 && IsRegularFile(path) && FileDigest(path, &actual) && EqualNoCase(actual, expected);
}

zbsStatus CopyFileInPieces(const std::string& source, const std::string& target) {
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (in == nullptr) return zon::kUpdateFailed;
  // The copy grows under a second name, so the target keeps its old content until the new one is
  // complete. RemoveLeftParts looks for this same ".part" ending; the two must change together.
  const std::string temporary = target + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return zon::kUpdateFailed;
  }
  static constexpr std::size_t kPiece = 1u << 16;
  zbsStatus status = 0;
  // When the memory is refused, status is set and the loop below does not start; the clean-up
  // after it still closes both files and removes the part.
  std::unique_ptr<char[]> buffer = zbs::NewArray<char>(&status, kPiece);
  std::uint64_t copied = 0;
  while (status == 0) {
    const std::size_t n = std::fread(buffer.get(), 1, kPiece, in);
    if (n > 0 && std::fwrite(buffer.get(), 1, n, out) != n) status = zbs::kWriteFailed;
    copied += n;
    if (n < kPiece) {
      if (std::ferror(in) != 0) status = zon::kUpdateFailed;
      break;
    }
  }
  std::fclose(in);
  if (status == 0 && copied == 0) status = zon::kUpdateFailed;  // an empty payload is no update
  // The data is forced to the disk before the part takes the target's place, so that a crash
  // cannot leave the new name on unwritten content. An earlier error is kept over a later one.
  if (std::fflush(out) != 0 || fsync(fileno(out)) != 0) status = status != 0 ? status : zbs::kWriteFailed;
  if (std::fclose(out) != 0 && status == 0) status = zbs::kCloseFailed;
  if (status == 0) status = zbsReplaceWithFile(temporary.c_str(), target.c_str());
  if (status != 0) (void)RemoveFile(temporary.c_str());  // the copy failed already; a leftover part is harmless
  return status;
}

namespace {

std::string g_runningProgram;

std::string RunningProgram() {
  // A path set with SetRunningProgram wins; otherwise the link /proc/self/exe names the running
  // program. An unreadable link gives an empty string, and GetInstallPlace then stays with the
  // folder recorded in the INI.
  if (!g_runningProgram.empty()) return g_runningProgram;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

// The folder as written, without "." and ".." parts or a "/" at its end.
std::string NormalFolder(const std::string& dir) {
  // "/opt/./a/../b/" becomes "/opt/b". The root keeps its single slash, which is why the loop asks
  // for more than one character.
  std::string normal = fs::path(dir).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// Whether the path is the folder or lies inside it.
bool IsInside(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  if (folder == "/") return !path.empty() && path[0] == '/';
  // The character after the prefix must be a slash, so "/opt/app2" does not count as inside
  // "/opt/app". Both paths should come from NormalFolder, since the comparison is plain text.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

void SetRunningProgram(const std::string& path) { g_runningProgram = path; }

// Works out four things for a product: the folder its INI records, the folder it runs from, the
// path of the install list there, and the folder that list was written for. It fails only when the
// INI has no InstDir; a missing or unreadable list just leaves "written" empty. A name without a
// dot gets ".INI".
bool GetInstallPlace(const std::string& iniName, InstallPlace* place) {
  std::string name = iniName;
  if (name.find('.') == std::string::npos) name += ".INI";
  const std::string dir = ReadIni(IniPath(name), "UninstallInfo", "InstDir");
  if (dir.empty()) return false;
  place->recorded = NormalFolder(dir);
  place->running = place->recorded;
  const std::string program = RunningProgram();
  if (!program.empty() && program[0] == '/') {
    // The installation the program runs from: the nearest folder above it
    // that holds its own list, wherever the INI says the product lies (a
    // copy of the installation may even be named there).
    fs::path at = fs::path(NormalFolder(program)).parent_path();
    // Looks at the program's own folder and up to seven above it, and stops before the root. When
    // none holds a list, the running folder stays the recorded one.
    for (int depth = 0; depth < 8 && !at.empty() && at != at.root_path(); ++depth, at = at.parent_path()) {
      if (IsRegularFile((at / kInstallListFile).string())) {
        place->running = at.string();
        break;
      }
    }
  }
  // The root is replaced by an empty string here so that the path does not begin with two slashes.
  place->list = (place->running == "/" ? std::string() : place->running) + "/" + kInstallListFile;
  // The folder the list was written for: its first entry's first folder,
  // the product's own line. A list copied with its installation still
  // names the folder it was copied from.
  place->written.clear();
  if (std::FILE* file = std::fopen(place->list.c_str(), "rb")) {
    // The two extra places are for the line feed and the terminating zero that fgets stores.
    char line[kMaxLine + 2] = {};
    if (std::fgets(line, sizeof line, file) != nullptr) {
      zefInstalledComponent first;
      if (zefParseInstallLine(Trim(line, " \r\n"), &first) == 0 && !first.directories.empty() &&
          !first.directories[0].empty() && first.directories[0][0] == '/')
        place->written = NormalFolder(first.directories[0]);
    }
    std::fclose(file);
  }
  return true;
}

bool GetInstallListPath(const std::string& iniName, std::string* path) {
  InstallPlace place;
  if (!GetInstallPlace(iniName, &place)) return false;
  *path = place.list;
  return true;
}

// Reads the product's INI and list on every call; a loop over many folders should use Placer,
// which does that once per product. A product without an install place gets its folder back as
// written.
std::string PlaceDirectory(const std::string& iniName, const std::string& dir) {
  InstallPlace place;
  if (!GetInstallPlace(iniName, &place)) return dir;
  return PlaceDirectory(place, dir);
}

// With recorded "/opt/a" and running "/home/u/a", the folder "/opt/a/bin" becomes "/home/u/a/bin".
// An empty result means the folder has no counterpart in the running installation, and callers
// have to treat that as a refusal.
std::string PlaceDirectory(const InstallPlace& place, const std::string& dir) {
  const std::string normal = NormalFolder(dir);
  if (IsInside(normal, place.running)) return dir;
  // A folder of the installation recorded in the INI, or of the one the
  // list was copied from, is taken in the installation that runs.
  // The list was copied when the folder it names first is another
  // installation, one with a list of its own.
  const bool copiedList = !place.written.empty() && !IsInside(place.written, place.running) &&
                          IsRegularFile((fs::path(place.written) / kInstallListFile).string());
  for (const std::string* base : {&place.recorded, &place.written}) {
    // The folder the list was written for serves as a base only when the list was really copied;
    // otherwise an own list that begins with an outside folder would have that folder moved.
    if (base->empty() || *base == place.running || (base == &place.written && !copiedList)) continue;
    // What follows the base is appended with its leading slash. For the base "/" nothing is cut,
    // because the slash that would go is the one needed as the separator.
    if (IsInside(normal, *base)) return place.running + normal.substr(*base == "/" ? 0 : base->size());
  }
  // The installation's own list may name other folders; a copy has no
  // place to install outside itself.
  return place.running == place.recorded && !copiedList ? dir : std::string();
}

// Uses the configured UpdateDir, or "updates" in the user's data folder when that is empty, and
// creates the last level if needed, open to its owner alone. *dir is set only on success.
bool GetUpdateDirectory(std::string* dir) {
  std::string folder = ReadIni(IniPath(ProgramIni()), "UninstallInfo", "UpdateDir");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) {
    const std::string data = zbsUserDataDirectory();
    if (data.empty()) return false;
    std::error_code error;
    fs::create_directories(data, error);
    folder = data + "/updates";
    if (!IsDirectory(folder) && mkdir(folder.c_str(), 0700) != 0) return false;
  } else if (folder[0] != '/') {
    return false;  // only an absolute folder is used
  } else if (!IsDirectory(folder) && mkdir(folder.c_str(), 0700) != 0) {
    return false;
  }
  // IsDirectory wants an absolute path, so this also refuses a default folder built from a
  // relative data directory.
  if (!IsDirectory(folder)) return false;
  *dir = folder;
  return true;
}

std::string ReadProgramSetting(const char* section, const char* key, const std::string& fallback) {
  return ReadIni(IniPath(ProgramIni()), section, key, fallback.c_str());
}

bool GetUpdateCatalogPath(std::string* path) {
  std::string dir;
  if (!GetUpdateDirectory(&dir)) return false;
  const std::string name = zafLoadText(kIdsCatalogFile);
  *path = dir + "/" + (name.empty() ? std::string("Updates.dat") : name);
  return true;
}

}  // namespace zefUpdate

// ---------------------------------------------------------------------------
bool zefProfileText::Load(const std::string& path) {
  // Earlier contents go first, so loading twice does not mix two files.
  m_sections.clear();
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  // The size is tested before the memory is reserved, so an oversized file costs nothing.
  if (error || size > kMaxFile) return false;
  std::string text;
  if (zbs::Try([&] {
        // The size read at once; whatever the file gained since is read on.
        std::ifstream in(path, std::ios::binary);
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), static_cast<std::streamsize>(size));
        // If the file shrank after its size was taken, gcount cuts the text to what was really
        // read. In that case the stream has failed and the reading on below is skipped.
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (in) text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }) != 0)
    return false;
  return zbs::Try([&] {
           // Points into m_sections. References to the elements of an unordered_map survive a
           // rehash, so adding sections does not disturb it.
           std::unordered_map<std::string, std::string>* section = nullptr;
           const std::string_view all(text);
           std::size_t at = 0;
           while (at < all.size()) {
             std::size_t end = all.find('\n', at);
             if (end == std::string_view::npos) end = all.size();
             const std::string_view line = TrimView(all.substr(at, end - at));
             at = end + 1;
             // Comments and blank lines are skipped here; further down, lines without "=" and keys
             // before the first section are passed over too.
             if (line.empty() || line[0] == ';') continue;
             if (line[0] == '[') {
               const std::size_t close = line.find(']');
               // A missing "]" takes the rest of the line as the name. A section that appears
               // twice is continued, not started anew.
               section = &m_sections[Lower(std::string(
                   TrimView(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1))))];
               continue;
             }
             const std::size_t equal = line.find('=');
             if (section == nullptr || equal == std::string_view::npos) continue;
             // emplace does not overwrite, so the first of several equal keys counts. Section and
             // key names are kept in lower case, which is how GetRaw looks them up; values keep
             // their case and their quotes.
             section->emplace(Lower(std::string(TrimView(line.substr(0, equal)))),
                              TrimView(line.substr(equal + 1)).substr(0, zefUpdate::kMaxValue));
           }
         }) == 0;
}

// A missing section, a missing key and an empty value all give an empty string; callers cannot
// tell them apart.
std::string zefProfileText::GetRaw(const std::string& section, const std::string& key) const {
  const auto found = m_sections.find(Lower(section));
  if (found == m_sections.end()) return std::string();
  const auto value = found->second.find(Lower(key));
  return value == found->second.end() ? std::string() : value->second;
}

std::string zefProfileText::Get(const std::string& section, const std::string& key) const {
  std::string value = GetRaw(section, key);
  // Exactly one pair of quotes is removed, which keeps blanks at the ends of a quoted value. The
  // length test stops a single quote from being taken as both ends.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

std::string zefProfileText::GetDetails(const std::string& section) const {
  std::vector<std::string> values;
  for (int i = 0;; ++i) {
    // Read with the quotes still on, because JoinDetails needs them to tell text from the line-end
    // mark. The first missing number ends the text, so the keys must run on without a gap.
    std::string value = GetRaw(section, "Details" + std::to_string(i));
    if (value.empty()) break;
    values.push_back(std::move(value));
  }
  return zefUpdate::JoinDetails(values);
}

// ---------------------------------------------------------------------------
bool zefInstalledComponent::HasUpdater() const { return Lower(options).find("updaterfile") != std::string::npos; }

std::string zefInstalledComponent::GetUpdaterFile() const {
  if (!HasUpdater()) return std::string();
  // The name is what follows the last colon: "UpdaterFile:tool.bin" gives "tool.bin". Options
  // without a colon give an empty name, which IsPlainName refuses later.
  const std::size_t colon = options.rfind(':');
  return colon == std::string::npos ? std::string() : Trim(options.substr(colon + 1));
}

// For "abc:12-3" an own version of 12-3, 12-4 or 13-1 is enough, while 12-2 and 11-9 are not.
// Another component's name makes the answer false whatever the numbers. The own version is parsed
// without a name because the list holds the name in a field of its own.
bool zefInstalledComponent::IsAtLeast(const std::string& version) const {
  const zefUpdate::Version given = zefUpdate::ParseVersion(version, true);
  if (!EqualNoCase(name, given.name)) return false;
  const zefUpdate::Version own = zefUpdate::ParseVersion(this->version, false);
  return own.series > given.series || (own.series == given.series && own.revision >= given.revision);
}

// Writes the line that zefParseInstallLine reads: name:version, folders joined by semicolons,
// display name, 1 or 0, and options, parted by tabs. A change to the order or the separators has
// to be made in both.
std::string zefInstalledComponent::FormatLine() const {
  std::string dirs;
  for (const std::string& dir : directories) dirs += (dirs.empty() ? "" : ";") + dir;
  return name + ":" + version + "\t" + dirs + "\t" + displayName + "\t" + (updatable ? "1" : "0") + "\t" + options;
}

// Blank names and repeats that differ only in case are dropped. The order is kept, and it matters:
// GetInstallPlace reads the first folder of the first entry as the folder the list was written
// for.
void zefInstalledComponent::AddDirectory(const std::string& dir) {
  const std::string trimmed = Trim(dir);
  if (trimmed.empty()) return;
  for (const std::string& kept : directories)
    if (EqualNoCase(kept, trimmed)) return;
  directories.push_back(trimmed);
}

zbsStatus zefParseInstallLine(const std::string& line, zefInstalledComponent* entry) {
  return zbs::TryStatus([&]() -> zbsStatus {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return zon::kUpdateFailed;
    // Four tabs after the colon are required, and they bound the five fields. If one is missing,
    // the function returns before *entry is touched. Further tabs belong to the options, which
    // take the rest of the line.
    std::size_t tabs[4];
    std::size_t from = colon + 1;
    for (std::size_t& tab : tabs) {
      tab = line.find('\t', from);
      if (tab == std::string::npos) return zon::kUpdateFailed;
      from = tab + 1;
    }
    *entry = zefInstalledComponent();
    entry->name = line.substr(0, colon);
    entry->version = Lower(line.substr(colon + 1, tabs[0] - colon - 1));
    const std::string dirs = line.substr(tabs[0] + 1, tabs[1] - tabs[0] - 1);
    std::size_t at = 0;
    // The "<=" lets an empty field through once, and AddDirectory drops the empty name. After the
    // last folder "at" is one past the size, which ends the loop.
    while (at <= dirs.size()) {
      std::size_t end = dirs.find(';', at);
      if (end == std::string::npos) end = dirs.size();
      entry->AddDirectory(dirs.substr(at, end - at));
      at = end + 1;
    }
    entry->displayName = line.substr(tabs[1] + 1, tabs[2] - tabs[1] - 1);
    // Any positive number counts as yes; text that is not a number reads as 0.
    entry->updatable = std::atoi(line.substr(tabs[2] + 1, tabs[3] - tabs[2] - 1).c_str()) > 0;
    // Kept as written: the list is saved again with the version alone
    // changed, and the updater's file name keeps its case.
    entry->options = line.substr(tabs[3] + 1);
    return zbs::kOk;
  });
}

zefInstalledComponentList::zefInstalledComponentList(zbsStatus* status, std::string path) : m_path(std::move(path)) {
  // An error already in *status is kept and nothing is loaded. Otherwise 0 with no entries is a
  // valid result, the one a missing file gives.
  if (*status != 0) return;
  if (!zefUpdate::IsRegularFile(m_path)) return;  // no list: nothing installed
  std::ifstream in(m_path, std::ios::binary);
  if (!in) {
    *status = zbs::kOpenRefused;
    return;
  }
  // At most 1023 characters a line; a last line without a line feed counts.
  char buffer[zefUpdate::kMaxLine + 1];
  // getline fails without reaching the end of the file when a line does not fit the buffer; the
  // eof test after the loop tells that from a normal end.
  while (in.getline(buffer, sizeof buffer)) {
    const std::string line = Trim(buffer, " \r\n");  // tabs separate the fields, even an empty last one
    if (line.empty()) return;  // an empty line ends the list
    zefInstalledComponent entry;
    *status = zefParseInstallLine(line, &entry);
    if (*status == 0) *status = Add(entry);
    if (*status != 0) return;
  }
  if (!in.eof()) *status = zon::kUpdateFailed;  // a line longer than a list holds
}

zbsStatus zefInstalledComponentList::Save() const {
  std::string text;
  const zbsStatus made = zbs::Try([&] {
    // The whole text is made before the file is touched, so running out of memory leaves the old
    // list as it was.
    for (const zefInstalledComponent& entry : m_entries) text += entry.FormatLine() + "\n";
  });
  return made != 0 ? made : ReplaceReadOnly(m_path, text);
}

zbsStatus zefInstalledComponentList::Add(const zefInstalledComponent& entry) {
  return zbs::Try([&] {
    zefInstalledComponent copy = entry;
    copy.directories.clear();
    for (const std::string& dir : entry.directories) copy.AddDirectory(dir);
    // The size before push_back is the index the new entry will have. emplace keeps the first
    // entry of a repeated name, so FindByName finds that one, while GetEntries still shows both.
    m_index.emplace(Lower(copy.name), m_entries.size());
    m_entries.push_back(std::move(copy));
  });
}

// The lookup ignores case and gives null for an unknown name. The pointer leads into m_entries, so
// it should not be kept across a later Add, which may move the entries.
const zefInstalledComponent* zefInstalledComponentList::FindByName(const std::string& name) const {
  std::string key;
  if (zbs::Try([&] { key = Lower(name); }) != 0) return nullptr;
  const auto found = m_index.find(key);
  return found == m_index.end() ? nullptr : &m_entries[found->second];
}

zefInstalledComponent* zefInstalledComponentList::FindByName(const std::string& name) {
  return const_cast<zefInstalledComponent*>(std::as_const(*this).FindByName(name));
}

// Raises the version in memory; Save must follow to put it on disk. False covers a malformed
// version, an unknown component and one that is already as new, so a caller that needs to know
// which has to ask IsAtLeast.
bool zefInstalledComponentList::StoreVersion(const std::string& version) {
  if (!zefUpdate::IsStorableVersion(version)) return false;
  const zefUpdate::Version parsed = zefUpdate::ParseVersion(version, true);
  zefInstalledComponent* entry = FindByName(parsed.name);
  if (entry == nullptr || entry->IsAtLeast(version)) return false;
  // Written from the parsed numbers, so leading zeros vanish: "abc:012-03" is stored as "12-3".
  return zbs::Try([&] { entry->version = std::to_string(parsed.series) + "-" + std::to_string(parsed.revision); }) == 0;
}

// ---------------------------------------------------------------------------
// A component needs an update exactly when its update version is not empty,
// of the customer version's series, with a higher revision: IsCurrent is the
// opposite.
bool zefUpdateComponent::ReadSection(int number, const zefProfileText& file) {
  const std::string section = std::to_string(number);
  ini = file.Get(section, "INI");
  // A section without an INI value counts as absent; this is how the catalog's loading loop finds
  // the end of the numbered sections.
  if (ini.empty()) return false;
  customerVersion = file.Get(section, "CustomerVersion");
  updateVersion = file.Get(section, "UpdateVersion");
  description = file.Get(section, "ComponentGroupDescription");
  details = file.GetDetails(section);
  directories = file.Get(section, "UpdateDirectory");
  updateFile = file.Get(section, "UpdateEXE");
  update = file.Get(section, "Update") == "1";
  updated = file.Get(section, "Updated") == "1";
  updaterFile = file.Get(section, "UpdaterFilename");
  digest = file.Get(section, "SHA256");
  return true;
}

bool zefUpdateComponent::WriteSection(int number, std::string* text) const {
  // These values are written without quotes and are read back as names and versions, so they are
  // checked before anything is appended. A refusal leaves *text as it was.
  if (!zefUpdate::IsPlainName(ini) || !zefUpdate::IsStorableVersion(customerVersion) ||
      (!updateVersion.empty() && !zefUpdate::IsStorableVersion(updateVersion)) ||
      (HasUpdaterFile() && !zefUpdate::IsPlainName(updaterFile)))
    return false;
  return zbs::Try([&] {
           std::string& out = *text;
           out += "[" + std::to_string(number) + "]\n";
           out += "INI=" + ini + "\nCustomerVersion=" + customerVersion + "\nUpdateVersion=" + updateVersion +
                  "\nComponentGroupDescription=\"" + OneLine(description) + "\"\n";
           const std::vector<std::string> pieces = zefUpdate::SplitDetails(details);
           for (std::size_t i = 0; i < pieces.size(); ++i)
             out += "Details" + std::to_string(i) + "=" + pieces[i] + "\n";
           out += "UpdateDirectory=\"" + OneLine(directories) + "\"\nUpdateEXE=\"" + OneLine(updateFile) +
                  "\"\nUpdate=" + (update ? "1" : "0") + "\nUpdated=" + (updated ? "1" : "0") + "\n";
           if (HasUpdaterFile()) out += "UpdaterFilename=" + updaterFile + "\n";
           if (!digest.empty()) out += "SHA256=" + OneLine(digest) + "\n";
         }) == 0;
}

bool zefUpdateComponent::IsCurrent() const {
  if (updateVersion.empty()) return true;
  const zefUpdate::Version own = zefUpdate::ParseVersion(customerVersion, true);
  const zefUpdate::Version offered = zefUpdate::ParseVersion(updateVersion, true);
  // For a customer version 12-3 an offer of 12-4 is an update; 12-3 is not, and neither is 13-1,
  // which belongs to another series.
  return own.series != offered.series || own.revision >= offered.revision;
}

// With customer version abc:12-3 and an offer of abc:12-5, the answer is true against another
// component that offers 12-4 and false against one that offers 12-5. Only the other's revision is
// compared, so the caller must pass one for the same component and series.
bool zefUpdateComponent::IsNewerThan(const zefUpdateComponent& other) const {
  const zefUpdate::Version own = zefUpdate::ParseVersion(customerVersion, true);
  const zefUpdate::Version offered = zefUpdate::ParseVersion(updateVersion, true);
  return offered.series == own.series &&
         offered.revision > zefUpdate::ParseVersion(other.updateVersion, true).revision;
}

std::string zefUpdateComponent::GetName() const { return customerVersion.substr(0, customerVersion.find(':')); }

std::vector<std::string> zefUpdateComponent::GetDirectories() const {
  std::vector<std::string> dirs;
  std::size_t at = 0;
  while (at < directories.size()) {
    std::size_t end = directories.find(';', at);
    if (end == std::string::npos) end = directories.size();
    std::string dir = Trim(directories.substr(at, end - at));
    if (!dir.empty()) dirs.push_back(std::move(dir));
    // Stepping past the semicolon makes the list's usual form "a;b;" end without an empty folder;
    // blank parts in the middle are dropped above.
    at = end + 1;
  }
  return dirs;
}

// Copies the payload into each of the component's folders under the updater's name. A component
// without an updater file has nothing to do and succeeds. If a later folder fails, the earlier
// ones already hold the new file; the payload is still there, so a repeated run copies it again.
bool zefUpdateComponent::InstallUpdater() const {
  if (!HasUpdaterFile()) return true;
  if (!zefUpdate::IsPlainName(updaterFile)) return false;
  const std::vector<std::string> dirs = GetDirectories();
  if (dirs.empty() || dirs.size() > zefUpdate::kMaxDirectories) return false;
  // Checked right before the copying and not only after the download, since the payload may have
  // lain on disk since an earlier run.
  if (!PayloadMatchesDigest()) return false;
  for (const std::string& dir : dirs)
    if (!zefUpdate::IsDirectory(dir) || zefUpdate::CopyFileInPieces(updateFile, dir + "/" + updaterFile) != 0)
      return false;
  // The payload stays until the install list holds the new version: a
  // run that ends before that installs it again.
  return true;
}

// More than a question: on a mismatch the payload itself is removed, so a caller must not count on
// the file after a false answer.
bool zefUpdateComponent::PayloadMatchesDigest() const {
  if (zefUpdate::PayloadMatches(updateFile, digest)) return true;
  if (zefUpdate::IsRegularFile(updateFile)) (void)RemoveFile(updateFile.c_str());  // a payload not to be trusted goes
  return false;
}

// One folder that holds the file is enough; the others are not looked at.
bool zefUpdateComponent::UpdaterFileExists() const {
  if (!HasUpdaterFile()) return false;
  for (const std::string& dir : GetDirectories())
    if (zefUpdate::IsRegularFile(dir + "/" + updaterFile)) return true;
  return false;
}

bool zefUpdateComponent::IsInstalledIn(const zefInstalledComponentList& list) const {
  // The name alone decides, without regard to case; the installed version plays no part.
  const std::string_view name = NameOf(customerVersion);
  for (const zefInstalledComponent& entry : list.GetEntries())
    if (EqualNoCase(entry.name, name)) return true;
  return false;
}

// ---------------------------------------------------------------------------
namespace {

// The folders install lists name, as they lie in the installation that
// runs: each product's place is found once (its INI and list read once)
// for all the folders of all its components that one task places.
class Placer {
 public:
  std::string Place(const std::string& iniName, const std::string& dir) {
    auto found = m_places.find(iniName);
    if (found == m_places.end()) {
      // The outer optional starts out holding an empty place for GetInstallPlace to fill. When
      // that fails it is emptied and stored all the same, so the files of a product without a
      // place are not read again for each folder.
      std::optional<zefUpdate::InstallPlace> place(std::in_place);
      if (!zefUpdate::GetInstallPlace(iniName, &*place)) place.reset();
      found = m_places.emplace(iniName, std::move(place)).first;
    }
    return found->second ? zefUpdate::PlaceDirectory(*found->second, dir) : dir;
  }

 private:
  std::map<std::string, std::optional<zefUpdate::InstallPlace>> m_places;
};

// A catalog component for an install-list entry; kUpdateFailed when one of
// its folders is not an existing absolute directory.
zbsStatus ComponentFromEntry(Placer& placer, const std::string& iniName, const zefInstalledComponent& entry,
                             zefUpdateComponent* component) {
  // Expects a fresh component, because folders are appended to it. The version fields of an offer
  // are left for the caller to fill.
  if (!zefUpdate::IsPlainName(entry.name)) return zon::kUpdateFailed;
  component->ini = iniName;
  component->customerVersion = entry.name + ":" + entry.version;
  for (const std::string& listed : entry.directories) {
    // Place gives an empty string for a folder that has no counterpart in the running
    // installation, and the directory test then refuses the whole component.
    const std::string dir = placer.Place(iniName, listed);
    if (!zefUpdate::IsDirectory(dir)) return zon::kUpdateFailed;
    component->directories += dir + ";";
  }
  component->displayName = entry.displayName;
  if (entry.HasUpdater()) {
    component->updaterFile = entry.GetUpdaterFile();
    if (!zefUpdate::IsPlainName(component->updaterFile)) return zon::kUpdateFailed;
  }
  return zbs::kOk;
}

// The component's folders and updater file as the install list names them:
// an update goes nowhere else, whatever its catalog section says.
bool TakePlaceFromEntry(Placer& placer, const zefInstalledComponent& entry, zefUpdateComponent* component) {
  // Gathered in locals and assigned only after all checks have passed, so a false answer leaves
  // the component unchanged.
  std::string dirs;
  for (const std::string& listed : entry.directories) {
    const std::string dir = placer.Place(component->ini, listed);
    if (!zefUpdate::IsDirectory(dir)) return false;
    dirs += dir + ";";
  }
  const std::string updater = entry.HasUpdater() ? entry.GetUpdaterFile() : std::string();
  if (entry.HasUpdater() && !zefUpdate::IsPlainName(updater)) return false;
  component->directories = std::move(dirs);
  component->updaterFile = updater;
  return true;
}

// A copy a run that ended half-way left beside an updater file goes.
void RemoveLeftParts(Placer& placer, const std::string& iniName, const zefInstalledComponent& entry) {
  if (!entry.HasUpdater()) return;
  const std::string updater = entry.GetUpdaterFile();
  if (!zefUpdate::IsPlainName(updater)) return;
  for (const std::string& listed : entry.directories) {
    const std::string dir = placer.Place(iniName, listed);
    if (dir.empty()) continue;
    const std::string part = dir + "/" + updater + ".part";
    struct stat info {};
    // lstat keeps a link or a directory of that name from being removed; only a plain file counts
    // as a leftover copy.
    if (lstat(part.c_str(), &info) == 0 && S_ISREG(info.st_mode)) (void)RemoveFile(part.c_str());
  }
}

}  // namespace

bool zefReadVersionFile(const std::string& path, zefUpdateComponent* component) {
  zefProfileText file;
  if (!file.Load(path)) return false;
  // The version is checked before the component is touched, so a file without a usable version
  // changes nothing. The description, details and digest may be empty; without a digest
  // PayloadMatches later refuses the payload.
  const std::string version = file.Get("General", "Version");
  if (!zefUpdate::IsStorableVersion(version)) return false;
  component->updateVersion = version;
  component->description = file.Get("General", "Description");
  component->details = file.GetDetails("General");
  component->digest = file.Get("General", "SHA256");
  return true;
}

zefUpdateCatalog::zefUpdateCatalog(zbsStatus* status, std::string path, const std::string& iniName)
    : m_path(std::move(path)) {
  if (*status != 0) return;
  *status = zbs::TryStatus([&]() -> zbsStatus {
    std::string listPath;
    zbsStatus listStatus = 0;
    std::unique_ptr<zefInstalledComponentList> list;
    // Without an install place, or with a list that cannot be read, "list" stays null: the loop
    // below then drops each stored section and no downloaded version is merged.
    if (zefUpdate::GetInstallListPath(iniName, &listPath)) {
      list = zbs::New<zefInstalledComponentList>(&listStatus, &listStatus, listPath);
      if (listStatus == zbs::kNoMemory) return listStatus;
      if (listStatus != 0) list.reset();  // an unreadable list keeps nothing
    }
    const std::string dir = GetDirectory();
    zefProfileText file;
    bool changed = false;
    Placer placer;
    if (zefUpdate::IsRegularFile(m_path) && file.Load(m_path)) {
      m_application = file.Get("General", "Application").substr(0, 259);
      // Sections are numbered from 1 without gaps, as Save writes them; the first missing number
      // ends the loading.
      for (int number = 1;; ++number) {
        zefUpdateComponent component;
        if (!component.ReadSection(number, file)) break;
        const zefUpdate::Version own = zefUpdate::ParseVersion(component.customerVersion, true);
        const zefUpdate::Version offered = zefUpdate::ParseVersion(component.updateVersion, true);
        const zefInstalledComponent* entry = list != nullptr ? list->FindByName(component.GetName()) : nullptr;
        // A section is kept only while the list still has the component, the offer belongs to the
        // same series, and the payload is a plain file directly in the catalog's folder. After an
        // update was installed its payload is gone, so its old section falls out here.
        if (entry == nullptr || own.series != offered.series || !zefUpdate::IsPlainName(component.GetName()) ||
            !zefUpdate::IsRegularFileIn(component.updateFile, dir)) {
          changed = true;  // dropped
          continue;
        }
        // Remembered from before the list's values replace them; a difference means that the file
        // on disk is out of date and has to be written again.
        const std::string statedDirectories = component.directories;
        const std::string statedUpdater = component.updaterFile;
        if (component.ini != iniName) changed = true;
        component.ini = iniName;  // the product whose list vouched for it
        if (!TakePlaceFromEntry(placer, *entry, &component)) {
          changed = true;  // its folders are gone: nothing to install into
          continue;
        }
        if (component.directories != statedDirectories || component.updaterFile != statedUpdater) changed = true;
        component.downloaded = true;
        m_updates.push_back(std::move(component));
      }
    }
    std::vector<std::string> merged;
    (void)MergeDownloadedVersions(iniName, list.get(), &merged);  // an offer that cannot be used is not offered
    // Written again only when it changed (or has no file yet): a catalog
    // loaded as it was stays as it is.
    if (changed || !merged.empty() || !zefUpdate::IsRegularFile(m_path))
      (void)Save();  // the caller's own save reports the failure again
    for (const std::string& ver : merged) (void)RemoveFile(ver.c_str());  // merged: the catalog holds it now
    return zbs::kOk;
  });
}

std::string zefUpdateCatalog::GetDirectory() const {
  const std::size_t slash = m_path.rfind('/');
  // "/u/updates/Updates.dat" gives "/u/updates", and "/Updates.dat" gives "/", where a plain cut
  // would give an empty string.
  return slash == std::string::npos ? std::string(".") : m_path.substr(0, slash == 0 ? 1 : slash);
}

zbsStatus zefUpdateCatalog::MergeDownloadedVersions(const std::string& iniName, const zefInstalledComponentList* list,
                                                    std::vector<std::string>* merged) {
  if (list == nullptr) return zbs::kOk;
  const std::string dir = GetDirectory();
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // More than four characters are required so that a file called just ".ver" is not taken for a
    // version with an empty name.
    if (name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), ".ver") && it->is_regular_file(error))
      files.push_back(it->path());
  }
  // A directory is read in no fixed order; sorting makes the order of the merged updates the same
  // on each run.
  std::sort(files.begin(), files.end());
  Placer placer;
  for (const fs::path& ver : files) {
    const std::string stem = ver.stem().string();
    // The two files belong together by their stem, which must also be the component's name in the
    // install list: "abc.ver" and "abc.rtp" for the component "abc". A description without its
    // payload is passed over and stays on disk.
    const std::string payload = dir + "/" + stem + ".rtp";
    const zefInstalledComponent* entry = list->FindByName(stem);
    if (!zefUpdate::IsPlainName(stem) || !zefUpdate::IsRegularFile(payload) || entry == nullptr) continue;
    zefUpdateComponent component;
    // A component whose folders are not there (here) has nothing to update.
    if (ComponentFromEntry(placer, iniName, *entry, &component) != 0) continue;
    if (!zefReadVersionFile(ver.string(), &component)) continue;
    component.updateFile = payload;
    component.update = !component.IsCurrent();
    component.downloaded = true;
    std::size_t index = 0;
    zefUpdateComponent installed = component;
    // This copy offers exactly what is installed, so IsNewerThan asks whether the download beats
    // the installed version. With abc:12-3 installed, a downloaded 12-4 goes on (4 is above 3),
    // and 12-3 or 13-1 is skipped.
    installed.updateVersion = component.customerVersion;
    if (!component.IsNewerThan(installed)) continue;
    // The new entry takes the place of the one the catalog held under this name, so a merge does
    // not list a component twice.
    if (FindUpdateByName(stem, &index) == 0) RemoveUpdateAt(index);
    m_updates.push_back(std::move(component));
    merged->push_back(ver.string());
  }
  return zbs::kOk;
}

zbsStatus zefUpdateCatalog::Save() const {
  const bool exists = zefUpdate::IsRegularFile(m_path);
  // An empty catalog is kept as no file at all. The file was left read-only by the last save, so
  // its write bit is restored before it is removed.
  if (m_updates.empty()) {
    if (!exists) return zbs::kOk;
    return SetReadOnly(m_path, false) && RemoveFile(m_path.c_str()) == 0 ? zbs::kOk : zon::kUpdateFailed;
  }
  std::string text;
  if (zbs::Try([&] { text = "[General]\nApplication=\"" + OneLine(m_application) + "\"\n"; }) != 0)
    return zbs::kNoMemory;
  // Index 0 becomes section 1. One component that cannot be written stops the save before the old
  // file is touched.
  for (std::size_t i = 0; i < m_updates.size(); ++i)
    if (!m_updates[i].WriteSection(static_cast<int>(i + 1), &text)) return zon::kUpdateFailed;
  return ReplaceReadOnly(m_path, text);
}

zbsStatus zefUpdateCatalog::LoadInstalled(const std::string& iniNames) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at <= iniNames.size() && !iniNames.empty()) {
    std::size_t end = iniNames.find(';', at);
    if (end == std::string::npos) end = iniNames.size();
    const std::string name = Trim(iniNames.substr(at, end - at));
    if (!name.empty()) names.push_back(name);
    at = end + 1;
  }
  // At least one name and at most kMaxIniNames are accepted, counted after blank ones are dropped
  // and before any list is read.
  if (names.empty() || names.size() > zefUpdate::kMaxIniNames) return zon::kUpdateFailed;
  zbsStatus status = 0;
  for (const std::string& name : names) {
    std::string path;
    if (!zefUpdate::GetInstallListPath(name, &path)) {
      status = zon::kUpdateFailed;
      continue;
    }
    status = 0;
    zefInstalledComponentList list(&status, path);
    if (status == 0) (void)AddInstalledFromList(name, list);  // a component that cannot be offered is left out
  }
  return status;
}

zbsStatus zefUpdateCatalog::AddInstalledFromList(const std::string& iniName, const zefInstalledComponentList& list) {
  Placer placer;
  for (const zefInstalledComponent& entry : list.GetEntries()) {
    // Components whose list line does not allow updates are not offered at all.
    if (!entry.updatable) continue;
    zefUpdateComponent component;
    const zbsStatus status = ComponentFromEntry(placer, iniName, entry, &component);
    if (status != 0) return status;
    if (AddInstalled(component) != 0) return zbs::kNoMemory;
  }
  return zbs::kOk;
}

zbsStatus zefUpdateCatalog::MergeInstalled() {
  return zbs::TryStatus([&]() -> zbsStatus {
    // The available updates by name (lower case): an installed component
    // newer than its name's update takes its place.
    std::unordered_map<std::string, std::size_t> byName;
    // Indexes are stored, not pointers, because the push_back below may move the elements. If two
    // updates share a name, emplace keeps the first.
    for (std::size_t i = 0; i < m_updates.size(); ++i) byName.emplace(Lower(m_updates[i].GetName()), i);
    for (const zefUpdateComponent& installed : m_installed) {
      const auto found = byName.find(Lower(installed.GetName()));
      if (found == byName.end()) {
        // The size before the push_back is the new element's index, so a second installed
        // component of the same name is compared with the first and not added again.
        byName.emplace(Lower(installed.GetName()), m_updates.size());
        m_updates.push_back(installed);
      } else if (installed.IsNewerThan(m_updates[found->second])) {
        m_updates[found->second] = installed;
      }
    }
    // Emptied only after the loop, so the components have moved over to m_updates and a second
    // call adds nothing.
    m_installed.clear();
    return zbs::kOk;
  });
}

void zefUpdateCatalog::DropUnneeded() {
  m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), [](const zefUpdateComponent& c) { return !c.update; }),
                  m_updates.end());
}

zbsStatus zefUpdateCatalog::ApplyUpdates(zefInstalledComponentList* list) {
  // These two name the folder or file behind a kAccessDenied, so a result left from an earlier
  // call must not stay.
  m_unwritable.clear();
  m_unwritableFile.clear();
  Placer placer;
  for (const zefUpdateComponent& component : m_updates) {
    const zefInstalledComponent* entry = list->FindByName(component.GetName());
    if (entry != nullptr) RemoveLeftParts(placer, component.ini, *entry);
  }
  // The index moves on only past components without an updater file; an installed one is erased,
  // and its successor slides into the same index. The reference taken below is invalid after that
  // erase.
  for (std::size_t i = 0; i < m_updates.size();) {
    const zefUpdateComponent& component = m_updates[i];
    if (!component.HasUpdaterFile()) {
      ++i;
      continue;
    }
    // Installed only where the install list says the component lives.
    const zefInstalledComponent* entry = list->FindByName(component.GetName());
    // The folders are set on a copy, so a failure leaves the catalog's own component as it was
    // loaded.
    zefUpdateComponent placed;
    if (entry == nullptr || zbs::Try([&] { placed = component; }) != 0 || !TakePlaceFromEntry(placer, *entry, &placed) ||
        !placed.HasUpdaterFile())
      return zon::kUpdateFailed;
    // A folder this user may not write to is named, not just failed on:
    // the installation's own folders and the folder of its list.
    std::vector<std::string> targets = placed.GetDirectories();
    const std::size_t slash = list->GetPath().rfind('/');
    targets.push_back(slash == std::string::npos ? std::string(".") : list->GetPath().substr(0, slash == 0 ? 1 : slash));
    // Tested before anything is copied, so a folder without write permission is found while all
    // the old files are still in place.
    for (const std::string& dir : targets) {
      if (access(dir.c_str(), W_OK) != 0) {
        m_unwritable = dir;
        return zbs::kAccessDenied;
      }
    }
    // A file the update replaces is refused when it may not be written,
    // though its folder may (see zbsReplaceWithFile): named the same way.
    std::vector<std::string> files;
    for (const std::string& dir : placed.GetDirectories()) files.push_back(dir + "/" + placed.updaterFile);
    files.push_back(list->GetPath());
    for (const std::string& file : files) {
      struct stat info {};
      if (stat(file.c_str(), &info) == 0 &&
          ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(file.c_str(), W_OK) != 0)) {
        m_unwritableFile = file;
        return zbs::kAccessDenied;
      }
    }
    if (!placed.InstallUpdater()) return zon::kUpdateFailed;
    // The list says the new version only once the file is in place, and the
    // payload goes only once the list says so: a run cut off in between
    // installs it again next time.
    if (!list->StoreVersion(component.updateVersion) && !entry->IsAtLeast(component.updateVersion))
      return zon::kUpdateFailed;
    // Saved after each component and not once at the end, so the list on disk already names this
    // version when its payload is deleted.
    const zbsStatus saved = list->Save();
    if (saved != 0) return saved;
    (void)RemoveFile(placed.updateFile.c_str());  // installed and listed: a payload left behind is offered no more
    RemoveUpdateAt(i);
  }
  // Reached only when nothing failed. After an early return the catalog file may still name
  // installed updates; the next load drops them, because their payloads are gone.
  return Save();
}

// Takes the first match without regard to case. *index is written only together with kOk, so it
// must not be used after kNoSuchUpdate.
zbsStatus zefUpdateCatalog::FindUpdateByName(const std::string& name, std::size_t* index) const {
  for (std::size_t i = 0; i < m_updates.size(); ++i) {
    if (EqualNoCase(NameOf(m_updates[i].customerVersion), name)) {
      *index = i;
      return zbs::kOk;
    }
  }
  return zon::kNoSuchUpdate;
}

void zefUpdateCatalog::RemoveUpdateAt(std::size_t index) {
  // An index past the end is ignored. Removing one shifts the later updates down, so indexes found
  // earlier are no longer valid.
  if (index < m_updates.size()) m_updates.erase(m_updates.begin() + static_cast<std::ptrdiff_t>(index));
}

zbsStatus zefUpdateCatalog::AddUpdate(const zefUpdateComponent& component) {
  return zbs::Try([&] { m_updates.push_back(component); });
}

zbsStatus zefUpdateCatalog::AddInstalled(const zefUpdateComponent& component) {
  return zbs::Try([&] { m_installed.push_back(component); });
}
