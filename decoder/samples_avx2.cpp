// The vector loops for x86 processors with AVX2 (since about 2013): 32-byte
// vectors holding two chunks side by side, one in each 128-bit half, as
// AVX2's byte shuffles, unpacks and packs keep to the halves. Samples taken
// unchanged go through the SSSE3 loops: there storing limits the loop, and
// the wider vectors made it slower in the benchmark.
#include "sample_loops.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#define LANES_HELPER VECTOR_HELPER("avx2")
#define LANES_ENTRY VECTOR_ENTRY("avx2")

namespace {

struct Lanes {
  using Vector = __m256i;
  static constexpr size_t kChunks = 2;
  static constexpr int kTurnsUnrolled = 2;
  static constexpr bool kLooksUp = true;

  static LANES_HELPER __m128i Load(const void* from) {
    return _mm_loadu_si128(static_cast<const __m128i*>(from));
  }

  static LANES_HELPER Vector LoadWide(const BYTE* from) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  }

  // A 16-byte shuffle or table for both halves.
  static LANES_HELPER Vector BothHalves(const void* sixteen) {
    return _mm256_broadcastsi128_si256(Load(sixteen));
  }

  static LANES_HELPER Vector LoadChunks(const BYTE* from, size_t step) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load(from)), Load(from + step), 1);
  }

  static LANES_HELPER void Store(BYTE* to, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
  }

  // The second half's chunk over the first's spare byte.
  static LANES_HELPER void StoreChunks(BYTE* to, Vector v) {
    Store(to, _mm256_castsi256_si128(v));
    Store(to + kVectorChunkBytes, _mm256_extracti128_si256(v, 1));
  }

  static LANES_HELPER void StoreFirstChunk(BYTE* to, Vector v) {
    Store(to, _mm256_castsi256_si128(v));
  }

  // A chunk's 16 two-byte samples in one vector, the next chunk's in the
  // other. Packing interleaves the 128-bit halves of its inputs; the
  // permutation puts them back in order.
  static LANES_HELPER Vector FirstWords(const BYTE* from, size_t) { return LoadWide(from); }
  static LANES_HELPER Vector SecondWords(const BYTE* from, size_t step) {
    return LoadWide(from + step);
  }
  static LANES_HELPER Vector PackWords(Vector first, Vector second) {
    constexpr int kHalvesInOrder = 0xD8;  // 64-bit parts 0, 2, 1, 3
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), kHalvesInOrder);
  }

  static LANES_HELPER Vector PackBytes(Vector low, Vector high) {
    return _mm256_packus_epi16(low, high);
  }
  static LANES_HELPER Vector UnpackLow(Vector a, Vector b) { return _mm256_unpacklo_epi8(a, b); }
  static LANES_HELPER Vector UnpackHigh(Vector a, Vector b) { return _mm256_unpackhi_epi8(a, b); }

  static LANES_HELPER Vector Reverse(Vector v) {
    return _mm256_shuffle_epi8(v, BothHalves(kReverseLanes));
  }
  static LANES_HELPER Vector WordOrder(Vector bytes) {
    return _mm256_shuffle_epi8(bytes, BothHalves(kWordOrder));
  }
  static LANES_HELPER Vector Table(const BYTE* entries) { return BothHalves(entries); }
  static LANES_HELPER Vector LookUp(Vector table, Vector indices) {
    return _mm256_shuffle_epi8(table, indices);
  }

  static LANES_HELPER Vector BroadcastByte(BYTE value) {
    return _mm256_set1_epi8(static_cast<char>(value));
  }
  static LANES_HELPER Vector BroadcastWord(WORD value) {
    return _mm256_set1_epi16(static_cast<short>(value));
  }

  static LANES_HELPER Vector MinBytes(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
  static LANES_HELPER Vector MinWords(Vector a, Vector b) { return _mm256_min_epu16(a, b); }
  static LANES_HELPER Vector AddSaturated(Vector a, Vector b) { return _mm256_adds_epu16(a, b); }
  static LANES_HELPER Vector Subtract(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
  static LANES_HELPER Vector MulHigh(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
  static LANES_HELPER Vector MulLow(Vector a, Vector b) { return _mm256_mullo_epi16(a, b); }
  static LANES_HELPER Vector Greater(Vector a, Vector b) { return _mm256_cmpgt_epi16(a, b); }
  static LANES_HELPER Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }

  template <int bits>
  static LANES_HELPER Vector ShiftRight(Vector v) {
    return _mm256_srli_epi16(v, bits);
  }
  template <int bits>
  static LANES_HELPER Vector ShiftLeft(Vector v) {
    return _mm256_slli_epi16(v, bits);
  }
  static LANES_HELPER Vector ShiftRightBy(Vector v, __m128i bits) {
    return _mm256_srl_epi16(v, bits);
  }
  // All ones where the sign bit is set.
  static LANES_HELPER Vector SignOf(Vector v) { return _mm256_srai_epi16(v, 15); }
};

}  // namespace

#include "vector_loops.h"

const ConvertLoops kAvx2Loops = {SwapBySsse3, ScaleBytes, ScaleWords};

#endif
