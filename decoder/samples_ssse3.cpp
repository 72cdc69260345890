// The vector loops for x86 processors with SSSE3 but not AVX2 (about 2006
// to 2013): 16-byte vectors whose bytes one instruction shuffles.
#include "sample_loops.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

// Both must be defined before lanes_128.h and vector_loops.h are included, as those compile their
// functions with them for SSSE3.
#define LANES_HELPER VECTOR_HELPER("ssse3")
#define LANES_ENTRY VECTOR_ENTRY("ssse3")

#include "lanes_128.h"

namespace {

struct Lanes : Lanes128 {
  // Lets ScaleByteChunks look samples up in the byte table where the maximum is below
  // kTableMaxLimit.
  static constexpr bool kLooksUp = true;

  // The lanes pointer must be 16-byte aligned, as _mm_load_si128 requires.
  static LANES_HELPER Vector Shuffle(Vector v, const signed char* lanes) {
    return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(lanes)));
  }

  static LANES_HELPER Vector Reverse(Vector v) { return Shuffle(v, kReverseLanes); }
  static LANES_HELPER Vector WordOrder(Vector bytes) { return Shuffle(bytes, kWordOrder); }

  static LANES_HELPER Vector Table(const BYTE* entries) { return Load(entries); }
  static LANES_HELPER Vector LookUp(Vector table, Vector indices) {
    return _mm_shuffle_epi8(table, indices);
  }
};

}  // namespace

#include "vector_loops.h"

// Outside the anonymous namespace so that the AVX2 set can take this loop for unchanged samples.
LANES_ENTRY void SwapBySsse3(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  Swap(in, out, pixels, scale);
}

const ConvertLoops kSsse3Loops = {SwapBySsse3, ScaleBytes, ScaleWords};

#endif
