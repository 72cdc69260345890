/*
 * Turns pixel bytes that arrive in pieces into a bottom-up bitmap. Convert buffers a pixel split
 * across pieces in Pending_ and passes whole-pixel runs to ConvertRun. ConvertRun writes them at
 * Row() and calls EndRow when a row fills. RowsDone_, PixelsDone_ and PendingBytes_ hold the
 * position between calls, and FinishWithZeros completes whatever is left.
 */
#include "bitmap_rows.h"

#include <algorithm>
#include <cstring>

BitmapRows::BitmapRows(DWORD width, DWORD height, DWORD maxValue, BYTE* bits)
    : Samples_(maxValue), Width_(width), Height_(height), Bits_(bits) {}

void BitmapRows::Convert(const BYTE* piece, size_t bytes) {
  const size_t pixelBytes = Samples_.PixelBytes();
  while (bytes > 0 && RowsDone_ < Height_) {
    // With six-byte pixels, a four-byte piece leaves PendingBytes_ at 4 and returns; the next
    // piece's first two bytes complete the pixel.
    if (PendingBytes_ > 0 || bytes < pixelBytes) {
      const size_t taken = std::min(pixelBytes - PendingBytes_, bytes);
      std::memcpy(Pending_ + PendingBytes_, piece, taken);
      PendingBytes_ += taken;
      piece += taken;
      bytes -= taken;
      if (PendingBytes_ < pixelBytes) return;
      PendingBytes_ = 0;
      ConvertRun(Pending_, 1);
    } else {
      // Runs stop at the row's end, so one ConvertRun never spans two rows.
      const size_t pixels = std::min<size_t>(bytes / pixelBytes, Width_ - PixelsDone_);
      ConvertRun(piece, pixels);
      piece += pixels * pixelBytes;
      bytes -= pixels * pixelBytes;
    }
  }
}

size_t BitmapRows::BytesWanted() const {
  // Width 3, height 2, one row and one pixel done: (2 - 1) * 3 - 1 = 2 pixels.
  const size_t pixels = (size_t{Height_} - RowsDone_) * Width_ - PixelsDone_;
  return pixels * Samples_.PixelBytes() - PendingBytes_;
}

void BitmapRows::FinishWithZeros() {
  if (PendingBytes_ > 0) {
    std::memset(Pending_ + PendingBytes_, 0, Samples_.PixelBytes() - PendingBytes_);
    PendingBytes_ = 0;
    ConvertRun(Pending_, 1);
  }
  if (PixelsDone_ > 0) {
    std::memset(Row() + 3 * size_t{PixelsDone_}, 0, 3 * size_t{Width_ - PixelsDone_});
    EndRow();
  }
  // The rows left are the bitmap's first.
  std::memset(Bits_, 0, (size_t{Height_} - RowsDone_) * RowStride(Width_));
  RowsDone_ = Height_;
}

// The input's first row is the bitmap's last.
BYTE* BitmapRows::Row() const {
  // Height 4, RowsDone_ 0: the row at offset 3 * RowStride.
  return Bits_ + (size_t{Height_} - 1 - RowsDone_) * RowStride(Width_);
}

void BitmapRows::ConvertRun(const BYTE* in, size_t pixels) {
  Samples_.ConvertPixels(in, Row() + 3 * size_t{PixelsDone_}, pixels);
  PixelsDone_ += static_cast<DWORD>(pixels);
  if (PixelsDone_ == Width_) EndRow();
}

// Padding bytes are zero, written without a library call a row for nothing.
void BitmapRows::EndRow() {
  BYTE* const padding = Row() + 3 * size_t{Width_};
  // Width 5: 15 pixel bytes and 1 padding byte, 16 in all.
  for (DWORD i = 0; i < Width_ % 4; ++i) padding[i] = 0;
  ++RowsDone_;
  PixelsDone_ = 0;
}
