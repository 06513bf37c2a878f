// Transfers through the online session over loopback against libcurl's easy
// interface alone, both to the project's filing server in this process:
// BM_SessionUpload/BM_CurlUpload post the default library's return's
// submission request (argument 0) and a 20 MB file (argument 1) and keep
// the reply; BM_SessionDownload/BM_CurlDownload fetch the same bytes (aim:
// the session at most 1.25 times libcurl alone). BM_StalledWait waits 2 s
// on a transfer the server holds (the client gives up after StallSeconds=2)
// and reports the process's CPU time as a
// share of the wall time (aim: under 5 %).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "curl_transfer.h"
#include "default_return.h"
#include "efile/formats/zefRequest.h"
#include "efile/online/zefOnlineSession.h"
#include "foundation/zbsFileStream.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "tests/support/tempdir.h"
#include "tools/efileserver/efsServer.h"

namespace {

namespace fs = std::filesystem;

// Shared() makes one Setup at first use, which starts the server, writes the client's
// configuration and creates two payload files that the server also offers for download. The
// benchmark argument is the index of a payload, both in `files` and in the /files/ address, so
// uploads and downloads of one argument move the same bytes. The session and libcurl benchmarks
// run the same transfers, each removing the received file within its iteration. The stall
// benchmark instead makes the server hold its echo route and measures processor time during the
// wait.
const testsupport::TempDir& Scratch() {
  static const testsupport::TempDir dir;
  return dir;
}

// The server, the program's texts and library, and a configuration that
// trusts the server's CA.
struct Setup {
  Setup() {
    config.emplace("XDG_CONFIG_HOME", (Scratch() / "config").c_str());
    efsOptions options;
    options.stateDir = Scratch() / "state";
    options.testRoutes = true;
    // 64u << 20 is 67,108,864 bytes, which leaves room for the larger upload of 20,971,520 bytes;
    // a bigger payload would need this raised too.
    options.maxRequestBytes = 64u << 20;
    if (server.Start(options) != 0) std::abort();
    module = LoadResourceModule(PROGRAM_RES);
    afxSetResourceHandle(module);
    wsSetLibraryDirectory(PROGRAM_DIR);
    fs::create_directories(Scratch() / "config/calvarin");
    std::ofstream(Scratch() / "config/calvarin/TPRWIN98.INI")
        << "[OnLine]\nTrustedRoot=" << (Scratch() / "state/ca.der") << "\n";
    // Every session here runs under this configuration, but only BM_StalledWait relies on the
    // limit: its transfer ends when the client gives up.
    std::ofstream(Scratch() / "config/calvarin/hvtic.ini") << "[Transfer]\nStallSeconds=2\n";
    // Received files go into this folder. It must exist before the libcurl runs, since fopen
    // creates a file but not its directory.
    fs::create_directories(Scratch() / "in");
    // The payloads: the default return's submission request and 20 MB.
    benchreturn::DefaultReturn figured;
    // The return and its streams are needed only while the request is built; they end with this
    // constructor, and just the files on disk are used afterwards.
    const std::string saved = Scratch() / "return.tax";
    zbsStatus status = figured.ret->SaveToFile(saved.c_str(), nullptr, 0, 1);
    zbsInFileStream in(&status, saved.c_str(), zbsStream::kBinary | zbsStream::kInput);
    if (status == 0) status = figured.ret->AttachFile(&in);
    zefValidationRequest request;
    if (status == 0) status = request.Build(figured.ret, {{"FED", "KEY", saved}});
    files[0] = Scratch() / "request.txt";
    zbsOutFileStream out(&status, files[0].c_str(), zbsStream::kBinary | zbsStream::kOutput, 0);
    if (status == 0) status = request.Write(out);
    // `out` stays open until the constructor ends, so without this flush the read-back below could
    // miss bytes still in its buffer.
    if (status == 0) status = out.Flush();
    if (status != 0) std::abort();
    files[1] = Scratch() / "twenty.bin";
    std::string bytes(20u << 20, '\0');
    // The cast keeps the low byte of i * 131: 0, 131, then 262 - 256 = 6. As 131 is odd, all 256
    // byte values occur before the pattern repeats.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131);
    std::ofstream(files[1], std::ios::binary) << bytes;
    for (int i = 0; i < 2; ++i) {
      std::ifstream file(files[i], std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // The whole content is handed to the server under its index, so /files/0 is the submission
      // request and /files/1 the 20 MB file.
      server.AddFile("/files/" + std::to_string(i), std::vector<std::uint8_t>(content.begin(), content.end()));
    }
  }
  std::optional<testsupport::ScopedEnv> config;
  efsServer server;
  HINSTANCE module = nullptr;
  std::string files[2];
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void Remove(const std::string& received) {
  // With an error code the removal does not throw, so a failed transfer that left no file does not
  // end the run here.
  std::error_code error;
  fs::remove(received, error);
}

void BM_SessionUpload(benchmark::State& state) {
  Setup& setup = Shared();
  const std::string& file = setup.files[state.range(0)];
  const std::string url = setup.server.GetBaseUrl() + "/sink";
  for (auto _ : state) {
    // A session is made for each transfer, just as benchcurl::Transfer makes and frees a handle
    // each time, so both sides count their setup.
    zefOnlineSession session(2, true);
    std::string received;
    if (session.SendFile(url, file, Scratch() / "in", &received, zefOnlineSession::InternetTransferDone, -1) != 0)
      state.SkipWithError("the upload failed");
    Remove(received);
  }
  // Bytes moved are iterations times the payload's size: ten uploads of the 20 MB file count as
  // 209,715,200 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}
BENCHMARK(BM_SessionUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SessionDownload(benchmark::State& state) {
  Setup& setup = Shared();
  const std::string url = setup.server.GetBaseUrl() + "/files/" + std::to_string(state.range(0));
  for (auto _ : state) {
    zefOnlineSession session(2, true);
    std::string received;
    if (session.GetFile(url, Scratch() / "in", &received, zefOnlineSession::InternetTransferDone) != 0)
      state.SkipWithError("the download failed");
    Remove(received);
  }
  // The size comes from the local payload file, which holds the same bytes the server was given;
  // the received copy is already gone.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(setup.files[state.range(0)])));
}
BENCHMARK(BM_SessionDownload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl's easy interface alone: the same request, trusting the same CA,
// the body into a file.
bool CurlTransfer(const std::string& url, const std::string* upload) {
  return benchcurl::Transfer(url, upload, Shared().server.GetCaPem(), Scratch() / "in/curl.out");
}

void BM_CurlUpload(benchmark::State& state) {
  Setup& setup = Shared();
  const std::string& file = setup.files[state.range(0)];
  for (auto _ : state)
    if (!CurlTransfer(setup.server.GetBaseUrl() + "/sink", &file)) state.SkipWithError("the upload failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}
BENCHMARK(BM_CurlUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlDownload(benchmark::State& state) {
  Setup& setup = Shared();
  for (auto _ : state)
    if (!CurlTransfer(setup.server.GetBaseUrl() + "/files/" + std::to_string(state.range(0)), nullptr))
      state.SkipWithError("the download failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(setup.files[state.range(0)])));
}
BENCHMARK(BM_CurlDownload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double CpuSeconds() {
  timespec now{};
  // This clock adds up all threads of the process, so the server's own work during the wait is
  // counted along with the client's.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_StalledWait(benchmark::State& state) {
  Setup& setup = Shared();
  // Only the echo route is held, so the routes of the other benchmarks keep answering. The fault
  // stays on for all iterations and is cleared after the loop.
  setup.server.SetFault(efsRoute::kEcho, efsFault::kStall);
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    zefOnlineSession session(2, true);
    std::string received;
    const auto start = std::chrono::steady_clock::now();
    const double before = CpuSeconds();
    const int result = session.SendData(setup.server.GetBaseUrl() + "/echo", "held", Scratch() / "in", &received,
                                        zefOnlineSession::InternetTransferDone, 0, true);
    // Both sums are taken before the stalls are released, so the cost of the release stays out of
    // the percentage.
    cpu += CpuSeconds() - before;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The client has given up by now, but the server still holds the request; it is let go before
    // the next iteration starts another.
    setup.server.ReleaseStalls();
    // Here kFailed is the expected result, and any other means the wait did not end by the time
    // limit.
    if (result != zefOnlineSession::kFailed) state.SkipWithError("the held transfer did not time out");
  }
  setup.server.ClearFaults();
  // For example, 0.04 s of processor time over 4 s of waiting gives 1 percent; a wall time of zero
  // gives 0 instead of a division by zero.
  state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
}
// The count is fixed because each iteration waits about two seconds; left to itself, the library
// would choose the number of runs.
BENCHMARK(BM_StalledWait)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
