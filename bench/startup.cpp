// The program's start-up, in fresh processes, as the program starts: from
// the moment the process is started to its first idle moment (the message
// loop's first call of OnIdle, everything queued at the start handled and
// the windows painted), with a new return (StartToFirstIdle/new) and with
// the default-library return of bench_recalc open as the last return
// (StartToFirstIdle/default); aim: under 250 ms. The first idle moment ends
// when the program would sleep: after the loop's first idle call
// (idle_call_ms), the host composes and shows the windows' pictures. The reference of the same
// run: "/BUILDCACHE" from an empty cache (BuildCacheFromEmpty), also timed
// from the process's start to its end; each start iteration runs one of
// them beside it and reports its own time over the reference's
// (x_buildcache). The counter cpu_ms is the processor time the start took
// (every thread), which a loaded machine does not stretch.
//
// The processes are this program started again ("--start" or "--build"),
// from a copy of the program folder in the run's scratch folder where this
// program is linked in as the program: its folder is found the program's
// way, and it does what the program's main does, the display being Qt's
// offscreen platform, then tells the times at its first idle moment.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "default_return.h"
#include "platform/wincore/wincore.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winhost/winhost.h"
#include "platform/winres/winres.h"
#include "scratch.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpTaxApp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

double Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ---- The started program -----------------------------------------------------

int g_boxes = 0;       // modal loops met before the first idle moment
double g_idle = 0;     // the monotonic clock at the loop's first idle call

// Tells the times and ends the process: the monotonic clock (which the
// starting process shares) now and at the first idle call, and the
// processor time of every thread.
[[noreturn]] void Report(int exitCode) {
  const double now = Now(CLOCK_MONOTONIC);
  std::printf("%.9f %.9f %.9f %d %d\n", now, g_idle > 0 ? g_idle : now, Now(CLOCK_PROCESS_CPUTIME_ID), g_boxes,
              exitCode);
  std::fflush(stdout);
  ::_exit(0);
}

class StartedApp : public ztpTaxApp {
 public:
  bool OnIdle(long count) override {
    if (count == 0 && g_idle == 0) g_idle = Now(CLOCK_MONOTONIC);
    return ztpTaxApp::OnIdle(count);
  }
};

// The program's main, for a start with the arguments.
int RunProgram(const std::vector<std::string>& arguments, bool unattended) {
  const std::string moduleName = GetProgramDir() + "/" + kProgramModuleName;
  HINSTANCE program = LoadResourceModule(moduleName.c_str());
  if (program == nullptr) return 10;
  wgInstallWindowDCs();
  // A box at the start is no start: it is counted and answered.
  (void)wcSetResponderHook([](const wcModalFrame& frame) {
    ++g_boxes;
    return ztpAnswerWithDefault(frame);
  });
  int code = 0;
  {
    StartedApp app;
    app.m_instance = program;
    app.SetCommandLine(arguments);
    if (!unattended) {
      if (!whStart()) return 11;
      // The first idle moment ends when the program would sleep: its
      // windows composed and shown, the idle work done.
      wcWaitHook host = wcSetWaitHook(nullptr);
      (void)wcSetWaitHook([host]() {
        if (g_idle > 0) {
          whSync();
          Report(0);
        }
        return host();
      });
    }
    code = afxWinMain();
  }
  // Only a run that ends without an idle moment gets here: the cache build.
  Report(code);
}

// ---- The benchmarks ------------------------------------------------------------

// The run's program folder (a copy of the build's, with this program linked
// in as "calvarin", and the fonts folder of an installation), configuration
// and cache folders, and the default return's file.
struct Installation {
  Installation() {
    fs::create_directories(root);
    fs::copy(PROGRAM_DIR, program, fs::copy_options::recursive);
    fs::remove(program / "calvarin");
    std::error_code linked;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    fs::create_hard_link(self, program / "calvarin", linked);
    if (linked) fs::copy_file(self, program / "calvarin");
    std::ofstream(program / "SCANDIRS.TXT") << (program / "library").string() << "\n";
    // The faces the installation ships beside the program (as the install
    // rule copies them).
    fs::create_directories(program / "fonts");
    for (const char* folder : {"/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/liberation2",
                               "/usr/share/fonts/truetype/dejavu"}) {
      std::error_code missing;
      for (const auto& entry : fs::directory_iterator(folder, missing))
        if (entry.path().extension() == ".ttf") fs::copy_file(entry.path(), program / "fonts" / entry.path().filename());
    }
    fs::create_directories(root / "config" / "calvarin");
    fs::create_directories(root / "cache");
    {
      benchreturn::DefaultReturn made;
      if (made.ret->SaveToFile(defaultReturn.c_str(), nullptr, 1, 0) != 0) std::abort();
    }
  }
  // The program INI as the installer makes it, the last return named.
  void WriteIni(const std::string& lastReturn) const {
    std::ifstream in(program / "template" / "TPRWIN98.INI");
    std::ofstream out(root / "config" / "calvarin" / "TPRWIN98.INI");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("InstDir=", 0) == 0) line = "InstDir=" + program.string();
      if (line.rfind("Build=", 0) == 0) line = "Build=No";  // the reference builds the cache
      out << line << "\n";
    }
    out << "[DOCUMENT]\nDataSave=" << lastReturn << "\n";
  }
  void RemoveCache() const {
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.path().filename() == "ctfcache" || entry.path().filename() == "CTFCACHE") fs::remove(entry.path());
  }

  fs::path root = fs::path(bench::ScratchFolder()) / "startup";
  fs::path program = root / "program";
  fs::path defaultReturn = root / "default.tax";
};

const Installation& Installed() {
  static const Installation installation;
  return installation;
}

struct Run {
  bool ok = false;
  double seconds = 0;  // from the start of the process to its report
  double idle = 0;     // to its first idle call
  double cpu = 0;
  int boxes = 0;
  int exitCode = 0;
};

// Starts the program with the argument (none, or "/BUILDCACHE") and waits
// for its report, at most a minute.
Run Start(const char* mode, const char* argument) {
  const Installation& at = Installed();
  Run run;
  int out[2];
  if (::pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("XDG_CONFIG_HOME=", 0) != 0 && v.rfind("XDG_CACHE_HOME=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0)
      env.push_back(v);
  }
  env.push_back("XDG_CONFIG_HOME=" + (at.root / "config").string());
  env.push_back("XDG_CACHE_HOME=" + (at.root / "cache").string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string exe = (at.program / "calvarin").string();
  std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>(mode)};
  if (argument != nullptr) argv.push_back(const_cast<char*>(argument));
  argv.push_back(nullptr);
  pid_t child = 0;
  const double started = Now(CLOCK_MONOTONIC);
  const int spawned = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return run;
  }
  std::string text;
  pollfd wait{out[0], POLLIN, 0};
  while (::poll(&wait, 1, 60000) > 0) {
    char buffer[256];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  ::kill(child, SIGKILL);  // one that never came to its first idle moment
  int status = 0;
  ::waitpid(child, &status, 0);
  double reported = 0;
  double idle = 0;
  if (std::sscanf(text.c_str(), "%lf %lf %lf %d %d", &reported, &idle, &run.cpu, &run.boxes, &run.exitCode) == 5) {
    run.ok = true;
    run.seconds = reported - started;
    run.idle = idle - started;
  }
  return run;
}

// "/BUILDCACHE" from an empty cache.
Run BuildCache() {
  Installed().RemoveCache();
  return Start("--build", "/BUILDCACHE");
}

void StartToFirstIdle(benchmark::State& state, bool defaultReturn) {
  const Installation& at = Installed();
  at.WriteIni(defaultReturn ? at.defaultReturn.string() : std::string());
  double starts = 0, references = 0, cpu = 0, idle = 0;
  for (auto _ : state) {
    const Run reference = BuildCache();
    const Run run = Start("--start", nullptr);
    if (!reference.ok || reference.exitCode != 0 || !run.ok || run.boxes != 0) {
      state.SkipWithError(!reference.ok || reference.exitCode != 0 ? "the cache was not built"
                          : !run.ok                                ? "the program did not come to an idle moment"
                                                                   : "the program showed a box at its start");
      return;
    }
    state.SetIterationTime(run.seconds);
    starts += run.seconds;
    references += reference.seconds;
    cpu += run.cpu;
    idle += run.idle;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["idle_call_ms"] = idle / n * 1000.0;
  state.counters["cpu_ms"] = cpu / n * 1000.0;
  state.counters["buildcache_ms"] = references / n * 1000.0;
  state.counters["x_buildcache"] = references > 0 ? starts / references : 0;
}

void BuildCacheFromEmpty(benchmark::State& state) {
  Installed().WriteIni(std::string());
  double cpu = 0;
  for (auto _ : state) {
    const Run run = BuildCache();
    if (!run.ok || run.exitCode != 0) {
      state.SkipWithError("the cache was not built");
      return;
    }
    state.SetIterationTime(run.seconds);
    cpu += run.cpu;
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1000.0;
}

}  // namespace

BENCHMARK_CAPTURE(StartToFirstIdle, new, false)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK_CAPTURE(StartToFirstIdle, default, true)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BuildCacheFromEmpty)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--start") == 0) return RunProgram({}, false);
  if (argc >= 3 && std::strcmp(argv[1], "--build") == 0) return RunProgram({argv[2]}, true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
