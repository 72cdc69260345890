// The vector loops for x86 processors with SSE2 but not SSSE3 (Pentium 4,
// Athlon 64): 16-byte vectors, with shifts and masks where the later sets
// shuffle bytes. Nothing here may be compiled for more than SSE2.
#include "sample_loops.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#define LANES_HELPER VECTOR_HELPER("sse2")
#define LANES_ENTRY VECTOR_ENTRY("sse2")

#include "lanes_128.h"

namespace {

// Byte k of a chunk comes from byte k + 2 where it is a pixel's first byte,
// from k itself where it is the middle one and from k - 2 where it is the last.
enum ByteRole { kFirstByte, kMiddleByte, kLastByte, kByteRoles };

struct RoleMasks {
  alignas(sizeof(__m128i)) signed char Bytes[kByteRoles][sizeof(__m128i)];
};

constexpr RoleMasks MakeRoleMasks() {
  RoleMasks masks{};
  for (size_t lane = 0; lane < sizeof(__m128i); ++lane) masks.Bytes[lane % 3][lane] = -1;
  return masks;
}

constexpr RoleMasks kRoleMasks = MakeRoleMasks();

struct Lanes : Lanes128 {
  static constexpr bool kLooksUp = false;  // no byte shuffles

  static LANES_HELPER Vector Mask(ByteRole role) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kRoleMasks.Bytes[role]));
  }

  static LANES_HELPER Vector Reverse(Vector v) {
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_si128(v, 2), Mask(kFirstByte)),
                                     _mm_and_si128(v, Mask(kMiddleByte))),
                        _mm_and_si128(_mm_slli_si128(v, 2), Mask(kLastByte)));
  }

  // Big-endian samples to numbers: the two bytes of every 16-bit lane swapped.
  static LANES_HELPER Vector WordOrder(Vector bytes) {
    return _mm_or_si128(_mm_slli_epi16(bytes, 8), _mm_srli_epi16(bytes, 8));
  }
};

}  // namespace

#include "vector_loops.h"

const ConvertLoops kSse2Loops = {Swap, ScaleBytes, ScaleWords};

#endif
