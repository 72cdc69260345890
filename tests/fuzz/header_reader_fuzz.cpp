// The header reader over arbitrary bytes with their end: it never reads past
// the end, keeps its promises on acceptance and on the lines it records,
// names the rule it refuses for from no further than the first 1,067 bytes,
// and treats the end as zero bytes would be treated.
#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "ppm_file.h"

namespace {

constexpr size_t kLastPixelOffset = 1065;

struct Header {
  HeaderRule Broken;
  DWORD Width, Height, MaxValue, ImageSize;
  size_t PixelOffset;
  bool Accepted() const { return Broken == HeaderRule::None; }
  bool operator==(const Header& other) const {
    return Broken == other.Broken &&
           (!Accepted() ||
            (Width == other.Width && Height == other.Height && MaxValue == other.MaxValue &&
             ImageSize == other.ImageSize && PixelOffset == other.PixelOffset));
  }
};

// The bytes a line kept lie within the input, and the line starts where the
// one before it ends or later: at the input's end, lines start together (a
// line the reader did not come to starts at 0).
size_t RequireLineWithin(const HeaderLine& line, size_t after, size_t size) {
  if (line.Start == 0) return after;
  const size_t end = line.Start + static_cast<size_t>(line.Length);
  Require(line.Start >= after && end <= size,
          "a line lies within the input, behind the one before it");
  return end;
}

// Reads the header of an exact-sized copy, so a read past its end is seen.
Header Read(const Bytes& bytes) {
  TPPMFile picture(bytes.data(), bytes.size());
  const HeaderRule broken = picture.FirstBrokenRule();
  Require(picture.Cursor >= picture.Data && picture.Cursor <= picture.End,
          "the cursor stays within the input");
  size_t linesEnd = 0;
  for (const HeaderLine* line : {&picture.CommentLine, &picture.SizeLine, &picture.MaximumLine}) {
    linesEnd = RequireLineWithin(*line, linesEnd, bytes.size());
  }
  Header header{
      broken,           picture.Width,     picture.Height,
      picture.MaxValue, picture.ImageSize, static_cast<size_t>(picture.Cursor - picture.Data)};
  if (!header.Accepted()) return header;
  Require(picture.Width >= 1 && picture.Height >= 1, "the picture is not empty");
  Require(uint64_t{picture.Width} * picture.Height * 3 == picture.ImageSize,
          "ImageSize is Width x Height x 3");
  Require(picture.ImageSize < kImageSizeLimit, "ImageSize stays below the limit");
  Require(header.PixelOffset <= kLastPixelOffset, "the pixels begin within 1,065 bytes");
  Require(std::memchr(picture.Comment, 0, kCommentSize) != nullptr, "the comment is terminated");
  return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes input(data, data + size);
  const Header whole = Read(input);

  const Bytes reach(data, data + std::min(size, kHeaderReach));
  Require(Read(reach) == whole, "nothing past the first 1,067 bytes counts");

  Bytes zeroPadded = input;
  zeroPadded.resize(std::max(size, kHeaderReach));
  Header padded = Read(zeroPadded);
  // Past the end the cursor stands still, where zero bytes would be consumed.
  if (padded.Accepted() && padded.PixelOffset > size) padded.PixelOffset = size;
  Require(padded == whole, "the input's end reads like zero bytes");
  return 0;
}
