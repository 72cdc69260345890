/*
 * Derives a benchmark picture's label, sizes and PPM file from its shape, using the PPM picture
 * helpers for the sample count and the bytes per sample.
 */
#include "pictures.h"

#include "ppm_pictures.h"

std::string PictureName(const PictureShape& shape) {
  return std::to_string(shape.Width) + "x" + std::to_string(shape.Height) + " max " +
         std::to_string(shape.MaxValue);
}

size_t SampleBytes(const PictureShape& shape) { return SampleBytesOf(shape.MaxValue); }

size_t PixelDataBytes(const PictureShape& shape) {
  return PpmSampleCount(shape.Width, shape.Height) * SampleBytes(shape);
}

// Three bytes a pixel, rounded up to a multiple of four: width 5 gives (15 + 3) / 4 * 4 = 16.
size_t BitmapRowStride(const PictureShape& shape) { return (size_t{shape.Width} * 3 + 3) / 4 * 4; }

size_t BitmapBytes(const PictureShape& shape) { return BitmapRowStride(shape) * shape.Height; }

std::string PpmFile(const PictureShape& shape) {
  return PpmPicture(shape.Width, shape.Height, shape.MaxValue);
}
