// How the samples of one picture become bitmap bytes: each pixel's red,
// green and blue samples are written blue first and scaled to 0..255.
#pragma once

#include "platform.h"
#include "sample_loops.h"

// Two-byte samples make the widest input pixel.
constexpr size_t kLargestPixelBytes = kSamplesPerPixel * SampleBytesOf(kLargestWordMax);

// The loops pictures are converted with: the best set this processor runs,
// asked once, unless ChooseLoopSet named another.
LoopSet ChosenLoopSet();

// Names the set pictures are converted with from now on, one this processor
// runs; the benchmark times each in turn.
void ChooseLoopSet(LoopSet set);

class SampleConverter {
 public:
  // Tests name each set the processor runs and hold it to the portable loops.
  explicit SampleConverter(DWORD maxValue, LoopSet loops = ChosenLoopSet());

  // Input bytes of one sample: 2 for a maximum from 256 to 65535, else 1.
  size_t SampleBytes() const { return SampleBytes_; }
  size_t PixelBytes() const { return kSamplesPerPixel * SampleBytes_; }

  // Converts the given number of pixels from in to out (3 bytes each),
  // reading and writing no byte beyond them.
  void ConvertPixels(const BYTE* in, BYTE* out, size_t pixels) const;

 private:
  SampleScale Scale_;
  size_t SampleBytes_;
  ConvertLoop Convert_;
  bool Vector_;
};
