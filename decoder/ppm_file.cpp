#include "ppm_file.h"

#include <cstring>

#include "samples.h"

namespace {

constexpr WORD kPlanes = 1;

void PutWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

void PutDword(BYTE* at, DWORD value) {
  PutWord(at, static_cast<WORD>(value));
  PutWord(at + 2, static_cast<WORD>(value >> 16));
}

}  // namespace

bool TPPMFile::MakeBitmap() {
  const DWORD rowStride = Width * 3 + Width % 4;
  const DWORD imageBytes = rowStride * Height;

  hBits = GlobalAlloc(GMEM_MOVEABLE, imageBytes);
  hInfo = hBits != nullptr ? GlobalAlloc(GMEM_MOVEABLE, kBitmapHeaderBlockSize) : nullptr;
  OutCursor = hInfo != nullptr ? static_cast<BYTE*>(GlobalLock(hBits)) : nullptr;
  BYTE* header = OutCursor != nullptr ? static_cast<BYTE*>(GlobalLock(hInfo)) : nullptr;
  if (header == nullptr) {
    // No partly built bitmap may reach the host.
    if (OutCursor != nullptr) GlobalUnlock(hBits);
    if (hInfo != nullptr) GlobalFree(hInfo);
    if (hBits != nullptr) GlobalFree(hBits);
    hInfo = hBits = nullptr;
    return false;
  }

  WriteBitmapHeader(header, imageBytes);
  WritePixelRows();
  GlobalUnlock(hInfo);
  GlobalUnlock(hBits);
  return true;
}

void TPPMFile::WriteBitmapHeader(BYTE* header, DWORD imageBytes) const {
  // The whole block, so that the four bytes after the header, which a
  // 24-bit bitmap does not use, hold no old memory for a host to copy.
  std::memset(header, 0, kBitmapHeaderBlockSize);
  PutDword(header + 0, kBitmapHeaderSize);
  PutDword(header + 4, Width);
  PutDword(header + 8, Height);  // positive: rows run bottom-up
  PutWord(header + 12, kPlanes);
  PutWord(header + 14, kBitmapDepth);
  PutDword(header + 20, imageBytes);  // compression 0 (none) and the rest stay zero
}

// Bottom row first; padding bytes are zero. Where the input goes on past a
// row and the bitmap has bytes after it that are written later (its padding,
// the next row), the row's conversion overruns into the few pixels more that
// the vector loops need to finish it themselves, rather than leave up to five
// a row to the portable loops: a tenth to a half faster for two-byte samples
// at 640x480 and below, where the portable loops' share is largest.
void TPPMFile::WritePixelRows() {
  const SampleConverter samples(MaxValue);
  const size_t rowBytes = Width * samples.PixelBytes();
  const size_t available = static_cast<size_t>(End - Cursor);
  const size_t padding = Width % 4;
  const size_t overrun = samples.OverrunPixels(Width);
  const BYTE* const outEnd = OutCursor + (3 * size_t{Width} + padding) * Height;

  for (DWORD row = Height; row-- > 0;) {
    const size_t rowStart = row * rowBytes;
    if (rowBytes <= available && rowStart <= available - rowBytes) {
      const bool room = available - rowStart - rowBytes >= overrun * samples.PixelBytes() &&
                        static_cast<size_t>(outEnd - OutCursor) - 3 * Width >= 3 * overrun;
      samples.ConvertPixels(Cursor + rowStart, OutCursor, room ? Width + overrun : Width);
      OutCursor += 3 * Width;
    } else if (rowStart < available) {
      WriteShortRow(samples, Cursor + rowStart, available - rowStart);
    } else {
      WriteShortRow(samples, Cursor, 0);
    }
    if (padding != 0) std::memset(OutCursor, 0, padding);  // no library call a row for nothing
    OutCursor += padding;
  }
}

// A row that the input ends in or before: its missing samples read as zero,
// which is a zero byte in the bitmap whatever the maximum.
void TPPMFile::WriteShortRow(const SampleConverter& samples, const BYTE* in, size_t inBytes) {
  const size_t pixelBytes = samples.PixelBytes();
  const size_t wholePixels = inBytes / pixelBytes;
  samples.ConvertPixels(in, OutCursor, wholePixels);
  OutCursor += 3 * wholePixels;

  BYTE lastPixel[kLargestPixelBytes] = {};
  std::memcpy(lastPixel, in + wholePixels * pixelBytes, inBytes % pixelBytes);
  samples.ConvertPixels(lastPixel, OutCursor, 1);
  const size_t missing = 3 * (Width - wholePixels - 1);
  std::memset(OutCursor + 3, 0, missing);
  OutCursor += 3 + missing;
}
