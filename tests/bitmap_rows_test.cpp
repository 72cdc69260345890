// The conversion fed in pieces: whatever the pieces' size (one byte, inside
// a pixel, a row, a row and a byte, all at once), the bitmap is the one
// MakeBitmap makes from the whole input, for one- and two-byte samples, odd
// widths and pixel data that ends early. Each piece is a copy of exactly
// its size, so a read past one shows up under AddressSanitizer.
#include "bitmap_rows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support.h"

namespace {

constexpr unsigned kWidths[] = {1, 7, 13};
constexpr unsigned kHeight = 3;
constexpr unsigned kMaxima[] = {255, 100, 65535, 1023};
constexpr int kInputEnds[] = {0, 9, -1, -7};  // bytes after the pixels; below 0, bytes missing

// Piece sizes for a picture with rows of rowBytes input bytes.
std::vector<size_t> PieceSizes(size_t pixelBytes, size_t rowBytes) {
  return {1, pixelBytes - 1, pixelBytes + 1, rowBytes, rowBytes + 1, 1 << 20};
}

std::string WholeInputPixels(const std::string& input) {
  const std::vector<BYTE> copy(input.begin(), input.end());
  TPPMFile picture(copy.data(), copy.size());
  EXPECT_TRUE(picture.ReadHeader());
  EXPECT_TRUE(picture.MakeBitmap());
  const Bitmap blocks{picture.hInfo, picture.hBits};
  return blocks.BitsBytes();
}

// The pixel data after the header, fed in pieces of pieceBytes into a
// bitmap whose every byte starts out other than what the conversion writes.
std::string PiecewisePixels(const std::string& input, size_t pieceBytes) {
  const std::vector<BYTE> copy(input.begin(), input.end());
  TPPMFile header(copy.data(), copy.size());
  EXPECT_TRUE(header.ReadHeader());
  std::string bits(RowStride(header.Width) * header.Height, '\xA5');
  BitmapRows rows(header.Width, header.Height, header.MaxValue,
                  reinterpret_cast<BYTE*>(bits.data()));
  const std::string pixels = input.substr(static_cast<size_t>(header.Cursor - header.Data));
  for (size_t at = 0; at < pixels.size(); at += pieceBytes) {
    const std::string piece = pixels.substr(at, pieceBytes);
    const std::vector<BYTE> exact(piece.begin(), piece.end());
    const size_t wanted = rows.BytesWanted();
    rows.Convert(exact.data(), exact.size());
    EXPECT_EQ(rows.BytesWanted(), wanted - std::min(wanted, exact.size()));
  }
  rows.FinishWithZeros();
  EXPECT_EQ(rows.BytesWanted(), 0u);
  return bits;
}

TEST(BitmapRows, AnyPiecesGiveTheWholeInputsBitmap) {
  for (const unsigned maxValue : kMaxima) {
    for (const unsigned width : kWidths) {
      const std::string whole = PpmPictureWithAnySamples(width, kHeight, maxValue);
      const size_t pixelBytes = 3 * SampleBytesOf(maxValue);
      for (const int end : kInputEnds) {
        const std::string input = end >= 0
                                      ? whole + std::string(static_cast<size_t>(end), '\x5A')
                                      : whole.substr(0, whole.size() - static_cast<size_t>(-end));
        const std::string expected = WholeInputPixels(input);
        for (const size_t piece : PieceSizes(pixelBytes, width * pixelBytes)) {
          ASSERT_EQ(PiecewisePixels(input, piece), expected)
              << width << "x" << kHeight << " max " << maxValue << ", input end " << end
              << ", pieces of " << piece;
        }
      }
    }
  }
}

// No piece at all: the bitmap is black, padding included.
TEST(BitmapRows, NoPixelDataIsAllZeros) {
  const std::string input = PpmHeader(5, 2, 65535);
  EXPECT_EQ(PiecewisePixels(input, 1), std::string(RowStride(5) * 2, '\0'));
}

}  // namespace
