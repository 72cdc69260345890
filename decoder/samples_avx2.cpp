// Vector loops for x86 processors with AVX2, for samples that take a
// multiply or a division: pixels go through in pairs of the five-pixel
// chunks of the 16-byte loops (samples_sse.cpp), one chunk in each 128-bit
// half of a 32-byte vector. Where storing limits the loop and the work per
// sample is light (samples taken unchanged, maxima below 16) the wider
// vectors gained nothing in the benchmark: the SSSE3 loops serve.
#include "sample_loops.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#define AVX2_ENTRY VECTOR_ENTRY("avx2")
#define AVX2_HELPER VECTOR_HELPER("avx2")

namespace {

constexpr size_t kChunkPixels = kVectorChunkPixels;
constexpr size_t kChunkBytes = kVectorChunkBytes;
constexpr int kChunksUnrolled = 2;
constexpr int kHalvesInOrder = 0xD8;  // 64-bit parts 0, 2, 1, 3

AVX2_HELPER __m128i Load(const void* from) {
  return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

// The 16 bytes at first in the low half, those at second in the high half.
AVX2_HELPER __m256i LoadHalves(const BYTE* first, const BYTE* second) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(Load(first)), Load(second), 1);
}

AVX2_HELPER __m256i LoadWide(const BYTE* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

// A 16-byte shuffle for both 128-bit halves.
AVX2_HELPER __m256i BothHalves(const signed char* lanes) {
  return _mm256_broadcastsi128_si256(Load(lanes));
}

// Each pixel's bytes reversed in both halves; each half's spare byte stays.
AVX2_HELPER __m256i Reverse(__m256i v) { return _mm256_shuffle_epi8(v, BothHalves(kReverseLanes)); }

// The low half to out, then the high half a chunk further on, over the low
// half's spare byte.
AVX2_HELPER void StoreHalves(BYTE* out, __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kChunkBytes), _mm256_extracti128_si256(v, 1));
}

// Converts the chunks a pixel follows, two at a time, sampleBytes input
// bytes a sample, where toBytes(from, step) gives the bitmap bytes for the
// chunk at from in the low half and for the one step bytes further in the
// high half; gives how many pixels it converted. A last odd chunk goes
// through both halves and only the low one is stored.
template <size_t sampleBytes, typename ToBytes>
AVX2_HELPER size_t Chunks(const BYTE* in, BYTE* out, size_t pixels, const ToBytes& toBytes) {
  constexpr size_t kStep = sampleBytes * kChunkBytes;
  const size_t chunks = VectorChunksBefore(pixels);
  const size_t pairs = chunks / 2;
#pragma GCC unroll kChunksUnrolled
  for (size_t i = 0; i < pairs; ++i) {
    StoreHalves(out + 2 * kChunkBytes * i, Reverse(toBytes(in + 2 * kStep * i, kStep)));
  }
  if (chunks % 2 != 0) {
    const __m256i last = Reverse(toBytes(in + 2 * kStep * pairs, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * kChunkBytes * pairs),
                     _mm256_castsi256_si128(last));
  }
  return chunks * kChunkPixels;
}

// ---- one-byte samples ----

// Samples held at max, each with the offset below it in a 16-bit lane, then
// multiplied and shifted (see ByteMultiply); samples above max thereby come
// out as 255. Unpacking and packing keep to 128-bit halves, so the bytes
// come out in their order.
struct MultiplyBytes {
  __m256i Max;
  __m256i Offset;
  __m256i Multiplier;
  __m128i Shift;

  AVX2_HELPER explicit MultiplyBytes(const SampleScale& scale)
      : Max(_mm256_set1_epi8(static_cast<char>(scale.MaxValue))),
        Offset(_mm256_set1_epi8(static_cast<char>(scale.Multiply.Offset))),
        Multiplier(_mm256_set1_epi16(static_cast<short>(scale.Multiply.Multiplier))),
        Shift(_mm_cvtsi32_si128(scale.Multiply.Shift)) {}

  AVX2_HELPER __m256i Scale(__m256i lanes) const {
    return _mm256_srl_epi16(_mm256_mulhi_epu16(lanes, Multiplier), Shift);
  }

  AVX2_HELPER __m256i operator()(const BYTE* from, size_t step) const {
    const __m256i held = _mm256_min_epu8(LoadHalves(from, from + step), Max);
    return _mm256_packus_epi16(Scale(_mm256_unpacklo_epi8(Offset, held)),
                               Scale(_mm256_unpackhi_epi8(Offset, held)));
  }
};

AVX2_ENTRY void ScaleBytePixels(const BYTE* in, BYTE* out, size_t pixels,
                                const SampleScale& scale) {
  if (scale.MaxValue < kTableMaxLimit) return ScaleBytesBySsse3(in, out, pixels, scale);
  const size_t done = Chunks<1>(in, out, pixels, MultiplyBytes(scale));
  kPortableLoops.ScaleBytes(in + 3 * done, out + 3 * done, pixels - done, scale);
}

// ---- two-byte samples ----

// The bitmap bytes for the 16 big-endian samples at from, with the low
// half's first, and those at from + step in the high half. Scale takes 16
// samples as numbers to their bitmap values in 16-bit lanes.
template <typename ScaleWords>
struct WordSamples {
  ScaleWords Scale;

  AVX2_HELPER __m256i Words(const BYTE* from) const {
    return Scale(_mm256_shuffle_epi8(LoadWide(from), BothHalves(kWordOrder)));
  }

  // Packing interleaves the 128-bit halves of its inputs; the permutation
  // puts them back in order.
  AVX2_HELPER __m256i operator()(const BYTE* from, size_t step) const {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(Words(from), Words(from + step)),
                                    kHalvesInOrder);
  }
};

// Other maxima: the clamped samples and the quotient estimate and remainder
// of sample_loops.h.
struct WordQuotients {
  __m256i Max;
  __m256i Reciprocal;
  __m256i HalfBelow;  // (max - 1) / 2: q = E + 1 where the remainder is above it

  AVX2_HELPER explicit WordQuotients(const SampleScale& scale)
      : Max(_mm256_set1_epi16(static_cast<short>(scale.MaxValue))),
        Reciprocal(_mm256_set1_epi16(static_cast<short>(scale.WordReciprocal))),
        HalfBelow(_mm256_set1_epi16(static_cast<short>((scale.MaxValue - 1) / 2))) {}

  AVX2_HELPER __m256i Remainder(__m256i samples, __m256i quotients) const {
    return _mm256_sub_epi16(_mm256_mullo_epi16(samples, _mm256_set1_epi16(kOutputMax)),
                            _mm256_mullo_epi16(quotients, Max));
  }
};

// Maxima below kLongWordMaxima.
struct DivideShortWords : WordQuotients {
  using WordQuotients::WordQuotients;

  AVX2_HELPER __m256i operator()(__m256i samples) const {
    const __m256i clamped = _mm256_min_epu16(samples, Max);
    const __m256i estimate = _mm256_mulhi_epu16(clamped, Reciprocal);
    // A true comparison is all ones, which is -1.
    return _mm256_sub_epi16(estimate, _mm256_cmpgt_epi16(Remainder(clamped, estimate), HalfBelow));
  }
};

// Larger maxima: the estimate's 1/2 bit, or else the remainder, adds one.
struct DivideLongWords : WordQuotients {
  using WordQuotients::WordQuotients;

  static constexpr int kFractionBits = kLongReciprocalBits - 16;

  AVX2_HELPER __m256i operator()(__m256i samples) const {
    const __m256i clamped = _mm256_min_epu16(samples, Max);
    const __m256i scaled = _mm256_mulhi_epu16(clamped, Reciprocal);
    const __m256i estimate = _mm256_srli_epi16(scaled, kFractionBits);
    const __m256i halfBit = _mm256_slli_epi16(scaled, 16 - kFractionBits);  // to the sign bit
    const __m256i shortOfHalf = _mm256_sub_epi16(HalfBelow, Remainder(clamped, estimate));
    // Where either sign is set, all ones: -1.
    return _mm256_sub_epi16(estimate, _mm256_srai_epi16(_mm256_or_si256(halfBit, shortOfHalf), 15));
  }
};

// Maximum 65535 (see kFullWordMax).
struct DivideFullWords {
  AVX2_HELPER __m256i operator()(__m256i samples) const {
    const __m256i y = _mm256_adds_epu16(samples, _mm256_set1_epi16(kFullWordOffset));
    return _mm256_srli_epi16(
        _mm256_mulhi_epu16(y, _mm256_set1_epi16(static_cast<short>(kFullWordMultiplier))),
        kFullWordShift);
  }
};

AVX2_ENTRY void ScaleWordPixels(const BYTE* in, BYTE* out, size_t pixels,
                                const SampleScale& scale) {
  const size_t done =
      scale.MaxValue == kFullWordMax
          ? Chunks<2>(in, out, pixels, WordSamples<DivideFullWords>{DivideFullWords()})
      : scale.MaxValue < kLongWordMaxima
          ? Chunks<2>(in, out, pixels, WordSamples<DivideShortWords>{DivideShortWords(scale)})
          : Chunks<2>(in, out, pixels, WordSamples<DivideLongWords>{DivideLongWords(scale)});
  kPortableLoops.ScaleWords(in + 6 * done, out + 3 * done, pixels - done, scale);
}

}  // namespace

const ConvertLoops kAvx2Loops = {SwapBySsse3, ScaleBytePixels, ScaleWordPixels};

#endif
