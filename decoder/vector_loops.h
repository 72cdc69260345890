// The vector loops, written once for every vector width. Each file of a
// set (samples_sse2.cpp, samples_ssse3.cpp, samples_avx2.cpp) includes this
// after it defines LANES_HELPER and LANES_ENTRY, which compile a function
// for its instruction set, and Lanes, its width trait: the vector type and
// the instructions below, for vectors of one chunk or of two side by side.
// Everything here stays inside that file (an anonymous namespace), so no
// function compiled for one set can ever be called in place of another's.
//
// Pixels go through in chunks of five: 15 bitmap bytes, a 16-byte vector
// (or a 128-bit half of a wider one) with a byte to spare. A chunk's vectors
// read one sample more, the next pixel's first (a byte, or two for two-byte
// samples), and write one byte more, which the next chunk or the portable
// loops then write again; so a chunk goes only where a pixel follows it
// (VectorChunksBefore), and the last pixels of a call are the portable
// loops'.

namespace {

using Vector = Lanes::Vector;

constexpr int kLaneBits = 16;  // of the lanes that multiply, and of a product's high half

// ---- chunks ----

// Converts the chunks a pixel follows, Lanes::kChunks a turn and then one
// more where they do not come out even, and gives how many pixels it
// converted. convert(from, step) gives the bitmap bytes, before the pixels
// are reversed, of the chunk at input byte from in the first half and of
// the one step bytes further in the second.
template <size_t sampleBytes, typename Convert>
LANES_HELPER size_t ConvertChunks(const BYTE* in, BYTE* out, size_t pixels,
                                  const Convert& convert) {
  constexpr size_t kStep = sampleBytes * kVectorChunkBytes;
  const size_t chunks = VectorChunksBefore(pixels);
  const size_t turns = chunks / Lanes::kChunks;
#pragma GCC unroll Lanes::kTurnsUnrolled
  for (size_t i = 0; i < turns; ++i) {
    Lanes::StoreChunks(out + Lanes::kChunks * kVectorChunkBytes * i,
                       Lanes::Reverse(convert(in + Lanes::kChunks * kStep * i, kStep)));
  }
  if (chunks % Lanes::kChunks != 0) {
    const size_t last = turns * Lanes::kChunks;
    Lanes::StoreFirstChunk(out + kVectorChunkBytes * last,
                           Lanes::Reverse(convert(in + kStep * last, 0)));
  }
  return chunks * kVectorChunkPixels;
}

// ---- samples taken unchanged ----

struct TakeBytes {
  LANES_HELPER Vector operator()(const BYTE* from, size_t step) const {
    return Lanes::LoadChunks(from, step);
  }
};

// ---- one-byte samples ----

// Maxima below kTableMaxLimit, on sets with byte shuffles: the samples,
// clamped to the maximum, index the first 16 entries of the byte table. A
// template, so that only such sets' lanes (L) need LookUp.
template <typename L>
struct LookUpBytes {
  Vector Max;
  Vector Table;

  LANES_HELPER explicit LookUpBytes(const SampleScale& scale)
      : Max(L::BroadcastByte(static_cast<BYTE>(scale.MaxValue))),
        Table(L::Table(scale.ByteTable)) {}

  LANES_HELPER Vector operator()(const BYTE* from, size_t step) const {
    return L::LookUp(Table, L::MinBytes(L::LoadChunks(from, step), Max));
  }
};

// The samples clamped to the maximum, each with the offset below it in a
// 16-bit lane, then multiplied and shifted (see ByteMultiply); packing
// saturates nothing, as the clamped samples give at most 255.
struct MultiplyBytes {
  Vector Max;
  Vector Offset;
  Vector Multiplier;
  __m128i Shift;

  LANES_HELPER explicit MultiplyBytes(const SampleScale& scale)
      : Max(Lanes::BroadcastByte(static_cast<BYTE>(scale.MaxValue))),
        Offset(Lanes::BroadcastByte(scale.Multiply.Offset)),
        Multiplier(Lanes::BroadcastWord(scale.Multiply.Multiplier)),
        Shift(_mm_cvtsi32_si128(scale.Multiply.Shift)) {}

  LANES_HELPER Vector Scale(Vector lanes) const {
    return Lanes::ShiftRightBy(Lanes::MulHigh(lanes, Multiplier), Shift);
  }

  LANES_HELPER Vector operator()(const BYTE* from, size_t step) const {
    const Vector clamped = Lanes::MinBytes(Lanes::LoadChunks(from, step), Max);
    return Lanes::PackBytes(Scale(Lanes::UnpackLow(Offset, clamped)),
                            Scale(Lanes::UnpackHigh(Offset, clamped)));
  }
};

// ---- two-byte samples ----

// The bitmap bytes of two-byte samples: the chunk's 16 big-endian samples
// at from (and the next chunk's at from + step) as numbers in 16-bit lanes,
// which Scale takes to their bitmap values.
template <typename ScaleWords>
struct WordSamples {
  ScaleWords Scale;

  LANES_HELPER Vector operator()(const BYTE* from, size_t step) const {
    return Lanes::PackWords(Scale(Lanes::WordOrder(Lanes::FirstWords(from, step))),
                            Scale(Lanes::WordOrder(Lanes::SecondWords(from, step))));
  }
};

// Maximum kLargestWordMax (see sample_loops.h); the add saturates at 65535.
struct DivideFullWords {
  LANES_HELPER Vector operator()(Vector samples) const {
    const Vector offset = Lanes::AddSaturated(samples, Lanes::BroadcastWord(kFullWordOffset));
    return Lanes::ShiftRight<kFullWordShift>(
        Lanes::MulHigh(offset, Lanes::BroadcastWord(kFullWordMultiplier)));
  }
};

// Other maxima: the clamped samples, their quotient estimates and the
// remainders of sample_loops.h.
struct WordQuotients {
  Vector Max;
  Vector Reciprocal;
  Vector HalfBelow;  // (max - 1) / 2: the remainder is above it where q = E + 1

  LANES_HELPER explicit WordQuotients(const SampleScale& scale)
      : Max(Lanes::BroadcastWord(static_cast<WORD>(scale.MaxValue))),
        Reciprocal(Lanes::BroadcastWord(scale.WordReciprocal)),
        HalfBelow(Lanes::BroadcastWord(static_cast<WORD>((scale.MaxValue - 1) / 2))) {}

  LANES_HELPER Vector Remainder(Vector samples, Vector quotients) const {
    return Lanes::Subtract(Lanes::MulLow(samples, Lanes::BroadcastWord(kOutputMax)),
                           Lanes::MulLow(quotients, Max));
  }
};

// Maxima below kLongWordMaxima.
struct DivideShortWords : WordQuotients {
  using WordQuotients::WordQuotients;

  LANES_HELPER Vector operator()(Vector samples) const {
    const Vector clamped = Lanes::MinWords(samples, Max);
    const Vector estimate = Lanes::MulHigh(clamped, Reciprocal);
    // A true comparison is all ones, which is -1.
    return Lanes::Subtract(estimate, Lanes::Greater(Remainder(clamped, estimate), HalfBelow));
  }
};

// Larger maxima: the estimate's 1/2 bit, or else the remainder, adds one.
struct DivideLongWords : WordQuotients {
  using WordQuotients::WordQuotients;

  static constexpr int kFractionBits = kLongReciprocalBits - kLaneBits;

  LANES_HELPER Vector operator()(Vector samples) const {
    const Vector clamped = Lanes::MinWords(samples, Max);
    const Vector scaled = Lanes::MulHigh(clamped, Reciprocal);
    const Vector estimate = Lanes::ShiftRight<kFractionBits>(scaled);
    const Vector halfBit = Lanes::ShiftLeft<kLaneBits - kFractionBits>(scaled);  // to the sign bit
    const Vector shortOfHalf = Lanes::Subtract(HalfBelow, Remainder(clamped, estimate));
    // Where either sign is set, all ones: -1.
    return Lanes::Subtract(estimate, Lanes::SignOf(Lanes::Or(halfBit, shortOfHalf)));
  }
};

// ---- the entries ----

// Unused by the AVX2 set, which takes SwapBySsse3.
[[maybe_unused]] LANES_ENTRY void Swap(const BYTE* in, BYTE* out, size_t pixels,
                                       const SampleScale& scale) {
  const size_t done = ConvertChunks<1>(in, out, pixels, TakeBytes());
  kPortableLoops.Swap(in + 3 * done, out + 3 * done, pixels - done, scale);
}

// A template for the same reason as LookUpBytes.
template <typename L>
LANES_HELPER size_t ScaleByteChunks(const BYTE* in, BYTE* out, size_t pixels,
                                    const SampleScale& scale) {
  if constexpr (L::kLooksUp) {
    if (scale.MaxValue < kTableMaxLimit) {
      return ConvertChunks<1>(in, out, pixels, LookUpBytes<L>(scale));
    }
  }
  return ConvertChunks<1>(in, out, pixels, MultiplyBytes(scale));
}

LANES_ENTRY void ScaleBytes(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  const size_t done = ScaleByteChunks<Lanes>(in, out, pixels, scale);
  kPortableLoops.ScaleBytes(in + 3 * done, out + 3 * done, pixels - done, scale);
}

LANES_ENTRY void ScaleWords(const BYTE* in, BYTE* out, size_t pixels, const SampleScale& scale) {
  using Full = WordSamples<DivideFullWords>;
  using Short = WordSamples<DivideShortWords>;
  using Long = WordSamples<DivideLongWords>;
  const size_t done = scale.MaxValue == kLargestWordMax
                          ? ConvertChunks<2>(in, out, pixels, Full{{}})
                      : scale.MaxValue < kLongWordMaxima
                          ? ConvertChunks<2>(in, out, pixels, Short{DivideShortWords(scale)})
                          : ConvertChunks<2>(in, out, pixels, Long{DivideLongWords(scale)});
  kPortableLoops.ScaleWords(in + 6 * done, out + 3 * done, pixels - done, scale);
}

}  // namespace
