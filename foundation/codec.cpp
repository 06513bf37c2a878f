#include "foundation/codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kSymbols = 257;   // byte values and lengths 0-255, 256 = end
constexpr int kEnd = 256;
constexpr int kLiteral = 255;   // length-table symbol that announces a literal
constexpr int kMaxCodeLength = 16;
constexpr int kNoNode = 0;

// ---------------------------------------------------------------------------
// Bit output. Bits fill each byte from its least significant bit. Bytes past
// the limit are counted but not stored: a stream that long is never used.
class BitWriter {
 public:
  BitWriter(std::uint8_t* dest, std::size_t limit) : dest_(dest), limit_(limit) {}

  void Put(std::uint32_t bits, int n) {
    acc_ |= static_cast<std::uint64_t>(bits) << fill_;
    fill_ += n;
    while (fill_ >= 8) {
      Store(static_cast<std::uint8_t>(acc_));
      acc_ >>= 8;
      fill_ -= 8;
    }
  }
  void Byte(unsigned b) { Put(b & 0xFF, 8); }

  // Gamma code of x >= 0: u 0-bits, a 1-bit, then the u low bits of x + 1,
  // where u = floor(log2(x + 1)).
  void Gamma(std::uint32_t x) {
    const std::uint32_t v = x + 1;
    int u = 0;
    while ((v >> (u + 1)) != 0) ++u;
    Put(0, u);
    Put(1, 1);
    Put(v & ((1u << u) - 1), u);
  }

  // Bytes touched so far, a partly used last byte included.
  std::size_t Touched() const { return bytes_ + (fill_ > 0 ? 1 : 0); }

  void Finish() {
    if (fill_ > 0) Store(static_cast<std::uint8_t>(acc_));
    acc_ = 0;
    fill_ = 0;
  }

 private:
  void Store(std::uint8_t b) {
    if (bytes_ < limit_) dest_[bytes_] = b;
    ++bytes_;
  }

  std::uint8_t* dest_;
  std::size_t limit_;
  std::size_t bytes_ = 0;
  std::uint64_t acc_ = 0;
  int fill_ = 0;
};

// ---------------------------------------------------------------------------
// Bit input. Reading past the end yields 0-bits and marks the reader as
// overrun; every decoding loop reads a bit per step and stops on overrun.
// Bits are taken from a 64-bit window loaded whole where the source allows.
class BitReader {
 public:
  BitReader(const std::uint8_t* src, std::size_t length) : src_(src), length_(length), bits_(length * 8) {}

  unsigned Bit() {
    if (pos_ >= bits_) {
      overrun_ = true;
      return 0;
    }
    const unsigned b = (src_[pos_ >> 3] >> (pos_ & 7)) & 1u;
    ++pos_;
    return b;
  }

  std::uint32_t Bits(int n) {
    if (pos_ + static_cast<std::size_t>(n) > bits_) {
      pos_ = bits_;
      overrun_ = true;
      return 0;
    }
    const std::uint32_t v = static_cast<std::uint32_t>(Peek() & ((std::uint64_t{1} << n) - 1));
    pos_ += static_cast<std::size_t>(n);
    return v;
  }

  // The next bits from the position, at least 57 of them, those past the end
  // as 0-bits; the position does not move.
  std::uint64_t Peek() const {
    const std::size_t byte = pos_ >> 3;
    std::uint64_t window;
    if (byte + 8 <= length_) [[likely]] {
      std::memcpy(&window, src_ + byte, 8);
      window = FromLittleEndian(window);
    } else {
      window = LastBytes(byte);
    }
    return window >> (pos_ & 7);
  }

  // Moves on by n bits that Peek showed; past the end marks the overrun.
  void Skip(int n) {
    pos_ += static_cast<std::size_t>(n);
    if (pos_ > bits_) {
      pos_ = bits_;
      overrun_ = true;
    }
  }

  // Gamma code (see BitWriter::Gamma); -1 when malformed or past the end.
  std::int32_t Gamma() {
    const std::uint64_t window = Peek();
    const int u = window == 0 ? 64 : __builtin_ctzll(window);
    if (u > kMaxCodeLength) {
      overrun_ = overrun_ || pos_ + static_cast<std::size_t>(kMaxCodeLength) + 1 > bits_;
      return -1;
    }
    const std::size_t need = static_cast<std::size_t>(2 * u + 1);
    if (pos_ + need > bits_) {
      pos_ = bits_;
      overrun_ = true;
      return -1;
    }
    const std::uint32_t v = static_cast<std::uint32_t>((window >> (u + 1)) & ((std::uint64_t{1} << u) - 1));
    pos_ += need;
    return static_cast<std::int32_t>((1u << u) - 1 + v);
  }

  bool Overrun() const { return overrun_; }

 private:
  // The bytes from `byte` to the end of the source, fewer than eight, as the
  // low bytes of a window.
  [[gnu::noinline, gnu::cold]] std::uint64_t LastBytes(std::size_t byte) const {
    std::uint64_t window = 0;
    for (std::size_t k = byte; k < length_; ++k) window |= std::uint64_t{src_[k]} << (8 * (k - byte));
    return window;
  }

  static std::uint64_t FromLittleEndian(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) return v;
    return __builtin_bswap64(v);
  }

  const std::uint8_t* src_;
  std::size_t length_;
  std::size_t bits_;
  std::size_t pos_ = 0;
  bool overrun_ = false;
};

// One of two values by a bit that cannot be foretold (a 1-bit picks the
// first), made without a branch: clang makes a conditional move of the
// hinted choice; GCC, which ignores the hint, is given the conditional move
// on x86-64 (one instruction against the masks' three, on the decoder's
// longest chain) and keeps to the masks elsewhere.
template <class T>
inline T Pick(unsigned bit, T one, T zero) {
#if defined(__clang__)
  return __builtin_unpredictable(bit != 0) ? one : zero;
#else
#if defined(__x86_64__)
  if constexpr (sizeof(T) == 4) {
    T picked = zero;
    asm("test %[bit], %[bit]\n\tcmovne %[one], %[picked]"
        : [picked] "+r"(picked)
        : [bit] "r"(bit), [one] "rm"(one)
        : "cc");
    return picked;
  }
#endif
  const T mask = static_cast<T>(0u - bit);
  return static_cast<T>(zero ^ ((zero ^ one) & mask));
#endif
}

// ---------------------------------------------------------------------------
// Rank table: the adaptive model of one alphabet of 257 symbols, kept as 1040
// 16-bit words of the work area:
//   total; frequency by rank [257]; symbol -> rank [257] (the static codes
//   once static); rank -> symbol [257]; switch count; counter; mode (1
//   adaptive); root of the decoder's code tree; static code lengths [257].
// Ranks are ordered by descending frequency. The decoder's code tree uses the
// same words: an inner node is its split rank (1-256), its right child is in
// the symbol -> rank entry and its left child in the code-length entry of that
// index; a leaf is 257 + symbol.
class RankTable {
 public:
  static constexpr std::size_t kWords = 1040;

  explicit RankTable(std::uint16_t* words) : w_(words) {}

  void Reset(std::uint16_t switchCount) {
    w_[kTotal] = kSymbols;
    for (int i = 0; i < kSymbols; ++i) {
      Freq(i) = 1;
      SymRank(i) = static_cast<std::uint16_t>(i);
      RankSym(i) = static_cast<std::uint16_t>(i);
      CodeLen(i) = 0;
    }
    w_[kSwitch] = switchCount;
    w_[kCounter] = 0;
    adaptiveLeft_ = switchCount;
    w_[kMode] = 1;
    w_[kRoot] = kNoNode;
    flat_ = 0;
    if (tails_ != nullptr) {
      for (int k = 0; k <= kSymbols; ++k) tails_[k] = static_cast<std::uint16_t>(kSymbols - k);
      std::fill(tails_ + kSymbols + 1, tails_ + kTailsSize, 0);
    }
  }

  // The decoder's lookup of the static code by its first kLookupBits bits,
  // in the caller's memory; without it the code tree is walked bit by bit.
  static constexpr int kLookupBits = 10;
  static constexpr std::uint32_t kLookupContinue = 0x80000000u;
  void AttachLookup(std::uint32_t* lookup) { lookup_ = lookup; }
  // The decoder's adaptive model keeps, in the caller's memory, the sum of
  // the frequencies from each rank to the last (tails_[257] is 0, and the
  // words after it are 0 so that a search may read a few past it). A split
  // is then the first rank whose tail falls to a target. While adaptive, the
  // decoder keeps only these sums and rank -> symbol; the frequencies are
  // written back when the table turns static.
  static constexpr int kTailsSize = kSymbols + 1 + 15;
  void AttachTails(std::uint16_t* tails) { tails_ = tails; }

  std::uint16_t Total() const { return w_[kTotal]; }
  std::uint16_t& Freq(int rank) { return w_[kFreqAt + rank]; }
  std::uint16_t& SymRank(int sym) { return w_[kSymRankAt + sym]; }
  std::uint16_t& RankSym(int rank) { return w_[kRankSymAt + rank]; }
  std::uint16_t& CodeLen(int i) { return w_[kCodeLenAt + i]; }

  // Rank r gains 1 and trades places with the highest rank below it whose
  // frequency it now exceeds. Counts wrap at 16 bits (only a hostile stream
  // in the older layout gets that far).
  void UnitUpdate(int r) {
    const std::uint16_t f = static_cast<std::uint16_t>(Freq(r) + 1);
    w_[kTotal] = static_cast<std::uint16_t>(w_[kTotal] + 1);
    int i = r;
    while (i > 0 && Freq(i - 1) < f) --i;
    if (i != r) {
      const std::uint16_t symR = RankSym(r);
      const std::uint16_t symI = RankSym(i);
      Freq(r) = Freq(i);
      RankSym(r) = symI;
      SymRank(symI) = static_cast<std::uint16_t>(r);
      RankSym(i) = symR;
      SymRank(symR) = static_cast<std::uint16_t>(i);
    }
    Freq(i) = f;
  }

  // Rank r gains 32 and moves up past every rank of lower frequency; the
  // frequencies are halved first when the total would pass 65501.
  void WeightedUpdate(int r) {
    std::uint32_t total = w_[kTotal] + 32u;
    const bool halved = total > 65501;
    if (halved) {
      std::uint32_t sum = 0;
      for (int k = 0; k < kSymbols; ++k) {
        Freq(k) = static_cast<std::uint16_t>((Freq(k) + 1) / 2);
        sum += Freq(k);
      }
      total = sum + 32;
    }
    w_[kTotal] = static_cast<std::uint16_t>(total);
    const std::uint16_t f = static_cast<std::uint16_t>(Freq(r) + 32);
    const std::uint16_t sym = RankSym(r);
    int i = r;
    while (i > 0 && Freq(i - 1) < f) {
      Freq(i) = Freq(i - 1);
      RankSym(i) = RankSym(i - 1);
      SymRank(RankSym(i)) = static_cast<std::uint16_t>(i);
      --i;
    }
    Freq(i) = f;
    RankSym(i) = sym;
    SymRank(sym) = static_cast<std::uint16_t>(i);
  }

  // Split of the ranks from s whose frequencies sum to t: the first ranks
  // whose running sum reaches t / 2. Gives the first rank after them and
  // their sum; false when the ranks run out first (a damaged model).
  bool Split(int s, std::int32_t t, int* j, std::int32_t* h) {
    const std::int32_t half = t / 2;
    std::int32_t sum = 0;
    int k = s;
    do {
      sum += Freq(k);
      ++k;
    } while (sum < half && k < kSymbols);
    if (sum < half) return false;
    *j = k;
    *h = sum;
    return true;
  }

  // Bisection coding of rank r against all ranks: left 0, right 1.
  void EncodeRank(BitWriter& out, int r) {
    int s = 0;
    std::int32_t t = Total();
    while (Freq(s) < t) {
      int j = 0;
      std::int32_t h = 0;
      Split(s, t, &j, &h);
      if (r < j) {
        out.Put(0, 1);
        t = h;
      } else {
        out.Put(1, 1);
        s = j;
        t -= h;
      }
    }
  }

  // The decoder's mirror of EncodeRank; -1 when the bits run out or lead
  // outside the table.
  int DecodeRank(BitReader& in) {
    int s = 0;
    std::int32_t t = Total();
    // The decisions are taken from a window of the next bits, which moves on
    // when it is used up and at the end; a decision past the end of the
    // input marks the overrun there.
    std::uint64_t window = in.Peek();
    int taken = 0;
    while (Freq(s) < t) {
      int j = 0;
      std::int32_t h = 0;
      if (!Split(s, t, &j, &h)) {
        in.Skip(taken);
        return -1;
      }
      if (taken == kWindowBits) {
        in.Skip(taken);
        if (in.Overrun()) return -1;
        window = in.Peek();
        taken = 0;
      }
      const unsigned b = static_cast<unsigned>(window & 1u);
      window >>= 1;
      ++taken;
      if (b == 0) {
        t = h;
      } else {
        s = j;
        t -= h;
        if (s >= kSymbols) {
          in.Skip(taken);
          return -1;
        }
      }
    }
    in.Skip(taken);
    return in.Overrun() ? -1 : s;
  }
  // Bits Peek always shows.
  static constexpr int kWindowBits = 57;

  // Moves past a used-up window and shows the next (nothing past the end).
  [[gnu::noinline, gnu::cold]] static std::uint64_t MoveOn(BitReader& in) {
    in.Skip(kWindowBits);
    return in.Overrun() ? 0 : in.Peek();
  }

  // Older layout: bisection coding with a unit update after every symbol.
  int DecodeUnit(BitReader& in) {
    const int r = DecodeRank(in);
    if (r < 0) return -1;
    const int sym = RankSym(r);
    UnitUpdate(r);
    return sym;
  }

  // Decode while the table is adaptive: the rank by bisection, then the
  // update, or the switch to the static code. It is made in line with the
  // decoding loop, as are the bisection and the update: a call per symbol
  // saved and restored the loop's registers around thousands of short steps.
  [[gnu::always_inline]] int DecodeAdaptive(BitReader& in) {
    const int r = DecodeTailRank(in);
    if (r < 0) return -1;
    const int sym = RankSym(r);
    if (adaptiveLeft_ > 0) [[likely]] {
      TailUpdate(r);
      --adaptiveLeft_;
    } else {
      TurnStatic();
    }
    return sym;
  }

  // The decoder's switch to the static code, from the frequencies the tails
  // hold.
  [[gnu::noinline, gnu::cold]] void TurnStatic() {
    for (int k = 0; k < kSymbols; ++k) Freq(k) = static_cast<std::uint16_t>(tails_[k] - tails_[k + 1]);
    BuildStaticCode(/*forDecoder=*/true);
    w_[kMode] = 0;
  }

  // Adaptive, then static: the first `switch count` symbols are coded by
  // bisection with a weighted update; the next one is coded by bisection
  // and freezes the table with a static code; the rest use that code.
  void Encode(BitWriter& out, int sym) {
    if (w_[kMode] == 1) {
      const int r = SymRank(sym);
      EncodeRank(out, r);
      if (w_[kCounter] < w_[kSwitch]) {
        WeightedUpdate(r);
        ++w_[kCounter];
      } else {
        BuildStaticCode(/*forDecoder=*/false);
        w_[kMode] = 0;
      }
    } else {
      out.Put(SymRank(sym), CodeLen(sym));
    }
  }

  // The decoder needs the tails attached (see AttachTails). Both kinds of
  // code are decoded in line; their rare steps are kept out of line.
  [[gnu::always_inline]] int Decode(BitReader& in) {
    if (w_[kMode] == 1) return DecodeAdaptive(in);
    int node = w_[kRoot];
    if (lookup_ != nullptr) {
      const std::uint32_t entry = lookup_[in.Peek() & ((1u << kLookupBits) - 1)];
      if ((entry & kLookupContinue) == 0) {
        in.Skip(static_cast<int>(entry >> 16));
        return in.Overrun() ? -1 : static_cast<int>(entry & 0xFFFF);
      }
      in.Skip(kLookupBits);
      if (in.Overrun()) return -1;
      node = static_cast<int>(entry & 0xFFFF);
    }
    while (node < kSymbols) {
      const unsigned b = in.Bit();
      if (in.Overrun()) return -1;
      node = b ? SymRank(node) : CodeLen(node);
    }
    return node - kSymbols;
  }

 private:
  static constexpr std::size_t kTotal = 0;
  static constexpr std::size_t kFreqAt = 1;
  static constexpr std::size_t kSymRankAt = kFreqAt + kSymbols;
  static constexpr std::size_t kRankSymAt = kSymRankAt + kSymbols;
  static constexpr std::size_t kSwitch = kRankSymAt + kSymbols;
  static constexpr std::size_t kCounter = kSwitch + 1;
  static constexpr std::size_t kMode = kSwitch + 2;
  static constexpr std::size_t kRoot = kSwitch + 3;
  static constexpr std::size_t kCodeLenAt = kSwitch + 4;
  static_assert(kCodeLenAt + kSymbols <= kWords);

  // True when the bisection tree of ranks [s, e) summing to t, whose top
  // lies at `depth`, has no leaf deeper than 16 decisions.
  bool Fits(int s, int e, std::int32_t t, int depth) {
    if (e - s == 1) return true;
    if (depth >= kMaxCodeLength) return false;
    int j = 0;
    std::int32_t h = 0;
    Split(s, t, &j, &h);
    return Fits(s, j, h, depth + 1) && Fits(j, e, t - h, depth + 1);
  }

  // Encoder: the code of each symbol under [s, e), first decision in the
  // lowest bit so it can be written as a field. Decoder: the tree nodes;
  // returns the node naming the range.
  int Build(int s, int e, std::int32_t t, int depth, std::uint32_t code, bool forDecoder) {
    if (e - s == 1) {
      const int sym = RankSym(s);
      if (!forDecoder) {
        SymRank(sym) = static_cast<std::uint16_t>(code);
        CodeLen(sym) = static_cast<std::uint16_t>(depth);
      }
      return kSymbols + sym;
    }
    int j = 0;
    std::int32_t h = 0;
    Split(s, t, &j, &h);
    const int left = Build(s, j, h, depth + 1, code, forDecoder);
    const int right = Build(j, e, t - h, depth + 1, code | (1u << depth), forDecoder);
    if (forDecoder) {
      CodeLen(j) = static_cast<std::uint16_t>(left);
      SymRank(j) = static_cast<std::uint16_t>(right);
    }
    return j;
  }

  // Static code from the current frequencies; frequencies are halved until
  // no code is longer than 16 bits.
  void BuildStaticCode(bool forDecoder) {
    for (;;) {
      std::int32_t sum = 0;
      for (int k = 0; k < kSymbols; ++k) sum += Freq(k);
      if (Fits(0, kSymbols, sum, 0)) {
        w_[kTotal] = static_cast<std::uint16_t>(sum);
        // The decoder builds its tree last: the tree overwrites words the
        // encoder's codes would live in, and the other way round.
        w_[kRoot] = static_cast<std::uint16_t>(Build(0, kSymbols, sum, 0, 0, forDecoder));
        if (forDecoder && lookup_ != nullptr) FillLookup(w_[kRoot], 0, 0);
        return;
      }
      for (int k = 0; k < kSymbols; ++k) Freq(k) = static_cast<std::uint16_t>((Freq(k) + 1) / 2);
    }
  }

  // The adaptive tables of the current layout only ever see WeightedUpdate,
  // which keeps every frequency at least 1, the frequencies in descending
  // order and their sum (the total) below 65502. Then the ranks [s, e) under
  // a node sum to tails_[s] - tails_[e]; Split from s never passes e - 1, so
  // both halves hold ranks and the node is a leaf exactly when e = s + 1.
  // DecodeTailRank and TailUpdate are DecodeRank and WeightedUpdate on that
  // footing.

  // The first rank after s whose tail is at most the target.
  int FindSplit(int s, unsigned target) const {
    // Past the first rank of frequency 1 the tails fall by one a rank: a
    // split there is found by a subtraction.
    const unsigned atFlat = tails_[flat_];
    if (atFlat > target) return flat_ + static_cast<int>(atFlat - target);
    int j = s + 1;
    while (tails_[j] > target) ++j;
    return j;
  }

  // The split of [s, e) is the first rank after s whose tail is at most
  // the target (the tail of e always is). Near the top of the tree it is
  // mostly where the last symbol left it; further down it is mostly one of
  // the next few ranks.
  [[gnu::always_inline]] int DecodeTailRank(BitReader& in) {
    int s = 0;
    int e = kSymbols;
    unsigned top = tails_[0];
    unsigned bottom = 0;
    std::uint64_t window = in.Peek();
    int taken = 0;
    // The node as a path from the top: 1, then twice the node plus the bit
    // (should a deep path wrap, the whole check below still holds).
    unsigned node = 1;
    while (e - s > 1) {
      if (taken == kWindowBits) [[unlikely]] {
        window = MoveOn(in);
        if (in.Overrun()) return -1;
        taken = 0;
      }
      const unsigned target = top - ((top - bottom) >> 1);
      int j;
      unsigned tail;
      if (node < kKeptSplits) {
        // The splits at the top mostly stay where the last symbol left
        // them: each is checked there before it is looked for. The check is
        // whole (the tails fall strictly, so one rank alone has the tail
        // above it over the target and its own at most the target).
        j = kept_[node];
        if (!(tails_[j - 1] > target && tails_[j] <= target)) [[unlikely]] {
          j = FindSplit(s, target);
          kept_[node] = static_cast<std::uint16_t>(j);
        }
        tail = tails_[j];
      } else {
        // Mostly one of the next three ranks: their tails are read
        // together and the split taken from them without a branch (past
        // rank 256 the words are 0, at most any target).
        const unsigned t1 = tails_[s + 1];
        const unsigned t2 = tails_[s + 2];
        const unsigned t3 = tails_[s + 3];
        if (t3 > target) [[unlikely]] {
          j = FindSplit(s + 3, target);
          tail = tails_[j];
        } else {
          const bool past1 = t1 > target;
          const bool past2 = t2 > target;
          j = s + 1 + past1 + past2;
          tail = past2 ? t3 : (past1 ? t2 : t1);
        }
      }
      const unsigned bit = static_cast<unsigned>(window & 1u);
      window >>= 1;
      ++taken;
      node = 2 * node + bit;
      // The bits are as good as random: the side is chosen without a
      // branch the processor would guess wrong half of the time.
      s = Pick(bit, j, s);
      e = Pick(bit, e, j);
      top = Pick(bit, tail, top);
      bottom = Pick(bit, bottom, tail);
    }
    in.Skip(taken);
    return in.Overrun() ? -1 : s;
  }

  // Adds 32 to the tails 0..i, eight at a time where the machine allows
  // (the words after i keep their values).
  void AddToTails(int i) {
#if defined(__SSE2__)
    const __m128i add = _mm_set1_epi16(32);
    int k = 0;
    for (; k + 8 <= i + 1; k += 8) {
      auto* at = reinterpret_cast<__m128i*>(tails_ + k);
      _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), add));
    }
    const __m128i lanes = _mm_add_epi16(_mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0), _mm_set1_epi16(static_cast<short>(k)));
    const __m128i inside = _mm_cmplt_epi16(lanes, _mm_set1_epi16(static_cast<short>(i + 1)));
    auto* at = reinterpret_cast<__m128i*>(tails_ + k);
    _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), _mm_and_si128(inside, add)));
#else
    for (int k = 0; k <= i; ++k) tails_[k] = static_cast<std::uint16_t>(tails_[k] + 32);
#endif
  }

  // Halves the frequencies (rounding up) when the next update would take
  // the total past 65501.
  [[gnu::noinline, gnu::cold]] void HalveTails() {
    unsigned tail = 0;
    for (int k = kSymbols - 1; k >= 0; --k) {
      const unsigned f = tails_[k] - tails_[k + 1] + 1u;
      tails_[k + 1] = static_cast<std::uint16_t>(tail);
      tail += f / 2;
    }
    tails_[0] = static_cast<std::uint16_t>(tail);
    flat_ = 0;
    while (flat_ < kSymbols && tails_[flat_] - tails_[flat_ + 1] > 1) ++flat_;
  }

  [[gnu::always_inline]] void TailUpdate(int r) {
    if (tails_[0] + 32u > 65501) HalveTails();
    const std::uint16_t fr = static_cast<std::uint16_t>(tails_[r] - tails_[r + 1]);
    const unsigned f = fr + 32u;
    // Mostly the rank keeps its place.
    if (r == 0 || static_cast<unsigned>(tails_[r - 1] - tails_[r]) >= f) {
      if (fr == 1) ++flat_;
      AddToTails(r);
      return;
    }
    const std::uint16_t sym = RankSym(r);
    // A rank of frequency 1 passes every other rank of frequency 1, whose
    // tails stay as they are when it does.
    const int last = fr == 1 ? flat_++ : r;
    int i = last;
    while (i > 0 && static_cast<unsigned>(tails_[i - 1] - tails_[i]) < f) --i;
    // Ranks i..r-1 move down one place; the tails up to i gain 32.
    const std::uint16_t atI = tails_[i];
    AddToTails(i);
    for (int k = last; k > i + 1; --k) tails_[k] = static_cast<std::uint16_t>(tails_[k - 1] - fr);
    if (last > i) tails_[i + 1] = static_cast<std::uint16_t>(atI - fr);
    std::memmove(&RankSym(i + 1), &RankSym(i), static_cast<std::size_t>(r - i) * sizeof(std::uint16_t));
    RankSym(i) = sym;
  }

  // The lookup entries below a node reached by `depth` bits of `code`: a
  // leaf's symbol and code length in every entry whose low bits are its
  // code, or, for a node deeper than the lookup reaches, the node to walk on
  // from.
  void FillLookup(int node, int depth, std::uint32_t code) {
    if (node >= kSymbols) {
      const std::uint32_t entry = (static_cast<std::uint32_t>(depth) << 16) | static_cast<std::uint32_t>(node - kSymbols);
      for (std::uint32_t p = code; p < (1u << kLookupBits); p += 1u << depth) lookup_[p] = entry;
      return;
    }
    if (depth == kLookupBits) {
      lookup_[code] = kLookupContinue | static_cast<std::uint32_t>(node);
      return;
    }
    FillLookup(CodeLen(node), depth + 1, code);
    FillLookup(SymRank(node), depth + 1, code | (1u << depth));
  }

  std::uint16_t* w_;
  std::uint32_t* lookup_ = nullptr;
  std::uint16_t* tails_ = nullptr;
  // The decoder's last splits of the nodes at the top, by path (see
  // DecodeTailRank); any rank from 1 on will do at first.
  static constexpr unsigned kKeptSplits = 32;
  std::array<std::uint16_t, kKeptSplits> kept_ = [] {
    std::array<std::uint16_t, kKeptSplits> a{};
    a.fill(1);
    return a;
  }();
  // The decoder's count of updates before the static code (the counter
  // word's job, kept where no store to the tables can delay it).
  int adaptiveLeft_ = 0;
  int flat_ = 0;       // the decoder's first rank of frequency 1 (257: none)
};

constexpr std::uint16_t kLengthSwitch = 3000;
constexpr std::uint16_t kDistanceSwitch = 5000;
constexpr std::uint16_t kLiteralSwitch = 3000;

// ---------------------------------------------------------------------------
// Packing

struct LevelSetup {
  int method;
  unsigned hashSize;
};
constexpr std::array<LevelSetup, 5> kLevels{{{1, 1487}, {2, 911}, {3, 711}, {0, 4013}, {0, 711}}};
constexpr std::uint16_t kEmptySlot = 0xFFFF;
constexpr std::size_t kContextSize = 1024;
constexpr int kMaxMatch = 256;

class Packer {
 public:
  Packer(int level, const std::uint8_t* src, std::size_t length, std::uint16_t* work,
         std::size_t workSize, BitWriter& out)
      : method_(kLevels[level - 1].method),
        indexCovered_(level != 4),
        hashSize_(kLevels[level - 1].hashSize),
        src_(src),
        length_(length),
        out_(out),
        lengths_(work),
        distances_(work + RankTable::kWords),
        literals_(work + 2 * RankTable::kWords) {
    const auto tables = static_cast<std::size_t>(method_);  // rank tables in use
    const std::size_t rest = workSize - (2080 * tables + 2048);
    ringSize_ = static_cast<unsigned>(rest / (2 * hashSize_) - 1);
    context_ = work + RankTable::kWords * tables;
    heads_ = context_ + kContextSize;
    rings_ = heads_ + hashSize_;
    std::fill(context_, context_ + kContextSize, 0);
    std::fill(heads_, heads_ + hashSize_, 0);
    std::fill(rings_, rings_ + static_cast<std::size_t>(hashSize_) * ringSize_, kEmptySlot);
    if (tables >= 1) lengths_.Reset(kLengthSwitch);
    if (tables >= 2) distances_.Reset(kDistanceSwitch);
    if (tables >= 3) literals_.Reset(kLiteralSwitch);
  }

  // Packs the whole source; the caller checks the size of the result.
  void Run(std::size_t capacity) {
    out_.Put(4 + method_, 3);
    const std::size_t stop = length_ - 2;  // the last two bytes are always literals
    std::size_t i = 0;
    while (i < stop && out_.Touched() < capacity) {
      const unsigned h = Hash(i);
      std::size_t len = 0;
      std::size_t dist = 0;
      FindMatch(i, h, stop, &len, &dist);
      if (len >= 3) {
        PutMatch(len, dist);
      } else {
        const std::size_t q = context_[Context(i)];
        if (i >= q + 2 && i - q <= 255 && i + 1 < stop && src_[q] == src_[i] &&
            src_[q + 1] == src_[i + 1]) {
          len = 2;
          PutMatch(2, i - q);
        } else {
          len = 1;
          PutLiteral(src_[i]);
        }
      }
      Index(i, h);
      if (indexCovered_) {
        for (std::size_t k = i + 1; k < i + len; ++k) Index(k, Hash(k));
      }
      i += len;
    }
    PutLiteral(src_[length_ - 2]);
    PutLiteral(src_[length_ - 1]);
    PutEnd();
    out_.Finish();
  }

 private:
  unsigned Hash(std::size_t i) const {
    const unsigned b0 = src_[i], b1 = src_[i + 1], b2 = src_[i + 2];
    return ((b1 * 256 + b0) ^ (b2 * 16)) % hashSize_;
  }
  unsigned Context(std::size_t i) const { return (src_[i] * 4u) ^ src_[i + 1]; }

  void Index(std::size_t i, unsigned h) {
    std::uint16_t& head = heads_[h];
    rings_[static_cast<std::size_t>(h) * ringSize_ + head] = static_cast<std::uint16_t>(i);
    head = static_cast<std::uint16_t>((head + 1u) % ringSize_);
    context_[Context(i)] = static_cast<std::uint16_t>(i);
  }

  // Longest earlier match for position i among the ring's entries, most
  // recent first. A match never reaches position i itself nor the last two
  // source bytes; on equal lengths the more recent position wins.
  void FindMatch(std::size_t i, unsigned h, std::size_t stop, std::size_t* bestLen,
                 std::size_t* bestDist) const {
    const std::uint16_t* ring = rings_ + static_cast<std::size_t>(h) * ringSize_;
    unsigned slot = heads_[h];
    std::size_t best = 0;
    std::size_t bestPos = 0;
    for (unsigned n = 0; n < ringSize_; ++n) {
      slot = slot == 0 ? ringSize_ - 1 : slot - 1;
      const std::uint16_t entry = ring[slot];
      if (entry == kEmptySlot) break;
      const std::size_t p = entry;
      if (src_[p + best] != src_[i + best]) continue;
      std::size_t g = 0;
      if (src_[p] == src_[i]) {
        while (p + g < i && i + g < stop && g < kMaxMatch) {
          ++g;
          if (src_[p + g] != src_[i + g]) break;
        }
      }
      if (g > best) {
        best = g;
        bestPos = p;
        if (g == kMaxMatch) break;
      }
    }
    *bestLen = best;
    *bestDist = i - bestPos;
  }

  void PutLiteral(unsigned b) {
    switch (method_) {
      case 0:
      case 1:
        out_.Put(0, 1);
        out_.Byte(b);
        break;
      case 2:
        lengths_.Encode(out_, kLiteral);
        out_.Byte(b);
        break;
      default:
        lengths_.Encode(out_, kLiteral);
        literals_.Encode(out_, static_cast<int>(b));
        break;
    }
  }

  void PutLengthCode(int l) {
    out_.Put(1, 1);
    if (method_ == 0) {
      out_.Gamma(static_cast<std::uint32_t>(l));
    } else {
      const int r = lengths_.SymRank(l);
      out_.Gamma(static_cast<std::uint32_t>(r));
      lengths_.UnitUpdate(r);
    }
  }

  void PutMatch(std::size_t len, std::size_t dist) {
    const int l = static_cast<int>(len - 2);
    const unsigned high = static_cast<unsigned>(dist >> 8);
    if (method_ <= 1) {
      PutLengthCode(l);
      if (len >= 3) out_.Gamma(high);
    } else {
      lengths_.Encode(out_, l);
      if (len >= 3) distances_.Encode(out_, static_cast<int>(high));
    }
    out_.Byte(static_cast<unsigned>(dist));
  }

  void PutEnd() {
    if (method_ <= 1) {
      PutLengthCode(kEnd);
    } else {
      lengths_.Encode(out_, kEnd);
    }
  }

  int method_;
  bool indexCovered_;
  unsigned hashSize_;
  unsigned ringSize_ = 0;
  const std::uint8_t* src_;
  std::size_t length_;
  BitWriter& out_;
  RankTable lengths_;
  RankTable distances_;
  RankTable literals_;
  std::uint16_t* context_ = nullptr;
  std::uint16_t* heads_ = nullptr;
  std::uint16_t* rings_ = nullptr;
};

// ---------------------------------------------------------------------------
// Unpacking

class Unpacker {
 public:
  Unpacker(std::uint8_t* dest, std::size_t destLength, BitReader& in, std::uint16_t* work)
      : dest_(dest),
        destLength_(destLength),
        in_(in),
        t1_(work),
        t2_(work + RankTable::kWords),
        t3_(work + 2 * RankTable::kWords) {
    t1_.AttachLookup(lookup_[0].data());
    t2_.AttachLookup(lookup_[1].data());
    t3_.AttachLookup(lookup_[2].data());
    t1_.AttachTails(tails_[0].data());
    t2_.AttachTails(tails_[1].data());
    t3_.AttachTails(tails_[2].data());
  }

  std::int32_t Current(int method) {
    t1_.Reset(kLengthSwitch);
    t2_.Reset(kDistanceSwitch);
    t3_.Reset(kLiteralSwitch);
    for (;;) {
      if (out_ >= destLength_) return Produced();
      int l = 0;
      if (method <= 1) {
        const unsigned flag = in_.Bit();
        if (in_.Overrun()) return zbs::kCodecCorrupt;
        if (flag == 0) {
          if (!Literal(static_cast<int>(in_.Bits(8)))) return zbs::kCodecCorrupt;
          continue;
        }
        const std::int32_t code = in_.Gamma();
        if (code < 0 || code > kEnd) return zbs::kCodecCorrupt;
        if (method == 0) {
          l = code;
        } else {
          l = t1_.RankSym(code);
          t1_.UnitUpdate(code);
        }
      } else {
        l = t1_.Decode(in_);
        if (l < 0) return zbs::kCodecCorrupt;
        if (l == kLiteral) {
          const int b = method == 2 ? static_cast<int>(in_.Bits(8)) : t3_.Decode(in_);
          if (!Literal(b)) return zbs::kCodecCorrupt;
          continue;
        }
      }
      if (l == kEnd) return Produced();
      const std::size_t len = static_cast<std::size_t>(l) + 2;
      std::int32_t high = 0;
      if (len >= 3) {
        high = method <= 1 ? in_.Gamma() : t2_.Decode(in_);
        if (high < 0) return zbs::kCodecCorrupt;
      }
      if (!Copy(len, static_cast<std::size_t>(high), in_.Bits(8))) return zbs::kCodecCorrupt;
    }
  }

  std::int32_t Older(int method) {
    t1_.Reset(0);
    t2_.Reset(0);
    t3_.Reset(0);
    if (method == 1) {
      for (int k = 0; k < 4; ++k) t1_.UnitUpdate(1);
      for (int k = 0; k < 3; ++k) t1_.UnitUpdate(2);
      for (int k = 0; k < 2; ++k) t1_.UnitUpdate(3);
    } else if (method >= 2) {
      for (int k = 0; k < 64; ++k) t1_.UnitUpdate(0);
      for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) t2_.UnitUpdate(r);
      }
    }
    for (;;) {
      if (out_ >= destLength_) return Produced();
      const unsigned flag = in_.Bit();
      if (in_.Overrun()) return zbs::kCodecCorrupt;
      if (flag == 0) {
        const int b = method == 3 ? t3_.DecodeUnit(in_) : static_cast<int>(in_.Bits(8));
        if (!Literal(b)) return zbs::kCodecCorrupt;
        continue;
      }
      int high = 0;
      if (method <= 1) {
        if (in_.Bit() != 0) {
          high = method == 0 ? static_cast<int>(in_.Bits(8)) : t1_.DecodeUnit(in_);
          if (method == 0 && high == 0) high = kEnd;
        }
      } else {
        high = t1_.DecodeUnit(in_);
      }
      if (high < 0 || in_.Overrun()) return zbs::kCodecCorrupt;
      if (high == kEnd) return Produced();
      int len = 0;
      if (method <= 1) {
        const int m = static_cast<int>(in_.Bits(3));
        if (m == 7) {
          len = method == 0 ? static_cast<int>(in_.Bits(8)) : t2_.DecodeUnit(in_);
          if (len < 0) return zbs::kCodecCorrupt;
          len += 2;
        } else {
          len = m + 2;
        }
      } else {
        len = t2_.DecodeUnit(in_);
        if (len < 0) return zbs::kCodecCorrupt;
        len += 2;
      }
      if (!Copy(static_cast<std::size_t>(len), static_cast<std::size_t>(high), in_.Bits(8))) {
        return zbs::kCodecCorrupt;
      }
    }
  }

 private:
  std::int32_t Produced() const { return static_cast<std::int32_t>(out_); }

  // One output byte; false for a bad symbol or a source that ran out.
  bool Literal(int b) {
    if (b < 0 || b > 255 || in_.Overrun()) return false;
    dest_[out_++] = static_cast<std::uint8_t>(b);
    return true;
  }

  // Copies len bytes from high * 256 + low bytes back, first to last (so a
  // short distance repeats a pattern), cut at the destination length. A
  // distance of 0 or one reaching before the output is corrupt.
  bool Copy(std::size_t len, std::size_t high, std::uint32_t low) {
    if (in_.Overrun()) return false;
    const std::size_t dist = high * 256 + low;
    if (dist == 0 || dist > out_) return false;
    const std::size_t n = std::min(len, destLength_ - out_);
    if (dist >= n) {
      if (n <= kShortCopy && destLength_ - out_ >= kShortCopy) {
        // A whole short block in one move: the bytes past n are written
        // again by what follows (or lie past the count returned).
        std::uint8_t block[kShortCopy];
        std::memcpy(block, dest_ + out_ - dist, kShortCopy);
        std::memcpy(dest_ + out_, block, kShortCopy);
      } else {
        std::memcpy(dest_ + out_, dest_ + out_ - dist, n);
      }
      out_ += n;
      return true;
    }
    for (std::size_t k = 0; k < n; ++k, ++out_) dest_[out_] = dest_[out_ - dist];
    return true;
  }

  static constexpr std::size_t kShortCopy = 16;

  std::uint8_t* dest_;
  std::size_t destLength_;
  std::size_t out_ = 0;
  BitReader& in_;
  RankTable t1_;
  RankTable t2_;
  RankTable t3_;
  std::array<std::array<std::uint32_t, 1u << RankTable::kLookupBits>, 3> lookup_{};
  std::array<std::array<std::uint16_t, RankTable::kTailsSize>, 3> tails_{};
};

constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = i << 8;
    for (int k = 0; k < 8; ++k) r = (r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1;
    t[i] = static_cast<std::uint16_t>(r);
  }
  return t;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::int32_t PackBuffer(int level, std::uint8_t* dest, std::size_t destCapacity,
                        const std::uint8_t* src, std::size_t srcLength, std::uint16_t* work,
                        std::size_t workSize) {
  if (work == nullptr || workSize < zbs::kPackMinWork || workSize > zbs::kPackMaxWork) {
    return zbs::kCodecBadWork;
  }
  if (level < 1 || level > 5) return zbs::kCodecBadLevel;
  if (srcLength > zbs::kCodecMaxLength || destCapacity > zbs::kCodecMaxLength) {
    return zbs::kCodecTooLong;
  }
  const auto whole = static_cast<std::int32_t>(srcLength);
  if (srcLength < 2) return whole;
  if (destCapacity > 0) std::memset(dest, 0, destCapacity);
  BitWriter out(dest, destCapacity);
  Packer packer(level, src, srcLength, work, workSize, out);
  packer.Run(destCapacity);
  const std::size_t packed = out.Touched();
  if (packed > destCapacity || packed >= srcLength) return whole;
  return static_cast<std::int32_t>(packed);
}

std::int32_t UnpackBuffer(std::uint8_t* dest, std::size_t destLength, const std::uint8_t* src,
                          std::size_t srcLength, std::uint16_t* work, std::size_t workSize) {
  if (work == nullptr || workSize < zbs::kUnpackMinWork) return zbs::kCodecBadWork;
  // Counts are reported as 32-bit numbers.
  destLength = std::min<std::size_t>(destLength, INT32_MAX);
  BitReader in(src, srcLength);
  const unsigned header = in.Bits(3);
  if (in.Overrun()) return zbs::kCodecCorrupt;
  Unpacker unpacker(dest, destLength, in, work);
  if (header < 4) return unpacker.Older(static_cast<int>(header));
  if (srcLength > zbs::kCodecMaxLength) return zbs::kCodecTooLong;
  return unpacker.Current(static_cast<int>(header - 4));
}

std::uint16_t Crc16(const std::uint8_t* data, std::uint16_t length) {
  std::uint16_t crc = 0;
  for (std::uint16_t k = 0; k < length; ++k) {
    crc = static_cast<std::uint16_t>(kCrcTable[crc >> 8] ^ ((crc & 0xFF) << 8) ^ data[k]);
  }
  return crc;
}
