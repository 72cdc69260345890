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

// "1920x1080 max 255"
std::string PictureName(const PictureShape& shape);

size_t SampleBytes(const PictureShape& shape);
size_t PixelDataBytes(const PictureShape& shape);  // the samples in the file
size_t BitmapRowStride(const PictureShape& shape);
size_t BitmapBytes(const PictureShape& shape);  // the pixel block

// A whole PPM file (shared/ppm_pictures.h): header, then samples up
// to the maximum, every value once and then without pattern.
std::string PpmFile(const PictureShape& shape);
