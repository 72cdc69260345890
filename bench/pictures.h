// The pictures the benchmark decodes, made by the benchmark itself, and the
// sizes its contenders and goals are measured against.
#pragma once

#include <cstddef>
#include <string>

struct PictureShape {
  unsigned Width;
  unsigned Height;
  unsigned MaxValue;
};

// Every picture both benchmarks time, the native one and the real module's:
// the sizes a viewer meets at maximum 255, and the other maxima at 1920x1080.
inline constexpr PictureShape kBenchPictures[] = {
    {64, 64, 255},       {640, 480, 255},     {1920, 1080, 255},  {4096, 4096, 255},
    {8192, 8191, 255},   {1920, 1080, 65535}, {1920, 1080, 1023}, {1920, 1080, 4095},
    {1920, 1080, 16383}, {1920, 1080, 15},    {1920, 1080, 100},
};

// "1920x1080 max 255"
std::string PictureName(const PictureShape& shape);

size_t SampleBytes(const PictureShape& shape);
size_t PixelDataBytes(const PictureShape& shape);  // the samples in the file
size_t BitmapRowStride(const PictureShape& shape);
size_t BitmapBytes(const PictureShape& shape);  // the pixel block

// A whole PPM file (io/ppm_pictures.h): header, then samples up
// to the maximum, every value once and then without pattern.
std::string PpmFile(const PictureShape& shape);
