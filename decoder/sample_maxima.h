// A PPM pixel's samples, and the maxima a PPM header may give them: up to
// kLargestByteMax a sample takes one byte, up to kLargestWordMax two, the
// more significant first. The plug-in takes the bytes of any other maximum
// (0, or above kLargestWordMax) unchanged. Made of no more than the
// language, so the test pictures (io/ppm_pictures.h) take the same values.
#pragma once

#include <cstddef>

// Red, green and blue.
constexpr size_t kSamplesPerPixel = 3;

constexpr unsigned kLargestByteMax = 255;
constexpr unsigned kLargestWordMax = 65535;

// The bytes a sample takes in the pixel data.
constexpr size_t SampleBytesOf(unsigned maxValue) {
  return maxValue > kLargestByteMax && maxValue <= kLargestWordMax ? 2 : 1;
}
