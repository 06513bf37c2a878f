#include "scratch.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/tempdir.h"

extern char** environ;

namespace {

// The folder's path and the command that removes it, ready before any
// signal can come: a handler only forks, executes and waits.
char g_path[4096];
// Set for the processes a benchmark starts: the scratch folder of the run.
constexpr char kStartedBy[] = "CALVARIN_BENCH_SCRATCH";
char g_rm[] = "/bin/rm";
char g_rf[] = "-rf";
char* g_argv[] = {g_rm, g_rf, g_path, nullptr};
pid_t g_owner = 0;

void RemoveOnSignal(int signal) {
  // Only the process that made the folder removes it: a forked child that
  // fails leaves its parent's files alone.
  if (::getpid() == g_owner) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::execve(g_rm, g_argv, environ);
      ::_exit(127);
    }
    if (child > 0) {
      int status = 0;
      (void)::waitpid(child, &status, 0);
    }
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

struct Scratch {
  Scratch() {
    const std::string& path = temp.path();
    if (path.size() >= sizeof g_path) std::abort();
    std::memcpy(g_path, path.c_str(), path.size() + 1);
    g_owner = ::getpid();
    const std::string runtime = path + "/runtime";
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("TMPDIR", path.c_str(), 1);
    // A home of the run's own: settings, update folders and prints of the
    // program under measure never reach the user's (a benchmark that names
    // its own folders sets them after this). A process a benchmark started
    // (bench_startup's program) keeps the home and folders it was given:
    // they are already the run's, and its parent chose them.
    if (std::getenv(kStartedBy) == nullptr) {
      const std::string home = path + "/home";
      ::mkdir(home.c_str(), 0700);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
      ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
      ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
      ::setenv(kStartedBy, path.c_str(), 1);
    }
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction action {};
      action.sa_handler = RemoveOnSignal;
      sigemptyset(&action.sa_mask);
      ::sigaction(signal, &action, nullptr);
    }
  }
  testsupport::TempDir temp;
};

// Made before main, gone after every other static object of the run.
const Scratch g_scratch;

}  // namespace

const std::string& bench::ScratchFolder() { return g_scratch.temp.path(); }
