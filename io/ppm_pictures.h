// Binary PPM pictures with plain headers, and their samples, for the unit
// tests, the module transcript, the fuzz seeds, the netpbm corpus and the
// benchmark; a test of an odd header writes that header itself.
// Needs nothing but the standard library and the decoder's sample maxima,
// and gives the same bytes on every platform, so two builds that print
// what they made of a picture agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sample_maxima.h"

inline size_t PpmSampleCount(unsigned width, unsigned height) {
  return size_t{width} * height * kSamplesPerPixel;
}

// "P6\n<width> <height>\n<maxValue>\n", the plainest header.
inline std::string PpmHeader(unsigned width, unsigned height, unsigned maxValue = kLargestByteMax) {
  return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
         std::to_string(maxValue) + "\n";
}

// The sample values of a picture, from 0 to the largest its maximum gives:
// first every value once, in steps of a prime larger than their count, so
// that neighbours lie far apart and a picture with room holds them all; then
// values without pattern (xorshift).
class SampleValues {
 public:
  explicit SampleValues(unsigned maxValue) : Count_(LargestOf(maxValue) + 1) {}

  unsigned Next() {
    if (Index_ < Count_) return static_cast<unsigned>(Index_++ * kStride % Count_);
    State_ ^= State_ << 13;
    State_ ^= State_ >> 17;
    State_ ^= State_ << 5;
    return State_ % Count_;
  }

 private:
  static constexpr uint64_t kStride = 104729;  // a prime above every count of values
  static unsigned LargestOf(unsigned maxValue) {
    return maxValue == 0 || maxValue > kLargestWordMax ? kLargestByteMax : maxValue;
  }

  uint32_t Count_;
  uint32_t Index_ = 0;
  uint32_t State_ = 0x2545F491;
};

// The samples of width x height pixels for maxValue, as the file holds them.
// Samples above a maximum come from those of a larger one with as many
// bytes a sample (PpmPictureWithAnySamples).
inline std::string PpmSamples(unsigned width, unsigned height,
                              unsigned maxValue = kLargestByteMax) {
  const size_t count = PpmSampleCount(width, height);
  const bool twoBytes = SampleBytesOf(maxValue) == 2;
  std::string bytes;
  bytes.reserve(count * SampleBytesOf(maxValue));
  SampleValues values(maxValue);
  for (size_t i = 0; i < count; ++i) {
    const unsigned sample = values.Next();
    if (twoBytes) bytes += static_cast<char>(sample >> 8);
    bytes += static_cast<char>(sample);
  }
  return bytes;
}

inline std::string PpmPicture(unsigned width, unsigned height,
                              unsigned maxValue = kLargestByteMax) {
  return PpmHeader(width, height, maxValue) + PpmSamples(width, height, maxValue);
}

// A picture whose samples run over every value their bytes hold, above its
// maximum too, so that such samples go through the conversion as well.
inline std::string PpmPictureWithAnySamples(unsigned width, unsigned height, unsigned maxValue) {
  const unsigned widest = SampleBytesOf(maxValue) == 2 ? kLargestWordMax : kLargestByteMax;
  return PpmHeader(width, height, maxValue) + PpmSamples(width, height, widest);
}
