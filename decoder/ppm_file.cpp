/*
 * Builds the two blocks a host receives. PlaceBitmap allocates the pixel and header blocks, locks
 * the pixel block at OutCursor and writes the header. MakeBitmap then fills the rows through
 * BitmapRows and unlocks. If any placing step fails, FreeBitmap releases what was placed. PutWord
 * and PutDword write little-endian values, low byte first.
 */
#include "ppm_file.h"

#include <cstring>

#include "bitmap_rows.h"

namespace {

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
  if (!PlaceBitmap()) return false;
  BitmapRows rows(Width, Height, MaxValue, OutCursor);
  rows.Convert(Cursor, static_cast<size_t>(End - Cursor));
  // Input that ends before the pixel data does leaves rows that are zeroed here.
  rows.FinishWithZeros();
  UnlockBitmap();
  return true;
}

bool TPPMFile::PlaceBitmap() {
  // Width 5, height 2: RowStride 16, so 32 bytes.
  const DWORD imageBytes = static_cast<DWORD>(RowStride(Width) * Height);
  hBits = GlobalAlloc(GMEM_MOVEABLE, imageBytes);
  // Each step runs only when the one before it succeeded, so a null header means any of the four
  // failed.
  hInfo = hBits != nullptr ? GlobalAlloc(GMEM_MOVEABLE, kBitmapHeaderBlockSize) : nullptr;
  OutCursor = hInfo != nullptr ? static_cast<BYTE*>(GlobalLock(hBits)) : nullptr;
  BYTE* header = OutCursor != nullptr ? static_cast<BYTE*>(GlobalLock(hInfo)) : nullptr;
  if (header == nullptr) {
    FreeBitmap();  // no partly built bitmap may reach the host
    return false;
  }
  WriteBitmapHeader(header, imageBytes);
  GlobalUnlock(hInfo);
  return true;
}

void TPPMFile::UnlockBitmap() {
  GlobalUnlock(hBits);
  OutCursor = nullptr;
}

void TPPMFile::FreeBitmap() {
  // Unlocks only when the pixel block is still locked.
  if (OutCursor != nullptr) GlobalUnlock(hBits);
  if (hInfo != nullptr) GlobalFree(hInfo);
  if (hBits != nullptr) GlobalFree(hBits);
  OutCursor = nullptr;
  hInfo = hBits = nullptr;
}

void TPPMFile::WriteBitmapHeader(BYTE* header, DWORD imageBytes) const {
  // The whole block, so that the four bytes after the header, which a
  // 24-bit bitmap does not use, hold no old memory for a host to copy.
  std::memset(header, 0, kBitmapHeaderBlockSize);
  PutDword(header + kHeaderSizeAt, kBitmapHeaderSize);
  PutDword(header + kWidthAt, Width);
  PutDword(header + kHeightAt, Height);
  PutWord(header + kPlanesAt, kBitmapPlanes);
  PutWord(header + kBitCountAt, kBitmapDepth);
  PutDword(header + kCompressionAt, kBitmapUncompressed);
  PutDword(header + kImageSizeAt, imageBytes);
}
