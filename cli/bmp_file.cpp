/*
 * Checks the 40-byte bitmap header that the plug-in hands over and stores it as a .bmp file,
 * behind a 14-byte file header built here. BmpPixelBytes turns the header into the byte count of
 * the pixel rows, or 0 to refuse it. Decode passes that count to WriteBmpFile as the span's size.
 * Every multi-byte field is little-endian.
 */
#include "bmp_file.h"

#include <array>

namespace {

constexpr BYTE kMagic[] = {'B', 'M'};
constexpr uint32_t kPixelsOffset = kBmpFileHeaderSize + kBitmapHeaderSize;
constexpr uint64_t kLargestFile = UINT32_MAX;
constexpr uint64_t kRowAlignment = 4;

// The low byte comes first, so bytes 0x36 0x00 read as 54.
uint32_t Read16(const BYTE* at) { return at[0] | static_cast<uint32_t>(at[1]) << 8; }

uint32_t Read32(const BYTE* at) { return Read16(at) | Read16(at + 2) << 16; }

void Write32(BYTE* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

int32_t ReadSigned32(const BYTE* at) { return static_cast<int32_t>(Read32(at)); }

// Rows of three bytes a pixel, each padded to a multiple of four bytes.
uint64_t RowsSize(uint64_t width, uint64_t height) {
  // Each row is rounded up to four bytes. For example, width 5 gives 15 bytes, (15 + 3) / 4 * 4 =
  // 16, and height 2 then gives 32.
  const uint64_t stride = (width * 3 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  return stride * height;
}

std::array<BYTE, kBmpFileHeaderSize> FileHeader(uint32_t pixelBytes) {
  std::array<BYTE, kBmpFileHeaderSize> header = {kMagic[0], kMagic[1]};
  // The file-size field counts the headers too: 54 plus the pixel bytes.
  Write32(&header[2], kPixelsOffset + pixelBytes);
  Write32(&header[10], kPixelsOffset);  // bytes 6 to 9 are reserved and stay 0
  return header;
}

}  // namespace

uint32_t BmpPixelBytes(const BYTE* infoHeader) {
  const int32_t width = ReadSigned32(infoHeader + kWidthAt);
  const int32_t height = ReadSigned32(infoHeader + kHeightAt);
  const bool wellFormed = Read32(infoHeader + kHeaderSizeAt) == kBitmapHeaderSize && width > 0 &&
                          height > 0 && Read16(infoHeader + kPlanesAt) == kBitmapPlanes &&
                          Read16(infoHeader + kBitCountAt) == kBitmapDepth &&
                          Read32(infoHeader + kCompressionAt) == kBitmapUncompressed;
  if (!wellFormed) return 0;
  const uint64_t size = RowsSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
  // The rows plus the 54 header bytes must fit the 32-bit file-size field, and the header's own
  // image size must match.
  if (size > kLargestFile - kPixelsOffset || size != Read32(infoHeader + kImageSizeAt)) return 0;
  return static_cast<uint32_t>(size);
}

bool WriteBmpFile(const std::string& path, const BYTE* infoHeader, ByteSpan pixels,
                  std::string& problem) {
  const auto fileHeader = FileHeader(static_cast<uint32_t>(pixels.Size));
  return ReplaceFile(
      path, {{fileHeader.data(), fileHeader.size()}, {infoHeader, kBitmapHeaderSize}, pixels},
      problem);
}
