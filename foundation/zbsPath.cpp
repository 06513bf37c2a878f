/*
 * Keeps a path as drive, directory, name and extension and converts between these parts and text.
 * SetPath walks the text by component: each new one first moves the earlier name into the
 * directory, so the last component ends up as name and extension, while ".." goes through
 * GoToParent, which may need the working directory. GetText and GetFullPathText join the parts by
 * one shared separator rule. That rule relies on the directory having no trailing slash unless it
 * is the root.
 */
#include "foundation/zbsPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/alloc.h"
#include "foundation/opendir.h"
#include "foundation/zbsString.h"

namespace {

int CompareNoCase(const std::string& a, const std::string& b) {
  zbsStatus st = 0;
  zbsString s(&st, a.c_str());
  return s.CompareNoCase(b.c_str());
}

// lstat does not follow a final symbolic link, so a link whose target is missing still counts as
// existing.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& dir, const std::string& component) {
  if (dir.empty()) return component;
  if (dir.back() == '/') return dir + component;
  return dir + "/" + component;
}

// The entry of `dir` whose name equals `component` without regard to case;
// the lowest in byte order when several do. Empty when none.
std::string FindNoCase(const std::string& dir, const std::string& component) {
  // An empty directory means a relative path, so the working directory is searched.
  const zbs::OpenDir d(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (const dirent* e = d.Next()) {
    // Taking the lowest name makes the result independent of the order in which the directory
    // lists its entries.
    if (strcasecmp(e->d_name, component.c_str()) == 0 && (best.empty() || best > e->d_name))
      best = e->d_name;
  }
  return best;
}

}  // namespace

// The dot stays with the extension, so name plus extension gives the input back. "a.tar.gz" splits
// into "a.tar" and ".gz"; ".profile" gives an empty name and the extension ".profile".
void SplitFileName(const std::string& fileName, std::string* name, std::string* extension) {
  std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) {
    *name = fileName;
    extension->clear();
  } else {
    *name = fileName.substr(0, dot);
    *extension = fileName.substr(dot);
  }
}

// Rebuilds the path from the left, preferring the given spelling where it exists. If the disk
// holds only /Data/file.txt, "/data/File.TXT" first becomes "/Data" and then "/Data/file.txt".
// After the first component without a match the rest is copied as given.
std::string ResolvePathCase(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // Empty pieces from doubled or trailing slashes are dropped.
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string current = path[0] == '/' ? "/" : "";
  bool matching = true;
  for (const std::string& part : parts) {
    std::string exact = Join(current, part);
    if (matching && part != "." && part != ".." && !Exists(exact)) {
      std::string found = FindNoCase(current, part);
      if (!found.empty()) {
        current = Join(current, found);
        continue;
      }
      matching = false;  // nothing below a missing component can match
    }
    current = exact;
  }
  // Splitting lost a trailing slash, so it is put back here.
  if (path.back() == '/' && !current.empty() && current.back() != '/') current += '/';
  return current;
}

zbsPath::zbsPath(zbsStatus* status, const char* text) {
  if (status != nullptr && *status != 0) return;
  zbsStatus st = SetPath(text);
  if (st != 0 && status != nullptr) *status = st;
}

zbsPath::zbsPath(zbsStatus* status, const char* drive, const char* directory, const char* name,
                 const char* extension) {
  if (status != nullptr && *status != 0) return;
  (void)SetParts(drive, directory, name, extension);  // cannot fail
}

// The first differing part decides. A null pointer or an object that is not a zbsPath fails the
// cast and gives 1.
int zbsPath::Compare(const zbsObject* other) const {
  const auto* p = dynamic_cast<const zbsPath*>(other);
  if (p == nullptr) return 1;
  int c = CompareNoCase(m_drive, p->m_drive);
  if (c == 0) c = CompareNoCase(m_directory, p->m_directory);
  if (c == 0) c = CompareNoCase(m_name, p->m_name);
  if (c == 0) c = CompareNoCase(m_extension, p->m_extension);
  return c;
}

// Compares the stored parts byte for byte, so the same text split differently is unequal: "a/b"
// held wholly as directory differs from directory "a" with name "b".
bool zbsPath::Equals(const zbsPath& other) const {
  return m_drive == other.m_drive && m_directory == other.m_directory && m_name == other.m_name &&
         m_extension == other.m_extension;
}

bool zbsPath::IsEmpty() const {
  return m_drive.empty() && m_directory.empty() && m_name.empty() && m_extension.empty();
}

// The old parts are cleared first, so a failure does not bring the earlier path back.
zbsStatus zbsPath::SetPath(const char* text) {
  m_drive.clear();
  m_directory.clear();
  m_name.clear();
  m_extension.clear();
  return zbs::TryStatus([&] { return Resolve(text); });
}

// Stores the parts without resolving "." or ".." in them.
zbsStatus zbsPath::SetParts(const char* drive, const char* directory, const char* name,
                            const char* extension) {
  m_drive = drive ? drive : "";
  m_directory = directory ? directory : "";
  m_name = name ? name : "";
  m_extension = extension ? extension : "";
  // Keep the directory's form: no trailing separator except for the root.
  while (m_directory.size() > 1 && m_directory.back() == '/') m_directory.pop_back();
  return 0;
}

zbsStatus zbsPath::CopyFrom(const zbsPath& other) {
  *this = other;
  return 0;
}

void zbsPath::SetFinal(const std::string& component) { SplitFileName(component, &m_name, &m_extension); }

// For "a/../b/c.txt", "a" becomes the name, ".." clears it, "b" becomes the name, and "c.txt"
// moves "b" into the directory and leaves name "c" and extension ".txt".
zbsStatus zbsPath::Resolve(const char* text) {
  m_name.clear();
  m_extension.clear();
  if (text == nullptr) return 0;
  std::string rest(text);
  if (!rest.empty() && rest[0] == '/') m_directory = "/";
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t slash = rest.find('/', start);
    if (slash == std::string::npos) slash = rest.size();
    std::string component = rest.substr(start, slash - start);
    start = slash + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      // Going above the root fails, so "/.." gives kAtRoot and ends the walk.
      zbsStatus st = GoToParent();
      if (st != 0) return st;
      continue;
    }
    (void)MakeDirectory();  // cannot fail
    SetFinal(component);
  }
  return 0;
}

std::string zbsPath::GetText() const {
  std::string text = m_drive + m_directory;
  // The root already ends in a slash, and a directory without a name gets none added.
  if (!m_directory.empty() && !IsRoot() && HasName()) text += '/';
  return text + m_name + m_extension;
}

zbsStatus zbsPath::GetFullPath(zbsString& out) const { return out.SetText(GetText().c_str()); }

zbsStatus zbsPath::GetFullPathText(char* buffer, std::uint32_t size) const {
  if (buffer == nullptr || size == 0) return zbs::kTruncated;
  std::uint32_t used = 0;
  bool cut = false;
  auto put = [&](const std::string& part) {
    // One byte is held back for the terminator, and used never exceeds size - 1, so this cannot
    // wrap. With size 5, "/ab/c" is cut to "/ab/" and reported as kTruncated.
    std::uint32_t room = size - 1 - used;
    std::uint32_t n = part.size() < room ? static_cast<std::uint32_t>(part.size()) : room;
    std::memcpy(buffer + used, part.data(), n);
    used += n;
    cut = cut || n < part.size();
  };
  put(m_drive);
  put(m_directory);
  if (!m_directory.empty() && !IsRoot() && HasName()) put("/");
  put(m_name);
  put(m_extension);
  buffer[used] = '\0';
  return cut ? zbs::kTruncated : 0;
}

// Drops the name first and then one directory level per call: "/a/b.txt" becomes "/a", then "/",
// and then kAtRoot.
zbsStatus zbsPath::GoToParent() {
  if (HasName()) {
    m_name.clear();
    m_extension.clear();
    return 0;
  }
  if (m_directory.empty()) {
    // The parent of the working directory.
    zbsStatus st = MakeAbsolute();
    if (st != 0) return st;
    // The path now starts at the root, so this second call does not come back to this branch.
    return GoToParent();
  }
  if (IsRoot()) return zbs::kAtRoot;
  std::size_t slash = m_directory.rfind('/');
  if (slash == std::string::npos)
    m_directory.clear();
  else if (slash == 0)
    m_directory = "/";
  else
    m_directory.resize(slash);
  return 0;
}

zbsStatus zbsPath::MakeAbsolute() {
  if (IsAbsolute()) return 0;
  std::vector<char> cwd(4096);
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    // Only a buffer that is too small is worth another try; doubling from 4096 bytes ends after an
    // attempt with 2 MiB.
    if (errno != ERANGE || cwd.size() > (1u << 20)) return zbs::kNotAbsolute;
    cwd.resize(cwd.size() * 2);
  }
  std::string text = std::string(cwd.data()) + "/" + GetText();
  // On Linux getcwd can give text without a leading slash when the directory lies outside the
  // current root.
  if (text[0] != '/') return zbs::kNotAbsolute;
  return SetPath(text.c_str());
}

// Turns the name into the last directory level: "/a" with "b.c" becomes "/a/b.c". Without a name
// nothing changes.
zbsStatus zbsPath::MakeDirectory() {
  if (!HasName()) return 0;
  if (!m_directory.empty() && !IsRoot()) m_directory += '/';
  m_directory += m_name + m_extension;
  m_name.clear();
  m_extension.clear();
  return 0;
}

zbsStatus zbsPath::CheckExists(bool* exists, bool* isDirectory) const {
  if (exists) *exists = false;
  if (isDirectory) *isDirectory = false;
  std::string text = GetText();
  if (text.empty()) return zbs::kEmptyPath;
  struct stat info;
  // A path that cannot be examined is an answer, not an error: the result is 0 with *exists false.
  // stat follows links, so a link with a missing target counts as absent here.
  if (stat(ResolvePathCase(text).c_str(), &info) != 0) return 0;
  if (exists) *exists = true;
  if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
  return 0;
}
