// BitmapRows: the pixel bytes of one picture, converted into the rows of a
// 24-bit bottom-up bitmap that the caller owns. The bytes may come whole or
// in pieces of any size (a piece may end inside a sample, a pixel or a row),
// so a file can go straight from a small buffer into the bitmap; nothing
// here places memory.
#pragma once

#include "samples.h"

// Bytes in one bitmap row: three a pixel, padded to a multiple of four.
constexpr size_t RowStride(DWORD width) { return 3 * size_t{width} + width % 4; }

class BitmapRows {
 public:
  // bits holds height rows of RowStride(width) bytes.
  BitmapRows(DWORD width, DWORD height, DWORD maxValue, BYTE* bits);

  // Converts the next bytes of the picture's pixel data, in the input's
  // order (top row first); bytes beyond its last pixel are not read.
  void Convert(const BYTE* piece, size_t bytes);

  // Pixel bytes still to come before the bitmap is whole.
  size_t BytesWanted() const;

  // Completes the bitmap as if every byte still wanted were zero: a zero
  // sample is a zero byte whatever the maximum.
  void FinishWithZeros();

 private:
  BYTE* Row() const;  // where the row being written goes
  void ConvertRun(const BYTE* in, size_t pixels);
  void EndRow();

  const SampleConverter Samples_;
  const DWORD Width_;
  const DWORD Height_;
  BYTE* const Bits_;
  DWORD RowsDone_ = 0;
  DWORD PixelsDone_ = 0;  // of the row being written
  // A pixel whose bytes a piece ended inside, until the next completes it.
  BYTE Pending_[kLargestPixelBytes] = {};
  size_t PendingBytes_ = 0;
};
