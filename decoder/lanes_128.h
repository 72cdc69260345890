// 16-byte vectors, one chunk each: what the SSE2 and SSSE3 lanes share
// (vector_loops.h). Each of their files includes this after it defines
// LANES_HELPER, and adds how its set reverses bytes and orders words.

namespace {

struct Lanes128 {
  using Vector = __m128i;
  static constexpr size_t kChunks = 1;
  // A loop with one chunk a turn spends half its time counting.
  static constexpr int kTurnsUnrolled = 4;

  static LANES_HELPER Vector Load(const void* from) {
    return _mm_loadu_si128(static_cast<const __m128i*>(from));
  }

  static LANES_HELPER Vector LoadChunks(const BYTE* from, size_t) { return Load(from); }

  static LANES_HELPER void StoreChunks(BYTE* to, Vector v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
  }

  static LANES_HELPER void StoreFirstChunk(BYTE* to, Vector v) { StoreChunks(to, v); }

  // A chunk's 16 two-byte samples, 8 in each of two vectors.
  static LANES_HELPER Vector FirstWords(const BYTE* from, size_t) { return Load(from); }
  static LANES_HELPER Vector SecondWords(const BYTE* from, size_t) {
    return Load(from + sizeof(Vector));
  }
  static LANES_HELPER Vector PackWords(Vector first, Vector second) {
    return _mm_packus_epi16(first, second);
  }

  static LANES_HELPER Vector PackBytes(Vector low, Vector high) {
    return _mm_packus_epi16(low, high);
  }
  static LANES_HELPER Vector UnpackLow(Vector a, Vector b) { return _mm_unpacklo_epi8(a, b); }
  static LANES_HELPER Vector UnpackHigh(Vector a, Vector b) { return _mm_unpackhi_epi8(a, b); }

  static LANES_HELPER Vector BroadcastByte(BYTE value) {
    return _mm_set1_epi8(static_cast<char>(value));
  }
  static LANES_HELPER Vector BroadcastWord(WORD value) {
    return _mm_set1_epi16(static_cast<short>(value));
  }

  static LANES_HELPER Vector MinBytes(Vector a, Vector b) { return _mm_min_epu8(a, b); }
  // The smaller unsigned 16-bit lane without SSE4.1: a - (a - b, saturating at 0).
  static LANES_HELPER Vector MinWords(Vector a, Vector b) {
    return _mm_sub_epi16(a, _mm_subs_epu16(a, b));
  }

  static LANES_HELPER Vector AddSaturated(Vector a, Vector b) { return _mm_adds_epu16(a, b); }
  static LANES_HELPER Vector Subtract(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
  static LANES_HELPER Vector MulHigh(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
  static LANES_HELPER Vector MulLow(Vector a, Vector b) { return _mm_mullo_epi16(a, b); }
  static LANES_HELPER Vector Greater(Vector a, Vector b) { return _mm_cmpgt_epi16(a, b); }
  static LANES_HELPER Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }

  template <int bits>
  static LANES_HELPER Vector ShiftRight(Vector v) {
    return _mm_srli_epi16(v, bits);
  }
  template <int bits>
  static LANES_HELPER Vector ShiftLeft(Vector v) {
    return _mm_slli_epi16(v, bits);
  }
  static LANES_HELPER Vector ShiftRightBy(Vector v, __m128i bits) { return _mm_srl_epi16(v, bits); }
  // All ones where the sign bit is set.
  static LANES_HELPER Vector SignOf(Vector v) { return _mm_srai_epi16(v, 15); }
};

}  // namespace
