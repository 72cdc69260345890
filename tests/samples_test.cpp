// Each set of vector sample loops against the portable ones: every kind of
// maximum, every row width up to several blocks with all tails, every sample
// value. And the set the plug-in chooses against the processor's features,
// asked apart from it.
#include "samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "loop_sets.h"

// Test parameters print as the set's name.
void PrintTo(LoopSet loops, std::ostream* out) { *out << LoopSetName(loops); }

namespace {

using Bytes = std::vector<BYTE>;

constexpr BYTE kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;  // more than one vector store could overrun
constexpr size_t kWidestRow = 80;   // many chunks of five pixels and every tail

// Converts pixels with the given loops into a buffer that ends in guard
// bytes. The input is exactly as long as the pixels need, so a read past it
// shows up under AddressSanitizer.
Bytes Convert(LoopSet loops, DWORD maxValue, const Bytes& in, size_t pixels) {
  const SampleConverter converter(maxValue, loops);
  const Bytes input(in.begin(), in.begin() + pixels * converter.PixelBytes());
  Bytes out(3 * pixels + kGuardBytes, kGuard);
  converter.ConvertPixels(input.data(), out.data(), pixels);
  return out;
}

void ExpectSameAsPortable(LoopSet loops, DWORD maxValue, const Bytes& in, size_t pixels) {
  const Bytes expected = Convert(LoopSet::Portable, maxValue, in, pixels);
  ASSERT_EQ(Convert(loops, maxValue, in, pixels), expected)
      << LoopSetName(loops) << ", maximum " << maxValue << ", " << pixels << " pixels";
  ASSERT_EQ(Bytes(expected.end() - kGuardBytes, expected.end()), Bytes(kGuardBytes, kGuard));
}

// Bytes that vary without pattern, so a lane mixed up shows.
Bytes ScatteredBytes(size_t count) {
  Bytes bytes(count);
  uint32_t state = 0x9E3779B9;
  for (BYTE& byte : bytes) {
    state = state * 1664525 + 1013904223;
    byte = static_cast<BYTE>(state >> 24);
  }
  return bytes;
}

class VectorLoopsTest : public ::testing::TestWithParam<LoopSet> {
 protected:
  void SetUp() override { SkipUnlessRun(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(EachSet, VectorLoopsTest, EachVectorLoopSet(), LoopSetTestName);

class RowWidthTest : public ::testing::TestWithParam<std::tuple<LoopSet, DWORD>> {
 protected:
  void SetUp() override { SkipUnlessRun(std::get<0>(GetParam())); }
};

// Each kind of two-byte maximum at its ends, and 10-, 12- and 14-bit ones.
constexpr DWORD kWordMaxima[] = {256,   257,   1023,  4095,  16383, 16384,
                                 32767, 32768, 40000, 65534, 65535};

// Taken unchanged (0, 255, above 65535), one-byte scaling (1 to 254) and
// two-byte scaling (256 to 65535); scattered bytes include samples above
// every maximum but the largest.
INSTANTIATE_TEST_SUITE_P(EachSetAndKind, RowWidthTest,
                         ::testing::Combine(EachVectorLoopSet(),
                                            ::testing::Values(0u, 255u, 65536u, 0xFFFFFFFFu, 1u, 2u,
                                                              3u, 15u, 16u, 100u, 128u, 254u, 256u,
                                                              257u, 1023u, 4095u, 40000u, 65534u,
                                                              65535u)),
                         [](const ::testing::TestParamInfo<std::tuple<LoopSet, DWORD>>& info) {
                           return std::string(LoopSetName(std::get<0>(info.param))) + "_max" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST_P(RowWidthTest, MatchPortableLoopsAtEveryRowWidth) {
  const Bytes in = ScatteredBytes(6 * kWidestRow);
  for (size_t pixels = 0; pixels <= kWidestRow; ++pixels) {
    ExpectSameAsPortable(std::get<0>(GetParam()), std::get<1>(GetParam()), in, pixels);
  }
}

// Pixel p's sample c holds value (3p + c) mod count: as 3 is odd, every
// sample position of a pixel meets every value.
Bytes EverySampleValue(size_t sampleBytes) {
  const size_t count = size_t{1} << (8 * sampleBytes);
  Bytes bytes;
  for (size_t i = 0; i < 3 * count; ++i) {
    if (sampleBytes == 2) bytes.push_back(static_cast<BYTE>(i % count >> 8));
    bytes.push_back(static_cast<BYTE>(i));
  }
  return bytes;
}

// The bitmap byte of a sample worked out apart from the loops: rounded with
// halves up, 255 at or above the maximum; maxima 0, 255 and above 65535
// take the sample unchanged.
BYTE ExpectedByte(DWORD sample, DWORD maxValue) {
  if (maxValue == 0 || maxValue == 255 || maxValue > 65535) return static_cast<BYTE>(sample);
  if (sample >= maxValue) return 255;
  return static_cast<BYTE>(std::lround(sample * 255.0 / maxValue));
}

void ExpectPortableLoopsFollowTheRule(DWORD maxValue) {
  const SampleConverter converter(maxValue, LoopSet::Portable);
  const Bytes in = EverySampleValue(converter.SampleBytes());
  const size_t values = size_t{1} << (8 * converter.SampleBytes());
  Bytes out(in.size() / converter.SampleBytes());
  converter.ConvertPixels(in.data(), out.data(), out.size() / 3);
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t sample = (i - i % 3 + 2 - i % 3) % values;  // the pixel's samples reversed
    ASSERT_EQ(out[i], ExpectedByte(static_cast<DWORD>(sample), maxValue))
        << "maximum " << maxValue << ", sample " << sample;
  }
}

// Every build keeps the portable loops, and the vector ones are held to
// them, so they are held to the rule themselves.
TEST(PortableLoops, FollowTheRuleForEverySample) {
  for (const DWORD maxValue : {0u, 255u, 65536u}) ExpectPortableLoopsFollowTheRule(maxValue);
  for (DWORD maxValue = 1; maxValue < 255; ++maxValue) ExpectPortableLoopsFollowTheRule(maxValue);
  for (const DWORD maxValue : kWordMaxima) ExpectPortableLoopsFollowTheRule(maxValue);
}

TEST_P(VectorLoopsTest, MatchPortableLoopsForEveryByteSampleOfEveryByteMaximum) {
  const Bytes in = EverySampleValue(1);
  for (DWORD maxValue = 1; maxValue < 255; ++maxValue) {
    ExpectSameAsPortable(GetParam(), maxValue, in, in.size() / 3);
  }
}

TEST_P(VectorLoopsTest, MatchPortableLoopsForEveryWordSampleOfWordMaxima) {
  const Bytes in = EverySampleValue(2);
  for (const DWORD maxValue : kWordMaxima) {
    ExpectSameAsPortable(GetParam(), maxValue, in, in.size() / 6);
  }
}

// For maximum m, the samples either side of every half step of 255 s / m:
// the first at or past each j * m / 510 (j = 1 to 510) and the one before
// it. At odd j the rounded value steps up; at even j, where 255 s / m
// passes a whole number, a quotient estimate that falls short shows. Then a
// chunk of zero pixels, as the vector loops leave the pixels of their last
// chunk to the portable ones: every step goes through them.
constexpr uint64_t kHalfSteps = 2 * 255;

Bytes HalfSteps(DWORD maxValue) {
  Bytes bytes;
  for (uint64_t j = 1; j <= kHalfSteps; ++j) {
    const uint64_t first = (j * maxValue + kHalfSteps - 1) / kHalfSteps;
    for (const uint64_t sample : {first - 1, first}) {
      bytes.push_back(static_cast<BYTE>(sample >> 8));
      bytes.push_back(static_cast<BYTE>(sample));
    }
  }
  bytes.resize(bytes.size() + 6 * kVectorChunkPixels);
  return bytes;
}

TEST_P(VectorLoopsTest, MatchPortableLoopsAtEveryHalfStepOfEveryWordMaximum) {
  for (DWORD maxValue = 256; maxValue <= 65535; ++maxValue) {
    const Bytes in = HalfSteps(maxValue);
    ExpectSameAsPortable(GetParam(), maxValue, in, in.size() / 6);
  }
}

// The bounds the vector loops' two-byte quotients rest on (sample_loops.h),
// for every maximum they serve, in whole numbers: the reciprocal fits a
// lane, the estimate falls short by under 1/4, and the remainder, or its
// distance from half the maximum, fits a signed lane.
TEST(WordReciprocals, KeepEveryMaximumWithinTheBoundsOfTheLanes) {
  constexpr uint64_t kSignedLane = 1 << 15;
  for (uint64_t maxValue = 256; maxValue < 65535; ++maxValue) {
    const int bits = ReciprocalBitsOf(static_cast<DWORD>(maxValue));
    const uint64_t scale = uint64_t{1} << bits;
    ASSERT_EQ(WordReciprocalOf(static_cast<DWORD>(maxValue)), (255 * scale) / maxValue);
    // Shortfall below s / 2^bits <= max / 2^bits.
    ASSERT_LE(4 * maxValue, scale) << maxValue;
    if (bits == kShortReciprocalBits) {
      // d < max (1 + max / 2^bits)
      ASSERT_LT(maxValue * (scale + maxValue), kSignedLane * scale) << maxValue;
    } else {
      // Half bit clear: d - (max - 1) / 2 < max (2^-fraction + max / 2^bits) + 1/2.
      const uint64_t fraction = uint64_t{1} << (bits - kShortReciprocalBits);
      ASSERT_LT(2 * maxValue * (scale / fraction + maxValue) + scale, 2 * kSignedLane * scale)
          << maxValue;
    }
  }
}

// Whether the processor has what a set needs, asked through the compiler's
// own check rather than the plug-in's.
bool ProcessorHasFeaturesOf(LoopSet loops) {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_cpu_init();
  switch (loops) {
    case LoopSet::Portable:
      return true;
    case LoopSet::Sse2:
      return __builtin_cpu_supports("sse2");
    case LoopSet::Ssse3:
      return __builtin_cpu_supports("ssse3");
    case LoopSet::Avx2:
      return __builtin_cpu_supports("avx2");
  }
  return false;
#else
  return loops == LoopSet::Portable;
#endif
}

// Pictures are converted with the best set the processor has, and every set
// it has counts as run (the tests above skip the others).
TEST(LoopChoice, IsTheBestSetThisProcessorHas) {
  LoopSet best = LoopSet::Portable;
  for (const LoopSet loops : kLoopSets) {
    EXPECT_EQ(ProcessorRuns(loops), ProcessorHasFeaturesOf(loops)) << LoopSetName(loops);
    if (ProcessorHasFeaturesOf(loops)) best = loops;
  }
  EXPECT_EQ(LoopSetName(ChosenLoopSet()), std::string(LoopSetName(best)));
}

// A set named is the one pictures are converted with, the portable one too:
// the row tests and the benchmark name it to compare the others with.
TEST(LoopChoice, NamedSetIsTheOneChosen) {
  for (const LoopSet loops : kLoopSets) {
    if (!ProcessorRuns(loops)) continue;
    ChooseLoopSet(loops);
    EXPECT_EQ(LoopSetName(ChosenLoopSet()), std::string(LoopSetName(loops)));
  }
  ChooseLoopSet(BestLoopSet());
}

}  // namespace
