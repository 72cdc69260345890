#include "samples.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <utility>

namespace {

constexpr int kWordBits = 16;

// round(sample * 255 / maxValue), with samples above the maximum shown as full.
constexpr BYTE Scale(DWORD sample, DWORD maxValue) {
  if (sample >= maxValue) return kOutputMax;
  return static_cast<BYTE>((2 * sample * kOutputMax + maxValue) / (2 * maxValue));
}

void SwapPixels(const BYTE* in, BYTE* out, size_t pixels, const SampleScale&) {
  for (size_t i = 0; i < pixels; ++i, in += 3, out += 3) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
}

void ScaleBytePixels(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  const BYTE* table = scale.ByteTable;
  for (size_t i = 0; i < pixels; ++i, in += 3, out += 3) {
    out[0] = table[in[2]];
    out[1] = table[in[1]];
    out[2] = table[in[0]];
  }
}

DWORD WordAt(const BYTE* in) { return static_cast<DWORD>(in[0]) << 8 | in[1]; }

// Scale's division as a multiply: n = 255 * s + max / 2 (see SetWordDivision).
struct WordDivision {
  DWORD MaxValue;
  DWORD Multiplier;
  int Shift;

  BYTE operator()(DWORD sample) const {
    const DWORD n = std::min(sample, MaxValue) * kOutputMax + MaxValue / 2;
    return static_cast<BYTE>(uint64_t{n} * Multiplier >> Shift);
  }
};

void ScaleWordPixels(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  // A copy of its own, which the bytes written cannot change.
  const WordDivision scaled = {scale.MaxValue, scale.WordMultiplier, scale.WordShift};
  for (size_t i = 0; i < pixels; ++i, in += 6, out += 3) {
    out[0] = scaled(WordAt(in + 4));
    out[1] = scaled(WordAt(in + 2));
    out[2] = scaled(WordAt(in));
  }
}

int BitWidth(DWORD value) {
  int bits = 0;
  for (; value != 0; value >>= 1) ++bits;
  return bits;
}

// floor(n / max) for every n = 255 * s + max / 2 < 256 * max is
// (n * ceil(2^k / max)) >> k once max^2 * 256 <= 2^k: the multiplier's
// excess over 2^k / max, below 1, adds less than n / 2^k < 1 / max to
// n / max, while a quotient short of the next whole number falls short by
// at least 1 / max. The multiplier then stays below 2^25.
void SetWordDivision(SampleScale& scale, DWORD maxValue) {
  scale.WordShift = 8 + 2 * BitWidth(maxValue);
  scale.WordMultiplier =
      static_cast<DWORD>(((uint64_t{1} << scale.WordShift) + maxValue - 1) / maxValue);
  scale.WordReciprocal = WordReciprocalOf(maxValue);
}

// For a one-byte maximum, the multiplier, offset and shift that give every
// sample's bitmap value from (sample << 8 | offset) * multiplier >> (16 + shift)
// (see SampleScale). The multiplier lies within a step or two of
// 255 << (8 + shift) / maximum; the first shift for which one of those
// leaves an offset that suits every sample is taken. Each sample narrows the
// offsets that suit it to a range.
constexpr int kLargestByteShift = 8;

constexpr ByteMultiply FindByteMultiply(DWORD maxValue) {
  if (maxValue == 0) return {};  // maximum 0 takes its bytes unchanged
  for (int shift = 0; shift <= kLargestByteShift; ++shift) {
    const int64_t divisor = int64_t{1} << (kWordBits + shift);
    const int64_t nominal = (int64_t{kOutputMax} << (8 + shift)) / maxValue;
    for (int64_t multiplier = nominal - 1; multiplier <= nominal + 2; ++multiplier) {
      if (multiplier < 1 || multiplier > std::numeric_limits<WORD>::max()) continue;
      int64_t lowest = 0;
      int64_t highest = std::numeric_limits<BYTE>::max();
      for (int64_t sample = 0; sample <= maxValue && lowest <= highest; ++sample) {
        const int64_t value = Scale(static_cast<DWORD>(sample), maxValue);
        const int64_t first = (value * divisor + multiplier - 1) / multiplier;
        const int64_t beyond = ((value + 1) * divisor + multiplier - 1) / multiplier;
        lowest = std::max(lowest, first - (sample << 8));
        highest = std::min(highest, beyond - 1 - (sample << 8));
      }
      if (lowest <= highest) {
        return {static_cast<WORD>(multiplier), static_cast<BYTE>(lowest), static_cast<BYTE>(shift)};
      }
    }
  }
  return {};  // no maximum gets here: see the check below
}

// Each maximum's search is a constant expression of its own, which keeps
// each within what compilers allow one evaluation.
template <DWORD maxValue>
constexpr ByteMultiply kByteMultiplyOf = FindByteMultiply(maxValue);

template <DWORD... maxima>
constexpr bool EveryByteMaximumHasAMultiply(std::integer_sequence<DWORD, maxima...>) {
  return ((maxima == 0 || kByteMultiplyOf<maxima>.Multiplier != 0) && ...);
}

using ByteMaxima = std::make_integer_sequence<DWORD, kLargestByteMax>;
static_assert(EveryByteMaximumHasAMultiply(ByteMaxima()));

// By maximum; 0 is unused.
template <DWORD... maxima>
constexpr std::array<ByteMultiply, kLargestByteMax> ByteMultiplies(
    std::integer_sequence<DWORD, maxima...>) {
  return {kByteMultiplyOf<maxima>...};
}

constexpr std::array<ByteMultiply, kLargestByteMax> kByteMultiplies = ByteMultiplies(ByteMaxima());

const char* const kLoopSetNames[] = {"Portable", "SSE2", "SSSE3", "AVX2"};

// A set ChooseLoopSet named, or none: then the best the processor runs.
constexpr int kNotChosen = -1;
std::atomic<int> chosenLoopSet{kNotChosen};

}  // namespace

const ConvertLoops kPortableLoops = {SwapPixels, ScaleBytePixels, ScaleWordPixels};

const char* LoopSetName(LoopSet set) { return kLoopSetNames[static_cast<int>(set)]; }

bool ProcessorRuns(LoopSet set) { return LoopsOf(set) != nullptr && set <= BestLoopSet(); }

LoopSet ChosenLoopSet() {
  const int chosen = chosenLoopSet.load(std::memory_order_relaxed);
  return chosen == kNotChosen ? BestLoopSet() : static_cast<LoopSet>(chosen);
}

void ChooseLoopSet(LoopSet set) {
  chosenLoopSet.store(static_cast<int>(set), std::memory_order_relaxed);
}

SampleConverter::SampleConverter(DWORD maxValue, LoopSet loops)
    : Scale_{maxValue, {}, {}, 0, 0, 0},
      SampleBytes_(SampleBytesOf(maxValue)),
      Convert_(nullptr),
      Vector_(false) {
  const ConvertLoops* named = LoopsOf(loops);
  const ConvertLoops& chosen = named != nullptr ? *named : kPortableLoops;
  Vector_ = &chosen != &kPortableLoops;
  // A maximum of 0 or above 65535 is no valid PPM maximum: its bytes are taken as they are.
  if (maxValue == 0 || maxValue == kLargestByteMax || maxValue > kLargestWordMax) {
    Convert_ = chosen.Swap;
  } else if (SampleBytes_ == 2) {
    Convert_ = chosen.ScaleWords;
    SetWordDivision(Scale_, maxValue);
  } else {
    Convert_ = chosen.ScaleBytes;
    for (DWORD sample = 0; sample < 256; ++sample) {
      Scale_.ByteTable[sample] = Scale(sample, maxValue);
    }
    Scale_.Multiply = kByteMultiplies[maxValue];
  }
}

// The vector loops leave the pixels after their last chunk that a pixel
// follows to the portable ones, up to five a call. Where that is more than
// one and a chunk comes before them, the run's last six pixels go through
// again, as one chunk and the pixel after it, which leaves the portable
// loops one pixel a call; their share counts most for narrow pictures.
void SampleConverter::ConvertPixels(const BYTE* in, BYTE* out, size_t pixels) const {
  const size_t chunked = VectorChunksBefore(pixels) * kVectorChunkPixels;
  if (!Vector_ || chunked == 0 || pixels - chunked == 1) {
    Convert_(in, out, pixels, Scale_);
    return;
  }
  Convert_(in, out, chunked + 1, Scale_);
  const size_t last = pixels - (kVectorChunkPixels + 1);
  Convert_(in + last * PixelBytes(), out + 3 * last, kVectorChunkPixels + 1, Scale_);
}
