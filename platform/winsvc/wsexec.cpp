// Starting programs without a shell and opening addresses.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include "foundation/userdirs.h"
#include "platform/wingdi/wgqtapp.h"
#include "platform/winsvc/wsimpl.h"

// Starts programs from an argument list and hands addresses or finished files to the desktop,
// checking a request before anything is launched. A command line is first split into arguments and
// then goes through the same start routine as a ready-made list. A local page has to be noted as
// written, under the data directory in force, before an address may open it. A runner and an
// opener function can be set to take the last step in place of the system. Start results follow
// the WinExec convention, where a value above 31 means success.
extern char** environ;

namespace {

// The object is allocated once and not deleted, so it stays usable while other static objects are
// destroyed at exit. An empty function means that programs are really started.
wsProgramRunner& Runner() {
  static auto* runner = new wsProgramRunner();
  return *runner;
}

wsUrlOpener& Opener() {
  static auto* opener = new wsUrlOpener();
  return *opener;
}

std::string& DataDirectory() {
  static auto* dir = new std::string();
  return *dir;
}

// Pages the program wrote in its data directory, by their resolved paths:
// the only local files an address may open.
std::set<std::string>& WrittenPages() {
  static auto* pages = new std::set<std::string>();
  return *pages;
}

// The resolved path of a regular file inside the resolved data directory,
// else empty.
std::string PathInDataDirectory(const char* path) {
  std::string dir = wsGetDataDirectory();
  if (dir.empty() || !path || !*path) return {};
  // realpath resolves links and ".." and gives null for a path that does not exist, so a missing
  // file becomes an empty string and fails the length test below.
  char* realDir = realpath(dir.c_str(), nullptr);
  char* realFile = realpath(path, nullptr);
  // The added slash makes the prefix test end at a folder boundary: with the folder "/u/data/",
  // the file "/u/database/x" does not match.
  std::string folder = realDir ? std::string(realDir) + "/" : std::string();
  std::string file = realFile ? realFile : "";
  std::free(realDir);
  std::free(realFile);
  struct stat st;
  // An unresolved folder leaves an empty prefix, which would match any path, so the length of the
  // folder is tested first.
  if (folder.size() < 2 || file.size() <= folder.size() || file.compare(0, folder.size(), folder) != 0 ||
      stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return {};
  return file;
}

// Programs started and not yet reaped: each start collects those that
// ended, so that none stays behind as a zombie.
std::vector<pid_t>& Children() {
  static auto* children = new std::vector<pid_t>();
  return *children;
}

void ReapChildren() {
  auto& children = Children();
  for (auto it = children.begin(); it != children.end();) {
    int status = 0;
    // WNOHANG makes waitpid return 0 at once for a child that still runs, so starting a program
    // does not wait for an earlier one.
    pid_t done = waitpid(*it, &status, WNOHANG);
    // A negative result is taken to mean that the pid can no longer be waited for, and it is
    // dropped too. erase returns the element that follows, which keeps the iterator valid.
    it = (done == *it || done < 0) ? children.erase(it) : std::next(it);
  }
}

// Splits a command line: blanks separate arguments, double quotes group
// (and are dropped), nothing else is special.
std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> args;
  std::string current;
  // "have" records that an argument has begun, even an empty one. So a "b c" "" gives three
  // arguments, the last one empty, while a run of blanks gives none.
  bool inQuotes = false, have = false;
  for (const char* p = line; *p; ++p) {
    if (*p == '"') {
      inQuotes = !inQuotes;
      have = true;
    } else if ((*p == ' ' || *p == '\t') && !inQuotes) {
      if (have) args.push_back(current);
      current.clear();
      have = false;
    } else {
      current += *p;
      have = true;
    }
  }
  // The last argument has no blank after it to end it. An unclosed quote also ends here, with the
  // rest of the line as one argument.
  if (have) args.push_back(current);
  return args;
}

}  // namespace

// An absolute path is taken as it stands, a bare name is looked up in the program's directory, and
// a relative path with a slash in it is refused.
UINT wsRunProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return ERROR_FILE_NOT_FOUND;
  std::string program = argv[0];
  if (program.front() != '/') {
    if (program.find('/') != std::string::npos) return ERROR_PATH_NOT_FOUND;
    std::string dir = ws::ProgramDirectory();
    std::string found = ws::FindInDirectory(dir, program);
    if (found.empty()) return ERROR_FILE_NOT_FOUND;
    // The name found replaces the one asked for, as the two may differ in case.
    program = dir + "/" + found;
  }
  struct stat st;
  if (stat(program.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
  if (!S_ISREG(st.st_mode) || access(program.c_str(), X_OK) != 0) return ERROR_BAD_FORMAT;
  // A copy is made because the first argument becomes the resolved path, and because the raw
  // pointers below need writable strings that outlive the call.
  std::vector<std::string> args = argv;
  args[0] = program;
  // The runner is asked after the checks, so it meets the same refusals as a real start.
  if (Runner()) return Runner()(args);
  std::vector<char*> raw;
  for (std::string& a : args) raw.push_back(a.data());
  // posix_spawn finds the end of the argument array by this null pointer.
  raw.push_back(nullptr);
  ReapChildren();
  pid_t pid = 0;
  // posix_spawn runs the file itself: no shell, no search path.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, raw.data(), environ) != 0) return ERROR_BAD_FORMAT;
  Children().push_back(pid);
  return 33;
}

// Walks PATH from left to right and returns the first regular file that may be executed, else an
// empty string. A name with a slash is refused, since it would be a path and not a name to look
// up.
std::string wsFindProgramOnPath(const char* name) {
  if (name == nullptr || name[0] == 0 || std::strchr(name, '/') != nullptr) return {};
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  // The bound is inclusive so that an entry after the last colon is still read. For "/a:/b", of
  // size 5, entries begin at 0 and 3; begin then becomes 6 and the loop ends.
  for (std::size_t begin = 0; begin <= folders.size();) {
    std::size_t end = folders.find(':', begin);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(begin, end - begin);
    begin = end + 1;
    // Only absolute folders: an empty or relative entry would look in the
    // working folder.
    if (folder.empty() || folder.front() != '/') continue;
    const std::string program = folder + "/" + name;
    struct stat st;
    if (stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(program.c_str(), X_OK) == 0) return program;
  }
  return {};
}

UINT WinExec(const char* commandLine, UINT /*show*/) {
  if (!commandLine) return ERROR_FILE_NOT_FOUND;
  return wsRunProgram(SplitCommandLine(commandLine));
}

std::string wsGetDataDirectory() { return DataDirectory().empty() ? zbsUserDataDirectory() : DataDirectory(); }

void wsSetDataDirectory(const std::string& directory) {
  DataDirectory() = directory;
  // The notes belong to the former directory, so pages must be noted again after a change.
  WrittenPages().clear();
}

// The page must exist by the time it is noted, because its path is resolved here. wsOpenUrl looks
// up the same resolved form, so different spellings of one file match.
BOOL wsNoteWrittenPage(const char* path) {
  std::string file = PathInDataDirectory(path);
  if (file.empty()) return FALSE;
  WrittenPages().insert(file);
  return TRUE;
}

BOOL wsOpenUrl(const char* url) {
  if (!url || !*url) return FALSE;
  QUrl parsed(QString::fromUtf8(url), QUrl::StrictMode);
  QString scheme = parsed.scheme().toLower();
  if (parsed.isValid() && scheme == "file") {
    // A local page only when the program wrote it in its data directory and
    // it is still there (no link or ".." leads elsewhere).
    if (!parsed.host().isEmpty() || parsed.hasQuery() || parsed.hasFragment()) return FALSE;
    std::string file = PathInDataDirectory(parsed.toLocalFile().toStdString().c_str());
    if (file.empty() || WrittenPages().count(file) == 0) return FALSE;
    // The address is built anew from the resolved path, so the file opened is the one that was
    // checked, whatever spelling came in.
    QUrl local = QUrl::fromLocalFile(QString::fromStdString(file));
    if (Opener()) return Opener()(local.toString(QUrl::FullyEncoded).toStdString()) ? TRUE : FALSE;
    if (!wsIsShown() || !wgEnsureQtApplication()) return FALSE;
    return QDesktopServices::openUrl(local) ? TRUE : FALSE;
  }
  if (!parsed.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto"))
    return FALSE;
  std::string text = parsed.toString(QUrl::FullyEncoded).toStdString();
  if (Opener()) return Opener()(text) ? TRUE : FALSE;
  if (!wsIsShown() || !wgEnsureQtApplication()) return FALSE;
  return QDesktopServices::openUrl(parsed) ? TRUE : FALSE;
}

BOOL wsOpenPrintedFile(const char* path) {
  if (!path || !*path) return FALSE;
  std::string dir = wsGetPrintDirectory();
  if (dir.empty()) return FALSE;
  // Both resolved, so that neither a link nor ".." leads out of the folder.
  char* realDir = realpath(dir.c_str(), nullptr);
  char* realFile = realpath(path, nullptr);
  std::string folder = realDir ? std::string(realDir) + "/" : std::string();
  std::string file = realFile ? realFile : "";
  std::free(realDir);
  std::free(realFile);
  struct stat st;
  // The search for a slash behind the prefix refuses files in subfolders. The length test before
  // substr keeps its start from going below zero.
  if (folder.empty() || file.size() <= folder.size() || file.compare(0, folder.size(), folder) != 0 ||
      file.find('/', folder.size()) != std::string::npos || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      file.size() < 4 || !ws::SameName(file.substr(file.size() - 4), ".pdf"))
    return FALSE;
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
  if (Opener()) return Opener()(url.toString(QUrl::FullyEncoded).toStdString()) ? TRUE : FALSE;
  if (!wsIsShown() || !wgEnsureQtApplication()) return FALSE;
  return QDesktopServices::openUrl(url) ? TRUE : FALSE;
}

// The former opener is returned so that a caller can put it back later.
wsUrlOpener wsSetUrlOpener(wsUrlOpener opener) {
  wsUrlOpener old = std::move(Opener());
  Opener() = std::move(opener);
  return old;
}

wsProgramRunner wsSetProgramRunner(wsProgramRunner runner) {
  wsProgramRunner old = std::move(Runner());
  Runner() = std::move(runner);
  return old;
}

// Later requests go to the system again. The data directory, the noted pages and the list of
// children keep their values.
void ws::ResetExec() {
  Runner() = nullptr;
  Opener() = nullptr;
}
