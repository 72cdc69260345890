// 16-byte vector loops for x86 processors without AVX2: SSSE3, whose byte
// shuffles every x86 processor since about 2006 has, and SSE2 (shifts and
// masks) for those before it.
//
// Pixels go through in chunks of five: 15 bitmap bytes, one vector with a
// byte to spare. A chunk's vector reads and writes that one byte more, the
// next pixel's first, which the next chunk or the portable loops then write
// again; so a chunk goes only where a pixel follows it.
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
constexpr size_t kChunkPixels = kVectorChunkPixels;

SSE2_HELPER __m128i Load(const void* from) {
  return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

SSE2_HELPER __m128i Mask(const signed char* lanes) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}

SSE2_HELPER void Store(BYTE* to, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v); }

// ---- each pixel's bytes reversed ----

// Byte k of a chunk comes from byte k + 2 where it is a pixel's first byte,
// from k itself where it is the middle one and from k - 2 where it is the last.
enum ByteRole { kFirstByte, kMiddleByte, kLastByte, kByteRoles };

struct RoleMasks {
  alignas(kVectorBytes) signed char Lanes[kByteRoles][kVectorBytes];
};

constexpr RoleMasks MakeRoleMasks() {
  RoleMasks masks{};
  for (size_t lane = 0; lane < kVectorBytes; ++lane) masks.Lanes[lane % 3][lane] = -1;
  return masks;
}

constexpr RoleMasks kRoleMasks = MakeRoleMasks();

SSE2_HELPER __m128i ReverseBySse2(__m128i v) {
  return _mm_or_si128(
      _mm_or_si128(_mm_and_si128(_mm_srli_si128(v, 2), Mask(kRoleMasks.Lanes[kFirstByte])),
                   _mm_and_si128(v, Mask(kRoleMasks.Lanes[kMiddleByte]))),
      _mm_and_si128(_mm_slli_si128(v, 2), Mask(kRoleMasks.Lanes[kLastByte])));
}

SSSE3_HELPER __m128i ReverseBySsse3(__m128i v) { return _mm_shuffle_epi8(v, Mask(kReverseLanes)); }

// ---- chunks ----

constexpr size_t kChunkBytes = kVectorChunkBytes;
constexpr int kChunksUnrolled = 4;  // a loop with one chunk a turn spends half its time counting

// Big-endian samples to numbers: the two bytes of every 16-bit lane swapped.
SSE2_HELPER __m128i WordsBySse2(__m128i bytes) {
  return _mm_or_si128(_mm_slli_epi16(bytes, 8), _mm_srli_epi16(bytes, 8));
}

SSSE3_HELPER __m128i WordsBySsse3(__m128i bytes) {
  return _mm_shuffle_epi8(bytes, Mask(kWordOrder));
}

// The 16 bitmap bytes of the chunk at an input byte, sampleBytes a sample:
// toBytes takes the 16 samples as bytes, or as numbers in two vectors of
// 16-bit lanes. One for each set, as each reverses the bytes, and turns
// big-endian samples to numbers, its own way.
template <size_t sampleBytes, typename ToBytes>
SSE2_HELPER __m128i Sse2Chunk(const BYTE* from, const ToBytes& toBytes) {
  if constexpr (sampleBytes == 1) {
    return ReverseBySse2(toBytes(Load(from)));
  } else {
    return ReverseBySse2(toBytes(WordsBySse2(Load(from)), WordsBySse2(Load(from + kVectorBytes))));
  }
}

template <size_t sampleBytes, typename ToBytes>
SSSE3_HELPER __m128i Ssse3Chunk(const BYTE* from, const ToBytes& toBytes) {
  if constexpr (sampleBytes == 1) {
    return ReverseBySsse3(toBytes(Load(from)));
  } else {
    return ReverseBySsse3(
        toBytes(WordsBySsse3(Load(from)), WordsBySsse3(Load(from + kVectorBytes))));
  }
}

// Converts the chunks a pixel follows and gives how many pixels it
// converted: the rest is the portable loops'.
template <size_t sampleBytes, typename ToBytes>
SSE2_HELPER size_t Sse2Chunks(const BYTE* in, BYTE* out, size_t pixels, const ToBytes& toBytes) {
  const size_t chunks = VectorChunksBefore(pixels);
#pragma GCC unroll kChunksUnrolled
  for (size_t i = 0; i < chunks; ++i) {
    Store(out + kChunkBytes * i,
          Sse2Chunk<sampleBytes>(in + sampleBytes * kChunkBytes * i, toBytes));
  }
  return chunks * kChunkPixels;
}

template <size_t sampleBytes, typename ToBytes>
SSSE3_HELPER size_t Ssse3Chunks(const BYTE* in, BYTE* out, size_t pixels, const ToBytes& toBytes) {
  const size_t chunks = VectorChunksBefore(pixels);
#pragma GCC unroll kChunksUnrolled
  for (size_t i = 0; i < chunks; ++i) {
    Store(out + kChunkBytes * i,
          Ssse3Chunk<sampleBytes>(in + sampleBytes * kChunkBytes * i, toBytes));
  }
  return chunks * kChunkPixels;
}

// ---- samples taken unchanged ----

struct TakeBytes {
  SSE2_HELPER __m128i operator()(__m128i samples) const { return samples; }
};

// ---- one-byte samples ----

// Samples held at max index the first 16 entries of the byte table.
struct LookUpBytes {
  __m128i Max;
  __m128i Table;

  SSSE3_HELPER explicit LookUpBytes(const SampleScale& scale)
      : Max(_mm_set1_epi8(static_cast<char>(scale.MaxValue))), Table(Load(scale.ByteTable)) {}

  SSSE3_HELPER __m128i operator()(__m128i samples) const {
    return _mm_shuffle_epi8(Table, _mm_min_epu8(samples, Max));
  }
};

// Samples held at max, each with the offset below it in a 16-bit lane, then
// multiplied and shifted (see ByteMultiply); samples above max thereby come
// out as 255.
struct MultiplyBytes {
  __m128i Max;
  __m128i Offset;
  __m128i Multiplier;
  __m128i Shift;

  SSE2_HELPER explicit MultiplyBytes(const SampleScale& scale)
      : Max(_mm_set1_epi8(static_cast<char>(scale.MaxValue))),
        Offset(_mm_set1_epi8(static_cast<char>(scale.Multiply.Offset))),
        Multiplier(_mm_set1_epi16(static_cast<short>(scale.Multiply.Multiplier))),
        Shift(_mm_cvtsi32_si128(scale.Multiply.Shift)) {}

  SSE2_HELPER __m128i Scale(__m128i lanes) const {
    return _mm_srl_epi16(_mm_mulhi_epu16(lanes, Multiplier), Shift);
  }

  SSE2_HELPER __m128i operator()(__m128i samples) const {
    const __m128i held = _mm_min_epu8(samples, Max);
    return _mm_packus_epi16(Scale(_mm_unpacklo_epi8(Offset, held)),
                            Scale(_mm_unpackhi_epi8(Offset, held)));
  }
};

// ---- two-byte samples ----

// The 16 bitmap bytes for 16 samples given as numbers, 8 in each vector.
// Scale takes 8 samples to their bitmap values in 16-bit lanes.
template <typename ScaleWords>
struct WordSamples {
  ScaleWords Scale;

  SSE2_HELPER __m128i operator()(__m128i first, __m128i second) const {
    return _mm_packus_epi16(Scale(first), Scale(second));
  }
};

// Maximum 65535 (see kFullWordMax).
struct DivideFullWords {
  SSE2_HELPER __m128i operator()(__m128i samples) const {
    const __m128i y = _mm_adds_epu16(samples, _mm_set1_epi16(kFullWordOffset));
    return _mm_srli_epi16(
        _mm_mulhi_epu16(y, _mm_set1_epi16(static_cast<short>(kFullWordMultiplier))),
        kFullWordShift);
  }
};

// The smaller of two unsigned 16-bit lanes without SSE4.1: a - (a - b, at least 0).
SSE2_HELPER __m128i MinWords(__m128i a, __m128i b) {
  return _mm_sub_epi16(a, _mm_subs_epu16(a, b));
}

// Other maxima: the clamped samples and the quotient estimate and remainder
// of sample_loops.h.
struct WordQuotients {
  __m128i Max;
  __m128i Reciprocal;
  __m128i HalfBelow;  // (max - 1) / 2: q = E + 1 where the remainder is above it

  SSE2_HELPER explicit WordQuotients(const SampleScale& scale)
      : Max(_mm_set1_epi16(static_cast<short>(scale.MaxValue))),
        Reciprocal(_mm_set1_epi16(static_cast<short>(scale.WordReciprocal))),
        HalfBelow(_mm_set1_epi16(static_cast<short>((scale.MaxValue - 1) / 2))) {}

  SSE2_HELPER __m128i Remainder(__m128i samples, __m128i quotients) const {
    return _mm_sub_epi16(_mm_mullo_epi16(samples, _mm_set1_epi16(kOutputMax)),
                         _mm_mullo_epi16(quotients, Max));
  }
};

// Maxima below kLongWordMaxima.
struct DivideShortWords : WordQuotients {
  using WordQuotients::WordQuotients;

  SSE2_HELPER __m128i operator()(__m128i samples) const {
    const __m128i clamped = MinWords(samples, Max);
    const __m128i estimate = _mm_mulhi_epu16(clamped, Reciprocal);
    // A true comparison is all ones, which is -1.
    return _mm_sub_epi16(estimate, _mm_cmpgt_epi16(Remainder(clamped, estimate), HalfBelow));
  }
};

// Larger maxima: the estimate's 1/2 bit, or else the remainder, adds one.
struct DivideLongWords : WordQuotients {
  using WordQuotients::WordQuotients;

  static constexpr int kFractionBits = kLongReciprocalBits - 16;

  SSE2_HELPER __m128i operator()(__m128i samples) const {
    const __m128i clamped = MinWords(samples, Max);
    const __m128i scaled = _mm_mulhi_epu16(clamped, Reciprocal);
    const __m128i estimate = _mm_srli_epi16(scaled, kFractionBits);
    const __m128i halfBit = _mm_slli_epi16(scaled, 16 - kFractionBits);  // to the sign bit
    const __m128i shortOfHalf = _mm_sub_epi16(HalfBelow, Remainder(clamped, estimate));
    // Where either sign is set, all ones: -1.
    return _mm_sub_epi16(estimate, _mm_srai_epi16(_mm_or_si128(halfBit, shortOfHalf), 15));
  }
};

// ---- the entries ----

SSE2_ENTRY void Sse2Swap(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  const size_t done = Sse2Chunks<1>(in, out, pixels, TakeBytes());
  kPortableLoops.Swap(in + 3 * done, out + 3 * done, pixels - done, scale);
}

SSE2_ENTRY void Sse2ScaleBytes(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  const size_t done = Sse2Chunks<1>(in, out, pixels, MultiplyBytes(scale));
  kPortableLoops.ScaleBytes(in + 3 * done, out + 3 * done, pixels - done, scale);
}

SSE2_ENTRY void Sse2ScaleWords(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  const size_t done =
      scale.MaxValue == kFullWordMax
          ? Sse2Chunks<2>(in, out, pixels, WordSamples<DivideFullWords>{DivideFullWords()})
      : scale.MaxValue < kLongWordMaxima
          ? Sse2Chunks<2>(in, out, pixels, WordSamples<DivideShortWords>{DivideShortWords(scale)})
          : Sse2Chunks<2>(in, out, pixels, WordSamples<DivideLongWords>{DivideLongWords(scale)});
  kPortableLoops.ScaleWords(in + 6 * done, out + 3 * done, pixels - done, scale);
}

SSSE3_ENTRY void Ssse3ScaleWords(const BYTE* in, BYTE* out, size_t pixels,
                                 const SampleScale& scale) {
  const size_t done =
      scale.MaxValue == kFullWordMax
          ? Ssse3Chunks<2>(in, out, pixels, WordSamples<DivideFullWords>{DivideFullWords()})
      : scale.MaxValue < kLongWordMaxima
          ? Ssse3Chunks<2>(in, out, pixels, WordSamples<DivideShortWords>{DivideShortWords(scale)})
          : Ssse3Chunks<2>(in, out, pixels, WordSamples<DivideLongWords>{DivideLongWords(scale)});
  kPortableLoops.ScaleWords(in + 6 * done, out + 3 * done, pixels - done, scale);
}

}  // namespace

SSSE3_ENTRY void SwapBySsse3(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  const size_t done = Ssse3Chunks<1>(in, out, pixels, TakeBytes());
  kPortableLoops.Swap(in + 3 * done, out + 3 * done, pixels - done, scale);
}

SSSE3_ENTRY void ScaleBytesBySsse3(const BYTE* in, BYTE* out, size_t pixels,
                                   const SampleScale& scale) {
  const size_t done = scale.MaxValue < kTableMaxLimit
                          ? Ssse3Chunks<1>(in, out, pixels, LookUpBytes(scale))
                          : Ssse3Chunks<1>(in, out, pixels, MultiplyBytes(scale));
  kPortableLoops.ScaleBytes(in + 3 * done, out + 3 * done, pixels - done, scale);
}

const ConvertLoops kSse2Loops = {Sse2Swap, Sse2ScaleBytes, Sse2ScaleWords};
const ConvertLoops kSsse3Loops = {SwapBySsse3, ScaleBytesBySsse3, Ssse3ScaleWords};

#endif
