// Throughput and compression ratio of the block codec at each level, beside
// zlib at level 6 on the same 65,000-byte buffers. zlib is used here only as a
// yardstick; the program itself never links it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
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

// Arguments: data kind (0 text, 1 random, 2 equal bytes), level.
void BM_Pack(benchmark::State& state) {
  const Bytes& src = Data(static_cast<int>(state.range(0)));
  const int level = static_cast<int>(state.range(1));
  std::vector<std::uint16_t> work(zbs::kCodecWorkSize / 2);
  Bytes dest(kSize + 300);
  std::int32_t n = 0;
  for (auto _ : state) {
    n = PackBuffer(level, dest.data(), kSize, src.data(), src.size(), work.data(),
                   zbs::kCodecWorkSize);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
  SetRatio(state, static_cast<std::size_t>(n));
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
  Bytes out(kSize);
  for (auto _ : state) {
    const std::int32_t m = UnpackBuffer(out.data(), out.size(), packed.data(),
                                        static_cast<std::size_t>(n), work.data(),
                                        zbs::kCodecWorkSize);
    benchmark::DoNotOptimize(m);
  }
  if (out != src) state.SkipWithError("round trip failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  SetRatio(state, static_cast<std::size_t>(n));
}

void BM_ZlibPack(benchmark::State& state) {
  const Bytes& src = Data(static_cast<int>(state.range(0)));
  Bytes dest(compressBound(kSize));
  uLongf n = 0;
  for (auto _ : state) {
    n = dest.size();
    compress2(dest.data(), &n, src.data(), src.size(), 6);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
  SetRatio(state, n);
}

void BM_ZlibUnpack(benchmark::State& state) {
  const Bytes& src = Data(static_cast<int>(state.range(0)));
  Bytes packed(compressBound(kSize));
  uLongf n = packed.size();
  compress2(packed.data(), &n, src.data(), src.size(), 6);
  Bytes out(kSize);
  for (auto _ : state) {
    uLongf m = out.size();
    uncompress(out.data(), &m, packed.data(), n);
    benchmark::DoNotOptimize(m);
  }
  if (out != src) state.SkipWithError("round trip failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
  SetRatio(state, n);
}

BENCHMARK(BM_Pack)->ArgsProduct({{0, 1, 2}, {1, 2, 3, 4, 5}})->ArgNames({"data", "level"});
BENCHMARK(BM_ZlibPack)->DenseRange(0, 2)->ArgName("data");
BENCHMARK(BM_Unpack)->ArgsProduct({{0, 2}, {1, 2, 3, 4, 5}})->ArgNames({"data", "level"});
BENCHMARK(BM_ZlibUnpack)->DenseRange(0, 2)->ArgName("data");

}  // namespace
