// The loops behind SampleConverter. Each converts whole pixels from in to
// out, writing every pixel's three samples in reverse order (blue first).
// The portable loops serve every build; vector loops take over where the
// processor has them and hand their last few pixels to the portable ones.
#pragma once

#include "platform.h"
#include "sample_maxima.h"

// The largest bitmap sample.
constexpr DWORD kOutputMax = 255;

// One-byte samples in 16-bit lanes: the bitmap byte of any sample s up to
// the maximum is ((s << 8 | Offset) * Multiplier) >> (16 + Shift), the
// high half of a 16-bit product shifted, which vector loops work out for
// many samples at once.
struct ByteMultiply {
  WORD Multiplier;
  BYTE Offset;
  BYTE Shift;
};

// What converting one picture's samples needs, worked out once per picture.
struct SampleScale {
  DWORD MaxValue;
  // One-byte samples: the bitmap byte for every sample value.
  BYTE ByteTable[256];
  ByteMultiply Multiply;  // one-byte samples
  // Two-byte samples: floor(n / MaxValue) = (n * WordMultiplier) >> WordShift
  // for every n a sample gives (one 32-bit multiply to 64 bits).
  DWORD WordMultiplier;
  int WordShift;
  WORD WordReciprocal;  // vector loops, see WordReciprocalOf
};

// Two-byte samples in 16-bit lanes, every maximum m from 256 to 65534:
// a sample s, clamped to m, becomes q = floor((255 s + h) / m) with
// h = floor(m / 2), which is 255 s / m rounded, halves up. The lanes take
// the quotient estimate E = floor(s R / 2^b), R = floor(255 * 2^b / m) a
// reciprocal below 2^16, and the remainder d = 255 s - E m, for which the
// low 16 bits of the two products suffice:
// - E falls short of 255 s / m by less than s / 2^b, which is below 1/4
//   for both kinds of maxima below; so q is E or E + 1, and q = E + 1
//   exactly when d >= m - h, that is when 2d >= m.
// - Maxima below 2^14, b = 16: d < m (1 + 1/4) < 2^15, exact in a signed lane.
// - Larger maxima, b = 22: the shortfall is below 2^-6, and s R / 2^16
//   keeps 6 bits of E's fraction. With its 1/2 bit set, 255 s / m >= E + 1/2,
//   so 255 s + h >= (E + 1) m - 1/2, which as a whole number means
//   q = E + 1. With it clear, 255 s / m < E + 1/2 + 2^-6 (the fraction bits
//   dropped) + 2^-6 (the shortfall), so 0 <= d < m (1/2 + 2^-5) and
//   d - (m - 1) / 2 is exact in a signed lane.
constexpr DWORD kLongWordMaxima = 1 << 14;  // the first of the larger maxima
constexpr int kShortReciprocalBits = 16;
constexpr int kLongReciprocalBits = 22;

constexpr int ReciprocalBitsOf(DWORD maxValue) {
  return maxValue < kLongWordMaxima ? kShortReciprocalBits : kLongReciprocalBits;
}

constexpr WORD WordReciprocalOf(DWORD maxValue) {
  return static_cast<WORD>((uint64_t{kOutputMax} << ReciprocalBitsOf(maxValue)) / maxValue);
}

// Maximum kLargestWordMax, 65535: round(s * 255 / 65535) = floor((s + 128) / 257),
// which is ((s + 128, saturating at 65535) * 65281) >> 24 for every sample:
// the high half of a 16-bit product shifted by 8.
constexpr short kFullWordOffset = 128;
constexpr WORD kFullWordMultiplier = 65281;
constexpr int kFullWordShift = 8;

// One-byte maxima below this one look their bytes up in one 16-byte shuffle.
constexpr DWORD kTableMaxLimit = 16;

// Vector loops convert pixels in chunks of five (vector_loops.h), and only
// chunks that a further pixel follows, as each reads that pixel's first
// sample and writes a byte past its own; the pixels after the last such
// chunk are the portable loops'.
constexpr size_t kVectorChunkPixels = 5;
constexpr size_t kVectorChunkBytes = 3 * kVectorChunkPixels;

// The chunks of a row of this many pixels that a further pixel follows.
constexpr size_t VectorChunksBefore(size_t pixels) {
  return pixels > 0 ? (pixels - 1) / kVectorChunkPixels : 0;
}

using ConvertLoop = void (*)(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale);

struct ConvertLoops {
  ConvertLoop Swap;        // samples taken unchanged
  ConvertLoop ScaleBytes;  // one-byte samples, maximum 1 to 254
  ConvertLoop ScaleWords;  // two-byte big-endian samples, maximum 256 to 65535
};

// The sets of loops, each needing more of the processor than the one before
// and faster where it has that: SSE2 (shifts and masks), SSSE3 (byte
// shuffles) and AVX2 (byte shuffles in wider vectors). A processor that
// runs one set runs every set before it.
enum class LoopSet { Portable, Sse2, Ssse3, Avx2 };
constexpr LoopSet kLoopSets[] = {LoopSet::Portable, LoopSet::Sse2, LoopSet::Ssse3, LoopSet::Avx2};

// "Portable", "SSE2", "SSSE3", "AVX2".
const char* LoopSetName(LoopSet set);

// The loops of a set, or null where this build has none for it.
const ConvertLoops* LoopsOf(LoopSet set);

// The best set this processor runs, asked of the processor itself, once.
LoopSet BestLoopSet();

// Whether this build has the set and this processor runs it.
bool ProcessorRuns(LoopSet set);

extern const ConvertLoops kPortableLoops;

#if defined(__i386__) || defined(__x86_64__)
extern const ConvertLoops kSse2Loops;
extern const ConvertLoops kSsse3Loops;
extern const ConvertLoops kAvx2Loops;

// The SSSE3 loops for samples taken unchanged, which the AVX2 set takes too.
void SwapBySsse3(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale);

// Byte shuffles of a 16-byte chunk: each pixel's bytes reversed, the spare
// byte kept; and the two bytes of every 16-bit lane swapped, which turns
// big-endian samples into numbers.
alignas(16) inline constexpr signed char kReverseLanes[16] = {2, 1,  0,  5, 4,  3,  8,  7,
                                                              6, 11, 10, 9, 14, 13, 12, 15};
alignas(16) inline constexpr signed char kWordOrder[16] = {1, 0, 3,  2,  5,  4,  7,  6,
                                                           9, 8, 11, 10, 13, 12, 15, 14};

// Vector loops name their instruction set on each function, so the build
// needs no flags for it and no other code can come to use it. A 32-bit
// Windows caller keeps the stack only 4-byte aligned, while vector spills
// need more: the functions the portable code calls realign it.
#if defined(__i386__)
#define VECTOR_ENTRY(isa) __attribute__((target(isa), force_align_arg_pointer))
#else
#define VECTOR_ENTRY(isa) __attribute__((target(isa)))
#endif
#define VECTOR_HELPER(isa) __attribute__((target(isa))) inline
#endif
