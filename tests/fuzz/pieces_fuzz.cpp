// The conversion fed in pieces gives the bitmap the whole input gives: the
// first four bytes choose the pieces' sizes (from one byte to a few rows,
// so pieces end inside samples, pixels and rows), the rest is the picture.
#include <algorithm>
#include <string>

#include "bitmap_rows.h"
#include "fuzz_support.h"
#include "ppm_file.h"

namespace {

// xorshift32: the pieces' sizes, the same for the same leading bytes.
class PieceSizes {
 public:
  explicit PieceSizes(LONG seed) : State_(static_cast<uint32_t>(seed) | 1) {}

  size_t Next(size_t largest) {
    State_ ^= State_ << 13;
    State_ ^= State_ >> 17;
    State_ ^= State_ << 5;
    return 1 + State_ % largest;
  }

 private:
  uint32_t State_;
};

std::string WholeInputPixels(const Bytes& input) {
  TPPMFile picture(input.data(), input.size());
  Require(picture.ReadHeader(), "the header is accepted twice");
  Require(picture.MakeBitmap(), "the bitmap is placed");
  const std::string bits(static_cast<const char*>(GlobalLock(picture.hBits)),
                         RowStride(picture.Width) * picture.Height);
  GlobalUnlock(picture.hBits);
  GlobalFree(picture.hBits);
  GlobalFree(picture.hInfo);
  return bits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes input = AfterLeadingValue(data, size);
  if (!HeaderAccepted(input) || !WorthDecoding(input)) return 0;
  TPPMFile header(input.data(), input.size());
  header.ReadHeader();
  std::string bits(RowStride(header.Width) * header.Height, '\xA5');
  BitmapRows rows(header.Width, header.Height, header.MaxValue,
                  reinterpret_cast<BYTE*>(bits.data()));
  PieceSizes sizes(LeadingValue(data, size));
  const size_t largest = 3 * 2 * (size_t{header.Width} + 1) * 3;
  for (const BYTE* at = header.Cursor; at < header.End;) {
    const size_t count = std::min(sizes.Next(largest), static_cast<size_t>(header.End - at));
    const Bytes piece(at, at + count);  // exactly its size, for AddressSanitizer
    rows.Convert(piece.data(), piece.size());
    at += count;
  }
  rows.FinishWithZeros();
  Require(rows.BytesWanted() == 0, "nothing is wanted once finished");
  Require(bits == WholeInputPixels(input), "pieces give the whole input's bitmap");
  RequireNothingHeld();
  return 0;
}
