// Throughput and compression ratio of the block codec at each level against
// zlib at level 6 on the same 65,000-byte buffers: each benchmark runs the
// codec's step and zlib's in blocks of 50 calls a side (the time column is
// a block's) and reports the codec's speed as a
// multiple of zlib's (counter x_zlib6; the goal for unpacking is at least
// 0.5 at every level). Times are the thread's processor time. zlib is used
// here only as a yardstick; the program itself never links it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "foundation/codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kSize = 65000;

Bytes Text() {
  static const char* const kWords[] = {
      "Wages", "salaries", "tips", "taxable", "interest", "dividends", "Schedule", "B", "line",
      "7", "1040", "refund", "amount", "you", "owe", "the", "of", "and", "0.00", "1,250", "Form",
      "W-2", "\n", "Smith", "John", "12/31/98", "Federal", "income", "tax", "withheld"};
  std::mt19937 rng(42);
  Bytes out;
  while (out.size() < kSize) {
    const std::string w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    out.insert(out.end(), w.begin(), w.end());
    out.push_back(rng() % 5 == 0 ? ',' : ' ');
  }
  out.resize(kSize);
  return out;
}

Bytes Random() {
  std::mt19937 rng(7);
  Bytes out(kSize);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

const Bytes& Data(int kind) {
  static const Bytes text = Text(), random = Random(), equal(kSize, 0x30);
  return kind == 0 ? text : kind == 1 ? random : equal;
}

const char* KindName(int kind) { return kind == 0 ? "text" : kind == 1 ? "random" : "equal"; }

void SetRatio(benchmark::State& state, std::size_t packed) {
  state.counters["ratio"] = static_cast<double>(kSize) / static_cast<double>(packed);
  state.counters["packed"] = static_cast<double>(packed);
}

// The thread's processor time in seconds: a loaded machine's other work
// does not count.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the codec's step and zlib's same step on the same data in blocks
// of kBlock calls a side, so neither side runs with the other's code and
// data just evicted from the caches; an iteration is one block of each, its
// time the codec's block, and "x_zlib6" is the codec's speed as a multiple
// of zlib's (above 1: faster).
constexpr int kBlock = 50;

template <class Ours, class Zlib>
void AgainstZlib(benchmark::State& state, Ours ours, Zlib zlib) {
  double oursTime = 0;
  double zlibTime = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    for (int i = 0; i < kBlock; ++i) ours();
    const double t1 = CpuSeconds();
    for (int i = 0; i < kBlock; ++i) zlib();
    const double t2 = CpuSeconds();
    oursTime += t1 - t0;
    zlibTime += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  state.counters["x_zlib6"] = oursTime > 0 ? zlibTime / oursTime : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock * kSize));
}

// zlib at level 6 over a source, and its packed bytes.
struct Zlib {
  explicit Zlib(const Bytes& src) : src(src), packed(compressBound(kSize)), out(kSize) {
    uLongf n = packed.size();
    if (compress2(packed.data(), &n, src.data(), src.size(), 6) != Z_OK) std::abort();
    packed.resize(n);
  }
  void Pack() {
    uLongf n = scratch.size();
    benchmark::DoNotOptimize(compress2(scratch.data(), &n, src.data(), src.size(), 6));
  }
  void Unpack() {
    uLongf m = out.size();
    benchmark::DoNotOptimize(uncompress(out.data(), &m, packed.data(), packed.size()));
  }
  const Bytes& src;
  Bytes packed;
  Bytes out;
  Bytes scratch = Bytes(compressBound(kSize));
};

// Arguments: data kind (0 text, 1 random, 2 equal bytes), level. The
// counters give the packed size against zlib's ("x_zlib6_size", below 1:
// smaller than zlib's).
void BM_Pack(benchmark::State& state) {
  const Bytes& src = Data(static_cast<int>(state.range(0)));
  const int level = static_cast<int>(state.range(1));
  std::vector<std::uint16_t> work(zbs::kCodecWorkSize / 2);
  Bytes dest(kSize + 300);
  Zlib zlib(src);
  std::int32_t n = 0;
  AgainstZlib(
      state,
      [&] {
        n = PackBuffer(level, dest.data(), kSize, src.data(), src.size(), work.data(), zbs::kCodecWorkSize);
        benchmark::DoNotOptimize(n);
      },
      [&] { zlib.Pack(); });
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
  SetRatio(state, static_cast<std::size_t>(n));
  state.counters["x_zlib6_size"] = static_cast<double>(n) / static_cast<double>(zlib.packed.size());
}

void BM_Unpack(benchmark::State& state) {
  const Bytes& src = Data(static_cast<int>(state.range(0)));
  const int level = static_cast<int>(state.range(1));
  std::vector<std::uint16_t> work(zbs::kCodecWorkSize / 2);
  Bytes packed(kSize + 300);
  const std::int32_t n = PackBuffer(level, packed.data(), kSize, src.data(), src.size(),
                                    work.data(), zbs::kCodecWorkSize);
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
  if (static_cast<std::size_t>(n) == kSize) {
    state.SkipWithError("stored raw: nothing to unpack");
    return;
  }
  Zlib zlib(src);
  Bytes out(kSize);
  AgainstZlib(
      state,
      [&] {
        const std::int32_t m = UnpackBuffer(out.data(), out.size(), packed.data(), static_cast<std::size_t>(n),
                                            work.data(), zbs::kCodecWorkSize);
        benchmark::DoNotOptimize(m);
      },
      [&] { zlib.Unpack(); });
  if (out != src || zlib.out != src) state.SkipWithError("round trip failed");
  SetRatio(state, static_cast<std::size_t>(n));
}

BENCHMARK(BM_Pack)->ArgsProduct({{0, 1, 2}, {1, 2, 3, 4, 5}})->ArgNames({"data", "level"})->UseManualTime();
BENCHMARK(BM_Unpack)->ArgsProduct({{0, 2}, {1, 2, 3, 4, 5}})->ArgNames({"data", "level"})->UseManualTime();

}  // namespace
