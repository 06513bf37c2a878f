// Electronic filing's files against the plain cost of their bytes:
// BM_BuildRequest builds and writes the submission request of the default
// library's return with its saved file attached, against BM_CopyReturnFile,
// which copies that file with std::filesystem::copy_file (aim: at most
// 1.3 times). BM_ReadReplies reads a reply file of 5,000 replies and
// BM_LoadAcknowledgements an acknowledgement file of 5,000 records, each
// against std::getline over the same file (BM_GetlineReplies,
// BM_GetlineAcknowledgements; aim: at most 4 times).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "default_return.h"
#include "efile/formats/zefAckFile.h"
#include "efile/formats/zefReplyReader.h"
#include "efile/formats/zefRequest.h"
#include "foundation/zbsFileStream.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Inputs are made at first use by function-local statics and then shared: Saved() holds a figured
// return and its attached file, ReplyFile() and AckFile() the paths of generated texts. Each
// benchmark fetches its input before its loop, so making it is not timed. The two sides of a
// comparison work from the same path, and everything written here lands in the one temporary
// directory this function returns.
const testsupport::TempDir& Scratch() {
  static const testsupport::TempDir dir;
  return dir;
}

// Both generators and both readers' checks use this count, so changing it alters the files and the
// expected sizes together.
constexpr int kRecords = 5000;

// The default return saved, and its file attached as the filing does.
struct SavedReturn {
  // The member `figured` is already built when this body runs. The file must be saved before it
  // can be opened, and AttachFile is reached only when the status is still 0, because || stops at
  // the first failure.
  SavedReturn() {
    path = Scratch() / "return.tax";
    zbsStatus status = figured.ret->SaveToFile(path.c_str(), nullptr, 0, 1);
    in = std::make_unique<zbsInFileStream>(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    if (status != 0 || figured.ret->AttachFile(in.get()) != 0) std::abort();
  }
  benchreturn::DefaultReturn figured;
  std::string path;
  // The return is handed this stream's raw pointer, so the stream is kept here for the benchmarks
  // instead of ending with the constructor.
  std::unique_ptr<zbsInFileStream> in;
};

SavedReturn& Saved() {
  static SavedReturn saved;
  return saved;
}

void BM_BuildRequest(benchmark::State& state) {
  SavedReturn& saved = Saved();
  const std::string out = Scratch() / "request.txt";
  for (auto _ : state) {
    zefValidationRequest request;
    zbsStatus status = request.Build(saved.figured.ret, {{"FED", "KEY", saved.path}});
    zbsOutFileStream file(&status, out.c_str(), zbsStream::kBinary | zbsStream::kOutput, zbsFile::kRewrite);
    if (status == 0) status = request.Write(file);
    if (status == 0) status = file.Flush();
    // Flushing and closing belong to the measured work, and their statuses are checked so that a
    // late write error also fails the run.
    if (status == 0) status = file.GetFile().Close();
    if (status != 0) state.SkipWithError("the request failed");
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(out));
}
BENCHMARK(BM_BuildRequest)->Unit(benchmark::kMicrosecond);

void BM_CopyReturnFile(benchmark::State& state) {
  SavedReturn& saved = Saved();
  const std::string out = Scratch() / "copy.tax";
  // Every iteration writes the same target; without overwrite_existing the second copy would throw
  // because the file exists.
  for (auto _ : state) fs::copy_file(saved.path, out, fs::copy_options::overwrite_existing);
}
BENCHMARK(BM_CopyReturnFile)->Unit(benchmark::kMicrosecond);

const std::string& ReplyFile() {
  static const std::string path = [] {
    std::string text;
    for (int i = 0; i < kRecords; ++i) {
      text += "Reply: submit-tax; formset=FED; sender=123456789; codes=2\r\nDate: Wed Dec 16 22:05:00 1998\r\n\r\n";
      text += "100 The return was accepted for filing\r\n200 Keep this reply with your records\r\n";
      // A reply ends in "--" when another follows and the last in "----": with 5,000 records, i =
      // 4998 writes "--" and i = 4999 writes "----".
      text += i + 1 < kRecords ? "--\r\n" : "----\r\n";
    }
    return Scratch().Write("replies.txt", text);
  }();
  return path;
}

const std::string& AckFile() {
  static const std::string path = [] {
    std::string text = "[" + std::to_string(kRecords) + "]";
    // No record ends in a line break, so std::getline takes the whole file as one line, while the
    // reply file gives it six lines a reply, 30,000 in all.
    for (int i = 0; i < kRecords; ++i)
      text += "0|02|04|001|0|015Accepted^pfiled|006121698|123456789|                |00123456789012|FED           "
              "|12/16/98     |01|F1040  |0001|L7  |E0042 |004Form|006Line 7|005Wages|003Fix|0|";
    return Scratch().Write("ack.txt", text);
  }();
  return path;
}

void Getline(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    // The file is opened anew in each iteration, as the readers do by path, so both sides pay for
    // opening it.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
}

void BM_ReadReplies(benchmark::State& state) {
  const std::string& path = ReplyFile();
  for (auto _ : state) {
    zbsStatus status = 0;
    zefReplyReader reader(&status, path.c_str());
    if (status != 0 || reader.GetReplies().size() != kRecords) state.SkipWithError("the replies did not read");
  }
}
BENCHMARK(BM_ReadReplies)->Unit(benchmark::kMicrosecond);

void BM_GetlineReplies(benchmark::State& state) { Getline(state, ReplyFile()); }
BENCHMARK(BM_GetlineReplies)->Unit(benchmark::kMicrosecond);

void BM_LoadAcknowledgements(benchmark::State& state) {
  const std::string& path = AckFile();
  for (auto _ : state) {
    zbsStatus status = 0;
    zefAckFileLoader loader(&status, path.c_str());
    // Load is the left operand of ||, so it has run before the status on the right is tested.
    if (loader.Load(&status).size() != kRecords || status != 0) state.SkipWithError("the file did not load");
  }
}
BENCHMARK(BM_LoadAcknowledgements)->Unit(benchmark::kMicrosecond);

void BM_GetlineAcknowledgements(benchmark::State& state) { Getline(state, AckFile()); }
BENCHMARK(BM_GetlineAcknowledgements)->Unit(benchmark::kMicrosecond);

}  // namespace
