/*
 * Builds each timed contender's output from one PPM picture: GetPicture from memory or from the
 * stored file, three copy floors, and stb_image and libnetpbm decodes into a bottom-up BGR bitmap
 * with padded rows. Decoded owns either one malloc'd block or GetPicture's two global blocks,
 * frees them when it dies, and Pixels copies out leading pixel bytes for comparison. The two
 * decoders share SampleScale to map samples to bytes and WriteBitmapRow to flip rows and reorder
 * channels. A BenchPicture must exist first, since its constructor writes the scratch file that
 * the file contenders read.
 */
#include "contenders.h"

#include <fcntl.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "brindle.h"
#include "ppm_pictures.h"

extern "C" {
#include <ppm.h>
}

namespace {

// Samples per pixel in the interleaved RGB buffers, and the channel count stb_image is asked for.
constexpr int kRgb = 3;

// Left uninitialised: WriteBitmapRow writes every pixel byte and zeroes every row's padding.
// Decoded's destructor frees it with free.
BYTE* FreshBitmap(const PictureShape& shape) {
  return static_cast<BYTE*>(std::malloc(BitmapBytes(shape)));
}

// The bitmap byte of a sample: round(sample * 255 / max), full above max.
class SampleScale {
 public:
  // The formula rounds to nearest in integers: with maxValue 3, sample 1 gives (510 + 3) / 6 = 85
  // and sample 2 gives (1020 + 3) / 6 = 170.
  explicit SampleScale(unsigned maxValue) : MaxValue_(maxValue), Table_(maxValue + 1) {
    for (unsigned sample = 0; sample <= maxValue; ++sample) {
      Table_[sample] =
          static_cast<BYTE>((2 * sample * kLargestByteMax + maxValue) / (2 * maxValue));
    }
  }

  // Samples above the maximum would index past the table, so they are clamped to the full byte.
  BYTE operator()(unsigned sample) const {
    return sample > MaxValue_ ? kLargestByteMax : Table_[sample];
  }

 private:
  unsigned MaxValue_;
  std::vector<BYTE> Table_;
};

// Row `row` of the picture, counted from the top, into its place in the
// bottom-up bitmap; sampleAt(x, c) gives pixel x's byte for channel c.
template <typename SampleAt>
void WriteBitmapRow(const PictureShape& shape, unsigned row, SampleAt sampleAt, BYTE* bitmap) {
  // Picture row 0 lands in the last bitmap row: with Height 4 it starts 3 strides into the block.
  BYTE* out = bitmap + (shape.Height - 1 - row) * BitmapRowStride(shape);
  // Channel 2 is written first, so each pixel is stored as B, G, R.
  for (unsigned x = 0; x < shape.Width; ++x, out += 3) {
    out[0] = sampleAt(x, 2);
    out[1] = sampleAt(x, 1);
    out[2] = sampleAt(x, 0);
  }
  // Zeroing the row's padding makes bitmaps compare byte for byte against GetPicture's. With Width
  // 5 the pixels fill 15 bytes, and the rest of the stride is zeroed.
  std::memset(out, 0, BitmapRowStride(shape) - 3 * size_t{shape.Width});
}

// The input is top-down and interleaved, with row r starting at r * Width * 3 samples. The size_t
// keeps that product from wrapping on large pictures.
template <typename Sample, typename ToByte>
void WriteBitmap(const PictureShape& shape, const Sample* rgb, ToByte toByte, BYTE* bitmap) {
  for (unsigned row = 0; row < shape.Height; ++row) {
    const Sample* in = rgb + size_t{row} * shape.Width * kRgb;
    WriteBitmapRow(
        shape, row, [&](unsigned x, int c) { return toByte(in[x * kRgb + c]); }, bitmap);
  }
}

}  // namespace

// HeaderBytes is everything before the pixel data at the file's end, so File must be set first, as
// its declaration order ensures. An empty Stored path means the write failed, so it throws rather
// than hand the file contenders no path.
BenchPicture::BenchPicture(const PictureShape& shape)
    : Shape(shape),
      File(PpmFile(shape)),
      HeaderBytes(File.size() - PixelDataBytes(shape)),
      Scratch("brindle_bench"),
      Stored(Scratch.Write("picture.ppm", File)) {
  if (Stored.empty()) throw std::runtime_error("cannot write the picture's file");
}

// Exactly one form is set: Heap_ for copies and decoders, Info_ and Bits_ for GetPicture. free of
// a null pointer does nothing.
Decoded::~Decoded() {
  std::free(Heap_);
  if (Info_ != nullptr) GlobalFree(Info_);
  if (Bits_ != nullptr) GlobalFree(Bits_);
}

// Nulling the source leaves one owner, so returning a Decoded by value frees each block once.
Decoded::Decoded(Decoded&& other) noexcept
    : Heap_(other.Heap_), Info_(other.Info_), Bits_(other.Bits_) {
  other.Heap_ = nullptr;
  other.Info_ = other.Bits_ = nullptr;
}

// Only the bits block is copied, never the info block. With neither form set the result is empty,
// and it then differs from any non-empty expected bitmap.
std::string Decoded::Pixels(size_t bytes) const {
  if (Heap_ != nullptr) return std::string(reinterpret_cast<const char*>(Heap_), bytes);
  if (Bits_ == nullptr) return std::string();
  const char* locked = static_cast<const char*>(GlobalLock(Bits_));
  std::string copy(locked, bytes);
  GlobalUnlock(Bits_);
  return copy;
}

// The whole file, header included, is passed together with its length.
Decoded GetPictureFromMemory(const BenchPicture& picture) {
  HGLOBAL info = nullptr;
  HGLOBAL bits = nullptr;
  GetPicture(picture.File.data(), static_cast<LONG>(picture.File.size()), kInputMemory, &info,
             &bits, 0, 0);
  return Decoded(info, bits);
}

Decoded GetPictureFromFile(const BenchPicture& picture) {
  HGLOBAL info = nullptr;
  HGLOBAL bits = nullptr;
  // For file input only the path is passed, with a length of 0.
  GetPicture(picture.Stored.c_str(), 0, kInputFile, &info, &bits, 0, 0);
  return Decoded(info, bits);
}

namespace {

// The floor's work on the pixel bytes at pixels.
Decoded CopyPixelBytesFrom(const BYTE* pixels, const PictureShape& shape) {
  // For two-byte samples the input is larger (6 bytes a pixel against 3) and nothing is zeroed.
  // For one-byte samples the bitmap's padding makes it larger, and that tail is zeroed.
  const size_t inBytes = PixelDataBytes(shape);
  const size_t bytes = std::max(inBytes, BitmapBytes(shape));
  BYTE* block = static_cast<BYTE*>(std::malloc(bytes));
  std::memcpy(block, pixels, inBytes);
  std::memset(block + inBytes, 0, bytes - inBytes);
  return Decoded(block);
}

const BYTE* PixelBytes(const BenchPicture& picture, const BYTE* file) {
  return file + picture.HeaderBytes;
}

}  // namespace

// Reads the pixel bytes from the copy of the file held in memory.
Decoded CopyPixelBytes(const BenchPicture& picture) {
  return CopyPixelBytesFrom(PixelBytes(picture, reinterpret_cast<const BYTE*>(picture.File.data())),
                            picture.Shape);
}

Decoded ReadFileThenCopy(const BenchPicture& picture) {
  const int fd = open(picture.Stored.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + picture.Stored);
  const size_t inBytes = PixelDataBytes(picture.Shape);
  const size_t bytes = std::max(inBytes, BitmapBytes(picture.Shape));
  BYTE* block = static_cast<BYTE*>(std::malloc(bytes));
  // Placed uninitialised, as GetPicture places its buffer.
  const std::unique_ptr<BYTE[]> piece(new BYTE[kFilePieceBytes]);
  // The header's bytes are read and dropped, as the pixel bytes' copy starts after them.
  size_t fileAt = 0;
  // The loop stops when read returns 0 at the end of the file or -1 on an error.
  for (ssize_t n; (n = read(fd, piece.get(), kFilePieceBytes)) > 0;
       fileAt += static_cast<size_t>(n)) {
    // This clips each piece to the pixel bytes' window. With HeaderBytes 15 and pieces of 4096,
    // the first piece copies its bytes 15 to 4095 to block offset 0, and the second starts at
    // block offset 4081.
    const size_t from = std::max(fileAt, picture.HeaderBytes);
    const size_t end = std::min(fileAt + static_cast<size_t>(n), picture.HeaderBytes + inBytes);
    if (from < end) {
      std::memcpy(block + from - picture.HeaderBytes, piece.get() + from - fileAt, end - from);
    }
  }
  close(fd);
  // Zeroes the part of the block past the input bytes, if any, as the in-memory floor does.
  std::memset(block + inBytes, 0, bytes - inBytes);
  return Decoded(block);
}

Decoded CopyIntoBitmap(const BenchPicture& picture) {
  // Copies at most the bitmap's size. When the input is smaller, the rest of the block is not
  // written.
  BYTE* bitmap = FreshBitmap(picture.Shape);
  std::memcpy(bitmap, PixelBytes(picture, reinterpret_cast<const BYTE*>(picture.File.data())),
              std::min(PixelDataBytes(picture.Shape), BitmapBytes(picture.Shape)));
  return Decoded(bitmap);
}

Decoded StbImageFromMemory(const BenchPicture& picture) {
  const PictureShape& shape = picture.Shape;
  const auto* file = reinterpret_cast<const stbi_uc*>(picture.File.data());
  const int size = static_cast<int>(picture.File.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  BYTE* bitmap = FreshBitmap(shape);
  // Maxima above the largest byte value need stb_image's 16-bit loader.
  if (shape.MaxValue > kLargestByteMax) {
    stbi_us* rgb = stbi_load_16_from_memory(file, size, &width, &height, &channels, kRgb);
    // This version hands two-byte samples over with their bytes swapped and
    // does not apply the maximum.
    const SampleScale scale(shape.MaxValue);
    WriteBitmap(
        shape, rgb, [&](stbi_us s) { return scale((s & 0xFF) << 8 | s >> 8); }, bitmap);
    stbi_image_free(rgb);
  } else {
    stbi_uc* rgb = stbi_load_from_memory(file, size, &width, &height, &channels, kRgb);
    // At the largest byte value the samples already are bitmap bytes.
    if (shape.MaxValue == kLargestByteMax) {
      WriteBitmap(
          shape, rgb, [](stbi_uc s) { return s; }, bitmap);
    } else {
      const SampleScale scale(shape.MaxValue);  // this version does not apply the maximum
      WriteBitmap(
          shape, rgb, [&](stbi_uc s) { return scale(s); }, bitmap);
    }
    stbi_image_free(rgb);
  }
  return Decoded(bitmap);
}

Decoded NetpbmFromMemory(const BenchPicture& picture) {
  const PictureShape& shape = picture.Shape;
  // Reads the in-memory file through a stdio stream. The cast only satisfies fmemopen's signature,
  // since the mode is read-only.
  FILE* file = fmemopen(const_cast<char*>(picture.File.data()), picture.File.size(), "rb");
  int columns = 0;
  int rows = 0;
  int format = 0;
  pixval maxValue = 0;
  ppm_readppminit(file, &columns, &rows, &maxValue, &format);
  pixel* row = ppm_allocrow(columns);
  BYTE* bitmap = FreshBitmap(shape);
  // The scale is built from the maximum in the file's own header.
  const SampleScale scale(maxValue);
  for (int r = 0; r < rows; ++r) {
    ppm_readppmrow(file, row, columns, maxValue, format);
    const auto sampleAt = [&](unsigned x, int c) {
      // Channels 0, 1 and 2 are R, G and B, matching the order WriteBitmapRow asks for them.
      const pixval sample = c == 0   ? PPM_GETR(row[x])
                            : c == 1 ? PPM_GETG(row[x])
                                     : PPM_GETB(row[x]);
      // A maximum of 255 bypasses the table lookup.
      return maxValue == kLargestByteMax ? static_cast<BYTE>(sample) : scale(sample);
    };
    WriteBitmapRow(shape, static_cast<unsigned>(r), sampleAt, bitmap);
  }
  ppm_freerow(row);
  std::fclose(file);
  return Decoded(bitmap);
}
