// 16-byte vector loops for x86 processors without AVX2: SSSE3, whose byte
// shuffles every x86 processor since about 2006 has, and SSE2 (shifts and
// masks) for those before it. Pixels go through in blocks of 16: 48 bitmap
// bytes, three vectors.
//
// What both sets share is marked for SSE2 alone: code marked for SSSE3 may
// call it, but not the other way round, and nothing that runs in the SSE2
// set may be compiled for more than SSE2.
#include "sample_loops.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#define SSE2_ENTRY VECTOR_ENTRY("sse2")
#define SSE2_HELPER VECTOR_HELPER("sse2")
#define SSSE3_ENTRY VECTOR_ENTRY("ssse3")
#define SSSE3_HELPER VECTOR_HELPER("ssse3")

namespace {

constexpr size_t kVectorBytes = 16;
constexpr size_t kBlockPixels = 16;
constexpr size_t kBlockBytes = 3 * kVectorBytes;
constexpr int kZeroLane = -128;       // a shuffle lane with the top bit set becomes zero
constexpr DWORD kTableMaxLimit = 16;  // maxima below it look their bytes up in one shuffle
constexpr DWORD kFullWordMax = 65535;
constexpr float kOutputMax = 255;

SSE2_HELPER __m128i Load(const void* from) {
  return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

SSE2_HELPER __m128i Mask(const signed char* lanes) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}

SSE2_HELPER void Store(BYTE* to, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v); }

// Where output byte k of a block comes from: input byte k + 2 where k is a
// pixel's first byte, k itself where it is the middle one, k - 2 where it is
// the last.
enum ByteRole { kFirstByte, kMiddleByte, kLastByte, kByteRoles };

constexpr ByteRole RoleOf(size_t blockByte) { return static_cast<ByteRole>(blockByte % 3); }

constexpr size_t SourceOf(size_t blockByte) {
  return blockByte - blockByte % 3 + 2 - blockByte % 3;
}

// ---- SSE2: each pixel's bytes reversed with shifts and masks ----

// Lanes[o][r]: the bytes of output vector o that have role r.
struct RoleMasks {
  alignas(kVectorBytes) signed char Lanes[3][kByteRoles][kVectorBytes];
};

constexpr RoleMasks MakeRoleMasks() {
  RoleMasks masks{};
  for (size_t o = 0; o < 3; ++o) {
    for (size_t lane = 0; lane < kVectorBytes; ++lane) {
      masks.Lanes[o][RoleOf(o * kVectorBytes + lane)][lane] = -1;
    }
  }
  return masks;
}

constexpr RoleMasks kRoleMasks = MakeRoleMasks();

// Bytes n to n + 15 of the 32 bytes low, high.
template <int n>
SSE2_HELPER __m128i BytesFrom(__m128i low, __m128i high) {
  return _mm_or_si128(_mm_srli_si128(low, n),
                      _mm_slli_si128(high, static_cast<int>(kVectorBytes) - n));
}

// Output vector o from the input bytes two further on, at its place and two
// before, each where its role says.
SSE2_HELPER __m128i Combine(size_t o, __m128i later, __m128i here, __m128i earlier) {
  const signed char(&lanes)[kByteRoles][kVectorBytes] = kRoleMasks.Lanes[o];
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(later, Mask(lanes[kFirstByte])),
                                   _mm_and_si128(here, Mask(lanes[kMiddleByte]))),
                      _mm_and_si128(earlier, Mask(lanes[kLastByte])));
}

// Writes sixteen pixels, given in a, b and c, with their bytes reversed. A
// pixel's first byte in the last vector never needs the byte two beyond it
// and its last byte in the first vector never the one two before.
SSE2_HELPER void StoreReversedBySse2(BYTE* out, __m128i a, __m128i b, __m128i c) {
  Store(out, Combine(0, BytesFrom<2>(a, b), a, _mm_slli_si128(a, 2)));
  Store(out + kVectorBytes, Combine(1, BytesFrom<2>(b, c), b, BytesFrom<14>(a, b)));
  Store(out + 2 * kVectorBytes, Combine(2, _mm_srli_si128(c, 2), c, BytesFrom<14>(b, c)));
}

// ---- SSSE3: each pixel's bytes reversed with byte shuffles ----

// Lanes[o][i] picks the bytes of output vector o that come from input vector i.
struct SwapMasks {
  alignas(kVectorBytes) signed char Lanes[3][3][kVectorBytes];
};

constexpr SwapMasks MakeSwapMasks() {
  SwapMasks masks{};
  for (size_t o = 0; o < 3; ++o) {
    for (size_t i = 0; i < 3; ++i) {
      for (size_t lane = 0; lane < kVectorBytes; ++lane) {
        const size_t inByte = SourceOf(o * kVectorBytes + lane);
        const bool here = inByte / kVectorBytes == i;
        masks.Lanes[o][i][lane] =
            static_cast<signed char>(here ? static_cast<int>(inByte % kVectorBytes) : kZeroLane);
      }
    }
  }
  return masks;
}

constexpr SwapMasks kSwapMasks = MakeSwapMasks();

SSSE3_HELPER __m128i Pick(__m128i from, size_t o, size_t i) {
  return _mm_shuffle_epi8(from, Mask(kSwapMasks.Lanes[o][i]));
}

// Output vector 0 draws on inputs a and b, vector 1 on all three, vector 2
// on b and c.
SSSE3_HELPER void StoreReversedBySsse3(BYTE* out, __m128i a, __m128i b, __m128i c) {
  Store(out, _mm_or_si128(Pick(a, 0, 0), Pick(b, 0, 1)));
  Store(out + kVectorBytes,
        _mm_or_si128(_mm_or_si128(Pick(a, 1, 0), Pick(b, 1, 1)), Pick(c, 1, 2)));
  Store(out + 2 * kVectorBytes, _mm_or_si128(Pick(b, 2, 1), Pick(c, 2, 2)));
}

// ---- blocks ----

// Converts blocks of 16 pixels, sampleBytes input bytes a sample, where
// toBytes gives the 16 bitmap bytes for the samples at an input byte, and
// gives how many pixels it converted: the rest is the portable loops'. One
// for each set, as each reverses the bytes its own way.
template <size_t sampleBytes, typename ToBytes>
SSE2_HELPER size_t Sse2Blocks(const BYTE* in, BYTE* out, size_t pixels, const ToBytes& toBytes) {
  constexpr size_t kStep = sampleBytes * kVectorBytes;
  const size_t blocks = pixels / kBlockPixels;
  for (size_t block = 0; block < blocks; ++block, in += 3 * kStep, out += kBlockBytes) {
    StoreReversedBySse2(out, toBytes(in), toBytes(in + kStep), toBytes(in + 2 * kStep));
  }
  return blocks * kBlockPixels;
}

template <size_t sampleBytes, typename ToBytes>
SSSE3_HELPER size_t Ssse3Blocks(const BYTE* in, BYTE* out, size_t pixels, const ToBytes& toBytes) {
  constexpr size_t kStep = sampleBytes * kVectorBytes;
  const size_t blocks = pixels / kBlockPixels;
  for (size_t block = 0; block < blocks; ++block, in += 3 * kStep, out += kBlockBytes) {
    StoreReversedBySsse3(out, toBytes(in), toBytes(in + kStep), toBytes(in + 2 * kStep));
  }
  return blocks * kBlockPixels;
}

// ---- samples taken unchanged ----

struct TakeBytes {
  SSE2_HELPER __m128i operator()(const BYTE* from) const { return Load(from); }
};

// ---- one-byte samples ----

// Samples held at max index the first 16 entries of the byte table.
struct LookUpBytes {
  __m128i Max;
  __m128i Table;

  SSSE3_HELPER explicit LookUpBytes(const SampleScale& scale)
      : Max(_mm_set1_epi8(static_cast<char>(scale.MaxValue))), Table(Load(scale.ByteTable)) {}

  SSSE3_HELPER __m128i operator()(const BYTE* from) const {
    return _mm_shuffle_epi8(Table, _mm_min_epu8(Load(from), Max));
  }
};

// round(s * 255 / max) = floor((255 * s + max / 2) / max), which stays below
// 65536 once s is held at max (samples above max thereby come out as 255);
// the even and the odd bytes go through as 16-bit lanes of their own.
struct DivideBytes {
  __m128i Max;
  __m128i Half;
  __m128i Multiplier;
  __m128i Shift1;
  __m128i Shift2;

  SSE2_HELPER explicit DivideBytes(const SampleScale& scale)
      : Max(_mm_set1_epi8(static_cast<char>(scale.MaxValue))),
        Half(_mm_set1_epi16(static_cast<short>(scale.MaxValue / 2))),
        Multiplier(_mm_set1_epi16(static_cast<short>(scale.Multiplier))),
        Shift1(_mm_cvtsi32_si128(scale.Shift1)),
        Shift2(_mm_cvtsi32_si128(scale.Shift2)) {}

  SSE2_HELPER __m128i Divide(__m128i samples) const {
    const __m128i n = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(samples, 8), samples), Half);
    const __m128i t = _mm_mulhi_epu16(n, Multiplier);
    return _mm_srl_epi16(_mm_add_epi16(t, _mm_srl_epi16(_mm_sub_epi16(n, t), Shift1)), Shift2);
  }

  SSE2_HELPER __m128i operator()(const BYTE* from) const {
    const __m128i held = _mm_min_epu8(Load(from), Max);
    const __m128i even = Divide(_mm_and_si128(held, _mm_set1_epi16(0xFF)));
    const __m128i odd = Divide(_mm_srli_epi16(held, 8));
    return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
  }
};

// ---- two-byte samples ----

// Big-endian samples to numbers: the two bytes of every 16-bit lane swapped.
SSE2_HELPER __m128i WordsAt(const BYTE* from) {
  const __m128i bytes = Load(from);
  return _mm_or_si128(_mm_slli_epi16(bytes, 8), _mm_srli_epi16(bytes, 8));
}

// The 16 bitmap bytes for the 16 samples at a given input byte. Scale takes
// 8 samples as numbers to their bitmap values in 16-bit lanes.
template <typename ScaleWords>
struct WordSamples {
  ScaleWords Scale;

  SSE2_HELPER __m128i operator()(const BYTE* from) const {
    return _mm_packus_epi16(Scale(WordsAt(from)), Scale(WordsAt(from + kVectorBytes)));
  }
};

// Maximum 65535: round(s * 255 / 65535) = floor((s + 128) / 257), and with
// y = s + 128 held at 65535 that is (y - (y >> 8)) >> 8.
struct DivideFullWords {
  SSE2_HELPER __m128i operator()(__m128i samples) const {
    const __m128i y = _mm_adds_epu16(samples, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_sub_epi16(y, _mm_srli_epi16(y, 8)), 8);
  }
};

// Any other maximum: floor((255 * s + max / 2) / max) in 32-bit float lanes,
// with s held at max. Every value met is an integer below 2^24, which a
// float holds exactly. The reciprocal is nudged up, so the quotient it gives
// is the true one or one more; the exact remainder tells which.
constexpr double kReciprocalNudge = 1e-6;

struct DivideWords {
  __m128i MaxWords;
  __m128 Max;
  __m128 Half;
  __m128 Reciprocal;

  SSE2_HELPER explicit DivideWords(const SampleScale& scale)
      : MaxWords(_mm_set1_epi16(static_cast<short>(scale.MaxValue))),
        Max(_mm_set1_ps(static_cast<float>(scale.MaxValue))),
        Half(_mm_set1_ps(static_cast<float>(scale.MaxValue / 2))),
        Reciprocal(_mm_set1_ps(static_cast<float>((1 + kReciprocalNudge) / scale.MaxValue))) {}

  SSE2_HELPER __m128i Divide(__m128i samples) const {
    const __m128 n =
        _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(samples), _mm_set1_ps(kOutputMax)), Half);
    const __m128i estimate = _mm_cvttps_epi32(_mm_mul_ps(n, Reciprocal));
    const __m128 remainder = _mm_sub_ps(n, _mm_mul_ps(_mm_cvtepi32_ps(estimate), Max));
    // A true comparison is all ones, which is -1.
    return _mm_add_epi32(estimate, _mm_castps_si128(_mm_cmplt_ps(remainder, _mm_setzero_ps())));
  }

  // The even and the odd samples go through as 32-bit lanes of their own.
  SSE2_HELPER __m128i operator()(__m128i samples) const {
    // The smaller of two unsigned 16-bit lanes without SSE4.1: a - (a - b, at least 0).
    const __m128i held = _mm_sub_epi16(samples, _mm_subs_epu16(samples, MaxWords));
    const __m128i even = Divide(_mm_and_si128(held, _mm_set1_epi32(0xFFFF)));
    const __m128i odd = Divide(_mm_srli_epi32(held, 16));
    return _mm_or_si128(even, _mm_slli_epi32(odd, 16));
  }
};

// ---- the entries ----

SSE2_ENTRY void Sse2Swap(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  const size_t done = Sse2Blocks<1>(in, out, pixels, TakeBytes());
  kPortableLoops.Swap(in + 3 * done, out + 3 * done, pixels - done, scale);
}

SSE2_ENTRY void Sse2ScaleBytes(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  const size_t done = Sse2Blocks<1>(in, out, pixels, DivideBytes(scale));
  kPortableLoops.ScaleBytes(in + 3 * done, out + 3 * done, pixels - done, scale);
}

SSE2_ENTRY void Sse2ScaleWords(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  const size_t done =
      scale.MaxValue == kFullWordMax
          ? Sse2Blocks<2>(in, out, pixels, WordSamples<DivideFullWords>{DivideFullWords()})
          : Sse2Blocks<2>(in, out, pixels, WordSamples<DivideWords>{DivideWords(scale)});
  kPortableLoops.ScaleWords(in + 6 * done, out + 3 * done, pixels - done, scale);
}

SSSE3_ENTRY void Ssse3Swap(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  const size_t done = Ssse3Blocks<1>(in, out, pixels, TakeBytes());
  kPortableLoops.Swap(in + 3 * done, out + 3 * done, pixels - done, scale);
}

SSSE3_ENTRY void Ssse3ScaleBytes(const BYTE* in, BYTE* out, size_t pixels,
                                 const SampleScale& scale) {
  const size_t done = scale.MaxValue < kTableMaxLimit
                          ? Ssse3Blocks<1>(in, out, pixels, LookUpBytes(scale))
                          : Ssse3Blocks<1>(in, out, pixels, DivideBytes(scale));
  kPortableLoops.ScaleBytes(in + 3 * done, out + 3 * done, pixels - done, scale);
}

SSSE3_ENTRY void Ssse3ScaleWords(const BYTE* in, BYTE* out, size_t pixels,
                                 const SampleScale& scale) {
  const size_t done =
      scale.MaxValue == kFullWordMax
          ? Ssse3Blocks<2>(in, out, pixels, WordSamples<DivideFullWords>{DivideFullWords()})
          : Ssse3Blocks<2>(in, out, pixels, WordSamples<DivideWords>{DivideWords(scale)});
  kPortableLoops.ScaleWords(in + 6 * done, out + 3 * done, pixels - done, scale);
}

}  // namespace

const ConvertLoops kSse2Loops = {Sse2Swap, Sse2ScaleBytes, Sse2ScaleWords};
const ConvertLoops kSsse3Loops = {Ssse3Swap, Ssse3ScaleBytes, Ssse3ScaleWords};

#endif
